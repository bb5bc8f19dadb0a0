// Grid fitting: significant-digit comparison, filling missing grid values,
// bases, normal equations, the scaled-pivot solver and whole fits.
#include "loadsbcs/femeval/LbcGridFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fem/femgridpatch.h"
#include "materials/util/comp/matnull.h"

namespace {

float gridNull() {
  float v = 0;
  MatFillNull(&v, 1);
  return v;
}

TEST(LbcGridFit, RealsAgreeToTheirDigits) {
  struct Case {
    float a, b;
    int digits;
    float tolerance;
    int equal;
  } cases[] = {
      {1.0f, 1.00001f, 4, 0.0f, 1}, {1.0f, 1.00001f, 6, 0.0f, 0}, {-1.0f, 1.0f, 2, 0.0f, 0},
      {1e-9f, -1e-9f, 6, 1e-8f, 1}, {0.0f, 1e-7f, 6, 0.0f, 1},    {0.0f, 1e-5f, 6, 0.0f, 0},
      {3.0f, 3.0f, 9, 0.0f, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LBC_REAL_EQUAL(&c.a, &c.b, &c.digits, &c.tolerance), c.equal) << c.a << " " << c.b << " " << c.digits;
}

TEST(LbcGridFit, FillsMissingValues) {
  const float N = gridNull();
  // An interior record between 1 and 3 in both directions becomes 2.
  std::vector<float> grid = {1, 1, 1, 2, N, 2, 3, 3, 3};
  const int three = 3, one = 1;
  int failure = -1;
  LBC_GRID_FILL_NULLS(grid.data(), &three, &three, &one, &failure);
  EXPECT_EQ(failure, 0);
  EXPECT_FLOAT_EQ(grid[4], 2.0f);
  // Edge records are interpolated along their edge, two steps over a gap.
  grid = {0, N, N, 3, 0, 0, 0, 0};
  const int four = 4, two = 2;
  LBC_GRID_FILL_NULLS(grid.data(), &four, &two, &one, &failure);
  EXPECT_EQ(failure, 0);
  EXPECT_FLOAT_EQ(grid[1], 1.0f);
  EXPECT_FLOAT_EQ(grid[2], 2.0f);
  // A null corner whose edge neighbours hold values stays null, no failure.
  grid = {N, 1, 2, 1, 5, 2, 2, 2, 2};
  LBC_GRID_FILL_NULLS(grid.data(), &three, &three, &one, &failure);
  EXPECT_EQ(failure, 0);
  EXPECT_TRUE(MatIsNullReal(grid[0]));
  // A null corner whose neighbours on both edges are null fails the fill.
  grid = {N, N, 2, N, 5, 2, 2, 2, 2};
  LBC_GRID_FILL_NULLS(grid.data(), &three, &three, &one, &failure);
  EXPECT_EQ(failure, 1);
}

TEST(LbcGridFit, FillsAVolumeGrid) {
  const float N = gridNull();
  // f = i + j + k on a 3 x 3 x 3 grid with the centre and one face centre missing.
  std::vector<float> grid(27);
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) grid[static_cast<size_t>(i + 3 * j + 9 * k)] = static_cast<float>(i + j + k);
  grid[13] = N;  // centre
  grid[4] = N;   // centre of the face k = 1
  const int three = 3, one = 1;
  int failure = -1;
  LBC_GRID_FILL_NULLS3(grid.data(), &three, &three, &three, &one, &failure);
  EXPECT_EQ(failure, 0);
  EXPECT_FLOAT_EQ(grid[4], 2.0f);
  EXPECT_FLOAT_EQ(grid[13], 3.0f);
}

TEST(LbcGridFit, BasesAtTheEnds) {
  float b[4];
  EXPECT_EQ(FemGridBasis(0.0f, 4, b), 4);
  EXPECT_EQ((std::vector<float>(b, b + 4)), (std::vector<float>{1, 0, 0, 0}));
  FemGridBasis(1.0f, 4, b);
  EXPECT_EQ((std::vector<float>(b, b + 4)), (std::vector<float>{0, 1, 0, 0}));
  EXPECT_EQ(FemGridBasis(0.5f, 7, b), 4) << "any order but 2 and 3 is cubic";
  EXPECT_EQ(FemGridBasis(0.25f, 3, b), 3);
  EXPECT_FLOAT_EQ(b[2], 0.25f - 0.0625f);
}

TEST(LbcGridFit, SolverReportsSingularSystems) {
  // A row all below 1e-6 is singular before any elimination.
  std::vector<float> a = {1, 1e-7f, 2, 1e-8f}, b = {1, 1}, x = {-7, -7};
  int permutation[2] = {}, singular = -1;
  const int two = 2, one = 1;
  MATH_SOLVE_SCALED_PIVOT(a.data(), x.data(), b.data(), &two, &one, permutation, &singular);
  EXPECT_EQ(singular, 1);
  EXPECT_EQ(x[0], -7.0f);
  // Two equal rows: the last pivot vanishes.
  a = {1, 1, 2, 2};
  b = {1, 1};
  MATH_SOLVE_SCALED_PIVOT(a.data(), x.data(), b.data(), &two, &one, permutation, &singular);
  EXPECT_EQ(singular, 1);
  // A system that needs a row swap: [0 1; 2 1] x = [1; 4] gives x = (1.5, 1).
  a = {0, 2, 1, 1};
  b = {1, 4};
  MATH_SOLVE_SCALED_PIVOT(a.data(), x.data(), b.data(), &two, &one, permutation, &singular);
  EXPECT_EQ(singular, 0);
  EXPECT_NEAR(x[0], 1.5f, 1e-6);
  EXPECT_NEAR(x[1], 1.0f, 1e-6);
}

// Fits a patch of orders (nbu, nbv) to values f(u, v) on an nu x nv grid in
// the order the fitting drivers call the steps; the coefficients and error.
struct GridFitResult {
  std::vector<float> coefficients;
  float error = -1;
  int singular = -1;
};

GridFitResult fit2(int nu, int nv, int nbu, int nbv, bool corners, float (*f)(float, float)) {
  const int points = nu * nv, d = 1, count = nbu * nbv;
  std::vector<float> params, values;
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const float u = static_cast<float>(i) / (nu - 1), v = static_cast<float>(j) / (nv - 1);
      params.insert(params.end(), {u, v});
      values.push_back(f(u, v));
    }
  std::vector<float> basis(static_cast<size_t>(points * count)), normal(static_cast<size_t>(count * count)),
      rhs(static_cast<size_t>(count));
  LBC_GRID_BASIS(params.data(), &points, &nbu, &nbv, &count, basis.data());
  MATH_MAT_ATA(basis.data(), &points, &count, normal.data());
  MATH_MAT_ATB(basis.data(), values.data(), &points, &count, &d, rhs.data());
  if (corners) LBC_FIX_CORNERS(values.data(), &nu, &nv, &d, &nbu, &count, normal.data(), rhs.data());
  GridFitResult r;
  r.coefficients.assign(static_cast<size_t>(count), 0.0f);
  std::vector<int> permutation(static_cast<size_t>(count));
  MATH_SOLVE_SCALED_PIVOT(normal.data(), r.coefficients.data(), rhs.data(), &count, &d, permutation.data(),
                          &r.singular);
  const int description[3] = {nbu, nbv, d};
  if (r.singular == 0)
    LBC_FIT_ERROR(r.coefficients.data(), description, &points, params.data(), values.data(), &d, &r.error);
  return r;
}

