// Data patterns: a field linear in the parametric coordinates, sampled at
// integration points, corners or nodes, mapped to the nodes and the centroid
// of every element shape and compared with the field's own values there;
// permutations, reductions and the register.
#include "results/DataRegister/drpattern.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "db/results/resaccess/respos.h"
#include "fem/shapefn.h"
#include "utilities/strings/utltime.h"
#include "tests/db/fem/node/femtest.h"

namespace {

// The reference field: linear in the parametric coordinates (area or volume
// coordinates of triangles, tetrahedra and wedges), so every layout
// reproduces it exactly.
float field(const float* p, int component) {
  return 1.0f + 2.0f * p[0] + 3.0f * p[1] + 5.0f * p[2] + 7.0f * p[3] + 10.0f * component;
}

class DrPatternTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    FemSession::SetUp();
    DrPatternsClear();
  }
  void TearDown() override {
    DrPatternsClear();
    FemSession::TearDown();
  }
  // Element positions of the points; their ids.
  static std::vector<int32_t> positions(int type, const std::vector<std::vector<float>>& points) {
    std::vector<float> coords;
    for (const auto& p : points) coords.insert(coords.end(), {p[0], p[1], p[2], p[3]});
    std::vector<int32_t> ids(points.size());
    EXPECT_EQ(DbFCreateElemPositions(static_cast<int>(points.size()), type, coords.data(), ids.data()), 0);
    return ids;
  }
  static std::vector<float> sample(const std::vector<std::vector<float>>& points, int nComp) {
    std::vector<float> v;
    for (const auto& p : points)
      for (int c = 0; c < nComp; ++c) v.push_back(field(p.data(), c));
    return v;
  }
};

const float g0 = 0.5f - 0.5f / std::sqrt(3.0f), g1 = 0.5f + 0.5f / std::sqrt(3.0f);

struct Case {
  const char* name;
  int shape, nodes, type, kind;
  std::vector<std::vector<float>> points;
};

// Integration points of every shape mapped to the nodes and the centroid.
TEST_F(DrPatternTest, LinearFieldFromIntegrationPointsIsReproduced) {
  const float a = 2.0f / 3.0f, b = 1.0f / 6.0f;
  const float ta = 0.5854102f, tb = 0.1381966f;
  std::vector<Case> cases = {
      {"quad4", 4, 4, 1, 3, {{g0, g0, 0, 0}, {g1, g0, 0, 0}, {g1, g1, 0, 0}, {g0, g1, 0, 0}}},
      {"quad8", 4, 8, 1, 3, {{g0, g0, 0, 0}, {g1, g0, 0, 0}, {g1, g1, 0, 0}, {g0, g1, 0, 0}}},
      {"bar2", 2, 2, 1, 3, {{g0, 0, 0, 0}, {g1, 0, 0, 0}}},
      {"tri3", 3, 3, 2, 3, {{a, b, b, 0}, {b, a, b, 0}, {b, b, a, 0}}},
      {"tri6", 3, 6, 2, 3, {{a, b, b, 0}, {b, a, b, 0}, {b, b, a, 0}}},
      {"tet4", 5, 4, 3, 3, {{ta, tb, tb, tb}, {tb, ta, tb, tb}, {tb, tb, ta, tb}, {tb, tb, tb, ta}}},
      {"wedge6",
       7,
       6,
       2,
       3,
       {{a, b, b, g0}, {b, a, b, g0}, {b, b, a, g0}, {a, b, b, g1}, {b, a, b, g1}, {b, b, a, g1}}},
  };
  Case hex{"hex8", 8, 8, 1, 3, {}};
  for (float z : {g0, g1})
    for (float y : {g0, g1})
      for (float x : {g0, g1}) hex.points.push_back({x, y, z, 0});
  cases.push_back(hex);
  Case hex20 = hex;
  hex20.name = "hex20";
  hex20.nodes = 20;
  cases.push_back(hex20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int32_t> ids = positions(c.type, c.points);
    DrDataPattern* p = DrPatternFind(c.shape, c.nodes, static_cast<int>(ids.size()), ids.data());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, c.kind);
    for (int nComp : {1, 6}) {
      std::vector<float> values = sample(c.points, nComp);
      p->ArrangeValues(nComp, values.data(), values.data());
      std::vector<float> nodal(static_cast<size_t>(c.nodes) * nComp);
      DrDataPattern* result = nullptr;
      p->MapToNodes(nComp, 0, values.data(), nodal.data(), &result);
      ASSERT_NE(result, nullptr);
      EXPECT_EQ(result->kind, 2);
      const ElemParamPoint* layout = nullptr;
      ASSERT_EQ(ElemTopoNodeLayout(c.shape, c.nodes, &layout), 0);
      for (int n = 0; n < c.nodes; ++n)
        for (int k = 0; k < nComp; ++k) EXPECT_NEAR(nodal[nComp * n + k], field(layout[n], k), 2e-4) << n;
      // The centroid: the mean of the corners' parametric coordinates.
      const int corners[9] = {0, 1, 2, 3, 4, 4, 0, 6, 8};
      float mid[4] = {};
      for (int n = 0; n < corners[c.shape]; ++n)
        for (int i = 0; i < 4; ++i) mid[i] += layout[n][i] / static_cast<float>(corners[c.shape]);
      float centre[6];
      p->MapToCentroid(nComp, 0, values.data(), centre, &result);
      EXPECT_EQ(result->kind, 0);
      for (int k = 0; k < nComp; ++k) EXPECT_NEAR(centre[k], field(mid, k), 2e-4);
    }
  }
}

