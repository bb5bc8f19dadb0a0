// Derivation keywords of the results data register: the 67 codes, their
// keywords, the data type each produces from a vector or tensor and whether
// it depends on the coordinate system.
#pragma once

constexpr int DR_DERIVE_VONM = 0;
constexpr int DR_DERIVE_ASIS = 54;
constexpr int DR_DERIVE_VMSTRN = 58;
constexpr int DR_DERIVE_UNKNOWN = 60;
constexpr int DR_DERIVE_COUNT = 67;

// The code of a keyword, compared whole without regard to case; an empty
// (or null) keyword is 54 ("ASIS"). No match: 60 and 4600204 in *status.
int DrGetDeriveType(const char* keyword, int* status);
// The keyword of a code 0 to 66 into buffer (room for 10 characters); the
// empty text for other codes. The flag is not used.
void DrDeriveTypeName(int code, int shortForm, char* buffer);
// The data type produced from the input data type (0 Scalar, 1 Vector, 2
// Tensor): 3 where the input is refused or the code is unknown. A scalar is
// refused by every code but 54, which keeps the input type.
int DrDeriveOutputType(int inputType, int code);
// 0 for the invariants (codes 0 to 7, 10 to 12, 22, 25 to 28, 50 to 53 and
// 58), 1 for every other code.
int DrDeriveNeedsCoordSystem(int code);

#include <cstdint>

// One derivation of one value: real input and output, and the imaginary
// input and output (both null for real values).
typedef void (*DrDeriveFn)(const float* in, float* out, const float* inIm, float* outIm);
// The routine and output component count of a code for an input of 6
// (tensor), 3 (vector) or 1 (scalar: the copy routine, 1) components; 0 and
// no routine where the input is refused or the count is another.
void DrGetDeriveCallback(int code, int inputCount, int* outputCount, DrDeriveFn* routine);
// The process-wide component mask (a non-zero byte excludes a component
// from MAXCMP, MINCMP, MAG and the projection magnitudes); null clears it.
void DrSetComponentMask(const uint8_t flags[6]);
