// Solid-modeller surface derivatives by finite differences.
#include "geom/eval/geopsderiv.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/solidkernel/solidkernel.h"

namespace {

// A function-local static is built on first use, so hooks can be set during static initialisation
// too. The one set is shared by the whole process.
SgmPsDerivHooks& derivHooks() {
  static SgmPsDerivHooks hooks;
  return hooks;
}

// Asks the kernel for its last error, which clears it; returns code.
int derivClearLastError(int code) {
  int last = 0;
  (void)PK_ERROR_ask_last(&last);
  return code;
}

}  // namespace

void SgmPsSetDerivHooks(const SgmPsDerivHooks& hooks) { derivHooks() = hooks; }
const SgmPsDerivHooks& SgmPsGetDerivHooks() { return derivHooks(); }

double SgmVecDot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void SgmVecCross3(const double* a, const double* b, double* out) {
  // The products are finished before out is written, so out may be the same array as a or b.
  const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  out[0] = x, out[1] = y, out[2] = z;
}

// Evaluate later replaces the ranges and midpoints, and DirDerivs the direction and order, but
// neither sets step.
void SgmPsSurfDeriv::Init() {
  direction = 'a';
  step = 0.0001;
  uMin = 0.0, uMax = 1.0, vMin = 0.0, vMax = 1.0;
  uMid = 0.5, vMid = 0.5;
  order = 0;
}

int SgmPsSurfDeriv::sample(double s, double* p) {
  uDerivs = vDerivs = 0;
  surfaceTag = surface;
  // Only the coordinate along the direction is replaced by s; the other stays at the stored u or
  // v.
  const double su = direction == 'U' ? s : u, sv = direction == 'U' ? v : s;
  lastError = PK_SURF_eval(surface, su, sv, uDerivs, vDerivs, p);
  return lastError;
}

int SgmPsSurfDeriv::Central(double* out) {
  // Order 3 needs two steps to either side, lower orders one. P[0] and P[4] are then left unset
  // and not read.
  const int lo = order == 3 ? -2 : -1, hi = -lo;
  const double s = direction == 'U' ? u : v, h = step;
  double P[5][3];  // P[k + 2] = P(s + k h)
  for (int k = lo; k <= hi; ++k)
    if (int rc = sample(s + k * h, P[k + 2])) return rc;
  for (int c = 0; c < 3; ++c) {
    out[c] = (P[3][c] - P[1][c]) / (2 * h);
    if (order >= 2) out[3 + c] = (P[3][c] - 2 * P[2][c] + P[1][c]) / (h * h);
    // Check with s^3 at s = 0, h = 1: (8 - 2 - 2 + 8) / 2 = 6, its third derivative.
    if (order == 3) out[6 + c] = (P[4][c] - 2 * P[3][c] + 2 * P[1][c] - P[0][c]) / (2 * h * h * h);
  }
  return 0;
}

int SgmPsSurfDeriv::OneSided(double* out) {
  const double s = direction == 'U' ? u : v, mid = direction == 'U' ? uMid : vMid;
  // The step points towards the middle of the range, and its sign carries into the odd powers of
  // b, so the same formulas serve both ends.
  const double b = mid < s ? -step : step;
  double F[5][3];
  for (int i = 0; i <= order + 1; ++i)
    if (int rc = sample(s + i * b, F[i])) return rc;
  for (int c = 0; c < 3; ++c) {
    out[c] = (4 * F[1][c] - 3 * F[0][c] - F[2][c]) / (2 * b);
    if (order >= 2) out[3 + c] = (2 * F[0][c] - 5 * F[1][c] + 4 * F[2][c] - F[3][c]) / (b * b);
    if (order == 3)
      out[6 + c] = (-5 * F[0][c] + 18 * F[1][c] - 24 * F[2][c] + 14 * F[3][c] - 3 * F[4][c]) / (2 * b * b * b);
  }
  return 0;
}

int SgmPsSurfDeriv::DirDerivs(char dir, double pu, double pv, int n, double* out) {
  const char d = dir >= 'a' && dir <= 'z' ? static_cast<char>(dir - 'a' + 'A') : dir;
  if (d != 'U' && d != 'V') return 1;
  direction = d;
  u = pu, v = pv;
  order = std::clamp(n, 1, 3);
  // The margin is wider than the central formula's reach. With step 0.0001 and order 2 it is
  // 0.0004, so s = 0.0003 in a range from 0 to 1 goes to OneSided.
  const double m = (order + 2) * step;
  const double s = d == 'U' ? u : v, lo = d == 'U' ? uMin : vMin, hi = d == 'U' ? uMax : vMax;
  return s - m >= lo && s + m <= hi ? Central(out) : OneSided(out);
}

