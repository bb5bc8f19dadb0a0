/*
 * Rewrites vectors in place from frame components to global ones. LBC_VEC_LOCAL_TO_GLOBAL reads
 * the frame once, then expresses each point in the frame's axes and gets the unit directions there
 * from frameVecLocalBasis. The components are summed along those directions, then along the axes.
 * No state is kept between calls.
 */
#include "db/fem/coord/dbframevec.h"

#include <cmath>

#include "db/fem/coord/dbcoord.h"

namespace {

// Unit directions (rows) of a curvilinear frame of the given type at a point
// whose local rectangular coordinates are p, in the frame's own axes.
void frameVecLocalBasis(int type, const double p[3], double e[3][3]) {
  // Types other than 2 and 3 keep this identity, so their components already lie along the axes.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[i][j] = i == j ? 1.0 : 0.0;
  if (type == 2) {
    const double r = std::sqrt(p[0] * p[0] + p[1] * p[1]);
    // On the axis the angle is taken as 0. At local (0, 2, 0) it is 90 degrees, giving radial (0,
    // 1, 0) and tangential (-1, 0, 0).
    const double t = r > 0.0 ? std::atan2(p[1], p[0]) : 0.0;
    const double c = std::cos(t), s = std::sin(t);
    const double basis[3][3] = {{c, s, 0.0}, {-s, c, 0.0}, {0.0, 0.0, 1.0}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) e[i][j] = basis[i][j];
  } else if (type == 3) {
    const double rxy = std::sqrt(p[0] * p[0] + p[1] * p[1]);
    const double r = std::sqrt(rxy * rxy + p[2] * p[2]);
    // At the origin both angles are 0, so the radial direction is the third axis.
    const double theta = r > 0.0 ? std::atan2(rxy, p[2]) : 0.0;
    const double phi = rxy > 0.0 ? std::atan2(p[1], p[0]) : 0.0;
    const double st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
    const double basis[3][3] = {{st * cp, st * sp, ct}, {ct * cp, ct * sp, -st}, {-sp, cp, 0.0}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) e[i][j] = basis[i][j];
  }
}

}  // namespace

int LBC_VEC_LOCAL_TO_GLOBAL(const int* frameId, const int* n, const float* xyz, float* vec) {
  if (*frameId == 0 || *n <= 0) return 0;
  int label = 0, id = 0, type = 0;
  float origin[3], axes[9];
  // The frame is read by label, so the id is translated first.
  if (DbFGetCoordFrameLabel(*frameId, &label) != 0) return -1;
  if (DbFGetCoordinateFrame(label, &id, &type, origin, axes) != 0) return -1;
  for (int i = 0; i < *n; ++i) {
    const float* point = xyz + 3 * static_cast<long>(i);
    float* v = vec + 3 * static_cast<long>(i);
    double local[3];
    for (int a = 0; a < 3; ++a) {
      local[a] = 0.0;
      for (int c = 0; c < 3; ++c) local[a] += static_cast<double>(axes[3 * a + c]) * (point[c] - origin[c]);
    }
    double e[3][3];
    frameVecLocalBasis(type, local, e);
    // Components along the frame's own axes, then along the global axes.
    double own[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < 3; ++k)
      for (int a = 0; a < 3; ++a) own[a] += v[k] * e[k][a];
    for (int c = 0; c < 3; ++c) {
      double g = 0.0;
      for (int a = 0; a < 3; ++a) g += own[a] * axes[3 * a + c];
      // own already holds all three components, so v can be overwritten.
      v[c] = static_cast<float>(g);
    }
  }
  return 0;
}
