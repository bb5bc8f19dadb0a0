// Placing a value among ascending abscissae, the steps of dynamic fields
// and the single-point evaluation of a time or frequency field.
#pragma once

constexpr int FLD_STS_NO_ABSCISSAE = 30001446;
constexpr int FLD_STS_EXTRAP_ONE_POINT = 30001447;    // linear extrapolation from one abscissa
constexpr int FLD_STS_EXTRAP_ZERO_LENGTH = 30001448;  // linear extrapolation over an end interval of length 0
constexpr int FLD_STS_NOT_DYNAMIC = 30001449;
constexpr int FLD_STS_NOT_BRACKETED = 30001450;
constexpr int FLD_STS_NOT_TIME_OR_FREQ = 30001031;

// Extrapolation options beyond the ends.
enum : int { FLD_EXTRAP_CONSTANT = 1, FLD_EXTRAP_LINEAR = 2, FLD_EXTRAP_ZERO = 3 };
// Location kinds.
enum : int { FLD_LOC_BELOW = 0, FLD_LOC_ABOVE = 1, FLD_LOC_BETWEEN = 2, FLD_LOC_ON = 3 };

// Kind and 0-based bracketing indexes of *value among x[0..n-1], with the
// abscissae at lo and hi. Status.
int FldTableLocate(int n, const float* x, const float* value, int option, int* kind, int* lo, int* hi, float* xlo,
                   float* xhi);
int FLD_TABLE_LOCATE(const int* n, const float* x, const float* value, const int* option, int* kind, int* lo, int* hi,
                     float* xlo, float* xhi);

// 1-based interval lo..hi of x(1..n) around value and its isoparametric
// weight (-1 at x(lo), +1 at x(hi)); clamp 1 keeps it within the table.
int FLD_TABLE_BRACKET(int* lo, int* hi, float* weight, const float* value, const int* clamp, const float* x,
                      const int* n);

// Locates *value among the steps of a dynamic field (0-based steps).
int FldEvalDynGetSteps(int fieldId, const float* value, int* kind, int* lo, int* hi, float* slo, float* shi);
int FLD_EVAL_DYN_GET_STEPS(const int* fieldId, const float* value, int* kind, int* lo, int* hi, float* slo, float* shi);

// Value of a time or frequency field at one time and frequency: 0 or a
// status; -1 for a field that is not one.
int GetFldValDynamic(int fieldId, const double* time, const double* frequency, double* out);
