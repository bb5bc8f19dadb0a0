// Minimum-distance kernel of surfaces: a damped Gauss-Newton iteration on
// the foot-point condition with secant extrapolation, step limits, seam
// wrapping, clamping to the parameter square, a restart from a searched
// start and a record of the best point seen.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <utility>
#include <vector>

#include "geom/eval/geosurfbreaks.h"
#include "geom/eval/geosurffoot.h"
#include "geom/eval/geotrimparent.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmsurfkernel.h"
#include "sgm/sgmsurface.h"
#include "utilities/memory/mempool.h"

namespace {

constexpr int kKernelPassIterations = 51;
constexpr int kKernelEdgeFlips = 8;
constexpr int kKernelStartSteps = 11;

float kernelReal(const int32_t* words, int i) {
  float f;
  std::memcpy(&f, words + i, sizeof f);
  return f;
}

double kernelDot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double kernelLen(const double* a) { return std::sqrt(kernelDot(a, a)); }
void kernelCross(const double* a, const double* b, double* out) {
  const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  out[0] = x, out[1] = y, out[2] = z;
}

// Evaluation at a parameter pair: point, normal, dS/du, dS/dv; the unit
// plane stands in for a failed evaluation.
struct KernelEval {
  double u = 0.0, v = 0.0;
  double r[12] = {};
  const double* p() const { return r; }
  const double* n() const { return r + 3; }
  const double* su() const { return r + 6; }
  const double* sv() const { return r + 9; }
};

KernelEval kernelEvaluate(const int32_t* blob, double u, double v) {
  KernelEval e;
  e.u = u, e.v = v;
  double w[SGM_SURFACE_RESULT_DOUBLES] = {};
  int st = 0;
  SrfevlDbl(blob, u, v, 1, w, &st);
  if (st == 1) {
    const double plane[12] = {0.5, 0.5, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0};
    std::copy(plane, plane + 12, e.r);
  } else {
    std::copy(w, w + 12, e.r);
  }
  return e;
}

double kernelDistance(const double* point, const KernelEval& e) {
  const double d[3] = {point[0] - e.r[0], point[1] - e.r[1], point[2] - e.r[2]};
  return kernelLen(d);
}

enum class KernelSet { Standard, Scaled, Given };

struct KernelTols {
  double T, E, A;
  bool scaled;
  double param(double len) const {
    if (len <= 1.0) return 1e-6;
    return scaled ? std::max(std::min(0.1 * A / len, 1e-4), 1e-10) : std::max(1e-6 / len, 1e-10);
  }
};

float kernelGeoTol() {
  float g = SGM_GEO_TOL_DEFAULT;
  if (SgmGetGeoTol(&g) != 0) g = SGM_GEO_TOL_DEFAULT;
  return g;
}

KernelTols kernelTolsOf(KernelSet set, const double* point, const int32_t* blob, double sizeTol) {
  if (set == KernelSet::Given) return {sizeTol, 1e-6, 1e-6, false};
  const float g = kernelGeoTol();
  if (set == KernelSet::Standard) return {g, 1e-6, 1e-6, false};
  const float area = static_cast<float>(std::max(0.0, SgmBlobSurfaceArea(blob)));
  const float root = std::sqrt(area);
  const double t = std::max(std::min(1e-7 * kernelLen(point) + 1e-7 * root + 1e-4 * g, 0.1 * root), 1e-12);
  return {t, t, 100.0 * t, true};
}

// Start from the foot point in closed form on analytic surfaces where it
// lies on the bounded surface; otherwise by sampling the surface: the
// nearest of an 11 x 11 grid of cell centres, none on an edge, so that the
// first step is not held by the square's bounds; (0.5, 0.5) when no sample
// evaluates.
void kernelStartPoints(const double* point, const int32_t* blob, double* u, double* v) {
  if (SgmAnalyticFootPoint(blob, point, u, v)) return;
  *u = *v = 0.5;
  double best = HUGE_VAL;
  for (int j = 0; j < kKernelStartSteps; ++j)
    for (int i = 0; i < kKernelStartSteps; ++i) {
      const double su = (i + 0.5) / kKernelStartSteps, sv = (j + 0.5) / kKernelStartSteps;
      double w[SGM_SURFACE_RESULT_DOUBLES];
      int st = 0;
      SrfevlDbl(blob, su, sv, 0, w, &st);
      if (st == 1) continue;
      const double d[3] = {point[0] - w[0], point[1] - w[1], point[2] - w[2]};
      const double dist = kernelDot(d, d);
      if (dist < best) best = dist, *u = su, *v = sv;
    }
}

// Start from a property record: the grid node nearest to the point, moved
// by one projection step on the node's tangents and kept within the node's
// cell. (0.5, 0.5) when the record is empty.
void kernelInitialGuess(const double* point, MemWordIndex handle, double* u, double* v) {
  *u = *v = 0.5;
  const int32_t* rec = MemElementAddress(handle);
  const int nu = rec[3], nv = rec[4];
  if (nu <= 0 || nv <= 0) return;
  const auto param = [rec](int k) { return kernelReal(rec, 5 + k); };
  const int32_t* grid = rec + 5 + nu + nv;
  float best = 1e36f;
  int bi = 0, bj = 0;
  const float p[3] = {static_cast<float>(point[0]), static_cast<float>(point[1]), static_cast<float>(point[2])};
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const int32_t* g = grid + 9 * (j * nu + i);
      float d = 0.0f;
      for (int c = 0; c < 3; ++c) d += (p[c] - kernelReal(g, c)) * (p[c] - kernelReal(g, c));
      if (d < best) best = d, bi = i, bj = j;
    }
  const int32_t* g = grid + 9 * (bj * nu + bi);
  float d[3], su[3], sv[3];
  for (int c = 0; c < 3; ++c)
    d[c] = p[c] - kernelReal(g, c), su[c] = kernelReal(g, 3 + c), sv[c] = kernelReal(g, 6 + c);
  const float a = su[0] * su[0] + su[1] * su[1] + su[2] * su[2], b = su[0] * sv[0] + su[1] * sv[1] + su[2] * sv[2];
  const float c = sv[0] * sv[0] + sv[1] * sv[1] + sv[2] * sv[2];
  const float ru = su[0] * d[0] + su[1] * d[1] + su[2] * d[2], rv = sv[0] * d[0] + sv[1] * d[1] + sv[2] * d[2];
  const float det = a * c - b * b;
  float du = 0.0f, dv = 0.0f;
  if (det > 0.0f) du = (ru * c - rv * b) / det, dv = (rv * a - ru * b) / det;
  const float u0 = param(bi), v0 = param(nu + bj);
  const float ulo = bi > 0 ? param(bi - 1) : u0, uhi = bi + 1 < nu ? param(bi + 1) : u0;
  const float vlo = bj > 0 ? param(nu + bj - 1) : v0, vhi = bj + 1 < nv ? param(nu + bj + 1) : v0;
  *u = std::clamp(u0 + du, ulo, uhi);
  *v = std::clamp(v0 + dv, vlo, vhi);
}

// One-parameter Newton step towards the foot point in direction 1 (u) or 2
// (v) from differences at the parameter -h and +h; false when an evaluation
// fails.
bool kernelNewtonStep(const double* point, const int32_t* blob, double u, double v, double h, int direction,
                      double* step) {
  double g[2];
  for (int k = 0; k < 2; ++k) {
    const double off = k == 0 ? -h : h;
    double w[SGM_SURFACE_RESULT_DOUBLES];
    int st = 0;
    SrfevlDbl(blob, direction == 1 ? u + off : u, direction == 1 ? v : v + off, 1, w, &st);
    if (st == 1) return false;
    const double d[3] = {w[0] - point[0], w[1] - point[1], w[2] - point[2]};
    g[k] = kernelDot(direction == 1 ? w + 6 : w + 9, d);
  }
  const double slope = (g[1] - g[0]) / (2.0 * h);
  if (!(std::fabs(slope) > 0.0)) return false;
  *step = -0.5 * (g[0] + g[1]) / slope;
  return true;
}

// Seam side of a parameter s near the seam of a closed direction: the side
// towards which the point lies in the tangent plane at the seam.
void kernelSeamSide(const double* point, const int32_t* blob, int direction, double other, double* s) {
  const double t0 = *s > 0.9f ? 1.0 : 0.0;
  const KernelEval e = direction == 1 ? kernelEvaluate(blob, t0, other) : kernelEvaluate(blob, other, t0);
  const double d[3] = {point[0] - e.r[0], point[1] - e.r[1], point[2] - e.r[2]};
  double w[3], vt[3], m[3];
  kernelCross(d, e.n(), w);
  kernelCross(e.n(), w, vt);
  const double lv = kernelLen(vt);
  if (!(lv > 0.0)) return;
  for (double& c : vt) c /= lv;
  kernelCross(e.su(), e.sv(), m);
  if (kernelDot(m, m) <= 1e-20) std::copy(e.n(), e.n() + 3, m);
  double x[3];
  if (direction == 1)
    kernelCross(vt, e.sv(), x);
  else
    kernelCross(e.su(), vt, x);
  const double l = kernelDot(m, x) / kernelDot(m, m);
  if (std::fabs(l) > 1e-6f) {
    if (t0 == 0.0 && l < 0.0) *s = 1.0;
    if (t0 == 1.0 && l > 0.0) *s = 0.0;
  }
}

// ---- Nearest point on the bounded parameter square ----------------------

constexpr int kRefineIterations = 100;
constexpr int kRefineStarts = 8;
constexpr int kRefineSpanSamples = 4;
constexpr int kRefineMinValues = 33;
constexpr int kRefineMaxValues = 241;
constexpr int kRefineBreakRoom = 2 * 1000 + 4;
// Doubles a grid sample keeps.
constexpr int kRefineRecord = 12;

struct RefinePoint {
  double u = 0.0, v = 0.0, f = HUGE_VAL;  // f: squared distance
};

// Puts a parameter back on the square: wrapped in a closed direction,
// clamped in an open one to [lo, hi].
double refineOnSquare(double t, bool closed, double lo = 0.0, double hi = 1.0) {
  if (closed) {
    t -= std::floor(t);
    return t;
  }
  return std::clamp(t, lo, hi);
}

// Order-3 evaluation (point, normal, S_u, S_v, S_uu, S_vv, S_uv) and the
// squared distance; false when the surface does not evaluate there.
bool refineEvaluate(const double* point, const int32_t* blob, double u, double v, double* w, double* f) {
  int st = 0;
  SrfevlDbl(blob, u, v, 3, w, &st);
  if (st == 1) return false;
  const double d[3] = {w[0] - point[0], w[1] - point[1], w[2] - point[2]};
  *f = kernelDot(d, d);
  return std::isfinite(*f);
}

