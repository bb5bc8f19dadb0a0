/*
 * Lofts a surface through a run of curve blobs. Curves are first turned to run the same way, since
 * the positions, end speeds and copies that follow all read the orientation stored in them. Each
 * section then gets a v parameter and two end speeds, and the blob is written as header, count, v
 * values and one speed pair plus curve copy per section. The curves are changed in place, even if
 * a later step fails; the blob is written only after the sections' data have been worked out.
 */
#include "geom/build/loftsurface.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "geom/build/arclength.h"
#include "geom/build/buildhooks.h"
#include "geom/build/surfclosure.h"
#include "geom/eval/numerics/segpair.h"
#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"
#include "geom/math/cubicform.h"

namespace {

constexpr int kLoftSurfaceForm = 1025;
constexpr int kLsFourPointToHermite = 7;

// Point (and tangent for order 1) of a curve in single precision.
bool lsEvaluate(const int32_t* curve, double t, int order, float* out) {
  // Evaluates in double and rounds on output. Any non-zero status is a failure here, and out is
  // then left unwritten. Order 1 puts the tangent in words 3 to 5.
  double r[12];
  int st = 0;
  CrvevlDbl(curve, t, order, r, &st);
  if (st != 0) return false;
  for (int k = 0; k < 3 * (order + 1); ++k) out[k] = static_cast<float>(r[k]);
  return true;
}

float lsDistance(const float* p, const float* q) {
  const float x = p[0] - q[0], y = p[1] - q[1], z = p[2] - q[2];
  return std::sqrt(x * x + y * y + z * z);
}

// Straight Hermite segment from p to q.
void lsRail(const float* p, const float* q, float* segment) {
  // Four values per coordinate: start, end, and the end derivatives, both equal to q - p, which
  // makes the cubic a line at constant speed.
  for (int c = 0; c < 3; ++c) {
    const float d = q[c] - p[c];
    segment[4 * c] = p[c], segment[4 * c + 1] = q[c], segment[4 * c + 2] = d, segment[4 * c + 3] = d;
  }
}

// Swaps direction 0 and 1, so the curve is traversed backwards without touching its data.
void lsTurn(int32_t* curve) { curve[GEOM_BLOB_DIRECTION] = 1 - curve[GEOM_BLOB_DIRECTION]; }

// Start words (from 0) of the n curves; false when a length word is too
// short for a curve.
bool lsCurveStarts(int n, const int32_t* curves, std::vector<int>& starts) {
  starts.assign(static_cast<size_t>(n), 0);
  int at = 0;
  for (int i = 0; i < n; ++i) {
    starts[i] = at;
    // Each length word locates the next curve. Refusing lengths shorter than the header also keeps
    // the walk moving forward.
    const int length = curves[at + GEOM_BLOB_LENGTH];
    if (length < GEOM_CURVE_BODY) return false;
    at += length;
  }
  return true;
}

}  // namespace

void SEGMENT_PAIR_DISTANCE(const float* a, const float* b, float* lsDistance, float* s, float* t, float* pa,
                           float* pb) {
  float sampled = 0.0f;
  // The samples give a starting pair of points. Refinement, limited to 20, is run only when their
  // squared distance exceeds 1e-7.
  SEGMENT_PAIR_CLOSEST_SAMPLES(a, b, &sampled, s, t, pa, pb);
  float d2 = 0.0f;
  for (int c = 0; c < 3; ++c) d2 += (pa[c] - pb[c]) * (pa[c] - pb[c]);
  if (d2 > 1e-7f) {
    const int limit = 20;
    SEGMENT_PAIR_CLOSEST_POINTS(a, b, &d2, s, t, pa, pb, &limit);
  }
  // Measured again from pa and pb, which the refinement may have moved. The output argument
  // lsDistance hides the helper function of that name here.
  float e2 = 0.0f;
  for (int c = 0; c < 3; ++c) e2 += (pa[c] - pb[c]) * (pa[c] - pb[c]);
  *lsDistance = std::sqrt(e2);
}

