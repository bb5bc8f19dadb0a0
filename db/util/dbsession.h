// Database session: open and version check, units of work, undo and close.
// One database is open at a time; it is the engine's current database.
#pragma once

// Open statuses besides those of dbstatus.h.
constexpr int DB_STS_FOREIGN_PLATFORM = 13000232;
constexpr int DB_STS_DETECT_ANSWER_1 = 13000233;
constexpr int DB_STS_DETECT_ANSWER_4 = 13000234;
constexpr int DB_STS_FOREIGN_REFUSED = 13000237;
constexpr int DB_STS_REFUSED = 13000239;
constexpr int DB_STS_SMALLER_WORD_SIZE = 13000274;
constexpr int DB_STS_CONVERT_BASE = 13100000;
constexpr int DB_STS_SCHEMA_STILL_OLD = 13100005;
constexpr int DB_STS_CONVERTER_MISSING = 13100008;
constexpr int DB_STS_VERSION_REFUSED = 13100009;
constexpr int DB_STS_NEEDS_CONVERSION = 13100019;
constexpr int DB_STS_PORT_MISSING = 13100017;
constexpr int DB_STS_PORT_FAILED = 13100020;

// Schema generation of the running program.
constexpr const char* DB_CURRENT_SCHEMA_VERSION = "3.9";
// Reserved CAD model name of embedded geometry.
constexpr const char* DB_EMBEDDED_MODEL_NAME = "kwelo_0731_trimbon_0125";

// ---- open ------------------------------------------------------------------
// Opens `path` (changed in place: a leading '/' before "X=" is dropped and
// the '=' becomes ':'). 0 or a status.
int DbOpenDatabase(char* path);
// Engine-level open used by DbOpenDatabase.
int DbOpenInterbase(const char* path);
int DbIsOpen();
// Bytes of the open database's page cache kept in memory (at least one system page): a program
// that goes through its pages once can keep few. 0, or 1 when no database is open.
int DbSetPageCacheBudget(long long bytes);
// The process's resident bytes the open database's page cache may fill up to: its budget grows to
// the room the rest of the process leaves (0: the budget alone). 0, or 1 when no database is open.
int DbSetPageCacheResidentTarget(long long bytes);
// Pages of the open database's page cache leave memory packed (on: 1) or as they are (0): packed,
// far fewer bytes reach the scratch file, but a page read back costs more; for a program that
// goes through its pages once. Effective while no page has left memory. 0, or 1 when no database
// is open.
int DbSetPageCachePacking(int on);
// KiB of SQLite's page cache of the open database's connection (at least 64). 0, or 1 when no
// database is open.
int DbSetSqlCacheSize(int kib);
// Copies at most len characters of the database name; 1 when none is open.
int DbNameGet(int len, char* buffer);
void DbNameSet(const char* text);
// Copies the open file's product version (at most len-1 characters, always
// terminated); 1 when no database is open.
int DbGetProductVersion(char* buffer, int len);
// Classifies a file without leaving it open: 0, 13100019, 13000233,
// 13000234 or 13000001. An open database is closed and reopened around it.
int DbCheckDatabaseKind(char* path);

// Control record accessors; return the last SQL code.
int DbGetKv8Version(char* buffer, int len);
int DbGetDbVersion(char* buffer, int len);
int DbSetKv8Version(const char* text);
int DbSetDbVersion(const char* text);
// Names of the last and the current product that used the database: at most
// len characters including the terminator; 0, or 13000009 when the control
// record cannot be read. Setting a current product that differs from the
// stored one makes the stored one the last product.
int DbGetLastProductUsingDb(char* buffer, int len);
int DbGetCurrProductUsingDb(char* buffer, int len);
int DbSetCurrProductUsingDb(const char* text);

// Running version value minus database version value ("%d r%d%c").
int dbCompareVersion(const char* running, const char* database);
// 1 when the current database's schema version is the current one.
int dbCheckSchemaVersion();
// Reads kv8Version of a closed file; 13100008 on any failure.
int dbReadFileVersion(const char* path, char* buffer, int len);
void dbReportFileInfo(const char* path);
int dbCheckOldAnalysisCodes(const char* path);

// Helper programs, found on the search path and run with the path as their
// only argument.
int dbInterbaseDetect(const char* path);
int dbRunPort(const char* path);
int dbConvertDatabase(const char* path);

// The solid-modeller tools' reset and the modeller's start registered with
// the session (DB_SESSION_TOOLS_OPEN, DB_SESSION_MODELLER_START); 0.
int dbStartModeller();
// The modeller's stop registered with the session; its answer (0 when none).
int dbStopModeller();
int memDbOpen();

int dbFindEmbeddedModel();
int DbGetEmbeddedModelId();
const char* DbGetEmbeddedModelName();
int DbGetNativeModelId();
// Whether the surface (kind 3) of a face may be replaced by its
// disassembly: 0 when it may, which this program answers for every face
// (answer 0 as well); 21011103 and 21011104 would ask the caller to leave
// it.
constexpr int DB_STS_FACE_KEEP = 21011103;
constexpr int DB_STS_FACE_KEEP_SHARED = 21011104;
int DbCanDisassembleFace(int kind, int id, int flag, int* answer);

// Engine message callback (type 0 info, 1 warning, 2 error).
void dbMessageCallback(const char* text, int type);

// ---- units of work ---------------------------------------------------------
int DbCommit();
int DbCommitRaw();
int DbStartTransactionRaw();
int dbUndo();
int DbRedo();
int DbSuspendUndoAndCommit();
int DbResumeUndoAndCommit();
int DbCountDeferredUpdate();
int DbTransactionBegin();
int DbTransactionDepth();
int DbTransactionEnd();
// 1 while a unit of work is active.
int DbTransactionActive();

// ---- close -----------------------------------------------------------------
// Commits the unit and closes the file. 0; DB_STS_ABORT when a pending
// abort undid the unit; DB_STS_COMMIT_FAILED(_POSITIVE) when the commit
// failed, after reporting it and rolling the unit back.
int dbCloseInterbase();
// The modeller's failure code, else the result of dbCloseInterbase.
int DbCloseDatabase();
int DbCompact(int mode, int* bytesRecovered);
int DbCompactAuto(int mode, int* bytesRecovered);
int DbCloseCache();
