// Three-curve rational loft (type 23): rational quadratic in v through an
// edge curve at v = 0, a middle curve at v = 1/2 and an edge curve at
// v = 1, the middle weight taken from the curves at every u.
#include <algorithm>
#include <cmath>

#include "geom/eval/evrec/evsurf.h"

namespace {

double evlDot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

constexpr double kEvlBin[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};

// Derivatives 0..order of |x|^2 times the factor from those of x.
void evlSquare(const double (*x)[3], int order, double factor, double* out) {
  out[0] = factor * evlDot(x[0], x[0]);
  if (order >= 1) out[1] = factor * 2.0 * evlDot(x[0], x[1]);
  if (order >= 2) out[2] = factor * 2.0 * (evlDot(x[1], x[1]) + evlDot(x[0], x[2]));
  if (order >= 3) out[3] = factor * 2.0 * (3.0 * evlDot(x[1], x[2]) + evlDot(x[0], x[3]));
}

}  // namespace

void EvSurfType23(const EvCurvesBlock* data, EvSurfRequest R, const double uv[2], EvSurfResult* r) {
  const double u = uv[0], v = uv[1];
  const int a = EvSurfOrderU(R), b = EvSurfOrderV(R);
  // Curves a (middle), b (v = 0), c (v = 1), derivatives scaled by dt^i.
  double X[3][4][3] = {};
  for (int k = 0; k < 3; ++k) {
    EvCurveRecord* c = data->curves[k];
    EvCurveResult cr{};
    EvCurveType8(static_cast<EvPolyCurve*>(c->data), a, u * c->scale, &cr);
    double f = 1.0;
    for (int i = 0; i <= a; ++i) {
      for (int q = 0; q < 3; ++q) X[k][i][q] = f * cr.v[i][q];
      f *= c->scale;
    }
  }
  const double(*A)[3] = X[0];
  const double(*B)[3] = X[1];
  const double(*C)[3] = X[2];
  // The middle weight e = F / G and its u derivatives.
  double d[4][3] = {}, g[4][3] = {};
  for (int i = 0; i <= a; ++i)
    for (int q = 0; q < 3; ++q) d[i][q] = C[i][q] - B[i][q], g[i][q] = A[i][q] - B[i][q];
  double F[4] = {}, G[4] = {}, e[4] = {};
  evlSquare(d, a, 1.0, F);
  evlSquare(g, a, 4.0, G);
  e[0] = F[0] / G[0];
  if (a >= 1) e[1] = (F[1] - e[0] * G[1]) / G[0];
  if (a >= 2) e[2] = (F[2] - 2.0 * e[1] * G[1] - e[0] * G[2]) / G[0];
  if (a >= 3) e[3] = (F[3] - 3.0 * e[2] * G[1] - 3.0 * e[1] * G[2] - e[0] * G[3]) / G[0];
  // Quadratic Lagrange basis in v and its derivatives.
  const double Bb[4] = {2 * v * v - 3 * v + 1, 4 * v - 3, 4, 0};
  const double Bc[4] = {2 * v * v - v, 4 * v - 1, 4, 0};
  const double Ba[4] = {4 * v - 4 * v * v, 4 - 8 * v, -8, 0};
  // (e a) and its u derivatives by the Leibniz rule.
  double ea[4][3] = {};
  for (int i = 0; i <= a; ++i)
    for (int l = 0; l <= i; ++l)
      for (int q = 0; q < 3; ++q) ea[i][q] += kEvlBin[i][l] * e[l] * A[i - l][q];
  // Numerator, weight and the members S_kl = d^k/du^k d^l/dv^l (N / w).
  double S[4][4][3] = {};
  double w[4][4] = {};
  for (int i = 0; i <= a; ++i)
    for (int j = 0; j <= b; ++j) w[i][j] = i == 0 ? Bb[j] + Bc[j] + e[0] * Ba[j] : e[i] * Ba[j];
  for (int n = 0; n <= 3; ++n)
    for (int k = 0; k <= std::min(a, n); ++k) {
      const int l = n - k;
      if (l > b) continue;
      for (int q = 0; q < 3; ++q) {
        double s = Bb[l] * B[k][q] + Bc[l] * C[k][q] + Ba[l] * ea[k][q];
        for (int i = 0; i <= k; ++i)
          for (int j = 0; j <= l; ++j)
            if (i != 0 || j != 0) s -= kEvlBin[k][i] * kEvlBin[l][j] * w[i][j] * S[k - i][l - j][q];
        S[k][l][q] = s / w[0][0];
      }
    }
  auto put = [&](int m, int k, int l) {
    for (int q = 0; q < 3; ++q) r->v[m][q] = S[k][l][q];
  };
  put(kEvP, 0, 0);
  if (R & 0x1D9) put(kEvU, 1, 0);
  if (R & 0x3B2) put(kEvV, 0, 1);
  if (R & 0x0C8) put(kEvUU, 2, 0);
  if (R & 0x190) put(kEvUV, 1, 1);
  if (R & 0x320) put(kEvVV, 0, 2);
  if (R & kEvSuuu) put(kEvUUU, 3, 0);
  if (R & kEvSuuv) put(kEvUUV, 2, 1);
  if (R & kEvSuvv) put(kEvUVV, 1, 2);
  if (R & kEvSvvv) put(kEvVVV, 0, 3);
  if (!(R & (kEvUnitNormal | kEvNormal))) return;
  const double* Su = S[1][0];
  const double* Sv = S[0][1];
  const double N[3] = {Su[1] * Sv[2] - Su[2] * Sv[1], Su[2] * Sv[0] - Su[0] * Sv[2], Su[0] * Sv[1] - Su[1] * Sv[0]};
  if (R & kEvNormal)
    for (int q = 0; q < 3; ++q) r->v[kEvN][q] = N[q];
  if (R & kEvUnitNormal) {
    const double len = std::sqrt(evlDot(N, N));
    for (int q = 0; q < 3; ++q) r->v[kEvN1][q] = len >= 1e-10 ? N[q] / len : 0.0;
  }
}
