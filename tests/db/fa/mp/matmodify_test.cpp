// Material lookups, modification and deletion in cascade.
#include "db/fa/mp/dbmatmodify.h"

#include <string>
#include <vector>

#include "db/fa/mp/dbcomposite.h"
#include "db/fa/mp/dblaminate.h"
#include "db/fa/mp/dbmaterial.h"
#include "db/fa/mp/dbmatlmodel.h"
#include "db/fa/pp/propvalue.h"
#include "tests/db/fa/mp/materialtest.h"

using dbtest::MessageCapture;

namespace {

// Drives lookups, changes and deletion of materials together with the rows that hang on them.
// Tests create materials by name, attach composites, property values and model rows, then check
// both the status and the number of rows left. Deletion works in two ways: a material that others
// use as a constituent is refused, while one that merely owns rows takes them along. A composite
// therefore has to be deleted before the materials it is made of.
class MatModifyTest : public materialtest::MaterialDbTest {
 protected:
  int create(const char* name, const char* description = "desc") {
    int id = 0;
    EXPECT_EQ(DbFCreateMaterial(name, description, 1, 1, 1, 0, &id), 0);
    return id;
  }
  // Inserts the row directly, because DbCreateMatlConstModelDefn accepts only defined models and
  // this fixture defines none.
  static void modelRow(int materialId, int modelId) {
    KdbRef<Material> m;
    ASSERT_TRUE(Material::lookup(m, materialId).isOk());
    KdbRef<MatlConstModel> row;
    ASSERT_TRUE(MatlConstModel::insert(row, m, modelId).isOk());
  }
  // Rows of every table that refers to a material.
  static int dependants() {
    // Only the total is compared, so a loss in one table and a gain in another would cancel out.
    return MatlConstModel::getCount() + HalpinTsai::getCount() + ShortFiber::getCount() + Laminate1::getCount() +
           MaterialPropValue::getCount() + ConstitutiveModelsSpecified::getCount() + LaminateLayer1::getCount() +
           MixComponent::getCount();
  }
};

TEST_F(MatModifyTest, Lookups) {
  const int steel = create("steel", "a long description");
  const std::string longName(40, 'n');
  // The material is stored under 31 characters, yet the search with all 40 finds it: the name is
  // cut to the stored length before comparing.
  const int longId = create(longName.substr(0, 31).c_str());
  int id = 0;
  EXPECT_EQ(DbGetMaterialIdByName("steel", &id), 0);
  EXPECT_EQ(id, steel);
  EXPECT_EQ(DbGetMaterialIdByName(longName.c_str(), &id), 0);
  EXPECT_EQ(id, longId);
  EXPECT_EQ(DbGetMaterialIdByName("none", &id), 13000120);
  // Eight bytes hold seven characters and the terminator, so the description is cut to "a long "
  // with its trailing blank.
  char text[8];
  EXPECT_EQ(DbGetMaterialDescription(steel, 8, text), 0);
  EXPECT_STREQ(text, "a long ");
  EXPECT_EQ(DbGetMaterialDescription(99, 8, text), 13000120);
  EXPECT_EQ(DbGetMaxMaterialId(&id), 0);
  EXPECT_EQ(id, longId);

  const int prop = 4, field = 7;
  const float value = 2.5f;
  ASSERT_EQ(DbCreateMaterialPropValue(steel, &prop, &field, &value, 1), 0);
  struct Case {
    int material, prop, status;
    float value;
    int field;
  };
  // A missing property and a missing material give the same status, and both outputs are set to 0.
  // DbGetMatlPropValOrZero returns 0 as value and status for them, so its caller cannot tell a
  // stored zero from a missing one.
  const Case cases[] = {{steel, 4, 0, 2.5f, 7}, {steel, 5, 13000168, 0, 0}, {99, 4, 13000168, 0, 0}};
  for (const Case& c : cases) {
    float v = -1;
    int f = -1;
    EXPECT_EQ(DbGetMatlPropValByPropWord(c.material, c.prop, &v, &f), c.status) << c.prop;
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(f, c.field);
    v = -1;
    EXPECT_EQ(DbGetMatlPropValOrZero(c.material, c.prop, &v), 0);
    EXPECT_EQ(v, c.value);
  }
  // The script entry warns only a -1 once more.
  MessageCapture capture;
  const float t = 1;
  int found = 3;
  float out = 3;
  EXPECT_EQ(GetMatPropValKVS(steel, 0, &t, &t, &t, &t, &t, &found, &out), -1);
  EXPECT_EQ(capture.count("status!=0 for GetMatPropValC()"), 1);
  EXPECT_EQ(capture.count("Occured in GetMatPropValKVS"), 1);
}

TEST_F(MatModifyTest, EmptyDatabaseHasNoLargestId) {
  MessageCapture capture;
  int id = 5;
  EXPECT_EQ(DbGetMaxMaterialId(&id), 0);
  EXPECT_EQ(id, 0);
  EXPECT_TRUE(MessageCapture::lines().empty());
}

TEST_F(MatModifyTest, ModifyAndRename) {
  const int steel = create("steel");
  create("iron");
  EXPECT_EQ(DbFModifyMaterial(steel, "new", 4, 2, 2, 3), 0);
  int v = 0;
  // In the order of the arguments to DbFModifyMaterial after the description; the selectors 0 to 3
  // of DbFGetMaterial follow that same order.
  const int expected[] = {4, 2, 2, 3};
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(DbFGetMaterial(steel, s, &v), 0);
    EXPECT_EQ(v, expected[s]) << s;
  }
  struct Case {
    int id, linearity, directionality;
  };
  // Each case has one bad reference, and all give 13000120. The second is the telling one:
  // linearity 1 is valid and only directionality 9 is missing, so reading 2 afterwards shows that
  // the change is not half applied.
  for (const Case& c : {Case{steel, 9, 1}, Case{steel, 1, 9}, Case{99, 1, 1}}) {
    EXPECT_EQ(DbFModifyMaterial(c.id, "changed", 1, c.linearity, c.directionality, 0), 13000120);
    EXPECT_EQ(DbFGetMaterial(steel, DB_MATERIAL_LINEARITY, &v), 0);
    EXPECT_EQ(v, 2);
  }
  EXPECT_EQ(DbModifyMaterialName("steel", "iron"), 13000004);
  int id = 0;
  EXPECT_EQ(DbGetMaterialIdByName("steel", &id), 0);
  EXPECT_EQ(id, steel);
  EXPECT_EQ(DbModifyMaterialName("none", "other"), 13000120);
  EXPECT_EQ(DbModifyMaterialName("steel", "alloy"), 0);
  EXPECT_EQ(DbGetMaterialIdByName("alloy", &id), 0);
  EXPECT_EQ(id, steel);
  EXPECT_EQ(DbGetMaterialIdByName("steel", &id), 13000120);
  // Renaming a material to its own name is no duplicate, whereas "iron" above belonged to another
  // material.
  EXPECT_EQ(DbModifyMaterialName("alloy", "alloy"), 0);
}

