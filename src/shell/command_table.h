#pragma once
// The command table read from COMMAND.DAT: command names to command codes.

enum { COMMAND_TABLE_SIZE = 200, COMMAND_NAME_LENGTH = 39 };

// The codes COMMAND.DAT gives the commands, by which the program tests them
// (the command switch, the command loop, the transparent commands). A code
// here and its line in COMMAND.DAT change together.
enum {
  // File
  CODE_EXIT = 101, CODE_NEW = 102, CODE_OPEN = 103, CODE_SAVE = 104, CODE_SAVEAS = 105,
  CODE_MERGE = 106, CODE_IMPDXF = 107, CODE_EXPORTPOV = 108, CODE_IMPORTRAW = 120,
  CODE_EXPORTRAW = 121, CODE_EXPORTDXF = 122, CODE_SHELL = 130, CODE_CLEAR = 150,
  // Drawing and solids
  CODE_POLYLINE = 201, CODE_PCUBE = 202, CODE_PYRAMID = 203, CODE_WEDGE = 204, CODE_TRIANGLE = 205,
  CODE_FACE = 206, CODE_MESH = 207, CODE_BEZIER = 208, CODE_STAIRCASE = 209, CODE_SCREWTHREAD = 210,
  CODE_SPRING = 211, CODE_ARC = 212, CODE_CIRCLE = 213,
  // Surfaces
  CODE_COONS = 214, CODE_RULSURF = 215, CODE_EXTRUDE = 216, CODE_REVOLUTION = 217,
  CODE_CONE_SWEEP = 218, CODE_COMPLEX = 219,
  // Primitives, lights and camera
  CODE_SPHERE = 220, CODE_TORUS = 221, CODE_DISC = 222, CODE_CUBE = 223, CODE_CONE = 224,
  CODE_CYLINDER = 225, CODE_HEIGHTFIELD = 226, CODE_PLANE = 227, CODE_SPOTLIGHT = 228,
  CODE_POINTLIGHT = 229, CODE_AREALIGHT = 230, CODE_CAMERA = 231,
  // Editing
  CODE_ERASE = 301, CODE_EDIT = 302, CODE_MOVE = 303, CODE_COPY = 304, CODE_ROTATE = 305,
  CODE_SCALE = 306, CODE_CHANGE = 307, CODE_ASSIGN = 308, CODE_GRAVITY = 309, CODE_ARRAY = 310,
  CODE_EXPLODE = 311, CODE_PARRAY = 312, CODE_TRANS = 313, CODE_GENERAL = 314, CODE_JOIN = 315,
  CODE_THICKEN = 316, CODE_MIRROR = 317,
  // Views (these run inside any prompt)
  CODE_REDRAW = 401, CODE_ZOOM = 402, CODE_UNZOOM = 403, CODE_NOOP = 404, CODE_ZOOMALL = 405,
  CODE_PAN = 407, CODE_REDRAWALL = 410, CODE_VIEWPORT = 420, CODE_3D = 421, CODE_WORLD = 422,
  CODE_TOP = 423, CODE_BOTTOM = 424, CODE_RIGHT = 425, CODE_LEFT = 426, CODE_FRONT = 427,
  CODE_BACK = 428, CODE_AREA = 602, CODE_ELEVATION = 603, CODE_VPOINT = 604,
  // Settings and dialogs
  CODE_LAYERS = 501, CODE_VARIABLE = 502, CODE_TEXTURE = 503, CODE_CAMERADLG = 510,
  // Object snaps and point filters (inside a command)
  CODE_OSNAP_END = 701, CODE_OSNAP_MID = 702, CODE_OSNAP_BASE = 705, CODE_FILTER_X = 710,
  CODE_FILTER_Y = 711, CODE_FILTER_Z = 712, CODE_FILTER_XY = 713, CODE_FILTER_XZ = 714,
  CODE_FILTER_YZ = 715,
  // Rendering
  CODE_RENDER = 801, CODE_OPTIONS = 802, CODE_DIRS = 803, CODE_FOG = 804, CODE_SHADE = 810,
  CODE_CML = 820, CODE_ABOUT = 901,
  // Selection
  CODE_DESELECT = 951, CODE_SELLAYER = 952, CODE_UNSELLAYER = 953, CODE_SELECT = 954,
  CODE_UNSELECT = 955, CODE_SELWINDOW = 956, CODE_UNSELWINDOW = 957
};

struct COMMAND_ENTRY {
  char name[COMMAND_NAME_LENGTH + 1];
  int code;
  int hotkey;  // character code, -1 for none
};

extern COMMAND_ENTRY command_table[COMMAND_TABLE_SIZE];
extern int command_count;
extern int command_table_unloaded;  // 1 until COMMAND.DAT has been read

// The code of the first entry named name; 0 when none is (or no COMMAND.DAT).
// Reads support_dir\COMMAND.DAT at the first call.
int lookup_command_code(const char* name);
// Reads the table from a file (the first lookup does this for
// support_dir\COMMAND.DAT). Returns 0 when the file cannot be opened.
int read_command_table(const char* path);
