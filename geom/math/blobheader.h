// Headers of geometry blobs: the fixed words that every curve (22-word
// header), surface (28) and solid (29) blob starts with, laid down without
// the database, and the two predicates that keep embedded blobs of some
// forms on an 8-byte boundary.
#pragma once

#include <cstdint>
#include <cstring>

// Word numbers (from 0) of the header.
constexpr int GEOM_BLOB_FORM = 0;
constexpr int GEOM_BLOB_LENGTH = 1;
constexpr int GEOM_BLOB_COMPANY = 2;
constexpr int GEOM_BLOB_TRANSFORM = 3;
constexpr int GEOM_BLOB_DIRECTION = 4;
constexpr int GEOM_BLOB_BODY_START = 5;
constexpr int GEOM_BLOB_MATRIX = 6;
constexpr int GEOM_BLOB_RANGE = 18;
// Curves: cached arc length; surfaces: closure flags, no-clamp flag and
// cached area; solids: cached volume.
constexpr int GEOM_CURVE_LENGTH = 20;
constexpr int GEOM_SURFACE_CLOSED_U = 22;
constexpr int GEOM_SURFACE_CLOSED_V = 23;
constexpr int GEOM_SURFACE_NO_CLAMP = 24;
constexpr int GEOM_SURFACE_AREA = 26;
constexpr int GEOM_SOLID_VOLUME = 27;
// Value of word 5 (1-based position of the first body word) per family.
constexpr int GEOM_CURVE_BODY = 22;
constexpr int GEOM_SURFACE_BODY = 28;
constexpr int GEOM_SOLID_BODY = 29;
// Company-of-origin code of geometry created by the system itself.
constexpr int GEOM_ORIGIN_OWN = 52054;

// Writes the header of a blob whose first body word has the 1-based
// position bodyStart (22, 28 or 29): words 0 to bodyStart-2 cleared, then
// form, company, word 5, the placement (the matrix's 12 reals and word 3 =
// 1 when matrixGiven is non-zero, a surface taking the sign of its linear
// part's determinant as +1/-1; else the identity and word 3 = 0), range ends
// 1.0 and the cached measure -1.0. Word 1 stays 0 and the first body word
// is not touched. Returns bodyStart, or 0 (nothing written) for another
// value.
int GeomBlobHeaderInit(int bodyStart, int form, int company, int matrixGiven, const float* matrix, int32_t* blob);

// Whether the n reals from v are all finite (true for n <= 0): builders refuse control points,
// weights, knots and ranges that are not numbers or infinite, which no evaluation can use.
bool GeomRealsFinite(const float* v, long long n);

// 1 when the blob's form is 1020, 1030, 1036 or 1042, or 1003 whose first
// body word is 5; else 0.
int SGM_BLOB_FORM_IN_SET(const int32_t* blob);
// 1 when the word's address is a multiple of 8, else 0.
int MEM_IS_DOUBLE_ALIGNED(const void* word);

// Reals stored in blob words.
inline float GeomBlobReal(const int32_t* blob, int word) {
  float f;
  std::memcpy(&f, blob + word, sizeof f);
  return f;
}
inline void GeomBlobSetReal(int32_t* blob, int word, float value) { std::memcpy(blob + word, &value, sizeof value); }
inline void GeomBlobSetReals(int32_t* blob, int word, const float* values, int n) {
  if (n > 0) std::memcpy(blob + word, values, sizeof(float) * static_cast<size_t>(n));
}
inline void GeomBlobGetReals(const int32_t* blob, int word, float* values, int n) {
  if (n > 0) std::memcpy(values, blob + word, sizeof(float) * static_cast<size_t>(n));
}
