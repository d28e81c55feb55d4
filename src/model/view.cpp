// The viewport record, its setters, the camera set-up, the projection of
// world points to screen pixels and back, and turns in the view plane.
#include "model/view.h"

#include <cfloat>
#include <cmath>

#include "core/screen_settings.h"
#include "core/vector.h"
#include "platform/graphics.h"

// Holds the viewport records and maps world points to screen pixels and back. Setters store a
// value together with what is derived from it (scale, half width, cosines, perspective factor), so
// writing a field directly leaves its derived values stale. project_point_to chooses one of three
// mappings: a pass-through for VIEW_SCREEN, camera space for VIEW_3D, and otherwise a parallel
// projection on the view's axes. The 3D branch gets its matrix from view_camera, which rebuilds
// the cached one when the camera points have changed. The angle, turn and mirror functions take no
// view and work in the axes of current_view.
Graph_Win current_view;
Graph_Win viewport_slots[4];
int32_t active_viewport = 1;
CAMERA_MATRIX camera_matrix;

// VIEW is stored without its axes, which stay zero until set_view_type runs. A perspective_factor
// of 0 is allowed here because projection_factor then works from FOV, raised to MIN_FOV.
Graph_Win::Graph_Win() {
  CAM = TAR = UP = camera_space_point = VEC3{};
  right_axis = up_axis = depth_axis = VEC3{};
  ELEVATION = VEC3{};
  CENTER = GRID = AXIS = TEXT = 1;
  SNAP = CAMERA = COORDINATES = WORLD = 0;
  visible = camera_defined = visit_action = 0;
  extent_gathering = extents_valid = 0;
  VIEW = VIEW_TOP;
  axis_numbers[0] = 1;
  axis_numbers[1] = 2;
  axis_numbers[2] = 3;
  for (int32_t& b : pick_box) b = 0;
  last_screen_x = last_screen_y = 0.0;
  last_unprojected_point = VEC3{};
  GRIDX = GRIDY = GRIDZ = 1.0;
  SNAPX = SNAPY = SNAPZ = 1.0;
  screen_xmin = 0.0;
  screen_xmax = 639.0;
  screen_ymin = 0.0;
  screen_ymax = 479.0;
  half_width_px = 319;
  half_height_px = 239;
  centre_x = 319.0;
  centre_y = 239.0;
  pen_screen_x = pen_screen_y = 0.0;
  scale = half_width = 0.0;
  AREA = 0.0;
  // Must follow the half sizes in pixels, which it reads: with 239 rows and area 10 the scale
  // becomes 23.9 pixels per unit.
  set_area(*this, 10.0);
  reset_view_extents(*this);
  set_pitch(*this, 0.0);
  set_heading(*this, 0.0);
  set_cam_heading(*this, 0.0);
  set_cam_pitch(*this, 0.0);
  set_cam_twist(*this, 0.0);
  FOV = 0.0;
  perspective_factor = 0.0;
  own_camera = CAMERA_MATRIX{};
  own_camera_cam = own_camera_tar = own_camera_up = VEC3{};
  own_camera_valid = 0;
}

Graph_Win::~Graph_Win() {}

Graph_Win& viewport_slot(int n) {
  if (n < 1 || n > 4) n = 1;
  return viewport_slots[n - 1];
}

// The corners may come in any order. The half sizes are whole pixels, so columns 0 to 639 give a
// half width of 319 and a centre at 319.
int set_screen_rect(Graph_Win& view, int x1, int y1, int x2, int y2) {
  int xmin = x1 < x2 ? x1 : x2;
  int xmax = x1 < x2 ? x2 : x1;
  int ymin = y1 < y2 ? y1 : y2;
  int ymax = y1 < y2 ? y2 : y1;
  if (xmin < 0) xmin = 0;
  if (ymin < 0) ymin = 0;
  if (xmax > getmaxx()) xmax = getmaxx();
  if (ymax > getmaxy()) ymax = getmaxy();
  view.screen_xmin = xmin;
  view.screen_xmax = xmax;
  view.screen_ymin = ymin;
  view.screen_ymax = ymax;
  view.half_height_px = (ymax - ymin) / 2;
  view.half_width_px = (xmax - xmin) / 2;
  view.centre_x = xmin + view.half_width_px;
  view.centre_y = ymin + view.half_height_px;
  // AREA is kept while scale and half width are worked out again for the new pixel size, so the
  // same world height fills the new rectangle.
  set_area(view, view.AREA);
  view.visible = 1;
  return 1;
}

