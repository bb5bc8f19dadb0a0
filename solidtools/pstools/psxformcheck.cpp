/*
 * Reads the twelve-value placements of stored solids, surfaces and curves through small readers of
 * one signature. scaleOf and uniformOf take such a reader as a function pointer, so the public
 * scale and uniformity calls differ just in the reader they pass. A second part gathers a solid's
 * distinct vertex ids and tags from the database and compares the tags with the sorted vertices of
 * a kernel body. The gathering call can fail with arrays already allocated, so its caller frees
 * them whatever the status.
 */
#include "solidtools/pstools/psxformcheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "geom/math/mathvec.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmproximity.h"
#include "sgm/sgmtopo.h"
#include "solidtools/pstools/psface.h"
#include "utilities/memory/mem.h"
#include "utilities/sys/app.h"

namespace {

constexpr int kVerifyWorkApp = 32;
constexpr double kUniformTolerance = 1e-05;

int curveTransform(int curve, float matrix[12]) {
  const int32_t* blob = nullptr;
  if (SgmUGetCurveBlobById(curve, &blob) != 0) return GE_STS_DB_READ;
  // The placement is twelve floats from the seventh 32-bit word of the curve blob on, copied as
  // bytes because the blob is typed as integers.
  std::memcpy(matrix, blob + 6, 12 * sizeof(float));
  return 0;
}
int surfaceTransform(int surface, float matrix[12]) {
  return SgmDbGetSurfaceTransform(surface, matrix) ? GE_STS_DB_READ : 0;
}
int solidTransform(int solid, float matrix[12]) { return SgmDbGetSolidTransform(solid, matrix) ? GE_STS_DB_READ : 0; }

int scaleOf(int (*read)(int, float*), int id, double* scale) {
  float m[12];
  // Returning before the assignment leaves scale as the caller set it.
  if (read(id, m)) return GE_STS_DB_READ;
  *scale = PsRoundFloat(MathVecLength(m));
  return 0;
}

// flag keeps its old value when the placement cannot be read, so the status has to be tested
// first.
int uniformOf(int (*read)(int, float*), int id, int* flag) {
  float m[12];
  if (read(id, m)) return GE_STS_DB_READ;
  return GeMatrixIsUniformScale(m, flag);
}

void releaseWork(int* a, int* b) {
  if (a) MEM_FREE(kVerifyWorkApp, a);
  if (b) MEM_FREE(kVerifyWorkApp, b);
}

}  // namespace

int GeSolidScale(int solid, double* scale) { return scaleOf(solidTransform, solid, scale); }
int GeSurfaceScale(int surface, double* scale) { return scaleOf(surfaceTransform, surface, scale); }
int GeCurveScale(int curve, double* scale) { return scaleOf(curveTransform, curve, scale); }

int GeMatrixIsUniformScale(const float matrix[12], int* flag) {
  *flag = 0;
  double offDiagonal = 0.0;
  for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 11}) offDiagonal += matrix[i];
  // This and the tests below are negated comparisons, so a NaN gives flag 0.
  if (!(std::fabs(offDiagonal) < kUniformTolerance)) return 0;
  const double diagonal = static_cast<double>(matrix[0]) + matrix[5] + matrix[10];
  // The signed sum turns away a zero matrix and also a mirror through the origin, as -1, -1, -1
  // sums to -3.
  if (!(diagonal >= kUniformTolerance)) return 0;
  const int pairs[3][2] = {{0, 5}, {0, 10}, {5, 10}};
  for (const auto& p : pairs) {
    const float d = static_cast<float>(static_cast<double>(matrix[p[0]]) - matrix[p[1]]);
    if (!(std::fabs(d) <= kUniformTolerance)) return 0;
  }
  *flag = 1;
  return 0;
}

int GeSolidIsUniformScale(int solid, int* flag) { return uniformOf(solidTransform, solid, flag); }
int GeSurfaceIsUniformScale(int surface, int* flag) { return uniformOf(surfaceTransform, surface, flag); }
int GeCurveIsUniformScale(int curve, int* flag) { return uniformOf(curveTransform, curve, flag); }

int GeSolidVertexIdsAndTags(int solid, int* count, int** ids, int** tags) {
  *count = 0;
  *ids = nullptr;
  *tags = nullptr;
  int n = 0, status = 0;
  if (SgmDbGetNumVerticesBody(solid, &n, &status) != 0 || status != 0) return GE_STS_DB_READ;
  if (n <= 0) return 0;
  const unsigned bytes = static_cast<unsigned>(n) * sizeof(int);
  *ids = static_cast<int*>(MEM_ALLOC(kVerifyWorkApp, bytes));
  *tags = static_cast<int*>(MEM_ALLOC(kVerifyWorkApp, bytes));
  // An array that was obtained stays in the caller's pointer with count 0, here and on the read
  // failures below, and still has to be freed.
  if (!*ids || !*tags) return GE_STS_NO_MEMORY;
  SgmDbGetGBdyVertexIds(solid, n, *ids, &status);
  if (status) return GE_STS_DB_READ;
  for (int i = 0; i < n; ++i) {
    if (!SgmDbIsCadEntity(SGM_CAD_KIND_POINT, (*ids)[i])) return GE_STS_DB_READ;
    if (SgmDbGetEntityCadTag(SGM_CAD_KIND_POINT, (*ids)[i], &(*tags)[i]) != 0) return GE_STS_DB_READ;
  }
  std::sort(*ids, *ids + n);
  std::sort(*tags, *tags + n);
  // Repeated ids close up; the tag at the same position moves with its id.
  int kept = n > 0 ? 1 : 0;
  // Sorting has made repeats adjacent, and kept - 1 is the last id retained: ids 4, 4, 9 become 4,
  // 9 with kept 2.
  for (int i = 1; i < n; ++i) {
    if ((*ids)[i] == (*ids)[kept - 1]) continue;
    (*ids)[kept] = (*ids)[i];
    (*tags)[kept] = (*tags)[i];
    ++kept;
  }
  *count = kept;
  return 0;
}

int GeVerifySolidVertices(int body, int solid) {
  int nKernel = 0, *kernel = nullptr;
  if (int rc = PK_BODY_ask_vertices(body, &nKernel, &kernel)) {
    (void)rc;
    int code = 0;
    (void)PK_ERROR_ask_last(&code);
    return GE_STS_NO_BODY;
  }
  // The database tags arrive in ascending order, so the comparison by position needs the kernel's
  // in that order too.
  std::sort(kernel, kernel + nKernel);
  int n = 0, *ids = nullptr, *tags = nullptr;
  int result = 0;
  if (GeSolidVertexIdsAndTags(solid, &n, &ids, &tags) != 0 || n != nKernel) {
    result = GE_STS_NO_BODY;
  } else {
    for (int i = 0; i < n; ++i) {
      if (kernel[i] == tags[i]) continue;
      std::printf("\nThe Parasolid and KV8 vertex lists do not agree at vertex %d\n", ids[i]);
      std::printf("Parasolid tag = %d and KV8 expects = %d\n", kernel[i], tags[i]);
    }
  }
  PK_MEMORY_free(kernel);
  // Reached after a failed gathering as well; releaseWork skips pointers that are still null.
  releaseWork(ids, tags);
  return result;
}

// Takes solid before body, the reverse of GeVerifySolidVertices, though both are plain integers.
int GeVerifySolidVerticesIfEnabled(int solid, int body) {
  return AppIsOtherEdition() ? GeVerifySolidVertices(body, solid) : 0;
}
