// The POV-Ray scene writer: EXPORTPOV and the shared rounding and triangle
// routines.
#include "render/pov_writer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "model/face.h"
#include "model/layers.h"
#include "model/poly.h"
#include "model/primitive.h"
#include "model/visitors.h"
#include "platform/dos.h"
#include "render/exchange_export.h"
#include "model/light.h"
#include "render/number_text.h"
#include "render/pov_objects.h"
#include "render/pov_reserved_words.h"
#include "render/texture_library.h"
#include "render/render_option_dialogs.h"
#include "render/shared_corners.h"
#include "model/workfile.h"
#include "shell/command_loop.h"
#include "shell/input_reader.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/prompts.h"
#include "shell/settings_dialogs.h"
#include "shell/startup.h"
#include "shell/viewport.h"

FILE* export_file = nullptr;
double output_round_step = 1e-6;

// DECIMALS as the writers use it. Beyond 15 places a double has no digits
// left to round (and a huge value overflowed the rounding); below -308 every
// value rounds to 0 as it does at -308.
static int output_decimals() {
  if (decimals > 15) return 15;
  if (decimals < -308) return -308;
  return decimals;
}

void compute_output_round_step() {
  const int d = output_decimals();
  double step = 10.0;
  if (d >= 0) {
    for (int i = 0; i < d + 1; ++i) step /= 10.0;
  } else {
    for (int i = 0; i < -d - 1; ++i) step *= 10.0;
  }
  output_round_step = step;
}

std::atomic<int> rejected_texture_names = 0;

std::string scene_comment_text(const char* text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  return out;
}

std::string scene_quoted_text(const char* text) {
  std::string out = scene_comment_text(text);
  for (char& c : out)
    if (c == '"' || c == '\\') c = '_';
  return out;
}

std::string scene_file_name(const char* typed, std::string* found) {
  if (found != nullptr) found->clear();
  if (typed[0] == '\0') return std::string();
  std::string host;
  const bool absolute = typed[0] == '\\' || typed[0] == '/' || typed[1] == ':';
  if (absolute) {
    if (!dos_file_exists(typed) || !dos_path_to_host(typed, host)) return std::string(typed);
    if (found != nullptr) *found = host;
    return host;
  }
  // The directories of the option file, in its order, the output directory
  // first: POV-Ray runs there.
  for (const char* dir : {out_dir, lib_dir, scene_dir}) {
    if (dir[0] == '\0') continue;
    const std::string path = std::string(dir) + "\\" + typed;
    std::string host_dir;
    if (!dos_file_exists(path.c_str()) || !dos_path_to_host(path.c_str(), host) || !dos_path_to_host(dir, host_dir))
      continue;
    if (found != nullptr) *found = host;
    if (host_dir.back() != '/') host_dir += '/';
    // The typed part as the directory spells it.
    if (host.compare(0, host_dir.size(), host_dir) == 0) return host.substr(host_dir.size());
    return host;
  }
  return std::string(typed);
}

int is_scene_word(const char* name) {
  if (name[0] == '\0' || (name[0] >= '0' && name[0] <= '9')) return 0;
  for (const char* p = name; *p; ++p) {
    char c = *p;
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return 0;
  }
  return is_pov_taken_name(name) ? 0 : 1;
}

const char* scene_texture_name(const char* name) {
  if (name[0] == '\0') return nullptr;
  // The triangles of a union mostly name one texture: the last answer of
  // this thread is kept, until the declarations are written again.
  struct LAST_ANSWER {
    char name[32];
    const char* answer;
    unsigned declarations;
    bool valid;
  };
  thread_local LAST_ANSWER last{{}, nullptr, 0, false};
  const unsigned declarations = texture_declarations_written.load(std::memory_order_relaxed);
  const size_t length = strnlen(name, sizeof last.name);
  const bool cacheable = length < sizeof last.name;
  const char* answer;
  if (cacheable && last.valid && last.declarations == declarations && std::strcmp(last.name, name) == 0) {
    answer = last.answer;
  } else {
    answer = nullptr;
    if (!is_refused_library_texture(name)) {
      // A library texture is declared as the library spells it; any other
      // is named as what defines it spells it, and not at all when nothing
      // does (a texture deleted from the library after it was given).
      const char* spelled = declared_texture_spelling(name);
      if (spelled == nullptr) spelled = predefined_texture_spelling(name);
      if (spelled != nullptr && is_scene_word(spelled)) answer = spelled;
    }
    if (cacheable) {
      std::memcpy(last.name, name, length + 1);
      // The name itself may be another node's text next time: keep a copy.
      last.answer = answer == name ? last.name : answer;
      last.declarations = declarations;
      last.valid = true;
      answer = last.answer;
    }
  }
  if (answer == nullptr) ++rejected_texture_names;
  return answer;
}