// U, V and W of the view types 1 to 6.
static const VEC3 flat_view_axes[6][3] = {
    {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},    // TOP
    {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},  // BOTTOM
    {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}},    // RIGHT
    {{0, 0, -1}, {0, 1, 0}, {-1, 0, 0}},  // LEFT
    {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}},   // FRONT
    {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   // BACK
};

void set_view_type(Graph_Win& view, int type) {
  if (type >= 1 && type <= 6) {
    view.right_axis = flat_view_axes[type - 1][0];
    view.up_axis = flat_view_axes[type - 1][1];
    view.depth_axis = flat_view_axes[type - 1][2];
  }
  view.VIEW = type;
}

void set_view_axes(Graph_Win& view, int a, int b, int c) {
  view.axis_numbers[0] = a;
  view.axis_numbers[1] = b;
  view.axis_numbers[2] = c;
}

void get_view_axes(const Graph_Win& view, int& a, int& b, int& c) {
  a = view.axis_numbers[0];
  b = view.axis_numbers[1];
  c = view.axis_numbers[2];
}

// F, S, R and the translation of a camera at cam looking at tar with up.
static void build_camera_matrix(const VEC3& up, const VEC3& cam, const VEC3& tar,
                                CAMERA_MATRIX& m) {
  // With up negated, S points down the screen, which is why the 3D mapping adds y to the centre
  // row. For a camera at the origin looking along +z with up +y, S is (0, -1, 0).
  VEC3 u{-up.x, -up.y, -up.z};
  VEC3 d;
  subtract_vec3(d, tar, cam);
  // The lengths divided by here and below are nonzero only if cam and tar differ and up is not
  // parallel to the line of sight.
  divide_vec3(m.F, d, get_vec3_length(d));
  VEC3 r;
  cross_vec3(r, u, d);
  divide_vec3(m.R, r, get_vec3_length(r));
  VEC3 s;
  cross_vec3(s, m.F, m.R);
  divide_vec3(m.S, s, get_vec3_length(s));
  // With these terms, view_dot(m.R, p) + t[0] equals R.(p - cam), so the camera itself maps to the
  // origin of camera space.
  m.t[0] = -view_dot(m.R, cam);
  m.t[1] = -view_dot(m.S, cam);
  m.t[2] = -view_dot(m.F, cam);
}

// Stores the matrix with the three points it belongs to, so m must have been built from the view's
// present CAM, TAR and UP.
static void remember_own_camera(Graph_Win& view, const CAMERA_MATRIX& m) {
  view.own_camera = m;
  view.own_camera_cam = view.CAM;
  view.own_camera_tar = view.TAR;
  view.own_camera_up = view.UP;
  view.own_camera_valid = 1;
}

