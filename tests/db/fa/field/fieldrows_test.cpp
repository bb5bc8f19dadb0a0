// Function and FEM rows rewritten by modification, explicit ids of discrete
// fields, and the matrix transposes.
#include <cstring>

#include "tests/db/fa/field/fieldtest.h"

namespace {

using fieldtest::FieldSession;

// Drives field modification, discrete field creation and the matrix transposes, and compares what
// comes back with hand-worked values. The fixture adds one reader that picks the three k values
// out of a field's row, so a test can create a field, modify it and see which values the row then
// holds. The refusal tests go the other way: they check the status first and then look the field
// up by name, to show that the refused call left the stored fields as they were.
class FieldRowsTest : public FieldSession {
 protected:
  // dbGetField fills the whole row, so the locals take the values no test looks at. Its status is
  // returned, and callers assert on it before using k1 to k3.
  int readKs(int id, int* k1, int* k2, int* k3) {
    char name[32];
    int object, type, entityType, entityId, option, cidType, cid, defn, dyn, nvar, ivar1, ivar2, ivar3, linear, ndyn,
        nx, ny, nz;
    return dbGetField(id, name, &object, &type, &entityType, &entityId, &option, &cidType, &cid, &defn, &dyn, &nvar,
                      &ivar1, &ivar2, &ivar3, k1, k2, k3, &linear, &ndyn, &nx, &ny, &nz);
  }
};

TEST_F(FieldRowsTest, ModifyRewritesFunctionRow) {
  int id = 0;
  ASSERT_EQ(DbFCreateField(&id, "fn", 0, 0, 0, 0, 0, 0, -1, DB_FIELD_DEFN_FUNCTION, 1, 7, 0, 0, 4, 3, 1, "'X*2", "1.0",
                           "0", 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
            0);
  // The first term is replaced, "1.0" becomes "2.", and the null third term reads back as an empty
  // string instead of the earlier "0".
  ASSERT_EQ(DbFModifyField(id, nullptr, 0, 0, 0, 0, 0, 0, -1, DB_FIELD_DEFN_FUNCTION, 1, 7, 0, 0, 5, 2, 0, "'Y+10",
                           "2.", nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
            0);
  int k1 = -1, k2 = -1, k3 = -1;
  ASSERT_EQ(readKs(id, &k1, &k2, &k3), 0);
  EXPECT_EQ(k1, 5);
  EXPECT_EQ(k2, 2);
  EXPECT_EQ(k3, 0);
  // t3 starts as "x", so an empty result shows that the reader wrote it.
  char t1[8] = {}, t2[8] = {}, t3[8] = "x";
  ASSERT_EQ(DbFGetFieldFunction(id, 7, 7, 7, t1, t2, t3), 0);
  EXPECT_STREQ(t1, "'Y+10");
  EXPECT_STREQ(t2, "2.");
  EXPECT_STREQ(t3, "");
}

TEST_F(FieldRowsTest, ModifyRewritesFemRow) {
  int id = 0;
  ASSERT_EQ(DbFCreateField(&id, "fem", 0, 0, 0, 0, 0, 0, 0, DB_FIELD_DEFN_FEM, 0, 0, 0, 0, 2, 11, 12, "", "", "", 0, 0,
                           0, 0, nullptr, nullptr, nullptr, nullptr),
            0);
  ASSERT_EQ(DbFModifyField(id, nullptr, 0, 0, 0, 0, 0, 0, 0, DB_FIELD_DEFN_FEM, 0, 0, 0, 0, 2, 21, 22, "", "", "", 0, 0,
                           0, 0, nullptr, nullptr, nullptr, nullptr),
            0);
  int k1 = -1, k2 = -1, k3 = -1;
  ASSERT_EQ(readKs(id, &k1, &k2, &k3), 0);
  EXPECT_EQ(k1, 2);
  EXPECT_EQ(k2, 21);
  EXPECT_EQ(k3, 22);
}

TEST_F(FieldRowsTest, ModifyChecksTheDynamicVariable) {
  const int id = plainField("t", DB_FIELD_DEFN_FUNCTION);
  // Each row breaks one condition: an object of 1, a definition of 0, the variable 12, the
  // variable 14 with a count of 0, and a count of 2 with no variable.
  struct Case {
    int object, defn, dynVar, ndyn, status;
  } cases[] = {{1, 1, 13, 2, DB_STS_FIELD_DYN_OBJECT},
               {0, 0, 13, 2, DB_STS_FIELD_DYN_OBJECT},
               {0, 1, 12, 2, DB_STS_FIELD_DYN_VARIABLE},
               {0, 1, 14, 0, DB_STS_FIELD_DYN_COUNT},
               {0, 1, 0, 2, DB_STS_FIELD_DYN_COUNT}};
  const float v[2] = {0, 1};
  for (const Case& c : cases) {
    EXPECT_EQ(dbModifyField(id, "u", c.object, 0, 0, 0, 0, 0, -1, c.defn, 0, 0, 0, 0, 0, 0, 0, "", "", "", 0, c.dynVar,
                            c.ndyn, 0, 0, 0, v, nullptr, nullptr, nullptr, nullptr),
              c.status);
  }
  // The refused calls carried the name "u", so finding "t" under its id shows that no rename went
  // through.
  int same = 0;
  EXPECT_EQ(DbFGetFieldId("t", &same), 0);
  EXPECT_EQ(same, id);
}

TEST_F(FieldRowsTest, DiscreteFieldRefusesTheIdOfAnExistingField) {
  const int first = plainField("a");
  plainField("b");
  plainField("c");
  const int nodes[] = {1, 2};
  const float values[] = {1.0f, 2.0f};
  // A nonzero id asks for that very id, here the one "a" holds.
  int id = first;
  EXPECT_EQ(DbFCreateFieldDFemStatic(&id, "d", 0, 0, DB_FIELD_ENTITY_NODE, 2, nullptr, nodes, nullptr, nullptr, nullptr,
                                     nullptr, values),
            DB_STS_DUPLICATE);
  EXPECT_EQ(fieldCount(), 3);
  int other = 0;
  EXPECT_EQ(DbFGetFieldId("d", &other), DB_STS_FIELD_NOT_FOUND);
}

TEST(FieldTransposeTest, ColumnMajorToRowMajorAndInPlace) {
  const float fs[6] = {1, 2, 3, 4, 5, 6};
  float ft[6] = {};
  MathMatTranspose(fs, ft, 2, 3);
  const double ds[6] = {1, 2, 3, 4, 5, 6};
  double dt[6] = {};
  MathMatTransposeDbl(ds, dt, 2, 3);
  // Read by columns, the 2 x 3 source has the columns (1,2), (3,4), (5,6), so its rows are 1 3 5
  // and 2 4 6.
  const double wanted[6] = {1, 3, 5, 2, 4, 6};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(ft[i], static_cast<float>(wanted[i])) << i;
    EXPECT_EQ(dt[i], wanted[i]) << i;
  }

  float fm[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  double dm[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  MathMatTransposeSq(fm, 3);
  MathMatTransposeSqDbl(dm, 3);
  const double square[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(fm[i], static_cast<float>(square[i])) << i;
    EXPECT_EQ(dm[i], square[i]) << i;
  }
}

}  // namespace