TEST_F(MatModifyTest, ConstitutiveModelRows) {
  const int steel = create("steel");
  const int first[5] = {1, 2, 3, 4, 5}, second[5] = {6, 7, 8, 9, 10};
  EXPECT_EQ(DbModifyConstModelsSpecified(99, 3, first, 1), 13000164);
  ASSERT_EQ(DbModifyConstModelsSpecified(steel, 3, first, 1), 0);
  // The first call inserted the row and this one overwrites it, so the table count stays at 1 and
  // the values read back are those of the second array.
  ASSERT_EQ(DbModifyConstModelsSpecified(steel, 3, second, 0), 0);
  EXPECT_EQ(ConstitutiveModelsSpecified::getCount(), 1);
  int values[5] = {}, active = -1;
  ASSERT_EQ(DbGetActiveFlag(steel, 3, values, &active), 0);
  EXPECT_EQ(values[4], 10);
  EXPECT_EQ(active, 0);

  modelRow(steel, 3);
  modelRow(steel, 4);
  EXPECT_EQ(DbFDeleteMatlConstModelDefn(steel, 3), 0);
  // Deleting a definition that is already gone, or one of an unknown material, still returns 0.
  // The single row counted afterwards is model 4.
  EXPECT_EQ(DbFDeleteMatlConstModelDefn(steel, 3), 0);
  EXPECT_EQ(DbFDeleteMatlConstModelDefn(99, 3), 0);
  int count = 0;
  EXPECT_EQ(DbGetMatlConstModelDefnCount(steel, &count), 0);
  EXPECT_EQ(count, 1);
}

