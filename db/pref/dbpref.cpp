// Preferences of the model database and their one-entry read cache.
#include "db/pref/dbpref.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "db/pref/dbaccess.h"
#include "db/util/dbevents.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/sys/env.h"

namespace {

// The four values are those of one record, loaded together, so a later read of the same id under
// another type needs no lookup. A nonzero id vouches for all of them, which is why it is set last.
struct DbPrefCache {
  int id = 0;  // 0: empty
  int intValue = 0;
  int logicalValue = 0;
  float realValue = 0.0f;
  std::string text;
};

// The static inside the function is built on first use, so a read made while other static objects
// are still being set up finds a constructed cache.
DbPrefCache& dbPrefCache() {
  static DbPrefCache cache;
  return cache;
}

// A logical that does not fit 16 bits is stored as 1, so it stays true.
std::int16_t dbPrefLogical(int value) {
  // A plain cast would keep only the low 16 bits: 65536 would become 0 and turn true into false,
  // while here it is stored as 1.
  if (value >= INT16_MIN && value <= INT16_MAX) return static_cast<std::int16_t>(value);
  return 1;
}

// Writes the value field chosen by dataType; other types write nothing.
KdbResult dbPrefWriteValue(KdbRef<Preference>& pref, int dataType, int intValue, int logicalValue, float realValue,
                           const char* stringValue) {
  switch (dataType) {
    case DB_PREF_INT:
      return pref->set_intPref(intValue);
    case DB_PREF_LOGICAL:
      return pref->set_logPref(dbPrefLogical(logicalValue));
    case DB_PREF_REAL:
      return pref->set_realPref(realValue);
    case DB_PREF_CHAR:
      // A null string leaves the field alone and returns a default result, as an unknown type
      // does.
      return stringValue ? pref->set_charPref(stringValue) : KdbResult();
    default:
      return KdbResult();
  }
}

}  // namespace

int DbFGetPref(int id, int /*dataType*/, int* intValue, int* logicalValue, float* realValue, char* stringValue) {
  DbPrefCache& cache = dbPrefCache();
  if (id == 0) {
    // Id 0 marks the empty cache, so it cannot name a preference here; DbFSetPref makes this call
    // to drop the cached record.
    cache.id = 0;
    return 0;
  }
  if (id != cache.id) {
    // Emptied before the lookup, so a failed read or an exception cannot leave the old id next to
    // partly replaced values.
    cache.id = 0;
    try {
      KdbRef<Preference> pref;
      KdbResult r = Preference::lookup(pref, id);
      if (r.isOk()) {
        cache.intValue = pref->intPref();
        cache.logicalValue = pref->logPref();
        cache.realValue = pref->realPref();
        cache.text = pref->charPref().str();
        cache.id = id;
      }
      int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during get - preference", "DbAlert during get - preference",
                                    DB_STS_PREF_NOT_FOUND);
      // A nonzero status leaves before the output pointers are written, so the caller's variables
      // keep their contents.
      if (status != 0) return status;
    }
    DB_CATCH_RETURN_ZERO
  }
  if (intValue) *intValue = cache.intValue;
  if (logicalValue) *logicalValue = cache.logicalValue;
  if (realValue) *realValue = cache.realValue;
  // The extra byte is the terminating zero; the caller's buffer must hold the whole text plus one,
  // since no length is passed.
  if (stringValue) std::memcpy(stringValue, cache.text.c_str(), cache.text.size() + 1);
  return 0;
}

// The typed readers pass one pointer and leave the others null; the lookup behind them still fills
// the cache with all four values.
int DbFGetIntPref(int id, int* value) { return DbFGetPref(id, DB_PREF_INT, value, nullptr, nullptr, nullptr); }

int DbFGetLogicalPref(int id, int* value) { return DbFGetPref(id, DB_PREF_LOGICAL, nullptr, value, nullptr, nullptr); }

int DbFGetRealPref(int id, float* value) { return DbFGetPref(id, DB_PREF_REAL, nullptr, nullptr, value, nullptr); }

int DbFGetCharPref(int id, char* value) { return DbFGetPref(id, DB_PREF_CHAR, nullptr, nullptr, nullptr, value); }

int DbFAddPref(int id, int dataType, int intValue, int logicalValue, float realValue, const char* stringValue) {
  try {
    KdbRef<Preference> pref;
    KdbResult r = Preference::insert(pref, id);
    // Each step runs only when the one before succeeded, so r ends up with the first failure and
    // that code is mapped below. The data type is recorded here, at insertion; DbFSetPref does not
    // touch it.
    if (r.isOk()) r = pref->set_dataType(static_cast<std::int16_t>(dataType));
    if (r.isOk()) r = dbPrefWriteValue(pref, dataType, intValue, logicalValue, realValue, stringValue);
    if (r.isOk()) r = pref.update();
    int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during set - preference", "DbAlert during set - preference", 0);
    if (status != 0) return status;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// The cache is emptied before the write and whatever its outcome, so the next read goes to the
// database and cannot return the value from before the change.
int DbFSetPref(int id, int dataType, int intValue, int logicalValue, float realValue, const char* stringValue) {
  (void)DbFGetPref(0, 0, nullptr, nullptr, nullptr, nullptr);
  try {
    KdbRef<Preference> pref;
    KdbResult r = Preference::lookup(pref, id);
    if (r.isOk()) r = dbPrefWriteValue(pref, dataType, intValue, logicalValue, realValue, stringValue);
    if (r.isOk()) r = pref.update();
    int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during set - preference", "DbAlert during set - preference",
                                  DB_STS_PREF_NOT_FOUND);
    if (status != 0) return status;
  }
  DB_CATCH_RETURN_ZERO
  DbEvent event{DB_EVENT_PREFERENCE, DB_EVENT_ACTION_PREF_SET, id};
  // Reached only with status 0, and the cache was emptied before the write, so a listener that
  // reads the preference back does not get the earlier cached value.
  DbEventNotify(&event);
  return 0;
}

int DbFSetIntPref(int id, int value) { return DbFSetPref(id, DB_PREF_INT, value, 0, 0.0f, nullptr); }

int DbFSetLogicalPref(int id, int value) { return DbFSetPref(id, DB_PREF_LOGICAL, 0, value, 0.0f, nullptr); }

int DbFSetRealPref(int id, float value) { return DbFSetPref(id, DB_PREF_REAL, 0, 0, value, nullptr); }

int DbFSetCharPref(int id, const char* value) { return DbFSetPref(id, DB_PREF_CHAR, 0, 0, 0.0f, value); }

int DbFSetStringAndIntPref(int stringId, const char* stringValue, int intId, int intValue) {
  int status = DbFSetCharPref(stringId, stringValue);
  // The two preferences are updated separately: if the integer one fails, its status is returned
  // although the string has already been written.
  if (status != 0) return status;
  return DbFSetIntPref(intId, intValue);
}

namespace {

// The utilities read the database's preferences through these readers.
const bool dbPrefReadersRegistered = (UtlSetDbPrefReaders(DbFGetIntPref, DbFGetLogicalPref), true);

}  // namespace
