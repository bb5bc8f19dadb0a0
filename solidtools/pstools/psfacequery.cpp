// Point queries of CAD faces.
#include "solidtools/pstools/psfacequery.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmfacebody.h"
#include "sgm/sgmps.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmtopo.h"

namespace {

constexpr double kFqTwoPi = 6.283185307179586;

// The blob's 3x4 placement (row by row).
void fqMatrix(const int32_t* blob, double m[12]) {
  // Words 6 to 17 of the blob; m[3], m[7] and m[11] are the translation.
  for (int k = 0; k < 12; ++k) m[k] = GeomBlobReal(blob, 6 + k);
}

// Point into the frame of the blob's placement (inverse of the placement):
// false when the 3x3 part is singular to 1e-6.
bool fqInversePlace(const int32_t* blob, double p[3]) {
  if (blob[3] == 0) return true;
  double m[12];
  fqMatrix(blob, m);
  const double a[3][3] = {{m[0], m[1], m[2]}, {m[4], m[5], m[6]}, {m[8], m[9], m[10]}};
  const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                     a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                     a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  // The negated test also refuses a determinant that is not a number. The determinant grows with
  // the cube of a uniform scale, so a scale of 0.005 gives 1.25e-7 and is refused.
  if (!(std::fabs(det) > 1e-6)) return false;
  const double q[3] = {p[0] - m[3], p[1] - m[7], p[2] - m[11]};
  double inv[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // The cyclic indices already carry the cofactor's sign, and taking rows from j and columns
      // from i transposes. For i = 0, j = 1 this gives a[2][1]*a[0][2] - a[2][2]*a[0][1].
      const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      inv[i][j] = (a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0]) / det;
    }
  for (int i = 0; i < 3; ++i) p[i] = inv[i][0] * q[0] + inv[i][1] * q[1] + inv[i][2] * q[2];
  return true;
}

void fqPlace(const int32_t* blob, double p[3]) {
  if (blob[3] == 0) return;
  double m[12];
  fqMatrix(blob, m);
  // p is overwritten row by row while each row needs all three old values, hence the copy.
  const double q[3] = {p[0], p[1], p[2]};
  for (int r = 0; r < 3; ++r) p[r] = m[4 * r] * q[0] + m[4 * r + 1] * q[1] + m[4 * r + 2] * q[2] + m[4 * r + 3];
}

// Owns one kernel list and deletes it on every way out of a function; tag 0 means nothing to
// delete. It must not be copied, or both copies would delete the same list.
struct FqList {
  int tag = 0;
  ~FqList() {
    int ifail = 0;
    if (tag) DELIST(&tag, &ifail);
  }
};

}  // namespace

