#include "sgm/intersect/planestarts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geosurface.h"
#include "sgm/intersect/ixcommon.h"

using namespace sgmix;

namespace {

double wordReal(const int32_t* w, long long i) {
  float f = 0.0f;
  std::memcpy(&f, w + i, sizeof f);
  return f;
}

// Rows r = 0..p of the map from the local coefficients c[i - p .. i] of a
// degree-p B-spline to its Bezier coefficients over [lo, hi] inside span i
// ([k[i], k[i + 1]]): coefficient r is the blossom at r times hi and p - r
// times lo, formed by de Boor's rule with those arguments level by level.
std::vector<double> bezierRows(const std::vector<double>& k, int i, int p, double lo, double hi) {
  const int n = p + 1;
  std::vector<double> m(static_cast<size_t>(n * n)), d(static_cast<size_t>(n * n));
  for (int r = 0; r <= p; ++r) {
    std::fill(d.begin(), d.end(), 0.0);
    for (int j = 0; j < n; ++j) d[static_cast<size_t>(j * n + j)] = 1.0;
    for (int l = 1; l <= p; ++l) {
      const double t = l <= r ? hi : lo;
      for (int j = p; j >= l; --j) {
        const int idx = i - p + j;
        const double den = k[static_cast<size_t>(idx + p + 1 - l)] - k[static_cast<size_t>(idx)];
        const double a = den > 0.0 ? (t - k[static_cast<size_t>(idx)]) / den : 0.0;
        for (int q = 0; q < n; ++q)
          d[static_cast<size_t>(j * n + q)] =
              (1.0 - a) * d[static_cast<size_t>((j - 1) * n + q)] + a * d[static_cast<size_t>(j * n + q)];
      }
    }
    std::copy(d.begin() + p * n, d.begin() + n * n, m.begin() + r * n);
  }
  return m;
}

// A piece of a span: the Bezier nets of the weighted plane value f and of
// the weight w, (p + 1) x (q + 1) coefficients with the first index
// fastest, over [s0, s1] x [t0, t1] of the knot parameters.
struct Piece {
  std::vector<double> f, w;
  double s0, s1, t0, t1;
  int depth;
};

// de Casteljau's halving of a row of n coefficients read at stride.
void halve(const double* in, int n, int stride, double* left, double* right) {
  double tmp[64];
  for (int k = 0; k < n; ++k) tmp[k] = in[k * stride];
  for (int level = 0; level < n; ++level) {
    left[level] = tmp[0];
    right[n - 1 - level] = tmp[n - 1 - level];
    for (int k = 0; k + 1 < n - level; ++k) tmp[k] = 0.5 * (tmp[k] + tmp[k + 1]);
  }
}

// The value of the Bernstein polynomial of n coefficients at x in [0, 1].
double bernstein(const double* c, int n, double x) {
  double tmp[64];
  std::copy(c, c + n, tmp);
  for (int level = 1; level < n; ++level)
    for (int k = 0; k + level < n; ++k) tmp[k] = (1.0 - x) * tmp[k] + x * tmp[k + 1];
  return tmp[0];
}

int signChanges(const double* c, int n) {
  int changes = 0, last = 0;
  for (int k = 0; k < n; ++k) {
    const int s = c[k] > 0.0 ? 1 : (c[k] < 0.0 ? -1 : 0);
    if (s == 0) continue;
    if (last != 0 && s != last) ++changes;
    last = s;
  }
  return changes;
}

struct Search {
  const int32_t* surface;
  double n[3], d, nn, small;
  double a0, a1, b0, b1;
  int code;
  int nets = 0;
  PlaneSpanStarts* out;
  std::vector<double> points;  // the surface points of the starts kept

  bool budget() {
    if (++nets <= kPlaneSpanNetLimit) return true;
    out->exhausted = true;
    return false;
  }