namespace {

// The power of ten of one DECIMALS value, kept until DECIMALS changes.
struct ROUND_FACTOR {
  int decimals = 0;
  long double power = 1.0L;  // 10 to the |decimals|
  long double no_lowering_below = 0.0L;  // values below this keep all decimals
  bool ready = false;
};
thread_local ROUND_FACTOR round_factor;

const ROUND_FACTOR& round_factor_for(int d) {
  if (!round_factor.ready || round_factor.decimals != d) {
    round_factor.decimals = d;
    round_factor.power = std::pow(10.0L, d >= 0 ? d : -d);
    // d is lowered only from 10 to the (18 - d) on; well below it no
    // logarithm is needed to know that it is not.
    round_factor.no_lowering_below = 0.5L * std::pow(10.0L, 18 - d);
    round_factor.ready = true;
  }
  return round_factor;
}

const double POWERS_OF_TEN[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

long double round_to(long double v, int d, long double p) {
  // rint rounds as nearbyint does (ties to even) without its cost of
  // keeping the floating-point flags.
  return d >= 0 ? std::rint(v * p) / p : std::rint(v / p) * p;
}

}  // namespace

double round_for_output_general(double x) {
  if (x == 0.0 || !std::isfinite(x)) return x == 0.0 ? 0.0 : x;
  int d = output_decimals();
  const ROUND_FACTOR& f = round_factor_for(d);
  long double v = x;
  long double ax = std::fabs(v);
  if (ax < f.no_lowering_below) return static_cast<double>(round_to(v, d, f.power)) + 0.0;
  // Keep within 18 significant digits.
  int int_digits = ax >= 1.0L ? static_cast<int>(std::floor(std::log10(ax))) + 1 : 0;
  if (int_digits + d > 18) d = 18 - int_digits;
  long double p = d == f.decimals ? f.power : std::pow(10.0L, d >= 0 ? d : -d);
  return static_cast<double>(round_to(v, d, p)) + 0.0;  // no "-0" in the file
}

// n - q * 10^d, exactly (q the quotient n / 10^d rounded), by Dekker's
// product of the halves of q and of 10^d.
static double exact_remainder(double n, double q, int d) {
  struct HALVES {
    double high[16], low[16];
  };
  static const HALVES p_halves = [] {
    HALVES h{};
    for (int i = 0; i < 16; ++i) {
      const double c = 134217729.0 * POWERS_OF_TEN[i];
      h.high[i] = c - (c - POWERS_OF_TEN[i]);
      h.low[i] = POWERS_OF_TEN[i] - h.high[i];
    }
    return h;
  }();
  const double ph = p_halves.high[d], pl = p_halves.low[d];
  const double c = 134217729.0 * q;
  const double qh = c - (c - q), ql = q - qh;
  const double product = q * POWERS_OF_TEN[d];
  const double error = ((qh * ph - product) + qh * pl + ql * ph) + ql * pl;  // q * p == product + error
  return (n - product) - error;
}

bool output_units(double x, OUTPUT_UNITS& out) {
  const int d = output_decimals();
  if (d < 0) return false;
  const double p = POWERS_OF_TEN[d];
  const double t = std::fabs(x) * p;
  if (!(t < 1e15)) return false;  // not a number too
  // t rounded to a whole number, ties to even (exact below 2^52).
  const double n = (t + 0x1p52) - 0x1p52;
  // The exact product, and the one the long-double path rounds, are within
  // t * 2^-53 of t: away from a half they round to the same whole number.
  if (0.5 - std::fabs(t - n) <= t * 0x1p-51) return false;
  // n / p rounded once, where the long-double path rounds to 64 bits first
  // and then to 53: the two agree unless the quotient lies within 2^-11 of
  // the last place from halfway between two doubles.
  const double q = n / p;
  const double remainder = exact_remainder(n, q, d);
  if (remainder != 0.0) {
    const uint64_t bits = std::bit_cast<uint64_t>(q);
    if ((bits & 0x000FFFFFFFFFFFFFull) == 0) return false;  // a power of two: the place below is half
    const double last_place = std::bit_cast<double>(bits & 0x7FF0000000000000ull) * 0x1p-52;
    if (!(std::fabs(remainder) < p * last_place * (0.5 - 0x1p-10))) return false;
  }
  out.units = static_cast<uint64_t>(n);
  out.places = d;
  out.negative = x < 0 && n != 0.0;
  out.value = out.negative ? -q : q;
  return true;
}

double round_for_output(double x) {
  OUTPUT_UNITS u;
  return output_units(x, u) ? u.value : round_for_output_general(x);
}

VEC3& round_point_for_output(VEC3& out, const VEC3& point) {
  out.x = round_for_output(point.x);
  out.y = round_for_output(point.y);
  out.z = round_for_output(point.z);
  return out;
}

namespace {

// The six significant digits of a > 0 that "%g" writes, as an integer of
// six digits, and the decimal exponent of the first; 0 when the value is
// out of the range handled here or too near a tie between two roundings.
int six_digits(double a, long& digits, int& exponent) {
  int binary_exponent;
  std::frexp(a, &binary_exponent);
  int e = static_cast<int>(std::floor((binary_exponent - 1) * 0.30102999566398120));
  for (int tries = 0; tries < 3; ++tries) {
    const int p = 5 - e;
    if (p > 22 || p < -22) return 0;
    // One rounding: the power is exact, so t is within half an ulp of a * 10^p.
    const double t = p >= 0 ? a * POWERS_OF_TEN[p] : a / POWERS_OF_TEN[-p];
    const double whole = std::floor(t);
    const double frac = t - whole;
    if (std::fabs(frac - 0.5) <= t * 0x1p-50) return 0;
    const double m = frac > 0.5 ? whole + 1.0 : whole;
    if (m < 1e5) {
      --e;
    } else if (t >= 1e6) {
      ++e;
    } else if (m == 1e6) {  // 999999.5 and up: the next power of ten
      digits = 100000;
      exponent = e + 1;
      return 1;
    } else {
      digits = static_cast<long>(m);
      exponent = e;
      return 1;
    }
  }
  return 0;
}

}  // namespace

// "%g" of a value whose six significant digits (100000 to 999999) and the
// decimal exponent of the first are known; the length.
static int write_six_digits(char* out, bool negative, long digits, int x) {
  char* o = out;
  if (negative) *o++ = '-';
  if (x >= -4 && x < 6) {
    // digits / 10^places, its trailing zeros dropped
    const int places = 5 - x;
    uint64_t whole, part;
    number_text::split(static_cast<uint64_t>(digits), number_text::POWERS_OF_TEN[places], whole, part);
    o = number_text::put_whole(o, whole);
    if (part != 0) {
      *o = '.';
      o = number_text::put_fraction_trimmed(o + 1, part, places);
    }
  } else {
    char d[6];
    number_text::put_digits(d, static_cast<uint64_t>(digits), 6);
    int used = 6;  // the digits left once trailing zeros are dropped
    while (used > 1 && d[used - 1] == '0') --used;
    *o++ = d[0];
    if (used > 1) {
      *o++ = '.';
      for (int i = 1; i < used; ++i) *o++ = d[i];
    }
    *o++ = 'e';
    *o++ = x < 0 ? '-' : '+';
    const int ax = x < 0 ? -x : x;
    if (ax >= 10) *o++ = static_cast<char>('0' + ax / 10);
    else *o++ = '0';
    *o++ = static_cast<char>('0' + ax % 10);
  }
  *o = '\0';
  return static_cast<int>(o - out);
}

int format_pov_number(char* out, double v) {
  long digits;
  int x;
  if (!std::isfinite(v) || v == 0.0 || !six_digits(std::fabs(v), digits, x))
    return std::snprintf(out, 32, "%g", v);
  return write_six_digits(out, v < 0, digits, x);
}

// "%g" of the rounded value that output_units found; the length. written,
// when given, gets the value of that text, as the ray tracer reads it.
static int format_output_units(char* out, const OUTPUT_UNITS& u, double* written = nullptr) {
  if (u.units == 0) {
    out[0] = '0';
    out[1] = '\0';
    if (written != nullptr) *written = 0.0;
    return 1;
  }
  // The value is the decimal units / 10^places to within half its last
  // binary place, far nearer than any of its digits: the digits of units,
  // rounded to six, are those of "%g" unless the rounding is a tie in them.
  const int count = number_text::digit_count(u.units);
  uint64_t six = u.units;
  int x = count - 1 - u.places;
  if (count <= 6) {
    six *= number_text::POWERS_OF_TEN[6 - count];
    if (written != nullptr) *written = u.value;  // the text is the value's decimal exactly
  } else {
    const uint64_t cut = number_text::POWERS_OF_TEN[count - 6];
    uint64_t rest;
    number_text::split(u.units, cut, six, rest);
    if (rest * 2 == cut) {
      const int length = format_pov_number(out, u.value);
      if (written != nullptr) *written = std::strtod(out, nullptr);
      return length;
    }
    if (rest * 2 > cut && ++six == 1000000) {
      six = 100000;
      ++x;
    }
    if (written != nullptr) {
      // six * 10^(x - 5), rounded once as reading the text rounds it (both
      // factors are exact; x - 5 lies within -14 .. 10).
      const double magnitude = x >= 5 ? static_cast<double>(six) * POWERS_OF_TEN[x - 5]
                                      : static_cast<double>(six) / POWERS_OF_TEN[5 - x];
      *written = u.negative ? -magnitude : magnitude;
    }
  }
  return write_six_digits(out, u.negative, static_cast<long>(six), x);
}

int format_rounded_pov_number(char* out, double v) {
  OUTPUT_UNITS u;
  if (!output_units(v, u)) return format_pov_number(out, round_for_output_general(v));
  return format_output_units(out, u);
}

// The texts of numbers given to write_scene_text (already rounded).
static number_text::NumberTextCache given_numbers;

void write_scene_text(const char* format, ...) {
  char buf[512];
  size_t n = 0;
  auto flush = [&] {
    fwrite_unlocked(buf, 1, n, export_file);
    n = 0;
  };
  auto put = [&](const char* text, size_t len) {
    if (n + len > sizeof buf) flush();
    if (len > sizeof buf) {
      fwrite_unlocked(text, 1, len, export_file);
      return;
    }
    std::memcpy(buf + n, text, len);
    n += len;
  };
  va_list args;
  va_start(args, format);
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') {
      const char* const q = strchrnul(p, '%');
      put(p, static_cast<size_t>(q - p));
      p = q - 1;
      continue;
    }
    char num[40];
    switch (*++p) {
      case 'g': {
        const char* end = given_numbers.put(num, va_arg(args, double), 0, [](char* o, double x) {
          return o + format_pov_number(o, x);
        });
        put(num, static_cast<size_t>(end - num));
        break;
      }
      case 'd': {
        const int v = va_arg(args, int);
        char* o = num;
        if (v < 0) *o++ = '-';
        const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(v)) : static_cast<uint64_t>(v);
        put(num, static_cast<size_t>(number_text::put_whole(o, magnitude) - num));
        break;
      }
      case 'u':
        put(num, static_cast<size_t>(number_text::put_whole(num, va_arg(args, unsigned)) - num));
        break;
      case 's': {
        const char* t = va_arg(args, const char*);
        put(t, std::strlen(t));
        break;
      }
      case '%':
        put("%", 1);
        break;
      default:  // not used by the writers
        --p;
        put("%", 1);
        break;
    }
  }
  va_end(args);
  flush();
}

