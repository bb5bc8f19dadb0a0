// Evaluation of faces and surfaces held by the solid modeller.
#include "sgm/sgmcadface.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "geom/eval/geosurfutil.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmcadupdate.h"
#include "sgm/sgmdbread.h"

namespace {

// A step in parameter units, not scaled to the size of the range.
constexpr double kDiffStep = 0.0001;
constexpr double kInside = 1e-7;
constexpr int kKernelTries = 3;

// The blob holds integer words, so the float is read by copying its bits rather than by casting
// the pointer.
float rangeWord(const int32_t* blob, int w) {
  float f;
  std::memcpy(&f, blob + w, sizeof f);
  return f;
}

// The double is narrowed to float here, so a stored bound can differ slightly from the parameter
// used in the evaluation.
void setRangeWord(int32_t* blob, int w, double value) {
  const float f = static_cast<float>(value);
  std::memcpy(blob + w, &f, sizeof f);
}

// The modeller surface and face of a blob; face 0 when the tag is a surface.
int cadSurfaceOf(const int32_t* blob, int* surf, int* face) {
  int tag = 0;
  if (int rc = SgmBlobGetCadTag(blob, &tag)) return rc;
  int isSurf = 0;
  if (int rc = PK_ENTITY_is_surf(tag, &isSurf)) return rc;
  if (isSurf) {
    *surf = tag, *face = 0;
    return 0;
  }
  int orientation = 0;
  *face = tag;
  // Points are evaluated on the surface under the face; the face tag is kept because its parameter
  // box may be smaller than the surface's.
  return PK_FACE_ask_oriented_surf(tag, surf, &orientation);
}

// The face's parameter box (u low, v low, u high, v high); without a face,
// that of the surface's first face.
int faceUvBox(int surf, int face, double box[4]) {
  if (face != 0) return PK_FACE_find_uvbox(face, box);
  int n = 0;
  int* faces = nullptr;
  if (int rc = PK_SURF_ask_faces(surf, &n, &faces)) return rc;
  // The first tag is copied out before the kernel's array is released. A surface without faces has
  // no box to give and ends in SK_ERR_NO_GEOMETRY.
  const int first = n > 0 ? faces[0] : 0;
  PK_MEMORY_free(faces);
  if (first == 0) return SK_ERR_NO_GEOMETRY;
  return PK_FACE_find_uvbox(first, box);
}

// The modeller's point at (u, v).
int kernelPoint(int surf, double u, double v, double* p) { return PK_SURF_eval(surf, u, v, 0, 0, p); }

// Derivatives by differences of the modeller's points; see
// SgmCadFaceDiffDerivs.
int diffDerivs(int surf, char letter, double h, const int32_t* blob, double u, double v, int n, double* out) {
  // Either case of the letter is taken, and another letter returns 1. The order is clamped to 1 to
  // 3, and out receives three doubles for each order up to it, so it must hold 3n values.
  const char dir = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if (dir != 'U' && dir != 'V') return 1;
  n = std::clamp(n, 1, 3);
  const bool alongU = dir == 'U';
  const double x = alongU ? u : v;
  const double lo = rangeWord(blob, alongU ? 18 : 20), hi = rangeWord(blob, alongU ? 19 : 21);
  const double mid = 0.5 * (lo + hi);
  auto sample = [&](double off, double* p) {
    return alongU ? kernelPoint(surf, u + off, v, p) : kernelPoint(surf, u, v + off, p);
  };
  double P[5][3];
  // Central differences are used only when n + 2 steps fit on both sides of x. With n = 1, h =
  // 0.0001 and a range of 0 to 1, x = 0.5 passes, while x = 0.0002 lacks the 0.0003 needed below
  // it and goes one-sided. The min and max let a range stored high to low work too.
  if (x - (n + 2) * h >= std::min(lo, hi) && x + (n + 2) * h <= std::max(lo, hi)) {
    // The centre sample sits in P[2]. Orders 1 and 2 need one neighbour on each side, and order 3
    // needs two, which fill P[0] and P[4].
    const int reach = n < 3 ? 1 : 2;
    for (int k = -reach; k <= reach; ++k)
      if (int rc = sample(k * h, P[k + 2])) return rc;
    for (int c = 0; c < 3; ++c) {
      out[c] = (P[3][c] - P[1][c]) / (2 * h);
      if (n >= 2) out[3 + c] = (P[3][c] - 2 * P[2][c] + P[1][c]) / (h * h);
      if (n >= 3) out[6 + c] = (P[4][c] - 2 * P[3][c] + 2 * P[1][c] - P[0][c]) / (2 * h * h * h);
    }
    return 0;
  }
  // Near an end of the range the samples run towards its middle, so they do not step over the near
  // bound. A negative s also corrects the sign of the odd orders, which divide by s and s cubed.
  const double s = mid < x ? -h : h;
  // Order n needs n + 2 samples, x itself included: P[0] to P[2] for the first derivative, up to
  // P[4] for the third.
  for (int k = 0; k <= n + 1; ++k)
    if (int rc = sample(k * s, P[k])) return rc;
  for (int c = 0; c < 3; ++c) {
    out[c] = (4 * P[1][c] - 3 * P[0][c] - P[2][c]) / (2 * s);
    if (n >= 2) out[3 + c] = (2 * P[0][c] - 5 * P[1][c] + 4 * P[2][c] - P[3][c]) / (s * s);
    if (n >= 3) out[6 + c] = (18 * P[1][c] - 5 * P[0][c] - 24 * P[2][c] + 14 * P[3][c] - 3 * P[4][c]) / (2 * s * s * s);
  }
  return 0;
}

// The singular-point path: the modeller at one order lower, the rest by
// differences, every entry placed by its (u, v) orders in the buffer of
// order d (entry j (d + 1) + i).
int evalSingular(const int32_t* blob, int surf, int face, double u, double v, double* buffer, bool wantNormal,
                 double* normal, int d) {
  // For d = 2 the modeller is asked for order 1, and its 2 by 2 entries are spread into rows of
  // three: entries 0, 1, 2, 3 land at 0, 1, 3, 4. Entry 4 is then overwritten by the difference
  // value below, and the gaps at 2 and 6 are filled with the second derivatives.
  const int lower = d - 1;
  double low[3 * 9] = {};
  const int rc = wantNormal && lower >= 0 ? PK_SURF_eval_with_normal(surf, u, v, lower, lower, low, normal)
                                          : PK_SURF_eval(surf, u, v, std::max(lower, 0), std::max(lower, 0), low);
  if (rc) return rc;
  const int ls = std::max(lower, 0) + 1;
  for (int j = 0; j < ls; ++j)
    for (int i = 0; i < ls; ++i)
      for (int c = 0; c < 3; ++c) buffer[3 * (j * (d + 1) + i) + c] = low[3 * (j * ls + i) + c];
  // With d = 1 a row has two entries, so dP/du belongs at entry 1 and dP/dv at entry 2.
  if (d == 1) {
    double du[3], dv[3];
    if (diffDerivs(surf, 'U', kDiffStep, blob, u, v, 1, du)) return SGM_CAD_FACE_DIFF_U_FAILED;
    if (diffDerivs(surf, 'V', kDiffStep, blob, u, v, 1, dv)) return SGM_CAD_FACE_DIFF_V_FAILED;
    std::copy(du, du + 3, buffer + 3), std::copy(dv, dv + 3, buffer + 6);
    return 0;
  }
  double du[6], dv[6];
  if (diffDerivs(surf, 'U', kDiffStep, blob, u, v, 2, du)) return SGM_CAD_FACE_DIFF_U_FAILED;
  if (diffDerivs(surf, 'V', kDiffStep, blob, u, v, 2, dv)) return SGM_CAD_FACE_DIFF_V_FAILED;
  // The second halves of du and dv hold the second derivatives. The first half of dv is kept as
  // the base value for the mixed derivative.
  std::copy(du + 3, du + 6, buffer + 3 * 2), std::copy(dv + 3, dv + 6, buffer + 3 * 6);
  // The mixed derivative: the change of dP/dv over a step towards the
  // middle of the face's u box.
  double box[4];
  // The blob's own range words stand in when the modeller gives no box; they are stored u low, u
  // high, v low, v high, unlike the box order.
  if (faceUvBox(surf, face, box) != 0)
    box[0] = rangeWord(blob, 18), box[2] = rangeWord(blob, 19), box[1] = rangeWord(blob, 20),
    box[3] = rangeWord(blob, 21);
  const double s = u > 0.5 * (box[0] + box[2]) ? -kDiffStep : kDiffStep;
  double dv2[3];
  if (diffDerivs(surf, 'V', kDiffStep, blob, u + s, v, 1, dv2)) return SGM_CAD_FACE_DIFF_U_FAILED;
  for (int c = 0; c < 3; ++c) buffer[3 * 4 + c] = (dv2[c] - dv[c]) / s;
  return 0;
}

// At most three modeller evaluations, repairing rejected parameters.
int evalRetry(int surf, int face, int32_t* blob, double u, double v, int d, bool wantNormal, double* buffer,
              double* normal) {
  // The three attempts are shared by all repairs, and u and v are changed only locally. For u =
  // 1.2 in a box of 0 to 1, the first rejection moves u to 1, a second moves it to 0.9999999, and
  // a third returns the outside-face status.
  int code = 0, moves = 0;
  double box[4] = {};
  bool haveBox = false;
  for (int attempt = 0; attempt < kKernelTries; ++attempt) {
    code = wantNormal ? PK_SURF_eval_with_normal(surf, u, v, d, d, buffer, normal)
                      : PK_SURF_eval(surf, u, v, d, d, buffer);
    if (code == 0) return 0;
    if (code == SGM_PS_ERR_OUTSIDE_FACE) {
      if (!haveBox) {
        if (int rc = faceUvBox(surf, face, box)) return rc;
        haveBox = true;
        // A moved parameter is also written to the matching range word, so the caller's blob
        // changes: words 18 and 19 bound u, 20 and 21 bound v.
        if (u < box[0]) u = box[0], setRangeWord(blob, 18, u);
        if (u > box[2]) u = box[2], setRangeWord(blob, 19, u);
        if (v < box[1]) v = box[1], setRangeWord(blob, 20, v);
        if (v > box[3]) v = box[3], setRangeWord(blob, 21, v);
        continue;
      }
      // Being on the edge was not enough, so the point goes just inside the box, once.
      if (++moves >= 2) return SGM_PS_ERR_OUTSIDE_FACE;
      if (u <= box[0] + kInside) u = box[0] + kInside, setRangeWord(blob, 18, u);
      if (u >= box[2] - kInside) u = box[2] - kInside, setRangeWord(blob, 19, u);
      if (v <= box[1] + kInside) v = box[1] + kInside, setRangeWord(blob, 20, v);
      if (v >= box[3] - kInside) v = box[3] - kInside, setRangeWord(blob, 21, v);
      continue;
    }
    if (code == SGM_PS_ERR_NO_DERIVATIVES) {
      // A failure in here is not returned itself; the loop uses up another attempt and finally
      // reports the modeller's code.
      if (evalSingular(blob, surf, face, u, v, buffer, wantNormal, normal, d) == 0) return 0;
      continue;
    }
    return code;
  }
  return code;
}

}  // namespace

