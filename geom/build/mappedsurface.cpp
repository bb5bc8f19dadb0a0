/*
 * Builds a surface blob that wraps a base surface in a record mapping the unit square into the
 * base's parameters. Four sides of Hermite segments come in. If they form a parameter rectangle on
 * a base that is neither turned nor of form 1010, the result is a copy of the base with narrowed
 * ranges; otherwise the sides become a Coons record, the mapped blob is built from it and its edge
 * normals are checked. The mapped entries share one routine and differ by entry kind and area
 * pointer. Record and base copy must both be in place before closure or normals are evaluated.
 */
#include "geom/build/mappedsurface.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/surfclosure.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocubicseg.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfmapped.h"
#include "geom/math/blobheader.h"
#include "geom/math/coons.h"
#include "geom/math/placement.h"
#include "geom/math/uvchain.h"

namespace {

// The body's word number is one-based; this is its array index.
constexpr int kSurfaceBody = GEOM_SURFACE_BODY - 1;
constexpr int kCadFace = 1010;
constexpr int kTrimmed = 1002;

// Plain refuses most trimmed bases and NoFlip leaves out the normal comparison. Any and Area take
// the same path, apart from the area value passed along.
enum class MappedEntry { Plain, Any, Area, NoFlip };

void mappedBuild(MappedEntry entry, int origin, const int32_t* base, const int32_t* record, int transformFlag,
                 const float* matrix, const float* area, int32_t* blob, int* status) {
  // Refused before the blob is touched. A base of form 1010 passes even when it counts as trimmed.
  if (entry == MappedEntry::Plain && SgmBlobIsTrimmed(base) == 1 && base[GEOM_BLOB_FORM] != kCadFace) {
    *status = 1;
    return;
  }
  *status = 0;
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, SGM_SURFACE_FORM_MAPPED, origin, transformFlag, matrix, blob);
  const int L = record[0];
  std::copy(record, record + L, blob + kSurfaceBody);
  int w = kSurfaceBody + L;
  // Certain base forms need their copy on a double boundary, so one filler word may go in. The
  // record length stored in the blob grows with it, as the base is found by stepping over the
  // record; the caller's record keeps its own length. The test is on the address, so equal input
  // can give blobs one word apart in length.
  if (SGM_BLOB_FORM_IN_SET(base) == 1 && MEM_IS_DOUBLE_ALIGNED(blob + w) == 0) {
    GeomBlobSetReal(blob, w++, 0.0f);
    blob[kSurfaceBody] = L + 1;
  }
  const int baseWords = base[GEOM_BLOB_LENGTH];
  std::copy(base, base + baseWords, blob + w);
  blob[GEOM_BLOB_LENGTH] = w + baseWords;
  if (area) GeomBlobSetReal(blob, GEOM_SURFACE_AREA, *area);
  int cu = 0, cv = 0;
  // Needs the finished blob: its length word, the record and the base copy.
  SGM_SURFACE_IS_CLOSED_UV(blob, &cu, &cv);
  blob[GEOM_SURFACE_CLOSED_U] = cu;
  blob[GEOM_SURFACE_CLOSED_V] = cv;
  if (entry == MappedEntry::NoFlip) return;
  // The new surface's normal at its centre against the base's there.
  const float half = 0.5f;
  const int zero = 0, one = 1;
  float uv[2];
  // The record sends the centre (0.5, 0.5) to a point in the base's parameters, so both normals
  // below are taken at the same place on the surface.
  HERMITE_SPLINE_SURFACE_EVAL(record, &half, &half, &zero, uv, status);
  float nb[12], nn[12];
  SGM_SURFACE_EVALUATE(base, &uv[0], &uv[1], &one, nb, status);
  SGM_SURFACE_EVALUATE(blob, &half, &half, &one, nn, status);
  const double d =
      static_cast<double>(nn[3]) * nb[3] + static_cast<double>(nn[4]) * nb[4] + static_cast<double>(nn[5]) * nb[5];
  // Opposite normals mean that the mapping runs round the other way. The closure flags were found
  // with the direction still unset, so they change places along with the turn. A product of
  // exactly 0 leaves the surface as it is.
  if (d < 0.0) {
    std::swap(blob[GEOM_SURFACE_CLOSED_U], blob[GEOM_SURFACE_CLOSED_V]);
    blob[GEOM_BLOB_DIRECTION] = 1;
  }
}

