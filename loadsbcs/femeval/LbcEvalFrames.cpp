// Evaluation frames on geometry.
#include "loadsbcs/femeval/LbcEvalFrames.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "db/dbinit/dbanalysis.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppmember.h"
#include "db/fa/region/appregion.h"
#include "db/geometry/geomtopo.h"
#include "fields/orient/fldorient.h"
#include "geom/build/surfclosure.h"
#include "geom/math/blobheader.h"
#include "loadsbcs/femeval/LbcElemData.h"
#include "loadsbcs/femeval/LbcEvalSupport.h"
#include "geom/eval/geocurve.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmsurface.h"
#include "geom/math/mathvec.h"
#include "utilities/memory/mempool.h"
#include "utilities/sys/stubs.h"

namespace {

constexpr float kFramesTangentTol = 1.0e-6f;
constexpr float kFramesSurfaceTol = 1.0e-10f;
constexpr int kFramesOrientationWord = 4;
// Answers of IN_OUT_ON_DBL that framesInsideTrim accepts besides 0.
constexpr int kFramesTrimBoundary = -10;
constexpr int kFramesTrimOutside = -20;
constexpr int kFramesDefaultAnalysisCode = 20;
constexpr int kFramesBeamElementType = 17;
constexpr int kFramesOneLocationMode = 2;
constexpr int kFramesKindCurve = 2;
constexpr int kFramesKindSurface = 3;
constexpr int kFramesKindSurfaceEdge = 149;
constexpr int kFramesKindSolidFace = 146;

// c must not overlap a or b, because its components are written while the inputs are still being
// read.
void framesCross(const float a[3], const float b[3], float c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// The curve's blob; false when it cannot be read.
bool framesReadCurve(int curveId, std::vector<std::int32_t>& blob) {
  // The size is used as a number of 32-bit words. A size of 0 counts as unreadable, and a failed
  // allocation becomes false so that no exception leaves the function.
  int size = 0, st = 0;
  SgmDbGetBlobSize(kFramesKindCurve, curveId, &size, &st);
  if (st != 0 || size <= 0) return false;
  try {
    blob.assign(static_cast<std::size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  SgmDbGetCurve(curveId, size, blob.data(), &st);
  return st == 0;
}

// The surface's blob; false when it cannot be read.
bool framesReadSurface(int surfaceId, std::vector<std::int32_t>& blob) {
  int size = 0, st = 0;
  SgmDbGetBlobSize(kFramesKindSurface, surfaceId, &size, &st);
  if (st != 0 || size <= 0) return false;
  try {
    blob.assign(static_cast<std::size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  SgmDbGetSurface(surfaceId, size, blob.data(), &st);
  return st == 0;
}

// (u, v) against the trimming loops of a trimmed surface, the parameters
// exchanged when the surface's orientation word is 1: inside, on the
// boundary and outside are accepted; a surface whose trimming cannot be
// classified here (CAD faces and composite trims among them) is not.
bool framesInsideTrim(const std::int32_t* blob, float u, float v) {
  // Callers ask only about trimmed surfaces; any other form is refused here.
  if (blob[0] != SGM_SURFACE_FORM_TRIMMED) return false;
  double a = u, b = v;
  // With the orientation word at 1, the point (0.2, 0.7) is tested as (0.7, 0.2). Only these
  // copies change, so the caller evaluates the surface at its own (u, v).
  if (blob[kFramesOrientationWord] == 1) std::swap(a, b);
  // Starts at a value that is not accepted, so the point is refused unless the routine sets
  // another code.
  int code = 1;
  IN_OUT_ON_DBL(blob, &a, &b, &code);
  return code == 0 || code == kFramesTrimBoundary || code == kFramesTrimOutside;
}

// e1 along u, e3 the normal, e2 = e3 x e1, each made unit.
bool framesFromSurface(const float* du, const float* normal, float* e) {
  // The cross product is taken before the lengths are made 1, which changes only the length of e2.
  // For du = (2, 0, 0) and normal (0, 0, 3) it is (0, 6, 0), which becomes (0, 1, 0).
  std::memcpy(e, du, 3 * sizeof(float));
  std::memcpy(e + 6, normal, 3 * sizeof(float));
  framesCross(e + 6, e, e + 3);
  for (int k = 0; k < 3; ++k)
    if (MATH_VEC_CLEAN_UNIT(&kFramesSurfaceTol, e + 3 * k) != 0) return false;
  return true;
}

// The pool blocks of the geometry read last.
struct FramesBlob {
  // Owns both pool blocks; an id of 0 means that none are held. The destructor frees them on every
  // way out of LBC_UNEVAL_GET_LOCS, its early error returns included.
  MemWordIndex pool = 0;
  MemWordIndex property = 0;
  int id = 0;
  void release() {
    MEM_FREE_REAL(&pool);
    MEM_FREE_REAL(&property);
    id = 0;
  }
  ~FramesBlob() { release(); }
};

}  // namespace

// The curve parameter is the first real of each location triple. The evaluation gives the point
// and, from real 3 on, the derivative, which is made unit here. One bad location fails the whole
// call, though points before it are already written.
int LBC_CURVE_POINTS(const int* curveId, const int* count, const float* locations, float* points, float* tangents) {
  std::vector<std::int32_t> blob;
  if (!framesReadCurve(*curveId, blob)) return LBC_STS_CURVE_FRAMES;
  for (int i = 0; i < *count; ++i) {
    float result[12];
    int st = 0;
    SgmCurveEvaluate(blob.data(), locations[3 * i], 1, result, &st);
    if (st != 0) return LBC_STS_CURVE_FRAMES;
    std::memcpy(points + 3 * i, result, 3 * sizeof(float));
    std::memcpy(tangents + 3 * i, result + 3, 3 * sizeof(float));
    if (MATH_VEC_CLEAN_UNIT(&kFramesTangentTol, tangents + 3 * i) != 0) return LBC_STS_CURVE_FRAMES;
  }
  return 0;
}

// The unit tangent gives the first axis, and the orientation vectors of the curve's region fix the
// other two. *count is both input and output.
int LBC_CURVE_FRAMES(const int* curveId, int* count, const float* locations, float* points, float* frames) {
  const int n = *count;
  if (n <= 0) return 0;
  std::vector<float> tangents, vectors;
  try {
    tangents.assign(3 * static_cast<std::size_t>(n), 0.0f);
    vectors.assign(3 * static_cast<std::size_t>(n), 0.0f);
  } catch (const std::bad_alloc&) {
    return LBC_STS_CURVE_FRAMES;
  }
  if (LBC_CURVE_POINTS(curveId, count, locations, points, tangents.data()) != 0) return LBC_STS_CURVE_FRAMES;
  int regionId = 0;
  // Orientation is kept by application region, so the curve's id has to lead to a region first; a
  // curve without one has no orientation to offer.
  if (dbLookupNoTransaction(FA_KIND_CURVE, *curveId, &regionId) != 0 || regionId == 0) return LBC_STS_NO_ORIENTATION;
  int kind = 0, defined = 0;
  const int st = FldRegionOrientVectors(regionId, n, points, vectors.data(), &kind, &defined);
  if (st == LBC_STS_NO_ORIENTATION) {
    // Neither word: the default frame of beams under the default analysis code.
    int code = 0, elementType = 0;
    if (DbFGetDefaultAnalysisCodeId(&code) != 0 || code != kFramesDefaultAnalysisCode ||
        DbGetPropDefnIdForRegion(regionId, &elementType) != 0 || elementType != kFramesBeamElementType)
      return LBC_STS_NO_ORIENTATION;
    // The third axis is fixed at (0, 0, -1) and the second is e1 x e3: a tangent of (1, 0, 0)
    // gives (0, 1, 0).
    for (int i = 0; i < n; ++i) {
      float* e = frames + 9 * i;
      std::memcpy(e, &tangents[3 * static_cast<std::size_t>(i)], 3 * sizeof(float));
      e[6] = 0.0f, e[7] = 0.0f, e[8] = -1.0f;
      framesCross(e, e + 6, e + 3);
    }
    return 0;
  }
  if (st != 0) return LBC_STS_CURVE_FRAMES;
  // Status 0 with *count 0 tells the caller that there was no failure but that no frames were
  // written.
  if (!defined) {
    *count = 0;
    return 0;
  }
  for (int i = 0; i < n; ++i) {
    // at counts three reals per location, so 3 * at counts the nine of a frame: location 2 reads
    // its vectors from real 6 and writes its frame from real 18.
    const std::size_t at = 3 * static_cast<std::size_t>(i);
    if (!FldTriadFromAxis(&tangents[at], &vectors[at], frames + 3 * at)) return LBC_STS_CURVE_FRAMES;
  }
  return 0;
}

int LBC_SURFACE_FRAMES(const int* surfaceId, const int* derivativeFlag, const int* count, const float* locations,
                       float* points, float* frames) {
  std::vector<std::int32_t> blob;
  if (!framesReadSurface(*surfaceId, blob)) return LBC_STS_SURFACE_FRAMES;
  const bool trimmed = SgmBlobIsTrimmed(blob.data()) == 1;
  // Any flag other than 1 asks for points alone, and frames is then left untouched.
  const int order = *derivativeFlag == 1 ? 1 : 0;
  for (int i = 0; i < *count; ++i) {
    const float u = locations[3 * i], v = locations[3 * i + 1];
    float result[12];
    int st = 0;
    SgmSurfaceEvaluate(blob.data(), u, v, order, result, &st);
    if (st != 0) return LBC_STS_SURFACE_FRAMES;
    // A location whose trimming cannot be classified fails the whole call, not just that location.
    if (trimmed && !framesInsideTrim(blob.data(), u, v)) return LBC_STS_SURFACE_FRAMES;
    std::memcpy(points + 3 * i, result, 3 * sizeof(float));
    // The result holds the point, then the normal from real 3 and the u derivative from real 6,
    // hence the order of the arguments.
    if (order == 1 && !framesFromSurface(result + 6, result + 3, frames + 9 * i)) return LBC_STS_SURFACE_FRAMES;
  }
  return 0;
}

int LBC_SURFACE_EDGE_FRAMES(const int* surfaceId, const int* curveId, const int*, const float*, float*, float*) {
  std::vector<std::int32_t> curve;
  if (!framesReadCurve(*curveId, curve)) return LBC_STS_SURFACE_FRAMES;
  // The sense of the edge comes from its use in the face's loops, a query
  // that answers non-zero in this system: no frame can be made.
  const int loops = 1;
  int loopData = 0, edgeIds = 0, senses = 0;
  SGM_PDES_DB_GET_EDGE_USE(surfaceId, &loops, &loops, &loopData, &edgeIds, &senses);
  return LBC_STS_SURFACE_FRAMES;
}

// Finds the face in the solid's list to learn its orientation there, takes the frames of the
// underlying surface, and turns them over when the solid uses the surface with orientation 1. A
// failure of the surface frames comes back as this function's own status.
int LBC_SOLID_FACE_FRAMES(const int* solidId, const int* faceId, const int* count, const float* locations,
                          float* points, float* frames) {
  int faces = 0;
  if (DbGetSolidFaceCount(*solidId, &faces) != 0 || faces <= 0) return LBC_STS_SOLID_FACE_FRAMES;
  std::vector<int> words;
  try {
    // One vector backs the three face lists, each `faces` entries long, and must outlive the list
    // that points into it.
    words.assign(3 * static_cast<std::size_t>(faces), 0);
  } catch (const std::bad_alloc&) {
    return LBC_STS_SOLID_FACE_FRAMES;
  }
  DbSolidFaceList list{*solidId, faces, words.data(), words.data() + faces, words.data() + 2 * faces};
  if (DbGetSolidFaceIds(&list) != 0) return LBC_STS_SOLID_FACE_FRAMES;
  int at = -1;
  for (int f = 0; f < faces && at < 0; ++f)
    if (list.surfaceIds[f] == *faceId) at = f;
  if (at < 0) return LBC_STS_SOLID_FACE_FRAMES;
  const bool against = list.orientations[at] == 1;
  const int one = 1;
  if (LBC_SURFACE_FRAMES(faceId, &one, count, locations, points, frames) != 0) return LBC_STS_SOLID_FACE_FRAMES;
  if (!against) return 0;
  // Negating e3 alone would make the frame left-handed, so e2 is rebuilt from the new e3 while e1
  // stays. Axes (1, 0, 0), (0, 1, 0), (0, 0, 1) become (1, 0, 0), (0, -1, 0), (0, 0, -1).
  for (int i = 0; i < *count; ++i) {
    float* e = frames + 9 * i;
    for (int c = 6; c < 9; ++c) e[c] = -e[c];
    framesCross(e + 6, e, e + 3);
    if (MATH_VEC_CLEAN_UNIT(&kFramesTangentTol, e + 3) != 0) return LBC_STS_SOLID_FACE_FRAMES;
  }
  return 0;
}

// Evaluates no point: it passes on whether the surface is closed in u and in v, and the status is
// always 0.
int LBC_TRIM_SURFACE_EVAL(const std::int32_t* record, int* flag1, int* flag2) {
  SGM_SURFACE_IS_CLOSED_UV(record, flag1, flag2);
  return 0;
}

// For each entity, its nodes are found, placed in the parameters of its geometry and reduced to
// one location or kept as one per node; the frame routine for the geometry kind then gives the
// axes there. Results are packed entity after entity. Target type 123 returns with frames and
// directions untouched, and any failure returns -1 with earlier entities already written.
int LBC_UNEVAL_GET_LOCS(const int* modeRecord, const int* targetType, const int* elementCount, const void*,
                        const int* entityIds, const int* faceEdge, const int* givenNodeCounts, const int* givenNodes,
                        const int* refPointCounts, const float* refPoints, const int* geometryKind,
                        const int* geometryIds, const int* subGeometryIds, float* frames, float* directions) {
  if (*targetType == 123) return 0;
  const int subCode = *targetType == 154 ? LBC_SUB_EDGE : *targetType == 153 ? LBC_SUB_FACE : LBC_SUB_ELEMENT;
  const bool oneLocation = modeRecord[0] == kFramesOneLocationMode;
  const int kind = *geometryKind;
  // These two kinds are named by a pair of ids. The parameters are found on the sub-geometry, the
  // edge's curve or the face's surface, while the frame routine receives both ids.
  const bool viaSub = kind == kFramesKindSurfaceEdge || kind == kFramesKindSolidFace;
  const int readKind = kind == kFramesKindSurfaceEdge ? kFramesKindCurve
                       : kind == kFramesKindSolidFace ? kFramesKindSurface
                                                      : kind;
  const bool onSurface = kind == kFramesKindSurface || kind == kFramesKindSolidFace;
  FramesBlob blob;
  bool project = false;
  // Running positions in the given nodes, the reference points and the output. Entities have
  // different counts, so each position has to advance for skipped entities too.
  long long givenAt = 0, refAt = 0, out = 0;
  for (int e = 0; e < *elementCount; ++e) {
    int count = 0;
    int nodes[LBC_ELEM_MAX_NODES];
    // Refuses a count larger than the fixed node array before the nodes are gathered into it.
    if (givenNodeCounts[e] > LBC_ELEM_MAX_NODES) return -1;
    if (LBC_ELEM_ENTITY_NODES(modeRecord, &entityIds[e], &subCode, &faceEdge[e], &givenNodeCounts[e],
                              givenNodes + givenAt, &count, nodes) != 0 ||
        count > LBC_ELEM_MAX_NODES)
      return -1;
    givenAt += givenNodeCounts[e];
    const long long refFirst = refAt;
    refAt += std::max(refPointCounts[e], 0);
    const int id = viaSub ? subGeometryIds[e] : geometryIds[e];
    // An entity without geometry keeps whatever the caller put in its output slots, but they are
    // still counted: with four nodes and one location per node, the next entity starts four slots
    // further on.
    if (id == 0) {
      out += oneLocation ? 1 : count;
      blob.release();
      continue;
    }
    // Neighbouring entities on the same geometry share one read, and project stays valid with it.
    // Ids 5, 5, 8 cause two reads; 5, 0, 5 also cause two, because the entity without geometry
    // releases the blocks.
    if (id != blob.id) {
      blob.release();
      if (LBC_GET_GEO_BLOB(&readKind, &id, &blob.pool, &blob.property) != 0) return -1;
      blob.id = id;
      // The mean of the nodes' (u, v) is no location on a surface closed in
      // u or v: such elements take the surface point nearest to their
      // reference point.
      project = false;
      // On a surface closed in u over 0 to 1, nodes at u = 0.95 and 0.05 lie close together, yet
      // their mean of 0.5 is on the far side.
      if (oneLocation && onSurface) {
        const std::int32_t* record = MemElementAddress(blob.pool);
        int closedU = 0, closedV = 0;
        LBC_TRIM_SURFACE_EVAL(record, &closedU, &closedV);
        project =
            record[GEOM_SURFACE_CLOSED_U] == 1 || record[GEOM_SURFACE_CLOSED_V] == 1 || closedU == 1 || closedV == 1;
      }
    }
    float uvw[LBC_ELEM_NATURAL_WORDS];
    if (LBC_NODE_UVW_ON_GEO(&readKind, &blob.pool, MemElementAddress(blob.pool), &count, nodes, uvw) != 0) return -1;
    float locations[LBC_ELEM_NATURAL_WORDS];
    int locationCount = count;
    // A closed surface without a reference point for the entity falls through to the mean below.
    if (project && refPointCounts[e] > 0) {
      float u = -1.0f, v = -1.0f, nearest[12];
      SGM_MDPTSGQ(refPoints + 3 * refFirst, MemElementAddress(blob.pool), &u, &v, nearest);
      locations[0] = u, locations[1] = v, locations[2] = 0.0f;
      locationCount = 1;
    } else if (oneLocation) {
      const int three = 3;
      LBC_POINTS_MEAN(uvw, &three, &count, locations);
      locationCount = 1;
    } else {
      std::memcpy(locations, uvw, sizeof(float) * 3 * static_cast<std::size_t>(count));
    }
    float points[LBC_ELEM_NATURAL_WORDS];
    float local[9 * LBC_ELEM_MAX_NODES];
    int st = 0;
    // Chooses the axis reported as direction: e2 on a curve, e2 reversed on a surface edge, and
    // the normal e3 on a surface or solid face.
    float sign = 1.0f;
    int vector = 1;  // e2
    const int one = 1;
    if (kind == kFramesKindCurve) {
      // locationCount is passed by address because the curve routine may set it to 0, and the
      // output loop below then writes nothing.
      st = LBC_CURVE_FRAMES(&geometryIds[e], &locationCount, locations, points, local);
    } else if (kind == kFramesKindSurfaceEdge) {
      sign = -1.0f;
      st = LBC_SURFACE_EDGE_FRAMES(&geometryIds[e], &subGeometryIds[e], &locationCount, locations, points, local);
    } else if (kind == kFramesKindSurface) {
      vector = 2;
      st = LBC_SURFACE_FRAMES(&geometryIds[e], &one, &locationCount, locations, points, local);
    } else if (kind == kFramesKindSolidFace) {
      vector = 2;
      st = LBC_SOLID_FACE_FRAMES(&geometryIds[e], &subGeometryIds[e], &locationCount, locations, points, local);
    } else {
      st = -1;
    }
    if (st != 0) return -1;
    for (int i = 0; i < locationCount; ++i, ++out) {
      const float* f = local + 9 * i;
      for (int r = 0; r < 3; ++r) {
        // The frame routines store one axis after another, while the output holds the axes as
        // columns. The three components of e2, local reals 3 to 5, go to entries 1, 4 and 7.
        for (int c = 0; c < 3; ++c) frames[9 * out + 3 * r + c] = f[3 * c + r];
        directions[3 * out + r] = sign * f[3 * vector + r];
      }
    }
  }
  return 0;
}
