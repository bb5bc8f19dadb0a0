// Coordinate-frame bindings: script wrappers, their registration table and
// the by-reference entries.
#include "bindings/db/dbcoordblt.h"

#include <iterator>

#include "bindings/common/dbblt.h"
#include "db/fa/framesinuse.h"
#include "db/fem/coord/dbcoord.h"

namespace {

// Exposes the coordinate frame functions in two ways. Script calls go through wrappers that check
// their arguments against a letter string, call the database function and store its result; a
// table ties script names to them, and DbCoordBltRegister must run before scripts can use those
// names. The by-reference entries at the end skip these checks, read scalar inputs through
// pointers and return the function's value directly. The existence wrapper is written out by hand
// because its result is a logical instead of a status.
void dbCoordBltExists(int argc, SmValue* argv, SmValue* result) {
  DbBltArgs a;
  if (!a.fetch("i", argc, argv)) return;
  DbBltStoreLogical(result, DbCoordFrameExists(a.i(0)));
}

DB_BLT_STATUS(dbCoordBltAllPosted, "", DbGetAllLpCoordFrames())
DB_BLT_STATUS(dbCoordBltNextPosted, "I", DbGetNextLpCoordFrame(a.I(0)))
DB_BLT_STATUS(dbCoordBltAllIds, "", DbGetAllCoordFrameIds())
DB_BLT_STATUS(dbCoordBltNextId, "I", DbGetNextCoordFrameId(a.I(0)))
DB_BLT_STATUS(dbCoordBltCreate, "I i r[3] r[9] I", DbFCreateCoordinateFrame(a.I(0), a.i(1), a.ra(2), a.ra(3), a.I(4)))
DB_BLT_STATUS(dbCoordBltGet, "i I I R[3] R[9]", DbFGetCoordinateFrame(a.i(0), a.I(1), a.I(2), a.ra(3), a.ra(4)))
DB_BLT_STATUS(dbCoordBltDelete, "i", DbFDeleteCoordinateFrame(a.i(0)))
DB_BLT_STATUS(dbCoordBltUpdate, "i i r[3] r[9]", DbFUpdateCoordinateFrame(a.i(0), a.i(1), a.ra(2), a.ra(3)))
DB_BLT_STATUS(dbCoordBltPost, "i", DbPostCoordFrame(a.i(0)))
DB_BLT_STATUS(dbCoordBltUnpost, "i", DbUnpostCoordFrame(a.i(0)))
DB_BLT_STATUS(dbCoordBltGetCurrent, "I", DbGetCurrentCoordFrame(a.I(0)))
DB_BLT_STATUS(dbCoordBltSetCurrent, "i", DbSetCurrentCoordFrame(a.i(0)))
DB_BLT_STATUS(dbCoordBltMinLabel, "I", DbGetMinCoordFrameLabel(a.I(0)))
DB_BLT_STATUS(dbCoordBltMaxLabel, "I", DbGetMaxCoordFrameLabel(a.I(0)))
DB_BLT_STATUS(dbCoordBltCount, "I", DbCountCoordFrames(a.I(0)))
DB_BLT_STATUS(dbCoordBltLabel, "i I", DbFGetCoordFrameLabel(a.i(0), a.I(1)))
DB_BLT_STATUS(dbCoordBltCreateRes, "I i i i r[3]", DbCreateResCoordFrameF(a.I(0), a.i(1), a.i(2), a.i(3), a.ra(4)))
DB_BLT_STATUS(dbCoordBltDump, "i", DbDumpCoord(a.i(0)))
DB_BLT_STATUS(dbCoordBltDumpById, "i", DbDumpCoordById(a.i(0)))
DB_BLT_STATUS(dbCoordBltDumpAll, "", DbDumpAllCoords())
DB_BLT_STATUS(dbCoordBltSetRefNodes, "i i[3]", DbSetCoordRefNodes(a.i(0), a.ia(1)))
DB_BLT_STATUS(dbCoordBltSetRefCoord, "i i r[16]", DbSetCoordRefCoord(a.i(0), a.i(1), a.ra(2)))
DB_BLT_STATUS(dbCoordBltGetRefNodes, "i I[3]", DbGetCoordRefNodes(a.i(0), a.ia(1)))
DB_BLT_STATUS(dbCoordBltGetRefCoord, "i I R[16]", DbGetCoordRefCoord(a.i(0), a.I(1), a.ra(2)))

const DbBltRow kDbCoordBltRows[] = {
    {"db_get_all_posted_coord", dbCoordBltAllPosted},
    {"db_get_next_posted_coord", dbCoordBltNextPosted},
    {"db_get_all_coord_frame_ids", dbCoordBltAllIds},
    {"db_get_next_coord_frame_ids", dbCoordBltNextId},
    {"db_check_coord_frame_exist", dbCoordBltExists},
    {"db_create_coord", dbCoordBltCreate},
    {"db_get_coord", dbCoordBltGet},
    {"db_delete_coord", dbCoordBltDelete},
    {"db_update_coord", dbCoordBltUpdate},
    {"db_post_coord", dbCoordBltPost},
    {"db_unpost_coord", dbCoordBltUnpost},
    {"db_get_current_coord", dbCoordBltGetCurrent},
    {"db_set_current_coord", dbCoordBltSetCurrent},
    {"db_get_min_coord_label", dbCoordBltMinLabel},
    {"db_get_max_coord_label", dbCoordBltMaxLabel},
    {"db_count_coordinate_frame", dbCoordBltCount},
    {"db_get_coord_frame_label", dbCoordBltLabel},
    {"db_create_res_coord", dbCoordBltCreateRes},
    {"dump_coord", dbCoordBltDump},
    {"dump_coord_by_id", dbCoordBltDumpById},
    {"dump_all_coords", dbCoordBltDumpAll},
    {"db_set_coord_ref_nodes", dbCoordBltSetRefNodes},
    {"db_set_coord_ref_coord", dbCoordBltSetRefCoord},
    {"db_get_coord_ref_nodes", dbCoordBltGetRefNodes},
    {"db_get_coord_ref_coord", dbCoordBltGetRefCoord},
};

}  // namespace

