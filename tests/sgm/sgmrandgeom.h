// Seeded random B-spline curves (form 102) and surfaces (form 1001) for the
// comparisons with the modelling library: clamped knot vectors of orders 2
// to 5 with random interior knots (gaps down to 1e-3), rational halves with
// weights 0.4 to 2.5, random-walk control points for curves and jittered
// grids with heights up to 1.2 for surfaces. The blob and the library's
// geometry are built on the same single-precision data.
//
// The wide families (wideCurve, wideSurface) draw from all that the stored
// forms admit: knot gaps from just above the evaluator's empty-span
// threshold (1e-6) up, interior multiplicities up to the degree (C0 joints),
// unclamped periodic curves, weights 0.05 to 20, orders 2 to 10, degree-1
// polylines, and surfaces with collapsed edges (poles) and C0 knot lines.
//
// The patch families (powerSplineSurface, patchNetworkSurface,
// powerGridSurface, bezierNetSurface) build surfaces of power-basis patches whose borders lie
// as near as the wide knots, each patch a unit cell of its own whatever its
// parameter width, and keep every patch's coefficients for a reference
// evaluation in its local parameters; ruledSurface joins two wide curves.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geom/build/surfaceforms.h"
#include "sgmocct.h"
#include "sgmtestblobs.h"

namespace sgmrand {

// Nodes and weights of the n-point Gauss-Legendre rule on [-1, 1], by Newton's method on the
// Legendre polynomial from the usual cosine estimates.
inline void gaussLegendre(int n, std::vector<double>& x, std::vector<double>& w) {
  x.assign(static_cast<size_t>(n), 0.0);
  w.assign(static_cast<size_t>(n), 0.0);
  for (int i = 1; i <= n; ++i) {
    double s = std::cos(M_PI * (i - 0.25) / (n + 0.5)), dp = 1;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1, p1 = s;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2.0 * k - 1) * s * p1 - (k - 1.0) * p0) / k;
        p0 = p1, p1 = p2;
      }
      dp = n * (s * p1 - p0) / (s * s - 1);
      s -= p1 / dp;
    }
    x[static_cast<size_t>(i - 1)] = s, w[static_cast<size_t>(i - 1)] = 2 / ((1 - s * s) * dp * dp);
  }
}

using sgmocct::fl;
using sgmocct::Pt;
using sgmocct::word;

// A clamped knot vector of n control points and order k on [0, 1] with
// random interior knots at least 1e-3 apart.
inline std::vector<double> randomKnots(std::mt19937& g, int n, int k) {
  std::uniform_real_distribution<double> at(0.02, 0.98);
  std::vector<double> inner;
  for (int i = 0; i < n - k; ++i) inner.push_back(fl(at(g)));
  std::sort(inner.begin(), inner.end());
  for (size_t i = 1; i < inner.size(); ++i)
    if (inner[i] - inner[i - 1] < 1e-3) inner[i] = fl(inner[i - 1] + 1e-3);
  std::vector<double> knots(static_cast<size_t>(k), 0.0);
  knots.insert(knots.end(), inner.begin(), inner.end());
  knots.insert(knots.end(), static_cast<size_t>(k), 1.0);
  return knots;
}

struct Curve {
  std::string name;
  std::vector<int32_t> blob;
  Handle(Geom_BSplineCurve) occ;
};

inline Curve randomCurve(std::mt19937& g, int k, int spans, bool rational) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0), weight(0.4, 2.5);
  const int n = spans + k - 1;
  const std::vector<double> knots = randomKnots(g, n, k);
  std::vector<Pt> pts;
  std::vector<double> w;
  double x = 0.0;
  for (int i = 0; i < n; ++i) {
    x += 0.3 + 0.7 * std::fabs(unit(g));
    pts.push_back({x, 1.5 * unit(g), 0.8 * unit(g)});
    if (rational) w.push_back(weight(g));
  }
  const sgmocct::SplineCurve c = sgmocct::splineCurve(k, knots, pts, w);
  std::vector<int32_t> blob(21, 0);
  blob[0] = 102;
  blob[5] = 22;
  blob[18] = word(0.0f), blob[19] = word(1.0f), blob[20] = word(-1.0f);
  blob.insert(blob.end(), c.data.begin(), c.data.end());
  blob[1] = static_cast<int32_t>(blob.size());
  return {"order " + std::to_string(k) + " spans " + std::to_string(spans) + (rational ? " rational" : ""), blob,
          c.occ};
}

