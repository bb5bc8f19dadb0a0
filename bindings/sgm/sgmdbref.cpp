// By-reference entries of the geometry database services and utilities.
#include "bindings/sgm/sgmdbref.h"

#include <algorithm>

#include "bindings/common/dbblt.h"
#include "db/geometry/geomlabel.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmbrepbody.h"
#include "sgm/sgmexport.h"
#include "sgm/sgmmodify.h"
#include "sgm/sgmplanevec.h"
#include "sgm/sgmproximity.h"
#include "sgm/sgmreverse.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmtrimedge.h"
#include "sgm/sgmverifybody.h"
#include "sgm/sgmwrite.h"

// Reads company by value and passes the other arguments on as addresses, so company must not be
// null here. The outcome comes back through status; the returned 0 is the same whether the plane
// was written or not.
int SGM_DB_WRITE_PLANE(const float* point, const float* normal, int* label, int* acceptAll, int* refuseAll,
                       const int* company, int* id, int* status) {
  SgmDbWritePlane(point, normal, label, acceptAll, refuseAll, *company, id, status);
  return 0;
}

// Works like SGM_DB_WRITE_PLANE with a direction in place of the normal: test status, not the
// return value.
int SGM_DB_WRITE_VECTOR(const float* point, const float* direction, int* label, int* acceptAll, int* refuseAll,
                        const int* company, int* id, int* status) {
  SgmDbWriteVector(point, direction, label, acceptAll, refuseAll, *company, id, status);
  return 0;
}

// Reads tolerance, mode and company from their addresses. Label and the four answer flags go on as
// the caller's own cells, so whatever the service stores in them is seen by the caller's next
// call.
int SGM_DB_WRITE_ASM_GEOMETRY(const float* point, const float* tolerance, const int* mode, int* label,
                              int* overwriteAll, int* refuseOverwriteAll, int* duplicateAll, int* refuseDuplicateAll,
                              const int* company, int* reused, int* id, int* status) {
  SgmDbWriteAsmGeometry(point, *tolerance, *mode, label, overwriteAll, refuseOverwriteAll, duplicateAll,
                        refuseDuplicateAll, *company, reused, id, status);
  return 0;
}

// The curve writer has no id argument: a caller gets its answer through label and status.
// PICK_STRING_TO_GEOMETRY_A and its B twin use this entry and read label after it.
int SGM_DB_WRITE_CURVE(int32_t* blob, const float* tolerance, int* label, int* overwriteAll, int* refuseOverwriteAll,
                       int* duplicateAll, int* refuseDuplicateAll, int* status) {
  SgmDbWriteCurve(blob, *tolerance, label, overwriteAll, refuseOverwriteAll, duplicateAll, refuseDuplicateAll, status);
  return 0;
}

// Takes the same argument list as SGM_DB_WRITE_CURVE; tolerance is the one value read here.
int SGM_DB_WRITE_SURFACE(int32_t* blob, const float* tolerance, int* label, int* overwriteAll, int* refuseOverwriteAll,
                         int* duplicateAll, int* refuseDuplicateAll, int* status) {
  SgmDbWriteSurface(blob, *tolerance, label, overwriteAll, refuseOverwriteAll, duplicateAll, refuseDuplicateAll,
                    status);
  return 0;
}

// Same argument list as SGM_DB_WRITE_SURFACE, but a different service receives the blob, so the
// caller must choose the entry that fits its surface.
int SGM_DB_WRITE_TRIMMED_SURFACE(int32_t* blob, const float* tolerance, int* label, int* overwriteAll,
                                 int* refuseOverwriteAll, int* duplicateAll, int* refuseDuplicateAll, int* status) {
  SgmDbWriteTrimmedSurface(blob, *tolerance, label, overwriteAll, refuseOverwriteAll, duplicateAll, refuseDuplicateAll,
                           status);
  return 0;
}

// Reads the trimmed flag and the tolerance; found, sense, id and status are the caller's cells for
// the answers.
int SGM_DB_CREATE_BODY_FACE(const int* trimmed, int32_t* blob, const float* tolerance, int* found, int* sense, int* id,
                            int* status) {
  SgmDbCreateBodyFace(*trimmed, blob, *tolerance, found, sense, id, status);
  return 0;
}

