// Geometry records by id and label.
#include "db/geometry/geomlabel.h"

#include <cstring>

#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbhooks.h"
#include "db/util/dbrel.h"

namespace {

using ReadById = int (*)(int32_t, void**);
// Words of the blocks of points (x, y, z in words 3 to 5) and of planes and vectors (two triples from
// word 3).
constexpr int32_t kGlPointWords = 6;
constexpr int32_t kGlPlaneVectorWords = 9;
using ReadByLabel = int (*)(int32_t, void**);

// The id is the first word of the record; *id is untouched when the lookup fails.
int glIdFromLabel(ReadByLabel read, int label, int* id) {
  void* address = nullptr;
  if (const int st = read(label, &address)) return st;
  std::memcpy(id, address, 4);
  return 0;
}

// A negative label is still stored in *label, but the status then says that the entity has none. A
// label of 0 passes as a success.
int glLabelFromId(ReadById read, int id, int* label) {
  void* address = nullptr;
  if (const int st = read(id, &address)) return st;
  std::memcpy(label, static_cast<const char*>(address) + 4, 4);
  return *label < 0 ? DB_STS_GEOM_NO_LABEL : 0;
}

// Blob of the record read by id; the blob address is at byte blobOffset. A heap block holding `words`
// words, or (0) a blob whose length word lies within its block, both checked against their page.
int glBlob(ReadById read, int32_t blobOffset, int id, const int32_t** blob, int32_t words = 0) {
  // Two steps: the id leads to the record, and the key stored in the record leads to the geometry.
  // The key is copied out bytewise, so blobOffset need not be aligned for a RecordKey.
  void* address = nullptr;
  if (const int st = read(id, &address)) return st;
  RecordKey key;
  std::memcpy(&key, static_cast<const char*>(address) + blobOffset, sizeof key);
  if (words > 0) {
    int32_t* stored = nullptr;
    if (const int st = dbBlockWords(key, words, 0, &stored)) return st;
    *blob = stored;
    return 0;
  }
  return dbBlobRead(key, blob);
}

// The entity id after a reference blob's header; 0 (no entity) when the header length word or
// that id word lies outside the blob's stated length.
int32_t glReferenced(const int32_t* blob) {
  // blob[1] is the blob's length in words. This first test makes sure that the header length word
  // itself may be read. With a header length of 20 and a blob length of 24 the id is blob[20]; a
  // header length of 24 would point past the end and gives 0.
  if (blob[1] <= DB_BLOB_HEADER_LENGTH) return 0;
  const int32_t h = blob[DB_BLOB_HEADER_LENGTH];
  return h > DB_BLOB_HEADER_LENGTH && h < blob[1] ? blob[h] : 0;
}

// Bound on the references followed from one blob: a longer chain can only
// be a cycle, which stored data must not send a reader round forever.
constexpr int glMaxReferences = 100000;

// The not-found status of the relation becomes label 0 with success, so callers can tell "no
// labels" from a real failure, which is passed on with *label unchanged.
int glMinLabel(int (*first)(int32_t*), int notFound, int* label) {
  int32_t found = 0;
  const int st = first(&found);
  if (st == notFound) {
    *label = 0;
    return 0;
  }
  if (st) return st;
  *label = found;
  return 0;
}

// A largest label of 41 gives 42. Nothing is reserved here, so the number is only good until
// another entity takes it.
int glNextLabel(int (*largest)(int32_t*), int* label) {
  int32_t value = 0;
  if (const int st = largest(&value)) return st;
  *label = value + 1;
  return 0;
}

// A solid whose blob cannot be read answers 1 whatever the test is. DbIsSolidWithDefn and
// DbIsFaceBoundedSolid, otherwise opposites, then both say 1, so a 1 does not show that the solid
// exists.
int glSolidForm(int solidId, int (*test)(int)) {
  const int32_t* blob = nullptr;
  if (DbGetSolidBlob(solidId, &blob) != 0) return 1;
  return test(blob[DB_BLOB_FORM]);
}

}  // namespace

// Curves, surfaces and solids pass no word count, so glBlob takes the size from the blob's own
// length word.
int DbGetCurveBlob(int id, const int32_t** blob) { return glBlob(mDbGetCurveReadKeyId, DB_CURVE_GEOM_KEY, id, blob); }
int DbGetSurfaceBlob(int id, const int32_t** blob) {
  return glBlob(mDbGetSurfaceReadKeyId, DB_SURFACE_GEOM_KEY, id, blob);
}
int DbGetSolidBlob(int id, const int32_t** blob) { return glBlob(mDbGetSolidReadKeyId, DB_SOLID_GEOM_KEY, id, blob); }