int SgmCadFaceEval(int32_t* blob, int order, double u, double v, double* result) {
  if (order < 0) return -1;
  int surf = 0, face = 0;
  if (int rc = cadSurfaceOf(blob, &surf, &face)) return rc;
  // The modeller is asked for order 2 at most, since the mixed derivative for order 3 is already
  // among those entries.
  const int d = std::min(order, 2);
  const bool wantNormal = order >= 1;
  double buffer[30] = {};
  double normal[3] = {};
  if (int rc = evalRetry(surf, face, blob, u, v, d, wantNormal, buffer, normal)) return rc;
  const auto vec = [&](int k) { return buffer + 3 * k; };
  sgmsrf::set(result, buffer[0], buffer[1], buffer[2]);
  if (order >= 1) {
    // A normal of almost no length is left as it is, which avoids a division by zero.
    const double len = std::sqrt(sgmsrf::dot(normal, normal));
    const double f = len > 1e-30 ? 1.0 / len : 1.0;
    sgmsrf::set(result + 3, normal[0] * f, normal[1] * f, normal[2] * f);
    std::copy(vec(1), vec(1) + 3, result + 6);
    // Entries come in rows of d + 1, so dP/dv is entry 2 for d = 1 and entry 3 for d = 2.
    std::copy(vec(d + 1), vec(d + 1) + 3, result + 9);
  }
  if (order >= 2) {
    std::copy(vec(2), vec(2) + 3, result + 12);
    std::copy(vec(6), vec(6) + 3, result + 15);
  }
  // The result grows with the order: 3 doubles for 0, 12 for 1, 18 for 2 and 21 from 3 on, the
  // mixed derivative last.
  if (order >= 3) std::copy(vec(4), vec(4) + 3, result + 18);
  return 0;
}

