// Loop tables read from a trimmed-surface blob laid out by hand, and loops
// appended to them.
#include "geom/eval/numerics/trimloops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

int32_t tlWord(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// Two loops (2 and 1 segments; members 1 + 1 and 1) around a 30-word base.
std::vector<int32_t> trimmedBlob() {
  // Words 0 to 27 are the header, with the loop count last; word h is the offset d, and the four
  // range values follow it.
  const int h = 28;
  std::vector<int32_t> b(h, 0);
  b[0] = 1002, b[2] = 52054, b[3] = 1, b[5] = h;
  for (int k = 0; k < 12; ++k) b[6 + k] = tlWord(0.5f * k);
  b[h - 1] = 2;
  b.push_back(0);  // d, set below
  for (float x : {0.1f, 0.9f, 0.2f, 0.8f}) b.push_back(tlWord(x));
  auto segment = [&](float base) {
    for (int k = 0; k < 12; ++k) b.push_back(tlWord(base + k));
  };
  b.push_back(2);
  segment(100), segment(200);
  b.push_back(1);
  segment(300);
  const int baseAt = static_cast<int>(b.size());
  std::vector<int32_t> base(30, 0);
  base[0] = 1013, base[1] = 30;
  b.insert(b.end(), base.begin(), base.end());
  // d counts from word h, offset by 2: the base starts at word 71, so d = 71 - 28 + 2 = 45, and
  // the 1-based index of the base is h + d - 1 = 72.
  b[h] = baseAt - h + 2;
  for (int32_t w : {2, 1, 1, 1, 1}) b.push_back(w);
  // The total length goes in last, once all the words are there.
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

TEST(TrimLoops, ReadTheTables) {
  const std::vector<int32_t> blob = trimmedBlob();
  int index = 0;
  TS_BASE_SURFACE_INDEX(blob.data(), &index);
  EXPECT_EQ(blob[index - 1], 1013) << "1-based index of the base surface";
  const int32_t plane[2] = {1013, 2};
  TS_BASE_SURFACE_INDEX(plane, &index);
  EXPECT_EQ(index, 1);
  // nloops goes in as the leading dimension 4 of members and comes back as the loop count 2; the
  // entries stay at stride 4.
  int nloops = 4, segCounts[4] = {}, memberCounts[4] = {}, members[4 * 3];
  const int cap = 3;
  for (int& m : members) m = -1;
  float segments[36], umin, umax, vmin, vmax, matrix[12];
  int word2 = 0, hasTransform = 0, base = 0;
  TS_LOOP_TABLES_READ(blob.data(), &nloops, segCounts, memberCounts, members, segments, &cap, &umin, &umax, &vmin,
                      &vmax, &word2, &hasTransform, matrix, &base);
  EXPECT_EQ(nloops, 2);
  EXPECT_EQ(segCounts[0], 2);
  EXPECT_EQ(segCounts[1], 1);
  EXPECT_EQ(memberCounts[0], 2);
  EXPECT_EQ(memberCounts[1], 1);
  EXPECT_EQ(members[0 + 4 * 0], 1);
  EXPECT_EQ(members[0 + 4 * 1], 1);
  EXPECT_EQ(members[1 + 4 * 0], 1);
  EXPECT_EQ(members[1 + 4 * 1], 0) << "the matrix is cleared first";
  EXPECT_EQ(segments[0], 100.0f);
  EXPECT_EQ(segments[12], 200.0f);
  // Records are packed across loops: the first loop fills floats 0 to 23, so the second starts at
  // 24.
  EXPECT_EQ(segments[24], 300.0f);
  EXPECT_EQ(segments[35], 311.0f);
  EXPECT_FLOAT_EQ(umin, 0.1f);
  EXPECT_FLOAT_EQ(vmax, 0.8f);
  EXPECT_EQ(word2, 52054);
  EXPECT_EQ(hasTransform, 1);
  EXPECT_FLOAT_EQ(matrix[11], 5.5f);
  EXPECT_EQ(blob[base - 1], 1013);
  // Appending a loop of members with 2 and 3 segments.
  const int two = 2, counts[2] = {2, 3};
  int nl = 2, sc[4] = {2, 1, 0, 0}, mc[4] = {2, 1, 0, 0};
  std::vector<int> m(4 * 3, 0);
  m[0 + 2 * 0] = 1, m[0 + 2 * 1] = 1, m[1 + 2 * 0] = 1;  // leading dimension 2
  // The new row's segment count is the sum 2 + 3 = 5, and the stride of m grows from 2 to 3.
  ASSERT_EQ(TS_LOOP_APPEND(&nl, sc, mc, &cap, m.data(), &two, counts), 0);
  EXPECT_EQ(nl, 3);
  EXPECT_EQ(sc[2], 5);
  EXPECT_EQ(mc[2], 2);
  EXPECT_EQ(m[0 + 3 * 0], 1);
  EXPECT_EQ(m[0 + 3 * 1], 1);
  EXPECT_EQ(m[1 + 3 * 0], 1);
  EXPECT_EQ(m[2 + 3 * 0], 2);
  EXPECT_EQ(m[2 + 3 * 1], 3);
  // A loop without members still takes a row, so entry (2, 1) moves from index 5 to index 6.
  const int none = 0;
  ASSERT_EQ(TS_LOOP_APPEND(&nl, sc, mc, &cap, m.data(), &none, counts), 0);
  EXPECT_EQ(nl, 4);
  EXPECT_EQ(sc[3], 0);
  EXPECT_EQ(mc[3], 0);
  EXPECT_EQ(m[2 + 4 * 1], 3) << "rows moved to leading dimension 4";
}

TEST(TrimLoops, MemberCountsAppendByMode) {
  int nl = 1, m[2 * 3] = {4, 5, 0, 0, 0, 0}, scratch[6];
  const int cap = 3, two = 2, counts[2] = {7, 8}, members[1] = {1};
  // Modes 0 and 2 return 1 and leave the row count alone.
  for (int mode : {0, 2}) {
    EXPECT_EQ(TS_MEMBER_COUNTS_APPEND_N(&nl, &cap, m, &two, counts, members, scratch, &mode), 1);
    EXPECT_EQ(nl, 1);
  }
  const int minus = -1;
  // Row 1 has one member, so its 4 stays and its 5 is dropped; the new row 7, 8 lands at 1 and 3
  // with stride 2.
  EXPECT_EQ(TS_MEMBER_COUNTS_APPEND_N(&nl, &cap, m, &two, counts, members, scratch, &minus), 0);
  EXPECT_EQ(nl, 2);
  EXPECT_EQ(m[0], 4);
  EXPECT_EQ(m[1], 7);
  EXPECT_EQ(m[3], 8);
  EXPECT_EQ(m[2], 0) << "only the first member count of row 1 kept";
}

}  // namespace
