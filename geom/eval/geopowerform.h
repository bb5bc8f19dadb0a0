// Polynomials in power form, single-precision data evaluated component
// after component in double precision.
//
// Cubic: four reals per component, highest power first (c1 t^3 + c2 t^2 +
// c3 t + c4). Patch: 16 reals per component, entry 4b + c multiplying
// u^(3-c) v^(3-b); the quadratic kernels read only entries with b, c >= 1,
// the linear ones only b, c >= 2. Cell: 64 reals per component, entry
// 16a + 4b + c multiplying u^(3-c) v^(3-b) w^(3-a). The powers of the value
// kernels are rounded to single precision before use. No statuses; n < 1
// writes nothing.
#pragma once

void CUBIC_SEG_EVAL(const float* c, const float* t, const int* n, float* out);
void CUBIC_CURVE_DERIV(const float* c, const float* t, const int* n, float* value, float* d1, float* d2);

// Patch kernels of one degree each.
void CUBIC_SEG_EVAL_WEIGHTED(const float* c, const float* u, const float* v, const int* n, float* out);
void BIQUADRATIC_POWER_VALUES(const float* c, const float* u, const float* v, const int* n, float* out);
void BILINEAR_POWER_VALUES(const float* c, const float* u, const float* v, const int* n, float* out);
void BICUBIC_POWER_DERIVS(const float* c, const float* u, const float* v, const int* n, float* f, float* fu, float* fv,
                          float* fuu, float* fuv, float* fvv);
void BIQUADRATIC_POWER_DERIVS(const float* c, const float* u, const float* v, const int* n, float* f, float* fu,
                              float* fv, float* fuu, float* fuv, float* fvv);
void BILINEAR_POWER_DERIVS(const float* c, const float* u, const float* v, const int* n, float* f, float* fu, float* fv,
                           float* fuu, float* fuv, float* fvv);

// Degree code: 2 linear, 3 quadratic, any other cubic.
void PATCH_POWER_EVAL(const int* code, const float* c, const float* u, const float* v, const int* n, float* out);
void PATCH_POWER_EVAL_DERIVS(const int* code, const float* c, const float* u, const float* v, const int* n, float* f,
                             float* fu, float* fv, float* fuu, float* fuv, float* fvv);
// Cell values: code 2 linear, 3 quadratic, any other cubic in each
// parameter.
void TRICUBIC_POWER_VALUES(const int* code, const float* c, const float* u, const float* v, const float* w,
                           const int* n, float* out);
// Cell value and first and second partials: code 4 (or more) cubic, 3
// quadratic, 2 linear, 1 the constant entry only, below 1 all zeros.
void TRICUBIC_POWER_PARTIALS(const int* code, const float* c, const float* u, const float* v, const float* w,
                             const int* n, float* f, float* fu, float* fv, float* fw, float* fuu, float* fuv,
                             float* fuw, float* fvv, float* fvw, float* fww);

// The same kernels under the names of the power-form patch family: value
// only for degree 2 and 1, value with first and second partials for degree
// 3, 2 and 1 (x the second argument, y the third).
void POWER_PATCH_EVAL_2(const float* c, const float* x, const float* y, const int* n, float* out);
void POWER_PATCH_EVAL_1(const float* c, const float* x, const float* y, const int* n, float* out);
void POWER_PATCH_DERIVS_3(const float* c, const float* x, const float* y, const int* n, float* f, float* fx, float* fy,
                          float* fxx, float* fxy, float* fyy);
void POWER_PATCH_DERIVS_2(const float* c, const float* x, const float* y, const int* n, float* f, float* fx, float* fy,
                          float* fxx, float* fxy, float* fyy);
void POWER_PATCH_DERIVS_1(const float* c, const float* x, const float* y, const int* n, float* f, float* fx, float* fy,
                          float* fxx, float* fxy, float* fyy);
