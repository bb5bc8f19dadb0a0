/*
 * Moves the pieces of a loop by whole periods so that they lie next to each other across the seam
 * of a closed surface. One routine walks the pieces in order, joins each to the end of the one
 * before and may turn it round. The settling routines instead place the nearest remaining piece
 * next and keep its direction. Both work on a table of piece ends that is updated along with the
 * records, because later pieces are compared with the moved ends. The records' boxes move too, and
 * the loop's box is gathered from them at the end.
 */
#include "geom/math/uvseamjoin.h"

#include <cmath>
#include <utility>
#include <vector>

#include "geom/math/uvchain.h"

namespace {

// Serves both as a distance in one coordinate and as a limit on squared gaps, where it stands for
// a distance of 0.01.
constexpr float kSjTolerance = 0.0001f;

struct SjPiece {
  float start[2], end[2];
  int first, count;
};

// Adds amount to the direction's value words (u: 1, 2, 9, 10; v: 5, 6, 11,
// 12, counted from 1) of count records.
void sjShift(float* records, int count, int direction, float amount) {
  const int a = direction == 0 ? 0 : 4, b = direction == 0 ? 8 : 10;
  for (int r = 0; r < count; ++r) {
    float* s = records + 12 * r;
    s[a] += amount, s[a + 1] += amount, s[b] += amount, s[b + 1] += amount;
  }
}

float sjSquaredGap(const float* p, const float* q) {
  const float du = p[0] - q[0], dv = p[1] - q[1];
  const float a = du * du, b = dv * dv;
  return a + b;
}

// One direction's step for piece k: true when a case matched (the table
// entry updated) and, through joined, whether its new start meets P.
bool sjStep(SjPiece& piece, const float* P, int direction, float* segments, bool* joined, bool* movedDown) {
  // The cases are tried in a fixed order and the first match wins. With target 1, a piece from
  // 0.02 to 0 fails on its start (1.02) but matches on its end (1), so it is turned and raised to
  // run from 1 to 1.02.
  const int c = direction;
  const float S = piece.start[c], E = piece.end[c], target = P[c];
  float amount = 0.0f;
  bool turned = false;
  if (std::fabs(S + 1.0f - target) <= kSjTolerance) {
    amount = 1.0f;
  } else if (std::fabs(E + 1.0f - target) <= kSjTolerance) {
    amount = 1.0f, turned = true;
  } else if (std::fabs(S - 1.0f - target) <= kSjTolerance) {
    amount = -1.0f;
  } else if (std::fabs(E - 1.0f - target) <= kSjTolerance) {
    amount = -1.0f, turned = true;
  } else {
    *joined = false;
    return false;
  }
  if (turned) {
    for (int k = 0; k < 2; ++k) std::swap(piece.start[k], piece.end[k]);
  }
  piece.start[c] += amount, piece.end[c] += amount;
  *joined = sjSquaredGap(piece.start, P) <= kSjTolerance;
  if (*joined) {
    float* records = segments + 12 * piece.first;
    if (turned) {
      int status = 0;
      UV_CHAIN_REVERSE(&piece.count, records, &status);
    }
    sjShift(records, piece.count, c, amount);
    if (amount < 0.0f) *movedDown = true;
  }
  return true;
}

}  // namespace

