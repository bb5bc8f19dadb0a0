/*
 * Keeps the result-type catalogue of the current database: the type records, an index from load
 * case, design iteration, result type and layer position to datablocks, and the element positions
 * of each type. All three live in one DraStvResultTypeTables object, made by the first add and
 * dropped by DraStvFreeResultTypes. Adds come first, then DraStvBuildResultIndex sorts the
 * entries; key and layer-position queries find nothing before that, while the listing of result
 * types reads the unsorted entries. DraStvGetResultTypes selects a database, counts its types for
 * a result case and fills parallel arrays, which DraStvFreeResultTypeData releases.
 */
#include "results/DirectAccess/stvresulttype.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <tuple>
#include <unordered_set>

#include "results/DirectAccess/drablocks.h"
#include "results/DirectAccess/drastore.h"
#include "results/DirectAccess/qryutls.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvpositions.h"
#include "results/DirectAccess/stvresdef.h"
#include "results/DirectAccess/stvtrace.h"
#include "utilities/memory/mem.h"

using RtIndexKey = std::tuple<int, int, int, int>;

// Owns the objects behind records and entries; the two maps and sorted hold further pointers to
// the same objects and must not delete them.
struct DraStvResultTypeTables {
  std::vector<DraStvResultTypeRecord*> records;  // insertion order
  std::map<std::pair<int, int>, DraStvResultTypeRecord*> recordByKey;
  std::vector<DraStvIndexEntry*> entries;  // insertion order; walked from the end
  std::map<RtIndexKey, DraStvIndexEntry*> entryByKey;
  // The pointers of entries in rtKey order, meaningful only once indexBuilt is true.
  std::vector<DraStvIndexEntry*> sorted;
  // Set by the one build that takes place. Later entries do not enter sorted, so the adds have to
  // be finished by then.
  bool indexBuilt = false;
  std::vector<std::pair<int, int>> rtEp;  // insertion order
  // Pairs already in rtEp, packed into one integer as DraStvAddRtEp describes.
  std::unordered_set<long long> rtEpSeen;
};

