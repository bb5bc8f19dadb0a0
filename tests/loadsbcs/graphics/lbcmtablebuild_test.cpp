// Marker tables of one load/BC on a small model worked by hand: a force on
// nodes and a pressure on element faces, evaluated on the fly and read
// from the stored FEM data; the region selector; the display definitions
// of the general-field type and the frame decision per region.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbctype.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "fem/paramlayout.h"
#include "loadsbcs/femeval/LbcEvalFemLbc.h"
#include "loadsbcs/femeval/LbcEvalFemUtl.h"
#include "loadsbcs/graphics/LbcMTableBuild.h"
#include "loadsbcs/main/LbcEntity.h"
#include "regions/eval/RegnEntryPoints.h"
#include "regions/eval/RegnLbcRegions.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/regions/eval/regneval_fixture.h"
#include "tests/loadsbcs/graphics/lbcdisplaytest.h"
#include "utilities/memory/mem.h"

namespace {

// Checks marker tables of loads and BCs against a small model whose positions, vectors and frames
// can be worked out on paper. The fixture prepares the database and caches, and its helpers create
// a load/BC or run a builder, copy the returned records and keep the raw array for teardown.
// Several tests evaluate on the fly first, then store the FEM evaluation and expect both routes to
// agree; the stored route has nothing to read until that evaluation has run. The other tests cover
// symbol choice, frames per region and the geometric builder, which gets its points from
// replaceable display callbacks.
constexpr int kMTableFacePressure = 20;
constexpr int kMTableGenField = 182;

class LbcMTableTest : public lbcdisplaytest::LbcDisplayDb {
 protected:
  // The base class must come first, since the datatype created at the end needs its database. The
  // resets repeat those of TearDown, so a test does not depend on what ran before it in the
  // process.
  void SetUp() override {
    LbcDisplayDb::SetUp();
    LbcRegisterRegionSource();
    DbElemTopCacheReset();
    FemParamLayoutReset();
    ASSERT_EQ(DbCreateLbcSelectDatatype(lbctest::kTypeForce, 1, 0, 1, "GEO_NODAL", "FEM_NODAL"), 0);
  }
  // Undoes the process-wide hooks and caches a test may have set, then lets the base class take
  // down the database last. The marker arrays belong to the caller of the builders, hence the
  // MEM_FREE here.
  void TearDown() override {
    for (MarkerRecord* m : owned) MEM_FREE(27, m);
    RegnResetAllEvaluators();
    RegnSetLbcRegionsFactory(nullptr);
    DbElemTopCacheReset();
    FemParamLayoutReset();
    LbcSetGenFieldVarReader(nullptr);
    LbcDisplayDb::TearDown();
  }
  // Two bricks over the grid, 2 deep: 11 from X = 0 to 2, 12 from 2 to 4;
  // the face pressure acts along the face normal.
  void bricks() {
    // Relies on the fixture's grid nodes 1 to 9 at Z = 0 and must run before a pressure is
    // created, because the pressure type is added here.
    ASSERT_EQ(femtest::makeHex8Topology(45, "HEX8N"), 0);
    int upper[9], frames[9] = {}, dup = 0;
    double xyz[27];
    for (int k = 0; k < 9; ++k) {
      // Node 10 + k lies 2 above grid node 1 + k: k = 4 gives node 14 at (2, 2, 2), above node 5
      // at (2, 2, 0).
      upper[k] = 10 + k;
      xyz[3 * k] = (k % 3) * 2.0;
      xyz[3 * k + 1] = (k / 3) * 2.0;
      xyz[3 * k + 2] = 2.0;
    }
    ASSERT_EQ(DbCreateNodes(9, frames, frames, xyz, 0, upper, &dup), 0);
    int hexIds[2] = {11, 12};
    const int hexTops[2] = {45, 45}, zeros[2] = {0, 0};
    // Per brick, four nodes of the lower layer and then the nodes above them in the same turn, so
    // the second four are the first four plus 9. The bricks share the face of nodes 2, 5, 14 and
    // 11.
    const int hexNodes[16] = {1, 2, 5, 4, 10, 11, 14, 13, 2, 3, 6, 5, 11, 12, 15, 14};
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(2, 8, hexTops, zeros, zeros, hexNodes, -1, hexIds, &conflict), 0);
    addType(kMTableFacePressure, "Face Pressure", {1});
    ASSERT_EQ(DbCreateLbcSelectDatatype(kMTableFacePressure, 2, 3, 1, "GEO_SOLID_BNDRY", "FEM_SOLID_BNDRY"), 0);
    // The 5 is the display symbol, which the pressure test reads back as vectorType.
    variable(kMTableFacePressure, 2, 3, 1, 0, 1, 5, 1);
  }
  // A scalar 4 with value kind 1, so the normal of the element face itself counts. Brick 12 is
  // listed before brick 11, which is why the test looks markers up by element id instead of by
  // index.
  int pressure(const char* name) {
    const int dims[3] = {3, 0, 0};
    int lbc = -1;
    EXPECT_EQ(DbCreateLbcNew(name, 2, kMTableFacePressure, dims, 0, -1, 1.0, nullptr, 0, 0, 0, 0, &lbc), 0);
    row(lbc, 1, 0, {4, 0, 0}, 1);
    const int types[2] = {153, 153}, ids[2] = {12, 11}, subs[2] = {1, 3};
    EXPECT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 2, types, ids, subs), 0);
    return lbc;
  }
  // Gives one vector row for variable 1 and one scalar row for variable 2. On three nodes that
  // makes 2 x 3 = 6 markers.
  int force(const char* name) {
    const int lbc = makeLbc(name);
    row(lbc, 1, 1, {1, 0, 2}, 1);
    row(lbc, 2, 0, {3, 0, 0}, 1);
    onNodes(lbc, {1, 5, 9});
    return lbc;
  }
  // Takes over the raw array for release in TearDown and returns an independent copy. A null array
  // is fine with a count of 0, where the copied range is empty; the count must not be negative.
  std::vector<MarkerRecord> take(int count, MarkerRecord* markers) {
    owned.push_back(markers);
    return std::vector<MarkerRecord>(markers, markers + count);
  }
  // Builds the markers without storing FEM data. EXPECT is used since a gtest ASSERT can't stand
  // in a function that returns a value, so a failing status is reported and the test goes on.
  std::vector<MarkerRecord> evaluated(int lbc, float scale, int selector = LBC_REGIONS_BOTH) {
    int count = -1;
    MarkerRecord* markers = nullptr;
    float argument = 0.0f;
    EXPECT_EQ(LbcEvalFemLbcGraphicsDefault(lbc, scale, selector, 0, &argument, &count, &markers), 0);
    return take(count, markers);
  }
  // Reads what an earlier LbcEvalFemLbcDefault has stored for the load/BC; before that the result
  // is empty.
  std::vector<MarkerRecord> stored(int lbc, float scale) {
    int count = -1;
    MarkerRecord* markers = nullptr;
    EXPECT_EQ(LbcCreateFemMTable(lbc, scale, &count, &markers), 0);
    return take(count, markers);
  }
  static std::vector<float> vec(const MarkerRecord& m) { return {m.vector[0], m.vector[1], m.vector[2]}; }
  static std::vector<float> loc(const MarkerRecord& m) { return {m.location[0], m.location[1], m.location[2]}; }
  // The same markers, whatever the order of the entities.
  static void sameMarkers(std::vector<MarkerRecord> a, std::vector<MarkerRecord> b) {
    // The loop below indexes b by the size of a, so unequal sizes must end the comparison here.
    // The ASSERT leaves this helper, not the test that called it.
    ASSERT_EQ(a.size(), b.size());
    // Compares variable, entity, sub-entity and position in turn, so that equal markers meet at
    // the same index after sorting both copies.
    const auto order = [](const MarkerRecord& x, const MarkerRecord& y) {
      return std::tie(x.variableId, x.entityId, x.entitySubId, x.position) <
             std::tie(y.variableId, y.entityId, y.entitySubId, y.position);
    };
    std::sort(a.begin(), a.end(), order);
    std::sort(b.begin(), b.end(), order);
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].entityType, b[i].entityType) << i;
      EXPECT_EQ(a[i].entityId, b[i].entityId) << i;
      EXPECT_EQ(a[i].entitySubId, b[i].entitySubId) << i;
      EXPECT_EQ(a[i].variableId, b[i].variableId) << i;
      EXPECT_EQ(loc(a[i]), loc(b[i])) << i;
      // Vectors may differ by rounding between the two routes and get a tolerance, while ids and
      // locations above must match exactly.
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[i].vector[k], b[i].vector[k], 1e-6) << i;
    }
  }
  // Raw arrays as the builders returned them, kept until TearDown.
  std::vector<MarkerRecord*> owned;
};

