// Projection of points onto shell elements, the frame table and the
// tangents of shell elements at natural points, against hand-worked cases.
#include "fem/connector/util/connproject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Carries what one solver call hands back, so that a projection can be compared with values worked
// out by hand. The project helper fills it from a node list and a point, and the unit-sized shapes
// make foot, tangents and limits easy to derive. The frame table used by the direction tests is
// state shared with the solver, so those tests clear it when they finish. The starting status -9
// differs from 0, so a call that leaves the status unwritten fails the success checks.
struct ProjResult {
  int status = -9;
  double x[3] = {}, tr[3] = {}, ts[3] = {}, dir[3] = {}, shape[8] = {};
  double sizeTol = 0;
};

// The node count follows from the flat coordinate list, three values a node: 12 numbers make a
// quadrilateral and 24 the eight-node element, which uses all the room in the shape array.
ProjResult project(const std::vector<double>& nodes, const double p[3], float tol = 0.04f, int mode = -1,
                   const double* dir = nullptr) {
  ProjResult r;
  const int sizeMode = 0, n = static_cast<int>(nodes.size() / 3);
  if (dir)
    for (int k = 0; k < 3; ++k) r.dir[k] = dir[k];
  // The direction goes both ways: mode -2 reads the vector the caller supplied, while mode 0 and a
  // frame id used as mode bring back the one applied.
  FEM_CONN_PROJECT_SOLVE(&r.status, &sizeMode, &mode, &n, &tol, nodes.data(), p, r.x, r.dir, r.tr, r.ts, r.shape,
                         &r.sizeTol);
  return r;
}

void expectVec(const double* v, double x, double y, double z, double eps = 1e-6) {
  EXPECT_NEAR(v[0], x, eps);
  EXPECT_NEAR(v[1], y, eps);
  EXPECT_NEAR(v[2], z, eps);
}

const std::vector<double> projSquare = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};

TEST(ConnProject, FlatSquareClosestPoint) {
  const double p[3] = {0.5, 0.5, 1};
  const ProjResult r = project(projSquare, p);
  EXPECT_EQ(r.status, 0);
  expectVec(r.x, 0.5, 0.5, 0);
  // Natural coordinates run from -1 to 1 over an edge of length 1, so a unit step in r moves the
  // point by 0.5.
  expectVec(r.tr, 0.5, 0, 0);
  expectVec(r.ts, 0, 0.5, 0);
  EXPECT_NEAR(r.sizeTol, 0.01 * std::sqrt(2.0), 1e-12);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(r.shape[i], 0.25, 1e-9);
}

TEST(ConnProject, PointsBesideTheSquare) {
  // Foot at r = 1.03: inside the band of 0.04, reported unclamped.
  const double near[3] = {1.015, 0.5, 1};
  // On this square r = 2 x - 1, so x = 1.015 gives 1.03. The band counts in natural units: 0.04 is
  // a length of 0.02 here.
  ProjResult r = project(projSquare, near);
  EXPECT_EQ(r.status, 0);
  expectVec(r.x, 1.015, 0.5, 0);
  // Foot at r = 1.05: outside.
  const double far[3] = {1.025, 0.5, 1};
  EXPECT_EQ(project(projSquare, far).status, CONN_PROJ_OUTSIDE);
  // No band at all.
  EXPECT_EQ(project(projSquare, near, 0.f).status, CONN_PROJ_OUTSIDE);
}

TEST(ConnProject, WarpedQuadrilateral) {
  // Corner 3 lifted to z = 1: the surface z = x y. From the foot (0.5, 0.5,
  // 0.25) the normal is (-0.5, -0.5, 1); the point lies 0.2 along it.
  const std::vector<double> warped = {0, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 0};
  // The foot plus 0.2 times the unnormalised normal: 0.5 - 0.1, 0.5 - 0.1 and 0.25 + 0.2.
  const double p[3] = {0.4, 0.4, 0.45};
  const ProjResult r = project(warped, p);
  EXPECT_EQ(r.status, 0);
  expectVec(r.x, 0.5, 0.5, 0.25);
  expectVec(r.tr, 0.5, 0, 0.25);
  expectVec(r.ts, 0, 0.5, 0.25);
  // A point off the warped element beyond its corner 2.
  const double outside[3] = {1.6, -0.5, 0.2};
  EXPECT_EQ(project(warped, outside).status, CONN_PROJ_OUTSIDE);
}