namespace {

// Width of a blank-padded name field. Local buffers add one byte for a terminator, but the name
// arrays of a block do not.
constexpr int kRtName = 80;

// Null when no database is current, when the allocation fails, or when make is false and nothing
// was added yet. Readers pass false so that a query does not create empty tables.
DraStvResultTypeTables* rtTables(bool make) {
  DraStvResultTables* t = DraStvCurrentResultTables();
  if (!t) return nullptr;
  if (!t->resultTypes && make) t->resultTypes = new (std::nothrow) DraStvResultTypeTables();
  return t->resultTypes;
}

// The field order sets the sort order of the index. With the layer position last, all entries of
// one result type in a case lie side by side, which rtIndexLayerPositions relies on.
RtIndexKey rtKey(const DraStvIndexEntry& e) {
  return {e.loadCaseId, e.designIteration, e.resultTypeId, e.layerPositionId};
}

// The first record of the id (any layer position) or the record of both.
DraStvResultTypeRecord* rtFindRecord(DraStvResultTypeTables* t, int id, int layerPositionId) {
  if (!t) return nullptr;
  // Zero or a negative value means any layer position. No map is keyed by the id alone, so that
  // case scans the records, and the earliest added wins.
  if (layerPositionId > 0) {
    auto it = t->recordByKey.find({id, layerPositionId});
    return it == t->recordByKey.end() ? nullptr : it->second;
  }
  for (DraStvResultTypeRecord* r : t->records)
    if (r->id == id) return r;
  return nullptr;
}

// Primary and secondary name ids, data type and numeric form of a result
// type's definition; false for an id without one.
bool rtResultDef(int id, int* primary, int* secondary, int* dataType, int* form) {
  // The id range picks the family: 1 to 9999 element, 10001 to 19999 nodal, above 20000 grid point
  // force. The borders 10000 and 20000 belong to none and give false. Callers preset the outs to 0
  // so that an id without a definition reads as zeros.
  if (id >= 1 && id <= 9999) return DraStvGetElemResultType(id, primary, secondary, dataType, form) == 0;
  if (id >= 10001 && id <= 19999)
    return DraStvGetNodalResDef(DraStvNodalResDefRow(id), primary, secondary, dataType, form) == 0;
  if (id > 20000) {
    int category = 0;
    return DraStvGetGpfResDef(DraStvGpfResDefRow(id), primary, secondary, &category, dataType, form) == 0;
  }
  return false;
}

// Binary search over sorted. Before the build it gives null even for a key that has been added.
DraStvIndexEntry* rtFindSorted(DraStvResultTypeTables* t, int lc, int it, int rt, int lp) {
  if (!t || !t->indexBuilt) return nullptr;
  const RtIndexKey key{lc, it, rt, lp};
  auto pos = std::lower_bound(t->sorted.begin(), t->sorted.end(), key,
                              [](const DraStvIndexEntry* e, const RtIndexKey& k) { return rtKey(*e) < k; });
  // lower_bound stops at the first entry not less than the key, which may be a different one, so
  // equality is checked too.
  return pos != t->sorted.end() && rtKey(**pos) == key ? *pos : nullptr;
}

// Cuts the trailing blanks of an 80-character field. out needs up to 81 bytes; an all-blank field
// gives an empty string.
void rtTrimCopy(const char* padded, char* out) {
  int n = kRtName;
  while (n > 0 && padded[n - 1] == ' ') --n;
  std::memcpy(out, padded, static_cast<size_t>(n));
  out[n] = '\0';
}

// A list of int cells made from the ids (the first id ends up last).
int rtIntList(const std::vector<int>& ids, DraListNode** list) {
  // Each id is put in front of the previous one: 3, 5, 9 become the list 9, 5, 3. No ids give a
  // null list and 0. On success the caller owns both nodes and cells; on failure everything made
  // so far is released and *list is not written.
  DraListNode* head = nullptr;
  for (int id : ids) {
    int* cell = static_cast<int*>(MEM_ALLOC(MEM_APPL_RES, sizeof(int)));
    if (!cell) {
      // The cells go first, while the nodes that point to them still exist.
      for (DraListNode* n = head; n; n = n->next) MEM_FREE(MEM_APPL_RES, n->item);
      DraListFree(head);
      return DRA_STV_NO_MEMORY;
    }
    *cell = id;
    int status = 0;
    DraListNode* next = DraListPrepend(head, cell, &status);
    // head has not moved yet, so it still leads the earlier nodes; the new cell is in no list and
    // is freed on its own.
    if (status != 0) {
      MEM_FREE(MEM_APPL_RES, cell);
      for (DraListNode* n = head; n; n = n->next) MEM_FREE(MEM_APPL_RES, n->item);
      DraListFree(head);
      return 1;
    }
    head = next;
  }
  *list = head;
  return 0;
}

// Returned by reference so that the dump functions can both cache the file and clear it.
FILE*& rtTableDump() {
  static FILE* f = nullptr;
  return f;
}

// Kept apart from rtTableDump because DraStvDumpResultTypes clears that one when it ends, whereas
// this one stays set between calls.
FILE*& rtBlockDumpFile() {
  static FILE* f = nullptr;
  return f;
}

void rtWriteRecord(FILE* f, const DraStvResultTypeRecord& r) {
  int primary = 0, secondary = 0, dataType = 0, form = 0;
  // The result is ignored: without a definition the four values stay 0 and the names are looked up
  // for 0.
  rtResultDef(r.id, &primary, &secondary, &dataType, &form);
  char pname[kRtName + 1], sname[kRtName + 1];
  QryGetPrimaryResultName(primary, pname);
  QryGetSecondaryResultName(secondary, sname);
  std::fprintf(f, " Result Type ID = \"%d\"\n", r.id);
  std::fprintf(f, " Result Type category = \"%d\"\n", r.category);
  // The precision limits how much is read, so the print does not depend on a terminator in the
  // padded name.
  std::fprintf(f, " Result Type primary name = \"(%d)\" \"%.32s\"\n", primary, pname);
  std::fprintf(f, " Result Type secondary name = \"(%d)\" \"%.32s\"\n", secondary, sname);
  int code = 0, layer = 0;
  DraStvLookupLayerPositions(1, &r.layerPositionId, &code, &layer);
  char position[kRtName + 1];
  DraStvLayerPositionName(code, layer, position);
  position[kRtName] = '\0';
  std::fprintf(f, " Layer Position ID = \"%d\" ( \"%.12s\" )\n", r.layerPositionId, position);
  std::fprintf(f, " Associated Result Type ID = \"%d\"\n", r.associatedId);
  std::fprintf(f, " Result Type Class = \"%d\" \n", r.dataType);
  if (!r.dataKeys.empty()) {
    std::fprintf(f, " Data Key attributes\n");
    std::fprintf(f, " ------------------- \n\n");
    for (const DraStvDataKey& k : r.dataKeys) {
      std::fprintf(f, " Res Def ID = \"%d\"\n", k.resDefRow);
      std::fprintf(f, " Entry Def ID = \"%d\"\n", k.collector);
    }
  }
  std::fflush(f);
}

}  // namespace

