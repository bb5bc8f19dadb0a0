// The per-form entries and the by-value shims called beside the routines
// they reach and beside the dispatchers on the same blobs: the same values
// bit for bit and the same statuses; a few values against closed forms.
#include "geom/eval/evalshims.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "geom/eval/geoconic.h"
#include "geom/eval/geocubicseg.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurveforms.h"
#include "geom/eval/geocurvespline.h"
#include "geom/eval/geoknots.h"
#include "geom/eval/geopwherm.h"
#include "geom/eval/geosolid.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfforms.h"
#include "geom/eval/geosurfmapped.h"
#include "geom/eval/geosurfpatch.h"
#include "geom/eval/geosurfspline.h"
#include "geom/eval/geotrimcross.h"
#include "geom/math/pwcfit.h"
#include "tests/geom/geomtestblobs.h"
#include "utilities/memory/mempool.h"

namespace evalshims_test {
namespace {

using geomtest::append;
using geomtest::curveBlob;
using geomtest::fl;
using geomtest::surfaceBlob;
using geomtest::word;
using Words = std::vector<int32_t>;

constexpr double kPi = 3.14159265358979323846;

// Compares with exact equality, so rounding differences fail and so does a NaN, even when both
// sides hold one; 0.0 and -0.0 count as equal. The failures are not fatal, so one run reports each
// differing index together with the case named in what.
void expectSame(const double* a, const double* b, int n, const std::string& what) {
  for (int i = 0; i < n; ++i) EXPECT_EQ(a[i], b[i]) << what << " [" << i << "]";
}

void expectSameF(const float* a, const float* b, int n, const std::string& what) {
  for (int i = 0; i < n; ++i) EXPECT_EQ(a[i], b[i]) << what << " [" << i << "]";
}

// Doubles stored in words, for the double-precision forms.
void appendDoubles(Words& d, std::initializer_list<double> xs) {
  // Each double takes two words, so its place can be given as an index of doubles when an even
  // number of words comes before it. With the four leading words of the form 114 data, the first
  // double begins at word 4 and is double 3 counted from one, which is the value held in the third
  // of those words.
  for (double x : xs) {
    int32_t w[2];
    std::memcpy(w, &x, sizeof x);
    d.push_back(w[0]), d.push_back(w[1]);
  }
}

using CurveShim = void (*)(const int32_t*, double, int, double*, int*);
using CurveEntry = void (*)(const int32_t*, const double*, const int*, double*, int*);

// One curve form together with the three direct ways to evaluate it. The shim takes t and the
// order by value, while entry and routine share one by-pointer signature. They read data as it
// stands; the dispatcher needs the same words wrapped by curveBlob under form, so both fields must
// describe the same curve.
struct CurveCase {
  std::string name;
  int32_t form;
  Words data;
  CurveShim shim;
  CurveEntry entry;
  CurveEntry routine;
};

// Twelve reals of a cubic: x, y, z blocks of four.
void appendCubic(Words& d, const std::array<double, 12>& c) {
  // The values pass through word and are kept in single precision. Numbers such as 0.5 or -2
  // survive that exactly, which lets the closed-form checks on such cubics use tight tolerances.
  for (double x : c) d.push_back(word(x));
}

// Builds the table for the curve comparison test. A form belongs here if its shim reports a
// status; the Bezier segment form has a shim without one and is tested on its own. The name goes
// into each failure message together with t and the order.
std::vector<CurveCase> curveCases() {
  std::vector<CurveCase> cases;
  {
    // One Hermite segment: P0, P1, T0, T1 a coordinate.
    Words d = {1};
    // A single segment needs two breakpoints, its start and its end.
    append(d, {0, 1});
    appendCubic(d, {0, 2, 3, 1, 1, 1, 0, 0, 0, 3, 1, -2});
    cases.push_back(
        {"hermite 101", SGM_CURVE_FORM_HERMITE, d, CrvevlDblForm101Shim, CrvevlDblForm101, HERMITE_PWC_EVAL_DBL});
  }
  {
    // A cubic B-spline of seven points, rational.
    Words d = {7, 4, 3, 1};
    // Seven points of order 4 need 7 + 4 = 11 knots. The ends are repeated four times and the
    // three inner knots 0.25, 0.375 and 0.75 make four spans; the test parameters 0.2, 0.5 and
    // 0.73 fall into the first and the third of them, 0 and 1 onto the ends. Seven weights and 21
    // coordinates follow.
    append(d, {0, 0, 0, 0, 0.25, 0.375, 0.75, 1, 1, 1, 1});
    append(d, {1, 0.5, 2, 1.25, 0.75, 1.5, 1});
    append(d, {0, 0, 0, 1, 2, 0.5, 2.5, 2.25, -1, 4, 0.5, 0.25, 5, -1, 1.5, 6.5, 0.75, 2, 7, 2, 1});
    cases.push_back(
        {"nurbs 102", SGM_CURVE_FORM_NURBS, d, CrvevlDblForm102Shim, CrvevlDblForm102, NURBS_CURVE_EVAL_DBL});
  }
  {
    // Two power segments over breakpoints 0, 0.5, 1.
    Words d = {2};
    // The test parameter 0.5 falls on the inner breakpoint, so the calls must also agree on which
    // of the two segments they evaluate there.
    append(d, {0, 0.5, 1});
    appendCubic(d, {1, -2, 3, 0.5, 0, 1, 1, 2, 2, 0, -1, 1});
    appendCubic(d, {-1, 0.5, 2, 1, 0.25, 1, 0, 3, 1, 1, 1, 0});
    cases.push_back({"power 103", SGM_CURVE_FORM_POWER, d, CrvevlDblForm103Shim, CrvevlDblForm103, POWER_PWC_EVAL_DBL});
  }
  {
    Words d;
    // The reals are the height z, the centre x and y, the radius, and the start and end angles in
    // radians: a circle of radius 3 about (1, -2) in the plane z = 0.5.
    append(d, {0.5, 1, -2, 3, 0.3, 2.2});
    cases.push_back({"arc 104", SGM_CURVE_FORM_ARC, d, CrvevlDblForm104Shim, CrvevlDblForm104, ARC_CURVE_EVAL_DBL});
  }
  {
    Words d;
    append(d, {1, 2, 3, -1, 0.5, 4});
    cases.push_back({"line 106", SGM_CURVE_FORM_LINE, d, CrvevlDblForm106Shim, CrvevlDblForm106, LINE_CURVE_EVAL_DBL});
  }
  {
    // Ellipse, a = 2, b = 1, centre (0.5, 0), turned by 30 degrees.
    Words d = {1};
    // After the kind come z, the half axes a and b, the start and end angles, the centre, and the
    // cosine and sine of the turn.
    append(d, {0.25, 2, 1, 0, 1.5, 0.5, 0, std::cos(kPi / 6), std::sin(kPi / 6)});
    cases.push_back(
        {"conic 107", SGM_CURVE_FORM_CONIC, d, CrvevlDblForm107Shim, CrvevlDblForm107, CONIC_CURVE_EVAL_DBL});
  }
  {
    Words d = {3, 3};
    // Three vertex parameters come first, then nine coordinates. The parameter 0.5 meets the
    // middle vertex, where the direction changes, so the calls must agree on the side whose slope
    // they return.
    append(d, {0, 0.5, 1, 0, 0, 0, 1, 1, 0, 2, 0, 1});
    cases.push_back(
        {"polyline 108", SGM_CURVE_FORM_POLYLINE, d, CrvevlDblForm108Shim, CrvevlDblForm108, POLYLINE_CURVE_EVAL_DBL});
  }
  {
    // A rational quadratic Bezier segment (order 3).
    Words d = {3, 1, 1};
    append(d, {0, 1, 1, 2, 1});
    append(d, {1, 0, 0, 1, 1, 1, 0, 0.5, 0, 1, 0, 1});
    cases.push_back({"rational bezier 109", SGM_CURVE_FORM_RATIONAL_BEZIER, d, CrvevlDblForm109Shim, CrvevlDblForm109,
                     RATIONAL_BEZIER_PWC_EVAL_DBL});
  }
  {
    // One segment at word 4 (double 3): x = 1 + 2s + s^2, y = -s, z = 3 - s^3.
    Words d = {1, 0, 3, 4};
    // The twelve doubles are four coefficients a coordinate in rising powers of s; the fourth
    // leading word is that count of four.
    appendDoubles(d, {1, 2, 1, 0, 0, -1, 0, 0, 3, 0, 0, -1});
    cases.push_back({"double poly 114", SGM_CURVE_FORM_DOUBLE_POLY, d, CrvevlDblForm114Shim, CrvevlDblForm114,
                     DOUBLE_POLY_PWC_EVAL_DBL});
  }
  {
    Words d = {3, 3, 0};
    // Three breakpoints bound two spans, and each span has nine coefficients, three a coordinate.
    // The test parameter 0.2 lies in the first span, 0.5 and 0.73 in the second.
    append(d, {0, 0.4, 1});
    append(d, {1, 2, 0.5, 0, 1, -1, 2, 0, 0.25});
    append(d, {1.5, -1, 2, 0.5, 0, 1, 2.5, 0.5, -1});
    cases.push_back({"poly 116", SGM_CURVE_FORM_POLY, d, CrvevlDblForm116Shim, CrvevlDblForm116, POLY_PWC_EVAL_DBL});
  }
  {
    // A bundle of two Hermite members over one span.
    Words d = {1, 2};
    // The second leading word is the number of members, and the breakpoints are given once for
    // both of them. Each member then brings its own twelve reals for the span.
    append(d, {0, 1});
    appendCubic(d, {0, 1, 1, 1, 0, 2, 0, 2, 0, 0, 1, -1});
    appendCubic(d, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0});
    cases.push_back(
        {"bundle 117", SGM_CURVE_FORM_BUNDLE, d, CrvevlDblForm117Shim, CrvevlDblForm117, CURVE_BUNDLE_EVAL_DBL});
  }
  return cases;
}

// The routine takes its count by pointer and clears elements 0 to 2. The by-value calls start at
// element 3, which still holds 4, so a count of 0 or -2 that cleared anything would show. A null
// array with a count of 4 has to return without writing.
TEST(EvalShims, ArrayZeroFillClearsTheCountGivenAndNoMore) {
  std::vector<double> a = {1, 2, 3, 4, 5};
  const int three = 3;
  ARRAY_ZERO_DOUBLE(a.data(), &three);
  EXPECT_EQ(a, (std::vector<double>{0, 0, 0, 4, 5}));
  DblArrayZeroFill(a.data() + 3, 0);
  DblArrayZeroFill(a.data() + 3, -2);
  DblArrayZeroFill(nullptr, 4);
  EXPECT_EQ(a, (std::vector<double>{0, 0, 0, 4, 5}));
}

// Evaluates each case in four ways at both ends, at inner parameters and for the orders 0 to 3.
// The plain routine is the reference for the shim and the entry, and the dispatcher ties those
// direct calls to the result that a caller with a whole blob gets.
TEST(EvalShims, CurveFormShimsMatchTheirRoutineAndTheDispatcher) {
  for (const CurveCase& c : curveCases()) {
    const Words blob = curveBlob(c.form, c.data);
    for (double t : {0.0, 0.2, 0.5, 0.73, 1.0})
      for (int order = 0; order <= 3; ++order) {
        const std::string what = c.name + " t=" + std::to_string(t) + " order=" + std::to_string(order);
        double byShim[12] = {}, byEntry[12] = {}, byRoutine[12] = {}, byDispatch[12] = {};
        // The preset -7 shows whether a status was written at all. A routine that leaves its
        // status alone leaves -7, and the shim and the entry must then leave it too, so they are
        // compared with the routine and not with 0.
        int sShim = -7, sEntry = -7, sRoutine = -7, sDispatch = -7;
        c.shim(c.data.data(), t, order, byShim, &sShim);
        c.entry(c.data.data(), &t, &order, byEntry, &sEntry);
        c.routine(c.data.data(), &t, &order, byRoutine, &sRoutine);
        // The dispatcher reads the whole blob with its header; the three calls before it got the
        // form data alone.
        CrvevlDbl(blob.data(), t, order, byDispatch, &sDispatch);
        ASSERT_EQ(sDispatch, 0) << what;
        EXPECT_EQ(sShim, sRoutine) << what;
        EXPECT_EQ(sEntry, sRoutine) << what;
        // All twelve doubles are compared here, although order 0 asks for just three. The arrays
        // start at zero, so a shim that wrote past the vectors its routine writes would differ.
        expectSame(byShim, byRoutine, 12, what + " shim");
        expectSame(byEntry, byRoutine, 12, what + " entry");
        // Against the dispatcher the comparison stops at the vectors asked for, the point and one
        // vector for each derivative: order 1 gives 3 * 2 = 6 doubles.
        expectSame(byShim, byDispatch, 3 * (order + 1), what + " dispatcher");
      }
  }
}

// The shim, the entry and the routine of this form have no status argument, so they do not fit
// CurveCase and just the dispatcher's status can be checked.
TEST(EvalShims, BezierCurveShimMatchesItsRoutineAndTheDispatcher) {
  Words d;
  append(d, {0, 1, 3, 4, 0, 3, -2, 1, 0, -1, 2, 0.5});
  const Words blob = curveBlob(SGM_CURVE_FORM_BEZIER, d);
  for (double t : {0.0, 0.35, 1.0}) {
    double a[12] = {}, b[12] = {}, c[12] = {}, r[12] = {};
    const int order = 3;
    CrvevlDblForm111Shim(d.data(), t, order, a);
    CrvevlDblForm111(d.data(), &t, &order, b);
    BEZIER_SEGMENT_EVAL_DBL(d.data(), &t, &order, c);
    int st = -1;
    CrvevlDbl(blob.data(), t, order, r, &st);
    ASSERT_EQ(st, 0);
    expectSame(a, c, 12, "shim");
    expectSame(b, c, 12, "entry");
    expectSame(a, r, 12, "dispatcher");
    // Bernstein cubic: x = 3t(1-t)^2 + 9t^2(1-t) + 4t^3.
    const double s = 1 - t;
    // The control values of x are 0, 1, 3 and 4, whose Bernstein weights give the factors 3 * 1, 3
    // * 3 and 4. At t = 0.35 the sum is 0.443625 + 0.716625 + 0.1715 = 1.33175.
    EXPECT_NEAR(a[0], 3 * t * s * s + 9 * t * t * s + 4 * t * t * t, 1e-12);
  }
}

// Agreement between a shim and its routine would not notice an error they share, so this test
// works out points and derivatives by hand. Derivatives are taken with respect to the curve
// parameter t.
TEST(EvalShims, CurveShimsAgreeWithClosedForms) {
  double r[12] = {};
  int st = -1;
  // Line from (1, 2, 3) to (-1, 0.5, 4).
  Words line;
  append(line, {1, 2, 3, -1, 0.5, 4});
  // The status is not checked after this call, because the line routine does not write it. The
  // point at 0.25 is (1, 2, 3) + 0.25 * (-2, -1.5, 1) = (0.5, 1.625, 3.25), and the derivative is
  // the chord itself.
  CrvevlDblForm106Shim(line.data(), 0.25, 1, r, &st);
  const double lineWant[6] = {0.5, 1.625, 3.25, -2, -1.5, 1};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(r[i], lineWant[i]) << i;
  // Arc of radius 3 about (1, -2) at z = 0.5 from 0.3 to 2.2 radians.
  Words arc;
  append(arc, {0.5, 1, -2, 3, 0.3, 2.2});
  CrvevlDblForm104Shim(arc.data(), 0.5, 1, r, &st);
  EXPECT_EQ(st, 0);
  // The blob keeps the angles in single precision, so the expected angle starts from the same
  // rounded values; the plain 0.3 and 2.2 would miss the 1e-12 tolerance. The middle angle is
  // about 1.25, and the x derivative carries the factor a1 - a0, about 1.9, because t runs over 0
  // to 1.
  const double a0 = fl(0.3), a1 = fl(2.2), th = a0 + 0.5 * (a1 - a0);
  EXPECT_NEAR(r[0], 1 + 3 * std::cos(th), 1e-12);
  EXPECT_NEAR(r[1], -2 + 3 * std::sin(th), 1e-12);
  EXPECT_NEAR(r[2], 0.5, 1e-12);
  EXPECT_NEAR(r[3], -3 * (a1 - a0) * std::sin(th), 1e-12);
  // Hermite segment at its middle: (P0 + P1) / 2 + (T0 - T1) / 8.
  Words herm = {1};
  append(herm, {0, 1});
  appendCubic(herm, {0, 2, 3, 1, 1, 1, 0, 0, 0, 3, 1, -2});
  CrvevlDblForm101Shim(herm.data(), 0.5, 0, r, &st);
  EXPECT_EQ(st, 0);
  // In x the end values are 0 and 2 and the slopes 3 and 1, so the middle is 1 + 2 / 8 = 1.25. In
  // z the values 0 and 3 with slopes 1 and -2 give 1.5 + 3 / 8.
  EXPECT_NEAR(r[0], 1.25, 1e-12);
  EXPECT_NEAR(r[1], 1.0, 1e-12);
  EXPECT_NEAR(r[2], 1.5 + 3.0 / 8.0, 1e-12);
  // Double-precision monomials at s = 0.5.
  Words dpoly = {1, 0, 3, 4};
  appendDoubles(dpoly, {1, 2, 1, 0, 0, -1, 0, 0, 3, 0, 0, -1});
  CrvevlDblForm114Shim(dpoly.data(), 0.5, 1, r, &st);
  EXPECT_EQ(st, 0);
  // The point is (1 + 1 + 0.25, -0.5, 3 - 0.125). The derivative is (2 + 2s, -1, -3 s^2) at s =
  // 0.5, that is (3, -1, -0.75).
  const double polyWant[6] = {2.25, -0.5, 3 - 0.125, 3, -1, -0.75};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(r[i], polyWant[i]) << i;
  // Ellipse x' = 0.5 + 2 cos th, y' = sin th turned by 30 degrees.
  Words conic = {1};
  append(conic, {0.25, 2, 1, 0, 1.5, 0.5, 0, std::cos(kPi / 6), std::sin(kPi / 6)});
  CrvevlDblForm107Shim(conic.data(), 0.5, 0, r, &st);
  EXPECT_EQ(st, 0);
  const double ct = fl(std::cos(kPi / 6)), sn = fl(std::sin(kPi / 6)), ang = 0.75;
  // The centre is added before the turn, so it is turned along with the ellipse. The signs below
  // turn clockwise: a local point (1, 0) goes to (cos, -sin). At the angle 0.75 the local point is
  // about (1.963, 0.682) and the result about (2.041, -0.391).
  const double lx = 0.5 + 2 * std::cos(ang), ly = std::sin(ang);
  EXPECT_NEAR(r[0], ct * lx + sn * ly, 1e-7);
  EXPECT_NEAR(r[1], ct * ly - sn * lx, 1e-7);
  EXPECT_NEAR(r[2], 0.25, 1e-12);
}

// Feeds each shim data its routine refuses and checks that the status reaches the caller
// unchanged, with neither a reset before the call nor a fixed value after it.
TEST(EvalShims, CurveShimsPassTheRoutinesStatusesThrough) {
  struct Case {
    std::string name;
    Words data;
    CurveShim shim;
    int preset, want;
  };
  Words badConic = {9};
  append(badConic, {0, 1, 1, 0, 1, 0, 0, 1, 0});
  // The first word is the number of coordinates and the second the number of vertices, so one
  // parameter and one point follow. A single vertex has no segment to evaluate.
  Words onePoint = {3, 1};
  append(onePoint, {0, 0, 0, 0});
  Words line;
  append(line, {0, 0, 0, 1, 1, 1});
  const Case cases[] = {
      {"conic of kind 9", badConic, CrvevlDblForm107Shim, 0, 1},
      {"polyline of one vertex", onePoint, CrvevlDblForm108Shim, 0, 1},
      {"bundle without members", {1, 0, word(0), word(1)}, CrvevlDblForm117Shim, 0, 1},
      {"double poly without segments", {0, 0, 0, 0}, CrvevlDblForm114Shim, 0, 1},
      {"hermite without segments", {0, word(0)}, CrvevlDblForm101Shim, 0, 1},
      // The line leaves the status as its caller set it; so does its shim.
      {"line", line, CrvevlDblForm106Shim, 5, 5},
  };
  // The refused cases start from status 0, so the 1 must have come through the shim. The line
  // starts from 5, which would be lost if the shim set a status of its own.
  for (const Case& c : cases) {
    double r[24] = {};
    int st = c.preset;
    c.shim(c.data.data(), 0.5, 1, r, &st);
    EXPECT_EQ(st, c.want) << c.name;
  }
}

// A parameter far outside the curve's range picks the nearest segment and extrapolates it
// (x = (1 + t)^2 on the one segment); a parameter that is no number gives no point.
TEST(EvalShims, DoublePolynomialParametersFarOutsideOrNotANumber) {
  Words d = {1, 0, 3, 4};
  appendDoubles(d, {1, 2, 1, 0, 0, -1, 0, 0, 3, 0, 0, -1});
  const int n = 0;
  // The large values lie far beyond the range of an int, where converting a double to an int is
  // undefined, so a segment index must be bounded before any such conversion. The other two lie
  // modestly outside on either side.
  for (double t : {-2.14378e38, 3.0e38, -7.5, 12.0}) {
    double out[12] = {};
    int status = -1;
    DOUBLE_POLY_PWC_EVAL_DBL(d.data(), &t, &n, out, &status);
    ASSERT_EQ(status, 0) << t;
    // The quotient measures a relative error, since (1 + t)^2 runs from 42.25 at t = -7.5 to about
    // 9e76 at t = 3e38, which no fixed tolerance could cover. The value -1 must stay out of the
    // list, because the divisor vanishes there.
    EXPECT_NEAR(out[0] / ((1 + t) * (1 + t)), 1.0, 1e-12) << t;
    EXPECT_DOUBLE_EQ(out[1], -t) << t;
  }
  // Infinities are refused like a NaN, with status 1, whereas finite values of any size in the
  // list above are extrapolated.
  for (double t : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    double out[12] = {};
    int status = -1;
    DOUBLE_POLY_PWC_EVAL_DBL(d.data(), &t, &n, out, &status);
    EXPECT_EQ(status, 1) << t;
  }
}

// Checks the difference between the return value and the status: the by-pointer entries return 0
// even for a form they cannot evaluate, so a caller has to read the status argument to learn of
// the failure.
TEST(EvalShims, EvaluatorEntriesReturnZeroAndLeaveTheStatus) {
  // A line and the B-spline plane sheet, then blobs of unknown forms.
  Words line;
  append(line, {1, 2, 3, -1, 0.5, 4});
  const Words curve = curveBlob(SGM_CURVE_FORM_LINE, line);
  Words sheet = {2, 2, 2, 2, 0};
  // Two knot vectors 0, 0, 1, 1 for order 2, then four points with u running fastest: (0, 0, 0),
  // (2, 0, 0.5), (0, 1, 0) and (2.5, 1.5, 1).
  append(sheet, {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 2, 0, 0.5, 0, 1, 0, 2.5, 1.5, 1});
  const Words surface = surfaceBlob(SGM_SURFACE_FORM_BSPLINE, sheet);
  Words badCurve = curve, badSurface = surface;
  // Word 0 selects the form. The rest of each blob stays intact, so the form alone causes the
  // status 1 expected below.
  badCurve[0] = 99, badSurface[0] = 999;
  for (bool bad : {false, true}) {
    const Words& c = bad ? badCurve : curve;
    const Words& f = bad ? badSurface : surface;
    const double half = 0.5;
    const float halfF = 0.5f;
    const int one = 1;
    double a[SGM_SURFACE_RESULT_DOUBLES] = {}, b[SGM_SURFACE_RESULT_DOUBLES] = {};
    float fa[SGM_SURFACE_RESULT_DOUBLES] = {}, fb[SGM_SURFACE_RESULT_DOUBLES] = {};
    int sa = -1, sb = -1;
    CrvevlDbl(c.data(), half, one, a, &sa);
    EXPECT_EQ(CRVEVL_DBL(c.data(), &half, &one, b, &sb), 0);
    EXPECT_EQ(sa, bad ? 1 : 0);
    EXPECT_EQ(sb, sa);
    expectSame(a, b, 6, "curve");
    SgmCurveEvaluate(c.data(), halfF, one, fa, &sa);
    EXPECT_EQ(SGM_CURVE_EVALUATE(c.data(), &halfF, &one, fb, &sb), 0);
    EXPECT_EQ(sb, sa);
    expectSameF(fa, fb, 6, "curve front");
    // u = v = 0.5, order 1: point, normal, dP/du, dP/dv.
    SrfevlDbl(f.data(), half, half, one, a, &sa);
    EXPECT_EQ(SRFEVL_DBL(f.data(), &half, &half, &one, b, &sb), 0);
    EXPECT_EQ(sa, bad ? 1 : 0);
    EXPECT_EQ(sb, sa);
    expectSame(a, b, 12, "surface");
    SgmSurfaceEvaluate(f.data(), halfF, halfF, one, fa, &sa);
    EXPECT_EQ(SGM_SURFACE_EVALUATE(f.data(), &halfF, &halfF, &one, fb, &sb), 0);
    EXPECT_EQ(sb, sa);
    expectSameF(fa, fb, 12, "surface front");
    if (!bad) {
      // The sheet is x = 2u + 0.5uv, y = v + 0.5uv, which at u = v = 0.5 gives 1 + 0.125 and 0.5 +
      // 0.125.
      EXPECT_NEAR(a[0], 1.125, 1e-12);
      EXPECT_NEAR(a[1], 0.625, 1e-12);
    }
  }
}

// Covers two shims that work below the curve dispatcher: one evaluates a record in the parameter
// plane, giving two values a vector, the other offsets a base point and derivatives that the
// caller has already evaluated.
TEST(EvalShims, PiecewiseAndOffsetCoresMatchTheirRoutines) {
  // A parameter-plane Hermite record (kind 2): u = s, v = 0.5 + 0.25 s^2.
  Words rec = {2, 0, 1};
  // After the breakpoints come the end values and end slopes of u, then those of v. For v they are
  // 0.5, 0.75, 0 and 0.5, which is 0.5 + 0.25 s^2; at s = 0.4 that is 0.54.
  append(rec, {0, 1, 0, 1, 1, 1, 0.5, 0.75, 0, 0.5});
  for (double t : {0.0, 0.4, 1.0}) {
    double a[8] = {}, b[8] = {};
    int sa = -1, sb = -1;
    const int order = 2;
    PIECEWISE_CURVE_EVAL_DBL_SHIM(rec.data(), t, order, a, &sa);
    UV_HERMITE_CURVE_EVAL_DBL(rec.data(), &t, &order, b, &sb);
    EXPECT_EQ(sa, 0);
    EXPECT_EQ(sa, sb);
    expectSame(a, b, 8, "piecewise");
    EXPECT_NEAR(a[0], t, 1e-12);
    EXPECT_NEAR(a[1], 0.5 + 0.25 * t * t, 1e-7);
  }
  Words other = rec;
  // The first word is the kind of the record. Kind 3 is answered with status 1, and st starts at 0
  // so that the change is visible.
  other[0] = 3;
  double r[8] = {};
  int st = 0;
  PIECEWISE_CURVE_EVAL_DBL_SHIM(other.data(), 0.5, 1, r, &st);
  EXPECT_EQ(st, 1);
  // Offset core: the base runs along x; a constant offset of 0.5 along
  // the z axis x tangent, that is along y.
  Words off = {0, 1, 0};
  append(off, {0, 0, 1, 0.5});
  // The base holds the point (0.3, 0, 0), the tangent (1, 0, 0) and zero higher derivatives. The z
  // axis crossed with this tangent is (0, 1, 0), so the offset of 0.5 leads to (0.3, 0.5, 0).
  const double base[12] = {0.3, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  double a[12] = {}, b[12] = {};
  int sa = -1, sb = -1;
  const double t = 0.3;
  const int order = 1;
  CrvevlDblForm113CoreShim(off.data(), t, base, order, a, &sa);
  OFFSET_CURVE_EVAL_DBL(off.data(), &t, base, &order, b, &sb);
  EXPECT_EQ(sa, sb);
  EXPECT_EQ(sa, 0);
  expectSame(a, b, 12, "offset core");
  EXPECT_NEAR(a[0], 0.3, 1e-12);
  EXPECT_NEAR(a[1], 0.5, 1e-12);
  EXPECT_NEAR(a[2], 0.0, 1e-12);
}

// The Hermite patch of P = (u, v, z): entry (m, k) pairs basis m of v with
// basis k of u (values at 0 and 1, then slopes).
Words planarHermitePatch(double z) {
  Words d(48, word(0));
  for (int m = 0; m < 4; ++m)
    for (int k = 0; k < 4; ++k) {
      const bool uValues = m < 2;  // 1 in v
      d[4 * m + k] = word(uValues && k >= 1 ? 1.0 : 0.0);
      d[16 + 4 * m + k] = word(k < 2 && m >= 1 ? 1.0 : 0.0);
      d[32 + 4 * m + k] = word(k < 2 && m < 2 ? z : 0.0);
    }
  return d;
}

using SurfaceShim = std::function<void(const int32_t*, double, double, int, double*, int*)>;

// Holds a form whose shim is wrapped to one common signature. The shims differ in their tails,
// since the Coons shim takes no tolerance and the power grid shim takes one more argument, and the
// lambdas hide that. They must capture tol by value because they outlive the function that builds
// them.
struct SurfaceCase {
  std::string name;
  int32_t form;
  Words data;
  SurfaceShim shim;
};

std::vector<SurfaceCase> surfaceCases() {
  const float tol = 1e-10f;
  std::vector<SurfaceCase> cases;
  {
    // Order-2 B-spline through four corners.
    Words d = {2, 2, 2, 2, 0};
    append(d, {0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 2, 0, 0.5, 0, 1, 0, 2.5, 1.5, 1});
    // This case has to stay first in the list: the closed-form test takes surfaceCases()[0] and
    // expects the bilinear sheet.
    cases.push_back({"bspline 1001", SGM_SURFACE_FORM_BSPLINE, d,
                     [tol](const int32_t* p, double s, double t, int n, double* w, int* st) {
                       SrfevlDblForm1001Shim(p, s, t, n, tol, w, st);
                     }});
  }
  {
    // One Hermite patch (kind 2) over the knot square.
    Words d = {2, 2, 2};
    append(d, {0, 1, 0, 1});
    const Words patch = planarHermitePatch(0.75);
    d.insert(d.end(), patch.begin(), patch.end());
    cases.push_back({"patch network 1003", SGM_SURFACE_FORM_PATCH_NETWORK, d,
                     [tol](const int32_t* p, double s, double t, int n, double* w, int* st) {
                       SrfevlDblForm1003Shim(p, s, t, n, tol, w, st);
                     }});
  }
  {
    Words d = {3, 2, 1, 1, 1};
    append(d, {0, 1, 0, 1, 1, 2, 1, 1, 1});
    for (int m = 0; m < 2; ++m)
      for (int k = 0; k < 3; ++k)
        append(d, {0.5 * k + 0.1 * m, m - 0.15 * k, std::sin(0.8 * k + 0.5 * m), 0.75 + 0.25 * k});
    cases.push_back({"bezier net 1007", SGM_SURFACE_FORM_BEZIER_NET, d,
                     [tol](const int32_t* p, double s, double t, int n, double* w, int* st) {
                       SrfevlDblForm1007Shim(p, s, t, n, tol, w, st);
                     }});
  }
  {
    Words d(48);
    for (int m = 0; m < 4; ++m)
      for (int k = 0; k < 4; ++k) {
        // The index 4 * m + k makes k run fastest within a coordinate block. For m = 2 and k = 3
        // the control point has x = 3.2 in word 11 and y = 1.4 in word 27.
        d[4 * m + k] = word(k + 0.1 * m), d[16 + 4 * m + k] = word(m - 0.2 * k);
        d[32 + 4 * m + k] = word(std::cos(0.9 * k + 0.3 * m) + 0.25 * k * m);
      }
    cases.push_back({"bezier patch 1009", SGM_SURFACE_FORM_BEZIER_PATCH, d,
                     [tol](const int32_t* p, double s, double t, int n, double* w, int* st) {
                       SrfevlDblForm1009Shim(p, s, t, n, tol, w, st);
                     }});
  }
  {
    // Coons patch of four straight edges.
    const double A[3] = {0, 0, 0}, B[3] = {0.5, 2, 0.25}, C[3] = {3, 2.5, 1}, D[3] = {2.5, -0.5, -0.5};
    auto line = [](const double* a, const double* b) {
      return curveBlob(SGM_CURVE_FORM_LINE, {word(a[0]), word(a[1]), word(a[2]), word(b[0]), word(b[1]), word(b[2])});
    };
    // The edges are those at u = 0, v = 1, u = 1 and v = 0. Opposite edges must run the same way,
    // so the third goes from D to C and not from C to D.
    const Words edges[4] = {line(A, B), line(B, C), line(D, C), line(A, D)};
    Words d(5);
    for (int k = 0; k < 4; ++k) {
      // Positions count from one, and each is taken before its blob is appended. Five position
      // words lead the data, so the first edge starts at 6.
      d[k] = static_cast<int32_t>(d.size()) + 1;
      d.insert(d.end(), edges[k].begin(), edges[k].end());
    }
    d[4] = static_cast<int32_t>(d.size()) + 1;
    // The corners repeat the ends of the edges, in the order A, B, C, D. They have to agree with
    // those ends, as the patch subtracts the corner part that the edges contribute twice.
    for (const double* p : {A, B, C, D}) append(d, {p[0], p[1], p[2]});
    cases.push_back(
        {"coons 1011", SGM_SURFACE_FORM_COONS, d, [](const int32_t* p, double s, double t, int n, double* w, int* st) {
           SrfevlDblForm1011Shim(p, s, t, n, w, st);
         }});
  }
  {
    // One power cell of 2 x 2 coefficients at double 4.
    Words d = {1, 1, 4, 0, 2, 2};
    appendDoubles(d, {1, 2, 0.5, -1, 0, 0.25, 1, 0.5, 3, -1, 0.5, 0.125});
    cases.push_back({"power grid 1020", SGM_SURFACE_FORM_POWER_GRID, d,
                     [tol](const int32_t* p, double s, double t, int n, double* w, int* st) {
                       SrfevlDblForm1020Shim(p, s, t, n, 0, tol, w, st);
                     }});
  }
  {
    Words d = {2, 2, 2, 2, 0};
    // These are the coefficients of the power grid case, here stored in single precision after the
    // two pairs of breakpoints.
    append(d, {0, 1, 0, 1, 1, 2, 0.5, -1, 0, 0.25, 1, 0.5, 3, -1, 0.5, 0.125});
    cases.push_back({"power spline 1022", SGM_SURFACE_FORM_POWER_SPLINE, d,
                     [tol](const int32_t* p, double s, double t, int n, double* w, int* st) {
                       SrfevlDblForm1022Shim(p, s, t, n, tol, w, st);
                     }});
  }
  return cases;
}

// Runs each form shim on the bare data and the dispatcher on the wrapped blob at nine inner
// points. The statuses must be 0 here, unlike in the curve test, where a routine may leave its
// status unwritten.
TEST(EvalShims, SurfaceFormShimsMatchTheDispatcher) {
  for (const SurfaceCase& c : surfaceCases()) {
    const Words blob = surfaceBlob(c.form, c.data);
    for (double s : {0.1, 0.45, 0.9})
      for (double t : {0.2, 0.6, 0.85})
        for (int order = 0; order <= 3; ++order) {
          const std::string what =
              c.name + " s=" + std::to_string(s) + " t=" + std::to_string(t) + " order=" + std::to_string(order);
          double work[SGM_SURFACE_RESULT_DOUBLES] = {}, result[SGM_SURFACE_RESULT_DOUBLES] = {};
          int sShim = -7, sDispatch = -7;
          c.shim(c.data.data(), s, t, order, work, &sShim);
          SrfevlDbl(blob.data(), s, t, order, result, &sDispatch);
          ASSERT_EQ(sShim, 0) << what;
          EXPECT_EQ(sDispatch, 0) << what;
          // The result grows unevenly with the order: the point at order 0, the normal and two
          // first derivatives more at order 1, the two pure second derivatives at order 2, and the
          // mixed one as the seventh vector at order 3. Order 3 thus compares 21 doubles.
          const int vectors = order <= 0 ? 1 : (order == 1 ? 4 : (order == 2 ? 6 : 7));
          expectSame(work, result, 3 * vectors, what);
        }
  }
}

TEST(EvalShims, SurfaceShimsAgreeWithClosedForms) {
  // Order-2 B-spline corners (0,0,0), (2,0,0.5), (0,1,0), (2.5,1.5,1):
  // bilinear.
  const SurfaceCase bspline = surfaceCases()[0];
  double w[SGM_SURFACE_RESULT_DOUBLES] = {};
  int st = -1;
  bspline.shim(bspline.data.data(), 0.25, 0.5, 1, w, &st);
  EXPECT_EQ(st, 0);
  const double s = 0.25, t = 0.5;
  // At s = 0.25, t = 0.5 the product term is 0.0625, which gives the point (0.5625, 0.5625,
  // 0.1875). Doubles 3 to 5 hold the normal, so dP/ds starts at 6 and dP/dt at 9, and w[10] is the
  // y part of the latter.
  EXPECT_NEAR(w[0], 2 * s + 0.5 * s * t, 1e-12);
  EXPECT_NEAR(w[1], t + 0.5 * s * t, 1e-12);
  EXPECT_NEAR(w[2], 0.5 * s + 0.5 * s * t, 1e-12);
  EXPECT_NEAR(w[6], 2 + 0.5 * t, 1e-12);
  EXPECT_NEAR(w[10], 1 + 0.5 * s, 1e-12);
  // The planar Hermite patch (u, v, 0.75) and its unit normal.
  const Words patch = planarHermitePatch(0.75);
  SOLID_HERMITE_EVAL_B_SHIM(patch.data(), 0.3, 0.8, 3, 1e-10f, w, &st);
  EXPECT_EQ(st, 0);
  const double want[21] = {0.3, 0.8, 0.75, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 21; ++i) EXPECT_NEAR(w[i], want[i], 1e-12) << i;
  double b[SGM_SURFACE_RESULT_DOUBLES] = {};
  int sb = -1;
  const double u = 0.3, v = 0.8;
  const int n = 3;
  const float tol = 1e-10f;
  BICUBIC_HERMITE_PATCH_EVAL_DBL(patch.data(), &u, &v, &n, &tol, b, &sb);
  EXPECT_EQ(st, sb);
  expectSame(w, b, 21, "hermite patch");
}

// The core gets the profile already evaluated and just turns it about the axis, whereas the
// dispatcher evaluates the generator inside the blob itself. Identical results show that both
// paths feed the same profile into the same arithmetic.
TEST(EvalShims, RevolutionCoreMakesACylinderLikeTheDispatcher) {
  // A line at radius 2 parallel to z, turned about z through a quarter turn.
  Words d;
  append(d, {0, 0, 0, 0, 0, 1, 0, kPi / 2});
  const Words gen = curveBlob(SGM_CURVE_FORM_LINE, {word(2), word(0), word(0), word(2), word(0), word(3)});
  d.insert(d.end(), gen.begin(), gen.end());
  const Words blob = surfaceBlob(SGM_SURFACE_FORM_REVOLUTION, d);
  const double a1 = fl(kPi / 2);
  for (double s : {0.2, 0.7})
    for (double t : {0.1, 0.5, 0.9}) {
      double profile[12] = {};
      int cs = -1;
      // The generator blob starts after the eight axis and angle words. Order 2 is enough for a
      // surface evaluation of order 3, because the seven result vectors contain no derivative
      // above the second.
      CrvevlDbl(d.data() + 8, s, 2, profile, &cs);
      ASSERT_EQ(cs, 0);
      double work[SGM_SURFACE_RESULT_DOUBLES] = {}, entry[SGM_SURFACE_RESULT_DOUBLES] = {},
             result[SGM_SURFACE_RESULT_DOUBLES] = {};
      int sw = -1, se = -1, sr = -1;
      SrfevlDblForm1004CoreShim(d.data(), s, t, 3, profile, 1e-10f, work, &sw);
      const int order = 3;
      const float tol = 1e-10f;
      SrfevlDblForm1004Core(d.data(), &s, &t, &order, profile, &tol, entry, &se);
      SrfevlDbl(blob.data(), s, t, 3, result, &sr);
      EXPECT_EQ(sw, sr);
      EXPECT_EQ(se, sr);
      expectSame(work, result, 21, "revolution");
      expectSame(entry, result, 21, "revolution entry");
      // The parameter t is a fraction of the turn and s runs along the line. For s = 0.2, t = 0.5
      // the angle is 45 degrees and the point about (1.414, 1.414, 0.6).
      const double th = t * a1;
      EXPECT_NEAR(work[0], 2 * std::cos(th), 1e-12);
      EXPECT_NEAR(work[1], 2 * std::sin(th), 1e-12);
      EXPECT_NEAR(work[2], 3 * s, 1e-12);
    }
}

TEST(EvalShims, SplineSurfaceCoreReproducesABilinearSurface) {
  // Control points at the Greville abscissae reproduce (u, v, u v) exactly:
  // cubic by quadratic over 3 x 2 spans, order 12 by cubic over one span
  // (beyond the orders kept on the stack), polynomial and with equal
  // weights 2.
  auto f = [](double x) {
    const float g = static_cast<float>(x);
    int32_t w;
    std::memcpy(&w, &g, 4);
    return w;
  };
  // Repeats each end k times, so the curve starts and ends at its outer control points. Order 4
  // with the inner knots 0.25 and 0.5 gives 10 knots and therefore 10 - 4 = 6 points.
  auto knots = [](int k, const std::vector<double>& inner) {
    std::vector<double> t(static_cast<size_t>(k), 0.0);
    t.insert(t.end(), inner.begin(), inner.end());
    t.insert(t.end(), static_cast<size_t>(k), 1.0);
    return t;
  };
  // Each abscissa is the mean of k - 1 successive knots, beginning one after the point's own
  // index. For the ten knots of order 4 above, point 1 gets (0 + 0 + 0.25) / 3 = 1/12. The order
  // must be at least 2, or the division is by zero.
  auto greville = [](int k, const std::vector<double>& t, int count) {
    std::vector<double> g(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      double sum = 0;
      for (int j = 1; j < k; ++j) sum += t[static_cast<size_t>(i + j)];
      g[static_cast<size_t>(i)] = sum / (k - 1);
    }
    return g;
  };
  struct Case {
    int d, c;
    std::vector<double> innerU, innerV;
  } cases[] = {{4, 3, {0.25, 0.5}, {0.5}}, {12, 4, {}, {}}};
  for (const Case& k : cases)
    for (int rational : {0, 1}) {
      const std::vector<double> tu = knots(k.d, k.innerU), tv = knots(k.c, k.innerV);
      const int a = static_cast<int>(tu.size()) - k.d, b = static_cast<int>(tv.size()) - k.c;
      const std::vector<double> gu = greville(k.d, tu, a), gv = greville(k.c, tv, b);
      Words uk, vk, pts, wts;
      for (double x : tu) uk.push_back(f(x));
      for (double x : tv) vk.push_back(f(x));
      for (int j = 0; j < b; ++j)
        for (int i = 0; i < a; ++i) {
          const double x = gu[static_cast<size_t>(i)], y = gv[static_cast<size_t>(j)];
          // Coordinates are stored without being multiplied by the weight. Equal weights cancel in
          // the quotient, so the rational runs must give the same surface; an evaluator that
          // expected premultiplied coordinates would return half of it.
          pts.insert(pts.end(), {f(x), f(y), f(x * y)});
          wts.push_back(f(2.0));
        }
      const size_t dd = static_cast<size_t>(k.d * k.d), cc = static_cast<size_t>(k.c * k.c);
      // The core works in buffers supplied by its caller. They grow with the squares of the
      // orders: 16 and 9 doubles for the basis tables of the 4 by 3 case and 144 for each product
      // table.
      std::vector<double> ub(dd), vb(cc), p1(dd * cc), p2(dd * cc), b1(9), b2(9);
      for (double u : {0.0, 0.3, 0.6, 1.0})
        for (double v : {0.0, 0.45, 0.8}) {
          double out[21];
          // The core returns no status, so an unwritten result is caught by this fill: -7 occurs
          // nowhere among the expected values.
          std::fill(out, out + 21, -7.0);
          SrfevlDblForm1001CoreShim(a, b, k.d, k.c, uk.data(), vk.data(), u, v, ub.data(), vb.data(), 3, pts.data(),
                                    wts.data(), p1.data(), p2.data(), rational, 3, b1.data(), b2.data(), 3, 1e-10f,
                                    out);
          // Single-precision control points: errors of a few 1e-8, grown
          // by about (d - 1)^2 in the second derivatives.
          const double want[21] = {u, v, u * v, -v, -u, 1, 1, 0, v, 0, 1, u, 0, 0, 0, 0, 0, 0, 0, 0, 1};
          for (int i = 0; i < 21; ++i)
            EXPECT_NEAR(out[i], want[i], i < 12 ? 1e-6 : 1e-7 * (k.d - 1) * (k.d - 1))
                << k.d << " x " << k.c << " rational " << rational << " at " << u << ", " << v << " word " << i;
        }
    }
}

TEST(EvalShims, SinglePrecisionRuledMapByClosedForm) {
  // Map 1 the identity, map 2 sigma = S^2 (Hermite values 0, 1, 0, 2), each
  // over the breakpoints 0 and 1; the curves follow (not read here).
  auto f = [](float x) {
    int32_t w;
    std::memcpy(&w, &x, 4);
    return w;
  };
  // The leading 0 says that maps are stored. Each map takes seven words: the breakpoint count, two
  // breakpoints and four Hermite values. The curves therefore begin at word 1 + 7 + 7 = 15, which
  // is position 16 counted from one.
  const Words mapped = {0, 2, f(0), f(1), f(0), f(1), f(1), f(1), 2, f(0), f(1), f(0), f(1), f(0), f(2), 0, 0};
  for (float s : {0.0f, 0.5f, 0.75f}) {
    float m1[4] = {-9, -9, -9, -9}, m2[4] = {-9, -9, -9, -9};
    int p1 = 0, p2 = 0;
    RULED_PARAM_MAP_SHIM(mapped.data(), s, 2, m1, m2, &p1, &p2);
    EXPECT_FLOAT_EQ(m1[0], s);
    EXPECT_FLOAT_EQ(m1[1], 1.0f);
    EXPECT_FLOAT_EQ(m1[2], 0.0f);
    // Each map returns its value, first and second derivative. At S = 0.75 the second one gives
    // 0.5625, 1.5 and 2.
    EXPECT_FLOAT_EQ(m2[0], s * s);
    EXPECT_FLOAT_EQ(m2[1], 2 * s);
    EXPECT_FLOAT_EQ(m2[2], 2.0f);
    EXPECT_EQ(p1, 16) << "the first curve after the two maps";
  }
}

TEST(EvalShims, RuledMapAndPowerPatchCoreMatchTheirRoutines) {
  // With the map flag set both curve parameters are S.
  Words ruled = {1, 0, 23};
  double m1[4] = {}, m2[4] = {}, r1[4] = {}, r2[4] = {};
  int p1 = 0, p2 = 0, q1 = 0, q2 = 0;
  RULED_PARAM_MAP_DBL_SHIM(ruled.data(), 0.375, 2, m1, m2, &p1, &p2);
  const double s = 0.375;
  const int two = 2;
  RULED_UV_MAPS_EVAL_DBL(ruled.data(), &s, &two, r1, r2, &q1, &q2);
  expectSame(m1, r1, 4, "map 1");
  expectSame(m2, r2, 4, "map 2");
  EXPECT_EQ(p1, q1);
  EXPECT_EQ(p2, q2);
  EXPECT_EQ(m1[0], 0.375);
  EXPECT_EQ(m1[1], 1.0);
  EXPECT_EQ(m2[2], 0.0);
  EXPECT_EQ(p1, 2);
  EXPECT_EQ(p2, 25);
  // One rational power patch of orders 2 x 2.
  Words coeffs;
  // Four coefficients each for x, y, z and the weight make sixteen reals.
  append(coeffs, {1, 2, 0.5, -1, 0, 0.25, 1, 0.5, 3, -1, 0.5, 0.125, 1, 0.25, 0.5, 0});
  double a[SGM_SURFACE_RESULT_DOUBLES] = {}, b[SGM_SURFACE_RESULT_DOUBLES] = {};
  int sa = -1, sb = -1;
  SrfevlDblForm1022CoreShim(2, 2, 1, coeffs.data(), 0.4, 0.7, 3, 1e-10f, a, &sa);
  const int k = 2, rational = 1, n = 3;
  double u = 0.4, v = 0.7;
  const float tol = 1e-10f;
  RATIONAL_POWER_PATCH_EVAL_DBL(&k, &k, &rational, coeffs.data(), &u, &v, &n, &tol, b, &sb);
  EXPECT_EQ(sa, sb);
  expectSame(a, b, 21, "power patch");
}

// The header length counts from one to the first data word, so one word less is put in front of
// the data. The total length in word 1 is set last, once the data has been appended.
Words solidBlob(int32_t form, const Words& data) {
  Words b(SGM_SOLID_HEADER_LENGTH - 1, 0);
  b[0] = form;
  b[5] = SGM_SOLID_HEADER_LENGTH;
  for (int i : {19, 21, 23}) b[i] = word(1.0);
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// The tricubic Bezier cell of the identity map (x = u, y = v, z = w).
Words identityCell() {
  Words c(192);
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        // The control values i / 3 are evenly spaced, and the Bernstein sum over them returns u
        // itself. The index i runs fastest: i = 1, j = 2, k = 3 gives place 57, with x = 1/3 in
        // word 57, y = 2/3 in word 121 and z = 1 in word 185. Thirds are rounded to single
        // precision, which the tests must allow for.
        const int at = 16 * k + 4 * j + i;
        c[at] = word(i / 3.0), c[64 + at] = word(j / 3.0), c[128 + at] = word(k / 3.0);
      }
  return c;
}

TEST(EvalShims, SolidShimsMatchTheDispatcherAndClosedForms) {
  Words block;
  append(block, {2, 3, 4});
  Words grid = {2, 2, 2};
  append(grid, {0, 1, 0, 1, 0, 1});
  const Words cell = identityCell();
  grid.insert(grid.end(), cell.begin(), cell.end());
  struct Case {
    std::string name;
    int32_t form;
    Words data;
    void (*shim)(const int32_t*, double, double, double, int, double*, int*);
    void (*entry)(const int32_t*, const double*, const double*, const double*, const int*, double*, int*);
  };
  const Case cases[] = {{"block 2003", SGM_SOLID_FORM_BLOCK, block, SolevlDblForm2003Shim, SolevlDblForm2003},
                        {"grid 2013", SGM_SOLID_FORM_CELL_GRID, grid, SolevlDblForm2013Shim, SolevlDblForm2013}};
  for (const Case& c : cases) {
    const Words blob = solidBlob(c.form, c.data);
    for (double u : {0.1, 0.5})
      for (double w : {0.25, 0.9}) {
        const double v = 0.6;
        const int order = 4;
        double a[SGM_SOLID_RESULT_DOUBLES] = {}, b[SGM_SOLID_RESULT_DOUBLES] = {}, r[SGM_SOLID_RESULT_DOUBLES] = {};
        int sa = -1, sb = -1, sr = -1;
        c.shim(c.data.data(), u, v, w, order, a, &sa);
        c.entry(c.data.data(), &u, &v, &w, &order, b, &sb);
        SolevlDbl(blob.data(), u, v, w, order, r, &sr);
        EXPECT_EQ(sa, 0) << c.name;
        EXPECT_EQ(sb, sr) << c.name;
        expectSame(a, r, SGM_SOLID_RESULT_DOUBLES, c.name);
        expectSame(b, r, SGM_SOLID_RESULT_DOUBLES, c.name + " entry");
        // The block scales the unit cube by its sides 2, 3 and 4, and the grid cell is the
        // identity. For u = 0.5, v = 0.6, w = 0.25 the block gives (1, 1.8, 1). The three first
        // derivatives follow the point, so the scales appear at doubles 3, 7 and 11.
        const double scale[3] = {c.form == SGM_SOLID_FORM_BLOCK ? 2.0 : 1.0, c.form == SGM_SOLID_FORM_BLOCK ? 3.0 : 1.0,
                                 c.form == SGM_SOLID_FORM_BLOCK ? 4.0 : 1.0};
        EXPECT_NEAR(a[0], scale[0] * u, 1e-7) << c.name;
        EXPECT_NEAR(a[1], scale[1] * v, 1e-7) << c.name;
        EXPECT_NEAR(a[2], scale[2] * w, 1e-7) << c.name;
        EXPECT_NEAR(a[3], scale[0], 1e-7) << c.name;
        EXPECT_NEAR(a[7], scale[1], 1e-7) << c.name;
        EXPECT_NEAR(a[11], scale[2], 1e-7) << c.name;
      }
  }
}

TEST(EvalShims, RevolveShimClampsItsOwnCopyOfW) {
  // The surface record: the point (2, 0, 1) with d/du along x and d/dv
  // along z, turned about z from 0 to a quarter turn.
  Words axis;
  append(axis, {0, 0, 0, 0, 0, 1, 0, kPi / 2});
  // The record follows the surface result layout: point, normal, d/du and d/dv. The normal is left
  // at zero here.
  double surface[21] = {2, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const int order = 1;
  double a[SGM_SOLID_RESULT_DOUBLES] = {}, b[SGM_SOLID_RESULT_DOUBLES] = {};
  int sa = -1, sb = -1;
  const double callerW = 1.5;
  REVOLVE_EVAL_DBL_SHIM(axis.data(), 0.0, surface, callerW, order, a, &sa);
  EXPECT_EQ(callerW, 1.5);
  double w = 1.5;
  const double offset = 0.0;
  REVOLVE_EVAL_DBL(axis.data(), &offset, surface, &w, &order, b, &sb);
  // The by-reference caller sees the clamp; the shim's caller does not.
  EXPECT_EQ(w, 1.0);
  EXPECT_EQ(sa, sb);
  expectSame(a, b, 12, "revolve");
  // w = 1 after clamping: the point turned a quarter turn.
  EXPECT_NEAR(a[0], 0.0, 1e-6);
  EXPECT_NEAR(a[1], 2.0, 1e-6);
  EXPECT_NEAR(a[2], 1.0, 1e-12);
}

// Trimming data: loop box, then polygon loops of straight segments.
struct Trim {
  Words w = {0, 0, word(0), word(1), word(0), word(1)};
  void polygon(const std::vector<std::array<double, 2>>& pts) { geomtest::appendPolygonLoop(w, pts); }
};

TEST(EvalShims, TrimClassifierShimsMatchTheirRoutines) {
  Trim t;
  // The outer loop is the diamond |u - 0.5| + |v - 0.5| = 0.4, given counterclockwise; the square
  // hole after it runs clockwise.
  t.polygon({{0.5, 0.1}, {0.9, 0.5}, {0.5, 0.9}, {0.1, 0.5}});
  t.polygon({{0.45, 0.45}, {0.45, 0.55}, {0.55, 0.55}, {0.55, 0.45}});
  // A loop-box table holding the loops' true boxes.
  const int words = 15 + 8, zero = 1;
  MemWordIndex h = 0;
  ASSERT_EQ(MEM_ALLOC_INT(&words, &zero, &h), 0);
  int32_t* rec = MemElementAddress(h);
  rec[2] = 1, rec[3] = 1;
  const double boxes[8] = {0.1, 0.9, 0.1, 0.9, 0.45, 0.55, 0.45, 0.55};
  for (int k = 0; k < 8; ++k) rec[15 + k] = word(boxes[k]);
  for (int j = 0; j <= 10; ++j)
    for (int i = 0; i <= 10; ++i) {
      // The grid runs from 0.02 to 0.98 and so covers points outside, inside and in the hole. Step
      // 5 gives about 0.5, the level of the diamond's corners, where a crossing test meets two
      // edges at once.
      const double u = 0.02 + 0.096 * i, v = 0.02 + 0.096 * j;
      const float fu = static_cast<float>(u), fv = static_cast<float>(v);
      int shim[4] = {7, 7, 7, 7}, ref[4] = {7, 7, 7, 7};
      TRIM_LOOP_CLASSIFY_SHIM(t.w.data(), u, v, &shim[0]);
      TRIM_LOOP_CLASSIFY(t.w.data(), &u, &v, &ref[0]);
      TRIM_LOOP_CLASSIFY_B_SHIM(t.w.data(), u, v, h, &shim[1]);
      TRIM_LOOP_CLASSIFY_B(t.w.data(), &u, &v, &h, &ref[1]);
      TRIM_LOOP_CLASSIFY_F_SHIM(t.w.data(), fu, fv, &shim[2]);
      TRIM_LOOP_CLASSIFY_F(t.w.data(), &fu, &fv, &ref[2]);
      TRIM_LOOP_CLASSIFY_B_F_SHIM(t.w.data(), fu, fv, h, &shim[3]);
      TRIM_LOOP_CLASSIFY_B_F(t.w.data(), &fu, &fv, &h, &ref[3]);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(shim[k], ref[k]) << k << " at " << u << "," << v;
    }
  struct Case {
    double u, v;
    int code;
  };
  // Code 0 means inside, -20 outside or in the hole, and -10 on a loop. The last point lies on the
  // diamond's edge, since 0.2 + 0.2 = 0.4.
  const Case cases[] = {{0.5, 0.2, 0}, {0.5, 0.5, -20}, {0.05, 0.05, -20}, {0.3, 0.3, -10}};
  for (const Case& c : cases) {
    int code = 7, codeB = 7;
    TRIM_LOOP_CLASSIFY_SHIM(t.w.data(), c.u, c.v, &code);
    TRIM_LOOP_CLASSIFY_B_SHIM(t.w.data(), c.u, c.v, h, &codeB);
    EXPECT_EQ(code, c.code) << c.u << "," << c.v;
    EXPECT_EQ(codeB, c.code) << c.u << "," << c.v;
  }
  // The checks after the allocation are EXPECT ones for this reason: an ASSERT would leave the
  // test early and this release would be skipped.
  MEM_FREE_INT(&h);
}

TEST(EvalShims, ToolkitShimsMatchTheirRoutinesAndClosedForms) {
  // Uniform knots of 7 points of order 4: one interior value, the ends
  // moved out.
  float knots[11] = {}, refKnots[11] = {};
  int st = -1, refSt = -1;
  UNIFORM_KNOTS_SHIM(7, 4, knots, &st);
  const int m = 7, k = 4;
  UNIFORM_KNOTS(&m, &k, refKnots, &refSt);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(st, refSt);
  expectSameF(knots, refKnots, 11, "knots");
  // Seven points of order 4 form two cubic segments, so the one inner knot 0.5 appears three
  // times, as do 0 and 1. The outermost knots lie one step of 0.5 beyond the ends, which completes
  // the eleven.
  const float wantKnots[11] = {-0.5f, 0, 0, 0, 0.5f, 0.5f, 0.5f, 1, 1, 1, 1.5f};
  expectSameF(knots, wantKnots, 11, "knots closed form");
  UNIFORM_KNOTS_SHIM(7, 1, knots, &st);
  EXPECT_EQ(st, 1);

  // Ellipse conic record: kind 1, z, a, b, angles, centre, rotation.
  const float conic[12] = {1, 0.5f, 2, 1, 0, 1.5f, 0.25f, 0, 1, 0, 0, 0};
  float a[12] = {}, b[12] = {};
  int sa = -1, sb = -1;
  CONIC_EVAL_SHIM(conic, 0.5f, 1, a, &sa);
  const float half = 0.5f;
  const int one = 1;
  CONIC_EVAL(conic, &half, &one, b, &sb);
  EXPECT_EQ(sa, 0);
  EXPECT_EQ(sa, sb);
  expectSameF(a, b, 6, "conic");
  EXPECT_NEAR(a[0], 0.25 + 2 * std::cos(0.75), 1e-6);
  EXPECT_NEAR(a[1], std::sin(0.75), 1e-6);
  const float badConic[12] = {7};
  CONIC_EVAL_SHIM(badConic, 0.5f, 1, a, &sa);
  EXPECT_EQ(sa, 1);

  // Piecewise Hermite record: u = s, v = 0.5 + 0.25 s^2 over [0, 1].
  Words rec = {2, 0, 1};
  append(rec, {0, 1, 0, 1, 1, 1, 0.5, 0.75, 0, 0.5});
  PIECEWISE_CURVE_EVAL_SHIM(rec.data(), 0.5f, 1, a, &sa);
  PIECEWISE_CURVE_EVAL(rec.data(), &half, &one, b, &sb);
  EXPECT_EQ(sa, sb);
  expectSameF(a, b, 4, "piecewise");
  EXPECT_NEAR(a[0], 0.5, 1e-6);
  EXPECT_NEAR(a[1], 0.5625, 1e-6);

  // Cubic segments: the clamping entries take t = 1.5 as 1.
  const float seg[12] = {0, 1, 3, 4, 0, 3, -2, 1, 0, -1, 2, 0.5f};
  const float over = 1.5f, end = 1.0f;
  const int three = 3;
  float c[12] = {};
  BEZIER_SEGMENT_EVAL_SHIM(seg, over, 3, a);
  BEZIER_SEGMENT_EVAL(seg, &over, &three, b);
  BEZIER_SEGMENT_EVAL(seg, &end, &three, c);
  expectSameF(a, b, 12, "bezier segment");
  expectSameF(a, c, 12, "bezier segment clamped");
  CURVE_PARAM_CLAMP_EVAL_SHIM(seg, over, 3, a);
  CURVE_PARAM_CLAMP_EVAL(seg, &over, &three, b);
  CURVE_PARAM_CLAMP_EVAL(seg, &end, &three, c);
  expectSameF(a, b, 12, "clamped hermite");
  expectSameF(a, c, 12, "clamped hermite at 1");
  // The same twelve floats mean different curves to the two routines. Read as Hermite data, x ends
  // at its second value, 1; read as Bezier control values it would end at the fourth, 4.
  EXPECT_NEAR(a[0], 1.0, 1e-6);

  // A trimming-loop segment in double precision.
  double da[6] = {}, db[6] = {};
  const double tt = 0.3;
  TRIM_LOOP_SEGMENT_EVAL_SHIM(seg, tt, 1, da);
  TRIM_LOOP_SEGMENT_EVAL(seg, &tt, &one, db);
  expectSame(da, db, 5, "trim segment");

  // Coons record without boundary curves: the corner terms alone give
  // (u, v).
  Words coons = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  // A Coons patch subtracts the bilinear blend of its corners. With no curves to add, the stored
  // corners (0, 0), (0, -1), (-1, -1) and (-1, 0) come out with their sign changed, which is the
  // unit square and hence (u, v).
  append(coons, {0, 0, 0, -1, -1, -1, -1, 0});
  const float fu = 0.3f, fv = 0.7f;
  HERMITE_SPLINE_SURFACE_EVAL_SHIM(coons.data(), fu, fv, 1, a, &sa);
  HERMITE_SPLINE_SURFACE_EVAL(coons.data(), &fu, &fv, &one, b, &sb);
  EXPECT_EQ(sa, sb);
  expectSameF(a, b, 6, "coons record");
  const float wantCoons[6] = {0.3f, 0.7f, 1, 0, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(a[i], wantCoons[i], 1e-6) << i;

  // The identity Bezier cell, clamped at u = 1.5.
  const Words cell = identityCell();
  // The words already hold float bit patterns, so they are reinterpreted and not converted. The
  // pointer is valid as long as cell lives and is not resized.
  const float* cf = reinterpret_cast<const float*>(cell.data());
  float sc[30] = {}, rc[30] = {};
  BEZIER_SOLID_EVAL_SHIM(cf, 1.5f, 0.25f, 0.5f, 1, sc, &sa);
  const float cu = 1.5f, cv = 0.25f, cw = 0.5f;
  BEZIER_SOLID_EVAL(cf, &cu, &cv, &cw, &one, rc, &sb);
  EXPECT_EQ(sa, sb);
  expectSameF(sc, rc, 12, "bezier cell");
  // The parameter u = 1.5 is taken as 1, so x is 1, while the derivative in u stays (1, 0, 0) and
  // is not set to zero by the clamp.
  const float wantCell[12] = {1, 0.25f, 0.5f, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(sc[i], wantCell[i], 1e-6) << i;

  // A straight axis record: tangents normalised in place, end slopes the
  // chord.
  float p[3] = {0, 0, 0}, q[3] = {3, 4, 0}, tp[3] = {0.6f * 5, 0.8f * 5, 0}, tq[3] = {0.6f, 0.8f, 0};
  // The builder changes the tangents it is given, so the second call needs its own copies; with
  // the first set it would start from tangents already normalised.
  float p2[3] = {0, 0, 0}, q2[3] = {3, 4, 0}, tp2[3] = {0.6f * 5, 0.8f * 5, 0}, tq2[3] = {0.6f, 0.8f, 0};
  float segA[12] = {}, segB[12] = {};
  AXIS_RECORD_BUILD_SHIM(p, tp, q, tq, segA);
  AXIS_RECORD_BUILD(p2, tp2, q2, tq2, segB);
  expectSameF(segA, segB, 12, "axis record");
  expectSameF(tp, tp2, 3, "normalised tangent");
  EXPECT_NEAR(tp[0], 0.6, 1e-6);
  // The chord from (0, 0, 0) to (3, 4, 0) has length 5, and the unit tangent (0.6, 0.8, 0) times 5
  // is (3, 4, 0). Each coordinate holds two end values and then two slopes, so the start slopes in
  // x and y are at 2 and 6.
  EXPECT_NEAR(segA[2], 3.0, 1e-5);
  EXPECT_NEAR(segA[6], 4.0, 1e-5);

  // Tangents of points on a circle: perpendicular to the radius.
  const int n = 7;
  float pts[3 * n], given[3 * n] = {}, tanA[3 * n] = {}, tanB[3 * n] = {}, work[5 * n] = {}, work2[5 * n] = {};
  float given2[3 * n] = {};
  const int flags[n] = {};
  for (int i = 0; i < n; ++i) {
    const double th = 0.3 * i;
    pts[3 * i] = static_cast<float>(2 * std::cos(th)), pts[3 * i + 1] = static_cast<float>(2 * std::sin(th));
    pts[3 * i + 2] = 0;
  }
  SPLINE_TANGENTS_SHIM(pts, given, tanA, flags, n, work);
  SPLINE_TANGENTS(pts, given2, tanB, flags, &n, work2);
  expectSameF(tanA, tanB, 3 * n, "spline tangents");
  // The points are evenly spaced on the circle, so an inner tangent should be perpendicular to its
  // radius and the product close to zero. The first and the last point are left out, as they have
  // a neighbour on one side only.
  for (int i = 1; i < n - 1; ++i) {
    const double radial = tanA[3 * i] * pts[3 * i] + tanA[3 * i + 1] * pts[3 * i + 1];
    EXPECT_NEAR(radial, 0.0, 1e-4) << i;
  }
}

}  // namespace
}  // namespace evalshims_test
