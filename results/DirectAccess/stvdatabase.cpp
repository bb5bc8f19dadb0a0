/*
 * Keeps the table of registered results databases and, for the current one, its load cases and
 * result cases. Paths and ids lead to entries in one shared state object; selecting an entry makes
 * it current, and the load-case and result-case functions work on that entry alone, so a database
 * must be selected before its tables are filled, read or freed. The entry points at the end select
 * the database themselves, count the matching records, allocate arrays of that size and have the
 * list functions fill them. The caller gives those arrays back through the matching free function.
 */
#include "results/DirectAccess/stvdatabase.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "results/DirectAccess/drastore.h"
#include "results/DirectAccess/qryutls.h"
#include "results/DirectAccess/stvframes.h"
#include "results/DirectAccess/stvmodel.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvpositions.h"
#include "results/DirectAccess/stvresulttype.h"
#include "results/DirectAccess/stvserver.h"
#include "results/DirectAccess/stvtrace.h"
#include "utilities/memory/mem.h"

namespace {

constexpr int stvName = 80;
constexpr int stvDescription = 256;

// The vector holds owning pointers, so an entry keeps its address when others are inserted or
// erased. The current pointer is one of these or null, and currentId is 0 exactly when it is null.
struct StvDatabaseState {
  std::vector<DraStvDatabaseEntry*> entries;  // most recent first
  int counter = 0;
  DraStvDatabaseEntry* current = nullptr;
  int currentId = 0;
  FILE* resultCaseDump = nullptr;  // standard output once a result case was added
  FILE* loadCaseTableDump = nullptr;
  FILE* blockDump = nullptr;
};

StvDatabaseState& stvDb() {
  static StvDatabaseState state;
  return state;
}

// Compares the whole fixed-width field rather than a terminated string. strncpy pads the key with
// zeros and the stored paths are padded in the same way, so equal paths match in every byte. Only
// the first 256 bytes of a longer path count, and a null path is looked up as an empty one.
DraStvDatabaseEntry* stvFindPath(const char* path) {
  char key[DRA_STV_PATH] = {};
  std::strncpy(key, path ? path : "", DRA_STV_PATH);
  for (DraStvDatabaseEntry* e : stvDb().entries)
    if (std::memcmp(e->path, key, DRA_STV_PATH) == 0) return e;
  return nullptr;
}

DraStvDatabaseEntry* stvFindId(int id) {
  for (DraStvDatabaseEntry* e : stvDb().entries)
    if (e->id == id) return e;
  return nullptr;
}

// Clears the field first, so shorter text ends in zeros. Text of 128 characters or more fills the
// field with no terminator, so readers must bound their reads, as the "%.128s" and "%.40s" formats
// here do.
void stvCopyText(char* field, const char* text) {
  std::memset(field, 0, DRA_STV_TEXT);
  if (text) std::memcpy(field, text, strnlen(text, DRA_STV_TEXT));
}

// Goes through the index by id. The vector of result cases is only walked where insertion order or
// a filter by load case matters.
DraStvResultCaseRecord* stvFindResultCase(DraStvResultTables* t, int id) {
  const auto it = t->resultCaseIndex.find(id);
  return it == t->resultCaseIndex.end() ? nullptr : it->second;
}

void stvDumpResultCaseRecord(FILE* out, const DraStvResultCaseRecord* r) {
  std::fprintf(out, "Native RC ID = %d\n", r->id);
  std::fprintf(out, "Parent SC ID = %d\n", r->loadCaseId);
  std::fprintf(out, "SOL400 Step  = %d\n", r->step);
  if (r->sectionIdType == 1) std::fprintf(out, "Sec ID( int ) = %d\n", r->sectionId.i);
  if (r->sectionIdType == 2) std::fprintf(out, "Sec ID( float ) = %f\n", static_cast<double>(r->sectionId.r));
  std::fprintf(out, "Need to dump global_var_table later.\n\n");
}

// The caller's line brings its own frame characters and newline. It is printed through "%s", so a
// percent sign in it would not be read as a format.
void stvBanner(FILE* out, const char* line) {
  std::fprintf(out, " ****************************************************\n");
  std::fprintf(out, " *                                                  *\n");
  std::fprintf(out, "%s", line);
  std::fprintf(out, " *                                                  *\n");
  std::fprintf(out, " ****************************************************\n\n");
}

// The MY_PROC dump handle, taken on the first call that finds it set.
FILE* stvBlockDump() {
  StvDatabaseState& s = stvDb();
  if (!s.blockDump) s.blockDump = DraStvDebugFile(DRA_STV_DEBUG_MY_PROC);
  return s.blockDump;
}

// Returns raw storage on which no constructor runs, so callers set the fields themselves. Blocks
// from here go back through MEM_FREE with MEM_APPL_RES, not through delete.
template <class T>
T* stvAlloc(size_t count) {
  return static_cast<T*>(MEM_ALLOC(MEM_APPL_RES, static_cast<unsigned>(count * sizeof(T))));
}

}  // namespace

