// Materials stored again after a material field changes.
#include "materials/matfieldupdate.h"

#include <string>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/mp/dbmaterial.h"
#include "db/util/dbsession.h"
#include "tests/db/fa/mp/materialtest.h"
#include "utilities/memory/mem.h"

namespace {

// Materials whose values were stored and handed to the composite upkeep.
std::vector<int> gMatFieldStored;

// Hands back one heap record whatever material is asked for, so the update hook is reached once
// per stored material and the call log mirrors what was stored.
int matFieldFakeList(int* count, DbCompositeRecord** list) {
  *count = 1;
  *list = static_cast<DbCompositeRecord*>(MEM_ALLOC(30, sizeof(DbCompositeRecord)));
  **list = DbCompositeRecord{99, 1, 0, nullptr};
  return 0;
}

// Logs ids in call order without removing duplicates, so a test comparing the whole vector also
// catches a material stored twice or out of order.
int matFieldFakeUpdate(int materialId, int, DbCompositeRecord*, int*) {
  gMatFieldStored.push_back(materialId);
  return 0;
}

class MatFieldUpdateTest : public materialtest::MaterialDbTest {
 protected:
  void SetUp() override {
    MaterialDbTest::SetUp();
    for (const char* name : {"steel", "alu", "wood"}) {
      int id = -1;
      ASSERT_EQ(DbFCreateMaterial(name, "", 1, 1, 1, 0, &id), 0);
    }
    // The second array binds a word to a field, with 0 for none: materials 1 and 3 take word 1
    // from field 7, material 2 takes it from field 8.
    const int words[] = {1, 2};
    const int fields[] = {7, 0};
    const float values[] = {210.0f, 0.3f};
    ASSERT_EQ(DbCreateMaterialPropValue(1, words, fields, values, 2), 0);
    const int other[] = {8, 0};
    ASSERT_EQ(DbCreateMaterialPropValue(2, words, other, values, 2), 0);
    ASSERT_EQ(DbCreateMaterialPropValue(3, words, fields, values, 2), 0);
    ASSERT_EQ(DbCommit(), 0);
    DbMaterialSetCompositeHooks(matFieldFakeList, matFieldFakeUpdate);
    // Setting a null updater returns the one in place, which has to be saved before
    // MatInstallFieldHooks puts its own there; TearDown restores it.
    previous_ = DbFieldSetMaterialUpdater(nullptr);
    MatInstallFieldHooks();
    gMatFieldStored.clear();
  }
  void TearDown() override {
    DbMaterialSetCompositeHooks(nullptr, nullptr);
    (void)DbFieldSetMaterialUpdater(previous_);
    MaterialDbTest::TearDown();
  }
  // Modifies the field and closes the transaction level it leaves open.
  static int modify(int field, int fieldObject) {
    // The status is held in a variable so that the transaction level is closed before returning,
    // whether or not the change succeeded.
    const int st = DbFModifyField(field, nullptr, fieldObject, 0, -1, -1, 1, 0, -1, 4, 1, 1, 0, 0, 0, 0, 0, nullptr,
                                  nullptr, nullptr, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    (void)DbTransactionEnd();
    return st;
  }
  DbFieldMaterialUpdater previous_ = nullptr;
};

TEST_F(MatFieldUpdateTest, MaterialsUsingTheFieldAreStoredAgainUnchanged) {
  ASSERT_EQ(UpdateMaterialForFieldModify(7), 0);
  EXPECT_EQ(gMatFieldStored, (std::vector<int>{1, 3}));
  int words[2], fields[2];
  float values[2];
  // Reads back the last material stored: the link to field 7 has to survive together with the
  // plain numbers.
  ASSERT_EQ(DbGetMaterialPropValue(3, words, fields, values), 0);
  EXPECT_EQ(fields[0], 7);
  EXPECT_FLOAT_EQ(values[0], 210.0f);
  EXPECT_FLOAT_EQ(values[1], 0.3f);

  gMatFieldStored.clear();
  EXPECT_EQ(UpdateMaterialForFieldModify(42), 0) << "a field no material uses";
  EXPECT_TRUE(gMatFieldStored.empty());
}

TEST_F(MatFieldUpdateTest, OnlyAChangedMaterialFieldReachesTheMaterials) {
  ASSERT_EQ(modify(8, 0), 0);
  EXPECT_TRUE(gMatFieldStored.empty()) << "a spatial field";
  // Same field as before; just the fieldObject argument differs, so it alone decides whether
  // material 2 is stored.
  ASSERT_EQ(modify(8, 1), 0);
  EXPECT_EQ(gMatFieldStored, (std::vector<int>{2}));
}

}  // namespace
