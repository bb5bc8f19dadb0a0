// Geometry topology queries and geometry association of region evaluation.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "db/util/dbcad.h"
#include "regions/eval/RegnGeomAssoc.h"
#include "regions/eval/RegnGeomTopo.h"
#include "regions/util/RegnUtilities.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/geometry/geomlisttest.h"

namespace {

using namespace geomtest;

// Adds to the geometry session a reader for association lists, whose entries alternate between a
// type code and an id.
class RegnGeomTest : public GeomSession {
 protected:
  // Steps through the list two entries at a time, so {3, f, 2, c} becomes {(3, f), (2, c)}. The
  // test on i + 1 keeps the second read inside the list, and an odd last entry is dropped.
  static std::vector<std::pair<int, int>> pairsOf(const RegnIntList& list) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i + 1 < list.getCount(); i += 2) out.emplace_back(list.getItems()[i], list.getItems()[i + 1]);
    return out;
  }
};

TEST_F(RegnGeomTest, FaceVerticesAndSharedCopies) {
  int p[4];
  for (int i = 0; i < 4; ++i) p[i] = makePoint(static_cast<float>(i), 0, 0);
  const int against[4] = {0, 0, 0, 0};
  const int face = quadFace(p, against);
  // The copy lives on the heap so that it outlasts the scoped source below. Its ids are read after
  // the source is destroyed, which holds only if the assignment gave the copy its own hold on
  // them.
  auto* copy = new RegnFaceVertices();
  {
    const RegnFaceVertices vertices(face);
    ASSERT_EQ(vertices.getCount(), 4);
    EXPECT_EQ(std::vector<int>(vertices.getIds(), vertices.getIds() + 4), (std::vector<int>{p[0], p[1], p[2], p[3]}));
    *copy = vertices;
  }
  ASSERT_EQ(copy->getCount(), 4);
  EXPECT_EQ(copy->getIds()[3], p[3]);
  delete copy;
  // No solid was linked to this face, so the count is zero and the id pointer is null.
  const RegnSolidsForSurf solids(face);
  EXPECT_EQ(solids.getCount(), 0);
  EXPECT_EQ(solids.getIds(), nullptr);
}

TEST_F(RegnGeomTest, SolidEdgesVerticesAndTheSolidsOfItsFaces) {
  int p[8];
  for (int i = 0; i < 8; ++i) p[i] = makePoint(static_cast<float>(i), 1, 0);
  const int senses[4] = {0, 0, 0, 0};
  const int bottom[4] = {p[0], p[1], p[2], p[3]}, top[4] = {p[4], p[5], p[6], p[7]};
  const int f0 = quadFace(bottom, senses), f1 = quadFace(top, senses);
  RecordKey key{0, 0};
  const int solid = makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 0, 2002, {}, &key);
  // Each face takes three entries in the solid's list, its id followed by 1 and 0, so two faces
  // make six entries.
  setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {f0, 1, 0, f1, 1, 0});
  // The link from face to solid is a separate list from the one above. It is set for f0 alone, the
  // face that RegnSolidsForSurf is asked about below.
  setList(2, f0, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {solid});
  // The two faces have no point in common, so the solid has 4 + 4 = 8 edges and 8 vertices. Index
  // 4 is then the first vertex of the second face, p[4].
  EXPECT_EQ(RegnBodyEdges(solid).getCount(), 8);
  const RegnBodyVertices vertices(solid);
  ASSERT_EQ(vertices.getCount(), 8);
  EXPECT_EQ(vertices.getIds()[4], p[4]);
  const RegnSolidsForSurf solids(f0);
  ASSERT_EQ(solids.getCount(), 1);
  EXPECT_EQ(solids.getIds()[0], solid);
}

TEST_F(RegnGeomTest, SurfaceAssociationListsItsEdgesAndVertices) {
  int p[4];
  for (int i = 0; i < 4; ++i) p[i] = makePoint(static_cast<float>(i), 2, 0);
  const int against[4] = {0, 0, 0, 0};
  int curves[4];
  const int face = quadFace(p, against, 1001, curves);
  RegnIntList list;
  ASSERT_EQ(RegnGetGeomAssocToSurface(face, &list.getIntList()), 0);
  // The comparison fixes the order as well as the content: the surface itself (type 3), its edge
  // curves (type 2) in the order quadFace returned them, then the vertices (type 1).
  const std::vector<std::pair<int, int>> expected = {{3, face},      {2, curves[0]}, {2, curves[1]},
                                                     {2, curves[2]}, {2, curves[3]}, {1, p[0]},
                                                     {1, p[1]},      {1, p[2]},      {1, p[3]}};
  EXPECT_EQ(pairsOf(list), expected);
  // An edge curve that is also a hard curve of its surface is listed twice.
  unsigned char data[16] = {};
  // The hard geometry call uses type codes one lower than the association list: the surface is 2
  // here and 3 there, a curve 1 here and 2 there.
  ASSERT_EQ(mDbAddEntityHardGeom(2, face, 1, curves[1], data), 0);
  RegnIntList again;
  ASSERT_EQ(LbcGetGeomAssocToSurface(face, &again.getIntList()), 0);
  int twice = 0;
  for (const auto& pr : pairsOf(again)) twice += pr == std::make_pair(2, curves[1]) ? 1 : 0;
  EXPECT_EQ(twice, 2);
}

