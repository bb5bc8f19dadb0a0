/*
 * Converts coordinates in place by making them rectangular first and then rotating them with the
 * matrix. Points and vectors share one loop, in which a null origin marks vectors.
 */
#include "results/DataRegister/drframeglobal.h"

#include <cmath>

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

void frameToRect(int type, const float* in, double out[3]) {
  const double a = in[0], b = in[1], c = in[2];
  if (type == 2) {
    // Radius 2, angle 90 and height 5 give (0, 2, 5).
    out[0] = a * std::cos(b * kDegree);
    out[1] = a * std::sin(b * kDegree);
    out[2] = c;
  } else if (type == 3) {
    const double st = std::sin(b * kDegree), ct = std::cos(b * kDegree);
    out[0] = a * st * std::cos(c * kDegree);
    out[1] = a * st * std::sin(c * kDegree);
    out[2] = a * ct;
  } else {
    out[0] = a, out[1] = b, out[2] = c;
  }
}

void frameToGlobal(float* values, const float* origin, const float matrix[9], int type, int count) {
  for (int n = 0; n < count; ++n) {
    float* v = values + 3 * n;
    // Holds all three coordinates before v is overwritten, as each global component needs all of
    // them.
    double r[3];
    frameToRect(type, v, r);
    for (int c = 0; c < 3; ++c) {
      // Sums column c over the rows, which are the frame's axis directions.
      const double g = r[0] * matrix[c] + r[1] * matrix[3 + c] + r[2] * matrix[6 + c];
      v[c] = static_cast<float>(origin ? origin[c] + g : g);
    }
  }
}

}  // namespace

void DrFrameToGlobalPoints(float* points, const float origin[3], const float matrix[9], int type, int count) {
  frameToGlobal(points, origin, matrix, type, count);
}

void DrFrameToGlobalVectors(float* vectors, const float matrix[9], int type, int count) {
  frameToGlobal(vectors, nullptr, matrix, type, count);
}
