// Foot points on cubic segments, quadratic roots and surface line samples.
#include "geom/eval/numerics/projection.h"

#include <algorithm>
#include <cmath>

#include "geom/eval/geosurface.h"

namespace {

template <class T>
T prjDot(const T* a, const T* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A cubic curve for the projection: value, first and second derivative.
template <class T>
struct PrjCurve {
  // For kind 1 the fourth power record is not read.
  int kind = 1;
  // Each record holds the highest power first: q[0] t^3 + q[1] t^2 + q[2] t + q[3].
  T pw[4][4] = {};  // power records x, y, z (and w for kind 2)
  void eval(T t, T* C, T* C1, T* C2) const {
    T v[4], d1[4], d2[4];
    for (int k = 0; k < (kind == 2 ? 4 : 3); ++k) {
      const T* q = pw[k];
      v[k] = ((q[0] * t + q[1]) * t + q[2]) * t + q[3];
      d1[k] = (3 * q[0] * t + 2 * q[1]) * t + q[2];
      d2[k] = 6 * q[0] * t + 2 * q[1];
    }
    if (kind != 2) {
      for (int k = 0; k < 3; ++k) C[k] = v[k], C1[k] = d1[k], C2[k] = d2[k];
      return;
    }
    // Quotient rule for the rational curve. C2 uses the C1 just found, so the order of the
    // assignments matters, and W must not be zero at t.
    const T W = v[3], W1 = d1[3], W2 = d2[3];
    for (int k = 0; k < 3; ++k) {
      C[k] = v[k] / W;
      C1[k] = (d1[k] * W - v[k] * W1) / (W * W);
      C2[k] = (d2[k] * W - v[k] * W2 - 2 * C1[k] * W * W1) / (W * W);
    }
  }
};

// Input is start value, end value, start tangent, end tangent. The values 0, 1, 1, 1 give the
// powers 0, 0, 1, 0, which is the straight run t.
template <class T>
void prjHermiteToPower(const T* h, T* p) {
  const T p0 = h[0], p1 = h[1], t0 = h[2], t1 = h[3];
  p[0] = 2 * (p0 - p1) + t0 + t1, p[1] = 3 * (p1 - p0) - 2 * t0 - t1, p[2] = t0, p[3] = p0;
}

// The foot-point search shared by both precisions.
template <class T>
void prjProject(const PrjCurve<T>& c, const T* P, int maxNewton, bool dbl, T* distance, T* foot, T* tangent, T* tp) {
  // Newton search for the t at which the offset D is perpendicular to the tangent, started at the
  // middle; it follows one foot point and does not compare several. F = 0.1 only serves to pass
  // the first step-size test.
  T t = 0.5, F = 0.1;
  int newton = 0, checks = 0;
  T C[3], C1[3], C2[3], D[3];
  T tan[3] = {0, 0, 0};
  for (;;) {
    c.eval(t, C, C1, C2);
    for (int k = 0; k < 3; ++k) D[k] = P[k] - C[k];
    if (std::fabs(F) >= T(1e-8) && ++newton <= maxNewton) {
      const T g1 = prjDot(D, C1);
      T g2 = prjDot(D, C2) - prjDot(C1, C1);
      if (dbl) {
        if (std::fabs(g2) < T(1e-12)) g2 = T(1e-12);
      } else if (std::fabs(g2) < T(1e-7)) {
        g2 = g2 >= 0 ? T(1e-7) : T(-1e-7);
      }
      // For C(t) = (t, 0, 0) and P = (0.25, 1, 0), t = 0.5 gives g1 = -0.25 and g2 = -1, so F =
      // 0.25 and t lands on 0.25. The clamps keep the foot point on the segment.
      F = g1 / g2;
      t -= F;
      if (t >= 1) t = 1;
      if (t <= 0) t = 0;
      continue;
    }
    if (checks == 5) break;
    *distance = dbl ? std::sqrt(std::fabs(prjDot(D, D))) : std::sqrt(prjDot(D, D));
    for (int k = 0; k < 3; ++k) tan[k] = C1[k];
    ++checks;
    const T len = std::sqrt(prjDot(C1, C1));
    if (len < T(1e-12)) break;
    // Accepts the foot point when the offset along the unit tangent is small enough. Otherwise
    // Newton goes on from the present t with a fresh step count, for at most five checks; a foot
    // point held at an end is generally not perpendicular and stops by that limit.
    if (std::fabs(prjDot(C1, C) / len - prjDot(C1, P) / len) <= T(1e-6)) break;
    F = 0.1, newton = 0;
  }
  for (int k = 0; k < 3; ++k) foot[k] = C[k];
  const T len = std::sqrt(prjDot(tan, tan));
  // The floor turns a vanishing tangent into a zero vector instead of a division by zero.
  const T div = dbl ? std::sqrt(std::max(prjDot(tan, tan), T(1e-40))) : std::max(len, T(1e-20));
  for (int k = 0; k < 3; ++k) tangent[k] = tan[k] / div;
  *tp = t;
}

}  // namespace

void PWC_SEGMENT_PROJECT_POINT(const float* p, const float* segment, float* distance, float* foot, float* tangent,
                               float* t) {
  PrjCurve<float> c;
  for (int k = 0; k < 3; ++k) prjHermiteToPower(segment + 4 * k, c.pw[k]);
  prjProject(c, p, 10, false, distance, foot, tangent, t);
}

void CURVE_PROJECT_POINT_DBL(int kind, const double* curve, const double* p, double* distance, double* foot,
                             double* tangent, double* t) {
  PrjCurve<double> c;
  c.kind = kind == 2 ? 2 : 1;
  if (c.kind == 1)
    for (int k = 0; k < 3; ++k) prjHermiteToPower(curve + 4 * k, c.pw[k]);
  else
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < 4; ++i) c.pw[k][i] = curve[4 * k + i];
  prjProject(c, p, 15, true, distance, foot, tangent, t);
}

