/*
 * Reads a load or boundary condition into arrays of variables and region entries, along with
 * contact parameters packed in the text of a general field. dcGetLbcVarAndAppData walks the data
 * rows, unpacks the contact text through dcGetContactData if a row names a field, and picks one of
 * three region readers by the type and by contact parameter 12. The results live in dcModule and
 * callers receive pointers to them, valid until the matching free function runs. Release them
 * before the next read, which replaces the pointers without freeing the old blocks.
 */
#include "interlib/dbi/model/dbigetlbcvarandappdata.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bindings/lbc/lbcvaluetext.h"
#include "db/fa/field/dbfield.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcrecords.h"
#include "db/fem/node/dbnode.h"
#include "loadsbcs/graphics/LbcMTableBuild.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int kDcApp = 17;
constexpr const char* kDcFile = "dbigetlbcvarandappdata.cpp";
constexpr int kDcContactDataType = 10;
constexpr int kDcSlideline = 183;
constexpr int kDcNodeType = 123;
constexpr int kDcRegionModeParam = 12;
constexpr int kDcRegionModeSets = 7;
constexpr int kDcMaxSpecials = 4;
// The order is shared with the specialOut arrays of the public functions, which ask for a leading
// part of it: one id, three or four. Moving an id would hand its text to the wrong caller
// argument.
constexpr int kDcSpecialIds[kDcMaxSpecials] = {79, 613, 615, 623};

// The module's buffers. Each pointer is also handed to the caller.
struct DcModule {
  DbiContactParam* params = nullptr;
  char* specials[kDcMaxSpecials] = {};
  DbiLbcVariable* vars = nullptr;
  DbiLbcRegionEntry* regions = nullptr;
  int* scratchIds = nullptr;
  float* scratchXyz = nullptr;
};
DcModule dcModule;

void dcReport(int line, const char* what) { std::printf("ERROR : %s [%d] -> %s\n", kDcFile, line, what); }

template <class T>
void dcFree(T*& block) {
  // The pointer is taken by reference and nulled, so a second release of the same block does
  // nothing.
  if (block) MemFree(kDcApp, block, __FILE__, __LINE__);
  block = nullptr;
}

template <class T>
T* dcAlloc(std::size_t n) {
  // At least one element is requested even for n = 0, so a null result can be read as out of
  // memory and not as an empty list. The zero fill also makes a fresh text buffer an empty string.
  const std::size_t bytes = std::max<std::size_t>(n, 1) * sizeof(T);
  void* p = MemAlloc(kDcApp, static_cast<unsigned>(bytes), __FILE__, __LINE__);
  if (p) std::memset(p, 0, bytes);
  return static_cast<T*>(p);
}

void dcCopyText79(char* to, const char* from) {
  // The target needs 80 bytes; strncpy alone would leave a text of 79 or more characters without
  // its terminator.
  std::strncpy(to, from, 79);
  to[79] = '\0';
}

// The text of the first of the field's two terms that is present with a
// positive length; *text null when there is none.
int dcReadFieldText(int fieldId, int lengthLine, int readLine, const char* outOfMemory, char** text) {
  *text = nullptr;
  // Passed in as the room in the two arrays; the loop below checks both the returned count and
  // that room.
  int count = 2;
  int termIds[2] = {0, 0};
  int lengths[2] = {0, 0};
  if (const int st = DbGetGeneralFieldLength(fieldId, &count, termIds, lengths)) {
    dcReport(lengthLine, "DbGetGeneralFieldLength");
    return st;
  }
  int term = -1;
  for (int k = 0; k < count && k < 2; ++k) {
    if (lengths[k] > 0) {
      term = k;
      break;
    }
  }
  if (term < 0) return 0;
  // One byte more than the term's length, zeroed by dcAlloc, so the text is terminated whatever
  // the read writes within that length.
  char* buffer = dcAlloc<char>(static_cast<std::size_t>(lengths[term]) + 1);
  if (!buffer) {
    dcReport(readLine, outOfMemory);
    // Out of memory is reported but returned as 0 with a null text, which dcGetContactData treats
    // like a field without text: count 0.
    return 0;
  }
  int termField = 0, termFunction = 0;
  if (const int st = DbGetGeneralField(fieldId, termIds[term], lengths[term], &termField, &termFunction, buffer)) {
    dcReport(readLine, "DbGetGeneralField");
    dcFree(buffer);
    return st;
  }
  *text = buffer;
  return 0;
}