// Tolerance and volume are double here, while the curve and surface writers take a float
// tolerance; a float address would be read wrongly. There is no status argument, so the service's
// result is returned instead of a fixed 0.
int SGM_DB_WRITE_BREP_SOLID(const int* company, const int* n, const double* tolerance, int* faceIds, int* label,
                            int* overwriteAll, int* refuseOverwriteAll, int* duplicateAll, int* refuseDuplicateAll,
                            int* id, int* form, double* volume) {
  return SgmDbWriteBrepSolid(*company, *n, *tolerance, faceIds, label, overwriteAll, refuseOverwriteAll, duplicateAll,
                             refuseDuplicateAll, id, form, volume);
}

// Differs from SGM_DB_WRITE_BREP_SOLID in its first argument, a read-only blob in place of the
// company. The service's result is returned here too.
int SGM_DB_WRITE_PARAMETERIZED_BREP(const int32_t* blob, const int* n, const double* tolerance, int* faceIds,
                                    int* label, int* overwriteAll, int* refuseOverwriteAll, int* duplicateAll,
                                    int* refuseDuplicateAll, int* id, int* form, double* volume) {
  return SgmDbWriteParameterizedBrep(blob, *n, *tolerance, faceIds, label, overwriteAll, refuseOverwriteAll,
                                     duplicateAll, refuseDuplicateAll, id, form, volume);
}

// The parameters are unnamed because the service takes none. Nothing is stored through them, so
// label and status keep the values the caller gave them.
int SGM_DB_WRITE_SOLID(int32_t*, const float*, int*, int*, int*, int*, int*, int*) {
  SgmDbWriteSolid();
  return 0;
}

// Reads the curve id and the reverseElements flag by value; the outcome is in status, not in the
// returned 0.
int SGM_DB_REVERSE_CURVE(const int* curveId, int32_t* blob, const int* reverseElements, int* acceptAll, int* refuseAll,
                         int* status) {
  SgmDbReverseCurve(*curveId, blob, *reverseElements, acceptAll, refuseAll, status);
  return 0;
}

// Surface counterpart of SGM_DB_REVERSE_CURVE, with the same split between values read and
// addresses passed.
int SGM_DB_REVERSE_SURFACE(const int* surfaceId, int32_t* blob, const int* reverseElements, int* acceptAll,
                           int* refuseAll, int* status) {
  SgmDbReverseSurface(*surfaceId, blob, *reverseElements, acceptAll, refuseAll, status);
  return 0;
}

// Solids have no reverseElements flag; the id is the one value read here.
int SGM_DB_REVERSE_SOLID(const int* solidId, int32_t* blob, int* acceptAll, int* refuseAll, int* status) {
  SgmDbReverseSolid(*solidId, blob, acceptAll, refuseAll, status);
  return 0;
}

// Label goes on as an address, unlike in SGM_DB_MODIFY_ENTITY_LABEL, where it is input and read by
// value.
int SGM_DB_MIRROR_REVERSE(const int* type, int* label) { return SgmDbMirrorReverse(*type, label); }

int SGM_DB_MODIFY_ENTITY_LABEL(const int* type, const int* id, const int* label) {
  return SgmDbModifyEntityLabel(*type, *id, *label);
}

// Returns the service's result; the tolerance that comes out has its own cell, newTolerance, so
// the input tolerance stays as it was.
int SGM_DB_MODIFY_GLOBAL_TOLERANCE(const int* mode, const float* tolerance, const float* modelSize, const int* ask,
                                   int* acceptAll, int* refuseAll, float* newTolerance) {
  return SgmDbModifyGlobalTolerance(*mode, *tolerance, *modelSize, *ask, acceptAll, refuseAll, newTolerance);
}

// Six scalars are read here, so none of their addresses may be null; xyz is passed on unread.
int SGM_DB_MODIFY_POINT(const int* mode, const int* pointId, const int* label, const int* vertexByte,
                        const int* company, const int* form, const float* xyz) {
  return SgmDbModifyPoint(*mode, *pointId, *label, *vertexByte, *company, *form, xyz);
}

int SGM_DB_MODIFY_CRV(const int* mode, const int* curveId, const int* label, int32_t* blob, const int* pair) {
  return SgmDbModifyCrv(*mode, *curveId, *label, blob, pair);
}

// The argument order is second, then third; SGM_DB_MODIFY_SOLID has them the other way round.
int SGM_DB_MODIFY_SURFACE(const int* mode, const int* surfaceId, const int* label, int32_t* blob, const int* count,
                          const int* curves, const int* second, const int* third) {
  return SgmDbModifySurface(*mode, *surfaceId, *label, blob, *count, curves, second, third);
}

