// Results targets over small models: type keys, node, element, face and edge
// lists from target texts, display tools by name and paths sampled along
// element edges, checked against sets, points, distances and weights worked
// out by hand from the meshes.
#include "results/util/rdmtarget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "db/fem/elem/elemtopcache.h"
#include "db/fa/pp/ppmember.h"
#include "db/results/vki/dbdataregister.h"
#include "lp/eval/lphandle.h"
#include "lp/eval/lpresservice.h"
#include "results/util/femconnect.h"
#include "results/util/femindex.h"
#include "tests/fem/connector/conntest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/geom/geomtestblobs.h"
#include "pref/env/env_pref.h"
#include "sgm/sgmwrite.h"
#include "utilities/message/message.h"

namespace {

using rdm::RDMEdgeTarget;
using rdm::RDMElemTarget;
using rdm::RDMFaceTarget;
using rdm::RDMNodeTarget;
using rdm::RDMPathTarget;

constexpr int kTargetHex = 45;

class RdmTargetTest : public conntest::ConnSession {
 protected:
  void SetUp() override {
    ConnSession::SetUp();
    LpRegisterResultsService();
    FEMIndexFree();
    FEMConnectFree();
    ASSERT_EQ(femtest::makeHex8Topology(kTargetHex, "HEX8N"), 0);
  }
  void TearDown() override {
    FEMConnectFree();
    FEMIndexFree();
    ConnSession::TearDown();
  }
  static void nodesAt(const std::vector<int>& ids, const std::vector<double>& xyz) {
    std::vector<int> frames(ids.size(), 0);
    int dup = 0;
    ASSERT_EQ(DbCreateNodes(static_cast<int>(ids.size()), frames.data(), frames.data(), xyz.data(), 0,
                            const_cast<int*>(ids.data()), &dup),
              0);
  }
  static void element(int id, int topology, const std::vector<int>& nodes, int group) {
    const int zero = 0;
    int eid = id, conflict = 0;
    ASSERT_EQ(DbFCreateElems(1, static_cast<int>(nodes.size()), &topology, &zero, &zero, nodes.data(), group, &eid,
                             &conflict),
              0);
  }
  // Hexahedra 10 (group 2) and 20 side by side on nodes 1 + i + 3j + 6k at
  // (i, j, k), and a quadrilateral 30 (group 2) on the x = 2 side.
  static void twoHexes() {
    std::vector<int> ids;
    std::vector<double> xyz;
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3; ++i) {
          ids.push_back(1 + i + 3 * j + 6 * k);
          xyz.insert(xyz.end(), {double(i), double(j), double(k)});
        }
    nodesAt(ids, xyz);
    element(10, kTargetHex, {1, 2, 5, 4, 7, 8, 11, 10}, 2);
    element(20, kTargetHex, {2, 3, 6, 5, 8, 9, 12, 11}, -1);
    element(30, 4, {3, 9, 12, 6}, 2);
  }
  static std::vector<int> idsOf(const FEMEntityList* list) {
    std::vector<int> out;
    if (!list) return out;
    FEMEntityListIter it;
    list->BeginIteration(&it);
    for (int id = list->NextId(&it); id != -1; id = list->NextId(&it)) out.push_back(id);
    return out;
  }
  static std::vector<int> codesOf(const std::vector<const char*>& texts) {
    std::vector<int> codes;
    EXPECT_EQ(RDMGetTargetTypes(static_cast<int>(texts.size()), texts.data(), &codes), 0);
    return codes;
  }
};

