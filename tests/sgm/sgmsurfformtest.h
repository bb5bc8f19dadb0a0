// Helpers of the surface and solid form tests: form data built from
// integers and reals, and central-difference checks of evaluators.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <vector>

namespace sgmformtest {

struct Words {
  std::vector<int32_t> w;
  Words& i(std::initializer_list<int32_t> r) {
    w.insert(w.end(), r.begin(), r.end());
    return *this;
  }
  Words& f(std::initializer_list<double> r) {
    for (double d : r) fl(d);
    return *this;
  }
  Words& fl(double d) {
    const float x = static_cast<float>(d);
    int32_t k;
    std::memcpy(&k, &x, 4);
    w.push_back(k);
    return *this;
  }
  Words& words(const std::vector<int32_t>& r) {
    w.insert(w.end(), r.begin(), r.end());
    return *this;
  }
  int size() const { return static_cast<int>(w.size()); }
  const int32_t* data() const { return w.data(); }
};

// Evaluates the 21-double surface record at (u, v) with order 3.
using SurfaceFn = std::function<void(double, double, double*)>;

inline void expectVec(const double* got, const double* want, double tol, const char* what) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], tol) << what << " component " << c;
}

// The first and second derivatives of a record against central
// differences of the point and of the first derivatives, and the normal
// against their cross product.
inline void expectSurfaceDifferences(const SurfaceFn& eval, double u, double v, double tol = 1e-5) {
  const double h = 1e-5;
  double r[21], a[21], b[21], c[21], d[21];
  eval(u, v, r);
  eval(u + h, v, a), eval(u - h, v, b), eval(u, v + h, c), eval(u, v - h, d);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(r[6 + k], (a[k] - b[k]) / (2 * h), tol) << "Pu at " << u << "," << v;
    EXPECT_NEAR(r[9 + k], (c[k] - d[k]) / (2 * h), tol) << "Pv at " << u << "," << v;
    EXPECT_NEAR(r[12 + k], (a[6 + k] - b[6 + k]) / (2 * h), tol) << "Puu at " << u << "," << v;
    EXPECT_NEAR(r[15 + k], (c[9 + k] - d[9 + k]) / (2 * h), tol) << "Pvv at " << u << "," << v;
    EXPECT_NEAR(r[18 + k], (c[6 + k] - d[6 + k]) / (2 * h), tol) << "Puv at " << u << "," << v;
  }
  const double n[3] = {r[7] * r[11] - r[8] * r[10], r[8] * r[9] - r[6] * r[11], r[6] * r[10] - r[7] * r[9]};
  expectVec(r + 3, n, 1e-9 * (1 + std::fabs(n[0]) + std::fabs(n[1]) + std::fabs(n[2])), "normal");
}

}  // namespace sgmformtest
