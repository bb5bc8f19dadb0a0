// Reading geometry records for the evaluators: blob sizes, copies of curve
// blobs, the geometry tolerance and the point comparison.
#pragma once

#include <cstdint>

constexpr int SGM_STS_BUFFER_TOO_SMALL = 38000001;
constexpr int SGM_STS_NO_BLOB = 38000003;
constexpr int SGM_GEO_TOL_PREF = 303;
constexpr float SGM_GEO_TOL_DEFAULT = 0.005f;

// Words of the stored blob (its word 1) of a curve (2), surface (3) or solid
// (4); 6 for planes (174) and vectors (175); 38000003 for another type or a
// stored blob whose word 1 does not fit its storage block.
void SgmDbGetBlobSize(int entityType, int id, int* size, int* status);
// Copies the stored curve blob into buffer (size words); 38000001 when the
// blob is longer than the buffer (nothing copied).
void SgmDbGetCurve(int id, int size, int32_t* buffer, int* status);
// Copies the stored solid blob into buffer (size words); 38000001 when the
// blob is longer than the buffer (nothing copied).
void SgmDbGetSolid(int id, int size, int32_t* buffer, int* status);
// Copies the stored surface blob into buffer (size words); 38000001 when the
// blob is longer than the buffer (nothing copied). A buffer at an address 4
// modulo 8 with room to spare receives, for a form other than 1010 and 1035,
// the header, one pad word and the data part, with words 1 and 5 raised by
// one, so that the data's 8-byte reals lie on 8-byte boundaries.
void SgmDbGetSurface(int id, int size, int32_t* buffer, int* status);
// The geometry tolerance (preference 303); the preference layer's status
// when it cannot be read, tolerance untouched.
int SgmGetGeoTol(float* tolerance);
// 1 when every coordinate of a and b differs by at most tol, else 0.
int POINTS_EQUAL_TOL(const float* a, const float* b, const float* tol);

// By-reference entries.
void SGM_DB_GET_BLOB_SIZE(const int* entityType, const int* id, int* size, int* status);
void SGM_DB_GET_CURVE(const int* id, const int* size, int32_t* buffer, int* status);
void SGM_DB_GET_SURFACE(const int* id, const int* size, int32_t* buffer, int* status);
void SGM_DB_GET_SOLID(const int* id, const int* size, int32_t* buffer, int* status);
