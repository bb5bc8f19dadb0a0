// Single-LBC and single-row reads.
#include <cstring>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcstatus.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

using lbctest::LbcDbTest;

// Stores an LBC or an input row with known values and reads it back through the single-item calls.
// The first test covers attributes of an LBC and the statuses for a missing id and a null output;
// the second reads a row by its variable number and compares it with the bulk read.
TEST_F(LbcDbTest, LbcAttributeReadsAndTheirFailures) {
  const int dims[3] = {2, 0, 0};
  int id = 0;
  ASSERT_EQ(DbCreateLbcNew("pin", 1, lbctest::kTypeTwoRegion, dims, 1, 4, 2.0, nullptr, 1, 2, 0, 0, &id), 0);

  char name[DB_LBC_NAME_MAX + 1];
  // The starting values differ from the stored ones, so an output the call leaves unset fails its
  // check.
  int typeId = -1, category = -1, dim0 = -1, frame = -2, dynamic = -1;
  ASSERT_EQ(DbFGetLbc(id, name, &typeId, &category, &dim0, &frame, &dynamic), 0);
  EXPECT_STREQ(name, "pin");
  EXPECT_EQ(typeId, lbctest::kTypeTwoRegion);
  EXPECT_EQ(category, 1);
  EXPECT_EQ(dim0, 2);
  EXPECT_EQ(frame, 4);
  EXPECT_EQ(dynamic, 1);
  // Reset, because the read above already left the expected value here.
  typeId = -1;
  ASSERT_EQ(DbGetLbcTypeId(id, &typeId), 0);
  EXPECT_EQ(typeId, lbctest::kTypeTwoRegion);
  int couple = -1, order = -1;
  ASSERT_EQ(DbGetAppRegCouple(id, &couple, &order), 0);
  EXPECT_EQ(couple, 1);
  EXPECT_EQ(order, 2);

  const int missing = 99;
  EXPECT_EQ(DbFGetLbc(missing, name, &typeId, &category, &dim0, &frame, &dynamic), LBC_STS_NO_LBC);
  EXPECT_EQ(DbGetLbcTypeId(missing, &typeId), LBC_STS_NO_LBC);
  EXPECT_EQ(DbGetAppRegCouple(missing, &couple, &order), LBC_STS_NO_LBC);
  EXPECT_EQ(DbLbcSetEvaluated(missing, 1), LBC_STS_NO_LBC);
  EXPECT_EQ(DbFGetLbc(id, nullptr, &typeId, &category, &dim0, &frame, &dynamic), LBC_STS_NULL_ARGUMENT);
  EXPECT_EQ(DbGetLbcTypeId(id, nullptr), LBC_STS_NULL_ARGUMENT);
  EXPECT_EQ(DbGetAppRegCouple(id, &couple, nullptr), LBC_STS_NULL_ARGUMENT);
}

TEST_F(LbcDbTest, InputRowReadByVariableMatchesTheBulkRead) {
  const int lbc = makeLbc("l");
  const float reals[3] = {1.5f, 2.5f, 3.5f};
  // Field 12 stands in slot 2 of fields but slot 1 of dynFields, so swapped arrays would show up
  // in the checks of f[2] and df[1].
  const int fields[3] = {5, 0, 12}, dynFields[3] = {0, 12, 0}, regions[3] = {1, 0, 0};
  ASSERT_EQ(DbCreateLbcInputData(lbc, 4, 3, 2, 1, 1, 17, "text", reals, fields, dynFields, regions, 0), 0);

  int type = -1, sov = -1, dyn = -1, eval = -1, ival = -1, node = -1, f[3], df[3], ar[3];
  char text[DB_LBC_CHAR_VALUE_BYTES];
  float rv[3];
  ASSERT_EQ(DbGetLbcInputData(lbc, 4, &type, &sov, &dyn, &eval, &ival, text, rv, f, df, ar, &node), 0);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(sov, 2);
  EXPECT_EQ(dyn, 1);
  EXPECT_EQ(ival, 17);
  EXPECT_STREQ(text, "text");
  EXPECT_FLOAT_EQ(rv[2], 3.5f);
  EXPECT_EQ(f[2], 12);
  EXPECT_EQ(df[1], 12);
  EXPECT_EQ(ar[0], 1);
  // Null outputs are skipped.
  EXPECT_EQ(DbGetLbcInputData(lbc, 4, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr),
            0);
  // The LBC exists but has no row for variable 5; a missing row gives the same status as a missing
  // LBC.
  EXPECT_EQ(DbGetLbcInputData(lbc, 5, &type, &sov, &dyn, &eval, &ival, text, rv, f, df, ar, &node), LBC_STS_NO_LBC);

  // The bulk arrays have room for one row, which is enough only because this LBC has a single row.
  int n = 0, bulkType[1] = {-1}, bulkInt[1] = {-1}, bulkFields[1][3] = {{-1, -1, -1}};
  char bulkText[DB_LBC_CHAR_VALUE_BYTES];
  ASSERT_EQ(DbGetBulkLbcInputData(lbc, &n, nullptr, bulkType, nullptr, nullptr, nullptr, bulkInt, bulkText, nullptr,
                                  bulkFields, nullptr, nullptr, nullptr),
            0);
  ASSERT_EQ(n, 1);
  // type, ival and text were also passed to the failed read of variable 5, so these matches rely
  // on that read leaving them unchanged.
  EXPECT_EQ(bulkType[0], type);
  EXPECT_EQ(bulkInt[0], ival);
  // Compares the whole buffer, so the bytes after the terminating null must agree in both reads as
  // well.
  EXPECT_EQ(std::memcmp(bulkText, text, sizeof text), 0);
  EXPECT_EQ(bulkFields[0][2], 12);
}

}  // namespace
