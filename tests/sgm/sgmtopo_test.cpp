// Topology queries over geometry records whose lists are written by hand.
#include "sgm/sgmtopo.h"

#include <algorithm>
#include <vector>

#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "utilities/memory/mem.h"

namespace {

using namespace geomtest;

class SgmTopoTest : public GeomSession {};

// The curve's point list is written by hand, so the cases cover list lengths that matter: empty
// gives zeros, one point is both start and end, two are start and end in list order. Three points
// fail with -1, yet the count still reports 3 while both ends are zeroed.
TEST_F(SgmTopoTest, EdgeVertices) {
  const int a = makePoint(0, 0, 0), b = makePoint(1, 0, 0), c = makePoint(2, 0, 0);
  struct Case {
    std::vector<int32_t> vertices;
    int status, count, start, end;
  };
  const Case cases[] = {{{}, 0, 0, 0, 0}, {{a}, 0, 1, a, a}, {{a, b}, 0, 2, a, b}, {{a, b, c}, -1, 3, 0, 0}};
  for (const Case& k : cases) {
    const int curve = makeCurve(0);
    setList(1, curve, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, k.vertices);
    // Seeded with -9, a value no case expects, so a zero result shows that the query wrote it.
    int count = -9, start = -9, end = -9;
    EXPECT_EQ(SgmDbGetEdgeVertexCount(curve, &count, &start, &end), k.status);
    EXPECT_EQ(count, k.count);
    EXPECT_EQ(start, k.start);
    EXPECT_EQ(end, k.end);
    EXPECT_EQ(SgmDbGetEdgeVertexIds(curve, &start, &end), k.status);
  }
  int start = 0, end = 0;
  EXPECT_NE(SgmDbGetEdgeVertexIds(999, &start, &end), 0);
}

// A solid made with a negative label counts as hidden. Of the two solids in the face's list,
// labels -3 and 5, just the second is reported.
TEST_F(SgmTopoTest, SolidsAboveASurfaceCountOnlyVisibleOnes) {
  int p[4];
  for (int i = 0; i < 4; ++i) p[i] = makePoint(static_cast<float>(i), 0, 0);
  const int senses[4] = {0, 0, 0, 0};
  const int face = quadFace(p, senses), other = quadFace(p, senses);
  RecordKey k1{0, 0}, k2{0, 0}, k3{0, 0};
  const int visible = makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 5, 2002, {}, &k1);
  const int hidden = makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, -3, 2002, {}, &k2);
  const int stranger = makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 6, 2002, {}, &k3);
  // The face is listed twice by the visible solid: the last entry's
  // orientation is the one reported.
  setItems(k1, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {face, 1, 2, other, 1, 0, face, 1, 5});
  setItems(k2, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {face, 1, 3});
  setItems(k3, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {other, 1, 0});
  // The hidden solid comes first, so finding the visible one at index 0 shows that skipped solids
  // leave no gap in the output.
  setList(2, face, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {hidden, visible});

  int count = -1;
  ASSERT_EQ(SgmDbCountUpperTopology(face, &count), 0);
  EXPECT_EQ(count, 1);
  int solids[4] = {}, orientations[4] = {};
  ASSERT_EQ(SgmDbGetUpperTopology(face, 4, solids, orientations), 0);
  EXPECT_EQ(solids[0], visible);
  EXPECT_EQ(orientations[0], 5);
  // One visible solid does not fit into room for none, which is an error here and not a shortened
  // answer.
  EXPECT_EQ(SgmDbGetUpperTopology(face, 0, solids, orientations), SGM_STS_TOPO_TOO_MANY_SOLIDS);

  // A visible solid that does not list the surface among its faces.
  setList(2, face, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {stranger});
  EXPECT_EQ(SgmDbGetUpperTopology(face, 4, solids, orientations), SGM_STS_TOPO_FACE_NOT_LISTED);
}

