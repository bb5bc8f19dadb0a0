/*
 * Evaluates cubics, patches and cells stored as power coefficients, for n components that share
 * one parameter point. The parameter powers are tabulated once, highest first, and each component
 * is a sum of coefficients times table entries. A lower degree uses the same 4-wide layout but
 * starts the loops at a later index, so the entries of the higher powers are not read. Value
 * kernels round the powers to single precision while derivative kernels keep them in double, so
 * the two can differ in the last digits of the same value.
 */
#include "geom/eval/geopowerform.h"

namespace {

// Lowest entry index per direction of a patch block for a degree code.
int pfLowestEntry(int code) { return code == 2 ? 2 : (code == 3 ? 1 : 0); }

// Powers x^(3-c) for c = 0..3, each rounded to single precision.
void pfRoundedPowers(double x, double* p) {
  // The products are formed from floats and stored as double afterwards. Computing them in double
  // instead would change the last digits of the results.
  const float xf = static_cast<float>(x);
  const float x2 = xf * xf, x3 = x2 * xf;
  p[0] = x3, p[1] = x2, p[2] = xf, p[3] = 1.0;
}

// Row b goes with v and column c with u. For lo = 2 the sum is block[10] u v + block[11] v +
// block[14] u + block[15].
double pfPatchValue(const float* block, int lo, const double* pu, const double* pv) {
  double s = 0.0;
  for (int b = lo; b < 4; ++b)
    for (int c = lo; c < 4; ++c) s += block[4 * b + c] * pu[c] * pv[b];
  return s;
}

void pfPatchValues(int lo, const float* c, float u, float v, int n, float* out) {
  double pu[4], pv[4];
  pfRoundedPowers(u, pu);
  pfRoundedPowers(v, pv);
  for (int i = 0; i < n; ++i) out[i] = static_cast<float>(pfPatchValue(c + 16 * i, lo, pu, pv));
}

// Power terms x^(3-c) for c = 0..3 and their first and second derivatives.
void pfPowerRows(double x, double* p0, double* p1, double* p2) {
  // Row p1 is the derivative of p0 entry by entry and p2 that of p1, so swapping rows in a product
  // sum differentiates it without touching the coefficients.
  p0[0] = x * x * x, p0[1] = x * x, p0[2] = x, p0[3] = 1.0;
  p1[0] = 3.0 * x * x, p1[1] = 2.0 * x, p1[2] = 1.0, p1[3] = 0.0;
  p2[0] = 6.0 * x, p2[1] = 2.0, p2[2] = 0.0, p2[3] = 0.0;
}

// A component's six results are written before the next block is read, so the output arrays must
// not overlap the coefficients.
void pfPatchDerivs(int lo, const float* c, float u, float v, int n, float* f, float* fu, float* fv, float* fuu,
                   float* fuv, float* fvv) {
  double u0[4], u1[4], u2[4], v0[4], v1[4], v2[4];
  pfPowerRows(u, u0, u1, u2);
  pfPowerRows(v, v0, v1, v2);
  for (int i = 0; i < n; ++i) {
    const float* b = c + 16 * i;
    f[i] = static_cast<float>(pfPatchValue(b, lo, u0, v0));
    fu[i] = static_cast<float>(pfPatchValue(b, lo, u1, v0));
    fv[i] = static_cast<float>(pfPatchValue(b, lo, u0, v1));
    fuu[i] = static_cast<float>(pfPatchValue(b, lo, u2, v0));
    fuv[i] = static_cast<float>(pfPatchValue(b, lo, u1, v1));
    fvv[i] = static_cast<float>(pfPatchValue(b, lo, u0, v2));
  }
}

}  // namespace

