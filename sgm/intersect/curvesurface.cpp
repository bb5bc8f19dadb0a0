#include "sgm/intersect/curvesurface.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "geom/build/curvebreaks.h"
#include "geom/eval/geosurfbreaks.h"
#include "sgm/intersect/beziernets.h"
#include "sgm/intersect/ixcommon.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmsurface.h"
#include "utilities/memory/mempool.h"

using namespace sgmix;

namespace {

// Newton steps that bring a recorded crossing within the tolerance, and the
// reach of the parameter bracket they work in.
constexpr int kPolishSteps = 12;
constexpr int kMarchPasses = 50;
constexpr double kMaxStep = 0.2;
constexpr double kPolishReach = 0.01;
// Steps of the damped Newton search, and halvings of a step that does not
// bring the points nearer.
constexpr int kDampedSteps = 30;
constexpr int kDampedHalvings = 20;

// Angle test of a curve against a surface: |C' . N| / (|C'| |N|).
double alongness(const double* c1, const double* n) {
  const double a = norm(c1), b = norm(n);
  if (a <= 0.0 || b <= 0.0) return 1.0;
  return std::fabs(dot(c1, n)) / (a * b);
}

void projectionStart(const int32_t* surface, const double* point, double* u, double* v);

int refineCrossing(const int32_t* curve, const int32_t* surface, MemWordIndex prepared, double ta, double tb,
                   double tol, double* uio, double* vio, double* tio) {
  // Start values from three samples of the interval.
  double best = 1000.0;
  const double h = (tb - ta) / 2.0;
  const double samples[3] = {ta, ta + h, tb};
  for (double ts : samples) {
    double c[6], f[12], u = -1.0, v = -1.0;
    if (!curveD1(curve, ts, c)) continue;
    projectionStart(surface, c, &u, &v);
    project(c, surface, prepared, &u, &v, f);
    const float foot[3] = {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2])};
    float tn = static_cast<float>(ts), near[3];
    SGM_NEAREST_POINT_ON_CURVE(foot, curve, &tn, near);
    const double nd[3] = {near[0], near[1], near[2]};
    const double d = dist(f, nd);
    if (d < best && ta <= tn && tn <= tb) {
      best = d;
      *tio = tn, *uio = u, *vio = v;
    }
  }
  double t = *tio, u = *uio, v = *vio;
  int status = 0, k = 0, restarts = 0;
  double last[3] = {t, u, v};
  for (int guard = 0; guard < 200; ++guard) {
    double c[6], s[12], r[3];
    if (!curveD1(curve, t, c) || !surfaceD1(surface, u, v, s)) break;
    sub(s, c, r);
    const double rl = norm(r);
    if (rl <= tol && (k >= 5 || rl <= 0.02 * tol)) {
      status = 1;
      break;
    }
    ++k;
    bool exhausted = k > 10;
    if (!exhausted) {
      const double* c1 = c + 3;
      double su[3], sv[3];
      for (int q = 0; q < 3; ++q) su[q] = -s[6 + q], sv[q] = -s[9 + q];
      // A derivative shorter than tol: the normal stands in for it and the
      // parameter stays.
      const bool degU = norm(s + 6) <= tol, degV = norm(s + 9) <= tol;
      double nu[3] = {s[3], s[4], s[5]};
      const double* colU = degU ? nu : su;
      const double* colV = (degV && !degU) ? nu : sv;
      const double det = det3(c1, colU, colV);
      if (std::fabs(det) < 1e-20 || (degU && degV)) {
        const double g = dot(c1, r);
        t = g > 0 ? t + (tb - t) / 2.0 : t + (ta - t) / 2.0;
        ++k;
        continue;
      }
      const double dt = det3(r, colU, colV) / det;
      const double du = degU ? 0.0 : det3(c1, r, colV) / det;
      const double dv = degV ? 0.0 : det3(c1, colU, r) / det;
      t = std::min(std::max(t + dt, ta), tb);
      u = clamp01(u + du), v = clamp01(v + dv);
      const double ch[3] = {t - last[0], u - last[1], v - last[2]};
      last[0] = t, last[1] = u, last[2] = v;
      if (k >= 2 && norm(ch) <= 1e-6) exhausted = true;
      if (!exhausted) continue;
      if (!curveD1(curve, t, c) || !surfaceD1(surface, u, v, s)) break;
      sub(s, c, r);
    }
    if (norm(r) <= tol) {
      status = 1;
      break;
    }
    if (++restarts >= 4) break;
    t = ta + (tb - ta) / (restarts + 1);
    k = 0;
  }
  *tio = t, *uio = u, *vio = v;
  return status;
}

// |C(t) - S(u, v)| at the parameters rounded to single precision, as they
// are stored, the rounding chosen among the neighbouring single-precision
// values where that brings the points nearer; -1 when the curve or the
// surface cannot be evaluated. t, u and v receive the values chosen.
double storedGap(const int32_t* curve, const int32_t* surface, double tol, double* t, double* u, double* v) {
  auto gapAt = [&](float a, float b, float c) {
    double cc[6], ss[12], r[3];
    if (!curveD1(curve, a, cc) || !surfaceD1(surface, b, c, ss)) return -1.0;
    sub(ss, cc, r);
    return norm(r);
  };
  const float ft = static_cast<float>(*t), fu = static_cast<float>(*u), fv = static_cast<float>(*v);
  double best = gapAt(ft, fu, fv);
  float bt = ft, bu = fu, bv = fv;
  if (best > 0.5 * tol) {
    const float ts[3] = {std::nextafter(ft, -1.0f), ft, std::nextafter(ft, 2.0f)};
    const float us[3] = {std::nextafter(fu, -1.0f), fu, std::nextafter(fu, 2.0f)};
    const float vs[3] = {std::nextafter(fv, -1.0f), fv, std::nextafter(fv, 2.0f)};
    for (float a : ts)
      for (float b : us)
        for (float c : vs) {
          if (a < 0.0f || a > 1.0f || b < 0.0f || b > 1.0f || c < 0.0f || c > 1.0f) continue;
          const double g = gapAt(a, b, c);
          if (g >= 0.0 && g < best) best = g, bt = a, bu = b, bv = c;
        }
  }
  *t = bt, *u = bu, *v = bv;
  return best;
}

// Newton steps on C(t) = S(u, v) from (t, u, v), t kept in [ta, tb] and
// (u, v) in the unit square, until |C - S| is below a fiftieth of tol or
// stalls; true when it ends within tol.
bool polishCrossing(const int32_t* curve, const int32_t* surface, double ta, double tb, double tol, double* t,
                    double* u, double* v) {
  double best = HUGE_VAL, bt = *t, bu = *u, bv = *v;
  int stalled = 0;
  for (int step = 0; step < kPolishSteps; ++step) {
    double c[6], s[12], r[3];
    if (!curveD1(curve, *t, c) || !surfaceD1(surface, *u, *v, s)) break;
    sub(s, c, r);
    const double rl = norm(r);
    // Steps that bring the points no nearer three times running lead
    // nowhere.
    stalled = rl < best ? 0 : stalled + 1;
    if (stalled >= 3) break;
    if (rl < best) best = rl, bt = *t, bu = *u, bv = *v;
    if (rl <= 0.02 * tol || !(rl < 1e30)) break;
    double su[3], sv[3];
    for (int q = 0; q < 3; ++q) su[q] = -s[6 + q], sv[q] = -s[9 + q];
    const double det = det3(c + 3, su, sv);
    if (!(std::fabs(det) > 1e-30)) break;
    *t = std::clamp(*t + det3(r, su, sv) / det, ta, tb);
    *u = clamp01(*u + det3(c + 3, r, sv) / det);
    *v = clamp01(*v + det3(c + 3, su, r) / det);
  }
  *t = bt, *u = bu, *v = bv;
  return best <= tol;
}

