// Fields of the merge database by definition type, written into a second
// database through the open database's access functions.
#include <string>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fem/group/dbgroup.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbfieldval.h"
#include "db/merge/dbmerge.h"
#include "db/merge/dbmergefield.h"
#include "db/util/dbsession.h"
#include "tests/db/util/imdb/imdbTestUtil.h"
#include "tests/db/merge/mergeTestUtil.h"

namespace {

class MergeFieldTest : public misctest::MergeSession {
 protected:
  // A field of the given definition type; table fields get x values 1..nx.
  int create(const char* name, int type, int entity, int defn, int nvar, int ivar1, int nx, const char* fn = "") {
    std::vector<float> x(static_cast<size_t>(nx) + 1), vals(64, 0.0f);
    for (int i = 0; i < nx; ++i) x[static_cast<size_t>(i)] = static_cast<float>(i + 1);
    int id = 0;
    EXPECT_EQ(dbCreateField(&id, name, 0, type, entity, 0, 0, 0, -1, defn, nvar, ivar1, 0, 0, 8, 1, 1, fn, "", "", 0, 0,
                            0, nx, nx ? 1 : 0, nx ? 1 : 0, nullptr, x.data(), x.data(), x.data(), vals.data()),
              0)
        << name;
    return id;
  }

  void SetUp() override {
    imdbtest::ImdbSession::SetUp();
    openOther("merge_fields.db");
    plain_ = create("PLAIN", 0, 0, 4, 0, 0, 0);
    function_ = create("FUNC", 0, 0, 0, 0, 0, 0, "'X*2'");
    // Stored vector values on nodes with an independent-variable table of 5 x values.
    stored_ = create("STORED", 1, 123, 1, 2, 7, 5);
    KdbRef<Field> f;
    ASSERT_TRUE(Field::lookup(f, stored_).isOk());
    ASSERT_TRUE(f->set_fieldDefnType(3).isOk());
    ASSERT_TRUE(f.update().isOk());
    ASSERT_EQ(DbCreateGroupByName("G"), 0);
    int group = 0;
    ASSERT_EQ(DbFGetGroupIdByName("G", &group), 0);
    const int refs[3] = {0, 0, 0};
    const float xyz[9] = {};
    int made[3] = {4, 5, 9}, duplicate = 0;
    ASSERT_EQ(DbFCreateNodes(3, refs, refs, xyz, group, made, &duplicate), 0);
    const int32_t nodes[2] = {4, 9};
    std::vector<float> values(30);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i);
    ASSERT_EQ(mDbPutNodeResults(stored_, 1, 2, 5, nodes, values.data()), 0);
    // Rows of a larger key only.
    const int32_t other[1] = {5};
    ASSERT_EQ(mDbPutNodeResults(stored_ + 100, 0, 1, 1, other, values.data()), 0);
    // The same layout whose rows hold one point only, two rows on one page.
    short_ = create("SHORT", 1, 123, 1, 2, 7, 5);
    ASSERT_TRUE(Field::lookup(f, short_).isOk());
    ASSERT_TRUE(f->set_fieldDefnType(3).isOk());
    ASSERT_TRUE(f.update().isOk());
    const std::vector<float> onePoint = {-1, -2, -3, -4, -5, -6};
    ASSERT_EQ(mDbPutNodeResults(short_, 1, 2, 1, nodes, onePoint.data()), 0);
    general_ = create("GENERAL", 0, 0, 5, 0, 0, 0);
    mergeOther();
  }
  int plain_ = 0, function_ = 0, stored_ = 0, short_ = 0, general_ = 0;
};

TEST_F(MergeFieldTest, DefinitionTypesGiveTheirData) {
  pdmMergeFieldRecord* f = nullptr;
  ASSERT_EQ(pdmMergeGetField(plain_, &f), 0);
  EXPECT_EQ(f->dataCount, 0);
  EXPECT_EQ(f->data, nullptr);
  EXPECT_EQ(f->frameId, -1);
  pdmMergeFreeField(f);

  ASSERT_EQ(pdmMergeGetFieldByName("FUNC", &f), 0);
  ASSERT_EQ(f->dataCount, 1);
  EXPECT_STREQ(static_cast<const pdmMergeFieldFunctionRecord*>(f->data)->texts[0], "'X*2'");
  pdmMergeFreeField(f);

  ASSERT_EQ(pdmMergeGetField(general_, &f), 0);
  EXPECT_EQ(f->dataCount, 0);
  pdmMergeFreeField(f);
  pdmMergeFreeField(nullptr);
}

