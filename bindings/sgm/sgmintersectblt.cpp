// The intersection built-ins: argument checks, the by-reference routine
// called with the values read.
#include "bindings/sgm/sgmintersectblt.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bindings/common/dbblt.h"
#include "bindings/sgm/sgmbltblob.h"
#include "geom/build/planecurve.h"
#include "geom/intersect/planeplane.h"
#include "sgm/intersect/curvecurve.h"
#include "sm/interface/smmsg.h"

// The fetch pattern lists the arguments in order, and the accessors use the same positions: 0 to 3
// are the points and normals, 4 the tolerance, 5 to 7 the outputs. A failed fetch ends the call
// with no result stored.
void SmBltGetPlanePlaneInfo(int argc, SmValue* argv, SmValue* result) {
  DbBltArgs a;
  if (!a.fetch("r[3] r[3] r[3] r[3] r R R I", argc, argv)) return;
  const float tolerance = a.r(4);
  GET_PLANE_PLANE_INFO(a.ra(0), a.ra(1), a.ra(2), a.ra(3), &tolerance, a.R(5), a.R(6), a.I(7));
  // The relation is read while the argument object still holds the output cell, then stored as the
  // value after finish().
  const int relation = *a.I(7);
  a.finish();
  DbBltStoreStatus(result, relation);
}

void SmBltIntersectPlaneCurve(int argc, SmValue* argv, SmValue* /*result*/) {
  DbBltArgs a;
  if (!a.fetch("r[4] r[] i I R[]", argc, argv)) return;
  const int blobLength = SgmBltBlobLength(a.ra(1), a.n(1));
  // Refuses a blob without its first two words or with a length beyond the array. A length of 40
  // against 25 elements is reported as 40 needed, a length of 0 as 2.
  if (blobLength < 2 || blobLength > a.n(1)) {
    SmMsgCodeInts(SGM_BLT_SEVERITY_ERROR, DB_BLT_MSG_TOO_FEW, std::max(blobLength, 2), 2);
    return;
  }
  // A negative maximum becomes 0, so the room asked for below cannot be negative.
  const int maximum = std::max(a.i(2), 0);
  try {
    // Four floats for each crossing: a maximum of 10 asks for 40.
    float* points = a.ra(4, 4L * maximum);
    int* count = a.I(3);
    *count = 0;
    // The blob's integer words travel in a real array; their bits are reinterpreted, not
    // converted.
    int32_t* curve = reinterpret_cast<int32_t*>(a.ra(1));
    INTERSECT_PLANE_CURVE(a.ra(0), curve, &maximum, count, points);
  } catch (const std::bad_alloc&) {
    DbBltNoRoom();
    return;
  }
  a.finish();
}

void SmBltIntersectCurveCurve(int argc, SmValue* argv, SmValue* result) {
  DbBltArgs a;
  if (!a.fetch("r[] r[] r i I R[] R[] R[] R[]", argc, argv)) return;
  // The routine works on copies of the two blobs, so the script's arrays are not written even when
  // both arguments name the same one.
  std::vector<int32_t> curves[2];
  for (int k = 0; k < 2; ++k) {
    const int length = SgmBltBlobLength(a.ra(k), a.n(k));
    if (length < 2 || length > a.n(k)) {
      SmMsgCodeInts(SGM_BLT_SEVERITY_ERROR, DB_BLT_MSG_TOO_FEW, std::max(length, 2), 2);
      return;
    }
    const int32_t* words = reinterpret_cast<const int32_t*>(a.ra(k));
    curves[k].assign(words, words + length);
  }
  const float tolerance = a.r(2);
  const int n = a.i(3);
  int found = 0;
  try {
    int* count = a.I(4);
    // Room is taken for the largest number of pairs, whatever n asks for. With ten pairs that is
    // 20 parameters, 10 distances and 30 coordinates for each curve.
    float* params = a.ra(5, 2L * CURVE_CURVE_MAX_RESULTS);
    float* dists = a.ra(6, CURVE_CURVE_MAX_RESULTS);
    float* points1 = a.ra(7, 3L * CURVE_CURVE_MAX_RESULTS);
    float* points2 = a.ra(8, 3L * CURVE_CURVE_MAX_RESULTS);
    INTERSECT_CURVE_CURVE(curves[0].data(), curves[1].data(), &tolerance, &n, count, params, dists, points1, points2);
    // The value counts the pairs that lie within the tolerance: the routine
    // always reports one pair, the nearest, even when the curves do not meet.
    for (int k = 0; k < *count && k < CURVE_CURVE_MAX_RESULTS; ++k)
      if (dists[k] <= tolerance) ++found;
  } catch (const std::bad_alloc&) {
    DbBltNoRoom();
    return;
  }
  a.finish();
  // With distances 0.001 and 0.2 and a tolerance of 0.01 the count output is 2 but the value is 1.
  DbBltStoreStatus(result, found);
}

void SgmBltIntersectRegisterRows() {
  static const DbBltRow rows[] = {
      {"get_plane_plane_info", SmBltGetPlanePlaneInfo},
      {"intersect_plane_curve", SmBltIntersectPlaneCurve},
      {"intersect_curve_curve", SmBltIntersectCurveCurve},
  };
  // The count comes from the table, so a new built-in needs just its row.
  DbBltRegisterRows(rows, static_cast<int>(sizeof rows / sizeof rows[0]));
}

void SgmBltIntersectRegister() { SmBltAddRegistrar(SgmBltIntersectRegisterRows); }
