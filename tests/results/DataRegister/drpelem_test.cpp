// Visualisation grids of p-elements: lattice numbering, faces, edges and
// vertices worked by hand; interpolation of fields linear in the parametric
// coordinates; the p-element patterns' gathers, node maps and locations on a
// two-quadrilateral model.
#include "results/DataRegister/drpelem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "fem/shapefn.h"
#include "results/DataRegister/drobject.h"
#include "tests/results/DataRegister/drresultsmodel.h"
#include "utilities/strings/utltime.h"

namespace {

DrPElemVGPattern* newGrid(int shape, int r, int s, int t) {
  auto* g = new DrPElemVGPattern();
  const int res[3] = {r, s, t};
  g->Build(shape, res);
  return g;
}

// A field linear in the parametric coordinates of the element library; on
// triangles the third area coordinate follows from the first two (the
// shape's centroid leaves it 0), so it takes no part there.
float linearField(const float* p, int c, int shape = 0) {
  return 2.0f + 3.0f * p[0] - 1.5f * p[1] + (shape == 3 ? 0.0f : 4.0f * p[2]) + 0.5f * p[3] + static_cast<float>(c);
}

std::vector<float> sampleGrid(const DrPElemVGPattern& g, int nComp) {
  std::vector<float> v;
  for (int n = 0; n < g.gridCount; ++n)
    for (int c = 0; c < nComp; ++c) v.push_back(linearField(&g.gridCoords[4 * static_cast<size_t>(n)], c, g.shape));
  return v;
}

TEST(DrPElemGrid, HexahedronAtResolutionTwo) {
  std::unique_ptr<DrPElemVGPattern> g(newGrid(8, 2, 2, 2));
  EXPECT_EQ(g->gridCount, 8);
  EXPECT_EQ(g->dimension, 3);
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ(g->gridIds[n], n);
    EXPECT_FLOAT_EQ(g->gridCoords[4 * n], static_cast<float>(n & 1));
    EXPECT_FLOAT_EQ(g->gridCoords[4 * n + 1], static_cast<float>((n >> 1) & 1));
    EXPECT_FLOAT_EQ(g->gridCoords[4 * n + 2], static_cast<float>((n >> 2) & 1));
  }
  ASSERT_EQ(g->faceCount, 6);
  // Faces s 0, s 1, t 0, r 1, t 1, r 0: grid numbers worked from i + 2j + 4k.
  const std::vector<std::vector<int>> faces = {{0, 1, 4, 5}, {2, 3, 6, 7}, {0, 1, 2, 3},
                                               {1, 3, 5, 7}, {4, 5, 6, 7}, {0, 2, 4, 6}};
  for (int f = 0; f < 6; ++f) {
    int count = 0;
    const int* ids = nullptr;
    const float* coords = nullptr;
    g->GetFaceGrids(f, &count, &ids, &coords);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(std::vector<int>(ids, ids + 4), faces[f]) << f;
  }
  ASSERT_EQ(g->edgeCount, 12);
  const int edges[12][2] = {{0, 1}, {1, 5}, {4, 5}, {0, 4}, {2, 3}, {3, 7},
                            {6, 7}, {2, 6}, {0, 2}, {1, 3}, {5, 7}, {4, 6}};
  for (int e = 0; e < 12; ++e) {
    int count = 0;
    const int* ids = nullptr;
    const float* coords = nullptr;
    g->GetEdgeGrids(e, &count, &ids, &coords);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(ids[0], edges[e][0]) << e;
    EXPECT_EQ(ids[1], edges[e][1]) << e;
  }
  int count = 0;
  const int* ids = nullptr;
  const float* coords = nullptr;
  g->GetVertexGrids(&count, &ids, &coords);
  ASSERT_EQ(count, 8);
  for (int v = 0; v < 8; ++v) EXPECT_EQ(ids[v], v);
  // Out of range: nothing.
  g->GetFaceGrids(6, &count, &ids, &coords);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ids, nullptr);
}

struct ShapeCase {
  int shape, r, s, t;
  int grids, faces, edges, vertices, resR, resS, resT;
};

