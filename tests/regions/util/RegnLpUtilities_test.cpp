// Region list-processor utilities: target classes, item types, items to
// pick records and text, and pick-list members for a target.
#include "regions/util/RegnLpUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "lp/main/lppick.h"
#include "regions/util/RegnException.h"
#include "regions/util/RegnIntList.h"
#include "regions/util/RegnUtilities.h"
#include "tests/lp/lptestmodel.h"
#include "tests/regions/eval/regneval_fixture.h"

namespace {

// The count members read back against the expected types, ids and sub-ids; their arrays freed.
void regnExpectMembersAndFree(int count, int*& types, int*& ids, int*& subs, const std::vector<int>& wantTypes,
                              const std::vector<int>& wantIds, const std::vector<int>& wantSubs) {
  EXPECT_EQ(std::vector<int>(types, types + count), wantTypes);
  EXPECT_EQ(std::vector<int>(ids, ids + count), wantIds);
  EXPECT_EQ(std::vector<int>(subs, subs + count), wantSubs);
  RegnFreeArray(&types);
  RegnFreeArray(&ids);
  RegnFreeArray(&subs);
}

int regnLpStatusOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const RegnException& e) {
    return e.getStatus();
  }
  return 0;
}

TEST(RegnLpUtilities, TargetClassesAndValidTypes) {
  struct Case {
    const char* name;
    int dimension;
    const char* className;
    std::vector<int> types, attributes;
  } cases[] = {
      {"Node", 7, "FEM_AND_GEO_NODE", {4, 8, 16, 32, 512}, {}},
      {"Element", 0, "FEM_AND_GEO_0D", {4, 1024}, {}},
      {"Element", 2, "FEM_AND_GEO_2D", {16, 1024}, {}},
      {"Element", 3, "FEM_AND_GEO_3D", {32, 1024}, {}},
      {"Edge", 0, "FEM_AND_GEO_SURFACE_EDGE", {8, 1024}, {5, 18}},
      {"Face", 0, "FEM_AND_GEO_SOLID_BNDRY", {16, 1024}, {7, 17}},
  };
  for (const Case& c : cases) {
    char buffer[33] = {};
    RegnLpTargetClass(c.name, c.dimension, buffer);
    EXPECT_EQ(std::string(buffer), c.className);
    RegnIntList types, attributes;
    attributes.add(99);
    RegnLpValidTypes(c.name, c.dimension, &types, &attributes);
    EXPECT_EQ(std::vector<int>(types.getItems(), types.getItems() + types.getCount()), c.types) << c.className;
    EXPECT_EQ(std::vector<int>(attributes.getItems(), attributes.getItems() + attributes.getCount()), c.attributes)
        << c.className;
  }
  char buffer[33];
  EXPECT_EQ(regnLpStatusOf([&] { RegnLpTargetClass("Element", 4, buffer); }), 67001031);
  EXPECT_EQ(regnLpStatusOf([&] { RegnLpTargetClass("Volume", 0, buffer); }), 67001030);
  EXPECT_EQ(RegnLpTargetClassC("Element", 4, buffer), 67001031);
  EXPECT_EQ(RegnLpTargetClassC("Edge", 1, buffer), 0);
}

TEST(RegnLpUtilities, ItemTypes) {
  const int table[][3] = {{4, 0, 1},  {8, 5, 149},   {8, 7, 2},       {16, 7, 146},    {16, 5, 3},
                          {32, 7, 4}, {512, 0, 123}, {1024, 17, 153}, {1024, 18, 154}, {1024, 0, 124}};
  for (const auto& row : table) EXPECT_EQ(RegnLpItemType(row[0], row[1]), row[2]) << row[0] << " " << row[1];
  EXPECT_EQ(regnLpStatusOf([] { RegnLpItemType(64, 0); }), 67001039);
}

