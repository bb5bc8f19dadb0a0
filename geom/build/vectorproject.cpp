#include "geom/build/vectorproject.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <queue>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfbreaks.h"
#include "geom/eval/geosurfutil.h"
#include "geom/eval/geotrimparent.h"
#include "geom/math/blobheader.h"
#include "geom/math/gridhits.h"
#include "geom/math/patchreorient.h"

namespace {

constexpr int kVpSamples = 25;
constexpr double kVpGrid[5] = {0.01, 0.25, 0.5, 0.75, 0.99};
constexpr double kVpFar = 4e11;

double vpDot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void vpCross3(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1], c[1] = a[2] * b[0] - a[0] * b[2], c[2] = a[0] * b[1] - a[1] * b[0];
}

// A parameter after a step: wrapped by one period across the seam of a
// closed direction, else held within [0, 1].
double vpStepParameter(double t, bool closed) {
  if (!closed) return std::clamp(t, 0.0, 1.0);
  if (t < 0.0) t += 1.0;
  if (t > 1.0) t -= 1.0;
  return std::clamp(t, 0.0, 1.0);
}

// The best hit of one shot and the closest approach of the ray.
struct VpShot {
  double closest = kVpFar, cu = 0.5, cv = 0.5;
  double t = kVpFar, u = 0.5, v = 0.5, point[3] = {}, normal[3] = {};
};

// Newton steps from one sample towards the point where the ray meets the
// surface; a converged point in front of the origin nearer than the best
// so far becomes the best. Returns true when the surface counts as tried.
bool vpShootFrom(const int32_t* blob, bool trimmed, bool closedU, bool closedV, const double* origin, const double* dir,
                 double u, double v, double size, VpShot* shot, float* uOut, float* vOut) {
  double r[SGM_SURFACE_RESULT_DOUBLES];
  double converge = 0.0, sPrevious = 0.0, wPrevious = 0.0;
  for (int step = 0; step < 25; ++step) {
    int status = 0;
    SrfevlDbl(blob, u, v, 1, r, &status);
    if (status == 1) return false;
    double D[3], N[3], off[3];
    for (int c = 0; c < 3; ++c) D[c] = r[c] - origin[c];
    const double t = vpDot3(D, dir), dd = vpDot3(D, D);
    vpCross3(r + 6, r + 9, N);
    if (step == 0) converge = 0.00001 * std::sqrt(dd);
    if (!(t > -size) || dd < 1e-9) return false;
    for (int c = 0; c < 3; ++c) off[c] = D[c] - t * dir[c];
    const double w = std::sqrt(vpDot3(off, off));
    if (w < shot->closest) shot->closest = w, shot->cu = u, shot->cv = v;
    const double nd = vpDot3(N, dir);
    if (std::fabs(nd) > 1e-6 && w > converge) {
      double a[3], b[3];
      vpCross3(r + 9, D, a);
      vpCross3(r + 6, D, b);
      double du = vpDot3(a, dir) / nd, dv = -vpDot3(b, dir) / nd;
      if (!std::isfinite(du) || !std::isfinite(dv)) return false;
      const double s = std::fabs(du) + std::fabs(dv);
      if (step > 0 && std::fabs(s - sPrevious) < 0.001 && std::fabs(w - wPrevious) / w < 0.001) return false;
      sPrevious = s, wPrevious = w;
      if (s >= 0.75) du *= 0.3 / s, dv *= 0.3 / s;
      u = vpStepParameter(u + du, closedU), v = vpStepParameter(v + dv, closedV);
      continue;
    }
    // A ray grazing the surface away from it is no hit.
    if (!(w <= converge)) return false;
    if (trimmed && status < -10) {
      *uOut = static_cast<float>(u), *vOut = static_cast<float>(v);
      return false;
    }
    if (t >= shot->t) return true;
    if (t > 1e-6) {
      const double len = std::sqrt(vpDot3(N, N));
      shot->t = t, shot->u = u, shot->v = v;
      for (int c = 0; c < 3; ++c) shot->point[c] = r[c], shot->normal[c] = len > 0.0 ? N[c] / len : 0.0;
    }
    return true;
  }
  return false;
}

// ---- The full search for a ray's nearest hit --------------------------------

constexpr int kVpMaxOrder = 16;
constexpr size_t kVpMaxNetDoubles = size_t{1} << 22;
constexpr int kVpMaxPops = 1 << 18;
constexpr int kVpDenseLines = 16;
// A point within this much of the ray, relative to the size of the scene
// (1 + the largest coordinate of surface and origin), lies on it: about a
// step of the single-precision records.
constexpr double kVpHitTolerance = 1e-7;

double vpReal(const int32_t* w, long long k) { return static_cast<double>(GeomBlobReal(w, static_cast<int>(k))); }

// A hit of the full search: ray distance, caller parameters and point.
struct VpHit {
  double t = HUGE_VAL, u = 0.5, v = 0.5, point[3] = {};
  // The surface's derivatives at the hit, when the search evaluated them.
  bool derivatives = false;
  double su[3] = {}, sv[3] = {};
};

// The ray: origin, unit direction and two unit vectors across it; a point
// counts as in front when its ray distance passes `front`.
struct VpRay {
  double o[3] = {}, d[3] = {}, e1[3] = {}, e2[3] = {}, front = 1e-6;
};

VpRay vpRay(const double* o, const double* d) {
  VpRay r;
  for (int c = 0; c < 3; ++c) r.o[c] = o[c], r.d[c] = d[c];
  const double ax = std::fabs(d[0]), ay = std::fabs(d[1]), az = std::fabs(d[2]);
  double a[3] = {0.0, 0.0, 0.0};
  a[ax <= ay && ax <= az ? 0 : (ay <= az ? 1 : 2)] = 1.0;
  vpCross3(d, a, r.e1);
  const double l = std::sqrt(vpDot3(r.e1, r.e1));
  for (double& c : r.e1) c /= l;
  vpCross3(d, r.e1, r.e2);
  return r;
}

// The knot spans of a B-spline surface, the blob's own base or the parent
// of a trimmed base, as rational Bezier patches: each span's net in
// homogeneous coordinates (w x, w y, w z, w), u inner, placed as the
// evaluation places the surface, over the knot intervals [k0, k1] x
// [l0, l1] that the caller's parameter square covers. Knots reach the
// caller's parameters through the B-spline's ranges, the trimmed
// surface's window and the blob's ranges (when trimmed) and the blob's
// orientation code.
struct VpSpan {
  double k0, k1, l0, l1;
  size_t at;
};

struct VpNets {
  int nu = 0, nv = 0;
  double scale = 1.0;  // 1 + the largest coordinate of a net point
  std::vector<double> net;
  std::vector<VpSpan> spans;
  double a0 = 0.0, a1 = 1.0, b0 = 0.0, b1 = 1.0;
  bool window = false;
  double sa = 0.0, sb = 1.0, ta = 0.0, tb = 1.0, A0 = 0.0, A1 = 1.0, B0 = 0.0, B1 = 1.0;
  int code = 0;
};

void vpCallerParams(const VpNets& n, double k, double l, double* u, double* v) {
  double s = (k - n.a0) / (n.a1 - n.a0), t = (l - n.b0) / (n.b1 - n.b0);
  if (n.window) {
    s = ((s - n.sa) / (n.sb - n.sa) - n.A0) / (n.A1 - n.A0);
    t = ((t - n.ta) / (n.tb - n.ta) - n.B0) / (n.B1 - n.B0);
  }
  PatchOrientationUnmap(n.code, s, t, u, v);
  *u = std::clamp(*u, 0.0, 1.0), *v = std::clamp(*v, 0.0, 1.0);
}

// The knot interval of one direction that the caller's square covers: the
// B-spline's range r0..r1, seen through a trimmed window w0..w1 over the
// blob's range R0..R1 when there is one. False when the window reaches
// beyond a parent that wraps or extrapolates there.
bool vpKnotInterval(double r0, double r1, bool window, double w0, double w1, double R0, double R1, bool open,
                    double* lo, double* hi) {
  double x = 0.0, y = 1.0;
  if (window) {
    x = w0 + (w1 - w0) * R0, y = w0 + (w1 - w0) * R1;
    if (x > y) std::swap(x, y);
    if ((x < 0.0 || y > 1.0) && !open) return false;
    x = std::max(x, 0.0), y = std::min(y, 1.0);
    if (!(y > x)) return false;
  }
  *lo = r0 + x * (r1 - r0), *hi = r0 + y * (r1 - r0);
  if (*lo > *hi) std::swap(*lo, *hi);
  return *hi > *lo;
}

// The blossom of the segment of span i of a B-spline of degree p over the
// knots t at the arguments x[0..p-1]: de Boor's algorithm with one argument
// a level, on the control points P_{i-p} .. P_i in d (four doubles each),
// which it overwrites; the result is left in d[p].
void vpBlossom(const double* t, long long i, int p, double* d, const double* x) {
  for (int r = 1; r <= p; ++r)
    for (int k = p; k >= r; --k) {
      const double a = t[i - p + k], b = t[i + k + 1 - r];
      const double al = (x[r - 1] - a) / (b - a);
      for (int c = 0; c < 4; ++c) d[4 * k + c] = (1.0 - al) * d[4 * (k - 1) + c] + al * d[4 * k + c];
    }
}

