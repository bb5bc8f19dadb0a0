/*
 * Marches along one parameter direction of a surface and lists the stops between which it stays
 * close to its chord, and sorts lists of floats. chordParams evaluates five iso lines at the
 * current stop, refineLine proposes a next stop for each line it is asked about, and the smallest
 * normally joins the list and becomes the new start. Once the end is reached
 * SurfaceChordEndSpacing evens the two ends, and powerGridList may overwrite the result with the
 * cells of a power grid. The code keeps no state between calls and works in the caller's list and
 * count. The sorting routines are independent of the sampling and count positions from 1.
 */
#include "solidtools/pstools/pssampling.h"

#include <algorithm>
#include <cmath>

#include "geom/eval/geosurface.h"

namespace {

constexpr int kLines = 5;
constexpr double kFloor = 1e-6;
constexpr double kLeastStep = 0.001, kGreatestStep = 0.1;
constexpr double kShrink = 0.9, kGrow = 1.1;
constexpr double kNormalRatio = 4.0;
constexpr double kCosClamp = 0.99999;
constexpr double kEnd = 0.999;
constexpr double kSnapToEnd = 0.01;
constexpr int kMostRefinements = 10;
constexpr int kSmallRange = 16;

struct Vec {
  double x = 0, y = 0, z = 0;
};
Vec sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double len(const Vec& a) { return std::sqrt(dot(a, a)); }
Vec cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec scale(const Vec& a, double s) { return {a.x * s, a.y * s, a.z * s}; }

// Point, unit normal, unit tangent along the direction, parameter speed and
// radius of curvature of an iso line at one parameter.
struct LinePoint {
  Vec p, n, tangent;
  double lambda = kFloor, rho = kFloor;
};

int evalLine(const int32_t* surface, int d, int line, double t, LinePoint* out) {
  const float other = static_cast<float>(0.25 * (line - 1));
  const float tf = static_cast<float>(t);
  const float u = d == 1 ? tf : other, v = d == 1 ? other : tf;
  const int order = 3;
  float r[21];
  int status = 0;
  SGM_SURFACE_EVALUATE(surface, &u, &v, &order, r, &status);
  if (status != 0) return 1;
  const auto vec = [&r](int i) { return Vec{r[3 * i], r[3 * i + 1], r[3 * i + 2]}; };
  out->p = vec(0);
  const Vec n = vec(1);
  const double nl = len(n);
  out->n = nl > 0.0 ? scale(n, 1.0 / nl) : n;
  const Vec sd = d == 1 ? vec(2) : vec(3), sdd = d == 1 ? vec(4) : vec(5);
  const double l = len(sd);
  out->lambda = std::max(l, kFloor);
  out->tangent = l > 0.0 ? scale(sd, 1.0 / l) : sd;
  const double c = std::max(len(cross(sd, sdd)), kFloor);
  // Radius of curvature as speed cubed over the length of the cross product of first and second
  // derivative. On a straight line that product is 0, so its floor of 1e-6 makes the radius very
  // large instead of dividing by zero: speed 1 gives 1e6.
  out->rho = out->lambda * out->lambda * out->lambda / c;
  return 0;
}

// Cosines beyond 0.99999 in size count as exactly 1 or -1. This keeps rounding from handing acos a
// value outside its domain, and angles below about 0.0045 radians become 0.
double clampedAcos(double c) {
  if (c < -kCosClamp) c = -1.0;
  if (c > kCosClamp) c = 1.0;
  return std::acos(c);
}

// Outcome of one line of a sweep: its value, or a value that ends the sweep
// at once.
struct LineResult {
  double value = 1.0;
  bool endsSweep = false;
  int failed = 0;
};

LineResult refineLine(const int32_t* surface, int d, int line, double t, const LinePoint& at, double tol) {
  LineResult res;
  const double rho = std::max(at.rho, kFloor);
  const double x = std::clamp(1.0 - tol / rho, -1.0, 1.0);
  const double theta = std::acos(x);
  // The first guess treats the line as a circle: an arc whose height over its chord is tol spans 2
  // acos(1 - tol / rho), and its length over the speed is the parameter step. With rho 1, tol
  // 0.005 and speed 10 the half angle is about 0.1 and the step about 0.02.
  double step = theta == 0.0 ? kGreatestStep : std::clamp(2.0 * rho * theta / at.lambda, kLeastStep, kGreatestStep);
  if (step == kLeastStep) return {t + kLeastStep, true, 0};
  double c = std::min(t + step, 1.0), lo = t, hi = 1.0;
  for (int k = 0; k <= kMostRefinements; ++k) {
    LinePoint pc;
    if (evalLine(surface, d, line, c, &pc)) return {0.0, false, 1};
    const Vec D = sub(pc.p, at.p);
    const double chord = std::max(len(D), kFloor);
    const double nd = std::fabs(dot(at.n, D));
    double a = clampedAcos(dot(at.tangent, D) / chord) + clampedAcos(dot(pc.tangent, D) / chord);
    if (a < kFloor) a = 0.0;
    const double s = std::sin(a / 2.0);
    // Height of a circular arc over its chord, where a is the total turn, taken as the sum of the
    // angles between the chord and the two end tangents. Chord 1 and a = 0.4 give about 0.05. The
    // sine test avoids 0 / 0 on a straight piece.
    const double e = std::fabs(s) < kFloor ? 0.0 : chord * (1.0 - std::cos(a / 2.0)) / (2.0 * s);
    const double er = e / tol, nr = nd / (kNormalRatio * tol);
    if (e >= tol || nd > kNormalRatio * tol) {
      // A step over its limits by at most a tenth is still accepted, which saves further trials
      // for a small gain.
      if (er <= kGrow && nr <= kGrow) return {c, false, 0};
      if (k == 0) {
        hi = c, lo = t;
        step = std::clamp(kShrink * (c - t), kLeastStep, kGreatestStep);
        if (step == kLeastStep) return {t + kLeastStep, true, 0};
        c = std::min(t + step, 1.0);
      } else {
        // From the second trial on this is a bisection: lo is the last stop that held the
        // tolerance, or the start, and hi the last that did not, or 1. It stops when the two are
        // no more than 0.001 apart.
        hi = c;
        if (hi - lo <= kLeastStep) return {std::min(lo + kLeastStep, 1.0), true, 0};
        c = std::min((c + lo) / 2.0, 1.0);
      }
    } else {
      if (c >= kEnd) return {1.0, false, 0};
      // Good but short steps are lengthened until both measures come near their limits or the end
      // is reached. On a plane both stay 0, so from t = 0 the trials run 0.1, 0.11, 0.555 and on
      // to about 0.986, then snap to 1, and the whole list is 0, 1.
      if (er >= kShrink && nr >= kShrink) return {c, false, 0};
      if (k == 0) {
        lo = c, hi = 1.0;
        step = std::max(kGrow * (c - t), kGreatestStep);
        c = std::min(t + step, 1.0);
      } else {
        lo = c;
        if (hi - lo <= kLeastStep) return {std::min(lo + kLeastStep, 1.0), true, 0};
        c = std::min((c + hi) / 2.0, 1.0);
        if (std::fabs(1.0 - c) <= kSnapToEnd) c = 1.0;
      }
    }
  }
  res.value = c;
  return res;
}

int evalLines(const int32_t* surface, int d, double t, LinePoint lines[kLines]) {
  for (int n = 1; n <= kLines; ++n)
    if (evalLine(surface, d, n, t, &lines[n - 1])) return 1;
  return 0;
}

bool exchanging(int32_t orientation) {
  return orientation == 1 || orientation == 3 || orientation == 5 || orientation == 6;
}

// The cell edges and middles of a power-grid surface, when the surface (or
// a trimmed surface's parent) is one and has cells enough.
void powerGridList(const int32_t* surface, int d, int capacity, bool halfCells, float* list, int* count) {
  const int32_t* base = surface;
  bool exchange = exchanging(surface[4]);
  if (surface[0] == SGM_SURFACE_FORM_TRIMMED) {
    const int h = surface[5];
    base = surface + h + surface[h] - 2;
    // An exchange in the trimmed surface and another in its parent cancel out.
    if (exchange && exchanging(base[4])) exchange = false;
  }
  if (base[0] != SGM_SURFACE_FORM_POWER_GRID) return;
  const int32_t* data = base + base[5] - 1;
  const int m = (d == 1) != exchange ? data[0] : data[1];
  // The grid replaces the adaptive list unless that list has more values than the grid has cell
  // edges. With 4 cells, 9 values are written, and they replace a list of at most 5.
  if (m < 1 || m + 1 < *count || 2 * m + 1 > capacity) return;
  // Each value just past its cell edge or middle: by the least step where
  // that stays short of the next one, else by half the way to it, so that
  // the list rises inside [0, 1] however many cells.
  const double spacing = 1.0 / (2.0 * m);
  const double offset = halfCells || !(kLeastStep < spacing) ? 0.5 * spacing : kLeastStep;
  list[0] = 0.0f;
  // With 4 cells the spacing is 0.125, so the inner values are 0.126, 0.251 and so on to 0.876, or
  // 0.1875 to 0.9375 with halfCells.
  for (int k = 2; k <= 2 * m; ++k) list[k - 1] = static_cast<float>((k - 1) / (2.0 * m) + offset);
  list[2 * m] = 1.0f;
  *count = 2 * m + 1;
}

void chordParams(const int32_t* surface, int d, float tol, int capacity, float* list, int* count, int* status,
                 bool halfCells) {
  *count = 0;
  // A surface whose counts or nested blobs reach past it gives no values.
  if (!SgmSurfaceFormDataFits(surface)) {
    *status = 1;
    return;
  }
  // The status stays 1 here even when powerGridList fills the list, so a caller has to look at
  // count as well.
  if (d != 1 && d != 2) {
    *status = 1;
    powerGridList(surface, d, capacity, halfCells, list, count);
    return;
  }
  *status = 0;
  if (capacity < 1) {
    *status = -1;
    return;
  }
  list[0] = 0.0f;
  *count = 1;
  double t = 0.0;
  LinePoint lines[kLines];
  if (evalLines(surface, d, t, lines)) {
    *status = 1;
    powerGridList(surface, d, capacity, halfCells, list, count);
    return;
  }
  bool done = false;
  while (!done) {
    double next = 10000.0;
    for (int n = 1; n <= kLines; ++n) {
      const LineResult r = refineLine(surface, d, n, t, lines[n - 1], tol);
      if (r.failed) {
        *status = 1;
        powerGridList(surface, d, capacity, halfCells, list, count);
        return;
      }
      if (r.endsSweep) {
        // A line that has come down to the least step settles the next stop at once, and the lines
        // after it are not asked.
        next = r.value;
        break;
      }
      next = std::min(next, r.value);
    }
    if (*count == capacity) {
      *status = -1;
      break;
    }
    list[(*count)++] = static_cast<float>(next);
    // The march goes on from the rounded float that was stored, so the next step is measured from
    // the value the caller gets.
    t = static_cast<float>(next);
    if (t != 1.0 && evalLines(surface, d, t, lines)) {
      *status = 1;
      break;
    }
    if (t >= kEnd) {
      SurfaceChordEndSpacing(list, *count);
      done = true;
    } else if (*count == capacity) {
      *status = -1;
      break;
    }
  }
  // Reached with status 0, -1 or 1; the grid values may replace the list, but the status is left
  // as it is.
  powerGridList(surface, d, capacity, halfCells, list, count);
}

void swap(float* values, int i, int j) { std::swap(values[i - 1], values[j - 1]); }

}  // namespace