int SgmPsSurfDeriv::Evaluate(int entity, double pu, double pv, int n, double* out) {
  surface = surfaceTag = entity;
  std::memset(scratch, 0, sizeof scratch);
  int isSurf = 0;
  if (PK_ENTITY_is_surf(entity, &isSurf) != 0 || isSurf == 0) {
    // An entity that is not a surface is exchanged for one here; the calls below work on the
    // resulting tag.
    int ifail = 0;
    IDSOFF(&entity, &surface, &ifail);
    if (ifail != 0) return ifail;
    surfaceTag = surface;
  }
  int nf = 0;
  int* faces = nullptr;
  if (int rc = PK_SURF_ask_faces(surface, &nf, &faces)) {
    lastError = rc;
    return rc;
  }
  const int face = nf > 0 ? faces[0] : 0;
  // The first tag has been copied out already, so the kernel's array can be released before the
  // hook runs.
  PK_MEMORY_free(faces);
  double ub[2] = {0.0, 1.0}, vb[2] = {0.0, 1.0};
  if (derivHooks().faceUvBox != nullptr)
    if (int rc = derivHooks().faceUvBox(face, ub, vb)) return rc;
  uMin = ub[0], uMax = ub[1], vMin = vb[0], vMax = vb[1];
  uMid = 0.5 * (uMin + uMax), vMid = 0.5 * (vMin + vMax);
  const int k = n < 1 ? 0 : (n > 2 ? 3 : n);
  // std::clamp requires ordered bounds, so a hook must deliver boxes with low not above high.
  double x = std::clamp(pu, uMin, uMax), y = std::clamp(pv, vMin, vMax);
  lastError = PK_SURF_eval(surface, x, y, 0, 0, out);
  if (k == 0 || lastError != 0) return lastError;
  // A retry recomputes the derivatives and the normal at the shifted point, while the position in
  // out[0..2] stays that of the clamped parameters. After three failures the last derivatives
  // remain in out and 2 is returned.
  for (int attempt = 0; attempt < 3; ++attempt) {
    double du[9], dv[9], shifted[9];
    if (int rc = DirDerivs('U', x, y, 2, du)) return rc;
    if (int rc = DirDerivs('V', x, y, 2, dv)) return rc;
    double suv[3] = {0.0, 0.0, 0.0};
    if (k == 3) {
      // The shift heads for the middle to stay inside the range; dividing by the signed s keeps
      // the sign of the mixed derivative right.
      const double s = x > uMid ? -1e-5 : 1e-5;
      if (int rc = DirDerivs('V', x + s, y, 1, shifted)) return rc;
      for (int c = 0; c < 3; ++c) suv[c] = (shifted[c] - dv[c]) / s;
    }
    for (int c = 0; c < 3; ++c) {
      out[6 + c] = du[c], out[9 + c] = dv[c];
      if (k >= 2) out[12 + c] = du[3 + c], out[15 + c] = dv[3 + c];
      if (k == 3) out[18 + c] = suv[c];
    }
    SgmVecCross3(out + 6, out + 9, out + 3);
    if (std::sqrt(SgmVecDot3(out + 3, out + 3)) > 1e-8) return 0;
    x += x < uMid ? 0.0001 : -0.0001;
    y += y < vMid ? 0.0001 : -0.0001;
  }
  return 2;
}

int SgmPsVertexPoint(int vertex, int* point) {
  const int rc = PK_VERTEX_ask_point(vertex, point);
  return rc != 0 ? derivClearLastError(rc) : 0;
}

int SgmPsVertexEdges(int vertex, int** edges) {
  int n = 0;
  // The count stays local, so the caller receives the array and a status but not its length.
  const int rc = PK_VERTEX_ask_oriented_edges(vertex, &n, edges, nullptr);
  return rc != 0 ? derivClearLastError(rc) : 0;
}

int SgmPsListLength(int list, double* length) {
  int ifail = 0;
  // OUTLEN reports through ifail, which is handed back without the last-error call that the vertex
  // queries make.
  OUTLEN(&list, length, &ifail);
  return ifail;
}