TEST_F(LbcMTableTest, ForceOnNodesEvaluatedAndStoredGiveTheSameMarkers) {
  const int lbc = force("force");
  // Runs before any stored evaluation, so the region count of 0 checked next shows that this route
  // leaves the database alone.
  const std::vector<MarkerRecord> live = evaluated(lbc, 2.0f);
  int regions = 0, rows = 0;
  ASSERT_EQ(DbCountLbcFemData(lbc, &regions, &rows), 0);
  EXPECT_EQ(regions, 0) << "the graphics evaluation stores nothing";
  // Per node: the force (1, 0, 2) and the scalar 3, at scale 2.
  ASSERT_EQ(live.size(), 6u);
  const int nodes[3] = {1, 5, 9};
  // Markers come grouped by variable and then follow the node order. For i = 4 this expects node 5
  // (4 % 3 = 1), variable 2 and the scalar 3 x 2 = 6 in the first component.
  for (int i = 0; i < 6; ++i) {
    const MarkerRecord& m = live[static_cast<std::size_t>(i)];
    EXPECT_EQ(m.lbcId, lbc);
    EXPECT_EQ(m.entityType, 123);
    EXPECT_EQ(m.entityId, nodes[i % 3]);
    EXPECT_EQ(m.variableId, i < 3 ? 1 : 2);
    EXPECT_EQ(vec(m), i < 3 ? (std::vector<float>{2, 0, 4}) : (std::vector<float>{6, 0, 0}));
  }
  // The scale of 2 acts on the vector and leaves the location at the node.
  EXPECT_EQ(loc(live[1]), (std::vector<float>{2, 2, 0})) << "node 5 of the grid";
  ASSERT_EQ(LbcEvalFemLbcDefault(lbc), 0);
  sameMarkers(stored(lbc, 2.0f), live);
}

