// The intersection built-ins: argument checks, the by-reference routine
// called with the values read.
#include "bindings/sgm/sgmintersectblt.h"

#include <algorithm>
#include <cstdint>

#include "bindings/common/dbblt.h"
#include "bindings/sgm/sgmbltblob.h"
#include "geom/build/planecurve.h"
#include "geom/intersect/planeplane.h"
#include "sm/interface/smmsg.h"

void SmBltGetPlanePlaneInfo(int argc, SmValue* argv, SmValue* result) {
  DbBltArgs a;
  if (!a.fetch("r[3] r[3] r[3] r[3] r R R I", argc, argv)) return;
  const float tolerance = a.r(4);
  GET_PLANE_PLANE_INFO(a.ra(0), a.ra(1), a.ra(2), a.ra(3), &tolerance, a.R(5), a.R(6), a.I(7));
  const int relation = *a.I(7);
  a.finish();
  DbBltStoreStatus(result, relation);
}

void SmBltIntersectPlaneCurve(int argc, SmValue* argv, SmValue* /*result*/) {
  DbBltArgs a;
  if (!a.fetch("r[4] r[] i I R[]", argc, argv)) return;
  const int blobLength = SgmBltBlobLength(a.ra(1), a.n(1));
  if (blobLength < 2 || blobLength > a.n(1)) {
    SmMsgCodeInts(SGM_BLT_SEVERITY_ERROR, DB_BLT_MSG_TOO_FEW, std::max(blobLength, 2), 2);
    return;
  }
  const int maximum = std::max(a.i(2), 0);
  try {
    float* points = a.ra(4, 4L * maximum);
    int* count = a.I(3);
    *count = 0;
    int32_t* curve = reinterpret_cast<int32_t*>(a.ra(1));
    INTERSECT_PLANE_CURVE(a.ra(0), curve, &maximum, count, points);
  } catch (const std::bad_alloc&) {
    DbBltNoRoom();
    return;
  }
  a.finish();
}

void SgmBltIntersectRegisterRows() {
  static const DbBltRow rows[] = {
      {"get_plane_plane_info", SmBltGetPlanePlaneInfo},
      {"intersect_plane_curve", SmBltIntersectPlaneCurve},
  };
  DbBltRegisterRows(rows, static_cast<int>(sizeof rows / sizeof rows[0]));
}

void SgmBltIntersectRegister() { SmBltAddRegistrar(SgmBltIntersectRegisterRows); }