// The unit normal of one edge sample; false when it vanishes.
bool unitNormal(const float* n, double* out) {
  const double l =
      std::sqrt(static_cast<double>(n[0]) * n[0] + static_cast<double>(n[1]) * n[1] + static_cast<double>(n[2]) * n[2]);
  // Below this length a division would give a direction made of rounding noise; out is then left
  // unset.
  if (l <= 1e-10) return false;
  for (int c = 0; c < 3; ++c) out[c] = n[c] / l;
  return true;
}

// Walks the samples of one edge: 1 when the normal vanishes or turns by
// acos(h) or more between neighbours (failU/failV then the parameters of a
// failed turn), else 0. sample(k, normal, u, v) gives sample k.
template <typename Sample>
int edgeWalk(float h, Sample sample, float* failU, float* failV) {
  // 51 samples at steps of 0.02 cover 0 to 1 with both ends. The threshold is a cosine: with h =
  // 0.25, neighbours 60 degrees apart (0.5) pass and neighbours 80 degrees apart (0.17) fail. A
  // vanished normal returns without setting failU and failV.
  double prev[3] = {0, 0, 0};
  for (int k = 1; k <= 51; ++k) {
    float n[3], u = 0, v = 0;
    sample(static_cast<float>(0.02f * static_cast<float>(k - 1)), n, &u, &v);
    double cur[3];
    if (!unitNormal(n, cur)) return 1;
    if (k > 1 && h >= cur[0] * prev[0] + cur[1] * prev[1] + cur[2] * prev[2]) {
      *failU = u, *failV = v;
      return 1;
    }
    std::copy(cur, cur + 3, prev);
  }
  return 0;
}

void edgeCheck(const int32_t* blob, float h, float* failU, float* failV, int* status) {
  *status = 0;
  *failU = *failV = 0.0f;
  const int one = 1;
  if (blob[GEOM_BLOB_FORM] != kTrimmed) {
    // v = 0, v = 1 with u running, then u = 0, u = 1 with v running.
    for (int edge = 0; edge < 4 && *status == 0; ++edge) {
      *status = edgeWalk(
          h,
          [&](float p, float* n, float* u, float* v) {
            *u = edge < 2 ? p : static_cast<float>(edge - 2);
            *v = edge < 2 ? static_cast<float>(edge) : p;
            // Starts at zero so that an evaluation which writes nothing yields a vanishing normal,
            // and with it a failed edge, instead of stray values.
            float r[12] = {};
            int st = 0;
            SGM_SURFACE_EVALUATE(blob, u, v, &one, r, &st);
            std::copy(r + 3, r + 6, n);
          },
          failU, failV);
    }
    return;
  }
  // A trimmed surface: the edges of its outer loop extracted as curves, each
  // sampled and projected onto the surface (from no start at an edge's first
  // sample, then from the sample before), the normal the projection gives.
  // An edge that cannot be extracted or projected leaves the check to the
  // loop's segments below, which reach every edge.
  const int count = GeomBuildTrimLoopEdgeCount(blob, 1);
  // Workspace for one extracted edge curve, sized from the blob. When the memory is not to be had
  // the vector stays empty, which leads to the segment check below.
  std::vector<int32_t> curve;
  if (count >= 0 && blob[GEOM_BLOB_LENGTH] > 0) {
    try {
      curve.assign(3 * static_cast<size_t>(blob[GEOM_BLOB_LENGTH]) + 64, 0);
    } catch (const std::bad_alloc&) {
      curve.clear();
    }
  }
  if (!curve.empty()) {
    bool projected = true;
    for (int e = 1; e <= count && *status == 0 && projected; ++e) {
      if (GeomBuildTrimLoopEdgeCurve(blob, 1, e, curve.data()) != 0) {
        projected = false;
        break;
      }
      // Negative parameters stand for no start. They are reset for each edge, and the captured
      // pair then carries each sample's result to the next projection.
      float su = -1.0f, sv = -1.0f;
      *status = edgeWalk(
          h,
          [&](float p, float* n, float* u, float* v) {
            float c[12] = {}, r[12] = {};
            const int zero = 0;
            int st = 0;
            SGM_CURVE_EVALUATE(curve.data(), &p, &zero, c, &st);
            // The flag outranks the walk's result: whatever status this edge yields is dropped
            // after the loop, and the check starts again on the segments.
            if (GeomBuildSurfaceNearestPoint(c, blob, 0, &su, &sv, r) != 0) projected = false;
            *u = su, *v = sv;
            std::copy(r + 3, r + 6, n);
          },
          failU, failV);
    }
    if (projected) return;
    *status = 0;
  }
  // Without the loop-edge or nearest-point entries: the edges of its outer
  // loop, each the chain of its segments, sampled on the base surface that
  // the loop lies on.
  const int D = blob[kSurfaceBody + 1];
  const int32_t* copy = blob + kSurfaceBody + D - 1;
  const int32_t* edges = copy + copy[GEOM_BLOB_LENGTH];
  const int m = blob[kSurfaceBody + 6];
  std::vector<float> records(static_cast<size_t>(UV_SEGMENT_WORDS) * static_cast<size_t>(std::max(m, 0)));
  // The segment records are copied out as reals, since the segment evaluator takes float records.
  GeomBlobGetReals(blob, kSurfaceBody + 7, records.data(), UV_SEGMENT_WORDS * m);
  int first = 0;
  for (int e = 1; e <= edges[0] && *status == 0; ++e) {
    const int g = edges[e];
    // An edge whose segments lie beyond the loop's is not checked: said.
    if (g < 1 || first + g > m) {
      *status = 2;
      return;
    }
    *status = edgeWalk(
        h,
        [&](float p, float* n, float* u, float* v) {
          // Spreads the edge parameter evenly over its g segments. With g = 3, p = 0.5 gives
          // segment 1 at t = 0.5; p = 1 would give index 3, so it is capped to segment 2 with t =
          // 1.
          const double x = static_cast<double>(p) * g;
          const int j = std::min(g - 1, static_cast<int>(x));
          const double t = x - j;
          const int order = 1;
          double out[6];
          TRIM_LOOP_SEGMENT_EVAL(records.data() + UV_SEGMENT_WORDS * (first + j), &t, &order, out);
          *u = static_cast<float>(out[0]), *v = static_cast<float>(out[1]);
          float r[12] = {};
          int st = 0;
          // The loop's parameters belong to the base, so the copy is evaluated and not the trimmed
          // blob.
          SGM_SURFACE_EVALUATE(copy, u, v, &one, r, &st);
          std::copy(r + 3, r + 6, n);
        },
        failU, failV);
    // Advances to the next edge's first segment; the range test above depends on this running sum.
    first += g;
  }
}