// ---- Result-type table ----

int DraStvAddResultType(int id, int category, int layerPositionId, int dataType, int associatedId, int resDefRow,
                        int collector) {
  // A repeated (id, layer position) keeps the category, data type and associated id of its first
  // add; later calls contribute only their data key.
  DraStvResultTypeTables* t = rtTables(true);
  if (!t) return 1;
  DraStvResultTypeRecord* r = nullptr;
  auto it = t->recordByKey.find({id, layerPositionId});
  if (it != t->recordByKey.end()) {
    r = it->second;
  } else {
    r = new (std::nothrow) DraStvResultTypeRecord{id, layerPositionId, category, dataType, associatedId, {}};
    if (!r) return 1;
    t->records.push_back(r);
    t->recordByKey[{id, layerPositionId}] = r;
  }
  for (const DraStvDataKey& k : r->dataKeys)
    if (k.resDefRow == resDefRow && k.collector == collector) return 0;
  // The newest key goes in front, and DraStvFindResultDef takes the first match. Adding row 5 and
  // then row 7 for collector 2 therefore makes it return 7.
  r->dataKeys.insert(r->dataKeys.begin(), DraStvDataKey{resDefRow, collector});
  return 0;
}

// Without a current database this returns 0 and writes nothing, so callers should preset the outs.
// Layer position 0 accepts any record of the id, a negative one is refused. A miss zeroes the data
// type and associated id but leaves the category as it was.
int DraStvGetResultTypeInfo(int id, int layerPositionId, int* category, int* dataType, int* associatedId) {
  if (!DraStvCurrentResultTables()) return 0;
  if (layerPositionId < 0) return 1;
  const DraStvResultTypeRecord* r = rtFindRecord(rtTables(false), id, layerPositionId);
  if (!r) {
    *dataType = 0;
    *associatedId = 0;
    return 1;
  }
  *category = r->category;
  *dataType = r->dataType;
  *associatedId = r->associatedId;
  return 0;
}

// The pointer leads into the record itself. It lasts until DraStvFreeResultTypes, and a later
// DraStvAddResultType for the same record changes the vector behind it.
int DraStvGetResultTypeDataKeys(int id, int layerPositionId, const std::vector<DraStvDataKey>** keys) {
  const DraStvResultTypeRecord* r = rtFindRecord(rtTables(false), id, layerPositionId);
  if (!r) return 1;
  *keys = &r->dataKeys;
  return 0;
}

// The row is 0 whenever the return is 1, both for an unknown type and for a type that the
// collector does not deliver.
int DraStvFindResultDef(int id, int layerPositionId, int collector, int* resDefRow) {
  *resDefRow = 0;
  const DraStvResultTypeRecord* r = rtFindRecord(rtTables(false), id, layerPositionId);
  if (!r) return 1;
  for (const DraStvDataKey& k : r->dataKeys)
    if (k.collector == collector) {
      *resDefRow = k.resDefRow;
      return 0;
    }
  return 1;
}

// Returns 1 only for an unknown type; when the debug category yields no file, nothing is written
// and the result is still 0.
int DraStvDumpResultType(int id, int layerPositionId) {
  const DraStvResultTypeRecord* r = rtFindRecord(rtTables(false), id, layerPositionId);
  if (!r) return 1;
  FILE*& f = rtTableDump();
  if (!f) f = DraStvDebugFile(DRA_STV_DEBUG_MY_PROC);
  if (f) rtWriteRecord(f, *r);
  return 0;
}

