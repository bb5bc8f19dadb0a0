// Polyline spans between two parameters against hand-worked polylines.
#include "geom/build/polylinespans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "geom/math/blobheader.h"

namespace h53b_polylinespans_test {

// Vertices (0,0,0), (1,0,0), (1,2,0), (2,2,0) at parameters 0, 1, 3, 4,
// four words a vertex; the curve uses [0, 4].
std::vector<int32_t> polyline(int direction = 0, const float* matrix = nullptr) {
  const int stride = 4, n = 4;
  const float B[4] = {0, 1, 3, 4};
  // The fourth word of each vertex is filler. A 9 among the results would mean that vertices were
  // read with the wrong stride.
  const float V[4][4] = {{0, 0, 0, 9}, {1, 0, 0, 9}, {1, 2, 0, 9}, {2, 2, 0, 9}};
  // The body takes 2 count words, 4 parameters and 4 * 4 vertex words, 22 in all, and starts at
  // the zero-based index GEOM_CURVE_BODY - 1.
  std::vector<int32_t> blob(GEOM_CURVE_BODY - 1 + 2 + n + stride * n, 0);
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 108, GEOM_ORIGIN_OWN, matrix ? 1 : 0, matrix, blob.data());
  blob[GEOM_BLOB_LENGTH] = int32_t(blob.size());
  blob[GEOM_BLOB_DIRECTION] = direction;
  GeomBlobSetReal(blob.data(), GEOM_BLOB_RANGE, 0.0f);
  // The range [0, 4] makes a request t stand for the curve parameter T = 4t on a forward curve, so
  // the vertices lie at t = 0, 0.25, 0.75 and 1.
  GeomBlobSetReal(blob.data(), GEOM_BLOB_RANGE + 1, 4.0f);
  int32_t* body = blob.data() + GEOM_CURVE_BODY - 1;
  body[0] = stride, body[1] = n;
  GeomBlobSetReals(body, 2, B, 4);
  // Vertices follow the parameters, so vertex 2 begins at body word 2 + 4 + 8 = 14.
  for (int j = 0; j < n; ++j) GeomBlobSetReals(body, 2 + n + stride * j, V[j], 4);
  return blob;
}

// Per point there are three words in points and chords, six in records (the point, then its chord)
// and one in params. The count of -1 shows a kernel that never set it.
struct Span {
  std::vector<float> points, chords, records, params;
  int count = -1;
};

// Runs the same request through two entries and requires equal counts, then trims each array to
// that count. The buffers hold ten points, so the capacity must not exceed 10.
Span span(const std::vector<int32_t>& blob, float ta, float tb, int capacity = 10) {
  Span s;
  s.points.assign(30, -1), s.chords.assign(30, -1), s.records.assign(60, -1), s.params.assign(10, -1);
  GEOM_SPAN_CHORD_KERNEL_E5(&ta, &tb, blob.data(), &capacity, s.points.data(), s.chords.data(), &s.count);
  int c2 = -1;
  GEOM_SPAN_CHORD_KERNEL_E4(&ta, &tb, blob.data(), &capacity, s.records.data(), s.params.data(), &c2);
  EXPECT_EQ(c2, s.count);
  s.points.resize(3 * size_t(std::max(0, s.count)));
  s.chords.resize(3 * size_t(std::max(0, s.count)));
  s.records.resize(6 * size_t(std::max(0, s.count)));
  s.params.resize(size_t(std::max(0, s.count)));
  return s;
}

void expectNear(const std::vector<float>& a, const std::vector<float>& b) {
  // The size check guards the indexing of b below. A failure leaves this helper only, and the
  // calling test goes on.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-6f) << i;
}

TEST(PolylineSpans, WithinOneSpanGivesTwoInterpolatedPoints) {
  // T runs from 0.2 to 0.8 inside the first span. Both chords are that span's full vertex
  // difference (1, 0, 0), not the 0.6 between the two points.
  const Span s = span(polyline(), 0.05f, 0.2f);
  EXPECT_EQ(s.count, 2);
  expectNear(s.points, {0.2f, 0, 0, 0.8f, 0, 0});
  expectNear(s.chords, {1, 0, 0, 1, 0, 0});
  expectNear(s.params, {0.05f, 0.2f});
}