void surfaceBuild(int nSides, const int32_t* base, const int* counts, const float* segments, int origin,
                  int transformFlag, const float* matrix, const float* area, int32_t* blob, int* status) {
  *status = 1;
  if (nSides != 4) return;
  // Narrowing the range words works only when they run the same way as the loop's parameters, so a
  // turned base goes the general way.
  if (base[GEOM_BLOB_DIRECTION] == 0 && base[GEOM_BLOB_FORM] != kCadFace) {
    float u0, u1, v0, v1;
    int rect = 0;
    SGM_LOOP_IS_PARAM_RECTANGLE(base, counts, segments, &u0, &u1, &v0, &v1, &rect);
    if (rect == 1) {
      std::copy(base, base + base[GEOM_BLOB_LENGTH], blob);
      if (transformFlag != 0) {
        blob[GEOM_BLOB_TRANSFORM] = 1;
        float placed[12], own[12];
        GeomBlobGetReals(base, GEOM_BLOB_MATRIX, own, 12);
        // The caller's matrix is combined with the one the base already has, since the copy must
        // keep its own placement too.
        XFORM_COMPOSE(matrix, own, placed);
        GeomBlobSetReals(blob, GEOM_BLOB_MATRIX, placed, 12);
      }
      const float a = GeomBlobReal(base, 18), b = GeomBlobReal(base, 19), c = GeomBlobReal(base, 20),
                  d = GeomBlobReal(base, 21);
      // The loop's limits are fractions of the base's range: 0.2 to 0.5 on a range of 0 to 10
      // becomes 2 to 5.
      GeomBlobSetReal(blob, 18, a + u0 * (b - a));
      GeomBlobSetReal(blob, 19, a + u1 * (b - a));
      GeomBlobSetReal(blob, 20, c + v0 * (d - c));
      GeomBlobSetReal(blob, 21, c + v1 * (d - c));
      *status = 0;
      // The area copied from the base belongs to its full range, so it is replaced by the given
      // one or by -1.
      GeomBlobSetReal(blob, GEOM_SURFACE_AREA, area ? *area : -1.0f);
      int cu = 0, cv = 0;
      // Found anew, because a base closed over its full range need not be closed over a part of
      // it.
      SGM_SURFACE_IS_CLOSED_UV(blob, &cu, &cv);
      blob[GEOM_SURFACE_CLOSED_U] = cu;
      blob[GEOM_SURFACE_CLOSED_V] = cv;
      return;
    }
  }
  const int total = counts[0] + counts[1] + counts[2] + counts[3];
  std::vector<float> sides;
  std::vector<int32_t> record;
  try {
    // Eight words a segment: the u and v blocks without the box. At least one record is reserved.
    // If memory runs out, status is still 1 from the top.
    sides.resize(static_cast<size_t>(8) * static_cast<size_t>(std::max(total, 1)));
    record.resize(static_cast<size_t>(CoonsRecordWords(total)));
  } catch (const std::bad_alloc&) {
    return;
  }
  *status = 0;
  // Sides 1 and 2 as they run; sides 3 and 4 turned round.
  int j = 0, starts[5] = {1, 0, 0, 0, 0};
  for (int k = 0; k < 4; ++k) {
    const int first = j;
    for (int i = 0; i < counts[k]; ++i) {
      // Around the loop, sides 3 and 4 run against sides 1 and 2. Both the order of the segments
      // and each segment are reversed, so that opposite sides run the same way.
      const int src = k < 2 ? first + i : first + counts[k] - 1 - i;
      const float* s = segments + UV_SEGMENT_WORDS * src;
      float* o = sides.data() + 8 * (first + i);
      if (k < 2) {
        std::copy(s, s + 8, o);
      } else {
        // Reversing a Hermite segment swaps its end values and swaps and negates its derivatives:
        // 1 to 0 with slopes -1, -1 becomes 0 to 1 with slopes 1, 1.
        o[0] = s[1], o[1] = s[0], o[2] = -s[3], o[3] = -s[2];
        o[4] = s[5], o[5] = s[4], o[6] = -s[7], o[7] = -s[6];
      }
    }
    j += counts[k];
    // One-based starts with a final entry past the end: counts 2, 1, 2, 1 give 1, 3, 4, 6, 7.
    starts[k + 1] = j + 1;
  }
  const float cornerTol = 0.01f;
  COONS_RECORD_FROM_SIDES(sides.data(), starts, &cornerTol, record.data(), status);
  if (*status != 0) return;
  // The choice also decides which bases are accepted: without an area the plain entry is used,
  // which can refuse a trimmed base with status 1.
  if (area)
    SGM_BUILD_MAPPED_SURFACE_AREA(&origin, base, record.data(), &transformFlag, matrix, area, blob, status);
  else
    SGM_BUILD_MAPPED_SURFACE(&origin, base, record.data(), &transformFlag, matrix, blob, status);
  if (*status != 0) return;
  const float h = 0.25f;
  SGM_SURFACE_EDGE_NORMAL_CHECK(blob, &h, status);
  if (*status != 0) {
    // A sharp turn counts against the result only if the base's own edges pass the same test; a
    // base that already fails it is no sign of a bad mapping. The blob stays written in either
    // case.
    int baseStatus = 0;
    SGM_SURFACE_EDGE_NORMAL_CHECK(base, &h, &baseStatus);
    if (baseStatus != 0) *status = 0;
  }
}

}  // namespace

