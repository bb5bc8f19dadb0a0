// Spot-weld and fastener definitions through the database access functions
// with the connector classes registered behind them.
#include "db/fem/conn/connedit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/pp/propvalue.h"
#include "db/fem/group/dbgroupmember.h"
#include "db/util/dbevents.h"
#include "db/util/dbresdisp.h"
#include "fem/connector/conndbhooks.h"
#include "fem/connector/dbconnector.h"
#include "tests/fem/connector/conntest.h"

namespace {

using ConnEditIds = std::vector<int>;
using ConnEditVec = std::vector<float>;

// A 34-entry list holding the given leading entries.
ConnEditIds editList(std::initializer_list<int> head) {
  // Zero padding lets a whole list be compared with the 34 entries read back. The copy checks no
  // bounds, so head may hold at most DB_CONN_LIST_SIZE entries.
  ConnEditIds l(DB_CONN_LIST_SIZE, 0);
  std::copy(head.begin(), head.end(), l.begin());
  return l;
}

// SetUp registers this with the fixture's events vector as user. Each event becomes one {action,
// id, argument} triple in order of arrival, so a single comparison with the expected list also
// catches missing, extra and swapped events.
int editRecordEvent(void* event, void* user) {
  const auto* e = static_cast<const DbConnectorEvent*>(event);
  static_cast<std::vector<ConnEditIds>*>(user)->push_back({e->action, e->id, e->argument});
  return 0;
}

// The arguments of one create or modify call, kept together so that the same object is both the
// input and the expected result in expectDefn. What entry 0 of a side names depends on kind and
// form: a grid for weld form 4, an element for weld form 3, a property region for weld form 7.
struct EditDefn {
  int kind, form, gs;
  double location[3];
  int ga, gb;
  ConnEditIds sideA, sideB;
};

// Fixture with two parallel meshes at z = 0 and z = 1, the connector classes registered and an
// event recorder running. The helpers choose the weld or fastener function from the definition's
// kind, so one table of definitions can drive both.
class ConnEditTest : public conntest::ConnSession {
 protected:
  // The classes have to be registered before a test creates a connector, because creation is
  // refused without them.
  void SetUp() override {
    ConnSession::SetUp();
    FemRegisterConnectorHooks();
    makeMesh(2, 0.0, 1, 1);      // nodes 1-9, elements 1-4
    makeMesh(2, 1.0, 101, 101);  // nodes 101-109, elements 101-104
    listener = DbEventListenerAdd(DB_CONN_ENTITY_TYPE, editRecordEvent, &events);
  }
  // Undoes SetUp in reverse. The listener goes first because it was given the address of events, a
  // member that dies with the fixture.
  void TearDown() override {
    DbEventListenerRemove(listener);
    DbResetConnectorClassHooks();
    ConnSession::TearDown();
  }

  // The id goes in and out: 0 asks for the largest connector id plus 1, any other value asks for
  // exactly that id.
  static int create(const EditDefn& d, int* id, const char* region = "r1") {
    if (d.kind == DB_CONN_SPOT_WELD)
      return DbCreateSpotWeld(id, region, d.form, d.gs, d.location, d.ga, d.gb, d.sideA.data(), d.sideB.data());
    return DbCreateFastener(id, region, d.form, d.gs, d.location, d.ga, d.gb, d.sideA.data(), d.sideB.data());
  }
  // The function is picked by the kind in d, not by the kind of the stored connector. ModifyErrors
  // relies on this to send a weld definition to a fastener and the reverse.
  static int modify(const EditDefn& d, int id, const char* region) {
    if (d.kind == DB_CONN_SPOT_WELD)
      return DbModifySpotWeld(id, region, d.form, d.gs, d.location, d.ga, d.gb, d.sideA.data(), d.sideB.data());
    return DbModifyFastener(id, region, d.form, d.gs, d.location, d.ga, d.gb, d.sideA.data(), d.sideB.data());
  }
  // Reads the definition back and compares it with d (name and all values).
  static void expectDefn(int id, const EditDefn& d, const char* region) {
    // The outputs start with values that no definition in the table contains, so an output the
    // getter fails to write shows up as a mismatch.
    char name[32] = "junk";
    int form = -1, gs = -1, ga = -1, gb = -1;
    int a[34], b[34];
    double xyz[3] = {-1, -1, -1};
    const int st = d.kind == DB_CONN_SPOT_WELD ? DbGetSpotWeldDefnDbl(id, name, &form, &gs, xyz, &ga, &gb, a, b)
                                               : DbGetFastenerDefnDbl(id, name, &form, &gs, xyz, &ga, &gb, a, b);
    // A failed ASSERT leaves only this helper; the calling test goes on. It keeps the checks below
    // from reading arrays that were never filled.
    ASSERT_EQ(st, 0);
    EXPECT_STREQ(name, region);
    EXPECT_EQ(form, d.form);
    EXPECT_EQ(gs, d.gs);
    EXPECT_EQ(ga, d.ga);
    EXPECT_EQ(gb, d.gb);
    EXPECT_EQ(ConnEditIds(a, a + 34), d.sideA);
    EXPECT_EQ(ConnEditIds(b, b + 34), d.sideB);
    // Exact comparison is possible because the coordinates passed here, such as 0.25 and 1.5, have
    // exact binary representations.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(xyz[k], d.location[k]);
  }

