// Load cases and LBCs put into a database and read back into fresh stores.
#include <cstdint>
#include <cstring>
#include <memory>
#include <cmath>
#include <set>
#include <string>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lc/dblcquery.h"
#include "db/fa/lc/dbloadcase.h"
#include "platform/rw/rwerr.h"
#include "tests/trans/gtrac/model/model_db_fixture.h"
#include "trans/gtrac/model/gtrac_db.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/load_case.h"

using GTraC::Element;
using GLbc = GTraC::Lbc;
using GTraC::Node;

namespace {

// These ids tie the LBC types that openDb registers to the ones buildLoads asks for, so both sides
// must use the same values.
constexpr int kForceType = 7;
constexpr int kPressureType = 8;

// The usual path is openDb, putMesh and buildLoads, then a put into the database, then resetModel
// and isolate, and finally reading into the emptied stores.
class LoadDb : public modeldbtest::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    isolate();
  }
  void TearDown() override {
    ModelDbTest::TearDown();
    lbcs_.reset();
    cases_.reset();
  }

  // Fresh LBC and load-case stores, besides the fixture's.
  void isolate() {
    // Both old isolators go before new ones are made. Assigning make_unique directly would
    // construct the second one while the first is still alive on the same store.
    cases_.reset();
    lbcs_.reset();
    lbcs_ = std::make_unique<ztest::IsolatedStore<GLbc>>(lbcStore());
    cases_ = std::make_unique<ztest::IsolatedStore<GTraC::LoadCase>>(loadCaseStore());
  }

  // A database with frame 0, the force and pressure LBC types and an active
  // "Default" load case (unless active is false).
  void openDb(const std::string& suffix, bool active = true) {
    openFresh(suffix);
    KdbRef<CoordinateFrame> frame;
    // A failed ASSERT leaves only this helper and the test body carries on, so later failures in a
    // test may stem from here.
    ASSERT_TRUE(CoordinateFrame::insert(frame, 0).isOk());
    // Force gets flag 1 and is read back with frame 0; pressure gets -1 and is read back without a
    // frame.
    addType(kForceType, "Force", 1);
    addType(kPressureType, "Pressure", -1);
    KdbRef<LbcType> pressure;
    ASSERT_TRUE(LbcType::lookup(pressure, kPressureType).isOk());
    KdbRef<ApplicationRegion> region;
    ASSERT_TRUE(ApplicationRegion::lookup(region, pressure, 1).isOk());
    KdbRef<LbcSelectDatatype> select;
    ASSERT_TRUE(LbcSelectDatatype::insert(select, pressure, std::int16_t{2}, std::int32_t{2}, region).isOk());
    select->set_geoSelectDatatype("GEO_SURFACE");
    select->set_femSelectDatatype("ELEM2D");
    // Without an active load case, putting a complete LBC raises an error, which
    // PutErrorsAreRaised relies on.
    if (!active) return;
    KdbRef<LoadCase> lc;
    // Default takes id 1, which is why the first load case written by a test is expected to get id
    // 2.
    ASSERT_TRUE(LoadCase::insert(lc, 1).isOk());
    ASSERT_TRUE(lc->set_name("Default").isOk());
    lc->set_scale(1.0f);
    ASSERT_TRUE(lc.update().isOk());
    KdbRef<ControlInfo> info;
    ASSERT_TRUE(Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk());
    ASSERT_TRUE(info->set_activeLoadCase(lc).isOk());
    ASSERT_TRUE(info.update().isOk());
  }

  static void addType(int id, const char* name, int cidFlag) {
    KdbRef<LbcType> type;
    ASSERT_TRUE(LbcType::insert(type, id).isOk());
    type->set_name(name);
    type->set_cidFlag(static_cast<std::int16_t>(cidFlag));
    KdbRef<ApplicationRegion> region;
    // Region 1 belongs to its type; openDb looks up the one under pressure again to attach the
    // select datatype.
    ASSERT_TRUE(ApplicationRegion::insert(region, type, 1).isOk());
    region->set_databoxLabel("Application Region");
  }

  // Nodes 1 to 4 and the quadrilateral 10 in the stores and the database.
  void putMesh() {
    const float xyz[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (int i = 0; i < 4; ++i) nodeStore().insert(new Node(i + 1, xyz[i], 0, 0));
    const int conn[4] = {1, 2, 3, 4};
    elementStore().insert(new Element(10, 4, 4, conn));
    // Nodes are put before the element, whose connectivity refers to them by id.
    ASSERT_EQ(gtracDbPutNodes(nodeStore()), 4);
    ASSERT_EQ(gtracDbPutElements(elementStore()), 1);
  }

  // A pressure of 5.5 on face 1 of element 10 and a force (1, 2, 3) on
  // nodes 3 and 1, with FEM ids 31 and 32.
  void buildLoads() {
    auto* press = new GLbc(31);
    press->setName("press");
    press->setApplicRegion(kPressureType, 2, 1, 2, 0);
    const float p[3] = {5.5f, 0, 0};
    // The fourth argument tells a scalar from a vector: with 0 the variable is the single value
    // 5.5, with 1, as for the force below, all three components count.
    press->setVariable(LoadVariable(1, LoadVariable::REAL_VAL, p, 0, 0));
    press->addEntity(1, new LoadEntity(153, 10, 1, 0));
    lbcStore().insert(press);
    press_ = press;

    auto* force = new GLbc(32);
    force->setName("force");
    force->setApplicRegion(kForceType, 1, 1, 0, 0);
    const float f[3] = {1, 2, 3};
    force->setVariable(LoadVariable(1, LoadVariable::REAL_VAL, f, 1, 0));
    // Node 3 is added before node 1 on purpose of the later order check: entities must come back
    // in entity order, not simply as a list by rising node id.
    force->addEntity(1, new LoadEntity(123, 3, 0, 0));
    force->addEntity(1, new LoadEntity(123, 1, 0, 0));
    lbcStore().insert(force);
    force_ = force;
  }

  // Uses press_ and force_, so buildLoads must have run on the current stores first.
  GTraC::LoadCase* buildCase(int id, const char* name) {
    auto* lc = new GTraC::LoadCase(id);
    lc->setName(name);
    lc->setDescription("two loads");
    // Priority 2 and scale 0.5 differ from the defaults seen elsewhere, so the tests can tell
    // which of them reaches the database: the priority does, the scale comes back as 1.
    lc->addLbc(press_, 2, 0.5f);
    lc->addLbc(force_, 0, 1.0f);
    loadCaseStore().insert(lc);
    return lc;
  }

  // Stands in for the evaluation: one FEM region per application-region
  // entity of every LBC in the database.
  static void evaluate(int lbcId, int type, int id, int subId) {
    KdbRef<LbcFemRegion> region;
    ASSERT_EQ(DbCreateLbcFemRegionForEntity(lbcId, type, id, subId, region), 0);
    ASSERT_EQ(DbLbcFemRegionSetAttributes(region, lbcId, 0, 0, 0, 1, 0, 0), 0);
  }

  GLbc* press_ = nullptr;
  GLbc* force_ = nullptr;
  std::unique_ptr<ztest::IsolatedStore<GLbc>> lbcs_;
  std::unique_ptr<ztest::IsolatedStore<GTraC::LoadCase>> cases_;
};

