// The texture record's stored image, the library TEXTURES.WRK (save, load,
// delete, the chooser's name list), damaged library files, the number rules
// of the part editors, and the texture declarations of the scene, rendered
// by the real POV-Ray through the bridge.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "model/visitors.h"
#include "core/byte_codec.h"
#include "render/pov_writer.h"
#include "render/render_launch.h"
#include "render/texture_editors.h"
#include "render/texture_library.h"
#include "render/texture_maker.h"
#include "render_fixture.h"
#include "texture_fixture.h"
#include "support/kvx_harness.h"

using namespace render_test;

namespace {

// Reads at a byte offset into the stored image. The offset is not checked here, so at + 4 must
// stay within the image; the tests keep to offsets inside a record of 960 bytes.
float f32_at(const std::string& image, size_t at) {
  return get_le_f32(reinterpret_cast<const unsigned char*>(image.data()) + at);
}
int32_t i32_at(const std::string& image, size_t at) {
  return get_le_i32(reinterpret_cast<const unsigned char*>(image.data()) + at);
}
// Goes through the codec's byte reader and not a cast pointer: the doubles of the record are not
// all aligned, the first vector for example starts at 556, which is no multiple of 8.
double f64_at(const std::string& image, size_t at) {
  return get_le_f64(reinterpret_cast<const unsigned char*>(image.data()) + at);
}

// The names of TEXTURE.TMP's records (21 bytes each), from the start.
std::vector<std::string> list_names(const std::string& bytes) {
  // A rest shorter than 21 bytes is ignored. Each name is built from a C string and so ends at its
  // first NUL: padding behind it is dropped, and an empty entry gives an empty name without ending
  // the list.
  std::vector<std::string> names;
  for (size_t at = 0; at + 21 <= bytes.size(); at += 21) names.emplace_back(bytes.c_str() + at);
  return names;
}

// Steps through the file in whole records and decodes each one, so the names have passed the same
// cutting as in the program. A cut-off record at the end is ignored: 2020 bytes give two names,
// and the last 100 bytes none.
std::vector<std::string> library_names(const std::string& bytes) {
  std::vector<std::string> names;
  for (size_t at = 0; at + TEXTURE_RECORD_SIZE <= bytes.size(); at += TEXTURE_RECORD_SIZE) {
    TEXTURE_RECORD r;
    decode_texture_record(r, reinterpret_cast<const unsigned char*>(bytes.data()) + at);
    names.emplace_back(r.name);
  }
  return names;
}

// The default image byte for byte at the offsets of the stored layout.
TEST(TextureRecord, DefaultImageLayout) {
  // An empty name makes the byte at offset 0 a NUL, which the byte table below checks along with
  // the other defaults.
  TEXTURE_RECORD r = named("");
  std::string image = image_of(r);
  // Fatal on purpose: the reads below use fixed offsets, and the last of them, the third double of
  // the vector at 936, ends exactly at byte 960.
  ASSERT_EQ(image.size(), 960u);
  struct F32 { size_t at; float value; };
  // Colours are four floats, 16 bytes each. The three plain colours start at 20, 36 and 52, and
  // the 20 map colours at 88, so 396 is the green of the last map colour (88 + 19 * 16 + 4) and
  // 404 its filter. The values are compared exactly, since each is stored as the same float that
  // the literal gives.
  const F32 floats[] = {{20, 1.0f},  {32, 0.0f},   {52, 1.0f},  {88, 1.0f},   {100, 0.0f}, {404, 0.0f},
                        {396, 1.0f}, {528, 0.5f},  {532, 2.0f}, {660, 0.5f},  {664, 2.0f}, {700, 5.0f},
                        {776, 0.6f}, {780, 1.0f},  {788, 0.1f}, {800, 40.0f}, {808, 0.05f}, {816, 1.0f}};
  for (const F32& f : floats) EXPECT_EQ(f32_at(image, f.at), f.value) << "float at " << f.at;
  struct I32 { size_t at; int32_t value; };
  const I32 ints[] = {{72, 6}, {80, 0}, {512, 1}, {516, 6}, {672, 6}, {676, 1}, {820, 0}};
  for (const I32& i : ints) EXPECT_EQ(i32_at(image, i.at), i.value) << "int at " << i.at;
  struct BYTE { size_t at; int value; };
  const BYTE bytes[] = {{68, 0}, {551, 2}, {552, 0}, {628, 0}, {693, 2}, {824, 0}, {0, 0}, {825, 0}};
  for (const BYTE& b : bytes) EXPECT_EQ(static_cast<unsigned char>(image[b.at]), b.value) << "byte at " << b.at;
  // The record holds three transforms, each stored as translate, rotate and scale of three
  // doubles: from 556 for the pigment, from 704 for the normal and from 888 for the whole texture.
  // Scales default to 1, the other two to 0, which is why these two lists are checked against
  // different values.
  const size_t scales[] = {604, 752, 936};
  for (size_t at : scales)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(f64_at(image, at + 8 * k), 1.0) << "scale at " << at;
  const size_t zero_vectors[] = {556, 580, 704, 728, 888, 912};
  for (size_t at : zero_vectors)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(f64_at(image, at + 8 * k), 0.0) << "vector at " << at;
}

// Every field goes to its own place and comes back; texts end at their NUL.
TEST(TextureRecord, FieldsRoundTripAtTheirOffsets) {
  // The values differ from the defaults and stand mostly at the ends of arrays or in the middle of
  // vectors, so that a field written with a wrong stride or to a neighbour's place shows up.
  TEXTURE_RECORD r = named("Abc");
  r.pigment.kind = 3;
  r.pigment.pattern = 11;
  r.pigment.map_colors[19].filter = 0.25f;
  r.pigment.map_positions[19] = 0.75f;
  r.pigment.map_used[19] = 1;
  r.pigment.flags = 0x16;
  std::snprintf(r.pigment.image_file, sizeof r.pigment.image_file, "PIC.GIF");
  r.pigment.transform.scale.z = 3.5;
  r.normal.kind = 6;
  r.normal.use_index = 1;
  std::snprintf(r.normal.bump_file, sizeof r.normal.bump_file, "BUMP.TGA");
  r.normal.transform.rotate.y = 45.0;
  r.finish.switches = 0x1FF;
  r.finish.refraction_value_2 = 1.33f;
  r.kind = 2;
  std::snprintf(r.texture_name_3, sizeof r.texture_name_3, "Jade");
  r.transform.translate.x = -2.0;
  std::string image = image_of(r);
  // The length is given to the string explicitly so that the NUL takes part in the comparison;
  // without it the literal would end before the NUL, and an unterminated name would pass.
  EXPECT_EQ(image.substr(0, 4), std::string("Abc\0", 4));
  EXPECT_EQ(image[68], 3);
  EXPECT_EQ(i32_at(image, 72), 11);
  // Entry 19 of the colour map, fourth float: 88 + 304 + 12 = 404. In the same way the last
  // position lies at 408 + 76 = 484, and the last used mark at 488 + 19 = 507, just in front of
  // the flags at 508.
  EXPECT_EQ(f32_at(image, 88 + 19 * 16 + 12), 0.25f);
  EXPECT_EQ(f32_at(image, 408 + 19 * 4), 0.75f);
  EXPECT_EQ(image[488 + 19], 1);
  EXPECT_EQ(static_cast<unsigned char>(image[508]), 0x16);
  EXPECT_EQ(image.substr(536, 8), std::string("PIC.GIF\0", 8));
  EXPECT_EQ(f64_at(image, 604 + 16), 3.5);
  EXPECT_EQ(image[628], 6);
  EXPECT_EQ(image[697], 1);
  EXPECT_EQ(image.substr(680, 9), std::string("BUMP.TGA\0", 9));
  EXPECT_EQ(f64_at(image, 728 + 8), 45.0);
  EXPECT_EQ(i32_at(image, 820), 0x1FF);
  EXPECT_EQ(f32_at(image, 816), 1.33f);
  EXPECT_EQ(image[824], 2);
  EXPECT_EQ(image.substr(865, 5), std::string("Jade\0", 5));
  EXPECT_EQ(f64_at(image, 888), -2.0);
  // Decoding and encoding again must give the same 960 bytes. This also covers the fields that
  // have no check of their own above, as a field lost or moved by either direction changes the
  // second image.
  TEXTURE_RECORD back;
  decode_texture_record(back, reinterpret_cast<const unsigned char*>(image.data()));
  EXPECT_EQ(image_of(back), image);
}

// A library written by another tool: texts without their NUL are cut to
// their fields, never read beyond them.
TEST(TextureRecord, TextsWithoutNulAreCut) {
  // No byte of this image is NUL, so the decoder has to set each terminator itself. A name field
  // of 20 bytes keeps 19 characters, a file name field of 13 keeps 12.
  std::string image(960, 'Q');
  TEXTURE_RECORD r;
  decode_texture_record(r, reinterpret_cast<const unsigned char*>(image.data()));
  EXPECT_EQ(std::string(r.name), std::string(19, 'Q'));
  EXPECT_EQ(std::string(r.texture_name_1), std::string(19, 'Q'));
  EXPECT_EQ(std::string(r.pigment.image_file), std::string(12, 'Q'));
  EXPECT_EQ(std::string(r.normal.bump_file), std::string(12, 'Q'));
}

// Gives each test a directory of its own with a TEXTURES.DAT of two predefined names, but no
// TEXTURES.WRK: a test that wants a library writes it with write_library, and the tests of a
// missing library rely on its absence. The program keeps its list file and current name in
// globals, so both are reset around each test.
class TextureLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short: the support directory's path must fit its 99 characters.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Only the first 24 characters of the test's name go into the path. Tests on this fixture and
    // on those derived from it must therefore differ within these characters, or two of them
    // running side by side would share one directory.
    root_ = KVX_SCRATCH_DIR "/test_tmp/tx/" + name.substr(0, 24);
    // The 8 is the length of "/SUPPORT", and the strict comparison leaves room for the NUL. It is
    // checked before the environment starts, so a scratch path that is too long fails here with a
    // clear message and not later through a cut-off path.
    ASSERT_LT(root_.size() + 8, sizeof support_dir);
    start_render_environment(root_);
    // These two names are what the list tests expect behind the library's own, and Jade is the
    // predefined name that the declaration tests use.
    write_text_file(root_ + "/SUPPORT/TEXTURES.DAT", "Jade\nWhite_Marble\n");
    current_texture_name[0] = '\0';
  }
  void TearDown() override {
    // build_texture_list leaves its file open in a global. It is closed here, and pointer and flag
    // are cleared together, so that a later test in the same process does not meet a closed file
    // that still counts as open.
    if (texture_list_file) std::fclose(texture_list_file);
    texture_list_file = nullptr;
    texture_list_open = 0;
    stop_render_environment();
  }
  std::string library() const { return root_ + "/SUPPORT/TEXTURES.WRK"; }
  // Replaces the whole library with the records in the order given. That order matters to the
  // declaration tests, because textures are declared in library order, apart from those pulled
  // forward by a texture that names them.
  void write_library(const std::vector<TEXTURE_RECORD>& records, const std::string& tail = "") {
    std::string bytes;
    for (const TEXTURE_RECORD& r : records) bytes += image_of(r);
    write_text_file(library(), bytes + tail);
  }
  // The program still holds the list file open, so its buffered output is flushed before the file
  // is read by its path. The checks are EXPECT because ASSERT cannot be used in a function that
  // returns a value; with a null file fflush flushes all output streams, and the test goes on to
  // report the failure.
  std::string list_bytes() {
    EXPECT_TRUE(texture_list_open);
    EXPECT_NE(texture_list_file, nullptr);
    std::fflush(texture_list_file);
    return read_file(root_ + "/TEXTURE.TMP");
  }
  std::string root_;
};

