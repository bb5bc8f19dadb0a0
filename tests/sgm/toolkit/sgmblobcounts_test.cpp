// Curve blobs whose count words reach past their length, or whose reals are not finite: every
// routine that reads them answers its bad-data result (evaluation status 1, the break lists
// (0, 1)) and reads nothing outside the blob; the same blobs whole evaluate as before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "geom/build/knotbreaks.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/math/blobheader.h"
#include "sgm/toolkit/sgmbreakpoints.h"
#include "tests/sgm/toolkit/toolkitcurves.h"

namespace {

using tktest::word;

// A B-spline curve (form 102) of four control points, order 4, three coordinates: a cubic Bezier
// arc from (0, 0, 0) to (3, 0, 1).
std::vector<int32_t> nurbs() {
  std::vector<int32_t> d = {4, 4, 3, 0};
  for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) d.push_back(word(k));
  for (double c : {0, 0, 0, 1, 2, 0, 2, -1, 0, 3, 0, 1}) d.push_back(word(c));
  return geomtest::curveBlob(SGM_CURVE_FORM_NURBS, d);
}

// One Hermite segment (form 101) from (0, 0, 0) to (1, 1, 0) with tangents (1, 0, 0), (0, 1, 0).
std::vector<int32_t> hermite() {
  std::vector<int32_t> d = {1, word(0), word(1)};
  for (double c : {0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0}) d.push_back(word(c));
  return geomtest::curveBlob(SGM_CURVE_FORM_HERMITE, d);
}

// The first word of the form data.
int dataAt(const std::vector<int32_t>& b) { return b[GEOM_BLOB_BODY_START] - 1; }

struct Damage {
  const char* name;
  std::vector<int32_t> blob;
};

std::vector<Damage> damaged() {
  std::vector<Damage> out;
  {
    std::vector<int32_t> b = nurbs();
    b[dataAt(b)] = 100000;  // control points
    out.push_back({"B-spline control-point count", b});
    b = nurbs();
    b[dataAt(b) + 1] = 2000000000;  // order: knots past the end
    out.push_back({"B-spline order", b});
  }
  {
    std::vector<int32_t> b = hermite();
    b[dataAt(b)] = 50000;  // segments
    out.push_back({"Hermite segment count", b});
  }
  {
    std::vector<int32_t> b = tktest::composite({tktest::line(0, 0, 0, 1, 0, 0), tktest::line(1, 0, 0, 1, 1, 0)});
    b[dataAt(b)] = 1 << 28;  // members
    out.push_back({"composite member count", b});
    b = tktest::composite({tktest::line(0, 0, 0, 1, 0, 0), tktest::line(1, 0, 0, 1, 1, 0)});
    b[dataAt(b) + 5] = 100000;  // position of the second member
    out.push_back({"composite member position", b});
  }
  {
    std::vector<int32_t> b = tktest::line(0, 0, 0, 1, 0, 0);
    b[GEOM_BLOB_LENGTH] = 24;  // the line's six reals no longer fit
    out.push_back({"line cut short", b});
    b = tktest::line(0, 0, 0, 1, 0, 0);
    b[GEOM_BLOB_BODY_START] = 900;  // data start past the end
    out.push_back({"data start past the length", b});
  }
  return out;
}

TEST(SgmBlobCounts, CountsPastTheLengthAreBadData) {
  for (const Damage& d : damaged()) {
    SCOPED_TRACE(d.name);
    // The blob as stored: exactly its length, so that a read past it is a read past the array.
    std::vector<int32_t> b(d.blob.begin(), d.blob.begin() + std::min<std::size_t>(d.blob.size(), d.blob[1]));
    b.resize(static_cast<std::size_t>(b[1]));
    EXPECT_FALSE(SgmCurveFormDataFits(b.data()));
    double result[36] = {};
    int status = 0;
    CrvevlDbl(b.data(), 0.5, 3, result, &status);
    EXPECT_EQ(status, 1);
    float point[36] = {};
    const float t = 0.25f;
    const int order = 1;
    status = 0;
    SGM_CURVE_EVALUATE(b.data(), &t, &order, point, &status);
    EXPECT_EQ(status, 1);
    std::vector<float> list(static_cast<size_t>(CURVE_KNOT_BREAKPOINTS_ROOM(b.data())), -7.0f);
    int count = -1;
    CURVE_KNOT_BREAKPOINTS(b.data(), &count, list.data());
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list[0], 0.0f);
    EXPECT_EQ(list[1], 1.0f);
  }
}

