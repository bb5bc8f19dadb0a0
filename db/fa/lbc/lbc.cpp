// LBC records.
#include "db/fa/lbc/lbc.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "db/fa/lbc/appbundle.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcentitycache.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcstatus.h"
#include "db/fem/group/currentgroup.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "db/util/dbstatus.h"

namespace {

constexpr const char* kLbcTable = "Lbc";

// Results are handed out as pointers to these buffers. DbGetLbc fills this one and the walk fills
// lbcIterRecord, so looking up an LBC in the middle of a walk leaves the walk's current record
// intact.
DbLbcRecord lbcLookupRecord;
DbLbcRecord lbcIterRecord;

// One walk exists per process, so starting any kind of walk discards the position of the one in
// progress. typeId is read only by DbFGetNextLbcNameByType.
struct LbcWalk {
  BaseIter cursor;
  int typeId = 0;
  int startStatus = 0;
};

// Kept for the life of the process (never destroyed: it may outlive the engine).
LbcWalk& lbcWalk() {
  static LbcWalk* walk = new LbcWalk;
  return *walk;
}

// The persistent id counter lives in the descriptor of the in-memory LBC
// relation; it is saved with the in-memory database.
std::int32_t lbcCounter() {
  // -1 means there is no counter to go by; DbGetNextLbcId and DbFGetMaxLbcId then fall back on the
  // largest stored id.
  Relation* rel = dbRel(DB_REL_LBC);
  return rel ? rel->highestId : -1;
}

void lbcSetCounter(std::int32_t value) {
  Relation* rel = dbRel(DB_REL_LBC);
  if (!rel) return;
  rel->highestId = value;
  // Page 0 holds no records: marking it has the roll-out save the descriptors.
  DbPageTable& table = dbPageTable();
  if (table.entries && table.count > 0) table.entries[0].dirty = 1;
}

// out must have room for DB_LBC_NAME_MAX + 1 bytes; a longer stored name is cut to fit and still
// ends in a NUL.
void lbcCopyName(char* out, const KdbString& name) { std::snprintf(out, DB_LBC_NAME_MAX + 1, "%s", name.c_str()); }

bool lbcNameTooLong(const char* name) { return std::strlen(name) > static_cast<size_t>(DB_LBC_NAME_MAX); }

int lbcLookup(int id, KdbRef<Lbc>& lbc) {
  KdbResult r = Lbc::lookup(lbc, static_cast<std::int32_t>(id));
  if (r.value() == kdbNotFound) return LBC_STS_NO_LBC;
  return DbLbcResultToStatus(r, kLbcTable);
}

int lbcSetResult(const KdbResult& r) { return DbLbcResultToStatus(r, kLbcTable); }

// Looks up LBC `id` and returns use(lbc); engine failures become LBC statuses.
template <class Fn>
int lbcWithLbc(int id, Fn&& use) {
  // The try also covers the callback, so accessors used inside it may throw. Outputs the callback
  // wrote before a throw keep their new values.
  try {
    KdbRef<Lbc> lbc;
    if (int st = lbcLookup(id, lbc)) return st;
    return use(lbc);
  } catch (const KdbException& e) {
    return DbLbcResultToStatus(e.result(), kLbcTable);
  }
}

// Sets the attributes the writer sets, stopping at the first failure.
int lbcSetAttributes(KdbRef<Lbc>& lbc, const int* targetElemDim, int cFrameId, double scaleFactor, int appRegionCouple,
                     int category, int dynamicFlag, int appRegionOrder, int equivFlag, int modAcidFlag,
                     bool stopAtFailure) {
  // With stopAtFailure false a failed setter is ignored and the next one still runs; a missing or
  // unreadable coordinate frame ends the work in either mode.
  auto step = [&](const KdbResult& r) { return stopAtFailure ? lbcSetResult(r) : 0; };
  KdbFixedArray<std::uint8_t> dims = lbc->targetElemDim();
  for (int i = 0; i < 3; ++i)
    if (int st = step(dims.set(i, static_cast<std::uint8_t>(targetElemDim[i])))) return st;
  // -1 is the id for no frame. DbLbcFillRecord reports the same value for a null frame, so a
  // record's frame id can be passed back in as it is.
  if (cFrameId == -1) {
    if (int st = step(lbc->set_cFrame_null())) return st;
  } else {
    KdbRef<CoordinateFrame> frame;
    KdbResult r = CoordinateFrame::lookup(frame, static_cast<std::int32_t>(cFrameId));
    if (r.value() == kdbNotFound) return LBC_STS_FRAME_MISSING;
    if (int st = lbcSetResult(r)) return st;
    if (int st = step(lbc->set_cFrame(frame))) return st;
  }
  if (int st = step(lbc->set_scaleFactor(scaleFactor))) return st;
  if (int st = step(lbc->set_appRegionCouple(static_cast<std::uint8_t>(appRegionCouple)))) return st;
  if (int st = step(lbc->set_category(static_cast<std::uint8_t>(category)))) return st;
  if (int st = step(lbc->set_dynamicFlag(static_cast<std::uint8_t>(dynamicFlag)))) return st;
  if (int st = step(lbc->set_appRegionOrder(static_cast<std::uint8_t>(appRegionOrder)))) return st;
  if (int st = step(lbc->set_equivFlag(static_cast<std::uint8_t>(equivFlag)))) return st;
  if (int st = step(lbc->set_modAcidFlag(static_cast<std::uint8_t>(modAcidFlag)))) return st;
  return step(lbc->set_evaluated(KdbLogical(false)));
}

// Creation path behind DbFCreateLbcNew, DbCreateLbcObsolete and DbLbcWriter. *id is both input and
// output: 0 asks for a fresh id, a positive value requests that id, and a negative one is
// rejected. With noRetry 0 a requested id that is taken gives way to a fresh one.
int lbcWriter(const char* name, int category, int lbcTypeId, const int* targetElemDim, int dynamicFlag, int cFrameId,
              float scaleFactor, int appRegionCouple, int appRegionOrder, int equivFlag, int modAcidFlag, int* id,
              int noRetry) {
  if (!id || !name || !targetElemDim || noRetry < 0) return LBC_STS_NULL_ARGUMENT;
  const int requested = *id;
  if (requested < 0 || lbcNameTooLong(name)) return LBC_STS_NULL_ARGUMENT;
  // Kept so that a failed insert can give its number back. With the counter at 7, no larger id
  // stored and *id 0, DbGetNextLbcId moves the counter to 8; if inserting 8 fails, the test
  // further down finds useId equal to the counter and restores 7.
  const std::int32_t saved = lbcCounter();
  try {
    int useId = requested;
    if (requested == 0) {
      if (int st = DbGetNextLbcId(&useId)) return st;
    } else if (requested > lbcCounter()) {
      // A requested id above the counter pulls the counter up, so later automatic ids start beyond
      // it: a request for 20 makes the next one at least 21.
      lbcSetCounter(requested);
    }
    KdbRef<Lbc> lbc;
    int st = DbLbcInsert(useId, name, lbcTypeId, lbc);
    // A clash of names returns the same status as a clash of ids, so the retry also runs for a
    // duplicate name. It fails again there, and the counter goes back to its saved value.
    if (st == LBC_STS_DUPLICATE_LBC && requested > 0 && noRetry == 0) {
      st = DbGetNextLbcId(&useId);
      if (st == 0) st = DbLbcInsert(useId, name, lbcTypeId, lbc);
    }
    if (st) {
      if (useId == lbcCounter()) lbcSetCounter(saved);
      return st;
    }
    DbLbcResetEntityCache();
    *id = useId;
    // The insert has succeeded at this point and *id is set, so a later failure returns its status
    // with the LBC already in the database.
    if (int s = lbcSetAttributes(lbc, targetElemDim, cFrameId, scaleFactor, appRegionCouple, category, dynamicFlag,
                                 appRegionOrder, equivFlag, modAcidFlag, true))
      return s;
    return DbLbcCreateAppRegions(lbc);
  } catch (const KdbException& e) {
    return DbLbcResultToStatus(e.result(), kLbcTable);
  }
}

// Returns 0 even when there is no database or the engine throws. A walk that could not start shows
// up in DbNextLbcRecord, not here.
int lbcStartWalk() {
  LbcWalk& w = lbcWalk();
  w.cursor.empty();
  try {
    if (Db::m_current) (void)Db::m_current->getAll(w.cursor, Lbc::entity);
  } catch (const KdbException&) {
  }
  return 0;
}

}  // namespace