TEST_F(RdmTargetTest, TypeKeysIgnoreCaseAndStopAtTheFirstUnknown) {
  const std::vector<const char*> texts = {"gr:g1", "Ma:steel", "NO:Node 1", "df", "pE:x", "Co:1", "IS:x", "sl"};
  std::vector<int> codes;
  ASSERT_EQ(RDMGetTargetTypes(static_cast<int>(texts.size()), texts.data(), &codes), 0);
  EXPECT_EQ(codes, (std::vector<int>{0, 2, 10, 11, 8, 9, 4, 5}));
  const std::vector<const char*> bad = {"ET:HEX8N", "XY:what", "GR:g1"};
  ASSERT_EQ(RDMGetTargetTypes(3, bad.data(), &codes), RDM_STS_UNKNOWN_TARGET);
  EXPECT_EQ(codes, (std::vector<int>{3, 14, -1}));
  const std::vector<const char*> shortText = {"G"};
  EXPECT_EQ(RDMGetTargetTypes(1, shortText.data(), &codes), RDM_STS_UNKNOWN_TARGET);
  EXPECT_EQ(codes[0], 14);
}

// Node and element targets from each kind of text.
TEST_F(RdmTargetTest, NodeAndElementListsFromTexts) {
  twoHexes();
  const int hexRegion[] = {10, 20};
  ASSERT_EQ(DbAssociateElementsToRegion(2, hexRegion, 2), 0);
  struct Case {
    std::vector<const char*> texts;
    std::vector<int> elements;
  };
  const Case cases[] = {
      {{"DF:"}, {10, 20, 30}},
      {{}, {10, 20, 30}},
      {{"DF", "df:x"}, {10, 20, 30}},
      {{"GR:g2"}, {10, 30}},
      {{"GR:nosuch"}, {}},
      {{"DF:", "GR:nosuch"}, {}},
      {{"ET:HEX8N"}, {10, 20}},
      {{"ET:QUAD4   "}, {30}},
      {{"ET:NOTOPO"}, {}},
      {{"EL:Element 30 10"}, {10, 30}},
      {{"PR:r2"}, {10, 20}},
      {{"PR:r9"}, {}},
      {{"MA:steel"}, {}},
      {{"SL:x", "IS:tool"}, {}},
      {{"GR:g2", "ET:HEX8N"}, {10, 20, 30}},
  };
  for (const Case& c : cases) {
    const std::vector<int> codes = codesOf(c.texts);
    RDMElemTarget target(1, static_cast<int>(c.texts.size()), codes.data(), c.texts.data());
    EXPECT_EQ(target.EntityKind(), FEM_LIST_ELEM);
    EXPECT_EQ(target.TargetType(), 1);
    EXPECT_EQ(idsOf(target.List()), c.elements) << (c.texts.empty() ? "(none)" : c.texts[0]);
  }
  const std::vector<const char*> nodeTexts = {"NO:Node 1:3 12", "GR:nosuch"};
  const std::vector<int> codes = codesOf(nodeTexts);
  RDMNodeTarget nodes(0, 2, codes.data(), nodeTexts.data());
  EXPECT_EQ(nodes.EntityKind(), FEM_LIST_NODE);
  EXPECT_EQ(idsOf(nodes.List()), (std::vector<int>{1, 2, 3, 12}));
  // The nodes of the elements of region 2 (both hexahedra: all 12 nodes).
  const std::vector<const char*> regionTexts = {"PR:r2"};
  const std::vector<int> regionCodes = codesOf(regionTexts);
  RDMNodeTarget regionNodes(0, 1, regionCodes.data(), regionTexts.data());
  EXPECT_EQ(idsOf(regionNodes.List()).size(), 12u);
}

// Two hexahedra sharing a face: 12 faces in all, 10 free; 24 element edges in
// all, 16 on the outline of the 2 x 1 x 1 box (the four edges of the shared
// face lie inside flat sides).
TEST_F(RdmTargetTest, FacesAndEdgesAllOrFree) {
  twoHexes();
  const std::vector<const char*> texts = {"EL:Element 10 20"};
  const std::vector<int> codes = codesOf(texts);
  RDMFaceTarget all(5, 1, codes.data(), texts.data());
  RDMFaceTarget free(1, 1, codes.data(), texts.data());
  ASSERT_NE(all.List(), nullptr);
  ASSERT_NE(free.List(), nullptr);
  EXPECT_EQ(all.EntityKind(), FEM_LIST_FACE);
  EXPECT_EQ(all.List()->Count(), 12);
  EXPECT_EQ(free.List()->Count(), 10);
  RDMEdgeTarget allEdges(6, 1, codes.data(), texts.data());
  RDMEdgeTarget freeEdges(2, 1, codes.data(), texts.data());
  EXPECT_EQ(allEdges.EntityKind(), FEM_LIST_EDGE);
  EXPECT_EQ(allEdges.List()->Count(), 24);
  EXPECT_EQ(freeEdges.List()->Count(), 16);
}

