// Material property definitions, aliases and allowable property lists.
#include "db/fa/mp/dbmatlprop.h"

#include <string>
#include <vector>

#include "db/fa/mp/dbmatldefn.h"
#include "tests/db/fa/mp/materialtest.h"

using dbtest::MessageCapture;

namespace {

// Tests material properties from their definitions up to the aliases and allowable lists that
// refer to them. Aliases are keyed by code, type, category, model and property; allowable lists
// use five magic numbers in place of the property. The fixture supplies the parent rows, and each
// test defines its own properties before anything refers to them. Outputs start from marker
// values, because some failing getters clear them and others leave them untouched.
class MatlPropTest : public materialtest::MaterialDbTest {
 protected:
  void SetUp() override {
    MaterialDbTest::SetUp();
    ensureAnalysisTypesAndCodes();
    ASSERT_EQ(DbCreateMaterialCategory(1, 4, "Isotropic", 1), 0);
    ASSERT_EQ(DbCreateMaterialCategory(2, 5, "Elsewhere", 1), 0);
    ASSERT_EQ(DbCreateConstitutiveModel(1, 6, "Elastic", 1), 0);
  }
};

TEST_F(MatlPropTest, IdFromNameWithoutDefinitions) {
  MessageCapture capture;
  int id = 5;
  // With no definitions at all, an unknown name is not an error: status 0, id 0 and no warning.
  // Once definitions exist, the same kind of miss gives -1 and a warning, as the next test shows.
  EXPECT_EQ(GetMatPropIdFromName("E", &id), 0);
  EXPECT_EQ(id, 0);
  EXPECT_TRUE(MessageCapture::lines().empty());
}

TEST_F(MatlPropTest, DefinitionsAndIdFromName) {
  // The trailing blanks matter: "elastic modulus" must still match this name below. Blanks in the
  // name being searched for are not forgiven, so "Poisson Ratio " fails.
  ASSERT_EQ(DbCreateMatlPropDefn(2, "Elastic Modulus   "), 0);
  ASSERT_EQ(DbCreateMatlPropDefn(5, "Poisson Ratio"), 0);
  EXPECT_EQ(DbCreateMatlPropDefn(5, "Again"), 13000004);
  char name[80] = "unchanged";
  EXPECT_EQ(DbGetMaterialPropDefn(9, name), 13000163);
  EXPECT_STREQ(name, "unchanged");
  EXPECT_EQ(DbGetMaterialPropDefn(5, name), 0);
  EXPECT_STREQ(name, "Poisson Ratio");
  int count = 0;
  EXPECT_EQ(DbGetMaterialPropertyIdCount(&count), 0);
  ASSERT_EQ(count, 2);
  std::vector<int> ids(2);
  EXPECT_EQ(DbGetMaterialPropertyIds(ids.data()), 0);
  EXPECT_EQ(ids, (std::vector<int>{2, 5}));

  struct Case {
    const char* name;
    int status;
    int id;
    const char* warning;
  };
  const Case cases[] = {
      {"elastic modulus", 0, 2, nullptr},
      {"POISSON RATIO", 0, 5, nullptr},
      {" Poisson Ratio", -1, 0, "Material property name ' Poisson Ratio' isn't defined in the database"},
      {"Poisson Ratio ", -1, 0, "isn't defined in the database"},
      {"", -1, 0, "Material property name string supplied is empty"},
  };
  for (const Case& c : cases) {
    MessageCapture capture;
    // Starts at -1 to show that a failed search sets the id to 0.
    int id = -1;
    EXPECT_EQ(GetMatPropIdFromName(c.name, &id), c.status) << c.name;
    EXPECT_EQ(id, c.id) << c.name;
    if (c.warning)
      EXPECT_EQ(capture.count(c.warning), 1) << c.name;
    else
      EXPECT_TRUE(MessageCapture::lines().empty()) << c.name;
  }
}

TEST_F(MatlPropTest, Aliases) {
  ASSERT_EQ(DbCreateMatlPropDefn(2, "E"), 0);
  struct Case {
    int code, type, category, model, prop, status;
  };
  // Each of the first five rows breaks exactly one key, so its status names the missing parent.
  // Only the last row stores an alias, hence the count of 1 afterwards.
  const Case cases[] = {
      {9, 1, 4, 6, 2, 13000090},  {1, 9, 4, 6, 2, 13000091}, {1, 1, 99, 6, 2, 13000166}, {1, 1, 4, 99, 2, 13000164},
      {1, 1, 4, 6, 99, 13000163}, {1, 1, 5, 6, 2, 0},  // category 5 exists under code 2 only: nothing created
      {1, 1, 4, 6, 2, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(DbCreateMatlPropAlias(c.code, c.type, c.category, c.model, c.prop, "Young", 1), c.status) << c.category;
  EXPECT_EQ(MaterialPropAlias::getCount(), 1);
  EXPECT_EQ(DbCreateMatlPropAlias(1, 1, 4, 6, 2, "Again", 0), 13000004);
  char alias[32] = "x";
  int flag = -1;
  EXPECT_EQ(DbGetMatlPropAlias(1, 1, 4, 6, 2, alias, &flag), 0);
  EXPECT_STREQ(alias, "Young");
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(DbGetMatlPropAlias(1, 1, 5, 6, 2, alias, &flag), 13000167);
  // A miss clears the alias and the flag, unlike DbGetMaterialPropDefn, which leaves the name as
  // it was.
  EXPECT_STREQ(alias, "");
  EXPECT_EQ(flag, 0);
}

TEST_F(MatlPropTest, AllowableLists) {
  for (int id : {1, 2, 3, 4}) ASSERT_EQ(DbCreateMatlPropDefn(id, ("p" + std::to_string(id)).c_str()), 0);
  // The list with the higher magic number is created first, so the ascending order checked at the
  // end cannot come from the order of creation.
  const int second[5] = {2, 0, 0, 0, 0}, first[5] = {1, 0, 0, 0, 0}, third[5] = {3, 0, 0, 0, 0};
  const int a[3] = {3, 2, 1}, b[4] = {1, 2, 3, 4}, bad[3] = {1, 2, 500};
  ASSERT_EQ(DbCreateAllowableMatlProps(1, 1, 4, 6, second, a, 3), 0);
  ASSERT_EQ(DbCreateAllowableMatlProps(1, 1, 4, 6, first, b, 4), 0);
  EXPECT_EQ(DbCreateAllowableMatlProps(1, 1, 4, 6, third, bad, 3), 13000163);
  EXPECT_EQ(DbCreateAllowableMatlProps(1, 1, 99, 6, third, b, 3), 13000166);
  // A length of 0 returns 0 even though this list already exists, and its four ids stay readable
  // below.
  EXPECT_EQ(DbCreateAllowableMatlProps(1, 1, 4, 6, first, b, 0), 0);
  int count = -1;
  EXPECT_EQ(DbCountAllowableMatlProps(1, 1, 4, 6, third, &count), 0);
  EXPECT_EQ(count, 3);
  const int none[5] = {7, 0, 0, 0, 0};
  EXPECT_EQ(DbCountAllowableMatlProps(1, 1, 4, 6, none, &count), 13000165);
  EXPECT_EQ(count, 0);
  int one[4] = {};
  EXPECT_EQ(DbGetAllowableMatlProps(1, 1, 4, 6, first, one), 0);
  EXPECT_EQ(one[3], 4);

  // All lists of the model, by ascending magic numbers (the third list holds
  // two stored ids of its three positions).
  EXPECT_EQ(DbCountAllAllowableMatlProps(1, 1, 4, 6, &count), 0);
  // The total adds up the list lengths: 4 for the first, 3 for the second and 3 for the third.
  EXPECT_EQ(count, 10);
  std::vector<int> all(10, -1);
  EXPECT_EQ(DbGetAllAllowableMatlProps(1, 1, 4, 6, all.data()), 0);
  EXPECT_EQ(std::vector<int>(all.begin(), all.begin() + 7), (std::vector<int>{1, 2, 3, 4, 3, 2, 1}));
  EXPECT_EQ(all[7], 1);
  EXPECT_EQ(all[8], 2);
  EXPECT_EQ(DbCountAllAllowableMatlProps(1, 2, 4, 6, &count), 13000165);
  EXPECT_EQ(count, 0);
}

}  // namespace