// Projected Newton descent of the squared distance from (u, v) on the
// square: directions held at an open edge by a gradient that points out of
// the square stay there, the others take the Newton step of the free
// variables (a scaled gradient step where the Hessian is not positive), and
// every step is shortened to at most cap (u, v) and halved until the
// distance drops. Ends at a point no nearby point of the square improves on.
// With lo and hi the descent keeps to the rectangle [lo, hi] of open
// directions instead of the square.
RefinePoint refineLocal(const double* point, const int32_t* blob, const bool* closed, const double* cap, double u,
                        double v, const double* lo = nullptr, const double* hi = nullptr) {
  static const double kSquareLo[2] = {0.0, 0.0}, kSquareHi[2] = {1.0, 1.0};
  if (lo == nullptr || hi == nullptr) lo = kSquareLo, hi = kSquareHi;
  const auto onSquare = [&](double t, int k) { return refineOnSquare(t, closed[k], lo[k], hi[k]); };
  RefinePoint out;
  double w[SGM_SURFACE_RESULT_DOUBLES] = {}, f = 0.0;
  u = onSquare(u, 0), v = onSquare(v, 1);
  if (!refineEvaluate(point, blob, u, v, w, &f)) return out;
  for (int it = 0; it < kRefineIterations; ++it) {
    const double d[3] = {w[0] - point[0], w[1] - point[1], w[2] - point[2]};
    const double* su = w + 6;
    const double* sv = w + 9;
    const double g[2] = {kernelDot(su, d), kernelDot(sv, d)};
    const double juu = kernelDot(su, su), juv = kernelDot(su, sv), jvv = kernelDot(sv, sv);
    const double h[3] = {juu + kernelDot(w + 12, d), juv + kernelDot(w + 18, d), jvv + kernelDot(w + 15, d)};
    const double at[2] = {u, v};
    bool free[2];
    for (int k = 0; k < 2; ++k)
      free[k] = closed[k] || !((at[k] <= lo[k] && g[k] > 0.0) || (at[k] >= hi[k] && g[k] < 0.0));
    double p[2] = {0.0, 0.0};
    const double scale[2] = {std::max(juu, 1e-300), std::max(jvv, 1e-300)};
    if (free[0] && free[1]) {
      const double det = h[0] * h[2] - h[1] * h[1];
      if (h[0] > 0.0 && det > 1e-12 * h[0] * h[2]) {
        p[0] = -(h[2] * g[0] - h[1] * g[1]) / det;
        p[1] = -(h[0] * g[1] - h[1] * g[0]) / det;
      } else {
        p[0] = -g[0] / scale[0], p[1] = -g[1] / scale[1];
      }
    } else {
      for (int k = 0; k < 2; ++k) {
        if (!free[k]) continue;
        const double hk = k == 0 ? h[0] : h[2];
        p[k] = -g[k] / (hk > 0.0 ? hk : scale[k]);
      }
    }
    if (g[0] * p[0] + g[1] * p[1] >= 0.0)
      for (int k = 0; k < 2; ++k) p[k] = free[k] ? -g[k] / scale[k] : 0.0;
    const double big = std::max(std::fabs(p[0]), std::fabs(p[1]));
    // Converged: a step below the parameter's resolution at this size.
    if (!(big > 1e-13)) break;
    const double over = std::max(std::fabs(p[0]) / cap[0], std::fabs(p[1]) / cap[1]);
    if (over > 1.0)
      for (double& c : p) c /= over;
    bool moved = false;
    double wn[SGM_SURFACE_RESULT_DOUBLES];
    for (double alpha = 1.0; alpha > 1e-6; alpha *= 0.5) {
      const double un = onSquare(u + alpha * p[0], 0), vn = onSquare(v + alpha * p[1], 1);
      if (un == u && vn == v) break;
      double fn = 0.0;
      if (refineEvaluate(point, blob, un, vn, wn, &fn) && fn < f) {
        u = un, v = vn, f = fn, moved = true;
        std::copy(wn, wn + SGM_SURFACE_RESULT_DOUBLES, w);
        break;
      }
    }
    // A crease (a knot of a first-order direction) stops the descent while
    // the step is still long: shorter and shorter moves in the eight
    // directions of the square.
    for (double delta = 1e-3; !moved && big > 1e-9 && delta > 1e-10; delta *= 0.1)
      for (int k = 0; k < 8 && !moved; ++k) {
        static const int dir[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
        const double un = onSquare(u + delta * dir[k][0], 0);
        const double vn = onSquare(v + delta * dir[k][1], 1);
        double fn = 0.0;
        if ((un != u || vn != v) && refineEvaluate(point, blob, un, vn, wn, &fn) && fn < f) {
          u = un, v = vn, f = fn, moved = true;
          std::copy(wn, wn + SGM_SURFACE_RESULT_DOUBLES, w);
        }
      }
    if (!moved) break;
  }
  out.u = u, out.v = v, out.f = f;
  return out;
}

// The parameter values of one direction at which the surface is sampled:
// every definition span cut into equal parts, kRefineSpanSamples a span
// while the values stay within kRefineMaxValues, fewer (one at least) past
// it, and at least kRefineMinValues values in all. No span is left
// unsampled: the values grow with the spans.
std::vector<double> refineValues(std::vector<double> breaks) {
  std::sort(breaks.begin(), breaks.end());
  std::vector<double> b;
  for (const double x : breaks) {
    if (x >= 0.0 && x <= 1.0 && (b.empty() || x > b.back())) b.push_back(x);
  }
  if (b.empty() || b.front() > 0.0) b.insert(b.begin(), 0.0);
  if (b.back() < 1.0) b.push_back(1.0);
  const int n2 = static_cast<int>(b.size()) - 1;
  int per = std::max(1, std::min(kRefineSpanSamples, (kRefineMaxValues - 1) / n2));
  if (n2 * per < kRefineMinValues - 1) per = (kRefineMinValues - 2) / n2 + 1;
  std::vector<double> out;
  out.reserve(static_cast<size_t>(n2) * static_cast<size_t>(per) + 1);
  for (int i = 0; i < n2; ++i)
    for (int k = 0; k < per; ++k)
      out.push_back(b[static_cast<size_t>(i)] + (b[static_cast<size_t>(i) + 1] - b[static_cast<size_t>(i)]) * k / per);
  out.push_back(1.0);
  return out;
}

// Knot spans of a B-spline surface as rational Bezier patches: the control
// net of each span in homogeneous coordinates (w x, w y, w z, w), u inner,
// placed by the blob's transformation and restricted to the part of the span
// on the parameter square. The local parameters (s, t) of a patch run over
// [0, 1] from (ua, va) to (ub, vb) on the square.
struct SpanPatch {
  double ua, ub, va, vb;
  double lo[3], hi[3];  // the box of the net's points
  size_t at;            // the net's first double
};

// A knot span of one direction: its index, its knot interval within the
// parameter range and the interval's ends on the square.
struct PatchSpan {
  long long i;
  double ka, kb, xa, xb;
};

// A block of knot spans, [i0, i1) of the spans along u by [j0, j1) of those
// along v, and the box of their nets' points; the halves of an inner block
// are the blocks kid and kid + 1.
struct PatchBlock {
  double lo[3], hi[3];
  uint32_t i0, i1, j0, j1;
  uint32_t kid;  // 0 for a leaf
};

// The patches of a surface: every span's net kept (spans), or, for a
// surface whose nets would pass the room, the homogeneous poles and the
// knots from which a span's net is built when a query reaches the span, and
// a hierarchy of blocks of spans (blocks[0] the whole surface) whose boxes
// lead the query there.
struct PatchSet {
  int nu = 0, nv = 0;  // points of a net along u and along v
  double scale = 1.0;  // 1 + the largest coordinate of any net point
  std::vector<double> net;
  std::vector<SpanPatch> spans;
  int orient = 0;         // the blob's orientation code (word 4)
  bool exchange = false;  // the B-spline's first parameter follows the blob's second
  bool lazy = false;
  long long poles = 0;  // poles along u
  std::vector<double> tu, tv, ctrl;
  std::vector<PatchSpan> su, sv;
  std::vector<PatchBlock> blocks;
  size_t count() const { return lazy ? su.size() * sv.size() : spans.size(); }
  bool empty() const { return count() == 0; }
  void clear() { *this = PatchSet(); }
};

constexpr int kPatchMaxOrder = 16;
// Spans of a leaf block along each direction.
constexpr uint32_t kPatchBlockSide = 4;

SgmSurfacePatchLimits& patchLimits() {
  static SgmSurfacePatchLimits limits;
  return limits;
}
// Changes with the limits, so that patches kept under other limits are built again.
unsigned& patchGeneration() {
  static unsigned generation = 0;
  return generation;
}

// The surface sampled on its definition spans: the values of both
// directions and, per sample (v outer, u inner), the point, S_u, S_v and
// the lengths of S_uu, S_uv and S_vv; ok is 0 where the surface does not
// evaluate.
struct RefineGrid {
  std::vector<int32_t> words;
  unsigned generation = 0;
  std::vector<double> us, vs, rec;
  std::vector<char> ok;
  PatchSet patches;
};

// Real word k of a blob.
double refineWord(const int32_t* w, long long k) { return static_cast<double>(kernelReal(w, static_cast<int>(k))); }

// The blossom of the segment of span i of a B-spline of degree p over the
// knots t at the arguments x[0..p-1]: de Boor's algorithm with one argument
// a level, on the control points P_{i-p} .. P_i in d (four doubles each),
// which it overwrites; the result is left in d[p].
void patchBlossom(const double* t, long long i, int p, double* d, const double* x) {
  for (int r = 1; r <= p; ++r)
    for (int k = p; k >= r; --k) {
      const double a = t[i - p + k], b = t[i + k + 1 - r];
      const double al = (x[r - 1] - a) / (b - a);
      for (int c = 0; c < 4; ++c) d[4 * k + c] = (1.0 - al) * d[4 * (k - 1) + c] + al * d[4 * k + c];
    }
}

// The sources of the evaluator's parameters (s, t) under orientation codes 0
// to 7: 0 u, 1 v, -1 1 - u, -2 1 - v.
constexpr int kOrientSource[8][2] = {{0, 1}, {1, 0}, {0, -2}, {1, -1}, {-1, -2}, {-2, -1}, {-2, 0}, {-1, 1}};

// The blob's (u, v) at (x, y) of the square of the patches (where x runs
// along the B-spline's first parameter): exchanged when the set says so,
// then the blob's orientation code undone.
void patchToBlob(const PatchSet& ps, double x, double y, double* u, double* v) {
  const double st[2] = {ps.exchange ? y : x, ps.exchange ? x : y};
  double out[2] = {0.5, 0.5};
  for (int k = 0; k < 2; ++k) {
    const int from = kOrientSource[ps.orient][k];
    out[from == 0 || from == -1 ? 0 : 1] = from >= 0 ? st[k] : 1.0 - st[k];
  }
  *u = out[0], *v = out[1];
}

// The Bezier net of span s along u and span y along v, from the set's poles
// and knots, into net (4 nu nv doubles); rows is scratch of as many.
void patchNetOf(const PatchSet& ps, const PatchSpan& s, const PatchSpan& y, double* net, double* rows) {
  const long long d = ps.nu, c = ps.nv, a = ps.poles;
  const int pu = ps.nu - 1, pv = ps.nv - 1;
  double buf[4 * kPatchMaxOrder], x[kPatchMaxOrder];
  for (long long r = 0; r < c; ++r) {
    const double* row = &ps.ctrl[static_cast<size_t>(4 * ((y.i - pv + r) * a + s.i - pu))];
    for (int j = 0; j <= pu; ++j) {
      std::copy(row, row + 4 * d, buf);
      for (int k = 0; k < pu; ++k) x[k] = k < pu - j ? s.ka : s.kb;
      patchBlossom(ps.tu.data(), s.i, pu, buf, x);
      std::copy(buf + 4 * pu, buf + 4 * pu + 4, rows + 4 * (r * d + j));
    }
  }
  for (int j = 0; j <= pu; ++j)
    for (int q = 0; q <= pv; ++q) {
      for (long long r = 0; r < c; ++r) std::copy(rows + 4 * (r * d + j), rows + 4 * (r * d + j) + 4, buf + 4 * r);
      for (int k = 0; k < pv; ++k) x[k] = k < pv - q ? y.ka : y.kb;
      patchBlossom(ps.tv.data(), y.i, pv, buf, x);
      std::copy(buf + 4 * pv, buf + 4 * pv + 4, net + 4 * (q * d + j));
    }
}

// The spans of one direction whose knot intervals meet the range from r0
// (at 0 on the square) to r1 (at 1).
std::vector<PatchSpan> patchSpansOf(const std::vector<double>& t, long long n, long long order, double r0, double r1) {
  std::vector<PatchSpan> out;
  const double lo = std::min(r0, r1), hi = std::max(r0, r1);
  for (long long i = order - 1; i < n; ++i) {
    const double k0 = t[static_cast<size_t>(i)], k1 = t[static_cast<size_t>(i) + 1];
    if (!(k1 > k0)) continue;
    const double ka = std::max(k0, lo), kb = std::min(k1, hi);
    if (!(kb > ka)) continue;
    out.push_back({i, ka, kb, (ka - r0) / (r1 - r0), (kb - r0) / (r1 - r0)});
  }
  return out;
}

// Fills block at of the set's hierarchy over the leaf blocks [l0, l1) x
// [m0, m1) (boxes of leaf (l, m) in leaf[6 (m L + l)], L leaves along u).
void patchBlockFill(PatchSet* ps, uint32_t at, uint32_t l0, uint32_t l1, uint32_t m0, uint32_t m1,
                    const std::vector<double>& leaf, uint32_t L) {
  const auto nsu = static_cast<uint32_t>(ps->su.size()), nsv = static_cast<uint32_t>(ps->sv.size());
  PatchBlock b{{HUGE_VAL, HUGE_VAL, HUGE_VAL},
               {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL},
               l0 * kPatchBlockSide,
               std::min(l1 * kPatchBlockSide, nsu),
               m0 * kPatchBlockSide,
               std::min(m1 * kPatchBlockSide, nsv),
               0};
  if (l1 - l0 == 1 && m1 - m0 == 1) {
    const double* x = &leaf[6 * (static_cast<size_t>(m0) * L + l0)];
    std::copy(x, x + 3, b.lo), std::copy(x + 3, x + 6, b.hi);
  } else {
    b.kid = static_cast<uint32_t>(ps->blocks.size());
    ps->blocks.resize(ps->blocks.size() + 2);
    if (l1 - l0 >= m1 - m0) {
      const uint32_t mid = l0 + (l1 - l0) / 2;
      patchBlockFill(ps, b.kid, l0, mid, m0, m1, leaf, L);
      patchBlockFill(ps, b.kid + 1, mid, l1, m0, m1, leaf, L);
    } else {
      const uint32_t mid = m0 + (m1 - m0) / 2;
      patchBlockFill(ps, b.kid, l0, l1, m0, mid, leaf, L);
      patchBlockFill(ps, b.kid + 1, l0, l1, mid, m1, leaf, L);
    }
    for (uint32_t h = 0; h < 2; ++h)
      for (int r = 0; r < 3; ++r) {
        b.lo[r] = std::min(b.lo[r], ps->blocks[b.kid + h].lo[r]);
        b.hi[r] = std::max(b.hi[r], ps->blocks[b.kid + h].hi[r]);
      }
  }
  ps->blocks[at] = b;
}

// The Bezier patches of a B-spline surface (form 1001), or of a trimmed
// surface (form 1002) over one whose own parameters are stored unexchanged,
// restricted to its trimming box inside the parent's square. Their local
// parameters run along the parent's; the blob's orientation code maps them
// onto its square. Their nets are kept while they fit in maxDoubles, else
// built as queries reach them. Empty for other surfaces, data that do not
// fit, weights that are not positive (the net's points then no longer hold
// the surface) and nets whose corner is not the surface's point there.
void patchSetBuild(const int32_t* blob, PatchSet* ps, size_t maxDoubles) {
  ps->clear();
  if (blob[4] < 0 || blob[4] > 7 || blob[24] != 0 || !SgmSurfaceFormDataFits(blob)) return;
  // The placement of a blob applied after the one in m.
  double m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  const auto place = [&m](const int32_t* w) {
    if (w[3] == 0) return;
    double p[12], out[12];
    for (int k = 0; k < 12; ++k) p[k] = refineWord(w, 6 + k);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c)
        out[4 * r + c] =
            p[4 * r] * m[c] + p[4 * r + 1] * m[4 + c] + p[4 * r + 2] * m[8 + c] + (c == 3 ? p[4 * r + 3] : 0);
    std::copy(out, out + 12, m);
  };
  // Knot values at 0 and 1 on the square: u from r[0] to r[1], v from r[2] to r[3].
  double r[4];
  const int32_t* src = blob;
  if (blob[0] == SGM_SURFACE_FORM_TRIMMED) {
    if (!SgmTrimmedParentFits(blob)) return;
    const int32_t* data = blob + blob[5] - 1;
    src = data + data[1] - 1;
    if (src[0] != SGM_SURFACE_FORM_BSPLINE || src[4] < 0 || src[4] > 7 || !SgmSurfaceFormDataFits(src)) return;
    // The trimmed surface's range within its box, the box within the
    // parent's square (wholly: a box across a seam wraps), the parent's
    // orientation and range: box[k][e], the box's k-th parameter at the
    // e-th end of the trimmed surface's k-th.
    double box[2][2];
    for (int k = 0; k < 2; ++k) {
      const double a0 = refineWord(blob, 18 + 2 * k), a1 = refineWord(blob, 19 + 2 * k);
      const double s0 = refineWord(data, 2 + 2 * k), s1 = refineWord(data, 3 + 2 * k);
      for (int e = 0; e < 2; ++e) {
        box[k][e] = s0 + (s1 - s0) * (e == 0 ? a0 : a1);
        if (!(box[k][e] >= 0.0 && box[k][e] <= 1.0)) return;
      }
    }
    for (int j = 0; j < 2; ++j) {
      const int from = kOrientSource[src[4]][j], k = from == 0 || from == -1 ? 0 : 1;
      const double p0 = refineWord(src, 18 + 2 * j), p1 = refineWord(src, 19 + 2 * j);
      for (int e = 0; e < 2; ++e) r[2 * j + e] = p0 + (from >= 0 ? box[k][e] : 1.0 - box[k][e]) * (p1 - p0);
      if (j == 0) ps->exchange = k == 1;
    }
    place(src);
  } else {
    if (blob[0] != SGM_SURFACE_FORM_BSPLINE) return;
    for (int k = 0; k < 4; ++k) r[k] = refineWord(blob, 18 + k);
  }
  place(blob);
  const long long words = src[1], head = src[5];
  if (head < 2 || head + 4 > words) return;
  const int32_t* data = src + head - 1;
  const long long a = data[0], b = data[1], d = data[2], c = data[3], e = data[4] == 1 ? 1 : 0;
  if (d < 1 || c < 1 || d > kPatchMaxOrder || c > kPatchMaxOrder || a < d || b < c || a > (1 << 20) || b > (1 << 20))
    return;
  const long long uk = 5, vk = uk + a + d, wt = vk + b + c, pts = wt + e * a * b;
  if (head - 1 + pts + 3 * a * b > words) return;
  for (const double x : r)
    if (!std::isfinite(x)) return;
  if (r[1] == r[0] || r[3] == r[2]) return;
  ps->tu.resize(static_cast<size_t>(a + d)), ps->tv.resize(static_cast<size_t>(b + c));
  ps->ctrl.resize(static_cast<size_t>(4 * a * b));
  for (long long k = 0; k < a + d; ++k) ps->tu[static_cast<size_t>(k)] = refineWord(data, uk + k);
  for (long long k = 0; k < b + c; ++k) ps->tv[static_cast<size_t>(k)] = refineWord(data, vk + k);
  double poleScale = 0.0;
  for (long long k = 0; k < a * b; ++k) {
    const double w = e != 0 ? refineWord(data, wt + k) : 1.0;
    if (!(w > 0.0) || !std::isfinite(w)) return ps->clear();
    const double x[3] = {refineWord(data, pts + 3 * k), refineWord(data, pts + 3 * k + 1),
                         refineWord(data, pts + 3 * k + 2)};
    for (int q = 0; q < 3; ++q) {
      const double y = m[4 * q] * x[0] + m[4 * q + 1] * x[1] + m[4 * q + 2] * x[2] + m[4 * q + 3];
      if (!std::isfinite(y)) return ps->clear();
      ps->ctrl[static_cast<size_t>(4 * k + q)] = w * y;
      poleScale = std::max(poleScale, std::fabs(y));
    }
    ps->ctrl[static_cast<size_t>(4 * k + 3)] = w;
  }
  ps->su = patchSpansOf(ps->tu, a, d, r[0], r[1]), ps->sv = patchSpansOf(ps->tv, b, c, r[2], r[3]);
  const size_t per = static_cast<size_t>(4 * d * c);
  const size_t nsu = ps->su.size(), nsv = ps->sv.size();
  if (nsu == 0 || nsv == 0 || nsu > UINT32_MAX / (2 * kPatchBlockSide) || nsv > UINT32_MAX / (2 * kPatchBlockSide) ||
      nsu * nsv > UINT32_MAX)
    return ps->clear();
  ps->nu = static_cast<int>(d), ps->nv = static_cast<int>(c), ps->poles = a, ps->orient = blob[4];
  ps->lazy = nsu * nsv > maxDoubles / per;
  if (!ps->lazy) {
    ps->net.resize(nsu * nsv * per);
    ps->spans.reserve(nsu * nsv);
  }
  // Boxes of the leaf blocks of a lazy set.
  const auto L = static_cast<uint32_t>((nsu + kPatchBlockSide - 1) / kPatchBlockSide);
  const auto M = static_cast<uint32_t>((nsv + kPatchBlockSide - 1) / kPatchBlockSide);
  std::vector<double> leaf, scratch(ps->lazy ? per : 0), rows(per), corners;
  if (ps->lazy) {
    leaf.resize(6 * static_cast<size_t>(L) * M);
    for (size_t k = 0; k < leaf.size(); k += 6)
      std::fill(&leaf[k], &leaf[k] + 3, HUGE_VAL), std::fill(&leaf[k] + 3, &leaf[k] + 6, -HUGE_VAL);
    corners.reserve(3 * nsu * nsv);
  }
  double scale = 0.0;
  for (size_t j = 0; j < nsv; ++j)
    for (size_t i = 0; i < nsu; ++i) {
      const PatchSpan& s = ps->su[i];
      const PatchSpan& y = ps->sv[j];
      double* net = ps->lazy ? scratch.data() : &ps->net[ps->spans.size() * per];
      patchNetOf(*ps, s, y, net, rows.data());
      SpanPatch p{s.xa, s.xb, y.xa, y.xb, {HUGE_VAL, HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}, 0};
      p.at = ps->spans.size() * per;
      // Knots out of order give weights that are not positive or points
      // that are not finite: such nets bound nothing.
      bool finite = true;
      for (size_t k = 0; k < per && finite; k += 4) {
        finite = net[k + 3] > 0.0 && std::isfinite(net[k + 3]);
        for (int q = 0; q < 3 && finite; ++q) {
          const double z = net[k + static_cast<size_t>(q)] / net[k + 3];
          finite = std::isfinite(z);
          p.lo[q] = std::min(p.lo[q], z), p.hi[q] = std::max(p.hi[q], z);
          scale = std::max(scale, std::fabs(z));
        }
      }
      if (!finite) return ps->clear();
      if (ps->lazy) {
        double* x = &leaf[6 * ((j / kPatchBlockSide) * L + i / kPatchBlockSide)];
        for (int q = 0; q < 3; ++q) x[q] = std::min(x[q], p.lo[q]), x[3 + q] = std::max(x[3 + q], p.hi[q]);
        for (int q = 0; q < 3; ++q) corners.push_back(net[q] / net[3]);
      } else {
        ps->spans.push_back(p);
      }
    }
  ps->scale = 1.0 + (ps->lazy ? poleScale : scale);
  // The net's first corner is the surface's point at the patch's start: a
  // net that does not match the evaluation bounds nothing.
  for (size_t k = 0; k < nsu * nsv; ++k) {
    const PatchSpan& s = ps->su[k % nsu];
    const PatchSpan& y = ps->sv[k / nsu];
    double w[SGM_SURFACE_RESULT_DOUBLES];
    int st = 0;
    double u = 0.0, v = 0.0;
    patchToBlob(*ps, s.xa, y.xa, &u, &v);
    SrfevlDbl(blob, u, v, 0, w, &st);
    bool same = st != 1;
    for (int q = 0; q < 3 && same; ++q) {
      const double z = ps->lazy ? corners[3 * k + static_cast<size_t>(q)]
                                : ps->net[ps->spans[k].at + static_cast<size_t>(q)] / ps->net[ps->spans[k].at + 3];
      same = std::fabs(w[q] - z) <= 1e-9 * ps->scale;
    }
    if (!same) return ps->clear();
  }
  if (ps->lazy) {
    ps->blocks.resize(1);
    patchBlockFill(ps, 0, 0, L, 0, M, leaf, L);
  } else {
    std::vector<double>().swap(ps->tu), std::vector<double>().swap(ps->tv), std::vector<double>().swap(ps->ctrl);
    std::vector<PatchSpan>().swap(ps->su), std::vector<PatchSpan>().swap(ps->sv);
  }
}

