// Element shapes, node layouts and the parametric shape-function sets.
#include "fem/shapefn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fem/elemtopo.h"
#include "fem/nodelayouts.h"

namespace {

TEST(ElemTopo, DimensionsAndCentroids) {
  // Pairs of shape and dimension. Shapes 0, 6 and 9 give back their own number, so the result
  // alone does not tell whether a shape is known.
  const int dims[][2] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 6}, {7, 3}, {8, 3}, {0, 0}, {9, 9}};
  for (const auto& d : dims) EXPECT_EQ(ElemTopoDimension(d[0]), d[1]) << d[0];
  float c[4];
  ElemTopoShapeInfo(3, c);
  EXPECT_FLOAT_EQ(c[0], 1.f / 3.f);
  EXPECT_EQ(c[2], 0.f);  // the triangle's third area coordinate is not completed
  ElemTopoShapeInfo(7, c);
  EXPECT_FLOAT_EQ(c[2], 1.f / 3.f);
  EXPECT_FLOAT_EQ(c[3], 0.5f);
  ElemTopoShapeInfo(9, c);  // no shape: the origin, nothing read past the table
  for (float v : c) EXPECT_EQ(v, 0.f);
}

TEST(ElemTopo, CodeFromCounts) {
  // dimension, nodes, edges, expected status, expected code
  const int cases[][5] = {{3, 10, 6, 0, 10}, {3, 15, 9, 0, 25}, {3, 20, 12, 0, 20}, {0, 1, 0, 0, 1},  {1, 3, 1, 0, 33},
                          {2, 8, 4, 0, 8},   {2, 10, 3, 1, -5}, {3, 18, 9, 1, -5},  {6, 4, 0, 1, -5}, {1, 2, 0, 1, -5}};
  for (const auto& c : cases) {
    // The preset -5 shows in the rows with status 1 that a failed lookup leaves the caller's code
    // untouched.
    int code = -5;
    EXPECT_EQ(ElemTopoCodeFromCounts(c[0], c[1], 0, 0, 0, 0, c[2], 0, &code), c[3]) << c[0] << " " << c[1];
    EXPECT_EQ(code, c[4]) << c[0] << " " << c[1];
  }
}

// One function set, chosen by shape and node count, with the property checked away from the nodes.
struct SetCase {
  int shape;
  int nodes;
  bool unity;  // the set sums to 1 inside the element
};

// An interior parametric point of a shape, components consistent (area and
// volume coordinates sum to 1).
void shapeInteriorPoint(int shape, float a, float b, float c, float* p) {
  p[0] = p[1] = p[2] = p[3] = 0.f;
  switch (shape) {
    case 3:
      // The factors keep the completed coordinate positive: for a and b below 1, the first two add
      // up to less than 0.95. Sample (0.55, 0.8) gives 0.33, 0.28 and 0.39.
      p[0] = a * 0.6f, p[1] = b * 0.35f, p[2] = 1.f - p[0] - p[1];
      break;
    case 5:
      p[0] = a * 0.4f, p[1] = b * 0.3f, p[2] = c * 0.25f, p[3] = 1.f - p[0] - p[1] - p[2];
      break;
    case 7:
      // The wedge keeps three area coordinates in p[0] to p[2] and the position along its axis in
      // p[3]. The axial value is independent and needs no scaling.
      p[0] = a * 0.6f, p[1] = b * 0.35f, p[2] = 1.f - p[0] - p[1], p[3] = c;
      break;
    default:
      p[0] = a, p[1] = b, p[2] = c;
  }
}

TEST(ElemShapeFunctions, EverySetInterpolatesItsNodesAndSumsToOne) {
  const SetCase cases[] = {{2, 2, true},  {2, 3, true},  {2, 4, true},  {3, 3, true},   {3, 4, true},  {3, 6, true},
                           {3, 7, true},  {3, 9, true},  {3, 10, true}, {3, 13, true},  {4, 4, true},  {4, 5, true},
                           {4, 8, true},  {4, 9, true},  {4, 12, true}, {4, 16, true},  {5, 4, true},  {5, 10, true},
                           {5, 16, true}, {7, 6, true},  {7, 15, true}, {7, 18, true},  {7, 24, true}, {8, 8, true},
                           {8, 9, true},  {8, 20, true}, {8, 21, true}, {8, 26, false}, {8, 27, true}, {8, 32, true},
                           {8, 64, true}};
  for (const SetCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "shape " << c.shape << " nodes " << c.nodes);
    int n = 0;
    const ElemShapeFn* set = nullptr;
    ASSERT_EQ(ElemTopoShapeFunctions(c.shape, c.nodes, &n, &set), 0);
    ASSERT_EQ(n, c.nodes);
    const ElemParamPoint* layout = elemshape::layoutT10;
    // The layout lookup has no entry for the 10-node triangle and returns ELEM_STS_NO_LAYOUT, so
    // its table is used directly.
    if (c.shape != 3 || c.nodes != 10) {
      ASSERT_EQ(ElemTopoNodeLayout(c.shape, c.nodes, &layout), 0);
    }
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        // Function i must be 1 at its own node and 0 at all the others. This also ties the order
        // of the functions to the order of the layout.
        EXPECT_NEAR(set[i](layout[j]), i == j ? 1.f : 0.f, 2e-5f) << "function " << i + 1 << " at node " << j + 1;
      }
    }
    const float samples[][3] = {{0.2f, 0.3f, 0.7f}, {0.55f, 0.8f, 0.15f}, {0.9f, 0.1f, 0.45f}};
    for (const auto& s : samples) {
      float p[4];
      shapeInteriorPoint(c.shape, s[0], s[1], s[2], p);
      float sum = 0.f;
      for (int i = 0; i < n; ++i) sum += set[i](p);
      if (c.unity) {
        EXPECT_NEAR(sum, 1.f, 2e-5f);
      } else {
        // The 26-node hexahedron sums to 1 + 3B.
        const float b = 64.f * p[0] * (1 - p[0]) * p[1] * (1 - p[1]) * p[2] * (1 - p[2]);
        // b is 1 at the centre, 64 * (1/4)^3, and 0 on the faces. The sum therefore rises from 1
        // on the boundary to 4 in the middle.
        EXPECT_NEAR(sum, 1.f + 3.f * b, 2e-5f);
      }
    }
  }
}

