// Surface-query bindings: script wrappers, their registration table and the
// by-reference entries.
#include "bindings/db/dbsurfblt.h"

#include <iterator>

#include "bindings/common/dbblt.h"
#include "db/geometry/geomdellabel.h"
#include "db/geometry/geomlabel.h"
#include "db/geometry/geomquery.h"
#include "db/geometry/geomtopo.h"
#include "lp/main/lppick.h"
#include "regions/util/RegnRefCount.h"
#include "sgm/sgmface.h"

namespace {

// Makes surface queries available both to scripts and to callers that pass pointers. Each script
// wrapper pairs a signature with an expression over the fetched arguments, and the table at the
// end of the namespace ties it to a script name. DbSurfaceBltRegister must run before scripts can
// find these names through the table. The by-reference entries skip the argument fetching and call
// the engine directly, in several cases the same function as the wrapper.
int surfLastLabel(DbBltArgs& a) {
  DbGetLastSurfaceLabel(a.I(0));
  return 0;
}
// At most the capacity, and never more than the script array holds.
int surfSolids(DbBltArgs& a) {
  // Takes the smaller of the stated capacity and the array size: a capacity of 10 with an array of
  // 4 gives 4.
  const int room = a.i(1) < a.n(2) ? a.i(1) : a.n(2);
  // A negative capacity becomes a room of 0, so -3 asks for no solids to be stored.
  return DbGetSolidsForSurface(a.i(0), room > 0 ? room : 0, a.ia(2));
}

// Signature position and accessor index must agree: lower-case letters go with values read by i(),
// upper-case ones with pointers from I() that the query fills.
DB_BLT_STATUS(surfBltCooAndType, "i I I", DbGetSurfaceCooAndType(a.i(0), a.I(1), a.I(2)))
DB_BLT_STATUS(surfBltId, "i I", DbGetSurfaceIdFromLabel(a.i(0), a.I(1)))
DB_BLT_STATUS(surfBltMinLabel, "I", DbGetMinSurfaceLabel(a.I(0)))
DB_BLT_STATUS(surfBltMaxLabel, "I", LpDecoderMaxId(a.I(0)))
DB_BLT_STATUS(surfBltNextLabel, "I", DbQueryNextSurfaceLabel(a.I(0)))
DB_BLT_NONE(surfBltLastLabel, "I", surfLastLabel(a))
DB_BLT_STATUS(surfBltCount, "I", DbCountSurface(a.I(0)))
DB_BLT_STATUS(surfBltLabel, "i I", DbGetSurfaceLabelFromId(a.i(0), a.I(1)))
DB_BLT_STATUS(surfBltCountSolids, "i I", DbCountSolidsForSurface(a.i(0), a.I(1)))
DB_BLT_STATUS(surfBltSolids, "i i I[]", surfSolids(a))

const DbBltRow kDbSurfaceBltRows[] = {
    {"db_get_surface_coo_and_type", surfBltCooAndType},
    {"db_get_surface_id", surfBltId},
    {"db_get_min_surface_label", surfBltMinLabel},
    {"db_get_max_surface_label", surfBltMaxLabel},
    {"db_query_next_surface_label", surfBltNextLabel},
    {"db_get_last_surface_label", surfBltLastLabel},
    {"db_count_surface", surfBltCount},
    {"db_get_surface_label", surfBltLabel},
    {"db_count_solids_for_surface", surfBltCountSolids},
    {"db_get_solids_for_surface", surfBltSolids},
};

}  // namespace

// The count comes from the array itself, so a new row needs no other change.
void DbSurfaceBltRegister() { DbBltRegisterRows(kDbSurfaceBltRows, static_cast<int>(std::size(kDbSurfaceBltRows))); }

int DB_GET_SURFACE_ATTR(const int* surfaceId, const int* attribute, int* value) {
  return RegnGetGeomEntityAttr(*surfaceId, *attribute, value);
}
int DB_GET_SURFACE_LABEL(const int* surfaceId, int* label) { return DbGetSurfaceLabelFromId(*surfaceId, label); }
int DB_GET_SURFACE_COO_AND_TYPE(const int* surfaceId, int* company, int* form) {
  return DbGetSurfaceCooAndType(*surfaceId, company, form);
}
// The inverse lookup of DB_GET_SURFACE_LABEL: label in, id out.
int DB_GET_SURFACE_ID(const int* label, int* surfaceId) { return DbGetSurfaceIdFromLabel(*label, surfaceId); }
// Takes the label, not the id that most of the neighbouring entries expect.
int DB_DELETE_SURFACE(const int* label) { return DbDeleteSurfaceByLabel(*label); }
int DB_GET_SURFACE_FLAG(const int* surfaceId) { return DbSurfaceFlagBit(*surfaceId); }
int DB_GET_POINT_SURFACE_IDS(const int* pointId, int* n, int* surfaceIds) {
  return DbGetPointSurfaceIds(*pointId, n, surfaceIds);
}
// Counts from a face blob the caller already holds, while DB_GET_NUM_EDGES_FACE starts from a face
// id.
int DB_GET_BLOB_NUM_EDGES_FACE(const int32_t* blob, int* count) { return SgmBlobGetNumEdgesFace(blob, count); }
int DB_GET_NUM_EDGES_FACE(const int* faceId, int* count) { return SgmDbGetNumEdgesFace(*faceId, count); }
int DB_COUNT_SURFACE(int* count) { return DbCountSurface(count); }