TEST(RegnLpUtilities, ItemsToRecordsAndText) {
  const int types[] = {154, 3, 146, 123, 1};
  const int ids[] = {8, 12, 4, 5, 2};
  const int subs[] = {3, 0, 2, 0, 0};
  std::vector<LpPickRecord> records(5, LpPickRecord{9, 9, 9, {9, 9, 9}});
  RegnItemsToPickRecords(5, types, ids, subs, records.data());
  const std::vector<std::vector<int>> expected = {
      {4, 2, 8, 1, 3, 9}, {3, 5, -12, 9, 9, 9}, {3, 7, -4, 2, 9, 9}, {4, 1, 5, 9, 9, 9}, {3, 1, -2, 9, 9, 9}};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(std::vector<int>(&records[i].parseClass, &records[i].parseClass + 6), expected[i]) << i;
  LpPickRecord edge{9, 9, 9, {9, 9, 9}};
  RegnItemsToPickRecords(1, types, ids, nullptr, &edge);
  EXPECT_EQ(edge.context[0], 0);
  const int bad = 77;
  EXPECT_EQ(regnLpStatusOf([&] { RegnItemsToPickRecords(1, &bad, ids, subs, records.data()); }), 67001041);

  char text[64] = "untouched";
  EXPECT_EQ(RegnItemToPickText(123, 5, 0, 0, text), 0);
  EXPECT_EQ(std::string(text), "untouched");
  EXPECT_EQ(RegnItemToPickText(123, 5, 0, 64, text), 0);
  EXPECT_EQ(std::string(text), "Node 5");
  EXPECT_EQ(RegnItemToPickText(153, 12, 3, 64, text), 0);
  EXPECT_EQ(std::string(text), "Element 12.3");
}

class RegnLpMembers : public lptest::LpModel {};

TEST_F(RegnLpMembers, CountsAndEmptyLists) {
  struct Case {
    const char* text;
    int status, fem, geo;
  } cases[] = {
      {"Node 1:3", 0, 3, 0},
      {"Node 1:3 Curve 5 Element 2", 0, 4, 1},
      {"", 0, 0, 0},
      {"Node 1:(", 67001016, 0, 0},
  };
  for (const Case& c : cases) {
    int fem = -1, geo = -1;
    EXPECT_EQ(regnLpStatusOf([&] { RegnLpCountMembers(c.text, &fem, &geo); }), c.status) << c.text;
    EXPECT_EQ(fem, c.fem) << c.text;
    EXPECT_EQ(geo, c.geo) << c.text;
  }
  int count = -1, femOnly = -1;
  int *types = nullptr, *ids = nullptr, *subs = nullptr;
  RegnLpGetMembers("", "Node", 0, &count, &femOnly, &types, &ids, &subs);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(femOnly, 1);
  EXPECT_EQ(types, nullptr);
  EXPECT_EQ(ids, nullptr);
  EXPECT_EQ(subs, nullptr);
}

TEST_F(RegnLpMembers, MembersMatchedAgainstTheTarget) {
  struct Case {
    const char* text;
    const char* target;
    int dimension, status;
    std::vector<int> types, ids, subIds;
  } cases[] = {
      // Nodes for a node target: FEM items only.
      {"Node 3 1:2", "Node", 0, 0, {123, 123, 123}, {3, 1, 2}, {0, 0, 0}},
      // Two-dimensional elements for a two-dimensional element target.
      {"Element 6 3", "Element", 2, 0, {124, 124}, {6, 3}, {0, 0}},
      // A shell element for a beam target: its dimension 2 is refused.
      {"Element 1", "Element", 1, 67001032, {}, {}, {}},
      // Faces: an element face names its face number; a whole element is not a face.
      {"Element 4.2", "Face", 2, 0, {153}, {4}, {2}},
      {"Element 4", "Face", 2, 67001035, {}, {}, {}},
      // Edges: a face of an element is not an edge.
      {"Element 2.1", "Edge", 2, 67001034, {}, {}, {}},
      // Elements are no members of a node target.
      {"Element 1", "Node", 0, 67001038, {}, {}, {}},
  };
  for (const Case& c : cases) {
    int count = -1, femOnly = -1;
    int *types = nullptr, *ids = nullptr, *subs = nullptr;
    const int status =
        regnLpStatusOf([&] { RegnLpGetMembers(c.text, c.target, c.dimension, &count, &femOnly, &types, &ids, &subs); });
    SCOPED_TRACE(::testing::Message() << c.text << " for " << c.target);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(femOnly, 1);
    ASSERT_EQ(count, static_cast<int>(c.types.size()));
    if (count == 0) {
      EXPECT_EQ(types, nullptr);
      EXPECT_EQ(ids, nullptr);
      EXPECT_EQ(subs, nullptr);
      continue;
    }
    regnExpectMembersAndFree(count, types, ids, subs, c.types, c.ids, c.subIds);
  }
}

