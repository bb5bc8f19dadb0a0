// By-reference entries of the geometry database services and of the solid
// evaluator: every argument by address; scalars are read through their
// addresses and passed on by value, arrays and outputs passed on as they
// are. Entries whose service reports through a status argument return 0;
// the others return the service's result.
#pragma once

#include <cstdint>

#include "sgm/sgmenum.h"

int SGM_DB_GET_PLANE(const int* id, float* point, float* normal, int* status);
int SGM_DB_GET_POINT(const int* id, float* xyz, int* status);
int SGM_DB_GET_COMPANY_OF_ORIGIN(const int* type, const int* id, int* company, int* form, int* status);
int SGM_DB_GET_BLOB_GEOMETRY_PTR(const int32_t* blob);
int SGM_BLOB_GET_CLOSED_UV(const int32_t* blob, int* uClosed, int* vClosed);
int SGM_DB_GET_NUM_LOOPS_FACE(const int* face, const int* withLoopEdges, int* loops, int* edges, int* edgesPerLoop,
                              int* status);
int SGM_DB_GET_GBDY_FACE_IDS(const int* body, const int* n, int* faces, int* orientations, int* senses, int* status);
int SGM_DB_GET_GBDY_EDGE_IDS(const int* body, const int* n, int* edges, int* seconds, int* status);
int SGM_DB_GET_GFACE_EDGE_IDS(const int* face, const int* unused, const int* n, int* loops, int* edges, int* senses);
int SGM_DB_GET_NUM_FACES_BODY(const int* body, int* count, int* status);
int SGM_DB_GET_NUM_EDGES_BODY(const int* body, int* count, int* status);
int SGM_DB_GET_FACE_EDGE_IDS(const int* face, int* edges, int* senses);
int SGM_DB_GET_FACE_VERTEX_IDS(const int* face, int* vertices);
int SGM_DB_GET_BODY_FACE_IDS(const int* body, int* faces, int* orientations);
int SGM_DB_GET_BODY_EDGE_IDS(const int* body, int* edges, int* seconds);
int SGM_DB_GET_BODY_VERTEX_IDS(const int* body, int* vertices);
int SGM_DB_GET_SOLID_IDS(int* ids, int* count);
int SGM_DB_GET_SOL_IDS_IN_GRP(const int* group, int* ids, int* count, int* status);
int SGM_DB_GET_TYPE_ENTITY_NUM(const int* form, int* count);
int SGM_DB_GET_NUM_ENTITY_TYPES(const int* company, const int* form, int* count);
int SGM_DB_GET_ENTITY_BY_TYPE(const int* form, int* ids, int* count);
int SGM_DB_COUNT_IGES_IN_GROUP(const int* group, SgmIgesGroupCounts* counts);
int SGM_DB_GET_IGES_IN_GROUP(const int* group, const int* form, int* ids, int* count);
// The start and end vertex ids into ids[0] and ids[1].
int SGM_DB_GET_EDGE_VERTEX_IDS(const int* curve, int* ids);
int SGM_DB_GET_GFACE_VERTEX_IDS(const int* face, const int* n, int* ids);
int SGM_DB_GET_NUM_VERTICES_SURFACE(const int* surface, int* count, int* status);
int SGM_DB_COUNT_UPPER_TOPOLOGY(const int* surface, int* count);
int SGM_DB_GET_UPPER_TOPOLOGY(const int* surface, const int* max, int* solids, int* senses);
// The blob of a solid-modeller surface (a CAD face blob) built and copied
// into buffer when it holds capacity words or fewer: 38000001 when longer,
// the build's status when it fails. The modeller tools supply the build;
// without them the status is 38000468.
using SgmPsSurfaceBlobCopyFn = void (*)(const int32_t* surface, int capacity, float tolerance, int32_t* buffer,
                                        int* status);
void SgmSetPsSurfaceBlobCopyHook(SgmPsSurfaceBlobCopyFn fn);
void SgmPsSurfaceBlobCopy(const int32_t* surface, int capacity, float tolerance, int32_t* buffer, int* status);
int SGM_PS_SURFACE_BLOB_COPY(const int32_t* surface, const int* capacity, const float* tolerance, int32_t* buffer,
                             int* status);
// Solid evaluation in double precision.
int SOLEVL_DBL(const int32_t* blob, const double* u, const double* v, const double* w, const int* order, double* result,
               int* status);
int SOLEVL_DBL_FORM2001(const int32_t* data, const double* u, const double* v, const double* w, const int* order,
                        double* result, int* status);
