// Surface-surface intersection by marching and fitting.
#include "sgm/sgmsurfint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geocurve.h"
#include "sgm/sgmsurface.h"

namespace {

constexpr int kSurfIntGrid = 16;
constexpr int kSurfIntRefine = 40;
constexpr int kSurfIntMaxPoints = 4000;

struct SurfIntVec {
  double x = 0, y = 0, z = 0;
};
SurfIntVec operator+(SurfIntVec a, SurfIntVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
SurfIntVec operator-(SurfIntVec a, SurfIntVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
SurfIntVec operator*(double s, SurfIntVec a) { return {s * a.x, s * a.y, s * a.z}; }
double surfIntDot(SurfIntVec a, SurfIntVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double surfIntLength(SurfIntVec a) { return std::sqrt(surfIntDot(a, a)); }
SurfIntVec surfIntCross(SurfIntVec a, SurfIntVec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A point on both surfaces with the parameters of its feet.
struct SurfIntPoint {
  SurfIntVec p;
  float u1 = -1, v1 = -1, u2 = -1, v2 = -1;
};

class SurfIntMarch {
 public:
  SurfIntMarch(const int32_t* s1, const int32_t* s2, double tolerance) : s1_(s1), s2_(s2), tol_(tolerance) {}

  // The foot of x on a surface, from the parameters given (-1: afresh).
  SurfIntVec foot(const int32_t* s, SurfIntVec x, float* u, float* v) const {
    const float point[3] = {float(x.x), float(x.y), float(x.z)};
    float r[12] = {};
    SGM_NEAREST_POINT_ON_SURFACE(point, s, u, v, r);
    return {r[0], r[1], r[2]};
  }
  // Alternating projections from x onto both surfaces until their feet meet
  // within the tolerance.
  bool refine(SurfIntVec x, SurfIntPoint* out) const {
    SurfIntPoint q = *out;
    for (int k = 0; k < kSurfIntRefine; ++k) {
      const SurfIntVec a = foot(s2_, x, &q.u2, &q.v2);
      const SurfIntVec b = foot(s1_, a, &q.u1, &q.v1);
      if (surfIntLength(a - b) <= tol_) {
        q.p = 0.5 * (a + b);
        *out = q;
        return true;
      }
      x = b;
    }
    return false;
  }
  // The unit direction of the intersection at a point: n1 x n2.
  bool direction(const SurfIntPoint& q, SurfIntVec* d) const {
    float r1[12] = {}, r2[12] = {};
    int st1 = 1, st2 = 1;
    SgmSurfaceEvaluate(s1_, q.u1, q.v1, 1, r1, &st1);
    SgmSurfaceEvaluate(s2_, q.u2, q.v2, 1, r2, &st2);
    if (st1 != 0 || st2 != 0) return false;
    const SurfIntVec t = surfIntCross({r1[3], r1[4], r1[5]}, {r2[3], r2[4], r2[5]});
    const double n = surfIntLength(t);
    if (n <= 1e-12) return false;
    *d = (1.0 / n) * t;
    return true;
  }
  // A common point from the grid sample of the first surface nearest to the
  // second; false when none is within the tolerance.
  bool start(SurfIntPoint* out, double* size) const {
    double best = -1;
    SurfIntVec lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};
    SurfIntPoint seed;
    for (int i = 0; i <= kSurfIntGrid; ++i)
      for (int j = 0; j <= kSurfIntGrid; ++j) {
        const float u = float(i) / kSurfIntGrid, v = float(j) / kSurfIntGrid;
        float r[3] = {};
        int st = 1;
        SgmSurfaceEvaluate(s1_, u, v, 0, r, &st);
        if (st != 0) continue;
        const SurfIntVec p{r[0], r[1], r[2]};
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        float u2 = -1, v2 = -1;
        const double d = surfIntLength(foot(s2_, p, &u2, &v2) - p);
        if (best < 0 || d < best) {
          best = d;
          seed.p = p, seed.u1 = u, seed.v1 = v, seed.u2 = u2, seed.v2 = v2;
        }
      }
    *size = surfIntLength(hi - lo);
    if (best < 0) return false;
    *out = seed;
    return refine(seed.p, out);
  }
  // Points from q along sign x the direction, until the march stops
  // advancing (an edge of either surface) or closes on the first point.
  // False when the points fill their room (kSurfIntMaxPoints each way)
  // before either happens.
  bool march(const SurfIntPoint& first, double sign, double step, std::vector<SurfIntPoint>* points,
             bool* closed) const {
    SurfIntPoint q = first;
    for (;;) {
      SurfIntVec d;
      if (!direction(q, &d)) return true;
      SurfIntPoint next = q;
      double h = step;
      bool moved = false;
      while (h >= tol_ && !moved) {
        next = q;
        moved = refine(q.p + (sign * h) * d, &next) && surfIntLength(next.p - q.p) >= 0.25 * h;
        if (!moved) h *= 0.5;
      }
      if (!moved) return true;
      if (points->size() >= 3 && surfIntLength(next.p - first.p) <= 0.5 * step) {
        *closed = true;
        return true;
      }
      if (static_cast<int>(points->size()) >= kSurfIntMaxPoints) return false;
      points->push_back(next);
      q = next;
    }
  }

 private:
  const int32_t* s1_;
  const int32_t* s2_;
  double tol_;
};

// Point of the Hermite segment (a, b, ta, tb) at s in [0, 1].
SurfIntVec surfIntHermite(SurfIntVec a, SurfIntVec b, SurfIntVec ta, SurfIntVec tb, double s) {
  const double h0 = 2 * s * s * s - 3 * s * s + 1, h1 = 1 - h0, h2 = s * s * s - 2 * s * s + s, h3 = s * s * s - s * s;
  return h0 * a + h1 * b + h2 * ta + h3 * tb;
}

int32_t surfIntWord(double d) {
  const float f = static_cast<float>(d);
  int32_t w = 0;
  std::memcpy(&w, &f, 4);
  return w;
}

}  // namespace

void IntersectCurvesByFitShim(const int32_t* s1, const int32_t* s2, float tolerance, float fitTolerance, int company,
                              int room, int* count, int32_t* out, int* status) {
  *count = 0;
  *status = 0;
  const SurfIntMarch march(s1, s2, tolerance);
  SurfIntPoint first;
  double size = 0;
  if (!march.start(&first, &size)) return;
  const double step = std::max(size / 64.0, 4.0 * tolerance);
  std::vector<SurfIntPoint> ahead, behind;
  bool closed = false;
  // A march that fills its room has not found where the intersection ends
  // (it may run to and fro about a crossing of branches): no curve.
  if (!march.march(first, 1.0, step, &ahead, &closed)) return void(*status = 1);
  if (!closed && !march.march(first, -1.0, step, &behind, &closed)) return void(*status = 1);
  std::vector<SurfIntPoint> points(behind.rbegin(), behind.rend());
  points.push_back(first);
  points.insert(points.end(), ahead.begin(), ahead.end());
  if (closed) points.push_back(first);
  const int n = static_cast<int>(points.size());
  if (n < 2) return;
  // Arc length along the marched points and the unit directions there.
  std::vector<double> arc(static_cast<size_t>(n), 0.0);
  std::vector<SurfIntVec> dir(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (i > 0) arc[i] = arc[i - 1] + surfIntLength(points[i].p - points[i - 1].p);
    if (!march.direction(points[i], &dir[i])) return void(*status = 1);
  }
  if (arc[n - 1] <= tolerance) return;
  // Segments between marched points, split at the middle point while a point
  // between their ends strays beyond the fit tolerance.
  std::vector<int> breaks = {0};
  std::vector<std::pair<int, int>> pending = {{0, n - 1}};
  while (!pending.empty()) {
    const auto [i, j] = pending.back();
    pending.pop_back();
    const double length = arc[j] - arc[i];
    bool fits = true;
    for (int k = i + 1; k < j && fits; ++k) {
      const SurfIntVec h =
          surfIntHermite(points[i].p, points[j].p, length * dir[i], length * dir[j], (arc[k] - arc[i]) / length);
      fits = surfIntLength(h - points[k].p) <= fitTolerance;
    }
    if (fits || j - i < 2) {
      breaks.push_back(j);
    } else {
      const int m = (i + j) / 2;
      pending.push_back({m, j});
      pending.push_back({i, m});
    }
  }
  const int segments = static_cast<int>(breaks.size()) - 1;
  const int data = SGM_CURVE_HEADER_LENGTH - 1;
  const int length = data + 1 + (segments + 1) + 12 * segments;
  if (length > room) return void(*status = 1);
  std::memset(out, 0, static_cast<size_t>(length) * 4u);
  out[0] = SGM_CURVE_FORM_HERMITE;
  out[1] = length;
  out[2] = company;
  out[5] = SGM_CURVE_HEADER_LENGTH;
  out[6] = out[11] = out[16] = surfIntWord(1.0);
  out[18] = surfIntWord(0.0);
  out[19] = surfIntWord(1.0);
  out[20] = surfIntWord(-1.0);
  out[data] = segments;
  for (int k = 0; k <= segments; ++k) out[data + 1 + k] = surfIntWord(arc[breaks[k]] / arc[n - 1]);
  for (int k = 0; k < segments; ++k) {
    const int i = breaks[k], j = breaks[k + 1];
    const double l = arc[j] - arc[i];
    const SurfIntVec a = points[i].p, b = points[j].p, ta = l * dir[i], tb = l * dir[j];
    int32_t* w = out + data + 2 + segments + 12 * k;
    const double values[12] = {a.x, b.x, ta.x, tb.x, a.y, b.y, ta.y, tb.y, a.z, b.z, ta.z, tb.z};
    for (int c = 0; c < 12; ++c) w[c] = surfIntWord(values[c]);
  }
  *count = 1;
}
