#include "sgm/intersect/tracer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/eval/geosurface.h"
#include "sgm/intersect/ixcommon.h"
#include "sgm/intersect/planetrace.h"
#include "sgm/intersect/tracestate.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmsurface.h"
#include "utilities/memory/mempool.h"

using namespace sgmix;

namespace {

// Share of the requested tolerance a step's chord may stray from the
// branch.
constexpr double kChordShare = 0.8;

// Point, normal, dP/du and dP/dv of a surface.
struct Ev {
  double r[12] = {};
  const double* p() const { return r; }
  const double* n() const { return r + 3; }
  const double* su() const { return r + 6; }
  const double* sv() const { return r + 9; }
};

bool eval(const int32_t* s, double u, double v, Ev* e) { return surfaceD1(s, u, v, e->r); }

// The foot of p on a surface followed from the guess (u, v) by damped
// Gauss-Newton steps held inside the unit square: a parameter on a side
// whose descent points out of the square stays there. true with the
// evaluation (point, normal, dP/du, dP/dv) in r once the steps settle at a
// point where the distance is stationary along every free parameter.
bool followFoot(const double* p, const int32_t* s, double* uio, double* vio, double* r) {
  // Order 3: the steps' matrix takes the mixed second derivative too.
  double u = *uio, v = *vio, w[SGM_SURFACE_RESULT_DOUBLES];
  int status = 0;
  SrfevlDbl(s, u, v, 3, w, &status);
  if (status == 1) return false;
  double d[3];
  sub(w, p, d);
  double f = dot(d, d);
  bool holdU = false, holdV = false, stuck = false;
  double g0 = 0.0, g1 = 0.0;
  for (int it = 0; it < 40 && !stuck; ++it) {
    const double* su = w + 6;
    const double* sv = w + 9;
    g0 = dot(d, su), g1 = dot(d, sv);
    const double a = dot(su, su), b = dot(su, sv), c = dot(sv, sv);
    // Parameters held on a side the descent leaves.
    holdU = (u <= 0.0 && g0 > 0.0) || (u >= 1.0 && g0 < 0.0);
    holdV = (v <= 0.0 && g1 > 0.0) || (v >= 1.0 && g1 < 0.0);
    const double scale = a + c;
    if (!(scale > 1e-300)) return false;
    if (holdU && holdV) break;
    const double gu = holdU ? 0.0 : g0, gv = holdV ? 0.0 : g1;
    // Newton's matrix where it is positive definite, else Gauss-Newton's.
    double h00 = a + dot(d, w + 12), h11 = c + dot(d, w + 15), h01 = b + dot(d, w + 18);
    if (!(h00 > 0.0 && h11 > 0.0 && h00 * h11 - h01 * h01 > 1e-12 * h00 * h11)) h00 = a, h11 = c, h01 = b;
    bool moved = false, settled = false;
    double mu = 0.0;
    for (int tries = 0; tries < 30 && !moved; ++tries, mu = mu > 0.0 ? 8.0 * mu : 1e-9 * scale) {
      double du = 0.0, dv = 0.0;
      if (holdU) {
        dv = -gv / (h11 + mu);
      } else if (holdV) {
        du = -gu / (h00 + mu);
      } else {
        const double det = (h00 + mu) * (h11 + mu) - h01 * h01;
        if (!(det > 0.0)) continue;
        du = -((h11 + mu) * gu - h01 * gv) / det, dv = -((h00 + mu) * gv - h01 * gu) / det;
      }
      const double nu = std::clamp(u + du, 0.0, 1.0), nv = std::clamp(v + dv, 0.0, 1.0);
      const double step = std::fabs(nu - u) + std::fabs(nv - v);
      if (step <= 1e-15) {
        settled = true;
        break;
      }
      double wn[SGM_SURFACE_RESULT_DOUBLES];
      SrfevlDbl(s, nu, nv, 3, wn, &status);
      if (status == 1) continue;
      double dn[3];
      sub(wn, p, dn);
      const double fn = dot(dn, dn);
      if (fn <= f) {
        moved = true;
        settled = step <= 1e-13 || f - fn <= 1e-15 * f;
        u = nu, v = nv, f = fn;
        for (int k = 0; k < 3; ++k) d[k] = dn[k];
        for (int k = 0; k < 21; ++k) w[k] = wn[k];
      }
    }
    // No step lowers the distance: a minimum, also on a knot line where
    // the surface turns.
    stuck = settled || !moved;
  }
  // Settled where no step lowers the distance, or where it is stationary
  // along the free parameters.
  const double* su = w + 6;
  const double* sv = w + 9;
  g0 = dot(d, su), g1 = dot(d, sv);
  holdU = (u <= 0.0 && g0 > 0.0) || (u >= 1.0 && g0 < 0.0);
  holdV = (v <= 0.0 && g1 > 0.0) || (v >= 1.0 && g1 < 0.0);
  const double dl = std::sqrt(f);
  if (!stuck && ((!holdU && std::fabs(g0) > 1e-7 * norm(su) * (dl + 1e-9)) ||
                 (!holdV && std::fabs(g1) > 1e-7 * norm(sv) * (dl + 1e-9))))
    return false;
  for (int k = 0; k < 12; ++k) r[k] = w[k];
  *uio = u, *vio = v;
  return true;
}

// Nodes of a surface for the feet of one trace: every knot line and three
// parameters inside each span (fewer where the spans are many), at least
// 17 a side, at most 65. A foot without a guess, or whose guess does not
// settle, is followed from the nearest nodes before a global projection.
// The nodes are evaluated when the first such foot asks for them: a trace
// whose guesses all settle evaluates none.
struct FootGrid {
  const int32_t* surface = nullptr;
  mutable bool built = false;
  mutable std::vector<double> u, v, p;
  mutable std::vector<char> ok;

  static std::vector<double> params(std::vector<double> knots) {
    knots.erase(std::remove_if(knots.begin(), knots.end(), [](double k) { return !(k > 0.0 && k < 1.0); }),
                knots.end());
    knots.push_back(0.0), knots.push_back(1.0);
    std::sort(knots.begin(), knots.end());
    knots.erase(std::unique(knots.begin(), knots.end()), knots.end());
    constexpr size_t kMost = 65;
    if (knots.size() > kMost) {
      std::vector<double> thin;
      for (size_t i = 0; i < kMost; ++i) thin.push_back(knots[i * (knots.size() - 1) / (kMost - 1)]);
      return thin;
    }
    const size_t spans = knots.size() - 1;
    size_t inside = 3;
    while (inside > 0 && spans * (inside + 1) + 1 > kMost) --inside;
    while (spans * (inside + 1) + 1 < 17) ++inside;
    std::vector<double> out;
    for (size_t i = 0; i < spans; ++i)
      for (size_t j = 0; j <= inside; ++j)
        out.push_back(knots[i] + (knots[i + 1] - knots[i]) * static_cast<double>(j) / static_cast<double>(inside + 1));
    out.push_back(1.0);
    return out;
  }
  void bind(const int32_t* s) { surface = s, built = false; }
  void build() const {
    built = true;
    const int32_t* s = surface;
    std::vector<double> ku, kv;
    if (!SgmSurfaceKnotBreaks(s, &ku, &kv)) ku.clear(), kv.clear();
    u = params(std::move(ku)), v = params(std::move(kv));
    p.assign(3 * u.size() * v.size(), 0.0);
    ok.assign(u.size() * v.size(), 0);
    for (size_t j = 0; j < v.size(); ++j)
      for (size_t i = 0; i < u.size(); ++i) {
        double e[12];
        const size_t n = j * u.size() + i;
        if (!surfaceD1(s, u[i], v[j], e)) continue;
        ok[n] = 1;
        for (int c = 0; c < 3; ++c) p[3 * n + c] = e[c];
      }
  }
  // The foot of q followed from the nearest node, and from the next two
  // while no foot has settled within the nearest node's distance (a node
  // is a point of the surface): the nearest that settles, with its
  // evaluation in r; false, with the nearest node's parameters in (uo, vo),
  // when none does.
  bool foot(const double* q, double* uo, double* vo, double* r) const {
    if (!built) build();
    size_t best[3] = {SIZE_MAX, SIZE_MAX, SIZE_MAX};
    double bd[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
    for (size_t n = 0; n < ok.size(); ++n) {
      if (!ok[n]) continue;
      const double d = dist(q, &p[3 * n]);
      for (int k = 0; k < 3; ++k)
        if (d < bd[k]) {
          for (int m = 2; m > k; --m) bd[m] = bd[m - 1], best[m] = best[m - 1];
          bd[k] = d, best[k] = n;
          break;
        }
    }
    if (best[0] != SIZE_MAX) *uo = u[best[0] % u.size()], *vo = v[best[0] / u.size()];
    bool found = false;
    double nearest = HUGE_VAL;
    for (size_t n : best) {
      if (n == SIZE_MAX) break;
      double fu = u[n % u.size()], fv = v[n / u.size()], e[12];
      if (!followFoot(q, surface, &fu, &fv, e)) continue;
      const double d = dist(q, e);
      if (d >= nearest) continue;
      nearest = d, found = true;
      *uo = fu, *vo = fv;
      for (int c = 0; c < 12; ++c) r[c] = e[c];
      if (nearest <= bd[0]) break;
    }
    return found;
  }
};

// The nodes of the two surfaces while a trace runs.
thread_local const FootGrid* tFootGrids[2] = {nullptr, nullptr};

// What the branches traced so far cover, while a trace runs: a march that
// meets one of them ends there, so that no stretch is traced twice (a march
// that stopped short, at a C0 line say, leaves its far side to a march
// from another start, which would otherwise go on over the stopped
// branch).
struct TracedSoFar {
  // Starts used before the current branch began.
  std::vector<char> usedBefore;
  // Ends of the marches so far: point and the unit tangent pointing out
  // of the march, 6 reals each; the first `endsBefore` are earlier
  // branches'.
  std::vector<double> ends;
  size_t endsBefore = 0;
  // Model points of the branches kept so far, 3 reals a record, and the
  // record each branch begins at.
  std::vector<double> points;
  std::vector<size_t> branchBegins;
};
thread_local TracedSoFar* tTraced = nullptr;

// Segments of the kept branches are looked at in blocks of this many,
// passed over where the block's box, widened by the reach, misses the
// point.
constexpr size_t kTracedBlock = 16;

// Whether the step from p to q runs along a kept branch: both ends lie
// within reach of it, q of a segment no more than about 25 degrees off the
// step's direction (either way). Two sheets of a surface folded within the
// tolerance of each other meet the other surface along two branches that
// come back over each other, within the tolerance, as the fold turns
// them; a step along a kept branch traces nothing new.
bool stepAlongTraced(const TracedSoFar& traced, const double* p, const double* q, double reach) {
  double chord[3];
  for (int c = 0; c < 3; ++c) chord[c] = q[c] - p[c];
  const double length = std::sqrt(chord[0] * chord[0] + chord[1] * chord[1] + chord[2] * chord[2]);
  if (!(length > 0.0)) return false;
  const std::vector<double>& x = traced.points;
  const auto near = [&](const double* y, bool aligned) {
    for (size_t b = 0; b < traced.branchBegins.size(); ++b) {
      const size_t first = traced.branchBegins[b];
      const size_t last = b + 1 < traced.branchBegins.size() ? traced.branchBegins[b + 1] : x.size() / 3;
      for (size_t j0 = first; j0 + 1 < last; j0 += kTracedBlock) {
        const size_t j1 = std::min(j0 + kTracedBlock, last - 1);
        bool inside = true;
        for (int c = 0; c < 3 && inside; ++c) {
          double lo = x[3 * j0 + c], hi = lo;
          for (size_t j = j0 + 1; j <= j1; ++j) lo = std::min(lo, x[3 * j + c]), hi = std::max(hi, x[3 * j + c]);
          inside = y[c] >= lo - reach && y[c] <= hi + reach;
        }
        for (size_t j = j0; inside && j < j1; ++j) {
          const double* e0 = &x[3 * j];
          const double* e1 = &x[3 * j + 3];
          double seg[3];
          for (int c = 0; c < 3; ++c) seg[c] = e1[c] - e0[c];
          const double sl = std::sqrt(seg[0] * seg[0] + seg[1] * seg[1] + seg[2] * seg[2]);
          if (aligned &&
              !(sl > 0.0 && std::fabs(seg[0] * chord[0] + seg[1] * chord[1] + seg[2] * chord[2]) >= 0.9 * sl * length))
            continue;
          double ap[3];
          for (int c = 0; c < 3; ++c) ap[c] = y[c] - e0[c];
          const double s =
              sl > 0.0 ? std::clamp((ap[0] * seg[0] + ap[1] * seg[1] + ap[2] * seg[2]) / (sl * sl), 0.0, 1.0) : 0.0;
          double off = 0.0;
          for (int c = 0; c < 3; ++c) off += (ap[c] - s * seg[c]) * (ap[c] - s * seg[c]);
          if (std::sqrt(off) <= reach) return true;
        }
      }
    }
    return false;
  };
  return near(q, true) && near(p, false);
}

// The marching surface's point at (fixed t, running s) of its iso-line.
struct IsoLine {
  const int32_t* s1;
  const int32_t* s2;
  int m, d;
  double t;
  const int32_t* marching() const { return m == 1 ? s1 : s2; }
  const int32_t* other() const { return m == 1 ? s2 : s1; }
  MemWordIndex otherGeneral() const { return SgmTraceGeneralData(m == 1 ? 2 : 1, other()); }
  bool at(double s, Ev* e, const double** tangent) const {
    const bool ok = d == 1 ? eval(marching(), t, s, e) : eval(marching(), s, t, e);
    *tangent = d == 1 ? e->sv() : e->su();
    return ok;
  }
  // Foot of P on the other surface: F and its evaluation; (gu, gv) the
  // guess in and the foot's parameters out. A guess inside the square is
  // followed by local steps first.
  void foot(const double* p, double* gu, double* gv, Ev* f) const {
    if (*gu >= 0.0 && *gu <= 1.0 && *gv >= 0.0 && *gv <= 1.0 && followFoot(p, other(), gu, gv, f->r)) return;
    // Within a trace, the nodes give the start of the projection as well.
    const FootGrid* grid = tFootGrids[m == 1 ? 1 : 0];
    if (grid && grid->surface == other()) {
      *gu = *gv = -1.0;
      if (grid->foot(p, gu, gv, f->r)) return;
      project(p, other(), 0, gu, gv, f->r);
      return;
    }
    project(p, other(), otherGeneral(), gu, gv, f->r);
  }
  // Writes a start record.
  void write(float* rec, double running, double ou, double ov) const {
    if (m == 1) {
      rec[d - 1] = static_cast<float>(t);
      rec[2 - d] = static_cast<float>(running);
      rec[2] = static_cast<float>(ou), rec[3] = static_cast<float>(ov);
    } else {
      rec[1 + d] = static_cast<float>(t);
      rec[d == 1 ? 3 : 2] = static_cast<float>(running);
      rec[0] = static_cast<float>(ou), rec[1] = static_cast<float>(ov);
    }
  }
  int extrapolates() const { return m == 1 ? SgmTraceState().extrapolate1 : SgmTraceState().extrapolate2; }
};

// sin of the angle between the normals of the two surfaces at a record; -1
// when either normal is degenerate or cannot be evaluated.
double recordSine(const int32_t* s1, const int32_t* s2, const float* rec) {
  Ev a, b;
  if (!eval(s1, rec[0], rec[1], &a) || !eval(s2, rec[2], rec[3], &b)) return -1.0;
  const double na = norm(a.n()), nb = norm(b.n());
  if (na <= 1e-20 || nb <= 1e-20) return -1.0;
  double c[3];
  cross(a.n(), b.n(), c);
  return norm(c) / (na * nb);
}

double signedDistance(const double* d, const double* m) {
  const double mm = norm(m);
  return mm > 0.0 ? dot(d, m) / mm : 0.0;
}

// Signed distance from the iso-line point at s to the other surface.
double isoSignedDistance(const IsoLine& line, double s, double* gu, double* gv, double* dist) {
  Ev e, f;
  const double* tangent;
  if (!line.at(s, &e, &tangent)) return 0.0;
  line.foot(e.p(), gu, gv, &f);
  double d[3];
  sub(f.p(), e.p(), d);
  *dist = norm(d);
  return signedDistance(d, f.n());
}

bool isoRootRefine(const IsoLine& line, double a, double b, double fa, double fb, double* ou, double* ov,
                   double* root) {
  const double small = SgmTraceState().smallTolerance;
  int side = 0;
  double x = b;
  for (int k = 0; k < 60; ++k) {
    x = (fa * b - fb * a) / (fa - fb);
    if (!(x > std::min(a, b) && x < std::max(a, b))) x = 0.5 * (a + b);
    double dist = 0.0;
    const double fx = isoSignedDistance(line, x, ou, ov, &dist);
    if (dist <= 0.1 * small || std::fabs(b - a) <= 1e-12) {
      *root = x;
      return dist <= small;
    }
    if (fx * fb > 0.0) {
      b = x, fb = fx;
      if (side == -1) fa *= 0.5;
      side = -1;
    } else {
      a = x, fa = fx;
      if (side == 1) fb *= 0.5;
      side = 1;
    }
  }
  *root = x;
  double dist = 0.0;
  isoSignedDistance(line, x, ou, ov, &dist);
  return dist <= small;
}

void refineTangential(const int32_t* s1, const int32_t* s2, double* u1, double* v1, double* u2, double* v2) {
  const TraceState& st = SgmTraceState();
  for (int k = 0; k < 10; ++k) {
    Ev a, b;
    if (!eval(s1, *u1, *v1, &a) || !eval(s2, *u2, *v2, &b)) return;
    if (dist(a.p(), b.p()) <= 0.1 * st.smallTolerance) return;
    double mid[3];
    for (int c = 0; c < 3; ++c) mid[c] = 0.5 * (a.p()[c] + b.p()[c]);
    Ev fa, fb;
    project(mid, s1, SgmTraceGeneralData(1, s1), u1, v1, fa.r);
    project(mid, s2, SgmTraceGeneralData(2, s2), u2, v2, fb.r);
  }
}

// Solves the m x m system A x = b (row-major) by elimination with partial
// pivoting; false when singular.
bool solveSmall(int m, double* a, double* b) {
  for (int c = 0; c < m; ++c) {
    int p = c;
    for (int r = c + 1; r < m; ++r)
      if (std::fabs(a[r * m + c]) > std::fabs(a[p * m + c])) p = r;
    if (std::fabs(a[p * m + c]) < 1e-300) return false;
    if (p != c) {
      for (int k = 0; k < m; ++k) std::swap(a[c * m + k], a[p * m + k]);
      std::swap(b[c], b[p]);
    }
    for (int r = c + 1; r < m; ++r) {
      const double f = a[r * m + c] / a[c * m + c];
      for (int k = c; k < m; ++k) a[r * m + k] -= f * a[c * m + k];
      b[r] -= f * b[c];
    }
  }
  for (int c = m - 1; c >= 0; --c) {
    double s = b[c];
    for (int k = c + 1; k < m; ++k) s -= a[c * m + k] * b[k];
    b[c] = s / a[c * m + c];
  }
  return true;
}

// Minimum-norm step of J dx = -F for an m x 4 Jacobian (rows of 4), the
// norm weighing each parameter by the length of its column (the model-space
// speed of that parameter). A narrow knot span moves its surface by 1e8
// times more per unit of its parameter than a wide one: unweighted, the
// normal equations' damping would drown the other parameters.
bool minNormStep(int m, const double* jac, const double* f, double* dx) {
  double col[4];
  for (int k = 0; k < 4; ++k) {
    double s = 0.0;
    for (int i = 0; i < m; ++i) s += jac[i * 4 + k] * jac[i * 4 + k];
    col[k] = s > 0.0 ? std::sqrt(s) : 0.0;
  }
  double top = std::max({col[0], col[1], col[2], col[3]});
  if (!(top > 0.0)) return false;
  // Parameters without speed (a column of zeros, as a held parameter's)
  // keep a unit weight and take no share of the step.
  double w[16];
  for (int i = 0; i < m; ++i)
    for (int k = 0; k < 4; ++k) w[i * 4 + k] = col[k] > 1e-300 * top ? jac[i * 4 + k] / col[k] : 0.0;
  double a[16], b[4];
  double scale = 0.0;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += w[i * 4 + k] * w[j * 4 + k];
      a[i * m + j] = s;
      if (i == j) scale = std::max(scale, s);
    }
  for (int i = 0; i < m; ++i) a[i * m + i] += 1e-14 * scale + 1e-300, b[i] = -f[i];
  if (!solveSmall(m, a, b)) return false;
  for (int k = 0; k < 4; ++k) {
    double y = 0.0;
    for (int i = 0; i < m; ++i) y += w[i * 4 + k] * b[i];
    dx[k] = col[k] > 1e-300 * top ? y / col[k] : 0.0;
  }
  return true;
}

// Least-squares step of J dx = -F for an m x 4 Jacobian (rows of 4) with
// more rows than moving parameters (a held parameter's column is zero),
// each parameter weighed by its model-space speed as in minNormStep: a step
// along a bounded side, whose distance rows leave the point's place along
// the branch free (the side's iso-line lies on the other surface) and
// whose plane row fixes it.
bool leastSquaresStep(int m, const double* jac, const double* f, double* dx) {
  double col[4];
  for (int k = 0; k < 4; ++k) {
    double s = 0.0;
    for (int i = 0; i < m; ++i) s += jac[i * 4 + k] * jac[i * 4 + k];
    col[k] = s > 0.0 ? std::sqrt(s) : 0.0;
  }
  const double top = std::max({col[0], col[1], col[2], col[3]});
  if (!(top > 0.0)) return false;
  bool moves[4];
  for (int k = 0; k < 4; ++k) moves[k] = col[k] > 1e-300 * top;
  double w[16];
  for (int i = 0; i < m; ++i)
    for (int k = 0; k < 4; ++k) w[i * 4 + k] = moves[k] ? jac[i * 4 + k] / col[k] : 0.0;
  // Normal equations over the weighted parameters; a parameter that does
  // not move keeps a unit diagonal and no share of the step.
  double a[16], b[4];
  for (int j = 0; j < 4; ++j) {
    double r = 0.0;
    for (int i = 0; i < m; ++i) r += w[i * 4 + j] * f[i];
    b[j] = moves[j] ? -r : 0.0;
    for (int k = 0; k < 4; ++k) {
      double s = 0.0;
      for (int i = 0; i < m; ++i) s += w[i * 4 + j] * w[i * 4 + k];
      a[j * 4 + k] = s;
    }
    if (!moves[j]) a[j * 4 + j] = 1.0;
    a[j * 4 + j] += 1e-14;
  }
  if (!solveSmall(4, a, b)) return false;
  for (int k = 0; k < 4; ++k) dx[k] = moves[k] ? b[k] / col[k] : 0.0;
  return true;
}

// Parameter increments (du, dv) of a surface along the model-space vector w.
void paramAlong(const Ev& e, const double* w, double* du, double* dv) {
  const double a = dot(e.su(), e.su()), b = dot(e.su(), e.sv()), c = dot(e.sv(), e.sv());
  const double p = dot(e.su(), w), q = dot(e.sv(), w);
  const double reg = 1e-14 * (a + c) + 1e-300;
  const double det = (a + reg) * (c + reg) - b * b;
  *du = ((c + reg) * p - b * q) / det;
  *dv = ((a + reg) * q - b * p) / det;
}

struct Marcher {
  const int32_t* s1;
  const int32_t* s2;
  int closed[4];
  int extrapolate[4];
  // Knot lines strictly inside the unit square, by parameter (u1, v1, u2,
  // v2), ascending: a step ends on the first it meets.
  std::vector<double> knots[4];