namespace {

// The whole number of units output_units finds for v, twice, plus 1 for a
// value below zero; false where its first test finds none. Where its later
// test gives up, the general rounding still comes to these units, and its
// value is theirs divided by 10^places: one key, one value. The text and
// the rounded value of a number follow from its key alone, and values a few
// bits apart (the averaged normals of one corner, summed in different
// orders) share it.
bool units_key(double v, uint64_t& key) {
  const int d = output_decimals();
  if (d < 0) return false;
  const double t = std::fabs(v) * POWERS_OF_TEN[d];
  if (!(t < 1e15)) return false;
  const double n = (t + 0x1p52) - 0x1p52;
  if (0.5 - std::fabs(t - n) <= t * 0x1p-51) return false;
  key = static_cast<uint64_t>(n) * 2 + (v < 0 && n != 0.0 ? 1 : 0);
  return true;
}

// "%g" of round_for_output(v) at out (32 bytes of room), and in written the
// value the ray tracer reads from that text; the length.
int format_scene_number(char* out, double v, double& written) {
  OUTPUT_UNITS u;
  if (!output_units(v, u)) {
    const int length = format_pov_number(out, round_for_output_general(v));
    written = std::strtod(out, nullptr);
    return length;
  }
  return format_output_units(out, u, &written);
}

// The scene's recent numbers and vectors, by their units keys: their text
// ("%g" of the rounded value, "<x, y, z>" of the rounded vector) and the
// values of those texts, on which the tests of triangles are made (six
// digits may make a triangle degenerate that rounding alone does not). The
// corners of a mesh's triangles and their normals come again and again. A
// new DECIMALS empties the caches.
// Each thread that makes scene text has its own.
thread_local number_text::TextCache<uint64_t, double, 32, 13> scene_numbers;
thread_local number_text::TextCache<std::array<uint64_t, 3>, VEC3, 96, 12> scene_vectors;

// The text of v, whose units key is key, at out (16 bytes of room); the
// value of that text in rounded; the end.
char* put_keyed_number(char* out, double v, uint64_t key, double& rounded) {
  return scene_numbers.put(out, key, key * 0x9E3779B97F4A7C15ull, decimals, rounded, [v](char* o, double& r) {
    char text[32];
    const int length = format_scene_number(text, v, r);
    std::memcpy(o, text, 16);  // "%g" makes 13 characters at most
    return o + length;
  });
}

// The text of v at out (16 bytes of room); the value of that text in rounded; the end.
char* put_scene_number(char* out, double v, double& rounded) {
  uint64_t key;
  if (!units_key(v, key)) return out + format_scene_number(out, v, rounded);
  return put_keyed_number(out, v, key, rounded);
}

// "<x, y, z>" at out with each number put by put(out, axis, rounded) -> end.
template <class PUT>
char* put_vector_text(char* out, VEC3& rounded, PUT&& put) {
  *out++ = '<';
  out = put(out, 0, rounded.x);
  std::memcpy(out, ", ", 2);
  out = put(out + 2, 1, rounded.y);
  std::memcpy(out, ", ", 2);
  out = put(out + 2, 2, rounded.z);
  *out++ = '>';
  return out;
}

// "<x, y, z>" of the rounded point at out, which has room for 64 bytes; the
// point as that text gives it in rounded; the end. Found whole by the units
// keys of the three, else number by number.
char* put_rounded_vector(char* out, const VEC3& p, VEC3& rounded) {
  const double v[3] = {p.x, p.y, p.z};
  std::array<uint64_t, 3> key;
  if (!units_key(v[0], key[0]) || !units_key(v[1], key[1]) || !units_key(v[2], key[2]))
    return put_vector_text(out, rounded, [&v](char* o, int axis, double& r) { return put_scene_number(o, v[axis], r); });
  uint64_t h = key[0] * 0x9E3779B97F4A7C15ull ^ key[1] * 0xC2B2AE3D27D4EB4Full ^ key[2] * 0x165667B19E3779F9ull;
  h = (h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ull;
  return scene_vectors.put(out, key, h, decimals, rounded, [&v, &key](char* o, VEC3& r) {
    return put_vector_text(o, r, [&](char* at, int axis, double& x) { return put_keyed_number(at, v[axis], key[axis], x); });
  });
}

}  // namespace

// "<x, y, z>" of the rounded point at out, which has room for 64 bytes; the end.
static char* put_pov_vector(char* out, const VEC3& p) {
  VEC3 rounded;
  return put_rounded_vector(out, p, rounded);
}

void write_pov_vector(const VEC3& p) {
  char text[64];
  fwrite_unlocked(text, 1, static_cast<size_t>(put_pov_vector(text, p) - text), export_file);
}

// POV-Ray drops a smooth triangle ("Degenerate triangle") whose corner
// normals are not all on one side of it, or one of which is zero; averaging
// the normals of neighbours wound the other way (the faces of a closed
// solid) gives such normals. They are sound when each points to the side of
// the triangle's own normal, as written (the rounded corners and normals
// given), not almost in its plane.
static bool corner_normals_are_sound(const VEC3 r[3], const VEC3 normals[3]) {
  const VEC3 face = triangle_face_normal(r);
  const double face_square = face.x * face.x + face.y * face.y + face.z * face.z;
  for (int k = 0; k < 3; ++k) {
    const VEC3& n = normals[k];
    const double along = n.x * face.x + n.y * face.y + n.z * face.z;
    if (!(along > 0.0)) return false;  // the bound below is never negative
    // Far from the bound the squares tell the side without the two roots:
    // their rounding errors are some 1e-15 of the values.
    const double bound_square = 1e-8 * (n.x * n.x + n.y * n.y + n.z * n.z) * face_square;
    if (along * along > bound_square * (1.0 + 1e-9) && bound_square >= 1e-280 && along < 1e140) continue;
    if (!(along > 1e-4 * get_vec3_length(n) * get_vec3_length(face))) return false;
  }
  return true;
}

static char* put_text(char* out, const char* text, size_t length) {
  std::memcpy(out, text, length);
  return out + length;
}

template <size_t N>
static char* put_text(char* out, const char (&text)[N]) {
  return put_text(out, text, N - 1);
}

char* put_pov_triangle_text(char* out, const VEC3 p[3], const VEC3* normals, const char* texture, int no_shadow) {
  char* o = out;
  bool smooth = false;
  // The triangle as the ray tracer reads it: rounding and six digits may
  // bring corners together or onto one line (a point a little off an axis,
  // a small triangle far out), and such a triangle is not written.
  VEC3 corners[3];
  if (normals != nullptr) {
    // The smooth text is made first; the values it holds tell whether it
    // stands.
    VEC3 rounded_normals[3];
    o = put_text(o, "\n    smooth_triangle {");
    for (int k = 0; k < 3; ++k) {
      if (k > 0) o = put_text(o, "\n                     ");
      o = put_rounded_vector(o, p[k], corners[k]);
      o = put_text(o, ", ");
      o = put_rounded_vector(o, normals[k], rounded_normals[k]);
      o = k < 2 ? put_text(o, ",") : put_text(o, " ");
    }
    if (is_degenerate_triangle(corners)) return out;
    smooth = corner_normals_are_sound(corners, rounded_normals);
    if (!smooth) o = out;
  }
  if (!smooth) {
    o = put_text(o, "\n    triangle {");
    for (int k = 0; k < 3; ++k) {
      o = put_rounded_vector(o, p[k], corners[k]);
      o = k < 2 ? put_text(o, ", ") : put_text(o, " ");
    }
    if (normals == nullptr && is_degenerate_triangle(corners)) return out;
  }
  if (texture != nullptr) {
    o = put_text(o, " texture { ");
    o = put_text(o, texture, std::strlen(texture));
    o = put_text(o, " } ");
  }
  return no_shadow ? put_text(o, " no_shadow }") : put_text(o, "}");
}

void write_pov_triangle_text(const VEC3 p[3], const VEC3* normals, const char* texture, int no_shadow) {
  char text[POV_TRIANGLE_TEXT_ROOM];
  fwrite_unlocked(text, 1, static_cast<size_t>(put_pov_triangle_text(text, p, normals, texture, no_shadow) - text),
                  export_file);
}

namespace {

// Threads that make pieces of text side by side, the calling thread among
// them; started when first needed, kept for the next export.
class TextThreads {
 public:
  ~TextThreads() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  // job(0) on the calling thread and job(1) .. job(count - 1) on others,
  // as many as could be started (the calling thread does the rest); returns
  // when all have ended.
  void run(int count, const std::function<void(int)>& job) {
    while (static_cast<int>(threads_.size()) < count - 1) {
      try {
        const int index = static_cast<int>(threads_.size()) + 1;
        threads_.emplace_back([this, index] { serve(index); });
      } catch (const std::exception&) {
        break;  // no thread: fewer of them
      }
    }
    const int helpers = std::min(count - 1, static_cast<int>(threads_.size()));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
      helpers_ = helpers;
      pending_ = helpers;
      ++round_;
    }
    wake_.notify_all();
    job(0);
    for (int i = helpers + 1; i < count; ++i) job(i);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    job_ = nullptr;
  }

