// Nodes and points on surfaces: projection onto the surface, a strict
// per-axis tolerance test, and for trimmed surfaces the classification of the
// projection's parameters with a second, inclusive test at the nearest point
// of the trim boundary.
#include <cmath>

#include "db/fem/node/dbnode.h"
#include "regions/eval/RegnNodeOnGeom.h"
#include "regions/util/RegnUtilities.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmsurface.h"
#include "utilities/memory/mem.h"
#include "utilities/memory/mempool.h"
#include "utilities/message/message.h"

namespace {

constexpr int kOnSurfNoSurface = 1111;
constexpr int kOnSurfNoNode = 3333;
constexpr int kOnSurfBadTolerance = 4444;
constexpr int kOnSurfNoMemory = 67001003;
constexpr int kOnSurfUnreadable = 1000716;
constexpr int kOnSurfNoneRead = 1000707;
constexpr int kOnSurfNodesUnreadable = 48000004;
constexpr int kOnSurfApplCode = 67000000;
constexpr int kOnSurfBoxNodes = 100;
constexpr int kOnSurfBoxSamples = 21;
constexpr int kOnSurfCadFace = 1010;
constexpr int kOnSurfOnBoundaryCode = -10;
constexpr double kOnSurfSquareTol = 0.0001;

// The blob, property record and node buffers of one call, freed on every
// way out.
struct OnSurfWork {
  int32_t* blob = nullptr;
  // A word index rather than a pointer, which is why it is released by address through
  // MEM_FREE_REAL and not through MemFree.
  MemWordIndex genSrf = 0;
  int* frames = nullptr;
  float* xyz = nullptr;
  ~OnSurfWork() {
    MemFree(REGN_MEM_APPL, blob, __FILE__, __LINE__);
    MEM_FREE_REAL(&genSrf);
    MemFree(REGN_MEM_APPL, frames, __FILE__, __LINE__);
    MemFree(REGN_MEM_APPL, xyz, __FILE__, __LINE__);
  }
};

void* onSurfAlloc(size_t bytes) { return MemAlloc(REGN_MEM_APPL, static_cast<unsigned>(bytes), __FILE__, __LINE__); }

int onSurfNoMemory() {
  MsgToFormC(kOnSurfNoMemory, 4, kOnSurfApplCode, nullptr, nullptr, 0, nullptr);
  return kOnSurfNoMemory;
}

int onSurfUnreadable(int surfaceId) {
  MsgToFormC(kOnSurfUnreadable, 2, kOnSurfApplCode, &surfaceId, nullptr, 0, nullptr);
  return kOnSurfUnreadable;
}

// Reads the surface's blob into work.blob: 0; 1000716 (shown) when its size
// or blob cannot be read; 67001003 (shown) when memory fails. sizeFailure
// receives 1 when the failure was the size.
int onSurfReadBlob(int surfaceId, OnSurfWork& work, int* sizeFailure) {
  *sizeFailure = 0;
  int size = 0, st = 0;
  SgmDbGetBlobSize(3, surfaceId, &size, &st);
  if (st != 0 || size < 1) {
    *sizeFailure = 1;
    return onSurfUnreadable(surfaceId);
  }
  // The size counts 32-bit words, not bytes. The blob belongs to work as soon as it is allocated,
  // so the failure returns below need no cleanup of their own.
  work.blob = static_cast<int32_t*>(onSurfAlloc(sizeof(int32_t) * static_cast<size_t>(size)));
  if (!work.blob) return onSurfNoMemory();
  SgmDbGetSurface(surfaceId, size, work.blob, &st);
  if (st != 0) return onSurfUnreadable(surfaceId);
  return 0;
}

// Subtracts in double and narrows only the difference, so large coordinates do not swamp a small
// deviation.
void onSurfDeviations(const double* point, const double* near, float* d) {
  for (int k = 0; k < 3; ++k) d[k] = static_cast<float>(std::fabs(near[k] - point[k]));
}

// A deviation equal to the tolerance fails here but passes onSurfWithin. This one judges the
// projection, the inclusive one the trim boundary point.
bool onSurfStrictlyWithin(float tolerance, const float* d) {
  return tolerance > d[0] && tolerance > d[1] && tolerance > d[2];
}

bool onSurfWithin(float tolerance, const float* d) {
  return tolerance >= d[0] && tolerance >= d[1] && tolerance >= d[2];
}

// The trim boundary's nearest point to (u, v) evaluated on the surface into
// result; false when the evaluation fails.
bool onSurfBoundaryPoint(const int32_t* blob, double u, double v, double* result) {
  double uo = 0.0, vo = 0.0, boundaryParameter = 0.0;
  int loop = 0, segment = 0;
  CLOSEST_POINT_TO_BOUNDARY_SHIM(blob, u, v, &uo, &vo, &boundaryParameter, &loop, &segment);
  int st = 0;
  // The boundary search gives only parameters, so the surface is evaluated there to get a point in
  // space. That overwrites the caller's projection; result needs room for
  // SGM_SURFACE_RESULT_DOUBLES values, the first three being the point.
  SrfevlDbl(blob, uo, vo, 1, result, &st);
  return st == 0;
}

// Maps 0 to inside, -10 to on the boundary, and every other code to outside.
int onSurfClassCode(int code) { return code == 0 ? 0 : (code == kOnSurfOnBoundaryCode ? 1 : -1); }

}  // namespace

