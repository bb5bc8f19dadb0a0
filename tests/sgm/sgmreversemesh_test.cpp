// Reversing stored geometry with what hangs on its parametrisation: the
// curve's mesh seed, the nodes attached to it, the elements on it (asked
// about and handed to the element hook) and the face senses of the solids
// that use a reversed surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/femhooks.h"
#include "db/fem/node/dbnode.h"
#include "db/geometry/geomlabel.h"
#include "db/geometry/geomrec.h"
#include "db/geometry/geomtopo.h"
#include "db/geometry/meshinfo.h"
#include "db/geometry/meshseed.h"
#include "db/geometry/meshstate.h"
#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "db/util/dbrel.h"
#include "geom/eval/geocurve.h"
#include "sgm/sgmmodify.h"
#include "sgm/sgmreverse.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmwrite.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"
#include "utilities/message/message.h"

namespace sgmreversemeshtest {

constexpr float kTol = 0.005f;

// Buttons of the reversal questions and the answers they give: accept (1),
// refuse (2), accept for all (3), refuse for all (5), cancel (4).
int buttonFor(int answer) {
  // The answers do not follow the order of the buttons: the fourth button, index 3, gives 5, and
  // the fifth, index 4, gives 4. The default therefore stands for cancel.
  switch (answer) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 3:
      return 2;
    case 5:
      return 3;
    default:
      return 4;
  }
}

// State shared between the hooks and the tests. SetUp resets it, and tests that loop over cases
// clear what they check before each case, since entries would otherwise add up.
int gButton = 0;
std::vector<int> gCodes;
std::vector<std::string> gTexts;
// Questions and plain messages both arrive here, so gCodes can hold more than one entry for a
// single reversal. A null text is kept as an empty string, because a std::string cannot be built
// from null.
int recordForm(int code, int, const char*, const char* text, int, const int*, int) {
  gCodes.push_back(code);
  gTexts.emplace_back(text ? text : "");
  return gButton;
}

std::vector<int> gHookElements;
int gHookCalls = 0;
// Stands in for the code that turns elements round. It copies the ids of the latest call, counts
// the calls and reports success, but changes no element.
void recordElements(int count, const int* ids, const int*, int flag, int* status) {
  ++gHookCalls;
  gHookElements.assign(ids, ids + count);
  EXPECT_EQ(flag, 0);
  *status = 0;
}

std::vector<int32_t> line(std::vector<float> a, std::vector<float> b) { return sgmtest::lineBlob(a.data(), b.data()); }

// What the entry hook returns: 0 lets a curve reversal go on, and another value stops it and
// becomes its status.
int gEntryResult = 0;
int entryHook(int) { return gEntryResult; }

class SgmReverseMesh : public femtest::FemSession {
 protected:
  // The grid nodes are needed by attach and elementsOn, which use node numbers 1 to 6. The
  // reversal hooks are installed last, once the variables they use are back at their starting
  // values.
  void SetUp() override {
    femtest::FemSession::SetUp();
    dbInstallGeometryMethods();
    DbGeometryRegisterEvalHooks();
    DbFemRegisterHooks();
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    previous_ = UiSetFormHook(recordForm);
    gCodes.clear();
    gTexts.clear();
    gButton = 0;
    gHookElements.clear();
    gHookCalls = 0;
    gEntryResult = 0;
    SgmSetReverseHooks(entryHook, recordElements);
  }
  // The reversal hooks are static functions that outlive the fixture, so they are removed before
  // the session closes.
  void TearDown() override {
    SgmSetReverseHooks(nullptr, nullptr);
    UiSetFormHook(previous_);
    femtest::FemSession::TearDown();
  }

