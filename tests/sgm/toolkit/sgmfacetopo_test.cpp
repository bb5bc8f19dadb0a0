// Loops and edges of faces against tables worked by hand: edge uses stored
// for a face in a session, and the loop table of a trimmed-surface blob.
#include "sgm/toolkit/sgmfacetopo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sgm/sgmenum.h"
#include "sgm/sgmtrimedge.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"

namespace sgmfacetopo_test {
namespace {

using geomtest::word;

// A trimmed plane (form 1002) whose loop table gives each loop's edges the
// data-word counts listed; each loop has one trimming segment.
std::vector<int32_t> trimmedWithTable(const std::vector<std::vector<int32_t>>& edgeWords) {
  // Each loop takes 13 words here: the segment count 1 and twelve reals.
  std::vector<int32_t> loops;
  for (size_t l = 0; l < edgeWords.size(); ++l) {
    loops.push_back(1);
    for (float f : {0.f, 1.f, 1.f, 1.f, 0.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f}) loops.push_back(word(f));
  }
  // The second word is the 1-based position in data at which the parent blob starts: two header
  // words and four reals come before the loops, so two loops give 6 + 26 + 1 = 33.
  std::vector<int32_t> data = {static_cast<int32_t>(edgeWords.size()), static_cast<int32_t>(6 + loops.size() + 1)};
  for (float f : {0.0f, 1.0f, 0.0f, 1.0f}) data.push_back(word(f));
  data.insert(data.end(), loops.begin(), loops.end());
  const std::vector<int32_t> parent = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  data.insert(data.end(), parent.begin(), parent.end());
  // The edge table has to follow the parent blob, one count and then that many word counts per
  // loop: {3, 3} and {5, 7, 2} append 2, 3, 3, 3, 5, 7, 2.
  for (const std::vector<int32_t>& loop : edgeWords) {
    data.push_back(static_cast<int32_t>(loop.size()));
    data.insert(data.end(), loop.begin(), loop.end());
  }
  return sgmtest::surfaceBlob(SGM_SURFACE_FORM_TRIMMED, 1, 1, data);
}

// Offsets are 1-based and restart in each loop: in loop 2 with counts 5, 7, 2 the second edge
// follows the first five words, so it runs from 6 to 5 + 7 = 12. An edge number outside the loop,
// or a loop past the last, returns 1; a loop number below 1 returns 0. In these cases neither
// output is written.
TEST(TrimLoopEdgeOffset, PositionsWithinTheLoop) {
  const std::vector<int32_t> blob = trimmedWithTable({{3, 3}, {5, 7, 2}});
  struct Case {
    int k, j, result, first, last;
  } cases[] = {
      {2, 1, 0, 1, 5}, {2, 2, 0, 6, 12}, {2, 3, 0, 13, 14}, {2, 4, 1, -9, -9}, {2, 0, 1, -9, -9},
      {1, 1, 0, 1, 3}, {1, 2, 0, 4, 6},  {3, 1, 1, -9, -9}, {0, 1, 0, -9, -9}, {-1, 2, 0, -9, -9},
  };
  for (const Case& c : cases) {
    // Set afresh for each case, so that -9 afterwards proves the call left the output alone.
    int first = -9, last = -9;
    EXPECT_EQ(TRIM_LOOP_EDGE_OFFSET(blob.data(), &c.k, &c.j, &first, &last), c.result) << c.k << " " << c.j;
    EXPECT_EQ(first, c.first) << c.k << " " << c.j;
    EXPECT_EQ(last, c.last) << c.k << " " << c.j;
  }
  // The edge counts of the same table, and a modeller face's identity.
  EXPECT_EQ(sgmdbqedlp(blob.data(), 1), 2);
  EXPECT_EQ(sgmdbqedlp(blob.data(), 2), 3);
  EXPECT_EQ(sgmdbqedlp(blob.data(), 3), 0);
  EXPECT_EQ(sgmdbqedlp(blob.data(), 0), 0);
  // For form 1010 no table is consulted: first and last both come back as the edge number j.
  const std::vector<int32_t> face = sgmtest::surfaceBlob(1010, 1, 1, {0, 0, 0});
  const int k = 4, j = 3;
  int first = 0, last = 0;
  EXPECT_EQ(TRIM_LOOP_EDGE_OFFSET(face.data(), &k, &j, &first, &last), 0);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(last, 3);
  // A plane that is not trimmed has no loop table, and the call returns 1.
  const std::vector<int32_t> plane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  EXPECT_EQ(TRIM_LOOP_EDGE_OFFSET(plane.data(), &j, &j, &first, &last), 1);
}

class SgmFaceTopo : public geomtest::GeomSession {};

TEST_F(SgmFaceTopo, EdgesPerLoopAndLoopCount) {
  // Uses in loops 1, 1, 2, 1, 3.
  RecordKey key{0, 0};
  const int face = geomtest::makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 1, 1001, {}, &key);
  // Each use is three words with the loop number in the middle. Loop 1 is interrupted by loop 2,
  // so counting must not rely on the uses of a loop being adjacent.
  geomtest::setItems(key, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY,
                     {11, 1, 0, 12, 1, 1, 13, 2, 0, 14, 1, 0, 15, 3, 1});
  int loops = -1;
  EXPECT_EQ(SgmDbSurfaceNumLoops(face, &loops), 0);
  EXPECT_EQ(loops, 3);
  // One slot more than the three loops asked for; its 9 must survive.
  int counts[4] = {9, 9, 9, 9};
  EXPECT_EQ(SgmDbSurfaceEdgesPerLoop(face, 3, counts), 0);
  EXPECT_EQ(std::vector<int>(counts, counts + 4), (std::vector<int>{3, 1, 1, 9}));
  // With room for two loops, the use in loop 3 is dropped and the status is still 0.
  int two[2] = {9, 9};
  EXPECT_EQ(SgmDbSurfaceEdgesPerLoop(face, 2, two), 0);
  EXPECT_EQ(std::vector<int>(two, two + 2), (std::vector<int>{3, 1}));
  // A face without uses.
  const int bare = geomtest::makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 2, 1001, {}, &key);
  EXPECT_EQ(SgmDbSurfaceNumLoops(bare, &loops), 0);
  EXPECT_EQ(loops, 0);
  // A missing face: its lookup status, counts cleared.
  int cleared[2] = {9, 9};
  EXPECT_EQ(SgmDbSurfaceEdgesPerLoop(face + 100, 2, cleared), 13000122);
  EXPECT_EQ(cleared[0] + cleared[1], 0);
  // Unlike the counts above, the loop total keeps its old value when the face is missing.
  loops = -1;
  EXPECT_EQ(SgmDbSurfaceNumLoops(face + 100, &loops), 13000122);
  EXPECT_EQ(loops, -1);
}

