/*
 * Reconciles an inner loop with the outer one by unpacking the flat arrays into nested vectors,
 * editing those, and packing everything again. The reconcile routine first cuts the loop at the
 * seam lines, then either shifts its pieces by a period or wraps its records into the square and
 * collects the values where it meets the seam; one or two such values can lead to a merge with
 * loop 1. The arrays are the only state passed between these steps, so each must write its result
 * back before the next one reads it. A merge lowers the loop count, which is also the leading
 * dimension of the piece table, so the whole set is rewritten.
 */
#include "geom/math/uvinner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geom/math/cubicroots.h"
#include "geom/math/uvchain.h"

namespace {

using Rec = std::array<float, UV_SEGMENT_WORDS>;
using Piece = std::vector<Rec>;
using Loop = std::vector<Piece>;
using Set = std::vector<Loop>;

Set readSet(int n, const int* np, const int* table, const int* ns, const float* segs) {
  Set set(static_cast<size_t>(std::max(n, 0)));
  int offset = 0;
  for (int l = 0; l < n; ++l) {
    int r = 0;
    for (int p = 0; p < np[l]; ++p) {
      // The table is stored piece by piece with n entries each: for n = 3, loop 2, piece 3 this is
      // 2 * 3 + 1 = 7.
      const int count = table[p * n + l];
      Piece piece;
      // The second test keeps a piece from reading past its loop's records into those of the next
      // loop when the counts add up to more than ns.
      for (int k = 0; k < count && r + k < ns[l]; ++k) {
        Rec rec;
        std::copy(segs + UV_SEGMENT_WORDS * (offset + r + k), segs + UV_SEGMENT_WORDS * (offset + r + k + 1),
                  rec.begin());
        piece.push_back(rec);
      }
      r += count;
      set[static_cast<size_t>(l)].push_back(piece);
    }
    offset += ns[l];
  }
  return set;
}

void writeSet(const Set& set, int* n, int* np, int* table, int* ns, float* segs) {
  *n = static_cast<int>(set.size());
  // The new loop count is already in *n and serves as the leading dimension below. After a merge
  // from 3 loops to 2, piece 3 of loop 2 is written to 2 * 2 + 1 = 5 instead of 7. Entries beyond
  // a loop's piece count are left as they were.
  int offset = 0;
  for (int l = 0; l < *n; ++l) {
    const Loop& loop = set[static_cast<size_t>(l)];
    np[l] = static_cast<int>(loop.size());
    int r = 0;
    for (size_t p = 0; p < loop.size(); ++p) {
      table[static_cast<int>(p) * *n + l] = static_cast<int>(loop[p].size());
      for (const Rec& rec : loop[p]) std::copy(rec.begin(), rec.end(), segs + UV_SEGMENT_WORDS * (offset + r++));
    }
    ns[l] = r;
    offset += r;
  }
}

int records(const Loop& loop) {
  int r = 0;
  for (const Piece& p : loop) r += static_cast<int>(p.size());
  return r;
}

// Words of a direction: values at 0-based w, w + 1, tangents w + 2, w + 3,
// box b, b + 1; the coordinate number of the cubic solver.
struct Dir {
  int w, b, k;
};
Dir dirU() { return {0, 8, 1}; }
Dir dirV() { return {4, 10, 2}; }

// Refreshes the record's own box words; the union box returned for the single record is not
// needed.
void rescan(Rec& rec) {
  const int one = 1;
  float box[4];
  SEGMENT_TABLE_SCAN(&one, rec.data(), box);
}

// Splits rec where coordinate dir equals value; the two parts take value
// exactly at the cut and fresh boxes. false when no parameter lies
// strictly inside the record.
bool splitAt(Rec& rec, Rec& second, const Dir& dir, float value) {
  int count = 0;
  float others[3] = {}, params[3] = {};
  PWC_SOLVE_FOR_COORDINATE(rec.data(), &dir.k, &value, &count, others, params, nullptr);
  // Stays negative when every solution lies at an end or outside; rec is then returned unchanged.
  float t = -1.0f;
  for (int i = 0; i < count; ++i)
    if (params[i] > 0.0f && params[i] < 1.0f) {
      t = params[i];
      break;
    }
  if (t < 0.0f) return false;
  PWC_SEGMENT_SPLIT(rec.data(), &t, second.data());
  // Both parts get the exact value because the split's rounding could leave them slightly off it.
  // Later tests compare these ends with the same line and must not see the crossing again.
  rec[dir.w + 1] = value;
  second[dir.w] = value;
  rescan(rec);
  rescan(second);
  return true;
}

bool onSeamLine(float x) { return std::fabs(x) <= 1e-4f || (x > 0.9999f && x < 1.0001f); }

// A piece cut where its d coordinate passes s: the part before and the part
// after; false when it does not pass s.
bool cutPiece(const Piece& piece, const Dir& d, float s, Piece& before, Piece& after) {
  for (size_t k = 0; k < piece.size(); ++k) {
    const float a = piece[k][d.w], b = piece[k][d.w + 1];
    // Only the end values are compared, and strictly: 0.2 and 0.6 about s = 0.5 give -0.3 * 0.1 <
    // 0 and are cut, while a record ending exactly on s, or passing s and coming back, is not.
    if (!((a - s) * (b - s) < 0.0f)) continue;
    Rec first = piece[k], second;
    if (!splitAt(first, second, d, s)) return false;
    // Records before k stay in front and those after it follow the second part, so both results
    // are non-empty and keep the running order.
    before.assign(piece.begin(), piece.begin() + static_cast<long>(k));
    before.push_back(first);
    after.clear();
    after.push_back(second);
    after.insert(after.end(), piece.begin() + static_cast<long>(k) + 1, piece.end());
    return true;
  }
  return false;
}

// The d value in the middle of a piece's run.
float midD(const Piece& piece, const Dir& d) { return 0.5f * (piece.front()[d.w] + piece.back()[d.w + 1]); }

// One record with both ends on the same seam line is enough for the whole piece to count as lying
// along the seam.
bool alongSeam(const Piece& piece, const Dir& c) {
  for (const Rec& rec : piece) {
    const float a = rec[c.w], b = rec[c.w + 1];
    if ((a <= 1e-5f && b <= 1e-5f) || (a >= 0.99999f && b >= 0.99999f)) return true;
  }
  return false;
}

// Loop L takes the chosen pieces of loop 1 and then the place of loop 1.
void mergeInto(Set& set, int L, const Loop& appended, int* status) {
  Loop& target = set[static_cast<size_t>(L - 1)];
  target.insert(target.end(), appended.begin(), appended.end());
  // The record counts are compared after the pieces were appended, so on status 1 loop L keeps the
  // additions although loop 1 stays. Loop 2 is accepted whatever its size.
  if (records(target) < records(set[0]) && L != 2) {
    *status = 1;
    return;
  }
  // The copy into place 1 must come before the erase, since target refers to the element being
  // removed. Later loops then move down by one number.
  set[0] = target;
  set.erase(set.begin() + (L - 1));
}

// Sorts the pieces of loop 1 into those loop L takes over and those that vanish with the old loop
// 1. Pieces along the seam are judged by their parts after a cut, the others as a whole. Here c is
// the closed direction and d the other, in which s1 and s2 are measured; s2 is used only with
// between, side only without it.
void mergeBody(bool between, int* n, int L, int* np, int* table, int* ns, int cu, float* segs, float s1, float s2,
               float side, int* status) {
  Set set = readSet(*n, np, table, ns, segs);
  const Dir c = cu == 1 ? dirU() : dirV(), d = cu == 1 ? dirV() : dirU();
  Loop appended;
  for (const Piece& piece : set[0]) {
    if (piece.empty()) continue;
    if (alongSeam(piece, c)) {
      Piece a, b;
      if (!cutPiece(piece, d, s1, a, b)) {
        appended.push_back(piece);
        continue;
      }
      if (!between) {
        // Picks the part on the wanted side whichever way the piece runs: with s1 = 0.4 and a
        // piece from 0.1 to 0.9, part a has its middle at 0.25, so side 1 takes b and side 0 takes
        // a.
        appended.push_back(((side == 1.0f) == (midD(a, d) > s1)) ? a : b);
        continue;
      }
      // Cut at the second value too; the parts between the two go.
      for (Piece* part : {&a, &b}) {
        // For values 0.3 and 0.7 and a piece from 0 to 1, the part 0 to 0.3 is not cut again and
        // stays (middle 0.15); the part 0.3 to 1 is cut at 0.7, its first half goes (middle 0.5)
        // and its second stays (0.85).
        Piece x, y;
        if (cutPiece(*part, d, s2, x, y)) {
          for (Piece* q : {&x, &y}) {
            const float m = midD(*q, d);
            if (m < s1 || m > s2) appended.push_back(*q);
          }
        } else {
          const float m = midD(*part, d);
          if (m < s1 || m > s2) appended.push_back(*part);
        }
      }
      continue;
    }
    if (between) {
      appended.push_back(piece);
      continue;
    }
    // A piece away from the seam is placed by its lowest box value alone, so for side 0 it is
    // taken as soon as it reaches below s1, even if it also extends above.
    float lo = piece.front()[d.b];
    for (const Rec& rec : piece) lo = std::min(lo, rec[d.b]);
    if ((side == 1.0f && s1 < lo) || (side == 0.0f && lo < s1)) appended.push_back(piece);
  }
  mergeInto(set, L, appended, status);
  writeSet(set, n, np, table, ns, segs);
}

// Shared body of both reconcile entries; strict adds the refusal test. That test has to run before
// the cut, the first step that changes the arrays, so that a refused loop is left untouched.
void reconcile(bool strict, int* n, int L, int* np, int* table, int* ns, int cu, int cv, const float* box, int g1,
               float* segs, int seamShift, int* status) {
  int g = 0;
  for (int l = 0; l < L - 1; ++l) g += ns[l];
  if (strict) {
    for (int dir = 0; dir < 2; ++dir) {
      if ((dir == 0 ? cu : cv) != 1) continue;
      const int w = dir == 0 ? 0 : 4;
      int touching = 0;
      for (int r = g; r < g + ns[L - 1]; ++r) {
        const float a = segs[UV_SEGMENT_WORDS * r + w], b = segs[UV_SEGMENT_WORDS * r + w + 1];
        // In u a value at or below the seam at 0 counts; in v only one within 0.0001 of it.
        const float a0 = dir == 0 ? a : std::fabs(a), b0 = dir == 0 ? b : std::fabs(b);
        if (a0 <= 0.0001f || b0 <= 0.0001f || std::fabs(a - 1.0f) <= 0.0001f || std::fabs(b - 1.0f) <= 0.0001f)
          ++touching;
      }
      // Counts are kept per closed direction; one touching record, or four and more, passes.
      if (touching == 2 || touching == 3) {
        *status = 99;
        return;
      }
    }
  }
  // Cutting first leaves records that end on the seam lines instead of crossing them, which lets
  // the wrapping below move a record as a whole.
  UV_LOOP_CUT_AT_SEAM_LINES(n, &L, np, table, ns, &cu, &cv, segs);
  if (seamShift != 0) {
    float scratch[4];
    UV_LOOP_SHIFT_BEFORE_BOX(n, &L, np, table, ns, &cu, &cv, box, segs, scratch);
    return;
  }
  if (np[L - 1] == 0) return;
  Set set = readSet(*n, np, table, ns, segs);
  const Dir c = cu != 0 ? dirU() : dirV(), d = cu != 0 ? dirV() : dirU();
  float A = 0.0f;
  std::vector<float> seams;
  bool stop = false;
  for (Piece& piece : set[static_cast<size_t>(L - 1)]) {
    for (Rec& rec : piece) {
      // The sign of A tells which way the loop runs in the closed direction. For a straight record
      // both tangents equal its change, so it adds twice that change.
      A = static_cast<float>(A + (rec[c.w + 2] + rec[c.w + 3]));
      const int words[4] = {c.w, c.w + 1, c.b, c.b + 1};
      // The second subtraction serves records more than one period out: 2.2 becomes 1.2, then 0.2.
      // A record lying on the line at 1 moves to 0, and the branch below moves one lying on 0 to
      // 1.
      if (rec[c.w] >= 0.99999f && rec[c.w + 1] >= 0.99999f) {
        for (int w : words) rec[w] -= 1.0f;
        for (int w : words)
          if (rec[w] > 1.0f) rec[w] -= 1.0f;
      } else if (rec[c.w] <= 1e-5f && rec[c.w + 1] <= 1e-5f) {
        for (int w : words) rec[w] += 1.0f;
        for (int w : words)
          if (rec[w] < 0.0f) rec[w] += 1.0f;
      }
      const auto seamLine = [](float x) { return x >= 0.99999f || x <= 1e-5f; };
      bool has = true;
      float cand = 0.0f;
      // A record with both ends on the seam contributes only its start.
      if (seamLine(rec[c.w]))
        cand = rec[d.w];
      else if (seamLine(rec[c.w + 1]))
        cand = rec[d.w + 1];
      else
        has = false;
      // Neighbouring records meet the seam at the same point, so values within 0.01 count as one
      // meeting. A third distinct value ends the scan, since no merge is made for it.
      if (has && std::none_of(seams.begin(), seams.end(), [cand](float x) { return std::fabs(x - cand) <= 0.01f; })) {
        seams.push_back(cand);
        if (seams.size() == 3) {
          stop = true;
          break;
        }
      }
    }
    if (stop) break;
  }
  // The merges below read the arrays afresh, so the wrapped records must be stored first.
  writeSet(set, n, np, table, ns, segs);
  if (stop || seams.empty()) return;
  if (seams.size() == 2) {
    // Ascending order is required: the merge drops what lies between the first and the second
    // value.
    float s[2] = {std::min(seams[0], seams[1]), std::max(seams[0], seams[1])};
    UV_LOOP_MERGE_BETWEEN(n, &L, np, table, ns, &cu, &cv, segs, s, status);
    return;
  }
  if ((cu != 0 && g1 != 0) || (cu == 0 && g1 == 0)) return;
  // The side flips between the directions because it is the one to the left of the loop's run:
  // moving towards larger u the left is larger v, moving towards larger v it is smaller u.
  const float side = cu == 1 ? (A > 0.0f ? 1.0f : 0.0f) : (A > 0.0f ? 0.0f : 1.0f);
  UV_LOOP_MERGE_ONE_SIDE(n, &L, np, table, ns, &cu, &cv, segs, &seams[0], &side, status);
}

}  // namespace

