// Topology lists of geometry records.
#include "db/geometry/geomtopo.h"

#include <cstring>
#include <random>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomrec.h"
#include "db/util/dbfatal.h"
#include "db/util/dbhooks.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

using namespace geomtest;

class GeomTopoTest : public GeomSession {};

TEST_F(GeomTopoTest, FaceVerticesAndOrientation) {
  int p[4];
  for (int i = 0; i < 4; ++i) p[i] = makePoint(static_cast<float>(i), 0, 0);
  // Sides 0 and 1 take their end when the flag is set, sides 2 and 3 their start.
  const int along[4] = {1, 1, 1, 1}, against[4] = {0, 0, 0, 0};
  struct Case {
    const int* senses;
    std::vector<int> vertices;
  };
  for (const Case& c : {Case{along, {p[1], p[2], p[3], p[0]}}, Case{against, {p[0], p[1], p[2], p[3]}}}) {
    const int face = quadFace(p, c.senses);
    int count = 0, vertices[8];
    ASSERT_EQ(DbGetNumFaceVertices(face, &count), 0);
    ASSERT_EQ(count, 4);
    DbFaceVertexList list{face, 8, vertices};
    ASSERT_EQ(DbGetFaceVertices(&list), 0);
    EXPECT_EQ(std::vector<int>(vertices, vertices + 4), c.vertices);
  }
  int curves[4] = {10, 11, 12, 13}, senses[4] = {0, 1, 0, 1};
  dbOrientFaceEdges(2, curves, senses);
  EXPECT_EQ(std::vector<int>(curves, curves + 4), (std::vector<int>{10, 13, 12, 11}));
  EXPECT_EQ(std::vector<int>(senses, senses + 4), (std::vector<int>{1, 1, 1, 1}));
}

TEST_F(GeomTopoTest, SolidEdgesAndVertices) {
  int p[8];
  for (int i = 0; i < 8; ++i) p[i] = makePoint(static_cast<float>(i), 1, 0);
  const int senses[4] = {0, 0, 0, 0};
  const int bottom[4] = {p[0], p[1], p[2], p[3]}, top[4] = {p[4], p[5], p[6], p[7]};
  const int f0 = quadFace(bottom, senses), f1 = quadFace(top, senses);
  // A face-bounded solid of two faces: 8 distinct edges and vertices.
  RecordKey key{0, 0};
  const int bounded = makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 0, 2002, {}, &key);
  setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {f0, 1, 0, f1, 1, 0, f0, 1, 0});
  int count = 0;
  ASSERT_EQ(DbGetNumberEdgesOnSolid(bounded, &count), 0);
  EXPECT_EQ(count, 8);
  ASSERT_EQ(DbGetNumberVerticesOnBody(bounded, &count), 0);
  EXPECT_EQ(count, 8);
  int edges[12], edgeSenses[12], vertices[8];
  DbBodyEdgeList edgeList{bounded, 12, edges, edgeSenses};
  ASSERT_EQ(DbGetBodyEdge(&edgeList), 0);
  EXPECT_EQ(edgeList.count, 8);
  DbBodyVertexList vertexList{bounded, 8, vertices};
  ASSERT_EQ(DbGetBodyVertex(&vertexList), 0);
  EXPECT_EQ(std::vector<int>(vertices, vertices + 8),
            (std::vector<int>{p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]}));

  // A tri-parametric solid has 12 edges and 8 vertices whatever its faces
  // hold; its vertices come from faces 4 and 5.
  const int tri = makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 0, 2001, {}, &key);
  setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY,
           {f0, 1, 0, f0, 1, 0, f0, 1, 0, f0, 1, 0, f0, 1, 1, f1, 1, 0});
  ASSERT_EQ(DbGetNumberEdgesOnSolid(tri, &count), 0);
  EXPECT_EQ(count, 12);
  ASSERT_EQ(DbGetNumberVerticesOnBody(tri, &count), 0);
  EXPECT_EQ(count, 8);
  DbBodyVertexList triVertices{tri, 8, vertices};
  ASSERT_EQ(DbGetBodyVertex(&triVertices), 0);
  EXPECT_EQ(triVertices.count, 8);
  // Face 4 with orientation 1: (V0, V3, V2, V1).
  EXPECT_EQ(std::vector<int>(vertices, vertices + 8),
            (std::vector<int>{p[0], p[3], p[2], p[1], p[4], p[5], p[6], p[7]}));
  DbBodyEdgeList triEdges{tri, 12, edges, edgeSenses};
  ASSERT_EQ(DbGetBodyEdge(&triEdges), 0);
  EXPECT_EQ(triEdges.count, 12);
}

