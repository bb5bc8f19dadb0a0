/*
 * Turns B-spline control nets into surface blobs. The public entries with a requested rectangle
 * all pass through bsBuildSurface, which checks the input, writes header, counts and normalised
 * knots, and then either converts the knot spans to polynomial patches or stores the net itself,
 * refitting it when a conversion was wanted but not possible. Conversion has two steps in fixed
 * order: BSPLINE_SPAN_TO_POWER_PATCH fills one derivative table set per span, then
 * SGM_BUILD_POWER_PATCH_SURFACE scales those tables in place and writes its form over the B-spline
 * header. The steps share the output blob and address it by word index.
 */
#include "geom/build/bsplinesurface.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/surfclosure.h"
#include "geom/math/blobheader.h"
#include "geom/math/breakpoints.h"
#include "geom/math/bsplinebasis.h"
#include "utilities/blt/refstring.h"

namespace {

constexpr int kBsSurfBody = GEOM_SURFACE_BODY - 1;  // word of body word 0

// (k-1-a)! / (k-1)! for a = 0..k-1.
std::vector<double> bsFactorialRatios(int k) {
  // Each step divides by the next factor of (k-1)!, so no factorial is ever formed: k = 4 gives 1,
  // 1/3, 1/6, 1/6.
  std::vector<double> f(k, 1.0);
  for (int a = 1; a < k; ++a) f[a] = f[a - 1] / (k - a);
  return f;
}

// Periodic shifts the requested rectangle by a period before it is stored, and Double puts the
// caller's area into the header. Plain does neither.
enum class BsSurfEntry { Plain, Periodic, Double };

// Clamps [lo, hi] into the knots' full range, raising the warning flag when
// an end lies more than 0.01 beyond it.
void bsClampRange(const float* knots, int count, float* lo, float* hi, bool* warn) {
  // The limits are the first and last knots, not the valid interval, so a range may still reach
  // into the end knots. With knots[0] = 0 a low end of -0.005 becomes 0 silently, while -0.5 also
  // sets warn. The flag is raised but not cleared here, so one flag can serve both directions.
  if (knots[0] > *lo) {
    if (std::fabs(knots[0] - *lo) > 0.01f) *warn = true;
    *lo = knots[0];
  }
  if (knots[count - 1] < *hi) {
    if (std::fabs(knots[count - 1] - *hi) > 0.01f) *warn = true;
    *hi = knots[count - 1];
  }
}

// Stores the knots normalised onto [first valid, last valid] from word w.
void bsStoreKnots(int32_t* blob, int w, const float* knots, int count, float base, float range) {
  float prev = 0.0f;
  for (int i = 0; i < count; ++i) {
    float v = (knots[i] - base) / range;
    // The comparison is with the value just stored, so 0.5, 0.5000005 is stored as 0.5, 0.5, and a
    // knot below its predecessor is raised to it; the stored vector never decreases. The first
    // knot is exempt because prev starts at 0 and knots before the valid interval are negative.
    if (i > 0 && v - prev <= 1e-6f) v = prev;
    GeomBlobSetReal(blob, w + i, v);
    prev = v;
  }
}

// Both ends move together, which keeps the width: on the valid interval [0, 1] the range [-0.25,
// 0] becomes [0.75, 1]. The range was already clamped to the full knots, so a shift needs knots
// that extend beyond the valid interval.
void bsPeriodicShift(float* lo, float* hi, float first, float last, float range) {
  if (*lo < first - 0.001f) *lo += range, *hi += range;
  if (*hi > last + 0.001f) *lo -= range, *hi -= range;
}

void bsBuildSurface(BsSurfEntry entry, int nu, int nv, int ku, int kv, const float* points, int rational,
                    const float* weights, int nuk, const float* uK, int nvk, const float* vK, float umin, float umax,
                    float vmin, float vmax, int transformFlag, const float* matrix, int origin, int convert,
                    int capacity, const double* area, int32_t* blob, int* status) {
  // Only a flag of exactly 1 means rational. r then doubles as the number of extra words per
  // control point or coefficient.
  const int r = rational == 1 ? 1 : 0;
  // Every word written lies within the capacity: the header, the counts and
  // both knot vectors must fit before anything is written.
  if (nu < 1 || nv < 1 || ku < 1 || kv < 1 || nuk != nu + ku || nvk != nv + kv ||
      capacity < GEOM_SURFACE_BODY + 4 + nuk + nvk) {
    *status = 1;
    return;
  }
  // Knots, control points, weights and the requested rectangle that are not all numbers define
  // no surface: refused as a knot vector without a valid interval is.
  const float range[4] = {umin, umax, vmin, vmax};
  // Weights are examined only when rational, so other callers need not supply them. The counts are
  // widened to 64 bits before multiplying because the capacity test above does not bound nu * nv.
  if (!GeomRealsFinite(uK, nuk) || !GeomRealsFinite(vK, nvk) || !GeomRealsFinite(range, 4) ||
      !GeomRealsFinite(points, 3LL * nu * nv) || (r && !GeomRealsFinite(weights, 1LL * nu * nv))) {
    *status = 2;
    return;
  }
  // The B-spline header is written even when conversion is requested: the knots stored behind it
  // feed the conversion, and it stays in use if the conversion is not possible.
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1001, origin, transformFlag, matrix, blob);
  if (entry == BsSurfEntry::Double) GeomBlobSetReal(blob, GEOM_SURFACE_AREA, static_cast<float>(*area));
  blob[kBsSurfBody] = nu, blob[kBsSurfBody + 1] = nv, blob[kBsSurfBody + 2] = ku, blob[kBsSurfBody + 3] = kv,
  blob[kBsSurfBody + 4] = r;
  bool warn = false;
  float ulo = umin, uhi = umax;
  bsClampRange(uK, nuk, &ulo, &uhi, &warn);
  // All ku basis functions are present only between knots ku - 1 and nu, so this is the interval
  // mapped to [0, 1]. With ku = 4 and nu = 6 it runs from uK[3] to uK[6].
  const float ru = uK[nu] - uK[ku - 1];
  if (!(ru > 0.0f)) {
    *status = 2;
    return;
  }
  *status = 0;
  const int uWord = kBsSurfBody + 5, vWord = uWord + nuk;
  bsStoreKnots(blob, uWord, uK, nuk, uK[ku - 1], ru);
  // The shift works in the caller's knot units, so it has to come after the clamp and before the
  // normalisation.
  if (entry == BsSurfEntry::Periodic) bsPeriodicShift(&ulo, &uhi, uK[ku - 1], uK[nu], ru);
  // The ends are mapped like the knots: on a valid interval [2, 6] a low end of 3 is stored as
  // 0.25.
  const float sLo = (ulo - uK[ku - 1]) / ru, sHi = (uhi - uK[ku - 1]) / ru;
  float vlo = vmin, vhi = vmax;
  bsClampRange(vK, nvk, &vlo, &vhi, &warn);
  // One message covers both directions, so it waits until v has been clamped as well.
  if (warn) {
    const int code = GEOM_MSG_RANGE_CLAMPED, type = 2, appl = 38000000, ints[1] = {1};
    const float reals[1] = {1.0f};
    MSG_TO_FORM(&code, &type, &appl, ints, reals, " ", 1);
  }
  const float rv = vK[nv] - vK[kv - 1];
  if (!(rv > 0.0f)) {
    *status = 2;
    return;
  }
  bsStoreKnots(blob, vWord, vK, nvk, vK[kv - 1], rv);
  if (entry == BsSurfEntry::Periodic) bsPeriodicShift(&vlo, &vhi, vK[kv - 1], vK[nv], rv);
  const float tLo = (vlo - vK[kv - 1]) / rv, tHi = (vhi - vK[kv - 1]) / rv;
  // Needed on both storage paths, because the patch builder initialises the header again and the
  // ranges must be written after that.
  auto setRanges = [&]() {
    GeomBlobSetReal(blob, 18, sLo);
    GeomBlobSetReal(blob, 19, sHi);
    GeomBlobSetReal(blob, 20, tLo);
    GeomBlobSetReal(blob, 21, tHi);
  };
  bool converted = false;
  if (convert != 0 && ku <= GEOM_POWER_PATCH_MAX_ORDER && kv <= GEOM_POWER_PATCH_MAX_ORDER) {
    try {
      // The knots are read back from the blob so that the conversion works on the normalised
      // values with near-equal knots already merged, the same ones the B-spline form would hold.
      std::vector<float> un(nuk), vn(nvk), ub(nuk + 1), vb(nvk + 1);
      GeomBlobGetReals(blob, uWord, un.data(), nuk);
      GeomBlobGetReals(blob, vWord, vn.data(), nvk);
      int cu = 0, cv = 0;
      const float zero = 0.0f, one = 1.0f;
      BREAKPOINT_COLLECT(&nuk, un.data(), &zero, &one, &cu, ub.data());
      BREAKPOINT_COLLECT(&nvk, vn.data(), &zero, &one, &cv, vb.data());
      // Neighbouring breakpoints bound one span. A non-rational bicubic with 3 u and 2 v
      // breakpoints needs 3 + 2 + 40 + 16 * 3 * 2 * 1 = 141 words. The product is taken in 64
      // bits; once it fits an int capacity, the int sizes below cannot overflow.
      const long long need =
          cu + cv + 40 + static_cast<long long>(ku) * kv * (r + 3) * (cu - 1) * static_cast<long long>(cv - 1);
      if (cu >= 2 && cv >= 2 && need <= capacity) {
        const int patches = (cu - 1) * (cv - 1), table = ku * kv;
        std::vector<double> coeffs(static_cast<size_t>(3) * table * patches),
            wcoeffs(static_cast<size_t>(table) * patches);
        const int three = 3;
        for (int j = 0; j < cv - 1; ++j)
          for (int i = 0; i < cu - 1; ++i) {
            // u runs fastest, which is the patch order SGM_BUILD_POWER_PATCH_SURFACE indexes by.
            const int p = j * (cu - 1) + i;
            BSPLINE_SPAN_TO_POWER_PATCH(&nu, &nv, &ku, &kv, un.data(), vn.data(), &ub[i], &vb[j], &three, points,
                                        weights, &r, coeffs.data() + 3 * table * p, wcoeffs.data() + table * p);
          }
        const int us = cu - 1, vs = cv - 1;
        SGM_BUILD_POWER_PATCH_SURFACE(&ku, &kv, &us, &vs, ub.data(), vb.data(), coeffs.data(), &r, wcoeffs.data(),
                                      &origin, &transformFlag, matrix, blob);
        setRanges();
        if (entry == BsSurfEntry::Double) GeomBlobSetReal(blob, GEOM_SURFACE_AREA, static_cast<float>(*area));
        converted = true;
      }
    } catch (const std::bad_alloc&) {
      // The vectors are allocated before the patch builder writes to the blob, so the B-spline
      // header and knots are still intact and the path below can continue from them.
      converted = false;
    }
  }
  if (!converted) {
    setRanges();
    const int p = vWord + nvk;
    // A control point takes 3 words, or 4 with its weight: a 4 x 4 rational net adds 64. Once the
    // total fits the capacity, the int products below are in range too.
    const long long total = p + static_cast<long long>(nu) * nv * (r + 3);
    if (capacity < total) {
      *status = 1;
      return;
    }
    int w = p;
    // All weights come before all points here, unlike the patch form, where weights follow the
    // coordinates of each patch.
    if (r) {
      GeomBlobSetReals(blob, w, weights, nu * nv);
      w += nu * nv;
    }
    GeomBlobSetReals(blob, w, points, 3 * nu * nv);
    w += 3 * nu * nv;
    blob[GEOM_BLOB_LENGTH] = w;
    if (convert != 0) {
      // The power-basis form was asked for and could not be had: a refit.
      std::vector<int32_t> buffer;
      try {
        // The extra words leave room for a result longer than the B-spline. A failed allocation
        // leaves the buffer empty, which skips the refit.
        buffer.assign(static_cast<size_t>(w) + 200000, 0);
      } catch (const std::bad_alloc&) {
        buffer.clear();
      }
      if (!buffer.empty()) {
        const int size = static_cast<int>(buffer.size());
        // The first try uses a twentieth of the geometry tolerance. If it fails or its result is
        // too long, the second allows 100 times that, five times the geometry tolerance.
        float tol = 0.05f * GeomBuildGeometryTolerance();
        int rc = GeomBuildSurfaceRefitCopy(blob, 0, 0, tol, buffer.data(), size);
        if (rc != 0 || buffer[1] > capacity) {
          tol *= 100.0f;
          rc = GeomBuildSurfaceRefitCopy(blob, 0, 0, tol, buffer.data(), size);
        }
        // The refit replaces the blob only if its length, taken from word 1, fits both the
        // capacity and the work buffer. Otherwise the complete B-spline written above remains the
        // result, with status 0.
        if (rc == 0 && buffer[1] > 0 && buffer[1] <= capacity && buffer[1] <= size)
          std::copy(buffer.begin(), buffer.begin() + buffer[1], blob);
      }
    }
  }
  int cu = 0, cv = 0;
  // Closure is worked out last so that the flags describe whichever form ended up in the blob.
  SGM_SURFACE_IS_CLOSED_UV(blob, &cu, &cv);
  blob[GEOM_SURFACE_CLOSED_U] = cu;
  blob[GEOM_SURFACE_CLOSED_V] = cv;
}

}  // namespace