TEST_F(TextureLibrary, SaveReplacesInPlaceIgnoringCaseAndAppendsNewNames) {
  write_library({named("Alpha"), named("Beta"), named("Gamma")});
  // Differs from the stored "Beta" only in letter case, so it must take over that record's place,
  // and the library then spells the name the new way.
  TEXTURE_RECORD beta = named("BETA");
  beta.pigment.colors[0].red = 0.5f;
  save_texture_record(beta);
  EXPECT_STREQ(current_texture_name, "BETA");
  save_texture_record(named("Delta"));
  std::string bytes = read_file(library());
  // Three records and the appended Delta. A size of five records would mean that BETA had been
  // appended too, and not put in the place of Beta.
  ASSERT_EQ(bytes.size(), 4u * 960);
  EXPECT_EQ(library_names(bytes), (std::vector<std::string>{"Alpha", "BETA", "Gamma", "Delta"}));
  TEXTURE_RECORD got;
  ASSERT_EQ(load_texture_record(got, "beta"), 1);
  EXPECT_EQ(got.pigment.colors[0].red, 0.5f);
  EXPECT_EQ(load_texture_record(got, "Bet"), 0) << "a beginning of a name matches nothing";
}

TEST_F(TextureLibrary, DeleteRemovesEveryRecordOfTheName) {
  write_library({named("Twice"), named("Other"), named("twice")});
  // The current name is spelled differently from the name deleted below: clearing it has to ignore
  // case, just as the search for the two records does.
  std::snprintf(current_texture_name, sizeof current_texture_name, "Twice");
  delete_texture_record("TWICE");
  EXPECT_STREQ(current_texture_name, "");
  EXPECT_EQ(library_names(read_file(library())), (std::vector<std::string>{"Other"}));
  // The work file of the deletion must not stay behind once the library has its new content.
  EXPECT_FALSE(std::filesystem::exists(root_ + "/SUPPORT/WORK.TMP"));
}

TEST_F(TextureLibrary, DeleteWithoutALibraryDoesNothing) {
  // Here the current name is the very one to be deleted, and still it stays: without a library
  // nothing is deleted, so nothing is cleared. The call must not create the library file either.
  std::snprintf(current_texture_name, sizeof current_texture_name, "Kept");
  delete_texture_record("Kept");
  EXPECT_STREQ(current_texture_name, "Kept");
  EXPECT_FALSE(std::filesystem::exists(library()));
}

// Library names first, then the predefined ones: each line cut to 20
// characters, an empty line an empty name, a last line without its line end
// kept whole, a CR of a DOS line end dropped.
TEST_F(TextureLibrary, NameListFromLibraryThenPredefinedNames) {
  write_library({named("Mine"), named("Yours")});
  // The four lines cover a DOS line end, an empty line, a name of more than 20 characters and a
  // last line without a line end. The long one is cut to "A_Very_Long_Texture_", exactly 20
  // characters, which with its NUL fills an entry of 21 bytes.
  write_text_file(root_ + "/SUPPORT/TEXTURES.DAT", "Jade\r\n\nA_Very_Long_Texture_Name_Indeed\nLast");
  ASSERT_EQ(build_texture_list(), 1);
  EXPECT_EQ(list_names(list_bytes()),
            (std::vector<std::string>{"Mine", "Yours", "Jade", "", "A_Very_Long_Texture_", "Last"}));
  // Checked apart from the names, since list_names would pass over a rest of less than one entry:
  // six names must take 126 bytes and no more.
  EXPECT_EQ(list_bytes().size(), 6u * 21);
}

