// Generic row operations, walks, key orders and the id and label
// conventions of the relations.
#include <string>
#include <vector>

#include "tests/db/util/imdb/imdbTestUtil.h"

using imdbtest::ImdbSession;

namespace {

// The tests count rows from zero, so they rely on the session of each test starting with an empty
// database.
class ImdbRel : public ImdbSession {};

// lbc_app_region: "lbc" (lbc_id:0, ns) and "entity" (entity_type:4, entity_id:8, ns).
int insertRegion(int32_t lbc, int32_t type, int32_t entity, int32_t sub) {
  // One key for each index, in index order. The last component of both is the value that the
  // record does not store, and it has to be the same in both: insertRegion(10, 2, 500, 3) builds
  // {10, 3} and {2, 500, 3}.
  const int32_t k0[2] = {lbc, sub}, k1[3] = {type, entity, sub};
  const void* keys[2] = {k0, k1};
  return dbRelInsertRow(DB_REL_LBC_APP_REGION, keys, nullptr, 0);
}

// Collects the keys of the rows whose first count components equal the probe, in the order of the
// index. A count of 0 with a null probe walks the whole index.
std::vector<std::vector<int32_t>> walkAll(int relation, int index, int count, const int32_t* probe) {
  std::vector<std::vector<int32_t>> out;
  DbRelWalk walk;
  // Room for four integers, the longest integer key. An index with a text key of 80 bytes must not
  // be walked with this helper.
  int32_t key[4];
  int st = dbRelWalkFirst(&walk, relation, index, count, probe, key, nullptr);
  while (st == 0) {
    // The key length is in bytes, so an 8-byte key gives two integers.
    out.emplace_back(key, key + dbRel(relation)->index[index].keyLength / 4);
    st = dbRelWalkNext(&walk, key, nullptr);
  }
  // Running out of rows is reported as a status. The same status covers a walk that finds nothing
  // at all, so an empty result is not an error here.
  EXPECT_EQ(st, DB_STS_REL_NO_RECORD);
  return out;
}

// The record is assembled from both keys: the first field comes from the "lbc" key, the second and
// third from the "entity" key.
TEST_F(ImdbRel, InsertFillsStoredFieldsAndEntersEveryIndex) {
  ASSERT_EQ(insertRegion(10, 2, 500, 3), 0);
  Relation* rel = dbRel(DB_REL_LBC_APP_REGION);
  EXPECT_EQ(rel->recordCount, 1);
  const int32_t k0[2] = {10, 3};
  RecordKey key;
  ASSERT_EQ(bTreeFetch(&rel->index[0], k0, &key), 0);
  int32_t* record = nullptr;
  ASSERT_EQ(dbAddressForRead(key, &record), 0);
  EXPECT_EQ(record[0], 10);
  EXPECT_EQ(record[1], 2);
  EXPECT_EQ(record[2], 500);
  EXPECT_EQ(record[3], 0);  // the non-stored component is not written
  const int32_t k1[3] = {2, 500, 3};
  RecordKey same;
  ASSERT_EQ(bTreeFetch(&rel->index[1], k1, &same), 0);
  // Both indexes must lead to one and the same record, so page and offset are compared rather than
  // the contents.
  EXPECT_EQ(same.page, key.page);
  EXPECT_EQ(same.offset, key.offset);
  EXPECT_EQ(insertRegion(10, 2, 500, 3), DB_STS_REL_DUPLICATE);
}

TEST_F(ImdbRel, TextKeysAreCopiedIntoTheRecord) {
  // The text key of this index is 80 bytes long, so the buffer has the full length and the
  // initializer fills the rest with zeros.
  char name[80] = "SECOND_DOF_LIST";
  const int32_t id = 4;
  const void* keys[2] = {&id, name};
  void* address = nullptr;
  ASSERT_EQ(dbRelInsertRow(DB_REL_DOF_LIST, keys, &address, 0), 0);
  EXPECT_EQ(*static_cast<int32_t*>(address), 4);
  EXPECT_STREQ(static_cast<char*>(address) + 4, "SECOND_DOF_LIST");
  RecordKey key;
  ASSERT_EQ(bTreeFetch(&dbRel(DB_REL_DOF_LIST)->index[1], name, &key), 0);
  // Deleting by name assembles the id key from the record.
  ASSERT_EQ(dbRelDeleteRowStrict(DB_REL_DOF_LIST, 1, name), 0);
  // The caller gave only the name. The id entry can be gone only if the deletion worked out the
  // other key from the record.
  EXPECT_EQ(bTreeFetch(&dbRel(DB_REL_DOF_LIST)->index[0], &id, &key), DB_STS_REL_NO_RECORD);
  EXPECT_EQ(dbRel(DB_REL_DOF_LIST)->recordCount, 0);
}

TEST_F(ImdbRel, DeleteRowRemovesEveryIndexEntryAndFreesTheRecord) {
  // Row 7 becomes lbc 3 (7 % 4), entity 7 and non-stored value 107; it is the one deleted below.
  for (int32_t i = 1; i <= 20; ++i) ASSERT_EQ(insertRegion(i % 4, 1, i, 100 + i), 0);
  Relation* rel = dbRel(DB_REL_LBC_APP_REGION);
  // Delete through the "entity" index; its non-stored value completes the
  // "lbc" key.
  const int32_t k1[3] = {1, 7, 107};
  ASSERT_EQ(dbRelDeleteRowStrict(DB_REL_LBC_APP_REGION, 1, k1), 0);
  EXPECT_EQ(rel->recordCount, 19);
  const int32_t k0[2] = {3, 107};
  RecordKey key;
  EXPECT_EQ(bTreeFetch(&rel->index[0], k0, &key), DB_STS_REL_NO_RECORD);
  EXPECT_EQ(bTreeFetch(&rel->index[1], k1, &key), DB_STS_REL_NO_RECORD);
  // When the row itself is not found, the strict and the lenient form answer alike. They differ
  // only when a row is found but one of its other index entries is missing.
  EXPECT_EQ(dbRelDeleteRowStrict(DB_REL_LBC_APP_REGION, 1, k1), DB_STS_REL_NO_RECORD);
  EXPECT_EQ(dbRelDeleteRowLenient(DB_REL_LBC_APP_REGION, 1, k1), DB_STS_REL_NO_RECORD);
  EXPECT_TRUE(imdbtest::freeSpaceConsistent());
}

TEST_F(ImdbRel, StrictDeleteStopsAtAMissingEntryLenientGoesOn) {
  ASSERT_EQ(insertRegion(5, 1, 50, 1), 0);
  ASSERT_EQ(insertRegion(6, 1, 60, 1), 0);
  Relation* rel = dbRel(DB_REL_LBC_APP_REGION);
  const int32_t e5[3] = {1, 50, 1}, e6[3] = {1, 60, 1};
  // Taking the entries out of the tree directly leaves both rows half entered: the "lbc" index
  // still finds them, the "entity" index does not, and recordCount stays at 2.
  ASSERT_EQ(bTreeDelete(&rel->index[1], e5), 0);
  ASSERT_EQ(bTreeDelete(&rel->index[1], e6), 0);
  const int32_t k5[2] = {5, 1}, k6[2] = {6, 1};
  // The strict form passes on the status of the missing entry and does not lower the row count.
  EXPECT_EQ(dbRelDeleteRowStrict(DB_REL_LBC_APP_REGION, 0, k5), DB_STS_REL_NO_RECORD);
  EXPECT_EQ(rel->recordCount, 2);
  EXPECT_EQ(dbRelDeleteRowLenient(DB_REL_LBC_APP_REGION, 0, k6), 0);
  EXPECT_EQ(rel->recordCount, 1);
  RecordKey key;
  EXPECT_EQ(bTreeFetch(&rel->index[0], k6, &key), DB_STS_REL_NO_RECORD);
}

TEST_F(ImdbRel, PrefixDeletes) {
  // Fifteen rows, five for each lbc, with entity ids 11 to 15, 21 to 25 and 31 to 35.
  for (int32_t lbc = 1; lbc <= 3; ++lbc)
    for (int32_t sub = 1; sub <= 5; ++sub) ASSERT_EQ(insertRegion(lbc, lbc == 2 ? 9 : 1, 10 * lbc + sub, sub), 0);
  Relation* rel = dbRel(DB_REL_LBC_APP_REGION);
  // Only the first component takes part in the match. The second holds the smallest integer, so
  // the key sorts before the rows of its lbc. A prefix that matches nothing gives 0, unlike the
  // deletion of a single missing row.
  const int32_t none[2] = {7, INT32_MIN};
  EXPECT_EQ(dbRelDeleteRowsStrict(DB_REL_LBC_APP_REGION, 0, 1, none), 0);
  EXPECT_EQ(rel->recordCount, 15);
  const int32_t two[2] = {2, INT32_MIN};
  EXPECT_EQ(dbRelDeleteRowsStrict(DB_REL_LBC_APP_REGION, 0, 1, two), 0);
  EXPECT_EQ(rel->recordCount, 10);
  const int32_t probe[1] = {2};
  EXPECT_TRUE(walkAll(DB_REL_LBC_APP_REGION, 0, 1, probe).empty());
  EXPECT_EQ(walkAll(DB_REL_LBC_APP_REGION, 0, 0, nullptr).size(), 10u);
  // Only the rows of lbc 3 whose entity id (offset 8) is 33.
  const int32_t three[1] = {3};
  // Entity 33 is 10 * 3 + 3, the row with non-stored value 3, so one of the five rows of lbc 3
  // goes and four remain.
  const int32_t filterValues[1] = {33}, filterOffsets[1] = {8};
  EXPECT_EQ(dbRelDeleteRowsWhere(DB_REL_LBC_APP_REGION, 0, 1, three, 1, filterValues, filterOffsets), 0);
  EXPECT_EQ(rel->recordCount, 9);
  auto left = walkAll(DB_REL_LBC_APP_REGION, 0, 1, three);
  ASSERT_EQ(left.size(), 4u);
  // The second component of an "lbc" key is the non-stored value, which identifies the deleted row
  // here.
  for (auto& k : left) EXPECT_NE(k[1], 3);
  EXPECT_EQ(walkAll(DB_REL_LBC_APP_REGION, 0, 1, probe).size(), 0u);
  const int32_t one[1] = {1};
  EXPECT_EQ(walkAll(DB_REL_LBC_APP_REGION, 0, 1, one).size(), 5u);
  EXPECT_TRUE(imdbtest::freeSpaceConsistent());
}

TEST_F(ImdbRel, RelationsOfIndexesOnlyKeepNoRecord) {
  const int rel = DB_REL_LBC_MARKER_IN_MARKER;
  // Pages that exist before the insertions are left out of the check below; those added by them
  // must all have the size of an index page.
  const int32_t pages = dbPageTable().count;
  // The keys are {1, 1}, {0, 2}, {1, 3}, {0, 4}, {1, 5} and {0, 6}. Deleting {1, 3} and then
  // everything under 1 leaves the three with 0.
  for (int32_t i = 1; i <= 6; ++i) {
    const int32_t key[2] = {i % 2, i};
    const void* keys[1] = {key};
    ASSERT_EQ(dbRelInsertRow(rel, keys, nullptr, 0), 0);
  }
  EXPECT_EQ(dbRel(rel)->recordCount, 6);
  for (int32_t p = pages; p < dbPageTable().count; ++p)
    EXPECT_EQ(dbPageTable().entries[p].size, DB_INDEX_PAGE_SIZE) << "no record page";
  const int32_t three[2] = {1, 3};
  EXPECT_EQ(dbRelDeleteRowStrict(rel, 0, three), 0);
  EXPECT_EQ(dbRelDeleteRowStrict(rel, 0, three), DB_STS_REL_NO_RECORD);
  const int32_t odd[2] = {1, INT32_MIN};
  EXPECT_EQ(dbRelDeleteRowsStrict(rel, 0, 1, odd), 0);
  EXPECT_EQ(dbRel(rel)->recordCount, 3);
  const int32_t even[1] = {0};
  EXPECT_EQ(walkAll(rel, 0, 1, even).size(), 3u);
}

TEST_F(ImdbRel, WalksEndWithNoRecord) {
  DbRelWalk walk;
  int32_t key[2];
  // Starting on an empty index already reports the end, so a caller needs no separate test for
  // emptiness.
  EXPECT_EQ(dbRelWalkFirst(&walk, DB_REL_LBC_APP_REGION, 0, 0, nullptr, key, nullptr), DB_STS_REL_NO_RECORD);
  // Integer division puts the values 700 to 799 under lbc 7, exactly 100 rows, which the walk must
  // return in ascending order. The highest lbc is 2000 / 100 = 20, so the probe 99 lies behind the
  // last key.
  for (int32_t i = 1; i <= 2000; ++i) ASSERT_EQ(insertRegion(i / 100, 1, i, i), 0);
  const int32_t probe[1] = {7};
  auto rows = walkAll(DB_REL_LBC_APP_REGION, 0, 1, probe);
  ASSERT_EQ(rows.size(), 100u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][0], 7);
    EXPECT_EQ(rows[i][1], 700 + static_cast<int32_t>(i));
  }
  EXPECT_EQ(walkAll(DB_REL_LBC_APP_REGION, 0, 0, nullptr).size(), 2000u);
  const int32_t above[1] = {99};
  EXPECT_TRUE(walkAll(DB_REL_LBC_APP_REGION, 0, 1, above).empty());
  // A walk that was never started has nothing to continue.
  DbRelWalk fresh{};
  fresh.relation = DB_REL_LBC_APP_REGION;
  fresh.position = {-1, 0};
  EXPECT_EQ(dbRelWalkNext(&fresh, key, nullptr), DB_STS_REL_NO_RECORD);
}