// The Bernstein values b and derivatives db of degree k - 1 at s.
void vpBernstein(int k, double s, double* b, double* db) {
  const int p = k - 1;
  double prev[kVpMaxOrder] = {};
  b[0] = 1.0;
  for (int j = 1; j <= p; ++j) {
    if (j == p) std::copy(b, b + p, prev);
    b[j] = s * b[j - 1];
    for (int i = j - 1; i >= 1; --i) b[i] = (1.0 - s) * b[i] + s * b[i - 1];
    b[0] *= 1.0 - s;
  }
  for (int i = 0; i <= p; ++i) db[i] = p == 0 ? 0.0 : p * ((i > 0 ? prev[i - 1] : 0.0) - (i < p ? prev[i] : 0.0));
}

// Point and first derivatives of the rational net q at (s, t).
void vpNetPoint(const double* q, int nu, int nv, double s, double t, double* x, double* xs, double* xt) {
  double bu[kVpMaxOrder], dbu[kVpMaxOrder], bv[kVpMaxOrder], dbv[kVpMaxOrder];
  vpBernstein(nu, s, bu, dbu);
  vpBernstein(nv, t, bv, dbv);
  double h[4] = {}, hs[4] = {}, ht[4] = {};
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const double* p = q + 4 * (j * nu + i);
      const double c0 = bu[i] * bv[j], cs = dbu[i] * bv[j], ct = bu[i] * dbv[j];
      for (int r = 0; r < 4; ++r) h[r] += c0 * p[r], hs[r] += cs * p[r], ht[r] += ct * p[r];
    }
  for (int r = 0; r < 3; ++r) {
    x[r] = h[r] / h[3];
    xs[r] = (hs[r] - x[r] * hs[3]) / h[3];
    xt[r] = (ht[r] - x[r] * ht[3]) / h[3];
  }
}

// The nets of a blob's B-spline (see VpNets). False, nets empty, for other
// forms, data that do not fit, weights that are not positive, and nets
// whose span corners are not the blob's points there.
bool vpBuildNets(const int32_t* blob, VpNets* n) {
  n->net.clear(), n->spans.clear();
  const int32_t* base = nullptr;
  if (GeomEvalBaseSurface(blob, &base) != 0 || base == nullptr) return false;
  n->code = blob[GEOM_BLOB_DIRECTION];
  if (n->code < 0 || n->code > 7) return false;
  const int32_t* bs = base;
  double m[2][12];
  int mats = 0;
  bool openU = true, openV = true;
  if (base[0] == SGM_SURFACE_FORM_TRIMMED) {
    if (!SgmTrimmedParentFits(base)) return false;
    const int32_t* data = base + base[5] - 1;
    bs = data + data[1] - 1;
    const int32_t* own = nullptr;
    if (bs[0] != SGM_SURFACE_FORM_BSPLINE || bs[GEOM_BLOB_DIRECTION] != 0 || GeomEvalBaseSurface(bs, &own) != 0 ||
        own != bs)
      return false;
    n->window = true;
    n->sa = vpReal(data, 2), n->sb = vpReal(data, 3), n->ta = vpReal(data, 4), n->tb = vpReal(data, 5);
    n->A0 = vpReal(blob, 18), n->A1 = vpReal(blob, 19), n->B0 = vpReal(blob, 20), n->B1 = vpReal(blob, 21);
    n->a0 = vpReal(bs, 18), n->a1 = vpReal(bs, 19), n->b0 = vpReal(bs, 20), n->b1 = vpReal(bs, 21);
    openU = bs[GEOM_SURFACE_CLOSED_U] != 1 && bs[GEOM_SURFACE_NO_CLAMP] == 0;
    openV = bs[GEOM_SURFACE_CLOSED_V] != 1 && bs[GEOM_SURFACE_NO_CLAMP] == 0;
    if (n->sb == n->sa || n->tb == n->ta || n->A1 == n->A0 || n->B1 == n->B0) return false;
    if (bs[GEOM_BLOB_TRANSFORM] != 0) {
      for (int k = 0; k < 12; ++k) m[mats][k] = vpReal(bs, GEOM_BLOB_MATRIX + k);
      ++mats;
    }
  } else if (base[0] == SGM_SURFACE_FORM_BSPLINE) {
    n->a0 = vpReal(blob, 18), n->a1 = vpReal(blob, 19), n->b0 = vpReal(blob, 20), n->b1 = vpReal(blob, 21);
  } else {
    return false;
  }
  if (blob[GEOM_BLOB_TRANSFORM] != 0) {
    for (int k = 0; k < 12; ++k) m[mats][k] = vpReal(blob, GEOM_BLOB_MATRIX + k);
    ++mats;
  }
  const double ranges[8] = {n->a0, n->a1, n->b0, n->b1, n->sa, n->sb, n->ta, n->tb};
  for (double x : ranges)
    if (!std::isfinite(x)) return false;
  if (n->a1 == n->a0 || n->b1 == n->b0 || !SgmSurfaceFormDataFits(bs)) return false;
  const long long words = bs[1], head = bs[5];
  if (head < 2 || head + 4 > words) return false;
  const int32_t* data = bs + head - 1;
  const long long a = data[0], b = data[1], d = data[2], c = data[3], e = data[4] == 1 ? 1 : 0;
  if (d < 1 || c < 1 || d > kVpMaxOrder || c > kVpMaxOrder || a < d || b < c || a > (1 << 20) || b > (1 << 20))
    return false;
  const long long uk = 5, vk = uk + a + d, wt = vk + b + c, pts = wt + e * a * b;
  if (head - 1 + pts + 3 * a * b > words) return false;
  double klo = 0.0, khi = 0.0, llo = 0.0, lhi = 0.0;
  if (!vpKnotInterval(n->a0, n->a1, n->window, n->sa, n->sb, n->A0, n->A1, openU, &klo, &khi) ||
      !vpKnotInterval(n->b0, n->b1, n->window, n->ta, n->tb, n->B0, n->B1, openV, &llo, &lhi))
    return false;
  std::vector<double> tu(static_cast<size_t>(a + d)), tv(static_cast<size_t>(b + c)),
      ctrl(static_cast<size_t>(4 * a * b));
  for (long long k = 0; k < a + d; ++k) tu[static_cast<size_t>(k)] = vpReal(data, uk + k);
  for (long long k = 0; k < b + c; ++k) tv[static_cast<size_t>(k)] = vpReal(data, vk + k);
  for (long long k = 0; k < a * b; ++k) {
    const double w = e != 0 ? vpReal(data, wt + k) : 1.0;
    if (!(w > 0.0) || !std::isfinite(w)) return false;
    double x[3] = {vpReal(data, pts + 3 * k), vpReal(data, pts + 3 * k + 1), vpReal(data, pts + 3 * k + 2)};
    for (int q = 0; q < mats; ++q) {
      double y[3];
      for (int r = 0; r < 3; ++r)
        y[r] = m[q][4 * r] * x[0] + m[q][4 * r + 1] * x[1] + m[q][4 * r + 2] * x[2] + m[q][4 * r + 3];
      std::copy(y, y + 3, x);
    }
    for (int r = 0; r < 3; ++r) {
      if (!std::isfinite(x[r])) return false;
      ctrl[static_cast<size_t>(4 * k + r)] = w * x[r];
    }
    ctrl[static_cast<size_t>(4 * k + 3)] = w;
  }
  struct Span {
    long long i;
    double ka, kb;
  };
  const auto spans = [](const std::vector<double>& t, long long cnt, long long order, double lo, double hi) {
    std::vector<Span> out;
    for (long long i = order - 1; i < cnt; ++i) {
      const double k0 = t[static_cast<size_t>(i)], k1 = t[static_cast<size_t>(i) + 1];
      if (!(k1 > k0)) continue;
      const double ka = std::max(k0, lo), kb = std::min(k1, hi);
      if (kb > ka) out.push_back({i, ka, kb});
    }
    return out;
  };
  const std::vector<Span> su = spans(tu, a, d, klo, khi), sv = spans(tv, b, c, llo, lhi);
  const size_t per = static_cast<size_t>(4 * d * c);
  if (su.empty() || sv.empty() || su.size() * sv.size() > kVpMaxNetDoubles / per) return false;
  n->nu = static_cast<int>(d), n->nv = static_cast<int>(c);
  n->net.resize(su.size() * sv.size() * per);
  n->spans.reserve(su.size() * sv.size());
  const int pu = static_cast<int>(d) - 1, pv = static_cast<int>(c) - 1;
  double buf[4 * kVpMaxOrder], x[kVpMaxOrder];
  std::vector<double> rows(per);  // Bezier along u, B-spline along v
  double scale = 0.0;
  for (const Span& y : sv)
    for (const Span& s : su) {
      for (long long r = 0; r < c; ++r) {
        const double* row = &ctrl[static_cast<size_t>(4 * ((y.i - pv + r) * a + s.i - pu))];
        for (int j = 0; j <= pu; ++j) {
          std::copy(row, row + 4 * d, buf);
          for (int k = 0; k < pu; ++k) x[k] = k < pu - j ? s.ka : s.kb;
          vpBlossom(tu.data(), s.i, pu, buf, x);
          std::copy(buf + 4 * pu, buf + 4 * pu + 4, &rows[static_cast<size_t>(4 * (r * d + j))]);
        }
      }
      double* net = &n->net[n->spans.size() * per];
      for (int j = 0; j <= pu; ++j)
        for (int q = 0; q <= pv; ++q) {
          for (long long r = 0; r < c; ++r)
            std::copy(&rows[static_cast<size_t>(4 * (r * d + j))], &rows[static_cast<size_t>(4 * (r * d + j)) + 4],
                      buf + 4 * r);
          for (int k = 0; k < pv; ++k) x[k] = k < pv - q ? y.ka : y.kb;
          vpBlossom(tv.data(), y.i, pv, buf, x);
          std::copy(buf + 4 * pv, buf + 4 * pv + 4, net + 4 * (q * d + j));
        }
      for (size_t k = 0; k < per; k += 4) {
        if (!(net[k + 3] > 0.0) || !std::isfinite(net[k + 3])) return n->net.clear(), n->spans.clear(), false;
        for (int r = 0; r < 3; ++r) {
          const double z = net[k + static_cast<size_t>(r)] / net[k + 3];
          if (!std::isfinite(z)) return n->net.clear(), n->spans.clear(), false;
          scale = std::max(scale, std::fabs(z));
        }
      }
      n->spans.push_back({s.ka, s.kb, y.ka, y.kb, n->spans.size() * per});
    }
  n->scale = 1.0 + scale;
  // Each span's first corner is the blob's point there.
  for (const VpSpan& p : n->spans) {
    double u = 0.0, v = 0.0, w[SGM_SURFACE_RESULT_DOUBLES];
    vpCallerParams(*n, p.k0, p.l0, &u, &v);
    int st = 0;
    SrfevlDbl(blob, u, v, 0, w, &st);
    const double* q = &n->net[p.at];
    bool same = st != 1;
    for (int r = 0; r < 3 && same; ++r) same = std::fabs(w[r] - q[r] / q[3]) <= 1e-7 * n->scale;
    if (!same) return n->net.clear(), n->spans.clear(), false;
  }
  return true;
}