void QUADRATIC_ROOTS_DBL(const double* ap, const double* bp, const double* cp, const double* tolp, int* count,
                         double* roots, int* status) {
  const double a = *ap, b = *bp, c = *cp, tol = *tolp;
  *count = 0, *status = 0;
  // Without a usable square term the equation is solved as linear; dividing by a would blow up.
  if (std::fabs(a) < tol) {
    if (std::fabs(b) >= tol) {
      roots[0] = -c / b;
      *count = 1;
    } else if (std::fabs(c) < tol) {
      *status = -1;
    }
    return;
  }
  const double disc = b * b - 4.0 * a * c;
  if (disc < 0.0) return;
  const double s = std::sqrt(disc);
  // Taking s with the sign that adds to |b| avoids cancellation, and the second root follows from
  // the product c / a. For 1, -3, 2: s = 1, q = 2, roots 2 and 1.
  const double q = b < 0.0 ? (s - b) / 2.0 : -(b + s) / 2.0;
  roots[0] = q / a;
  *count = 1;
  if (std::fabs(q) > tol) {
    roots[1] = c / q;
    // Roots closer than the tolerance count as one, though roots[1] has been written.
    if (std::fabs(roots[1] - roots[0]) >= tol) *count = 2;
  }
}

float VEC_COS_ANGLE(float* a, float* b, const float* tol) {
  const float la = std::sqrt(prjDot(a, a)), lb = std::sqrt(prjDot(b, b));
  if (la <= *tol || lb <= *tol) return 0.0f;
  for (int k = 0; k < 3; ++k) a[k] /= la, b[k] /= lb;
  return prjDot(a, b);
}

double VEC_COS_ANGLE_DBL(double* a, double* b, const double* tol) {
  const double la = std::sqrt(prjDot(a, a)), lb = std::sqrt(prjDot(b, b));
  if (la <= *tol || lb <= *tol) return 0.0;
  for (int k = 0; k < 3; ++k) a[k] /= la, b[k] /= lb;
  return prjDot(a, b);
}

void SURFACE_LINE_SAMPLE(const int32_t* surface, const float* start, const float* end, int* count,
                         const float* angleTol, const float* lengthTol, float* points, int* written, float* startDir,
                         float* endDir, int* status) {
  *status = 0;
  // The default is written back to the caller's count; the number of points really used goes to
  // written. The points buffer needs room for 100 records, as refinement can reach that many.
  if (*count <= 0) *count = 10;
  int c = std::min(*count, 100);
  const float du = end[0] - start[0], dv = end[1] - start[1];
  for (;;) {
    *written = c;
    const float step = 1.0f / static_cast<float>(c - 1);
    bool smooth = true;
    for (int i = 0; i < c && smooth; ++i) {
      const float f = static_cast<float>(i) * step;
      const float u = start[0] + f * du, v = start[1] + f * dv;
      const bool endPoint = i == 0 || i == c - 1;
      const int order = endPoint ? 1 : 0;
      float r[12];
      int st = 0;
      SGM_SURFACE_EVALUATE(surface, &u, &v, &order, r, &st);
      for (int k = 0; k < 3; ++k) points[3 * i + k] = r[k];
      if (endPoint) {
        float* dir = i == 0 ? startDir : endDir;
        // Chain rule: the direction of the image is the u and v derivatives weighted by the
        // parameter line's du and dv.
        for (int k = 0; k < 3; ++k) dir[k] = r[6 + k] * du + r[9 + k] * dv;
        const float len = std::sqrt(prjDot(dir, dir));
        if (len == 0.0f) {
          *status = 1;
          return;
        }
        for (int k = 0; k < 3; ++k) dir[k] /= len;
      }
      // A turn needs two chords, hence the third point. At 100 points the test is dropped, which
      // ends the refinement.
      if (c < 100 && i >= 2) {
        float prev[3], chord[3];
        for (int k = 0; k < 3; ++k) {
          prev[k] = points[3 * (i - 1) + k] - points[3 * (i - 2) + k];
          chord[k] = points[3 * i + k] - points[3 * (i - 1) + k];
        }
        // The tolerance applies to 1 - cos, not to an angle: 0.01 allows about 8 degrees. A chord
        // no longer than lengthTol gives cos 0 and so counts as a full turn for tolerances below
        // 1.
        if (std::fabs(VEC_COS_ANGLE(prev, chord, lengthTol) - 1.0f) > *angleTol) smooth = false;
      }
    }
    if (smooth) return;
    // Grows by about half and samples again from the start: 10, 15, 23, 35 and so on.
    c = std::min(2 * c - c / 2, 100);
  }
}
