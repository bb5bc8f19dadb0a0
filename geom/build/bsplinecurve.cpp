/*
 * Turns control points and knots into a curve blob, either as the B-spline itself (form 102) or
 * cut at its distinct knots into polynomial spans (form 116). SGM_BUILD_FORM102_FROM_POINTS first
 * computes or normalises the knots, then picks the form. For form 116 it takes derivative
 * coefficients at each span start from spanPowerCoeffs and hands them to
 * SGM_BUILD_FORM116_FROM_SPANS, which scales and stores them. Coefficients stay in double until
 * they are written to the blob as floats.
 */
#include "geom/build/bsplinecurve.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "geom/math/blobheader.h"
#include "geom/math/bsplinebasis.h"
#include "geom/math/breakpoints.h"
#include "geom/math/chordparams.h"

namespace {

// The span's coefficients over knots already in double precision (U).
void spanPowerCoeffs(int np, int order, const double* U, double b, int dims, const float* points, const float* weights,
                     bool rat, double* coefficients, double* weightCoefficients) {
  const int p = order - 1;
  const int s = BsplineFindSpan(np, p, U, b);
  // When no span is found for b the coefficients become zeros, so the caller still reads defined
  // values.
  if (s < 0) {
    std::fill(coefficients, coefficients + 3 * order, 0.0);
    if (rat) std::fill(weightCoefficients, weightCoefficients + order, 0.0);
    return;
  }
  std::vector<std::vector<double>> ders;
  BsplineBasisDerivatives(s, b, p, U, ders);
  // (k-1-q)! / (k-1)!
  double scale = 1.0;
  for (int q = 0; q <= p; ++q) {
    // For order 4 (p = 3) scale runs 1, 1/3, 1/6, 1/6 as q goes from 0 to 3.
    if (q > 0) scale /= p - q + 1;
    for (int c = 0; c < 3; ++c) {
      double v = 0.0;
      for (int j = 0; j <= p; ++j) {
        const int i = s - p + j;
        // Rational curves sum weighted points, which gives the numerator alone; the weight
        // function goes to weightCoefficients and nothing is divided here.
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

}  // namespace

void SGM_BSPLINE_SPAN_POWER_COEFFS(const int* n, const int* k, const float* knots, const float* spanStart, const int* d,
                                   const float* points, const float* weights, const int* rational, double* coefficients,
                                   double* weightCoefficients) {
  // knots must hold n + k values. Points are d reals apart but x, y and z are read from each, so d
  // must be at least 3.
  const std::vector<double> U(knots, knots + *n + *k);
  spanPowerCoeffs(*n, *k, U.data(), *spanStart, *d, points, weights, *rational == 1, coefficients, weightCoefficients);
}

void SGM_BUILD_FORM116_FROM_SPANS(const int* k, const int* m, const float* breaks, double* coefficients,
                                  const int* rational, double* weightCoefficients, const int* origin,
                                  const int* transformFlag, const float* matrix, int32_t* blob) {
  const int order = *k, nb = *m, r = *rational == 1 ? 1 : 0;
  if (order >= 2 && nb >= 2) {
    for (int i = 0; i < nb - 1; ++i) {
      const double D = static_cast<double>(breaks[i + 1]) - breaks[i];
      double pw = 1.0, binom = 1.0;
      // Multiplying by D^p and the binomial (k-1 over p) cancels the factorials of the input and
      // leaves C^(p)(b) D^p / p!, the power coefficient for a local parameter that runs from 0 to
      // 1 over the span. For order 4 the binomials are 3, 3, 1 at p = 1, 2, 3; p = 0 needs no
      // scaling.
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
  // Each span stores its x block, then y, z and, when rational, the weights, with order values per
  // block. Two breaks of order 4 without weights end at w = 24 + 2 + 12 = 38.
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
  // Control points, weights, given knots and the range must be numbers.
  if (!GeomRealsFinite(points, static_cast<long long>(dims) * np) || (r && !GeomRealsFinite(weights, np)) ||
      (*knotCount != 0 && !GeomRealsFinite(knots, nk)) || !GeomRealsFinite(start, 1) || !GeomRealsFinite(end, 1))
    return;
  if (*knotCount == 0) {
    // The chord run skips h points at the front. With 6 points of order 4, h = 1 and m = 4, so it
    // uses points 2 to 5 and fills knots[3] to knots[6].
    const int h = (order - 2) / 2;
    auto P = [&](int i) { return points + dims * (i - 1); };
    // Unit vector from point a to point b. Coordinates beyond dims count as 0, and coincident
    // points leave a zero vector instead of dividing by zero.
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
    if (order == 1) {
      // A step curve: its np + 1 knots spread evenly (a chord run would take one point more than
      // there are).
      for (int i = 0; i <= np; ++i) knots[i] = static_cast<float>(i) / static_cast<float>(np);
    } else if (m >= 2) {
      CHORD_LENGTH_PARAMS(&m, &dims, &nc, P(h + 1), ts, te, tangentFlag, knots + order - 1, lengths);
    } else {
      knots[order - 1] = 0.0f;
    }
    // The step above fills only indices order - 1 to np; these loops add order - 1 knots on either
    // side, knots[0..2] and knots[7..9] for 6 points of order 4.
    for (int i = 0; i < order - 1; ++i) knots[i] = 0.0f;
    for (int i = np + 1; i < nk; ++i) knots[i] = 1.0f;
  } else {
    if (*knotCount != nk) return;
    // Both values are copied out first because the loop overwrites the knots they come from. Equal
    // values would mean a division by zero.
    const float lo = knots[order - 1], hi = knots[np];
    if (hi == lo) return;
    for (int i = 0; i < nk; ++i) {
      knots[i] = (knots[i] - lo) / (hi - lo);
      // The test uses the already adjusted predecessor, so a chain of tiny steps is measured from
      // its first knot: 0.5, 0.5000006, 0.5000012 becomes 0.5, 0.5, 0.5000012. A knot below its
      // predecessor is raised to it, which keeps the list non-decreasing.
      if (i > 0 && knots[i] - knots[i - 1] <= 1.0e-6f) knots[i] = knots[i - 1];
    }
    *start = (*start - lo) / (hi - lo);
    *end = (*end - lo) / (hi - lo);
  }
  *status = 0;
  if (*start < 0.0f) *start = 0.0f;
  if (*end > 1.0f) *end = 1.0f;
  // The power form holds exactly three coordinates, hence dims == 3. A curve that does not qualify
  // is stored as form 102 with status 0, so the flag is a request and not a guarantee.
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
      // Running out of memory here is no error: the curve falls through to form 102, whose header
      // is already in place.
      ok = false;
    }
    if (ok && breaks.size() >= 2) {
      const int m = static_cast<int>(breaks.size());
      // The knots in double precision once for all spans.
      const std::vector<double> U(knots, knots + *n + *k);
      for (int i = 0; i < m - 1; ++i)
        spanPowerCoeffs(*n, *k, U.data(), breaks[i], *d, points, weights, *rational == 1, coeffs.data() + 3 * order * i,
                        wcoeffs.data() + order * i);
      // This call writes the header again, now as form 116, so the range has to be stored after
      // it.
      SGM_BUILD_FORM116_FROM_SPANS(k, &m, breaks.data(), coeffs.data(), rational, wcoeffs.data(), origin, transformFlag,
                                   matrix, blob);
      GeomBlobSetReal(blob, GEOM_BLOB_RANGE, *start);
      GeomBlobSetReal(blob, GEOM_BLOB_RANGE + 1, *end);
      return;
    }
  }
  // Six points of order 4 with d = 3 and no weights take 25 + 10 + 18 = 53 words.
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
