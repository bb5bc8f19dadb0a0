// Status mapping with separate abort and alert texts.
#include "db/pref/dbaccess.h"

#include "db/util/dbstatus.h"

int DbAccessStatus(int sqlCode, const char* sourceFile, int line, const char* abortText, const char* alertText,
                   int notFound) {
  // Stored ahead of the returns, so a success or a duplicate also replaces the previous code.
  DbLastSqlCode = sqlCode;
  if (sqlCode == 0) return 0;
  if (sqlCode == DB_SQL_DUPLICATE) return DB_STS_DUPLICATE;
  // A duplicate is negative too, so it has to be returned before this test, which would make it an
  // abort.
  const bool abort = sqlCode < 0 || (sqlCode == DB_SQL_NOT_FOUND && notFound == DB_ACCESS_NOT_FOUND_ABORTS);
  if (abort) {
    DbReportSqlError(sourceFile, line, abortText, sqlCode);
    DbSetAbortPending();
    return DB_STS_ABORT;
  }
  if (sqlCode == DB_SQL_NOT_FOUND && notFound != DB_ACCESS_NOT_FOUND_ALERTS) return notFound;
  DbReportSqlError(sourceFile, line, alertText, sqlCode);
  return 0;
}
