#include "sgm/intersect/edgenearest.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "geom/eval/geocrvnear.h"
#include "geom/eval/geopsderiv.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geouvcurve.h"
#include "sgm/intersect/curveposition.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmtrimuvclass.h"
#include "sgm/sgmtrimvertices.h"
#include "sgm/toolkit/sgmcurveforms.h"

namespace {

float enReal(const int32_t* w, int i) {
  float f;
  std::memcpy(&f, w + i, sizeof f);
  return f;
}

// The curve parameter t in the breakpoint units of the curve's data: its
// range (words 18, 19) run forwards, or backwards when word 4 is set, as
// the curve evaluator maps it.
double enDataParameter(const int32_t* curve, double t) {
  const double r0 = enReal(curve, 18), r1 = enReal(curve, 19);
  return curve[4] == 0 ? r0 + t * (r1 - r0) : r1 + t * (r0 - r1);
}

// The nearest point of an untrimmed surface's side: status 0 or 1.
int enSide(const int32_t* blob, int edge, const double* point, int32_t* scratch, double* u, double* v,
           double* nearest) {
  if (edge < 1 || edge > 4) return 1;
  const int directions[4] = {2, 1, 2, 1};
  const float values[4] = {0.0f, 1.0f, 1.0f, 0.0f};
  const int zero = 0;
  CURVE_FIT_SEGMENTS_B(&directions[edge - 1], &values[edge - 1], blob, &zero, &zero, nullptr, scratch);
  double t = 0.0;
  CrvNearestParamDbl(point, scratch, &t, nearest);
  const double s = enDataParameter(scratch, t);
  // Edges 1 and 3 solve u, 2 and 4 solve v.
  *u = edge == 1 || edge == 3 ? s : values[edge - 1];
  *v = edge == 1 || edge == 3 ? values[edge - 1] : s;
  return 0;
}

// The nearest point of trimming edge `edge` (through all loops).
int enTrimEdge(const int32_t* blob, int edge, const double* point, int32_t* scratch, double* u, double* v,
               double* nearest) {
  int loops = 0;
  const int32_t* box = nullptr;
  if (SgmTrimLoopSegments(0, blob, &loops, &box) != 0) return 1;
  int loop = 0, member = 0, before = 0;
  for (int l = 1; l <= loops; ++l) {
    const int count = SGM_DBQ_EDLP(blob, &l);
    if (before + count >= edge) {
      loop = l, member = edge - before;
      break;
    }
    before += count;
  }
  if (loop == 0 || member < 1) return 1;
  // A composite's edges are extracted as if it were not reoriented: in
  // stored order, carrying the composite with orientation word 0.
  std::vector<int32_t> upright;
  const int32_t* from = blob;
  if (blob[0] == SGM_SURFACE_FORM_COMPOSITE_TRIM && blob[4] != 0) {
    upright.assign(blob, blob + blob[1]);
    upright[4] = 0;
    from = upright.data();
  }
  if (SGM_DB_EXT_EDG_TS(from, &loop, &member, scratch) != 0) return 1;
  if (blob[4] == 1) scratch[4] = 1 - scratch[4];
  double t = 0.0;
  CrvNearestParamDbl(point, scratch, &t, nearest);
  const double s = enDataParameter(scratch, t);
  double pu = 0.0, pv = 0.0;
  int st = 0;
  EDGE_CURVE_UV_AT_PARAMETER(scratch, &s, &pu, &pv, &st);
  if (st != 0) return st;
  const double umin = enReal(box, 0), vmin = enReal(box, 2);
  const double du = enReal(box, 1) - umin, dv = enReal(box, 3) - vmin;
  if (std::fabs(du) <= 1e-20 || std::fabs(dv) <= 1e-20) return 1;
  const double a = (pu - umin) / du, b = (pv - vmin) / dv;
  *u = blob[4] == 1 ? b : a;
  *v = blob[4] == 1 ? a : b;
  return 0;
}

}  // namespace

void SURFACE_EDGE_NEAREST_UV(const int32_t* blob, const double* point, const int* edge, const double* t,
                             const int* order, double* u, double* v, double* out, int* status) {
  *status = 0;
  if (blob[0] == SGM_SURFACE_FORM_CAD_FACE) {
    const auto projectToFace = SgmPsGetDerivHooks().projectToFace;
    if (projectToFace == nullptr) {
      *status = 1;
      return;
    }
    projectToFace(blob, point, edge, t, order, u, v, out, status);
    return;
  }
  double nearest[3] = {0.0, 0.0, 0.0};
  bool found = false;
  std::vector<int32_t> scratch;
  try {
    scratch.resize(static_cast<size_t>(TsFaceScratchWords(blob)) + 128);
    const int rc = SgmBlobIsTrimmed(blob) != 1 ? enSide(blob, *edge, point, scratch.data(), u, v, nearest)
                                               : enTrimEdge(blob, *edge, point, scratch.data(), u, v, nearest);
    *status = rc == 0 ? 0 : 1;
    found = rc == 0;
  } catch (const std::bad_alloc&) {
    *status = 1;
  }
  // (u, v) are the surface's own parameters (exchanged back for a set
  // orientation word), so every form is evaluated as it stands.
  if (*order != 0) {
    int st = 0;
    SrfevlDbl(blob, *u, *v, *order, out, &st);
    if (st == 1) *status = 1;
  } else if (found) {
    std::copy(nearest, nearest + 3, out);
  }
}