// The list-processor model with labelled geometry beside it: point 7, the
// straight curves 21 to 24 round the plane surface 6, solid 5 whose second
// face is surface 6, and shell element 50 whose topology lists the four
// edges of its face. Unlabelled entities stored first give every labelled
// one an id other than its label.
class RegnLpGeoMembers : public lptest::LpModel {
 protected:
  void SetUp() override {
    lptest::LpModel::SetUp();
    ASSERT_NE(geomtest::makePoint(9, 9, 9), 0);
    point_ = geomtest::makePoint(1, 2, 3, 7);
    const float corner[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    int p[4];
    for (int i = 0; i < 4; ++i) p[i] = geomtest::makePoint(corner[i][0], corner[i][1], 0);
    ASSERT_NE(regntest::storeLine({0, 0, 5, 1, 0, 5}), 0);
    const int ends[4][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}};
    std::vector<int32_t> items;
    for (int i = 0; i < 4; ++i) {
      const float* a = corner[ends[i][0]];
      const float* b = corner[ends[i][1]];
      curves_[i] = labelled(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 21 + i, lineBlob(a, b));
      ASSERT_NE(curves_[i], 0);
      geomtest::setList(1, curves_[i], DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {p[ends[i][0]], p[ends[i][1]]});
      items.insert(items.end(), {curves_[i], 1, 0});
    }
    RecordKey key{0, 0};
    const int32_t other = regntest::storeSurface(regntest::planeBlob(0, 4, 0, 4));
    ASSERT_NE(other, 0);
    surface_ = labelled(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 6, regntest::planeBlob(0, 4, 0, 4), &key);
    ASSERT_NE(surface_, 0);
    geomtest::setItems(key, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, items);
    ASSERT_NE(geomtest::makeSolid(), 0);
    solid_ = geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 5, 2001, {}, &key);
    ASSERT_NE(solid_, 0);
    geomtest::setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {other, 1, 0, surface_, 1, 0});
    // A four-node shell whose one face lists its edges 1 to 4.
    const int edges[] = {1, 2, 2, 3, 3, 4, 4, 1};
    const int leading[] = {1};
    const int face[] = {1, 2, 3, 4};
    ASSERT_EQ(DbFCreateElemTopology(91, "TQUAD4", 2, 1, 4, 4, 0, 0, 0, 4, 1, 4, 0, 0, 0, 4, 91, edges, leading, face,
                                    nullptr, nullptr),
              0);
    int ids[] = {50}, tops[] = {91}, zeros[1] = {}, nodes[] = {2, 3, 6, 5};
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(1, 4, tops, zeros, zeros, nodes, 0, ids, &conflict), 0);
  }
  // A straight curve blob from a to b at z = 0 (range 0..1).
  static std::vector<int32_t> lineBlob(const float* a, const float* b) {
    const float from[3] = {a[0], a[1], 0}, to[3] = {b[0], b[1], 0};
    std::vector<int32_t> blob(21, 0);
    blob[0] = SGM_CURVE_FORM_LINE;
    blob[5] = SGM_CURVE_HEADER_LENGTH;
    blob[18] = regntest::lineRealWord(0.0f);
    blob[19] = regntest::lineRealWord(1.0f);
    blob[20] = regntest::lineRealWord(std::hypot(b[0] - a[0], b[1] - a[1]));
    for (float f : from) blob.push_back(regntest::lineRealWord(f));
    for (float f : to) blob.push_back(regntest::lineRealWord(f));
    blob[1] = static_cast<int32_t>(blob.size());
    return blob;
  }
  // A stored curve or surface with the label whose geometry is the blob; its
  // id.
  static int32_t labelled(int relation, int32_t geomKey, int32_t label, const std::vector<int32_t>& blob,
                          RecordKey* out = nullptr) {
    RecordKey key{0, 0};
    const std::vector<int32_t> body(blob.size() > 28 ? blob.size() - 28 : 0, 0);
    const int32_t id = geomtest::makeGeom(relation, geomKey, label, blob[0], body, &key);
    int32_t* stored = nullptr;
    if (id == 0 || dbAddressForWrite(geomtest::blockKey(key, geomKey), &stored) != 0) return 0;
    std::copy(blob.begin(), blob.end(), stored);
    if (out) *out = key;
    return id;
  }
  int32_t point_ = 0, surface_ = 0, solid_ = 0;
  int32_t curves_[4] = {};
};

