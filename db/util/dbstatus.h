// Database status convention: last SQL code, abort-pending flag, SQL error
// reports, and the status mapping shared by every database access function.
#pragma once

#include "db/util/dbfatal.h"

class KdbResult;

// Status codes of the database session (class 13).
constexpr int DB_STS_CANNOT_OPEN = 13000001;
constexpr int DB_STS_OLD_SCHEMA_UNREADABLE = 13000002;
constexpr int DB_STS_DUPLICATE = 13000004;
constexpr int DB_STS_ABORT = 13000007;
constexpr int DB_STS_BAD_LABEL_TYPE = 13000022;
constexpr int DB_STS_COMMIT_FAILED = 13000080;
constexpr int DB_STS_TRANSACTION_NESTED = 13000081;
constexpr int DB_STS_NO_NESTED_TRANSACTION = 13000082;
constexpr int DB_STS_COMMIT_FAILED_POSITIVE = 13000083;
constexpr int DB_STS_NOT_FOUND = 13000091;
constexpr int DB_STS_PDM_ROOT_UNREADABLE = 13000211;
constexpr int DB_STS_PDM_ROOT_NOT_FOUND = 13000212;
constexpr int DB_STS_MEM_NO_RECORD = 13000213;
// The database is locked by another process.
constexpr int DB_STS_DATABASE_BUSY = 13000280;
// The database file cannot be written.
constexpr int DB_STS_DATABASE_READ_ONLY = 13000281;

// SQL codes with a meaning of their own.
constexpr int DB_SQL_DUPLICATE = -803;
constexpr int DB_SQL_NOT_FOUND = 100;

// Process-wide SQL code of the engine result examined last.
extern int DbLastSqlCode;

// Writes "Sql error : code = %d vector = []; <text>. Occurred in file <f> at
// line <n>" through UtlWriteMessage; <f> is sourceFile after its last '/'.
void DbReportSqlError(const char* sourceFile, int line, const char* text, int sqlCode);
// The text of the last report.
const char* DbGetLastSqlErrorText();

// Marks the current unit of work for undo; no effect without a session.
void DbSetAbortPending();
// 1 while an abort is pending.
int DbIsAbortPending();
// Cleared by the undo.
void dbClearAbortPending();

// Landing routine of the access functions' exception handlers: returns 0.
int DbCatchReturnZero();

// Compare the values of two engine results: 1 when equal (differ), else 0.
int KdbResultEqual(const KdbResult& a, const KdbResult& b);
int KdbResultDiffer(const KdbResult& a, const KdbResult& b);

// Status handling of a database access function for one examined SQL code:
// stores it as DbLastSqlCode, then
//   -803            -> 13000004, nothing reported;
//   other negatives -> "DbAbort during <what>" reported, abort pending, 13000007;
//   100             -> notFound (0 when the absence counts as success);
//   other positives -> "DbAlert during <what>" reported, 0;
//   0               -> 0.
int DbSqlStatus(int sqlCode, const char* sourceFile, int line, const char* what, int notFound);
// The same for an engine result (its SQL code).
int DbResultStatus(const KdbResult& result, const char* sourceFile, int line, const char* what, int notFound);

#define DB_SQL_STATUS(code, what, notFound) DbSqlStatus((code), __FILE__, __LINE__, (what), (notFound))
#define DB_RESULT_STATUS(result, what, notFound) DbResultStatus((result), __FILE__, __LINE__, (what), (notFound))

// Handler of an access function's protected block: an engine exception is
// swallowed, the last SQL code becomes 0 and the function goes on.
#define DB_CATCH_RETURN_ZERO             \
  catch (const DbFatalError&) {          \
    throw;                               \
  }                                      \
  catch (...) {                          \
    DbLastSqlCode = DbCatchReturnZero(); \
  }