// ---- Database table ----

int DraStvAddDatabase(const char* path, int* id) {
  // Registering a path twice is not an error: the caller receives the id already given and can
  // tell the case by the 2.
  if (DraStvDatabaseEntry* e = stvFindPath(path)) {
    *id = e->id;
    return 2;
  }
  StvDatabaseState& s = stvDb();
  DraStvDatabaseEntry* e = new (std::nothrow) DraStvDatabaseEntry();
  if (!e) return 1;
  // The entry was value-initialized and strncpy pads with zeros, which gives the byte-for-byte
  // form that stvFindPath compares.
  std::strncpy(e->path, path ? path : "", DRA_STV_PATH);
  try {
    s.entries.insert(s.entries.begin(), e);
  } catch (const std::bad_alloc&) {
    delete e;
    return 1;
  }
  // The counter moves only once the entry is in the table, so a failed insertion uses up no id.
  // Ids start at 1 and are not reused after a database is freed, which leaves 0 free to mean no
  // database.
  e->id = ++s.counter;
  *id = e->id;
  return 0;
}

int DraStvSetDatabaseInfo(const char* path, int bufferSize, int versionMajor, int versionMinor) {
  DraStvDatabaseEntry* e = stvFindPath(path);
  if (!e) return 1;
  e->bufferSize = bufferSize;
  e->versionMajor = versionMajor;
  e->versionMinor = versionMinor;
  return 0;
}

int DraStvSetDatabaseAttached(const char* path) {
  DraStvDatabaseEntry* e = stvFindPath(path);
  if (!e) return 1;
  e->attached = 1;
  return 0;
}

// Gives 0 both for a path that is not registered and for one registered but not yet marked as
// attached.
int DraStvIsDatabaseAttached(const char* path) {
  const DraStvDatabaseEntry* e = stvFindPath(path);
  return e ? e->attached : 0;
}

void DraStvSetDesignDatabase(int id) {
  if (DraStvDatabaseEntry* e = stvFindId(id)) e->design = 1;
}

int DraStvIsDesignDatabase(int id) {
  const DraStvDatabaseEntry* e = stvFindId(id);
  return e ? e->design : 0;
}

// An unknown id clears the selection instead of keeping the previous one, so later calls cannot
// fall on the wrong database. The result is 0 in both cases, so a caller who needs to know must
// ask for the current entry.
int DraStvSetCurrentDatabase(int id) {
  StvDatabaseState& s = stvDb();
  s.current = stvFindId(id);
  s.currentId = s.current ? id : 0;
  return 0;
}

