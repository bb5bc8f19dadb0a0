// The face orientation check of parametric solids.
#include "sgm/sgmfaceorient.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomtopo.h"
#include "db/pref/dbpref.h"
#include "geom/build/surfaceforms.h"
#include "geom/eval/geosolid.h"
#include "geom/eval/geosurface.h"
#include "sgm/sgmbrepbody.h"
#include "sgm/sgmdb.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmface.h"
#include "sgm/sgmfacebody.h"
#include "sgm/sgmmodify.h"
#include "sgm/sgmproximity.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmsurfedge.h"
#include "sgm/sgmwrite.h"

namespace {

// The solid check returns these when a cube corner matches no vertex of the solid, or a cube edge
// none of its curves. Both are raised before the first face is compared, so nothing has been
// modified by then.
constexpr int kFoPointNotFound = 13000032;
constexpr int kFoCurveNotFound = 13000097;

// The parameter cube: corners, edges as corner pairs, and each side's
// corners and edges in the order of its surface's corners and edges.
constexpr int kCornerU[8] = {0, 0, 1, 1, 0, 0, 1, 1};
constexpr int kCornerV[8] = {0, 1, 1, 0, 0, 1, 1, 0};
constexpr int kCornerW[8] = {0, 0, 0, 0, 1, 1, 1, 1};
constexpr int kEdgeCorners[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6},
                                     {7, 6}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// Row m is the side where parameter m / 2 (u, v, w) equals m % 2: row 3 holds corners 1, 2, 6 and
// 5, all with v = 1. In each row, edge k of kSideEdges joins corners k and k + 1 (mod 4), so the
// two tables must change together; edge 8 of side 0 joins corners 0 and 4.
constexpr int kSideCorners[6][4] = {{0, 4, 5, 1}, {3, 7, 6, 2}, {0, 3, 7, 4}, {1, 2, 6, 5}, {0, 1, 2, 3}, {4, 5, 6, 7}};
constexpr int kSideEdges[6][4] = {{8, 4, 9, 0},  {11, 6, 10, 2}, {3, 11, 7, 8},
                                  {1, 10, 5, 9}, {0, 1, 2, 3},   {4, 5, 6, 7}};
// Cube edge -> (side, edge of that side) it is built from.
constexpr int kEdgeSource[12][2] = {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {5, 0}, {5, 1},
                                    {5, 2}, {5, 3}, {0, 0}, {0, 2}, {1, 2}, {1, 0}};
constexpr double kFaceCorner[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

bool foClosed(const int32_t* blob) { return blob[22] != 0 || blob[23] != 0; }

// The unit normal at (0.5, 0.5), moved up by 0.0001 while singular, at
// most `tries` evaluations: 0 found, 1 still singular, 38000451 a failure.
int foUnitNormal(const int32_t* blob, int tries, double p[3], double n[3]) {
  double u = 0.5, v = 0.5;
  // With three tries the points are 0.5, 0.5001 and 0.5002 in both parameters. Status 1 ends the
  // search at once, while another non-zero status or a zero-length normal moves on to the next
  // point.
  for (int k = 0; k < tries; ++k, u += 0.0001, v += 0.0001) {
    double r[21] = {};
    int st = 0;
    SrfevlDbl(blob, u, v, 1, r, &st);
    if (st == 1) return SGM_STS_SURFACE_EVAL;
    const double len = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
    if (st == 0 && len > 0) {
      // The position is in r[0..2] and the normal in r[3..5]; the normal is scaled here, so its
      // length does not matter.
      for (int i = 0; i < 3; ++i) p[i] = r[i], n[i] = r[3 + i] / len;
      return 0;
    }
  }
  return 1;
}

// The normal test: 0 and reversed set, 1 when every evaluation of the side
// was singular, or 38000451.
int foNormalReversed(const int32_t* side, const int32_t* stored, int tries, int* reversed) {
  *reversed = 0;
  double p[3], n[3];
  const int st = foUnitNormal(side, tries, p, n);
  if (st) return st;
  const float point[3] = {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
  float u = -1, v = -1, result[12] = {};
  // The side's point is projected onto the stored surface so that both normals are taken at about
  // the same place in space. Equal parameters would not do, as the two surfaces may be rotated
  // against each other.
  SGM_NEAREST_POINT_ON_SURFACE(point, stored, &u, &v, result);
  // The stored surface's normal at the parameters found.
  double r[21] = {};
  int est = 0;
  // The parameters are forced into 0..1 before evaluating: an untouched -1 becomes 0, and a NaN,
  // which std::clamp would let through, becomes 0.5.
  const double su = std::isfinite(u) ? std::clamp(static_cast<double>(u), 0.0, 1.0) : 0.5;
  const double sv = std::isfinite(v) ? std::clamp(static_cast<double>(v), 0.0, 1.0) : 0.5;
  SrfevlDbl(stored, su, sv, 1, r, &est);
  const double m = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
  if (est == 1 || !(m > 0)) return SGM_STS_SURFACE_EVAL;
  const double dot = (n[0] * r[3] + n[1] * r[4] + n[2] * r[5]) / m;
  *reversed = dot < 0 ? 1 : 0;
  return 0;
}

// The position i at which the cycle of `stored` (backwards, e3 e2 e1 e0,
// when reversed) started at i equals `side`; -1 when none.
int foCyclePosition(const int stored[4], const int side[4], int reversed) {
  // Stored {10, 11, 12, 13} against side {12, 13, 10, 11} gives 2 forwards. Reversed, the order is
  // {13, 12, 11, 10}, and side {12, 11, 10, 13} gives 1. When repeated ids match at several
  // positions, the lowest is returned.
  int order[4];
  for (int k = 0; k < 4; ++k) order[k] = reversed ? stored[3 - k] : stored[k];
  for (int i = 0; i < 4; ++i) {
    bool same = true;
    for (int k = 0; k < 4 && same; ++k) same = order[(i + k) % 4] == side[k];
    if (same) return i;
  }
  return -1;
}

// Turns a cycle position into the rotation passed to SgmFaceOrientCode. In a backward cycle 1
// becomes 3 and 3 becomes 1, while 0 and 2 stay; forward positions pass unchanged.
int foRotation(int i, int reversed) { return reversed && i > 0 ? 4 - i : i; }

// Squared lengths of the first derivatives at (u, v): 0 or 38000451.
int foDerivatives(const int32_t* blob, double u, double v, double* du2, double* dv2) {
  double r[21] = {};
  int st = 0;
  SrfevlDbl(blob, u, v, 1, r, &st);
  if (st == 1) return SGM_STS_SURFACE_EVAL;
  *du2 = r[6] * r[6] + r[7] * r[7] + r[8] * r[8];
  *dv2 = r[9] * r[9] + r[10] * r[10] + r[11] * r[11];
  return 0;
}

// The derivative method: the rotation whose stored corner has first
// derivatives matching the side's at (0, 0).
int foByDerivatives(const int32_t* side, const int32_t* stored, const int storedEdges[4], const int sideEdges[4],
                    int* code) {
  // R and S are the side's squared u and v derivative lengths at (0, 0); P and Q are the same for
  // the stored face at the matched corner.
  double R = 0, S = 0;
  if (foDerivatives(side, 0, 0, &R, &S)) return SGM_STS_SURFACE_EVAL;
  const int i = foCyclePosition(storedEdges, sideEdges, 0);
  if (i < 0) return SGM_STS_SURFACE_EVAL;
  double P = 0, Q = 0;
  if (foDerivatives(stored, kFaceCorner[i][0], kFaceCorner[i][1], &P, &Q)) return SGM_STS_SURFACE_EVAL;
  // Forward is accepted when P is nearer to R than to S, or Q nearer to S than to R. With R = 4, S
  // = 1 and P = 3.9 the first test reads 2.9 > 0.1 and passes.
  if (std::fabs(P - S) > std::fabs(P - R) || std::fabs(Q - R) > std::fabs(Q - S)) {
    *code = SgmFaceOrientCode(i, 0);
    return 0;
  }
  const int j = foCyclePosition(storedEdges, sideEdges, 1);
  if (j < 0) return SGM_STS_SURFACE_EVAL;
  if (foDerivatives(stored, kFaceCorner[j][0], kFaceCorner[j][1], &P, &Q)) return SGM_STS_SURFACE_EVAL;
  // Backward swaps the roles: Q nearer to R, or P nearer to S, is enough. The comparisons are
  // strict, so with R equal to S neither direction passes and the result is 38000451.
  if (std::fabs(Q - S) > std::fabs(Q - R) || std::fabs(P - R) > std::fabs(P - S)) {
    *code = SgmFaceOrientCode(foRotation(j, 1), 1);
    return 0;
  }
  return SGM_STS_SURFACE_EVAL;
}

}  // namespace

int SgmDbDetermineFaceOrient(int degenerateEdges, float /*tolerance*/, const int32_t* side, const int sideEdges[12],
                             int faceId, const int sideCorners[4], int* orientation) {
  *orientation = 0;
  int stored[4] = {0, 0, 0, 0};
  if (int st = SgmDbGetFaceVertexIds(faceId, stored)) return SGM_REPORT("status", st);
  const int32_t* face = nullptr;
  if (int st = DbGetSurfaceBlob(faceId, &face)) return SGM_REPORT("status", st);
  int storedEdges[4] = {0, 0, 0, 0}, loops[4] = {0, 0, 0, 0}, senses[4] = {0, 0, 0, 0};
  SgmFaceEdgeUses uses{faceId, 4, storedEdges, loops, senses};
  if (int st = SgmDbGetFaceEdgeUses(&uses)) return SGM_REPORT("status", st);
  const int sideEdgeIds[4] = {sideEdges[0], sideEdges[3], sideEdges[6], sideEdges[9]};
  const bool sideClosed = foClosed(side), storedClosed = foClosed(face);
  const int k = degenerateEdges;
  if (k >= 3) return 0;
  if (k == 2 || (k == 0 && sideClosed && !storedClosed))
    return foByDerivatives(side, face, storedEdges, sideEdgeIds, orientation);
  if (k == 0 && !sideClosed) {
    *orientation = SgmFaceOrientByVertices(sideCorners, stored);
    return 0;
  }
  int reversed = 0;
  // Both surfaces are closed by now, as an open side, and a closed side on an open face, have
  // returned above. The normals settle the direction first, and the vertex cycle then gives the
  // rotation.
  if (k == 0) {
    const int st = foNormalReversed(side, face, 3, &reversed);
    if (st == SGM_STS_SURFACE_EVAL) return st;
    if (st == 1) reversed = 0;
    const int i = foCyclePosition(stored, sideCorners, reversed);
    if (i >= 0) *orientation = SgmFaceOrientCode(foRotation(i, reversed), reversed);
    return 0;
  }
  // One collapsed edge: the normals decide, or the derivatives when the
  // side is singular twice and a third time.
  const int st = foNormalReversed(side, face, 3, &reversed);
  if (st == SGM_STS_SURFACE_EVAL) return st;
  if (st == 1) return foByDerivatives(side, face, storedEdges, sideEdgeIds, orientation);
  // Edge ids are matched here because the two ends of a collapsed edge can share one vertex id,
  // which would leave the corner cycle ambiguous.
  const int i = foCyclePosition(storedEdges, sideEdgeIds, reversed);
  if (i >= 0) *orientation = SgmFaceOrientCode(foRotation(i, reversed), reversed);
  return 0;
}

// Returns 0 when every code agrees or the solid's form is skipped, 1 when at least one code
// differed, even if fix has corrected it, and otherwise a status. Corners and sides are worked out
// before the cube edges, which need both, and all three before any face is compared.
int SgmUDbCheckSolidFaceOrientation(int32_t solid, int fix, int print) {
  const int32_t* blob = nullptr;
  if (int st = SgmUGetSolidBlobById(solid, &blob)) return st;
  if (blob[0] == 2002 || blob[0] == 2010 || blob[0] == 2011) return 0;
  float t = 0;
  if (DbFGetRealPref(SGM_GEO_TOL_PREF, &t) != 0) t = 0.005f;
  try {
    int faces[6] = {}, codes[6] = {}, seconds[6] = {};
    DbSolidFaceList list{solid, 6, faces, codes, seconds};
    if (int st = DbGetSolidFaceIds(&list)) return st;
    std::vector<int> edges, vertices;
    for (int m = 0; m < 6; ++m) {
      int ids[4] = {}, loops[4] = {}, senses[4] = {};
      SgmFaceEdgeUses uses{faces[m], 4, ids, loops, senses};
      if (int st = SgmDbGetFaceEdgeUses(&uses)) return st;
      edges.insert(edges.end(), ids, ids + 4);
      int v[4] = {};
      DbFaceVertexList fv{faces[m], 4, v};
      if (int st = DbGetFaceVertices(&fv)) return st;
      vertices.insert(vertices.end(), v, v + 4);
    }
    for (auto* ids : {&edges, &vertices}) {
      std::sort(ids->begin(), ids->end());
      ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
    }
    // Corners: the first solid vertex within 10 t of the solid's corner.
    int corner[8];
    for (int c = 0; c < 8; ++c) {
      float r[60] = {};
      int est = 0;
      SgmSolidEvaluate(blob, static_cast<float>(kCornerU[c]), static_cast<float>(kCornerV[c]),
                       static_cast<float>(kCornerW[c]), 0, r, &est);
      if (est == 1) return SGM_STS_SOLID_EVAL;
      int count = 0;
      if (int st = SgmUGetClosePoints(r, 10 * t, 1, 0, 0, &count, nullptr, nullptr)) return st;
      std::vector<int> near(static_cast<size_t>(std::max(count, 1)));
      std::vector<float> d(near.size());
      if (count > 0)
        if (int st = SgmUGetClosePoints(r, 10 * t, 0, 0, 1, &count, near.data(), d.data())) return st;
      corner[c] = 0;
      // Nearby points may belong to something else in the database, so a candidate counts only if
      // it is one of this solid's vertices. The search relies on the list having been sorted
      // above, and id 0 stands for not found.
      for (int k = 0; k < count && !corner[c]; ++k)
        if (std::binary_search(vertices.begin(), vertices.end(), near[static_cast<size_t>(k)]))
          corner[c] = near[static_cast<size_t>(k)];
      if (!corner[c]) return kFoPointNotFound;
    }
    // Sides from the solid's evaluations.
    std::vector<int32_t> sides[6];
    for (int m = 0; m < 6; ++m) {
      sides[m].assign(static_cast<size_t>(blob[1]) * 4 + 620, 0);
      const int direction = m / 2 + 1;
      const float value = static_cast<float>(m % 2);
      int st = 0;
      SURFACE_FROM_EVALUATIONS_B(blob, &direction, &value, sides[m].data(), &st);
      if (st) return SGM_STS_SOLID_EVAL;
    }
    // Edges: the solid's edge curve that coincides with each cube edge.
    int edgeId[12], edgeDegenerate[12];
    for (int e = 0; e < 12; ++e) {
      // Edge 9 is built from side 0, edge 2, and kSideEdges[0][2] is 9 again; the two tables must
      // keep agreeing in this way.
      const std::vector<int32_t>& side = sides[kEdgeSource[e][0]];
      std::vector<int32_t> curve(static_cast<size_t>(std::max(SgmForm110Words(side[1]), 64)), 0);
      SgmDbBuildSurfaceEdgeCurve(kEdgeSource[e][1], t, 1, side.data(), curve.data());
      const int pair[2] = {corner[kEdgeCorners[e][0]], corner[kEdgeCorners[e][1]]};
      float measure = 0;
      if (int st = SgmDbCheckDegenerate(2, t, curve.data(), nullptr, 2, pair, nullptr, &measure, &edgeDegenerate[e]))
        return st;
      int count = 0;
      if (int st = SgmUGetCloseCurves(curve.data(), pair[0], pair[1], t, 1, &count, nullptr, nullptr)) return st;
      std::vector<int> near(static_cast<size_t>(std::max(count, 1)));
      std::vector<float> d(near.size());
      if (count > 0)
        if (int st = SgmUGetCloseCurves(curve.data(), pair[0], pair[1], t, 0, &count, near.data(), d.data())) return st;
      edgeId[e] = 0;
      for (int k = 0; k < count && !edgeId[e]; ++k)
        if (std::binary_search(edges.begin(), edges.end(), near[static_cast<size_t>(k)]))
          edgeId[e] = near[static_cast<size_t>(k)];
      if (!edgeId[e]) return kFoCurveNotFound;
    }
    bool wrong = false;
    for (int m = 0; m < 6; ++m) {
      int sideEdges[12], sideCorners[4], degenerate = 0;
      for (int k = 0; k < 4; ++k) {
        const int e = kSideEdges[m][k];
        sideEdges[3 * k] = edgeId[e], sideEdges[3 * k + 1] = 1, sideEdges[3 * k + 2] = 0;
        degenerate += edgeDegenerate[e] != 0;
        sideCorners[k] = corner[kSideCorners[m][k]];
      }
      int code = 0;
      if (int st = SgmDbDetermineFaceOrient(degenerate, t, sides[m].data(), sideEdges, faces[m], sideCorners, &code))
        return st;
      if (code == codes[m]) continue;
      wrong = true;
      if (print)
        std::fprintf(
            stderr,
            "Solid id %d, face number %d with surface id %d has\n incorrect orientation %d which should be %d\n", solid,
            m + 1, faces[m], codes[m], code);
      if (fix) {
        codes[m] = code;
        // The six codes are written together, so codes[m] is replaced first. If two faces are
        // wrong there are two writes, and the second carries both corrections. An error on a later
        // face leaves the earlier writes in place.
        if (int st = SgmDbModifySolid(4, solid, 0, nullptr, 6, faces, codes, seconds)) {
          if (print) std::fprintf(stderr, "Unable to fix solid %d\n", solid);
          return st;
        }
      }
    }
    if (fix && wrong) std::fprintf(stderr, "Solid %d face orientations fixed.\n", solid);
    return wrong ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return SGM_STS_NO_MEMORY;
  }
}
