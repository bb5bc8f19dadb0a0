// By-reference entries of the geometry database services: every argument
// by address; the scalars a service takes by value are read from theirs,
// the rest are passed through. The write, reverse and solid entries return
// 0; the others the service's result.
#pragma once

#include <cstdint>

int SGM_DB_WRITE_PLANE(const float* point, const float* normal, int* label, int* acceptAll, int* refuseAll,
                       const int* company, int* id, int* status);
int SGM_DB_WRITE_VECTOR(const float* point, const float* direction, int* label, int* acceptAll, int* refuseAll,
                        const int* company, int* id, int* status);
int SGM_DB_WRITE_ASM_GEOMETRY(const float* point, const float* tolerance, const int* mode, int* label,
                              int* overwriteAll, int* refuseOverwriteAll, int* duplicateAll, int* refuseDuplicateAll,
                              const int* company, int* reused, int* id, int* status);
int SGM_DB_WRITE_CURVE(int32_t* blob, const float* tolerance, int* label, int* overwriteAll, int* refuseOverwriteAll,
                       int* duplicateAll, int* refuseDuplicateAll, int* status);
int SGM_DB_WRITE_SURFACE(int32_t* blob, const float* tolerance, int* label, int* overwriteAll, int* refuseOverwriteAll,
                         int* duplicateAll, int* refuseDuplicateAll, int* status);
int SGM_DB_WRITE_TRIMMED_SURFACE(int32_t* blob, const float* tolerance, int* label, int* overwriteAll,
                                 int* refuseOverwriteAll, int* duplicateAll, int* refuseDuplicateAll, int* status);
int SGM_DB_CREATE_BODY_FACE(const int* trimmed, int32_t* blob, const float* tolerance, int* found, int* sense, int* id,
                            int* status);
int SGM_DB_WRITE_BREP_SOLID(const int* company, const int* n, const double* tolerance, int* faceIds, int* label,
                            int* overwriteAll, int* refuseOverwriteAll, int* duplicateAll, int* refuseDuplicateAll,
                            int* id, int* form, double* volume);
int SGM_DB_WRITE_PARAMETERIZED_BREP(const int32_t* blob, const int* n, const double* tolerance, int* faceIds,
                                    int* label, int* overwriteAll, int* refuseOverwriteAll, int* duplicateAll,
                                    int* refuseDuplicateAll, int* id, int* form, double* volume);
// Solids are not written in this build: the service reports the call.
int SGM_DB_WRITE_SOLID(int32_t* blob, const float* tolerance, int* label, int* overwriteAll, int* refuseOverwriteAll,
                       int* duplicateAll, int* refuseDuplicateAll, int* status);
int SGM_DB_REVERSE_CURVE(const int* curveId, int32_t* blob, const int* reverseElements, int* acceptAll, int* refuseAll,
                         int* status);
int SGM_DB_REVERSE_SURFACE(const int* surfaceId, int32_t* blob, const int* reverseElements, int* acceptAll,
                           int* refuseAll, int* status);
int SGM_DB_REVERSE_SOLID(const int* solidId, int32_t* blob, int* acceptAll, int* refuseAll, int* status);
int SGM_DB_MIRROR_REVERSE(const int* type, int* label);
int SGM_DB_MODIFY_ENTITY_LABEL(const int* type, const int* id, const int* label);
int SGM_DB_MODIFY_GLOBAL_TOLERANCE(const int* mode, const float* tolerance, const float* modelSize, const int* ask,
                                   int* acceptAll, int* refuseAll, float* newTolerance);
int SGM_DB_MODIFY_POINT(const int* mode, const int* pointId, const int* label, const int* vertexByte,
                        const int* company, const int* form, const float* xyz);
int SGM_DB_MODIFY_CRV(const int* mode, const int* curveId, const int* label, int32_t* blob, const int* pair);
int SGM_DB_MODIFY_SURFACE(const int* mode, const int* surfaceId, const int* label, int32_t* blob, const int* count,
                          const int* curves, const int* second, const int* third);
int SGM_DB_MODIFY_SOLID(const int* mode, const int* solidId, const int* label, const int32_t* blob, const int* count,
                        const int* faces, const int* third, const int* second);
// The source name arrives blank-filled with its length following.
int SGM_DB_TRACK_STATUS(const int* status, const char* file, int fileLength, const int* line);
int DB_IS_SOLID_FORM_WITH_DEFN(const int* form);
// The stored solid's form tests: 0 for a face-bounded form (2002, 2010,
// 2011, 2014), else 1; 1 for form 2014, else 0. Both 1 for a solid that
// cannot be read.
int DB_IS_SOLID_WITH_DEFN(const int* solidId);
int DB_IS_SOLID_FORM_2014(const int* solidId);
int SGM_VALID_GEOMETRY_FORM(const int32_t* form);

// Entries and the shim of the geometry utilities.
// The B-rep verification: the check and progress flags, the 15 input flags
// and the tolerance, then the body's 13 values (company, label, id, face
// count and edge count read by value, the arrays passed through: face ids
// and face edges come back reordered), the form and the volume. The
// verification's status.
int SGM_VERIFY_BREP_BODY(const int* checkGeometry, const int* showProgress, const int* input, const float* tolerance,
                         const int* company, const int* label, const int* id, const int* faceCount, int* faceIds,
                         const int* edgeCount, int* edgeIds, int* faceEdgeOffsets, int* faceEdgeIds,
                         int* faceEdgeSenses, int* faceEdgeLoops, int* blobOffsets, int32_t* blobs, int* form,
                         float* volume);
int SgmDbqEdlp2(const int32_t* blob, int loop, int edge, int* count, int* position, int* failed);
int SGM_MOD_PNT_TOP_FOR_CRV_TRIM(const int* curveId, const int* oldPoint, const int* newPoint);
int SGM_U_GET_CLOSE_POINTS(const float* point, const float* tolerance, const int* countOnly, const int* unused,
                           const int* sort, int* count, int* ids, float* distances);
int SGM_U_GET_CAD_HEADER_BY_ID(const int* form, const int* id, const int* n, int32_t* array);
