/*
 * Finds where a line of constant u or v crosses trim loops built from cubic Hermite segments, and
 * uses the crossings to tell whether a parameter point is inside, outside or on the boundary. A
 * loop set is first unpacked from the word blob; it points into the blob, which must outlive it.
 * The line search then solves a cubic per candidate segment and returns sorted coordinates along
 * the line. Classification picks the line's direction from a boundary point, places the point
 * among the crossings by parity and tries a second line in doubt.
 */
#include "geom/eval/geotrimcross.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "geom/eval/geosortmerge.h"
#include "geom/eval/geotrimnear.h"
#include "geom/math/cubicroots.h"

namespace {

// Values the by-reference entries' caller lists hold.
constexpr int kListCrossings = 1000;

double tcReal(const int32_t* words, int i) {
  float f;
  std::memcpy(&f, words + i, sizeof f);
  return f;
}

double tcDerivative(const int32_t* w, double t) {
  double out[3];
  TrimLoopHermite(w, t, out);
  return out[1];
}

struct TcFrac {
  double du, dv;
};

TcFrac tcFracOf(const TrimLoopSet& set) {
  const double du = set.umax - set.umin, dv = set.vmax - set.vmin;
  // A range too small to scale by counts as 1, so the tolerances derived from it do not shrink to
  // zero.
  return {std::fabs(du) >= 1e-20 ? du : 1.0, std::fabs(dv) >= 1e-20 ? dv : 1.0};
}

// Whether a root at a joint counts: the fixed-coordinate tangents on both
// sides of the joint must not reverse (the loop passes through the line).
bool tcJointCounts(const int32_t* seg, const int32_t* pred, const int32_t* succ, int fw, bool start) {
  // Words fw + 2 and fw + 3 are a segment's start and end tangents, so both values belong to the
  // shared joint. Tangents 2 and -1 give p = -2: the loop touches the line and turns back, and
  // counting that root would upset the parity.
  const double mine = tcReal(seg, fw + (start ? 2 : 3));
  const double theirs = start ? tcReal(pred, fw + 3) : tcReal(succ, fw + 2);
  const double p = mine * theirs;
  if (start ? p <= -1e-6 : p < -1e-6) return false;
  if (p > 1e-6) return true;
  // A product near zero does not settle the direction. The slope at 0.1 or 0.9, a little inside
  // the segment, then stands in for the weak tangent.
  const int32_t* other = start ? pred : succ;
  const double near = start ? 0.1 : 0.9, far = start ? 0.9 : 0.1;
  double q;
  if (std::fabs(mine) <= 1e-6) {
    const double d1 = tcDerivative(seg + fw, near);
    q = std::fabs(theirs) > 1e-6 ? d1 * theirs : d1 * tcDerivative(other + fw, far);
  } else {
    q = mine * tcDerivative(other + fw, far);
  }
  return q > -1e-6;
}

// Copies a crossing list into a caller's list of kListCrossings values; a
// longer list is cut there and reported with status 2, or 3 where the
// count already said nothing of the inside (status 1).
void tcCopyOut(const std::vector<double>& found, int* count, double* list, int* status) {
  // Reads *status as well as writing it, so the result of the line search must already be stored
  // there.
  const size_t n = std::min(found.size(), static_cast<size_t>(kListCrossings));
  if (n < found.size()) *status = *status == 1 ? 3 : 2;
  *count = static_cast<int>(n);
  std::copy(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(n), list);
}

}  // namespace

void TrimLoopSetOf(const int32_t* data, TrimLoopSet* set) {
  *set = TrimLoopSet();
  set->data = data;
  set->loops = std::max(0, data[0]);
  set->umin = tcReal(data, 2), set->umax = tcReal(data, 3), set->vmin = tcReal(data, 4), set->vmax = tcReal(data, 5);
  const int32_t* p = data + 6;
  set->loop.reserve(static_cast<size_t>(set->loops));
  // Each loop is a segment count followed by 12 words per segment: a loop of 4 segments takes 1 +
  // 48 = 49 words, so a first loop at word 6 puts the next at word 55.
  for (int l = 0; l < set->loops; ++l) {
    const int n = std::max(0, *p);
    set->loop.push_back({n, p + 1});
    p += 1 + 12 * n;
  }
}