// A surface with a negative label is still reported when a solid uses it. Here hiddenAlone drops
// out, while hiddenUsed stays because it has a solid in its list, which makes the count 2.
TEST_F(SgmTopoTest, SurfacesAboveAnEdge) {
  const int curve = makeCurve(0);
  const int labelled = makeSurface(4), hiddenUsed = makeSurface(-2), hiddenAlone = makeSurface(-7);
  RecordKey key{0, 0};
  const int solid = makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 9, 2002, {}, &key);
  setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {hiddenUsed, 1, 0});
  setList(2, hiddenUsed, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {solid});
  setList(1, curve, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {hiddenAlone, labelled, hiddenUsed});
  int count = 0;
  ASSERT_EQ(SgmDbCountSurfacesOfEdge(curve, &count), 0);
  EXPECT_EQ(count, 2);
  int ids[3] = {0, 0, 0};
  // The result keeps the order of the curve's list with hiddenAlone left out, and the third slot
  // stays 0 because two surfaces qualify.
  ASSERT_EQ(SgmDbGetSurfacesOfEdge(curve, 3, ids), 0);
  EXPECT_EQ(ids[0], labelled);
  EXPECT_EQ(ids[1], hiddenUsed);
  EXPECT_EQ(ids[2], 0);
  int one[1] = {0};
  // Too little room is no error for this query: it fills what it is given, unlike
  // SgmDbGetUpperTopology.
  ASSERT_EQ(SgmDbGetSurfacesOfEdge(curve, 1, one), 0);
  EXPECT_EQ(one[0], labelled);
}

TEST_F(SgmTopoTest, CurvesAtOrBetweenVertices) {
  const int v7 = makePoint(0, 0, 0), v8 = makePoint(1, 0, 0), v9 = makePoint(2, 0, 0), bare = makePoint(3, 0, 0);
  const int c1 = makeCurve(), c2 = makeCurve(), c3 = makeCurve();
  setList(0, v7, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, {c3, c1, c2});
  setList(0, v8, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, {c2, c3});
  setList(0, v9, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, {c1});
  struct Case {
    std::vector<int> ids;
    int status;
    std::vector<int> curves;
  };
  // Two vertices give the curves found in both lists, in the same order whichever vertex comes
  // first. A repeated vertex, {v7, v7}, acts like v7 alone and keeps that vertex's list order.
  // Three ids are refused, with one status when some repeat and another when they all differ.
  const Case cases[] = {
      {{v7, v8}, 0, {c2, c3}},
      {{v8, v7}, 0, {c2, c3}},
      {{v7}, 0, {c3, c1, c2}},
      {{v7, v7}, 0, {c3, c1, c2}},
      {{v8, v9}, 0, {}},
      {{v7, bare}, 0, {}},
      {{}, 0, {}},
      {{v7, v7, v7}, 13000004, {}},
      {{v7, v8, v7}, 13000004, {}},
      {{v7, v8, v9}, 38002530, {}},
  };
  for (const Case& k : cases) {
    int count = -1;
    int* list = nullptr;
    const int n = static_cast<int>(k.ids.size());
    EXPECT_EQ(SgmDbCurvesJoiningVertices(n, k.ids.data(), &count, &list), k.status);
    EXPECT_EQ(std::vector<int>(list, list + count), k.curves);
    // The list belongs to the caller and is released here for the failing and empty cases too.
    MEM_FREE(15, list);
    EXPECT_EQ(SgmDbCountCurvesJoiningVertices(n, k.ids.data(), &count), k.status);
    EXPECT_EQ(count, static_cast<int>(k.curves.size()));
  }
  const int pair[2] = {v7, v8};
  int out[3] = {0, 0, 0};
  // The count is both input and output. Passing 3 when two curves match is refused although the
  // buffer has room; the count is corrected to 2 and the buffer stays untouched. The second call
  // then succeeds with the corrected count.
  int count = 3;
  EXPECT_EQ(SgmDbGetCurvesJoiningVertices(2, pair, &count, out), 13000072);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(SgmDbGetCurvesJoiningVertices(2, pair, &count, out), 0);
  EXPECT_EQ(std::vector<int>(out, out + 2), (std::vector<int>{c2, c3}));
  // Asking for zero curves succeeds even though two join the pair.
  count = 0;
  EXPECT_EQ(SgmDbGetCurvesJoiningVertices(2, pair, &count, out), 0);
}

