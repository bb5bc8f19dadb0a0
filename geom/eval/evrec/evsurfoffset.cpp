// Offset surfaces (type 65) of any base record, moving off degenerate
// places of the base, and externally evaluated surfaces (type 66) placed by
// a matrix and a translation.
#include <cmath>

#include "geom/eval/evrec/evsurf.h"

namespace {

using EvoVec = double[3];

inline double evoDot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline void evoCross(const double* a, const double* b, double* c) {
  // The components go through temporaries so that c may be the same array as a or b.
  const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2], z = a[0] * b[1] - a[1] * b[0];
  c[0] = x, c[1] = y, c[2] = z;
}
// c = a x b + e x f
inline void evoCross2(const double* a, const double* b, const double* e, const double* f, double* c) {
  // This is the product rule for a normal: with n = Su x Sv, n_u is Suu x Sv + Su x Suv, which
  // callers pass as the two pairs. Both products are finished before c is written, so c may
  // overlap an input.
  EvoVec p, q;
  evoCross(a, b, p);
  evoCross(e, f, q);
  for (int k = 0; k < 3; ++k) c[k] = p[k] + q[k];
}

// The external routines in use: the empty pair unless another is installed.
void evoEmptyEvaluate(const double*, const double*, const double*, const int*, const int*, double*, int*) {}
void evoEmptyTransform(const double*, const double*, double*) {}
// The pair is shared by every type 66 evaluation, so installing another one changes the results of
// existing surfaces too.
EvExternalSurfaceFn gEvoEvaluate = evoEmptyEvaluate;
EvExternalTransformFn gEvoTransform = evoEmptyTransform;

// Moves x by 0.0001 toward the middle m.
inline double evoToward(double x, double m) { return x <= m ? x + 0.0001 : x - 0.0001; }

}  // namespace

void EvSetExternalSurfaceRoutines(EvExternalSurfaceFn evaluate, EvExternalTransformFn transform) {
  // Both routines are replaced together. A null argument puts the empty routine back for its half
  // rather than keeping the one installed before.
  gEvoEvaluate = evaluate != nullptr ? evaluate : evoEmptyEvaluate;
  gEvoTransform = transform != nullptr ? transform : evoEmptyTransform;
}

void ExternalSurfaceEvaluate(const double* handle, const double* u, const double* v, const int* order, const int* one,
                             double* out, int* status) {
  gEvoEvaluate(handle, u, v, order, one, out, status);
}

void ExternalVectorTransform(const double* vector, const double* matrix, double* out) {
  gEvoTransform(vector, matrix, out);
}