TEST_F(LbcMTableTest, PressureOnElementFacesAlongTheNormals) {
  bricks();
  const int lbc = pressure("pressure");
  const std::vector<MarkerRecord> live = evaluated(lbc, 1.0f);
  ASSERT_EQ(live.size(), 2u);
  // Face 1 of brick 12 (Z = 0) and face 3 of brick 11 (Y = 0), one marker
  // at each face centre: 4 x the length factor 0.002 (tolerance 2, sign -1
  // for a pressure) along the outward face normal, so into the brick.
  std::map<int, std::vector<float>> centres = {{12, {3, 1, 0}}, {11, {1, 0, 1}}};
  // Index of the coordinate the face normal runs along: Z for face 1 of brick 12, Y for face 3 of
  // brick 11.
  std::map<int, int> axis = {{12, 2}, {11, 1}};
  for (const MarkerRecord& m : live) {
    EXPECT_EQ(m.entityType, 153);
    EXPECT_EQ(m.entitySubId, m.entityId == 12 ? 1 : 3);
    EXPECT_EQ(m.cFrame, -1);
    EXPECT_EQ(m.vectorType, 5);
    EXPECT_EQ(m.useLocationFlag, 1);
    const std::vector<float> at = loc(m);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(at[k], centres[m.entityId][k], 1e-5) << m.entityId;
    const int a = axis[m.entityId];
    // The outward normals point to -Z and -Y, and the sign -1 turns them round, so the component
    // is positive: 4 x 0.002 = 0.008.
    EXPECT_NEAR(m.vector[a], 0.008f, 1e-6) << "into the brick " << m.entityId;
    // The sum of magnitudes equals the one component checked above, so the other two must be zero
    // within the tolerance.
    EXPECT_NEAR(std::fabs(m.vector[0]) + std::fabs(m.vector[1]) + std::fabs(m.vector[2]), 0.008f, 1e-6);
  }
  ASSERT_EQ(LbcEvalFemLbcDefault(lbc), 0);
  sameMarkers(stored(lbc, 1.0f), live);
}

