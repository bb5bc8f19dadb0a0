/*
 * Finds where a line pierces a parametric surface by a Newton iteration: the line is cut with the
 * tangent plane at (u, v), and the in-plane offset to that cut becomes the next parameter step. A
 * wrapper takes the start from a history of earlier hits and records the new one, so that
 * successive calls along a path start near their answer. A start that does not converge is
 * replaced once by the best node of a grid. The last cosine between normal and line decides
 * whether the near-vertical warning is raised; warning and markers share one process-wide state.
 */
#include "sgm/sgmcomptrimpierce.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "db/pref/dbpref.h"
#include "geom/eval/geosurface.h"
#include "sgm/sgmmassprop.h"
#include "utilities/message/message.h"

namespace {

double ctpDot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double ctpLength(const double* a) { return std::sqrt(ctpDot(a, a)); }

// v divided by its length in place, the squared length floored at 1e-40.
double ctpNormalize(double* v) {
  double s = ctpDot(v, v);
  // The floor keeps a zero vector zero instead of NaN: its components are divided by 1e-20, and a
  // later dot product with it is 0, which callers take as a parallel plane.
  if (std::fabs(s) < 1e-40) s = 1e-40;
  const double l = std::sqrt(s);
  for (int c = 0; c < 3; ++c) v[c] /= l;
  return l;
}

// The point of the line (P1, unit d) in the plane through P with normal n,
// given g = n . d.
void ctpTangentPoint(const double* P1, const double* d, const double* P, const double* n, double g, double* X) {
  // Divides by g, so callers must first reject a plane nearly parallel to the line. With P1 = (0,
  // 0, 5), d = (0, 0, -1) and the plane z = 0, g is -1, k is -5 and X is (0, 0, 0).
  const double k = (ctpDot(n, P1) - ctpDot(n, P)) / g;
  for (int c = 0; c < 3; ++c) X[c] = P1[c] - k * d[c];
}

double ctpProcessSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// One instance serves the whole process. The legend lives here because its address is handed out
// and must outlast the call that composed it.
struct CtpState {
  bool warned = false;
  double warnedAt = 0.0;
  double (*clock)() = ctpProcessSeconds;
  int segment = -1;
  bool open = false;
  char legend[400] = {};
};

CtpState& ctpState() {
  static CtpState s;
  return s;
}

const char* const kCtpColours[16] = {"BLACK",     "RED",       "LITE GREEN", "YELLOW", "BLUE",       "MAGENTA",
                                     "CYAN",      "WHITE",     "ORANGE",     "GOLD,",  "DARK GREEN", "GREEN",
                                     "DARK BLUE", "LITE BLUE", "MAGENTA",    "MAUVE"};
const char* const kCtpMarkers[16] = {"",          "DOT",
                                     "CIRCLE",    "X",
                                     "PLUS",      "FILLED CIRCLE",
                                     "SQUARE",    "FILLED SQUARE",
                                     "TRIANGLE",  "FILLED TRIANGLE",
                                     "DIAMOND",   "FILLED DIAMOND",
                                     "ARROWHEAD", "FILLED ARROWHEAD",
                                     "HEXAGON",   "FILLED HEXAGON"};

// A preference may hold any integer; one outside 0 to 15 gives an empty name, not a read past the
// table.
const char* ctpName(const char* const* names, int i) { return i >= 0 && i < 16 ? names[i] : ""; }

int ctpPref(int id, int fallback) {
  int value = 0;
  return DbFGetIntPref(id, &value) == 0 ? value : fallback;
}

// The warning of a line within a tenth of a degree of the tangent plane.
void ctpWarnVertical(double g, const double* out, int status) {
  CtpState& s = ctpState();
  const double now = s.clock();
  if (s.warned) {
    // Within the minute neither the marker nor the message is produced.
    if (now - s.warnedAt <= 60.0) return;
    s.warned = false;
  }
  CompTrimSfMrkDrw(0, out, 0);
  // A failed piercing (positive status) still gets the message but no marker, since out then holds
  // no piercing point.
  if (status <= 0) CompTrimSfMrkDrw(2, out, 1);
  char text[400];
  // g is the cosine between normal and line, so the printed angle nears 90 as the surface turns
  // vertical: g = 0.001 prints 89.94270. The min keeps rounding above 1 out of acos.
  std::snprintf(text, sizeof text, "%s%sAngle=%7.5f  %s%s",
                "WARNING -- Composite Trim Surface Evaluator has determined ",
                "that a surface is approaching vertical.  ", std::acos(std::min(std::fabs(g), 1.0)) / 0.017453292519943,
                "As a result, the display of the surface may be ", "abnormal and the surface may NOT be meshable!");
  const char* strings[1] = {text};
  (void)MsgToFormC(SGM_MSG_COMPOSITE_VERTICAL, 2, 38000000, nullptr, nullptr, 1, strings);
  s.warnedAt = now;
  s.warned = true;
}

}  // namespace

