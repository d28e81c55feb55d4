// EXPORTDXF and EXPORTRAW: the model for other programs, written by the
// object visitors in visit modes 2 and 3 through the entity writers here.
#include "render/exchange_export.h"
#include "model/geometry_sink.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "model/layers.h"
#include "model/visitors.h"
#include "platform/dos.h"
#include "render/number_text.h"
#include "render/pov_writer.h"
#include "shell/command_loop.h"
#include "shell/mouse_and_screen_saves.h"
#include "shell/startup.h"

int32_t export_layer = 0;

char* format_fixed(char* first, char* last, double v, int places) {
  static const double scale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  const double a = std::fabs(v);
  // Past 2^52 units of the last place (and for NaN) the exact digits are the
  // library's.
  if (places < 0 || places > 8 || !(a * scale[places] < 4e15) || last - first < 40) {
    const auto r = std::to_chars(first, last, v, std::chars_format::fixed, places < 0 ? 0 : places);
    return r.ec == std::errc() ? r.ptr : first;
  }
  // a * scale is p + err exactly; p - k is exact, so the fraction's side of
  // one half is known, and a tie goes to the even digit as printf rounds.
  const double s = scale[places];
  const double p = a * s;
  const double k = (p + 0x1p52) - 0x1p52;  // p to the nearest whole number (exact below 2^52)
  uint64_t units = static_cast<uint64_t>(k);
  const double d = p - k;  // exact, within [-0.5, 0.5]
  if (d == 0.5 || d == -0.5) {
    // k is the even neighbour of p; the exact product a * s = p + err says
    // which side of the half it lies on.
    const double err = std::fma(a, s, -p);
    if (d == 0.5 && err > 0) ++units;
    if (d == -0.5 && err < 0) --units;
  }
  char* out = first;
  if (std::signbit(v)) *out++ = '-';
  uint64_t whole, part;
  number_text::split(units, number_text::POWERS_OF_TEN[places], whole, part);
  out = number_text::put_whole(out, whole);
  if (places) {
    *out = '.';
    out = number_text::put_short_digits(out + 1, part, places);
  }
  return out;
}

char* format_dxf_number(char* first, char* last, double v) {
  OUTPUT_UNITS u;
  if (!output_units(v, u) || last - first < 40) {
    const auto r = std::to_chars(first, last, round_for_output(v), std::chars_format::fixed);
    return r.ec == std::errc() ? r.ptr : first;
  }
  // units / 10^places has at most 15 significant digits and the value is
  // the double nearest to it: no other decimal of 15 digits or fewer reads
  // back as that double, so its digits are the shortest.
  char* out = first;
  if (u.negative) *out++ = '-';
  // The value's whole part is that of the quotient: the value lies nearer
  // to it than 10^-places, the least distance to the next whole number.
  const uint64_t whole = static_cast<uint64_t>(std::fabs(u.value));
  const uint64_t part = u.units - whole * number_text::POWERS_OF_TEN[u.places];
  out = number_text::put_whole(out, whole);
  if (part != 0) {
    *out = '.';
    out = number_text::put_fraction_trimmed(out + 1, part, u.places);
  }
  return out;
}

namespace {

// Writes all of [p, p + n) to fd; false on a failure.
bool write_all(int fd, const char* p, std::size_t n) {
  for (const char* end = p + n; p < end;) {
    const ssize_t written = ::write(fd, p, static_cast<std::size_t>(end - p));
    if (written > 0) p += written;
    else if (written == 0 || errno != EINTR) return false;
  }
  return true;
}

// A thread that writes one piece of text to a file while the next piece is
// made: it holds at most one piece, and the piece's memory stays untouched
// until wait() has returned.
class PieceWriter {
 public:
  ~PieceWriter() { stop(); }
  // Hands [p, p + n) over for fd, after the piece before is written.
  void write(int fd, const char* p, std::size_t n) {
    wait();
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    std::lock_guard<std::mutex> lock(mutex_);
    fd_ = fd;
    piece_ = p;
    size_ = n;
    busy_ = true;
    changed_.notify_all();
  }
  // Waits until the piece handed over is written; false when a write failed
  // since the last call.
  bool wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    const bool ok = !failed_;
    failed_ = false;
    return ok;
  }
  // Waits for the piece and ends the thread; false when a write failed.
  bool stop() {
    const bool ok = wait();
    if (thread_.joinable()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        changed_.notify_all();
      }
      thread_.join();
      quit_ = false;
    }
    return ok;
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return busy_ || quit_; });
      if (busy_) {
        const int fd = fd_;
        const char* const p = piece_;
        const std::size_t n = size_;
        lock.unlock();
        const bool ok = write_all(fd, p, n);
        lock.lock();
        if (!ok) failed_ = true;
        busy_ = false;
        changed_.notify_all();
      } else {
        return;
      }
    }
  }
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int fd_ = -1;
  const char* piece_ = nullptr;
  std::size_t size_ = 0;
  bool busy_ = false, quit_ = false, failed_ = false;
};

