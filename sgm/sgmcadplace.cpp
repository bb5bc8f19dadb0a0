// Placement, parameter normalisation and scale of CAD-linked geometry.
#include "sgm/sgmcadplace.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "db/pref/dbpref.h"
#include "sgm/sgmdbread.h"
#include "utilities/message/message.h"

namespace {

// The bytes are copied because reading an integer word through a float pointer would break the
// aliasing rules.
float word(const int32_t* blob, int w) {
  float f;
  std::memcpy(&f, blob + w, sizeof f);
  return f;
}

// The 3x3 part of the placement, row by row.
void rotation(const int32_t* blob, float r[9]) {
  // Each row takes four words, the fourth being its translation: row 1, column 2 is word index 12,
  // and the translations sit at 9, 13 and 17.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[3 * i + j] = word(blob, 6 + 4 * i + j);
}

// A uniform scale of 2 has determinant 8, and the power of one third brings back 2. The absolute
// value lets a mirrored placement give a positive scale; pow of a negative base with such an
// exponent would give NaN.
double scaleOf(const int32_t* blob, double exponent) {
  float r[9];
  rotation(blob, r);
  const double det = static_cast<double>(r[0]) * (static_cast<double>(r[4]) * r[8] - static_cast<double>(r[5]) * r[7]) -
                     static_cast<double>(r[1]) * (static_cast<double>(r[3]) * r[8] - static_cast<double>(r[5]) * r[6]) +
                     static_cast<double>(r[2]) * (static_cast<double>(r[3]) * r[7] - static_cast<double>(r[4]) * r[6]);
  return std::pow(std::fabs(static_cast<double>(static_cast<float>(det))), exponent);
}

// The scale is set to 1 before the lookup, so a failed read leaves that value beside the status.
int scaleById(int (*read)(int, const int32_t**), int id, double exponent, double* scale) {
  *scale = 1.0;
  const int32_t* blob = nullptr;
  if (int st = read(id, &blob)) return st;
  *scale = scaleOf(blob, exponent);
  return 0;
}

}  // namespace

int SgmBlobTransformVectors(const int32_t* blob, int kind, int n, double* vectors, int translate) {
  if (kind < 1 || kind > 4) return 1;
  if (kind == 1 || blob[3] == 0) return 0;
  float r[9];
  rotation(blob, r);
  const double t[3] = {word(blob, 9), word(blob, 13), word(blob, 17)};
  for (int k = 0; k < n; ++k) {
    double* v = vectors + 3 * k;
    // The result is built aside because each component needs all three old ones; writing straight
    // into v would feed changed values to the next rows.
    double out[3];
    for (int i = 0; i < 3; ++i) {
      out[i] = static_cast<double>(r[3 * i]) * v[0] + static_cast<double>(r[3 * i + 1]) * v[1] +
               static_cast<double>(r[3 * i + 2]) * v[2];
      if (translate) out[i] += t[i];
    }
    std::memcpy(v, out, sizeof out);
  }
  return 0;
}

int SGM_BLOB_TRANSFORM_VECTORS(const int32_t* blob, const int* kind, const int* n, double* vectors,
                               const int* translate) {
  return SgmBlobTransformVectors(blob, *kind, *n, vectors, *translate);
}

int SgmDbTransformEntityVectors(int id, int kind, int n, double* vectors, int translate) {
  const int32_t* blob = nullptr;
  int st = 0;
  switch (kind) {
    case 1: {
      const float* xyz = nullptr;
      if ((st = SgmUGetPointBlobById(id, &xyz))) return st;
      // A point has no placement to apply: the input vectors and the translate argument are
      // ignored, and n copies of its coordinates come back.
      for (int k = 0; k < n; ++k)
        for (int i = 0; i < 3; ++i) vectors[3 * k + i] = xyz[i];
      return 0;
    }
    case 2:
      st = SgmUGetCurveBlobById(id, &blob);
      break;
    case 3:
      st = SgmUGetSurfaceBlobById(id, &blob);
      break;
    case 4:
      st = SgmUGetSolidBlobById(id, &blob);
      break;
    default:
      return -1;
  }
  if (st) return st;
  return SgmBlobTransformVectors(blob, kind, n, vectors, translate);
}