  // Records the crossing at knot parameters (s, t) unless it repeats one
  // kept, or the normal vanishes there.
  void record(double s, double t) {
    const double fs = a1 != a0 ? (s - a0) / (a1 - a0) : 0.0, ft = b1 != b0 ? (t - b0) / (b1 - b0) : 0.0;
    // The orientation codes of the evaluator: the source of its own s and t
    // (0 u, 1 v, -1 1 - u, -2 1 - v).
    static const int kSource[8][2] = {{0, 1}, {1, 0}, {0, -2}, {1, -1}, {-1, -2}, {-2, -1}, {-2, 0}, {-1, 1}};
    double uv[2] = {0.0, 0.0};
    for (int which = 0; which < 2; ++which) {
      const int src = kSource[code][which];
      const double x = which == 0 ? fs : ft;
      uv[src == 0 || src == -1 ? 0 : 1] = src < 0 ? 1.0 - x : x;
    }
    const float u = static_cast<float>(clamp01(uv[0])), v = static_cast<float>(clamp01(uv[1]));
    double r[12];
    if (!surfaceD1(surface, u, v, r)) return;
    const double nl = norm(r + 3);
    if (nl <= 1e-20) return;
    for (size_t k = 0; k < points.size(); k += 3)
      if (dist(&points[k], r) <= 0.1 * small) return;
    double c[3];
    cross(r + 3, n, c);
    const double sine = nn > 0.0 ? norm(c) / (nl * nn) : 1.0;
    out->pairs.push_back(u), out->pairs.push_back(v);
    out->flags.push_back(std::fabs(nl - 0.0001) <= 0.00001 || sine <= 0.05 ? 1 : 0);
    points.insert(points.end(), r, r + 3);
  }

  // The crossings of one side of a piece: the nets f and w of n
  // coefficients over [a, b] of the running knot parameter, the other one
  // fixed at `fixed`; along s when alongS.
  void side(const double* f0, const double* w0, int n, double a, double b, double fixed, bool alongS) {
    struct Stretch {
      double f[64], w[64], a, b;
      int depth;
    };
    std::vector<Stretch> stack(1);
    std::copy(f0, f0 + n, stack[0].f), std::copy(w0, w0 + n, stack[0].w);
    stack[0].a = a, stack[0].b = b, stack[0].depth = 0;
    auto keep = [&](double x) { alongS ? record(x, fixed) : record(fixed, x); };
    while (!stack.empty()) {
      if (!budget()) return;
      const Stretch e = stack.back();
      stack.pop_back();
      const int changes = signChanges(e.f, n);
      const bool allZero = std::all_of(e.f, e.f + n, [](double x) { return x == 0.0; });
      if (changes == 0 && !allZero) {
        // A coefficient of zero at an end is a crossing there.
        if (e.f[0] == 0.0) keep(e.a);
        if (e.f[n - 1] == 0.0) keep(e.b);
        continue;
      }
      double wmin = e.w[0], fmax = 0.0;
      for (int k = 0; k < n; ++k) wmin = std::min(wmin, e.w[k]), fmax = std::max(fmax, std::fabs(e.f[k]));
      const bool band = wmin > 0.0 && fmax / wmin / nn <= 0.1 * small;
      if (changes == 1 && e.f[0] * e.f[n - 1] < 0.0) {
        // One crossing: the bracket closed by false position (Illinois).
        double lo = 0.0, hi = 1.0, flo = e.f[0], fhi = e.f[n - 1];
        int side = 0;
        for (int it = 0; it < 200 && (hi - lo) * (e.b - e.a) > 1e-15 * (1.0 + std::fabs(e.a)); ++it) {
          double x = lo - flo * (hi - lo) / (fhi - flo);
          if (!(x > lo && x < hi)) x = 0.5 * (lo + hi);
          const double fx = bernstein(e.f, n, x);
          if (fx == 0.0) {
            lo = hi = x;
            break;
          }
          if ((fx < 0.0) == (flo < 0.0)) {
            lo = x, flo = fx;
            if (side == -1) fhi *= 0.5;
            side = -1;
          } else {
            hi = x, fhi = fx;
            if (side == 1) flo *= 0.5;
            side = 1;
          }
        }
        keep(e.a + 0.5 * (lo + hi) * (e.b - e.a));
        continue;
      }
      if (band || e.depth >= 52) {
        // The stretch lies on the plane within the tolerance, or it is as
        // short as its parameter resolves: a touch (or a run in the plane)
        // where the value there is on the plane.
        const double x = 0.5, wx = bernstein(e.w, n, x);
        if (wx > 0.0 && std::fabs(bernstein(e.f, n, x)) / wx / nn <= small) keep(0.5 * (e.a + e.b));
        if (band && e.depth == 0) {
          if (std::fabs(e.f[0]) / e.w[0] / nn <= small) keep(e.a);
          if (std::fabs(e.f[n - 1]) / e.w[n - 1] / nn <= small) keep(e.b);
        }
        continue;
      }
      Stretch left, right;
      halve(e.f, n, 1, left.f, right.f);
      halve(e.w, n, 1, left.w, right.w);
      const double m = 0.5 * (e.a + e.b);
      left.a = e.a, left.b = m, right.a = m, right.b = e.b;
      left.depth = right.depth = e.depth + 1;
      stack.push_back(right);
      stack.push_back(left);
    }
  }