void DraStvDumpResultTypes() {
  FILE*& f = rtTableDump();
  if (!f) f = DraStvDebugFile(DRA_STV_DEBUG_MY_PROC);
  if (!f) return;
  const DraStvResultTypeTables* t = rtTables(false);
  std::fprintf(f, "************** Result Type Table ***********\n");
  std::fprintf(f, "Number of Result Type enbtries = %d\n", t ? static_cast<int>(t->records.size()) : 0);
  if (t)
    for (const DraStvResultTypeRecord* r : t->records) rtWriteRecord(f, *r);
  // Forgetting the handle makes the next table dump ask DraStvDebugFile again.
  f = nullptr;
}

// Ends the life of every record and entry, and with them the key and location vectors handed out
// by pointer. The next add starts with fresh tables and an unbuilt index.
void DraStvFreeResultTypes() {
  DraStvResultTables* tables = DraStvCurrentResultTables();
  if (!tables || !tables->resultTypes) return;
  DraStvResultTypeTables* t = tables->resultTypes;
  for (DraStvResultTypeRecord* r : t->records) delete r;
  for (DraStvIndexEntry* e : t->entries) delete e;
  delete t;
  tables->resultTypes = nullptr;
}

// ---- Result index ----

int DraStvAddResultIndex(int loadCaseId, int designIteration, int resultTypeId, int layerPositionId, int datablock,
                         int ident) {
  // One entry per key collects all datablocks that hold the result. A datablock already listed
  // keeps its first ident, and the new one is ignored.
  DraStvResultTypeTables* t = rtTables(true);
  if (!t) return 1;
  const RtIndexKey key{loadCaseId, designIteration, resultTypeId, layerPositionId};
  DraStvIndexEntry* e = nullptr;
  auto it = t->entryByKey.find(key);
  if (it != t->entryByKey.end()) {
    e = it->second;
  } else {
    e = new (std::nothrow) DraStvIndexEntry{loadCaseId, designIteration, resultTypeId, layerPositionId, {}};
    if (!e) return 1;
    t->entries.push_back(e);
    t->entryByKey[key] = e;
  }
  for (const DraStvIndexLocation& l : e->locations)
    if (l.datablock == datablock) return 0;
  // The latest datablock comes first in the list that DraStvFindResultIndex hands out.
  e->locations.insert(e->locations.begin(), DraStvIndexLocation{datablock, ident});
  return 0;
}

// Runs once per set of tables. With no entries it leaves indexBuilt false, so a later call can
// still build.
void DraStvBuildResultIndex() {
  DraStvResultTypeTables* t = rtTables(false);
  if (!t || t->indexBuilt || t->entries.empty()) return;
  t->sorted.assign(t->entries.rbegin(), t->entries.rend());
  // entryByKey admits one entry per key, so no two elements compare equal and a lookup has at most
  // one answer.
  std::stable_sort(t->sorted.begin(), t->sorted.end(),
                   [](const DraStvIndexEntry* a, const DraStvIndexEntry* b) { return rtKey(*a) < rtKey(*b); });
  t->indexBuilt = true;
}

// Needs a built index. The locations belong to the entry and stay valid until
// DraStvFreeResultTypes.
int DraStvFindResultIndex(int loadCaseId, int designIteration, int resultTypeId, int layerPositionId,
                          const std::vector<DraStvIndexLocation>** locations) {
  *locations = nullptr;
  const DraStvIndexEntry* e = rtFindSorted(rtTables(false), loadCaseId, designIteration, resultTypeId, layerPositionId);
  if (!e) return 1;
  *locations = &e->locations;
  return 0;
}

// Follows the status convention, not a truth value: 0 means the key is in the index, 1 means it is
// not.
int DraStvHasResultIndex(int loadCaseId, int designIteration, int resultTypeId, int layerPositionId) {
  return rtFindSorted(rtTables(false), loadCaseId, designIteration, resultTypeId, layerPositionId) ? 0 : 1;
}

