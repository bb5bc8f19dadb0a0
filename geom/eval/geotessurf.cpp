// Tessellated surfaces: triangle location in the parameter plane by a walk
// across neighbours, a walk along the boundary for points on the edges of
// the unit square and a sequential pass as the fallback; evaluation by
// barycentric interpolation and differences.
#include "geom/eval/geotessurf.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "geom/eval/geosurfutil.h"

namespace {

// Vertex record layout and the name a family prints for a failed boundary
// search.
struct TesLayout {
  int vertexBytes;
  int xyz;  // byte offset of x, y, z
  int uv;   // byte offset of u, v
  const char* boundaryMessage;
};

constexpr TesLayout kTesV2 = {48, 8, 32, "TesSrfGetTriForBndyUV_V2.\n"};
constexpr TesLayout kTesV1 = {40, 0, 24, "TesSrfGetTriForBndyUV.\n"};

constexpr int kTesNext[6] = {1, 2, 0, 1, 2, 0};  // cyclic successor
constexpr int kTesTriangleBytes = 56;

// Read access to a record of one layout.
class TesView {
 public:
  TesView(const int32_t* record, const TesLayout& layout)
      : rec_(record), bytes_(reinterpret_cast<const unsigned char*>(record)), layout_(layout) {}

  int count() const { return rec_[1]; }
  int start() const { return rec_[4] >= 0 && rec_[4] < rec_[1] ? rec_[4] : 0; }
  double area(int t) const { return dbl(triangle(t)); }
  int vertex(int t, int e) const { return word(triangle(t) + 4 * (7 + e)); }
  // A neighbour index beyond the triangle count reads as a boundary edge.
  int neighbour(int t, int e) const {
    const int nb = word(triangle(t) + 4 * (10 + e));
    return nb < rec_[1] ? nb : -1;
  }
  double u(int vx) const { return dbl(vertexAt(vx) + layout_.uv); }
  double v(int vx) const { return dbl(vertexAt(vx) + layout_.uv + 8); }
  double coord(int vx, int c) const { return dbl(vertexAt(vx) + layout_.xyz + 8 * c); }
  const TesLayout& layout() const { return layout_; }