int DbGetPointIdByLabel(int label, int* id) { return glIdFromLabel(mDbGetPointReadKeyByLabel, label, id); }
int DbGetCurveIdFromLabel(int label, int* id) { return glIdFromLabel(mDbGetCurveReadKeyByLabel, label, id); }
int DbGetSurfaceIdFromLabel(int label, int* id) { return glIdFromLabel(mDbGetSurfaceReadKeyByLabel, label, id); }
int DbGetSolidIdFromLabel(int label, int* id) { return glIdFromLabel(mDbGetSolidReadKeyByLabel, label, id); }
int DbGetPlaneIdFromLabel(int label, int* id) { return glIdFromLabel(mDbGetPlaneReadKeyByLabel, label, id); }
int DbGetVectorIdFromLabel(int label, int* id) { return glIdFromLabel(mDbGetVectorReadKeyByLabel, label, id); }

int DbGetPointLabelFromId(int id, int* label) { return glLabelFromId(mDbGetPointReadKeyId, id, label); }
int DbGetCurveLabelFromId(int id, int* label) { return glLabelFromId(mDbGetCurveReadKeyId, id, label); }
int DbGetSurfaceLabelFromId(int id, int* label) { return glLabelFromId(mDbGetSurfaceReadKeyId, id, label); }
int DbGetSolidLabelFromId(int id, int* label) { return glLabelFromId(mDbGetSolidReadKeyId, id, label); }

// record->label is the input; on success the whole record, label included, is overwritten by the
// stored one, and on failure it is left as it was.
int DbGetPointRecordByLabel(DbPointRecord* record) {
  void* address = nullptr;
  if (const int st = mDbGetPointReadKeyByLabel(record->label, &address)) return st;
  std::memcpy(record, address, sizeof *record);
  return 0;
}

int DbGetMinCurveLabel(int* label) { return glMinLabel(mDbGetFirstCurveLabel, DB_STS_CURVE_NOT_FOUND, label); }
int DbGetMinSurfaceLabel(int* label) { return glMinLabel(mDbGetFirstSurfaceLabel, DB_STS_SURFACE_NOT_FOUND, label); }

// Taken from the relation's latestLabel, not from the largest label that DbQueryNextCurveLabel
// builds on, so the two need not agree.
void DbGetLastCurveLabel(int* label) { *label = dbRel(DB_REL_CURVE)->latestLabel; }
void DbGetLastSurfaceLabel(int* label) { *label = dbRel(DB_REL_SURFACE)->latestLabel; }

int DbGetNextSolidLabel(int* label) { return glNextLabel(mDbGetMaxSolidLabel, label); }
int DbQueryNextCurveLabel(int* label) { return glNextLabel(mDbGetMaxCurveLabel, label); }
int DbQueryNextSurfaceLabel(int* label) { return glNextLabel(mDbGetMaxSurfaceLabel, label); }

// Returns bit 2 (value 4) of the 16-bit flags at byte 34: flags of 6 give 1, flags of 3 give 0. A
// surface that cannot be read gives 0 as well, with no status to tell the cases apart.
int DbGetSurfaceShellMeshFlag(int id) {
  void* address = nullptr;
  if (mDbGetSurfaceReadKeyId(id, &address) != 0) return 0;
  uint16_t flags = 0;
  std::memcpy(&flags, static_cast<const char*>(address) + 34, 2);
  return (flags >> 2) & 1;
}

// A blob that is not a reference is its own base and is returned without any read. *base is set
// only on success.
int DbGetBaseCurveDefn(const int32_t* blob, const int32_t** base) {
  for (int hops = 0; blob[DB_BLOB_FORM] == DB_CURVE_FORM_REFERENCE; ++hops) {
    // Up to 100000 references are followed; one more ends the search with the not-found status
    // instead of looping.
    if (hops == glMaxReferences) return DB_STS_CURVE_NOT_FOUND;
    if (const int st = DbGetCurveBlob(glReferenced(blob), &blob)) return st;
  }
  *base = blob;
  return 0;
}