namespace {

// Ascending distinct layer positions of the result type in the sorted index.
std::vector<int> rtIndexLayerPositions(int lc, int it, int rt) {
  std::vector<int> ids;
  const DraStvResultTypeTables* t = rtTables(false);
  if (!t || !t->indexBuilt) return ids;
  // INT32_MIN sorts before any other layer position, so the search lands on the first entry of
  // this case and result type.
  auto pos = std::lower_bound(t->sorted.begin(), t->sorted.end(), RtIndexKey{lc, it, rt, INT32_MIN},
                              [](const DraStvIndexEntry* e, const RtIndexKey& k) { return rtKey(*e) < k; });
  // Starting at 0 leaves out a leading layer position 0: entries with 0, 3 and 7 give 3 and 7.
  int last = 0;
  for (; pos != t->sorted.end(); ++pos) {
    const DraStvIndexEntry& e = **pos;
    // Matching entries are contiguous in sorted, so the first mismatch ends the run.
    if (e.loadCaseId != lc || e.designIteration != it || e.resultTypeId != rt) break;
    if (e.layerPositionId != last) ids.push_back(last = e.layerPositionId);
  }
  return ids;
}

// Distinct result types of a case, the most recently added entry first. Entries added for types 4,
// 6 and again 4 (another layer position) give 4, 6. It reads entries, not sorted, and so works
// before the build.
std::vector<int> rtIndexResultTypes(int lc, int it) {
  std::vector<int> ids;
  const DraStvResultTypeTables* t = rtTables(false);
  if (!t) return ids;
  std::unordered_set<int> seen;
  for (auto e = t->entries.rbegin(); e != t->entries.rend(); ++e)
    if ((*e)->loadCaseId == lc && (*e)->designIteration == it && seen.insert((*e)->resultTypeId).second)
      ids.push_back((*e)->resultTypeId);
  return ids;
}

}  // namespace

// Gives 0 until the index has been built.
int DraStvCountIndexLayerPositions(int loadCaseId, int designIteration, int resultTypeId) {
  return static_cast<int>(rtIndexLayerPositions(loadCaseId, designIteration, resultTypeId).size());
}

// rtIntList reverses its input, so the ascending positions 1, 2, 5 come out as 5, 2, 1. The caller
// owns the list and its cells.
int DraStvListIndexLayerPositions(int loadCaseId, int designIteration, int resultTypeId, DraListNode** list) {
  return rtIntList(rtIndexLayerPositions(loadCaseId, designIteration, resultTypeId), list);
}

int DraStvCountIndexResultTypes(int loadCaseId, int designIteration) {
  return static_cast<int>(rtIndexResultTypes(loadCaseId, designIteration).size());
}

// Writes without a bound: ids must have room for the number that DraStvCountIndexResultTypes gives
// for the same case, with no add in between.
int DraStvListIndexResultTypes(int loadCaseId, int designIteration, int* ids) {
  const std::vector<int> v = rtIndexResultTypes(loadCaseId, designIteration);
  std::copy(v.begin(), v.end(), ids);
  return 0;
}

// ---- Element positions of result types ----

int DraStvAddRtEp(int resultTypeId, int elemPositionId) {
  DraStvResultTypeTables* t = rtTables(true);
  // Having no current database counts as nothing to do and gives 0; only a failed allocation of
  // the tables gives 1.
  if (!t) return DraStvCurrentResultTables() ? 1 : 0;
  // The type fills the high 32 bits and the position the low 32. The unsigned cast keeps the sign
  // bits of a negative position out of the high half. Type 3 with position 5 becomes 3 * 2^32 + 5
  // = 12884901893.
  const long long key = (static_cast<long long>(resultTypeId) << 32) ^ static_cast<unsigned>(elemPositionId);
  if (t->rtEpSeen.insert(key).second) t->rtEp.emplace_back(resultTypeId, elemPositionId);
  return 0;
}

// Pairs are stored once, so this equals the length of the list from DraStvListRtEp.
int DraStvCountRtEp(int resultTypeId) {
  const DraStvResultTypeTables* t = rtTables(false);
  if (!t) return 0;
  return static_cast<int>(
      std::count_if(t->rtEp.begin(), t->rtEp.end(), [&](const auto& p) { return p.first == resultTypeId; }));
}

int DraStvListRtEp(int resultTypeId, DraListNode** list) {
  std::vector<int> ids;
  if (const DraStvResultTypeTables* t = rtTables(false))
    for (auto p = t->rtEp.rbegin(); p != t->rtEp.rend(); ++p)
      if (p->first == resultTypeId) ids.push_back(p->second);
  // Prepending from the most recent gives the order of adding.
  return rtIntList(ids, list);
}

// ---- Result-type ids ----

