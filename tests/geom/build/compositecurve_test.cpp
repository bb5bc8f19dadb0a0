// Composite curves from chained members: break parameters, member
// directions and layout, checked by evaluating the composite.
#include "geom/build/compositecurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"

namespace h53_compositecurve_test {

// A straight line (form 106) from a to b.
std::vector<int32_t> line(std::vector<float> a, std::vector<float> b) {
  // A line takes 27 words: its start point in words 21 to 23 and its end point in words 24 to 26.
  std::vector<int32_t> l(27, 0);
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 106, GEOM_ORIGIN_OWN, 0, nullptr, l.data());
  GeomBlobSetReals(l.data(), 21, a.data(), 3);
  GeomBlobSetReals(l.data(), 24, b.data(), 3);
  l[1] = 27;
  return l;
}

struct Chain {
  std::vector<int32_t> words;
  // Offsets count from 1 and have one more entry than there are members, so three lines give 1,
  // 28, 55, 82.
  std::vector<int> offsets{1};
  void add(const std::vector<int32_t>& m) {
    words.insert(words.end(), m.begin(), m.end());
    offsets.push_back(offsets.back() + static_cast<int>(m.size()));
  }
};

std::vector<int32_t> compose(Chain& c, std::vector<float>& breaks, float total) {
  const int n = static_cast<int>(c.offsets.size()) - 1, flag = 0, origin = GEOM_ORIGIN_OWN;
  std::vector<int32_t> blob(GeomCompositeCurveWords(n, static_cast<int>(c.words.size())) + 4, -7);
  // An empty list grows to n + 1 zeros, while a list already of that size keeps its values for the
  // builder to read.
  breaks.resize(n + 1);
  // Breaks and member words are handed over writable: the tests read the scaled breaks and the
  // direction words back from them.
  SGM_BUILD_COMPOSITE_CURVE(&n, c.offsets.data(), c.words.data(), &flag, nullptr, &origin, breaks.data(), &total,
                            blob.data());
  return blob;
}

// ASSERT_EQ needs a void function, so the point goes out through p, which is written only when the
// status is 0.
void at(const std::vector<int32_t>& blob, double t, double* p) {
  double r[12];
  int st = -1;
  CrvevlDbl(blob.data(), t, 0, r, &st);
  ASSERT_EQ(st, 0);
  std::copy(r, r + 3, p);
}

TEST(BuildCompositeCurve, BreaksDirectionsAndLayout) {
  Chain c;
  c.add(line({2, 0, 0}, {0, 0, 0}));  // given end first
  c.add(line({2, 0, 0}, {2, 2, 0}));
  c.add(line({2, 6, 0}, {2, 2, 0}));  // meets the previous end with its end
  std::vector<float> breaks;
  const std::vector<int32_t> blob = compose(c, breaks, 0);
  EXPECT_EQ(blob[0], 105);
  EXPECT_EQ(blob[21], 3);
  EXPECT_EQ(GeomBlobReal(blob.data(), 22), 0.0f);
  // With total 0 the breaks follow the member lengths 2, 2 and 4: 2 / 8 and 4 / 8.
  EXPECT_NEAR(GeomBlobReal(blob.data(), 23), 0.25f, 1e-7);
  EXPECT_NEAR(GeomBlobReal(blob.data(), 24), 0.5f, 1e-7);
  EXPECT_EQ(GeomBlobReal(blob.data(), 25), 1.0f);
  // The count is in word 21, four breaks in 22 to 25 and three member positions in 26 to 28, so
  // the first member starts at word 29. Positions are stored less 20.
  EXPECT_EQ(blob[26], 29 - 20);
  EXPECT_EQ(blob[1], 29 + 3 * 27);
  // The reversed members' direction words.
  EXPECT_EQ(c.words[4], 1);
  // The middle member already runs from (2,0) to (2,2), so it is not turned.
  EXPECT_EQ(c.words[27 + 4], 0);
  EXPECT_EQ(c.words[54 + 4], 1);
  // The composite runs (0,0) -> (2,0) -> (2,2) -> (2,6).
  const double want[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {2, 6, 0}};
  const double ts[4] = {0, 0.25, 0.5, 1};
  for (int i = 0; i < 4; ++i) {
    double p[3];
    at(blob, ts[i], p);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], want[i][k], 1e-6) << i;
  }
}

TEST(BuildCompositeCurve, GivenBreaksSingleMemberAndAlignment) {
  Chain c;
  c.add(line({0, 0, 0}, {1, 0, 0}));
  c.add(line({1, 0, 0}, {1, 1, 0}));
  c.add(line({1, 1, 0}, {1, 1, 1}));
  // All three members have length 1, so breaks taken from lengths would be 1/3 and 2/3. Getting
  // 2/7 and 6/7 shows that the given values are used, divided by the total in place.
  std::vector<float> breaks = {0, 2, 6, 7};
  const std::vector<int32_t> given = compose(c, breaks, 7);
  EXPECT_NEAR(breaks[1], 2.0f / 7, 1e-7);
  EXPECT_NEAR(breaks[2], 6.0f / 7, 1e-7);
  EXPECT_EQ(breaks[3], 1.0f);
  Chain one;
  one.add(line({0, 0, 0}, {1, 0, 0}));
  std::vector<float> b1;
  const std::vector<int32_t> single = compose(one, b1, 0);
  EXPECT_EQ(single[21], 1);
  // With one member the tables end at word 24, so the member starts at word 25, stored as 25 - 20.
  // Form 106 may stay on an odd word.
  EXPECT_EQ(single[24], 5);
  EXPECT_EQ(single[25], 106);
  // A member of form 114 is moved to an even word: with N = 2 the first
  // member starts at word 27 (odd).
  Chain dbl;
  // Only the form word is changed. This blob serves to check the layout and is not evaluated.
  std::vector<int32_t> m114 = line({0, 0, 0}, {1, 0, 0});
  m114[0] = 114;
  dbl.add(m114);
  dbl.add(line({1, 0, 0}, {1, 1, 0}));
  std::vector<float> b2;
  const std::vector<int32_t> aligned = compose(dbl, b2, 0);
  EXPECT_EQ(aligned[25], 28 - 20);
  EXPECT_EQ(aligned[28], 114);
  // The second member follows at word 55, which is odd, but its form is 106 and it is not moved.
  // The one skipped word counts in the total, 82.
  EXPECT_EQ(aligned[26], 28 + 27 - 20);
  EXPECT_EQ(aligned[1], 28 + 2 * 27);
}

}  // namespace h53_compositecurve_test
