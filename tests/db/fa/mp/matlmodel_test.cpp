// Constitutive models of a material: model definitions and specified rows.
#include "db/fa/mp/dbmatlmodel.h"

#include <vector>

#include "db/fa/mp/dbmaterial.h"
#include "db/fa/mp/dbmatmodify.h"
#include "db/util/dbsession.h"
#include "tests/db/fa/mp/materialtest.h"

namespace {

// Covers which constitutive models a material has and the specified rows that hold five magic
// numbers and an active flag per material and model. The fixture defines models 1 and 3 and leaves
// 2 undefined, so that each call can be tried with a model it must refuse. The two creates differ
// on that refusal: a definition list drops the whole open transaction, while a specified row fails
// alone. Tests that need rows to outlive such a failure must commit them first.
constexpr int kUndefinedModel = 13000164;
constexpr int kMaterialMissing = 13000120;
constexpr int kDuplicate = 13000004;

class MatlModelTest : public materialtest::MaterialDbTest {
 protected:
  void SetUp() override {
    MaterialDbTest::SetUp();
    ensureAnalysisTypesAndCodes();
    // Model 1 under both codes, model 3 under code 2 only, model 2 nowhere.
    const int rows[][2] = {{1, 1}, {1, 2}, {3, 2}};
    for (const auto& row : rows) {
      KdbRef<AnalysisCode> code;
      ASSERT_TRUE(AnalysisCode::lookup(code, row[1]).isOk());
      KdbRef<ConstitutiveModel> model;
      ASSERT_TRUE(ConstitutiveModel::insert(model, row[0], code).isOk());
    }
  }
  static int create(const char* name) {
    int id = 0;
    EXPECT_EQ(DbFCreateMaterial(name, "", 1, 1, 1, 0, &id), 0);
    return id;
  }
  // Reads the count first and sizes the buffer from it, because the getter takes no length. A
  // count of zero or less gives an empty vector, and the -1 fill would expose an entry that was
  // counted but not written.
  static std::vector<int> definitions(int material) {
    int count = -1;
    EXPECT_EQ(DbGetMatlConstModelDefnCount(material, &count), 0);
    std::vector<int> ids(static_cast<size_t>(count > 0 ? count : 0), -1);
    EXPECT_EQ(DbGetMatlConstModelDefn(material, ids.data()), 0);
    return ids;
  }
};

TEST_F(MatlModelTest, DefinitionsInKeyOrderAndTheirStatuses) {
  const int steel = create("steel");
  const int bare = create("bare");
  // Count 0 checks the material only.
  EXPECT_EQ(DbCreateMatlConstModelDefn(steel, nullptr, 0), 0);
  EXPECT_EQ(DbCreateMatlConstModelDefn(77, nullptr, 0), kMaterialMissing);
  // Stored as 3, 1 and read back as 1, 3: the order of the input is not kept. Model 3 is accepted
  // although it is defined under code 2 only.
  const int models[2] = {3, 1};
  ASSERT_EQ(DbCreateMatlConstModelDefn(steel, models, 2), 0);
  EXPECT_EQ(definitions(steel), (std::vector<int>{1, 3}));
  // A material without definitions, and one that does not exist: count 0, status 0.
  EXPECT_EQ(definitions(bare), std::vector<int>{});
  int count = -1;
  EXPECT_EQ(DbGetMatlConstModelDefnCount(77, &count), 0);
  EXPECT_EQ(count, 0);
  // The same definition again.
  EXPECT_EQ(DbCreateMatlConstModelDefn(steel, models + 1, 1), kDuplicate);
  EXPECT_EQ(definitions(steel), (std::vector<int>{1, 3}));
}

TEST_F(MatlModelTest, AnUndefinedModelUndoesEverythingSinceTheCommit) {
  const int steel = create("steel");
  // The commit has to stand between the two creates. Placed after brass, it would keep brass too,
  // and the lookup by name below would find it.
  ASSERT_EQ(DbCommit(), 0);
  const int brass = create("brass");
  // Model 1 is stored, then model 2 is found undefined: the open transaction
  // goes, brass with it; steel was committed and stays.
  const int models[2] = {1, 2};
  EXPECT_EQ(DbCreateMatlConstModelDefn(brass, models, 2), kUndefinedModel);
  int id = 0;
  EXPECT_EQ(DbGetMaterialIdByName("brass", &id), kMaterialMissing);
  ASSERT_EQ(DbGetMaterialIdByName("steel", &id), 0);
  EXPECT_EQ(id, steel);
  // The row for model 1, stored before model 2 failed, is gone as well.
  EXPECT_EQ(MatlConstModel::getCount(), 0);
}

TEST_F(MatlModelTest, SpecifiedRowsAndTheActiveFlag) {
  const int steel = create("steel");
  const int magic[5] = {11, 12, 13, 14, 15};
  ASSERT_EQ(DbCreateConstitutiveModelsSpecified(steel, 3, magic, 1), 0);
  // The key is material plus model, so the second row for steel and model 3 is refused; model 1
  // gets its own row further down.
  EXPECT_EQ(DbCreateConstitutiveModelsSpecified(steel, 3, magic, 1), kDuplicate);
  EXPECT_EQ(DbCreateConstitutiveModelsSpecified(steel, 2, magic, 1), kUndefinedModel);
  EXPECT_EQ(DbCreateConstitutiveModelsSpecified(77, 3, magic, 1), kMaterialMissing);
  // An undefined model in a specified row undoes nothing.
  int id = 0;
  EXPECT_EQ(DbGetMaterialIdByName("steel", &id), 0);
  const int inactive[5] = {-1, 0, 1, 2, 3};
  ASSERT_EQ(DbCreateConstitutiveModelsSpecified(steel, 1, inactive, 0), 0);

  struct Case {
    int material, model, status, active;
    std::vector<int> values;
  };
  // Buffer and flag both start at -7, so these rows check that a failed lookup writes neither.
  // Material 77 reports an undefined model here, whereas creating a row for it reported a missing
  // material.
  const std::vector<int> untouched(5, -7);
  const Case cases[] = {{steel, 3, 0, 1, {11, 12, 13, 14, 15}},
                        {steel, 1, 0, 0, {-1, 0, 1, 2, 3}},
                        {steel, 2, kUndefinedModel, -7, untouched},
                        {77, 3, kUndefinedModel, -7, untouched}};
  for (const Case& c : cases) {
    std::vector<int> values(5, -7);
    int active = -7;
    EXPECT_EQ(DbGetActiveFlag(c.material, c.model, values.data(), &active), c.status) << c.material << " " << c.model;
    EXPECT_EQ(active, c.active) << c.material << " " << c.model;
    EXPECT_EQ(values, c.values) << c.material << " " << c.model;
  }
}

}  // namespace
