// LBC FE data count and the value walks per kind.
#include "db/fa/lbc/lbcfemwalk.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfem.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// The four value walks of one kind each, and the per-entity walks over all
// dynamic or all static data.
enum FwKind { kSS, kSV, kDS, kDV, kAllDynamic, kAllStatic, kFwKindCount };

// Position of one walk between calls. A start function fills it, and each next call resumes from
// it and moves it on. The record copies live here, but the sorted region list, the FE row cursor
// and the input-data cursor stay behind the functions that serve them, so this struct alone can't
// restore an interrupted walk.
struct FwWalk {
  bool started = false;
  int lbcId = 0;
  // Copied at the start, so a scale factor changed while the walk runs doesn't show in its values.
  float scaleFactor = 0.0f;
  // Counted for the scalar kinds only, since only their placeholder test reads it; the other kinds
  // leave it at 0.
  int inputRows = 0;
  DbLbcFemRegionRecord region{};
  // False once the region list has run out; region then still holds the last record taken.
  bool hasRegion = false;
  DbLbcDataRecord input{};
  bool hasInput = false;
  // 1 while evaluated FE rows are being read, 0 while input rows are paired with regions. The walk
  // goes from 1 to 0 once and never back.
  int phase = 0;
};

// One slot per kind, kept between calls. Separate slots don't let two walks interleave, because
// both would move the same shared cursors.
FwWalk fwWalks[kFwKindCount];

bool fwVector(FwKind k) { return k == kSV || k == kDV; }
bool fwDynamic(FwKind k) { return k == kDS || k == kDV || k == kAllDynamic; }
bool fwPerEntity(FwKind k) { return k == kAllDynamic || k == kAllStatic; }
// Scalar kinds deliver a placeholder per region when the LBC has no input rows.
bool fwScalar(FwKind k) { return k == kSS || k == kDS; }

// The flags are compared with exactly 0 or 1, so a row with another value in dynamicFlag matches
// no kind. A row with scalarOrVector 1 and dynamicFlag 1 matches kDV and kAllDynamic; the
// per-entity kinds ignore the scalar-or-vector form.
bool fwMatch(FwKind k, int scalarOrVector, int dynamicFlag) {
  if (dynamicFlag != (fwDynamic(k) ? 1 : 0)) return false;
  return fwPerEntity(k) || scalarOrVector == (fwVector(k) ? 1 : 0);
}

// One value handed out.
struct FwValue {
  int variableId = 0;
  float values[3] = {0, 0, 0};
  // -1 marks an absent component, 0 a present one.
  int nullFlags[3] = {0, 0, 0};
  int fieldIds[3] = {0, 0, 0};
  // Cleared only when a scalar input row has a data type without a scalar form; the scalar readers
  // then leave the caller's value untouched and still return 0.
  bool scalarSet = true;
};

// Moves the shared list on by one region. The record is copied, so the output fields come from the
// walk and not from the cursor's own record.
bool fwTakeRegion(FwWalk& w) {
  DbLbcFemRegionRecord* r = DbNextLbcFemRegionSorted();
  w.hasRegion = r != nullptr;
  if (r) w.region = *r;
  return w.hasRegion;
}

// The first region and its row cursor.
void fwOpenRegion(FwWalk& w) {
  // The init status is dropped: the region counts as open either way, and the walk goes by the
  // rows the cursor then gives.
  if (fwTakeRegion(w)) (void)DbInitLbcFemDataByRegion(w.region.femRegionId);
}

// Splits each stored component into value, null flag and field id. With input (2.5, absent, 0) and
// fields (7, 8, 9) the result is values (2.5, 0, 0), flags (0, -1, 0) and field ids (7, 0, 9), so
// only the flag tells an absent component from a real zero. Static data passes null for fields and
// gets id 0 throughout.
void fwVectorOut(const float in[3], const std::int32_t* fields, FwValue& v) {
  for (int i = 0; i < 3; ++i) {
    if (DbLbcIsNullComponent(in[i])) {
      v.values[i] = 0.0f;
      v.nullFlags[i] = -1;
      v.fieldIds[i] = 0;
    } else {
      v.values[i] = in[i];
      v.nullFlags[i] = 0;
      v.fieldIds[i] = fields ? fields[i] : 0;
    }
  }
}

