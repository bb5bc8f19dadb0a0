// Element geometry at natural coordinates: coordinates and mapping
// derivatives of the isoparametric map.
#include "fields/femeval/fldelemgeom.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/fem/femtopotest.h"

namespace {

using femtopotest::FemTopoSession;

struct ElemGeomCase {
  const char* name;
  int topology;
  std::vector<float> nodes;    // 3 per node
  std::vector<int> use;        // empty: every node used
  std::vector<float> natural;  // one location
  float xyz[3];
  float columns[9];  // along u, v, w
};

TEST_F(FemTopoSession, ElementGeometryCoordinatesAndDerivatives) {
  const std::vector<float> unitQuad = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  // Bilinear: P1 (0,0,0), P2 (2,0,0), P3 (3,3,0), P4 (0,1,1).
  const std::vector<float> skewQuad = {0, 0, 0, 2, 0, 0, 3, 3, 0, 0, 1, 1};
  // x = 1 + 2u, y = 3v, z = 4w, then node 7 moved by +1 in x: x gains uvw.
  std::vector<float> box(24), skewBox;
  const float hexNat[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
  for (int k = 0; k < 8; ++k) {
    box[3 * k] = 1 + 2 * hexNat[3 * k];
    box[3 * k + 1] = 3 * hexNat[3 * k + 1];
    box[3 * k + 2] = 4 * hexNat[3 * k + 2];
  }
  skewBox = box;
  skewBox[3 * 6] += 1;
  // Quad8 on the unit square with its first mid-side node moved to
  // (0.5, -0.5): that edge bends and y = -0.5 + 1.5v along u = 1/2. In the
  // last row its third mid-side node is lacking (its coordinates are not
  // read): that edge is straight.
  const std::vector<float> quad8 = {0,    0,     0, 1, 0,    0, 1,    1, 0, 0, 1,    0,
                                    0.5f, -0.5f, 0, 1, 0.5f, 0, 0.5f, 1, 0, 0, 0.5f, 0};
  std::vector<float> quad8Lacking = quad8;
  for (int c = 0; c < 3; ++c) quad8Lacking[18 + c] = 99;
  const ElemGeomCase cases[] = {
      {"unit quad", 4, unitQuad, {}, {0.25f, 0.5f, -1}, {0.25f, 0.5f, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 0}},
      {"skewed quad centre",
       4,
       skewQuad,
       {},
       {0.5f, 0.5f, -1},
       {1.25f, 1, 0.25f},
       {2.5f, 1, -0.5f, 0.5f, 2, 0.5f, 0, 0, 0}},
      {"skewed quad edge", 4, skewQuad, {}, {1, 0.25f, -1}, {2.25f, 0.75f, 0}, {2.25f, 0.5f, -0.25f, 1, 3, 0, 0, 0, 0}},
      {"box", 28, box, {}, {0.25f, 0.5f, 0.75f}, {1.5f, 1.5f, 3}, {2, 0, 0, 0, 3, 0, 0, 0, 4}},
      {"skewed box", 28, skewBox, {}, {0.5f, 0.5f, 0.5f}, {2.125f, 1.5f, 2}, {2.25f, 0, 0, 0.25f, 3, 0, 0.25f, 0, 4}},
      {"skewed box corner", 28, skewBox, {}, {1, 1, 1}, {4, 3, 4}, {3, 0, 0, 1, 3, 0, 1, 0, 4}},
      {"quad8 bent edge", 8, quad8, {}, {0.5f, 0, -1}, {0.5f, -0.5f, 0}, {1, 0, 0, 0, 1.5f, 0, 0, 0, 0}},
      {"quad8 lacking node",
       8,
       quad8,
       {1, 2, 3, 4, 5, 6, 0, 8},
       {0.5f, 1, -1},
       {0.5f, 1, 0},
       {1, 0, 0, 0, 1.5f, 0, 0, 0, 0}},
  };
  for (const ElemGeomCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int nodes = static_cast<int>(c.nodes.size() / 3);
    std::vector<int> use = c.use;
    if (use.empty())
      for (int k = 0; k < nodes; ++k) use.push_back(k + 1);
    float xyz[3] = {7, 7, 7}, d[9];
    ASSERT_EQ(FldElemGeometry(c.topology, nodes, use.data(), c.nodes.data(), 1, c.natural.data(), xyz, d), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(xyz[k], c.xyz[k], 1e-5) << k;
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(d[k], c.columns[k], 1e-5) << k;
  }
}

TEST_F(FemTopoSession, ElementGeometryOfSeveralLocationsWithoutDerivatives) {
  const float quad[] = {0, 0, 0, 4, 0, 0, 4, 4, 0, 0, 4, 0};
  const int use[] = {1, 2, 3, 4};
  const float natural[] = {0, 0, -1, 1, 1, -1, 0.5f, 0.25f, -1};
  float xyz[9];
  ASSERT_EQ(FldElemGeometry(4, 4, use, quad, 3, natural, xyz, nullptr), 0);
  EXPECT_EQ(std::vector<float>(xyz, xyz + 9), (std::vector<float>{0, 0, 0, 4, 4, 0, 2, 1, 0}));
  // A topology without a layout gives its status and writes nothing.
  float untouched[3] = {7, 7, 7};
  EXPECT_NE(FldElemGeometry(9999, 4, use, quad, 1, natural, untouched, nullptr), 0);
  EXPECT_EQ(untouched[0], 7);
}

}  // namespace
