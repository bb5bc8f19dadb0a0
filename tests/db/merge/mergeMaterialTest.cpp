// Materials and composite definitions of the merge database, written into a
// second database through the open database's access functions.
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "db/fa/mp/dbcomposite.h"
#include "db/fa/mp/dbmaterial.h"
#include "db/fa/mp/dbmatlmodel.h"
#include "db/merge/dbmerge.h"
#include "db/merge/dbmergemat.h"
#include "db/util/dbsession.h"
#include "tests/db/util/imdb/imdbTestUtil.h"
#include "tests/db/merge/mergeTestUtil.h"

namespace {

// Fills a second database with one material for each case the readers distinguish, then opens it
// as the merge database. The ids given at creation are kept in the members, since the merge
// readers must report the same ones.
class MergeMaterialTest : public misctest::MergeSession {
 protected:
  // Numbers 5, 1 and 2 come back as category, linearity and directionality. The check is an EXPECT
  // because an ASSERT cannot be used in a function that returns a value.
  int create(const char* name, int type) {
    int id = 0;
    EXPECT_EQ(DbFCreateMaterial(name, "a description", 5, 1, 2, type, &id), 0) << name;
    return id;
  }

  void SetUp() override {
    imdbtest::ImdbSession::SetUp();
    openOther("merge_material.db");
    // The materials refer to linearity 1 and directionality 2, so both code tables get rows before
    // the first create. A row is inserted only where the lookup fails, which works for tables that
    // are already filled too.
    for (int code = 1; code <= 2; ++code) {
      KdbRef<MaterialLinearity> l;
      if (!MaterialLinearity::lookup(l, static_cast<std::int16_t>(code)).isOk()) {
        ASSERT_TRUE(MaterialLinearity::insert(l, static_cast<std::int16_t>(code)).isOk());
      }
      KdbRef<MaterialDirectionality> d;
      if (!MaterialDirectionality::lookup(d, static_cast<std::int16_t>(code)).isOk()) {
        ASSERT_TRUE(MaterialDirectionality::insert(d, static_cast<std::int16_t>(code)).isOk());
      }
    }
    KdbRef<Field> field;
    // Field 7 is created first because property 30 of FIBRE refers to it.
    ASSERT_TRUE(Field::insert(field, 7).isOk());
    ASSERT_TRUE(field->set_name("field7").isOk());
    fibre_ = create("FIBRE", 0);
    resin_ = create("RESIN", 0);
    // Property values entered out of order.
    const int props[3] = {30, 10, 20}, fields[3] = {7, 0, 0};
    const float values[3] = {3.0f, 1.0f, 2.0f};
    // The three arrays run in parallel: property 30 has value 3.0 and field 7, property 10 has
    // 1.0, property 20 has 2.0. Sorted by property they must read back as 10, 20, 30 with 1.0,
    // 2.0, 3.0 and the field in the last place.
    ASSERT_EQ(DbCreateMaterialPropValue(fibre_, props, fields, values, 3), 0);
    mixture_ = create("MIX", 2);
    // Names are passed as one block of 32-character slots. RESIN stands first although FIBRE has
    // the lower id, so the test can tell definition order from id order.
    const char names[2][32] = {"RESIN", "FIBRE"};
    const float fractions[2] = {0.4f, 0.6f}, orientations[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(DbSetCompMixture("MIX", 2, &names[0][0], fractions, orientations), 0);
    halpin_ = create("HALPIN", 3);
    const float ratios[2] = {2.0f, 3.0f};
    float factors[9];
    // Factors run 0, 0.5, 1.0 up to 4.0; being all different, they reveal one that is shifted or
    // swapped.
    for (int i = 0; i < 9; ++i) factors[i] = 0.5f * static_cast<float>(i);
    ASSERT_EQ(DbSetCompHalpinTsai("HALPIN", 2, "FIBRE", "RESIN", 0.55f, 0.45f, 1, 0, ratios, factors), 0);
    fiber_ = create("SHORT", 4);
    ASSERT_EQ(DbSetCompShortFiber("SHORT", "FIBRE", 3, 40, 0.1f, 0.2f, 0.3f, 0.4f, 0.9f), 0);
    // Models 4 and 9 of the fibre, model 4 also of the resin with other numbers.
    for (auto [material, model, base] :
         {std::tuple{fibre_, 9, 90}, std::tuple{fibre_, 4, 40}, std::tuple{resin_, 4, 400}}) {
      KdbRef<Material> mat;
      ASSERT_TRUE(Material::lookup(mat, material).isOk());
      KdbRef<MatlConstModel> defn;
      ASSERT_TRUE(MatlConstModel::insert(defn, mat, model).isOk());
      KdbRef<ConstitutiveModelsSpecified> spec;
      ASSERT_TRUE(ConstitutiveModelsSpecified::insert(spec, mat, model).isOk());
      // Numbers 1 and 5 are read back at positions 0 and 4 of the specification. For model 4 that
      // gives 41 and 45 on the fibre but 401 and 405 on the resin, so matching by model without
      // the material would be caught.
      ASSERT_TRUE(spec->set_magicNumber1(base + 1).isOk());
      ASSERT_TRUE(spec->set_magicNumber5(base + 5).isOk());
      // Only model 9 is active, which lets the test check that the flag follows its model when the
      // models are sorted.
      ASSERT_TRUE(spec->set_activeFlag(static_cast<int16_t>(model == 9 ? 1 : 0)).isOk());
      ASSERT_TRUE(spec.update().isOk());
    }
    lonely_ = create("NOROW", 3);  // Halpin-Tsai without its row
    odd_ = create("ODD", 7);
    // Comes last, when the other database has all its rows.
    mergeOther();
  }
  int fibre_ = 0, resin_ = 0, mixture_ = 0, halpin_ = 0, fiber_ = 0, lonely_ = 0, odd_ = 0;
};

TEST_F(MergeMaterialTest, PropertyValuesComeSortedWithTheirFields) {
  pdmMergeMaterialRecord* m = nullptr;
  ASSERT_EQ(pdmMergeGetMaterial(fibre_, &m), 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->id, fibre_);
  EXPECT_STREQ(m->name, "FIBRE");
  EXPECT_STREQ(m->description, "a description");
  EXPECT_EQ(m->category, 5);
  EXPECT_EQ(m->linearity, 1);
  EXPECT_EQ(m->directionality, 2);
  ASSERT_EQ(m->propValueCount, 3);
  for (int k = 0; k < 3; ++k) {
    // For k = 0, 1, 2 this expects 10, 20, 30, although they were entered as 30, 10, 20.
    EXPECT_EQ(m->propIds[k], 10 * (k + 1));
    EXPECT_EQ(m->values[k], static_cast<float>(k + 1));
  }
  EXPECT_EQ(m->fieldIds[2], 7);  // the field moves with property 30
  // Models in key order, each with the specification of this material.
  ASSERT_EQ(m->modelCount, 2);
  EXPECT_EQ(m->modelIds[0], 4);
  EXPECT_EQ(m->modelIds[1], 9);
  EXPECT_EQ(m->modelSpecs[0][0], 41);
  EXPECT_EQ(m->modelSpecs[0][4], 45);
  EXPECT_EQ(m->modelSpecs[1][0], 91);
  EXPECT_EQ(m->activeFlags[0], 0);
  EXPECT_EQ(m->activeFlags[1], 1);
  // FIBRE has type 0, and only types 1 to 4 can have a composite definition.
  EXPECT_EQ(m->composite, nullptr);
  // The caller owns each record it receives and gives it back with this call; a null pointer is
  // accepted.
  pdmMergeFreeMaterial(m);
  pdmMergeFreeMaterial(nullptr);
  // A material without models or values.
  ASSERT_EQ(pdmMergeGetMaterialByName("ODD", &m), 0);
  EXPECT_EQ(m->modelCount, 0);
  // Without rows the arrays are null and not merely empty, so a caller must go by the count before
  // touching them.
  EXPECT_EQ(m->modelIds, nullptr);
  EXPECT_EQ(m->propValueCount, 0);
  EXPECT_EQ(m->propIds, nullptr);
  pdmMergeFreeMaterial(m);
}

TEST_F(MergeMaterialTest, EachCompositeTypeGivesItsDefinitionWithMergeIds) {
  pdmMergeMaterialRecord* m = nullptr;
  ASSERT_EQ(pdmMergeGetMaterialByName("MIX", &m), 0);
  ASSERT_NE(m->composite, nullptr);
  // The definition arrives as an untyped pointer, and the cast must match the type the material
  // was created with: 2 for a mixture, 3 for Halpin-Tsai, 4 for short fibres.
  const auto* mix = static_cast<const pdmMergeMixtureRecord*>(m->composite);
  ASSERT_EQ(mix->componentCount, 2);
  EXPECT_EQ(mix->componentIds[0], resin_);
  EXPECT_EQ(mix->componentIds[1], fibre_);
  EXPECT_EQ(mix->volFractions[1], 0.6f);
  // Only the order of the sequence numbers is fixed here, not their values.
  EXPECT_LT(mix->sequences[0], mix->sequences[1]);
  // Orientations lie flat, three to a component: 1, 2, 3 belong to RESIN and 4, 5, 6 to FIBRE.
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(mix->orientations[k], static_cast<float>(k + 1));
  }
  pdmMergeFreeMaterial(m);