// A negative order is raised to 0, and any failing status becomes 1.
int SrfevlDblForm1010(const int32_t* blob, int order, double s, double t, double* work) {
  // The range words may be rewritten: the dispatcher's blobs are writable.
  return SgmCadFaceEval(const_cast<int32_t*>(blob), std::max(order, 0), s, t, work) == 0 ? 0 : 1;
}

int SgmCadFaceDiffDerivs(char letter, double h, const int32_t* blob, double u, double v, int n, double* out) {
  int tag = 0;
  if (int rc = SgmBlobGetCadTag(blob, &tag)) return rc;
  int isSurf = 0;
  if (int rc = PK_ENTITY_is_surf(tag, &isSurf)) return rc;
  int surf = tag;
  if (!isSurf) {
    int ifail = 0;
    IDSOFF(&tag, &surf, &ifail);
    if (ifail) return ifail;
  }
  // The range words 18 to 21 of the blob must be set, as they decide between central and one-sided
  // differences.
  return diffDerivs(surf, letter, h, blob, u, v, n, out);
}

// Both vectors are emptied first, so a failure leaves no old values in them. The kernel's arrays
// are copied and then released here.
int SgmCadFaceJoints(const int32_t* blob, std::vector<double>* u, std::vector<double>* v) {
  u->clear(), v->clear();
  int surf = 0, face = 0;
  if (int rc = cadSurfaceOf(blob, &surf, &face)) return rc;
  int nu = 0, nv = 0;
  double *ul = nullptr, *vl = nullptr;
  if (int rc = SkSurfJoints(surf, &nu, &ul, &nv, &vl)) return rc;
  if (ul) u->assign(ul, ul + nu);
  if (vl) v->assign(vl, vl + nv);
  PK_MEMORY_free(ul);
  PK_MEMORY_free(vl);
  return 0;
}