// ---- creation -----------------------------------------------------------------------------

int DbGetNextLbcId(int* id) {
  if (!id) return LBC_STS_NULL_ARGUMENT;
  try {
    std::int32_t largest = 0;
    Lbcid key;
    KdbResult r = Lbc::lookupMax(key, 0);
    if (r.isOk())
      largest = static_cast<std::int32_t>(key.getInt(0));
    else if (r.value() != kdbNotFound)
      return DbLbcResultToStatus(r, kLbcTable);
    if (largest < 0) largest = 0;
    const std::int32_t counter = lbcCounter();
    // Taking the larger of the counter and the stored maximum keeps ids unique even when an LBC
    // was inserted without raising the counter, as DbCreateLbcFromRecord does: counter 7 and
    // largest id 9 give 10. The counter is raised at once, before any insert.
    const std::int32_t base = counter < 0 ? largest : std::max(counter, largest);
    lbcSetCounter(base + 1);
    *id = base + 1;
    return 0;
  } catch (const KdbException& e) {
    return DbLbcResultToStatus(e.result(), kLbcTable);
  }
}

int DbLbcInsert(int id, const char* name, int lbcTypeId, KdbRef<Lbc>& lbc) {
  // The group id itself is not used below; the status of the call is what counts, since a failure
  // ends the insert before anything is written.
  int groupId = 0;
  if (int st = DbGetCurrentGroupId(&groupId)) return st;
  try {
    // The type is resolved and the name checked before the insert, so a missing type or a taken
    // name leaves the database untouched.
    KdbRef<LbcType> type;
    KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
    if (r.value() == kdbNotFound) return LBC_STS_TYPE_MISSING;
    if (int st = DbLbcResultToStatus(r, "LbcType")) return st;
    KdbRef<Lbc> other;
    if (Db::m_current->lookup(other, Lbcname(name ? name : "")).isOk()) return LBC_STS_DUPLICATE_LBC;
    r = Lbc::insert(lbc, static_cast<std::int32_t>(id));
    if (r.value() == kdbDuplicate) return LBC_STS_DUPLICATE_LBC;
    if (r.isOk()) r = lbc->set_name(name ? name : "");
    // The name can still clash when it is set, after the record exists; the new record is then
    // removed so that no LBC without its name stays behind.
    if (r.value() == kdbDuplicate) {
      (void)lbc.remove();
      return LBC_STS_DUPLICATE_LBC;
    }
    if (r.isOk()) r = lbc->set_lbcType(type);
    return DbLbcResultToStatus(r, kLbcTable);
  } catch (const KdbException& e) {
    return DbLbcResultToStatus(e.result(), kLbcTable);
  }
}

