// Boundary curves of surfaces and the planarity flag.
#include "sgm/sgmsurfedge.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geommodify.h"
#include "db/util/dbcad.h"
#include "db/util/dbrel.h"
#include "geom/math/patchreorient.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmstatus.h"

namespace {

// A one-based position, as header word 5 is read throughout: word 22 is index 21, so data starts
// at out + kCurveHeader - 1.
constexpr int kCurveHeader = 22;
constexpr int kCompanyOwn = 52054;
// 21 header words plus 4 control points of 3 coordinates: 21 + 12 = 33.
constexpr int kPatchCurveWords = 33;
constexpr int kStsNoBlob = 38000003;
constexpr int kStsSurfaceEval = 38000451;

// Blobs keep reals as raw bits in integer words; memcpy reinterprets them without breaking
// aliasing rules, where a cast would convert the number.
float realAt(const int32_t* w, int i) {
  float f;
  std::memcpy(&f, w + i, sizeof f);
  return f;
}

int32_t wordOf(float f) {
  int32_t w;
  std::memcpy(&w, &f, sizeof w);
  return w;
}

// Control point (i along u, j along v) of a 1009 patch, 3 doubles.
void patchPoint(const int32_t* data, int i, int j, double* p) {
  // Coordinates are grouped by axis, 16 words each, with i running fastest. The y of point (1, 2)
  // is word 16 + 8 + 1 = 25.
  for (int c = 0; c < 3; ++c) p[c] = realAt(data, 16 * c + 4 * j + i);
}

// de Casteljau: the cubic Bezier control points at x split to [a, b].
void bezierRange(const double in[4][3], double a, double b, double out[4][3]) {
  // Blossom of the cubic at (x1, x2, x3).
  auto blossom = [&](double x1, double x2, double x3, double* r) {
    // Each blossom works on its own copy, since the levels overwrite q in place. The input is read
    // again for every output point, so in and out must not overlap.
    double q[4][3];
    std::memcpy(q, in, sizeof q);
    const double xs[3] = {x1, x2, x3};
    for (int lvl = 0; lvl < 3; ++lvl)
      for (int k = 0; k < 3 - lvl; ++k)
        for (int c = 0; c < 3; ++c) q[k][c] = (1 - xs[lvl]) * q[k][c] + xs[lvl] * q[k + 1][c];
    std::copy(q[0], q[0] + 3, r);
  };
  // The mixed arguments give the inner control points of the piece from a to b. With a equal to b
  // all four outputs are the curve point at a, which SgmDbBuildPatchEdgeCurve uses to evaluate.
  blossom(a, a, a, out[0]);
  blossom(a, a, b, out[1]);
  blossom(a, b, b, out[2]);
  blossom(b, b, b, out[3]);
}

}  // namespace

// Wraps a whole copy of the surface in a form-110 curve that fixes one parameter at a value. out
// must have room for the header, five data words and surface[1] words.
void SGM_CREATE_FORM110_BLOB(const int* kind, const float* value, const int32_t* surface, const int* company,
                             const int*, int32_t*, int32_t* out) {
  const int form = 110, matrix = 0;
  int h = kCurveHeader;
  SGM_BLOB_HEADER_INIT_22(&form, company, &matrix, nullptr, &h, out);
  int32_t* data = out + kCurveHeader - 1;
  data[0] = 1;
  // One-based place of the surface within the data, matching the copy to data + 5.
  // edgeCarriedSurfaceWord relies on it: 21 + 6 - 1 gives word 26.
  data[1] = 6;
  data[2] = *kind == 1 ? 1 : 2;
  data[3] = wordOf(*value);
  data[4] = 0;
  std::copy(surface, surface + surface[1], data + 5);
  out[1] = SgmForm110Words(surface[1]);
}

// Edges 0 to 3 fix parameter 1 at 0, parameter 2 at 1, parameter 1 at 1 and parameter 2 at 0. Sign
// 1 embeds the surface in a form-110 curve; another sign asks for an explicit Bezier curve. An
// edge outside that range leaves out unwritten.
int SgmDbBuildSurfaceEdgeCurve(int edge, float tolerance, int sign, const int32_t* surface, int32_t* out) {
  static const int fixedOf[4] = {1, 2, 1, 2};
  static const float valueOf[4] = {0.0f, 1.0f, 1.0f, 0.0f};
  if (edge < 0 || edge > 3) return 0;
  if (sign == 1) {
    const int company = surface[2], zero = 0;
    SGM_CREATE_FORM110_BLOB(&fixedOf[edge], &valueOf[edge], surface, &company, &zero, nullptr, out);
  } else {
    (void)SgmDbBuildPatchEdgeCurve(tolerance, fixedOf[edge], valueOf[edge], surface, surface[2], out);
  }
  return 0;
}