void BSPLINE_SPAN_TO_POWER_PATCH(const int* nu, const int* nv, const int* ku, const int* kv, const float* uKnots,
                                 const float* vKnots, const float* uc, const float* vc, const int* coordinates,
                                 const float* points, const float* weights, const int* rational, double* coefficients,
                                 double* weightCoefficients) {
  const int nU = *nu, nV = *nv, kU = *ku, kV = *kv, pu = kU - 1, pv = kV - 1, dims = *coordinates;
  const bool rat = *rational == 1;
  const std::vector<double> U(uKnots, uKnots + nU + kU), V(vKnots, vKnots + nV + kV);
  const int table = kU * kV;
  // Cleared before the span lookup, so a corner for which no span is found leaves zero tables
  // rather than old contents.
  std::fill(coefficients, coefficients + 3 * table, 0.0);
  if (rat) std::fill(weightCoefficients, weightCoefficients + table, 0.0);
  const int su = BsplineFindSpan(nU, pu, U.data(), *uc), sv = BsplineFindSpan(nV, pv, V.data(), *vc);
  if (su < 0 || sv < 0) return;
  std::vector<std::vector<double>> du, dv;
  // du[a][g] is the a-th derivative of the g-th basis function that is non-zero on the span; dv is
  // the same for v.
  BsplineBasisDerivatives(su, *uc, pu, U.data(), du);
  BsplineBasisDerivatives(sv, *vc, pv, V.data(), dv);
  const std::vector<double> fu = bsFactorialRatios(kU), fv = bsFactorialRatios(kV);
  for (int b = 0; b < kV; ++b)
    for (int a = 0; a < kU; ++a) {
      double sum[4] = {};
      for (int k = 0; k < kV; ++k) {
        if (dv[b][k] == 0.0) continue;
        for (int g = 0; g < kU; ++g) {
          const double f = du[a][g] * dv[b][k];
          if (f == 0.0) continue;
          // Span su draws on control points su - pu to su. With nU = 5, both orders 4, su = 4 and
          // sv = 3, the first index is 0 * 5 + 1 = 1 and the next row starts at 6.
          const int idx = (sv - pv + k) * nU + (su - pu + g);
          const double w = rat ? weights[idx] : 1.0;
          // dims is only the stride between points; three coordinates are read whatever it is.
          // Multiplying by w makes rational sums homogeneous, to be divided by the weight function
          // on evaluation.
          for (int c = 0; c < 3; ++c) sum[c] += f * w * points[dims * idx + c];
          sum[3] += f * w;
        }
      }
      // These ratios are undone by the binomials that the patch builder multiplies in, so the two
      // functions must change together.
      const double scale = fu[a] * fv[b];
      for (int c = 0; c < 3; ++c) coefficients[c * table + b * kU + a] = sum[c] * scale;
      if (rat) weightCoefficients[b * kU + a] = sum[3] * scale;
    }
}