// A patch of the search: a whole span's net in the set, a part of a span
// (its net in the pool) or a block of spans; its net's first double or the
// block's index, its local rectangle within the span, and the bound below
// which no point of it lies.
enum class PatchKind : uint8_t { Whole, Pool, Block };
struct PatchNode {
  double lb;
  size_t at;
  double s0, s1, t0, t1;
  uint32_t span;
  PatchKind kind;
  bool alongU;
  bool operator>(const PatchNode& o) const { return lb > o.lb; }
};
// No point of the patch of net q (n homogeneous points) lies nearer to the
// point than the value returned: the distance to the box of the net's
// points, and to the planes normal to the direction towards the net's
// centre and to nb (a unit vector, or zero) beyond which the net lies.
// alongU: the net's border rows are longer along u than along v (by the sum
// of their squared sides).
double patchLower(const double* q, int nu, int nv, const double* point, const double* nb, bool* alongU) {
  const int n = nu * nv;
  double x[kPatchMaxOrder * kPatchMaxOrder][3];
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}, mid[3] = {0, 0, 0};
  for (int k = 0; k < n; ++k) {
    const double iw = 1.0 / q[4 * k + 3];
    for (int r = 0; r < 3; ++r) {
      x[k][r] = q[4 * k + r] * iw - point[r];
      lo[r] = std::min(lo[r], x[k][r]), hi[r] = std::max(hi[r], x[k][r]), mid[r] += x[k][r];
    }
  }
  double box = 0.0;
  for (int r = 0; r < 3; ++r) {
    const double o = std::max({lo[r], 0.0, -hi[r]});
    box += o * o;
  }
  double best = std::sqrt(box);
  const double lm = kernelLen(mid);
  const double nc[3] = {lm > 0.0 ? mid[0] / lm : 0.0, lm > 0.0 ? mid[1] / lm : 0.0, lm > 0.0 ? mid[2] / lm : 0.0};
  double a = HUGE_VAL, b = HUGE_VAL;
  for (int k = 0; k < n; ++k) a = std::min(a, kernelDot(nc, x[k])), b = std::min(b, kernelDot(nb, x[k]));
  best = std::max({best, a, b});
  double lu = 0.0, lv = 0.0;
  for (int j : {0, nv - 1})
    for (int i = 0; i + 1 < nu; ++i) {
      const double* p0 = x[j * nu + i];
      const double* p1 = x[j * nu + i + 1];
      const double dd[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
      lu += kernelDot(dd, dd);
    }
  for (int i : {0, nu - 1})
    for (int j = 0; j + 1 < nv; ++j) {
      const double* p0 = x[j * nu + i];
      const double* p1 = x[(j + 1) * nu + i];
      const double dd[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
      lv += kernelDot(dd, dd);
    }
  *alongU = lu >= lv;
  return best;
}

// Splits the net q in halves along u (or v) by de Casteljau's rule.
void patchSplit(const double* q, int nu, int nv, bool alongU, double* left, double* right) {
  const int n = alongU ? nu : nv, m = alongU ? nv : nu;
  const int step = alongU ? 4 : 4 * nu, across = alongU ? 4 * nu : 4;
  double b[kPatchMaxOrder][4];
  for (int r = 0; r < m; ++r) {
    const double* row = q + r * across;
    double* lrow = left + r * across;
    double* rrow = right + r * across;
    for (int k = 0; k < n; ++k)
      for (int c = 0; c < 4; ++c) b[k][c] = row[k * step + c];
    for (int lev = 0; lev < n; ++lev) {
      for (int c = 0; c < 4; ++c) lrow[lev * step + c] = b[0][c], rrow[(n - 1 - lev) * step + c] = b[n - 1 - lev][c];
      for (int k = 0; k + 1 < n - lev; ++k)
        for (int c = 0; c < 4; ++c) b[k][c] = 0.5 * (b[k][c] + b[k + 1][c]);
    }
  }
}

// The nearest point of a B-spline surface, proven: every patch of its knot
// spans whose bound lies below the best distance so far (less a margin of
// 4e-10 of it and 1e-12 of the surface's size) is split until none is left,
// the nearest bound first; on a surface whose nets are built on demand, the
// blocks of spans come first, bounded by their boxes. A corner of a patch
// nearer than the best point starts a descent kept to the patch's knot
// span, where the surface is one polynomial (a crease is the border between
// two spans, each descended with its own one-sided derivatives). Work is
// bounded by the splits the limits allow for the surface's spans and by the
// pool's room: a region left unsettled when either runs out, every span of
// a block included, is searched by a descent from its middle within its
// span, as long as its bound stays below the best distance.
RefinePoint refineProve(const double* point, const int32_t* blob, const PatchSet& ps, RefinePoint best) {
  if (ps.empty()) return best;
  const SgmSurfacePatchLimits limits = patchLimits();
  const int nu = ps.nu, nv = ps.nv;
  const size_t per = static_cast<size_t>(4 * nu * nv);
  const size_t nsu = ps.su.size();
  double nb[3] = {0, 0, 0};
  const auto aimAt = [&](double u, double v) {
    double w[SGM_SURFACE_RESULT_DOUBLES];
    int st = 0;
    SrfevlDbl(blob, u, v, 0, w, &st);
    const double d[3] = {w[0] - point[0], w[1] - point[1], w[2] - point[2]};
    const double l = kernelLen(d);
    for (int r = 0; r < 3; ++r) nb[r] = st != 1 && l > 0.0 ? d[r] / l : 0.0;
  };
  if (best.f < HUGE_VAL) aimAt(best.u, best.v);
  const auto threshold = [&]() {
    if (!(best.f < HUGE_VAL)) return HUGE_VAL;
    const double d = std::sqrt(best.f);
    return d - (4e-10 * d + 1e-12 * ps.scale);
  };
  const auto spanAt = [&](uint32_t k) -> SpanPatch {
    if (!ps.lazy) return ps.spans[k];
    const PatchSpan& a = ps.su[k % nsu];
    const PatchSpan& b = ps.sv[k / nsu];
    return {a.xa, a.xb, b.xa, b.xb, {0, 0, 0}, {0, 0, 0}, 0};
  };
  const auto boxDistance = [&](const double* lo, const double* hi) {
    double box = 0.0;
    for (int r = 0; r < 3; ++r) {
      const double o = std::max({lo[r] - point[r], 0.0, point[r] - hi[r]});
      box += o * o;
    }
    return std::sqrt(box);
  };
  double thr = threshold();
  // A descent from (x, y) of the patches' square kept inside the span sp at
  // its knots, where the evaluation takes the span's own polynomial.
  const auto descend = [&](const SpanPatch& sp, double x, double y) {
    double u = 0.0, v = 0.0, a[2], b[2];
    patchToBlob(ps, x, y, &u, &v);
    patchToBlob(ps, sp.ua, sp.va, &a[0], &a[1]);
    patchToBlob(ps, sp.ub, sp.vb, &b[0], &b[1]);
    double lo[2] = {std::min(a[0], b[0]), std::min(a[1], b[1])};
    double hi[2] = {std::max(a[0], b[0]), std::max(a[1], b[1])};
    for (int r = 0; r < 2; ++r) {
      const double delta = std::max(1e-12 * (hi[r] - lo[r]), 4e-16);
      if (hi[r] - lo[r] <= 4.0 * delta) {
        lo[r] = hi[r] = 0.5 * (lo[r] + hi[r]);
        continue;
      }
      if (lo[r] > 0.0) lo[r] += delta;
      if (hi[r] < 1.0) hi[r] -= delta;
    }
    const bool open[2] = {false, false};
    const double cap[2] = {std::max(hi[0] - lo[0], 1e-15), std::max(hi[1] - lo[1], 1e-15)};
    const RefinePoint r = refineLocal(point, blob, open, cap, u, v, lo, hi);
    if (r.f < best.f) {
      best = r;
      aimAt(best.u, best.v);
      thr = threshold();
    }
  };
  // Nets of the patches in the heap, in slots of per doubles; a slot is
  // taken again once its patch is split or left. Regions the room could not
  // hold wait in left.
  thread_local std::vector<double> pool, rows;
  thread_local std::vector<size_t> freeSlots;
  thread_local std::vector<PatchNode> heap, left;
  pool.clear(), heap.clear(), freeSlots.clear(), left.clear();
  const auto room = [&](size_t slots) {
    const size_t fresh = pool.size() < limits.poolDoubles ? (limits.poolDoubles - pool.size()) / per : 0;
    return freeSlots.size() + fresh >= slots;
  };
  const auto take = [&]() {
    if (!freeSlots.empty()) {
      const size_t at = freeSlots.back();
      freeSlots.pop_back();
      return at;
    }
    const size_t at = pool.size();
    pool.resize(at + per);
    return at;
  };
  const auto give = [&](const PatchNode& n) {
    if (n.kind == PatchKind::Pool) freeSlots.push_back(n.at);
  };
  const auto push = [&](const PatchNode& n) {
    heap.push_back(n);
    std::push_heap(heap.begin(), heap.end(), std::greater<>());
  };
  // The corners of patch n (net q) lie on the surface: one nearer than the
  // best point starts a descent within the span.
  const auto visitCorners = [&](const PatchNode& n, const double* q) {
    const SpanPatch sp = spanAt(n.span);
    for (int k = 0; k < 4; ++k) {
      const int i = k % 2 == 0 ? 0 : nu - 1, j = k < 2 ? 0 : nv - 1;
      const double* c = q + 4 * (j * nu + i);
      const double dd[3] = {c[0] / c[3] - point[0], c[1] / c[3] - point[1], c[2] / c[3] - point[2]};
      if (!(kernelDot(dd, dd) < best.f * (1.0 - 1e-12))) continue;
      const double s = k % 2 == 0 ? n.s0 : n.s1, t = k < 2 ? n.t0 : n.t1;
      const double x = sp.ua + s * (sp.ub - sp.ua), y = sp.va + t * (sp.vb - sp.va);
      double u = 0.0, v = 0.0, w[SGM_SURFACE_RESULT_DOUBLES], f = HUGE_VAL;
      patchToBlob(ps, x, y, &u, &v);
      if (refineEvaluate(point, blob, u, v, w, &f) && f < best.f) {
        best = {u, v, f};
        aimAt(u, v);
        thr = threshold();
      }
      descend(sp, x, y);
    }
  };
  // The halves of patch n (net q) into the nets at0 and at1 of buf.
  const auto halves = [&](const PatchNode& n, const double* q, double* buf, size_t at0, size_t at1, PatchNode* c) {
    patchSplit(q, nu, nv, n.alongU, buf + at0, buf + at1);
    for (int h = 0; h < 2; ++h) {
      c[h] = n;
      c[h].kind = PatchKind::Pool, c[h].at = h == 0 ? at0 : at1;
      if (n.alongU)
        (h == 0 ? c[h].s1 : c[h].s0) = 0.5 * (n.s0 + n.s1);
      else
        (h == 0 ? c[h].t1 : c[h].t0) = 0.5 * (n.t0 + n.t1);
      c[h].lb = patchLower(buf + c[h].at, nu, nv, point, nb, &c[h].alongU);
    }
  };
  const long long maxPops = limits.basePops + limits.popsPerSpan * static_cast<long long>(ps.count());
  long long pops = 0;
  // Patch n (its net q) settled depth first when the pool has no room: the
  // nets of the two halves of each level in a stack of fixed size, the
  // nearer half first. Levels past the stack's depth are left.
  constexpr int kDeepLevels = 60;
  thread_local std::vector<double> deep;
  thread_local std::vector<std::pair<PatchNode, int>> stack;
  const auto depthFirst = [&](const PatchNode& n, const double* q, long long budget, std::vector<PatchNode>* over) {
    deep.resize(per * (2 * kDeepLevels + 1));
    std::copy(q, q + per, deep.begin());
    stack.clear();
    PatchNode root = n;
    root.kind = PatchKind::Pool, root.at = 0;
    stack.emplace_back(root, 0);
    while (!stack.empty()) {
      const auto [x, level] = stack.back();
      stack.pop_back();
      if (!(x.lb < thr)) continue;
      if (budget <= 0 || level + 1 >= kDeepLevels) {
        over->push_back(x);
        continue;
      }
      --budget, ++pops;
      visitCorners(x, &deep[x.at]);
      if (!(x.lb < thr)) continue;
      PatchNode c[2];
      const size_t at0 = per * static_cast<size_t>(1 + 2 * level);
      halves(x, &deep[x.at], deep.data(), at0, at0 + per, c);
      const int nearer = c[0].lb <= c[1].lb ? 0 : 1;
      for (const int h : {1 - nearer, nearer})
        if (c[h].lb < thr) stack.emplace_back(c[h], level + 1);
    }
  };
  try {
    rows.resize(2 * per);
    if (ps.lazy) {
      const PatchBlock& b = ps.blocks[0];
      const PatchNode n{boxDistance(b.lo, b.hi), 0, 0.0, 1.0, 0.0, 1.0, 0, PatchKind::Block, true};
      if (n.lb < thr) push(n);
    } else {
      for (size_t k = 0; k < ps.spans.size(); ++k) {
        const SpanPatch& sp = ps.spans[k];
        if (!(boxDistance(sp.lo, sp.hi) < thr) && thr > 0.0) continue;
        PatchNode n{0.0, sp.at, 0.0, 1.0, 0.0, 1.0, static_cast<uint32_t>(k), PatchKind::Whole, true};
        n.lb = patchLower(&ps.net[sp.at], nu, nv, point, nb, &n.alongU);
        if (n.lb < thr) push(n);
      }
    }
    while (!heap.empty() && pops < maxPops) {
      ++pops;
      std::pop_heap(heap.begin(), heap.end(), std::greater<>());
      const PatchNode n = heap.back();
      heap.pop_back();
      thr = threshold();
      if (!(n.lb < thr)) {
        heap.clear();
        break;
      }
      if (n.kind == PatchKind::Block) {
        const PatchBlock& b = ps.blocks[n.at];
        if (b.kid != 0) {
          for (uint32_t h = 0; h < 2; ++h) {
            const PatchBlock& c = ps.blocks[b.kid + h];
            const PatchNode x{boxDistance(c.lo, c.hi), b.kid + h, 0.0, 1.0, 0.0, 1.0, 0, PatchKind::Block, true};
            if (x.lb < thr) push(x);
          }
          continue;
        }
        // A leaf block: the nets of its spans, each settled at once when
        // the pool has no room for it.
        for (uint32_t j = b.j0; j < b.j1; ++j)
          for (uint32_t i = b.i0; i < b.i1; ++i) {
            const bool kept = room(1);
            PatchNode c{0.0, kept ? take() : 0, 0.0, 1.0, 0.0, 1.0, static_cast<uint32_t>(j * nsu + i), PatchKind::Pool,
                        true};
            double* net = kept ? &pool[c.at] : rows.data() + per;
            patchNetOf(ps, ps.su[i], ps.sv[j], net, rows.data());
            c.lb = patchLower(net, nu, nv, point, nb, &c.alongU);
            if (!kept) {
              if (c.lb < thr) depthFirst(c, net, maxPops - pops, &left);
            } else if (c.lb < thr) {
              push(c);
            } else {
              give(c);
            }
          }
        continue;
      }
      const double* q = n.kind == PatchKind::Whole ? &ps.net[n.at] : &pool[n.at];
      visitCorners(n, q);
      if (!(n.lb < thr)) {
        give(n);
        continue;
      }
      if (!room(2)) {
        depthFirst(n, q, maxPops - pops, &left);
        give(n);
        continue;
      }
      const size_t at[2] = {take(), take()};
      PatchNode c[2];
      halves(n, n.kind == PatchKind::Whole ? &ps.net[n.at] : &pool[n.at], pool.data(), at[0], at[1], c);
      give(n);
      for (const PatchNode& x : c)
        if (x.lb < thr)
          push(x);
        else
          give(x);
    }
  } catch (const std::bad_alloc&) {
  }
  // Regions left unsettled when the splits ran out: those in the heap
  // settled depth first, each within kSettlePops splits of its own (a block
  // span by span); what is still left of them, and the regions whose nets
  // are gone, by descents from their middles and corners within their spans.
  constexpr long long kSettlePops = 64;
  thread_local std::vector<PatchNode> rest;
  rest.clear();
  const auto finish = [&](const PatchNode& n) {
    if (!(n.lb < thr)) return;
    const SpanPatch sp = spanAt(n.span);
    const double s[3] = {n.s0, 0.5 * (n.s0 + n.s1), n.s1}, t[3] = {n.t0, 0.5 * (n.t0 + n.t1), n.t1};
    for (int k = 0; k < 5; ++k) {
      const int a = k == 0 ? 1 : (k % 2 == 1 ? 0 : 2), c = k == 0 ? 1 : (k < 3 ? 0 : 2);
      descend(sp, sp.ua + s[a] * (sp.ub - sp.ua), sp.va + t[c] * (sp.vb - sp.va));
    }
  };
  try {
    for (const PatchNode& n : heap) {
      if (!(n.lb < thr)) continue;
      if (n.kind != PatchKind::Block) {
        depthFirst(n, n.kind == PatchKind::Whole ? &ps.net[n.at] : &pool[n.at], kSettlePops, &rest);
        continue;
      }
      const PatchBlock& b = ps.blocks[n.at];
      for (uint32_t j = b.j0; j < b.j1; ++j)
        for (uint32_t i = b.i0; i < b.i1; ++i) {
          PatchNode c{0.0, 0, 0.0, 1.0, 0.0, 1.0, static_cast<uint32_t>(j * nsu + i), PatchKind::Pool, true};
          patchNetOf(ps, ps.su[i], ps.sv[j], rows.data() + per, rows.data());
          c.lb = patchLower(rows.data() + per, nu, nv, point, nb, &c.alongU);
          if (c.lb < thr) depthFirst(c, rows.data() + per, kSettlePops, &rest);
        }
    }
  } catch (const std::bad_alloc&) {
  }
  for (const PatchNode& n : left) finish(n);
  for (const PatchNode& n : rest) finish(n);
  // A pool grown by a long search is given back.
  if (pool.capacity() > (size_t{1} << 22)) std::vector<double>().swap(pool);
  return best;
}

bool refineGridBuild(const int32_t* blob, RefineGrid* g) {
  // A B-spline surface is searched over the patches of its knot spans and
  // needs no samples.
  g->us.clear(), g->vs.clear(), g->rec.clear(), g->ok.clear();
  try {
    patchSetBuild(blob, &g->patches, patchLimits().maxDoubles);
  } catch (const std::bad_alloc&) {
    g->patches.clear();
  }
  if (!g->patches.empty()) return true;
  try {
    std::vector<float> list(kRefineBreakRoom, 0.0f);
    const int room = kRefineBreakRoom;
    int nu = 0, nv = 0;
    MemWordIndex kept = 0;
    SURFACE_SAMPLE_ARRAYS(blob, &room, list.data(), &nu, &nv, &kept);
    if (kept != 0) MEM_FREE_REAL(&kept);
    if (nu < 2 || nv < 2 || nu + nv > room) nu = nv = 2, list = {0.0f, 1.0f, 0.0f, 1.0f};
    // Every joint of a surface built of patches or spans, which the sample
    // lists merge within 0.0001, so that every narrow span holds samples.
    std::vector<double> bu(list.begin(), list.begin() + nu), bv(list.begin() + nu, list.begin() + nu + nv), ku, kv;
    if (SgmSurfaceKnotBreaks(blob, &ku, &kv)) {
      bu.insert(bu.end(), ku.begin(), ku.end());
      bv.insert(bv.end(), kv.begin(), kv.end());
    }
    g->us = refineValues(std::move(bu));
    g->vs = refineValues(std::move(bv));
    const size_t n = g->us.size() * g->vs.size();
    g->rec.assign(kRefineRecord * n, 0.0);
    g->ok.assign(n, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t at = 0;
  for (double v : g->vs)
    for (double u : g->us) {
      double w[SGM_SURFACE_RESULT_DOUBLES];
      int st = 0;
      SrfevlDbl(blob, u, v, 3, w, &st);
      bool fine = st != 1;
      for (int c = 0; c < SGM_SURFACE_RESULT_DOUBLES && fine; ++c) fine = std::isfinite(w[c]);
      if (fine) {
        double* r = &g->rec[kRefineRecord * at];
        std::copy(w, w + 3, r);
        std::copy(w + 6, w + 12, r + 3);
        r[9] = kernelLen(w + 12), r[10] = kernelLen(w + 18), r[11] = kernelLen(w + 15);
        g->ok[at] = 1;
      }
      ++at;
    }
  return true;
}

// Forms whose evaluation depends on the blob's own words alone: their
// sample grids are kept for the next queries on the same surface. A trimmed
// surface is one when its parent lies within its words and is one.
bool refineGridCacheable(const int32_t* blob) {
  if (blob[1] <= 0 || blob[1] > (1 << 20)) return false;
  switch (blob[0]) {
    case SGM_SURFACE_FORM_BSPLINE:
    case SGM_SURFACE_FORM_POWER_GRID:
    case SGM_SURFACE_FORM_POWER_SPLINE:
    case SGM_SURFACE_FORM_PATCH_NETWORK:
    case SGM_SURFACE_FORM_PLANE:
    case SGM_SURFACE_FORM_CYLINDER:
    case SGM_SURFACE_FORM_CONE:
    case SGM_SURFACE_FORM_TORUS:
    case SGM_SURFACE_FORM_SPHERE:
      return true;
    case SGM_SURFACE_FORM_TRIMMED: {
      const int64_t words = blob[1], head = blob[5];
      if (head < 2 || head + 1 > words) return false;
      const int32_t* data = blob + head - 1;
      const int64_t at = head - 1 + int64_t{data[1]} - 1;
      if (data[1] < 1 || at < 0 || at + 2 > words) return false;
      const int32_t* base = blob + at;
      if (base[0] == SGM_SURFACE_FORM_TRIMMED || base[1] <= 0 || at + base[1] > words) return false;
      return refineGridCacheable(base);
    }
    default:
      return false;
  }
}

constexpr int kRefineGridEntries = 4;

// The sample grid of the surface: a kept one when the same surface was
// sampled before, else sampled now; null when it cannot be held.
const RefineGrid* refineGridOf(const int32_t* blob, RefineGrid* scratch) {
  if (!refineGridCacheable(blob)) return refineGridBuild(blob, scratch) ? scratch : nullptr;
  thread_local std::vector<RefineGrid> entries(kRefineGridEntries);
  thread_local int next = 0;
  const size_t n = static_cast<size_t>(blob[1]);
  for (const RefineGrid& e : entries)
    if (e.generation == patchGeneration() && e.words.size() == n &&
        std::memcmp(e.words.data(), blob, n * sizeof(int32_t)) == 0)
      return &e;
  RefineGrid& e = entries[static_cast<size_t>(next)];
  next = (next + 1) % kRefineGridEntries;
  e.words.clear();
  e.generation = patchGeneration();
  if (!refineGridBuild(blob, &e)) return nullptr;
  try {
    e.words.assign(blob, blob + n);
  } catch (const std::bad_alloc&) {
    e.words.clear();
  }
  return &e;
}

// The nearest point of the bounded square: every sample of the grid moved
// by one linearised step towards the point within its cell (halfway to the
// neighbouring samples), the lowest local minima of the predicted
// distances and the lowest samples that are no neighbours of one another
// refined by refineLocal, and the best of those and of the refined from.
RefinePoint refineNearest(const double* point, const int32_t* blob, const bool* closed, double u0, double v0) {
  RefineGrid scratch;
  const RefineGrid* g = refineGridOf(blob, &scratch);
  if (g == nullptr) {
    const double cap[2] = {0.25, 0.25};
    return refineLocal(point, blob, closed, cap, u0, v0);
  }
  // The patches of the knot spans search the whole surface afterwards.
  if (!g->patches.empty()) {
    const double cap[2] = {0.25, 0.25};
    return refineLocal(point, blob, closed, cap, u0, v0);
  }
  const std::vector<double>& us = g->us;
  const std::vector<double>& vs = g->vs;
  const int nu = static_cast<int>(us.size()), nv = static_cast<int>(vs.size());
  // Steps of at most two sample cells, so that a descent stays near the
  // basin it starts in.
  const double cap[2] = {2.0 / (nu - 1), 2.0 / (nv - 1)};
  RefinePoint best = refineLocal(point, blob, closed, cap, u0, v0);
  // Work arrays kept from call to call: a query allocates nothing once they
  // have grown to the grid.
  thread_local std::vector<double> f, cu, cv;
  thread_local std::vector<std::pair<double, int>> minima, order;
  thread_local std::vector<int> picked;
  minima.clear(), order.clear(), picked.clear();
  try {
    f.assign(g->ok.size(), HUGE_VAL), cu.assign(g->ok.size(), 0.0), cv.assign(g->ok.size(), 0.0);
  } catch (const std::bad_alloc&) {
    return best;
  }
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const size_t at = static_cast<size_t>(j) * nu + i;
      const double u = us[static_cast<size_t>(i)], v = vs[static_cast<size_t>(j)];
      cu[at] = u, cv[at] = v;
      if (!g->ok[at]) continue;
      const double* e = &g->rec[kRefineRecord * at];
      const double* su = e + 3;
      const double* sv = e + 6;
      const double d[3] = {point[0] - e[0], point[1] - e[1], point[2] - e[2]};
      f[at] = kernelDot(d, d);
      const double a = kernelDot(su, su), b = kernelDot(su, sv), c = kernelDot(sv, sv);
      const double ru = kernelDot(su, d), rv = kernelDot(sv, d), det = a * c - b * b;
      if (!(det > 1e-12 * a * c)) continue;
      const double ulo = i > 0 ? 0.5 * (us[static_cast<size_t>(i) - 1] + u) : u;
      const double uhi = i + 1 < nu ? 0.5 * (us[static_cast<size_t>(i) + 1] + u) : u;
      const double vlo = j > 0 ? 0.5 * (vs[static_cast<size_t>(j) - 1] + v) : v;
      const double vhi = j + 1 < nv ? 0.5 * (vs[static_cast<size_t>(j) + 1] + v) : v;
      const double du = std::clamp((ru * c - rv * b) / det, ulo - u, uhi - u);
      const double dv = std::clamp((rv * a - ru * b) / det, vlo - v, vhi - v);
      const double r[3] = {d[0] - du * su[0] - dv * sv[0], d[1] - du * su[1] - dv * sv[1],
                           d[2] - du * su[2] - dv * sv[2]};
      const double y = kernelDot(r, r);
      if (y < f[at]) f[at] = y, cu[at] = u + du, cv[at] = v + dv;
    }
  // Samples no neighbour undercuts (neighbours across a closed seam count).
  const auto valueAt = [&](int i, int j) -> double {
    if (closed[0]) i = (i % (nu - 1) + (nu - 1)) % (nu - 1);
    if (closed[1]) j = (j % (nv - 1) + (nv - 1)) % (nv - 1);
    if (i < 0 || i >= nu || j < 0 || j >= nv) return HUGE_VAL;
    return f[static_cast<size_t>(j) * nu + i];
  };
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const double x = f[static_cast<size_t>(j) * nu + i];
      if (!std::isfinite(x)) continue;
      bool low = true;
      for (int b = -1; b <= 1 && low; ++b)
        for (int a = -1; a <= 1 && low; ++a)
          if ((a != 0 || b != 0) && valueAt(i + a, j + b) < x) low = false;
      if (low) minima.emplace_back(x, j * nu + i);
    }
  // Every local minimum starts; the bound below leaves those whose cells
  // cannot hold a nearer point.
  // Basins closer than the samples show no minimum of their own: the lowest
  // samples that are no neighbours of one another start too.
  for (size_t k = 0; k < f.size(); ++k)
    if (std::isfinite(f[k])) order.emplace_back(f[k], static_cast<int>(k));
  const size_t keep = std::min<size_t>(order.size(), 9 * kRefineStarts);
  std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(keep), order.end());
  order.resize(keep);
  std::sort(order.begin(), order.end());
  for (const auto& [x, idx] : order) {
    if (picked.size() >= static_cast<size_t>(kRefineStarts)) break;
    bool near = false;
    for (int q : picked)
      if (std::abs(q % nu - idx % nu) <= 1 && std::abs(q / nu - idx / nu) <= 1) near = true;
    if (near) continue;
    picked.push_back(idx);
    minima.emplace_back(x, idx);
  }
  // Minima on two edges next to a corner share their samples: the lowest
  // sample of each edge starts too.
  for (int edge = 0; edge < 4; ++edge) {
    const int count = edge < 2 ? nv : nu;
    int pick = -1;
    for (int k = 0; k < count; ++k) {
      const int idx = edge == 0 ? k * nu : (edge == 1 ? k * nu + nu - 1 : (edge == 2 ? k : (nv - 1) * nu + k));
      if (std::isfinite(f[static_cast<size_t>(idx)]) &&
          (pick < 0 || f[static_cast<size_t>(idx)] < f[static_cast<size_t>(pick)]))
        pick = idx;
    }
    if (pick >= 0) minima.emplace_back(f[static_cast<size_t>(pick)], pick);
  }
  // No point of the cell of sample idx (halfway to the neighbouring
  // samples) is nearer than this: the distance to the ball that holds the
  // cell and to the tangent plane, less twice the second-order bound on the
  // surface's departure from that plane.
  const auto lowAt = [&](size_t idx) {
    const int i = static_cast<int>(idx % static_cast<size_t>(nu)), j = static_cast<int>(idx / static_cast<size_t>(nu));
    const double u = us[static_cast<size_t>(i)], v = vs[static_cast<size_t>(j)];
    const double* e = &g->rec[kRefineRecord * idx];
    const double* su = e + 3;
    const double* sv = e + 6;
    const double d[3] = {point[0] - e[0], point[1] - e[1], point[2] - e[2]};
    const double hu = std::max(i > 0 ? 0.5 * (u - us[static_cast<size_t>(i) - 1]) : 0.0,
                               i + 1 < nu ? 0.5 * (us[static_cast<size_t>(i) + 1] - u) : 0.0);
    const double hv = std::max(j > 0 ? 0.5 * (v - vs[static_cast<size_t>(j) - 1]) : 0.0,
                               j + 1 < nv ? 0.5 * (vs[static_cast<size_t>(j) + 1] - v) : 0.0);
    const double bend = e[9] * hu * hu + 2.0 * e[10] * hu * hv + e[11] * hv * hv;
    const double reach = kernelLen(su) * hu + kernelLen(sv) * hv + bend;
    double nrm[3];
    kernelCross(su, sv, nrm);
    const double ln = kernelLen(nrm);
    const double plane = ln > 0.0 ? std::fabs(kernelDot(nrm, d)) / ln - bend : 0.0;
    return std::max({0.0, std::sqrt(kernelDot(d, d)) - reach, plane});
  };
  // Lowest first; a start whose cell cannot hold a nearer point is left.
  std::sort(minima.begin(), minima.end());
  for (const auto& [x, i] : minima) {
    const size_t idx = static_cast<size_t>(i);
    const double low = lowAt(idx);
    if (low * low >= best.f) continue;
    const RefinePoint r = refineLocal(point, blob, closed, cap, cu[idx], cv[idx]);
    if (r.f < best.f) best = r;
  }
  return best;
}

