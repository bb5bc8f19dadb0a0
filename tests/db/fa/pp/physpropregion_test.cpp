// Property regions.
#include <algorithm>
#include <cstring>
#include <vector>

#include "db/fa/lbc/appbundle.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppstatus.h"
#include "db/fa/pp/propvalue.h"
#include "db/fa/region/appregion.h"
#include "db/util/dbstatus.h"
#include "tests/db/fa/region/fatest.h"

namespace {

// The helpers create regions and count regions and bundles. Creating a region also creates its
// bundle, so the tests compare both counts to see that refusals and deletions leave no bundle
// behind.
class PhysPropRegionTest : public fatest::FaDbTest {
 protected:
  // The defaults form a valid region, so a test needs to name just the attributes it is about. The
  // order of the attributes differs from the one in which DbFGetRegionDefinition returns them.
  static int create(int id, const char* name, int elementType = 20, int geo = 1, int cond = 37, int form = 1,
                    int lam = 1, int dof = 6) {
    return DbCreatePhysPropRegion(id, name, elementType, geo, cond, form, lam, dof);
  }
  static int regionCount() {
    int n = -1;
    // EXPECT is used because ASSERT can't be used in a function that returns a value.
    EXPECT_EQ(DbFCountRegionIds(&n), 0);
    return n;
  }
  static int bundleCount() { return AppRegionBundle::getCount(); }
};

// Without regions the highest id is 0 and the status is 0. Asking for ids is a failure that still
// clears the array, unless there is room for none, which succeeds.
TEST_F(PhysPropRegionTest, EmptyDatabase) {
  EXPECT_EQ(regionCount(), 0);
  int maxId = -1;
  EXPECT_EQ(DbFGetMaxPhysicalProperty(&maxId), 0);
  EXPECT_EQ(maxId, 0);
  int ids[3] = {7, 7, 7};
  EXPECT_EQ(DbFGetAllRegionIds(3, ids), FA_STS_REGION_MISSING);
  // The combined bits are zero only if all three entries are.
  EXPECT_EQ(ids[0] | ids[1] | ids[2], 0);
  EXPECT_EQ(DbFGetAllRegionIds(0, ids), 0);
}

// The regions are created out of order to show that the ids are sorted. Unused slots are filled
// with zero, and an array that is too small gets the lowest ids without an error.
TEST_F(PhysPropRegionTest, IdsComeOutAscending) {
  for (int id : {30, 4, 17, 9}) ASSERT_EQ(create(id, ("r" + std::to_string(id)).c_str()), 0);
  EXPECT_EQ(regionCount(), 4);
  int maxId = 0;
  ASSERT_EQ(DbFGetMaxPhysicalProperty(&maxId), 0);
  EXPECT_EQ(maxId, 30);
  int ids[6];
  ASSERT_EQ(DbFGetAllRegionIds(6, ids), 0);
  EXPECT_EQ(std::vector<int>(ids, ids + 6), std::vector<int>({4, 9, 17, 30, 0, 0}));
  int few[2];
  ASSERT_EQ(DbFGetAllRegionIds(2, few), 0);
  EXPECT_EQ(few[0], 4);
  EXPECT_EQ(few[1], 9);

  int byName[4];
  char buffers[4][32];
  char* names[4] = {buffers[0], buffers[1], buffers[2], buffers[3]};
  ASSERT_EQ(DbFGetRegionIdsAndNames(4, byName, names), 0);
  // This list is sorted by name as text: "r17", "r30", "r4", "r9". Region 9 is therefore last,
  // although 30 is the highest id.
  EXPECT_STREQ(names[0], "r17");
  EXPECT_EQ(byName[3], 9);
}

TEST_F(PhysPropRegionTest, CreationRefusals) {
  ASSERT_EQ(create(1, "a"), 0);
  // Taken before the refusals, so a bundle made for a region that was then refused would show up
  // below.
  const int bundles = bundleCount();
  struct Case {
    int id;
    const char* name;
    int elementType, geo, cond, form, lam, dof;
    int status;
  };
  // Each row has a single bad value, so its status belongs to that value alone. The first two rows
  // show that ids and names must both be unique.
  const Case cases[] = {{1, "b", 20, 1, 37, 1, 1, 6, DB_STS_DUPLICATE},
                        {2, "a", 20, 1, 37, 1, 1, 6, DB_STS_DUPLICATE},
                        {2, "b", 99, 1, 37, 1, 1, 6, FA_STS_ELEMENT_TYPE_MISSING},
                        {2, "b", 20, 9, 37, 1, 1, 6, FA_STS_GEOMETRIC_OPTION_MISSING},
                        {2, "b", 20, 1, 9, 1, 1, 6, FA_STS_CONDENSE_OPTION_MISSING},
                        {2, "b", 20, 1, 37, 9, 1, 6, FA_STS_FORMULATION_OPTION_MISSING},
                        {2, "b", 20, 1, 37, 1, 9, 6, FA_STS_LAMINATE_OPTION_MISSING},
                        {2, "b", 20, 1, 37, 1, 1, 9, FA_STS_DOF_SET_MISSING}};
  for (const Case& c : cases)
    EXPECT_EQ(create(c.id, c.name, c.elementType, c.geo, c.cond, c.form, c.lam, c.dof), c.status) << c.status;
  EXPECT_EQ(regionCount(), 1);
  EXPECT_EQ(bundleCount(), bundles);
}

// The attributes are all different, so two outputs that were swapped could not pass unnoticed.
TEST_F(PhysPropRegionTest, DefinitionAndMaterial) {
  ASSERT_EQ(create(3, "shell", 51, 2, 35, 17, 3, 15), 0);
  char name[32];
  int et, dof, co, go, fo, lo, reserved = -5, mid = -1, lin = -1, dir = -1;
  ASSERT_EQ(DbFGetRegionDefinition(3, name, &et, &dof, &co, &go, &fo, &lo, &reserved, &mid, &lin, &dir), 0);
  EXPECT_STREQ(name, "shell");
  EXPECT_EQ(std::vector<int>({et, dof, co, go, fo, lo}), std::vector<int>({51, 15, 35, 2, 17, 3}));
  // This argument is left as the caller set it, even on success.
  EXPECT_EQ(reserved, -5);
  // Without a material value the three outputs are set to zero. Had one been left at -1, the
  // combined value would not be zero.
  EXPECT_EQ(mid | lin | dir, 0);

  KdbRef<Material> material;
  ASSERT_TRUE(Material::insert(material, 12).isOk());
  KdbRef<MaterialLinearity> linearity;
  KdbRef<MaterialDirectionality> directionality;
  ASSERT_TRUE(MaterialLinearity::lookup(linearity, std::int16_t{2}).isOk());
  ASSERT_TRUE(MaterialDirectionality::lookup(directionality, std::int16_t{1}).isOk());
  ASSERT_TRUE(material->set_materialLinearity(linearity).isOk());
  ASSERT_TRUE(material->set_materialDirectionality(directionality).isOk());
  const float reals[3] = {0, 0, 0};
  ASSERT_EQ(DbCreatePhysPropValue(3, 1, 0, 1, 0, reals, "", 0, 0, 0), 0);
  // The first value names no material and this one names 12. The definition reports 12 and takes
  // linearity and directionality from that material.
  ASSERT_EQ(DbCreatePhysPropValue(3, 2, 12, 5, 0, reals, "", 0, 0, 0), 0);
  ASSERT_EQ(DbFGetRegionDefinition(3, name, &et, &dof, &co, &go, &fo, &lo, &reserved, &mid, &lin, &dir), 0);
  EXPECT_EQ(mid, 12);
  EXPECT_EQ(lin, 2);
  EXPECT_EQ(dir, 1);

  EXPECT_EQ(DbFGetRegionDefinition(4, name, &et, &dof, &co, &go, &fo, &lo, &reserved, &mid, &lin, &dir),
            FA_STS_REGION_MISSING);
  int bundleKind = -1, items = -1, id = 0;
  ASSERT_EQ(DbGetPhysPropRegionDefnByName("shell", &id, &et, &go, &co, &fo, &lo, &dof, &bundleKind, &items), 0);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(bundleKind, 1);
  EXPECT_EQ(items, 0);
  // An unknown region gives 1 here, not FA_STS_REGION_MISSING as in the neighbouring calls.
  EXPECT_EQ(DbGetPhysPropRegionName(4, name), 1);
  EXPECT_EQ(DbGetRegionIdFromName("nope", &id), FA_STS_REGION_MISSING);
}

TEST_F(PhysPropRegionTest, RenameAndModify) {
  ASSERT_EQ(create(1, "a"), 0);
  ASSERT_EQ(create(2, "b"), 0);
  // A name in use by another region is refused, and a rename that succeeds keeps the id.
  EXPECT_EQ(DbModifyPhysPropRegionName("a", "b"), DB_STS_DUPLICATE);
  EXPECT_EQ(DbModifyPhysPropRegionName("zz", "c"), FA_STS_REGION_MISSING);
  ASSERT_EQ(DbModifyPhysPropRegionName("a", "c"), 0);
  int id = 0;
  ASSERT_EQ(DbGetRegionIdFromName("c", &id), 0);
  EXPECT_EQ(id, 1);

  EXPECT_EQ(DbModifyPhysPropRegionById(1, "b", 20, 1, 37, 1, 1, 6, 0), DB_STS_DUPLICATE);
  EXPECT_EQ(DbModifyPhysPropRegionById(5, "e", 20, 1, 37, 1, 1, 6, 0), FA_STS_REGION_MISSING);
  KdbRef<PhysPropRegion> region;
  ASSERT_EQ(DbGetPhysPropRegionRef(1, region, nullptr), 0);
  KdbRef<AppRegionBundle> bundle = region->appRegionBundle();
  // Puts an item in the bundle, so the change below can be seen to empty it.
  ASSERT_EQ(DbAppRegionBundleAddEntity(124, 10, 0, bundle), 0);
  ASSERT_EQ(DbModifyPhysPropRegionById(1, "d", 51, 2, 35, 17, 3, 15, 1), 0);
  int lam = 0, et = 0;
  ASSERT_EQ(DbGetLamOptForRegion(1, &lam), 0);
  ASSERT_EQ(DbGetPropDefnIdForRegion(1, &et), 0);
  EXPECT_EQ(lam, 3);
  EXPECT_EQ(et, 51);
  int count = -1;
  // The first argument selects the attribute. Kind 2 with 35 finds region 1 after its change, and
  // kind 0 with 20 finds region 2 alone, since region 1 now has element type 51.
  ASSERT_EQ(DbCountRegionsByAttribute(2, 35, &count), 0);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(DbCountRegionsByAttribute(0, 20, &count), 0);
  EXPECT_EQ(count, 1);
  // A value that no region uses gives a count of 0 and success; an unknown kind is an error.
  ASSERT_EQ(DbCountRegionsByAttribute(1, 77, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(DbCountRegionsByAttribute(6, 1, &count), FA_STS_BAD_QUERY_KIND);
  // The region keeps its bundle, emptied.
  EXPECT_TRUE(region->appRegionBundle().isSame(bundle));
  int items = -1;
  DbGetAppRegionBundleItemCount(bundle, &items);
  EXPECT_EQ(items, 0);
}

// Deleting a region must also remove its values, its bundle and the items in the bundle, or they
// would be left without an owner.
TEST_F(PhysPropRegionTest, DeletionTakesValuesAndBundle) {
  ASSERT_EQ(create(1, "a"), 0);
  ASSERT_EQ(create(2, "b"), 0);
  const float reals[3] = {0, 0, 0};
  ASSERT_EQ(DbCreatePhysPropValue(1, 1, 0, 1, 0, reals, "", 0, 0, 0), 0);
  KdbRef<PhysPropRegion> region;
  ASSERT_EQ(DbGetPhysPropRegionRef(1, region, nullptr), 0);
  KdbRef<AppRegionBundle> bundle = region->appRegionBundle();
  ASSERT_EQ(DbAppRegionBundleAddEntity(124, 10, 0, bundle), 0);

  // The two delete calls report the same missing region with different statuses.
  EXPECT_EQ(DbDeletePhysPropRegion(9), FA_STS_REGION_MISSING_DELETE);
  EXPECT_EQ(DbDeletePhysPropRegionById(9), FA_STS_REGION_MISSING);
  ASSERT_EQ(DbDeletePhysPropRegion(1), 0);
  EXPECT_EQ(regionCount(), 1);
  // The bundle that remains belongs to region 2.
  EXPECT_EQ(bundleCount(), 1);
  int props = -1, items = -1;
  DbFCountProps(1, &props);
  DbCountAppRegionItems(&items);
  EXPECT_EQ(props, 0);
  EXPECT_EQ(items, 0);

  char failed[32];
  // With no ids the list may be null, and the name of the failed region is set to an empty string.
  ASSERT_EQ(DbDeleteBulkPpRegion(0, nullptr, failed), 0);
  EXPECT_STREQ(failed, "");
  const int ids[] = {2, 5};
  // Region 2 is deleted before 5 turns out to be missing, and it stays deleted. Since 5 has no
  // name to report, the text is "Unknown".
  EXPECT_EQ(DbDeleteBulkPpRegion(2, ids, failed), FA_STS_REGION_MISSING_DELETE);
  EXPECT_STREQ(failed, "Unknown");
  EXPECT_EQ(regionCount(), 0);
}

TEST_F(PhysPropRegionTest, ReferencedBundleStopsTheDeleteAfterTheRegion) {
  ASSERT_EQ(create(1, "a"), 0);
  KdbRef<PhysPropRegion> region;
  ASSERT_EQ(DbGetPhysPropRegionRef(1, region, nullptr), 0);
  KdbRef<AppRegionBundle> bundle = region->appRegionBundle();
  KdbRef<Lbc> lbc;
  ASSERT_TRUE(Lbc::insert(lbc, 3).isOk());
  // The bundle is now used by a second owner besides the region, which makes the delete end with
  // FA_STS_BUNDLE_REFERENCED.
  ASSERT_TRUE(lbc->regionBundles().insert(bundle).isOk());
  EXPECT_EQ(DbDeletePhysPropRegion(1), FA_STS_BUNDLE_REFERENCED);
}

// The walk over one element type has the same protocol as the one over property ids: start it,
// step until the status is not 0, and start again for another round.
TEST_F(PhysPropRegionTest, ElementTypeWalk) {
  ASSERT_EQ(create(1, "a", 20), 0);
  ASSERT_EQ(create(2, "b", 51), 0);
  ASSERT_EQ(create(3, "c", 20), 0);
  int id = 0;
  char name[32];
  EXPECT_EQ(DbGetNextRegionByElemType(&id, name, 32), FA_STS_NO_WALK);
  ASSERT_EQ(DbGetAllRegionsByElemType(20), 0);
  std::vector<int> seen;
  while (DbGetNextRegionByElemType(&id, name, 32) == 0) seen.push_back(id);
  // Sorted because the test checks which regions are visited, not in what order.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, std::vector<int>({1, 3}));
  EXPECT_EQ(DbGetNextRegionByElemType(&id, name, 32), FA_STS_NO_WALK);
}

TEST_F(PhysPropRegionTest, EngineFailureAbortsWithTheTableText) {
  dbtest::MessageCapture capture;
  int maxId = -1;
  {
    // The inner block limits how long the database is hidden, so the checks after it run with the
    // database back in place.
    dbmodeltest::NoCurrentDb hide;
    EXPECT_EQ(DbFGetMaxPhysicalProperty(&maxId), DB_STS_ABORT);
  }
  // The output is set to 0 even when the fetch fails, so the caller must look at the status to
  // tell a failure from an empty table.
  EXPECT_EQ(maxId, 0);
  EXPECT_EQ(DbIsAbortPending(), 1);
  EXPECT_EQ(capture.count("DbError during fetch - phys_prop"), 1);
  EXPECT_LT(DbLastSqlCode, 0);
}

}  // namespace