// The four words are the start value, end value, start tangent and end tangent of one coordinate;
// out receives the value and its first and second derivatives by t.
void TrimLoopHermite(const int32_t* w, double t, double out[3]) {
  const double p0 = tcReal(w, 0), p1 = tcReal(w, 1), t0 = tcReal(w, 2), t1 = tcReal(w, 3);
  const double t2 = t * t, t3 = t2 * t;
  out[0] = (2 * t3 - 3 * t2 + 1) * p0 + (-2 * t3 + 3 * t2) * p1 + (t3 - 2 * t2 + t) * t0 + (t3 - t2) * t1;
  out[1] = (6 * t2 - 6 * t) * p0 + (-6 * t2 + 6 * t) * p1 + (3 * t2 - 4 * t + 1) * t0 + (3 * t2 - 2 * t) * t1;
  out[2] = (12 * t - 6) * p0 + (-12 * t + 6) * p1 + (6 * t - 4) * t0 + (6 * t - 2) * t1;
}

void CUBIC_SEGMENT_ROOTS(const int32_t* segment, const int* fixed, const double* value, int* count, double* others,
                         double* roots) {
  *count = 0;
  const int32_t* f = segment + (*fixed == 1 ? 0 : 4);
  const int32_t* o = segment + (*fixed == 1 ? 4 : 0);
  const double p0 = tcReal(f, 0), p1 = tcReal(f, 1), t0 = tcReal(f, 2), t1 = tcReal(f, 3);
  // Hermite form turned into powers of t, highest first, less the wanted value. With ends 0 and 1
  // and both tangents 1 the t3 and t2 terms vanish, leaving t - value, so value 0.25 has its root
  // at t = 0.25.
  const double cubic[4] = {2 * p0 - 2 * p1 + t0 + t1, -3 * p0 + 3 * p1 - 2 * t0 - t1, t0, p0 - *value};
  const double lo = 0.0, hi = 1.0, tol = 1e-5;
  int n = 0, flag = 0;
  double found[3];
  SOLVE_CUBIC_REAL(cubic, &lo, &hi, &tol, &n, found, &flag);
  if (flag != 0 || n <= 0) return;
  for (int k = 0; k < n; ++k) {
    double at[3];
    TrimLoopHermite(o, found[k], at);
    roots[k] = found[k], others[k] = at[0];
  }
  *count = n;
}

const int32_t* TrimLoopBoxTable(MemWordIndex h) {
  const int32_t* record = MemElementAddress(h);
  // The 64-bit type keeps 9 * p * q from overflowing an int. For p = 2 and q = 3 the table starts
  // at word 5 + 5 + 54 - 1 = 63.
  const long long p = record[2], q = record[3];
  return record + (5 + p + q + 9 * p * q) - 1;
}

