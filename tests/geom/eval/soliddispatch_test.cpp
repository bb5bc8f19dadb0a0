// The solid dispatcher: clamping, the four parametrization codes, the
// stored ranges and the placement, on a Bezier cell whose control points
// are a multi-affine map (so that the cell is that map), and the forms
// without an evaluator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "geom/eval/geosolid.h"
#include "tests/geom/geomtestblobs.h"

namespace {

using geomtest::word;

// f(x, y, z) = (x + 0.3 y z, y + 0.5 x y, z + 0.2 x z + 0.1 x y z), its
// monomials per coordinate: coefficient and exponents of x, y, z.
struct Monomial {
  double c;
  int e[3];
};
const std::vector<Monomial> kMap[3] = {{{1, {1, 0, 0}}, {0.3, {0, 1, 1}}},
                                       {{1, {0, 1, 0}}, {0.5, {1, 1, 0}}},
                                       {{1, {0, 0, 1}}, {0.2, {1, 0, 1}}, {0.1, {1, 1, 1}}}};

// The derivative of f of orders d at x (exponents of at most 1).
double mapDerivative(int c, const int d[3], const double x[3]) {
  double sum = 0.0;
  for (const Monomial& m : kMap[c]) {
    double v = m.c;
    for (int a = 0; a < 3; ++a) {
      if (d[a] > m.e[a])
        v = 0.0;
      else if (d[a] == 0 && m.e[a] == 1)
        v *= x[a];
    }
    sum += v;
  }
  return sum;
}

// A form-2001 solid with control points f(i/3, j/3, k/3), ranges [a, b] of
// its three parameters and the parametrization code.
std::vector<int32_t> cell(const double range[3][2], int code, const double* placement) {
  std::vector<int32_t> b(SGM_SOLID_HEADER_LENGTH - 1, 0);
  b[0] = SGM_SOLID_FORM_BEZIER_CELL;
  b[4] = code;
  b[5] = SGM_SOLID_HEADER_LENGTH;
  for (int d = 0; d < 3; ++d) b[18 + 2 * d] = word(range[d][0]), b[19 + 2 * d] = word(range[d][1]);
  if (placement) {
    b[3] = 1;
    for (int i = 0; i < 12; ++i) b[6 + i] = word(placement[i]);
  }
  std::vector<int32_t> data(192);
  const int zero[3] = {0, 0, 0};
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 4; ++k)
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
          const double x[3] = {i / 3.0, j / 3.0, k / 3.0};
          data[static_cast<size_t>(64 * c + 16 * k + 4 * j + i)] = word(mapDerivative(c, zero, x));
        }
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// Derivative orders in (u, v, w) of the eleven result vectors.
constexpr int kSlot[11][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1},
                              {0, 1, 1}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {1, 1, 1}};

}  // namespace