void SGM_BUILD_POWER_PATCH_SURFACE(const int* ku, const int* kv, const int* uSpans, const int* vSpans,
                                   const float* uBreaks, const float* vBreaks, double* coefficients,
                                   const int* rational, double* weightCoefficients, const int* origin,
                                   const int* transformFlag, const float* matrix, int32_t* blob) {
  const int kU = *ku, kV = *kv, nsu = *uSpans, nsv = *vSpans, r = *rational == 1 ? 1 : 0;
  const int table = kU * kV;
  auto binom = [](int n, int k) {
    long long c = 1;
    // The division is exact at each step because c is then a whole binomial itself: C(3, 2) goes
    // 1, 2, 3.
    for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
    return static_cast<double>(c);
  };
  for (int j = 0; j < nsv; ++j)
    for (int i = 0; i < nsu; ++i) {
      const int p = j * nsu + i;
      const double hu = static_cast<double>(uBreaks[i + 1]) - uBreaks[i];
      const double hv = static_cast<double>(vBreaks[j + 1]) - vBreaks[j];
      float pu = 1.0f;
      for (int a = 0; a < kU; ++a) {
        // pu is rounded to float at each power while pv stays double; changing either can alter
        // the last digits of the stored coefficients.
        if (a > 0) pu = static_cast<float>(pu * hu);
        double pv = 1.0;
        for (int b = 0; b < kV; ++b) {
          if (b > 0) pv *= hv;
          // Binomial times the ratio already in the table leaves 1/a!, so the entry becomes the
          // Taylor coefficient for a local parameter running from 0 to 1 across the span. For kU =
          // 4, a = 2 and hu = 0.5 the factors 1/6, 3 and 0.25 give 0.125, which is 0.5 squared
          // over 2.
          const double f = binom(kU - 1, a) * binom(kV - 1, b) * static_cast<double>(pu) * pv;
          // The tables are scaled in place, so passing the same ones in again would scale them
          // twice.
          for (int c = 0; c < 3; ++c) coefficients[(3 * p + c) * table + b * kU + a] *= f;
          if (r) weightCoefficients[p * table + b * kU + a] *= f;
        }
      }
    }
  // No capacity is passed in, so the caller must ensure the room beforehand; bsBuildSurface
  // compares need with its capacity first.
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1022, *origin, *transformFlag, matrix, blob);
  // Breakpoint counts are stored, not span counts: 2 spans give 3.
  blob[kBsSurfBody] = kU, blob[kBsSurfBody + 1] = kV, blob[kBsSurfBody + 2] = nsu + 1, blob[kBsSurfBody + 3] = nsv + 1,
  blob[kBsSurfBody + 4] = r;
  int w = kBsSurfBody + 5;
  GeomBlobSetReals(blob, w, uBreaks, nsu + 1);
  w += nsu + 1;
  GeomBlobSetReals(blob, w, vBreaks, nsv + 1);
  w += nsv + 1;
  for (int p = 0; p < nsu * nsv; ++p) {
    for (int i = 0; i < 3 * table; ++i) GeomBlobSetReal(blob, w++, static_cast<float>(coefficients[3 * table * p + i]));
    if (r)
      for (int i = 0; i < table; ++i) GeomBlobSetReal(blob, w++, static_cast<float>(weightCoefficients[table * p + i]));
  }
  blob[GEOM_BLOB_LENGTH] = w;
}