// Extracts an iso-curve of a Bezier patch as a cubic: reorient the net, clip the fixed value to
// the trim range, collapse the net across the fixed direction, then cut the remaining row to the
// other range.
int SgmDbBuildPatchEdgeCurve(float, int fixed, float value, const int32_t* surface, int, int32_t* out) {
  if (surface == nullptr || out == nullptr) return kStsNoBlob;
  if (surface[0] != SGM_SURFACE_FORM_BEZIER_PATCH) return SGM_STS_NOT_PATCH;
  const int code = surface[4];
  if (code < 0 || code > 7) return -1;
  if (fixed != 2) fixed = 1;
  const int32_t* data = surface + surface[5] - 1;
  // The reoriented net: Q(i, j) = P at the oriented indices.
  double Q[4][4][3];
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double s, t;
      PatchOrientationMap(code, i / 3.0, j / 3.0, &s, &t);
      // The map works on parameters in thirds, so three times the result is a net index up to
      // rounding error; lround removes that error where truncation could pick the neighbour.
      patchPoint(data, static_cast<int>(std::lround(3 * s)), static_cast<int>(std::lround(3 * t)), Q[i][j]);
    }
  // Trim ranges in the reoriented parameters.
  const double w18 = realAt(surface, 18), w19 = realAt(surface, 19), w20 = realAt(surface, 20),
               w21 = realAt(surface, 21);
  double R1[2], R2[2];
  // V1 and U1 are the ranges for a reversed parameter. The ends swap so that low still comes
  // first: 0.2 to 0.6 becomes 0.4 to 0.8.
  const double U[2] = {w18, w19}, V[2] = {w20, w21}, V1[2] = {1 - w21, 1 - w20}, U1[2] = {1 - w19, 1 - w18};
  // Indexed by orientation code: r1 and r2 choose the range for the first and second reoriented
  // parameter, and must agree with the net built through PatchOrientationMap.
  const double* r1[8] = {U, V, U, V, V1, U1, V1, U1};
  const double* r2[8] = {V, U, V1, U1, U1, V1, U, V};
  std::copy(r1[code], r1[code] + 2, R1);
  std::copy(r2[code], r2[code] + 2, R2);
  // Only the exact values 0 and 1 mean the trimmed edge. With a range of 0.25 to 1, value 0
  // becomes 0.25, while a value such as 0.1 is used as given.
  double x = value;
  if (fixed == 1)
    x = value == 0.0f ? std::max(x, R1[0]) : (value == 1.0f ? std::min(x, R1[1]) : x);
  else
    x = value == 1.0f ? std::min(x, R2[1]) : (value == 0.0f ? std::max(x, R2[0]) : x);
  // Snapping near-end values makes the interpolation weights exactly 0 and 1, so an edge curve
  // takes over the boundary control points unchanged.
  if (std::fabs(x) < 5e-6) x = 0.0;
  if (std::fabs(1.0 - x) < 5e-6) x = 1.0;
  // The iso-curve's Bezier net at x (exact on an edge, de Casteljau inside).
  double row[4][3];
  for (int k = 0; k < 4; ++k) {
    // The four points across the fixed direction form a cubic; its point at x is control point k
    // of the iso-curve.
    double col[4][3];
    for (int m = 0; m < 4; ++m) std::copy(fixed == 1 ? Q[m][k] : Q[k][m], (fixed == 1 ? Q[m][k] : Q[k][m]) + 3, col[m]);
    double split[4][3];
    bezierRange(col, x, x, split);
    std::copy(split[0], split[0] + 3, row[k]);
  }
  const double* range = fixed == 1 ? R2 : R1;
  double net[4][3];
  // An untrimmed range keeps the row as it is, sparing it the rounding of a subdivision.
  const bool full = std::fabs(range[0]) < 5e-6 && std::fabs(range[1] - 1.0) < 5e-6;
  if (full)
    std::memcpy(net, row, sizeof net);
  else
    bezierRange(row, range[0], range[1], net);
  const int form = SGM_CURVE_FORM_BEZIER, company = kCompanyOwn;
  const int hasMatrix = surface[3] != 0 ? 1 : 0;
  float matrix[12];
  // The net stays in the surface's own coordinates, so its placement goes along with the curve;
  // hasMatrix repeats whether the surface had one.
  for (int k = 0; k < 12; ++k) matrix[k] = realAt(surface, 6 + k);
  int h = kCurveHeader;
  SGM_BLOB_HEADER_INIT_22(&form, &company, &hasMatrix, matrix, &h, out);
  out[1] = kPatchCurveWords;
  int32_t* d = out + kCurveHeader - 1;
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 4; ++k) d[4 * c + k] = wordOf(static_cast<float>(net[k][c]));
  return 0;
}