struct Surface {
  std::string name;
  std::vector<int32_t> blob;
  Handle(Geom_BSplineSurface) occ;
};

// A jittered grid over about [0, 10] x [0, 8] with heights up to 1.2.
inline Surface randomSurface(std::mt19937& g, int ku, int kv, int su, int sv, bool rational) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0), weight(0.4, 2.5);
  const int a = su + ku - 1, b = sv + kv - 1;
  const std::vector<double> uk = randomKnots(g, a, ku), vk = randomKnots(g, b, kv);
  std::vector<int32_t> data = {a, b, ku, kv, rational ? 1 : 0};
  for (double x : uk) data.push_back(word(x));
  for (double x : vk) data.push_back(word(x));
  TColgp_Array2OfPnt poles(1, a, 1, b);
  TColStd_Array2OfReal w(1, a, 1, b);
  for (int j = 0; j < b; ++j)
    for (int i = 0; i < a; ++i) {
      const double wt = rational ? fl(weight(g)) : 1.0;
      if (rational) data.push_back(word(wt));
      w.SetValue(i + 1, j + 1, wt);
    }
  for (int j = 0; j < b; ++j)
    for (int i = 0; i < a; ++i) {
      const double x = fl(i * (10.0 / a) + 0.2 * unit(g)), y = fl(j * (8.0 / b) + 0.2 * unit(g)), z = fl(1.2 * unit(g));
      data.insert(data.end(), {word(x), word(y), word(z)});
      poles.SetValue(i + 1, j + 1, gp_Pnt(x, y, z));
    }
  TColStd_Array1OfReal uks(1, 1), vks(1, 1);
  TColStd_Array1OfInteger ums(1, 1), vms(1, 1);
  sgmocct::splitKnots(uk, uks, ums);
  sgmocct::splitKnots(vk, vks, vms);
  Surface s;
  s.name = "orders " + std::to_string(ku) + "x" + std::to_string(kv) + " spans " + std::to_string(su) + "x" +
           std::to_string(sv) + (rational ? " rational" : "");
  s.blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, 1, 1, data);
  s.occ = rational ? new Geom_BSplineSurface(poles, w, uks, vks, ums, vms, ku - 1, kv - 1)
                   : new Geom_BSplineSurface(poles, uks, vks, ums, vms, ku - 1, kv - 1);
  return s;
}

// ---- The wide families ------------------------------------------------------

// A weight from 0.05 to 20, even in its logarithm.
inline double wideWeight(std::mt19937& g) {
  std::uniform_real_distribution<double> e(std::log(0.05), std::log(20.0));
  return fl(std::exp(e(g)));
}

// A clamped knot vector of n control points and order k on [0, 1]: distinct
// interior values, a third of them a narrow gap (1.2e-6 to 1e-3, even in
// the logarithm) after their predecessor, each repeated up to the degree
// (k - 1 repeats: a C0 joint). Every value in single precision, distinct
// values more than 1e-6 apart.
inline std::vector<double> wideKnots(std::mt19937& g, int n, int k) {
  std::uniform_real_distribution<double> at(0.02, 0.98), unit(0.0, 1.0), narrow(std::log(1.2e-6), std::log(1e-3));
  std::vector<std::pair<double, int>> values;  // value, multiplicity
  int left = n - k;
  while (left > 0) {
    const double r = unit(g);
    int m = r < 0.2 ? k - 1 : (r < 0.3 ? 1 + static_cast<int>(unit(g) * (k - 1)) : 1);
    m = std::clamp(m, 1, std::min(left, std::max(k - 1, 1)));
    values.emplace_back(at(g), m);
    left -= m;
  }
  std::sort(values.begin(), values.end());
  for (size_t i = 1; i < values.size(); ++i)
    if (unit(g) < 0.35) values[i].first = values[i - 1].first + std::exp(narrow(g));
  std::vector<double> knots(static_cast<size_t>(k), 0.0);
  double last = 0.0;
  for (auto& [x, m] : values) {
    double v = fl(std::max(x, last + 1.2e-6));
    while (v - last <= 1.1e-6) v = fl(v + 2e-7);
    if (v >= 1.0 - 1.2e-6) break;
    for (int r = 0; r < m; ++r) knots.push_back(v);
    last = v;
  }
  // Values cut off at the end come back as a last narrow run before 1.
  while (static_cast<int>(knots.size()) < n) {
    const double v = fl(last + 0.5 * (1.0 - last));
    knots.push_back(v);
    last = v;
  }
  knots.insert(knots.end(), static_cast<size_t>(k), 1.0);
  return knots;
}

