// POLYLINE Edit and SWEEP Edit: the keyword loops of EDIT for the polyline
// family. Every change is drawn over in the background colour first and
// drawn again after it.
#include "modelling/poly_edit.h"

#include <new>

#include "model/layers.h"
#include "model/selection.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "modelling/mesh_point_edit.h"
#include "modelling/poly_prompts.h"
#include "platform/graphics.h"
#include "shell/command_loop.h"
#include "shell/input_reader.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "core/message.h"
#include "core/vector.h"
#include "shell/object_drawing.h"

namespace {

constexpr int SIDE_PAGE_REVOLUTION = 1028;
constexpr int SIDE_PAGE_SWEEP = 1030;
constexpr int SIDE_PAGE_POLYLINE = 1031;

// Construction points as current points of SWEEP Edit.
constexpr int CURRENT_POINT_A = -1;
constexpr int CURRENT_POINT_B = -2;

enum {
  KEY_EXIT = 1, KEY_CLOSE, KEY_OPEN, KEY_SPLINE, KEY_FRAME, KEY_RES, KEY_MOVE, KEY_NEXT, KEY_PREV,
  KEY_ADD, KEY_DEL,
  KEY_BREAK = 12,                               // POLYLINE Edit
  KEY_NSEGS = 12, KEY_MSEGS, KEY_BACK, KEY_ANGLE  // SWEEP Edit
};

// What a sub-question left the loop to do.
enum { GO_ON = 0, END_DONE = 1, END_CANCEL = 2 };

struct Editor {
  POLY_RECORD& r;
  bool sweep;
  int current;  // vertex index, or CURRENT_POINT_A / CURRENT_POINT_B
};

VEC3& current_point(Editor& e) {
  if (e.current == CURRENT_POINT_A) return e.r.point_a;
  if (e.current == CURRENT_POINT_B) return e.r.point_b;
  return e.r.vertices[e.current];
}

// After a sub-question whose prompt_input gave 0: EDIT itself goes back to
// the main prompt, any other code (a cancel included) ends the edit.
int after_command() {
  if (pending_command == CODE_EDIT) {
    pending_command = 0;
    return GO_ON;
  }
  return END_CANCEL;
}

// A field of at least 1 from a typed value ("R", "NS", "MS"); at most the
// steps the drawing builds, a larger value held to them with "\n<what> held
// to 1024".
int edit_count(Editor& e, const char* format, const char* what, int mode, int32_t& field) {
  set_input_choices(nullptr, 1, 0);
  set_input_mode(mode);
  if (!prompt_input(format_prompt(format, static_cast<int>(field)))) return after_command();
  if (input_result != -3) return GO_ON;
  const int v = held_count(input_int_value(), POLY_MAX_STEPS, what);
  erase_poly(e.r);
  field = v < 1 ? 1 : v;
  redraw_poly(e.r);
  return GO_ON;
}

int edit_move(Editor& e) {
  VEC3& at = current_point(e);
  set_input_choices(nullptr, 0, 0);
  set_input_mode(0);
  set_rubber_band(at, "LINE", nullptr);
  VEC3 p = at;
  if (!prompt_input(format_prompt("\nPoint <%3.4f,%3.4f,%3.4f>: ", at.x, at.y, at.z), p)) return after_command();
  if (input_result != 0) return GO_ON;
  erase_poly(e.r);
  current_point(e) = p;
  redraw_poly(e.r);
  return GO_ON;
}

int edit_add(Editor& e) {
  if (e.current < 0) {
    show_message("Can't Insert Here");
    return GO_ON;
  }
  set_input_choices(nullptr, 0, 0);
  set_input_mode(0x10);
  VEC3 p{};
  if (!prompt_input("\nInsert/Add a Point: ", p)) return after_command();
  if (input_result != 0) return GO_ON;
  erase_poly(e.r);
  if (e.r.count >= POLY_COMMAND_MAX_VERTICES || !insert_vertex(e.r, p, e.current)) {
    show_message("Out Of Memory");
    return END_DONE;
  }
  redraw_poly(e.r);
  return GO_ON;
}

int edit_delete(Editor& e) {
  if (e.current < 0) {
    show_message("Can't Delete this point");
    return GO_ON;
  }
  if (e.r.count <= 2) {
    show_message("Sorry...Can't Delete point with only 2 votrex's");
    return GO_ON;
  }
  erase_poly(e.r);
  if (!remove_vertex(e.r, e.current)) {
    show_message("Unable to Remove Point");
    return END_DONE;
  }
  if (e.current >= e.r.count) e.current = e.r.count - 1;
  redraw_poly(e.r);
  return GO_ON;
}

// One half of a broken polyline: vertices from..to as a new plain polyline
// on the current layer. 0 when it could not be made.
int make_piece(const POLY_RECORD& r, int from, int to, int number) {
  POLY_RECORD piece = new_poly_record(POLY_POLYLINE);
  piece.n = 16;
  piece.m = 16;
  piece.resolution = 8;
  bool ok = true;
  for (int k = from; k <= to && ok; ++k) ok = insert_vertex(piece, r.vertices[k], piece.count) != 0;
  if (ok && create_poly_node(piece)) {
    setcolor(get_visible_color(layer_table[current_layer].color));
    visit_poly(piece);
    free_poly_vertices(piece);
    return 1;
  }
  free_poly_vertices(piece);
  show_message("\nUnable to make Polyline #%d", number);
  return 0;
}

// "Y,N" question where only N keeps things as they are: 1 yes, 0 no, and
// the after_command result through `ended` when a code arrived.
int ask_yes(const char* prompt, int& ended) {
  set_input_choices("N,Y", 0, 0);
  set_input_mode(1);
  ended = GO_ON;
  if (!prompt_input(prompt)) {
    ended = after_command();
    return 0;
  }
  return input_result != 1;
}

int edit_break(Editor& e) {
  if (e.current <= 0 || e.current >= e.r.count - 1) {
    show_message("\nCan't BREAK edge of polyline");
    return GO_ON;
  }
  int ended = GO_ON;
  if (!ask_yes("\nSure you want to Seporate into 2 polylines? <Y,N> (Y): ", ended)) return ended;
  if (make_piece(e.r, 0, e.current, 1)) make_piece(e.r, e.current, e.r.count - 1, 2);
  return END_DONE;
}

int edit_back_to_polyline(Editor& e) {
  int ended = GO_ON;
  if (!ask_yes("\nChange SWEEP back to Polyline? <Y,N> (Y): ", ended)) return ended;
  erase_poly(e.r);
  e.r.subtype = POLY_POLYLINE;
  redraw_poly(e.r);
  return END_DONE;
}

int edit_angle(Editor& e) {
  set_input_choices(nullptr, 1, 0);
  set_input_mode(3);
  if (!prompt_input(format_prompt("\nSet new Angle <%3.4f>: ", e.r.angle))) return after_command();
  if (input_result != -3) return GO_ON;
  const double v = typed_poly_value();
  erase_poly(e.r);
  e.r.angle = normalize_degrees(v);
  redraw_poly(e.r);
  return GO_ON;
}

// A switch of the flags, with its message.
void switch_flag(Editor& e, unsigned char bit, const char* on, const char* off) {
  erase_poly(e.r);
  e.r.flags ^= bit;
  show_message("%s", (e.r.flags & bit) ? on : off);
  redraw_poly(e.r);
}

void step_next(Editor& e) {
  const int last = e.r.count - 1;
  if (!e.sweep) {
    e.current = e.current >= last ? 0 : e.current + 1;
    return;
  }
  if (e.current == CURRENT_POINT_B)
    e.current = CURRENT_POINT_A;
  else if (e.current == CURRENT_POINT_A)
    e.current = 0;
  else if (e.current >= last)
    e.current = e.r.subtype == POLY_CONE_SWEEP ? CURRENT_POINT_A : CURRENT_POINT_B;
  else
    ++e.current;
}

void step_previous(Editor& e) {
  const int last = e.r.count - 1;
  if (!e.sweep) {
    e.current = e.current <= 0 ? last : e.current - 1;
    return;
  }
  if (e.current == 0)
    e.current = CURRENT_POINT_A;
  else if (e.current == CURRENT_POINT_A)
    e.current = e.r.subtype == POLY_CONE_SWEEP ? last : CURRENT_POINT_B;
  else if (e.current == CURRENT_POINT_B)
    e.current = last;
  else
    --e.current;
}

int run_editor(Editor& e) {
  const char* keywords = "E,C,O,S,F,R,M,N,P,A,D,B";
  const char* prompt =
      "\nPOLYLINE Edit <Close,Open,Spline,Frame,Res,Move,Next,Prev,Add,Del,Break,Exit>: ";
  int page = SIDE_PAGE_POLYLINE;
  if (e.sweep && e.r.subtype == POLY_REVOLUTION) {
    keywords = "E,C,O,S,F,R,M,N,P,A,D,NS,MS,BP,ANG";
    prompt = "\nSWEEP Edit <C,O,NS,MS,S,F,R,M,N,P,A,D,ANG,E>: ";
    page = SIDE_PAGE_REVOLUTION;
  } else if (e.sweep) {
    keywords = "E,C,O,S,F,R,M,N,P,A,D,NS,MS,BP";
    prompt = "\nSWEEP Edit <C,O,NS,MS,S,F,R,M,N,P,A,D,E>: ";
    page = SIDE_PAGE_SWEEP;
  }
  const bool revolution = e.sweep && e.r.subtype == POLY_REVOLUTION;
  show_side_menu_page(page);
  for (;;) {
    toggle_cross_marker(current_point(e));
    set_input_choices(keywords, 0, 0);
    set_input_mode(0x11);
    if (!prompt_input(prompt)) return 0;
    toggle_cross_marker(cross_marker_point);
    cross_marker_shown = 0;
    if (input_result < 1) continue;
    int got = GO_ON;
    switch (input_result) {
      case KEY_EXIT:
        return 1;
      case KEY_CLOSE:
        erase_poly(e.r);
        e.r.flags |= POLY_CLOSED;
        show_message("\npolyline Closed");
        redraw_poly(e.r);
        break;
      case KEY_OPEN:
        erase_poly(e.r);
        e.r.flags &= static_cast<unsigned char>(~POLY_CLOSED);
        show_message("\npolyline Opened");
        redraw_poly(e.r);
        break;
      case KEY_SPLINE:
        switch_flag(e, POLY_SPLINE, "\nB-Spline = ON", "\nB-Spline = OFF");
        break;
      case KEY_FRAME:
        switch_flag(e, POLY_FRAME, "\nFrame = ON", "\nFrame = OFF");
        break;
      case KEY_RES:
        got = edit_count(e, "\nSet New Resolution/Segments <%d>: ", "Resolution/Segments", e.sweep ? 3 : 1, e.r.resolution);
        break;
      case KEY_MOVE:
        got = edit_move(e);
        break;
      case KEY_NEXT:
        step_next(e);
        break;
      case KEY_PREV:
        step_previous(e);
        break;
      case KEY_ADD:
        got = edit_add(e);
        break;
      case KEY_DEL:
        got = edit_delete(e);
        break;
      default:
        if (!e.sweep) {
          if (input_result == KEY_BREAK) got = edit_break(e);
        } else if (input_result == KEY_NSEGS) {
          got = edit_count(e, "\nSet N segments <%d>: ", "N segments", 3, e.r.n);
        } else if (input_result == KEY_MSEGS) {
          got = edit_count(e, "\nSet M segments <%d>: ", "M segments", 3, e.r.m);
        } else if (input_result == KEY_BACK) {
          got = edit_back_to_polyline(e);
        } else if (input_result == KEY_ANGLE && revolution) {
          got = edit_angle(e);
        }
        break;
    }
    if (got == END_DONE) return 1;
    if (got == END_CANCEL) return 0;
  }
}

}  // namespace

