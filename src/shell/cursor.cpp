// The program's own cursor, the rubber bands and the status line. The cursor
// figures are drawn in XOR: drawing the same figure again removes it.
#include "shell/cursor.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "model/layers.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "platform/graphics.h"
#include "shell/input_reader.h"
#include "shell/main_menu.h"
#include "shell/prompts.h"
#include "shell/startup.h"
#include "shell/viewport.h"
#include "shell/viewport_draw.h"
#include "shell/object_drawing.h"

// Draws the cursor, the rubber band from base_point and the status line, and derives input_point
// from the mouse on the way. draw_cursor draws an arrow outside the view and calls draw_crosshair
// inside it, which unprojects the mouse, applies ortho, fills displacement and cursor_readout, and
// on a drawing pass ends with draw_status_line to print them. A figure is removed by drawing it
// again, so position, shape, band and base point must be the same in both calls. The status_
// variables remember what is on screen, so that old text can be erased and unchanged parts
// skipped.
int cursor_shape = CURSOR_CROSSHAIR;
int cursor_visible_pass = 0;
CURSOR_READOUT cursor_readout = {};
int status_coords_shown = -1;
int status_layer_index = -1;
int status_snap_shown = -1;
char status_text[STATUS_TEXT_MAX + 1] = "";

namespace {

constexpr int COPY_PUT = 0;
constexpr int XOR_PUT = 1;

char status_layer_name[sizeof(LAYER_RECORD::name)] = "";

double dot(const VEC3& a, const VEC3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void fill_background(int x1, int y1, int x2, int y2) {
  setfillstyle(1, screen_settings.BACKGROUND);
  bar(x1, y1, x2, y2);
}

void write_text(int x, int y, const char* text) {
  setcolor(screen_settings.FOREGROUND);
  outtextxy(x, y, text);
}

void draw_indicator(int x, const char* word, int on) {
  fill_background(x, text_offset, x + textwidth(word), line_height - text_offset);
  if (on) write_text(x, text_offset, word);
}

// Cuts text from its end until fits(text) holds (or it is empty).
template <typename F>
void shorten_until(char* text, F fits) {
  std::size_t n = std::strlen(text);
  while (n > 0 && !fits(text)) text[--n] = '\0';
}

}  // namespace

int screen_coordinate(double v) {
  // Converting NaN or a double beyond int's range to int is undefined, so both are caught before
  // the cast: 2.9 gives 2, -2.9 gives -2, 1e300 gives 1000000.
  if (std::isnan(v)) return 0;
  if (v > SCREEN_COORD_LIMIT) return SCREEN_COORD_LIMIT;
  if (v < -SCREEN_COORD_LIMIT) return -SCREEN_COORD_LIMIT;
  return static_cast<int>(v);
}

void set_cursor_readout_screen(double x, double y) {
  const double limit = SCREEN_COORD_LIMIT;
  cursor_readout.screen_x = std::isnan(x) ? 0.0 : x > limit ? limit : x < -limit ? -limit : x;
  cursor_readout.screen_y = std::isnan(y) ? 0.0 : y > limit ? limit : y < -limit ? -limit : y;
  cursor_readout.screen_ix = screen_coordinate(x);
  cursor_readout.screen_iy = screen_coordinate(y);
}

VEC3 apply_ortho(const VEC3& base, const VEC3& p) {
  VEC3 d;
  subtract_vec3(d, p, base);
  const double ax = d.x < 0 ? -d.x : d.x;
  const double ay = d.y < 0 ? -d.y : d.y;
  const double az = d.z < 0 ? -d.z : d.z;
  if (ax >= ay && ax >= az) {
    d.y = 0;
    // For d = (3, -5, 2) y is the largest by size, so (0, -5, 0) remains and the sign is kept.
    // Equal y and z, both above x, fail this test and fall to z.
    d.z = 0;
  } else if (ay > ax && ay > az) {
    d.x = 0;
    d.z = 0;
  } else {
    d.x = 0;
    d.y = 0;
  }
  VEC3 out;
  return add_vec3(out, base, d);
}

void update_cursor_point(int x, int y) {
  unproject_screen_point(current_view, x, y);
  input_point = current_view.last_unprojected_point;
  if (rubber_band_mode != BAND_NONE && current_view.VIEW != VIEW_3D) {
    // A rectangle band is exempt: with one component left, its opposite corners would lie on a
    // line along one axis.
    if (ortho_mode && rubber_band_mode != BAND_RECT) input_point = apply_ortho(base_point, input_point);
    subtract_vec3(displacement, input_point, base_point);
  }
  project_point(current_view, input_point);
  set_cursor_readout_screen(current_view.last_screen_x, current_view.last_screen_y);
}

void draw_cursor(int x, int y, int drawing) {
  if (cursor_in_view) {
    // Kept for draw_crosshair, which repaints the status line only on a pass with drawing set, not
    // on the erasing one.
    cursor_visible_pass = drawing;
    draw_crosshair(x, y);
    return;
  }
  const int old_colour = getcolor();
  setwritemode(XOR_PUT);
  // XOR with this mix turns background into foreground and back: with 15 and 1 the mix is 14, 1 ^
  // 14 is 15 and 15 ^ 14 is 1.
  setcolor(screen_settings.FOREGROUND ^ screen_settings.BACKGROUND);
  line(x, y, x, y + 14);
  line(x + 1, y + 1, x + 10, y + 10);
  line(x + 1, y + 2, x + 8, y + 20);
  setwritemode(COPY_PUT);
  setcolor(old_colour);
}

void draw_crosshair(int x, int y) {
  Graph_Win& v = current_view;
  const int old_colour = getcolor();
  unproject_screen_point(v, x, y);
  input_point = v.last_unprojected_point;
  setwritemode(XOR_PUT);

  // The 3D view draws the figure in screen coordinates at the mouse itself.
  const bool in_3d = v.VIEW == VIEW_3D;
  VEC3 kept;
  if (in_3d) {
    // VIEW and input_point are put back near the end; a return in between would leave the view in
    // screen mode.
    v.VIEW = VIEW_SCREEN;
    kept = input_point;
    input_point = VEC3{static_cast<double>(x), static_cast<double>(y), 0.0};
  }

  project_point(v, input_point);
  set_cursor_readout_screen(v.last_screen_x, v.last_screen_y);
  const int cx = cursor_readout.screen_ix;
  const int cy = cursor_readout.screen_iy;

  setcolor(crosshair_color);
  if (cursor_shape == CURSOR_CROSSHAIR) {
    if (crosshair_type == 1) {
      // A cross larger than any screen draws as the screen-wide one.
      const int s = crosshair_size < 32767 ? crosshair_size : 32767;
      draw_screen_line(v, cx - s, cy, cx + s, cy);
      draw_screen_line(v, cx, cy - s, cx, cy + s);
    } else {
      draw_screen_line(v, 0, cy, screen_settings.screen_maxx, cy);
      draw_screen_line(v, cx, 0, cx, screen_settings.screen_maxy);
    }
  } else {
    draw_screen_line(v, cx - 3, cy - 3, cx + 3, cy - 3);
    draw_screen_line(v, cx - 3, cy + 3, cx + 3, cy + 3);
    // The sides stop one pixel short of the corners, which the top and bottom already drew; a
    // second XOR there would clear them.
    draw_screen_line(v, cx - 3, cy - 2, cx - 3, cy + 2);
    draw_screen_line(v, cx + 3, cy - 2, cx + 3, cy + 2);
  }

  // The cross above marks the mouse's own point; from here on input_point and the read-out move to
  // the ortho point, where the band ends.
  if (rubber_band_mode != BAND_NONE && !in_3d) {
    if (ortho_mode && rubber_band_mode != BAND_RECT) input_point = apply_ortho(base_point, input_point);
    subtract_vec3(displacement, input_point, base_point);
    cursor_readout.distance = get_vec3_length(displacement);
    cursor_readout.angle = get_view_plane_angle(base_point, input_point) * RAD_TO_DEG;
    cursor_readout.depth = dot(displacement, v.depth_axis);

    project_point(v, input_point);
    set_cursor_readout_screen(v.last_screen_x, v.last_screen_y);
    // This projection overwrites last_screen_x and last_screen_y, so the end point's pixels have
    // to be in cursor_readout by now.
    project_point(v, base_point);
    const int bx = screen_coordinate(v.last_screen_x);
    const int by = screen_coordinate(v.last_screen_y);
    const int px = cursor_readout.screen_ix;
    const int py = cursor_readout.screen_iy;

    if (rubber_band_mode == BAND_LINE) {
      draw_screen_line(v, bx, by, px, py);
    } else if (rubber_band_mode == BAND_RECT) {
      draw_screen_rect(v, bx, by, px, py);
    } else if (rubber_band_mode == BAND_OBJECT) {
      if (!popup_open && drag_preview) {
        v.visit_action = VISIT_ACTION_TRANSFORM;
        if (draw_drag_preview()) {
          drag_count_reset = 1;
          poll_drawing_interrupt();
        }
        v.visit_action = VISIT_ACTION_DRAW;
      }
      if (edit_op != EDIT_GRAVITY) draw_screen_line(v, bx, by, px, py);
    }
  }

  if (in_3d) {
    v.VIEW = VIEW_3D;
    input_point = kept;
  }
  setwritemode(COPY_PUT);
  setcolor(old_colour);
  // Comes last because the status line prints input_point, displacement and the read-out, which
  // are final only now.
  if (cursor_visible_pass) draw_status_line();
}

int draw_status_line() {
  const int old_colour = getcolor();
  // Without a band there is no displacement to show, so the plain position is printed whatever
  // coords_mode says.
  const int mode = rubber_band_mode != BAND_NONE ? coords_mode : 1;

  if (mode != status_coords_shown) {
    status_coords_shown = mode;
    status_layer_index = -1;
    // Ortho is repainted only in this branch: after ortho_mode changes, status_coords_shown has to
    // become -1 for the word to follow at once.
    draw_indicator(120, "Ortho", ortho_mode);
    draw_indicator(170, "Snap", current_view.SNAP);
    status_snap_shown = current_view.SNAP;
  }
  if (current_view.SNAP != status_snap_shown) {
    draw_indicator(170, "Snap", current_view.SNAP);
    status_snap_shown = current_view.SNAP;
  }

  if (layer_table && current_layer >= 0 && current_layer < layer_count) {
    const LAYER_RECORD& layer = layer_table[current_layer];
    if (current_layer != status_layer_index || layer.color != status_layer_color) {
      status_layer_index = current_layer;
      status_layer_color = layer.color;
      setfillstyle(1, 0);
      bar(0, 0, 8, line_height - 1);
      setfillstyle(1, get_screen_color(layer.color));
      bar(2, 2, 6, line_height - 3);
      char name[sizeof layer.name];
      std::memcpy(name, layer.name, sizeof name);
      name[sizeof name - 1] = '\0';
      // The name starts at pixel 12, so 98 pixels end it at 110, clear of the Ortho word at 120.
      shorten_until(name, [](const char* t) { return textwidth(t) <= 98; });
      if (status_layer_name[0])
        fill_background(12, text_offset, 12 + textwidth(status_layer_name), line_height - text_offset);
      write_text(12, text_offset, name);
      std::memcpy(status_layer_name, name, sizeof status_layer_name);
    }
  }

  // Bounded: a coordinate of 1e300 prints 300 digits; the text is cut anyway.
  char text[STATUS_TEXT_MAX + 1];
  if (mode == 2) {
    std::snprintf(text, sizeof text, "@%3.4f,%3.4f,%3.4f", displacement.x, displacement.y, displacement.z);
  } else if (mode == 3) {
    std::snprintf(text, sizeof text, "@%3.4f<%3.2f,%3.4f", cursor_readout.distance, cursor_readout.angle,
                  cursor_readout.depth);
  } else {
    std::snprintf(text, sizeof text, "%3.4f,%3.4f,%3.4f", input_point.x, input_point.y, input_point.z);
  }
  const int x = screen_settings.screen_centre_x - 100;
  // Text may reach the side menu but not enter it: with x 220 and side_menu_x 560 it is cut to 340
  // pixels.
  shorten_until(text, [x](const char* t) { return textwidth(t) + x <= screen_settings.side_menu_x; });
  // status_text still holds the previous text here; its width covers a longer old reading, whose
  // end the new one would leave showing.
  if (status_text[0]) fill_background(x, text_offset, x + textwidth(status_text), line_height - text_offset);
  write_text(x, text_offset, text);
  std::memcpy(status_text, text, sizeof status_text);

  setcolor(old_colour);
  return 1;
}