TEST_F(TextureLibrary, NameListCreatesAMissingLibraryAndNeedsTexturesDat) {
  ASSERT_EQ(build_texture_list(), 1);
  EXPECT_TRUE(std::filesystem::exists(library()));
  EXPECT_EQ(read_file(library()).size(), 0u);
  EXPECT_EQ(list_names(list_bytes()), (std::vector<std::string>{"Jade", "White_Marble"}));
  // The list of the first call is closed by hand so that the second call starts from the closed
  // state. The flag checked at the end then shows whether the failed call left a list marked open.
  std::fclose(texture_list_file);
  texture_list_file = nullptr;
  texture_list_open = 0;
  std::filesystem::remove(root_ + "/SUPPORT/TEXTURES.DAT");
  EXPECT_EQ(build_texture_list(), 0);
  EXPECT_EQ(texture_list_open, 0);
}

// Damaged libraries: every one is listed, searched and saved into without a
// crash, and only whole records count.
TEST_F(TextureLibrary, DamagedLibraries) {
  struct CASE {
    const char* what;
    std::string bytes;
    std::vector<std::string> names;  // the list's library part
  };
  // 960 bytes without any NUL, so the name can only end where the decoder cuts it, after 19
  // characters.
  std::string no_nul(960, 'Z');
  std::string nan_record = image_of(named("NaNs"));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The same four bytes go over fields of different types. At 20 and 776 they make a float that is
  // no number; at 72, 516 and 820 they land on whole numbers and give odd values there; at 604
  // they hit the low half of a double, which stays finite and close to 1.
  for (size_t at : {20u, 72u, 516u, 604u, 776u, 820u}) std::memcpy(&nan_record[at], &nan, 4);
  const CASE cases[] = {
      {"empty", "", {}},
      {"shorter than a record", std::string(500, '\x7F'), {}},
      {"a cut-off record at the end", image_of(named("One")) + image_of(named("Two")) + std::string(100, 'x'),
       {"One", "Two"}},
      {"a name without its NUL", no_nul, {std::string(19, 'Z')}},
      {"not-a-number fields", nan_record, {"NaNs"}},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    write_text_file(library(), c.bytes);
    ASSERT_EQ(build_texture_list(), 1);
    // The list holds the library's whole records first and then the two names of TEXTURES.DAT.
    // Damage in the library must not keep the predefined names out.
    std::vector<std::string> expected = c.names;
    expected.push_back("Jade");
    expected.push_back("White_Marble");
    EXPECT_EQ(list_names(list_bytes()), expected);
    TEXTURE_RECORD r;
    EXPECT_EQ(load_texture_record(r, "Missing"), 0);
    // A new record lands behind the last whole one, over any cut-off part.
    save_texture_record(named("New"));
    std::string after = read_file(library());
    // Integer division rounds down to whole records. For the case of two records and 100 stray
    // bytes, 2020 / 960 * 960 is 1920, so the file must have 2880 bytes afterwards, the stray
    // bytes overwritten. For 500 bytes it is 0, and the new record becomes the first.
    size_t whole = c.bytes.size() / 960 * 960;
    ASSERT_EQ(after.size(), whole + 960);
    EXPECT_EQ(library_names(after).back(), "New");
    // The older records must keep their bytes exactly. Decoding and encoding them again while
    // saving would fail here for the not-a-number case, because decoding puts defaults in place of
    // such floats.
    EXPECT_EQ(after.substr(0, whole), c.bytes.substr(0, whole));
  }
}

// ---- declarations ------------------------------------------------------------

class TextureDeclarations : public TextureLibrary {
 protected:
  // Points the program's global export file at a temporary file, lets the writer run and returns
  // the text. read_and_close closes the file, so the global is cleared and no closed handle is
  // left in it. The other tests use this text as their expected value, so its exact form is pinned
  // only by the tests that compare it with literals. It must not be called while an export is
  // under way, as it takes over that global.
  std::string declare(const TEXTURE_RECORD& r) {
    export_file = std::tmpfile();
    write_texture_declare(r);
    std::string out = read_and_close(export_file);
    export_file = nullptr;
    return out;
  }
  // Same redirection as in declare, but the text depends on the library file on disk and on the
  // layers and objects of the current model, so both must be set up first.
  std::string used() {
    export_file = std::tmpfile();
    write_used_textures();
    std::string out = read_and_close(export_file);
    export_file = nullptr;
    return out;
  }
};

TEST_F(TextureDeclarations, PlainDefaultTexture) {
  // Only the pigment appears: a normal of kind 0, a finish without switches and a transform at its
  // defaults write nothing. The text starts with two line ends and has none at its end, so
  // expected scenes can be built by joining the results of declare.
  EXPECT_EQ(declare(named("Plain")),
            "\n\n#declare Plain = texture {\n    pigment { color rgbf<1, 1, 1, 0>\n    }\n}");
}

TEST_F(TextureDeclarations, EveryPartInItsOrder) {
  TEXTURE_RECORD r = named("Full");
  TEX_PIGMENT& p = r.pigment;
  p.kind = 3;
  p.pattern = 2;
  p.gradient_axis = 1;
  // The used entries are 0 and 3, with a gap between them. The map must list just these two, in
  // order, the first with its default position 0 and default white.
  p.map_used[0] = 1;
  p.map_used[3] = 1;
  p.map_positions[3] = 0.5f;
  p.map_colors[3] = RGBF_COLOR{0.25f, 0.5f, 0.75f, 0.125f};
  p.flags = TEX_FLAG_TURBULENCE | TEX_FLAG_FREQUENCY | TEX_FLAG_PHASE;
  p.turbulence = 0.3f;
  p.frequency = 3;
  p.phase = 0.5f;
  // Not equal to 1 by a tiny amount, so the scale line is written, although the number formatting
  // then rounds it to 1. The decision rests on the stored value, not on the printed text.
  p.transform.scale = VEC3{1.0, 1.0, 1.0000001};
  p.transform.translate = VEC3{0.0, 2.0, 0.0};
  TEX_NORMAL& n = r.normal;
  n.kind = 1;
  n.ripples = 0.4f;
  // No phase flag here, unlike the pigment: the normal's text has no phase line. Each part writes
  // only the modifiers that its own flags switch on.
  n.flags = TEX_FLAG_TURBULENCE | TEX_FLAG_FREQUENCY;
  n.frequency = 7;
  n.turbulence = 0.1f;
  // The order of the switches here has no effect; the writer has its own: diffuse, ambient, phong,
  // metallic. Only phong gets a value below, so 0.6, 0.1 and the size 40 are the record's
  // defaults.
  r.finish.switches = FINISH_AMBIENT | FINISH_PHONG | FINISH_METALLIC | FINISH_DIFFUSE;
  r.finish.phong = 0.9f;
  r.transform.rotate = VEC3{0.0, 90.0, 0.0};
  EXPECT_EQ(declare(r),
            "\n\n#declare Full = texture {"
            "\n    pigment { gradient y"
            "\n        color_map {"
            "\n            [0  color rgbf<1, 1, 1, 0>]"
            "\n            [0.5  color rgbf<0.25, 0.5, 0.75, 0.125>]"
            "\n        }"
            "\n        turbulence 0.3\n        octaves 6\n        omega 0.5\n        lambda 2"
            "\n        frequency 3\n        phase 0.5"
            "\n        scale <1, 1, 1>"
            "\n        translate <0, 2, 0>"
            "\n    }"
            "\n    normal {\n        ripples 0.4"
            "\n        turbulence 0.1\n        octaves 6\n        omega 0.5\n        lambda 2"
            "\n        frequency 7"
            "\n    }"
            "\n    finish {\n        diffuse 0.6\n        ambient 0.1\n        phong 0.9  phong_size 40"
            "\n        metallic\n    }"
            "\n    rotate <0, 90, 0>"
            "\n}");
}

