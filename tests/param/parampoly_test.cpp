// Element grids on the complete Lagrange grids and the polynomial
// coefficients through them.
#include "param/poly/parampoly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "fem/shapefn.h"
#include "tests/fem/femtopotest.h"

namespace {

using femtopotest::FemTopoSession;

// Value of component c of a coefficient block of dimension d at u.
double parampolyTestValue(const std::vector<float>& coeffs, int d, int c, const double* u) {
  const int sub = d == 1 ? 4 : d == 2 ? 16 : 64;
  double v = 0.0;
  for (int k = 0; k < (d > 2 ? 4 : 1); ++k)
    for (int j = 0; j < (d > 1 ? 4 : 1); ++j)
      for (int i = 0; i < 4; ++i) {
        const int at = (d > 2 ? (3 - k) * 16 : 0) + (d > 1 ? (3 - j) * 4 : 0) + (3 - i);
        v += coeffs[static_cast<size_t>(c * sub + at)] * std::pow(u[0], i) * (d > 1 ? std::pow(u[1], j) : 1.0) *
             (d > 2 ? std::pow(u[2], k) : 1.0);
      }
  return v;
}

// Coefficients through the routine of the order and dimension.
int parampolyTestCoeffs(int order, int dim, const std::vector<float>& grid, std::vector<float>* coeffs) {
  coeffs->assign(192, -5.0f);
  const int unused = 0;
  if (order == 4) return PARAM_COEFFS_BY_DIM(grid.data(), &dim, coeffs->data());
  if (dim == 1) return PARAM_CORNER_POLY_C(&order, &unused, grid.data(), coeffs->data());
  if (dim == 2) return PARAM_CORNER_POLY_B(&order, &unused, grid.data(), coeffs->data());
  return PARAM_CORNER_POLY_A(&order, &unused, grid.data(), coeffs->data());
}

TEST(ParamPoly, GridNumbersInLexicographicOrder) {
  const std::vector<int> bar = {1, 3, 4, 2};
  const std::vector<int> quad = {1, 5, 6, 2, 12, 13, 14, 7, 11, 16, 15, 8, 4, 10, 9, 3};
  const std::vector<int> hex = {1,  9,  10, 2,  16, 33, 34, 11, 15, 36, 35, 12, 4,  14, 13, 3,  17, 37, 38, 18, 44, 45,
                                46, 39, 43, 48, 47, 40, 20, 42, 41, 19, 21, 49, 50, 22, 56, 57, 58, 51, 55, 60, 59, 52,
                                24, 54, 53, 23, 5,  25, 26, 6,  32, 61, 62, 27, 31, 64, 63, 28, 8,  30, 29, 7};
  int numbers[64];
  ASSERT_TRUE(ParamPolyGridOrder(1, 4, numbers));
  EXPECT_EQ(std::vector<int>(numbers, numbers + 4), bar);
  ASSERT_TRUE(ParamPolyGridOrder(2, 4, numbers));
  EXPECT_EQ(std::vector<int>(numbers, numbers + 16), quad);
  ASSERT_TRUE(ParamPolyGridOrder(3, 4, numbers));
  EXPECT_EQ(std::vector<int>(numbers, numbers + 64), hex);
  // Order 3: corners, mid-sides, centre (2-D); body centre 21, face centres 22-27 (3-D).
  ASSERT_TRUE(ParamPolyGridOrder(2, 3, numbers));
  EXPECT_EQ(std::vector<int>(numbers, numbers + 9), (std::vector<int>{1, 5, 2, 8, 9, 6, 4, 7, 3}));
  ASSERT_TRUE(ParamPolyGridOrder(3, 3, numbers));
  EXPECT_EQ(numbers[13], 21);
  EXPECT_EQ(numbers[4], 22);
  EXPECT_EQ(numbers[22], 23);
  EXPECT_EQ(numbers[12], 24);
  EXPECT_EQ(numbers[14], 25);
  EXPECT_EQ(numbers[10], 26);
  EXPECT_EQ(numbers[16], 27);
  EXPECT_FALSE(ParamPolyGridOrder(4, 2, numbers));
  EXPECT_FALSE(ParamPolyGridOrder(2, 5, numbers));
}

TEST(ParamPoly, CornerPolynomialsOfKnownGrids) {
  std::vector<float> c;
  // Quadrilateral with corners (0,0,0) (2,0,0) (2,1,0) (0,1,0).
  ASSERT_EQ(parampolyTestCoeffs(2, 2, {0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0}, &c), 0);
  EXPECT_EQ(c[15], 0);       // x constant
  EXPECT_EQ(c[14], 2);       // x: xi
  EXPECT_EQ(c[11], 0);       // x: eta
  EXPECT_EQ(c[10], 0);       // x: xi eta
  EXPECT_EQ(c[16 + 11], 1);  // y: eta
  EXPECT_EQ(c[16 + 14], 0);
  EXPECT_EQ(c[16 + 10], 0);
  for (int v : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13}) EXPECT_EQ(c[static_cast<size_t>(v)], 0) << v;
  // Three-node bar: ends 0 and 2, middle 1 then 1.5.
  ASSERT_EQ(parampolyTestCoeffs(3, 1, {0, 0, 0, 2, 0, 0, 1, 0, 0}, &c), 0);
  EXPECT_EQ(c[2], 2);
  EXPECT_EQ(c[1], 0);
  ASSERT_EQ(parampolyTestCoeffs(3, 1, {0, 0, 0, 2, 0, 0, 1.5f, 0, 0}, &c), 0);
  EXPECT_EQ(c[2], 4);
  EXPECT_EQ(c[1], -2);
  const double half = 0.5;
  EXPECT_DOUBLE_EQ(parampolyTestValue(c, 1, 0, &half), 1.5);
  // Another order leaves the block zeroed.
  ASSERT_EQ(parampolyTestCoeffs(5, 3, std::vector<float>(192, 1.0f), &c), 0);
  EXPECT_EQ(std::vector<float>(c.begin(), c.begin() + 192), std::vector<float>(192, 0.0f));
}