// What Newton steps found: nothing, a graze (a point within the tolerance
// of the ray where they stalled) or a crossing (within a ten-thousandth of
// it: a root of the two distances across the ray).
enum class VpFound { kNone, kGraze, kCrossing };

// Newton steps on the point's two distances across the ray, from (s, t)
// and kept to the unit square, for a surface given by `eval`, going on
// while they gain; (s, t) and x return the nearest point they reached.
template <typename Eval>
VpFound vpNewton(const Eval& eval, const VpRay& r, double tol, double* s, double* t, double* x) {
  double best = HUGE_VAL, bs = *s, bt = *t, bx[3] = {};
  for (int it = 0; it < 60; ++it) {
    double xs[3], xt[3];
    if (!eval(*s, *t, x, xs, xt)) break;
    const double D[3] = {x[0] - r.o[0], x[1] - r.o[1], x[2] - r.o[2]};
    const double f1 = vpDot3(r.e1, D), f2 = vpDot3(r.e2, D), f = std::sqrt(f1 * f1 + f2 * f2);
    if (!(f < best)) break;
    best = f, bs = *s, bt = *t;
    std::copy(x, x + 3, bx);
    if (f <= 1e-4 * tol) break;
    const double j11 = vpDot3(r.e1, xs), j12 = vpDot3(r.e1, xt), j21 = vpDot3(r.e2, xs), j22 = vpDot3(r.e2, xt);
    const double det = j11 * j22 - j12 * j21;
    if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) break;
    double ds = -(f1 * j22 - f2 * j12) / det, dt = -(j11 * f2 - j21 * f1) / det;
    const double big = std::max(std::fabs(ds), std::fabs(dt));
    if (!std::isfinite(big)) break;
    if (big > 0.5) ds *= 0.5 / big, dt *= 0.5 / big;
    const double ns = std::clamp(*s + ds, 0.0, 1.0), nt = std::clamp(*t + dt, 0.0, 1.0);
    if (ns == *s && nt == *t) break;
    *s = ns, *t = nt;
  }
  *s = bs, *t = bt;
  std::copy(bx, bx + 3, x);
  return best <= 1e-4 * tol ? VpFound::kCrossing : (best <= tol ? VpFound::kGraze : VpFound::kNone);
}

// A patch of the search: its net (in the pool, or a whole span's net), its
// rectangle within the span, the least ray distance of its net's points and
// the diagonal of their box.
struct VpNode {
  double tmin, size;
  size_t at;
  double s0, s1, t0, t1;
  uint32_t span;
  bool whole, alongU;
};

struct VpNodeLater {
  bool operator()(const VpNode& a, const VpNode& b) const { return a.tmin > b.tmin; }
};

