// Load cases of the merge database.
#include "db/util/dbmergelc.h"

#include <cstring>

#include "db/util/dbmerge.h"
#include "db/util/dbmergeindex.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Reads load cases from the merge database by id, by name or in a walk, and hands them out as
// plain records and arrays. Work starts with a check that the database is open, and exceptions are
// turned into a code in DbLastSqlCode. Single fetches and the walk fill the same static record, so
// a caller must copy what it needs before the next fetch. The walk has to be started with
// pdmMergeFirstLoadCase before the two next functions advance it.
Database* mlcMergeDatabase() { return static_cast<Database*>(pdmMergeDb()); }
bool mlcMergeOpen() {
  Db* db = pdmMergeDb();
  return db && db->isOpen();
}

pdmMergeLoadCaseRecord mlcLcRecord;
// One cursor serves both pdmMergeNextLoadCase and pdmMergeNextLoadCaseName, so mixing them skips
// cases in each, and a second walk cannot run beside the first.
KdbIter<LoadCase> mlcLcIter;

// Copies at most `limit` characters; terminated when shorter.
void mlcCopyLimited(char* out, size_t limit, const KdbString& text) {
  const char* s = text.c_str();
  const size_t n = std::strlen(s);
  // With a limit of 80, a text of 79 characters is copied with its terminator, while one of 80 or
  // more fills the field and has none. Readers must bound their reads by the field size.
  if (n < limit) {
    std::memcpy(out, s, n + 1);
  } else {
    std::memcpy(out, s, limit);
  }
}

void mlcFillRecord(const KdbRef<LoadCase>& lc) {
  mlcLcRecord.id = lc->id();
  mlcCopyLimited(mlcLcRecord.name, sizeof mlcLcRecord.name, lc->name());
  mlcLcRecord.type = lc->loadCaseType();
  mlcCopyLimited(mlcLcRecord.description, sizeof mlcLcRecord.description, lc->description());
  mlcLcRecord.mapVariable = lc->mapVariable();
  KdbRef<LoadCase> dynamic = lc->dynamicLoadCase();
  // 0 stands for no dynamic load case.
  mlcLcRecord.dynamicLoadCase = dynamic.isNull() ? 0 : dynamic->id();
  mlcLcRecord.scale = lc->scale();
}

template <class Lookup>
int mlcGetLoadCase(Lookup lookup, pdmMergeLoadCaseRecord** record) {
  // -1 marks the record as unfilled; it is still there at the end when the database is closed or
  // the lookup found nothing.
  mlcLcRecord.id = -1;
  int sql = 0;
  if (mlcMergeOpen()) {
    try {
      KdbRef<LoadCase> lc;
      KdbResult r = lookup(lc);
      if (r.isOk()) mlcFillRecord(lc);
      sql = r.SQLCode();
    } catch (...) {
      sql = DbCatchReturnZero();
    }
  }
  DbLastSqlCode = sql;
  // Negative codes are failures. A positive one, such as 100 for not found, goes on to the id test
  // below.
  if (sql < 0) return DB_STS_MERGE_NO_RECORD;
  *record = &mlcLcRecord;
  return mlcLcRecord.id == -1 ? PDM_MERGE_STS_NO_LOAD_CASE : 0;
}

bool mlcNextLoadCase(KdbRef<LoadCase>& lc) {
  if (!mlcMergeOpen()) return false;
  try {
    KdbResult r = mlcLcIter.next(lc);
    // The end of the walk is reported as code 100, and the cursor is emptied to let go of it.
    if (r.value() == kdbEndOfCursor) {
      mlcLcIter.empty();
      r = KdbResult(kdbNotFound, 100);
    }
    DbLastSqlCode = r.SQLCode();
    return r.SQLCode() == 0 && r.isOk();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return false;
  }
}

int mlcExtreme(bool max) {
  if (!mlcMergeOpen()) return 0;
  try {
    LoadCaseid key;
    KdbRef<LoadCase> row;
    KdbResult r = max ? LoadCase::lookupMax(key, 0, row, mlcMergeDatabase())
                      : LoadCase::lookupMin(key, 0, row, mlcMergeDatabase());
    DbLastSqlCode = r.SQLCode();
    // 0 covers an empty table, a failed lookup and, above, a closed database.
    return r.isOk() ? row->id() : 0;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}

}  // namespace