int IntersLinPlaDbl(const double* line, const double* plane, double* point, double* offset) {
  double n[3] = {plane[3], plane[4], plane[5]};
  ctpNormalize(n);
  const double c = ctpDot(n, plane);
  const double* Q = line;
  const double* D = line + 3;
  const double end[3] = {Q[0] + D[0], Q[1] + D[1], Q[2] + D[2]};
  // Signed distances of Q and Q + D from the plane, so a / (a - b) counts lengths of D from Q: a =
  // 2 and b = 1 give k = 2. D need not be a unit vector, and the parallel test scales with its
  // length.
  const double a = ctpDot(n, Q) - c, b = ctpDot(n, end) - c;
  if (std::fabs(a - b) > 1e-12) {
    const double k = a / (a - b);
    for (int i = 0; i < 3; ++i) point[i] = Q[i] + k * D[i];
    *offset = 0.0;
    return 0;
  }
  std::copy(end, end + 3, point);
  *offset = a;
  return 1;
}

int CompTrimSfMrkDrw(int kind, const void* point, int style) {
  CtpState& s = ctpState();
  int result = 0;
  if (kind == 0) {
    // The marker display has no segment to close in this system.
    if (s.open && s.segment >= 0) s.open = false, s.segment = -1;
  } else if (kind == 1 || kind == 2) {
    if (!s.open) s.open = true;
    float p[3];
    for (int c = 0; c < 3; ++c)
      p[c] = kind == 1 ? static_cast<const float*>(point)[c] : static_cast<float>(static_cast<const double*>(point)[c]);
    (void)p;
    (void)style;
  } else {
    result = 1;
  }
  // The preferences are read again on each call, so a change shows in the next legend. With the
  // fallbacks it names MAGENTA CIRCLE(S) for vertical places and BLUE FILLED CIRCLE(S) for gaps.
  const int verticalType = ctpPref(514, 2), verticalColour = ctpPref(516, 5);
  const int gapType = ctpPref(515, 5), gapColour = ctpPref(504, 4);
  std::snprintf(s.legend, sizeof s.legend,
                "The %s %s(S) show where a surface is vertical and the %s %s(S) show where the gap tolerance has been "
                "exceeded and/or there is a missing surface.",
                ctpName(kCtpColours, verticalColour), ctpName(kCtpMarkers, verticalType),
                ctpName(kCtpColours, gapColour), ctpName(kCtpMarkers, gapType));
  return result;
}

const char* CompTrimSfLegend() { return ctpState().legend; }

void CompTrimSfSetClock(double (*seconds)()) { ctpState().clock = seconds ? seconds : ctpProcessSeconds; }

