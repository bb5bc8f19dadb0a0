/*
 * Chains the pieces greedily: an opening piece is picked on the seam side, then the first unused
 * piece that touches the open end is appended until none is left or none fits. Reading goes
 * through a scratch copy and writing into the caller's arrays, so a piece can be overwritten there
 * before it has been placed. status steers the loop, and the scratch block is released whether or
 * not the chain closes up.
 */
#include "solidtools/trace/tracesplitchain.h"

#include <cmath>
#include <cstring>

#include "geom/math/uvpwc.h"
#include "utilities/memory/mempool.h"

namespace tracesplitchain_impl {

constexpr int kSeg = 12;
constexpr double kOnSeam = 1e-6;
constexpr double kJoin = 1e-5;

// Start and end of a piece of n segments at seg: (u, v) of its first
// segment's start and of its last segment's end.
void pieceStart(const float* seg, double* p) { p[0] = seg[0], p[1] = seg[4]; }
void pieceEnd(const float* seg, int n, double* p) {
  const float* last = seg + kSeg * (n - 1);
  p[0] = last[1], p[1] = last[5];
}
bool near(const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1]) <= kJoin; }

}  // namespace tracesplitchain_impl

using namespace tracesplitchain_impl;

void SPLIT_PIECES_CHAIN(const int* segCount, const int* pieceCount, const int* closedU, const int* closedV, float* segs,
                        int* pieceCounts, int* status) {
  (void)closedV;
  const int nSeg = *segCount, nPiece = *pieceCount;
  *status = 1;
  if (nSeg < 0 || nPiece < 0) return;
  int total = 0;
  for (int j = 0; j < nPiece; ++j) {
    // An empty piece is refused because pieceEnd would read a segment before its start.
    if (pieceCounts[j] < 1) return;
    total += pieceCounts[j];
  }
  if (total != nSeg) return;
  if (nPiece == 0) {
    *status = 2;
    return;
  }

  // One block holds the segments, the counts and the used flags, an int taking one word like a
  // float: 5 segments in 2 pieces need 64 words. The flags are not set here and rely on the block
  // arriving zeroed.
  const int words = kSeg * nSeg + 2 * nPiece, zero = 1;
  MemWordIndex block = 0;
  if (MEM_ALLOC_REAL(&words, &zero, &block) != 0) return;
  float* copy = reinterpret_cast<float*>(MemElementAddress(block));
  int* counts = reinterpret_cast<int*>(copy + kSeg * nSeg);
  int* used = counts + nPiece;
  std::memcpy(copy, segs, sizeof(float) * kSeg * nSeg);
  std::memcpy(counts, pieceCounts, sizeof(int) * nPiece);

  const int c = *closedU == 1 ? 0 : 1;
  int placed = 0, written = 0;  // pieces placed, segments written
  double open[2];
  // Appends piece j (starting at segment offset off) to the chain, reversed
  // when asked, and moves the open end to its far end.
  auto place = [&](int j, int off, bool reversed) {
    const int n = counts[j];
    const float* from = copy + kSeg * off;
    float* to = segs + kSeg * written;
    if (reversed) {
      PWC_CURVE_REVERSE(from, to, &n);
    } else {
      std::memcpy(to, from, sizeof(float) * kSeg * n);
    }
    // Measured on the written segments, so a reversed piece gives its new end.
    pieceEnd(to, n, open);
    pieceCounts[placed++] = n;
    written += n;
    used[j] = 1;
  };

  *status = 2;
  // Offsets are summed from counts, because pieceCounts is overwritten as pieces are placed.
  for (int j = 0, off = 0; j < nPiece; off += counts[j], ++j) {
    double s[2], e[2];
    pieceStart(copy + kSeg * off, s);
    pieceEnd(copy + kSeg * off, counts[j], e);
    // The first piece with either end on the seam opens the chain; within a piece the start is
    // tried first.
    if (s[c] <= kOnSeam) {
      place(j, off, false);
    } else if (e[c] <= kOnSeam) {
      place(j, off, true);
    } else {
      continue;
    }
    *status = 0;
    break;
  }

  while (*status == 0 && placed < nPiece) {
    bool found = false;
    for (int j = 0, off = 0; j < nPiece; off += counts[j], ++j) {
      if (used[j]) continue;
      double s[2], e[2];
      pieceStart(copy + kSeg * off, s);
      pieceEnd(copy + kSeg * off, counts[j], e);
      // There is no backtracking: where several pieces meet the open end, the lowest-numbered is
      // taken.
      if (near(s, open)) {
        place(j, off, false);
      } else if (near(e, open)) {
        place(j, off, true);
      } else {
        continue;
      }
      found = true;
      break;
    }
    if (!found) *status = 3;
  }
  MEM_FREE_REAL(&block);
}