// A pressure of value kind 2 on a plane follows the plane's normal: the
// shell turned against it shows its marker as the shell along it does;
// with value kind 1 each shell shows it along its own normal. The stored
// evaluation gives the same markers.
TEST_F(LbcMTableTest, ValueKind2FollowsTheSurfaceOfTheShells) {
  constexpr int kMTableShellPressure = 24;
  const int quadEdges[] = {1, 2, 2, 3, 3, 4, 4, 1};
  // Two natural coordinates per corner node, in the order the edge pairs above refer to.
  const float quadNat[] = {0, 0, 1, 0, 1, 1, 0, 1};
  ASSERT_EQ(DbFCreateElemTopology(47, "QUAD4N", 2, 1, 4, 4, 0, 0, 0, 4, 0, 0, 0, 0, 2, 4, 47, quadEdges, nullptr,
                                  nullptr, nullptr, quadNat),
            0);
  FemParamLayoutReset();
  const int plane = regntest::storeSurface(regntest::planeBlob(0, 4, 0, 4));
  ASSERT_NE(plane, 0);
  // Shell 31 with normal +z, shell 32 with normal -z, both on the plane.
  int shells[2] = {31, 32}, conflict = 0;
  const int tops[2] = {47, 47}, geoTypes[2] = {3, 3}, geoIds[2] = {plane, plane};
  // The turn of the nodes sets the normal. Nodes 1, 2, 5, 4 run counterclockwise seen from +Z;
  // nodes 2, 5, 6, 3 run (2, 0), (2, 2), (4, 2), (4, 0), which is clockwise.
  const int nodes[8] = {1, 2, 5, 4, 2, 5, 6, 3};
  ASSERT_EQ(DbFCreateElems(2, 4, tops, geoTypes, geoIds, nodes, -1, shells, &conflict), 0);
  addType(kMTableShellPressure, "Shell Pressure", {1});
  ASSERT_EQ(DbCreateLbcSelectDatatype(kMTableShellPressure, 2, 2, 1, "GEO_SHELL", "ELEM2D"), 0);
  variable(kMTableShellPressure, 2, 2, 1, 0, 1, 5, 1);
  const int dims[3] = {2, 0, 0};
  for (int kind : {2, 1}) {
    const std::string name = "shell_pressure_" + std::to_string(kind);
    int lbc = -1;
    ASSERT_EQ(DbCreateLbcNew(name.c_str(), 2, kMTableShellPressure, dims, 0, -1, 1.0, nullptr, 0, 0, 0, 0, &lbc), 0);
    row(lbc, 1, 0, {10, 0, 0}, kind, 3);
    // The region names the plane and not the shells, so the evaluation has to find both elements
    // through the geometry they were created on.
    const int types[1] = {3}, items[1] = {plane}, subs[1] = {0};
    ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 1, types, items, subs), 0);
    const std::vector<MarkerRecord> live = evaluated(lbc, 1.0f);
    ASSERT_EQ(live.size(), 2u) << kind;
    std::map<int, std::vector<float>> byShell;
    for (const MarkerRecord& m : live) byShell[m.entityId] = vec(m);
    // Two distinct keys rule out that both markers sit on the same shell.
    ASSERT_EQ(byShell.size(), 2u);
    EXPECT_EQ(byShell[31][0], 0.0f);
    EXPECT_EQ(byShell[31][1], 0.0f);
    // Without this check two zero vectors would satisfy the comparison below for either kind.
    EXPECT_NE(byShell[31][2], 0.0f);
    // Kind 2 expects shell 32 to repeat the vector of shell 31; kind 1 expects it negated, since
    // the normals of the two shells are opposite.
    const float along = kind == 2 ? 1.0f : -1.0f;
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(byShell[32][k], along * byShell[31][k]) << "kind " << kind;
    // Drops the evaluators left from the live run, so the stored evaluation doesn't build on them.
    RegnResetAllEvaluators();
    ASSERT_EQ(LbcEvalFemLbcDefault(lbc), 0);
    sameMarkers(stored(lbc, 1.0f), live);
  }
}

