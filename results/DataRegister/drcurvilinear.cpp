/*
 * Turns vectors from a curvilinear basis into rectangular components in place. For each point it
 * fills a matrix whose columns are the local directions there, and the product with the vector
 * gives the result.
 */
#include "results/DataRegister/drcurvilinear.h"

#include <cmath>

#include "geom/math/mathvec.h"

namespace {

constexpr float drCurvDegree = 0.017453292f;

}  // namespace

void MathCurvilinearVectorsToRect(const float* points, const int* type, const int* n, float* vectors) {
  if (*type != 2 && *type != 3) return;
  const int three = 3, one = 1;
  for (int i = 0; i < *n; ++i) {
    const float* p = points + 3 * static_cast<long>(i);
    float* v = vectors + 3 * static_cast<long>(i);
    // Row-major; column k is the k-th basis direction at the point.
    float m[9] = {};
    // The radius p[0] is not read: the basis depends on the angles alone.
    const float t = p[1] * drCurvDegree;
    if (*type == 2) {
      const float c = std::cos(t), s = std::sin(t);
      m[0] = c, m[1] = -s;
      m[3] = s, m[4] = c;
      m[8] = 1.0f;
    } else {
      const float f = p[2] * drCurvDegree;
      const float st = std::sin(t), ct = std::cos(t), sf = std::sin(f), cf = std::cos(f);
      m[0] = cf * st, m[1] = cf * ct, m[2] = -sf;
      m[3] = sf * st, m[4] = sf * ct, m[5] = cf;
      m[6] = ct, m[7] = -st, m[8] = 0.0f;
    }
    // The product overwrites v, so its input must be a copy.
    const float copy[3] = {v[0], v[1], v[2]};
    MATH_MAT_MULT(m, copy, v, &three, &three, &one);
  }
}
