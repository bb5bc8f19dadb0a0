/*
 * Lays down the fixed header words of a geometry blob and answers small questions about blob words
 * and reals. The initialiser clears the header first and then fills in only the words that differ
 * from zero, so the order of those steps matters. The form test reads back the form and body start
 * that the initialiser stores.
 */
#include "geom/math/blobheader.h"

#include <cmath>

#include <cstdint>

int GeomBlobHeaderInit(int bodyStart, int form, int company, int matrixGiven, const float* matrix, int32_t* blob) {
  if (bodyStart != GEOM_CURVE_BODY && bodyStart != GEOM_SURFACE_BODY && bodyStart != GEOM_SOLID_BODY) return 0;
  if (!blob) return 0;
  // Stops one word short of the body: for a curve, bodyStart 22 clears words 0 to 20 and leaves
  // word 21 alone.
  for (int i = 0; i <= bodyStart - 2; ++i) blob[i] = 0;
  blob[GEOM_BLOB_FORM] = form;
  blob[GEOM_BLOB_COMPANY] = company;
  blob[GEOM_BLOB_BODY_START] = bodyStart;
  if (matrixGiven == 0 || !matrix) {
    // Words 6, 11 and 16 are the diagonal of the 3 by 4 placement; its other words and the
    // transform flag keep the zeros from the clearing loop.
    GeomBlobSetReal(blob, 6, 1.0f);
    GeomBlobSetReal(blob, 11, 1.0f);
    GeomBlobSetReal(blob, 16, 1.0f);
  } else {
    GeomBlobSetReals(blob, GEOM_BLOB_MATRIX, matrix, 12);
    int flag = 1;
    if (bodyStart == GEOM_SURFACE_BODY) {
      // Rows of the placement are words 6-9, 10-13, 14-17.
      auto m = [&](int r, int c) { return matrix[4 * r + c]; };
      const float det = static_cast<float>(m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
                                           m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                                           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0)));
      // A mirroring placement such as diag(1, 1, -1) has determinant -1 and gets flag -1; a zero
      // determinant counts as +1.
      flag = det < 0.0f ? -1 : 1;
    }
    blob[GEOM_BLOB_TRANSFORM] = flag;
  }
  GeomBlobSetReal(blob, 19, 1.0f);
  if (bodyStart == GEOM_CURVE_BODY) {
    GeomBlobSetReal(blob, GEOM_CURVE_LENGTH, -1.0f);
  } else if (bodyStart == GEOM_SURFACE_BODY) {
    GeomBlobSetReal(blob, 21, 1.0f);
    GeomBlobSetReal(blob, GEOM_SURFACE_AREA, -1.0f);
  } else {
    GeomBlobSetReal(blob, 21, 1.0f);
    GeomBlobSetReal(blob, 23, 1.0f);
    GeomBlobSetReal(blob, GEOM_SOLID_VOLUME, -1.0f);
  }
  return bodyStart;
}

int SGM_BLOB_FORM_IN_SET(const int32_t* blob) {
  if (!blob) return 0;
  const int32_t form = blob[GEOM_BLOB_FORM];
  if (form == 1020 || form == 1030 || form == 1036 || form == 1042) return 1;
  if (form != 1003) return 0;
  const int32_t start = blob[GEOM_BLOB_BODY_START];
  if (start < 1) return 0;
  // The body start is 1-based, hence the step back by one to index the first body word.
  return blob[start - 1] == 5 ? 1 : 0;
}

int MEM_IS_DOUBLE_ALIGNED(const void* word) { return reinterpret_cast<std::uintptr_t>(word) % 8 == 0 ? 1 : 0; }

bool GeomRealsFinite(const float* v, long long n) {
  for (long long i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}
