// Arithmetic on extracted result values: operators and functions against
// values worked by hand, dot and cross products, and vectors and tensors
// re-expressed in a frame whose x axis is the global Y axis.
#include "results/util/resarith.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drpattern.h"
#include "results/util/femindex.h"
#include "results/util/resextract.h"
#include "tests/db/fem/node/femtest.h"

namespace {

// Drives the arithmetic from a table in which each row gives two operands, an operator, the
// expected values and the expected status. The remaining tests cover refused requests, products of
// vectors and changes of frame. The frame tests share a fixture that builds a rotated and a
// cylindrical frame and a small model, because nodal transforms need node positions. Outputs that
// must stay untouched are filled with -7 beforehand and compared afterwards.
struct CalcCase {
  std::vector<float> a;
  const char* op;
  std::vector<float> b;
  std::vector<float> expected;
  int status;
};

// An element that cannot be computed becomes 0 and turns the status into a misfit, but the other
// elements are still computed: {4, 4} / {0, 2} gives {0, 2}.
TEST(ResArithTest, OperatorsAndFunctionsByHand) {
  // A single value is paired with each element of the longer operand, on either side: {5} - {1, 2}
  // is {4, 3}. "<" and ">" pick the smaller and the larger of each pair. Function names work in
  // either letter case, and functions of one operand are given a lone 0 as the second. For atan2
  // the first operand is y and the second x, so (-1, -1) gives -135 degrees and (0, 0) is refused.
  // "ln" is the natural logarithm and "log" the decimal one.
  const CalcCase cases[] = {
      {{1, 2, 3}, "+", {10}, {11, 12, 13}, 0},
      {{5}, "-", {1, 2}, {4, 3}, 0},
      {{2, 3}, "*", {4, 5}, {8, 15}, 0},
      {{4, 4}, "/", {0, 2}, {0, 2}, RESUTL_STS_REQUEST_MISFIT},
      {{2, 0}, "^", {3, 0}, {8, 0}, RESUTL_STS_REQUEST_MISFIT},
      {{-8}, "^", {0.5f}, {0}, RESUTL_STS_REQUEST_MISFIT},
      {{3, 1}, "<", {3, 2}, {3, 1}, 0},
      {{3, 1}, ">", {3, 2}, {3, 2}, 0},
      {{1}, "ASIND", {0}, {90}, 0},
      {{-0.5f}, "asind", {0}, {-30}, 0},
      {{1.5f, 0.5f}, "asind", {0}, {0, 30}, RESUTL_STS_REQUEST_MISFIT},
      {{0.5f}, "acosd", {0}, {60}, 0},
      {{1}, "acosr", {0}, {0}, 0},
      {{1}, "asinr", {0}, {1.5707964f}, 0},
      {{30, 90}, "sind", {0}, {0.5f, 1}, 0},
      {{60}, "cosd", {0}, {0.5f}, 0},
      {{45}, "tand", {0}, {1}, 0},
      {{1}, "atand", {0}, {45}, 0},
      {{0}, "sinr", {0}, {0}, 0},
      {{0}, "cosr", {0}, {1}, 0},
      {{0}, "tanr", {0}, {0}, 0},
      {{1}, "atanr", {0}, {0.78539819f}, 0},
      {{1, 0, -1}, "atan2d", {0, 0, -1}, {90, 0, -135}, RESUTL_STS_REQUEST_MISFIT},
      {{1}, "atan2r", {1}, {0.78539819f}, 0},
      {{16, -1}, "sqrt", {0}, {4, 0}, RESUTL_STS_REQUEST_MISFIT},
      {{1, 0}, "ln", {0}, {0, 0}, RESUTL_STS_REQUEST_MISFIT},
      {{1000}, "log", {0}, {3}, 0},
      {{0}, "exp", {0}, {1}, 0},
      {{-2.5f}, "abs", {0}, {2.5f}, 0},
  };
  for (const CalcCase& c : cases) {
    // The result is as long as the longer operand, and -7 marks an element that was never written.
    std::vector<float> out(std::max(c.a.size(), c.b.size()), -7.0f);
    EXPECT_EQ(ResUtlCCalcResults(static_cast<int>(c.a.size()), c.a.data(), c.op, static_cast<int>(c.b.size()),
                                 c.b.data(), out.data()),
              c.status)
        << c.op;
    ASSERT_EQ(out.size(), c.expected.size()) << c.op;
    // The tolerance grows with the value: 2e-5 at 0, about 2.7e-3 at -135.
    for (size_t i = 0; i < out.size(); ++i)
      EXPECT_NEAR(out[i], c.expected[i], 2e-5 * (1 + std::fabs(c.expected[i]))) << c.op << " " << i;
  }
}

TEST(ResArithTest, SizesAndUnknownOperatorsWriteNothing) {
  const float a[] = {1, 2}, b[] = {1, 2, 3};
  float out[3] = {-7, -7, -7};
  // Sizes 2 and 3 cannot be paired, since neither is 1. The next call has a valid pairing but room
  // for only 2 of its 3 results.
  EXPECT_EQ(ResUtlCCalcResults(2, a, "+", 3, b, out), RESUTL_STS_ARRAY_TOO_SMALL);
  EXPECT_EQ(ResUtlCalcResults(3, b, "+", 1, a, 2, out), RESUTL_STS_ARRAY_TOO_SMALL);
  EXPECT_EQ(ResUtlCCalcResults(2, a, "max", 2, a, out), RESUTL_STS_REQUEST_MISFIT);
  // The operator must match exactly: trailing blanks are not trimmed.
  EXPECT_EQ(ResUtlCCalcResults(2, a, "+           ", 2, a, out), RESUTL_STS_REQUEST_MISFIT);
  EXPECT_EQ(ResUtlCCalcResults(2, a, nullptr, 2, a, out), RESUTL_STS_REQUEST_MISFIT);
  for (float v : out) EXPECT_EQ(v, -7.0f);
  // A later good call starts with a clean status.
  EXPECT_EQ(ResUtlCCalcResults(2, a, "+", 2, a, out), 0);
  EXPECT_EQ(out[1], 4.0f);
}

TEST(ResArithTest, DotAndCross) {
  // The count is in vectors, stored as three consecutive floats. The first pair gives 4 + 10 + 18
  // = 32 and (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3); the second is X cross Y = Z.
  const float a[] = {1, 2, 3, 1, 0, 0}, b[] = {4, 5, 6, 0, 1, 0};
  float dot[2], cross[6];
  ASSERT_EQ(ResUtlCDotResults(2, a, b, dot), 0);
  EXPECT_EQ(dot[0], 32.0f);
  EXPECT_EQ(dot[1], 0.0f);
  ASSERT_EQ(ResUtlCCrossResults(2, a, b, cross), 0);
  EXPECT_EQ(std::vector<float>(cross, cross + 6), (std::vector<float>{-3, 6, -3, 0, 0, 1}));
}

class ResArithFrameTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    FemSession::SetUp();
    FEMIndexFree();
    DrCoordSystemsClear();
    // Each row of three is one axis of the frame in global components: x' = (0, 1, 0), y' = (-1,
    // 0, 0), z' = (0, 0, 1).
    const float origin[3] = {0, 0, 0}, axes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    int next = 0;
    rotated_ = 0;
    ASSERT_EQ(DbFCreateCoordinateFrame(&rotated_, 1, origin, axes, &next), 0);
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    cylinder_ = 0;
    // Type 2 is the cylindrical frame, type 1 above the rectangular one. With identity axes its
    // own axis is global Z.
    ASSERT_EQ(DbFCreateCoordinateFrame(&cylinder_, 2, origin, identity, &next), 0);
    // Nodes 1 (1, 0, 0) and 2 (0, 1, 0) and a quadrilateral over them.
    const int ids[] = {1, 2, 3, 4}, frames[] = {0, 0, 0, 0};
    const double xyz[] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0};
    int dup = 0, conflict = 0;
    // DbCreateNodes takes the ids through a non-const pointer, hence the cast.
    ASSERT_EQ(DbCreateNodes(4, frames, frames, xyz, 0, const_cast<int*>(ids), &dup), 0);
    // The order 3, 1, 4, 2 walks round the unit square: (0, 0), (1, 0), (1, 1), (0, 1). Plain id
    // order would make the edges cross.
    const int top = 4, zero = 0, quad[] = {3, 1, 4, 2};
    int quadId = 1;
    ASSERT_EQ(DbFCreateElems(1, 4, &top, &zero, &zero, quad, 0, &quadId, &conflict), 0);
  }
  void TearDown() override {
    DrCoordSystemsClear();
    DrPatternsClear();
    FEMIndexFree();
    FemSession::TearDown();
  }
  int rotated_ = 0, cylinder_ = 0;
};