TEST_F(RdmTargetTest, IdsAndNodeAndElementListsOfATarget) {
  twoHexes();
  const std::vector<const char*> texts = {"EL:Element 30"};
  const std::vector<int> codes = codesOf(texts);
  RDMElemTarget target(1, 1, codes.data(), texts.data());
  std::unique_ptr<FEMEntityList> nodes(target.GetNodeList());
  EXPECT_EQ(nodes->kind, FEM_LIST_NODE);
  EXPECT_EQ(idsOf(nodes.get()), (std::vector<int>{3, 6, 9, 12}));
  // Elements touching nodes 3, 6, 9 and 12: the second hexahedron and the shell.
  std::unique_ptr<FEMEntityList> elems(target.GetElemList());
  EXPECT_EQ(idsOf(elems.get()), (std::vector<int>{20, 30}));

  EXPECT_EQ(target.GetIdCount(), 0);
  EXPECT_EQ(target.GetIds(), nullptr);
  std::vector<int> ids = {7, 8, 9};
  ASSERT_EQ(target.SetIds(3, ids.data()), 0);
  ids[0] = 70;
  ASSERT_EQ(target.GetIdCount(), 3);
  EXPECT_EQ(std::vector<int>(target.GetIds(), target.GetIds() + 3), (std::vector<int>{7, 8, 9}));
  ASSERT_EQ(target.SetIds(0, ids.data()), 0);
  EXPECT_EQ(target.GetIdCount(), 0);
  EXPECT_EQ(target.GetIds(), nullptr);
}

TEST_F(RdmTargetTest, DisplayToolsByName) {
  struct Tool {
    const char* name;
    int type;
    int id;
  };
  for (const Tool& t : {Tool{"probe", 9, 12}, Tool{"fringe", 4, 13}, Tool{"unnumbered", 9, 0}}) {
    KdbRef<RDMTool> tool;
    ASSERT_TRUE(RDMTool::insert(tool, t.name, t.type).isOk());
    ASSERT_TRUE(tool->set_id(t.id).isOk());
    ASSERT_TRUE(tool.update().isOk());
  }
  int id = 0;
  EXPECT_EQ(RDMToolIdByName("probe", &id), 0);
  EXPECT_EQ(id, 12);
  EXPECT_EQ(RDMToolIdByName("fringe", &id), RDM_STS_NO_TOOL);
  EXPECT_EQ(id, -1);
  id = 5;
  EXPECT_EQ(RDMToolIdByName("unnumbered", &id), RDM_STS_NO_TOOL);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(RDMToolIdByName("nosuch", &id), RDM_STS_NO_TOOL);
}

TEST_F(RdmTargetTest, PathSubdivisionsAtTheFifteenthCharacter) {
  EXPECT_EQ(RDMPathSubdivisions("PE:Subdivs    4:Element 1"), 4);
  EXPECT_EQ(RDMPathSubdivisions("PE:Subdivs    12:Element 1"), 12);
  EXPECT_EQ(RDMPathSubdivisions("PE:short"), 0);
  EXPECT_EQ(RDMPathSubdivisions(nullptr), 0);
}