TEST(ConnProject, TrianglesAndDegenerateElements) {
  const std::vector<double> tri = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const double in[3] = {0.2, 0.3, 0.5};
  const ProjResult r = project(tri, in);
  EXPECT_EQ(r.status, 0);
  expectVec(r.x, 0.2, 0.3, 0);
  // A triangle's coordinates run from 0 to 1, so its tangents are whole edges, not halves.
  expectVec(r.tr, 1, 0, 0);
  expectVec(r.ts, 0, 1, 0);
  // Each coordinate is below 1, but their sum 1.6 passes the slanted edge, where the sum is 1.
  const double out[3] = {0.8, 0.8, 0.5};
  EXPECT_EQ(project(tri, out).status, CONN_PROJ_OUTSIDE);
  // Six nodes with straight edges: the same foot.
  const std::vector<double> tri6 = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.5, 0, 0, 0.5, 0.5, 0, 0, 0.5, 0};
  const ProjResult r6 = project(tri6, in);
  EXPECT_EQ(r6.status, 0);
  expectVec(r6.x, 0.2, 0.3, 0);
  // Four nodes at the same place give zero tangents and so no normal to project along.
  const std::vector<double> point(12, 2.0);
  EXPECT_EQ(project(point, in).status, CONN_PROJ_SINGULAR);
  // Eight nodes of the flat square: serendipity functions.
  const std::vector<double> quad8 = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5, 0, 0, 1, 0.5, 0, 0.5, 1, 0, 0, 0.5, 0};
  const double p8[3] = {0.25, 0.75, -2};
  const ProjResult r8 = project(quad8, p8);
  EXPECT_EQ(r8.status, 0);
  expectVec(r8.x, 0.25, 0.75, 0);
}

TEST(ConnProject, DirectionModes) {
  const double p[3] = {0.3, 0.6, 1};
  ProjResult r = project(projSquare, p, 0.04f, 0);
  EXPECT_EQ(r.status, 0);
  expectVec(r.x, 0.3, 0.6, 0);
  expectVec(r.dir, 0, 0, 1);
  // The surface z = 0.5 x. Mode 0 moves along z, so x and y stay as they are and z = 0.5 * 0.3 =
  // 0.15.
  const std::vector<double> tilted = {0, 0, 0, 1, 0, 0.5, 1, 1, 0.5, 0, 1, 0};
  const double high[3] = {0.3, 0.6, 2};
  r = project(tilted, high, 0.04f, 0);
  EXPECT_EQ(r.status, 0);
  expectVec(r.x, 0.3, 0.6, 0.15);
  // From (0.3, 0.6, 1) this direction meets z = 0 at x = 1.3, which is r = 1.6.
  const double slant[3] = {1, 0, -1};
  EXPECT_EQ(project(projSquare, p, 0.04f, -2, slant).status, CONN_PROJ_OUTSIDE);
  const double inPlane[3] = {1, 0, 0};
  EXPECT_EQ(project(projSquare, p, 0.04f, -2, inPlane).status, CONN_PROJ_SINGULAR);

  // A positive mode is a frame id. With the table emptied the status is 1; with a table that lacks
  // the id, as for 6 below, it is 3.
  FemConnFrameTableSet(0, nullptr, nullptr, 0);
  EXPECT_EQ(project(projSquare, p, 0.04f, 5).status, 1);
  // The row begins with the id and ends with the 1-based start of its 12 numbers: the origin, then
  // the matrix by rows. The direction is the third column, (0.1, 0.2, 0.9), so reaching z = 0
  // takes 1 / 0.9 of it.
  const int rows[4] = {5, 1, 0, 1};
  const double data[12] = {0, 0, 0, 1, 0, 0.1, 0, 1, 0.2, 0, 0, 0.9};
  FemConnFrameTableSet(1, rows, data, 12);
  r = project(projSquare, p, 0.04f, 5);
  EXPECT_EQ(r.status, 0);
  expectVec(r.dir, 0.1, 0.2, 0.9);
  expectVec(r.x, 0.3 - 0.1 / 0.9, 0.6 - 0.2 / 0.9, 0);
  EXPECT_EQ(project(projSquare, p, 0.04f, 6).status, 3);
  FemConnFrameTableSet(0, nullptr, nullptr, 0);
}