// Bounds of the net q about the ray. False when the net, and so the patch
// (a rational patch with positive weights lies in the hull of its net's
// points), stays farther than tol from the ray on one side of a plane
// through it (across e1, e2 or a diagonal of the two), or lies wholly at or
// behind the front. alongU: the net's border rows are longer along u than
// along v.
bool vpNetBounds(const double* q, int nu, int nv, const VpRay& r, double tol, VpNode* node) {
  double lo[4] = {HUGE_VAL, HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[4] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  double tlo = HUGE_VAL, thi = -HUGE_VAL;
  double blo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, bhi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  const int n = nu * nv;
  double x[kVpMaxOrder * kVpMaxOrder][3];
  for (int k = 0; k < n; ++k) {
    const double iw = 1.0 / q[4 * k + 3];
    for (int c = 0; c < 3; ++c) x[k][c] = q[4 * k + c] * iw;
    const double D[3] = {x[k][0] - r.o[0], x[k][1] - r.o[1], x[k][2] - r.o[2]};
    const double a1 = vpDot3(r.e1, D), a2 = vpDot3(r.e2, D), ta = vpDot3(r.d, D);
    const double f[4] = {a1, a2, (a1 + a2) * 0.7071067811865476, (a1 - a2) * 0.7071067811865476};
    for (int c = 0; c < 4; ++c) lo[c] = std::min(lo[c], f[c]), hi[c] = std::max(hi[c], f[c]);
    tlo = std::min(tlo, ta), thi = std::max(thi, ta);
    for (int c = 0; c < 3; ++c) blo[c] = std::min(blo[c], x[k][c]), bhi[c] = std::max(bhi[c], x[k][c]);
  }
  for (int c = 0; c < 4; ++c)
    if (lo[c] > tol || hi[c] < -tol) return false;
  if (!(thi > r.front)) return false;
  double lu = 0.0, lv = 0.0;
  for (int j : {0, nv - 1})
    for (int i = 0; i + 1 < nu; ++i) {
      const double* p0 = x[j * nu + i];
      const double* p1 = x[j * nu + i + 1];
      const double dd[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
      lu += vpDot3(dd, dd);
    }
  for (int i : {0, nu - 1})
    for (int j = 0; j + 1 < nv; ++j) {
      const double* p0 = x[j * nu + i];
      const double* p1 = x[(j + 1) * nu + i];
      const double dd[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
      lv += vpDot3(dd, dd);
    }
  const double box[3] = {bhi[0] - blo[0], bhi[1] - blo[1], bhi[2] - blo[2]};
  node->tmin = tlo, node->size = std::sqrt(vpDot3(box, box)), node->alongU = lu >= lv;
  return true;
}

// Splits the net q in halves along u (or v) by de Casteljau's rule.
void vpNetSplit(const double* q, int nu, int nv, bool alongU, double* left, double* right) {
  const int n = alongU ? nu : nv, m = alongU ? nv : nu;
  const int step = alongU ? 4 : 4 * nu, across = alongU ? 4 * nu : 4;
  double b[kVpMaxOrder][4];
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

enum class VpSearch { kProven, kUnfinished, kMismatch };

// The nearest crossing of the ray in front of its origin on the span nets,
// proven, into hit (when nearer than it), and the nearest graze into
// grazeHit: the patches whose nets come within the tolerance of the ray
// are taken nearest bound first; each starts Newton steps from its middle
// on its span's net and is split while its bound lies before the nearest
// crossing. kUnfinished when the work bound ran out (the best found is
// kept), kMismatch when the blob's point at a hit is not the net's.
VpSearch vpNetSearch(const int32_t* blob, const VpNets& ns, const VpRay& r, VpHit* hit, VpHit* grazeHit) {
  const int nu = ns.nu, nv = ns.nv;
  const size_t per = static_cast<size_t>(4 * nu * nv);
  const double scale = ns.scale + std::sqrt(vpDot3(r.o, r.o)), tol = kVpHitTolerance * scale;
  std::priority_queue<VpNode, std::vector<VpNode>, VpNodeLater> heap;
  std::vector<double> pool;
  std::vector<size_t> freeSlots;
  for (size_t k = 0; k < ns.spans.size(); ++k) {
    VpNode node{0.0, 0.0, ns.spans[k].at, 0.0, 1.0, 0.0, 1.0, static_cast<uint32_t>(k), true, true};
    if (vpNetBounds(&ns.net[node.at], nu, nv, r, tol, &node)) heap.push(node);
  }
  // The nearest crossing and the nearest graze: span, local (s, t), point
  // and ray distance.
  struct Found {
    double t = HUGE_VAL, s = 0.0, tt = 0.0, x[3] = {};
    uint32_t span = 0;
  } crossing, graze;
  double& bestT = crossing.t;
  bool unfinished = false, grazeFailed = false;
  const auto take = [&](VpFound kind, uint32_t span, double s, double t, const double* x) {
    if (kind == VpFound::kNone) return;
    Found& f = kind == VpFound::kCrossing ? crossing : graze;
    const double D[3] = {x[0] - r.o[0], x[1] - r.o[1], x[2] - r.o[2]};
    const double along = vpDot3(r.d, D);
    if (along > r.front && along < f.t) {
      f.t = along, f.s = s, f.tt = t, f.span = span;
      std::copy(x, x + 3, f.x);
    }
  };
  for (int pops = 0; !heap.empty(); ++pops) {
    if (pops >= kVpMaxPops) {
      unfinished = true;
      break;
    }
    const VpNode n = heap.top();
    heap.pop();
    if (!(n.tmin < bestT - tol)) break;
    const double* spanNet = &ns.net[ns.spans[n.span].at];
    const auto eval = [&](double s, double t, double* x, double* xs, double* xt) {
      vpNetPoint(spanNet, nu, nv, s, t, x, xs, xt);
      return std::isfinite(x[0] + x[1] + x[2] + xs[0] + xs[1] + xs[2] + xt[0] + xt[1] + xt[2]);
    };
    double s = 0.5 * (n.s0 + n.s1), t = 0.5 * (n.t0 + n.t1), x[3];
    const VpFound found = vpNewton(eval, r, tol, &s, &t, x);
    take(found, n.span, s, t, x);
    const auto give = [&]() {
      if (!n.whole) freeSlots.push_back(n.at);
    };
    const bool narrowU = n.s1 - n.s0 < 1e-15, narrowV = n.t1 - n.t0 < 1e-15;
    if (n.size <= tol || (narrowU && narrowV)) {
      // A patch no larger than the tolerance: its middle grazes the ray
      // when it lies within twice the tolerance of it.
      s = 0.5 * (n.s0 + n.s1), t = 0.5 * (n.t0 + n.t1);
      double xs[3], xt[3];
      vpNetPoint(spanNet, nu, nv, s, t, x, xs, xt);
      const double D[3] = {x[0] - r.o[0], x[1] - r.o[1], x[2] - r.o[2]};
      if (std::hypot(vpDot3(r.e1, D), vpDot3(r.e2, D)) <= 2.0 * tol) take(VpFound::kGraze, n.span, s, t, x);
      give();
      continue;
    }
    if (freeSlots.size() < 2 && pool.size() + 2 * per > kVpMaxNetDoubles) {
      unfinished = true;
      give();
      continue;
    }
    size_t at[2];
    for (size_t& slot : at) {
      if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
      } else {
        slot = pool.size();
        pool.resize(pool.size() + per);
      }
    }
    const double* q = n.whole ? &ns.net[n.at] : &pool[n.at];
    const bool alongU = narrowV || (!narrowU && n.alongU);
    vpNetSplit(q, nu, nv, alongU, &pool[at[0]], &pool[at[1]]);
    give();
    for (int side = 0; side < 2; ++side) {
      VpNode c = n;
      c.at = at[side], c.whole = false;
      if (alongU) {
        const double mid = 0.5 * (n.s0 + n.s1);
        (side == 0 ? c.s1 : c.s0) = mid;
      } else {
        const double mid = 0.5 * (n.t0 + n.t1);
        (side == 0 ? c.t1 : c.t0) = mid;
      }
      if (vpNetBounds(&pool[c.at], nu, nv, r, tol, &c) && c.tmin < bestT - tol)
        heap.push(c);
      else
        freeSlots.push_back(c.at);
    }
  }
  // The blob's point at the parameters found must be the net's.
  const auto deliver = [&](const Found& f, VpHit* to) {
    if (!(f.t < to->t)) return true;
    const VpSpan& sp = ns.spans[f.span];
    double u = 0.0, v = 0.0;
    vpCallerParams(ns, sp.k0 + f.s * (sp.k1 - sp.k0), sp.l0 + f.tt * (sp.l1 - sp.l0), &u, &v);
    double w[SGM_SURFACE_RESULT_DOUBLES];
    int st = 0;
    SrfevlDbl(blob, u, v, 0, w, &st);
    if (st == 1) return false;
    for (int c = 0; c < 3; ++c)
      if (!(std::fabs(w[c] - f.x[c]) <= 1e-6 * scale)) return false;
    to->t = f.t, to->u = u, to->v = v, to->derivatives = false;
    std::copy(f.x, f.x + 3, to->point);
    return true;
  };
  if (!deliver(crossing, hit)) return VpSearch::kMismatch;
  if (!deliver(graze, grazeHit)) grazeFailed = true;
  return unfinished || grazeFailed ? VpSearch::kUnfinished : VpSearch::kProven;
}

// ---- Closed-form crossings of the analytic forms ------------------------------

constexpr double kVpTwoPi = 6.283185307179586476925;

// The length of (a, b), of values far from overflow.
double vpNorm2(double a, double b) { return std::sqrt(a * a + b * b); }

// A plane, cylinder, cone, sphere or torus shot at in its own frame: the
// form, its data, the placement (parent's then blob's) and its inverse, and
// per direction the line g = g0 + g1 s from the caller's square (after the
// orientation code) to the form's geometric coordinate (an angle where
// periodic).
struct VpAnalytic {
  int form = 0, code = 0;
  double data[6] = {};
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, shift[3] = {}, inv[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double g0[2] = {0.0, 0.0}, g1[2] = {1.0, 1.0};
  bool periodic[2] = {false, false};
};

// Reads a placement of words 6 to 17 into x -> a x + b, composed after
// (m, shift).
void vpComposePlacement(const int32_t* blob, VpAnalytic* a) {
  if (blob[GEOM_BLOB_TRANSFORM] == 0) return;
  double p[3][3], q[3], m[3][3], s[3];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) p[r][c] = vpReal(blob, GEOM_BLOB_MATRIX + 4 * r + c);
    q[r] = vpReal(blob, GEOM_BLOB_MATRIX + 4 * r + 3);
  }
  for (int r = 0; r < 3; ++r) {
    s[r] = q[r];
    for (int c = 0; c < 3; ++c) {
      m[r][c] = p[r][0] * a->m[0][c] + p[r][1] * a->m[1][c] + p[r][2] * a->m[2][c];
      s[r] += p[r][c] * a->shift[c];
    }
  }
  std::copy(&m[0][0], &m[0][0] + 9, &a->m[0][0]);
  std::copy(s, s + 3, a->shift);
}

// The analytic description of a blob whose base, or whose trimmed base's
// parent, is one of the five forms. False for other forms, data that do
// not fit, a placement that is singular and ranges that are empty.
bool vpBuildAnalytic(const int32_t* blob, VpAnalytic* a) {
  *a = VpAnalytic{};
  const int32_t* base = nullptr;
  if (GeomEvalBaseSurface(blob, &base) != 0 || base == nullptr) return false;
  a->code = blob[GEOM_BLOB_DIRECTION];
  if (a->code < 0 || a->code > 7) return false;
  const int32_t* form = base;
  // s -> the form's parameter: lines (p0 + p1 s) per direction.
  double p0[2] = {vpReal(blob, 18), vpReal(blob, 20)}, p1[2] = {vpReal(blob, 19) - p0[0], vpReal(blob, 21) - p0[1]};
  if (base[0] == SGM_SURFACE_FORM_TRIMMED) {
    if (!SgmTrimmedParentFits(base)) return false;
    const int32_t* data = base + base[5] - 1;
    form = data + data[1] - 1;
    const int32_t* own = nullptr;
    if (form[GEOM_BLOB_DIRECTION] != 0 || GeomEvalBaseSurface(form, &own) != 0 || own != form) return false;
    const double w0[2] = {vpReal(data, 2), vpReal(data, 4)}, w1[2] = {vpReal(data, 3), vpReal(data, 5)};
    const double r0[2] = {vpReal(form, 18), vpReal(form, 20)}, r1[2] = {vpReal(form, 19), vpReal(form, 21)};
    for (int k = 0; k < 2; ++k) {
      // The window may leave the parent's square only where the parent
      // wraps: elsewhere its evaluation clamps.
      const double x = w0[k] + (w1[k] - w0[k]) * p0[k], y = w0[k] + (w1[k] - w0[k]) * (p0[k] + p1[k]);
      if ((std::min(x, y) < 0.0 || std::max(x, y) > 1.0) && form[GEOM_SURFACE_CLOSED_U + k] != 1) return false;
      const double b0 = w0[k] + (w1[k] - w0[k]) * p0[k], b1 = (w1[k] - w0[k]) * p1[k];
      p0[k] = r0[k] + (r1[k] - r0[k]) * b0, p1[k] = (r1[k] - r0[k]) * b1;
    }
    vpComposePlacement(form, a);
  }
  a->form = form[0];
  if (a->form != SGM_SURFACE_FORM_PLANE && a->form != SGM_SURFACE_FORM_CYLINDER && a->form != SGM_SURFACE_FORM_CONE &&
      a->form != SGM_SURFACE_FORM_SPHERE && a->form != SGM_SURFACE_FORM_TORUS)
    return false;
  if (!SgmSurfaceFormDataFits(form)) return false;
  const long long words = form[1], head = form[5];
  const int need = a->form == SGM_SURFACE_FORM_TORUS ? 6 : (a->form == SGM_SURFACE_FORM_PLANE ? 0 : 1);
  if (head < 2 || head - 1 + need > words) return false;
  for (int k = 0; k < need; ++k) a->data[k] = vpReal(form + head - 1, k);
  vpComposePlacement(blob, a);
  const auto& m = a->m;
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (!(std::fabs(det) > 1e-30) || !std::isfinite(det)) return false;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      a->inv[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
    }
  for (int k = 0; k < 2; ++k) a->g0[k] = p0[k], a->g1[k] = p1[k];
  if (a->form == SGM_SURFACE_FORM_TORUS)
    for (int k = 0; k < 2; ++k) {
      const double f0 = a->data[2 + 2 * k], f1 = a->data[3 + 2 * k] - f0;
      a->g0[k] = f0 + f1 * p0[k], a->g1[k] = f1 * p1[k];
    }
  a->periodic[0] = a->form != SGM_SURFACE_FORM_PLANE;
  a->periodic[1] = a->form == SGM_SURFACE_FORM_SPHERE || a->form == SGM_SURFACE_FORM_TORUS;
  for (int k = 0; k < 2; ++k)
    if (!(std::fabs(a->g1[k]) > 0.0) || !std::isfinite(a->g0[k] + a->g1[k])) return false;
  for (double x : a->data)
    if (!std::isfinite(x)) return false;
  return true;
}

// The parameter s in [0, 1] (within 1e-9, then held to it) of a geometric
// coordinate g in one direction: any whole turn of a periodic one. With
// `nearest`, the end nearer round the circle when none fits.
bool vpToUnit(const VpAnalytic& a, int k, double g, bool nearest, double* s) {
  const double g0 = a.g0[k], g1 = a.g1[k];
  double x = (g - g0) / g1;
  if (a.periodic[k]) {
    const double turn = kVpTwoPi / std::fabs(g1);
    if (x < 0.0) x += turn * std::ceil(-x / turn - 1e-12);
    if (x > 1.0) {
      const double back = x - turn * std::ceil((x - 1.0) / turn - 1e-12);
      if (back >= -1e-9) x = back;
    }
    if (!(x >= -1e-9 && x <= 1.0 + 1e-9) && nearest) {
      const double over = x - 1.0, under = turn - x;
      x = over <= under ? 1.0 : 0.0;
    }
  }
  if (!std::isfinite(x)) return false;
  if (!(x >= -1e-9 && x <= 1.0 + 1e-9) && !nearest) return false;
  *s = std::clamp(x, 0.0, 1.0);
  return true;
}

// The caller's (u, v) of a point x of the form in its own frame: the first
// of its preimages that lies on the caller's square (with `nearest`, the
// nearest point of the square to the first when none does). A coordinate
// left free (on an axis) takes the middle.
bool vpAnalyticParams(const VpAnalytic& a, const double* x, bool nearest, double* u, double* v) {
  struct Pre {
    double g[2];
    bool free[2];
  } pre[2] = {};
  int n = 1;
  const double rad = vpNorm2(x[0], x[1]);
  switch (a.form) {
    case SGM_SURFACE_FORM_PLANE:
      pre[0] = {{x[0], x[1]}, {false, false}};
      break;
    case SGM_SURFACE_FORM_CYLINDER: {
      const double r = a.data[0];
      pre[0] = {{std::atan2(x[1] / r, x[0] / r), x[2]}, {rad == 0.0, false}};
      break;
    }
    case SGM_SURFACE_FORM_CONE: {
      const double kz = a.data[0] * x[2];
      pre[0] = {{kz != 0.0 ? std::atan2(x[1] / kz, x[0] / kz) : 0.0, x[2]}, {kz == 0.0 || rad == 0.0, false}};
      break;
    }
    case SGM_SURFACE_FORM_SPHERE: {
      const double r = a.data[0], y[3] = {x[0] / r, x[1] / r, x[2] / r};
      const double lat = std::atan2(y[2], vpNorm2(y[0], y[1])), lon = std::atan2(y[1], y[0]);
      pre[0] = {{lon, lat}, {rad == 0.0, false}};
      pre[1] = {{lon + 0.5 * kVpTwoPi, 0.5 * kVpTwoPi - lat}, {rad == 0.0, false}};
      n = 2;
      break;
    }
    case SGM_SURFACE_FORM_TORUS: {
      const double big = a.data[0], r = a.data[1];
      n = 0;
      for (double sign : {1.0, -1.0}) {
        const double rho = sign * rad;
        pre[n++] = {{std::atan2(sign * x[1], sign * x[0]), std::atan2(x[2] / r, (rho - big) / r)}, {rad == 0.0, false}};
      }
      // The preimage whose tube circle passes nearer the point first; the
      // other only when as near (a torus whose tube reaches its axis).
      const double e0 = std::fabs(vpNorm2(rad - big, x[2]) - std::fabs(r));
      const double e1 = std::fabs(vpNorm2(-rad - big, x[2]) - std::fabs(r));
      if (e1 < e0) std::swap(pre[0], pre[1]);
      if (std::fabs(e1 - e0) > 1e-9 * (std::fabs(big) + std::fabs(r))) n = 1;
      break;
    }
    default:
      return false;
  }
  for (int pass = 0; pass < (nearest ? 2 : 1); ++pass)
    for (int i = 0; i < n; ++i) {
      double st[2];
      bool ok = true;
      for (int k = 0; k < 2 && ok; ++k) {
        if (pre[i].free[k])
          st[k] = 0.5;
        else
          ok = vpToUnit(a, k, pre[i].g[k], pass == 1, &st[k]);
      }
      if (!ok) continue;
      PatchOrientationUnmap(a.code, st[0], st[1], u, v);
      *u = std::clamp(*u, 0.0, 1.0), *v = std::clamp(*v, 0.0, 1.0);
      return true;
    }
  return false;
}

// The polynomial c of degree n (c[0] the constant) at x.
double vpPolyValue(const double* c, int n, double x) {
  double y = c[n];
  for (int k = n - 1; k >= 0; --k) y = y * x + c[k];
  return y;
}

// A root of the polynomial c in [lo, hi], where it changes sign, by
// bisection to the last bit.
double vpBisect(const double* c, int n, double lo, double hi) {
  double flo = vpPolyValue(c, n, lo);
  for (int it = 0; it < 200; ++it) {
    const double mid = 0.5 * (lo + hi);
    if (!(mid > lo && mid < hi)) break;
    const double fm = vpPolyValue(c, n, mid);
    if (fm == 0.0) return mid;
    if ((fm < 0.0) == (flo < 0.0))
      lo = mid, flo = fm;
    else
      hi = mid;
  }
  return 0.5 * (lo + hi);
}

// The real roots of the polynomial c of degree n (2 to 4) in [lo, hi],
// ascending, and the roots of its derivative there: between critical
// points the polynomial is monotone, so each piece holds at most one root.
// Up to five values in a fixed array.
struct VpRoots {
  double x[5] = {};
  int n = 0;
  void push(double v) {
    if (n < 5) x[n++] = v;
  }
  const double* begin() const { return x; }
  const double* end() const { return x + n; }
};

void vpPolyRoots(const double* c, int n, double lo, double hi, VpRoots* roots, VpRoots* critical) {
  double d[4];
  for (int k = 1; k <= n; ++k) d[k - 1] = k * c[k];
  VpRoots crit, dummy;
  if (n - 1 == 1) {
    if (d[1] != 0.0) {
      const double x = -d[0] / d[1];
      if (x > lo && x < hi) crit.push(x);
    }
  } else if (n - 1 >= 2) {
    vpPolyRoots(d, n - 1, lo, hi, &crit, &dummy);
  }
  double cuts[6];
  int m = 0;
  cuts[m++] = lo;
  for (double x : crit) cuts[m++] = x;
  cuts[m++] = hi;
  roots->n = 0;
  for (int k = 0; k + 1 < m; ++k) {
    const double fa = vpPolyValue(c, n, cuts[k]), fb = vpPolyValue(c, n, cuts[k + 1]);
    if (fa == 0.0) {
      if (roots->n == 0 || roots->x[roots->n - 1] != cuts[k]) roots->push(cuts[k]);
    } else if ((fa < 0.0) != (fb < 0.0) && fb != 0.0) {
      roots->push(vpBisect(c, n, cuts[k], cuts[k + 1]));
    }
  }
  if (vpPolyValue(c, n, hi) == 0.0) roots->push(hi);
  *critical = crit;
}

// The nearest crossing (into hit) and graze (into grazeHit) of the ray in
// front of its origin on an analytic form, in closed form: the ray is taken
// into the form's frame (its parameter kept), its crossings with the whole
// form solved (a quadric's quadratic; a torus's quartic, whose roots are
// isolated between the roots of its derivatives), and the nearest that
// lies on the caller's square is the hit, its parameters checked by
// evaluating the blob there. A graze: the form's point nearest a critical
// point of the ray's equation, or the square's nearest point to a crossing
// off it, within the tolerance of the ray. kMismatch when the blob's point
// is not the form's or the ray lies in a plane or cone.
VpSearch vpAnalyticSearch(const int32_t* blob, const VpAnalytic& a, const VpRay& r, VpHit* hit, VpHit* grazeHit) {
  double o[3], d[3];
  for (int i = 0; i < 3; ++i) {
    o[i] = 0.0, d[i] = 0.0;
    for (int c = 0; c < 3; ++c) o[i] += a.inv[i][c] * (r.o[c] - a.shift[c]), d[i] += a.inv[i][c] * r.d[c];
  }
  const double len = std::sqrt(vpDot3(d, d));
  if (!(len > 0.0) || !std::isfinite(len + vpDot3(o, o))) return VpSearch::kMismatch;
  // The local ray as c + sigma e, c its point nearest the form's origin
  // and e unit: world ray distance tc + sigma / len.
  double e[3], c[3];
  for (int i = 0; i < 3; ++i) e[i] = d[i] / len;
  const double tc = -vpDot3(o, d) / (len * len);
  for (int i = 0; i < 3; ++i) c[i] = o[i] + tc * d[i];
  const double c2 = vpDot3(c, c);
  double poly[5] = {};
  int degree = 2;
  double lo = -HUGE_VAL, hi = HUGE_VAL;
  switch (a.form) {
    case SGM_SURFACE_FORM_PLANE:
      poly[0] = c[2], poly[1] = e[2], degree = 1;
      break;
    case SGM_SURFACE_FORM_CYLINDER:
      poly[2] = e[0] * e[0] + e[1] * e[1], poly[1] = 2.0 * (c[0] * e[0] + c[1] * e[1]);
      poly[0] = c[0] * c[0] + c[1] * c[1] - a.data[0] * a.data[0];
      break;
    case SGM_SURFACE_FORM_CONE: {
      const double k2 = a.data[0] * a.data[0];
      poly[2] = e[0] * e[0] + e[1] * e[1] - k2 * e[2] * e[2];
      poly[1] = 2.0 * (c[0] * e[0] + c[1] * e[1] - k2 * c[2] * e[2]);
      poly[0] = c[0] * c[0] + c[1] * c[1] - k2 * c[2] * c[2];
      break;
    }
    case SGM_SURFACE_FORM_SPHERE:
      poly[2] = 1.0, poly[0] = c2 - a.data[0] * a.data[0];
      break;
    case SGM_SURFACE_FORM_TORUS: {
      const double big = a.data[0], rr = a.data[1], K = c2 + big * big - rr * rr, f = 4.0 * big * big;
      poly[4] = 1.0;
      poly[2] = 2.0 * K - f * (e[0] * e[0] + e[1] * e[1]);
      poly[1] = -2.0 * f * (c[0] * e[0] + c[1] * e[1]);
      poly[0] = K * K - f * (c[0] * c[0] + c[1] * c[1]);
      degree = 4;
      const double outer = (std::fabs(big) + std::fabs(rr)) * (1.0 + 1e-6) + 1e-9;
      if (c2 > outer * outer) return VpSearch::kProven;
      hi = std::sqrt(outer * outer - c2), lo = -hi;
      break;
    }
    default:
      return VpSearch::kMismatch;
  }
  VpRoots roots, critical;
  if (degree == 4) {
    vpPolyRoots(poly, 4, lo, hi, &roots, &critical);
  } else {
    // The quadratic (or line) by the stable formula; its vertex is the
    // critical point.
    const double A = degree == 2 ? poly[2] : 0.0, B = 0.5 * poly[1], C = poly[0];
    const double size = std::fabs(A) + std::fabs(B) + std::fabs(C);
    if (std::fabs(A) <= 1e-14 * size) {
      // A ray along a plane or a cone's line, off it, meets it nowhere.
      if (std::fabs(B) <= 1e-14 * size)
        return std::fabs(C) > 1e-9 * (1.0 + c2) ? VpSearch::kProven : VpSearch::kMismatch;
      roots.push(-C / (2.0 * B));
      if (degree == 2 && A != 0.0) critical.push(-B / A);
    } else {
      const double disc = B * B - A * C;
      critical.push(-B / A);
      if (disc >= 0.0) {
        const double q = -(B + std::copysign(std::sqrt(disc), B));
        const double x1 = q / A, x2 = q != 0.0 ? C / q : x1;
        roots.push(std::min(x1, x2)), roots.push(std::max(x1, x2));
      }
    }
  }
  const double scale = 1.0 + std::sqrt(vpDot3(r.o, r.o));
  // The blob's point at (u, v): its world point and ray distance, or false.
  double w[SGM_SURFACE_RESULT_DOUBLES];
  const auto at = [&](double u, double v, double* x, double* along, double* off) {
    int st = 0;
    SrfevlDbl(blob, u, v, 1, w, &st);
    if (st == 1) return false;
    const double D[3] = {w[0] - r.o[0], w[1] - r.o[1], w[2] - r.o[2]};
    *along = vpDot3(r.d, D);
    *off = vpNorm2(vpDot3(r.e1, D), vpDot3(r.e2, D));
    std::copy(w, w + 3, x);
    return true;
  };
  const auto graze = [&](const double* local) {
    double u = 0.0, v = 0.0, x[3], along = 0.0, off = 0.0;
    if (!vpAnalyticParams(a, local, true, &u, &v) || !at(u, v, x, &along, &off)) return;
    const double tol = kVpHitTolerance * (scale + std::sqrt(vpDot3(x, x)));
    if (off <= tol && along > r.front && along < grazeHit->t) {
      grazeHit->t = along, grazeHit->u = u, grazeHit->v = v, grazeHit->derivatives = true;
      std::copy(w + 6, w + 9, grazeHit->su), std::copy(w + 9, w + 12, grazeHit->sv);
      std::copy(x, x + 3, grazeHit->point);
    }
  };
  // Roots ascend in sigma and so along the ray.
  std::sort(roots.x, roots.x + roots.n);
  double offPoints[4][3];
  int offSquare = 0;
  for (double sg : roots) {
    const double t = tc + sg / len;
    if (!(t > r.front) || !std::isfinite(t)) continue;
    if (!(t < hit->t + 1e-6 * scale)) break;
    const double local[3] = {c[0] + sg * e[0], c[1] + sg * e[1], c[2] + sg * e[2]};
    double u = 0.0, v = 0.0;
    if (!vpAnalyticParams(a, local, false, &u, &v)) {
      if (offSquare < 4) std::copy(local, local + 3, offPoints[offSquare++]);
      continue;
    }
    double x[3], along = 0.0, off = 0.0;
    if (!at(u, v, x, &along, &off)) return VpSearch::kMismatch;
    const double D[3] = {x[0] - r.o[0] - t * r.d[0], x[1] - r.o[1] - t * r.d[1], x[2] - r.o[2] - t * r.d[2]};
    if (!(std::sqrt(vpDot3(D, D)) <= 1e-6 * (scale + std::sqrt(vpDot3(x, x))))) return VpSearch::kMismatch;
    if (along > r.front && along < hit->t) {
      hit->t = along, hit->u = u, hit->v = v, hit->derivatives = true;
      std::copy(w + 6, w + 9, hit->su), std::copy(w + 9, w + 12, hit->sv);
      std::copy(x, x + 3, hit->point);
    }
    break;
  }
  // A graze counts only when no surface is crossed.
  if (hit->t < HUGE_VAL) return VpSearch::kProven;
  for (int k = 0; k < offSquare; ++k) graze(offPoints[k]);
  for (double sg : critical) {
    const double local[3] = {c[0] + sg * e[0], c[1] + sg * e[1], c[2] + sg * e[2]};
    graze(local);
  }
  return VpSearch::kProven;
}

// The parameter lines of the dense search: 17 even values each way and
// every joint of the surface's definition (knots, patch borders) on the
// caller's square.
void vpDenseLines(const int32_t* blob, std::vector<double>* us, std::vector<double>* vs) {
  us->clear(), vs->clear();
  for (int i = 0; i <= kVpDenseLines; ++i)
    us->push_back(static_cast<double>(i) / kVpDenseLines), vs->push_back(static_cast<double>(i) / kVpDenseLines);
  const int32_t* base = nullptr;
  std::vector<double> js, jt;
  double gap = 0.0;
  const int code = blob[GEOM_BLOB_DIRECTION];
  if (GeomEvalBaseSurface(blob, &base) == 0 && base != nullptr && code >= 0 && code <= 7 &&
      GeomSurfacePatchJoints(base, &js, &jt, &gap)) {
    const double a0 = vpReal(blob, 18), a1 = vpReal(blob, 19), b0 = vpReal(blob, 20), b1 = vpReal(blob, 21);
    const auto add = [&](double s, double t0, double t1, bool first) {
      if (!(s > 0.0 && s < 1.0)) return;
      double u0 = 0.0, v0 = 0.0, u1 = 0.0, v1 = 0.0;
      if (first)
        PatchOrientationUnmap(code, s, t0, &u0, &v0), PatchOrientationUnmap(code, s, t1, &u1, &v1);
      else
        PatchOrientationUnmap(code, t0, s, &u0, &v0), PatchOrientationUnmap(code, t1, s, &u1, &v1);
      if (u0 == u1)
        us->push_back(u0);
      else
        vs->push_back(v0);
    };
    if (a1 != a0)
      for (double S : js) add((S - a0) / (a1 - a0), 0.25, 0.75, true);
    if (b1 != b0)
      for (double T : jt) add((T - b0) / (b1 - b0), 0.25, 0.75, false);
  }
  for (std::vector<double>* l : {us, vs}) {
    std::sort(l->begin(), l->end());
    l->erase(std::unique(l->begin(), l->end()), l->end());
  }
}

// The dense grid of a surface without span nets: its parameter lines, the
// points where they cross (ok where the surface evaluates there), and for
// each cell a ball about the middle of its corners holding them with a
// quarter of the cell's longest side to spare (radius -1 when a corner does
// not evaluate); scale: 1 + the largest coordinate.
// Blocks of up to 4 x 4 cells carry a ball holding their cells' balls
// (radius -1 when one of them has none).
struct VpGrid {
  std::vector<double> us, vs, pts, ball, block;
  std::vector<char> ok;
  double scale = 1.0;
};

constexpr size_t kVpBlock = 4;

void vpBuildGrid(const int32_t* blob, VpGrid* g) {
  vpDenseLines(blob, &g->us, &g->vs);
  const size_t nu = g->us.size(), nv = g->vs.size();
  g->pts.assign(3 * nu * nv, 0.0);
  g->ok.assign(nu * nv, 0);
  g->ball.assign(4 * (nu - 1) * (nv - 1), -1.0);
  g->scale = 1.0;
  for (size_t j = 0; j < nv; ++j)
    for (size_t i = 0; i < nu; ++i) {
      double w[SGM_SURFACE_RESULT_DOUBLES];
      int st = 0;
      SrfevlDbl(blob, g->us[i], g->vs[j], 0, w, &st);
      const size_t k = j * nu + i;
      g->ok[k] = st != 1;
      if (g->ok[k]) {
        std::copy(w, w + 3, &g->pts[3 * k]);
        g->scale = std::max(g->scale, 1.0 + std::max({std::fabs(w[0]), std::fabs(w[1]), std::fabs(w[2])}));
      }
    }
  for (size_t j = 0; j + 1 < nv; ++j)
    for (size_t i = 0; i + 1 < nu; ++i) {
      const size_t corner[4] = {j * nu + i, j * nu + i + 1, (j + 1) * nu + i, (j + 1) * nu + i + 1};
      double* ball = &g->ball[4 * (j * (nu - 1) + i)];
      if (!(g->ok[corner[0]] && g->ok[corner[1]] && g->ok[corner[2]] && g->ok[corner[3]])) continue;
      double side = 0.0, mid[3] = {0.0, 0.0, 0.0}, radius = 0.0;
      for (int a = 0; a < 4; ++a) {
        const double* p = &g->pts[3 * corner[a]];
        for (int c = 0; c < 3; ++c) mid[c] += 0.25 * p[c];
        for (int b = a + 1; b < 4; ++b) {
          const double* q = &g->pts[3 * corner[b]];
          const double e[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
          side = std::max(side, std::sqrt(vpDot3(e, e)));
        }
      }
      for (size_t k : corner) {
        const double* p = &g->pts[3 * k];
        const double e[3] = {p[0] - mid[0], p[1] - mid[1], p[2] - mid[2]};
        radius = std::max(radius, std::sqrt(vpDot3(e, e)));
      }
      std::copy(mid, mid + 3, ball);
      ball[3] = radius + 0.25 * side;
    }
  const size_t cu = nu - 1, cv = nv - 1, bu = (cu + kVpBlock - 1) / kVpBlock, bv = (cv + kVpBlock - 1) / kVpBlock;
  g->block.assign(4 * bu * bv, -1.0);
  for (size_t bj = 0; bj < bv; ++bj)
    for (size_t bi = 0; bi < bu; ++bi) {
      double mid[3] = {0.0, 0.0, 0.0}, radius = 0.0;
      int cells = 0;
      bool whole = true;
      for (size_t j = bj * kVpBlock; j < std::min(cv, (bj + 1) * kVpBlock); ++j)
        for (size_t i = bi * kVpBlock; i < std::min(cu, (bi + 1) * kVpBlock); ++i) {
          const double* ball = &g->ball[4 * (j * cu + i)];
          whole = whole && ball[3] >= 0.0;
          for (int c = 0; c < 3; ++c) mid[c] += ball[c];
          ++cells;
        }
      if (!whole) continue;
      for (double& c : mid) c /= cells;
      for (size_t j = bj * kVpBlock; j < std::min(cv, (bj + 1) * kVpBlock); ++j)
        for (size_t i = bi * kVpBlock; i < std::min(cu, (bi + 1) * kVpBlock); ++i) {
          const double* ball = &g->ball[4 * (j * cu + i)];
          const double e[3] = {ball[0] - mid[0], ball[1] - mid[1], ball[2] - mid[2]};
          radius = std::max(radius, std::sqrt(vpDot3(e, e)) + ball[3]);
        }
      double* block = &g->block[4 * (bj * bu + bi)];
      std::copy(mid, mid + 3, block);
      block[3] = radius;
    }
}

// The nearest crossing (into hit) and graze (into grazeHit) of the ray in
// front of its origin on a surface without span nets: every cell of the
// grid whose ball reaches the ray starts Newton steps from its middle,
// nearest ball first; a cell with a corner that does not evaluate always
// does.
void vpDenseSearch(const int32_t* blob, const VpGrid& g, const VpRay& r, VpHit* hit, VpHit* grazeHit) {
  const size_t nu = g.us.size(), nv = g.vs.size();
  const double tol = kVpHitTolerance * std::max(g.scale, 1.0 + std::sqrt(vpDot3(r.o, r.o)));
  struct Cell {
    double tmin;
    size_t i, j;
  };
  // The ray distance from which a ball may reach the ray; HUGE_VAL when it
  // does not.
  const auto reaches = [&](const double* ball) {
    const double D[3] = {ball[0] - r.o[0], ball[1] - r.o[1], ball[2] - r.o[2]};
    const double along = vpDot3(r.d, D), reach = ball[3] + tol;
    if (vpDot3(D, D) - along * along > reach * reach || !(along + reach > r.front)) return HUGE_VAL;
    return along - reach;
  };
  thread_local std::vector<Cell> cells;
  cells.clear();
  const size_t cu = nu - 1, cv = nv - 1, bu = (cu + kVpBlock - 1) / kVpBlock, bv = (cv + kVpBlock - 1) / kVpBlock;
  for (size_t bj = 0; bj < bv; ++bj)
    for (size_t bi = 0; bi < bu; ++bi) {
      const double* block = &g.block[4 * (bj * bu + bi)];
      if (block[3] >= 0.0 && reaches(block) == HUGE_VAL) continue;
      for (size_t j = bj * kVpBlock; j < std::min(cv, (bj + 1) * kVpBlock); ++j)
        for (size_t i = bi * kVpBlock; i < std::min(cu, (bi + 1) * kVpBlock); ++i) {
          const double* ball = &g.ball[4 * (j * cu + i)];
          const double from = ball[3] < 0.0 ? -HUGE_VAL : reaches(ball);
          if (from < HUGE_VAL) cells.push_back({from, i, j});
        }
    }
  std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) { return a.tmin < b.tmin; });
  const auto eval = [&](double s, double t, double* x, double* xs, double* xt) {
    double w[SGM_SURFACE_RESULT_DOUBLES];
    int st = 0;
    SrfevlDbl(blob, s, t, 1, w, &st);
    if (st == 1) return false;
    for (int c = 0; c < 3; ++c) x[c] = w[c], xs[c] = w[6 + c], xt[c] = w[9 + c];
    return true;
  };
  for (const Cell& c : cells) {
    if (!(c.tmin < hit->t)) break;
    double s = 0.5 * (g.us[c.i] + g.us[c.i + 1]), t = 0.5 * (g.vs[c.j] + g.vs[c.j + 1]), x[3];
    const VpFound kind = vpNewton(eval, r, tol, &s, &t, x);
    if (kind == VpFound::kNone) continue;
    VpHit* to = kind == VpFound::kCrossing ? hit : grazeHit;
    const double D[3] = {x[0] - r.o[0], x[1] - r.o[1], x[2] - r.o[2]};
    const double along = vpDot3(r.d, D);
    if (along > r.front && along < to->t) {
      to->t = along, to->u = s, to->v = t, to->derivatives = false;
      std::copy(x, x + 3, to->point);
    }
  }
}

// What the search keeps of a surface: its words, its span nets (netsOk) or
// else its dense grid, built when first asked for.
struct VpSurfaceData {
  std::vector<int32_t> words;
  bool netsOk = false, gridBuilt = false, analyticOk = false;
  VpAnalytic analytic;
  VpNets nets;
  VpGrid grid;
};

// The search data of a blob: those of the last four blobs shot at are kept
// by their words; a blob that refers to another (whose words may change
// apart from its own) gets fresh data in `scratch`. Valid until the next
// call.
VpSurfaceData* vpSurfaceData(const int32_t* blob, VpSurfaceData* scratch) {
  const int32_t* base = nullptr;
  const long long len = blob[GEOM_BLOB_LENGTH];
  if (len < GEOM_SURFACE_BODY || len > (1LL << 26) || GeomEvalBaseSurface(blob, &base) != 0 || base != blob) {
    scratch->words.clear(), scratch->gridBuilt = false;
    scratch->analyticOk = vpBuildAnalytic(blob, &scratch->analytic);
    scratch->netsOk = !scratch->analyticOk && vpBuildNets(blob, &scratch->nets);
    return scratch;
  }
  thread_local std::vector<VpSurfaceData> kept;
  for (size_t k = 0; k < kept.size(); ++k)
    if (static_cast<long long>(kept[k].words.size()) == len && std::equal(blob, blob + len, kept[k].words.begin())) {
      std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(k),
                  kept.begin() + static_cast<std::ptrdiff_t>(k) + 1);
      return &kept[0];
    }
  if (kept.size() >= 4) kept.pop_back();
  kept.insert(kept.begin(), VpSurfaceData{});
  VpSurfaceData& d = kept[0];
  d.words.assign(blob, blob + len);
  d.analyticOk = vpBuildAnalytic(blob, &d.analytic);
  d.netsOk = !d.analyticOk && vpBuildNets(blob, &d.nets);
  return &d;
}

