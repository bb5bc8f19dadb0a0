/*
 * Walks a sequence of surfaces pair by pair and picks, for each next surface, which of eight
 * corner correspondences suits its already oriented neighbour. Corners of both are evaluated,
 * every correspondence is scored by corner distances, and the best two compete on crossing rulings
 * or, with collapsed edges, on closer distance tests. The choice is written as an orientation code
 * into the surface, so each pair builds on the one before and the order of the walk matters.
 * Surfaces are changed in place, and a failure part way leaves earlier changes standing.
 */
#include "geom/build/loftalign.h"

#include <cmath>

#include "geom/build/buildhooks.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "geom/math/patchreorient.h"
#include "geom/math/segcross3d.h"

namespace {

// Corner j (from 1) of A goes to corner kLaCandidates[c][j - 1] of B; the
// code B then takes.
constexpr int kLaCandidates[8][4] = {{1, 2, 3, 4}, {1, 4, 3, 2}, {2, 1, 4, 3}, {2, 3, 4, 1},
                                     {3, 4, 1, 2}, {3, 2, 1, 4}, {4, 1, 2, 3}, {4, 3, 2, 1}};

float laDistance(const float* p, const float* q) {
  const float x = p[0] - q[0], y = p[1] - q[1], z = p[2] - q[2];
  return std::sqrt(x * x + y * y + z * z);
}

// The corners C1 = (lo, lo), C2 = (lo, hi), C3 = (hi, hi), C4 = (hi, lo).
void laCornerParameters(float lo, float hi, int corner, float* u, float* v) {
  *u = (corner == 3 || corner == 4) ? hi : lo;
  *v = (corner == 2 || corner == 3) ? hi : lo;
}

// Edges (C1C2, C2C3, C3C4, C4C1) shorter than tol: their count and the
// number of the last.
int laCollapsedEdges(const float corners[4][3], float tol, int* last) {
  // Edge e joins corners e and e + 1, with the fourth wrapping to the first. The number written to
  // last counts from 1, and last is left alone when no edge is short.
  int count = 0;
  for (int e = 0; e < 4; ++e)
    if (laDistance(corners[e], corners[(e + 1) % 4]) < tol) ++count, *last = e + 1;
  return count;
}

// Score of one correspondence: sum of the four corner distances, m1 the smallest of them, m2 the
// larger of the two distances when corners 3 and 4 are swapped. The large starting sum lets the
// first real candidate win.
struct LaScore {
  int candidate = -1;
  float sum = 1e10f, m1 = 0.0f, m2 = 0.0f;
};

// A ruling joins a corner of A to its partner on B. Rulings of adjacent corners are tested against
// each other, four pairs in all; the diagonal pairs 1-3 and 2-4 are not.
bool laRulingsCross(const float A[4][3], const float B[4][3], const int* p) {
  const int pairs[4][2] = {{0, 1}, {1, 2}, {2, 3}, {0, 3}};
  for (const auto& pr : pairs)
    if (SEGMENTS_CROSS_3D(A[pr[0]], B[p[pr[0]] - 1], A[pr[1]], B[p[pr[1]] - 1]) == 1) return true;
  return false;
}

}  // namespace

int GeomSurfaceReorient(int32_t* blob, int code) {
  const int current = blob[GEOM_BLOB_DIRECTION];
  if (code < 0 || code > 7 || current < 0 || current > 7) return 1;
  // The code whose map sends (u, v) where the current one sends the point
  // that code maps (u, v) to: the one that agrees on three corners.
  const double probe[3][2] = {{0.0, 0.0}, {0.0, 1.0}, {1.0, 0.0}};
  // The maps are applied in order, code first and then current, and compared with each single code
  // c. Exact comparison works as the probes are corners, whose images are again 0 or 1. Three
  // corners suffice to tell the eight codes apart.
  for (int c = 0; c < 8; ++c) {
    bool same = true;
    for (const auto& q : probe) {
      double s1, t1, s2, t2, s3, t3;
      PatchOrientationMap(code, q[0], q[1], &s1, &t1);
      PatchOrientationMap(current, s1, t1, &s2, &t2);
      PatchOrientationMap(c, q[0], q[1], &s3, &t3);
      same = same && s2 == s3 && t2 == t3;
    }
    if (same) {
      blob[GEOM_BLOB_DIRECTION] = c;
      return 0;
    }
  }
  return 1;
}