int SgmBlobInverseTransformVectors(const int32_t* blob, int kind, int n, double* points, float tolerance,
                                   int translate) {
  if (kind < 1 || kind > 4) return 1;
  if (kind == 1 || blob[3] == 0) return 0;
  // Inverted by columns as the inversion stores its matrices.
  float r[9], inverse[9];
  rotation(blob, r);
  // Element (i, j) goes to 3 * j + i, and the product below steps by 3 along a row to match.
  // Changing only one of the two would multiply by the transpose.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) inverse[3 * j + i] = r[3 * i + j];
  int status = 0;
  SgmMatrixInvertByValue(inverse, 3, tolerance, &status);
  // Returning here leaves the points as they were.
  if (status) return status;
  const double t[3] = {word(blob, 9), word(blob, 13), word(blob, 17)};
  for (int k = 0; k < n; ++k) {
    double* p = points + 3 * k;
    // The translation comes off before the multiplication, which undoes R v + t in reverse order;
    // the copy keeps the old components readable while p is overwritten.
    double v[3] = {p[0], p[1], p[2]};
    if (translate)
      for (int i = 0; i < 3; ++i) v[i] -= t[i];
    for (int i = 0; i < 3; ++i)
      p[i] = static_cast<double>(inverse[i]) * v[0] + static_cast<double>(inverse[3 + i]) * v[1] +
             static_cast<double>(inverse[6 + i]) * v[2];
  }
  return 0;
}

int SGM_BLOB_INVERSE_TRANSFORM_VECTORS(const int32_t* blob, const int* kind, const int* n, double* points,
                                       const float* tolerance, const int* translate) {
  return SgmBlobInverseTransformVectors(blob, *kind, *n, points, *tolerance, *translate);
}

int SgmDbNormalizeCadParams(int kind, int id, const double* p, double* q) {
  const int32_t* blob = nullptr;
  int ranges = 0, st = 0;
  switch (kind) {
    case 2:
      st = SgmUGetCurveBlobById(id, &blob), ranges = 1;
      break;
    case 3:
      st = SgmUGetSurfaceBlobById(id, &blob), ranges = 2;
      break;
    case 4:
      st = SgmUGetSolidBlobById(id, &blob), ranges = 3;
      break;
    default:
      std::memcpy(q, p, 3 * sizeof(double));
      return 0;
  }
  if (st) return st;
  // The bounds are pairs from word index 18 on. With low 2 and high 6, p = 3 gives 0.25 and p = 8
  // gives 1.5, as nothing is clamped. Entries of q beyond the entity's ranges are not written.
  for (int i = 0; i < ranges; ++i) {
    const double low = word(blob, 18 + 2 * i), high = word(blob, 19 + 2 * i);
    q[i] = std::fabs(high - low) < 1.1754944e-38 ? 0.0 : (p[i] - low) / (high - low);
  }
  return 0;
}

int SgmBlobTransformScaleCurve(int id, double* scale) {
  return scaleById(SgmUGetCurveBlobById, id, 0.3333333333333333, scale);
}
int SgmBlobTransformScaleSurface(int id, double* scale) {
  return scaleById(SgmUGetSurfaceBlobById, id, 0.3333333333333333, scale);
}
int SgmBlobTransformScaleSolid(int id, double* scale) {
  *scale = 1.0;
  int face = 0;
  // This lookup can fail before scaleById has set its default, hence the scale of 1 assigned
  // above.
  if (int st = SgmDbGetSolidFaceId(id, 1, &face)) return st;
  return scaleById(SgmUGetSurfaceBlobById, face, 0.3333333333333, scale);
}

int SgmGetPrefScaledValue(float* value) {
  float v = 0.0f;
  if (DbFGetRealPref(307, &v) != 0) {
    (void)MsgToFormC(62003008, 4, 62000000, nullptr, nullptr, 0, nullptr);
    return 7;
  }
  char text[32];
  // Printing and reading back does the rounding; the field width can add leading blanks, which
  // strtof skips.
  std::snprintf(text, sizeof text, "%8.8g", static_cast<double>(v));
  *value = std::strtof(text, nullptr);
  return 0;
}