// The same with each step halved until |C - S| falls: full steps overshoot
// where a narrow span of large weights bends the surface sharply, and run
// from one side of the span to the other. Ends where |C - S| no longer
// falls.
bool polishCrossingDamped(const int32_t* curve, const int32_t* surface, double ta, double tb, double tol, double* t,
                          double* u, double* v) {
  double c[6], s[12], r[3];
  if (!curveD1(curve, *t, c) || !surfaceD1(surface, *u, *v, s)) return false;
  sub(s, c, r);
  double rl = norm(r);
  for (int step = 0; step < kDampedSteps && rl > 0.02 * tol && rl < 1e30; ++step) {
    double su[3], sv[3];
    for (int q = 0; q < 3; ++q) su[q] = -s[6 + q], sv[q] = -s[9 + q];
    const double det = det3(c + 3, su, sv);
    if (!(std::fabs(det) > 1e-30)) break;
    const double dt = det3(r, su, sv) / det, du = det3(c + 3, r, sv) / det, dv = det3(c + 3, su, r) / det;
    bool moved = false;
    for (int half = 0; half < kDampedHalvings && !moved; ++half) {
      const double lam = std::ldexp(1.0, -half);
      const double nt = std::clamp(*t + lam * dt, ta, tb), nu = clamp01(*u + lam * du), nv = clamp01(*v + lam * dv);
      double c2[6], s2[12], r2[3];
      if (!curveD1(curve, nt, c2) || !surfaceD1(surface, nu, nv, s2)) continue;
      sub(s2, c2, r2);
      const double n2 = norm(r2);
      if (!(n2 < rl)) continue;
      *t = nt, *u = nu, *v = nv, rl = n2, moved = true;
      std::copy(c2, c2 + 6, c), std::copy(s2, s2 + 12, s), std::copy(r2, r2 + 3, r);
    }
    if (!moved) break;
  }
  return rl <= tol;
}

// ---- Search over boxes of curve pieces and surface patches ----

// Pieces per surface direction at least and samples per sampled curve
// piece.
constexpr int kSearchMinPieces = 8;
constexpr int kPieceSamples = 5;
// Pairs of a curve piece and a surface piece one search may look at: every
// pair whose boxes meet is halved (the larger of the two) until both boxes
// lie within the tolerance, where Newton steps look for the crossing; past
// this many pairs the search says it is incomplete.
constexpr long long kSearchPairs = 1LL << 18;
// A pair within the tolerance where the curve runs along the surface
// (|C' . N| / (|C'| |N|) at most kAlongLeaf) starts a run: the stretch of t
// over which samples kRunStep apart along the curve stay within the
// tolerance and along the surface (kAlongRun) is not searched further.
constexpr double kAlongLeaf = 0.01;
constexpr double kAlongRun = 0.02;
constexpr double kRunStep = 1e-3;
// Curve pieces first within this many tolerances look for their crossing.
constexpr double kProbe = 64.0;
// Two single-precision steps of t near 1: how near a crossing stored at a
// joint of the curve lies to it.
constexpr double kAtJoint = 2.4e-7;
// Crossings nearer than this in t are one.
constexpr double kSameCrossing = 1e-5;

// Cuts of [0, 1] at every break (none dropped), each span cut into equal
// parts so that there are at least `least` pieces.
std::vector<double> searchCuts(const std::vector<double>& breaks, int least) {
  std::vector<double> b = {0.0};
  for (double x : breaks)
    if (x > b.back() && x < 1.0) b.push_back(x);
  b.push_back(1.0);
  const int spans = static_cast<int>(b.size()) - 1;
  const int parts = std::max(1, (least + spans - 1) / spans);
  std::vector<double> cuts = {0.0};
  for (int s = 0; s < spans; ++s)
    for (int k = 1; k <= parts; ++k)
      cuts.push_back(k == parts ? b[static_cast<size_t>(s) + 1]
                                : b[static_cast<size_t>(s)] +
                                      (b[static_cast<size_t>(s) + 1] - b[static_cast<size_t>(s)]) * k / parts);
  return cuts;
}

struct SearchBox {
  double lo[3] = {}, hi[3] = {};
  bool ok = false;
};

bool boxesMeet(const SearchBox& a, const SearchBox& b, double margin) {
  for (int c = 0; c < 3; ++c)
    if (a.lo[c] > b.hi[c] + margin || b.lo[c] > a.hi[c] + margin) return false;
  return a.ok && b.ok;
}

// Grows the box of samples by twice the bound h^2/8 |P''| of a chord's
// deviation, the second derivative estimated from first derivatives h
// apart.
void growBox(SearchBox* box, double bend) {
  for (int c = 0; c < 3; ++c) box->lo[c] -= 2.0 * bend, box->hi[c] += 2.0 * bend;
}

void addToBox(SearchBox* box, const double* p, bool first) {
  for (int c = 0; c < 3; ++c) {
    box->lo[c] = first ? p[c] : std::min(box->lo[c], p[c]);
    box->hi[c] = first ? p[c] : std::max(box->hi[c], p[c]);
  }
}

void joinBox(SearchBox* box, const SearchBox& b) {
  if (!b.ok) return;
  addToBox(box, b.lo, !box->ok);
  addToBox(box, b.hi, false);
  box->ok = true;
}

double diffNorm(const double* a, const double* b) {
  double d[3];
  sub(a, b, d);
  return norm(d);
}

// The distinct knots (more than 1e-6 apart) of a B-spline surface held in
// the blob itself, as fractions of its stored ranges strictly inside (0,
// 1), brought onto the blob's u and v through its orientation code.
void surfaceKnotCuts(const int32_t* blob, std::vector<double>* u, std::vector<double>* v) {
  if (blob[0] != SGM_SURFACE_FORM_BSPLINE || blob[1] < SGM_SURFACE_HEADER_LENGTH || blob[4] < 0 || blob[4] > 7) return;
  const int64_t h = blob[5], length = blob[1];
  if (h < 1 || h + 4 > length) return;
  const int32_t* data = blob + h - 1;
  const int64_t a = data[0], b = data[1], ka = data[2], kb = data[3];
  if (a < 1 || b < 1 || ka < 1 || kb < 1 || h + 4 + a + ka + b + kb > length) return;
  auto real = [](int32_t w) {
    float f;
    std::memcpy(&f, &w, sizeof f);
    return static_cast<double>(f);
  };
  auto fractions = [&](const int32_t* k, int64_t n, double r0, double r1) {
    std::vector<double> out;
    double last = -HUGE_VAL;
    for (int64_t i = 0; i < n; ++i) {
      const double x = real(k[i]);
      if (!std::isfinite(x) || x < last || (i > 0 && x - last <= 1e-6)) continue;
      last = x;
      const double f = (x - r0) / (r1 - r0);
      if (f > 0.0 && f < 1.0) out.push_back(f);
    }
    return out;
  };
  const double a0 = real(blob[18]), a1 = real(blob[19]), b0 = real(blob[20]), b1 = real(blob[21]);
  if (!(std::fabs(a1 - a0) > 0.0) || !(std::fabs(b1 - b0) > 0.0)) return;
  const std::vector<double> s = fractions(data + 5, a + ka, a0, a1), t = fractions(data + 5 + a + ka, b + kb, b0, b1);
  // Where the evaluator's s and t come from: 0 u, 1 v, -1 1 - u, -2 1 - v.
  static const int kSource[8][2] = {{0, 1}, {1, 0}, {0, -2}, {1, -1}, {-1, -2}, {-2, -1}, {-2, 0}, {-1, 1}};
  for (int which = 0; which < 2; ++which) {
    const int src = kSource[blob[4]][which];
    std::vector<double>* to = src == 0 || src == -1 ? u : v;
    for (double x : which == 0 ? s : t) to->push_back(src < 0 ? 1.0 - x : x);
  }
}

