// The words the ray tracer reserves for its scene language: a texture of
// such a name can be neither declared nor named, so the scene writer takes
// none of them for one. Found by declaring every candidate word with the
// POV-Ray 3.7 this system renders with; kept sorted.
#include "render/pov_reserved_words.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Decides whether a name is already spoken for in the generated scene, by looking it up in three
// fixed tables: the language's words, the macros of the include files and the kinds of the scene's
// own object declarations. The scene writer's is_scene_word asks is_pov_taken_name last, after its
// own test of the characters, and scene_texture_name drops a texture whose name is refused.
// Nothing here changes while the program runs, so the threads that make triangle texts can ask at
// the same time without a lock. A new word must go in at its strcmp place: bump_size stands before
// bumps because '_' (0x5F) is below 's' (0x73), and sint32le before sint8.
const char* const POV_RESERVED_WORDS[] = {
    "aa_level", "aa_threshold", "abs", "absorption", "accuracy", "acos", "acosh", "adaptive", "adc_bailout",
    "agate", "agate_turb", "albedo", "all", "all_intersections", "alpha", "altitude", "always_sample", "ambient",
    "ambient_light", "angle", "anisotropy", "aoi", "aperture", "append", "arc_angle", "area_illumination",
    "area_light", "array", "asc", "ascii", "asin", "asinh", "assumed_gamma", "atan", "atan2", "atanh", "autostop",
    "average", "b_spline", "background", "bezier_spline", "bicubic_patch", "bitwise_and", "bitwise_or",
    "bitwise_xor", "black_hole", "blob", "blue", "blur_samples", "bmp", "bokeh", "bounded_by", "box", "boxed",
    "bozo", "break", "brick", "brick_size", "brightness", "brilliance", "bump_map", "bump_size", "bumps", "camera",
    "case", "caustics", "ceil", "cells", "charset", "checker", "chr", "circular", "clipped_by", "clock", "clock_on",
    "collect", "color", "color_map", "colour", "colour_map", "component", "composite", "concat", "cone",
    "confidence", "conic_sweep", "conserve_energy", "contained_by", "control0", "control1", "coords", "cos", "cosh",
    "count", "crackle", "crand", "cube", "cubic", "cubic_spline", "cubic_wave", "cutaway_textures", "cylinder",
    "cylindrical", "datetime", "debug", "declare", "default", "defined", "degrees", "density", "density_file",
    "density_map", "dents", "deprecated", "df3", "difference", "diffuse", "dimension_size", "dimensions",
    "direction", "disc", "dispersion", "dispersion_samples", "dist_exp", "distance", "div", "double_illuminate",
    "dtag", "eccentricity", "else", "elseif", "emission", "end", "error", "error_bound", "evaluate", "exp",
    "expand_thresholds", "exponent", "exr", "exterior", "extinction", "face_indices", "facets", "fade_color",
    "fade_colour", "fade_distance", "fade_power", "falloff", "falloff_angle", "false", "fclose", "file_exists",
    "filter", "finish", "fisheye", "flatness", "flip", "floor", "focal_point", "fog", "fog_alt", "fog_offset",
    "fog_type", "fopen", "for", "form", "frequency", "fresnel", "function", "gamma", "gather", "gif",
    "global_lights", "global_settings", "gradient", "granite", "gray", "gray_threshold", "green", "hdr",
    "height_field", "hexagon", "hf_gray_16", "hierarchy", "hollow", "hypercomplex", "if", "ifdef", "iff", "ifndef",
    "image_map", "image_pattern", "importance", "include", "inside", "inside_vector", "int", "interior",
    "interior_texture", "internal", "interpolate", "intersection", "intervals", "inverse", "ior", "irid",
    "irid_wavelength", "isosurface", "jitter", "jpeg", "julia", "julia_fractal", "lambda", "lathe", "leopard",
    "light_group", "light_source", "linear_spline", "linear_sweep", "ln", "load_file", "local", "location", "log",
    "look_at", "looks_like", "low_error_factor", "macro", "magnet", "major_radius", "mandel", "map_type", "marble",
    "material", "material_map", "matrix", "max", "max_extent", "max_gradient", "max_intersections", "max_iteration",
    "max_sample", "max_trace", "max_trace_level", "maximum_reuse", "media", "media_attenuation",
    "media_interaction", "merge", "mesh", "mesh2", "mesh_camera", "metallic", "method", "metric", "min",
    "min_extent", "minimum_reuse", "mm_per_unit", "mod", "mortar", "natural_spline", "nearest_count", "no",
    "no_bump_scale", "no_image", "no_radiosity", "no_reflection", "no_shadow", "noise_generator", "normal",
    "normal_indices", "normal_map", "normal_vectors", "now", "number_of_sides", "number_of_tiles",
    "number_of_waves", "object", "octaves", "off", "offset", "omega", "omnimax", "on", "once", "onion", "open",
    "orient", "orientation", "orthographic", "ovus", "panoramic", "parallel", "parametric", "pass_through",
    "pattern", "pavement", "perspective", "pgm", "phase", "phong", "phong_size", "photons", "pi", "pigment",
    "pigment_map", "pigment_pattern", "planar", "plane", "png", "point_at", "poly", "poly_wave", "polygon",
    "polynomial", "pot", "pow", "ppm", "precision", "precompute", "premultiplied", "pretrace_end", "pretrace_start",
    "prism", "prod", "projected_through", "pwr", "quadratic_spline", "quadric", "quartic", "quaternion",
    "quick_color", "quick_colour", "quilted", "radial", "radians", "radiosity", "radius", "rainbow", "ramp_wave",
    "rand", "range", "ratio", "read", "reciprocal", "recursion_limit", "red", "reflection", "reflection_exponent",
    "refraction", "render", "repeat", "rgb", "rgbf", "rgbft", "rgbt", "right", "ripples", "rotate", "roughness",
    "samples", "save_file", "scale", "scallop_wave", "scattering", "seed", "select", "shadowless", "sin",
    "sine_wave", "sinh", "sint16be", "sint16le", "sint32be", "sint32le", "sint8", "size", "sky", "sky_sphere",
    "slice", "slope", "slope_map", "smooth", "smooth_triangle", "solid", "sor", "spacing", "specular", "sphere",
    "sphere_sweep", "spherical", "spiral1", "spiral2", "spline", "split_union", "spotlight", "spotted", "sqr",
    "sqrt", "square", "srgb", "srgbf", "srgbft", "srgbt", "statistics", "steps", "str", "strcmp", "strength",
    "strlen", "strlwr", "strupr", "sturm", "substr", "subsurface", "sum", "superellipsoid", "switch", "sys", "t",
    "tan", "tanh", "target", "text", "texture", "texture_list", "texture_map", "tga", "thickness", "threshold",
    "tiff", "tightness", "tile2", "tiles", "tiling", "tolerance", "toroidal", "torus", "trace", "transform",
    "translate", "translucency", "transmit", "triangle", "triangle_wave", "triangular", "true", "ttf", "turb_depth",
    "turbulence", "type", "u", "u_steps", "uint16be", "uint16le", "uint8", "ultra_wide_angle", "undef", "union",
    "up", "use_alpha", "use_color", "use_colour", "use_index", "utf8", "uv_indices", "uv_mapping", "uv_vectors",
    "v", "v_steps", "val", "variance", "vaxis_rotate", "vcross", "vdot", "version", "vertex_vectors", "vlength",
    "vnormalize", "vrotate", "vstr", "vturbulence", "warning", "warp", "water_level", "waves", "while", "width",
    "wood", "wrinkles", "write", "x", "xyz", "y", "yes", "z",
};

}  // namespace