int DbLbcCreateAppRegions(KdbRef<Lbc>& lbc) {
  try {
    KdbRef<LbcType> type = lbc->lbcType();
    if (type.isNull()) return LBC_STS_TYPE_MISSING;
    ApplicationRegionlt_ari key;
    key.setAny(0, type);
    BaseIter it;
    KdbResult r = Db::m_current->partialLookup(it, key, 1);
    if (!r.isOk()) return DbLbcResultToStatus(r, "ApplicationRegion");
    InstanceHandle h;
    // At most two regions are attached. Each gets a fresh bundle of its own, and the link between
    // LBC and bundle is stored on both sides, so DbDeleteLbcEntity has to undo both. If the cursor
    // yields no region, the LBC gets none and the status is still 0.
    for (int n = 0; n < 2 && it.next(h).isOk(); ++n) {
      KdbRef<ApplicationRegion> region(h);
      if (int st = lbcSetResult(lbc->appRegions().insert(region))) return st;
      KdbRef<AppRegionBundle> bundle;
      if (int st = DbAllocateAppRegionBundle(bundle)) return st;
      if (int st = lbcSetResult(lbc->regionBundles().insert(bundle))) return st;
      if (int st = lbcSetResult(bundle->lbc().insert(lbc))) return st;
    }
    return 0;
  } catch (const KdbException& e) {
    return DbLbcResultToStatus(e.result(), kLbcTable);
  }
}

int DbFCreateLbcNew(const char* name, int category, int lbcTypeId, const int* targetElemDim, int dynamicFlag,
                    int cFrameId, float scaleFactor, const int* /*reserved*/, int appRegionCouple, int appRegionOrder,
                    int equivFlag, int modAcidFlag, int* id) {
  if (!id || !name || !targetElemDim) return LBC_STS_NULL_ARGUMENT;
  *id = 0;
  // *id has just been cleared, so this entry asks for a fresh id whatever the caller passed, and
  // the retry in lbcWriter does not come into play.
  return lbcWriter(name, category, lbcTypeId, targetElemDim, dynamicFlag, cFrameId, scaleFactor, appRegionCouple,
                   appRegionOrder, equivFlag, modAcidFlag, id, 0);
}

