/*
 * Decides whether a parameter point lies on the trimmed part of a surface. TrmSfuvioo turns the
 * point to the patch's orientation and scales it to the trim box, then visits the loops in stored
 * order: SgmTrimLoopSegments finds a loop's segment records, tuCrossLoop collects its crossings
 * with the two lines through the point, and TrmSfuvsrt turns each list into intervals. Crossings
 * must stay in loop order until TrmSfuvsrt has run, because it judges a list by neighbouring
 * entries. Crossings and nearest points are searched in raw trim coordinates, while intervals are
 * compared in values normalised to the box. Nothing is kept between calls.
 */
#include "sgm/sgmtrimuvclass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geosurface.h"
#include "geom/eval/geotrimintervals.h"
#include "geom/math/patchreorient.h"
#include "sgm/sgmblob.h"

namespace {

// The word holds the bits of a float, so they are copied rather than converted; a cast of the
// integer would give another number.
float tuReal(const int32_t* w, int i) {
  float f;
  std::memcpy(&f, w + i, sizeof f);
  return f;
}

// An absolute tolerance, suited to its use on values normalised to the loop box.
bool tuNear(double a, double b) { return std::fabs(a - b) < 1e-6; }

// Whether some interval (consecutive pairs of values) holds x, the ends
// widened by slack (negative: narrowed).
bool tuInside(const double* values, int n, double x, double slack) {
  // A last value without a partner is ignored. The bounds are strict: for the pair 0.4, 0.6 a
  // slack of -0.01 rejects x = 0.405, since 0.41 < 0.405 fails, while a slack of 0.01 accepts x =
  // 0.395.
  for (int i = 0; i + 1 < n; i += 2)
    if (values[i] - slack < x && x < values[i + 1] + slack) return true;
  return false;
}

// The crossings of one loop with the two scan lines.
struct TuLoopCrossings {
  std::vector<SgmTrimCrossing> u, v;  // horizontal line (values in u), vertical line (values in v)
};

// Where a crossing was found: its segment and root.
struct TuRoot {
  // These entries run parallel to the crossing list of the same line, so both lists must grow and
  // shrink together.
  int segment = 0;
  double t = 0.0;
};

// A line through (or within the root tolerance of) a joint of two segments
// is found by both, at the end of one and at the start of the next:
// consecutive crossings of neighbouring segments (the last and the first
// included) in the same direction, neither along the line, one of them at
// the joint, are one crossing.
void tuDropJointDuplicates(std::vector<SgmTrimCrossing>* list, std::vector<TuRoot>* roots, int m) {
  // The order of a and b matters: b must lie on the segment after a, with the last segment
  // followed by segment 0. The tests for 1.0 and 0.0 are exact, so a root just short of the joint
  // counts only if its partner is exactly at it.
  const auto same = [m](const SgmTrimCrossing& a, const TuRoot& ra, const SgmTrimCrossing& b, const TuRoot& rb) {
    return a.onLine == 0 && b.onLine == 0 && a.direction == b.direction && (ra.segment + 1) % m == rb.segment &&
           (ra.t == 1.0 || rb.t == 0.0);
  };
  std::vector<SgmTrimCrossing>& l = *list;
  std::vector<TuRoot>& r = *roots;
  size_t kept = 0;
  for (size_t i = 0; i < l.size(); ++i) {
    // The comparison is with the last crossing kept, not the last one read, so the list is
    // compacted in place without losing its order.
    if (kept > 0 && same(l[kept - 1], r[kept - 1], l[i], r[i])) continue;
    l[kept] = l[i], r[kept] = r[i];
    ++kept;
  }
  l.resize(kept), r.resize(kept);
  // The loop is closed, so the last crossing may repeat the first. This can only be tested once
  // the list has its final length.
  if (l.size() > 1 && same(l.back(), r.back(), l.front(), r.front())) l.pop_back(), r.pop_back();
}

// The root indices in the order of the segment's parameter, so that the
// crossings follow the loop.
struct TuOrder {
  int index[3] = {0, 1, 2};
  int count = 0;
  const int* begin() const { return index; }
  const int* end() const { return index + count; }
};
// Indices are sorted instead of the roots because the same index also selects the matching entries
// in the rows of the crossing table. The clamp keeps the count within the three slots of the
// arrays.
TuOrder tuAlongSegment(const double* roots, int count) {
  TuOrder o;
  o.count = std::clamp(count, 0, 3);
  std::stable_sort(o.index, o.index + o.count, [roots](int a, int b) { return roots[a] < roots[b]; });
  return o;
}

// Fills x->v from the vertical line u = A and x->u from the horizontal line v = B, discarding what
// x held before. Each segment is first checked against its own box, words 8-9 for u and 10-11 for
// v, widened by tol so that a line just touching an end is still examined.
void tuCrossLoop(const int32_t* segments, int m, double A, double B, double umin, double du, double vmin, double dv,
                 double tol, TuLoopCrossings* x) {
  x->u.clear(), x->v.clear();
  std::vector<TuRoot> rootsU, rootsV;
  bool afterOnLine = false;                         // horizontal line: the next record copies its predecessor
  bool firstOnLineU = false, firstOnLineV = false;  // the loop's first segment lies along the line
  for (int s = 0; s < m; ++s) {
    const int32_t* seg = segments + 12 * s;
    double table[9], roots[3];
    int count = 0;
    if (tuReal(seg, 8) - tol <= A && A <= tuReal(seg, 9) + tol) {
      const int rc = SgmTrimSegmentLineRoots(seg, 1, A, tol, &count, table, roots);
      if (s == 0 && rc == -1) firstOnLineV = true;
      for (const int j : tuAlongSegment(roots, count)) {
        SgmTrimCrossing r;
        r.value = (table[j] - vmin) / dv;
        r.onLine = rc == -1 ? 1 : 0;
        // A segment along the line takes its sign from the second row of the table, a crossing one
        // from the third. A zero derivative counts as +1.
        r.direction = (rc == -1 ? table[3 + j] : table[6 + j]) < 0.0 ? -1 : 1;
        x->v.push_back(r);
        rootsV.push_back({s, roots[j]});
      }
    }
    if (tuReal(seg, 10) - tol <= B && B <= tuReal(seg, 11) + tol) {
      const int rc = SgmTrimSegmentLineRoots(seg, 2, B, tol, &count, table, roots);
      if (s == 0 && rc == -1) firstOnLineU = true;
      for (const int j : tuAlongSegment(roots, count)) {
        SgmTrimCrossing r;
        r.value = (table[j] - umin) / du;
        r.onLine = rc == -1 ? 1 : 0;
        r.direction = (rc == -1 ? table[3 + j] : table[6 + j]) < 0.0 ? -1 : 1;
        // After a segment along the line, the next crossing found takes the value of the record
        // before it. The flag survives segments that give no crossing and is used up by one
        // record, so further roots of the same segment keep their own values.
        if (afterOnLine && !x->u.empty()) {
          r.value = x->u.back().value;
          afterOnLine = false;
        }
        x->u.push_back(r);
        rootsU.push_back({s, roots[j]});
      }
      // Set only after the segment's own records are stored, so that it acts on the following
      // segment and not on this one.
      if (rc == -1) afterOnLine = true;
    }
  }
  // When the loop starts along the line, its last record closes onto the first and takes that
  // value. This has to come before the duplicates are dropped, which may remove the last record.
  if (firstOnLineU && !x->u.empty()) x->u.back().value = x->u.front().value;
  if (firstOnLineV && !x->v.empty()) x->v.back().value = x->v.front().value;
  tuDropJointDuplicates(&x->u, &rootsU, m);
  tuDropJointDuplicates(&x->v, &rootsV, m);
}

}  // namespace

