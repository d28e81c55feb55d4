// The names of the work in hand.
#include "model/work_names.h"

char work_name[FILE_NAME_LENGTH + 1];
char scene_name[FILE_NAME_LENGTH + 1];
char output_name[FILE_NAME_LENGTH + 1];
char work_file_path[PATH_LENGTH + 1];
