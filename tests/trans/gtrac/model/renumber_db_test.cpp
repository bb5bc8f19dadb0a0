// Two models with the same ids put into one database: the second is
// renumbered from the database's next free ids, and what refers to its nodes
// and elements follows them there.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/pp/ppmember.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/group/dbgroupid.h"
#include "db/fem/mpc/dbmpc.h"
#include "tests/db/fem/group/grouptestutil.h"
#include "tests/trans/gtrac/model/model_db_fixture.h"
#include "trans/gtrac/model/group.h"
#include "trans/gtrac/model/gtrac_fem.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/load_case.h"
#include "trans/gtrac/model/mpc.h"

using GTraC::Element;
using GTraC::Node;

namespace {

// The same number registers the load type in SetUp and selects it in the force's setApplicRegion,
// so both have to use this constant.
constexpr int kRenumberForceType = 7;

// The stores that the fixture does not isolate.
struct IsolatedRest {
  ztest::IsolatedStore<GTraC::Group> groups{groupStore()};
  ztest::IsolatedStore<GTraC::Mpc> mpcs{mpcStore()};
  ztest::IsolatedStore<GTraC::Lbc> lbcs{lbcStore()};
  ztest::IsolatedStore<GTraC::LoadCase> cases{loadCaseStore()};
};

// Fixture whose database already holds the rows a model refers to, and whose buildModel can be
// called again to put the same ids into the model stores. Only the field, group and force names
// take the suffix, which is how the test tells the two models apart by name in one database.
class RenumberDb : public modeldbtest::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    openFresh("renumber-all");
    insertCoded<MpcType, std::int32_t>(1);
    // The defaults are chained: the analysis code gets its type, the control info gets that code
    // and, further down, the active load case. The single info.update() at the end comes after
    // both settings.
    KdbRef<AnalysisType> type;
    KdbRef<AnalysisCode> code;
    ASSERT_TRUE(AnalysisType::lookup(type, 1).isOk());
    ASSERT_TRUE(AnalysisCode::lookup(code, 32).isOk());
    ASSERT_TRUE(code->set_defaultAnalType(type).isOk());
    ASSERT_TRUE(code.update().isOk());
    KdbRef<ControlInfo> info;
    ASSERT_TRUE(Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk());
    ASSERT_TRUE(info->set_defaultAnalCode(code).isOk());
    KdbRef<CoordinateFrame> frame;
    ASSERT_TRUE(CoordinateFrame::insert(frame, 0).isOk());
    KdbRef<LbcType> force;
    ASSERT_TRUE(LbcType::insert(force, kRenumberForceType).isOk());
    force->set_name("Force");
    force->set_cidFlag(std::int16_t{1});
    KdbRef<ApplicationRegion> region;
    ASSERT_TRUE(ApplicationRegion::insert(region, force, 1).isOk());
    KdbRef<LoadCase> lc;
    ASSERT_TRUE(LoadCase::insert(lc, 1).isOk());
    ASSERT_TRUE(lc->set_name("Default").isOk());
    ASSERT_TRUE(info->set_activeLoadCase(lc).isOk());
    ASSERT_TRUE(info.update().isOk());
  }
  // The base class tears down while the isolated stores are still in place; they are released only
  // afterwards.
  void TearDown() override {
    ModelDbTest::TearDown();
    rest_.reset();
  }

  // Nodes 1 to 4 and 9, the quadrilateral 10 on 1 to 4 and the bar 11 on 4
  // and 9; an element field on 10 and 11; the property set "Plate" of 10;
  // the group "side" of nodes 1 and 9 and element 11; an MPC tying dof 1 of
  // node 9 to node 2; a force on node 3 and node 9.
  void buildModel(const std::string& suffix) {
    // The old guards must go before new ones are made. The assignment alone would construct the
    // new set first and destroy the old one after it, so two sets of guards would overlap on the
    // same stores.
    rest_.reset();
    rest_ = std::make_unique<IsolatedRest>();
    const float xyz[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 2, 0}};
    // The gap between 4 and 9 matters: renumbering from 10 packs the ids, so 4 becomes 13 (up by
    // 9) but 9 becomes 14 (up by 5). A constant shift would give 18 and fail the checks.
    const int ids[5] = {1, 2, 3, 4, 9};
    for (int i = 0; i < 5; ++i) nodeStore().insert(new Node(ids[i], xyz[i], 0, 0));
    const int quad[4] = {1, 2, 3, 4}, bar[2] = {4, 9};
    elementStore().insert(new Element(10, 4, 4, quad));
    elementStore().insert(new Element(11, 2, 2, bar));

    auto* field = new GTraC::Field(1);
    field->setName(("thick" + suffix).c_str());
    field->setDimensions(124, 1);
    const float t10[3] = {0.5f, 0, 0}, t11[3] = {0.25f, 0, 0};
    field->addFieldPoint(10, t10);
    field->addFieldPoint(11, t11);
    field->pointsToArrays();
    fieldStore().insert(field);

    auto* plate = new PropertySet(5, 2, 20, 1, 35, 1, 1, 6);
    plate->setName("Plate");
    // The bar 11 is left out on purpose, so that the test can also look up an element without a
    // region.
    plate->addElementById(10);
    propertySetStore().insert(plate);

    auto* side = new GTraC::Group(1, ("side" + suffix).c_str());
    // Group members are looked up in the stores, so the nodes and elements have to be inserted
    // before this point. The MPC and the force below name their nodes by plain id instead.
    side->addNode(nodeStore().find(1));
    side->addNode(nodeStore().find(9));
    side->addElement(elementStore().find(11));
    groupStore().insert(side);

    auto* tie = new GTraC::Mpc(1);
    tie->define(1);
    const int in[1] = {2}, out[1] = {9}, dofs[1] = {1};
    tie->addIndepTerm(MpcTerm(0, 1.0f, 1, in, 1, dofs));
    tie->addDepTerm(MpcTerm(0, -1.0f, 1, out, 1, dofs));
    mpcStore().insert(tie);

    auto* force = new GTraC::Lbc(1);
    force->setName(("force" + suffix).c_str());
    force->setApplicRegion(kRenumberForceType, 1, 1, 0, 0);
    const float f[3] = {1, 2, 3};
    force->setVariable(LoadVariable(1, LoadVariable::REAL_VAL, f, 1, 0));
    force->addEntity(1, new LoadEntity(123, 3, 0, 0));
    force->addEntity(1, new LoadEntity(123, 9, 0, 0));
    lbcStore().insert(force);
  }

  // Runs the insertion with stdout captured, because the renumbering messages are checked as text.
  std::string insert() {
    CGtracFEM fem;
    testing::internal::CaptureStdout();
    fem.insertIntoDatabase();
    return testing::internal::GetCapturedStdout();
  }

  std::unique_ptr<IsolatedRest> rest_;
};