// A curve of the wide family. kind 0: clamped with wide knots; 1: an
// unclamped periodic curve (closed, its last k - 1 poles the first ones,
// knots of equal steps jittered, the range its domain [0, 1]); 2: a degree-1
// polyline with narrow and wide segments.
inline Curve wideCurve(std::mt19937& g, int kind, int k, int spans, bool rational) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  if (kind == 2) k = 2;
  const int n = spans + k - 1;
  std::vector<double> knots;
  if (kind == 1) {
    // t_i = (i - (k - 1)) / spans for i = 0 .. n + k - 1, the domain [t_(k-1), t_n] = [0, 1].
    for (int i = 0; i < n + k; ++i) {
      const double base = static_cast<double>(i - (k - 1)) / spans;
      const bool inside = i > k - 1 && i < n;
      knots.push_back(fl(base + (inside ? 0.2 * unit(g) / spans : 0.0)));
    }
  } else {
    knots = wideKnots(g, n, k);
  }
  std::vector<Pt> pts;
  std::vector<double> w;
  double x = 0.0;
  for (int i = 0; i < n; ++i) {
    if (kind == 1 && i >= n - (k - 1)) {
      pts.push_back(pts[static_cast<size_t>(i - (n - (k - 1)))]);
      if (rational) w.push_back(w[static_cast<size_t>(i - (n - (k - 1)))]);
      continue;
    }
    if (kind == 1) {
      const double a = 2 * M_PI * i / std::max(n - (k - 1), 1);
      pts.push_back({fl(3 * std::cos(a) + 0.6 * unit(g)), fl(2 * std::sin(a) + 0.6 * unit(g)), fl(0.8 * unit(g))});
    } else {
      x += 0.3 + 0.7 * std::fabs(unit(g));
      pts.push_back({fl(x), fl(1.5 * unit(g)), fl(0.8 * unit(g))});
    }
    if (rational) w.push_back(wideWeight(g));
  }
  const sgmocct::SplineCurve c = sgmocct::splineCurve(k, knots, pts, w);
  std::vector<int32_t> blob(21, 0);
  blob[0] = 102;
  blob[5] = 22;
  blob[18] = word(0.0f), blob[19] = word(1.0f), blob[20] = word(-1.0f);
  blob.insert(blob.end(), c.data.begin(), c.data.end());
  blob[1] = static_cast<int32_t>(blob.size());
  static const char* const kKinds[] = {"clamped", "periodic", "polyline"};
  return {std::string(kKinds[kind]) + " order " + std::to_string(k) + " spans " + std::to_string(spans) +
              (rational ? " rational" : ""),
          blob, c.occ};
}

