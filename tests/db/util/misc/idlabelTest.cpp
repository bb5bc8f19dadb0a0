/*
 * Checks how ids and labels are looked up, counted and handed out for entity kinds that are named
 * by a word. Nodes are known by their id alone, whereas curves and points also carry a label, and
 * it is the label that the lookups answer with. The tests enter records first and then ask, since
 * the answers follow from what the relation holds.
 */
#include <vector>

#include "db/util/dbidlabel.h"
#include "db/util/dbstatus.h"
#include "tests/db/util/misc/miscTestUtil.h"

namespace {

class IdLabelTest : public imdbtest::ImdbSession {
 protected:
  // A record of a labelled relation: id = highest + 1, label as given.
  void addLabelled(int relation, int32_t label) {
    RecordKey key{0, 0};
    int32_t* record = nullptr;
    ASSERT_EQ(dbAllocRecord(relation, &key, reinterpret_cast<void**>(&record), 0), 0);
    // The label must be in the record before the assignment, which replaces a 0 by the largest
    // label plus 1; entering comes last, when both words are final.
    record[1] = label;
    ASSERT_EQ(dbRelAssignIdLabel(relation, record), 0);
    ASSERT_EQ(dbRelEnterIdLabel(relation, record, key), 0);
    ++dbRel(relation)->recordCount;
  }
  std::vector<int32_t> assign(const char* word, int check, std::vector<int32_t> given, int position, int base,
                              int derive, int step, int wanted, int* status) {
    // The filler -7 makes a slot that was not written stand out, and one slot is kept even when
    // nothing is wanted so that there is an element to point to.
    std::vector<int32_t> out(static_cast<size_t>(wanted > 0 ? wanted : 1), -7);
    *status = DbAssignNewIds(word, check, static_cast<int>(given.size()), given.empty() ? nullptr : given.data(),
                             position, base, derive, step, wanted, out.data());
    return out;
  }
};

TEST(KindWord, CaseAndTrailingBlanks) {
  EXPECT_EQ(dbKindWordCompare("NODE   ", "node"), 0);
  EXPECT_EQ(dbKindWordCompare("Element", "element  "), 0);
  // Only trailing blanks are ignored; any other extra or missing letter makes the words differ.
  EXPECT_NE(dbKindWordCompare("nodes", "node"), 0);
  EXPECT_NE(dbKindWordCompare("nod", "node"), 0);
}

TEST_F(IdLabelTest, NextLatestAndExistencePerKind) {
  for (int32_t id : {4, 9}) misctest::addNode(id);
  addLabelled(DB_REL_CURVE, 0);
  addLabelled(DB_REL_CURVE, 40);
  addLabelled(DB_REL_CURVE, 0);
  int32_t v = -1;
  EXPECT_EQ(DbGetNextIdLabel("NODE  ", &v), 0);
  EXPECT_EQ(v, 10);
  EXPECT_EQ(DbGetLatestIdLabel("node", &v), 0);
  EXPECT_EQ(v, 9);
  EXPECT_EQ(DbVerifyEntityExists("node", 4), 0);
  EXPECT_NE(DbVerifyEntityExists("node", 5), 0);
  EXPECT_EQ(DbGetNextIdLabel("curve", &v), 0);
  // The labels given were 0, 40, 0, so the last curve took 41 and the next is 42.
  EXPECT_EQ(v, 42);
  EXPECT_EQ(DbGetLatestIdLabel("curve", &v), 0);
  EXPECT_EQ(v, 41);
  EXPECT_EQ(DbVerifyEntityExists("curve", 40), 0);
  // The second curve has id 2 but label 40, which shows that the search goes by label.
  EXPECT_NE(DbVerifyEntityExists("curve", 2), 0);
  // Empty kinds: next 1, latest 0.
  for (const char* word : {"element", "mpc", "point", "surface", "solid", "plane", "vector", "connector"}) {
    EXPECT_EQ(DbGetNextIdLabel(word, &v), 0);
    EXPECT_EQ(v, 1) << word;
    EXPECT_EQ(DbGetLatestIdLabel(word, &v), 0);
    EXPECT_EQ(v, 0) << word;
  }
}

// The two lookups report success with the value 0 for a word they don't know, while the existence
// check and the assignment return 1.
TEST_F(IdLabelTest, UnknownWord) {
  int32_t v = -1;
  EXPECT_EQ(DbGetNextIdLabel("widget", &v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(DbGetLatestIdLabel("widget", &v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(DbVerifyEntityExists("widget", 1), 1);
  int st = 0;
  assign("widget", 0, {}, 1, 1, 0, 1, 2, &st);
  EXPECT_EQ(st, 1);
}

TEST_F(IdLabelTest, CountLabelledEntities) {
  addLabelled(DB_REL_POINT, 0);
  addLabelled(DB_REL_POINT, 0);
  int32_t count = -1;
  EXPECT_EQ(SgmDbCountLabeledEntity(1, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(SgmDbCountLabeledEntity(174, &count), 0);
  EXPECT_EQ(count, 0);
  // Preset to 5 to show that a refused type still sets the count to 0.
  count = 5;
  EXPECT_EQ(SgmDbCountLabeledEntity(123, &count), DB_STS_BAD_LABEL_TYPE);
  EXPECT_EQ(count, 0);
}

// The largest node is 7, so step 5 gives 8, 13, 18. With derive set, the step comes from the given
// ids: 30 - 20 = 10, which continues 20, 30 with 40, 50.
TEST_F(IdLabelTest, AssignNewIds) {
  for (int32_t id : {1, 2, 3, 7}) misctest::addNode(id);
  dbtest::FormCapture forms;
  int st = -1;
  // No given ids: next, next + step, ...
  EXPECT_EQ(assign("node", 1, {}, 1, 1, 0, 5, 3, &st), (std::vector<int32_t>{8, 13, 18}));
  EXPECT_EQ(st, 0);
  // Several given ids, one already in use: refused, continued above the largest.
  EXPECT_EQ(assign("node", 1, {4, 5, 2, 6}, 1, 1, 0, 1, 4, &st), (std::vector<int32_t>{4, 5, 8, 9}));
  EXPECT_EQ(st, 0);
  // Only the 2 is reported; the free 6 after it is not used either, and 8 and 9 take both places.
  EXPECT_EQ(forms.count(DB_MSG_ID_REFUSED), 1);
  // Given ids followed by the derived step.
  EXPECT_EQ(assign("node", 1, {20, 30}, 1, 1, 1, 0, 4, &st), (std::vector<int32_t>{20, 30, 40, 50}));
  // Bad base or position.
  assign("node", 1, {}, 0, 1, 0, 1, 2, &st);
  EXPECT_EQ(st, 1);
  assign("node", 1, {}, 1, 2, 0, 1, 2, &st);
  EXPECT_EQ(st, 1);
  // Nothing wanted.
  assign("node", 1, {}, 1, 1, 0, 1, 0, &st);
  EXPECT_EQ(st, 0);
}

}  // namespace
