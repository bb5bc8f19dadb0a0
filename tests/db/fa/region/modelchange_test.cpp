// Model changes against what each does to LBCs and property regions, read
// back through the access functions.
#include <functional>
#include <string>
#include <vector>

#include "db/fa/ep/selectedetype.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcupdate.h"
#include "db/fa/lbc/marker.h"
#include "db/fem/group/groupresdisp.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppmember.h"
#include "db/fa/region/regionconsist.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbhooks.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/db/fem/node/femtest.h"

namespace {

// What the checks read after a change.
struct Outcome {
  int evaluated[4];  // onNodes, onSurface, onElems, onProp (-1: LBC gone)
  int nodesRegion;   // entities in the region of onNodes
  int elemsRegion;   // entities in the region of onElems
  int surfaceRegion;
  int propMembers;  // entities of property region 1
  int nodeRows;     // input rows of onNodes
  int markers;
};

struct Change {
  const char* name;
  std::function<int()> apply;
  Outcome expected;
};

class ModelChangeTest : public lbctest::LbcDbTest, public ::testing::WithParamInterface<Change> {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    DbElemTopCacheReset();
    ASSERT_EQ(DbFCreateElemTopology(4, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
              0);
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    std::vector<int> ids = {1, 2, 3, 4}, tops(4, 4), zero(4, 0);
    std::vector<int> nodes = {1, 2, 5, 4, 2, 3, 6, 5, 4, 5, 8, 7, 5, 6, 9, 8};
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(4, 4, tops.data(), zero.data(), zero.data(), nodes.data(), -1, ids.data(), &conflict), 0);
    const int geo = 1, cond = 37, lam = 1, form = 1, dof = 6, top = 4, dir = 1, lin = 1, cfg = 0;
    ASSERT_EQ(DbCreateSelectedEtypeLists(32, 1, 20, &geo, 1, &cond, 1, &lam, 1, &form, 1, &dof, 1, &top, 1, &dir, 1,
                                         &lin, 1, &cfg, 1),
              0);
    ASSERT_EQ(DbCreatePhysPropRegion(1, "shell", 20, 1, 37, 1, 1, 6), 0);
    const int members[3] = {1, 2, 3};
    ASSERT_EQ(DbAssociateElementsToRegion(1, members, 3), 0);

    lbcs_[0] = region("onNodes", lbctest::kTypeForce, 1, {123, 123}, {5, 6});
    lbcs_[1] = region("onSurface", lbctest::kTypeForce, 1, {3}, {9});
    lbcs_[2] = region("onElems", lbctest::kTypePressure, 2, {124, 124}, {1, 2});
    lbcs_[3] = makeLbc("onProp", lbctest::kTypePressure, 2);
    ASSERT_EQ(DbSetLbcAppRegionPropRegion(lbcs_[3], 1, 1), 0);
    const float reals[3] = {1, 0, 0};
    const int z[3] = {0, 0, 0}, field[3] = {5, 0, 0};
    ASSERT_EQ(DbCreateLbcInputData(lbcs_[0], 1, 3, 0, 0, 0, 0, "", reals, field, z, z, 0), 0);
    ASSERT_EQ(DbCreateLbcInputData(lbcs_[0], 2, 5, 0, 0, 0, 0, "", reals, z, z, z, 5), 0);
    // Evaluated: FE regions on node 5 (onNodes, onSurface) and element 1.
    evaluate(lbcs_[0], 123, 5);
    evaluate(lbcs_[1], 123, 5);
    evaluate(lbcs_[2], 124, 1);
    ASSERT_EQ(DbLbcSetEvaluated(lbcs_[3], 1), 0);
    const int kinds[1] = {123}, on[1] = {5};
    int marker = 0;
    ASSERT_EQ(
        DbMarkerCreate("loads", 0, 0, 1, kinds, on, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &marker), 0);
    ASSERT_EQ(DbInsertLbcMarkerInMarker(marker, 1, &lbcs_[0]), 0);
  }