 private:
  const unsigned char* triangle(int t) const { return bytes_ + rec_[3] + static_cast<size_t>(kTesTriangleBytes) * t; }
  const unsigned char* vertexAt(int vx) const {
    return bytes_ + rec_[2] + static_cast<size_t>(layout_.vertexBytes) * vx;
  }
  static double dbl(const unsigned char* p) {
    double d;
    std::memcpy(&d, p, sizeof d);
    return d;
  }
  static int word(const unsigned char* p) {
    int32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  }
  const int32_t* rec_;
  const unsigned char* bytes_;
  const TesLayout& layout_;
};

double tesArea(double ua, double va, double ub, double vb, double uc, double vc) {
  return 0.5 * (ua * (vb - vc) + ub * (vc - va) + uc * (va - vb));
}

bool tesOnBoundary(double x) { return x < 1e-10 || x > 0.9999999999; }

bool tesNear(double a, double x) { return x - 1e-10 < a && a < x + 1e-10; }

// Whether the record can be read at all: a triangle and the two tables.
bool tesUsable(const int32_t* record) { return record[1] > 0 && record[2] >= 0 && record[3] >= 0; }

// The boundary search of one layout.
int tesBoundary(double u, double v, int32_t* record, int* triangle, double* weights, const TesLayout& layout) {
  *triangle = 0;
  weights[0] = weights[1] = weights[2] = 0.0;
  const bool bu = tesOnBoundary(u), bv = tesOnBoundary(v);
  if (!(bu || bv) || !tesUsable(record)) return 1;
  const TesView m(record, layout);
  const int n = m.count();
  // The start edge: the first boundary edge on the line u = const (along
  // v) or v = const (along u).
  int t0 = -1, e0 = -1;
  bool alongV = false;
  const int s = m.start();
  for (int k = -1; k < n && t0 < 0; ++k) {
    const int t = k < 0 ? s : k;
    if (k == 0 && s == 0) continue;
    for (int e = 0; e < 3 && t0 < 0; ++e) {
      if (m.neighbour(t, e) >= 0) continue;
      const int a = m.vertex(t, e), b = m.vertex(t, kTesNext[e]);
      if (bu && tesNear(m.u(a), u) && tesNear(m.u(b), u))
        t0 = t, e0 = e, alongV = true;
      else if (bv && tesNear(m.v(a), v) && tesNear(m.v(b), v))
        t0 = t, e0 = e, alongV = false;
    }
  }
  if (t0 < 0) return 1;
  const double P = alongV ? v : u, fixed = alongV ? u : v;
  auto along = [&](int vx) { return alongV ? m.v(vx) : m.u(vx); };
  auto across = [&](int vx) { return alongV ? m.u(vx) : m.v(vx); };
  {
    const double ak = along(m.vertex(t0, e0)), bk = along(m.vertex(t0, kTesNext[e0]));
    const bool forwardFirst = bk >= ak ? bk <= P : bk >= P;
    for (bool forward : {forwardFirst, !forwardFirst}) {
      int t = t0, e = e0, icount = 0;
      for (;;) {
        const int a = m.vertex(t, e), b = m.vertex(t, kTesNext[e]);
        const double Ak = along(a), Bk = along(b);
        const bool holds = Ak <= Bk ? (Ak - 1e-10 < P && P < Bk + 1e-10) : (Bk - 1e-10 < P && P < Ak + 1e-10);
        if (holds) {
          const double L = std::fabs(Bk - Ak);
          const double d = Bk >= Ak ? P - Ak : Ak - P;
          const double f = L < 1e-10 ? 0.5 : std::clamp(std::max(d, 0.0) / L, 0.0, 1.0);
          weights[e] = 1.0 - f;
          weights[kTesNext[e]] = f;
          weights[kTesNext[e + 1]] = 0.0;
          *triangle = t;
          return 0;
        }
        // The next boundary edge: turn about the edge's end (forward) or
        // start (backward) through the triangles that share that vertex.
        int cur = t, ec = forward ? kTesNext[e] : kTesNext[e + 1], jcount = 0;
        while (m.neighbour(cur, ec) >= 0) {
          const int nb = m.neighbour(cur, ec);
          const int from = m.vertex(cur, ec), to = m.vertex(cur, kTesNext[ec]);
          int f = -1;
          for (int k = 0; k < 3; ++k)
            if (m.vertex(nb, k) == to && m.vertex(nb, kTesNext[k]) == from) f = k;
          if (f < 0) {
            std::printf("Can't fine next edge.\n");
            return 1;
          }
          ec = forward ? kTesNext[f] : kTesNext[f + 1];
          cur = nb;
          if (cur == t) {
            std::printf("Can't find next bndy edge.\n");
            return 1;
          }
          if (++jcount > n) {
            std::printf("jcount > n_tria.\n");
            return 1;
          }
        }
        const int na = m.vertex(cur, ec), nbv = m.vertex(cur, kTesNext[ec]);
        const auto onLine = [&](int vx) { return fixed - 1e-10 <= across(vx) && across(vx) <= fixed + 1e-10; };
        if (!onLine(na) || !onLine(nbv)) break;  // this direction leaves the line
        if (++icount > n) {
          std::printf("icount > n_tria.\n");
          return 1;
        }
        t = cur, e = ec;
      }
    }
  }
  std::printf("!use_this_tria.\n");
  return 1;
}

// The triangle location of one layout.
int tesLocate(double u, double v, int32_t* record, int* triangle, double* weights, const TesLayout& layout) {
  if (!tesUsable(record)) return 1;
  const TesView m(record, layout);
  const int n = m.count();
  int c = m.start();
  const bool bu = tesOnBoundary(u), bv = tesOnBoundary(v);
  int g = -1, prev = -1, steps = 0;
  bool tried = false;
  // The boundary search from triangle `from` (-1: the record's start rule).
  auto boundary = [&](int from) {
    const int32_t saved = record[4];
    record[4] = from;
    const int r = tesBoundary(u, v, record, triangle, weights, layout);
    record[4] = saved;
    if (r != 0) {
      std::printf("%s", layout.boundaryMessage);
      tried = true;
    }
    return r == 0;
  };
  // Tests triangle t; walk is the first pass. Sets the direction of the
  // walk (the most negative weight below the tolerance, else the smallest)
  // and the boundary candidate; returns 1 when t holds the point, 2 when the
  // boundary search found it, 0 when neither.
  int direction = 0;
  auto test = [&](int t, bool walk) {
    const double A = m.area(t);
    const bool degenerate = !(A > 1e-25);
    int V[3];
    for (int k = 0; k < 3; ++k) V[k] = m.vertex(t, k);
    for (int j = 0; j < 3; ++j) {
      const int a = V[kTesNext[j]], b = V[kTesNext[j + 1]];
      const double sub = tesArea(u, v, m.u(a), m.v(a), m.u(b), m.v(b));
      weights[j] = degenerate ? sub : sub / A;
    }
    bool inside;
    int G = -1;
    if (!degenerate) {
      inside = true;
      for (int j = 0; j < 3; ++j) {
        if (weights[j] > 1.0001 || weights[j] < -4.5e-05) inside = false;
        if (weights[j] < -4.5e-05 && (G < 0 || weights[j] < weights[G])) G = j;
      }
    } else {
      inside = std::fabs(weights[0]) <= 1e-18 && std::fabs(weights[1]) <= 1e-18 && std::fabs(weights[2]) <= 1e-18;
    }
    for (int e = 0; e < 3; ++e) {
      if (m.neighbour(t, e) >= 0) continue;
      const int a = V[e], b = V[kTesNext[e]];
      if ((bu && tesNear(m.u(a), u) && tesNear(m.u(b), u)) || (bv && tesNear(m.v(a), v) && tesNear(m.v(b), v))) g = t;
    }
    int H = 0;
    for (int j = 1; j < 3; ++j)
      if (weights[j] < weights[H]) H = j;
    direction = G >= 0 ? G : H;
    if (walk && g >= 0 && (bu || bv)) {
      if (boundary(g)) return 2;
      g = -1;
      inside = false;
    }
    if (inside && degenerate) {
      const double us[3] = {m.u(V[0]), m.u(V[1]), m.u(V[2])}, vs[3] = {m.v(V[0]), m.v(V[1]), m.v(V[2])};
      const auto within = [](double x, const double* xs) {
        const double lo = std::min({xs[0], xs[1], xs[2]}), hi = std::max({xs[0], xs[1], xs[2]});
        return !(x - hi > 1e-10) && !(lo - x > 1e-10);
      };
      inside = within(u, us) && within(v, vs);
      if (inside) weights[0] = weights[1] = weights[2] = 0.33333;
    }
    return inside ? 1 : 0;
  };
  // The walk across neighbours.
  for (;;) {
    const int r = test(c, true);
    if (r == 2) return 0;
    if (r == 1) {
      *triangle = c;
      return 0;
    }
    int next = -1;
    for (int k = 1; k <= 3 && next < 0; ++k) {
      const int e = (direction + k) % 3;
      const int nb = m.neighbour(c, e);
      if (nb >= 0 && nb != prev) next = nb;
    }
    if (next < 0 || ++steps > n) break;
    prev = c, c = next;
  }
  // The sequential pass.
  if (!tried && (bu || bv) && boundary(g >= 0 ? g : -1)) return 0;
  for (int t = 0; t < n; ++t)
    if (test(t, false) == 1) {
      std::printf("2nd trial success.\n");
      *triangle = t;
      return 0;
    }
  std::printf("2nd trial fails.\n");
  return 1;
}

int tesPoint(const double* weights, const int32_t* record, int triangle, double* point, const TesLayout& layout) {
  const TesView m(record, layout);
  for (int c = 0; c < 3; ++c) {
    double x = 0.0;
    for (int k = 0; k < 3; ++k) x += weights[k] * m.coord(m.vertex(triangle, k), c);
    point[c] = x;
  }
  return 0;
}

// Point of (u, v) and its triangle; false when the location fails.
bool tesPointAt(int32_t* record, double u, double v, double* point, int* triangle, const TesLayout& layout) {
  double w[3];
  if (tesLocate(u, v, record, triangle, w, layout) != 0) return false;
  tesPoint(w, record, *triangle, point, layout);
  return true;
}

void tesEvaluate(int32_t* record, double u, double v, int order, double* out, int* status, const TesLayout& layout) {
  u = std::clamp(u, 0.0, 1.0), v = std::clamp(v, 0.0, 1.0);
  *status = 1;
  int tri = 0;
  if (!tesPointAt(record, u, v, out, &tri, layout)) return;
  record[4] = tri;
  if (order == 0) {
    *status = 0;
    return;
  }
  const double du = u < 0.5 ? 0.001 : -0.001, dv = v < 0.5 ? 0.001 : -0.001;
  double pu[3], pv[3];
  int t1 = 0, t3 = 0;
  if (!tesPointAt(record, u + du, v, pu, &t1, layout) || !tesPointAt(record, u, v + dv, pv, &t3, layout)) return;
  double* su = out + 6;
  double* sv = out + 9;
  for (int c = 0; c < 3; ++c) su[c] = (pu[c] - out[c]) / du, sv[c] = (pv[c] - out[c]) / dv;
  sgmsrf::cross(su, sv, out + 3);
  if (order == 1) {
    *status = 0;
    return;
  }
  // Second-derivative steps from the extent of the triangle of (u, v + dv).
  const TesView m(record, layout);
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  for (int k = 0; k < 3; ++k) {
    const int vx = m.vertex(t3, k);
    const double x = m.u(vx), y = m.v(vx);
    umin = k == 0 ? x : std::min(umin, x), umax = k == 0 ? x : std::max(umax, x);
    vmin = k == 0 ? y : std::min(vmin, y), vmax = k == 0 ? y : std::max(vmax, y);
  }
  auto step = [](double x, double lo, double hi) {
    const double w = hi - lo;
    double h = x < 0.5 ? std::min(hi + w / 4 - x, 0.1) : std::max(lo - w / 4 - x, -0.1);
    if (std::fabs(h) < 1e-6) h = std::copysign(1e-6, h);
    return h;
  };
  const double hu = step(u, umin, umax), hv = step(v, vmin, vmax);
  double A[SGM_SURFACE_RESULT_DOUBLES], B[SGM_SURFACE_RESULT_DOUBLES];
  int st = 0;
  tesEvaluate(record, u + hu, v, 1, A, &st, layout);
  record[4] = t3;
  if (st != 0) return;
  tesEvaluate(record, u, v + hv, 1, B, &st, layout);
  record[4] = t3;
  if (st != 0) return;
  for (int c = 0; c < 3; ++c) out[12 + c] = (A[6 + c] - su[c]) / hu, out[15 + c] = (B[9 + c] - sv[c]) / hv;
  if (order != 2)
    for (int c = 0; c < 3; ++c) out[18 + c] = 0.5 * ((B[6 + c] - su[c]) / hv + (A[9 + c] - sv[c]) / hu);
  *status = 0;
}

}  // namespace