TEST_F(TextureDeclarations, KindsAndPigmentForms) {
  struct CASE {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing. Each one changes a
    // fresh default record named T, so a case lists only what differs from the plain texture.
    void (*change)(TEXTURE_RECORD&);
    const char* expected;
  };
  const CASE cases[] = {
      {"tiles: the texture's own parts in an inner texture", [](TEXTURE_RECORD& r) {
         // For kind 1 the record's pigment, finish and transform move into the first tile, and the
         // named texture becomes the second. The scale therefore acts on the first tile alone, not
         // on the whole.
         r.kind = 1;
         std::snprintf(r.texture_name_1, 20, "Jade");
         r.finish.switches = FINISH_AMBIENT;
         r.transform.scale = VEC3{2.0, 2.0, 2.0};
       },
       "\n\n#declare T = texture {\n    tiles { texture {\n    pigment { color rgbf<1, 1, 1, 0>\n    }"
       "\n    finish {\n        ambient 0.1\n    }\n    scale <2, 2, 2>\n    }"
       "\n    tile2 texture { Jade } }\n}"},
      {"layered over two: the list of layers", [](TEXTURE_RECORD& r) {
         // For kind 2 the named textures follow behind the closing brace of the record's own
         // texture, the second name before the third.
         r.kind = 2;
         std::snprintf(r.texture_name_2, 20, "Jade");
         std::snprintf(r.texture_name_3, 20, "Cork");
       },
       "\n\n#declare T = texture {\n    pigment { color rgbf<1, 1, 1, 0>\n    }\n}"
       "\n    texture { Jade }\n    texture { Cork }"},
      {"layered over one", [](TEXTURE_RECORD& r) {
         r.kind = 2;
         std::snprintf(r.texture_name_2, 20, "Jade");
       },
       "\n\n#declare T = texture {\n    pigment { color rgbf<1, 1, 1, 0>\n    }\n}\n    texture { Jade }"},
      {"layered without a second texture is plain", [](TEXTURE_RECORD& r) {
         // The third name counts only when the second is set: alone it is ignored, and the texture
         // is written as if it had no layers.
         r.kind = 2;
         std::snprintf(r.texture_name_3, 20, "Cork");
       },
       "\n\n#declare T = texture {\n    pigment { color rgbf<1, 1, 1, 0>\n    }\n}"},
      {"three colours tile as hexagons", [](TEXTURE_RECORD& r) {
         // The colours are white by default. Taking the red from the second and the green from the
         // third makes them differ, so a swapped order would show in the text.
         r.pigment.kind = 2;
         r.pigment.colors[1].red = 0.0f;
         r.pigment.colors[2].green = 0.0f;
       },
       "\n\n#declare T = texture {\n    pigment { hexagon color rgbf<1, 1, 1, 0> color rgbf<0, 1, 1, 0>"
       " color rgbf<1, 0, 1, 0>\n    }\n}"},
      {"checker of two", [](TEXTURE_RECORD& r) { r.pigment.kind = 1; },
       "\n\n#declare T = texture {\n    pigment { checker color rgbf<1, 1, 1, 0> color rgbf<1, 1, 1, 0>"
       "\n    }\n}"},
      {"pattern without used entries has no colour map", [](TEXTURE_RECORD& r) {
         // The pattern is left at its default, 6, which is written as marble. Since no map entry
         // is used the colour_map block is missing altogether, not written empty, while the
         // frequency keeps its default 1.
         r.pigment.kind = 3;
         r.pigment.flags = TEX_FLAG_FREQUENCY;
       },
       "\n\n#declare T = texture {\n    pigment { marble\n        frequency 1\n    }\n}"},
      {"agate and mandel words", [](TEXTURE_RECORD& r) {
         r.pigment.kind = 3;
         r.pigment.pattern = 3;
         r.pigment.agate_turbulence = 0.5f;
         r.pigment.map_used[4] = 1;
       },
       "\n\n#declare T = texture {\n    pigment { agate   agate_turb 0.5\n        color_map {"
       "\n            [0  color rgbf<1, 1, 1, 0>]\n        }\n    }\n}"},
      {"image map", [](TEXTURE_RECORD& r) {
         // Kind 9 gives the same image_map form as the kind 4 of the cases below. The value 2
         // behind interpolate is the record's default, as this case only switches interpolation
         // on.
         r.pigment.kind = 9;
         r.pigment.image_type = 1;
         r.pigment.once = 1;
         r.pigment.map_type = 2;
         r.pigment.interpolate_on = 1;
         std::snprintf(r.pigment.image_file, 13, "SKY.TGA");
       },
       "\n\n#declare T = texture {\n    pigment {\n        image_map {\n            tga \"SKY.TGA\" once"
       "\n            map_type 2\n            interpolate 2\n        }\n    }\n}"},
      {"image map of a mapping type it refuses is planar", [](TEXTURE_RECORD& r) {
         // Mapping type 3 is replaced by 0, whereas type 2 above is kept: the map_type line is
         // always written for an image map here, so a refused type needs a value in its place.
         r.pigment.kind = 4;
         r.pigment.map_type = 3;
         std::snprintf(r.pigment.image_file, 13, "SKY.GIF");
       },
       "\n\n#declare T = texture {\n    pigment {\n        image_map {\n            gif \"SKY.GIF\""
       "\n            map_type 0\n        }\n    }\n}"},
      {"image map of an interpolation it refuses goes without one", [](TEXTURE_RECORD& r) {
         r.pigment.kind = 4;
         r.pigment.interpolate_on = 1;
         r.pigment.interpolate = 7;
         std::snprintf(r.pigment.image_file, 13, "SKY.GIF");
       },
       "\n\n#declare T = texture {\n    pigment {\n        image_map {\n            gif \"SKY.GIF\""
       "\n            map_type 0\n        }\n    }\n}"},
      {"image map of type dump left out", [](TEXTURE_RECORD& r) {
         // The image becomes a comment in the scene, but the pigment block stays and its
         // turbulence lines are still written, with their default values.
         r.pigment.kind = 4;
         r.pigment.image_type = 3;
         r.pigment.flags = TEX_FLAG_TURBULENCE;
         std::snprintf(r.pigment.image_file, 13, "SKY.DMP");
       },
       "\n\n#declare T = texture {\n    pigment {"
       "\n        // image_map of dump file \"SKY.DMP\" left out: POV-Ray 3.7 cannot read it"
       "\n        turbulence 0\n        octaves 6\n        omega 0.5\n        lambda 2\n    }\n}"},
      {"image map of type iff left out", [](TEXTURE_RECORD& r) {
         r.pigment.kind = 4;
         r.pigment.image_type = 2;
         std::snprintf(r.pigment.image_file, 13, "SKY.IFF");
       },
       "\n\n#declare T = texture {\n    pigment {"
       "\n        // image_map of iff file \"SKY.IFF\" left out: POV-Ray 3.7 cannot read it\n    }\n}"},
      {"bump map keeps a mapping type it takes", [](TEXTURE_RECORD& r) {
         // A bump map keeps type 4, and its size 5 is the default of the record. The use_index and
         // once marks must be 1 to appear.
         r.normal.kind = 6;
         r.normal.image_type = 0;
         r.normal.map_type = 4;
         r.normal.use_index = 1;
         r.normal.once = 1;
         std::snprintf(r.normal.bump_file, 13, "B.GIF");
       },
       "\n\n#declare T = texture {\n    pigment { color rgbf<1, 1, 1, 0>\n    }\n    normal {"
       "\n        bump_map {\n            gif \"B.GIF\" once\n            use_index\n            bump_size 5"
       "\n            map_type 4\n        }\n    }\n}"},
      {"bump map of type dump: the normal left out", [](TEXTURE_RECORD& r) {
         // An image type of 7 is reported as a dump file, like 3 in the pigment. Unlike the
         // pigment, the normal loses its whole block, so its turbulence flag must leave no lines
         // either.
         r.normal.kind = 6;
         r.normal.image_type = 7;
         r.normal.flags = TEX_FLAG_TURBULENCE;
         std::snprintf(r.normal.bump_file, 13, "B.DMP");
       },
       "\n\n#declare T = texture {\n    pigment { color rgbf<1, 1, 1, 0>\n    }"
       "\n    // bump_map of dump file \"B.DMP\" left out: POV-Ray 3.7 cannot read it\n}"},
      {"normal of no known kind left out", [](TEXTURE_RECORD& r) {
         r.normal.kind = 7;
         r.normal.flags = TEX_FLAG_TURBULENCE;
       },
       "\n\n#declare T = texture {\n    pigment { color rgbf<1, 1, 1, 0>\n    }\n}"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    // A new record for each case, so that no change carries over into the next.
    TEXTURE_RECORD r = named("T");
    c.change(r);
    EXPECT_EQ(declare(r), c.expected);
  }
}

// Declared once, in library order, when a visible layer or an object of a
// visible layer names it, each after the textures it names; hidden layers
// do not count.
TEST_F(TextureDeclarations, UsedTexturesOfTheVisibleModel) {
  // InnerOnly is named by no layer and no object, only by this texture, so it can reach the scene
  // only through it.
  TEXTURE_RECORD tiles = named("TileUser");
  tiles.kind = 1;
  std::snprintf(tiles.texture_name_1, 20, "InnerOnly");
  write_library({named("ByObject"), named("Hidden"), named("InnerOnly"), tiles, named("ByLayer"), named("")});
  int shown = add_layer("SHOWN", LAYER_ON);
  // The layer writes the name in small letters and an object below writes it as the library does.
  // Both mean one record, which must be declared once.
  std::snprintf(layer_table[shown].texture, sizeof layer_table[shown].texture, "bylayer");
  OBJ_NODE* a = add_primitive(primitive(PRIM_SPHERE, VEC3{}));
  std::snprintf(a->texture, sizeof a->texture, "ByLayer");
  OBJ_NODE* b = add_primitive(primitive(PRIM_SPHERE, VEC3{}));
  std::snprintf(b->texture, sizeof b->texture, "BYOBJECT");
  OBJ_NODE* t = add_primitive(primitive(PRIM_SPHERE, VEC3{}));
  std::snprintf(t->texture, sizeof t->texture, "TileUser");
  // The layer added last is the current one, so the sphere that follows belongs to this hidden
  // layer. Neither the layer's texture nor the sphere's may lead to a declaration of Hidden.
  int off = add_layer("OFF", 0);
  std::snprintf(layer_table[off].texture, sizeof layer_table[off].texture, "Hidden");
  OBJ_NODE* h = add_primitive(primitive(PRIM_SPHERE, VEC3{}));
  std::snprintf(h->texture, sizeof h->texture, "Hidden");
  std::string s = used();
  // Library order, not the order in which the model names the textures: the layer's ByLayer comes
  // first in the model but last here. The record with an empty name is not declared.
  EXPECT_EQ(s, declare(named("ByObject")) + declare(named("InnerOnly")) + declare(tiles) + declare(named("ByLayer")));
  std::filesystem::remove(library());
  EXPECT_EQ(used(), "") << "no library: no declarations";
}

// A tiles texture: its own default pigment is the first tile, the texture called tile the second.
TEXTURE_RECORD tiled(const char* name, const char* tile) {
  TEXTURE_RECORD r = named(name);
  r.kind = 1;
  std::snprintf(r.texture_name_1, sizeof r.texture_name_1, "%s", tile);
  return r;
}

// A layered texture: over goes into the second name, top into the third. An empty top means a
// single layer below.
TEXTURE_RECORD layered(const char* name, const char* over, const char* top = "") {
  TEXTURE_RECORD r = named(name);
  r.kind = 2;
  std::snprintf(r.texture_name_2, sizeof r.texture_name_2, "%s", over);
  std::snprintf(r.texture_name_3, sizeof r.texture_name_3, "%s", top);
  return r;
}

// Textures named inside a used texture are declared too, however deep and
// wherever they stand in the library, each before the first that names it
// and once; names the library does not hold (predefined) are left to the
// include files, called as TEXTURES.DAT spells them, and a later record of a
// name declared already is not used.
TEST_F(TextureDeclarations, NamedTexturesComeBeforeTheirUsers) {
  TEXTURE_RECORD top = tiled("Top", "Mid");
  TEXTURE_RECORD mid = layered("Mid", "LEAF", "jade");
  TEXTURE_RECORD also = layered("Also", "Leaf");
  TEXTURE_RECORD second_leaf = named("Leaf");
  // A different colour, so that a declaration made from the second Leaf would differ in its text
  // and the comparison below would notice.
  second_leaf.pigment.colors[0].red = 0.0f;
  write_library({top, named("Unused"), mid, also, named("Leaf"), second_leaf, named("HiddenOnly")});
  add_layer("SHOWN", LAYER_ON);
  // Added in the opposite order to the library, to show that the library's order decides which of
  // the two comes first.
  for (const char* name : {"Also", "Top"}) {
    OBJ_NODE* n = add_primitive(primitive(PRIM_SPHERE, VEC3{}));
    std::snprintf(n->texture, sizeof n->texture, "%s", name);
  }
  int off = add_layer("OFF", 0);
  std::snprintf(layer_table[off].texture, sizeof layer_table[off].texture, "HiddenOnly");
  // Names in other letter case are written as the library spells them.
  EXPECT_EQ(used(), declare(named("Leaf")) + declare(layered("Mid", "Leaf", "Jade")) + declare(top) + declare(also));
}

// Textures the ray tracer cannot take as they stand: a ring of names (or a
// texture naming itself) loses the name that closes the ring, and tiles are
// not laid over a texture; the rest is declared and the scene ends.
TEST_F(TextureDeclarations, TexturesThatCannotStandAreCut) {
  write_library({layered("RingA", "RingB", "Jade"), tiled("RingB", "ringa"), tiled("Self", "Self"),
                 layered("SelfTop", "Jade", "SelfTop"), layered("OverTiles", "Tiles", "Plain"), tiled("Tiles", "Jade"),
                 named("Plain")});
  add_layer("SHOWN", LAYER_ON);
  for (const char* name : {"RingA", "Self", "SelfTop", "OverTiles"}) {
    OBJ_NODE* n = add_primitive(primitive(PRIM_SPHERE, VEC3{}));
    std::snprintf(n->texture, sizeof n->texture, "%s", name);
  }
  // RingA needs RingB first, and RingB's tile would lead back to RingA, so RingB is written as a
  // plain texture and RingA keeps both its names. OverTiles loses Tiles, and Plain moves up into
  // the freed place; left as a third name alone it would be ignored. Tiles is still declared,
  // although its only user no longer names it.
  EXPECT_EQ(used(), declare(named("RingB")) + declare(layered("RingA", "RingB", "Jade")) + declare(named("Self")) +
                        declare(layered("SelfTop", "Jade")) + declare(tiled("Tiles", "Jade")) + declare(named("Plain")) +
                        declare(layered("OverTiles", "Plain")));
}

// A library file can carry any text: only names that are words of the scene
// language and file names without quotes reach the scene (a tile that is
// no name at all is left out, as any that nothing defines).
TEST_F(TextureDeclarations, NamesThatWouldChangeTheSceneAreNotDeclared) {
  TEXTURE_RECORD bad_name = named("X=1;#fopen");
  TEXTURE_RECORD bad_tile = named("Tiled");
  // A valid name with an invalid tile: the texture itself must survive and be written without the
  // tile, which makes it equal to a plain one. The image texture below is refused as a whole,
  // because its file name holds a quote.
  bad_tile.kind = 1;
  std::snprintf(bad_tile.texture_name_1, 20, "Jade}sphere{0,9");
  TEXTURE_RECORD bad_file = named("Imaged");
  bad_file.pigment.kind = 4;
  std::snprintf(bad_file.pigment.image_file, 13, "a\"#fopen");
  write_library({bad_name, bad_tile, bad_file, named("Good")});
  add_layer("SHOWN", LAYER_ON);
  for (const char* name : {"X=1;#fopen", "Tiled", "Imaged", "Good"}) {
    OBJ_NODE* n = add_primitive(primitive(PRIM_SPHERE, VEC3{}));
    std::snprintf(n->texture, sizeof n->texture, "%s", name);
  }
  EXPECT_EQ(used(), declare(named("Tiled")) + declare(named("Good")));
  // A name, a tile and a file name are unfit here, yet the counter stands at 1, so it is not a
  // count of unfit texts in the library.
  EXPECT_EQ(rejected_texture_names, 1);
}

// ---- number rules of the part editors ----------------------------------------

TEST(TextureNumberRules, Table) {
  struct FLOAT_CASE {
    const char* text;
    float colour;
    double absolute;
  };
  // Both parsers drop the sign, and the colour is also limited to 1: "-3" gives 1 as a colour and
  // 3 as an absolute value. Text that is no finite number gives 0, and characters behind a number
  // are ignored. The fractions are exact in binary, so float and double compare equal.
  const FLOAT_CASE floats[] = {{"-3", 1.0f, 3.0},   {"0.25", 0.25f, 0.25}, {"-0.5", 0.5f, 0.5},
                               {"abc", 0.0f, 0.0},  {"nan", 0.0f, 0.0},    {"1e999", 0.0f, 0.0},
                               {" 0.75x", 0.75f, 0.75}};
  for (const FLOAT_CASE& c : floats) {
    EXPECT_EQ(parse_color_component(c.text), c.colour) << c.text;
    EXPECT_EQ(parse_absolute(c.text), c.absolute) << c.text;
  }
  EXPECT_EQ(parse_signed("-90"), -90.0);
  struct INT_CASE {
    const char* text;
    int octaves, whole, truncated;
  };
  // Octaves are held between 1 and 10, and a negative number gives 1 although the others drop its
  // sign: "-7.9" is 1 as octaves but 7 as a whole number. Fractions are cut, not rounded, so
  // "3.99" is 3. A number too large for an int ends at 2147483647 and does not wrap round.
  const INT_CASE ints[] = {{"0", 1, 0, 0},       {"25", 10, 25, 25},   {"6", 6, 6, 6},
                           {"-7.9", 1, 7, 7},    {"xyz", 1, 0, 0},     {"3.99", 3, 3, 3},
                           {"-99999999999", 1, 2147483647, 2147483647}};
  for (const INT_CASE& c : ints) {
    EXPECT_EQ(parse_octaves(c.text), c.octaves) << c.text;
    EXPECT_EQ(parse_whole(c.text), c.whole) << c.text;
    EXPECT_EQ(parse_truncated(c.text), c.truncated) << c.text;
  }
  EXPECT_STREQ(format_float(0.5), "0.5000");
}

// ---- rendered -------------------------------------------------------------------

// A layer texture and an object texture from the library, both declared and
// rendered by POV-Ray: the red layer and the blue-and-white object.
TEST_F(TextureDeclarations, SceneWithLayerAndObjectTexturesRenders) {
  TEXTURE_RECORD red = named("LayerRed");
  red.pigment.colors[0] = RGBF_COLOR{1.0f, 0.0f, 0.0f, 0.0f};
  red.finish.switches = FINISH_PHONG | FINISH_AMBIENT;
  red.finish.phong = 0.8f;
  red.normal.kind = 3;
  red.normal.bumps = 0.3f;
  TEXTURE_RECORD striped = named("ObjectStripes");
  striped.pigment.kind = 3;
  striped.pigment.pattern = 2;
  striped.pigment.gradient_axis = 1;
  // Entry 0 stays at its defaults, white at position 0; entry 1 is blue at position 1. The
  // gradient along y thus runs from white to blue.
  striped.pigment.map_used[0] = striped.pigment.map_used[1] = 1;
  striped.pigment.map_positions[1] = 1.0f;
  striped.pigment.map_colors[1] = RGBF_COLOR{0.0f, 0.0f, 1.0f, 0.0f};
  striped.pigment.flags = TEX_FLAG_FREQUENCY;
  striped.pigment.frequency = 4;
  striped.transform.scale = VEC3{2.0, 2.0, 2.0};
  // The striped texture comes first in the library, so its declaration must be the first in the
  // scene. The check below that it follows the banner directly depends on this order.
  write_library({striped, red});
  int csg = add_layer("CSG", LAYER_ON | LAYER_CSG_UNION);
  // The union layer carries the texture itself, and its sphere names none. The second layer is the
  // other way round, so the two ways of giving a texture are tested apart.
  std::snprintf(layer_table[csg].texture, sizeof layer_table[csg].texture, "LayerRed");
  PRIMITIVE_RECORD s = primitive(PRIM_SPHERE, VEC3{-1.5, 0, 0});
  s.radius1 = 1.2;
  add_primitive(s);
  add_layer("PLAIN", LAYER_ON);
  s.position = VEC3{1.5, 0, 0};
  OBJ_NODE* n = add_primitive(s);
  std::snprintf(n->texture, sizeof n->texture, "ObjectStripes");
  add_light(0, VEC3{5, 10, -10}, VEC3{});
  render_options.width = 96;
  render_options.height = 72;
  ASSERT_EQ(cmd_exportpov(), 1);
  std::string scene = read_file(root_ + "/SCENE/KVX.POV");
  const std::string banner = "//****************** TEXTURES *********************";
  size_t textures = scene.find(banner);
  ASSERT_NE(textures, std::string::npos);
  // The comparison with an exact position shows that nothing stands between banner and first
  // declaration. declare may be called here because the export has finished with the global file.
  EXPECT_EQ(scene.find(declare(striped)), textures + banner.size()) << scene;
  EXPECT_NE(scene.find(declare(red)), std::string::npos) << scene;
  EXPECT_NE(scene.find("\n    texture { LayerRed }\n}"), std::string::npos) << scene;
  EXPECT_NE(scene.find("texture { ObjectStripes }"), std::string::npos) << scene;
  // Writes the option file for the ray tracer and leaves its DOS path in path_buffer. The path is
  // turned into a host path straight away, for the bridge that is started with it.
  ASSERT_EQ(cmd_cml(), 1);
  std::string option_file;
  ASSERT_TRUE(dos_path_to_host(path_buffer, option_file));
  ASSERT_EQ(run_bridge(option_file), 0) << scene;
  IMAGE_INFO image = read_ppm(root_ + "/SCENE/KVX.RAW");
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.width, 96);
  EXPECT_GT(image.distinct, 30) << "the image is (nearly) blank";
  // Left half reddish (the layer texture), right half with blue (the object).
  std::string data = read_file(root_ + "/SCENE/KVX.RAW");
  // The header of the picture file has no fixed length, so the start of the pixels is counted back
  // from the end: 96 * 72 pixels of 3 bytes are 20736 bytes.
  size_t pixels = data.size() - static_cast<size_t>(96) * 72 * 3;
  auto pixel = [&](int x, int y) { return data.substr(pixels + (static_cast<size_t>(y) * 96 + x) * 3, 3); };
  long red_left = 0, blue_right = 0;
  // Only the rows from 20 to 51 of the 72 are counted, the middle band of the picture.
  for (int y = 20; y < 52; ++y)
    for (int x = 0; x < 96; ++x) {
      std::string p = pixel(x, y);
      // Stored as unsigned, because char may be signed: a bright 200 would otherwise become -56
      // and fail each of the comparisons with 80.
      unsigned char r = p[0], g = p[1], b = p[2];
      // The limits are loose, since light and bumps change the shade. A red pixel needs weak green
      // and blue, which leaves out white highlights; a blue one needs weak red, which leaves out
      // the white of the stripes.
      if (x < 48 && r > 80 && g < 40 && b < 40) ++red_left;
      if (x >= 48 && b > 80 && r < 60) ++blue_right;
    }
  EXPECT_GT(red_left, 50) << "the layer's red texture";
  EXPECT_GT(blue_right, 20) << "the object's striped texture";
}

}  // namespace