TEST_F(SgmFaceTopo, SolidCountAndIds) {
  int count = -1, none[1] = {-5};
  EXPECT_EQ(SgmDbGetSolidCount(&count), 0);
  EXPECT_EQ(count, 0);
  // The count goes in as -1, so it cannot tell the call how much room there is; the caller sizes
  // the array beforehand, as with the three ids below.
  SgmIdList empty{-1, none};
  EXPECT_EQ(SgmDbCollectIds(&empty), 0);
  EXPECT_EQ(empty.count, 0);
  std::vector<int> made;
  for (int l : {3, 1, 2}) {
    made.push_back(geomtest::makeSolid(l));
    ASSERT_GT(made.back(), 0);
  }
  EXPECT_EQ(SgmDbGetSolidCount(&count), 0);
  EXPECT_EQ(count, 3);
  std::vector<int> ids(3, 0);
  SgmIdList list{-1, ids.data()};
  EXPECT_EQ(SgmDbCollectIds(&list), 0);
  EXPECT_EQ(list.count, 3);
  // Only the expected ids are sorted; the collected ones are compared as they came, which is what
  // tests their order.
  std::sort(made.begin(), made.end());
  EXPECT_EQ(ids, made) << "in id order";
}

}  // namespace
}  // namespace sgmfacetopo_test