void LOFT_CLOSED_CURVES_ORIENT(const int* np, int32_t* curves, int* status) {
  *status = 1;
  std::vector<int> starts;
  if (!lsCurveStarts(*np, curves, starts)) return;
  float previous[6], current[6];
  if (!lsEvaluate(curves, 0.0, 1, previous)) return;
  for (int i = 1; i < *np; ++i) {
    int32_t* curve = curves + starts[i];
    if (!lsEvaluate(curve, 0.0, 1, current)) return;
    // With d the step between start points, the tangents' cross products with d are compared. If
    // they point to opposite sides, the curve runs against its neighbour. For d = (0, 0, 1) and
    // tangents (1, 0, 0) and (-1, 0, 0) the products are (0, 1, 0) and (0, -1, 0), so the curve is
    // turned.
    const float d[3] = {current[0] - previous[0], current[1] - previous[1], current[2] - previous[2]};
    const float* T = previous + 3;
    const float* U = current + 3;
    const float a[3] = {d[1] * T[2] - d[2] * T[1], d[2] * T[0] - d[0] * T[2], d[0] * T[1] - d[1] * T[0]};
    const float b[3] = {d[1] * U[2] - d[2] * U[1], d[2] * U[0] - d[0] * U[2], d[0] * U[1] - d[1] * U[0]};
    if (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] < 0.0f) {
      lsTurn(curve);
      // Evaluated again so that the next curve is compared with the turned tangent.
      if (!lsEvaluate(curve, 0.0, 1, current)) return;
    }
    std::memcpy(previous, current, sizeof previous);
  }
  *status = 0;
}

void LOFT_CURVES_ORIENT(const int* np, int32_t* curves, int* status) {
  *status = 1;
  const int n = *np;
  std::vector<int> starts;
  if (!lsCurveStarts(n, curves, starts)) return;
  const float tol = GeomBuildGeometryTolerance();
  float start[3], end[3];
  if (!lsEvaluate(curves, 0.0, 0, start) || !lsEvaluate(curves, 1.0, 0, end)) return;
  // One closed curve, here or in the loop, hands the whole run to the tangent test, since
  // coinciding ends give no rails to compare. Curves already turned in the loop keep their new
  // direction as its starting point.
  if (lsDistance(start, end) <= tol) return LOFT_CLOSED_CURVES_ORIENT(np, curves, status);
  float prevStart[3], prevEnd[3];
  std::memcpy(prevStart, start, sizeof start);
  std::memcpy(prevEnd, end, sizeof end);
  for (int i = 1; i < n; ++i) {
    int32_t* curve = curves + starts[i];
    if (!lsEvaluate(curve, 0.0, 0, start) || !lsEvaluate(curve, 1.0, 0, end)) return;
    if (lsDistance(start, end) <= tol) return LOFT_CLOSED_CURVES_ORIENT(np, curves, status);
    float r1[12], r2[12], c1[12], c2[12], d1 = 0, d2 = 0, s, t, pa[3], pb[3];
    // Rails r1, r2 join start to start and end to end; c1, c2 join them crosswise. If the
    // crosswise pair lies further apart, the curve runs backwards. From (0,0)-(1,0) to (1,1)-(0,1)
    // the straight rails meet, d1 = 0, and the crosswise ones are 1 apart, so it is turned.
    lsRail(prevStart, start, r1);
    lsRail(prevEnd, end, r2);
    lsRail(prevStart, end, c1);
    lsRail(prevEnd, start, c2);
    SEGMENT_PAIR_DISTANCE(r1, r2, &d1, &s, &t, pa, pb);
    SEGMENT_PAIR_DISTANCE(c1, c2, &d2, &s, &t, pa, pb);
    if (d2 > d1) {
      lsTurn(curve);
      // The ends are exchanged to match the turned curve, without evaluating it again. The first
      // curve's direction is thus the one the rest follow.
      std::memcpy(prevStart, end, sizeof end);
      std::memcpy(prevEnd, start, sizeof start);
    } else {
      std::memcpy(prevStart, start, sizeof start);
      std::memcpy(prevEnd, end, sizeof end);
    }
  }
  *status = 0;
}

// Exact: 28 words up to and including the count, n parameters and two speeds per section. Two
// curves of 30 words each need 28 + 6 + 60 = 94.
int SgmLoftSurfaceSize(int n, int curveWords) { return 28 + 3 * n + curveWords; }