int DbCreateLbcNew(const char* name, int category, int lbcTypeId, const int* targetElemDim, int dynamicFlag,
                   int cFrameId, double scaleFactor, const int* reserved, int appRegionCouple, int appRegionOrder,
                   int equivFlag, int modAcidFlag, int* id) {
  // The double is narrowed to float before it reaches lbcWriter, so 0.1 arrives as about
  // 0.1000000015. DbLbcWriter does the same.
  return DbFCreateLbcNew(name, category, lbcTypeId, targetElemDim, dynamicFlag, cFrameId,
                         static_cast<float>(scaleFactor), reserved, appRegionCouple, appRegionOrder, equivFlag,
                         modAcidFlag, id);
}

int DbCreateLbcObsolete(const char* name, int category, int lbcTypeId, const int* targetElemDim, int dynamicFlag,
                        int cFrameId, float scaleFactor, const int* /*reserved*/, int appRegionCouple,
                        int appRegionOrder, int equivFlag, int modAcidFlag, int* id, int noRetry) {
  return lbcWriter(name, category, lbcTypeId, targetElemDim, dynamicFlag, cFrameId, scaleFactor, appRegionCouple,
                   appRegionOrder, equivFlag, modAcidFlag, id, noRetry);
}

int DbLbcWriter(const char* name, int category, int lbcTypeId, const int* targetElemDim, int dynamicFlag, int cFrameId,
                double scaleFactor, const int* /*reserved*/, int appRegionCouple, int appRegionOrder, int equivFlag,
                int modAcidFlag, int* id, int noRetry) {
  return lbcWriter(name, category, lbcTypeId, targetElemDim, dynamicFlag, cFrameId, static_cast<float>(scaleFactor),
                   appRegionCouple, appRegionOrder, equivFlag, modAcidFlag, id, noRetry);
}

int DbCreateLbcFromRecord(const DbLbcRecord* record, KdbRef<Lbc>& lbc) {
  if (!record) return LBC_STS_NULL_ARGUMENT;
  char name[DB_LBC_NAME_MAX + 1];
  // A name longer than DB_LBC_NAME_MAX is cut here, whereas lbcWriter rejects it.
  std::snprintf(name, sizeof name, "%s", record->name);
  // The record's id is used as it stands, with no retry and without raising the counter.
  if (int st = DbLbcInsert(record->id, name, record->lbcTypeId, lbc)) return st;
  try {
    const int dims[3] = {record->targetElemDim[0], record->targetElemDim[1], record->targetElemDim[2]};
    if (int st = lbcSetAttributes(lbc, dims, record->cFrameId, record->scaleFactor, record->appRegionCouple,
                                  record->category, record->dynamicFlag, record->appRegionOrder, record->equivFlag,
                                  record->modAcidFlag, false))
      return st;
    if (int st = DbLbcCreateAppRegions(lbc)) return st;
    (void)lbc->set_evaluated(KdbLogical(false));
    return 0;
  } catch (const KdbException& e) {
    return DbLbcResultToStatus(e.result(), kLbcTable);
  }
}

// ---- lookup -----------------------------------------------------------------------------

