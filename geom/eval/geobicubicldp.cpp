// Patch extraction from bicubic Hermite grids.
#include "geom/eval/geobicubicldp.h"

#include <algorithm>
#include <cstring>

#include "geom/eval/geosurface.h"
#include "geom/math/geovecdbl.h"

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
  if (blob[0] != SGM_SURFACE_FORM_PATCH_NETWORK || !SgmSurfaceFormDataFits(blob)) return 1;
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

namespace {

// The power form of patch k (BiCubicSfLdp's converted output). Evaluations run along lines of a
// patch: each thread keeps the last patch's form with the Hermite values it was made from, and
// converts again only when the values read differ.
bool ldpPowerForm(const int32_t* blob, int k, double* out) {
  thread_local double held[48], power[48];
  thread_local bool kept = false;
  double g[48];
  if (BiCubicSfLdp(0, blob, k, g) != 0) return false;
  if (!kept || std::memcmp(g, held, sizeof g) != 0) {
    std::memcpy(held, g, sizeof g);
    std::memcpy(power, g, sizeof g);
    for (int c = 0; c < 3; ++c) ldpToPower(power + 16 * c);
    kept = true;
  }
  std::memcpy(out, power, sizeof power);
  return true;
}

}  // namespace

void SrfevlDblBicubicGrid(const int32_t* blob, double u, double v, int order, double* out, int* status) {
  *status = 1;
  if (blob[0] != SGM_SURFACE_FORM_PATCH_NETWORK || !SgmSurfaceFormDataFits(blob)) return;
  const int hl = blob[5];
  if (blob[hl - 1] != kLdpKind) return;
  const int A = blob[hl], B = blob[hl + 1];
  if (A < 2 || B < 2) return;
  const int32_t* uk = blob + hl + 2;
  const int32_t* vk = uk + A;
  // The span of a value among n increasing parameters (0-based, first).
  auto span = [](const int32_t* k, int n, double x, double* local, double* width) {
    int i = 0;
    while (i < n - 2 && x > ldpReal(k, i + 1)) ++i;
    const double a = ldpReal(k, i), b = ldpReal(k, i + 1);
    *width = b - a;
    *local = *width > 0.0 ? (x - a) / *width : 0.0;
    return i;
  };
  double s = 0.0, t = 0.0, wu = 0.0, wv = 0.0;
  const int i = span(uk, A, std::clamp(u, 0.0, 1.0), &s, &wu);
  const int j = span(vk, B, std::clamp(v, 0.0, 1.0), &t, &wv);
  if (!(wu > 1e-20) || !(wv > 1e-20)) return;
  double c[48];
  if (!ldpPowerForm(blob, j * (A - 1) + i + 1, c)) return;
  // Powers and their derivatives: p[d][e] = d-th derivative of x^e.
  auto powers = [](double x, double p[3][4]) {
    p[0][0] = 1, p[0][1] = x, p[0][2] = x * x, p[0][3] = x * x * x;
    p[1][0] = 0, p[1][1] = 1, p[1][2] = 2 * x, p[1][3] = 3 * x * x;
    p[2][0] = 0, p[2][1] = 0, p[2][2] = 2, p[2][3] = 6 * x;
  };
  double ps[3][4], pt[3][4];
  powers(s, ps), powers(t, pt);
  // Derivative pairs (by s, by t) of the record's vectors 0, 2 .. 6.
  static constexpr int kDs[6] = {0, 1, 0, 2, 0, 1}, kDt[6] = {0, 0, 1, 0, 2, 1}, kSlot[6] = {0, 2, 3, 4, 5, 6};
  std::fill(out, out + 21, 0.0);
  for (int q = 0; q < 6; ++q) {
    const double iu = 1.0 / wu, iv = 1.0 / wv;
    const double fu[3] = {1.0, iu, iu * iu}, fv[3] = {1.0, iv, iv * iv};
    const double f = fu[kDs[q]] * fv[kDt[q]];
    for (int k = 0; k < 3; ++k) {
      double sum = 0.0;
      for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) sum += c[16 * k + 4 * a + b] * pt[kDt[q]][a] * ps[kDs[q]][b];
      out[3 * kSlot[q] + k] = f * sum;
    }
  }
  const double* su = out + 6;
  const double* sv = out + 9;
  out[3] = su[1] * sv[2] - su[2] * sv[1], out[4] = su[2] * sv[0] - su[0] * sv[2],
  out[5] = su[0] * sv[1] - su[1] * sv[0];
  if (order < 3) std::fill(out + 18, out + 21, 0.0);
  if (order < 2) std::fill(out + 12, out + 18, 0.0);
  if (order < 1) std::fill(out + 3, out + 12, 0.0);
  *status = 0;
}