// The vertex and edge lists of a face and of a face-bounded solid fill the room their caller gives:
// with the room their counts give, the distinct vertices and edges of the faces in face order and
// nothing past them; with less, damage and nothing written.
TEST_F(GeomTopoTest, ListsStayWithinTheirRoom) {
  const int against[4] = {0, 0, 0, 0};
  for (unsigned seed : {31u, 32u, 33u, 34u, 35u}) {
    std::mt19937 rng(seed);
    const int faceCount = 1 + static_cast<int>(rng() % 4u);
    std::vector<int> faces, items, wantVertices;
    for (int f = 0; f < faceCount; ++f) {
      int p[4];
      for (int i = 0; i < 4; ++i) p[i] = makePoint(static_cast<float>(rng() % 100u), static_cast<float>(f), 0);
      faces.push_back(quadFace(p, against));
      items.insert(items.end(), {faces.back(), 1, 0});
      wantVertices.insert(wantVertices.end(), p, p + 4);
    }
    // A face listed twice adds nothing.
    items.insert(items.end(), {faces[rng() % faces.size()], 1, 0});
    RecordKey key{0, 0};
    const int solid = makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 0, 2002, {}, &key);
    setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, items);
    int vertexCount = 0, edgeCount = 0, faceVertices = 0;
    ASSERT_EQ(DbGetNumberVerticesOnBody(solid, &vertexCount), 0);
    ASSERT_EQ(DbGetNumberEdgesOnSolid(solid, &edgeCount), 0);
    ASSERT_EQ(DbGetNumFaceVertices(faces[0], &faceVertices), 0);
    ASSERT_EQ(vertexCount, 4 * faceCount);
    ASSERT_EQ(edgeCount, 4 * faceCount);
    ASSERT_EQ(faceVertices, 4);

    for (int extra : {0, 2}) {
      std::vector<int> vertices(static_cast<std::size_t>(vertexCount + extra + 1), -7);
      DbBodyVertexList vertexList{solid, vertexCount + extra, vertices.data()};
      ASSERT_EQ(DbGetBodyVertex(&vertexList), 0);
      ASSERT_EQ(vertexList.count, vertexCount);
      EXPECT_EQ(std::vector<int>(vertices.begin(), vertices.begin() + vertexCount), wantVertices) << "seed " << seed;
      EXPECT_EQ(vertices[static_cast<std::size_t>(vertexCount)], -7) << "seed " << seed;
      std::vector<int> edges(static_cast<std::size_t>(edgeCount + extra + 1), -7), senses(edges);
      DbBodyEdgeList edgeList{solid, edgeCount + extra, edges.data(), senses.data()};
      ASSERT_EQ(DbGetBodyEdge(&edgeList), 0);
      ASSERT_EQ(edgeList.count, edgeCount);
      EXPECT_EQ(edges[static_cast<std::size_t>(edgeCount)], -7) << "seed " << seed;
      EXPECT_EQ(senses[static_cast<std::size_t>(edgeCount)], -7) << "seed " << seed;
      std::vector<int> corners(static_cast<std::size_t>(faceVertices + extra + 1), -7);
      DbFaceVertexList faceList{faces[0], faceVertices + extra, corners.data()};
      ASSERT_EQ(DbGetFaceVertices(&faceList), 0);
      ASSERT_EQ(faceList.count, 4);
      EXPECT_EQ(std::vector<int>(corners.begin(), corners.begin() + 4),
                std::vector<int>(wantVertices.begin(), wantVertices.begin() + 4))
          << "seed " << seed;
      EXPECT_EQ(corners[4], -7) << "seed " << seed;
    }

    for (int less : {1, 1 + static_cast<int>(rng() % 3u), 4}) {
      std::vector<int> vertices(static_cast<std::size_t>(vertexCount), -7), edges(vertices), senses(vertices);
      DbBodyVertexList vertexList{solid, vertexCount - less, vertices.data()};
      EXPECT_THROW(DbGetBodyVertex(&vertexList), DbFatalError) << "seed " << seed;
      DbBodyEdgeList edgeList{solid, edgeCount - less, edges.data(), senses.data()};
      EXPECT_THROW(DbGetBodyEdge(&edgeList), DbFatalError) << "seed " << seed;
      DbFaceVertexList faceList{faces[0], faceVertices - less, vertices.data()};
      EXPECT_THROW(DbGetFaceVertices(&faceList), DbFatalError) << "seed " << seed;
      const std::vector<int> untouched(vertices.size(), -7);
      EXPECT_EQ(vertices, untouched) << "seed " << seed;
      EXPECT_EQ(edges, untouched) << "seed " << seed;
      EXPECT_EQ(senses, untouched) << "seed " << seed;
    }
  }
}

