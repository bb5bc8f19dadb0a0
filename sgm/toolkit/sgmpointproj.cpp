/*
 * Drops a point perpendicularly onto a plane or a line, in single precision and without a failure
 * status.
 */
#include "sgm/toolkit/sgmpointproj.h"

#include <algorithm>
#include <cmath>

void PrjPt2Pln(const float* point, const float* plane, float* projected) {
  // The signed distance is complete before anything is written, so projected may be the same array
  // as point.
  const float e = plane[0] * point[0] + plane[1] * point[1] + plane[2] * point[2] - plane[3];
  for (int k = 0; k < 3; ++k) projected[k] = point[k] - e * plane[k];
}

void PrjPt2Vec(const float* point, const float* linePoint, const float* direction, float* projected, float* distance) {
  // The floor keeps a zero direction from dividing by zero; the foot is then linePoint.
  const float m = std::max(
      std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]), 1e-12f);
  const float w[3] = {direction[0] / m, direction[1] / m, direction[2] / m};
  float k = 0.0f;
  for (int c = 0; c < 3; ++c) k += (point[c] - linePoint[c]) * w[c];
  float q[3];
  for (int c = 0; c < 3; ++c) q[c] = linePoint[c] + k * w[c];
  *distance = std::sqrt((point[0] - q[0]) * (point[0] - q[0]) + (point[1] - q[1]) * (point[1] - q[1]) +
                        (point[2] - q[2]) * (point[2] - q[2]));
  // Copied last, since the distance still needs point if both share an array.
  std::copy(q, q + 3, projected);
}
