// Closest points of two Hermite space segments.
#include "geom/eval/numerics/segpair.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <queue>
#include <vector>

#include "geom/math/hermite.h"
#include "geom/math/matrixinvert.h"

namespace {

// Position and first two parameter derivatives of a segment at one parameter; newton needs d2 for
// its matrix, the descent reads only p and d1.
struct Eval {
  double p[3], d1[3], d2[3];
};

double second(const float* h, double t) {
  // Hermite basis second derivatives: h00'' = 12t - 6, h01'' = 6 - 12t,
  // h10'' = 6t - 4, h11'' = 6t - 2.
  return (12 * t - 6) * h[0] + (6 - 12 * t) * h[1] + (6 * t - 4) * h[2] + (6 * t - 2) * h[3];
}

Eval evalSeg(const float* seg, double t) {
  Eval e;
  // Each coordinate has its own block of four floats (start, end, start tangent, end tangent), so
  // 4 * c selects x, y or z.
  for (int c = 0; c < 3; ++c) {
    e.p[c] = HermiteValue(seg + 4 * c, t);
    e.d1[c] = HermiteDerivative(seg + 4 * c, t);
    e.d2[c] = second(seg + 4 * c, t);
  }
  return e;
}

double spDot(const double* x, const double* y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; }

// Points straight at the caller's outputs, so *d2 must hold the distance to beat, squared, before
// the first record.
struct Best {
  float* d2;
  float* s;
  float* t;
  float* pa;
  float* pb;
  void record(double f, double s0, double t0, const Eval& A, const Eval& B) {
    // Written as a negation so that a NaN distance is rejected too; a tie keeps the earlier pair.
    if (!(f < *d2)) return;
    *d2 = static_cast<float>(f);
    *s = static_cast<float>(s0);
    *t = static_cast<float>(t0);
    for (int c = 0; c < 3; ++c) {
      pa[c] = static_cast<float>(A.p[c]);
      pb[c] = static_cast<float>(B.p[c]);
    }
  }
};

double spClamp01(double x) {
  // Values up to 1e-8 become exactly 0 because the descent compares parameters with 0.0 and 1.0 to
  // detect the border.
  x = std::clamp(x, 0.0, 1.0);
  return x <= 1e-8 ? 0.0 : x;
}

// Largest factor (at most 1) by which the step (ds, dt) stays in the square.
double stepLimit(double s, double t, double ds, double dt, double start) {
  // The cap is start: newton passes 1 and the descent 100000. With s = 0.8 and ds = 0.5 the limit
  // becomes 0.2 / 0.5 = 0.4.
  double lim = start;
  const double x[2] = {s, t}, d[2] = {ds, dt};
  for (int c = 0; c < 2; ++c) {
    if (std::fabs(d[c]) < 1e-20) continue;
    lim = std::min(lim, d[c] > 0 ? (1.0 - x[c]) / d[c] : -x[c] / d[c]);
  }
  return lim;
}

// Seeks a zero of the gradient of half the squared distance. Every iterate is recorded before the
// stop tests, so a step that leads away cannot spoil the result already held in best.
void newton(const float* a, const float* b, Best& best, double s, double t, int n) {
  double g1Prev = 0, g2Prev = 0;
  for (int k = 1; k <= n; ++k) {
    const Eval A = evalSeg(a, s), B = evalSeg(b, t);
    const double d[3] = {A.p[0] - B.p[0], A.p[1] - B.p[1], A.p[2] - B.p[2]};
    best.record(spDot(d, d), s, t, A, B);
    // Half the partial derivatives of the squared distance; the matrix below drops the same factor
    // 2, so the step is unaffected.
    const double g1 = spDot(d, A.d1), g2 = -spDot(d, B.d1);
    if (std::fabs(g1) <= 1e-8 && std::fabs(g2) <= 1e-8) return;
    if (k > 1 && std::fabs(g1 - g1Prev) <= 1e-8 && std::fabs(g2 - g2Prev) <= 1e-8) return;
    g1Prev = g1, g2Prev = g2;
    const double ab = -spDot(A.d1, B.d1);
    // Half the second derivatives: the curvature terms carry opposite signs because d is A - B.
    // The matrix is symmetric, so its storage order does not matter.
    float m[4] = {static_cast<float>(spDot(A.d1, A.d1) + spDot(d, A.d2)), static_cast<float>(ab),
                  static_cast<float>(ab), static_cast<float>(spDot(B.d1, B.d1) - spDot(d, B.d2))};
    const int two = 2;
    int status = 0;
    MATRIX_INVERT(m, &two, nullptr, &status);
    if (status != 0) return;
    double ds = -(m[0] * g1 + m[2] * g2), dt = -(m[1] * g1 + m[3] * g2);
    if (std::hypot(ds, dt) <= 1e-8) return;
    // One factor scales both components, which keeps the Newton direction. At s = 1 with ds > 0 it
    // is 0, so the whole step vanishes and the next test ends the refinement.
    const double lim = stepLimit(s, t, ds, dt, 1.0);
    ds *= lim, dt *= lim;
    if (std::fabs(ds) <= 1e-8 && std::fabs(dt) <= 1e-8) return;
    // The step already fits the square; the clamp only removes rounding beyond its border.
    const double s1 = std::clamp(s + ds, 0.0, 1.0), t1 = std::clamp(t + dt, 0.0, 1.0);
    const bool still = std::fabs(s1 - s) <= 1e-8 && std::fabs(t1 - t) <= 1e-8;
    s = s1, t = t1;
    if (still) return;
  }
}

// A piece [s0, s1] x [t0, t1] of the pair's parameter square with the
// Bernstein coefficients (7 x 7, the s index first) of the squared
// distance over it; lower is the least of them.
struct SpPiece {
  // The least coefficient bounds the polynomial from below but may be negative, although a squared
  // distance is not.
  double lower, s0, s1, t0, t1;
  std::array<double, 49> c;
};
struct SpPieceAbove {
  // std::priority_queue serves the greatest element first, so the reversed comparison brings the
  // least bound to the top.
  bool operator()(const SpPiece& x, const SpPiece& y) const { return x.lower > y.lower; }
};

// Pieces narrower than this are not halved further.
constexpr double kSpPieceWidthMin = 1e-13;

// The length of a Bezier control polygon, a bound on the curve's length.
double spSpeed(const double (*p)[3]) {
  double len = 0.0;
  for (int i = 0; i < 3; ++i) len += std::hypot(p[i + 1][0] - p[i][0], p[i + 1][1] - p[i][1], p[i + 1][2] - p[i][2]);
  return len;
}

}  // namespace

