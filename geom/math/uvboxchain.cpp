/*
 * Orders the pieces of a parameter-plane loop into one chain and joins them end to start. The
 * segments are first copied to the work area; pieces are then read from that copy and written in
 * chain order over the caller's array, while the ends table follows reversals, shifts and moved
 * joints. A greedy search picks the next piece from the current exit point, falling back to a
 * shift by one period when just one direction is closed. The closing gap is tested last.
 */
#include "geom/math/uvboxchain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kWords = 12;

void putInt(float* work, int word, int value) { std::memcpy(work + word, &value, sizeof value); }

float dist(float u0, float v0, float u1, float v1) {
  const float du = u1 - u0, dv = v1 - v0;
  return std::sqrt(du * du + dv * dv);
}

// Widens a segment's box to take in (u, v).
void widen(float* seg, float u, float v) {
  seg[8] = std::min(seg[8], u), seg[9] = std::max(seg[9], u);
  seg[10] = std::min(seg[10], v), seg[11] = std::max(seg[11], v);
}

}  // namespace

void BOX_OF_SEGMENTS(const int* ld, const int* row, const int* n, const int* p, int* counts, const int* closedU,
                     const int* closedV, float* segments, float* ends, float* work, int* status) {
  *status = 0;
  const int N = *n, P = *p, L = *ld, r = *row;
  auto count = [&](int k) -> int& { return counts[k * L + (r - 1)]; };  // piece k from 0
  float box[4] = {1e4f, -1e4f, 1e4f, -1e4f};
  for (int i = 0; i < N; ++i) {
    const float* s = segments + kWords * i;
    box[0] = std::min(box[0], s[8]), box[1] = std::max(box[1], s[9]);
    box[2] = std::min(box[2], s[10]), box[3] = std::max(box[3], s[11]);
  }
  float* scratch = work;
  std::copy(segments, segments + kWords * N, scratch);
  std::vector<int> first(static_cast<size_t>(std::max(P, 1))), given(static_cast<size_t>(std::max(P, 1)));
  int at = 0, maxUPiece = 0, maxVPiece = 0;
  float maxU = -1.0f, maxV = -1.0f, shortest = 10.0f;
  for (int k = 0; k < P; ++k) {
    // The given counts are saved because place() overwrites the count table in chain order while
    // other pieces are still waiting.
    given[k] = count(k);
    first[k] = at;
    const float* a = scratch + kWords * at;
    // A piece needs at least one segment; with none, this would point at the record before its
    // start.
    const float* b = scratch + kWords * (at + given[k] - 1);
    float* e = ends + 4 * k;
    e[0] = a[0], e[1] = a[4], e[2] = b[1], e[3] = b[5];
    putInt(work, kWords * N + P + k, given[k]);
    for (float u : {e[0], e[2]})
      if (u > maxU) maxU = u, maxUPiece = k;
    for (float v : {e[1], e[3]})
      if (v > maxV) maxV = v, maxVPiece = k;
    shortest = std::min(shortest, dist(e[0], e[1], e[2], e[3]));
    at += given[k];
  }
  const float s = std::max(shortest, 1e-6f);
  const float ext = 0.25f * std::min(box[1] - box[0], box[3] - box[2]);
  // R is the gap accepted as it stands, G the limit up to which ends may be moved together. A
  // shortest piece of 0.1 in a box of 1 by 0.8 gives ext 0.2, R 0.05 and G 0.1.
  const float R = std::min(0.5f * s, ext), G = std::max(std::min(s, ext), 0.03f);
  const bool oneClosed = (*closedU == 1) != (*closedV == 1);
  const bool seamU = oneClosed && *closedU == 1;
  bool seamMatch = false;
  std::vector<char> placed(static_cast<size_t>(std::max(P, 1)), 0);
  int slot = 0, chain = 0;
  // Copies piece k into the next slots, turned round when reversed.
  auto place = [&](int k, bool reversed) {
    const int m = given[k];
    for (int i = 0; i < m; ++i) {
      const float* src = scratch + kWords * (first[k] + (reversed ? m - 1 - i : i));
      float* dst = segments + kWords * (slot + i);
      std::copy(src, src + kWords, dst);
      if (reversed)
        for (int w : {0, 4}) {
          // Turning a curve round swaps its ends and both swaps and negates its end derivatives;
          // the box in words 8 to 11 stays valid.
          dst[w] = src[w + 1], dst[w + 1] = src[w];
          dst[w + 2] = -src[w + 3], dst[w + 3] = -src[w + 2];
        }
    }
    if (reversed) {
      float* e = ends + 4 * k;
      std::swap(e[0], e[2]), std::swap(e[1], e[3]);
    }
    slot += m;
    putInt(work, kWords * N + chain, k + 1);
    count(chain) = m;
    ++chain;
    placed[k] = 1;
  };
  if (P == 0) {
    work[0] = 1.0f;
    return;
  }
  // With one closed direction the chain starts at the piece whose end reaches highest there,
  // because seam moves add a period and never subtract one.
  place(oneClosed ? (seamU ? maxUPiece : maxVPiece) : 0, false);
  int current = oneClosed ? (seamU ? maxUPiece : maxVPiece) : 0;
  while (chain < P) {
    const float eu = ends[4 * current + 2], ev = ends[4 * current + 3];
    float best = 1000.0f;
    int cand = -1;
    bool reversed = false;
    for (int k = 0; k < P; ++k) {
      if (placed[k]) continue;
      const float ds = dist(eu, ev, ends[4 * k], ends[4 * k + 1]);
      // The margin lets near ties go to the earlier piece, and to its start before its end.
      if (ds < best - 1e-6f) best = ds, cand = k, reversed = false;
      const float de = dist(eu, ev, ends[4 * k + 2], ends[4 * k + 3]);
      if (de < best - 1e-6f) best = de, cand = k, reversed = true;
    }
    bool closeGap = false;
    if (best > R) {
      if (oneClosed) {
        // A piece one period away across the seam.
        const int c = seamU ? 0 : 1, o = 1 - c;
        const float ec = seamU ? eu : ev, eo = seamU ? ev : eu;
        cand = -1;
        for (int step = 1; step < P && cand < 0; ++step) {
          const int k = (current + step) % P;
          if (placed[k]) continue;
          for (int side = 0; side < 2; ++side) {
            const float* pt = ends + 4 * k + 2 * side;
            // Looks for an end one period below the exit: when leaving at u = 1, a piece starting
            // at u = 0 with v within R fits. The first fit after the current piece is taken, not
            // the nearest.
            if (std::fabs(eo - pt[o]) <= R && std::fabs(ec - pt[c] - 1.0f) <= R) {
              cand = k, reversed = side == 1;
              break;
            }
          }
        }
        if (cand < 0) {
          *status = 1;
          work[0] = seamMatch ? -1.0f : 1.0f;
          return;
        }
        seamMatch = true;
        const int vw = seamU ? 0 : 4, bw = seamU ? 8 : 10;
        for (int i = 0; i < given[cand]; ++i) {
          // The shift goes into the copy, since place() reads from there; the ends are shifted too
          // because the next search starts from them.
          float* sg = scratch + kWords * (first[cand] + i);
          sg[vw] += 1.0f, sg[vw + 1] += 1.0f, sg[bw] += 1.0f, sg[bw + 1] += 1.0f;
        }
        ends[4 * cand + c] += 1.0f, ends[4 * cand + 2 + c] += 1.0f;
      } else if (best <= G) {
        closeGap = true;
      } else {
        *status = 1;
        work[0] = 1.0f;
        return;
      }
    }
    const int prevSlot = slot - 1;
    place(cand, reversed);
    if (closeGap) {
      float* prev = segments + kWords * prevSlot;
      float* next = segments + kWords * (slot - given[cand]);
      const float mu = 0.5f * (eu + next[0]), mv = 0.5f * (ev + next[4]);
      prev[1] = mu, prev[5] = mv, next[0] = mu, next[4] = mv;
      if (!reversed) widen(prev, mu, mv);
      widen(next, mu, mv);
      ends[4 * cand] = mu, ends[4 * cand + 1] = mv;
    }
    current = cand;
  }
  float* firstSeg = segments;
  float* lastSeg = segments + kWords * (slot - 1);
  const float gap = dist(lastSeg[1], lastSeg[5], firstSeg[0], firstSeg[4]);
  if (gap > R) {
    if (gap <= G) {
      const float mu = 0.5f * (lastSeg[1] + firstSeg[0]), mv = 0.5f * (lastSeg[5] + firstSeg[4]);
      lastSeg[1] = mu, lastSeg[5] = mv, firstSeg[0] = mu, firstSeg[4] = mv;
    } else {
      *status = 2;
    }
  }
  // The flag overwrites the first word of the segment copy, so it can be written only once no more
  // pieces are to be placed.
  work[0] = seamMatch ? -1.0f : 1.0f;
}
