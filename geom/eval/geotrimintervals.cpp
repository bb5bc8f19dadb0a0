/*
 * Works on cubic Hermite trimming segments held as raw 32-bit words: it solves for where one
 * coordinate takes a value, finds the closest point of a loop, and sorts rows of doubles. The root
 * solver and the closest-point search both turn the words into power coefficients first and take
 * values and slopes from those. The sort knows nothing of segments and sees only rows and a key
 * column. No state is kept between calls.
 */
#include "geom/eval/geotrimintervals.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kTiPi = 3.14159265358979323846;

// Power coefficients c0..c3 of one Hermite coordinate (words P0 P1 T0 T1).
void tiPower(const int32_t* words, double c[4]) {
  float f[4];
  std::memcpy(f, words, sizeof f);
  const double p0 = f[0], p1 = f[1], t0 = f[2], t1 = f[3];
  // A straight, evenly run segment cancels here: P0 0, P1 1, T0 1, T1 1 gives c3 = -2 + 2 = 0 and
  // c2 = 3 - 2 - 1 = 0, which sends the root solver to its linear branch.
  c[3] = 2.0 * (p0 - p1) + t0 + t1;
  c[2] = 3.0 * (p1 - p0) - 2.0 * t0 - t1;
  c[1] = t0;
  c[0] = p0;
}

double tiValue(const double c[4], double t) { return ((c[3] * t + c[2]) * t + c[1]) * t + c[0]; }
double tiSlope(const double c[4], double t) { return (3.0 * c[3] * t + 2.0 * c[2]) * t + c[1]; }
double tiCurvature(const double c[4], double t) { return 6.0 * c[3] * t + 2.0 * c[2]; }

float tiWord(const int32_t* w, int i) {
  float f;
  std::memcpy(&f, w + i, sizeof f);
  return f;
}

}  // namespace

int SgmTrimSegmentLineRoots(const int32_t* segment, int k, double value, double tol, int* count, double* table,
                            double* roots) {
  *count = 0;
  if (k != 1 && k != 2) return 1;
  double c[4], o[4];
  tiPower(segment + 4 * (k - 1), c);
  tiPower(segment + 4 * (2 - k), o);
  const double fixed[4] = {c[0], c[1], c[2], c[3]};
  c[0] -= value;
  // The tolerance serves twice: as a coordinate distance when the segment is constant in k, and as
  // a parameter margin when roots are filtered.
  tol = std::clamp(tol, 1e-10, 0.0001);
  double t[3];
  int found = 0;
  int result = 0;
  if (std::fabs(c[3]) < 1e-8) {
    if (std::fabs(c[2]) < 1e-8) {
      if (std::fabs(c[1]) < 1e-8) {
        if (!(std::fabs(c[0]) < tol)) return 1;
        t[0] = 0.0, t[1] = 1.0, found = 2;
        result = -1;
      } else {
        t[found++] = -c[0] / c[1];
      }
    } else {
      const double disc = c[1] * c[1] - 4.0 * c[2] * c[0];
      if (disc < 0.0) return 0;
      // q adds terms of like sign, so neither root loses digits to cancellation. For t^2 - 3t + 2,
      // disc is 1 and q is 2, giving the roots 2 / 1 and 2 / 2.
      const double q = c[1] < 0.0 ? -0.5 * (c[1] - std::sqrt(disc)) : -0.5 * (c[1] + std::sqrt(disc));
      t[found++] = q / c[2];
      if (std::fabs(q) > 1e-10) t[found++] = c[0] / q;
    }
  } else {
    const double a = c[2] / c[3], b = c[1] / c[3], cc = c[0] / c[3];
    const double Q = (a * a - 3.0 * b) / 9.0, R = (2.0 * a * a * a - 9.0 * a * b + 27.0 * cc) / 54.0;
    if (Q * Q * Q - R * R >= 0.0) {
      const double s = std::sqrt(Q * Q * Q);
      const double theta = std::acos(s > 0.0 ? std::clamp(R / s, -1.0, 1.0) : 1.0);
      for (int j = 0; j < 3; ++j)
        t[found++] = -2.0 * std::sqrt(Q) * std::cos((theta + 2.0 * kTiPi * j) / 3.0) - a / 3.0;
    } else {
      // R * R exceeds Q cubed in this branch, so E is above zero and can divide Q.
      const double E = std::cbrt(std::sqrt(R * R - Q * Q * Q) + std::fabs(R));
      t[found++] = -(R < 0.0 ? -1.0 : 1.0) * (E + Q / E) - a / 3.0;
    }
  }
  if (result == 0) {
    int kept = 0;
    for (int j = 0; j < found; ++j) {
      // Written as a negated test so that a NaN root is dropped too.
      if (!(t[j] >= -tol && t[j] <= 1.0 + tol)) continue;
      t[kept++] = t[j] <= 0.0 ? 0.0 : (t[j] >= 1.0 ? 1.0 : t[j]);
    }
    found = kept;
    if (found == 0) return 1;
  }
  *count = found;
  for (int j = 0; j < found; ++j) {
    roots[j] = t[j];
    table[j] = tiValue(o, t[j]);
    table[3 + j] = tiSlope(o, t[j]);
    table[6 + j] = tiSlope(fixed, t[j]);
  }
  return result;
}

