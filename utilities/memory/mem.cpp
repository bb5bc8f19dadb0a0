/*
 * Hands out and takes back heap memory and, at check level 1 or above, frames new blocks with
 * guard bytes and records who asked for them, so that overruns and leaks can be reported. MemInit
 * reads the environment, sets the level and then builds the table of records, keyed by the address
 * the caller holds. MemAlloc, MemReAlloc and MemFree work through that table. A block that loses
 * its record before it is freed moves to a side map of retired blocks, so a later release still
 * finds where its malloc block starts. MemDebugEnd reports and closes the table; blocks made after
 * it are plain malloc ones.
 */
#include "utilities/memory/mem.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "utilities/hash/hash.h"
#include "utilities/message/message.h"
#include "utilities/strings/utltime.h"
#include "utilities/sys/env.h"

namespace {

// ---- malloc layer: the plain C run-time one ----
inline void* memLayerAlloc(size_t n) { return std::malloc(n); }
inline void* memLayerRealloc(void* p, size_t n) { return std::realloc(p, n); }
inline void memLayerFree(void* p) { std::free(p); }
inline int memLayerSetDebug(int, int) { return 0; }
constexpr bool kMemLayerKeepsClasses = false;

const char kMemPicketText[] = "012345678901234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
// The length of the picket text: 21 digits and twice 26 letters. A longer picket would make the
// copies and compares read past the text.
constexpr int kMemPicketMax = 73;
constexpr int kMemBuckets = 100003;

// ---- settings ----
int memDebug = 0;
int memReportUnfreedOn = 0;
int memCheckEvery = 0;
int memRecordNames = 1;
char memUnfreedFile[PATH_MAX] = "";  // any path the system can open
// Stays 0 until MemSetCheckLevel accepts a size or the first framed allocation settles on 16. It
// must not change while blocks are recorded, because memDamaged finds the pickets of every record
// with this one value.
int memPicket = 0;
int memLogApp = 0;
int memOomAdvice = 1;
// Cleared by MemHashInit and never set again, so the table is built at most once in a process,
// even after MemDebugEnd.
int memTablePending = 1;
// 1 only from the end of MemHashInit to MemDebugEnd. Outside that span memLookup finds nothing and
// allocations are plain.
int memRecordsReady = 0;
int memSerial = 0;
HashTable* memHash = nullptr;
long memLive = 0;  // records in the table

// Describes one framed block. `user` is the address the caller holds and the key in the table;
// `layer` is what malloc returned, one picket lower, and the address that free and realloc must be
// given.
struct MemRecord {
  MemRecord* link;
  void* user;
  int count;
  char* layer;
  unsigned size;
  int app;
  int line;
  // The name runs on past the struct: memNewRecord allocates its length on top of
  // sizeof(MemRecord), and this one byte pays for the terminator.
  char file[1];
};

// Framed blocks whose records were reported or discarded: released later
// through their layer block.
struct MemRetired {
  // How far the malloc block starts below the user address, kept here because no record is left to
  // tell it.
  int picket;
  // The caller's byte count, which bounds the copy in MemReAlloc.
  unsigned size;
};
// The map is never destroyed, so a MemFree that runs from a static destructor can still search it.
std::unordered_map<void*, MemRetired>& memRetired() {
  static auto* m = new std::unordered_map<void*, MemRetired>();
  return *m;
}

// ---- statistics ----
const char* const kMemApplNames[30] = {"Unknown", "Fortran", "Other", "3D",    "AsmDb", "Blt",  "Cli", "DB",
                                       "EM",      "GA",      "GM",    "LP",    "Noodl", "Post", "Res", "SGM",
                                       "SM",      "Trans",   "Uims",  "Utils", "VFL",   "VKI",  "XY",  "LM",
                                       "Team",    "App",     "Fem",   "LBC",   "EP",    "Field"};
struct MemStatSlot {
  double allocBytes, smallAllocs, largeAllocs, freeBytes, smallFrees, largeFrees, reallocs, inUse, maxInUse;
};
MemStatSlot memStats[30];
int memStatsOn = 0;

inline const char* memName(const char* f) { return f ? f : ""; }
inline int memP() { return memPicket > 0 ? memPicket : 16; }

// Uses only the low 32 bits of the address. Blocks that differ only above them share a bucket and
// are told apart by memCompareFn, which compares whole addresses.
int memHashFn(const void* item) {
  auto a = reinterpret_cast<uintptr_t>(static_cast<const MemRecord*>(item)->user);
  return static_cast<int32_t>(static_cast<uint32_t>(a)) % kMemBuckets;
}

int memCompareFn(const void* x, const void* y) {
  auto a = reinterpret_cast<uintptr_t>(static_cast<const MemRecord*>(x)->user);
  auto b = reinterpret_cast<uintptr_t>(static_cast<const MemRecord*>(y)->user);
  return a > b ? 1 : (a < b ? -1 : 0);
}

// Covers a level that was set without a following MemHashInit: the first call that needs the table
// builds it.
void memEnsureTable() {
  if (memDebug && memTablePending) MemHashInit();
}

MemRecord* memLookup(void* block) {
  if (!memRecordsReady || !memHash) return nullptr;
  MemRecord key{};
  key.user = block;
  return static_cast<MemRecord*>(HashFind(memHash, &key));
}

bool memLeadOk(const MemRecord* r, int p) { return std::memcmp(r->layer, kMemPicketText, p) == 0; }
// The trailing picket begins right after the caller's bytes, with no padding, so even a one-byte
// overrun changes it unless the byte written happens to match the text.
bool memTrailOk(const MemRecord* r, int p) { return std::memcmp(r->layer + p + r->size, kMemPicketText, p) == 0; }
bool memDamaged(const MemRecord* r) {
  int p = memP();
  return !memLeadOk(r, p) || !memTrailOk(r, p);
}

// For size 10 and p 16 the layer block has 42 bytes: picket at 0 to 15, data at 16 to 25, picket
// at 26 to 41.
void memWritePickets(char* layer, unsigned size, int p) {
  std::memcpy(layer, kMemPicketText, p);
  std::memcpy(layer + p + size, kMemPicketText, p);
}

MemRecord* memNewRecord(void* user, char* layer, unsigned size, int app, const char* file, int line) {
  size_t nameLen = (memRecordNames && file) ? std::strlen(file) : 0;
  // Taken from the malloc layer directly, so that making a record does not itself ask for a
  // record.
  auto* r = static_cast<MemRecord*>(memLayerAlloc(sizeof(MemRecord) + nameLen));
  if (!r) return nullptr;
  r->link = nullptr;
  r->user = user;
  r->count = MemNextCount();
  r->layer = layer;
  r->size = size;
  r->app = app;
  r->line = line;
  if (nameLen) std::memcpy(r->file, file, nameLen);
  r->file[nameLen] = '\0';
  return r;
}

void memAddRecord(MemRecord* r) {
  // A framed block without a record could not be released correctly later, so a failed record
  // allocation or table insert ends the process.
  if (!r || HashAdd(memHash, r) != 0) {
    std::fputs("Fatal error adding an entry to the memory hash table.\n\n ", stderr);
    std::abort();
  }
  ++memLive;
}

// Only unlinks the record; callers go on to read it, put it back or free it.
void memRemoveRecord(MemRecord* r) {
  HashDelete(memHash, r);
  --memLive;
}

void memReportMunged(const char* freeFile, const MemRecord* r, int freeLine) {
  std::fputs("Memory munged, pickets overwritten!\n", stderr);
  std::fputs("  Information from allocate call:\n", stderr);
  std::fprintf(stderr, "    Application number: %d\n", r->app);
  if (memRecordNames) std::fprintf(stderr, "    File Name: %s\n", r->file);
  std::fprintf(stderr, "    Line Number: %5d, Size: %5d, Address: %p, Count:%d\n\n", r->line, static_cast<int>(r->size),
               r->user, r->count);
  if (freeFile) {
    std::fputs("  Information from free call:\n", stderr);
    std::fprintf(stderr, "    File Name: %s\n", freeFile);
    std::fprintf(stderr, "    Line Number: %5d\n\n", freeLine);
  }
  // Looks for blocks whose leading picket is intact but whose trailing one is not: they were
  // written past their end, and such a write may have reached the damaged block. The damaged block
  // itself is listed when it fits that pattern.
  int p = memP();
  HashCursor cur{};
  while (auto* o = static_cast<MemRecord*>(HashNext(memHash, &cur))) {
    if (!memLeadOk(o, p) || memTrailOk(o, p)) continue;
    std::fputs("  Likely offending block allocated at:\n", stderr);
    std::fprintf(stderr, "    Application number: %d\n", o->app);
    if (memRecordNames) std::fprintf(stderr, "    File Name: %s\n", o->file);
    std::fprintf(stderr, "    Line Number: %5d, Size: %5d, Address%p, Count:%d\n\n", o->line, static_cast<int>(o->size),
                 o->user, o->count);
  }
}

// Looks the block up, reports damage and takes its record out of the table.
// Returns the record (still allocated) or null after the "not allocated" report.
MemRecord* memDropRecord(const char* file, void* block, int line) {
  MemRecord* r = memLookup(block);
  // Nothing is printed for an unknown block. The caller decides, since the block may be retired or
  // plain.
  if (!r) return nullptr;
  if (memDamaged(r)) memReportMunged(memName(file), r, line);
  memRemoveRecord(r);
  return r;
}

void memReportNotAllocated(const char* file, int line) {
  std::fputs("Memory block to be freed was not allocated with mem_alloc.\n", stderr);
  std::fprintf(stderr, "  File Name: %s Line # %d\n", memName(file), line);
}

void memOomLines() {
  if (!memOomAdvice) return;
  std::fputs("This KORVIN 3 application can not allocate additional virtual\n", stdout);
  std::fputs("memory (swap space) at this time.  You may need to expand the\n", stdout);
  std::fputs("swap area on your system and/or run fewer processes to avoid\n", stdout);
  std::fputs("this problem.  Please contact your system administrator for assistance.\n", stdout);
}

// -1 logs every application; any other value logs only the application with that number.
inline bool memLogs(int app) { return memLogApp == app || memLogApp == -1; }

// Reads the record, so it must run before the record is freed.
void memRetire(MemRecord* r) { memRetired()[r->user] = {memP(), r->size}; }

// Framed allocation (records ready).
void* memFramedAlloc(int app, unsigned size, const char* file, int line) {
  if (memPicket == 0) memPicket = 16;
  int p = memPicket;
  // Summed as size_t so that a size near the unsigned limit does not wrap. A request of 100 with
  // pickets of 16 takes 132 bytes, and the caller gets layer + 16.
  size_t total = static_cast<size_t>(size) + 2 * static_cast<size_t>(p);
  auto* layer = static_cast<char*>(memLayerAlloc(total));
  if (!layer) {
    std::fprintf(stderr, "Failure on allocating %d bytes.\n", static_cast<int>(total));
    return nullptr;
  }
  memWritePickets(layer, size, p);
  void* user = layer + p;
  memAddRecord(memNewRecord(user, layer, size, app, file, line));
  return user;
}

}  // namespace

