// Math-operation names of the results data register: the 27 codes, their
// names, arities and the data type each produces.
#pragma once

constexpr int DR_MATHOP_COUNT = 27;

// The code of a name, compared whole without regard to case; no match: 27
// and 4600402 in *status.
int DrGetMathOp(const char* name, int* status);
// The name of a code 0 to 26 into buffer (room for 10 characters); the
// empty text for other codes. The flag is not used.
void DrMathOpName(int code, int shortForm, char* buffer);
// 2 for codes 0 to 6, 17, 18, 24 and 25; 1 for the other codes up to 26; 0
// above.
int DrMathOpArity(int code);
// "DOT": Scalar for a Vector, "CROSS": Vector for a Vector, "DETERM": Scalar
// for a Tensor (3 for any other operand); every other code keeps the type.
int DrMathOpResultType(int operandType, int code);

// One value group of a math operation: m floats of the operands a and b (b
// null for one operand) into the result; with imaginary parts (ai not null)
// the complex result. Element-wise codes act on every component.
void DrApplyMathOpGroup(int code, int m, const float* a, const float* b, float* out, const float* ai, const float* bi,
                        float* outIm);

// The routine of a math-operation code, for one value group of m floats:
// the operands' real values (b null for one operand), the result's real
// values, then the operands' and the result's imaginary values; with ai
// given the complex result. Null for a code outside 0 to 26.
using DrMathOpFn = void (*)(int m, const float* a, const float* b, float* out, const float* ai, const float* bi,
                            float* outIm);
DrMathOpFn DrGetMathOpRoutine(int code);

// The routine of a complex form (0 Real, 1 Imaginary, 2 Magnitude, 3 Phase,
// 4 Angle; other codes Real) for pairs stored as real and imaginary parts
// (polar 0) or as magnitude and phase in degrees (polar 1): the value of the
// pair (p, q) with the cosine and sine of the form's angle.
using DrComplexFormFn = float (*)(float p, float q, float cosTheta, float sinTheta);
DrComplexFormFn DrGetComplexFormRoutine(int form, int polar);
