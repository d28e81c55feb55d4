// The pending edit on one selected object of each kind (polyline, triangle,
// face, primitive, light): where the points go, what the copies carry, what
// a copy that cannot be stored does, and what the screen shows afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/screen_settings.h"
#include "model/face.h"
#include "model/layers.h"
#include "model/light.h"
#include "model/poly.h"
#include "model/primitive.h"
#include "model/selection.h"
#include "model/visitors.h"
#include "model/workfile.h"
#include "platform/graphics.h"
#include "platform/host_internal.h"
#include "model/view.h"
#include "shell/viewport.h"
#include "shell/viewport_draw.h"
#include "shell/viewport_screen.h"

namespace {

const VEC3 P[4] = {{1, 2, 0.5}, {3, 2, 0}, {3, 4, -1}, {1, 4, 0}};

OBJ_NODE* make_poly() {
  VEC3 v[3] = {P[0], P[1], P[2]};
  POLY_RECORD r{};
  r.subtype = POLY_POLYLINE;
  r.vertices = v;
  r.count = 3;
  return create_poly_node(r);
}
OBJ_NODE* make_triangle() { return create_triangle_node(TRIANGLE_RECORD{P[0], P[1], P[2]}); }
OBJ_NODE* make_face() { return create_face_node(FACE_RECORD{P[0], P[1], P[2], P[3]}); }
OBJ_NODE* make_primitive() {
  PRIMITIVE_RECORD r{};
  r.kind = PRIM_SPHERE;
  r.segments = 8;
  r.scale = VEC3{1, 1, 1};
  r.radius1 = 0.5;
  r.position = P[0];
  return create_primitive_node(r);
}
OBJ_NODE* make_light() {
  LIGHT_RECORD r;
  init_light_record(r);
  r.flags = LIGHT_SPOT;
  r.position = P[0];
  r.point_at = P[1];
  return create_light_node(r);
}

std::vector<VEC3> poly_points(const OBJ_NODE* n) {
  const auto* r = static_cast<const POLY_RECORD*>(n->record);
  return std::vector<VEC3>(r->vertices, r->vertices + r->count);
}
std::vector<VEC3> triangle_points(const OBJ_NODE* n) {
  const auto* r = static_cast<const TRIANGLE_RECORD*>(n->record);
  return {r->corner1, r->corner2, r->corner3};
}
std::vector<VEC3> face_points(const OBJ_NODE* n) {
  const auto* r = static_cast<const FACE_RECORD*>(n->record);
  return {r->corner1, r->corner2, r->corner3, r->corner4};
}
std::vector<VEC3> primitive_points(const OBJ_NODE* n) {
  return {static_cast<const PRIMITIVE_RECORD*>(n->record)->position};
}
std::vector<VEC3> light_points(const OBJ_NODE* n) {
  const auto* r = static_cast<const LIGHT_RECORD*>(n->record);
  return {r->position, r->point_at};
}

struct Kind {
  const char* name;
  OBJ_NODE* (*make)();  // on the current layer
  std::vector<VEC3> (*points)(const OBJ_NODE*);
  int (*handler)(OBJ_NODE*, int);
  bool node_changes;  // assignments reach the node; copies take its texture and flags
};

const Kind KINDS[] = {
    {"polyline", make_poly, poly_points, apply_edit_to_poly, true},
    {"triangle", make_triangle, triangle_points, apply_edit_to_triangle, true},
    {"face", make_face, face_points, apply_edit_to_face, true},
    {"primitive", make_primitive, primitive_points, apply_edit_to_primitive_object, true},
    {"light", make_light, light_points, apply_edit_to_light, false},
};

VEC3 mirrored(VEC3 p) {
  mirror_in_view_plane(VEC3{0, 0, 0}, p, VEC3{1, 0, 0});
  return p;
}
VEC3 turned(VEC3 p, int quarters) {
  for (int i = 0; i < quarters; ++i) rotate_in_view_plane(VEC3{0, 0, 0}, p, M_PI / 2);
  return p;
}

// One edit: the original's points after it (k 0) and those of copy k.
struct OpCase {
  const char* name;
  int op;
  VEC3 second;  // the base point is the origin
  int mirror_in_place, array_type, array_count;
  int copies;
  bool original_changes;
  VEC3 (*want)(VEC3 p, int k);
};

const OpCase OPS[] = {
    {"move", EDIT_MOVE, {2, 1, 0}, 0, 0, 0, 0, true, [](VEC3 p, int) { return VEC3{p.x + 2, p.y + 1, p.z}; }},
    {"scale", EDIT_SCALE, {0, 2, 0}, 0, 0, 0, 0, true, [](VEC3 p, int) { return VEC3{2 * p.x, 2 * p.y, 2 * p.z}; }},
    {"copy", EDIT_COPY, {2, 1, 0}, 0, 0, 0, 1, false, [](VEC3 p, int k) { return VEC3{p.x + 2 * k, p.y + k, p.z}; }},
    {"mirror_copy", EDIT_MIRROR, {1, 0, 0}, 0, 0, 0, 1, false,
     [](VEC3 p, int k) { return k ? mirrored(p) : p; }},
    {"mirror_in_place", EDIT_MIRROR, {1, 0, 0}, 1, 0, 0, 0, true, [](VEC3 p, int) { return mirrored(p); }},
    {"rect_array", EDIT_ARRAY, {2, 1, 0}, 0, 0, 2, 2, false,
     [](VEC3 p, int k) { return VEC3{p.x + 2 * k, p.y + k, p.z}; }},
    {"polar_array", EDIT_ARRAY, {0, 0, 0}, 0, 1, 3, 3, false, [](VEC3 p, int k) { return turned(p, k); }},
    {"scale_array", EDIT_ARRAY, {0, 2, 0}, 0, 2, 2, 2, false, [](VEC3 p, int k) {
       const double f = std::pow(2.0, k);
       return VEC3{p.x * f, p.y * f, p.z * f};
     }},
};

void expect_points(const std::vector<VEC3>& got, const std::vector<VEC3>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << what << " point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << what << " point " << i;
    EXPECT_NEAR(got[i].z, want[i].z, 1e-9) << what << " point " << i;
  }
}

class EditHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    init_primitive_scratch();
    fresh_scene();
    current_view = Graph_Win();
    set_view_type(current_view, VIEW_FRONT);
    current_view.visit_action = VISIT_ACTION_DRAW;
    visit_mode = VISIT_DRAW;
    base_point = VEC3{};
    deselect_after_edit = 0;
    regen_after_create = 0;
  }
  void TearDown() override {
    clear_scene();
    append_layer();
    current_layer = 0;
    edit_op = 0;
    array_type = 0;
    array_count = 0;
    array_angle = 0;
    mirror_erase_originals = 0;
    deselect_after_edit = 0;
    current_texture_name[0] = '\0';
    current_view.visit_action = VISIT_ACTION_DRAW;
  }
  // Layer 0 is current; the edited object lies on layer 1, selected.
  static void fresh_scene() {
    clear_scene();
    ASSERT_EQ(append_layer(), 1);
    ASSERT_EQ(append_layer(), 1);
    layer_table[0].color = 2;
    layer_table[1].color = 4;
    current_layer = 0;
  }
  static OBJ_NODE* add_selected(const Kind& kind) {
    current_layer = 1;
    OBJ_NODE* n = kind.make();
    current_layer = 0;
    EXPECT_NE(n, nullptr);
    set_object_selected(n, 1, 1);
    return n;
  }
  static std::vector<OBJ_NODE*> nodes(int layer) {
    std::vector<OBJ_NODE*> out;
    for (OBJ_NODE* n = layer_table[layer].head; n; n = n->next) out.push_back(n);
    return out;
  }
  static void set_up_op(const OpCase& c) {
    mirror_erase_originals = c.mirror_in_place;
    array_type = c.array_type;
    array_count = c.array_count;
    array_angle = 360.0;
  }
};

TEST_F(EditHandlers, EveryKindTakesAllItsPointsThroughTheEdit) {
  for (const Kind& kind : KINDS) {
    for (const OpCase& c : OPS) {
      const std::string what = std::string(kind.name) + " " + c.name;
      SCOPED_TRACE(what);
      fresh_scene();
      OBJ_NODE* original = add_selected(kind);
      const std::vector<VEC3> before = kind.points(original);
      set_up_op(c);
      run_edit_operation(VEC3{0, 0, 0}, c.second, c.op);
      EXPECT_EQ(edit_op, c.op);
      EXPECT_EQ(current_view.visit_action, VISIT_ACTION_DRAW);
      ASSERT_EQ(nodes(1).size(), 1u);
      EXPECT_EQ(original->selected, 1);
      std::vector<VEC3> want;
      for (const VEC3& p : before) want.push_back(c.original_changes ? c.want(p, 0) : p);
      expect_points(kind.points(original), want, "original");
      // The copies go to the current layer, newest first.
      const std::vector<OBJ_NODE*> copies = nodes(0);
      ASSERT_EQ(copies.size(), static_cast<size_t>(c.copies));
      for (int k = 1; k <= c.copies; ++k) {
        const OBJ_NODE* copy = copies[c.copies - k];
        EXPECT_EQ(copy->selected, 0);
        EXPECT_EQ(copy->type, original->type);
        want.clear();
        for (const VEC3& p : before) want.push_back(c.want(p, k));
        expect_points(kind.points(copy), want, "copy " + std::to_string(k));
      }
    }
  }
}

