/*
 * Runs result-display tables through the relation method table against a live session database,
 * then checks what the walks, the entry index, the delete trigger and the node cursor report. A
 * fixture helper builds raw records byte by byte and inserts them, so the ids and entries expected
 * below follow directly from the calls in the same test. The walks keep their position between
 * calls, either in the caller's id, table and index variables or in a cursor, so a first call has
 * to come before the next calls.
 */
#include <cstring>

#include "db/util/dbresdisp.h"
#include "tests/db/util/misc/miscTestUtil.h"

namespace {

class ResDispTest : public imdbtest::ImdbSession {
 protected:
  // The methods are installed once the session is up, and teardown undoes the two steps in reverse
  // order.
  void SetUp() override {
    imdbtest::ImdbSession::SetUp();
    dbResDispInstallMethods();
  }
  void TearDown() override {
    dbRelResetMethods();
    imdbtest::ImdbSession::TearDown();
  }
  // Writes a table through the method protocol; entries (w0, w1) of a vector.
  int32_t writeTable(int relation, std::initializer_list<std::pair<int32_t, int32_t>> entries = {}) {
    const RelationMethods* m = dbRelMethods(relation);
    const int32_t count = static_cast<int32_t>(entries.size());
    // A vector needs its header plus 88 bytes an entry, so three entries add 264 bytes; other
    // relations get a flat 100.
    const int32_t bytes = relation == DB_REL_GRAPHICS_VECTOR ? DB_RESDISP_VECTOR_ENTRY_OFFSET + 88 * count : 100;
    RecordKey key{0, 0};
    EXPECT_EQ(m->allocate(bytes, &key), 0);
    char* record = nullptr;
    EXPECT_EQ(dbAddressForWrite(key, &record), 0);
    // Fields not written below, such as the title and a scalar table's row count, must read as
    // zero rather than leftover bytes.
    std::memset(record, 0, static_cast<size_t>(bytes));
    int32_t id = 0;
    // The new id is the highest one plus one, so an empty relation yields 0 and the first table
    // gets 1.
    EXPECT_EQ(dbRelHighestId(relation, &id), 0);
    ++id;
    std::memcpy(record + DB_RESDISP_ID_OFFSET, &id, 4);
    if (relation == DB_REL_GRAPHICS_VECTOR) {
      std::memcpy(record + DB_RESDISP_VECTOR_COUNT_OFFSET, &count, 4);
      int i = 0;
      for (auto [w0, w1] : entries) {
        char* e = record + DB_RESDISP_VECTOR_ENTRY_OFFSET + 88 * i++;
        std::memcpy(e, &w0, 4);
        std::memcpy(e + 4, &w1, 4);
      }
    }
    // Id and entries must be in the record by now, because lookups by id and by (w0, w1) are
    // expected to work straight after the insert.
    EXPECT_EQ(m->insert(&key), 0);
    return id;
  }
  // A markerId of 0 leaves the group without a marker; otherwise the marker is created first so
  // that the group can refer to it.
  void addGroup(int id, int resultVector, int markerId) {
    KdbRef<Group> g;
    ASSERT_TRUE(Group::insert(g, id).isOk());
    ASSERT_TRUE(g->set_crntResultVector(resultVector).isOk());
    if (markerId) {
      KdbRef<Marker> mk;
      ASSERT_TRUE(Marker::insert(mk, markerId).isOk());
      ASSERT_TRUE(g->set_crntMarker(mk).isOk());
    }
    ASSERT_TRUE(g.update().isOk());
  }
};

TEST_F(ResDispTest, FirstTableGetsIdOneAndWalksInOrder) {
  EXPECT_EQ(writeTable(DB_REL_GRAPHICS_ELEM_SCALAR), 1);
  EXPECT_EQ(writeTable(DB_REL_GRAPHICS_ELEM_SCALAR), 2);
  EXPECT_EQ(dbRel(DB_REL_GRAPHICS_ELEM_SCALAR)->recordCount, 2);
  int32_t id = 0;
  ASSERT_EQ(mDbGetFirstElemScalar(&id), 0);
  EXPECT_EQ(id, 1);
  ASSERT_EQ(mDbGetNextElemScalar(&id), 0);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(mDbGetNextElemScalar(&id), DB_STS_MEM_NO_RECORD);

  mDbFirstElemScalarRecord();
  int seen = 0;
  while (void* r = mDbNextElemScalarRecord()) {
    int32_t rid;
    std::memcpy(&rid, static_cast<char*>(r) + DB_RESDISP_ID_OFFSET, 4);
    EXPECT_EQ(rid, ++seen);
  }
  EXPECT_EQ(seen, 2);
}

TEST_F(ResDispTest, VectorInfoEntriesFollowInsertAndRemove) {
  const int32_t id = writeTable(DB_REL_GRAPHICS_VECTOR, {{5, 6}, {5, 6}, {7, 1}});
  // Starting index at -1 proves that the 0 expected below was written by the call.
  int32_t table = 0, index = -1;
  RecordKey key;
  ASSERT_EQ(mDbGetFirstInfo(5, 6, &table, &index, &key), 0);
  EXPECT_EQ(table, id);
  EXPECT_EQ(index, 0);
  // The search resumes from table and index: entry 1 repeats (5, 6), while entry 2 is (7, 1) and
  // is passed over.
  ASSERT_EQ(mDbGetNextInfo(&table, &index, &key), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(mDbGetNextInfo(&table, &index, &key), DB_STS_MEM_NO_RECORD);

  RecordKey found;
  ASSERT_EQ(mDbFindGraphicsVector(id, &found), 0);
  // Deleting through the methods takes two calls on the same key, remove and then release.
  ASSERT_EQ(dbRelMethods(DB_REL_GRAPHICS_VECTOR)->remove(&found), 0);
  ASSERT_EQ(dbRelMethods(DB_REL_GRAPHICS_VECTOR)->release(&found), 0);
  EXPECT_EQ(mDbGetFirstInfo(5, 6, &table, &index, &key), DB_STS_MEM_NO_RECORD);
  EXPECT_EQ(mDbFindGraphicsVector(id, &found), DB_STS_MEM_NO_RECORD);
  EXPECT_EQ(dbRel(DB_REL_GRAPHICS_VECTOR)->recordCount, 0);
}

TEST_F(ResDispTest, VectorShownByGroupCannotBeDeleted) {
  const int32_t a = writeTable(DB_REL_GRAPHICS_VECTOR, {{1, 1}});
  const int32_t b = writeTable(DB_REL_GRAPHICS_VECTOR, {{1, 2}});
  const int32_t c = writeTable(DB_REL_GRAPHICS_VECTOR);
  addGroup(1, a, 0);
  // Group 2 has no result vector of its own; it reaches b through a marker whose id equals b's
  // table id.
  addGroup(2, 0, b);
  const int ix = dbRelIndexNumber(DB_REL_GRAPHICS_VECTOR, "id");
  EXPECT_EQ(dbRelDeleteRowStrict(DB_REL_GRAPHICS_VECTOR, ix, &a), DB_STS_VECTOR_IN_USE);
  EXPECT_EQ(dbRelDeleteRowStrict(DB_REL_GRAPHICS_VECTOR, ix, &b), DB_STS_VECTOR_IN_USE);
  RecordKey key;
  EXPECT_EQ(mDbFindGraphicsVector(a, &key), 0);
  // A table no group shows passes the trigger.
  ASSERT_EQ(mDbFindGraphicsVector(c, &key), 0);
  void* record = nullptr;
  ASSERT_EQ(dbAddressForRead(key, &record), 0);
  EXPECT_EQ(dbGraphicsVectorInUse(record), 0);
  // 100 is the SQL code for no row found, expected here because neither group refers to c.
  EXPECT_EQ(DbLastSqlCode, 100);
}

TEST_F(ResDispTest, NodeCursorOverEmptyRelation) {
  DbMemCursor cursor{};
  EXPECT_EQ(DbMemFirstRecord(&cursor), DB_STS_MEM_NO_RECORD);
  EXPECT_EQ(cursor.current, nullptr);
  EXPECT_EQ(DbMemNextRecord(&cursor), nullptr);
}

TEST_F(ResDispTest, NodeCursorGivesEveryNodeThenNull) {
  // Ids go in unsorted so that the ascending result cannot be mere insertion order.
  for (int32_t id : {30, 10, 20}) misctest::addNode(id);
  DbMemCursor cursor{};
  ASSERT_EQ(DbMemFirstRecord(&cursor), 0);
  std::vector<int32_t> ids;
  // DbMemFirstRecord only positions the cursor: the first DbMemNextRecord still returns node 10.
  while (void* r = DbMemNextRecord(&cursor)) {
    int32_t id;
    std::memcpy(&id, r, 4);
    ids.push_back(id);
  }
  EXPECT_EQ(ids, (std::vector<int32_t>{10, 20, 30}));
  EXPECT_EQ(DbMemNextRecord(&cursor), nullptr);

  // A non-null start value shows that a failed lookup clears the pointer.
  void* address = reinterpret_cast<void*>(1);
  EXPECT_EQ(DbMemGetRecordById(99, &address), DB_STS_MEM_NO_RECORD);
  EXPECT_EQ(address, nullptr);
  ASSERT_EQ(DbMemGetRecordById(20, &address), 0);
  int32_t id;
  std::memcpy(&id, address, 4);
  EXPECT_EQ(id, 20);
}

}  // namespace
