#include "geom/math/uvseamjoin.h"

#include <cmath>
#include <utility>
#include <vector>

#include "geom/math/uvchain.h"

namespace {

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
  if (*closedU == 1 && downU) sjShift(segments, records, 0, 1.0f);
  if (*closedV == 1 && downV) sjShift(segments, records, 1, 1.0f);
  for (int q = 0; q < 4; ++q) box[q] = failure[q];
  for (int r = 0; r < records; ++r) {
    const float* s = segments + 12 * r;
    box[0] = std::fmin(box[0], s[8]), box[1] = std::fmax(box[1], s[9]);
    box[2] = std::fmin(box[2], s[10]), box[3] = std::fmax(box[3], s[11]);
  }
}