TEST(PolylineSpans, WholeRangeGivesEveryVertex) {
  const Span s = span(polyline(), 0, 1);
  EXPECT_EQ(s.count, 4);
  expectNear(s.points, {0, 0, 0, 1, 0, 0, 1, 2, 0, 2, 2, 0});
  // The first point carries the chord of the span it starts; each later one carries the chord of
  // the span it closes, so (1, 2, 0) has (0, 2, 0).
  expectNear(s.chords, {1, 0, 0, 1, 0, 0, 0, 2, 0, 1, 0, 0});
  expectNear(s.records, {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 2, 0, 0, 2, 0, 2, 2, 0, 1, 0, 0});
  expectNear(s.params, {0, 0.25f, 0.75f, 1});
}

TEST(PolylineSpans, EndOnAVertexClosesTheSpanBeforeIt) {
  // t = 0.75 is T = 3, exactly the third vertex. It must appear once, with the chord of the second
  // span, and the last span adds nothing.
  const Span s = span(polyline(), 0, 0.75f);
  EXPECT_EQ(s.count, 3);
  expectNear(s.points, {0, 0, 0, 1, 0, 0, 1, 2, 0});
  expectNear(s.chords, {1, 0, 0, 1, 0, 0, 0, 2, 0});
  expectNear(s.params, {0, 0.25f, 0.75f});
}

TEST(PolylineSpans, ReversedRequestReversesTheOrderOnly) {
  // T = 0.8 and 3.2 enclose two vertices, hence four points. Swapping the ends mirrors the index
  // but keeps the sign of the chords, and the values must match exactly.
  const Span f = span(polyline(), 0.2f, 0.8f), r = span(polyline(), 0.8f, 0.2f);
  ASSERT_EQ(f.count, 4);
  ASSERT_EQ(r.count, 4);
  for (int i = 0; i < 4; ++i) {
    const int j = 3 - i;
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(r.points[3 * i + c], f.points[3 * j + c]);
      EXPECT_EQ(r.chords[3 * i + c], f.chords[3 * j + c]);
      EXPECT_EQ(r.records[6 * i + 3 + c], f.records[6 * j + 3 + c]);
    }
    EXPECT_EQ(r.params[i], f.params[j]);
  }
  EXPECT_NEAR(r.points[0], 1.2f, 1e-6f);  // T = 3.2 on the last span
  EXPECT_NEAR(r.params[0], 0.8f, 1e-6f);
}

TEST(PolylineSpans, CapacityOfTwoGivesTheEndPoints) {
  // The two inner vertices are dropped, so the last place goes to the end of the request rather
  // than to the second vertex.
  const Span s = span(polyline(), 0, 1, 2);
  EXPECT_EQ(s.count, 2);
  expectNear(s.points, {0, 0, 0, 2, 2, 0});
}

TEST(PolylineSpans, BackwardCurveAndPlacement) {
  // Backward: t = 0 is the parameter 4.
  const Span b = span(polyline(1), 0, 0.1f);
  EXPECT_EQ(b.count, 2);
  // t = 0.1 is T = 4 - 0.4 = 3.6, which lies 0.6 along the last span at x = 1.6. The parameters
  // returned stay those of the request.
  expectNear(b.points, {2, 2, 0, 1.6f, 2, 0});
  expectNear(b.params, {0, 0.1f});
  // A quarter turn about z and a shift by (10, 0, 5).
  const float m[12] = {0, -1, 0, 10, 1, 0, 0, 0, 0, 0, 1, 5};
  const Span p = span(polyline(0, m), 0, 1);
  EXPECT_EQ(p.count, 4);
  // The matrix maps (x, y, z) to (10 - y, x, z + 5), so (1, 2, 0) lands on (8, 1, 5). Chords are
  // turned but not shifted: (0, 2, 0) becomes (-2, 0, 0).
  expectNear(p.points, {10, 0, 5, 10, 1, 5, 8, 1, 5, 8, 2, 5});
  expectNear(p.chords, {0, 1, 0, 0, 1, 0, -2, 0, 0, 0, 1, 0});
}

