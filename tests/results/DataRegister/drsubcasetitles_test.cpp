// Result case titles into a script string array: blanks around them
// removed, each cut to the array's length, no more than the array holds.
#include <gtest/gtest.h>

#include <cstring>

#include "db/fa/lc/dblcquery.h"
#include "results/DataRegister/drsource.h"
#include "sm/interface/smvalue.h"
#include "tests/results/DataRegister/drresultsmodel.h"

namespace {

class DrSubcaseTitlesTest : public drresults::ResultsModel {};

TEST_F(DrSubcaseTitlesTest, TitlesIntoAStringArray) {
  int lc = 0;
  ASSERT_EQ(DbGetLoadCaseId("LC1", &lc), 0);
  int padded = 0, second = 0, longer = 0;
  ASSERT_EQ(DbCreateExternalSubCase(lc, "  Modes  ", &padded, &second), 0);
  ASSERT_EQ(DbCreateExternalSubCase(lc, "Transient response", &longer, &second), 0);
  char text[3 * 9];
  std::memset(text, 'x', sizeof text);
  std::int32_t bounds[3] = {1, 1, 3};
  SmValue cell;
  SmSymbInit(&cell);
  cell.dataType = SM_TYPE_STRING;
  cell.storageClass = SM_CLASS_GLOBAL;
  cell.maxLen = 8;
  cell.bounds = bounds;
  cell.value.p = text;
  const int ids[4] = {rc_, padded, longer, rc_};
  ASSERT_EQ(DrFillSubcaseTitles(lc, ids, 4, &cell), 0);
  EXPECT_STREQ(text, "Static");
  EXPECT_STREQ(text + 9, "Modes");
  EXPECT_STREQ(text + 18, "Transien");
  // An unknown result case stops with the lookup's status.
  const int unknown[2] = {rc_, 999};
  EXPECT_NE(DrFillSubcaseTitles(lc, unknown, 2, &cell), 0);
  // Not a string array.
  SmValue number;
  SmSymbInit(&number);
  number.dataType = SM_TYPE_INTEGER;
  EXPECT_EQ(DrFillSubcaseTitles(lc, ids, 1, &number), 4600103);
}

}  // namespace