// Tries the control net first and samples the surface only when the net gives no usable plane. The
// flag starts at 1 and is cleared by a failed test, so it is meaningful only when the return value
// is 0.
int SgmCalcSurfacePlanar(const int32_t* surface, float tolerance, int* flag) {
  *flag = 1;
  const int form = surface[0];
  const int32_t* data = surface + surface[5] - 1;
  // The control net where the form keeps one.
  int count = 0, stride = 3, first = 0, a = 0, b = 0, c = 0, last = 0;
  if (form == SGM_SURFACE_FORM_BSPLINE) {
    const int nu = data[0], nv = data[1], ku = data[2], kv = data[3], rational = data[4];
    // Points follow five leading words, both knot vectors and any weights. With 4 x 4 points, both
    // orders 4 and weights present, they start at 5 + 8 + 8 + 16 = 37.
    first = 5 + (nu + ku) + (nv + kv) + (rational ? nu * nv : 0);
    count = nu * nv, a = nu - 1, b = nu * (nv - 1), c = nu * nv - 1, last = count - 1;
  } else if (form == SGM_SURFACE_FORM_BEZIER_PATCH) {
    // Indices a, b and c are the two corners next to point 0 and the one opposite.
    count = 16, a = 12, b = 3, c = 15, last = 15;
  } else if (form == SGM_SURFACE_FORM_BEZIER_NET) {
    // Orders f, h and patch counts g, l; the breaks and the two rows of basis factors come
    // before a net of (g (f - 1) + 1) x (l (h - 1) + 1) points.
    const long long f = data[0], h = data[1], g = data[2], l = data[3];
    if (f >= 1 && h >= 1 && g >= 1 && l >= 1) {
      const long long nu = g * (f - 1) + 1, nv = l * (h - 1) + 1;
      // A larger net leaves count at 0 and so goes to sampling.
      if (nu * nv <= (1LL << 24)) {
        stride = data[4] == 1 ? 4 : 3;
        first = static_cast<int>(5 + (g + 1) + (l + 1) + f + h);
        // Neighbouring patches share their border points. Orders 4 and 4 with 2 x 1 patches give 7
        // x 4 = 28 points, with corners at 6, 21 and 27.
        count = static_cast<int>(nu * nv);
        a = static_cast<int>(nu - 1), b = static_cast<int>(nu * (nv - 1)), c = count - 1, last = count - 1;
      }
    }
  }
  auto point = [&](int k, double* p) {
    if (form == SGM_SURFACE_FORM_BEZIER_PATCH) {
      for (int q = 0; q < 3; ++q) p[q] = realAt(data, 16 * q + k);
    } else {
      for (int q = 0; q < 3; ++q) p[q] = realAt(data, first + stride * k + q);
    }
  };
  if (count >= 4) {
    double p0[3], pa[3], pb[3], pc[3];
    point(0, p0), point(a, pa), point(b, pb), point(c, pc);
    double va[3], vb[3];
    for (int q = 0; q < 3; ++q) va[q] = pa[q] - p0[q], vb[q] = pb[q] - p0[q];
    auto len = [](const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
    // If one side has collapsed to a point, the diagonal to the opposite corner takes its place,
    // so a three-sided net can still span a plane.
    if (len(va) < FLT_MIN)
      for (int q = 0; q < 3; ++q) va[q] = pc[q] - p0[q];
    else if (len(vb) < FLT_MIN)
      for (int q = 0; q < 3; ++q) vb[q] = pc[q] - p0[q];
    const double la = len(va), lb = len(vb);
    if (la > FLT_MIN && lb > FLT_MIN) {
      for (int q = 0; q < 3; ++q) va[q] /= la, vb[q] /= lb;
      if (std::fabs(1.0 - (va[0] * vb[0] + va[1] * vb[1] + va[2] * vb[2])) > FLT_MIN) {
        const double n[3] = {va[1] * vb[2] - va[2] * vb[1], va[2] * vb[0] - va[0] * vb[2],
                             va[0] * vb[1] - va[1] * vb[0]};
        // Plane offset through the first point, which is why the loop below can start at 1.
        const double d = n[0] * p0[0] + n[1] * p0[1] + n[2] * p0[2];
        // Every point but the first is tested, the last one included.
        for (int k = 1; k <= last; ++k) {
          double p[3];
          point(k, p);
          if (std::fabs(n[0] * p[0] + n[1] * p[1] + n[2] * p[2] - d) > tolerance) {
            *flag = 0;
            break;
          }
        }
        // The net's verdict is final, whether planar or not; no evaluation follows.
        return 0;
      }
    }
  }
  double r[SGM_SURFACE_RESULT_DOUBLES] = {};
  int st = 0;
  // The plane comes from the middle of the surface: r[0] to r[2] are used as the point and r[3] to
  // r[5] as its normal direction.
  SrfevlDbl(surface, 0.5, 0.5, 1, r, &st);
  if (st == 1) {
    SGM_REPORT("MSG_SGM_UNABLE_TO_CALC_POINT_ON_SURFACE", kStsSurfaceEval);
    return kStsSurfaceEval;
  }
  const double ln = std::sqrt(r[3] * r[3] + r[4] * r[4] + r[5] * r[5]);
  // Without a usable normal there is no plane to test against, so the surface is reported as not
  // planar, not as an error.
  if (st == 2 || ln <= 1e-10) {
    *flag = 0;
    return 0;
  }
  // N and d must be taken before the sampling loop, which reuses r.
  const double N[3] = {r[3] / ln, r[4] / ln, r[5] / ln};
  const double d = N[0] * r[0] + N[1] * r[1] + N[2] * r[2];
  int n = 4;
  switch (form) {
    case 1004:
    case 1013:
    case 1014:
    case 1015:
    case 1016:
    case 1019:
      n = 2;
      break;
    case SGM_SURFACE_FORM_BEZIER_PATCH:
      n = 3;
      break;
    case SGM_SURFACE_FORM_BSPLINE:
      n = std::min(std::max(data[0], data[1]), 4);
      break;
    case SGM_SURFACE_FORM_BEZIER_NET:
      n = std::min(std::max(data[0] * data[2], data[1] * data[3]), 4);
      break;
    default:
      break;
  }
  // Keeps the samples per direction within the three tables below. A B-spline with 3 x 2 points
  // gets 3, hence 9 samples.
  n = std::clamp(n, 2, 4);
  // The positions lie strictly inside 0 to 1 and mirror each other about 0.5, so no sample falls
  // on an edge.
  static const double g2[2] = {0.211324865405, 0.788675134595};
  static const double g3[3] = {0.112701665379, 0.5, 0.887298334621};
  static const double g4[4] = {0.069431844203, 0.330009478208, 0.669990521792, 0.930568155797};
  const double* g = n == 2 ? g2 : (n == 3 ? g3 : g4);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      SrfevlDbl(surface, g[i], g[j], 0, r, &st);
      if (st == 1) {
        SGM_REPORT("MSG_SGM_UNABLE_TO_CALC_POINT_ON_SURFACE", kStsSurfaceEval);
        return kStsSurfaceEval;
      }
      // Samples must meet a tenth of the tolerance: 0.01 allows a deviation of 0.001. A status
      // other than 0 or 1 skips the sample.
      if (st == 0 && std::fabs(N[0] * r[0] + N[1] * r[1] + N[2] * r[2] - d) > tolerance / 10.0) {
        *flag = 0;
        return 0;
      }
    }
  return 0;
}

