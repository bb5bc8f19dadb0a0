// Section, layer and element positions with reuse of equal rows, and the
// layers a result type has in a result case.
#include "db/results/resaccess/respos.h"

#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "db/results/resaccess/resdatabulk.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resaccess/sumresinfo.h"
#include "tests/db/fa/lc/lctest.h"
#include "utilities/memory/mem.h"

namespace {

class ResPosTest : public lctest::LcDbTest {
 protected:
  // Packs the labels into consecutive 80-character fields, so the second label starts at offset
  // 80. No label may be longer than that. Each label takes two entries of coords, and all
  // positions get coordinate type 1.
  static std::vector<int> sections(const std::vector<std::string>& labels, const std::vector<float>& coords) {
    std::string fields;
    for (const std::string& l : labels) fields += l + std::string(80 - l.size(), ' ');
    std::vector<int> types(labels.size(), 1), ids(labels.size(), -1);
    EXPECT_EQ(DbFCreateSectPos(static_cast<int>(labels.size()), fields.data(), types.data(), coords.data(), ids.data()),
              0);
    return ids;
  }
  // Each position has four coordinates, so the number of positions follows from the size of
  // coords: 12 floats make three positions. All of them share the one type.
  static std::vector<int> elementPositions(int type, const std::vector<float>& coords) {
    std::vector<int> ids(coords.size() / 4, -1);
    EXPECT_EQ(DbFCreateElemPositions(static_cast<int>(ids.size()), type, coords.data(), ids.data()), 0);
    return ids;
  }
};

TEST_F(ResPosTest, SectionAndLayerPositionsAreReused) {
  EXPECT_EQ(sections({"Top", "Bottom"}, {0, 1, 0, -1}), (std::vector<int>{1, 2}));
  // Padding makes "Top   " and "Top" the same 80-character field, so with equal coordinates id 1
  // is reused. "Mid" is new and gets the next id, 3.
  EXPECT_EQ(sections({"Top   ", "Mid"}, {0, 1, 0, 0}), (std::vector<int>{1, 3}));
  SectionPosRec s{};
  s.id = 2;
  ASSERT_EQ(DbGetSectionPosAttrs(&s), 0);
  EXPECT_STREQ(s.label, "Bottom");
  EXPECT_EQ(s.coordinate2, -1.0f);
  s.id = 9;
  EXPECT_EQ(DbGetSectionPosAttrs(&s), DB_STS_SECTION_POSITION_ATTRS_NOT_FOUND);

  const int sectionIds[3] = {1, 1, 2}, layers[3] = {1, 2, 1};
  int ids[3] = {};
  // The pairs of section and layer (1,1), (1,2) and (2,1) are all new and get ids 1, 2 and 3.
  ASSERT_EQ(DbFCreateLayers(3, sectionIds, layers, ids), 0);
  EXPECT_EQ(std::vector<int>(ids, ids + 3), (std::vector<int>{1, 2, 3}));
  const int again[2] = {2, 3}, againLayers[2] = {1, 1};
  // The pair (2,1) already exists as id 3, while (3,1) is new and becomes 4. The layer number
  // alone does not identify a row.
  ASSERT_EQ(DbFCreateLayers(2, again, againLayers, ids), 0);
  EXPECT_EQ(std::vector<int>(ids, ids + 2), (std::vector<int>{3, 4}));
  const int missing[2] = {1, 8};
  EXPECT_EQ(DbFCreateLayers(2, missing, layers, ids), DB_STS_SECTION_POSITION_NOT_FOUND);
  // The entries are handled in order: the pair (1,1) was resolved to id 1, replacing the 3 from
  // the previous call, before the missing section 8 ended the call with an error.
  EXPECT_EQ(ids[0], 1);

  LayerPosRec l{3, -1, -1};
  ASSERT_EQ(DbGetLayerPosAttrs(&l), 0);
  EXPECT_EQ(l.sectionPositionId, 2);
  EXPECT_EQ(l.layerId, 1);
  // The record still holds 2 and 1 from the successful read, so the zeros below show that a failed
  // look-up clears both fields.
  l.id = 40;
  EXPECT_EQ(DbGetLayerPosAttrs(&l), DB_STS_LAYER_POSITION_NOT_FOUND);
  EXPECT_EQ(l.sectionPositionId, 0);
  EXPECT_EQ(l.layerId, 0);
  DbIdArray all{};
  ASSERT_EQ(DbBulkGetLayerPosIds(&all), 0);
  EXPECT_EQ(all.count, 4);
  // The call allocates the id array, and the caller has to free it under the same memory
  // application.
  MEM_FREE(MEM_APPL_DB, all.ids);
}

TEST_F(ResPosTest, ElementPositionsMatchWithinTheTolerance) {
  // The third position equals the first one of the same call and gets its id, so reuse also works
  // within one batch.
  EXPECT_EQ(elementPositions(3, {0.5f, 0.5f, 0, 0, -0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0}), (std::vector<int>{1, 2, 1}));
  // A difference of 0.000005 still matches id 1, but 0.0001 is too far away and makes a new row,
  // 3.
  EXPECT_EQ(elementPositions(3, {0.500005f, 0.500005f, 0, 0, 0.5001f, 0.5f, 0, 0}), (std::vector<int>{1, 3}));
  // Equal coordinates under another type are a different position.
  EXPECT_EQ(elementPositions(5, {0.5f, 0.5f, 0, 0}), (std::vector<int>{4}));
  int count = 0;
  EXPECT_EQ(DbCountElemPos(&count), 0);
  EXPECT_EQ(count, 4);
  ElemPosRec e{};
  e.id = 3;
  ASSERT_EQ(DbGetElemPosition(&e), 0);
  EXPECT_EQ(e.coordinateType, 3);
  EXPECT_FLOAT_EQ(e.coordinates[0], 0.5001f);
  e.id = 30;
  EXPECT_EQ(DbGetElemPosition(&e), DB_STS_ELEMENT_POSITION_NOT_FOUND);
  std::vector<float> coords;
  // The first coordinates run from 10 to 109, clear of the four rows already stored. The hundred
  // new rows take ids 5 to 104, so the last is 104, and a second pass must return the same ids.
  for (int i = 0; i < 100; ++i) coords.insert(coords.end(), {static_cast<float>(i) + 10.0f, 0, 0, 0});
  const std::vector<int> first = elementPositions(1, coords);
  EXPECT_EQ(elementPositions(1, coords), first);
  EXPECT_EQ(first[99], 104);
  struct Case {
    int type, n;
  };
  for (const Case c : {Case{3, 2}, Case{5, 3}, Case{7, 2}, Case{9, 1}}) EXPECT_EQ(DbElemPosCoordCount(c.type), c.n);
}

TEST_F(ResPosTest, LayersOfAResultTypeInAResultCase) {
  SumResInfoInsert(0, 0, 0);
  int lc = 0, rc = 0, id2 = 0;
  ASSERT_EQ(DbCreateLoadCase("LC", 0, "", 0, nullptr, "", 0.0f, nullptr, &lc), 0);
  ASSERT_EQ(DbCreateExternalSubCase(lc, "Static", &rc, &id2), 0);
  char p[80], s[80];
  std::memset(p, ' ', 80);
  std::memset(s, ' ', 80);
  std::memcpy(p, "Stress", 6);
  std::memcpy(s, "Xx", 2);
  int dataType = 1, form = 1, unit = 0, type = 0;
  ASSERT_EQ(DbFCreateResTypes(1, p, s, &dataType, &form, "Result_Utilities", &unit, &type), 0);
  DbIdArray ids{};
  // The type exists but has no data in this result case yet, which gives a different status from
  // the unknown type 99 at the end of the test.
  EXPECT_EQ(GetLayerIds(rc, type, &ids), DB_STS_RESULT_TYPE_OF_PAIR_NOT_FOUND);
  // Creates the section position with id 1 that the three layers below refer to.
  sections({"Top"}, {0, 1});
  const int sectionIds[3] = {1, 1, 1}, layers[3] = {1, 2, 3};
  int layerIds[3];
  ASSERT_EQ(DbFCreateLayers(3, sectionIds, layers, layerIds), 0);
  // Layer 3 is written twice and layer 2 not at all. The answer must therefore list 1 and 3, each
  // once and in rising order, although three layer positions exist.
  for (short layer : {3, 1, 3}) ASSERT_EQ(ResultsDataBulkAddElemScalar(type, rc, layer, 1, 10, 1.0), 0);
  ASSERT_EQ(resultsDataBulkIO(), 0);
  ASSERT_EQ(GetLayerIds(rc, type, &ids), 0);
  EXPECT_EQ(std::vector<int>(ids.ids, ids.ids + ids.count), (std::vector<int>{1, 3}));
  MEM_FREE(MEM_APPL_DB, ids.ids);
  // "Stress" and "Xx" are the first labels created, so the type can also be addressed by primary
  // id 1 and secondary id 1. Secondary id 5 below does not exist.
  ASSERT_EQ(DbBulkGetLayerIdsForPriSec(rc, 1, 1, 0, &ids), 0);
  EXPECT_EQ(ids.count, 2);
  MEM_FREE(MEM_APPL_DB, ids.ids);
  EXPECT_EQ(DbBulkGetLayerIdsForPriSec(rc, 1, 5, 0, &ids), DB_STS_RESULT_TYPE_OF_PAIR_NOT_FOUND);
  EXPECT_EQ(GetLayerIds(rc, 99, &ids), DB_STS_RESULT_CASE_CHECK_FAILED);
  MEM_FREE(MEM_APPL_DB, ids.ids);
}

}  // namespace
