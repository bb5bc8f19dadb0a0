// Reading parameter-set entries: one entry, or all entries of a set.
#include <cstring>

#include "db/fa/lc/dblcutil.h"
#include "db/fa/lc/dbparamset.h"
#include "db/fa/lc/dbpsetutil.h"
#include "db/fa/pp/ppstatus.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Reads parameter-set entries, either one by set id and name or a whole set into parallel arrays.
// Each row is unpacked by dbPsetRead into a DbPsetValues and handed out from there. Single reads
// mark a missing entry with type -1; set reads take the wanted number in *count and tell apart
// nothing read, fewer entries than asked and a full read. Text for script values goes through the
// hooks in scriptStrings, whose defaults accept no value until DbSetScriptStringHooks replaces
// them.
int noScriptString(SmValue*) { return 0; }
int noScriptStore(SmValue*, const char*, unsigned long) { return DB_STS_PSET_NOT_VSTRING; }

DbScriptStringHooks scriptStrings{noScriptString, noScriptStore};

constexpr const char* kPsetFetchError = "DbError during fetch - param_set";
constexpr const char* kPsetFetchAlert = "DbAlert during fetch - param_set";

void dbPsetPutScalars(const DbPsetValues& v, int i, int* types, float* reals, int* integers) {
  if (types) types[i] = v.type;
  if (reals) reals[i] = v.real;
  if (integers) integers[i] = v.integer;
}

// Copies at most `width` characters of text into a blank-filled cell,
// without terminator.
void dbPsetPutCell(char* cell, int width, const std::string& text) {
  std::memset(cell, ' ', static_cast<size_t>(width));
  std::memcpy(cell, text.data(), text.size() < static_cast<size_t>(width) ? text.size() : static_cast<size_t>(width));
}

// Where a set read puts names and texts: padded cells or caller buffers.
enum class DbPsetForm { Cells, Buffers };

// Shared body of the two array reads. The form decides which name and text pointers are used; the
// callers pass null for the other pair. *count is the wanted number on entry and is written back
// only when nothing was read, so a short read keeps the caller's figure.
int dbPsetReadSet(DbPsetForm form, int setId, int* count, char* nameCells, char** names, int* types, float* reals,
                  char* textCells, char** texts, int* integers) {
  const int asked = count ? *count : 0;
  int read = 0;
  int sql = 0;
  try {
    KdbIter<ParamSet> it;
    sql = dbPsetWalk(it, setId).SQLCode();
    // Only a negative code counts as an error here; a positive one still goes on to the loop.
    if (sql < 0) {
      int status = DB_ACCESS_STATUS(sql, kPsetFetchError, kPsetFetchAlert, 0);
      if (status != 0) return status;
    }
    while (sql >= 0 && read < asked) {
      KdbRef<ParamSet> row;
      KdbResult r = it.next(row);
      sql = r.SQLCode();
      if (!r.isOk()) break;
      DbPsetValues v;
      dbPsetRead(row, v);
      if (form == DbPsetForm::Cells) {
        if (nameCells)
          dbPsetPutCell(nameCells + static_cast<size_t>(read) * DB_PSET_NAME_CELL, DB_PSET_NAME_CELL, v.name);
        if (textCells) {
          char* cell = textCells + static_cast<size_t>(read) * DB_PSET_TEXT_CELL;
          if (v.hasText)
            dbPsetPutCell(cell, DB_PSET_TEXT_CELL, v.text);
          else
            std::memset(cell, ' ', DB_PSET_TEXT_CELL);
        }
      } else {
        if (names && names[read]) dbLcCopyCut(names[read], KdbString(v.name), DB_LC_NAME_WIDTH);
        if (texts && texts[read]) {
          // The buffer is blanked over the full DB_PSET_TEXT_CELL width, so it must be that large
          // even for an entry without text, which leaves blanks only.
          std::memset(texts[read], ' ', DB_PSET_TEXT_CELL);
          if (v.hasText) dbLcCopyCut(texts[read], KdbString(v.text), DB_LC_TEXT_WIDTH);
        }
      }
      dbPsetPutScalars(v, read, types, reals, integers);
      ++read;
    }
    if (sql < 0) {
      int status = DB_ACCESS_STATUS(sql, kPsetFetchError, kPsetFetchAlert, 0);
      if (status != 0) return status;
    }
  } catch (...) {
    // The exception is folded into sql, so rows stored before it still count below.
    sql = DbCatchReturnZero();
  }
  DbLastSqlCode = sql;
  if (read == 0) {
    if (count) *count = 0;
    return DB_STS_PSET_ENTRY_NOT_FOUND;
  }
  // Asking for 5 from a set of 3 ends here. Asking for 3 from the same set stops before the end is
  // seen and gives 0.
  if (read < asked) return DB_STS_PSET_FEWER_ENTRIES;
  if (sql > 0 && sql != DB_SQL_NOT_FOUND) return DB_ACCESS_STATUS(sql, kPsetFetchError, kPsetFetchAlert, 0);
  return 0;
}

}  // namespace

