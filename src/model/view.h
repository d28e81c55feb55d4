#pragma once
// The viewport record, the view types and the two mappings between world
// points and screen pixels that all drawing, picking and pointing use.
#include <cstdint>
#include "core/vector.h"

// View types (VIEW).
enum {
  VIEW_TOP = 1,
  VIEW_BOTTOM = 2,
  VIEW_RIGHT = 3,
  VIEW_LEFT = 4,
  VIEW_FRONT = 5,
  VIEW_BACK = 6,
  VIEW_3D = 8,
  VIEW_SCREEN = 9
};

// Limits kept by the setters.
constexpr double MIN_AREA = 1e-14;
// Largest area: keeps scale above 0 and the half width finite.
constexpr double MAX_AREA = 1e300;
constexpr double MIN_SPACING = 1e-06;
// The perspective projection needs 0 < FOV < 180; set_fov keeps it inside.
constexpr double MIN_FOV = 1e-05;
constexpr double MAX_FOV = 179.99;

// The 3D camera: rows F (forward), S (screen vertical), R (screen
// horizontal) and the translation (-R.CAM, -S.CAM, -F.CAM).
struct CAMERA_MATRIX {
  VEC3 F, S, R;
  double t[3];
};

// One viewport. The fields up to pen_screen_y are the record as the work
// file stores it (in this order); the camera cache after them is derived
// and never stored.
class Graph_Win {
 public:
  Graph_Win();
  ~Graph_Win();

  VEC3 CAM;
  VEC3 TAR;
  VEC3 UP;
  VEC3 camera_space_point;
  VEC3 right_axis;   // U
  VEC3 up_axis;      // V
  VEC3 depth_axis;   // W, toward the viewer
  int32_t CENTER;
  int32_t GRID;
  int32_t SNAP;
  int32_t AXIS;
  int32_t TEXT;
  int32_t CAMERA;
  int32_t extent_gathering;
  int32_t extents_valid;
  int32_t visit_action;  // 0 draw, 1 transformed preview, 2 pick test
  int32_t pick_box[4];   // x1, y1, x2, y2 with x1 <= x2, y1 <= y2
  int32_t camera_defined;
  double last_screen_x, last_screen_y;
  VEC3 last_unprojected_point;
  double FOV;
  double extent_max_x, extent_min_x, extent_max_y, extent_min_y;
  int32_t COORDINATES;
  int32_t WORLD;
  VEC3 ELEVATION;
  int32_t VIEW;
  int32_t visible;
  int32_t axis_numbers[3];
  double GRIDX, GRIDY, GRIDZ;
  double SNAPX, SNAPY, SNAPZ;
  double scale;  // pixels per world unit
  double PITCH, HEADING;
  double cos_pitch, sin_pitch, cos_heading, sin_heading;
  double AREA;        // half the visible height in world units
  double half_width;  // half the visible width in world units
  double perspective_factor;
  double CAM_PITCH, CAM_HEADING, CAM_TWIST;
  double camera_angle_terms[6];
  int32_t half_width_px, half_height_px;
  double screen_xmin, screen_xmax, screen_ymin, screen_ymax;
  double centre_y, centre_x;
  double pen_screen_x, pen_screen_y;

  // This viewport's own camera, rebuilt by project_point whenever CAM, TAR
  // or UP differ from the ones it was built from (e.g. after a file load).
  CAMERA_MATRIX own_camera;
  VEC3 own_camera_cam, own_camera_tar, own_camera_up;
  int32_t own_camera_valid;
};

// The working view: every drawing, projection, pick and point entry uses it.
extern Graph_Win current_view;
// Viewports 1 to 4 are viewport_slots[0] to viewport_slots[3]; the slot of
// active_viewport is stale while current_view stands for it.
extern Graph_Win viewport_slots[4];
extern int32_t active_viewport;  // 1 to 4
// Rebuilt by every set_camera (the last camera set up).
extern CAMERA_MATRIX camera_matrix;

// The slot of viewport n (1 to 4; other values give slot 1).
Graph_Win& viewport_slot(int n);

