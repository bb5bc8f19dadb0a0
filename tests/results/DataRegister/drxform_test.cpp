// Frame transform routines against hand-worked frames: a frame turned 90
// degrees about z (axes x' = y, y' = -x, z' = z) at an offset origin.
#include "results/DataRegister/drxform.h"

#include <gtest/gtest.h>

namespace {

// The frame's axes as rows; as a rotation stored by columns, column k is axis k.
const float xftTurned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
const float xftIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// y = M [p, 1] for a 4 x 4 matrix stored by columns.
void xftApply(const float* m, const float* p, float* y) {
  for (int r = 0; r < 3; ++r) y[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
}

TEST(DrXformPoints, FrameCoordinatesToGlobal) {
  const int cyl = 2, one = 1;
  float p[3] = {2, 90, 5};
  const float origin[3] = {1, 1, 1};
  DR_XFORM_POINTS_ORIGIN(p, origin, xftIdentity, &cyl, &one);
  EXPECT_NEAR(p[0], 1, 1e-6);
  EXPECT_NEAR(p[1], 3, 1e-6);
  EXPECT_NEAR(p[2], 6, 1e-6);
  // Local (1, 0, 0) and (0, 2, 3) of the turned frame: axis x' = y, 2 y' + 3 z'.
  float q[6] = {1, 0, 0, 0, 2, 3};
  const int rect = 1, two = 2;
  DR_XFORM_POINTS(q, xftTurned, &rect, &two);
  const float want[6] = {0, 1, 0, -2, 0, 3};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(q[k], want[k], 1e-6) << k;
  double qd[3] = {1, 90, 2};  // cylindrical: local (0, 1, 2)
  const double turnedD[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1}, originD[3] = {10, 0, 0};
  DR_XFORM_POINTS_ORIGIN_D(qd, originD, turnedD, &cyl, &one);
  EXPECT_NEAR(qd[0], 9, 1e-12);
  EXPECT_NEAR(qd[1], 0, 1e-12);
  EXPECT_NEAR(qd[2], 2, 1e-12);
  float untouched[3] = {2, 90, 5};
  const int zero = 0;
  DR_XFORM_POINTS(untouched, xftTurned, &cyl, &zero);
  EXPECT_EQ(untouched[1], 90.0f);
}

TEST(DrPointsToCurvilinear, GlobalPointsIntoTheFrameAndBack) {
  const float origin[3] = {1, 1, 0};
  float rotation[9];
  std::copy(xftTurned, xftTurned + 9, rotation);
  // (1, 2, 0) - o = (0, 1, 0): local (1, 0, 0); (0, 1, 3) - o = (-1, 0, 3): local (0, 1, 3).
  float p[6] = {1, 2, 0, 0, 1, 3};
  const int cyl = 2, two = 2;
  DR_POINTS_TO_CURVILINEAR(p, &cyl, origin, rotation, &two);
  const float want[6] = {1, 0, 0, 1, 90, 3};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(p[k], want[k], 1e-5) << k;
  // The caller's rotation is left transposed.
  EXPECT_EQ(rotation[1], -1.0f);
  EXPECT_EQ(rotation[3], 1.0f);
  // Back to global with the frame's own rotation.
  DR_XFORM_POINTS_ORIGIN(p, origin, xftTurned, &cyl, &two);
  const float back[6] = {1, 2, 0, 0, 1, 3};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(p[k], back[k], 1e-5) << k;
}

TEST(DrFrameMatrices, FrameToGlobalAndItsInverse) {
  const float origin[3] = {1, 2, 3};
  float f[16];
  DR_FRAME_TO_GLOBAL_MATRIX(origin, xftIdentity, f);
  EXPECT_EQ(f[12], 1.0f);
  EXPECT_EQ(f[13], 2.0f);
  EXPECT_EQ(f[14], 3.0f);
  EXPECT_EQ(f[15], 1.0f);
  EXPECT_EQ(f[3], 0.0f);
  // The turned frame: the matrix does what DR_XFORM_POINTS_ORIGIN does.
  DR_FRAME_TO_GLOBAL_MATRIX(origin, xftTurned, f);
  const float local[3] = {0, 2, 3};
  float viaMatrix[3], viaPoints[3] = {0, 2, 3};
  xftApply(f, local, viaMatrix);
  const int rect = 1, one = 1;
  DR_XFORM_POINTS_ORIGIN(viaPoints, origin, xftTurned, &rect, &one);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(viaMatrix[k], viaPoints[k], 1e-6);
  EXPECT_NEAR(viaMatrix[0], -1, 1e-6);  // 2 y' + 3 z' + o = (-2, 0, 3) + (1, 2, 3)
  // Global to frame is its inverse, and so is the inverted matrix.
  float g[16], inv[16];
  DR_GLOBAL_TO_FRAME_MATRIX(origin, xftTurned, g);
  DR_INVERT_FRAME_MATRIX(f, inv);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(inv[k], g[k], 1e-6) << k;
  float back[3];
  xftApply(g, viaMatrix, back);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], local[k], 1e-6) << k;
  double fd[16], gd[16];
  const double originD[3] = {1, 2, 3}, turnedD[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  DR_FRAME_TO_GLOBAL_MATRIX_D(originD, turnedD, fd);
  DR_GLOBAL_TO_FRAME_MATRIX_D(originD, turnedD, gd);
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(fd[k], double(f[k])) << k;
    EXPECT_NEAR(gd[k], double(g[k]), 1e-12) << k;
  }
}

TEST(DrFrameMatrices, FrameToFrame) {
  // A: the global axes at (1, 0, 0); B: the turned frame at (0, 0, 2).
  const float originA[3] = {1, 0, 0}, originB[3] = {0, 0, 2};
  float rotationB[9];
  std::copy(xftTurned, xftTurned + 9, rotationB);
  float m[16];
  DR_FRAME_TO_FRAME_MATRIX(originA, xftIdentity, originB, rotationB, m);
  // M = I . transpose(B), by columns (0, -1, 0), (1, 0, 0), (0, 0, 1); t = -(1, 0, 0) M + (0, 0, 2).
  const float want[16] = {0, -1, 0, 0, 1, 0, 0, -1, 0, 0, 1, 2, 0, 0, 0, 1};
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(m[k], want[k], 1e-6) << k;
  EXPECT_EQ(rotationB[1], -1.0f);  // transposed in place
  const double oA[3] = {1, 0, 0}, oB[3] = {0, 0, 2}, idD[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  double rB[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1}, md[16];
  DR_FRAME_TO_FRAME_MATRIX_D(oA, idD, oB, rB, md);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(md[k], want[k], 1e-12) << k;
}

}  // namespace