// The + 1 is for the alignment word, which is not always used, so this is an upper bound and can
// be one more than the blob's length word.
int GeomMappedSurfaceWords(const int32_t* record, const int32_t* base) {
  return GEOM_SURFACE_BODY - 1 + record[0] + 1 + base[GEOM_BLOB_LENGTH];
}

void SGM_BUILD_MAPPED_SURFACE(const int* origin, const int32_t* base, const int32_t* record, const int* transformFlag,
                              const float* matrix, int32_t* blob, int* status) {
  mappedBuild(MappedEntry::Plain, *origin, base, record, *transformFlag, matrix, nullptr, blob, status);
}
void SGM_BUILD_MAPPED_SURFACE_ANY(const int* origin, const int32_t* base, const int32_t* record,
                                  const int* transformFlag, const float* matrix, int32_t* blob, int* status) {
  mappedBuild(MappedEntry::Any, *origin, base, record, *transformFlag, matrix, nullptr, blob, status);
}
void SGM_BUILD_MAPPED_SURFACE_AREA(const int* origin, const int32_t* base, const int32_t* record,
                                   const int* transformFlag, const float* matrix, const float* area, int32_t* blob,
                                   int* status) {
  mappedBuild(MappedEntry::Area, *origin, base, record, *transformFlag, matrix, area, blob, status);
}
// The area may be null, in which case the header's area word is left alone. The direction stays as
// the header set it, even where the normals oppose.
void SGM_BUILD_MAPPED_SURFACE_NO_FLIP(const int* origin, const int32_t* base, const int32_t* record,
                                      const int* transformFlag, const float* matrix, const float* area, int32_t* blob,
                                      int* status) {
  mappedBuild(MappedEntry::NoFlip, *origin, base, record, *transformFlag, matrix, area, blob, status);
}

