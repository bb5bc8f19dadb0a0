// Coordinate frames in the database.
#include <gtest/gtest.h>

#include "db/fem/coord/dbcoord.h"
#include "db/util/dbstatus.h"
#include "tests/db/pref/dbmodeltest.h"

namespace {

class CoordFrameDb : public dbmodeltest::ModelDbTest {
 protected:
  static int create(int label, int type = 1) {
    const float origin[3] = {1.5f, -2.0f, 3.0f};
    const float axes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    int next = 0;
    const int st = DbFCreateCoordinateFrame(&label, type, origin, axes, &next);
    return st ? -st : next;
  }
};

}  // namespace

TEST_F(CoordFrameDb, LabelsAndNextLabel) {
  int label = -5;
  EXPECT_EQ(DbGetNextCoordFrameLabel(&label), 0);
  EXPECT_EQ(label, 1);
  int zero = 0, next = 0;
  const float origin[3] = {0, 0, 0};
  const float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  ASSERT_EQ(DbFCreateCoordinateFrame(&zero, 2, origin, axes, &next), 0);
  EXPECT_EQ(zero, 1);
  EXPECT_EQ(next, 2);
  zero = 0;
  ASSERT_EQ(DbFCreateCoordinateFrame(&zero, 2, origin, axes, &next), 0);
  EXPECT_EQ(zero, 2);
  EXPECT_EQ(create(10), 11);
  // A free label below the next one keeps the next label.
  EXPECT_EQ(create(4), 11);
  EXPECT_EQ(create(10), -DB_STS_DUPLICATE);
  EXPECT_EQ(DbGetNextCoordFrameLabel(&label), 0);
  EXPECT_EQ(label, 11);
}

TEST_F(CoordFrameDb, ReadsBackTypeOriginAndAxes) {
  ASSERT_EQ(create(7, 3), 8);
  int id = 0, type = 0;
  float origin[3], axes[9];
  ASSERT_EQ(DbFGetCoordinateFrame(7, &id, &type, origin, axes), 0);
  EXPECT_EQ(id, 7);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(origin[0], 1.5f);
  EXPECT_EQ(origin[1], -2.0f);
  EXPECT_EQ(axes[1], 1.0f);
  EXPECT_EQ(axes[3], -1.0f);
  EXPECT_EQ(axes[8], 1.0f);
  EXPECT_EQ(DbFGetCoordinateFrame(8, &id, &type, origin, axes), DB_STS_COORD_NOT_FOUND);

  int refId = -1;
  double m[16] = {9};
  EXPECT_EQ(DbGetCoordRefCoordD(7, &refId, m), 0);
  EXPECT_EQ(refId, 0);
  EXPECT_EQ(m[0], 9.0);
  EXPECT_EQ(DbGetCoordRefCoordD(8, &refId, m), DB_STS_COORD_NOT_FOUND);
}

TEST_F(CoordFrameDb, ReferenceNodes) {
  ASSERT_EQ(create(3), 4);
  int nodes[3] = {9, 9, 9};
  EXPECT_EQ(DbGetCoordRefNodes(3, nodes), 0);
  EXPECT_EQ(nodes[0] + nodes[1] + nodes[2], 0);
  const int set[3] = {4, 5, 6};
  ASSERT_EQ(DbSetCoordRefNodes(3, set), 0);
  ASSERT_EQ(DbGetCoordRefNodes(3, nodes), 0);
  EXPECT_EQ(nodes[0], 4);
  EXPECT_EQ(nodes[1], 5);
  EXPECT_EQ(nodes[2], 6);
  const int other[3] = {7, 4, 8};
  ASSERT_EQ(DbSetCoordRefNodes(3, other), 0);
  ASSERT_EQ(DbGetCoordRefNodes(3, nodes), 0);
  EXPECT_EQ(nodes[0], 7);
  EXPECT_EQ(nodes[2], 8);
  const int mixed[3] = {1, 0, 2};
  EXPECT_EQ(DbSetCoordRefNodes(3, mixed), DB_STS_COORD_INVALID_REF);
  const int none[3] = {0, 0, 0};
  ASSERT_EQ(DbSetCoordRefNodes(3, none), 0);
  ASSERT_EQ(DbGetCoordRefNodes(3, nodes), 0);
  EXPECT_EQ(nodes[0] + nodes[1] + nodes[2], 0);
  EXPECT_EQ(DbSetCoordRefNodes(99, set), DB_STS_COORD_NOT_FOUND);
}