 private:
  void serve(int index) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return quit_ || round_ != seen; });
      if (quit_) return;
      seen = round_;
      if (index > helpers_) continue;
      const std::function<void(int)>* job = job_;
      lock.unlock();
      (*job)(index);
      lock.lock();
      if (--pending_ == 0) done_.notify_all();
    }
  }
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* job_ = nullptr;
  int helpers_ = 0, pending_ = 0;
  uint64_t round_ = 0;
  bool quit_ = false;
};

TextThreads text_threads;

// Below this many pieces the texts are made on the calling thread alone.
constexpr size_t PARALLEL_TEXTS_FROM = 2048;
// Pieces a thread makes in one round; their texts wait in its buffer. The
// run is long so that the corners of a surface's next row, which repeat
// those of the row before, mostly fall to the thread whose caches hold them.
constexpr size_t TEXTS_A_ROUND = 4096;

}  // namespace

int scene_text_threads = 4;

void write_triangle_texts(size_t count, const std::function<char*(size_t, char*)>& make,
                          const std::function<void(size_t, size_t)>& ready) {
  const int threads = count >= PARALLEL_TEXTS_FROM ? std::clamp(scene_text_threads, 1, 16) : 1;
  struct BUFFER {
    std::vector<char> text;
    size_t length = 0, written = 0;
  };
  // Two sets: the texts of one round are written while the next is made.
  static BUFFER buffers[2][16];
  auto write_round = [threads](BUFFER* set) {
    for (int w = 0; w < threads; ++w) {
      fwrite_unlocked(set[w].text.data(), 1, set[w].length, export_file);
      show_triangle_marks(set[w].written);
      set[w].length = set[w].written = 0;
    }
  };
  const size_t per_round = TEXTS_A_ROUND * static_cast<size_t>(threads);
  if (ready && count > 0) ready(0, std::min(per_round, count));
  int round = 0;
  for (size_t begin = 0; begin < count; begin += per_round, ++round) {
    BUFFER* const set = buffers[round % 2];
    BUFFER* const before = buffers[(round + 1) % 2];
    const size_t n = std::min(per_round, count - begin);
    const size_t next = begin + n;
    auto ready_next = [&] {
      if (ready && next < count) ready(next, std::min(per_round, count - next));
    };
    const size_t chunk = (n + static_cast<size_t>(threads) - 1) / static_cast<size_t>(threads);
    // Job 0, on the calling thread as the stream and the marks need, writes
    // the round before; with threads to help it leaves the making to them
    // (the writing fills its core's caches with text).
    const std::function<void(int)> job = [&](int w) {
      if (w == 0) {
        write_round(before);
        if (threads > 1) {
          ready_next();
          return;
        }
      } else {
        --w;
      }
      BUFFER& b = set[w];
      const size_t first = begin + chunk * static_cast<size_t>(w), last = std::min(first + chunk, begin + n);
      b.length = b.written = 0;
      if (first >= last) return;
      if (b.text.size() < chunk * POV_TRIANGLE_TEXT_ROOM) b.text.resize(chunk * POV_TRIANGLE_TEXT_ROOM);
      char* o = b.text.data();
      for (size_t i = first; i < last; ++i) {
        char* const end = make(i, o);
        if (end != o) ++b.written;
        o = end;
      }
      b.length = static_cast<size_t>(o - b.text.data());
    };
    if (threads == 1) {
      job(0);
      ready_next();
    } else {
      text_threads.run(threads + 1, job);
    }
  }
  write_round(buffers[(round + 1) % 2]);
}