// Scalar value of an input row by its data type; false leaves it unchanged.
bool fwScalarOfInput(const DbLbcDataRecord& row, float* out) {
  // Each data type keeps its value in a different member of the record. The integer members are
  // converted to float, which holds whole numbers exactly up to 16777216.
  switch (row.dataType) {
    case 1:
      *out = static_cast<float>(row.integerValue);
      return true;
    case 3:
      *out = row.realValue[0];
      return true;
    case 5:
      *out = static_cast<float>(row.nodeId);
      return true;
    case 7:
      *out = static_cast<float>(row.fieldId[0]);
      return true;
    default:
      return false;
  }
}

// Prepares a walk and opens its first region, but delivers nothing yet. The state is built in a
// local and stored last, so a failed start leaves the slot of this kind as it was.
int fwStart(FwKind kind, int lbcId) {
  DbLbcRecord* lbc = nullptr;
  if (int st = DbGetLbc(lbcId, &lbc)) return st;
  FwWalk w;
  w.lbcId = lbcId;
  w.scaleFactor = lbc->scaleFactor;
  if (fwScalar(kind)) {
    if (int st = DbCountLbcData(lbcId, &w.inputRows)) return st;
  }
  if (int st = DbLoadLbcFemRegionsSorted(lbcId)) return st;
  fwOpenRegion(w);
  w.phase = 1;
  w.started = true;
  fwWalks[kind] = w;
  return 0;
}

void fwFeValue(FwKind kind, const DbLbcFemDataRecord& row, FwValue& v) {
  v.variableId = row.lbcVariableId;
  const bool dyn = fwDynamic(kind);
  // Integer rows keep their value in integerValue, so the per-entity kinds widen it to (value, 0,
  // 0) with all components present. Other data types go through the vector path, whatever their
  // scalar-or-vector form.
  if (fwPerEntity(kind) && row.dataType == 1) {
    v.values[0] = static_cast<float>(row.integerValue);
    v.values[1] = v.values[2] = 0.0f;
    for (int i = 0; i < 3; ++i) {
      v.nullFlags[i] = 0;
      v.fieldIds[i] = dyn ? row.dynFieldId[i] : 0;
    }
  } else if (fwPerEntity(kind) || fwVector(kind)) {
    fwVectorOut(row.realValue, dyn ? row.dynFieldId : nullptr, v);
  } else {
    // The scalar kinds take the first real component without looking at the data type. The null
    // flags keep their zero defaults.
    v.values[0] = row.realValue[0];
    v.fieldIds[0] = dyn ? row.dynFieldId[0] : 0;
  }
}

void fwInputValue(FwKind kind, const DbLbcDataRecord& row, FwValue& v) {
  v.variableId = row.lbcVariableId;
  const bool dyn = fwDynamic(kind);
  if (fwPerEntity(kind)) {
    // Types 1, 5 and 7 have a single number outside realValue, so they are delivered as (value, 0,
    // 0). These are types fwScalarOfInput accepts, which is why its result can be ignored here.
    if (row.dataType == 1 || row.dataType == 5 || row.dataType == 7) {
      (void)fwScalarOfInput(row, &v.values[0]);
      v.values[1] = v.values[2] = 0.0f;
      for (int i = 0; i < 3; ++i) {
        v.nullFlags[i] = 0;
        v.fieldIds[i] = dyn ? row.dynFieldId[i] : 0;
      }
    } else {
      fwVectorOut(row.realValue, dyn ? row.dynFieldId : nullptr, v);
    }
  } else if (fwVector(kind)) {
    fwVectorOut(row.realValue, dyn ? row.dynFieldId : nullptr, v);
  } else {
    // The result is kept because a scalar row may have a type with no scalar form; the reader must
    // then not store a value.
    v.scalarSet = fwScalarOfInput(row, &v.values[0]);
    v.fieldIds[0] = dyn ? row.dynFieldId[0] : 0;
  }
}

