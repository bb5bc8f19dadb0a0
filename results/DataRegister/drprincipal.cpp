#include "results/DataRegister/drprincipal.h"

#include <cmath>

#include "results/DataRegister/drsingle.h"

namespace {

constexpr double prTiny = 1e-15;
constexpr int prMaxSweeps = 100;

// Cyclic Jacobi rotations of the n x n matrix a (double, by rows); rot
// (single, by rows) when not null receives the rotations applied to the
// identity. A pair is rotated so that the larger diagonal entry comes first,
// so the diagonal ends in descending order.
template <int N>
void prJacobi(double (&a)[N][N], float* rot) {
  constexpr int n = N;
  double big = prTiny;
  for (int i = 0; i < n; ++i) big = std::fmax(big, std::fabs(a[i][i]));
  const double t = prTiny * big, t2 = t * t;
  if (rot)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) rot[i * n + j] = i == j ? 1.0f : 0.0f;
  for (int sweep = 0; sweep < prMaxSweeps; ++sweep) {
    bool rotated = false;
    for (int i = 0; i < n - 1; ++i) {
      for (int j = i + 1; j < n; ++j) {
        const double u = 0.5 * (a[i][j] + a[j][i]), d = a[i][i] - a[j][j];
        const double w = 4.0 * u * u + d * d;
        if (w < t2) continue;
        const double v = std::sqrt(w);
        double c, s;
        if (d >= 0.0) {
          if (std::fabs(u) < t) continue;
          c = std::sqrt((v + d) / (2.0 * v));
          if (c < prTiny) continue;
          s = u / (c * v);
          if (std::fabs(s) < prTiny) continue;
        } else {
          s = std::sqrt((v - d) / (2.0 * v));
          if (u < 0.0) s = -s;
          if (std::fabs(s) < prTiny) continue;
          c = u / (s * v);
        }
        rotated = true;
        for (int k = 0; k < n; ++k) {
          const double ri = a[i][k], rj = a[j][k];
          a[i][k] = c * ri + s * rj;
          a[j][k] = c * rj - s * ri;
        }
        for (int k = 0; k < n; ++k) {
          const double ci = a[k][i], cj = a[k][j];
          a[k][i] = c * ci + s * cj;
          a[k][j] = c * cj - s * ci;
        }
        if (rot)
          for (int k = 0; k < n; ++k) {
            const double ri = rot[i * n + k], rj = rot[j * n + k];
            rot[i * n + k] = static_cast<float>(c * ri + s * rj);
            rot[j * n + k] = static_cast<float>(c * rj - s * ri);
          }
      }
    }
    if (!rotated) return;
  }
}

void prTensorMatrix(const float t[6], double (&a)[3][3]) {
  a[0][0] = t[0], a[1][1] = t[1], a[2][2] = t[2];
  a[0][1] = a[1][0] = t[3];
  a[1][2] = a[2][1] = t[4];
  a[0][2] = a[2][0] = t[5];
}

// The real 2n x 2n matrix [[A, -B], [B, A]] of the Hermitian n x n matrix
// A + iB of a complex tensor (pairs at tensor[2k], tensor[2k + 1]).
template <int N>
void prHermitianBlocks(const float* tensor, int n, double (&m)[N][N]) {
  // Component index of (row, column) in the tensor; diagonal first.
  static const int index3[3][3] = {{0, 3, 5}, {3, 1, 4}, {5, 4, 2}};
  static const int index2[2][2] = {{0, 3}, {3, 1}};
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const int k = n == 3 ? index3[r][c] : index2[r][c];
      const double re = tensor[2 * k];
      // Imaginary part of H(r, c): the stored one above the diagonal, its
      // negative below; the diagonal's cancels in the rotations' averaging.
      const double im = r <= c ? tensor[2 * k + 1] : -tensor[2 * k + 1];
      m[r][c] = m[r + n][c + n] = re;
      m[r][c + n] = -im;
      m[r + n][c] = im;
    }
  }
}

// Values at every second position of the 2n x 2n problem; direction k from
// the row of its value, real parts in its first n entries, imaginary parts in
// the next n.
template <int N>
void prHermitianResults(int n, double (&m)[N][N], const float* rot, DrComplex* values, DrComplex* directions,
                        int stride) {
  for (int k = 0; k < n; ++k) {
    const int p = 2 * k;
    values[k] = DrComplex(DrSingle(m[p][p]), 0.0f);
    if (!directions) continue;
    for (int c = 0; c < stride; ++c)
      directions[stride * k + c] =
          c < n ? DrComplex(rot[p * 2 * n + c], rot[p * 2 * n + c + n]) : DrComplex(0.0f, 0.0f);
  }
}