// The entities' text. During EXPORTDXF and EXPORTRAW it is gathered here
// and written to the file in large pieces, straight past the stream's
// buffer (after what that holds): everything else written to export_file
// meanwhile goes through this buffer or after flush_export_text(). A full
// piece is written by a thread while the entities go on into the other
// half; flush() waits for it. At other times each entity goes to
// export_file at once, through the stream.
struct EXPORT_TEXT {
  static constexpr std::size_t ENTITY_ROOM = 8192;  // 12 numbers of the longest form and the words
  static constexpr std::size_t PIECE = 1 << 20;
  char halves[2][PIECE];
  char* text = halves[0];
  std::size_t size = 0;
  bool gathering = false;
  bool failed = false;  // a write failed while gathering: the file is not whole
  PieceWriter writer;

  // Room for one entity at the returned place.
  char* begin_entity() {
    if (PIECE - size < ENTITY_ROOM) {
      if (gathering) hand_over();
      else flush();
    }
    return text + size;
  }
  char* limit() { return text + PIECE; }
  void end_entity(char* end) {
    size = static_cast<std::size_t>(end - text);
    if (!gathering) flush();
  }
  // The full piece to the thread; the entities go on in the other half.
  void hand_over() {
    if (!writer.wait()) failed = true;
    if (export_file && size && !failed) {
      if (std::fflush(export_file) != 0) failed = true;  // what the stream holds comes first
      if (!failed) writer.write(fileno(export_file), text, size);
      text = text == halves[0] ? halves[1] : halves[0];
    }
    size = 0;
  }
  // Everything gathered is in the file (or failed) when this returns.
  void flush() {
    if (!writer.wait()) failed = true;
    if (export_file && size && !gathering) {
      std::fwrite(text, 1, size, export_file);
    } else if (export_file && size && !failed) {
      if (std::fflush(export_file) != 0) failed = true;
      if (!failed && !write_all(fileno(export_file), text, size)) failed = true;
    }
    size = 0;
  }
};
EXPORT_TEXT export_text;
number_text::NumberTextCache dxf_numbers, raw_numbers;

char* put_text(char* out, const char* s, std::size_t n) {
  std::memcpy(out, s, n);
  return out + n;
}

template <std::size_t N>
char* put_text(char* out, const char (&s)[N]) {
  return put_text(out, s, N - 1);
}

char* put_layer_group(char* out) {
  const char* name = "";
  if (layer_table && export_layer >= 0 && export_layer < layer_count) name = layer_table[export_layer].name;
  out = put_text(out, "  8\n");
  out = put_text(out, name, strnlen(name, sizeof layer_table[0].name));
  *out++ = '\n';
  return out;
}

// The text of a 3DFACE up to its first coordinate: "  0\n3DFACE\n", the
// layer group and "  10\n". Made once for the layer while its objects are
// exported (`layer` is then its index), for each entity at other times.
struct FACE_HEAD {
  static constexpr std::size_t ROOM = sizeof "  0\n3DFACE\n  8\n\n  10\n" + sizeof layer_table[0].name;
  char text[ROOM];
  std::size_t length = 0;
  int layer = -1;

  void make() {
    char* o = put_layer_group(put_text(text, "  0\n3DFACE\n"));
    length = static_cast<std::size_t>(put_text(o, "  10\n") - text);
  }
};
FACE_HEAD face_head;

// What follows each of a 3DFACE's twelve coordinates, as whole words (the
// writer moves on by the length, 6, or 1 after the last).
constexpr char FACE_GROUP_CODES[12][8] = {"\n  20\n", "\n  30\n", "\n  11\n", "\n  21\n", "\n  31\n", "\n  12\n",
                                          "\n  22\n", "\n  32\n", "\n  13\n", "\n  23\n", "\n  33\n", "\n"};

