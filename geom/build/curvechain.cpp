/*
 * Measures how far two curves lie apart and in which sense they run, and uses that measure while
 * stringing member blobs into one chain in place. Chaining evaluates the members' ends, looks for
 * a coincident pair, picks a start member, then copies the blobs aside and rewrites the member
 * array and its offsets in chain order. The caller's work array holds tangents until the start is
 * chosen and the blob copies afterwards, so these stages cannot be swapped. Turning a member flips
 * its direction word and leaves its other data alone.
 */
#include "geom/build/curvechain.h"
#include "geom/math/mathvec.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/spansample.h"
#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"

namespace {

constexpr int kRows = 401;

// Copies six reals out whatever the order, so a caller wanting just a point still needs room for
// six.
int evalPoint(const int32_t* blob, float t, int order, float* out) {
  float r[12] = {};
  int st = 0;
  SGM_CURVE_EVALUATE(blob, &t, &order, r, &st);
  std::copy(r, r + 6, out);
  return st;
}

// A composite (form 105) gets three samples per member: 10 members need 30, while 200 stop at the
// cap of 400. The result must not pass kRows, because compare refills its buffers with that many.
int minimumSamples(const int32_t* blob, bool closed) {
  if (blob[GEOM_BLOB_FORM] == 105) return std::min(3 * blob[blob[GEOM_BLOB_BODY_START] - 1], 400);
  if (blob[GEOM_BLOB_FORM] == 101) return closed ? 23 : 11;
  return 5;
}

// Walks the samples of the more finely divided curve and takes each one's distance to the other
// curve, searching for the nearest point only where the matching parameter gives too large a
// value.
void compare(int mode, const int32_t* A, const int32_t* B, float tol, float limit, float* deviation, int* reversed) {
  *deviation = -1.0f;
  const float L = static_cast<float>(GeomBuildCurveLength(A));
  const float stol = 0.05f * L;
  float a0[6], b0[6], b1[6];
  evalPoint(A, 0.0f, 1, a0);
  evalPoint(B, 0.0f, 1, b0);
  evalPoint(B, 1.0f, 1, b1);
  const float d0 = MathPointDistance(a0, b0), d1 = MathPointDistance(a0, b1);
  const bool closed = d0 < tol && d1 < tol;
  const float m = std::max(0.1f * L, tol);
  // When both ends of B lie at A's start, the distances cannot tell the sense, so the sign of the
  // tangents' dot product decides: opposed tangents mean B runs against A.
  const auto dot = [](const float* x, const float* y) { return x[3] * y[3] + x[4] * y[4] + x[5] * y[5]; };
  if (d0 <= d1)
    *reversed = (L <= 0.0f || d0 >= m) ? 1 : ((closed && dot(a0, b0) < 0.0f) ? 1 : 0);
  else
    *reversed = (L <= 0.0f || d1 >= m) ? 0 : ((closed && dot(a0, b1) > 0.0f) ? 0 : 1);
  std::vector<float> pa(3 * kRows), ua(kRows), pb(3 * kRows), ub(kRows);
  int na = 0, nb = 0;
  const float t0 = 0.0f, t1 = 1.0f;
  const int room = kRows;
  GEOM_SPAN_SUBDIVIDE_E5(&t0, &t1, &stol, A, &room, pa.data(), ua.data(), &na);
  GEOM_SPAN_SUBDIVIDE_E5(&t0, &t1, &stol, B, &room, pb.data(), ub.data(), &nb);
  const bool sampleA = na > nb;
  const int32_t* S = sampleA ? A : B;
  const int32_t* T = sampleA ? B : A;
  std::vector<float>& P = sampleA ? pa : pb;
  std::vector<float>& U = sampleA ? ua : ub;
  int n = sampleA ? na : nb;
  const int least = minimumSamples(S, closed);
  // Too few samples are replaced, not topped up, by evenly spaced ones: a least of 5 gives
  // parameters 0, 0.25, 0.5, 0.75 and 1.
  if (n < least) {
    n = least;
    const float step = 1.0f / static_cast<float>(n - 1);
    for (int i = 0; i < n; ++i) {
      U[i] = static_cast<float>(i) * step;
      float r[6];
      evalPoint(S, U[i], 0, r);
      std::copy(r, r + 3, &P[3 * i]);
    }
  }
  if (n <= 1) return;
  for (int i = 0; i < n; ++i) {
    const float* p = &P[3 * i];
    const float u = *reversed == 1 ? 1.0f - U[i] : U[i];
    float q[6];
    evalPoint(T, u, 0, q);
    const float d = MathPointDistance(p, q);
    // The point at the matching parameter lies on the other curve, so the nearest point can be no
    // farther; a small enough d settles the sample without a search.
    if (tol >= d || (mode == 1 && limit > d)) {
      *deviation = std::max(*deviation, d);
      continue;
    }
    float at = 0.0f, near[3];
    GeomBuildCurveNearestPoint(p, T, &at, near);
    *deviation = std::max(*deviation, MathPointDistance(p, near));
    if (mode == 1 && limit < *deviation) break;
  }
}

float length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

void SGM_CVCOMP(const int32_t* a, const int32_t* b, const float* tol, float* deviation, int* reversed) {
  compare(0, a, b, *tol, 0.0f, deviation, reversed);
}
void SGM_CVCOMP1(const int32_t* a, const int32_t* b, const float* tol, const float* limit, float* deviation,
                 int* reversed) {
  compare(1, a, b, *tol, *limit, deviation, reversed);
}
void SGM_CVCOMP2(const int32_t* a, const int32_t* b, const float* tol, const float*, float* deviation, int* reversed) {
  compare(0, a, b, *tol, 0.0f, deviation, reversed);
}

void SGM_CHAIN_START_MEMBER(const int* n, const float* tolerance, const float* starts, const float* ends,
                            const float* tangents, int* start) {
  const int N = *n;
  const float t2 = *tolerance;
  const auto S = [starts](int i) { return starts + 3 * i; };
  const auto E = [ends](int i) { return ends + 3 * i; };
  // A member's own two ends are not compared with each other, so one closed on itself still counts
  // as free unless another member touches it. The corner search below runs only when no end is
  // free.
  for (int v = 0; v < N; ++v) {
    bool startJoined = false, endJoined = false;
    for (int i = 0; i < N; ++i) {
      if (i == v) continue;
      if (MathPointDistance(S(v), S(i)) <= t2 || MathPointDistance(S(v), E(i)) <= t2) startJoined = true;
      if (MathPointDistance(E(v), S(i)) <= t2 || MathPointDistance(E(v), E(i)) <= t2) endJoined = true;
    }
    if (!startJoined || !endJoined) {
      *start = v + 1;
      return;
    }
  }
  for (int c = 0; c < N; ++c) {
    const float* tc = tangents + 6 * c;
    if (!(length3(tc) > 1e-6f)) continue;
    const float* T = nullptr;
    for (int i = 0; i < N && !T; ++i) {
      if (i == c) continue;
      if (MathPointDistance(S(c), S(i)) <= t2)
        T = tangents + 6 * i;
      else if (MathPointDistance(S(c), E(i)) <= t2)
        T = tangents + 6 * i + 3;
    }
    if (!T || !(length3(T) > 1e-6f)) continue;
    *start = c + 1;
    // The sine ignores sense, so a neighbour stored the opposite way still counts as smooth:
    // (1,0,0) with (-1,0,0) gives 0, with (0,1,0) an angle of 1.57, above the limit. Capping at 1
    // keeps rounding from leaving asin's domain.
    const float x[3] = {tc[1] * T[2] - tc[2] * T[1], tc[2] * T[0] - tc[0] * T[2], tc[0] * T[1] - tc[1] * T[0]};
    const float s = std::min(1.0f, length3(x) / (length3(tc) * length3(T)));
    if (std::asin(s) > 0.01745f) return;
  }
  *start = 1;
}

void SGM_CHAIN_MEMBER_CURVES(const int* n, int* offsets, int32_t* members, int* used, float* starts, float* ends,
                             float* work, int* offsetCopy, int* closed, int* status, float* gap) {
  const int N = *n;
  *status = 0;
  float shortest = 1.0e10f;
  // 1. Ends, tangents and lengths.
  std::vector<float> tangents(static_cast<size_t>(6 * std::max(N, 1)));
  for (int j = 0; j < N; ++j) {
    const int32_t* m = members + offsets[j] - 1;
    float r[6];
    int st = evalPoint(m, 0.0f, 1, r);
    if (st != 0) {
      *status = st;
      return;
    }
    std::copy(r, r + 3, starts + 3 * j), std::copy(r + 3, r + 6, &tangents[6 * j]);
    st = evalPoint(m, 1.0f, 1, r);
    if (st != 0) {
      *status = st;
      return;
    }
    std::copy(r, r + 3, ends + 3 * j), std::copy(r + 3, r + 6, &tangents[6 * j + 3]);
    shortest = std::min(shortest, static_cast<float>(GeomBuildCurveLength(m)));
  }
  std::copy(tangents.begin(), tangents.end(), work);
  // 2. The one pair of coincident members.
  const float tol = GeomBuildGeometryTolerance();
  int d1 = -1, d2 = -1;
  for (int i = 0; i < N - 1 && d1 < 0; ++i)
    for (int j = i + 1; j < N; ++j) {
      const float* Si = starts + 3 * i;
      const float* Ei = ends + 3 * i;
      const float* Sj = starts + 3 * j;
      const float* Ej = ends + 3 * j;
      if ((MathPointDistance(Si, Sj) <= tol || MathPointDistance(Si, Ej) <= tol) &&
          (MathPointDistance(Ei, Ej) <= tol || MathPointDistance(Ei, Sj) <= tol)) {
        float dev = 0.0f;
        int rev = 0;
        SGM_CVCOMP(members + offsets[i] - 1, members + offsets[j] - 1, &tol, &dev, &rev);
        if (dev <= tol) {
          d1 = i, d2 = j;
          break;
        }
      }
    }
  const bool pairExists = d1 >= 0;
  // While the chain ends in one of the coincident pair the other is passed over, so the chain
  // cannot step straight from a curve onto its twin; adding a different member makes it eligible
  // again.
  const auto inPair = [&](int i) { return pairExists && (i == d1 || i == d2); };
  // 3. The start member.
  const float tol2 = std::min(tol, 0.5f * shortest);
  int m = 1;
  // Needs the tangents still in work. The tolerance passed is at most half the shortest member:
  // 0.01 with a shortest length of 0.004 gives 0.002.
  SGM_CHAIN_START_MEMBER(&N, &tol2, starts, ends, work, &m);
  --m;
  // 4. Work copies.
  for (int j = 0; j < N; ++j) used[j] = 0;
  used[m] = 1;
  const int words = offsets[N] - 1;
  int32_t* copy = reinterpret_cast<int32_t*>(work);
  // From here blobs are read from this copy through offsetCopy, because append overwrites members
  // and offsets, including blobs not yet placed.
  std::copy(members, members + words, copy);
  std::copy(offsets, offsets + N + 1, offsetCopy);
  float tail[3] = {ends[3 * m], ends[3 * m + 1], ends[3 * m + 2]};
  const auto lengthOf = [&](int i) { return offsetCopy[i + 1] - offsetCopy[i]; };
  if (m != 0) {
    std::copy(copy + offsetCopy[m] - 1, copy + offsetCopy[m] - 1 + lengthOf(m), members + offsets[0] - 1);
    offsets[1] = offsets[0] + lengthOf(m);
  }
  *gap = 1.0e10f;
  int k = 1;
  bool pairFlag = inPair(m), turned = false;
  // Places member i after the chain's last one and moves the tail to its far end, which for a
  // reversed member is its stored start.
  const auto append = [&](int i, bool reversed) {
    used[i] = 1;
    const int len = lengthOf(i);
    int32_t* src = copy + offsetCopy[i] - 1;
    if (reversed) src[GEOM_BLOB_DIRECTION] = 1 - src[GEOM_BLOB_DIRECTION];
    std::copy(src, src + len, members + offsets[k] - 1);
    ++k;
    offsets[k] = offsets[k - 1] + len;
    if (pairExists) pairFlag = inPair(i);
    const float* nt = reversed ? starts + 3 * i : ends + 3 * i;
    std::copy(nt, nt + 3, tail);
  };
  while (true) {
    const int before = k;
    float best = 1.0e36f;
    int bestMember = -1;
    bool bestEnd = false, appended = false;
    // The tail moves as members are appended, so one scan can place several, and members passed
    // earlier wait for the next scan.
    for (int i = 0; i < N; ++i) {
      if (used[i] || (pairFlag && inPair(i))) continue;
      const float ds = MathPointDistance(tail, starts + 3 * i);
      if (ds <= tol2) {
        append(i, false);
        appended = true;
        continue;
      }
      if (ds < *gap) *gap = ds;
      if (ds < best) best = ds, bestMember = i, bestEnd = false;
      const float de = MathPointDistance(tail, ends + 3 * i);
      if (de <= tol2) {
        append(i, true);
        appended = true;
      }
      if (de < *gap) *gap = de;
      if (de < best) best = de, bestMember = i, bestEnd = true;
    }
    // With nothing inside tol2, the nearest end under the full tolerance is taken. After an
    // append, best may have been measured from an older tail, so it is not used then.
    if (!appended && best < tol && bestMember >= 0 && !used[bestMember] && !(pairFlag && inPair(bestMember)))
      append(bestMember, bestEnd);
    // Nothing met the start member's end, so it is turned once and the chain grows from its other
    // end. This test must precede the no-progress test, which would otherwise stop before the
    // turn.
    if (k == 1) {
      if (turned) {
        *status = 1;
        return;
      }
      int32_t* first = members + offsets[0] - 1;
      first[GEOM_BLOB_DIRECTION] = 1 - first[GEOM_BLOB_DIRECTION];
      copy[offsetCopy[m] - 1 + GEOM_BLOB_DIRECTION] = first[GEOM_BLOB_DIRECTION];
      std::copy(starts + 3 * m, starts + 3 * m + 3, tail);
      turned = true;
      continue;
    }
    // The closing points come from the reordered blobs, whose direction words carry any turning,
    // so parameter 0 of the first and 1 of the last are the chain's ends.
    if (k == N) {
      *closed = 0;
      float p0[6], p1[6];
      evalPoint(members + offsets[0] - 1, 0.0f, 0, p0);
      const int st = evalPoint(members + offsets[N - 1] - 1, 1.0f, 0, p1);
      std::copy(p0, p0 + 3, starts);
      std::copy(p1, p1 + 3, starts + 3);
      const float g = MathPointDistance(p0, p1);
      *closed = g <= tol ? 1 : 0;
      *gap = g;
      *status = st;
      return;
    }
    if (k == before) {
      *status = 1;
      return;
    }
  }
}
