/*
 * Finds which sides of a surface's parameter square a splitting curve meets, and changes the curve
 * in place so that it runs between the outermost crossings. SPLIT_CURVE_LOCATE_SIDES first checks
 * that the curve does not coincide with a side, then builds a strip surface along that side and
 * intersects the curve with it, keeping the lowest and highest hit. An open curve without enough
 * crossings gets a second pass with a longer range. A closed curve that meets a seam at one point
 * is resampled to begin there and refitted by PWC_FIT_POINTS_TANGENTS.
 */
#include "solidtools/trace/tracesplitsides.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/build/spansample.h"
#include "geom/build/surfclosure.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geotol.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfmore.h"
#include "geom/math/blobheader.h"
#include "geom/math/pwcfit.h"
#include "sgm/intersect/curvesurface.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmsurface.h"
#include "sgm/toolkit/sgmarclength.h"
#include "sgm/toolkit/sgmcurveforms.h"
#include "sgm/toolkit/sgmcvcomp.h"
#include "sgm/toolkit/sgmmindist.h"
#include "utilities/memory/mempool.h"

namespace tracesplitsides_impl {

constexpr float kDefaultGeoTol = 0.005f;
constexpr int kMaxSamples = 400;
constexpr int kMaxHits = 10;
constexpr int kCompany = 52054;

float realAt(const int32_t* b, int k) {
  float x;
  std::memcpy(&x, b + k, sizeof x);
  return x;
}
void setReal(int32_t* b, int k, float x) { std::memcpy(b + k, &x, sizeof x); }
// A new used range of a curve; its cached length (word 20) no longer holds.
void setRange(int32_t* curve, float s0, float s1) {
  setReal(curve, 18, s0);
  setReal(curve, 19, s1);
  setReal(curve, 20, -1.0f);
}

double dist3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

bool curvePoint(const int32_t* curve, double t, double* p) {
  double r[9];
  int st = 0;
  CrvevlDbl(curve, t, 0, r, &st);
  if (st != 0) return false;
  std::copy(r, r + 3, p);
  return true;
}

bool surfacePoint(const int32_t* surface, double u, double v, double* p) {
  double r[21];
  int st = 0;
  SrfevlDbl(surface, u, v, 0, r, &st);
  if (st != 0) return false;
  std::copy(r, r + 3, p);
  return true;
}

int opposite(int side) { return (side + 1) % 4 + 1; }

// A seam side re-decided from the surface point nearest the curve at t.
int seamSideAt(const int32_t* curve, const int32_t* surface, double t, int side) {
  double p[3];
  if (!curvePoint(curve, t, p)) return side;
  const float q[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
  float u = -1.0f, v = -1.0f, rec[12];
  SGM_NEAREST_POINT_ON_SURFACE(q, surface, &u, &v, rec);
  // The middle of the square decides, because a point on the seam can be found at either edge: u =
  // 0.98 gives side 3, u = 0.02 side 1.
  if (side == 1 || side == 3) return u >= 0.5f ? 3 : 1;
  return v >= 0.5f ? 2 : 4;
}

}  // namespace tracesplitsides_impl

using namespace tracesplitsides_impl;

void SIDE_STRIP_SURFACE_BUILD(const int32_t* surface, const int* side, const float* lower, const float* upper,
                              const int* word2, int32_t* result, int* status) {
  const int form = SGM_SURFACE_FORM_FENCE, none = 0;
  int h = 0;
  SGM_BLOB_HEADER_INIT(&form, word2, &none, nullptr, &h, result);
  if (SGM_BLOB_FORM_IN_SET(surface) && !MEM_IS_DOUBLE_ALIGNED(result + h + 2)) {
    // For these forms the embedded blob must start on a double boundary. Moving the data start by
    // one word achieves that, and word 5 has to follow because it records the start.
    ++h;
    result[5] = h;
  }
  result[h - 1] = *side;
  setReal(result, h, *lower);
  setReal(result, h + 1, *upper);
  std::memcpy(result + h + 2, surface, sizeof(int32_t) * static_cast<size_t>(surface[1]));
  result[1] = h + 2 + surface[1];
  double r[21];
  SrfevlDbl(result, 0.5, 0.5, 1, r, status);
  if (*status == 0) SGM_SURFACE_IS_CLOSED_UV(result, &result[22], &result[23]);
}

// Scales the tangents to unit length in the caller's own array, and leaves in work the numbers of
// the chosen points, counted from 1. Fewer than two points give a blob with segment count 0, which
// the caller has to test for.
void PWC_FIT_POINTS_TANGENTS(const int* n, const float* points, float* tangents, const float* tol, int* work,
                             int32_t* result) {
  const int form = 101, company = kCompany, none = 0;
  int h = 0;
  SGM_BLOB_HEADER_INIT_22(&form, &company, &none, nullptr, &h, result);
  for (int i = 0; i < *n; ++i) {
    float* t = tangents + 3 * i;
    const float len = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    if (len > 1e-9f)
      for (int c = 0; c < 3; ++c) t[c] /= len;
  }
  int m = 0;
  if (*n >= 2) PWC_SELECT_BREAKPOINTS(points, tangents, n, tol, work, &m);
  const int segs = std::max(m - 1, 0);
  float* breaks = reinterpret_cast<float*>(result + h);
  float* seg = breaks + segs + 1;
  breaks[0] = 0.0f;
  double total = 0.0;
  std::vector<double> sums(static_cast<size_t>(segs) + 1, 0.0);
  for (int j = 0; j < segs; ++j) {
    const int a = work[j] - 1, b = work[j + 1] - 1;
    float* s = seg + 12 * j;
    PWC_SEGMENT_FROM_POINTS_TANGENTS(points + 3 * a, tangents + 3 * a, points + 3 * b, tangents + 3 * b, s);
    // The two vector lengths summed here are the segment's weight, and breaks are the running
    // weights over the total. Weights 1 and 3 give 0, 0.25 and 1.
    total += std::sqrt(double(s[2]) * s[2] + double(s[6]) * s[6] + double(s[10]) * s[10]) +
             std::sqrt(double(s[3]) * s[3] + double(s[7]) * s[7] + double(s[11]) * s[11]);
    sums[j + 1] = total;
  }
  for (int j = 1; j <= segs; ++j) breaks[j] = static_cast<float>(total > 0.0 ? sums[j] / total : double(j) / segs);
  if (segs > 0) breaks[segs] = 1.0f;
  result[h - 1] = segs;
  // One more break than segments, and 12 reals per segment: two segments take 3 + 24 = 27 words
  // from h.
  result[1] = h + 13 * (segs + 1) - 12;
}

void SPLIT_CURVE_LOCATE_SIDES(int32_t* curve, const int32_t* surface, const float* paramTol, int* startSide,
                              int* endSide, int* closed, int* status) {
  float tol = kDefaultGeoTol;
  const int report = 0;
  if (APP_DB_GET_GEO_TOL(&report, &tol) != 0 || !(tol > 0.0f)) tol = kDefaultGeoTol;
  const float coincide = 2.0f * tol;

  const double area = SgmBlobSurfaceArea(surface);
  const double length = SgmCurveLengthFromBlob(curve);
  // d sets how far the strips reach, so it is held to the smaller of the curve's length and the
  // surface's size.
  double d = length > 0.0 ? length : 1.0;
  if (area > 0.0) d = std::min(d, std::sqrt(area));
  *status = 0;
  *closed = 0;
  *startSide = 0;
  *endSide = 0;
  curve[4] = 0;

  bool collapsed[5] = {};
  {
    int direction = 0, atZero = 0, atOne = 0, st = 0;
    SURFACE_UV_BOX_SCAN(surface, &direction, &atZero, &atOne, &st);
    // Indexed by side number, entry 0 unused. A collapsed side is left out of the search below.
    if (st == 0 && direction == 1) collapsed[1] = atZero != 0, collapsed[3] = atOne != 0;
    if (st == 0 && direction == 2) collapsed[4] = atZero != 0, collapsed[2] = atOne != 0;
  }

  const bool surfaceClosed = surface[22] != 0 || surface[23] != 0;
  int seamA = 0, seamB = 0;
  if (surfaceClosed) {
    double p[3], q[3];
    // The distance measured here goes halfway round the closed direction. If it is 10, d is at
    // most 2 and the strips reach from -4 to 4, short of the opposite wall.
    const bool inU = surface[22] == 1;
    if (inU ? surfacePoint(surface, 0.0, 0.5, p) && surfacePoint(surface, 0.5, 0.5, q)
            : surfacePoint(surface, 0.5, 0.0, p) && surfacePoint(surface, 0.5, 0.5, q))
      d = std::min(d, 0.2 * dist3(p, q));
    seamA = inU ? 1 : 2;
    seamB = inU ? 3 : 4;
  }
  auto isSeam = [&](int side) { return surfaceClosed && (side == seamA || side == seamB); };

  const int surfLen = surface[1];
  // Of the 20000 extra words, 5000 go to the side curve or strip, 2800 to samples, tangents and
  // indices, and 12200 are left for the rebuilt curve.
  const int words = surfLen + 20000, zero = 0;
  MemWordIndex block = 0;
  if (surfLen <= 0 || MEM_ALLOC_REAL(&words, &zero, &block) != 0) {
    *status = 1;
    return;
  }
  // Side curve, then side strip, in the first surfLen + 5000 words; the
  // samples, their tangents, the kept indices and the rebuilt curve behind.
  int32_t* scratch = MemElementAddress(block);
  int32_t* edge = scratch;
  float* samples = reinterpret_cast<float*>(scratch + surfLen + 5000);
  float* tangents = samples + 3 * kMaxSamples;
  int* kept = reinterpret_cast<int*>(tangents + 3 * kMaxSamples);
  int32_t* rebuilt = kept + kMaxSamples;

  double c0[3] = {}, c1[3] = {};
  const bool curveClosed = curvePoint(curve, 0.0, c0) && curvePoint(curve, 1.0, c1) && dist3(c0, c1) < tol;

  double K = 0.0;
  const double L = length > 0.0 ? length : 1.0;
  for (int pass = 1; pass <= 2; ++pass) {
    *startSide = 0;
    *endSide = 0;
    double lo = 100.0, hi = -100.0;
    int minSide = 0, maxSide = 0, crossings = 0;
    if (pass == 2) {
      if (curve[0] == 110) {
        const int h = curve[5], k = h + curve[h] + 22;
        if (curve[h] >= 0 && k < curve[1]) curve[k] = 1;
      }
      const float s0 = realAt(curve, 18), s1 = realAt(curve, 19);
      // Lengthens each end by 1.5 times the longest side measured in pass 1, converted to curve
      // parameter. Range 0 to 1, curve length 10 and longest side 4 give 0.6, so the range becomes
      // -0.6 to 1.6.
      const float grow = static_cast<float>((s1 - s0) * 1.5 * K / L);
      setRange(curve, s0 - grow, s1 + grow);
    }
    for (int side = 1; side <= 4; ++side) {
      if (collapsed[side]) continue;
      const int iso = side == 1 || side == 3 ? 1 : 2, none = 0, company = 0;
      const float value = side == 1 || side == 4 ? 0.0f : 1.0f;
      CURVE_FIT_SEGMENTS_B(&iso, &value, surface, &company, &none, nullptr, edge);
      if (pass == 1 && !curveClosed) K = std::max(K, static_cast<double>(SgmCurveLengthFromBlob(edge)));
      float deviation = 0.0f;
      int reversed = 0;
      SGM_CVCOMP1(edge, curve, &tol, &coincide, &deviation, &reversed);
      // A curve lying along a side separates nothing, so the search ends with status 1.
      if (deviation <= coincide) {
        *status = 1;
        MEM_FREE_REAL(&block);
        return;
      }
      // For an open curve the seam is no real border of the surface, so crossing it must not count
      // as a start or an end.
      if (!curveClosed && isSeam(side)) continue;
      const float lower = static_cast<float>(-2.0 * d), upper = static_cast<float>(2.0 * d);
      const int word2 = 0;
      int st = 0;
      // The strip overwrites the side curve in edge, so the length and coincidence tests have to
      // come before this call.
      SIDE_STRIP_SURFACE_BUILD(surface, &side, &lower, &upper, &word2, edge, &st);
      if (st != 0) continue;
      int count = 0, hitStatus = 0;
      float hits[3 * kMaxHits];
      const int maxHits = kMaxHits;
      INTERSECT_CURVE_CURVE_L1(curve, edge, paramTol, &maxHits, &count, hits, &hitStatus);
      int added = 0;
      for (int k = 0; k < count; ++k) {
        const double t = hits[3 * k];
        // The first hit moves both bounds and adds 2. Hits at 0.2 on side 1 and then 0.9 on side 3
        // leave lo = 0.2 and hi = 0.9, with minSide 1 and maxSide 3.
        if (t < lo - 1e-8) lo = t, minSide = side, ++added;
        if (t > hi + 1e-8) hi = t, maxSide = side, ++added;
      }
      // Capped by the hit count on an open surface, so a lone hit counts once. On a closed surface
      // a lone first hit counts 2, which lets a closed curve that meets the seam once pass the
      // test below.
      crossings += surfaceClosed ? added : std::min(added, count);
    }
    *startSide = minSide;
    *endSide = maxSide;

    if (crossings >= 2 && lo >= 0.0 && lo <= 1.0 && hi >= 0.0 && hi <= 1.0) {
      const float s0 = realAt(curve, 18), s1 = realAt(curve, 19);
      // Hits are fractions of the used range: 2 to 6 with lo = 0.25 and hi = 0.75 becomes 3 to 5.
      // The seam checks that follow evaluate at 0 and 1 of this new range.
      setRange(curve, static_cast<float>(s0 + lo * (s1 - s0)), static_cast<float>(s0 + hi * (s1 - s0)));
      if (!surfaceClosed) {
        *closed = curveClosed ? 1 : 0;
        break;
      }
      if (isSeam(*startSide)) *startSide = seamSideAt(curve, surface, 0.0, *startSide);
      if (isSeam(*endSide)) *endSide = seamSideAt(curve, surface, 1.0, *endSide);
      if (!isSeam(*startSide) && !isSeam(*endSide)) {
        *closed = curveClosed ? 1 : 0;
        break;
      }
      if (std::abs(hi - lo) <= 1e-5) {
        // With a single crossing the range just set has no length, so the full range must be back
        // before the curve is sampled.
        setRange(curve, s0, s1);
        if (lo > 1e-5) {
          const float dev = 50.0f * *paramTol, a = static_cast<float>(lo), one = 1.0f, none = 0.0f;
          int n1 = 0, n2 = 0;
          const int room1 = kMaxSamples;
          // Samples run from lo to 1, then from 0 to lo. The second run overwrites the last point
          // of the first, since both are the point where the closed curve meets itself: 5 and 4
          // samples give n = 8.
          GEOM_SPAN_SUBDIVIDE_E2(&a, &one, &dev, curve, &room1, samples, tangents, &n1);
          const int base = std::max(n1 - 1, 0), room2 = kMaxSamples - base;
          GEOM_SPAN_SUBDIVIDE_E2(&none, &a, &dev, curve, &room2, samples + 3 * base, tangents + 3 * base, &n2);
          const int n = base + n2;
          PWC_FIT_POINTS_TANGENTS(&n, samples, tangents, paramTol, kept, rebuilt);
          // The rebuilt curve may take up to four times the words of the old one, so the caller's
          // array must have that much room.
          if (n < 2 || rebuilt[rebuilt[5] - 1] < 1 || rebuilt[1] > 4 * curve[1]) {
            *status = 1;
            break;
          }
          std::memcpy(curve, rebuilt, sizeof(int32_t) * static_cast<size_t>(rebuilt[1]));
          *endSide = opposite(*startSide);
        }
      }
      break;
    }
    // Only an open curve can be lengthened and tried again; a closed one ends after pass 1 with
    // closed 1 and status 2.
    if (pass == 1 && !curveClosed) continue;
    if (pass == 1) *closed = 1;
    *status = 2;
    break;
  }
  MEM_FREE_REAL(&block);
}
