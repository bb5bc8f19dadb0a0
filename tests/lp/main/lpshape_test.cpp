// Sub-element shape codes, id text, position lookups and the geometric
// topology converter.
#include "lp/main/lpshape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/util/dbheap.h"
#include "lp/decoder/lpkeywords.h"
#include "lp/main/lppick.h"
#include "lp/main/lptopoconv.h"
#include "lp/util/lpstrcreate.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/lp/lptestmodel.h"

namespace {

// Passes the stated room, not the size of the buffer, which is at least 1 so that data() can be
// used. With no room nothing may be written, so an empty string is returned without reading the
// buffer.
std::string idText(const char* keyword, std::vector<int> ids, int room, int* needed) {
  std::vector<char> buffer(static_cast<size_t>(room > 0 ? room : 1), '#');
  *needed = LpIdsToPicklistText(keyword, static_cast<int>(ids.size()), ids.data(), room, buffer.data());
  return room > 0 ? std::string(buffer.data()) : std::string();
}

TEST(LpIdsToPicklistText, CompressesRunsOfThreeOrMore) {
  // Unlike LpPicklistToString, ids are separated by commas and a pair such as 4,5 stays a pair. A
  // blank after the keyword is not doubled, and a keyword that starts with a blank is left out
  // like an empty one.
  struct Case {
    const char* keyword;
    std::vector<int> ids;
    const char* text;
  } cases[] = {
      {"Point", {1, 2, 3, 5, 7, 9, 10}, "Point 1:3,5:9:2,10"},
      {nullptr, {4, 5}, "4,5"},
      {"", {9, 6, 3}, "9:3:-3"},
      {"Curve ", {7}, "Curve 7"},
      {" Curve", {1, 1, 1}, "1,1,1"},
      {"Solid", {}, "Solid "},
  };
  for (const Case& c : cases) {
    int needed = 0;
    EXPECT_EQ(idText(c.keyword, c.ids, 200, &needed), c.text);
    // The returned length is an upper bound that includes the terminator, so it may exceed the
    // final text but must never fall short of it.
    EXPECT_GE(needed, static_cast<int>(std::strlen(c.text)) + 1) << c.text;
  }
}

TEST(LpIdsToPicklistText, ShortRoomTruncatesAndNeededLengthFits) {
  const std::vector<int> ids = {1, 2, 3, 5, 7, 9, 10};
  // A room of 0 with a null buffer only measures. The next call uses the result as its room and
  // must get the whole text.
  int needed = LpIdsToPicklistText("Point", 7, ids.data(), 0, nullptr);
  int again = 0;
  EXPECT_EQ(idText("Point", ids, needed, &again), "Point 1:3,5:9:2,10");
  EXPECT_EQ(again, needed);
  // 8 bytes hold the 7 characters of "Point 1" and the terminator. The needed length stays that of
  // the full text, so a caller can detect the cut and try again.
  EXPECT_EQ(idText("Point", ids, 8, &again), "Point 1");
  EXPECT_EQ(again, needed);
}

class LpShapeCode : public lptest::LpModel {
 protected:
  // Element 1 of the model takes the given shape byte.
  static void setShape(int shape) {
    // The shape is written directly into the stored element: the id gives the record key, and the
    // key gives a writable address. A fatal assertion here leaves only setShape, not the test that
    // called it.
    RecordKey key{0, 0};
    ASSERT_EQ(mDbFindElement(1, &key), 0);
    DbElemRecord* record = nullptr;
    ASSERT_EQ(dbAddressForWrite(key, &record), 0);
    record->shape = static_cast<uint8_t>(shape);
  }
};

TEST_F(LpShapeCode, ShapesOfFacesEdgesAndVertices) {
  // a, b and c are positions, with 0 for not given. For shapes 5, 7 and 8 the first one names a
  // face, for 3 and 4 an edge. Shape 7 yields 3 for its faces 1 and 2, 4 for faces 3 to 5, and has
  // no sixth face.
  struct Case {
    int elementShape, a, b, c, status, shape;
  } cases[] = {
      {8, 2, 0, 0, 0, 4}, {8, 2, 3, 0, 0, 2}, {8, 2, 3, 1, 0, 1},  {8, 0, 0, 0, 0, 8},   {8, 2, 3, -1, -1, 0},
      {5, 1, 0, 0, 0, 3}, {5, 1, 2, 0, 0, 2}, {7, 1, 0, 0, 0, 3},  {7, 2, 0, 0, 0, 3},   {7, 3, 0, 0, 0, 4},
      {7, 5, 0, 0, 0, 4}, {7, 4, 0, 2, 0, 1}, {7, 6, 0, 0, -1, 0}, {7, 1, 2, 0, 0, 2},   {4, 1, 0, 0, 0, 2},
      {4, 1, 2, 0, 0, 1}, {3, 2, 0, 0, 0, 2}, {2, 1, 0, 0, 0, 1},  {2, -1, 0, 0, -1, 0}, {1, 1, 0, 0, -1, 0},
  };
  for (const Case& c : cases) {
    setShape(c.elementShape);
    // Preset to a value that is no shape, to show that a failing call writes 0 as well.
    int shape = -5;
    EXPECT_EQ(GetSubElShapeCode(1, c.a, c.b, c.c, &shape), c.status)
        << c.elementShape << " " << c.a << "." << c.b << "." << c.c;
    EXPECT_EQ(shape, c.shape) << c.elementShape << " " << c.a << "." << c.b << "." << c.c;
  }
  int shape = -5;
  // A missing element returns 0 with shape 0, so callers have to test the shape and not just the
  // status.
  EXPECT_EQ(GetSubElShapeCode(999, 1, 0, 0, &shape), 0);
  EXPECT_EQ(shape, 0);
}

// Solid 12 (labelled) with faces f0 and f (unlabelled); face f has edges
// e0 and e (e twice: a seam); edge e runs from vertex v to vertex w.
class LpTopology : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    geomtest::GeomSession::SetUp();
    // The last argument is the label, and -1 leaves the entity unlabelled. Only e0 (40) and the
    // solid (12) get one, so the other entities can be named only through a labelled parent.
    v = geomtest::makePoint(0, 0, 0, -1);
    w = geomtest::makePoint(1, 0, 0, -1);
    closedVertex = geomtest::makePoint(2, 0, 0, -1);
    e0 = geomtest::makeCurve(40);
    e = geomtest::makeCurve(-1);
    loop = geomtest::makeCurve(-1);
    // Downward lists are ordered, and a position counts from 1 in them: v is vertex 1 of e and w
    // is vertex 2. The loop holds the same vertex in both places.
    geomtest::setList(1, e, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {v, w});
    geomtest::setList(1, loop, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {closedVertex, closedVertex});
    // The upward lists are separate data and must be set too, since conversion climbs from child
    // to parent while the position lookups go down.
    geomtest::setList(0, v, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, {e});
    geomtest::setList(0, w, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, {e});
    geomtest::setList(0, closedVertex, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, {loop});
    RecordKey key{0, 0};
    f0 = geomtest::makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, -1);
    f = geomtest::makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, -1, 0, {}, &key);
    // Three words for each use, with the id first. The places on the face are e0 1, e 2, loop 3
    // and e again 4.
    setItems(key, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, {e0, 1, 0, e, 1, 0, loop, 2, 1, e, 1, 1});
    geomtest::setList(1, e, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {f});
    geomtest::setList(1, loop, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {f});
    solid = geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 12, 0, {}, &key);
    // f0 is listed in the solid, but it gets no upward list, so the converter finds no solid for
    // it.
    setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {f0, 1, 0, f, 1, 0});
    geomtest::setList(2, f, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {solid});
    ASSERT_TRUE(v && w && e && f && solid);
  }
  // Fills a new block with the words and then stores its count and key in the record. The count is
  // in items of three words, and the key takes two adjacent words, page and offset.
  static void setItems(RecordKey record, int32_t countOffset, int32_t keyOffset, const std::vector<int32_t>& words) {
    RecordKey block{0, 0};
    ASSERT_EQ(dbMalloc(0, static_cast<int32_t>(words.size() * 4), &block), 0);
    int32_t* out = nullptr;
    ASSERT_EQ(dbAddressForWrite(block, &out), 0);
    std::memcpy(out, words.data(), words.size() * 4);
    geomtest::setWord(record, countOffset, static_cast<int32_t>(words.size() / 3));
    geomtest::setWord(record, keyOffset, block.page);
    geomtest::setWord(record, keyOffset + 4, block.offset);
  }
  int v = 0, w = 0, closedVertex = 0, e0 = 0, e = 0, loop = 0, f0 = 0, f = 0, solid = 0;
};