int DraStvFreeDatabase(int id) {
  // The load-case and result-case free functions take no id and act on the current database, so
  // this one has to be selected first.
  DraStvSetCurrentDatabase(id);
  // The tables are emptied before the entry is deleted because its containers hold plain pointers:
  // destroying them would not release the records.
  DraStvFreeLoadCases();
  DraStvFreeResultCases();
  DraStvFreeResultTypes();
  DraStvFreeLayerPositions();
  DraStvFreeElementPositions();
  DraStvFreeModel();
  DraStvFreeCoordFrames();
  StvDatabaseState& s = stvDb();
  for (auto it = s.entries.begin(); it != s.entries.end(); ++it)
    if ((*it)->id == id) {
      delete *it;
      s.entries.erase(it);
      break;
    }
  // Clears the pointer to the entry just deleted, so that DraStvCurrentDatabase cannot return it.
  s.current = nullptr;
  s.currentId = 0;
  // Servers, server table, datablock lists and step table are shared by all databases, so they go
  // only when no entry is left.
  if (s.entries.empty()) {
    DraStvStopAllServers();
    DraStvFreeServerTable();
    DraStvUtilsFreeDatablockTables();
    DraStvFreeStepTable();
  }
  return 0;
}

int DraStvIsRegistered(const char* path, int* id) {
  const DraStvDatabaseEntry* e = stvFindPath(path);
  if (!e) return 0;
  *id = e->id;
  return 1;
}

void DraStvReleaseAllDatabases() {
  std::vector<int> ids;
  // The ids are copied first because DraStvFreeDatabase erases from the vector, which would
  // invalidate an iterator running over it.
  for (const DraStvDatabaseEntry* e : stvDb().entries) ids.push_back(e->id);
  for (int id : ids) {
    DraStvFreeDatabase(id);
    DraDataStoreDropFile(id);
  }
}

DraStvDatabaseEntry* DraStvCurrentDatabase() { return stvDb().current; }
int DraStvCurrentDatabaseId() { return stvDb().currentId; }
// Null when no database is current. The functions below test for this before they touch a table.
DraStvResultTables* DraStvCurrentResultTables() { return stvDb().current ? &stvDb().current->tables : nullptr; }
int DraStvDatabaseCount() { return static_cast<int>(stvDb().entries.size()); }

// ---- Load cases ----

int DraStvSubcaseKey(int step, int caseNumber, int analysisCode) {
  if (step <= 0) return caseNumber;
  // With step 1, case 3 and analysis code 2 the key is 3 + 10000 x 2 = 20003, so the same case
  // number under two analysis codes gives two load cases. The sum is formed in 64 bits and
  // narrowed at the end.
  return static_cast<int>(static_cast<std::int64_t>(caseNumber) + 10000LL * analysisCode);
}

int DraStvAddLoadCase(int step, int caseNumber, int analysisCode, const char* title, const char* subtitle,
                      const char* label) {
  DraStvResultTables* t = DraStvCurrentResultTables();
  if (!t) return 1;
  const int id = DraStvSubcaseKey(step, caseNumber, analysisCode);
  // The first record for an id wins; a later call with other texts changes nothing and still
  // reports 0.
  if (t->loadCases.count(id)) return 0;
  auto* r = stvAlloc<DraStvLoadCaseRecord>(1);
  if (!r) return 1;
  // All fields are assigned one by one, so the raw storage needs no clearing beforehand.
  r->id = id;
  r->analysisCode = analysisCode;
  stvCopyText(r->title, title);
  stvCopyText(r->subtitle, subtitle);
  stvCopyText(r->label, label);
  try {
    // The map takes over the record only if this succeeds. On failure it is released below, since
    // nothing else points to it.
    t->loadCases.emplace(id, r);
  } catch (const std::bad_alloc&) {
    MEM_FREE(MEM_APPL_RES, r);
    return 1;
  }
  return 0;
}

DraStvLoadCaseRecord* DraStvFindLoadCase(int id, int* analysisCode) {
  DraStvResultTables* t = DraStvCurrentResultTables();
  if (!t) return nullptr;
  const auto it = t->loadCases.find(id);
  if (it == t->loadCases.end()) {
    *analysisCode = 0;
    return nullptr;
  }
  *analysisCode = it->second->analysisCode;
  return it->second;
}

int DraStvCountLoadCases() {
  const DraStvResultTables* t = DraStvCurrentResultTables();
  return t ? static_cast<int>(t->loadCases.size()) : 0;
}