int DraStvResultLocation(int id, int* location) {
  // Same id ranges as in rtResultDef: 2 for element, 1 for nodal and 4 for grid point force
  // results, so 10007 gives 1. The two border ids fail and leave *location untouched.
  if (id == 10000 || id == 20000) return 1;
  *location = id < 10000 ? 2 : id < 20000 ? 1 : 4;
  return 0;
}

// Returns 1 when the result is to be left out. Only the listed primary codes depend on a switch;
// any other code is kept whatever the switches say.
int DraStvSkipElementResult(int primary, int /*secondary*/) {
  if ((primary == 8 || primary == 9 || primary == 20) && DraStvSkipPrincipal()) return 1;
  if ((primary == 12 || primary == 13 || primary == 19) && DraStvSkipInvariants()) return 1;
  return 0;
}

// Here the secondary code alone decides, the reverse of DraStvSkipElementResult.
int DraStvSkipNodalResult(int /*primary*/, int secondary) { return secondary == 6 && DraStvSkipRotations() ? 1 : 0; }

// Both outs need 81 bytes. They are emptied first, so an id without a definition yields two empty
// strings.
void DraStvResultTypeLabel(int id, char* primary, char* secondary) {
  primary[0] = secondary[0] = '\0';
  int p = 0, s = 0, d = 0, f = 0;
  if (!rtResultDef(id, &p, &s, &d, &f)) return;
  char name[kRtName + 1];
  QryGetPrimaryResultName(p, name);
  rtTrimCopy(name, primary);
  QryGetSecondaryResultName(s, name);
  rtTrimCopy(name, secondary);
}

// The arrays run in parallel and must hold the full number of result types of the case, since the
// id listing does not look at count. *status is written only on failure, so the caller sets it to
// 0 beforehand.
void DraStvFillResultTypes(int resultCaseId, int count, int* ids, char* primary, char* secondary, int* dataTypes,
                           int* numericForms, int* entityTypes, int* cidTypeFlags, int* associated, int* status) {
  if (!DraStvCurrentResultTables()) return;
  int loadCase = 0, iteration = 0;
  if (DraStvGetResultCaseKeys(resultCaseId, &loadCase, &iteration) != 0) {
    *status = 1;
    return;
  }
  if (const int rc = DraStvListIndexResultTypes(loadCase, iteration, ids); rc != 0) {
    *status = rc;
    return;
  }
  DraStvResultTypeTables* t = rtTables(false);
  for (int i = 0; i < count; ++i) {
    int p = 0, s = 0, d = 0, f = 0;
    rtResultDef(ids[i], &p, &s, &d, &f);
    // Data types 4 and 5 are both reported as 3; the others pass unchanged.
    dataTypes[i] = (d == 4 || d == 5) ? 3 : d;
    numericForms[i] = f;
    char name[kRtName + 1];
    QryGetPrimaryResultName(p, name);
    // Name i occupies the 80 bytes from 80 * i, without a terminator, so name 2 starts at byte
    // 160.
    std::memcpy(primary + static_cast<size_t>(kRtName) * i, name, kRtName);
    QryGetSecondaryResultName(s, name);
    std::memcpy(secondary + static_cast<size_t>(kRtName) * i, name, kRtName);
    // Layer position 0 asks for any record of the id; the first one added supplies the associated
    // type and category.
    const DraStvResultTypeRecord* r = rtFindRecord(t, ids[i], 0);
    // An indexed type without a record ends the fill, and the elements from here on remain
    // incomplete.
    if (!r) {
      associated[i] = 0;
      *status = 1;
      return;
    }
    associated[i] = r->associatedId;
    // Category 5 is reported as entity type 2, others under their own number.
    entityTypes[i] = r->category == 5 ? 2 : r->category;
    cidTypeFlags[i] = 1;
  }
}

// ---- Entry points of the transport ----