void SEGMENT_PAIR_CLOSEST_SAMPLES(const float* a, const float* b, float* distance, float* s, float* t, float* pa,
                                  float* pb, int* status, long long pieces) {
  if (status) *status = 0;
  // Bezier points of both segments (x, y, z of each of the four).
  double pA[4][3], pB[4][3];
  bool finite = true;
  for (int c = 0; c < 3; ++c) {
    const float* x = a + 4 * c;
    const float* y = b + 4 * c;
    // The inner Bezier points lie a third of the tangent from the ends: start 0, end 3 and both
    // tangents 3 give 0, 1, 2, 3.
    pA[0][c] = x[0], pA[1][c] = x[0] + x[2] / 3.0, pA[2][c] = x[1] - x[3] / 3.0, pA[3][c] = x[1];
    pB[0][c] = y[0], pB[1][c] = y[0] + y[2] / 3.0, pB[2][c] = y[1] - y[3] / 3.0, pB[3][c] = y[1];
    for (int i = 0; i < 4; ++i) finite = finite && std::isfinite(pA[i][c]) && std::isfinite(pB[i][c]);
  }
  SpPiece whole{0.0, 0.0, 1.0, 0.0, 1.0, {}};
  if (finite) {
    // |A(s) - B(t)|^2 in the Bernstein basis of degree 6 in each parameter:
    // the products of the degree-3 bases, weighted C(3,i)C(3,j)/C(6,i+j).
    static const double kC3[4] = {1, 3, 3, 1}, kC6[7] = {1, 6, 15, 20, 15, 6, 1};
    double d[4][4][3];
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        for (int c = 0; c < 3; ++c) d[i][j][c] = pA[i][c] - pB[j][c];
    for (int i1 = 0; i1 < 4; ++i1)
      for (int i2 = 0; i2 < 4; ++i2)
        for (int j1 = 0; j1 < 4; ++j1)
          for (int j2 = 0; j2 < 4; ++j2) {
            // For i1 = 1, i2 = 2 and j1 = j2 = 0 the weight is 3 * 3 / 20 = 0.45, added to the
            // coefficient with s index 3 and t index 0.
            const double w = kC3[i1] * kC3[i2] / kC6[i1 + i2] * kC3[j1] * kC3[j2] / kC6[j1 + j2];
            whole.c[static_cast<size_t>(7 * (i1 + i2) + j1 + j2)] += w * spDot(d[i1][j1], d[i2][j2]);
          }
  }
  double best = HUGE_VAL, bestS = 0.0, bestT = 0.0;
  const auto offer = [&](double f, double s0, double t0) {
    f = std::max(f, 0.0);
    if (f < best) best = f, bestS = s0, bestT = t0;
  };
  // A piece whose bound's distance comes within the rounding of the data
  // (1e-10 of their size) or 1e-12 of the best distance has nothing nearer.
  double size = 0.0;
  for (int i = 0; i < 4; ++i)
    for (int c = 0; c < 3; ++c) size = std::max({size, std::fabs(pA[i][c]), std::fabs(pB[i][c])});
  const double slack = 1e-10 * size;
  // Compares distances, not squares. With best distance 2 and size 100 the slack is 1e-8, so a
  // piece bounded by 2 - 5e-9 is dropped.
  const auto beaten = [&](double lower) {
    return std::sqrt(std::max(lower, 0.0)) >= std::sqrt(best) * (1.0 - 1e-12) - slack;
  };
  whole.lower = *std::min_element(whole.c.begin(), whole.c.end());
  if (finite && std::isfinite(whole.lower)) {
    std::priority_queue<SpPiece, std::vector<SpPiece>, SpPieceAbove> open;
    // A Bernstein polynomial equals its corner coefficients at the corners, so these four are true
    // squared distances and need no curve evaluation.
    const auto corners = [&](const SpPiece& q) {
      offer(q.c[0], q.s0, q.t0), offer(q.c[6], q.s0, q.t1), offer(q.c[42], q.s1, q.t0), offer(q.c[48], q.s1, q.t1);
    };
    corners(whole);
    open.push(whole);
    // A budget of zero or less still leaves the four corners of the whole square as candidates.
    long long left = std::max(pieces, 0LL);
    while (!open.empty()) {
      // The top has the least bound, so once it is beaten every other open piece is beaten as
      // well.
      if (beaten(open.top().lower)) break;
      // Past the budget the best pair found stands, and says so.
      if (left-- <= 0) {
        if (status) *status = 1;
        break;
      }
      // A copy is needed, since pop destroys the element that top refers to.
      const SpPiece q = open.top();
      open.pop();
      // Halve across the wider side of the piece, measured along the curves.
      const bool alongS = (q.s1 - q.s0) * spSpeed(pA) >= (q.t1 - q.t0) * spSpeed(pB);
      // Nothing is lost from the candidates here: the corners of this piece were offered when it
      // was made.
      if ((alongS ? q.s1 - q.s0 : q.t1 - q.t0) <= kSpPieceWidthMin) continue;
      SpPiece lo = q, hi = q;
      if (alongS)
        lo.s1 = hi.s0 = 0.5 * (q.s0 + q.s1);
      else
        lo.t1 = hi.t0 = 0.5 * (q.t0 + q.t1);
      for (int r = 0; r < 7; ++r) {
        // One row (fixed index across the halving) by de Casteljau.
        double w[7];
        // The stride follows the halved parameter: 7 along s, 1 along t, while r fixes the other
        // index.
        for (int k = 0; k < 7; ++k) w[k] = q.c[static_cast<size_t>(alongS ? 7 * k + r : 7 * r + k)];
        double left6[7], right6[7];
        for (int level = 0; level < 7; ++level) {
          // After each averaging round the first entry belongs to the left half and the last live
          // one to the right. A row 0, 0, 0, 0, 0, 0, 64 gives left 0, 0, 0, 0, 0, 0, 1 and right
          // 1, 2, 4, 8, 16, 32, 64.
          left6[level] = w[0], right6[6 - level] = w[6 - level];
          for (int k = 0; k + level < 6; ++k) w[k] = 0.5 * (w[k] + w[k + 1]);
        }
        for (int k = 0; k < 7; ++k) {
          lo.c[static_cast<size_t>(alongS ? 7 * k + r : 7 * r + k)] = left6[k];
          hi.c[static_cast<size_t>(alongS ? 7 * k + r : 7 * r + k)] = right6[k];
        }
      }
      for (SpPiece* h : {&lo, &hi}) {
        corners(*h);
        h->lower = *std::min_element(h->c.begin(), h->c.end());
      }
      // A separate loop, so that both halves are tested against a best distance that already
      // includes the corners of both.
      for (SpPiece* h : {&lo, &hi})
        if (!beaten(h->lower)) open.push(*h);
    }
  }
  if (!(best < HUGE_VAL)) {
    // Data that are not finite: the two starts.
    const Eval A = evalSeg(a, 0.0), B = evalSeg(b, 0.0);
    const double dd[3] = {A.p[0] - B.p[0], A.p[1] - B.p[1], A.p[2] - B.p[2]};
    best = spDot(dd, dd);
  }
  // Newton steps from the best pair, each kept only where it comes nearer.
  float d2 = HUGE_VALF;
  // The square is kept in a local that starts at infinity, so a finite pair from the search is
  // accepted and becomes the mark Newton has to beat.
  Best out{&d2, s, t, pa, pb};
  const Eval A = evalSeg(a, bestS), B = evalSeg(b, bestT);
  out.record(best, bestS, bestT, A, B);
  newton(a, b, out, bestS, bestT, 8);
  *distance = std::sqrt(d2);
}