// Each array must have room for DraStvCountLoadCases entries; names are laid out 80 bytes apart
// and descriptions 256. The map is walked in ascending id order, so load case i has its name at
// names + 80 x i.
void DraStvListLoadCases(int* ids, char* names, char* descriptions, int* sequence, int* types) {
  const DraStvResultTables* t = DraStvCurrentResultTables();
  if (!t) return;
  const int shortName = DraStvTitleDescription() == 0 ? 1 : 0;
  int i = 0;
  for (const auto& [id, r] : t->loadCases) {
    // The stored texts may fill all 128 bytes without a terminator. One byte more here lets
    // snprintf end them before they are passed on as strings.
    char title[DRA_STV_TEXT + 1], subtitle[DRA_STV_TEXT + 1], label[DRA_STV_TEXT + 1];
    std::snprintf(title, sizeof title, "%.128s", r->title);
    std::snprintf(subtitle, sizeof subtitle, "%.128s", r->subtitle);
    std::snprintf(label, sizeof label, "%.128s", r->label);
    ids[i] = id;
    QryUtlsBuildLoadCaseTitle(0, 0, 0, r->analysisCode, id, title, subtitle, label, "", 0.0f, 0, shortName,
                              names + stvName * i, descriptions + stvDescription * i, &sequence[i], &types[i]);
    // Set after the title builder, which was given the same slot, so the final value is the
    // position in the list counted from 1.
    sequence[i] = i + 1;
    ++i;
  }
}

void DraStvFreeLoadCases() {
  DraStvResultTables* t = DraStvCurrentResultTables();
  if (!t) return;
  for (auto& [id, r] : t->loadCases) MEM_FREE(MEM_APPL_RES, r);
  t->loadCases.clear();
}

void DraStvDumpLoadCases() {
  StvDatabaseState& s = stvDb();
  // The handle is asked for until one is obtained and then kept for later dumps.
  if (!s.loadCaseTableDump) s.loadCaseTableDump = DraStvDebugFile(DRA_STV_DEBUG_TABLE);
  const DraStvResultTables* t = DraStvCurrentResultTables();
  if (!s.loadCaseTableDump || !t) return;
  FILE* out = s.loadCaseTableDump;
  std::fprintf(out, "Dumping Load case data \n\n");
  for (const auto& [id, r] : t->loadCases) {
    std::fprintf(out, "Native LC ID = %d\n", r->id);
    std::fprintf(out, "app_code = %d\n", r->analysisCode);
    std::fprintf(out, "title = %.40s\n", r->title);
    std::fprintf(out, "subtitle = %.40s\n", r->subtitle);
    std::fprintf(out, "label = %.40s\n", r->label);
    std::fprintf(out, "\n");
  }
  // A null argument flushes every open output stream, not just this one.
  std::fflush(nullptr);
}

// ---- Result cases ----

int DraStvResultCaseKey(int loadCaseId, int caseNumber, int designIteration) {
  if (caseNumber > 100000 || designIteration < 0) return DRA_STV_NO_ID;
  // For load case 2, case 5 and iteration 1 the key is 5 + (2 + 100) x 100000 = 10200005. Unsigned
  // arithmetic makes large values wrap instead of overflowing a signed int: load case 30000 gives
  // 3000000000, which comes back as -1294967296. Negative ids are therefore possible.
  const std::uint32_t key =
      static_cast<std::uint32_t>(caseNumber) +
      (static_cast<std::uint32_t>(loadCaseId) + 100u * static_cast<std::uint32_t>(designIteration)) * 100000u;
  return static_cast<int>(key);
}