void UV_LOOP_JOIN_PIECES_ACROSS_SEAM(const int* np, const int* Lp, const int* pieceCounts, const int* table,
                                     const int* closedU, const int* closedV, float* segments, float* box) {
  const int n = *np, L = *Lp;
  if (L < 1 || L > n) {
    box[0] = box[1] = box[2] = box[3] = 0.0f;
    return;
  }
  // This inverted box marks a failure and also starts the gathering of the extent, as the first
  // record replaces all four values when its box lies within -100 to 100.
  const float failure[4] = {100.0f, -100.0f, 100.0f, -100.0f};
  const int count = pieceCounts[L - 1];
  std::vector<SjPiece> pieces(static_cast<size_t>(count > 0 ? count : 0));
  int records = 0;
  for (int k = 0; k < count; ++k) {
    SjPiece& p = pieces[k];
    p.first = records;
    p.count = table[k * n + L - 1];
    records += p.count;
    if (p.count < 1) {
      for (int q = 0; q < 4; ++q) box[q] = failure[q];
      return;
    }
    const float* first = segments + 12 * p.first;
    const float* last = segments + 12 * (p.first + p.count - 1);
    p.start[0] = first[0], p.start[1] = first[4];
    p.end[0] = last[1], p.end[1] = last[5];
  }
  bool downU = false, downV = false;
  for (int k = 1; k < count; ++k) {
    // This is the end after any move of the previous piece, so shifts carry on along the loop: a
    // piece that follows one raised to 1.02 is compared with 1.02.
    const float* P = pieces[k - 1].end;
    if (sjSquaredGap(pieces[k].start, P) < kSjTolerance) continue;
    bool joined = false;
    if (*closedU == 1) sjStep(pieces[k], P, 0, segments, &joined, &downU);
    if (*closedV == 1) {
      const bool matched = sjStep(pieces[k], P, 1, segments, &joined, &downV);
      if (!matched || !joined) {
        for (int q = 0; q < 4; ++q) box[q] = failure[q];
        return;
      }
    }
  }
  // A piece lowered by 1 may lie below 0. Raising the whole loop brings it back up and keeps the
  // joins, since the pieces all move alike.
  if (*closedU == 1 && downU) sjShift(segments, records, 0, 1.0f);
  if (*closedV == 1 && downV) sjShift(segments, records, 1, 1.0f);
  for (int q = 0; q < 4; ++q) box[q] = failure[q];
  for (int r = 0; r < records; ++r) {
    const float* s = segments + 12 * r;
    box[0] = std::fmin(box[0], s[8]), box[1] = std::fmax(box[1], s[9]);
    box[2] = std::fmin(box[2], s[10]), box[3] = std::fmax(box[3], s[11]);
  }
}