void RegnPointOnSurfaceCheck(const int32_t* blob, double u, double v, MemWordIndex /*genSrf*/, int* result) {
  if (SgmBlobIsTrimmed(blob)) {
    if (blob[0] == kOnSurfCadFace) {
      // The loops of a CAD face live in the solid modeller.
      SgmClassifyUvOnSurface(blob, u, v, result);
      return;
    }
    int code = 0;
    IN_OUT_ON_DBL_SHIM(blob, u, v, &code);
    *result = onSurfClassCode(code);
    return;
  }
  // Outside is ruled out first, so the next test only has to find the band around the edges. With
  // v = 0.5, u = 1.0002 gives -1, u = 1.00005 and u = 0.00005 give 1, and u = 0.5 gives 0.
  if (u < -kOnSurfSquareTol || u > 1.0 + kOnSurfSquareTol || v < -kOnSurfSquareTol || v > 1.0 + kOnSurfSquareTol)
    *result = -1;
  else if (u <= kOnSurfSquareTol || u >= 1.0 - kOnSurfSquareTol || v <= kOnSurfSquareTol || v >= 1.0 - kOnSurfSquareTol)
    *result = 1;
  else
    *result = 0;
}

// Each node is projected onto the surface, tested against the tolerance and, on a trimmed surface,
// classified by the projection's u and v. A projection outside the trim gets a second chance at
// the nearest boundary point.
int RegnNodeOnSurface(float tolerance, int surfaceCount, const int* surfaceIds, int nodeCount, const int* nodeIds,
                      int* acceptedCount, int* acceptedIds, float searchDistance, int* searchCount,
                      float* maxDeviation) {
  *acceptedCount = 0;
  *searchCount = 0;
  *maxDeviation = 0.0f;
  if (surfaceCount <= 0) return kOnSurfNoSurface;
  if (nodeCount <= 0) return kOnSurfNoNode;
  if (tolerance <= 0.0f) return kOnSurfBadTolerance;

  OnSurfWork work;
  int sizeFailure = 0;
  if (const int st = onSurfReadBlob(surfaceIds[0], work, &sizeFailure)) {
    // An unreadable size ends as 1000707 with a second message; a blob that fails to read after
    // its size was found keeps 1000716.
    if (!sizeFailure) return st;
    const char* invalid = "invalid";
    MsgToFormC(kOnSurfNoneRead, 2, kOnSurfApplCode, nullptr, nullptr, 1, &invalid);
    return kOnSurfNoneRead;
  }
  int st = 0;
  // The property record is built from the blob and is handed to every projection below, so it must
  // come after the read and before the node loop.
  SgmGenSrfPrp(work.blob, &work.genSrf, &st);
  if (st != 0) return onSurfUnreadable(surfaceIds[0]);
  const int trimmed = SgmBlobIsTrimmed(work.blob);

  const size_t nodes = static_cast<size_t>(nodeCount);
  work.frames = static_cast<int*>(onSurfAlloc(sizeof(int) * 2 * nodes));
  work.xyz = static_cast<float*>(onSurfAlloc(sizeof(float) * 3 * nodes));
  if (!work.frames || !work.xyz) return onSurfNoMemory();
  if (DbFGetNodes(nodeCount, nodeIds, work.frames, work.frames + nodes, work.xyz) != 0) {
    MsgToFormC(kOnSurfNodesUnreadable, 1, kOnSurfApplCode, nullptr, nullptr, 0, nullptr);
    return kOnSurfNodesUnreadable;
  }
  // The box costs a 21 by 21 sampling of the surface, so it is made only for larger sets: 99 nodes
  // are all projected, 100 are screened first.
  const bool boxed = nodeCount >= kOnSurfBoxNodes;
  float box[6] = {};
  if (boxed) SgmBoxsrf2(work.blob, kOnSurfBoxSamples, kOnSurfBoxSamples, box);

  int accepted = 0, searched = 0;
  float largest = 0.0f;
  double result[SGM_SURFACE_RESULT_DOUBLES];
  for (int n = 0; n < nodeCount; ++n) {
    const float* p = work.xyz + 3 * n;
    if (boxed && (box[0] > p[0] || box[3] < p[0] || box[1] > p[1] || box[4] < p[1] || box[2] > p[2] || box[5] < p[2]))
      continue;
    const double point[3] = {p[0], p[1], p[2]};
    double u = -1.0, v = -1.0;
    SgmPointProjectToSurface(point, work.blob, work.genSrf, &u, &v, result);
    float d[3];
    onSurfDeviations(point, result, d);
    // Counted before the tolerance and trim tests, so a node over a hole in the surface can raise
    // searched without being accepted.
    if (searchDistance > d[0] && searchDistance > d[1] && searchDistance > d[2]) ++searched;
    if (!onSurfStrictlyWithin(tolerance, d)) continue;
    if (trimmed) {
      int cls = 0;
      RegnPointOnSurfaceCheck(work.blob, u, v, work.genSrf, &cls);
      // The projection ignores the trim. A node lying in a hole, 0.003 from its edge along one
      // axis, has deviation 0 here but class -1; measured again at the boundary it has 0.003 and
      // passes a tolerance of 0.005.
      if (cls == -1) {
        if (!onSurfBoundaryPoint(work.blob, u, v, result)) continue;
        onSurfDeviations(point, result, d);
        if (!onSurfWithin(tolerance, d)) continue;
      }
    }
    acceptedIds[accepted++] = nodeIds[n];
    // d holds the deviations of the test that decided: from the boundary point if that was used,
    // otherwise from the projection.
    float m = d[0];
    if (d[1] > m) m = d[1];
    if (d[2] > m) m = d[2];
    if (largest < m) largest = m;
  }
  *acceptedCount = accepted;
  *searchCount = searched;
  *maxDeviation = largest;
  return 0;
}