// A primitive's size and rotation: SCALE multiplies its scale in place and in
// a scale array; a copy, a mirrored copy and a polar array keep them; a turn
// adds to the rotation about the axis the view looks along.
TEST_F(EditHandlers, PrimitiveScaleAndRotation) {
  const Kind& kind = KINDS[3];
  auto rec = [](const OBJ_NODE* n) { return *static_cast<const PRIMITIVE_RECORD*>(n->record); };
  for (const OpCase& c : OPS) {
    SCOPED_TRACE(c.name);
    fresh_scene();
    OBJ_NODE* original = add_selected(kind);
    static_cast<PRIMITIVE_RECORD*>(original->record)->rotation = VEC3{10, 20, 30};
    set_up_op(c);
    run_edit_operation(VEC3{0, 0, 0}, c.second, c.op);
    const bool scaled = c.op == EDIT_SCALE;
    expect_points({rec(original).scale, rec(original).rotation},
                  {scaled ? VEC3{2, 2, 2} : VEC3{1, 1, 1}, VEC3{10, 20, 30}}, "original");
    const std::vector<OBJ_NODE*> copies = nodes(0);
    for (int k = 1; k <= c.copies; ++k) {
      const double f = c.array_type == 2 ? std::pow(2.0, k) : 1.0;
      expect_points({rec(copies[c.copies - k]).scale, rec(copies[c.copies - k]).rotation},
                    {VEC3{f, f, f}, VEC3{10, 20, 30}}, "copy " + std::to_string(k));
    }
  }
  fresh_scene();
  OBJ_NODE* turned_one = add_selected(kind);
  run_edit_operation(VEC3{0, 0, 0}, VEC3{0, 1, 0}, EDIT_ZROT);
  const VEC3& w = current_view.depth_axis;
  const double degrees = normalize_degrees(rotation_complement);
  ASSERT_GT(degrees, 0.0);
  expect_points({rec(turned_one).rotation}, {VEC3{w.x * degrees, w.y * degrees, w.z * degrees}}, "turned");
}

// The copies carry the node's texture name and flags, but a light's copies
// keep the defaults. The assignments change the node of every kind but a
// light, and a light is left as it was.
TEST_F(EditHandlers, NodeTextureAndFlags) {
  default_no_shadow = 0;
  default_smooth_triangle = 0;
  for (const Kind& kind : KINDS) {
    SCOPED_TRACE(kind.name);
    for (const OpCase& c : {OPS[2], OPS[3], OPS[5]}) {
      SCOPED_TRACE(c.name);
      fresh_scene();
      OBJ_NODE* original = add_selected(kind);
      std::strcpy(original->texture, "Gold");
      original->flags = OBJ_NO_SHADOW | OBJ_SMOOTH_TRIANGLE;
      set_up_op(c);
      run_edit_operation(VEC3{0, 0, 0}, c.second, c.op);
      const std::vector<OBJ_NODE*> copies = nodes(0);
      ASSERT_EQ(copies.size(), static_cast<size_t>(c.copies));
      for (const OBJ_NODE* copy : copies) {
        EXPECT_STREQ(copy->texture, kind.node_changes ? "Gold" : "");
        EXPECT_EQ(copy->flags, kind.node_changes ? OBJ_NO_SHADOW | OBJ_SMOOTH_TRIANGLE : 0);
      }
    }
    fresh_scene();
    OBJ_NODE* n = add_selected(kind);
    std::strcpy(n->texture, "Gold");
    n->flags = OBJ_NO_SHADOW;
    const std::vector<VEC3> before = kind.points(n);
    std::strcpy(current_texture_name, "Chrome");
    default_smooth_triangle = 1;
    run_edit_operation(VEC3{}, VEC3{}, EDIT_ASSIGN_TEXTURE);
    run_edit_operation(VEC3{}, VEC3{}, EDIT_ASSIGN_NO_SHADOW);
    run_edit_operation(VEC3{}, VEC3{}, EDIT_ASSIGN_SMOOTH);
    default_smooth_triangle = 0;
    EXPECT_STREQ(n->texture, kind.node_changes ? "Chrome" : "Gold");
    EXPECT_EQ(n->flags, kind.node_changes ? OBJ_SMOOTH_TRIANGLE : OBJ_NO_SHADOW);
    expect_points(kind.points(n), before, "assigned");
    EXPECT_TRUE(nodes(0).empty());
  }
}

