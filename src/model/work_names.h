#pragma once
// The names of the work in hand: the work file, the scene and the output.
#include "core/text.h"

extern char work_name[FILE_NAME_LENGTH + 1];
extern char scene_name[FILE_NAME_LENGTH + 1];
extern char output_name[FILE_NAME_LENGTH + 1];
extern char work_file_path[PATH_LENGTH + 1];