  // Filled by editRecordEvent. Tests that check a later step clear it first, so that only the
  // events of that step are compared.
  std::vector<ConnEditIds> events;
  DbEventListenerItem* listener = nullptr;
};

// One definition of every form; what is read back equals what was given
// (the location only where the form keeps one).
const EditDefn editForms[] = {
    {DB_CONN_SPOT_WELD, 4, 5, {0, 0, 0}, 1, 101, editList({2, 3, 4}), editList({102, 103})},
    {DB_CONN_SPOT_WELD, 3, 5, {0, 0, 0}, 1, 101, editList({1, 2, 3}), editList({101, 102})},
    {DB_CONN_SPOT_WELD, 5, 0, {0, 0, 0}, 1, 101, editList({}), editList({})},
    {DB_CONN_SPOT_WELD, 2, 0, {0.5, 1.5, 0.25}, 1, 101, editList({2, 4, 5}), editList({102, 104})},
    {DB_CONN_SPOT_WELD, 1, 5, {0, 0, 0}, 2, 102, editList({2, 3}), editList({3, 103})},
    {DB_CONN_SPOT_WELD, 6, 0, {1, 2, 3}, 3, 103, editList({2}), editList({3})},
    {DB_CONN_SPOT_WELD, 7, 0, {-1, 0, 4}, 4, 104, editList({3, 6}), editList({2, 106})},
    {DB_CONN_FASTENER, 1, 5, {0, 0, 0}, 1, 101, editList({2, 2, 3}), editList({3, 102})},
    {DB_CONN_FASTENER, 2, 0, {0.5, 0.5, 0.5}, 1, 101, editList({1, 2}), editList({101, 102, 103})},
};

// Creates the nine definitions one after another without deleting any, so each is read back while
// the earlier ones are still present.
TEST_F(ConnEditTest, EveryFormRoundTrips) {
  int expectedId = 0;
  for (const EditDefn& d : editForms) {
    SCOPED_TRACE(std::to_string(d.kind) + "/" + std::to_string(d.form));
    int id = 0;
    ASSERT_EQ(create(d, &id), 0);
    // Welds and fasteners share one id sequence. The database starts without connectors, so the
    // ids run from 1 to 9 across both kinds.
    EXPECT_EQ(id, ++expectedId);  // largest connector id + 1
    int latest = 0;
    ASSERT_EQ(DbConnectorGetLatestCreated(&latest), 0);
    EXPECT_EQ(latest, id);
    expectDefn(id, d, "r1");
    int region = 0;
    EXPECT_EQ(DbGetConnectorPropRegionId(id, &region), 0);
    // The default region name r1 belongs to property region 1.
    EXPECT_EQ(region, 1);
  }
  EXPECT_TRUE(events.empty());  // creation posts nothing
}

// An id may be used once across both kinds: with weld 40 present, neither a second weld nor a
// fastener can take 40.
TEST_F(ConnEditTest, CreateUnderGivenIdAndDuplicates) {
  const EditDefn& weld = editForms[0];
  int id = 40;
  ASSERT_EQ(create(weld, &id), 0);
  EXPECT_EQ(id, 40);
  // Set again before each attempt, since create receives the address of id and could have changed
  // it.
  id = 40;
  EXPECT_EQ(create(weld, &id), CONN_STS_DUPLICATE);
  id = 40;
  EXPECT_EQ(create(editForms[7], &id), CONN_STS_DUPLICATE);
  // A fastener without an id follows the largest connector id.
  id = 0;
  ASSERT_EQ(create(editForms[8], &id), 0);
  EXPECT_EQ(id, 41);
}

// Covers the two ways a creation is refused here: a region name that is not found, and a form
// outside 1 to 7 for welds or 1 to 2 for fasteners.
TEST_F(ConnEditTest, CreateErrorsCreateNothing) {
  struct Case {
    EditDefn defn;
    const char* region;
    int status;
  };
  EditDefn badWeld = editForms[0];
  badWeld.form = 8;
  EditDefn zeroWeld = editForms[0];
  zeroWeld.form = 0;
  EditDefn badFastener = editForms[7];
  badFastener.form = 3;
  const Case cases[] = {
      {editForms[0], "nowhere", 1},  // the engine's not-found result
      {editForms[7], "", 1},
      {badWeld, "r1", DB_STS_CONN_NOT_SUPPORTED},
      {zeroWeld, "r1", DB_STS_CONN_NOT_SUPPORTED},
      {badFastener, "r1", DB_STS_CONN_NOT_SUPPORTED},
  };
  for (const Case& c : cases) {
    // Starting from 0 makes each case ask for a new id; the value must still be 0 after the
    // refusal.
    int id = 0;
    EXPECT_EQ(create(c.defn, &id, c.region), c.status) << c.region << " " << c.defn.form;
    EXPECT_EQ(id, 0);
  }
  int count = -1;
  ASSERT_EQ(DbCountConnectors(&count), 0);
  EXPECT_EQ(count, 0);
  // The 18 grids of the two meshes do not enter this count, so anything above 0 would be a node
  // left behind by a refused creation.
  EXPECT_EQ(SimNode::getCount(), 0);
}

// The access functions depend on the registered hooks for everything that touches a definition.
// The test takes the hooks away twice: once with no connector present, and once with a stored one
// that must survive every refused call.
TEST_F(ConnEditTest, WithoutTheClassesNothingHappens) {
  DbResetConnectorClassHooks();
  int id = 0;
  EXPECT_EQ(create(editForms[0], &id), DB_STS_CONN_NOT_SUPPORTED);
  EXPECT_EQ(id, 0);
  int count = -1;
  ASSERT_EQ(DbCountConnectors(&count), 0);
  EXPECT_EQ(count, 0);
  // An existing connector can be neither read, changed nor deleted.
  FemRegisterConnectorHooks();
  // The refused creation left id at 0, so this call again asks for a new id.
  ASSERT_EQ(create(editForms[0], &id), 0);
  DbResetConnectorClassHooks();
  char name[32];
  int form = 0, gs = 0, ga = 0, gb = 0, a[34], b[34];
  // A null location is passed on purpose; the coordinates are optional output.
  EXPECT_EQ(DbGetSpotWeldDefnDbl(id, name, &form, &gs, nullptr, &ga, &gb, a, b), DB_STS_CONN_NOT_SUPPORTED);
  EXPECT_EQ(modify(editForms[1], id, "r2"), DB_STS_CONN_NOT_SUPPORTED);
  EXPECT_EQ(DbDeleteConnector(id), DB_STS_CONN_NOT_SUPPORTED);
  EXPECT_EQ(DbConnectorExists(id), 1);
  // Nor joined to, synchronised with or listed by groups.
  int groups[4], groupCount = -1;
  EXPECT_EQ(DbAddConnectorToGroup(id, 1), DB_STS_CONN_NOT_SUPPORTED);
  EXPECT_EQ(DbSyncConnectorGroupEntities(id, 1), DB_STS_CONN_NOT_SUPPORTED);
  EXPECT_EQ(DbGetConnectorGroupIds(id, 4, groups, &groupCount), DB_STS_CONN_NOT_SUPPORTED);
  FemRegisterConnectorHooks();
  // The classes are back, so the definition can be read. It still shows r1 and form 4, which
  // proves that the refused change to r2 and form 3 wrote nothing.
  expectDefn(id, editForms[0], "r1");
}

// A failing definition getter still writes its outputs: numbers, lists and location become 0.
// Callers therefore never see leftovers of an earlier read.
TEST_F(ConnEditTest, ReadErrorsClearTheOutputs) {
  int weld = 0, fastener = 0;
  ASSERT_EQ(create(editForms[2], &weld), 0);
  ASSERT_EQ(create(editForms[7], &fastener), 0);
  // The spotWeld flag selects the getter, not the kind of the connector. The pair {fastener, true}
  // thus reads a fastener through the weld function.
  struct Case {
    int id;
    bool spotWeld;
    int status;
  };
  const Case cases[] = {{99, true, DB_STS_CONN_NOT_FOUND},
                        {fastener, true, DB_STS_CONN_NOT_SUPPORTED},
                        {weld, false, DB_STS_CONN_NOT_SUPPORTED}};
  for (const Case& c : cases) {
    int form = -1, gs = -1, ga = -1, gb = -1, a[34], b[34];
    // Bytes of 0xff make every int -1, so the zeros expected below can only come from the getter.
    std::memset(a, 0xff, sizeof a);
    std::memset(b, 0xff, sizeof b);
    double xyz[3] = {-1, -1, -1};
    char name[32] = "junk";
    const int st = c.spotWeld ? DbGetSpotWeldDefnDbl(c.id, name, &form, &gs, xyz, &ga, &gb, a, b)
                              : DbGetFastenerDefnDbl(c.id, name, &form, &gs, xyz, &ga, &gb, a, b);
    EXPECT_EQ(st, c.status) << c.id;
    EXPECT_EQ(ConnEditIds({form, gs, ga, gb}), ConnEditIds({0, 0, 0, 0}));
    EXPECT_EQ(ConnEditIds(a, a + 34), editList({}));
    EXPECT_EQ(ConnEditIds(b, b + 34), editList({}));
    EXPECT_EQ(xyz[0], 0.0);
  }
  // A connector of the third kind has no definition.
  KdbRef<Connector> third;
  // The record is inserted directly and given its kind by hand, because the create functions make
  // only welds and fasteners.
  ASSERT_TRUE(Connector::insert(third, 77).isOk());
  ASSERT_TRUE(third->set_type_id(DB_CONN_KIND_30).isOk());
  ASSERT_TRUE(third.update().isOk());
  int region = -1;
  EXPECT_EQ(DbGetConnectorPropRegionId(77, &region), DB_STS_CONN_NOT_SUPPORTED);
  EXPECT_EQ(DbGetConnectorPropRegionId(99, &region), DB_STS_CONN_NOT_FOUND);
  // Unlike the definition getters, this function leaves its output alone on failure, so the
  // initial -1 remains after both calls.
  EXPECT_EQ(region, -1);
}

// The location is stored in double precision and narrowed when read through the float getters.
// Values too small for a normal float become 0, values too large are clamped to the largest float
// with their sign kept, and others are rounded.
TEST_F(ConnEditTest, SinglePrecisionLocation) {
  // Weld form 2 is used because it keeps a location of its own.
  EditDefn d = editForms[3];
  d.location[0] = 1e-40;  // below the smallest normal single
  d.location[1] = -1e39;  // beyond the largest single
  d.location[2] = 0.1;
  int id = 0;
  ASSERT_EQ(create(d, &id), 0);
  char name[32];
  int form = 0, gs = 0, ga = 0, gb = 0, a[34], b[34];
  float xyz[3] = {-1, -1, -1};
  ASSERT_EQ(DbGetSpotWeldDefn(id, name, &form, &gs, xyz, &ga, &gb, a, b), 0);
  // 1e-40 could be held as a subnormal float, since the smallest normal one is about 1.18e-38, but
  // the getter returns 0 for it.
  EXPECT_EQ(xyz[0], 0.0f);
  // -1e39 lies beyond the float limit of about 3.4e38. It is clamped to -FLT_MAX instead of
  // turning into minus infinity.
  EXPECT_EQ(xyz[1], -FLT_MAX);
  EXPECT_EQ(xyz[2], 0.1f);
  EXPECT_EQ(ga, d.ga);
  // Without a location the rest is read all the same.
  ga = 0;
  ASSERT_EQ(DbGetSpotWeldDefn(id, name, &form, &gs, nullptr, &ga, &gb, a, b), 0);
  EXPECT_EQ(ga, d.ga);

  int fastener = 0;
  EditDefn f = editForms[8];
  // The fastener getter must clamp in the same way, here at the positive end.
  f.location[1] = 1e39;
  ASSERT_EQ(create(f, &fastener), 0);
  ASSERT_EQ(DbGetFastenerDefn(fastener, name, &form, &gs, xyz, &ga, &gb, a, b), 0);
  EXPECT_EQ(xyz[1], FLT_MAX);
  EXPECT_EQ(form, 2);
}

// A modification replaces the whole definition, including form and region name, while the id stays
// the same.
TEST_F(ConnEditTest, ModifyRewritesValuesAndForm) {
  int id = 0;
  ASSERT_EQ(create(editForms[0], &id), 0);  // grid form
  const EditDefn& next = editForms[1];      // element form
  ASSERT_EQ(modify(next, id, "r2"), 0);
  expectDefn(id, next, "r2");
  // One successful modification posts exactly one begin and one end, both carrying the connector
  // id and argument 0.
  EXPECT_EQ(events, (std::vector<ConnEditIds>{{DB_CONN_EVENT_MODIFY_BEGIN, id, 0}, {DB_CONN_EVENT_MODIFY_END, id, 0}}));

  // A pattern weld whose sides change from elements (form 2) to property
  // regions (form 7) names the regions, not elements of the same ids.
  int pattern = 0;
  ASSERT_EQ(create(editForms[3], &pattern), 0);
  EditDefn regions = editForms[6];
  // Side A entry 0 was element 2 under form 2. Giving region 2 the same number means that a stale
  // element reference would read back as the right id, so the region count below is needed as
  // well.
  regions.sideA[0] = 2;
  regions.sideB[0] = 3;
  ASSERT_EQ(modify(regions, pattern, "r1"), 0);
  expectDefn(pattern, regions, "r1");
  int count = 0;
  // Only the pattern weld names region 3, through entry 0 of its side B.
  ASSERT_EQ(DbCountConnectorsOfPropRegion(3, &count), 0);
  EXPECT_EQ(count, 1);

  int fastener = 0;
  ASSERT_EQ(create(editForms[7], &fastener), 0);
  ASSERT_EQ(modify(editForms[8], fastener, "r3"), 0);
  expectDefn(fastener, editForms[8], "r3");
}

// Distinguishes failures found after the begin event, such as an unknown form, from those found
// before it, such as a wrong kind or a missing connector. Listeners get a matching end for every
// begin even when the change fails.
TEST_F(ConnEditTest, ModifyErrors) {
  int weld = 0, fastener = 0;
  ASSERT_EQ(create(editForms[0], &weld), 0);
  ASSERT_EQ(create(editForms[7], &fastener), 0);
  // Form 8: begin and end are posted, nothing changes.
  EditDefn bad = editForms[1];
  bad.form = 8;
  EXPECT_EQ(modify(bad, weld, "r2"), DB_STS_CONN_NOT_SUPPORTED);
  EXPECT_EQ(events,
            (std::vector<ConnEditIds>{{DB_CONN_EVENT_MODIFY_BEGIN, weld, 0}, {DB_CONN_EVENT_MODIFY_END, weld, 0}}));
  // The refused call also named r2, so reading r1 here shows that the region was not switched
  // before the form was checked.
  expectDefn(weld, editForms[0], "r1");
  // Wrong kind and missing connector: no event.
  events.clear();
  // The first call uses the weld function on a fastener, the next one the fastener function on a
  // weld.
  EXPECT_EQ(modify(editForms[1], fastener, "r2"), DB_STS_CONN_NOT_SUPPORTED);
  EXPECT_EQ(modify(editForms[8], weld, "r2"), DB_STS_CONN_NOT_SUPPORTED);
  EXPECT_EQ(modify(editForms[1], 99, "r2"), DB_STS_CONN_NOT_FOUND);
  EXPECT_TRUE(events.empty());
  // Without a region name the connector keeps working with region 0: its
  // values change, and its definition then names no region.
  ASSERT_EQ(modify(editForms[1], weld, nullptr), 0);
  char name[32];
  int form = 0, gs = 0, ga = 0, gb = 0, a[34], b[34];
  // Status 1 is the same not-found result that creation gives for an unknown region name. Form and
  // sides are filled all the same, so the checks below can confirm that the change took effect.
  EXPECT_EQ(DbGetSpotWeldDefnDbl(weld, name, &form, &gs, nullptr, &ga, &gb, a, b), 1);
  EXPECT_EQ(form, 3);
  EXPECT_EQ(ConnEditIds(a, a + 34), editForms[1].sideA);
}

// Creates every form, deletes one connector singly and the others in bulk, then compares the
// entity counts with their starting values to show that nothing the classes made is left over.
TEST_F(ConnEditTest, DeleteReleasesWhatTheClassCreated) {
  // The baselines are taken before the first connector exists, so the later comparison covers
  // everything the connectors added.
  const int nodesBefore = SimNode::getCount();
  const int listsBefore = SimEntities::getCount();
  std::vector<int> ids;
  for (const EditDefn& d : editForms) {
    int id = 0;
    ASSERT_EQ(create(d, &id), 0);
    ids.push_back(id);
  }
  // Without this check the final comparison would prove nothing if no form had created a node.
  ASSERT_GT(SimNode::getCount(), nodesBefore);
  ASSERT_EQ(DbDeleteConnector(ids[0]), 0);
  EXPECT_EQ(events, (std::vector<ConnEditIds>{{DB_CONN_EVENT_DELETE, ids[0], 0}}));
  EXPECT_EQ(DbConnectorExists(ids[0]), 0);
  EXPECT_EQ(DbDeleteConnector(ids[0]), DB_STS_CONN_NOT_FOUND);
  // Deleting a missing connector posts no event, so the one from the first deletion is still
  // alone.
  EXPECT_EQ(events.size(), 1u);
  // The rest at once, with ids that are not connectors among them.
  ids.push_back(999);
  // The list still contains ids[0], already deleted, besides 999. The bulk call skips both and
  // returns 0, whereas the single call reports a missing id.
  ASSERT_EQ(DbDeleteConnectors(static_cast<int>(ids.size()), ids.data()), 0);
  int count = -1;
  ASSERT_EQ(DbCountConnectors(&count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(SimNode::getCount(), nodesBefore);
  EXPECT_EQ(SimElement::getCount(), 0);
  EXPECT_EQ(SimPid::getCount(), 0);
  EXPECT_EQ(SimXYZ::getCount(), 0);
  EXPECT_EQ(SimEntities::getCount(), listsBefore);
  int counts[2] = {-1, -1};
  const int nodes[2] = {1, 101};
  // Nodes 1 and 101 were GA and GB of several forms, so counts of 0 show that the links from nodes
  // to connectors are gone too.
  EXPECT_EQ(DbCountConnectorsAtNodes(2, nodes, counts), 0);
  EXPECT_EQ(ConnEditIds(counts, counts + 2), ConnEditIds({0, 0}));
  // A connector of the third kind is announced, then refused.
  KdbRef<Connector> third;
  ASSERT_TRUE(Connector::insert(third, 77).isOk());
  ASSERT_TRUE(third->set_type_id(DB_CONN_KIND_30).isOk());
  ASSERT_TRUE(third.update().isOk());
  events.clear();
  // The event is posted before the kind is checked, so a listener may hear of a deletion that then
  // fails and leaves the record in place.
  EXPECT_EQ(DbDeleteConnector(77), DB_STS_CONN_NOT_SUPPORTED);
  EXPECT_EQ(events, (std::vector<ConnEditIds>{{DB_CONN_EVENT_DELETE, 77, 0}}));
  EXPECT_EQ(DbConnectorExists(77), 1);
}

// With a GS the location is that of its grid; otherwise it is halfway between GA and GB, here (0,
// 0, 0) and (0, 0, 1), giving (0, 0, 0.5). The location stored by weld form 2, (0.5, 1.5, 0.25)
// for withoutGs, is not used.
TEST_F(ConnEditTest, LocationFromGsOrTheMidpointOfGaAndGb) {
  const float reals[3] = {2.5f, 0.0f, 0.0f};
  // The 2.5 stored here comes back as the value of the welds that use r1; the weld created with r2
  // gets 0.
  ASSERT_EQ(DbCreatePhysPropValue(1, 4214, 0, 1, 0, reals, "", 0, 0, 0), 0);
  int withGs = 0, withoutGs = 0, fastener = 0, align = 0;
  ASSERT_EQ(create(editForms[0], &withGs), 0);           // GS 5 at (1, 1, 0)
  ASSERT_EQ(create(editForms[3], &withoutGs, "r2"), 0);  // GA 1 (0, 0, 0), GB 101 (0, 0, 1)
  ASSERT_EQ(create(editForms[2], &align), 0);            // GA 1, GB 101, no GS
  ASSERT_EQ(create(editForms[7], &fastener), 0);
  struct Case {
    int id, status;
    float value;
    ConnEditVec location, a, b;
  };
  // On failure the points keep the -7 they were filled with, while value is set to 0.
  const ConnEditVec untouched = {-7, -7, -7};
  const Case cases[] = {
      {withGs, 0, 2.5f, {1, 1, 0}, {0, 0, 0}, {0, 0, 1}},
      {withoutGs, 0, 0.0f, {0, 0, 0.5f}, {0, 0, 0}, {0, 0, 1}},
      {align, 0, 2.5f, {0, 0, 0.5f}, {0, 0, 0}, {0, 0, 1}},
      {fastener, DB_STS_CONN_NOT_SUPPORTED, 0.0f, untouched, untouched, untouched},
      {99, DB_STS_CONN_NOT_FOUND, 0.0f, untouched, untouched, untouched},
  };
  for (const Case& c : cases) {
    DbConnectorLocation rec;
    rec.id = c.id;
    rec.value = -7;
    for (int k = 0; k < 3; ++k) rec.location[k] = rec.pointA[k] = rec.pointB[k] = -7;
    EXPECT_EQ(DbGetConnectorLocation(&rec), c.status) << c.id;
    EXPECT_EQ(rec.value, c.value) << c.id;
    EXPECT_EQ(ConnEditVec(rec.location, rec.location + 3), c.location) << c.id;
    EXPECT_EQ(ConnEditVec(rec.pointA, rec.pointA + 3), c.a) << c.id;
    EXPECT_EQ(ConnEditVec(rec.pointB, rec.pointB + 3), c.b) << c.id;
  }
}

// Checks that the id lists are reduced to what a connector really uses: padding zeros are dropped,
// and for the element form entry 0 is left out, so {1, 2, 3} yields 2 and 3.
TEST_F(ConnEditTest, ConnectedIdsFlattened) {
  int grid = 0, elem = 0, align = 0, fastener = 0;
  ASSERT_EQ(create(editForms[0], &grid), 0);      // gs 5, ga 1, gb 101; A 2 3 4; B 102 103
  ASSERT_EQ(create(editForms[1], &elem), 0);      // list entry 0 is the element: A 2 3; B 102
  ASSERT_EQ(create(editForms[2], &align), 0);     // ga 1, gb 101
  ASSERT_EQ(create(editForms[8], &fastener), 0);  // ga 1, gb 101; A 2; B 102 103
  struct Case {
    int id;
    ConnEditIds head, a, b;  // gs, ga, gb
  };
  const Case cases[] = {{grid, {5, 1, 101}, {2, 3, 4}, {102, 103}},
                        {elem, {5, 1, 101}, {2, 3}, {102}},
                        {align, {0, 1, 101}, {}, {}},
                        {fastener, {0, 1, 101}, {2}, {102, 103}}};
  for (const Case& c : cases) {
    int gs = -1, ga = -1, gb = -1, na = -1, nb = -1, a[32], b[32];
    ASSERT_EQ(DbGetConnectorEntityIds(c.id, &gs, &ga, &gb, &na, a, &nb, b), 0) << c.id;
    EXPECT_EQ(ConnEditIds({gs, ga, gb}), c.head) << c.id;
    EXPECT_EQ(ConnEditIds(a, a + na), c.a) << c.id;
    EXPECT_EQ(ConnEditIds(b, b + nb), c.b) << c.id;
  }
  int na = -1, nb = -1, ga = 0, gb = 0, a[32], b[32];
  EXPECT_EQ(DbGetConnectorEntityIds2(99, &ga, &gb, &na, a, &nb, b), DB_STS_CONN_NOT_FOUND);
  // Both counts are set to 0 for a missing connector, so a caller looping over them reads nothing.
  EXPECT_EQ(na + nb, 0);

  const int ids[3] = {grid, align, 99};
  int counts[3] = {-1, -1, -1}, failed = -1;
  EXPECT_EQ(DbCountConnectorEntityIds(2, ids, counts, &failed), 0);
  // 0 is also a valid index, so failed means something only together with a nonzero status.
  EXPECT_EQ(failed, 0);
  // An absent GS is not counted: the grid weld has 3 + 3 + 2 = 8 ids, the align weld only GA and
  // GB.
  EXPECT_EQ(ConnEditIds(counts, counts + 2), ConnEditIds({8, 2}));
  const int withMissing[3] = {align, 99, grid};
  EXPECT_EQ(DbCountConnectorEntityIds(3, withMissing, counts, &failed), DB_STS_CONN_NOT_FOUND);
  // failed is the position in the list, not the connector id. Entries before it are already
  // filled, as counts[0] shows.
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(counts[0], 2);

  int values[64];
  ASSERT_EQ(DbGetConnectorsEntityIds(2, ids, 0, counts, values), 0);
  EXPECT_EQ(ConnEditIds(counts, counts + 2), ConnEditIds({8, 2}));
  // The ids lie end to end in the order GS, GA, GB, side A, side B, without separators. The counts
  // are needed to split them: the first 8 belong to the grid weld, the last 2 to the align weld.
  EXPECT_EQ(ConnEditIds(values, values + 10), ConnEditIds({5, 1, 101, 2, 3, 4, 102, 103, 1, 101}));
  EXPECT_EQ(DbGetConnectorsEntityIds(3, ids, 0, counts, values), DB_STS_CONN_NOT_FOUND);
}

// The references come as GA, GB, side A, side B. GS is not among them, and the first two slots
// exist even when GA and GB are 0.
TEST_F(ConnEditTest, NodeRecordsOfTheConnectedGrids) {
  int grid = 0, noEnds = 0;
  ASSERT_EQ(create(editForms[0], &grid), 0);
  EditDefn d = editForms[1];
  d.ga = d.gb = 0;
  ASSERT_EQ(create(d, &noEnds), 0);
  // Looks up the node's own record key and compares page and offset, so the test depends on no
  // particular storage position.
  auto same = [](const RecordKey& k, int node) {
    RecordKey want{0, 0};
    EXPECT_EQ(DbMemFindRecord(node, &want), 0);
    return k.page == want.page && k.offset == want.offset;
  };
  int count = 0;
  const RecordKey* refs = nullptr;
  ASSERT_EQ(DbGetConnectorNodeRefs(grid, &count, &refs), 0);
  EXPECT_EQ(count, 7);  // 3 + 2 side ids + 2
  const int order[7] = {1, 101, 2, 3, 4, 102, 103};
  for (int k = 0; k < 7; ++k) EXPECT_TRUE(same(refs[k], order[k])) << k;
  // Without GA and GB their entries stay empty, and the count still has them.
  ASSERT_EQ(DbGetConnectorNodeRefs(noEnds, &count, &refs), 0);
  // Two empty slots plus grids 2 and 3 of side A and 102 of side B; entry 0 of each side is an
  // element and adds nothing.
  EXPECT_EQ(count, 5);
  for (int k = 0; k < 2; ++k) EXPECT_EQ(refs[k].page + refs[k].offset, 0) << k;
  EXPECT_TRUE(same(refs[2], 2));
  EXPECT_TRUE(same(refs[4], 102));
  EXPECT_EQ(DbGetConnectorNodeRefs(99, &count, nullptr), DB_STS_CONN_NOT_FOUND);
  // Even for a missing connector the count includes the two GA and GB slots, so the status must be
  // checked before the count is used.
  EXPECT_EQ(count, 2);
}

// Follows connectors into and out of groups and checks that only successful changes post an event,
// with the group id as its argument.
TEST_F(ConnEditTest, GroupMembership) {
  int weld = 0, fastener = 0;
  ASSERT_EQ(create(editForms[3], &weld), 0);
  ASSERT_EQ(create(editForms[7], &fastener), 0);
  ASSERT_EQ(DbAddConnectorToGroup(weld, 2), 0);
  // This variant takes the connector as a pair of entity type and id.
  const int record[2] = {DB_CONN_ENTITY_TYPE, fastener};
  ASSERT_EQ(DbAddConnectorEntityToGroup(record, 2), 0);
  ASSERT_EQ(DbAddConnectorToGroup(weld, 3), 0);
  EXPECT_EQ(DbAddConnectorToGroup(weld, 2), CONN_STS_DUPLICATE);
  EXPECT_EQ(events, (std::vector<ConnEditIds>{{DB_CONN_EVENT_ADDED_TO_GROUP, weld, 2},
                                              {DB_CONN_EVENT_ADDED_TO_GROUP, fastener, 2},
                                              {DB_CONN_EVENT_ADDED_TO_GROUP, weld, 3}}));
  int count = 0;
  ASSERT_EQ(DbCountConnectorsInGroup(2, &count), 0);
  EXPECT_EQ(count, 2);
  int groups[4] = {}, n = -1;
  ASSERT_EQ(DbGetConnectorGroupIds(weld, 4, groups, &n), 0);
  ASSERT_EQ(n, 2);
  // Sorted because the test does not rely on the order in which groups are returned.
  std::sort(groups, groups + 2);
  EXPECT_EQ(ConnEditIds(groups, groups + 2), ConnEditIds({2, 3}));
  // The weld is in two groups, so room for one gives a capacity status.
  EXPECT_EQ(DbGetConnectorGroupIds(weld, 1, groups, &n), CONN_STS_GROUP_CAPACITY);

  events.clear();
  // Afterwards group 2 no longer holds the weld, while its membership in group 3 is unaffected.
  ASSERT_EQ(DbSyncConnectorGroupEntities(weld, 2), 0);
  EXPECT_EQ(events, (std::vector<ConnEditIds>{{DB_CONN_EVENT_GROUP_SYNCED, weld, 2}}));
  ASSERT_EQ(DbCountConnectorsInGroup(2, &count), 0);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(DbGetConnectorGroupIds(weld, 4, groups, &n), 0);
  EXPECT_EQ(ConnEditIds(groups, groups + n), ConnEditIds({3}));

  // Deleting a connector takes it out of its groups.
  ASSERT_EQ(DbDeleteConnector(fastener), 0);
  ASSERT_EQ(DbCountConnectorsInGroup(2, &count), 0);
  EXPECT_EQ(count, 0);

  // Missing connectors and the third kind; no event for a failure.
  events.clear();
  KdbRef<Connector> third;
  ASSERT_TRUE(Connector::insert(third, 77).isOk());
  ASSERT_TRUE(third->set_type_id(DB_CONN_KIND_30).isOk());
  ASSERT_TRUE(third.update().isOk());
  EXPECT_EQ(DbAddConnectorToGroup(77, 2), DB_STS_CONN_NOT_SUPPORTED);
  EXPECT_EQ(DbAddConnectorToGroup(99, 2), DB_STS_CONN_NOT_FOUND);
  EXPECT_EQ(DbSyncConnectorGroupEntities(99, 2), DB_STS_CONN_NOT_FOUND);
  EXPECT_EQ(DbGetConnectorGroupIds(77, 4, groups, &n), DB_STS_CONN_NOT_SUPPORTED);
  // Only a nonzero status is required here, not a particular code.
  EXPECT_NE(DbAddConnectorToGroup(weld, 42), 0);  // no such group
  EXPECT_TRUE(events.empty());

  // The adder by type code takes connectors (179) into the group's set too.
  const DbGroupEntity member{DB_GRP_CONNECTOR, weld, 1};
  ASSERT_EQ(DbAddEntityToGroup(&member, 2), 0);
  // The general adder posts the same event as DbAddConnectorToGroup, so listeners need not know
  // which way was used.
  EXPECT_EQ(events, (std::vector<ConnEditIds>{{DB_CONN_EVENT_ADDED_TO_GROUP, weld, 2}}));
  ASSERT_EQ(DbGetConnectorGroupIds(weld, 4, groups, &n), 0);
  std::sort(groups, groups + n);
  EXPECT_EQ(ConnEditIds(groups, groups + n), ConnEditIds({2, 3}));
  EXPECT_EQ(DbAddEntityToGroup(&member, 2), CONN_STS_DUPLICATE);
}

}  // namespace
