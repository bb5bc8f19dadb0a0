// Physical property definitions, property sets and allowable properties.
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/pp/physprop.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppstatus.h"
#include "db/fa/pp/propvalue.h"
#include "db/util/dbstatus.h"
#include "tests/db/fa/region/fatest.h"

namespace {

// The tests define properties first, then build sets, allowable properties or region values from
// them. Sets and allowable properties refer to definitions that must already exist.
class PhysPropTest : public fatest::FaDbTest {
 protected:
  // Varies the key, the alias and the order, and keeps the rest fixed. The types 1, 5 and 11 sit
  // in the first, second and last slots, so reading them back checks both ends of the array.
  static int allow(int code, int prop, const char* alias, int order = 4) {
    const int types[PP_ALLOWABLE_TYPES] = {1, 5, 0, 0, 0, 0, 0, 0, 0, 11};
    return DbFCreateAllowablePhysProp(code, prop, alias, 1, types, 5, order, "ival", "rval", "cval");
  }
  static int allowableCount() { return AllowablePhysProp::getCount(); }
};

// The second definition is refused by its status alone, without a message, and the first name
// stays.
TEST_F(PhysPropTest, PropertiesAreDefinedOnce) {
  dbtest::MessageCapture messages;
  ASSERT_EQ(DbFCreatePhysPropDefn(13, "Material"), 0);
  EXPECT_EQ(DbFCreatePhysPropDefn(13, "Other"), DB_STS_DUPLICATE);
  EXPECT_TRUE(messages.lines().empty());
  KdbRef<PhysProp> prop;
  ASSERT_TRUE(PhysProp::lookup(prop, std::int16_t{13}).isOk());
  EXPECT_STREQ(prop->name(), "Material");
}

// The members are deliberately not in numeric order: 1080, 13, 1071 must come back as given, not
// sorted. Set ids may be negative, as -2 shows.
TEST_F(PhysPropTest, SetsKeepTheirMembersAndOrders) {
  for (int id : {13, 1080, 1071}) ASSERT_EQ(DbFCreatePhysPropDefn(id, ("p" + std::to_string(id)).c_str()), 0);
  const int members[] = {1080, 13, 1071};
  const int orders[] = {3, 1, 2};
  ASSERT_EQ(DbFCreatePhysPropSetDefn(7, "plain", 3, members), 0);
  ASSERT_EQ(DbFCreatePpSetDefnWnord(-2, "ordered", 3, members, orders), 0);
  EXPECT_EQ(DbFCreatePhysPropSetDefn(7, "again", 1, members), DB_STS_DUPLICATE);

  int count = -1;
  ASSERT_EQ(DbFGetPhysPropSetNum(7, &count), 0);
  EXPECT_EQ(count, 3);
  char name[32] = "";
  int ids[3] = {};
  ASSERT_EQ(DbFGetPhysPropSetDefn(7, name, &count, ids), 0);
  EXPECT_STREQ(name, "plain");
  EXPECT_EQ(std::vector<int>(ids, ids + 3), std::vector<int>(members, members + 3));

  // Unknown sets: the raw code 100 from the count, 0 and nothing written from the definition.
  count = -1;
  EXPECT_EQ(DbFGetPhysPropSetNum(99, &count), 100);
  EXPECT_EQ(count, -1);
  std::strcpy(name, "keep");
  // An unknown set still returns 0 here, so a caller can't tell from the status that the name and
  // ids were left untouched.
  EXPECT_EQ(DbFGetPhysPropSetDefn(99, name, &count, ids), 0);
  EXPECT_STREQ(name, "keep");

  // Name copies bounded by the caller's length.
  char small[4] = {'x', 'x', 'x', 'x'};
  // The length includes the terminator: 4 leaves room for three characters, 1 for the terminator
  // alone, and 0 writes nothing.
  ASSERT_EQ(DbFGetPhysPropSetName(-2, 4, small), 0);
  EXPECT_STREQ(small, "ord");
  char one[2] = {'x', 'x'};
  ASSERT_EQ(DbFGetPhysPropSetName(-2, 1, one), 0);
  EXPECT_EQ(one[0], '\0');
  EXPECT_EQ(one[1], 'x');
  ASSERT_EQ(DbFGetPhysPropSetName(-2, 0, one), 0);
  EXPECT_EQ(one[1], 'x');
}

// Member 13 is stored, 555 has no definition and ends the loop, and the third member is not
// reached. The call still returns 0, so the alert and the count of 1 are the signs of the
// shortened set.
TEST_F(PhysPropTest, UnknownMemberEndsTheSetWithAnAlert) {
  ASSERT_EQ(DbFCreatePhysPropDefn(13, "Material"), 0);
  const int members[] = {13, 555, 13};
  dbtest::MessageCapture messages;
  EXPECT_EQ(DbFCreatePhysPropSetDefn(8, "broken", 3, members), 0);
  EXPECT_EQ(messages.count("DbAlert during insert - phys_prop_set_defn table"), 1);
  int count = -1;
  ASSERT_EQ(DbFGetPhysPropSetNum(8, &count), 0);
  EXPECT_EQ(count, 1);
}

TEST_F(PhysPropTest, AllowablePropertiesAndTheirOrders) {
  // Property names need not be unique: all three definitions are called "p".
  for (int id : {13, 1080, 1071}) ASSERT_EQ(DbFCreatePhysPropDefn(id, "p"), 0);
  ASSERT_EQ(allow(32, 1080, "Thickness", 9), 0);
  ASSERT_EQ(allow(20, 1080, "Thickness"), 0);  // the same alias under another code
  ASSERT_EQ(allow(32, 13, "Material"), 0);
  struct Case {
    int code, prop;
    const char* alias;
    int status;
  };
  // An allowable property is unique by code and property, and its alias is unique within a code.
  // The first two rows break one of these rules each; the last two name a property and a code that
  // do not exist.
  const Case refusals[] = {{32, 1080, "New", DB_STS_DUPLICATE},
                           {32, 1071, "Thickness", DB_STS_DUPLICATE},
                           {32, 444, "Nope", FA_STS_PHYS_PROP_MISSING},
                           {99, 1071, "Points", FA_STS_ANALYSIS_CODE_MISSING}};
  for (const Case& c : refusals) EXPECT_EQ(allow(c.code, c.prop, c.alias), c.status) << c.alias;
  // The three accepted entries remain, so no refusal left a row behind.
  EXPECT_EQ(allowableCount(), 3);

  char alias[32], ifn[32], rfn[32], cfn[32];
  int required = -1, types[PP_ALLOWABLE_TYPES], defaultType = -1, order = -1;
  ASSERT_EQ(DbFGetAllowablePhysProp(32, 1080, alias, &required, types, &defaultType, &order, ifn, rfn, cfn), 0);
  EXPECT_STREQ(alias, "Thickness");
  EXPECT_EQ(std::vector<int>({required, defaultType, order, types[0], types[1], types[9]}),
            std::vector<int>({1, 5, 9, 1, 5, 11}));
  EXPECT_STREQ(rfn, "rval");
  order = -1;
  EXPECT_EQ(DbFGetAllowablePhysProp(32, 1071, alias, &required, types, &defaultType, &order, ifn, rfn, cfn),
            FA_STS_PHYS_PROP_MISSING);
  // A failed lookup leaves the order as the caller set it.
  EXPECT_EQ(order, -1);
  ASSERT_EQ(DbFGetPropNameFromIds(32, 13, alias), 0);
  EXPECT_STREQ(alias, "Material");
  EXPECT_EQ(DbFGetPropNameFromIds(99, 13, alias), FA_STS_PHYS_PROP_MISSING);

  // Orders from a set: with orders, without orders, not a member, no set.
  const int members[] = {13, 1080};
  const int orders[] = {6, 2};
  ASSERT_EQ(DbFCreatePpSetDefnWnord(1, "with", 2, members, orders), 0);
  ASSERT_EQ(DbFCreatePhysPropSetDefn(2, "without", 2, members), 0);
  // The count of 1 takes only the first member, 13, so 1080 is not in this set.
  ASSERT_EQ(DbFCreatePpSetDefnWnord(3, "other", 1, members, orders), 0);
  struct OrderCase {
    int set, expected;
  };
  for (const OrderCase& c : {OrderCase{1, 2}, OrderCase{2, 0}, OrderCase{3, 0}, OrderCase{42, 0}}) {
    order = -1;
    EXPECT_EQ(DbFGetAPhysPropWNord(32, 1080, c.set, alias, &required, types, &defaultType, &order, ifn, rfn, cfn), 0)
        << c.set;
    // The order comes from the set, not from the allowable property, which was stored with 9. Set
    // 1 gives 1080 the order 2; the other three give 0, and the call still succeeds.
    EXPECT_EQ(order, c.expected) << c.set;
  }
  // The same absent pair gave FA_STS_PHYS_PROP_MISSING in the plain lookup above, so callers must
  // test for a different status here.
  EXPECT_EQ(DbFGetAPhysPropWNord(32, 1071, 1, alias, &required, types, &defaultType, &order, ifn, rfn, cfn),
            FA_STS_NO_ALLOWABLE);
}

// The walk needs a start call before the first step. Stepping without one, or past the last entry,
// gives FA_STS_NO_WALK.
TEST_F(PhysPropTest, WalkOverUsedPropertyIds) {
  char name[PP_WALK_NAME_BUFFER];
  int id = 0, type = 0;
  EXPECT_EQ(DbGetNextPpIdsAndNames(&id, name, &type), FA_STS_NO_WALK);
  // Starting over an empty table succeeds, but the next step already reports that there is no
  // walk.
  ASSERT_EQ(DbGetAllPpIdsAndNames(), 0);  // no values: no walk
  EXPECT_EQ(DbGetNextPpIdsAndNames(&id, name, &type), FA_STS_NO_WALK);

  ASSERT_EQ(DbFCreatePhysPropDefn(1080, "Thickness"), 0);
  ASSERT_EQ(DbCreatePhysPropRegion(1, "a", 20, 1, 37, 1, 1, 6), 0);
  ASSERT_EQ(DbCreatePhysPropRegion(2, "b", 20, 1, 37, 1, 1, 6), 0);
  const float reals[3] = {1, 2, 3};
  const char text[32] = "";
  ASSERT_EQ(DbCreatePhysPropValue(2, 1080, 0, 1, 0, reals, text, 0, 0, 0), 0);
  // Property 1080 now has values in two regions with different types, 1 in region 2 and 3 in
  // region 1.
  ASSERT_EQ(DbCreatePhysPropValue(1, 1080, 0, 3, 7, reals, text, 0, 0, 0), 0);
  // Property 6 is used by a value but has no definition, so the walk gives it an empty name.
  ASSERT_EQ(DbCreatePhysPropValue(1, 6, 0, 4, 0, reals, text, 0, 0, 0), 0);

  ASSERT_EQ(DbGetAllPpIdsAndNames(), 0);
  std::vector<std::string> seen;
  while (DbGetNextPpIdsAndNames(&id, name, &type) == 0)
    seen.push_back(std::to_string(id) + ":" + std::to_string(type) + ":" + name);
  // Each property id comes out once, in ascending order. For 1080 the type is 3, from region 1,
  // although the value of region 2 was created first.
  EXPECT_EQ(seen, std::vector<std::string>({"6:4:", "1080:3:Thickness"}));
  EXPECT_EQ(DbGetNextPpIdsAndNames(&id, name, &type), FA_STS_NO_WALK);
}

// Modifying replaces the attributes but keeps the same bundle object, so what is attached to the
// region through the bundle stays with it.
TEST_F(PhysPropTest, ModifyKeepsTheApplicationRegion) {
  ASSERT_EQ(DbCreatePhysPropRegion(4, "r", 20, 1, 37, 1, 1, 6), 0);
  KdbRef<PhysPropRegion> region;
  ASSERT_EQ(DbGetPhysPropRegionRef(4, region, nullptr), 0);
  KdbRef<AppRegionBundle> bundle = region->appRegionBundle();
  ASSERT_EQ(DbModifyPhysPropRegion(4, "s", 51, 2, 35, 17, 3, 15), 0);
  // Reads the region again, so the check sees the stored state and not the reference taken before
  // the change.
  ASSERT_EQ(DbGetPhysPropRegionRef(4, region, nullptr), 0);
  EXPECT_TRUE(region->appRegionBundle().isSame(bundle));
  EXPECT_STREQ(region->name(), "s");
  EXPECT_EQ(DbModifyPhysPropRegion(4, "s", 51, 99, 35, 17, 3, 15), FA_STS_GEOMETRIC_OPTION_MISSING);
  EXPECT_EQ(DbModifyPhysPropRegion(5, "t", 51, 2, 35, 17, 3, 15), FA_STS_REGION_MISSING);
}

}  // namespace