// The two faces share no corner, so the body has 4 + 4 = 8 vertices. The solid's list names f0
// before f1, and the ids come out in that face order, with the corners of a face in its own order.
TEST_F(SgmTopoTest, BodyAndFaceVertexIds) {
  int p[8];
  for (int i = 0; i < 8; ++i) p[i] = makePoint(static_cast<float>(i), 1, 0);
  const int senses[4] = {0, 0, 0, 0};
  const int bottom[4] = {p[0], p[1], p[2], p[3]}, top[4] = {p[4], p[5], p[6], p[7]};
  const int f0 = quadFace(bottom, senses), f1 = quadFace(top, senses);
  RecordKey key{0, 0};
  const int body = makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 1, 2002, {}, &key);
  setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {f0, 1, 0, f1, 1, 0});
  int count = 0, status = -1;
  EXPECT_EQ(SgmDbGetNumVerticesBody(body, &count, &status), 0);
  EXPECT_EQ(count, 8);
  // Fewer than the body holds: the first ones, nothing written past them.
  std::vector<int> three(4, -5);
  SgmDbGetGBdyVertexIds(body, 3, three.data(), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(three, (std::vector<int>{p[0], p[1], p[2], -5}));
  std::vector<int> all(8, 0);
  SgmDbGetGBdyVertexIds(body, 8, all.data(), &status);
  EXPECT_EQ(all, (std::vector<int>{p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]}));
  // With no room requested, a null buffer is accepted.
  SgmDbGetGBdyVertexIds(body, 0, nullptr, &status);
  EXPECT_EQ(status, 0);

  EXPECT_EQ(SgmDbGetNumVerticesSurface(f1, &count, &status), 0);
  EXPECT_EQ(count, 4);
  // The third slot is a guard: it must still hold -5 after two ids are written.
  std::vector<int> two(3, -5);
  EXPECT_EQ(SgmDbGetGFaceVertexIds(f1, 2, two.data()), 0);
  EXPECT_EQ(two, (std::vector<int>{p[4], p[5], -5}));
  EXPECT_NE(SgmDbGetGFaceVertexIds(9999, 2, two.data()), 0);
}

// An empty request differs by kind: body faces give null with an error status, body edges give
// null with status 0, and face edges give a real list whose array is null and which still has to
// be freed.
TEST(SgmTopoLists, AllocationStatuses) {
  int status = -1;
  EXPECT_EQ(AsmDbAllocBodyFaces(0, &status), nullptr);
  EXPECT_EQ(status, 1001006);
  EXPECT_EQ(AsmDbAllocBodyEdges(0, &status), nullptr);
  EXPECT_EQ(status, 0);
  AsmTopoList* empty = AsmDbAllocFaceEdges(0, &status);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->a, nullptr);
  EXPECT_EQ(AsmDbFreeFaceEdges(empty), 0);
  AsmTopoList* faces = AsmDbAllocBodyFaces(3, &status);
  ASSERT_NE(faces, nullptr);
  EXPECT_EQ(faces->count, 3);
  // Writing the last entry of the three arrays shows that they are separate, usable storage for
  // three faces.
  faces->a[2] = faces->b[2] = faces->c[2] = 1;
  EXPECT_EQ(AsmDbFreeBodyFaces(faces), 0);
  AsmTopoList* edges = AsmDbAllocBodyEdges(2, &status);
  ASSERT_NE(edges, nullptr);
  // Edge lists carry no third array, so c must not be used on them.
  EXPECT_EQ(edges->c, nullptr);
  EXPECT_EQ(AsmDbFreeBodyEdges(edges), 0);
  EXPECT_EQ(AsmDbFreeBodyVertices(nullptr), 0);
}

}  // namespace