// A surface of the wide family: wide knots both ways (narrow spans, C0 knot
// lines; with `narrow` false the knots of randomKnots, 1e-3 apart or more),
// weights 0.05 to 20 when rational, a jittered grid over about [0, 10] x
// [0, 8] with heights up to 1.2, and `poles` (0, 1 or 2) of its v edges
// collapsed into one point each.
inline Surface wideSurface(std::mt19937& g, int ku, int kv, int su, int sv, bool rational, int poles,
                           bool narrow = true) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const int a = su + ku - 1, b = sv + kv - 1;
  const std::vector<double> uk = narrow ? wideKnots(g, a, ku) : randomKnots(g, a, ku),
                            vk = narrow ? wideKnots(g, b, kv) : randomKnots(g, b, kv);
  std::vector<int32_t> data = {a, b, ku, kv, rational ? 1 : 0};
  for (double x : uk) data.push_back(word(x));
  for (double x : vk) data.push_back(word(x));
  TColgp_Array2OfPnt net(1, a, 1, b);
  TColStd_Array2OfReal w(1, a, 1, b);
  for (int j = 0; j < b; ++j)
    for (int i = 0; i < a; ++i) {
      const double wt = rational ? wideWeight(g) : 1.0;
      if (rational) data.push_back(word(wt));
      w.SetValue(i + 1, j + 1, wt);
    }
  const Pt apex[2] = {{fl(5.0 + unit(g)), fl(-1.0 + 0.3 * unit(g)), fl(0.5 * unit(g))},
                      {fl(5.0 + unit(g)), fl(9.0 + 0.3 * unit(g)), fl(0.5 * unit(g))}};
  for (int j = 0; j < b; ++j)
    for (int i = 0; i < a; ++i) {
      double x = fl(i * (10.0 / a) + 0.2 * unit(g)), y = fl(j * (8.0 / b) + 0.2 * unit(g)), z = fl(1.2 * unit(g));
      if (poles >= 1 && j == 0) x = apex[0].x, y = apex[0].y, z = apex[0].z;
      if (poles >= 2 && j == b - 1) x = apex[1].x, y = apex[1].y, z = apex[1].z;
      data.insert(data.end(), {word(x), word(y), word(z)});
      net.SetValue(i + 1, j + 1, gp_Pnt(x, y, z));
    }
  TColStd_Array1OfReal uks(1, 1), vks(1, 1);
  TColStd_Array1OfInteger ums(1, 1), vms(1, 1);
  sgmocct::splitKnots(uk, uks, ums);
  sgmocct::splitKnots(vk, vks, vms);
  Surface s;
  s.name = std::string(narrow ? "wide" : "wide-weight") + " orders " + std::to_string(ku) + "x" + std::to_string(kv) +
           " spans " + std::to_string(su) + "x" + std::to_string(sv) + (rational ? " rational" : "") + " poles " +
           std::to_string(poles);
  s.blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, 1, 1, data);
  s.occ = rational ? new Geom_BSplineSurface(net, w, uks, vks, ums, vms, ku - 1, kv - 1)
                   : new Geom_BSplineSurface(net, uks, vks, ums, vms, ku - 1, kv - 1);
  return s;
}

// A curve of the wide family of the given kind whose order (2 to 10), span
// count (1 to 40, plus the order for a periodic curve) and rationality
// (three in four) are drawn from g as well.
inline Curve wideCurveAnyOrder(std::mt19937& g, int kind) {
  static const int kSpans[] = {1, 2, 3, 5, 8, 13, 21, 34, 40};
  const int k = 2 + static_cast<int>(g() % 9);
  const int spans = kSpans[g() % 9];
  const bool rational = g() % 4 != 0;
  return wideCurve(g, kind, k, spans + (kind == 1 ? k : 0), rational);
}

// A surface of the wide family whose orders (2 to 10 each way), spans (1 to
// 7 along a direction of order 6 or less, 1 to 3 beyond), rationality (two
// in three) and poles (0 to 2) are drawn from g as well.
inline Surface wideSurfaceAnyOrder(std::mt19937& g) {
  const int ku = 2 + static_cast<int>(g() % 9), kv = 2 + static_cast<int>(g() % 9);
  const int su = 1 + static_cast<int>(g() % (ku > 6 ? 3 : 7)), sv = 1 + static_cast<int>(g() % (kv > 6 ? 3 : 7));
  const bool rational = g() % 3 != 0;
  const int poles = static_cast<int>(g() % 3);
  return wideSurface(g, ku, kv, su, sv, rational, poles);
}

// ---- The patch families -----------------------------------------------------

// A power-basis patch in its local parameters (s, t) in [0, 1]^2: c[(d * kv
// + j) * ku + i] the coefficient of s^i t^j of coordinate d (x, y, z and,
// when rational, the weight; the others then homogeneous).
struct PowerPatch {
  int ku = 0, kv = 0;
  bool rational = false;
  std::vector<double> c;
};