char* put_dxf_number(char* out, double v) {
  return dxf_numbers.put(out, v, decimals,
                         [](char* o, double x) { return format_dxf_number(o, export_text.limit(), x); });
}

char* put_raw_number(char* out, double v) {
  return raw_numbers.put(out, v, 0, [](char* o, double x) { return format_fixed(o, export_text.limit(), x, 4); });
}

// "x y z" of a RAW corner and the character after it.
char* put_raw_corner(char* out, const VEC3& c, char after) {
  out = put_raw_number(out, c.x);
  *out++ = ' ';
  out = put_raw_number(out, c.y);
  *out++ = ' ';
  out = put_raw_number(out, c.z);
  *out++ = after;
  return out;
}

}  // namespace

void flush_export_text() { export_text.flush(); }

void write_dxf_layer_group() {
  if (!export_file) return;
  export_text.end_entity(put_layer_group(export_text.begin_entity()));
}

void write_dxf_point_groups(const char* suffix, const VEC3& point) {
  if (!export_file) return;
  char* o = export_text.begin_entity();
  const double xyz[3] = {point.x, point.y, point.z};
  for (int k = 0; k < 3; ++k) {
    const char code[5] = {' ', ' ', static_cast<char>('1' + k), suffix[0], '\n'};
    o = put_text(o, code, sizeof code);
    o = put_dxf_number(o, xyz[k]);
    *o++ = '\n';
  }
  export_text.end_entity(o);
}

void write_dxf_3dface(const VEC3& p0, const VEC3& p1, const VEC3& p2, const VEC3& p3) {
  if (!export_file) return;
  if (face_head.layer != export_layer || !export_text.gathering) face_head.make();
  char* o = put_text(export_text.begin_entity(), face_head.text, face_head.length);
  const double xyz[12] = {p0.x, p0.y, p0.z, p1.x, p1.y, p1.z, p2.x, p2.y, p2.z, p3.x, p3.y, p3.z};
  for (int k = 0; k < 12; ++k) {
    o = put_dxf_number(o, xyz[k]);
    std::memcpy(o, FACE_GROUP_CODES[k], 8);
    o += k < 11 ? 6 : 1;
  }
  export_text.end_entity(o);
}

void write_raw_triangle(const VEC3& a, const VEC3& b, const VEC3& c) {
  if (!export_file) return;
  char* o = put_raw_corner(export_text.begin_entity(), a, ' ');
  o = put_raw_corner(o, b, ' ');
  export_text.end_entity(put_raw_corner(o, c, '\n'));
}

void write_raw_quad(const VEC3& p0, const VEC3& p1, const VEC3& p2, const VEC3& p3) {
  if (!export_file) return;
  char* o = put_raw_corner(export_text.begin_entity(), p0, ' ');
  o = put_raw_corner(o, p1, ' ');
  o = put_raw_corner(o, p2, '\n');
  o = put_raw_corner(o, p2, ' ');
  o = put_raw_corner(o, p3, ' ');
  export_text.end_entity(put_raw_corner(o, p0, '\n'));
}

// The export being written beside the file it will replace.
static DOS_REPLACEMENT export_replacement;

// The old file, when there is one, is what the failure left.
static void report_export_failure(const char* path) {
  show_message("\nError: Creating <%s>!", path);
  if (dos_file_exists(path)) show_message("\nThe file there is kept as it was.");
}

FILE* open_export_file(const char* path) {
  export_text.failed = false;
  FILE* f = dos_replace_begin(export_replacement, path, DOS_REPLACE_FOLLOW_LINK);
  if (!f) report_export_failure(path);
  return f;
}

void fail_export_file() { export_text.failed = true; }

// WORK_DIR \ work_name . ext, opened for writing; null after the message.
static FILE* create_export_file(const char* ext, char* path, size_t size) {
  std::snprintf(path, size, "%s\\%s.%s", work_dir, work_name, ext);
  FILE* f = open_export_file(path);
  if (!f) return nullptr;
  // The entities' text is gathered apart; the stream holds the tables.
  static char buffer[1 << 16];
  std::setvbuf(f, buffer, _IOFBF, sizeof buffer);
  export_text.gathering = true;
  return f;
}