  static int writeCurve(std::vector<int32_t> blob) { return sgmtest::writtenCurve(std::move(blob), kTol); }
  // A plane of a size of its own, so that no two are equal.
  int writePlane() {
    // Sizes run 2, 3, 4 and so on. The counter is a member, and gtest builds a new fixture for
    // each test, so it starts again at 0 every time.
    return sgmtest::writtenSurface(
        sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 2.0f + static_cast<float>(planes_++), 3), kTol);
  }
  // Returns a copy, so the words can be compared with a later state or handed to a reversal that
  // writes to the record. Type 2 reads a curve, any other type a surface.
  static std::vector<int32_t> blobOf(int type, int id) {
    const int32_t* stored = nullptr;
    EXPECT_EQ(type == 2 ? DbGetCurveBlob(id, &stored) : DbGetSurfaceBlob(id, &stored), 0);
    return std::vector<int32_t>(stored, stored + stored[1]);
  }
  // Mesh count and flags of the curve record (word 10).
  static void setCurveMesh(int curve, int count, int flags) {
    RecordKey key{0, 0};
    ASSERT_EQ(mDbFindCurve(curve, &key), 0);
    // Offset 40 is in bytes, which is word 10. The count fills the low 16 bits and the flags the
    // high 16, so both are replaced by this one write.
    geomtest::setWord(key, 40, (count & 0xFFFF) | (flags << 16));
  }
  // A mesh record of the type with its integer count, real value and
  // positions, attached to the curve.
  static RecordKey seed(int curve, int type, int count, float real, const std::vector<float>& positions = {}) {
    // Room is asked for 4 bytes per position plus 8, so four positions ask for 24. The fields are
    // filled before the record is inserted, and its word 0 is read after that to tie it to the
    // curve. The mesh count and seed flag on the curve are not touched; setCurveMesh has to set
    // them if the seed is to be used.
    const RelationMethods* m = dbRelMethods(DB_REL_MESH_CONTROL);
    RecordKey key{0, 0};
    EXPECT_EQ(m->allocate(static_cast<int>(4 * positions.size()) + 8, &key), 0);
    char* r = nullptr;
    EXPECT_EQ(dbAddressForWrite(key, &r), 0);
    const int32_t words[3] = {type, count, 0};
    std::memcpy(r + DB_MESH_SEED_KIND, words, sizeof words);
    std::memcpy(r + DB_MESH_SEED_REAL, &real, 4);
    if (!positions.empty()) std::memcpy(r + DB_MESH_SEED_DATA, positions.data(), 4 * positions.size());
    EXPECT_EQ(m->insert(&key), 0);
    EXPECT_EQ(mDbAddMeshControlEntity(1, curve, geomtest::recordWord(key, 0)), 0);
    return key;
  }
  // Reads the record again through its key, so it shows the value after a reversal. memcpy avoids
  // reading a float through a char pointer of another type.
  static float seedReal(RecordKey key) {
    const char* r = nullptr;
    EXPECT_EQ(dbAddressForRead(key, &r), 0);
    float v = 0;
    std::memcpy(&v, r + DB_MESH_SEED_REAL, 4);
    return v;
  }
  // The caller gives the number of positions, which for a table seed is its count plus one, both
  // ends included.
  static std::vector<float> seedPositions(RecordKey key, int n) {
    const char* r = nullptr;
    EXPECT_EQ(dbAddressForRead(key, &r), 0);
    std::vector<float> p(static_cast<std::size_t>(n));
    std::memcpy(p.data(), r + DB_MESH_SEED_DATA, 4 * p.size());
    return p;
  }
  static void attach(int node, int type, int id, std::vector<float> params) {
    // Three parameters are passed on whatever the entity, so a curve's single value 0.25 becomes
    // 0.25, 0, 0.
    params.resize(3, 0.0f);
    RecordKey key{0, 0};
    ASSERT_EQ(mDbFindNode(node, &key), 0);
    ASSERT_EQ(mDbSetNodeGeometry(node, type, id, params.data(), key), 0);
  }
  static void reverseCurve(int curve, int reverseElements, int* acceptAll, int* refuseAll, int* status) {
    // The blob is fetched anew on each call, so a second reversal starts from what the first one
    // stored.
    std::vector<int32_t> blob = blobOf(2, curve);
    SgmDbReverseCurve(curve, blob.data(), reverseElements, acceptAll, refuseAll, status);
  }
  static void reverseSurface(int surface, int reverseElements, int* acceptAll, int* refuseAll, int* status) {
    std::vector<int32_t> blob = blobOf(3, surface);
    SgmDbReverseSurface(surface, blob.data(), reverseElements, acceptAll, refuseAll, status);
  }
  // Quads 1 and 2 on the entity (type 2 curve, 3 surface).
  static void elementsOn(int type, int id) {
    // Two quads side by side, 1-2-5-4 and 2-3-6-5, sharing the edge from 2 to 5. The ids are
    // fixed, so a test that calls this again must first delete elements 1 and 2.
    int ids[] = {1, 2};
    const int tops[] = {4, 4}, types[] = {type, type}, geoms[] = {id, id};
    const int nodes[] = {1, 2, 5, 4, 2, 3, 6, 5};
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(2, 4, tops, types, geoms, nodes, 1, ids, &conflict), 0);
  }
  UiFormHook previous_ = nullptr;
  int planes_ = 0;
};

