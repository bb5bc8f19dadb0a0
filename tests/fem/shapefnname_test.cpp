// Shape functions found by element name.
#include "fem/shapefnname.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fem/shapefn.h"
#include "tests/db/util/dbtestutil.h"

namespace {

// unity is false for the sets that need not sum to 1 inside the element; the interpolation check
// at the nodes applies to them all the same.
struct NameCase {
  const char* name;
  int shape;
  int nodes;
  bool unity;
};

// Natural coordinates of a name-keyed function from a parametric point.
void nameCoords(int shape, const float* p, float* u) {
  u[0] = p[0];
  u[1] = p[1];
  // The name-keyed functions take independent coordinates only. For a wedge the third one is the
  // axial value in p[3], because p[2] holds the dependent area coordinate.
  u[2] = shape == 7 ? p[3] : p[2];
}

float nameEval(int shape, const ShapeFn& f, const float* u) {
  const int dim = ElemTopoDimension(shape);
  // The dimension of the shape decides which of the three function pointers is called, so it has
  // to agree with the one the table filled.
  return dim == 1 ? f.fn1(u[0]) : dim == 2 ? f.fn2(u[0], u[1]) : f.fn3(u[0], u[1], u[2]);
}

TEST(ShapeFnByName, EveryNamedSetInterpolatesItsNodes) {
  const NameCase cases[] = {
      {"BAR2", 2, 2, true},     {"BAR3", 2, 3, true},    {"BAR4", 2, 4, true},     {"TRIA3", 3, 3, true},
      {"TRIA4", 3, 4, true},    {"TRIA6", 3, 6, true},   {"TRIA7", 3, 7, true},    {"TRIA9", 3, 9, false},
      {"TRIA13", 3, 13, false}, {"QUAD4", 4, 4, true},   {"QUAD5", 4, 5, true},    {"QUAD8", 4, 8, true},
      {"QUAD9", 4, 9, true},    {"QUAD12", 4, 12, true}, {"QUAD16", 4, 16, true},  {"TET4", 5, 4, true},
      {"TET10", 5, 10, true},   {"WEDGE6", 7, 6, true},  {"WEDGE15", 7, 15, true}, {"HEX8", 8, 8, true},
      {"HEX9", 8, 9, true},     {"HEX20", 8, 20, true},  {"HEX21", 8, 21, true},   {"HEX26", 8, 26, false},
      {"HEX27", 8, 27, true},   {"HEX64", 8, 64, true}};
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeFnTable table;
    int n = -1;
    ASSERT_EQ(ShapeFnTableForElement(c.name, &n, table), 0);
    ASSERT_EQ(n, c.nodes);
    const ElemParamPoint* layout = nullptr;
    ASSERT_EQ(ElemTopoNodeLayout(c.shape, c.nodes, &layout), 0);
    for (int j = 0; j < n; ++j) {
      float u[3];
      nameCoords(c.shape, layout[j], u);
      for (int i = 0; i < n; ++i) {
        // The layout comes from the node-keyed library, so this also checks that both libraries
        // number the nodes alike.
        EXPECT_NEAR(nameEval(c.shape, table[i], u), i == j ? 1.f : 0.f, 2e-5f)
            << "function " << i + 1 << " node " << j + 1;
      }
    }
    // Inside the element: the sum, and for the sets shared with the
    // node-keyed library the same values.
    const float u[3] = {0.21f, 0.33f, 0.62f};
    // The reverse of nameCoords: the dependent coordinates are completed to sum to 1. For a wedge,
    // (0.21, 0.33, 0.62) becomes (0.21, 0.33, 0.46, 0.62).
    float p[4] = {u[0], u[1], u[2], 0.f};
    if (c.shape == 3) p[2] = 1.f - u[0] - u[1];
    if (c.shape == 5) p[3] = 1.f - u[0] - u[1] - u[2];
    if (c.shape == 7) p[2] = 1.f - u[0] - u[1], p[3] = u[2];
    int setNodes = 0;
    const ElemShapeFn* set = nullptr;
    ASSERT_EQ(ElemTopoShapeFunctions(c.shape, c.nodes, &setNodes, &set), 0);
    float sum = 0.f;
    for (int i = 0; i < n; ++i) {
      const float v = nameEval(c.shape, table[i], u);
      sum += v;
      // The 9-node and 13-node triangles have different functions in the two libraries, so only
      // their nodal values are comparable.
      if (c.shape != 3 || c.nodes < 9) {
        EXPECT_NEAR(v, set[i](p), 1e-6f) << "function " << i + 1;
      }
    }
    if (c.unity) {
      EXPECT_NEAR(sum, 1.f, 2e-5f);
    }
  }
}

