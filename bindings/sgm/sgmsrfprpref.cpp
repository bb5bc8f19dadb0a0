// Value shims and by-reference entries of the surface-property routines.
#include "bindings/sgm/sgmsrfprpref.h"

#include "geom/eval/numerics/prepsurf.h"
#include "geom/eval/geocurveforms.h"
#include "regions/eval/RegnNodeOnGeom.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmsurfkernel.h"
#include "utilities/memory/mempool.h"

// Adapts the surface-property routines between two calling styles. The shims at the top take block
// indexes and a tolerance by value and hand the routine the address of their own copy; the entries
// at the bottom do the reverse, reading their inputs through pointers for a value routine. Output
// pointers pass through unchanged, so results land directly in the caller's storage.
void SgmNearestPointOnSurface(const float* point, const int32_t* blob, float* u, float* v, float* result) {
  SGM_NEAREST_POINT_ON_SURFACE(point, blob, u, v, result);
}

void SgmNearestPointOnSurface1(const float* point, const int32_t* blob, float* u, float* v, float* result) {
  SGM_NEAREST_POINT_ON_SURFACE1(point, blob, u, v, result);
}

// The routine receives the address of this parameter, so anything it stores there is lost on
// return. The caller's index keeps its old value and must not be used again.
void SgmMemRelease(MemWordIndex index) { MEM_FREE_REAL(&index); }

void SgmMdptsfx(const float* point, const int32_t* blob, MemWordIndex handle, float* u, float* v, float* result) {
  SGM_MDPTSFX(point, blob, &handle, u, v, result);
}

void SgmMdptsgx(const float* point, const int32_t* blob, MemWordIndex handle, float* u, float* v, float* result) {
  SGM_MDPTSGX(point, blob, &handle, u, v, result);
}

void SgmMdptsgqx(const float* point, const int32_t* blob, MemWordIndex handle, float* u, float* v, float* result) {
  SGM_MDPTSGQX(point, blob, &handle, u, v, result);
}

void MdptsfKernelE1(const double* point, const int32_t* blob, MemWordIndex grid, double* u, double* v, double* result) {
  MDPTSF_KERNEL_E1(point, blob, &grid, u, v, result);
}

void MdptsfKernelE3(const double* point, const int32_t* blob, MemWordIndex handle, double* u, double* v,
                    double* result) {
  MDPTSF_KERNEL_E3(point, blob, &handle, u, v, result);
}

void MdptsfKernelE6(const double* point, const int32_t* blob, MemWordIndex grid, double* u, double* v, double* result) {
  MDPTSF_KERNEL_E6(point, blob, &grid, u, v, result);
}

// The tolerance parameter gets an address here because the kernel takes it by reference. The
// pointer after it is dropped, so its value has no effect.
void MdptsfKernelE5(const double* point, const int32_t* blob, MemWordIndex grid, double* u, double* v, double sizeTol,
                    const double* /*unused*/, double* result) {
  MDPTSF_KERNEL_E5(point, blob, &grid, u, v, &sizeTol, result);
}

void PoolGetTriple(MemWordIndex index, int* first, int* rest) { POOL_GET_TRIPLE(&index, first, rest); }

// Both parameters are read before the call, so neither pointer may be null. The classification
// comes back through result; the returned 0 says nothing about it.
int SGM_CLASSIFY_UV_ON_SURFACE(const int32_t* blob, const double* u, const double* v, int* result) {
  SgmClassifyUvOnSurface(blob, *u, *v, result);
  return 0;
}

// The block index is also read through its pointer, so a caller must pass the address of an index
// word and not a null pointer.
int REGN_POINT_ON_SURFACE_CHECK(const int32_t* blob, const double* u, const double* v, const MemWordIndex* genSrf,
                                int* result) {
  RegnPointOnSurfaceCheck(blob, *u, *v, *genSrf, result);
  return 0;
}

MemWordIndex SGM_SURFACE_CACHE_LOOKUP(const int32_t* blob) { return SgmSurfaceCacheLookup(blob); }

int SGM_BLOB_RESOLVE_BASE(const int32_t* blob, MemWordIndex* index) { return SgmBlobResolveBaseShim(blob, index); }

int SGM_SURFACE_CACHE_CLEAR() {
  SgmSurfaceCacheClear();
  return 0;
}

int SGM_SURFACE_CACHE_BUILD_DEFAULT(const int32_t* blob) { return SgmSurfaceCacheBuildDefault(blob); }

// The mode is read here, so it must point to an integer; the build's own status is returned.
int SGM_SURFACE_CACHE_BUILD(const int32_t* blob, const int* mode) { return SgmSurfaceCacheBuild(blob, *mode); }