int TrimLoopLineCrossings(const TrimLoopSet& set, int first, int last, int fixed, double value, const int32_t* boxes,
                          std::vector<double>* list) {
  list->clear();
  const double eps = 0.002 * std::min(set.umax - set.umin, set.vmax - set.vmin);
  const int fw = fixed == 1 ? 0 : 4;
  const int boxLo = fixed == 1 ? 8 : 10, boxHi = boxLo + 1;
  double others[3], roots[3];
  bool onLine = false;
  for (int l = std::max(0, first); l < std::min(last, set.loops); ++l) {
    if (boxes) {
      // Four reals per loop, the u limits and then the v limits, let a whole loop be passed over
      // before its segments are read.
      const int32_t* box = boxes + 4 * l + (fixed == 1 ? 0 : 2);
      if (value < tcReal(box, 0) - 0.002 || value > tcReal(box, 1) + 0.002) continue;
    }
    const SgmTrimLoopData& loop = set.loop[static_cast<size_t>(l)];
    for (int s = 0; s < loop.count; ++s) {
      const int32_t* seg = loop.segments + 12 * s;
      const double lo = tcReal(seg, boxLo), hi = tcReal(seg, boxHi);
      if (value < lo - eps || value > hi + eps) continue;
      if ((value < lo - 1e-6 && tcReal(seg, fw + 2) > 0.0) || (value > hi + 1e-6 && tcReal(seg, fw + 3) > 0.0))
        continue;
      // A straight piece of the boundary along the line: the line counts no
      // crossing where it runs along the boundary.
      if (std::fabs(tcReal(seg, fw) - value) <= 1e-6 && std::fabs(tcReal(seg, fw + 1) - value) <= 1e-6 &&
          std::fabs(tcReal(seg, fw + 2)) <= 1e-6 && std::fabs(tcReal(seg, fw + 3)) <= 1e-6) {
        // The crossings are still gathered, but the flag makes the final status 1 because their
        // parity no longer settles the inside.
        onLine = true;
        continue;
      }
      int n = 0;
      CUBIC_SEGMENT_ROOTS(seg, &fixed, &value, &n, others, roots);
      if (n == 0) continue;
      const int32_t* pred = loop.segments + 12 * ((s + loop.count - 1) % loop.count);
      const int32_t* succ = loop.segments + 12 * ((s + 1) % loop.count);
      for (int k = 0; k < n; ++k) {
        const double t = roots[k];
        bool record = true;
        // A root this close to an end belongs to a joint, which the neighbouring segment can
        // report too; both must judge it by the tangents on its two sides.
        if (t <= static_cast<double>(0.0001f))
          record = tcJointCounts(seg, pred, succ, fw, true);
        else if (std::fabs(1.0 - t) <= static_cast<double>(0.0001f))
          record = tcJointCounts(seg, pred, succ, fw, false);
        if (record) list->push_back(others[k]);
      }
    }
  }
  // A single crossing cannot bound an interval, so it is dropped and the caller sees an empty
  // list.
  if (list->size() < 2) {
    list->clear();
    return onLine ? 1 : 0;
  }
  int n = static_cast<int>(list->size());
  SORT_DOUBLE_AUTO(list->data(), &n);
  list->resize(static_cast<size_t>(n));
  if (onLine) return 1;
  if (n % 2 == 0) return 0;
  // An odd count is repaired by merging the first pair closer than 10 eps. On a unit square that
  // is 0.02: 0.2, 0.5, 0.51 becomes 0.2, 0.505 with status 0. Without such a pair the odd list
  // stays and the status is 1.
  for (int i = 0; i + 1 < n; ++i)
    if ((*list)[i + 1] - (*list)[i] <= 10.0 * eps) {
      (*list)[i] = 0.5 * ((*list)[i] + (*list)[i + 1]);
      list->erase(list->begin() + i + 1);
      return 0;
    }
  return 1;
}

