// Parametric layouts of element topologies and the grid completion rules.
#include "fem/paramlayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fem/shapefn.h"
#include "tests/fem/femtopotest.h"

namespace {

using femtopotest::FemTopoSession;

TEST_F(FemTopoSession, LayoutsOfTheStandardTopologies) {
  // topology, dimension, order, grid numbers
  const struct {
    // Order counts the nodes along one side of the full grid, so a grid has order^dim nodes. Each
    // entry of grid is the 1-based number of the grid node on which the element node of that
    // position falls. Triangles are laid on the quad grid: corners at (1,0), (0,1), (0,0) give 2,
    // 4, 1, and mid-edge points (0.5,0.5), (0,0.5), (0.5,0) give 9, 8, 5.
    int code, dim, order;
    std::vector<int> grid;
  } cases[] = {{1, 0, 2, {1}},
               {2, 1, 2, {1, 2}},
               {33, 1, 3, {1, 2, 3}},
               {3, 2, 2, {2, 4, 1}},
               {6, 2, 3, {2, 4, 1, 9, 8, 5}},
               {4, 2, 2, {1, 2, 3, 4}},
               {34, 2, 3, {1, 2, 3, 4, 9}},
               {8, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8}},
               {14, 3, 2, {2, 4, 5, 1}},
               {26, 3, 2, {2, 4, 1, 6, 8, 5}},
               {28, 3, 2, {1, 2, 3, 4, 5, 6, 7, 8}},
               {20, 3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    int dim = -1, order = -1, n = -1, grid[64] = {};
    for (int pass = 0; pass < 2; ++pass) {  // the second answer comes from the cache
      ASSERT_EQ(FEM_PARAM_ELEM_LAYOUT(&c.code, &dim, &order, &n, grid), 0);
      EXPECT_EQ(dim, c.dim);
      EXPECT_EQ(order, c.order);
      // A fatal check, because the next line builds a vector from the first n entries of grid.
      ASSERT_EQ(n, static_cast<int>(c.grid.size()));
      EXPECT_EQ(std::vector<int>(grid, grid + n), c.grid);
    }
  }
  const int unknown = 99;
  int dim = 0, order = 0, n = 0, grid[64];
  EXPECT_EQ(FEM_PARAM_ELEM_LAYOUT(&unknown, &dim, &order, &n, grid), FEM_PARAM_STS_NOT_FOUND);
}

TEST_F(FemTopoSession, NodeOffTheGridIsNotLaidOut) {
  // The fifth node, at (0.4, 0.5), is the one that fits no grid; the four corners alone would be
  // laid out like a QUAD4.
  const femtopotest::TopologyRow odd{39, "Quad5Odd", 4, 2, 1, 5, 4, 0, 1, 0, {0, 0, 1, 0, 1, 1, 0, 1, 0.4f, 0.5f}};
  ASSERT_EQ(femtopotest::createTopology(odd), 0);
  // Called between creating the topology and asking for it, so that the lookup cannot be answered
  // from layouts kept earlier.
  FemParamLayoutReset();
  const int code = 39;
  int dim = 0, order = 0, n = 0, grid[64];
  EXPECT_EQ(FEM_PARAM_ELEM_LAYOUT(&code, &dim, &order, &n, grid), FEM_PARAM_STS_NOT_FOUND);
}

TEST_F(FemTopoSession, LayoutsBelongToTheDatabaseTheyWereReadFrom) {
  // Topology 8 is a QUAD8 in this database and a HEX8 in the second one.
  const int code = 8;
  int dim = 0, order = 0, n = 0, grid[64];
  ASSERT_EQ(FEM_PARAM_ELEM_LAYOUT(&code, &dim, &order, &n, grid), 0);
  EXPECT_EQ(dim, 2);
  EXPECT_EQ(order, 3);
  // The lookup above has already succeeded for code 8, so a layout kept without regard to its
  // database would still be returned after this close.
  ASSERT_EQ(DbCloseDatabase(), 0);
  // With no database open no layout is known.
  EXPECT_NE(FEM_PARAM_ELEM_LAYOUT(&code, &dim, &order, &n, grid), 0);

  const std::string second = dbtest::scratchPath("second.db");
  dbtest::createModelDb(second);
  ASSERT_EQ(open(second), 0);
  const femtopotest::TopologyRow hex{
      8, "Hex8", 8, 3, 1, 8, 8, 0, 0, 0, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1}};
  ASSERT_EQ(femtopotest::createTopology(hex), 0);
  // The same code now has to give dimension 3 and order 2 instead of 2 and 3, which shows that the
  // answer comes from the second database.
  ASSERT_EQ(FEM_PARAM_ELEM_LAYOUT(&code, &dim, &order, &n, grid), 0);
  EXPECT_EQ(dim, 3);
  EXPECT_EQ(order, 2);
  ASSERT_EQ(n, 8);
  EXPECT_EQ(std::vector<int>(grid, grid + n), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // The first database's other topologies are not known here.
  const int quad4 = 4;
  EXPECT_EQ(FEM_PARAM_ELEM_LAYOUT(&quad4, &dim, &order, &n, grid), FEM_PARAM_STS_NOT_FOUND);
}

// Position of a grid node of (dimension, order).
void gridPosition(int dim, int order, int node, float* x) {
  const ElemParamPoint* layout = nullptr;
  int count = 1;
  // The full grid has order^dim nodes, for example 4 * 4 * 4 = 64 for order 4 in three dimensions,
  // and that count selects the layout of the bar, quad or hexahedron shape.
  for (int k = 0; k < dim; ++k) count *= order;
  ElemTopoNodeLayout(dim == 1 ? 2 : dim == 2 ? 4 : 8, count, &layout);
  // Grid numbers are 1-based while the layout table is indexed from 0.
  for (int k = 0; k < 3; ++k) x[k] = layout[node - 1][k];
}

TEST(FemParamRules, RulesReproduceTheGridAndUseEarlierNodesOnly) {
  // order, dimension, list length
  const int lists[][3] = {{2, 1, 0}, {2, 2, 0},  {2, 3, 0},  {3, 1, 1}, {4, 1, 2},
                          {3, 2, 5}, {4, 2, 12}, {3, 3, 19}, {4, 3, 56}};
  for (const auto& l : lists) {
    SCOPED_TRACE(testing::Message() << "order " << l[0] << " dimension " << l[1]);
    int count = -1, nodes[64];
    ASSERT_EQ(FEM_PARAM_EDGE_NODES(&l[0], &l[1], &count, nodes), 0);
    // The list holds every grid node that is not a corner, order^dim - 2^dim of them: 27 - 8 = 19
    // for order 3 in three dimensions, and none for order 2, where the loop below does not run.
    ASSERT_EQ(count, l[2]);
    const int corners = 1 << l[1];
    // Indexed by 1-based grid number up to 64, hence 65 entries. Only the corners are known at the
    // start.
    std::vector<bool> known(65, false);
    for (int c = 1; c <= corners; ++c) known[c] = true;
    for (int pos = 1; pos <= count; ++pos) {
      int terms = 0, termNodes[12];
      float w[12];
      ASSERT_EQ(FEM_PARAM_EDGE_DATA(&l[0], &l[1], &pos, &terms, termNodes, w), 0);
      // On a bar the list has positions but no rules: the status is 0 and the term count 0.
      if (l[1] == 1) {
        EXPECT_EQ(terms, 0);
        continue;
      }
      ASSERT_TRUE(terms == 2 || terms == 8 || terms == 12) << terms;
      float want[3], got[3] = {0, 0, 0};
      gridPosition(l[1], l[0], nodes[pos - 1], want);
      for (int t = 0; t < terms; ++t) {
        EXPECT_TRUE(known[termNodes[t]]) << "position " << pos << " term " << termNodes[t];
        float x[3];
        gridPosition(l[1], l[0], termNodes[t], x);
        // The weights are applied to the positions of the term nodes. A correct rule then lands on
        // the position of the node it fills.
        for (int k = 0; k < 3; ++k) got[k] += w[t] * x[k];
      }
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1e-6f) << "position " << pos;
      // Marked only after its own rule is checked, so a rule that refers to its own node or to a
      // later one fails above.
      known[nodes[pos - 1]] = true;
    }
  }
}

