// Cubic and quadratic root solvers against polynomials built from known
// roots: simple, double and triple roots and near-degenerate leading
// coefficients, in double and single precision.
#include "geom/math/cubicroots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace h53_cubicroots_test {

// Feeds polynomials with known roots to the cubic and quadratic solvers, in double and in single
// precision, and then solves cubic segments for the parameters at which one coordinate takes a
// given value. The cubic table is built once and each row is run through both precisions, with a
// separate accuracy for each. Roots are compared after sorting, except where the order or the
// clamping to the interval is itself the subject.
struct RootCase {
  const char* what;
  double a, b, c, d;
  double lo, hi, tol;
  std::vector<double> expected;  // in any order
  int status;
  double accuracy, singleAccuracy;
};

// a (t - r1)(t - r2)(t - r3) expanded.
RootCase fromRoots(const char* what, double a, double r1, double r2, double r3, double lo, double hi,
                   std::vector<double> expected, double accuracy, double singleAccuracy) {
  // The coefficients follow from the sums and products of the roots: a = 1 with roots 1, 2, 3
  // gives 1, -6, 11, -6. Roots outside lo..hi still shape the polynomial but must be left out of
  // expected.
  return {what,
          a,
          -a * (r1 + r2 + r3),
          a * (r1 * r2 + r1 * r3 + r2 * r3),
          -a * r1 * r2 * r3,
          lo,
          hi,
          1e-6,
          std::move(expected),
          0,
          accuracy,
          singleAccuracy};
}

// The two rows with a tiny leading coefficient lie on either side of tol = 1e-6. With a = 1e-5 and
// roots 1, 2, -1e5 the polynomial is close to t^2 - 3t + 2. Status -1 goes with rows that have no
// real root to give; real roots that merely lie outside the interval give status 0 and count 0.
std::vector<RootCase> cases() {
  return {
      fromRoots("three simple roots", 1, 1, 2, 3, 0, 4, {1, 2, 3}, 1e-12, 1e-5),
      fromRoots("scaled, one outside", -2.5, -0.5, 0.25, 0.75, 0, 1, {0.25, 0.75}, 1e-12, 1e-5),
      fromRoots("double root", 1, 1, 1, 2, 0, 3, {1, 1, 2}, 1e-7, 2e-3),
      fromRoots("double root above the simple one", 4, 0.2, 0.7, 0.7, 0, 1, {0.2, 0.7, 0.7}, 1e-7, 2e-3),
      fromRoots("triple root", 1, 2, 2, 2, 0, 3, {2, 2, 2}, 1e-9, 1e-5),
      fromRoots("triple root at a half", 8, 0.5, 0.5, 0.5, 0, 1, {0.5, 0.5, 0.5}, 1e-9, 1e-5),
      fromRoots("near-degenerate leading coefficient", 1e-5, 1, 2, -1e5, 0, 3, {1, 2}, 1e-9, 1e-3),
      fromRoots("leading coefficient below tol: quadratic", 1e-7, 1, 2, -1e7, 0, 3, {1, 2}, 1e-6, 1e-3),
      {"one real root", 1, 0, 1, -2, -5, 5, 1e-6, {1}, 0, 1e-12, 1e-5},  // (t - 1)(t^2 + t + 2)
      {"line", 0, 0, 2, -1, 0, 1, 1e-6, {0.5}, 0, 1e-12, 1e-6},
      {"vanishing polynomial", 1e-8, 1e-8, 1e-8, 1e-8, 0, 1, 1e-6, {}, -1, 0, 0},
      {"constant", 0, 0, 0, 3, 0, 1, 1e-6, {}, -1, 0, 0},
      {"quadratic without real root", 0, 1, 0, 1, -5, 5, 1e-6, {}, -1, 0, 0},
      {"real roots all outside", 1, -6, 11, -6, 5, 9, 1e-6, {}, 0, 0, 0},
  };
}

