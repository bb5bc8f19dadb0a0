/*
 * Repairs trimming loops on closed surfaces by ordering their runs and by cutting them where they
 * jump across the seam. Table repair unpacks each loop into a TrimSeamLoop, passes it through the
 * single-loop rework, and repacks the tables only once every loop has succeeded and the result
 * fits. The rework handles u first and then v, feeding the loops from one pass into the next. Run
 * ordering is a separate entry point that works on one loop's runs. Both table routines set status
 * to 1 at the start and clear it last, so an early return reports failure.
 */
#include "geom/eval/numerics/trimseam.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// How far a piece end may lie from the seam line it is closed along.
constexpr float TSM_SEAM_REACH = 0.05f;

// In a record, words 4c and 4c + 1 are the start and end values of coordinate c.
float tsmStart(const float* r, int c) { return r[4 * c]; }
float tsmEnd(const float* r, int c) { return r[4 * c + 1]; }

// The box is taken from the end values alone, not from the inside of the cubics.
void tsmBox(float* r) {
  r[8] = std::min(r[0], r[1]), r[9] = std::max(r[0], r[1]);
  r[10] = std::min(r[4], r[5]), r[11] = std::max(r[4], r[5]);
}

// A piece of a loop between two jumps: its records and the member each
// came from.
struct TsmPiece {
  std::vector<float> segs;
  std::vector<int> member;
};

// Appends the piece's records as members: maximal runs of one member.
void tsmAppend(const TsmPiece& p, TrimSeamLoop& loop) {
  loop.segs.insert(loop.segs.end(), p.segs.begin(), p.segs.end());
  // The first record always opens a new member, so counts already in the loop are not extended.
  // Records from members 0, 0, 2 add the counts 2 and 1.
  for (size_t i = 0; i < p.member.size(); ++i) {
    if (i == 0 || p.member[i] != p.member[i - 1])
      loop.members.push_back(1);
    else
      ++loop.members.back();
  }
}

// Reworks a loop across the seam of one closed parameter c (0 u, 1 v).
bool tsmRework(int c, const TrimSeamLoop& loop, std::vector<TrimSeamLoop>& out) {
  const int n = static_cast<int>(loop.segs.size() / 12);
  std::vector<int> member;
  // Gives each record its member index: counts {2, 3} become 0, 0, 1, 1, 1.
  for (size_t j = 0; j < loop.members.size(); ++j) member.insert(member.end(), loop.members[j], static_cast<int>(j));
  if (static_cast<int>(member.size()) != n || n == 0) return false;
  const float* s = loop.segs.data();
  std::vector<int> jumps;
  for (int i = 0; i < n; ++i) {
    // The modulo compares record 0 with the last record, so a jump at the loop's closing point is
    // found too.
    const float* prev = s + 12 * ((i + n - 1) % n);
    if (std::fabs(tsmStart(s + 12 * i, c) - tsmEnd(prev, c)) > 0.5f) jumps.push_back(i);
  }
  if (jumps.empty()) {
    out.push_back(loop);
    return true;
  }
  // Pieces from one jump to the next, the loop read from its first jump on.
  std::vector<TsmPiece> pieces;
  for (size_t k = 0; k < jumps.size(); ++k) {
    // The last piece wraps past the end of the table. With 7 records and jumps at 2 and 5, the
    // pieces are 2 to 4 and then 5, 6, 0, 1.
    const int from = jumps[k], to = k + 1 < jumps.size() ? jumps[k + 1] : jumps[0] + n;
    TsmPiece p;
    for (int i = from; i < to; ++i) {
      const int j = i % n;
      p.segs.insert(p.segs.end(), s + 12 * j, s + 12 * j + 12);
      p.member.push_back(member[j]);
    }
    // Its ends put exactly on the seam lines.
    float* first = p.segs.data();
    float* last = p.segs.data() + p.segs.size() - 12;
    // The nearest whole number names the seam line: 0.98 goes to 1 and 0.03 to 0. A value such as
    // 0.9 is too far from its line and fails the loop.
    const float a = std::round(tsmStart(first, c)), b = std::round(tsmEnd(last, c));
    if (std::fabs(tsmStart(first, c) - a) > TSM_SEAM_REACH || std::fabs(tsmEnd(last, c) - b) > TSM_SEAM_REACH ||
        a < 0 || a > 1 || b < 0 || b > 1)
      return false;
    // In a one-record piece first and last are the same record, so both ends are set before the
    // boxes are rebuilt.
    first[4 * c] = a, last[4 * c + 1] = b;
    tsmBox(first), tsmBox(last);
    pieces.push_back(std::move(p));
  }
  auto point = [c](float seam, float other, float* uv) {
    uv[c] = seam;
    uv[1 - c] = other;
  };
  for (const TsmPiece& p : pieces) {
    const float* first = p.segs.data();
    const float* last = p.segs.data() + p.segs.size() - 12;
    // Both ends were set to exactly 0 or 1 above, so they can be compared without a tolerance.
    const float a = tsmStart(first, c);
    // A piece that goes round the surface bounds no region of the square.
    if (a != tsmEnd(last, c)) return false;
    // Closed along the seam line it starts and ends on.
    TrimSeamLoop l;
    tsmAppend(p, l);
    float e[2], st[2];
    point(a, tsmEnd(last, 1 - c), e);
    point(a, tsmStart(first, 1 - c), st);
    // The line runs from the piece's end back to its start, which closes the loop. It then counts
    // as a member of its own with one record.
    TrimSegmentAppendLine(l.segs, e[0], e[1], st[0], st[1]);
    l.members.push_back(1);
    out.push_back(std::move(l));
  }
  return true;
}

}  // namespace

