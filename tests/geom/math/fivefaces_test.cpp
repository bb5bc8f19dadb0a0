// Wedges and pyramids told apart among five faces given by corner ids, with
// the collapsed sixth face and the side that meets it worked by hand.
#include "geom/math/fivefaces.h"

#include <gtest/gtest.h>

#include <vector>

namespace h59_fivefaces_test {

TEST(FaceDistinctCorners, CountsIdsInOrderOfFirstAppearance) {
  const int32_t faces[16] = {1, 2, 3, 4, 7, 7, 8, 9, 5, 6, 5, 6, 3, 3, 3, 3};
  const int n = 4;
  int counts[4];
  int32_t distinct[16];
  FACE_DISTINCT_CORNERS(&n, faces, counts, distinct);
  EXPECT_EQ(counts[0], 4);
  EXPECT_EQ(counts[1], 3);
  EXPECT_EQ(counts[2], 2);
  EXPECT_EQ(counts[3], 1);
  EXPECT_EQ((std::vector<int32_t>(distinct + 4, distinct + 8)), (std::vector<int32_t>{7, 8, 9, 0}));
  EXPECT_EQ((std::vector<int32_t>(distinct + 8, distinct + 12)), (std::vector<int32_t>{5, 6, 0, 0}));
}

struct Case {
  const char* name;
  std::vector<int32_t> faces;  // five faces
  int status, kind, side, direction;
  float value;
  std::vector<int32_t> sixth;
};

TEST(FiveFaceSolidTopology, WedgesAndPyramidsAndWhatIsNeither) {
  const Case cases[] = {
      {"wedge", {1, 2, 3, 3, 4, 5, 6, 6, 1, 2, 5, 4, 2, 3, 6, 5, 3, 1, 4, 6}, 0, 1, 4, 2, 1.0f, {3, 3, 6, 6}},
      {"pyramid", {1, 2, 3, 4, 1, 2, 5, 5, 2, 3, 5, 5, 3, 4, 5, 5, 4, 1, 5, 5}, 0, 0, 2, 1, 1.0f, {5, 5, 5, 5}},
      // Apex first in the side triangle: positions 1 and 2, both the apex.
      {"pyramid, apex leading",
       {1, 2, 3, 4, 5, 5, 1, 2, 2, 3, 5, 5, 3, 4, 5, 5, 4, 1, 5, 5},
       0,
       0,
       2,
       1,
       0.0f,
       {5, 5, 5, 5}},
      {"pyramid, two apexes", {1, 2, 3, 4, 1, 2, 5, 5, 2, 3, 5, 5, 3, 4, 6, 6, 4, 1, 5, 5}, 1, 0, 0, 0, 0, {}},
      // The triangles' repeated ids 3 and 4 lie on no common side: every
      // quadrilateral holds one of them.
      {"wedge, collapse not an edge", {1, 2, 3, 3, 4, 5, 4, 6, 1, 2, 5, 4, 2, 3, 6, 5, 3, 1, 4, 6}, 1, 1, 0, 0, 0, {}},
      {"five quadrilaterals", {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 6, 5, 2, 3, 7, 6, 3, 4, 8, 7}, 1, 0, 0, 0, 0, {}},
      {"a face of two ids", {1, 2, 3, 3, 4, 4, 6, 6, 1, 2, 5, 4, 2, 3, 6, 5, 3, 1, 4, 6}, 1, 0, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> faces = c.faces;
    faces.resize(24, -1);
    int side = 0, direction = 0, kind = -1, status = -1;
    float value = -1.0f;
    FIVE_FACE_SOLID_TOPOLOGY(faces.data(), &side, &direction, &value, &kind, &status);
    EXPECT_EQ(status, c.status);
    if (c.status != 0) continue;
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(side, c.side);
    EXPECT_EQ(direction, c.direction);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(std::vector<int32_t>(faces.begin() + 20, faces.end()), c.sixth);
    EXPECT_EQ(std::vector<int32_t>(faces.begin(), faces.begin() + 20), c.faces) << "faces 1 to 5 kept";
  }
}

}  // namespace h59_fivefaces_test
