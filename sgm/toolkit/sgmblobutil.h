// Small helpers the builders, the intersection code and the sampling
// kernels share: the placement product by value, the base definition of a
// curve or surface blob (its length and a copy), the counts and parameter
// lists behind a surface header, blob sizes by id, the members of
// composite trim surfaces, a gap opener for word arrays and a precision
// converter. Plain functions with scalars by value, and the by-reference
// forwarders of the blob helpers.
#pragma once

#include <cstdint>

// C = A applied after B, 12 reals each (C may be A or B).
void XformCompose(const float* a, const float* b, float* c);

// Length in words of the base definition of a curve (form below 1000) or
// surface (1000 to 1999) blob, references and trimmed parents followed; 0
// for a solid or when the base cannot be resolved.
int SgmBlobBaseLength(const int32_t* blob);
// Copies the base definition into buffer: 0; 1 when it cannot be resolved
// (solids included); 2 when its length exceeds capacity (nothing copied).
int SgmBlobCopyBase(const int32_t* blob, int capacity, int32_t* buffer);
// The two counts behind the header (words h and h + 1, h = word 5).
void SgmBlobDataCounts(const int32_t* blob, int* p, int* q);
// The counts and the p + q parameter values from word h + 2; when they
// exceed capacity, the default lists 0, 1 and 0, 1 (p = q = 2).
void SgmBlobParamList(const int32_t* blob, int capacity, int* p, int* q, float* values);

// Size in bytes (word 1 times 4) of the stored blob of an entity; the
// lookup's status (size not written on failure).
int SgmDbCurveBlobSize(int id, int* size);
int SgmDbSurfaceBlobSize(int id, int* size);
int SgmDbSolidBlobSize(int id, int* size);

// Member k of a composite trim surface (forms 1030, 1034) copied into
// buffer: 0 for an embedded member, -id for a stored one; k = 0 gives
// 1 - m (minus the member count), nothing copied; 1 for another form, k
// out of range or a stored member that cannot be read.
int SgmCompositeGetComponent(int k, const int32_t* blob, int32_t* buffer);

// Moves words i .. n (from 0) up by c places and clears the c words from i;
// the array holds n + c + 1 words.
void IntArrayInsertZeros(int32_t* words, int n, int i, int c);
// kind 1: n floats to doubles; kind 2: n doubles to floats; else nothing.
void SgmConvertRealArray(int kind, int n, const void* source, void* destination);

// By-reference forwarders.
void SGM_ARRAY_CREATE_HOLE(int32_t* words, const int* n, const int* i, const int* c);
int SGM_BLOB_RESOLVE_BASE_DEFN(const int32_t* blob);
int SGM_BLOB_COPY_BASE_DEFN(const int32_t* blob, const int* capacity, int32_t* buffer);
