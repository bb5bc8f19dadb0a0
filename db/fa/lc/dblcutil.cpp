// Shared steps of the load-case, job and parameter-set access functions.
#include "db/fa/lc/dblcutil.h"

#include <algorithm>
#include <cstring>

#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

// Provides lookups on the current database, text copies into caller buffers and a quieter status
// mapping. The lookups return a kdbNoDatabase result when no database is current.
KdbResult dbLcLookup(InstanceHandle& h, const KeyStructure& key) {
  Db* db = Db::m_current;
  if (!db) return KdbResult(kdbNoDatabase);
  return db->lookup(h, key);
}

KdbResult dbLcControl(InstanceHandle& control) {
  Db* db = Db::m_current;
  if (!db) return KdbResult(kdbNoDatabase);
  return db->lookupByAutoId(control, 1, &ControlInfo::entity);
}

void dbLcCopy(char* out, const KdbString& text) {
  if (out) std::memcpy(out, text.c_str(), text.length() + 1);
}

void dbLcCopyCut(char* out, const KdbString& text, int width) {
  if (!out) return;
  const std::size_t n = std::min(static_cast<std::size_t>(text.length()), static_cast<std::size_t>(width));
  std::memcpy(out, text.c_str(), n);
  // For a text of width characters or more this is byte width, so out needs width + 1 bytes.
  out[n] = '\0';
}

int dbLcQuietStatus(int sqlCode, const char* sourceFile, int line, const char* abortText, int notFound) {
  // Code 5, for instance, returns 0 and stays readable in DbLastSqlCode, while 0, 100 and negative
  // codes go on to DbAccessStatus.
  if (sqlCode > 0 && sqlCode != DB_SQL_NOT_FOUND) {
    DbLastSqlCode = sqlCode;
    return 0;
  }
  return DbAccessStatus(sqlCode, sourceFile, line, abortText, "", notFound);
}