void UV_LOOP_CUT_AT_SEAM_LINES(const int* n, const int* loop, int* np, int* pieceCounts, int* ns, const int* closedU,
                               const int* closedV, float* segments) {
  (void)closedV;
  int count = *n;
  Set set = readSet(count, np, pieceCounts, ns, segments);
  const Dir c = *closedU == 1 ? dirU() : dirV();
  Loop& lp = set[static_cast<size_t>(*loop - 1)];
  // First pass: the existing piece ends are kept, new ones are added at records ending on a seam
  // line, and empty pieces disappear.
  Loop recut;
  for (const Piece& piece : lp) {
    Piece cur;
    for (size_t k = 0; k < piece.size(); ++k) {
      cur.push_back(piece[k]);
      if (k + 1 < piece.size() && onSeamLine(piece[k][c.w + 1])) recut.push_back(cur), cur.clear();
    }
    if (!cur.empty()) recut.push_back(cur);
  }
  lp = recut;
  // Each pass cuts the first crossing it finds and searches again from the start, as the remainder
  // may cross too: a record from -0.5 to 1.5 is cut at 0 first, and its second part, 0 to 1.5, at
  // 1 in the next pass. It ends when no crossing is left, a split fails or the piece limit is
  // exceeded.
  while (static_cast<int>(lp.size()) <= UV_INNER_MAX_PIECES) {
    bool found = false, cut = false;
    for (size_t p = 0; p < lp.size() && !found; ++p)
      for (size_t k = 0; k < lp[p].size() && !found; ++k) {
        const float a = lp[p][k][c.w], b = lp[p][k][c.w + 1];
        const bool at0 = (a < -1e-4f && b > 1e-4f) || (a > 1e-4f && b < -1e-4f);
        const bool at1 = (a < 0.9999f && b > 1.0001f) || (a > 1.0001f && b < 0.9999f);
        if (!at0 && !at1) continue;
        found = true;
        Rec second;
        if (!splitAt(lp[p][k], second, c, at0 ? 0.0f : 1.0f)) break;
        Piece after;
        // The remainder is copied out before the resize discards it from the piece.
        after.push_back(second);
        after.insert(after.end(), lp[p].begin() + static_cast<long>(k) + 1, lp[p].end());
        lp[p].resize(k + 1);
        lp.insert(lp.begin() + static_cast<long>(p) + 1, after);
        cut = true;
      }
    if (!cut) break;
  }
  writeSet(set, &count, np, pieceCounts, ns, segments);
}

