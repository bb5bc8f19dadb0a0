// Connector axis frames, frame axes at points, patch squares and packed fields.
#include "fem/connector/util/connframe.h"

#include <gtest/gtest.h>

#include <cmath>

#include "db/fem/coord/dbcoord.h"
#include "tests/fem/connector/conntest.h"

namespace {

// Corners of a unit square in the plane z = 0, three coordinates each, running counterclockwise so
// that the normal is +z.
const double frameSquare[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};

// The starting values mark what a call leaves unwritten. The name has no terminating null and must
// be read with its length of 3.
struct FrameResult {
  int status = -1;
  double frame[9] = {};
  char name[3] = {'x', 'x', 'x'};
};

// Wraps the pointer-only interface. Points B and C are packed into one array of six, and the
// resulting frame holds the x, y and z axes as rows.
FrameResult axisFrame(const double a[3], const double b[3], const double c[3], int axisMode, int frameId = 0) {
  FrameResult r;
  const int sizeMode = 0, n = 4;
  const double bc[6] = {b[0], b[1], b[2], c[0], c[1], c[2]};
  double tol = 0;
  FEM_CONN_AXIS_FRAME(&r.status, &sizeMode, &n, a, bc, frameSquare, r.frame, &tol, &axisMode, &frameId, r.name, nullptr,
                      nullptr);
  return r;
}

void expectRow(const double* row, double x, double y, double z) {
  EXPECT_NEAR(row[0], x, 1e-9);
  EXPECT_NEAR(row[1], y, 1e-9);
  EXPECT_NEAR(row[2], z, 1e-9);
}

// A negative axis mode builds the frame from the three points alone and falls back step by step as
// they become degenerate.
TEST(ConnAxisFrame, GlobalAxesAndElementNormal) {
  const double o[3] = {0, 0, 0}, up[3] = {0, 0, 1};
  FrameResult r = axisFrame(o, o, up, -1);
  EXPECT_EQ(r.status, 0);
  expectRow(r.frame, 0, 0, 1);
  expectRow(r.frame + 3, 1, 0, 0);
  expectRow(r.frame + 6, 0, 1, 0);
  EXPECT_EQ(r.name[0], 'x');  // negative axis mode: name untouched
  // All three points at one place: the element normal.
  const double p[3] = {0.3, 0.3, 0};
  r = axisFrame(p, p, p, -1);
  EXPECT_EQ(r.status, 0);
  expectRow(r.frame, 0, 0, 1);
  // The two unit vectors from A are nearly perpendicular (0.05): x = C - B.
  const double h = std::sqrt(0.2625 / 0.95);
  const double a[3] = {0.5, h, 0}, c[3] = {1, 0, 0};
  r = axisFrame(a, o, c, -1);
  expectRow(r.frame, 1, 0, 0);
  // A beyond C on the line: x along the connector from B to C.
  const double beyond[3] = {0, 0, 3};
  r = axisFrame(beyond, o, up, -1);
  // Both directions from A point down here, yet x still points up, from B to C.
  expectRow(r.frame, 0, 0, 1);
}

TEST(ConnAxisFrame, CoordinateFrameReference) {
  const double o[3] = {0, 0, 0}, up[3] = {0, 0, 1}, alongY[3] = {0, 1, 0};
  FrameResult r = axisFrame(o, o, up, 0);
  EXPECT_EQ(r.status, 0);
  expectRow(r.frame, 0, 0, 1);
  // y now follows the reference frame's y axis, and z is x cross y: (0, 0, 1) x (0, 1, 0) = (-1,
  // 0, 0).
  expectRow(r.frame + 3, 0, 1, 0);
  expectRow(r.frame + 6, -1, 0, 0);
  EXPECT_EQ(std::string(r.name, 3), "MDG");
  // A connector along that same y direction leaves no perpendicular part to build the frame from,
  // so status 1 is returned.
  EXPECT_EQ(axisFrame(o, o, alongY, 0).status, 1);
}

// Row 0 of a patch frame is the direction v made unit length, row 2 the normal, and row 1 normal
// cross row 0.
TEST(ConnAxisFrame, PatchSquares) {
  const double v[3] = {1, 1, 0}, s = 1, a[3] = {10, 0, 0}, na[3] = {0, 0, 1};
  const double v2[3] = {2, 0, 1}, b[3] = {0, 0, 0}, nb[3] = {0, 1, 0};
  double pa[12], pb[12], fa[9], fb[9];
  FEM_CONN_PATCH_SQUARES(v, &s, a, b, na, nb, pa, pb, fa, fb);
  const double r = std::sqrt(0.5);
  expectRow(fa, r, r, 0);
  expectRow(fa + 3, -r, r, 0);
  expectRow(fa + 6, 0, 0, 1);
  // With s = 1 the corners are the centre -x-y, +x-y, +x+y and -x+y. For the first, x + y = (0,
  // sqrt(2), 0) is subtracted from (10, 0, 0).
  expectRow(pa, 10, -std::sqrt(2.0), 0);
  expectRow(pa + 3, 10 + std::sqrt(2.0), 0, 0);
  expectRow(pa + 6, 10, std::sqrt(2.0), 0);
  expectRow(pa + 9, 10 - std::sqrt(2.0), 0, 0);
  FEM_CONN_PATCH_SQUARES(v2, &s, a, b, na, nb, pa, pb, fa, fb);
  const double l = std::sqrt(5.0);
  expectRow(fb, 2 / l, 0, 1 / l);
  expectRow(fb + 3, 1 / l, 0, -2 / l);
}

TEST(ConnAxisFrame, UnpackFields) {
  // Each field takes 6 bits, lowest first, hence the factors 64, 4096 and 262144. A word carries
  // four fields, so the fifth value starts the second word.
  const int words[2] = {1 + 2 * 64 + 3 * 4096 + 4 * 262144, 5 + 6 * 64};
  int values[8];
  int n = 6;
  EXPECT_EQ(FEM_CONN_UNPACK_FIELDS(&n, words, values), 6);
  EXPECT_EQ(std::vector<int>(values, values + 8), (std::vector<int>{1, 2, 3, 4, 5, 6, 0, 0}));
  n = 3;
  EXPECT_EQ(FEM_CONN_UNPACK_FIELDS(&n, words, values), 3);
  // A count of 3 cuts inside the first word; its fourth field is replaced by 0.
  EXPECT_EQ(std::vector<int>(values, values + 8), (std::vector<int>{1, 2, 3, 0, 0, 0, 0, 0}));
  n = 2;
  FEM_CONN_UNPACK_FIELDS(&n, words, values);
  // The previous call had set this entry to 0, so the 4 was unpacked again: a count of 2 does not
  // clear the rest of the word.
  EXPECT_EQ(values[3], 4);
}

class ConnFrameAxesTest : public conntest::ConnSession {};

// The axes are evaluated at (0, 2, 0), a point on the global y axis, where the radial direction of
// the curved systems is +y.
TEST_F(ConnFrameAxesTest, RectangularCylindricalAndSpherical) {
  const float origin[3] = {0, 0, 0};
  const float turned[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // rows: the frame's axes
  const float plain[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  int rect = 0, cyl = 0, sph = 0, next = 0;
  ASSERT_EQ(DbFCreateCoordinateFrame(&rect, 1, origin, turned, &next), 0);
  ASSERT_EQ(DbFCreateCoordinateFrame(&cyl, 2, origin, plain, &next), 0);
  ASSERT_EQ(DbFCreateCoordinateFrame(&sph, 3, origin, plain, &next), 0);
  const double p[3] = {0, 2, 0};
  double m[9];
  FEM_CONN_FRAME_AXES_AT(&rect, p, m);
  // Columns are the axes: local x = global y, local y = -global x.
  EXPECT_NEAR(m[0], 0, 1e-6);
  // The matrix is stored by rows, so the local x axis is m[0], m[3], m[6].
  EXPECT_NEAR(m[3], 1, 1e-6);
  EXPECT_NEAR(m[1], -1, 1e-6);
  FEM_CONN_FRAME_AXES_AT(&cyl, p, m);
  EXPECT_NEAR(m[3], 1, 1e-9);   // radial (0, 1, 0)
  EXPECT_NEAR(m[1], -1, 1e-9);  // tangential (-1, 0, 0)
  EXPECT_NEAR(m[8], 1, 1e-9);
  FEM_CONN_FRAME_AXES_AT(&sph, p, m);
  EXPECT_NEAR(m[3], 1, 1e-9);   // e_r (0, 1, 0)
  EXPECT_NEAR(m[7], -1, 1e-9);  // e_theta (0, 0, -1)
  EXPECT_NEAR(m[2], -1, 1e-9);  // e_phi (-1, 0, 0)
  const int none = 99;
  FEM_CONN_FRAME_AXES_AT(&none, p, m);
  // An unknown frame id yields ones on the diagonal; m[0] was 0 after the spherical call, so the
  // matrix was rewritten.
  EXPECT_EQ(m[0], 1.0);
  EXPECT_EQ(m[4], 1.0);
}

}  // namespace