// A chain of bars: 101 from N1 (0,0,0) to N2 (3,0,0); 102 from N3 (3,4,0) to
// N2, walked backwards; the three-node bar 103 from N3 to N5 (3,4,6) with its
// middle node N6 at (3,4,3). Bars 104 (N8 to N7) and 105 (N8 to N9) start a
// second run: 104 is walked backwards because its start is shared with 105.
class RdmPathTest : public RdmTargetTest {
 protected:
  void SetUp() override {
    RdmTargetTest::SetUp();
    const int barEdge[] = {1, 2};
    ASSERT_EQ(DbFCreateElemTopology(2, "BAR2", 1, 1, 2, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 2, barEdge, nullptr, nullptr,
                                    nullptr, std::vector<float>{0, 1}.data()),
              0);
    const int bar3Edge[] = {1, 3, 2};
    ASSERT_EQ(DbFCreateElemTopology(3, "BAR3", 1, 2, 3, 2, 1, 0, 0, 1, 0, 0, 0, 0, 1, 2, 3, bar3Edge, nullptr, nullptr,
                                    nullptr, std::vector<float>{0, 1, 0.5f}.data()),
              0);
    nodesAt({1, 2, 3, 5, 6, 7, 8, 9}, {0, 0, 0, 3, 0, 0, 3, 4, 0, 3, 4, 6, 3, 4, 3, 10, 0, 0, 10, 0, 2, 10, 2, 2});
    element(101, 2, {1, 2}, 1);
    element(102, 2, {3, 2}, 1);
    element(103, 3, {3, 5, 6}, 1);
    element(104, 2, {8, 7}, 1);
    element(105, 2, {8, 9}, 1);
  }
  static RDMPathTarget path(const char* definition, int repeat, int kind = RDM_TARGET_PATH_EDGES) {
    const char* texts[] = {definition};
    const int codes[] = {kind};
    return RDMPathTarget(3, 1, codes, texts, repeat);
  }
  static void expectPoints(const RDMPathTarget& p, const std::vector<float>& xyz, const std::vector<float>& distances) {
    ASSERT_EQ(p.Status(), 0);
    ASSERT_EQ(p.PointCount(), static_cast<int>(distances.size()));
    for (int i = 0; i < p.PointCount(); ++i) {
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(p.Points()[3 * i + c], xyz[3 * i + c], 1e-5) << "point " << i;
      EXPECT_NEAR(p.Distances()[i], distances[i], 1e-5) << "point " << i;
    }
  }
  static int position(int id) { return FEMIndexElemPosition(id); }
};

TEST_F(RdmPathTest, EdgesChainedIntoOneRun) {
  RDMPathTarget p(path("PE:Subdivs    2:Element 101 102 103", 0));
  expectPoints(p, {0, 0, 0, 1.5f, 0, 0, 3, 0, 0, 3, 2, 0, 3, 4, 0, 3, 4, 3, 3, 4, 6}, {0, 1.5f, 3, 5, 7, 10, 13});
  EXPECT_EQ(p.EntityKind(), FEM_LIST_ELEM);
  EXPECT_EQ(p.Stride(), 3);
  const std::vector<int> elems = {101, 101, 101, 102, 102, 103, 103};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(p.ElemPositions()[i], position(elems[i]));
  EXPECT_EQ(idsOf(p.List()), (std::vector<int>{101, 102, 103}));
  // Weights by element node slot: bar 103's middle node is its third slot.
  const std::vector<float> weights = {1, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0};
  for (size_t i = 0; i < weights.size(); ++i) EXPECT_NEAR(p.Weights()[i], weights[i], 1e-6) << i;
  // Two components per node: the middle of bar 102 halves its end values; the
  // middle of bar 103 takes its middle node's values.
  const float bar102[] = {2, 20, 4, 40};
  float out[2];
  p.Interpolate(3, 2, bar102, out);
  EXPECT_FLOAT_EQ(out[0], 3);
  EXPECT_FLOAT_EQ(out[1], 30);
  const float bar103[] = {1, 10, 5, 50, 3, 33};
  p.Interpolate(5, 2, bar103, out);
  EXPECT_FLOAT_EQ(out[0], 3);
  EXPECT_FLOAT_EQ(out[1], 33);
}

