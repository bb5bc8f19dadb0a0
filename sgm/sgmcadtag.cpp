/*
 * Ties database points, curves, surfaces and solids to entities of CAD models through tag records,
 * and reads the same link from geometry blobs. A tag record carries a model id, a handle text, a
 * kernel tag and an array of keyed values; a relation joins tags and entities. Queries go from an
 * entity to its first tag, or scan the tags for a match and walk that tag's entities with a cursor
 * kept between calls. Changes must keep the record, its value array and the per-model lists in
 * step, and a flag stops the mass deletion of models from starting again inside itself.
 */
#include "sgm/sgmcadtag.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/geometry/geomrec.h"
#include "db/util/dbcad.h"
#include "db/util/dbcascade.h"
#include "db/util/dbembed.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "db/util/dbsession.h"
#include "geom/eval/geosurface.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadlink.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmxmt.h"

namespace {

constexpr int32_t kFormCadCurve = 112;
constexpr int32_t kFormCadFace = 1010;
constexpr int32_t kFormCadFaceTrim = 1035;

bool isCadFace(const int32_t* blob) { return blob[0] == kFormCadFace || blob[0] == kFormCadFaceTrim; }
// The CAD words D[0] to D[2] of a CAD face (words h - 1 to h + 1) lie inside its stated length.
bool cadFaceWordsInside(const int32_t* blob) { return blob[5] >= 2 && blob[5] + 1 < blob[1]; }

}  // namespace

int SgmBlobIsCadLinked(const int32_t* blob) { return blob && (blob[0] == kFormCadCurve || isCadFace(blob)) ? 1 : 0; }

int SgmBlobIsForm1035(const int32_t* blob) { return blob && blob[0] == kFormCadFaceTrim ? 1 : 0; }

// Word 6 of a face blob holds a 1-based position h, so D[0] is index h - 1. With h = 30 the kernel
// tag is at index 29, D[1] at 30 and D[2] at 31, and the stated length must exceed 31. The output
// is untouched on failure.
int SgmBlobGetCadTag(const int32_t* blob, int* tag) {
  if (!blob) return SGM_STS_NOT_CAD_FORM;
  if (blob[0] == kFormCadCurve) {
    // Index 22, the model tag id, is the last CAD word of a curve, so 23 words are required even
    // though only index 21 is read here.
    if (blob[1] < 23) return SGM_STS_NOT_CAD_FORM;
    *tag = blob[21];
    return 0;
  }
  if (isCadFace(blob)) {
    if (!cadFaceWordsInside(blob)) return SGM_STS_NOT_CAD_FORM;
    *tag = blob[blob[5] - 1];
    return 0;
  }
  return SGM_STS_NOT_CAD_FORM;
}

// ---- blob words ---------------------------------------------------------------------

namespace {

// A bit of D[2]. When it is set, D[1] holds the id of a database surface; otherwise D[1] holds a
// model tag id.
constexpr int32_t kBitSurfaceItself = 8;
constexpr int32_t kParasolid = 101867;
constexpr int32_t kUnigraphics = 101254;
constexpr int32_t kHandleBytes = 256;
// The offset is in bytes: the handle fills bytes 8 to 263 of a tag record, which are word indices
// 2 to 65.
constexpr int32_t kHandleOffset = 8;

// The bounds test must come before the read of D[2], whose index is itself taken from the blob.
bool underBit8(const int32_t* blob) {
  return isCadFace(blob) && cadFaceWordsInside(blob) && (blob[blob[5] + 1] & kBitSurfaceItself) != 0;
}

int tagRecord(int tag, const int32_t** record) {
  void* address = nullptr;
  if (int st = mDbGetCadModelTagReadKeyId(tag, &address)) return st;
  *record = static_cast<const int32_t*>(address);
  return 0;
}

// The offset counts bytes, not words, and the value is left alone when the model cannot be read;
// callers rely on that for their preset defaults.
int modelWord(int model, int32_t offset, int32_t* value) {
  void* address = nullptr;
  if (int st = mDbGetCadModelReadKeyId(model, &address)) return st;
  std::memcpy(value, static_cast<const char*>(address) + offset, 4);
  return 0;
}

// An entity may carry several tags. The queries built on this one answer from the first alone and
// pass on the relation's status when there is none.
int firstTag(int kind, int id, const int32_t** record) {
  int32_t tag = 0;
  if (int st = mDbGetFirstModelTagOfEntity(kind, id, &tag)) return st;
  return tagRecord(tag, record);
}

}  // namespace

