// Material lookup, laminate creation and the single-precision range checks.
#include <cstdint>

#include "db/fa/region/matlookup.h"
#include "tests/db/fa/region/fatest.h"

namespace {

using MatLookupTest = fatest::FaDbTest;

// A laminate can be created only for a material that exists, and each material has at most one.
// The failed call with 13 must leave no record behind, hence the count of 0.
TEST_F(MatLookupTest, LaminateOfExistingMaterialOnly) {
  KdbRef<Material> material;
  ASSERT_TRUE(Material::insert(material, 12).isOk());
  KdbRef<Material> found;
  EXPECT_EQ(DbLookupMaterialById(12, found), 0);
  EXPECT_EQ(found->id(), 12);
  EXPECT_EQ(DbLookupMaterialById(13, found), 13000120);

  EXPECT_EQ(DbCreateLaminateForMaterial(13, 1, 0.5, 1), 13000120);
  EXPECT_EQ(Laminate1::getCount(), 0);
  ASSERT_EQ(DbCreateLaminateForMaterial(12, 3, -0.25, 2), 0);
  KdbRef<Laminate1> laminate;
  ASSERT_TRUE(Laminate1::lookup(laminate, material).isOk());
  EXPECT_EQ(laminate->convention(), 3);
  EXPECT_EQ(laminate->offset(), -0.25);
  EXPECT_EQ(laminate->offsetFlag(), 2);
  // A second laminate record of the same material is a duplicate.
  EXPECT_EQ(DbCreateLaminateForMaterial(12, 1, 0, 0), 3);
}

TEST(FloatRange, SinglePrecisionBounds) {
  struct Case {
    double x;
    int plain;
    int absolute;
  } cases[] = {
      {0, 0, 0},      {1e-40, -999, -999}, {-1e-40, 0, -999}, {-1e39, 0, -99}, {1e39, -99, -99},
      {3.4e38, 0, 0}, {1.2e-38, 0, 0},     {-5.0, 0, 0},      {1.0, 0, 0},
  };
  // The plain check compares the signed value, so -1e39 passes, while the absolute one uses the
  // magnitude and gives -99. Values above the largest float give -99, and nonzero values below the
  // smallest normal one, such as 1e-40, give -999. Zero passes both.
  for (const Case& c : cases) {
    EXPECT_EQ(DbCheckFloatRange(c.x), c.plain) << c.x;
    EXPECT_EQ(DbCheckFloatRangeAbs(c.x), c.absolute) << c.x;
  }
  EXPECT_EQ(DbFloatMax(), 3.4028235e38);
  EXPECT_EQ(DbFloatMin(), 1.1754944e-38);
}

}  // namespace
