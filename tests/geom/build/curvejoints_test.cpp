// The joint lists of the piecewise forms read from their stored breaks:
// rational Bezier segments (109), equal double-precision pieces (114),
// polynomial segments (116), bundles (117), a reference's base (119) and a
// projection's embedded curve (120), each through a parameter range and
// direction; the expected values are worked by hand from the breaks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "geom/build/curvejoints.h"
#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geocurvespline.h"
#include "tests/geom/geomtestblobs.h"

namespace {

using geomtest::word;

// Zero words appended (coefficients the joint list does not read).
void cjtZeros(std::vector<int32_t>& d, long long n) { d.insert(d.end(), static_cast<size_t>(n), 0); }

void cjtReals(std::vector<int32_t>& d, const std::vector<double>& v) {
  for (double x : v) d.push_back(word(x));
}

// A polyline (108) of stride 3 through the breaks, its vertices on a line.
std::vector<int32_t> cjtPolyline(const std::vector<double>& breaks, double r0 = 0.0, double r1 = 1.0, int dir = 0) {
  std::vector<int32_t> d = {3, static_cast<int32_t>(breaks.size())};
  cjtReals(d, breaks);
  for (size_t i = 0; i < breaks.size(); ++i) cjtReals(d, {static_cast<double>(i), 0.5 * (i % 2), 0.0});
  return geomtest::curveBlob(SGM_CURVE_FORM_POLYLINE, d, r0, r1, dir);
}

// The base the reference hook hands out.
const std::vector<int32_t>* gCjtBase = nullptr;

int cjtBaseCurve(const int32_t* blob, const int32_t** base) {
  *base = blob[0] == SGM_CURVE_FORM_REFERENCE ? gCjtBase->data() : blob;
  return 0;
}

struct CjtCase {
  std::string what;
  std::vector<int32_t> blob;
  std::vector<double> want;
};

}  // namespace