void SGM_BUILD_BSPLINE_SURFACE(const int* nu, const int* nv, const int* ku, const int* kv, const float* points,
                               const int* rational, const float* weights, const int* nuk, const float* uKnots,
                               const int* nvk, const float* vKnots, const float* umin, const float* umax,
                               const float* vmin, const float* vmax, const int* transformFlag, const float* matrix,
                               const int* origin, const int* convert, const int* capacity, int32_t* blob, int* status) {
  // The area may be null here because only the Double entry reads it.
  bsBuildSurface(BsSurfEntry::Plain, *nu, *nv, *ku, *kv, points, *rational, weights, *nuk, uKnots, *nvk, vKnots, *umin,
                 *umax, *vmin, *vmax, *transformFlag, matrix, *origin, *convert, *capacity, nullptr, blob, status);
}

void SGM_BUILD_BSPLINE_SURFACE_PERIODIC(const int* nu, const int* nv, const int* ku, const int* kv, const float* points,
                                        const int* rational, const float* weights, const int* nuk, const float* uKnots,
                                        const int* nvk, const float* vKnots, const float* umin, const float* umax,
                                        const float* vmin, const float* vmax, const int* transformFlag,
                                        const float* matrix, const int* origin, const int* convert, const int* capacity,
                                        int32_t* blob, int* status) {
  bsBuildSurface(BsSurfEntry::Periodic, *nu, *nv, *ku, *kv, points, *rational, weights, *nuk, uKnots, *nvk, vKnots,
                 *umin, *umax, *vmin, *vmax, *transformFlag, matrix, *origin, *convert, *capacity, nullptr, blob,
                 status);
}

void SGM_BUILD_BSPLINE_SURFACE_DBL(const int* nu, const int* nv, const int* ku, const int* kv, const float* points,
                                   const int* rational, const float* weights, const int* nuk, const float* uKnots,
                                   const int* nvk, const float* vKnots, const double* umin, const double* umax,
                                   const double* vmin, const double* vmax, const int* transformFlag,
                                   const float* matrix, const int* origin, const int* convert, const int* capacity,
                                   const double* area, int32_t* blob, int* status) {
  // The rectangle is narrowed to float before clamping, so the stored ranges are no finer than
  // from the other entries. The area must point to a value, since it is read once the input checks
  // pass.
  bsBuildSurface(BsSurfEntry::Double, *nu, *nv, *ku, *kv, points, *rational, weights, *nuk, uKnots, *nvk, vKnots,
                 static_cast<float>(*umin), static_cast<float>(*umax), static_cast<float>(*vmin),
                 static_cast<float>(*vmax), *transformFlag, matrix, *origin, *convert, *capacity, area, blob, status);
}