void SurfaceChordEndSpacing(float* list, int n) {
  if (n <= 3) return;
  float* x = list - 1;  // 1-based
  // Half of x[3] is the middle of the first and third values because the list starts at 0. The
  // list 0, 0.02, 0.1, 1 becomes 0, 0.05, 0.1, 1, since 3 * 0.02 is below 0.08.
  if (3.0f * (x[2] - x[1]) <= x[3] - x[2]) x[2] = x[3] / 2.0f;
  if (3.0f * (x[n] - x[n - 1]) <= x[n - 1] - x[n - 2]) x[n - 1] = (x[n - 2] + x[n]) / 2.0f;
}

void SURFACE_CHORD_PARAMS(const int32_t* surface, const int* direction, const float* tolerance, const int* capacity,
                          float* list, int* count, int* status) {
  if (surface[0] == SGM_SURFACE_FORM_BEZIER_PATCH && *capacity >= 2 && SgmSurfaceFormDataFits(surface)) {
    list[0] = 0.0f, list[1] = 1.0f;
    *count = 2;
    *status = 0;
    return;
  }
  chordParams(surface, *direction, *tolerance, *capacity, list, count, status, false);
}

void SURFACE_CHORD_PARAMS_B(const int32_t* surface, const int* direction, const float* tolerance, const int* capacity,
                            float* list, int* count, int* status) {
  chordParams(surface, *direction, *tolerance, *capacity, list, count, status, true);
}