static void triangle_corners(const OBJ_NODE* node, VEC3 out[3]) {
  const TRIANGLE_RECORD* t = static_cast<const TRIANGLE_RECORD*>(node->record);
  out[0] = t->corner1;
  out[1] = t->corner2;
  out[2] = t->corner3;
}

// The two triangles of a face: (p0, p1, p2) and (p2, p3, p0).
static void face_half(const OBJ_NODE* node, int half, VEC3 out[3]) {
  const FACE_RECORD* f = static_cast<const FACE_RECORD*>(node->record);
  if (half == 0) {
    out[0] = f->corner1;
    out[1] = f->corner2;
    out[2] = f->corner3;
  } else {
    out[0] = f->corner3;
    out[1] = f->corner4;
    out[2] = f->corner1;
  }
}

static int has_corner(const VEC3 q[3], const VEC3& v) {
  return is_same_vertex(q[0], v) || is_same_vertex(q[1], v) || is_same_vertex(q[2], v);
}

void sum_triangle_vertex_normals(OBJ_NODE* node, VEC3& acc, const VEC3& vertex, int layer) {
  int added = 0;
  for (OBJ_NODE* n = layer_table[layer].head; n != nullptr; n = n->next) {
    if (n == node || n->type != OBJ_TRIANGLE || !(n->flags & OBJ_SMOOTH_TRIANGLE)) continue;
    VEC3 q[3];
    triangle_corners(n, q);
    if (is_degenerate_triangle(q) || !has_corner(q, vertex)) continue;
    add_to_vec3(acc, triangle_face_normal(q));
    ++added;
  }
  divide_vec3(acc, acc, 1.0 + added);
}

void sum_face_vertex_normals(OBJ_NODE* node, VEC3& acc, const VEC3& vertex, int layer) {
  int added = 0;
  for (OBJ_NODE* n = layer_table[layer].head; n != nullptr; n = n->next) {
    if (n == node || n->type != OBJ_FACE || !(n->flags & OBJ_SMOOTH_TRIANGLE)) continue;
    for (int half = 0; half < 2; ++half) {
      VEC3 q[3];
      face_half(n, half, q);
      if (is_degenerate_triangle(q) || !has_corner(q, vertex)) continue;
      add_to_vec3(acc, triangle_face_normal(q));
      ++added;
    }
  }
  divide_vec3(acc, acc, 1.0 + added);
}

void show_triangle_mark() { show_progress("."); }

void show_triangle_marks(size_t count) {
  static constexpr char DOTS[] =
      "................................................................"
      "................................................................";
  constexpr size_t RUN = sizeof DOTS - 1;
  for (; count > 0; count -= std::min(count, RUN)) show_progress(DOTS + (RUN - std::min(count, RUN)));
}

void show_union_mark() { show_progress("_"); }

// The triangles a node gives its layer union: one of a TRIANGLE, two of a
// FACE; the number.
static int node_triangles(const OBJ_NODE* node, int face, VEC3 out[2][3]) {
  if (!face) {
    triangle_corners(node, out[0]);
    return 1;
  }
  face_half(node, 0, out[0]);
  face_half(node, 1, out[1]);
  return 2;
}

