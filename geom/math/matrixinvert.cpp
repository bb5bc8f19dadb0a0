#include "geom/math/matrixinvert.h"

#include <cmath>
#include <cstddef>
#include <vector>

int MatrixInvert(float* a, int n) {
  if (!a || n < 1) return 1;
  const std::size_t nn = static_cast<std::size_t>(n);
  std::vector<double> m(nn * nn);
  double scale = 0.0;
  for (std::size_t k = 0; k < nn * nn; ++k) {
    m[k] = a[k];
    scale = std::fmax(scale, std::fabs(m[k]));
  }
  if (!(scale > 0.0)) return 1;
  const double tiny = scale * 1e-13;
  auto at = [&](std::size_t i, std::size_t j) -> double& { return m[j * nn + i]; };
  std::vector<std::size_t> colSwapFrom, colSwapTo;
  for (std::size_t c = 0; c < nn; ++c) {
    std::size_t p = c;
    for (std::size_t r = c + 1; r < nn; ++r)
      if (std::fabs(at(r, c)) > std::fabs(at(p, c))) p = r;
    if (!(std::fabs(at(p, c)) > tiny)) return 1;
    if (p != c) {
      for (std::size_t j = 0; j < nn; ++j) std::swap(at(p, j), at(c, j));
      colSwapFrom.push_back(p);
      colSwapTo.push_back(c);
    }
    const double inv = 1.0 / at(c, c);
    at(c, c) = 1.0;
    for (std::size_t j = 0; j < nn; ++j) at(c, j) *= inv;
    for (std::size_t r = 0; r < nn; ++r) {
      if (r == c) continue;
      const double f = at(r, c);
      if (f == 0.0) continue;
      at(r, c) = 0.0;
      for (std::size_t j = 0; j < nn; ++j) at(r, j) -= f * at(c, j);
    }
  }
  // Undo the row exchanges as column exchanges of the inverse, last first.
  for (std::size_t k = colSwapFrom.size(); k-- > 0;)
    for (std::size_t i = 0; i < nn; ++i) std::swap(at(i, colSwapFrom[k]), at(i, colSwapTo[k]));
  for (std::size_t k = 0; k < nn * nn; ++k) a[k] = static_cast<float>(m[k]);
  return 0;
}

void MATRIX_INVERT(float* a, const int* n, double* /*work*/, int* status) {
  const int st = MatrixInvert(a, n ? *n : 0);
  if (status) *status = st;
}