// LBC ids in the database: the next free ones.
int dbLbcId(const char* name) {
  int id = 0;
  // The name is streamed out so that a failed lookup shows which LBC was missing.
  EXPECT_EQ(DbFGetLbcId(name, &id), 0) << name;
  return id;
}

}  // namespace

TEST_F(LoadDb, LoadCaseWithPressureAndNodalLbcReadsBackTheSame) {
  openDb("roundtrip");
  putMesh();
  buildLoads();
  GTraC::LoadCase* lc = buildCase(3, "static");
  // The LBCs go in before the load case, because the load case refers to them by the ids the
  // database gives them.
  EXPECT_EQ(gtracDbPutLbcs(lbcStore()), 2);
  EXPECT_EQ(gtracDbPutLoadCase(*lc), 0);
  const int pressId = dbLbcId("press");
  const int forceId = dbLbcId("force");
  // The LBC was built as 31 but is now found under its database id, so the put also moves it
  // within the store.
  EXPECT_EQ(lbcStore().find(pressId)->name(), "press");
  // Built with id 3, the load case takes the next free database id after Default's 1.
  EXPECT_EQ(lc->id(), 2);

  // Each LBC went into the active load case with priority 0.
  int n = 0;
  ASSERT_EQ(DbFCountLBCByLoadCase("Default", &n), 0);
  EXPECT_EQ(n, 2);

  // These calls name the same entities that buildLoads added: face 1 of element 10, then nodes 3
  // and 1.
  evaluate(pressId, 153, 10, 1);
  evaluate(forceId, 123, 3, 0);
  evaluate(forceId, 123, 1, 0);

  // Both calls are needed to empty the model, the mesh as well as the loads, so that everything
  // checked below comes from the database.
  resetModel();
  isolate();
  EXPECT_EQ(Node::dbGetAll(nodeStore()), 4);
  EXPECT_EQ(Element::dbGetAll(elementStore()), 1);
  // Reading the load case comes before dbGetReferenced, which fetches just the LBCs that load
  // cases refer to.
  ASSERT_TRUE(GTraC::LoadCase::dbGetNamed(loadCaseStore(), "static"));
  EXPECT_EQ(GLbc::dbGetReferenced(lbcStore()), 2);

  GTraC::LoadCase* back = loadCaseByName(loadCaseStore(), "static");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->id(), 2);
  EXPECT_FALSE(back->incomplete());
  EXPECT_EQ(back->description(), "two loads");
  EXPECT_EQ(back->type(), 1);
  EXPECT_FLOAT_EQ(back->scale(), 1.0f);
  ASSERT_EQ(back->numLbcs(), 2);
  EXPECT_EQ(back->priority(pressId), 2);
  EXPECT_EQ(back->priority(forceId), 0);
  // The database holds every LBC of a written load case with scale 1.
  EXPECT_FLOAT_EQ(back->lbcScale(pressId), 1.0f);

  GLbc* press = lbcStore().find(pressId);
  ASSERT_NE(press, nullptr);
  EXPECT_FALSE(press->incomplete());
  EXPECT_EQ(press->name(), "press");
  EXPECT_EQ(press->type(), kPressureType);
  EXPECT_EQ(press->applicType(), 2);
  EXPECT_EQ(press->elementDim(0), 2);
  EXPECT_EQ(press->frame(), nullptr);
  ASSERT_EQ(press->numVariables(), 1);
  EXPECT_EQ(press->variableAt(0).type(), LoadVariable::REAL_VAL);
  EXPECT_FALSE(press->variableAt(0).vector());
  EXPECT_FLOAT_EQ(press->variableAt(0).real(), 5.5f);
  ASSERT_EQ(press->numRegions(), 1);
  ASSERT_EQ(press->numEntities(0), 1);
  const LoadEntity* face = press->entityAt(0, 0);
  EXPECT_EQ(face->kind(), 153);
  // Pointers are compared: the entity must refer to the very element in the store, not to a copy
  // with the same id.
  EXPECT_EQ(face->element(), elementStore().find(10));
  EXPECT_EQ(face->subId(), 1);
  EXPECT_FLOAT_EQ(face->value(0).x(), 5.5f);
  EXPECT_FLOAT_EQ(press->valueAt(0, 0, 0), 5.5f);

  GLbc* force = lbcStore().find(forceId);
  ASSERT_NE(force, nullptr);
  EXPECT_EQ(force->type(), kForceType);
  EXPECT_EQ(force->applicType(), 1);
  ASSERT_NE(force->frame(), nullptr);
  EXPECT_EQ(force->frame()->id(), 0);
  ASSERT_EQ(force->numVariables(), 1);
  EXPECT_TRUE(force->variableAt(0).vector());
  EXPECT_FLOAT_EQ(force->variableAt(0).vector(2), 3.0f);
  ASSERT_EQ(force->numEntities(0), 2);
  // One application region: entities come in entity order.
  EXPECT_EQ(LoadEntity::compare(*force->entityAt(0, 0), *force->entityAt(0, 1)), -1);
  for (int k = 0; k < 2; ++k) {
    const LoadEntity* e = force->entityAt(0, k);
    EXPECT_EQ(e->kind(), 123);
    EXPECT_FLOAT_EQ(e->value(0).y(), 2.0f);
    // The last argument picks the component, so 2 asks for the z value of the force (1, 2, 3).
    EXPECT_FLOAT_EQ(force->valueAt(0, 0, k, 2), 3.0f);
  }
  // A set is compared because the test does not fix which of the two nodes comes first.
  std::set<int> nodes{force->entityAt(0, 0)->node()->id(), force->entityAt(0, 1)->node()->id()};
  EXPECT_EQ(nodes, (std::set<int>{1, 3}));
  // A variable given a field takes the values read for an entity as its
  // constant; a variable without a field keeps its own.
  force->variable(0).setField(77);
  // Giving the variable a field turned its constant into NaN, so the 2 and 3 checked below can
  // only come from loadEntityValues.
  ASSERT_TRUE(std::isnan(force->variableAt(0).vector(1)));
  force->loadEntityValues(0, 1);
  EXPECT_FLOAT_EQ(force->variableAt(0).vector(1), 2.0f);
  EXPECT_FLOAT_EQ(force->variableAt(0).vector(2), 3.0f);
  press->loadEntityValues(0, 0);
  EXPECT_FLOAT_EQ(press->variableAt(0).real(), 5.5f);

  // The active load case holds both LBCs with priority 0.
  EXPECT_EQ(GTraC::LoadCase::dbGetActive(loadCaseStore()), 1);
  GTraC::LoadCase* active = loadCaseByName(loadCaseStore(), "Default");
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->id(), 1);
  EXPECT_EQ(active->numLbcs(), 2);
  EXPECT_EQ(active->priority(pressId), 0);
}