// A smooth distortion of the natural coordinates into space.
void parampolyTestMap(const double* u, int d, double* x) {
  const double a = u[0], b = d > 1 ? u[1] : 0.3, g = d > 2 ? u[2] : 0.7;
  x[0] = 2 * a + 0.3 * b * b + 0.1 * a * g;
  x[1] = b + 0.25 * a * a * b - 0.2 * g * g;
  x[2] = 1.5 * g + 0.4 * a * b + 0.1 * a * a;
}

TEST(ParamPoly, CompleteGridsAreReproducedAtTheirPoints) {
  // Each complete grid of orders 2 to 4 filled with a distorted map: the
  // polynomial passes through every grid point.
  for (int d = 1; d <= 3; ++d) {
    for (int order = 2; order <= 4; ++order) {
      SCOPED_TRACE(testing::Message() << d << " " << order);
      const int shape = d == 1 ? ELEM_SHAPE_BAR : d == 2 ? ELEM_SHAPE_QUAD : ELEM_SHAPE_HEX;
      const int count = static_cast<int>(std::lround(std::pow(order, d)));
      const ElemParamPoint* layout = nullptr;
      ElemTopoNodeLayout(shape, count, &layout);
      std::vector<float> grid(static_cast<size_t>(3 * count));
      std::vector<double> pos(static_cast<size_t>(3 * count));
      for (int g = 0; g < count; ++g) {
        double u[3] = {layout[g][0], layout[g][1], layout[g][2]}, x[3];
        parampolyTestMap(u, d, x);
        for (int c = 0; c < 3; ++c) {
          grid[static_cast<size_t>(3 * g + c)] = static_cast<float>(x[c]);
          pos[static_cast<size_t>(3 * g + c)] = u[c];
        }
      }
      std::vector<float> coeffs;
      ASSERT_EQ(parampolyTestCoeffs(order, d, grid, &coeffs), 0);
      for (int g = 0; g < count; ++g)
        for (int c = 0; c < 3; ++c)
          EXPECT_NEAR(parampolyTestValue(coeffs, d, c, &pos[static_cast<size_t>(3 * g)]),
                      grid[static_cast<size_t>(3 * g + c)], 2e-5)
              << g << " " << c;
    }
  }
}

struct ParamPolyTestFit {
  int status = -1, order = 0, dim = 0;
  std::vector<float> grid;
};

ParamPolyTestFit parampolyTestFit(int topology, const std::vector<int>& nodeIndex, const std::vector<float>& coords) {
  ParamPolyTestFit r;
  r.grid.assign(192, -9.0f);
  const int unused = 0;
  r.status = PARAM_ELEM_POLY_FIT(&topology, &unused, nodeIndex.data(), coords.data(), r.grid.data(), &r.order, &r.dim);
  return r;
}

