// Checked readers of surface blob header words.
#include "geom/eval/geoblobread.h"

#include <cmath>
#include <cstring>

#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfretry.h"

namespace {

// Only word 0 is tested, against both ends of the form range inclusive, so the blob must have at
// least one readable word. Nothing here compares a word index with the blob's length: callers must
// pass a blob that holds the words they ask for.
bool readIsSurface(const int32_t* blob) {
  return blob[0] >= SGM_SURFACE_FORM_FIRST && blob[0] <= SGM_SURFACE_FORM_LAST;
}

// Copies word `at` into out when the blob is a surface.
int readWord(const int32_t* blob, int at, int* out) {
  if (!readIsSurface(blob)) return 1;
  *out = blob[at];
  return 0;
}

// Copies n single-precision words from `at` into out when the blob is a
// surface.
int readReals(const int32_t* blob, int at, int n, float* out) {
  if (!readIsSurface(blob)) return 1;
  // The words are declared as integers but hold float bit patterns, so the bytes are copied; an
  // assignment would convert the integer's value instead.
  std::memcpy(out, blob + at, sizeof(float) * n);
  return 0;
}

}  // namespace

int SGM_BLOB_IS_SURFACE(const int32_t* blob) { return readIsSurface(blob) ? 1 : 0; }

// The output is cleared before the check, so a caller that ignores the status still reads 0, which
// lies outside the surface range.
int SgmBlobGetForm(const int32_t* blob, int* form) {
  *form = 0;
  return readWord(blob, 0, form);
}
int SGM_BLOB_GET_FORM(const int32_t* blob, int* form) { return SgmBlobGetForm(blob, form); }

int SgmBlobGetLength(const int32_t* blob, int* length) {
  *length = 0;
  return readWord(blob, 1, length);
}
int SGM_BLOB_GET_LENGTH(const int32_t* blob, int* length) { return SgmBlobGetLength(blob, length); }

int SgmBlobGetDetSign(const int32_t* blob, int* sign) { return readWord(blob, 3, sign); }
int SGM_BLOB_GET_DET_SIGN(const int32_t* blob, int* sign) { return SgmBlobGetDetSign(blob, sign); }

int SgmBlobGetOrientation(const int32_t* blob, int* orientation) { return readWord(blob, 4, orientation); }
int SGM_BLOB_GET_ORIENTATION(const int32_t* blob, int* orientation) { return SgmBlobGetOrientation(blob, orientation); }

int SgmBlobGetHeaderLength(const int32_t* blob, int* length) { return readWord(blob, 5, length); }
int SGM_BLOB_GET_HEADER_LENGTH(const int32_t* blob, int* length) { return SgmBlobGetHeaderLength(blob, length); }

int SgmBlobGetTransform(const int32_t* blob, float* matrix) { return readReals(blob, 6, 12, matrix); }
int SGM_BLOB_GET_TRANSFORM(const int32_t* blob, float* matrix) { return SgmBlobGetTransform(blob, matrix); }

// The check comes first so that a failure leaves both ranges untouched; after it neither read can
// fail, which is why the first status is dropped.
int SgmBlobGetTrimRanges(const int32_t* blob, float* uRange, float* vRange) {
  if (!readIsSurface(blob)) return 1;
  readReals(blob, 18, 2, uRange);
  return readReals(blob, 20, 2, vRange);
}
int SGM_BLOB_GET_TRIM_RANGES(const int32_t* blob, float* uRange, float* vRange) {
  return SgmBlobGetTrimRanges(blob, uRange, vRange);
}

// Both flags are written or neither is, by the same leading check as in the trim ranges. The words
// are passed on as stored, not reduced to 0 or 1.
int SgmBlobGetClosureFlags(const int32_t* blob, int* uClosed, int* vClosed) {
  if (!readIsSurface(blob)) return 1;
  readWord(blob, 22, uClosed);
  return readWord(blob, 23, vClosed);
}
int SGM_BLOB_GET_CLOSURE_FLAGS(const int32_t* blob, int* uClosed, int* vClosed) {
  return SgmBlobGetClosureFlags(blob, uClosed, vClosed);
}

int SgmBlobGetWord24(const int32_t* blob, int* word) { return readWord(blob, 24, word); }
int SGM_BLOB_GET_WORD24(const int32_t* blob, int* word) { return SgmBlobGetWord24(blob, word); }
int SgmBlobGetWord25(const int32_t* blob, int* word) { return readWord(blob, 25, word); }
int SGM_BLOB_GET_WORD25(const int32_t* blob, int* word) { return SgmBlobGetWord25(blob, word); }

// A status other than 0 may also come from the area service, whose result is passed on unchanged.
int SgmBlobSurfaceAreaChecked(const int32_t* blob, float* area) {
  if (!readIsSurface(blob)) return 1;
  return SrfevlSurfaceArea(blob, area);
}
int SGM_BLOB_SURFACE_AREA(const int32_t* blob, float* area) { return SgmBlobSurfaceAreaChecked(blob, area); }

// The result points into the blob itself, so it holds only while the blob stays in place. The
// stored header length counts from 1: a length of 28 gives word 27. On failure the pointer is not
// set.
int SgmBlobGeomDataChecked(const int32_t* blob, const int32_t** data) {
  if (!readIsSurface(blob)) return 1;
  *data = blob + blob[5] - 1;
  return 0;
}
int SGM_BLOB_GEOM_DATA(const int32_t* blob, const int32_t** data) { return SgmBlobGeomDataChecked(blob, data); }

int SgmBlobMeanScale(const int32_t* blob, double* scale) {
  float m[12];
  if (SgmBlobGetTransform(blob, m) != 0) {
    *scale = 1.0;
    return 1;
  }
  double sum = 0.0;
  // Each row takes four floats and its fourth, the translation, is skipped. Rows of lengths 2, 2
  // and 5 give 9 / 3 = 3. Squaring drops the signs, so a mirrored placement has the same scale.
  for (int r = 0; r < 3; ++r) {
    // The products are summed in double, then rounded to float before the root, and the root is
    // rounded again. Removing either cast can change the last digits of the result.
    const float sq =
        static_cast<float>(static_cast<double>(m[4 * r]) * m[4 * r] + static_cast<double>(m[4 * r + 1]) * m[4 * r + 1] +
                           static_cast<double>(m[4 * r + 2]) * m[4 * r + 2]);
    sum += static_cast<float>(std::sqrt(static_cast<double>(sq)));
  }
  *scale = sum / 3.0;
  return 0;
}
int SGM_BLOB_MEAN_SCALE(const int32_t* blob, double* scale) { return SgmBlobMeanScale(blob, scale); }