void UV_LOOP_SHIFT_BEFORE_BOX(const int* n, const int* loop, const int* np, const int* pieceCounts, const int* ns,
                              const int* closedU, const int* closedV, const float* box, float* segments,
                              float* scratch) {
  int g = 0;
  for (int l = 0; l < *loop - 1; ++l) g += ns[l];
  scratch[0] = scratch[2] = 1e5f;
  scratch[1] = scratch[3] = -1e5f;
  const int L = *loop;
  int r = g;
  for (int p = 0; p < np[L - 1]; ++p) {
    const int count = pieceCounts[p * *n + (L - 1)];
    float* first = segments + UV_SEGMENT_WORDS * r;
    for (int dir = 0; dir < 2; ++dir) {
      if ((dir == 0 ? *closedU : *closedV) != 1) continue;
      const Dir dd = dir == 0 ? dirU() : dirV();
      float hi = -1e30f;
      for (int k = 0; k < count; ++k) hi = std::max(hi, first[UV_SEGMENT_WORDS * k + dd.b + 1]);
      // The count test matters: an empty piece leaves hi at -1e30, which would pass the
      // comparison.
      if (count > 0 && hi < box[dir == 0 ? 0 : 2])
        for (int k = 0; k < count; ++k)
          for (int w : {dd.w, dd.w + 1, dd.b, dd.b + 1}) first[UV_SEGMENT_WORDS * k + w] += 1.0f;
    }
    r += count;
  }
  // The extent is taken after the shifts, so it describes the moved records; a loop without
  // records leaves minima of 1e5 and maxima of -1e5.
  for (int k = g; k < g + ns[L - 1]; ++k) {
    const float* s = segments + UV_SEGMENT_WORDS * k;
    scratch[0] = std::min(scratch[0], s[8]), scratch[1] = std::max(scratch[1], s[9]);
    scratch[2] = std::min(scratch[2], s[10]), scratch[3] = std::max(scratch[3], s[11]);
  }
}

