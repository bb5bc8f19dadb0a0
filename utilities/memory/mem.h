// Tracked memory allocator. Every block is tagged with the caller's
// application id, source file and line. With KV8_MEMORY_CHECK set, blocks
// are framed by pickets, recorded, checked and reported when left unfreed.
#pragma once

// Application ids (names used in the statistics).
enum MemApplId {
  MEM_APPL_UNKNOWN = 0,
  MEM_APPL_FORTRAN = 1,
  MEM_APPL_OTHER = 2,
  MEM_APPL_3D = 3,
  MEM_APPL_ASMDB = 4,
  MEM_APPL_BLT = 5,
  MEM_APPL_CLI = 6,
  MEM_APPL_DB = 7,
  MEM_APPL_EM = 8,
  MEM_APPL_GA = 9,
  MEM_APPL_GM = 10,
  MEM_APPL_LP = 11,
  MEM_APPL_NOODL = 12,
  MEM_APPL_POST = 13,
  MEM_APPL_RES = 14,
  MEM_APPL_SGM = 15,
  MEM_APPL_SM = 16,
  MEM_APPL_TRANS = 17,
  MEM_APPL_UIMS = 18,
  MEM_APPL_UTILS = 19,
  MEM_APPL_VFL = 20,
  MEM_APPL_VKI = 21,
  MEM_APPL_XY = 22,
  MEM_APPL_LM = 23,
  MEM_APPL_TEAM = 24,
  MEM_APPL_APP = 25,
  MEM_APPL_FEM = 26,
  MEM_APPL_LBC = 27,
  MEM_APPL_EP = 28,
  MEM_APPL_FIELD = 29
};

void* MemAlloc(int app, unsigned size, const char* file, int line);
void* MemReAlloc(int app, void* block, unsigned size, const char* file, int line);
void MemFree(int app, void* block, const char* file, int line);

// Caller-tagging forms.
#define MEM_ALLOC(app, size) MemAlloc((app), (size), __FILE__, __LINE__)
#define MEM_REALLOC(app, block, size) MemReAlloc((app), (block), (size), __FILE__, __LINE__)
#define MEM_FREE(app, block) MemFree((app), (block), __FILE__, __LINE__)

// Reads the allocator's settings from the environment; called once at start-up.
void MemInit();
// Level: 1 debug, 2 + unfreed report, 4 + check on every call; 100 is level 1
// without file names. `file` names the unfreed report (level >= 2).
void MemSetCheckLevel(int level, const char* file);
void MemHashInit();
// 1 when debugging is off, records are not ready or all pickets are intact;
// 0 after reporting the damaged blocks.
int MemCheckPickets();
void MemDebugEnd();
// 1 when nothing was reported, 0 after a report.
int MemReportUnfreed();
// Recorded blocks by application id, to `path` or standard output.
void MemPrintStats(const char* path);
int MemSetDebugMode(int mode);
int MemDebugAvailable();
void MemLayerNoteA(const char* text);
void MemLayerNoteB(const char* text);
void MemTune(int maxFast, int numFast, int grain);
int MemDebugOn();
int MemDebugOn2();
int MemNextCount();
int MemSetOomAdvice(int flag);
int MemTimeStamp();
int MemQueryFour();
int MemQueryFour2();

// Per-application statistics (kept only by malloc layers with block classes).
void MemStatsEnable();
void MemStatsDisable();
void MemStatsReset();
void MemStatsPrint();

// End of run: checks and reports the recorded blocks.
void UtlShutdown();