// x' = Y, y' = -X: (1, 0, 0) becomes (0, -1, 0); a tensor with only xx = 1
// becomes one with only y'y' = 1; and back again.
TEST_F(ResArithFrameTest, VectorsAndTensorsBetweenFrames) {
  const float v[] = {1, 0, 0, 0, 2, 0};
  float out[6];
  ASSERT_EQ(ResUtlCTransformResults(2, 3, v, 0, rotated_, out), 0);
  // The second vector (0, 2, 0) lies along x', so it becomes (2, 0, 0).
  const float expected[] = {0, -1, 0, 2, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i], expected[i], 1e-6) << i;
  // Source and result are the same array here, so the transform must read a whole vector before it
  // overwrites any of it.
  ASSERT_EQ(ResUtlCTransformResults(2, 3, out, rotated_, 0, out), 0);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i], v[i], 1e-6) << i;
  const float t[] = {1, 0, 0, 0, 0, 0};
  ASSERT_EQ(ResUtlCTransformResults(1, 6, t, 0, rotated_, out), 0);
  const float expectedT[] = {0, 1, 0, 0, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i], expectedT[i], 1e-6) << i;
}

TEST_F(ResArithFrameTest, TransformFailuresLeaveTheResult) {
  // Four values, so that the request for four components has a full row behind it. Only 3 (vector)
  // and 6 (tensor) components are used successfully in these tests.
  const float v[] = {1, 2, 3, 4};
  float out[4] = {-7, -7, -7, -7};
  EXPECT_EQ(ResUtlTransformResults(1, 3, 2, v, 0, rotated_, out), RESUTL_STS_ARRAY_TOO_SMALL);
  EXPECT_EQ(ResUtlCTransformResults(1, 3, v, 0, 999, out), RESUTL_STS_NO_FRAME);
  EXPECT_EQ(ResUtlCTransformResults(1, 4, v, 0, rotated_, out), RESUTL_STS_REQUEST_MISFIT);
  // The axes of a cylindrical frame turn with position, and this call is given no positions. The
  // nodal transform below can accept such a frame because it knows the nodes.
  EXPECT_EQ(ResUtlCTransformResults(1, 3, v, 0, cylinder_, out), RESUTL_STS_FRAME_NOT_RECTANGULAR);
  for (float x : out) EXPECT_EQ(x, -7.0f);
}