// An answer on or beside a collapsed edge (a pole: the derivative along
// the edge vanishes there) may lie on the wrong side of the pole, and a
// descent from it cannot turn about the pole: descents from points beside
// the pole, spread along the edge at about the point's distance from it
// and at the answer's, and the nearest of them; f is HUGE_VAL when the
// answer lies near no pole.
RefinePoint refineAroundPole(const double* point, const int32_t* blob, const bool* closed, const KernelEval& e) {
  RefinePoint best;
  const double d = kernelDistance(point, e);
  for (int k = 0; k < 2; ++k) {
    // k: the parameter along the edge (0 u, 1 v); t: the answer's other parameter.
    const double t = k == 0 ? e.v : e.u, s = k == 0 ? e.u : e.v;
    if (closed[1 - k] || (t > 0.01 && t < 0.99)) continue;
    const double edge = t <= 0.01 ? 0.0 : 1.0;
    const KernelEval x = k == 0 ? kernelEvaluate(blob, s, edge) : kernelEvaluate(blob, edge, s);
    const double along = kernelLen(k == 0 ? x.su() : x.sv()), across = kernelLen(k == 0 ? x.sv() : x.su());
    if (!(along <= 1e-9 * across)) continue;
    const double step = std::clamp(d / across, 1e-12, 0.01);
    const double offs[2] = {step, std::fabs(t - edge)};
    const double cap[2] = {0.05, 0.05};
    constexpr int kPoleStarts = 24;
    for (double o : offs) {
      if (!(o > 0.0)) continue;
      const double other = edge == 0.0 ? o : 1.0 - o;
      for (int i = 0; i <= kPoleStarts; ++i) {
        const double a = static_cast<double>(i) / kPoleStarts;
        const RefinePoint r =
            k == 0 ? refineLocal(point, blob, closed, cap, a, other) : refineLocal(point, blob, closed, cap, other, a);
        if (r.f < best.f) best = r;
      }
    }
  }
  return best;
}