int pdmMergeCountLoadCases() {
  if (!mlcMergeOpen()) return 0;
  try {
    const int n = LoadCase::getCount(mlcMergeDatabase());
    // getCount returns no result object, so the code of an earlier call is cleared by hand.
    DbLastSqlCode = 0;
    return n;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}

int pdmMergeMinLoadCaseId() { return mlcExtreme(false); }
int pdmMergeMaxLoadCaseId() { return mlcExtreme(true); }

int pdmMergeFirstLoadCase() {
  // Emptied before the open test, so a walk left from before is dropped even when the database is
  // closed.
  mlcLcIter.empty();
  if (!mlcMergeOpen()) return DB_STS_MERGE_NO_RECORD;
  try {
    KdbResult r = LoadCase::initIterator(mlcLcIter, LoadCaseid(), 0, mlcMergeDatabase());
    DbLastSqlCode = r.SQLCode();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return DbLastSqlCode;
}

pdmMergeLoadCaseRecord* pdmMergeNextLoadCase() {
  KdbRef<LoadCase> lc;
  if (!mlcNextLoadCase(lc)) return nullptr;
  try {
    mlcFillRecord(lc);
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return &mlcLcRecord;
}

// Returns 0 with a name, 1 at the end of the walk or on a failure; DbLastSqlCode tells these apart
// when the database is open. The buffer needs room for 80 characters.
int pdmMergeNextLoadCaseName(char* name) {
  KdbRef<LoadCase> lc;
  if (!mlcNextLoadCase(lc)) return 1;
  try {
    mlcCopyLimited(name, 80, lc->name());
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return 0;
}

int pdmMergeGetLoadCase(int id, pdmMergeLoadCaseRecord** record) {
  return mlcGetLoadCase([id](KdbRef<LoadCase>& lc) { return LoadCase::lookup(lc, id, mlcMergeDatabase()); }, record);
}

int pdmMergeGetLoadCaseByName(const char* name, pdmMergeLoadCaseRecord** record) {
  return mlcGetLoadCase(
      [name](KdbRef<LoadCase>& lc) { return kdbLookupKey(lc, LoadCasename(name ? name : ""), mlcMergeDatabase()); },
      record);
}

int pdmMergeCountAssignedLoadSets(int id) {
  if (!mlcMergeOpen()) return 0;
  try {
    KdbRef<LoadCase> lc;
    // A missing load case counts as one without load sets.
    if (!LoadCase::lookup(lc, id, mlcMergeDatabase()).isOk()) return 0;
    return lc->assignedLoadSets().getCount();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}

// The caller provides the three arrays, each with room for pdmMergeCountAssignedLoadSets entries,
// as no size is passed in.
int pdmMergeGetAssignedLoadSets(int id, int* lbcIds, int* priorities, float* scales) {
  if (!mlcMergeOpen()) return 0;
  // Declared outside the try so that, after an exception, the return value still tells how many
  // entries were filled.
  int i = 0;
  try {
    KdbRef<LoadCase> lc;
    KdbResult r = LoadCase::lookup(lc, id, mlcMergeDatabase());
    if (r.isOk()) {
      KdbRefVarArray<AssignedLoadSet> sets = lc->assignedLoadSets();
      for (; i < sets.getCount(); ++i) {
        KdbRef<AssignedLoadSet> set = sets[i];
        // A null reference keeps its place as zeros, so the index stays the same across the
        // arrays.
        lbcIds[i] = set.isNull() ? 0 : set->lbc();
        priorities[i] = set.isNull() ? 0 : set->priority();
        scales[i] = set.isNull() ? 0.0f : set->loadCaseLbcScale();
      }
    }
    DbLastSqlCode = r.SQLCode();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return i;
}

int pdmMergeCountCombinedCases(int id) {
  if (!mlcMergeOpen()) return 0;
  try {
    KdbRef<LoadCase> lc;
    if (!LoadCase::lookup(lc, id, mlcMergeDatabase()).isOk()) return 0;
    return lc->combinedCases().getCount();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}

// Both arrays must hold pdmMergeCountCombinedCases entries; the return value is the number filled.
int pdmMergeGetCombinedCases(int id, int* ids, double* scales) {
  if (!mlcMergeOpen()) return 0;
  int i = 0;
  try {
    KdbRef<LoadCase> lc;
    KdbResult r = LoadCase::lookup(lc, id, mlcMergeDatabase());
    if (r.isOk()) {
      KdbRefVarArray<LoadCase> cases = lc->combinedCases();
      KdbVarArray<double> factors = lc->combinedScales();
      for (; i < cases.getCount(); ++i) {
        KdbRef<LoadCase> c = cases[i];
        ids[i] = c.isNull() ? 0 : c->id();
        // The factors are a separate array that may be shorter: with three cases and two factors
        // the third scale is 0.0.
        scales[i] = i < factors.getCount() ? factors.get(i) : 0.0;
      }
    }
    DbLastSqlCode = r.SQLCode();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return i;
}