TEST_F(LpTopology, PositionLookups) {
  int id = -1;
  const int face2[] = {2, 0, 0};
  EXPECT_EQ(getSurfaceIdFromFacePos(4, solid, 3, face2, &id), 0);
  EXPECT_EQ(id, f);
  const int face3[] = {3, 0, 0};
  EXPECT_EQ(getSurfaceIdFromFacePos(4, solid, 3, face3, &id), -1);
  // A face takes a single position; a further nonzero one makes the lookup fail.
  const int two[] = {2, 1, 0};
  EXPECT_EQ(getSurfaceIdFromFacePos(4, solid, 3, two, &id), -1);
  testing::internal::CaptureStdout();
  // The parent type 2 is a curve, which has no faces. This is reported on stdout as well as by the
  // status.
  EXPECT_EQ(getSurfaceIdFromFacePos(2, e, 3, face2, &id), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "getSurfaceIdFromFacePos: Invalid parent geometry\n");
  // From a solid the path is face, then edge. With the face itself as parent, as below, the first
  // position is already the edge.
  const int faceEdge[] = {2, 2, 0};
  id = -1;
  EXPECT_EQ(getCurveIdFromEdgePos(4, solid, 3, faceEdge, &id), 0);
  EXPECT_EQ(id, e);
  const int edge1[] = {1, 0, 0};
  EXPECT_EQ(getCurveIdFromEdgePos(3, f, 3, edge1, &id), 0);
  EXPECT_EQ(id, e0);
  const int edge9[] = {9, 0, 0};
  EXPECT_EQ(getCurveIdFromEdgePos(3, f, 3, edge9, &id), -1);
  // The number of positions needed depends on the parent: one for a curve, two for a face, three
  // for a solid. The solid with 2, 2, 0 therefore fails for want of a vertex, and point stays 0.
  struct Case {
    int parentType, parent;
    std::vector<int> positions;
    int status, point;
  } cases[] = {
      {2, e, {1, 0, 0}, 0, v}, {2, e, {2, 0, 0}, 0, w},     {2, e, {3, 0, 0}, -1, 0},
      {3, f, {2, 2, 0}, 0, w}, {4, solid, {2, 2, 1}, 0, v}, {4, solid, {2, 2, 0}, -1, 0},
  };
  for (const Case& c : cases) {
    int point = 0;
    EXPECT_EQ(getPointIdFromVrtxPos(c.parentType, c.parent, 3, c.positions.data(), &point), c.status);
    EXPECT_EQ(point, c.point);
  }
}

