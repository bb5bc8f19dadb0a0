// Double-precision helpers on 3-vectors and arrays of doubles, the cross
// product of two vector functions with their derivatives, and byte-string
// and character-field helpers for fixed-length fields and unaligned blob
// data. Characters compare as signed bytes.
#pragma once

// Derivatives 0..order of a x b, a and b each order + 1 consecutive vectors
// (value, first, second, third derivative), by the Leibniz rule; 1 when
// order is not 0..3 (nothing written), else 0.
int GenCrossPrd(int order, const double* a, const double* b, double* out);
double SgmVecLength(const double* v);
double SgmVecMagnitude(double x, double y, double z);
// out[i] = a[i] x b[i] for n vectors.
void SgmVecCrossArray(const double* a, const double* b, double* out, int n);
double SgmVecDot(const double* a, const double* b);
// Element-wise sum and difference of n doubles.
void SgmVecAddArray(const double* a, const double* b, double* out, int n);
void SgmVecSubArray(const double* a, const double* b, double* out, int n);
// Divides v by its length in place and returns the length; a squared
// length below 1e-40 counts as 1e-40, so the zero vector stays zero and
// 1e-20 is returned.
double SgmVecNormalize(double* v);
// out[i] = mean of column i of a row-major rows x cols array.
void SgmArrayColumnMean(const double* m, int rows, int cols, double* out);
double SgmPointDistance(const double* p, const double* q);

// -1, 0 or 1 as s1 is smaller, equal or larger over n bytes (signed; zero
// bytes do not stop it).
int SgmMemCompare(const char* s1, const char* s2, int n);
// 1-based position of the first occurrence of pattern in data, 0 when none.
int SgmMemFind(const char* data, int dataLen, const char* pattern, int patLen);
// Copies min(n, len) bytes (overlapping ranges allowed), then fills the
// rest of the n bytes with *fill when n > len.
void SgmStrAssignPadded(char* dst, int n, const char* src, int len, const char* fill);
int SgmStrLength(const char* s);
// Appends t to s (s must have room); the new length.
int SgmStrAppend(char* s, const char* t);
// 1-based positions of the first and last occurrence of *c in s, 0 when
// absent.
int SgmStrIndexChar(const char* s, const char* c);
int SgmStrLastIndexChar(const char* s, const char* c);
// 1-based position of the first character of s other than *c, 0 when none.
int SgmStrFirstOtherChar(const char* s, const char* c);
// Length of s without trailing *c characters.
int SgmStrTrimmedLength(const char* s, const char* c);
void SgmStrToLower(char* s);
void SgmStrToUpper(char* s);
// Removes the blanks of the zero-terminated s of length n in place, the
// others moving to the front in order. With a blank removed, the terminator
// follows them, the positions after it up to n hold blanks, and the result
// is the address after the terminator; without one s is unchanged and the
// result is the address of its terminator.
char* SgmStrSqueezeBlanks(char* s, int n);