TEST(PolylineSpans, OtherEntriesShareTheBody) {
  const auto blob = polyline();
  const float ta = 0, tb = 1;
  const int cap = 10;
  std::vector<float> pts(30), params(10), recs(60);
  int n = 0;
  GEOM_SPAN_CHORD_KERNEL_E2(&ta, &tb, blob.data(), &cap, pts.data(), params.data(), &n);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(params[2], 0.75f);
  GEOM_SPAN_CHORD_KERNEL_E3(&ta, &tb, blob.data(), &cap, params.data(), &n);
  EXPECT_EQ(params[1], 0.25f);
  GEOM_SPAN_CHORD_KERNEL_E6(&ta, &tb, blob.data(), &cap, pts.data(), &n);
  EXPECT_EQ(pts[7], 2.0f);
  GEOM_SPAN_CHORD_KERNEL_E1(&ta, &tb, blob.data(), &cap, recs.data(), &n);
  // Word 4 of the third record is the y of its chord (0, 2, 0).
  EXPECT_EQ(recs[6 * 2 + 4], 2.0f);
}

TEST(PolylineSpanInterval, FirstSpanStartsAtZeroAndLastIsTheLimit) {
  const auto blob = polyline();
  float iv[2];
  int count = 0;
  // Spans are numbered from 1 and a number past the end is taken as the last: 9 gives the third
  // span. The limits are curve parameters T, not fractions of the range.
  for (auto [m, lo, hi] : {std::tuple{1, 0.0f, 1.0f}, std::tuple{2, 1.0f, 3.0f}, std::tuple{9, 3.0f, 4.0f}}) {
    POLYLINE_SPAN_INTERVAL(nullptr, nullptr, blob.data(), &m, nullptr, iv, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(iv[0], lo);
    EXPECT_EQ(iv[1], hi);
  }
}

// A polyline whose vertex count reaches two billion words past its blob: no points, and the
// whole range as the span interval; nothing outside the blob is read.
TEST(PolylineSpans, CountsPastTheBlobGiveNoPoints) {
  auto blob = polyline();
  // This word is the vertex count, the second word of the body. At four words a vertex it asks for
  // 8000000000 words, more than a 32-bit int can hold.
  blob[GEOM_CURVE_BODY] = 2000000000;
  const float ta = 0.1f, tb = 0.9f;
  const int cap = 10;
  std::vector<float> pts(30, -1);
  int n = -1;
  GEOM_SPAN_CHORD_KERNEL_E6(&ta, &tb, blob.data(), &cap, pts.data(), &n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(pts, std::vector<float>(30, -1));
  float iv[2] = {-1, -1};
  int count = 0;
  // On the intact curve span 3 would give 3 to 4; here the answer falls back to 0 and 1.
  const int m = 3;
  POLYLINE_SPAN_INTERVAL(nullptr, nullptr, blob.data(), &m, nullptr, iv, &count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(iv[0], 0.0f);
  EXPECT_EQ(iv[1], 1.0f);
}

TEST(CurveEvenPoints, EquallySpacedParameters) {
  const auto blob = polyline();
  const float t0 = 0, t1 = 1;
  // Five points step t by 0.25, so T is 0, 1, 2, 3 and 4; T = 2 is halfway along the second span,
  // at (1, 1, 0).
  const int n = 5;
  std::vector<float> pts(15, -1);
  CURVE_EVEN_POINTS(&t0, &t1, blob.data(), &n, pts.data());
  expectNear(pts, {0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 2, 0, 2, 2, 0});
  // One point leaves no interval to divide, and the output must stay untouched.
  const int one = 1;
  std::vector<float> untouched(3, -1);
  CURVE_EVEN_POINTS(&t0, &t1, blob.data(), &one, untouched.data());
  EXPECT_EQ(untouched, (std::vector<float>{-1, -1, -1}));
}

}  // namespace h53b_polylinespans_test
