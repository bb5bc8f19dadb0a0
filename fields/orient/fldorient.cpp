#include "fields/orient/fldorient.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "db/fa/pp/ppmember.h"
#include "db/fa/pp/ppstatus.h"
#include "db/fa/pp/propvalue.h"
#include "db/fa/region/appregion.h"
#include "db/fem/node/dbnode.h"
#include "elementprops/EpFrameNumerics.h"
#include "fields/eval/fldeval.h"
#include "sgm/sgmdbread.h"
#include "geom/math/mathvec.h"

namespace {

constexpr float kFldOrientUnitTol = 1.0e-6f;
constexpr int kFldOrientWords[2] = {6, 4101};
constexpr int kFldOrientKindVector = 2;
constexpr int kFldOrientKindFrameX = 9;
constexpr int kFldOrientKindNode = 8;
constexpr int kFldOrientKindField = -2;

void fldOrientCross(const float a[3], const float b[3], float c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// The region's orientation definition: the first of its orientation words
// that exists. 29002030 when neither does.
int fldOrientDefinition(int regionId, int* kind, int* intValue, float reals[3], int* cid, int* nodeId, int* fieldId) {
  for (int word : kFldOrientWords) {
    int materialId = 0;
    char text[32];
    const int st = DbGetPropValue(regionId, word, &materialId, kind, intValue, reals, text, cid, nodeId, fieldId);
    if (st == 0) return 0;
    if (st != FA_STS_PROP_VALUE_MISSING) return st;
  }
  return FLD_STS_NO_ORIENTATION;
}

// Orientation vectors (three reals a point) of a definition at n points;
// *defined is false for a kind that gives none.
int fldOrientVectors(int kind, int intValue, const float reals[3], int cid, int nodeId, int fieldId, int n,
                     const float* points, float* vectors, bool* defined) {
  *defined = true;
  switch (kind) {
    case kFldOrientKindField: {
      const int three = 3;
      if (int st = DbFGetFieldValuesF(&fieldId, &n, &three, &three, points, vectors)) return st;
      const int words = 3 * n;
      return UTL_NULL_REALS_TO_ZERO(&words, vectors);
    }
    case kFldOrientKindVector:
    case kFldOrientKindFrameX: {
      const int frame = kind == kFldOrientKindFrameX ? intValue : cid;
      float vec[3] = {reals[0], reals[1], reals[2]};
      int isDefined = 0, perPoint = 0;
      if (int st =
              EP_GET_ORIENT_VECTOR(&n, &kind, &frame, points, &kFldOrientUnitTol, vec, vectors, &isDefined, &perPoint))
        return st;
      if (!perPoint)
        for (int i = 0; i < n; ++i) std::copy(vec, vec + 3, vectors + 3 * static_cast<std::size_t>(i));
      return 0;
    }
    case kFldOrientKindNode: {
      float node[3];
      if (int st = DbFGetNode(nodeId, node)) return st;
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) vectors[3 * static_cast<std::size_t>(i) + c] = node[c] - points[3 * i + c];
      return 0;
    }
    default:
      *defined = false;
      return 0;
  }
}

int fldCurveOrientation(int curveId, int divisions, int* pointCount, float* points, float* triads) {
  *pointCount = 0;
  if (divisions < 0) return FLD_STS_CURVE_ORIENTATION;
  const int n = divisions + 2;
  std::vector<float> block;
  try {
    block.assign(9 * static_cast<std::size_t>(n), 0.0f);
  } catch (const std::bad_alloc&) {
    return FLD_STS_CURVE_ORIENTATION;
  }
  float* params = block.data();
  float* tangents = params + 3 * static_cast<std::size_t>(n);
  float* vectors = tangents + 3 * static_cast<std::size_t>(n);
  int sampled = 0;
  if (int st = CURVE_SAMPLE_TANGENTS(&curveId, &divisions, &sampled, params, points, tangents)) return st;
  *pointCount = sampled;

  int regionId = 0;
  if (int st = dbLookupNoTransaction(FA_KIND_CURVE, curveId, &regionId)) return st;
  if (regionId == 0) return FLD_STS_NO_ORIENTATION;
  int kind = 0, defined = 0;
  if (int st = FldRegionOrientVectors(regionId, sampled, points, vectors, &kind, &defined)) return st;
  if (!defined) {
    *pointCount = 0;
    return 0;
  }
  for (int i = 0; i < sampled; ++i) {
    const std::size_t at = 3 * static_cast<std::size_t>(i);
    if (!FldTriadFromAxis(tangents + at, vectors + at, triads + 3 * at)) return FLD_STS_CURVE_ORIENTATION;
  }
  return 0;
}

}  // namespace

int FldRegionOrientVectors(int regionId, int n, const float* points, float* vectors, int* kind, int* defined) {
  *defined = 0;
  int intValue = 0, cid = 0, nodeId = 0, fieldId = 0;
  float reals[3] = {0.0f, 0.0f, 0.0f};
  if (int st = fldOrientDefinition(regionId, kind, &intValue, reals, &cid, &nodeId, &fieldId)) return st;
  bool gives = false;
  if (int st = fldOrientVectors(*kind, intValue, reals, cid, nodeId, fieldId, n, points, vectors, &gives)) return st;
  *defined = gives ? 1 : 0;
  return 0;
}

bool FldTriadFromAxis(const float x[3], const float v[3], float triad[9]) {
  float* ex = triad;
  float* ey = triad + 3;
  float* ez = triad + 6;
  std::copy(x, x + 3, ex);
  if (MATH_VEC_CLEAN_UNIT(&kFldOrientUnitTol, ex) != 0) return false;
  fldOrientCross(ex, v, ez);
  if (MATH_VEC_CLEAN_UNIT(&kFldOrientUnitTol, ez) != 0) return false;
  fldOrientCross(ez, ex, ey);
  return MATH_VEC_CLEAN_UNIT(&kFldOrientUnitTol, ey) == 0;
}

int FLD_CURVE_ORIENTATION(const int* curveId, const int* divisions, int* pointCount, float* points, float* triads) {
  const int st = fldCurveOrientation(*curveId, *divisions, pointCount, points, triads);
  if (st == 0 || st == FLD_STS_NO_ORIENTATION) return st;
  return FLD_STS_CURVE_ORIENTATION;
}

int FLD_POINTS_TO_PARAMETRIC(const int* entityId, const int* entityType, const int* option, const int* count,
                             float* points) {
  const int st = *entityType == FA_KIND_CURVE || *entityType == FA_KIND_SURFACE || *entityType == FA_KIND_SOLID
                     ? GEO_POINTS_TO_PARAMS(entityId, entityType, option, count, points)
                     : SGM_STS_NO_BLOB;
  if (st != 0)
    for (int i = 0; i < *count; ++i) points[3 * static_cast<std::size_t>(i)] = FLD_PARAM_UNMAPPED;
  return st;
}