// The row count comes from the table itself, so a new row is registered without any other change
// here. A wrapper left out of the table cannot be reached by a script through this function.
void DbCoordBltRegister() { DbBltRegisterRows(kDbCoordBltRows, static_cast<int>(std::size(kDbCoordBltRows))); }

// Outputs are passed on as the caller's own pointers, with no buffer between, and the status comes
// back unchanged. The same holds for the entries below.
int DB_COUNT_COORDINATE_FRAME(int* count) { return DbCountCoordFrames(count); }
// Scalar inputs are dereferenced without a test, so in this and the following entries their
// pointers must not be null.
int DB_GET_COORD_FRAME_LABEL(const int* id, int* label) { return DbFGetCoordFrameLabel(*id, label); }
int DB_CREATE_COORD(int* label, const int* type, const float* origin, const float* axes, int* nextLabel) {
  return DbFCreateCoordinateFrame(label, *type, origin, axes, nextLabel);
}
// The double entries call separate functions ending in D, so values keep their precision instead
// of passing through float. The script wrappers use the float forms.
int DB_CREATE_COORD_DBL(int* label, const int* type, const double* origin, const double* axes, int* nextLabel) {
  return DbFCreateCoordinateFrameD(label, *type, origin, axes, nextLabel);
}
// The label is an input here, while id, type, origin and axes are outputs. The script wrapper
// demands room for three and nine reals in the last two; this entry checks no sizes, so the caller
// must provide that room.
int DB_GET_COORD(const int* label, int* id, int* type, float* origin, float* axes) {
  return DbFGetCoordinateFrame(*label, id, type, origin, axes);
}
int DB_GET_COORD_DBL(const int* label, int* id, int* type, double* origin, double* axes) {
  return DbFGetCoordinateFrameD(*label, id, type, origin, axes);
}
// Returns the existence value itself, not a status, so a caller must not test it for 0 as success.
int DB_CHECK_COORD_FRAME_EXIST(const int* id) { return DbCoordFrameExists(*id); }
int DB_DELETE_COORD(const int* label) { return DbFDeleteCoordinateFrame(*label); }
int DB_UPDATE_COORD(const int* label, const int* type, const float* origin, const float* axes) {
  return DbFUpdateCoordinateFrame(*label, *type, origin, axes);
}
int DB_UPDATE_COORD_DBL(const int* label, const int* type, const double* origin, const double* axes) {
  return DbFUpdateCoordinateFrameD(*label, *type, origin, axes);
}
int DB_POST_COORD(const int* label) { return DbPostCoordFrame(*label); }
// Has no row in the script table, so it is reached by reference only.
int DB_GET_NEXT_COORD_LABEL(int* label) { return DbGetNextCoordFrameLabel(label); }
int DB_UNPOST_COORD(const int* label) { return DbUnpostCoordFrame(*label); }
int DB_GET_CURRENT_COORD(int* label) { return DbGetCurrentCoordFrame(label); }
int DB_SET_CURRENT_COORD(const int* label) { return DbSetCurrentCoordFrame(*label); }
// Takes no argument and returns only the function's result; the ids themselves come one at a time
// through DB_GET_NEXT_POSTED_COORD.
int DB_GET_ALL_POSTED_COORD() { return DbGetAllLpCoordFrames(); }
int DB_GET_NEXT_POSTED_COORD(int* id) { return DbGetNextLpCoordFrame(id); }
// Works with DB_GET_NEXT_COORD_FRAME_IDS in the same way, but through its own pair of database
// functions.
int DB_GET_ALL_COORD_FRAME_IDS() { return DbGetAllCoordFrameIds(); }
int DB_GET_NEXT_COORD_FRAME_IDS(int* id) { return DbGetNextCoordFrameId(id); }
int DB_GET_MAX_COORD_LABEL(int* label) { return DbGetMaxCoordFrameLabel(label); }
int DB_LIST_USED_COORD_FRAMES(const int* listId) { return DbListUsedCoordFrames(*listId); }
// The script wrapper insists on at least three node ids before calling the same function. Nothing
// is counted here, so the caller's array must be that long.
int DB_SET_COORD_REF_NODES(const int* id, const int* nodes) { return DbSetCoordRefNodes(*id, nodes); }
// The matrix is a flat run of values, for which the script wrapper demands at least 16. The
// reference id is read before the call, so it must be set even if the matrix is the only thing
// that changes.
int DB_SET_COORD_REF_COORD(const int* id, const int* refId, const float* matrix) {
  return DbSetCoordRefCoord(*id, *refId, matrix);
}
int DB_SET_COORD_REF_COORD_DBL(const int* id, const int* refId, const double* matrix) {
  return DbSetCoordRefCoordD(*id, *refId, matrix);
}
int DB_GET_COORD_REF_NODES(const int* id, int* nodes) { return DbGetCoordRefNodes(*id, nodes); }
// The reference id and the matrix are both outputs, and the script form asks for room for 16
// reals.
int DB_GET_COORD_REF_COORD(const int* id, int* refId, float* matrix) { return DbGetCoordRefCoord(*id, refId, matrix); }
int DB_GET_COORD_REF_COORD_DBL(const int* id, int* refId, double* matrix) {
  return DbGetCoordRefCoordD(*id, refId, matrix);
}
int DB_COUNT_REF_COORD_FRAMES(const int* id, int* count) { return DbCountRefCoordFrames(*id, count); }
// The capacity is passed by value, so the number of ids found is not written back to it. The ids
// array must hold at least that many integers; DB_COUNT_REF_COORD_FRAMES gives a count for the
// same id beforehand.
int DB_GET_REF_COORD_FRAMES(const int* id, const int* capacity, int* ids) {
  return DbGetRefCoordFrames(*id, *capacity, ids);
}
