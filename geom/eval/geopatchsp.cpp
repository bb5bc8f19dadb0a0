/*
 * Evaluates a bicubic patch from two small tables, one in u and one in v, that hold four basis
 * functions with their first and second derivatives. The tables are multiplied into the 4 by 4
 * block of a coordinate, and picking another row of either table turns the same sum into a partial
 * derivative. The Hermite, Bezier and power entries share one body and differ in the table they
 * ask for. When a normal is wanted, the body crosses the two tangents and falls back on substitute
 * rules where that product nearly vanishes.
 */
#include "geom/eval/geopatchsp.h"

#include <cmath>

#include "geom/eval/geobasis.h"

namespace {

// The table holds the functions at 0..3, their first derivatives at 4..7 and their second at
// 8..11. Callers pick a derivative by adding 4 or 8 to the pointer, so a further basis has to fill
// the same layout.
void bpPatchBasis(BicubicPatchBasis basis, double t, double* table) {
  switch (basis) {
    case BicubicPatchBasis::Hermite:
      HermiteBasisDbl(t, 3, table);
      break;
    case BicubicPatchBasis::Bezier:
      BezierBasisDbl(t, 3, table);
      break;
    case BicubicPatchBasis::Power:
      CubicPowerTermsDbl(t, 3, table);
      break;
  }
}

// Sum over j (v functions, outer) and k (u functions, inner).
double bpPatchSum(const float* block, const double* U, const double* V) {
  double s = 0.0;
  for (int j = 0; j < 4; ++j)
    for (int k = 0; k < 4; ++k) s += U[k] * block[4 * j + k] * V[j];
  return s;
}

struct BpVec3 {
  double x = 0, y = 0, z = 0;
};

BpVec3 bpCross(const BpVec3& a, const BpVec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
BpVec3 bpScaled(const BpVec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
BpVec3 bpPlus(const BpVec3& a, const BpVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
// Squared length in single precision, as the thresholds are compared.
float bpLen2(const BpVec3& a) {
  const float x = static_cast<float>(a.x), y = static_cast<float>(a.y), z = static_cast<float>(a.z);
  return x * x + y * y + z * z;
}

// A derivative of the three coordinates with the u row ur at U and the v
// row vr at V.
BpVec3 bpPartial(const float* patch, const double* U, const double* V) {
  return {bpPatchSum(patch, U, V), bpPatchSum(patch + 16, U, V), bpPatchSum(patch + 32, U, V)};
}

enum class BpFallback { Formed, Zero, KeepCross };

// The substitute normal at a point where Pu x Pv vanishes: Zero for
// parallel tangents without twist, KeepCross off the corners.
BpFallback bpFallbackNormal(BicubicPatchBasis basis, const float* patch, double u, double v, const double* U,
                            const double* V, const BpVec3& pu, const BpVec3& pv, const BpVec3& puu, const BpVec3& pvv,
                            const BpVec3& puv, BpVec3* n) {
  // These are squared lengths: 1e-16 stands for a twist of length 1e-8, 1e-12 for a tangent of
  // length 1e-6.
  const float a = bpLen2(puv), b = bpLen2(pu), c = bpLen2(pv);
  auto corner = [&]() {
    const bool uEnd = u == 0.0 || u == 1.0, vEnd = v == 0.0 || v == 1.0;
    if (!uEnd || !vEnd) return BpFallback::KeepCross;
    // The steps lead into the square: at u = 1, v = 0 they are -0.01 and 0.01. The product rule
    // then gives the change of Pu x Pv; the caller rescales the result, so the signs of the steps
    // matter more than their size.
    const double du = u == 0.0 ? 0.01 : -0.01, dv = v == 0.0 ? 0.01 : -0.01;
    *n = bpPlus(bpScaled(bpPlus(bpCross(puu, pv), bpCross(pu, puv)), du),
                bpScaled(bpPlus(bpCross(puv, pv), bpCross(pu, pvv)), dv));
    return BpFallback::Formed;
  };
  if (a <= 1e-16f) {
    if (b <= 1e-12f) {
      // Crosses Pv here with Pv on the farther u edge. The sign s keeps the factors in the order
      // low u, high u: for u > 0.5, (-Pv(u)) x Pv(0) equals Pv(0) x Pv(u).
      const double uo = u <= 0.5 ? 1.0 : 0.0, s = u <= 0.5 ? 1.0 : -1.0;
      double Uo[12];
      bpPatchBasis(basis, uo, Uo);
      *n = bpCross(bpScaled(pv, s), bpPartial(patch, Uo, V + 4));
      return BpFallback::Formed;
    }
    if (c <= 1e-12f) {
      const double vo = v <= 0.5 ? 1.0 : 0.0, s = v <= 0.5 ? 1.0 : -1.0;
      double Vo[12];
      bpPatchBasis(basis, vo, Vo);
      *n = bpCross(bpScaled(pu, s), bpPartial(patch, U + 4, Vo));
      return BpFallback::Formed;
    }
    return BpFallback::Zero;
  }
  if (b <= 1e-12f) {
    // Just inside v = 0, Pu is about dv Puv, so Pu x Pv points along Puv x Pv. At v = 1 the inward
    // dv is negative, which swaps the factors.
    if (v <= 1e-6) return *n = bpCross(puv, pv), BpFallback::Formed;
    if (1.0 - v <= 1e-6) return *n = bpCross(pv, puv), BpFallback::Formed;
    return corner();
  }
  if (c <= 1e-12f) {
    if (u <= 1e-6) return *n = bpCross(pu, puv), BpFallback::Formed;
    if (1.0 - u <= 1e-6) return *n = bpCross(puv, pu), BpFallback::Formed;
  }
  return corner();
}

}  // namespace

void BicubicPatchEval(BicubicPatchBasis basis, int d, bool normal, const float* patch, float uf, float vf, int order,
                      float* out, int* status) {
  *status = 0;
  const double u = uf, v = vf;
  double U[12], V[12];
  bpPatchBasis(basis, u, U);
  bpPatchBasis(basis, v, V);
  for (int i = 0; i < d; ++i) {
    const float* block = patch + 16 * i;
    out[i] = static_cast<float>(bpPatchSum(block, U, V));
    if (order < 1) continue;
    out[2 * d + i] = static_cast<float>(bpPatchSum(block, U + 4, V));
    out[3 * d + i] = static_cast<float>(bpPatchSum(block, U, V + 4));
    if (order < 2) continue;
    out[4 * d + i] = static_cast<float>(bpPatchSum(block, U + 8, V));
    out[5 * d + i] = static_cast<float>(bpPatchSum(block, U, V + 8));
    if (order < 3) continue;
    out[6 * d + i] = static_cast<float>(bpPatchSum(block, U + 4, V + 4));
  }
  // Without a normal the three reals from index d on keep what the caller had there.
  if (!normal || d != 3 || order < 1) return;
  const BpVec3 pu = bpPartial(patch, U + 4, V), pv = bpPartial(patch, U, V + 4);
  BpVec3 n = bpCross(pu, pv);
  // Written as a negation so that a NaN length also takes the fallback. The second derivatives and
  // the twist are computed afresh because an order of 1 has not produced them.
  if (!(bpLen2(n) > 1e-16f)) {
    const BpVec3 puu = bpPartial(patch, U + 8, V), pvv = bpPartial(patch, U, V + 8),
                 puv = bpPartial(patch, U + 4, V + 4);
    BpVec3 f;
    switch (bpFallbackNormal(basis, patch, u, v, U, V, pu, pv, puu, pvv, puv, &f)) {
      case BpFallback::Zero:
        n = {};
        *status = 1;
        break;
      case BpFallback::KeepCross:
        *status = 1;
        break;
      case BpFallback::Formed: {
        // A substitute can vanish as well, for example when Puv is parallel to Pv, and could not
        // be scaled then.
        const double len = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
        if (len < 1e-20 || !std::isfinite(len)) {
          n = {};
          *status = 1;
        } else {
          n = bpScaled(f, 1e-4 / len);
        }
        break;
      }
    }
  }
  out[3] = static_cast<float>(n.x);
  out[4] = static_cast<float>(n.y);
  out[5] = static_cast<float>(n.z);
}

void BICUBIC_BEZIER_PATCH_EVAL(const float* patch, const float* u, const float* v, const int* order, float* out,
                               int* status) {
  BicubicPatchEval(BicubicPatchBasis::Bezier, 3, true, patch, *u, *v, *order, out, status);
}

void BICUBIC_HERMITE_PATCH_EVAL(const float* patch, const float* u, const float* v, const int* order, float* out,
                                int* status) {
  BicubicPatchEval(BicubicPatchBasis::Hermite, 3, true, patch, *u, *v, *order, out, status);
}

void BICUBIC_POWER_PATCH_EVAL(const float* patch, const float* u, const float* v, const int* order, float* out,
                              int* status) {
  BicubicPatchEval(BicubicPatchBasis::Power, 3, true, patch, *u, *v, *order, out, status);
}

void BICUBIC_HERMITE_PATCH_EVAL_N(const int* d, const float* patch, const float* u, const float* v, const int* order,
                                  float* out, int* status) {
  BicubicPatchEval(BicubicPatchBasis::Hermite, *d, false, patch, *u, *v, *order, out, status);
}

int BicubicBezierPatchEval(const float* patch, float u, float v, int order, float* out) {
  int status = 0;
  BICUBIC_BEZIER_PATCH_EVAL(patch, &u, &v, &order, out, &status);
  return status;
}

int BicubicHermitePatchEval(const float* patch, float u, float v, int order, float* out) {
  int status = 0;
  BICUBIC_HERMITE_PATCH_EVAL(patch, &u, &v, &order, out, &status);
  return status;
}