// The box of the surface over [ua, ub] x [va, vb] from its 3 x 3 samples,
// grown by the bound of the departure of a patch from its samples with
// second derivatives estimated from the change of the first between them.
SearchBox sampledPatchBox(const int32_t* surface, double ua, double ub, double va, double vb) {
  SearchBox b;
  double s[3][3][12];
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      if (!surfaceD1(surface, ua + 0.5 * i * (ub - ua), va + 0.5 * j * (vb - va), s[j][i])) return b;
  const double hu = 0.5 * (ub - ua), hv = 0.5 * (vb - va);
  double buu = 0.0, bvv = 0.0, buv = 0.0;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      const double* r = s[j][i];
      for (int q = 0; q < 12; ++q)
        if (!std::isfinite(r[q])) return b;
      addToBox(&b, r, i == 0 && j == 0);
      if (i > 0) {
        const double* l = s[j][i - 1];
        buu = std::max(buu, diffNorm(r + 6, l + 6) / hu);
        buv = std::max(buv, diffNorm(r + 9, l + 9) / hu);
      }
      if (j > 0) {
        const double* l = s[j - 1][i];
        bvv = std::max(bvv, diffNorm(r + 9, l + 9) / hv);
        buv = std::max(buv, diffNorm(r + 6, l + 6) / hv);
      }
    }
  b.ok = true;
  growBox(&b, (hu * hu * buu + hv * hv * bvv) / 8.0 + hu * hv * buv / 4.0);
  return b;
}

// The box of a curve piece [a, b] from kPieceSamples samples, grown by the
// bound h^2/8 |C''| of a chord's departure (twice over), the second
// derivative estimated from first derivatives h apart.
SearchBox sampledCurveBox(const int32_t* curve, double a, double b) {
  SearchBox box;
  const double h = (b - a) / (kPieceSamples - 1);
  if (!(b > a)) return box;
  double bend = 0.0, last[6] = {};
  for (int k = 0; k < kPieceSamples; ++k) {
    double r[6];
    if (!curveD1(curve, k + 1 == kPieceSamples ? b : a + k * h, r)) return box;
    for (double x : r)
      if (!std::isfinite(x)) return box;
    addToBox(&box, r, k == 0);
    if (k > 0) bend = std::max(bend, diffNorm(r + 3, last + 3) / h);
    std::copy(r, r + 6, last);
  }
  box.ok = true;
  growBox(&box, h * h / 8.0 * bend);
  return box;
}

// The surface's patches between its definition breaks (every distinct
// knot of a B-spline kept) on a grid of corners and midpoints, from which
// projections start, and the patches the search starts from: a B-spline
// surface's Bezier patches with the boxes of their nets (sampled boxes
// where a net does not give the evaluator's points), other surfaces' grid
// patches with sampled boxes; over them a tree of boxes, each node the
// union of its two children's.
struct PatchGrid {
  std::vector<int32_t> words;
  std::vector<double> uc, vc;
  int pu = 0, pv = 0, gu = 0, gv = 0;
  std::vector<std::array<double, 12>> ss;
  std::vector<char> sok;
  SurfaceNets nets;
  struct Leaf {
    double ua, ub, va, vb;
    long long net;  // offset of its net in nets.nets, -1 when sampled
  };
  std::vector<Leaf> leaves;
  struct Node {
    SearchBox box;
    int child[2] = {-1, -1};
    int leaf = -1;
  };
  std::vector<Node> tree;  // the root last
  double gridU(int i) const {
    return i % 2 == 0 ? uc[static_cast<size_t>(i / 2)]
                      : 0.5 * (uc[static_cast<size_t>(i / 2)] + uc[static_cast<size_t>(i / 2) + 1]);
  }
  double gridV(int j) const {
    return j % 2 == 0 ? vc[static_cast<size_t>(j / 2)]
                      : 0.5 * (vc[static_cast<size_t>(j / 2)] + vc[static_cast<size_t>(j / 2) + 1]);
  }
};

// The tree over leaves [first, last) of idx, split at the median of their
// middles along the direction of their wider spread; its root's index.
int buildTree(PatchGrid* pg, const std::vector<SearchBox>& boxes, int* first, int* last) {
  PatchGrid::Node n;
  if (last - first == 1) {
    n.leaf = *first, n.box = boxes[static_cast<size_t>(*first)];
  } else {
    double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
    const auto middle = [&](int k, int axis) {
      const PatchGrid::Leaf& l = pg->leaves[static_cast<size_t>(k)];
      return axis == 0 ? l.ua + l.ub : l.va + l.vb;
    };
    for (int* k = first; k != last; ++k)
      for (int axis = 0; axis < 2; ++axis)
        lo[axis] = std::min(lo[axis], middle(*k, axis)), hi[axis] = std::max(hi[axis], middle(*k, axis));
    const int axis = hi[0] - lo[0] >= hi[1] - lo[1] ? 0 : 1;
    int* mid = first + (last - first) / 2;
    std::nth_element(first, mid, last, [&](int x, int y) { return middle(x, axis) < middle(y, axis); });
    n.child[0] = buildTree(pg, boxes, first, mid);
    n.child[1] = buildTree(pg, boxes, mid, last);
    joinBox(&n.box, pg->tree[static_cast<size_t>(n.child[0])].box);
    joinBox(&n.box, pg->tree[static_cast<size_t>(n.child[1])].box);
  }
  pg->tree.push_back(n);
  return static_cast<int>(pg->tree.size()) - 1;
}