void* MemAlloc(int app, unsigned size, const char* file, int line) {
  if (size == 0) {
    std::fprintf(stderr, "MemAlloc error, %d byte allocation from %s at line %d\n", 0, memName(file), line);
    // One byte is allocated instead, so a zero request still yields an address that can be freed.
    size = 1;
  }
  void* result;
  if (memDebug) memEnsureTable();
  // Debugging can be on while no table exists, as after MemDebugEnd; blocks are then plain.
  if (!memDebug || !memRecordsReady) {
    result = memLayerAlloc(size);
  } else {
    if (memCheckEvery) MemCheckPickets();
    result = memFramedAlloc(app, size, file, line);
    if (memLogs(app))
      std::fprintf(stderr, "MemAlloc Appl %d, %d byte alloc to %p from %s at line %d\n", app, static_cast<int>(size),
                   result, memName(file), line);
  }
  if (!result) memOomLines();
  return result;
}

// Sorts the block by its origin first: retired, unknown, recorded or plain. Each kind starts at a
// different malloc address, so a wrong branch would give realloc or free a pointer malloc never
// returned. When memory runs out, the result is null and the old block stays valid in every
// branch.
void* MemReAlloc(int app, void* block, unsigned size, const char* file, int line) {
  if (size == 0) {
    std::fprintf(stderr, "MemReAlloc error, %d byte allocation from %s at line %d\n", 0, memName(file), line);
    size = 1;
  }
  if (memDebug) memEnsureTable();
  const bool framing = memDebug && memRecordsReady;
  if (framing && memCheckEvery) MemCheckPickets();

  void* result = nullptr;
  MemRecord* old = block ? memLookup(block) : nullptr;
  auto retiredIt = (block && !old) ? memRetired().find(block) : memRetired().end();
  if (block && !old && retiredIt != memRetired().end()) {
    // A framed block whose record is gone: move its contents to a new block.
    MemRetired info = retiredIt->second;
    result = framing ? memFramedAlloc(app, size, file, line) : memLayerAlloc(size);
    if (result) {
      // Copies the smaller of the two sizes: 50 bytes when a block of 200 shrinks to 50, and 200
      // when it grows to 500.
      std::memcpy(result, block, info.size < size ? info.size : size);
      memRetired().erase(retiredIt);
      memLayerFree(static_cast<char*>(block) - info.picket);
    }
  } else if (block && !old && framing) {
    // Unknown to the allocator: report and leave the block untouched.
    memReportNotAllocated(file, line);
    // Leaves before the out-of-memory advice below, because memory did not run out.
    return nullptr;
  } else if (old && !framing) {
    // Recorded block while framing is off: continue it as a plain block.
    result = memLayerAlloc(size);
    if (result) {
      if (memDamaged(old)) memReportMunged(memName(file), old, line);
      std::memcpy(result, block, old->size < size ? old->size : size);
      memRemoveRecord(old);
      memLayerFree(old->layer);
      memLayerFree(old);
    }
  } else if (!framing) {
    result = memLayerRealloc(block, size);
  } else if (!old) {
    result = memFramedAlloc(app, size, file, line);
  } else {
    // The record leaves the table before the realloc because its key, the user address, may
    // change. `old` still points to it, so the returned pointer is not needed.
    memDropRecord(file, block, line);
    int p = memP();
    size_t total = static_cast<size_t>(size) + 2 * static_cast<size_t>(p);
    auto* layer = static_cast<char*>(memLayerRealloc(old->layer, total));
    if (!layer) {
      memAddRecord(old);  // the old block stays valid and recorded
      std::fprintf(stderr, "Failure on reallocating %d bytes.\n", static_cast<int>(total));
    } else {
      memLayerFree(old);
      // Both pickets are written anew because the trailing one moves with the size. With pickets
      // of 16, shrinking from 100 to 40 moves it from offset 116 to offset 56.
      memWritePickets(layer, size, p);
      result = layer + p;
      // The new record carries this call's application, file and line and a new count, so later
      // reports name the last reallocation and not the first allocation.
      memAddRecord(memNewRecord(result, layer, size, app, file, line));
    }
  }
  if (framing && memLogs(app))
    std::fprintf(stderr, "MemReAlloc Appl %d, %d byte alloc to %p from %s at line %d\n", app, static_cast<int>(size),
                 result, memName(file), line);
  if (!result) memOomLines();
  return result;
}