void TrimSegmentAppendLine(std::vector<float>& s, float u0, float v0, float u1, float v1) {
  // Each cubic holds its start value, end value, start slope and end slope. For a straight line
  // both slopes equal the difference: v from 0.2 to 0.7 gives 0.2, 0.7, 0.5, 0.5.
  const float r[12] = {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, 0, 0, 0, 0};
  s.insert(s.end(), r, r + 12);
  tsmBox(&s[s.size() - 12]);
}

void TRIM_RUNS_ORDER(const int* nruns, int* runLengths, float* segments, int* status) {
  *status = 1;
  const int r = *nruns;
  if (r <= 0) return;
  std::vector<int> firsts(r);
  std::vector<double> chord(r, 0.0);
  int total = 0;
  for (int k = 0; k < r; ++k) {
    if (runLengths[k] < 1) return;
    firsts[k] = total;
    for (int i = 0; i < runLengths[k]; ++i) {
      const float* s = segments + 12 * (total + i);
      // A run's length is the sum of its records' straight end-to-end distances.
      chord[k] += std::hypot(s[1] - s[0], s[5] - s[4]);
    }
    total += runLengths[k];
  }
  // Scaling by the shortest run keeps the tolerance small against every run. Chords of 2.0 and 0.4
  // give 0.1.
  const double tol = std::max(0.25 * *std::min_element(chord.begin(), chord.end()), 1e-6);
  std::vector<int> order{0};
  std::vector<bool> used(r, false);
  used[0] = true;
  // Greedy chaining: the unused run starting nearest the current end is taken, with no
  // backtracking. The gap from the last run back to the first is not checked.
  for (int j = 1; j < r; ++j) {
    const int prev = order.back();
    const float* end = segments + 12 * (firsts[prev] + runLengths[prev] - 1);
    int best = -1;
    double bestGap = tol;
    for (int k = 0; k < r; ++k) {
      if (used[k]) continue;
      const float* start = segments + 12 * firsts[k];
      const double gap = std::hypot(start[0] - end[1], start[4] - end[5]);
      if (gap <= bestGap) best = k, bestGap = gap;
    }
    if (best < 0) return;
    used[best] = true;
    order.push_back(best);
  }
  // The reordered runs are gathered in copies, because segments is both source and destination.
  // Nothing is written to the tables before this point.
  std::vector<float> segs;
  std::vector<int> lengths;
  for (int k : order) {
    segs.insert(segs.end(), segments + 12 * firsts[k], segments + 12 * (firsts[k] + runLengths[k]));
    lengths.push_back(runLengths[k]);
  }
  std::copy(segs.begin(), segs.end(), segments);
  std::copy(lengths.begin(), lengths.end(), runLengths);
  *status = 0;
}

