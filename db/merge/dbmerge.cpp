// Second database for merging.
#include "db/merge/dbmerge.h"

#include <climits>
#include <cstring>
#include <string>

#include "db/util/dbheap.h"
#include "db/util/dblock.h"
#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"
#include "db/util/pdm.h"
#include "platform/kdb/kdb.h"
#include "utilities/memory/mem.h"

namespace {

// Opens a second database read-only next to the session's own and copies its saved in-memory
// tables into separate blocks. DbOpenDatabaseMerge opens and checks the file through
// mergeOpenFile, compares the schema version and then lets pdmMergeRollIn fill mergeData from the
// stored root record. The state lives in file-level variables, so there is one merge database at a
// time, and opening another closes the previous one first. The database can be open without
// rolled-in data, and mergeOpen tells the two states apart. DbCloseDatabaseMerge undoes both
// steps.
constexpr int kMergeApp = 7;

// Owned here: created in mergeOpenFile, deleted in mergeDropDb or DbCloseDatabaseMerge, so a
// pointer obtained from pdmMergeDb must not be kept past either.
Db* mergeDb = nullptr;
std::string mergeName;
// Becomes 1 after a successful roll-in. It stays 0 for a database of another version, although
// mergeDb is then open.
int mergeOpen = 0;
PdmMergeData mergeData{nullptr, 0, 0, nullptr, nullptr, nullptr};

void mergeSilentCallback(const char*, int) {}

// databaseVersion of control record 1 of a database.
KdbResult mergeReadVersion(Database* db, std::string& version) {
  InstanceHandle h;
  KdbResult r = db->lookupByAutoId(h, 1, &ControlInfo::entity);
  // A missing record that carries no SQL code is given 100, so callers that pass on just the SQL
  // code still see the miss.
  if (r.value() == kdbNotFound && r.SQLCode() == 0) return KdbResult(kdbNotFound, 100);
  if (!r.isOk()) return r;
  KdbString s;
  r = h.getValue(ControlInfo::a_databaseVersion, s);
  if (r.isOk()) version = s.str();
  return r;
}

void mergeDropDb() {
  if (!mergeDb) return;
  // Used where the status to report is already decided, so the result of the close and its
  // exceptions are dropped. The delete and the reset to null follow even when the close throws.
  try {
    if (mergeDb->isOpen()) (void)mergeDb->close();
  } catch (...) {
  }
  delete mergeDb;
  mergeDb = nullptr;
}

bool mergeStartsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// Platform rule for platform types 1 to 7; 0 or 13000232.
int mergeCheckPlatform(int type) {
  const char* sys = KdbSysUtils::get_system_name();
  if (!sys) sys = "";
  const bool osf = std::strcmp(sys, "OSF1") == 0;
  const bool windowsOrLinux = mergeStartsWith(sys, "WINNT") || std::strcmp(sys, "Linux") == 0;
  // Type 5 needs OSF1, types 6 and 7 need Linux or a name starting with WINNT, and types 1 to 4
  // need a system that is none of these. On Linux, type 6 passes while types 3 and 5 are refused.
  if (type == 5 && !osf) return DB_STS_FOREIGN_PLATFORM;
  if ((type == 6 || type == 7) && !windowsOrLinux) return DB_STS_FOREIGN_PLATFORM;
  if (type >= 1 && type <= 4 && (osf || windowsOrLinux)) return DB_STS_FOREIGN_PLATFORM;
  return 0;
}

// Replaces the status of a failed open by what dbInterbaseDetect answers for the path. An answer
// not listed here counts as a file that cannot be opened.
int mergeClassify(const char* path) {
  switch (dbInterbaseDetect(path)) {
    case 0:
      return DB_STS_MERGE_SCHEMA;
    case 1:
      return DB_STS_DETECT_ANSWER_1;
    case 4:
      return DB_STS_DETECT_ANSWER_4;
    default:
      return DB_STS_CANNOT_OPEN;
  }
}

// Steps 1 to 3 of the open; 0 or a status.
int mergeOpenFile(const char* path) {
  if (int st = DbCheckFileAccess(path)) return st;
  mergeName = path;
  // Saved before the merge Db is created and put back after the open, also when the open throws,
  // so that the session's database stays the current one.
  Db* session = Db::getCurrent();
  mergeDropDb();
  mergeDb = new Db();
  KdbSession::registerMessageCallback(mergeSilentCallback);
  KdbResult r;
  try {
    r = mergeDb->open(path, kdbModeReadOnly, false);
  } catch (...) {
    r = KdbResult(kdbOpenFailed, -1);
  }
  DbLastSqlCode = r.SQLCode();
  KdbSession::registerMessageCallback(dbMessageCallback);
  Db::m_current = session;
  if (!r.isOk()) {
    mergeDropDb();
    return DB_STS_CANNOT_OPEN;
  }
  const int type = mergeDb->getPlatformType();
  // A platform type outside 1 to 7 is accepted without a check.
  if (type >= 1 && type <= 7) {
    if (int st = mergeCheckPlatform(type)) {
      mergeDropDb();
      return st;
    }
  }
  return 0;
}

// Resetting the whole structure clears pointers and counts together, so a second call finds
// nothing to free and no page count outlives its table.
void mergeFreeData() {
  if (mergeData.pages) MEM_FREE(kMergeApp, mergeData.pages);
  if (mergeData.heaps) MEM_FREE(kMergeApp, mergeData.heaps);
  if (mergeData.relations) MEM_FREE(kMergeApp, mergeData.relations);
  if (mergeData.root) MEM_FREE(kMergeApp, mergeData.root);
  mergeData = PdmMergeData{nullptr, 0, 0, nullptr, nullptr, nullptr};
}

// Copies a cache page of the merge database into a tracked block.
int mergeCopyPage(CacheFile* cache, int32_t cachePage, char** out, int32_t* bytes) {
  *out = nullptr;
  *bytes = 0;
  const char* address = nullptr;
  // The result of getPageCurrentSize is ignored; a size it leaves untouched stays -1 and is caught
  // by the test for negative sizes.
  int size = -1;
  if (cache->addrForRead(cachePage, &address, 0) != kdfOk || !address) return DB_STS_PDM_ROOT_UNREADABLE;
  (void)cache->getPageCurrentSize(cachePage, &size);
  if (size < 0) return DB_STS_PDM_ROOT_UNREADABLE;
  // An empty page still gets a one-byte block, so that a null pointer can mean nothing but a
  // failed allocation.
  char* copy = static_cast<char*>(MEM_ALLOC(kMergeApp, static_cast<unsigned>(size > 0 ? size : 1)));
  if (!copy) return DB_STS_PDM_ROOT_UNREADABLE;
  if (size > 0) std::memcpy(copy, address, static_cast<size_t>(size));
  *out = copy;
  *bytes = size;
  return 0;
}

int32_t mergeGet32(const char*& in) {
  int32_t v;
  // The words are copied in the machine's own byte order, and memcpy makes no demand on the
  // alignment of the input.
  std::memcpy(&v, in, 4);
  in += 4;
  return v;
}

// The relation block of the root record: 43 stored descriptors (13 header
// words, 8 index descriptors each). Indexes the program has and the stored
// relation lacks are added empty; compare functions are bound from the key
// types; cursors of the writing run are not carried over.
// Whether a stored index has the program's key layout: the readers size
// their key and data buffers and read record fields by it.
bool mergeSameLayout(const BTreeIndex& stored, const BTreeIndex& program) {
  if (stored.pageStore != program.pageStore || stored.keyType != program.keyType ||
      stored.keyLength != program.keyLength || stored.dataLength != program.dataLength ||
      stored.keyFieldCount != program.keyFieldCount)
    return false;
  // Both descriptors have the same field count at this point, so one bound serves both; no more
  // than six fields are compared.
  const int fields = program.keyFieldCount < 6 ? program.keyFieldCount : 6;
  for (int k = 0; k < fields; ++k) {
    const KeyField& a = stored.keyFields[k];
    const KeyField& b = program.keyFields[k];
    if (a.type != b.type || a.count != b.count || a.size != b.size || a.offset != b.offset) return false;
  }
  return true;
}

// False when a stored index the program knows has another key layout.
bool mergeReadRelations(const char* in, Relation* out) {
  const Relation* compiled = dbRelCompiledTable();
  bool sound = true;
  for (int r = 0; r < DB_RELATION_COUNT; ++r) {
    Relation& rel = out[r];
    std::memset(static_cast<void*>(&rel), 0, sizeof rel);
    std::memcpy(static_cast<void*>(&rel), in, DB_RELATION_HEADER_BYTES);
    in += DB_RELATION_HEADER_BYTES;
    for (BTreeIndex& ix : rel.index) {
      // The input moves past the descriptor of every array slot, used or not. Stepping by
      // indexCount instead would put the next relation at a wrong offset.
      std::memcpy(static_cast<void*>(&ix), in, DB_INDEX_SAVED_BYTES);
      in += DB_INDEX_SAVED_BYTES;
    }
    if (rel.indexCount < 0 || rel.indexCount > DB_RELATION_MAX_INDEXES) rel.indexCount = 0;
    // Indexes the program does not have are never read.
    if (rel.indexCount > compiled[r].indexCount) rel.indexCount = compiled[r].indexCount;
    for (int i = 0; i < rel.indexCount; ++i) sound = sound && mergeSameLayout(rel.index[i], compiled[r].index[i]);
    // With 5 stored indexes and 7 in the program, indexes 0 to 4 are compared, 5 and 6 are copied
    // from the program without a root page, and the count becomes 7. With 8 stored and 6 known,
    // the count was already cut to 6 and nothing is added.
    for (int i = rel.indexCount; i < compiled[r].indexCount; ++i) {
      rel.index[i] = compiled[r].index[i];
      rel.index[i].rootPage = -1;
      rel.index[i].rightmostLeaf = -1;
    }
    if (rel.indexCount < compiled[r].indexCount) rel.indexCount = compiled[r].indexCount;
    for (BTreeIndex& ix : rel.index) {
      ix.compare = dbRelCompareForKeyType(ix.keyType);
      ix.cursorPage = -1;
      ix.lastInsertPage = -1;
    }
  }
  return sound;
}

// A real preference of the merge database, widened; the default when the
// database is not open or the preference cannot be read.
double mergeRealPref(int id, double fallback) {
  // Tests the database and not mergeOpen, so preferences can be read when the version check has
  // prevented the roll-in.
  if (!mergeDb || !mergeDb->isOpen()) return fallback;
  try {
    KdbRef<Preference> pref;
    KdbResult r = Preference::lookup(pref, id, static_cast<Database*>(mergeDb));
    if (r.isOk()) return static_cast<double>(pref->realPref());
    DbLastSqlCode = r.SQLCode();
  } catch (...) {
    DbLastSqlCode = 0;
  }
  return fallback;
}

}  // namespace