// Exact comparison is intended: the smallest change of a camera point must cause a rebuild. A NaN
// coordinate equals nothing, so it causes a rebuild on each call.
static bool same_point(const VEC3& a, const VEC3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

// UP is read, not set, so it must hold the wanted direction before the call. The matrix goes both
// to the shared camera_matrix and to the view's own cache.
void set_camera(Graph_Win& view, const VEC3& cam, const VEC3& tar) {
  view.TAR = tar;
  view.CAM = cam;
  build_camera_matrix(view.UP, view.CAM, view.TAR, camera_matrix);
  remember_own_camera(view, camera_matrix);
  view.camera_defined = 1;
  // Heading about y from +z toward +x, pitch above the x-z plane.
  VEC3 d;
  subtract_vec3(d, view.TAR, view.CAM);
  // A target straight along +x gives atan2(1, 0), a heading of 90; one at offset (0, 1, 1) gives a
  // pitch of 45.
  set_cam_heading(view, std::atan2(d.x, d.z) * RAD_TO_DEG);
  set_cam_pitch(view, std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * RAD_TO_DEG);
  set_cam_twist(view, 0.0);
}

static double clamp_fov(double degrees) {
  double fov = normalize_degrees(degrees);
  if (!(fov >= MIN_FOV)) fov = MIN_FOV;  // also NaN
  if (fov > MAX_FOV) fov = MAX_FOV;
  return fov;
}

// The cotangent of half the angle: 90 degrees gives 1, and narrower fields give larger factors.
// Callers clamp first, which keeps the tangent positive and finite.
static double perspective_of(double fov) {
  return 1.0 / std::tan(fov * KVX_PI / 180.0 / 2.0);
}

void set_fov(Graph_Win& view, double degrees) {
  view.FOV = clamp_fov(degrees);
  view.perspective_factor = perspective_of(view.FOV);
}

void set_cam_heading(Graph_Win& view, double degrees) {
  view.CAM_HEADING = normalize_degrees(degrees);
  double a = convert_deg_to_rad(view.CAM_HEADING);
  // The six terms hold the cosines of heading, pitch and twist in 0 to 2 and their sines in 3 to
  // 5. Heading and pitch are stored negated, twist is not.
  view.camera_angle_terms[0] = -std::cos(a);
  view.camera_angle_terms[3] = -std::sin(a);
}

void set_cam_pitch(Graph_Win& view, double degrees) {
  view.CAM_PITCH = normalize_degrees(degrees);
  double a = convert_deg_to_rad(view.CAM_PITCH);
  view.camera_angle_terms[1] = -std::cos(a);
  view.camera_angle_terms[4] = -std::sin(a);
}

void set_cam_twist(Graph_Win& view, double degrees) {
  view.CAM_TWIST = normalize_degrees(degrees);
  double a = convert_deg_to_rad(view.CAM_TWIST);
  view.camera_angle_terms[2] = std::cos(a);
  view.camera_angle_terms[5] = std::sin(a);
}

// project_point_to uses the cached cosine and sine, while unproject_screen_point reads HEADING
// itself, so the three must change together for the mappings to stay inverse.
void set_heading(Graph_Win& view, double degrees) {
  view.HEADING = normalize_degrees(degrees);
  double a = convert_deg_to_rad(view.HEADING);
  view.cos_heading = std::cos(a);
  view.sin_heading = std::sin(a);
}

void set_pitch(Graph_Win& view, double degrees) {
  view.PITCH = normalize_degrees(degrees);
  double a = convert_deg_to_rad(view.PITCH);
  view.cos_pitch = std::cos(a);
  view.sin_pitch = std::sin(a);
}

// Zero, negative and NaN values all fail the test and become MIN_SPACING, so the stored step is
// always positive.
static double spacing(double value) { return value > 0.0 ? value : MIN_SPACING; }

void set_grid_x(Graph_Win& view, double value) { view.GRIDX = spacing(value); }
void set_grid_y(Graph_Win& view, double value) { view.GRIDY = spacing(value); }
void set_grid_z(Graph_Win& view, double value) { view.GRIDZ = spacing(value); }
void set_snap_x(Graph_Win& view, double value) { view.SNAPX = spacing(value); }
void set_snap_y(Graph_Win& view, double value) { view.SNAPY = spacing(value); }
void set_snap_z(Graph_Win& view, double value) { view.SNAPZ = spacing(value); }

void set_area(Graph_Win& view, double value) {
  view.AREA = value >= MIN_AREA ? value : MIN_AREA;  // NaN too
  if (view.AREA > MAX_AREA) view.AREA = MAX_AREA;     // infinity too
  // A rectangle one pixel high has no half height; count it as one pixel.
  int hh = view.half_height_px > 0 ? view.half_height_px : 1;
  // For half sizes of 319 by 239 pixels and area 10 this is 638 / 478 * 10, about 13.35 world
  // units.
  view.half_width = static_cast<double>(2 * view.half_width_px) / (2 * hh) * view.AREA;
  // Uses the true half height, so a rectangle without one gets scale 0; unproject_screen_point
  // tests for that before dividing.
  view.scale = view.half_height_px / view.AREA;
}

// The limits start inside out, so the first finite point compared with them replaces both the
// minimum and the maximum.
void reset_view_extents(Graph_Win& view) {
  view.extent_max_x = -DBL_MAX;
  view.extent_max_y = -DBL_MAX;
  view.extent_min_x = DBL_MAX;
  view.extent_min_y = DBL_MAX;
  view.extents_valid = 0;
}

// Replaces view coordinates by world ones in place; all three products are formed before v is
// overwritten. No origin is added, so the caller adds its own base point, as mirror_in_view_plane
// does.
VEC3& convert_view_to_world(const Graph_Win& view, VEC3& v) {
  VEC3 a, b, c;
  scale_vec3(a, view.right_axis, v.x);
  scale_vec3(b, view.up_axis, v.y);
  scale_vec3(c, view.depth_axis, v.z);
  add_vec3(v, a, b);
  add_to_vec3(v, c);
  return v;
}

const CAMERA_MATRIX& view_camera(Graph_Win& view) {
  if (!view.own_camera_valid || !same_point(view.CAM, view.own_camera_cam) ||
      !same_point(view.TAR, view.own_camera_tar) || !same_point(view.UP, view.own_camera_up)) {
    CAMERA_MATRIX m;
    build_camera_matrix(view.UP, view.CAM, view.TAR, m);
    // Refreshes only this view's cache; the shared camera_matrix stays as set_camera left it. The
    // returned reference points into the view and shows the new values after a later rebuild.
    remember_own_camera(view, m);
  }
  return view.own_camera;
}

// The 3D view's perspective factor: a factor from a stored record may be
// out of range; it is taken from FOV then.
static double projection_factor(const Graph_Win& view) {
  const double pf = view.perspective_factor;
  return !std::isfinite(pf) || pf <= 0.0 ? perspective_of(clamp_fov(view.FOV)) : pf;
}

float perspective_screen_factor(const Graph_Win& view) {
  // Kept for the sizes it was last worked out for: a drawing asks for it
  // at every row of points.
  static int32_t half_height = -1, maxx = -1, maxy = -1;
  // One cached value serves all views, so views of different height make it be worked out again in
  // turn.
  static float k = 0.0f;
  if (view.half_height_px != half_height || screen_settings.screen_maxx != maxx ||
      screen_settings.screen_maxy != maxy) {
    half_height = view.half_height_px;
    maxx = screen_settings.screen_maxx;
    maxy = screen_settings.screen_maxy;
    // Corrects for screens that are not 4 to 3. At 640 by 480 a half height of 239 gives about
    // 239; at 1280 by 1024 the ratio is 1.25, so a half height of 511 gives about 479.
    k = static_cast<float>(half_height * (static_cast<double>(maxx + 1) / (maxy + 1)) / 1.3333333);
  }
  return k;
}

// Whether the screen box lo..hi (x, then y) misses the viewport rectangle,
// with a margin for the rounding of the points it stands for.
static bool screen_box_misses_view(const Graph_Win& view, double xlo, double xhi, double ylo, double yhi) {
  // A box with an infinite or NaN edge cannot be judged, so it counts as possibly visible.
  if (!std::isfinite(xlo) || !std::isfinite(xhi) || !std::isfinite(ylo) || !std::isfinite(yhi)) return false;
  // Two pixels plus a millionth of the coordinates' size: a box of 1000 to 1100 by 200 to 300 gets
  // about 2.0026.
  const double margin = 2.0 + 1e-6 * (std::fabs(xlo) + std::fabs(xhi) + std::fabs(ylo) + std::fabs(yhi));
  return xhi + margin < view.screen_xmin || xlo - margin > view.screen_xmax || yhi + margin < view.screen_ymin ||
         ylo - margin > view.screen_ymax;
}

// Each doubtful case answers false, which costs only needless drawing, while a wrong true would
// drop something visible. A negative radius, as primitive_bound_radius returns for a kind it does
// not list, is such a case.
bool ball_misses_view(Graph_Win& view, const VEC3& centre, double radius) {
  if (!(radius >= 0.0) || view.VIEW == VIEW_SCREEN) return false;
  // Room for the rounding of the points about the centre.
  const double r = radius * (1.0 + 1e-6) + 1e-9 * (std::fabs(centre.x) + std::fabs(centre.y) + std::fabs(centre.z));
  PROJECTED_POINT c;
  project_point_to(view, centre, c);
  if (view.VIEW != VIEW_3D) {
    // Each screen axis moves by at most scale pixels a unit (the view's
    // axes are orthonormal, the rotation of the WORLD view too).
    const double d = r * view.scale;
    return screen_box_misses_view(view, c.x - d, c.x + d, c.y - d, c.y + d);
  }
  // Camera space: x and y scaled by the perspective factor, z not; the
  // camera's rows are unit vectors, so the ball stays a ball of radius r
  // before the scaling. In front of the camera plane, its x / z (and y / z)
  // run between the tangents from the camera in the x-z (y-z) plane.
  const double pf = projection_factor(view);
  const float k = perspective_screen_factor(view);
  const double z = c.cam.z;
  // The whole ball must lie in front of the camera plane; otherwise the camera could be inside it,
  // with no tangents to take.
  if (!(pf > 0.0) || !(z > r * (1.0 + 1e-6)) || !(k > 0.0f) || view.half_height_px <= 0) return false;
  // The centre's own screen position inside the rectangle (the common case)
  // answers at once.
  const double sx = view.centre_x - k * c.cam.x / z, sy = view.centre_y + view.half_height_px * c.cam.y / z;
  if (sx >= view.screen_xmin && sx <= view.screen_xmax && sy >= view.screen_ymin && sy <= view.screen_ymax)
    return false;
  double lo[2], hi[2];
  // Divides the perspective factor out again, since the angles below need x and z in the same
  // units.
  const double along[2] = {c.cam.x / pf, c.cam.y / pf};
  for (int i = 0; i < 2; ++i) {
    const double centre = std::atan2(along[i], z);
    // The half angle seen from the camera, slightly widened. With the centre on the axis at z = 2
    // and r = 1 it is 30 degrees, so x / z runs from -0.577 to 0.577.
    const double half = std::asin(r / std::sqrt(along[i] * along[i] + z * z)) * (1.0 + 1e-9) + 1e-12;
    // Past 90 degrees the tangent changes sign and lo and hi would no longer bound the ball.
    if (!(std::fabs(centre) + half < KVX_PI / 2 - 1e-6)) return false;
    lo[i] = std::tan(centre - half) * pf;
    hi[i] = std::tan(centre + half) * pf;
  }
  // Screen x falls as camera x grows, so hi gives the left edge; screen y grows with camera y and
  // keeps its order.
  return screen_box_misses_view(view, view.centre_x - k * hi[0], view.centre_x - k * lo[0],
                                view.centre_y + view.half_height_px * lo[1],
                                view.centre_y + view.half_height_px * hi[1]);
}

void project_point_to(Graph_Win& view, const VEC3& p, PROJECTED_POINT& out) {
  if (view.VIEW == VIEW_SCREEN) {
    out.x = p.x;
    out.y = p.y;
    return;
  }
  if (view.VIEW == VIEW_3D) {
    const CAMERA_MATRIX& m = view_camera(view);
    const double pf = projection_factor(view);
    // Only x and y carry the factor. With a field of 90 degrees pf is 1, so a point 45 degrees off
    // the axis vertically has |y| / z = 1 and lands half_height_px from the centre.
    out.cam.x = (view_dot(m.R, p) + m.t[0]) * pf;
    out.cam.y = (view_dot(m.S, p) + m.t[1]) * pf;
    out.cam.z = view_dot(m.F, p) + m.t[2];
    out.x = view.centre_x;
    out.y = view.centre_y;
    return;
  }
  VEC3 d;
  // ELEVATION is the world point that falls on the viewport centre.
  subtract_vec3(d, p, view.ELEVATION);
  double a = view_dot(d, view.right_axis);
  double b = view_dot(d, view.up_axis);
  if (!view.WORLD) {
    // Pixel rows grow downward, hence the minus for y. With scale 23.9 and centre (319, 239), the
    // offset (2, 1) lands at (366.8, 215.1).
    out.x = view.centre_x + a * view.scale;
    out.y = view.centre_y - b * view.scale;
    return;
  }
  double c = view_dot(d, view.depth_axis);
  // Heading turns the point within the view plane, then pitch tips the depth axis into the
  // vertical: at pitch 0 depth has no effect, at 90 degrees Y is c alone.
  double X = a * view.cos_heading - b * view.sin_heading;
  double Y = c * view.sin_pitch + (a * view.sin_heading + b * view.cos_heading) * view.cos_pitch;
  out.x = X * view.scale + view.centre_x;
  out.y = view.centre_y - Y * view.scale;
}

void project_point(Graph_Win& view, const VEC3& p) {
  PROJECTED_POINT q;
  project_point_to(view, p, q);
  view.last_screen_x = q.x;
  view.last_screen_y = q.y;
  // q.cam is filled only in the 3D view; in other views the earlier camera_space_point stays.
  if (view.VIEW == VIEW_3D) view.camera_space_point = q.cam;
}

static double snap_down(double v, double step) {
  if (!(step > 0.0)) return v;
  return v - std::fmod(v, step);
}

// The point found lies in the plane through ELEVATION, as a pixel carries no depth. In the 3D view
// the result is simply the origin.
void unproject_screen_point(Graph_Win& view, int x, int y) {
  if (view.VIEW == VIEW_3D) {
    view.last_unprojected_point = VEC3{};
    return;
  }
  double sx = 0.0, sy = 0.0;
  if (view.scale != 0.0) {
    sx = (x - view.centre_x) / view.scale;
    sy = (view.centre_y - y) / view.scale;
  }
  if (view.WORLD) {
    // Undoes the projection in reverse order for a point of depth 0: first the pitch, then the
    // heading. A zero cosine skips the division.
    if (view.cos_pitch != 0.0) sy = sy / view.cos_pitch;
    double r = std::sqrt(sx * sx + sy * sy);
    double theta = std::atan2(sy, sx) + (-view.HEADING) * KVX_PI / 180.0;
    sx = r * std::cos(theta);
    sy = r * std::sin(theta);
  }
  VEC3 p, vs, us;
  scale_vec3(vs, view.up_axis, sy);
  scale_vec3(us, view.right_axis, sx);
  add_vec3(p, vs, us);
  add_to_vec3(p, view.ELEVATION);
  view.last_unprojected_point = p;
  if (view.SNAP) {
    // ELEVATION is already in p, so the grid is counted from the world origin, not from the view
    // centre. SNAPX applies along the right axis and SNAPY along the up axis, whichever world axes
    // those are; the depth is kept.
    double a = snap_down(view_dot(p, view.right_axis), view.SNAPX);
    double b = snap_down(view_dot(p, view.up_axis), view.SNAPY);
    double c = view_dot(p, view.depth_axis);
    VEC3 w;
    scale_vec3(vs, view.up_axis, b);
    scale_vec3(us, view.right_axis, a);
    scale_vec3(w, view.depth_axis, c);
    add_vec3(p, vs, us);
    add_to_vec3(p, w);
    view.last_unprojected_point = p;
  }
}

VIEW_PLANE view_plane_axes(Graph_Win& view) {
  VIEW_PLANE plane{view.right_axis, view.up_axis, view.depth_axis};
  if (view.VIEW != VIEW_3D) {
    if (!view.WORLD) return plane;
    // The WORLD view shows the plane turned by HEADING (and tilted by
    // PITCH): its screen right is U cos H - V sin H, as the unprojection
    // takes it. Pitched past 90 degrees the plane is seen from behind.
    const double c = view.cos_heading, s = view.sin_heading;
    VEC3 a, b;
    subtract_vec3(plane.U, scale_vec3(a, view.right_axis, c), scale_vec3(b, view.up_axis, s));
    add_vec3(plane.V, scale_vec3(a, view.right_axis, s), scale_vec3(b, view.up_axis, c));
    if (view.cos_pitch < 0.0) {
      scale_vec3_in_place(plane.V, -1.0);
      scale_vec3_in_place(plane.W, -1.0);
    }
    return plane;
  }
  VEC3 toward;
  subtract_vec3(toward, view.CAM, view.TAR);
  int facing = -1;
  double best = 0.0;
  for (int k = 0; k < 6; ++k) {
    const double d = view_dot(toward, flat_view_axes[k][2]);
    if (d > best) {
      best = d;
      facing = k;
    }
  }
  // No camera direction (CAM on TAR, or not a number): the axes kept.
  if (facing < 0) return plane;
  plane = VIEW_PLANE{flat_view_axes[facing][0], flat_view_axes[facing][1], flat_view_axes[facing][2]};
  // The screen's right is -R (x = centre_x - k X / Z). It never lies along
  // W (W is within 55 degrees of the view direction, R square to it), so it
  // only fails to give a direction when the camera has no R (UP along the
  // view); the flat view's own U is kept then.
  const CAMERA_MATRIX& m = view_camera(view);
  VEC3 right{-m.R.x, -m.R.y, -m.R.z};
  VEC3 along_w;
  subtract_from_vec3(right, scale_vec3(along_w, plane.W, view_dot(right, plane.W)));
  const double length = get_vec3_length(right);
  if (!(length > 1e-9)) return plane;
  scale_vec3(plane.U, right, 1.0 / length);
  cross_vec3(plane.V, plane.U, plane.W);
  return plane;
}

VEC3 view_plane_point(const VIEW_PLANE& plane, double u, double v, double w, const VEC3& base) {
  VEC3 p, t;
  scale_vec3(p, plane.U, u);
  add_to_vec3(p, scale_vec3(t, plane.V, v));
  add_to_vec3(p, scale_vec3(t, plane.W, w));
  return add_to_vec3(p, base);
}

double get_view_plane_angle(const VEC3& a, const VEC3& b) {
  const VIEW_PLANE plane = view_plane_axes(current_view);
  VEC3 d;
  subtract_vec3(d, b, a);
  const double u = view_dot(d, plane.U);
  const double v = view_dot(d, plane.V);
  const double degrees = normalize_degrees(std::atan2(v, u) * RAD_TO_DEG);
  return degrees * KVX_PI / 180.0;
}

VEC3& rotate_in_view_plane(VEC3 centre, VEC3& p, double angle) {
  const VIEW_PLANE plane = view_plane_axes(current_view);
  VEC3 d;
  subtract_vec3(d, p, centre);
  const double u = view_dot(d, plane.U);
  const double v = view_dot(d, plane.V);
  const double w = view_dot(d, plane.W);
  const double c = std::cos(angle), s = std::sin(angle);
  p = view_plane_point(plane, c * u - s * v, s * u + c * v, w, centre);
  return p;
}

VEC3& mirror_in_view_plane(const VEC3& base, VEC3& p, const VEC3& direction) {
  const VIEW_PLANE plane = view_plane_axes(current_view);
  const double du = view_dot(direction, plane.U);
  const double dv = view_dot(direction, plane.V);
  const double alpha = normalize_degrees(std::atan2(dv, du) * 180.0 / KVX_PI) * KVX_PI / 180.0;
  VEC3 d;
  subtract_vec3(d, p, base);
  VEC3 q{view_dot(d, plane.U), view_dot(d, plane.V), view_dot(d, plane.W)};
  rotate_xy_by_cos_sin(q, std::cos(-alpha), std::sin(-alpha));
  q.y = -q.y;
  rotate_xy_by_cos_sin(q, std::cos(alpha), std::sin(alpha));
  p = view_plane_point(plane, q.x, q.y, q.z, base);
  return p;
}
