// Script object files (".pob") and library files (".plb") of compiled
// functions, the library search list, the script search path, input files
// and the trace settings.
#pragma once

#include <cstdint>
#include <memory>

struct SmFunction;

constexpr int SM_LIB_KIND_LIBRARY = 33;
constexpr int SM_LIB_KIND_OBJECT = 34;
constexpr int SM_LIB_REVISION = 779;
constexpr int SM_OBJ_KIND = 1111;
constexpr int SM_LIB_SLOT = 64;
constexpr int SM_LIB_MAX = 64;
constexpr int SM_FUNC_RECORD_BYTES = 148;

// Context flags.
constexpr int SM_LIB_KEEP_OPEN = 0x1;
constexpr int SM_LIB_OPENED_WRITING = 0x2;  // the open file may be written
constexpr int SM_LIB_WRITING = 0x4;
constexpr int SM_LIB_OPEN = 0x8;

struct SmLibNameTable;
// Frees a context's directory table; the table's type is the library
// layer's own.
struct SmLibNameTableFree {
  void operator()(SmLibNameTable* table) const;
};

struct SmLibrary {
  int blockEntry = -1;
  int current = -1;
  int byteCount = 0;
  int entryStart = 0;
  int freePosition = 0;
  int kind = -1;
  int directorySize = 0;
  int slotSize = SM_LIB_SLOT;
  int freeHead = 0;
  int flags = 0;
  // The directory in memory: built on first need from an open library,
  // kept across closes until the context is released.
  std::unique_ptr<SmLibNameTable, SmLibNameTableFree> names;
  char fileName[256] = {};
  int objectMode = 0;  // an object file rather than a library
  int noAppend = 0;    // an existing file is replaced rather than extended
};

// File kinds of SmAddExtension and SmFindScriptFile.
enum { SM_FILE_KVS = 1, SM_FILE_POB = 2, SM_FILE_PLB = 3, SM_FILE_TMP = 4 };

void SmAddExtension(char* name, int size, int kind);
// Modes: 1 search, 2 new, 3 search or new, 4 name only. 0, 7000038 (not
// found) or 7000037 (exists).
int SmFindScriptFile(const char* name, int mode, int exact, int kind, int size, char* result);

// Library contexts.
void SmLibInit(SmLibrary* lib, const char* fileName, int objectMode);
int SmLibOpenOrCreate(SmLibrary* lib, int directorySize, int* created);
int SmLibCreate(int directorySize, SmLibrary* lib);
int SmLibOpen(SmLibrary* lib);
int SmLibClose(SmLibrary* lib);
void SmLibRelease(SmLibrary* lib);
// Frees the name table only.
void SmLibDropNames(SmLibrary* lib);
void SmLibReleaseAll();
int SmLibRead(SmLibrary* lib, int n, void* buffer);
int SmLibWrite(SmLibrary* lib, int n, const void* buffer);
int SmLibSeekEntry(SmLibrary* lib, int index, int slot);
int SmLibCountEntries(SmLibrary* lib);
int SmLibWriteEmptySlots(SmLibrary* lib, int n);
// The next used entry after *cursor; -1 at the end. name: 64 bytes or null.
int SmLibNextEntry(SmLibrary* lib, int* cursor, char* name, int* size);
int SmLibSeekFunction(SmLibrary* lib, int index);
int SmLibFindFunction(SmLibrary* lib, const char* name);
int SmLibLookup(const char* name, SmLibrary* lib);
int SmLibBeginEntry(SmLibrary* lib, const char* name, int noReplace, char* cache, int size);
int SmLibEndEntry(SmLibrary* lib);
int SmLibDeleteEntry(SmLibrary* lib, const char* name);
int SmFuncWrite(SmLibrary* lib, const SmFunction* record);
// Reads the entry at index into *record (cells, names, bounds, data and
// code allocated); 0, or -1 after a report. SmFuncReadFree frees them.
int SmFuncRead(SmLibrary* lib, int index, int size, SmFunction* record);
void SmFuncReadFree(SmFunction* record);
int SmLibMerge(int noCheck, const char* source, const char* target);
int SmLibSort(const char* name);
// Installs the function of that name from the temporary library or else the
// first library of the search list that holds it; null when none does.
SmFunction* SmFuncLoad(const char* name);
// Writes an evicted function into the temporary library, which is created
// in the temporary directory on first need; 0, or -1 after a report
// (7000118 when it cannot be created).
int SmFuncSaveTemporary(const SmFunction* record);
// Removes the function of that name from the temporary library: 1 when it
// was there, 0 when not, -1 after 7000055 (severity 203). storedName (room
// for size characters) receives its name as compiled and hadStatics whether
// it declares STATIC variables.
int SmFuncDropTemporary(const char* name, char* storedName, int size, int* hadStatics);
// The temporary library, or null while no function was evicted.
SmLibrary* SmLibTemporary();

// The library search list.
int SmLibSearchCount();
SmLibrary* SmLibSearchEntry(int index);

// Commands.
void SmSetLibrary(const char* command, const char* arguments);
void SmSetPath(const char* command, const char* arguments);
int SmPathInsert(int position, const char* directory);
int SmPathRemove(const char* directory);
// Trace flags: 1 calls, 2 built-in calls, 4 lines, 8 exits, 16 built-in
// exits, 32 standard output, 64 timestamps, 128 standard error.
extern int SmTraceMaskBits;
inline int SmTraceMask() { return SmTraceMaskBits; }
int SmTraceSet(const char* options, char* status, int size);
// One trace line: to standard output (flag 32), else standard error
// (flag 128), else as an output line.
void SmTraceWrite(const char* text);
int SmInputFilePush(const char* name, int noError);

// Compile-into-file: the FUNCTION definitions of the source read at that
// input level go to the target instead of the function table.
int SmCompileIntoActive();
int SmCompileIntoBegin(const char* target, int objectMode, int level);
// Writes the record to the target; 0, or a code after a report.
int SmCompileIntoWrite(const SmFunction* record);
// Called when an input level ends: closes the target of that level.
void SmCompileIntoLevelEnded(int level);
