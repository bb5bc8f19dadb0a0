// Material separation by orientation: which property sets get copies of a
// shared material.
#include <gtest/gtest.h>

#include <string>

#include "tests/trans/krv7zep/isolated_store.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/writer/materialseparation.h"

namespace {

// Builds small stores of property sets and materials by hand, runs separateSharedMaterials on them
// and checks which sets keep the shared material. The helpers link each set to its material by
// pointer, so the tests compare pointers afterwards and count the store's entries. The clone
// register lies outside the isolated stores, so it is cleared on both sides of each test.
class MaterialSeparationTest : public ::testing::Test {
 protected:
  MaterialSeparationTest() { clearMaterialCloneRegister(); }
  ~MaterialSeparationTest() override { clearMaterialCloneRegister(); }

  GTraC::Material* addMaterial(int id, int category, const char* name) {
    auto* m = new GTraC::Material(id, category, 1, 1, 0);
    m->setName(name);
    m->setIncomplete(false);
    materialStore().insert(m);
    return m;
  }
  PropertySet* addSet(int id, GTraC::Material* m, const Vector* orientation) {
    auto* set = new PropertySet(id, 2, 51, 25, 35, 1, 1, 20);
    set->setIncomplete(false);
    set->setMaterial(m);
    if (orientation) set->setVectorWord(20, 2, *orientation);
    propertySetStore().insert(set);
    return set;
  }

  // Members are built before the constructor body and destroyed after the destructor body, so both
  // clearings of the register run while these isolated stores are in place.
  ztest::IsolatedStore<PropertySet> sets_{propertySetStore()};
  ztest::IsolatedStore<GTraC::Material> materials_{materialStore()};
};

TEST(MaterialSeparation, ParallelMeansWithinThreeHundredthsOfTheCrossProduct) {
  struct Case {
    Vector a, b;
    bool parallel;
  };
  // Crossing (1, 0, 0) with (1, 0.02, 0) gives length 0.02, under 0.03; with 0.05 it is over.
  // Opposite vectors and a zero vector give a zero product, so both count as parallel.
  const Case cases[] = {
      {Vector(1, 0, 0), Vector(-1, 0, 0), true},     {Vector(1, 0, 0), Vector(1, 0.02f, 0), true},
      {Vector(1, 0, 0), Vector(1, 0.05f, 0), false}, {Vector(1, 0, 0), Vector(0, 1, 0), false},
      {Vector(0, 0, 0), Vector(0, 1, 0), true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(orientationsParallel(c.a, c.b), c.parallel)
        << c.a.x() << " " << c.a.y() << " / " << c.b.x() << " " << c.b.y();
}

TEST_F(MaterialSeparationTest, CrossingOrientationsGiveTheLaterSetsOneCopy) {
  GTraC::Material* steel = addMaterial(12, 2, "Steel");
  const Vector x(1, 0, 0), y(0, 1, 0);
  PropertySet* first = addSet(1, steel, &x);
  PropertySet* second = addSet(2, steel, &y);
  PropertySet* third = addSet(3, steel, &y);
  PropertySet* plain = addSet(4, steel, nullptr);  // no orientation: takes no part
  EXPECT_TRUE(separateSharedMaterials());
  EXPECT_EQ(first->material(), steel);
  ASSERT_NE(second->material(), steel);
  // The copy of material 12 takes id 13 and carries it in its name. Set 3 is parallel to set 2 and
  // reuses that copy, hence two entries, not three.
  EXPECT_EQ(second->material()->id(), 13);
  EXPECT_EQ(std::string(second->material()->name().data()), "Steel_13");
  EXPECT_EQ(third->material(), second->material());
  EXPECT_EQ(plain->material(), steel);
  EXPECT_EQ(materialStore().entries(), 2);
}

TEST_F(MaterialSeparationTest, OppositeOrientationsAndShareableMaterialsStayShared) {
  GTraC::Material* steel = addMaterial(5, 2, "Steel");
  GTraC::Material* iso = addMaterial(6, 1, "Iso");
  const Vector x(1, 0, 0), minusX(-1, 0, 0), y(0, 1, 0);
  addSet(1, steel, &x);
  PropertySet* opposite = addSet(2, steel, &minusX);
  // These two sets cross just as in the test above, but their material has category 1 instead of
  // 2, so no copy is made.
  addSet(3, iso, &x);
  PropertySet* crossing = addSet(4, iso, &y);
  EXPECT_TRUE(separateSharedMaterials());
  EXPECT_EQ(opposite->material(), steel);
  EXPECT_EQ(crossing->material(), iso);
  EXPECT_EQ(materialStore().entries(), 2);
}

}  // namespace