void CompTrimSfPierceIterate(const double* line, const int32_t* surface, double* u, double* v, double* out,
                             double* surfacePoint, int* status) {
  *status = 1;
  const double* P1 = line;
  double d[3] = {line[3] - line[0], line[4] - line[1], line[5] - line[2]};
  ctpNormalize(d);
  bool searched = false;
  int limit = 31;
  double r[SGM_SURFACE_RESULT_DOUBLES] = {};
  // Stays 1 until a normal is computed, so a first evaluation that fails raises no vertical
  // warning.
  double g = 1.0;
  double uu = *u, vv = *v;
  bool gridFirst = std::fabs(uu - 0.5) > 0.9 || std::fabs(vv - 0.5) > 0.9;
  // 0 go on iterating, 1 the routine ends.
  // The start grid: every eighth of each parameter, and where the surface
  // is built of spans every knot line and every span's middle, so that no
  // span however narrow is passed over.
  // The knot lines of each parameter, ends included (empty for a surface
  // not built of spans), read when the grid is first needed.
  std::array<std::vector<double>, 2> knots;
  const auto readKnots = [&]() {
    std::vector<double> found[2];
    if (!SgmSurfaceKnotBreaks(surface, &found[0], &found[1])) return;
    // Here and in gridValues the loop's d is a parameter index (0 for u, 1 for v) that hides the
    // line direction d.
    for (int d = 0; d < 2; ++d) {
      std::vector<double>& k = knots[static_cast<size_t>(d)];
      k = {0.0, 1.0};
      for (double x : found[d])
        if (x > 0.0 && x < 1.0) k.push_back(x);
      std::sort(k.begin(), k.end());
      k.erase(std::unique(k.begin(), k.end()), k.end());
    }
  };
  const auto gridValues = [&]() {
    std::vector<double> lists[2];
    for (auto& l : lists)
      for (int i = 0; i <= 8; ++i) l.push_back(0.125 * i);
    for (int d = 0; d < 2; ++d) {
      const std::vector<double>& k = knots[static_cast<size_t>(d)];
      // Knots 0, 0.3 and 1 add 0, 0.15, 0.3 and 0.65 to the eighths, giving 12 distinct values.
      // The last knot is left out because the eighths already end at 1.
      for (size_t i = 0; i + 1 < k.size(); ++i) lists[d].insert(lists[d].end(), {k[i], 0.5 * (k[i] + k[i + 1])});
    }
    for (auto& l : lists) {
      std::sort(l.begin(), l.end());
      l.erase(std::unique(l.begin(), l.end()), l.end());
    }
    return std::array<std::vector<double>, 2>{lists[0], lists[1]};
  };
  const auto grid = [&]() -> bool {
    searched = true;
    double best = HUGE_VAL;
    bool found = false;
    readKnots();
    const std::array<std::vector<double>, 2> at = gridValues();
    for (double sv : at[1])
      for (double su : at[0]) {
        int st = 0;
        SrfevlDbl(surface, su, sv, 1, r, &st);
        if (st > 0) {
          *status = st;
          return true;
        }
        double n[3] = {r[3], r[4], r[5]};
        ctpNormalize(n);
        const double gs = ctpDot(n, d);
        g = gs;
        if (std::fabs(gs) < 1e-10) continue;
        double X[3];
        ctpTangentPoint(P1, d, r, n, gs, X);
        const double dist = std::hypot(X[0] - r[0], X[1] - r[1], X[2] - r[2]);
        // The distance is measured in the node's tangent plane, so it also penalises steep nodes:
        // one that is 1 from the line where |g| is 0.1 can score up to 10. Later nodes win ties.
        if (dist <= best) best = dist, uu = su, vv = sv, found = true;
      }
    // Reached when no node gave a usable tangent plane; out then gets the point of the last node
    // evaluated.
    if (!found) {
      *status = 3;
      std::copy(r, r + 3, out);
      return true;
    }
    return false;
  };
  bool done = gridFirst && grid();
  while (!done) {
    uu = std::clamp(uu, 0.0, 1.0), vv = std::clamp(vv, 0.0, 1.0);
    double rawPrev[2] = {0.0, 0.0}, before[2] = {uu, vv};
    bool havePrev = false, converged = false;
    double a = 0.0, c = 0.0, X[3] = {};
    for (int k = 1; k <= limit && !converged && !done; ++k) {
      const double us = uu, vs = vv;
      double n[3], su = 0.0, sv = 0.0, b = 0.0;
      bool step = false;
      for (int attempt = 0; attempt < 2 && !step && !done; ++attempt) {
        int st = 0;
        if (attempt == 0) {
          SrfevlDbl(surface, us, vs, 1, r, &st);
        } else {
          const double p0[3] = {r[0], r[1], r[2]};
          // At a pole, or where Su and Sv are nearly parallel, the tangent plane is taken 0.0001
          // nearer the middle, which stays inside [0, 1], while the point itself is kept from the
          // first evaluation.
          SrfevlDbl(surface, us + (us > 0.5 ? -0.0001 : 0.0001), vs + (vs > 0.5 ? -0.0001 : 0.0001), 1, r, &st);
          std::copy(p0, p0 + 3, r);
        }
        if (st > 0) {
          *status = st;
          done = true;
          break;
        }
        su = ctpLength(r + 6), sv = ctpLength(r + 9);
        if ((su < 1e-10 || sv < 1e-10) && attempt == 0) continue;
        su = std::max(su, 1e-10), sv = std::max(sv, 1e-10);
        b = ctpDot(r + 6, r + 9) / (su * sv);
        if (attempt == 0 && std::fabs(b) > 0.99999848) continue;
        n[0] = r[3], n[1] = r[4], n[2] = r[5];
        ctpNormalize(n);
        // The unit normal goes back into r because r is what is copied to out.
        std::copy(n, n + 3, r + 3);
        g = ctpDot(n, d);
        if (std::fabs(g) > 1e-8) {
          step = true;
        } else if (attempt == 1) {
          // The line lies in the tangent plane at the neighbouring parameters too, so there is no
          // cut to step towards.
          if (std::fabs(g) < 1e-8) {
            *status = 3;
            std::copy(r, r + 3, out);
            done = true;
          } else {
            step = true;
          }
        }
      }
      if (done) break;
      ctpTangentPoint(P1, d, r, n, g, X);
      const double N[3] = {X[0] - r[0], X[1] - r[1], X[2] - r[2]};
      // a and c are the offset's components along the unit tangents, which meet at cosine b.
      // Solving for the oblique coordinates gives alpha and c - alpha * b: with b = 0.5, a = 1 and
      // c = 0.5, alpha is 0.75 / 0.75 = 1 and the v part is 0.
      a = ctpDot(r + 6, N) / su, c = ctpDot(r + 9, N) / sv;
      const double q = std::max(1.0 - b * b, 1e-10);
      double alpha = (a - c * b) / q;
      if (std::fabs(alpha) < 1e-10) alpha = 1e-10;
      // The root equals the length of the in-plane offset N: c along Sv and alpha * sqrt(q) across
      // it.
      if (std::sqrt(std::fabs(q * alpha * alpha + c * c)) < 0.0001) {
        converged = true;
        break;
      }
      const double raw[2] = {alpha / su, (c - alpha * b) / sv};
      const double now[2] = {uu, vv};
      double delta[2] = {raw[0], raw[1]};
      for (int p = 0; p < 2; ++p) {
        if (havePrev && std::fabs(rawPrev[p] - raw[p]) >= 1e-10) {
          // Secant scaling: the last move divided by the drop in the raw step it caused. If a move
          // of 0.1 cut the raw step from 0.1 to 0.05, the ratio is 2 and the next step 0.1. Ratios
          // that are negative, tiny or above 3 leave the plain Newton step.
          const double ratio = (now[p] - before[p]) / (rawPrev[p] - raw[p]);
          if (ratio > 1e-12 && ratio <= 3.0) delta[p] = raw[p] * ratio;
        }
        // The tighter cap damps a slow first pass; after the grid the limit of 21 steps never
        // reaches it.
        const double cap = k <= 21 ? 0.34 : 0.1;
        if (std::fabs(delta[p]) > cap) delta[p] = delta[p] > 0.0 ? cap : -cap;
        rawPrev[p] = raw[p], before[p] = now[p];
      }
      havePrev = true;
      uu = std::clamp(uu + delta[0], 0.0, 1.0), vv = std::clamp(vv + delta[1], 0.0, 1.0);
      // From the grid on, a step stays in the span it starts from (both
      // spans beside a knot line it starts on): across a crease the
      // tangent plane of one span says nothing of the next, and steps that
      // jump over creases go to and fro.
      if (searched) {
        // With knots 0, 0.3 and 1, a step from 0.5 to 0.1 stops at 0.3; the next, starting on that
        // knot, may range over 0 to 1. Fewer than two knots means no spans and no limit.
        const auto keep = [](const std::vector<double>& k, double from, double to) {
          if (k.size() < 2) return to;
          const auto it = std::upper_bound(k.begin(), k.end(), from);
          const double hi = it == k.end() ? 1.0 : *it;
          const double lo = it == k.begin() ? 0.0 : (*(it - 1) == from && it - 1 != k.begin() ? *(it - 2) : *(it - 1));
          return std::clamp(to, lo, hi);
        };
        uu = keep(knots[0], us, uu), vv = keep(knots[1], vs, vv);
      }
      // Steps that no longer move (u, v) end the iteration only where they
      // are held at an edge: inside, a step of 1e-5 may cross a narrow span
      // and the point still lie far from the line.
      const auto held = [](double now, double was) {
        return std::fabs(now - was) <= 1e-5 && (now == 0.0 || now == 1.0 || now == was);
      };
      if (held(uu, us) && held(vv, vs)) converged = true;
    }
    if (done) break;
    if (converged) {
      // An offset below 0.0001 also makes a and c that small, so only a run held at an edge can
      // give a negative status.
      const bool onU = std::fabs(uu - 0.5) >= 0.5 && std::fabs(a) > 0.0001;
      const bool onV = std::fabs(vv - 0.5) >= 0.5 && std::fabs(c) > 0.0001;
      *status = onU && onV ? -3 : (onU ? -1 : (onV ? -2 : 0));
      std::copy(r, r + 3, surfacePoint);
      surfacePoint[3] = 0.0;
      std::copy(r, r + 12, out);
      if (*status < 0) {
        std::copy(X, X + 3, out);
        surfacePoint[3] = std::hypot(r[0] - X[0], r[1] - X[1], r[2] - X[2]);
      }
      break;
    }
    *status = 3;
    surfacePoint[3] = 99999999.0;
    // Status 3 is provisional here: a pass that converges from the grid's node overwrites it.
    limit = 21;
    if (searched) {
      std::copy(r, r + 3, out);
      break;
    }
    done = grid();
  }
  *u = uu, *v = vv;
  if (std::fabs(g) < 0.0017453) ctpWarnVertical(g, out, *status);
}