// For coefficients 1, 2, 3, 4 and t = 2 the sum is 8 + 8 + 6 + 4 = 26.
void CUBIC_SEG_EVAL(const float* c, const float* t, const int* n, float* out) {
  const float x = *t, x2 = x * x, x3 = x2 * x;
  for (int i = 0; i < *n; ++i) {
    const float* ci = c + 4 * i;
    out[i] = static_cast<float>(static_cast<double>(ci[0]) * x3 + static_cast<double>(ci[1]) * x2 +
                                static_cast<double>(ci[2]) * x + ci[3]);
  }
}

void CUBIC_CURVE_DERIV(const float* c, const float* t, const int* n, float* value, float* d1, float* d2) {
  // The values are stored before t and the coefficients are read again below, so value must not
  // overlap either. With coefficients 1, 2, 3, 4 and t = 2 the derivatives are 12 + 8 + 3 = 23 and
  // 12 + 4 = 16.
  CUBIC_SEG_EVAL(c, t, n, value);
  const double x = *t;
  for (int i = 0; i < *n; ++i) {
    const float* ci = c + 4 * i;
    d1[i] = static_cast<float>(3.0 * ci[0] * x * x + 2.0 * ci[1] * x + ci[2]);
    d2[i] = static_cast<float>(6.0 * ci[0] * x + 2.0 * ci[1]);
  }
}

// Plain bicubic patch values: the lowest index 0 takes in the 16 entries of a component, and no
// weight enters the sum.
void CUBIC_SEG_EVAL_WEIGHTED(const float* c, const float* u, const float* v, const int* n, float* out) {
  pfPatchValues(0, c, *u, *v, *n, out);
}

void BIQUADRATIC_POWER_VALUES(const float* c, const float* u, const float* v, const int* n, float* out) {
  pfPatchValues(1, c, *u, *v, *n, out);
}

void BILINEAR_POWER_VALUES(const float* c, const float* u, const float* v, const int* n, float* out) {
  pfPatchValues(2, c, *u, *v, *n, out);
}

void BICUBIC_POWER_DERIVS(const float* c, const float* u, const float* v, const int* n, float* f, float* fu, float* fv,
                          float* fuu, float* fuv, float* fvv) {
  pfPatchDerivs(0, c, *u, *v, *n, f, fu, fv, fuu, fuv, fvv);
}

void BIQUADRATIC_POWER_DERIVS(const float* c, const float* u, const float* v, const int* n, float* f, float* fu,
                              float* fv, float* fuu, float* fuv, float* fvv) {
  pfPatchDerivs(1, c, *u, *v, *n, f, fu, fv, fuu, fuv, fvv);
}

void BILINEAR_POWER_DERIVS(const float* c, const float* u, const float* v, const int* n, float* f, float* fu, float* fv,
                           float* fuu, float* fuv, float* fvv) {
  pfPatchDerivs(2, c, *u, *v, *n, f, fu, fv, fuu, fuv, fvv);
}

// The degree is chosen at run time here; code 3 gives lowest index 1, the same path as
// BIQUADRATIC_POWER_VALUES.
void PATCH_POWER_EVAL(const int* code, const float* c, const float* u, const float* v, const int* n, float* out) {
  pfPatchValues(pfLowestEntry(*code), c, *u, *v, *n, out);
}

void PATCH_POWER_EVAL_DERIVS(const int* code, const float* c, const float* u, const float* v, const int* n, float* f,
                             float* fu, float* fv, float* fuu, float* fuv, float* fvv) {
  pfPatchDerivs(pfLowestEntry(*code), c, *u, *v, *n, f, fu, fv, fuu, fuv, fvv);
}

void TRICUBIC_POWER_VALUES(const int* code, const float* c, const float* u, const float* v, const float* w,
                           const int* n, float* out) {
  const int lo = pfLowestEntry(*code);
  double pu[4], pv[4];
  pfRoundedPowers(*u, pu);
  pfRoundedPowers(*v, pv);
  const double x = *w;
  for (int i = 0; i < *n; ++i) {
    const float* cell = c + 64 * i;
    // Blocks a = lo..3 combined as Q3 + w Q2 + w^2 Q1 + w^3 Q0.
    double q[4] = {0, 0, 0, 0};
    // Each block value is rounded to single precision before the w direction is applied, as if it
    // came from the patch value kernel.
    for (int a = lo; a < 4; ++a) q[a] = static_cast<float>(pfPatchValue(cell + 16 * a, lo, pu, pv));
    double s = 0.0;
    // Horner's rule in double precision. Starting at lo leaves out the higher powers of w: for lo
    // = 2 the result is q[2] w + q[3].
    for (int a = lo; a < 4; ++a) s = s * x + q[a];
    out[i] = static_cast<float>(s);
  }
}