TEST(ShapeFnByName, PinnedValues) {
  ShapeFnTable t;
  int n = 0;
  float v[64];
  ASSERT_EQ(ShapeFnTableForElement("BAR2", &n, t), 0);
  ShapeFnEvalAll1D(n, t, 0.25f, v);
  EXPECT_FLOAT_EQ(v[0], 0.75f);
  EXPECT_FLOAT_EQ(v[1], 0.25f);
  ASSERT_EQ(ShapeFnTableForElement("BAR3", &n, t), 0);
  ShapeFnEvalAll1D(n, t, 0.5f, v);
  // The midpoint function is the third, after those of the two ends.
  EXPECT_FLOAT_EQ(v[2], 1.f);
  EXPECT_FLOAT_EQ(v[0], 0.f);
  ASSERT_EQ(ShapeFnTableForElement("TRIA3", &n, t), 0);
  ShapeFnEvalAll2D(n, t, 0.2f, 0.3f, v);
  EXPECT_FLOAT_EQ(v[2], 0.5f);
  ASSERT_EQ(ShapeFnTableForElement("HEX26", &n, t), 0);
  ShapeFnEvalAll3D(n, t, 0.5f, 0.5f, 0.5f, v);
  float sum = 0.f;
  for (int i = 0; i < 26; ++i) {
    // The sum is 8 * -0.25 + 12 * 0.25 + 6 * 0.5 = 4, so an interpolated constant would come out
    // four times too large at the centre.
    EXPECT_FLOAT_EQ(v[i], i < 8 ? -0.25f : i < 20 ? 0.25f : 0.5f) << i;
    sum += v[i];
  }
  EXPECT_FLOAT_EQ(sum, 4.f);
  ASSERT_EQ(ShapeFnTableForElement("TRIA9", &n, t), 0);
  ShapeFnEvalAll2D(n, t, 1.f / 3, 1.f / 3, v);
  // The values add up to 6 * 0.375 = 2.25 at the centroid, which is why TRIA9 is not marked as
  // summing to 1.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(v[i], i < 3 ? 0.f : 0.375f, 1e-6f) << i;
  ShapeFnEvalAll2D(n, t, 0.9995f, 0.0002f, v);
  // This close to corner 1 the function returns exactly 1 instead of evaluating its formula, hence
  // the comparison without a tolerance.
  EXPECT_EQ(v[0], 1.f);
  ShapeFnEvalAll2D(n, t, 0.0002f, 0.0002f, v);
  EXPECT_LT(v[2], 1.f);  // corner 3 has no clamp
  ASSERT_EQ(ShapeFnTableForElement("TRIA13", &n, t), 0);
  ShapeFnEvalAll2D(n, t, 0.99995f, 0.f, v);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(v[i], i == 0 ? 1.f : 0.f) << i;
  ShapeFnEvalAll2D(n, t, 1.f / 3, 1.f / 3, v);
  sum = 0.f;
  for (int i = 0; i < 13; ++i) sum += v[i];
  // The 13-node set does sum to 1 at the centroid but not at (0.2, 0.3) below, so a check at the
  // centroid alone would not show the difference.
  EXPECT_NEAR(sum, 1.f, 1e-5f);
  ShapeFnEvalAll2D(n, t, 0.2f, 0.3f, v);
  sum = 0.f;
  for (int i = 0; i < 13; ++i) sum += v[i];
  EXPECT_GT(std::fabs(sum - 1.f), 1e-3f);
}