// On failure *count is 0 and *pointer is left as it was. A negative n gives -1, like one beyond
// the loop count.
int SgmTrimLoopSegments(int n, const int32_t* blob, int* count, const int32_t** pointer) {
  *count = 0;
  if (blob == nullptr || (blob[0] != SGM_SURFACE_FORM_TRIMMED && blob[0] != SGM_SURFACE_FORM_COMPOSITE_TRIM)) return 1;
  int F = 0;
  const int32_t* origin = blob;
  if (SgmBlobGetParentOffset(blob, &F, &origin) != 0 || F < 1) return 1;
  if (origin == nullptr) origin = blob;
  // F and all positions below count words of the blob that origin points to, so the limit is taken
  // from that blob's length and not from the length of the one passed in.
  const long long length = origin[1];
  // F is the 1-based position of the loop count, which puts the box at indices F + 1 to F + 4;
  // this test makes sure that those words exist.
  if (F + 5 > length) return 1;
  const int loops = origin[F - 1];
  if (loops < 0) return 1;
  if (n == 0) {
    *count = loops;
    *pointer = origin + F + 1;
    return 0;
  }
  if (n > loops || n < 0) return -1;
  // The first loop's segment count is at F + 5, and each loop takes 1 + 12 * m words. With F = 100
  // and m = 4 the count is at 105, the segments fill 106 to 153 and the next loop starts at 154.
  // The 64-bit arithmetic keeps a large count from overflowing before the length check.
  long long at = F + 5;
  for (int l = 1; l <= n; ++l) {
    if (at >= length) return 1;
    const long long m = origin[at];
    if (m < 0 || at + 1 + 12 * m > length) return 1;
    if (l == n) {
      *count = static_cast<int>(m);
      *pointer = origin + at + 1;
      return 0;
    }
    at += 1 + 12 * m;
  }
  return 1;
}