void CompTrimSfPierceSubSrf(int useHistory, const double* line, const int32_t* surface, int order, double* history,
                            double* out, double* surfacePoint, int* status) {
  const double two[6] = {
      line[0], line[1], line[2], line[0] + 10 * line[3], line[1] + 10 * line[4], line[2] + 10 * line[5]};
  double u = 0.5, v = 0.5;
  // This window is narrower than the 0.9 of the iteration, so a call from here never begins with
  // the grid.
  if (useHistory != 0 && std::fabs(history[0] - 0.5) <= 0.75 && std::fabs(history[1] - 0.5) <= 0.75)
    u = history[0], v = history[1];
  CompTrimSfPierceIterate(two, surface, &u, &v, out, surfacePoint, status);
  if (useHistory != 0) {
    // Runs downwards so that each pair is read before it is overwritten; the oldest drops out.
    for (int k = 7; k >= 4; --k) history[k] = history[k - 2];
    history[2] = u, history[3] = v;
    // Extends the last three hits with a constant second difference: 0.1, 0.2, 0.4 (newest)
    // predict 0.1 + 3 * 0.2 = 0.7.
    history[0] = std::clamp(history[6] + 3.0 * (history[2] - history[4]), 0.0, 1.0);
    history[1] = std::clamp(history[7] + 3.0 * (history[3] - history[5]), 0.0, 1.0);
  } else {
    // Equal entries make the next call with history start at this result.
    for (int k = 0; k < 4; ++k) history[2 * k] = u, history[2 * k + 1] = v;
  }
  if (*status <= 0 && order >= 2) {
    // The new evaluation overwrites out from its start, so the point and unit normal are saved; at
    // an edge stop that point is the tangent plane's, not the surface's. Here out needs room for a
    // full order 3 result.
    double kept[6];
    std::copy(out, out + 6, kept);
    int st = 0;
    SrfevlDbl(surface, u, v, 3, out, &st);
    std::copy(kept, kept + 6, out);
  }
}
