// Planes and vectors, the global geometry tolerance and small queries.
#include "sgm/sgmplanevec.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "db/fem/group/currentgroup.h"
#include "db/fem/group/dbgroupmember.h"
#include "db/geometry/geomlabel.h"
#include "db/geometry/geommodify.h"
#include "db/geometry/geomrec.h"
#include "db/pref/dbpref.h"
#include "db/util/dbembed.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmlabelpolicy.h"
#include "sgm/sgmstatus.h"
#include "utilities/message/message.h"

namespace {

// Real preference holding the global geometry tolerance: pvWriteData reads it for the equality
// test and SgmDbModifyGlobalTolerance rewrites it.
constexpr int kPvTolerancePref = 303;
constexpr int kPvPlaneKind = 174, kPvVectorKind = 175;
constexpr int kPvPlaneForm = 20, kPvVectorForm = 30;
constexpr int kPvDataKey = 5;  // record word of the data block's key
constexpr int kPvGroupNotFound = 13000008, kPvNoViewport = 13000014;

// Words of a plane's or vector's record (up to its data block's key) and of its data block.
constexpr int kPvRecordWords = kPvDataKey + 2, kPvDataWords = 9;

// Status of the last block pvAt could not give, until a writer takes it.
int g_pv_block_status = 0;

// The words of the entity-heap block at `key`, checked against its page to hold at least `words`
// words (the fields the caller reads and writes); null when it is not there or is shorter, its
// status kept for pvMissing.
int32_t* pvAt(RecordKey key, std::int64_t words) {
  int32_t* a = nullptr;
  if (const int st = dbBlockWords(key, words, 1, &a)) g_pv_block_status = st;
  return a;
}

// The status of a block that could not be had: the damage pvAt found, else `fallback`.
int pvMissing(int fallback) {
  // Taking the status clears it, so it is reported once; call this straight after a null from
  // pvAt, before another block is tried.
  const int st = g_pv_block_status != 0 ? g_pv_block_status : fallback;
  g_pv_block_status = 0;
  return st;
}

// The key fills words 5 and 6 of the record. Copying it out avoids reading a two-word structure
// through an int32_t pointer.
RecordKey pvKeyAt(const int32_t* record, int word) {
  RecordKey k;
  std::memcpy(&k, record + word, sizeof k);
  return k;
}

// Holds what differs between planes and vectors, so that the write, modify and read helpers below
// serve both. The members of one entry must all belong to the same entity type.
struct PvPlaneKind {
  int kind, form, relation;
  int (*deleteByLabel)(int32_t);
  int (*findEqual)(const void*, double, int*, void**);
  int (*readById)(int32_t, void**);
  int (*writeById)(int32_t, void**);
};

const PvPlaneKind kPvPlane{kPvPlaneKind,     kPvPlaneForm,         DB_REL_PLANES,        DbDeletePlaneByLabel,
                           DbFindEqualPlane, mDbGetPlaneReadKeyId, mDbGetPlaneWriteKeyId};
const PvPlaneKind kPvVector{kPvVectorKind,     kPvVectorForm,         DB_REL_VECTORS,        DbDeleteVectorByLabel,
                            DbFindEqualVector, mDbGetVectorReadKeyId, mDbGetVectorWriteKeyId};

// Builds the record and its data block first, then settles label conflicts, looks for equal
// geometry, inserts, and adds the entity to the current group. Until the insert the record is only
// provisional, which is why the refusals on the way release it. label is both input and output: a
// value of 0 or less skips the label check, and on success it returns the label the stored record
// carries.
void pvWriteData(const PvPlaneKind& k, const float point[3], const float direction[3], int* label, int* acceptAll,
                 int* refuseAll, int company, int* id, int* status) {
  *status = 0;
  const RelationMethods* m = dbRelMethods(k.relation);
  RecordKey key{0, 0};
  if ((*status = m->allocate(0, &key)) != 0) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  int32_t* rec = pvAt(key, kPvRecordWords);
  if (!rec) {
    *status = SGM_REPORT("*status", pvMissing(DB_STS_PLANE_NOT_FOUND));
    return;
  }
  rec[1] = *label;
  if ((*status = m->allocate(9, &key)) != 0) {
    (void)m->release(&key);
    *status = SGM_REPORT("*status", *status);
    return;
  }
  // The record is addressed again through its key after the second allocation; no pointer obtained
  // before that call is used any more.
  rec = pvAt(key, kPvRecordWords);
  int32_t* data = rec ? pvAt(pvKeyAt(rec, kPvDataKey), kPvDataWords) : nullptr;
  if (!data) {
    (void)m->release(&key);
    *status = SGM_REPORT("*status", pvMissing(DB_STS_PLANE_NOT_FOUND));
    return;
  }
  // Block layout: form, length in words, company, three floats of the point, three of the
  // direction. That makes 3 + 3 + 3 = 9 words, and pvGetData and pvModifyData depend on it.
  data[0] = k.form;
  data[1] = 9;
  data[2] = company;
  std::memcpy(data + 3, point, 3 * sizeof(float));
  std::memcpy(data + 6, direction, 3 * sizeof(float));
  if (*label > 0) {
    const int st = SgmDbEntityExistsOk(k.kind, *label, acceptAll, refuseAll);
    // The old holder of the label is deleted before the equality search, so that the search does
    // not offer the entity being replaced.
    if (st == SGM_STS_LABEL_REPLACEABLE) {
      if ((*status = k.deleteByLabel(*label)) != 0) {
        (void)m->release(&key);
        *status = SGM_REPORT("*status", *status);
        return;
      }
    } else if (st != 0) {
      (void)m->release(&key);
      *status = st == SGM_STS_LABEL_KEPT ? st : SGM_REPORT("*status", st);
      return;
    }
  }
  float tolerance = 0;
  if ((*status = DbFGetRealPref(kPvTolerancePref, &tolerance)) != 0) {
    (void)m->release(&key);
    *status = SGM_REPORT("*status", *status);
    return;
  }
  int found = 0;
  void* equal = nullptr;
  rec = pvAt(key, kPvRecordWords);
  if (!rec) {
    (void)m->release(&key);
    *status = SGM_REPORT("*status", pvMissing(DB_STS_PLANE_NOT_FOUND));
    return;
  }
  if ((*status = k.findEqual(rec, tolerance, &found, &equal)) != 0) {
    (void)m->release(&key);
    *status = SGM_REPORT("*status", *status);
    return;
  }
  // On a 0 from the duplicate query the new record is dropped and the caller gets the id and label
  // of the existing entity with SGM_STS_IDENTICAL, so a non-zero status can still come with a
  // usable id. Any other answer stores the duplicate.
  if (found) {
    const int foundId = static_cast<int32_t*>(equal)[0], foundLabel = static_cast<int32_t*>(equal)[1];
    if (SgmDbDuplicateGeometry(k.kind, foundLabel, acceptAll, refuseAll) == 0) {
      const int st = m->release(&key);
      *status = st ? st : SGM_STS_IDENTICAL;
      *label = foundLabel;
      *id = foundId;
      return;
    }
  }
  if ((*status = m->insert(&key)) != 0) {
    *status = SGM_REPORT("*status", *status);
    return;
  }
  // Word 0 was not filled in above, so the id is known only after the insert and is read back
  // here.
  rec = pvAt(key, kPvRecordWords);
  if (!rec) {
    *status = SGM_REPORT("*status", pvMissing(DB_STS_PLANE_NOT_FOUND));
    return;
  }
  *id = rec[0];
  *label = rec[1];
  int group = 0;
  const int st = DbGetCurrentGroupId(&group);
  // Having no current group or no viewport is not an error: the entity stays stored, ungrouped,
  // with status 0.
  if (st == kPvGroupNotFound || st == kPvNoViewport) return;
  if (st) {
    *status = SGM_REPORT("*status", st);
    return;
  }
  const DbGroupEntity entity{k.kind, *id, 0};
  if ((*status = DbAddEntityToGroup(&entity, group)) != 0) *status = SGM_REPORT("*status", *status);
}

// The mode is a bit mask: 1 changes the label, 2 replaces the data block, 3 does both. The data
// must be a complete nine-word block including form, length and company, because it is copied
// whole.
int pvModifyData(const PvPlaneKind& k, int mode, int id, int label, const int32_t* data) {
  if (mode == 0) return 0;
  void* record = nullptr;
  if (int st = k.readById(id, &record)) return SGM_REPORT("status", st);
  // Changes are collected in this copy of the seven record words and reach the stored record only
  // at the end, through the pointer that writeById gives.
  int32_t image[7];
  std::memcpy(image, record, sizeof image);
  RecordKey oldBlock = pvKeyAt(image, kPvDataKey), newBlock{0, 0};
  if (mode & 2) {
    if (!data) return SGM_REPORT("status", SGM_STS_BAD_INPUT);
    const int32_t* old = pvAt(oldBlock, kPvDataWords);
    if (!old) return SGM_REPORT("status", pvMissing(SGM_STS_BAD_INPUT));
    // A plane's or vector's data block is always of its nine words.
    const int32_t words = old[1];
    if (words != kPvDataWords)
      return SGM_REPORT("status", dbRecordDamaged(oldBlock, "holds a plane or vector of a length other than 9"));
    if (int st = dbMalloc(0, words * 4, &newBlock)) return SGM_REPORT("status", st);
    int32_t* out = pvAt(newBlock, words);
    if (!out) return SGM_REPORT("status", pvMissing(DB_STS_HEAP_NO_MEMORY));
    std::memcpy(out, data, static_cast<std::size_t>(words) * 4);
    std::memcpy(image + kPvDataKey, &newBlock, sizeof newBlock);
  }
  if (mode & 1) image[1] = label;
  const int32_t oldLabel = static_cast<const int32_t*>(record)[1];
  if (image[1] != oldLabel)
    if (int st = DbRelabelGeomRecord(k.relation, id, image[1])) return SGM_REPORT("status", st);
  if (mode & 2) (void)dbFree(0, oldBlock);
  if (int st = k.writeById(id, &record)) return SGM_REPORT("status", st);
  std::memcpy(record, image, sizeof image);
  return 0;
}

// Returns the point in values[0..2] and the direction in values[3..5], taken from data words 3 to
// 8. On failure the values are left untouched and the status is returned unreported.
int pvGetData(const PvPlaneKind& k, int id, float values[6]) {
  void* record = nullptr;
  if (int st = k.readById(id, &record)) return st;
  const int32_t* data = pvAt(pvKeyAt(static_cast<const int32_t*>(record), kPvDataKey), kPvDataWords);
  if (!data) return pvMissing(k.relation == DB_REL_PLANES ? DB_STS_PLANE_NOT_FOUND : DB_STS_VECTOR_NOT_FOUND);
  std::memcpy(values, data + 3, 6 * sizeof(float));
  return 0;
}

}  // namespace