class SrfKernel {
 public:
  SrfKernel(const double* point, const int32_t* blob, MemWordIndex grid, KernelSet set, double sizeTol = 0.0)
      : point_(point), blob_(blob), grid_(grid), tols_(kernelTolsOf(set, point, blob, sizeTol)) {
    closed_[0] = blob[22] == 1, closed_[1] = blob[23] == 1;
    unbounded_ = blob[24] == 1;
    smax_ = unbounded_ ? 0.25 : 0.1;
  }

  // Runs the search from (u, v) and leaves the parameters found in u, v and
  // the 12-real evaluation in result.
  void run(double* u, double* v, double* result) {
    const bool usable = unbounded_ ? (*u != -1.0 && *v != -1.0) : (*u >= -0.1 && *u <= 1.1 && *v >= -0.1 && *v <= 1.1);
    KernelEval out;
    if (!usable)
      out = searchedPass();
    else
      out = callerPass(*u, *v);
    // On the bounded square the answer is the nearest point: the search
    // above ends on an edge or in the basin it started in.
    const double d = kernelDistance(point_, out);
    double ua = 0.0, va = 0.0;
    if (!unbounded_ && d > tols_.A && SgmAnalyticFootPoint(blob_, point_, &ua, &va)) {
      // The foot in closed form lies on the bounded surface: it is the
      // nearest point.
      const KernelEval e = kernelEvaluate(blob_, ua, va);
      if (kernelDistance(point_, e) < d) {
        out = e;
        const double ln = kernelLen(out.n());
        if (ln > tols_.T)
          for (int c = 3; c < 6; ++c) out.r[c] /= ln;
      }
    } else if (!unbounded_ && d > tols_.A && SgmAnalyticBoundedFootPoint(blob_, point_, &ua, &va)) {
      // Planes and cylinders: the nearest point of the bounded surface in
      // closed form.
      const KernelEval e = kernelEvaluate(blob_, ua, va);
      if (kernelDistance(point_, e) < d) {
        out = e;
        const double ln = kernelLen(out.n());
        if (ln > tols_.T)
          for (int c = 3; c < 6; ++c) out.r[c] /= ln;
      }
    } else if (!unbounded_ && d > tols_.A) {
      const RefinePoint r = refineNearest(point_, blob_, closed_, out.u, out.v);
      if (std::sqrt(r.f) < d) {
        out = kernelEvaluate(blob_, r.u, r.v);
        const double ln = kernelLen(out.n());
        if (ln > tols_.T)
          for (int c = 3; c < 6; ++c) out.r[c] /= ln;
      }
    } else if (!unbounded_ && d > 0.0) {
      // A point within the tolerance: the descent from the answer to the
      // foot point itself.
      const double cap[2] = {0.01, 0.01};
      const RefinePoint r = refineLocal(point_, blob_, closed_, cap, out.u, out.v);
      if (std::sqrt(r.f) < d) {
        out = kernelEvaluate(blob_, r.u, r.v);
        const double ln = kernelLen(out.n());
        if (ln > tols_.T)
          for (int c = 3; c < 6; ++c) out.r[c] /= ln;
      }
    }
    if (!unbounded_) {
      const RefinePoint r = refineAroundPole(point_, blob_, closed_, out);
      if (r.f < HUGE_VAL && std::sqrt(r.f) < kernelDistance(point_, out)) {
        out = kernelEvaluate(blob_, r.u, r.v);
        const double ln = kernelLen(out.n());
        if (ln > tols_.T)
          for (int c = 3; c < 6; ++c) out.r[c] /= ln;
      }
    }
    // B-spline surfaces and trimmed surfaces over one: the nearest point
    // proven over the patches of their knot spans.
    if (!unbounded_ && (blob_[0] == SGM_SURFACE_FORM_BSPLINE || blob_[0] == SGM_SURFACE_FORM_TRIMMED)) {
      RefineGrid scratch;
      const RefineGrid* g = refineGridOf(blob_, &scratch);
      const double d = kernelDistance(point_, out);
      if (g != nullptr && !g->patches.empty() && d > 0.0) {
        const RefinePoint r = refineProve(point_, blob_, g->patches, {out.u, out.v, d * d});
        if (std::sqrt(r.f) < d) {
          out = kernelEvaluate(blob_, r.u, r.v);
          const double ln = kernelLen(out.n());
          if (ln > tols_.T)
            for (int c = 3; c < 6; ++c) out.r[c] /= ln;
        }
      }
    }
    *u = out.u, *v = out.v;
    std::copy(out.r, out.r + 12, result);
  }