TEST_F(RdmPathTest, SharedPointsRepeatedOnRequest) {
  RDMPathTarget p(path("PE:Subdivs    2:Element 101 102 103", 1));
  expectPoints(p, {0, 0, 0, 1.5f, 0, 0, 3, 0, 0, 3, 0, 0, 3, 2, 0, 3, 4, 0, 3, 4, 0, 3, 4, 3, 3, 4, 6},
               {0, 1.5f, 3, 3, 5, 7, 7, 10, 13});
}

TEST_F(RdmPathTest, NewRunsRestartTheDistance) {
  RDMPathTarget p(path("PE:Subdivs    2:Element 101 104 105", 0));
  expectPoints(p, {0, 0, 0, 1.5f, 0, 0, 3, 0, 0, 10, 0, 0, 10, 0, 1, 10, 0, 2, 10, 1, 2, 10, 2, 2},
               {0, 1.5f, 3, 0, 1, 2, 3, 4});
  EXPECT_EQ(p.Stride(), 2);
}

TEST_F(RdmPathTest, PathsWithoutPoints) {
  struct Case {
    const char* definition;
    int kind;
    int status;
  };
  const Case cases[] = {
      {"PE:Subdivs    2:Element 999", RDM_TARGET_PATH_EDGES, RDM_STS_EMPTY_PATH},
      {"PE:Subdivs    0:Element 101", RDM_TARGET_PATH_EDGES, RDM_STS_EMPTY_PATH},
      {"PE:Subdivs    2 Element 101", RDM_TARGET_PATH_EDGES, RDM_STS_EMPTY_PATH},
      {"PE:Subdivs    2:Node 1 2", RDM_TARGET_PATH_EDGES, RDM_STS_EMPTY_PATH},
      {"PP:Subdivs    2:[0 5 0] [1 5 0]", RDM_TARGET_PATH_POINTS, RDM_STS_EMPTY_PATH},
      {"PP:Subdivs    0:Node 1 2", RDM_TARGET_PATH_POINTS, RDM_STS_EMPTY_PATH},
      {"PC:Subdivs    2:Curve 999", RDM_TARGET_PATH_CURVES, RDM_STS_EMPTY_PATH},
      {"PC:Subdivs    0:Curve 1", RDM_TARGET_PATH_CURVES, RDM_STS_EMPTY_PATH},
  };
  for (const Case& c : cases) {
    RDMPathTarget p(path(c.definition, 0, c.kind));
    EXPECT_EQ(p.Status(), c.status) << c.definition;
    EXPECT_EQ(p.PointCount(), 0) << c.definition;
    EXPECT_EQ(p.List(), nullptr) << c.definition;
  }
}

// Element edges picked by face row and entry: the first edge of the first
// face row of each hexahedron, (0,0,0)-(1,0,0) and (1,0,0)-(2,0,0).
TEST_F(RdmTargetTest, PathAlongHexahedronEdges) {
  twoHexes();
  const char* texts[] = {"PE:Subdivs    2:Element 10.1.1 20.1.1"};
  const int codes[] = {RDM_TARGET_PATH_EDGES};
  RDMPathTarget p(3, 1, codes, texts, 0);
  ASSERT_EQ(p.Status(), 0);
  ASSERT_EQ(p.PointCount(), 5);
  EXPECT_EQ(p.Stride(), 8);
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(p.Points()[3 * i], 0.5 * i, 1e-6);
    EXPECT_NEAR(p.Points()[3 * i + 1], 0.0, 1e-6);
    EXPECT_NEAR(p.Points()[3 * i + 2], 0.0, 1e-6);
    EXPECT_NEAR(p.Distances()[i], 0.5 * i, 1e-6);
  }
  // The middle of the first edge: half of element 10's slots 1 and 2.
  const std::vector<float> middle = {0.5f, 0.5f, 0, 0, 0, 0, 0, 0};
  for (int s = 0; s < 8; ++s) EXPECT_NEAR(p.Weights()[8 + s], middle[s], 1e-6);
  EXPECT_EQ(idsOf(p.List()), (std::vector<int>{10, 20}));
  // A scalar linear in x over the nodes of element 20 (value = 10 x).
  const float values[] = {10, 20, 20, 10, 10, 20, 20, 10};
  float out = 0;
  p.Interpolate(3, 1, values, &out);
  EXPECT_FLOAT_EQ(out, 15);
}