int DraStvAddResultCase(int loadCaseId, int caseNumber, int sectionIdType, const void* sectionIdValue, int step,
                        int designIteration, int* id) {
  DraStvResultTables* t = DraStvCurrentResultTables();
  if (!t) return 1;
  *id = DraStvResultCaseKey(loadCaseId, caseNumber, designIteration);
  if (*id == DRA_STV_NO_ID) return 1;
  // An id already present keeps its first record, and the section, step and iteration passed now
  // are not stored.
  DraStvResultCaseRecord* r = stvFindResultCase(t, *id);
  if (!r) {
    r = stvAlloc<DraStvResultCaseRecord>(1);
    if (!r) return 1;
    std::memset(r, 0, sizeof *r);
    r->id = *id;
    r->loadCaseId = loadCaseId;
    r->designIteration = designIteration;
    r->step = step;
    r->sectionIdType = sectionIdType;
    // The value is read only for types 1 and 2, so the pointer does not matter for other types.
    // The union then stays zero from the memset.
    if (sectionIdType == 1) std::memcpy(&r->sectionId.i, sectionIdValue, sizeof(int));
    if (sectionIdType == 2) std::memcpy(&r->sectionId.r, sectionIdValue, sizeof(float));
    try {
      // The record must be in both containers or in neither. If the index insertion fails, the
      // vector entry is taken back before the outer handler frees the record, so no freed pointer
      // stays in the list.
      t->resultCases.push_back(r);
      try {
        t->resultCaseIndex.emplace(r->id, r);
      } catch (const std::bad_alloc&) {
        t->resultCases.pop_back();
        throw;
      }
    } catch (const std::bad_alloc&) {
      MEM_FREE(MEM_APPL_RES, r);
      return 1;
    }
  }
  // From here on DraStvDumpResultCases writes to standard output instead of the debug file.
  stvDb().resultCaseDump = stdout;
  stvDumpResultCaseRecord(stdout, r);
  return 0;
}

int DraStvAddResultCaseGlobalVar(int id, int variable, float value) {
  DraStvResultTables* t = DraStvCurrentResultTables();
  if (!t) return 0;
  DraStvResultCaseRecord* r = stvFindResultCase(t, id);
  if (!r) return 1;
  int status = 0;
  // The list head is replaced by the returned one whatever the status says, because adding an item
  // may change the head.
  r->globalVars = QryUtlsAddGlobalVar(r->globalVars, variable, value, "", &status);
  return status != 0 ? 2 : 0;
}

int DraStvGetResultCaseKeys(int id, int* loadCaseId, int* designIteration) {
  DraStvResultTables* t = DraStvCurrentResultTables();
  if (!t) return 0;
  const DraStvResultCaseRecord* r = stvFindResultCase(t, id);
  if (!r) return 1;
  *loadCaseId = r->loadCaseId;
  *designIteration = r->designIteration;
  return 0;
}

void DraStvGetResultCaseSection(int, int id, int* loadCaseId, int* sectionIdValue) {
  DraStvResultTables* t = DraStvCurrentResultTables();
  if (!t) return;
  const DraStvResultCaseRecord* r = stvFindResultCase(t, id);
  if (!r) return;
  *loadCaseId = r->loadCaseId;
  // Copies the four bytes of the union unconverted. For a real section id the caller receives the
  // float's bit pattern in an int, so 1.0 arrives as 0x3F800000, and must know the type to read
  // it.
  std::memcpy(sectionIdValue, &r->sectionId, sizeof(int));
}

// Scans all result cases. The filter has to stay the same as in DraStvListResultCases, because
// this count sizes the arrays that function fills.
int DraStvCountResultCases(int loadCaseId) {
  const DraStvResultTables* t = DraStvCurrentResultTables();
  if (!t) return 0;
  int n = 0;
  for (const DraStvResultCaseRecord* r : t->resultCases)
    if (r->loadCaseId == loadCaseId) ++n;
  return n;
}

void DraStvListResultCases(int loadCaseId, int* ids, char* names, int* status) {
  DraStvResultTables* t = DraStvCurrentResultTables();
  // Preset because DraStvFindLoadCase leaves the code alone when no database is current.
  int code = 0;
  DraStvFindLoadCase(loadCaseId, &code);
  int k = 0;
  if (t)
    for (const DraStvResultCaseRecord* r : t->resultCases) {
      if (r->loadCaseId != loadCaseId) continue;
      ids[k] = r->id;
      int builder = 0;
      QryUtlsBuildResultCaseTitle(r->globalVars, code, r->designIteration, 0, names + stvName * k, &builder);
      // Advances only for matching records, so the output is dense and keeps insertion order.
      ++k;
    }
  *status = 0;
}