// Contact parameters with the value texts of the first `specials` special
// ids; `name` names the function in its reports.
int dcGetContactData(const char* name, int specials, int fieldId, int* count, DbiContactParam** records,
                     char** specialOut[kDcMaxSpecials]) {
  *count = 0;
  char outOfMemory[64], badSize[64];
  std::snprintf(outOfMemory, sizeof outOfMemory, "%s: Out of virtual memory.", name);
  std::snprintf(badSize, sizeof badSize, "%s: Error with string size.", name);
  char* text = nullptr;
  if (const int st = dcReadFieldText(fieldId, __LINE__, __LINE__, outOfMemory, &text)) return st;
  if (!text) return 0;
  // Both searches run from the end, so text before the last '(' is ignored. The inner part is the
  // count, then the ids, then the values, split by '|': (2|79|12|abc|7) holds parameter 79 with
  // "abc" and parameter 12 with 7.
  char* open = std::strrchr(text, '(');
  char* close = std::strrchr(text, ')');
  if (!open || !close || close < open) {
    dcReport(__LINE__, badSize);
    dcFree(text);
    return -1;
  }
  const std::size_t innerLength = static_cast<std::size_t>(close - open - 1);
  // A token can be as long as the whole inner text, for instance when it holds no '|', so both
  // buffers get the same size. The special texts below are sized alike, which is what lets them be
  // filled with strcpy.
  char* inner = dcAlloc<char>(innerLength + 1);
  char* token = dcAlloc<char>(innerLength + 1);
  if (!inner || !token) {
    dcReport(__LINE__, outOfMemory);
    dcFree(text);
    dcFree(inner);
    dcFree(token);
    return 0;
  }
  std::memcpy(inner, open + 1, innerLength);
  dcFree(text);

  // Each call takes one token off the front of inner, so the reads below depend on their order:
  // count, n ids, n values.
  findSubStr(inner, token);
  const int n = std::atoi(token);
  if (n <= 0) {
    dcFree(inner);
    dcFree(token);
    return 0;
  }
  // Two tokens per parameter: a count beyond what the text can hold is
  // a malformed text, not an allocation.
  if (static_cast<std::size_t>(n) > innerLength) {
    dcReport(__LINE__, badSize);
    dcFree(inner);
    dcFree(token);
    return -1;
  }
  dcModule.params = dcAlloc<DbiContactParam>(static_cast<std::size_t>(n));
  bool allocated = dcModule.params != nullptr;
  for (int s = 0; s < specials; ++s) {
    // Allocated whether or not the id occurs, so the caller gets an empty string, not null, for a
    // special id the text does not hold.
    dcModule.specials[s] = dcAlloc<char>(innerLength + 1);
    allocated = allocated && dcModule.specials[s] != nullptr;
  }
  if (!allocated) {
    dcReport(__LINE__, outOfMemory);
    DbiFreeContactData();
    dcFree(inner);
    dcFree(token);
    return 0;
  }
  *count = n;
  DbiContactParam* params = dcModule.params;
  for (int k = 0; k < n; ++k) {
    findSubStr(inner, token);
    params[k].id = std::atoi(token);
  }
  // The values come after the complete list of ids, hence a second pass; value k belongs to id k
  // of the first pass.
  for (int k = 0; k < n; ++k) {
    findSubStr(inner, token);
    params[k].intValue = std::atoi(token);
    (void)LbcValueTextToReals(token, params[k].reals);
    // The record keeps 79 characters at most. The special ids exist beside it because their
    // buffers hold the full token.
    dcCopyText79(params[k].text, token);
    for (int s = 0; s < specials; ++s) {
      // When an id occurs twice, the later value replaces the earlier one here, while both records
      // stay in the array.
      if (params[k].id == kDcSpecialIds[s]) std::strcpy(dcModule.specials[s], token);
    }
  }
  dcFree(inner);
  dcFree(token);
  *records = params;
  for (int s = 0; s < specials; ++s) {
    // A null slot means the caller does not want that text; the module still owns the buffer
    // either way.
    if (specialOut[s]) *specialOut[s] = dcModule.specials[s];
  }
  return 0;
}

