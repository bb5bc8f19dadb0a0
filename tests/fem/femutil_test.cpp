// Missing nodes of elements placed by the fit of their defined nodes, and
// the dense solve.
#include "fem/femutil.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/fem/femtopotest.h"

namespace {

class FemUtilTest : public femtopotest::FemTopoSession {};

TEST_F(FemUtilTest, MidEdgeNodesOfAParallelogram) {
  const int flags[8] = {1, 1, 1, 1, 0, 0, 0, 0};
  float xy[16] = {0, 0, 2, 0, 3, 1, 1, 1};
  ASSERT_EQ(FemUGetMissingNodesC(flags, xy, 2, 8), 0);
  const float expected[8] = {1, 0, 2.5f, 0.5f, 2, 1, 0.5f, 0.5f};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(xy[8 + i], expected[i], 1e-5) << i;
  // The defined nodes are left alone.
  EXPECT_EQ(xy[2], 2.f);
}

TEST_F(FemUtilTest, MidEdgeNodesOfABrick) {
  std::vector<int> flags(20, 0);
  std::vector<float> xyz(60, 0.f);
  const auto& hex = femtopotest::standardTopologies();
  const femtopotest::TopologyRow* row = nullptr;
  for (const auto& t : hex)
    if (t.code == 20) row = &t;
  ASSERT_NE(row, nullptr);
  // A brick 2 x 3 x 4: corners defined, every mid-edge node placed.
  for (int n = 0; n < 8; ++n) {
    flags[n] = 1;
    xyz[3 * n] = 2.f * row->coords[3 * n];
    xyz[3 * n + 1] = 3.f * row->coords[3 * n + 1];
    xyz[3 * n + 2] = 4.f * row->coords[3 * n + 2];
  }
  ASSERT_EQ(FemUGetMissingNodesC(flags.data(), xyz.data(), 3, 20), 0);
  for (int n = 8; n < 20; ++n) {
    EXPECT_NEAR(xyz[3 * n], 2.f * row->coords[3 * n], 1e-5) << n;
    EXPECT_NEAR(xyz[3 * n + 1], 3.f * row->coords[3 * n + 1], 1e-5) << n;
    EXPECT_NEAR(xyz[3 * n + 2], 4.f * row->coords[3 * n + 2], 1e-5) << n;
  }
}

TEST_F(FemUtilTest, LinearElementsAndBadArguments) {
  const int flags[8] = {1, 1, 1, 0, 1, 1, 1, 1};
  float xyz[24] = {};
  EXPECT_EQ(FemUGetMissingNodesC(flags, xyz, 3, 4), FEM_U_STS_NOTHING_TO_PLACE);
  EXPECT_EQ(FemUGetMissingNodesC(flags, xyz, 3, 28), FEM_U_STS_NOTHING_TO_PLACE);
  EXPECT_EQ(FemUGetMissingNodesC(flags, xyz, 3, 3), FEM_U_STS_NOTHING_TO_PLACE);
  EXPECT_EQ(FemUGetMissingNodesC(flags, xyz, 4, 8), FEM_U_STS_BAD_COORD_COUNT);
  EXPECT_EQ(FemUGetMissingNodesC(flags, xyz, 0, 33), FEM_U_STS_BAD_COORD_COUNT);
  // A topology whose (shape, node count) pair belongs to another code: nothing placed.
  ASSERT_EQ(DbFCreateElemTopology(77, "Quad4b", 2, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 2, 4, 77, nullptr, nullptr, nullptr,
                                  nullptr, std::vector<float>{0, 0, 1, 0, 1, 1, 0, 1}.data()),
            0);
  EXPECT_EQ(FemUGetMissingNodesC(flags, xyz, 3, 77), 0);
}

TEST_F(FemUtilTest, Bars) {
  // Bar3: nodes 1 and 2 defined, node 3 on the line at its parameter 1/2.
  const int two[3] = {1, 1, 0};
  float line[9] = {1, 1, 1, 3, 5, 1, 0, 0, 0};
  ASSERT_EQ(FemUGetMissingNodesC(two, line, 3, 33), 0);
  EXPECT_FLOAT_EQ(line[6], 2.f);
  EXPECT_FLOAT_EQ(line[7], 3.f);
  EXPECT_FLOAT_EQ(line[8], 1.f);
  // Bar4: three nodes on x = t^2, the fourth at t = 2/3 on the same parabola.
  ASSERT_EQ(DbFCreateElemTopology(24, "Bar4", 1, 3, 4, 2, 2, 0, 0, 1, 0, 0, 0, 0, 1, 2, 24,
                                  std::vector<int>{1, 3, 4, 2}.data(), nullptr, nullptr, nullptr,
                                  std::vector<float>{0, 1, 1.f / 3, 2.f / 3}.data()),
            0);
  const int three[4] = {1, 1, 1, 0};
  float x[4] = {0, 1, 1.f / 9, 0};
  ASSERT_EQ(FemUGetMissingNodesC(three, x, 1, 24), 0);
  EXPECT_NEAR(x[3], 4.0 / 9, 1e-6);
  const int four[4] = {1, 1, 1, 1};
  EXPECT_EQ(FemUGetMissingNodesC(four, x, 1, 24), FEM_U_STS_FIT_FAILED);
}

TEST(ElemTopoSolveLinear, PivotsAndSingularity) {
  double a0[2] = {0, 1}, a1[2] = {1, 0}, b0[1] = {2}, b1[1] = {3};
  double* a[2] = {a0, a1};
  double* b[2] = {b0, b1};
  ASSERT_EQ(ElemTopoSolveLinear(2, 1, 1e-12, a, b), 0);
  EXPECT_DOUBLE_EQ(b[0][0], 3.0);
  EXPECT_DOUBLE_EQ(b[1][0], 2.0);
  double s0[2] = {1, 2}, s1[2] = {2, 4}, c0[1] = {1}, c1[1] = {2};
  double* s[2] = {s0, s1};
  double* c[2] = {c0, c1};
  EXPECT_EQ(ElemTopoSolveLinear(2, 1, 1e-12, s, c), ELEM_TOPO_STS_SINGULAR);
  // A 3 x 3 system with two right-hand sides.
  double m0[3] = {2, 1, 0}, m1[3] = {1, 3, 1}, m2[3] = {0, 1, 4};
  double r0[2] = {3, 2}, r1[2] = {5, 5}, r2[2] = {5, 5};
  double* m[3] = {m0, m1, m2};
  double* r[3] = {r0, r1, r2};
  ASSERT_EQ(ElemTopoSolveLinear(3, 2, 1e-12, m, r), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i][0], 1.0, 1e-12);
  EXPECT_NEAR(r[0][1], 7.0 / 18, 1e-12);
}

}  // namespace