// Corners of higher-order elements: mid-side nodes get the corners' means,
// so a linear field is reproduced at every node.
TEST_F(DrPatternTest, CornersExtendToAllNodes) {
  const int32_t quadCorners[4] = {0, -1, -2, -3};
  DrDataPattern* p = DrPatternFind(4, 8, 4, quadCorners);
  EXPECT_EQ(p->kind, 1);
  const ElemParamPoint* layout = nullptr;
  ASSERT_EQ(ElemTopoNodeLayout(4, 8, &layout), 0);
  std::vector<float> values;
  for (int n = 0; n < 4; ++n) values.push_back(field(layout[n], 0));
  std::vector<float> nodal(8);
  p->MapToNodes(1, 0, values.data(), nodal.data(), nullptr);
  for (int n = 0; n < 8; ++n) EXPECT_NEAR(nodal[n], field(layout[n], 0), 1e-5) << n;
  // With "Centroid" every node gets the centroid value.
  p->MapToNodes(1, 2, values.data(), nodal.data(), nullptr);
  const float centre = field(p->centroidCoords, 0);
  for (int n = 0; n < 8; ++n) EXPECT_NEAR(nodal[n], centre, 1e-5) << n;
  // A 20-node hexahedron from its corners.
  const int32_t hexCorners[8] = {0, -1, -2, -3, -4, -5, -6, -7};
  DrDataPattern* h = DrPatternFind(8, 20, 8, hexCorners);
  EXPECT_EQ(h->kind, 1);
  ASSERT_EQ(ElemTopoNodeLayout(8, 20, &layout), 0);
  values.clear();
  for (int n = 0; n < 8; ++n) values.push_back(field(layout[n], 0));
  nodal.assign(20, 0.0f);
  h->MapToNodes(1, 0, values.data(), nodal.data(), nullptr);
  for (int n = 0; n < 20; ++n) EXPECT_NEAR(nodal[n], field(layout[n], 0), 1e-5) << n;
}