TEST_F(RegnGeomTest, CurveAssociationFollowsHardCurvesOneLevel) {
  const int a = makePoint(0, 0, 0), b = makePoint(1, 0, 0), hp = makePoint(0.5f, 0, 0), deep = makePoint(0.7f, 0, 0);
  const int curve = makeCurve(0), hard = makeCurve(0), hardOfHard = makeCurve(0);
  setList(1, curve, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {a, b});
  unsigned char data[16] = {};
  // Builds the chain curve, hard, hardOfHard, with the point hp on the second and deep on the
  // third. The expected list takes hard and its point hp but stops there, so hardOfHard and deep
  // are absent; the curve's own end points come last.
  ASSERT_EQ(mDbAddEntityHardGeom(1, curve, 1, hard, data), 0);
  ASSERT_EQ(mDbAddEntityHardGeom(1, hard, 0, hp, data), 0);
  ASSERT_EQ(mDbAddEntityHardGeom(1, hard, 1, hardOfHard, data), 0);
  ASSERT_EQ(mDbAddEntityHardGeom(1, hardOfHard, 0, deep, data), 0);
  RegnIntList list;
  ASSERT_EQ(RegnGetGeomAssocToCurve(curve, &list.getIntList()), 0);
  const std::vector<std::pair<int, int>> expected = {{2, curve}, {2, hard}, {1, hp}, {1, a}, {1, b}};
  EXPECT_EQ(pairsOf(list), expected);
}

TEST(RegnIntArrayContainsTest, FirstEntriesOnly) {
  const int values[] = {4, 7, 9};
  // The second argument limits the search: 9 stands at index 2, so it is missed when two entries
  // are searched, and a count of 0 finds nothing.
  EXPECT_EQ(RegnIntArrayContains(7, 3, values), 1);
  EXPECT_EQ(RegnIntArrayContains(9, 2, values), 0);
  EXPECT_EQ(RegnIntArrayContains(4, 0, values), 0);
}

// A 2 x 2 quad mesh (grid nodes 1..9) on a four-sided surface.
class RegnUnassocTest : public femtest::FemSession {
 protected:
  // The order matters: the elements made last refer to the topology, the surface and the grid
  // nodes, so these must exist first.
  void SetUp() override {
    FemSession::SetUp();
    // A four-node quadrilateral with its edges.
    const int edges[] = {1, 2, 2, 3, 3, 4, 4, 1};
    ASSERT_EQ(DbFCreateElemTopology(kQuad, "QUAD4E", 2, 1, 4, 4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 4, 4, edges, nullptr,
                                    nullptr, nullptr, nullptr),
              0);
    for (int i = 0; i < 4; ++i) p_[i] = makePoint(static_cast<float>(i), 0, 0);
    const int against[4] = {0, 0, 0, 0};
    face_ = quadFace(p_, against, 1001, curves_);
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    std::vector<int> ids = {1, 2, 3, 4}, tops(4, kQuad), types(4, 3), geo(4, face_);
    // Four nodes per element, in rows 1 2 3, 4 5 6 and 7 8 9 of the grid. Node 5 belongs to all
    // four elements and is the one node off the mesh boundary.
    std::vector<int> nodes = {1, 2, 5, 4, 2, 3, 6, 5, 4, 5, 8, 7, 5, 6, 9, 8};
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(4, 4, tops.data(), types.data(), geo.data(), nodes.data(), -1, ids.data(), &conflict), 0);
  }
  // Replaces the node's association, so a later call for the same node overrides the earlier one.
  // Types are 1 for a point, 2 for a curve and 3 for a surface. A failed assertion leaves this
  // helper, not the calling test.
  void associate(int node, int type, int id) {
    const float at[3] = {0, 0, 0};
    ASSERT_EQ(mDbReplaceNodeGeometry(node, type, id, at), 0);
  }
  static constexpr int kQuad = 40;
  int p_[4] = {};
  int curves_[4] = {};
  int face_ = 0;
};