  ASSERT_EQ(pdmMergeGetMaterial(halpin_, &m), 0);
  const auto* ht = static_cast<const pdmMergeHalpinTsaiRecord*>(m->composite);
  ASSERT_NE(ht, nullptr);
  EXPECT_EQ(ht->option, 2);
  EXPECT_EQ(ht->fiberId, fibre_);
  EXPECT_EQ(ht->matrixId, resin_);
  EXPECT_EQ(ht->fiberVolFraction, 0.55f);
  EXPECT_EQ(ht->matrixVolFraction, 0.45f);
  EXPECT_EQ(ht->theory, 1);
  EXPECT_EQ(ht->aspectRatio2, 3.0f);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(ht->empiricalFactors[i], 0.5f * static_cast<float>(i));
  }
  pdmMergeFreeMaterial(m);

  ASSERT_EQ(pdmMergeGetMaterial(fiber_, &m), 0);
  const auto* sf = static_cast<const pdmMergeShortFiberRecord*>(m->composite);
  ASSERT_NE(sf, nullptr);
  EXPECT_EQ(sf->componentId, fibre_);
  EXPECT_EQ(sf->numberDimensions, 3);
  EXPECT_EQ(sf->numberIterations, 40);
  EXPECT_EQ(sf->phiSigma, 0.4f);
  EXPECT_EQ(sf->rho, 0.9f);
  pdmMergeFreeMaterial(m);

