// Constitutive models, material categories and their valid lists per
// analysis code and type.
#include "db/fa/mp/dbmatldefn.h"

#include <string>
#include <vector>

#include "tests/db/fa/mp/materialtest.h"

using dbtest::MessageCapture;

namespace {

// Exercises constitutive models, material categories and the lists that say which of them are
// valid for an analysis code and type. The fixture provides linearities, directionalities, types
// and codes 1 and 2, so the tests use numbers such as 9, 42 and 77 for parents that do not exist.
// Each test creates rows through the Db calls and reads them back through the matching getters,
// checking status and outputs together. The two walks hold their position between calls, so a
// start call has to come before the next calls.
class MatlDefnTest : public materialtest::MaterialDbTest {
 protected:
  void SetUp() override {
    MaterialDbTest::SetUp();
    // A type that the base fixture already created is left as it is, name included; only a type
    // inserted here is called type1 or type2.
    for (int id : {1, 2}) {
      KdbRef<AnalysisType> t;
      if (!AnalysisType::lookup(t, id).isOk()) {
        ASSERT_TRUE(AnalysisType::insert(t, id).isOk());
        ASSERT_TRUE(t->set_name(("type" + std::to_string(id)).c_str()).isOk());
      }
    }
    for (int id : {1, 2}) {
      KdbRef<AnalysisCode> c;
      if (!AnalysisCode::lookup(c, id).isOk()) {
        ASSERT_TRUE(AnalysisCode::insert(c, id).isOk());
      }
    }
  }
  // Folds status and name into one string, so a single comparison shows either: "Elastic" when the
  // row is found, "status N" when the call returns a non-zero N. The optional linearity receives
  // -1 if the call wrote none.
  std::string modelName(int code, int id, int* linearity = nullptr) {
    char name[32] = "?";
    int l = -1;
    const int st = DbGetConstitutiveModel(code, id, name, &l);
    if (linearity) *linearity = l;
    return st == 0 ? name : "status " + std::to_string(st);
  }
};

TEST_F(MatlDefnTest, ModelsAreKeyedByIdAndCode) {
  MessageCapture messages;
  ASSERT_EQ(DbCreateConstitutiveModel(1, 5, "Elastic", 1), 0);
  // The key is id plus code: 5 under code 1 is taken even with another name and linearity, while 5
  // under code 2 is a separate row. The reads below also show that the refused call left "Elastic"
  // and 1 in place.
  EXPECT_EQ(DbCreateConstitutiveModel(1, 5, "Other", 2), DB_STS_DUPLICATE);
  ASSERT_EQ(DbCreateConstitutiveModel(2, 5, "Plastic", 2), 0);
  int linearity = 0;
  EXPECT_EQ(modelName(1, 5, &linearity), "Elastic");
  EXPECT_EQ(linearity, 1);
  EXPECT_EQ(modelName(2, 5, &linearity), "Plastic");
  EXPECT_EQ(linearity, 2);
  EXPECT_TRUE(messages.lines().empty());

  // A code or linearity that does not exist creates nothing, silently.
  EXPECT_EQ(DbCreateConstitutiveModel(9, 6, "Nowhere", 1), 0);
  EXPECT_EQ(DbCreateConstitutiveModel(1, 7, "NoLinearity", 42), 0);
  // Distinctive start values, since status 0 from the two creates above does not prove that a row
  // exists. Only the failed lookups do, and they must leave both outputs alone.
  char name[32] = "unchanged";
  int out = -5;
  EXPECT_EQ(DbGetConstitutiveModel(9, 6, name, &out), DB_STS_CONST_MODEL_NOT_FOUND);
  EXPECT_EQ(DbGetConstitutiveModel(1, 7, name, &out), DB_STS_CONST_MODEL_NOT_FOUND);
  EXPECT_STREQ(name, "unchanged");
  EXPECT_EQ(out, -5);
}

// Ids 4 and 8 share the name under code 1, and the lookup gives 4. Id 3 under code 2 is lower and
// was created earlier, so a search that ignored the code would return 3 instead.
TEST_F(MatlDefnTest, ModelByNameIsTheFirstUnderItsCode) {
  ASSERT_EQ(DbCreateConstitutiveModel(2, 3, "Creep", 2), 0);
  ASSERT_EQ(DbCreateConstitutiveModel(1, 4, "Creep", 1), 0);
  ASSERT_EQ(DbCreateConstitutiveModel(1, 8, "Creep", 2), 0);
  int id = 0, linearity = 0;
  ASSERT_EQ(DbGetConstModelId(1, "Creep", &id, &linearity), 0);
  EXPECT_EQ(id, 4);
  EXPECT_EQ(linearity, 1);
  EXPECT_EQ(DbGetConstModelId(2, "Missing", &id, &linearity), DB_STS_CONST_MODEL_NOT_FOUND);
  EXPECT_EQ(DbGetConstModelId(9, "Creep", &id, &linearity), DB_STS_CONST_MODEL_NOT_FOUND);
  // A name that exists only under code 2 counts as missing under code 1, with the same status as
  // an unknown name or an unknown code.
  ASSERT_EQ(DbCreateConstitutiveModel(2, 9, "OnlyTwo", 1), 0);
  EXPECT_EQ(DbGetConstModelId(1, "OnlyTwo", &id, &linearity), DB_STS_CONST_MODEL_NOT_FOUND);
}

// Both walks yield only the rows of their code, end with 13000117 and then
// answer 13000085.
TEST_F(MatlDefnTest, WalksKeepToTheirCode) {
  // With no walk started the status comes back before any output is written, which is why null
  // pointers can be passed here. This relies on no walk being open when the test begins.
  EXPECT_EQ(DbGetNextMatlAlias(1, nullptr, nullptr), 13000085);
  EXPECT_EQ(DbGetNextConstModel(1, nullptr, nullptr), 13000085);
  ASSERT_EQ(DbCreateConstitutiveModel(1, 1, "A", 1), 0);
  ASSERT_EQ(DbCreateConstitutiveModel(2, 2, "B", 1), 0);
  ASSERT_EQ(DbCreateConstitutiveModel(1, 3, "C", 1), 0);
  ASSERT_EQ(DbCreateMaterialCategory(2, 1, "Isotropic", 1), 0);
  ASSERT_EQ(DbCreateMaterialCategory(1, 6, "Composite", 2), 0);

  // Function pointers let both walks run through the same loop, which is possible because their
  // start and next calls have identical signatures.
  struct Walk {
    int (*start)(int);
    int (*next)(int, int*, char*);
    int code;
    std::vector<std::string> expected;
  };
  const Walk walks[] = {
      {DbGetAllConstModels, DbGetNextConstModel, 1, {"1 A", "3 C"}},
      {DbGetAllConstModels, DbGetNextConstModel, 2, {"2 B"}},
      {DbGetAllConstModels, DbGetNextConstModel, 9, {}},
      {DbGetAllMatlAliases, DbGetNextMatlAlias, 2, {"1 Isotropic"}},
      {DbGetAllMatlAliases, DbGetNextMatlAlias, 1, {"6 Composite"}},
  };
  for (const Walk& w : walks) {
    // Starting succeeds even for code 9, which has no rows; the first next call then reports the
    // end. The next calls pass 0 as their code, so it is the code given to start that selects the
    // rows.
    ASSERT_EQ(w.start(w.code), 0);
    std::vector<std::string> got;
    int id = 0, st = 0;
    char name[32];
    while ((st = w.next(0, &id, name)) == 0) got.push_back(std::to_string(id) + " " + name);
    EXPECT_EQ(st, 13000117) << w.code;
    EXPECT_EQ(got, w.expected) << w.code;
    EXPECT_EQ(w.next(0, &id, name), 13000085);
  }
}

TEST_F(MatlDefnTest, Categories) {
  ASSERT_EQ(DbCreateMaterialCategory(1, 6, "Composite", 2), 0);
  EXPECT_EQ(DbCreateMaterialCategory(1, 6, "Again", 1), DB_STS_DUPLICATE);
  // Directionality 77 does not exist: the call returns 0 but stores nothing, as the lookup of
  // category 7 further down shows.
  EXPECT_EQ(DbCreateMaterialCategory(1, 7, "NoDirectionality", 77), 0);
  char name[32] = "";
  int directionality = 0;
  ASSERT_EQ(DbGetMaterialCategory(1, 6, name, &directionality), 0);
  EXPECT_STREQ(name, "Composite");
  EXPECT_EQ(directionality, 2);
  EXPECT_EQ(DbGetMaterialCategory(1, 7, name, &directionality), DB_STS_MATL_CATEGORY_NOT_FOUND);
  EXPECT_EQ(DbGetMaterialCategory(2, 6, name, &directionality), DB_STS_MATL_CATEGORY_NOT_FOUND);
}

TEST_F(MatlDefnTest, ValidCategoriesAreStoredInOrder) {
  for (int id : {1, 2, 3}) ASSERT_EQ(DbCreateMaterialCategory(1, id, ("c" + std::to_string(id)).c_str(), 1), 0);
  // The order 3, 1, 2 is neither ascending nor the order of creation, so reading it back unchanged
  // shows that list positions are kept.
  const int ids[] = {3, 1, 2};
  ASSERT_EQ(DbCreateValidMatlCategories(1, 2, ids, 3), 0);
  int count = -1;
  ASSERT_EQ(DbCountValidMatlCategories(1, 2, &count), 0);
  ASSERT_EQ(count, 3);
  // The getter takes no length, so the buffer must be sized from the count call first.
  std::vector<int> got(3);
  ASSERT_EQ(DbGetValidMatlCategories(1, 2, got.data()), 0);
  EXPECT_EQ(got, std::vector<int>({3, 1, 2}));

  MessageCapture messages;
  EXPECT_EQ(DbCreateValidMatlCategories(1, 2, ids, 3), DB_STS_DUPLICATE);
  EXPECT_TRUE(messages.lines().empty());
}

TEST_F(MatlDefnTest, ValidListFailures) {
  ASSERT_EQ(DbCreateMaterialCategory(1, 1, "c1", 1), 0);
  ASSERT_EQ(DbCreateMaterialCategory(1, 2, "c2", 1), 0);
  ASSERT_EQ(DbCreateConstitutiveModel(1, 10, "m10", 1), 0);
  const int categories[] = {1, 2, 99};
  const int models[] = {10, 11};
  struct Case {
    const char* what;
    int status;
    int (*call)(const int*, const int*);
  };
  // The length passed decides what fails. Three categories reach the missing 99, after 1 and 2
  // were found, while a length of 1 keeps the list valid so that the code or type is at fault.
  // Likewise two models reach the missing 11, and one model leaves category 5 as the only missing
  // key.
  const Case cases[] = {
      {"missing category in list", DB_STS_MATL_CATEGORY_NOT_FOUND,
       [](const int* c, const int*) { return DbCreateValidMatlCategories(1, 1, c, 3); }},
      {"missing code", DB_STS_ANALYSIS_CODE_NOT_FOUND,
       [](const int* c, const int*) { return DbCreateValidMatlCategories(9, 1, c, 1); }},
      {"missing type", DB_STS_ANALYSIS_TYPE_NOT_FOUND,
       [](const int* c, const int*) { return DbCreateValidMatlCategories(1, 9, c, 1); }},
      {"empty list, no code", 0, [](const int*, const int* m) { return DbCreateValidConstModels(9, 1, 1, m, 0); }},
      {"missing key category", DB_STS_MATL_CATEGORY_NOT_FOUND,
       [](const int*, const int* m) { return DbCreateValidConstModels(1, 1, 5, m, 1); }},
      {"missing model in list", DB_STS_CONST_MODEL_NOT_FOUND,
       [](const int*, const int* m) { return DbCreateValidConstModels(1, 1, 1, m, 2); }},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(categories, models), c.status) << c.what;

  // Nothing was left behind: the counts stay unchanged.
  int count = -7;
  // Counting a list that does not exist returns 0 and does not write the count, so a caller has to
  // initialise it to tell the two apart.
  EXPECT_EQ(DbCountValidMatlCategories(1, 1, &count), 0);
  EXPECT_EQ(count, -7);
  EXPECT_EQ(DbCountValidConstModels(1, 1, 1, &count), 0);
  EXPECT_EQ(count, -7);
  EXPECT_EQ(DbCountValidConstModels(9, 1, 1, &count), 0);
  EXPECT_EQ(count, -7);

  const int good[] = {10};
  ASSERT_EQ(DbCreateValidConstModels(1, 1, 2, good, 1), 0);
  ASSERT_EQ(DbCountValidConstModels(1, 1, 2, &count), 0);
  EXPECT_EQ(count, 1);
  int got = 0;
  ASSERT_EQ(DbGetValidConstModels(1, 1, 2, &got), 0);
  EXPECT_EQ(got, 10);
}

}  // namespace