namespace {

// Whether a parameter point lies on a collapsed side of the square.
int sjCollapsedSide(const float* p, int edgeDirection, const int* flags) {
  if (edgeDirection != 1 && edgeDirection != 2) return 0;
  const float across = p[edgeDirection - 1];
  if (flags[0] >= 1 && std::fabs(across) <= kSjTolerance) return 1;
  if (flags[1] > 0 && std::fabs(across - 1.0f) <= kSjTolerance) return 2;
  return 0;
}

// Places pieces greedily: piece 1 stays, then the remaining piece with the smallest gap to the
// last placed end follows, moved by the period that gave this gap. Pieces need at least one
// record, as their ends are read from the first and last one.
void sjSettle(int n, int L, const int* pieceCounts, const int* table, const int* closed, int edgeDirection,
              const int* flags, float* segments, float* box) {
  box[0] = box[2] = 0.0f, box[1] = box[3] = 0.0f;
  if (L < 1 || L > n) return;
  const int np = pieceCounts[L - 1];
  int offset = 0;
  // Here segments holds the loops one after the other, so the records of the loops before L are
  // skipped.
  for (int l = 1; l < L; ++l)
    for (int p = 0; p < pieceCounts[l - 1]; ++p) offset += table[p * n + l - 1];
  std::vector<SjPiece> pieces(static_cast<size_t>(np));
  for (int p = 0, at = offset; p < np; ++p) {
    SjPiece& q = pieces[p];
    q.first = at, q.count = table[p * n + L - 1];
    at += q.count;
    const float* a = segments + 12 * q.first;
    const float* b = segments + 12 * (q.first + q.count - 1);
    q.start[0] = a[0], q.start[1] = a[4], q.end[0] = b[1], q.end[1] = b[5];
  }
  const auto gap = [&](const float* p, const float* q) {
    const int side = sjCollapsedSide(p, edgeDirection, flags);
    // A collapsed side counts as one point, so two ends on the same side have no gap however far
    // apart they lie along it.
    if (side != 0 && side == sjCollapsedSide(q, edgeDirection, flags)) return 0.0f;
    return sjSquaredGap(p, q);
  };
  const auto move = [&](SjPiece& q, const int* k) {
    for (int d = 0; d < 2; ++d) {
      if (k[d] == 0) continue;
      sjShift(segments + 12 * q.first, q.count, d, static_cast<float>(k[d]));
      q.start[d] += static_cast<float>(k[d]), q.end[d] += static_cast<float>(k[d]);
    }
  };
  std::vector<char> placed(static_cast<size_t>(np), 0);
  if (np > 0) placed[0] = 1;
  float last[2] = {np > 0 ? pieces[0].end[0] : 0.0f, np > 0 ? pieces[0].end[1] : 0.0f};
  for (int round = 1; round < np; ++round) {
    int best = -1, bestK[2] = {0, 0};
    bool bestAtEnd = false;
    float bestGap = 0.0f;
    for (int j = 0; j < np; ++j) {
      if (placed[j]) continue;
      // The piece as it lies first: a period only where it comes nearer.
      for (int ku : {0, -1, 1}) {
        if (ku != 0 && closed[0] != 1) continue;
        for (int kv : {0, -1, 1}) {
          if (kv != 0 && closed[1] != 1) continue;
          const float s[2] = {pieces[j].start[0] + ku, pieces[j].start[1] + kv};
          const float e[2] = {pieces[j].end[0] + ku, pieces[j].end[1] + kv};
          for (int end = 0; end < 2; ++end) {
            const float g = gap(last, end == 0 ? s : e);
            // The strict comparison lets the first candidate win a tie, which prefers no shift,
            // then the lower piece and its start. With the last end at u = 0.98 and a start at
            // 0.01 in the same v, the squared gap is 0.9409 unshifted and 0.0009 with ku = 1, so
            // the piece moves to 1.01.
            if (best < 0 || g < bestGap) best = j, bestK[0] = ku, bestK[1] = kv, bestAtEnd = end == 1, bestGap = g;
          }
        }
      }
    }
    // best is set by now, because fewer than np pieces are placed and the unshifted position is
    // tried for each remaining one.
    SjPiece& q = pieces[best];
    move(q, bestK);
    placed[best] = 1;
    // The walk goes on from the end opposite the one that met. The records are not turned round.
    last[0] = bestAtEnd ? q.start[0] : q.end[0];
    last[1] = bestAtEnd ? q.start[1] : q.end[1];
  }
  float b[4] = {1e30f, -1e30f, 1e30f, -1e30f};
  const int total = np > 0 ? pieces[np - 1].first + pieces[np - 1].count - offset : 0;
  for (int r = 0; r < total; ++r) {
    const float* s = segments + 12 * (offset + r);
    b[0] = std::fmin(b[0], s[8]), b[1] = std::fmax(b[1], s[9]);
    b[2] = std::fmin(b[2], s[10]), b[3] = std::fmax(b[3], s[11]);
  }
  for (int d = 0; d < 2 && total > 0; ++d) {
    if (closed[d] != 1) continue;
    // Whole periods to take off: a minimum of 1.2 gives 1 and moves to 0.2, while -0.3 gives -1
    // and moves to 0.7. The added 0.001 keeps a minimum of -0.0005 where it is.
    const float k = std::floor(b[2 * d] + 0.001f);
    if (k == 0.0f) continue;
    sjShift(segments + 12 * offset, total, d, -k);
    b[2 * d] -= k, b[2 * d + 1] -= k;
  }
  if (total > 0) box[0] = b[0], box[1] = b[1], box[2] = b[2], box[3] = b[3];
}

}  // namespace

void UV_LOOP_SETTLE_ONE_CLOSED(const int* n, const int* L, const int* pieceCounts, const int* table, const int* closedU,
                               const int* closedV, const int* edgeDirection, const int* edgeFlags, float* segments,
                               float* box) {
  // Just one direction is treated as closed; u takes precedence when both flags are 1.
  const int closed[2] = {*closedU == 1 ? 1 : 0, *closedU == 1 ? 0 : (*closedV == 1 ? 1 : 0)};
  sjSettle(*n, *L, pieceCounts, table, closed, *edgeDirection, edgeFlags, segments, box);
}

void UV_LOOP_SETTLE_BOTH_CLOSED(const int* n, const int* L, const int* pieceCounts, const int* table, float* segments,
                                float* box) {
  // Edge direction 0 switches off the collapsed-side test, so the flags in none are not read.
  const int closed[2] = {1, 1}, none[2] = {0, 0};
  sjSettle(*n, *L, pieceCounts, table, closed, 0, none, segments, box);
}