// The Mohr circle of the in-plane tensor: centre plus and minus radius.
inline void prMohr(const float* tensor, float* values) {
  const double centre = 0.5 * (double(tensor[0]) + tensor[1]);
  const double x = tensor[0] - centre, y = tensor[3];
  const double radius = std::sqrt(x * x + y * y);
  values[0] = DrSingle(centre + radius);
  values[1] = DrSingle(centre - radius);
}

template <int N>
void prJacobiFloat(const float* matrix, float* values, float* rotation) {
  double a[N][N];
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) a[i][j] = matrix[N * i + j];
  prJacobi(a, rotation);
  for (int k = 0; k < N; ++k) values[k] = DrSingle(a[k][k]);
}

}  // namespace

void MathJacobi3(const float matrix[9], float values[3], float rotation[9]) {
  prJacobiFloat<3>(matrix, values, rotation);
}

void MathJacobiN(const float* matrix, int n, float* values, float* rotation) {
  if (n < 1 || n > 6) return;
  switch (n) {
    case 1:
      return prJacobiFloat<1>(matrix, values, rotation);
    case 2:
      return prJacobiFloat<2>(matrix, values, rotation);
    case 3:
      return prJacobiFloat<3>(matrix, values, rotation);
    case 4:
      return prJacobiFloat<4>(matrix, values, rotation);
    case 5:
      return prJacobiFloat<5>(matrix, values, rotation);
    default:
      return prJacobiFloat<6>(matrix, values, rotation);
  }
}

void MathPrincipal2D(const float tensor[6], float values[3], float directions[9]) {
  prMohr(tensor, values);
  values[2] = tensor[2];
  if (!directions) return;
  const double centre = 0.5 * (double(tensor[0]) + tensor[1]);
  const double x = tensor[0] - centre, y = tensor[3];
  constexpr double flat = 1.1102230246251564e-13;
  const double angle = std::fabs(x) < flat && std::fabs(y) < flat ? 0.0 : 0.5 * std::atan2(y, x);
  const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
  const float d[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
  for (int k = 0; k < 9; ++k) directions[k] = d[k];
}

void MathPrincipal3D(const float tensor[6], float values[3], float directions[9]) {
  double a[3][3];
  prTensorMatrix(tensor, a);
  prJacobi(a, directions);
  for (int k = 0; k < 3; ++k) values[k] = DrSingle(a[k][k]);
}

void MathPrincipalMatrix3(const float matrix[9], float values[3], float directions[9]) {
  MathJacobi3(matrix, values, directions);
}

void MathPrincipal3DComplex(const float tensor[12], DrComplex values[3], DrComplex directions[9]) {
  double m[6][6];
  prHermitianBlocks(tensor, 3, m);
  float rot[36];
  prJacobi(m, directions ? rot : nullptr);
  prHermitianResults(3, m, rot, values, directions, 3);
}

void MathPrincipal2DComplex(const float tensor[12], DrComplex values[2], DrComplex directions[6]) {
  double m[4][4];
  prHermitianBlocks(tensor, 2, m);
  float rot[16];
  prJacobi(m, directions ? rot : nullptr);
  prHermitianResults(2, m, rot, values, directions, 3);
}

void MathPrincipal2DValues(const float* tensor, int isComplex, float values[2], float imaginary[2]) {
  if (!isComplex) return prMohr(tensor, values);
  DrComplex v[2];
  MathPrincipal2DComplex(tensor, v, nullptr);
  for (int k = 0; k < 2; ++k) {
    values[k] = v[k].re;
    if (imaginary) imaginary[k] = v[k].im;
  }
}

void MathPrincipal3DValues(const float* tensor, int isComplex, float values[3], float imaginary[3]) {
  if (!isComplex) {
    MathPrincipal3D(tensor, values, nullptr);
    return;
  }
  DrComplex v[3];
  MathPrincipal3DComplex(tensor, v, nullptr);
  for (int k = 0; k < 3; ++k) {
    values[k] = v[k].re;
    if (imaginary) imaginary[k] = v[k].im;
  }
}