  int region(const char* name, int type, int category, std::vector<int> kinds, std::vector<int> ids) {
    const int lbc = makeLbc(name, type, category);
    std::vector<int> subs(kinds.size(), 0);
    EXPECT_EQ(
        DbCreateBulkLbcAppRegion_new(lbc, 1, static_cast<int>(kinds.size()), kinds.data(), ids.data(), subs.data()), 0);
    return lbc;
  }
  static void evaluate(int lbc, int kind, int id) {
    KdbRef<LbcFemRegion> region;
    ASSERT_EQ(DbCreateLbcFemRegionForEntity(lbc, kind, id, 0, region), 0);
    ASSERT_EQ(DbLbcSetEvaluated(lbc, 1), 0);
  }

  Outcome read() const {
    Outcome o{};
    for (int i = 0; i < 4; ++i) {
      int flag = -1;
      o.evaluated[i] = DbLbcGetEvaluated(lbcs_[i], &flag) == 0 ? flag : -1;
    }
    EXPECT_EQ(DbGetLbcTotalEntityCount(lbcs_[0], &o.nodesRegion), 0);
    EXPECT_EQ(DbGetLbcTotalEntityCount(lbcs_[2], &o.elemsRegion), 0);
    EXPECT_EQ(DbGetLbcTotalEntityCount(lbcs_[1], &o.surfaceRegion), 0);
    EXPECT_EQ(DbCountPhysPropRegionEntities(1, &o.propMembers), 0);
    EXPECT_EQ(DbCountLbcData(lbcs_[0], &o.nodeRows), 0);
    EXPECT_EQ(DbGetMarkerCount(&o.markers), 0);
    return o;
  }

  int lbcs_[4] = {0, 0, 0, 0};
};

TEST_P(ModelChangeTest, ReachesLbcsAndPropertyRegions) {
  const Outcome before = read();
  ASSERT_EQ((std::vector<int>(before.evaluated, before.evaluated + 4)), (std::vector<int>{1, 1, 1, 1}));
  const Change& change = GetParam();
  ASSERT_EQ(change.apply(), 0) << change.name;
  const Outcome after = read();
  const Outcome& want = change.expected;
  EXPECT_EQ((std::vector<int>(after.evaluated, after.evaluated + 4)),
            (std::vector<int>(want.evaluated, want.evaluated + 4)));
  EXPECT_EQ(after.nodesRegion, want.nodesRegion);
  EXPECT_EQ(after.elemsRegion, want.elemsRegion);
  EXPECT_EQ(after.surfaceRegion, want.surfaceRegion);
  EXPECT_EQ(after.propMembers, want.propMembers);
  EXPECT_EQ(after.nodeRows, want.nodeRows);
  EXPECT_EQ(after.markers, want.markers);
}

// LBC ids in the fixture: onNodes, onSurface, onElems, onProp are created in
// that order and look themselves up, so the changes name entities only.
const Change kChanges[] = {
    // A node on surface 9 moved: the node writer reports the surface.
    {"node moved",
     [] {
       dbAttrHooks().lbcEntityChanged(3, 9);
       return 0;
     },
     {{1, 0, 1, 1}, 2, 2, 1, 3, 2, 1}},
    // Node 5 leaves the region, its FE regions, marker and the input row that names it go.
    {"node deleted", [] { return DbRegionRemoveEntity(123, 5); }, {{0, 1, 1, 1}, 1, 2, 1, 3, 1, 0}},
    // Element 1 leaves the LBC region and the property region.
    {"element deleted", [] { return DbRegionRemoveEntity(124, 1); }, {{1, 1, 0, 0}, 2, 1, 1, 2, 2, 1}},
    // Field 5 is used by the first input row of onNodes.
    {"field changed", [] { return DbLbcFieldChanged(5); }, {{0, 1, 1, 1}, 2, 2, 1, 3, 2, 0}},
    // Element 4 joins the property region that onProp uses.
    {"region changed",
     [] {
       const int four[1] = {4};
       return DbAssociateElementsToRegion(1, four, 1);
     },
     {{1, 1, 1, 0}, 2, 2, 1, 4, 2, 1}},
    // Surface 9 goes: onSurface loses its entity and its evaluation.
    {"geometry deleted", [] { return DbRegionRemoveEntity(3, 9); }, {{1, 0, 1, 1}, 2, 2, 0, 3, 2, 1}},
};

INSTANTIATE_TEST_SUITE_P(Changes, ModelChangeTest, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<Change>& info) {
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

}  // namespace