TEST(LbcGridFit, FitsPatchesToGrids) {
  // A bilinear function is fitted exactly by the linear patch.
  GridFitResult r = fit2(3, 4, 2, 2, false, [](float u, float v) { return 1 + 2 * u + 3 * v + 4 * u * v; });
  ASSERT_EQ(r.singular, 0);
  EXPECT_LT(r.error, 1e-5f);
  // A bumpy function: corner interpolation makes the patch pass through the corners.
  auto bump = [](float u, float v) { return std::sin(3 * u) * std::cos(2 * v) + u * u; };
  r = fit2(5, 5, 3, 3, true, bump);
  ASSERT_EQ(r.singular, 0);
  EXPECT_GT(r.error, 0.0f);
  const int description[3] = {3, 3, 1};
  for (float u : {0.0f, 1.0f})
    for (float v : {0.0f, 1.0f}) {
      const float uv[2] = {u, v};
      float p = 0;
      FemGridPatchEval2(r.coefficients.data(), description, uv, &p);
      EXPECT_NEAR(p, bump(u, v), 1e-5) << u << " " << v;
    }
}

TEST(LbcGridFit, FitsAVolumePatch) {
  // A trilinear function on a 3 x 3 x 3 grid with two components.
  const int n = 3, points = 27, d = 2, order = 2, count = 8;
  std::vector<float> params, values(static_cast<size_t>(points * d)), columns(static_cast<size_t>(points * d));
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const float u = i / 2.0f, v = j / 2.0f, w = k / 2.0f;
        const int p = i + 3 * j + 9 * k;
        params.insert(params.end(), {u, v, w});
        const float f0 = 1 + u + 2 * v * w, f1 = u * v * w - w;
        values[static_cast<size_t>(p * d)] = f0, values[static_cast<size_t>(p * d + 1)] = f1;
        columns[static_cast<size_t>(p)] = f0, columns[static_cast<size_t>(points + p)] = f1;
      }
  std::vector<float> basis(static_cast<size_t>(points * count)), normal(count * count), rhs(count * d), x(count * d);
  LBC_GRID_BASIS3(params.data(), &points, &order, &order, &order, &count, basis.data());
  MATH_MAT_ATA(basis.data(), &points, &count, normal.data());
  MATH_MAT_ATB(basis.data(), columns.data(), &points, &count, &d, rhs.data());
  LBC_FIX_CORNERS3(values.data(), &n, &n, &n, &d, &order, &order, &count, normal.data(), rhs.data());
  std::vector<int> permutation(count);
  int singular = -1;
  MATH_SOLVE_SCALED_PIVOT(normal.data(), x.data(), rhs.data(), &count, &d, permutation.data(), &singular);
  ASSERT_EQ(singular, 0);
  const int description[4] = {order, order, order, d};
  float error = -1;
  LBC_FIT_ERROR3(x.data(), description, &points, params.data(), values.data(), &d, &error);
  EXPECT_LT(error, 1e-5f);
  float weights[8];
  const float u = 0.5f, v = 0.25f, w = 1.0f;
  MATH_TENSOR_WEIGHTS3(&u, &v, &w, &order, &order, &order, weights);
  float sum = 0;
  for (float wt : weights) sum += wt;
  EXPECT_NEAR(sum, 1.0f, 1e-6);
}

}  // namespace