int SgmBlobGetModelTagId(const int32_t* blob, int* tagId) {
  *tagId = 0;
  if (!blob) return SGM_STS_NOT_CAD_FORM;
  if (blob[0] == kFormCadCurve) {
    if (blob[1] < 23) return SGM_STS_NOT_CAD_FORM;
    *tagId = blob[22];
    return 0;
  }
  if (!isCadFace(blob) || !cadFaceWordsInside(blob)) return SGM_STS_NOT_CAD_FORM;
  if (!underBit8(blob)) {
    *tagId = blob[blob[5]];
    return 0;
  }
  int32_t tag = 0;
  // D[1] names a surface here, so its tag has to be looked up in the relation; the surface's first
  // tag is taken.
  if (int st = mDbGetFirstModelTagOfEntity(SGM_CAD_KIND_SURFACE, blob[blob[5]], &tag)) return st;
  *tagId = tag;
  return 0;
}

// Under the bit the blob names its surface directly. Otherwise the tag's entities are walked, and
// the answer counts only if exactly one has the kind that suits the blob, a curve for form 112 and
// a surface for the face forms.
int SgmBlobGetModelTagEntity(const int32_t* blob, int* entity) {
  if (!SgmBlobIsCadLinked(blob)) return SGM_STS_NOT_ONE_ENTITY;
  if (underBit8(blob)) {
    *entity = blob[blob[5]];
    return 0;
  }
  int tag = 0;
  if (int st = SgmBlobGetModelTagId(blob, &tag)) return st;
  const int want = blob[0] == kFormCadCurve ? SGM_CAD_KIND_CURVE : SGM_CAD_KIND_SURFACE;
  int found = 0, count = 0;
  int32_t kind = 0, id = 0;
  int st = mDbGetFirstEntityOfModelTag(tag, &kind, &id);
  for (; st == 0; st = mDbGetNextEntityOfModelTag(&kind, &id)) {
    // A tag can be shared by entities of several kinds; the others neither count nor spoil the
    // result.
    if (kind != want) continue;
    found = id;
    ++count;
  }
  // The walk normally ends with this status, so a different one is a real failure and the count
  // would be incomplete.
  if (st != DB_STS_REL_NO_RECORD) return st;
  if (count != 1) return SGM_STS_NOT_ONE_ENTITY;
  *entity = found;
  return 0;
}

int SgmBlobRefersToSurface(const int32_t* blob, int surface) {
  return blob && underBit8(blob) && blob[blob[5]] == surface ? 1 : 0;
}

// ---- entities and tags ------------------------------------------------------------------

int SgmDbIsCadEntity(int kind, int id) {
  const int32_t* tag = nullptr;
  if (firstTag(kind, id, &tag) != 0) return 0;
  int32_t system = 0;
  // The entity's first tag must belong to a model with the Parasolid code; after that the stored
  // geometry itself has to agree, kind by kind. A failed lookup counts as no.
  if (modelWord(tag[1], DB_CAD_MODEL_CODE, &system) != 0 || system != kParasolid) return 0;
  const int32_t* blob = nullptr;
  switch (kind) {
    case SGM_CAD_KIND_POINT: {
      const float* xyz = nullptr;
      if (SgmUGetPointBlobById(id, &xyz) != 0) return 0;
      // The word just before the coordinates is tested for the Parasolid code, so the pointer must
      // be the one into the stored blob and not a copy of the three floats.
      return reinterpret_cast<const int32_t*>(xyz)[-1] == kParasolid ? 1 : 0;
    }
    case SGM_CAD_KIND_CURVE:
      return SgmUGetCurveBlobById(id, &blob) == 0 && blob[0] == kFormCadCurve ? 1 : 0;
    case SGM_CAD_KIND_SURFACE:
      return SgmUGetSurfaceBlobById(id, &blob) == 0 && isCadFace(blob) ? 1 : 0;
    case SGM_CAD_KIND_SOLID:
      return SgmUGetSolidBlobById(id, &blob) == 0 && (blob[0] == 2002 || blob[0] == 2010) && blob[2] == kParasolid ? 1
                                                                                                                   : 0;
    default:
      return 0;
  }
}

