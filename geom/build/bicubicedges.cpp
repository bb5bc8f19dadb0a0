/*
 * Builds a bicubic patch from four chained boundary segments and the surface between them. Four
 * cross curves are laid over the surface between opposite boundaries, each found by projecting its
 * two end points, sampling the straight parameter line between them and fitting one Hermite
 * segment. Boundary points and averaged cross-curve points then fill a 4 x 4 grid of thirds, which
 * is converted to Hermite form.
 */
#include "geom/build/bicubicedges.h"

#include <algorithm>
#include <cmath>

#include "geom/build/buildhooks.h"
#include "geom/build/pwcgroupfit.h"
#include "geom/eval/numerics/cubicforms.h"
#include "geom/eval/geosurface.h"
#include "geom/math/hermite.h"
#include "geom/math/mathvec.h"

namespace {

// Also sizes the scratch array of the cross curves, so the sampling cap and that buffer have to
// stay equal.
constexpr int kMaxLineSamples = 100;

// The four thirds samples of each coordinate of a segment: s[4c + k].
void thirds(const float* segment, float s[12]) {
  const int three = 3;
  HERMITE_CUBIC_THIRDS(segment, s, &three);
}

}  // namespace

void SURFACE_SAMPLE_UV_LINE(const int32_t* blob, const float* start, const float* end, const int* cp,
                            const float* /*tolerance*/, const float* /*tolerance2*/, float* points, int* count,
                            float* startTangent, float* endTangent, int* status) {
  *status = 0;
  *count = 0;
  int c = *cp <= 0 ? 10 : std::min(*cp, kMaxLineSamples);
  // Two samples are the least that keep the division by c - 1 valid and give both ends a tangent.
  if (c < 2) c = 2;
  const float du = end[0] - start[0], dv = end[1] - start[1];
  for (int i = 0; i < c; ++i) {
    const float s = static_cast<float>(i) / static_cast<float>(c - 1);
    // The last sample takes the end point itself, so rounding in s * du cannot move it off the
    // end.
    const float u = i == c - 1 ? end[0] : start[0] + s * du;
    const float v = i == c - 1 ? end[1] : start[1] + s * dv;
    float r[12];
    int st = 0;
    SgmSurfaceEvaluate(blob, u, v, 1, r, &st);
    if (st == 1 || !std::isfinite(r[0]) || !std::isfinite(r[1]) || !std::isfinite(r[2])) {
      *status = 1;
      return;
    }
    std::copy(r, r + 3, points + 3 * i);
    if (i == 0 || i == c - 1) {
      float* t = i == 0 ? startTangent : endTangent;
      // Chain rule along the line: the u derivative sits at r[6] and the v derivative at r[9].
      // Scaling by du and dv gives the tangent for a parameter running from 0 to 1 over the whole
      // line.
      for (int k = 0; k < 3; ++k) t[k] = r[6 + k] * du + r[9 + k] * dv;
    }
  }
  *count = c;
}

void SURFACE_LINE_CURVE_FIT(const float* start, const float* end, const int32_t* blob, const int* q,
                            const float* tolerance, const float* parameterTolerance, const int* option, float* points,
                            const int* samples, int* status, float* maxError, float* segments, float* length) {
  int count = 0, st = 0;
  float t0[3], t1[3];
  SURFACE_SAMPLE_UV_LINE(blob, start, end, samples, tolerance, parameterTolerance, points, &count, t0, t1, &st);
  // On this exit maxError, segments and length are left unwritten.
  if (st != 0) {
    *status = 3;
    return;
  }
  float sum = 0.0f;
  for (int i = 1; i < count; ++i) sum += MathPointDistance(points + 3 * (i - 1), points + 3 * i);
  *length = sum;
  const int one = 1;
  PWC_FIT_DISPATCH(points, &count, q, &one, t0, &one, t1, option, tolerance, maxError, segments, status);
}

void BICUBIC_PATCH_FROM_EDGES(const float* boundary, const int32_t* blob, const float* tolerance, float* patch,
                              int* status) {
  *status = 0;
  float B[4][12];
  for (int k = 0; k < 4; ++k) thirds(boundary + 12 * k, B[k]);
  // Cross curves: (segment, third) to (segment, third).
  struct Cross {
    int from, fromThird, to, toThird;
  };
  // The boundary loop is chained, so opposite segments run in opposite directions. The point one
  // third along the first therefore faces the point two thirds along the third.
  static constexpr Cross kCross[4] = {{0, 1, 2, 2}, {0, 2, 2, 1}, {1, 1, 3, 2}, {1, 2, 3, 1}};
  float X[4][12];
  for (int k = 0; k < 4; ++k) {
    const Cross& c = kCross[k];
    float ends[2][2];
    for (int e = 0; e < 2; ++e) {
      const float* b = B[e == 0 ? c.from : c.to];
      const int third = e == 0 ? c.fromThird : c.toThird;
      const float p[3] = {b[third], b[4 + third], b[8 + third]};
      float u = -1.0f, v = -1.0f, near[12];
      // The ends are boundary points in space, and the line sampler needs their surface
      // parameters. A failed search or a non-finite parameter ends the build.
      if (GeomBuildSurfaceNearestPoint(p, blob, 0, &u, &v, near) != 0 || !std::isfinite(u) || !std::isfinite(v)) {
        *status = 1;
        return;
      }
      ends[e][0] = u, ends[e][1] = v;
    }
    const int one = 1, option = 0, samples = 10;
    const float paramTol = 1e-6f;
    float scratch[3 * kMaxLineSamples], segment[12], error = 0, length = 0;
    int st = 0;
    SURFACE_LINE_CURVE_FIT(ends[0], ends[1], blob, &one, tolerance, &paramTol, &option, scratch, &samples, &st, &error,
                           segment, &length);
    if (st != 0) {
      *status = 1;
      return;
    }
    thirds(segment, X[k]);
  }
  // Grid G[a][b] at 4a + b per coordinate.
  float grid[48];
  for (int c = 0; c < 3; ++c) {
    float* G = grid + 16 * c;
    const int o = 4 * c;
    const float *b1 = B[0] + o, *b2 = B[1] + o, *b3 = B[2] + o, *b4 = B[3] + o;
    const float *x1 = X[0] + o, *x2 = X[1] + o, *x3 = X[2] + o, *x4 = X[3] + o;
    // Row 0 is the first boundary segment and row 3 the third reversed; column 0 is the fourth
    // reversed and column 3 the second. Each interior point is the mean of the two cross curves
    // that pass near it: for row 1, column 1, the first curve at one third and the third at two
    // thirds.
    const float rows[4][4] = {{b1[0], b1[1], b1[2], b1[3]},
                              {b4[2], (x1[1] + x3[2]) / 2, (x2[1] + x3[1]) / 2, b2[1]},
                              {b4[1], (x1[2] + x4[2]) / 2, (x2[2] + x4[1]) / 2, b2[2]},
                              {b3[3], b3[2], b3[1], b3[0]}};
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b) G[4 * a + b] = rows[a][b];
  }
  const int three = 3;
  // The patch is first written here, after the cross curves have succeeded.
  BICUBIC_POINTS_TO_HERMITE(grid, patch, &three);
}

// n counts 4 x 4 blocks, so one patch with its three coordinates takes n = 3.
void BICUBIC_TRANSPOSE_PATCHES(float* blocks, const int* n) {
  const int four = 4;
  for (int k = 0; k < *n; ++k) MATH_MAT_TRANSPOSE_SQ(blocks + 16 * k, &four);
}