TEST_F(FemTopoSession, ElementGridsFromTheirNodes) {
  // Node indexes point into a shared coordinate table (1-based).
  const std::vector<float> table = {9, 9, 9, 0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0, 0, 0, 3};
  // Quad4 through nodes 2-5 of the table.
  ParamPolyTestFit q = parampolyTestFit(4, {2, 3, 4, 5}, table);
  ASSERT_EQ(q.status, 0);
  EXPECT_EQ(q.order, 2);
  EXPECT_EQ(q.dim, 2);
  EXPECT_EQ(std::vector<float>(q.grid.begin(), q.grid.begin() + 12),
            (std::vector<float>{0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0}));
  EXPECT_EQ(q.grid[12], -9.0f);  // nothing beyond the grid
  // A Hex8 that supplies grid numbers 1, 2, 3, 5 only: 4 repeats 3,
  // 6 to 8 repeat 5.
  ParamPolyTestFit h = parampolyTestFit(28, {2, 3, 4, 0, 6, 0, 0, 0}, table);
  ASSERT_EQ(h.status, 0);
  EXPECT_EQ(std::vector<float>(h.grid.begin() + 9, h.grid.begin() + 12), (std::vector<float>{2, 1, 0}));
  for (int g = 5; g < 8; ++g)
    EXPECT_EQ(std::vector<float>(h.grid.begin() + 3 * g, h.grid.begin() + 3 * g + 3), (std::vector<float>{0, 0, 3}));
  // A point element: dimension 0, its one node.
  ParamPolyTestFit p = parampolyTestFit(1, {6}, table);
  ASSERT_EQ(p.status, 0);
  EXPECT_EQ(p.dim, 0);
  EXPECT_EQ(std::vector<float>(p.grid.begin(), p.grid.begin() + 3), (std::vector<float>{0, 0, 3}));
  // An unknown topology: the layout's status.
  EXPECT_EQ(parampolyTestFit(99, {1, 2}, table).status, FEM_PARAM_STS_NOT_FOUND);
}

TEST_F(FemTopoSession, MissingGridPointsFollowTheCompletionRules) {
  // Quad8 whose mid-side nodes are off the straight sides: the centre is
  // -1/4 of the corners plus 1/2 of the mid-sides, and the polynomial
  // reproduces every node at its natural position.
  const std::vector<float> xyz = {0, 0,     0, 4,    0,    0,    4, 3,    1,    0,    3,    0,
                                  2, -0.5f, 0, 4.2f, 1.5f, 0.5f, 2, 3.4f, 0.5f, 0.1f, 1.5f, 0};
  ParamPolyTestFit q = parampolyTestFit(8, {1, 2, 3, 4, 5, 6, 7, 8}, xyz);
  ASSERT_EQ(q.status, 0);
  EXPECT_EQ(q.order, 3);
  for (int c = 0; c < 3; ++c) {
    double centre = 0.0;
    for (int k = 0; k < 4; ++k)
      centre += -0.25 * xyz[static_cast<size_t>(3 * k + c)] + 0.5 * xyz[static_cast<size_t>(12 + 3 * k + c)];
    EXPECT_NEAR(q.grid[static_cast<size_t>(24 + c)], centre, 1e-6);
  }
  std::vector<float> coeffs;
  ASSERT_EQ(parampolyTestCoeffs(3, 2, q.grid, &coeffs), 0);
  const double natural[9][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0}, {1, 0.5}, {0.5, 1}, {0, 0.5}, {0.5, 0.5}};
  for (int g = 0; g < 9; ++g)
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(parampolyTestValue(coeffs, 2, c, natural[g]), q.grid[static_cast<size_t>(3 * g + c)], 1e-5) << g;
  // Hex20 of a map quadratic along each edge: the completed Hex27 grid
  // gives a polynomial through all twenty nodes.
  const femtopotest::TopologyRow* hex20 = nullptr;
  for (const auto& t : femtopotest::standardTopologies())
    if (t.code == 20) hex20 = &t;
  ASSERT_NE(hex20, nullptr);
  std::vector<float> nodes(60);
  std::vector<int> index(20);
  for (int n = 0; n < 20; ++n) {
    double u[3] = {hex20->coords[static_cast<size_t>(3 * n)], hex20->coords[static_cast<size_t>(3 * n + 1)],
                   hex20->coords[static_cast<size_t>(3 * n + 2)]},
           x[3];
    parampolyTestMap(u, 3, x);
    for (int c = 0; c < 3; ++c) nodes[static_cast<size_t>(3 * n + c)] = static_cast<float>(x[c]);
    index[static_cast<size_t>(n)] = n + 1;
  }
  ParamPolyTestFit h = parampolyTestFit(20, index, nodes);
  ASSERT_EQ(h.status, 0);
  ASSERT_EQ(h.order, 3);
  ASSERT_EQ(parampolyTestCoeffs(3, 3, h.grid, &coeffs), 0);
  for (int n = 0; n < 20; ++n) {
    double u[3] = {hex20->coords[static_cast<size_t>(3 * n)], hex20->coords[static_cast<size_t>(3 * n + 1)],
                   hex20->coords[static_cast<size_t>(3 * n + 2)]};
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(parampolyTestValue(coeffs, 3, c, u), nodes[static_cast<size_t>(3 * n + c)], 1e-5) << n;
  }
}

}  // namespace
