// Total lengths, areas and volumes of application regions: geometry, edges
// of surfaces and elements, with the dimension checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regions/eval/RegnAppRegion.h"
#include "tests/regions/eval/regneval_fixture.h"

namespace {

class RegnAppMeasureTest : public regntest::MeshOnSquare {
 protected:
  void SetUp() override {
    MeshOnSquare::SetUp();
    mesh(0.0);
  }
  // A named region of the items (with their sub-ids) and its measure.
  static float measure(int target, int dimension, const std::vector<int>& types, const std::vector<int>& ids,
                       const std::vector<int>& subIds) {
    static int serial = 0;
    const std::string name = "measured_" + std::to_string(++serial);
    EXPECT_EQ(DbCreateNamedAppRegion(name.c_str(), target, dimension, static_cast<int>(types.size()), 0, types.data(),
                                     ids.data(), subIds.data()),
              0);
    return RegnAppRegion(name.c_str()).totalMeasure();
  }
};

// The square of side 4: curves of length 4, the surface of area 16, four
// quads of area 4 with edges of length 2 (targets 124 elements, 126 edges).
TEST_F(RegnAppMeasureTest, SumsOfTheItemsMeasures) {
  struct Case {
    const char* what;
    int target, dimension;
    std::vector<int> types, ids, subIds;
    float total;
  };
  const Case cases[] = {
      {"two curves", 124, 1, {2, 2}, {c_[0], c_[1]}, {0, 0}, 8.0f},
      {"the surface", 124, 2, {3}, {surface_}, {0}, 16.0f},
      {"edges 1 and 3 of the surface", 126, 1, {149, 149}, {surface_, surface_}, {1, 3}, 8.0f},
      {"three elements", 124, 2, {124, 124, 124}, {1, 2, 4}, {0, 0, 0}, 12.0f},
      {"an element and the surface", 124, 2, {124, 3}, {1, surface_}, {0, 0}, 20.0f},
      {"edge 1 of an element", 126, 1, {154}, {1}, {1}, 2.0f},
  };
  for (const Case& c : cases) {
    try {
      EXPECT_NEAR(measure(c.target, c.dimension, c.types, c.ids, c.subIds), c.total, 1e-4) << c.what;
    } catch (const AppException& e) {
      ADD_FAILURE() << c.what << ": " << e.getStatus();
    }
  }
}

TEST_F(RegnAppMeasureTest, ItemsWithoutAMeasureOrOfMixedDimensions) {
  struct Case {
    const char* what;
    std::vector<int> types, ids;
    int status;
  };
  const Case cases[] = {
      {"a point", {1}, {p_[0]}, -5},
      {"a curve then the surface", {2, 3}, {c_[0], surface_}, -4},
      {"a missing curve", {2}, {4711}, 0},
  };
  for (const Case& c : cases) {
    const std::vector<int> subIds(c.types.size(), 0);
    try {
      measure(124, 1, c.types, c.ids, subIds);
      ADD_FAILURE() << c.what << " was measured";
    } catch (const RegnLenAreaVolExcept& e) {
      if (c.status != 0)
        EXPECT_EQ(e.getStatus(), c.status) << c.what;
      else
        EXPECT_NE(e.getStatus(), 0) << c.what;
    } catch (const RegnException& e) {
      // A region naming a missing entity may be refused when it is read.
      EXPECT_EQ(c.status, 0) << c.what << ": " << e.getStatus();
    }
  }
}

}  // namespace