// Nodal values: the centroid by the shape functions, or the centre node
// itself with "Centroid"; face and edge values; more points than nodes.
TEST_F(DrPatternTest, NodesPatterns) {
  const ElemParamPoint* layout = nullptr;
  ASSERT_EQ(ElemTopoNodeLayout(8, 8, &layout), 0);
  const int32_t ids[9] = {0, -1, -2, -3, -4, -5, -6, -7, -999};
  DrDataPattern* hex = DrPatternFind(8, 8, 8, ids);
  EXPECT_EQ(hex->kind, 2);
  std::vector<float> values;
  for (int n = 0; n < 8; ++n) values.push_back(field(layout[n], 0));
  float centre = 0.0f;
  hex->MapToCentroid(1, 0, values.data(), &centre, nullptr);
  EXPECT_NEAR(centre, field(hex->centroidCoords, 0), 1e-5);
  EXPECT_EQ(hex->GetCentroidValue(1, values.data())[0], centre);
  // Nine points on a quadrilateral of nine nodes: "Centroid" takes node 8.
  const ElemParamPoint* quad9 = nullptr;
  ASSERT_EQ(ElemTopoNodeLayout(4, 9, &quad9), 0);
  const int32_t nineIds[9] = {0, -1, -2, -3, -4, -5, -6, -7, -8};
  DrDataPattern* q = DrPatternFind(4, 9, 9, nineIds);
  EXPECT_EQ(q->kind, 2);
  EXPECT_EQ(q->centroidIndex, 8);
  std::vector<float> nine = {1, 2, 3, 4, 5, 6, 7, 8, 100};
  q->MapToCentroid(1, 2, nine.data(), &centre, nullptr);
  EXPECT_EQ(centre, 100.0f);
  // A ninth point at the centroid of a 4-node quadrilateral: kind 6; its
  // nodes come back as the pure nodes pattern.
  DrDataPattern* q6 = DrPatternFind(4, 4, 5, std::vector<int32_t>{0, -1, -2, -3, -999}.data());
  EXPECT_EQ(q6->kind, 6);
  std::vector<float> five = {1, 2, 3, 4, 9}, four(4);
  DrDataPattern* result = nullptr;
  q6->MapToNodes(1, 0, five.data(), four.data(), &result);
  EXPECT_EQ(result, DrPatternFind(4, 4, 4, std::vector<int32_t>{0, -1, -2, -3}.data()));
  EXPECT_EQ(four, (std::vector<float>{1, 2, 3, 4}));
  q6->MapToCentroid(1, 2, five.data(), &centre, nullptr);
  EXPECT_EQ(centre, 9.0f);
}

// Points arriving out of node order are put into node order.
TEST_F(DrPatternTest, PermutedPointsAndIds) {
  const int32_t ids[4] = {-2, 0, -3, -1};
  DrDataPattern* p = DrPatternFind(4, 4, 4, ids);
  EXPECT_EQ(p->kind, 2);
  std::vector<float> values = {20, 0, 30, 10};
  p->ArrangeValues(1, values.data(), values.data());
  EXPECT_EQ(values, (std::vector<float>{0, 10, 20, 30}));
  EXPECT_EQ(std::vector<int32_t>(p->pointIds, p->pointIds + 4), (std::vector<int32_t>{0, -1, -2, -3}));
  int a[4] = {2, 0, 3, 1}, b[4] = {12, 10, 13, 11};
  p->ArrangeIds(a, b, a, b);
  EXPECT_EQ(std::vector<int>(a, a + 4), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(std::vector<int>(b, b + 4), (std::vector<int>{10, 11, 12, 13}));
}

// Reductions over points that match no mapping, and one-point patterns.
TEST_F(DrPatternTest, CentroidPatternsAndReductions) {
  // Two points of a box with unequal sides: no mapping, kind 4.
  const std::vector<int32_t> ids = positions(1, {{0.2f, 0.4f, 0, 0}, {0.8f, 0.5f, 0, 0}});
  DrDataPattern* p = DrPatternFind(4, 4, 2, ids.data());
  EXPECT_EQ(p->kind, 4);
  const float values[4] = {1, 5, 3, 2};
  float out[2];
  p->MapToCentroid(2, 3, values, out, nullptr);
  EXPECT_EQ(out[0], 3.0f);
  EXPECT_EQ(out[1], 5.0f);
  p->MapToCentroid(2, 4, values, out, nullptr);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], 2.0f);
  DrDataPattern* result = nullptr;
  p->MapToCentroid(2, 1, values, out, &result);
  EXPECT_EQ(out[0], 2.0f);
  EXPECT_EQ(out[1], 3.5f);
  EXPECT_EQ(result->kind, 0);
  std::vector<float> nodal(8);
  p->MapToNodes(2, 1, values, nodal.data(), &result);
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(nodal[2 * n], 2.0f);
    EXPECT_EQ(nodal[2 * n + 1], 3.5f);
  }
  EXPECT_EQ(result->kind, 2);
  // One point: the centroid pattern; copies.
  const int32_t one[1] = {-999};
  DrDataPattern* c = DrPatternFind(8, 8, 1, one);
  EXPECT_EQ(c->kind, 0);
  EXPECT_EQ(c->pointCoords[0], 0.5f);
  const float v[3] = {1, 2, 3};
  float copy[3];
  c->MapToCentroid(3, 0, v, copy, &result);
  EXPECT_EQ(result, c);
  EXPECT_EQ(copy[2], 3.0f);
  EXPECT_EQ(c->GetCentroidValue(3, v), v);
  std::vector<float> at(24);
  DrDataPattern* target = DrPatternFind(8, 8, 8, std::vector<int32_t>{0, -1, -2, -3, -4, -5, -6, -7}.data());
  c->MapToPattern(3, 0, v, at.data(), target, &result);
  EXPECT_EQ(result, target);
  EXPECT_EQ(at[21], 1.0f);
}