  Marcher(const int32_t* a, const int32_t* b) : s1(a), s2(b) {
    const TraceState& st = SgmTraceState();
    closed[0] = st.closedU1, closed[1] = st.closedV1, closed[2] = st.closedU2, closed[3] = st.closedV2;
    extrapolate[0] = extrapolate[1] = st.extrapolate1;
    extrapolate[2] = extrapolate[3] = st.extrapolate2;
    for (int m = 0; m < 2; ++m) {
      std::vector<double>& ku = knots[2 * m];
      std::vector<double>& kv = knots[2 * m + 1];
      if (!SgmSurfaceKnotBreaks(m == 0 ? a : b, &ku, &kv)) ku.clear(), kv.clear();
      for (std::vector<double>* l : {&ku, &kv}) {
        std::sort(l->begin(), l->end());
        l->erase(std::remove_if(l->begin(), l->end(), [](double k) { return !(k > 0.0 && k < 1.0); }), l->end());
      }
    }
  }
  // The first knot line of parameter k met from x towards x + dx, beyond
  // x by more than a rounding step: its fraction of dx and its value;
  // false when none lies within the step.
  bool knotAhead(int k, double x, double dx, double* frac, double* value) const {
    const std::vector<double>& l = knots[k];
    if (l.empty() || dx == 0.0) return false;
    const double eps = 1e-13;
    if (dx > 0.0) {
      const auto it = std::upper_bound(l.begin(), l.end(), x + eps);
      if (it == l.end() || *it > x + dx) return false;
      *value = *it;
    } else {
      const auto it = std::lower_bound(l.begin(), l.end(), x - eps);
      if (it == l.begin() || *(it - 1) < x + dx) return false;
      *value = *(it - 1);
    }
    *frac = (*value - x) / dx;
    return true;
  }
  // Both surfaces at x with the derivatives of the span on the side sign
  // of knot line k (x[k] on it): the tangent of the branch leaving it.
  bool evalSide(const double* x, int k, int sign, Ev* a, Ev* b) const {
    double y[4] = {x[0], x[1], x[2], x[3]};
    y[k] += sign * 1e-10;
    Ev sa, sb;
    if (!evalBoth(y, &sa, &sb) || !evalBoth(x, a, b)) return false;
    Ev& side = k < 2 ? sa : sb;
    Ev& on = k < 2 ? *a : *b;
    for (int c = 3; c < 12; ++c) on.r[c] = side.r[c];
    return true;
  }
  bool bounded(int k) const { return !closed[k] && !extrapolate[k]; }
  void wrap(double* x) const {
    for (int k = 0; k < 4; ++k)
      if (closed[k]) x[k] -= std::floor(x[k]);
  }
  // Largest distance of a record's parameters from the parameter segment
  // of a step from a to b, across the seams of closed parameters: a step
  // over a stretch where a heavy weight or a narrow span moves a parameter
  // fast passes starts far from both of its ends.
  double paramDistanceToStep(const double* a, const double* b, const float* r) const {
    double worst = 0.0;
    for (int k = 0; k < 4; ++k) {
      double d = b[k] - a[k], off = r[k] - a[k];
      if (closed[k]) {
        if (std::fabs(d) > 0.5) d += d > 0.0 ? -1.0 : 1.0;
        off -= std::floor(off + 0.5);
        // The record's offset taken on the side of the seam nearer the
        // step's middle.
        if (off - 0.5 * d > 0.5) off -= 1.0;
        if (off - 0.5 * d < -0.5) off += 1.0;
      }
      const double lo = std::min(0.0, d), hi = std::max(0.0, d);
      worst = std::max(worst, off < lo ? lo - off : off > hi ? off - hi : 0.0);
    }
    return worst;
  }
  bool evalBoth(const double* x, Ev* a, Ev* b) const { return eval(s1, x[0], x[1], a) && eval(s2, x[2], x[3], b); }
  // Newton steps onto the intersection with one more condition: the plane
  // through q across tangent t, or parameter `fixed` held at its value; or
  // both, for a step along a bounded side, where the held side leaves the
  // point's place along the branch to the plane.
  bool correct(double* x, const double* q, const double* t, int fixed, Ev* ea = nullptr, Ev* eb = nullptr) const {
    const double small = SgmTraceState().smallTolerance;
    Ev a, b;
    for (int it = 0; it < 12; ++it) {
      if (!evalBoth(x, &a, &b)) return false;
      double f[4], jac[16];
      sub(a.p(), b.p(), f);
      for (int c = 0; c < 3; ++c) {
        jac[c * 4 + 0] = a.su()[c], jac[c * 4 + 1] = a.sv()[c];
        jac[c * 4 + 2] = -b.su()[c], jac[c * 4 + 3] = -b.sv()[c];
      }
      int m = 3;
      if (fixed >= 0)
        for (int c = 0; c < 3; ++c) jac[c * 4 + fixed] = 0.0;
      if (q) {
        double w[3];
        sub(a.p(), q, w);
        f[3] = dot(w, t);
        jac[12] = dot(a.su(), t), jac[13] = dot(a.sv(), t), jac[14] = 0.0, jac[15] = 0.0;
        if (fixed >= 0) jac[12 + fixed] = 0.0;
        m = 4;
      }
      const double gap = norm(f);
      if (gap <= 0.1 * small && (m == 3 || std::fabs(f[3]) <= 0.1 * small)) {
        if (ea) *ea = a, *eb = b;
        return true;
      }
      double dx[4];
      if (!(fixed >= 0 && q ? leastSquaresStep(m, jac, f, dx) : minNormStep(m, jac, f, dx))) return false;
      for (int k = 0; k < 4; ++k) x[k] += dx[k];
      for (int k = 0; k < 4; ++k)
        if (bounded(k) && k != fixed) x[k] = clamp01(x[k]);
      wrap(x);
    }
    if (!evalBoth(x, &a, &b) || dist(a.p(), b.p()) > small) return false;
    if (ea) *ea = a, *eb = b;
    return true;
  }
  // Whether the chord from the branch point pa at x0 to pb at x1 keeps
  // within limit of the branch: the branch's point on the plane across the
  // chord's middle, followed from the middle of the parameters, lies
  // within limit of that middle and between the ends' parameters (by a
  // quarter of their span beyond either end at most), so that no other
  // stretch of the branch, such as one across a C0 knot line, stands in
  // for the one the chord spans.
  bool chordHolds(const double* x0, const double* pa, const double* x1, const double* pb, double limit) const {
    const double length = dist(pa, pb);
    if (!(length > 0.0)) return true;
    double xm[4], d[4], qm[3], cd[3];
    for (int k = 0; k < 4; ++k) {
      d[k] = x1[k] - x0[k];
      if (closed[k] && std::fabs(d[k]) > 0.5) d[k] += d[k] > 0.0 ? -1.0 : 1.0;
      xm[k] = x0[k] + 0.5 * d[k];
    }
    wrap(xm);
    for (int c = 0; c < 3; ++c) qm[c] = 0.5 * (pa[c] + pb[c]), cd[c] = (pb[c] - pa[c]) / length;
    const double start[4] = {xm[0], xm[1], xm[2], xm[3]};
    Ev am, bm;
    if (!correct(xm, qm, cd, -1, &am, &bm) || dist(am.p(), qm) > limit) return false;
    for (int k = 0; k < 4; ++k) {
      double off = xm[k] - start[k];
      if (closed[k] && std::fabs(off) > 0.5) off += off > 0.0 ? -1.0 : 1.0;
      if (std::fabs(off) > 0.75 * std::fabs(d[k]) + 1e-12) return false;
    }
    return true;
  }
  // Unit tangent of the branch at x (N1 x N2); false where the normals are
  // parallel.
  bool tangent(const double* x, double* t, Ev* a, Ev* b) const {
    if (!evalBoth(x, a, b)) return false;
    return tangentOf(a, b, t);
  }
  static bool tangentOf(const Ev* a, const Ev* b, double* t) {
    cross(a->n(), b->n(), t);
    const double l = norm(t), na = norm(a->n()), nb = norm(b->n());
    if (!(l > 1e-9 * na * nb) || l == 0.0) return false;
    for (int c = 0; c < 3; ++c) t[c] /= l;
    return true;
  }
};

void storePoint(const Ev& a, const Ev& b, const double* par, float* out, int room, int mode, int width, int* outCount,
                int* stop) {
  *stop = 0;
  const TraceState& st = SgmTraceState();
  if (*outCount >= room) {
    *stop = 1;
    *outCount = room;
    return;
  }
  if (dist(a.p(), b.p()) > 10.0 * st.smallTolerance) return;
  float rec[12];
  if (mode == 1) {
    rec[0] = static_cast<float>(par[0]), rec[1] = static_cast<float>(par[1]);
    rec[2] = static_cast<float>(par[4]), rec[3] = static_cast<float>(par[5]);
  } else {
    double t[3];
    for (int c = 0; c < 3; ++c) {
      rec[c] = static_cast<float>(0.5 * (a.p()[c] + b.p()[c]));
      t[c] = a.su()[c] * par[2] + a.sv()[c] * par[3] + b.su()[c] * par[6] + b.sv()[c] * par[7];
    }
    const double l = norm(t);
    for (int c = 0; c < 3; ++c) rec[3 + c] = static_cast<float>(l > 0.0 ? t[c] / l : 0.0);
    if (mode == 3) {
      const double na = norm(a.n()), nb = norm(b.n());
      for (int c = 0; c < 3; ++c) {
        rec[6 + c] = static_cast<float>(na > 0.0 ? a.n()[c] / na : 0.0);
        rec[9 + c] = static_cast<float>(nb > 0.0 ? b.n()[c] / nb : 0.0);
      }
    }
  }
  if (*outCount > 0) {
    const float* last = out + static_cast<size_t>(*outCount - 1) * width;
    const int words = mode == 1 ? 4 : 3;
    double d2 = 0.0;
    for (int k = 0; k < words; ++k) d2 += (static_cast<double>(rec[k]) - last[k]) * (rec[k] - last[k]);
    if (std::sqrt(d2) <= 0.000001) return;
  }
  float* dst = out + static_cast<size_t>(*outCount) * width;
  for (int k = 0; k < width; ++k) dst[k] = rec[k];
  ++*outCount;
  if (*outCount >= room) *stop = 1;
}

// Stores the point x, evaluated on both surfaces, with increments along
// the model-space tangent t.
void storeWith(const Ev& a, const Ev& b, const double* x, const double* t, float* out, int room, int mode, int width,
               int* outCount, int* stop) {
  double par[8] = {x[0], x[1], 0, 0, x[2], x[3], 0, 0};
  paramAlong(a, t, &par[2], &par[3]);
  paramAlong(b, t, &par[6], &par[7]);
  storePoint(a, b, par, out, room, mode, width, outCount, stop);
}

// Stores the point x with increments along the model-space tangent t.
void storeAt(const Marcher& mk, const double* x, const double* t, float* out, int room, int mode, int width,
             int* outCount, int* stop) {
  Ev a, b;
  *stop = 0;
  if (!mk.evalBoth(x, &a, &b)) return;
  double par[8] = {x[0], x[1], 0, 0, x[2], x[3], 0, 0};
  paramAlong(a, t, &par[2], &par[3]);
  paramAlong(b, t, &par[6], &par[7]);
  storePoint(a, b, par, out, room, mode, width, outCount, stop);
}

double segmentDistance(const double* p, const double* a, const double* b) {
  double ab[3], ap[3];
  sub(b, a, ab);
  sub(p, a, ap);
  const double l2 = dot(ab, ab);
  double s = l2 > 0.0 ? dot(ap, ab) / l2 : 0.0;
  s = clamp01(s);
  double q[3];
  for (int c = 0; c < 3; ++c) q[c] = a[c] + s * ab[c];
  return dist(p, q);
}

void march(const int32_t* s1, const int32_t* s2, int count, int index, const float* records, int* used, int direction,
           int room, int mode, int width, float* out, int* outCount, int* closed) {
  *outCount = 0;
  *closed = 0;
  const TraceState& st = SgmTraceState();
  const Marcher mk(s1, s2);
  const float* start = records + 4 * (index - 1);
  double x[4] = {start[0], start[1], start[2], start[3]};
  if (!mk.correct(x, nullptr, nullptr, -1)) {
    // A start off the intersection by more than the tolerance is kept as
    // found; the march goes on from it when its normals allow.
    for (int k = 0; k < 4; ++k) x[k] = start[k];
  }
  double t[3];
  Ev a, b;
  if (!mk.tangent(x, t, &a, &b)) return;
  for (int c = 0; c < 3; ++c) t[c] *= direction;
  int stop = 0;
  storeAt(mk, x, t, out, room, mode, width, outCount, &stop);
  if (stop) return;
  double startPoint[3] = {a.p()[0], a.p()[1], a.p()[2]};
  // The march's end, kept for the later branches.
  struct EndKeeper {
    const Ev* a;
    const double* t;
    EndKeeper(const Ev* point, const double* tangent) : a(point), t(tangent) {}
    ~EndKeeper() {
      if (!tTraced) return;
      for (int c = 0; c < 3; ++c) tTraced->ends.push_back(a->p()[c]);
      for (int c = 0; c < 3; ++c) tTraced->ends.push_back(t[c]);
    }
    EndKeeper(const EndKeeper&) = delete;
    EndKeeper& operator=(const EndKeeper&) = delete;
  } endKeeper(&a, t);
  // Model points of the other starts on both surfaces, for the passing
  // test: a start's float parameters inside a narrow span may put one
  // surface's point far from the start, never both.
  std::vector<double> starts(static_cast<size_t>(6 * count), 0.0);
  std::vector<int> known(static_cast<size_t>(2 * count), 0);
  for (int j = 0; j < count; ++j)
    for (int m = 0; m < 2; ++m) {
      Ev e;
      if (!eval(m == 0 ? s1 : s2, records[4 * j + 2 * m], records[4 * j + 2 * m + 1], &e)) continue;
      known[static_cast<size_t>(2 * j + m)] = 1;
      for (int c = 0; c < 3; ++c) starts[static_cast<size_t>(6 * j + 3 * m + c)] = e.p()[c];
    }
  const double stepMax = st.stepLength > 0.0f ? st.stepLength : 10.0 * geometryTolerance();
  const double stepMin = std::max(1e-3 * stepMax, 10.0 * st.smallTolerance);
  // A step that the corrector or the chord check refuses at the shortest
  // step from a knot line is tried once more with the derivatives of the
  // line's other span.
  int knotAt = -1, knotSide = 0;
  bool sideTried = false;
  // The tangent the march arrived with at its last point.
  double arrival[3] = {t[0], t[1], t[2]};
  // A start on a knot line takes the derivatives of one of its spans: a
  // first step that fails from it tries the span it moves into (side 0:
  // the side ahead).
  for (int k = 0; k < 4 && knotAt < 0; ++k) {
    const std::vector<double>& l = mk.knots[k];
    const auto it = std::lower_bound(l.begin(), l.end(), x[k] - 1e-9);
    if (it != l.end() && *it <= x[k] + 1e-9) knotAt = k;
  }
  double h = stepMax;
  bool far = false;
  // The knot line (parameter, value and the sign of the span ahead) at
  // which the march turned by more than a right angle into the span ahead.
  int turnedBack = -1, turnedSign = 0;
  double turnedValue = 0.0;
  // The step is taken across the plane at its length rather than held on
  // the knot line ahead.
  bool planeOnly = false;
  // The step held on the knot line that sent the march across the plane:
  // its end, and the sign of its parameter's change.
  struct HeldStep {
    bool valid = false;
    double x[4] = {};
    Ev a, b;
    int k = -1, sign = 0;
  } held;
  const double chordTol = 100.0 * st.smallTolerance;
  // The model points the bridge stored inside the current step, in order.
  std::vector<double> bridged;
  // Branch points between two of its points on the iso-lines of parameter
  // k halfway between theirs, until every chord holds the tolerance; false
  // where a chord is left that does not.
  std::function<bool(const double*, const Ev&, const double*, const Ev&, int, int)> bridge =
      [&](const double* x0, const Ev& e0, const double* x1, const Ev& e1, int k, int depth) {
        if (stop) return true;
        if (dist(e0.p(), e1.p()) <= kChordShare * chordTol ||
            mk.chordHolds(x0, e0.p(), x1, e1.p(), kChordShare * chordTol))
          return true;
        if (depth >= 12) return false;
        double xm[4];
        for (int c = 0; c < 4; ++c) {
          double d = x1[c] - x0[c];
          if (mk.closed[c] && std::fabs(d) > 0.5) d += d > 0.0 ? -1.0 : 1.0;
          xm[c] = x0[c] + 0.5 * d;
        }
        mk.wrap(xm);
        Ev am, bm;
        if (!mk.correct(xm, nullptr, nullptr, k, &am, &bm)) return false;
        if (!bridge(x0, e0, xm, am, k, depth + 1)) return false;
        double tm[3], chord[3];
        sub(e1.p(), e0.p(), chord);
        if (!Marcher::tangentOf(&am, &bm, tm))
          for (int c = 0; c < 3; ++c) tm[c] = t[c];
        if (dot(tm, chord) < 0.0)
          for (double& c : tm) c = -c;
        if (!stop) storeWith(am, bm, xm, tm, out, room, mode, width, outCount, &stop);
        bridged.insert(bridged.end(), am.p(), am.p() + 3);
        return bridge(xm, am, x1, e1, k, depth + 1);
      };
  for (int guard = 0; guard < 20000; ++guard) {
    bridged.clear();
    // Predictor along the tangent, clipped at the first bounded side.
    double xa[4], da[4];
    paramAlong(a, t, &da[0], &da[1]);
    paramAlong(b, t, &da[2], &da[3]);
    for (int k = 0; k < 4; ++k) da[k] *= h, xa[k] = x[k] + da[k];
    int fixed = -1;
    double frac = 1.0;
    // A branch along a bounded side (a side's iso-line lying on the other
    // surface): from a point on that side (within the small tolerance) its
    // tangent leaves the side by rounding alone, and the step is held on
    // the side instead of ending the march there.
    int along = -1;
    for (int k = 0; k < 4; ++k) {
      if (!mk.bounded(k) || (xa[k] >= 0.0 && xa[k] <= 1.0)) continue;
      const double bound = xa[k] < 0.0 ? 0.0 : 1.0;
      const double* speed = k == 0 ? a.su() : k == 1 ? a.sv() : k == 2 ? b.su() : b.sv();
      if (std::fabs(x[k] - bound) * norm(speed) <= st.smallTolerance && std::fabs(da[k]) * norm(speed) <= 0.02 * h) {
        xa[k] = bound, da[k] = 0.0;
        if (along < 0) along = k;
        continue;
      }
      const double f = da[k] != 0.0 ? (bound - x[k]) / da[k] : 0.0;
      if (f < frac) frac = std::max(f, 0.0), fixed = k;
    }
    if (fixed >= 0) along = -1;
    // A step ends on the first knot line it meets, so that each step runs
    // within one span of both surfaces.
    double knotValue = 0.0;
    bool onKnot = false;
    for (int k = 0; k < 4; ++k) {
      double f = 0.0, value = 0.0;
      if (!planeOnly && mk.knotAhead(k, x[k], frac * da[k], &f, &value) && f <= 1.0) {
        frac *= f, fixed = k, onKnot = true, knotValue = value;
      }
    }
    double xn[4];
    for (int k = 0; k < 4; ++k) xn[k] = x[k] + frac * da[k];
    if (fixed >= 0) xn[fixed] = onKnot ? knotValue : xa[fixed] < 0.0 ? 0.0 : 1.0;
    if (fixed < 0 && along >= 0) fixed = along;
    mk.wrap(xn);
    double q[3];
    for (int c = 0; c < 3; ++c) q[c] = a.p()[c] + frac * h * t[c];
    Ev an, bn;
    // A step across a side or onto a knot line is placed by that line, a
    // step along a side by the plane.
    bool ok = mk.correct(xn, fixed < 0 || fixed == along ? q : nullptr, t, fixed, &an, &bn);
    // A corrector that lands outside a bounded side is held on that side;
    // from a point on that side the branch runs along it.
    if (ok && fixed < 0) {
      for (int k = 0; k < 4 && fixed < 0; ++k)
        if (mk.bounded(k) && (xn[k] <= 0.0 || xn[k] >= 1.0) && !(x[k] <= 0.0 || x[k] >= 1.0)) {
          fixed = k;
          const double bound = xn[k] <= 0.0 ? 0.0 : 1.0;
          const double* speed = k == 0 ? a.su() : k == 1 ? a.sv() : k == 2 ? b.su() : b.sv();
          if (std::fabs(x[k] - bound) * norm(speed) <= st.smallTolerance) along = k;
          xn[k] = bound;
          ok = mk.correct(xn, along == k ? q : nullptr, t, fixed, &an, &bn);
        }
    }
    // A step that ends on a knot line ran inside the span behind it: its
    // end's tangent is that span's, so that a branch turning at a C0 line
    // is judged by the stretch the step covers.
    if (ok && onKnot) {
      Ev ab, bb;
      if (mk.evalSide(xn, fixed, da[fixed] > 0.0 ? -1 : 1, &ab, &bb)) an = ab, bn = bb;
    }
    double tn[3];
    bool turned = ok && Marcher::tangentOf(&an, &bn, tn);
    if (turned && dot(tn, t) < 0.0)
      for (double& c : tn) c = -c;
    double moved = turned ? dist(an.p(), a.p()) : 0.0;
    // The chord of a step strays from the branch by about moved * turn / 8
    // (turn the angle between its end tangents): it stays within the
    // requested tolerance (100 times the small one).
    double turn = turned ? std::acos(std::clamp(dot(tn, t), -1.0, 1.0)) : 0.0;
    const bool straight = !(chordTol > 0.0) || moved * turn <= kChordShare * 8.0 * chordTol;
    bool good = turned && dot(tn, t) >= 0.97 && moved <= 2.0 * h + 10.0 * st.smallTolerance && straight;
    // The branch's point across the chord's middle lies within the chord
    // share of the tolerance of it.
    if (good && chordTol > 0.0 && moved > 0.0) good = mk.chordHolds(x, a.p(), xn, an.p(), kChordShare * chordTol);
    // A step held on the knot line ahead whose corrector lands far beyond
    // its predicted end: the line lies farther along the branch than the
    // span's derivatives tell (a narrow span carrying a wide stretch of the
    // surface), so halving the step would not move its end. It is taken
    // across the plane at its length instead, halved from there.
    if (!good && onKnot && !planeOnly && turned && moved > 2.0 * frac * h + 10.0 * st.smallTolerance) {
      planeOnly = true;
      held.valid = true;
      for (int k = 0; k < 4; ++k) held.x[k] = xn[k];
      held.a = an, held.b = bn, held.k = fixed, held.sign = da[fixed] > 0.0 ? 1 : -1;
      continue;
    }
    if (!good && h > stepMin) {
      h = std::max(0.5 * h, stepMin);
      continue;
    }
    if ((!ok || !good) && knotAt >= 0 && !sideTried) {
      sideTried = true;
      Ev as, bs;
      double ts[3];
      const int side = knotSide != 0 ? -knotSide : da[knotAt] > 0.0 ? 1 : -1;
      if (mk.evalSide(x, knotAt, side, &as, &bs) && Marcher::tangentOf(&as, &bs, ts)) {
        // Back in the span it came from, the march goes on the way it
        // arrived, never back over its own stretch.
        if (dot(ts, knotSide != 0 ? arrival : t) < 0.0)
          for (double& c : ts) c = -c;
        for (int c = 0; c < 3; ++c) t[c] = ts[c];
        a = as, b = bs;
        h = stepMax;
        planeOnly = false, held.valid = false;
        continue;
      }
    }
    // No step across the plane holds either: the held step is taken, with
    // branch points on the iso-lines of its knot's parameter between its
    // ends.
    if ((!ok || !good) && planeOnly && held.valid) {
      for (int k = 0; k < 4; ++k) xn[k] = held.x[k];
      an = held.a, bn = held.b, fixed = held.k, onKnot = true, ok = true;
      da[fixed] = held.sign;
      turned = Marcher::tangentOf(&an, &bn, tn);
      if (turned && dot(tn, t) < 0.0)
        for (double& c : tn) c = -c;
      moved = turned ? dist(an.p(), a.p()) : 0.0;
      turn = turned ? std::acos(std::clamp(dot(tn, t), -1.0, 1.0)) : 0.0;
      // A step whose chords cannot all be made to hold ends the march at
      // its last point that holds (starts elsewhere on the branch trace the
      // rest).
      if (turned && !bridge(x, a, xn, an, fixed, 0)) return;
      if (stop) return;
    }
    if (!ok) return;
    if (!turned) {
      // The normals are parallel here: the branch ends at this point.
      storeAt(mk, xn, t, out, room, mode, width, outCount, &stop);
      return;
    }
    // Starts passed on the way are used; coming back to the own start
    // closes the branch, by a chord that holds the tolerance as every
    // step's does: one that strays is not taken, and the march goes on
    // toward the start in steps no longer than the gap.
    double approach = 0.0;
    // The step meets an earlier branch: it passes a start that branch used,
    // or that branch's end while heading into it.
    bool met = false;
    // Distance of a point to the step: to its chord, or to the chords
    // between the branch points a bridged step stored (a held step along a
    // narrow span may carry a long, bent stretch of the branch).
    const auto toStep = [&](const double* q) {
      if (bridged.empty()) return segmentDistance(q, a.p(), an.p());
      double m = segmentDistance(q, a.p(), bridged.data());
      for (size_t k = 3; k < bridged.size(); k += 3) m = std::min(m, segmentDistance(q, &bridged[k - 3], &bridged[k]));
      return std::min(m, segmentDistance(q, &bridged[bridged.size() - 3], an.p()));
    };
    if (tTraced) {
      double chord[3];
      sub(an.p(), a.p(), chord);
      for (size_t e = 0; e < tTraced->endsBefore && !met; ++e) {
        const double* end = &tTraced->ends[6 * e];
        met = dot(chord, end + 3) < 0.0 && toStep(end) <= 2.0 * chordTol;
      }
    }
    for (int j = 0; j < count; ++j) {
      double dseg = HUGE_VAL;
      for (int m = 0; m < 2; ++m)
        if (known[static_cast<size_t>(2 * j + m)])
          dseg = std::min(dseg, toStep(&starts[static_cast<size_t>(6 * j + 3 * m)]));
      if (dseg > 0.5 * stepMax + 10.0 * st.smallTolerance) continue;
      if (mk.paramDistanceToStep(x, xn, records + 4 * j) > 0.1) continue;
      if (j == index - 1) {
        if (far && *outCount >= 3) {
          double xs[4] = {start[0], start[1], start[2], start[3]};
          mk.correct(xs, nullptr, nullptr, -1);
          const double gap = dist(an.p(), startPoint);
          if (chordTol > 0.0 && gap > 0.0 && h > stepMin &&
              !mk.chordHolds(xn, an.p(), xs, startPoint, kChordShare * chordTol)) {
            approach = gap;
            continue;
          }
          double ts[3] = {tn[0], tn[1], tn[2]};
          Ev as, bs;
          if (!mk.tangent(xs, ts, &as, &bs))
            for (int c = 0; c < 3; ++c) ts[c] = tn[c];
          else if (dot(ts, tn) < 0.0)
            for (double& c : ts) c = -c;
          storeAt(mk, xn, tn, out, room, mode, width, outCount, &stop);
          if (!stop) storeAt(mk, xs, ts, out, room, mode, width, outCount, &stop);
          *closed = 1;
          return;
        }
      } else {
        if (tTraced && static_cast<size_t>(j) < tTraced->usedBefore.size() && tTraced->usedBefore[j] &&
            dseg <= 2.0 * chordTol)
          met = true;
        used[j] = 1;
      }
    }
    // A step along a kept branch ends the march at its start: the rest of
    // the way lies on that branch.
    if (tTraced && !met && stepAlongTraced(*tTraced, a.p(), an.p(), chordTol)) return;
    // A step that turned back at a C0 line towards the span ahead but
    // whose corrector lands in the span behind goes back over the march's
    // own stretch (where the span ahead moves its parameter slowly along
    // the branch, the parameter's change along the tangent tells the side
    // by rounding alone): the march ends on the line.
    if (turnedBack >= 0 && (turnedSign > 0 ? xn[turnedBack] < turnedValue : xn[turnedBack] > turnedValue)) return;
    turnedBack = -1;
    for (int k = 0; k < 4; ++k) x[k] = xn[k];
    for (int c = 0; c < 3; ++c) t[c] = tn[c];
    a = an, b = bn;
    planeOnly = false, held.valid = false;
    storeWith(a, b, x, t, out, room, mode, width, outCount, &stop);
    if (stop || met || (fixed >= 0 && !onKnot && fixed != along)) return;
    knotAt = onKnot ? fixed : -1, knotSide = onKnot && da[fixed] > 0.0 ? 1 : -1, sideTried = false;
    for (int c = 0; c < 3; ++c) arrival[c] = t[c];
    if (onKnot) {
      // On a knot line the next step takes the derivatives of the span
      // ahead.
      Ev as, bs;
      double ts[3];
      const int sign = da[fixed] > 0.0 ? 1 : -1;
      if (mk.evalSide(x, fixed, sign, &as, &bs) && Marcher::tangentOf(&as, &bs, ts)) {
        // The branch goes on into the span ahead, also where it turns by
        // more than a right angle at a C0 line.
        double along[2];
        paramAlong(fixed < 2 ? as : bs, ts, &along[0], &along[1]);
        const double ahead = along[fixed % 2] * sign;
        if (ahead < 0.0 || (ahead == 0.0 && dot(ts, t) < 0.0))
          for (double& c : ts) c = -c;
        if (dot(ts, t) < 0.0) turnedBack = fixed, turnedValue = x[fixed], turnedSign = sign;
        for (int c = 0; c < 3; ++c) t[c] = ts[c];
        a = as, b = bs;
      }
    }
    if (dist(a.p(), startPoint) > 2.0 * stepMax) far = true;
    if (dot(tn, t) > 0.995) h = std::min(1.5 * h, stepMax);
    // The next step as long as the curvature met lets its chord be.
    if (turn > 0.0 && chordTol > 0.0)
      h = std::max(std::min(h, std::sqrt(kChordShare * 8.0 * chordTol * moved / turn)), stepMin);
    if (approach > 0.0) h = std::max(std::min(h, 0.5 * approach), stepMin);
  }
}

int nextStart(int count, const float* records, const int* used, const int* tangential) {
  const TraceState& st = SgmTraceState();
  int lastNearPole = 0;
  auto nearPole = [](float x, int collapsed0, int collapsed1) {
    return (collapsed0 && x <= 0.003f) || (collapsed1 && x >= 1.0f - 0.003f);
  };
  for (int j = 0; j < count; ++j) {
    if (used[j] || tangential[j]) continue;
    const float* r = records + 4 * j;
    bool pole = false;
    if (st.degenerate1 == 1 || st.degenerate1 == 2)
      pole = pole || nearPole(r[st.degenerate1 - 1], st.collapsedAt0First, st.collapsedAt1First);
    if (st.degenerate2 == 1 || st.degenerate2 == 2)
      pole = pole || nearPole(r[1 + st.degenerate2], st.collapsedAt0Second, st.collapsedAt1Second);
    if (!pole) return j + 1;
    lastNearPole = j + 1;
  }
  return lastNearPole;
}

double stepFromPoints(const int32_t* surface, int count, const float* uv, int stride, float* scratch) {
  const double tol = geometryTolerance();
  int n = 0;
  for (int j = 0; j < count; ++j) {
    float r[3];
    int status = 0;
    SgmSurfaceEvaluate(surface, uv[stride * j], uv[stride * j + 1], 0, r, &status);
    if (status == 1) continue;
    for (int c = 0; c < 3; ++c) scratch[3 * n + c] = r[c];
    ++n;
  }
  if (n < 2) return 10.0 * tol;
  double worst = 0.0;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      double d2 = 0.0;
      for (int c = 0; c < 3; ++c)
        d2 += (static_cast<double>(scratch[3 * i + c]) - scratch[3 * j + c]) *
              (static_cast<double>(scratch[3 * i + c]) - scratch[3 * j + c]);
      worst = std::max(worst, d2);
    }
  return std::max(0.02 * std::sqrt(worst), tol);
}

