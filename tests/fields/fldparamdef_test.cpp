// Polynomial representation of elements for parametric definitions, through
// the by-reference routine and its plain entry.
#include "fields/eval/fldparamdef.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "tests/fem/femtopotest.h"

namespace {

using femtopotest::FemTopoSession;

using FldParamMap = std::function<void(const double* u, double* x)>;

// Value of component c of a coefficient block of dimension d at u.
double fldParamPolyValue(const float* coeffs, int d, int c, const double* u) {
  // At a point there is nothing to vary, so the block holds one value per component.
  if (d == 0) return coeffs[c];
  // Four coefficients per direction, so a component takes 4, 16 or 64 places and component c
  // starts at c * sub.
  const int sub = d == 1 ? 4 : d == 2 ? 16 : 64;
  double v = 0.0;
  // Directions the element lacks run once, with power 0.
  for (int k = 0; k < (d > 2 ? 4 : 1); ++k)
    for (int j = 0; j < (d > 1 ? 4 : 1); ++j)
      for (int i = 0; i < 4; ++i) {
        // The highest powers come first and the power of u[0] runs fastest. In two dimensions the
        // constant term is at 15, the u[0] term at 14 and the u[1] term at 11.
        const int at = (d > 2 ? (3 - k) * 16 : 0) + (d > 1 ? (3 - j) * 4 : 0) + (3 - i);
        v += coeffs[c * sub + at] * std::pow(u[0], i) * (d > 1 ? std::pow(u[1], j) : 1.0) *
             (d > 2 ? std::pow(u[2], k) : 1.0);
      }
  return v;
}

class FldParamDefTest : public FemTopoSession {
 protected:
  void SetUp() override {
    FemTopoSession::SetUp();
    // Cubic topologies: a four-node bar and a twelve-node quadrilateral.
    const femtopotest::TopologyRow bar4{41, "Bar4", 2, 1, 3, 4, 2, 2, 0, 0, {0, 1, 1.0f / 3, 2.0f / 3}};
    // The four corners come first, then two nodes per edge at the thirds, going round in the same
    // direction.
    const femtopotest::TopologyRow quad12{
        42, "Quad12", 4, 2, 3, 12, 4, 2, 0, 0, {0,        0, 1,        0, 1, 1,        0, 1,
                                                1.0f / 3, 0, 2.0f / 3, 0, 1, 1.0f / 3, 1, 2.0f / 3,
                                                2.0f / 3, 1, 1.0f / 3, 1, 0, 2.0f / 3, 0, 1.0f / 3}};
    ASSERT_EQ(femtopotest::createTopology(bar4), 0);
    ASSERT_EQ(femtopotest::createTopology(quad12), 0);
    ASSERT_EQ(DbCommit(), 0);
    // The reset follows the commit so that the layouts are taken with the two new topologies in
    // place. The failure test below also resets after adding its own.
    FemParamLayoutReset();
  }
};

TEST_F(FldParamDefTest, ElementsAreRepresentedByTheirPolynomials) {
  // Each element's nodes are placed by a map that its polynomial can hold;
  // the representation then reproduces the map inside the element.
  struct Case {
    // For the curves, surfaces and solids the order is one more than the highest power along a
    // direction: 2 for linear, 3 for quadratic, 4 for cubic. The single-node topology reports 2 as
    // well.
    int topology, order, dim;
    FldParamMap map;
  };
  const Case cases[] = {
      {1, 2, 0, [](const double*, double* x) { x[0] = 4, x[1] = -1, x[2] = 0.5; }},
      {2, 2, 1, [](const double* u, double* x) { x[0] = 1 + 3 * u[0], x[1] = -u[0], x[2] = 2; }},
      {33, 3, 1, [](const double* u, double* x) { x[0] = 2 * u[0], x[1] = u[0] * u[0], x[2] = 1 - u[0]; }},
      {41, 4, 1, [](const double* u, double* x) { x[0] = u[0] * u[0] * u[0], x[1] = u[0], x[2] = 2 * u[0] * u[0]; }},
      {4, 2, 2,
       [](const double* u, double* x) { x[0] = 2 * u[0] + 0.5 * u[0] * u[1], x[1] = u[1], x[2] = 0.1 * u[0]; }},
      // Quad8 with a quadratic map whose centre the completion rule derives.
      {8, 3, 2,
       [](const double* u, double* x) {
         // On an edge this map is at most quadratic, so the three nodes there fix it.
         x[0] = u[0] + 0.2 * u[1] * u[1], x[1] = u[1] + 0.3 * u[0] * u[0], x[2] = u[0] * u[1];
       }},
      // Quad12: cubic edges, interior points from the blended rule.
      {42, 4, 2,
       [](const double* u, double* x) {
         // The cubic in u[0] is multiplied by u[1] to the first power only. Twelve boundary nodes
         // can hold such a term, whereas one like u[0] squared times u[1] squared would not be
         // reproduced inside.
         x[0] = u[0] + 0.1 * u[0] * u[0] * u[0] + 0.3 * u[0] * u[0] * u[0] * u[1];
         x[1] = u[1] + 0.2 * u[1] * u[1] * u[1] + 0.1 * u[0] * u[1] * u[1];
         x[2] = 0.5 * u[0] * u[1];
       }},
      {28, 2, 3,
       [](const double* u, double* x) {
         // No parameter appears above the first power in a term, which is what eight corner nodes
         // can hold.
         x[0] = 2 * u[0] + 0.1 * u[0] * u[1] * u[2], x[1] = u[1] - 0.2 * u[0] * u[2], x[2] = 3 * u[2];
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topology);
    const femtopotest::TopologyRow* row = nullptr;
    for (const auto& t : femtopotest::standardTopologies())
      if (t.code == c.topology) row = &t;
    std::vector<float> natural;
    if (row) {
      natural = row->coords;
    } else if (c.topology == 41) {
      // These coordinates repeat the rows created in SetUp and must stay in step with them: the
      // map is sampled here, and the polynomial is built from the topology's own nodes.
      natural = {0, 1, 1.0f / 3, 2.0f / 3};
    } else {
      natural = {0, 0,        1, 0,        1,        1, 0,        1, 1.0f / 3, 0,        2.0f / 3, 0,
                 1, 1.0f / 3, 1, 2.0f / 3, 2.0f / 3, 1, 1.0f / 3, 1, 0,        2.0f / 3, 0,        1.0f / 3};
    }
    // A point has no natural coordinates to count and would divide by zero, so it is taken as one
    // node.
    const int nodes = c.dim == 0 ? 1 : static_cast<int>(natural.size()) / c.dim;
    // The element's nodes sit behind two unrelated rows of the table.
    std::vector<float> table(6, 99.0f);
    std::vector<int> index;
    for (int n = 0; n < nodes; ++n) {
      double u[3] = {0, 0, 0}, x[3];
      // Parameters beyond the element's dimension stay 0.
      for (int k = 0; k < c.dim; ++k) u[k] = natural[static_cast<size_t>(n * c.dim + k)];
      c.map(u, x);
      for (int k = 0; k < 3; ++k) table.push_back(static_cast<float>(x[k]));
      // The index holds row numbers counted from 1: after the two filler rows, the first node is
      // row 3. Reading it as zero-based would shift the nodes by one row and spoil the polynomial.
      index.push_back(n + 3);
    }
    float coeffs[FLD_PARAM_DEF_MAX_COEFFS], viaRef[FLD_PARAM_DEF_MAX_COEFFS];
    int order = -1, dim = -1;
    ASSERT_EQ(FldEvalParamDefinitionC(c.topology, 0, index.data(), table.data(), coeffs, &order, &dim), 0);
    EXPECT_EQ(order, c.order);
    ASSERT_EQ(dim, c.dim);
    // The plain entry above gets 0 for this argument; equal results show that it makes no
    // difference for these elements.
    const int unused = 7;
    int order2 = -1, dim2 = -1;
    ASSERT_EQ(FLD_EVAL_PARAM_DEFINITION(&c.topology, &unused, index.data(), table.data(), viaRef, &order2, &dim2), 0);
    // Only the part that belongs to the dimension is compared, 3, 12, 48 or 192 values, because
    // the rest of the arrays is never initialised by the test.
    const int size = dim == 0 ? 3 : 3 * (dim == 1 ? 4 : dim == 2 ? 16 : 64);
    EXPECT_EQ(std::vector<float>(coeffs, coeffs + size), std::vector<float>(viaRef, viaRef + size));
    // The corners alone would pass with wrong interior coefficients, so three samples lie inside.
    // A map reads only as many of the three numbers as the element has dimensions.
    const double samples[][3] = {{0, 0, 0}, {1, 1, 1}, {0.25, 0.6, 0.9}, {0.8, 0.1, 0.4}, {0.5, 0.5, 0.5}};
    for (const auto& s : samples) {
      double x[3];
      c.map(s, x);
      // The coefficients are single precision, so the match with the map is close but not exact.
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(fldParamPolyValue(coeffs, dim, k, s), x[k], 1e-5) << s[0] << " " << k;
    }
  }
}

TEST_F(FldParamDefTest, FailuresGiveOneStatus) {
  const std::vector<float> xyz(30, 0.0f);
  // The rows exist in the table of ten zero points, so the failures below come from the topology
  // and not from the index.
  const std::vector<int> index = {1, 2, 3, 4, 5};
  float coeffs[FLD_PARAM_DEF_MAX_COEFFS];
  int order = 0, dim = 0;
  // A topology the database does not hold.
  EXPECT_EQ(FldEvalParamDefinitionC(77, 0, index.data(), xyz.data(), coeffs, &order, &dim), FLD_STS_PARAM_DEFINITION);
  // A topology whose nodes are off the grid.
  const femtopotest::TopologyRow odd{39, "Quad5Odd", 4, 2, 1, 5, 4, 0, 1, 0, {0, 0, 1, 0, 1, 1, 0, 1, 0.4f, 0.5f}};
  // The fifth node is at (0.4, 0.5) instead of the centre, so it fits no regular spacing.
  ASSERT_EQ(femtopotest::createTopology(odd), 0);
  FemParamLayoutReset();
  // The caller cannot tell the causes apart: an unknown topology and an unsuitable one give the
  // same status.
  EXPECT_EQ(FldEvalParamDefinitionC(39, 0, index.data(), xyz.data(), coeffs, &order, &dim), FLD_STS_PARAM_DEFINITION);
}

}  // namespace
