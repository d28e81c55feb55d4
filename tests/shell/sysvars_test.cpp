// The system variable table: clamps, conversions between kinds, read-only
// and refused sets, and the copies into the viewport slots.
#include "shell/sysvars.h"

#include <gtest/gtest.h>

#include <cstring>

#include "model/layers.h"
#include "model/workfile.h"
#include "shell/coordinates.h"
#include "shell/input_reader.h"
#include "shell/startup.h"
#include "shell/viewport.h"

namespace {

class SysvarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    current_view = Graph_Win();
    current_view.UP = VEC3{0, 1, 0};
    set_camera(current_view, VEC3{0, 4, -10}, VEC3{0, 0, 0});
    set_fov(current_view, 45);
    set_view_type(current_view, VIEW_FRONT);
    for (Graph_Win& s : viewport_slots) s = current_view;
    active_viewport = 2;
    kept_layer_count = layer_count;
    layer_count = 3;  // only counted here, never walked
    current_layer = 0;
  }
  void TearDown() override {
    layer_count = kept_layer_count;
    current_layer = 0;
  }
  int kept_layer_count = 0;
};

TEST_F(SysvarTest, IntClampsGiveTheStoredValueBack) {
  struct Case {
    const char* name;
    int set, stored;
  };
  const Case cases[] = {
      {"SEG_VALUE", 1, 2},     {"SEG_VALUE", 12, 12},   {"COORDS_MODE", 7, 3},
      {"coords_mode", 0, 1},   {"COORDS_MODE", 2, 2},   {"CURRENT_LAYER", -4, 0},
      {"CURRENT_LAYER", 3, 2}, {"CURRENT_LAYER", 1, 1}, {"GRID", 5, 1},
      {"WORLD", -1, 1},        {"SNAP", 0, 0},          {"AUTO-SEG", 9, 1},
      {"ORTHO", 3, 1},         {"BLIPS", 0, 0},         {"CAMERA", 2, 1},
  };
  for (const Case& c : cases) {
    int value = c.set;
    EXPECT_EQ(set_var_int(c.name, value), 1) << c.name;
    EXPECT_EQ(value, c.stored) << c.name << " " << c.set;
    int back = -99;
    EXPECT_EQ(get_var_int(c.name, back), 1);
    EXPECT_EQ(back, c.stored) << c.name;
  }
  EXPECT_EQ(seg_value, 12);
  EXPECT_EQ(coords_mode, 2);
  EXPECT_EQ(current_layer, 1);
  EXPECT_EQ(current_view.GRID, 1);
  EXPECT_EQ(ortho_mode, 1);
  EXPECT_EQ(blips_mode, 0);
}

TEST_F(SysvarTest, DoubleSettersClampThroughTheViewSetters) {
  struct Case {
    const char* name;
    double set, stored;
  };
  const Case cases[] = {
      {"GRIDX", 0, 1e-06},   {"GRIDY", -2, 1e-06}, {"SNAPZ", 0.25, 0.25}, {"AREA", 0, 1e-14},
      {"AREA", 12.9, 12.9},  {"PITCH", 400, 40},   {"HEADING", -90, 270}, {"FOV", 405, 45},
      {"FOV", 0, MIN_FOV},   {"CAM_TWIST", 720, 360},
  };
  for (const Case& c : cases) {
    double value = c.set;
    EXPECT_EQ(set_var_double(c.name, value), 1) << c.name;
    EXPECT_DOUBLE_EQ(value, c.stored) << c.name << " " << c.set;
  }
  EXPECT_DOUBLE_EQ(current_view.scale, current_view.half_height_px / 12.9);
  int area = 0;
  EXPECT_EQ(get_var_int("AREA", area), 1);
  EXPECT_EQ(area, 12);
  // An int variable through the double setter, and back as a double.
  double layer = 2.7;
  EXPECT_EQ(set_var_double("CURRENT_LAYER", layer), 1);
  EXPECT_EQ(layer, 2.0);
}