TEST(ElemShapeFunctions, FallbacksAndLookups) {
  int n = 0;
  const ElemShapeFn* set = nullptr;
  // Shape 1 accepts a node count of 7 as it stands and reports 7 functions, unlike the shapes
  // below, which fall back to a smaller set.
  EXPECT_EQ(ElemTopoShapeFunctions(1, 7, &n, &set), 0);
  EXPECT_EQ(n, 7);
  const float p[4] = {0.25f, 0, 0, 0};
  EXPECT_FLOAT_EQ(set[0](p), 0.75f);
  // shape, nodes, expected set nodes
  const int fallbacks[][3] = {{5, 14, 4}, {7, 21, 6}, {3, 5, 3}, {8, 12, 8}, {4, 7, 4}, {2, 5, 2}};
  for (const auto& f : fallbacks) {
    // The status is an error, yet n and set are still filled with the corner set of the shape, for
    // example 4 functions for a tetrahedron asked for 14. A caller has to size its loops by the
    // returned n, not by its own node count.
    EXPECT_EQ(ElemTopoShapeFunctions(f[0], f[1], &n, &set), ELEM_STS_NO_SHAPE_FNS) << f[0] << " " << f[1];
    EXPECT_EQ(n, f[2]);
  }
  const ElemParamPoint* layout = nullptr;
  EXPECT_EQ(ElemTopoNodeLayout(3, 10, &layout), ELEM_STS_NO_LAYOUT);
  // A failed lookup leaves a valid pointer to an unrelated 64-node table rather than null, so only
  // the status tells that the layout does not belong to the element.
  EXPECT_EQ(layout, elemshape::layoutH64);
  EXPECT_EQ(ElemTopoNodeLayout(2, 7, &layout), 0);
  // Status 0 does not promise coordinates between 0 and 1: the seventh node of this bar layout has
  // 7.
  EXPECT_EQ(layout[6][0], 7.f);
  EXPECT_EQ(ElemTopoNodeLayout(7, 52, &layout), 0);
  EXPECT_FLOAT_EQ(layout[51][1], 1.f / 9.f);
  EXPECT_EQ(ElemTopoNodeLayout(5, 40, &layout), 0);
  EXPECT_FLOAT_EQ(layout[39][3], 4.f / 27.f);
}

TEST(ElemShapeFunctions, TriangleCornerAndCentroidCases) {
  int n = 0;
  const ElemShapeFn* set = nullptr;
  ASSERT_EQ(ElemTopoShapeFunctions(3, 13, &n, &set), 0);
  const float corner[4] = {1, 0, 0, 0};
  // Exact corner coordinates have to give clean 0 and 1 values in the 13-node set, with no
  // division by zero showing up as NaN.
  for (int i = 0; i < 13; ++i) EXPECT_FLOAT_EQ(set[i](corner), i == 0 ? 1.f : 0.f);
  ASSERT_EQ(ElemTopoShapeFunctions(3, 9, &n, &set), 0);
  float full[4] = {1.f / 3.f, 1.f / 3.f, 1.f / 3.f, 0}, sum = 0.f;
  for (int i = 0; i < 9; ++i) sum += set[i](full);
  EXPECT_NEAR(sum, 1.f, 1e-5f);
  float centroid[4];
  ElemTopoShapeInfo(3, centroid);
  sum = 0.f;
  for (int i = 0; i < 9; ++i) sum += set[i](centroid);
  // The stored centroid leaves the third area coordinate at 0 instead of 1/3. The 9-node functions
  // read that coordinate, so their sum is off by more than 0.1, while the complete point above
  // gives 1.
  EXPECT_GT(std::fabs(sum - 1.f), 0.1f);
}

TEST(ElemShapeFunctions, PositionalBarSets) {
  float v[4] = {9, 9, 9, 9};
  ElemTopoEvalShapeFunctionsAt(3, 0.5f, v);
  EXPECT_FLOAT_EQ(v[0], 0.f);
  // Nodes are taken in order along the bar, so the middle of three is the second value. The
  // element sets number both ends first and have the midpoint third.
  EXPECT_FLOAT_EQ(v[1], 1.f);
  EXPECT_FLOAT_EQ(v[2], 0.f);
  ElemTopoEvalShapeFunctionsAt(0, 0.5f, v);
  EXPECT_FLOAT_EQ(v[1], 1.f);
  // Two components along a 4-point bar carrying x and x^3 at 0, 1/3, 2/3, 1.
  const float nodal[8] = {0, 0, 1.f / 3, 1.f / 27, 2.f / 3, 8.f / 27, 1, 1};
  float out[2];
  // The nodal array holds both components of one node together. Four points determine a cubic, so
  // x and x^3 come back exactly: at 0.4 they are 0.4 and 0.064.
  ElemTopoEvalShapeFunctions(4, 2, nodal, 0.4f, out);
  EXPECT_NEAR(out[0], 0.4f, 1e-6f);
  EXPECT_NEAR(out[1], 0.064f, 1e-6f);
}

}  // namespace
