// Load cases of the merge database.
#include "db/merge/dbmergelc.h"

#include <cstring>

#include "db/merge/dbmerge.h"
#include "db/merge/dbmergewalk.h"
#include "db/merge/dbmergeindex.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Reads load cases from the merge database into one static record or into arrays the caller
// supplies. Fetches by id and by name share one template that takes the lookup as a callable, and
// the walk fills the same record, so each fetch or step overwrites what an earlier pointer shows.
// A walk starts with pdmMergeFirstLoadCase, and the record and name steps then advance one shared
// iterator. Engine exceptions are caught here and turned into a code in DbLastSqlCode.
pdmMergeLoadCaseRecord mlcLcRecord;
KdbIter<LoadCase> mlcLcIter;

// Copies at most `limit` characters; terminated when shorter.
void mlcCopyLimited(char* out, size_t limit, const KdbString& text) {
  const char* s = text.c_str();
  const size_t n = std::strlen(s);
  // For an 80-byte field, a text of 79 characters is copied as 80 bytes with its terminator. One
  // of 80 or more fills the field and leaves no terminator, so readers must bound the text by the
  // field size.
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
  // A load case without a dynamic load case stores 0 here.
  mlcLcRecord.dynamicLoadCase = dynamic.isNull() ? 0 : dynamic->id();
  mlcLcRecord.scale = lc->scale();
}

template <class Lookup>
int mlcGetLoadCase(Lookup lookup, pdmMergeLoadCaseRecord** record) {
  // The record is static and may still hold an earlier fetch, so the id is reset first. It stays
  // -1 when the database is closed or the lookup finds nothing, and the last line tests exactly
  // that.
  mlcLcRecord.id = -1;
  int sql = 0;
  if (DbMergeDbOpen()) {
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
  // Only a negative code counts as an engine failure. A positive one passes, and the untouched id
  // then reports the absent load case.
  if (sql < 0) return DB_STS_MERGE_NO_RECORD;
  *record = &mlcLcRecord;
  return mlcLcRecord.id == -1 ? PDM_MERGE_STS_NO_LOAD_CASE : 0;
}

}  // namespace

int pdmMergeCountLoadCases() {
  if (!DbMergeDbOpen()) return 0;
  try {
    const int n = LoadCase::getCount(DbMergeDatabase());
    DbLastSqlCode = 0;
    return n;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}

int pdmMergeMinLoadCaseId() { return DbMergeExtremeId<LoadCase, LoadCaseid>(false); }
int pdmMergeMaxLoadCaseId() { return DbMergeExtremeId<LoadCase, LoadCaseid>(true); }

int pdmMergeFirstLoadCase() {
  // The old iterator is dropped before the open check, so a failed start cannot leave the previous
  // walk running.
  mlcLcIter.empty();
  if (!DbMergeDbOpen()) return DB_STS_MERGE_NO_RECORD;
  try {
    KdbResult r = LoadCase::initIterator(mlcLcIter, LoadCaseid(), 0, DbMergeDatabase());
    DbLastSqlCode = r.SQLCode();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return DbLastSqlCode;
}

pdmMergeLoadCaseRecord* pdmMergeNextLoadCase() {
  KdbRef<LoadCase> lc;
  if (!DbMergeWalkNext(mlcLcIter, lc)) return nullptr;
  try {
    mlcFillRecord(lc);
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return &mlcLcRecord;
}

int pdmMergeNextLoadCaseName(char* name) {
  KdbRef<LoadCase> lc;
  if (!DbMergeWalkNext(mlcLcIter, lc)) return 1;
  try {
    // The caller's buffer must hold 80 bytes, and a name of 80 or more characters arrives without
    // a terminator.
    mlcCopyLimited(name, 80, lc->name());
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return 0;
}

int pdmMergeGetLoadCase(int id, pdmMergeLoadCaseRecord** record) {
  return mlcGetLoadCase([id](KdbRef<LoadCase>& lc) { return LoadCase::lookup(lc, id, DbMergeDatabase()); }, record);
}

// A null name is looked up as the empty name.
int pdmMergeGetLoadCaseByName(const char* name, pdmMergeLoadCaseRecord** record) {
  return mlcGetLoadCase(
      [name](KdbRef<LoadCase>& lc) { return kdbLookupKey(lc, LoadCasename(name ? name : ""), DbMergeDatabase()); },
      record);
}

int pdmMergeCountAssignedLoadSets(int id) {
  if (!DbMergeDbOpen()) return 0;
  try {
    KdbRef<LoadCase> lc;
    if (!LoadCase::lookup(lc, id, DbMergeDatabase()).isOk()) return 0;
    return lc->assignedLoadSets().getCount();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}

int pdmMergeGetAssignedLoadSets(int id, int* lbcIds, int* priorities, float* scales) {
  if (!DbMergeDbOpen()) return 0;
  // Declared outside the try so that a failure part way still returns how many entries were
  // written.
  int i = 0;
  try {
    KdbRef<LoadCase> lc;
    KdbResult r = LoadCase::lookup(lc, id, DbMergeDatabase());
    if (r.isOk()) {
      KdbRefVarArray<AssignedLoadSet> sets = lc->assignedLoadSets();
      for (; i < sets.getCount(); ++i) {
        KdbRef<AssignedLoadSet> set = sets[i];
        // A null reference keeps its place with zeros, so positions in the three arrays stay
        // aligned.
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
  if (!DbMergeDbOpen()) return 0;
  try {
    KdbRef<LoadCase> lc;
    if (!LoadCase::lookup(lc, id, DbMergeDatabase()).isOk()) return 0;
    return lc->combinedCases().getCount();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}

int pdmMergeGetCombinedCases(int id, int* ids, double* scales) {
  if (!DbMergeDbOpen()) return 0;
  int i = 0;
  try {
    KdbRef<LoadCase> lc;
    KdbResult r = LoadCase::lookup(lc, id, DbMergeDatabase());
    if (r.isOk()) {
      KdbRefVarArray<LoadCase> cases = lc->combinedCases();
      KdbVarArray<double> factors = lc->combinedScales();
      for (; i < cases.getCount(); ++i) {
        KdbRef<LoadCase> c = cases[i];
        ids[i] = c.isNull() ? 0 : c->id();
        // The scales may be fewer than the cases: with 3 cases and 2 scales, the third case gets
        // 0.0.
        scales[i] = i < factors.getCount() ? factors.get(i) : 0.0;
      }
    }
    DbLastSqlCode = r.SQLCode();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return i;
}