// The variable list handed out still belongs to the record and is freed with it in
// DraStvFreeResultCases; the caller must not free it. Without a current database the result is 0
// and the outs are untouched.
int DraStvGetResultCase(int id, int* loadCaseId, int* sectionIdValue, DraListNode** globalVars) {
  DraStvResultTables* t = DraStvCurrentResultTables();
  if (!t) return 0;
  const DraStvResultCaseRecord* r = stvFindResultCase(t, id);
  if (!r) return 1;
  *loadCaseId = r->loadCaseId;
  std::memcpy(sectionIdValue, &r->sectionId, sizeof(int));
  *globalVars = r->globalVars;
  return 0;
}

// The label buffer is left as it was when there is no current database or no such result case, so
// the caller should preset it.
void DraStvGetResultCaseLabel(int id, char* label) {
  DraStvResultTables* t = DraStvCurrentResultTables();
  if (!t) return;
  const DraStvResultCaseRecord* r = stvFindResultCase(t, id);
  if (!r) return;
  int code = 0, status = 0;
  DraStvFindLoadCase(r->loadCaseId, &code);
  QryUtlsBuildResultCaseTitle(r->globalVars, code, 0, 0, label, &status);
}

void DraStvFreeResultCases() {
  DraStvResultTables* t = DraStvCurrentResultTables();
  if (!t) return;
  for (DraStvResultCaseRecord* r : t->resultCases) {
    // The record holds only the head of its variable list, so the list must go before the record
    // does.
    QryUtlsFreeGlobalVars(r->globalVars);
    MEM_FREE(MEM_APPL_RES, r);
  }
  t->resultCases.clear();
  // The index points to the same records as the vector. It is only cleared, as freeing through it
  // would release them twice.
  t->resultCaseIndex.clear();
}

void DraStvDumpResultCases() {
  StvDatabaseState& s = stvDb();
  FILE* out = s.resultCaseDump ? s.resultCaseDump : DraStvDebugFile(DRA_STV_DEBUG_TABLE);
  const DraStvResultTables* t = DraStvCurrentResultTables();
  if (!out || !t) return;
  std::fprintf(out, "Dumping Result Case data \n\n");
  for (const DraStvResultCaseRecord* r : t->resultCases) stvDumpResultCaseRecord(out, r);
}

// ---- Entry points ----

void DraStvGetLoadCases(int database, DraLoadCaseData* block, int* status) {
  // The selection outlasts the call: this database stays current afterwards.
  DraStvSetCurrentDatabase(database);
  const int n = DraStvCountLoadCases();
  *block = DraLoadCaseData{};
  *status = 0;
  if (n <= 0) return;
  const size_t count = static_cast<size_t>(n);
  // All pointers start null because the chain of allocations stops at the first failure, leaving
  // the later ones unset.
  int* ids = nullptr;
  int* types = nullptr;
  int* sequence = nullptr;
  char* names = nullptr;
  char* descriptions = nullptr;
  char* codeName = nullptr;
  if (!(ids = stvAlloc<int>(count)) || !(types = stvAlloc<int>(count)) || !(sequence = stvAlloc<int>(count)) ||
      !(names = stvAlloc<char>(count * stvName)) || !(descriptions = stvAlloc<char>(count * stvDescription)) ||
      !(codeName = stvAlloc<char>(stvName)))
    *status = DRA_STV_NO_MEMORY;
  if (*status == 0) {
    std::memset(codeName, 0, stvName);
    std::strcpy(codeName, "TKV.Stavrik");
    DraStvListLoadCases(ids, names, descriptions, sequence, types);
  }
  // The block is filled even after a failure, so that the free function called below finds
  // whatever was allocated. It then resets the block to empty.
  block->count = n;
  block->ids = ids;
  block->names = names;
  block->descriptions = descriptions;
  block->analysisCodeName = codeName;
  block->sequence = sequence;
  block->types = types;
  if (*status != 0) DraStvFreeLoadCaseData(block);
}

