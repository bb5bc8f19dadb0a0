// The LBCs on an element through their FE regions, by reference.
#include <gtest/gtest.h>

#include "bindings/db/dbelemblt.h"
#include "db/fa/lbc/lbcfemwrite.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

class DbLbcOnElem : public lbctest::LbcDbTest {
 protected:
  // One FE region row of the LBC on (type, id, sub-id).
  static void femRow(int lbc, int type, int id, int sub) {
    const int pos = 0, region = 1, count = 1, var = 1, dtype = 3, sov = 0, dyn = 0, ints = 0, fields[3] = {};
    const float reals[3] = {1, 0, 0};
    ASSERT_EQ(DbCreateLbcFemData(lbc, 1, &type, &id, &sub, &pos, &region, &count, &var, &dtype, &sov, &dyn, &ints,
                                 reals, fields),
              0);
  }
};

}  // namespace

TEST_F(DbLbcOnElem, DistinctLbcsOfTheElementItsFacesAndEdges) {
  const int a = makeLbc("a"), b = makeLbc("b"), c = makeLbc("c");
  femRow(b, 124, 7, 0);
  femRow(a, 153, 7, 2);  // a face of element 7
  femRow(b, 154, 7, 1);  // an edge, same LBC again
  femRow(c, 124, 8, 0);
  const int seven = 7, nine = 9;
  int count = -1;
  EXPECT_EQ(DB_COUNT_LBCS_ON_ELEM(&seven, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(DB_COUNT_LBCS_ON_ELEM(&nine, &count), 0);
  EXPECT_EQ(count, 0);
  int ids[3] = {-1, -1, -1};
  const int one = 1, two = 2, three = 3;
  EXPECT_EQ(DB_GET_LBCS_ON_ELEM(&two, &seven, ids), 0);
  EXPECT_EQ(ids[0], a < b ? a : b);
  EXPECT_EQ(ids[1], a < b ? b : a);
  EXPECT_EQ(ids[2], -1);
  EXPECT_EQ(DB_GET_LBCS_ON_ELEM(&one, &seven, ids), 13000093);
  EXPECT_EQ(DB_GET_LBCS_ON_ELEM(&three, &seven, ids), 13000157);
}