 private:
  enum class PassEnd { Done, Ended };

  bool nearSeam(int k, double s) const { return closed_[k] && !(s > 0.1 && s < 0.9); }

  void noteBest(const KernelEval& e, double d) {
    if (d < bestDist_) bestDist_ = d, best_ = e;
  }

  KernelEval callerPass(double u, double v) {
    if (nearSeam(0, u) || nearSeam(1, v)) {
      if (nearSeam(0, u))
        kernelSeamSide(point_, blob_, 1, v, &u);
      else
        kernelSeamSide(point_, blob_, 2, u, &v);
      const KernelEval e = kernelEvaluate(blob_, u, v);
      const double d = kernelDistance(point_, e);
      if (d <= tols_.A) return e;
      noteBest(e, d);
      return afterPass(iterate(e), true);
    }
    const KernelEval e = kernelEvaluate(blob_, u, v);
    const double d = kernelDistance(point_, e);
    if (d <= tols_.A) return e;
    const double lu = kernelLen(e.su()), lv = kernelLen(e.sv());
    if (lu <= tols_.T || lv <= tols_.T) return searchedPass();
    double cross[3];
    kernelCross(e.su(), e.sv(), cross);
    if (kernelLen(cross) / (lu * lv) <= 0.01) return searchedPass();
    const double ln = kernelLen(e.n());
    if (d <= 1000.0 * tols_.A && ln > 0.0) {
      double off[3];
      for (int c = 0; c < 3; ++c) off[c] = point_[c] - e.r[c] - d * e.r[3 + c] / ln;
      if (kernelLen(off) <= tols_.A) return e;
    }
    if (blob_[0] == SGM_SURFACE_FORM_COMPOSITE_TRIM || blob_[0] == 1034) {
      const double s = 0.05f * std::sqrt(ln);
      const double dn[3] = {point_[0] - e.r[0], point_[1] - e.r[1], point_[2] - e.r[2]};
      if (ln < tols_.T || d > s || (std::fabs(kernelDot(dn, e.n())) / ln > 0.2f * d && d > 0.001f * s))
        return searchedPass();
    }
    if (d < 1e10) noteBest(e, d);
    return afterPass(iterate(e), true);
  }