void SgmStoreInt(int* pointer, int value) { *pointer = value; }

// Fewer than two crossings give no interval, so a lone touch of the line neither admits a point to
// the outer loop nor puts it in a hole.
int TrmSfuvsrt(int, int, int n, const SgmTrimCrossing* records, int* count, double* out) {
  *count = 0;
  if (n < 2) return 0;
  bool onLine = false;
  for (int i = 0; i < n; ++i) onLine = onLine || records[i].onLine != 0;
  // Without a segment along the line, an even count pairs off after sorting: 0.7, 0.1, 0.9, 0.3
  // gives the intervals 0.1 to 0.3 and 0.7 to 0.9.
  if (n <= 2 || (n % 2 == 0 && !onLine)) {
    for (int i = 0; i < n; ++i) out[i] = records[i].value;
    std::sort(out, out + n);
    *count = n;
    return 0;
  }
  const auto val = [records](int i) { return records[i].value; };
  double lo = val(0), hi = val(0);
  int i = 0;
  for (int k = 1; k < n; ++k) {
    if (val(k) < lo) lo = val(k), i = k;
    hi = std::max(hi, val(k));
  }
  int firstMax = 0;
  while (firstMax < n && val(firstMax) != hi) ++firstMax;
  // The order tells from which side of the smallest value the loop reaches the largest. For 0.8,
  // 0.2, 0.5 the minimum is at i = 1 with the maximum just before it, so kForward starts at 0.2
  // and ends, wrapping round, at 0.8. The tests may read entries n - 2 and i - 2 because n is at
  // least 3 here and the last branch has i of 2 or more.
  enum { kUnchanged, kForward, kBackward } order = kBackward;
  if (i == 0) {
    if (firstMax == n - 1)
      order = kUnchanged;
    else if (tuNear(val(n - 1), lo) && tuNear(val(n - 2), hi))
      order = kForward;
    else if (tuNear(val(n - 1), hi) && tuNear(val(n - 2), hi))
      order = kUnchanged;
  } else if (i == 1) {
    if (tuNear(val(0), hi))
      order = kForward;
    else if (tuNear(val(0), lo) && tuNear(val(n - 1), hi))
      order = kUnchanged;
  } else if (tuNear(val(i - 1), hi) || (tuNear(val(i - 1), lo) && tuNear(val(i - 2), hi))) {
    order = kForward;
  }
  // The last other position whose value is near the minimum, or -1. It can replace i as the start
  // when the minimum occurs twice.
  int h = -1;
  for (int k = 0; k < n; ++k)
    if (k != i && tuNear(val(k), lo)) h = k;
  // Only the ends of the reordered list make the interval.
  double first = val(0), last = val(n - 1);
  if (order == kForward) {
    // With i = 0, kForward is chosen only when the last value is near the minimum, so h is then n
    // - 1 and the match with i - 1 cannot yield a start of -1.
    const int start = (h == i - 1 || h > i + 1) ? h : i;
    first = val(start), last = val((start + n - 1) % n);
  } else if (order == kBackward) {
    const int start = (h == i + 1 || (h >= 0 && h < i - 1)) ? h : i;
    first = val(start), last = val((start + 1) % n);
  }
  out[0] = first, out[1] = last;
  *count = 2;
  return 0;
}

