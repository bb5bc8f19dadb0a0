/*
 * Writes curve blobs word by word: a builder lets GeomBlobHeaderInit fill the header, puts its
 * form's data behind it and stores the length once the data is in. Callers provide the room; only
 * SGM_CONVERT_PWC_BLOB is given a capacity to check. BINOMIAL_ROW supplies the coefficients that
 * the form-109 builder stores, and the form-113 builder also evaluates its finished blob as a
 * test.
 */
#include "geom/build/curveforms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"
#include "geom/math/hermite.h"
#include "geom/math/pwcfit.h"

namespace {

// Index from 0 of the first data word; start positions stored inside blobs count from 1, hence the
// - 1 wherever one is turned into a pointer.
constexpr int kBody = GEOM_CURVE_BODY - 1;

}  // namespace

void SGM_BUILD_FORM106_BLOB(const float* start, const float* end, const int* transformFlag, const float* matrix,
                            const int* origin, int32_t* blob) {
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 106, *origin, *transformFlag, matrix, blob);
  GeomBlobSetReals(blob, kBody, start, 3);
  GeomBlobSetReals(blob, kBody + 3, end, 3);
  blob[GEOM_BLOB_LENGTH] = GEOM_LINE_WORDS;
}

void SGM_CONVERT_PWC_BLOB(const int32_t* pwc, const int* capacity, int32_t* blob, int* status) {
  if (pwc[GEOM_BLOB_FORM] != 101) {
    *status = 1;
    return;
  }
  const int32_t* data = pwc + pwc[GEOM_BLOB_BODY_START] - 1;
  const int N = data[0];
  // A segment count that the blob's length cannot hold is no form-101 curve.
  if (N < 1 || 13LL * N + 23 > pwc[GEOM_BLOB_LENGTH]) {
    *status = 1;
    return;
  }
  // The room must take the input's length and the result's 12 N + 33
  // words (the larger for fewer than ten segments).
  if (*capacity < pwc[GEOM_BLOB_LENGTH] || *capacity < 12LL * N + 33) {
    *status = 2;
    return;
  }
  *status = 0;
  float matrix[12];
  GeomBlobGetReals(pwc, GEOM_BLOB_MATRIX, matrix, 12);
  const int placed = pwc[GEOM_BLOB_TRANSFORM] == 1 ? 1 : 0;
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 102, pwc[GEOM_BLOB_COMPANY], placed, placed ? matrix : nullptr, blob);
  const int n = 3 * N + 1;
  // Point count, order 4 and three values a point. Two segments give n = 7 and 7 + 4 = 11 knots:
  // both end breaks four times and the middle one three times.
  blob[kBody] = n, blob[kBody + 1] = 4, blob[kBody + 2] = 3, blob[kBody + 3] = 0;
  int w = kBody + 4;
  for (int i = 0; i <= N; ++i) {
    const float b = GeomBlobReal(data, 1 + i);
    const int times = (i == 0 || i == N) ? 4 : 3;
    for (int r = 0; r < times; ++r) GeomBlobSetReal(blob, w++, b);
  }
  // The cubics follow the segment count and the N + 1 breaks.
  const int32_t* segs = data + N + 2;
  for (int s = 0; s < N; ++s) {
    float cubic[12];
    GeomBlobGetReals(segs, 12 * s, cubic, 12);
    float bez[4][3];
    for (int c = 0; c < 3; ++c) {
      const float* h = cubic + 4 * c;
      // This test runs after the header and knots are written, so status 3 leaves a partly filled
      // blob.
      if (!std::isfinite(h[0]) || !std::isfinite(h[1]) || !std::isfinite(h[2]) || !std::isfinite(h[3])) {
        *status = 3;
        return;
      }
      // Each coordinate holds start value, end value, start derivative and end derivative; the
      // inner Bezier points lie a third of a derivative in from the ends. Values 0, 3, 3, 3 become
      // 0, 1, 2, 3.
      bez[0][c] = h[0], bez[1][c] = h[0] + h[2] / 3.0f, bez[2][c] = h[1] - h[3] / 3.0f, bez[3][c] = h[1];
    }
    // Neighbouring segments share a control point, which is written as the start of the later one;
    // only the last segment adds its own end. This counts on the segments meeting, and gives 3 N +
    // 1 points.
    for (int j = 0; j < (s == N - 1 ? 4 : 3); ++j) GeomBlobSetReals(blob, w, bez[j], 3), w += 3;
  }
  blob[GEOM_BLOB_LENGTH] = w;
}

