// Interpolation in tables of up to three variables and the complex-value
// forms of frequency tables.
#pragma once

constexpr int FLD_STS_COMPLEX_COUNT = 30001402;       // complex form with other than 2 values
constexpr int FLD_STS_COMPLEX_PAIR = 30001518;        // conversion between these forms not supported
constexpr int FLD_STS_COMPLEX_TARGET = 30001519;      // target form outside 1..4
constexpr int FLD_STS_COMPLEX_NO_DECIBEL = 30001520;  // magnitude <= 0 has no decibel value

// Complex forms.
enum : int { FLD_COMPLEX_RI = 1, FLD_COMPLEX_MP_DEG = 2, FLD_COMPLEX_MP_RAD = 3, FLD_COMPLEX_DB_DEG = 4 };

// One value of a table of n1 x n2 x n3 entries (third axis fastest) at a
// point: axis i uses variables[positions[i] - 1]. Mode 1 clamps to the
// ends, 3 gives 0 outside the table, others extrapolate linearly.
int FLD_TABLE_INTERP(const int* n1, const int* n2, const int* n3, const float* axis1, const float* axis2,
                     const float* axis3, const float* data, const float* variables, float* result, const int* positions,
                     const int* ignored, const int* mode);
// m values per entry (m planes one after another). Form 2 or 3: the planes
// hold real and imaginary parts and the result is rebuilt as magnitude and
// phase, the phase kept within half a turn of phaseRef's (the table in its
// own form) along axis 1.
int FLD_TABLE_INTERP_MULTI(const int* n1, const int* n2, const int* n3, const int* m, const float* axis1,
                           const float* axis2, const float* axis3, const float* data, const int* form,
                           const float* phaseRef, const float* variables, const int* positions, const int* ignored,
                           const int* mode, float* out);
// The complex form of a field value-type code: codes 19, 20, 21 give flag
// 1, form 1, 2, 3 and variable code 14; any other code zeros.
int FLD_COMPLEX_FORM_OF_TYPE(const int* code, int* complexFlag, int* form, int* variableCode);
// n values stored as n first components then n second components.
int FLD_COMPLEX_CONVERT(const int* source, const int* target, const int* n, float* values);