TEST_F(DrPatternTest, RegisterKeepsOnePatternPerKey) {
  const int32_t ids[4] = {0, -1, -2, -3};
  DrDataPattern* a = DrPatternFind(4, 4, 4, ids);
  const int count = DrPatternsItemCount();
  const int32_t same[4] = {0, -1, -2, -3};
  EXPECT_EQ(DrPatternFind(4, 4, 4, same), a);
  EXPECT_EQ(DrPatternsItemCount(), count);
  EXPECT_EQ(DrPatternForNodes(a->key), a);
  EXPECT_EQ(DrPatternForCorners(a->key), a);
  EXPECT_EQ(DrPatternsMaxDataCount(), 4);
  const int32_t other[4] = {0, -1, -3, -2};
  EXPECT_NE(DrPatternFind(4, 4, 4, other), a);
  // The first differing byte: 0xFD (-3) against 0xFE (-2).
  EXPECT_LT(DrPtnKeyCompare(DrPtnKeyMake(4, 4, 4, other), DrPtnKeyMake(4, 4, 4, ids)), 0);
  EXPECT_LT(DrPtnKeyCompare(DrPtnKeyMake(3, 4, 4, other), DrPtnKeyMake(4, 4, 4, ids)), 0);
  const std::string path = "/tmp/drpattern_dump_" + std::to_string(getpid()) + ".txt";
  ASSERT_EQ(DrPatternsDump(path.c_str(), "Overwrite"), 0);
  std::FILE* f = std::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char line[256];
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_EQ(std::string(line), "  Pattern bush Dump: itemCount = 2, maxDataCount=4\n");
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_EQ(std::string(line), "  Pattern Key: elemShape=4, nodeCount=4, dataCount=4\n");
  ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
  EXPECT_EQ(std::string(line), " elemPosIds=  0  -1  -3  -2 \n");
  std::fclose(f);
  std::remove(path.c_str());
  EXPECT_EQ(DrPatternsDump(nullptr, "NewFile"), DR_STS_PATTERN_DUMP_OUTPUT);
  // Dummy patterns: one per shape and node count, whatever the points.
  DrDataPattern* dummy = DrDummyPatternGet(DrPtnKeyMake(4, 4, 4, ids));
  EXPECT_EQ(dummy->kind, 7);
  EXPECT_EQ(dummy->pointCount, 4);
  EXPECT_EQ(DrDummyPatternGet(DrPtnKeyMake(4, 4, 2, other)), dummy);
  EXPECT_NE(DrDummyPatternGet(DrPtnKeyMake(4, 8, 4, ids)), dummy);
  DrPatternsClear();
  EXPECT_EQ(DrPatternsItemCount(), 0);
  EXPECT_EQ(DrPatternsMaxDataCount(), 0);
}

}  // namespace