// Evaluates the surface at (u, v), gathers the kernel tags of the face's edge uses in a list and
// asks the kernel which is nearest. The winning tag is matched back to its edge use, the kernel's
// curve parameter is normalised to t, and the curve point at t is projected onto the face.
void SgmPsClpttb(const int32_t* blob, double u, double v, double* uo, double* vo, double* t, int* loop, int* edge) {
  *uo = u, *vo = v, *t = -1.0, *loop = 0, *edge = 0;
  if (!blob || blob[1] < 6) return;
  std::vector<int32_t> flat(blob, blob + blob[1]);
  // With word 3 cleared the placement is ignored, so the point comes out in the frame of the
  // kernel's own geometry, where the search takes place.
  flat[3] = 0;
  double s[21] = {};
  int st = 0;
  SrfevlDbl(flat.data(), u, v, 0, s, &st);
  if (st != 0) return;
  int entity = 0, face = 0;
  if (SgmBlobGetModelTagEntity(blob, &entity) != 0 || SgmBlobGetCadTag(blob, &face) != 0) return;
  int nLoops = 0, n = 0;
  SgmDbGetNumLoopsFace(entity, 0, &nLoops, &n, nullptr, &st);
  if (st != 0 || n < 1) return;
  std::vector<int> loops(static_cast<std::size_t>(n)), curves(static_cast<std::size_t>(n)),
      senses(static_cast<std::size_t>(n)), tags(static_cast<std::size_t>(n), 0);
  if (SgmDbGetGFaceEdgeIds(entity, 0, n, loops.data(), curves.data(), senses.data()) != 0) return;
  FqList list;
  int ifail = 0;
  const int tagType = SK_LIST_TAG;
  CRLIST(&tagType, &list.tag, &ifail);
  if (SgmPsErrorPassThrough(ifail) != 0) return;
  for (int i = 0; i < n; ++i) {
    const int32_t* cb = nullptr;
    if (SgmUGetCurveBlobById(curves[static_cast<std::size_t>(i)], &cb) != 0 ||
        SgmBlobGetCadTag(cb, &tags[static_cast<std::size_t>(i)]) != 0)
      return;
    // Kernel lists count from 1, so edge use i goes to position i + 1.
    const int at = i + 1, one = 1;
    PTTGLI(&list.tag, &at, &one, &tags[static_cast<std::size_t>(i)], &ifail);
    if (SgmPsErrorPassThrough(ifail) != 0) return;
  }
  FqList found;
  double closest[3], param = 0.0;
  const int hint = 0;
  CLPTEN(s, &list.tag, &hint, &found.tag, closest, &param, &ifail);
  if (SgmPsErrorPassThrough(ifail) != 0) return;
  int first = 0;
  const int at = 1, one = 1;
  GTTGLI(&found.tag, &at, &one, &first, &ifail);
  if (SgmPsErrorPassThrough(ifail) != 0) return;
  int k = -1;
  // If two edge uses share a tag, the lower position is reported. k = 2 gives edge 3.
  for (int i = 0; i < n && k < 0; ++i)
    if (tags[static_cast<std::size_t>(i)] == first) k = i;
  if (k < 0) return;
  *loop = loops[static_cast<std::size_t>(k)];
  *edge = k + 1;
  const int32_t* cb = nullptr;
  int curveTag = 0;
  if (SgmUGetCurveBlobById(curves[static_cast<std::size_t>(k)], &cb) != 0 || SgmBlobGetCadTag(cb, &curveTag) != 0)
    return;
  int isCurve = 0;
  if (int rc = PK_ENTITY_is_curve(curveTag, &isCurve)) {
    SgmPsClearLastError(rc);
    return;
  }
  // The tag may name an edge or fin and not a curve; the parameter range below is asked of a
  // curve, so the tag is replaced by that of its curve.
  if (!isCurve) {
    int sense = 0;
    double interval[2];
    const int option = 0;
    OUGEEF(&curveTag, &option, &curveTag, interval, &sense, nullptr, &ifail);
    if (SgmPsErrorPassThrough(ifail) != 0) return;
  }
  double range[2];
  int kind = 0;
  ENCUPA(&curveTag, range, &kind, &ifail);
  if (SgmPsErrorPassThrough(ifail) != 0) return;
  const double ws = GeomBlobReal(cb, 18), we = GeomBlobReal(cb, 19);
  if ((kind == SK_PARAM_PERIODIC || kind == SK_PARAM_CLOSED) && range[1] > range[0]) {
    // Whole periods bring the kernel's parameter into the blob's range. On an edge from 5 to 7
    // with period 6.28, 0.5 becomes 6.78 and t is 0.89. The 1e-6 slack keeps values at the ends
    // from jumping a period.
    const double p = range[1] - range[0];
    while (param - ws < -1e-6) param += p;
    while (we - param < -1e-6) param -= p;
    // A parameter outside the edge goes to the nearer end. For an edge from 1 to 2 with period
    // 6.28, 3 has dropped to -3.28 and returns to 3, as 1 past the end is closer than 4.28 before
    // the start.
    if (param < ws && (param + p) - we < ws - param) param += p;
  }
  // An empty range leaves t at -1, although loop and edge are already set.
  if (!(std::fabs(we - ws) > 0.0)) return;
  *t = (param - ws) / (we - ws);
  double q[12] = {};
  CrvevlDbl(cb, *t, 0, q, &st);
  if (st != 0) return;
  // The projection works on copies, so if it fails uo and vo keep the input values.
  double ru = u, rv = v, r[12] = {};
  if (MDPTSF_KERNEL_E10_SHIM(q, blob, &ru, &rv, r) != 0) return;
  *uo = ru, *vo = rv;
}

