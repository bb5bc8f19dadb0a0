// LBC input data rows.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfem.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/util/dbsession.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

using lbctest::LbcDbTest;

// Adds one row of data type 3 for a variable, with application region 1 in the first slot and node
// 0. Only the first real follows the value argument, the others stay 2 and 3. A null fields
// pointer means three empty field slots.
int addRow(int lbc, int var, int evalFlag = 0, const int* fields = nullptr, float value = 1.0f) {
  const float reals[3] = {value, 2.0f, 3.0f};
  const int zero[3] = {0, 0, 0};
  const int regions[3] = {1, 0, 0};
  return DbCreateLbcInputData(lbc, var, 3, 1, 0, evalFlag, 0, "", reals, fields ? fields : zero, zero, regions, 0);
}

TEST_F(LbcDbTest, RowsWalkedInVariableOrderAndCounted) {
  const int lbc = makeLbc("l");
  // The rows are inserted as 3, 1, 2 and each holds its own variable number as value, so the walk
  // below shows both the sorting and that values stay with their row.
  for (int v : {3, 1, 2}) ASSERT_EQ(addRow(lbc, v, 0, nullptr, static_cast<float>(v)), 0);
  int count = 0;
  EXPECT_EQ(DbCountLbcData(lbc, &count), 0);
  EXPECT_EQ(count, 3);
  // An unknown LBC is not an error when counting: the status is 0 and the earlier count of 3 is
  // overwritten with 0.
  EXPECT_EQ(DbCountLbcData(99, &count), 0);
  EXPECT_EQ(count, 0);

  ASSERT_EQ(DbGetAllLbcInputData(lbc), 0);
  std::vector<int> order;
  int var, type, sov, dyn, eval, ival, node, fields[3], dynFields[3], regions[3];
  char text[36];
  float reals[3];
  while (DbGetNextLbcInputData(&var, &type, &sov, &dyn, &eval, &ival, text, reals, fields, dynFields, regions, &node) ==
         0) {
    order.push_back(var);
    EXPECT_FLOAT_EQ(reals[0], static_cast<float>(var));
    EXPECT_EQ(regions[0], 1);
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  // The loop has already used up the first end status, so this call shows that going on after the
  // end keeps failing with 13000006.
  EXPECT_EQ(
      DbGetNextLbcInputData(&var, &type, &sov, &dyn, &eval, &ival, text, reals, fields, dynFields, regions, &node),
      13000006);

  int n = 0;
  int vars[3], evals[3], nodes[3], t[3], s[3], d[3], iv[3];
  float rv[3][3];
  int fi[3][3], df[3][3], ar[3][3];
  // The text array may be null when the caller does not want it. The bulk rows come in the same
  // variable order as the walk, so index 1 is variable 2 with value 2.0.
  ASSERT_EQ(DbGetBulkLbcInputData(lbc, &n, vars, t, s, d, evals, iv, nullptr, rv, fi, df, ar, nodes), 0);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(vars[2], 3);
  EXPECT_FLOAT_EQ(rv[1][0], 2.0f);
}

// An LBC has at most one row per variable, and a second creation leaves the stored one as it was.
TEST_F(LbcDbTest, DuplicateAndMissingOwnerRefused) {
  const int lbc = makeLbc("l");
  ASSERT_EQ(addRow(lbc, 1, 0, nullptr, 5.0f), 0);
  EXPECT_EQ(addRow(lbc, 1, 0, nullptr, 9.0f), 13000004);
  EXPECT_EQ(addRow(77, 1), 13000103);
  DbLbcDataRecord* rec = nullptr;
  ASSERT_EQ(DbGetLbcDataRow(lbc, 1, &rec), 0);
  EXPECT_FLOAT_EQ(rec->realValue[0], 5.0f) << "the duplicate set no values";
  // A missing variable and a missing LBC give the same status when reading a row, while creating a
  // row for a missing LBC reports 13000103.
  EXPECT_EQ(DbGetLbcDataRow(lbc, 2, &rec), 13000213);
  EXPECT_EQ(DbGetLbcDataRow(77, 1, &rec), 13000213);
}

// The status of a creation reflects the last lookup made, not whether the row was stored. With
// field 13 missing the call returns kdbNotFound, yet the row of variable 1 can be read afterwards
// with an empty third slot.
TEST_F(LbcDbTest, FieldSlotsAndLastLookupDecideResult) {
  const int lbc = makeLbc("l");
  const int missingLast[3] = {0, 0, 13};
  const float reals[3] = {0, 0, 0};
  const int z[3] = {0, 0, 0};
  EXPECT_EQ(DbCreateLbcInputData(lbc, 1, 3, 0, 0, 0, 0, "", reals, missingLast, z, z, 0), kdbNotFound);
  // The missing field is the same as before; only region 1 is added, and its successful lookup
  // comes last, so the status turns to 0.
  const int regionLast[3] = {1, 0, 0};
  EXPECT_EQ(DbCreateLbcInputData(lbc, 4, 3, 0, 0, 0, 0, "", reals, missingLast, z, regionLast, 0), 0)
      << "a region found after the missing field decides";
  const int present[3] = {0, 0, 12};
  EXPECT_EQ(addRow(lbc, 2, 0, present), 0);
  DbLbcDataRecord* rec = nullptr;
  ASSERT_EQ(DbGetLbcDataRow(lbc, 1, &rec), 0);
  EXPECT_EQ(rec->fieldId[2], 0);
  ASSERT_EQ(DbGetLbcDataRow(lbc, 2, &rec), 0);
  EXPECT_EQ(rec->fieldId[2], 12);

  // Field 12 was just stored in the third slot of variable 2, which this query does not see. Field
  // 5 goes into the first slot below and is reported as used.
  EXPECT_EQ(DbIsFieldUsedByLbc(12), 0) << "only the first slot counts";
  const int first[3] = {5, 0, 0};
  ASSERT_EQ(addRow(lbc, 3, 1, first), 0);
  EXPECT_EQ(DbIsFieldUsedByLbc(5), 13000184);
}

// A changed field sends the LBCs that use it, through any slot, back to evaluation.
TEST_F(LbcDbTest, FieldChangeMarksTheLbcsUsingItNotEvaluated) {
  // One LBC uses field 12 in its third field slot, one in its second dynamic slot and one not at
  // all, so the update has to search the later slots of both arrays.
  const int third = makeLbc("third");
  const int dynamic = makeLbc("dynamic");
  const int other = makeLbc("other");
  const int inThird[3] = {0, 0, 12};
  ASSERT_EQ(addRow(third, 1, 0, inThird), 0);
  const float reals[3] = {1, 2, 3};
  const int zero[3] = {0, 0, 0};
  const int inDynamic[3] = {0, 12, 0};
  ASSERT_EQ(DbCreateLbcInputData(dynamic, 1, 3, 1, 1, 0, 0, "", reals, zero, inDynamic, zero, 0), 0);
  const int unrelated[3] = {5, 0, 0};
  ASSERT_EQ(addRow(other, 1, 0, unrelated), 0);
  auto evaluated = [](int lbc) {
    int flag = -1;
    EXPECT_EQ(DbLbcGetEvaluated(lbc, &flag), 0);
    return flag;
  };
  // The flags are set only after the rows exist, so a 0 read later comes from the field change and
  // not from adding the rows.
  for (int lbc : {third, dynamic, other}) ASSERT_EQ(DbLbcSetEvaluated(lbc, 1), 0);

  // Despite the function's name the argument is a field id: 12 is the field used by the first two
  // LBCs.
  ASSERT_EQ(DbUpdateLbcDataForNodes(12), 0);
  EXPECT_EQ(evaluated(third), 0);
  EXPECT_EQ(evaluated(dynamic), 0);
  EXPECT_EQ(evaluated(other), 1);

  // The field writers reach the LBCs through DbLbcFieldChanged, which looks
  // at the first field and dynamic field slots only: LBCs that use the field
  // in a later slot keep their evaluation.
  for (int lbc : {third, dynamic}) ASSERT_EQ(DbLbcSetEvaluated(lbc, 1), 0);
  ASSERT_EQ(DbFModifyField(12, "field12", 0, 0, -1, -1, 1, 0, -1, 4, 1, 1, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, 0,
                           0, 0, 0, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(DbTransactionEnd(), 0) << "the modification leaves its level to the caller";
  EXPECT_EQ(evaluated(third), 1);
  EXPECT_EQ(evaluated(dynamic), 1);
  EXPECT_EQ(evaluated(other), 1);
}

// The LBCs that use a changed field lose their stored FE regions and data
// with the flag: a later evaluation fetches every entity again instead of
// finding them stored with the old values.
TEST_F(LbcDbTest, FieldChangeDeletesTheFeRegionsOfTheLbcsUsingIt) {
  // Both LBCs get the same two evaluated nodes with data and differ only in the field they use, so
  // regions lost by one and kept by the other can be put down to field 12.
  const int user = makeLbc("user");
  const int other = makeLbc("other");
  const int usesField[3] = {12, 0, 0}, unrelated[3] = {5, 0, 0};
  ASSERT_EQ(addRow(user, 1, 1, usesField), 0);
  ASSERT_EQ(addRow(other, 1, 1, unrelated), 0);
  for (int lbc : {user, other}) {
    for (int node : {4, 5}) {
      KdbRef<LbcFemRegion> region;
      ASSERT_EQ(DbCreateLbcFemRegionForEntity(lbc, 123, node, 0, region), 0);
      const float value[3] = {7.0f, 0.0f, 0.0f};
      const int noDynamic[3] = {0, 0, 0};
      // The data row hangs on the FE region through its id, so the region has to be created first.
      ASSERT_EQ(DbCreateLbcFemDataRow(lbc, region->id(), 1, 3, 0, 0, 0, value, noDynamic), 0);
    }
    ASSERT_EQ(DbLbcSetEvaluated(lbc, 1), 0);
  }
  // The -1 start value keeps a count that was never written from passing as the expected 0.
  const auto regions = [](int lbc) {
    int count = -1;
    EXPECT_EQ(DbCountLbcFemRegions(lbc, &count), 0);
    return count;
  };
  const auto evaluated = [](int lbc) {
    int flag = -1;
    EXPECT_EQ(DbLbcGetEvaluated(lbc, &flag), 0);
    return flag;
  };

  ASSERT_EQ(DbUpdateLbcDataForNodes(12), 0);
  EXPECT_EQ(regions(user), 0);
  EXPECT_EQ(evaluated(user), 0);
  EXPECT_EQ(regions(other), 2);
  EXPECT_EQ(evaluated(other), 1);

  // An evaluated LBC without FE regions is marked as well.
  ASSERT_EQ(DbLbcSetEvaluated(user, 1), 0);
  ASSERT_EQ(DbUpdateLbcDataForNodes(12), 0);
  EXPECT_EQ(evaluated(user), 0);
}

// Variable 1 uses no field and becomes data type 3 without evaluation. Variable 2 names field 5
// and becomes data type 7 with the evaluation flag set. Region 1 is filled in by the call, since
// the caller passes none.
TEST_F(LbcDbTest, StaticVectorInputMarksAbsentComponents) {
  const int lbc = makeLbc("sv");
  const int vars[2] = {1, 2};
  const float values[2][3] = {{1, 2, 3}, {4, 5, 6}};
  const int fields[2][3] = {{0, 0, 0}, {5, 0, 0}};
  // A flag of -1 marks the first component of variable 1 as absent, so its given value 1 is
  // replaced by a marker.
  const int flags[2][3] = {{-1, 0, 0}, {0, 0, 0}};
  const float scale = 3.0f;
  ASSERT_EQ(DbCreateLbcSV(lbc, 2, vars, values, fields, flags, &scale), 0);
  DbLbcDataRecord* rec = nullptr;
  ASSERT_EQ(DbGetLbcDataRow(lbc, 1, &rec), 0);
  std::uint32_t bits = 0;
  // The marker 0x7FFFFFFF is a NaN as a float and compares unequal even to itself, so the bits are
  // copied out and compared as an integer.
  std::memcpy(&bits, &rec->realValue[0], 4);
  EXPECT_EQ(bits, 0x7FFFFFFFu);
  EXPECT_EQ(rec->dataType, 3);
  EXPECT_EQ(rec->evalFlag, 0);
  EXPECT_EQ(rec->appRegionId[0], 1);
  ASSERT_EQ(DbGetLbcDataRow(lbc, 2, &rec), 0);
  EXPECT_EQ(rec->dataType, 7);
  EXPECT_EQ(rec->evalFlag, 1);
  EXPECT_EQ(rec->fieldId[0], 5);
  // The scale factor belongs to the LBC as a whole and is stored in its own record, not in the
  // data rows.
  DbLbcRecord* l = nullptr;
  ASSERT_EQ(DbGetLbc(lbc, &l), 0);
  EXPECT_FLOAT_EQ(l->scaleFactor, 3.0f);
  EXPECT_EQ(DbCreateLbcSV(99, 2, vars, values, fields, flags, &scale), 13000213);
}

// Three rows tell the deletions apart: data type 5 at node 7, data type 3 at node 7, and data type
// 5 at node 8.
TEST_F(LbcDbTest, NodeRowsDeletedAndRenumbered) {
  const int lbc = makeLbc("n");
  const float r[3] = {0, 0, 0};
  const int z[3] = {0, 0, 0};
  ASSERT_EQ(DbCreateLbcInputData(lbc, 1, 5, 0, 0, 0, 0, "", r, z, z, z, 7), 0);
  ASSERT_EQ(DbCreateLbcInputData(lbc, 2, 3, 0, 0, 0, 0, "", r, z, z, z, 7), 0);
  ASSERT_EQ(DbCreateLbcInputData(lbc, 3, 5, 0, 0, 0, 0, "", r, z, z, z, 8), 0);
  // Node 8 becomes 80 before the deletion, so the list holding 7 and 80 reaches variable 3 only if
  // the renumbering changed its row.
  ASSERT_EQ(DbRenumberLbcDataNodes(123, 8, 80), 0);
  const int sorted[2] = {7, 80};
  ASSERT_EQ(DbDeleteLbcDataForNodes(123, 2, sorted), 0);
  int count = 0;
  DbCountLbcData(lbc, &count);
  EXPECT_EQ(count, 1) << "only rows of data type 5 go";
  // Unlike the deletion by list, this one does not look at the data type, so it also removes the
  // remaining row of type 3 at node 7.
  ASSERT_EQ(DbDeleteLbcDataOfNode(123, 7), 0);
  DbCountLbcData(lbc, &count);
  EXPECT_EQ(count, 0);
  // The new row has node 0 and would not be reached through a node, so it shows that deleting by
  // LBC clears rows whatever their node.
  ASSERT_EQ(addRow(lbc, 4), 0);
  DbDeleteLbcInputData(lbc);
  DbCountLbcData(lbc, &count);
  EXPECT_EQ(count, 0);
}

}  // namespace