int DbLbcFillRecord(const KdbRef<Lbc>& lbc, DbLbcRecord* record) {
  // Fields are filled in order, with the allFem flags last, as these need a further lookup for
  // each region. If that part fails, the earlier fields already hold their values, which
  // DbGetLbc_New makes use of.
  try {
    record->id = lbc->id();
    lbcCopyName(record->name, lbc->name());
    KdbFixedArray<std::uint8_t> dims = lbc->targetElemDim();
    for (int i = 0; i < 3; ++i) record->targetElemDim[i] = dims.get(i);
    KdbRef<CoordinateFrame> frame = lbc->cFrame();
    record->cFrameId = frame.isNull() ? -1 : frame->id();
    record->scaleFactor = static_cast<float>(lbc->scaleFactor());
    KdbRef<LbcType> type = lbc->lbcType();
    record->lbcTypeId = type.isNull() ? 0 : type->id();
    record->category = lbc->category();
    record->appRegionCouple = lbc->appRegionCouple();
    record->dynamicFlag = lbc->dynamicFlag();
    record->appRegionOrder = lbc->appRegionOrder();
    record->equivFlag = lbc->equivFlag();
    record->modAcidFlag = lbc->modAcidFlag();
    record->allFem[0] = record->allFem[1] = record->allFem[2] = 0;
    BaseIter it;
    KdbResult r = lbc->appRegions().initIterator(it);
    if (!r.isOk()) return DbLbcResultToStatus(r, kLbcTable);
    InstanceHandle h;
    // The flags follow the order of appRegions, and slots without a region stay 0: an LBC with two
    // regions leaves allFem[2] at 0.
    for (int i = 0; i < 3 && it.next(h).isOk(); ++i) {
      int allFem = 0;
      if (int st = DbIsLbcNamedAppRegionAllFem(record->id, KdbRef<ApplicationRegion>(h)->id(), &allFem)) return st;
      record->allFem[i] = allFem ? 1 : 0;
    }
    return 0;
  } catch (const KdbException& e) {
    return DbLbcResultToStatus(e.result(), kLbcTable);
  }
}

int DbGetLbc(int id, DbLbcRecord** record) {
  KdbRef<Lbc> lbc;
  if (int st = lbcLookup(id, lbc)) return st;
  if (int st = DbLbcFillRecord(lbc, &lbcLookupRecord)) return st;
  // The pointer refers to the shared lookup buffer, so a caller that needs the values past the
  // next DbGetLbc or DbGetLBCStruct call must copy them. record may be null; the buffer is filled
  // all the same.
  if (record) *record = &lbcLookupRecord;
  return 0;
}

int DbGetLBCStruct(int id, DbLbcRecord** record) {
  if (!record) return LBC_STS_NULL_ARGUMENT;
  *record = nullptr;
  DbLbcRecord* r = nullptr;
  int st = DbGetLbc(id, &r);
  if (st == 0) *record = r;
  return st;
}

int DbFGetLbc(int id, char* name, int* lbcTypeId, int* category, int* targetElemDim0, int* cFrameId, int* dynamicFlag) {
  if (!name || !lbcTypeId || !category || !targetElemDim0 || !cFrameId || !dynamicFlag) return LBC_STS_NULL_ARGUMENT;
  return lbcWithLbc(id, [&](KdbRef<Lbc>& lbc) {
    lbcCopyName(name, lbc->name());
    KdbRef<LbcType> type = lbc->lbcType();
    *lbcTypeId = type.isNull() ? 0 : type->id();
    *category = lbc->category();
    *targetElemDim0 = lbc->targetElemDim().get(0);
    KdbRef<CoordinateFrame> frame = lbc->cFrame();
    *cFrameId = frame.isNull() ? -1 : frame->id();
    *dynamicFlag = lbc->dynamicFlag();
    return 0;
  });
}

int DbGetLbc_New(int id, char* name, int* category, int* lbcTypeId, int* targetElemDim, int* dynamicFlag, int* cFrameId,
                 float* scaleFactor, int* allFem, int* appRegionCouple, int* appRegionOrder, int* equivFlag,
                 int* modAcidFlag) {
  if (!name || !category || !lbcTypeId || !targetElemDim || !dynamicFlag || !cFrameId || !scaleFactor || !allFem ||
      !appRegionCouple || !appRegionOrder || !equivFlag || !modAcidFlag)
    return LBC_STS_NULL_ARGUMENT;
  KdbRef<Lbc> lbc;
  if (int st = lbcLookup(id, lbc)) return st;
  DbLbcRecord rec{};
  // The status is held back until the leading outputs are copied. When the fill fails, the caller
  // still gets the outputs from name to appRegionCouple, zero where the fill did not reach, while
  // allFem, appRegionOrder, equivFlag and modAcidFlag keep their old contents.
  const int st = DbLbcFillRecord(lbc, &rec);
  // name must have room for the whole record field, since sizeof rec.name bytes are copied
  // whatever the length of the text.
  std::memcpy(name, rec.name, sizeof rec.name);
  *category = rec.category;
  *lbcTypeId = rec.lbcTypeId;
  for (int i = 0; i < 3; ++i) targetElemDim[i] = rec.targetElemDim[i];
  *dynamicFlag = rec.dynamicFlag;
  *cFrameId = rec.cFrameId;
  *scaleFactor = rec.scaleFactor;
  *appRegionCouple = rec.appRegionCouple;
  if (st) return st;
  for (int i = 0; i < 3; ++i) allFem[i] = rec.allFem[i];
  *appRegionOrder = rec.appRegionOrder;
  *equivFlag = rec.equivFlag;
  *modAcidFlag = rec.modAcidFlag;
  return 0;
}