void LOFT_SURFACE_THROUGH_CURVES(const int* np, int32_t* curves, const int* byDistance, const int* curveWords,
                                 const int* origin, const int* transformFlag, const float* matrix, int32_t* blob,
                                 int* status) {
  *status = 1;
  const int n = *np;
  if (n < 2 || n > 100) return;
  std::vector<int> starts;
  if (!lsCurveStarts(n, curves, starts)) return;
  const int total = starts[n - 1] + curves[starts[n - 1] + GEOM_BLOB_LENGTH];
  // The caller's word count must equal the sum of the lengths, a check that both describe the same
  // run before any curve is turned.
  if (total != *curveWords) return;
  LOFT_CURVES_ORIENT(np, curves, status);
  if (*status != 0) return;
  *status = 1;
  // Sections' v parameters from the arc-length mid points.
  std::vector<float> v(static_cast<size_t>(n));
  float previous[3] = {};
  for (int i = 0; i < n; ++i) {
    const int32_t* curve = curves + starts[i];
    const float half = 0.5f;
    const int one = 1;
    float u = 0.5f, mid[3];
    int st = 0;
    // Half the arc length is converted to the curve's parameter, so the mid point does not depend
    // on how the curve is parametrised.
    SGM_CURVE_CONVERT_S_TO_U(curve, &one, &half, &u, &st);
    if (st != 0 || !lsEvaluate(curve, u, 0, mid)) return;
    if (*byDistance == 1) {
      v[i] = i == 0 ? 0.0f : v[i - 1] + lsDistance(mid, previous);
      // Equal neighbours would leave a span of no width. The test also catches a distance so small
      // that adding it does not change the sum. As it makes the values strictly increasing, the
      // last one is above zero for the division below.
      if (i > 0 && v[i] == v[i - 1]) {
        *status = 2;
        return;
      }
    } else {
      v[i] = static_cast<float>(i) / static_cast<float>(n - 1);
    }
    std::memcpy(previous, mid, sizeof mid);
  }
  // The last entry is the total and is divided last, so all entries are scaled by the same number.
  if (*byDistance == 1)
    for (int i = 0; i < n; ++i) v[i] /= v[n - 1];
  // End speeds of each section.
  std::vector<float> speeds(static_cast<size_t>(2 * n));
  for (int i = 0; i < n; ++i) {
    const int32_t* curve = curves + starts[i];
    const double length = GeomBuildCurveLength(curve);
    if (!(length >= 0.0)) return;
    // Too short to measure speeds on, so both are set to 1.
    if (length <= 0.0001) {
      speeds[2 * i] = speeds[2 * i + 1] = 1.0f;
      continue;
    }
    // Parameters at equal steps of arc length are fitted by a cubic, whose end derivatives become
    // the speeds. A curve whose parameter already follows arc length gives 0, 1/3, 2/3, 1 and so
    // speeds of 1.
    const float fractions[4] = {0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    float params[4], hermite[4];
    const int four = 4, kase = kLsFourPointToHermite, groups = 1;
    int st = 0;
    SGM_CURVE_CONVERT_S_TO_U(curve, &four, fractions, params, &st);
    if (st != 0) return;
    FEM_SHAPE_BICUBIC_COEFFS(params, &kase, &groups, hermite, &st);
    if (st != 0) return;
    speeds[2 * i] = std::fabs(hermite[2]);
    speeds[2 * i + 1] = std::fabs(hermite[3]);
  }
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, kLoftSurfaceForm, *origin, *transformFlag, matrix, blob);
  blob[GEOM_BLOB_LENGTH] = 0;
  blob[27] = n;
  GeomBlobSetReals(blob, 28, v.data(), n);
  int word = 28 + n;
  for (int i = 0; i < n; ++i) {
    // Each section is its start and end speed followed by the whole curve blob, header included.
    // The next section is found through that curve's length word.
    GeomBlobSetReals(blob, word, speeds.data() + 2 * i, 2);
    const int length = curves[starts[i] + GEOM_BLOB_LENGTH];
    std::memcpy(blob + word + 2, curves + starts[i], sizeof(int32_t) * static_cast<size_t>(length));
    word += 2 + length;
  }
  blob[GEOM_BLOB_LENGTH] = word;
  int closedU = 0, closedV = 0;
  // Called once the length and all sections are in place, as it is given the finished blob.
  SGM_SURFACE_IS_CLOSED_UV(blob, &closedU, &closedV);
  blob[GEOM_SURFACE_CLOSED_U] = closedU;
  blob[GEOM_SURFACE_CLOSED_V] = closedV;
  *status = 0;
}