// Point and first derivatives of the patch at (s, t).
inline void powerPatchEval(const PowerPatch& p, double s, double t, double* x, double* xs, double* xt) {
  double h[4][3] = {};
  const int dims = p.rational ? 4 : 3;
  for (int d = 0; d < dims; ++d)
    for (int j = 0; j < p.kv; ++j)
      for (int i = 0; i < p.ku; ++i) {
        const double c = p.c[static_cast<size_t>((d * p.kv + j) * p.ku + i)];
        const double si = std::pow(s, i), tj = std::pow(t, j);
        h[d][0] += c * si * tj;
        if (i > 0) h[d][1] += c * i * std::pow(s, i - 1) * tj;
        if (j > 0) h[d][2] += c * j * si * std::pow(t, j - 1);
      }
  for (int d = 0; d < 3; ++d) {
    if (!p.rational) {
      x[d] = h[d][0], xs[d] = h[d][1], xt[d] = h[d][2];
      continue;
    }
    const double w = h[3][0];
    x[d] = h[d][0] / w;
    xs[d] = (h[d][1] - x[d] * h[3][1]) / w;
    xt[d] = (h[d][2] - x[d] * h[3][2]) / w;
  }
}

struct PatchSurface {
  std::string name;
  std::vector<int32_t> blob;
  std::vector<PowerPatch> patches;
};

// A patch over the unit cell [i, i + 1] x [j, j + 1] (x and y linear in s
// and t, jittered) with heights up to 0.6 of orders ku x kv; rational with
// weights 0.5 to 2 (varying by up to a tenth over the patch).
inline PowerPatch cellPatch(std::mt19937& g, int i, int j, int ku, int kv, bool rational) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0), weight(0.5, 2.0);
  PowerPatch p;
  p.ku = ku, p.kv = kv, p.rational = rational;
  const int dims = rational ? 4 : 3;
  p.c.assign(static_cast<size_t>(dims * ku * kv), 0.0);
  const auto at = [&](int d, int a, int b) -> double& { return p.c[static_cast<size_t>((d * kv + b) * ku + a)]; };
  at(0, 0, 0) = i + 0.05 * unit(g), at(0, 1, 0) = 1.0 + 0.05 * unit(g);
  at(1, 0, 0) = j + 0.05 * unit(g), at(1, 0, 1) = 1.0 + 0.05 * unit(g);
  for (int b = 0; b < kv; ++b)
    for (int a = 0; a < ku; ++a) at(2, a, b) = 0.6 * unit(g) / (1 + a + b);
  if (rational) {
    const double w = weight(g);
    at(3, 0, 0) = w;
    if (ku > 1) at(3, 1, 0) = 0.05 * w * unit(g);
    if (kv > 1) at(3, 0, 1) = 0.05 * w * unit(g);
    for (int d = 0; d < 3; ++d)
      for (int b = 0; b < kv; ++b)
        for (int a = 0; a < ku; ++a) at(d, a, b) *= w;
  }
  for (double& c : p.c) c = fl(c);
  return p;
}

// n + 1 increasing values from 0 to 1 in single precision: a third of the
// steps narrow (from `narrowest` to 1e-4, even in the logarithm), the
// others 0.02 to 0.2 apart before the whole is scaled to end at 1.
inline std::vector<double> narrowBreaks(std::mt19937& g, int n, double narrowest) {
  std::uniform_real_distribution<double> unit(0.0, 1.0), wide(0.02, 0.2), narrow(std::log(narrowest), std::log(1e-4));
  std::vector<bool> thin(static_cast<size_t>(n));
  double total = 0.0;
  std::vector<double> steps(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    thin[static_cast<size_t>(k)] = n > 1 && unit(g) < 0.34;
    steps[static_cast<size_t>(k)] = thin[static_cast<size_t>(k)] ? 0.0 : wide(g);
    total += steps[static_cast<size_t>(k)];
  }
  if (total == 0.0) steps[0] = total = 1.0, thin[0] = false;
  std::vector<double> out = {0.0};
  double x = 0.0;
  for (int k = 0; k < n; ++k) {
    x = thin[static_cast<size_t>(k)] ? x + std::exp(narrow(g)) : x + steps[static_cast<size_t>(k)] / total;
    out.push_back(k + 1 == n ? 1.0 : fl(std::min(x, 1.0 - 1e-3 * (n - k))));
    if (out.back() <= out[out.size() - 2]) out.back() = fl(out[out.size() - 2] + 2 * narrowest);
  }
  out.back() = 1.0;
  return out;
}

