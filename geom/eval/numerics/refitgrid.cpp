/*
 * Computes the differential data of a bicubic Hermite surface over a grid of points: directions
 * and magnitudes along grid lines, corner twists and grid parameters. Apart from the polyline and
 * single-segment helpers, the routines work on one process-wide grid, which must be sized by a
 * reset and given its points first. REFIT_LINE_TANGENTS hands its result to the caller instead of
 * storing it in the tangent arrays, yet the segment, parameter, ratio and twist routines read
 * those arrays, so they have to be filled in between. GRID_TWISTS writes one corner per point;
 * GRID_SCALE_TWISTS and GRID_LINE_PARALLEL_TWISTS carry twists across to neighbouring patches.
 */
#include "geom/eval/numerics/refitgrid.h"

#include <algorithm>
#include <cmath>

namespace facerefit {

namespace {

FaceRefitGrid g_refitGrid;
// Overwritten by each GRID_DERIV_INDEX call, including those inside the twist routines, so code
// that needs earlier positions must keep the returned copy.
GridDerivPositions g_refitDerivPos;

struct RgVec {
  double x = 0, y = 0, z = 0;
};
RgVec rgVec(const double* p) { return {p[0], p[1], p[2]}; }
RgVec rgVecF(const std::array<float, 3>& a) { return {a[0], a[1], a[2]}; }
RgVec operator+(RgVec a, RgVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
RgVec operator-(RgVec a, RgVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
RgVec operator*(double s, RgVec a) { return {s * a.x, s * a.y, s * a.z}; }
double rgDot(RgVec a, RgVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
RgVec rgCross(RgVec a, RgVec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double rgLen(RgVec a) { return std::sqrt(rgDot(a, a)); }
// A vector shorter than the floor is divided by the floor instead of its length: a zero vector
// stays zero rather than becoming NaN, and the result is then not of unit length.
RgVec rgUnit(RgVec a, double floor = 1e-20) { return (1.0 / std::max(rgLen(a), floor)) * a; }
void rgPut(double* d, RgVec a) {
  d[0] = a.x;
  d[1] = a.y;
  d[2] = a.z;
}
// Clears rounding noise from components before the callers normalise, so a planar polyline keeps
// its tangents in the coordinate plane.
RgVec rgSmallToZero(RgVec a) {
  if (std::fabs(a.x) < 1e-12) a.x = 0;
  if (std::fabs(a.y) < 1e-12) a.y = 0;
  if (std::fabs(a.z) < 1e-12) a.z = 0;
  return a;
}
double rgSign(double g) { return g < 0 ? -1.0 : 1.0; }

// Numbers are 1-based and run along u first: with nu = 4, point (3, 2) is 1 * 4 + 3 = 7.
int rgPointNumber(int i, int j) { return (j - 1) * g_refitGrid.nu + i; }
RgVec rgPoint(int i, int j) { return rgVec(&g_refitGrid.points[3 * (rgPointNumber(i, j) - 1)]); }

// Positions of the start and end tangents of segment s of a line.
int rgUStart(int j, int s) { return 2 * (j - 1) * (g_refitGrid.nu - 1) + 2 * (s - 1); }
int rgVStart(int i, int s) { return 2 * (i - 1) * (g_refitGrid.nv - 1) + 2 * (s - 1); }
// Corner positions of patch (a, b): 0 lower-left, 1 lower-right, 2 upper-left, 3 upper-right.
int rgCorner(int a, int b, int corner) {
  // With nu = 4, patch (2, 1) and corner 3 give 0 + 6 + 2 + 1 = 9: the upper corners of a patch
  // row lie 2 * nu1 places after its lower ones.
  const int nu1 = g_refitGrid.nu - 1;
  return 4 * (b - 1) * nu1 + (corner >= 2 ? 2 * nu1 : 0) + 2 * (a - 1) + (corner & 1);
}

// Tangent along the line of direction d through point k of line `line`
// (direction 1: row line, point k along u), before (0) or after (1) it;
// -1 where there is no such segment.
int rgLineTan(int d, int line, int k, int after) {
  const int n = d == 1 ? g_refitGrid.nu : g_refitGrid.nv;
  if (after ? k >= n : k <= 1) return -1;
  // Segment s joins points s and s + 1, so the tangent after point k starts segment k and the one
  // before it ends segment k - 1. With nu = 4, row 2, point 3, before: segment 2 starts at 6 + 2 =
  // 8, giving 9.
  const int s = after ? k : k - 1;
  const int start = d == 1 ? rgUStart(line, s) : rgVStart(line, s);
  return after ? start : start + 1;
}
std::vector<float>& rgLineArray(int d) { return d == 1 ? g_refitGrid.uTan : g_refitGrid.vTan; }

// Mirror of a tangent in a chord: the tangent at the free end of a segment
// whose other end has the unit tangent tg. freeAtEnd: the free end is P1.
RgVec rgMirror(RgVec pg, RgVec tg, RgVec pf, bool freeAtEnd) {
  // The chord runs in the direction of travel, from P0 to P1, whichever end is free, so both cases
  // share the same sign of g.
  const RgVec c = freeAtEnd ? pf - pg : pg - pf;
  const double l = std::max(rgLen(c), 1e-20);
  double g = rgDot(tg, (1.0 / l) * c);
  // A tangent square to the chord would put the apex at infinity; the bound keeps the division
  // finite and preserves the side.
  if (std::fabs(g) < 1e-20) g = g < 0 ? -1e-20 : 1e-20;
  // The step s puts the apex above the middle of the chord, because s * g = l / 2. For pg = (0,
  // 0), pf = (2, 0), tg = (0.6, 0.8) the apex is (1, 1.333) and the free tangent (0.6, -0.8). When
  // tg runs against the chord, s is negative and the final sign turns the result to match.
  const double s = l * 0.5 / g;
  const RgVec apex = freeAtEnd ? pg + s * tg : pg - s * tg;
  const RgVec t = freeAtEnd ? pf - apex : apex - pf;
  return rgSign(g) * rgUnit(t);
}

// Removes the component of t along n. If the squared remainder is below minSq, t was nearly normal
// to the plane and its projection has no reliable direction, so the in-plane direction square to
// the chord is taken, turned to t's side. The result is not normalised.
RgVec rgIntoPlane(RgVec t, RgVec n, RgVec chord, double minSq) {
  const RgVec un = rgUnit(n);
  RgVec p = t - rgDot(t, un) * un;
  if (rgDot(p, p) < minSq) {
    p = rgCross(un, chord);
    if (rgDot(p, t) < 0) p = -1.0 * p;
  }
  return p;
}

// The two branches meet at k = 0 with 2l. A tangent along the chord (k = 1) gives l, and one
// against it (k = -1) gives 4l, so the magnitude stays finite over the whole range of a cosine.
double rgMagnitude(double l, double k) { return k > 0 ? 2 * l / (1 + k) : 2 * l * (1 - k); }

}  // namespace

FaceRefitGrid& FaceRefitGridState() { return g_refitGrid; }

// Replaces the whole state, so pointers into the old arrays become invalid while the reference
// from FaceRefitGridState still holds. A 4 x 3 grid gets 12 points, 54 floats of u-tangents, 48 of
// v-tangents and 72 of twists.
void FaceRefitGridReset(int nu, int nv) {
  FaceRefitGrid& g = g_refitGrid;
  g = FaceRefitGrid{};
  g.nu = std::max(nu, 2);
  g.nv = std::max(nv, 2);
  const int np = g.nu * g.nv;
  g.points.assign(3 * np, 0.0);
  g.uTan.assign(3 * 2 * (g.nu - 1) * g.nv, 0.0f);
  g.vTan.assign(3 * 2 * (g.nv - 1) * g.nu, 0.0f);
  g.twist.assign(3 * 4 * (g.nu - 1) * (g.nv - 1), 0.0f);
  g.work.assign(REFIT_WORK_WORDS * np, 0.0f);
  g.givenU.assign(2 * np, 0);
  g.givenV.assign(2 * np, 0);
  g.givenVecU.assign(3 * np, 0.0);
  g.givenVecV.assign(3 * np, 0.0);
  g.twistFlags.assign(2 * np, 0);
  g.uParams.assign(g.nu, 0.0);
  g.vParams.assign(g.nv, 0.0);
}

std::array<float, 3> RefitGridVec(const std::vector<float>& planes, int k) {
  // The stride comes from the array's size, so resizing an array without re-laying its planes
  // would mix up the components.
  const size_t stride = planes.size() / 3;
  return {planes[k], planes[stride + k], planes[2 * stride + k]};
}

void RefitGridSetVec(std::vector<float>& planes, int k, const double* v) {
  const size_t stride = planes.size() / 3;
  planes[k] = static_cast<float>(v[0]);
  planes[stride + k] = static_cast<float>(v[1]);
  planes[2 * stride + k] = static_cast<float>(v[2]);
}

const GridDerivPositions& GridDerivIndexState() { return g_refitDerivPos; }

// Needs a grid that has been reset, since nu is the divisor here. For nu = 4, nv = 3, point 12 is
// (4, 3) and yields positions 17, 15 and 23, the last vector of each array.
GridDerivPositions GRID_DERIV_INDEX(int pointNumber) {
  const int nu = g_refitGrid.nu, nv = g_refitGrid.nv;
  const int i = (pointNumber - 1) % nu + 1, j = (pointNumber - 1) / nu + 1;
  GridDerivPositions p;
  p.uTan = i < nu ? rgUStart(j, i) : rgUStart(j, nu - 1) + 1;
  p.vTan = j < nv ? rgVStart(i, j) : rgVStart(i, nv - 1) + 1;
  // On the last column or row no patch begins at the point, so the patch before it is used and the
  // corner number moves right or up to compensate.
  const int a = i < nu ? i : nu - 1, b = j < nv ? j : nv - 1;
  p.twist = rgCorner(a, b, (i < nu ? 0 : 1) + (j < nv ? 0 : 2));
  g_refitDerivPos = p;
  return p;
}

// The caller provides room for 12 (n - 1) doubles. Positions come from the double-precision points
// and derivatives from the float tangent arrays, which must already hold full derivative vectors,
// not unit directions.
void GRID_LINE_SEGMENTS(int direction, int line, double* segments, int* count) {
  const int n = direction == 1 ? g_refitGrid.nu : g_refitGrid.nv;
  const std::vector<float>& tans = rgLineArray(direction);
  for (int s = 1; s < n; ++s) {
    const RgVec p0 = direction == 1 ? rgPoint(s, line) : rgPoint(line, s);
    const RgVec p1 = direction == 1 ? rgPoint(s + 1, line) : rgPoint(line, s + 1);
    const int k0 = rgLineTan(direction, line, s, 1), k1 = rgLineTan(direction, line, s + 1, 0);
    const RgVec d0 = rgVecF(RefitGridVec(tans, k0)), d1 = rgVecF(RefitGridVec(tans, k1));
    double* seg = segments + 12 * (s - 1);
    const double v0[3] = {p0.x, p0.y, p0.z}, v1[3] = {p1.x, p1.y, p1.z};
    const double e0[3] = {d0.x, d0.y, d0.z}, e1[3] = {d1.x, d1.y, d1.z};
    for (int c = 0; c < 3; ++c) {
      seg[4 * c + 0] = v0[c];
      seg[4 * c + 1] = v1[c];
      seg[4 * c + 2] = e0[c];
      seg[4 * c + 3] = e1[c];
    }
  }
  *count = n - 1;
}

void HERMITE_SEGMENT_LENGTH_DBL(const double* segment, double* length) {
  double a[3], b[3], c[3];
  double curvature = 0;
  for (int k = 0; k < 3; ++k) {
    const double* r = segment + 4 * k;
    // Power-basis coefficients of r(t) = a t^3 + b t^2 + c t + r(0), from which the speed is
    // evaluated below.
    a[k] = 2 * r[0] - 2 * r[1] + r[2] + r[3];
    b[k] = -3 * r[0] + 3 * r[1] - 2 * r[2] - r[3];
    c[k] = r[2];
    curvature += std::fabs(a[k]) + std::fabs(b[k]);
  }
  // With a and b near zero the derivative is the constant c, whose length is the arc length. A
  // straight segment traversed at varying speed does not pass this test and is integrated.
  if (curvature < 1e-6) {
    *length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    return;
  }
  // Gauss-Legendre nodes on [-1, 1] and their weights.
  static const double x[9] = {-0.968160239507626, -0.836031107326636, -0.613371432700590, -0.324253423403809, 0.0,
                              0.324253423403809,  0.613371432700590,  0.836031107326636,  0.968160239507626};
  static const double w[9] = {0.081274388361574, 0.180648160694857, 0.260610696402935,
                              0.312347077040003, 0.330239355001260, 0.312347077040003,
                              0.260610696402935, 0.180648160694857, 0.081274388361574};
  double sum = 0;
  for (int q = 0; q < 9; ++q) {
    // Maps the node from [-1, 1] to [0, 1]; the factor 0.5 on the weight below belongs to the same
    // change of interval.
    const double t = 0.5 * (x[q] + 1);
    double s2 = 0;
    for (int k = 0; k < 3; ++k) {
      const double d = c[k] + 2 * b[k] * t + 3 * a[k] * t * t;
      s2 += d * d;
    }
    sum += 0.5 * w[q] * std::sqrt(s2);
  }
  *length = sum;
}

void GRID_PARAMETERS(int direction, double* values) {
  const int n = direction == 1 ? g_refitGrid.nu : g_refitGrid.nv;
  const int lines = direction == 1 ? g_refitGrid.nv : g_refitGrid.nu;
  std::fill(values, values + n, 0.0);
  std::vector<double> segs(12 * n);
  for (int line = 1; line <= lines; ++line) {
    int count = 0;
    GRID_LINE_SEGMENTS(direction, line, segs.data(), &count);
    for (int s = 0; s < count; ++s) {
      double len = 0;
      HERMITE_SEGMENT_LENGTH_DBL(&segs[12 * s], &len);
      // Segment s ends at point s + 1, so its length is collected there and entry 0 stays zero for
      // the running sum. Lengths from all lines add up, so longer lines weigh more in the shared
      // parameters.
      values[s + 1] += len;
    }
  }
  for (int k = 1; k < n; ++k) values[k] += values[k - 1];
  // A grid whose lines all have zero length in this direction falls back to equal spacing instead
  // of dividing by zero.
  const double total = values[n - 1];
  if (total > 0)
    for (int k = 1; k < n; ++k) values[k] /= total;
  else
    for (int k = 1; k < n; ++k) values[k] = static_cast<double>(k) / (n - 1);
  // Sets both ends explicitly so that they are exact whatever the summation and division gave.
  values[0] = 0.0;
  values[n - 1] = 1.0;
}

void REFIT_LINE_TANGENTS(int direction, int line, double* tangents) {
  const FaceRefitGrid& g = g_refitGrid;
  const int n = direction == 1 ? g.nu : g.nv;
  const std::vector<int>& flags = direction == 1 ? g.givenU : g.givenV;
  const std::vector<double>& given = direction == 1 ? g.givenVecU : g.givenVecV;
  const int magWord = direction == 1 ? REFIT_WORK_MAG_U : REFIT_WORK_MAG_V;
  std::vector<double> pts(3 * n), vecs(3 * n), units(3 * n);
  std::vector<int> f(n);
  std::vector<int> numbers(n);
  for (int k = 1; k <= n; ++k) {
    const int p = direction == 1 ? rgPointNumber(k, line) : rgPointNumber(line, k);
    numbers[k - 1] = p;
    rgPut(&pts[3 * (k - 1)], rgVec(&g.points[3 * (p - 1)]));
    const int before = flags[2 * (p - 1)], after = flags[2 * (p - 1) + 1];
    // The polyline solver takes one flag per point, so the flag after the point wins and the one
    // before counts if that is 0.
    f[k - 1] = after != 0 ? after : before;
    rgPut(&vecs[3 * (k - 1)], rgVec(&given[3 * (p - 1)]));
  }
  POLYLINE_TANGENTS_DBL(n, f.data(), pts.data(), vecs.data(), units.data());
  for (int k = 0; k < n; ++k) {
    for (int c = 0; c < 3; ++c) tangents[5 * k + c] = units[3 * k + c];
    tangents[5 * k + 3] = tangents[5 * k + 4] = 0.0;
  }
  // Each segment supplies the magnitude after its start point and the one before its end point;
  // the outer slots of the line keep the zeros set above.
  for (int k = 0; k + 1 < n; ++k) {
    double m0 = 0, m1 = 0;
    HERMITE_MAGNITUDES_DBL(&pts[3 * k], &units[3 * k], &pts[3 * (k + 1)], &units[3 * (k + 1)], &m0, &m1);
    tangents[5 * k + 4] = m0;
    tangents[5 * (k + 1) + 3] = m1;
    const int ps = numbers[k], pe = numbers[k + 1];
    float* ws = &g_refitGrid.work[REFIT_WORK_WORDS * (ps - 1)];
    float* we = &g_refitGrid.work[REFIT_WORK_WORDS * (pe - 1)];
    // Flag 1 alone protects a stored magnitude; a tangent confined to a plane (flag 2) still has
    // its magnitude recorded.
    if (flags[2 * (ps - 1) + 1] != 1) ws[magWord + 1] = static_cast<float>(m0);
    if (flags[2 * (pe - 1)] != 1) we[magWord] = static_cast<float>(m1);
  }
}

// Iterates: each interior tangent is estimated from its neighbours' tangents, then the ends are
// mirrored from the nearest interior points, until directions settle or 30 sweeps are done. Inputs
// are copied before any output is written.
void POLYLINE_TANGENTS_DBL(int n, const int* flags, const double* points, const double* given, double* tangents) {
  if (n <= 0) return;
  std::vector<RgVec> p(n), t(n), normal(n);
  for (int k = 0; k < n; ++k) {
    p[k] = rgVec(points + 3 * k);
    normal[k] = rgVec(given + 3 * k);
    // Under flag 2 this holds the plane's normal as a placeholder. With three or more points the
    // first sweep does not use it as a neighbour's tangent, and replaces it by a real direction.
    t[k] = flags[k] == 1 || flags[k] == 2 ? rgUnit(normal[k]) : RgVec{};
  }
  if (n == 1) {
    rgPut(tangents, t[0]);
    return;
  }
  std::vector<RgVec> chord(n - 1);
  std::vector<double> len(n - 1);
  for (int k = 0; k + 1 < n; ++k) {
    chord[k] = p[k + 1] - p[k];
    // The floor keeps the divisions by length finite when consecutive points coincide.
    len[k] = std::max(rgLen(chord[k]), 1e-20);
  }
  auto intoPlane = [&](int k, RgVec v, double minSq) {
    // The last point starts no chord, so it borrows the one that ends there.
    const RgVec c = k + 1 < n ? chord[k] : chord[k - 1];
    return rgIntoPlane(v, normal[k], c, minSq);
  };
  if (n == 2) {
    const bool g0 = flags[0] == 1, g1 = flags[1] == 1;
    if (g0 && !g1) {
      t[1] = rgMirror(p[0], t[0], p[1], true);
    } else if (g1 && !g0) {
      t[0] = rgMirror(p[1], t[1], p[0], false);
    } else if (!g0 && !g1) {
      // With no given tangent at either end the segment is straight; a flag-2 end is then
      // projected into its plane below.
      t[0] = t[1] = rgUnit(chord[0]);
    }
    for (int k = 0; k < 2; ++k) {
      if (flags[k] == 2) t[k] = intoPlane(k, t[k], 1e-20);
      rgPut(tangents + 3 * k, rgUnit(t[k]));
    }
    return;
  }
  // Free ends follow the adjacent interior tangent by the mirror rule.
  auto endTangents = [&]() {
    for (int e = 0; e < 2; ++e) {
      const int k = e == 0 ? 0 : n - 1, nb = e == 0 ? 1 : n - 2;
      // A given end tangent is kept as it stands, without the reversal that interior ones may get.
      if (flags[k] == 1) continue;
      RgVec v = rgMirror(p[nb], t[nb], p[k], e == 1);
      if (flags[k] == 2) v = intoPlane(k, v, 0.01);
      t[k] = rgUnit(rgSmallToZero(v));
    }
  };
  // One estimate at interior point i from the apexes of its neighbours.
  auto estimate = [&](int i, bool first) {
    RgVec apex[2];
    for (int side = 0; side < 2; ++side) {
      const int j = side == 0 ? i - 1 : i + 1;
      const double l = side == 0 ? len[i - 1] : len[i];
      const RgVec c = side == 0 ? (1.0 / l) * chord[i - 1] : (1.0 / l) * chord[i];
      double u = 0;
      // In the first sweep free neighbours have no tangent yet, so u stays 0 and the neighbouring
      // point itself serves as apex. Given neighbours already contribute their direction.
      if (!first || flags[j] == 1) {
        const double cs = std::clamp(rgDot(t[j], c), -1.0, 1.0);
        // The apex lies a third of the chord from the neighbour when its tangent follows the chord
        // (cs = 1) and further away as it turns. The sign sends it backwards from the following
        // neighbour, so both apexes lie towards point i.
        u = l * (side == 0 ? 1.0 : -1.0) / std::max(std::fabs(2 * cs + 1), 1e-20);
      }
      apex[side] = p[j] + u * t[j];
    }
    // Adds the direction of travel on both sides, each weighted by its segment length. When
    // neither neighbour is offset this is p[i + 1] - p[i - 1]: for (0, 0), (1, 0), (1, 2) the
    // middle direction is (1, 2) before normalising.
    RgVec d = len[i] * rgUnit(apex[1] - p[i]) - len[i - 1] * rgUnit(apex[0] - p[i]);
    if (flags[i] == 2) d = intoPlane(i, rgUnit(d), 1e-8);
    return rgUnit(rgSmallToZero(d));
  };
  bool anyChange = true;
  for (int sweep = 0; sweep < 30 && anyChange; ++sweep) {
    anyChange = false;
    const bool first = sweep == 0;
    const int passes = n > 3 ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      // Tangents are updated in place, so later points already see the new values. With more than
      // three points, the second pass repeats the sweep from the second interior point.
      for (int i = 1 + pass; i < n - 1; ++i) {
        const RgVec est = estimate(i, first);
        RgVec next = est;
        if (flags[i] == 1) {
          if (!first) continue;
          // A given interior tangent keeps its line but is turned to agree with the estimated
          // travel, in the first sweep; afterwards it is fixed.
          next = rgDot(t[i], est) < 0 ? -1.0 * t[i] : t[i];
        }
        // The cosine limit corresponds to a turn of about 4.5e-5 radians. A tangent that collapses
        // to zero also counts as changed, which is one reason for the sweep limit.
        if (rgDot(next, t[i]) < 0.999999999) anyChange = true;
        t[i] = next;
      }
    }
    const RgVec e0 = t[0], e1 = t[n - 1];
    endTangents();
    if (rgDot(e0, t[0]) < 0.999999999 || rgDot(e1, t[n - 1]) < 0.999999999) anyChange = true;
    // With both ends free, a three-point line stops after one sweep, so its middle tangent rests
    // on the neighbouring points and not on the mirrored end tangents.
    if (n == 3 && flags[0] == 0 && flags[2] == 0) break;
  }
  for (int k = 0; k < n; ++k) rgPut(tangents + 3 * k, t[k]);
}

void HERMITE_MAGNITUDES_DBL(const double* p0, const double* t0, const double* p1, const double* t1, double* m0,
                            double* m1) {
  const RgVec c = rgVec(p1) - rgVec(p0);
  const double l = rgLen(c);
  const RgVec u = rgUnit(c);
  // The cosines are used crosswise: the start magnitude depends on the end tangent and the
  // reverse. With chord 2, k0 = 1 and k1 = 0.5, m0 = 4 / 1.5 = 2.667 and m1 = 2. Coincident points
  // give 0 for both.
  const double k0 = rgDot(rgVec(t0), u), k1 = rgDot(rgVec(t1), u);
  *m0 = rgMagnitude(l, k1);
  *m1 = rgMagnitude(l, k0);
}

void HERMITE_SEGMENT_FROM_ENDS_DBL(int flag, const double* p0, const double* t0, const double* p1, const double* t1,
                                   double* segment) {
  // The magnitude formula takes dot products as cosines, so with a non-zero flag the caller must
  // pass unit vectors.
  RgVec u0 = rgVec(t0), u1 = rgVec(t1);
  if (flag == 0) {
    u0 = rgUnit(u0);
    u1 = rgUnit(u1);
  }
  const double a0[3] = {u0.x, u0.y, u0.z}, a1[3] = {u1.x, u1.y, u1.z};
  double m0 = 0, m1 = 0;
  HERMITE_MAGNITUDES_DBL(p0, a0, p1, a1, &m0, &m1);
  for (int c = 0; c < 3; ++c) {
    segment[4 * c + 0] = p0[c];
    segment[4 * c + 1] = p1[c];
    segment[4 * c + 2] = m0 * a0[c];
    segment[4 * c + 3] = m1 * a1[c];
  }
}

namespace {

// Cross tangents before and after the points of interior line `line` of
// direction d (direction 1: v-tangents across row line), with the flags of
// the cross direction.
struct RgCross {
  int before = -1, after = -1, point = 0;
};
std::vector<RgCross> rgCrossTangents(int d, int line) {
  const int n = d == 1 ? g_refitGrid.nu : g_refitGrid.nv;
  std::vector<RgCross> out(n);
  for (int k = 1; k <= n; ++k) {
    // The cross line through point k is column k (direction 1) or row k.
    out[k - 1].point = d == 1 ? rgPointNumber(k, line) : rgPointNumber(line, k);
    // 3 - d selects the other direction, where k names the crossing line and `line` the point on
    // it. On a border line one side is missing and its position is -1.
    out[k - 1].before = rgLineTan(3 - d, k, line, 0);
    out[k - 1].after = rgLineTan(3 - d, k, line, 1);
  }
  return out;
}

}  // namespace

void GRID_LINE_RATIO(int direction, int line, double* ratio) {
  std::vector<float>& arr = rgLineArray(3 - direction);
  const std::vector<int>& flags = direction == 1 ? g_refitGrid.givenV : g_refitGrid.givenU;
  const std::vector<RgCross> cross = rgCrossTangents(direction, line);
  // A border line has no tangent on one side, so nothing is balanced and *ratio stays as passed.
  if (cross.empty() || cross[0].before < 0 || cross[0].after < 0) return;
  // The ratio is length before over length after. Points with both sides flagged determine the
  // average if there are any; otherwise all points of the line count.
  if (*ratio == 0.0) {
    double sumFixed = 0, sumAll = 0;
    int nFixed = 0;
    for (const RgCross& c : cross) {
      const double r = rgLen(rgVecF(RefitGridVec(arr, c.before))) /
                       std::max(static_cast<double>(rgLen(rgVecF(RefitGridVec(arr, c.after)))), 1e-12);
      sumAll += r;
      if (flags[2 * (c.point - 1)] != 0 && flags[2 * (c.point - 1) + 1] != 0) {
        sumFixed += r;
        ++nFixed;
      }
    }
    *ratio = nFixed > 0 ? sumFixed / nFixed : sumAll / static_cast<double>(cross.size());
  }
  const double r = *ratio;
  for (const RgCross& c : cross) {
    const RgVec before = rgVecF(RefitGridVec(arr, c.before)), after = rgVecF(RefitGridVec(arr, c.after));
    const bool gb = flags[2 * (c.point - 1)] != 0, ga = flags[2 * (c.point - 1) + 1] != 0;
    RgVec nb = before, na = after;
    if (gb && !ga) {
      na = (1.0 / r) * before;
    } else if (ga && !gb) {
      nb = r * after;
    } else {
      // Both or neither side is flagged: the sum of the two tangents is kept and split in the
      // ratio r : 1 along one direction. Lengths 3 and 1 along the same line with r = 2 become 8/3
      // and 4/3.
      na = (1.0 / (r + 1)) * (before + after);
      nb = r * na;
    }
    const double vb[3] = {nb.x, nb.y, nb.z}, va[3] = {na.x, na.y, na.z};
    RefitGridSetVec(arr, c.before, vb);
    RefitGridSetVec(arr, c.after, va);
  }
}

// If the cross tangents before the line are ratio times those after it, scaling the twists alike
// keeps the whole cross derivative in that proportion along the line, not just at the grid points.
void GRID_SCALE_TWISTS(int direction, int line, double ratio) {
  const int nu = g_refitGrid.nu, nv = g_refitGrid.nv;
  std::vector<float>& tw = g_refitGrid.twist;
  auto copy = [&](int from, int to) {
    const RgVec v = ratio * rgVecF(RefitGridVec(tw, from));
    const double d[3] = {v.x, v.y, v.z};
    RefitGridSetVec(tw, to, d);
  };
  if (direction == 1) {
    if (line <= 1 || line >= nv) return;
    for (int a = 1; a < nu; ++a) {
      // The row's points are the lower corners of the patch above and the upper corners of the
      // patch below, hence 0 to 2 and 1 to 3; for a column it is 0 to 1 and 2 to 3.
      copy(rgCorner(a, line, 0), rgCorner(a, line - 1, 2));
      copy(rgCorner(a, line, 1), rgCorner(a, line - 1, 3));
    }
  } else {
    if (line <= 1 || line >= nu) return;
    for (int b = 1; b < nv; ++b) {
      copy(rgCorner(line, b, 0), rgCorner(line - 1, b, 1));
      copy(rgCorner(line, b, 2), rgCorner(line - 1, b, 3));
    }
  }
}

void GRID_TWO_POINT_TWISTS() {
  const int nu = g_refitGrid.nu, nv = g_refitGrid.nv;
  for (int d = 1; d <= 2; ++d) {
    // On a 2 x 2 grid both directions run and write the same four twists, so the column result
    // replaces the row result where its test passes.
    if ((d == 1 ? nu : nv) != 2) continue;
    const int lines = d == 1 ? nv : nu;
    for (int line = 1; line <= lines; ++line) {
      const RgVec p0 = d == 1 ? rgPoint(1, line) : rgPoint(line, 1);
      const RgVec p1 = d == 1 ? rgPoint(2, line) : rgPoint(line, 2);
      const RgVec c = p1 - p0;
      const std::vector<float>& along = rgLineArray(d);
      const RgVec ta = rgVecF(RefitGridVec(along, rgLineTan(d, line, 1, 1)));
      const RgVec tb = rgVecF(RefitGridVec(along, rgLineTan(d, line, 2, 0)));
      auto parallel = [&](RgVec t) {
        const double den = rgLen(t) * rgLen(c);
        // Tangents must point the same way as the chord; an opposite or vanishing one fails, and
        // the line's twists are left unchanged.
        return den >= 1e-10 && rgDot(t, c) / den >= 0.99999999;
      };
      if (!parallel(ta) || !parallel(tb)) continue;
      const int n0 = d == 1 ? rgPointNumber(1, line) : rgPointNumber(line, 1);
      const int n1 = d == 1 ? rgPointNumber(2, line) : rgPointNumber(line, 2);
      const std::vector<float>& crossArr = rgLineArray(3 - d);
      const GridDerivPositions q0 = GRID_DERIV_INDEX(n0);
      const RgVec c0 = rgVecF(RefitGridVec(crossArr, d == 1 ? q0.vTan : q0.uTan));
      const GridDerivPositions q1 = GRID_DERIV_INDEX(n1);
      const RgVec c1 = rgVecF(RefitGridVec(crossArr, d == 1 ? q1.vTan : q1.uTan));
      // Over a single segment of parameter length 1, a cross tangent varying linearly has this
      // difference as its constant derivative, so both ends receive the same twist.
      const RgVec t = c1 - c0;
      const double v[3] = {t.x, t.y, t.z};
      RefitGridSetVec(g_refitGrid.twist, q0.twist, v);
      RefitGridSetVec(g_refitGrid.twist, q1.twist, v);
    }
  }
}

void GRID_TWISTS() {
  FaceRefitGrid& g = g_refitGrid;
  const int nu = g.nu, nv = g.nv;
  auto tangentsAt = [&](int pn, RgVec* tu, RgVec* tv) {
    const GridDerivPositions q = GRID_DERIV_INDEX(pn);
    *tu = rgVecF(RefitGridVec(g.uTan, q.uTan));
    *tv = rgVecF(RefitGridVec(g.vTan, q.vTan));
    return q;
  };
  // Steps 1 and 2: derivative estimates along offset lines.
  for (int d = 1; d <= 2; ++d) {
    const int n = d == 1 ? nu : nv, lines = d == 1 ? nv : nu;
    std::vector<double> pts(3 * n), units(3 * n);
    std::vector<int> free(n, 0);
    std::vector<int> numbers(n);
    for (int line = 1; line <= lines; ++line) {
      for (int k = 1; k <= n; ++k) {
        const int pn = d == 1 ? rgPointNumber(k, line) : rgPointNumber(line, k);
        numbers[k - 1] = pn;
        RgVec tu, tv;
        tangentsAt(pn, &tu, &tv);
        // On the last row or column the offset is reversed, so the shifted line stays on the
        // grid's side of the border.
        const double cOff = d == 1 ? (line == nv ? -1.0 : 1.0) : (line == nu ? -1.0 : 1.0);
        const RgVec q = rgVec(&g.points[3 * (pn - 1)]) + cOff * (d == 1 ? tv : tu);
        rgPut(&pts[3 * (k - 1)], q);
      }
      // All flags are 0, so the argument for given vectors has no effect and pts merely fills the
      // place.
      POLYLINE_TANGENTS_DBL(n, free.data(), pts.data(), pts.data(), units.data());
      for (int k = 0; k < n; ++k) {
        double m0 = 0, m1 = 0, m = 0;
        if (k + 1 < n) {
          HERMITE_MAGNITUDES_DBL(&pts[3 * k], &units[3 * k], &pts[3 * (k + 1)], &units[3 * (k + 1)], &m0, &m1);
          m = m0;
        } else {
          // No segment begins at the last point, so its magnitude is the end magnitude of the
          // segment before.
          HERMITE_MAGNITUDES_DBL(&pts[3 * (k - 1)], &units[3 * (k - 1)], &pts[3 * k], &units[3 * k], &m0, &m1);
          m = m1;
        }
        float* w = &g.work[REFIT_WORK_WORDS * (numbers[k] - 1) + (d == 1 ? 0 : 3)];
        for (int c = 0; c < 3; ++c) w[c] = static_cast<float>(m * units[3 * k + c]);
      }
    }
  }
  // Steps 3 to 6 at each point.
  for (int j = 1; j <= nv; ++j) {
    for (int i = 1; i <= nu; ++i) {
      const int pn = rgPointNumber(i, j);
      RgVec tu, tv;
      const GridDerivPositions q = tangentsAt(pn, &tu, &tv);
      const double cu = i == nu ? -1.0 : 1.0, cv = j == nv ? -1.0 : 1.0;
      // Both derivative estimates must be complete here, which is why the offset lines in both
      // directions are finished before this loop.
      const float* w = &g.work[REFIT_WORK_WORDS * (pn - 1)];
      const RgVec s1{w[0], w[1], w[2]}, s2{w[3], w[4], w[5]};
      const RgVec nrm = (cu * cv) * rgCross(tu, tv);
      // cu and cv turn tangents and estimates to point into the point's own patch, so the steps
      // below treat all four corner types alike.
      RgVec a = cu * s1, b = cv * s2;
      const RgVec bxn = rgCross(b, nrm), axn = rgCross(a, nrm);
      // Near-zero or parallel vectors leave the directions below undefined, so the estimates then
      // keep their own lengths.
      if (rgLen(bxn) >= 1e-6 && rgLen(a) >= 1e-6 && rgLen(axn) >= 1e-6 && rgLen(b) >= 1e-6) {
        const RgVec e2 = rgUnit(bxn), e1 = rgUnit(axn);
        const double cosA = rgDot(a, e2) / rgLen(a), cosB = rgDot(b, e1) / rgLen(b);
        if (std::fabs(cosA) >= 1e-6 && std::fabs(cosB) >= 1e-6) {
          // Picks the lengths at which the sides leaving the two offset points meet in the tangent
          // plane, so that both estimates agree. With cu * tu = (1, 0), cv * tv = (0, 1), a along
          // (0.8, 0.6) and b along (0, 1), la = 1.25 and lb = 1.75; a - cu * tu and b - cv * tv
          // are then both (0, 0.75).
          const double la = std::fabs(rgDot(e2, cu * tu - cv * tv)) / std::fabs(cosA);
          const double lb = std::fabs(rgDot(e1, cv * tv - cu * tu)) / std::fabs(cosB);
          a = la * rgUnit(a);
          b = lb * rgUnit(b);
        }
      }
      const int f1 = g.twistFlags[2 * (pn - 1)], f2 = g.twistFlags[2 * (pn - 1) + 1];
      RgVec chosen, sub;
      // The two-point grid cases come first and override the general choice; when both flags are
      // zero or both non-zero and no such case applies, the estimates are averaged.
      if (nu == 2 && nv > 2 && f1 == 1) {
        chosen = b, sub = cv * tv;
      } else if (nu > 2 && nv == 2 && f2 == 1) {
        chosen = a, sub = cu * tu;
      } else if (f1 == 0 && f2 != 0) {
        chosen = a, sub = cu * tu;
      } else if (f2 == 0 && f1 != 0) {
        chosen = b, sub = cv * tv;
      } else {
        chosen = 0.5 * (a + b), sub = 0.5 * (cu * tu + cv * tv);
      }
      const bool interior = i > 1 && i < nu && j > 1 && j < nv;
      // The subtracted tangents lie in the tangent plane already, so removing the normal part of
      // the chosen estimate leaves a twist without a normal component.
      if (f1 == 2 && (nu == 2 || nv == 2 || interior)) {
        const double nl = std::max(rgLen(nrm), 1e-20);
        const RgVec un = (1.0 / nl) * nrm;
        chosen = chosen - rgDot(chosen, un) * un;
      }
      // The offset along v carried cv, so the derivative there is tu + cv * twist. Subtracting tu
      // and applying the sign recovers the twist; cu cancels because its square is 1.
      const RgVec twist = (cu * cv) * (chosen - sub);
      const double v[3] = {twist.x, twist.y, twist.z};
      RefitGridSetVec(g.twist, q.twist, v);
    }
  }
}

void GRID_LINE_PARALLEL_TWISTS(int direction, int line, int* mode) {
  const int nu = g_refitGrid.nu, nv = g_refitGrid.nv;
  const int n = direction == 1 ? nu : nv;
  const int lines = direction == 1 ? nv : nu;
  const std::vector<float>& crossArr = rgLineArray(3 - direction);
  const std::vector<float>& alongArr = rgLineArray(direction);
  std::vector<RgVec> cross(n);
  std::vector<int> twistPos(n);
  for (int k = 1; k <= n; ++k) {
    const int pn = direction == 1 ? rgPointNumber(k, line) : rgPointNumber(line, k);
    const GridDerivPositions q = GRID_DERIV_INDEX(pn);
    cross[k - 1] = rgVecF(RefitGridVec(crossArr, direction == 1 ? q.vTan : q.uTan));
    twistPos[k - 1] = q.twist;
  }
  double worst = 0;
  for (int k = 0; k + 1 < n; ++k) {
    const double den = std::max(rgLen(cross[k]) * rgLen(cross[k + 1]), 1e-10);
    const double c = std::clamp(rgDot(cross[k], cross[k + 1]) / den, -1.0, 1.0);
    // The sine comes from the squared cosine, so opposite cross tangents count as parallel too. A
    // zero tangent gives c = 0 and sine 1, which fails the test.
    worst = std::max(worst, std::sqrt(std::max(0.0, 1 - c * c)));
  }
  // A line that fails leaves both *mode and the twists unchanged.
  if (worst > 0.0001) return;
  if (*mode != 2) {
    *mode = 0;
    return;
  }
  // Ratio of the cross tangents at the line's first point.
  double rCross = 1.0;
  {
    // This ratio is measured at the first point and applied to the whole line, so it presumes
    // cross tangents balanced along it, as GRID_LINE_RATIO makes them. Border lines keep 1.
    const int b = rgLineTan(3 - direction, 1, line, 0), a = rgLineTan(3 - direction, 1, line, 1);
    if (a >= 0 && b >= 0)
      rCross = rgLen(rgVecF(RefitGridVec(crossArr, b))) /
               std::max(static_cast<double>(rgLen(rgVecF(RefitGridVec(crossArr, a)))), 1e-12);
  }
  for (int k = 1; k <= n; ++k) {
    const RgVec uc = rgUnit(cross[k - 1], 1e-10);
    const RgVec t0 = rgVecF(RefitGridVec(g_refitGrid.twist, twistPos[k - 1]));
    // Keeps just the part of the twist along the cross tangent, so the cross derivative changes in
    // length but does not turn away from the shared direction.
    const RgVec t = rgDot(t0, uc) * uc;
    const int b = rgLineTan(direction, line, k, 0), a = rgLineTan(direction, line, k, 1);
    double rAlong = 1.0;
    if (a >= 0 && b >= 0)
      rAlong = rgLen(rgVecF(RefitGridVec(alongArr, b))) /
               std::max(static_cast<double>(rgLen(rgVecF(RefitGridVec(alongArr, a)))), 1e-10);
    // Patch (pa, pb) in (along, across) counts; the point's own patch is the
    // one after it in each direction where that exists.
    for (int da = -1; da <= 0; ++da) {
      for (int db = -1; db <= 0; ++db) {
        const int pa = k + da, pb = line + db;
        if (pa < 1 || pa > n - 1 || pb < 1 || pb > lines - 1) continue;
        // The stored twist belongs to the point's own patch and goes there unscaled; patches on
        // the other side of the point get the before-to-after tangent ratio of each direction
        // crossed. At the last point or line the patch before is the own one.
        const bool ownA = da == 0 || k == n, ownB = db == 0 || line == lines;
        const double scale = (ownA ? 1.0 : rAlong) * (ownB ? 1.0 : rCross);
        // The point is the near corner of a patch that begins at it and the far corner of one that
        // ends there. For k = 2, line = 2 and direction 1, da = db = -1 means patch (1, 1), corner
        // 3; direction 2 swaps the roles of the two counts.
        const int corner = (da == 0 ? 0 : 1) + (db == 0 ? 0 : 2);
        const int pos =
            direction == 1 ? rgCorner(pa, pb, corner) : rgCorner(pb, pa, (db == 0 ? 0 : 1) + (da == 0 ? 0 : 2));
        const RgVec v = scale * t;
        const double d[3] = {v.x, v.y, v.z};
        RefitGridSetVec(g_refitGrid.twist, pos, d);
      }
    }
  }
}

}  // namespace facerefit
