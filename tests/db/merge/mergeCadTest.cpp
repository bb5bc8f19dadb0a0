// CAD models, model tags, property values and FE geometry associations of the
// merge database, written into a second database by the open database's engine.
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/pp/propvalue.h"
#include "db/fem/group/dbgroup.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbcad.h"
#include "db/merge/dbmerge.h"
#include "db/merge/dbmergecad.h"
#include "db/util/dbsession.h"
#include "tests/db/util/imdb/imdbTestUtil.h"
#include "tests/db/merge/mergeTestUtil.h"
#include "utilities/memory/mem.h"

namespace {

// Fills a second database with CAD models, entity tags, nodes and property values, merges it, and
// reads the rows back through the pdmMerge functions. SetUp does all the writing before
// mergeOther, and the tests only read. Much of the data is chosen to sit next to a key that a test
// asks for but that has no row, so a lookup that slides to a neighbouring entry gives a wrong
// answer. Arrays of property values returned by the reader belong to the test, which frees them.
class MergeCadTest : public misctest::MergeSession {
 protected:
  static void addCadModel(int32_t id, const char* name, int32_t kind) {
    RecordKey key{0, 0};
    char* record = nullptr;
    ASSERT_EQ(dbAllocRecord(DB_REL_CAD_MODEL, &key, reinterpret_cast<void**>(&record), 0), 0);
    std::memcpy(record, &id, 4);
    // strncpy fills the rest of the field with zeros after a short name, but writes no terminator
    // when the name takes the whole field, as model 12's does.
    std::strncpy(record + DB_CAD_MODEL_NAME, name, DB_CAD_MODEL_NAME_BYTES);
    std::memcpy(record + DB_CAD_MODEL_CODE, &kind, 4);
    // The record is filled by hand, so its key has to be entered under the model id separately.
    ASSERT_EQ(mDbAddCadModelId(id, key), 0);
  }