// The corner normals of the smoothed ones among the nodes of one type in a
// layer (TRIANGLE or FACE, as face says), each triangle numbered in the
// order the union writes them; null when memory runs out (the direct search
// is used then). Called when a node is smoothed.
static std::unique_ptr<SharedCornerNormals> layer_corner_normals(const std::vector<const OBJ_NODE*>& nodes, int face) {
  try {
    auto normals = std::make_unique<SharedCornerNormals>();
    normals->reserve(nodes.size() * (face ? 2 : 1));
    int32_t owner = 0;
    for (const OBJ_NODE* n : nodes) {
      VEC3 t[2][3];
      const int count = node_triangles(n, face, t);
      for (int h = 0; h < count; ++h) normals->add(t[h], owner, (n->flags & OBJ_SMOOTH_TRIANGLE) != 0);
      ++owner;
    }
    normals->compute();
    return normals;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The text of triangle `half` (number item) of a TRIANGLE or FACE node
// inside a layer union at out, nothing for a degenerate one; `found` the
// index of the corner normals, or null; the end.
static char* put_layer_triangle(char* out, const OBJ_NODE* node, int half, int32_t item, int layer, int face,
                                const SharedCornerNormals* found) {
  VEC3 p[3];
  if (face)
    face_half(node, half, p);
  else
    triangle_corners(node, p);
  const bool indexed = found != nullptr && (node->flags & OBJ_SMOOTH_TRIANGLE);  // the index knows which are degenerate
  if (indexed ? !found->takes_part(item) : is_degenerate_triangle(p)) return out;
  const char* texture = scene_texture_name(node->texture);
  if (!(node->flags & OBJ_SMOOTH_TRIANGLE)) return put_pov_triangle_text(out, p, nullptr, texture, node->flags & OBJ_NO_SHADOW);
  VEC3 normals[3];
  if (indexed) found->normals(item, normals);
  for (int k = 0; k < 3 && !indexed; ++k) {
    normals[k] = triangle_face_normal(p);
    OBJ_NODE* n = const_cast<OBJ_NODE*>(node);
    if (face)
      sum_face_vertex_normals(n, normals[k], p[k], layer);
    else
      sum_triangle_vertex_normals(n, normals[k], p[k], layer);
  }
  return put_pov_triangle_text(out, p, normals, texture, node->flags & OBJ_NO_SHADOW);
}

int layer_triangles_force_direct = 0;

// The nodes of each layer as the scene body's passes see them: `passes` all
// but the TRIANGLE and FACE nodes after the first of each type (the first
// stands for the layer's union of them), `triangles` and `faces` those of
// the unions. Gathered in one walk of each list while the body is written
// (a walk reads one node after another, a gathered list many at a time);
// empty otherwise, or when memory was short, and the lists are walked then.
namespace {
struct LAYER_NODES {
  std::vector<OBJ_NODE*> passes;
  std::vector<const OBJ_NODE*> triangles, faces;
  bool smooth_triangles = false, smooth_faces = false;  // one of them smoothed
};
std::vector<LAYER_NODES> layer_nodes;

void gather_layer_nodes() {
  layer_nodes.clear();
  try {
    layer_nodes.resize(static_cast<size_t>(std::max(layer_count, 0)));
    for (int l = 0; l < layer_count; ++l) {
      LAYER_NODES& g = layer_nodes[static_cast<size_t>(l)];
      for (OBJ_NODE* n = layer_table[l].head; n != nullptr; n = n->next) {
        std::vector<const OBJ_NODE*>* kind = n->type == OBJ_TRIANGLE ? &g.triangles : n->type == OBJ_FACE ? &g.faces : nullptr;
        if (kind == nullptr || kind->empty()) g.passes.push_back(n);
        if (kind == nullptr) continue;
        kind->push_back(n);
        if (n->flags & OBJ_SMOOTH_TRIANGLE) (kind == &g.faces ? g.smooth_faces : g.smooth_triangles) = true;
      }
    }
  } catch (const std::bad_alloc&) {
    layer_nodes = {};
  }
}

// A pass's walk through layer l: for (PASS_WALK w(l); OBJ_NODE* n = w.next();).
class PASS_WALK {
 public:
  explicit PASS_WALK(int layer)
      : gathered_(static_cast<size_t>(layer) < layer_nodes.size() ? &layer_nodes[static_cast<size_t>(layer)].passes
                                                                  : nullptr),
        node_(gathered_ ? nullptr : layer_table[layer].head) {}
  OBJ_NODE* next() {
    if (gathered_) return at_ < gathered_->size() ? (*gathered_)[at_++] : nullptr;
    OBJ_NODE* const n = node_;
    if (n != nullptr) node_ = n->next;
    return n;
  }

 private:
  const std::vector<OBJ_NODE*>* gathered_;
  OBJ_NODE* node_;
  size_t at_ = 0;
};
}  // namespace

// The union of a layer's TRIANGLE (face 0) or FACE (face 1) nodes.
static void write_layer_union(int layer, uint32_t number, int face) {
  write_scene_text("\n\n#declare H%" PRIu32 "_%s = union { // LAYER: %s", number, face ? "Faces" : "Triangles",
                   scene_comment_text(layer_table[layer].name).c_str());
  std::unique_ptr<SharedCornerNormals> found;
  const char type = face ? OBJ_FACE : OBJ_TRIANGLE;
  const int per_node = face ? 2 : 1;
  // The nodes are gathered once: the list is walked one node after the
  // other, the gathered nodes are read many at a time.
  std::vector<const OBJ_NODE*> nodes;
  bool any_smooth = false;  // known from the gathering walk, else from this one
  if (static_cast<size_t>(layer) < layer_nodes.size()) {
    LAYER_NODES& g = layer_nodes[static_cast<size_t>(layer)];
    nodes.swap(face ? g.faces : g.triangles);  // each union is written once
    any_smooth = face ? g.smooth_faces : g.smooth_triangles;
  }
  try {
    for (const OBJ_NODE* n = nodes.empty() ? layer_table[layer].head : nullptr; n != nullptr; n = n->next)
      if (n->type == type) {
        nodes.push_back(n);
        any_smooth = any_smooth || (n->flags & OBJ_SMOOTH_TRIANGLE);
      }
    if (any_smooth && !layer_triangles_force_direct) found = layer_corner_normals(nodes, face);
  } catch (const std::bad_alloc&) {
    // One triangle after the other, as the list holds them.
    int32_t item = 0;
    for (const OBJ_NODE* n = layer_table[layer].head; n != nullptr; n = n->next) {
      if (n->type != type) continue;
      for (int h = 0; h < per_node; ++h, ++item) {
        char text[POV_TRIANGLE_TEXT_ROOM];
        const char* const end = put_layer_triangle(text, n, h, item, layer, face, found.get());
        if (end == text) continue;
        fwrite_unlocked(text, 1, static_cast<size_t>(end - text), export_file);
        show_triangle_mark();
      }
    }
    nodes.clear();
  }
  const SharedCornerNormals* const index = found.get();
  if (!nodes.empty())
    write_triangle_texts(nodes.size() * static_cast<size_t>(per_node), [&](size_t i, char* out) {
      const size_t at = i / static_cast<size_t>(per_node);
      // The nodes and records lie where they were made, apart: those a few
      // on are asked for while this one is written.
      if (at + 16 < nodes.size()) __builtin_prefetch(nodes[at + 16]);
      if (at + 8 < nodes.size()) {
        const char* const record = static_cast<const char*>(nodes[at + 8]->record);
        __builtin_prefetch(record);
        __builtin_prefetch(record + sizeof(FACE_RECORD) - 1);
      }
      return put_layer_triangle(out, nodes[at], static_cast<int>(i % static_cast<size_t>(per_node)),
                                static_cast<int32_t>(i), layer, face, index);
    });
  std::fputs("\n}", export_file);
  show_union_mark();
}

void write_pov_layer_triangles(int layer, uint32_t number) { write_layer_union(layer, number, 0); }

void write_pov_layer_faces(int layer, uint32_t number) { write_layer_union(layer, number, 1); }

// ---- the passes --------------------------------------------------------------

static int layer_is_on(int layer) { return (layer_table[layer].flags & LAYER_ON) != 0; }

static void write_lights_pass() {
  for (int l = 0; l < layer_count; ++l) {
    if (!layer_is_on(l)) continue;
    for (PASS_WALK w(l); OBJ_NODE* n = w.next();) {
      if (n->type != OBJ_LIGHT) continue;
      write_scene_text("\n\nlight_source { // LAYER: %s", scene_comment_text(layer_table[l].name).c_str());
      visit_light(*static_cast<LIGHT_RECORD*>(n->record));
      std::fputs("\n}", export_file);
    }
  }
}

static void write_defines_pass() {
  uint32_t number = 0;
  clear_undeclared_objects();
  for (int l = 0; l < layer_count; ++l) {
    if (!layer_is_on(l)) continue;
    int first_triangle = 1, first_face = 1;
    for (PASS_WALK w(l); OBJ_NODE* n = w.next();) {
      switch (n->type) {
        case OBJ_POLY:
          write_pov_poly_surface(n, l, number++);
          break;
        case OBJ_PRIMITIVE:
          write_pov_primitive(n, l, number++);
          break;
        case OBJ_TRIANGLE:
          if (first_triangle) {
            write_pov_layer_triangles(l, number++);
            first_triangle = 0;
          }
          break;
        case OBJ_FACE:
          if (first_face) {
            write_pov_layer_faces(l, number++);
            first_face = 0;
          }
          break;
        default:
          break;
      }
    }
  }
}

static const char* poly_statement_name(const OBJ_NODE* n) {
  const POLY_RECORD* r = static_cast<const POLY_RECORD*>(n->record);
  switch (r->subtype) {
    case POLY_EXTRUDE: return "Extrude";
    case POLY_REVOLUTION: return "Revolution";
    case POLY_CONE_SWEEP: return "ConeSweep";
    case POLY_MESH: return (r->flags & 0x02) ? "Bezier" : "Mesh";
    case POLY_PCUBE: return "PolyCube";
    case POLY_WEDGE: return "PolyWedge";
    case POLY_PYRAMID: return "PolyPyramid";
    default: return nullptr;
  }
}

static int primitive_kind(const OBJ_NODE* n) {
  return static_cast<const PRIMITIVE_RECORD*>(n->record)->kind;
}

static void write_action_pass() {
  uint32_t number = 0;
  for (int l = 0; l < layer_count; ++l) {
    LAYER_RECORD& layer = layer_table[l];
    if (!layer_is_on(l) || layer.head == nullptr) continue;
    write_scene_text("\n\n// LAYER: %s", scene_comment_text(layer.name).c_str());
    uint32_t layer_start = number;
    int csg_primitives = 0;
    int first_triangle = 1, first_face = 1;
    for (PASS_WALK w(l); OBJ_NODE* n = w.next();) {
      switch (n->type) {
        case OBJ_PRIMITIVE:
          if (primitive_kind(n) == PRIM_DISC)
            write_scene_text("\nobject { H%" PRIu32 "_Disc }", number);
          else if (!is_undeclared_object(number))
            csg_primitives = 1;
          ++number;
          break;
        case OBJ_TRIANGLE:
          if (first_triangle) {
            write_scene_text("\nobject { H%" PRIu32 "_Triangles }", number++);
            first_triangle = 0;
          }
          break;
        case OBJ_FACE:
          if (first_face) {
            write_scene_text("\nobject { H%" PRIu32 "_Faces }", number++);
            first_face = 0;
          }
          break;
        case OBJ_POLY: {
          const char* name = poly_statement_name(n);
          if (name != nullptr && !is_undeclared_object(number))
            write_scene_text("\nobject { H%" PRIu32 "_%s }", number, name);
          ++number;
          break;
        }
        default:
          break;
      }
    }
    if (!csg_primitives) continue;
    const char* opening = nullptr;
    if (layer.flags & LAYER_CSG_UNION)
      opening = "\n\nunion {";
    else if (layer.flags & LAYER_CSG_MERGE)
      opening = "\n\nmerge {";
    else if (layer.flags & LAYER_CSG_INTERSECTION)
      opening = "\n\nintersection {";
    else if (layer.flags & LAYER_CSG_DIFF)
      opening = "\n\ndifference {";
    const char* prefix = opening != nullptr ? "\n    " : "\n";
    if (opening != nullptr) std::fputs(opening, export_file);
    uint32_t k = layer_start;
    first_triangle = 1;
    first_face = 1;
    for (PASS_WALK w(l); OBJ_NODE* n = w.next();) {
      switch (n->type) {
        case OBJ_PRIMITIVE: {
          std::fputs(prefix, export_file);
          // Discs are placed on their own, outside the layer's CSG.
          const int32_t kind = primitive_kind(n);
          const char* name = kind == PRIM_DISC ? nullptr : primitive_declaration_name(kind);
          if (name != nullptr && !is_undeclared_object(k))
            write_scene_text("object { H%" PRIu32 "_%s }", k, name);
          ++k;
          break;
        }
        case OBJ_TRIANGLE:
          if (first_triangle) {
            ++k;
            first_triangle = 0;
          }
          break;
        case OBJ_FACE:
          if (first_face) {
            ++k;
            first_face = 0;
          }
          break;
        case OBJ_POLY:
          ++k;
          break;
        default:
          break;
      }
    }
    if (opening != nullptr) {
      if (const char* t = scene_texture_name(layer.texture)) std::fprintf(export_file, "\n    texture { %s }", t);
      std::fputs("\n}", export_file);
    }
  }
}

// Copies INCLUDE.DAT of the support directory unchanged; skipped when missing.
static void copy_include_file() {
  std::string path = std::string(support_dir) + "\\INCLUDE.DAT";
  FILE* in = dos_fopen(path.c_str(), "r");
  if (in == nullptr) return;
  char buf[4096];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, in)) > 0) std::fwrite(buf, 1, got, export_file);
  std::fclose(in);
}

