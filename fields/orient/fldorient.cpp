/*
 * Builds right-handed axis triads at points of curves and elements, and turns points into
 * parametric coordinates of a curve, surface or solid. Curves and bars share one path: a property
 * region yields an orientation definition, the definition yields a vector at each point, and
 * FldTriadFromAxis joins that vector with the tangent. Shells need no definition, since their two
 * parametric derivatives already span the plane. The FLD_ entry points for axes and curves let
 * 29002030 through and fold other failures into one status each, so callers can tell a missing
 * orientation from a failed evaluation.
 */
#include "fields/orient/fldorient.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "db/fa/pp/ppmember.h"
#include "db/fa/pp/ppstatus.h"
#include "db/fa/pp/propvalue.h"
#include "db/fa/region/appregion.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/coord/dbframevec.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "elementprops/EpFrameNumerics.h"
#include "fields/eval/fldeval.h"
#include "sgm/sgmdbread.h"
#include "geom/math/mathvec.h"

namespace {

constexpr float kFldOrientUnitTol = 1.0e-6f;
// The order is the precedence: word 4101 is read only when word 6 is missing.
constexpr int kFldOrientWords[2] = {6, 4101};
constexpr int kFldOrientKindVector = 2;
constexpr int kFldOrientKindFrameX = 9;
constexpr int kFldOrientKindNode = 8;
constexpr int kFldOrientKindField = -2;

// c must not overlap a or b, because its components are written while the inputs are still being
// read.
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
    // Only a missing value moves on to the next word; any other status ends the search, so a
    // failed read is not masked by a word of lower precedence.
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
      // Null components become 0 across all 3 * n reals, so the cross products that follow get
      // plain numbers.
      return UTL_NULL_REALS_TO_ZERO(&words, vectors);
    }
    case kFldOrientKindVector:
    case kFldOrientKindFrameX: {
      // Kind 9 carries its frame in the integer value, kind 2 in the coordinate frame id.
      const int frame = kind == kFldOrientKindFrameX ? intValue : cid;
      float vec[3] = {reals[0], reals[1], reals[2]};
      int isDefined = 0, perPoint = 0;
      if (int st =
              EP_GET_ORIENT_VECTOR(&n, &kind, &frame, points, &kFldOrientUnitTol, vec, vectors, &isDefined, &perPoint))
        return st;
      // With perPoint 0 the single result is in vec and is repeated for every point; otherwise the
      // call has filled vectors itself.
      if (!perPoint)
        for (int i = 0; i < n; ++i) std::copy(vec, vec + 3, vectors + 3 * static_cast<std::size_t>(i));
      return 0;
    }
    case kFldOrientKindNode: {
      float node[3];
      if (int st = DbFGetNode(nodeId, node)) return st;
      // The vector runs from the point to the node and is not normalised: node (0, 0, 5) and point
      // (0, 0, 2) give (0, 0, 3). A point on the node gives a zero vector, which FldTriadFromAxis
      // refuses.
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) vectors[3 * static_cast<std::size_t>(i) + c] = node[c] - points[3 * i + c];
      return 0;
    }
    // Not an error here: the curve path reports zero points with status 0, the bar path returns
    // 29002030.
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
    // One block holds three arrays of 3 * n reals. With 3 divisions n is 5, so parameters start at
    // 0, tangents at 15 and vectors at 30.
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
  // The points are already written by now; the zero count tells the caller to ignore them.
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

// The element's orientation definition: the first of words 6, 4101, 4127
// and 4174 of its property region that exists. 29002030 when the element
// has no region or the region none of the words.
int fldElemDefinition(int elementId, int* word, int* kind, int* intValue, float reals[3], int* cid, int* nodeId,
                      int* fieldId) {
  static constexpr int kWords[4] = {6, 4101, 4127, 4174};
  int regionId = 0;
  // A failed region lookup ends the same way as an element without a region.
  if (DbFGetElemPropRegions(1, &elementId, &regionId) != 0 || regionId <= 0) return FLD_STS_NO_ORIENTATION;
  for (int w : kWords) {
    int materialId = 0;
    char text[32];
    const int st = DbGetPropValue(regionId, w, &materialId, kind, intValue, reals, text, cid, nodeId, fieldId);
    if (st == 0) {
      *word = w;
      return 0;
    }
    if (st != FA_STS_PROP_VALUE_MISSING) return st;
  }
  return FLD_STS_NO_ORIENTATION;
}

