// Reading points, planes, company of origin, CAD tag values and faces of the
// stored geometry, and the parameter classification against a surface.
#include <algorithm>
#include <cstring>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomquery.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbcad.h"
#include "db/util/dbheap.h"
#include "geom/math/matrixinvert.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmstatus.h"

namespace {

// Null until SgmSetKeywordTextFn installs a callback. While it is null, SgmGetTableRowText answers
// SGM_STS_NO_KEYWORD for any code, and SgmDbGetCompanyOfOriginName goes on to the version text of
// the CAD model.
SgmKeywordTextFn sgmKeywordText = nullptr;

constexpr int32_t kCadModelSystemVersion = 776;
constexpr int32_t kCadTagListEntryBytes = 16;
// Used in two ways: a table text equal to it counts as no name, and it is the last fallback when
// the model gives no text either.
constexpr char kUnknownCompany[] = "UnknownCompanyOfOrigin";

int getBlob(int (*read)(int, const int32_t**), int id, const int32_t** blob) {
  if (int st = read(id, blob)) return SGM_REPORT("status", st);
  return 0;
}

// Cuts the text to size - 1 characters and ends it with a zero: with size 4, "abcdef" becomes
// "abc". A null buffer or a size of 0 or less leaves everything untouched.
void copyText(const char* text, int size, char* buffer) {
  if (!buffer || size <= 0) return;
  std::strncpy(buffer, text, static_cast<size_t>(size - 1));
  buffer[size - 1] = '\0';
}

}  // namespace

int SgmUGetCurveBlobById(int id, const int32_t** blob) { return getBlob(DbGetCurveBlob, id, blob); }
int SgmUGetSurfaceBlobById(int id, const int32_t** blob) { return getBlob(DbGetSurfaceBlob, id, blob); }
int SgmUGetSolidBlobById(int id, const int32_t** blob) { return getBlob(DbGetSolidBlob, id, blob); }

int SgmUGetPointBlobById(int id, const float** xyz) {
  const int32_t* block = nullptr;
  // getBlob has already reported a failure, so the status goes back as it is and *xyz stays unset.
  if (int st = getBlob(DbGetPointBlob, id, &block)) return st;
  *xyz = reinterpret_cast<const float*>(block + 3);
  return 0;
}

void SgmDbGetPoint(int id, float xyz[3], int* status) {
  const float* stored = nullptr;
  if ((*status = SgmUGetPointBlobById(id, &stored)) != 0) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  // Reached only with status 0; after a failed lookup the caller's xyz keeps its old contents.
  std::memcpy(xyz, stored, 3 * sizeof(float));
}

void SgmDbGetPlane(int id, float point[3], float normal[3], int* status) {
  const int32_t* block = nullptr;
  if ((*status = getBlob(DbGetPlaneBlob, id, &block)) != 0) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  std::memcpy(point, block + 3, 3 * sizeof(float));
  std::memcpy(normal, block + 6, 3 * sizeof(float));
}

void SgmDbGetCompanyOfOrigin(int type, int id, int* company, int* form, int* status) {
  int (*reader)(int, int*, int*) = nullptr;
  switch (type) {
    case 1:
      reader = DbGetPointCooAndType;
      break;
    case 2:
      reader = DbGetCurveCooAndType;
      break;
    case 3:
      reader = DbGetSurfaceCooAndType;
      break;
    case 4:
      reader = DbGetSolidCooAndType;
      break;
    case 174:
      reader = DbGetPlaneCooAndType;
      break;
    case 175:
      reader = DbGetVectorCooAndType;
      break;
    // Must return here: reader is still null for an unlisted type. company and form keep the
    // caller's values.
    default:
      *status = SGM_REPORT("*status", SGM_STS_BAD_COO_TYPE);
      return;
  }
  *status = reader(id, company, form);
  if (*status) *status = SGM_REPORT("*status", *status);
}

void SgmSetKeywordTextFn(SgmKeywordTextFn fn) { sgmKeywordText = fn; }

int SgmGetTableRowText(int code, int row, int size, char* buffer) {
  const char* text = sgmKeywordText ? sgmKeywordText(code, row) : nullptr;
  // The buffer is not written on this path, so a caller must not take its contents for a name.
  if (!text) return SGM_STS_NO_KEYWORD;
  copyText(text, size, buffer);
  return 0;
}

