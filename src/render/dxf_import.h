#pragma once
// DXF import: drawing settings of the HEADER section, the LAYER table, and
// the 3D faces and polylines (3D polylines, polygon meshes, polyface meshes)
// of the BLOCKS and ENTITIES sections.
#include <cstddef>
#include <cstdio>
#include <memory>

// A DXF text file read line by line, in large blocks, and as group pairs: a
// group-code line (an integer, perhaps with blanks around it) and its value
// line. Lines longer than 255 characters keep their first 255; the rest is
// skipped, never read as a line of its own.
class DXF_FILE {
 public:
  DXF_FILE();
  ~DXF_FILE();
  DXF_FILE(const DXF_FILE&) = delete;
  DXF_FILE& operator=(const DXF_FILE&) = delete;

  // Closes a file still open, then opens the path ("rt"); 1, or 0 on failure.
  int open(const char* path);
  // The next line into `line` without its line end; 0 at the end of the
  // file or when no file is open.
  int next_line();
  // The next pair: its code into `code`, its value into `line`. 0 at the end
  // of the file, and from a code line that is not a number on (`bad_code_line`
  // is then its line number).
  int next_pair();
  // The pair read last is read again by the next next_pair.
  void push_back_pair() { pushed_back = 1; }
  void close();

  FILE* stream;
  char line[256];
  int line_length;  // of `line`
  char name[260];   // the HEADER variable being handled
  int lines_read;
  int open_flag;
  int code;
  int bad_code_line;

 private:
  int fill_block();
  std::unique_ptr<char[]> block;
  std::size_t block_pos = 0, block_end = 0;
  int pushed_back = 0;
};

// The question asked before the HEADER, TABLES and BLOCKS sections:
// 1 read the section, 0 pass it over, -1 cancel the import.
using DXF_SECTION_QUESTION = int (*)(const char* prompt);

// 0 when the file cannot be opened, else 1 (also after a cancelled question).
int import_dxf_file(const char* path);
// The same with the section questions answered by `ask`.
int import_dxf_file(const char* path, DXF_SECTION_QUESTION ask);

// The section readers, each called with the section's name line just read;
// they return 1 at the section's "ENDSEC", 0 at the end of the file.
int read_dxf_header(DXF_FILE& file);
int read_dxf_tables(DXF_FILE& file);
int read_dxf_entities(DXF_FILE& file);

// IMPORT DXF (107): the browser with the DXF filter, then the import.
int cmd_impdxf();

// The import commands: the browser with the filter (2 DXF, 3 RAW), the
// chosen file imported ("...Can't Open or Import File!" when it cannot be),
// all viewports redrawn when regen_after_create is set. Returns 1.
int run_import_command(int filter, int (*import_file)(const char* path));