// A trimmed surface passed in directly is returned as it is; only one reached through a reference
// is replaced by its parent. The parent may be a reference again, which the outer loop then
// follows.
int DbGetBaseSurfaceDefn(const int32_t* blob, const int32_t** base) {
  for (int hops = 0; blob[DB_BLOB_FORM] == DB_SURFACE_FORM_REFERENCE; ++hops) {
    if (hops == glMaxReferences) return DB_STS_SURFACE_NOT_FOUND;
    if (const int st = DbGetSurfaceBlob(glReferenced(blob), &blob)) return st;
    // A trimmed surface reached through a reference gives way to its parent,
    // which starts D[1] words into the data part D (1-based).
    while (blob[DB_BLOB_FORM] == DB_SURFACE_FORM_TRIMMED && glReferenced(blob) > 0) {
      // With a header length of 20 and a first data word of 15 the parent starts at word 33 of the
      // blob. The sum is taken in 64 bits so that large stored values cannot overflow.
      const int64_t start = static_cast<int64_t>(blob[DB_BLOB_HEADER_LENGTH]) - 2 + glReferenced(blob);
      // The parent must begin inside the blob that contains it, and a start of at least 1 moves
      // the pointer forward on each pass, so this loop cannot stay on one blob.
      if (start <= 0 || start >= blob[1]) return DB_STS_SURFACE_NOT_FOUND;
      blob += start;
    }
  }
  *base = blob;
  return 0;
}

// Follows references as DbGetBaseCurveDefn does, with the same bound on their number.
int DbGetBaseSolidDefn(const int32_t* blob, const int32_t** base) {
  for (int hops = 0; blob[DB_BLOB_FORM] == DB_SOLID_FORM_REFERENCE; ++hops) {
    if (hops == glMaxReferences) return DB_STS_SOLID_NOT_FOUND;
    if (const int st = DbGetSolidBlob(glReferenced(blob), &blob)) return st;
  }
  *base = blob;
  return 0;
}

int DbIsFaceBoundedSolidForm(int form) {
  return form == 2002 || form == 2010 || form == 2011 || form == DB_SOLID_FORM_2014 ? 1 : 0;
}
// The exact complement of the face-bounded forms, so a form number that is not listed there counts
// as one with a definition.
int DbIsSolidFormWithDefn(int form) { return DbIsFaceBoundedSolidForm(form) ? 0 : 1; }
int DbIsSolidForm2014(int form) { return form == DB_SOLID_FORM_2014 ? 1 : 0; }

int DbIsSolidWithDefn(int solidId) { return glSolidForm(solidId, DbIsSolidFormWithDefn); }
int DbIsFaceBoundedSolid(int solidId) { return glSolidForm(solidId, DbIsFaceBoundedSolidForm); }
int DbIsSolid2014(int solidId) { return glSolidForm(solidId, DbIsSolidForm2014); }

// Points, planes and vectors pass a fixed word count, so the block is checked for that size and
// carries no length word to consult: a point block may be read up to word 5, a plane or vector
// block up to word 8.
int DbGetPointBlob(int id, const int32_t** block) {
  return glBlob(mDbGetPointReadKeyId, DB_POINT_GEOM_KEY, id, block, kGlPointWords);
}
int DbGetPlaneBlob(int id, const int32_t** block) {
  return glBlob(mDbGetPlaneReadKeyId, DB_PLANE_GEOM_KEY, id, block, kGlPlaneVectorWords);
}
int DbGetVectorBlob(int id, const int32_t** block) {
  return glBlob(mDbGetVectorReadKeyId, DB_VECTOR_GEOM_KEY, id, block, kGlPlaneVectorWords);
}

int DbQueryNextPointLabel(int* label) { return glNextLabel(mDbGetMaxPointLabel, label); }
int DbQueryNextPlaneLabel(int* label) { return glNextLabel(mDbGetMaxPlaneLabel, label); }
int DbQueryNextVectorLabel(int* label) { return glNextLabel(mDbGetMaxVectorLabel, label); }

void DbGetLastPointLabel(int* label) { *label = dbRel(DB_REL_POINT)->latestLabel; }
void DbGetLastPlaneLabel(int* label) { *label = dbRel(DB_REL_PLANES)->latestLabel; }
void DbGetLastSolidLabel(int* label) { *label = dbRel(DB_REL_SOLID)->latestLabel; }
void DbGetLastVectorLabel(int* label) { *label = dbRel(DB_REL_VECTORS)->latestLabel; }

// Planes and vectors keep their label at byte 4 as the other records do, and a negative one gives
// the same no-label status.
int DbGetPlaneLabelFromId(int id, int* label) { return glLabelFromId(mDbGetPlaneReadKeyId, id, label); }
int DbGetVectorLabelFromId(int id, int* label) { return glLabelFromId(mDbGetVectorReadKeyId, id, label); }
