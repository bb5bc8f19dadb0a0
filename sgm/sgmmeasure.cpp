// Lengths, areas and volumes of geometry by Gauss quadrature.
#include "sgm/sgmmeasure.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include <cstdio>

#include "db/geometry/geomlabel.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosolid.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmproximity.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmsurface.h"
#include "utilities/sys/app.h"

namespace {

// Four-point Gauss rule on [-1, 1].
constexpr double kMeasureGaussNodes[4] = {-0.8611363115940526, -0.3399810435848563, 0.3399810435848563,
                                          0.8611363115940526};
// The weights sum to 2, the length of [-1, 1], so the triple products over one solid cell sum to
// 8; SgmBlobSolidVolume divides that out at the end.
constexpr double kMeasureGaussWeights[4] = {0.3478548451374538, 0.6521451548625461, 0.6521451548625461,
                                            0.3478548451374538};
// Cells per parameter direction. With four nodes in each, a solid takes 16 samples per direction,
// 4096 evaluations in all.
constexpr int kMeasureSolidCells = 4;

constexpr int kMeasureLengthWord = 20;
constexpr int kMeasureAreaWord = 26;
constexpr int kMeasureVolumeWord = 27;
constexpr int kMeasureNoMemory = 1000025;
// Words per entry of a solid's face list; the surface id is the first, and the other two are not
// read here.
constexpr int kMeasureFaceEntryWords = 3;
constexpr char kMeasureCurvePath[] = "sgm/toolkit/SgmGetCurveLength";
constexpr char kMeasureSurfacePath[] = "sgm/toolkit/SgmGetSurfaceArea";
constexpr char kMeasureSolidPath[] = "sgm/toolkit/SgmGetSolidVolume";

// The failure report of a by-id measure: the path, line and status are
// printed and tracked only when AppIsOtherEdition() gives 0; the status.
int measureReport(const char* path, int line, int status) {
  if (AppIsOtherEdition() == 0) {
    std::printf("%s %d: status = %d\n", path, line, status);
    std::fflush(stdout);
    SgmDbTrackStatus(status, path, line);
  }
  // The status passes through unchanged, so a caller can report and return in one statement.
  return status;
}

// Blob words are integers but the measures are float bits, so they are copied with memcpy; reading
// them through a float pointer would break the aliasing rules.
float measureWord(const int32_t* blob, int word) {
  float value = 0.0f;
  std::memcpy(&value, blob + word, sizeof value);
  return value;
}

void measureSetWord(int32_t* blob, int word, float value) { std::memcpy(blob + word, &value, sizeof value); }

// A geometry record of `bytes` bytes at a key an index gave, checked against its page.
int measureRecord(RecordKey key, int32_t bytes, int forWrite, void** record) {
  char* a = nullptr;
  const int st = dbRecordSpan(key, bytes, alignof(int32_t), forWrite, &a);
  *record = a;
  // The out pointer is set even when the status is not 0, so callers must test the status before
  // using it.
  return st;
}

// A stored blob whose block holds its cached measure at `word`.
int measureBlob(RecordKey key, int word, int32_t** blob) {
  if (int st = dbBlobWrite(key, blob)) return st;
  char* block = nullptr;
  int32_t bytes = 0;
  // Asks for the block up to and including the cache word, e.g. word 26 needs 27 * 4 = 108 bytes.
  // Only the status matters; the pointer and size are dropped.
  return dbBlockSpan(key, (word + 1) * static_cast<int32_t>(sizeof(int32_t)), 1, &block, &bytes);
}

// Read-only twin: the constness of the caller's blob pointer picks the overload, and with it read
// or write access.
int measureBlob(RecordKey key, int word, const int32_t** blob) {
  if (int st = dbBlobRead(key, blob)) return st;
  char* block = nullptr;
  int32_t bytes = 0;
  return dbBlockSpan(key, (word + 1) * static_cast<int32_t>(sizeof(int32_t)), 0, &block, &bytes);
}

// The record key stored at a byte offset of a record.
RecordKey measureKeyAt(const void* record, int32_t offset) {
  RecordKey key;
  // Copied bytewise, so the offset need not suit the alignment of RecordKey.
  std::memcpy(&key, static_cast<const char*>(record) + offset, sizeof key);
  return key;
}

// Gauss point g of cell c of n equal cells of [0, 1].
double measureAt(int c, int g, int n) { return (c + 0.5 + 0.5 * kMeasureGaussNodes[g]) / n; }

}  // namespace