void buildPatchGrid(const int32_t* surface, PatchGrid* pg) {
  std::vector<float> sl(2 * 4096);
  int nu = 0, nv = 0;
  const int capacity = static_cast<int>(sl.size());
  MemWordIndex kept = 0;
  SURFACE_SAMPLE_ARRAYS(surface, &capacity, sl.data(), &nu, &nv, &kept);
  if (kept != 0) MEM_FREE_REAL(&kept);
  nu = std::clamp(nu, 0, capacity), nv = std::clamp(nv, 0, capacity - nu);
  std::vector<double> ub(sl.begin(), sl.begin() + nu), vb(sl.begin() + nu, sl.begin() + nu + nv);
  surfaceKnotCuts(surface, &ub, &vb);
  std::sort(ub.begin(), ub.end());
  std::sort(vb.begin(), vb.end());
  pg->uc = searchCuts(ub, kSearchMinPieces), pg->vc = searchCuts(vb, kSearchMinPieces);
  const int pu = static_cast<int>(pg->uc.size()) - 1, pv = static_cast<int>(pg->vc.size()) - 1;
  const int gu = 2 * pu + 1, gv = 2 * pv + 1;
  pg->pu = pu, pg->pv = pv, pg->gu = gu, pg->gv = gv;
  pg->ss.assign(static_cast<size_t>(gu) * gv, {});
  pg->sok.assign(pg->ss.size(), 0);
  for (int j = 0; j < gv; ++j)
    for (int i = 0; i < gu; ++i) {
      const size_t at = static_cast<size_t>(j) * gu + i;
      pg->sok[at] = surfaceD1(surface, pg->gridU(i), pg->gridV(j), pg->ss[at].data());
    }
  std::vector<SearchBox> boxes;
  pg->nets = surfaceNetsOf(surface);
  if (pg->nets.ok) {
    const int count = (pg->nets.pu + 1) * (pg->nets.pv + 1);
    for (size_t k = 0; k < pg->nets.ua.size(); ++k) {
      PatchGrid::Leaf l{pg->nets.ua[k], pg->nets.ub[k], pg->nets.va[k], pg->nets.vb[k], -1};
      SearchBox b;
      const long long at = static_cast<long long>(k) * 4 * count;
      if (pg->nets.exact[k] != 0 && netBox(pg->nets.nets.data() + at, count, b.lo, b.hi)) {
        b.ok = true, l.net = at;
      } else {
        b = sampledPatchBox(surface, l.ua, l.ub, l.va, l.vb);
      }
      pg->leaves.push_back(l), boxes.push_back(b);
    }
  } else {
    for (int q = 0; q < pv; ++q)
      for (int p = 0; p < pu; ++p) {
        const PatchGrid::Leaf l{pg->uc[static_cast<size_t>(p)], pg->uc[static_cast<size_t>(p) + 1],
                                pg->vc[static_cast<size_t>(q)], pg->vc[static_cast<size_t>(q) + 1], -1};
        pg->leaves.push_back(l), boxes.push_back(sampledPatchBox(surface, l.ua, l.ub, l.va, l.vb));
      }
  }
  if (pg->leaves.empty()) return;
  std::vector<int> idx(pg->leaves.size());
  for (size_t k = 0; k < idx.size(); ++k) idx[k] = static_cast<int>(k);
  buildTree(pg, boxes, idx.data(), idx.data() + idx.size());
}

// Forms whose evaluation depends on the blob's own words alone keep their
// patch grids for the next curves against the same surface.
bool patchGridCacheable(const int32_t* blob) {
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
    default:
      return false;
  }
}

const PatchGrid& patchGridOf(const int32_t* surface, PatchGrid* scratch) {
  if (!patchGridCacheable(surface)) {
    buildPatchGrid(surface, scratch);
    return *scratch;
  }
  constexpr int kEntries = 4;
  thread_local std::vector<PatchGrid> entries(kEntries);
  thread_local int next = 0;
  const size_t n = static_cast<size_t>(surface[1]);
  for (const PatchGrid& e : entries)
    if (e.words.size() == n && std::memcmp(e.words.data(), surface, n * sizeof(int32_t)) == 0) return e;
  PatchGrid& e = entries[static_cast<size_t>(next)];
  next = (next + 1) % kEntries;
  e = PatchGrid{};
  buildPatchGrid(surface, &e);
  e.words.assign(surface, surface + n);
  return e;
}

// Where a projection of the point onto a B-spline surface starts: the
// nearest sample of the surface's kept patch grid, from which Newton steps
// find the foot, the full search of the projection taking over where they
// fail; (-1, -1) (the full search) for other forms, whose projections are
// cheap or see their seams.
void projectionStart(const int32_t* surface, const double* point, double* u, double* v) {
  *u = *v = -1.0;
  if (surface[0] != SGM_SURFACE_FORM_BSPLINE || !patchGridCacheable(surface)) return;
  PatchGrid scratch;
  const PatchGrid& pg = patchGridOf(surface, &scratch);
  double best = HUGE_VAL;
  for (int j = 0; j < pg.gv; ++j)
    for (int i = 0; i < pg.gu; ++i) {
      const size_t at = static_cast<size_t>(j) * pg.gu + i;
      if (!pg.sok[at]) continue;
      const double d = diffNorm(point, pg.ss[at].data());
      if (d < best) best = d, *u = pg.gridU(i), *v = pg.gridV(j);
    }
}

// Pieces of a curve ([a, b] of t) or of a surface ([a, b] x [c, d] of (u,
// v)) with the boxes that hold them, kept in a pool with their nets and
// the count of the pairs that hold them.
struct CsPiece {
  double a = 0, b = 0, c = 0, d = 0;
  SearchBox box;
  bool hasNet = false;
  int refs = 0;
};

class PiecePool {
 public:
  explicit PiecePool(size_t stride) : stride_(std::max<size_t>(stride, 1)) {}
  int add(const CsPiece& p, const double* net) {
    int k;
    if (!free_.empty()) {
      k = free_.back();
      free_.pop_back();
      pieces_[static_cast<size_t>(k)] = p;
    } else {
      k = static_cast<int>(pieces_.size());
      pieces_.push_back(p);
      store_.resize(store_.size() + stride_);
    }
    pieces_[static_cast<size_t>(k)].refs = 0;
    if (p.hasNet && net != nullptr) std::copy(net, net + stride_, store_.data() + stride_ * static_cast<size_t>(k));
    return k;
  }
  const CsPiece& operator[](int k) const { return pieces_[static_cast<size_t>(k)]; }
  const double* net(int k) const { return store_.data() + stride_ * static_cast<size_t>(k); }
  void hold(int k) { ++pieces_[static_cast<size_t>(k)].refs; }
  void release(int k) {
    if (--pieces_[static_cast<size_t>(k)].refs <= 0) free_.push_back(k);
  }

 private:
  size_t stride_;
  std::vector<CsPiece> pieces_;
  std::vector<double> store_;
  std::vector<int> free_;
};

double boxSize(const SearchBox& b) {
  double d[3];
  sub(b.hi, b.lo, d);
  return norm(d);
}

// Stretches of t where the curve runs along the surface, merged where they
// overlap.
class RunSet {
 public:
  // Whether one run holds [a, b].
  bool holds(double a, double b) const {
    auto it = runs_.upper_bound(a);
    if (it == runs_.begin()) return false;
    --it;
    return it->second >= b;
  }
  // The run that holds t into (a, b); false when none does.
  bool around(double t, double* a, double* b) const {
    auto it = runs_.upper_bound(t);
    if (it == runs_.begin()) return false;
    --it;
    if (it->second < t) return false;
    *a = it->first, *b = it->second;
    return true;
  }
  void add(double a, double b) {
    if (!(b > a)) return;
    auto it = runs_.upper_bound(a);
    if (it != runs_.begin() && std::prev(it)->second >= a) --it;
    while (it != runs_.end() && it->first <= b) {
      a = std::min(a, it->first), b = std::max(b, it->second);
      it = runs_.erase(it);
    }
    runs_.emplace(a, b);
  }

 private:
  std::map<double, double> runs_;
};

// The foot of point on the surface near (u, v) by Gauss-Newton steps on
// the first derivatives, (u, v) kept in the unit square; r the point,
// normal and first derivatives there. False when the surface cannot be
// evaluated.
bool nearFoot(const int32_t* surface, const double* point, double* u, double* v, double* r) {
  for (int step = 0; step < 8; ++step) {
    if (!surfaceD1(surface, *u, *v, r)) return false;
    double d[3];
    sub(point, r, d);
    const double* su = r + 6;
    const double* sv = r + 9;
    const double a = dot(su, su), b = dot(su, sv), c = dot(sv, sv), g0 = dot(su, d), g1 = dot(sv, d);
    const double det = a * c - b * b;
    if (!(det > 1e-24 * (a * c + 1e-300))) return true;
    const double du = (c * g0 - b * g1) / det, dv = (a * g1 - b * g0) / det;
    const double nu = clamp01(*u + du), nv = clamp01(*v + dv);
    if (std::fabs(nu - *u) + std::fabs(nv - *v) <= 1e-12) return true;
    *u = nu, *v = nv;
  }
  return surfaceD1(surface, *u, *v, r);
}