// The model points of a record: the record's point (modes 2 and 3), or the
// points of both surfaces at its parameters (mode 1); the count written.
int recordPoints(const int32_t* s1, const int32_t* s2, const float* r, int mode, double* p) {
  if (mode != 1) {
    for (int c = 0; c < 3; ++c) p[c] = r[c];
    return 1;
  }
  int n = 0;
  for (int m = 0; m < 2; ++m) {
    Ev e;
    if (!eval(m == 0 ? s1 : s2, r[2 * m], r[2 * m + 1], &e)) continue;
    for (int c = 0; c < 3; ++c) p[3 * n + c] = e.p()[c];
    ++n;
  }
  return n;
}

// Whether all n records of a branch lie within tol of its first, and that
// point within tol of one of the `before` records traced earlier.
bool pointBranchOnEarlier(const int32_t* s1, const int32_t* s2, const float* records, int before, const float* branch,
                          int n, int mode, int width, double tol) {
  double first[6], p[6], q[6];
  const int nf = recordPoints(s1, s2, branch, mode, first);
  if (nf == 0) return false;
  auto near = [&](const double* a, int na, const double* b, int nb) {
    for (int i = 0; i < na; ++i)
      for (int j = 0; j < nb; ++j)
        if (dist(a + 3 * i, b + 3 * j) <= tol) return true;
    return false;
  };
  for (int i = 1; i < n; ++i) {
    const int np = recordPoints(s1, s2, branch + static_cast<size_t>(i) * width, mode, p);
    if (!near(p, np, first, nf)) return false;
  }
  for (int j = 0; j < before; ++j) {
    const int nq = recordPoints(s1, s2, records + static_cast<size_t>(j) * width, mode, q);
    if (near(q, nq, first, nf)) return true;
  }
  return false;
}

}  // namespace