TEST_F(LoadDb, NamesInUseAreRenamedOrDefaultIsRewritten) {
  openDb("names");
  putMesh();
  buildLoads();
  ASSERT_EQ(gtracDbPutLbcs(lbcStore()), 2);
  const int ids[1] = {dbLbcId("force")};
  const int prio[1] = {0};
  int existing = 0;
  // This row is written directly and takes the name "static" before the model's own load case
  // tries to use it.
  ASSERT_EQ(DbFCreateLoadCase("static", 1, "", 1, ids, "", 0.0, prio, &existing), 0);

  GTraC::LoadCase* again = buildCase(7, "static");
  again->dbPut();
  // The name is taken, so the load case is stored as a new row, called "static.7" after its model
  // id 7, and then takes over the id of that row.
  EXPECT_EQ(again->id(), existing + 1);
  int renamed = 0;
  EXPECT_EQ(DbGetLoadCaseId("static.7", &renamed), 0);
  EXPECT_EQ(renamed, again->id());

  GTraC::LoadCase* def = buildCase(9, "Default");
  // Default is the exception: its row with id 1 is rewritten in place and no "Default.9" is
  // expected.
  def->dbPut();
  EXPECT_EQ(def->id(), 1);
  int count = 0;
  char description[256] = "";
  int lbcIds[2] = {0, 0}, priorities[2] = {0, 0}, id = 0, type = 0;
  float scale = 0, lbcScales[2] = {0, 0}, map = 0;
  // Starts as "x" so that the empty text checked below must have been written by the query.
  char dynamic[32] = "x";
  ASSERT_EQ(
      DbGetLoadCase2("Default", &id, &scale, &type, description, &count, lbcIds, lbcScales, priorities, dynamic, &map),
      0);
  EXPECT_STREQ(description, "two loads");
  EXPECT_STREQ(dynamic, "");
  ASSERT_EQ(count, 2);
  EXPECT_FLOAT_EQ(lbcScales[0], 1.0f);
  EXPECT_FLOAT_EQ(lbcScales[1], 1.0f);
  // The order of the two LBCs is left open, so the sum is checked: 2 + 0. It also shows the
  // rewrite took effect, as putting the LBCs had entered both into Default with priority 0.
  EXPECT_EQ(priorities[0] + priorities[1], 2);
}

