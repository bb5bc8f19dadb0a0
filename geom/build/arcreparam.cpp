/*
 * Rebuilds a surface as a mapped surface whose parameter follows arc length along its four edges.
 * The edges are taken in turn: edge curve, break points, breaks to arc-length fractions, equal
 * steps between them, and fractions back to curve parameters. The straight parameter-plane pieces
 * between those parameters are gathered side after side into one Coons record, which is then built
 * over the input surface. The break and parameter buffers are reused from edge to edge, so the
 * steps of one edge must finish before the next begins.
 */
#include "geom/build/arcreparam.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/build/arclength.h"
#include "geom/build/buildhooks.h"
#include "geom/build/curvebreaks.h"
#include "geom/build/curveonsurface.h"
#include "geom/build/knotbreaks.h"
#include "geom/build/mappedsurface.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosurfmapped.h"
#include "geom/math/blobheader.h"
#include "geom/math/coons.h"

namespace {

// Break points of one edge: at most those of a refined curve on a surface.
constexpr int kArcBreakMax = SGM_BREAKPOINTS_SAMPLED_MAX;
constexpr int kArcBreakRoom = 2005;

}  // namespace

// An edge is a single straight piece in the parameter plane, so room for one fitted segment is
// enough.
int GeomSurfaceEdgeCurveWords(const int32_t* surface) { return CurveFitSegmentsWords(1, surface); }

void SGM_SURFACE_EDGE_CURVE(const int32_t* surface, const int* k, int32_t* curve, int* status) {
  *status = 1;
  if (*k < 1 || *k > 4) return;
  // Straight parameter-plane segment of the edge: u block then v block,
  // each (start, end, start tangent, end tangent).
  static constexpr float kEdges[4][8] = {
      {0, 0, 0, 0, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 0, 0}, {1, 1, 0, 0, 0, 1, 1, 1}, {0, 1, 1, 1, 0, 0, 0, 0}};
  const int n = 1, dim = 2, matrixFlag = 0;
  const int origin = surface[GEOM_BLOB_COMPANY];
  CURVE_FIT_SEGMENTS_A(&n, &dim, kEdges[*k - 1], surface, &origin, &matrixFlag, nullptr, curve, status);
}

void GeomCurveConvertUToS(const int32_t* curve, int n, const float* u, float* s, int* status) {
  *status = 1;
  std::vector<double> ends, cumulative;
  if (!GeomCurveCumulativeLengths(curve, &ends, &cumulative)) return;
  const int spans = static_cast<int>(ends.size()) - 1;
  const double total = cumulative[spans];
  // The negated test also refuses a NaN total, which would otherwise reach the division below.
  if (!(total > 1e-6)) return;
  // Results are gathered here first, so u and s may share an array and a failure part way leaves s
  // as it was.
  std::vector<float> out(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    const double t = std::clamp(static_cast<double>(u[i]), 0.0, 1.0);
    // upper_bound gives the first end beyond t, and the span starts one before it. With ends 0,
    // 0.5, 1, t = 0.5 falls in span 1 with nothing to add, and t = 1 is held to the last span.
    const int span =
        std::clamp(static_cast<int>(std::upper_bound(ends.begin(), ends.end(), t) - ends.begin()) - 1, 0, spans - 1);
    double part = 0.0;
    if (!GeomCurveLengthOver(curve, ends[span], t, &part)) return;
    out[i] = static_cast<float>(std::clamp((cumulative[span] + part) / total, 0.0, 1.0));
  }
  std::copy(out.begin(), out.end(), s);
  *status = 0;
}

namespace {

int arcStepsPerSpan(int n) { return n <= 3 ? 6 : (n <= 6 ? 5 : (n <= 10 ? 4 : 3)); }

}  // namespace

// Neighbouring spans share their joint: 4 breaks take 5 samples a span, so 3 * 4 + 1 = 13
// positions.
int GeomArcLengthPositionCount(int n) { return (n - 1) * (arcStepsPerSpan(n) - 1) + 1; }

int GeomArcLengthSamplePositions(const float* s, int n, float* out) {
  const int m = arcStepsPerSpan(n);
  int count = 0;
  for (int j = 0; j + 1 < n; ++j) {
    const float h = (s[j + 1] - s[j]) / static_cast<float>(m - 1);
    // The end of a span is left out here because the next span begins with it; the last break is
    // added after the loop.
    for (int i = 0; i < m - 1; ++i) out[count++] = s[j] + static_cast<float>(i) * h;
  }
  out[count++] = s[n - 1];
  return count;
}

