/*
 * Evaluates element geometry and stored curves, surfaces and solids at parametric points, and
 * turns points or direction vectors from one description into another. Element work goes through a
 * FemElemMap built from the element's nodes. Stored geometry is first read as a blob into an
 * integer vector, whose data is then handed to the evaluators. Inversion works in place: a point's
 * coordinates are overwritten by its parameters, so a caller that still needs them must copy them
 * first.
 */
#include "elementprops/EpFrameNumerics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "db/fem/coord/dbframevec.h"
#include "db/fem/elem/elemtopcache.h"
#include "fem/elemmap.h"
#include "geom/eval/geocurve.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmdbread.h"
#include "geom/eval/geosolid.h"
#include "sgm/sgmsurface.h"
#include "utilities/memory/mempool.h"
#include "geom/math/mathvec.h"
#include "utilities/strings/utltime.h"

namespace {

// Tolerance handed to the normalisation of frame columns and curve tangents; the orientation
// routine takes its caller's tolerance instead.
constexpr float kFrameUnitTol = 1e-6f;

// Sum of absolute components, a cheap length measure without a square root: (3, -4, 0) gives 7
// where the Euclidean length is 5.
float frameNumL1(const float* v) { return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]); }

// The inputs are copied first, so c may share storage with a or b.
void frameNumCross(const float* a, const float* b, float* c) {
  const int one = 1;
  const float ab[3] = {a[0], a[1], a[2]}, bb[3] = {b[0], b[1], b[2]};
  MATH_VEC_CROSS_N(&one, ab, bb, c);
}

// Point and first derivatives of the map at (u, v, w), in single precision.
void frameNumEval(const FemElemMap& map, float u, float v, float w, float* pos, float* d) {
  const double at[3] = {u, v, w};
  double x[3], dd[3][3];
  FemElemMapEval(map, at, x, dd);
  for (int c = 0; c < 3; ++c) {
    pos[c] = static_cast<float>(x[c]);
    // Direction k fills three consecutive floats, so d + 3 is the derivative along v; k = 1, c = 2
    // lands in d[5].
    for (int k = 0; k < 3; ++k) d[3 * k + c] = static_cast<float>(dd[k][c]);
  }
}

constexpr int kFrameKindCurve = 2;
constexpr int kFrameKindSurface = 3;
constexpr int kFrameKindSolid = 4;
// CHECK value that turns the distance test on; with other values a point far from the entity still
// gets its nearest parameters.
constexpr int kFrameCheckOnEntity = 3;