TEST_F(ImdbRel, KeyTypeOrders) {
  BTreeCompare real = dbRelCompareForKeyType(DB_KEY_REAL_INT);
  struct RealInt {
    float r;
    int32_t i;
  };
  // The real decides first and the integer only breaks ties: a comes before b because 7 < 9, while
  // b comes before c although 9 > 1.
  const RealInt a{1.5f, 7}, b{1.5f, 9}, c{2.0f, 1}, d{-3.0f, 100};
  EXPECT_LT(real(&a, &b), 0);
  EXPECT_LT(real(&b, &c), 0);
  EXPECT_LT(real(&a, &c), 0);
  EXPECT_GT(real(&a, &d), 0);
  EXPECT_EQ(real(&a, &a), 0);
  BTreeCompare text = dbRelCompareForKeyType(DB_KEY_TEXT);
  // The first differing character decides, and a text that is the beginning of another sorts
  // before it. Length alone does not matter, as "b" against "ABC" shows.
  EXPECT_LT(text("ABC", "ABD"), 0);
  EXPECT_LT(text("AB", "ABC"), 0);
  EXPECT_GT(text("b", "ABC"), 0);
  BTreeCompare three = dbRelCompareForKeyType(DB_KEY_INT3);
  // The values need a true signed comparison. Taken as unsigned, -5 would sort after 2, and
  // subtracting INT32_MIN from 1 would overflow and could give the wrong sign.
  const int32_t x[3] = {1, -5, 9}, y[3] = {1, 2, 0}, z[3] = {INT32_MIN, 0, 0};
  EXPECT_LT(three(x, y), 0);
  EXPECT_GT(three(y, z), 0);
  EXPECT_EQ(dbRelCompareForKeyType(6), nullptr);
  // In a relation: the "xyz" index of points orders by real, then id.
  Relation* point = dbRel(DB_REL_POINT);
  // Entered in descending order, so that the first key read back can be a, with integer 7, only if
  // the index sorts them. The data is of no interest here; x merely supplies the 8 bytes.
  ASSERT_EQ(bTreeInsert(&point->index[2], &c, &x), 0);
  ASSERT_EQ(bTreeInsert(&point->index[2], &b, &x), 0);
  ASSERT_EQ(bTreeInsert(&point->index[2], &a, &x), 0);
  RealInt first;
  ASSERT_EQ(bTreeFirst(&point->index[2], &first, nullptr), 0);
  EXPECT_EQ(first.i, 7);
}