// For k = 5 the result is 1, 4, 6, 4, 1. Both arrays must be the caller's own and distinct; k
// below 1 writes nothing.
void BINOMIAL_ROW(const int* k, float* scratch, float* coefficients) {
  const int K = *k;
  if (K < 1) return;
  coefficients[0] = 1.0f;
  for (int row = 1; row < K; ++row) {
    // The previous row is set aside because filling coefficients[j] in place would destroy the
    // value that entry j + 1 still needs.
    std::copy(coefficients, coefficients + row, scratch);
    coefficients[row] = 1.0f;
    for (int j = 1; j < row; ++j) coefficients[j] = scratch[j - 1] + scratch[j];
  }
}

void SGM_BUILD_FORM109_BLOB(const int* n, const int* k, const int* c, const int* r, float* breaks, const float* points,
                            const int* transformFlag, const float* matrix, const float* t0, const float* t1,
                            const int* origin, int32_t* blob, int* status) {
  const int K = *k, R = *r, C = *c;
  // Adjacent spans share an end point, so two spans of order 4 need 2 * 3 + 1 = 7 points. The
  // counts are tested before the arrays whose lengths depend on them are read.
  if (*n != R * (K - 1) + 1 || R < 1 || C < 1 || !GeomRealsFinite(breaks, R + 1) ||
      !GeomRealsFinite(points, static_cast<long long>(*n) * C) || !GeomRealsFinite(t0, 1) || !GeomRealsFinite(t1, 1)) {
    *status = 1;
    return;
  }
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 109, *origin, *transformFlag, matrix, blob);
  *status = 0;
  // Start and span are taken before the loop overwrites breaks[0]. Breaks 2, 3, 6 become 0, 0.25,
  // 1 in the caller's array too.
  const float b0 = breaks[0], span = breaks[R] - breaks[0];
  for (int i = 0; i <= R; ++i) breaks[i] = (breaks[i] - b0) / span;
  // 1 for four-value points, 0 for two or three; two-value points are stored with a zero z, so
  // they read as three-value ones.
  const int w4 = std::max(C - 3, 0);
  blob[kBody] = K, blob[kBody + 1] = R, blob[kBody + 2] = w4;
  GeomBlobSetReals(blob, kBody + 3, breaks, R + 1);
  std::vector<float> scratch(static_cast<size_t>(std::max(K, 1))), row(static_cast<size_t>(std::max(K, 1)));
  BINOMIAL_ROW(&K, scratch.data(), row.data());
  GeomBlobSetReals(blob, kBody + 4 + R, row.data(), K);
  int w = kBody + 4 + R + K;
  for (int i = 0; i < *n; ++i) {
    if (C == 2) {
      const float p[3] = {points[2 * i], points[2 * i + 1], 0.0f};
      GeomBlobSetReals(blob, w, p, 3), w += 3;
    } else {
      GeomBlobSetReals(blob, w, points + C * i, C), w += C;
    }
  }
  GeomBlobSetReal(blob, 18, *t0);
  GeomBlobSetReal(blob, 19, *t1);
  blob[GEOM_BLOB_LENGTH] = w;
}