// A swept solid lists a curve in more than one place: its list (base items,
// then the opposite and side item of each side face) is longer than its
// distinct edges, its count is the list's, and the list fills that room and
// no less.
TEST_F(GeomTopoTest, ASweptSolidsEdgeListIsSizedByItsOwnCount) {
  const RingBody b = ringBody();
  ASSERT_TRUE(DbIsSolid2014(b.solid));
  int distinct = 0, count = 0;
  ASSERT_EQ(DbGetNumberEdgesOnSolid(b.solid, &distinct), 0);
  EXPECT_EQ(distinct, 8);
  ASSERT_EQ(DbGetBodyEdgeCount(b.solid, &count), 0);
  ASSERT_EQ(count, 4 + 2 * 4);
  // The base items of an untrimmed base face run (e3, e2, e1, e0); side face
  // i finds base[i] at base position 3 - i, its opposite item (base[i] again)
  // goes 4 places on and its side item (ring[i], item 3 at orientation 0) 8.
  std::vector<int> want(12), edges(13, -7), senses(13, -7);
  for (int i = 0; i < 4; ++i) {
    want[static_cast<std::size_t>(3 - i)] = b.base[i];
    want[static_cast<std::size_t>(7 - i)] = b.base[i];
    want[static_cast<std::size_t>(11 - i)] = b.ring[i];
  }
  DbBodyEdgeList list{b.solid, count, edges.data(), senses.data()};
  ASSERT_EQ(DbGetBodyEdge(&list), 0);
  ASSERT_EQ(list.count, 12);
  EXPECT_EQ(std::vector<int>(edges.begin(), edges.begin() + 12), want);
  EXPECT_EQ(edges[12], -7);
  EXPECT_EQ(senses[12], -7);
  // The room of the distinct edges, or any less than the list: damage, nothing written.
  for (int room : {distinct, count - 1}) {
    std::vector<int> e(13, -7), s(13, -7);
    DbBodyEdgeList small{b.solid, room, e.data(), s.data()};
    EXPECT_THROW(DbGetBodyEdge(&small), DbFatalError) << room;
    EXPECT_EQ(e, std::vector<int>(13, -7)) << room;
    EXPECT_EQ(s, std::vector<int>(13, -7)) << room;
  }
}

// The twelve edges of a tri-parametric solid come from its faces 2 to 5 at
// fixed positions, after each face's edges are laid by its orientation.
TEST_F(GeomTopoTest, TriParametricEdgesTakeTheirPlacesByOrientation) {
  int p[4];
  for (int i = 0; i < 4; ++i) p[i] = makePoint(static_cast<float>(i), 0, 0);
  const int senses[4] = {0, 1, 0, 1};
  int c[6][4];
  int faces[6];
  for (int f = 0; f < 6; ++f) faces[f] = quadFace(p, senses, 1001, c[f]);
  // Face 4 lies with orientation 2: E0 = (c0, !s0), E1 = E3, E2 = (c2, !s2), E3 = E1.
  RecordKey key{0, 0};
  const int solid = makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 0, 2001, {}, &key);
  setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY,
           {faces[0], 1, 0, faces[1], 1, 0, faces[2], 1, 0, faces[3], 1, 0, faces[4], 1, 2, faces[5], 1, 0});
  int edges[12], flags[12];
  DbBodyEdgeList list{solid, 12, edges, flags};
  ASSERT_EQ(DbGetBodyEdge(&list), 0);
  ASSERT_EQ(list.count, 12);
  const std::vector<int> wantEdges = {c[4][0], c[4][3], c[4][2], c[4][1], c[5][0], c[5][1],
                                      c[5][2], c[5][3], c[2][3], c[3][3], c[3][1], c[2][1]};
  const std::vector<int> wantFlags = {1, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1};
  EXPECT_EQ(std::vector<int>(edges, edges + 12), wantEdges);
  EXPECT_EQ(std::vector<int>(flags, flags + 12), wantFlags);
}