void TRACE_STORE_POINT(const float* eval1, const float* eval2, const float* param, float* out, const int* room,
                       const int* mode, const int* width, int* outCount, int* stop) {
  Ev a, b;
  double par[8];
  for (int k = 0; k < 12; ++k) a.r[k] = eval1[k], b.r[k] = eval2[k];
  for (int k = 0; k < 8; ++k) par[k] = param[k];
  storePoint(a, b, par, out, *room, *mode, *width, outCount, stop);
}

void TRACE_REFINE_TANGENTIAL_POINT(const int32_t* s1, const int32_t* s2, float* u1, float* v1, float* u2, float* v2) {
  double a = *u1, b = *v1, c = *u2, d = *v2;
  refineTangential(s1, s2, &a, &b, &c, &d);
  *u1 = static_cast<float>(a), *v1 = static_cast<float>(b), *u2 = static_cast<float>(c), *v2 = static_cast<float>(d);
}

void ISO_LINE_ROOT_REFINE(const int32_t* s1, const int32_t* s2, const int* m, const int* d, const float* t,
                          const float* a, const float* b, const float* da, const float* db, float* ou, float* ov,
                          float* crossing, int* found) {
  const IsoLine line{s1, s2, *m, *d, *t};
  double u = *ou, v = *ov, root = *b;
  *found = isoRootRefine(line, *a, *b, *da, *db, &u, &v, &root) ? 1 : 0;
  *ou = static_cast<float>(u), *ov = static_cast<float>(v), *crossing = static_cast<float>(root);
}

void ISO_LINE_FOLLOW_INTERSECTION(const int32_t* s1, const int32_t* s2, const int* m, const int* d, const float* t,
                                  const int* room, float* s, float* ou, float* ov, float* records, int* count,
                                  int* tangential) {
  const IsoLine line{s1, s2, *m, *d, *t};
  const double small = SgmTraceState().smallTolerance;
  double run = *s, gu = *ou, gv = *ov;
  auto add = [&](double at, double u, double v) {
    if (*count >= *room) return false;
    float* rec = records + 4 * *count;
    line.write(rec, at, u, v);
    const double sine = recordSine(s1, s2, rec);
    tangential[*count] = sine >= 0.0 && sine <= 0.05 ? 1 : 0;
    ++*count;
    return true;
  };
  if (add(run, gu, gv)) {
    const double h = 0.05;
    while (run < 1.0) {
      const double next = std::min(run + h, 1.0);
      double u = gu, v = gv, dist = 0.0;
      isoSignedDistance(line, next, &u, &v, &dist);
      if (dist <= small) {
        run = next, gu = u, gv = v;
        if (!add(run, gu, gv)) break;
        continue;
      }
      // Leaves the other surface within (run, next): bisect for the exit.
      double lo = run, hi = next;
      for (int k = 0; k < 40 && hi - lo > 1e-7; ++k) {
        const double mid = 0.5 * (lo + hi);
        double mu = gu, mv = gv, md = 0.0;
        isoSignedDistance(line, mid, &mu, &mv, &md);
        if (md <= small)
          lo = mid, gu = mu, gv = mv;
        else
          hi = mid;
      }
      if (lo > run) {
        run = lo;
        add(run, gu, gv);
      }
      break;
    }
  }
  *s = static_cast<float>(run), *ou = static_cast<float>(gu), *ov = static_cast<float>(gv);
}