// The stored curve's, surface's or solid's blob copied into record: 0, the
// read's status, or 30001401 when the buffer cannot be had.
int frameNumReadBlob(int kind, int id, std::vector<int32_t>* record) {
  int size = 0, status = 0;
  // The size must be known before the buffer can be made, hence two database calls with a status
  // each.
  SGM_DB_GET_BLOB_SIZE(&kind, &id, &size, &status);
  if (status != 0) return status;
  try {
    record->assign(static_cast<std::size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    return EP_STS_GEOM_NO_MEMORY;
  }
  // Every kind other than curve and surface falls through to the solid reader, so callers must
  // have filtered the kind already.
  if (kind == kFrameKindCurve)
    SGM_DB_GET_CURVE(&id, &size, record->data(), &status);
  else if (kind == kFrameKindSurface)
    SGM_DB_GET_SURFACE(&id, &size, record->data(), &status);
  else
    SGM_DB_GET_SOLID(&id, &size, record->data(), &status);
  return status;
}

int frameNumReadCurve(int id, std::vector<int32_t>* record) { return frameNumReadBlob(kFrameKindCurve, id, record); }

// Parameters (u, v, -1) of points on the stored surface id: the nearest
// point within its trimming, found from the surface's property record, then
// the surface evaluated there.
int frameNumSurfaceParams(int id, int check, int npts, float* pts) {
  std::vector<int32_t> record;
  int status = frameNumReadBlob(kFrameKindSurface, id, &record);
  if (status != 0) return status;
  MemWordIndex handle = 0;
  // The property record behind handle is built once and used by the nearest-point search of every
  // point, so it may be released only after the loop.
  SgmGenSrfPrp(record.data(), &handle, &status);
  if (status != 0) return status;
  float tol = SGM_GEO_TOL_DEFAULT;
  // The default is assigned again because a failed call may have left something else in tol.
  if (SgmGetGeoTol(&tol) != 0) tol = SGM_GEO_TOL_DEFAULT;
  for (int i = 0; i < npts; ++i) {
    float* p = pts + 3 * static_cast<std::size_t>(i);
    float params[3] = {-1.0f, -1.0f, -1.0f}, near[12], at[3];
    SGM_MDPTSGX(p, record.data(), &handle, &params[0], &params[1], near);
    const int order = 0;
    SGM_SURFACE_EVALUATE(record.data(), &params[0], &params[1], &order, at, &status);
    // On a failed evaluation only the first value is replaced; y and z of the input point stay as
    // they were.
    if (status > 0) {
      p[0] = EP_GEO_PARAM_FAILED;
      continue;
    }
    // A point off the entity loses only u: it ends as (-12345.6, v, -1), unlike a failed
    // evaluation, which leaves the old y and z.
    if (check == kFrameCheckOnEntity && !POINTS_EQUAL_TOL(p, at, &tol)) params[0] = EP_GEO_PARAM_FAILED;
    std::copy(params, params + 3, p);
  }
  MEM_FREE_REAL(&handle);
  return 0;
}

// Parameters (u, v, w) of points in the stored solid id: its inverse map,
// then the solid evaluated there.
int frameNumSolidParams(int id, int check, int npts, float* pts) {
  std::vector<int32_t> record;
  int status = frameNumReadBlob(kFrameKindSolid, id, &record);
  if (status != 0) return status;
  float tol = SGM_GEO_TOL_DEFAULT;
  if (SgmGetGeoTol(&tol) != 0) tol = SGM_GEO_TOL_DEFAULT;
  for (int i = 0; i < npts; ++i) {
    float* p = pts + 3 * static_cast<std::size_t>(i);
    float params[3] = {-1.0f, -1.0f, -1.0f}, near[3];
    SOLID_XYZ_TO_UVW(p, record.data(), &params[0], &params[1], &params[2], near);
    double at[SGM_SOLID_RESULT_DOUBLES];
    SolevlDbl(record.data(), params[0], params[1], params[2], 0, at, &status);
    if (status > 0) {
      p[0] = EP_GEO_PARAM_FAILED;
      // Cleared so that this point's failure is not taken for one of the next point.
      status = 0;
      continue;
    }
    // Narrowed to single precision because the comparison takes the input point's own type.
    const float atf[3] = {static_cast<float>(at[0]), static_cast<float>(at[1]), static_cast<float>(at[2])};
    if (check == kFrameCheckOnEntity && !POINTS_EQUAL_TOL(p, atf, &tol)) params[0] = EP_GEO_PARAM_FAILED;
    std::copy(params, params + 3, p);
  }
  return 0;
}

}  // namespace

int EP_GET_ORIENT_VECTOR(const int* N, const int* KIND, const int* CID, const float* XYZ, const float* TOL, float* VEC,
                         float* OUT, int* DEFINED, int* PERPOINT) {
  if (*KIND == 9) {
    *DEFINED = 1;
    VEC[0] = 1.0f, VEC[1] = 0.0f, VEC[2] = 0.0f;
    *PERPOINT = 1;
    // Each point gets its own copy of VEC, which the conversion then turns in place using that
    // point's position.
    for (int i = 0; i < *N; ++i) std::copy(VEC, VEC + 3, OUT + 3 * static_cast<std::size_t>(i));
    return LBC_VEC_LOCAL_TO_GLOBAL(CID, N, XYZ, OUT);
  }
  if (*KIND != 2) return 0;
  *DEFINED = 1;
  // PERPOINT and OUT are left untouched on this path, so a caller that reads PERPOINT must have
  // cleared it beforehand.
  if (*CID <= 0) return MATH_VEC_CLEAN_UNIT(TOL, VEC);
  *PERPOINT = 1;
  for (int i = 0; i < *N; ++i) std::copy(VEC, VEC + 3, OUT + 3 * static_cast<std::size_t>(i));
  return LBC_VEC_LOCAL_TO_GLOBAL(CID, N, XYZ, OUT);
}