  void SetUp() override {
    imdbtest::ImdbSession::SetUp();
    openOther("merge_cad.db");
    addCadModel(3, "BRACKET", 101254);
    // Trailing blanks, a longer name with the same start and a leading blank are the inputs for
    // the name lookup cases.
    addCadModel(5, "PANEL   ", 101867);
    addCadModel(8, "PANELS", 101867);
    addCadModel(9, " LEAD", 101867);
    // A name that fills its whole field, without a terminator.
    addCadModel(12, std::string(DB_CAD_MODEL_NAME_BYTES, 'N').c_str(), 4321);
    ASSERT_EQ(mDbAddEntityModelTag(3, 17, 40), 0);
    ASSERT_EQ(mDbAddEntityModelTag(3, 17, 42), 0);
    ASSERT_EQ(mDbAddEntityModelTag(3, 18, 41), 0);
    // Node 8 on curve 5; node 3 without geometry (the index's next entry is node 8's).
    const int refs[2] = {0, 0};
    const float xyz[6] = {0, 0, 0, 1, 1, 1};
    int ids[2] = {3, 8}, duplicate = 0;
    ASSERT_EQ(DbCreateGroupByName("G"), 0);
    int group = 0;
    ASSERT_EQ(DbFGetGroupIdByName("G", &group), 0);
    ASSERT_EQ(DbFCreateNodes(2, refs, refs, xyz, group, ids, &duplicate), 0);
    const float at[3] = {0.25f, 0, 0};
    ASSERT_EQ(mDbSetNodeGeometry(8, 2, 5, at, RecordKey{0, 0}), 0);
    ASSERT_EQ(mDbSetNodeAnalysisIds(8, 11, 12), 0);
    // Region 2 without values, region 4 with two (entered in reverse order).
    const float reals[3] = {1.5f, 2.5f, 3.5f};
    char text[32] = {};
    // The 31 characters leave the last byte of the zeroed 32-byte buffer as the terminator, so
    // this is the longest text that still compares as a string.
    std::memcpy(text, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", 31);
    ASSERT_EQ(DbCreatePhysPropValue(4, 20, 6, 3, 0, reals, text, 0, 2, 9), 0);
    ASSERT_EQ(DbCreatePhysPropValue(4, 10, 0, 1, 77, reals, text, 8, 0, 0), 0);
    // Region 6: a stored record of 8 bytes in place of a row of 80.
    {
      RecordKey key{0, 0};
      char* record = nullptr;
      ASSERT_EQ(dbAllocRecord(DB_REL_PHYS_PROP_VALUE, &key, reinterpret_cast<void**>(&record), 8), 0);
      const int32_t rowKey[2] = {6, 1};
      std::memcpy(record, rowKey, sizeof rowKey);
      // The row is entered in the index directly, so region 6 has a key that leads to a record too
      // short to be read as a row.
      ASSERT_EQ(bTreeInsert(&dbRel(DB_REL_PHYS_PROP_VALUE)->index[0], rowKey, &key), 0);
    }
    mergeOther();
  }
};

TEST_F(MergeCadTest, CadModelWalkAndLookupsByKindAndName) {
  std::vector<int> ids;
  int id = 0;
  for (int st = pdmMergeGetFirstCadModel(&id); st == 0; st = pdmMergeGetNextCadModel(&id)) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{3, 5, 8, 9, 12}));
  EXPECT_EQ(pdmMergeGetNextCadModel(&id), PDM_MERGE_STS_NO_CAD_MODEL);
  const void* record = nullptr;
  ASSERT_EQ(pdmMergeGetCadModelReadKeyId(8, &record), 0);
  EXPECT_STREQ(static_cast<const char*>(record) + DB_CAD_MODEL_NAME, "PANELS");
  int32_t ref[2];
  // Id 4 lies between the stored 3 and 5 and must not be answered by either.
  EXPECT_EQ(pdmMergeFindCadModel(4, ref), PDM_MERGE_STS_NO_CAD_MODEL);
  char name[16] = {};
  ASSERT_EQ(pdmMergeGetCadModelNameByKind(101867, name, sizeof name), 0);
  // Models 5, 8 and 9 share this kind; the name of 5 comes back, with its trailing blanks kept.
  EXPECT_STREQ(name, "PANEL   ");
  EXPECT_EQ(pdmMergeGetCadModelNameByKind(5, name, sizeof name), PDM_MERGE_STS_NO_CAD_MODEL);
  // A caller's length beyond the name field: the copy ends with the field
  // (the model kind that follows it is not copied) and zeros fill the rest.
  std::vector<char> wide(DB_CAD_MODEL_NAME_BYTES + 40, 'x');
  ASSERT_EQ(pdmMergeGetCadModelNameByKind(4321, wide.data(), static_cast<int>(wide.size())), 0);
  EXPECT_EQ(std::string(wide.data(), DB_CAD_MODEL_NAME_BYTES), std::string(DB_CAD_MODEL_NAME_BYTES, 'N'));
  EXPECT_EQ(std::string(wide.data() + DB_CAD_MODEL_NAME_BYTES, 40), std::string(40, '\0'));
  struct Case {
    int kind;
    const char* name;
    int status;
    int id;
  };
  // The expected results fit a comparison that ends at the first blank on both sides: "PANEL  xyz"
  // finds "PANEL   ", and " " finds " LEAD" because nothing precedes either blank. What comes
  // before the blank must match whole, so "PANE" finds nothing, and the kind must match too.
  const Case cases[] = {
      {101867, "PANEL", 0, 5},        {101867, "PANEL  xyz", 0, 5}, {101867, "PANELS ", 0, 8},
      {101254, "PANEL", 13000133, 0}, {101254, "BRACKET", 0, 3},    {101867, " ", 0, 9},
      {101867, "PANE", 13000133, 0},
  };
  for (const Case& c : cases) {
    int found = 0;
    EXPECT_EQ(pdmMergeGetCadModelIdByName(c.kind, c.name, &found), c.status) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(found, c.id) << c.name;
    }
  }
}