  KernelEval searchedPass() {
    searched_ = true;
    double u = 0.5, v = 0.5;
    if (grid_ != 0)
      kernelInitialGuess(point_, grid_, &u, &v);
    else
      kernelStartPoints(point_, blob_, &u, &v);
    const KernelEval e = kernelEvaluate(blob_, u, v);
    const double d = kernelDistance(point_, e);
    if (d <= tols_.A) return e;
    noteBest(e, d);
    return afterPass(iterate(e), false);
  }

  KernelEval afterPass(PassEnd end, bool fromCaller) {
    if (end == PassEnd::Done) return done_;
    if (fromCaller && !searched_) return searchedPass();
    for (int flips = 0; edge_ != 0 && flips < kKernelEdgeFlips; ++flips) {
      double u = current_.u, v = current_.v;
      if (edge_ == 1 || edge_ == -1) u = edge_ == 1 ? 1.0 : 0.0;
      if (edge_ == 2 || edge_ == -2) v = edge_ == 2 ? 1.0 : 0.0;
      const KernelEval e = kernelEvaluate(blob_, u, v);
      const double d = kernelDistance(point_, e);
      if (!(d < kernelDistance(point_, current_))) break;
      if (d <= tols_.A) return e;
      noteBest(e, d);
      if (iterate(e) == PassEnd::Done) return done_;
    }
    return betterOfCurrentAndBest();
  }