int SgmPsSurfacePeriodicity(const int32_t* blob, int* uFlag, int* vFlag) {
  int surf = 0, face = 0;
  if (int rc = cadSurfaceOf(blob, &surf, &face)) return rc;
  double ranges[4];
  int periodic[2];
  // The flags are written only once the query succeeds.
  if (int rc = PK_SURF_ask_params(surf, ranges, periodic)) return rc;
  *uFlag = periodic[0] != SK_PERIODICITY_NONE ? 1 : 0;
  *vFlag = periodic[1] != SK_PERIODICITY_NONE ? 1 : 0;
  return 0;
}

int SgmPsSurfaceParamFlags(int surface, int* uFlag, int* vFlag) {
  // Without a surface the flags keep the caller's values, although 0 is returned.
  if (surface == 0) return 0;
  int lists[2] = {0, 0}, ifail = 0;
  ENSUPA(&surface, &lists[0], &lists[1], &ifail);
  if (ifail) return ifail;
  int* flags[2] = {uFlag, vFlag};
  for (int k = 0; k < 2; ++k) {
    double len = 0;
    int fail = 0;
    OUTLEN(&lists[k], &len, &fail);
    // A list whose length cannot be read counts as empty, which gives flag 0. Entries are numbered
    // from 1.
    const int n = fail ? 0 : static_cast<int>(len);
    *flags[k] = 0;
    for (int i = 1; i <= n; ++i) {
      int value = 0, one = 1;
      GTINLI(&lists[k], &i, &one, &value, &fail);
      if (fail == 0 && (value == SK_PARAM_PERIODIC || value == SK_PARAM_CLOSED || value == SK_PARAM_DEGENERATE_LOW ||
                        value == SK_PARAM_DEGENERATE_HIGH))
        *flags[k] = 1;
    }
    // The lists were created by the query for this caller, so each is deleted after its scan.
    DELIST(&lists[k], &fail);
  }
  return 0;
}

// The value stays -1 when the mass cannot be read or is negative. The return reports only the mass
// query itself, so 0 can come with -1 and callers must test the value too.
int SgmPsEntityMassValue(int entity, double* value) {
  int lists[5] = {}, ifail = 0, one = 1;
  const double accuracy = 0.99;
  MASSPR(&one, &entity, &accuracy, lists, &ifail);
  *value = -1.0;
  if (ifail == 0) {
    double mass = 0;
    int fail = 0;
    GTRLLI(&lists[1], &one, &one, &mass, &fail);
    if (fail == 0 && mass >= 0.0) *value = mass;
  }
  // Lists are released on failure as well; a zero tag means none was made.
  for (int k = 0; k < 5; ++k) {
    int fail = 0;
    if (lists[k] != 0) DELIST(&lists[k], &fail);
  }
  return ifail;
}

// On 0 the caller owns the array and must release it with PK_MEMORY_free. A surface without faces
// counts as a failure, with count 0 and a null array.
int SgmPsSurfFaces(int surface, int* count, int** faces) {
  *count = 0;
  *faces = nullptr;
  int n = 0;
  int* array = nullptr;
  if (PK_SURF_ask_faces(surface, &n, &array) != 0 || n <= 0) {
    PK_MEMORY_free(array);
    return -1;
  }
  *count = n, *faces = array;
  return 0;
}

int SgmPsRefreshCadSurfaceBlob(int32_t* blob, int* kernelTag) {
  // The update runs before the lookup, so the copy and the tag read from it come from the
  // refreshed definition.
  if (int rc = SgmDbCadUpdateGeometryDefs(SGM_CAD_PARASOLID)) return rc;
  int surface = 0;
  if (int rc = SgmBlobGetModelTagEntity(blob, &surface)) return rc;
  const int32_t* stored = nullptr;
  if (int rc = SgmUGetSurfaceBlobById(surface, &stored)) return rc;
  // The shorter length limits the copy, so nothing is written beyond the length the caller's blob
  // had.
  const int32_t words = std::min(blob[1], stored[1]);
  std::copy(stored, stored + words, blob);
  return SgmBlobGetCadTag(blob, kernelTag);
}
