// Client entities of the merge database, written through the open
// database's access functions into a second database.
#include <cstring>
#include <string>
#include <vector>

#include "db/results/userdata/dbclientdata.h"
#include "db/merge/dbmerge.h"
#include "db/merge/dbmergeclient.h"
#include "db/util/dbsession.h"
#include "tests/db/util/imdb/imdbTestUtil.h"
#include "tests/db/merge/mergeTestUtil.h"

namespace {

// Stores two client entities in a second database, one with arrays and strings and one with none,
// then merges it and reads them back. The tests fetch by label and by id, walk all entities, and
// check what absent rows return. Each non-null record handed out is freed by the test with
// pdmMergeFreeClientEntity.
class MergeClientTest : public misctest::MergeSession {
 protected:
  void SetUp() override {
    imdbtest::ImdbSession::SetUp();
    openOther("merge_client.db");
    const int logicals[2] = {1, 0}, integers[3] = {7, 8, 9};
    const float reals[1] = {2.5f};
    const char* strings[2] = {"ABCDEFGHIJKL", "XY"};
    label_ = 40;
    // The maximum string length is 8, so the 12 characters of the first string are cut to
    // "ABCDEFGH" on reading.
    ASSERT_EQ(DbCreateClientData(&id_, &label_, 12, 2, 3, 1, 2, 8, logicals, integers, reals, strings), 0);
    bareLabel_ = 3;
    ASSERT_EQ(DbCreateClientData(&bare_, &bareLabel_, 5, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), 0);
    mergeOther();
  }
  int id_ = 0, label_ = 0, bare_ = 0, bareLabel_ = 0;
};

TEST_F(MergeClientTest, ArraysAndStringsCutToTheirLength) {
  pdmMergeClientEntityRecord* e = nullptr;
  ASSERT_EQ(pdmMergeGetClientEntityByLabel(40, &e), 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->id, id_);
  EXPECT_EQ(e->clientType, 12);
  ASSERT_EQ(e->logicalCount, 2);
  EXPECT_EQ(e->logicals[0], 1);
  ASSERT_EQ(e->integerCount, 3);
  EXPECT_EQ(e->integers[2], 9);
  ASSERT_EQ(e->realCount, 1);
  EXPECT_EQ(e->reals[0], 2.5f);
  ASSERT_EQ(e->stringCount, 2);
  EXPECT_EQ(e->maxStringLength, 8);
  EXPECT_STREQ(e->strings[0], "ABCDEFGH");
  EXPECT_STREQ(e->strings[1], "XY");
  // Index 8 is included because each string has room for 8 characters and a terminator.
  for (int i = 2; i <= 8; ++i) {
    EXPECT_EQ(e->strings[1][i], '\0') << i;
  }
  pdmMergeFreeClientEntity(e);

  ASSERT_EQ(pdmMergeGetClientEntity(bare_, &e), 0);
  EXPECT_EQ(e->stringCount, 0);
  EXPECT_EQ(e->strings, nullptr);
  EXPECT_EQ(e->logicals, nullptr);
  pdmMergeFreeClientEntity(e);
  pdmMergeFreeClientEntity(nullptr);
}

TEST_F(MergeClientTest, WalkExtremesAndAbsentRows) {
  EXPECT_EQ(pdmMergeCountClientEntities(), 2);
  EXPECT_EQ(pdmMergeMinClientEntityLabel(), 3);
  EXPECT_EQ(pdmMergeMaxClientEntityLabel(), 40);
  // Ids follow creation order while labels do not: the entity made first has the lower id but the
  // higher label, 40 against 3.
  EXPECT_EQ(pdmMergeMinClientEntityId(), id_);
  EXPECT_EQ(pdmMergeMaxClientEntityId(), bare_);
  ASSERT_EQ(pdmMergeFirstClientEntity(), 0);
  std::vector<int> ids;
  while (pdmMergeClientEntityRecord* e = pdmMergeNextClientEntity()) {
    ids.push_back(e->id);
    pdmMergeFreeClientEntity(e);
  }
  EXPECT_EQ(ids, (std::vector<int>{id_, bare_}));
  pdmMergeClientEntityRecord* e = reinterpret_cast<pdmMergeClientEntityRecord*>(1);
  EXPECT_EQ(pdmMergeGetClientEntityByLabel(41, &e), 13000213);
  EXPECT_EQ(e, nullptr);
  e = reinterpret_cast<pdmMergeClientEntityRecord*>(1);
  // An absent id returns 0 with a null record, whereas an absent label returns an error status, so
  // callers by id must test the pointer.
  EXPECT_EQ(pdmMergeGetClientEntity(999, &e), 0);
  EXPECT_EQ(e, nullptr);
}

}  // namespace