void dcVariableFromRow(const DbLbcDataRecord& row, DbiLbcVariable* v) {
  std::memset(v, 0, sizeof *v);
  v->id = row.dataType;
  v->intValue = row.integerValue;
  std::memcpy(v->reals, row.realValue, sizeof v->reals);
  // The limit of 79 is that of dcCopyText79: the record was zeroed first, so the byte after the
  // copied characters ends the text.
  std::memcpy(v->text, row.charValue, std::min<std::size_t>(sizeof row.charValue, 79));
  v->word25 = row.nodeId;
  v->word26 = row.dynFieldId[0];
}

void dcVariableFromParam(const DbiContactParam& p, DbiLbcVariable* v) {
  // Contact parameters have no node or field id, so word25 and word26 stay 0, unlike in
  // dcVariableFromRow.
  std::memset(v, 0, sizeof *v);
  v->id = p.id;
  v->intValue = p.intValue;
  std::memcpy(v->reals, p.reals, sizeof v->reals);
  std::memcpy(v->text, p.text, sizeof v->text);
}

// The list must be in ascending order, so the group's node and element ids have to arrive sorted;
// in an unsorted list a present id can be missed. An empty list holds nothing and its pointer is
// not used.
bool dcInSorted(const int* ids, int n, int id) { return n > 0 && std::binary_search(ids, ids + n, id); }

void dcFreeLbcBuffers() {
  dcFree(dcModule.vars);
  dcFree(dcModule.regions);
  dcFree(dcModule.scratchIds);
  dcFree(dcModule.scratchXyz);
}

// The regions of a slideline: one entry per application-region entity,
// every node of its curve in the group.
int dcSlidelineRegions(int lbcId, int nNodes, const int* groupNodes, int* nRegions) {
  // The iterator is walked twice: once to count the entities for the allocation, once to fill the
  // entries.
  if (const int st = mDbInitLbcAppRegionByLbc(lbcId)) {
    dcReport(__LINE__, "mDbInitLbcAppRegionByLbc");
    return st;
  }
  int entities = 0;
  while (mDbNextLbcAppRegionByLbc()) ++entities;
  dcModule.regions = dcAlloc<DbiLbcRegionEntry>(static_cast<std::size_t>(entities));
  // The group's node count is only the first guess for the scratch size; the loop below replaces
  // the buffers when a curve has more nodes.
  std::size_t scratch = static_cast<std::size_t>(nNodes);
  dcModule.scratchIds = dcAlloc<int>(scratch);
  dcModule.scratchXyz = dcAlloc<float>(3 * scratch);
  if (!dcModule.regions || !dcModule.scratchIds || !dcModule.scratchXyz) return 56003017;
  if (const int st = mDbInitLbcAppRegionByLbc(lbcId)) {
    dcReport(__LINE__, "mDbInitLbcAppRegionByLbc");
    return st;
  }
  int kept = 0;
  while (const DbLbcAppRegionRecord* entity = mDbNextLbcAppRegionByLbc()) {
    // Keeps the second walk within the block, should it return more rows than the first one
    // counted.
    if (kept == entities) break;
    // Copied before the node queries below, so the entry does not depend on the iterator's record
    // staying unchanged during them.
    const DbLbcAppRegionRecord e = *entity;
    // The curve's node list may hold more ids than the group has nodes.
    int count = 0;
    // This call only asks for the number of nodes; the ids and coordinates are read by the next
    // one, once the buffers are large enough.
    if (const int st = DbFGetNodesForGeoList(2, e.entityId, 0, 0, &count)) {
      dcReport(__LINE__, "DbFGetNodesForGeo");
      return st;
    }
    if (static_cast<std::size_t>(count) > scratch) {
      dcFree(dcModule.scratchIds);
      dcFree(dcModule.scratchXyz);
      scratch = static_cast<std::size_t>(count);
      dcModule.scratchIds = dcAlloc<int>(scratch);
      dcModule.scratchXyz = dcAlloc<float>(3 * scratch);
      if (!dcModule.scratchIds || !dcModule.scratchXyz) return 56003017;
    }
    if (const int st = DbFGetNodesForGeo(2, e.entityId, 0, 0, static_cast<int>(scratch), &count, dcModule.scratchIds,
                                         dcModule.scratchXyz)) {
      dcReport(__LINE__, "DbFGetNodesForGeo");
      return st;
    }
    for (int k = 0; k < count; ++k) {
      // One node outside the group rejects the whole condition with -1; the curve is not cut down
      // to the part that lies inside.
      if (!dcInSorted(groupNodes, nNodes, dcModule.scratchIds[k])) {
        dcReport(__LINE__, "Slideline node not in current group");
        return -1;
      }
    }
    dcModule.regions[kept++] = {e.regionSet, e.entityType, e.entityId, e.entitySubId, 0};
  }
  *nRegions = kept;
  return 0;
}