// ---- preferences ----------------------------------------------------------------

double pdmMergeGetTolerance() { return mergeRealPref(303, 0.0); }

double pdmMergeGetConvFactor() { return mergeRealPref(307, 1.0); }

// ---- rolled-in data ------------------------------------------------------------

PdmMergeData& pdmMergeData() { return mergeData; }

// Not null is no sign of rolled-in data; DbMergeIsOpen tells that.
Db* pdmMergeDb() { return mergeDb; }

// Builds mergeData anew: finds the root page through the PersistentMemory record, copies it,
// checks its size against the page count it states, then unpacks it in stored order. Failures
// leave the structure empty. A lookup that finds no record returns 0 with null tables, so readers
// must allow for those after a successful open.
int pdmMergeRollIn() {
  mergeFreeData();
  if (!mergeDb || !mergeDb->isOpen()) return DB_STS_PDM_ROOT_UNREADABLE;
  CacheFile* cache = mergeDb->getWriteFile();
  if (!cache) return DB_STS_PDM_ROOT_UNREADABLE;
  int32_t rootPage = 0;
  try {
    KdbRef<PersistentMemory> ref;
    KdbResult r = PersistentMemory::lookup(ref, -1, static_cast<Database*>(mergeDb));
    if (!r.isOk()) return 0;  // no in-memory data saved
    rootPage = ref->cachePage();
  } catch (...) {
    return DB_STS_PDM_ROOT_NOT_FOUND;
  }
  if (int st = mergeCopyPage(cache, rootPage, &mergeData.root, &mergeData.rootBytes)) return st;
  int32_t count = 0;
  if (mergeData.rootBytes >= 4) std::memcpy(&count, mergeData.root, 4);
  // The division keeps count * 28 + 152588 within 32 bits before pdmRootBytes is called: the
  // largest count let through is 76690394, which gives 2147483620. The last test makes sure the
  // block holds all that the unpacking below reads.
  if (count < 0 || count > (INT32_MAX - 152588) / 28 || pdmRootBytes(count) > mergeData.rootBytes) {
    mergeFreeData();
    return DB_STS_PDM_ROOT_UNREADABLE;
  }
  constexpr int32_t kHeapBytes = 2 * DB_HEAP_DESCRIPTOR_SAVED_BYTES;
  mergeData.pages = static_cast<PageTableEntry*>(
      MEM_ALLOC(kMergeApp, static_cast<unsigned>(count > 0 ? count : 1) * sizeof(PageTableEntry)));
  mergeData.heaps = static_cast<char*>(MEM_ALLOC(kMergeApp, kHeapBytes));
  mergeData.relations = static_cast<Relation*>(MEM_ALLOC(kMergeApp, DB_RELATION_COUNT * sizeof(Relation)));
  if (!mergeData.pages || !mergeData.heaps || !mergeData.relations) {
    mergeFreeData();
    return DB_STS_PDM_ROOT_UNREADABLE;
  }
  // The page entries start after two 4-byte words, the first of which is the count.
  const char* in = mergeData.root + 8;
  for (int32_t i = 0; i < count; ++i) {
    PageTableEntry& e = mergeData.pages[i];
    // An entry is seven words, 28 bytes: mapped, size, used, three that are read just to keep the
    // position, and the cache page. The first word is tested for zero and not kept as an address,
    // since the page is not mapped in this run yet.
    const int32_t mapped = mergeGet32(in);
    e.address = nullptr;
    e.size = mergeGet32(in);
    e.used = mergeGet32(in);
    (void)mergeGet32(in);
    (void)mergeGet32(in);
    e.link = 0;
    (void)mergeGet32(in);
    e.cachePage = mergeGet32(in);
    // Either word is enough: mapped 0 with used 120 gives 1, and both 0 give 0.
    e.stored = mapped || e.used ? 1 : 0;
    e.dirty = 0;
  }
  std::memcpy(mergeData.heaps, in, kHeapBytes);
  if (!mergeReadRelations(in + kHeapBytes, mergeData.relations)) {
    mergeFreeData();
    return DB_STS_PDM_ROOT_UNREADABLE;
  }
  // Set last, so the count stays 0 until the page table, heaps and relations are complete.
  mergeData.pageCount = count;
  return 0;
}

