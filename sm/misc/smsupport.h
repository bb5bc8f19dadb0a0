// Support routines of the interpreter: user-interface command lines and
// input, I/O error texts, table hashes, double-precision 3-vectors and
// index comparisons.
#pragma once

// User-interface command lines: the host's hook receives each command; with
// none, or while a hook runs, the line goes to standard error after "UI:".
typedef void (*SmUiCommandHook)(const char* command);
SmUiCommandHook SmSetUiCommandHook(SmUiCommandHook hook);
void SmOutUiCommand(const char* text);
// Echo of input lines as information lines while the echo is on.
void SmSetEchoInput(int on);
void SmOutEchoInput(const char* text);
// One input line from the user interface: 0, -2 when the buffer is too
// small, -1 at the end of input. An echoed line is written as information.
int SmInReadLine(int size, char* buffer);
// Both texts and a newline on standard error.
void SmErrorOut(const char* first, const char* second);
// The text of an I/O error number; at most size - 1 characters.
void SmIoErrorText(int error, char* buffer, int size);

unsigned SmLibNameHash(const char* text);
int SmLibNameCompare(const char* a, const char* b);
int SmSymbNameHash(const char* name);
int RoundUp4(int n);

// Vector statuses.
constexpr int MATH_STS_NULL_ARGUMENT = 40002002;
constexpr int MATH_STS_UNDEFINED_ANGLE = 40002003;
constexpr int MATH_STS_ZERO_ANGLE = 40002005;
constexpr int MATH_STS_BAD_COSINE = 40004002;

int MathVecDotDbl(const double* a, const double* b, double* d);
int MathVecLengthDbl(const double* a, double* length);
int MathVecCrossDbl(const double* a, const double* b, double* c);
int MathVecUnitDbl(const double* a, double* u);
int MathVecNormalizeDbl(const double* a, double* u, double* length);
int MathVecRejectDbl(const double* a, const double* b, double* c);
int MathVecAngleAboutDbl(const double* a, const double* b, const double* n, double* angle);
int MathVecAddDbl(const double* a, const double* b, double* c);
int MathVecSubDbl(const double* a, const double* b, double* c);
int MathVecCombineDbl(const double* a, double s, const double* b, double t, double* c);
int MathVecScaleDbl(const double* a, double s, double* c);
int MathVecPrintDbl(const char* label, const double* a);
int MathTriAreaDbl(const double* p, const double* q, const double* r, double* area);
int MathVecDistanceDbl(const double* a, const double* b, double* d);
int MathMatIdentityDbl(double* m, int n);

// Sorts ascending only when the values are not in ascending order already.
void SortIntIfNeeded(int n, int* values);
// qsort comparisons of indexes by the values they select in the array set
// with SmIndexCompareArrays.
void SmIndexCompareArrays(const float* reals, const int* ints);
int SmIndexCompareReal(const void* a, const void* b);
int SmIndexCompareInt(const void* a, const void* b);