void ISO_LINE_START_POINTS(const int32_t* s1, const int32_t* s2, const int* mIn, const int* dIn, const float* tIn,
                           int* count, float* records, int* tangential) {
  const IsoLine line{s1, s2, *mIn, *dIn, *tIn};
  const double small = SgmTraceState().smallTolerance;
  *count = 0;
  double s = 0.0, gu = -1.0, gv = -1.0;
  double sp = 0.0, dp[3] = {}, dlp = 0.0, sdp = 0.0, projp = 0.0, hp = 0.0;
  double D[3] = {}, dl = 0.0, sd = 0.0, proj = 0.0, hmin = 0.0;
  int iter = 1, halvings = 0;
  bool justRecorded = false, recordedBefore = false, afterFollow = false;
  double savedS = 0.0, savedD[3] = {}, savedDl = 0.0, savedSd = 0.0;

  // Records a start at running parameter r with the foot (ou, ov); false
  // when the walk ends.
  auto record = [&](double r, double ou, double ov, bool endOfLine) {
    if (*count >= TRACE_ISO_LINE_ROOM) return false;
    if (!line.extrapolates()) r = clamp01(r);
    float* rec = records + 4 * *count;
    line.write(rec, r, ou, ov);
    const double sine = recordSine(s1, s2, rec);
    if (sine < 0.0) return !endOfLine;
    tangential[*count] = sine <= 0.05 ? 1 : 0;
    if (tangential[*count]) TRACE_REFINE_TANGENTIAL_POINT(s1, s2, &rec[0], &rec[1], &rec[2], &rec[3]);
    ++*count;
    if (endOfLine) return false;
    sdp = 0.0, projp = 0.0, sd = 0.0, proj = 0.0;
    s = r;
    justRecorded = true;
    return true;
  };

  for (int guard = 0; guard < 2000; ++guard) {
    Ev e, f;
    const double* tangent = nullptr;
    if (!line.at(s, &e, &tangent)) return;
    const double tl = norm(tangent);
    if (tl < small) return;
    hmin = 5.0 * small / tl;
    if (iter == 1 && guard == 0) gu = -1.0, gv = -1.0;
    line.foot(e.p(), &gu, &gv, &f);
    sub(f.p(), e.p(), D);
    dl = norm(D);
    if (dl <= 0.1 * small) {
      if (recordedBefore) {
        s += hp;
        if (s < 1.0 - small) continue;
        // The line ends on the other surface.
        s = 1.0;
        if (!line.at(s, &e, &tangent)) return;
        line.foot(e.p(), &gu, &gv, &f);
        if (*count > 0) {
          float probe[4];
          line.write(probe, s, gu, gv);
          const float* last = records + 4 * (*count - 1);
          double d2 = 0.0;
          for (int k = 0; k < 4; ++k) d2 += (static_cast<double>(probe[k]) - last[k]) * (probe[k] - last[k]);
          if (d2 <= small) return;
        }
        record(s, gu, gv, true);
        return;
      }
      double c[3];
      cross(e.n(), f.n(), c);
      const double nn = norm(e.n()), mm = norm(f.n());
      bool crosses = nn <= 1e-20 || mm <= 1e-20;
      if (!crosses) {
        double x[3];
        cross(tangent, c, x);
        crosses = norm(x) / (nn * mm) > 0.05;
      }
      if (crosses) {
        if (!record(s, gu, gv, false)) return;
      } else {
        int room = TRACE_ISO_LINE_ROOM - *count;
        float fs = static_cast<float>(s), fu = static_cast<float>(gu), fv = static_cast<float>(gv);
        const float ft = static_cast<float>(line.t);
        int added = 0;
        ISO_LINE_FOLLOW_INTERSECTION(s1, s2, &line.m, &line.d, &ft, &room, &fs, &fu, &fv, records + 4 * *count, &added,
                                     tangential + *count);
        *count += added;
        s = fs, gu = fu, gv = fv;
        if (*count >= TRACE_ISO_LINE_ROOM || s >= 0.9999) return;
        sdp = projp = sd = proj = 0.0;
        afterFollow = true;
      }
    } else {
      recordedBefore = false;
      sd = signedDistance(D, f.n());
      proj = dot(D, tangent);
      if (!(iter == 1 || sdp == 0.0)) {
        if (sd * sdp < 0.0) {
          double ou = gu, ov = gv, root = s;
          if (isoRootRefine(line, sp, s, sdp, sd, &ou, &ov, &root)) {
            gu = ou, gv = ov;
            if (!record(root, ou, ov, false)) return;
          }
        } else {
          const bool regular = projp * proj > -small && dot(D, dp) > 0.1 * dl * dlp;
          if (regular) {
            halvings = 0;
          } else {
            if (halvings == 0) {
              savedS = s, savedDl = dl, savedSd = sd;
              for (int k = 0; k < 3; ++k) savedD[k] = D[k];
            }
            if (++halvings < 5) {
              s = 0.5 * (sp + s);
              continue;
            }
            s = savedS, dl = savedDl, sd = savedSd;
            for (int k = 0; k < 3; ++k) D[k] = savedD[k];
            halvings = 0;
            if (s == 1.0) return;
          }
        }
      }
    }
    // Advance.
    if (s >= 1.0) return;
    if (++iter > 50) return;
    double h;
    if (iter == 2 || justRecorded)
      h = hmin;
    else if (afterFollow)
      h = 0.1;
    else if (dl < dlp)
      h = -hp * dl / (dl - dlp);
    else
      h = 0.1;
    afterFollow = false;
    h = std::min(std::max(h, hmin), 0.05);
    recordedBefore = justRecorded;
    justRecorded = false;
    sp = s, dlp = dl, sdp = sd, projp = proj, hp = h;
    for (int k = 0; k < 3; ++k) dp[k] = D[k];
    s = std::min(s + h, 1.0);
  }
}

MemWordIndex SgmTraceGeneralData(int which, const int32_t* surface) {
  TraceState& st = SgmTraceState();
  MemWordIndex& g = which == 1 ? st.general1 : st.general2;
  if (g == 0) {
    int status = 0;
    SgmGenSrfPrp(surface, &g, &status);
    if (status != 0) g = 0;
  }
  return g;
}

void TRACE_PREPARE_SURFACES(const int32_t* s1, const int32_t* s2, const float* /*tol*/, int* status) {
  TraceState& st = SgmTraceState();
  *status = 1;
  // The boxes sample every knot span four times, at least 9 x 9 points.
  float box1[6], box2[6];
  for (int m = 0; m < 2; ++m) {
    std::vector<double> ku, kv;
    if (!SgmSurfaceKnotBreaks(m == 0 ? s1 : s2, &ku, &kv)) ku.clear(), kv.clear();
    const int nu = std::max(9, 4 * static_cast<int>(ku.size() + 1) + 1);
    const int nv = std::max(9, 4 * static_cast<int>(kv.size() + 1) + 1);
    SgmBoxsrf2(m == 0 ? s1 : s2, nu, nv, m == 0 ? box1 : box2);
  }
  for (float* box : {box1, box2})
    for (int c = 0; c < 3; ++c) {
      const float grow = 0.025f * (box[3 + c] - box[c]);
      box[c] -= grow, box[3 + c] += grow;
    }
  st.stepLength = static_cast<float>(10.0 * geometryTolerance());
  for (int c = 0; c < 3; ++c)
    if (box1[c] > box2[3 + c] || box2[c] > box1[3 + c]) return;
  SgmTraceSurfaceClosure(s1, &st.closedU1, &st.closedV1);
  SgmTraceSurfaceClosure(s2, &st.closedU2, &st.closedV2);
  st.extrapolate1 = s1[24] == 1 ? 1 : 0;
  st.extrapolate2 = s2[24] == 1 ? 1 : 0;
  // The collapsed edges from the scan the property records take theirs
  // from; the records themselves are built when a projection needs one.
  int scan1 = 0, scan2 = 0;
  GeomBuildSurfaceUvBoxScan(s1, &st.degenerate1, &st.collapsedAt0First, &st.collapsedAt1First, &scan1);
  GeomBuildSurfaceUvBoxScan(s2, &st.degenerate2, &st.collapsedAt0Second, &st.collapsedAt1Second, &scan2);
  *status = 0;
}

void TRACE_STARTS_MERGE(int* count, float* records, const int32_t* s1, const int32_t* s2, int* tangential) {
  const TraceState& st = SgmTraceState();
  const int closed[4] = {st.closedU1, st.closedV1, st.closedU2, st.closedV2};
  std::vector<float> kept;
  std::vector<int> flags;
  auto onSide = [](const float* r) {
    for (int k = 0; k < 4; ++k)
      if (r[k] == 0.0f || r[k] == 1.0f) return true;
    return false;
  };
  for (int j = 0; j < *count; ++j) {
    const float* b = records + 4 * j;
    bool dropped = false;
    for (size_t h = 0; h < flags.size() && !dropped; ++h) {
      float* kh = &kept[4 * h];
      bool near = true;
      for (int k = 0; k < 4 && near; ++k) {
        const float diff = std::fabs(b[k] - kh[k]);
        if ((closed[k] && diff > 0.99f) || diff > 0.1f) near = false;
      }
      if (!near) continue;
      Ev p1, p2;
      if (eval(s1, b[0], b[1], &p1) && eval(s2, kh[2], kh[3], &p2) && dist(p1.p(), p2.p()) > st.stepLength) continue;
      dropped = true;
      if (!onSide(kh) && onSide(b)) {
        for (int k = 0; k < 4; ++k) kh[k] = b[k];
        flags[h] = tangential[j];
      }
    }
    if (!dropped) {
      kept.insert(kept.end(), b, b + 4);
      flags.push_back(tangential[j]);
    }
  }
  *count = static_cast<int>(flags.size());
  for (int j = 0; j < *count; ++j) {
    for (int k = 0; k < 4; ++k) records[4 * j + k] = kept[static_cast<size_t>(4 * j + k)];
    tangential[j] = flags[static_cast<size_t>(j)];
  }
}

void TRACE_STARTS_DROP_AT_POLES(int* count, float* records, int* tangential, const int* degenerate1,
                                const int* collapsed1, const int* degenerate2, const int* collapsed2) {
  int n = 0;
  for (int j = 0; j < *count; ++j) {
    const float* r = records + 4 * j;
    bool drop = false;
    if (*degenerate1 == 1 || *degenerate1 == 2) {
      const float x = r[*degenerate1 - 1];
      drop = drop || (collapsed1[0] && std::fabs(x) <= 0.001f) || (collapsed1[1] && std::fabs(x - 1.0f) <= 0.001f);
    }
    if (*degenerate2 == 1 || *degenerate2 == 2) {
      const float x = r[1 + *degenerate2];
      drop = drop || (collapsed2[0] && std::fabs(x) <= 0.001f) || (collapsed2[1] && std::fabs(x - 1.0f) <= 0.001f);
    }
    if (drop) continue;
    for (int k = 0; k < 4; ++k) records[4 * n + k] = r[k];
    tangential[n] = tangential[j];
    ++n;
  }
  *count = n;
}

void TRACE_STEP_FROM_STARTS(const int* which, const int32_t* surface, const int* count, const float* records,
                            float* scratch, float* step) {
  *step = static_cast<float>(stepFromPoints(surface, *count, records + (*which == 2 ? 2 : 0), 4, scratch));
}

void TRACE_STEP_FROM_UV(const int32_t* surface, const int* count, const float* uv, float* scratch, float* step) {
  *step = static_cast<float>(stepFromPoints(surface, *count, uv, 2, scratch));
}

void TRACE_NEXT_START(const int* count, const float* records, const int* used, const int* tangential, int* chosen) {
  *chosen = nextStart(*count, records, used, tangential);
}

void POINT_RECORDS_REVERSE(const int* n, const int* width, float* records) {
  const int w = *width;
  for (int i = 0; i < (*n + 1) / 2; ++i) {
    float* a = records + static_cast<size_t>(i) * w;
    float* b = records + static_cast<size_t>(*n - 1 - i) * w;
    for (int k = 0; k < w; ++k) {
      const bool tangentWord = w != 4 && k >= 3 && k <= 5;
      const float x = a[k], y = b[k];
      a[k] = tangentWord ? -y : y;
      b[k] = tangentWord ? -x : x;
    }
  }
}

void TRACE_MARCH(const int32_t* s1, const int32_t* s2, const int* count, const int* index, const float* records,
                 int* used, const int* /*tangential*/, const int* direction, const int* room, const int* mode,
                 const int* width, const int* /*aux*/, float* out, int* outCount, int* closed) {
  march(s1, s2, *count, *index, records, used, *direction, *room, *mode, *width, out, outCount, closed);
  if (*outCount <= 2) *closed = 0;
}

void TRACE_BRANCH(const int32_t* s1, const int32_t* s2, const int* count, const float* records, int* used,
                  const int* tangential, const int* room, const int* mode, const int* width, const int* aux, float* out,
                  int* outCount) {
  *outCount = 0;
  int index = 0;
  TRACE_NEXT_START(count, records, used, tangential, &index);
  if (index == 0) return;
  if (tTraced) {
    tTraced->usedBefore.assign(used, used + *count);
    tTraced->endsBefore = tTraced->ends.size() / 6;
  }
  used[index - 1] = 1;
  int f = 0, closed = 0;
  const int forward = 1, backward = -1;
  TRACE_MARCH(s1, s2, count, &index, records, used, tangential, &forward, room, mode, width, aux, out, &f, &closed);
  *outCount = f;
  if (closed) return;
  if (f > 0) POINT_RECORDS_REVERSE(&f, width, out);
  int b = 0;
  TRACE_MARCH(s1, s2, count, &index, records, used, tangential, &backward, room, mode, width, aux,
              out + static_cast<size_t>(f) * *width, &b, &closed);
  // The backward march starts at the start point, the forward march's
  // last record after the reversal.
  if (f > 0 && b > 0) {
    const float* last = out + static_cast<size_t>(f - 1) * *width;
    const float* first = out + static_cast<size_t>(f) * *width;
    double d2 = 0.0;
    for (int k = 0; k < (*mode == 1 ? 4 : 3); ++k)
      d2 += (static_cast<double>(last[k]) - first[k]) * (last[k] - first[k]);
    if (std::sqrt(d2) <= 0.000001) {
      for (int i = 1; i < b; ++i)
        for (int k = 0; k < *width; ++k)
          out[static_cast<size_t>(f + i - 1) * *width + k] = out[static_cast<size_t>(f + i) * *width + k];
      --b;
    }
  }
  *outCount = f + b;
}

