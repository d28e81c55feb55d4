// FACE and TRIANGLE: corners asked one by one with Undo, each finished
// object stored on the current layer and drawn, then the next one begun.
// FACE Edit and TRIANGLE Edit: the corners stepped through and moved.
#include "modelling/face_commands.h"

#include "model/face.h"
#include "model/layers.h"
#include "model/selection.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "platform/graphics.h"
#include "shell/command_loop.h"
#include "shell/input_reader.h"
#include "shell/layouts.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/side_menu.h"
#include "shell/startup.h"
#include "shell/viewport.h"
#include "shell/viewport_draw.h"
#include "shell/object_drawing.h"

namespace {

constexpr int MODE_CORNER = 16;  // a point; an empty answer acts as at "Command: "
constexpr int SIDE_PAGE_POINT_ENTRY = 1027;
constexpr int SIDE_PAGE_FACE_EDIT = 1046;
constexpr int SIDE_PAGE_TRIANGLE_EDIT = 1045;

enum { CORNER_CANCEL = 0, CORNER_POINT = 1, CORNER_UNDO = 2 };

// Corner #1 has no Undo and no rubber band; the others rubber-band from the
// previous corner and take the keyword U.
int ask_corner(const char* prompt, const VEC3* anchor, VEC3& out) {
  for (;;) {
    if (anchor) {
      set_input_choices("U", 0, 0);
      set_input_mode(MODE_CORNER);
      set_rubber_band(*anchor, "LINE", nullptr);
    } else {
      set_input_mode(MODE_CORNER);
    }
    VEC3 p{};
    if (!prompt_input(prompt, p)) return CORNER_CANCEL;
    if (input_result == 0) {
      out = p;
      return CORNER_POINT;
    }
    if (anchor && input_result == 1) return CORNER_UNDO;
  }
}

void draw_construction_line(const VEC3& a, const VEC3& b) {
  draw_world_line(current_view, a, b, screen_settings.GENERAL_COLOR);
}

// The corner questions of one object; `count` corners into c. The undo of
// the last corner of a face draws the first edge again (the Undo of corner
// #3 left it to the next redraw). 0 when cancelled.
int ask_corners(const char* const prompts[], int count, VEC3 c[4]) {
  int k = 0;
  while (k < count) {
    const int got = ask_corner(prompts[k], k == 0 ? nullptr : &c[k - 1], c[k]);
    if (got == CORNER_CANCEL) return 0;
    if (got == CORNER_UNDO) {
      if (k == 3) draw_construction_line(c[0], c[1]);
      k -= 1;
      continue;
    }
    if (k >= 1 && k < count - 1) draw_construction_line(c[k - 1], c[k]);
    k += 1;
  }
  return 1;
}

void show_new_object(OBJ_NODE* node, int (*draw)(OBJ_NODE*)) {
  if (regen_after_create)
    redraw_all_viewports();
  else
    draw(node);
}

int draw_face_node(OBJ_NODE* node) { return visit_face(*static_cast<FACE_RECORD*>(node->record)); }
int draw_triangle_node(OBJ_NODE* node) { return visit_triangle(*static_cast<TRIANGLE_RECORD*>(node->record)); }

// The point-editing loop of either record.
template <typename R>
int edit_corners(R& r, int side_page, const char* prompt) {
  VEC3* c[4];
  const int n = corners_of(r, c);
  show_side_menu_page(side_page);
  int position = 1;
  for (;;) {
    VEC3& corner = *c[position - 1];
    toggle_cross_marker(corner);
    show_message("\nPosition: %d", position);
    set_input_choices("M,N,P,E", 0, 0);
    set_input_mode(17);
    const int answered = prompt_input(prompt);
    toggle_cross_marker(corner);
    cross_marker_shown = 0;
    if (!answered) return 0;
    switch (input_result) {
      case 1: {
        set_rubber_band(corner, "LINE", nullptr);
        VEC3 p{};
        const int got = prompt_input(format_prompt("\nPoint <%3.4f,%3.4f,%3.4f>: ", corner.x, corner.y, corner.z), p);
        if (!got) {
          if (pending_command != CODE_EDIT) return 0;
          pending_command = 0;  // EDIT again only brings the menu back
          break;
        }
        if (input_result != 0) break;  // an empty answer keeps the corner
        setcolor(screen_settings.VIEWPORT_BKCOLOR);
        visit_record(r);
        corner = p;
        setcolor(selected_layer_color);
        if (!deselect_after_edit) set_selected_line_style();
        visit_record(r);
        set_normal_line_style();
        break;
      }
      case 2:
        position = position == n ? 1 : position + 1;
        break;
      case 3:
        position = position == 1 ? n : position - 1;
        break;
      case 4:
        return 1;
      default:
        break;
    }
  }
}

}  // namespace

int cmd_face() {
  static const char* const prompts[4] = {"\nFACE> Corner #1: ", "\nFACE> Corner #2 <Undo>: ",
                                         "\nFACE> Corner #3 <Undo>: ", "\nFACE> Corner #4 <Undo>: "};
  show_side_menu_page(SIDE_PAGE_POINT_ENTRY);
  for (;;) {
    VEC3 c[4];
    if (!ask_corners(prompts, 4, c)) return 0;
    OBJ_NODE* node = create_face_node(FACE_RECORD{c[0], c[1], c[2], c[3]});
    if (!node) {
      show_message("Out Of Memory!");
      return 1;
    }
    show_new_object(node, draw_face_node);
  }
}

int cmd_triangle() {
  static const char* const prompts[3] = {"\nTRIANGLE> Corner #1: ", "\nTRIANGLE> Corner #2 <Undo>: ",
                                         "\nTRIANGLE> Corner #3 <Undo>: "};
  show_side_menu_page(SIDE_PAGE_POINT_ENTRY);
  for (;;) {
    VEC3 c[4];
    if (!ask_corners(prompts, 3, c)) return 0;
    OBJ_NODE* node = create_triangle_node(TRIANGLE_RECORD{c[0], c[1], c[2]});
    if (!node) {
      show_message("Out Of Memory!");
      return 1;
    }
    show_new_object(node, draw_triangle_node);
  }
}

int edit_face(FACE_RECORD& record) {
  return edit_corners(record, SIDE_PAGE_FACE_EDIT, "\nFACE Edit <Move,Next,Prev,Exit>: ");
}

int edit_triangle(TRIANGLE_RECORD& record) {
  return edit_corners(record, SIDE_PAGE_TRIANGLE_EDIT, "\nTRIANGLE Edit <Move,Next,Prev,Exit>: ");
}