int TrmSfuvioo(int type, const int32_t* blob, double u, double v, double tol, int* nU, int* nV, double* list,
               double* uOut, double* vOut) {
  u = std::clamp(u, 0.0, 1.0), v = std::clamp(v, 0.0, 1.0);
  *uOut = u, *vOut = v, *nU = 0, *nV = 0;
  if (blob == nullptr || (blob[0] != SGM_SURFACE_FORM_TRIMMED && blob[0] != SGM_SURFACE_FORM_COMPOSITE_TRIM)) return 0;
  if (type != 1 && type != 2 && type != 11 && type != 12) return 1;
  // The same orientation code must serve the mapping here and the reverse mapping at the end, as
  // everything between works in the mapped a and b.
  const int code = blob[4];
  double a = u, b = v;
  PatchOrientationMap(code, u, v, &a, &b);
  int L = 0;
  const int32_t* box = nullptr;
  if (SgmTrimLoopSegments(0, blob, &L, &box) != 0) return 0;
  if (type == 1 || type == 11) L = std::min(L, 1);
  const double umin = tuReal(box, 0), vmin = tuReal(box, 2);
  // The floor keeps the later divisions by du and dv finite when the box has no extent.
  const double du = std::max(static_cast<double>(tuReal(box, 1)) - umin, 1e-10);
  const double dv = std::max(static_cast<double>(tuReal(box, 3)) - vmin, 1e-10);
  const double A = umin + a * du, B = vmin + b * dv;
  double outU = a, outV = b;
  std::vector<double> intervalsU, intervalsV;
  TuLoopCrossings crossings;
  int result = 0;
  bool moved = false;
  // Replaces the output point by the loop's closest point, normalised to the box. The moved flag
  // lets only the first loop that excludes the point set it.
  const auto moveTo = [&](const int32_t* segments, int m) {
    double X = A, Y = B;
    int k = 0;
    SgmTrimLoopClosestPoint(segments, m, A, B, &X, &Y, &k);
    outU = (X - umin) / du, outV = (Y - vmin) / dv;
    moved = true;
  };
  bool sortList = type == 11 || type == 12;
  for (int l = 1; l <= L; ++l) {
    int m = 0;
    const int32_t* segments = nullptr;
    // A loop that cannot be read is treated as having no segments: as loop 1 it excludes the
    // point, as a hole it excludes nothing. Its crossing lists stay empty, so the remainder by m
    // is never taken with m = 0.
    if (SgmTrimLoopSegments(l, blob, &m, &segments) != 0) m = 0, segments = nullptr;
    tuCrossLoop(segments, m, A, B, umin, du, vmin, dv, tol, &crossings);
    const size_t firstU = intervalsU.size(), firstV = intervalsV.size();
    int countU = 0, countV = 0;
    // Room for the most TrmSfuvsrt can write, since it sets no more values than there are
    // crossings; the vectors are cut back to the real counts afterwards.
    intervalsU.resize(firstU + crossings.u.size() + 2);
    intervalsV.resize(firstV + crossings.v.size() + 2);
    TrmSfuvsrt(l - 1, m, static_cast<int>(crossings.u.size()), crossings.u.data(), &countU, intervalsU.data() + firstU);
    TrmSfuvsrt(l - 1, m, static_cast<int>(crossings.v.size()), crossings.v.data(), &countV, intervalsV.data() + firstV);
    intervalsU.resize(firstU + static_cast<size_t>(countU));
    intervalsV.resize(firstV + static_cast<size_t>(countV));
    bool stop = false;
    if (l == 1) {
      if (intervalsU.empty() || intervalsV.empty()) result = 1;
      // Written before the point is tested, because type 11 stops at an outside point and skips
      // the final sort; the list then holds these values in the order TrmSfuvsrt gave them.
      if (list != nullptr && (type == 11 || type == 12)) {
        std::copy(intervalsU.begin(), intervalsU.end(), list);
        std::copy(intervalsV.begin(), intervalsV.end(), list + intervalsU.size());
      }
      if (result != 1) {
        result = 1;
        if (tuInside(intervalsU.data(), countU, a, tol)) result = tuInside(intervalsV.data(), countV, b, tol) ? 0 : 1;
      }
      if (result == 1 && !moved) {
        moveTo(segments, m);
        stop = type != 12;
      }
    } else if (result == 0) {
      // Inside the hole along both lines: a point within tol of the hole's
      // boundary stays on the surface.
      if (tuInside(intervalsU.data() + firstU, countU, a, -tol) &&
          tuInside(intervalsV.data() + firstV, countV, b, -tol))
        result = -1;
      // Once the result is -1 or 1 later holes are no longer tested; type 12 goes on only to
      // collect their intervals.
      if (result == -1 && !moved) {
        moveTo(segments, m);
        stop = type != 12;
      }
    }
    if (stop) {
      sortList = false;
      break;
    }
  }
  *nU = static_cast<int>(intervalsU.size()), *nV = static_cast<int>(intervalsV.size());
  // Sorting has to wait until here: it mixes the values of all loops, while the hole tests above
  // need each loop's pairs in their own range.
  if (sortList && list != nullptr) {
    int n = *nU;
    SgmSortRowsByColumn(0, 1, intervalsU.data(), &n, 1, 0.0);
    n = *nV;
    SgmSortRowsByColumn(0, 1, intervalsV.data(), &n, 1, 0.0);
    std::copy(intervalsU.begin(), intervalsU.end(), list);
    std::copy(intervalsV.begin(), intervalsV.end(), list + intervalsU.size());
  }
  // outU and outV are still in the mapped orientation, whether moved or not, and go back to the
  // caller's here.
  PatchOrientationUnmap(code, outU, outV, uOut, vOut);
  return result;
}

int SGM_TRM_SF_UV_IN_OUT_ON(const int* type, const int32_t* blob, const double* u, const double* v, const double* tol,
                            int* nU, int* nV, double* list, double* uOut, double* vOut) {
  return TrmSfuvioo(*type, blob, *u, *v, *tol, nU, nV, list, uOut, vOut);
}