TEST_F(MergeFieldTest, StoredVectorValuesTakeTheCompanionTablesPoints) {
  pdmMergeFieldRecord* f = nullptr;
  ASSERT_EQ(pdmMergeGetField(stored_, &f), 0);
  ASSERT_EQ(f->definitionType, 3);
  ASSERT_NE(f->companion, nullptr);
  const auto* table = static_cast<const pdmMergeFieldTableRecord*>(f->companion->data);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->xCount, 5);
  EXPECT_EQ(table->x[4], 5.0f);
  EXPECT_EQ(f->companion->nvar, 1);
  ASSERT_EQ(f->dataCount, 2);
  const auto* v = static_cast<const pdmMergeFemValueRecord*>(f->data);
  EXPECT_EQ(v[0].nodeId, 4);
  EXPECT_EQ(v[1].nodeId, 9);
  // 5 points of 3 components each: record 1 starts at the 16th value.
  EXPECT_EQ(v[1].values - v[0].values, 15);
  EXPECT_EQ(v[0].values[14], 14.0f);
  EXPECT_EQ(v[1].values[0], 15.0f);
  EXPECT_EQ(v[1].values[14], 29.0f);
  pdmMergeFreeField(f);
  // A key whose rows are absent counts none even with a larger key present.
  EXPECT_EQ(pdmMergeCountFemNodeRows(general_ + 1), 0);
  EXPECT_EQ(pdmMergeCountFemNodeRows(stored_ + 100), 1);
  EXPECT_EQ(pdmMergeCountFemElemRows(stored_), 0);
}

TEST_F(MergeFieldTest, RowsShorterThanTheCompanionTableGiveZerosBeyondTheirValues) {
  pdmMergeFieldRecord* f = nullptr;
  ASSERT_EQ(pdmMergeGetField(short_, &f), 0);
  ASSERT_EQ(f->dataCount, 2);
  const auto* v = static_cast<const pdmMergeFemValueRecord*>(f->data);
  // Each row holds one point of three components; the record has room for
  // five points, and the four the row does not hold read as zeros.
  for (int r = 0; r < 2; ++r) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(v[r].values[k], -(3.0f * r + k + 1)) << r << " " << k;
    for (int k = 3; k < 15; ++k) EXPECT_EQ(v[r].values[k], 0.0f) << r << " " << k;
  }
  EXPECT_EQ(v[0].nodeId, 4);
  EXPECT_EQ(v[1].nodeId, 9);
  pdmMergeFreeField(f);
}

TEST_F(MergeFieldTest, WalkAndMissingFields) {
  EXPECT_EQ(pdmMergeCountFields(), 5);
  EXPECT_EQ(pdmMergeMinFieldId(), plain_);
  EXPECT_EQ(pdmMergeMaxFieldId(), general_);
  ASSERT_EQ(pdmMergeFirstField(), 0);
  std::vector<int> ids;
  while (pdmMergeFieldRecord* f = pdmMergeNextField()) {
    ids.push_back(f->id);
    pdmMergeFreeField(f);
  }
  EXPECT_EQ(ids, (std::vector<int>{plain_, function_, stored_, short_, general_}));
  char name[32];
  EXPECT_EQ(pdmMergeNextFieldName(name), 1);
  pdmMergeFieldRecord* f = reinterpret_cast<pdmMergeFieldRecord*>(1);
  EXPECT_EQ(pdmMergeGetField(999, &f), PDM_MERGE_STS_NO_FIELD);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(pdmMergeGetFieldByName("NONE", &f), PDM_MERGE_STS_NO_FIELD);
}

}  // namespace
