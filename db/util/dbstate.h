// Process-wide state of the database session (internal to db/util).
#pragma once

#include <climits>
#include <string>

class Db;

// Room for a database name: any path the system opens, and its terminating null.
#ifdef PATH_MAX
constexpr int kDbNameRoom = PATH_MAX + 1;
#else
constexpr int kDbNameRoom = 4097;
#endif

struct DbSessionState {
  Db* db = nullptr;             // session object of the open database
  char name[kDbNameRoom] = {};  // database name
  int openPhaseCounter = 0;     // 1 while the engine opens the file
  int openPhaseFlag = 0;
  int transactionActive = 1;  // a unit of work is active
  int committingMark = 0;     // DbCommit / dbUndo start the next unit
  int undoSuspended = 0;
  int transactionCounter = 0;
  int deferredUpdates = 0;
  int nestingDepth = 0;
  int embeddedModelId = 0;
  int probeQuiet = 0;  // above 0 while a read-only probe opens a file: its messages are not written
};

DbSessionState& dbState();
bool dbSessionExists();

// Helper programs (dbhelpers.cpp).
bool dbFindHelper(const char* name, std::string& found);
int dbRunHelper(const std::string& program, const char* path);