// The stretch of t about t0 over which the curve stays within tol of the
// surface and runs along it: samples at most kRunStep apart along the
// curve, each taking its foot near the last one, either way until one lies
// farther than tol or meets the surface at more than the run's angle; the
// last such samples bound it.
std::array<double, 2> runAbout(const int32_t* curve, const int32_t* surface, double t0, double u0, double v0,
                               double tol, const RunSet& runs) {
  std::array<double, 2> run = {t0, t0};
  for (int side = 0; side < 2; ++side) {
    double t = t0, u = u0, v = v0;
    for (;;) {
      // A run known already goes on from here.
      double ra = 0.0, rb = 0.0;
      if (runs.around(t, &ra, &rb)) {
        run[static_cast<size_t>(side)] = side == 0 ? ra : rb;
        break;
      }
      double c[6], f[12];
      if (!curveD1(curve, t, c)) break;
      const double speed = norm(c + 3);
      const double h = std::min(0.01, speed > 0.0 ? kRunStep / speed : 0.01);
      const double next = side == 0 ? std::max(0.0, t - h) : std::min(1.0, t + h);
      if (next == t) break;
      if (!curveD1(curve, next, c) || !nearFoot(surface, c, &u, &v, f)) break;
      if (dist(c, f) > tol || alongness(c + 3, f + 3) > kAlongRun) break;
      t = next;
      run[static_cast<size_t>(side)] = t;
    }
  }
  return run;
}

