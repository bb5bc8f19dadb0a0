// Results entry points: per-entity writes of several result types, sorted
// reads of one class and the by-reference look-ups.
#include "db/results/resaccess/resentry.h"

#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resaccess/sumresinfo.h"
#include "tests/db/fa/lc/lctest.h"
#include "tests/db/util/misc/miscTestUtil.h"

namespace {

// Each test starts with one load case (lc_), one subcase in it (rc_) and two result types:
// types_[0] is the "Disp" type and types_[1] the "Stress" type. The tests index types_ by that
// order.
class ResEntryTest : public lctest::LcDbTest {
 protected:
  void SetUp() override {
    LcDbTest::SetUp();
    SumResInfoInsert(0, 0, 0);
    ASSERT_EQ(DbCreateLoadCase("Static load", 0, "", 0, nullptr, "", 0.0f, nullptr, &lc_), 0);
    int id2 = 0;
    ASSERT_EQ(DbCreateExternalSubCase(lc_, "Step one", &rc_, &id2), 0);
    types_.push_back(type("Disp", "Vec"));
    types_.push_back(type("Stress", "Tensor"));
  }
  // The bulk flush runs before the base teardown, so it still has in place whatever the base class
  // set up.
  void TearDown() override {
    DbFlushResultsDataBulk();
    LcDbTest::TearDown();
  }
  // DbFCreateResTypes takes labels as 80-character blank-padded fields without a terminator, so
  // exactly strlen bytes are copied over the blanks. A label may have at most 80 characters.
  static int type(const char* primary, const char* secondary) {
    char p[80], s[80];
    std::memset(p, ' ', 80);
    std::memset(s, ' ', 80);
    std::memcpy(p, primary, std::strlen(primary));
    std::memcpy(s, secondary, std::strlen(secondary));
    int dataType = 1, form = 1, unit = 0, id = 0;
    EXPECT_EQ(DbFCreateResTypes(1, p, s, &dataType, &form, "Result_Utilities", &unit, &id), 0);
    return id;
  }
  int lc_ = 0, rc_ = 0;
  std::vector<int> types_;
};

TEST_F(ResEntryTest, WritesNeedTheirEntity) {
  misctest::addNode(5);
  misctest::addElement(8);
  KdbRef<Connector> connector;
  ASSERT_TRUE(Connector::insert(connector, 50).isOk());
  const float values[2] = {1.0f, 2.0f};
  const int types[2] = {types_[0], types_[1]};
  // Node 5 exists but node 6 does not, and element 8 exists but element 9 does not, so both writes
  // must be refused.
  EXPECT_EQ(DbPutResTypesNodalScalar(2, types, rc_, 1, 6, values), DB_STS_RESULTS_NO_NODE);
  EXPECT_EQ(DbPutResTypesElemScalar(2, types, rc_, 0, 1, 9, values), DB_STS_RESULTS_NO_ELEMENT);
  // Accepted values reach the table only through this call. Running it before counting shows that
  // the refused writes left nothing waiting in the buffer either.
  ASSERT_EQ(resultsDataBulkIO(), 0);
  EXPECT_EQ(ResultsDataBulk::getCount(), 0);  // nothing was written
  // With zero types the call succeeds even though node 6 is still missing.
  EXPECT_EQ(DbPutResTypesNodalScalar(0, types, rc_, 1, 6, values), 0);
  // One value belongs to each type: types_[0] gets 1.0 and types_[1] gets 2.0 at node 5, which is
  // why the nodal read of types_[1] below expects 2.0.
  ASSERT_EQ(DbPutResTypesNodalScalar(2, types, rc_, 1, 5, values), 0);
  ASSERT_EQ(DbPutResTypesElemScalar(2, types, rc_, 3, 1, 8, values), 0);
  ASSERT_EQ(DbPutResTypesElemScalar(1, types, rc_, 3, 1, 50, values + 1), 0);  // a connector
  ASSERT_EQ(resultsDataBulkIO(), 0);
  int count = 0;
  std::vector<int> ids(4), positions(4);
  std::vector<float> read(4);
  ASSERT_EQ(ResListGetAllNodalScalarValues(rc_, types_[1], 1, 4, &count, ids.data(), read.data()), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(ids[0], 5);
  EXPECT_FLOAT_EQ(read[0], 2.0f);
  // Element 8 holds 1.0 and connector 50 holds 2.0 under types_[0], so connectors come back in the
  // same list as elements. The 3 is the position given in both writes.
  ASSERT_EQ(ResListGetAllElemScalarValues(rc_, types_[0], 1, 4, &count, ids.data(), positions.data(), read.data()), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(ids[0], 8);
  EXPECT_EQ(ids[1], 50);
  EXPECT_EQ(positions[1], 3);
  EXPECT_FLOAT_EQ(read[1], 2.0f);
}

// Each row carries its write index i in several arrays, so a sort that moved the ids but left
// another array behind would be noticed. Node 9, written at i = 2, has cidType 2, cid 102 and
// vector {9, 2, -1}, and all of these must arrive together at index 4.
TEST_F(ResEntryTest, SortedReadMovesEveryArrayAlong) {
  const std::vector<int> nodes{7, 3, 9, 3, 1};
  for (int n : {1, 3, 7, 9}) misctest::addNode(n);
  for (size_t i = 0; i < nodes.size(); ++i) {
    const float v[3] = {static_cast<float>(nodes[i]), static_cast<float>(i), -1.0f};
    const int cid = 100 + static_cast<int>(i), cidType = static_cast<int>(i);
    ASSERT_EQ(DbPutResTypesNodalVector(1, &types_[0], rc_, 1, nodes[i], &cidType, &cid, v), 0);
  }
  ASSERT_EQ(resultsDataBulkIO(), 0);
  int count = 0;
  std::vector<int> ids(5), cids(5), cidTypes(5);
  // A vector takes three floats per row, so five rows need 15.
  std::vector<float> values(15);
  ASSERT_EQ(ResListGetAllNodalVectorValues(rc_, types_[0], 1, 5, &count, ids.data(), cids.data(), cidTypes.data(),
                                           values.data()),
            0);
  ASSERT_EQ(count, 5);
  EXPECT_EQ(ids, (std::vector<int>{1, 3, 3, 7, 9}));
  // Node 3 was written twice, at i = 1 and i = 3. Reading the write index back from the row keeps
  // the checks valid whichever of the two comes first.
  for (int i = 0; i < 5; ++i) {
    const int from = cidTypes[static_cast<size_t>(i)];  // the written position
    EXPECT_EQ(cids[static_cast<size_t>(i)], 100 + from);
    EXPECT_FLOAT_EQ(values[static_cast<size_t>(i) * 3], static_cast<float>(ids[static_cast<size_t>(i)]));
    EXPECT_FLOAT_EQ(values[static_cast<size_t>(i) * 3 + 1], static_cast<float>(from));
  }
  std::vector<int> filterIds{3, 9};
  DbIdArray filter{2, filterIds.data()};
  // The filter keeps both rows of node 3 and the one of node 9, hence three rows.
  ASSERT_EQ(ResListGetNodalVectorValues(&filter, rc_, types_[0], 1, 5, &count, ids.data(), cids.data(), cidTypes.data(),
                                        values.data()),
            0);
  EXPECT_EQ(count, 3);
  // Only the first three entries belong to the filtered read, so the rest are cut off before
  // comparing.
  ids.resize(3);
  EXPECT_EQ(ids, (std::vector<int>{3, 3, 9}));
  // The marker -4 makes sure that the 7 checked below comes from the next call, which has room for
  // only two of the five rows. Node 7 was the first one written.
  ids.assign(5, -4);
  EXPECT_EQ(ResListGetAllNodalVectorValues(rc_, types_[0], 1, 2, &count, ids.data(), cids.data(), cidTypes.data(),
                                           values.data()),
            DB_STS_RESULTS_MORE_ENTRIES);
  EXPECT_EQ(ids[0], 7);  // as read, not sorted
}

TEST_F(ResEntryTest, ByReferenceLookUpsPadAndTrimFields) {
  char field[32];
  std::memset(field, ' ', sizeof field);
  // The field has no terminator: its 11 characters are followed by 21 blanks, and the length goes
  // in by reference. The look-up must drop the blanks to match the stored name.
  std::memcpy(field, "Static load", 11);
  const int length = 32;
  int id = 0;
  ASSERT_EQ(DBGETLOADCASEID(field, &length, &id), 0);
  EXPECT_EQ(id, lc_);
  char title[12];
  const int titleLength = 12;
  ASSERT_EQ(DBGETSUBCASETITLE(&lc_, &rc_, title, &titleLength), 0);
  // The title has 8 characters, so four blanks fill the 12-character field and no terminator is
  // written.
  EXPECT_EQ(std::string(title, 12), "Step one    ");
  const int shortLength = 4;
  ASSERT_EQ(DBGETLOADCASETITLE(&lc_, title, &shortLength), 0);
  // A field shorter than the title gets the leading characters, here 4 of 11, and the call still
  // succeeds.
  EXPECT_EQ(std::string(title, 4), "Stat");
  std::memset(field, ' ', sizeof field);
  std::memcpy(field, "Step one", 8);
  int rc = 0;
  ASSERT_EQ(DBGETSUBCASEID(&lc_, field, &length, &rc), 0);
  EXPECT_EQ(rc, rc_);
  const int other = lc_ + 5;
  // No load case has this id. The failed look-up still fills the field with blanks, so the "Stat"
  // left by the earlier call does not remain.
  EXPECT_EQ(DBGETSUBCASETITLE(&other, &rc_, title, &titleLength), DB_STS_RESULT_CASE_NOT_FOUND);
  EXPECT_EQ(std::string(title, 12), std::string(12, ' '));
}

}  // namespace