TEST_F(LbcMTableTest, NoMarkersWithoutEntitiesDataOrTheSelectedRegion) {
  const int lbc = force("one_region");
  EXPECT_TRUE(evaluated(lbc, 1.0f, LBC_REGION_SECOND).empty()) << "selector 2 on a load/BC with one region";
  EXPECT_EQ(evaluated(lbc, 1.0f, LBC_REGION_FIRST).size(), 6u);
  EXPECT_TRUE(stored(lbc, 1.0f).empty()) << "no FEM data stored yet";
  const int bare = makeLbc("bare");
  EXPECT_TRUE(evaluated(bare, 1.0f).empty());
  int count = -1;
  // A non-null address that is not dereferenced: the later null check then proves that the builder
  // wrote the pointer itself.
  MarkerRecord* markers = reinterpret_cast<MarkerRecord*>(&count);
  EXPECT_EQ(LbcCreateFemMTable(4711, 1.0f, &count, &markers), 0) << "no FEM data: no markers";
  EXPECT_EQ(count, 0);
  EXPECT_EQ(markers, nullptr);
  markers = reinterpret_cast<MarkerRecord*>(&count);
  float argument = 0.0f;
  // An unknown load/BC is an error for the evaluation, whereas reading its stored data above gives
  // status 0 and no markers. In both cases the outputs are cleared.
  EXPECT_EQ(LbcEvalFemLbcGraphicsDefault(4711, 1.0f, 0, 0, &argument, &count, &markers), -1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(markers, nullptr);
}

// Entity ids of the last display handle of the geometric builder's tests.
const std::vector<int>* g_mtableHandleIds = nullptr;

// General-field variables by (field, variable).
std::map<std::pair<int, int>, int> g_mtableGenField;

// Stands in for the general-field reader. An absent variable gives status 1 and leaves the value
// as it was.
int mtableTestGenField(int field, int param, int* value) {
  const auto it = g_mtableGenField.find({field, param});
  if (it == g_mtableGenField.end()) return 1;
  *value = it->second;
  return 0;
}

TEST_F(LbcMTableTest, GeneralFieldTypeShowsItsSymbolsForVariableOne) {
  addType(kMTableGenField, "General Field", {1});
  variable(kMTableGenField, 1, 0, 1, 0, 1, 4);
  const int lbc = makeLbc("general", kMTableGenField);
  // The input row refers to field 12, the same field number used as first key in the variable map
  // below.
  const int field[3] = {12, 0, 0}, none[3] = {0, 0, 0};
  const float zero[3] = {0, 0, 0};
  ASSERT_EQ(DbCreateLbcInputData(lbc, 10, 5, 0, 0, 0, 0, "", zero, field, none, none, 0), 0);
  LbcSetGenFieldVarReader(&mtableTestGenField);
  struct Case {
    int v12, v19, v56, symbol, displayType;
  };
  // Symbols 202 and 201 need variable 12 = 7 and variable 19 = 3, with variable 56 = 2 or 1
  // choosing between them. The last three cases each break one of these conditions and fall back
  // to symbol 4 and display type 1 of the declared variable.
  const Case cases[] = {{7, 3, 2, 202, 2}, {7, 3, 1, 201, 2}, {5, 3, 2, 4, 1}, {7, 7, 2, 4, 1}, {7, 3, 9, 4, 1}};
  for (const Case& c : cases) {
    g_mtableGenField = {{{12, 12}, c.v12}, {{12, 19}, c.v19}, {{12, 56}, c.v56}};
    LbcDisplaySetup setup{};
    setup.lbcId = lbc;
    setup.lbcTypeId = kMTableGenField;
    setup.category = 1;
    setup.rowCount = 1;
    LbcVarDisplayDefn defn{};
    defn.variableId = 1;
    ASSERT_EQ(LbcGetVarDisplayDefns(&setup, &defn), 0);
    EXPECT_EQ(defn.graphSymbol[0], c.symbol) << c.v12 << " " << c.v19 << " " << c.v56;
    EXPECT_EQ(defn.displayType[0], c.displayType) << c.v12 << " " << c.v19 << " " << c.v56;
  }
  g_mtableGenField.clear();
  // The second half asks for variable 9, which the force type does not declare, and expects an
  // error status in place of a default definition.
  LbcDisplaySetup setup{};
  setup.lbcTypeId = lbctest::kTypeForce;
  setup.category = 1;
  setup.rowCount = 1;
  LbcVarDisplayDefn missing{};
  missing.variableId = 9;
  EXPECT_EQ(LbcGetVarDisplayDefns(&setup, &missing), 13000101);
}

TEST_F(LbcMTableTest, LocalFrameOfEachRegion) {
  // Category 2: a scalar along the normal with symbol 5 in region 1 only.
  KdbRef<LbcType> two;
  ASSERT_TRUE(LbcType::lookup(two, lbctest::kTypeTwoRegion).isOk());
  variable(lbctest::kTypeTwoRegion, 2, 2, 1, 0, 1, 5, 1);
  // Variable 3 is a vector, unlike variable 1 above, so the cases can tell both kinds apart under
  // the same category.
  variable(lbctest::kTypeTwoRegion, 2, 2, 3, 1, 1, 2);
  struct Case {
    int category, variable, frame, first, second;
  };
  const Case cases[] = {
      {2, 1, 4, -1, 4},    // along the normal in region 1; the load/BC frame in region 2
      {2, 1, -1, -1, 0},   // no frame, no vector: the global frame
      {2, 3, -1, -1, -1},  // a vector without a frame
      {1, 1, 4, 4, 4},     // category 1: its own frame whatever its variables
      {1, 1, -1, -1, -1},
  };
  for (const Case& c : cases) {
    // The preset -7 is expected by none of the cases, so an entry left unwritten shows up as a
    // failure.
    int frames[2] = {-7, -7};
    ASSERT_EQ(LbcLocalCidCheck(lbctest::kTypeTwoRegion, c.category, 2, 1, &c.variable, 2, c.frame, frames), 0);
    EXPECT_EQ(frames[0], c.first) << c.category << " " << c.variable << " " << c.frame;
    EXPECT_EQ(frames[1], c.second) << c.category << " " << c.variable << " " << c.frame;
  }
}

}  // namespace