// Fills the value; 0, 13000117 at the end, or a failing status.
int fwNext(FwKind kind, FwValue& v) {
  FwWalk& w = fwWalks[kind];
  if (!w.started) {
    // A per-entity reader called on an idle walk still releases the sorted list. As the list is
    // shared, such a call must not come while a walk of another kind is open.
    if (fwPerEntity(kind)) DbReleaseLbcFemRegionsSorted();
    return LBC_STS_END;
  }
  if (w.phase == 1) {
    while (w.hasRegion) {
      // Tested before any row is read, so with no input rows each region yields one zero value
      // with variable id 0 and its FE rows are not visited.
      if (fwScalar(kind) && w.inputRows == 0) {
        v.variableId = 0;
        v.values[0] = 0.0f;
        v.fieldIds[0] = 0;
        v.scalarSet = true;
        fwOpenRegion(w);
        // The delivered region is the one before the move.
        return 0;
      }
      // The row cursor keeps its place between calls, so the next call goes on with the row after
      // the one delivered here. Rows of other kinds are passed over.
      while (DbLbcFemDataRecord* row = DbGetLbcFemDataRows()) {
        if (!fwMatch(kind, row->scalarOrVector, row->dynamicFlag)) continue;
        fwFeValue(kind, *row, v);
        return 0;
      }
      fwOpenRegion(w);
    }
    // All regions are done, so the walk turns to the input rows. On failure the list is released
    // and the walk closed, and a further call then reports the end.
    if (int st = mDbInitLbcDataByLbc(w.lbcId, 0)) {
      DbReleaseLbcFemRegionsSorted();
      w.started = false;
      return st;
    }
    DbLbcDataRecord* first = mDbNextLbcData();
    w.hasInput = first != nullptr;
    if (first) w.input = *first;
    // Phase 1 has run the list to its end; without this rewind the first input row would find no
    // region.
    DbRewindLbcFemRegionsSorted();
    w.phase = 0;
  }
  while (w.hasInput) {
    const DbLbcDataRecord& row = w.input;
    // fwTakeRegion must stay the last test, since it moves the region cursor and may only run for
    // a row that is to be delivered. Two matching rows over regions A, B and C give six values:
    // row 1 with A, B, C, then row 2 with A, B, C.
    if (row.evalFlag == 0 && fwMatch(kind, row.scalarOrVector, row.dynamicFlag) && fwTakeRegion(w)) {
      fwInputValue(kind, row, v);
      return 0;
    }
    // Reached when the row doesn't qualify or has been paired with the last region. The next row
    // has to start again from the first region, hence the rewind.
    DbLbcDataRecord* next = mDbNextLbcData();
    w.hasInput = next != nullptr;
    if (next) w.input = *next;
    DbRewindLbcFemRegionsSorted();
  }
  DbReleaseLbcFemRegionsSorted();
  w.started = false;
  return LBC_STS_END;
}

// The region fields of the value just found: in phase 1 with no input rows
// the region was moved past, so its fields were kept before the move.
template <class Fn>
int fwDeliver(FwKind kind, Fn&& put) {
  FwWalk& w = fwWalks[kind];
  // Both lines must run before fwNext, which moves w.region and may clear hasRegion. With regions
  // A and B and no input rows, the first scalar call saves A, fwNext moves on to B, and the caller
  // rightly gets A.
  const DbLbcFemRegionRecord before = w.region;
  const bool placeholder = w.started && w.phase == 1 && fwScalar(kind) && w.inputRows == 0 && w.hasRegion;
  FwValue v;
  const int st = fwNext(kind, v);
  if (st != 0) return st;
  put(v, placeholder ? before : w.region, w.scaleFactor);
  return 0;
}

// Output pointers are optional: a null one is skipped.
void fwPut(int* out, int v) {
  if (out) *out = v;
}