TEST_F(RegnUnassocTest, BoundaryNodesOffTheSurfacesOwnGeometry) {
  // The corners 1, 3, 9, 7 go to the vertices and the mid-side nodes 2, 6, 8 to the first three
  // edges, following the loop round the face. That leaves one boundary node, 4, to be found.
  associate(1, 1, p_[0]);
  associate(3, 1, p_[1]);
  associate(9, 1, p_[2]);
  associate(7, 1, p_[3]);
  associate(2, 2, curves_[0]);
  associate(6, 2, curves_[1]);
  associate(8, 2, curves_[2]);
  associate(5, 3, face_);
  // Node 4 carries no association; it lies on two elements.
  RegnUnassocNodes found(3, face_);
  ASSERT_EQ(found.RegnListCount(), 1);
  EXPECT_EQ(found.getIds()[0], 4);
  associate(4, 2, curves_[3]);
  const RegnUnassocNodes none(3, face_);
  EXPECT_EQ(none.RegnListCount(), 0);
  // Another surface's vertex is not this surface's.
  associate(4, 1, makePoint(9, 9, 9));
  RegnUnassocNodes again(3, face_);
  ASSERT_EQ(again.RegnListCount(), 1);
  // Detaching hands the array to the caller and empties the list, so the test has to free it with
  // RegnFreeArray.
  int* ids = again.RegnListDetach();
  EXPECT_EQ(again.RegnListCount(), 0);
  EXPECT_EQ(ids[0], 4);
  RegnFreeArray(&ids);
  // Type 7 is neither the surface (3) nor the solid (4) used in these tests; the result is an
  // empty list, not an error.
  EXPECT_EQ(RegnUnassocNodes(7, face_).RegnListCount(), 0);
}

// A 3 x 3 x 3 block of hexahedra on a solid: the 8 inner nodes of its 4 x 4 x 4
// node grid lie only on faces that two of the solid's elements share, so
// they are not on the mesh boundary; with no node associated with the
// solid's geometry every other node is reported.
TEST_F(RegnUnassocTest, SolidBoundaryLeavesOutFacesSharedInsideTheSolid) {
  constexpr int kHex = 45;
  ASSERT_EQ(femtest::makeHex8Topology(kHex, "HEX8N"), 0);
  // Numbers the grid with i fastest, from node(0, 0, 0) = 100 to node(3, 3, 3) = 100 + 3 + 12 + 48
  // = 163. Starting at 100 keeps clear of the nodes 1 to 9 made in SetUp.
  const auto node = [](int i, int j, int k) { return 100 + i + 4 * j + 16 * k; };
  std::vector<int> nodeIds, frames;
  std::vector<double> xyz;
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        nodeIds.push_back(node(i, j, k));
        frames.push_back(0);
        xyz.insert(xyz.end(), {double(i), double(j), double(k)});
      }
  int dup = 0;
  ASSERT_EQ(DbCreateNodes(64, frames.data(), frames.data(), xyz.data(), 0, nodeIds.data(), &dup), 0);
  const int solid = makeSolid();
  std::vector<int> ids, conn;
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        // The size is read before the push, so the ids run from 100 to 126, clear of the elements
        // 1 to 4.
        ids.push_back(100 + static_cast<int>(ids.size()));
        // Goes round the four nodes at level k, then the matching four at k + 1.
        conn.insert(conn.end(),
                    {node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k), node(i, j, k + 1),
                     node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1)});
      }
  std::vector<int> tops(27, kHex), types(27, 4), geo(27, solid);
  int conflict = 0;
  ASSERT_EQ(DbFCreateElems(27, 8, tops.data(), types.data(), geo.data(), conn.data(), -1, ids.data(), &conflict), 0);
  const RegnUnassocNodes found(4, solid);
  // 64 grid nodes less the 2 x 2 x 2 inner ones leaves 56.
  ASSERT_EQ(found.RegnListCount(), 56);
  for (int n = 0; n < found.RegnListCount(); ++n) {
    // Undoes the numbering above. Node 121 gives v = 21 and so i = j = k = 1, an inner node, which
    // would fail the check below.
    const int v = found.getIds()[n] - 100;
    const int i = v % 4, j = (v / 4) % 4, k = v / 16;
    EXPECT_TRUE(i == 0 || i == 3 || j == 0 || j == 3 || k == 0 || k == 3) << found.getIds()[n];
  }
}

}  // namespace
