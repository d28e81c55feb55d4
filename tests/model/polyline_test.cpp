// Polylines and B-splines: the samples drawn, the length and the point at a
// distance, the frame, and the counts a record may hold.
#include "poly_fixture.h"

namespace {

using namespace poly_test;

const VEC3 Q0{0, 0, 0}, Q1{4, 0, 0}, Q2{4, 4, 0}, Q3{0, 4, 2};

struct SampleCase {
  const char* name;
  unsigned char flags;
  int resolution;
  int vertices;  // of Q0 ... Q3
  int lines;
};

// Open: N - 1 spans of R + 1 samples; closed: N spans. The frame adds the
// control polygon; below 4 vertices the straight form is drawn.
TEST_F(PolyTest, PolylineLinesPerForm) {
  const SampleCase cases[] = {
      {"straight open", 0, 8, 4, 3},
      {"straight closed", POLY_CLOSED, 8, 4, 4},
      {"spline open", POLY_SPLINE, 8, 4, 26},
      {"spline closed", POLY_SPLINE | POLY_CLOSED, 8, 4, 35},
      {"spline open framed", POLY_SPLINE | POLY_FRAME, 8, 4, 26 + 3},
      {"spline closed framed", POLY_SPLINE | POLY_CLOSED | POLY_FRAME, 8, 4, 35 + 4},
      {"frame without spline", POLY_FRAME, 8, 4, 3},
      {"spline of 3 vertices", POLY_SPLINE | POLY_FRAME, 8, 3, 2},
      {"resolution 0 draws as 1", POLY_SPLINE, 0, 4, 5},
      {"resolution -7 draws as 1", POLY_SPLINE, -7, 4, 5},
      {"huge resolution is limited", POLY_SPLINE, 2000000000, 4, 3 * (POLY_MAX_STEPS + 1) - 1},
  };
  const VEC3 all[4] = {Q0, Q1, Q2, Q3};
  for (const SampleCase& c : cases) {
    OwnedRecord o(POLY_POLYLINE, {}, c.flags);
    o.r.resolution = c.resolution;
    for (int i = 0; i < c.vertices; ++i) insert_vertex(o.r, all[i], i);
    EXPECT_EQ(count_lines(o.r), c.lines) << c.name;
  }
}

TEST_F(PolyTest, OpenSplineRunsFromTheFirstVertexToTheLast) {
  OwnedRecord o(POLY_POLYLINE, {Q0, Q1, Q2, Q3}, POLY_SPLINE);
  const std::vector<SEG> lines = trace_lines(o.r);
  ASSERT_EQ(lines.size(), 26u);
  EXPECT_NEAR_VEC(lines.front().a, Q0, 1e-12);
  EXPECT_NEAR_VEC(lines.back().b, Q3, 1e-12);
  // Consecutive lines join: each span starts where the one before ended.
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_NEAR_VEC(lines[i].a, lines[i - 1].b, 1e-12) << i;
}

TEST_F(PolyTest, ClosedSplineClosesOnItself) {
  OwnedRecord o(POLY_POLYLINE, {Q0, Q1, Q2, Q3}, POLY_SPLINE | POLY_CLOSED);
  const std::vector<SEG> lines = trace_lines(o.r);
  ASSERT_EQ(lines.size(), 35u);
  const VEC3 start{(Q0.x + 4 * Q1.x + Q2.x) / 6, (Q0.y + 4 * Q1.y + Q2.y) / 6, (Q0.z + 4 * Q1.z + Q2.z) / 6};
  EXPECT_NEAR_VEC(lines.front().a, start, 1e-12);
  EXPECT_NEAR_VEC(lines.back().b, start, 1e-12);
}

TEST_F(PolyTest, StraightSplineIsTheLineThroughItsPoints) {
  OwnedRecord o(POLY_POLYLINE, {VEC3{0, 0, 0}, VEC3{1, 0, 0}, VEC3{2, 0, 0}, VEC3{3, 0, 0}}, POLY_SPLINE);
  EXPECT_NEAR(measure_poly_length(o.r), 3.0, 1e-12);
  VEC3 p;
  get_point_at_distance(o.r, p, 1.25);
  EXPECT_NEAR_VEC(p, (VEC3{1.25, 0, 0}), 1e-12);
  const std::vector<SEG> lines = trace_lines(o.r);
  // Even samples; where a span meets the next its first sample repeats the
  // last one (a line of length 0).
  ASSERT_EQ(lines.size(), 26u);
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_NEAR(lines[i].b.x - lines[i].a.x, (i == 8 || i == 17) ? 0.0 : 1.0 / 8, 1e-12) << i;
}

struct DistanceCase {
  unsigned char flags;
  double d;
  VEC3 expected;
};

TEST_F(PolyTest, LengthAndPointAtDistanceOfAStraightPolyline) {
  OwnedRecord open(POLY_POLYLINE, {VEC3{0, 0, 0}, VEC3{3, 4, 0}, VEC3{3, 4, 12}});
  OwnedRecord closed(POLY_POLYLINE, {VEC3{0, 0, 0}, VEC3{3, 4, 0}, VEC3{3, 4, 12}}, POLY_CLOSED);
  EXPECT_DOUBLE_EQ(measure_poly_length(open.r), 17.0);
  EXPECT_DOUBLE_EQ(measure_poly_length(closed.r), 30.0);
  const DistanceCase cases[] = {
      {0, 0, {0, 0, 0}},
      {0, 5, {3, 4, 0}},
      {0, 11, {3, 4, 6}},
      {0, 100, {3, 4, 12}},
      {POLY_CLOSED, 23.5, {1.5, 2, 6}},
      {POLY_CLOSED, 100, {0, 0, 0}},
  };
  for (const DistanceCase& c : cases) {
    VEC3 p{-1, -1, -1};
    get_point_at_distance(c.flags ? closed.r : open.r, p, c.d);
    EXPECT_NEAR_VEC(p, c.expected, 1e-12) << c.d;
  }
}

// Repeated vertices make segments of length 0: no division by their length.
TEST_F(PolyTest, ZeroLengthSegmentsGiveTheirPoint) {
  OwnedRecord o(POLY_POLYLINE, {VEC3{1, 1, 1}, VEC3{1, 1, 1}, VEC3{1, 1, 1}});
  EXPECT_EQ(measure_poly_length(o.r), 0.0);
  VEC3 p;
  get_point_at_distance(o.r, p, 0.0);
  EXPECT_NEAR_VEC(p, (VEC3{1, 1, 1}), 0);
  OwnedRecord s(POLY_POLYLINE, {VEC3{2, 2, 2}, VEC3{2, 2, 2}, VEC3{2, 2, 2}, VEC3{2, 2, 2}}, POLY_SPLINE);
  get_point_at_distance(s.r, p, 0.0);
  EXPECT_NEAR_VEC(p, (VEC3{2, 2, 2}), 1e-12);
  EXPECT_TRUE(std::isfinite(p.x));
}

// The spline's length is the sum of its chords, and the point at a fraction
// of it lies on the drawn samples.
TEST_F(PolyTest, SplineLengthIsTheSumOfTheDrawnChords) {
  OwnedRecord o(POLY_POLYLINE, {Q0, Q1, Q2, Q3}, POLY_SPLINE);
  const std::vector<SEG> lines = trace_lines(o.r);
  double sum = 0;
  for (const SEG& s : lines) sum += point_distance(s.a, s.b);
  EXPECT_NEAR(measure_poly_length(o.r), sum, 1e-9);
  VEC3 end;
  get_point_at_distance(o.r, end, sum * 2);
  EXPECT_NEAR_VEC(end, Q3, 1e-12);
  VEC3 at;
  get_point_at_distance(o.r, at, point_distance(lines[0].a, lines[0].b));
  EXPECT_NEAR_VEC(at, lines[0].b, 1e-9);  // exactly at a sample: that sample
}

// A polyline is screen geometry only.
TEST_F(PolyTest, PolylineMakesNothingOutsideTheScreen) {
  OwnedRecord o(POLY_POLYLINE, {Q0, Q1, Q2, Q3}, POLY_SPLINE | POLY_CLOSED);
  EXPECT_TRUE(triangle_file(o.r).empty());
  EXPECT_EQ(export_text(o.r, VISIT_DXF), "");
  EXPECT_EQ(export_text(o.r, VISIT_RAW), "");
  explode(o.r);
  EXPECT_TRUE(nodes(0).empty());
}

TEST_F(PolyTest, PointDistance) {
  EXPECT_DOUBLE_EQ(point_distance(VEC3{1, 1, 1}, VEC3{4, 5, 13}), 13.0);
  EXPECT_DOUBLE_EQ(point_distance(VEC3{4, 5, 13}, VEC3{1, 1, 1}), 13.0);
}

}  // namespace