double SgmBlobCurveLength(const int32_t* blob) {
  float cached = 0.0f;
  std::memcpy(&cached, blob + 20, sizeof cached);
  // Only a positive word is taken as cached; zero, negative and NaN all lead to a fresh
  // integration. The blob is const, so the new length is not stored.
  if (cached > 0.0f) return cached;
  return SgmCurveLengthBySpans(blob);
}

double SgmBlobSolidVolume(const int32_t* blob) {
  constexpr int n = kMeasureSolidCells;
  double volume = 0.0;
  double r[SGM_SOLID_RESULT_DOUBLES];
  for (int ck = 0; ck < n; ++ck)
    for (int cj = 0; cj < n; ++cj)
      for (int ci = 0; ci < n; ++ci)
        for (int k = 0; k < 4; ++k)
          for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
              int st = 0;
              // Cell and node map to a fraction of [0, 1]: cell 1 of 4 with node 0 gives (1.5 -
              // 0.4306) / 4 = 0.2674, inside that cell's range 0.25 to 0.5.
              SolevlDbl(blob, measureAt(ci, i, n), measureAt(cj, j, n), measureAt(ck, k, n), 1, r, &st);
              // One failed sample gives up the whole volume; -1 cannot be mistaken for a result,
              // since the sum has no negative terms.
              if (st != 0) return -1.0;
              const double* a = r + 3;
              const double* b = r + 6;
              const double* c = r + 9;
              const double det = a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                                 a[2] * (b[0] * c[1] - b[1] * c[0]);
              // The absolute value makes a left-handed parametrisation count as positive too.
              volume += kMeasureGaussWeights[i] * kMeasureGaussWeights[j] * kMeasureGaussWeights[k] * std::fabs(det);
            }
  // Each direction scales by half a cell, 1 / (2n), hence 8 n^3 = 512. Check with the unit cube:
  // 64 cells times a weight sum of 8 gives 512, and so volume 1.
  return volume / (8.0 * n * n * n);
}

int SgmGetCurveLength(int curveId, float* length) {
  RecordKey key;
  if (int st = mDbFindCurve(curveId, &key)) return measureReport(kMeasureCurvePath, 40, st);
  void* record = nullptr;
  if (int st = measureRecord(key, DB_CURVE_RECORD_BYTES, 0, &record)) return measureReport(kMeasureCurvePath, 45, st);
  const int32_t* blob = nullptr;
  if (int st = measureBlob(measureKeyAt(record, DB_CURVE_GEOM_KEY), kMeasureLengthWord, &blob))
    return measureReport(kMeasureCurvePath, 50, st);
  *length = measureWord(blob, kMeasureLengthWord);
  return 0;
}

// The area starts at -1, so every failing return leaves that value.
int SgmGetSurfaceArea(int surfaceId, float* area) {
  *area = -1.0f;
  RecordKey key;
  if (int st = mDbFindSurface(surfaceId, &key)) return measureReport(kMeasureSurfacePath, 41, st);
  void* record = nullptr;
  if (int st = measureRecord(key, DB_SURFACE_RECORD_BYTES, 1, &record))
    return measureReport(kMeasureSurfacePath, 46, st);
  // Opened for writing because a newly computed area is stored in this same blob.
  int32_t* blob = nullptr;
  if (int st = measureBlob(measureKeyAt(record, DB_SURFACE_GEOM_KEY), kMeasureAreaWord, &blob))
    return measureReport(kMeasureSurfacePath, 51, st);
  const float cached = measureWord(blob, kMeasureAreaWord);
  // Zero is a valid cached area; a negative word or NaN means it must be computed.
  if (cached >= 0.0f) {
    *area = cached;
    return 0;
  }
  float computed = -1.0f;
  SgmGetBlobSurfaceArea(blob, &computed);
  // The negated comparison also catches NaN, and isfinite catches infinity, so neither reaches the
  // cache.
  if (!(computed >= 0.0f) || !std::isfinite(computed)) return SGM_STS_SURFACE_NOT_EVALUATED;
  measureSetWord(blob, kMeasureAreaWord, computed);
  *area = computed;
  return 0;
}