void TRACE_TANGENTIAL_BRANCH(const int32_t* s1, const int32_t* s2, const int* count, const float* records, int* used,
                             const int* room, const int* mode, const int* width, const int* /*unused*/, float* out,
                             int* outCount) {
  *outCount = 0;
  const TraceState& st = SgmTraceState();
  double lo[4] = {1000, 1000, 1000, 1000}, hi[4] = {-1000, -1000, -1000, -1000};
  for (int j = 0; j < *count; ++j)
    for (int k = 0; k < 4; ++k)
      lo[k] = std::min(lo[k], static_cast<double>(records[4 * j + k])),
      hi[k] = std::max(hi[k], static_cast<double>(records[4 * j + k]));
  int lineSurface, word;
  if (std::min(hi[0] - lo[0], hi[1] - lo[1]) <= 0.1) {
    lineSurface = 1;
    word = hi[0] - lo[0] > hi[1] - lo[1] ? 0 : 1;
  } else if (std::min(hi[2] - lo[2], hi[3] - lo[3]) <= 0.1) {
    lineSurface = 2;
    word = hi[3] - lo[3] >= hi[2] - lo[2] ? 3 : 2;
  } else {
    return;
  }
  int e = -1, d = -1;
  for (int j = 0; j < *count; ++j) {
    if (records[4 * j + word] == static_cast<float>(lo[word])) e = j;
    if (records[4 * j + word] == static_cast<float>(hi[word])) d = j;
  }
  if (e < 0 || d < 0) return;
  used[e] = 1;
  const float* re = records + 4 * e;
  const float* rd = records + 4 * d;
  const int ln = lineSurface == 1 ? 0 : 2, on = lineSurface == 1 ? 2 : 0;
  const int32_t* ls = lineSurface == 1 ? s1 : s2;
  const int32_t* os = lineSurface == 1 ? s2 : s1;
  const MemWordIndex og = lineSurface == 1 ? SgmTraceGeneralData(2, s2) : SgmTraceGeneralData(1, s1);
  const double du = rd[ln] - re[ln], dv = rd[ln + 1] - re[ln + 1];
  const double odu = rd[on] - re[on], odv = rd[on + 1] - re[on + 1];
  // Samples of the segment within the chord tolerance of its image.
  const std::vector<double> ts = segmentSamples(ls, re[ln], re[ln + 1], du, dv, 10.0 * st.smallTolerance, 401);
  if (ts.empty()) return;
  double gu = re[on], gv = re[on + 1];
  const int samples = static_cast<int>(ts.size());
  for (int j = 0; j < samples; ++j) {
    const double tj = ts[static_cast<size_t>(j)];
    const double dt = j == 0 ? (samples > 1 ? ts[1] - ts[0] : 0.0) : tj - ts[static_cast<size_t>(j - 1)];
    const double u = re[ln] + tj * du, v = re[ln + 1] + tj * dv;
    Ev le, oe;
    if (!eval(ls, u, v, &le)) continue;
    double fu = gu, fv = gv;
    project(le.p(), os, og, &fu, &fv, oe.r);
    if (dist(le.p(), oe.p()) > 0.05) {
      fu = fv = -1.0;
      project(le.p(), os, og, &fu, &fv, oe.r);
    }
    gu = fu, gv = fv;
    double par[8];
    double* lp = lineSurface == 1 ? par : par + 4;
    double* op = lineSurface == 1 ? par + 4 : par;
    lp[0] = u, lp[1] = v, lp[2] = dt * du, lp[3] = dt * dv;
    op[0] = fu, op[1] = fv, op[2] = dt * odu, op[3] = dt * odv;
    int stop = 0;
    if (lineSurface == 1)
      storePoint(le, oe, par, out, *room, *mode, *width, outCount, &stop);
    else
      storePoint(oe, le, par, out, *room, *mode, *width, outCount, &stop);
    if (stop) return;
  }
  if (*outCount < 2) *outCount = 0;
}

// ---- a plane against another surface ----------------------------------------------------

namespace {

// A plane blob (form 1013) as the affine map P0 + u Pu + v Pv over its
// parameter square; false for another form or a map that is not affine.
struct PlaneMap {
  double p0[3], pu[3], pv[3], n[3], d;
  double g11, g12, g22, det;
  bool build(const int32_t* s) {
    if (s[0] != SGM_SURFACE_FORM_PLANE) return false;
    Ev e0, e1;
    if (!eval(s, 0.0, 0.0, &e0) || !eval(s, 1.0, 1.0, &e1)) return false;
    for (int c = 0; c < 3; ++c) p0[c] = e0.r[c], pu[c] = e0.r[6 + c], pv[c] = e0.r[9 + c];
    n[0] = pu[1] * pv[2] - pu[2] * pv[1], n[1] = pu[2] * pv[0] - pu[0] * pv[2], n[2] = pu[0] * pv[1] - pu[1] * pv[0];
    const double ln = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(ln > 0.0)) return false;
    double scale = 0.0;
    for (int c = 0; c < 3; ++c) {
      n[c] /= ln;
      const double far = p0[c] + pu[c] + pv[c];
      scale = std::max(scale, std::fabs(far) + std::fabs(p0[c]));
      if (std::fabs(far - e1.r[c]) > 1e-9 * (1.0 + scale)) return false;
    }
    d = n[0] * p0[0] + n[1] * p0[1] + n[2] * p0[2];
    g11 = dot(pu, pu), g12 = dot(pu, pv), g22 = dot(pv, pv), det = g11 * g22 - g12 * g12;
    return det > 0.0;
  }
  // The parameters of the point's foot on the plane.
  void params(const double* q, double* u, double* v) const {
    const double w[3] = {q[0] - p0[0], q[1] - p0[1], q[2] - p0[2]};
    const double a = dot(pu, w), b = dot(pv, w);
    *u = (g22 * a - g12 * b) / det, *v = (g11 * b - g12 * a) / det;
  }
};

// One traced point: position, unit tangent, the other surface's unit normal
// and parameters, the plane's parameters.
struct PlanePoint {
  double p[3], t[3], n[3], su, sv, pu, pv;
};

// The other surface's point at (su, sv) as a chain point: the mid-point of
// it and its foot on the plane, the unit normal, the plane's parameters.
bool planePointAt(const PlaneMap& plane, const int32_t* other, double su, double sv, PlanePoint* q) {
  Ev e;
  if (!eval(other, su, sv, &e)) return false;
  q->su = su, q->sv = sv;
  const double value = dot(plane.n, e.r) - plane.d;
  for (int k = 0; k < 3; ++k) q->p[k] = e.r[k] - 0.5 * value * plane.n[k], q->n[k] = e.r[3 + k];
  const double ln = std::sqrt(dot(q->n, q->n));
  if (ln > 0.0)
    for (double& x : q->n) x /= ln;
  plane.params(q->p, &q->pu, &q->pv);
  return true;
}

// A parameter kept in [0, 1]: wrapped in a closed direction, else clamped.
double keepIn(double x, int closed) { return closed ? x - std::floor(x) : std::clamp(x, 0.0, 1.0); }

// The step from a to b, across the seam where that is shorter in a closed
// direction.
double towards(double a, double b, int closed) {
  double d = b - a;
  if (closed && std::fabs(d) > 0.5) d += d > 0.0 ? -1.0 : 1.0;
  return d;
}

// The distance of two parameters, across the seam in a closed direction.
double wrappedGap(double a, double b, int closed) {
  const double d = std::fabs(a - b);
  return closed ? std::min(d, 1.0 - d) : d;
}

// The root of the plane's value on the parameter line from (su, sv) with
// value f along the Newton step (du, dv) of its gradient there (closed
// directions wrapped), the step doubled until the value changes sign (a C0
// knot line or a narrow span can take the root past a step the one-sided
// derivative gives), then closed by false position. False without a sign
// change within 64 steps.
bool planeBracket(const PlaneMap& plane, const int32_t* other, const int* closed, double f, double du, double dv,
                  double* su, double* sv) {
  auto at = [&](double s, double* value) {
    double r[12];
    const double u = keepIn(*su + s * du, closed[0]), v = keepIn(*sv + s * dv, closed[1]);
    if (!surfaceD1(other, u, v, r)) return false;
    *value = dot(plane.n, r) - plane.d;
    return std::isfinite(*value);
  };
  double lo = 0.0, flo = f, hi = 0.0, fhi = 0.0;
  bool found = false;
  for (double s = 1.0; s <= 64.0 && !found; s *= 2.0)
    for (double sign : {1.0, -1.0}) {
      double fs = 0.0;
      if (!at(sign * s, &fs)) continue;
      if ((fs < 0.0) != (f < 0.0) || fs == 0.0) {
        hi = sign * s, fhi = fs, found = true;
        break;
      }
    }
  if (!found) return false;
  int side = 0;
  for (int it = 0; it < 60 && fhi != 0.0; ++it) {
    double m = lo - flo * (hi - lo) / (fhi - flo);
    if (!(std::fabs(m - lo) < std::fabs(hi - lo)) || (m - lo) * (hi - lo) < 0.0) m = 0.5 * (lo + hi);
    double fm = 0.0;
    if (!at(m, &fm)) break;
    if ((fm < 0.0) == (flo < 0.0)) {
      lo = m, flo = fm;
      if (side == -1) fhi *= 0.5;
      side = -1;
    } else {
      hi = m, fhi = fm;
      if (side == 1) flo *= 0.5;
      side = 1;
    }
    if (std::fabs(hi - lo) * (std::fabs(du) + std::fabs(dv)) < 1e-15) break;
  }
  const double s = std::fabs(flo) < std::fabs(fhi) ? lo : hi;
  *su = keepIn(*su + s * du, closed[0]), *sv = keepIn(*sv + s * dv, closed[1]);
  return true;
}

// Moves (su, sv) onto the intersection: Newton steps on the plane value
// along its parameter gradient where the surface crosses the plane; where
// it touches the plane (normals within about 5 degrees, and a Newton step
// does not cut the plane's value to a tenth), steps towards the contact
// across the direction (du, dv) of the chain; closed directions (closed[0]
// for u, closed[1] for v) wrap across their seam, the others are clamped
// to [0, 1]. A step that leaves the plane's value larger than where it
// started (across a C0 knot line, or far along a shallow gradient) is
// halved back towards its start, and after eight halvings the root is
// bracketed along the gradient (planeBracket), so that the point never
// ends farther from the plane than it began. Returns the plane's value there (NaN where the surface cannot
// be evaluated).
double planeSettle(const PlaneMap& plane, const int32_t* other, const int* closed, double du, double dv, double* su,
                   double* sv) {
  const auto keepU = [&](double x) { return keepIn(x, closed[0]); };
  const auto keepV = [&](double x) { return keepIn(x, closed[1]); };
  double fromU = *su, fromV = *sv, fromF = 0.0, fromFu = 0.0, fromFv = 0.0, fromG = 0.0;
  bool from = false;
  int halvings = 0;
  for (int it = 0; it < 6 + halvings; ++it) {
    double r[21];
    int st = 1;
    // The point, normal and first derivatives; the second ones (order 3,
    // which gives the mixed one) only where the stationary point needs them.
    SrfevlDbl(other, *su, *sv, 1, r, &st);
    if (st != 0) {
      if (!from) return std::nan("");
      *su = fromU, *sv = fromV;
      return fromF;
    }
    const double f = dot(plane.n, r) - plane.d, fu = dot(plane.n, r + 6), fv = dot(plane.n, r + 9);
    if (from && !(std::fabs(f) <= std::fabs(fromF))) {
      if (halvings >= 8) {
        *su = fromU, *sv = fromV;
        double u = fromU, v = fromV, r1[12];
        if (fromG > 1e-300 &&
            planeBracket(plane, other, closed, fromF, -fromF * fromFu / fromG, -fromF * fromFv / fromG, &u, &v) &&
            surfaceD1(other, u, v, r1)) {
          const double fb = dot(plane.n, r1) - plane.d;
          if (std::fabs(fb) < std::fabs(fromF)) {
            *su = u, *sv = v;
            return fb;
          }
        }
        return fromF;
      }
      ++halvings;
      *su = keepU(fromU + 0.5 * towards(fromU, *su, closed[0])),
      *sv = keepV(fromV + 0.5 * towards(fromV, *sv, closed[1]));
      continue;
    }
    fromU = *su, fromV = *sv, fromF = f, fromFu = fu, fromFv = fv, fromG = fu * fu + fv * fv, from = true;
    const double ln = norm(r + 3);
    const bool touching = ln > 0.0 && std::fabs(dot(plane.n, r + 3)) / ln > 0.996;
    double su1 = *su, sv1 = *sv;
    // A crossing at a shallow angle is no contact.
    const double g2 = fu * fu + fv * fv;
    bool crossing = !touching;
    if (touching && g2 > 1e-300) {
      su1 = keepU(*su - f * fu / g2), sv1 = keepV(*sv - f * fv / g2);
      double q[12];
      crossing = surfaceD1(other, su1, sv1, q) && std::fabs(dot(plane.n, q) - plane.d) <=
                                                      std::max(0.1 * std::fabs(f), 1e-12 * (1.0 + std::fabs(plane.d)));
      if (!crossing) su1 = *su, sv1 = *sv;
    }
    if (!crossing) {
      SrfevlDbl(other, *su, *sv, 3, r, &st);
      if (st != 0) return f;
      // Across the chain: the stationary point of the plane value.
      const double len = std::hypot(du, dv);
      if (!(len > 0.0)) return f;
      const double a = -dv / len, b = du / len;
      const double g = fu * a + fv * b;
      const double h = dot(plane.n, r + 12) * a * a + 2.0 * dot(plane.n, r + 18) * a * b + dot(plane.n, r + 15) * b * b;
      if (!(std::fabs(h) > 1e-300)) return f;
      su1 = keepU(su1 - g / h * a), sv1 = keepV(sv1 - g / h * b);
      // The contact is where the plane's value is least: a step that takes
      // the point farther from the plane leaves it where it is.
      double q[12];
      if (!surfaceD1(other, su1, sv1, q) || std::fabs(dot(plane.n, q) - plane.d) > std::fabs(f)) return f;
    } else if (!touching) {
      if (!(g2 > 1e-300)) return f;
      su1 -= f * fu / g2, sv1 -= f * fv / g2;
    }
    su1 = keepU(su1), sv1 = keepV(sv1);
    const bool done = wrappedGap(su1, *su, closed[0]) + wrappedGap(sv1, *sv, closed[1]) < 1e-12;
    *su = su1, *sv = sv1;
    if (done) return f;
  }
  // The last step taken unchecked: kept only where it did not go farther.
  double r[12];
  if (surfaceD1(other, *su, *sv, r)) {
    const double f = dot(plane.n, r) - plane.d;
    if (std::fabs(f) <= std::fabs(fromF)) return f;
  }
  *su = fromU, *sv = fromV;
  return fromF;
}

// The point of a chain where it crosses the side of the plane's square
// between an inside point a and an outside point b: halving the step in
// the other surface's parameters, every middle settled onto the
// intersection.
PlanePoint planeBoundaryPoint(const PlaneMap& plane, const int32_t* other, int closedU, int closedV,
                              const PlanePoint& a, const PlanePoint& b) {
  auto inSquare = [](const PlanePoint& q) { return q.pu >= 0.0 && q.pu <= 1.0 && q.pv >= 0.0 && q.pv <= 1.0; };
  auto toward = [](double x, double y, int closed) {
    double d = y - x;
    if (closed && std::fabs(d) > 0.5) d += d > 0.0 ? -1.0 : 1.0;
    return d;
  };
  PlanePoint in = a, out = b;
  for (int it = 0; it < 40; ++it) {
    const double du = toward(in.su, out.su, closedU), dv = toward(in.sv, out.sv, closedV);
    double su = in.su + 0.5 * du, sv = in.sv + 0.5 * dv;
    if (closedU) su -= std::floor(su);
    if (closedV) sv -= std::floor(sv);
    const int closed[2] = {closedU, closedV};
    planeSettle(plane, other, closed, du, dv, &su, &sv);
    PlanePoint m;
    if (!planePointAt(plane, other, su, sv, &m)) break;
    for (int c = 0; c < 3; ++c) m.t[c] = a.t[c];
    (inSquare(m) ? in : out) = m;
    if (dist(in.p, out.p) < 1e-9) break;
  }
  in.pu = std::clamp(in.pu, 0.0, 1.0), in.pv = std::clamp(in.pv, 0.0, 1.0);
  return in;
}