void MemFree(int app, void* block, const char* file, int line) {
  if (!block) return;
  if (memDebug) {
    memEnsureTable();
    if (memCheckEvery) MemCheckPickets();
    if (memLogs(app))
      std::fprintf(stderr, "MemFree Appl %d, free from %p from %s at line %d\n", app, block, memName(file), line);
  }
  // Looked up even when debugging is off, since a block framed earlier must be released through
  // its layer address.
  if (MemRecord* r = memDropRecord(file, block, line)) {
    memLayerFree(r->layer);
    memLayerFree(r);
    return;
  }
  auto& retired = memRetired();
  if (!retired.empty()) {
    auto it = retired.find(block);
    if (it != retired.end()) {
      memLayerFree(static_cast<char*>(block) - it->second.picket);
      retired.erase(it);
      return;
    }
  }
  if (memDebug && memRecordsReady) {
    // Freed twice or never allocated here: releasing it could corrupt the heap.
    memReportNotAllocated(file, line);
    return;
  }
  memLayerFree(block);
}

void MemInit() {
  char buf[81];
  int mode = UtlGetEnv("KV8_MALLOC_DEBUG", sizeof buf, buf) == 0 ? std::atoi(buf) : 0;
  MemSetDebugMode(mode);
  if (UtlGetEnv("KV8_MEMORY_STATS", sizeof buf, buf) == 0 && std::atoi(buf) != 0) MemStatsEnable();
  if (UtlGetEnv("KV8_MALLOC_MAXFAST", sizeof buf, buf) == 0) {
    int maxFast = std::atoi(buf);
    int numFast = UtlGetEnv("KV8_MALLOC_NUMFAST", sizeof buf, buf) == 0 ? std::atoi(buf) : -1;
    int grain = UtlGetEnv("KV8_MALLOC_GRAIN", sizeof buf, buf) == 0 ? std::atoi(buf) : -1;
    MemTune(maxFast, numFast, grain);
  }
  int level = 0;
  // A level, or the name of the unfreed report's file; one character more than a path may
  // have, so that a longer name is not cut to another file's.
  char check[PATH_MAX + 1];
  const char* file = "";
  if (UtlGetEnv("KV8_MEMORY_CHECK", sizeof check, check) == 0) {
    // isspace and isdigit are undefined for negative values, which a plain char may hold for a
    // non-ASCII file name.
    unsigned char c0 = static_cast<unsigned char>(check[0]);
    if (!std::isspace(c0) && !std::isdigit(c0)) {
      // Level 3 turns on records and the unfreed report, but not the check of all pickets on every
      // call, which starts at 4.
      level = 3;
      file = check;
    } else {
      level = std::atoi(check);
    }
  }
  // The level must come first: MemHashInit does nothing while memDebug is 0.
  MemSetCheckLevel(level, file);
  MemHashInit();
}