void TRIM_LOOP_SEAM_REWORK(const int* closedU, const int* closedV, const TrimSeamLoop* loop,
                           std::vector<TrimSeamLoop>* out, int* status) {
  *status = 1;
  // Working on a copy leaves *out untouched until both passes have succeeded.
  std::vector<TrimSeamLoop> loops{*loop};
  for (int c = 0; c < 2; ++c) {
    if ((c == 0 ? *closedU : *closedV) == 0) continue;
    std::vector<TrimSeamLoop> next;
    for (const TrimSeamLoop& l : loops)
      if (!tsmRework(c, l, next)) return;
    loops.swap(next);
  }
  out->swap(loops);
  *status = 0;
}

void TRIM_LOOPS_SEAM_REPAIR(const int* nloops, int* nloopsOut, const int* roomLoops, const int* roomMembers,
                            const int* roomSegs, int* loopMemberCounts, int* memberSegCounts, int* loopSegCounts,
                            const int* closedU, const int* closedV, float* box, float* segments, int* status) {
  *status = 1;
  *nloopsOut = *nloops;
  const int nl = *nloops;
  std::vector<TrimSeamLoop> all;
  int at = 0;
  for (int k = 0; k < nl; ++k) {
    TrimSeamLoop l;
    l.segs.assign(segments + 12 * at, segments + 12 * (at + loopSegCounts[k]));
    // The incoming matrix has the old loop count as its leading dimension. It is rewritten below
    // with m, so with one loop becoming two, loop 0's member j moves from index j to 2j.
    for (int j = 0; j < loopMemberCounts[k]; ++j) l.members.push_back(memberSegCounts[k + j * nl]);
    if (std::accumulate(l.members.begin(), l.members.end(), 0) != loopSegCounts[k]) return;
    at += loopSegCounts[k];
    std::vector<TrimSeamLoop> done;
    int st = 1;
    TRIM_LOOP_SEAM_REWORK(closedU, closedV, &l, &done, &st);
    if (st != 0) return;
    all.insert(all.end(), done.begin(), done.end());
  }
  const int m = static_cast<int>(all.size());
  size_t records = 0, members = 0;
  for (const TrimSeamLoop& l : all) records += l.segs.size() / 12, members = std::max(members, l.members.size());
  // Room is checked before the first write, so a result that does not fit leaves the tables as
  // they were.
  if (m > *roomLoops || static_cast<int>(members) > *roomMembers || static_cast<int>(records) > *roomSegs) return;
  at = 0;
  std::fill(memberSegCounts, memberSegCounts + m * static_cast<int>(members), 0);
  for (int k = 0; k < m; ++k) {
    const TrimSeamLoop& l = all[k];
    loopSegCounts[k] = static_cast<int>(l.segs.size() / 12);
    loopMemberCounts[k] = static_cast<int>(l.members.size());
    for (size_t j = 0; j < l.members.size(); ++j) memberSegCounts[k + static_cast<int>(j) * m] = l.members[j];
    std::copy(l.segs.begin(), l.segs.end(), segments + 12 * at);
    at += loopSegCounts[k];
  }
  if (m > 0)
    for (size_t i = 0; i < all[0].segs.size(); i += 12) {
      const float* r = &all[0].segs[i];
      // The box is only widened, so the caller must have set it before the call.
      box[0] = std::min({box[0], r[0], r[1]}), box[1] = std::max({box[1], r[0], r[1]});
      box[2] = std::min({box[2], r[4], r[5]}), box[3] = std::max({box[3], r[4], r[5]});
    }
  *nloopsOut = m;
  *status = 0;
}