void erase_poly(const POLY_RECORD& record) {
  setcolor(screen_settings.VIEWPORT_BKCOLOR);
  visit_poly(record);
}

void redraw_poly(const POLY_RECORD& record) {
  setcolor(selected_layer_color);
  if (!deselect_after_edit) set_selected_line_style();
  visit_poly(record);
  set_normal_line_style();
}

int edit_sweep(POLY_RECORD& record) {
  if (record.count < 1 || !record.vertices) return 1;  // nothing to walk through
  Editor e{record, true, 0};
  return run_editor(e);
}

int edit_polyline(POLY_RECORD& record) {
  if (record.subtype >= POLY_MESH) {
    // The point editor's vertex marks, one per vertex (null when they cannot
    // be had: the editor then refuses the point operations).
    mesh_vertex_flags = record.count > 0 ? new (std::nothrow) int32_t[record.count]() : nullptr;
    selected_point_count = 0;
    point_select_adding = 1;
    const int result = edit_mesh(record);
    draw_selected_vertex_markers(&record, 0);
    delete[] mesh_vertex_flags;
    mesh_vertex_flags = nullptr;
    return result;
  }
  if (record.subtype >= POLY_EXTRUDE) return edit_sweep(record);
  if (record.count < 1 || !record.vertices) return 1;
  Editor e{record, false, 0};
  return run_editor(e);
}
