// Marker ids follow the database the marker is made in.
#include <string>

#include "db/fa/lbc/marker.h"
#include "db/util/dbsession.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

using lbctest::LbcDbTest;

using MarkerNumberingTest = LbcDbTest;

int newMarker() {
  int id = 0;
  return DbCreateMarkerTable("m", 0, nullptr, &id) == 0 ? id : -1;
}

// A database opened after another numbers its markers from its own largest id, not from the
// ids the other handed out.
TEST_F(MarkerNumberingTest, EachDatabaseNumbersFromItsOwnLargestId) {
  const std::string other = dbtest::scratchPath("markers_other.db");
  dbtest::createModelDb(other);
  ASSERT_EQ(DbCloseDatabase(), 0);
  ASSERT_EQ(open(other), 0);
  EXPECT_EQ(newMarker(), 1);
  EXPECT_EQ(newMarker(), 2);
  EXPECT_EQ(newMarker(), 3);
  ASSERT_EQ(DbCloseDatabase(), 0);
  ASSERT_EQ(open(path_), 0);
  EXPECT_EQ(newMarker(), 1);
  EXPECT_EQ(newMarker(), 2);
  ASSERT_EQ(DbCloseDatabase(), 0);
  ASSERT_EQ(open(other), 0);
  EXPECT_EQ(newMarker(), 4);
}

}  // namespace
