// Projection of a point onto a surface along a direction.
#include "sgm/sgmprojdir.h"

#include <cmath>

#include "sgm/sgmsurface.h"

namespace {

constexpr int projDirMaxSteps = 60;
// A converged u of 1.00005 is accepted and clamped to 1, while 1.0002 counts as a miss.
constexpr double projDirDomainSlack = 1e-4;

double projDirDet(const double a[3], const double b[3], const double c[3]) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

}  // namespace

// Solves three equations for the unknowns u, v and t, working on double copies. The caller's u, v
// and result are written only after convergence, so each failure return leaves them as they were.
int SgmProjectPointOnSurface(const float* point, const float* direction, const int32_t* blob, float* u, float* v,
                             float* result) {
  const double p[3] = {point[0], point[1], point[2]};
  const double d[3] = {direction[0], direction[1], direction[2]};
  const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  // Written as a negated comparison so that a NaN direction is refused too.
  if (!(dd > 1e-24)) return 1;
  double uu = *u, vv = *v;
  if (*u == -1.0f || *v == -1.0f) {
    float fu = -1.0f, fv = -1.0f, near[12];
    SGM_NEAREST_POINT_ON_SURFACE(point, blob, &fu, &fv, near);
    uu = fu, vv = fv;
  }
  double r[SGM_SURFACE_RESULT_DOUBLES];
  int status = 0;
  SrfevlDbl(blob, uu, vv, 1, r, &status);
  if (status == 1) return 1;
  // The first t is the foot of the start point on the line, measured in multiples of the
  // direction's length, not as a distance.
  double t = ((r[0] - p[0]) * d[0] + (r[1] - p[1]) * d[1] + (r[2] - p[2]) * d[2]) / dd;
  const double scale = 1.0 + std::fabs(p[0]) + std::fabs(p[1]) + std::fabs(p[2]);
  // Grows with the coordinates: for the point (100, 200, 300) the scale is 601 and the tolerance
  // about 0.0006.
  const double tolerance = 1e-6 * scale;
  for (int step = 0; step < projDirMaxSteps; ++step) {
    double f[3];
    for (int c = 0; c < 3; ++c) f[c] = r[c] - p[c] - t * d[c];
    if (std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]) <= tolerance) {
      if (t < -tolerance || uu < -projDirDomainSlack || uu > 1.0 + projDirDomainSlack || vv < -projDirDomainSlack ||
          vv > 1.0 + projDirDomainSlack)
        return 1;
      *u = static_cast<float>(uu < 0.0 ? 0.0 : uu > 1.0 ? 1.0 : uu);
      *v = static_cast<float>(vv < 0.0 ? 0.0 : vv > 1.0 ? 1.0 : vv);
      for (int c = 0; c < 3; ++c) result[c] = static_cast<float>(r[c]);
      return 0;
    }
    // Columns dS/du, dS/dv, -d; Cramer's rule for the step.
    const double* su = r + 6;
    const double* sv = r + 9;
    const double nd[3] = {-d[0], -d[1], -d[2]};
    const double det = projDirDet(su, sv, nd);
    // The determinant vanishes when the direction lies in the tangent plane or the two surface
    // derivatives are parallel; no step can then be computed.
    if (std::fabs(det) < 1e-30) return 1;
    const double mf[3] = {-f[0], -f[1], -f[2]};
    uu += projDirDet(mf, sv, nd) / det;
    vv += projDirDet(su, mf, nd) / det;
    t += projDirDet(su, sv, mf) / det;
    // Parameters this far outside the unit square mean the steps are diverging.
    if (!std::isfinite(uu) || !std::isfinite(vv) || std::fabs(uu) > 10.0 || std::fabs(vv) > 10.0) return 1;
    SrfevlDbl(blob, uu, vv, 1, r, &status);
    if (status == 1) return 1;
  }
  return 1;
}