int TrimLoopClassifyRange(const TrimLoopSet& set, int first, int last, double u, double v, const int32_t* boxes) {
  u = std::clamp(u, 0.0, 1.0), v = std::clamp(v, 0.0, 1.0);
  const TcFrac f = tcFracOf(set);
  double nx = 0.0, ny = 0.0, nt = 0.0;
  int nl = 0, ns = 0;
  TrimLoopPointEvalRange(set.data, first, last, u, v, &nx, &ny, &nt, &nl, &ns);
  const double U = set.umin + u * f.du, V = set.vmin + v * f.dv;
  const double X = set.umin + nx * f.du, Y = set.vmin + ny * f.dv;
  // A point within 0.00005 of the range of the boundary point, in both directions, is on the
  // boundary (-10) and needs no line.
  if (std::fabs(X - U) <= 0.00005 * f.du && std::fabs(Y - V) <= 0.00005 * f.dv) return -10;
  const float fu = static_cast<float>(u), fv = static_cast<float>(v);
  // The line runs along the coordinate in which the boundary point lies farther away, so that it
  // tends to cross the boundary rather than graze it. Near an end of the u range a line of
  // constant v is taken as well.
  bool horizontal =
      std::fabs(X - U) > std::fabs(Y - V) || (std::fabs(X - U) < 0.00005 && (fu <= 0.00005f || fu > 0.9995f));
  std::vector<double> list;
  for (int scans = 0;;) {
    if (horizontal && std::fabs(Y - V) < 0.00005 && (fv <= 0.00005f || fv > 0.9995f)) horizontal = false;
    // At most two lines are tried; a point that neither settles is outside (-20).
    if (++scans > 2) return -20;
    // The line: fixed coordinate, its value, the coordinate along it.
    const int fixed = horizontal ? 2 : 1;
    const double at = horizontal ? V : U, along = horizontal ? U : V;
    const double tol = 0.00005 * (horizontal ? f.du : f.dv);
    if (TrimLoopLineCrossings(set, first, last, fixed, at, boxes, &list) > 0) {
      // An unusable line is shifted by twice the tolerance, 0.0001 on a unit range, to get off a
      // boundary piece or a bad joint before the direction is changed.
      const double moved = at + 2 * tol > 1.0 ? at - 2 * tol : at + 2 * tol;
      if (TrimLoopLineCrossings(set, first, last, fixed, moved, boxes, &list) > 0) {
        horizontal = !horizontal;
        continue;
      }
    }
    if (list.empty()) return -20;
    double best = 10000.0;
    size_t k = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      const double gap = std::fabs(along - list[i]);
      best = std::min(best, gap);
      if (gap <= tol) return -10;
      if (list[i] - tol > along) {
        // k is the 1-based place of the first crossing beyond the point. With crossings 0.2 and
        // 0.8, a point at 0.5 gives k = 2 and one at 0.1 gives k = 1.
        k = i + 1;
        break;
      }
    }
    if (k == 0) {
      if (list.back() + tol <= along) return -20;
      k = list.size();
    }
    // An even k means an odd number of crossings before the point, hence inside (0). An odd k is
    // not trusted on one line alone: the other direction is scanned before the point is called
    // outside.
    if ((list.size() == 1 && best <= tol) || k % 2 == 0) return best <= tol ? -10 : 0;
    horizontal = !horizontal;
  }
}

void TRIM_LOOP_LINE_CROSSINGS(const int32_t* data, const int* fixed, const double* value, int* count, double* list,
                              int* status) {
  TrimLoopSet set;
  TrimLoopSetOf(data, &set);
  std::vector<double> found;
  *status = TrimLoopLineCrossings(set, 0, set.loops, *fixed, *value, nullptr, &found);
  tcCopyOut(found, count, list, status);
}

void TRIM_LOOP_LINE_CROSSINGS_B(const int32_t* data, const int* fixed, const double* value, const MemWordIndex* h,
                                int* count, double* list, int* status) {
  TrimLoopSet set;
  TrimLoopSetOf(data, &set);
  std::vector<double> found;
  *status = TrimLoopLineCrossings(set, 0, set.loops, *fixed, *value, TrimLoopBoxTable(*h), &found);
  tcCopyOut(found, count, list, status);
}

void TRIM_LOOP_CLASSIFY(const int32_t* data, const double* u, const double* v, int* code) {
  TrimLoopSet set;
  TrimLoopSetOf(data, &set);
  *code = TrimLoopClassifyRange(set, 0, set.loops, *u, *v);
}

void TRIM_LOOP_CLASSIFY_B(const int32_t* data, const double* u, const double* v, const MemWordIndex* h, int* code) {
  TrimLoopSet set;
  TrimLoopSetOf(data, &set);
  *code = TrimLoopClassifyRange(set, 0, set.loops, *u, *v, TrimLoopBoxTable(*h));
}

// Float to double is exact, so the single-precision entries give the same code as the double ones
// for the same values.
void TRIM_LOOP_CLASSIFY_F(const int32_t* data, const float* u, const float* v, int* code) {
  const double du = *u, dv = *v;
  TRIM_LOOP_CLASSIFY(data, &du, &dv, code);
}

void TRIM_LOOP_CLASSIFY_B_F(const int32_t* data, const float* u, const float* v, const MemWordIndex* h, int* code) {
  const double du = *u, dv = *v;
  TRIM_LOOP_CLASSIFY_B(data, &du, &dv, h, code);
}