TEST_F(GeomTopoTest, UpwardListsAreDistinct) {
  const int point = makePoint(0, 0, 0, 1);
  const int c1 = makeCurve(1), c2 = makeCurve(2);
  const int s1 = makeSurface(1), s2 = makeSurface(2), s3 = makeSurface(3);
  setList(0, point, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, {c1, c2, c1});
  // A surface that uses a curve twice is listed twice.
  setList(1, c1, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {s2, s1, s2});
  setList(1, c2, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {s3, s1});
  int count = 0;
  ASSERT_EQ(DbCountSurfacesForEdge(c1, &count), 0);
  EXPECT_EQ(count, 2);
  int ids[4] = {0, 0, 0, 0};
  ASSERT_EQ(DbGetSurfacesForEdge(c1, 1, ids), 0);
  EXPECT_EQ(ids[0], s2);
  EXPECT_EQ(ids[1], 0);
  ASSERT_EQ(DbCountCurvesForVertex(point, &count), 0);
  EXPECT_EQ(count, 2);
  int n = 3;
  ASSERT_EQ(DbGetSurfacesForVertex(point, &n, ids), 0);
  EXPECT_EQ(std::vector<int>(ids, ids + n), (std::vector<int>{s2, s1, s3}));
  n = 2;
  EXPECT_EQ(DbGetSurfacesForVertex(point, &n, ids), DB_STS_TOPO_TOO_MANY);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(DbCountSurfacesForEdge(9999, &count), DB_STS_CURVE_NOT_FOUND);

  // One occurrence goes at a time.
  ASSERT_EQ(DbRemoveSurfaceTopoRef(c1, s2), 0);
  ASSERT_EQ(DbCountSurfacesForEdge(c1, &count), 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(DbRemoveSurfaceTopoRef(c1, s2), 0);
  ASSERT_EQ(DbCountSurfacesForEdge(c1, &count), 0);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(DbRemoveCurveTopoRef(point, c1), 0);
  ASSERT_EQ(DbGetCurvesForVertex(point, 4, ids), 0);
  EXPECT_EQ(ids[0], c2);
  EXPECT_EQ(ids[1], c1);
}

TEST_F(GeomTopoTest, SolidFaces) {
  RecordKey solidKey{0, 0};
  const int solid = makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 1, 0, {}, &solidKey);
  const int s1 = makeSurface(1), s2 = makeSurface(2);
  // Two face items of (surface, shell, orientation).
  const int32_t items[6] = {s1, 1, 0, s2, 1, 5};
  RecordKey block{0, 0};
  ASSERT_EQ(dbMalloc(0, sizeof items, &block), 0);
  int32_t* words = nullptr;
  ASSERT_EQ(dbAddressForWrite(block, &words), 0);
  std::memcpy(words, items, sizeof items);
  setWord(solidKey, DB_SOLID_SURFACES_COUNT, 2);
  setWord(solidKey, DB_SOLID_SURFACES_KEY, block.page);
  setWord(solidKey, DB_SOLID_SURFACES_KEY + 4, block.offset);
  ASSERT_EQ(DbAddSolidTopoRef(s1, solid), 0);
  ASSERT_EQ(DbAddSolidTopoRef(s1, solid), 0);
  int count = 0;
  ASSERT_EQ(DbCountSolidsForSurface(s1, &count), 0);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(DbRemoveSolidTopoRef(s1, solid), 0);
  int ids[2] = {0, 0};
  ASSERT_EQ(DbGetSolidsForSurface(s1, 2, ids), 0);
  EXPECT_EQ(ids[0], solid);

  ASSERT_EQ(DbGetSolidFaceCount(solid, &count), 0);
  EXPECT_EQ(count, 2);
  int surfaces[2], orientations[2], shells[2];
  DbSolidFaceList list{solid, 2, surfaces, orientations, shells};
  ASSERT_EQ(DbGetSolidFaceIds(&list), 0);
  EXPECT_EQ(surfaces[1], s2);
  EXPECT_EQ(orientations[1], 5);
  EXPECT_EQ(shells[0], 1);
}