void SORT_REAL_INSERTION(float* values, const int* n) {
  for (int i = 1; i < *n; ++i) {
    const float x = values[i];
    int j = i - 1;
    // Values greater than x, or unordered with it, move up.
    while (j >= 0 && !(values[j] <= x)) {
      values[j + 1] = values[j];
      --j;
    }
    values[j + 1] = x;
  }
}

void SORT_REAL_PARTITION(float* values, const int* lo, int* hi) {
  const int l = *lo, h = *hi, mid = (l + h) / 2;
  float three[3] = {values[l - 1], values[mid - 1], values[h - 1]};
  const int n3 = 3;
  SORT_REAL_INSERTION(three, &n3);
  // The median goes to the left end, where it also stops the downward scan of j. For 5, 1, 9 the
  // pivot is 5, j ends at position 2, and the last swap gives 1, 5, 9 with hi = 2.
  values[l - 1] = three[1];  // the median is the pivot
  values[mid - 1] = three[0];
  values[h - 1] = three[2];
  const float pivot = values[l - 1];
  int i = l + 1, j = h;
  for (;;) {
    while (i <= h && values[i - 1] < pivot) ++i;
    while (values[j - 1] > pivot) --j;
    if (i >= j) break;
    swap(values, i, j);
    ++i, --j;
  }
  swap(values, l, j);
  *hi = j;
}

void SORT_REAL(float* values, const int* n) {
  if (*n < 2) return;
  // The smaller part is sorted first, so the stack stays below log2(n).
  struct Range {
    int lo, hi;
  } stack[64];
  int depth = 0;
  int lo = 1, hi = *n;
  for (;;) {
    while (hi - lo + 1 > kSmallRange) {
      int p = hi;
      SORT_REAL_PARTITION(values, &lo, &p);
      const int left = p - lo, right = hi - p;
      // The larger part waits on the stack while the loop goes on with the smaller. If 100 values
      // split at position 30, the range 31 to 100 is pushed and 1 to 29 is handled next.
      if (left >= right) {
        stack[depth++] = {lo, p - 1};
        lo = p + 1;
      } else {
        stack[depth++] = {p + 1, hi};
        hi = p - 1;
      }
    }
    const int m = hi - lo + 1;
    if (m > 1) SORT_REAL_INSERTION(values + lo - 1, &m);
    if (depth == 0) break;
    --depth;
    lo = stack[depth].lo, hi = stack[depth].hi;
  }
}