// The LBC's FE regions that lie in the group.
int dcGroupFemRegions(int lbcId, int femRegions, int nNodes, const int* groupNodes, int nElems, const int* groupElems,
                      int* nRegions) {
  // Nothing is allocated then: the caller keeps its region count of 0 and dcModule.regions is left
  // as it was.
  if (femRegions <= 0) return 0;
  dcModule.regions = dcAlloc<DbiLbcRegionEntry>(static_cast<std::size_t>(femRegions));
  if (!dcModule.regions) return 56003017;
  if (const int st = DbInitLbcFemRegionByLbc(lbcId)) {
    dcReport(__LINE__, "DbInitLbcFemRegionByLbc");
    return st;
  }
  int kept = 0;
  while (const DbLbcFemRegionRecord* r = DbGetNextLbcFemRegion()) {
    if (kept == femRegions) break;
    // A node entity is looked up among the group's nodes, any other entity type among its
    // elements. Regions outside the group are dropped, so the block may hold more room than
    // entries used.
    const bool inGroup = r->entityType == kDcNodeType ? dcInSorted(groupNodes, nNodes, r->entityId)
                                                      : dcInSorted(groupElems, nElems, r->entityId);
    if (inGroup) {
      dcModule.regions[kept++] = {r->femSet, r->entityType, r->entityId, r->entitySubId, r->nodePosition};
    }
  }
  *nRegions = kept;
  return 0;
}

// Application-region entities of set 1, then the FE regions of set 2.
int dcSetRegions(int lbcId, int* nRegions) {
  if (const int st = mDbInitLbcAppRegionByLbc(lbcId)) {
    dcReport(__LINE__, "mDbInitLbcAppRegionByLbc");
    return st;
  }
  // Counting pass over both sources, since the two parts share one block. The group's node and
  // element lists play no part in this mode.
  int entities = 0;
  while (const DbLbcAppRegionRecord* e = mDbNextLbcAppRegionByLbc()) entities += e->regionSet == 1;
  if (const int st = DbInitLbcFemRegionByLbc(lbcId)) {
    dcReport(__LINE__, "DbInitLbcFemRegionByLbc");
    return st;
  }
  int fem = 0;
  while (const DbLbcFemRegionRecord* r = DbGetNextLbcFemRegion()) fem += r->femSet == 2;
  dcModule.regions = dcAlloc<DbiLbcRegionEntry>(static_cast<std::size_t>(entities + fem));
  if (!dcModule.regions) return 56003017;
  int kept = 0;
  if (const int st = mDbInitLbcAppRegionByLbc(lbcId)) {
    dcReport(__LINE__, "mDbInitLbcAppRegionByLbc");
    return st;
  }
  while (const DbLbcAppRegionRecord* e = mDbNextLbcAppRegionByLbc()) {
    // Set 1 entries are written first and carry node position 0; the set 2 entries follow them.
    // The bound on kept holds if the second walk yields more rows than were counted.
    if (e->regionSet == 1 && kept < entities + fem) {
      dcModule.regions[kept++] = {1, e->entityType, e->entityId, e->entitySubId, 0};
    }
  }
  if (const int st = DbInitLbcFemRegionByLbc(lbcId)) {
    dcReport(__LINE__, "DbInitLbcFemRegionByLbc");
    return st;
  }
  while (const DbLbcFemRegionRecord* r = DbGetNextLbcFemRegion()) {
    if (r->femSet == 2 && kept < entities + fem) {
      dcModule.regions[kept++] = {2, r->entityType, r->entityId, r->entitySubId, r->nodePosition};
    }
  }
  *nRegions = kept;
  return 0;
}

