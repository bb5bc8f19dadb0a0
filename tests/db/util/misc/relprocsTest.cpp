// Procedures of the labelled-entity and info relations under their stored
// relation numbers, and the do-nothing procedures of the other relations.
#include "db/util/dbrelprocs.h"

#include <cstring>
#include <string>
#include <vector>

#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "db/util/dbresdisp.h"
#include "tests/db/util/misc/miscTestUtil.h"

namespace {

class RelProcsTest : public imdbtest::ImdbSession {
 protected:
  void SetUp() override {
    imdbtest::ImdbSession::SetUp();
    dbInstallGeometryMethods();
    dbResDispInstallMethods();
  }
  // A labelled record entered with the given label; its key.
  static RecordKey enterLabelled(int32_t label) {
    RecordKey key{0, 0};
    EXPECT_EQ(DbLabelledAlloc(8, &key), 0);
    int32_t* record = nullptr;
    EXPECT_EQ(dbAddressForWrite(key, &record), 0);
    record[1] = label;
    EXPECT_EQ(DbLabelledEnter(&key), 0);
    return key;
  }
  static std::vector<int32_t> idAndLabel(RecordKey key) {
    const int32_t* record = nullptr;
    EXPECT_EQ(dbAddressForRead(key, &record), 0);
    return {record[0], record[1]};
  }
  // An info record with entries of the given keys, its id written as the
  // writer does (largest + 1); entered when `enter`.
  static RecordKey infoRecord(std::vector<std::pair<int32_t, int32_t>> keys, bool enter, int32_t id = 0) {
    const int32_t count = static_cast<int32_t>(keys.size());
    const int32_t bytes = DB_RESDISP_VECTOR_ENTRY_OFFSET + DB_RESDISP_VECTOR_ENTRY_BYTES * count;
    RecordKey key{0, 0};
    EXPECT_EQ(DbInfoAlloc(bytes, &key), 0);
    char* record = nullptr;
    EXPECT_EQ(dbAddressForWrite(key, &record), 0);
    std::memset(record, 0, static_cast<size_t>(bytes));
    if (id == 0) {
      EXPECT_EQ(dbRelHighestId(DB_REL_INFO, &id), 0);
      ++id;
    }
    std::memcpy(record + DB_RESDISP_ID_OFFSET, &id, 4);
    std::memcpy(record + DB_RESDISP_VECTOR_COUNT_OFFSET, &count, 4);
    for (int32_t i = 0; i < count; ++i) {
      char* entry = record + DB_RESDISP_VECTOR_ENTRY_OFFSET + DB_RESDISP_VECTOR_ENTRY_BYTES * i;
      std::memcpy(entry, &keys[static_cast<size_t>(i)].first, 4);
      std::memcpy(entry + 4, &keys[static_cast<size_t>(i)].second, 4);
    }
    if (enter) {
      EXPECT_EQ(DbInfoEnter(&key), 0);
    }
    return key;
  }
  // (owner id, entry index) of every info entry under the key.
  static std::vector<int32_t> infoEntries(int32_t w0, int32_t w1) {
    std::vector<int32_t> out;
    int32_t table = 0, index = 0;
    RecordKey key{0, 0};
    for (int st = mDbGetFirstInfo(w0, w1, &table, &index, &key); st == 0; st = mDbGetNextInfo(&table, &index, &key))
      out.insert(out.end(), {table, index});
    return out;
  }
};

TEST_F(RelProcsTest, ProcedureRowsKeepTheStoredRelationNumbers) {
  // The stored table numbers its relations in this order; the labelled-entity
  // and info relations are reached by their own numbers, beside relations 7
  // and 21 which stay the node deformations and the embeddings.
  EXPECT_EQ(std::string(dbRelName(DB_REL_LABELLED)), "mesh_control");
  EXPECT_EQ(std::string(dbRelName(DB_REL_INFO)), "graphics_vector");
  EXPECT_EQ(std::string(dbRelName(7)), "graphics_node_deform");
  EXPECT_EQ(std::string(dbRelName(21)), "embeddings");

  const RelationMethods* labelled = dbRelMethods(DB_REL_LABELLED);
  EXPECT_EQ(labelled->allocate, &DbLabelledAlloc);
  EXPECT_EQ(labelled->insert, &DbLabelledEnter);
  EXPECT_EQ(labelled->remove, &DbLabelledRemove);
  EXPECT_EQ(labelled->release, &DbLabelledFree);
  const RelationMethods* info = dbRelMethods(DB_REL_INFO);
  EXPECT_EQ(info->allocate, &DbInfoAlloc);
  EXPECT_EQ(info->insert, &DbInfoEnter);
  EXPECT_EQ(info->remove, &DbInfoRemove);
  EXPECT_EQ(info->release, &DbInfoFree);
  EXPECT_EQ(info->afterInsert, &DbRelNoHook);

  // The property values have the default row: records allocated by size,
  // nothing else done.
  const RelationMethods* values = dbRelMethods(DB_REL_PHYS_PROP_VALUE);
  for (RelRecordMethod slot : {values->insert, values->remove, values->release}) EXPECT_EQ(slot, &DbRelNoOp);
  for (RelTriggerMethod slot : {values->afterInsert, values->beforeInsert, values->afterDelete, values->beforeDelete,
                                values->reserved8, values->reserved9})
    EXPECT_EQ(slot, &DbRelNoHook);
  RecordKey key{0, 0};
  ASSERT_EQ(values->allocate(0, &key), 0);
  EXPECT_GE(imdbtest::blockBody(key), 80);
  EXPECT_EQ(values->insert(&key), 0);
  EXPECT_EQ(dbRel(DB_REL_PHYS_PROP_VALUE)->recordCount, 0) << "the default insert counts nothing";
  ASSERT_EQ(dbFree(DB_HEAP_ENTITY, key), 0);
}

TEST_F(RelProcsTest, LabelledEntitiesTakeIdsAndLabelsLikeVectors) {
  RecordKey key{0, 0};
  ASSERT_EQ(DbLabelledAlloc(40, &key), 0);
  EXPECT_GE(imdbtest::blockBody(key), 64) << "n + 24 bytes";
  const char* bytes = nullptr;
  ASSERT_EQ(dbAddressForRead(key, &bytes), 0);
  EXPECT_EQ(std::vector<char>(bytes, bytes + 64), std::vector<char>(64, 0)) << "zeroed";
  ASSERT_EQ(DbLabelledFree(&key), 0);
  EXPECT_EQ(DbLabelledAlloc(-1, &key), DB_STS_REL_BAD_ARGUMENT);

  // Label 0 into the empty relation: id 1, label 1.
  const RecordKey first = enterLabelled(0);
  EXPECT_EQ(idAndLabel(first), (std::vector<int32_t>{1, 1}));
  const RecordKey third = enterLabelled(3);
  EXPECT_EQ(idAndLabel(third), (std::vector<int32_t>{2, 3}));
  // A given label above the largest (3) is kept and becomes the largest.
  const RecordKey seventh = enterLabelled(7);
  EXPECT_EQ(idAndLabel(seventh), (std::vector<int32_t>{3, 7}));
  int32_t largest = 0;
  ASSERT_EQ(mDbGetMaxMeshControlLabel(&largest), 0);
  EXPECT_EQ(largest, 7);
  EXPECT_EQ(dbRel(DB_REL_LABELLED)->recordCount, 3);

  // Removing the record of the largest label: the next label comes from the
  // index (3 + 1); ids go on from the largest id.
  RecordKey gone = seventh;
  ASSERT_EQ(DbLabelledRemove(&gone), 0);
  EXPECT_EQ(dbRel(DB_REL_LABELLED)->highestLabel, -1);
  EXPECT_EQ(dbRel(DB_REL_LABELLED)->recordCount, 2);
  ASSERT_EQ(DbLabelledFree(&gone), 0);
  EXPECT_EQ(idAndLabel(enterLabelled(0)), (std::vector<int32_t>{4, 4}));
  RecordKey found{0, 0};
  EXPECT_EQ(mDbFindMeshControl(3, &found), DB_STS_REL_NO_RECORD);
  ASSERT_EQ(mDbFindMeshControl(2, &found), 0);
  EXPECT_EQ(idAndLabel(found), (std::vector<int32_t>{2, 3}));
}

TEST_F(RelProcsTest, InfoEntriesAreKeyedByTheirFirstTwoWords) {
  const RecordKey a = infoRecord({{5, 6}, {7, 8}, {5, 6}}, true);
  const RecordKey b = infoRecord({{7, 8}}, true);
  EXPECT_EQ(dbRel(DB_REL_INFO)->recordCount, 2);
  RecordKey found{0, 0};
  ASSERT_EQ(mDbFindGraphicsVector(2, &found), 0);
  EXPECT_EQ(std::memcmp(&found, &b, sizeof found), 0);
  EXPECT_EQ(infoEntries(5, 6), (std::vector<int32_t>{1, 0, 1, 2}));
  EXPECT_EQ(infoEntries(7, 8), (std::vector<int32_t>{1, 1, 2, 0}));

  RecordKey gone = a;
  ASSERT_EQ(DbInfoRemove(&gone), 0);
  ASSERT_EQ(DbInfoFree(&gone), 0);
  EXPECT_EQ(infoEntries(5, 6), std::vector<int32_t>{});
  EXPECT_EQ(infoEntries(7, 8), (std::vector<int32_t>{2, 0}));
  EXPECT_EQ(dbRel(DB_REL_INFO)->recordCount, 1);

  // A record whose id was never entered: the remove fails and the count stays.
  RecordKey stray = infoRecord({}, false, 40);
  EXPECT_NE(DbInfoRemove(&stray), 0);
  EXPECT_EQ(dbRel(DB_REL_INFO)->recordCount, 1);
  ASSERT_EQ(DbInfoFree(&stray), 0);
}

// The vector relation's procedures: its row holds them; label 0 takes the
// largest label + 1, a larger label becomes the largest, and removing the
// vector of the largest label makes the next enter find it in the index.
TEST_F(RelProcsTest, VectorProceduresNumberAndForget) {
  const RelationMethods* vectors = dbRelMethods(DB_REL_VECTORS);
  EXPECT_EQ(vectors->allocate, &DbVectorAlloc);
  EXPECT_EQ(vectors->insert, &DbVectorEnter);
  EXPECT_EQ(vectors->remove, &DbVectorRemove);
  EXPECT_EQ(vectors->release, &DbVectorFree);
  auto enter = [](int32_t label, RecordKey* key) {
    *key = RecordKey{0, 0};
    EXPECT_EQ(DbVectorAlloc(0, key), 0);
    EXPECT_EQ(DbVectorAlloc(3, key), 0);
    int32_t* record = nullptr;
    EXPECT_EQ(dbAddressForWrite(*key, &record), 0);
    record[1] = label;
    return DbVectorEnter(key);
  };
  RecordKey a, b, c, d;
  ASSERT_EQ(enter(0, &a), 0);
  EXPECT_EQ(idAndLabel(a), (std::vector<int32_t>{1, 1}));
  ASSERT_EQ(enter(3, &b), 0);
  ASSERT_EQ(enter(7, &c), 0);
  EXPECT_EQ(idAndLabel(c), (std::vector<int32_t>{3, 7}));
  EXPECT_EQ(dbRel(DB_REL_VECTORS)->recordCount, 3);
  ASSERT_EQ(DbVectorRemove(&c), 0);
  ASSERT_EQ(DbVectorFree(&c), 0);
  EXPECT_EQ(dbRel(DB_REL_VECTORS)->recordCount, 2);
  RecordKey found{0, 0};
  EXPECT_EQ(mDbFindVectorByLabel(7, &found), DB_STS_VECTOR_NOT_FOUND);
  ASSERT_EQ(enter(0, &d), 0);
  EXPECT_EQ(idAndLabel(d), (std::vector<int32_t>{4, 4}));  // the largest label 3 + 1; the id cache kept 3
  // A record without its block is refused after its index entries are made.
  RecordKey bare{0, 0};
  ASSERT_EQ(DbVectorAlloc(0, &bare), 0);
  EXPECT_NE(DbVectorEnter(&bare), 0);
  for (RecordKey* k : {&a, &b, &d}) {
    ASSERT_EQ(DbVectorRemove(k), 0);
    ASSERT_EQ(DbVectorFree(k), 0);
  }
}

}  // namespace
