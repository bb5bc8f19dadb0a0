// Trimmed surfaces: in/out/on classification of parameter pairs and the
// nearest point of the trimming boundary.
#include "sgm/sgmsurftrim.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/math/patchreorient.h"
#include "geom/eval/geopsderiv.h"
#include "geom/eval/geotrimnear.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmsurface.h"

namespace {

// Classifies parameter pairs against a surface's trimming loops and finds the nearest point of the
// boundary. SgmTrimDataOf checks the blob and lists each loop's segments; the entries then carry
// (u, v) through the orientation code into the loops' box fractions, and carry a boundary point
// back. The classifier judges by the side of the nearest segment, looks at the neighbouring
// segment near a corner, and leaves what is still undecided to a scan line.
double trimReal(const int32_t* words, int i) {
  float f;
  std::memcpy(&f, words + i, sizeof f);
  return f;
}

// out[0] is the value at t and out[1] the first derivative. w starts four words, so a segment's u
// curve begins at word 0 and its v curve at word 4.
void trimHermite(const int32_t* w, double t, double out[3]) { TrimLoopHermite(w, t, out); }

struct TrimFrac {
  double du, dv;
};

TrimFrac trimFracOf(const SgmTrimData& trim) {
  const double du = trim.umax - trim.umin, dv = trim.vmax - trim.vmin;
  // A side of practically no length becomes 1, so that callers can divide by it.
  return {std::fabs(du) >= 1e-20 ? du : 1.0, std::fabs(dv) >= 1e-20 ? dv : 1.0};
}

// loop and segment count from 1; loop 0 means nothing was found, and dist2 is then infinite. u and
// v are box fractions.
struct TrimNearest {
  double u = 0.0, v = 0.0, t = 0.0, dist2 = HUGE_VAL;
  int loop = 0, segment = 0;
};

// Nearest point of loops [first, last) to (c, d) in box fractions.
TrimNearest trimNearest(const SgmTrimData& trim, int first, int last, double c, double d) {
  TrimNearest best;
  if (!trim.data) return best;
  TrimLoopPointEvalRange(trim.data, first, last, c, d, &best.u, &best.v, &best.t, &best.loop, &best.segment);
  if (best.loop > 0) {
    const TrimFrac f = trimFracOf(trim);
    best.dist2 = (best.u - c) * (best.u - c) * f.du * f.du + (best.v - d) * (best.v - d) * f.dv * f.dv;
  }
  return best;
}

// Scan-line classification of (u, v) in box fractions against loops
// [first, last): 0 inside, -10 on the boundary, -20 outside.
int trimLoopClassify(const SgmTrimData& trim, int first, int last, double u, double v) {
  return TrimLoopClassifyRange(trim, first, last, u, v);
}

}  // namespace

bool SgmTrimDataOf(const int32_t* blob, SgmTrimData* trim) {
  *trim = SgmTrimData();
  // A composite trim surface (and a reference to a trimmed surface) has
  // its trimming data where the parent offset points, in its base.
  const int32_t* base = blob;
  int32_t h = blob[5];
  if (blob[0] != SGM_SURFACE_FORM_TRIMMED) {
    if (blob[0] == SGM_SURFACE_FORM_CAD_FACE || !SgmBlobIsTrimmed(blob)) return false;
    int offset = 0;
    if (SgmBlobGetParentOffset(blob, &offset, &base) != 0 || base == nullptr) return false;
    h = offset;
  }
  const int32_t length = base[1];
  // h counts words from 1, and the six header words must lie within the blob before they are read.
  if (h < 2 || h + 6 > length) return false;
  const int32_t* d = base + h - 1;
  const int32_t* end = base + length;
  trim->loops = d[0];
  trim->data = d;
  if (trim->loops < 0 || trim->loops > length) return false;
  trim->umin = trimReal(d, 2), trim->umax = trimReal(d, 3), trim->vmin = trimReal(d, 4), trim->vmax = trimReal(d, 5);
  const int32_t* p = d + 6;
  for (int l = 0; l < trim->loops; ++l) {
    if (p >= end) return false;
    const int n = *p;
    // Dividing the room left avoids the overflow that 12 * n could bring: 30 words hold 2
    // segments, so n = 3 fails.
    if (n < 0 || (end - (p + 1)) / 12 < n) return false;
    // The entry points into the blob, which must therefore outlive trim.
    trim->loop.push_back({n, p + 1});
    p += 1 + 12 * n;
  }
  const int32_t* parent = d + d[1] - 1;
  // The edge table follows directly after the parent, whose second word is its length. When the
  // parent does not fit, edges stays null and the call still succeeds, so users of edges must test
  // it.
  if (d[1] >= 1 && parent + 2 <= end && parent[1] > 0 && end - parent >= parent[1]) trim->edges = parent + parent[1];
  return true;
}

