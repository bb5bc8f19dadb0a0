// Load cases of the merge database.
#include "db/util/dbmergelc.h"

#include <cstring>

#include "db/util/dbmerge.h"
#include "db/util/dbmergeindex.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

Database* mergeDatabase() { return static_cast<Database*>(pdmMergeDb()); }
bool mergeOpen() {
  Db* db = pdmMergeDb();
  return db && db->isOpen();
}

pdmMergeLoadCaseRecord lcRecord;
KdbIter<LoadCase> lcIter;

// Copies at most `limit` characters; terminated when shorter.
void copyLimited(char* out, size_t limit, const KdbString& text) {
  const char* s = text.c_str();
  const size_t n = std::strlen(s);
  if (n < limit) {
    std::memcpy(out, s, n + 1);
  } else {
    std::memcpy(out, s, limit);
  }
}

void fillRecord(const KdbRef<LoadCase>& lc) {
  lcRecord.id = lc->id();
  copyLimited(lcRecord.name, sizeof lcRecord.name, lc->name());
  lcRecord.type = lc->loadCaseType();
  copyLimited(lcRecord.description, sizeof lcRecord.description, lc->description());
  lcRecord.mapVariable = lc->mapVariable();
  KdbRef<LoadCase> dynamic = lc->dynamicLoadCase();
  lcRecord.dynamicLoadCase = dynamic.isNull() ? 0 : dynamic->id();
  lcRecord.scale = lc->scale();
}

template <class Lookup>
int getLoadCase(Lookup lookup, pdmMergeLoadCaseRecord** record) {
  lcRecord.id = -1;
  int sql = 0;
  if (mergeOpen()) {
    try {
      KdbRef<LoadCase> lc;
      KdbResult r = lookup(lc);
      if (r.isOk()) fillRecord(lc);
      sql = r.SQLCode();
    } catch (...) {
      sql = DbCatchReturnZero();
    }
  }
  DbLastSqlCode = sql;
  if (sql < 0) return DB_STS_MERGE_NO_RECORD;
  *record = &lcRecord;
  return lcRecord.id == -1 ? PDM_MERGE_STS_NO_LOAD_CASE : 0;
}

bool nextLoadCase(KdbRef<LoadCase>& lc) {
  if (!mergeOpen()) return false;
  try {
    KdbResult r = lcIter.next(lc);
    if (r.value() == kdbEndOfCursor) {
      lcIter.empty();
      r = KdbResult(kdbNotFound, 100);
    }
    DbLastSqlCode = r.SQLCode();
    return r.SQLCode() == 0 && r.isOk();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return false;
  }
}

int extreme(bool max) {
  if (!mergeOpen()) return 0;
  try {
    LoadCaseid key;
    KdbRef<LoadCase> row;
    KdbResult r =
        max ? LoadCase::lookupMax(key, 0, row, mergeDatabase()) : LoadCase::lookupMin(key, 0, row, mergeDatabase());
    DbLastSqlCode = r.SQLCode();
    return r.isOk() ? row->id() : 0;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}

}  // namespace

int pdmMergeCountLoadCases() {
  if (!mergeOpen()) return 0;
  try {
    const int n = LoadCase::getCount(mergeDatabase());
    DbLastSqlCode = 0;
    return n;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}

int pdmMergeMinLoadCaseId() { return extreme(false); }
int pdmMergeMaxLoadCaseId() { return extreme(true); }

int pdmMergeFirstLoadCase() {
  lcIter.empty();
  if (!mergeOpen()) return DB_STS_MERGE_NO_RECORD;
  try {
    KdbResult r = LoadCase::initIterator(lcIter, LoadCaseid(), 0, mergeDatabase());
    DbLastSqlCode = r.SQLCode();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return DbLastSqlCode;
}

pdmMergeLoadCaseRecord* pdmMergeNextLoadCase() {
  KdbRef<LoadCase> lc;
  if (!nextLoadCase(lc)) return nullptr;
  try {
    fillRecord(lc);
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return &lcRecord;
}

int pdmMergeNextLoadCaseName(char* name) {
  KdbRef<LoadCase> lc;
  if (!nextLoadCase(lc)) return 1;
  try {
    copyLimited(name, 80, lc->name());
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return 0;
}

int pdmMergeGetLoadCase(int id, pdmMergeLoadCaseRecord** record) {
  return getLoadCase([id](KdbRef<LoadCase>& lc) { return LoadCase::lookup(lc, id, mergeDatabase()); }, record);
}

int pdmMergeGetLoadCaseByName(const char* name, pdmMergeLoadCaseRecord** record) {
  return getLoadCase(
      [name](KdbRef<LoadCase>& lc) { return kdbLookupKey(lc, LoadCasename(name ? name : ""), mergeDatabase()); },
      record);
}

int pdmMergeCountAssignedLoadSets(int id) {
  if (!mergeOpen()) return 0;
  try {
    KdbRef<LoadCase> lc;
    if (!LoadCase::lookup(lc, id, mergeDatabase()).isOk()) return 0;
    return lc->assignedLoadSets().getCount();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}

int pdmMergeGetAssignedLoadSets(int id, int* lbcIds, int* priorities, float* scales) {
  if (!mergeOpen()) return 0;
  int i = 0;
  try {
    KdbRef<LoadCase> lc;
    KdbResult r = LoadCase::lookup(lc, id, mergeDatabase());
    if (r.isOk()) {
      KdbRefVarArray<AssignedLoadSet> sets = lc->assignedLoadSets();
      for (; i < sets.getCount(); ++i) {
        KdbRef<AssignedLoadSet> set = sets[i];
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
  if (!mergeOpen()) return 0;
  try {
    KdbRef<LoadCase> lc;
    if (!LoadCase::lookup(lc, id, mergeDatabase()).isOk()) return 0;
    return lc->combinedCases().getCount();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}

int pdmMergeGetCombinedCases(int id, int* ids, double* scales) {
  if (!mergeOpen()) return 0;
  int i = 0;
  try {
    KdbRef<LoadCase> lc;
    KdbResult r = LoadCase::lookup(lc, id, mergeDatabase());
    if (r.isOk()) {
      KdbRefVarArray<LoadCase> cases = lc->combinedCases();
      KdbVarArray<double> factors = lc->combinedScales();
      for (; i < cases.getCount(); ++i) {
        KdbRef<LoadCase> c = cases[i];
        ids[i] = c.isNull() ? 0 : c->id();
        scales[i] = i < factors.getCount() ? factors.get(i) : 0.0;
      }
    }
    DbLastSqlCode = r.SQLCode();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return i;
}