// A failed look-up sets type to -1 and text to an empty string but leaves real and integer alone.
// An entry without text does not touch the text buffer.
int DbFGetParamSetEntry(int setId, const char* name, int* type, float* real, char* text, int* integer) {
  try {
    KdbRef<ParamSet> ps;
    KdbResult r = ParamSet::lookup(ps, setId, dbLcText(name));
    if (r.isOk()) {
      DbPsetValues v;
      dbPsetRead(ps, v);
      if (type) *type = v.type;
      if (integer) *integer = v.integer;
      if (real) *real = v.real;
      if (v.hasText) dbLcCopyCut(text, KdbString(v.text), DB_LC_TEXT_WIDTH);
    } else {
      if (type) *type = -1;
      if (text) *text = '\0';
    }
    return DB_ACCESS_STATUS(r.SQLCode(), kPsetFetchError, kPsetFetchAlert, DB_STS_PSET_ENTRY_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Like DbFGetParamSetEntry, but the text goes into a script value through the hooks. The numeric
// outputs get defaults first, so they are defined even when text is no scalar string and the call
// ends without a look-up.
int DbGetParamSetEntryVstring(int setId, const char* name, int* type, float* real, SmValue* text, int* integer) {
  if (integer) *integer = -1;
  if (real) *real = 0.0f;
  if (type) *type = 0;
  if (!scriptStrings.isScalarString(text)) return DB_STS_PSET_NOT_VSTRING;
  try {
    KdbRef<ParamSet> ps;
    KdbResult r = ParamSet::lookup(ps, setId, dbLcText(name));
    if (r.isOk()) {
      DbPsetValues v;
      dbPsetRead(ps, v);
      if (type) *type = v.type;
      if (integer) *integer = v.integer;
      if (real) *real = v.real;
      const size_t len = v.hasText ? v.text.size() : 0;
      // An entry without text is stored with length 0, so the script value is still written. A
      // nonzero hook status is returned in place of the database status, after the numeric outputs
      // are set.
      if (int status = scriptStrings.store(text, v.text.c_str(), len)) return status;
    } else {
      if (type) *type = -1;
    }
    return DB_ACCESS_STATUS(r.SQLCode(), kPsetFetchError, kPsetFetchAlert, DB_STS_PSET_ENTRY_NOT_FOUND);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// A null member keeps the hook already installed, so either one can be replaced alone.
void DbSetScriptStringHooks(const DbScriptStringHooks& hooks) {
  if (hooks.isScalarString) scriptStrings.isScalarString = hooks.isScalarString;
  if (hooks.store) scriptStrings.store = hooks.store;
}

int DbGetParamSetEntries(int setId, int* count, char* names, int* types, float* reals, char* texts, int* integers) {
  return dbPsetReadSet(DbPsetForm::Cells, setId, count, names, nullptr, types, reals, texts, nullptr, integers);
}

int DbGetParamSetEntriesKvs(int setId, int* count, char** names, int* types, float* reals, char** texts,
                            int* integers) {
  return dbPsetReadSet(DbPsetForm::Buffers, setId, count, nullptr, names, types, reals, nullptr, texts, integers);
}

// Differs from the two reads above in that a short read writes the number of entries back to
// *count, and an entry without text leaves its buffer as it was.
int DbGetParamSetEntryList(int setId, int* count, char** names, int* types, float* reals, char** texts, int* integers) {
  int read = 0;
  int status = 0;
  const int asked = count ? *count : 0;
  try {
    KdbIter<ParamSet> it;
    KdbResult r = dbPsetWalk(it, setId);
    DbLastSqlCode = r.SQLCode();
    status = DbKdbResultToStatus(r);
    if (status != 0) return status;
    // Checked after the walk is opened, so a database failure is reported ahead of an empty
    // request.
    if (asked <= 0) {
      if (count) *count = 0;
      return DB_STS_PSET_ENTRY_NOT_FOUND;
    }
    while (read < asked) {
      KdbRef<ParamSet> row;
      r = it.next(row);
      DbLastSqlCode = r.SQLCode();
      status = r.value() == kdbNotFound ? DB_STS_PSET_ENTRY_NOT_FOUND : DbKdbResultToStatus(r);
      if (status != 0 || !r.isOk()) break;
      DbPsetValues v;
      dbPsetRead(row, v);
      if (names && names[read]) dbLcCopyCut(names[read], KdbString(v.name), DB_LC_NAME_WIDTH);
      if (texts && texts[read] && v.hasText) dbLcCopyCut(texts[read], KdbString(v.text), DB_LC_TEXT_WIDTH);
      dbPsetPutScalars(v, read, types, reals, integers);
      ++read;
    }
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    status = 0;
  }
  if (read == 0) {
    if (count) *count = 0;
    return DB_STS_PSET_ENTRY_NOT_FOUND;
  }
  // Rows already read outweigh a failing fetch: 2 of 5 rows followed by an error give this status
  // with *count 2, and the error's code stays in DbLastSqlCode.
  if (read < asked) {
    if (count) *count = read;
    return DB_STS_PSET_FEWER_ENTRIES;
  }
  return status;
}