TEST_F(SgmReverseMesh, MeshSeedOfAReversedCurveRunsTheOtherWay) {
  struct Case {
    int type, count;
    float real;
    std::vector<float> positions, want;
    float wantReal;
    int status;
  };
  // A table is mirrored as 1 minus the old value, read from the end: 0, 0.1, 0.5, 1 becomes 0,
  // 0.5, 0.9, 1. With three positions the middle one has no partner to swap with and must still go
  // from 0.3 to 0.7. A ratio of 0.25 becomes 1 / 0.25 = 4, while 0 has no inverse and is kept.
  const std::vector<Case> cases = {
      {2, 5, 0.25f, {}, {}, 4.0f, 0},                                             // ratio: its inverse
      {2, 5, 0.0f, {}, {}, 0.0f, 0},                                              // a zero ratio stays
      {1, 5, 0.25f, {}, {}, 0.25f, 0},                                            // count only: unchanged
      {3, 5, 0.5f, {}, {}, 0.5f, 0},                                              // unchanged
      {4, 3, 9.0f, {0.0f, 0.1f, 0.5f, 1.0f}, {0.0f, 0.5f, 0.9f, 1.0f}, 9.0f, 0},  // table backwards
      {4, 2, 9.0f, {0.0f, 0.3f, 1.0f}, {0.0f, 0.7f, 1.0f}, 9.0f, 0},              // the middle one too
      {6, 5, 0.25f, {}, {}, 0.25f, DB_STS_SEED_BAD_KIND},
  };
  for (const Case& c : cases) {
    const int curve = writeCurve(line({0, 0, 0}, {4, 0, 0}));
    // Both the count and the flag are set, since a curve without a mesh count returns 0 before its
    // seed is read.
    setCurveMesh(curve, 1, DB_MESH_FLAG_SEED);
    const RecordKey key = seed(curve, c.type, c.count, c.real, c.positions);
    EXPECT_EQ(SgmDbReverseCurveMeshSeed(curve), c.status) << "type " << c.type;
    // Checked for the bad kind as well: the call fails there, but the record must keep its value.
    EXPECT_FLOAT_EQ(seedReal(key), c.wantReal) << "type " << c.type;
    if (!c.want.empty()) {
      const std::vector<float> got = seedPositions(key, c.count + 1);
      for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-6) << i;
    }
  }
  // Without a mesh count the seed is not looked at.
  const int bare = writeCurve(line({0, 1, 0}, {4, 1, 0}));
  const RecordKey untouched = seed(bare, 2, 5, 0.25f);
  EXPECT_EQ(SgmDbReverseCurveMeshSeed(bare), 0);
  EXPECT_FLOAT_EQ(seedReal(untouched), 0.25f);
  // A seeded curve without its record passes the lookup's status on.
  const int lost = writeCurve(line({0, 2, 0}, {4, 2, 0}));
  // The flag promises a seed, but no record was made for this curve, which is how the failing
  // lookup comes about.
  setCurveMesh(lost, 1, DB_MESH_FLAG_SEED);
  EXPECT_NE(SgmDbReverseCurveMeshSeed(lost), 0);
  EXPECT_EQ(SgmDbReverseCurveMeshSeed(99999), DB_STS_CURVE_NOT_FOUND);
}