// The body holds M, a zero, one pair per piece (start and coefficient count), then the doubles.
// For two pieces of 4 coefficients the starts are 4 and 16, and the length is 24 + 4 + 48 = 76
// words.
void SGM_BUILD_FORM114_BLOB(const int* origin, const int* transformFlag, const float* matrix, const int* m,
                            const int* degrees, const double* data, const int* pieces, const float* locals,
                            int32_t* blob) {
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 114, *origin, *transformFlag, matrix, blob);
  // The body starts one word later than in the other forms, at an even index, so the doubles lie a
  // multiple of 8 bytes from the blob's start.
  blob[GEOM_BLOB_BODY_START] = 23;
  const int M = *m;
  int32_t* body = blob + 22;
  body[0] = M, body[1] = 0;
  // Offsets in doubles from the body start: the pairs take 2 + 2M words.
  int at = (2 + 2 * M) / 2 + 1, total = 0;
  for (int i = 0; i < M; ++i) {
    body[2 + 2 * i] = at;
    body[3 + 2 * i] = degrees[i];
    at += 3 * degrees[i];
  }
  for (int i = 0; i < M; ++i) {
    const size_t count = static_cast<size_t>(3 * degrees[i]);
    // Copied as bytes because a blob of 32-bit words need not be aligned for doubles.
    std::memcpy(reinterpret_cast<unsigned char*>(body) + 8 * static_cast<size_t>(body[2 + 2 * i] - 1), data + total,
                8 * count);
    total += 3 * degrees[i];
  }
  // Piece numbers count from 1 and each piece covers 1 / M of the range: local 0.5 of piece 3 out
  // of 4 gives (3 - 1 + 0.5) / 4 = 0.625.
  GeomBlobSetReal(blob, 18, (static_cast<float>(pieces[0]) - 1.0f + locals[0]) / static_cast<float>(M));
  GeomBlobSetReal(blob, 19, (static_cast<float>(pieces[1]) - 1.0f + locals[1]) / static_cast<float>(M));
  blob[GEOM_BLOB_LENGTH] = 24 + 2 * M + 6 * total / 3;
}

void SGM_BUILD_FORM113_BLOB(const int* origin, const int32_t* base, const int* kind, const int* arcLength,
                            const float* d1, const float* p1, const float* d2, const float* p2, const float* a,
                            const int32_t* second, const int* kind3, const float* t0, const float* t1,
                            const int* transformFlag, const float* matrix, int32_t* blob, int* status) {
  *status = 0;
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 113, *origin, *transformFlag, matrix, blob);
  int32_t* body = blob + kBody;
  body[1] = *kind, body[2] = *arcLength;
  GeomBlobSetReals(body, 3, a, 3);
  int D = 8;
  float map[4] = {0.0f, 1.0f, 0.0f, 0.0f};  // s(t) = t as power coefficients a t^3 + b t^2 + c t + d
  const bool byLength = *arcLength == 1 && (*kind == 2 || *kind == 3);
  if (byLength) {
    const float L = static_cast<float>(GeomBuildCurveLength(base));
    float r0[12] = {}, r1[12] = {};
    int st = 0;
    const int order = 1;
    const float z = 0.0f, one = 1.0f;
    SGM_CURVE_EVALUATE(base, &z, &order, r0, &st);
    SGM_CURVE_EVALUATE(base, &one, &order, r1, &st);
    // Speed divided by length is the slope of the arc-length fraction at that end. The cubic from
    // 0 to 1 with these two slopes stands in for the true fraction; a base of constant speed has
    // both slopes 1 and gives s(t) = t.
    const float s0 = std::sqrt(r0[3] * r0[3] + r0[4] * r0[4] + r0[5] * r0[5]) / L;
    const float s1 = std::sqrt(r1[3] * r1[3] + r1[4] * r1[4] + r1[5] * r1[5]) / L;
    const float h[4] = {0.0f, 1.0f, s0, s1};
    double power[4];
    HermiteToPower(h, power);  // c0 + c1 t + c2 t^2 + c3 t^3
    // HermiteToPower returns the constant term first, while the blob keeps the cubic term first.
    map[0] = static_cast<float>(power[3]), map[1] = static_cast<float>(power[2]);
    map[2] = static_cast<float>(power[1]), map[3] = static_cast<float>(power[0]);
  }
  if (*kind == 1) {
    GeomBlobSetReal(body, 6, *d1);
    D = 8;
  } else if (*kind == 2) {
    const float v[4] = {*d1, *p1, *d2, *p2};
    GeomBlobSetReals(body, 6, v, 4);
    if (byLength) GeomBlobSetReals(body, 10, map, 4);
    // D is the base curve's start in the body, counted from 1, and must follow the last parameter
    // word: four values at 6 to 9 put the base at index 10, so D is 11, and the four map values
    // move it to 15.
    D = byLength ? 15 : 11;
  } else {
    body[6] = *kind3;
    if (byLength) GeomBlobSetReals(body, 8, map, 4);
    D = byLength ? 13 : 9;
  }
  body[0] = D;
  const int baseWords = base[GEOM_BLOB_LENGTH];
  std::copy(base, base + baseWords, body + D - 1);
  int end = D - 1 + baseWords;
  if (*kind == 3 && second) {
    // The second curve goes straight after the base, its start again counted from 1.
    body[7] = end + 1;
    std::copy(second, second + second[GEOM_BLOB_LENGTH], body + end);
    end += second[GEOM_BLOB_LENGTH];
  }
  GeomBlobSetReal(blob, 18, std::min(1.0f, std::max(0.0f, *t0)));
  GeomBlobSetReal(blob, 19, std::min(1.0f, std::max(0.0f, *t1)));
  blob[GEOM_BLOB_LENGTH] = kBody + end;
  // The check comes last because it evaluates the blob itself, with range and length in place. A
  // failure sets the status but leaves the blob written.
  for (const float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    float r[12];
    int st = 0;
    const int order = 0;
    SGM_CURVE_EVALUATE(blob, &t, &order, r, &st);
    if (st != 0) {
      *status = st;
      return;
    }
  }
}