void MemSetCheckLevel(int level, const char* file) {
  char buf[81];
  if (UtlGetEnv("KV8_MEMORY_PICKETSIZE", sizeof buf, buf) == 0) {
    int p = std::atoi(buf);
    // Only sizes the picket text covers; never while framed blocks are live.
    if (p >= 1 && p <= kMemPicketMax && memLive == 0 && memRetired().empty()) memPicket = p;
  }
  if (UtlGetEnv("KV8_MEMORY_APPLLOG", sizeof buf, buf) == 0) memLogApp = std::atoi(buf);
  if (level == 100) {
    // Level 100 works as level 1 with no file names in the records. Nothing turns the names on
    // again, so a later call with another level leaves them off.
    memRecordNames = 0;
    level = 1;
  }
  memDebug = level >= 1;
  memReportUnfreedOn = level >= 2;
  memCheckEvery = level >= 4;
  // A name that does not fit is dropped rather than cut, and the report then goes to stdout.
  if (level >= 2 && file && *file && std::strlen(file) < sizeof memUnfreedFile)
    std::strcpy(memUnfreedFile, file);
  else
    memUnfreedFile[0] = '\0';
}

void MemHashInit() {
  if (!memDebug || !memTablePending) return;
  // Cleared before HashCreate, so an allocation through MemAlloc during the creation would not
  // enter here again. With memRecordsReady still 0 it would get a plain block.
  memTablePending = 0;
  memHash = HashCreate(memHashFn, memCompareFn, kMemBuckets, HASH_INTRUSIVE, "mem_hash");
  if (!memHash) {
    std::fputs("Fatal error initializing the memory hash table.\n", stderr);
    std::abort();
  }
  memSerial = 0;
  memRecordsReady = 1;
}