// Node values given in the global frame, re-expressed at each node: a node
// outside the model keeps its values.
TEST_F(ResArithFrameTest, NodalValuesInPlace) {
  // Node 99 does not exist. Its row 5, 6, 7 stays as it is, and the call still returns 0.
  const int nodes[] = {1, 99, 2};
  float values[] = {1, 0, 0, 5, 6, 7, 0, 3, 0};
  ASSERT_EQ(ResUtlTransformNodalResults(3, nodes, rotated_, 3, values), 0);
  const float expected[] = {0, -1, 0, 5, 6, 7, 3, 0, 0};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(values[i], expected[i], 1e-6) << i;
  // A cylindrical frame about Z: radial, tangential and axial components at
  // each node; node 1 at (1, 0, 0) has its radial axis along X, node 2 at
  // (0, 1, 0) along Y.
  float polar[] = {1, 0, 0, 5, 6, 7, 0, 3, 0};
  ASSERT_EQ(ResUtlTransformNodalResults(3, nodes, cylinder_, 3, polar), 0);
  const float expectedPolar[] = {1, 0, 0, 5, 6, 7, 3, 0, 0};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(polar[i], expectedPolar[i], 1e-6) << i;
  // The tangential axis is +Y at node 1 and -X at node 2, so (-2, 0, 0) at node 2 reads as +2
  // tangentially.
  float tangential[] = {0, 1, 0, 0, 0, 0, -2, 0, 0};
  ASSERT_EQ(ResUtlTransformNodalResults(3, nodes, cylinder_, 3, tangential), 0);
  const float expectedTangential[] = {0, 1, 0, 0, 0, 0, 0, 2, 0};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(tangential[i], expectedTangential[i], 1e-6) << i;
  // An unknown frame or a component count of 4 is an error for the whole call, unlike an unknown
  // node, which is just passed over.
  EXPECT_EQ(ResUtlTransformNodalResults(3, nodes, 999, 3, values), RESUTL_STS_NO_FRAME);
  EXPECT_EQ(ResUtlTransformNodalResults(3, nodes, rotated_, 4, values), RESUTL_STS_REQUEST_MISFIT);
}

}  // namespace