TEST(FemParamRules, QuadraticCentreAndBodyRules) {
  const int order = 3, dim2 = 2, dim3 = 3, pos5 = 5, pos19 = 19;
  int terms = 0, nodes[12];
  float w[12];
  FEM_PARAM_EDGE_DATA(&order, &dim2, &pos5, &terms, nodes, w);
  ASSERT_EQ(terms, 8);
  EXPECT_EQ(std::vector<int>(nodes, nodes + 8), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  // The weights add up to 4 * -0.25 + 4 * 0.5 = 1. All of them are exact in binary, so the vectors
  // can be compared without a tolerance.
  EXPECT_EQ(std::vector<float>(w, w + 8), (std::vector<float>{-0.25f, -0.25f, -0.25f, -0.25f, 0.5f, 0.5f, 0.5f, 0.5f}));
  FEM_PARAM_EDGE_DATA(&order, &dim3, &pos19, &terms, nodes, w);
  // Grid node 27 is a term here, so it was filled at an earlier position: the list does not simply
  // follow the grid numbers.
  EXPECT_EQ(std::vector<int>(nodes, nodes + 8), (std::vector<int>{13, 14, 15, 16, 26, 25, 27, 24}));
  // 0.67 and 0.33 are about 0.003 away from 2/3 and 1/3, so the lookup has to match within a
  // tolerance. The 0.4 used below is 0.1 from the nearest order 3 coordinate, 0.5, and is refused.
  const float c[3] = {0.67f, 0.33f, 1.f};
  int node = 0;
  const int order4 = 4;
  EXPECT_EQ(ELEM_LAGRANGE_NODE_NUMBER(c, &node, &dim3, &order4), 0);
  EXPECT_EQ(node, 62);  // (2/3, 1/3, 1): the top-face interior node nearest corner 6
  const float off[3] = {0.4f, 0.f, 0.f};
  EXPECT_EQ(ELEM_LAGRANGE_NODE_NUMBER(off, &node, &dim3, &order), 1);
}

}  // namespace
