// Property regions of a merge database without regions, and the queries
// that answer for absent rows.
#include <string>

#include "db/fa/pp/ppmerge.h"
#include "db/merge/dbmerge.h"
#include "db/util/dbsession.h"
#include "tests/db/util/imdb/imdbTestUtil.h"

namespace {

// Opens a second, freshly created model database as the merge source beside the session's own. The
// merge queries read from that source and must leave the session's database current, which the
// test checks between calls. The merge side is closed before the session that it was opened in.
class PpMergeTest : public imdbtest::ImdbSession {
 protected:
  void SetUp() override {
    imdbtest::ImdbSession::SetUp();
    other_ = dbtest::scratchPath("merge_regions.db");
    dbtest::createModelDb(other_);
    ASSERT_EQ(DbOpenDatabaseMerge(other_.c_str()), 0);
  }
  void TearDown() override {
    (void)DbCloseDatabaseMerge();
    imdbtest::ImdbSession::TearDown();
  }
  std::string other_;
};

TEST_F(PpMergeTest, AnEmptyMergeDatabaseHasNoRegionsAndTheOpenDatabaseStaysCurrent) {
  Db* session = Db::getCurrent();
  EXPECT_EQ(pdmMergeCountPhysPropRegions(), 0);
  EXPECT_EQ(pdmMergeMinPhysPropRegionId(), 0);
  EXPECT_EQ(pdmMergeMaxPhysPropRegionId(), 0);
  EXPECT_EQ(pdmMergeFirstPhysPropRegion(), 0);
  EXPECT_EQ(pdmMergeNextPhysPropRegion(), nullptr);
  char name[32];
  EXPECT_EQ(pdmMergeNextPhysPropRegionName(name), 1);
  // A non-null marker that is never dereferenced: the null found afterwards proves that the failed
  // lookup wrote the output.
  pdmMergeRegionRecord* record = reinterpret_cast<pdmMergeRegionRecord*>(1);
  EXPECT_EQ(pdmMergeGetPhysPropRegion(3, &record), PDM_MERGE_STS_NO_REGION);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(Db::getCurrent(), session);
  EXPECT_EQ(pdmMergeGetPhysPropRegionByName("NONE", &record), PDM_MERGE_STS_NO_REGION);
  int region = -1;
  EXPECT_EQ(pdmMergeGetElementRegionId(12, &region), 13000119);
  // The output is set to 0 along with the error, so the -1 does not survive.
  EXPECT_EQ(region, 0);
  EXPECT_EQ(Db::getCurrent(), session);
  const void* section = nullptr;
  EXPECT_EQ(pdmMergeGetBeamSection(4, &section), 13000213);
  // Freeing null has to be accepted, since a failed lookup leaves the caller with a null record.
  pdmMergeFreePhysPropRegion(nullptr);
}

}  // namespace
