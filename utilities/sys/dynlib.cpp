/*
 * Loads shared libraries by name, keeps a record of each in a hash table, and offers them tables
 * of routine addresses. UtlDynLibLoad finds the file, opens it, stores the record and then runs
 * the library's SlApiInit with UtlDynLibGetServices as callback. UtlDynLibSymbol and
 * UtlDynLibUnload find the record again by the name used for loading, not by the path. The service
 * tables are static and shared by the loaded libraries; owners elsewhere add routines through
 * UtlDynLibSetService.
 */
#include "utilities/sys/dynlib.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os/os.h"
#include "utilities/hash/hash.h"
#include "utilities/io/filename.h"
#include "utilities/io/textunit.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"
#include "utilities/strings/str.h"
#include "utilities/strings/strutil.h"
#include "utilities/sys/utlcontinue.h"

namespace {

// One loaded library. The name is both hashed and compared, so it must not change while the record
// is in the table.
struct UtlDynLibRec {
  void* link;
  char name[257];
  char path[513];
  os::LibHandle handle;
};

HashTable* libTable = nullptr;

// ELF (PJW) hash of the name.
int dynLibHash(const void* item) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(static_cast<const UtlDynLibRec*>(item)->name);
  unsigned h = 0;
  for (; *p; ++p) {
    h = (h << 4) + *p;
    const unsigned g = h & 0xF0000000u;
    // Folds the top four bits back in and clears them: g = 0x10000000 flips bit 4. h therefore
    // stays below 2^28, and the next shift by 4 pushes no bit out.
    if (g) {
      h ^= static_cast<unsigned>(static_cast<int>(g) >> 24);
      h &= ~0xF0000000u;
    }
  }
  return static_cast<int>(h & 0x7FFFFFFFu);
}

int dynLibCompare(const void* a, const void* b) {
  return std::strcmp(static_cast<const UtlDynLibRec*>(a)->name, static_cast<const UtlDynLibRec*>(b)->name);
}

// One S or s anywhere in the options is enough; null options report.
bool silent(const char* options) { return options && (std::strchr(options, 'S') || std::strchr(options, 's')); }

void report(const char* options, int code, int type, const char* first, const char* second = nullptr) {
  if (silent(options)) return;
  const char* strings[2] = {first ? first : "", second ? second : ""};
  // Both strings always go: a text may name the second even when it is empty.
  MsgToFormC(code, type, 8000000, nullptr, nullptr, 2, strings);
}

UtlDynLibRec* findLib(const char* name) {
  if (!libTable || !name) return nullptr;
  UtlDynLibRec key;
  // The key is cut to 256 characters just as the stored name is, so an overlong name still finds
  // its record. Hash and comparison read the name alone, so the other fields stay unset.
  std::snprintf(key.name, sizeof key.name, "%s", name);
  return static_cast<UtlDynLibRec*>(HashFind(libTable, &key));
}

// ---- Service tables ------------------------------------------------------------

struct ServiceTable {
  // The size bounds the positions UtlDynLibSetService accepts, so it must equal the length of the
  // array behind entries.
  int type;
  int size;
  UtlServiceEntry* entries;
};

// Static storage starts as null, and an entry that is neither filled below nor registered stays
// null, as service11[0] does at first.
UtlServiceEntry service2[1], service3[11], service4[6], service6[5], service8[1], service11[55], service12[7],
    service13[4];
const ServiceTable serviceTables[] = {{2, 1, service2}, {3, 11, service3},   {4, 6, service4},   {6, 5, service6},
                                      {8, 1, service8}, {11, 55, service11}, {12, 7, service12}, {13, 4, service13}};

const ServiceTable* serviceTable(int type) {
  for (const ServiceTable& t : serviceTables)
    if (t.type == type) return &t;
  return nullptr;
}

void serviceNothing() {}
int serviceZero() { return 0; }

