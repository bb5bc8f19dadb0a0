// Engine calls of the database session (internal to db/util).
#pragma once

#include <string>

#include "platform/kdb/kdb_types.h"

// Opens `path` read/write as the session's database; creates the session
// object when there is none.
KdbResult dbEngineOpen(const char* path);
// 1 while the session's file is open.
bool dbEngineIsOpen();
// Deletes the session object (closing its file when open).
void dbEngineDropSession();
// Closes the session's file.
KdbResult dbEngineClose();
KdbResult dbEngineCommit();
KdbResult dbEngineRollback();
KdbResult dbEngineRedo();
// The failure (full disk, I/O error) that cost the session's transaction; ok while it holds or
// when no file is open. Once lost, nothing more of the session can be saved.
KdbResult dbEngineLostTransaction();
// Platform type of the session's file (0 when unknown).
int dbEnginePlatform();
// Platform type of a file opened read-only on a separate handle; -1 when it
// cannot be opened.
int dbEngineFilePlatform(const char* path);
std::string dbEngineSystemName();
std::string dbEngineProductVersion();
KdbResult dbEngineFileSize(long long* size);
KdbResult dbEngineGetFrag(float* ratio, long long* amount);
KdbResult dbEngineCompact(long long* recovered);
KdbResult dbEngineCloseCache();
void dbEngineRegisterCallback();

// Control record 1: read or write a text attribute. Results carry the SQL
// code; a missing record gives SQL code 100.
KdbResult dbControlGet(const char* attribute, std::string& value);
KdbResult dbControlSet(const char* attribute, const char* value);

// Read-only probes on a separate handle.
struct DbFileInfo {
  std::string productVersion, engineVersion, schemaVersion, kv8Version;
  int platform = 0;
};
// 0 when the file opened; fills what it can.
int dbEngineProbe(const char* path, DbFileInfo& info);
// Counts AnalysisCode instances and their largest id in a file opened
// read-only; -1 when the file does not open, else checkAnalysisCode's status.
int dbEngineCheckAnalysisCodes(const char* path, int& count, int& largestId);
