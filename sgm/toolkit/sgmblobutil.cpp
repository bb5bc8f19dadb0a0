/*
 * Reads geometry blobs, arrays of 32-bit words in which word 0 is the form, word 1 the length in
 * words and word 5 the index h of the data behind the header. Base definitions are found through
 * buBase and then measured or copied by their own word 1, while stored blobs are fetched from the
 * database by id. Copies go into buffers that the caller owns and must size.
 */
#include "sgm/toolkit/sgmblobutil.h"

#include <cstring>

#include "db/geometry/geomlabel.h"
#include "geom/math/placement.h"

namespace {

float buReal(const int32_t* blob, int word) {
  float f;
  std::memcpy(&f, blob + word, sizeof f);
  return f;
}

// The base definition of a curve or surface blob; null for solids and on
// failure.
const int32_t* buBase(const int32_t* blob) {
  const int32_t* base = nullptr;
  const int form = blob[0];
  // Stays 1 for a form of 2000 or more, so a solid ends as null without any lookup.
  int status = 1;
  if (form < 1000)
    status = DbGetBaseCurveDefn(blob, &base);
  else if (form < 2000)
    status = DbGetBaseSurfaceDefn(blob, &base);
  return status == 0 ? base : nullptr;
}

int buBytes(int status, const int32_t* blob, int* size) {
  // The blob is read only after a successful lookup; on failure it may still be null.
  if (status == 0) *size = 4 * blob[1];
  return status;
}

}  // namespace

void XformCompose(const float* a, const float* b, float* c) { XFORM_COMPOSE(a, b, c); }

int SgmBlobBaseLength(const int32_t* blob) {
  const int32_t* base = buBase(blob);
  return base ? base[1] : 0;
}

int SgmBlobCopyBase(const int32_t* blob, int capacity, int32_t* buffer) {
  const int32_t* base = buBase(blob);
  if (!base) return 1;
  if (capacity < base[1]) return 2;
  std::memmove(buffer, base, sizeof(int32_t) * static_cast<size_t>(base[1]));
  return 0;
}

void SgmBlobDataCounts(const int32_t* blob, int* p, int* q) {
  const int h = blob[5];
  *p = blob[h], *q = blob[h + 1];
}

void SgmBlobParamList(const int32_t* blob, int capacity, int* p, int* q, float* values) {
  const int h = blob[5];
  *p = blob[h], *q = blob[h + 1];
  // With p = 3 and q = 2 the values come from words h + 2 to h + 6. The fallback writes four reals
  // whatever the capacity, so values needs room for at least four.
  if (*p >= 0 && *q >= 0 && *p + *q <= capacity) {
    for (int k = 0; k < *p + *q; ++k) values[k] = buReal(blob, h + 2 + k);
    return;
  }
  *p = *q = 2;
  const float defaults[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  std::memcpy(values, defaults, sizeof defaults);
}

int SgmDbCurveBlobSize(int id, int* size) {
  const int32_t* blob = nullptr;
  const int status = DbGetCurveBlob(id, &blob);
  return buBytes(status, blob, size);
}

int SgmDbSurfaceBlobSize(int id, int* size) {
  const int32_t* blob = nullptr;
  const int status = DbGetSurfaceBlob(id, &blob);
  return buBytes(status, blob, size);
}

int SgmDbSolidBlobSize(int id, int* size) {
  const int32_t* blob = nullptr;
  const int status = DbGetSolidBlob(id, &blob);
  return buBytes(status, blob, size);
}

int SgmCompositeGetComponent(int k, const int32_t* blob, int32_t* buffer) {
  if (k < 0 || (blob[0] != 1030 && blob[0] != 1034)) return 1;
  const int h = blob[5];
  const int m = blob[h + 3], d = blob[h + 4];
  // Word h + 3 holds one more than the member count: m = 4 returns -3 here, and k may then run
  // from 1 to 3.
  if (k == 0) return 1 - m;
  if (k > m - 1) return 1;
  const int b = h + 11 + d + 10 * k;
  // A nonzero first word of the ten-word record marks an embedded member. Its offset counts from
  // 1, so offset 1 is word h itself.
  if (blob[b] != 0) {
    const int32_t* member = blob + h - 1 + blob[b + 3];
    std::memmove(buffer, member, sizeof(int32_t) * static_cast<size_t>(member[1]));
    return 0;
  }
  const int id = blob[b + 2];
  const int32_t* stored = nullptr;
  if (DbGetSurfaceBlob(id, &stored) != 0 || stored == nullptr) return 1;
  std::memmove(buffer, stored, sizeof(int32_t) * static_cast<size_t>(stored[1]));
  return -id;
}

void IntArrayInsertZeros(int32_t* words, int n, int i, int c) {
  // With n = 5, i = 3 and c = 2, words 3 to 5 move to 5 to 7 and words 3 and 4 are cleared.
  if (n - i + 1 > 0) std::memmove(words + i + c, words + i, sizeof(int32_t) * static_cast<size_t>(n - i + 1));
  for (int k = 0; k < c; ++k) words[i + k] = 0;
}

void SgmConvertRealArray(int kind, int n, const void* source, void* destination) {
  if (n <= 0) return;
  if (kind == 1) {
    const float* s = static_cast<const float*>(source);
    double* d = static_cast<double*>(destination);
    // Runs downwards so that widening in place works: d[k] covers the space of floats 2k and 2k +
    // 1, which have been read by then.
    for (int k = n - 1; k >= 0; --k) d[k] = s[k];
  } else if (kind == 2) {
    const double* s = static_cast<const double*>(source);
    float* d = static_cast<float*>(destination);
    for (int k = 0; k < n; ++k) d[k] = static_cast<float>(s[k]);
  }
}

void SGM_ARRAY_CREATE_HOLE(int32_t* words, const int* n, const int* i, const int* c) {
  IntArrayInsertZeros(words, *n, *i, *c);
}

int SGM_BLOB_RESOLVE_BASE_DEFN(const int32_t* blob) { return SgmBlobBaseLength(blob); }

int SGM_BLOB_COPY_BASE_DEFN(const int32_t* blob, const int* capacity, int32_t* buffer) {
  return SgmBlobCopyBase(blob, *capacity, buffer);
}