int DbFGetLbcId(const char* name, int* id) {
  if (!name || !id) return LBC_STS_NULL_ARGUMENT;
  try {
    if (!Db::m_current) return LBC_STS_NO_LBC_NAME;
    KdbRef<Lbc> lbc;
    KdbResult r = Db::m_current->lookup(lbc, Lbcname(name));
    if (int st = DbLbcResultToStatus(r, kLbcTable)) return st;
    *id = lbc->id();
    return 0;
  } catch (const KdbException& e) {
    return DbLbcResultToStatus(e.result(), kLbcTable);
  }
}

int DbGetLbcName(int id, char* name) {
  if (!name) return LBC_STS_NULL_ARGUMENT;
  return lbcWithLbc(id, [&](KdbRef<Lbc>& lbc) {
    lbcCopyName(name, lbc->name());
    return 0;
  });
}

int DbGetLbcTypeId(int id, int* lbcTypeId) {
  if (!lbcTypeId) return LBC_STS_NULL_ARGUMENT;
  return lbcWithLbc(id, [&](KdbRef<Lbc>& lbc) {
    KdbRef<LbcType> type = lbc->lbcType();
    *lbcTypeId = type.isNull() ? 0 : type->id();
    return 0;
  });
}

int DbGetAppRegCouple(int id, int* appRegionCouple, int* appRegionOrder) {
  if (!appRegionCouple || !appRegionOrder) return LBC_STS_NULL_ARGUMENT;
  return lbcWithLbc(id, [&](KdbRef<Lbc>& lbc) {
    *appRegionCouple = lbc->appRegionCouple();
    *appRegionOrder = lbc->appRegionOrder();
    return 0;
  });
}

int DbGetLbcById(int id, KdbRef<Lbc>& lbc) {
  try {
    return DbLbcResultToStatus(Lbc::lookup(lbc, static_cast<std::int32_t>(id)), kLbcTable);
  } catch (const KdbException& e) {
    return DbLbcResultToStatus(e.result(), kLbcTable);
  }
}

int DbNoOpById(int /*id*/) { return 0; }

int DbFCountLbc(int* count) {
  // No database and an engine exception both count as 0 LBCs with status 0, so a result of 0 does
  // not prove that the table is empty.
  int n = 0;
  try {
    if (Db::m_current) n = Lbc::getCount();
  } catch (const KdbException&) {
    n = 0;
  }
  if (count) *count = n;
  return 0;
}

int DbFGetMaxLbcId(int* maxId) {
  if (!maxId) return LBC_STS_NULL_ARGUMENT;
  // The counter wins over the table when there is one. It can lie above the largest stored id,
  // since DbGetNextLbcId raises it before the insert.
  const std::int32_t counter = lbcCounter();
  if (counter >= 0) {
    *maxId = counter;
    return 0;
  }
  try {
    Lbcid key;
    KdbResult r = Lbc::lookupMax(key, 0);
    *maxId = r.isOk() ? static_cast<int>(key.getInt(0)) : 0;
    return r.isOk() || r.value() == kdbNotFound ? 0 : DbLbcResultToStatus(r, kLbcTable);
  } catch (const KdbException& e) {
    return DbLbcResultToStatus(e.result(), kLbcTable);
  }
}

int DbGetAllLbcIds(int n, int* ids) {
  if (n > 0 && !ids) return LBC_STS_NULL_ARGUMENT;
  // n is the capacity of ids. Unused slots stay 0, so with n = 5 and three LBCs the last two
  // entries are 0; with more LBCs than n the rest are left out and the status is still 0.
  for (int i = 0; i < n; ++i) ids[i] = 0;
  try {
    BaseIter it;
    KdbResult r = Db::m_current ? Db::m_current->getAll(it, Lbc::entity) : KdbResult(kdbNoDatabase, -1);
    if (!r.isOk()) return DbLbcResultToStatus(r, kLbcTable);
    InstanceHandle h;
    for (int i = 0; i < n; ++i) {
      r = it.next(h);
      if (r.value() == kdbEndOfCursor) break;
      if (!r.isOk()) return DbLbcResultToStatus(r, kLbcTable);
      ids[i] = KdbRef<Lbc>(h)->id();
    }
    return 0;
  } catch (const KdbException& e) {
    return DbLbcResultToStatus(e.result(), kLbcTable);
  }
}