namespace {

// Texts of a work file written into the scene cannot add statements to it:
// texture names that are not words are left out, line ends in layer names
// stay inside their comment, quotes in a file name stay inside its quotes.
TEST_F(TextureDeclarations, WorkFileTextsCannotAddSceneStatements) {
  // The line end in the name would finish the comment that the layer's name is written into, and
  // the rest would be read as a statement.
  int l = add_layer("A\n#declare Injected = 1;", LAYER_ON | LAYER_CSG_UNION);
  std::snprintf(layer_table[l].texture, sizeof layer_table[l].texture, "Jade}#declare");
  OBJ_NODE* n = add_primitive(primitive(PRIM_SPHERE, VEC3{}));
  std::snprintf(n->texture, sizeof n->texture, "Jade } sphere { 0, 9");
  PRIMITIVE_RECORD hf = primitive(PRIM_HEIGHTFIELD, VEC3{});
  // The quote would end the file name early, and the backslash at the end would escape the closing
  // quote. Both become underscores in the scene.
  std::snprintf(hf.file_name, sizeof hf.file_name, "a\"#decl\\");
  hf.image_type = PRIM_IMAGE_GIF;
  OBJ_NODE* h = add_primitive(hf);
  std::snprintf(h->texture, sizeof h->texture, "Jade");
  add_triangle(VEC3{0, 0, 0}, VEC3{1, 0, 0}, VEC3{0, 1, 0}, 0);
  ASSERT_EQ(cmd_exportpov(), 1);
  std::string scene = read_file(root_ + "/SCENE/KVX.POV");
  // Searched with the line end in front, because the words themselves do appear in the scene, as
  // harmless text within the layer's comment.
  EXPECT_EQ(scene.find("\n#declare Injected"), std::string::npos) << scene;
  EXPECT_NE(scene.find("// LAYER: A_#declare Injected = 1;"), std::string::npos) << scene;
  EXPECT_EQ(scene.find("sphere { 0, 9"), std::string::npos) << scene;
  EXPECT_EQ(scene.find("}#declare"), std::string::npos) << scene;
  EXPECT_NE(scene.find("gif \"a_#decl_\""), std::string::npos) << scene;
  EXPECT_NE(scene.find("texture { Jade }"), std::string::npos) << "a plain name is still written";
  // The layer's name and the first sphere's. The height field's plain Jade is not counted.
  EXPECT_EQ(rejected_texture_names, 2);
}

}  // namespace