void UV_LOOP_MERGE_ONE_SIDE(int* n, const int* loop, int* np, int* pieceCounts, int* ns, const int* closedU,
                            const int* closedV, float* segments, const float* seam, const float* side, int* status) {
  (void)closedV;
  // The seam value is passed twice only to fill the second slot, which this mode does not read.
  mergeBody(false, n, *loop, np, pieceCounts, ns, *closedU, segments, *seam, *seam, *side, status);
}

void UV_LOOP_MERGE_BETWEEN(int* n, const int* loop, int* np, int* pieceCounts, int* ns, const int* closedU,
                           const int* closedV, float* segments, const float* seams, int* status) {
  (void)closedV;
  // The 0 for side is not read in this mode. seams must hold the smaller value first.
  mergeBody(true, n, *loop, np, pieceCounts, ns, *closedU, segments, seams[0], seams[1], 0.0f, status);
}

// The collapse flags are accepted but not used; only edgeDirection affects the result. After a
// merge *n is one less and the reconciled loop is loop 1, so a caller stepping through the loops
// has to allow for the renumbering.
void UV_INNER_LOOP_RECONCILE(int* n, const int* loop, int* np, int* pieceCounts, int* ns, const int* closedU,
                             const int* closedV, const float* outerBox, const int* edgeDirection, const int*,
                             float* segments, const int* seamShift, int* status) {
  reconcile(false, n, *loop, np, pieceCounts, ns, *closedU, *closedV, outerBox, *edgeDirection, segments, *seamShift,
            status);
}

void UV_INNER_LOOP_RECONCILE_STRICT(int* n, const int* loop, int* np, int* pieceCounts, int* ns, const int* closedU,
                                    const int* closedV, const float* outerBox, const int* edgeDirection, const int*,
                                    float* segments, const int* seamShift, int* status) {
  reconcile(true, n, *loop, np, pieceCounts, ns, *closedU, *closedV, outerBox, *edgeDirection, segments, *seamShift,
            status);
}