// Form 1022: su x sv patches of orders ku x kv between narrow breaks (down
// to 1.2e-6).
inline PatchSurface powerSplineSurface(std::mt19937& g, int ku, int kv, int su, int sv, bool rational) {
  const std::vector<double> ub = narrowBreaks(g, su, 1.2e-6), vb = narrowBreaks(g, sv, 1.2e-6);
  std::vector<int32_t> data = {ku, kv, su + 1, sv + 1, rational ? 1 : 0};
  for (double x : ub) data.push_back(word(x));
  for (double x : vb) data.push_back(word(x));
  PatchSurface s;
  for (int j = 0; j < sv; ++j)
    for (int i = 0; i < su; ++i) {
      s.patches.push_back(cellPatch(g, i, j, ku, kv, rational));
      for (double c : s.patches.back().c) data.push_back(word(c));
    }
  s.name = "power spline orders " + std::to_string(ku) + "x" + std::to_string(kv) + " patches " + std::to_string(su) +
           "x" + std::to_string(sv) + (rational ? " rational" : "");
  s.blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_POWER_SPLINE, 1, 1, data);
  return s;
}

// Form 1003 of bicubic power patches (kind 3) on knots over [k0, k0 + 1]
// with narrow spans down to `narrowest`.
inline PatchSurface patchNetworkSurface(std::mt19937& g, int su, int sv, double narrowest = 2e-5) {
  std::uniform_real_distribution<double> origin(-0.5, 0.5);
  const double k0 = fl(origin(g));
  std::vector<double> ub = narrowBreaks(g, su, narrowest), vb = narrowBreaks(g, sv, narrowest);
  std::vector<int32_t> data = {3, su + 1, sv + 1};
  for (double x : ub) data.push_back(word(x + k0));
  for (double x : vb) data.push_back(word(x));
  PatchSurface s;
  for (int j = 0; j < sv; ++j)
    for (int i = 0; i < su; ++i) {
      s.patches.push_back(cellPatch(g, i, j, 4, 4, false));
      // The form's cubic terms run from the highest power down.
      const std::vector<double>& c = s.patches.back().c;
      for (int d = 0; d < 3; ++d)
        for (int b = 3; b >= 0; --b)
          for (int a = 3; a >= 0; --a) data.push_back(word(c[static_cast<size_t>(16 * d + 4 * b + a)]));
    }
  s.name = "patch network patches " + std::to_string(su) + "x" + std::to_string(sv);
  s.blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PATCH_NETWORK, 1, 1, data);
  return s;
}

// Form 1020: a x b equal patches, each of its own orders 2 to 5 in either
// direction, built by the builder (coefficients in double precision).
inline PatchSurface powerGridSurface(std::mt19937& g, int a, int b) {
  std::uniform_int_distribution<int> order(2, 5);
  PatchSurface s;
  std::vector<int> sizes;
  std::vector<double> coeffs;
  // The builder's patch order: u outer, v inner.
  for (int i = 0; i < a; ++i)
    for (int j = 0; j < b; ++j) {
      const int p = order(g), q = order(g);
      s.patches.push_back(cellPatch(g, i, j, p, q, false));
      sizes.insert(sizes.end(), {p, q});
      coeffs.insert(coeffs.end(), s.patches.back().c.begin(), s.patches.back().c.end());
    }
  std::vector<int64_t> storage((SGM_SURFACE_HEADER_LENGTH + 8 + 4 * sizes.size() + 2 * coeffs.size()) / 2 + 8, 0);
  int32_t* blob = reinterpret_cast<int32_t*>(storage.data());
  const int origin = 0, flag = 0;
  const double area = -1.0;
  SGM_BUILD_PATCH_GRID_SURFACE(&origin, &flag, nullptr, &a, &b, sizes.data(), coeffs.data(), &area, blob);
  s.blob.assign(blob, blob + blob[1]);
  s.name = "power grid " + std::to_string(a) + "x" + std::to_string(b);
  return s;
}