void SEGMENT_PAIR_CLOSEST_NEWTON(const float* a, const float* b, float* distance2, float* s, float* t, float* pa,
                                 float* pb, const int* n) {
  // s and t are both start and output; newton takes the start by value, so record may overwrite
  // them. They stay as given if nothing nearer than *distance2 turns up.
  Best best{distance2, s, t, pa, pb};
  newton(a, b, best, *s, *t, *n);
}

void SEGMENT_PAIR_CLOSEST_POINTS(const float* a, const float* b, float* distance2, float* s, float* t, float* pa,
                                 float* pb, const int* n) {
  // Saved now because record overwrites *distance2, and the last test compares against the value
  // on entry.
  const float entry = *distance2;
  Best best{distance2, s, t, pa, pb};
  // Descent steps before Newton may take over: n = 6 gives 3, and n = 8 or more gives 4.
  const int switchAt = std::min(*n / 2, 4);
  double ws = *s, wt = *t, fPrev = 0.0, lastDs = 0.0, lastDt = 0.0, lambda = 0.0;
  bool havePrev = false, nudged = false, early = false;
  for (int k = 1; k <= *n && !early; ++k) {
    ws = spClamp01(ws), wt = spClamp01(wt);
    const Eval A = evalSeg(a, ws), B = evalSeg(b, wt);
    const double d[3] = {A.p[0] - B.p[0], A.p[1] - B.p[1], A.p[2] - B.p[2]};
    const double f = spDot(d, d);
    const double la = std::sqrt(spDot(A.d1, A.d1)), lb = std::sqrt(spDot(B.d1, B.d1));
    // Stays 0 when either tangent is nearly zero, which then counts as parallel below.
    double sine = 0.0;
    if (la > 1e-6 && lb > 1e-6) {
      const double cx = A.d1[1] * B.d1[2] - A.d1[2] * B.d1[1], cy = A.d1[2] * B.d1[0] - A.d1[0] * B.d1[2],
                   cz = A.d1[0] * B.d1[1] - A.d1[1] * B.d1[0];
      sine = std::sqrt(cx * cx + cy * cy + cz * cz) / (la * lb);
    }
    best.record(f, ws, wt, A, B);
    // After a rise of more than a tenth, 90% of the move is undone: a move of 0.2 shrinks to 0.02,
    // and a further rise cuts that to 0.002. fPrev keeps the value from before the move.
    if (havePrev && f > 1.1 * fPrev) {
      // Back off along the last move.
      ws -= 0.9 * lastDs, wt -= 0.9 * lastDt;
      lastDs *= 0.1, lastDt *= 0.1;
    } else {
      if (f <= 1e-8 || (havePrev && std::fabs(f - fPrev) / f <= 1e-8)) {
        early = true;
        break;
      }
      fPrev = f, havePrev = true;
      const double g1 = 2 * spDot(d, A.d1), g2 = -2 * spDot(d, B.d1);
      double ds = -g1, dt = -g2;
      // A component that points out of the square is dropped, so the descent slides along the
      // border.
      if ((ws == 0.0 && ds < 0) || (ws == 1.0 && ds > 0)) ds = 0;
      if ((wt == 0.0 && dt < 0) || (wt == 1.0 && dt > 0)) dt = 0;
      const double len = std::hypot(ds, dt);
      // With a vanishing gradient or nearly parallel tangents, one jump towards the interior is
      // tried, such as s from 0.9 to 0.65; a second such case ends the descent. Clearing havePrev
      // keeps the jump from being judged as a rise.
      if (len <= 0.0001 || sine < 0.01) {
        if (nudged) {
          early = true;
          break;
        }
        nudged = true;
        ws += ws >= 0.5 ? -0.25 : 0.25;
        wt += wt >= 0.5 ? -0.125 : 0.125;
        havePrev = false;
        continue;
      }
      ds /= len, dt /= len;
      const double step = stepLimit(ws, wt, ds, dt, 100000.0);
      // A unit direction meets the border within about 1.42, so the cap survives only when the
      // direction is NaN, which std::min passes over.
      if (step >= 100000.0) {
        early = true;
        break;
      }
      // Cubic model of f along the step, lambda in [0, 1].
      const double f0 = f, d0 = step * (g1 * ds + g2 * dt);
      const double s1 = spClamp01(ws + step * ds), t1 = spClamp01(wt + step * dt);
      const Eval A1 = evalSeg(a, s1), B1 = evalSeg(b, t1);
      const double e[3] = {A1.p[0] - B1.p[0], A1.p[1] - B1.p[1], A1.p[2] - B1.p[2]};
      const double f1 = spDot(e, e), d1 = step * (2 * spDot(e, A1.d1) * ds - 2 * spDot(e, B1.d1) * dt);
      // Coefficients of f0 + d0 x + cb x^2 + ca x^3, matching value and slope at both ends. For f0
      // = f1 = 1, d0 = -4, d1 = 4 they are ca = 0 and cb = 4, and the quadratic branch gives
      // lambda = 4 / 8 = 0.5.
      const double ca = 2 * (f0 - f1) + d0 + d1, cb = 3 * (f1 - f0) - 2 * d0 - d1;
      if (std::fabs(ca) > 1e-5 * std::fabs(cb)) {
        const double disc = cb * cb - 3 * ca * d0;
        bool found = false;
        if (disc >= 0 && ca != 0) {
          const double r1 = (-cb - std::sqrt(disc)) / (3 * ca), r2 = (-cb + std::sqrt(disc)) / (3 * ca);
          // Both roots have zero slope; the positive second derivative picks the minimum rather
          // than the maximum.
          if (r1 > 0 && r1 <= 1 && 2 * cb + 6 * ca * r1 > 0) {
            lambda = r1, found = true;
          } else if (r2 >= 0 && r2 <= 1 && 2 * cb + 6 * ca * r2 > 0) {
            lambda = r2, found = true;
          }
        }
        // Without a minimum inside, the better end is taken. A lambda of 0 moves nothing, so a
        // following pass would see f unchanged and stop.
        if (!found) lambda = f1 <= f0 ? 1.0 : 0.0;
      } else if (cb != 0) {
        lambda = std::clamp(-d0 / (2 * cb), 0.0, 1.0);
      }
      lastDs = lambda * step * ds, lastDt = lambda * step * dt;
      ws += lastDs, wt += lastDt;
    }
    // The product is zero when either parameter is exactly 0 or 1; on the border the descent
    // carries on instead of handing over.
    if (ws * (1 - ws) * wt * (1 - wt) != 0 && k > switchAt) {
      newton(a, b, best, ws, wt, *n);
      early = true;
    }
  }
  // Reached with early unset only when the iterations ran out; Newton then follows only if the
  // squared distance fell below a tenth of its entry value.
  if (!early && *distance2 < 0.1f * entry) newton(a, b, best, ws, wt, *n);
  *distance2 = std::sqrt(*distance2);
}
