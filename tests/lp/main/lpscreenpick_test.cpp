// Screen-picked entities counted and listed by the kinds requested.
#include "lp/main/lpscreenpick.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/lp/lptestmodel.h"

namespace {

// Counts stand in the order of the requested classes, one place for each request.
struct Counted {
  int status;
  std::vector<int> geometry;
  std::vector<int> fem;
};

Counted countPicks(const char* text, std::vector<int> geometryClasses, int pieceFlag, std::vector<int> femClasses) {
  Counted c;
  // The preset -1 is no possible count, so a place the function fails to write shows up in the
  // comparison.
  c.geometry.assign(geometryClasses.size(), -1);
  c.fem.assign(femClasses.size(), -1);
  c.status = screenPickedEntitiesCount(text, static_cast<int>(geometryClasses.size()), geometryClasses.data(),
                                       pieceFlag, static_cast<int>(femClasses.size()), femClasses.data(),
                                       c.geometry.data(), c.fem.data());
  return c;
}

TEST(LpScreenPick, CountsByRequestedKind) {
  // With piece flag 1 a picked piece counts as what it is, an edge as a curve (3) and a vertex as
  // a point (1). With 0 it counts for the entity it belongs to. "Curve 1:3.2 Point 7" thus gives
  // class 1 a count of 3 + 1 = 4 with the flag and only 1 without it.
  struct Case {
    const char* text;
    std::vector<int> geometryClasses;
    int pieceFlag;
    std::vector<int> femClasses;
    std::vector<int> geometry;
    std::vector<int> fem;
  } cases[] = {
      // A solid's edge: a curve with the piece flag, its solid without.
      {"Solid 5.1.2", {3}, 1, {}, {1}, {}},
      {"Solid 5.1.2", {7}, 0, {}, {1}, {}},
      {"Solid 5.1.2", {3}, 0, {}, {0}, {}},
      // Surfaces: an edge, a vertex and the surface itself.
      {"Surface 4.1 Surface 4.1.1 Surface 4", {1, 3, 5}, 1, {}, {1, 1, 1}, {}},
      {"Surface 4.1 Surface 4.1.1 Surface 4", {1, 3, 5}, 0, {}, {0, 0, 3}, {}},
      // Curve vertices, points; the same class twice gets the same count.
      {"Curve 1:3.2 Point 7", {4, 1, 3}, 1, {}, {0, 4, 0}, {}},
      {"Curve 1:3.2 Point 7", {4, 1, 3}, 0, {}, {3, 1, 3}, {}},
      // FEM items; an element keeps its topology words.
      {"Node 1:4 Element 2.1 Element 5", {}, 0, {1, 2}, {}, {4, 2}},
      // A node piece is invalid; classes outside the rows' codes count nothing.
      {"Node 3.1 Node 4", {9}, 0, {1, 3}, {0}, {1, 0}},
  };
  for (const Case& c : cases) {
    const Counted got = countPicks(c.text, c.geometryClasses, c.pieceFlag, c.femClasses);
    // Checked for every case, since even texts with invalid pieces or classes that match nothing
    // return 0.
    EXPECT_EQ(got.status, 0) << c.text;
    EXPECT_EQ(got.geometry, c.geometry) << c.text << " piece flag " << c.pieceFlag;
    EXPECT_EQ(got.fem, c.fem) << c.text;
  }
}

TEST(LpScreenPick, InvalidPiecesAreReportedAndSkipped) {
  testing::internal::CaptureStdout();
  // Nodes and points have no pieces, so the first two picks are dropped and only the solid is
  // counted. The message is the only sign of this, as the status stays 0.
  const Counted got = countPicks("Node 3.1 Point 2.1 Solid 1", {1, 7}, 1, {1});
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(got.fem, std::vector<int>{0});
  EXPECT_EQ(got.status, 0);
  EXPECT_EQ(got.geometry, (std::vector<int>{0, 1}));
  EXPECT_NE(out.find("screenPickedEntitiesCount: Invalid subentity encountered\n"), std::string::npos) << out;
}

TEST(LpScreenPick, NotAPickList) {
  const Counted got = countPicks("Node )", {}, 0, {1});
  EXPECT_NE(got.status, 0);
  // The text cannot be decoded, yet the count is written as 0 and does not keep the preset -1.
  EXPECT_EQ(got.fem, std::vector<int>{0});
}

using LpScreenPickModel = lptest::LpModel;

TEST_F(LpScreenPickModel, GetResolvesIdsAndSkipsMissingEntities) {
  const int geometryClasses[] = {5};
  const int femClasses[] = {2, 1};
  int pieceCount = -1;
  // Four words for each piece, its id followed by three position words, with room for eight
  // pieces.
  int pieces[4 * 8] = {};
  int geometryCounts[1] = {-1};
  int femCounts[2] = {-1, -1};
  int kinds[16] = {};
  int ids[16] = {};
  // Surface 3 does not exist: the count counts it, the get skips it.
  const char* text = "Surface 3 Element 4:6.2 Node 8:12";
  // Elements 4 and 6 exist in the model but 5 does not, and the grid has nodes up to 9, so nodes
  // 10 to 12 are skipped as well.
  ASSERT_EQ(screenPickedEntitiesGet(text, 1, geometryClasses, 0, 2, femClasses, 1, &pieceCount, pieces, geometryCounts,
                                    femCounts, kinds, ids),
            0);
  EXPECT_EQ(geometryCounts[0], 0);
  EXPECT_EQ(femCounts[0], 2);
  EXPECT_EQ(femCounts[1], 2);
  // kinds and ids are parallel arrays filled in the order of femClasses: first the two elements
  // (124), then the two nodes (123).
  EXPECT_EQ((std::vector<int>(kinds, kinds + 4)), (std::vector<int>{124, 124, 123, 123}));
  EXPECT_EQ((std::vector<int>(ids, ids + 4)), (std::vector<int>{4, 6, 8, 9}));
  ASSERT_EQ(pieceCount, 2);
  // The nodes were picked whole and add nothing here; each element contributes its id and the
  // picked position 2.
  EXPECT_EQ((std::vector<int>(pieces, pieces + 8)), (std::vector<int>{4, 2, 0, 0, 6, 2, 0, 0}));

  const Counted counted = countPicks(text, {5}, 0, {2, 1});
  EXPECT_EQ(counted.geometry, std::vector<int>{1});
  // Counting does not consult the model: 4:6 is three elements and 8:12 five nodes. Arrays sized
  // from these counts are therefore large enough for the get.
  EXPECT_EQ(counted.fem, (std::vector<int>{3, 5}));

  // Requesting no classes at all is valid and returns 0.
  EXPECT_EQ(screenPickedEntitiesGet(text, 0, geometryClasses, 0, 0, femClasses, 0, &pieceCount, pieces, geometryCounts,
                                    femCounts, kinds, ids),
            0);
  EXPECT_EQ(screenPickedEntitiesGet("Node )", 0, geometryClasses, 0, 1, femClasses, 0, &pieceCount, pieces,
                                    geometryCounts, femCounts, kinds, ids),
            -1);
}

}  // namespace