// Transversal crossings of the curve with the surface, added to found as
// (t, u, v) unless a crossing within kSameCrossing in t is there. Pairs of a curve
// piece and a surface piece start from every span of the curve against the
// root of the surface's tree; a pair whose boxes meet is parted, the larger
// piece halved (a tree node into its children), until both boxes lie
// within tol or their parameters cannot be parted, and there Newton steps
// from the pair's middle look for the crossing unless one is known about
// it. Pieces of B-spline spans and patches are bounded by the boxes of
// their nets, so that no pair that holds a crossing is dropped; other
// forms by sampled boxes. Curve pieces inside a run along the surface
// (runs, pairs of t, those of the march and those the search finds about
// a pair within tol where the curve runs along the surface) are not
// searched. False when the search stopped at kSearchPairs pairs.
bool searchCrossings(const int32_t* curve, const int32_t* surface, double tol,
                     const std::vector<std::array<double, 2>>& marched, std::vector<std::array<double, 3>>* found) {
  PatchGrid scratch;
  const PatchGrid& pg = patchGridOf(surface, &scratch);
  if (pg.tree.empty()) return true;
  const CurveNets cn = curveNetsOf(curve);
  const int cp = cn.degree, spu = pg.nets.pu, spv = pg.nets.pv;
  const size_t cStride = static_cast<size_t>(4 * (cp + 1));
  const size_t sStride = static_cast<size_t>(4 * (spu + 1) * (spv + 1));
  PiecePool cpool(cStride), spool(sStride);
  // A pair: its curve piece and its surface piece, a node of the tree
  // (node >= 0) or a piece of the pool.
  struct Pair {
    int c, node, s;
  };
  std::vector<Pair> stack;
  const double margin = 0.01 * tol;
  RunSet runs;
  for (const auto& r : marched) runs.add(r[0], r[1]);
  // A crossing within kSameCrossing in t of one found is that one: no
  // piece inside that reach of a crossing is searched.
  for (const auto& f : *found) runs.add(f[0] - kSameCrossing, f[0] + kSameCrossing);
  const auto inRun = [&](double a, double b) { return runs.holds(a, b); };
  const auto curvePieceOf = [&](double a, double b, const double* net) {
    CsPiece q;
    q.a = a, q.b = b;
    if (net != nullptr && netBox(net, cp + 1, q.box.lo, q.box.hi)) {
      q.box.ok = true, q.hasNet = true;
    } else {
      q.box = sampledCurveBox(curve, a, b);
    }
    return q;
  };
  if (cn.ok) {
    for (size_t k = 0; k < cn.ta.size(); ++k) {
      const CsPiece q = curvePieceOf(cn.ta[k], cn.tb[k], cn.nets.data() + k * cStride);
      if (inRun(q.a, q.b)) continue;
      const int c = cpool.add(q, cn.nets.data() + k * cStride);
      cpool.hold(c);
      stack.push_back({c, static_cast<int>(pg.tree.size()) - 1, -1});
    }
  } else {
    std::vector<double> breaks;
    CurveKnotBreaksDbl(curve, &breaks);
    if (breaks.empty()) {
      int capacity = 0;
      CURVE_BREAK_CAPACITY(curve, &capacity);
      std::vector<float> list(static_cast<size_t>(std::clamp(capacity, SGM_BREAKPOINTS_SAMPLED_MAX, 1 << 22)) + 2);
      const float breakTol = 0.01f;
      const int room = static_cast<int>(list.size());
      int n = 0;
      CURVE_SPAN_BREAK_POINTS(curve, &breakTol, &room, &n, list.data());
      breaks.assign(list.begin(), list.begin() + std::clamp(n, 0, room));
    }
    const std::vector<double> tc = searchCuts(breaks, 1);
    for (size_t k = 0; k + 1 < tc.size(); ++k) {
      if (inRun(tc[k], tc[k + 1])) continue;
      const int c = cpool.add(curvePieceOf(tc[k], tc[k + 1], nullptr), nullptr);
      cpool.hold(c);
      stack.push_back({c, static_cast<int>(pg.tree.size()) - 1, -1});
    }
  }
  // The crossing about a pair of pieces within tol, by Newton steps from
  // its middle (damped steps where full ones do not end within tol).
  // Newton steps from (t0, u0, v0), the middles of a pair (damped steps
  // where full ones do not end within tol): the t of the transversal
  // crossing they reach, recorded unless one within kSameCrossing is known,
  // or -1 when they reach none. A crossing within kAtJoint of an end of
  // the pair's piece [a, b] (a joint of the curve) takes the piece's own
  // direction, had just inside it: the evaluator gives the next span's at
  // the joint.
  const auto newton = [&](double t0, double u0, double v0, double a, double b) {
    double t = t0, u = u0, v = v0;
    if (!polishCrossing(curve, surface, 0.0, 1.0, tol, &t, &u, &v)) {
      t = t0, u = u0, v = v0;
      if (!polishCrossingDamped(curve, surface, 0.0, 1.0, tol, &t, &u, &v)) return -1.0;
    }
    if (storedGap(curve, surface, tol, &t, &u, &v) < 0.0) return -1.0;
    double cc[6], sd[12], cm[6];
    if (!curveD1(curve, t, cc) || !surfaceD1(surface, u, v, sd)) return -1.0;
    const double end = std::fabs(t - a) <= kAtJoint ? a : std::fabs(t - b) <= kAtJoint ? b : -1.0;
    if (alongness(cc + 3, sd + 3) <= 0.02 &&
        !(end >= 0.0 && curveD1(curve, end + 0.01 * (t0 - end), cm) && alongness(cm + 3, sd + 3) > 0.02))
      return -1.0;
    for (const auto& f : *found)
      if (std::fabs(f[0] - t) <= kSameCrossing) return t;
    found->push_back({t, u, v});
    runs.add(t - kSameCrossing, t + kSameCrossing);
    return t;
  };
  const auto leaf = [&](const CsPiece& c, double ua, double ub, double va, double vb) {
    const double t0 = 0.5 * (c.a + c.b), u0 = 0.5 * (ua + ub), v0 = 0.5 * (va + vb);
    for (const auto& f : *found)
      if ((f[0] >= c.a && f[0] <= c.b) || std::fabs(f[0] - t0) <= kSameCrossing) {
        if (f[0] >= c.a && f[0] <= c.b) runs.add(c.a, c.b);
        return;
      }
    // Where the curve runs along the surface no transversal crossing lies;
    // where it does so within tol, the run about it is left out.
    double c0[6], s0[12];
    if (!curveD1(curve, t0, c0) || !surfaceD1(surface, u0, v0, s0)) return;
    if (alongness(c0 + 3, s0 + 3) <= kAlongLeaf) {
      double fu = u0, fv = v0, f[12];
      if (nearFoot(surface, c0, &fu, &fv, f) && dist(c0, f) <= tol && alongness(c0 + 3, f + 3) <= kAlongRun) {
        const std::array<double, 2> r = runAbout(curve, surface, t0, fu, fv, tol, runs);
        runs.add(r[0], r[1]);
      }
      return;
    }
    const double t = newton(t0, u0, v0, c.a, c.b);
    // The crossing of a piece within tol is the piece's only one.
    if (t >= c.a && t <= c.b) runs.add(c.a, c.b);
  };
  double cnet[4 * kNetMaxOrder], lnet[4 * kNetMaxOrder], rnet[4 * kNetMaxOrder];
  std::vector<double> snet(sStride), s1(sStride), s2(sStride);
  long long pairs = 0;
  bool complete = true;
  while (!stack.empty()) {
    const Pair pr = stack.back();
    stack.pop_back();
    if (++pairs > kSearchPairs) {
      complete = false;
      break;
    }
    const CsPiece c = cpool[pr.c];
    const bool isNode = pr.node >= 0;
    if (inRun(c.a, c.b)) {
      cpool.release(pr.c);
      if (!isNode) spool.release(pr.s);
      continue;
    }
    const PatchGrid::Node* node = isNode ? &pg.tree[static_cast<size_t>(pr.node)] : nullptr;
    CsPiece s;
    const double* sNet = nullptr;
    const bool inner = isNode && node->leaf < 0;
    if (isNode && node->leaf >= 0) {
      const PatchGrid::Leaf& l = pg.leaves[static_cast<size_t>(node->leaf)];
      s.a = l.ua, s.b = l.ub, s.c = l.va, s.d = l.vb, s.box = node->box, s.hasNet = l.net >= 0;
      if (s.hasNet) sNet = pg.nets.nets.data() + l.net;
    } else if (isNode) {
      s.box = node->box;
    } else {
      s = spool[pr.s];
      if (s.hasNet) sNet = spool.net(pr.s);
    }
    const auto done = [&]() {
      cpool.release(pr.c);
      if (!isNode) spool.release(pr.s);
    };
    if (!boxesMeet(c.box, s.box, margin)) {
      done();
      continue;
    }
    const double cm = 0.5 * (c.a + c.b);
    const double cSize = boxSize(c.box), sSize = boxSize(s.box);
    const bool cCan = cSize > tol && cm > c.a && cm < c.b;
    const double um = 0.5 * (s.a + s.b), vm = 0.5 * (s.c + s.d);
    const bool uCan = um > s.a && um<s.b, vCan = vm> s.c && vm < s.d;
    const bool sCan = inner || (sSize > tol && (uCan || vCan));
    if (!cCan && !sCan) {
      leaf(c, s.a, s.b, s.c, s.d);
      done();
      continue;
    }
    if (inner || (sCan && (!cCan || sSize >= cSize))) {
      if (inner) {
        for (int ch : node->child) {
          if (!boxesMeet(c.box, pg.tree[static_cast<size_t>(ch)].box, margin)) continue;
          cpool.hold(pr.c);
          stack.push_back({pr.c, ch, -1});
        }
        done();
        continue;
      }
      // The surface piece halved across its longer direction.
      bool alongU = uCan;
      if (uCan && vCan) {
        double eu = 0.0, ev = 0.0;
        if (sNet != nullptr) {
          const int nu = spu + 1;
          for (int j = 0; j <= spv; ++j) {
            double p0[3], p1[3];
            for (int q = 0; q < 3; ++q)
              p0[q] = sNet[4 * nu * j + q] / sNet[4 * nu * j + 3],
              p1[q] = sNet[4 * (spu + nu * j) + q] / sNet[4 * (spu + nu * j) + 3];
            eu = std::max(eu, diffNorm(p0, p1));
          }
          for (int i = 0; i <= spu; ++i) {
            double p0[3], p1[3];
            for (int q = 0; q < 3; ++q)
              p0[q] = sNet[4 * i + q] / sNet[4 * i + 3],
              p1[q] = sNet[4 * (i + nu * spv) + q] / sNet[4 * (i + nu * spv) + 3];
            ev = std::max(ev, diffNorm(p0, p1));
          }
        } else {
          double a[12], b[12], x[12], y[12];
          if (surfaceD1(surface, s.a, vm, a) && surfaceD1(surface, s.b, vm, b) && surfaceD1(surface, um, s.c, x) &&
              surfaceD1(surface, um, s.d, y))
            eu = diffNorm(a, b), ev = diffNorm(x, y);
        }
        alongU = eu >= ev;
      }
      CsPiece h[2];
      for (int k = 0; k < 2; ++k) {
        h[k] = s;
        if (alongU)
          (k == 0 ? h[k].b : h[k].a) = um;
        else
          (k == 0 ? h[k].d : h[k].c) = vm;
      }
      if (sNet != nullptr) {
        std::copy(sNet, sNet + sStride, snet.begin());
        halvePatchNet(snet.data(), spu, spv, alongU, s1.data(), s2.data());
      }
      for (int k = 0; k < 2; ++k) {
        const double* hn = k == 0 ? s1.data() : s2.data();
        h[k].hasNet = sNet != nullptr && netBox(hn, (spu + 1) * (spv + 1), h[k].box.lo, h[k].box.hi);
        if (!h[k].hasNet) h[k].box = sampledPatchBox(surface, h[k].a, h[k].b, h[k].c, h[k].d);
        if (!boxesMeet(c.box, h[k].box, margin)) continue;
        const int id = spool.add(h[k], hn);
        spool.hold(id);
        cpool.hold(pr.c);
        stack.push_back({pr.c, -1, id});
      }
      done();
      continue;
    }
    // The curve piece halved.
    if (c.hasNet) {
      std::copy(cpool.net(pr.c), cpool.net(pr.c) + cStride, cnet);
      halveCurveNet(cnet, cp, lnet, rnet);
    }
    const CsPiece halves[2] = {curvePieceOf(c.a, cm, c.hasNet ? lnet : nullptr),
                               curvePieceOf(cm, c.b, c.hasNet ? rnet : nullptr)};
    // The pair's surface side, held again by each half's pair.
    for (int k = 0; k < 2; ++k) {
      const CsPiece& q = halves[k];
      if (!boxesMeet(q.box, s.box, margin) || inRun(q.a, q.b)) continue;
      // A half that comes within kProbe tolerances of its size first looks
      // for its crossing from its middle, so that a crossing found early
      // spares the pairs about it.
      if (!inner && cSize > kProbe * tol && boxSize(q.box) <= kProbe * tol) {
        newton(0.5 * (q.a + q.b), um, vm, q.a, q.b);
        if (inRun(q.a, q.b)) continue;
      }
      const int id = cpool.add(q, k == 0 ? lnet : rnet);
      cpool.hold(id);
      if (!isNode) spool.hold(pr.s);
      stack.push_back({id, pr.node, pr.s});
    }
    done();
  }
  return complete;
}