int SgmDbGetEntityCadTag(int kind, int id, int* kernelTag) {
  const int32_t* tag = nullptr;
  if (int st = firstTag(kind, id, &tag)) return st;
  *kernelTag = tag[DB_CAD_TAG_KERNEL_TAG / 4];
  return 0;
}

int SgmDbGetEntityModelHandle(int kind, int id, char* handle) {
  const int32_t* tag = nullptr;
  if (int st = firstTag(kind, id, &tag)) return st;
  std::memcpy(handle, reinterpret_cast<const char*>(tag) + kHandleOffset, kHandleBytes);
  // The terminator goes after all 256 stored bytes, so the caller's buffer needs room for 257.
  handle[kHandleBytes] = '\0';
  return 0;
}

int SgmDbGetEntityCadModel(int kind, int id, int* model) {
  const int32_t* tag = nullptr;
  if (int st = firstTag(kind, id, &tag)) return st;
  int32_t modelId = 0;
  // The id is read from the model's own record, so a tag whose model cannot be read gives a
  // failure and not a dangling id.
  if (int st = modelWord(tag[1], 0, &modelId)) return st;
  *model = modelId;
  return 0;
}

namespace {

// The first tag record in id order that matches and has an entity: its
// first entity. Later entities come from the relation's own walk.
template <class Match>
int firstEntityOfMatchingTag(Match match, int* kind, int* id) {
  int32_t tag = 0;
  int st = mDbGetFirstCadModelTag(&tag);
  for (; st == 0; st = mDbGetNextCadModelTag(&tag)) {
    const int32_t* record = nullptr;
    if (int s = tagRecord(tag, &record)) return s;
    if (!match(record)) continue;
    int32_t k = 0, e = 0;
    const int s = mDbGetFirstEntityOfModelTag(tag, &k, &e);
    // A tag can outlive its entities; such a match is passed over and the scan goes on to the next
    // tag.
    if (s == DB_STS_REL_NO_RECORD) continue;
    if (s) return s;
    *kind = k;
    *id = e;
    return 0;
  }
  // Without a match this is the status that ended the tag scan, so it is non-zero and the outputs
  // are untouched.
  return st;
}

int nextEntity(int* kind, int* id) {
  int32_t k = 0, e = 0;
  if (int st = mDbGetNextEntityOfModelTag(&k, &e)) return st;
  *kind = k;
  *id = e;
  return 0;
}

}  // namespace

int SgmDbFirstEntityOfCadTag(int kernelTag, int* kind, int* id) {
  return firstEntityOfMatchingTag([kernelTag](const int32_t* r) { return r[DB_CAD_TAG_KERNEL_TAG / 4] == kernelTag; },
                                  kind, id);
}
// Takes no kernel tag because it continues the entity walk that the first call left open. It stays
// within the one tag found there, and another walk of the relation started in between would change
// what it continues.
int SgmDbNextEntityOfCadTag(int* kind, int* id) { return nextEntity(kind, id); }

int SgmDbFirstEntityOfHandle(const char* handle, int* kind, int* id) {
  return firstEntityOfMatchingTag(
      [handle](const int32_t* r) {
        // The comparison stops at the first zero byte or after 256 bytes, so text that differs
        // only beyond the stored field still matches.
        return std::strncmp(reinterpret_cast<const char*>(r) + kHandleOffset, handle, kHandleBytes) == 0;
      },
      kind, id);
}
int SgmDbNextEntityOfHandle(int* kind, int* id) { return nextEntity(kind, id); }