void build_scene_file_path(char* out, size_t size) {
  const char* dir = scene_dir[0] != '\0' ? scene_dir : pov_dir;
  std::snprintf(out, size, "%s\\%s.POV", dir, scene_name);
}

static char scene_buffer[1 << 16];

int cmd_exportpov() {
  pending_command = 0;
  char path[PATH_LENGTH + 1];
  build_scene_file_path(path, sizeof path);
  if (!overwrite_without_asking && !dos_find_files(path, 0).empty()) {
    set_input_choices("Y,N", 0, 0);
    set_input_mode(INPUT_NO_POINT);
    if (prompt_input("\nEXPORTPOV> File already Exists! Overwrite <Yes,No>? (Y):") == 0) return 0;
    if (input_result == 2) {
      show_message("\nExport aborted!");
      return 2;
    }
  }
  compute_output_round_step();
  export_file = open_export_file(path);
  if (export_file == nullptr) return 2;
  std::setvbuf(export_file, scene_buffer, _IOFBF, sizeof scene_buffer);
  show_message("\nMaking <%s.POV>", scene_name);
  write_pov_scene_body();
  return close_export_file(path) ? 1 : 2;
}

// POV-Ray refuses a camera whose look_at point is its location ("Camera
// location and look_at point must be different"): such a camera (the same
// point typed twice, or points that differ only past the written digits)
// looks along +z, as the views take it.
static VEC3 scene_look_at(const VEC3& cam, const VEC3& tar) {
  char cam_text[64], tar_text[64];
  VEC3 rounded;
  const size_t n = static_cast<size_t>(put_rounded_vector(cam_text, cam, rounded) - cam_text);
  if (static_cast<size_t>(put_rounded_vector(tar_text, tar, rounded) - tar_text) != n ||
      std::memcmp(cam_text, tar_text, n) != 0)
    return tar;
  VEC3 ahead = cam;
  ahead.z += std::fmax(1.0, std::fabs(cam.z) * 1e-3);  // a step the written digits show
  return ahead;
}