TEST(DrPElemGrid, CountsPerShape) {
  const ShapeCase cases[] = {
      {2, 5, 2, 2, 5, 0, 1, 2, 5, 1, 1},           {4, 3, 4, 2, 12, 1, 4, 4, 3, 4, 1},
      {3, 3, 2, 7, 6, 1, 3, 3, 3, 3, 1},           {8, 2, 3, 4, 24, 6, 12, 8, 2, 3, 4},
      {7, 3, 2, 2, 12, 5, 9, 6, 3, 3, 2},          {5, 2, 3, 4, 20, 4, 6, 4, 4, 4, 4},
      {8, 10, 10, 10, 1000, 6, 12, 8, 10, 10, 10},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.shape);
    std::unique_ptr<DrPElemVGPattern> g(newGrid(c.shape, c.r, c.s, c.t));
    EXPECT_EQ(g->gridCount, c.grids);
    EXPECT_EQ(g->faceCount, c.faces);
    EXPECT_EQ(g->edgeCount, c.edges);
    EXPECT_EQ(g->vertexCount, c.vertices);
    EXPECT_EQ(g->resolution[0], c.resR);
    EXPECT_EQ(g->resolution[1], c.resS);
    EXPECT_EQ(g->resolution[2], c.resT);
    EXPECT_EQ(static_cast<int>(g->gridIds.size()), c.grids);
  }
}

// The triangle at (3, 2, 7): 3 x 3 with t 1, six grids in (i, j) order
// (0,0), (1,0), (2,0), (0,1), (1,1), (0,2); RR = 1 - i/2 - j/2.
TEST(DrPElemGrid, TriangleNumberingAndEdges) {
  std::unique_ptr<DrPElemVGPattern> g(newGrid(3, 3, 2, 7));
  const int ij[6][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}};
  for (int n = 0; n < 6; ++n) {
    const float* c = &g->gridCoords[4 * n];
    EXPECT_FLOAT_EQ(c[0], 1.0f - ij[n][0] / 2.0f - ij[n][1] / 2.0f);
    EXPECT_FLOAT_EQ(c[1], ij[n][0] / 2.0f);
    EXPECT_FLOAT_EQ(c[2], ij[n][1] / 2.0f);
  }
  // Edges: s 0 -> 0, 1, 2; the slanted edge -> 2, 4, 5; r 0 -> 0, 3, 5.
  const std::vector<std::vector<int>> edges = {{0, 1, 2}, {2, 4, 5}, {0, 3, 5}};
  for (int e = 0; e < 3; ++e) {
    int count = 0;
    const int* ids = nullptr;
    const float* coords = nullptr;
    g->GetEdgeGrids(e, &count, &ids, &coords);
    EXPECT_EQ(std::vector<int>(ids, ids + count), edges[e]) << e;
  }
  int count = 0;
  const int* ids = nullptr;
  const float* coords = nullptr;
  g->GetVertexGrids(&count, &ids, &coords);
  EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{0, 2, 5}));
}

// The tetrahedron at (2, 3, 4) uses 4 everywhere: face 3 holds the ten grids
// with i + j + k = 3 (their first volume coordinate 0).
TEST(DrPElemGrid, TetrahedronSlantedFace) {
  std::unique_ptr<DrPElemVGPattern> g(newGrid(5, 2, 3, 4));
  int count = 0;
  const int* ids = nullptr;
  const float* coords = nullptr;
  g->GetFaceGrids(2, &count, &ids, &coords);
  ASSERT_EQ(count, 10);
  for (int n = 0; n < count; ++n) EXPECT_NEAR(coords[4 * n], 0.0f, 1e-6f);
  // Edge 5 (s 0, i + k = n): four grids with SS = 0 and RR = 0.
  g->GetEdgeGrids(4, &count, &ids, &coords);
  ASSERT_EQ(count, 4);
  for (int n = 0; n < count; ++n) {
    EXPECT_NEAR(coords[4 * n], 0.0f, 1e-6f);
    EXPECT_NEAR(coords[4 * n + 2], 0.0f, 1e-6f);
  }
  g->GetVertexGrids(&count, &ids, &coords);
  ASSERT_EQ(count, 4);
  // (0,0,0), (1,0,0), (0,1,0), (0,0,1): grids 0, 3, 9 and 19.
  EXPECT_EQ(std::vector<int>(ids, ids + 4), (std::vector<int>{0, 3, 9, 19}));
}