// The point is taken into the kernel's frame through the inverse placement, the search runs there,
// and the point found is carried back with fqPlace before it is returned.
int SgmPsRobustPave(const double* point, const int32_t* blob, double* u, double* v, double* xyz, int* status) {
  *status = 0;
  // Presence alone counts, so an empty value also switches the hints off.
  const bool robust = std::getenv("KV8_UG_ROBUST_PAVER") != nullptr;
  double p[3] = {point[0], point[1], point[2]};
  int face = 0;
  if (!blob || !SgmBlobIsCadLinked(blob) || blob[0] == 112) return *status = SGM_STS_NOT_CAD_FORM;
  if (!fqInversePlace(blob, p)) return *status = 1;
  if ((*status = SgmBlobGetCadTag(blob, &face)) != 0) return *status;
  // Word 4 marks exchanged parameters: u and v are swapped here to match the kernel's order and
  // swapped back before returning.
  if (blob[4] != 0) std::swap(*u, *v);
  const double ws = GeomBlobReal(blob, 18), we = GeomBlobReal(blob, 19);
  const double vs = GeomBlobReal(blob, 20), ve = GeomBlobReal(blob, 21);
  int ifail = 0, nHints = 0;
  FqList pointList, hintList;
  const int realType = SK_LIST_REAL, one = 1, three = 3, zero = 0, two = 2;
  CRLIST(&realType, &pointList.tag, &ifail);
  SgmPsErrorPassThrough(ifail);
  PTRLLI(&pointList.tag, &one, &three, p, &ifail);
  SgmPsErrorPassThrough(ifail);
  if (!robust && *u != -1.0 && *v != -1.0) {
    CRLIST(&realType, &hintList.tag, &ifail);
    SgmPsErrorPassThrough(ifail);
    const double hint[2] = {vs + (ve - vs) * *v, ws + (we - ws) * *u};
    PTRLLI(&hintList.tag, &one, &two, hint, &ifail);
    SgmPsErrorPassThrough(ifail);
    nHints = 2;
  }
  const int kinds[2] = {14701, 14702}, lists[2] = {hintList.tag, hintList.tag};
  double closest[3] = {p[0], p[1], p[2]}, uv[2] = {0.0, 0.0};
  CLPTFA(&pointList.tag, &face, &nHints, kinds, lists, closest, uv, &ifail);
  // A search that fails with hints is repeated without them, so poor start values do not decide
  // the outcome.
  if (nHints > 0 && ifail != 0) CLPTFA(&pointList.tag, &face, &zero, kinds, lists, closest, uv, &ifail);
  SgmPsErrorPassThrough(ifail);
  double pu = uv[0], pv = uv[1];
  while (pu - ws < 1e-6) pu += kFqTwoPi;
  while (we - pu < -1e-6) pu -= kFqTwoPi;
  while (pv - vs < 1e-6) pv += kFqTwoPi;
  while (ve - pv < -1e-6) pv -= kFqTwoPi;
  *u = we != ws ? (pu - ws) / (we - ws) : 0.0;
  *v = ve != vs ? (pv - vs) / (ve - vs) : 0.0;
  fqPlace(blob, closest);
  if (blob[4] != 0) std::swap(*u, *v);
  xyz[0] = closest[0], xyz[1] = closest[1], xyz[2] = closest[2];
  return *status;
}

// out must have room for 5 * n doubles; vertex i = 2 fills out[10] to out[14]. Coordinates are
// read as floats, so the doubles carry single precision.
void ExtSgmPsSrfVtx(const int32_t* blob, int n, double* out) {
  if (!blob || n <= 0) return;
  std::vector<int> ids(static_cast<std::size_t>(n), 0);
  int entity = 0;
  if (SgmBlobGetModelTagEntity(blob, &entity) != 0 || SgmDbGetGFaceVertexIds(entity, n, ids.data()) != 0) return;
  for (int i = 0; i < n; ++i) {
    float xyz[3];
    int st = 0;
    SgmDbGetPoint(ids[static_cast<std::size_t>(i)], xyz, &st);
    if (st != 0) return;
    float u = -1.0f, v = -1.0f, r[12];
    SGM_NEAREST_POINT_ON_SURFACE(xyz, blob, &u, &v, r);
    const double rec[5] = {xyz[0], xyz[1], xyz[2], u, v};
    std::copy(rec, rec + 5, out + 5 * i);
  }
}

int PS_SRF_VERTEX_SHIM(const int32_t* blob, const int* n, double* out) {
  ExtSgmPsSrfVtx(blob, *n, out);
  return 0;
}

int SgmPsClpttbF(const int32_t* blob, const double* u, const double* v, double* uo, double* vo, double* t, int* loop,
                 int* edge) {
  // The result is 0 even when no edge was found; callers tell that from edge 0.
  SgmPsClpttb(blob, *u, *v, uo, vo, t, loop, edge);
  return 0;
}

int SgmPsRobustPaveF(const double* point, const int32_t* blob, double* u, double* v, double* xyz, int* status) {
  SgmPsRobustPave(point, blob, u, v, xyz, status);
  return 0;
}