void EvSurfType66(const EvExternalBlock* d, EvSurfRequest R, const double uv[2], EvSurfResult* r) {
  // The masks overlap on purpose: the bits of 0x3C0 lie inside 0x3F8, because third derivatives
  // are formed below as differences of second ones and so need order 2 from the routine.
  const int order = (R & 0x3F8) ? 2 : 1;
  const bool diffs = (R & 0x3C0) != 0;
  const int one = 1;
  // Blocks start zeroed: a routine that writes nothing gives zeros, not
  // stale memory.
  double P[6][3] = {}, Pu[6][3] = {}, Pv[6][3] = {};
  int status = 0;
  ExternalSurfaceEvaluate(&d->prepared, &uv[0], &uv[1], &order, &one, P[0], &status);
  const double h = 1e-6;
  if (diffs) {
    // Two more evaluations, one stepped in u and one in v, supply the forward differences. They
    // are skipped when no third derivative is asked for.
    const double u2 = uv[0] + h, v2 = uv[1] + h;
    ExternalSurfaceEvaluate(&d->prepared, &u2, &uv[1], &order, &one, Pu[0], &status);
    ExternalSurfaceEvaluate(&d->prepared, &uv[0], &v2, &order, &one, Pv[0], &status);
  }
  // The first three reals are the translation and the matrix starts at the fourth. The translation
  // is added to the point only, since tangents do not change under it. With the empty transform x
  // stays zero and the point comes out as T.
  const double* T = d->reals;
  const double* M = d->reals + 3;
  EvoVec x = {};
  ExternalVectorTransform(P[0], M, x);
  for (int k = 0; k < 3; ++k) r->v[kEvP][k] = x[k] + T[k];
  EvoVec Su = {}, Sv = {};
  ExternalVectorTransform(P[1], M, Su);
  ExternalVectorTransform(P[2], M, Sv);
  auto put = [r](int m, const double* a) { r->v[m][0] = a[0], r->v[m][1] = a[1], r->v[m][2] = a[2]; };
  if (R & kEvSu) put(kEvU, Su);
  if (R & kEvSv) put(kEvV, Sv);
  // The routine's rows are point, u, v, uu, vv, uv: the mixed derivative comes last, so UV reads
  // row 5 and VV row 4.
  if (R & kEvSuu) put(kEvUU, P[3]);
  if (R & kEvSuv) put(kEvUV, P[5]);
  if (R & kEvSvv) put(kEvVV, P[4]);
  if (R & (kEvUnitNormal | kEvNormal)) {
    EvoVec N;
    evoCross(Su, Sv, N);
    if (R & kEvNormal) put(kEvN, N);
    const double len = std::sqrt(evoDot(N, N));
    if ((R & kEvUnitNormal) && len >= 1e-10) {
      const EvoVec n1 = {N[0] / len, N[1] / len, N[2] / len};
      put(kEvN1, n1);
    }
  }
  auto diff = [&](int m, const double* a, const double* b) {
    for (int k = 0; k < 3; ++k) r->v[m][k] = (a[k] - b[k]) / h;
  };
  // Each third derivative is the change of a second one over the step h: UUV is the change of uv
  // along u, UVV the change of uv along v.
  if (R & kEvSuuu) diff(kEvUUU, Pu[3], P[3]);
  if (R & kEvSuuv) diff(kEvUUV, Pu[5], P[5]);
  if (R & kEvSuvv) diff(kEvUVV, Pv[5], P[5]);
  if (R & kEvSvvv) diff(kEvVVV, Pv[4], P[4]);
}