int SgmTrimLoopClosestPoint(const int32_t* segments, int m, double A, double B, double* X, double* Y, int* k) {
  *X = A, *Y = B, *k = 0;
  double best = 1e10;
  int result = 1;
  for (int s = 1; s <= m; ++s) {
    const int32_t* w = segments + 12 * (s - 1);
    double cu[4], cv[4];
    tiPower(w, cu);
    tiPower(w + 4, cv);
    double e[2];
    for (int end = 0; end < 2; ++end) {
      const double px = tiWord(w, end), py = tiWord(w, 4 + end);
      const double tx = tiWord(w, 2 + end), ty = tiWord(w, 6 + end);
      e[end] = (A - px) * tx + (B - py) * ty;
      const double d2 = (px - A) * (px - A) + (py - B) * (py - B);
      if (d2 < best) best = d2, *X = px, *Y = py, *k = s;
    }
    const double chord[2] = {tiWord(w, 1) - tiWord(w, 0), tiWord(w, 5) - tiWord(w, 4)};
    const double s0 = (A - tiWord(w, 0)) * chord[0] + (B - tiWord(w, 4)) * chord[1];
    const double s1 = (A - tiWord(w, 1)) * chord[0] + (B - tiWord(w, 5)) * chord[1];
    // Newton runs only if the point's projection changes sign, or nearly vanishes, between the
    // ends, on the chord or on the end tangents. For a straight segment from (0, 0) to (1, 0),
    // point (0.5, 1) gives s0 * s1 = -0.25 and is searched, while (3, 1) gives 3 * 2 = 6 and keeps
    // the end distances.
    if (!(s0 * s1 <= 1e-6 || e[0] * e[1] <= 1e-6)) continue;
    double t = 0.5, tPrev = 0.0, dPrev = 0.0;
    for (int step = 0; step < 15; ++step) {
      const double px = tiValue(cu, t), py = tiValue(cv, t);
      const double dx = tiSlope(cu, t), dy = tiSlope(cv, t);
      const double qx = A - px, qy = B - py;
      double D = dx * dx + dy * dy - (tiCurvature(cu, t) * qx + tiCurvature(cv, t) * qy);
      if (std::fabs(D) < 1e-12) D = 1e-12;
      double delta = (dx * qx + dy * qy) / D;
      if (std::fabs(delta) > 0.34) delta = delta > 0.0 ? 0.34 : -0.34;
      double move = delta;
      // Secant speed-up from the last two steps: if t went from 0.5 to 0.7 on a delta of 0.2 and
      // delta is now 0.1, F is 0.2 / 0.1 = 2 and the move becomes 0.2.
      if (step > 0 && std::fabs(dPrev - delta) > 1e-10) {
        const double F = (t - tPrev) / (dPrev - delta);
        if (F > 1e-12 && F < 3.0) move = delta * F;
      }
      if (std::fabs(move) < 1e-10) {
        const double d2 = qx * qx + qy * qy;
        if (d2 < best) best = d2, *X = px, *Y = py, *k = s, result = 0;
        break;
      }
      tPrev = t;
      t = std::clamp(t + move, 0.0, 1.0);
      dPrev = delta;
    }
  }
  return result;
}

int SgmSortRowsByColumn(int merge, int key, double* rows, int* n, int a, double tol) {
  if (*n <= 1 || a < 1 || a > 21 || key < 1 || key > a) return 1;
  const int count = *n;
  double scratch[21];
  const auto row = [rows, a](int i) { return rows + static_cast<std::ptrdiff_t>(a) * i; };
  for (int i = 0; i < count - 1; ++i)
    for (int j = i + 1; j < count; ++j)
      if (row(j)[key - 1] < row(i)[key - 1]) {
        std::memcpy(scratch, row(i), sizeof(double) * a);
        std::memcpy(row(i), row(j), sizeof(double) * a);
        std::memcpy(row(j), scratch, sizeof(double) * a);
      }
  if (merge == 0) return 0;
  std::memcpy(scratch, row(count - 1), sizeof(double) * a);
  int kept = 1;
  double before = row(0)[key - 1];
  for (int i = 1; i < count; ++i) {
    const double keyValue = row(i)[key - 1];
    // Compared with the previous sorted row even if that one was dropped, so a chain of close keys
    // collapses: 0, 0.9, 1.8 with tol 1 leaves one row, the one with key 1.8.
    const bool near = keyValue - before <= tol;
    before = keyValue;
    if (near) continue;
    if (kept != i) std::memcpy(row(kept), row(i), sizeof(double) * a);
    ++kept;
  }
  std::memcpy(row(kept - 1), scratch, sizeof(double) * a);
  *n = kept;
  return 0;
}