  // Without its row, and a type outside 1 to 4: no definition, status 0.
  for (int id : {lonely_, odd_}) {
    ASSERT_EQ(pdmMergeGetMaterial(id, &m), 0) << id;
    EXPECT_EQ(m->composite, nullptr);
    pdmMergeFreeMaterial(m);
  }
  // Starts as a non-null value so that the reader's reset to null can be seen; a material without
  // a laminate is not an error.
  void* slot = reinterpret_cast<void*>(1);
  EXPECT_EQ(pdmMergeGetLaminate(fibre_, &slot), 0);
  EXPECT_EQ(slot, nullptr);
}

TEST_F(MergeMaterialTest, WalkCountsAndMissingMaterials) {
  EXPECT_EQ(pdmMergeCountMaterials(), 7);
  EXPECT_EQ(pdmMergeMinMaterialId(), fibre_);
  EXPECT_EQ(pdmMergeMaxMaterialId(), odd_);
  ASSERT_EQ(pdmMergeFirstMaterial(), 0);
  std::vector<int> ids;
  // A null pointer ends the walk, and each record delivered before it is freed by the caller.
  while (pdmMergeMaterialRecord* m = pdmMergeNextMaterial()) {
    ids.push_back(m->id);
    pdmMergeFreeMaterial(m);
  }
  EXPECT_EQ(ids, (std::vector<int>{fibre_, resin_, mixture_, halpin_, fiber_, lonely_, odd_}));
  char name[32];
  // Once the walk has run out, the name reader returns 1 instead of delivering another name.
  EXPECT_EQ(pdmMergeNextMaterialName(name), 1);
  pdmMergeMaterialRecord* m = reinterpret_cast<pdmMergeMaterialRecord*>(1);
  // The pointer again starts non-null, which shows that a failed lookup clears it.
  EXPECT_EQ(pdmMergeGetMaterial(999, &m), PDM_MERGE_STS_NO_MATERIAL);
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(pdmMergeGetMaterialByName("NONE", &m), PDM_MERGE_STS_NO_MATERIAL);
  // The open database has none of them.
  int count = -1;
  ASSERT_EQ(DbFCountMaterials(&count), 0);
  // The open database must still be empty: reading the merge database copies no material into it.
  EXPECT_EQ(count, 0);
}

}  // namespace