std::vector<int> elementNodes(int element, int n) {
  // The row handed to the query has room for 8 nodes and starts as zeros; n cuts it to the
  // element's own node count, so n may be at most 8.
  std::vector<int> ids(8, 0);
  EXPECT_EQ(DbFGetNodesForElems(1, 8, &element, ids.data()), 0) << element;
  ids.resize(static_cast<size_t>(n));
  return ids;
}

// Element ids and values of an element field.
std::vector<std::pair<int, float>> fieldValues(const char* name) {
  int id = 0;
  EXPECT_EQ(DbFGetFieldId(name, &id), 0) << name;
  // Goes in as the capacity of the arrays and comes back as the number of values; the loop's
  // second bound keeps a larger count from reading past them.
  int count = 8;
  std::vector<int> methods(8), entities(8), faces(8), edges(8), positions(8), nodes(8);
  std::vector<float> values(8);
  EXPECT_EQ(DbFGetFieldDFem(id, &count, methods.data(), entities.data(), faces.data(), edges.data(), positions.data(),
                            nodes.data(), values.data()),
            0);
  std::vector<std::pair<int, float>> out;
  for (int i = 0; i < count && i < 8; ++i)
    out.emplace_back(entities[static_cast<size_t>(i)], values[static_cast<size_t>(i)]);
  return out;
}

int lbcId(const char* name) {
  int id = 0;
  EXPECT_EQ(DbFGetLbcId(name, &id), 0) << name;
  return id;
}