int close_export_file(const char* path) {
  export_text.flush();
  if (!export_text.writer.stop()) export_text.failed = true;
  const bool write_failed = std::ferror(export_file) != 0 || export_text.failed;
  export_text.gathering = false;
  export_text.failed = false;
  face_head.layer = -1;
  export_file = nullptr;
  if (write_failed) {
    dos_replace_abandon(export_replacement);
  } else if (dos_replace_commit(export_replacement) == 0) {
    return 1;
  }
  report_export_failure(path);
  return 0;
}

static void visit_layer_objects(int layer) {
  export_layer = layer;
  face_head.make();
  face_head.layer = layer;
  for (OBJ_NODE* node = layer_table[layer].head; node; node = node->next) {
    // The nodes and their records lie all over the heap: the next record is
    // fetched while this one is written.
    if (node->next) {
      __builtin_prefetch(node->next->record);
      __builtin_prefetch(static_cast<const char*>(node->next->record) + 64);
      if (node->next->next) __builtin_prefetch(node->next->next);
    }
    visit_object(node);
  }
}

static const char DXF_TABLES_HEAD[] =
    "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nTABLES\n"
    "  0\nTABLE\n  2\nVPORT\n  70\n0\n  0\nENDTAB\n"
    "  0\nTABLE\n  2\nLTYPE\n 70\n     1\n"
    "  0\nLTYPE\n  2\nCONTINUOUS\n 70\n    64\n  3\nSolid Line\n 72\n    65\n 73\n     0\n 40\n0.0\n"
    "  0\nENDTAB\n"
    "  0\nTABLE\n  2\nLAYER\n  70\n";

int cmd_exportdxf() {
  pending_command = 0;
  char path[PATH_LENGTH + 1];
  export_file = create_export_file("DXF", path, sizeof path);
  if (!export_file) return 1;
  compute_output_round_step();
  std::fputs(DXF_TABLES_HEAD, export_file);
  std::fprintf(export_file, "      %d\n", layer_count);
  for (int i = 0; i < layer_count; ++i) {
    const LAYER_RECORD& l = layer_table[i];
    std::fprintf(export_file, "  0\nLAYER\n  2\n%.*s\n  70\n0\n  62\n", static_cast<int>(sizeof l.name), l.name);
    // The sign says whether the layer is on, whatever sign the colour has.
    const long long colour = l.color < 0 ? -static_cast<long long>(l.color) : l.color;
    std::fprintf(export_file, "%lld\n", (l.flags & LAYER_ON) ? colour : -colour);
    std::fputs("  6\nCONTINUOUS\n", export_file);
  }
  std::fputs("  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n", export_file);
  visit_mode = VISIT_DXF;
  for (int i = 0; i < layer_count; ++i) visit_layer_objects(i);
  visit_mode = VISIT_DRAW;
  export_text.flush();
  std::fputs("  0\nENDSEC\n  0\nEOF", export_file);
  if (close_export_file(path)) show_message("\nDXF file created <%s.DXF>!", work_name);
  return 1;
}

int cmd_exportraw() {
  pending_command = 0;
  char path[PATH_LENGTH + 1];
  export_file = create_export_file("RAW", path, sizeof path);
  if (!export_file) return 1;
  visit_mode = VISIT_RAW;
  for (int i = 0; i < layer_count; ++i) {
    if (!(layer_table[i].flags & LAYER_ON)) continue;
    export_text.flush();
    std::fprintf(export_file, "%.*s\n", static_cast<int>(sizeof layer_table[i].name), layer_table[i].name);
    visit_layer_objects(i);
  }
  visit_mode = VISIT_DRAW;
  if (close_export_file(path)) show_message("\nRAW file created <%s.RAW>!", work_name);
  return 1;
}

static int dxf_triangle(const VEC3& a, const VEC3& b, const VEC3& c) {
  write_dxf_3dface(a, b, c, c);
  return 0;
}

static int dxf_quad(const VEC3& a, const VEC3& b, const VEC3& c, const VEC3& d) {
  write_dxf_3dface(a, b, c, d);
  return 0;
}

static int raw_triangle(const VEC3& a, const VEC3& b, const VEC3& c) {
  write_raw_triangle(a, b, c);
  return 0;
}

static int raw_quad(const VEC3& a, const VEC3& b, const VEC3& c, const VEC3& d) {
  write_raw_quad(a, b, c, d);
  return 0;
}

const GEOMETRY_SINK dxf_sink = {.triangle = dxf_triangle, .quad = dxf_quad};
const GEOMETRY_SINK raw_sink = {.triangle = raw_triangle, .quad = raw_quad};
