// The surface forms past the dispatcher's own switch, and the surface in
// cylindrical coordinates.
#include "geom/eval/sgmsurfmore.h"

#include <cmath>

#include "geom/eval/sgmsurface.h"
#include "geom/eval/sgmsurfpatch.h"
#include "geom/eval/sgmsurfutil.h"

namespace {

// The table is built on first use, so a registration made during another unit's static
// initialisation finds it ready.
GeomEvalSurfaceFormHooks& formHooks() {
  static GeomEvalSurfaceFormHooks hooks;
  return hooks;
}

}  // namespace

// The whole table is replaced: an entry left null in hooks clears the one set before.
void GeomEvalSetSurfaceFormHooks(const GeomEvalSurfaceFormHooks& hooks) { formHooks() = hooks; }

void SrfevlDblForm1019(const int32_t* data, double s, double t, int order, float tol, double* work, int* status) {
  double c[SGM_SURFACE_RESULT_DOUBLES] = {};
  int st = 0;
  // The cylindrical result goes to a local array, so that work stays untouched when this
  // evaluation fails.
  SrfevlDblForm1003(data, s, t, order, tol, c, &st);
  if (st == 1) {
    *status = 1;
    return;
  }
  // (rho, theta, z) and their derivatives by S and T.
  const double rho = c[0], th = c[1], cs = std::cos(th), sn = std::sin(th);
  sgmsrf::set(work, rho * cs, rho * sn, c[2]);
  *status = st > 0 ? st : 0;
  if (order < 1) return;
  const double* dS = c + 6;
  const double* dT = c + 9;
  auto first = [&](const double* d, double* out) {
    // Product rule on (rho cos th, rho sin th): the change of rho acts along the radius, rho times
    // the change of th across it.
    sgmsrf::set(out, d[0] * cs - rho * d[1] * sn, d[0] * sn + rho * d[1] * cs, d[2]);
  };
  first(dS, work + 6);
  first(dT, work + 9);
  sgmsrf::cross(work + 6, work + 9, work + 3);
  // The dot product is a squared length, so tol is compared with the square. On status 2 the
  // second derivatives are not written.
  if (sgmsrf::dot(work + 3, work + 3) <= tol) {
    *status = 2;
    return;
  }
  auto second = [&](const double* da, const double* db, const double* dab, double* out) {
    // r is the radial and q the tangential part. With rho = 2, both angle rates 1 and all else 0,
    // r = -2 and q = 0: a pull towards the axis.
    const double r = dab[0] - rho * da[1] * db[1];
    const double q = da[0] * db[1] + db[0] * da[1] + rho * dab[1];
    sgmsrf::set(out, r * cs - q * sn, r * sn + q * cs, dab[2]);
  };
  if (order >= 2) {
    second(dS, dS, c + 12, work + 12);
    second(dT, dT, c + 15, work + 15);
  }
  // The mixed derivative is filled only from order 3, after the two pure ones at order 2.
  if (order >= 3) second(dS, dT, c + 18, work + 18);
}

bool SrfevlDblMoreForms(const int32_t* blob, double s, double t, int order, float tol, double* work, int* status) {
  // Word 5 counts words from 1, hence the - 1: a value of 25 puts the data at blob + 24.
  const int32_t* data = blob + blob[5] - 1;
  switch (blob[0]) {
    case SGM_SURFACE_FORM_CYLINDRICAL:
      SrfevlDblForm1019(data, s, t, order, tol, work, status);
      return true;
    case SGM_SURFACE_FORM_FILLET:
      SrfevlDblForm1017(data, s, t, order, tol, work, status);
      return true;
    case SGM_SURFACE_FORM_FENCE:
      SrfevlDblForm1023(data, s, t, order, tol, work, status);
      return true;
    case SGM_SURFACE_FORM_ON_SOLID:
      SrfevlDblForm1024(data, s, t, order, tol, work, status);
      return true;
    case SGM_SURFACE_FORM_EXTRUDED:
      SrfevlDblForm1026(data, s, t, order, tol, work, status);
      return true;
    case SGM_SURFACE_FORM_CAD_FACE:
    case SGM_SURFACE_FORM_MDC_PARENT: {
      const auto fn = formHooks().modellerFace;
      *status = fn != nullptr && fn(blob, order, s, t, work) == 0 ? 0 : 1;
      return true;
    }
    case SGM_SURFACE_FORM_COMPOSITE_TRIM:
    case SGM_SURFACE_FORM_ORDINARY_COMPOSITE_TRIM: {
      const auto fn = formHooks().compositeTrim;
      // Starting from 1 makes an empty entry a failure; afterwards any positive status other than
      // 2 is also turned into 1.
      int st = 1;
      if (fn != nullptr) fn(blob, s, t, order, work, &st);
      *status = st <= 0 || st == 2 ? st : 1;
      return true;
    }
    default:
      return false;
  }
}
