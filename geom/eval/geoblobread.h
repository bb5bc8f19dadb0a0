// Checked readers of the header words of a surface blob. Each first checks
// that the blob is a surface (word 0 in 1001 .. 1050) and returns 0 on
// success, 1 on a blob that is not a surface; each exists as a by-reference
// entry (upper-case name) and as a plain function with the same behaviour.
// Words are copied as stored: integers as integers, the matrix and the
// ranges as single-precision values.
#pragma once

#include <cstdint>

// 1 when the blob is a surface, else 0.
int SGM_BLOB_IS_SURFACE(const int32_t* blob);

// Form (word 0) and length (word 1): out is 0 on a blob that is not a
// surface.
int SGM_BLOB_GET_FORM(const int32_t* blob, int* form);
int SgmBlobGetForm(const int32_t* blob, int* form);
int SGM_BLOB_GET_LENGTH(const int32_t* blob, int* length);
int SgmBlobGetLength(const int32_t* blob, int* length);

// The readers below leave their outputs unchanged on a blob that is not a
// surface. Word 3, sign of the placement's determinant; word 4, the
// orientation flag; word 5, the header length.
int SGM_BLOB_GET_DET_SIGN(const int32_t* blob, int* sign);
int SgmBlobGetDetSign(const int32_t* blob, int* sign);
int SGM_BLOB_GET_ORIENTATION(const int32_t* blob, int* orientation);
int SgmBlobGetOrientation(const int32_t* blob, int* orientation);
int SGM_BLOB_GET_HEADER_LENGTH(const int32_t* blob, int* length);
int SgmBlobGetHeaderLength(const int32_t* blob, int* length);
// Words 6 .. 17: the 3 x 4 placement, rows of rotation-and-scale entries
// and a translation.
int SGM_BLOB_GET_TRANSFORM(const int32_t* blob, float* matrix);
int SgmBlobGetTransform(const int32_t* blob, float* matrix);
// Words 18, 19 (u) and 20, 21 (v).
int SGM_BLOB_GET_TRIM_RANGES(const int32_t* blob, float* uRange, float* vRange);
int SgmBlobGetTrimRanges(const int32_t* blob, float* uRange, float* vRange);
// Words 22 (u) and 23 (v).
int SGM_BLOB_GET_CLOSURE_FLAGS(const int32_t* blob, int* uClosed, int* vClosed);
int SgmBlobGetClosureFlags(const int32_t* blob, int* uClosed, int* vClosed);
int SGM_BLOB_GET_WORD24(const int32_t* blob, int* word);
int SgmBlobGetWord24(const int32_t* blob, int* word);
int SGM_BLOB_GET_WORD25(const int32_t* blob, int* word);
int SgmBlobGetWord25(const int32_t* blob, int* word);
// The surface's area from the area service of the evaluators' table (the
// cached word 26 when not negative, else computed); its status.
int SGM_BLOB_SURFACE_AREA(const int32_t* blob, float* area);
int SgmBlobSurfaceAreaChecked(const int32_t* blob, float* area);
// The address of the geometry data: word (header length - 1), that is word
// 27 after any extra header words.
int SGM_BLOB_GEOM_DATA(const int32_t* blob, const int32_t** data);
int SgmBlobGeomDataChecked(const int32_t* blob, const int32_t** data);
// Mean length of the three rows of the placement's 3 x 3 part, each row
// length formed in single precision; 1.0 on a blob that is not a surface.
int SGM_BLOB_MEAN_SCALE(const int32_t* blob, double* scale);
int SgmBlobMeanScale(const int32_t* blob, double* scale);
