// IMPORT DXF and IMPORT RAW as a user meets them: the file chosen in the
// browser of the real kvx, the questions answered, and the imported model
// checked on the files that the program's own exports then write and on its
// screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "../modelling/face_program.h"
#include "kvx_harness.h"

namespace {

// BROWSER.DLG on the 640x480 screen: the mask input at (248..399, 112..127),
// OK at (200..231, 368..383).
std::string choose_in_browser(const std::string& file) {
  return "sleep 50\nclick 300 120\ntype " + file + "\nkey Enter\nclick 215 376\n";
}
std::string command(const std::string& name) { return "wait \\nCommand: \ntype " + name + "\nkey Enter\n"; }
std::string answer(const std::string& prompt, const std::string& text) {
  std::string s = "wait " + prompt + "\n";
  if (!text.empty()) s += "type " + text + "\n";
  return s + "key Enter\n";
}
const std::string kExitNo = command("EXIT") + answer("Save changes to <", "N");

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

::testing::AssertionResult in_order(const std::string& text, const std::vector<std::string>& pieces) {
  std::size_t at = 0;
  for (const std::string& p : pieces) {
    const std::size_t found = text.find(p, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "missing after offset " << at << ": [" << p << "]\nin:\n" << text;
    at = found + p.size();
  }
  return ::testing::AssertionSuccess();
}

TEST(ImportProgram, DxfChosenInTheBrowserWithItsQuestions) {
  const std::string dir = make_program_dir("import_program_dxf");
  // With regen_after_create set, the viewports are redrawn after the import.
  face_program::write_start_file(dir, "IMPORTS", nullptr, VIEW_TOP, 1);
  const std::string fixture = dir + "/WORK/IN.DXF";
  const std::string gen = "/usr/bin/python3 '" KVX_SOURCE_DIR "/tests/render/dxf_writer.py' layers '" + fixture + "'";
  ASSERT_EQ(std::system(gen.c_str()), 0);
  std::string s = command("IMPDXF") + choose_in_browser("IN.DXF");
  s += answer("IMPDXF> Parse Header info? <Yes,No> (Y): ", "Y");
  s += answer("IMPDXF> Parse Table info for Layers? <Yes,No> (Y): ", "");
  s += answer("IMPDXF> Parse Block info? <Yes,No> (Y): ", "N");
  s += "wait \\nCommand: \nmove 600 420\nsleep 50\nshot dxf.png\n";
  s += "type EXPORTDXF\nkey Enter\nwait DXF file created <IMPORTS.DXF>!\n" + kExitNo;
  const KvxRun run = run_kvx(dir, s, {"IMPORTS.KVX"}, 60);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_TRUE(in_order(run.transcript, {"\nPlease wait", "\nIMPDXF> Parse Header info? <Yes,No> (Y): ",
                                        "\nIMPDXF> Parse Table info for Layers? <Yes,No> (Y): ",
                                        "\nIMPDXF> Parse Block info? <Yes,No> (Y): ", ".", ".", "\nCommand: ",
                                        "\nDXF file created <IMPORTS.DXF>!"}));
  EXPECT_EQ(run.transcript.find("Can't Open or Import File"), std::string::npos);
  EXPECT_EQ(run.transcript.find("*cancel*"), std::string::npos) << run.transcript;

  // The model as exported again: the imported layers (ROOF off), and both
  // faces on WALLS, the three-cornered one with its third corner twice.
  const std::string got = read_dxf_with_ezdxf(dir + "/WORK/IMPORTS.DXF");
  EXPECT_NE(got.find("layer WALLS 3 ON\n"), std::string::npos) << got;
  EXPECT_NE(got.find("layer ROOF -5 OFF\n"), std::string::npos) << got;
  EXPECT_NE(got.find("layer DOOR 1 ON\n"), std::string::npos) << got;
  EXPECT_NE(got.find("3dface WALLS 0.0 0.0 0.0 4.0 0.0 0.0 4.0 0.0 3.0 0.0 0.0 3.0\n"), std::string::npos) << got;
  EXPECT_NE(got.find("3dface WALLS 1.0 2.0 3.0 4.0 5.0 6.0 7.0 8.0 9.0 7.0 8.0 9.0\n"), std::string::npos) << got;
  int faces = 0;
  for (const std::string& line : lines_of(got)) faces += line.rfind("3dface ", 0) == 0;
  EXPECT_EQ(faces, 2) << got;

  // The TOP view redrawn: the wall face as a 4 x 3 rectangle in the WALLS
  // colour (cyan), the other face as a line, nothing selected.
  std::string message;
  EXPECT_TRUE(compare_golden_png(dir + "/dxf.png", KVX_SOURCE_DIR "/tests/render/golden/dxf_import.png", &message))
      << message;
}

TEST(ImportProgram, RawGroupsPlacedAtTheirInsertionPoints) {
  const std::string dir = make_program_dir("import_program_raw");
  face_program::write_start_file(dir, "IMPORTS", [] { layer_table[0].color = 14; }, VIEW_FRONT);
  write_text_file(dir + "/WORK/IN.RAW",
                  "FIRST\n0 0 0 2 0 0 0 2 0\nSECOND\n-3 -3 0 -1 -3 0 -3 -1 0\n-1 -1 0 -3 -1 0 -1 -3 0\n");
  std::string s = command("IMPORTRAW") + choose_in_browser("IN.RAW");
  s += "wait Current BLOCK: FIRST\n" + answer("IMPORTRAW> Set Insertion point <0.0000, 0.0000, 0.0000>: ", "5,0,0");
  s += "wait Last BLOCK: SECOND\n" + answer("IMPORTRAW> Set Insertion point <5.0000, 0.0000, 0.0000>: ", "");
  s += "wait \\nCommand: \nmove 600 420\nsleep 50\nshot raw.png\n";
  s += "type EXPORTRAW\nkey Enter\nwait RAW file created <IMPORTS.RAW>!\n" + kExitNo;
  const KvxRun run = run_kvx(dir, s, {"IMPORTS.KVX"}, 60);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_TRUE(in_order(run.transcript, {"\nPlease wait", "\nCurrent BLOCK: FIRST",
                                        "\nIMPORTRAW> Set Insertion point <0.0000, 0.0000, 0.0000>: ",
                                        "\nLast BLOCK: SECOND",
                                        "\nIMPORTRAW> Set Insertion point <5.0000, 0.0000, 0.0000>: ",
                                        "\nCommand: ", "\nRAW file created <IMPORTS.RAW>!"}));
  // Each group moved by (5, 0, 0) once; newest first.
  const std::vector<std::string> raw = lines_of(read_text_file(dir + "/WORK/IMPORTS.RAW"));
  ASSERT_EQ(raw.size(), 4u);
  EXPECT_EQ(raw[1], "4.0000 -1.0000 0.0000 2.0000 -1.0000 0.0000 4.0000 -3.0000 0.0000");
  EXPECT_EQ(raw[2], "2.0000 -3.0000 0.0000 4.0000 -3.0000 0.0000 2.0000 -1.0000 0.0000");
  EXPECT_EQ(raw[3], "5.0000 0.0000 0.0000 7.0000 0.0000 0.0000 5.0000 2.0000 0.0000");

  // The three triangles in the FRONT view, dotted (still selected) in the
  // layer's yellow, at their new places.
  std::string message;
  EXPECT_TRUE(compare_golden_png(dir + "/raw.png", KVX_SOURCE_DIR "/tests/render/golden/raw_import.png", &message))
      << message;
}

TEST(ImportProgram, RawGroupCancelledAtItsPromptIsErased) {
  const std::string dir = make_program_dir("import_program_raw_cancel");
  face_program::write_start_file(dir, "IMPORTS", nullptr);
  write_text_file(dir + "/WORK/IN.RAW", "0 0 0 1 0 0 0 1 0\nKEPT\n2 2 2 3 2 2 2 3 2\n");
  std::string s = command("IMPORTRAW") + choose_in_browser("IN.RAW");
  s += "wait Current BLOCK: <noname>\nwait IMPORTRAW> Set Insertion point <0.0000, 0.0000, 0.0000>: \n";
  s += "key Ctrl-C\n";
  s += "wait Last BLOCK: KEPT\n" + answer("IMPORTRAW> Set Insertion point <0.0000, 0.0000, 0.0000>: ", "");
  s += command("EXPORTRAW") + "wait RAW file created <IMPORTS.RAW>!\n" + kExitNo;
  const KvxRun run = run_kvx(dir, s, {"IMPORTS.KVX"}, 60);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  // The first group is gone, the second kept where the file has it.
  const std::vector<std::string> raw = lines_of(read_text_file(dir + "/WORK/IMPORTS.RAW"));
  ASSERT_EQ(raw.size(), 2u);
  EXPECT_EQ(raw[1], "2.0000 2.0000 2.0000 3.0000 2.0000 2.0000 2.0000 3.0000 2.0000");
}

}  // namespace

namespace {

// Each imported object still shows its "." in the transcript, however the
// marks are drawn: 300 faces and a polyline give 301 of them in one run.
TEST(ImportProgram, DxfShowsOneMarkPerObject) {
  const std::string dir = make_program_dir("import_program_dxf_marks");
  face_program::write_start_file(dir, "IMPORTS", nullptr);
  std::string dxf = "  0\nSECTION\n  2\nENTITIES\n";
  for (int i = 0; i < 300; ++i)
    dxf += "  0\n3DFACE\n  8\n0\n 10\n" + std::to_string(i) + "\n 11\n1\n 21\n1\n 12\n2\n 22\n1\n";
  dxf += "  0\nPOLYLINE\n 70\n8\n  0\nVERTEX\n 10\n0\n  0\nVERTEX\n 10\n5\n  0\nSEQEND\n  0\nENDSEC\n  0\nEOF\n";
  write_text_file(dir + "/WORK/MANY.DXF", dxf);
  std::string s = command("IMPDXF") + choose_in_browser("MANY.DXF");
  s += command("EXPORTRAW") + "wait RAW file created <IMPORTS.RAW>!\n" + kExitNo;
  const KvxRun run = run_kvx(dir, s, {"IMPORTS.KVX"}, 60);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  EXPECT_TRUE(in_order(run.transcript, {"\nPlease wait" + std::string(301, '.') + "\nCommand: "}));
  EXPECT_EQ(lines_of(read_text_file(dir + "/WORK/IMPORTS.RAW")).size(), 601u) << "a name line, two per face";
}

}  // namespace

namespace {

// A table of 33,000 layers where the model holds at most 32,000: the import
// says once how many could not be made and which layer holds what is on
// them, and the faces on those layers are there.
TEST(ImportProgram, DxfLayersPastTheLimitAreReportedAndTheirFacesKept) {
  const std::string dir = make_program_dir("import_program_dxf_layers");
  face_program::write_start_file(dir, "IMPORTS", nullptr);
  std::string dxf = "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n33000\n";
  for (int i = 0; i < 33000; ++i) dxf += "  0\nLAYER\n  2\nL" + std::to_string(i) + "\n 70\n0\n 62\n3\n";
  dxf += "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
  // The start file has one layer: L0 .. L31998 are made.
  for (int i : {0, 31998, 31999, 32999, 5})
    dxf += "  0\n3DFACE\n  8\nL" + std::to_string(i) + "\n 10\n" + std::to_string(i) + "\n 11\n1\n 21\n1\n 12\n2\n 22\n1\n";
  dxf += "  0\nENDSEC\n  0\nEOF\n";
  write_text_file(dir + "/WORK/LAYERS.DXF", dxf);
  std::string s = command("IMPDXF") + choose_in_browser("LAYERS.DXF");
  s += answer("IMPDXF> Parse Table info for Layers? <Yes,No> (Y): ", "");
  s += command("EXPORTDXF") + "wait DXF file created <IMPORTS.DXF>!\n" + kExitNo;
  const KvxRun run = run_kvx(dir, s, {"IMPORTS.KVX"}, 120);
  ASSERT_EQ(run.exit_code, 0) << run.transcript << run.errors;
  const std::string said = "\nIMPDXF> 1001 layers could not be made (32000 at most): their objects are on layer L31998";
  const std::size_t at = run.transcript.find(said);
  ASSERT_NE(at, std::string::npos) << run.transcript;
  EXPECT_EQ(run.transcript.find(said, at + 1), std::string::npos) << "said once";

  // Each face on its layer, those of the layers not made on L31998.
  const std::string got = read_dxf_with_ezdxf(dir + "/WORK/IMPORTS.DXF");
  std::vector<std::string> faces;  // "LAYER x" of each face, x its first corner's
  for (const std::string& line : lines_of(got)) {
    std::istringstream in(line);
    std::string word, layer, x;
    if (in >> word >> layer >> x && word == "3dface") faces.push_back(layer + " " + x);
  }
  std::sort(faces.begin(), faces.end());
  EXPECT_EQ(faces, (std::vector<std::string>{"L0 0.0", "L31998 31998.0", "L31998 31999.0", "L31998 32999.0",
                                             "L5 5.0"}))
      << got;
}

}  // namespace