// Lays out two length-prefixed fields, the second starting at column 130. Part "bolt" with handle
// "57" gives "4 bolt", blanks up to 130 characters, then "2 57", 134 in all. Stored handles are
// compared byte for byte, so the padding and the left-aligned lengths are part of the key.
void SgmComposeHandleText(const char* partName, const char* handle, char* text) {
  std::string out;
  // The cut at 99 keeps the length within two digits, which is all that the four-byte buffer and
  // the fixed layout allow for.
  const std::size_t n = std::min<std::size_t>(std::strlen(partName), 99);
  char length[4];
  std::snprintf(length, sizeof length, "%-2d", static_cast<int>(n));
  out.append(length).append(partName, n);
  out.resize(130, ' ');
  const std::size_t h = std::min<std::size_t>(std::strlen(handle), 99);
  std::snprintf(length, sizeof length, "%-2d", static_cast<int>(h));
  out.append(length).append(handle, h);
  // With both texts cut to 99 the longest result is 130 + 2 + 99 = 231 characters, below the 255
  // that a stored handle can hold.
  out.resize(std::min<std::size_t>(out.size(), kHandleBytes - 1));
  std::memcpy(text, out.c_str(), out.size() + 1);
}

// The kind and id are input as well as output: 0, 0 starts a search and anything else asks for the
// next entity of the running one. The end is reported as 0, 0 while the return value stays 0, so
// callers must test the pair.
int SgmDbFindEntityByHandle(const char* partName, int handleNumber, int, int* kind, int* id) {
  SgmHandleSearch& s = sgmCadLinkCaches().handle;
  int k = 0, e = 0, st = 0;
  if (*kind == 0 && *id == 0) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", handleNumber);
    SgmComposeHandleText(partName, number, s.key);
    st = SgmDbFirstEntityOfHandle(s.key, &k, &e);
  } else {
    st = SgmDbNextEntityOfHandle(&k, &e);
  }
  // A failed step and a step that gives the remembered pair again both become 0, 0, which ends a
  // caller's loop.
  if (st != 0 || (k == s.kind && e == s.id)) k = e = 0;
  s.kind = k;
  s.id = e;
  *kind = k;
  *id = e;
  return 0;
}

// Gives a point only when the modeller's surface is a cone: the position evaluated at parameters
// (0, 0). Each failure and each other class returns 0 with the point untouched.
int SgmDbEvalCadSurfaceIfClass(int surface, double point[3]) {
  const int32_t* blob = nullptr;
  if (SgmUGetSurfaceBlobById(surface, &blob) != 0 || !isCadFace(blob)) return 0;
  int tag = 0, cls = 0;
  if (SgmBlobGetCadTag(blob, &tag) != 0 || PK_ENTITY_ask_class(tag, &cls) != 0) return 0;
  // A tag may name a face or a surface directly; for a face the class that matters is that of the
  // surface beneath it.
  if (cls == SK_CLASS_FACE) {
    int surf = 0;
    if (PK_FACE_ask_surf(tag, &surf) != 0 || PK_ENTITY_ask_class(surf, &cls) != 0) return 0;
  }
  if (cls != SK_CLASS_CONE) return 0;
  double result[21];
  // Starts as a failure, so the result is used only if the evaluator reports success itself.
  int status = 1;
  SrfevlDbl(blob, 0.0, 0.0, 0, result, &status);
  if (status != 0) return 0;
  for (int i = 0; i < 3; ++i) point[i] = result[i];
  return 1;
}

// ---- tag records ----------------------------------------------------------------------

