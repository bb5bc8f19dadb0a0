/*
 * Decides where a curve meets the boundary of a trimmed face and, for a cut, shortens the curve to
 * the part between its outermost crossings. Both public classifiers run tsClassify and differ in
 * one flag, which stops it before the curve's range words are touched. tsClassify sizes a ribbon
 * from the face and the curve, raises it on boundary members through TS_EDGE_RIBBON_SURFACE,
 * collects the crossings, then checks each cut end against the nearest boundary point and looks up
 * its member. Member and segment numbers resolve through the edge table that tsLoopEdges walks.
 */
#include "sgm/intersect/curveposition.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/build/surfclosure.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geotol.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfmore.h"
#include "geom/math/blobheader.h"
#include "geom/math/placement.h"
#include "sgm/intersect/curvecurve.h"
#include "sgm/intersect/curvesurface.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmsurftrim.h"
#include "sgm/sgmtrimedge.h"
#include "sgm/toolkit/sgmarclength.h"
#include "sgm/toolkit/sgmcurveforms.h"
#include "sgm/toolkit/sgmcvcomp.h"

namespace {

constexpr int32_t TS_FORM_CAD_FACE = 1010;

float tsReal(const int32_t* b, int w) {
  float f;
  std::memcpy(&f, b + w, sizeof f);
  return f;
}
void tsSetReal(int32_t* b, int w, float f) { std::memcpy(b + w, &f, sizeof f); }

// The edge table of loop `loop` (1-based): its member count and the
// segment count of each member; nullptr when there is none.
const int32_t* tsLoopEdges(const SgmTrimData& trim, int loop) {
  // The tables lie end to end, each a count word followed by that many segment counts, so a loop
  // is reached by stepping over those before it. With tables {2, 4, 4} and {1, 6}, loop 2 starts 3
  // words in.
  if (trim.edges == nullptr || loop < 1 || loop > trim.loops) return nullptr;
  const int32_t* e = trim.edges;
  for (int l = 1; l < loop; ++l) e += 1 + e[0];
  return e;
}

// Word 1 of the trim data is an offset counted from 1, hence the minus 1: a value of 41 puts the
// base 40 words after the start of the data.
const int32_t* tsBase(const SgmTrimData& trim) { return trim.data + trim.data[1] - 1; }

// t is normalised over the curve's current range words, so the same t names another point once
// words 18 and 19 change. p is written even when the evaluation fails.
bool tsEval(const int32_t* curve, float t, float* p) {
  float r[12] = {};
  int status = 1;
  SgmCurveEvaluate(curve, t, 0, r, &status);
  std::copy(r, r + 3, p);
  return status == 0;
}

double tsDist(const float* a, const float* b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

// Crossing parameters of the curve with the ribbon of a member, half
// width w, at most `reach` off the member along the surface's normal: a
// wide ribbon of a closed surface also meets the surface itself across it,
// far from the member.
std::vector<float> tsRibbonCrossings(int32_t* curve, const int32_t* face, int loop, int member, float w, float eps,
                                     float reach, std::vector<int32_t>& ribbon) {
  const float lo = -w, hi = w;
  const int zero = 0;
  int status = 1;
  TS_EDGE_RIBBON_SURFACE(face, &loop, &member, &lo, &hi, &zero, ribbon.data(), &status);
  std::vector<float> out;
  if (status != 0) return out;
  // The crossings come in the order of the curve parameter: a full room may
  // have cut off the last ones, so the room doubles until it is not full.
  std::vector<float> hits;
  std::vector<int> tangent;
  int count = 0;
  // The room runs 11, 22, 44 and so on, and stops growing at 90112, the first value past the limit
  // of 65536.
  for (int room = 11;; room *= 2) {
    hits.assign(static_cast<size_t>(3 * room), 0.0f);
    tangent.assign(static_cast<size_t>(room), 0);
    count = 0;
    INTERSECT_CURVE_SURFACE(curve, ribbon.data(), &eps, &room, &count, hits.data(), tangent.data());
    if (count < room || room >= (1 << 16)) break;
  }
  // The third value of a hit runs from 0 to 1 across the ribbon with the member at 0.5, so the
  // expression is the distance from the member: w 5 and a value of 0.6 give 1. The first value is
  // the curve parameter.
  for (int i = 0; i < count; ++i)
    if (std::fabs(2.0f * w * (hits[3 * i + 2] - 0.5f)) <= reach) out.push_back(hits[3 * i]);
  return out;
}

// Whether the curve coincides with the member within tol2.
bool tsCoincides(int32_t* curve, const int32_t* face, int loop, int member, float tol2, std::vector<int32_t>& edge) {
  if (SGM_DB_EXT_EDG_TS(face, &loop, &member, edge.data()) != 0) return false;
  // A deviation still at -1 after the comparison counts as no coincidence, as does a member that
  // cannot be extracted.
  float dev = -1;
  int reversed = 0;
  SGM_CVCOMP1(curve, edge.data(), &tol2, &tol2, &dev, &reversed);
  return dev >= 0 && dev <= tol2;
}

// Puts back the cached length (word 20) that measuring the curve leaves.
struct TsLengthCacheGuard {
  // Restoring in the destructor covers each early return of tsClassify. The range words 18 and 19
  // are not restored.
  int32_t* curve;
  int32_t word;
  explicit TsLengthCacheGuard(int32_t* c) : curve(c), word(c[20]) {}
  ~TsLengthCacheGuard() { curve[20] = word; }
  TsLengthCacheGuard(const TsLengthCacheGuard&) = delete;
  TsLengthCacheGuard& operator=(const TsLengthCacheGuard&) = delete;
};

void tsClassify(bool keep, int32_t* curve, const int32_t* face, const float* eps, int* startMember, int* endMember,
                int* interior, int* status) {
  const TsLengthCacheGuard lengthCache(curve);
  float gtol = SGM_GEO_TOL_FALLBACK;
  if (SgmGetGeoTol(0, &gtol) != 0) gtol = SGM_GEO_TOL_FALLBACK;
  const float tol2 = 2 * gtol;
  *startMember = *endMember = 0;
  *interior = 0;
  *status = 1;
  SgmTrimData trim;
  if (face[0] != SGM_SURFACE_FORM_TRIMMED || !SgmTrimDataOf(face, &trim) || trim.loops < 1 ||
      tsLoopEdges(trim, 1) == nullptr) {
    // No boundary to cross: there are no members to start or end on.
    if (!keep) {
      // A range of 0 to 1 becomes -0.1 to 1.1, the same widening as before the crossing search,
      // while status stays 1.
      const float s = tsReal(curve, 18), e = tsReal(curve, 19);
      tsSetReal(curve, 18, s - 0.1f * (e - s));
      tsSetReal(curve, 19, e + 0.1f * (e - s));
    }
    return;
  }
  const int members = tsLoopEdges(trim, 1)[0];
  const bool closedU = face[22] != 0, closedV = face[23] != 0, closedBase = closedU || closedV;
  *status = 0;

  // The ends are taken before any widening, because closedness and the ribbon size are judged on
  // the curve's own range.
  float c0[3], c1[3];
  if (!tsEval(curve, 0.0f, c0) || !tsEval(curve, 1.0f, c1)) {
    *status = 1;
    return;
  }
  // On an open base the ribbon must reach an end lying off the face, and otherwise need not exceed
  // the curve's length or the face's size. Area 100, length 4 and both ends on the face give h 4
  // and w 8.
  double h = 0;
  if (!closedBase) {
    const double area = std::max(SgmBlobSurfaceArea(face), 0.0);
    const double len = SgmCurveLengthFromBlob(curve);
    float u = -1, v = -1, n0[12] = {}, n1[12] = {};
    SGM_NEAREST_POINT_ON_SURFACE(c0, face, &u, &v, n0);
    u = -1, v = -1;
    SGM_NEAREST_POINT_ON_SURFACE(c1, face, &u, &v, n1);
    h = std::max({std::min(std::sqrt(area), len), tsDist(c0, n0), tsDist(c1, n1)});
  } else {
    // On a closed base the scale comes from two points half the parameter range apart, which keeps
    // the ribbon small against the surface's width: points 10 apart give h 2 and a ribbon reaching
    // 4 to either side.
    float a[40] = {}, b[40] = {};
    int s1 = 0, s2 = 0;
    if (closedU) {
      SgmSurfaceEvaluate(face, 0.0f, 0.5f, 0, a, &s1);
    } else {
      SgmSurfaceEvaluate(face, 0.5f, 0.0f, 0, a, &s1);
    }
    SgmSurfaceEvaluate(face, 0.5f, 0.5f, 0, b, &s2);
    h = 0.2 * tsDist(a, b);
  }
  const float w = static_cast<float>(2 * h);
  // A crossing counts within ten times the distance at which a clipped end
  // is taken to lie on the boundary.
  const float reach = 10.0f * std::max(tol2, *eps);

  std::vector<int32_t> ribbon(TsFaceScratchWords(face)), edge(TsFaceScratchWords(face));
  const bool closedCurve = tsDist(c0, c1) <= *eps;

  // A closed curve is tested against every loop, while the search further down uses loop 1 alone.
  // The first crossing ends the test and sends the curve on to that search; a coincident member
  // met before it ends the call with status 1.
  if (closedCurve && !closedBase) {
    bool touches = false;
    for (int loop = 1; loop <= trim.loops && !touches; ++loop) {
      const int32_t* e = tsLoopEdges(trim, loop);
      const int nm = e ? e[0] : 0;
      for (int m = 1; m <= nm && !touches; ++m) {
        if (tsCoincides(curve, face, loop, m, tol2, edge)) {
          *status = 1;
          return;
        }
        touches = !tsRibbonCrossings(curve, face, loop, m, w, *eps, reach, ribbon).empty();
      }
    }
    if (!touches) {
      *interior = 1;
      return;
    }
  } else if (closedCurve && closedBase) {
    // The test here is against the seam, the base's curve at parameter 0 in the closed direction
    // (u when both are closed), placed as the face is. No meeting, or two more than eps apart,
    // makes the curve interior. A single meeting leaves interior, both members and status at 0.
    const int kind = closedU ? 1 : 2;
    const float at = 0.0f;
    const int zero = 0;
    const int32_t* base = tsBase(trim);
    std::vector<int32_t> seam(base[1] + 64);
    const int placed = face[3] != 0 ? 1 : 0;
    CURVE_FIT_SEGMENTS_B(&kind, &at, base, &zero, &placed, reinterpret_cast<const float*>(face + 6), seam.data());
    const int n = 11;
    int count = 0;
    float params[2 * CURVE_CURVE_MAX_RESULTS], dists[CURVE_CURVE_MAX_RESULTS];
    float p1[3 * CURVE_CURVE_MAX_RESULTS], p2[3 * CURVE_CURVE_MAX_RESULTS];
    INTERSECT_CURVE_CURVE(curve, seam.data(), &gtol, &n, &count, params, dists, p1, p2);
    int met = 0;
    for (int k = 0; k < count; ++k) met += dists[k] <= gtol ? 1 : 0;
    if (met == 0 || (met == 2 && tsDist(p1, p1 + 3) > *eps)) *interior = 1;
    return;
  }

  // Boundary crossings.
  if (keep) {
    *status = 1;
    return;
  }
  // Widening lets a curve that ends exactly on the boundary cross it inside the searched range.
  // From 0 to 1 the range becomes -0.1 to 1.1, and a crossing at the old value 0 turns up at
  // parameter 0.1 / 1.2 = 0.083.
  const float s = tsReal(curve, 18), e = tsReal(curve, 19);
  const float ws = s - 0.1f * (e - s), we = e + 0.1f * (e - s);
  tsSetReal(curve, 18, ws);
  tsSetReal(curve, 19, we);
  float first = 100, last = -100, firstPoint[3] = {}, lastPoint[3] = {};
  int counted = 0;
  for (int m = 1; m <= members; ++m) {
    if (tsCoincides(curve, face, 1, m, tol2, edge)) {
      *status = 1;
      return;
    }
    // A crossing repeats the first or the last when the curve's points there
    // lie within eps (the end of one member found again on the next), however
    // near in parameter: a narrow knot span carries a long stretch of the
    // curve over a small range of its parameter.
    for (float t : tsRibbonCrossings(curve, face, 1, m, w, *eps, reach, ribbon)) {
      float at[3];
      if (!tsEval(curve, t, at)) continue;
      // This test must come before first and last move, since it compares with the points held so
      // far. Even a repeat may move them, and the member with them, when its parameter is more
      // extreme.
      const bool repeat =
          (counted > 0 && tsDist(at, firstPoint) <= *eps) || (counted > 0 && tsDist(at, lastPoint) <= *eps);
      if (!repeat) ++counted;
      if (t < first) first = t, *startMember = m, std::copy(at, at + 3, firstPoint);
      if (t > last) last = t, *endMember = m, std::copy(at, at + 3, lastPoint);
    }
  }
  if (counted < 2 || first < 0 || first > 1 || last < 0 || last > 1) {
    *status = 1;
    return;
  }
  if (!closedCurve) {
    // The crossings are fractions of the widened range and are mapped back through it: 0.25 and
    // 0.75 of -0.1 to 1.1 become 0.2 and 0.8. From here on, parameters 0 and 1 name the cut ends.
    tsSetReal(curve, 18, ws + first * (we - ws));
    tsSetReal(curve, 19, ws + last * (we - ws));
  }
  bool seamPoint[2] = {false, false};
  int* memberOut[2] = {startMember, endMember};
  const float cs = tsReal(curve, 18), ce = tsReal(curve, 19);
  // The members noted during the search are replaced here by those found from the boundary point
  // nearest to each end.
  for (int end = 0; end < 2; ++end) {
    float r[12] = {};
    int es = 1;
    SgmCurveEvaluate(curve, end == 0 ? 0.0f : 1.0f, 1, r, &es);
    if (es != 0) {
      *status = 1;
      return;
    }
    const float* p = r;
    // An end lies on the boundary within what the single-precision range
    // word and crossing parameter resolve there: in a narrow knot span one
    // float step of the parameter moves the curve's point far.
    double floatFloor = 0.0;
    // The derivative over the range width is the speed per unit of the range word, and step is how
    // finely that word resolves. Near 1000 floats lie about 6.1e-5 apart, so a derivative of 0.01
    // over a range 0.001 wide gives 2 * 10 * 6.1e-5, about 0.0012. An empty range would divide by
    // zero.
    if (std::fabs(ce - cs) > 0.0f) {
      const float word = end == 0 ? cs : ce;
      const double step = static_cast<double>(std::nextafter(std::fabs(word), HUGE_VALF) - std::fabs(word)) +
                          static_cast<double>(FLT_EPSILON) * std::fabs(we - ws);
      floatFloor = 2.0 * std::hypot(r[3], r[4], r[5]) / std::fabs(ce - cs) * step;
    }
    float u = -1, v = -1, near[12] = {};
    SGM_NEAREST_POINT_ON_SURFACE(p, face, &u, &v, near);
    const double du = u, dv = v;
    double bu = 0, bv = 0, bt = 0;
    int loop = 0, segment = 0;
    CLOSEST_POINT_TO_BOUNDARY_DBL(face, &du, &dv, &bu, &bv, &bt, &loop, &segment);
    float onEdge[40] = {};
    int st = 1;
    // The nearest boundary point comes back as surface parameters, so it is evaluated to a
    // model-space point, where the tolerances apply.
    SgmSurfaceEvaluate(face, static_cast<float>(bu), static_cast<float>(bv), 0, onEdge, &st);
    if (st != 0 || loop < 1 ||
        tsDist(p, onEdge) > std::max({static_cast<double>(tol2), static_cast<double>(*eps), floatFloor})) {
      *status = 1;
      return;
    }
    int member = 0, ms = 1;
    TS_LOOP_MEMBER_OF_EDGE(face, &loop, &segment, &member, &ms);
    if (ms != 0) {
      *status = ms;
      return;
    }
    *memberOut[end] = member;
    // An end within 0.001 of either limit of a closed direction counts as lying on the seam,
    // 0.9995 for example.
    seamPoint[end] = (closedU && (bu <= 0.001 || bu >= 0.999)) || (closedV && (bv <= 0.001 || bv >= 0.999));
  }
  if (!seamPoint[0] && !seamPoint[1] && closedCurve) *interior = 1;
  *status = 0;
}

}  // namespace

// An extracted member carries the face's base surface (a composite: the
// whole face) and 13 words a trim point of at most 12 words each.
int TsFaceScratchWords(const int32_t* face) { return 3 * std::max(face[1], 0) + 64; }

int SGM_COMPOSITE_LOCATE_MEMBER(const int32_t* face, const int* loop, const int* member, int* first, int* last) {
  if (face[0] == TS_FORM_CAD_FACE) {
    *first = *last = *member;
    return 0;
  }
  SgmTrimData trim;
  if (!SgmTrimDataOf(face, &trim)) return 1;
  const int32_t* e = tsLoopEdges(trim, *loop);
  if (e == nullptr || *member < 1 || *member > e[0]) return 1;
  // Segments are numbered through the loop, member after member. With segment counts 2, 4 and 1,
  // member 2 starts at 1 + 2 = 3 and ends at 6.
  int start = 1;
  for (int m = 1; m < *member; ++m) start += e[m];
  *first = start;
  *last = start + e[*member] - 1;
  // A member without segments gives last = first - 1 and so fails, though both numbers have been
  // written.
  return *last >= *first ? 0 : 1;
}

int SGM_DB_EXT_EDG_TS(const int32_t* face, const int* loop, const int* member, int32_t* curve) {
  return sgmdbextedgts(face, *loop, *member, curve, TsFaceScratchWords(face)) == 0 ? 0 : 1;
}

void TS_LOOP_MEMBER_OF_EDGE(const int32_t* face, const int* loop, const int* edge, int* member, int* status) {
  *status = 1;
  SgmTrimData trim;
  const int32_t* e = SgmTrimDataOf(face, &trim) ? tsLoopEdges(trim, *loop) : nullptr;
  // Members cover ascending runs of segments, so the first one whose last segment reaches edge
  // holds it: with segment counts 2, 4 and 1, edge 5 passes member 1 (last 2) and stops at member
  // 2 (last 6). If none reaches it, status stays 1 and member keeps the last number tried.
  const int count = e ? e[0] : (face[0] == TS_FORM_CAD_FACE ? *edge : 0);
  for (int i = 1; i <= count; ++i) {
    *member = i;
    int first = 0, last = 0;
    const int st = SGM_COMPOSITE_LOCATE_MEMBER(face, loop, &i, &first, &last);
    if (last >= *edge) {
      *status = st;
      return;
    }
  }
}

void TS_EDGE_RIBBON_SURFACE(const int32_t* face, const int* loop, const int* member, const float* lo, const float* hi,
                            const int* word2, int32_t* ribbon, int* status) {
  *status = 1;
  SgmTrimData trim;
  if (face[0] != SGM_SURFACE_FORM_TRIMMED || !SgmTrimDataOf(face, &trim)) return;
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, SGM_SURFACE_FORM_FENCE, *word2, 0, nullptr, ribbon);
  ribbon[27] = 5;
  tsSetReal(ribbon, 28, *lo);
  tsSetReal(ribbon, 29, *hi);
  int first = 0, last = 0;
  *status = SGM_COMPOSITE_LOCATE_MEMBER(face, loop, member, &first, &last);
  if (*status != 0) return;
  const SgmTrimLoopData& lp = trim.loop[*loop - 1];
  if (last > lp.count) {
    *status = 1;
    return;
  }
  const int n = last - first + 1;
  // From here the ribbon holds n, then n + 1 knots from word 32, the 12 * n segment words from 33
  // + n, and the base surface. With n 2 the base starts at word 59, or at 60 when padded.
  ribbon[31] = n;
  const int32_t* segs = lp.segments + 12 * (first - 1);
  std::vector<double> sums(n + 1, 0.0);
  for (int i = 0; i < n; ++i) {
    const int32_t* r = segs + 12 * i;
    // Each segment gets a share of the ribbon's length by its extent in the parameter plane.
    // Taking the larger of end-to-end and box extent keeps a segment that returns to its start
    // from counting as empty. Extents 1 and 3 give the knots 0, 0.25 and 1.
    const double chord = std::fabs(tsReal(r, 1) - tsReal(r, 0)) + std::fabs(tsReal(r, 5) - tsReal(r, 4));
    const double box = std::fabs(tsReal(r, 9) - tsReal(r, 8)) + std::fabs(tsReal(r, 11) - tsReal(r, 10));
    sums[i + 1] = sums[i] + std::max(chord, box);
  }
  // Without any extent the division below would have no usable divisor.
  if (sums[n] < 1e-6) {
    *status = 1;
    return;
  }
  for (int i = 0; i <= n; ++i) tsSetReal(ribbon, 32 + i, static_cast<float>(sums[i] / sums[n]));
  tsSetReal(ribbon, 32 + n, 1.0f);
  std::copy(segs, segs + 12 * n, ribbon + 33 + n);
  const int32_t* base = tsBase(trim);
  int at = 33 + n + 12 * n;
  // The pad depends on the address of ribbon, so the same member can give blobs that differ by one
  // word in length. Word 30 therefore records where the base really starts, counted from word 27
  // as 1: word 59 is stored as 33.
  if (SGM_BLOB_FORM_IN_SET(base) && !MEM_IS_DOUBLE_ALIGNED(ribbon + at)) ++at;
  std::copy(base, base + base[1], ribbon + at);
  ribbon[30] = at - 27 + 1;
  // The base copy no longer sits under the face, so the face's placement is composed into the
  // copy's own and the copy marked as placed. The face itself is not changed.
  if (face[3] != 0) {
    float fm[12], bm[12];
    std::memcpy(fm, face + 6, sizeof fm);
    std::memcpy(bm, ribbon + at + 6, sizeof bm);
    XFORM_COMPOSE(fm, bm, bm);
    std::memcpy(ribbon + at + 6, bm, sizeof bm);
    ribbon[at + 3] = 1;
  }
  ribbon[1] = at + base[1];
  float r[40] = {};
  // The blob is complete only now, with its length set, so one evaluation at the middle can test
  // it. The closure flags are stored only if that succeeds.
  SgmSurfaceEvaluate(ribbon, 0.5f, 0.5f, 1, r, status);
  if (*status != 0) return;
  int cu = 0, cv = 0;
  SGM_SURFACE_IS_CLOSED_UV(ribbon, &cu, &cv);
  ribbon[22] = cu;
  ribbon[23] = cv;
}

void TS_CURVE_CLASSIFY(int32_t* curve, const int32_t* face, const float* eps, int* startMember, int* endMember,
                       int* interior, int* status) {
  tsClassify(false, curve, face, eps, startMember, endMember, interior, status);
}

void TS_CURVE_CLASSIFY_KEEP(int32_t* curve, const int32_t* face, const float* eps, int* startMember, int* endMember,
                            int* interior, int* status) {
  tsClassify(true, curve, face, eps, startMember, endMember, interior, status);
}