void vpProjectAlongVector(float* P, const float* d, int32_t* blob, float* u, float* v, float* point, int* status,
                          bool trimTest) {
  *status = 1;
  double origin[SGM_SURFACE_RESULT_DOUBLES];
  int evalStatus = 0;
  SrfevlDbl(blob, 0.0, 0.0, 0, origin, &evalStatus);
  if (evalStatus == 1) return;
  const float O[3] = {static_cast<float>(origin[0]), static_cast<float>(origin[1]), static_cast<float>(origin[2])};
  float savedP[3];
  std::memcpy(savedP, P, sizeof savedP);
  // The placement moved so that the surface passes through the origin at
  // (0, 0).
  const int32_t savedFlag = blob[GEOM_BLOB_TRANSFORM];
  int32_t savedMatrix[12];
  std::memcpy(savedMatrix, blob + GEOM_BLOB_MATRIX, sizeof savedMatrix);
  if (savedFlag == 0) {
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    GeomBlobSetReals(blob, GEOM_BLOB_MATRIX, identity, 12);
    blob[GEOM_BLOB_TRANSFORM] = 1;
  }
  for (int c = 0; c < 3; ++c) {
    const int word = GEOM_BLOB_MATRIX + 4 * c + 3;
    GeomBlobSetReal(blob, word, GeomBlobReal(blob, word) - O[c]);
    P[c] -= O[c];
  }
  const int one = 1, index = 1, max = 2;
  float samples[7 * kVpSamples], box[6];
  TRIM_SURFACE_GRID_CLASSIFY(&one, blob, &one, samples, box);
  for (int c = 0; c < 3; ++c) P[c] -= 10.0f * d[c];
  float origin3[3] = {P[0], P[1], P[2]}, dir[3] = {d[0], d[1], d[2]}, hits[6];
  int count = 0;
  TRIM_SURFACE_GRID_EVAL(&one, blob, &index, origin3, dir, &max, samples, box, &count, hits, u, v);
  if (count == 2) {
    *status = 0;
    if (trimTest && SgmBlobIsTrimmed(blob) == 1 &&
        GeomBuildClassifyUvOnSurface(blob, static_cast<double>(*u), static_cast<double>(*v)) < 0)
      *status = 2;
    for (int c = 0; c < 3; ++c) point[c] = hits[3 + c] + O[c];
  }
  std::memcpy(P, savedP, sizeof savedP);
  std::memcpy(blob + GEOM_BLOB_MATRIX, savedMatrix, sizeof savedMatrix);
  blob[GEOM_BLOB_TRANSFORM] = savedFlag;
}

}  // namespace