TEST(SolidDispatch, CodesRangesClampingAndPlacementByClosedForm) {
  const double range[3][2] = {{0.2, 0.7}, {0.1, 0.9}, {0.3, 0.8}};
  const double r[3] = {0.5, 0.8, 0.5};
  // Rotation (x, y, z) -> (-y, x, z) and translation (5, -2, 0.5).
  const double place[12] = {0, -1, 0, 5, 1, 0, 0, -2, 0, 0, 1, 0.5};
  const double at[][3] = {{0.3, 0.6, 0.25}, {-0.2, 0.4, 1.3}, {0.9, 0.05, 0.5}};
  for (int code : {0, 1, 24, 25})
    for (bool placed : {false, true}) {
      const std::vector<int32_t> blob = cell(range, code, placed ? place : nullptr);
      const bool swap = code == 1 || code == 24, back = code == 24 || code == 25;
      for (const auto& p : at) {
        const double u = std::fmin(1, std::fmax(0, p[0])), v = std::fmin(1, std::fmax(0, p[1])),
                     w = std::fmin(1, std::fmax(0, p[2]));
        // The parameters handed to the cell and the factor of each of u, v, w.
        const double x[3] = {range[0][0] + (swap ? v : u) * r[0], range[1][0] + (swap ? u : v) * r[1],
                             range[2][0] + (back ? 1 - w : w) * r[2]};
        const int of[3] = {swap ? 1 : 0, swap ? 0 : 1, 2};
        const double factor[3] = {r[of[0]], r[of[1]], back ? -r[2] : r[2]};
        for (int order = 0; order <= 4; ++order) {
          double got[33];
          for (double& g : got) g = 777.0;
          int st = -1;
          SolevlDbl(blob.data(), p[0], p[1], p[2], order, got, &st);
          ASSERT_EQ(st, 0);
          const int written = order >= 4 ? 11 : 3 * order + 1;
          for (int s = 0; s < 11; ++s) {
            int d[3] = {0, 0, 0};
            double scale = 1.0;
            for (int a = 0; a < 3; ++a) {
              d[of[a]] += kSlot[s][a];
              for (int n = 0; n < kSlot[s][a]; ++n) scale *= factor[a];
            }
            double want[3];
            for (int c = 0; c < 3; ++c) want[c] = scale * mapDerivative(c, d, x);
            if (placed) {
              const double q[3] = {-want[1], want[0], want[2]};
              for (int c = 0; c < 3; ++c) want[c] = q[c] + (s == 0 ? place[4 * c + 3] : 0.0);
            }
            for (int c = 0; c < 3; ++c) {
              const std::string where = "code " + std::to_string(code) + " placed " + std::to_string(placed) +
                                        " order " + std::to_string(order) + " vector " + std::to_string(s);
              if (s < written)
                EXPECT_NEAR(got[3 * s + c], want[c], 2e-6) << where;
              else
                EXPECT_EQ(got[3 * s + c], 777.0) << where;
            }
          }
        }
      }
    }
}

TEST(SolidDispatch, FormsWithoutAnEvaluatorFail) {
  const double range[3][2] = {{0, 1}, {0, 1}, {0, 1}};
  for (int32_t form : {2000, 2010, 2018, 2019, 2021}) {
    std::vector<int32_t> blob = cell(range, 0, nullptr);
    blob[0] = form;
    double r[33] = {};
    int st = 0;
    testing::internal::CaptureStdout();
    SolevlDbl(blob.data(), 0.5, 0.5, 0.5, 1, r, &st);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_GT(st, 0) << form;
    if (form == SGM_SOLID_FORM_PRIMITIVE)
      EXPECT_EQ(out, "!!!SgmEvalPrimitiveSolid stub:  Stub should never be executed!!!\n");
    else
      EXPECT_EQ(out, "") << form;
  }
  std::vector<int32_t> blob = cell(range, 2, nullptr);
  double r[33] = {};
  int st = 0;
  SolevlDbl(blob.data(), 0.5, 0.5, 0.5, 0, r, &st);
  EXPECT_EQ(st, 1);
}

// The cell keeps the basis of a parameter for parameters within 5e-6 of it:
// w = 0.300004 after w = 0.3 answers the point at 0.3, w = 0.30001 its own.
TEST(SolidDispatch, CellReusesItsBasisWithinFiveMillionths) {
  const double range[3][2] = {{0, 1}, {0, 1}, {0, 1}};
  const std::vector<int32_t> blob = cell(range, 0, nullptr);
  const int zero[3] = {0, 0, 0};
  auto z = [&](double w) {
    double r[33];
    int st = -1;
    SolevlDbl(blob.data(), 0.4, 0.6, w, 0, r, &st);
    EXPECT_EQ(st, 0);
    return r[2];
  };
  auto exact = [&](double w) {
    const double x[3] = {0.4, 0.6, w};
    return mapDerivative(2, zero, x);
  };
  z(0.9);
  const double at3 = z(0.3);
  EXPECT_NEAR(at3, exact(0.3), 1e-6);
  EXPECT_EQ(z(0.300004), at3);
  const double later = z(0.30001);
  EXPECT_NE(later, at3);
  EXPECT_NEAR(later - at3, exact(0.30001) - exact(0.3), 1e-7);
}
