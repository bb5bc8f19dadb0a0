// Region list-processor utilities: target classes, item types, items to
// pick records and text, and pick-list members for a target.
#include "regions/util/RegnLpUtilities.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lp/main/lppick.h"
#include "regions/util/RegnException.h"
#include "regions/util/RegnIntList.h"
#include "regions/util/RegnUtilities.h"
#include "tests/lp/lptestmodel.h"

namespace {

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
    EXPECT_EQ(std::vector<int>(types, types + count), c.types);
    EXPECT_EQ(std::vector<int>(ids, ids + count), c.ids);
    EXPECT_EQ(std::vector<int>(subs, subs + count), c.subIds);
    RegnFreeArray(&types);
    RegnFreeArray(&ids);
    RegnFreeArray(&subs);
  }
}

}  // namespace
