// By-reference entries of the geometry services and the solid evaluator.
#include "sgm/sgmrefentries.h"

#include "geom/eval/geosolid.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmfacebody.h"
#include "sgm/sgmtopo.h"

namespace {

// Status left in place when no build function has been installed or the installed one writes no
// status.
constexpr int kRefNoModellerTools = 38000468;
// Null until the setter is called; one pointer serves every caller in the process.
SgmPsSurfaceBlobCopyFn refSurfaceBlobCopy = nullptr;

}  // namespace

// Replaces the function set before; passing null brings back the 38000468 answer.
void SgmSetPsSurfaceBlobCopyHook(SgmPsSurfaceBlobCopyFn fn) { refSurfaceBlobCopy = fn; }

// The status is preset before the hook runs, so an installed hook has to write 0 itself on
// success; otherwise the caller still sees 38000468.
void SgmPsSurfaceBlobCopy(const int32_t* surface, int capacity, float tolerance, int32_t* buffer, int* status) {
  *status = kRefNoModellerTools;
  if (refSurfaceBlobCopy) refSurfaceBlobCopy(surface, capacity, tolerance, buffer, status);
}

// Capacity and tolerance are read through their addresses without a test, so neither may be null.
// The return value of 0 does not mean success; the caller has to look at status.
int SGM_PS_SURFACE_BLOB_COPY(const int32_t* surface, const int* capacity, const float* tolerance, int32_t* buffer,
                             int* status) {
  SgmPsSurfaceBlobCopy(surface, *capacity, *tolerance, buffer, status);
  return 0;
}

// The pattern of the entries with a status argument: the id is read through its address, outputs
// go straight to the service, and the constant 0 returned says nothing about the outcome.
int SGM_DB_GET_PLANE(const int* id, float* point, float* normal, int* status) {
  SgmDbGetPlane(*id, point, normal, status);
  return 0;
}

int SGM_DB_GET_POINT(const int* id, float* xyz, int* status) {
  SgmDbGetPoint(*id, xyz, status);
  return 0;
}

int SGM_DB_GET_COMPANY_OF_ORIGIN(const int* type, const int* id, int* company, int* form, int* status) {
  SgmDbGetCompanyOfOrigin(*type, *id, company, form, status);
  return 0;
}

// There is no status argument here, so the service's own result is returned and is the value to
// test.
int SGM_DB_GET_BLOB_GEOMETRY_PTR(const int32_t* blob) { return SgmDbGetBlobGeometryPtr(blob); }

int SGM_BLOB_GET_CLOSED_UV(const int32_t* blob, int* uClosed, int* vClosed) {
  return SgmBlobGetClosedUV(blob, uClosed, vClosed);
}

int SGM_DB_GET_NUM_LOOPS_FACE(const int* face, const int* withLoopEdges, int* loops, int* edges, int* edgesPerLoop,
                              int* status) {
  SgmDbGetNumLoopsFace(*face, *withLoopEdges, loops, edges, edgesPerLoop, status);
  return 0;
}

// The service receives n by value, so it stays an input: the caller's n is the same after the
// call.
int SGM_DB_GET_GBDY_FACE_IDS(const int* body, const int* n, int* faces, int* orientations, int* senses, int* status) {
  SgmDbGetGBdyFaceIds(*body, *n, faces, orientations, senses, status);
  return 0;
}

int SGM_DB_GET_GBDY_EDGE_IDS(const int* body, const int* n, int* edges, int* seconds, int* status) {
  SgmDbGetGBdyEdgeIds(*body, *n, edges, seconds, status);
  return 0;
}

// Although named unused, this argument is still read through its address and handed on, so callers
// must give a valid pointer. The result comes back as the return value, as there is no status.
int SGM_DB_GET_GFACE_EDGE_IDS(const int* face, const int* unused, const int* n, int* loops, int* edges, int* senses) {
  return SgmDbGetGFaceEdgeIds(*face, *unused, *n, loops, edges, senses);
}

int SGM_DB_GET_NUM_FACES_BODY(const int* body, int* count, int* status) {
  SgmDbGetNumFacesBody(*body, count, status);
  return 0;
}