void SgmTrimUvToBox(const int32_t* blob, double u, double v, double* c, double* d) {
  PatchOrientationMap(blob[4], u, v, c, d);
  // Words 18 to 21 give the part of the box this surface covers: from 0.25 to 0.75, a mapped 0.5
  // lands at 0.5 and a mapped 1 at 0.75.
  const double w18 = trimReal(blob, 18), w19 = trimReal(blob, 19), w20 = trimReal(blob, 20), w21 = trimReal(blob, 21);
  *c = w18 + *c * (w19 - w18), *d = w20 + *d * (w21 - w20);
}

void IN_OUT_ON_DBL(const int32_t* blob, const double* u, const double* v, int* code) {
  SgmTrimData trim;
  if (!SgmTrimDataOf(blob, &trim)) {
    *code = 1;
    return;
  }
  double c, d;
  SgmTrimUvToBox(blob, std::clamp(*u, 0.0, 1.0), std::clamp(*v, 0.0, 1.0), &c, &d);
  const TrimNearest near = trimNearest(trim, 0, trim.loops, c, d);
  // The tolerance follows the larger box side: sides of 0.4 and 0.2 give 0.00002.
  const float tol = 0.00005f * static_cast<float>(std::max(trim.umax - trim.umin, trim.vmax - trim.vmin));
  const float dx = static_cast<float>(near.u) - static_cast<float>(c);
  const float dy = static_cast<float>(near.v) - static_cast<float>(d);
  if (tol >= std::sqrt(dx * dx + dy * dy)) {
    *code = -10;
    return;
  }
  // The indexing below needs a valid loop number. code is not written on this path, so callers
  // preset it.
  if (near.loop < 1 || near.loop > trim.loops) return;
  const SgmTrimLoopData& loop = trim.loop[near.loop - 1];
  const int32_t* seg = loop.segments + 12 * (near.segment - 1);
  // The modulo closes the loop: with 4 segments, the one after segment 4 is the first, and the one
  // before segment 1 is the fourth.
  const int32_t* next = loop.segments + 12 * (near.segment % loop.count);
  const int32_t* prev = loop.segments + 12 * ((near.segment + loop.count - 2) % loop.count);
  // Sides are taken against unit tangents: a cross product with a short
  // segment's own tangent would fall below the tolerance however far the
  // point lies from the corner.
  const auto unitSide = [dx, dy](double a, double b) {
    const double n = std::hypot(a, b);
    return n > 0.0 ? (dx * b - dy * a) / n : 0.0;
  };
  double tu[3], tv[3];
  trimHermite(seg, near.t, tu);
  trimHermite(seg + 4, near.t, tv);
  // A positive side means inside, to the left of the direction of travel. For a boundary running
  // towards +u and a point 0.1 above it, dy is -0.1 and the side +0.1.
  double side = unitSide(tu[1], tv[1]);
  const auto crossing = [&trim, c, d]() { return trimLoopClassify(trim, 0, trim.loops, c, d); };
  // Near a segment's end one tangent cannot speak for the corner, so the neighbour's tangent at
  // the shared point is tested too: word 2 at its start, word 3 at its end. Sides of opposite sign
  // go to the scan line.
  if (near.t > static_cast<double>(0.9999f) || near.t < static_cast<double>(0.0001f)) {
    const bool atEnd = near.t > static_cast<double>(0.9999f);
    const int32_t* other = atEnd ? next : prev;
    const int word = atEnd ? 2 : 3;
    const double side2 = unitSide(trimReal(other, word), trimReal(other, 4 + word));
    if (std::fabs(side2) > tol) {
      if (std::fabs(side) <= tol) {
        side = side2;
      } else if (atEnd ? side * side2 < 0.0 : side * side2 < tol) {
        *code = crossing();
        return;
      }
    }
  }
  if (std::fabs(side) > 0.05 * tol) {
    *code = side > 0.0 ? 0 : -20;
    return;
  }
  // The point lies almost in line with the tangent, so the side is taken from a spot just inside
  // the nearer neighbouring segment.
  const bool before = near.t <= 0.5;
  const int32_t* other = before ? prev : next;
  double pu[3], pv[3];
  trimHermite(other, before ? static_cast<double>(0.99f) : 0.01, pu);
  trimHermite(other + 4, before ? static_cast<double>(0.99f) : 0.01, pv);
  const TrimFrac f = trimFracOf(trim);
  // Segment coordinates are parent parameters while c and d are box fractions: with umin 0.2, side
  // 0.4 and c 0.5, uu is 0.4.
  const double uu = static_cast<float>(trim.umin + c * f.du), vv = static_cast<float>(trim.vmin + d * f.dv);
  const double pn = std::hypot(pu[1], pv[1]);
  const double side3 = pn > 0.0 ? ((pu[0] - uu) * pv[1] - (pv[0] - vv) * pu[1]) / pn : 0.0;
  if (std::fabs(side3) > (before ? 0.05 * tol : static_cast<double>(tol))) {
    *code = side3 > 0.0 ? 0 : -20;
    return;
  }
  *code = crossing();
}