void SGM_BUILD_SURFACE_BLOB(const int* nSides, const int32_t* base, const int* sideCounts, const float* segments,
                            const int* origin, const int* transformFlag, const float* matrix, int32_t* blob,
                            int* status) {
  surfaceBuild(*nSides, base, sideCounts, segments, *origin, *transformFlag, matrix, nullptr, blob, status);
}
// The area goes into the result as given; it is not measured here, not even when only part of the
// base is kept.
void SGM_BUILD_SURFACE_BLOB_AREA(const int* nSides, const int32_t* base, const int* sideCounts, const float* segments,
                                 const int* origin, const int* transformFlag, const float* matrix, const float* area,
                                 int32_t* blob, int* status) {
  surfaceBuild(*nSides, base, sideCounts, segments, *origin, *transformFlag, matrix, area, blob, status);
}

void SGM_LOOP_IS_PARAM_RECTANGLE(const int32_t*, const int* sideCounts, const float* segments, float* umin, float* umax,
                                 float* vmin, float* vmax, int* result) {
  *umin = 1.0f, *umax = 0.0f, *vmin = 1.0f, *vmax = 0.0f;
  *result = 0;
  int j = 0;
  for (int k = 0; k < 4; ++k) {
    // The limits start inside out, so a side without segments has a negative extent and passes as
    // straight.
    float ul = 1.0f, uh = 0.0f, vl = 1.0f, vh = 0.0f;
    for (int i = 0; i < sideCounts[k]; ++i) {
      const float* s = segments + UV_SEGMENT_WORDS * (j + i);
      ul = std::min(ul, s[8]), uh = std::max(uh, s[9]);
      vl = std::min(vl, s[10]), vh = std::max(vh, s[11]);
    }
    // Uses the segments' boxes, so a bulge between the end points counts too. A side from u 0.2 to
    // 0.8 at v = 0.3 passes, a slanted one ends the test with result 0.
    if (static_cast<float>(uh - ul) > 0.00001f && static_cast<float>(vh - vl) > 0.00001f) return;
    if (sideCounts[k] > 0) {
      const float* s0 = segments + UV_SEGMENT_WORDS * j;
      const float* s1 = segments + UV_SEGMENT_WORDS * (j + sideCounts[k] - 1);
      // The limits grow by the side's first and last points alone, which is enough once the side
      // is known to follow one parameter.
      for (const float p : {s0[0], s1[1]}) *umin = std::min(*umin, p), *umax = std::max(*umax, p);
      for (const float p : {s0[4], s1[5]}) *vmin = std::min(*vmin, p), *vmax = std::max(*vmax, p);
    }
    j += sideCounts[k];
  }
  // Up to 0.01 outside the unit square is accepted, and the limits are handed back unclamped: a
  // umax of 1.005 stays 1.005.
  if (*umax > 1.01f || *vmax > 1.01f || *umin < -0.01f || *vmin < -0.01f) return;
  *result = 1;
}

void SGM_SURFACE_EDGE_NORMAL_CHECK(const int32_t* blob, const float* threshold, int* status) {
  float u, v;
  edgeCheck(blob, *threshold, &u, &v, status);
}
// Both parameters are 0 unless a turn was found, so a vanished normal reports no place of its own.
void SGM_SURFACE_EDGE_NORMAL_CHECK_UV(const int32_t* blob, const float* threshold, float* u, float* v, int* status) {
  edgeCheck(blob, *threshold, u, v, status);
}