// Returns 1 when every picket is intact or there is nothing to check, and 0 when damage was
// reported. It walks all live blocks, so at level 4 the cost of each allocation and release grows
// with their number.
int MemCheckPickets() {
  memEnsureTable();
  if (!memDebug || !memRecordsReady) return 1;
  int ok = 1;
  HashCursor cur{};
  while (auto* r = static_cast<MemRecord*>(HashNext(memHash, &cur))) {
    if (memDamaged(r)) {
      memReportMunged(nullptr, r, 0);
      ok = 0;
    }
  }
  return ok;
}

// Returns 0 when unfreed blocks were reported and 1 otherwise. The blocks themselves are not
// freed: each is retired, so its owner may still use, resize or free it, and a second report does
// not list it again.
int MemReportUnfreed() {
  memEnsureTable();
  if (!memRecordsReady || memLive == 0 || !memReportUnfreedOn) return 1;
  // If the file cannot be opened, the report falls back to stdout.
  FILE* f = memUnfreedFile[0] ? std::fopen(memUnfreedFile, "w") : nullptr;
  if (f) std::printf("Unfreed memory messages written to file %s\n", memUnfreedFile);
  FILE* out = f ? f : stdout;
  std::fputs("Unfreed memory found:\n", out);
  HashCursor cur{};
  while (auto* r = static_cast<MemRecord*>(HashNext(memHash, &cur))) {
    std::fprintf(out, "Application number: %d\n", r->app);
    if (memRecordNames) std::fprintf(out, "File Name: %s\n", r->file);
    std::fprintf(out, "Line Number: %5d, Size: %5d, Address:%p, Count:%d\n\n", r->line, static_cast<int>(r->size),
                 r->user, r->count);
    // The record is unlinked, then retired, then freed, as the first two steps still read it. The
    // loop relies on HashNext being able to go on after the record it just returned is gone.
    memRemoveRecord(r);
    memRetire(r);
    memLayerFree(r);
  }
  if (f)
    std::fclose(f);
  else
    std::fflush(stdout);
  return 0;
}