void write_pov_scene_body() {
  FILE* f = export_file;
  rejected_texture_names = 0;
  std::fputs("// This is a Persistence of Vision Ray Tracer (POV-Ray) Version 2.XXX Scene file", f);
  std::fputs("\n//             POV-Ray is the work of the POV-Team, with thanks for their free ray tracer", f);
  std::fputs("\n// This file was created using \"Quorvantessilarium\" Version 2.0", f);
  std::fputs("\n\n\n//****************** HEADER **********************", f);
  std::fputs("\n#include \"colors.inc\"", f);
  std::fputs("\n#include \"textures.inc\"\n", f);
  copy_include_file();
  const RENDER_OPTIONS& o = render_options;
  write_scene_text("\n\n#max_trace_level %d", static_cast<int>(o.max_trace_level));
  write_scene_text("\n#max_intersections %d\n", static_cast<int>(o.max_intersections));
  if (o.fog_on) {
    write_scene_text("\nfog {\n    color rgb<%g, %g, %g>", round_for_output(o.fog_color[0]),
                 round_for_output(o.fog_color[1]), round_for_output(o.fog_color[2]));
    write_scene_text("\n    distance %g\n}", round_for_output(o.fog_distance));
  }
  if (o.background_on)
    write_scene_text("\nbackground { color rgb<%g, %g, %g> }", round_for_output(o.background_color[0]),
                 round_for_output(o.background_color[1]), round_for_output(o.background_color[2]));

  std::fputs("\n\n\n//****************** CAMERA **********************", f);
  std::fputs("\n\ncamera {", f);
  std::fputs("\n    location ", f);
  write_pov_vector(current_view.CAM);
  write_scene_text("\n   direction <0, 0, %g>",
               round_for_output(0.5 / std::tan(current_view.FOV / 2.0 * KVX_PI / 180.0)));
  std::fputs("\n         sky ", f);
  write_pov_vector(current_view.UP);
  std::fputs("\n          up <0, 1, 0>", f);
  write_scene_text("\n       right <%g, 0, 0>", round_for_output(camera_aspect));
  std::fputs("\n     look_at ", f);
  write_pov_vector(scene_look_at(current_view.CAM, current_view.TAR));
  std::fputs("\n}", f);

  visit_mode = VISIT_TRIANGLE_FILE;
  gather_layer_nodes();
  std::fputs("\n\n\n//****************** LIGHTS **********************", f);
  write_lights_pass();
  std::fputs("\n\n\n//****************** TEXTURES *********************", f);
  write_used_textures();
  std::fputs("\n\n\n//****************** DEFINES *********************", f);
  write_defines_pass();
  std::fputs("\n\n\n//****************** ACTION **********************", f);
  write_action_pass();
  layer_nodes = {};
  visit_mode = VISIT_DRAW;
  flush_progress();
  if (rejected_texture_names > 0)
    show_message("\n%d texture names left out of the scene: not names it can take", rejected_texture_names.load());
}
