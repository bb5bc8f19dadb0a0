// Curve-query bindings: script wrappers, their registration table and the
// by-reference entries.
#include "bindings/db/dbcurveblt.h"

#include <iterator>

#include "bindings/common/dbblt.h"
#include "db/geometry/geomdellabel.h"
#include "db/geometry/geomlabel.h"
#include "db/geometry/geomquery.h"
#include "db/geometry/geomtopo.h"
#include "lp/main/lppick.h"

namespace {

// Puts the curve queries of the geometry layer within reach of two kinds of caller. A script call
// arrives as a DbBltArgs; a wrapper picks its arguments out by zero-based position, calls one
// geometry or picking function and gives its status back. The name table joins script names to
// wrappers and takes effect once DbCurveBltRegister has run. The by-reference entries at the end
// bypass the table and forward straight to the same layer.
int curveLastLabel(DbBltArgs& a) {
  DbGetLastCurveLabel(a.I(0));
  return 0;
}
// At most the capacity, and never more than the script array holds.
int curveSurfaces(DbBltArgs& a) {
  // Capacity 10 with an array of 4 gives 4; a capacity of -1 gives -1, which the next line turns
  // into 0.
  const int room = a.i(1) < a.n(2) ? a.i(1) : a.n(2);
  return DbGetSurfacesForEdge(a.i(0), room > 0 ? room : 0, a.ia(2));
}
// The text goes through a buffer of the full reference's size and is cut to
// the variable's declared length when copied back.
int curveTopoRef(DbBltArgs& a) {
  return DbGetCurveTopoRef(a.i(0), a.I(1), a.I(2), a.I(3), a.I(4), a.I(5), a.S(6, DB_CURVE_TOPO_TEXT_SIZE));
}

DB_BLT_STATUS(curveBltCooAndType, "i I I", DbGetCurveCooAndType(a.i(0), a.I(1), a.I(2)))
DB_BLT_STATUS(curveBltId, "i I", DbGetCurveIdFromLabel(a.i(0), a.I(1)))
DB_BLT_STATUS(curveBltCount, "I", DbCountCurve(a.I(0)))
DB_BLT_STATUS(curveBltLabel, "i I", DbGetCurveLabelFromId(a.i(0), a.I(1)))
DB_BLT_STATUS(curveBltMinLabel, "I", DbGetMinCurveLabel(a.I(0)))
DB_BLT_STATUS(curveBltMaxLabel, "I", LpDecoderMaxId2(a.I(0)))
DB_BLT_STATUS(curveBltNextLabel, "I", DbQueryNextCurveLabel(a.I(0)))
DB_BLT_NONE(curveBltLastLabel, "I", curveLastLabel(a))
DB_BLT_STATUS(curveBltCountSurfaces, "i I", DbCountSurfacesForEdge(a.i(0), a.I(1)))
DB_BLT_STATUS(curveBltSurfaces, "i i I[]", curveSurfaces(a))
DB_BLT_STATUS(curveBltTopoRef, "i I I I I I S", curveTopoRef(a))

const DbBltRow kDbCurveBltRows[] = {
    {"db_get_curve_coo_and_type", curveBltCooAndType},
    {"db_get_curve_id", curveBltId},
    {"db_count_curve", curveBltCount},
    {"db_get_curve_label", curveBltLabel},
    {"db_get_min_curve_label", curveBltMinLabel},
    {"db_get_max_curve_label", curveBltMaxLabel},
    {"db_query_next_curve_label", curveBltNextLabel},
    {"db_get_last_curve_label", curveBltLastLabel},
    {"db_count_surfaces_for_edge", curveBltCountSurfaces},
    {"db_get_surfaces_for_edge", curveBltSurfaces},
    {"db_get_curve_topo_ref", curveBltTopoRef},
};

}  // namespace

void DbCurveBltRegister() { DbBltRegisterRows(kDbCurveBltRows, static_cast<int>(std::size(kDbCurveBltRows))); }

int DB_GET_CURVE_LABEL(const int* curveId, int* label) { return DbGetCurveLabelFromId(*curveId, label); }
int DB_GET_CURVE_COO_AND_TYPE(const int* curveId, int* company, int* form) {
  return DbGetCurveCooAndType(*curveId, company, form);
}
int DB_GET_CURVE_ID(const int* label, int* curveId) { return DbGetCurveIdFromLabel(*label, curveId); }
// Takes the label, not the id; a caller holding an id can get the label from DB_GET_CURVE_LABEL.
int DB_DELETE_CURVE(const int* label) { return DbDeleteCurveByLabel(*label); }
int DB_COUNT_SURFACES_FOR_EDGE(const int* curveId, int* count) { return DbCountSurfacesForEdge(*curveId, count); }
// Unlike the script wrapper, this passes *room on unclamped, so surfaceIds must really hold that
// many integers.
int DB_GET_SURFACES_FOR_EDGE(const int* curveId, const int* room, int* surfaceIds) {
  return DbGetSurfacesForEdge(*curveId, *room, surfaceIds);
}