namespace {

// Set only after a tag has been inserted and its id read back, so a failed creation leaves the
// previous id here.
int lastCreatedTag = 0;
// True while SgmDbDeleteAllCadModels runs. It keeps SgmDbUnlinkEntityModelTags from launching a
// second mass deletion when the last geometry disappears.
bool deletingAllModels = false;

void fillTag(int32_t* r, int model, const char* handle, int kernelTag, int handleKind) {
  r[DB_CAD_TAG_MODEL / 4] = model;
  char* h = reinterpret_cast<char*>(r) + kHandleOffset;
  // Clearing the whole field and copying at most 255 bytes guarantees a terminator; a null handle
  // leaves it all zero.
  std::memset(h, 0, kHandleBytes);
  if (handle) std::strncpy(h, handle, kHandleBytes - 1);
  r[DB_CAD_TAG_KERNEL_TAG / 4] = kernelTag;
  r[67] = handleKind;
}

// Fills the record before inserting it, since the insertion needs the model and kernel tag in
// place. The new id is word 0, which fillTag does not write.
int createTag(int model, const char* handle, int kernelTag, int handleKind, int* tag) {
  const RelationMethods* m = dbRelMethods(DB_REL_CAD_MODEL_TAG);
  RecordKey key{0, 0};
  if (int st = m->allocate(0, &key)) return st;
  int32_t* r = nullptr;
  if (int st = dbRecordWrite(key, DB_CAD_TAG_RECORD_BYTES / 4, &r)) return st;
  fillTag(r, model, handle, kernelTag, handleKind);
  if (int st = m->insert(&key)) return st;
  // The record is fetched again after the insertion instead of using the earlier pointer, and only
  // then is its id read.
  if (int st = dbRecordWrite(key, DB_CAD_TAG_RECORD_BYTES / 4, &r)) return st;
  *tag = r[0];
  lastCreatedTag = r[0];
  return 0;
}

int addValues(int tag, int nValues, const int* keys, const double* values) {
  for (int i = 0; i < nValues; ++i) {
    const int st = SgmDbAddCadModelTagValue(tag, keys[i], values[i]);
    // A key that the tag already has is not an error: the value stored first stays, so of two
    // equal keys in the input the earlier one wins.
    if (st && st != SGM_STS_DUPLICATE) return st;
  }
  return 0;
}

// The key is copied out bytewise because the record is an array of 32-bit words, not a RecordKey
// object.
RecordKey valueKey(const int32_t* r) {
  RecordKey k{0, 0};
  std::memcpy(&k, reinterpret_cast<const char*>(r) + DB_CAD_TAG_BLOCK, sizeof k);
  return k;
}

bool isNull(RecordKey k) { return k.page == 0 && k.offset == 0; }

// A new value array of n entries (null key for none).
int newValueArray(int n, RecordKey* key) {
  *key = RecordKey{0, 0};
  // No storage is taken for an empty array; the null key set above stands for it and is what
  // isNull tests.
  if (n <= 0) return 0;
  return dbMalloc(DB_HEAP_ENTITY, n * DB_CAD_ENTRY_BYTES, key);
}

// An entry is the key in bytes 0 to 3 and the value from byte 8. Clearing first gives the four
// bytes between them a defined value.
void putEntry(char* array, int i, int key, double value) {
  char* e = array + i * DB_CAD_ENTRY_BYTES;
  std::memset(e, 0, DB_CAD_ENTRY_BYTES);
  std::memcpy(e, &key, 4);
  std::memcpy(e + 8, &value, 8);
}

int deleteTagRecord(int tag) {
  RecordKey key;
  if (int st = mDbFindCadModelTag(tag, &key)) return st;
  const RelationMethods* m = dbRelMethods(DB_REL_CAD_MODEL_TAG);
  // The record leaves the relation before its storage is released, so the relation does not list a
  // freed record.
  if (int st = m->remove(&key)) return st;
  return m->release(&key);
}

bool noGeometryLeft() {
  for (int r : {DB_REL_POINT, DB_REL_CURVE, DB_REL_SURFACE, DB_REL_SOLID})
    if (dbRel(r)->recordCount > 0) return false;
  return true;
}

// The tag's entity goes even when labelled: it is marked for deletion first.
int deleteEntity(int kind, int id) {
  // Marking uses kind - 1, one lower than the kind numbers of this code. A kind outside the four
  // is skipped here and reported as success below.
  if (kind >= SGM_CAD_KIND_POINT && kind <= SGM_CAD_KIND_SOLID)
    if (int st = DbEmbGeomAssocAddRoot(kind - 1, id)) return st;
  switch (kind) {
    case SGM_CAD_KIND_POINT:
      return DbDeletePoint(id);
    case SGM_CAD_KIND_CURVE:
      return DbDeleteCurve(id);
    case SGM_CAD_KIND_SURFACE:
      return DbDeleteSurface(id);
    case SGM_CAD_KIND_SOLID:
      return DbDeleteSolidById(id);
    default:
      return 0;
  }
}

// The close hook of a Unigraphics model; no interface is attached here.
void unigraphicsModelClosed(int) {}

}  // namespace