void TRIM_SURFACE_GRID_CLASSIFY(const int* n, const int32_t* surface, const int* /*ignored*/, float* samples,
                                float* boxes) {
  for (int slot = 0; slot < *n; ++slot) {
    float* box = boxes + 6 * slot;
    double lo[3] = {kVpFar, kVpFar, kVpFar}, hi[3] = {-kVpFar, -kVpFar, -kVpFar};
    for (int a = 0; a < 5; ++a)
      for (int b = 0; b < 5; ++b) {
        double u = kVpGrid[a], v = kVpGrid[b];
        GeomBuildTrimUvInOutOn(1, surface, kVpGrid[a], kVpGrid[b], 1e-5, &u, &v);
        double r[SGM_SURFACE_RESULT_DOUBLES] = {};
        int status = 0;
        SrfevlDbl(surface, u, v, 1, r, &status);
        float* rec = samples + 7 * (kVpSamples * slot + 5 * a + b);
        for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], r[c]), hi[c] = std::max(hi[c], r[c]);
        const double len = std::max(std::sqrt(vpDot3(r + 3, r + 3)), 1e-9);
        for (int c = 0; c < 3; ++c) {
          rec[c] = static_cast<float>(r[c]);
          rec[3 + c] = status == 2 ? (c == 2 ? 0.0001f : 0.0f) : static_cast<float>(r[3 + c] / len);
        }
        const double s2 = vpDot3(r + 6, r + 6) + vpDot3(r + 9, r + 9) + 2.0 * vpDot3(r + 6, r + 9);
        rec[6] = static_cast<float>(0.16 * std::sqrt(std::max(0.0, s2)));
      }
    for (int c = 0; c < 3; ++c) {
      const double grow = 0.025 * (hi[c] - lo[c]);
      box[c] = static_cast<float>(lo[c] - grow), box[3 + c] = static_cast<float>(hi[c] + grow);
    }
  }
}

