// B-spline interpolation through points against Open CASCADE: its basis
// functions, its interpolation of the same points at the same parameters
// over the same knots, and its evaluation of the resulting curves.
#include "geom/build/bsplineinterp.h"

#include <gtest/gtest.h>

#include <BSplCLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <math_Matrix.hxx>
#include <cmath>
#include <memory>
#include <vector>

#include "geom/build/bsplinecurve.h"
#include "geom/build/buildhooks.h"
#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"

namespace h59_bsplineinterp_test {

// The reference curve of degree k - 1 over the flat knots.
Handle(Geom_BSplineCurve) occtCurve(const std::vector<double>& flat, const TColgp_Array1OfPnt& poles, int k) {
  // Groups equal neighbours into distinct knots and multiplicities, as the curve constructor
  // expects: {0, 0, 0, 0, 0.4, 1, 1, 1, 1} gives {0, 0.4, 1} with {4, 1, 4}. The comparison is
  // exact, so repeated knots must be bitwise equal values.
  std::vector<double> knots;
  std::vector<int> mults;
  for (double t : flat) {
    if (!knots.empty() && t == knots.back())
      ++mults.back();
    else
      knots.push_back(t), mults.push_back(1);
  }
  TColStd_Array1OfReal K(1, static_cast<int>(knots.size()));
  TColStd_Array1OfInteger M(1, static_cast<int>(mults.size()));
  for (size_t i = 0; i < knots.size(); ++i)
    K(static_cast<int>(i) + 1) = knots[i], M(static_cast<int>(i) + 1) = mults[i];
  return new Geom_BSplineCurve(poles, K, M, k - 1);
}

// Open CASCADE's interpolation of the points at the parameters over the
// flat knots: the poles.
TColgp_Array1OfPnt occtInterpolate(const std::vector<float>& pts, const std::vector<double>& flat,
                                   const std::vector<double>& params, int k) {
  // One parameter per point and one pole per point, so the linear system is square; the flat knots
  // must number n + k.
  const int n = static_cast<int>(params.size());
  TColStd_Array1OfReal F(1, static_cast<int>(flat.size())), P(1, n);
  TColStd_Array1OfInteger C(1, n);
  TColgp_Array1OfPnt poles(1, n);
  for (size_t i = 0; i < flat.size(); ++i) F(static_cast<int>(i) + 1) = flat[i];
  for (int i = 0; i < n; ++i) {
    // A contact order of 0 asks for the curve's value at that parameter and not a derivative.
    P(i + 1) = params[i], C(i + 1) = 0;
    // Interpolate works in place: the array goes in holding the points and comes back holding the
    // poles.
    poles(i + 1) = gp_Pnt(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]);
  }
  // Stays 0 when the system could be solved; a singular system sets it to something else.
  int problem = 0;
  BSplCLib::Interpolate(k - 1, F, P, C, poles, problem);
  EXPECT_EQ(problem, 0);
  return poles;
}