// The extension of a path: what follows the last "." after the last separator.
void servicePathExtension(const char* path, int size, char* buffer) {
  if (size <= 0) return;
  buffer[0] = '\0';
  if (!path) return;
  // The search for the dot starts after the last separator, so dots in directory names do not
  // count: "/lib.d/part.tar.gz" gives "gz", "/lib.d/part" an empty text.
  const char* start = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':' || *p == ']') start = p + 1;
  const char* dot = std::strrchr(start, '.');
  if (dot) std::snprintf(buffer, size, "%s", dot + 1);
}

float servicePointDistance(const float* a, const float* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// 1 when UtlFindFile finds the name with the search letter "O".
int serviceFileFound(const char* name, int size, char* result) {
  return UtlFindFile(name, "O", size, result) == 0 ? 1 : 0;
}

int serviceReadLine(int unit, int size, char* buffer, int* length) { return TextReadLine(unit, size, buffer, length); }

// Transposes a rows x columns integer matrix (row after row) into out.
void serviceTranspose(const int* in, int rows, int columns, int* out) {
  // In a 2 x 3 matrix the element at row 0, column 2 moves from index 2 to index 2 * 2 + 0 = 4.
  // The two arrays must not overlap, since elements are written while others are still to be read.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) out[static_cast<long>(c) * rows + r] = in[static_cast<long>(r) * columns + c];
}

// Drops the routine's signature. Whoever takes the entry from a table has to cast it back to
// exactly the right type; the compiler cannot check it.
template <class F>
UtlServiceEntry entry(F* f) {
  return reinterpret_cast<UtlServiceEntry>(f);
}

void fillOwnServices() {
  static bool filled = false;
  // The built-in entries are written once; a second fill would overwrite routines registered
  // since.
  if (filled) return;
  filled = true;
  for (UtlServiceEntry& e : service6) e = entry(serviceNothing);
  service11[3] = entry(MemAlloc);
  service11[4] = entry(MemReAlloc);
  service11[5] = entry(MemFree);
  service11[28] = entry(serviceZero);
  service11[31] = entry(serviceZero);
  service11[33] = entry(FileBuildName);
  service11[34] = entry(StrPathDirPart);
  service11[35] = entry(servicePathExtension);
  service11[37] = entry(servicePointDistance);
  service11[38] = entry(StrSubStrIndex);
  service11[40] = entry(StrCopyUpper);
  service11[43] = entry(TextClose);
  service11[44] = entry(UtlWriteUnitLine);
  service11[45] = entry(TextOpen);
  service11[47] = entry(serviceFileFound);
  service11[48] = entry(serviceReadLine);
  service11[49] = entry(serviceTranspose);
  service11[50] = entry(HashFind);
  service11[51] = entry(HashFindTable);
  service11[52] = entry(HashAdd);
  service11[53] = entry(UtlFindFile);
  service12[0] = service12[1] = service12[3] = service12[4] = entry(serviceNothing);
  service12[2] = entry(MsgToFormC);
  service12[5] = service12[6] = entry(serviceZero);
  service13[0] = entry(EmServiceZero1);
  service13[1] = entry(EmServiceZero2);
  service13[3] = entry(UtlContinueCheck);
}

}  // namespace

int UtlDynLibGetServices(int version, int type, UtlServiceEntry** table) {
  if (type > 13) return 2;
  const ServiceTable* t = serviceTable(type);
  if (!t) return 3;
  // The type is checked before the version, so an unknown type gives 2 or 3 whatever the version.
  // *table is left alone on these failures.
  if (type == 11 && version < 1) return 1;
  fillOwnServices();
  // Hands out the live array, not a copy: a routine registered later also appears in a table
  // fetched earlier. A null table just asks whether the type is available.
  if (table) *table = t->entries;
  return 0;
}

int UtlDynLibSetService(int type, int position, UtlServiceEntry routine) {
  const ServiceTable* t = serviceTable(type);
  if (!t || position < 0 || position >= t->size) return -1;
  // Filling comes before storing; otherwise a later first fill would put the built-in routine back
  // over this one.
  fillOwnServices();
  t->entries[position] = routine;
  return 0;
}

int UtlDynLibServiceSize(int type) {
  const ServiceTable* t = serviceTable(type);
  return t ? t->size : 0;
}

void UtlDynLibSetMode(int mode) { MsgSetFormMode(mode); }

