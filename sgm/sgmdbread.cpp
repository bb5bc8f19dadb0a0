// Reading geometry records for the evaluators.
#include "sgm/sgmdbread.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "db/geometry/geomlabel.h"
#include "db/util/dbheap.h"
#include "geom/eval/geotol.h"
#include "sgm/sgmstatus.h"

namespace {

constexpr int32_t kReadCadFace = 1010, kReadCadParent = 1035;
constexpr int kReadCurve = 2, kReadSurface = 3, kReadSolid = 4, kReadPlane = 174, kReadVector = 175;

// Words of a stored blob: its word 1, checked against the length of the
// heap block that holds it (the 4-byte body length 8 bytes before it).
int readBlobWords(const int32_t* blob, int32_t* words) {
  int32_t bodyBytes = 0;
  std::memcpy(&bodyBytes, reinterpret_cast<const char*>(blob) - 8, 4);
  if (blob[1] < 6 || static_cast<int64_t>(blob[1]) * 4 > bodyBytes) return SGM_STS_NO_BLOB;
  *words = blob[1];
  return 0;
}

}  // namespace

void SgmDbGetBlobSize(int entityType, int id, int* size, int* status) {
  const int32_t* blob = nullptr;
  switch (entityType) {
    case kReadPlane:
    case kReadVector:
      *size = 6;
      *status = 0;
      return;
    case kReadCurve:
      *status = SgmUGetCurveBlobById(id, &blob);
      break;
    case kReadSurface:
      *status = SgmUGetSurfaceBlobById(id, &blob);
      break;
    case kReadSolid:
      *status = SgmUGetSolidBlobById(id, &blob);
      break;
    default:
      *status = SGM_REPORT("*status", SGM_STS_NO_BLOB);
      return;
  }
  // A length word past its block, refused by the reader after its message, is no blob here.
  if (*status == DB_STS_HEAP_DAMAGED) *status = SGM_STS_NO_BLOB;
  int32_t words = 0;
  if (*status == 0) *status = readBlobWords(blob, &words);
  if (*status != 0) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  *size = words;
}

namespace {

// The stored blob through the reader (which reports its own failure) and
// its checked word count; a failure reported again here.
int readStored(int (*read)(int, const int32_t**), int id, const int32_t** blob, int32_t* words) {
  int st = read(id, blob);
  if (st == 0) st = readBlobWords(*blob, words);
  return st != 0 ? SGM_REPORT("*status", st) : 0;
}

// A whole copy of a stored curve or solid into a buffer of size words.
void copyStored(int (*read)(int, const int32_t**), int id, int size, int32_t* buffer, int* status) {
  const int32_t* blob = nullptr;
  int32_t words = 0;
  if ((*status = readStored(read, id, &blob, &words)) != 0) return;
  if (size < words) {
    *status = SGM_REPORT("*status", SGM_STS_BUFFER_TOO_SMALL);
    return;
  }
  std::memcpy(buffer, blob, static_cast<size_t>(words) * 4);
}

}  // namespace

void SgmDbGetCurve(int id, int size, int32_t* buffer, int* status) {
  copyStored(SgmUGetCurveBlobById, id, size, buffer, status);
}

void SgmDbGetSolid(int id, int size, int32_t* buffer, int* status) {
  copyStored(SgmUGetSolidBlobById, id, size, buffer, status);
}

void SgmDbGetSurface(int id, int size, int32_t* buffer, int* status) {
  const int32_t* blob = nullptr;
  int32_t words = 0;
  if ((*status = readStored(SgmUGetSurfaceBlobById, id, &blob, &words)) != 0) return;
  if (size < words) {
    *status = SGM_REPORT("*status", SGM_STS_BUFFER_TOO_SMALL);
    return;
  }
  const bool misaligned = reinterpret_cast<uintptr_t>(buffer) % 8 == 4;
  const int32_t form = blob[0], h = blob[5];
  if (misaligned && size != words && form != kReadCadFace && form != kReadCadParent && h >= 2 && h <= words) {
    // One pad word before the data part keeps its 8-byte reals aligned.
    std::memcpy(buffer, blob, static_cast<size_t>(h - 1) * 4);
    buffer[5] += 1;
    buffer[1] += 1;
    std::memcpy(buffer + h, blob + h - 1, static_cast<size_t>(words - h + 1) * 4);
    return;
  }
  std::memcpy(buffer, blob, static_cast<size_t>(words) * 4);
}

int SgmGetGeoTol(float* tolerance) { return SgmGetGeoTol(0, tolerance); }

int POINTS_EQUAL_TOL(const float* a, const float* b, const float* tol) {
  for (int c = 0; c < 3; ++c)
    if (!(std::fabs(a[c] - b[c]) <= *tol)) return 0;
  return 1;
}

int SGM_DB_GET_BLOB_SIZE(const int* entityType, const int* id, int* size, int* status) {
  SgmDbGetBlobSize(*entityType, *id, size, status);
  return 0;
}

int SGM_DB_GET_CURVE(const int* id, const int* size, int32_t* buffer, int* status) {
  SgmDbGetCurve(*id, *size, buffer, status);
  return 0;
}

int SGM_DB_GET_SURFACE(const int* id, const int* size, int32_t* buffer, int* status) {
  SgmDbGetSurface(*id, *size, buffer, status);
  return 0;
}

int SGM_DB_GET_SOLID(const int* id, const int* size, int32_t* buffer, int* status) {
  SgmDbGetSolid(*id, *size, buffer, status);
  return 0;
}