TEST(ShapeFnByName, UnknownAndFunctionlessNames) {
  dbtest::FormCapture forms;
  ShapeFnTable t;
  int n = -1;
  // name, status, node count, message
  const struct {
    const char* name;
    int status, nodes, message;
  } cases[] = {{"quad4", 1, 0, 0},        {"QUAD4 ", 1, 0, 0},       {"TRIA10", 1, 0, 0},
               {"WEDGE18", 1, 0, 0},      {"TET16", 1, 16, 4001066}, {"WEDGE7", 1, 7, 4001076},
               {"HEX32", 1, 32, 4001077}, {"TET40", 1, 40, 4001067}};
  for (const auto& c : cases) {
    dbtest::FormCapture::codes().clear();
    // Reset for each row, so that an expected count of 0 proves that the call wrote it.
    n = -1;
    EXPECT_EQ(ShapeFnTableForElement(c.name, &n, t), c.status) << c.name;
    // The status is 1 in every row, so the count tells the cases apart: 0 for an unknown name, the
    // node count for a known element without functions, which also raises one message.
    EXPECT_EQ(n, c.nodes) << c.name;
    EXPECT_EQ(dbtest::FormCapture::codes().size(), c.message ? 1u : 0u) << c.name;
    if (c.message) {
      EXPECT_EQ(dbtest::FormCapture::count(c.message), 1) << c.name;
      // The entries of such an element are left empty, so calling through them is not allowed even
      // though n is positive.
      for (int k = 0; k < c.nodes; ++k) EXPECT_TRUE(!t[k].fn1 && !t[k].fn2 && !t[k].fn3);
    }
  }
}

TEST(ShapeFnByName, Interpolation) {
  ShapeFnTable t;
  int n = 0;
  ASSERT_EQ(ShapeFnTableForElement("QUAD4", &n, t), 0);
  const float nodal[4] = {1, 2, 3, 4};
  const float xi[2] = {0.5f, 1.f}, eta[2] = {0.5f, 0.f};
  float out[2] = {-7.f, -7.f};
  ShapeFnInterpolate2D(n, 0, t, xi, eta, nodal, out);
  // With no points the output keeps its preset value.
  EXPECT_EQ(out[0], -7.f);
  ShapeFnInterpolate2D(n, 2, t, xi, eta, nodal, out);
  // The centre gives the mean of the four nodal values, 10 / 4 = 2.5. The second point, (1, 0), is
  // node 2 and gives its value, 2.
  EXPECT_FLOAT_EQ(out[0], 2.5f);
  EXPECT_FLOAT_EQ(out[1], 2.f);
  ShapeFnInterpolate2D(0, 1, t, xi, eta, nodal, out);
  // With no nodes but one point the sum is empty, and 0 is written over the earlier result.
  EXPECT_EQ(out[0], 0.f);
  ASSERT_EQ(ShapeFnTableForElement("HEX27", &n, t), 0);
  // A quadratic in x, y, z is reproduced exactly by the 27-node hexahedron.
  const ElemParamPoint* layout = nullptr;
  ElemTopoNodeLayout(8, 27, &layout);
  float values[27];
  for (int k = 0; k < 27; ++k) values[k] = layout[k][0] * layout[k][0] + 2.f * layout[k][1] * layout[k][2];
  const float x[1] = {0.3f}, y[1] = {0.7f}, z[1] = {0.2f};
  ShapeFnInterpolate3D(n, 1, t, x, y, z, values, out);
  // At (0.3, 0.7, 0.2) the quadratic is 0.3^2 + 2 * 0.7 * 0.2 = 0.09 + 0.28.
  EXPECT_NEAR(out[0], 0.09f + 0.28f, 1e-6f);
}

}  // namespace
