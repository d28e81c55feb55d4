#pragma once
// Lengths of the program's text globals and the copy that keeps to them.

enum {
  DIR_LENGTH = 99,        // directory globals
  FILE_NAME_LENGTH = 12,  // file names and work, scene, output names
  PATH_LENGTH = 259,
  FATAL_MESSAGE_LENGTH = 83
};

// Sets a text global: copies at most size - 1 characters.
void copy_text(char* dest, int size, const char* src);
