#pragma once
// The program's own mouse cursor (arrow, crosshair, small cross, pick box),
// the rubber bands and the status line, all drawn in XOR.
#include "core/vector.h"

enum { CURSOR_CROSSHAIR = 1, CURSOR_PICKBOX = 3 };
enum { STATUS_TEXT_MAX = 80 };

struct CURSOR_READOUT {
  double distance;   // length of displacement
  double angle;      // degrees, base_point -> input_point in the view plane
  double depth;      // displacement along the view's depth axis
  double screen_x, screen_y;
  int screen_ix, screen_iy;
};

extern int cursor_shape;
extern int cursor_visible_pass;
extern CURSOR_READOUT cursor_readout;
extern int status_coords_shown;   // -1 forces a repaint
extern int status_layer_index;    // -1 forces a repaint
extern int status_snap_shown;
extern char status_text[STATUS_TEXT_MAX + 1];

void draw_cursor(int x, int y, int drawing);
void draw_crosshair(int x, int y);
int draw_status_line();
// The 3D point under screen (x, y) as the cursor shows it (snap, then ortho
// against base_point while a band is set), left in input_point.
void update_cursor_point(int x, int y);
// A projected coordinate as a pixel for a figure drawn around it: truncated
// toward zero and held within +-SCREEN_COORD_LIMIT, so that the figure's
// offsets never overflow (far points are clipped away all the same).
constexpr int SCREEN_COORD_LIMIT = 1000000;
int screen_coordinate(double v);
// Keeps a projected point as the cursor's screen position in the read-out,
// held within +-SCREEN_COORD_LIMIT like every figure pixel.
void set_cursor_readout_screen(double x, double y);
// Ortho on d = p - base: keeps only the dominant component (x on ties of x,
// z on a tie of y and z).
VEC3 apply_ortho(const VEC3& base, const VEC3& p);
