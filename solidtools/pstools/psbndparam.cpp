/*
 * Turns a point on a face's edge into normalised (u, v) on the face blob and evaluates the surface
 * there. The point goes to the modeller's space through the blob's inverse transform and is
 * projected onto the edge, and the curve parameter found is fitted to the fin's interval before
 * the fin yields surface parameters. Those are checked against the surface, wrapped by whole
 * periods and scaled by words 18 to 21 of the blob. Kernel distances are multiplied by the
 * transform's scale before they are compared with the tolerance.
 */
#include "solidtools/pstools/psbndparam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "db/pref/dbpref.h"
#include "geom/eval/geobasis.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geouvcurve.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadplace.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmfacebody.h"
#include "sgm/sgmps.h"
#include "sgm/sgmsurfkernel.h"

namespace {

constexpr int kGeomTolPref = 303;
constexpr double kDefaultTolerance = 0.0001;
constexpr float kInversionTolerance = 1e-6f;
// Negative, so that the loops of wrapInto leave alone a value up to 1e-6 outside the interval.
constexpr double kSlack = -1e-6;
constexpr double kLowBound = -0.00005, kHighBound = 1.00005;

float word(const int32_t* blob, int i) {
  float f;
  std::memcpy(&f, blob + i, sizeof f);
  return f;
}

double distance(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Brings x into [r0, r1] by whole periods p, preferring the nearer end when
// it lies just outside; a zero period leaves x alone.
void wrapInto(double& x, double r0, double r1, double p) {
  // An infinite x would never leave the loops below, as adding a period does not change it.
  if (!(p > 0.0) || !std::isfinite(x)) return;
  // Far values first jump close by whole periods; the loops finish.
  if (x < r0) x += std::max(0.0, std::floor((r0 - x) / p) - 1.0) * p;
  // With the range 0 to 10, period 10 and x = 57, floor(4.7) - 1 = 3 periods bring x to 27 and the
  // loop takes it on to 7. Holding one period back keeps the jump from overshooting.
  if (x > r1) x -= std::max(0.0, std::floor((x - r1) / p) - 1.0) * p;
  while (x - r0 < kSlack) x += p;
  while (r1 - x < kSlack) x -= p;
  // An interval shorter than the period leaves a gap. For 0 to 6, period 10 and x = 7 the loop
  // gives -3, which is 3 below the interval, while 7 is 1 above it, so 7 is restored.
  if (x < r0 && (x + p) - r1 < r0 - x) x += p;
}

// The kernel's point of the surface at (u, v).
int surfacePoint(int surf, double u, double v, double out[3]) { return PK_SURF_eval(surf, u, v, 0, 0, out); }

// Whether the surface degenerates at the low or high end of each direction.
void degenerateEnds(int surf, bool low[2], bool high[2]) {
  low[0] = low[1] = high[0] = high[1] = false;
  int lists[2] = {0, 0}, ifail = 0;
  ENSUPA(&surf, &lists[0], &lists[1], &ifail);
  // On failure all four flags stay false and the caller pins nothing.
  if (ifail) {
    (void)SgmPsErrorPassThrough(ifail);
    return;
  }
  for (int k = 0; k < 2; ++k) {
    double n = 0.0;
    int f = 0;
    OUTLEN(&lists[k], &n, &f);
    const int m = f ? 0 : static_cast<int>(n);
    std::vector<int> props(static_cast<std::size_t>(m));
    const int one = 1;
    if (m > 0) GTINLI(&lists[k], &one, &m, props.data(), &f);
    for (int p : props) {
      if (p == SK_PARAM_DEGENERATE_LOW) low[k] = true;
      if (p == SK_PARAM_DEGENERATE_HIGH) high[k] = true;
    }
    DELIST(&lists[k], &f);
  }
}

// A kernel failure: the error is cleared and the status becomes 1.
void kernelFail(int rc, int* status) {
  (void)SgmPsClearLastError(rc);
  *status = 1;
}

// The fin of the edge on the face whose orientation agrees with the sense
// word: 0 with the fin, 1 when none or two agree or the kernel fails.
int findFin(int edge, int face, int sense, int* found) {
  int first = 0;
  if (int rc = PK_EDGE_ask_first_fin(edge, &first)) return SgmPsClearLastError(rc), 1;
  int fin = first, kept = 0;
  while (fin != 0) {
    int loop = 0, finFace = 0;
    if (int rc = PK_FIN_ask_loop(fin, &loop)) return SgmPsClearLastError(rc), 1;
    if (int rc = PK_LOOP_ask_face(loop, &finFace)) return SgmPsClearLastError(rc), 1;
    if (finFace == face) {
      int positive = 0;
      if (int rc = PK_FIN_is_positive(fin, &positive)) return SgmPsClearLastError(rc), 1;
      // An edge on a seam has two fins on the same face, and the orientation tells them apart. A
      // sense word other than 0 or 1 matches neither.
      if ((positive && sense == 0) || (!positive && sense == 1)) {
        if (kept != 0) return 1;
        kept = fin;
      }
    }
    int next = 0;
    if (int rc = PK_FIN_ask_next_of_edge(fin, &next)) return SgmPsClearLastError(rc), 1;
    // The fins of an edge form a ring, so the walk ends on return to the first fin or at a fin
    // that is its own successor.
    if (next == first || next == fin) break;
    fin = next;
  }
  if (kept == 0) return 1;
  *found = kept;
  return 0;
}

// Closest point of the edge to p and its curve parameter (a tag list of
// the edge for the older interface's projection): the fail code.
int projectOnEdge(int edge, const double p[3], int hint, double closest[3], double* t, double* dist) {
  int list = 0, ifail = 0;
  const int type = SK_LIST_TAG, one = 1;
  CRLIST(&type, &list, &ifail);
  if ((ifail = SgmPsErrorPassThrough(ifail))) return ifail;
  PTTGLI(&list, &one, &one, &edge, &ifail);
  if ((ifail = SgmPsErrorPassThrough(ifail))) {
    int f = 0;
    DELIST(&list, &f);
    return ifail;
  }
  int found = 0;
  *dist = 1e100;
  CLPTEN(p, &list, &hint, &found, closest, t, &ifail);
  ifail = SgmPsErrorPassThrough(ifail);
  int f = 0;
  if (ifail == 0) {
    *dist = distance(p, closest);
    // After a success there are two lists to release: the one built here and the one CLPTEN hands
    // back.
    DELIST(&found, &f);
  }
  DELIST(&list, &f);
  return ifail;
}

}  // namespace

void SgmPsProjectToFace(const int32_t* blob, const double point[3], int edgeNumber, double t, int order, double* u,
                        double* v, double* xyz, int* status) {
  *status = 0;
  double tolerance = kDefaultTolerance;
  float pref = 0.0f;
  if (DbFGetRealPref(kGeomTolPref, &pref) == 0) tolerance = pref;

  double p[3] = {point[0], point[1], point[2]};
  if ((*status = SgmBlobInverseTransformVectors(blob, 3, 1, p, kInversionTolerance, 1))) return;

  int face = 0, surface = 0;
  if ((*status = SgmBlobGetCadTag(blob, &face))) return;
  if ((*status = SgmBlobGetModelTagEntity(blob, &surface))) return;
  int loops = 0, edges = 0;
  SgmDbGetNumLoopsFace(surface, 0, &loops, &edges, nullptr, status);
  if (*status) return;
  if (edgeNumber < 1 || edgeNumber > edges) {
    *status = 1;
    return;
  }
  // The lists are filled from the first edge up to the wanted one, so their last elements describe
  // edgeNumber.
  std::vector<int> loopIds(static_cast<std::size_t>(edgeNumber)), curveIds(loopIds.size()), senses(loopIds.size());
  if ((*status = SgmDbGetGFaceEdgeIds(surface, 0, edgeNumber, loopIds.data(), curveIds.data(), senses.data()))) return;
  const int curveId = curveIds.back(), sense = senses.back();

  const int32_t* curveBlob = nullptr;
  if ((*status = SgmUGetCurveBlobById(curveId, &curveBlob))) return;
  double curveScale = 1.0;
  if ((*status = SgmBlobTransformScaleCurve(curveId, &curveScale))) return;
  // Written as a negation so that a NaN scale is refused too.
  if (!(curveScale > 0.0)) {
    *status = 1;
    return;
  }
  int edge = 0;
  if ((*status = SgmBlobGetCadTag(curveBlob, &edge))) return;
  const double ts = word(curveBlob, 18), te = word(curveBlob, 19);
  // Maps the normalised t to the curve's own range, backwards when word 4 is set: ts = 2, te = 6
  // and t = 0.25 give 3, or 5 when reversed.
  t = curveBlob[4] == 0 ? ts + (te - ts) * t : te + (ts - te) * t;
  int side = 0;
  (void)SgmPsClampToCurveInterval(edge, &t, &side);

  int isCurve = 0;
  if (int rc = PK_ENTITY_is_curve(edge, &isCurve)) return kernelFail(rc, status);
  int edgeCurve = edge;
  if (!isCurve) {
    const int option = 0;
    int sense2 = 0, ifail = 0;
    double interval[2];
    OUGEEF(&edge, &option, &edgeCurve, interval, &sense2, nullptr, &ifail);
    if (SgmPsErrorPassThrough(ifail)) {
      *status = 1;
      return;
    }
  }

  int fin = 0;
  if (findFin(edge, face, sense, &fin)) {
    *status = 1;
    return;
  }
  int finCurve = 0;
  double ab[2] = {0.0, 0.0};
  if (int rc = PK_FIN_ask_geometry(fin, &finCurve, ab)) return kernelFail(rc, status);
  // The ends may come in either order, and std::clamp needs the low one first.
  const double a = std::min(ab[0], ab[1]), b = std::max(ab[0], ab[1]);

  // Projection onto the fin's edge near t, then globally when it misses.
  const int hint = finCurve == edgeCurve ? 1 : 0;
  double closest[3], dist = 1e100, tp = t;
  int ifail = projectOnEdge(edge, p, hint, closest, &tp, &dist);
  // A miss can be a local answer near the hint, so the second search runs without it. The point of
  // that search is taken whatever its distance.
  if (ifail != 0 || tolerance < dist * curveScale) {
    if (projectOnEdge(edge, p, 0, closest, &tp, &dist) != 0) {
      *status = 1;
      return;
    }
  }
  // From here p is the foot on the edge instead of the caller's point, so the surface check below
  // measures the error of the parameters alone.
  std::memcpy(p, closest, sizeof p);
  t = tp;

  int different = 0;
  if (int rc = PK_CURVE_ask_parm_different(finCurve, &different)) {
    (void)SgmPsClearLastError(rc);
  } else if (different) {
    double converted = t;
    if (int rc2 = PK_CURVE_convert_parm_to_pk(finCurve, t, &converted)) (void)SgmPsClearLastError(rc2);
    t = converted;
  }

  // Into the fin's interval: clamped, after whole periods of a periodic curve.
  double range[2] = {a, b};
  int kind = SK_PARAM_BOUNDED;
  ENCUPA(&finCurve, range, &kind, &ifail);
  if (SgmPsErrorPassThrough(ifail)) {
    // Without a usable range the fin's interval serves as a bounded one, and only the clamp below
    // remains.
    range[0] = a, range[1] = b, kind = SK_PARAM_BOUNDED;
  }
  if (kind == SK_PARAM_PERIODIC) {
    const double r0 = range[0], r1 = range[1], period = r1 - r0;
    wrapInto(t, r0, r1, period);
    // An interval across the seam needs a second wrap against its own ends: for 5 to 8 on a range
    // of 0 to 6.28, t = 1 becomes 7.28.
    if (a < r0 || b > r1) wrapInto(t, a, b, period);
    // Picks the nearer end before the clamp: with 0 to 2, period 6.28 and t = 6, one period down
    // gives -0.28, and the clamp then yields 0 instead of 2.
    if (period > 0.0 && t > b && a - (t - period) < t - b) t -= period;
  }
  t = std::clamp(t, a, b);

  double uv[2] = {0.0, 0.0};
  if (int rc = PK_FIN_find_surf_parameters(fin, t, uv)) return kernelFail(rc, status);
  double surfaceScale = 1.0;
  // A failed query is no error here, because this scale serves only the tolerance tests.
  if (SgmBlobTransformScaleSurface(surface, &surfaceScale) != 0) surfaceScale = 1.0;
  int surf = 0, orientation = 0;
  if (int rc = PK_FACE_ask_oriented_surf(face, &surf, &orientation)) return kernelFail(rc, status);
  if (surf == 0) {
    *status = 1;
    return;
  }

  // The kernel's parameters must land on the surface; repaired when not.
  double s[3];
  if (int rc = surfacePoint(surf, uv[0], uv[1], s)) return kernelFail(rc, status);
  const double d = distance(s, p);
  if (tolerance < d * surfaceScale) {
    std::printf("Projection from PK_FIN_find_surf_parameters is bad.  dist = %f.  Try global.\n", d);
    double repaired[2] = {uv[0], uv[1]};
    if (int rc = PK_SURF_parameterise_vector(surf, p, repaired)) {
      if (rc != SK_ERR_EVAL_FAILED) return kernelFail(rc, status);
      (void)SgmPsClearLastError(rc);
      std::printf("Point on fin curve is not on surface.\n");
      // The face's nearest point names the parameters; else the fin's stay.
      double range = 0.0, near[3];
      if (int rc2 = PK_TOPOL_range_vector(face, p, &range, near)) {
        (void)SgmPsClearLastError(rc2);
        repaired[0] = uv[0], repaired[1] = uv[1];
      } else if (int rc3 = PK_SURF_parameterise_vector(surf, near, repaired)) {
        (void)SgmPsClearLastError(rc3);
        repaired[0] = uv[0], repaired[1] = uv[1];
      }
    }
    if (int rc = surfacePoint(surf, repaired[0], repaired[1], s)) return kernelFail(rc, status);
    const double dr = distance(s, p);
    // A repair within tolerance is taken, and so is one that merely lies nearer than the fin's
    // answer. When neither fits, the work goes on with the fin's parameters, so a poor projection
    // shows as a printed message and not in status.
    if (tolerance > dr * surfaceScale) {
      std::printf("A dubious repair effort appears successful.\n");
      uv[0] = repaired[0], uv[1] = repaired[1];
    } else if (dr < d) {
      std::printf("A dubious repair effort appears marginally better.\n");
      uv[0] = repaired[0], uv[1] = repaired[1];
    } else {
      std::printf("Unable to repair Parasolid projection error.\n");
    }
  }

  // Periodic directions wrapped into the face's box and the blob's ranges.
  double box[4];
  if (int rc = PK_FACE_find_uvbox(face, box)) return kernelFail(rc, status);
  double ranges[4];
  int periodic[2];
  if (int rc = PK_SURF_ask_params(surf, ranges, periodic)) return kernelFail(rc, status);
  const double w[4] = {word(blob, 18), word(blob, 19), word(blob, 20), word(blob, 21)};
  for (int k = 0; k < 2; ++k) {
    if (periodic[k] == SK_PERIODICITY_NONE) continue;
    double& x = uv[k];
    const double r0 = ranges[2 * k], r1 = ranges[2 * k + 1], period = r1 - r0;
    // box keeps both low ends first and then both high ends, while ranges and w keep the two ends
    // of a direction side by side, hence the different indices.
    const double bs = box[k], be = box[k + 2], w0 = w[2 * k], w1 = w[2 * k + 1];
    if (!(period > 0.0)) continue;
    wrapInto(x, r0, r1, period);
    if (x > r1 && r0 - (x - period) < x - r1) x -= period;
    if (bs < r0 || be > r1) wrapInto(x, bs, be, period);
    // The blob's range may lie a period away from the kernel's: with w from 6 to 12, period 6.28
    // and x = 0.5, x is 5.5 below the range while 6.78 lies inside it, so x moves up.
    if (x < w0 && (x + period) - w1 < w0 - x) x += period;
    if (x > w1 && w0 - (x - period) < x - w1) x -= period;
  }
  // At a degenerate end the other parameter is pinned to the face's range.
  bool low[2], high[2];
  degenerateEnds(surf, low, high);
  // At a degenerate end the other parameter does not change the point, so it can be clamped into
  // the blob's range without moving anything. The comparison is exact, so a parameter merely close
  // to the end is left as it is.
  if ((low[0] && uv[0] == ranges[0]) || (high[0] && uv[0] == ranges[1])) uv[1] = std::clamp(uv[1], w[2], w[3]);
  if ((low[1] && uv[1] == ranges[2]) || (high[1] && uv[1] == ranges[3])) uv[0] = std::clamp(uv[0], w[0], w[1]);

  *u = w[1] != w[0] ? (uv[0] - w[0]) / (w[1] - w[0]) : 0.0;
  *v = w[3] != w[2] ? (uv[1] - w[2]) / (w[3] - w[2]) : 0.0;
  // The swap must follow the scaling, because w is ordered by the kernel's directions.
  if (blob[4] != 0) std::swap(*u, *v);

  const auto outside = [](double x) { return x < kLowBound || x > kHighBound; };
  if (outside(*u) || outside(*v)) {
    std::printf("Attempting to correct out of bounds coordinates by dubious means.\n");
    // p is still in the modeller's space and has to return to model coordinates before it is used
    // with the blob.
    if ((*status = SgmBlobTransformVectors(blob, 3, 1, p, 1))) return;
    MDPTSF_KERNEL_E8(p, blob, u, v, xyz);
    if (outside(*u) || outside(*v))
      std::printf("Correction failed with u = %f, v = %f.\n", *u, *v);
    else
      std::printf("Corrected, but not necessarily correct, u = %f, v = %f.\n", *u, *v);
  }
  // This also runs when the correction left u or v outside, so a status of 0 does not prove that
  // both lie between 0 and 1.
  SrfevlDbl(blob, *u, *v, order, xyz, status);
}

void SgmPsProjectToFaceF(const int32_t* blob, const double* point, const int* edgeNumber, const double* t,
                         const int* order, double* u, double* v, double* xyz, int* status) {
  SgmPsProjectToFace(blob, point, *edgeNumber, *t, *order, u, v, xyz, status);
}

void FORM110_UV_EVAL(const int32_t* curve, const double* t, double* u, double* v, int* status) {
  EDGE_CURVE_UV_AT_PARAMETER(curve, t, u, v, status);
}