void expectRoots(const RootCase& c, int count, const double* roots, int status, double accuracy, const char* which) {
  EXPECT_EQ(status, c.status) << c.what << " " << which;
  // A wrong count leaves this helper before the roots are read, but the calling loop carries on
  // with the next run.
  ASSERT_EQ(count, static_cast<int>(c.expected.size())) << c.what << " " << which;
  std::vector<double> got(roots, roots + count), want = c.expected;
  // The solver does not return roots in ascending order, so both lists are sorted; a double root
  // has to appear twice in each.
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], accuracy) << c.what << " " << which;
}

TEST(SolveCubic, TableOfClosedFormRootsInDoubleAndSingle) {
  for (const RootCase& c : cases()) {
    const double k[4] = {c.a, c.b, c.c, c.d};
    double roots[3] = {};
    int count = -1, status = 9;
    SOLVE_CUBIC_REAL(k, &c.lo, &c.hi, &c.tol, &count, roots, &status);
    expectRoots(c, count, roots, status, c.accuracy, "double");

    const float kf[4] = {static_cast<float>(c.a), static_cast<float>(c.b), static_cast<float>(c.c),
                         static_cast<float>(c.d)};
    const float lo = static_cast<float>(c.lo), hi = static_cast<float>(c.hi), tol = static_cast<float>(c.tol);
    float rf[3] = {};
    // Neither value is expected in the table, so results left over from the double run, or outputs
    // never written, cannot pass.
    count = -1, status = 9;
    SOLVE_CUBIC_SINGLE(kf, &lo, &hi, &tol, &count, rf, &status);
    // Widening float to double is exact, so the same comparison serves both precisions.
    const double rd[3] = {rf[0], rf[1], rf[2]};
    expectRoots(c, count, rd, status, c.singleAccuracy, "single");
  }
}

TEST(SolveCubic, RootsComeInTheOrderComputedAndAreClampedIntoTheInterval) {
  const double k[4] = {1, -6, 11, -6}, lo = 0, hi = 4, tol = 1e-6;
  double roots[3];
  int count = 0, status = 0;
  SOLVE_CUBIC_REAL(k, &lo, &hi, &tol, &count, roots, &status);
  ASSERT_EQ(count, 3);
  // The order is 1, 3, 2, so a caller that needs ascending roots has to sort them.
  EXPECT_NEAR(roots[0], 1, 1e-12);
  EXPECT_NEAR(roots[1], 3, 1e-12);
  EXPECT_NEAR(roots[2], 2, 1e-12);
  // A root at 1.0000005 passes with hi = 1 and is reported as exactly 1.
  const double r1 = 1.0000005, r2 = 3, r3 = 4;
  // The root exceeds hi by 5e-7, less than tol = 1e-6, while 3 and 4 are far outside, which leaves
  // one root.
  const double m[4] = {1, -(r1 + r2 + r3), r1 * r2 + r1 * r3 + r2 * r3, -r1 * r2 * r3};
  const double lo0 = 0, hi1 = 1;
  SOLVE_CUBIC_REAL(m, &lo0, &hi1, &tol, &count, roots, &status);
  ASSERT_EQ(count, 1);
  // An exact comparison, because the clamp must return hi itself and not a value near it.
  EXPECT_EQ(roots[0], 1.0);
  // Just below lo within tol: reported as lo.
  const double below[4] = {0, 0, 1, 1e-7};  // t = -1e-7
  SOLVE_CUBIC_REAL(below, &lo0, &hi1, &tol, &count, roots, &status);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(roots[0], 0.0);
}