namespace {

constexpr int kEdgeStsShared = 38002000;

// Header words a surface reference takes over from the surface it stands
// for: placement flag, orientation, placement, ranges, closure and clamp
// flags, planarity and area.
void edgeCopySurfaceView(const int32_t* from, int32_t* to) {
  to[3] = from[3];
  to[4] = from[4];
  // Covers words 6 to 26. Words 0 to 2 and the data position in word 5 stay as they are in the
  // target, since they belong to its own layout. Both blobs need at least 27 words.
  std::copy(from + 6, from + 27, to + 6);
}

// Word of the carried surface of a form-110 curve of kind 1 or 2; -1 for
// anything else.
int edgeCarriedSurfaceWord(const int32_t* curve) {
  if (!curve || curve[0] != 110) return -1;
  const int h = curve[5];
  // The data position must lie past the header and leave D[1] inside the blob before either word
  // is read.
  if (h < 22 || h >= curve[1]) return -1;
  const int j = curve[h];
  const int kind = curve[h - 1];  // D[0]; D[1] places the carried surface
  // Both positions are one-based, so each loses one: h = 22 and j = 6 give 21 + 5 = 26. The check
  // below also demands 27 words from there, enough for edgeCopySurfaceView.
  const int place = h - 1 + j - 1;
  if ((kind != 1 && kind != 2) || j < 2 || place + 27 > curve[1]) return -1;
  return place;
}

}  // namespace

