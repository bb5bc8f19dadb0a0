#include "geom/build/bsplinecurve.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "geom/math/blobheader.h"
#include "geom/math/breakpoints.h"
#include "geom/math/chordparams.h"

namespace {

// Values and derivatives up to degree p of the p + 1 basis functions that
// are non-zero on span s (0-based, U[s] <= x < U[s+1]); ders[q][j].
void basisDerivatives(int s, double x, int p, const std::vector<double>& U, std::vector<std::vector<double>>& ders) {
  std::vector<std::vector<double>> ndu(p + 1, std::vector<double>(p + 1, 0.0)), a(2, std::vector<double>(p + 1));
  std::vector<double> left(p + 1), right(p + 1);
  ndu[0][0] = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[j] = x - U[s + 1 - j];
    right[j] = U[s + j] - x;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      ndu[j][r] = right[r + 1] + left[j - r];
      const double temp = std::fabs(ndu[j][r]) <= 1e-8 ? 0.0 : ndu[r][j - 1] / ndu[j][r];
      ndu[r][j] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    ndu[j][j] = saved;
  }
  ders.assign(p + 1, std::vector<double>(p + 1, 0.0));
  for (int j = 0; j <= p; ++j) ders[0][j] = std::fabs(ndu[j][p]) < 1e-8 ? 0.0 : ndu[j][p];
  for (int r = 0; r <= p; ++r) {
    int s1 = 0, s2 = 1;
    a[0][0] = 1.0;
    for (int q = 1; q <= p; ++q) {
      double dv = 0.0;
      const int rk = r - q, pk = p - q;
      if (r >= q) {
        a[s2][0] = std::fabs(ndu[pk + 1][rk]) <= 1e-8 ? 0.0 : a[s1][0] / ndu[pk + 1][rk];
        dv = a[s2][0] * ndu[rk][pk];
      }
      const int j1 = rk >= -1 ? 1 : -rk, j2 = (r - 1 <= pk) ? q - 1 : p - r;
      for (int j = j1; j <= j2; ++j) {
        const double den = ndu[pk + 1][rk + j];
        a[s2][j] = std::fabs(den) <= 1e-8 ? 0.0 : (a[s1][j] - a[s1][j - 1]) / den;
        dv += a[s2][j] * ndu[rk + j][pk];
      }
      if (r <= pk) {
        const double den = ndu[pk + 1][r];
        a[s2][q] = std::fabs(den) <= 1e-8 ? 0.0 : -a[s1][q - 1] / den;
        dv += a[s2][q] * ndu[r][pk];
      }
      ders[q][r] = dv;
      std::swap(s1, s2);
    }
  }
  double f = p;
  for (int q = 1; q <= p; ++q) {
    for (int j = 0; j <= p; ++j) ders[q][j] *= f;
    f *= p - q;
  }
}

}  // namespace

void SGM_BSPLINE_SPAN_POWER_COEFFS(const int* n, const int* k, const float* knots, const float* spanStart, const int* d,
                                   const float* points, const float* weights, const int* rational, double* coefficients,
                                   double* weightCoefficients) {
  const int np = *n, order = *k, p = order - 1, dims = *d;
  const bool rat = *rational == 1;
  std::vector<double> U(knots, knots + np + order);
  const double b = *spanStart;
  // The span: the last j (from the first, at most n) with U[j] <= b < U[j+1].
  int s = -1;
  for (int j = 0; j < np; ++j)
    if (U[j] < U[j + 1] && U[j] <= b && b < U[j + 1]) {
      s = j;
      break;
    }
  if (s < p) s = std::max(s, p);
  std::vector<std::vector<double>> ders;
  basisDerivatives(s, b, p, U, ders);
  // (k-1-q)! / (k-1)!
  double scale = 1.0;
  for (int q = 0; q <= p; ++q) {
    if (q > 0) scale /= p - q + 1;
    for (int c = 0; c < 3; ++c) {
      double v = 0.0;
      for (int j = 0; j <= p; ++j) {
        const int i = s - p + j;
        const double w = rat ? weights[i] : 1.0;
        v += ders[q][j] * w * points[dims * i + c];
      }
      coefficients[c * order + q] = v * scale;
    }
    if (rat) {
      double v = 0.0;
      for (int j = 0; j <= p; ++j) v += ders[q][j] * weights[s - p + j];
      weightCoefficients[q] = v * scale;
    }
  }
}

void SGM_BUILD_FORM116_FROM_SPANS(const int* k, const int* m, const float* breaks, double* coefficients,
                                  const int* rational, double* weightCoefficients, const int* origin,
                                  const int* transformFlag, const float* matrix, int32_t* blob) {
  const int order = *k, nb = *m, r = *rational == 1 ? 1 : 0;
  if (order >= 2 && nb >= 2) {
    for (int i = 0; i < nb - 1; ++i) {
      const double D = static_cast<double>(breaks[i + 1]) - breaks[i];
      double pw = 1.0, binom = 1.0;
      for (int p = 1; p < order; ++p) {
        pw *= D;
        binom = binom * (order - p) / p;
        for (int c = 0; c < 3; ++c) coefficients[(3 * i + c) * order + p] *= pw * binom;
        if (r) weightCoefficients[i * order + p] *= pw * binom;
      }
    }
  }
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 116, *origin, *transformFlag, matrix, blob);
  blob[21] = order, blob[22] = nb, blob[23] = r;
  GeomBlobSetReals(blob, 24, breaks, nb);
  int w = 24 + nb;
  for (int i = 0; i < nb - 1; ++i) {
    for (int c = 0; c < 3; ++c)
      for (int p = 0; p < order; ++p)
        GeomBlobSetReal(blob, w++, static_cast<float>(coefficients[(3 * i + c) * order + p]));
    if (r)
      for (int p = 0; p < order; ++p) GeomBlobSetReal(blob, w++, static_cast<float>(weightCoefficients[i * order + p]));
  }
  blob[GEOM_BLOB_LENGTH] = w;
}