void SgmDbWritePlane(const float point[3], const float normal[3], int* label, int* acceptAll, int* refuseAll,
                     int company, int* id, int* status) {
  pvWriteData(kPvPlane, point, normal, label, acceptAll, refuseAll, company, id, status);
}

void SgmDbWriteVector(const float point[3], const float direction[3], int* label, int* acceptAll, int* refuseAll,
                      int company, int* id, int* status) {
  pvWriteData(kPvVector, point, direction, label, acceptAll, refuseAll, company, id, status);
}

int SgmDbModifyPlane(int mode, int id, int label, const int32_t* data) {
  return pvModifyData(kPvPlane, mode, id, label, data);
}

int SgmDbModifyVector(int mode, int id, int label, const int32_t* data) {
  return pvModifyData(kPvVector, mode, id, label, data);
}

int BsBDbGetPlane(int id, float values[6]) { return pvGetData(kPvPlane, id, values); }
int SgmDbGetVector(int id, float values[6]) { return pvGetData(kPvVector, id, values); }

// Picks the wanted tolerance by the low two mode bits: 1 the given value, 2 the model size / 2000,
// 3 the larger of both. With mode 3 and tolerance 0.01, size 10 gives 0.005 and keeps 0.01, while
// size 100 gives the derived 0.05. A refusal also returns 0, so callers learn the outcome from
// newTolerance.
int SgmDbModifyGlobalTolerance(int mode, float tolerance, float modelSize, int ask, int* acceptAll, int* refuseAll,
                               float* newTolerance) {
  const float s = modelSize / 2000.0f;
  float wanted = 0;
  bool derived = false;
  switch (mode & 3) {
    case 1:
      wanted = tolerance;
      break;
    case 2:
      wanted = s;
      derived = true;
      break;
    case 3:
      derived = s > tolerance;
      wanted = derived ? s : tolerance;
      break;
    default:
      return -1;
  }
  float current = 0;
  if (int st = DbFGetRealPref(kPvTolerancePref, &current)) return SGM_REPORT("status", st);
  *newTolerance = current;
  // FLT_MIN is so tiny that ordinary tolerances pass this test only when identical; 0.005 against
  // 0.00501 counts as a change.
  if (std::fabs(wanted - current) <= FLT_MIN) return 0;
  auto apply = [&]() {
    const float reals[3] = {current, wanted, derived ? modelSize : 0.0f};
    (void)MsgToFormC(derived ? SGM_MSG_TOLERANCE_DERIVED : SGM_MSG_TOLERANCE_GIVEN, 1, 38000000, nullptr, reals, 0,
                     nullptr);
    if (int st = DbFSetRealPref(kPvTolerancePref, wanted)) return SGM_REPORT("status", st);
    *newTolerance = wanted;
    return 0;
  };
  // Acceptance is tested before refusal, so it wins if both flags are set. With ask 0 the change
  // is applied without a question, though the message is still issued.
  if (ask == 0 || *acceptAll != 0) return apply();
  if (*refuseAll != 0) return 0;
  const float reals[3] = {wanted, derived ? modelSize : current, derived ? current : 0.0f};
  const int answer = MsgToFormC(derived ? SGM_ASK_TOLERANCE_DERIVED : SGM_ASK_TOLERANCE_GIVEN, 2821, 38000000, nullptr,
                                reals, 0, nullptr);
  if (answer == 3) {
    *acceptAll = 1;
    return apply();
  }
  if (answer == 1) return apply();
  // Answers other than 1, 3 and 5 refuse this change alone, and the next call asks again.
  if (answer == 5) *refuseAll = 1;
  return 0;
}