TEST(SgmBlobCounts, WholeBlobsEvaluateAsTheirClosedForms) {
  // The Bezier arc of the B-spline at t = 0.5: (P0 + 3 P1 + 3 P2 + P3) / 8.
  const std::vector<int32_t> spline = nurbs();
  EXPECT_TRUE(SgmCurveFormDataFits(spline.data()));
  EXPECT_TRUE(SgmCurveRealsFinite(spline.data()));
  double r[12] = {};
  int status = -1;
  CrvevlDbl(spline.data(), 0.5, 0, r, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(r[0], (0 + 3 * 1 + 3 * 2 + 3) / 8.0, 1e-6);
  EXPECT_NEAR(r[1], (0 + 3 * 2 + 3 * -1 + 0) / 8.0, 1e-6);
  EXPECT_NEAR(r[2], (0 + 0 + 0 + 1) / 8.0, 1e-6);
  // The Hermite segment at s = 0.5: (P0 + P1) / 2 + (T0 - T1) / 8.
  const std::vector<int32_t> h = hermite();
  CrvevlDbl(h.data(), 0.5, 0, r, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(r[0], 0.5 + 1.0 / 8, 1e-6);
  EXPECT_NEAR(r[1], 0.5 - 1.0 / 8, 1e-6);
  const std::vector<int32_t> c = tktest::composite({tktest::line(0, 0, 0, 1, 0, 0), tktest::line(1, 0, 0, 1, 1, 0)});
  EXPECT_TRUE(SgmCurveFormDataFits(c.data()));
  std::vector<float> list(16);
  const float tol = 0.001f;
  const int room = 16;
  int count = 0;
  CURVE_BREAK_POINTS(c.data(), &tol, &room, &count, list.data());
  ASSERT_EQ(count, 3);
  EXPECT_NEAR(list[1], 0.5f, 1e-6f);
}

// Control points, ranges and placements that are not finite: the blob is not one to store, and no
// point that is not finite is given with status 0.
TEST(SgmBlobCounts, RealsThatAreNotFiniteGiveNoPoint) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::vector<int32_t> blob;
    int word;  // from the data start (>= 0) or a header word (< 0: -word)
    float value;
  };
  const Case cases[] = {
      {"B-spline control point", nurbs(), 4 + 8 + 4, nan},
      {"B-spline knot", nurbs(), 4 + 7, inf},
      {"Hermite tangent", hermite(), 3 + 7, -inf},
      {"line end", tktest::line(0, 0, 0, 1, 0, 0), 4, nan},
      {"range start", tktest::line(0, 0, 0, 1, 0, 0), -GEOM_BLOB_RANGE, nan},
      {"range end", hermite(), -(GEOM_BLOB_RANGE + 1), inf},
      {"composite member", tktest::composite({tktest::line(0, 0, 0, 1, 0, 0), tktest::line(1, 0, 0, 1, 1, 0)}),
       6 + 21 + 2, nan},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> b = c.blob;
    ASSERT_TRUE(SgmCurveRealsFinite(b.data()));
    const int at = c.word >= 0 ? dataAt(b) + c.word : -c.word;
    GeomBlobSetReal(b.data(), at, c.value);
    EXPECT_FALSE(SgmCurveRealsFinite(b.data()));
    float point[12] = {};
    int status = 0;
    const int order = 1;
    for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
      SGM_CURVE_EVALUATE(b.data(), &t, &order, point, &status);
      if (status == 0) {
        for (float v : point) EXPECT_TRUE(std::isfinite(v));
      }
    }
  }
}

}  // namespace