// Triads of a bar at n points (positions pos, tangents in column 1 of each
// 3 x 3 frame).
int fldBarTriads(int elementId, int n, const float* pos, const float* frames, float* triads) {
  int word = 0, kind = 0, intValue = 0, cid = 0, nodeId = 0, fieldId = 0;
  float reals[3] = {0.0f, 0.0f, 0.0f};
  if (int st = fldElemDefinition(elementId, &word, &kind, &intValue, reals, &cid, &nodeId, &fieldId)) return st;
  // The word matters here: the same kind under word 6 or 4101 takes the general path below, as
  // does a frame of a type other than 2 or 3.
  if (kind == kFldOrientKindFrameX && (word == 4127 || word == 4174)) {
    int label = 0, id = 0, type = 0;
    float origin[3], axes[9];
    // The frame is read by its label, so the stored value is converted first; the vector
    // transformation below takes the stored value itself.
    if (int st = DbFGetCoordFrameLabel(intValue, &label)) return st;
    if (int st = DbFGetCoordinateFrame(label, &id, &type, origin, axes)) return st;
    if (type == 2 || type == 3) {
      // The triad is evaluated at the first point, which does not exist when n is 0.
      if (n == 0) return 0;
      // The frame's own directions at the element's first point.
      float triad[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
      const int one = 1;
      // Each row starts as a local unit vector and is turned to global in place; row 1, (0, 1, 0),
      // becomes the frame's second direction at pos.
      for (int k = 0; k < 3; ++k)
        if (LBC_VEC_LOCAL_TO_GLOBAL(&intValue, &one, pos, triad + 3 * k) != 0) return FLD_STS_ELEM_AXES;
      for (int i = 0; i < n; ++i) std::copy(triad, triad + 9, triads + 9 * static_cast<std::size_t>(i));
      return 0;
    }
  }
  std::vector<float> vectors(3 * static_cast<std::size_t>(n), 0.0f);
  bool defined = false;
  if (int st = fldOrientVectors(kind, intValue, reals, cid, nodeId, fieldId, n, pos, vectors.data(), &defined))
    return st;
  if (!defined) return FLD_STS_NO_ORIENTATION;
  for (int i = 0; i < n; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    // One point whose vector is parallel to the tangent fails the whole element.
    if (!FldTriadFromAxis(frames + 9 * at, vectors.data() + 3 * at, triads + 9 * at)) return FLD_STS_ELEM_AXES;
  }
  return 0;
}

// Triads of an element at its points, with their positions.
int fldElemAxes(int elementId, int topology, const int* nodeIndex, const float* xyz, int n, const float* uvw,
                float* triads, float* positions) {
  // Must precede the allocation, where a negative n would turn into a huge unsigned size.
  if (n < 0) return FLD_STS_ELEM_AXES;
  int dimension = 0;
  if (int st = DbFGetElemDimens(topology, &dimension)) return st;
  std::vector<float> frames(9 * static_cast<std::size_t>(n), 0.0f);
  const int withFrames = 1;
  if (int st =
          EP_GET_ELEM_VECS(&topology, nullptr, nodeIndex, xyz, &n, uvw, nullptr, &withFrames, positions, frames.data()))
    return st;
  if (dimension == 1) return fldBarTriads(elementId, n, positions, frames.data(), triads);
  if (dimension != 2) return 0;
  for (int i = 0; i < n; ++i) {
    const float* f = frames.data() + 9 * static_cast<std::size_t>(i);
    // The first two columns of the frame are the in-plane vectors. Code 0 makes the mode and sign
    // arguments irrelevant.
    if (!FldShellTriad(f, f + 3, 0, 0, 1, triads + 9 * static_cast<std::size_t>(i))) return FLD_STS_ELEM_AXES;
  }
  return 0;
}

int fldElemAxesStatus(int st) { return st == 0 || st == FLD_STS_NO_ORIENTATION ? st : FLD_STS_ELEM_AXES; }

}  // namespace

bool FldShellTriad(const float x[3], const float y[3], int code, int mode, int sign, float triad[9]) {
  float* ex = triad;
  float* ey = triad + 3;
  float* ez = triad + 6;
  std::copy(x, x + 3, ex);
  // z is taken from the given x and y before x may be swapped or reversed, so mode and sign never
  // flip the normal.
  fldOrientCross(x, y, ez);
  if (MATH_VEC_CLEAN_UNIT(&kFldOrientUnitTol, ez) != 0) return false;
  // For x (1, 0, 0), y (0, 1, 0), mode 2 and sign -1, ex becomes (0, -1, 0) and ey, from z (0, 0,
  // 1), becomes (1, 0, 0).
  if (code != 0) {
    if (mode == 2) std::copy(y, y + 3, ex);
    if (sign == -1)
      for (int k = 0; k < 3; ++k) ex[k] = -ex[k];
  }
  fldOrientCross(ez, ex, ey);
  return MATH_VEC_CLEAN_UNIT(&kFldOrientUnitTol, ey) == 0;
}

int FLD_ELEM_AXES_FOR_LOADS(const int* ELEMID, const int* ETOP, const int* NODEIDX, const float* XYZ, const int* NPTS,
                            const float* UVW, float* TRIADS) {
  // Scratch for positions this entry does not return. The clamp keeps a negative count from sizing
  // it; fldElemAxes then rejects that count.
  std::vector<float> positions(3 * static_cast<std::size_t>(std::max(*NPTS, 0)));
  return fldElemAxesStatus(fldElemAxes(*ELEMID, *ETOP, NODEIDX, XYZ, *NPTS, UVW, TRIADS, positions.data()));
}

int FLD_ELEM_AXES_FOR_PLOTS(const int* MODE, const int* ELEMID, const int* ETOP, const int* NODEIDX, const float* XYZ,
                            const int* NPTS, const float* UVW, float* TRIADS, float* POS) {
  if (*MODE == 1)
    if (int st = fldElemAxes(*ELEMID, *ETOP, NODEIDX, XYZ, *NPTS, UVW, TRIADS, POS)) return fldElemAxesStatus(st);
  const int positionsOnly = 0;
  return fldElemAxesStatus(
      EP_GET_ELEM_VECS(ETOP, nullptr, NODEIDX, XYZ, NPTS, UVW, nullptr, &positionsOnly, POS, nullptr));
}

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

// Only the part of v across x counts: x (2, 0, 0) and v (1, 1, 0) give ex (1, 0, 0), ez (0, 0, 1)
// and ey (0, 1, 0), while v (3, 0, 0) leaves ez zero and returns false.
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
  // A failure marks all points, even ones already converted; only the first coordinate is
  // overwritten, so the other two must not be used.
  if (st != 0)
    for (int i = 0; i < *count; ++i) points[3 * static_cast<std::size_t>(i)] = FLD_PARAM_UNMAPPED;
  return st;
}