void TRICUBIC_POWER_PARTIALS(const int* code, const float* c, const float* u, const float* v, const float* w,
                             const int* n, float* f, float* fu, float* fv, float* fw, float* fuu, float* fuv,
                             float* fuw, float* fvv, float* fvw, float* fww) {
  // The order of this list must match the rows of kOrders, since q indexes both; row 6, {1, 0, 1},
  // belongs to fuw.
  float* outs[10] = {f, fu, fv, fw, fuu, fuv, fuw, fvv, fvw, fww};
  // Derivative orders in (u, v, w) of each output.
  static const int kOrders[10][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 0},
                                     {1, 1, 0}, {1, 0, 1}, {0, 2, 0}, {0, 1, 1}, {0, 0, 2}};
  double pu[3][4], pv[3][4], pw[3][4];
  pfPowerRows(*u, pu[0], pu[1], pu[2]);
  pfPowerRows(*v, pv[0], pv[1], pv[2]);
  pfPowerRows(*w, pw[0], pw[1], pw[2]);
  // This mapping differs from pfLowestEntry: code 1 gives 3, which leaves the constant entry 63
  // alone, whereas there it means cubic. Below 1 the loops are empty and the sums stay 0.
  const int lo = *code < 1 ? 4 : (*code >= 4 ? 0 : 4 - *code);
  for (int i = 0; i < *n; ++i) {
    const float* cell = c + 64 * i;
    for (int q = 0; q < 10; ++q) {
      const int* o = kOrders[q];
      double s = 0.0;
      // Index a selects the power of w, b that of v and k that of u; o[0], o[1] and o[2] pick the
      // derivative row for u, v and w.
      for (int a = lo; a < 4; ++a)
        for (int b = lo; b < 4; ++b)
          for (int k = lo; k < 4; ++k) s += cell[16 * a + 4 * b + k] * pu[o[0]][k] * pv[o[1]][b] * pw[o[2]][a];
      outs[q][i] = static_cast<float>(s);
    }
  }
}

// x takes the place of u and y that of v, so x belongs to the column index of the coefficients.
void POWER_PATCH_EVAL_2(const float* c, const float* x, const float* y, const int* n, float* out) {
  BIQUADRATIC_POWER_VALUES(c, x, y, n, out);
}

void POWER_PATCH_EVAL_1(const float* c, const float* x, const float* y, const int* n, float* out) {
  BILINEAR_POWER_VALUES(c, x, y, n, out);
}

void POWER_PATCH_DERIVS_3(const float* c, const float* x, const float* y, const int* n, float* f, float* fx, float* fy,
                          float* fxx, float* fxy, float* fyy) {
  BICUBIC_POWER_DERIVS(c, x, y, n, f, fx, fy, fxx, fxy, fyy);
}

void POWER_PATCH_DERIVS_2(const float* c, const float* x, const float* y, const int* n, float* f, float* fx, float* fy,
                          float* fxx, float* fxy, float* fyy) {
  BIQUADRATIC_POWER_DERIVS(c, x, y, n, f, fx, fy, fxx, fxy, fyy);
}

void POWER_PATCH_DERIVS_1(const float* c, const float* x, const float* y, const int* n, float* f, float* fx, float* fy,
                          float* fxx, float* fxy, float* fyy) {
  BILINEAR_POWER_DERIVS(c, x, y, n, f, fx, fy, fxx, fxy, fyy);
}
