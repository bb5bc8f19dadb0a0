// Vectors at points of a curvilinear coordinate frame.
#include "results/DataRegister/drcoordmath.h"

#include <cmath>

namespace {

// Radians per degree, pi / 180: the points carry their angles in degrees while std::cos and
// std::sin take radians.
constexpr double kDrDegree = 0.017453292519943295;

}  // namespace

void MathCurvilinearVectorsToRect(const float* points, int type, int n, float* vectors) {
  if (type != 2 && type != 3) return;
  for (int i = 0; i < n; ++i) {
    const float* p = points + 3 * static_cast<long>(i);
    float* v = vectors + 3 * static_cast<long>(i);
    double e1[3], e2[3], e3[3];
    const double t = p[1] * kDrDegree;
    if (type == 2) {
      e1[0] = std::cos(t), e1[1] = std::sin(t), e1[2] = 0.0;
      e2[0] = -std::sin(t), e2[1] = std::cos(t), e2[2] = 0.0;
      e3[0] = 0.0, e3[1] = 0.0, e3[2] = 1.0;
    } else {
      const double f = p[2] * kDrDegree;
      e1[0] = std::sin(t) * std::cos(f), e1[1] = std::sin(t) * std::sin(f), e1[2] = std::cos(t);
      e2[0] = std::cos(t) * std::cos(f), e2[1] = std::cos(t) * std::sin(f), e2[2] = -std::sin(t);
      e3[0] = -std::sin(f), e3[1] = std::cos(f), e3[2] = 0.0;
    }
    // The components are read out first because v is overwritten in place. Each one weights its
    // own basis vector: for type 2 at theta 90, (1, 0, 0) picks e1 = (0, 1, 0), so a radial unit
    // vector comes out along y.
    const double a = v[0], b = v[1], c = v[2];
    for (int k = 0; k < 3; ++k) v[k] = static_cast<float>(a * e1[k] + b * e2[k] + c * e3[k]);
  }
}