int pdmMergeRelease() {
  mergeFreeData();
  return 0;
}

// ---- open and close ---------------------------------------------------------------

int DbOpenDatabaseMerge(const char* path) {
  // A null or empty path returns before the close below, so a merge database opened earlier stays
  // as it is.
  if (!path || !*path) return DB_STS_CANNOT_OPEN;
  if (mergeDb || mergeOpen) (void)DbCloseDatabaseMerge();
  const int st = mergeOpenFile(path);
  // The platform refusal is already exact and is returned as it stands; other failures are
  // classified from the file.
  if (st == DB_STS_FOREIGN_PLATFORM) return st;
  if (st != 0) return mergeClassify(path);
  std::string version;
  KdbResult r;
  try {
    r = mergeReadVersion(mergeDb, version);
  } catch (...) {
    r = KdbResult(kdbOk, DbCatchReturnZero());
  }
  if (version.size() > 31) version.resize(31);
  // Another version leaves the merge database open and not rolled in: its
  // version and preferences stay readable until the close.
  if (version != DB_CURRENT_SCHEMA_VERSION) return DB_STS_MERGE_SCHEMA;
  // A failed roll-in is the open's status: the reader has no tables to walk.
  if (int rc = pdmMergeRollIn()) {
    mergeDropDb();
    return rc;
  }
  mergeOpen = 1;
  return 0;
}

