// Material magic definitions, options and their lists.
#include "db/fa/mp/dbmatlmagic.h"

#include <string>
#include <vector>

#include "db/fa/mp/dbmatldefn.h"
#include "tests/db/fa/mp/materialtest.h"

namespace {

// Checks magic definitions and options first as single rows, then as members of two kinds of list:
// material magic per code, type, category and model, and allowable options per code, category and
// property number. Lists refer to definitions or options by id, so those rows and the category and
// model made in the fixture must exist first. Several creates return 0 without storing anything,
// which is why the tests also compare table counts.
class MatlMagicTest : public materialtest::MaterialDbTest {
 protected:
  void SetUp() override {
    MaterialDbTest::SetUp();
    ensureAnalysisTypesAndCodes();
    ASSERT_EQ(DbCreateMaterialCategory(1, 4, "Isotropic", 1), 0);
    ASSERT_EQ(DbCreateConstitutiveModel(1, 6, "Elastic", 1), 0);
  }
};

TEST_F(MatlMagicTest, DefinitionsAndOptions) {
  // A missing code gives 13000090 and a missing type 13000091; the first status is also the answer
  // for a definition or option that is not found.
  EXPECT_EQ(DbCreateMatlMagicDefn(9, 1, 3, "x"), 13000090);
  EXPECT_EQ(DbCreateMatlMagicDefn(1, 9, 3, "x"), 13000091);
  ASSERT_EQ(DbCreateMatlMagicDefn(1, 1, 3, "Hardening"), 0);
  EXPECT_EQ(DbCreateMatlMagicDefn(1, 1, 3, "Again"), 13000004);
  char label[32] = "unchanged";
  EXPECT_EQ(DbGetMatlMagicDefn(1, 1, 4, label), 13000090);
  EXPECT_STREQ(label, "unchanged");
  EXPECT_EQ(DbGetMatlMagicDefn(1, 1, 3, label), 0);
  EXPECT_STREQ(label, "Hardening");

  EXPECT_EQ(DbCreateMatlMagicOption(9, 1, "x"), 13000090);
  // Ids 7 and 5 share a name under code 1. The lookup by name below gives 5, the lower id,
  // although 7 was created first.
  for (int id : {7, 2, 5}) ASSERT_EQ(DbCreateMatlMagicOption(1, id, id == 2 ? "Other" : "Same"), 0);
  ASSERT_EQ(DbCreateMatlMagicOption(2, 1, "Same"), 0);
  EXPECT_EQ(DbCreateMatlMagicOption(1, 7, "x"), 13000004);
  char text[32];
  EXPECT_EQ(DbGetMatlMagicOption(1, 2, text), 0);
  EXPECT_STREQ(text, "Other");
  EXPECT_EQ(DbGetMatlMagicOption(1, 3, text), 13000090);
  int id = 0;
  EXPECT_EQ(DbGetMatlMagicOptionId(1, "Same", &id), 0);
  EXPECT_EQ(id, 5);
  EXPECT_EQ(DbGetMatlMagicOptionId(1, "None", &id), 13000090);
  EXPECT_EQ(DbGetMatlMagicOptionId(9, "Same", &id), 13000090);

  // The walk gives the options of its code only, in id order.
  int unusedId = 0;
  EXPECT_EQ(DbGetNextMatlMagic(1, &unusedId, text), 13000085);
  ASSERT_EQ(DbGetAllMatlMagics(1), 0);
  std::vector<int> ids;
  // The 0 passed here does not select rows; the code given to DbGetAllMatlMagics does. The loop
  // ends on the first non-zero status.
  for (int st = DbGetNextMatlMagic(0, &id, text); st == 0; st = DbGetNextMatlMagic(0, &id, text)) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<int>{2, 5, 7}));
  EXPECT_EQ(DbGetNextMatlMagic(0, &id, text), 13000085);
}

TEST_F(MatlMagicTest, Lists) {
  ASSERT_EQ(DbCreateMatlMagicDefn(1, 1, 3, "a"), 0);
  // Definition 7 does not exist: the list keeps its length, filled up to it.
  const int defns[2] = {3, 7};
  EXPECT_EQ(DbCreateMaterialMagic(1, 1, 4, 6, defns, 2), 0);
  int count = -1;
  EXPECT_EQ(DbCountMaterialMagic(1, 1, 4, 6, &count), 0);
  EXPECT_EQ(count, 2);
  // The getter fills five entries whatever the stored length, so the buffer needs room for five.
  // With a length of 2, entries 2 to 4 come back as 0.
  int out[5] = {9, 9, 9, 9, 9};
  EXPECT_EQ(DbGetMaterialMagic(1, 1, 4, 6, out), 0);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(out[2] + out[3] + out[4], 0);
  // Missing lists and keys.
  EXPECT_EQ(DbCountMaterialMagic(1, 2, 4, 6, &count), 0);
  EXPECT_EQ(count, 0);
  for (int& v : out) v = 9;
  EXPECT_EQ(DbGetMaterialMagic(1, 2, 4, 6, out), 0);
  for (int v : out) EXPECT_EQ(v, 0);
  // Category 99 does not exist: status 0, but the table still holds only the first list.
  EXPECT_EQ(DbCreateMaterialMagic(1, 1, 99, 6, defns, 2), 0);
  EXPECT_EQ(MaterialMagic::getCount(), 1);
  EXPECT_EQ(DbCreateMaterialMagic(1, 1, 4, 6, defns, 2), 13000004);
  // A list longer than five entries writes only five.
  ASSERT_EQ(DbCreateMatlMagicDefn(1, 2, 3, "b"), 0);
  const int many[7] = {3, 3, 3, 3, 3, 3, 3};
  ASSERT_EQ(DbCreateMaterialMagic(1, 2, 4, 6, many, 7), 0);
  int guard[6] = {0, 0, 0, 0, 0, -7};
  EXPECT_EQ(DbGetMaterialMagic(1, 2, 4, 6, guard), 0);
  EXPECT_EQ(guard[4], 3);
  EXPECT_EQ(guard[5], -7);

  ASSERT_EQ(DbCreateMatlMagicOption(1, 1, "o1"), 0);
  ASSERT_EQ(DbCreateMatlMagicOption(1, 2, "o2"), 0);
  // Option 2 appears twice on purpose: repeats and order are both kept, giving 2, 1, 2.
  const int options[3] = {2, 1, 2};
  EXPECT_EQ(DbCreateAllowableMagicProps(1, 4, 77, options, 3), 0);
  EXPECT_EQ(DbCreateAllowableMagicProps(1, 4, 78, options, 0), 0);
  EXPECT_EQ(DbCreateAllowableMagicProps(1, 99, 78, options, 3), 0);
  EXPECT_EQ(AllowableMagicProp::getCount(), 1);
  count = -1;
  EXPECT_EQ(DbCountAllowableMagicProps(1, 4, 77, &count), 0);
  EXPECT_EQ(count, 3);
  int got[3] = {};
  EXPECT_EQ(DbGetAllowableMagicProps(1, 4, 77, got), 0);
  EXPECT_EQ(got[0], 2);
  EXPECT_EQ(got[1], 1);
  EXPECT_EQ(got[2], 2);
  count = -1;
  EXPECT_EQ(DbCountAllowableMagicProps(1, 4, 78, &count), 0);
  // Unlike the count of a missing material magic list, which is set to 0, this one is not written.
  EXPECT_EQ(count, -1);
}

}  // namespace