// Records crossing (t, u, v) with its tangent flag once the curve's and the
// surface's points lie within tol of each other, after Newton steps inside
// [ta, tb] where they do not at the stored parameters; false (nothing
// recorded) when they cannot be brought within tol. Where derivatives are
// so long that no single-precision parameters reach tol, the nearest ones
// are stored.
bool recordHit(const int32_t* curve, const int32_t* surface, double tol, double ta, double tb, double* t, double* u,
               double* v, float* hits, int* count, int* tangent) {
  double st = *t, su = *u, sv = *v;
  double gap = storedGap(curve, surface, tol, &st, &su, &sv);
  if (!(gap >= 0.0 && gap <= 0.5 * tol)) {
    double pt = *t, pu = *u, pv = *v;
    if (!polishCrossing(curve, surface, ta, tb, tol, &pt, &pu, &pv)) return false;
    if (storedGap(curve, surface, tol, &pt, &pu, &pv) < 0.0) return false;
    st = pt, su = pu, sv = pv;
  }
  *t = st, *u = su, *v = sv;
  double c[6], s[12];
  int flag = 0;
  if (curveD1(curve, *t, c) && surfaceD1(surface, *u, *v, s)) flag = alongness(c + 3, s + 3) <= 0.02 ? 1 : 0;
  float* h = hits + 3 * *count;
  h[0] = static_cast<float>(*t), h[1] = static_cast<float>(*u), h[2] = static_cast<float>(*v);
  tangent[*count] = flag;
  ++*count;
  return true;
}

void tangentRun(const int32_t* curve, const int32_t* surface, int room, double* t, double u, double v, double tol,
                float* hits, int* count, int* tangent) {
  {
    double rt = *t, ru = u, rv = v;
    if (!recordHit(curve, surface, tol, std::max(0.0, rt - kPolishReach), std::min(1.0, rt + kPolishReach), &rt, &ru,
                   &rv, hits, count, tangent))
      return;
    *t = rt, u = ru, v = rv;
  }
  if (*count < room) {
    const double t0 = *t, h = (1.0 - t0) / 4.0;
    double pu = u, pv = v;
    // Distance of the curve point at x to its foot; (fu, fv) the foot.
    auto off = [&](double x, double* fu, double* fv) {
      double c[6], f[12];
      if (!curveD1(curve, x, c)) return 1e30;
      *fu = pu, *fv = pv;
      project(c, surface, 0, fu, fv, f);
      pu = *fu, pv = *fv;
      return dist(c, f);
    };
    bool ended = false;
    double fu = u, fv = v;
    for (int i = 1; i <= 4 && !ended; ++i) {
      const double ti = t0 + i * h;
      if (off(ti, &fu, &fv) <= tol) continue;
      // The bracket [lo, hi] closes on the exit from both sides; once it is
      // narrower than tol its on-surface end is the exit.
      double lo = t0, hi = ti, lu = u, lv = v;
      for (int guard = 0; guard < 200; ++guard) {
        const double mid = (lo + hi) / 2.0;
        double mu, mv;
        const bool offSurface = off(mid, &mu, &mv) > tol;
        if (offSurface) {
          hi = mid;
        } else {
          lo = mid, lu = mu, lv = mv;
        }
        if (hi - lo <= tol) {
          const double lastT = hits[3 * (*count - 1)];
          if (std::fabs(lo - lastT) > 0.01) recordHit(curve, surface, tol, lo, lo, &lo, &lu, &lv, hits, count, tangent);
          break;
        }
      }
      ended = true;
    }
    if (!ended) {
      double one = 1.0;
      recordHit(curve, surface, tol, 1.0, 1.0, &one, &fu, &fv, hits, count, tangent);
    }
  }
  *t = hits[3 * (*count - 1)];
}

}  // namespace

void REFINE_CURVE_SURFACE_CROSSING_P(const int32_t* curve, const int32_t* surface, const MemWordIndex* prepared,
                                     const float* ta, const float* tb, const float* /*sa*/, const float* /*sb*/,
                                     const float* tol, float* u, float* v, float* tOut, int* status) {
  double uu = *u, vv = *v, tt = *tOut;
  *status = refineCrossing(curve, surface, prepared ? *prepared : 0, *ta, *tb, *tol, &uu, &vv, &tt);
  *u = static_cast<float>(uu), *v = static_cast<float>(vv), *tOut = static_cast<float>(tt);
}

void REFINE_CURVE_SURFACE_CROSSING(const int32_t* curve, const int32_t* surface, const float* ta, const float* tb,
                                   const float* sa, const float* sb, const float* tol, float* u, float* v, float* tOut,
                                   int* status) {
  const MemWordIndex none = 0;
  REFINE_CURVE_SURFACE_CROSSING_P(curve, surface, &none, ta, tb, sa, sb, tol, u, v, tOut, status);
}

void CURVE_SURFACE_TANGENT_RUN(const int32_t* curve, const int32_t* surface, const int* room, float* t, const float* u,
                               const float* v, const float* tol, float* hits, int* count, int* tangent) {
  double tt = *t;
  tangentRun(curve, surface, *room, &tt, *u, *v, *tol, hits, count, tangent);
  *t = static_cast<float>(tt);
}