int DbCloseDatabaseMerge() {
  // The rolled-in tables go before the database, because their pages are mapped from its cache.
  if (mergeOpen) (void)pdmMergeRelease();
  mergeOpen = 0;
  int sql = 0;
  if (mergeDb) {
    KdbResult r;
    try {
      if (mergeDb->isOpen()) r = mergeDb->close();
    } catch (...) {
      r = KdbResult(kdbOk, DbCatchReturnZero());
    }
    sql = r.SQLCode();
    delete mergeDb;
    mergeDb = nullptr;
  }
  DbLastSqlCode = sql;
  mergeName.clear();
  return sql;
}

// Works for a database that is open but not rolled in. The text stays UNKNOWN when the version
// cannot be read, and a null buffer or a length below 1 leaves the buffer untouched.
int DbGetMergeDbVersion(char* buffer, int len) {
  if (!buffer || len <= 0) return 0;
  std::string version = "UNKNOWN";
  if (mergeDb && mergeDb->isOpen()) {
    KdbResult r;
    try {
      std::string v;
      r = mergeReadVersion(mergeDb, v);
      if (r.isOk()) version = v;
    } catch (...) {
      r = KdbResult(kdbOk, DbCatchReturnZero());
    }
    DbLastSqlCode = r.SQLCode();
  }
  // At most len - 1 characters and the terminator.
  const size_t n = version.size() < static_cast<size_t>(len - 1) ? version.size() : static_cast<size_t>(len - 1);
  // UNKNOWN has 7 characters: a length of 8 takes it whole with the terminator, a length of 4
  // gives UNK.
  std::memcpy(buffer, version.data(), n);
  buffer[n] = '\0';
  return 0;
}

int DbMergeIsOpen() { return mergeOpen; }