void MemDebugEnd() {
  if (!memDebug) return;
  // Runs while the records still exist, since the pickets cannot be found without them.
  MemCheckPickets();
  MemReportUnfreed();
  if (memHash) {
    // Records left (no unfreed report): their blocks stay releasable.
    HashCursor cur{};
    while (auto* r = static_cast<MemRecord*>(HashNext(memHash, &cur))) {
      memRemoveRecord(r);
      memRetire(r);
      memLayerFree(r);
    }
    HashDestroy(memHash);
    memHash = nullptr;
  }
  // From here on MemAlloc makes plain blocks, while MemFree still releases framed ones through the
  // retired map.
  memRecordsReady = 0;
}

// Prints totals over the live records, then the same figures per application, walking the whole
// table once for each group.
void MemPrintStats(const char* path) {
  memEnsureTable();
  if (!memDebug || !memRecordsReady) return;
  FILE* f = (path && *path) ? std::fopen(path, "w") : nullptr;
  FILE* out = f ? f : stdout;
  int total = 0, small = 0, bytes = 0;
  HashCursor cur{};
  while (auto* r = static_cast<MemRecord*>(HashNext(memHash, &cur))) {
    ++total;
    if (r->size < 100) ++small;
    bytes += static_cast<int>(r->size);
  }
  std::fprintf(out, "\nTotal # of allocations is %d\n", total);
  std::fprintf(out, "  # of allocs smaller than 100 bytes is %d\n", small);
  std::fprintf(out, "  Total # of bytes allocated is %d\n", bytes);
  char buf[81];
  const bool perBlock = UtlGetEnv("KV8_MEMSTAT_DEBUG", sizeof buf, buf) == 0 && memRecordNames;
  // Groups 1 to 30 match the application number; pass 31 gathers the rest, such as application 0.
  // Empty groups print nothing.
  for (int n = 1; n <= 31; ++n) {
    int gTotal = 0, gSmall = 0, gBytes = 0;
    HashCursor c{};
    while (auto* r = static_cast<MemRecord*>(HashNext(memHash, &c))) {
      bool in = n <= 30 ? r->app == n : (r->app < 1 || r->app > 30);
      if (!in) continue;
      ++gTotal;
      if (r->size < 100) ++gSmall;
      gBytes += static_cast<int>(r->size);
      if (perBlock) std::fprintf(out, "   Func: %s Line %d Size %d\n", r->file, r->line, static_cast<int>(r->size));
    }
    if (gTotal == 0) continue;
    if (n <= 30)
      std::fprintf(out, "For Application number %d\n", n);
    else
      std::fprintf(out, "For Application numbers < %d or > %d\n", 1, 30);
    std::fprintf(out, "  Total # of allocations is %d\n", gTotal);
    std::fprintf(out, "  # of allocs smaller than 100 bytes is %d\n", gSmall);
    std::fprintf(out, "  Total # of bytes allocated is %d\n", gBytes);
  }
  std::fputs("\n", out);
  if (f)
    std::fclose(f);
  else
    std::fflush(stdout);
}