namespace {

// Edges of an 8-node quadrilateral (0-based nodes 0, 4, 1 on edge 0) and
// faces of a hexahedron, as the element topologies of the model give them.
TEST_F(DrPatternTest, EdgeAndFaceValues) {
  const int32_t nodeIds[8] = {0, -1, -2, -3, -4, -5, -6, -7};
  DrDataPattern* quad8 = DrPatternFind(4, 8, 8, nodeIds);
  ASSERT_EQ(quad8->kind, 2);
  const float values[8] = {0, 1, 2, 3, 10, 11, 12, 13};
  int count = 0;
  const float* edge = quad8->GetEdgeNodeValues(0, 1, values, &count);
  ASSERT_NE(edge, nullptr);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(edge[0], 0.0f);
  EXPECT_EQ(edge[1], 10.0f);
  EXPECT_EQ(edge[2], 1.0f);
  EXPECT_NEAR(quad8->GetEdgeAverage(0, 1, values)[0], 11.0f / 3.0f, 1e-6);
  float withNull[8];
  std::copy(values, values + 8, withNull);
  UtlSetNullReal(&withNull[4]);
  EXPECT_EQ(quad8->GetEdgeNodeValues(0, 1, withNull, &count), nullptr);
  // Corner values: the mid-side node is the corners' mean.
  DrDataPattern* corners = DrPatternFind(4, 8, 4, nodeIds);
  ASSERT_EQ(corners->kind, 1);
  edge = corners->GetEdgeNodeValues(1, 1, values, &count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(edge[0], 1.0f);
  EXPECT_NEAR(edge[1], 1.5f, 1e-6);
  EXPECT_EQ(edge[2], 2.0f);
  // A centroid pattern gives its value at each node.
  const int32_t centre[1] = {DR_PTN_CENTROID_ID};
  DrDataPattern* one = DrPatternFind(4, 8, 1, centre);
  const float seven = 7.0f;
  edge = one->GetEdgeNodeValues(2, 1, &seven, &count);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(edge[2], 7.0f);
  EXPECT_EQ(one->GetEdgeAverage(2, 1, &seven), &seven);
}

}  // namespace

namespace {

std::string dumpOf(DrDataPattern* p, int nComp, const float* values) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&text, &size);
  p->Dump(f, -1, nComp, values);
  std::fclose(f);
  std::string s(text, size);
  std::free(text);
  return s;
}

// Shape-function interpolation and the dumps of nodes, corners and centroid
// patterns (an element outside the index prints as 0).
TEST_F(DrPatternTest, InterpolateAndDumps) {
  const int32_t ids[4] = {0, -1, -2, -3};
  DrDataPattern* quad = DrPatternFind(4, 4, 4, ids);
  const float nodal[4] = {0, 1, 3, 2};  // bilinear: u + 2v at (u, v)
  const float at[4] = {0.25f, 0.5f, 0, 0};
  float out = 0;
  quad->Interpolate(at, 1, nodal, &out);
  EXPECT_NEAR(out, 1.25f, 1e-6);
  const float two[2] = {1.5f, -2.0f};
  const int32_t one[1] = {DR_PTN_CENTROID_ID};
  EXPECT_EQ(dumpOf(DrPatternFind(4, 4, 1, one), 2, two),
            "EID= 0      , Shape= 0 , NNode= 0    Centroid Values= 1.500000e+00, -2.000000e+00\n");
  const std::string nodes = dumpOf(quad, 1, nodal);
  EXPECT_EQ(nodes.substr(0, nodes.find('\n') + 1), "EID= 0      , Shape= 0 , NNode= 0 , NData= 4  \n");
  EXPECT_NE(nodes.find("   NID= 0      , EPID= -2  : 1.000e+00, 1.000e+00, 0.000e+00, 0.000e+00   Node Values= "
                       "3.000000e+00\n"),
            std::string::npos);
  const int32_t eight[8] = {0, -1, -2, -3, -4, -5, -6, -7};
  const std::string corners = dumpOf(DrPatternFind(4, 8, 4, eight), 1, nodal);
  EXPECT_NE(corners.find("   Corner Values= 2.000000e+00\n"), std::string::npos);
}

}  // namespace