TEST_F(MergeCadTest, ModelTagsOfOneEntity) {
  int tag = 0;
  ASSERT_EQ(pdmMergeGetFirstModelTagOfEntity(3, 17, &tag), 0);
  EXPECT_EQ(tag, 40);
  ASSERT_EQ(pdmMergeGetNextModelTagOfEntity(&tag), 0);
  EXPECT_EQ(tag, 42);
  // The walk stays within entity (3, 17): it skips tag 41 and does not run on into (3, 18), which
  // holds it.
  EXPECT_EQ(pdmMergeGetNextModelTagOfEntity(&tag), 13000213);
  // No tag is stored for 16, and the entries of 17 that follow must not be taken for it.
  EXPECT_EQ(pdmMergeGetFirstModelTagOfEntity(3, 16, &tag), 13000213);
  const void* record = nullptr;
  EXPECT_EQ(pdmMergeGetCadModelTagReadKeyId(40, &record), 13000213);
}

TEST_F(MergeCadTest, PropertyValuesOfARegionInPropertyOrder) {
  EXPECT_EQ(pdmMergeCountPropValues(2), 0);
  // A non-null start value proves that the call itself sets the pointer to null when there are no
  // rows.
  pdmMergePropValueRecord* values = reinterpret_cast<pdmMergePropValueRecord*>(1);
  EXPECT_EQ(pdmMergeGetPropValues(2, 0, &values), 0);
  EXPECT_EQ(values, nullptr);
  ASSERT_EQ(pdmMergeCountPropValues(4), 2);
  ASSERT_EQ(pdmMergeGetPropValues(4, 2, &values), 0);
  EXPECT_EQ(values[0].propertyId, 10);
  EXPECT_EQ(values[0].intValue, 77);
  EXPECT_EQ(values[0].nodeId, 8);
  EXPECT_EQ(values[0].dataType, 1);
  EXPECT_EQ(values[1].propertyId, 20);
  EXPECT_EQ(values[1].materialId, 6);
  EXPECT_EQ(values[1].frameId, 2);
  EXPECT_EQ(values[1].fieldId, 9);
  EXPECT_EQ(values[1].realValues[2], 3.5f);
  EXPECT_STREQ(values[1].charValue, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
  MEM_FREE(7, values);
  // A stored record shorter than a row is no row of its region.
  EXPECT_EQ(pdmMergeCountPropValues(6), 0);
  // Asking for one row although the count is 0 still returns an allocated array, with its row
  // zeroed, and the caller has to free it.
  ASSERT_EQ(pdmMergeGetPropValues(6, 1, &values), 0);
  EXPECT_EQ(values[0].propertyId, 0);
  EXPECT_EQ(values[0].sectionId, 0);
  MEM_FREE(7, values);
}

TEST_F(MergeCadTest, NodeGeometryOfAnotherNodeReadsAsNone) {
  int type = -1, geometry = -1;
  // The nines show that the coordinates are really overwritten with zeros for a node without
  // geometry.
  float at[3] = {9, 9, 9};
  ASSERT_EQ(pdmMergeGetNodeGeometry(3, &type, &geometry, at), 0);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(geometry, 0);
  EXPECT_EQ(at[0], 0.0f);
  ASSERT_EQ(pdmMergeGetNodeGeometry(8, &type, &geometry, at), 0);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(geometry, 5);
  EXPECT_EQ(at[0], 0.25f);
  int analysis = -1, reference = -1;
  ASSERT_EQ(pdmMergeGetNodeAnalysisIds(8, &analysis, &reference), 0);
  EXPECT_EQ(analysis, 11);
  EXPECT_EQ(reference, 12);
  ASSERT_EQ(pdmMergeGetNodeAnalysisIds(3, &analysis, &reference), 0);
  EXPECT_EQ(analysis, 0);
  EXPECT_EQ(reference, 0);
  // No element was created here, yet the call returns 0 and reports type 0, so the status does not
  // tell whether geometry exists.
  ASSERT_EQ(pdmMergeGetElementGeometry(1, &type, &geometry), 0);
  EXPECT_EQ(type, 0);
}

}  // namespace