TEST_F(SysvarTest, TextForms) {
  char text[100];
  set_fov(current_view, 45);
  EXPECT_EQ(get_var_text("FOV", text), 1);
  EXPECT_STREQ(text, "45.0000");
  EXPECT_EQ(get_var_text("CAM", text), 1);
  EXPECT_STREQ(text, "0.0000,4.0000,-10.0000");
  EXPECT_EQ(get_var_text("VIEW", text), 1);
  EXPECT_STREQ(text, "5");
  copy_text(support_dir, sizeof support_dir, "C:\\KVX\\SUPPORT");
  EXPECT_EQ(get_var_text("SUPPORT_DIR", text), 1);
  EXPECT_STREQ(text, "C:\\KVX\\SUPPORT");
  EXPECT_EQ(var_type, VAR_TEXT);
  int n = 0;
  EXPECT_EQ(get_var_int("SUPPORT_DIR", n), 0);
}

TEST_F(SysvarTest, ReadOnlyUnknownAndUnfittingSetsChangeNothing) {
  int five = 5;
  EXPECT_EQ(set_var_int("MAX_LAYERS", five), 0);
  EXPECT_EQ(layer_count, 3);
  int count = 0;
  EXPECT_EQ(get_var_int("MAX_LAYERS", count), 1);
  EXPECT_EQ(count, 3);

  VEC3 v{1, 2, 3};
  EXPECT_EQ(set_var_vector("CAMERA", v), 0);
  EXPECT_EQ(current_view.CAMERA, 0);
  double d = 4;
  EXPECT_EQ(set_var_double("ELEVATION", d), 0);
  EXPECT_EQ(current_view.ELEVATION.x, 0);
  EXPECT_EQ(set_var_int("CAM", five), 0);
  EXPECT_EQ(current_view.CAM.y, 4);

  for (const char* name : {"PAN_X", "", "GRIDXX", "GRI"}) {
    int i = 1;
    double x = 1;
    VEC3 p;
    char t[100];
    EXPECT_EQ(get_var_int(name, i), 0) << name;
    EXPECT_EQ(get_var_double(name, x), 0) << name;
    EXPECT_EQ(get_var_text(name, t), 0) << name;
    EXPECT_EQ(get_var_vector(name, p), 0) << name;
    EXPECT_EQ(set_var_int(name, i), 0) << name;
    EXPECT_EQ(set_var_double(name, x), 0) << name;
    EXPECT_EQ(set_var_vector(name, p), 0) << name;
  }
  EXPECT_EQ(get_var_vector(nullptr, v), 0);
}

TEST_F(SysvarTest, VectorsAndTheirCopies) {
  VEC3 up{1, 0, 0};
  for (Graph_Win& s : viewport_slots) s.camera_defined = 0;
  viewport_slots[3].CAM = VEC3{9, 9, 9};
  EXPECT_EQ(set_var_vector("UP", up), 1);
  for (const Graph_Win& s : viewport_slots) {
    EXPECT_EQ(s.UP.x, 1);
    EXPECT_EQ(s.camera_defined, 1);  // re-aimed
  }
  EXPECT_EQ(current_view.UP.x, 1);
  // The shared matrix ends with slot 4's camera.
  EXPECT_NEAR(camera_matrix.t[2], -view_dot(camera_matrix.F, VEC3{9, 9, 9}), 1e-12);

  VEC3 cam{1, 1, -5};
  EXPECT_EQ(set_var_vector("CAM", cam), 1);
  EXPECT_EQ(current_view.TAR.x, 0);
  EXPECT_EQ(current_view.CAM.z, -5);
  VEC3 tar{0, 1, 0};
  EXPECT_EQ(set_var_vector("TAR", tar), 1);
  EXPECT_EQ(current_view.CAM.z, -5);
  EXPECT_EQ(current_view.TAR.y, 1);

  VEC3 e{2, 5, 3};
  EXPECT_EQ(set_var_vector("ELEVATION", e), 1);
  EXPECT_EQ(current_view.ELEVATION.y, 5);
  EXPECT_EQ(viewport_slots[1].ELEVATION.y, 5);  // the active viewport's slot
  EXPECT_EQ(viewport_slots[0].ELEVATION.y, 0);

  int on = 1;
  EXPECT_EQ(set_var_int("COORDINATES", on), 1);
  for (const Graph_Win& s : viewport_slots) EXPECT_EQ(s.COORDINATES, 1);
  int top = 1;
  EXPECT_EQ(set_var_int("VIEW", top), 1);
  EXPECT_EQ(current_view.depth_axis.y, 1);
}

}  // namespace