// Reversal is its own inverse, so round 1 must mirror direction, seed and node parameters
// together, and round 2 must bring back the starting values. A part that was skipped fails in
// round 1, and one that drifts fails in round 2.
TEST_F(SgmReverseMesh, ReversingACurveCarriesItsSeedAndNodesAndTwiceRestoresThem) {
  const int curve = writeCurve(line({0, 0, 0}, {4, 0, 0}));
  setCurveMesh(curve, 2, DB_MESH_FLAG_SEED);
  const RecordKey key = seed(curve, 4, 3, 1.0f, {0.0f, 0.2f, 0.6f, 1.0f});
  attach(1, 2, curve, {0.25f});
  attach(2, 2, curve, {0.9f});
  for (int round = 1; round <= 2; ++round) {
    int acceptAll = 0, refuseAll = 0, status = -1;
    reverseCurve(curve, 0, &acceptAll, &refuseAll, &status);
    ASSERT_EQ(status, 0);
    const bool reversed = round == 1;
    // The curve runs backwards: its start is the old end.
    double r[12];
    const double t = 0;
    const int order = 0;
    int st = 0;
    // Order 0 asks for the position alone. The temporary blob lives until the end of this
    // statement, so its pointer must not be kept.
    CRVEVL_DBL(blobOf(2, curve).data(), &t, &order, r, &st);
    EXPECT_NEAR(r[0], reversed ? 4.0 : 0.0, 1e-6);
    const std::vector<float> p = seedPositions(key, 4);
    // The table 0, 0.2, 0.6, 1 turns into 0, 1 - 0.6 = 0.4, 1 - 0.2 = 0.8, 1.
    const std::vector<float> want =
        reversed ? std::vector<float>{0.0f, 0.4f, 0.8f, 1.0f} : std::vector<float>{0.0f, 0.2f, 0.6f, 1.0f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(p[i], want[i], 1e-6) << "round " << round;
    // count goes in as the room in the arrays and comes out as the number of attached nodes.
    int count = 4, ids[4], flag = -1;
    float params[4];
    ASSERT_EQ(SgmDbGetCurveNodeParams(curve, &count, ids, params, &flag), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(flag, 0);
    for (int i = 0; i < 2; ++i) {
      // The expected value is picked by node id, so the order of the list does not matter. Node 1
      // moves from 0.25 to 0.75 and node 2 from 0.9 to 0.1.
      const float at = ids[i] == 1 ? 0.25f : 0.9f;
      EXPECT_NEAR(params[i], reversed ? 1 - at : at, 1e-6) << "node " << ids[i];
    }
  }
  // With reverseElements 0 and no loads on the curve there is nothing to ask, even though it has a
  // mesh count and attached nodes.
  EXPECT_TRUE(gCodes.empty());
}

TEST_F(SgmReverseMesh, NodeAttachmentsAreReadAndReplaced) {
  const int surface = writePlane();
  attach(3, 3, surface, {0.1f, 0.7f});
  attach(4, 3, surface, {0.5f, 0.2f});
  int count = 1, ids[2], flag = 0;
  float params[4];
  // There is room for one node but two are attached, so the call reports this by its status.
  EXPECT_EQ(SgmDbGetSurfaceNodeParams(surface, &count, ids, params, &flag), SGM_STS_NODES_OVER_COUNT);
  count = 2;
  ASSERT_EQ(SgmDbGetSurfaceNodeParams(surface, &count, ids, params, &flag), 0);
  EXPECT_EQ(count, 2);
  // Node 3 keeps new parameters; node 77 does not exist and is left out.
  const int newIds[2] = {3, 77};
  // A surface takes two parameters per node, so the first pair belongs to node 3 and the second to
  // node 77.
  const float newParams[4] = {0.3f, 0.4f, 0.9f, 0.9f};
  // The list replaces the whole set of attachments: a node attached before but not listed, here
  // node 4, is released. An unknown node does not make the call fail.
  ASSERT_EQ(SgmDbSetSurfaceNodeParams(surface, 2, newIds, newParams), 0);
  count = 2;
  ASSERT_EQ(SgmDbGetSurfaceNodeParams(surface, &count, ids, params, &flag), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(ids[0], 3);
  EXPECT_FLOAT_EQ(params[0], 0.3f);
  EXPECT_FLOAT_EQ(params[1], 0.4f);
  // Node 4 is no longer attached to anything.
  int type = -1, entity = -1;
  float p[3];
  ASSERT_EQ(mDbGetNodeGeometry(4, &type, &entity, p), 0);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(entity, 0);
  count = 2;
  // Attachments are found by type as well as id, so asking for a solid with the surface's number
  // finds none, although node 3 is still on the surface.
  EXPECT_EQ(SgmDbGetSolidNodeParams(surface, &count, ids, params, &flag), SGM_STS_NO_ATTACHED_NODES);
  EXPECT_EQ(count, 0);
  // The node-moved bit of the mesh flags comes out as the flag.
  int flags = 0;
  ASSERT_EQ(DbGetGeometryMeshFlags(3, surface, &flags), 0);
  RecordKey key{0, 0};
  ASSERT_EQ(mDbFindSurface(surface, &key), 0);
  // The surface record keeps its mesh word at byte 32, where a curve has it at byte 40; the flags
  // are again the high half. This write sets the count in the low half to 0.
  geomtest::setWord(key, 32, DB_MESH_FLAG_NODE_MOVED << 16);
  count = 2;
  ASSERT_EQ(SgmDbGetSurfaceNodeParams(surface, &count, ids, params, &flag), 0);
  EXPECT_EQ(flag, 1);
  // Type 5 has no mesh flags to give, and the call says so by a status.
  EXPECT_EQ(DbGetGeometryMeshFlags(5, surface, &flags), 13000022);
}

TEST_F(SgmReverseMesh, ElementsOnAReversedSurfaceFollowTheAnswer) {
  struct Case {
    int reverseElements, answer, acceptAll, refuseAll;
    bool asked, handed;
    int status, acceptAfter, refuseAfter;
  };
  // The batch answers decide before the button does: with one of them set no question comes, and
  // it is still set afterwards. Answers 3 and 5 set them for the geometry that follows. With
  // reverseElements 0 the elements are neither asked about nor handed on.
  const std::vector<Case> cases = {
      {1, 1, 0, 0, true, true, 0, 0, 0},                     // this one
      {1, 3, 0, 0, true, true, 0, 1, 0},                     // accept for all
      {1, 5, 0, 0, true, false, 0, 0, 1},                    // refuse for all
      {1, 2, 0, 0, true, false, 0, 0, 0},                    // refuse this one
      {1, 4, 0, 0, true, false, SGM_STS_USER_CANCEL, 0, 0},  // cancel: nothing changes
      {1, 1, 1, 0, false, true, 0, 1, 0},                    // batch accept: no question
      {1, 1, 0, 1, false, false, 0, 0, 1},                   // batch refuse: no question
      {0, 1, 0, 0, false, false, 0, 0, 0},                   // not asked for
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("answer " + std::to_string(c.answer) + " reverse " + std::to_string(c.reverseElements));
    const int surface = writePlane();
    elementsOn(3, surface);
    gCodes.clear();
    gTexts.clear();
    gHookElements.clear();
    gHookCalls = 0;
    gButton = buttonFor(c.answer);
    int acceptAll = c.acceptAll, refuseAll = c.refuseAll, status = -1;
    // The orientation word is noted before the call, as the expected value is worked out from it
    // afterwards.
    const int before = blobOf(3, surface)[4];
    reverseSurface(surface, c.reverseElements, &acceptAll, &refuseAll, &status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(acceptAll, c.acceptAfter);
    EXPECT_EQ(refuseAll, c.refuseAfter);
    // The codes are counted by kind, because the message that elements were reversed goes through
    // the same hook as the question.
    const bool asked = std::count(gCodes.begin(), gCodes.end(), SGM_ASK_REVERSE_ELEMENTS) == 1;
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(gHookCalls, c.handed ? 1 : 0);
    const bool told = std::count(gCodes.begin(), gCodes.end(), SGM_MSG_ELEMENTS_REVERSED) == 1;
    EXPECT_EQ(told, c.handed);
    if (c.handed) {
      EXPECT_EQ(gHookElements, (std::vector<int>{1, 2}));
      // The message comes after the question, so its text is the last one recorded.
      EXPECT_NE(gTexts.back().find("Elements "), std::string::npos) << gTexts.back();
    }
    // The surface is reversed unless the user cancelled.
    EXPECT_EQ(blobOf(3, surface)[4], c.status ? before : SgmSurfaceOrientationReversed(before));
    // The next case creates elements 1 and 2 again, so these have to go first.
    for (int e : {1, 2}) ASSERT_EQ(DbDeleteOneElem(e), 0);
  }
}

TEST_F(SgmReverseMesh, ElementsOnACurveAreAskedAboutOnlyWhenItIsMeshed) {
  struct Case {
    int meshCount, flags;
    bool asked;
  };
  // With the seed flag set, a count of 1 stands for the seed alone and does not make the curve
  // meshed; a count of 2 does. Without the flag, a count of 1 is enough.
  const std::vector<Case> cases = {
      {0, 0, false},                  // not meshed
      {1, DB_MESH_FLAG_SEED, false},  // only its seed counts
      {1, 0, true},
      {2, DB_MESH_FLAG_SEED, true},
  };
  for (const Case& c : cases) {
    const int curve = writeCurve(line({0, 0, 0}, {4, 0, 0}));
    setCurveMesh(curve, c.meshCount, c.flags);
    // A flagged curve needs its seed record, or the reversal would end with the status of the
    // failed lookup. Type 1 is used because reversing leaves its values alone.
    if (c.flags & DB_MESH_FLAG_SEED) seed(curve, 1, 4, 1.0f);
    elementsOn(2, curve);
    gCodes.clear();
    gHookCalls = 0;
    gButton = buttonFor(1);
    int acceptAll = 0, refuseAll = 0, status = -1;
    reverseCurve(curve, 1, &acceptAll, &refuseAll, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(std::count(gCodes.begin(), gCodes.end(), SGM_ASK_REVERSE_ELEMENTS), c.asked ? 1 : 0)
        << "mesh count " << c.meshCount;
    EXPECT_EQ(gHookCalls, c.asked ? 1 : 0);
    // The curve is reversed in all four cases; only the treatment of its elements depends on the
    // mesh count.
    EXPECT_EQ(blobOf(2, curve)[4], 1);
    for (int e : {1, 2}) ASSERT_EQ(DbDeleteOneElem(e), 0);
  }
}

TEST_F(SgmReverseMesh, TheEntryHookCanStopACurveReversal) {
  const int curve = writeCurve(line({0, 0, 0}, {4, 0, 0}));
  gEntryResult = 17;
  // status starts at 0 here, not -1, so the 17 below can only have been set by the call.
  int acceptAll = 0, refuseAll = 0, status = 0;
  reverseCurve(curve, 0, &acceptAll, &refuseAll, &status);
  EXPECT_EQ(status, 17);
  // The direction word is still 0, so the hook's answer takes effect before the stored curve is
  // changed.
  EXPECT_EQ(blobOf(2, curve)[4], 0);
}

}  // namespace sgmreversemeshtest

namespace sgmreversemeshtest {

TEST_F(SgmReverseMesh, SolidsOfAReversedSurfaceSeeItsFaceTheOtherWayRound) {
  const int surface = writePlane();
  const int other = writePlane();
  std::vector<int32_t> body(29, 0);
  body[0] = 2010;
  body[1] = 29;
  body[5] = 29;
  const int solid = geomtest::storeBlob(DB_REL_SOLID, DB_SOLID_GEOM_KEY, body);
  ASSERT_GT(solid, 0);
  RecordKey key{0, 0};
  ASSERT_EQ(mDbFindSolid(solid, &key), 0);
  // Items are triples that start with the surface id. The reversed surface appears twice, to show
  // that both entries are updated, and the other surface once, to show that its triple is left
  // alone.
  geomtest::setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {surface, 1, 2, other, 2, 5, surface, 3, 4});
  // Ties the surface to the solid that uses it; the item list above names the surfaces of the
  // solid, and this is the link the other way.
  ASSERT_EQ(DbAddSolidTopoRef(surface, solid), 0);
  for (int round = 1; round <= 2; ++round) {
    int acceptAll = 0, refuseAll = 0, status = -1;
    reverseSurface(surface, 0, &acceptAll, &refuseAll, &status);
    ASSERT_EQ(status, 0);
    std::vector<int32_t> items;
    // The 3 is the number of words per item, so the nine values come back in the order they were
    // stored.
    ASSERT_EQ(DbGeomRecordItems(mDbGetSolidReadKeyId, solid, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, 3, &items),
              0);
    // Only the third word of a triple changes: 2 becomes 6 and 4 becomes 5 in round 1, and round 2
    // takes them back to 2 and 4. The 5 of the other surface stays, although 5 is also a value
    // that reversal would change.
    const std::vector<int32_t> want = round == 1 ? std::vector<int32_t>{surface, 1, 6, other, 2, 5, surface, 3, 5}
                                                 : std::vector<int32_t>{surface, 1, 2, other, 2, 5, surface, 3, 4};
    EXPECT_EQ(items, want) << "round " << round;
  }
}

}  // namespace sgmreversemeshtest