// The chain with points inserted between neighbours until the curve's
// mid-point lies within tol of their chord (at most 10 halvings a gap);
// closed parameters are averaged across their seam.
std::vector<PlanePoint> planeDensify(const PlaneMap& plane, const int32_t* other, int closedU, int closedV,
                                     const std::vector<PlanePoint>& chain, double tol) {
  const int closed[2] = {closedU, closedV};
  std::vector<PlanePoint> out;
  out.reserve(2 * chain.size() + 16);
  auto mid = [](double a, double b, int closed) {
    if (closed && std::fabs(b - a) > 0.5) b += a < b ? -1.0 : 1.0;
    double m = 0.5 * (a + b);
    if (closed) m -= std::floor(m);
    return m;
  };
  auto wrapped = [](double a, double b, int closed) {
    double d = b - a;
    if (closed && std::fabs(d) > 0.5) d += d > 0.0 ? -1.0 : 1.0;
    return d;
  };
  std::function<void(const PlanePoint&, const PlanePoint&, int)> fill = [&](const PlanePoint& a, const PlanePoint& b,
                                                                            int depth) {
    if (depth >= 10) return;
    double su = mid(a.su, b.su, closedU), sv = mid(a.sv, b.sv, closedV);
    const double value =
        planeSettle(plane, other, closed, wrapped(a.su, b.su, closedU), wrapped(a.sv, b.sv, closedV), &su, &sv);
    // A middle that did not reach the plane, or reached another branch, is
    // no point of the curve between a and b: the gap stays a chord.
    const double reach = 2.0 * std::max(std::fabs(dot(plane.n, a.p) - plane.d), std::fabs(dot(plane.n, b.p) - plane.d));
    if (!(std::fabs(value) <= std::max(0.01 * tol, reach))) return;
    PlanePoint m;
    if (!planePointAt(plane, other, su, sv, &m)) return;
    double centre[3];
    for (int c = 0; c < 3; ++c) centre[c] = 0.5 * (a.p[c] + b.p[c]);
    if (dist(m.p, centre) > dist(a.p, b.p)) return;
    double ab[3], am[3];
    sub(b.p, a.p, ab), sub(m.p, a.p, am);
    const double l2 = dot(ab, ab), s = l2 > 0.0 ? std::clamp(dot(am, ab) / l2, 0.0, 1.0) : 0.0;
    double off[3];
    for (int c = 0; c < 3; ++c) off[c] = am[c] - s * ab[c];
    if (norm(off) <= tol) return;
    for (int c = 0; c < 3; ++c) m.t[c] = a.t[c] + b.t[c];
    const double lt = norm(m.t);
    if (lt > 0.0)
      for (double& x : m.t) x /= lt;
    fill(a, m, depth + 1);
    out.push_back(m);
    fill(m, b, depth + 1);
  };
  for (size_t i = 0; i < chain.size(); ++i) {
    if (i > 0) fill(chain[i - 1], chain[i], 0);
    out.push_back(chain[i]);
  }
  return out;
}

// ---- a plane across the axis of a revolved surface, or along a cylinder ---------------

// A cylinder, cone, sphere or torus meets a plane normal to its axis in
// parallel circles, and a cylinder meets a plane along its axis in
// generators: iso-lines of the surface, where the plane's value depends on
// one parameter only. The sections are sampled along their running
// parameter until their chords lie within the tolerance; anything else
// (another surface, a section leaving the plane's square, a collapsed
// circle, a point off the plane) is left to the tracer.
class PlaneIsoSection {
 public:
  PlaneIsoSection(const PlaneMap& plane, const int32_t* other, double tol) : plane_(plane), other_(other), tol_(tol) {}

  // The sections as closed (end repeating the start) or open chains; false
  // when the pair is not such a case.
  bool run(std::vector<std::vector<PlanePoint>>* pieces, int* tangential) {
    const int32_t form = other_[0];
    if (form != SGM_SURFACE_FORM_CYLINDER && form != SGM_SURFACE_FORM_CONE && form != SGM_SURFACE_FORM_SPHERE &&
        form != SGM_SURFACE_FORM_TORUS)
      return false;
    // The parameter the plane's value does not depend on runs along the
    // sections; the other one fixes them.
    for (running_ = 0; running_ < 2; ++running_)
      if (independent()) break;
    if (running_ == 2) return false;
    std::vector<std::pair<double, bool>> roots;
    if (!sectionRoots(&roots)) return false;
    for (const auto& [q, touching] : roots) {
      std::vector<PlanePoint> chain;
      if (!sample(q, &chain)) return false;
      pieces->push_back(std::move(chain));
      if (touching) *tangential = 1;
    }
    return true;
  }

 private:
  // Surface parameters of running value p on the section fixed at q.
  void uv(double p, double q, double* u, double* v) const {
    *u = running_ == 0 ? p : q;
    *v = running_ == 0 ? q : p;
  }
  // The plane's value at (p, q) and its derivative in q.
  bool value(double p, double q, double* f, double* fq = nullptr) const {
    double u = 0.0, v = 0.0, r[12];
    uv(p, q, &u, &v);
    if (!surfaceD1(other_, u, v, r)) return false;
    *f = dot(plane_.n, r) - plane_.d;
    if (fq) *fq = dot(plane_.n, running_ == 0 ? r + 9 : r + 6);
    return std::isfinite(*f);
  }
  // The plane's value unchanged along the running parameter at three
  // fixed values.
  bool independent() const {
    for (double q : {0.25, 0.5, 0.75}) {
      double lo = 1e300, hi = -1e300;
      for (double p : {0.0, 0.3, 0.6, 0.9}) {
        double f = 0.0;
        if (!value(p, q, &f)) return false;
        lo = std::min(lo, f), hi = std::max(hi, f);
      }
      if (hi - lo > 1e-4 * tol_) return false;
    }
    return true;
  }
  // Roots of the plane's value over the fixed parameter: sign changes, and
  // touching points where its extremum between samples lies within a
  // thousandth of the tolerance of the plane (flagged true).
  bool sectionRoots(std::vector<std::pair<double, bool>>* roots) const {
    constexpr int kSamples = 32;
    constexpr double kRun = 0.3;
    double q[kSamples + 1], f[kSamples + 1], g[kSamples + 1];
    for (int i = 0; i <= kSamples; ++i) {
      q[i] = static_cast<double>(i) / kSamples;
      if (!value(kRun, q[i], &f[i], &g[i])) return false;
    }
    auto fAt = [&](double x) {
      double y = 0.0;
      return value(kRun, x, &y) ? y : std::nan("");
    };
    auto gAt = [&](double x) {
      double y = 0.0, d = 0.0;
      return value(kRun, x, &y, &d) ? d : std::nan("");
    };
    // Root of h between a and b of opposite signs: secant steps kept
    // inside the bracket, halving when they stall.
    auto bracket = [](const auto& h, double a, double b, double ha) {
      double hb = h(b);
      if (!std::isfinite(ha) || !std::isfinite(hb)) return 0.5 * (a + b);
      for (int it = 0; it < 100 && b - a > 1e-15; ++it) {
        double m = a - ha * (b - a) / (hb - ha);
        if (!(m > a && m < b) || it % 3 == 2) m = 0.5 * (a + b);
        const double hm = h(m);
        if (!std::isfinite(hm)) break;
        if (hm == 0.0) return m;
        if ((hm < 0.0) == (ha < 0.0))
          a = m, ha = hm;
        else
          b = m, hb = hm;
        if (std::fabs(hm) < 1e-15 * (1.0 + std::fabs(m))) return m;
      }
      return std::fabs(ha) < std::fabs(hb) ? a : b;
    };
    auto add = [&](double x, bool touching) {
      double px[3] = {}, u = 0.0, v = 0.0, r[12];
      uv(kRun, x, &u, &v);
      if (!surfaceD1(other_, u, v, r)) return false;
      for (int c = 0; c < 3; ++c) px[c] = r[c];
      for (const auto& [y, t] : *roots) {
        uv(kRun, y, &u, &v);
        if (!surfaceD1(other_, u, v, r)) return false;
        if (dist(px, r) <= 0.01 * tol_) return true;
      }
      roots->push_back({x, touching});
      return true;
    };
    for (int i = 0; i <= kSamples; ++i)
      if (f[i] == 0.0 && !add(q[i], std::fabs(g[i]) < 1e-9)) return false;
    for (int i = 0; i < kSamples; ++i) {
      if (f[i] == 0.0 || f[i + 1] == 0.0) continue;
      if ((f[i] < 0.0) != (f[i + 1] < 0.0)) {
        if (!add(bracket(fAt, q[i], q[i + 1], f[i]), false)) return false;
        continue;
      }
      if ((g[i] < 0.0) == (g[i + 1] < 0.0) || g[i] == 0.0) continue;
      // An extremum between the samples: two crossings, a touch or none.
      const double x = bracket(gAt, q[i], q[i + 1], g[i]), fx = fAt(x);
      if (!std::isfinite(fx)) return false;
      if (std::fabs(fx) <= 1e-3 * tol_) {
        if (!add(x, true)) return false;
      } else if ((fx < 0.0) != (f[i] < 0.0)) {
        if (!add(bracket(fAt, q[i], x, f[i]), false) || !add(bracket(fAt, x, q[i + 1], fx), false)) return false;
      }
    }
    return true;
  }
  bool point(double p, double q, PlanePoint* out) const {
    double u = 0.0, v = 0.0;
    uv(p, q, &u, &v);
    Ev e;
    if (!eval(other_, u, v, &e)) return false;
    const double value = dot(plane_.n, e.r) - plane_.d;
    if (!(std::fabs(value) <= 1e-3 * tol_)) return false;
    out->su = u, out->sv = v;
    for (int c = 0; c < 3; ++c) out->p[c] = e.r[c] - 0.5 * value * plane_.n[c], out->n[c] = e.r[3 + c];
    const double ln = norm(out->n);
    if (ln > 0.0)
      for (double& x : out->n) x /= ln;
    plane_.params(out->p, &out->pu, &out->pv);
    const double* d = running_ == 0 ? e.su() : e.sv();
    const double ld = norm(d);
    if (!(ld > 0.0)) return false;
    for (int c = 0; c < 3; ++c) out->t[c] = d[c] / ld;
    // Inside the plane's square by twice the tolerance.
    const double mu = 2.0 * tol_ * std::sqrt(plane_.g22 / plane_.det),
                 mv = 2.0 * tol_ * std::sqrt(plane_.g11 / plane_.det);
    return out->pu >= mu && out->pu <= 1.0 - mu && out->pv >= mv && out->pv <= 1.0 - mv;
  }
  static double chordOffset(const PlanePoint& a, const PlanePoint& b, const PlanePoint& m) {
    double ab[3], am[3], off[3];
    sub(b.p, a.p, ab), sub(m.p, a.p, am);
    const double l2 = dot(ab, ab), s = l2 > 0.0 ? std::clamp(dot(am, ab) / l2, 0.0, 1.0) : 0.0;
    for (int c = 0; c < 3; ++c) off[c] = am[c] - s * ab[c];
    return norm(off);
  }
  // The section at q sampled evenly in its running parameter, as many
  // points as the chords of eight pieces ask for, then, unless it runs
  // evenly, halved where a chord still strays.
  bool sample(double q, std::vector<PlanePoint>* chain) const {
    constexpr int kProbe = 8;
    PlanePoint probe[2 * kProbe + 1];
    for (int i = 0; i <= 2 * kProbe; ++i)
      if (!point(static_cast<double>(i) / (2 * kProbe), q, &probe[i])) return false;
    double worst = 0.0, least = 1e300, length = 0.0;
    for (int i = 0; i < kProbe; ++i) {
      const double off = chordOffset(probe[2 * i], probe[2 * i + 2], probe[2 * i + 1]);
      worst = std::max(worst, off), least = std::min(least, off);
      length += dist(probe[2 * i].p, probe[2 * i + 2].p);
    }
    // A parallel circle runs evenly with its parameter (every probe chord
    // strays alike) and a generator is straight: even samples then hold
    // their chords within the tolerance, since a circle's stray shrinks at
    // least as the square of the arc. Other runs have every chord checked.
    const bool even = worst - least <= 1e-3 * worst + 1e-12 * (1.0 + length);
    if (length < tol_) return false;
    const int n = std::clamp(static_cast<int>(std::ceil(1.05 * kProbe * std::sqrt(worst / tol_))), 1, 100000);
    std::vector<PlanePoint> samples(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i)
      if (!point(static_cast<double>(i) / n, q, &samples[static_cast<size_t>(i)])) return false;
    if (even) {
      *chain = std::move(samples);
      return true;
    }
    chain->reserve(samples.size() + 8);
    bool ok = true;
    std::function<void(double, double, const PlanePoint&, const PlanePoint&, int)> fill =
        [&](double pa, double pb, const PlanePoint& a, const PlanePoint& b, int depth) {
          PlanePoint m;
          if (!ok || depth >= 12) return;
          if (!point(0.5 * (pa + pb), q, &m)) {
            ok = false;
            return;
          }
          if (chordOffset(a, b, m) <= tol_) return;
          fill(pa, 0.5 * (pa + pb), a, m, depth + 1);
          chain->push_back(m);
          fill(0.5 * (pa + pb), pb, m, b, depth + 1);
        };
    for (int i = 0; i <= n; ++i) {
      if (i > 0)
        fill(static_cast<double>(i - 1) / n, static_cast<double>(i) / n, samples[static_cast<size_t>(i - 1)],
             samples[static_cast<size_t>(i)], 0);
      chain->push_back(samples[static_cast<size_t>(i)]);
    }
    return ok;
  }

  const PlaneMap& plane_;
  const int32_t* other_;
  double tol_;
  int running_ = 0;
};

}  // namespace