  KernelEval betterOfCurrentAndBest() {
    KernelEval out = current_;
    const double ln = kernelLen(out.n());
    if (ln > tols_.T)
      for (int c = 3; c < 6; ++c) out.r[c] /= ln;
    if (bestDist_ < kernelDistance(point_, current_)) out = best_;
    return out;
  }

  // One pass of the iteration from the evaluation e. Done leaves the answer
  // in done_; Ended leaves the last evaluation in current_ and the edge
  // marker in edge_.
  PassEnd iterate(const KernelEval& start) {
    double u = start.u, v = start.v;
    if (!unbounded_) u = std::clamp(u, 0.0, 1.0), v = std::clamp(v, 0.0, 1.0);
    double prevU = 0.0, prevV = 0.0, prevDu = 0.0, prevDv = 0.0;
    edge_ = 0;
    KernelEval e = start;
    for (int i = 1; i <= kKernelPassIterations; ++i) {
      if (i >= 2) {
        edge_ = 0;
        if (!unbounded_) {
          const int x = u == 0.0 && prevDu == 0.0 ? 1 : (u == 1.0 && prevDu == 0.0 ? -1 : 0);
          const int y = v == 0.0 && prevDv == 0.0 ? 2 : (v == 1.0 && prevDv == 0.0 ? -2 : 0);
          edge_ = x != 0 && y != 0 ? 0 : (y != 0 ? y : x);
        }
        e = kernelEvaluate(blob_, u, v);
      }
      current_ = e;
      const double dvec[3] = {point_[0] - e.r[0], point_[1] - e.r[1], point_[2] - e.r[2]};
      const double d = kernelLen(dvec);
      noteBest(e, d);
      if (d <= tols_.A) {
        done_ = e;
        return PassEnd::Done;
      }
      double lu = kernelLen(e.su()), lv = kernelLen(e.sv());
      const double tu = tols_.param(lu), tv = tols_.param(lv);
      double pu, pv;
      const double e2 = 1e6 * tols_.E * tols_.E;
      if (lu < tols_.E) {
        if (d * d <= e2) return PassEnd::Ended;
        if (lv < tols_.E) {
          done_ = betterOfCurrentAndBest();
          return PassEnd::Done;
        }
        pu = 0.0, lu = tols_.E;
        pv = kernelDot(e.sv(), dvec) / lv;
      } else if (lv < tols_.E) {
        if (d * d <= e2) return PassEnd::Ended;
        pv = 0.0, lv = tols_.E;
        pu = kernelDot(e.su(), dvec) / lu;
      } else {
        pu = kernelDot(e.su(), dvec) / lu;
        pv = kernelDot(e.sv(), dvec) / lv;
      }
      const double c = kernelDot(e.su(), e.sv()) / (lu * lv);
      const double den = std::max(1.0 - c * c, 1e-6);
      const double a = (pu - c * pv) / den;
      double du = a / lu, dv = (pv - c * a) / lv;
      if (!unbounded_) {
        // An iterate held at an edge of an open direction whose step points
        // out of the square goes on along that edge with the other
        // parameter's one-parameter step; at a corner along the edge whose
        // step points inwards, or nowhere.
        const auto outward = [&](int k, double at, double step) {
          return !closed_[k] && ((at <= 0.0 && step < 0.0) || (at >= 1.0 && step > 0.0));
        };
        const bool outU = outward(0, u, du), outV = outward(1, v, dv);
        if (outU || outV) {
          const double du1 = pu / lu, dv1 = pv / lv;
          if (outU && outV) {
            if (!outward(1, v, dv1))
              du = 0.0, dv = dv1;
            else if (!outward(0, u, du1))
              dv = 0.0, du = du1;
            else
              du = dv = 0.0;
          } else if (outU) {
            du = 0.0, dv = outward(1, v, dv1) ? 0.0 : dv1;
          } else {
            dv = 0.0, du = outward(0, u, du1) ? 0.0 : du1;
          }
        }
      }
      double stepU = du, stepV = dv;
      if (i >= 2) {
        struct Dir {
          double* raw;
          double* step;
          double prevRaw, at, prevAt, tol;
          int direction;
        } dirs[2] = {{&du, &stepU, prevDu, u, prevU, tu, 1}, {&dv, &stepV, prevDv, v, prevV, tv, 2}};
        for (Dir& k : dirs) {
          if (i >= 11 && i <= 20 && *k.raw * k.prevRaw < 0.0 && std::fabs(*k.raw) > 0.01) {
            double s = *k.raw;
            if (kernelNewtonStep(point_, blob_, u, v, 1e-4, k.direction, &s)) *k.raw = s;
          }
          const double r = k.prevRaw - *k.raw, s = k.at - k.prevAt;
          if (std::fabs(r) >= k.tol && std::fabs(s) >= k.tol) {
            const double q = s / r;
            if (q > 1e-6 && q < 2.5) {
              const double to = k.at + q * *k.raw;
              if (unbounded_ || (to > 0.0 && to < 1.0)) *k.step = q * *k.raw;
            }
          }
        }
      }
      for (double* step : {&stepU, &stepV})
        if (std::fabs(*step) > smax_) {
          *step = std::copysign(smax_, *step);
          if (unbounded_) smax_ = std::max(1.25 * smax_, 0.5);
        }
      const double ui = u, vi = v;
      prevU = ui, prevV = vi, prevDu = du, prevDv = dv;
      u = ui + stepU, v = vi + stepV;
      if (!unbounded_) {
        if (closed_[0] && u < 0.0 && stepU < 0.0) u += 1.0;
        if (closed_[0] && u > 1.0 && stepU > 0.0) u -= 1.0;
        if (closed_[1] && v < 0.0 && stepV < 0.0) v += 1.0;
        if (closed_[1] && v > 1.0 && stepV > 0.0) v -= 1.0;
        u = std::clamp(u, 0.0, 1.0), v = std::clamp(v, 0.0, 1.0);
      }
      if (std::fabs(u - ui) <= tu && std::fabs(v - vi) <= tv) {
        const double limit = (nearSeam(0, ui) || nearSeam(1, vi) ? 400.0 : 200.0) * tols_.A;
        if (d < limit) {
          done_ = e;
          return PassEnd::Done;
        }
        return PassEnd::Ended;
      }
    }
    return PassEnd::Ended;
  }

  const double* point_;
  const int32_t* blob_;
  MemWordIndex grid_;
  KernelTols tols_;
  bool closed_[2] = {false, false};
  bool unbounded_ = false;
  bool searched_ = false;
  double smax_ = 0.1;
  int edge_ = 0;
  double bestDist_ = 1e10;
  KernelEval best_, current_, done_;
};

// The entries with a three-real result: the kernel's point only.
// A blob that is no surface, or whose data reach past it, gives no point: n zero results, the
// start left as it was.
bool kernelRefuses(const int32_t* blob, double* result, int n) {
  if (blob[0] >= SGM_SURFACE_FORM_FIRST && blob[0] <= SGM_SURFACE_FORM_LAST && SgmSurfaceFormDataFits(blob))
    return false;
  std::fill(result, result + n, 0.0);
  return true;
}

void kernelPointOnly(SrfKernel kernel, double* u, double* v, double* result) {
  double full[12];
  kernel.run(u, v, full);
  std::copy(full, full + 3, result);
}

}  // namespace

void MDPTSF_SEAM_SIDE(const double* point, const int32_t* blob, const int* direction, const double* other, double* s) {
  kernelSeamSide(point, blob, *direction, *other, s);
}

void MDPTSF_KERNEL_E1(const double* point, const int32_t* blob, const MemWordIndex* grid, double* u, double* v,
                      double* result) {
  if (kernelRefuses(blob, result, 3)) return;
  kernelPointOnly(SrfKernel(point, blob, *grid, KernelSet::Scaled), u, v, result);
}

void MDPTSF_KERNEL_E2(const double* point, const int32_t* blob, double* u, double* v, double* result) {
  if (kernelRefuses(blob, result, 3)) return;
  kernelPointOnly(SrfKernel(point, blob, 0, KernelSet::Scaled), u, v, result);
}

void MDPTSF_KERNEL_E5(const double* point, const int32_t* blob, const MemWordIndex* grid, double* u, double* v,
                      const double* sizeTol, double* result) {
  if (kernelRefuses(blob, result, 3)) return;
  kernelPointOnly(SrfKernel(point, blob, *grid, KernelSet::Given, *sizeTol), u, v, result);
}

void MDPTSF_KERNEL_E6(const double* point, const int32_t* blob, const MemWordIndex* grid, double* u, double* v,
                      double* result) {
  if (kernelRefuses(blob, result, 3)) return;
  kernelPointOnly(SrfKernel(point, blob, *grid, KernelSet::Standard), u, v, result);
}

void MDPTSF_KERNEL_E7(const double* point, const int32_t* blob, double* u, double* v, const double* sizeTol,
                      double* result) {
  if (kernelRefuses(blob, result, 3)) return;
  kernelPointOnly(SrfKernel(point, blob, 0, KernelSet::Given, *sizeTol), u, v, result);
}

void MDPTSF_KERNEL_E8(const double* point, const int32_t* blob, double* u, double* v, double* result) {
  if (kernelRefuses(blob, result, 3)) return;
  kernelPointOnly(SrfKernel(point, blob, 0, KernelSet::Standard), u, v, result);
}

void MDPTSF_KERNEL_E3(const double* point, const int32_t* blob, const MemWordIndex* handle, double* u, double* v,
                      double* result) {
  if (kernelRefuses(blob, result, 12)) return;
  SrfKernel(point, blob, *handle, KernelSet::Scaled).run(u, v, result);
}

void MDPTSF_KERNEL_E4(const double* point, const int32_t* blob, double* u, double* v, double* result) {
  if (kernelRefuses(blob, result, 12)) return;
  SrfKernel(point, blob, 0, KernelSet::Scaled).run(u, v, result);
}

void MDPTSF_KERNEL_E9(const double* point, const int32_t* blob, const MemWordIndex* handle, double* u, double* v,
                      double* result) {
  if (kernelRefuses(blob, result, 12)) return;
  SrfKernel(point, blob, *handle, KernelSet::Standard).run(u, v, result);
}

void MDPTSF_KERNEL_E10(const double* point, const int32_t* blob, double* u, double* v, double* result) {
  if (kernelRefuses(blob, result, 12)) return;
  SrfKernel(point, blob, 0, KernelSet::Standard).run(u, v, result);
}

int MDPTSF_KERNEL_E10_SHIM(const double* point, const int32_t* blob, double* u, double* v, double* result) {
  MDPTSF_KERNEL_E10(point, blob, u, v, result);
  return 0;
}

void SgmPointProjectToSurface(const double* point, const int32_t* blob, MemWordIndex genSrf, double* u, double* v,
                              double* result) {
  MDPTSF_KERNEL_E9(point, blob, &genSrf, u, v, result);
}

SgmSurfacePatchLimits SgmSetSurfacePatchLimits(const SgmSurfacePatchLimits& limits) {
  const SgmSurfacePatchLimits old = patchLimits();
  patchLimits() = limits;
  ++patchGeneration();
  return old;
}
