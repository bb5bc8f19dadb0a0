#include "results/DataRegister/drprincipal.h"

#include <cmath>
#include <utility>

namespace {

// Cyclic Jacobi rotations on a symmetric 3x3 matrix in double precision:
// a becomes diagonal, v holds the eigenvectors as columns.
void prJacobi(double a[3][3], double v[3][3]) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) v[i][j] = i == j ? 1.0 : 0.0;
  for (int sweep = 0; sweep < 50; ++sweep) {
    const double off = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
    const double diag = std::fabs(a[0][0]) + std::fabs(a[1][1]) + std::fabs(a[2][2]);
    if (off == 0.0 || off <= 1e-15 * diag) return;
    for (int p = 0; p < 2; ++p) {
      for (int q = p + 1; q < 3; ++q) {
        if (a[p][q] == 0.0) continue;
        const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        for (int k = 0; k < 3; ++k) {
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < 3; ++k) {
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (int k = 0; k < 3; ++k) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
    }
  }
}

void prSymmetric(double a[3][3], double values[3], float directions[9]) {
  double v[3][3];
  prJacobi(a, v);
  int order[3] = {0, 1, 2};
  for (int i = 0; i < 2; ++i)
    for (int j = i + 1; j < 3; ++j)
      if (a[order[j]][order[j]] > a[order[i]][order[i]]) std::swap(order[i], order[j]);
  for (int k = 0; k < 3; ++k) values[k] = a[order[k]][order[k]];
  if (!directions) return;
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c) directions[3 * k + c] = static_cast<float>(v[c][order[k]]);
  // Right-handed: the third direction is the cross product of the first two.
  const float* d = directions;
  const float cross[3] = {d[1] * d[5] - d[2] * d[4], d[2] * d[3] - d[0] * d[5], d[0] * d[4] - d[1] * d[3]};
  if (cross[0] * d[6] + cross[1] * d[7] + cross[2] * d[8] < 0)
    for (int c = 6; c < 9; ++c) directions[c] = -directions[c];
}

}  // namespace

void MathPrincipal2D(const float tensor[6], float values[3], float directions[9]) {
  const double xx = tensor[0], yy = tensor[1], xy = tensor[3];
  const double centre = 0.5 * (xx + yy);
  const double radius = std::hypot(0.5 * (xx - yy), xy);
  values[0] = static_cast<float>(centre + radius);
  values[1] = static_cast<float>(centre - radius);
  values[2] = tensor[2];
  if (!directions) return;
  const double angle = 0.5 * std::atan2(2.0 * xy, xx - yy);
  const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
  const float d[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
  for (int k = 0; k < 9; ++k) directions[k] = d[k];
}

void MathPrincipal3D(const float tensor[6], float values[3], float directions[9]) {
  double a[3][3] = {
      {tensor[0], tensor[3], tensor[5]}, {tensor[3], tensor[1], tensor[4]}, {tensor[5], tensor[4], tensor[2]}};
  double v[3];
  prSymmetric(a, v, directions);
  for (int k = 0; k < 3; ++k) values[k] = static_cast<float>(v[k]);
}

void MathPrincipalMatrix3(const float matrix[9], float values[3], float directions[9]) {
  double a[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = 0.5 * (static_cast<double>(matrix[3 * i + j]) + matrix[3 * j + i]);
  double v[3];
  prSymmetric(a, v, directions);
  for (int k = 0; k < 3; ++k) values[k] = static_cast<float>(v[k]);
}
