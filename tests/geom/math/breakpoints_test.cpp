// Break-point lists collected from knots and carried over to sub-ranges.
#include "geom/math/breakpoints.h"

#include <gtest/gtest.h>

#include <vector>

namespace h53_breakpoints_test {

// Maps break-point lists onto a sub-range rescaled to 0..1, and collects such lists from knot
// vectors. The helper takes its list by value because the call rewrites the values and the count
// in place; resizing afterwards drops entries that fell outside the range.
std::vector<float> toRange(std::vector<float> list, float t0, float t1, int reverse) {
  int n = static_cast<int>(list.size());
  BREAKPOINTS_TO_RANGE(&n, list.data(), &t0, &t1, &reverse);
  list.resize(n);
  return list;
}

TEST(BreakpointsToRange, TableOfRanges) {
  struct Case {
    const char* what;
    std::vector<float> in;
    // From 0.2 to 0.7, the breaks 0.3 and 0.6 become 0.1 / 0.5 = 0.2 and 0.4 / 0.5 = 0.8. A
    // reversed break t becomes 1 - t, with the list still ascending.
    float t0, t1;
    int reverse;
    std::vector<float> out;
  } cases[] = {
      {"middle half", {0, 0.5f, 1}, 0.25f, 0.75f, 0, {0, 0.5f, 1}},
      {"backwards", {0, 0.5f, 1}, 0.75f, 0.25f, 0, {0, 0.5f, 1}},
      {"starts on a break", {0, 0.5f, 1}, 0.5f, 0.9f, 0, {0, 0, 1}},
      {"whole, reversed", {0, 0.2f, 1}, 0, 1, 1, {0, 0.8f, 1}},
      {"zero length", {0, 0.2f, 0.7f, 1}, 0.3f, 0.3f, 1, {0, 1}},
      {"several inside", {0, 0.1f, 0.3f, 0.6f, 1}, 0.2f, 0.7f, 0, {0, 0.2f, 0.8f, 1}},
      {"several inside, reversed", {0, 0.1f, 0.3f, 0.6f, 1}, 0.2f, 0.7f, 1, {0, 0.2f, 0.8f, 1}},
      {"backwards over several", {0, 0.1f, 0.3f, 0.6f, 1}, 0.7f, 0.2f, 0, {0, 0.2f, 0.8f, 1}},
  };
  for (const Case& c : cases) {
    const std::vector<float> got = toRange(c.in, c.t0, c.t1, c.reverse);
    ASSERT_EQ(got.size(), c.out.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.out[i], 1e-6) << c.what << " " << i;
  }
}

TEST(BreakpointCollect, DistinctValuesWithinTheRange) {
  const float knots[9] = {0, 0, 0, 0, 0.3f, 0.6f, 1, 1, 1};
  const int n = 9;
  float p = 0.1f, q = 0.8f, list[9];
  int count = 0;
  // The list opens with p itself; the end q = 0.8 is not added.
  BREAKPOINT_COLLECT(&n, knots, &p, &q, &count, list);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(list[0], 0.1f);
  EXPECT_EQ(list[1], 0.3f);
  EXPECT_EQ(list[2], 0.6f);
  // The scan ends once the list holds n - 1 values.
  const float dense[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  const int four = 4;
  p = 0, q = 1;
  // The start 0 takes the first place, so 0.1 and 0.2 fill the list and 0.3 is dropped.
  BREAKPOINT_COLLECT(&four, dense, &p, &q, &count, list);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(list[2], 0.2f);
}

}  // namespace h53_breakpoints_test