bool TracePlaneSurfaceIntersection(const int32_t* s1, const int32_t* s2, const float* tol, const int* maxPoints,
                                   const int* maxBranches, const int* mode, int* branchCount, int* branchCounts,
                                   int* pointCount, float* records, int* tangential, int* status) {
  PlaneMap plane;
  const bool planeFirst = plane.build(s1);
  if (!planeFirst && !plane.build(s2)) return false;
  const int32_t* other = planeFirst ? s2 : s1;
  if (other[0] == SGM_SURFACE_FORM_PLANE || other[0] == SGM_SURFACE_FORM_TRIMMED ||
      other[0] == SGM_SURFACE_FORM_COMPOSITE_TRIM)
    return false;
  std::vector<std::vector<PlanePoint>> pieces;
  int isoTangential = 0;
  const bool isoSections = PlaneIsoSection(plane, other, *tol).run(&pieces, &isoTangential);
  if (!isoSections) pieces.clear();
  *branchCount = 0, *pointCount = 0, *tangential = isoTangential, *status = 0;
  int closedU = 0, closedV = 0, chains = 0;
  // Scratch kept from call to call.
  thread_local std::vector<int> counts;
  thread_local std::vector<float> traced;
  if (!isoSections) {
    const float pl[4] = {static_cast<float>(plane.n[0]), static_cast<float>(plane.n[1]), static_cast<float>(plane.n[2]),
                         static_cast<float>(plane.d)};
    const int room = std::max(*maxPoints, 1), chainsRoom = std::max(*maxBranches, 1) + 1;
    if (counts.size() < static_cast<size_t>(chainsRoom) + 1) counts.resize(static_cast<size_t>(chainsRoom) + 1);
    const size_t words = static_cast<size_t>(2 * room) * kPlaneTraceFineWidth;
    if (traced.size() < words) traced.resize(words);
    int points = 0, flagged = 0, st = 0;
    PlaneSurfaceTraceFine(pl, other, tol, &room, &chainsRoom, &chains, counts.data(), &points, traced.data(), &flagged,
                          &st);
    *tangential = flagged;
    closedU = SgmTraceState().closedU, closedV = SgmTraceState().closedV;
    if (st == 2) {
      *status = 2;
      return true;
    }
  }
  const int w = *mode == 1 ? 4 : *mode == 2 ? 6 : 12;
  auto emit = [&](const std::vector<PlanePoint>& run) {
    if (run.size() < 2) return true;
    const int n = static_cast<int>(run.size());
    if (*pointCount + n > *maxPoints) return true;
    if (*branchCount + 1 > *maxBranches) {
      *status = 3;
      return false;
    }
    float* out = records + static_cast<size_t>(*pointCount) * w;
    for (const PlanePoint& q : run) {
      if (*mode == 1) {
        const double uv[4] = {planeFirst ? q.pu : q.su, planeFirst ? q.pv : q.sv, planeFirst ? q.su : q.pu,
                              planeFirst ? q.sv : q.pv};
        for (int c = 0; c < 4; ++c) out[c] = static_cast<float>(uv[c]);
      } else {
        for (int c = 0; c < 3; ++c) out[c] = static_cast<float>(q.p[c]), out[3 + c] = static_cast<float>(q.t[c]);
        if (*mode == 3)
          for (int c = 0; c < 3; ++c)
            out[6 + c] = static_cast<float>(planeFirst ? plane.n[c] : q.n[c]),
                    out[9 + c] = static_cast<float>(planeFirst ? q.n[c] : plane.n[c]);
      }
      out += w;
    }
    branchCounts[(*branchCount)++] = n;
    *pointCount += n;
    return true;
  };
  constexpr double kInside = 1e-7;
  auto inside = [](const PlanePoint& q) {
    return q.pu >= -kInside && q.pu <= 1.0 + kInside && q.pv >= -kInside && q.pv <= 1.0 + kInside;
  };
  int first = 0;
  const int closedUV[2] = {closedU, closedV};
  for (int c = 0; c < chains; ++c) {
    const int n = counts[static_cast<size_t>(c)];
    std::vector<PlanePoint> chain;
    chain.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const float* r = &traced[static_cast<size_t>(first + i) * kPlaneTraceFineWidth];
      double su = static_cast<double>(r[0]) + r[2], sv = static_cast<double>(r[1]) + r[6];
      // A record the settling cannot bring within the tolerance of the
      // plane is no point of the section.
      if (!(std::fabs(planeSettle(plane, other, closedUV, r[3], r[4], &su, &sv)) <= *tol)) continue;
      PlanePoint q{};
      if (!planePointAt(plane, other, su, sv, &q)) continue;
      Ev e;
      if (!eval(other, su, sv, &e)) continue;
      for (int k = 0; k < 3; ++k) q.t[k] = e.r[6 + k] * r[3] + e.r[9 + k] * r[4];
      const double lt = std::sqrt(dot(q.t, q.t));
      if (lt > 0.0)
        for (double& x : q.t) x /= lt;
      chain.push_back(q);
    }
    first += n;
    if (chain.size() < 2) continue;
    pieces.push_back(planeDensify(plane, other, closedU, closedV, chain, *tol));
  }
  // Chains that meet end to end (at a seam of the other surface) are one.
  const double meet = 0.01 * *tol;
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < pieces.size() && !joined; ++i)
      for (size_t j = 0; j < pieces.size() && !joined; ++j) {
        if (i == j || pieces[i].empty() || pieces[j].empty()) continue;
        std::vector<PlanePoint>& a = pieces[i];
        std::vector<PlanePoint>& b = pieces[j];
        if (dist(a.front().p, a.back().p) <= meet) continue;  // closed already
        bool flip = false;
        if (dist(a.back().p, b.front().p) > meet) {
          if (dist(a.back().p, b.back().p) > meet) continue;
          flip = true;
        }
        if (flip) {
          std::reverse(b.begin(), b.end());
          for (PlanePoint& q : b)
            for (double& x : q.t) x = -x;
        }
        a.insert(a.end(), b.begin() + 1, b.end());
        pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(j));
        joined = true;
      }
  }
  for (std::vector<PlanePoint>& chain : pieces) {
    // A closed chain with points outside the plane's square starts at one.
    const bool closed = dist(chain.front().p, chain.back().p) <= meet;
    if (closed) {
      const auto out = std::find_if(chain.begin(), chain.end(), [&](const PlanePoint& q) { return !inside(q); });
      if (out != chain.end()) {
        chain.pop_back();
        std::rotate(chain.begin(), out, chain.end());
        chain.push_back(chain.front());
      }
    }
    std::vector<PlanePoint> run;
    for (size_t i = 0; i < chain.size(); ++i) {
      const bool in = inside(chain[i]);
      if (in) {
        if (run.empty() && i > 0)
          run.push_back(planeBoundaryPoint(plane, other, closedU, closedV, chain[i], chain[i - 1]));
        run.push_back(chain[i]);
        run.back().pu = std::clamp(run.back().pu, 0.0, 1.0), run.back().pv = std::clamp(run.back().pv, 0.0, 1.0);
      } else if (!run.empty()) {
        run.push_back(planeBoundaryPoint(plane, other, closedU, closedV, chain[i - 1], chain[i]));
        if (!emit(run)) return true;
        run.clear();
      }
    }
    if (!emit(run)) return true;
  }
  return true;
}

void TRACE_SURFACE_INTERSECTION(const int32_t* s1, const int32_t* s2, const float* tol, const int* maxPoints,
                                const int* maxBranches, const int* mode, const int* width, int* branchCount,
                                int* branchCounts, int* pointCount, float* records, int* tangential, int* status) {
  TraceState& st = SgmTraceState();
  const double gtol = geometryTolerance();
  st.smallTolerance = 0.01f * *tol;
  *branchCount = 0, *pointCount = 0, *tangential = 0;
  if (!((*mode == 1 && *width == 4) || (*mode == 2 && *width == 6) || (*mode == 3 && *width == 12))) {
    *status = 1;
    return;
  }
  *status = 0;
  // A plane against another surface: the plane tracer over that surface,
  // clipped to the plane's parameter square.
  if (TracePlaneSurfaceIntersection(s1, s2, tol, maxPoints, maxBranches, mode, branchCount, branchCounts, pointCount,
                                    records, tangential, status))
    return;
  int prep = 1;
  TRACE_PREPARE_SURFACES(s1, s2, tol, &prep);
  if (prep != 0) return;
  FootGrid grids[2];
  grids[0].bind(s1), grids[1].bind(s2);
  struct GridScope {
    explicit GridScope(const FootGrid* g) { tFootGrids[0] = g, tFootGrids[1] = g + 1; }
    ~GridScope() { tFootGrids[0] = tFootGrids[1] = nullptr; }
    GridScope(const GridScope&) = delete;
    GridScope& operator=(const GridScope&) = delete;
  } gridScope(grids);

  // Iso-lines of each family of both surfaces: on every knot line, at the
  // parameter square's sides and ns - 2 inside every span, ns rising from 3
  // to 9 while every start found is tangential.
  std::vector<double> breaks[4];
  for (int m = 0; m < 2; ++m) {
    std::vector<double>& bu = breaks[2 * m];
    std::vector<double>& bv = breaks[2 * m + 1];
    if (!SgmSurfaceKnotBreaks(m == 0 ? s1 : s2, &bu, &bv)) bu.clear(), bv.clear();
    for (std::vector<double>* l : {&bu, &bv}) {
      l->erase(std::remove_if(l->begin(), l->end(), [](double k) { return !(k > 0.0 && k < 1.0); }), l->end());
      l->push_back(0.0), l->push_back(1.0);
      std::sort(l->begin(), l->end());
      l->erase(std::unique(l->begin(), l->end()), l->end());
    }
  }
  std::vector<float> starts;
  std::vector<int> flags, used;
  int n = 0;
  for (int ns = 3; ns <= 9; ++ns) {
    n = 0;
    const double inv = 1.0 / static_cast<double>(ns - 1);
    for (int line = 0; line < 4; ++line) {
      const int m = line < 2 ? 1 : 2, d = line % 2 + 1;
      const int deg = m == 1 ? st.degenerate1 : st.degenerate2;
      const int c0 = m == 1 ? st.collapsedAt0First : st.collapsedAt0Second;
      const int c1 = m == 1 ? st.collapsedAt1First : st.collapsedAt1Second;
      const std::vector<double>& b = breaks[2 * (m - 1) + d - 1];
      for (size_t span = 0; span + 1 < b.size(); ++span)
        for (int i = span == 0 ? 0 : 1; i < ns; ++i) {
          const float t = i == ns - 1 ? static_cast<float>(b[span + 1])
                                      : static_cast<float>(b[span] + (b[span + 1] - b[span]) * i * inv);
          if (deg == d && ((t == 0.0f && c0) || (t == 1.0f && c1))) continue;
          starts.resize(static_cast<size_t>(4 * (n + TRACE_ISO_LINE_ROOM)));
          flags.resize(static_cast<size_t>(n + TRACE_ISO_LINE_ROOM));
          int found = 0;
          ISO_LINE_START_POINTS(s1, s2, &m, &d, &t, &found, starts.data() + 4 * n, flags.data() + n);
          n += found;
        }
    }
    if (n == 0) return;
    bool transversal = false;
    for (int j = 0; j < n; ++j) transversal = transversal || flags[static_cast<size_t>(j)] == 0;
    if (transversal) break;
  }
  const int closed[4] = {st.closedU1, st.closedV1, st.closedU2, st.closedV2};
  if (closed[0] || closed[1] || closed[2] || closed[3]) {
    TRACE_STARTS_MERGE(&n, starts.data(), s1, s2, flags.data());
    for (int k = 0; k < 4; ++k) {
      if (!closed[k]) continue;
      const int pass = n;
      for (int j = 0; j < pass; ++j) {
        float* r = starts.data() + 4 * j;
        if (r[k] > 0.001f && r[k] < 0.999f) continue;
        r[k] = r[k] <= 0.001f ? 0.0f : 1.0f;
        float twin[4] = {r[0], r[1], r[2], r[3]};
        twin[k] = r[k] == 0.0f ? 1.0f : 0.0f;
        starts.resize(static_cast<size_t>(4 * n));
        flags.resize(static_cast<size_t>(n));
        starts.insert(starts.end(), twin, twin + 4);
        const int flag = flags[static_cast<size_t>(j)];
        flags.push_back(flag);
        ++n;
      }
    }
  }
  if (n == 0) return;
  if (st.degenerate1 != 0 || st.degenerate2 != 0) {
    const int c1[2] = {st.collapsedAt0First, st.collapsedAt1First};
    const int c2[2] = {st.collapsedAt0Second, st.collapsedAt1Second};
    TRACE_STARTS_DROP_AT_POLES(&n, starts.data(), flags.data(), &st.degenerate1, c1, &st.degenerate2, c2);
  }
  TRACE_STARTS_MERGE(&n, starts.data(), s1, s2, flags.data());
  used.assign(static_cast<size_t>(n), 0);
  for (int j = 0; j < n; ++j) *tangential = *tangential || flags[static_cast<size_t>(j)];

  std::vector<float> scratch(static_cast<size_t>(3 * std::max(n, 1)));
  float step1 = 0.0f, step2 = 0.0f;
  const int one = 1, two = 2;
  TRACE_STEP_FROM_STARTS(&one, s1, &n, starts.data(), scratch.data(), &step1);
  TRACE_STEP_FROM_STARTS(&two, s2, &n, starts.data(), scratch.data(), &step2);
  st.stepLength = std::min(step1, step2);

  const int w = *width;
  int retries = 0, next = 1;
  TracedSoFar traced;
  struct TracedScope {
    explicit TracedScope(TracedSoFar* t) { tTraced = t; }
    ~TracedScope() { tTraced = nullptr; }
    TracedScope(const TracedScope&) = delete;
    TracedScope& operator=(const TracedScope&) = delete;
  } tracedScope(&traced);
  for (;;) {
    const int remaining = *maxPoints - *pointCount;
    int npts = 0;
    float* dst = records + static_cast<size_t>(next - 1) * w;
    TRACE_BRANCH(s1, s2, &n, starts.data(), used.data(), flags.data(), &remaining, mode, width, &one, dst, &npts);
    bool retry = false;
    if (npts >= remaining) {
      st.stepLength *= 3.0f;
      retry = true;
    } else if (*branchCount == 0 && npts < 10) {
      // The branch's length over its points (mode 1: surface 1 at the
      // records' parameters).
      double length = 0.0, last[3] = {};
      bool have = false;
      for (int i = 0; i < npts; ++i) {
        const float* r = dst + static_cast<size_t>(i) * w;
        double p[3] = {r[0], r[1], r[2]};
        Ev e;
        if (*mode == 1) {
          if (!eval(s1, r[0], r[1], &e)) continue;
          for (int c = 0; c < 3; ++c) p[c] = e.p()[c];
        }
        if (have) length += dist(p, last);
        for (int c = 0; c < 3; ++c) last[c] = p[c];
        have = true;
      }
      if (length <= 10.0 * gtol) {
        st.stepLength /= 3.0f;
        if (st.stepLength < 0.1 * gtol)
          st.stepLength = static_cast<float>(gtol);
        else
          retry = true;
      }
    }
    if (retry) {
      if (++retries > 10) {
        // No step fitted the branches in the room: nothing traced, and said so.
        *pointCount = 0, *branchCount = 0;
        *status = 4;
        return;
      }
      std::fill(used.begin(), used.end(), 0);
      traced.ends.clear();
      traced.points.clear(), traced.branchBegins.clear();
      *pointCount = 0, *branchCount = 0, next = 1;
      continue;
    }
    // A branch that never left its start, where an earlier branch passes
    // (starts on many iso-lines through one point, say where a heavy
    // weight draws a stretch of a surface into it), adds nothing.
    if (npts > 0 && *branchCount > 0 && pointBranchOnEarlier(s1, s2, records, next - 1, dst, npts, *mode, w, *tol))
      npts = 0;
    if (npts > 0) {
      if (*branchCount + 1 > *maxBranches) {
        *status = 3;
        return;
      }
      branchCounts[(*branchCount)++] = npts;
      traced.branchBegins.push_back(traced.points.size() / 3);
      for (int i = 0; i < npts; ++i) {
        // A parameter record stands for the middle of its surfaces' points.
        double p[6], m[3] = {};
        const int np = recordPoints(s1, s2, dst + static_cast<size_t>(i) * w, *mode, p);
        for (int k = 0; k < np; ++k)
          for (int c = 0; c < 3; ++c) m[c] += p[3 * k + c] / np;
        if (np > 0) traced.points.insert(traced.points.end(), m, m + 3);
      }
      next += npts;
      *pointCount += npts;
    }
    int chosen = 0;
    TRACE_NEXT_START(&n, starts.data(), used.data(), flags.data(), &chosen);
    if (chosen == 0) break;
  }
  if (*tangential) {
    std::vector<float> tang;
    std::vector<int> tused;
    for (int j = 0; j < n; ++j) {
      if (!flags[static_cast<size_t>(j)] || used[static_cast<size_t>(j)]) continue;
      tang.insert(tang.end(), starts.begin() + 4 * j, starts.begin() + 4 * j + 4);
      tused.push_back(0);
    }
    const int nt = static_cast<int>(tused.size());
    if (nt > 0) {
      const int remaining = *maxPoints - *pointCount;
      int npts = 0;
      TRACE_TANGENTIAL_BRANCH(s1, s2, &nt, tang.data(), tused.data(), &remaining, mode, width, &one,
                              records + static_cast<size_t>(next - 1) * w, &npts);
      if (npts > 0) {
        if (*branchCount + 1 > *maxBranches) {
          *status = 3;
          return;
        }
        branchCounts[(*branchCount)++] = npts;
        *pointCount += npts;
      }
    }
  }
}
