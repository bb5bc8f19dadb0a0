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

// By-reference entries; they return 0, the outcome in the status.
int SGM_DB_GET_BLOB_SIZE(const int* entityType, const int* id, int* size, int* status);
int SGM_DB_GET_CURVE(const int* id, const int* size, int32_t* buffer, int* status);
int SGM_DB_GET_SURFACE(const int* id, const int* size, int32_t* buffer, int* status);
int SGM_DB_GET_SOLID(const int* id, const int* size, int32_t* buffer, int* status);

// ---- stored records by id ------------------------------------------------
// The address of the stored blob (the caller neither frees nor changes it);
// the lookup's status, reported.
int SgmUGetCurveBlobById(int id, const int32_t** blob);
int SgmUGetSurfaceBlobById(int id, const int32_t** blob);
int SgmUGetSolidBlobById(int id, const int32_t** blob);
// The address of the stored point's coordinates (word 3 of its block).
int SgmUGetPointBlobById(int id, const float** xyz);
// The three coordinates of a point; a plane's point (words 3-5) and normal
// (words 6-8).
void SgmDbGetPoint(int id, float xyz[3], int* status);
void SgmDbGetPlane(int id, float point[3], float normal[3], int* status);

// Company of origin (word 2) and form (word 0) of a point (1), curve (2),
// surface (3), solid (4), plane (174) or vector (175); 13000134 for another
// type.
constexpr int SGM_STS_BAD_COO_TYPE = 13000134;
void SgmDbGetCompanyOfOrigin(int type, int id, int* company, int* form, int* status);
// The keyword text of a code in a row of the list processor's keyword table.
using SgmKeywordTextFn = const char* (*)(int code, int row);
void SgmSetKeywordTextFn(SgmKeywordTextFn fn);
// Copies the text (at most size - 1 characters and a terminator) into the
// buffer; 14000200 when the row has no such code.
constexpr int SGM_STS_NO_KEYWORD = 14000200;
int SgmGetTableRowText(int code, int row, int size, char* buffer);
// The company-of-origin name of an entity: its keyword text; for an unknown
// code the system version text of the CAD model of its first model tag;
// "UnknownCompanyOfOrigin" when that is empty too.
int SgmDbGetCompanyOfOriginName(int type, int id, int length, char* buffer);
// The value of a key in a CAD model tag's tolerance list (first match);
// 13000213 when no entry has the key.
constexpr int SGM_STS_NO_LIST_ENTRY = 13000213;
int SgmDbGetModelTagValue(int tag, int key, double* value);
// The first value of the key over the entity's model tags; -1.0 and the
// walk's status when none has it.
int SgmDbGetEntityTagValue(int type, int id, int key, float* value);

// Word 0 of the n-th (1-based) face entry of the solid; 13000213 for an n
// outside the face list.
int SgmDbGetSolidFaceId(int solid, int n, int* face);
// Words 22 and 23 of a surface blob; 0.
int SgmBlobGetClosedUV(const int32_t* blob, int* uClosed, int* vClosed);
// MATRIX_INVERT with n and the tolerance passed by value.
void SgmMatrixInvertByValue(float* matrix, int n, float tolerance, int* status);