void SGM_BUILD_FORM102_FROM_POINTS(const int* n, const int* k, const int* rational, const int* tangentFlag,
                                   const int* knotCount, const int* d, const float* points, const float* weights,
                                   float* knots, const int* transformFlag, const float* matrix, float* start,
                                   float* end, const int* origin, const int* convert, int32_t* blob, int* status) {
  GeomBlobHeaderInit(GEOM_CURVE_BODY, 102, *origin, *transformFlag, matrix, blob);
  const int np = *n, order = *k, dims = *d, r = *rational == 1 ? 1 : 0;
  *status = 1;
  if (np < order || order < 1 || dims < 1) return;
  const int nk = np + order;
  if (*knotCount == 0) {
    const int h = (order - 2) / 2;
    auto P = [&](int i) { return points + dims * (i - 1); };
    auto unit = [&](int a, int b, float* t) {
      float l = 0.0f;
      for (int c = 0; c < 3; ++c) {
        t[c] = c < dims ? P(b)[c] - P(a)[c] : 0.0f;
        l += t[c] * t[c];
      }
      l = std::sqrt(l);
      if (l > 0.0f)
        for (int c = 0; c < 3; ++c) t[c] /= l;
    };
    float ts[3] = {}, te[3] = {}, lengths[2];
    if (np >= 2) {
      unit(h + 1, h + 2, ts);
      unit(np - h - 1, np - h, te);
    }
    const int m = np - order + 2;
    const int nc = std::min(dims, 3);
    if (m >= 2) {
      CHORD_LENGTH_PARAMS(&m, &dims, &nc, P(h + 1), ts, te, tangentFlag, knots + order - 1, lengths);
    } else {
      knots[order - 1] = 0.0f;
    }
    for (int i = 0; i < order - 1; ++i) knots[i] = 0.0f;
    for (int i = np + 1; i < nk; ++i) knots[i] = 1.0f;
  } else {
    if (*knotCount != nk) return;
    const float lo = knots[order - 1], hi = knots[np];
    if (hi == lo) return;
    for (int i = 0; i < nk; ++i) {
      knots[i] = (knots[i] - lo) / (hi - lo);
      if (i > 0 && knots[i] - knots[i - 1] <= 1.0e-6f) knots[i] = knots[i - 1];
    }
    *start = (*start - lo) / (hi - lo);
    *end = (*end - lo) / (hi - lo);
  }
  *status = 0;
  if (*start < 0.0f) *start = 0.0f;
  if (*end > 1.0f) *end = 1.0f;
  if (*convert != 0 && order <= GEOM_BSPLINE_POWER_MAX_ORDER && dims == 3) {
    std::vector<float> breaks;
    std::vector<double> coeffs, wcoeffs;
    bool ok = true;
    try {
      breaks.resize(nk + 1);
      int m = 0;
      const float zero = 0.0f, one = 1.0f;
      BREAKPOINT_COLLECT(&nk, knots, &zero, &one, &m, breaks.data());
      breaks.resize(m);
      coeffs.resize(3 * static_cast<size_t>(order) * static_cast<size_t>(std::max(m - 1, 0)));
      wcoeffs.resize(static_cast<size_t>(order) * static_cast<size_t>(std::max(m - 1, 0)));
    } catch (const std::bad_alloc&) {
      ok = false;
    }
    if (ok && breaks.size() >= 2) {
      const int m = static_cast<int>(breaks.size());
      for (int i = 0; i < m - 1; ++i)
        SGM_BSPLINE_SPAN_POWER_COEFFS(n, k, knots, &breaks[i], d, points, weights, rational,
                                      coeffs.data() + 3 * order * i, wcoeffs.data() + order * i);
      SGM_BUILD_FORM116_FROM_SPANS(k, &m, breaks.data(), coeffs.data(), rational, wcoeffs.data(), origin, transformFlag,
                                   matrix, blob);
      GeomBlobSetReal(blob, GEOM_BLOB_RANGE, *start);
      GeomBlobSetReal(blob, GEOM_BLOB_RANGE + 1, *end);
      return;
    }
  }
  blob[21] = np, blob[22] = order, blob[23] = dims, blob[24] = r;
  GeomBlobSetReals(blob, 25, knots, nk);
  int w = 25 + nk;
  if (r) {
    GeomBlobSetReals(blob, w, weights, np);
    w += np;
  }
  GeomBlobSetReals(blob, w, points, dims * np);
  w += dims * np;
  GeomBlobSetReal(blob, GEOM_BLOB_RANGE, *start);
  GeomBlobSetReal(blob, GEOM_BLOB_RANGE + 1, *end);
  blob[GEOM_BLOB_LENGTH] = w;
}