TEST_F(MatModifyTest, DeleteRefusedWhileInUse) {
  create("fibre");
  create("resin");
  create("glass");
  create("layerMat");
  create("mixMat");
  create("regionMat");
  create("ht");
  create("sf");
  create("lam");
  create("mix");
  const float ratios[2] = {1, 1}, factors[9] = {};
  ASSERT_EQ(DbSetCompHalpinTsai("ht", 1, "fibre", "resin", 0.5f, 0.5f, 1, 0, ratios, factors), 0);
  ASSERT_EQ(DbSetCompShortFiber("sf", "glass", 1, 1, 0, 0, 0, 0, 0), 0);
  int layerId = 0;
  ASSERT_EQ(DbGetMaterialIdByName("layerMat", &layerId), 0);
  const float one = 1;
  int lamId = 0;
  ASSERT_EQ(DbGetMaterialIdByName("lam", &lamId), 0);
  ASSERT_EQ(DbSetCompLamById(lamId, 1, &layerId, &one, &one, 0, 0, 0), 0);
  const float frac = 1, orient[3] = {};
  // The mixture takes its component names as blank-padded slots of 32 characters, not as
  // terminated strings: "mixMat" fills six and blanks the rest.
  std::vector<char> slot(32, ' ');
  std::string("mixMat").copy(slot.data(), 6);
  ASSERT_EQ(DbSetCompMixture("mix", 1, slot.data(), &frac, orient), 0);
  int regionMat = 0;
  ASSERT_EQ(DbGetMaterialIdByName("regionMat", &regionMat), 0);
  const float reals[3] = {};
  // Makes regionMat a used material. This row is in none of the tables that dependants() adds up.
  ASSERT_EQ(DbCreatePhysPropValue(3, 1, regionMat, 5, regionMat, reals, "", 0, 0, 0), 0);
  ASSERT_EQ(DbCommit(), 0);

  const int before = dependants();
  int materials = 0;
  DbFCountMaterials(&materials);
  // Every name here is held by one row made above: fibre and resin by "ht", glass by "sf",
  // layerMat by "lam", mixMat by "mix" and regionMat by the physical property value. Refusal must
  // be silent and leave both counts as they were.
  for (const char* used : {"fibre", "resin", "glass", "layerMat", "mixMat", "regionMat"}) {
    MessageCapture capture;
    EXPECT_EQ(DbFDeleteMaterial(used), 13000190) << used;
    EXPECT_TRUE(MessageCapture::lines().empty());
  }
  EXPECT_EQ(dependants(), before);
  int now = 0;
  DbFCountMaterials(&now);
  EXPECT_EQ(now, materials);
  EXPECT_EQ(DbFDeleteMaterial("nothing"), 13000120);

  // The composites themselves go, with their definitions; then their
  // constituents are free.
  EXPECT_EQ(DbFDeleteMaterial("ht"), 0);
  EXPECT_EQ(HalpinTsai::getCount(), 0);
  int id = 0;
  EXPECT_EQ(DbGetMaterialIdByName("ht", &id), 13000120);
  // This works only after "ht" is gone; the loop above got 13000190 for the same name.
  EXPECT_EQ(DbFDeleteMaterial("resin"), 0);
  EXPECT_EQ(DbFDeleteMaterial("sf"), 0);
  EXPECT_EQ(DbFDeleteMaterial("glass"), 0);
  EXPECT_EQ(DbFDeleteMaterial("mix"), 0);
  EXPECT_EQ(DbFDeleteMaterial("mixMat"), 0);
}

TEST_F(MatModifyTest, DeletingALaminateRemovesEveryRowOfIt) {
  const int ply = create("ply");
  const int lam = create("lam");
  const int keep = create("keep");
  // The same ply is used twice, which gives two layer rows that both have to go before ply itself
  // can be deleted.
  const int ids[2] = {ply, ply};
  const float t[2] = {1, 2}, o[2] = {0, 90};
  ASSERT_EQ(DbSetCompLamById(lam, 2, ids, t, o, 0, 0, 0), 0);
  // Field 7 comes from the fixture; 0 is accepted although no field 0 was inserted.
  const int props[2] = {1, 2}, fields[2] = {0, 7};
  const float values[2] = {1, 2};
  ASSERT_EQ(DbCreateMaterialPropValue(lam, props, fields, values, 2), 0);
  ASSERT_EQ(DbCreateMaterialPropValue(keep, props, fields, values, 2), 0);
  modelRow(lam, 3);
  modelRow(keep, 3);
  const int magic[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(DbModifyConstModelsSpecified(lam, 3, magic, 1), 0);
  // Two model rows, one laminate, four values, one specified model, two layers.
  ASSERT_EQ(dependants(), 10);

  EXPECT_EQ(DbFDeleteMaterial("lam"), 0);
  // Only the rows of the kept material are left.
  EXPECT_EQ(dependants(), 3);
  EXPECT_EQ(Laminate1::getCount() + LaminateLayer1::getCount(), 0);
  int id = 0;
  EXPECT_EQ(DbGetMaterialIdByName("lam", &id), 13000120);
  // Succeeds only because the laminate's layers no longer refer to ply.
  EXPECT_EQ(DbFDeleteMaterial("ply"), 0);
}

}  // namespace