namespace {

// The march along the curve.
void marchCurveSurface(const int32_t* curve, const int32_t* surface, const float* tolIn, const int* maxHitsIn,
                       int* count, float* hits, int* tangent, std::vector<std::array<double, 2>>* runs) {
  const double tol = *tolIn;
  const int maxHits = *maxHitsIn;
  *count = 0;
  if (maxHits < 1) return;
  const double delta = std::max(0.1 * geometryTolerance(), 0.00001);
  // Projections start from the last foot point, or from the projection's
  // own sample grid when there is none: a property record of the surface
  // costs more to build than it saves a march of at most 50 passes.
  const MemWordIndex prepared = 0;

  double t = 0.0, u = -1.0, v = -1.0, s = 0.0, e = 0.0, d[3] = {}, dl = 0.0, w = 0.0;
  double tp = 0.0, sp = 0.0, ep = 0.0, dp[3] = {}, dlp = 0.0, wp = 0.0;
  int state = 0, i = 1, halvings = 0;
  bool firstPass = true;
  double savedT = 0.0, savedS = 0.0, savedD[3] = {}, savedDl = 0.0;
  // The last pass's curve point and its distance to its foot: the nearest
  // distance moves no more than the curve point does, so a foot found by
  // Newton steps from the last one that lies farther than that allows sits
  // on another sheet or a farther local minimum, and the full search takes
  // over.
  double lastC[3] = {}, lastDl = -1.0;
  for (int guard = 0; guard < 5000; ++guard) {
    double c[6], f[12];
    if (!curveD1(curve, t, c) || norm(c + 3) < tol) break;
    if (firstPass) projectionStart(surface, c, &u, &v);
    const bool local = u >= 0.0 && v >= 0.0;
    project(c, surface, prepared, &u, &v, f);
    if (local && lastDl >= 0.0) {
      const double moved = diffNorm(c, lastC);
      const double room = lastDl + moved + 1e-12 * (1.0 + norm(c) + lastDl);
      const double localGap = diffNorm(f, c);
      if (localGap > room) {
        double gu = -1.0, gv = -1.0, g[12];
        project(c, surface, prepared, &gu, &gv, g);
        if (diffNorm(g, c) < localGap) u = gu, v = gv, std::copy(g, g + 12, f);
      }
    }
    if (norm(f + 3) < 1e-6) break;
    sub(f, c, d);
    dl = norm(d);
    for (int q = 0; q < 3; ++q) lastC[q] = c[q];
    lastDl = dl;
    bool stop = false, update = true;
    // Records (tr, u, v); false when the march ends.
    auto record = [&](double tr) {
      const int before = *count;
      if (!recordHit(curve, surface, tol, std::max(0.0, tr - kPolishReach), std::min(1.0, tr + kPolishReach), &tr, &u,
                     &v, hits, count, tangent)) {
        state = 0;
        return t < 1.0;
      }
      double cc[6], ss[12];
      if (!curveD1(curve, tr, cc) || !surfaceD1(surface, u, v, ss) || norm(cc + 3) <= 1e-20 || norm(ss + 3) <= 1e-20) {
        *count = before;
        state = 0;
        return t < 1.0;
      }
      state = 1;
      if (*count >= maxHits) return false;
      t = tr, s = 0.0;
      if (t >= 0.999) return false;
      e = 0.0;
      return true;
    };
    if (dl > delta) {
      s = dot(d, f + 3) / norm(f + 3);
      e = dot(d, c + 3);
      if (firstPass || sp == 0.0) {
        state = 0;
      } else if (s * sp < 0.0) {
        // Newton steps from this pass's foot point first: the sign change
        // puts the crossing near it; the refinement from samples of the
        // bracket when they do not reach it.
        double ru = u, rv = v, rt = t;
        const bool near = polishCrossing(curve, surface, tp, t, tol, &rt, &ru, &rv);
        if (!near) ru = u, rv = v, rt = t;
        if (near || refineCrossing(curve, surface, prepared, tp, t, tol, &ru, &rv, &rt) == 1) {
          u = ru, v = rv;
          stop = !record(rt);
        } else {
          state = 0;
        }
      } else {
        const bool suspect = e * ep <= -tol || dot(d, dp) <= 0.1 * dl * dlp;
        if (suspect && halvings < 4) {
          if (halvings == 0) savedT = t, savedS = s, savedDl = dl, savedD[0] = d[0], savedD[1] = d[1], savedD[2] = d[2];
          ++halvings;
          t = (tp + t) / 2.0;
          firstPass = false;
          continue;
        }
        if (suspect) {
          t = savedT, s = savedS, dl = savedDl;
          for (int q = 0; q < 3; ++q) d[q] = savedD[q];
          if (t == 1.0) break;
        }
        halvings = 0;
        state = 0;
      }
      if (!stop && state != 1 && t == 1.0) stop = true;
    } else if (state != 0) {
      t += w;
      if (t < 1.0 - tol) {
        firstPass = false;
        continue;
      }
      if (*count > 0) {
        const float* lh = hits + 3 * (*count - 1);
        const double dd = (t - lh[0]) * (t - lh[0]) + (u - lh[1]) * (u - lh[1]) + (v - lh[2]) * (v - lh[2]);
        if (dd <= tol) break;
      }
      if (*count < maxHits) {
        double te = std::min(t, 1.0);
        recordHit(curve, surface, tol, std::max(0.0, te - kPolishReach), te, &te, &u, &v, hits, count, tangent);
      }
      break;
    } else if (alongness(c + 3, f + 3) <= 0.0175) {
      const int before = *count;
      tangentRun(curve, surface, maxHits - *count, &t, u, v, tol, hits, count, tangent);
      if (*count > before) runs->push_back({hits[3 * before], hits[3 * (*count - 1)]});
      if (*count >= maxHits) {
        *count = maxHits;
        break;
      }
      if (t >= 0.9999) break;
      s = e = 0.0;
      state = -1;
    } else {
      state = 1;
      if (*count == maxHits) break;
      stop = !record(t);
    }
    if (stop) break;
    if (!update) continue;
    // Step update.
    if (++i > kMarchPasses) break;
    if (i > 2 && state == 0) {
      w = dl >= dlp ? 0.1 : -wp * dl / (dl - dlp);
    } else if (state == -1) {
      w = 0.1;
      state = 0;
    } else {
      w = 0.001;
    }
    w = std::min(std::max(w, 0.001), kMaxStep);
    tp = t, sp = s, ep = e, dlp = dl, wp = w;
    for (int q = 0; q < 3; ++q) dp[q] = d[q];
    t = std::min(t + w, 1.0);
    firstPass = false;
  }
}

}  // namespace

namespace {

// INTERSECT_CURVE_SURFACE; false when the search of the boxes stopped at its
// budget.
bool intersectCurveSurface(const int32_t* curve, const int32_t* surface, const float* tolIn, const int* maxHitsIn,
                           int* count, float* hits, int* tangent) {
  *count = 0;
  const int maxHits = *maxHitsIn;
  if (maxHits < 1) return true;
  std::vector<std::array<double, 2>> runs;
  marchCurveSurface(curve, surface, tolIn, maxHitsIn, count, hits, tangent, &runs);
  const double tol = *tolIn;
  if (!(tol > 0.0)) return true;
  // The march can step over crossings that lie close together or that its
  // projections do not see: the crossings the boxes of curve pieces and
  // surface patches show join them, all in the order of t.
  std::vector<std::array<double, 3>> found;
  for (int k = 0; k < *count; ++k) found.push_back({hits[3 * k], hits[3 * k + 1], hits[3 * k + 2]});
  const size_t marched = found.size();
  const bool complete = searchCrossings(curve, surface, tol, runs, &found);
  if (found.size() == marched) return complete;
  std::vector<int> flags(tangent, tangent + *count);
  flags.resize(found.size(), 0);
  std::vector<size_t> order(found.size());
  for (size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return found[a][0] < found[b][0]; });
  *count = static_cast<int>(std::min(order.size(), static_cast<size_t>(maxHits)));
  for (int k = 0; k < *count; ++k) {
    const std::array<double, 3>& f = found[order[static_cast<size_t>(k)]];
    for (int c = 0; c < 3; ++c) hits[3 * k + c] = static_cast<float>(f[static_cast<size_t>(c)]);
    tangent[k] = flags[order[static_cast<size_t>(k)]];
  }
  return complete;
}

}  // namespace

void INTERSECT_CURVE_SURFACE(const int32_t* curve, const int32_t* surface, const float* tolIn, const int* maxHitsIn,
                             int* count, float* hits, int* tangent) {
  intersectCurveSurface(curve, surface, tolIn, maxHitsIn, count, hits, tangent);
}

void INTERSECT_CURVE_CURVE_L1(const int32_t* curve, const int32_t* surface, const float* paramTol, const int* maxCount,
                              int* n, float* results, int* status) {
  *n = 0;
  *status = 0;
  if (surface[0] < SGM_SURFACE_FORM_FIRST || surface[0] > SGM_SURFACE_FORM_LAST) {
    *status = 1;
    return;
  }
  const int room = *maxCount;
  if (room < 1) return;
  std::vector<int> tangent(static_cast<size_t>(room));
  if (!intersectCurveSurface(curve, surface, paramTol, &room, n, results, tangent.data())) *status = 2;
}