// This layer's memLayerSetDebug returns 0, so the answer is 0 for any mode.
int MemSetDebugMode(int mode) { return memLayerSetDebug(1, mode == 2) != 0 ? 2 : 0; }
int MemDebugAvailable() { return 1; }
void MemLayerNoteA(const char*) {}
void MemLayerNoteB(const char*) {}
void MemTune(int, int, int) {}
int MemDebugOn() { return memDebug; }
int MemDebugOn2() { return memDebug; }
// Counts from 1 after MemHashInit resets it. Every new record takes a number, those of
// reallocations included, so the count in a report gives the order of the calls.
int MemNextCount() { return ++memSerial; }

// Returns the former setting so that a caller can silence the advice for a while and then restore
// it.
int MemSetOomAdvice(int flag) {
  int prev = memOomAdvice;
  memOomAdvice = flag;
  return prev;
}

int MemTimeStamp() { return UtlTimeOfDayMs(); }
int MemQueryFour() { return 4; }
int MemQueryFour2() { return 4; }

void MemStatsEnable() {
  if (kMemLayerKeepsClasses) memStatsOn = 1;
}
void MemStatsDisable() { memStatsOn = 0; }
void MemStatsReset() { std::memset(memStats, 0, sizeof memStats); }

void MemStatsPrint() {
  std::printf("%-8s %14s %10s %10s %14s %10s %10s %10s %14s %14s\n", "Appl", "Allocated", "Small", "Large", "Freed",
              "SmallFree", "LargeFree", "Realloc", "InUse", "MaxInUse");
  for (int i = 0; i < 30; ++i) {
    const MemStatSlot& s = memStats[i];
    std::printf("%-8s %14.0f %10.0f %10.0f %14.0f %10.0f %10.0f %10.0f %14.0f %14.0f\n", kMemApplNames[i], s.allocBytes,
                s.smallAllocs, s.largeAllocs, s.freeBytes, s.smallFrees, s.largeFrees, s.reallocs, s.inUse, s.maxInUse);
  }
  std::fflush(stdout);
}

// The message buffer and files go first, so that whatever they release through MemFree is not
// listed as unfreed by MemDebugEnd.
void UtlShutdown() {
  MsgFreeBuffer();
  MsgCloseFiles();
  MemDebugEnd();
}