int UtlDynLibLoad(const char* name, const char* options) {
  if (!name) name = "";
  if (!libTable) {
    libTable = HashCreate(dynLibHash, dynLibCompare, 25, HASH_INTRUSIVE, "dyn_lib_hash");
    if (!libTable) return DYNLIB_NO_TABLE;
  }
  // Loads are not counted: a repeated load changes nothing, and a single unload removes the
  // library.
  if (findLib(name)) {
    report(options, DYNLIB_ALREADY, 1, name);
    return 0;
  }
  char letters[12] = "O";
  // "O", ten option letters and the terminator fill the 12 bytes exactly. Options "S" give "OS".
  std::strncat(letters, options ? options : "", 10);
  char path[513];
  if (UtlFindFile(name, letters, sizeof path, path) != 0) {
    const std::string withSuffix = std::string(name) + os::sharedLibrarySuffix();
    if (UtlFindFile(withSuffix.c_str(), letters, sizeof path, path) != 0) {
      report(options, DYNLIB_NOT_FOUND, 4, name);
      return DYNLIB_NOT_FOUND;
    }
  }
  // A path without a directory would make the loader search its own
  // directories instead of loading the file found here.
  std::string file = path;
  // A found path "tools.so" is opened as "./tools.so".
  if (file.find('/') == std::string::npos) file = "./" + file;
  report(options, DYNLIB_LOADING, 1, path);
  std::string error;
  os::LibHandle handle = os::openLibrary(file, &error);
  if (!handle) {
    report(options, DYNLIB_LOAD_FAILED, 4, path, "");
    return DYNLIB_LOAD_FAILED;
  }
  auto* rec = static_cast<UtlDynLibRec*>(MEM_ALLOC(MEM_APPL_UTILS, sizeof(UtlDynLibRec)));
  if (!rec) {
    // No record will hold the handle, so it has to be closed here.
    os::closeLibrary(handle);
    return DYNLIB_NO_TABLE;
  }
  rec->link = nullptr;
  std::snprintf(rec->name, sizeof rec->name, "%s", name);
  std::snprintf(rec->path, sizeof rec->path, "%s", path);
  rec->handle = handle;
  // The record enters the table before SlApiInit runs, so the library can already be found by name
  // during its own start.
  if (HashAdd(libTable, rec) != 0) {
    std::printf("Error in HashAdd.\n");
    MEM_FREE(MEM_APPL_UTILS, rec);
    os::closeLibrary(handle);
    return DYNLIB_NO_TABLE;
  }
  using SlApiInitFn = int (*)(UtlServiceCallback);
  auto init = reinterpret_cast<SlApiInitFn>(os::findSymbol(handle, "SlApiInit"));
  // A library without SlApiInit counts as loaded; a nonzero result from it undoes the load.
  if (!init || init(UtlDynLibGetServices) == 0) return 0;
  // This frees rec, so the report below uses the local path.
  UtlDynLibUnload(rec->name, "");
  report(options, DYNLIB_LOAD_FAILED, 4, path);
  return DYNLIB_LOAD_FAILED;
}

// Null when the library is not loaded or routine is null. An address found here must not be used
// after the library is unloaded.
void* UtlDynLibSymbol(const char* name, const char* routine) {
  UtlDynLibRec* rec = findLib(name);
  if (!rec || !routine) return nullptr;
  return os::findSymbol(rec->handle, routine);
}

int UtlDynLibUnload(const char* name, const char* options) {
  UtlDynLibRec* rec = findLib(name);
  if (!rec) {
    report(options, DYNLIB_NOT_LOADED, 2, name);
    return DYNLIB_NOT_LOADED;
  }
  // The path is part of the record, so the report comes before the record is freed.
  report(options, DYNLIB_UNLOADING, 1, rec->path);
  os::closeLibrary(rec->handle);
  // The record leaves the table before its memory goes. UtlDynLibLoad passes rec->name as the
  // name, so the name must not be read after the free either.
  HashDelete(libTable, rec);
  MEM_FREE(MEM_APPL_UTILS, rec);
  return 0;
}