// A copy that cannot be stored (no current layer to take it) fails the
// handler with 0; nothing is added, the original is left, the op restored.
TEST_F(EditHandlers, ACopyThatCannotBeStoredFails) {
  for (const Kind& kind : KINDS) {
    for (const OpCase& c : OPS) {
      SCOPED_TRACE(std::string(kind.name) + " " + c.name);
      fresh_scene();
      OBJ_NODE* original = add_selected(kind);
      const std::vector<VEC3> before = kind.points(original);
      set_up_op(c);
      edit_op = c.op;
      input_point = c.second;
      displacement = c.second;
      current_layer = layer_count;
      EXPECT_EQ(kind.handler(original, 1), c.copies ? 0 : 1);
      current_layer = 0;
      EXPECT_EQ(edit_op, c.op);
      EXPECT_EQ(current_view.visit_action, VISIT_ACTION_DRAW);
      EXPECT_TRUE(nodes(0).empty());
      ASSERT_EQ(nodes(1).size(), 1u);
      if (c.copies) expect_points(kind.points(original), before, "original");
    }
  }
}

// What the screen shows after an edit is what drawing the edited model
// afresh shows: the old place erased, a selected original dotted in its
// layer's colour (solid once deselect_after_edit took it out of the
// selection), the copies solid in the current layer's colour over it.
TEST_F(EditHandlers, TheScreenShowsTheEditedModel) {
  ASSERT_TRUE(host_start_headless(""));
  open_viewport_screen();
  auto set_view = [] {
    current_view = Graph_Win();
    current_view.UP = VEC3{0, 1, 0};
    set_camera(current_view, VEC3{0, 0, -20}, VEC3{0, 0, 0});
    set_fov(current_view, 60);
    set_view_type(current_view, VIEW_FRONT);
    current_view.VIEW = VIEW_FRONT;
    set_screen_rect(current_view, 100, 80, 420, 300);
    set_area(current_view, 12);
  };
  // The viewport's pixels (the message area shows "Please wait...").
  auto pixels = [] {
    std::vector<unsigned char> out;
    for (int y = 80; y <= 300; ++y)
      out.insert(out.end(), graphics_pixels() + y * graphics_width() + 100,
                 graphics_pixels() + y * graphics_width() + 421);
    return out;
  };
  auto clear = [] {
    setwritemode(0);
    set_normal_line_style();
    setfillstyle(1, screen_settings.VIEWPORT_BKCOLOR);
    bar(0, 0, getmaxx(), getmaxy());
  };
  const OpCase assign{"assign_texture", EDIT_ASSIGN_TEXTURE, {0, 0, 0}, 0, 0, 0, 0, false, nullptr};
  const OpCase cases[] = {OPS[0], OPS[2], OPS[4], OPS[5], assign};
  for (const Kind& kind : KINDS) {
    for (const OpCase& c : cases) {
      for (int deselect = 0; deselect < 2; ++deselect) {
        SCOPED_TRACE(std::string(kind.name) + " " + c.name + (deselect ? " deselect" : ""));
        set_view();
        fresh_scene();
        const int original_colour = get_visible_color(layer_table[1].color);
        const int copy_colour = get_visible_color(layer_table[0].color);
        ASSERT_NE(original_colour, copy_colour);
        OBJ_NODE* original = add_selected(kind);
        clear();
        const std::vector<unsigned char> blank = pixels();
        setcolor(original_colour);
        set_selected_line_style();
        visit_object(original);
        set_normal_line_style();
        deselect_after_edit = deselect;
        set_up_op(c);
        run_edit_operation(VEC3{0, 0, 0}, c.second, c.op);
        const std::vector<unsigned char> got = pixels();
        ASSERT_NE(got, blank);
        EXPECT_EQ(original->selected, deselect ? 0 : 1);

        clear();
        setcolor(original_colour);
        if (original->selected) set_selected_line_style();
        visit_object(original);
        set_normal_line_style();
        const std::vector<OBJ_NODE*> copies = nodes(0);
        setcolor(copy_colour);
        for (auto it = copies.rbegin(); it != copies.rend(); ++it) visit_object(*it);
        EXPECT_TRUE(got == pixels()) << "the screen differs from the edited model drawn afresh";
      }
    }
  }
  deselect_after_edit = 0;
  clear_scene();
  closegraph();
}

}  // namespace