namespace {
// Null until a hook is installed; until then a solid of the modeller ends with
// SGM_STS_PS_MASS_PROPS_FAILED unless its volume is cached.
SgmSolidMassPropsFn gSolidMassProps = nullptr;
}  // namespace

void SgmSetSolidMassPropsHook(SgmSolidMassPropsFn fn) { gSolidMassProps = fn; }

namespace {

// Volume of a solid bounded by faces (forms 2002, 2010, 2011, 2014): the
// face blobs packed one after the other and integrated by VolSolW.
int measureFaceBoundedVolume(int32_t count, RecordKey faceList, float* volume) {
  if (count < 0) count = 0;
  std::vector<int32_t> surfaces;
  std::vector<int> offsets;
  try {
    surfaces.assign(static_cast<std::size_t>(count), 0);
    // One more offset than faces: face i fills offsets[i] up to offsets[i + 1], and the last entry
    // is the total. Faces of 40 and 55 words give 0, 40, 95.
    offsets.assign(static_cast<std::size_t>(count) + 1, 0);
  } catch (const std::bad_alloc&) {
    return measureReport(kMeasureSolidPath, 93, kMeasureNoMemory);
  }
  if (count > 0) {
    const int32_t* entries = nullptr;
    if (int st = dbRecordRead(faceList, std::int64_t{kMeasureFaceEntryWords} * count, &entries))
      return measureReport(kMeasureSolidPath, 87, st);
    // The ids are copied out, so the later record reads do not depend on the entries pointer.
    for (int i = 0; i < count; ++i) surfaces[i] = entries[kMeasureFaceEntryWords * i];
  }
  // The face blobs in list order; both passes read the same records.
  auto faceBlob = [&](int i, int recordLine, const int32_t** blob) {
    void* record = nullptr;
    if (int st = mDbGetSurfaceReadKeyId(surfaces[i], &record)) return measureReport(kMeasureSolidPath, recordLine, st);
    // Failures are reported in here, so both passes return the status without reporting it again.
    if (int st = dbBlobRead(measureKeyAt(record, DB_SURFACE_GEOM_KEY), blob))
      return measureReport(kMeasureSolidPath, recordLine + 7, st);
    return 0;
  };
  for (int i = 0; i < count; ++i) {
    const int32_t* blob = nullptr;
    if (int st = faceBlob(i, 105, &blob)) return st;
    // Comparing against INT32_MAX - blob[1] tests the sum without overflowing: at offset
    // 2147483600 a blob of 100 words is refused, as 2147483547 is smaller.
    if (blob[1] < 0 || offsets[i] > INT32_MAX - blob[1]) return measureReport(kMeasureSolidPath, 122, kMeasureNoMemory);
    offsets[i + 1] = offsets[i] + blob[1];
  }
  std::vector<int32_t> words;
  try {
    words.assign(static_cast<std::size_t>(offsets[count]), 0);
  } catch (const std::bad_alloc&) {
    return measureReport(kMeasureSolidPath, 122, kMeasureNoMemory);
  }
  for (int i = 0; i < count; ++i) {
    const int32_t* blob = nullptr;
    if (int st = faceBlob(i, 129, &blob)) return st;
    // The slot was sized in the first pass; a blob whose length has changed since would overrun it
    // or leave a gap.
    if (blob[1] != offsets[i + 1] - offsets[i]) return measureReport(kMeasureSolidPath, 136, SGM_STS_NO_BLOB);
    std::memcpy(words.data() + offsets[i], blob, sizeof(int32_t) * static_cast<std::size_t>(blob[1]));
  }
  int st = 0;
  // After a failure the volume may hold the sum of the faces before the failing one, so callers
  // must discard it.
  VolSolW(count, words.data(), offsets.data(), volume, &st);
  if (st != 0) return measureReport(kMeasureSolidPath, 149, st);
  return 0;
}

}  // namespace