TEST(CurveJointParams, PiecewiseFormsThroughTheirRangeAndDirection) {
  std::vector<CjtCase> cases;
  {
    // 109: order 3, 3 segments over breaks 0, 0.25, 0.6, 1; range [0.1, 0.9]:
    // (0.25 - 0.1) / 0.8 and (0.6 - 0.1) / 0.8.
    std::vector<int32_t> d = {3, 3, 0};
    cjtReals(d, {0.0, 0.25, 0.6, 1.0});
    cjtZeros(d, 3 + 4 + 3 * ((3 - 1) * 3 + 1));
    cases.push_back({"109 range", geomtest::curveBlob(SGM_CURVE_FORM_RATIONAL_BEZIER, d, 0.1, 0.9), {0.1875, 0.625}});
    // Rational (stride 4), read backwards over [0, 1]: 1 - 0.6, 1 - 0.25.
    std::vector<int32_t> r = {3, 3, 1};
    cjtReals(r, {0.0, 0.25, 0.6, 1.0});
    cjtZeros(r, 3 + 4 + 4 * ((3 - 1) * 3 + 1));
    cases.push_back({"109 reversed", geomtest::curveBlob(SGM_CURVE_FORM_RATIONAL_BEZIER, r, 0.0, 1.0, 1), {0.4, 0.75}});
  }
  {
    // 114: five equal pieces, j / 5; range [0.3, 1] keeps 0.4, 0.6, 0.8:
    // 0.1 / 0.7, 0.3 / 0.7, 0.5 / 0.7.
    std::vector<int32_t> d = {5};
    cjtZeros(d, 2 * 5 + 1);
    cases.push_back({"114", geomtest::curveBlob(SGM_CURVE_FORM_DOUBLE_POLY, d), {0.2, 0.4, 0.6, 0.8}});
    cases.push_back(
        {"114 range", geomtest::curveBlob(SGM_CURVE_FORM_DOUBLE_POLY, d, 0.3, 1.0), {1.0 / 7, 3.0 / 7, 5.0 / 7}});
    // A single piece has no joint.
    std::vector<int32_t> one = {1};
    cjtZeros(one, 3);
    cases.push_back({"114 one piece", geomtest::curveBlob(SGM_CURVE_FORM_DOUBLE_POLY, one), {}});
  }
  {
    // 116: order 2, breaks 0, 0.2, 0.7, 1 (two of them 3e-6 apart
    // beside: 0.7 and 0.700003 both stand).
    std::vector<int32_t> d = {2, 5, 0};
    cjtReals(d, {0.0, 0.2, 0.7, 0.700003, 1.0});
    cjtZeros(d, 3 * 2 * 4);
    cases.push_back({"116",
                     geomtest::curveBlob(SGM_CURVE_FORM_POLY, d),
                     {geomtest::fl(0.2), geomtest::fl(0.7), geomtest::fl(0.700003)}});
    // Reversed over [0.2, 0.8]: (0.8 - 0.700003) / 0.6, (0.8 - 0.7) / 0.6;
    // 0.2 is the range's end.
    const double r0 = geomtest::fl(0.2), r1 = geomtest::fl(0.8);
    cases.push_back({"116 reversed",
                     geomtest::curveBlob(SGM_CURVE_FORM_POLY, d, 0.2, 0.8, 1),
                     {(r1 - geomtest::fl(0.700003)) / (r1 - r0), (r1 - geomtest::fl(0.7)) / (r1 - r0)}});
  }
  {
    // 117: 3 segments of 2 members over breaks 0, 0.5, 0.75, 1.
    std::vector<int32_t> d = {3, 2};
    cjtReals(d, {0.0, 0.5, 0.75, 1.0});
    cjtZeros(d, 12 * 2 * 3);
    cases.push_back({"117", geomtest::curveBlob(SGM_CURVE_FORM_BUNDLE, d), {0.5, 0.75}});
    cases.push_back({"117 range", geomtest::curveBlob(SGM_CURVE_FORM_BUNDLE, d, 0.25, 0.75), {0.5}});
  }
  {
    // 120 onto a plane (kind 1: 5 words) and along a direction (8 words)
    // of a polyline with breaks 0, 0.3, 0.8, 1; the projection's range
    // [0, 0.5] keeps 0.3: 0.6.
    const std::vector<int32_t> base = cjtPolyline({0.0, 0.3, 0.8, 1.0});
    std::vector<int32_t> d = {1};
    cjtReals(d, {0.0, 0.0, 1.0, 0.0});
    d.insert(d.end(), base.begin(), base.end());
    cases.push_back({"120 plane", geomtest::curveBlob(SGM_CURVE_FORM_PROJECTED, d), {0.3, 0.8}});
    cases.push_back({"120 plane range", geomtest::curveBlob(SGM_CURVE_FORM_PROJECTED, d, 0.0, 0.5), {0.6}});
    std::vector<int32_t> e = {2};
    cjtReals(e, {0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0});
    e.insert(e.end(), base.begin(), base.end());
    cases.push_back({"120 direction", geomtest::curveBlob(SGM_CURVE_FORM_PROJECTED, e, 0.0, 1.0, 1), {0.2, 0.7}});
    // The embedded curve's own range maps its joints first: over
    // [0.2, 1], 0.3 and 0.8 are 0.125 and 0.75 of it.
    const std::vector<int32_t> ranged = cjtPolyline({0.0, 0.3, 0.8, 1.0}, 0.2, 1.0);
    std::vector<int32_t> f = {1};
    cjtReals(f, {0.0, 0.0, 1.0, 0.0});
    f.insert(f.end(), ranged.begin(), ranged.end());
    cases.push_back({"120 ranged base", geomtest::curveBlob(SGM_CURVE_FORM_PROJECTED, f), {0.125, 0.75}});
  }
  // 119: the base's breaks through the reference's own range and direction:
  // over [0.2, 1] reversed, (1 - 0.8) / 0.8 and (1 - 0.3) / 0.8.
  const std::vector<int32_t> base = cjtPolyline({0.0, 0.3, 0.8, 1.0});
  cases.push_back({"119", geomtest::curveBlob(SGM_CURVE_FORM_REFERENCE, {0, 17}, 0.2, 1.0, 1), {0.25, 0.875}});

  const GeomEvalRefHooks saved = GeomEvalGetRefHooks();
  GeomEvalRefHooks ref = saved;
  ref.baseCurve = cjtBaseCurve;
  gCjtBase = &base;
  GeomEvalSetRefHooks(ref);
  for (const CjtCase& c : cases) {
    const std::vector<double> got = GeomCurveJointParams(c.blob.data());
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    // Values of single-precision words mapped in double precision.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 2e-7) << c.what << ", joint " << i;
  }
  GeomEvalSetRefHooks(saved);
  // Without a base to follow, a reference gives none.
  ref.baseCurve = [](const int32_t*, const int32_t**) { return 1; };
  GeomEvalSetRefHooks(ref);
  EXPECT_TRUE(GeomCurveJointParams(cases.back().blob.data()).empty());
  GeomEvalSetRefHooks(saved);
}