void EvSurfType65(const EvOffsetBlock* data, EvSurfRequest R, const double uv[2], EvSurfResult* r) {
  EvSurfaceRecord* base = data->base;
  // The offset of a reversed base lies along the reversed normal: its
  // derivatives are those of the distance taken negative.
  const double d = data->distance;
  const double dd = base->reversed != 0 ? -d : d;
  const int a = EvSurfOrderU(R), b = EvSurfOrderV(R);
  // The offset adds the unit normal, which is built from first derivatives, so the base is asked
  // for one order more than the request. For a = 2 and b = 0 the mask grows from 0x407 to 0x4DF.
  EvSurfRequest Rb = 0x407;
  if (a >= 1) Rb |= 0x018;
  if (b >= 1) Rb |= 0x030;
  if (a >= 1 && b >= 1) Rb |= 0x180;
  if (a >= 2) Rb |= 0x0C0;
  if (b >= 2) Rb |= 0x300;
  const double mu = (base->uRange[0] + base->uRange[1]) / 2.0, mv = (base->vRange[0] + base->vRange[1]) / 2.0;
  double at[2] = {uv[0], uv[1]};
  EvSurfResult B{};
  EvoVec S0 = {}, n = {}, nu = {}, nv = {}, savedSu = {}, savedSv = {};
  bool haveSu = false, haveSv = false, sigmaN = false;
  double phi = 0.0;
  for (int pass = 0; pass < 4; ++pass) {
    evsrf(base, Rb, at, &B);
    const double* Su = B.v[kEvU];
    const double* Sv = B.v[kEvV];
    // The limits are on squared lengths: 1e-20 means a tangent shorter than 1e-10, and the 1e-10
    // for n below means a normal shorter than 1e-5.
    const bool sigmaU = evoDot(Su, Su) < 1e-20, sigmaV = evoDot(Sv, Sv) < 1e-20;
    evoCross(Su, Sv, n);
    sigmaN = evoDot(n, n) < 1e-10;
    if (pass == 0)
      for (int k = 0; k < 3; ++k) S0[k] = r->v[kEvP][k] = B.v[kEvP][k];
    double F = 0.0, G = 0.0;
    phi = 0.0;
    // phi is 1 / |n|. At a degenerate normal phi, F and G stay zero, which avoids the division and
    // reduces the offset's first derivatives to those of the base.
    if (R != 0 && !sigmaN) {
      phi = 1.0 / std::sqrt(evoDot(n, n));
      F = dd * phi, G = phi * phi * phi;
    }
    bool omegaU = false, omegaV = false;
    if (R & 0x019) {
      if (sigmaN)
        nu[0] = nu[1] = nu[2] = 0.0;
      else
        evoCross2(B.v[kEvUU], Sv, Su, B.v[kEvUV], nu);
      // The unit normal is n phi, so its u derivative is phi n_u + phi_u n with phi_u = -(n . n_u)
      // phi^3. cu is the factor of n and F the factor of n_u, both already times the signed
      // distance.
      const double cu = -dd * evoDot(n, nu) * G;
      if (R & kEvSu) {
        for (int k = 0; k < 3; ++k) r->v[kEvU][k] = Su[k] + cu * n[k] + F * nu[k];
        omegaU = evoDot(r->v[kEvU], r->v[kEvU]) < 1e-20;
      }
    }
    if (R & 0x032) {
      if (sigmaN)
        nv[0] = nv[1] = nv[2] = 0.0;
      else
        evoCross2(B.v[kEvUV], Sv, Su, B.v[kEvVV], nv);
      const double cv = -dd * evoDot(n, nv) * G;
      if (R & kEvSv) {
        for (int k = 0; k < 3; ++k) r->v[kEvV][k] = Sv[k] + cv * n[k] + F * nv[k];
        omegaV = evoDot(r->v[kEvV], r->v[kEvV]) < 1e-20;
      }
    }
    const bool again = sigmaU || sigmaV || sigmaN || omegaU || omegaV;
    // A vanishing v derivative means the v curve at this u has collapsed, and moving along v would
    // stay on it, so the step is taken in u. The other branch moves v for the opposite case.
    if (sigmaV || omegaV) {
      at[0] = evoToward(at[0], mu);
      // The u derivative is kept from the first pass that had a usable one, so that the shifted
      // passes, needed only to recover the other direction, do not replace it.
      if (!omegaU && (R & kEvSu) && !haveSu) {
        for (int k = 0; k < 3; ++k) savedSu[k] = r->v[kEvU][k];
        haveSu = true;
      }
    } else if (sigmaN || sigmaU || omegaU) {
      at[1] = evoToward(at[1], mv);
      // No test of omegaV is needed here, because this branch is reached only when sigmaV and
      // omegaV are both false.
      if ((R & kEvSv) && !haveSv) {
        for (int k = 0; k < 3; ++k) savedSv[k] = r->v[kEvV][k];
        haveSv = true;
      }
    }
    // If the fourth pass is still degenerate, the parameters have moved once more without being
    // evaluated. B, n and phi therefore belong to the last point evaluated, not to the final value
    // of at.
    if (!again) break;
  }
  // The point: the first pass's base point moved along the last unit normal.
  const double* n1 = B.v[kEvN1];
  // This takes d and not dd, because n1 is the base evaluator's own normal, while n above is
  // formed from the plain derivatives and needs the sign put in.
  for (int k = 0; k < 3; ++k) r->v[kEvP][k] = S0[k] + d * n1[k];
  if (haveSu)
    for (int k = 0; k < 3; ++k) r->v[kEvU][k] = savedSu[k];
  if (haveSv)
    for (int k = 0; k < 3; ++k) r->v[kEvV][k] = savedSv[k];
  // Second derivatives are taken where the last pass was evaluated, which is a shifted place if
  // the base was degenerate, even when a saved first derivative comes from an earlier pass.
  if (R & 0x038) {
    const double *Su = B.v[kEvU], *Sv = B.v[kEvV], *Suu = B.v[kEvUU], *Suv = B.v[kEvUV], *Svv = B.v[kEvVV];
    const double *Suuu = B.v[kEvUUU], *Suuv = B.v[kEvUUV], *Suvv = B.v[kEvUVV], *Svvv = B.v[kEvVVV];
    EvoVec nuu = {}, nuv = {}, nvv = {}, t;
    if (!sigmaN) {
      // n_u and n_v of the last pass, whatever the request's first bits.
      evoCross2(Suu, Sv, Su, Suv, nu);
      evoCross2(Suv, Sv, Su, Svv, nv);
      evoCross2(Suuu, Sv, Su, Suuv, nuu);
      evoCross(Suu, Suv, t);
      for (int k = 0; k < 3; ++k) nuu[k] += 2.0 * t[k];
      // Differentiating n_u along v also gives Suv x Suv, which is zero, so three products remain.
      evoCross2(Suuv, Sv, Suu, Svv, nuv);
      evoCross(Su, Suvv, t);
      for (int k = 0; k < 3; ++k) nuv[k] += t[k];
      evoCross2(Suvv, Sv, Su, Svvv, nvv);
      evoCross(Suv, Svv, t);
      for (int k = 0; k < 3; ++k) nvv[k] += 2.0 * t[k];
    }
    const double f = sigmaN ? 0.0 : dd;
    const double p3 = phi * phi * phi, p5 = p3 * phi * phi;
    const double nnu = evoDot(n, nu), nnv = evoDot(n, nv);
    const double phiU = -nnu * p3, phiV = -nnv * p3;
    // These are the second derivatives of (n . n)^(-1/2). The phi^5 term comes from
    // differentiating phi^3 and the phi^3 term from differentiating n . n_u.
    const double phiUU = 3.0 * nnu * nnu * p5 - (evoDot(n, nuu) + evoDot(nu, nu)) * p3;
    const double phiUV = 3.0 * nnu * nnv * p5 - (evoDot(n, nuv) + evoDot(nu, nv)) * p3;
    const double phiVV = 3.0 * nnv * nnv * p5 - (evoDot(n, nvv) + evoDot(nv, nv)) * p3;
    for (int k = 0; k < 3; ++k) {
      if (R & kEvSuu) r->v[kEvUU][k] = Suu[k] + f * (phiUU * n[k] + 2.0 * phiU * nu[k] + phi * nuu[k]);
      if (R & kEvSuv) r->v[kEvUV][k] = Suv[k] + f * (phiUV * n[k] + phiU * nv[k] + phiV * nu[k] + phi * nuv[k]);
      if (R & kEvSvv) r->v[kEvVV][k] = Svv[k] + f * (phiVV * n[k] + 2.0 * phiV * nv[k] + phi * nvv[k]);
    }
  }
  if (!(R & (kEvUnitNormal | kEvNormal))) return;
  EvoVec N;
  // The factors are read back from r, so they are the offset's derivatives only when the request
  // also had kEvSu and kEvSv set. Swapping them turns the normal for a reversed base.
  if (base->reversed != 0)
    evoCross(r->v[kEvV], r->v[kEvU], N);
  else
    evoCross(r->v[kEvU], r->v[kEvV], N);
  if (R & kEvNormal)
    for (int k = 0; k < 3; ++k) r->v[kEvN][k] = N[k];
  if (R & kEvUnitNormal) {
    const double len = std::sqrt(evoDot(N, N));
    for (int k = 0; k < 3; ++k) r->v[kEvN1][k] = len < 1e-5 ? 0.0 : N[k] / len;
  }
}