  // The four sides of a settled piece.
  void sides(const Piece& pc, int p, int q) {
    const int nu = p + 1, nv = q + 1;
    std::vector<double> f(static_cast<size_t>(std::max(nu, nv))), w(f.size());
    for (int end = 0; end < 2; ++end) {
      // Along t at s = s0 or s1: column i = 0 or p.
      const int i = end == 0 ? 0 : p;
      for (int j = 0; j < nv; ++j)
        f[static_cast<size_t>(j)] = pc.f[static_cast<size_t>(i + nu * j)],
        w[static_cast<size_t>(j)] = pc.w[static_cast<size_t>(i + nu * j)];
      side(f.data(), w.data(), nv, pc.t0, pc.t1, end == 0 ? pc.s0 : pc.s1, false);
      // Along s at t = t0 or t1: row j = 0 or q.
      const int j = end == 0 ? 0 : q;
      for (int k = 0; k < nu; ++k)
        f[static_cast<size_t>(k)] = pc.f[static_cast<size_t>(k + nu * j)],
        w[static_cast<size_t>(k)] = pc.w[static_cast<size_t>(k + nu * j)];
      side(f.data(), w.data(), nu, pc.s0, pc.s1, end == 0 ? pc.t0 : pc.t1, true);
    }
  }

  // Halves a span's piece until each piece's net keeps one sign (no
  // crossing), or the value is strictly monotone in s or in t over it (each
  // branch inside reaches a side), or it lies on the plane within the
  // tolerance or at the parameters' resolution; the sides of the pieces
  // that hold crossings are searched.
  void span(Piece first, int p, int q) {
    const int nu = p + 1, nv = q + 1;
    std::vector<Piece> stack;
    stack.push_back(std::move(first));
    while (!stack.empty()) {
      if (!budget()) return;
      Piece pc = std::move(stack.back());
      stack.pop_back();
      double lo = pc.f[0], hi = pc.f[0], wmin = pc.w[0];
      for (size_t k = 0; k < pc.f.size(); ++k)
        lo = std::min(lo, pc.f[k]), hi = std::max(hi, pc.f[k]), wmin = std::min(wmin, pc.w[k]);
      if (lo > 0.0 || hi < 0.0) continue;
      bool incS = true, decS = true, incT = true, decT = true;
      for (int j = 0; j < nv; ++j)
        for (int i = 0; i + 1 < nu; ++i) {
          const double dd = pc.f[static_cast<size_t>(i + 1 + nu * j)] - pc.f[static_cast<size_t>(i + nu * j)];
          incS = incS && dd > 0.0, decS = decS && dd < 0.0;
        }
      for (int j = 0; j + 1 < nv; ++j)
        for (int i = 0; i < nu; ++i) {
          const double dd = pc.f[static_cast<size_t>(i + nu * (j + 1))] - pc.f[static_cast<size_t>(i + nu * j)];
          incT = incT && dd > 0.0, decT = decT && dd < 0.0;
        }
      const bool monotone = (nu > 1 && (incS || decS)) || (nv > 1 && (incT || decT));
      const bool band = wmin > 0.0 && std::max(std::fabs(lo), std::fabs(hi)) / wmin / nn <= 0.1 * small;
      if (monotone || band || pc.depth >= 40) {
        sides(pc, p, q);
        continue;
      }
      // Both ways at the middle: along s row by row, then along t.
      Piece part[4];
      std::vector<double> fs[2], ws[2];
      for (int h = 0; h < 2; ++h) fs[h].resize(pc.f.size()), ws[h].resize(pc.f.size());
      double lf[64], rf[64];
      for (int j = 0; j < nv; ++j) {
        halve(&pc.f[static_cast<size_t>(nu * j)], nu, 1, lf, rf);
        std::copy(lf, lf + nu, &fs[0][static_cast<size_t>(nu * j)]);
        std::copy(rf, rf + nu, &fs[1][static_cast<size_t>(nu * j)]);
        halve(&pc.w[static_cast<size_t>(nu * j)], nu, 1, lf, rf);
        std::copy(lf, lf + nu, &ws[0][static_cast<size_t>(nu * j)]);
        std::copy(rf, rf + nu, &ws[1][static_cast<size_t>(nu * j)]);
      }
      const double sm = 0.5 * (pc.s0 + pc.s1), tm = 0.5 * (pc.t0 + pc.t1);
      for (int h = 0; h < 2; ++h)
        for (int g = 0; g < 2; ++g) {
          Piece& o = part[2 * h + g];
          o.f.resize(pc.f.size()), o.w.resize(pc.f.size());
          o.s0 = h == 0 ? pc.s0 : sm, o.s1 = h == 0 ? sm : pc.s1;
          o.t0 = g == 0 ? pc.t0 : tm, o.t1 = g == 0 ? tm : pc.t1;
          o.depth = pc.depth + 1;
        }
      for (int h = 0; h < 2; ++h)
        for (int i = 0; i < nu; ++i) {
          halve(&fs[h][static_cast<size_t>(i)], nv, nu, lf, rf);
          for (int j = 0; j < nv; ++j)
            part[2 * h].f[static_cast<size_t>(i + nu * j)] = lf[j],
                                                       part[2 * h + 1].f[static_cast<size_t>(i + nu * j)] = rf[j];
          halve(&ws[h][static_cast<size_t>(i)], nv, nu, lf, rf);
          for (int j = 0; j < nv; ++j)
            part[2 * h].w[static_cast<size_t>(i + nu * j)] = lf[j],
                                                       part[2 * h + 1].w[static_cast<size_t>(i + nu * j)] = rf[j];
        }
      for (Piece& o : part) stack.push_back(std::move(o));
    }
  }
};

// The plane's values of the control points of a B-spline surface (or of
// the surface its reference names), placed as the blob places its points,
// times their weights; false for another surface, weights that are not
// positive and data that do not fit.
struct SplineValues {
  long long a = 0, b = 0, ou = 0, ov = 0;
  std::vector<double> ku, kv, weight, value;
  bool load(const float* plane, const int32_t* surface);
};

bool SplineValues::load(const float* plane, const int32_t* surface) {
  const int32_t* base = surface;
  if (surface[1] < SGM_SURFACE_HEADER_LENGTH - 1 || surface[4] < 0 || surface[4] > 7 ||
      GeomEvalBaseSurface(surface, &base) != 0 || base == nullptr || base[0] != SGM_SURFACE_FORM_BSPLINE ||
      !SgmSurfaceFormDataFits(base))
    return false;
  const int32_t* data = base + base[5] - 1;
  a = data[0], b = data[1], ou = data[2], ov = data[3];
  const bool rational = data[4] == 1;
  // Orders beyond what the halving's rows hold are left to the iso-line scan.
  if (a < 1 || b < 1 || ou < 2 || ov < 2 || ou > 32 || ov > 32 || a < ou || b < ov) return false;
  ku.resize(static_cast<size_t>(a + ou)), kv.resize(static_cast<size_t>(b + ov));
  long long at = 5;
  for (double& x : ku) x = wordReal(data, at++);
  for (double& x : kv) x = wordReal(data, at++);
  const long long count = a * b;
  weight.assign(static_cast<size_t>(count), 1.0), value.resize(static_cast<size_t>(count));
  if (rational)
    for (double& x : weight) x = wordReal(data, at++);
  const double n[3] = {plane[0], plane[1], plane[2]}, d = plane[3];
  double m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  if (surface[3] != 0)
    for (int k = 0; k < 12; ++k) m[k] = wordReal(surface, 6 + k);
  for (long long k = 0; k < count; ++k, at += 3) {
    const double p[3] = {wordReal(data, at), wordReal(data, at + 1), wordReal(data, at + 2)};
    double x[3];
    for (int row = 0; row < 3; ++row)
      x[row] = m[4 * row] * p[0] + m[4 * row + 1] * p[1] + m[4 * row + 2] * p[2] + m[4 * row + 3];
    const double w = weight[static_cast<size_t>(k)];
    if (!(w > 0.0) || !std::isfinite(x[0] + x[1] + x[2])) return false;
    value[static_cast<size_t>(k)] = w * (dot(n, x) - d);
  }
  return true;
}

}  // namespace