TEST(DrPElemGrid, BadResolutionOrShapeLeavesItEmpty) {
  for (const auto& res : std::vector<std::vector<int>>{{1, 3, 3}, {3, 11, 3}, {3, 3, 0}}) {
    std::unique_ptr<DrPElemVGPattern> g(newGrid(8, res[0], res[1], res[2]));
    EXPECT_EQ(g->gridCount, 0);
    EXPECT_TRUE(g->gridIds.empty());
  }
  std::unique_ptr<DrPElemVGPattern> pyramid(newGrid(6, 3, 3, 3));
  EXPECT_EQ(pyramid->gridCount, 0);
  // The set replaces the bad resolution by 3.
  DrPElemVGPatternSet set(11, 2, 2);
  EXPECT_EQ(set.Resolutions()[0], 3);
  EXPECT_EQ(set.GridCount(8), 3 * 2 * 2);
  EXPECT_EQ(set.GridIndexFor(8), 0);
  EXPECT_EQ(set.GridIndexFor(2), 5);
  EXPECT_EQ(set.GridIndexFor(6), -1);
  EXPECT_EQ(set.GridCount(6), 0);
  EXPECT_EQ(set.FaceGridCount(8, 0), 3 * 2);
  EXPECT_EQ(set.FaceGridCount(8, 6), 0);
  EXPECT_EQ(set.EdgeGridCount(3, 1), 3);
  EXPECT_EQ(set.VertexCount(7), 6);
  DrPElemVGPatternSet all(4, 4, 4, 1);
  EXPECT_EQ(all.GridCount(5), 20);
}

