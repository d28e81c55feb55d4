#pragma once
// RAW import: groups of triangles, each group begun by a name line and placed
// with an insertion point (or erased by a cancel) after it has been read.
#include "core/vector.h"

struct TRIANGLE_RECORD;

// The insertion question for a group: 1 with `insertion` set (a point, or
// left as it is for an empty answer) moves the group by it; 0 erases it.
using RAW_INSERTION_QUESTION = int (*)(VEC3& insertion);

// 0 when the file cannot be opened, else 1.
int import_raw_file(const char* path);
// The same with the insertion question answered by `ask`.
int import_raw_file(const char* path, RAW_INSERTION_QUESTION ask);

// A number line (without its line end) as one triangle from its first nine
// numbers: 1 when it holds at least nine fields, separated by blanks, tabs
// or commas, and every field is a whole decimal number, else 0.
int parse_raw_number_line(const char* line, TRIANGLE_RECORD& out);

// IMPORT RAW (120): the browser with the RAW filter, then the import.
int cmd_importraw();