// Two shapes are accepted: one tag shared by m entities, or n tags paired one to one with n
// entities. With n = 1 and m = 3 a single tag is linked three times; n = 2 and m = 3 is refused
// with -1. The same keys and values go to each tag created.
int SgmDbCCadModelTagEntry(int model, int kind, int n, int m, int nValues, const char* const* handles,
                           const int* kernelTags, const int* handleKinds, const int* entityIds, const int* keys,
                           const double* values) {
  if (n == 1 && m >= 1) {
    int tag = 0;
    if (int st = createTag(model, handles ? handles[0] : nullptr, kernelTags[0], handleKinds[0], &tag))
      return SGM_REPORT("status", st);
    if (int st = addValues(tag, nValues, keys, values)) return SGM_REPORT("status", st);
    for (int i = 0; i < m; ++i)
      if (int st = mDbAddEntityModelTag(kind, entityIds[i], tag)) return SGM_REPORT("status", st);
    return 0;
  }
  if (n != m || n < 1) return -1;
  for (int i = 0; i < n; ++i) {
    int tag = 0;
    if (int st = createTag(model, handles ? handles[i] : nullptr, kernelTags[i], handleKinds[i], &tag))
      return SGM_REPORT("status", st);
    if (int st = addValues(tag, nValues, keys, values)) return SGM_REPORT("status", st);
    if (int st = mDbAddEntityModelTag(kind, entityIds[i], tag)) return SGM_REPORT("status", st);
  }
  return 0;
}

int SgmDbLastCreatedModelTag() { return lastCreatedTag; }

// Arrays are not grown in place: one with room for count + 1 entries is allocated, the old entries
// are copied, the old array is freed and the record is pointed at the new one. A key already
// present gives the duplicate status and changes nothing.
int SgmDbAddCadModelTagValue(int tag, int key, double value) {
  void* address = nullptr;
  if (int st = mDbGetCadModelTagWriteKeyId(tag, &address)) return st;
  const int32_t* r = static_cast<const int32_t*>(address);
  const int count = r[DB_CAD_TAG_COUNT / 4];
  const RecordKey old = valueKey(r);
  const char* entries = nullptr;
  if (count > 0) {
    if (int st = dbRecordRead(old, std::int64_t{count} * DB_CAD_ENTRY_BYTES, &entries)) return st;
    for (int i = count - 1; i >= 0; --i) {
      int32_t k = 0;
      std::memcpy(&k, entries + i * DB_CAD_ENTRY_BYTES, 4);
      if (k == key) return SGM_STS_DUPLICATE;
    }
  }
  RecordKey fresh{0, 0};
  if (int st = newValueArray(count + 1, &fresh)) return st;
  char* array = nullptr;
  if (int st = dbRecordWrite(fresh, std::int64_t{count + 1} * DB_CAD_ENTRY_BYTES, &array)) return st;
  if (count > 0) {
    // The old entries are read again because the pointer from the duplicate check dates from
    // before the allocation.
    if (int st = dbRecordRead(old, std::int64_t{count} * DB_CAD_ENTRY_BYTES, &entries)) return st;
    std::memcpy(array, entries, static_cast<std::size_t>(count) * DB_CAD_ENTRY_BYTES);
    if (int st = dbFree(DB_HEAP_ENTITY, old)) return st;
  }
  if (int st = dbRecordWrite(fresh, std::int64_t{count + 1} * DB_CAD_ENTRY_BYTES, &array)) return st;
  putEntry(array, count, key, value);
  // The record is fetched anew after the heap calls. Count and key are written together and last,
  // when the array they describe is complete.
  if (int st = mDbGetCadModelTagWriteKeyId(tag, &address)) return st;
  char* w = static_cast<char*>(address);
  const int32_t n = count + 1;
  std::memcpy(w + DB_CAD_TAG_COUNT, &n, 4);
  std::memcpy(w + DB_CAD_TAG_BLOCK, &fresh, sizeof fresh);
  return 0;
}