void DraStvGetResultTypes(int database, DraResultTypeData* block, int* status) {
  *status = 0;
  // Clearing the whole block before any early return lets DraStvFreeResultTypeData handle it
  // whatever happens next.
  block->count = 0;
  block->ids = block->dataTypes = block->numericForms = block->entityTypes = block->cidTypeFlags =
      block->associatedTypes = nullptr;
  block->primaryNames = block->secondaryNames = nullptr;
  // The selection stays in force after the call; everything below works on the current database.
  DraStvSetCurrentDatabase(database);
  int loadCase = 0, iteration = 0;
  // An unknown database or result case is not an error here: status stays 0 and the block is
  // empty.
  if (!DraStvCurrentResultTables() || DraStvGetResultCaseKeys(block->resultCaseId, &loadCase, &iteration) != 0) return;
  const int n = DraStvCountIndexResultTypes(loadCase, iteration);
  if (n == 0) return;
  block->count = n;
  // For 3 result types and 4-byte ints this is 12 bytes per int array, and 240 bytes per name
  // array.
  const unsigned ints = static_cast<unsigned>(n) * sizeof(int);
  const unsigned names = static_cast<unsigned>(n) * kRtName;
  int** intArrays[] = {&block->dataTypes,    &block->numericForms,    &block->entityTypes,
                       &block->cidTypeFlags, &block->associatedTypes, &block->ids};
  for (int** a : intArrays) {
    *a = static_cast<int*>(MEM_ALLOC(MEM_APPL_RES, ints));
    // Arrays obtained so far stay in the block and the rest are null; the caller releases them
    // with DraStvFreeResultTypeData.
    if (!*a) {
      *status = DRA_STV_NO_MEMORY;
      return;
    }
  }
  for (char** a : {&block->primaryNames, &block->secondaryNames}) {
    *a = static_cast<char*>(MEM_ALLOC(MEM_APPL_RES, names));
    if (!*a) {
      *status = DRA_STV_NO_MEMORY;
      return;
    }
  }
  DraStvFillResultTypes(block->resultCaseId, n, block->ids, block->primaryNames, block->secondaryNames,
                        block->dataTypes, block->numericForms, block->entityTypes, block->cidTypeFlags,
                        block->associatedTypes, status);
}

// Accepts a partly allocated block, since null arrays are passed over. Resetting the pointers
// makes a second call do nothing. The block itself is not freed.
void DraStvFreeResultTypeData(DraResultTypeData* block) {
  block->count = 0;
  for (int** a : {&block->ids, &block->dataTypes, &block->numericForms, &block->entityTypes, &block->cidTypeFlags,
                  &block->associatedTypes}) {
    if (*a) MEM_FREE(MEM_APPL_RES, *a);
    *a = nullptr;
  }
  for (char** a : {&block->primaryNames, &block->secondaryNames}) {
    if (*a) MEM_FREE(MEM_APPL_RES, *a);
    *a = nullptr;
  }
}

// Expects a block whose fill succeeded: count is set before the arrays are allocated, and the loop
// reads all of them count times.
void DraStvDumpResultTypeData(const DraResultTypeData* block) {
  FILE*& f = rtBlockDumpFile();
  if (!f) f = DraStvDebugFile(DRA_STV_DEBUG_MY_PROC);
  if (!f) return;
  std::fprintf(f, " ****************************************************\n");
  std::fprintf(f, " *                                                  *\n");
  std::fprintf(f, " *           Dumping Result Types                   *\n");
  std::fprintf(f, " *                                                  *\n");
  std::fprintf(f, " ****************************************************\n\n");
  std::fprintf(f, " num of result types : %d\n", block->count);
  std::fprintf(f, " resultcase   id     : %d\n", block->resultCaseId);
  std::fprintf(f, "\n");
  for (int i = 0; i < block->count; ++i) {
    std::fprintf(f, " resulttype   id     : %d\n", block->ids[i]);
    // The fields have no terminator, so the precision is what stops the print inside the 80 bytes
    // of this name.
    std::fprintf(f, " primary name        :%.40s\n", block->primaryNames + static_cast<size_t>(kRtName) * i);
    std::fprintf(f, " Secondary name      :%.40s\n", block->secondaryNames + static_cast<size_t>(kRtName) * i);
    std::fprintf(f, " data type           : %d\n", block->dataTypes[i]);
    std::fprintf(f, " numeric form        : %d\n", block->numericForms[i]);
    std::fprintf(f, " cid type flag       : %d\n", block->cidTypeFlags[i]);
    std::fprintf(f, " entity type         : %d\n", block->entityTypes[i]);
    std::fprintf(f, " associated type     : %d\n", block->associatedTypes[i]);
    std::fprintf(f, "\n");
  }
  // A null argument flushes every open output stream of the process, not just this file.
  std::fflush(nullptr);
}