bool PlaneSplineNetCrosses(const float* plane, const int32_t* surface) {
  SplineValues sv;
  if (!sv.load(plane, surface)) return false;
  bool pos = false, neg = false;
  for (double f : sv.value) pos = pos || f >= 0.0, neg = neg || f <= 0.0;
  return pos && neg;
}

bool PlaneSplineSpanStarts(const float* plane, const int32_t* surface, double small, PlaneSpanStarts* out) {
  out->pairs.clear(), out->flags.clear(), out->exhausted = false;
  SplineValues net;
  if (!net.load(plane, surface)) return false;
  const long long a = net.a, b = net.b, ou = net.ou, ov = net.ov;
  const std::vector<double>&ku = net.ku, &kv = net.kv, &weight = net.weight, &value = net.value;
  Search srch;
  srch.surface = surface, srch.out = out, srch.small = small;
  for (int c = 0; c < 3; ++c) srch.n[c] = plane[c];
  srch.d = plane[3], srch.nn = norm(srch.n);
  if (!(srch.nn > 0.0)) return false;
  srch.a0 = wordReal(surface, 18), srch.a1 = wordReal(surface, 19);
  srch.b0 = wordReal(surface, 20), srch.b1 = wordReal(surface, 21);
  srch.code = surface[4];
  if (!std::isfinite(srch.a0 + srch.a1 + srch.b0 + srch.b1)) return false;
  const int p = static_cast<int>(ou - 1), q = static_cast<int>(ov - 1);
  const double slo = std::max(std::min(srch.a0, srch.a1), ku[static_cast<size_t>(p)]),
               shi = std::min(std::max(srch.a0, srch.a1), ku[static_cast<size_t>(a)]);
  const double tlo = std::max(std::min(srch.b0, srch.b1), kv[static_cast<size_t>(q)]),
               thi = std::min(std::max(srch.b0, srch.b1), kv[static_cast<size_t>(b)]);
  const int nu = p + 1, nv = q + 1;
  std::vector<double> local(static_cast<size_t>(nu * nv)), localW(local.size()), tmp(local.size()), tmpW(local.size());
  std::vector<std::vector<double>> rowsV(static_cast<size_t>(b));
  for (long long j = q; j < b; ++j) {
    const double t0 = std::max(kv[static_cast<size_t>(j)], tlo), t1 = std::min(kv[static_cast<size_t>(j + 1)], thi);
    if (!(t1 > t0)) continue;
    rowsV[static_cast<size_t>(j)] = bezierRows(kv, static_cast<int>(j), q, t0, t1);
  }
  for (long long i = p; i < a; ++i) {
    const double s0 = std::max(ku[static_cast<size_t>(i)], slo), s1 = std::min(ku[static_cast<size_t>(i + 1)], shi);
    if (!(s1 > s0)) continue;
    const std::vector<double> rowsU = bezierRows(ku, static_cast<int>(i), p, s0, s1);
    for (long long j = q; j < b; ++j) {
      const std::vector<double>& rv = rowsV[static_cast<size_t>(j)];
      if (rv.empty()) continue;
      // The span's control net on one side of the plane: no crossing.
      bool pos = false, neg = false;
      for (int y = 0; y < nv; ++y)
        for (int x = 0; x < nu; ++x) {
          const double f = value[static_cast<size_t>((i - p + x) + a * (j - q + y))];
          pos = pos || f >= 0.0, neg = neg || f <= 0.0;
          local[static_cast<size_t>(x + nu * y)] = f;
          localW[static_cast<size_t>(x + nu * y)] = weight[static_cast<size_t>((i - p + x) + a * (j - q + y))];
        }
      if (!(pos && neg)) continue;
      if (!srch.budget()) return true;
      // The Bezier nets: along s first, then along t.
      for (int y = 0; y < nv; ++y)
        for (int r = 0; r < nu; ++r) {
          double f = 0.0, w = 0.0;
          for (int x = 0; x < nu; ++x) {
            const double c = rowsU[static_cast<size_t>(r * nu + x)];
            f += c * local[static_cast<size_t>(x + nu * y)], w += c * localW[static_cast<size_t>(x + nu * y)];
          }
          tmp[static_cast<size_t>(r + nu * y)] = f, tmpW[static_cast<size_t>(r + nu * y)] = w;
        }
      Piece pc;
      pc.f.assign(local.size(), 0.0), pc.w.assign(local.size(), 0.0);
      for (int r = 0; r < nu; ++r)
        for (int g = 0; g < nv; ++g) {
          double f = 0.0, w = 0.0;
          for (int y = 0; y < nv; ++y) {
            const double c = rv[static_cast<size_t>(g * nv + y)];
            f += c * tmp[static_cast<size_t>(r + nu * y)], w += c * tmpW[static_cast<size_t>(r + nu * y)];
          }
          pc.f[static_cast<size_t>(r + nu * g)] = f, pc.w[static_cast<size_t>(r + nu * g)] = w;
        }
      pc.s0 = s0, pc.s1 = s1, pc.depth = 0;
      pc.t0 = std::max(kv[static_cast<size_t>(j)], tlo), pc.t1 = std::min(kv[static_cast<size_t>(j + 1)], thi);
      srch.span(std::move(pc), p, q);
      if (out->exhausted) return true;
    }
  }
  return true;
}
