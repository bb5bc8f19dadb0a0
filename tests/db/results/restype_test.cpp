// Result types from labels, their pairing and queries, and the summary of
// which result types a result case holds.
#include "db/results/resaccess/restype.h"

#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "db/pref/dbpref.h"
#include "db/results/resaccess/resdatabulk.h"
#include "db/results/resaccess/sumresinfo.h"
#include "tests/db/fa/lc/lctest.h"
#include "utilities/memory/mem.h"

namespace {

// Result types get their ids in creation order, and several tests rely on the numbers that follow
// from it. The helpers hide the padded label fields and the load case that a result case needs.
class ResTypeTest : public lctest::LcDbTest {
 protected:
  void SetUp() override {
    LcDbTest::SetUp();
    SumResInfoInsert(0, 0, 0);
  }
  // Creates one result type; its id.
  static int create(const std::string& primary, const std::string& secondary, int form, int dataType = 5,
                    int unit = 2) {
    // Labels go in as 80-character blank-padded fields without a terminator, so neither may be
    // longer than 80 characters.
    char p[80], s[80];
    std::memset(p, ' ', 80);
    std::memset(s, ' ', 80);
    std::memcpy(p, primary.data(), primary.size());
    std::memcpy(s, secondary.data(), secondary.size());
    int id = -1;
    EXPECT_EQ(DbFCreateResTypes(1, p, s, &dataType, &form, "Result_Utilities", &unit, &id), 0);
    return id;
  }
  static int resultCase() {
    int lc = 0, id = 0, id2 = 0;
    EXPECT_EQ(DbCreateLoadCase("LC", 0, "", 0, nullptr, "", 0.0f, nullptr, &lc), 0);
    EXPECT_EQ(DbCreateExternalSubCase(lc, "Static", &id, &id2), 0);
    return id;
  }
  // Returns the stored preference, or -1 if it cannot be read, which is the state before the first
  // successful registration.
  static int changed() {
    int v = 0;
    return DbFGetIntPref(DB_PREF_SUM_RES_CHANGED, &v) == 0 ? v : -1;
  }
};

// Three numberings run side by side. Result types count 1 to 4 over all labels and forms, primary
// labels count over all types, and secondary labels start again at 1 under each primary. So
// "Translation" is type 4 but secondary 1 of primary 2.
TEST_F(ResTypeTest, CreationReusesLabelsAndNumbersPerLevel) {
  EXPECT_EQ(create("Stress", "VonMises", 1), 1);
  EXPECT_EQ(create("Stress  ", "VonMises", 1), 1);  // trailing blanks do not count
  EXPECT_EQ(create("Stress", "VonMises", 2), 2);    // another form of the same secondary
  EXPECT_EQ(create("Stress", "Tresca", 1), 3);
  EXPECT_EQ(create("Disp", "Translation", 3), 4);
  struct Case {
    const char* primary;
    const char* secondary;
    int primaryId, secondaryId;
  };
  for (const Case& c :
       {Case{"Stress", "VonMises", 1, 1}, Case{"Stress", "Tresca", 1, 2}, Case{"Disp", "Translation", 2, 1}}) {
    int p = 0, s = 0;
    EXPECT_EQ(DbGetPriResId(c.primary, &p), 0);
    EXPECT_EQ(p, c.primaryId) << c.primary;
    EXPECT_EQ(DbGetSecResId(p, c.secondary, &s), 0);
    EXPECT_EQ(s, c.secondaryId) << c.secondary;
  }
  int s = 0;
  // There is no primary 9, so the look-up fails and sets the output to -1 instead of leaving the
  // previous value.
  EXPECT_EQ(DbGetSecResId(9, "VonMises", &s), DB_STS_RESULT_CASE_CHECK_FAILED);
  EXPECT_EQ(s, -1);
  char label[80];
  // A secondary label needs its primary id as well, because the number 2 alone is not unique.
  EXPECT_EQ(DbGetSecResLabel(1, 2, label), 0);
  EXPECT_STREQ(label, "Tresca");
  EXPECT_EQ(DbGetPriResLabel(2, label), 0);
  EXPECT_STREQ(label, "Disp");
}

TEST_F(ResTypeTest, RecordPairingAndDataType) {
  const int a = create("Stress", "Xx", 1, 7, 2);
  const int b = create("Strain", "Xx", 1, 8, 3);
  KdbRef<ResultType> t;
  ASSERT_TRUE(ResultType::lookup(t, a).isOk());
  // The unit type is stored as a float but returned as an integer in the record. The value 2.9
  // must come back as 2, so it is cut off and not rounded.
  ASSERT_TRUE(t->set_unitType(2.9f).isOk());
  ResultTypeRec rec{};
  rec.id = a;
  ASSERT_EQ(DbGetResultType(&rec), 0);
  EXPECT_EQ(rec.unitType, 2);
  // An associated id of 0 means that the type has no partner yet.
  EXPECT_EQ(rec.associatedId, 0);
  EXPECT_STREQ(rec.primaryLabel, "Stress");
  EXPECT_STREQ(rec.createdByCode, "Result_Utilities");
  const int first[1] = {a}, second[1] = {b};
  // One call links both directions: a then names b, and b names a. The reads below check each
  // side.
  EXPECT_EQ(DbFAssocResTypes(1, first, second), 0);
  ASSERT_EQ(DbGetResultType(&rec), 0);
  EXPECT_EQ(rec.associatedId, b);
  rec.id = b;
  ASSERT_EQ(DbGetResultType(&rec), 0);
  EXPECT_EQ(rec.associatedId, a);
  int dataType = -1;
  EXPECT_EQ(DbGetResDataType(b, &dataType), 0);
  EXPECT_EQ(dataType, 8);
  rec.id = 40;
  EXPECT_EQ(DbGetResultType(&rec), DB_STS_RESULT_TYPE_NOT_FOUND);
}

TEST_F(ResTypeTest, SummaryOfAResultCase) {
  const int rc = resultCase();
  const int nodal = create("Disp", "Translation", 3);
  const int element = create("Stress", "Tensor", 6);
  // Both the result type and the result case must exist. Each of these calls has one missing
  // partner, and the status tells which.
  EXPECT_EQ(SumResInfoInsert(99, rc, 23), DB_STS_RESULT_TYPE_NOT_FOUND);
  EXPECT_EQ(SumResInfoInsert(nodal, 99, 23), DB_STS_RESULT_CASE_NOT_FOUND);
  // The failed registrations did not touch the changed preference; the first successful one sets
  // it to 1.
  EXPECT_EQ(changed(), -1);
  EXPECT_EQ(SumResInfoInsert(nodal, rc, 23), 0);
  EXPECT_EQ(changed(), 1);
  EXPECT_EQ(SumResInfoInsert(element, rc, 13), 0);
  EXPECT_EQ(SumResInfoInsert(element, rc, 13), 0);
  // Registering the element pair twice succeeds both times but leaves one row. The total of 2 also
  // shows that the call with zeros in SetUp stored no row.
  EXPECT_EQ(SumResInfo::getCount(), 2);

  struct Case {
    int type, nodalFlag, elementFlag, atLeast28;
  };
  // The flags follow from the registered data type: 23 counts as nodal and 13 as element data, and
  // neither reaches 28.
  for (const Case c : {Case{nodal, 1, 0, 0}, Case{element, 0, 1, 0}}) {
    EXPECT_EQ(SumResInfoIsNodalData(rc, c.type), c.nodalFlag) << c.type;
    EXPECT_EQ(SumResInfoIsElementData(rc, c.type), c.elementFlag) << c.type;
    EXPECT_EQ(SumResInfoDataTypeAtLeast28(rc, c.type), c.atLeast28) << c.type;
  }
  DbIdArray ids{};
  ASSERT_EQ(DbBulkGetAllResTypesForResCase(rc, &ids), 0);
  EXPECT_EQ(std::vector<int>(ids.ids, ids.ids + ids.count), (std::vector<int>{nodal, element}));
  MEM_FREE(MEM_APPL_DB, ids.ids);
  // "Stress" is the second primary label created and "Tensor" its first secondary, so the ids 2
  // and 1 select the element type only.
  ASSERT_EQ(DbBulkGetResTypesForPriSec(rc, 2, 1, &ids), 0);
  EXPECT_EQ(std::vector<int>(ids.ids, ids.ids + ids.count), (std::vector<int>{element}));
  MEM_FREE(MEM_APPL_DB, ids.ids);
  EXPECT_EQ(DbBulkGetResTypesForPriSec(rc, 2, 7, &ids), DB_STS_RESULT_CASE_CHECK_FAILED);
  int flag = -1;
  EXPECT_EQ(DbCheckResTypeInResCase(rc, element, &flag), 0);
  EXPECT_EQ(flag, 1);
  // The nodal type is registered for this result case too, yet this check reports the pair as not
  // found and sets the flag back to 0. Its status therefore differs from what the list of all
  // types suggests.
  EXPECT_EQ(DbCheckResTypeInResCase(rc, nodal, &flag), DB_STS_RESULT_TYPE_OF_PAIR_NOT_FOUND);
  EXPECT_EQ(flag, 0);

  PriSecInfo info{};
  EXPECT_EQ(DbBulkGetPriSecInfo(rc, 1, 1, &info), 0);
  EXPECT_EQ(info.elementFlag, 0);
  // The numerical form is the 3 given when the "Disp" type was created.
  EXPECT_EQ(info.numericalForm, 3);
  EXPECT_EQ(DbBulkGetPriSecInfo(rc, 2, 1, &info), 0);
  EXPECT_EQ(info.elementFlag, 1);

  // Removes every row of the result case, so the data type look-up then returns 1 and deleting a
  // single pair returns 100 because nothing is left to delete.
  SumResInfoDeleteForResCase(rc);
  int dataType = 0;
  EXPECT_EQ(SumResInfoGetDataType(rc, element, &dataType), 1);
  EXPECT_EQ(SumResInfo::getCount(), 0);
  EXPECT_EQ(SumResInfoDelete(rc, element), 100);
}

TEST_F(ResTypeTest, ResultsInfoRowsNeedEveryTarget) {
  const int rc = resultCase();
  const int type = create("Disp", "Translation", 3);
  KdbRef<LayerPosition> layer;
  // Only layer position 1 is created, so the first insert finds all its targets and the second,
  // with layer 5, does not.
  ASSERT_TRUE(LayerPosition::insert(layer, 1).isOk());
  EXPECT_EQ(DbCreateResInfo(rc, type, 1, 0, 23, 1), 0);
  EXPECT_EQ(ResultsInfo::getCount(), 1);
  // The capture must exist before the call whose message it counts. That call still returns 0, so
  // only the alert and the unchanged row count show that nothing was stored.
  dbtest::MessageCapture capture;
  EXPECT_EQ(DbCreateResInfo(rc, type, 5, 0, 23, 1), 0);
  EXPECT_EQ(capture.count("DbAlert during insert into results_info table"), 1);
  EXPECT_EQ(ResultsInfo::getCount(), 1);
}

// Rows of two result cases of one result type both list node 7: the type
// counts once. Element 7 (not node 7) of a second type counts too; a node
// that no row lists counts nothing.
TEST_F(ResTypeTest, ResultTypesWithDataForAnEntityCountOnce) {
  int count = -1;
  // Without data the call succeeds and writes 0 over the initial -1.
  EXPECT_EQ(DbFCountResultTypesForElement(7, &count), 0);
  EXPECT_EQ(count, 0);
  const int rc = resultCase();
  int rc2 = 0, copy = 0;
  // The second result case goes into the load case of the first, whose id is reached through the
  // subcase record.
  KdbRef<SubCase> first;
  ASSERT_TRUE(SubCase::lookup(first, rc).isOk());
  ASSERT_EQ(DbCreateExternalSubCase(first->loadCase()->id(), "Second", &rc2, &copy), 0);
  const int disp = create("Disp", "X", 1);
  const int stress = create("Stress", "X", 1);
  const int temp = create("Temp", "X", 1);
  for (int node : {9, 7, 3}) ASSERT_EQ(ResultsDataBulkAddNodalScalar(disp, rc, 1, node, 1.0), 0);
  ASSERT_EQ(ResultsDataBulkAddNodalScalar(disp, rc2, 1, 7, 2.0), 0);
  ASSERT_EQ(ResultsDataBulkAddElemScalar(stress, rc, 1, 1, 7, 3.0), 0);
  ASSERT_EQ(ResultsDataBulkAddNodalScalar(temp, rc, 1, 8, 4.0), 0);
  // The count works on written rows, so the buffered values have to be written out first.
  ASSERT_EQ(resultsDataBulkIO(), 0);
  // Six values were added for four combinations of type and result case. The lower bound allows
  // values of one combination to share a row.
  ASSERT_GE(ResultsDataBulk::getCount(), 4);
  struct Case {
    int entity, count;
  };
  // Entity 7 has "Disp" in two result cases and "Stress" as an element, which makes 2. Nodes 8 and
  // 9 have one type each, and nothing lists 5.
  for (const Case c : {Case{7, 2}, Case{8, 1}, Case{9, 1}, Case{5, 0}}) {
    count = -1;
    EXPECT_EQ(DbFCountResultTypesForElement(c.entity, &count), 0) << c.entity;
    EXPECT_EQ(count, c.count) << c.entity;
  }
}

// The last registered pair is remembered: registering it again touches no
// row, and a pair whose row exists (not remembered) leaves the memory as it
// was.
TEST_F(ResTypeTest, RegistrationRemembersTheLastPairOnly) {
  const int rc = resultCase();
  const int a = create("Disp", "Translation", 3);
  const int b = create("Stress", "Tensor", 6);
  // The order matters: b is registered first so that a is the pair remembered last.
  ASSERT_EQ(SumResInfoInsert(b, rc, 16), 0);
  ASSERT_EQ(SumResInfoInsert(a, rc, 23), 0);  // a is remembered now
  KdbRef<SumResInfo> row;
  ASSERT_TRUE(SumResInfo::lookup(row, rc, a).isOk());
  ASSERT_TRUE(row.remove().isOk());  // behind the memory's back
  EXPECT_EQ(SumResInfoInsert(a, rc, 23), 0);
  // The one remaining row is that of b. Had the call looked at the table, it would have missed the
  // row of a and written it again.
  EXPECT_EQ(SumResInfo::getCount(), 1);  // not written again
  int dataType = 0;
  EXPECT_EQ(SumResInfoGetDataType(rc, a, &dataType), 0);  // from memory
  EXPECT_EQ(dataType, 23);
  EXPECT_EQ(SumResInfoInsert(b, rc, 16), 0);  // its row exists: memory keeps a
  // The row of a is gone, so this answer can only come from memory. It would fail if registering b
  // had replaced the remembered pair.
  EXPECT_EQ(SumResInfoGetDataType(rc, a, &dataType), 0);
  EXPECT_EQ(dataType, 23);
  SumResInfoDeleteForResCase(rc);
  // The delete must also clear the remembered pair; otherwise this look-up would still report 23
  // for a result case without rows.
  EXPECT_EQ(SumResInfoGetDataType(rc, a, &dataType), 1);
}

}  // namespace