// Points on the bars are located on them: nodes 1 and 2 with n = 2 give the
// ends and the middle of bar 101, whose weights are those of a straight bar.
TEST_F(RdmPathTest, PathThroughPointsOnBars) {
  RDMPathTarget p(path("PP:Subdivs    2:Node 1 2", 0, RDM_TARGET_PATH_POINTS));
  expectPoints(p, {0, 0, 0, 1.5f, 0, 0, 3, 0, 0}, {0, 1.5f, 3});
  for (int i = 0; i < 3; ++i) EXPECT_EQ(p.ElemPositions()[i], position(101));
  EXPECT_NEAR(p.Weights()[p.Stride()], 0.5f, 1e-5);
  EXPECT_NEAR(p.Weights()[p.Stride() + 1], 0.5f, 1e-5);
}

int rdmAcceptForm(int, int, const char*, const char*, int, const int*, int) { return 0; }

// Curves chained through their end vertices: 1 from (0,0,0) to (3,0,0)
// along bar 101, 2 from (3,4,0) to (3,0,0) along bar 102, which ends where
// the path ends and is walked backwards without its first sample; 3 from
// (10,0,2) to (10,0,0) along bar 104 starts a new run, walked backwards since
// only its start vertex is shared with curve 4 from (10,0,2) to (10,2,2)
// along bar 105, which continues it.
TEST_F(RdmPathTest, PathAlongCurvesChainedThroughTheirVertices) {
  dbInstallGeometryMethods();
  DbGeometryRegisterEvalHooks();
  LpRegisterAppListServices();
  const UiFormHook previous = UiSetFormHook(rdmAcceptForm);
  EnvPrefDelete("create_dup_geometry");
  auto line = [](std::vector<float> a, std::vector<float> b) {
    std::vector<int32_t> blob = geomtest::lineBlob(a.data(), b.data());
    int label = 0, f[4] = {0, 0, 0, 0}, status = 0;
    SgmDbWriteCurve(blob.data(), 0.005f, &label, &f[0], &f[1], &f[2], &f[3], &status);
    EXPECT_EQ(status, 0);
    return label;
  };
  const int c1 = line({0, 0, 0}, {3, 0, 0});
  const int c2 = line({3, 4, 0}, {3, 0, 0});
  const int c3 = line({10, 0, 2}, {10, 0, 0});
  const int c4 = line({10, 0, 2}, {10, 2, 2});
  UiSetFormHook(previous);
  const std::string definition = "PC:Subdivs    2:Curve " + std::to_string(c1) + " " + std::to_string(c2) + " " +
                                 std::to_string(c3) + " " + std::to_string(c4);
  RDMPathTarget p(path(definition.c_str(), 0, RDM_TARGET_PATH_CURVES));
  expectPoints(p, {0, 0, 0, 1.5f, 0, 0, 3, 0, 0, 3, 2, 0, 3, 4, 0, 10, 0, 0, 10, 0, 1, 10, 0, 2, 10, 1, 2, 10, 2, 2},
               {0, 1.5f, 3, 5, 7, 0, 1, 2, 3, 4});
  EXPECT_EQ(p.ElemPositions()[0], position(101));
  EXPECT_EQ(p.ElemPositions()[3], position(102));
  EXPECT_EQ(p.ElemPositions()[6], position(104));
  EXPECT_EQ(p.ElemPositions()[8], position(105));
}

}  // namespace