// Releases the arrays and resets the whole block, so no pointer to freed memory remains in it.
void DraStvFreeLoadCaseData(DraLoadCaseData* block) {
  MEM_FREE(MEM_APPL_RES, block->ids);
  MEM_FREE(MEM_APPL_RES, block->analysisCodeName);
  MEM_FREE(MEM_APPL_RES, block->names);
  MEM_FREE(MEM_APPL_RES, block->descriptions);
  MEM_FREE(MEM_APPL_RES, block->types);
  MEM_FREE(MEM_APPL_RES, block->sequence);
  *block = DraLoadCaseData{};
}

void DraStvDumpLoadCaseData(const DraLoadCaseData* block) {
  FILE* out = stvBlockDump();
  if (!out) return;
  stvBanner(out, " *           Dumping Load Cases                     *\n");
  std::fprintf(out, " num of loadcases : %d\n", block->count);
  std::fprintf(out, "\n");
  for (int i = 0; i < block->count; ++i) {
    std::fprintf(out, " loadcase id      : %d\n", block->ids[i]);
    std::fprintf(out, " load seq num     : %d\n", block->sequence[i]);
    // Prints at most 32 of the 80 name bytes, and below 80 of the 256 description bytes. The
    // analysis code name is one string shared by all load cases of the block.
    std::fprintf(out, " loadcase name    :%.32s\n", block->names + stvName * i);
    std::fprintf(out, " loadcase dsc     :%.80s\n", block->descriptions + stvDescription * i);
    std::fprintf(out, " anal code name   :%s\n", block->analysisCodeName);
    std::fprintf(out, "\n");
  }
  std::fflush(nullptr);
}

void DraStvGetResultCases(int database, DraResultCaseData* block, int* status) {
  DraStvSetCurrentDatabase(database);
  const int n = DraStvCountResultCases(block->loadCaseId);
  // The fields are reset one at a time because loadCaseId is the caller's input and has to
  // survive; an empty DraResultCaseData would wipe it.
  block->count = 0;
  block->ids = nullptr;
  block->names = nullptr;
  *status = 0;
  if (n <= 0) return;
  int* ids = stvAlloc<int>(static_cast<size_t>(n));
  // Names are requested only once the ids are there, so either failure leads to the same clean-up
  // below.
  char* names = ids ? stvAlloc<char>(static_cast<size_t>(n) * stvName) : nullptr;
  if (!ids || !names)
    *status = DRA_STV_NO_MEMORY;
  else
    DraStvListResultCases(block->loadCaseId, ids, names, status);
  block->count = n;
  block->ids = ids;
  block->names = names;
  if (*status != 0) DraStvFreeResultCaseData(block);
}

// Keeps loadCaseId, so the same block can be passed to DraStvGetResultCases again.
void DraStvFreeResultCaseData(DraResultCaseData* block) {
  MEM_FREE(MEM_APPL_RES, block->ids);
  MEM_FREE(MEM_APPL_RES, block->names);
  block->count = 0;
  block->ids = nullptr;
  block->names = nullptr;
}

void DraStvDumpResultCaseData(const DraResultCaseData* block) {
  FILE* out = stvBlockDump();
  if (!out) return;
  stvBanner(out, " *           Dumping Result Cases                   *\n");
  std::fprintf(out, " num of resultcases :%d\n", block->count);
  std::fprintf(out, " loadcase id        : %d\n", block->loadCaseId);
  std::fprintf(out, "\n");
  if (block->count != 0) {
    std::fprintf(out, "    ID      NAME\n");
    std::fprintf(out, "  =====     ====\n");
  }
  for (int i = 0; i < block->count; ++i) {
    std::fprintf(out, " %-10d    ", block->ids[i]);
    std::fprintf(out, "  %.32s\n", block->names + stvName * i);
  }
  std::fflush(nullptr);
}