int SgmDbGetCompanyOfOriginName(int type, int id, int length, char* buffer) {
  int company = 0, form = 0, status = 0;
  SgmDbGetCompanyOfOrigin(type, id, &company, &form, &status);
  if (status) return SGM_REPORT("status", status);
  // The copied text counts only when it is neither empty nor the placeholder. A null buffer fails
  // the test as well, and the model tags are then walked just for the status.
  if (SgmGetTableRowText(company, 9, length, buffer) == 0 && buffer && buffer[0] &&
      std::strcmp(buffer, kUnknownCompany) != 0)
    return 0;
  // Wipes a rejected table text, so that the empty-buffer test at the end shows whether the model
  // supplied a version.
  copyText("", length, buffer);
  int32_t tag = 0;
  status = mDbGetFirstModelTagOfEntity(type, id, &tag);
  if (status == 0) {
    void* tagRecord = nullptr;
    void* modelRecord = nullptr;
    if ((status = mDbGetCadModelTagReadKeyId(tag, &tagRecord)) != 0) {
      status = SGM_REPORT("status", status);
    } else {
      int32_t model = 0;
      std::memcpy(&model, static_cast<const char*>(tagRecord) + DB_CAD_TAG_MODEL, 4);
      if ((status = mDbGetCadModelReadKeyId(model, &modelRecord)) != 0) {
        status = SGM_REPORT("status", status);
      } else if (buffer && length > 0) {
        const char* version = static_cast<const char*>(modelRecord) + kCadModelSystemVersion;
        // Bounded by the caller's space less the terminator and by the bytes left in the model
        // record, so a version text without a terminator is not read past the record's end.
        const size_t room = std::min<size_t>(static_cast<size_t>(length - 1),
                                             static_cast<size_t>(DB_CAD_MODEL_RECORD_BYTES - kCadModelSystemVersion));
        std::strncpy(buffer, version, room);
        buffer[room] = '\0';
      }
    }
  }
  // Runs after failures too: an entity without a model tag yields the placeholder text together
  // with the non-zero status of the tag lookup.
  if (buffer && length > 0 && !buffer[0]) copyText(kUnknownCompany, length, buffer);
  return status;
}

int SgmDbGetModelTagValue(int tag, int key, double* value) {
  void* address = nullptr;
  if (int st = mDbGetCadModelTagReadKeyId(tag, &address)) return SGM_REPORT("status", st);
  int32_t count = 0;
  RecordKey block{0, 0};
  std::memcpy(&count, static_cast<const char*>(address) + DB_CAD_TAG_COUNT, 4);
  std::memcpy(&block, static_cast<const char*>(address) + DB_CAD_TAG_BLOCK, sizeof block);
  if (count <= 0) return SGM_STS_NO_LIST_ENTRY;
  const char* entries = nullptr;
  // Asks for the whole list at once, with the size computed in 64 bits: 3 entries need 48 bytes.
  // In each entry the key is at byte 0 and the double at byte 8.
  if (int st = dbRecordRead(block, std::int64_t{count} * kCadTagListEntryBytes, &entries))
    return SGM_REPORT("status", st);
  for (int32_t i = 0; i < count; ++i) {
    int32_t k = 0;
    std::memcpy(&k, entries + i * kCadTagListEntryBytes, 4);
    if (k == key) {
      std::memcpy(value, entries + i * kCadTagListEntryBytes + 8, sizeof(double));
      return 0;
    }
  }
  return SGM_STS_NO_LIST_ENTRY;
}

int SgmDbGetEntityTagValue(int type, int id, int key, float* value) {
  *value = -1.0f;
  int32_t tag = 0;
  int st = mDbGetFirstModelTagOfEntity(type, id, &tag);
  for (; st == 0; st = mDbGetNextModelTagOfEntity(&tag)) {
    double v = 0.0;
    // Any failure for one tag, a missing key or an unreadable record, just moves the walk on to
    // the next tag.
    if (SgmDbGetModelTagValue(tag, key, &v) == 0) {
      *value = static_cast<float>(v);
      return 0;
    }
  }
  // Here st is the non-zero status that ended the walk, so 0 is returned only with a found value.
  return st;
}

int SgmDbGetSolidFaceId(int solid, int n, int* face) {
  int count = 0;
  if (int st = DbGetSolidFaceCount(solid, &count)) return SGM_REPORT("status", st);
  if (n < 1 || n > count) return SGM_REPORT("status", SGM_STS_NO_LIST_ENTRY);
  // Only the first n entries are requested, so the arrays need n slots and the wanted face is the
  // last one: n = 3 reads surfaces[2].
  std::vector<int> surfaces(static_cast<size_t>(n)), orientations(static_cast<size_t>(n));
  DbSolidFaceList list{solid, n, surfaces.data(), orientations.data(), nullptr};
  if (int st = DbGetSolidFaceIds(&list)) return SGM_REPORT("status", st);
  *face = surfaces[static_cast<size_t>(n - 1)];
  return 0;
}

// Reads the words directly, so the blob must be a surface blob of at least 24 words; in a solid's
// header the same words hold trimming values.
int SgmBlobGetClosedUV(const int32_t* blob, int* uClosed, int* vClosed) {
  *uClosed = blob[22];
  *vClosed = blob[23];
  return 0;
}

void SgmMatrixInvertByValue(float* matrix, int n, float tolerance, int* status) {
  // The inversion pivots on exact zeros; the tolerance is carried for the
  // by-reference form's argument list.
  (void)tolerance;
  MATRIX_INVERT(matrix, &n, nullptr, status);
}