// Display points of the geometric builder's tests: one per entity at
// (10 x id, 1, 0).
int mtableTestHandle(int n, const int*, const int* ids, const int*, int* handle, int* points) {
  // Static, because the point callback reads the ids through the global pointer after this
  // function has returned.
  static std::vector<int> kept;
  kept.assign(ids, ids + n);
  *handle = 1;
  *points = n;
  g_mtableHandleIds = &kept;
  return 0;
}
int mtableTestPoints(int, int first, int n, int capacity, float* locations, float* normals, int* counts, int* got) {
  *got = 0;
  // Stops at the caller's capacity and reports the points written in got. The ids are taken from
  // position first on, so a request may start in the middle of the handle: id 7 is placed at (70,
  // 1, 0).
  for (int i = 0; i < n && i < capacity; ++i) {
    const float at[3] = {10.0f * (*g_mtableHandleIds)[static_cast<std::size_t>(first + i)], 1, 0};
    std::memcpy(locations + 3 * i, at, sizeof at);
    normals[3 * i] = normals[3 * i + 1] = 0;
    normals[3 * i + 2] = 1;
    counts[i] = 1;
    ++*got;
  }
  return 0;
}
int mtableTestCoordinates(int, int, int n, int, float* coordinates) {
  std::fill(coordinates, coordinates + 3 * n, 0.0f);
  return 0;
}

TEST_F(LbcMTableTest, GeometricBuilderPlacesMarkersAtTheDisplayPoints) {
  // The true coordinates differ from what the display callback reports, so a marker at 10 x id
  // shows that the location came from the display.
  const int a = geomtest::makePoint(2, 0, 0), b = geomtest::makePoint(3, 5, 0);
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  const int lbc = makeLbc("on_points");
  row(lbc, 1, 1, {1, 0, 2}, 1);
  const int types[2] = {1, 1}, ids[2] = {a, b}, subs[2] = {0, 0};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 2, types, ids, subs), 0);
  int count = -1;
  MarkerRecord* markers = nullptr;
  // Without a display: no points, no markers.
  ASSERT_EQ(LbcCreateGeoMTable(lbc, 2.0f, LBC_REGIONS_BOTH, &count, &markers), 0);
  take(count, markers);
  EXPECT_EQ(count, 0);
  const LbcGeoDisplayServices display = {mtableTestHandle, mtableTestPoints, mtableTestCoordinates};
  LbcSetGeoDisplayServices(&display);
  ASSERT_EQ(LbcCreateGeoMTable(lbc, 2.0f, LBC_REGIONS_BOTH, &count, &markers), 0);
  const std::vector<MarkerRecord> shown = take(count, markers);
  // Withdrawn once the records are copied, because the table is a local variable of this test.
  LbcSetGeoDisplayServices(nullptr);
  ASSERT_EQ(shown.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(shown[i].entityId, ids[i]);
    EXPECT_EQ(shown[i].useLocationFlag, 1);
    EXPECT_EQ(loc(shown[i]), (std::vector<float>{10.0f * ids[i], 1, 0}));
    // The vector (1, 0, 2) at scale 2, in global directions although the display reports a normal.
    EXPECT_EQ(vec(shown[i]), (std::vector<float>{2, 0, 4}));
  }
  ASSERT_EQ(LbcCreateGeoMTable(lbc, 2.0f, LBC_REGION_SECOND, &count, &markers), 0);
  take(count, markers);
  EXPECT_EQ(count, 0) << "the second region holds nothing";
}

