// Patch extraction from bicubic Hermite grids.
#include "geom/eval/sgmbicubicldp.h"

#include <cstring>

#include "geom/eval/sgmsurface.h"
#include "geom/math/sgmvecdbl.h"

namespace {

constexpr int kLdpKind = 5;

float ldpReal(const int32_t* blob, long long word) {
  float f;
  std::memcpy(&f, blob + word, sizeof f);
  return f;
}

// Coefficients of t^3, t^2, t, 1 of the Hermite functions of the start
// value, end value, start slope and end slope.
constexpr double kLdpHermite[4][4] = {{2, -3, 0, 1}, {-2, 3, 0, 0}, {1, -2, 1, 0}, {1, -1, 0, 0}};

// g (row by row, rows in v, columns in u) to power form: C = M^T G M, value
// 4 a + b the coefficient of v^a u^b.
void ldpToPower(double* g) {
  double gm[4][4] = {}, c[4][4] = {};
  for (int r = 0; r < 4; ++r)
    for (int e = 0; e < 4; ++e)
      for (int q = 0; q < 4; ++q) gm[r][e] += g[4 * r + q] * kLdpHermite[q][e];
  for (int f = 0; f < 4; ++f)
    for (int e = 0; e < 4; ++e)
      for (int r = 0; r < 4; ++r) c[f][e] += kLdpHermite[r][f] * gm[r][e];
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) g[4 * a + b] = c[3 - a][3 - b];
}

}  // namespace

int BiCubicSfLdp(int convert, const int32_t* blob, int k, double* out) {
  if (blob[0] != SGM_SURFACE_FORM_PATCH_NETWORK) return 1;
  const int hl = blob[5];
  if (blob[hl - 1] != kLdpKind) return 1;
  const long long A = blob[hl], B = blob[hl + 1];
  if (A < 2 || B < 2 || k < 1 || k > (A - 1) * (B - 1)) return 1;
  const long long d0 = (A + B + hl + 103) / 2;
  const long long e1 = 2 * (d0 + 3 * A * B);
  const long long S = 2 * (A - 1) * B + 2 * A * (B - 1) + 4 * (A - 1) * (B - 1);
  const long long r = (k - 1) / (A - 1), i = k - r * (A - 1);  // patch row (0-based), column (1-based)
  const char* bytes = reinterpret_cast<const char*>(blob);
  const char fill = 0;
  // Grid points of the corners: (column, row) 0-based.
  const long long corner[4][2] = {{i - 1, r}, {i, r}, {i - 1, r + 1}, {i, r + 1}};
  for (int c = 0; c < 3; ++c) {
    double* g = out + 16 * c;
    double p[4];
    for (int q = 0; q < 4; ++q) {
      const long long j = corner[q][1] * A + corner[q][0];
      SgmStrAssignPadded(reinterpret_cast<char*>(&p[q]), 8, bytes + 8 * (d0 - 3 + 3 * j + c), 8, &fill);
    }
    // Value n (1-based) of the coordinate's block.
    const long long block = e1 + c * S;
    auto value = [&](long long n) { return static_cast<double>(ldpReal(blob, block + n - 1)); };
    const long long su0 = r * (A - 1) + i, su1 = (r + 1) * (A - 1) + i;  // lower and upper u-segments
    const long long vOff = 2 * (A - 1) * B;
    const long long tv0 = (i - 1) * (B - 1) + r + 1, tv1 = i * (B - 1) + r + 1;  // left and right v-segments
    const long long tw = vOff + 2 * A * (B - 1) + 4 * (A - 1) * r;
    const double G[16] = {p[0],
                          p[1],
                          value(2 * su0 - 1),
                          value(2 * su0),
                          p[2],
                          p[3],
                          value(2 * su1 - 1),
                          value(2 * su1),
                          value(vOff + 2 * tv0 - 1),
                          value(vOff + 2 * tv1 - 1),
                          value(tw + 2 * i - 1),
                          value(tw + 2 * i),
                          value(vOff + 2 * tv0),
                          value(vOff + 2 * tv1),
                          value(tw + 2 * (A - 1) + 2 * i - 1),
                          value(tw + 2 * (A - 1) + 2 * i)};
    std::memcpy(g, G, sizeof G);
    if (convert != 0) ldpToPower(g);
  }
  return 0;
}

int SgmCopyNameField(int convert, const int32_t* blob, int k, double* out) {
  return BiCubicSfLdp(convert, blob, k, out);
}