// The body of the DbiGetLbcVarAndAppData variants: `specials` special
// strings of the contact read named `contactName`.
int dcGetLbcVarAndAppData(const char* contactName, int specials, int lbcId, int nNodes, const int* groupNodes,
                          int nElems, const int* groupElems, int* lbcType, int* nRegions, DbiLbcRegionEntry** regions,
                          int* nVars, DbiLbcVariable** vars, char** specialOut[kDcMaxSpecials]) {
  *nRegions = 0;
  // For an empty group only *nRegions is written. The type, the variable count and both array
  // pointers keep what the caller put there, so set them before the call.
  if (nNodes == 0 || nElems == 0) return 0;
  // Releases the variables, regions and scratch buffers. Contact parameters and special texts are
  // left in place, so the caller still has to run DbiFreeContactData or DbiFreeLbcVarAndAppData
  // after a failure.
  auto fail = [](int st) {
    dcFreeLbcBuffers();
    return st;
  };
  int femRegions = 0, rows = 0;
  if (const int st = DbCountLbcFemData(lbcId, &femRegions, &rows)) {
    dcReport(__LINE__, "DbCountLbcFemData");
    return fail(st);
  }
  if (const int st = mDbInitLbcDataByLbc(lbcId, 0)) {
    dcReport(__LINE__, "mDbInitLbcDataByLbc");
    return fail(st);
  }
  int dataRows = 0;
  int contactField = 0;
  // The first walk counts the rows and looks for the contact field; if several rows name one, the
  // last is used.
  while (const DbLbcDataRecord* row = mDbNextLbcData()) {
    ++dataRows;
    if (row->dataType == kDcContactDataType && row->fieldId[0] > 0) contactField = row->fieldId[0];
  }
  int params = 0;
  DbiContactParam* paramRecords = nullptr;
  if (contactField > 0) {
    if (const int st = dcGetContactData(contactName, specials, contactField, &params, &paramRecords, specialOut)) {
      dcReport(__LINE__, contactName);
      return fail(st);
    }
  }
  *nVars = 0;
  int regionMode = 0;
  if (dataRows + params > 0) {
    // An upper limit, because parameters with an empty text are skipped below. With 3 rows and 4
    // parameters, one of them empty, 7 records are allocated and *nVars becomes 6.
    dcModule.vars = dcAlloc<DbiLbcVariable>(static_cast<std::size_t>(dataRows + params));
    if (!dcModule.vars) return fail(56003017);
    if (const int st = mDbInitLbcDataByLbc(lbcId, 0)) {
      dcReport(__LINE__, "mDbInitLbcDataByLbc");
      return fail(st);
    }
    int written = 0;
    while (const DbLbcDataRecord* row = mDbNextLbcData()) {
      // Stops at the counted rows, which keeps the rest of the block free for the contact
      // parameters.
      if (written == dataRows) break;
      dcVariableFromRow(*row, &dcModule.vars[written++]);
    }
    for (int k = 0; k < params; ++k) {
      // The mode is taken before the test for an empty text, so even a skipped parameter 12 sets
      // it. The last one counts if the id is repeated.
      if (paramRecords[k].id == kDcRegionModeParam) regionMode = paramRecords[k].intValue;
      if (paramRecords[k].text[0] == '\0') continue;
      dcVariableFromParam(paramRecords[k], &dcModule.vars[written++]);
    }
    *nVars = written;
  }
  char name[33] = {};
  int category = 0, dim = 0, frame = 0, dynamic = 0;
  if (const int st = DbFGetLbc(lbcId, name, lbcType, &category, &dim, &frame, &dynamic)) {
    dcReport(__LINE__, "DbFGetLbc");
    return fail(st);
  }
  int st = 0;
  // The slideline type comes first and overrides the region mode. Otherwise mode 7 takes the
  // entries by set number, and any other mode takes the FE regions that lie in the group.
  if (*lbcType == kDcSlideline) {
    st = dcSlidelineRegions(lbcId, nNodes, groupNodes, nRegions);
  } else if (regionMode != kDcRegionModeSets) {
    st = dcGroupFemRegions(lbcId, femRegions, nNodes, groupNodes, nElems, groupElems, nRegions);
  } else {
    st = dcSetRegions(lbcId, nRegions);
  }
  if (st) {
    *nRegions = 0;
    // The region readers can fail after allocating, and the variables are complete by now, so both
    // are released here. *vars and *regions are assigned only on success.
    return fail(st);
  }
  *vars = dcModule.vars;
  *regions = dcModule.regions;
  return 0;
}

}  // namespace