namespace {

// ---- damaged records ------------------------------------------------------------

// A stored number that is no number (no editor makes one) keeps the field's
// default: the editors show it and the scene gets it, never "nan" or "inf".
TEST_F(TextureDeclarations, NumbersThatAreNoNumbersKeepTheirDefaults) {
  // The record as it should look after loading. The image made from it is damaged below only in
  // numbers that this record leaves at their defaults, so the scene must come out exactly as if
  // nothing had been damaged.
  TEXTURE_RECORD shown = named("Damaged");
  shown.pigment.kind = 3;
  shown.pigment.map_used[0] = 1;
  shown.pigment.map_colors[0].red = 0.5f;
  shown.normal.kind = 3;
  shown.finish.switches = FINISH_DIFFUSE | FINISH_PHONG;
  shown.transform.scale.x = 2.0;
  std::string image = image_of(shown);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const double minus_inf = -std::numeric_limits<double>::infinity();
  // Each bad number has a good neighbour: 88 + 4 is the green of the first map colour, whose red
  // stays 0.5, and 936 + 8 below is the y of the scale, whose x stays 2. This shows that defaults
  // are restored number by number, not for a whole colour, vector or record.
  for (size_t at : {20u, 88u + 4u, 408u, 632u, 796u}) std::memcpy(&image[at], &nan, 4);
  std::memcpy(&image[776], &inf, 4);
  std::memcpy(&image[936 + 8], &minus_inf, 8);
  write_text_file(library(), image);
  TEXTURE_RECORD got;
  ASSERT_EQ(load_texture_record(got, "Damaged"), 1);
  EXPECT_EQ(got.pigment.colors[0].red, 1.0f);
  EXPECT_EQ(got.pigment.map_colors[0].red, 0.5f) << "finite numbers are kept";
  EXPECT_EQ(got.pigment.map_colors[0].green, 1.0f);
  EXPECT_EQ(got.pigment.map_positions[0], 0.0f);
  EXPECT_EQ(got.normal.bumps, 0.0f);
  EXPECT_EQ(got.finish.phong, 0.0f);
  EXPECT_EQ(got.finish.diffuse, 0.6f);
  EXPECT_EQ(got.transform.scale.x, 2.0);
  EXPECT_EQ(got.transform.scale.y, 1.0);
  add_layer("SHOWN", LAYER_ON);
  OBJ_NODE* n = add_primitive(primitive(PRIM_SPHERE, VEC3{}));
  std::snprintf(n->texture, sizeof n->texture, "Damaged");
  const std::string text = used();
  EXPECT_EQ(text, declare(shown)) << text;
  EXPECT_EQ(text.find("nan"), std::string::npos) << text;
  EXPECT_EQ(text.find("inf"), std::string::npos) << text;
}

// A texture that is not declared (a name or file name the scene can't take)
// is not named by the textures that use it either: they are declared
// without it, and so are their users in turn.
TEST_F(TextureDeclarations, TexturesNamingARefusedTextureLeaveItOut) {
  TEXTURE_RECORD refused_file = named("BadFile");
  refused_file.pigment.kind = 4;
  std::snprintf(refused_file.pigment.image_file, sizeof refused_file.pigment.image_file, "a\"b.gif");
  TEXTURE_RECORD bad_layers = named("BadLayers");
  std::snprintf(bad_layers.pigment.image_file, sizeof bad_layers.pigment.image_file, "c\"d.gif");
  bad_layers.pigment.kind = 4;
  // Mid loses its tile and becomes a plain texture, but it is still declared, so Top keeps it as
  // its own tile. Over loses BadFile, and Leaf moves up from the third name to the second.
  write_library({tiled("Top", "Mid"), tiled("Mid", "BadLayers"), bad_layers, layered("Over", "BadFile", "Leaf"),
                 refused_file, named("Leaf")});
  add_layer("SHOWN", LAYER_ON);
  for (const char* name : {"Over", "Top"}) {
    OBJ_NODE* n = add_primitive(primitive(PRIM_SPHERE, VEC3{}));
    std::snprintf(n->texture, sizeof n->texture, "%s", name);
  }
  EXPECT_EQ(used(), declare(named("Mid")) + declare(tiled("Top", "Mid")) + declare(named("Leaf")) +
                        declare(layered("Over", "Leaf")));
}

// Spheres on the current layer, one naming each texture.
void add_textured_spheres(std::initializer_list<const char*> names) {
  // The spheres go to whichever layer is current, so add_layer has to be called first. All stand
  // at the same place; the tests that use them look at the scene's text and at whether it renders,
  // not at the picture.
  for (const char* name : names) {
    OBJ_NODE* n = add_primitive(primitive(PRIM_SPHERE, VEC3{1.5, 0, 0}));
    std::snprintf(n->texture, sizeof n->texture, "%s", name);
  }
}

// With a light, a small picture: the scene's text as EXPORTPOV writes it.
std::string export_lit_scene(const std::string& root) {
  // Each call adds one more light to the model, so a test that exports a second time calls
  // cmd_exportpov itself.
  add_light(0, VEC3{5, 10, -10}, VEC3{});
  render_options.width = 32;
  render_options.height = 24;
  EXPECT_EQ(cmd_exportpov(), 1);
  return read_file(root + "/SCENE/KVX.POV");
}

// The scene written last, rendered by POV-Ray through the bridge.
void expect_scene_renders(const std::string& scene) {
  // Works on the files of the last export; the text passed in serves only as the message on
  // failure. A failed ASSERT leaves this helper alone, not the calling test.
  ASSERT_EQ(cmd_cml(), 1);
  std::string option_file;
  ASSERT_TRUE(dos_path_to_host(path_buffer, option_file));
  EXPECT_EQ(run_bridge(option_file), 0) << scene;
}

// The library is searched with case ignored, the ray tracer is not: objects
// and layers name a library texture as the library spells it, whatever case
// they were given it in; a name the library lacks keeps its own spelling.
TEST_F(TextureDeclarations, ObjectsNameALibraryTextureAsTheLibrarySpellsIt) {
  TEXTURE_RECORD green = named("Green");
  green.pigment.colors[0] = RGBF_COLOR{0.0f, 1.0f, 0.0f, 0.0f};
  write_library({green});
  int csg = add_layer("CSG", LAYER_ON | LAYER_CSG_UNION);
  std::snprintf(layer_table[csg].texture, sizeof layer_table[csg].texture, "gReEn");
  add_primitive(primitive(PRIM_SPHERE, VEC3{-1.5, 0, 0}));
  add_layer("PLAIN", LAYER_ON);
  add_textured_spheres({"green", "GREEN", "Green", "Jade"});
  const std::string scene = export_lit_scene(root_);
  // The search respects letter case, so these three spellings are different texts from the
  // library's "Green". "Jade" is in no library record here and must keep the spelling it was
  // given.
  for (const char* typed : {"green", "GREEN", "gReEn"})
    EXPECT_EQ(scene.find(std::string("texture { ") + typed + " }"), std::string::npos) << typed << "\n" << scene;
  size_t uses = 0;
  // Moves on by one character after each hit, so each use is counted once. The declaration itself
  // is not among them, since there the name stands in front of the word texture.
  for (size_t at = scene.find("texture { Green }"); at != std::string::npos; at = scene.find("texture { Green }", at + 1))
    ++uses;
  EXPECT_EQ(uses, 4u) << scene;  // the layer's and three objects'
  EXPECT_NE(scene.find("texture { Jade }"), std::string::npos) << scene;
  EXPECT_EQ(rejected_texture_names, 0);
  expect_scene_renders(scene);
}

// A word of the ray tracer's own ("wood", "x") names no texture: a library
// texture of such a name is refused, as are objects and layers naming it;
// the same letters in another case, or with more, are names like any other.
TEST_F(TextureDeclarations, TheRayTracersOwnWordsNameNoTexture) {
  // The comparison respects case, as the ray tracer does: "wood" is one of its words, "Wood" and
  // "wood2" are not. scene_word is 1 where the text may serve as a texture name.
  struct Case {
    const char* name;
    int scene_word;
  } cases[] = {{"wood", 0}, {"marble", 0},  {"agate", 0},  {"x", 0},    {"t", 0},   {"color", 0},
               {"sphere", 0}, {"Wood", 1}, {"wood2", 1}, {"MARBLE", 1}, {"Leaf", 1}, {"x_", 1}};
  for (const Case& c : cases) EXPECT_EQ(is_scene_word(c.name), c.scene_word) << c.name;
  TEXTURE_RECORD wood = named("wood"), oak = named("Oak");
  wood.pigment.colors[0] = RGBF_COLOR{1.0f, 0.0f, 0.0f, 0.0f};
  write_library({wood, oak});
  add_layer("PLAIN", LAYER_ON);
  // One sphere names a library texture that is refused, one a texture that is declared, and one a
  // reserved word that the library does not hold. The first and the last must both end up without
  // a texture.
  add_textured_spheres({"wood", "Oak", "marble"});
  const std::string scene = export_lit_scene(root_);
  EXPECT_EQ(scene.find("#declare wood"), std::string::npos) << scene;
  EXPECT_EQ(scene.find("texture { wood }"), std::string::npos) << scene;
  EXPECT_EQ(scene.find("texture { marble }"), std::string::npos) << scene;
  EXPECT_NE(scene.find("#declare Oak"), std::string::npos) << scene;
  EXPECT_NE(scene.find("texture { Oak }"), std::string::npos) << scene;
  EXPECT_EQ(rejected_texture_names, 2);
  expect_scene_renders(scene);
}

// An object or layer whose library texture was refused names no texture, so
// the ray tracer still reads the scene; the others keep theirs.
TEST_F(TextureDeclarations, ObjectsOfARefusedTextureGoWithoutIt) {
  TEXTURE_RECORD refused_file = named("BadFile");
  refused_file.pigment.kind = 4;
  std::snprintf(refused_file.pigment.image_file, sizeof refused_file.pigment.image_file, "a\"b.gif");
  TEXTURE_RECORD green = named("Green");
  green.pigment.colors[0] = RGBF_COLOR{0.0f, 1.0f, 0.0f, 0.0f};
  write_library({refused_file, green});
  int csg = add_layer("CSG", LAYER_ON | LAYER_CSG_UNION);
  // Small letters on purpose: the refusal has to be found with case ignored, like the texture
  // itself. For this reason both spellings are searched for in the scene below.
  std::snprintf(layer_table[csg].texture, sizeof layer_table[csg].texture, "badfile");
  add_primitive(primitive(PRIM_SPHERE, VEC3{-1.5, 0, 0}));
  add_layer("PLAIN", LAYER_ON);
  add_textured_spheres({"BadFile", "Green"});
  const std::string scene = export_lit_scene(root_);
  EXPECT_EQ(scene.find("BadFile"), std::string::npos) << scene;
  EXPECT_EQ(scene.find("badfile"), std::string::npos) << scene;
  EXPECT_NE(scene.find("texture { Green }"), std::string::npos) << scene;
  EXPECT_EQ(rejected_texture_names, 2);
  expect_scene_renders(scene);
  // The next scene, with the texture mended, names it again.
  refused_file.pigment.kind = 0;
  write_library({refused_file, green});
  ASSERT_EQ(cmd_exportpov(), 1);
  EXPECT_NE(read_file(root_ + "/SCENE/KVX.POV").find("texture { BadFile }"), std::string::npos);
}

}  // namespace