TEST_F(RegnLpGeoMembers, GeometricMembersAndElementEdges) {
  struct Case {
    const char* text;
    const char* target;
    int dimension, status, femOnly;
    std::vector<int> types, ids, subIds;
  };
  const Case cases[] = {
      // A point among nodes: a geometric item, and the FEM-only flag is 0.
      {"Node 1 Point 7", "Node", 0, 0, 0, {123, 1}, {1, point_}, {0, 0}},
      // A point that does not exist: its sublist is kept by the evaluation
      // and its Id cannot be read.
      {"Node 1 Point 99", "Node", 0, 67001053, 0, {}, {}, {}},
      {"Point 99", "Node", 0, 67001053, 0, {}, {}, {}},
      // Edges: the third edge of surface 6 names the surface and position 3;
      // a whole curve is no edge of a surface.
      {"Surface 6.3", "Edge", 0, 0, 0, {149}, {surface_}, {3}},
      {"Curve 22", "Edge", 0, 67001036, 0, {}, {}, {}},
      // An element edge: the element and its edge number; a vertex is finer.
      {"Element 50.1.3", "Edge", 2, 0, 1, {154}, {50}, {3}},
      {"Element 50.1.3.2", "Edge", 2, 67001034, 1, {}, {}, {}},
      {"Element 50.1.3 Surface 6.2", "Edge", 2, 0, 0, {154, 149}, {50, surface_}, {3, 2}},
      // Faces: the second face of solid 5; a surface on its own is no face
      // of a solid; an edge is no member of a face target.
      {"Solid 5.2", "Face", 0, 0, 0, {146}, {solid_}, {2}},
      {"Surface 6", "Face", 0, 67001037, 0, {}, {}, {}},
      {"Surface 6.3", "Face", 0, 67001038, 1, {}, {}, {}},
      // Geometry of the target's dimension for an element target.
      {"Surface 6 Element 2", "Element", 2, 0, 0, {3, 124}, {surface_, 2}, {0, 0}},
  };
  for (const Case& c : cases) {
    int count = -1, femOnly = -1;
    int *types = nullptr, *ids = nullptr, *subs = nullptr;
    const int status =
        regnLpStatusOf([&] { RegnLpGetMembers(c.text, c.target, c.dimension, &count, &femOnly, &types, &ids, &subs); });
    SCOPED_TRACE(::testing::Message() << c.text << " for " << c.target);
    EXPECT_EQ(status, c.status);
    if (c.status == 0) {
      EXPECT_EQ(femOnly, c.femOnly);
    }
    ASSERT_EQ(count, static_cast<int>(c.types.size()));
    if (count == 0) {
      EXPECT_EQ(types, nullptr);
      continue;
    }
    regnExpectMembersAndFree(count, types, ids, subs, c.types, c.ids, c.subIds);
  }
}

}  // namespace
