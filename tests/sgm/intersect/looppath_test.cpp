// Paths along a trimming loop against hand-worked stretches of a square
// loop on the plane z = 0 over [0, 4]^2: edge 1 the bottom in two
// segments, edge 2 the right and top sides, edge 3 the left side.
#include "sgm/intersect/looppath.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ixfixtures.h"

namespace {

// Loop [0.1, 0.9]^2: segments 1 (0.1,0.1)-(0.5,0.1), 2 (0.5,0.1)-(0.9,0.1),
// 3 (0.9,0.1)-(0.9,0.9), 4 (0.9,0.9)-(0.1,0.9), 5 (0.1,0.9)-(0.1,0.1).
std::vector<int32_t> lpFace() {
  std::vector<float> segs;
  ixtest::trimLine(segs, 0.1f, 0.1f, 0.5f, 0.1f), ixtest::trimLine(segs, 0.5f, 0.1f, 0.9f, 0.1f);
  ixtest::trimLine(segs, 0.9f, 0.1f, 0.9f, 0.9f), ixtest::trimLine(segs, 0.9f, 0.9f, 0.1f, 0.9f);
  ixtest::trimLine(segs, 0.1f, 0.9f, 0.1f, 0.1f);
  const std::vector<int32_t> base = ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4);
  // One loop of five segments grouped into three edges. The counts 2, 2, 1 deal the segments out
  // in order, so edge 1 owns segments 1 and 2, edge 2 owns 3 and 4, edge 3 owns 5; they must add
  // up to the 5 in m.
  const int n = 1, m[1] = {5}, c[1] = {3}, e[3] = {2, 2, 1};
  int size = 0;
  SGM_TRIMMED_SURFACE_SIZE(base.data(), &n, m, c, e, &size);
  std::vector<int32_t> blob(size + 4, 0);
  const float a0 = 0, a1 = 1, b0 = 0, b1 = 1;
  const int origin = 0, flag = 0;
  int flags[1] = {0};
  SGM_BUILD_TRIMMED_SURFACE(base.data(), &n, m, c, e, segs.data(), &a0, &a1, &b0, &b1, &origin, &flag, nullptr, flags,
                            blob.data());
  // The buffer was sized from the earlier size query plus four spare words; word 1 of the finished
  // blob holds its length, so the excess is cut off here.
  blob.resize(blob[1]);
  return blob;
}

// Results of one path call. The counts and status start at -1, so an output left unwritten cannot
// pass for a valid zero.
struct LpOut {
  int pieces = -1, segs = -1, status = -1;
  std::vector<int> sizes;
  std::vector<float> rec;
  // (u, v) at the start and end of each piece.
  std::vector<std::array<float, 4>> ends;
};

// Takes the start before the end, whereas TRIM_LOOP_PATH wants the end's edge, segment and
// parameter first. The buffers hold eight pieces and eight segment records of 12 floats; the
// longest paths here use five records.
LpOut lpPath(const std::vector<int32_t>& face, int se, int ss, float sp, int ee, int es, float ep, bool forward) {
  LpOut o;
  o.sizes.assign(8, 0);
  o.rec.assign(12 * 8, 0.0f);
  const int loop = 1, fw = forward ? 1 : 0;
  TRIM_LOOP_PATH(face.data(), &loop, &ee, &es, &ep, &se, &ss, &sp, &fw, &o.pieces, &o.segs, o.sizes.data(),
                 o.rec.data(), &o.status);
  int at = 0;
  for (int p = 0; p < o.pieces; ++p) {
    // Pieces lie back to back in the records, so a piece begins where the sizes before it add up
    // to. The start point is read from words 0 and 4 of its first record, the end point from words
    // 1 and 5 of its last.
    const float* a = &o.rec[12 * at];
    const float* b = &o.rec[12 * (at + o.sizes[p] - 1)];
    o.ends.push_back({a[0], a[4], b[1], b[5]});
    at += o.sizes[p];
  }
  return o;
}

// A failed ASSERT returns from this helper only, before the ends are indexed; the caller carries
// on.
void lpExpectEnds(const LpOut& o, const std::vector<std::array<float, 4>>& want, const char* what) {
  ASSERT_EQ(o.status, 0) << what;
  ASSERT_EQ(o.pieces, static_cast<int>(want.size())) << what;
  for (size_t p = 0; p < want.size(); ++p)
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(o.ends[p][k], want[p][k], 1e-5) << what << " piece " << p << " " << k;
}

}  // namespace

