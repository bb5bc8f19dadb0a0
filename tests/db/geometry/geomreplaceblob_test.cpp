// Replacing the stored blob of a curve: the new words are stored, the rest
// of the record stays, the embedded-geometry associations follow the new
// blob, and bad input changes nothing.
#include <gtest/gtest.h>

#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geommodify.h"
#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "db/util/dbrel.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace geomreplaceblobtest {

using geomtest::GeomSession;

// A curve blob of 22 header words and the data words.
std::vector<int32_t> curveWords(int32_t form, std::vector<int32_t> data) {
  std::vector<int32_t> b(21, 0);
  b[0] = form;
  b[5] = 22;
  b.insert(b.end(), data.begin(), data.end());
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// The (kind, id) pairs embedded in curve `id`.
std::vector<std::pair<int, int>> embedded(int id) {
  std::vector<std::pair<int, int>> out;
  int32_t kind = 0, other = 0;
  for (int st = mDbGetFirstEntityAssocRev(1, id, &kind, &other); st == 0; st = mDbGetNextEntityAssocRev(&kind, &other))
    out.emplace_back(kind, other);
  return out;
}

class GeomReplaceBlob : public GeomSession {};

TEST_F(GeomReplaceBlob, NewWordsAreStoredAndAssociationsFollow) {
  const int target = geomtest::makeCurve(5, 106, {1, 2, 3, 4, 5, 6});
  const int other = geomtest::makeCurve(6, 106, {0, 0, 0, 0, 0, 0});
  const int id = geomtest::makeCurve(7, 106, {1, 2, 3, 4, 5, 6});
  ASSERT_GT(id, 0);
  EXPECT_TRUE(embedded(id).empty());
  const std::vector<int32_t> first = curveWords(119, {0, target});
  ASSERT_EQ(DbReplaceCurveBlob(id, first.data()), 0);
  EXPECT_EQ(embedded(id), (std::vector<std::pair<int, int>>{{1, target}}));

  const std::vector<int32_t> next = curveWords(119, {0, other, 77});
  ASSERT_EQ(DbReplaceCurveBlob(id, next.data()), 0);
  const int32_t* stored = nullptr;
  ASSERT_EQ(DbGetCurveBlob(id, &stored), 0);
  EXPECT_EQ(std::vector<int32_t>(stored, stored + stored[1]), next);
  EXPECT_EQ(embedded(id), (std::vector<std::pair<int, int>>{{1, other}}));
  // The label index still finds the record.
  int found = 0;
  ASSERT_EQ(DbGetCurveIdFromLabel(5, &found), 0);
  EXPECT_EQ(found, target);
}

TEST_F(GeomReplaceBlob, BadInputChangesNothing) {
  const int id = geomtest::makeCurve(3, 106, {1, 2, 3, 4, 5, 6});
  const int32_t* before = nullptr;
  ASSERT_EQ(DbGetCurveBlob(id, &before), 0);
  const std::vector<int32_t> kept(before, before + before[1]);
  std::vector<int32_t> headerOnly = curveWords(106, {});
  headerOnly[1] = 21;
  EXPECT_EQ(DbReplaceCurveBlob(id, nullptr), DB_STS_REL_BAD_ARGUMENT);
  EXPECT_EQ(DbReplaceCurveBlob(id, headerOnly.data()), DB_STS_REL_BAD_ARGUMENT);
  const std::vector<int32_t> good = curveWords(106, {9, 9, 9, 9, 9, 9});
  EXPECT_EQ(DbReplaceCurveBlob(id + 100, good.data()), DB_STS_CURVE_NOT_FOUND);
  const int32_t* after = nullptr;
  ASSERT_EQ(DbGetCurveBlob(id, &after), 0);
  EXPECT_EQ(std::vector<int32_t>(after, after + after[1]), kept);
}

}  // namespace geomreplaceblobtest
