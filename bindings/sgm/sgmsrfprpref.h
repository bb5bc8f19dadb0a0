// Value shims and by-reference entries of the surface-property routines:
// nearest points and projections on surfaces, surface-property blocks, the
// prepared-surface cache and the point checks on surfaces. A value shim
// takes the routine's arguments in the same order, the listed ones by value,
// and passes those as the address of a copy.
#pragma once

#include <cstdint>

#include "utilities/memory/membase.h"

// Value shims.
void SgmNearestPointOnSurface(const float* point, const int32_t* blob, float* u, float* v, float* result);
void SgmNearestPointOnSurface1(const float* point, const int32_t* blob, float* u, float* v, float* result);
// Frees the pool block at the word index (0: nothing).
void SgmMemRelease(MemWordIndex index);
void SgmMdptsfx(const float* point, const int32_t* blob, MemWordIndex handle, float* u, float* v, float* result);
void SgmMdptsgx(const float* point, const int32_t* blob, MemWordIndex handle, float* u, float* v, float* result);
void SgmMdptsgqx(const float* point, const int32_t* blob, MemWordIndex handle, float* u, float* v, float* result);
void MdptsfKernelE1(const double* point, const int32_t* blob, MemWordIndex grid, double* u, double* v, double* result);
void MdptsfKernelE3(const double* point, const int32_t* blob, MemWordIndex handle, double* u, double* v,
                    double* result);
void MdptsfKernelE6(const double* point, const int32_t* blob, MemWordIndex grid, double* u, double* v, double* result);
// The seventh argument is not used.
void MdptsfKernelE5(const double* point, const int32_t* blob, MemWordIndex grid, double* u, double* v, double sizeTol,
                    const double* unused, double* result);
void PoolGetTriple(MemWordIndex index, int* first, int* rest);

// By-reference entries.
int SGM_CLASSIFY_UV_ON_SURFACE(const int32_t* blob, const double* u, const double* v, int* result);
int REGN_POINT_ON_SURFACE_CHECK(const int32_t* blob, const double* u, const double* v, const MemWordIndex* genSrf,
                                int* result);
MemWordIndex SGM_SURFACE_CACHE_LOOKUP(const int32_t* blob);
int SGM_BLOB_RESOLVE_BASE(const int32_t* blob, MemWordIndex* index);
int SGM_SURFACE_CACHE_CLEAR();
int SGM_SURFACE_CACHE_BUILD_DEFAULT(const int32_t* blob);
int SGM_SURFACE_CACHE_BUILD(const int32_t* blob, const int* mode);