int set_screen_rect(Graph_Win& view, int x1, int y1, int x2, int y2);
void set_view_type(Graph_Win& view, int type);
void set_view_axes(Graph_Win& view, int a, int b, int c);
void get_view_axes(const Graph_Win& view, int& a, int& b, int& c);
void set_camera(Graph_Win& view, const VEC3& cam, const VEC3& tar);
void set_fov(Graph_Win& view, double degrees);
void set_cam_heading(Graph_Win& view, double degrees);
void set_cam_pitch(Graph_Win& view, double degrees);
void set_cam_twist(Graph_Win& view, double degrees);
void set_heading(Graph_Win& view, double degrees);
void set_pitch(Graph_Win& view, double degrees);
void set_grid_x(Graph_Win& view, double value);
void set_grid_y(Graph_Win& view, double value);
void set_grid_z(Graph_Win& view, double value);
void set_snap_x(Graph_Win& view, double value);
void set_snap_y(Graph_Win& view, double value);
void set_snap_z(Graph_Win& view, double value);
void set_area(Graph_Win& view, double value);
void reset_view_extents(Graph_Win& view);
VEC3& convert_view_to_world(const Graph_Win& view, VEC3& v);
void project_point(Graph_Win& view, const VEC3& p);
// What project_point leaves in the view for a point, without changing the
// view: the screen position (the viewport centre in the 3D view) and, in the
// 3D view, the camera-space point. Drawing projects a vertex shared by many
// segments once with it.
struct PROJECTED_POINT {
  double x, y;
  VEC3 cam;
  // Set by project_for_drawing (viewport_draw.h): in the 3D view, for a
  // point in front of the camera, its screen position (px, py); in any view
  // whether the point as a segment's end lies inside the viewport
  // rectangle, and then its pixel (ix, iy).
  bool perspective;
  bool inside;
  // Set by the screen sink for a grid vertex whose projection waits until
  // its ring is drawn (the fields above not yet made).
  bool pending;
  double px, py;
  int ix, iy;
};
void project_point_to(Graph_Win& view, const VEC3& p, PROJECTED_POINT& out);
void unproject_screen_point(Graph_Win& view, int x, int y);

// The camera this view is drawn through (its own CAM, TAR and UP).
const CAMERA_MATRIX& view_camera(Graph_Win& view);
// The factor k of the 3D view's screen mapping, x = centre_x - k X / Z, in
// single precision.
float perspective_screen_factor(const Graph_Win& view);
// True when no point within radius of centre can be drawn in the view:
// every such point lies beyond one edge of the viewport rectangle (in the
// 3D view, in front of the camera and beyond one edge). False when unsure.
bool ball_misses_view(Graph_Win& view, const VEC3& centre, double radius);

// a.b, summed x + y + z.
inline double view_dot(const VEC3& a, const VEC3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The plane edits, typed angles and view-plane points work in: right (U),
// up (V) and toward the viewer (W). A flat view's own axes; in its WORLD
// form those turned by HEADING so that U is the screen's right (V and W
// reversed when PITCH shows the plane from behind). In the 3D view,
// whose own axes are those of the flat view it was switched from, the plane
// of the world axes that faces the camera: W the world axis nearest the
// direction toward the camera, U the screen's right laid into that plane,
// V = U x W, so a positive turn is counter-clockwise on the screen there as
// in the flat views, and a primitive's rotation still turns about one axis.
struct VIEW_PLANE {
  VEC3 U, V, W;
};
VIEW_PLANE view_plane_axes(Graph_Win& view);
// base + U u + V v + W w in that plane, summed in that order, base last.
VEC3 view_plane_point(const VIEW_PLANE& plane, double u, double v, double w, const VEC3& base);

// In the plane of the current view (view_plane_axes of current_view).
// Angle in radians, 0 to 2 pi, of the vector from a to b.
double get_view_plane_angle(const VEC3& a, const VEC3& b);
// Turns p about centre by angle radians, counter-clockwise on the screen.
VEC3& rotate_in_view_plane(VEC3 centre, VEC3& p, double angle);
// Mirrors p across the line through base along direction.
VEC3& mirror_in_view_plane(const VEC3& base, VEC3& p, const VEC3& direction);