int IN_OUT_ON_DBL_SHIM(const int32_t* blob, double u, double v, int* code) {
  IN_OUT_ON_DBL(blob, &u, &v, code);
  return 0;
}

void CLOSEST_POINT_TO_BOUNDARY_DBL(const int32_t* blob, const double* u, const double* v, double* uo, double* vo,
                                   double* t, int* loop, int* segment) {
  if (blob[0] == SGM_SURFACE_FORM_CAD_FACE) {
    // The solid-modeller variant; without the modeller tools no boundary is
    // found (loop 0).
    *uo = *u, *vo = *v, *t = 0.0, *loop = 0, *segment = 0;
    if (const auto fn = SgmPsGetDerivHooks().closestBoundaryPoint) fn(blob, u, v, uo, vo, t, loop, segment);
    return;
  }
  if (!SgmBlobIsTrimmed(blob)) {
    // Sides of the unit square: 1 u = 0, 2 v = 1, 3 u = 1, 4 v = 0; the
    // lower side wins a tie.
    const double dist[4] = {*u, std::fabs(1.0 - *v), std::fabs(1.0 - *u), *v};
    // For (0.3, 0.9) the distances are 0.3, 0.1, 0.7 and 0.9, so the result is (0.3, 1) with t 0.3
    // on segment 2.
    const int side = static_cast<int>(std::min_element(dist, dist + 4) - dist);
    const double px[4] = {0.0, *u, 1.0, *u}, py[4] = {*v, 1.0, *v, 0.0}, along[4] = {*v, *u, *v, *u};
    *uo = px[side], *vo = py[side], *t = along[side], *loop = 1, *segment = side + 1;
    return;
  }
  SgmTrimData trim;
  TrimNearest near;
  double c = 0.0, d = 0.0;
  if (SgmTrimDataOf(blob, &trim)) {
    PatchOrientationMap(blob[4], *u, *v, &c, &d);
    near = trimNearest(trim, 0, trim.loops, c, d);
  }
  if (near.loop == 0) {
    // No boundary found: the loop box's origin.
    const TrimFrac f = trimFracOf(trim);
    // This is parent parameter 0 written as a box fraction: umin 0.2 and side 0.4 give -0.5. loop
    // stays 0 to tell the caller.
    near.u = -trim.umin / f.du, near.v = -trim.vmin / f.dv, near.t = 0.0;
  }
  PatchOrientationUnmap(blob[4], near.u, near.v, uo, vo);
  *t = near.t, *loop = near.loop, *segment = near.segment;
}

int CLOSEST_POINT_TO_BOUNDARY_SHIM(const int32_t* blob, double u, double v, double* uo, double* vo, double* t,
                                   int* loop, int* segment) {
  CLOSEST_POINT_TO_BOUNDARY_DBL(blob, &u, &v, uo, vo, t, loop, segment);
  return 0;
}

// Tests loop 1 alone, so a point inside a later loop, such as a hole, stays where it is. The clamp
// to the unit square applies even when there is no trimming data.
void SgmTrimOuterLoopPoint(const int32_t* blob, double* u, double* v) {
  *u = std::clamp(*u, 0.0, 1.0), *v = std::clamp(*v, 0.0, 1.0);
  SgmTrimData trim;
  if (!SgmTrimDataOf(blob, &trim) || trim.loops == 0) return;
  double c, d;
  PatchOrientationMap(blob[4], *u, *v, &c, &d);
  if (trimLoopClassify(trim, 0, 1, c, d) != -20) return;
  const TrimNearest near = trimNearest(trim, 0, 1, c, d);
  if (near.loop == 0) return;
  PatchOrientationUnmap(blob[4], near.u, near.v, u, v);
}

void IN_OUT_ON(const int32_t* blob, const float* u, const float* v, int* code) {
  const double du = *u, dv = *v;
  IN_OUT_ON_DBL(blob, &du, &dv, code);
}

int IN_OUT_ON_SHIM(const int32_t* blob, float u, float v, int* code) {
  IN_OUT_ON(blob, &u, &v, code);
  return 0;
}