TEST(TrimLoopPath, StretchesOfASquareLoop) {
  const std::vector<int32_t> face = lpFace();
  struct Case {
    const char* what;
    int se, ss;
    float sp;
    int ee, es;
    float ep;
    bool forward;
    std::vector<int> sizes;
    std::vector<std::array<float, 4>> ends;
  };
  // Parameters run along a segment: 0.5 on segment 1 is u = 0.1 + 0.5 * 0.4 = 0.3. A path splits
  // into pieces where the edge changes, so the last case, whose end lies behind its start, meets
  // edge 1 twice and gives four pieces.
  const Case cases[] = {
      {"within edge 1", 1, 1, 0.5f, 1, 2, 0.5f, true, {2}, {{0.3f, 0.1f, 0.7f, 0.1f}}},
      {"within one segment", 1, 2, 0.25f, 1, 2, 0.75f, true, {1}, {{0.6f, 0.1f, 0.8f, 0.1f}}},
      {"start snapped to the segment's end", 1, 1, 0.9995f, 1, 2, 0.5f, true, {1}, {{0.5f, 0.1f, 0.7f, 0.1f}}},
      {"edge 3 to edge 1 forward",
       3,
       5,
       0.5f,
       1,
       1,
       0.5f,
       true,
       {1, 1},
       {{0.1f, 0.5f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.3f, 0.1f}}},
      {"edge 3 to edge 1 backward",
       3,
       5,
       0.5f,
       1,
       1,
       0.5f,
       false,
       {1, 2, 2},
       {{0.1f, 0.5f, 0.1f, 0.9f}, {0.1f, 0.9f, 0.9f, 0.1f}, {0.9f, 0.1f, 0.3f, 0.1f}}},
      {"round the loop from edge 1 back to it",
       1,
       2,
       0.5f,
       1,
       1,
       0.5f,
       true,
       {1, 2, 1, 1},
       {{0.7f, 0.1f, 0.9f, 0.1f}, {0.9f, 0.1f, 0.1f, 0.9f}, {0.1f, 0.9f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.3f, 0.1f}}},
  };
  for (const Case& c : cases) {
    const LpOut o = lpPath(face, c.se, c.ss, c.sp, c.ee, c.es, c.ep, c.forward);
    lpExpectEnds(o, c.ends, c.what);
    // Bounded by both counts, since a wrong number of pieces does not stop this loop.
    for (int p = 0; p < std::min<int>(o.pieces, static_cast<int>(c.sizes.size())); ++p)
      EXPECT_EQ(o.sizes[p], c.sizes[p]) << c.what;
  }
}

TEST(TrimLoopPath, EmptyAndDroppedPieces) {
  const std::vector<int32_t> face = lpFace();
  // The same point: nothing.
  LpOut o = lpPath(face, 1, 2, 0.4f, 1, 2, 0.4f, true);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.pieces, 0);
  EXPECT_EQ(o.segs, 0);
  // A sliver of 0.0008 in u (0.0032 in space, within the tolerance) and an
  // end snapped to the start of edge 2: no piece survives.
  o = lpPath(face, 1, 2, 0.998f, 2, 3, 0.0005f, true);
  // Dropping every piece still counts as success.
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.pieces, 0);
  // A bad segment number is refused.
  o = lpPath(face, 1, 4, 0.5f, 1, 2, 0.5f, true);
  // Segment 4 exists in the loop but belongs to edge 2, so pairing it with edge 1 must fail.
  EXPECT_NE(o.status, 0);
}

TEST(TrimLoopPath, MostEdges) {
  EXPECT_EQ(TRIM_LOOP_MAX_EDGES(lpFace().data()), 3);
  // The floor has an outer loop and a hole, yet 1 is expected: the result is the largest count in
  // a single loop, not the sum. An untrimmed surface gives 0.
  EXPECT_EQ(TRIM_LOOP_MAX_EDGES(ixtest::floorFace().data()), 1);
  EXPECT_EQ(TRIM_LOOP_MAX_EDGES(ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4).data()), 0);
}
