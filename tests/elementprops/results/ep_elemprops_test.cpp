// Element-property values of single elements from the region and pair caches.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "db/dbinit/dbanalysis.h"
#include "db/fa/ep/etypecache.h"
#include "db/fa/ep/selectedetype.h"
#include "db/fa/field/dbfield.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppmember.h"
#include "db/fa/pp/propvalue.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/util/dbevents.h"
#include "elementprops/results/EpGetElemProps.h"
#include "tests/db/fa/region/fatest.h"
#include "tests/db/fem/node/femtest.h"

namespace {

constexpr int kEpRegion = 1;

// Elements on grid nodes 1 (0, 0, 0), 2 (2, 0, 0), 5 and 4, so that end A is
// node 1 and end B node 2; region 1 of QUAD4 elements.
class EpElemPropsTest : public fatest::FaDbTest {
 protected:
  void SetUp() override {
    FaDbTest::SetUp();
    // The caches are emptied before the test builds its model and again in TearDown, so no records
    // or pairs pass from one test to the next.
    EpElemPropsCleanup();
    DbClearSelectedEtypeCache();
    DbStopElementAssociationCache();
    DbElemTopCacheReset();
    KdbRef<Group> group;
    ASSERT_TRUE(Group::insert(group, 1).isOk());
    ASSERT_TRUE(group->set_name("g1").isOk());
    KdbRef<Viewport> vp;
    ASSERT_TRUE(Viewport::insert(vp, 1).isOk());
    ASSERT_TRUE(vp->set_name("main").isOk());
    ASSERT_TRUE(vp->set_activeGroup(group).isOk());
    KdbRef<ControlInfo> info;
    // Control record 1 names viewport "main" as the current one, whose active group is g1.
    ASSERT_TRUE(Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk());
    ASSERT_TRUE(info->set_currentVp(vp).isOk());
    ASSERT_TRUE(info.update().isOk());
    ASSERT_EQ(DbFCreateElemTopology(4, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              0);
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    const int geo = 1, cond = 37, lam = 1, form = 1, dof = 6, top = 4, dir = 1, lin = 1, cfg = 0;
    // The one selected element type carries the same values (20, 1, 37, 1, 1, 6) that the region
    // is created with next; keep the two calls in step.
    ASSERT_EQ(DbCreateSelectedEtypeLists(32, 1, 20, &geo, 1, &cond, 1, &lam, 1, &form, 1, &dof, 1, &top, 1, &dir, 1,
                                         &lin, 1, &cfg, 1),
              0);
    ASSERT_EQ(DbCreatePhysPropRegion(kEpRegion, "r1", 20, 1, 37, 1, 1, 6), 0);
    std::vector<int> ids = {1, 2};
    const std::vector<int> tops(2, 4), zeros(2, 0);
    // Both elements use the same four nodes, but element 1 alone is associated with the region.
    // Element 2 therefore serves as the case without properties.
    const std::vector<int> nodes = {1, 2, 5, 4, 1, 2, 5, 4};
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(2, 4, tops.data(), zeros.data(), zeros.data(), nodes.data(), -1, ids.data(), &conflict),
              0);
    ASSERT_EQ(DbAssociateElementToRegion(1, kEpRegion), 0);
  }
  // The element property records go before the base class tears down the database they were read
  // from.
  void TearDown() override {
    EpElemPropsCleanup();
    DbStopElementAssociationCache();
    DbClearSelectedEtypeCache();
    FaDbTest::TearDown();
  }
  // Stores a vector as value type 2. One of the same word must be deleted before a test stores it
  // again, as the case loops do.
  static void vec(int region, int word, float x, float y, float z) {
    const float reals[3] = {x, y, z};
    ASSERT_EQ(DbCreatePhysPropValue(region, word, 0, 2, 0, reals, "", 0, 0, 0), 0);
  }
  // Stores a text as value type 4. The buffer starts zeroed and at most 31 characters are copied,
  // so the text stays terminated.
  static void text(int region, int word, const char* value) {
    const float reals[3] = {0, 0, 0};
    char buffer[32] = {};
    std::strncpy(buffer, value, 31);
    ASSERT_EQ(DbCreatePhysPropValue(region, word, 0, 4, 0, reals, buffer, 0, 0, 0), 0);
  }
  // The caller picks the value type, since the tests store integers under more than one.
  static void integer(int region, int word, int type, int value) {
    const float reals[3] = {0, 0, 0};
    ASSERT_EQ(DbCreatePhysPropValue(region, word, 0, type, value, reals, "", 0, 0, 0), 0);
  }
  // Entries 0 to 2 are the offset of end A, entries 3 to 5 that of end B.
  static std::vector<float> offsets(int element) {
    std::vector<float> out(6);
    EpGetElemOffsets(element, out.data());
    return out;
  }
};

// The six values that come back when an element has no usable record. A real zero offset reads as
// 0, so the two can be told apart.
const std::vector<float> kNoRecord(6, -99999.0f);

TEST_F(EpElemPropsTest, ElementSystemOffsetsTurnIntoGlobalComponents) {
  // x = (1, 0, 0); orientation (0, 0, 1) gives z = (0, -1, 0) and y = (0, 0, 1).
  vec(kEpRegion, 2081, 0.0f, 2.0f, 3.0f);
  vec(kEpRegion, 2082, 0.0f, 0.0f, 0.0f);
  text(kEpRegion, 8201, "Element");
  text(kEpRegion, 8202, "Element");
  vec(kEpRegion, 6, 0.0f, 0.0f, 1.0f);
  const std::vector<float> got = offsets(1);
  // Components (0, 2, 3) along x, y and z give 2 * (0, 0, 1) + 3 * (0, -1, 0) = (0, -3, 2). End B
  // has a zero offset and stays zero in either system.
  const std::vector<float> want = {0.0f, -3.0f, 2.0f, 0.0f, 0.0f, 0.0f};
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(got[i], want[i], 1e-6f) << i;
}

TEST_F(EpElemPropsTest, OffsetSystemAndOrientationCases) {
  struct Case {
    const char* system;
    bool orientation;
    float ax;
    std::vector<float> want;
  };
  const Case cases[] = {
      // Global system: kept as given, no orientation needed.
      {"Global", false, 1.0f, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
      // The word in lower case is not the element system.
      {"element", false, 1.0f, {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
      // Zero offsets in the element system need no orientation.
      {"Element", false, 0.0f, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
      // A non-zero element-system offset without an orientation: no record.
      {"Element", false, 1.0f, kNoRecord},
  };
  for (const Case& c : cases) {
    // Without this the record built in the previous case would still be used, and the new values
    // of the region would not be read.
    EpElemPropsCleanup();
    // The results are ignored because in the first case there is nothing to delete yet.
    for (int word : {2081, 2082, 8201}) (void)DbDeletePhysPropValue(kEpRegion, word);
    vec(kEpRegion, 2081, c.ax, 0.0f, 0.0f);
    vec(kEpRegion, 2082, 0.0f, 0.0f, 0.0f);
    text(kEpRegion, 8201, c.system);
    EXPECT_EQ(offsets(1), c.want) << c.system << " " << c.ax;
  }
}

TEST_F(EpElemPropsTest, RecordFieldsFromTheRegionsValues) {
  text(kEpRegion, 2047, "ux and Rz");
  text(kEpRegion, 8, "RX");
  integer(kEpRegion, 39, 11, -7);
  const float real[3] = {4.5f, 0, 0};
  ASSERT_EQ(DbCreatePhysPropValue(kEpRegion, 1006, 0, 1, 0, real, "", 0, 0, 0), 0);
  ASSERT_EQ(DbCreatePhysPropValue(kEpRegion, 4097, 0, 1, 0, real, "", 0, 0, 0), 0);
  const EpRegionProps* r = nullptr;
  EpGetElemProps(1, &r);
  ASSERT_NE(r, nullptr);
  // The whole flag word is compared, so a bit set for a property that was not given fails the test
  // as well as a missing one.
  EXPECT_EQ(r->flags, (1u << 1) | (1u << 2) | (1u << 7) | (1u << 14) | (1u << (21 + 3)));
  // The stored value is -7: the record keeps its magnitude without the sign.
  EXPECT_EQ(r->sectionRef, 7);
  // A single real under word 1006 fills both ends of the pair.
  EXPECT_EQ(r->pair1[0], 4.5f);
  EXPECT_EQ(r->pair1[1], 4.5f);
  // Word 4097 lands in slot 1. The four slots follow the words 4095, 4097, 4096, 4098, so they are
  // not in numeric order.
  EXPECT_EQ(r->scalarOffsets[1], 4.5f);
  // -1 marks an end offset without a field. The system below reads 2 although no text was stored
  // under 8201.
  EXPECT_EQ(r->offsetFieldA, -1);
  EXPECT_EQ(r->offsetFieldB, -1);
  EXPECT_EQ(r->offsetSystemA, 2);
  int code = 0;
  // The expected kind depends on the default analysis code: 1 if the code is 32 or can't be read,
  // otherwise 2.
  const bool shared = DbFGetDefaultAnalysisCodeId(&code) != 0 || code == 32;
  EXPECT_EQ(r->kind, shared ? 1 : 2);
  // Element 2 has no region; an unknown element has no pair.
  EpGetElemProps(2, &r);
  // The pointer still held the record of element 1 before this call, so null shows that the result
  // is overwritten when nothing is found.
  EXPECT_EQ(r, nullptr);
  EpGetElemProps(99, &r);
  EXPECT_EQ(r, nullptr);
}

TEST_F(EpElemPropsTest, RegionsWithoutRecords) {
  // A region holding only unrecognised words.
  integer(kEpRegion, 5, 1, 0);
  EpLoadAllRegionProps();
  // Loading makes no record for a region whose words are all unrecognised, so its element answers
  // with the same values as one without a region.
  EXPECT_EQ(EpHasRegionProps(kEpRegion), 0);
  EXPECT_EQ(offsets(1), kNoRecord);
  // A rebuilt region keeps one record.
  vec(kEpRegion, 2081, 1.0f, 0.0f, 0.0f);
  // Adding the region a second time replaces its record, and the answer stays 1 instead of growing
  // to 2.
  EXPECT_EQ(EpAddRegionProps(kEpRegion, 1), 1);
  EXPECT_EQ(EpAddRegionProps(kEpRegion, 1), 1);
  EXPECT_EQ(EpHasRegionProps(kEpRegion), 1);
  EXPECT_EQ(EpRemoveRegionProps(kEpRegion), 0);
  EXPECT_EQ(EpHasRegionProps(kEpRegion), 0);
}

// The pairs are read once; a new association is seen only after the cache is
// marked stale.
TEST_F(EpElemPropsTest, PairsAreReloadedOnlyAfterInvalidation) {
  vec(kEpRegion, 2081, 1.0f, 2.0f, 3.0f);
  // This first request loads the pairs, at a time when element 1 is the only one associated.
  EXPECT_EQ(offsets(1)[1], 2.0f);
  EXPECT_EQ(offsets(2), kNoRecord);
  ASSERT_EQ(DbAssociateElementToRegion(2, kEpRegion), 0);
  // Associating a single element does not touch the cache, so the old pairs still answer.
  EXPECT_EQ(offsets(2), kNoRecord);
  EpElemPropsCacheInvalidate();
  EXPECT_EQ(offsets(2)[2], 3.0f);
  int region = -1;
  EpGetElemRegion(2, &region);
  EXPECT_EQ(region, kEpRegion);
  // The walk has to be started before the first step. Each step fills in one element and its
  // region until it returns 0; here the elements come in ascending order, 1 then 2.
  EpElemRegionWalkStart();
  std::vector<int> walked;
  int element = 0;
  while (EpElemRegionWalkNext(&element, &region)) walked.insert(walked.end(), {element, region});
  EXPECT_EQ(walked, (std::vector<int>{1, kEpRegion, 2, kEpRegion}));
}

// Registered with the database layer, the cache is marked stale by the
// layer's assignment of element lists to a region and by element id changes.
TEST_F(EpElemPropsTest, TheDatabaseLayerMarksThePairsStaleOnceRegistered) {
  EpRegisterDbHooks();
  vec(kEpRegion, 2081, 1.0f, 2.0f, 3.0f);
  // This request loads the pairs without element 2. Were it left out, the later result could come
  // from a first load and would prove nothing about the hook.
  EXPECT_EQ(offsets(2), kNoRecord);
  const int two[1] = {2};
  // The list form of the association reports to the cache, so no explicit invalidation is needed
  // before the next request.
  ASSERT_EQ(DbAssociateElementsToRegion(kEpRegion, two, 1), 0);
  EXPECT_EQ(offsets(2)[2], 3.0f);

  std::vector<int> three = {3};
  const int top = 4, zero = 0, nodes[4] = {2, 3, 6, 5};
  int conflict = 0;
  ASSERT_EQ(DbFCreateElems(1, 4, &top, &zero, &zero, nodes, -1, three.data(), &conflict), 0);
  EXPECT_EQ(offsets(3), kNoRecord);
  // The single-element form leaves the pairs as they are even with the hooks registered, which
  // gives the event below something to change.
  ASSERT_EQ(DbAssociateElementToRegion(3, kEpRegion), 0);
  EXPECT_EQ(offsets(3), kNoRecord);
  // The same list is passed for both id arrays, so no id changes. The notification alone has to
  // mark the pairs stale.
  DbIdChangeEvent event{DB_EVENT_TYPE_ELEMENT, DB_ID_EVENT_RENUMBERED, 1, three.data(), three.data(), 0};
  DbEventNotify(&event);
  EXPECT_EQ(offsets(3)[2], 3.0f);
}

TEST_F(EpElemPropsTest, ElementListFollowsRegions) {
  ASSERT_EQ(DbCreatePhysPropRegion(2, "r2", 20, 1, 37, 1, 1, 6), 0);
  ASSERT_EQ(DbAssociateElementToRegion(2, 2), 0);
  // Adding a region appends its elements, so the list holds 1 and then 2. Removing region 1 closes
  // the gap and moves element 2 to index 0; reporting region 2 as deleted empties the list.
  ASSERT_EQ(EpElemListAddRegion(kEpRegion), 0);
  ASSERT_EQ(EpElemListAddRegion(2), 0);
  ASSERT_EQ(EpGetElemListCount(), 2);
  EXPECT_EQ(EpGetElemList()[1], 2);
  ASSERT_EQ(EpElemListRemoveRegion(kEpRegion), 0);
  ASSERT_EQ(EpGetElemListCount(), 1);
  EXPECT_EQ(EpGetElemList()[0], 2);
  EpRegionDeleted(2);
  EXPECT_EQ(EpGetElemListCount(), 0);
}

// Values of element 1 given by field: an element field (discrete, by node
// position) and table fields for the value pairs.
class EpElemPropsFieldTest : public EpElemPropsTest {
 protected:
  void SetUp() override {
    EpElemPropsTest::SetUp();
    KdbRef<CoordinateFrame> global;
    // Frame 0 is inserted just when the lookup fails, as the base set-up may already have made it.
    if (!CoordinateFrame::lookup(global, 0).isOk()) {
      ASSERT_TRUE(CoordinateFrame::insert(global, 0).isOk());
    }
  }
  // An element field of element 1 with one row per node position given.
  static int positionField(const char* name, int components, const std::vector<int>& positions,
                           const std::vector<float>& values) {
    // The values hold one group of components per row: three components at positions {1, 2} need
    // six numbers. Positions index the element's node list 1, 2, 5, 4, so position 1 is end A and
    // position 2 is end B.
    const int rows = static_cast<int>(positions.size());
    const std::vector<int> elems(positions.size(), 1), zeros(positions.size(), 0), methods(positions.size(), 1);
    int id = 0;
    EXPECT_EQ(DbFCreateFieldDFemStatic(&id, name, 0, components == 3 ? 1 : 0, 124, rows, methods.data(), elems.data(),
                                       zeros.data(), zeros.data(), positions.data(), zeros.data(), values.data()),
              0);
    return id;
  }
  // A scalar table field whose first variable takes the values x (the second
  // and third one value each).
  static int tableField(const char* name, const std::vector<float>& x) {
    const float y = 0.0f, z = 0.0f;
    // The table's own values are all 1, since the tests expect the pairs to come from the variable
    // x.
    const std::vector<float> vals(x.size(), 1.0f);
    int id = 0;
    EXPECT_EQ(DbFCreateField(&id, name, 0, 0, 0, 0, 0, 0, -1, DB_FIELD_DEFN_TABLE, 3, 1, 1, 1, 0, 0, 0, "", "", "", 0,
                             static_cast<int>(x.size()), 1, 1, x.data(), &y, &z, vals.data()),
              0);
    return id;
  }
  // A value given by field has type -1, with the field id as the last argument and the reals left
  // at zero.
  static void fieldValue(int region, int word, int field) {
    const float reals[3] = {0, 0, 0};
    ASSERT_EQ(DbCreatePhysPropValue(region, word, 0, -1, 0, reals, "", 0, 0, field), 0);
  }
  // Differs from fieldValue in the value type alone: 6 marks a value taken from a table field.
  static void tableValue(int region, int word, int field) {
    const float reals[3] = {0, 0, 0};
    ASSERT_EQ(DbCreatePhysPropValue(region, word, 0, 6, 0, reals, "", 0, 0, field), 0);
  }
  // Cached records go first, then the region's values, so that the next request builds a record
  // from the current case. Word 4043 is not in the list; the test that stores it deletes it
  // itself.
  void restart() {
    EpElemPropsCleanup();
    for (int word : {2081, 2082, 4095, 4096, 4097, 4098, 1006, 4061}) (void)DbDeletePhysPropValue(kEpRegion, word);
  }
};

TEST_F(EpElemPropsFieldTest, EndOffsetsFromFieldsAtTheEndNodes) {
  // Position 1 holds (1, 2, 3) and position 2 holds (4, 5, 6).
  const int both = positionField("both", 3, {1, 2}, {1, 2, 3, 4, 5, 6});
  const int onlyA = positionField("onlyA", 3, {1}, {7, 8, 9});
  const int atB = positionField("atB", 3, {2}, {-1, -2, -3});
  struct Case {
    const char* what;
    int fieldA, fieldB;
    std::vector<float> want;
  };
  const Case cases[] = {
      // One field for both ends: its values at node positions 1 and 2.
      {"shared", both, both, {1, 2, 3, 4, 5, 6}},
      // The shared field has no value at position 2: end B reads 0.
      {"shared without end B", onlyA, onlyA, {7, 8, 9, 0, 0, 0}},
      // Two fields: end B is evaluated at position 2 alone.
      {"separate", onlyA, atB, {7, 8, 9, -1, -2, -3}},
      {"separate, A at position 2 only", atB, both, {0, 0, 0, 4, 5, 6}},
  };
  // In the last case end A asks its field at position 1, where it has no row, and reads zeros; end
  // B takes (4, 5, 6) from position 2 of the other field.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    // Word 2081 names the field of end A and word 4043 that of end B. A shared field is given by
    // storing the same id under both.
    fieldValue(kEpRegion, 2081, c.fieldA);
    fieldValue(kEpRegion, 4043, c.fieldB);
    EXPECT_EQ(offsets(1), c.want);
    const EpRegionProps* r = nullptr;
    EpGetElemProps(1, &r);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->offsetFieldA, c.fieldA);
    EXPECT_EQ(r->offsetFieldB, c.fieldB);
    (void)DbDeletePhysPropValue(kEpRegion, 4043);
  }
}

TEST_F(EpElemPropsFieldTest, ScalarOffsetsFromFields) {
  const int both = positionField("sboth", 1, {1, 2}, {0.25f, 0.75f});
  const int atB = positionField("satB", 1, {2}, {-0.5f});
  restart();
  // Set 1: one field for both ends; set 2: end A by the shared field, end B
  // by a field of its own.
  fieldValue(kEpRegion, 4095, both);
  fieldValue(kEpRegion, 4097, both);
  fieldValue(kEpRegion, 4096, both);
  fieldValue(kEpRegion, 4098, atB);
  const EpRegionProps* r = nullptr;
  EpGetElemProps(1, &r);
  ASSERT_NE(r, nullptr);
  // Slots 0 and 1 are ends A and B of set 1, slots 2 and 3 those of set 2. Set 2 reads 0.25 from
  // the shared field at position 1 and -0.5 from its own field at position 2.
  EXPECT_EQ(std::vector<float>(r->scalarOffsets, r->scalarOffsets + 4),
            (std::vector<float>{0.25f, 0.75f, 0.25f, -0.5f}));
  EXPECT_EQ(std::vector<int>(r->scalarOffsetField, r->scalarOffsetField + 4),
            (std::vector<int>{both, both, both, atB}));
}

TEST_F(EpElemPropsFieldTest, TabularPairsRunAlongTheTableAndTurnWithADownwardDirection) {
  const int rising = tableField("rising", {0.0f, 0.5f, 1.0f});
  const int falling = tableField("falling", {1.0f, 0.5f, 0.0f});
  const int single = tableField("single", {2.5f});
  struct Case {
    const char* what;
    int pairField, direction;  // direction 0: no property 4061
    float a, b;
  };
  // A pair takes the first and last value of the table's variable in table order, so a falling
  // table gives (1, 0) by itself. A falling direction table swaps the ends: (0, 1) becomes (1, 0).
  // A table with one value gives it to both ends, and a swap changes nothing.
  const Case cases[] = {
      {"rising, no direction", rising, 0, 0.0f, 1.0f},
      {"rising, rising direction", rising, rising, 0.0f, 1.0f},
      {"rising, falling direction", rising, falling, 1.0f, 0.0f},
      {"falling, no direction", falling, 0, 1.0f, 0.0f},
      {"one value", single, falling, 2.5f, 2.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    tableValue(kEpRegion, 1006, c.pairField);
    if (c.direction) tableValue(kEpRegion, 4061, c.direction);
    const EpRegionProps* r = nullptr;
    EpGetElemProps(1, &r);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->pair1[0], c.a);
    EXPECT_EQ(r->pair1[1], c.b);
    // The table's end values go into the record as numbers; the field id is not kept here.
    EXPECT_EQ(r->pairField[0], 0);
  }
}

TEST(EpElemAxes, RightHandedFromEndsAndOrientation) {
  const float a[3] = {1, 1, 1}, b[3] = {1, 1, 4}, up[3] = {0, 2, 0};
  float axes[9];
  ASSERT_EQ(EpElemAxes(a, b, up, axes), 0);
  // x is the unit vector from a to b, (0, 0, 1). z is x cross up, (-2, 0, 0), scaled to (-1, 0,
  // 0), and y is z cross x, (0, 1, 0). The nine numbers hold x, y and z in that order.
  const float want[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(axes[i], want[i], 1e-6f) << i;
  // An orientation parallel to the element makes the cross product zero, so no z axis can be
  // formed and the call returns 1. Coincident ends fail too, as they give no x axis.
  const float along[3] = {0, 0, 5};
  EXPECT_EQ(EpElemAxes(a, b, along, axes), 1);
  EXPECT_EQ(EpElemAxes(a, a, up, axes), 1);
}

}  // namespace