// One map is built for the element and evaluated at each point. Surface frames are repaired and
// normalised on the spot. Solid frames wait for a second pass, because the point that lends its
// frame may come after the one that needs it.
int EP_GET_ELEM_VECS(const int* ETOP, const void*, const int* NODEIDX, const float* XYZ, const int* NPTS,
                     const float* UVW, const void*, const int* MODE, float* POS, float* FRAMES) {
  int nodeCount = 0;
  // The upper limit protects the fixed arrays below, which hold FEM_ELEM_MAP_MAX_GRID nodes.
  if (DbFGetElemTopNNodes(*ETOP, &nodeCount) != 0 || nodeCount <= 0 || nodeCount > FEM_ELEM_MAP_MAX_GRID)
    return EP_STS_ELEM_PATCH;
  double xyz[3 * FEM_ELEM_MAP_MAX_GRID];
  int present[FEM_ELEM_MAP_MAX_GRID];
  for (int k = 0; k < nodeCount; ++k) {
    // Node indices count from 1, so index 4 reads XYZ[9] to XYZ[11]. Zero or less marks an absent
    // node, which gets zero coordinates and present = 0.
    const int at = NODEIDX[k];
    present[k] = at > 0 ? 1 : 0;
    for (int c = 0; c < 3; ++c) xyz[3 * k + c] = at > 0 ? XYZ[3 * static_cast<std::size_t>(at - 1) + c] : 0.0;
  }
  FemElemMap map;
  if (FemElemMapBuildTopology(*ETOP, nodeCount, xyz, present, &map) != 0 || (map.dimension > 0 && map.order < 2))
    return EP_STS_ELEM_PATCH;
  const int pdim = map.dimension;
  const bool frames = *MODE == 1;
  float tol = 0.0f;
  if (frames) {
    // The extent is taken over the first 2, 4 or 8 grid points for a curve, surface or solid.
    const int corners = pdim > 0 ? 1 << pdim : 1;
    for (int c = 0; c < 3; ++c) {
      double lo = map.grid[0][c], hi = lo;
      for (int g = 1; g < corners; ++g) lo = std::min(lo, map.grid[g][c]), hi = std::max(hi, map.grid[g][c]);
      tol = std::max(tol, static_cast<float>(hi - lo));
    }
    // Scales the threshold with the element: a largest extent of 2 gives 0.001, below which a
    // derivative counts as collapsed.
    tol *= 0.0005f;
  }
  const int npts = *NPTS;
  std::vector<char> good(frames && pdim == 3 ? static_cast<std::size_t>(std::max(npts, 0)) : 0);
  int lastGood = -1;
  for (int i = 0; i < npts; ++i) {
    const float* uvw = UVW + 3 * static_cast<std::size_t>(i);
    float* pos = POS + 3 * static_cast<std::size_t>(i);
    float d[9];
    frameNumEval(map, uvw[0], uvw[1], uvw[2], pos, d);
    // Without frames FRAMES is not touched, so it need not point anywhere.
    if (!frames) continue;
    float* f = FRAMES + 9 * static_cast<std::size_t>(i);
    std::copy(d, d + 9, f);
    if (pdim == 3) {
      if (frameNumL1(f) >= tol && frameNumL1(f + 3) >= tol && frameNumL1(f + 6) >= tol) {
        good[static_cast<std::size_t>(i)] = 1;
        lastGood = i;
      }
      continue;
    }
    // Curves keep the raw derivatives; repair and normalisation below are for surfaces.
    if (pdim != 2) continue;
    float scratch[3], other[9];
    if (frameNumL1(f) < tol) {
      // Collapsed first direction: the derivative along v from the opposite edge.
      const bool atZero = uvw[0] == 0.0f;
      // Only u exactly 0 looks to the edge u = 1; any other u, such as 0.5, takes the derivative
      // at u = 0 and negates it. A near-zero column left in place would make the cross product
      // vanish.
      frameNumEval(map, atZero ? 1.0f : 0.0f, uvw[1], uvw[2], scratch, other);
      const float sign = atZero ? 1.0f : -1.0f;
      for (int c = 0; c < 3; ++c) f[c] = sign * other[3 + c];
    } else if (frameNumL1(f + 3) < tol) {
      // The same exchange for a collapsed second direction, with the signs the other way round. At
      // most one of the two directions is replaced here.
      const bool atZero = uvw[1] == 0.0f;
      frameNumEval(map, uvw[0], atZero ? 1.0f : 0.0f, uvw[2], scratch, other);
      const float sign = atZero ? -1.0f : 1.0f;
      for (int c = 0; c < 3; ++c) f[3 + c] = sign * other[c];
    }
    frameNumCross(f, f + 3, f + 6);
    // The two directions are still parallel or too short, so the whole frame comes from the
    // element's centre. The position already written to POS stays, as the centre's position goes
    // to scratch.
    if (frameNumL1(f + 6) < tol) {
      frameNumEval(map, 0.5f, 0.5f, 0.0f, scratch, other);
      std::copy(other, other + 6, f);
      frameNumCross(f, f + 3, f + 6);
    }
    // Normalising comes last because the tests above compare unscaled lengths with tol.
    for (int k = 0; k < 3; ++k) MATH_VEC_CLEAN_UNIT(&kFrameUnitTol, f + 3 * k);
  }
  if (frames && pdim == 3 && npts > 0) {
    // POS is already filled when this status is returned.
    if (lastGood < 0) return EP_STS_ELEM_PATCH;
    // The lender is the last usable point in input order, not the nearest one.
    const float* from = FRAMES + 9 * static_cast<std::size_t>(lastGood);
    for (int i = 0; i < npts; ++i)
      if (!good[static_cast<std::size_t>(i)]) std::copy(from, from + 9, FRAMES + 9 * static_cast<std::size_t>(i));
  }
  return 0;
}

