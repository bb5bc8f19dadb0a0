// The reverse model put into a database that already holds coordinate frames.
#include <gtest/gtest.h>

#include "db/fem/coord/dbcoord.h"
#include "db/fem/node/dbnode.h"
#include "tests/trans/gtrac/model/model_db_fixture.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/reader/zepfem.h"

namespace {

class ZepFemDb : public modeldbtest::ModelDbTest {};

// Frames 1 and 2 of a deck meet frames 5 and 8 of the database: they become
// 9 and 10, in the database too, and a node defined in frame 1 keeps it.
TEST_F(ZepFemDb, FramesAreRenumberedFromTheDatabasesNextLabel) {
  openFresh("frames");
  const float origin[3] = {0, 0, 0};
  const float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int label : {5, 8}) {
    int next = 0;
    ASSERT_EQ(DbFCreateCoordinateFrame(&label, 1, origin, axes, &next), 0);
  }
  const float shifted[3] = {1, 2, 3};
  auto* cylinder = new GTraC::CoordFrame(1, 2, shifted, nullptr);
  auto* cartesian = new GTraC::CoordFrame(2, 1, origin, nullptr);
  coordFrameStore().insert(cylinder);
  coordFrameStore().insert(cartesian);
  nodeStore().insert(new GTraC::Node(100, 1.0f, 0.0f, 0.0f, 1, 0));

  CZepFEM fem;
  fem.insertFrames();
  fem.insertNodes();

  EXPECT_EQ(cylinder->id(), 9);
  EXPECT_EQ(cartesian->id(), 10);
  EXPECT_EQ(coordFrameStore().find(9), cylinder);
  int id = 0, type = 0;
  float definition[12];
  ASSERT_EQ(DbFGetCoordinateFrame(9, &id, &type, definition, definition + 3), 0);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(definition[2], 3.0f);
  ASSERT_EQ(DbFGetCoordinateFrame(10, &id, &type, definition, definition + 3), 0);
  EXPECT_EQ(type, 1);
  const int node = 100;
  int ref = 0, analysis = 0;
  float xyz[3];
  ASSERT_EQ(DbFGetNodes(1, &node, &ref, &analysis, xyz), 0);
  EXPECT_EQ(ref, 9);
}

}  // namespace