// Sized for the largest accepted break count on all four sides, so the blob can be allocated
// before an edge is measured.
int GeomArcLengthSurfaceWords(const int32_t* surface) {
  return surface[GEOM_BLOB_LENGTH] + GEOM_SURFACE_BODY +
         CoonsRecordWords(4 * (GeomArcLengthPositionCount(kArcBreakMax) - 1)) + 2;
}

void SGM_SURFACE_REPARAM_BY_ARC_LENGTH(const int32_t* surface, int32_t* blob, int* status) {
  if (surface[GEOM_BLOB_FORM] == SGM_SURFACE_FORM_OVER_PARAMETRISED) return void(*status = 2);
  *status = 1;
  const double area = GeomBuildSurfaceArea(surface);
  std::vector<int32_t> curve(static_cast<size_t>(GeomSurfaceEdgeCurveWords(surface)), 0);
  // Break tolerance of the edges: 0.05 sqrt(area) + 10 times the geometry tolerance.
  const float breakTol =
      static_cast<float>(0.05 * std::sqrt(std::max(area, 0.0))) + 10.0f * GeomBuildGeometryTolerance();
  // Segment-end positions of all four sides (running on from side to side)
  // and the straight parameter-plane segments between the samples.
  std::vector<float> params(1, 0.0f), sides, breaks(kArcBreakRoom), positions, u;
  // First position of each side, counted from 1; the last entry closes the list. With 11 samples
  // on each side it reads 1, 11, 21, 31, 41, and starts[4] - 1 = 40 is the number of segments.
  int starts[5] = {1, 0, 0, 0, 0};
  for (int k = 1; k <= 4; ++k) {
    int st = 0;
    SGM_SURFACE_EDGE_CURVE(surface, &k, curve.data(), &st);
    if (st != 0) return;
    // The edge's break points (its patch crossings among them) as arc-length positions.
    int n = 0;
    const int room = static_cast<int>(breaks.size());
    CURVE_BREAK_POINTS(curve.data(), &breakTol, &room, &n, breaks.data());
    if (n < 2 || n > kArcBreakMax) return;
    GeomCurveConvertUToS(curve.data(), n, breaks.data(), breaks.data(), &st);
    if (st != 0) return;
    positions.assign(static_cast<size_t>(GeomArcLengthPositionCount(n)), 0.0f);
    u.assign(positions.size(), 0.0f);
    const int np = GeomArcLengthSamplePositions(breaks.data(), n, positions.data());
    SGM_CURVE_CONVERT_S_TO_U(curve.data(), &np, positions.data(), u.data(), &st);
    if (st != 0) return;
    starts[k] = starts[k - 1] + np - 1;
    // Neighbouring sides share one slot: the first position of this side replaces the last of the
    // side before, which keeps params at starts[k] values.
    params.back() = positions[0];
    params.insert(params.end(), positions.begin() + 1, positions.begin() + np);
    for (int i = 0; i + 1 < np; ++i) {
      const float a = u[i], b = u[i + 1], d = b - a;
      // Edges 2 and 3 lie at v = 1 and u = 1, the others at 0. The straight piece has the
      // difference d as tangent at both ends, and the fixed coordinate has none.
      const float fixed = (k == 2 || k == 3) ? 1.0f : 0.0f;
      if (k == 1 || k == 3)
        sides.insert(sides.end(), {fixed, fixed, 0, 0, a, b, d, d});
      else
        sides.insert(sides.end(), {a, b, d, d, fixed, fixed, 0, 0});
    }
  }
  std::vector<int32_t> record(static_cast<size_t>(CoonsRecordWords(starts[4] - 1)), 0);
  const float cornerTolerance = 0.01f;
  int st = 0;
  COONS_RECORD_FROM_SIDES_PARAMS(params.data(), sides.data(), starts, &cornerTolerance, record.data(), &st);
  if (st != 0) return;
  const int origin = surface[GEOM_BLOB_COMPANY], transformFlag = 0;
  const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  // A negative computed area counts as unknown, and the area word stored in the input is carried
  // over instead.
  const float areaWord = area >= 0.0 ? static_cast<float>(area) : GeomBlobReal(surface, GEOM_SURFACE_AREA);
  SGM_BUILD_MAPPED_SURFACE_NO_FLIP(&origin, surface, record.data(), &transformFlag, identity, &areaWord, blob, &st);
  if (st != 0) return;
  // Set after the build has succeeded; this form is what makes a second call on the result return
  // 2.
  blob[GEOM_BLOB_FORM] = SGM_SURFACE_FORM_OVER_PARAMETRISED;
  *status = 0;
}