TEST_F(LbcMTableTest, NormalsReversedForType500UnderAnalysisCode20) {
  // Four quads over the grid; a scalar along the normal (flag 3) on two of
  // their edges.
  const int quadEdges[] = {1, 2, 2, 3, 3, 4, 4, 1};
  // Three natural coordinates per node here, against two in the shell test; the topology call
  // passes 3 to match.
  const float quadNat[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  ASSERT_EQ(DbFCreateElemTopology(4, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 4, 0, 0, 0, 0, 3, 4, 4, quadEdges, nullptr, nullptr,
                                  nullptr, quadNat),
            0);
  std::vector<int> elemIds = {1, 2, 3, 4}, tops(4, 4), zero(4, 0);
  std::vector<int> nodes = {1, 2, 5, 4, 2, 3, 6, 5, 4, 5, 8, 7, 5, 6, 9, 8};
  int conflict = 0;
  ASSERT_EQ(DbFCreateElems(4, 4, tops.data(), zero.data(), zero.data(), nodes.data(), -1, elemIds.data(), &conflict),
            0);
  constexpr int kEdgeType = 500;
  addType(kEdgeType, "Edge Load", {1});
  ASSERT_EQ(DbCreateLbcSelectDatatype(kEdgeType, 2, 2, 1, "SURFACE_EDGE", "ELEM_EDGE_2D"), 0);
  variable(kEdgeType, 2, 2, 1, 0, 1, 5, 3);
  const int dims[3] = {2, 0, 0};
  int lbc = -1;
  ASSERT_EQ(DbCreateLbcNew("edges", 2, kEdgeType, dims, 0, -1, 1.0, nullptr, 0, 0, 0, 0, &lbc), 0);
  row(lbc, 1, 0, {5, 0, 0}, 1);
  // Edge 1 of element 1 joins nodes 1 and 2. Edge 2 of element 4 is its local pair 2, 3, which is
  // nodes 6 and 9.
  const int types[2] = {154, 154}, ids[2] = {1, 4}, subs[2] = {1, 2};
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, 2, types, ids, subs), 0);
  KdbRef<ControlInfo> info;
  ASSERT_TRUE(Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk());
  for (int code : {1, 20}) {
    KdbRef<AnalysisCode> ac;
    // The insert runs only if the lookup fails, so a code that already exists is kept.
    ASSERT_TRUE(AnalysisCode::lookup(ac, code).isOk() || AnalysisCode::insert(ac, code).isOk());
  }
  std::vector<MarkerRecord> byCode[2];
  for (int k = 0; k < 2; ++k) {
    KdbRef<AnalysisCode> ac;
    ASSERT_TRUE(AnalysisCode::lookup(ac, k == 0 ? 1 : 20).isOk());
    ASSERT_TRUE(info->set_defaultAnalCode(ac).isOk());
    // The new default code must be written back before the evaluation, since the two runs differ
    // in nothing else.
    ASSERT_TRUE(info.update().isOk());
    byCode[k] = evaluated(lbc, 1.0f);
  }
  ASSERT_EQ(byCode[0].size(), 2u);
  ASSERT_EQ(byCode[1].size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(byCode[1][i].entityType, 154) << "edges of 2-D elements are shown as edges";
    EXPECT_EQ(byCode[1][i].entitySubId, byCode[0][i].entitySubId);
    float length = 0;
    for (int c = 0; c < 3; ++c) {
      // Code 20 turns the vector round and keeps its length. Comparing by index relies on both
      // runs listing the edges in the same order, which the sub id check above confirms.
      EXPECT_NEAR(byCode[1][i].vector[c], -byCode[0][i].vector[c], 1e-6) << i << " " << c;
      length += byCode[0][i].vector[c] * byCode[0][i].vector[c];
    }
    EXPECT_NEAR(std::sqrt(length), 0.01f, 1e-6) << "5 x 0.002 along the edge normal";
  }
}