// Works like RegnNodeOnSurface but on bare coordinates, without a box or a property record, and
// reports per point instead of collecting ids. The two argument checks return before flags is
// touched; after a failed read the flags are all 0 and nearest is unwritten.
int RegnPointOnSurface(float tolerance, int surfaceId, int pointCount, const float* points, float* nearest,
                       int* flags) {
  if (pointCount <= 0) return kOnSurfNoNode;
  if (tolerance <= 0.0f) return kOnSurfBadTolerance;
  for (int i = 0; i < pointCount; ++i) flags[i] = 0;
  OnSurfWork work;
  int sizeFailure = 0;
  if (const int st = onSurfReadBlob(surfaceId, work, &sizeFailure)) return st;
  const int trimmed = SgmBlobIsTrimmed(work.blob);
  double result[SGM_SURFACE_RESULT_DOUBLES];
  for (int i = 0; i < pointCount; ++i) {
    const double point[3] = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
    double u = -1.0, v = -1.0;
    MDPTSF_KERNEL_E10_SHIM(point, work.blob, &u, &v, result);
    float* near = nearest + 3 * i;
    // Stored before any test, so rejected points also get their nearest point.
    for (int k = 0; k < 3; ++k) near[k] = static_cast<float>(result[k]);
    float d[3];
    onSurfDeviations(point, result, d);
    if (!onSurfStrictlyWithin(tolerance, d)) continue;
    if (!trimmed) {
      flags[i] = 1;
      continue;
    }
    int cls = 0;
    // Every trimmed surface goes to SgmClassifyUvOnSurface here, not only those whose first blob
    // word is 1010 as in RegnPointOnSurfaceCheck.
    SgmClassifyUvOnSurface(work.blob, u, v, &cls);
    if (cls != -1) {
      flags[i] = 1;
      continue;
    }
    // If the evaluation fails, the flag stays 0 and nearest keeps the untrimmed projection stored
    // above.
    if (!onSurfBoundaryPoint(work.blob, u, v, result)) continue;
    // Outside the trim the boundary point replaces the projection, even when the inclusive test
    // then rejects it.
    for (int k = 0; k < 3; ++k) near[k] = static_cast<float>(result[k]);
    onSurfDeviations(point, result, d);
    if (onSurfWithin(tolerance, d)) flags[i] = 1;
  }
  return 0;
}

int RegnPointOnSurfaceEntry(float tolerance, int surfaceId, int pointCount, const float* points, float* nearest,
                            int* flags) {
  return RegnPointOnSurface(tolerance, surfaceId, pointCount, points, nearest, flags);
}