TEST_F(GeomTopoTest, CurveTopoRefNames) {
  const int lone = makeCurve(7);
  const int c1 = makeCurve(21), c2 = makeCurve(22), c3 = makeCurve(23);
  RecordKey labelledKey{0, 0}, bareKey{0, 0}, solidKey{0, 0};
  const int unlabelled = makeSurface(-1);
  const int labelled = makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 12, 0, {}, &labelledKey);
  setItems(labelledKey, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, {c1, 1, 0, c2, 1, 1, c3, 1, 0});
  // The first labelled surface of the curve's list names it.
  setList(1, c3, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {unlabelled, labelled});
  // Unlabelled surfaces only: the face of the first solid that uses one.
  const int free1 = makeSurface(-1);
  const int face = makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, -1, 0, {}, &bareKey);
  setItems(bareKey, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, {c1, 1, 0, c2, 1, 0});
  const int solid = makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 4, 0, {}, &solidKey);
  setItems(solidKey, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {free1, 1, 0, face, 1, 0});
  setList(2, face, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {solid});
  setList(1, c1, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {free1, face});

  struct Case {
    int curve, curveLabel, surfaceLabel, edge, solidLabel, faceIndex;
    const char* text;
  };
  const Case cases[] = {
      {lone, 7, -1, 0, -1, 0, "Curve 7"}, {c3, 23, 12, 3, -1, 0, "Surface 12.3"}, {c1, 21, -1, 1, 4, 2, "Solid 4.2.1"}};
  for (const Case& c : cases) {
    int curveLabel = 0, surfaceLabel = 0, edge = 0, solidLabel = 0, faceIndex = 0;
    char text[DB_CURVE_TOPO_TEXT_SIZE] = "junk";
    ASSERT_EQ(DbGetCurveTopoRef(c.curve, &curveLabel, &surfaceLabel, &edge, &solidLabel, &faceIndex, text), 0)
        << c.text;
    EXPECT_EQ(curveLabel, c.curveLabel);
    EXPECT_EQ(surfaceLabel, c.surfaceLabel);
    EXPECT_EQ(edge, c.edge);
    EXPECT_EQ(solidLabel, c.solidLabel);
    EXPECT_EQ(faceIndex, c.faceIndex);
    EXPECT_STREQ(text, c.text);
  }

  // Lists that disagree: a labelled surface without the curve among its
  // edges; unlabelled surfaces that no solid uses.
  setList(1, c2, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {labelled});
  setItems(labelledKey, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, {c1, 1, 0});
  int a = 0, b = 0, c = 0, d = 0, e = 0;
  EXPECT_EQ(DbGetCurveTopoRef(c2, &a, &b, &c, &d, &e, nullptr), DB_STS_TOPO_INCONSISTENT);
  setList(1, c2, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {unlabelled, free1});
  EXPECT_EQ(DbGetCurveTopoRef(c2, &a, &b, &c, &d, &e, nullptr), DB_STS_TOPO_INCONSISTENT);
  EXPECT_EQ(DbGetCurveTopoRef(9999, &a, &b, &c, &d, &e, nullptr), DB_STS_CURVE_NOT_FOUND);
}

int32_t gtTestLastFace = 0;
int gtTestFaceEdges(int32_t face, int* count) {
  gtTestLastFace = face;
  *count = 5;
  return 0;
}

TEST_F(GeomTopoTest, CadFaceEdgeCountReadsTheTagAfterTheExtendedHeader) {
  // Header of 30 words: two extra words, then the face tag.
  std::vector<int32_t> blob(32, 0);
  blob[DB_BLOB_HEADER_LENGTH] = 30;
  blob[28] = 11;
  blob[29] = 12;
  blob[30] = 77;
  const DbGeomServiceHooks saved = dbGeomServiceHooks();
  int count = -1;
  EXPECT_EQ(DbGetCadFaceEdgeCount(blob.data(), &count), DB_STS_ABORT);
  EXPECT_EQ(count, 0);
  DbGeomServiceHooks hooks{};
  hooks.numEdgesFace = gtTestFaceEdges;
  DbSetGeomServiceHooks(hooks);
  EXPECT_EQ(DbGetCadFaceEdgeCount(blob.data(), &count), 0);
  DbSetGeomServiceHooks(saved);
  EXPECT_EQ(gtTestLastFace, 77);
  EXPECT_EQ(count, 5);
}

}  // namespace