// Returns a set, so the order in which the database lists the targets does not matter. Each target
// must have type 123, the type buildModel gives its load entities.
std::set<int> lbcTargets(int lbc) {
  int n = 8, types[8] = {}, ids[8] = {}, subs[8] = {};
  EXPECT_EQ(DbGetLbcAppRegion(lbc, 1, &n, types, ids, subs), 0);
  std::set<int> out;
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(types[i], 123);
    out.insert(ids[i]);
  }
  return out;
}

TEST_F(RenumberDb, EveryReferenceFollowsTheRenumberedNodesAndElements) {
  buildModel("1");
  const std::string first = insert();
  EXPECT_EQ(first.find("Renumbering"), std::string::npos) << first;
  resetModel();
  buildModel("2");
  const std::string second = insert();
  // Each start is one above the highest id of the first model: node 9 gives 10, element 11 gives
  // 12.
  EXPECT_NE(second.find("Renumbering nodes from 10 up"), std::string::npos) << second;
  EXPECT_NE(second.find("Renumbering elements from 12 up"), std::string::npos) << second;

  // Nodes 1, 2, 3, 4, 9 became 10 to 14; elements 10 and 11 became 12 and 13.
  EXPECT_EQ(elementNodes(10, 4), (std::vector<int>{1, 2, 3, 4}));
  // The quadrilateral and the bar still share a node: old node 4 is 13 in both.
  EXPECT_EQ(elementNodes(12, 4), (std::vector<int>{10, 11, 12, 13}));
  EXPECT_EQ(elementNodes(13, 2), (std::vector<int>{13, 14}));

  EXPECT_EQ(fieldValues("thick1"), (std::vector<std::pair<int, float>>{{10, 0.5f}, {11, 0.25f}}));
  EXPECT_EQ(fieldValues("thick2"), (std::vector<std::pair<int, float>>{{12, 0.5f}, {13, 0.25f}}));

  // The two property sets are built from identical arguments and the same name, yet each must give
  // a region of its own.
  int firstRegion = 0, secondRegion = 0, none = 0;
  EXPECT_EQ(DbGetRegionIdForEntityF(10, &firstRegion), 0);
  EXPECT_EQ(DbGetRegionIdForEntityF(12, &secondRegion), 0);
  EXPECT_NE(firstRegion, 0);
  EXPECT_NE(secondRegion, 0);
  EXPECT_NE(firstRegion, secondRegion);
  // The bar belongs to no property set. The return code is left unchecked here; what counts is
  // that the id stays 0.
  DbGetRegionIdForEntityF(13, &none);
  EXPECT_EQ(none, 0);

  int g1 = 0, g2 = 0;
  ASSERT_EQ(DbFGetGroupId("side1", &g1), 0);
  ASSERT_EQ(DbFGetGroupId("side2", &g2), 0);
  EXPECT_EQ(grouptest::nodesOf(g1), (std::vector<int>{1, 9}));
  EXPECT_EQ(grouptest::elemsOf(g1), (std::vector<int>{11}));
  EXPECT_EQ(grouptest::nodesOf(g2), (std::vector<int>{10, 14}));
  EXPECT_EQ(grouptest::elemsOf(g2), (std::vector<int>{13}));

  // Both models define their MPC as number 1; the second is expected under 2. Each row of nodes
  // has room for 4 ids, and its count says how many are filled.
  const int mpcs[2] = {1, 2};
  int counts[2] = {0, 0}, nodes[2][4] = {};
  ASSERT_EQ(DbGetMpcsNodeIds(2, mpcs, 4, counts, &nodes[0][0]), 0);
  EXPECT_EQ(std::vector<int>(nodes[0], nodes[0] + counts[0]), (std::vector<int>{2, 9}));
  EXPECT_EQ(std::vector<int>(nodes[1], nodes[1] + counts[1]), (std::vector<int>{11, 14}));

  EXPECT_EQ(lbcTargets(lbcId("force1")), (std::set<int>{3, 9}));
  EXPECT_EQ(lbcTargets(lbcId("force2")), (std::set<int>{12, 14}));
}

}  // namespace