// ---- the shared walk ----------------------------------------------------------------------

int DbInitAllLbcs() { return lbcStartWalk(); }
int DbGetAllLbcsNew() { return lbcStartWalk(); }
int DbGetAllLbcNames() { return lbcStartWalk(); }

int DbFGetAllLbcNamesByType(int lbcTypeId) {
  LbcWalk& w = lbcWalk();
  w.typeId = lbcTypeId;
  w.startStatus = lbcStartWalk();
  return w.startStatus;
}

// Null stands alike for the end of the walk, a record that could not be filled and an engine
// exception. A returned pointer refers to lbcIterRecord, whose contents last until the next step.
DbLbcRecord* DbNextLbcRecord() {
  try {
    InstanceHandle h;
    if (!lbcWalk().cursor.next(h).isOk()) return nullptr;
    if (DbLbcFillRecord(KdbRef<Lbc>(h), &lbcIterRecord) != 0) return nullptr;
    return &lbcIterRecord;
  } catch (const KdbException&) {
    return nullptr;
  }
}

int DbGetNextLbcsNew(int* id, char* name, int* lbcTypeId, int* category, int* targetElemDim, int* cFrameId,
                     int* dynamicFlag, float* scaleFactor, int* allFem, int* appRegionCouple, int* appRegionOrder,
                     int* modAcidFlag, int* equivFlag) {
  // Checked before the cursor moves, so a call with a null argument does not use up an LBC.
  if (!id || !name || !lbcTypeId || !category || !targetElemDim || !cFrameId || !dynamicFlag || !scaleFactor ||
      !allFem || !appRegionCouple || !appRegionOrder || !modAcidFlag || !equivFlag)
    return LBC_STS_NULL_ARGUMENT;
  const DbLbcRecord* rec = DbNextLbcRecord();
  if (!rec) return LBC_STS_END;
  *id = rec->id;
  std::memcpy(name, rec->name, sizeof rec->name);
  *lbcTypeId = rec->lbcTypeId;
  *category = rec->category;
  for (int i = 0; i < 3; ++i) targetElemDim[i] = rec->targetElemDim[i];
  *cFrameId = rec->cFrameId;
  *dynamicFlag = rec->dynamicFlag;
  *scaleFactor = rec->scaleFactor;
  for (int i = 0; i < 3; ++i) allFem[i] = rec->allFem[i];
  *appRegionCouple = rec->appRegionCouple;
  *appRegionOrder = rec->appRegionOrder;
  *modAcidFlag = rec->modAcidFlag;
  *equivFlag = rec->equivFlag;
  return 0;
}

int DbGetNextLbcName(int* id, char* name, int* lbcTypeId) {
  if (!id || !name || !lbcTypeId) return LBC_STS_NULL_ARGUMENT;
  const DbLbcRecord* rec = DbNextLbcRecord();
  if (!rec) return LBC_STS_END;
  *id = rec->id;
  std::memcpy(name, rec->name, sizeof rec->name);
  *lbcTypeId = rec->lbcTypeId;
  return 0;
}

int DbFGetNextLbcNameByType(int* id, char* name) {
  if (!id || !name) return LBC_STS_NULL_ARGUMENT;
  LbcWalk& w = lbcWalk();
  if (w.startStatus != 0) return LBC_STS_END;
  // LBCs of other types are read and passed over, so one call can advance the cursor several
  // steps. With stored types 3, 5, 3 and typeId 5, the first call skips one LBC and returns the
  // second; the next call skips the last and gives LBC_STS_END.
  for (;;) {
    const DbLbcRecord* rec = DbNextLbcRecord();
    if (!rec) return LBC_STS_END;
    if (rec->lbcTypeId != w.typeId) continue;
    *id = rec->id;
    std::memcpy(name, rec->name, sizeof rec->name);
    return 0;
  }
}

// ---- change and deletion ------------------------------------------------------------------