TEST(BsplineBasis, MatchesOpenCascadeIncludingRepeatedKnotsAndTheLastKnot) {
  struct Row {
    const char* name;
    int n, k;
    std::vector<float> knots;
  } rows[] = {
      {"clamped cubic", 5, 4, {0, 0, 0, 0, 0.4f, 1, 1, 1, 1}},
      {"double inner knot", 6, 4, {0, 0, 0, 0, 0.3f, 0.3f, 1, 1, 1, 1}},
      {"quadratic, uneven", 5, 3, {0, 0, 0, 0.2f, 0.7f, 1, 1, 1}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TColStd_Array1OfReal flat(1, r.n + r.k);
    for (int i = 0; i < r.n + r.k; ++i) flat(i + 1) = r.knots[i];
    // The parameters include both ends and 0.3, which is exactly the double knot of the second
    // row, so the choice of span at a knot is exercised too.
    for (float t : {0.0f, 0.1f, 0.3f, 0.55f, 0.95f, 1.0f}) {
      std::vector<float> triangle(r.k * r.k);
      // Starting at -9 makes an offset that was not written fail the range check on cp below.
      int offset = -9;
      SGM_BSPLINE_BASIS(&r.n, &r.k, r.knots.data(), &t, triangle.data(), &offset);
      int first = 0;
      // One row for derivative order 0, and k columns for the k basis functions that can be
      // non-zero in a span.
      math_Matrix basis(1, 1, 1, r.k);
      BSplCLib::EvalBsplineBasis(0, r.k, flat, t, first, basis);
      // Both name the control point of their first value.
      std::vector<double> mine(r.n + 2, 0.0), theirs(r.n + 2, 0.0);
      for (int j = 1; j <= r.k; ++j) {
        // The offset counts the control points before the first one that matters. For the clamped
        // cubic at 0.1 it is 0 and the values belong to points 1 to 4; at 0.55, past the knot 0.4,
        // it is 1 and they belong to 2 to 5.
        const int cp = offset + j;
        ASSERT_GE(cp, 1);
        ASSERT_LE(cp, r.n);
        // The triangle holds one row of k values for each order from 1 to k; the last row has the
        // values of full order k.
        mine[cp] = triangle[(r.k - 1) * r.k + j - 1];
        theirs[first + j - 1] = basis(1, j);
      }
      // Comparing by control point and not by position lets the two sides pick different spans at
      // a knot and still agree, since values outside a side's span stay zero.
      for (int cp = 1; cp <= r.n; ++cp) EXPECT_NEAR(mine[cp], theirs[cp], 2e-6) << t << " cp " << cp;
      // Spans are usually half open, which would leave the last knot in none of them and give
      // zeros. The curve must end on its last control point, so that basis value has to be 1.
      if (t == 1.0f) {
        EXPECT_NEAR(mine[r.n], 1.0, 1e-6) << "the last basis value at the last knot";
      }
    }
  }
}

TEST(SolveMultiRhs, ScalesTheEndRowsAndSolvesEachColumn) {
  // Rows (2 2 0), (1 3 1), (0 1 3): the first and last rows become
  // (0.5 0.5 0) and (0 0.25 0.75); right-hand sides kept.
  float A[9] = {2, 1, 0, 2, 3, 1, 0, 1, 3};
  // Matrix, right-hand sides and solutions are stored column by column, so these are the columns
  // (1, 5, 3) and (0, 1, 0). Both end rows are divided by 4, their row sum; the middle row, with
  // sum 5, is left as it is.
  const float rhs[6] = {1, 5, 3, 0, 1, 0};
  float x[6] = {};
  const int n = 3, count = 2;
  const float tol = 1e-6f;
  int status = -1;
  SGM_SOLVE_MULTI_RHS(A, x, rhs, &n, &count, &tol, &status);
  ASSERT_EQ(status, 0);
  // 0.5 a + 0.5 b = 1, a + 3 b + c = 5, 0.25 b + 0.75 c = 3.
  const float first[3] = {x[0], x[1], x[2]};
  // Checks the solution by putting it back into the scaled equations. The exact answers are (2.6,
  // -0.6, 4.2) for the first column and (-0.6, 0.6, -0.2) for the second; unscaled end rows would
  // give others, because the right-hand sides are kept.
  EXPECT_NEAR(0.5 * first[0] + 0.5 * first[1], 1, 1e-5);
  EXPECT_NEAR(first[0] + 3 * first[1] + first[2], 5, 1e-5);
  EXPECT_NEAR(0.25 * first[1] + 0.75 * first[2], 3, 1e-5);
  EXPECT_NEAR(0.5 * x[3] + 0.5 * x[4], 0, 1e-5);
  EXPECT_NEAR(x[3] + 3 * x[4] + x[5], 1, 1e-5);
  EXPECT_NEAR(0.25 * x[4] + 0.75 * x[5], 0, 1e-5);
  // Two equal rows have no unique solution, so a non-zero status is expected.
  float singular[4] = {1, 1, 1, 1};
  const int two = 2, one = 1;
  SGM_SOLVE_MULTI_RHS(singular, x, rhs, &two, &one, &tol, &status);
  EXPECT_NE(status, 0);
}

// Points on a helix whose angle steps grow along it (gently for long
// lists).
std::vector<float> helixPoints(int n) {
  std::vector<float> p;
  for (int i = 0; i < n; ++i) {
    // Growing steps give uneven chords, so the computed knots are uneven as well. For 8 points the
    // steps run from 0.95 radians upwards. That formula would turn far too fast over 200 points,
    // so long lists use steps from about 0.1 to 0.3.
    const double a = n > 20 ? 0.1 * i + 0.0005 * i * i : 0.9 * i + 0.05 * i * i;
    p.insert(p.end(),
             {static_cast<float>(2 * std::cos(a)), static_cast<float>(2 * std::sin(a)), static_cast<float>(0.3 * i)});
  }
  return p;
}

// Answers the builder's preference query with a fixed value for as long as the object lives. The
// destructor installs default hooks, not the ones that were there before, so two of these must not
// be nested.
struct PrefHook {
  explicit PrefHook(int value) {
    // Static because the lambda captures nothing, and a local without static storage would need a
    // capture. The value is shared by all instances, so the latest constructor call decides it.
    static int stored;
    stored = value;
    GeomBuildHooks h;
    h.logicalPreference = [](int id, int* v) {
      EXPECT_EQ(id, 305);
      *v = stored;
      return 0;
    };
    GeomBuildSetHooks(h);
  }
  ~PrefHook() { GeomBuildSetHooks(GeomBuildHooks{}); }
};

TEST(BsplineCurveThroughPoints, SameCurveAsOpenCascadeInEitherStoredForm) {
  // -1 runs without a hook and so shows the default, 0 and 1 set the preference off and on, and 2
  // means off with the long list of points.
  for (int preference : {-1, 0, 1, 2}) {
    SCOPED_TRACE(preference);
    std::unique_ptr<PrefHook> hook;
    // Created inside the loop, so the default hooks are back before the next round starts.
    if (preference >= 0) hook = std::make_unique<PrefHook>(preference == 2 ? 0 : preference);
    // The last round: 200 points.
    const int n = preference == 2 ? 200 : 8, k = 4, knotFlag = 1, tangentFlag = 1;
    const std::vector<float> pts = helixPoints(n);
    std::vector<float> knots(n + k, -1.0f);
    // Sized for the B-spline form; the rounds that store the power form must fit in it too.
    std::vector<int32_t> blob(GeomBsplineCurveBlobWords(n, k, 3, 0), 0);
    int status = -1;
    SGM_BSPLINE_CURVE_THROUGH_POINTS(&n, &k, &knotFlag, pts.data(), &tangentFlag, knots.data(), blob.data(), &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(blob[0], preference == 0 || preference == 2 ? 102 : 116) << "power form unless the preference is off";
    // Checks the first and the last k - 1 = 3 knots. For n = 8 those are indices 0 to 2 and 9 to
    // 11 of 12.
    for (int i = 0; i < k - 1; ++i) {
      EXPECT_EQ(knots[i], 0.0f);
      EXPECT_EQ(knots[n + 1 + i], 1.0f);
    }
    for (int i = k - 1; i < n + 1; ++i) EXPECT_LE(knots[i - 1], knots[i]);
    // The same collocation in Open CASCADE: 0, the interior Greville
    // abscissae, 1.
    std::vector<double> flat(knots.begin(), knots.end()), params(n);
    for (int i = 1; i <= n; ++i) {
      double g = 0.0;
      for (int j = i + 1; j <= i + k - 1; ++j) g += flat[j - 1];
      // A Greville abscissa is the mean of k - 1 consecutive knots. For i = 2 and k = 4 it
      // averages knots[2], knots[3] and knots[4]. The ends are set to 0 and 1 outright, so
      // rounding cannot move them off the curve's ends.
      params[i - 1] = i == 1 ? 0.0 : (i == n ? 1.0 : g / (k - 1));
    }
    // With the same knots and parameters the interpolating curve is unique, so both sides must
    // agree everywhere and not just at the given points.
    const TColgp_Array1OfPnt poles = occtInterpolate(pts, flat, params, k);
    Handle(Geom_BSplineCurve) ref = occtCurve(flat, poles, k);
    // 401 even samples, most of them between the given points, where a wrong knot or pole would
    // show.
    for (int s = 0; s <= 400; ++s) {
      const double t = s / 400.0;
      double r[12];
      int st = 0;
      CrvevlDbl(blob.data(), t, 0, r, &st);
      ASSERT_EQ(st, 0);
      const gp_Pnt q = ref->Value(t);
      EXPECT_NEAR(r[0], q.X(), 2e-4) << t;
      EXPECT_NEAR(r[1], q.Y(), 2e-4) << t;
      EXPECT_NEAR(r[2], q.Z(), 2e-4) << t;
    }
    // Through every point at its abscissa.
    for (int i = 0; i < n; ++i) {
      double r[12];
      int st = 0;
      CrvevlDbl(blob.data(), params[i], 0, r, &st);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(r[c], pts[3 * i + c], 2e-4) << i;
    }
  }
}

TEST(BsplineCurveThroughPoints, OnePieceAndStraightLines) {
  // Holds the preference at 0 for both blocks below, until the test ends.
  PrefHook off(0);
  // n = k: a Bezier piece through the points at (i - 1) / (k - 1).
  {
    const int n = 4, k = 4, knotFlag = 1, tangentFlag = 1;
    const std::vector<float> pts = {0, 0, 0, 1, 2, 0, 3, 2, 1, 4, 0, 1};
    std::vector<float> knots(8);
    std::vector<int32_t> blob(GeomBsplineCurveBlobWords(n, k, 3, 0));
    int status = -1;
    SGM_BSPLINE_CURVE_THROUGH_POINTS(&n, &k, &knotFlag, pts.data(), &tangentFlag, knots.data(), blob.data(), &status);
    ASSERT_EQ(status, 0);
    // Four points of order 4 leave no room for interior knots, so there is one span from 0 to 1.
    // The abscissae are then means such as (0 + 0 + 1) / 3 = 1/3, which is why the points are met
    // at i / 3.
    EXPECT_EQ(knots, (std::vector<float>{0, 0, 0, 0, 1, 1, 1, 1}));
    for (int i = 0; i < n; ++i) {
      double r[12];
      int st = 0;
      CrvevlDbl(blob.data(), i / 3.0, 0, r, &st);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(r[c], pts[3 * i + c], 1e-5) << i;
    }
  }
  // Collinear points: every control point, hence every curve point, on the
  // line through (1, 2, 3) along (1, -1, 2).
  {
    const int n = 6, k = 4, knotFlag = 1, tangentFlag = 1;
    std::vector<float> pts;
    // Uneven steps along the line, so the result does not depend on evenly spaced points.
    for (float s : {0.0f, 0.5f, 1.7f, 2.0f, 3.1f, 4.0f}) pts.insert(pts.end(), {1 + s, 2 - s, 3 + 2 * s});
    std::vector<float> knots(n + k);
    std::vector<int32_t> blob(GeomBsplineCurveBlobWords(n, k, 3, 0));
    int status = -1;
    SGM_BSPLINE_CURVE_THROUGH_POINTS(&n, &k, &knotFlag, pts.data(), &tangentFlag, knots.data(), blob.data(), &status);
    ASSERT_EQ(status, 0);
    for (int s = 0; s <= 20; ++s) {
      double r[12];
      int st = 0;
      CrvevlDbl(blob.data(), s / 20.0, 0, r, &st);
      // The distance along the line is recovered from x and y and z are checked against it. This
      // tests that the curve stays on the line, not how fast it moves along it.
      const double a = r[0] - 1;
      EXPECT_NEAR(r[1], 2 - a, 1e-4);
      EXPECT_NEAR(r[2], 3 + 2 * a, 1e-4);
    }
  }
}

TEST(BsplineCurveThroughPoints, RefusesTooFewAndCoincidentPoints) {
  struct Row {
    const char* name;
    std::vector<float> pts;
    int k;
  } rows[] = {
      {"fewer points than the order", {0, 0, 0, 1, 0, 0, 2, 1, 0}, 4},
      {"coincident first points", {0, 0, 0, 0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0}, 4},
      {"all points coincide", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 3},
  };
  for (Row& r : rows) {
    SCOPED_TRACE(r.name);
    const int n = static_cast<int>(r.pts.size() / 3), knotFlag = 1, tangentFlag = 1;
    std::vector<float> knots(n + r.k, 0.0f);
    std::vector<int32_t> blob(200, -4);
    // Starts at 0, the success value, so the expected 1 must have been written by the call.
    int status = 0;
    SGM_BSPLINE_CURVE_THROUGH_POINTS(&n, &r.k, &knotFlag, r.pts.data(), &tangentFlag, knots.data(), blob.data(),
                                     &status);
    EXPECT_EQ(status, 1);
    // Unlike the builder from given poles, which writes a header on refusal, this one must leave
    // even the first word alone.
    EXPECT_EQ(blob[0], -4) << "no blob";
  }
}

TEST(BsplineInterpolateClosed, InteriorAbscissaeAreInterpolatedAndTheKnotsMapped) {
  // Uniform knots 0 .. 12 for n = 9 points of order 4 on a circle.
  const int n = 9, k = 4;
  std::vector<float> knots(n + k), pts;
  for (int i = 0; i < n + k; ++i) knots[i] = static_cast<float>(i);
  for (int i = 0; i < n; ++i) {
    // With n - 3 = 6 steps to a full turn, the last three points repeat the first three. That
    // overlap of k - 1 points is what closes the curve.
    const double a = 2 * M_PI * i / (n - 3);
    pts.insert(pts.end(), {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.0f});
  }
  // The call replaces the points with control points, so the originals are kept for the
  // comparison.
  const std::vector<float> given = pts;
  int status = -1;
  SGM_BSPLINE_INTERPOLATE_CLOSED(&n, &k, pts.data(), knots.data(), &status);
  ASSERT_EQ(status, 0);
  // g(i) = i + 1 (1-based): E = g(4) = 5 and F = g(6) = 7 become 0 and 1.
  for (int i = 0; i < n + k; ++i) EXPECT_FLOAT_EQ(knots[i], (i - 5) / 2.0f) << i;
  // The control points' curve, evaluated in Open CASCADE at the interior
  // abscissae g(2) .. g(n - 1) of the mapped knots, passes through the
  // points.
  std::vector<double> flat(knots.begin(), knots.end());
  TColgp_Array1OfPnt poles(1, n);
  for (int i = 0; i < n; ++i) poles(i + 1) = gp_Pnt(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]);
  TColStd_Array1OfReal F(1, n + k);
  for (int i = 0; i < n + k; ++i) F(i + 1) = flat[i];
  // The first and last points are left out because their abscissae lie outside the curve's domain.
  // The mapped domain runs from knots[3] = -1 to knots[9] = 2; g(2) = -1 and g(8) = 2 are its
  // ends, while g(1) would be -1.5.
  for (int i = 2; i <= n - 1; ++i) {
    double g = 0.0;
    for (int j = i + 1; j <= i + k - 1; ++j) g += flat[j - 1];
    g /= (k - 1);
    gp_Pnt q;
    // The knots are flat, so no multiplicities are passed, and span index 0 leaves finding the
    // span to the library. The curve is treated as non-periodic, as the overlap is already present
    // in the poles.
    BSplCLib::D0(g, 0, k - 1, false, poles, BSplCLib::NoWeights(), F, BSplCLib::NoMults(), q);
    EXPECT_NEAR(q.X(), given[3 * (i - 1)], 1e-4) << i;
    EXPECT_NEAR(q.Y(), given[3 * (i - 1) + 1], 1e-4) << i;
  }
  // Three points are fewer than the order 4, which must be refused.
  const int small = 3;
  SGM_BSPLINE_INTERPOLATE_CLOSED(&small, &k, pts.data(), knots.data(), &status);
  EXPECT_EQ(status, 1);
}

}  // namespace h59_bsplineinterp_test