// The tests pass a negated database id for an entity, in place of a label.
LpPickRecord geoRecord(int subclass, int id) { return {LP_ROW_GEOMETRY, subclass, id, {0, 0, 0}}; }

TEST_F(LpTopology, ConverterReachesTheLabelledParent) {
  struct Case {
    LpPickRecord in;
    int status;
    // On success this is the labelled parent, with the places of face, edge and vertex as context.
    // On failure it equals the input, so a record is never left half converted. The curve e0 has a
    // label of its own and becomes curve 40 without any climb to the solid.
    LpPickRecord out;
  } cases[] = {
      // Vertex v: start of e, e the later of its two uses on face f (place 4),
      // f face 2 of solid 12.
      {geoRecord(1, -v), 0, {3, 7, 12, {2, 4, 1}}},
      {geoRecord(2, -w), 0, {3, 7, 12, {2, 4, 2}}},
      // Both ends of a closed curve: position 2.
      {geoRecord(1, -closedVertex), 0, {3, 7, 12, {2, 3, 2}}},
      {geoRecord(3, -e), 0, {3, 7, 12, {2, 4, 0}}},
      {geoRecord(4, -e0), 0, {3, 4, 40, {0, 0, 0}}},
      {geoRecord(5, -f), 0, {3, 7, 12, {2, 0, 0}}},
      {geoRecord(7, -solid), 0, {3, 7, 12, {0, 0, 0}}},
      // No solid uses f0; no record at all.
      {geoRecord(5, -f0), LP_STS_TOPO_FACE_UNUSED, geoRecord(5, -f0)},
      {geoRecord(7, -99999), DB_STS_SOLID_NOT_FOUND, geoRecord(7, -99999)},
      {geoRecord(9, -5), 0, geoRecord(9, -5)},
  };
  for (const Case& c : cases) {
    LpPickRecord r = c.in;
    EXPECT_EQ(LpGeometricTopologyConverter(&r), c.status) << c.in.parseSubclass << " " << c.in.parseSubclassId;
    // Compares the record as six ints in a row, which relies on the three words of context
    // directly following the ids in LpPickRecord.
    EXPECT_EQ(std::vector<int>(&r.parseClass, &r.parseClass + 6),
              std::vector<int>(&c.out.parseClass, &c.out.parseClass + 6))
        << c.in.parseSubclass << " " << c.in.parseSubclassId;
  }
}