// Bits of the mask choose what is replaced: 1 model, 2 handle, 4 kernel tag, 8 handle kind, 16
// values. Mask 20 thus changes the kernel tag and the values and keeps the rest. Edits go to a
// local copy that is written back at the end.
int SgmDbModifyCadModelTag(int mask, int tag, int model, const char* handle, int kernelTag, int handleKind, int nValues,
                           const int* keys, const double* values) {
  RecordKey key;
  if (int st = mDbFindCadModelTag(tag, &key)) return SGM_REPORT("status", st);
  int32_t* r = nullptr;
  if (int st = dbRecordWrite(key, DB_CAD_TAG_RECORD_BYTES / 4, &r)) return SGM_REPORT("status", st);
  int32_t copy[DB_CAD_TAG_RECORD_BYTES / 4];
  std::memcpy(copy, r, sizeof copy);
  // The old pair has to be remembered, as the lists below are keyed by it and the copy is about to
  // change.
  const int32_t oldModel = copy[1], oldKernel = copy[DB_CAD_TAG_KERNEL_TAG / 4];
  if (mask & 1) copy[1] = model;
  if (mask & 2) {
    char* h = reinterpret_cast<char*>(copy) + kHandleOffset;
    std::memset(h, 0, kHandleBytes);
    if (handle) std::strncpy(h, handle, kHandleBytes - 1);
  }
  if (mask & 4) copy[DB_CAD_TAG_KERNEL_TAG / 4] = kernelTag;
  if (mask & 8) copy[67] = handleKind;
  // The value array is replaced whole, not merged; with nValues 0 the record ends with count 0 and
  // a null key.
  if (mask & 16) {
    const RecordKey old = valueKey(copy);
    if (!isNull(old))
      if (int st = dbFree(DB_HEAP_ENTITY, old)) return SGM_REPORT("status", st);
    RecordKey fresh{0, 0};
    if (int st = newValueArray(nValues, &fresh)) return SGM_REPORT("status", st);
    if (nValues > 0) {
      char* array = nullptr;
      if (int st = dbRecordWrite(fresh, std::int64_t{nValues} * DB_CAD_ENTRY_BYTES, &array))
        return SGM_REPORT("status", st);
      for (int i = 0; i < nValues; ++i) putEntry(array, i, keys[i], values[i]);
    }
    const int32_t n = std::max(nValues, 0);
    std::memcpy(reinterpret_cast<char*>(copy) + DB_CAD_TAG_COUNT, &n, 4);
    std::memcpy(reinterpret_cast<char*>(copy) + DB_CAD_TAG_BLOCK, &fresh, sizeof fresh);
  }
  const int32_t newModel = copy[1], newKernel = copy[DB_CAD_TAG_KERNEL_TAG / 4];
  if (newModel != oldModel) {
    if (int st = mDbRemoveModelTag(oldModel, tag)) return SGM_REPORT("status", st);
    if (int st = mDbAddModelTag(newModel, tag, key)) return SGM_REPORT("status", st);
  }
  // This second list is keyed by model and kernel tag together, so a change of either one moves
  // the entry, while the list above depends on the model alone.
  if (newModel != oldModel || newKernel != oldKernel) {
    if (int st = mDbRemoveModelTagTag(oldModel, oldKernel, tag)) return SGM_REPORT("status", st);
    const int st = mDbAddModelTagTag(newModel, newKernel, tag);
    // Another tag may already hold the same model and kernel tag, so a duplicate here is accepted.
    if (st && st != SGM_STS_DUPLICATE) return SGM_REPORT("status", st);
  }
  // The pointer is fetched again after the heap and list changes; the copy, not the stored record,
  // holds the current contents.
  if (int st = dbRecordWrite(key, DB_CAD_TAG_RECORD_BYTES / 4, &r)) return SGM_REPORT("status", st);
  std::memcpy(r, copy, sizeof copy);
  return 0;
}