int DbModifyLbcName(const char* oldName, const char* newName) {
  if (!oldName || !newName) return LBC_STS_NULL_ARGUMENT;
  if (lbcNameTooLong(newName)) return LBC_STS_NULL_ARGUMENT;
  try {
    if (!Db::m_current) return LBC_STS_NO_LBC_NAME;
    KdbRef<Lbc> lbc;
    // The new name is checked before the old one is looked up, so renaming an LBC to its present
    // name gives LBC_STS_DUPLICATE.
    if (Db::m_current->lookup(lbc, Lbcname(newName)).isOk()) return LBC_STS_DUPLICATE;
    KdbResult r = Db::m_current->lookup(lbc, Lbcname(oldName));
    if (int st = DbLbcResultToStatus(r, kLbcTable)) return st;
    r = lbc.update(LbcAllKey(lbc->id(), newName));
    if (r.value() == kdbDuplicate) return LBC_STS_DUPLICATE;
    return DbLbcResultToStatus(r, kLbcTable);
  } catch (const KdbException& e) {
    return DbLbcResultToStatus(e.result(), kLbcTable);
  }
}

// Stores the flag whatever DbLbcUseLbcByEntity returns, while DbLbcGetEvaluated reads it back only
// when that call returns nonzero.
int DbLbcSetEvaluated(int id, int flag) {
  return lbcWithLbc(
      id, [&](KdbRef<Lbc>& lbc) { return DbLbcResultToStatus(lbc->set_evaluated(KdbLogical(flag != 0)), kLbcTable); });
}

int DbLbcGetEvaluated(int id, int* flag) {
  if (!flag) return LBC_STS_NULL_ARGUMENT;
  // Without evaluation by entity every LBC reads as not evaluated, whether or not it exists.
  if (!DbLbcUseLbcByEntity()) {
    *flag = 0;
    return 0;
  }
  return lbcWithLbc(id, [&](KdbRef<Lbc>& lbc) {
    *flag = lbc->evaluated() ? 1 : 0;
    return 0;
  });
}

// Deletes an LBC in the order evaluation data, bundles, remaining back links, then the record
// itself. Nothing is returned: an unknown id ends quietly, and a failure to delete evaluation data
// or a bundle is written to stderr while the deletion goes on.
void DbDeleteLbcEntity(int id) {
  DbLbcAppRegionCacheReset();
  try {
    KdbRef<Lbc> lbc;
    if (lbcLookup(id, lbc) != 0) return;
    // Evaluation data goes first and for the whole LBC, so the bundles below can be deleted with
    // removeFromEval 0.
    if (DbRemoveFromLbcEval(id) != 0) {
      std::fputs("ERROR: Failed to delete LbcFemRegions.", stderr);
      std::fflush(stderr);
    }
    KdbRefList<RegionBundle> bundles = lbc->regionBundles();
    // Runs from last to first, so removing entry i does not shift the entries still to be visited.
    // Entries that are not an AppRegionBundle are skipped and stay in the list for the loop
    // further down.
    for (int i = bundles.getCount() - 1; i >= 0; --i) {
      InstanceHandle h;
      if (!bundles.get(i, h).isOk() || h.isNull() || !h.getEntity()->isSubtypeOf(AppRegionBundle::entity)) continue;
      KdbRef<AppRegionBundle> bundle(h);
      // removeCurrent works at the list's own position, which is therefore moved to entry i first:
      // from the start that takes i + 1 calls of next, three for i = 2.
      bundles.positionStart();
      InstanceHandle cur;
      for (int k = 0; k <= i; ++k) bundles.next(cur);
      (void)bundles.removeCurrent();
      // The link from the bundle back to the LBC goes only once the list no longer holds this
      // bundle, which matters when one is listed twice.
      if (!bundles.contains(bundle)) (void)bundle->lbc().remove(lbc);
      if (DbDeleteAppRegionBundle(bundle, 0) != 0) {
        std::fputs("ERROR: Failed to delete AppRegionBundle.", stderr);
        std::fflush(stderr);
      }
    }
    // Property regions used as regions no longer name the LBC.
    BaseIter it;
    if (bundles.initIterator(it).isOk()) {
      InstanceHandle h;
      while (it.next(h).isOk()) {
        KdbRef<RegionBundle> rb(h);
        if (!rb.isNull()) (void)rb->lbc().remove(lbc);
      }
    }
    (void)lbc.remove();
  } catch (const KdbException&) {
  }
  // Reached after an engine exception too, since part of the LBC may already be gone by then.
  DbLbcResetEntityCache();
}