TEST_F(LpTopology, UnlabelledBodyAndFailedFirstParent) {
  // A second solid without a label holds f first: the conversion of f
  // through it fails and the record keeps no trace of it.
  RecordKey key{0, 0};
  const int bare = geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, -1, 0, {}, &key);
  setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {f, 1, 0});
  // Replaces the solids of f, with the unlabelled one first so that it is tried before solid 12.
  geomtest::setList(2, f, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {bare, solid});
  LpPickRecord r = geoRecord(5, -f);
  EXPECT_EQ(LpGeometricTopologyConverter(&r), 0);
  EXPECT_EQ(r.parseSubclassId, 12);
  // f is face 1 of the unlabelled solid but face 2 of solid 12, so the 2 shows which of them the
  // position came from.
  EXPECT_EQ(r.context[0], 2);
  EXPECT_EQ(r.context[1], 0);
  LpPickRecord body = geoRecord(7, -bare);
  // A solid has no parent to fall back on, so without a label it cannot be named and the record
  // keeps its negative id.
  EXPECT_EQ(LpGeometricTopologyConverter(&body), LP_STS_TOPO_BODY_UNLABELLED);
  EXPECT_EQ(body.parseSubclassId, -bare);
}

TEST_F(LpTopology, CreatorWritesTheLabelledParent) {
  const LpPickRecord records[] = {geoRecord(1, -v), {LP_ROW_FEM, LP_FEM_NODE, 3, {0, 0, 0}}};
  char buffer[200];
  int length = 0;
  ASSERT_EQ(LpPicklistStringCreator(records, 2, 1, 200, buffer, &length), 0);
  // Vertex v is written as vertex 1 of edge 4 of face 2 of solid 12. The node already has a usable
  // id and is written as it is.
  EXPECT_EQ(std::string(buffer), "Solid 12.2.4.1 Node 3");
  // The conversion must work on a copy: the caller's record still holds the negated id.
  EXPECT_EQ(records[0].parseSubclassId, -v);
}

}  // namespace