// Each pass removes the entity's first link, so asking for the first again moves forward until
// none is left. A tag of an external model goes once its last entity is gone; tags of other models
// stay.
int SgmDbUnlinkEntityModelTags(int kind, int id) {
  int32_t seenModel = 0, external = 0;
  for (;;) {
    int32_t tag = 0;
    int st = mDbGetFirstModelTagOfEntity(kind, id, &tag);
    if (st == DB_STS_REL_NO_RECORD) {
      // With the entity's last link gone, the models are purged only if purging is active, no mass
      // deletion is running and the database holds no point, curve, surface or solid.
      if (dbCadModelPurgeActive() && !deletingAllModels && noGeometryLeft()) return SgmDbDeleteAllCadModels();
      return 0;
    }
    if (st) return st;
    if ((st = mDbRemoveEntityModelTag(kind, id, tag))) return st;
    const int32_t* record = nullptr;
    if ((st = tagRecord(tag, &record))) return st;
    // The external word is read once per run of tags from the same model. It is zeroed first, so a
    // model that cannot be read counts as not external and its tag is kept.
    if (record[1] != seenModel) {
      seenModel = record[1];
      external = 0;
      (void)modelWord(seenModel, SGM_CAD_MODEL_EXTERNAL, &external);
    }
    if (!external) continue;
    int32_t k = 0, e = 0;
    st = mDbGetFirstEntityOfModelTag(tag, &k, &e);
    // Other entities still use this tag, so it must stay.
    if (st == 0) continue;
    if (st != DB_STS_REL_NO_RECORD) return st;
    if ((st = deleteTagRecord(tag))) return st;
  }
}

// Empties each model before deleting it: entities first, then tags, then the model record. The
// first failure ends the work and is returned.
int SgmDbDeleteAllCadModels() {
  std::vector<int32_t> models;
  int32_t model = 0;
  // The ids are collected beforehand because deleting models would disturb the walk that lists
  // them.
  for (int st = mDbGetFirstCadModel(&model); st == 0; st = mDbGetNextCadModel(&model)) models.push_back(model);
  // Only the call that raised the flag lowers it, so a nested call cannot switch the guard off
  // early. The loop is left by break, never by return, to reach that reset.
  const bool outer = !deletingAllModels;
  deletingAllModels = true;
  int result = 0;
  for (int32_t m : models) {
    if (m == DbGetEmbeddedModelId()) continue;
    int32_t system = 0;
    if (modelWord(m, DB_CAD_MODEL_CODE, &system) != 0) continue;  // gone with an earlier one
    int32_t tag = 0;
    while (result == 0 && mDbGetFirstTagOfModel(m, &tag) == 0) {
      int32_t kind = 0, id = 0;
      // Each pass must take away the first entity's link or the loop would not end, so the link is
      // removed explicitly after the entity.
      while (result == 0 && mDbGetFirstEntityOfModelTag(tag, &kind, &id) == 0) {
        result = deleteEntity(kind, id);
        if (result == 0) {
          // Deleting the entity may already have removed the link, so a missing record is
          // accepted.
          const int st = mDbRemoveEntityModelTag(kind, id, tag);
          if (st && st != DB_STS_REL_NO_RECORD) result = st;
        }
      }
      RecordKey key;
      // The tag may have vanished along with its last entity; if it is not found, the outer loop
      // just asks for the next first tag.
      if (result == 0 && mDbFindCadModelTag(tag, &key) == 0) result = deleteTagRecord(tag);
    }
    if (result) break;
    if (system == kUnigraphics) unigraphicsModelClosed(m);
    result = DbDeleteCadModelById(m);
    // A model that is already gone is what was wanted, so it counts as success.
    if (result == DB_STS_CAD_MODEL_NOT_FOUND) result = 0;
    if (result) break;
  }
  if (outer) deletingAllModels = false;
  return result;
}