// Here third comes before second, in the parameter list and in the call. Both are const int
// pointers, so the compiler would not notice if they were swapped.
int SGM_DB_MODIFY_SOLID(const int* mode, const int* solidId, const int* label, const int32_t* blob, const int* count,
                        const int* faces, const int* third, const int* second) {
  return SgmDbModifySolid(*mode, *solidId, *label, blob, *count, faces, third, second);
}

int SGM_DB_TRACK_STATUS(const int* status, const char* file, int fileLength, const int* line) {
  // The length follows the text it belongs to, ahead of line. The local object must outlive the
  // call below, which uses the text it gives out.
  DbRefText name(file, fileLength);
  // A null text is replaced by an empty one, so the service gets a terminated string in either
  // case.
  return SgmDbTrackStatus(*status, name.c_str() ? name.c_str() : "", *line);
}

int DB_IS_SOLID_FORM_WITH_DEFN(const int* form) { return DbIsSolidFormWithDefn(*form); }

int DB_IS_SOLID_WITH_DEFN(const int* solidId) { return DbIsSolidWithDefn(*solidId); }

// Takes a solid id in spite of the FORM in its name; DB_IS_SOLID_FORM_WITH_DEFN above is the one
// that takes a form number.
int DB_IS_SOLID_FORM_2014(const int* solidId) { return DbIsSolid2014(*solidId); }

// The form address is passed on as it is, not read here.
int SGM_VALID_GEOMETRY_FORM(const int32_t* form) { return SgmValidGeometryForm(form); }

int SGM_VERIFY_BREP_BODY(const int* checkGeometry, const int* showProgress, const int* input, const float* tolerance,
                         const int* company, const int* label, const int* id, const int* faceCount, int* faceIds,
                         const int* edgeCount, int* edgeIds, int* faceEdgeOffsets, int* faceEdgeIds,
                         int* faceEdgeSenses, int* faceEdgeLoops, int* blobOffsets, int32_t* blobs, int* form,
                         float* volume) {
  // The number of flags copied follows from the array in SgmBRepBodyInput, so input must hold at
  // least that many ints. If the array grows, the callers' arrays must grow with it.
  SgmBRepBodyInput flags{};
  std::copy(input, input + sizeof flags.flags / sizeof flags.flags[0], flags.flags);
  // Gathers the body's values for one call. Scalars are copied, while the arrays stay the
  // caller's, so changes the verification makes to them reach the caller directly. A field added
  // to the structure needs its own line here.
  SgmBRepBodyValues values;
  values.company = *company;
  values.label = *label;
  values.id = *id;
  values.faceCount = *faceCount;
  values.faceIds = faceIds;
  values.edgeCount = *edgeCount;
  values.edgeIds = edgeIds;
  values.faceEdgeOffsets = faceEdgeOffsets;
  values.faceEdgeIds = faceEdgeIds;
  values.faceEdgeSenses = faceEdgeSenses;
  values.faceEdgeLoops = faceEdgeLoops;
  values.blobOffsets = blobOffsets;
  values.blobs = blobs;
  return SgmVerifyBRepBody(*checkGeometry, *showProgress, &flags, *tolerance, &values, form, volume);
}

// Goes the opposite way from the entries above: it takes loop and edge by value and hands their
// addresses to a by-reference routine. Those are addresses of local copies, so the caller's
// variables cannot change. The outcome is in failed, since the result is 0 in either case.
int SgmDbqEdlp2(const int32_t* blob, int loop, int edge, int* count, int* position, int* failed) {
  sgmdbqedlp2(blob, &loop, &edge, count, position, failed);
  return 0;
}

int SGM_MOD_PNT_TOP_FOR_CRV_TRIM(const int* curveId, const int* oldPoint, const int* newPoint) {
  return SgmModPntTopForCrvTrim(*curveId, *oldPoint, *newPoint);
}

// Even the argument named unused is read through its address, so a caller must pass a valid one.
int SGM_U_GET_CLOSE_POINTS(const float* point, const float* tolerance, const int* countOnly, const int* unused,
                           const int* sort, int* count, int* ids, float* distances) {
  return SgmUGetClosePoints(point, *tolerance, *countOnly, *unused, *sort, count, ids, distances);
}

int SGM_U_GET_CAD_HEADER_BY_ID(const int* form, const int* id, const int* n, int32_t* array) {
  return SgmUGetCadHeaderById(*form, *id, *n, array);
}