// Moves the part of text before the first '|' to token and drops it from text: "2|79|12" becomes
// token "2" and text "79|12". Without a bar the whole text is copied and stays in place, so
// further calls return that last piece again. token needs room for the complete text and its
// terminator.
void findSubStr(char* text, char* token) {
  char* bar = std::strchr(text, '|');
  if (!bar) {
    std::strcpy(token, text);
    return;
  }
  const std::size_t n = static_cast<std::size_t>(bar - text);
  std::memcpy(token, text, n);
  token[n] = '\0';
  // The two ranges overlap, hence memmove; the extra byte carries the terminator along.
  std::memmove(text, bar + 1, std::strlen(bar + 1) + 1);
}

int DbiGetContactData(int fieldId, int* count, DbiContactParam** records, char** text79) {
  char** out[kDcMaxSpecials] = {text79, nullptr, nullptr, nullptr};
  return dcGetContactData("DbiGetContactData", 1, fieldId, count, records, out);
}

int DbiGetContactData2(int fieldId, int* count, DbiContactParam** records, char** text79, char** text613,
                       char** text615) {
  char** out[kDcMaxSpecials] = {text79, text613, text615, nullptr};
  return dcGetContactData("DbiGetContactData2", 3, fieldId, count, records, out);
}

int DbiGetContactData3(int fieldId, int* count, DbiContactParam** records, char** text79, char** text613,
                       char** text615, char** text623) {
  char** out[kDcMaxSpecials] = {text79, text613, text615, text623};
  return dcGetContactData("DbiGetContactData3", 4, fieldId, count, records, out);
}

int DbiGetLbcGenFieldVarValue(const DbiGenFieldVarRequest* rec) {
  // 1 stands for "no value": it is returned for a field id that is not positive and for a
  // parameter that is not in the text. Other non-zero results are the status of the read.
  if (rec->fieldId <= 0) return 1;
  int count = 0;
  DbiContactParam* records = nullptr;
  char* text79 = nullptr;
  if (const int st = DbiGetContactData(rec->fieldId, &count, &records, &text79)) {
    dcReport(__LINE__, "DbiGetLbcGenFieldVarValue");
    DbiFreeContactData();
    return st;
  }
  int status = 1;
  for (int k = 0; k < count; ++k) {
    if (records[k].id != rec->paramId) continue;
    // The first record with the id is used. It is copied to the caller's variable, so the contact
    // buffers can be freed before returning; without a match rec->out is not written.
    dcVariableFromParam(records[k], rec->out);
    status = 0;
    break;
  }
  DbiFreeContactData();
  return status;
}