TEST_F(ImdbRel, IdAndLabelConventions) {
  const int rel = DB_REL_PLANES;
  int32_t highest = -1;
  ASSERT_EQ(dbRelHighestId(rel, &highest), 0);
  EXPECT_EQ(highest, 0);
  // Performs the steps of an insertion one by one. The label has to be in the record before the id
  // and label are assigned, and both have to be final before the index entries are made from them.
  // A label of 0 asks for the next free one, any other is kept.
  auto enter = [&](int32_t label) {
    RecordKey key;
    int32_t* record = nullptr;
    EXPECT_EQ(dbAllocRecord(rel, &key, reinterpret_cast<void**>(&record), 0), 0);
    record[1] = label;
    EXPECT_EQ(dbRelAssignIdLabel(rel, record), 0);
    EXPECT_EQ(dbRelEnterIdLabel(rel, record, key), 0);
    ++dbRel(rel)->recordCount;
    return std::vector<int32_t>{record[0], record[1]};
  };
  EXPECT_EQ(enter(0), (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(enter(10), (std::vector<int32_t>{2, 10}));
  // The next label follows the highest one in use, 10 + 1 = 11, and not the number of rows.
  EXPECT_EQ(enter(0), (std::vector<int32_t>{3, 11}));
  EXPECT_EQ(enter(500), (std::vector<int32_t>{4, 500}));
  EXPECT_EQ(dbRel(rel)->highestLabel, 500);
  EXPECT_EQ(dbRel(rel)->latestLabel, 500);
  // A label below the highest is accepted and becomes the latest, but leaves the highest at 500.
  EXPECT_EQ(enter(5), (std::vector<int32_t>{5, 5}));
  EXPECT_EQ(dbRel(rel)->highestLabel, 500);
  EXPECT_EQ(dbRel(rel)->latestLabel, 5);
  int32_t id = 0;
  RecordKey key;
  ASSERT_EQ(dbRelFindByLabel(rel, 10, &id, &key), 0);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(dbRelFindByLabel(rel, 12, &id, &key), DB_STS_REL_NO_RECORD);
  // Removal clears the caches; they are read back from the indexes.
  const int32_t last[2] = {5, 5};
  ASSERT_EQ(dbRelRemoveIdLabel(rel, last), 0);
  // Here -1 means that the value is not known, as opposed to 0 for a relation without rows. The
  // next query finds 4 in the index and the commit below saves it.
  EXPECT_EQ(dbRel(rel)->highestId, -1);
  ASSERT_EQ(dbRelHighestId(rel, &highest), 0);
  EXPECT_EQ(highest, 4);
  ASSERT_EQ(dbRelHighestLabel(rel, &highest), 0);
  EXPECT_EQ(highest, 500);
  // The caches and the indexes survive a commit and a reopen.
  ASSERT_EQ(DbCommit(), 0);
  reopen();
  EXPECT_EQ(dbRel(rel)->highestId, 4);
  ASSERT_EQ(dbRelFindByLabel(rel, 11, &id, &key), 0);
  EXPECT_EQ(id, 3);
  // Id 5 was freed by the removal and is given out again, because ids continue from the highest
  // present one. The label goes on from 500.
  EXPECT_EQ(enter(0), (std::vector<int32_t>{5, 501}));
}

TEST_F(ImdbRel, CadModelFoundByNamePrefix) {
  int id = -1;
  EXPECT_EQ(pdmFindCadModelByName(DB_EMBEDDED_MODEL_NAME, &id), DB_STS_REL_NO_RECORD);
  const char* names[] = {"bracket.x_t", DB_EMBEDDED_MODEL_NAME};
  // The wanted model is entered second, with id 8, so the search has to pass over a record that
  // does not match.
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t modelId = 7 + i;
    const void* keys[1] = {&modelId};
    char* record = nullptr;
    ASSERT_EQ(dbRelInsertRow(DB_REL_CAD_MODEL, keys, reinterpret_cast<void**>(&record), 0), 0);
    // The id index of this relation lists no key fields, so the insertion cannot fill the record
    // from the key. The id and the name behind it are written by hand.
    std::memcpy(record, &modelId, 4);
    std::strncpy(record + 4, names[i], 512);
  }
  EXPECT_EQ(pdmFindCadModelByName(DB_EMBEDDED_MODEL_NAME, &id), 0);
  EXPECT_EQ(id, 8);
  EXPECT_EQ(pdmFindCadModelByName("no such model name......", &id), DB_STS_REL_NO_RECORD);
  // The session finds the embedded-geometry model when it opens.
  ASSERT_EQ(DbCommit(), 0);
  reopen();
  EXPECT_EQ(DbGetEmbeddedModelId(), 8);
}

TEST_F(ImdbRel, MethodsDefaultsAndTriggers) {
  // Unless replaced, the hooks do nothing and report success, even for a null record. The default
  // allocate takes a record of the relation's size, 64 bytes for lbc, and leaves the key alone for
  // a relation without records.
  const RelationMethods* m = dbRelMethods(DB_REL_LBC);
  ASSERT_NE(m, nullptr);
  RecordKey key{0, 0};
  EXPECT_EQ(m->insert(&key), 0);
  EXPECT_EQ(m->afterDelete(nullptr), 0);
  ASSERT_EQ(m->allocate(0, &key), 0);
  EXPECT_GT(key.page, 0);
  EXPECT_EQ(imdbtest::blockBody(key), 64);
  RecordKey none{0, 0};
  EXPECT_EQ(dbRelMethods(DB_REL_EMBEDDINGS)->allocate(0, &none), 0);
  EXPECT_EQ(none.page, 0);
  EXPECT_EQ(dbRelMethods(43), nullptr);

  // Static, because the hooks are plain function pointers and their lambdas cannot capture a local
  // variable. It outlives the test, so it is cleared before use.
  static std::vector<std::string> calls;
  calls.clear();
  RelationMethods own{};
  own.beforeInsert = [](void*) {
    calls.push_back("5");
    return 0;
  };
  own.afterInsert = [](void*) {
    calls.push_back("4");
    return 0;
  };
  own.beforeDelete = [](void*) {
    calls.push_back("7");
    return 0;
  };
  // The first integer of the record is the lbc id. Refusing 99 shows that a status from this hook
  // reaches the caller of the deletion.
  own.afterDelete = [](void* r) {
    calls.push_back("6");
    return *static_cast<int32_t*>(r) == 99 ? 13000777 : 0;
  };
  dbRelSetMethods(DB_REL_LBC, own);
  const int32_t id = 1, refused = 99;
  const void* keys1[1] = {&id};
  const void* keys99[1] = {&refused};
  ASSERT_EQ(dbRelInsertRow(DB_REL_LBC, keys1, nullptr, 0), 0);
  ASSERT_EQ(dbRelInsertRow(DB_REL_LBC, keys99, nullptr, 0), 0);
  ASSERT_EQ(dbRelDeleteRowStrict(DB_REL_LBC, 0, &id), 0);
  EXPECT_EQ(dbRelDeleteRowStrict(DB_REL_LBC, 0, &refused), 13000777);
  EXPECT_EQ(calls, (std::vector<std::string>{"5", "4", "5", "4", "7", "6", "7", "6"}));
  // Row 99 is still counted after the refused deletion, and the last line can delete it once the
  // default methods are back.
  EXPECT_EQ(dbRel(DB_REL_LBC)->recordCount, 1);
  dbRelResetMethods();
  EXPECT_EQ(dbRelDeleteRowStrict(DB_REL_LBC, 0, &refused), 0);
}

}  // namespace