void TesSrfEvlDbl_V2(int32_t* record, double u, double v, int order, double* out, int* status) {
  tesEvaluate(record, u, v, order, out, status, kTesV2);
}
void TesSrfEvlDbl(int32_t* record, double u, double v, int order, double* out, int* status) {
  tesEvaluate(record, u, v, order, out, status, kTesV1);
}

int TesSrfGetTriForUV_V2(double u, double v, int32_t* record, int* triangle, double* weights) {
  return tesLocate(u, v, record, triangle, weights, kTesV2);
}
int TesSrfGetTriForUV(double u, double v, int32_t* record, int* triangle, double* weights) {
  return tesLocate(u, v, record, triangle, weights, kTesV1);
}

int TesSrfGetTriForBndyUV_V2(double u, double v, int32_t* record, int* triangle, double* weights) {
  return tesBoundary(u, v, record, triangle, weights, kTesV2);
}
int TesSrfGetTriForBndyUV(double u, double v, int32_t* record, int* triangle, double* weights) {
  return tesBoundary(u, v, record, triangle, weights, kTesV1);
}

int TesSrfTriPoint_V2(const double* weights, const int32_t* record, int triangle, double* point) {
  return tesPoint(weights, record, triangle, point, kTesV2);
}
int TesSrfTriPoint(const double* weights, const int32_t* record, int triangle, double* point) {
  return tesPoint(weights, record, triangle, point, kTesV1);
}

double TesSrfTriArea_V2(double ua, double va, double ub, double vb, double uc, double vc) {
  return tesArea(ua, va, ub, vb, uc, vc);
}
double TesSrfTriArea(double ua, double va, double ub, double vb, double uc, double vc) {
  return tesArea(ua, va, ub, vb, uc, vc);
}

// The stored record is the evaluator's to update (its search start): the
// dispatcher's blob is read-only only in its signature.
void SrfevlDblForm1036(const int32_t* data, double s, double t, int order, float, double* work, int* status) {
  TesSrfEvlDbl(const_cast<int32_t*>(data), s, t, order, work, status);
}
void SrfevlDblForm1042(const int32_t* data, double s, double t, int order, float, double* work, int* status) {
  TesSrfEvlDbl_V2(const_cast<int32_t*>(data), s, t, order, work, status);
}