void TRIM_SURFACE_GRID_EVAL(const int* n, const int32_t* store, const int* index, float* origin, float* direction,
                            const int* max, const float* samples, const float* boxes, int* count, float* hits, float* u,
                            float* v) {
  *count = 1;
  std::copy(origin, origin + 3, hits);
  const int surfaces = *n;
  if (surfaces < 1) return;
  double o[3] = {origin[0], origin[1], origin[2]}, d[3] = {direction[0], direction[1], direction[2]};
  const double length = std::sqrt(vpDot3(d, d));
  if (!(length > 1e-20) || !std::isfinite(length) || !std::isfinite(vpDot3(o, o))) return;
  for (double& c : d) c /= length;
  const bool closedU = store[GEOM_SURFACE_CLOSED_U] == 1, closedV = store[GEOM_SURFACE_CLOSED_V] == 1;
  const int records = kVpSamples * surfaces, wanted = 2, allBlocks = 1;
  thread_local std::vector<char> tried, proven;
  tried.assign(static_cast<size_t>(surfaces), 0);
  thread_local VpSurfaceData scratch;
  while (*count < *max) {
    VpShot shot;
    // Every surface is searched whole for the nearest hit, over its span
    // nets where it has them, else from every cell of a dense grid over its
    // joints.
    const VpRay ray = vpRay(o, d);
    VpHit best, graze;
    int bestSurface = -1, grazeSurface = -1;
    proven.assign(static_cast<size_t>(surfaces), 0);
    for (int g = 0; g < surfaces; ++g) {
      const int32_t* blob = store + index[g] - 1;
      VpSurfaceData* data = vpSurfaceData(blob, &scratch);
      const double before = best.t, grazeBefore = graze.t;
      VpSearch result = VpSearch::kMismatch;
      if (data->analyticOk)
        result = vpAnalyticSearch(blob, data->analytic, ray, &best, &graze);
      else if (data->netsOk)
        result = vpNetSearch(blob, data->nets, ray, &best, &graze);
      if (result == VpSearch::kMismatch) {
        data->netsOk = false;
        if (!data->gridBuilt) vpBuildGrid(blob, &data->grid), data->gridBuilt = true;
        vpDenseSearch(blob, data->grid, ray, &best, &graze);
      }
      proven[static_cast<size_t>(g)] = result == VpSearch::kProven;
      if (best.t < before) bestSurface = g;
      if (graze.t < grazeBefore) grazeSurface = g;
    }
    // A point where the ray only passes within the tolerance of a surface
    // is its hit when it crosses none.
    if (bestSurface < 0 && grazeSurface >= 0) best = graze, bestSurface = grazeSurface;
    if (bestSurface >= 0) {
      const int32_t* blob = store + index[bestSurface] - 1;
      double r[SGM_SURFACE_RESULT_DOUBLES] = {}, N[3] = {};
      int status = 0;
      if (best.derivatives) {
        vpCross3(best.su, best.sv, N);
      } else {
        SrfevlDbl(blob, best.u, best.v, 1, r, &status);
        if (status != 1) vpCross3(r + 6, r + 9, N);
      }
      const double len = std::sqrt(vpDot3(N, N));
      shot.t = best.t, shot.u = best.u, shot.v = best.v;
      for (int c = 0; c < 3; ++c) shot.point[c] = best.point[c], shot.normal[c] = len > 0.0 ? N[c] / len : 0.0;
    } else {
      // A miss: Newton steps from the two samples nearest along the ray give
      // the closest approach, and a hit on a surface whose search is not
      // proven.
      std::fill(tried.begin(), tried.end(), 0);
      const float fo[3] = {static_cast<float>(o[0]), static_cast<float>(o[1]), static_cast<float>(o[2])};
      const float fd[3] = {static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2])};
      int candidates[2] = {0, 0};
      RAY_SAMPLE_CANDIDATES(fo, fd, &records, samples, boxes, &wanted, candidates, &allBlocks);
      int shotSurface = -1;
      for (int k : candidates) {
        if (k < 1 || k > records) continue;
        const int g = (k - 1) / kVpSamples, sample = (k - 1) % kVpSamples;
        if (tried[g]) continue;
        const int32_t* blob = store + index[g] - 1;
        const bool trimmed = SgmBlobIsTrimmed(blob) == 1;
        const double before = shot.t;
        if (vpShootFrom(blob, trimmed, closedU, closedV, o, d, kVpGrid[sample / 5], kVpGrid[sample % 5],
                        samples[7 * (k - 1) + 6], &shot, u, v))
          tried[g] = 1;
        if (shot.t < before) shotSurface = g;
      }
      if (shotSurface >= 0 && proven[static_cast<size_t>(shotSurface)]) shot.t = kVpFar;
    }
    if (shot.t >= 1e11) {
      *u = static_cast<float>(shot.cu), *v = static_cast<float>(shot.cv);
      return;
    }
    // Reflect the ray at the hit and shoot again.
    const double dn = vpDot3(d, shot.normal);
    for (int c = 0; c < 3; ++c) o[c] = shot.point[c], d[c] -= 2.0 * dn * shot.normal[c];
    const double l = std::sqrt(vpDot3(d, d));
    if (l > 0.0)
      for (double& c : d) c /= l;
    for (int c = 0; c < 3; ++c) {
      origin[c] = static_cast<float>(o[c]), direction[c] = static_cast<float>(d[c]);
      hits[3 * *count + c] = static_cast<float>(shot.point[c]);
    }
    ++*count;
    *u = static_cast<float>(shot.u), *v = static_cast<float>(shot.v);
  }
}

void SURFACE_PROJECT_ALONG_VECTOR(float* P, const float* d, int32_t* blob, float* u, float* v, float* point,
                                  int* status) {
  vpProjectAlongVector(P, d, blob, u, v, point, status, true);
}

void SURFACE_PROJECT_ALONG_VECTOR_E2(float* P, const float* d, int32_t* blob, float* u, float* v, float* point,
                                     int* status) {
  vpProjectAlongVector(P, d, blob, u, v, point, status, false);
}