int GEO_POINTS_TO_PARAMS(const int* GEOID, const int* KIND, const int* CHECK, const int* NPTS, float* PTS) {
  if (*KIND == kFrameKindSurface) return frameNumSurfaceParams(*GEOID, *CHECK, *NPTS, PTS);
  if (*KIND == kFrameKindSolid) return frameNumSolidParams(*GEOID, *CHECK, *NPTS, PTS);
  // Unknown kinds are turned away before anything is read, leaving PTS unchanged.
  if (*KIND != kFrameKindCurve) return SGM_STS_NO_BLOB;
  std::vector<int32_t> record;
  if (int st = frameNumReadCurve(*GEOID, &record)) return st;
  float tol = SGM_GEO_TOL_DEFAULT;
  if (SgmGetGeoTol(&tol) != 0) tol = SGM_GEO_TOL_DEFAULT;
  for (int i = 0; i < *NPTS; ++i) {
    float* p = PTS + 3 * static_cast<std::size_t>(i);
    float params[3] = {-1.0f, -1.0f, -1.0f}, near[3], at[12];
    SGM_NEAREST_POINT_ON_CURVE(p, record.data(), &params[0], near);
    // Declared inside the loop, so each point starts with a clean status.
    int status = 0;
    const int order = 0;
    SGM_CURVE_EVALUATE(record.data(), &params[0], &order, at, &status);
    if (status > 0) {
      p[0] = EP_GEO_PARAM_FAILED;
      continue;
    }
    if (*CHECK == kFrameCheckOnEntity && !POINTS_EQUAL_TOL(p, at, &tol)) params[0] = EP_GEO_PARAM_FAILED;
    std::copy(params, params + 3, p);
  }
  return 0;
}

int CURVE_SAMPLE_TANGENTS(const int* CURVEID, const int* NSEG, int* NOUT, float* PARAMS, float* POINTS,
                          float* TANGENTS) {
  std::vector<int32_t> record;
  const int st = frameNumReadCurve(*CURVEID, &record);
  // Lack of memory keeps its own status, while other read failures become EP_STS_CURVE_EVAL. NOUT
  // is not written on either return.
  if (st == EP_STS_GEOM_NO_MEMORY) return st;
  if (st != 0 || *NSEG < 0) return EP_STS_CURVE_EVAL;
  *NOUT = *NSEG + 2;
  // NSEG = 3 gives 4 steps and five samples at t = 0, 0.25, 0.5, 0.75 and 1; dividing equal floats
  // makes the last t exactly 1.
  const float steps = static_cast<float>(*NSEG + 1);
  for (int i = 0; i <= *NSEG + 1; ++i) {
    const float t = static_cast<float>(i) / steps;
    const std::size_t at = 3 * static_cast<std::size_t>(i);
    // The parameter takes the first of three floats per sample; the other two are left as they
    // are.
    PARAMS[at] = t;
    float r[12];
    int status = 0;
    const int order = 1;
    SGM_CURVE_EVALUATE(record.data(), &t, &order, r, &status);
    // Any nonzero status stops the sampling, whereas the inversions above give up on a point only
    // for a positive one.
    if (status != 0) {
      *NOUT = i;
      return EP_STS_CURVE_EVAL;
    }
    std::copy(r, r + 3, POINTS + at);
    std::copy(r + 3, r + 6, TANGENTS + at);
    MATH_VEC_CLEAN_UNIT(&kFrameUnitTol, TANGENTS + at);
  }
  return 0;
}