TEST_F(LoadDb, EmptyLoadCaseAndZeroScale) {
  openDb("empty");
  auto* lc = new GTraC::LoadCase(4);
  lc->setName("nothing");
  loadCaseStore().insert(lc);
  lc->dbPut();
  // The leading :: picks the database's row class; GTraC::LoadCase is the model's class of the
  // same name.
  KdbRef<::LoadCase> row;
  ASSERT_TRUE(::LoadCase::lookup(row, lc->id()).isOk());
  EXPECT_EQ(row->assignedLoadSets().getSize(), 0);
  // The zero is written straight into the row, as the model is expected to read such a scale back
  // as 1.
  row->set_scale(0.0f);
  ASSERT_TRUE(row.update().isOk());

  isolate();
  ASSERT_TRUE(GTraC::LoadCase::dbGetNamed(loadCaseStore(), "nothing"));
  GTraC::LoadCase* back = loadCaseByName(loadCaseStore(), "nothing");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->numLbcs(), 0);
  EXPECT_FLOAT_EQ(back->scale(), 1.0f);
  EXPECT_FALSE(GTraC::LoadCase::dbGetNamed(loadCaseStore(), "absent"));
}

TEST_F(LoadDb, MissingLbcIsReportedAndLeftIncomplete) {
  openDb("missing");
  putMesh();
  buildLoads();
  ASSERT_EQ(gtracDbPutLbcs(lbcStore()), 2);
  // No LBC has id 99, yet the load case can still be created with it, so the gap only shows on
  // reading.
  const int ids[2] = {dbLbcId("press"), 99};
  const int prio[2] = {0, 1};
  int lcId = 0;
  ASSERT_EQ(DbFCreateLoadCase("partial", 1, "", 2, ids, "", 0.0, prio, &lcId), 0);

  resetModel();
  isolate();
  EXPECT_EQ(Element::dbGetAll(elementStore()), 1);
  ASSERT_TRUE(GTraC::LoadCase::dbGetNamed(loadCaseStore(), "partial"));
  testing::internal::CaptureStdout();
  // Only the LBC that was found is counted. The other one stays in the store under id 99 as an
  // incomplete placeholder.
  EXPECT_EQ(GLbc::dbGetReferenced(lbcStore()), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("LBC [99] referenced by LoadCase but not in Database\n"), std::string::npos);
  EXPECT_TRUE(lbcStore().find(99)->incomplete());
  EXPECT_FALSE(lbcStore().find(ids[0])->incomplete());
}

TEST_F(LoadDb, PutErrorsAreRaised) {
  openDb("errors", false);
  putMesh();
  buildLoads();
  // Only part of the message is compared, so text around it may change. If dbPut returns normally,
  // ADD_FAILURE records that.
  auto expectRaise = [](GLbc& lbc, const char* text) {
    try {
      lbc.dbPut();
      ADD_FAILURE() << "no error for " << text;
    } catch (const RWxmsg& e) {
      EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
    }
  };
  // This LBC is complete and its type is known, so the put gets as far as asking for the active
  // load case, which openDb left out.
  expectRaise(*force_, "DbFGetActiveLoadCase returned 13000052");
  GLbc placeholder(40);
  // There is no active load case here either, so getting this message shows that completeness is
  // checked first.
  expectRaise(placeholder, "Attempt to put incomplete Lbc");
  GLbc unknownType(41);
  // Setting a region makes the LBC complete enough to pass that check; type 999 was not registered
  // by openDb, so the lookup of its definition fails.
  unknownType.setApplicRegion(999, 1, 1, 0, 0);
  expectRaise(unknownType, "DbGetLbcDefn returned 13000101");
}