// The work is done in float, so a wanted 0.005 comes back as about 0.00499999989. newTolerance is
// written even on failure, as 0 when the mode selects nothing.
int SgmDbModifyGlobalToleranceD(int mode, double tolerance, double modelSize, int ask, int* acceptAll, int* refuseAll,
                                double* newTolerance) {
  float out = 0;
  const int st = SgmDbModifyGlobalTolerance(mode, static_cast<float>(tolerance), static_cast<float>(modelSize), ask,
                                            acceptAll, refuseAll, &out);
  *newTolerance = out;
  return st;
}

int SgmDbGetCadBodyName(char* name) {
  const int st = DbGetFirstCadModelName(name);
  if (st) name[0] = '\0';
  return st;
}

// The status is 0 in every case; a length of 0 is also what callers get while tracking is absent
// or inactive.
int SgmDbGetTrackedShortestLength(float* length) {
  const SgmGeometryTracking* t = SgmDbGetTrackingState();
  *length = t && t->active ? t->shortestLength : 0.0f;
  return 0;
}

int SgmIsOpenSolidForm(int form) { return form == 2011 ? 1 : 0; }

// A return of 1 means the solid could not be read, not that it is open; flag is then left unset.
int SgmDbIsSolidOpen(int solidId, int* flag) {
  const int32_t* blob = nullptr;
  if (SgmUGetSolidBlobById(solidId, &blob) != 0 || !blob) return 1;
  *flag = SgmIsOpenSolidForm(blob[0]);
  return 0;
}