int SgmGetSolidVolume(int solidId, float* volume) {
  RecordKey key;
  if (int st = mDbFindSolid(solidId, &key)) return measureReport(kMeasureSolidPath, 46, st);
  void* record = nullptr;
  if (int st = measureRecord(key, DB_SOLID_RECORD_BYTES, 0, &record)) return measureReport(kMeasureSolidPath, 51, st);
  const RecordKey blobKey = measureKeyAt(record, DB_SOLID_GEOM_KEY);
  const RecordKey faceList = measureKeyAt(record, DB_SOLID_SURFACES_KEY);
  int32_t faceCount = 0;
  std::memcpy(&faceCount, static_cast<const char*>(record) + DB_SOLID_SURFACES_COUNT, sizeof faceCount);
  const int32_t* blob = nullptr;
  if (int st = measureBlob(blobKey, kMeasureVolumeWord, &blob)) return measureReport(kMeasureSolidPath, 56, st);
  const float cached = measureWord(blob, kMeasureVolumeWord);
  // Any negative word means not yet computed. Otherwise the volume comes from one of three
  // sources, tried in order: the modeller's mass properties, integration of the solid's own
  // parametrisation, or the volume its faces enclose.
  if (cached >= 0.0f) {
    *volume = cached;
    return 0;
  }
  const int32_t form = blob[0];
  float v = 0.0f;
  if (SgmDbIsCadEntity(SGM_CAD_KIND_SOLID, solidId) != 0) {
    double exact = 0.0;
    if (int st = gSolidMassProps ? gSolidMassProps(solidId, &exact) : SGM_STS_PS_MASS_PROPS_FAILED)
      return measureReport(kMeasureSolidPath, 78, st);
    v = static_cast<float>(exact);
  } else if (DbIsSolidFormWithDefn(form) != 0) {
    if (int st = measureBlob(blobKey, kMeasureVolumeWord, &blob)) return measureReport(kMeasureSolidPath, 56, st);
    // The integration keeps its result in the blob it integrates: a copy,
    // the stored blob taking the volume once it is known.
    std::vector<int32_t> copy;
    try {
      // A length of zero or less gives an empty copy, which the size test below turns into a
      // status.
      copy.assign(blob, blob + (blob[1] > 0 ? blob[1] : 0));
    } catch (const std::bad_alloc&) {
      return measureReport(kMeasureSolidPath, 56, kMeasureNoMemory);
    }
    // The copy must reach word 27, so hold at least 28 words, before that word is written.
    if (copy.size() <= static_cast<std::size_t>(kMeasureVolumeWord)) return SGM_STS_SOLID_NOT_EVALUATED;
    // The solid integration takes any cache word except exactly -1 as a result, so a copy holding
    // -2, say, would come back as its volume.
    measureSetWord(copy.data(), kMeasureVolumeWord, -1.0f);
    int st = 0;
    SgmCalcSolidVolume(copy.data(), &v, &st);
    if (st != 0 || !std::isfinite(v)) return SGM_STS_SOLID_NOT_EVALUATED;
  } else if (int st = measureFaceBoundedVolume(faceCount, faceList, &v)) {
    // Already reported by measureFaceBoundedVolume.
    return st;
  }
  *volume = v;
  // The stored blob is opened for writing only once the volume is known. If that fails, the caller
  // gets the status although *volume already holds the result.
  int32_t* writable = nullptr;
  if (int st = measureBlob(blobKey, kMeasureVolumeWord, &writable)) return measureReport(kMeasureSolidPath, 164, st);
  measureSetWord(writable, kMeasureVolumeWord, v);
  return 0;
}