TEST(ConnProject, FrameLookupAndIdSearch) {
  const int rows[8] = {2, 7, 0, 1, 4, 1, 0, 13};
  const double data[24] = {};
  FemConnFrameTableSet(2, rows, data, 24);
  int status = -1, type = 0, id = 2;
  double origin[3], m[9];
  FEM_CONN_FRAME_LOOKUP(&status, &id, &type, origin, m);
  EXPECT_EQ(status, 4);
  EXPECT_EQ(type, 7);
  id = -3;
  FEM_CONN_FRAME_LOOKUP(&status, &id, &type, origin, m);
  EXPECT_EQ(status, 2);
  // Id 0 needs no row in the table and yields the identity matrix.
  id = 0;
  FEM_CONN_FRAME_LOOKUP(&status, &id, &type, origin, m);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(m[4], 1.0);
  FemConnFrameTableSet(0, nullptr, nullptr, 0);

  const int table[12] = {2, 0, 0, 0, 4, 0, 0, 0, 6, 0, 0, 0};
  const int width = 4, n = 3;
  struct Case {
    int key, found, position;
  };
  // Status 0 means found. Positions are 1-based in the flat table, so row i, counted from 0,
  // starts at 1 + 4 i. A missing key gets the start of the first row with a larger id: 5 gives 9,
  // the row of 6, and 7 gives 13, just past the end.
  for (const Case& c : {Case{4, 0, 5}, Case{5, 1, 9}, Case{7, 1, 13}, Case{1, 1, 1}, Case{2, 0, 1}}) {
    int position = 0;
    EXPECT_EQ(FEM_CONN_FIND_ID(&c.key, table, &width, &n, &position), c.found) << c.key;
    EXPECT_EQ(position, c.position) << c.key;
  }
  const int none = 0, key = 1;
  int position = 99;
  EXPECT_EQ(FEM_CONN_FIND_ID(&key, table, &width, &none, &position), 1);
  EXPECT_EQ(position, 99);
}

TEST(ConnProjectPoint, TangentsAndNormals) {
  const float square[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  const float mid[3] = {0.5f, 0.5f, 0};
  float n[3], t1[3], t2[3];
  ASSERT_EQ(FemConnUProjectPoint(4, 4, square, mid, n, t1, t2), 0);
  EXPECT_FLOAT_EQ(t1[0], 0.5f);
  EXPECT_FLOAT_EQ(t1[1], 0.f);
  EXPECT_FLOAT_EQ(t2[1], 0.5f);
  EXPECT_FLOAT_EQ(n[2], 1.f);

  const float tri[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const float centre[3] = {1.f / 3, 1.f / 3, 1.f / 3};
  ASSERT_EQ(FemConnUProjectPoint(3, 3, tri, centre, n, t1, t2), 0);
  // For corners A, B and C these values equal (2 B - A - C) / 3 and (C - A) / sqrt(3), unlike the
  // plain edges expected of the six-node triangle below.
  EXPECT_NEAR(t1[0], 2.0 / 3, 1e-6);
  EXPECT_NEAR(t1[1], -1.0 / 3, 1e-6);
  EXPECT_NEAR(t2[0], 0.0, 1e-6);
  EXPECT_NEAR(t2[1], 1.0 / std::sqrt(3.0), 1e-6);
  EXPECT_NEAR(n[2], 1.0, 1e-6);

  const float tri6[18] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0};
  for (const float* pt : {centre, mid}) {
    const float l[3] = {pt[0], pt[1], 1.f - pt[0] - pt[1]};
    ASSERT_EQ(FemConnUProjectPoint(3, 6, tri6, l, n, t1, t2), 0);
    EXPECT_NEAR(t1[0], 1.0, 1e-6);
    EXPECT_NEAR(t1[1], 0.0, 1e-6);
    EXPECT_NEAR(t2[1], 1.0, 1e-6);
  }
  // Every derivative set sums to zero: a constant position has no tangent.
  const int quads[] = {4, 5, 8, 9, 12, 16};
  std::vector<float> same(16 * 3, 1.f);
  const float any[3] = {0.3f, 0.2f, 0.5f};
  for (int count : quads) {
    ASSERT_EQ(FemConnUProjectPoint(4, count, same.data(), any, n, t1, t2), 0) << count;
    EXPECT_NEAR(t1[0], 0.f, 1e-5) << count;
    EXPECT_NEAR(t2[2], 0.f, 1e-5) << count;
  }
  for (int count : {3, 4, 6, 7, 10}) {
    ASSERT_EQ(FemConnUProjectPoint(3, count, same.data(), any, n, t1, t2), 0) << count;
    EXPECT_NEAR(t1[1], 0.f, 1e-5) << count;
    EXPECT_NEAR(t2[1], 0.f, 1e-5) << count;
  }
  float untouched[3] = {7, 7, 7};
  EXPECT_EQ(FemConnUProjectPoint(5, 4, square, mid, untouched, nullptr, nullptr), -1);
  EXPECT_EQ(FemConnUProjectPoint(4, 7, square, mid, untouched, nullptr, nullptr), -1);
  EXPECT_EQ(untouched[0], 7.f);
  // Nodes on one line make the tangents parallel. The call still succeeds and returns a zero
  // normal, so a caller has to check for that itself.
  const float line[12] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
  ASSERT_EQ(FemConnUProjectPoint(4, 4, line, mid, n, nullptr, nullptr), 0);
  EXPECT_EQ(n[0], 0.f);
  EXPECT_EQ(n[2], 0.f);
}

}  // namespace
