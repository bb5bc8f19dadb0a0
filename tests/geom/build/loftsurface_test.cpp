// Lofted surfaces through curves: orientation of the sections, their v
// parameters, the end speeds of the arc-length parametrisation against the
// closed form, the layout, and the refusals.
#include "geom/build/loftsurface.h"
#include "tests/geom/build/buildfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/build/arcconic.h"
#include "geom/build/arclength.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"

namespace h59_loftsurface_test {

std::vector<int32_t> line(float x0, float y0, float z0, float x1, float y1, float z1) {
  return buildfixtures::lineBlob(x0, y0, z0, x1, y1, z1);
}

// Circle of radius r about the z axis at height z, starting at (r, 0, z),
// counter-clockwise unless reversed.
std::vector<int32_t> circle(float r, float z, bool reversed) {
  std::vector<int32_t> c(GEOM_ARC_WORDS, 0);
  const float centre[2] = {0, 0}, start[2] = {r, 0};
  const int flag = 0, origin = GEOM_ORIGIN_OWN;
  // The start point is passed for the end as well, which makes the arc a full circle. The sense is
  // set afterwards in the direction word, so a reversed circle carries the same geometry words as
  // a forward one.
  SGM_BUILD_ARC_BLOB(&z, centre, start, start, &flag, nullptr, &origin, c.data());
  c[GEOM_BLOB_DIRECTION] = reversed ? 1 : 0;
  return c;
}

// One Hermite span from (0, 0, 0) to (1, 0, 0) with end derivatives 0.5
// and 1.5: x(t) = (t^2 + t) / 2.
std::vector<int32_t> easedLine() {
  // Word 21 holds the span count 1. The 14 reals after it are the end parameters 0 and 1, then for
  // x, y and z the two end values and the two end derivatives. With x'(t) = t + 0.5 the x group is
  // 0, 1, 0.5, 1.5.
  std::vector<int32_t> c(22, 0);
  GeomBlobHeaderInit(GEOM_CURVE_BODY, SGM_CURVE_FORM_HERMITE, GEOM_ORIGIN_OWN, 0, nullptr, c.data());
  c.resize(21);
  c.push_back(1);
  const float body[14] = {0, 1, 0, 1, 0.5f, 1.5f, 0, 0, 0, 0, 0, 0, 0, 0};
  for (float f : body) {
    int32_t w;
    std::memcpy(&w, &f, 4);
    c.push_back(w);
  }
  // The length word can be set only once the body is in place: 22 + 14 = 36 words.
  c[1] = static_cast<int32_t>(c.size());
  return c;
}

// Joins the curves without gaps, the layout the loft calls take. starts[i] is the 0-based index of
// curve i's first word, so it has to be pushed before the curve is appended.
std::vector<int32_t> concat(const std::vector<std::vector<int32_t>>& parts, std::vector<int>& starts) {
  std::vector<int32_t> all;
  starts.clear();
  for (const auto& p : parts) starts.push_back(static_cast<int>(all.size())), all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Orientation rewrites the direction words in place and leaves the first curve as the reference.
// Circles 2 and 3 are built with direction 1 where marked reversed, and the expected 0 shows them
// turned to the sense of the first, whereas a backward line goes from 0 to 1.
TEST(LoftCurvesOrient, TurnsCurvesThatRunTheOtherWay) {
  struct Row {
    const char* name;
    std::vector<std::vector<int32_t>> curves;
    std::vector<int> directions;
  } rows[] = {
      {"parallel lines, opposite", {line(0, 0, 0, 1, 0, 0), line(1, 1, 0, 0, 1, 0)}, {0, 1}},
      {"parallel lines, same way", {line(0, 0, 0, 1, 0, 0), line(0, 1, 0, 1, 1, 0)}, {0, 0}},
      {"three lines, middle reversed",
       {line(0, 0, 0, 2, 0, 0), line(2, 0, 1, 0, 0, 1), line(0, 0, 2, 2, 0, 2)},
       {0, 1, 0}},
      {"circles, alternating senses", {circle(1, 0, false), circle(1.5f, 1, true), circle(1, 2, false)}, {0, 0, 0}},
      {"circles, second and third clockwise",
       {circle(1, 0, false), circle(1.5f, 1, true), circle(1, 2, true)},
       {0, 0, 0}},
  };
  for (Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<int> starts;
    std::vector<int32_t> all = concat(r.curves, starts);
    const int n = static_cast<int>(r.curves.size());
    int status = -1;
    LOFT_CURVES_ORIENT(&n, all.data(), &status);
    ASSERT_EQ(status, 0);
    for (int i = 0; i < n; ++i) EXPECT_EQ(all[starts[i] + GEOM_BLOB_DIRECTION], r.directions[i]) << i;
  }
}

TEST(CurveConvertSToU, InvertsTheArcLengthOfAnEasedLine) {
  // s = (t^2 + t) / 2, so t = (sqrt(1 + 8 s) - 1) / 2.
  const std::vector<int32_t> c = easedLine();
  // The eased line has length 1, so s is both the length fraction and x. For s = 0.25 the
  // parameter is (sqrt(3) - 1) / 2 = 0.366, clearly different from s, so returning the fractions
  // unchanged would fail here.
  const float s[6] = {0, 0.1f, 0.25f, 0.5f, 0.9f, 1};
  float t[6];
  const int n = 6;
  int status = -1;
  SGM_CURVE_CONVERT_S_TO_U(c.data(), &n, s, t, &status);
  ASSERT_EQ(status, 0);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(t[i], (std::sqrt(1 + 8.0 * s[i]) - 1) / 2, 2e-6) << s[i];
  // A circle is parametrised by its angle: fractions are parameters.
  const std::vector<int32_t> round = circle(2, 0, false);
  SGM_CURVE_CONVERT_S_TO_U(round.data(), &n, s, t, &status);
  ASSERT_EQ(status, 0);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(t[i], s[i], 2e-6);
  std::vector<int32_t> bad = easedLine();
  // Word 0 is the form of the curve; with 120 there the conversion has to report status 1.
  bad[0] = 120;
  SGM_CURVE_CONVERT_S_TO_U(bad.data(), &n, s, t, &status);
  EXPECT_EQ(status, 1);
}

TEST(LoftSurfaceThroughCurves, LaysDownSectionsParametersAndSpeeds) {
  std::vector<int> starts;
  // Lines at heights 0, 1 and 4 (mid points 1 and 3 apart), the last one
  // eased; the middle one given backwards.
  std::vector<int32_t> eased = easedLine();
  const float up4[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 4};
  // The header is written again over a finished curve, now with a transform whose fourth column
  // lifts z by 4. The length word is set again after it, as in easedLine.
  GeomBlobHeaderInit(GEOM_CURVE_BODY, SGM_CURVE_FORM_HERMITE, GEOM_ORIGIN_OWN, 1, up4, eased.data());
  eased[1] = static_cast<int32_t>(eased.size());
  std::vector<int32_t> all = concat({line(0, 0, 0, 1, 0, 0), line(1, 0, 1, 0, 0, 1), eased}, starts);
  // The loft turns curves round inside the caller's array, so the input is copied first. The loop
  // below takes the section lengths from this copy.
  const std::vector<int32_t> given = all;
  const int n = 3, byDistance = 1, words = static_cast<int>(all.size()), origin = 40686, flag = 0;
  // Two spare words filled with -5 let the check at blob[blob[1]] notice a write just past the end
  // of the surface.
  std::vector<int32_t> blob(SgmLoftSurfaceSize(n, words) + 2, -5);
  int status = -1;
  LOFT_SURFACE_THROUGH_CURVES(&n, all.data(), &byDistance, &words, &origin, &flag, nullptr, blob.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(blob[0], 1025);
  // Each section adds one v parameter and two speeds, 9 words for three sections. The curves take
  // 27 + 27 + 36 = 90 words, so the total is 28 + 9 + 90 = 127.
  EXPECT_EQ(blob[1], 28 + 9 + words);
  EXPECT_EQ(blob[blob[1]], -5);
  EXPECT_EQ(blob[2], 40686);
  EXPECT_EQ(blob[22], 0);
  EXPECT_EQ(blob[23], 0);
  EXPECT_EQ(blob[27], 3);
  // Mid points (0.5, 0, 0), (0.5, 0, 1), (0.5, 0, 4).
  EXPECT_NEAR(GeomBlobReal(blob.data(), 28), 0.0, 1e-7);
  // The distances 1 and 3 give v = 1 / 4. This needs the mid point at half the arc length: the
  // eased line at t = 0.5 has x = 0.375, and that point would give 1 / 4.0026 = 0.2498, outside
  // the tolerance.
  EXPECT_NEAR(GeomBlobReal(blob.data(), 29), 0.25, 1e-6);
  EXPECT_NEAR(GeomBlobReal(blob.data(), 30), 1.0, 1e-7);
  EXPECT_EQ(all[starts[1] + GEOM_BLOB_DIRECTION], 1) << "the middle line turned round";
  // Sections: speeds, then the curve as oriented.
  int at = 31;
  // Sections start at 31 = 28 + 3, then 31 + 2 + 27 = 60, then 89. The last one ends at 89 + 2 +
  // 36 = 127, the length in word 1.
  for (int i = 0; i < 3; ++i) {
    const int length = given[starts[i] + 1];
    float speed0 = GeomBlobReal(blob.data(), at), speed1 = GeomBlobReal(blob.data(), at + 1);
    if (i < 2) {
      // On a straight line at even speed t equals s, so both speeds are 1, for the turned middle
      // line too.
      EXPECT_NEAR(speed0, 1.0, 1e-5);
      EXPECT_NEAR(speed1, 1.0, 1e-5);
    } else {
      // The four-point Hermite derivatives of t(s) at s = 0, 1/3, 2/3, 1.
      const double u1 = (std::sqrt(1 + 8 / 3.0) - 1) / 2, u2 = (std::sqrt(1 + 16 / 3.0) - 1) / 2;
      // These are the end slopes of the cubic through t = 0, u1, u2, 1 at the four fractions. With
      // u1 = 0.4574 and u2 = 0.7583 they come to 1.704 and 0.734, which is why the comparison with
      // the true 2 and 2/3 below is so loose.
      EXPECT_NEAR(speed0, 9 * u1 - 4.5 * u2 + 1, 1e-5);
      EXPECT_NEAR(speed1, 4.5 * u1 - 9 * u2 + 5.5, 1e-5);
      // Near the true dt/ds = 2 / sqrt(1 + 8 s): 2 and 2/3.
      EXPECT_NEAR(speed0, 2.0, 0.3);
      EXPECT_NEAR(speed1, 2.0 / 3.0, 0.1);
    }
    // Compared with the array after the call, not with the copy, because the middle line's
    // direction word has changed.
    for (int w = 0; w < length; ++w) ASSERT_EQ(blob[at + 2 + w], all[starts[i] + w]) << i << "," << w;
    at += 2 + length;
  }
}

TEST(LoftSurfaceThroughCurves, ClosureFlagsFromTheSections) {
  std::vector<int> starts;
  std::vector<int32_t> all = concat({circle(1, 0, false), circle(2, 1, false), circle(1, 0, false)}, starts);
  const int n = 3, byDistance = 0, words = static_cast<int>(all.size()), origin = 0, flag = 0;
  std::vector<int32_t> blob(SgmLoftSurfaceSize(n, words));
  int status = -1;
  LOFT_SURFACE_THROUGH_CURVES(&n, all.data(), &byDistance, &words, &origin, &flag, nullptr, blob.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(blob[22], 1) << "every section closes";
  EXPECT_EQ(blob[23], 1) << "the first and last sections meet";
  // With byDistance 0 the mid points play no part and the sections are spread evenly: 0, 0.5, 1.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(GeomBlobReal(blob.data(), 28 + i), 0.5 * i, 1e-7);
}

TEST(LoftSurfaceThroughCurves, ClosureFlagsFromTheSurfaceAtTheMidEdges) {
  // Open arcs of radius 1 at heights 0 and 2 round a closed circle of
  // radius 2 at height 1 (v = 0.5): the surface's edges u = 0 and u = 1 meet
  // at v = 0.5 only, where S(0, 0.5) = S(1, 0.5) = (2, 0, 1); the edges
  // v = 0 and v = 1 lie 2 apart.
  const float a0 = 0.0f, a1 = 3.0f;
  // Arc of 3 radians, short of a half turn, so its ends lie nearly 2 r apart and the first and
  // last sections are clearly open.
  auto arc = [&](float r, float z) {
    std::vector<int32_t> c(GEOM_ARC_WORDS, 0);
    const float centre[2] = {0, 0}, start[2] = {r * std::cos(a0), r * std::sin(a0)},
                end[2] = {r * std::cos(a1), r * std::sin(a1)};
    const int flag = 0, origin = GEOM_ORIGIN_OWN;
    SGM_BUILD_ARC_BLOB(&z, centre, start, end, &flag, nullptr, &origin, c.data());
    return c;
  };
  std::vector<int> starts;
  std::vector<int32_t> all = concat({arc(1, 0), circle(2, 1, false), arc(1, 2)}, starts);
  const int n = 3, byDistance = 0, words = static_cast<int>(all.size()), origin = 0, flag = 0;
  std::vector<int32_t> blob(SgmLoftSurfaceSize(n, words));
  int status = -1;
  LOFT_SURFACE_THROUGH_CURVES(&n, all.data(), &byDistance, &words, &origin, &flag, nullptr, blob.data(), &status);
  ASSERT_EQ(status, 0);
  // The flag is 1 although two of the three sections are open, so it cannot come from testing
  // whether every section closes.
  EXPECT_EQ(blob[22], 1) << "the edges u = 0 and u = 1 meet at v = 0.5";
  const float want[3] = {2, 0, 1};
  for (float u : {0.0f, 1.0f}) {
    float p[3], v = 0.5f;
    int st = -1;
    const int order = 0;
    // Order 0 asks for the point alone, so three floats are enough for the result.
    SGM_SURFACE_EVALUATE(blob.data(), &u, &v, &order, p, &st);
    ASSERT_EQ(st, 0);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], want[c], 1e-5) << u;
  }
  EXPECT_EQ(blob[23], 0);
}

TEST(LoftSurfaceThroughCurves, RefusesDegenerateInputAndWritesNothing) {
  std::vector<int> starts;
  const int origin = 0, flag = 0;
  // n is given apart from the curves so that a row can claim a count it does not supply. The row
  // with 101 holds two curves, so the count must be refused before the curves are walked. Bad
  // counts and totals give status 1, mid points at zero distance status 2.
  struct Row {
    const char* name;
    std::vector<std::vector<int32_t>> curves;
    int n, byDistance, wordsDelta, status;
  } rows[] = {
      {"one curve", {line(0, 0, 0, 1, 0, 0)}, 1, 0, 0, 1},
      {"101 curves", {line(0, 0, 0, 1, 0, 0), line(0, 1, 0, 1, 1, 0)}, 101, 0, 0, 1},
      {"coincident mid points", {line(0, 0, 0, 1, 0, 0), line(0.25f, 0, 0, 0.75f, 0, 0)}, 2, 1, 0, 2},
      {"word count not the curves' total", {line(0, 0, 0, 1, 0, 0), line(0, 1, 0, 1, 1, 0)}, 2, 0, 1, 1},
  };
  for (Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<int32_t> all = concat(r.curves, starts);
    // A delta of 1 claims 55 words where the two lines have 54.
    const int words = static_cast<int>(all.size()) + r.wordsDelta;
    std::vector<int32_t> blob(400, -5);
    int status = -1;
    LOFT_SURFACE_THROUGH_CURVES(&r.n, all.data(), &r.byDistance, &words, &origin, &flag, nullptr, blob.data(), &status);
    EXPECT_EQ(status, r.status);
    EXPECT_EQ(blob[0], -5);
  }
  // A section shorter than 0.0001 keeps the speeds 1, 1.
  std::vector<int32_t> all = concat({line(0, 0, 0, 1, 0, 0), line(0, 1, 0, 0.00005f, 1, 0)}, starts);
  const int n = 2, even = 0, words = static_cast<int>(all.size());
  std::vector<int32_t> blob(SgmLoftSurfaceSize(n, words));
  int status = -1;
  LOFT_SURFACE_THROUGH_CURVES(&n, all.data(), &even, &words, &origin, &flag, nullptr, blob.data(), &status);
  ASSERT_EQ(status, 0);
  // The second section follows 28 words, two v parameters, and the first section's two speeds and
  // 27-word line: index 59. Its line is 0.00005 long, under the limit, so the speeds are exactly 1
  // and are compared without a tolerance.
  const int second = 30 + 2 + 27;
  EXPECT_EQ(GeomBlobReal(blob.data(), second), 1.0f);
  EXPECT_EQ(GeomBlobReal(blob.data(), second + 1), 1.0f);
}

}  // namespace h59_loftsurface_test