namespace {

// Every (shape, node count) of the element library with a node layout: a
// linear field sampled at the integration points, at the corners and at the
// nodes is mapped to the nodes and to the centroid and compared with the
// field's own values there (the centroid: the mean of the corners'
// parametric coordinates).
TEST_F(DrPatternTest, EveryTopologyMapsLinearFieldsBetweenLayouts) {
  const float a = 2.0f / 3.0f, b = 1.0f / 6.0f;
  const float ta = 0.5854102f, tb = 0.1381966f;
  std::vector<std::vector<float>> gauss[9];
  gauss[2] = {{g0, 0, 0, 0}, {g1, 0, 0, 0}};
  gauss[3] = {{a, b, b, 0}, {b, a, b, 0}, {b, b, a, 0}};
  gauss[4] = {{g0, g0, 0, 0}, {g1, g0, 0, 0}, {g1, g1, 0, 0}, {g0, g1, 0, 0}};
  gauss[5] = {{ta, tb, tb, tb}, {tb, ta, tb, tb}, {tb, tb, ta, tb}, {tb, tb, tb, ta}};
  gauss[7] = {{a, b, b, g0}, {b, a, b, g0}, {b, b, a, g0}, {a, b, b, g1}, {b, a, b, g1}, {b, b, a, g1}};
  for (float z : {g0, g1})
    for (float y : {g0, g1})
      for (float x : {g0, g1}) gauss[8].push_back({x, y, z, 0});
  const int positionType[9] = {0, 0, 1, 2, 1, 3, 0, 2, 1};
  const int corners[9] = {0, 1, 2, 3, 4, 4, 0, 6, 8};
  const int topologies[][2] = {{2, 2},  {2, 3},  {2, 4},  {3, 3},  {3, 4},  {3, 6},  {3, 7},  {3, 9},
                               {3, 10}, {3, 13}, {4, 4},  {4, 5},  {4, 8},  {4, 9},  {4, 12}, {4, 16},
                               {5, 4},  {5, 10}, {5, 16}, {7, 6},  {7, 15}, {7, 18}, {7, 24}, {8, 8},
                               {8, 9},  {8, 20}, {8, 21}, {8, 26}, {8, 27}, {8, 32}, {8, 64}};
  int tested = 0;
  for (const auto& t : topologies) {
    const int shape = t[0], nodes = t[1];
    SCOPED_TRACE(std::to_string(shape) + "/" + std::to_string(nodes));
    const ElemParamPoint* layout = nullptr;
    if (ElemTopoNodeLayout(shape, nodes, &layout) != 0) continue;
    ++tested;
    float mid[4] = {};
    for (int n = 0; n < corners[shape]; ++n)
      for (int i = 0; i < 4; ++i) mid[i] += layout[n][i] / static_cast<float>(corners[shape]);
    std::vector<std::vector<float>> nodePoints, cornerPoints;
    for (int n = 0; n < nodes; ++n) nodePoints.push_back({layout[n][0], layout[n][1], layout[n][2], layout[n][3]});
    cornerPoints.assign(nodePoints.begin(), nodePoints.begin() + corners[shape]);
    std::vector<int32_t> nodeIds(static_cast<size_t>(nodes));
    for (int n = 0; n < nodes; ++n) nodeIds[static_cast<size_t>(n)] = -n;
    struct Layout {
      const char* name;
      DrDataPattern* pattern;
      const std::vector<std::vector<float>>* points;
    };
    const std::vector<int32_t> gaussIds = positions(positionType[shape], gauss[shape]);
    const Layout layouts[] = {
        {"integration points", DrPatternFind(shape, nodes, static_cast<int>(gaussIds.size()), gaussIds.data()),
         &gauss[shape]},
        {"corners", DrPatternFind(shape, nodes, corners[shape], nodeIds.data()), &cornerPoints},
        {"nodes", DrPatternFind(shape, nodes, nodes, nodeIds.data()), &nodePoints},
    };
    for (const Layout& l : layouts) {
      SCOPED_TRACE(l.name);
      ASSERT_NE(l.pattern, nullptr);
      for (int nComp : {1, 6}) {
        std::vector<float> values = sample(*l.points, nComp);
        l.pattern->ArrangeValues(nComp, values.data(), values.data());
        std::vector<float> nodal(static_cast<size_t>(nodes) * nComp);
        DrDataPattern* result = nullptr;
        l.pattern->MapToNodes(nComp, 0, values.data(), nodal.data(), &result);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->pointCount, nodes);
        for (int n = 0; n < nodes; ++n)
          for (int k = 0; k < nComp; ++k) EXPECT_NEAR(nodal[nComp * n + k], field(layout[n], k), 5e-4) << n;
        float centre[6];
        l.pattern->MapToCentroid(nComp, 0, values.data(), centre, &result);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->kind, 0);
        for (int k = 0; k < nComp; ++k) EXPECT_NEAR(centre[k], field(mid, k), 5e-4);
      }
    }
  }
  // All but the 10-node triangle, whose node order has no layout.
  EXPECT_EQ(tested, 30);
}

}  // namespace