// Replaces the surface embedded in a form-110 curve by a reference to a stored surface, then makes
// that surface the curve's association. The blob is stored first, so a failure while building it
// leaves the associations alone.
int SgmDbBindEdgeCurveToSurface(int curveId, const int32_t* edge, int surfaceId) {
  const int place = edgeCarriedSurfaceWord(edge);
  if (place < 0) return kStsNoBlob;
  try {
    std::vector<int32_t> bound(static_cast<std::size_t>(place + SGM_SURFACE_REFERENCE_WORDS), 0);
    std::copy(edge, edge + place, bound.begin());
    if (int st = SgmBlobMakeReference(surfaceId, bound.data() + place)) return st;
    // Follows the making of the reference so that the carried surface's orientation, ranges and
    // placement are what the reference ends up with.
    edgeCopySurfaceView(edge + place, bound.data() + place);
    bound[1] = static_cast<int32_t>(bound.size());
    if (int st = DbReplaceCurveBlob(curveId, bound.data())) return st;
  } catch (const std::bad_alloc&) {
    return SGM_STS_NO_MEMORY;
  }
  int32_t kind = 0, id = 0;
  int st = 0;
  // Each pass removes the record just found, so asking for the first again reaches the next one.
  // Running out of records is the normal end; another status is an error and is returned.
  while ((st = mDbGetFirstEntityAssocRev(1, curveId, &kind, &id)) == 0)
    if (int rm = mDbRemoveEntityAssoc(1, curveId, kind, id)) return rm;
  if (st != DB_STS_REL_NO_RECORD) return st;
  return mDbAddEntityAssoc(1, curveId, 2, surfaceId);
}

// Reverses the blob change of SgmDbBindEdgeCurveToSurface by embedding the full surface again. It
// makes no association calls.
int SgmDbUnbindEdgeCurveFromSurface(int curveId, int surfaceId) {
  const int32_t* stored = nullptr;
  if (int st = DbGetCurveBlob(curveId, &stored)) return st;
  try {
    // A private copy, so the curve's words do not depend on the database's pointer while the
    // surface is fetched.
    const std::vector<int32_t> bound(stored, stored + stored[1]);
    const int place = edgeCarriedSurfaceWord(bound.data());
    // The curve must carry a reference, and the second data word of that reference must be this
    // surface's id. The position is checked against the blob length before it is read.
    if (place < 0 || bound[place] != SGM_FORM_SURFACE_REFERENCE || place + bound[place + 5] >= bound[1] ||
        bound[place + bound[place + 5]] != surfaceId)
      return kEdgeStsShared;
    const int32_t* surface = nullptr;
    if (int st = DbGetSurfaceBlob(surfaceId, &surface)) return st;
    std::vector<int32_t> curve(bound.begin(), bound.begin() + place);
    curve.insert(curve.end(), surface, surface + surface[1]);
    // The stored surface brings its own view words; those held in the reference replace them, so
    // the curve keeps the orientation and ranges it was bound with.
    edgeCopySurfaceView(bound.data() + place, curve.data() + place);
    // The copied header still has the length of the shorter, bound blob.
    curve[1] = static_cast<int32_t>(curve.size());
    return DbReplaceCurveBlob(curveId, curve.data());
  } catch (const std::bad_alloc&) {
    return SGM_STS_NO_MEMORY;
  }
}