// Form 1007: su x sv Bezier patches of orders ou x ov sharing their
// borders, between narrow bounds down to `narrowest`, built by the builder;
// the library's surface is the B-spline whose interior knots repeat the
// degree times.
inline Surface bezierNetSurface(std::mt19937& g, int ou, int ov, int su, int sv, bool rational,
                                double narrowest = 2e-5) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  const std::vector<double> ub = narrowBreaks(g, su, narrowest), vb = narrowBreaks(g, sv, narrowest);
  const int a = (ou - 1) * su + 1, b = (ov - 1) * sv + 1, d = rational ? 4 : 3;
  std::vector<float> net, bu(ub.begin(), ub.end()), bv(vb.begin(), vb.end());
  TColgp_Array2OfPnt poles(1, a, 1, b);
  TColStd_Array2OfReal w(1, a, 1, b);
  for (int j = 0; j < b; ++j)
    for (int i = 0; i < a; ++i) {
      const double x = fl(i * (10.0 / a) + 0.2 * unit(g)), y = fl(j * (8.0 / b) + 0.2 * unit(g)), z = fl(1.2 * unit(g));
      const double wt = rational ? wideWeight(g) : 1.0;
      net.insert(net.end(), {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
      if (rational) net.push_back(static_cast<float>(wt));
      poles.SetValue(i + 1, j + 1, gp_Pnt(x, y, z));
      w.SetValue(i + 1, j + 1, wt);
    }
  std::vector<int64_t> storage(static_cast<size_t>(SGM_SURFACE_HEADER_LENGTH + 16 + su + sv + ou + ov) / 2 +
                               net.size() / 2 + 8);
  int32_t* blob = reinterpret_cast<int32_t*>(storage.data());
  const int N = a * b, flag = 0, origin = 0;
  int status = -1;
  SGM_BUILD_BEZIER_SPAN_SURFACE(&N, &ou, &ov, &d, &su, &sv, bu.data(), bv.data(), net.data(), &flag, nullptr, nullptr,
                                nullptr, nullptr, nullptr, &origin, blob, &status);
  Surface s;
  s.name = "bezier net orders " + std::to_string(ou) + "x" + std::to_string(ov) + " patches " + std::to_string(su) +
           "x" + std::to_string(sv) + (rational ? " rational" : "");
  if (status != 0) return s;
  s.blob.assign(blob, blob + blob[1]);
  TColStd_Array1OfReal uks(1, su + 1), vks(1, sv + 1);
  TColStd_Array1OfInteger ums(1, su + 1), vms(1, sv + 1);
  for (int k = 0; k <= su; ++k)
    uks.SetValue(k + 1, ub[static_cast<size_t>(k)]), ums.SetValue(k + 1, k == 0 || k == su ? ou : ou - 1);
  for (int k = 0; k <= sv; ++k)
    vks.SetValue(k + 1, vb[static_cast<size_t>(k)]), vms.SetValue(k + 1, k == 0 || k == sv ? ov : ov - 1);
  s.occ = rational ? new Geom_BSplineSurface(poles, w, uks, vks, ums, vms, ou - 1, ov - 1)
                   : new Geom_BSplineSurface(poles, uks, vks, ums, vms, ou - 1, ov - 1);
  return s;
}

// Form 1005 between two curves (identity parameter maps).
inline std::vector<int32_t> ruledSurface(const std::vector<int32_t>& c1, const std::vector<int32_t>& c2) {
  std::vector<int32_t> data = {1};
  data.insert(data.end(), c1.begin(), c1.end());
  data.insert(data.end(), c2.begin(), c2.end());
  return sgmtest::surfaceBlob(SGM_SURFACE_FORM_RULED, 1, 1, data);
}

}  // namespace sgmrand
