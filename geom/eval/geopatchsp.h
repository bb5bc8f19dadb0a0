// Single-precision bicubic patches: 16 reals per coordinate, entry (j, k)
// at 4 (j - 1) + k - 1 of a coordinate's block pairing basis function j of
// v with basis function k of u, in the Hermite (value at 0, value at 1,
// tangent at 0, tangent at 1), Bernstein or power (t^3, t^2, t, 1) basis.
// u and v are not clamped.
//
// out, for d coordinates: P at 0, the normal at d (three reals, written by
// the three-coordinate entries only), Pu at 2d, Pv at 3d, Puu at 4d, Pvv at
// 5d, Puv at 6d. order >= 1 adds Pu, Pv and the normal, >= 2 Puu and Pvv,
// >= 3 Puv. The normal is Pu x Pv, not normalised; where it vanishes a
// substitute of length 1e-4 is formed from the twist, the opposite edge or,
// at a corner of the unit square, the change of Pu x Pv towards the inside.
// status 1 when no normal can be formed (the other outputs stay valid).
#pragma once

enum class BicubicPatchBasis { Hermite, Bezier, Power };

// Shared body; normal selects the normal slot and its computation (d = 3).
void BicubicPatchEval(BicubicPatchBasis basis, int d, bool normal, const float* patch, float u, float v, int order,
                      float* out, int* status);

void BICUBIC_BEZIER_PATCH_EVAL(const float* patch, const float* u, const float* v, const int* order, float* out,
                               int* status);
void BICUBIC_HERMITE_PATCH_EVAL(const float* patch, const float* u, const float* v, const int* order, float* out,
                                int* status);
void BICUBIC_POWER_PATCH_EVAL(const float* patch, const float* u, const float* v, const int* order, float* out,
                              int* status);
// Hermite patch of *d coordinates, no normal.
void BICUBIC_HERMITE_PATCH_EVAL_N(const int* d, const float* patch, const float* u, const float* v, const int* order,
                                  float* out, int* status);
// By-value entries of the Bezier and Hermite patches; they return the status.
int BicubicBezierPatchEval(const float* patch, float u, float v, int order, float* out);
int BicubicHermitePatchEval(const float* patch, float u, float v, int order, float* out);