// Fields linear in the parametric coordinates are reproduced anywhere in
// the element, also in the cells cut by a slanted face.
TEST(DrPElemGrid, InterpolationReproducesLinearFields) {
  struct Case {
    int shape, r, s, t;
  };
  const Case cases[] = {{2, 5, 2, 2}, {4, 3, 4, 2}, {3, 4, 4, 2}, {8, 3, 4, 5},
                        {7, 3, 3, 4}, {5, 4, 4, 4}, {5, 2, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    std::unique_ptr<DrPElemVGPattern> g(newGrid(c.shape, c.r, c.s, c.t));
    const std::vector<float> values = sampleGrid(*g, 2);
    // Points in the element library's convention, from lattice fractions.
    std::vector<float> points;
    for (float a : {0.0f, 0.13f, 0.37f, 0.5f, 0.71f, 1.0f})
      for (float b : {0.0f, 0.21f, 0.45f, 0.8f})
        for (float d : {0.0f, 0.3f, 0.66f, 1.0f}) {
          float p[4] = {};
          if (c.shape == 2) {
            p[0] = a;
          } else if (c.shape == 4 || c.shape == 8) {
            p[0] = a;
            p[1] = b;
            p[2] = c.shape == 8 ? d : 0.0f;
          } else if (c.shape == 3 || c.shape == 7) {
            if (a + b > 1.0f) continue;
            p[0] = 1.0f - a - b;
            p[1] = a;
            p[2] = b;
            p[3] = c.shape == 7 ? d : 0.0f;
          } else {
            if (a + b + d > 1.0f) continue;
            p[0] = 1.0f - a - b - d;
            p[1] = a;
            p[2] = b;
            p[3] = d;
          }
          points.insert(points.end(), p, p + 4);
        }
    const int n = static_cast<int>(points.size() / 4);
    std::vector<float> out(2 * static_cast<size_t>(n));
    g->Interpolate(2, values.data(), n, points.data(), out.data());
    for (int k = 0; k < n; ++k)
      for (int comp = 0; comp < 2; ++comp)
        EXPECT_NEAR(out[2 * k + comp], linearField(&points[4 * k], comp, c.shape), 2e-5f) << k;
  }
  // A bar of resolution 5 at c0 = 1: grid 4's value.
  std::unique_ptr<DrPElemVGPattern> bar(newGrid(2, 5, 2, 2));
  const float v[5] = {1, 2, 3, 4, 17};
  const float at[4] = {1, 0, 0, 0};
  float out = 0;
  bar->Interpolate(1, v, 1, at, &out);
  EXPECT_FLOAT_EQ(out, 17.0f);
}

TEST(DrPElemGrid, Dumps) {
  std::unique_ptr<DrPElemVGPattern> g(newGrid(4, 2, 2, 2));
  testing::internal::CaptureStdout();
  g->DumpSummary();
  g->DumpLattice();
  g->DumpEdges();
  g->DumpVertices();
  const std::string text = testing::internal::GetCapturedStdout();
  EXPECT_NE(text.find("|          P-Element Data Pattern            |\n"), std::string::npos);
  EXPECT_NE(text.find("Shape Label             : Quadralateral\n"), std::string::npos);
  EXPECT_NE(text.find("Resolution              :    2    2    1\n"), std::string::npos);
  EXPECT_NE(text.find("Total # of View Grids   :    4\n"), std::string::npos);
  EXPECT_NE(text.find("    3     1.0000     1.0000     0.0000     0.0000\n"), std::string::npos);
  EXPECT_NE(text.find("Edge: 4\n"), std::string::npos);
  EXPECT_NE(text.find("Vertices:\n"), std::string::npos);
  std::unique_ptr<DrPElemVGPattern> bad(new DrPElemVGPattern());
  bad->shape = 6;
  testing::internal::CaptureStdout();
  bad->DumpSummary();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Invalid Element shape found: 6\n");
}

class DrPElemPatternTest : public drresults::ResultsModel {};

TEST_F(DrPElemPatternTest, RegisterKeepsOnePatternPerResolution) {
  const int res[3] = {3, 3, 3}, other[3] = {4, 4, 4};
  DrDataPattern* p = DrStvPElemPatternGet(4, 4, 0, 0, res);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(DrStvPElemPatternGet(4, 4, 7, 7, res), p);
  EXPECT_NE(DrStvPElemPatternGet(4, 4, 0, 0, other), p);
  EXPECT_EQ(p->kind, 9);
  EXPECT_EQ(p->pointCount, 9);
  EXPECT_EQ(p->GetGridCount(), 9);
  EXPECT_EQ(p->GetEdgeGridCount(3), 3);
  EXPECT_EQ(p->GetEdgeGridCount(4), 0);
  EXPECT_EQ(p->GetFaceGridCount(0), 9);
  EXPECT_EQ(p->GetVertexCount(), 4);
  EXPECT_EQ(p->centroidIndex, -1);
  EXPECT_GE(DrPatternsMaxDataCount(), 4);
}

// Grid values of a linear field on a quadrilateral and a hexahedron mapped
// to the nodes, the centroid, faces and edges.
TEST_F(DrPElemPatternTest, NodeCentroidAndFaceValues) {
  for (const auto& sn : std::vector<std::pair<int, int>>{{4, 4}, {4, 8}, {8, 8}, {8, 20}, {3, 6}, {5, 10}, {7, 15}}) {
    SCOPED_TRACE(sn.first * 100 + sn.second);
    const int res[3] = {4, 3, 5};
    DrDataPattern* p = DrStvPElemPatternGet(sn.first, sn.second, 0, 0, res);
    auto* pe = dynamic_cast<DrStvPElemPattern*>(p);
    ASSERT_NE(pe, nullptr);
    const std::vector<float> values = sampleGrid(pe->grid, 3);
    std::vector<float> nodal(3 * static_cast<size_t>(sn.second));
    DrDataPattern* result = nullptr;
    p->MapToNodes(3, 0, values.data(), nodal.data(), &result);
    EXPECT_EQ(result, DrPatternForNodes(p->key));
    const ElemParamPoint* layout = nullptr;
    ASSERT_EQ(ElemTopoNodeLayout(sn.first, sn.second, &layout), 0);
    for (int n = 0; n < sn.second; ++n)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(nodal[3 * n + c], linearField(layout[n], c, sn.first), 2e-5f) << n;
    const float* centre = p->GetCentroidValue(3, values.data());
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(centre[c], linearField(p->centroidCoords, c, sn.first), 2e-5f);
    const float* en = p->GetElementNodeValues(values.data(), 0, 3);
    ASSERT_NE(en, nullptr);
    for (int n = 0; n < sn.second; ++n) EXPECT_NEAR(en[3 * n], linearField(layout[n], 0, sn.first), 2e-5f);
    // "Centroid": every node receives the nodal values' centroid value.
    p->MapToNodes(3, 2, values.data(), nodal.data(), &result);
    for (int n = 1; n < sn.second; ++n) EXPECT_FLOAT_EQ(nodal[3 * n], nodal[0]);
  }
}

TEST_F(DrPElemPatternTest, GridGathersAndMissingValues) {
  const int res[3] = {3, 3, 3};
  DrDataPattern* p = DrStvPElemPatternGet(4, 4, 0, 0, res);
  // Grid g of the 3 x 3 quadrilateral carries (g, 10 g).
  std::vector<float> values;
  for (int g = 0; g < 9; ++g) values.insert(values.end(), {static_cast<float>(g), 10.0f * g});
  int count = 0;
  const float* row = p->GetGridValue(4, 2, &count, values.data());
  EXPECT_EQ(count, 9);
  ASSERT_NE(row, nullptr);
  EXPECT_FLOAT_EQ(row[1], 40.0f);
  EXPECT_EQ(p->GetGridValue(9, 2, &count, values.data()), nullptr);
  const float* all = p->GetGridValues(2, &count, values.data());
  ASSERT_NE(all, nullptr);
  EXPECT_FLOAT_EQ(all[2 * 8], 8.0f);
  // Edge 2 (r 1): grids 2, 5, 8.
  const float* edge = p->GetEdgeGridValues(1, 2, &count, values.data());
  ASSERT_EQ(count, 3);
  EXPECT_FLOAT_EQ(edge[0], 2.0f);
  EXPECT_FLOAT_EQ(edge[2], 5.0f);
  EXPECT_FLOAT_EQ(edge[4], 8.0f);
  const float* vertices = p->GetVertexValues(2, &count, values.data());
  ASSERT_EQ(count, 4);
  EXPECT_FLOAT_EQ(vertices[0], 0.0f);
  EXPECT_FLOAT_EQ(vertices[2], 2.0f);
  EXPECT_FLOAT_EQ(vertices[4], 6.0f);
  EXPECT_FLOAT_EQ(vertices[6], 8.0f);
  const float* mean = p->GetFaceGridAverage(0, 2, values.data());
  ASSERT_NE(mean, nullptr);
  EXPECT_FLOAT_EQ(mean[0], 4.0f);
  EXPECT_FLOAT_EQ(mean[1], 40.0f);
  // A missing value on edge 2 makes its gather fail, not the others.
  UtlSetNullReal(&values[2 * 5]);
  EXPECT_EQ(p->GetEdgeGridValues(1, 2, &count, values.data()), nullptr);
  EXPECT_NE(p->GetEdgeGridValues(0, 2, &count, values.data()), nullptr);
  EXPECT_EQ(p->GetFaceGridAverage(0, 2, values.data()), nullptr);
  // Patterns without a grid answer nothing.
  DrDataPattern* nodes = DrPatternForNodes(p->key);
  EXPECT_EQ(nodes->GetGridCount(), 0);
  EXPECT_EQ(nodes->GetGridValues(2, &count, values.data()), nullptr);
}

// Element 1 spans (0, 0) to (2, 2), element 2 (2, 0) to (4, 2): grid (i, j)
// of a 3 x 3 grid lies at (i, j) and (2 + i, j).
TEST_F(DrPElemPatternTest, GridLocationsInTheModel) {
  const int res[3] = {3, 3, 3};
  DrDataPattern* p = DrStvPElemPatternGet(4, 4, 0, 0, res);
  const FEMIndex* x = FEMIndexGet();
  ASSERT_NE(x, nullptr);
  for (int pos = 0; pos < 2; ++pos) {
    const int id = x->elemIds[static_cast<size_t>(pos)];
    for (int g = 0; g < 9; ++g) {
      float at[3];
      p->GetGridLocation(pos, g, at);
      EXPECT_NEAR(at[0], (id == 2 ? 2.0f : 0.0f) + static_cast<float>(g % 3), 1e-5f);
      EXPECT_NEAR(at[1], static_cast<float>(g / 3), 1e-5f);
      EXPECT_NEAR(at[2], 0.0f, 1e-6f);
    }
    int count = 0;
    const int* ids = nullptr;
    const float* coords = nullptr;
    p->GetGrids(&count, &ids, &coords);
    std::vector<float> points(3 * static_cast<size_t>(count), -1.0f);
    p->GetPointLocations(count, pos, coords, points.data());
    EXPECT_NEAR(points[3 * 8], (id == 2 ? 4.0f : 2.0f), 1e-5f);
    EXPECT_NEAR(points[3 * 8 + 1], 2.0f, 1e-5f);
  }
}

// Element 1 (nodes 1 2 5 4) carries grid values (g, 10 g) on a 3 x 3 grid,
// grid (i, j) at grid number 3 j + i: node slot k lies on the grid corner
// 0, 2, 8, 6, so node 5 (slot 2) has (8, 80). Node 3 is not one of its
// nodes; before any element call, and with a missing grid value, there is
// no value.
TEST_F(DrPElemPatternTest, NodeValueOfTheElementLastNamed) {
  const int res[3] = {3, 3, 3};
  DrDataPattern* p = DrStvPElemPatternGet(4, 4, 0, 0, res);
  std::vector<float> values;
  for (int g = 0; g < 9; ++g) values.insert(values.end(), {static_cast<float>(g), 10.0f * g});
  const int e1 = FEMIndexElemPosition(1);
  const struct {
    int node;
    float first;
  } cases[] = {{1, 0.0f}, {2, 2.0f}, {5, 8.0f}, {4, 6.0f}};
  ASSERT_NE(p->GetElementNodeValues(values.data(), e1, 2), nullptr);
  for (const auto& c : cases) {
    const float* v = p->GetNodeValue(FEMIndexNodePosition(c.node), 2, values.data());
    ASSERT_NE(v, nullptr) << c.node;
    EXPECT_NEAR(v[0], c.first, 1e-5f) << c.node;
    EXPECT_NEAR(v[1], 10.0f * c.first, 1e-4f) << c.node;
  }
  EXPECT_EQ(p->GetNodeValue(FEMIndexNodePosition(3), 2, values.data()), nullptr);
  // Element 2 (nodes 2 3 6 5) named through a grid location: node 3 is its
  // slot 1, node 1 none of its.
  float at[3];
  p->GetGridLocation(FEMIndexElemPosition(2), 0, at);
  const float* v3 = p->GetNodeValue(FEMIndexNodePosition(3), 2, values.data());
  ASSERT_NE(v3, nullptr);
  EXPECT_NEAR(v3[0], 2.0f, 1e-5f);
  EXPECT_EQ(p->GetNodeValue(FEMIndexNodePosition(1), 2, values.data()), nullptr);
  UtlSetNullReal(&values[2 * 4]);
  EXPECT_EQ(p->GetNodeValue(FEMIndexNodePosition(3), 2, values.data()), nullptr);
  // Patterns without a grid have no node values.
  EXPECT_EQ(DrPatternForNodes(p->key)->GetNodeValue(FEMIndexNodePosition(1), 2, values.data()), nullptr);
}

TEST_F(DrPElemPatternTest, DumpWritesEveryGrid) {
  const int res[3] = {2, 2, 2};
  DrDataPattern* p = DrStvPElemPatternGet(4, 4, 0, 0, res);
  const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  p->Dump(out, 0, 2, values);
  std::fclose(out);
  const std::string text(buffer, size);
  std::free(buffer);
  EXPECT_EQ(text.find("EID= 1      , Shape= 4 , NNode= 4 , NData= 4 \n"), 0u) << text;
  EXPECT_NE(text.find("   Data Values= 7.000000e+00, 8.000000e+00\n"), std::string::npos);
}

// Grid sums over the model's quadrilaterals; a missing element gives 0.
TEST_F(DrPElemPatternTest, GridSumsOverElements) {
  const int res[3] = {3, 3, 3}, bad[3] = {11, 3, 3};
  const int ids[2] = {1, 2}, missing[2] = {1, 99};
  EXPECT_EQ(DrPElemGridSum(2, res, ids), 18);
  EXPECT_EQ(DrPElemGridCapacity(2, res, ids), 18);
  EXPECT_EQ(DrPElemGridSum(2, bad, ids), 18);
  EXPECT_EQ(DrPElemGridSum(2, res, missing), 0);
  EXPECT_EQ(DrPElemGridSum(0, res, ids), 0);
}

// A PElement:2 object: made by the factory, its grid queries per element,
// its table kind, a clone and a data list resized to the grids of a list.
TEST_F(DrPElemPatternTest, PElementObject) {
  const int res[3] = {3, 3, 3};
  std::vector<float> values;
  for (int e = 0; e < 2; ++e)
    for (int g = 0; g < 9; ++g) values.push_back(10.0f * e + g);
  const int offsets[2] = {0, 9};
  DrDataPattern* p = DrStvPElemPatternGet(4, 4, 0, 0, res);
  DrDataPattern* patterns[2] = {p, p};
  std::unique_ptr<DrDataObject> o(DrNewDataObject(5, 0, 0, nullptr, elems_.get(), nullptr, elems_.get(), 18,
                                                  values.data(), nullptr, nullptr, offsets, patterns));
  auto* pe = dynamic_cast<DrPElementObject*>(o.get());
  ASSERT_NE(pe, nullptr);
  EXPECT_EQ(pe->dataLocation, 5);
  EXPECT_EQ(pe->GetLocationClass(), 1);
  const int second = FEMIndexGet()->elemIds[1] == 2 ? 1 : 0;
  int count = 0;
  const float* edge = pe->GetEdgeGridValues(second, 1, &count);
  ASSERT_NE(edge, nullptr);
  ASSERT_EQ(count, 3);
  EXPECT_FLOAT_EQ(edge[2], 18.0f);
  const float* grid = pe->GetGridValue(second, 4, &count);
  ASSERT_NE(grid, nullptr);
  EXPECT_FLOAT_EQ(grid[0], 14.0f);
  const float* mean = pe->GetFaceGridAverage(second, 0);
  ASSERT_NE(mean, nullptr);
  EXPECT_FLOAT_EQ(mean[0], 14.0f);
  EXPECT_EQ(pe->GetGridValues(-1, &count), nullptr);
  float blocks[4] = {};
  int copied = 0;
  pe->GatherGridValueBlocks(second, 8, 4, blocks, &copied);
  EXPECT_EQ(copied, 1);
  EXPECT_FLOAT_EQ(blocks[0], 18.0f);
  int kind = 0, code = 0;
  pe->GetTableKind(&kind, &code);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(code, 4);
  std::unique_ptr<DrDataObject> copy(pe->Clone(1));
  ASSERT_NE(dynamic_cast<DrPElementObject*>(copy.get()), nullptr);
  EXPECT_EQ(copy->dataLocation, 5);
  EXPECT_FLOAT_EQ(copy->GetEntityData(second)[4], 14.0f);
  std::unique_ptr<FEMEntityList> one(ElemEntityListNew());
  const int id = 2;
  ASSERT_EQ(one->AddIds(1, &id, nullptr), 0);
  EXPECT_EQ(pe->ResizeForList(one.get()), 1);
  EXPECT_EQ(pe->valueCount, 9);
}

}  // namespace