void fwRegionOut(const DbLbcFemRegionRecord& r, int* entityType, int* entityId, int* entitySubId, int* nodePosition,
                 int* appRegionId) {
  fwPut(entityType, r.entityType);
  fwPut(entityId, r.entityId);
  fwPut(entitySubId, r.entitySubId);
  fwPut(nodePosition, r.nodePosition);
  fwPut(appRegionId, r.appRegionId);
}

}  // namespace

bool DbLbcIsNullComponent(float value) {
  std::uint32_t bits;
  // The bits are compared because the absent pattern is a NaN as a float, and a NaN is unequal
  // even to itself. Copying the bytes avoids reading a float through an integer pointer.
  std::memcpy(&bits, &value, sizeof bits);
  return bits == DB_LBC_NULL_COMPONENT;
}

float DbLbcNullComponent() {
  float value;
  const std::uint32_t bits = DB_LBC_NULL_COMPONENT;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

int DbGetLbcFemCount(int lbcId, int* count) {
  if (!count) return LBC_STS_NULL_ARGUMENT;
  *count = 0;
  int regions = 0;
  if (int st = DbCountLbcFemRegions(lbcId, &regions)) return st;
  // Without FE regions the entities of the application regions stand in for them, provided those
  // regions hold FE entities only. Otherwise the factor stays 0 and so does the count. Three input
  // rows over four regions or entities give 12.
  if (regions == 0) {
    int allFem = 0;
    if (int st = DbIsLbcAllAppRegionsFem(lbcId, &allFem)) return st;
    if (allFem) {
      if (int st = DbGetLbcTotalEntityCount(lbcId, &regions)) return st;
    }
  }
  int rows = 0;
  if (int st = DbCountLbcData(lbcId, &rows)) return st;
  *count = rows * regions;
  return 0;
}

int DbFGetAllFemSSbyId(int lbcId) { return fwStart(kSS, lbcId); }
int DbFGetAllFemSVbyId(int lbcId) { return fwStart(kSV, lbcId); }
int DbFGetAllFemDSbyId(int lbcId) { return fwStart(kDS, lbcId); }
int DbFGetAllFemDVbyId(int lbcId) { return fwStart(kDV, lbcId); }

int DbFGetNextFemSSbyId(int* variableId, int* entityType, int* entityId, int* entitySubId, float* value,
                        float* scaleFactor, int* nodePosition, int* appRegionId) {
  return fwDeliver(kSS, [&](const FwValue& v, const DbLbcFemRegionRecord& r, float scale) {
    fwPut(variableId, v.variableId);
    fwRegionOut(r, entityType, entityId, entitySubId, nodePosition, appRegionId);
    if (value && v.scalarSet) *value = v.values[0];
    if (scaleFactor) *scaleFactor = scale;
  });
}

int DbFGetNextFemSVbyId(int* variableId, int* entityType, int* entityId, int* entitySubId, float* values,
                        int* nullFlags, float* scaleFactor, int* nodePosition, int* appRegionId) {
  return fwDeliver(kSV, [&](const FwValue& v, const DbLbcFemRegionRecord& r, float scale) {
    fwPut(variableId, v.variableId);
    fwRegionOut(r, entityType, entityId, entitySubId, nodePosition, appRegionId);
    for (int i = 0; i < 3; ++i) {
      if (values) values[i] = v.values[i];
      if (nullFlags) nullFlags[i] = v.nullFlags[i];
    }
    if (scaleFactor) *scaleFactor = scale;
  });
}

int DbFGetNextFemDSbyId(int* variableId, int* entityType, int* entityId, int* entitySubId, float* value, int* fieldId,
                        float* scaleFactor, int* nodePosition, int* appRegionId) {
  return fwDeliver(kDS, [&](const FwValue& v, const DbLbcFemRegionRecord& r, float scale) {
    fwPut(variableId, v.variableId);
    fwRegionOut(r, entityType, entityId, entitySubId, nodePosition, appRegionId);
    if (value && v.scalarSet) *value = v.values[0];
    fwPut(fieldId, v.fieldIds[0]);
    if (scaleFactor) *scaleFactor = scale;
  });
}

int DbFGetNextFemDVbyId(int* variableId, int* entityType, int* entityId, int* entitySubId, float* values, int* fieldIds,
                        int* nullFlags, float* scaleFactor, int* nodePosition, int* appRegionId) {
  return fwDeliver(kDV, [&](const FwValue& v, const DbLbcFemRegionRecord& r, float scale) {
    fwPut(variableId, v.variableId);
    fwRegionOut(r, entityType, entityId, entitySubId, nodePosition, appRegionId);
    for (int i = 0; i < 3; ++i) {
      if (values) values[i] = v.values[i];
      if (fieldIds) fieldIds[i] = v.fieldIds[i];
      if (nullFlags) nullFlags[i] = v.nullFlags[i];
    }
    if (scaleFactor) *scaleFactor = scale;
  });
}

// ---- bulk reads and the per-entity walks ---------------------------------------------------

namespace {

// Target arrays of a bulk read; a null member is skipped. The wrappers fill it by position, so the
// member order must match their initialiser lists.
struct FbOut {
  int* variableIds;
  float* values;     // 1 or 3 per row
  int* fieldIds;     // 1 or 3 per row
  int* dynFieldIds;  // 1 or 3 per row
  int* flags;        // 3 per row (vector forms)
  float* scaleFactors;
};

// Reads input rows only, never evaluated FE rows, and uses the shared input-data cursor, so it
// must not run in the middle of a walk.
int fbBulk(int lbcId, int dynamicFlag, int scalarOrVector, int capacity, int* count, const FbOut& out) {
  DbLbcRecord* lbc = nullptr;
  if (int st = DbGetLbc(lbcId, &lbc)) return st;
  const float scale = lbc->scaleFactor;
  if (int st = mDbInitLbcDataByLbc(lbcId, 0)) return st;
  int n = 0;
  const int width = scalarOrVector ? 3 : 1;
  while (DbLbcDataRecord* row = mDbNextLbcData()) {
    if (row->dynamicFlag != dynamicFlag || row->scalarOrVector != scalarOrVector) continue;
    // Checked after the filter, so rows of other kinds use no capacity. The read stops at the
    // first row too many: capacity + 1 means "more than fits", not the full total, and the rows
    // already stored stay valid.
    if (n >= capacity) {
      if (count) *count = n + 1;
      return LBC_STS_END;
    }
    if (out.variableIds) out.variableIds[n] = row->lbcVariableId;
    for (int j = 0; j < width; ++j) {
      // Row 2 of a vector read puts its component 1 at 3 * 2 + 1 = 7; a scalar read has width 1
      // and uses the row number itself.
      const int at = width * n + j;
      const bool blank = scalarOrVector && DbLbcIsNullComponent(row->realValue[j]);
      if (out.values) out.values[at] = blank ? 0.0f : row->realValue[j];
      if (out.fieldIds) out.fieldIds[at] = row->fieldId[j];
      if (out.dynFieldIds) out.dynFieldIds[at] = row->dynFieldId[j];
      if (out.flags) out.flags[at] = blank ? -1 : 0;
    }
    if (out.scaleFactors) out.scaleFactors[n] = scale;
    ++n;
  }
  if (count) *count = n;
  return 0;
}

// Shared by the dynamic and static readers, which differ in the kind and in whether field ids are
// handed out.
int fbNextPerEntity(FwKind kind, int* variableId, int* entityType, int* entityId, int* entitySubId, float* values,
                    int* dynFieldIds, int* flags, float* scaleFactor, int* nodePosition, int* appRegionId) {
  return fwDeliver(kind, [&](const FwValue& v, const DbLbcFemRegionRecord& r, float scale) {
    fwPut(variableId, v.variableId);
    fwRegionOut(r, entityType, entityId, entitySubId, nodePosition, appRegionId);
    for (int i = 0; i < 3; ++i) {
      if (values) values[i] = v.values[i];
      if (dynFieldIds) dynFieldIds[i] = v.fieldIds[i];
      if (flags) flags[i] = v.nullFlags[i];
    }
    if (scaleFactor) *scaleFactor = scale;
  });
}

}  // namespace

int DbBulkGetLbcSS(int lbcId, int capacity, int* count, int* variableIds, float* values, int* fieldIds,
                   float* scaleFactors) {
  return fbBulk(lbcId, 0, 0, capacity, count, {variableIds, values, fieldIds, nullptr, nullptr, scaleFactors});
}

int DbBulkGetLbcDS(int lbcId, int capacity, int* count, int* variableIds, float* values, int* fieldIds,
                   int* dynFieldIds, float* scaleFactors) {
  return fbBulk(lbcId, 1, 0, capacity, count, {variableIds, values, fieldIds, dynFieldIds, nullptr, scaleFactors});
}

int DbBulkGetLbcSV(int lbcId, int capacity, int* count, int* variableIds, float* values, int* fieldIds, int* flags,
                   float* scaleFactors) {
  return fbBulk(lbcId, 0, 1, capacity, count, {variableIds, values, fieldIds, nullptr, flags, scaleFactors});
}

int DbBulkGetLbcDV(int lbcId, int capacity, int* count, int* variableIds, float* values, int* fieldIds,
                   int* dynFieldIds, int* flags, float* scaleFactors) {
  return fbBulk(lbcId, 1, 1, capacity, count, {variableIds, values, fieldIds, dynFieldIds, flags, scaleFactors});
}

int DbGetAllFemDataByLbc(int lbcId) { return fwStart(kAllDynamic, lbcId); }
int DbGetAllStaticFemDataByLbc(int lbcId) { return fwStart(kAllStatic, lbcId); }

int DbGetNextFemDataByLbc(int* variableId, int* entityType, int* entityId, int* entitySubId, float* values,
                          int* dynFieldIds, int* flags, float* scaleFactor, int* nodePosition, int* appRegionId) {
  return fbNextPerEntity(kAllDynamic, variableId, entityType, entityId, entitySubId, values, dynFieldIds, flags,
                         scaleFactor, nodePosition, appRegionId);
}

int DbGetNextStaticFemDataByLbc(int* variableId, int* entityType, int* entityId, int* entitySubId, float* values,
                                int* flags, float* scaleFactor, int* nodePosition, int* appRegionId) {
  // Null for the field ids: static data has none to report.
  return fbNextPerEntity(kAllStatic, variableId, entityType, entityId, entitySubId, values, nullptr, flags, scaleFactor,
                         nodePosition, appRegionId);
}

int DbCountFemDataByLbcVar(int lbcId, int variableId, int* count) {
  if (!count) return LBC_STS_NULL_ARGUMENT;
  *count = 0;
  if (int st = DbInitLbcFemRegionByLbc(lbcId)) return st;
  int n = 0;
  int regions = 0;
  // The ids are collected first, so the region cursor is finished before the row cursors are
  // opened.
  std::vector<int> regionIds;
  while (DbLbcFemRegionRecord* r = DbGetNextLbcFemRegion()) regionIds.push_back(r->femRegionId);
  regions = static_cast<int>(regionIds.size());
  for (int regionId : regionIds) {
    (void)DbInitLbcFemDataByRegion(regionId);
    while (DbLbcFemDataRecord* row = DbGetLbcFemDataRows())
      if (row->lbcVariableId == variableId) ++n;
  }
  // Evaluated rows win: once one is found for the variable, its input rows are not counted.
  if (n > 0) {
    *count = n;
    return 0;
  }
  // No evaluated row was found, so each input row of the variable counts once per region. Two such
  // rows over four regions give 8; an LBC without regions gives 0.
  if (int st = mDbInitLbcDataByLbc(lbcId, 0)) return st;
  while (DbLbcDataRecord* row = mDbNextLbcData())
    if (row->lbcVariableId == variableId) n += regions;
  *count = n;
  return 0;
}
