// Database status convention and SQL error reports.
#include "db/util/dbstatus.h"

#include <cstdio>
#include <cstring>

#include "db/util/dbstate.h"
#include "platform/kdb/kdb.h"
#include "utilities/message/message.h"

// Turns SQL codes into the 13-million status values and keeps three pieces of process-wide state:
// the last code, the last report text and the abort flag. Access functions come in through
// DbSqlStatus or DbResultStatus; a serious code is reported and raises the flag, which the next
// commit reads to undo the unit instead of writing it.
int DbLastSqlCode = 0;

namespace {
char dbStatusErrorText[1024];
int dbStatusAbortPending = 0;
}  // namespace

// Null file and text are accepted. The message is cut to fit the buffer, and DbGetLastSqlErrorText
// hands out that same buffer, so its content changes with the next report.
void DbReportSqlError(const char* sourceFile, int line, const char* text, int sqlCode) {
  const char* file = sourceFile ? sourceFile : "";
  if (const char* slash = std::strrchr(file, '/')) file = slash + 1;
  std::snprintf(dbStatusErrorText, sizeof dbStatusErrorText,
                "Sql error : code = %d vector = [%s]; %s. Occurred in file %s at line %d", sqlCode, "",
                text ? text : "", file, line);
  UtlWriteMessage(dbStatusErrorText);
}

const char* DbGetLastSqlErrorText() { return dbStatusErrorText; }

void DbSetAbortPending() {
  if (dbSessionExists()) dbStatusAbortPending = 1;
}

int DbIsAbortPending() { return dbStatusAbortPending; }

void dbClearAbortPending() { dbStatusAbortPending = 0; }

int DbCatchReturnZero() { return 0; }

int KdbResultEqual(const KdbResult& a, const KdbResult& b) { return a.value() == b.value() ? 1 : 0; }

int KdbResultDiffer(const KdbResult& a, const KdbResult& b) { return a.value() != b.value() ? 1 : 0; }

int DbSqlStatus(int sqlCode, const char* sourceFile, int line, const char* what, int notFound) {
  DbLastSqlCode = sqlCode;
  if (sqlCode == 0) return 0;
  char text[512];
  // This must precede the test for negatives, or -803 would raise an abort. For comparison, -1 is
  // reported, sets the flag and gives 13000007, while 5 is reported but gives 0.
  if (sqlCode == DB_SQL_DUPLICATE) return DB_STS_DUPLICATE;
  if (sqlCode < 0) {
    std::snprintf(text, sizeof text, "DbAbort during %s", what ? what : "");
    DbReportSqlError(sourceFile, line, text, sqlCode);
    DbSetAbortPending();
    return DB_STS_ABORT;
  }
  if (sqlCode == DB_SQL_NOT_FOUND) return notFound;
  std::snprintf(text, sizeof text, "DbAlert during %s", what ? what : "");
  DbReportSqlError(sourceFile, line, text, sqlCode);
  return 0;
}

int DbResultStatus(const KdbResult& result, const char* sourceFile, int line, const char* what, int notFound) {
  return DbSqlStatus(result.SQLCode(), sourceFile, line, what, notFound);
}