int DbiReadLbcGenFieldVarInt(int fieldId, int paramId, int* integerValue) {
  DbiLbcVariable variable{};
  const DbiGenFieldVarRequest request{fieldId, paramId, &variable};
  const int st = DbiGetLbcGenFieldVarValue(&request);
  // The caller's integer changes only when the parameter was found, so a default stored there
  // beforehand survives a failure.
  if (st == 0 && integerValue) *integerValue = variable.intValue;
  return st;
}

// Registers DbiReadLbcGenFieldVarInt as a callback, so this has to run before code that relies on
// the registered reader.
void DbiInstallLbcGenFieldVarReader() { LbcSetGenFieldVarReader(DbiReadLbcGenFieldVarInt); }

int DbiGetLbcVarAndAppData(int lbcId, int nNodes, const int* groupNodes, int nElems, const int* groupElems,
                           int* lbcType, int* nRegions, DbiLbcRegionEntry** regions, int* nVars, DbiLbcVariable** vars,
                           char** text79) {
  char** out[kDcMaxSpecials] = {text79, nullptr, nullptr, nullptr};
  return dcGetLbcVarAndAppData("DbiGetContactData", 1, lbcId, nNodes, groupNodes, nElems, groupElems, lbcType, nRegions,
                               regions, nVars, vars, out);
}

int DbiGetLbcVarAndAppDataNoText(int lbcId, int nNodes, const int* groupNodes, int nElems, const int* groupElems,
                                 int* lbcType, int* nRegions, DbiLbcRegionEntry** regions, int* nVars,
                                 DbiLbcVariable** vars) {
  char** out[kDcMaxSpecials] = {};
  const int st = dcGetLbcVarAndAppData("DbiGetContactData", 1, lbcId, nNodes, groupNodes, nElems, groupElems, lbcType,
                                       nRegions, regions, nVars, vars, out);
  // Runs on success and failure alike. The variables hold copies of the contact parameters, so
  // they stay valid; they and the regions still need DbiFreeLbcVarAndAppData.
  DbiFreeContactData();
  return st;
}

int DbiGetLbcVarAndAppData2(int lbcId, int nNodes, const int* groupNodes, int nElems, const int* groupElems,
                            int* lbcType, int* nRegions, DbiLbcRegionEntry** regions, int* nVars, DbiLbcVariable** vars,
                            char** text79, char** text613, char** text615) {
  char** out[kDcMaxSpecials] = {text79, text613, text615, nullptr};
  return dcGetLbcVarAndAppData("DbiGetContactData2", 3, lbcId, nNodes, groupNodes, nElems, groupElems, lbcType,
                               nRegions, regions, nVars, vars, out);
}

int DbiGetLbcVarAndAppData3(int lbcId, int nNodes, const int* groupNodes, int nElems, const int* groupElems,
                            int* lbcType, int* nRegions, DbiLbcRegionEntry** regions, int* nVars, DbiLbcVariable** vars,
                            char** text79, char** text613, char** text615, char** text623) {
  char** out[kDcMaxSpecials] = {text79, text613, text615, text623};
  return dcGetLbcVarAndAppData("DbiGetContactData3", 4, lbcId, nNodes, groupNodes, nElems, groupElems, lbcType,
                               nRegions, regions, nVars, vars, out);
}

int DbiFreeContactData() {
  dcFree(dcModule.params);
  // The loop variable is a reference, so dcFree nulls the slots of the module and not a copy.
  for (char*& s : dcModule.specials) dcFree(s);
  return 0;
}

int DbiFreeLbcVarAndAppData() {
  // Ends the life of the variables and regions handed out earlier as well as the contact data;
  // pointers a caller kept must not be used afterwards. Calling it with nothing allocated is
  // harmless, because dcFree skips null blocks.
  dcFreeLbcBuffers();
  return DbiFreeContactData();
}
