/*
 * Links stored solids and surfaces to the kernel bodies and faces behind them and turns failures
 * on either side into status codes. Volumes and areas come from the kernel's mass properties,
 * multiplied by the cube or the square of the scale in the stored placement. A face's area is
 * cached in the blob itself, in word 26, where a negative value means not known yet. The lookups
 * of shared solids hand work arrays to their caller, which frees them after failures too.
 */
#include "solidtools/pstools/psmodutil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "db/geometry/geomtopo.h"
#include "geom/math/mathvec.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmproximity.h"
#include "sgm/sgmps.h"
#include "sgm/toolkit/sgmtkmeasure.h"
#include "solidtools/pstools/psxformcheck.h"
#include "utilities/memory/mem.h"
#include "utilities/sys/app.h"

namespace {

constexpr int kModWorkApp = 32;
constexpr int kBlobApp = 7;
constexpr int kSurfaceHeader = 28;
constexpr int kAreaWord = 26;
// Relative accuracy asked of the kernel for a face's area: the default one
// leaves B-spline and swept faces off in the third digit.
constexpr double kFaceAreaAccuracy = 1e-9;

void internalError() {
  if (AppIsOtherEdition() == 0) std::printf("GE_INTERNAL_ERROR! An assumption failed in __FILE__ at line __LINE__ \n");
}

// Compares instead of subtracting, since the difference of a large negative and a large positive
// int would overflow.
int byDifference(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

// Copies the bits of the word, because reading an int32_t through a float pointer would break the
// aliasing rules.
float realWord(const int32_t* blob, int i) {
  float f;
  std::memcpy(&f, blob + i, sizeof f);
  return f;
}

// The solids using the surface into a work array the caller frees.
int solidsOf(int surface, int* n, int** ids) {
  *ids = nullptr;
  if (DbCountSolidsForSurface(surface, n) != 0 || *n <= 0) return GE_STS_NO_COMMON_SOLID;
  *ids = static_cast<int*>(MEM_ALLOC(kModWorkApp, static_cast<unsigned>(*n) * sizeof(int)));
  if (!*ids) return GE_STS_NO_MEMORY;
  // On this failure the array stays allocated in *ids, so the caller has to free it even though
  // the status is not 0.
  if (DbGetSolidsForSurface(surface, *n, *ids) != 0) return GE_STS_NO_COMMON_SOLID;
  return 0;
}

}  // namespace

int GeGetEntityMatrix4(int id, int kind, float matrix[16]) {
  float m[16] = {};
  const int st = kind == 4 ? SgmDbGetSolidTransform(id, m) : SgmDbGetSurfaceTransform(id, m);
  if (st) return GE_STS_DB_READ;
  const float tiny = std::numeric_limits<float>::min();
  // Values no larger than the smallest normal float count as zero, so a placement that was never
  // filled in is reported instead of being returned as a singular matrix.
  if (std::all_of(m, m + 12, [tiny](float x) { return std::fabs(x) <= tiny; })) return GE_STS_NO_BODY;
  m[12] = 0, m[13] = 0, m[14] = 0, m[15] = 1;
  // Before this call the translation sits at indexes 3, 7 and 11; afterwards it is at 12, 13 and
  // 14.
  MathMatTransposeSqF(m, 4);
  std::memcpy(matrix, m, sizeof m);
  return 0;
}

int GeSolidBodyTag(int solid, int* cad, int* tag) {
  if (!SgmDbIsCadEntity(SGM_CAD_KIND_SOLID, solid)) {
    *cad = 0, *tag = 0;
    return 0;
  }
  int body = 0;
  if (int st = SgmDbGetEntityCadTag(SGM_CAD_KIND_SOLID, solid, &body)) {
    internalError();
    return st;
  }
  // These checks only report. A body of the wrong class or type prints the message, and its tag is
  // still returned with status 0.
  if (AppIsOtherEdition() == 0) {
    int cls = 0, type = 0;
    if (int rc = PK_ENTITY_ask_class(body, &cls); rc != 0 || cls != SK_CLASS_BODY) {
      if (rc) (void)SgmPsClearLastError(rc);
      internalError();
    }
    if (int rc = PK_BODY_ask_type(body, &type); rc != 0 || type != SK_BODY_SOLID) {
      if (rc) (void)SgmPsClearLastError(rc);
      internalError();
    }
  }
  *cad = 1, *tag = body;
  return 0;
}

int GeSurfaceFaceTag(int surface, int* cad, int* tag) {
  if (!SgmDbIsCadEntity(SGM_CAD_KIND_SURFACE, surface)) {
    *cad = 0, *tag = 0;
    return 0;
  }
  int face = 0;
  if (int st = SgmDbGetEntityCadTag(SGM_CAD_KIND_SURFACE, surface, &face)) {
    internalError();
    return st;
  }
  *cad = 1, *tag = face;
  return 0;
}

int GeFirstCommonValue(int n1, int* list1, int n2, int* list2, int* value) {
  if (n1 == 1 && n2 == 1) {
    if (list1[0] != list2[0]) return 1;
    *value = list1[0];
    return 0;
  }
  if (n1 > 0) std::qsort(list1, static_cast<std::size_t>(n1), sizeof(int), byDifference);
  if (n2 > 0) std::qsort(list2, static_cast<std::size_t>(n2), sizeof(int), byDifference);
  int i = 0, j = 0;
  // Both lists ascend here, so stepping past the smaller value cannot skip a match, and the first
  // match is the smallest. With 2, 5, 9 and 4, 5 the walk passes 2, then 4, and stops at 5.
  while (i < n1 && j < n2) {
    if (list1[i] == list2[j]) {
      *value = list1[i];
      return 0;
    }
    if (list1[i] < list2[j])
      ++i;
    else
      ++j;
  }
  return 1;
}

int GeCopySolidBlob(int solid, int32_t** copy) {
  int size = 0, status = 0;
  SgmDbGetBlobSize(4, solid, &size, &status);
  if (status || size <= 0) return GE_STS_DB_READ;
  // The size is counted in 4-byte words, hence the factor 4.
  auto* block = static_cast<int32_t*>(MEM_ALLOC(kBlobApp, static_cast<unsigned>(size) * 4u));
  if (!block) return GE_STS_NO_MEMORY;
  SgmDbGetSolid(solid, size, block, &status);
  if (status) {
    MEM_FREE(kBlobApp, block);
    return GE_STS_DB_READ;
  }
  *copy = block;
  return 0;
}

int PsSolidMassProps(int solid, double* volume) {
  int cad = 0, body = 0;
  if (GeSolidBodyTag(solid, &cad, &body) != 0) return GE_STS_NO_BODY;
  int attdef = 0, attrib = 0;
  if (int rc = PK_ATTDEF_find(SK_DENSITY_ATTDEF, &attdef)) (void)SgmPsClearLastError(rc);
  // Errors in the attribute steps are cleared and do not end the call: a body without a density
  // attribute goes straight on to its mass properties.
  if (int rc = PK_ENTITY_ask_first_attrib(body, attdef, &attrib)) (void)SgmPsClearLastError(rc);
  if (attrib != 0) {
    int n = 0;
    double* values = nullptr;
    if (int rc = PK_ATTRIB_ask_doubles(attrib, 0, &n, &values)) (void)SgmPsClearLastError(rc);
    // Written as a negated comparison so that a NaN density is replaced as well.
    if (values && n > 0 && !(values[0] > 0.0)) {
      const double one = 1.0;
      // This changes the attribute on the kernel body itself, and the new density stays there
      // after the call. It has to come before the evaluation below.
      if (int rc = PK_ATTRIB_set_doubles(attrib, 0, 1, &one)) (void)SgmPsClearLastError(rc);
    }
    PK_MEMORY_free(values);
  }
  double amount = 0.0, mass = 0.0;
  if (int rc = PK_TOPOL_eval_mass_props(1, &body, 0.0, &amount, &mass, nullptr, nullptr, nullptr)) {
    (void)SgmPsClearLastError(rc);
    return GE_STS_MASS_PROPS;
  }
  double scale = 1.0;
  if (GeSolidScale(solid, &scale) != 0) return GE_STS_NO_SCALE;
  *volume = amount * scale * scale * scale;
  return 0;
}

int PsFaceArea(int, int face, double* area) {
  double amount = 0.0, mass = 0.0;
  if (int rc = PK_TOPOL_eval_mass_props(1, &face, kFaceAreaAccuracy, &amount, &mass, nullptr, nullptr, nullptr)) {
    (void)SgmPsClearLastError(rc);
    return GE_STS_NOT_FOUND;
  }
  // A negative area would read as "not known" once it is stored in the blob's area word.
  if (amount < 0.0) amount = 0.0;
  int kind = 0, id = 0;
  if (SgmDbFirstEntityOfCadTag(face, &kind, &id) != 0) return GE_STS_NOT_FOUND;
  // The walk uses its own pair, so kind and id keep the last entity that was really found when the
  // final call fails.
  int nextKind = kind, nextId = id;
  while (SgmDbNextEntityOfCadTag(&nextKind, &nextId) == 0) kind = nextKind, id = nextId;
  double scale = 1.0;
  if (GeSurfaceScale(id, &scale) != 0) return GE_STS_NOT_FOUND;
  *area = amount * scale * scale;
  return 0;
}

void PsFaceAreaCached(int32_t* blob, int* status, float* area) {
  const float cached = realWord(blob, kAreaWord);
  if (cached >= 0.0f) {
    *area = cached;
    *status = 0;
    return;
  }
  // The offset by which the header exceeds 28 words. With a header of 30 it is 2, so the tag is
  // read from word 30 and the face from word 29.
  const int k = blob[5] - kSurfaceHeader;
  double a = 0.0;
  *status = PsFaceArea(blob[k + 28], blob[k + 27], &a);
  // On failure the cached word stays negative, so the next call asks the kernel again.
  if (*status == 0) {
    const float f = static_cast<float>(a);
    std::memcpy(blob + kAreaWord, &f, sizeof f);
    *area = f;
  }
}

int PsSurfaceAreaCached(int32_t* blob, float* area) {
  if ((blob[0] == 1010 || blob[0] == 1035) && realWord(blob, kAreaWord) < 0.0f) {
    int status = 1;
    float a = -1.0f;
    PsFaceAreaCached(blob, &status, &a);
    if (status == 0 && a > 0.0f) {
      *area = a;
      return 0;
    }
    // PsFaceAreaCached may have just stored an area of 0, which would pass as known. Putting -1
    // back marks the area as unknown again before the toolkit is asked.
    const float unknown = -1.0f;
    std::memcpy(blob + kAreaWord, &unknown, sizeof unknown);
  }
  return SgmGetSurfaceAreaCached(blob, area);
}

int GeCommonSolidOfSurfaces(int surface1, int surface2, int* solid) {
  int n1 = 0, n2 = 0, *a = nullptr, *b = nullptr;
  int status = solidsOf(surface1, &n1, &a);
  // Skipped when the first lookup failed; b then stays null and is not freed below.
  if (status == 0) status = solidsOf(surface2, &n2, &b);
  if (status == 0) {
    int value = 0;
    if (GeFirstCommonValue(n1, a, n2, b, &value) != 0)
      status = GE_STS_NO_COMMON_SOLID;
    else
      *solid = value;
  }
  if (a) MEM_FREE(kModWorkApp, a);
  if (b) MEM_FREE(kModWorkApp, b);
  return status;
}

// The two constants cancel, so the word read is blob[blob[5]], the first one after the header.
int SgmBlobModelTagWord(const int32_t* blob, int* word) {
  *word = blob[blob[5] - kSurfaceHeader + 28];
  return 0;
}