void SGM_BUILD_FORM117_BLOB(const int* n, const int* m, const float* points, int32_t* blob, int* status) {
  const int N = *n, M = *m;
  if (M < 1 || N < 2 || !GeomRealsFinite(points, 3LL * N * M)) {
    *status = 1;
    return;
  }
  *status = 0;
  std::vector<float> tangents(static_cast<size_t>(3 * N) * static_cast<size_t>(M)), work(SplineTangentsWorkWords(N));
  std::vector<float> given(static_cast<size_t>(3 * N), 0.0f);
  std::vector<int> flags(static_cast<size_t>(N), 0);
  for (int c = 0; c < M; ++c)
    SPLINE_TANGENTS(points + 3 * N * c, given.data(), tangents.data() + 3 * N * c, flags.data(), &N, work.data());
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 117, GEOM_ORIGIN_OWN, 0, nullptr, blob);
  blob[kBody] = N - 1, blob[kBody + 1] = M;
  const int recordsAt = kBody + 2 + N;
  std::vector<float> params(static_cast<size_t>(N), 0.0f);
  for (int j = 0; j < N - 1; ++j)
    for (int c = 0; c < M; ++c) {
      const float* P = points + 3 * N * c + 3 * j;
      const float* T = tangents.data() + 3 * N * c + 3 * j;
      float seg[12];
      PWC_SEGMENT_FROM_POINTS_TANGENTS(P, T, P + 3, T + 3, seg);
      // Records run span by span and, within a span, curve by curve: with two curves, span 1 of
      // curve 1 (both from 0) is record 3, at word 36.
      GeomBlobSetReals(blob, recordsAt + 12 * (j * M + c), seg, 12);
      // The first curve alone sets the breaks that all curves share. A span weighs the sum of its
      // two end tangent lengths, so weights 2 and 6 give breaks 0, 0.25, 1.
      if (c == 0) {
        const float l0 = std::sqrt(seg[2] * seg[2] + seg[6] * seg[6] + seg[10] * seg[10]);
        const float l1 = std::sqrt(seg[3] * seg[3] + seg[7] * seg[7] + seg[11] * seg[11]);
        params[j + 1] = params[j] + l0 + l1;
      }
    }
  const float total = params[N - 1];
  // The total is read beforehand since the loop turns the last entry into 1; when all tangents
  // vanish the breaks are spaced evenly.
  for (int j = 1; j < N; ++j) params[j] = total > 0.0f ? params[j] / total : static_cast<float>(j) / (N - 1);
  GeomBlobSetReals(blob, kBody + 2, params.data(), N);
  blob[GEOM_BLOB_LENGTH] = GeomBundleWords(N, M);
}