int SGM_DB_GET_NUM_EDGES_BODY(const int* body, int* count, int* status) {
  SgmDbGetNumEdgesBody(*body, count, status);
  return 0;
}

int SGM_DB_GET_FACE_EDGE_IDS(const int* face, int* edges, int* senses) {
  return SgmDbGetFaceEdgeIds(*face, edges, senses);
}

int SGM_DB_GET_FACE_VERTEX_IDS(const int* face, int* vertices) { return SgmDbGetFaceVertexIds(*face, vertices); }

int SGM_DB_GET_BODY_FACE_IDS(const int* body, int* faces, int* orientations) {
  return SgmDbGetBodyFaceIds(*body, faces, orientations);
}

int SGM_DB_GET_BODY_EDGE_IDS(const int* body, int* edges, int* seconds) {
  return SgmDbGetBodyEdgeIds(*body, edges, seconds);
}

int SGM_DB_GET_BODY_VERTEX_IDS(const int* body, int* vertices) { return SgmDbGetBodyVertexIds(*body, vertices); }

int SGM_DB_GET_SOLID_IDS(int* ids, int* count) { return SgmDbGetSolidIds(ids, count); }

int SGM_DB_GET_SOL_IDS_IN_GRP(const int* group, int* ids, int* count, int* status) {
  SgmDbGetSolIdsInGrp(*group, ids, count, status);
  return 0;
}

int SGM_DB_GET_TYPE_ENTITY_NUM(const int* form, int* count) { return SgmDbGetTypeEntityNum(*form, count); }

int SGM_DB_GET_NUM_ENTITY_TYPES(const int* company, const int* form, int* count) {
  return SgmDbGetNumEntityTypes(*company, *form, count);
}

int SGM_DB_GET_ENTITY_BY_TYPE(const int* form, int* ids, int* count) { return SgmDbGetEntityByType(*form, ids, count); }

int SGM_DB_COUNT_IGES_IN_GROUP(const int* group, SgmIgesGroupCounts* counts) {
  return SgmDbCountIgesInGroup(*group, counts);
}

int SGM_DB_GET_IGES_IN_GROUP(const int* group, const int* form, int* ids, int* count) {
  return SgmDbGetIgesInGroup(*group, *form, ids, count);
}

// The service takes two separate addresses, so the array is split here; ids must have room for two
// integers.
int SGM_DB_GET_EDGE_VERTEX_IDS(const int* curve, int* ids) { return SgmDbGetEdgeVertexIds(*curve, &ids[0], &ids[1]); }

int SGM_DB_GET_GFACE_VERTEX_IDS(const int* face, const int* n, int* ids) {
  return SgmDbGetGFaceVertexIds(*face, *n, ids);
}

// This service has both a result and a status argument; the result is dropped so that the entry
// keeps to the rule of returning 0 and reporting through status.
int SGM_DB_GET_NUM_VERTICES_SURFACE(const int* surface, int* count, int* status) {
  (void)SgmDbGetNumVerticesSurface(*surface, count, status);
  return 0;
}

int SGM_DB_COUNT_UPPER_TOPOLOGY(const int* surface, int* count) { return SgmDbCountUpperTopology(*surface, count); }

int SGM_DB_GET_UPPER_TOPOLOGY(const int* surface, const int* max, int* solids, int* senses) {
  return SgmDbGetUpperTopology(*surface, *max, solids, senses);
}

// The three parameters and the order are all read before the call, so each needs a valid address
// even where the evaluation would not depend on it.
int SOLEVL_DBL(const int32_t* blob, const double* u, const double* v, const double* w, const int* order, double* result,
               int* status) {
  SolevlDbl(blob, *u, *v, *w, *order, result, status);
  return 0;
}

// Same calling rule as SOLEVL_DBL, but the first argument goes to the separate form 2001
// evaluator.
int SOLEVL_DBL_FORM2001(const int32_t* data, const double* u, const double* v, const double* w, const int* order,
                        double* result, int* status) {
  SolevlDblForm2001(data, *u, *v, *w, *order, result, status);
  return 0;
}