// Looks the name up by halving the sorted table, so a lookup takes about nine or ten string
// comparisons. The whole word must match: "sphere" gives 1, while "Sphere" and "spheres" give 0.
// The name must not be null, since strcmp reads it.
int is_pov_reserved_word(const char* name) {
  // Without this comparison the search would order the pointers by address instead of the texts
  // they point to. It has to be the same order the table is sorted in.
  const auto less = [](const char* a, const char* b) { return std::strcmp(a, b) < 0; };
  // The search relies on the sorting and doesn't check it: a word out of place can be passed over,
  // and the answer would then be 0 for a reserved word.
  return std::binary_search(std::begin(POV_RESERVED_WORDS), std::end(POV_RESERVED_WORDS), name, less) ? 1 : 0;
}

namespace {

// The macros of the two include files every scene reads: a texture of such
// a name would redefine one of them.
const char* const INCLUDE_MACRO_NAMES[] = {
    "CH2RGB",         "CHSL2RGB",              "CHSV2RGB",  "CRGB2H",     "CRGB2HSL",
    "CRGB2HSV",       "Hex_Tiles_Ptrn",        "Irregular_Bricks_Ptrn", "Star_Ptrn", "Tiles_Ptrn",
};

// What follows "H<number>_" in the scene's own object declarations.
const char* const DECLARATION_KINDS[] = {
    "Bezier", "Box",       "Cone",     "ConeSweep", "Disc",     "Extrude",  "Faces",     "Height_Field", "Mesh",
    "Plane",  "PolyCube", "PolyPyramid", "PolyWedge", "Revolution", "Sphere", "Torus", "Triangles",
};

// Matches an H, one or more digits, an underscore and then exactly one of the kinds. The number
// isn't compared with those in use, so H999_Box is refused even in a scene of three objects. A
// kind that the DEFINES pass newly writes has to be added to DECLARATION_KINDS too, or a texture
// could take the name of such an object.
bool is_declaration_name(const char* name) {
  // The order of the tests keeps the reads inside the string: an empty name ends at the first, and
  // for "H" alone name[1] is the terminating zero, which is no digit.
  if (name[0] != 'H' || !(name[1] >= '0' && name[1] <= '9')) return false;
  // Starts on the digit just tested, so the loop passes at least one; the terminating zero stops
  // it at the latest.
  const char* p = name + 1;
  while (*p >= '0' && *p <= '9') ++p;
  // From here p + 1 is a valid string, empty at worst, as for "H12_", which matches no kind.
  if (*p != '_') return false;
  // For "H12_Sphere" p stops at the underscore and "Sphere" is compared. The whole rest has to be
  // equal, so "H3_Height_Field" matches despite its second underscore and "H12_Spheres" doesn't.
  for (const char* kind : DECLARATION_KINDS)
    if (std::strcmp(p + 1, kind) == 0) return true;
  // A name such as "H12_Marble" has the form but no kind of the scene's, and stays free for a
  // texture.
  return false;
}

}  // namespace

// An answer of 0 means only that the name collides with nothing listed, not that it is well
// formed: an empty name or one with a space also gives 0. is_scene_word therefore tests for those
// before it calls this.
int is_pov_taken_name(const char* name) {
  if (is_pov_reserved_word(name) || is_declaration_name(name)) return 1;
  // These are compared one by one, so unlike the reserved words their order doesn't matter. Case
  // counts here as well: "Star_Ptrn" is taken, "star_ptrn" is not.
  for (const char* macro : INCLUDE_MACRO_NAMES)
    if (std::strcmp(name, macro) == 0) return 1;
  return 0;
}