void LOFT_SURFACES_ORIENT(const int* np, int32_t* surfaces, const int* offsets, const int* collapsed, int* status) {
  const int n = *np;
  surfaces[offsets[0] - 1 + GEOM_BLOB_DIRECTION] = 0;
  *status = 0;
  if (n < 2) return;
  const float tol = GeomBuildGeometryTolerance();
  for (int k = 1; k < n; ++k) {
    // Surface numbers count from 1. With n = 4 the forward walk pairs (1,2), (2,3), (3,4); with
    // collapsed 1 it pairs (4,3), (3,2), (2,1).
    const int ia = *collapsed == 1 ? n - k + 1 : k, ib = *collapsed == 1 ? n - k : k + 1;
    int32_t* A = surfaces + offsets[ia - 1] - 1;
    int32_t* B = surfaces + offsets[ib - 1] - 1;
    // Cleared before B is evaluated, because the candidate chosen below is applied on top of the
    // stored code and the corners must be measured in that same state.
    B[GEOM_BLOB_DIRECTION] = 0;
    int st = 0;
    if (k == 1) {
      float ra[12], rb[12];
      SgmSurfaceEvaluate(A, 0.5f, 0.5f, 1, ra, &st);
      if (st == 1) {
        *status = 1;
        return;
      }
      SgmSurfaceEvaluate(B, 0.5f, 0.5f, 1, rb, &st);
      if (st == 1) {
        *status = 1;
        return;
      }
      // Projects the step from A's centre to B's on the vector in words 3 to 5 of A's evaluation.
      // A negative value means it points away from B, and code 1, which exchanges u and v, turns
      // it round. This is done for the first pair alone, as later surfaces follow their neighbour.
      const float along = (rb[0] - ra[0]) * ra[3] + (rb[1] - ra[1]) * ra[4] + (rb[2] - ra[2]) * ra[5];
      if (along < 0.0f && GeomSurfaceReorient(A, 1) != 0) {
        *status = 1;
        return;
      }
    }
    float lo = 0.0f, hi = 1.0f, ca[4][3], cb[4][3];
    int countA = 0, countB = 0, lastA = 0, lastB = 0;
    bool skip = false;
    // Runs at most twice: first on the unit square's corners, then, if either surface has two
    // collapsed edges, on the inner square from 0.25 to 0.75. A lo other than 0 marks the second
    // pass, where two collapsed edges are a failure.
    for (;;) {
      for (int c = 0; c < 4; ++c) {
        float u, v;
        laCornerParameters(lo, hi, c + 1, &u, &v);
        SgmSurfaceEvaluate(A, u, v, 0, ca[c], &st);
        if (st == 1) {
          *status = 1;
          return;
        }
        SgmSurfaceEvaluate(B, u, v, 0, cb[c], &st);
        if (st == 1) {
          *status = 1;
          return;
        }
      }
      countA = laCollapsedEdges(ca, tol, &lastA);
      countB = laCollapsedEdges(cb, tol, &lastB);
      bool retry = false;
      if (countA > 2) {
        *status = 1;
        return;
      }
      if (countA == 2) {
        if (lo != 0.0f) {
          *status = 1;
          return;
        }
        retry = true;
      } else if (countB > 2) {
        *status = 1;
        return;
      } else if (countB == 2) {
        // A surface without area has no usable corners, so its pair is skipped and it keeps
        // orientation 0.
        if (GeomBuildSurfaceArea(B) == 0.0) {
          skip = true;
        } else if (lo != 0.0f) {
          *status = 1;
          return;
        } else {
          retry = true;
        }
      }
      if (!retry) break;
      lo = 0.25f, hi = 0.75f;
    }
    if (skip) continue;
    LaScore best, second;
    for (int c = 0; c < 8; ++c) {
      const int* p = kLaCandidates[c];
      LaScore s;
      s.candidate = c;
      s.sum = 0.0f;
      s.m1 = 1e30f;
      for (int j = 0; j < 4; ++j) {
        const float d = laDistance(ca[j], cb[p[j] - 1]);
        s.sum += d;
        if (d < s.m1) s.m1 = d;
      }
      s.m2 = std::fmax(laDistance(ca[2], cb[p[3] - 1]), laDistance(ca[3], cb[p[2] - 1]));
      // Keeps the two smallest sums. A new best pushes the old one down to second; on equal sums
      // the earlier candidate stays ahead.
      if (s.sum < best.sum) {
        second = best;
        best = s;
      } else if (s.sum < second.sum) {
        second = s;
      }
    }
    const LaScore* chosen = nullptr;
    // With no collapsed edge the shorter total wins unless its rulings cross; then the runner-up
    // gets one chance before the call fails.
    if (countA + countB == 0) {
      if (!laRulingsCross(ca, cb, kLaCandidates[best.candidate]))
        chosen = &best;
      else if (second.candidate >= 0 && !laRulingsCross(ca, cb, kLaCandidates[second.candidate]))
        chosen = &second;
      if (!chosen) {
        *status = 1;
        return;
      }
    } else if (second.candidate < 0 || second.sum == 0.0f || best.sum / second.sum <= 0.95f) {
      chosen = &best;
    } else {
      // Takes the second when its m2 is under 80% of the best's, otherwise the best.
      auto byM2 = [&]() { return (best.m2 > 0.0f && second.m2 / best.m2 < 0.8f) ? &second : &best; };
      if (best.m1 != 0.0f) {
        // Ratio of smallest corner distances: below 0.9 favours the second, above 1 the best, and
        // anything between is left to m2. A zero best.m1 cannot be divided by and goes to m2
        // directly.
        const float r = second.m1 / best.m1;
        chosen = r < 0.9f ? &second : (r > 1.0f ? &best : byM2());
      } else {
        chosen = byM2();
      }
    }
    GeomSurfaceReorient(B, chosen->candidate);
    if (countA == 1 && countB == 1) {
      // B's corners at the ends of A's collapsed edge must meet there too.
      float p[2][3];
      for (int e = 0; e < 2; ++e) {
        float u, v;
        // Evaluated after the reorientation, with the same lo and hi as the scoring. For lastA = 4
        // the corners are 4 and, wrapping, 1.
        laCornerParameters(lo, hi, (lastA - 1 + e) % 4 + 1, &u, &v);
        SgmSurfaceEvaluate(B, u, v, 0, p[e], &st);
        if (st != 0 && st != 2) {
          *status = st;
          return;
        }
      }
      if (laDistance(p[0], p[1]) > tol) {
        *status = 2;
        return;
      }
    }
  }
  *status = 0;
}