TEST(SolveQuadratic, CloseRootsCountAsOneAndDegenerateCases) {
  const double tol = 1e-6;
  struct Case {
    double a, b, c;
    int count, status;
    std::vector<double> roots;
  } cases[] = {
      {1, -(2 + 1e-7), 1 + 1e-7, 1, 0, {1}},  // (t - 1)(t - 1 - 1e-7)
      {2, -6, 4, 2, 0, {1, 2}},
      {1, 0, 1, 0, 0, {}},
      {0, 2, -1, 1, 0, {0.5}},
      {0, 0, 1, 0, 0, {}},
      {0, 0, 1e-9, 0, -1, {}},
      {1, 0, 0, 1, 0, {0}},  // q = 0: the double root 0 once
  };
  // Unlike the cubic solver, the quadratic one gives status 0 for t^2 + 1, which has no real root,
  // and for the constant 1. Status -1 is expected only where all three coefficients are below tol.
  for (const Case& c : cases) {
    double roots[2];
    int count = -1, status = 9;
    SOLVE_QUADRATIC_REAL(&c.a, &c.b, &c.c, &tol, &count, roots, &status);
    EXPECT_EQ(count, c.count) << c.a << " " << c.b << " " << c.c;
    EXPECT_EQ(status, c.status);
    // The count check above does not stop the test, so a count still at -1 is raised to 0 to keep
    // the range valid.
    std::vector<double> got(roots, roots + std::max(count, 0));
    std::sort(got.begin(), got.end());
    for (size_t i = 0; i < got.size() && i < c.roots.size(); ++i) EXPECT_NEAR(got[i], c.roots[i], 1e-6);
    const float af = static_cast<float>(c.a), bf = static_cast<float>(c.b), cf = static_cast<float>(c.c), tf = 1e-6f;
    float rf[2];
    SOLVE_QUADRATIC_SINGLE(&af, &bf, &cf, &tf, &count, rf, &status);
    // Only the status is compared. In float the first row rounds to t^2 - 2t + 1.00000012, which
    // has no real root, so its count need not match the double run.
    EXPECT_EQ(status, c.status);
  }
}

TEST(PwcSolveForCoordinate, StraightAndCurvedSegments) {
  // From (0, 0) to (1, 2) with tangents (1, 2).
  const float line[8] = {0, 1, 1, 1, 0, 2, 2, 2};
  // Coordinates are numbered from one. Each takes four entries of the segment: start value, end
  // value, start tangent, end tangent.
  const int u = 1, v = 2;
  float value = 0.25f, other[3], params[3];
  int count = -1;
  PWC_SOLVE_FOR_COORDINATE(line, &u, &value, &count, other, params, nullptr);
  ASSERT_EQ(count, 1);
  EXPECT_NEAR(params[0], 0.25f, 1e-6);
  EXPECT_NEAR(other[0], 0.5f, 1e-6);
  value = 1.0f;
  // Solving for v now: v = 2t = 1 gives t = 0.5, and other receives u = 0.5.
  PWC_SOLVE_FOR_COORDINATE(line, &v, &value, &count, other, params, nullptr);
  ASSERT_EQ(count, 1);
  EXPECT_NEAR(params[0], 0.5f, 1e-6);
  EXPECT_NEAR(other[0], 0.5f, 1e-6);
  // u = 4t(1 - t) (P0 = P1 = 0, T0 = 4, T1 = -4) reaches 0.75 at 1/4 and
  // 3/4; v = t.
  const float arch[8] = {0, 0, 4, -4, 0, 1, 1, 1};
  value = 0.75f;
  PWC_SOLVE_FOR_COORDINATE(arch, &u, &value, &count, other, params, nullptr);
  ASSERT_EQ(count, 2);
  std::vector<float> p(params, params + 2);
  std::sort(p.begin(), p.end());
  EXPECT_NEAR(p[0], 0.25f, 1e-6);
  EXPECT_NEAR(p[1], 0.75f, 1e-6);
  // Uses the unsorted params, because other[j] belongs to params[j]; the sorted copy would break
  // the pairing.
  for (int j = 0; j < 2; ++j) EXPECT_NEAR(other[j], params[j], 1e-6);
  // Out of reach.
  value = 2.0f;
  // The arch peaks at u = 1 for t = 1/2, so 2 is never reached.
  PWC_SOLVE_FOR_COORDINATE(arch, &u, &value, &count, other, params, nullptr);
  EXPECT_EQ(count, 0);
}

}  // namespace h53_cubicroots_test
