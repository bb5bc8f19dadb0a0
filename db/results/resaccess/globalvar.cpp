// Global variables of result cases.
#include "db/results/resaccess/globalvar.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/fa/lc/dblcutil.h"
#include "db/pref/dbaccess.h"
#include "db/results/resload/dbsubcase.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/memory/mem.h"

namespace {

// Report texts for DB_ACCESS_STATUS. The name queries and both searches for extremes share the
// fetch pair.
constexpr const char* kGvInsertAbort = "DbAbort during insert - global_variables table";
constexpr const char* kGvInsertAlert = "DbAlert during insert - global_variables table";
constexpr const char* kGvUpdateAbort = "DbAbort during update - global_variables table";
constexpr const char* kGvUpdateAlert = "DbAlert during update - global_variables table";
constexpr const char* kGvBulkAbort = "DbAbort during fetch - load_case table";
constexpr const char* kGvBulkAlert = "DbAlert during fetch - load_case table";
constexpr const char* kGvFetchAbort = "DbAbort during fetch - global_variable table";
constexpr const char* kGvFetchAlert = "DbAlert during fetch - global_variable table";

// The text of a field of at most `length` characters (ending early at a
// zero) without its trailing blanks.
std::string gvTrimmed(const char* field, std::size_t length) {
  // A null field reads as an empty text, so callers need no test of their own.
  if (!field) return {};
  std::size_t n = 0;
  while (n < length && field[n] != '\0') ++n;
  while (n > 0 && field[n - 1] == ' ') --n;
  // A field holding "TIME" and 76 blanks gives "TIME"; one of blanks only gives an empty string.
  // Leading blanks stay and count in comparisons.
  return std::string(field, n);
}

// Copies at most 79 characters into a zeroed field, so the last byte stays zero and the result is
// a terminated string; the 80th character of a longer text is dropped.
void gvCopy80(char* out, const KdbString& text) {
  std::memset(out, 0, 80);
  std::strncpy(out, text.c_str(), 79);
}

// The load case id of a result case, 0 without one.
int gvLoadCaseOf(const KdbRef<SubCase>& sc) {
  KdbRef<LoadCase> lc = sc->loadCase();
  return lc.isNull() ? 0 : lc->id();
}

// Opens the walk over the variables of one result case.
KdbResult gvOfResultCase(BaseIter& it, const KdbRef<SubCase>& sc) {
  // The full key is result case, label and numerical form. Only the first field is set and the
  // lookup is told to match one field, so all labels and forms of the result case are walked.
  GlobalVariablesc_l_nf key;
  key.setFieldRef(0, sc);
  return Db::m_current->partialLookup(it, key, 1);
}

// Result case lookup: SQL code 100 also when the row is absent.
int gvSubCase(int resultCaseId, KdbRef<SubCase>& sc) {
  // A lookup may succeed and still give a null reference; turning that into code 100 lets callers
  // test a single number before they use sc.
  const int sql = SubCase::lookup(sc, resultCaseId).SQLCode();
  return (sql == 0 && sc.isNull()) ? DB_SQL_NOT_FOUND : sql;
}

// Walk status to SQL code: the end of a walk is success.
int gvWalkEnd(int sql) { return sql == DB_SQL_NOT_FOUND ? 0 : sql; }

// Distinct names of the variables that pass the load case (0: any) and the
// result case list (null: any).
int gvNames(int loadCaseId, int nResultCases, const int* resultCaseIds, int maxNames, int nameLength, int* count,
            char* names) {
  *count = 0;
  // Declared outside the try block because the code is mapped to a status after it.
  int sql = 0;
  try {
    std::unordered_set<int> wanted;
    // A null list means no filter, but a list with no entries is a filter that nothing passes. The
    // set makes repeated ids harmless and each test quick.
    if (resultCaseIds)
      for (int i = 0; i < nResultCases; ++i) wanted.insert(resultCaseIds[i]);
    // Names are compared by their full stored label, not by the part that fits into nameLength, so
    // two long names with the same start count twice.
    std::unordered_set<std::string> taken;
    BaseIter it;
    // Without a current database the code is -1, which the mapping treats as an abort.
    sql = Db::m_current ? Db::m_current->getAll(it, GlobalVariable::entity).SQLCode() : -1;
    KdbRef<GlobalVariable> gv;
    int written = 0;
    while (sql == 0) {
      sql = it.next(gv).SQLCode();
      if (sql != 0 || gv.isNull()) break;
      KdbRef<SubCase> sc = gv->subCase();
      // A variable without a result case can pass only when neither filter is in use.
      if (loadCaseId != 0 && (sc.isNull() || gvLoadCaseOf(sc) != loadCaseId)) continue;
      if (resultCaseIds && (sc.isNull() || wanted.count(sc->id()) == 0)) continue;
      std::string label = gv->label().str();
      // Only the first variable with a label gets past this, so names come out in the order the
      // walk first meets them.
      if (!taken.insert(label).second) continue;
      ++*count;
      // Counting goes on after the buffer is full: with five distinct names and maxNames 3, three
      // fields are written and *count is 5, which tells the caller the size needed.
      if (names && nameLength > 0 && (maxNames == 0 || written < maxNames)) {
        char* field = names + static_cast<std::size_t>(written) * static_cast<std::size_t>(nameLength);
        std::memset(field, 0, static_cast<std::size_t>(nameLength));
        // A label as long as the field or longer fills it without a terminating zero: with
        // nameLength 4, "FREQUENCY" is stored as "FREQ". Readers must go by the length.
        std::memcpy(field, label.data(), std::min(label.size(), static_cast<std::size_t>(nameLength)));
        ++written;
      }
    }
    it.empty();
    // The loop normally ends with code 100, which would otherwise be mapped to the not-found
    // status after a complete walk.
    sql = gvWalkEnd(sql);
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kGvFetchAbort, kGvFetchAlert, DB_STS_GLOBAL_VARS_NOT_FOUND);
}

// Keeps the extremes of the first values of the candidates named `name`.
class GvExtremes {
 public:
  // Results go straight into the caller's two arrays, which must be distinct, hold six floats each
  // and outlive this object. The searched name is trimmed once here, each candidate's label in
  // offer.
  GvExtremes(const char* name, float* minimum, float* maximum)
      : name_(gvTrimmed(name, 80)), min_(minimum), max_(maximum) {}
  void offer(const KdbRef<GlobalVariable>& gv) {
    if (gvTrimmed(gv->label().c_str(), 80) != name_) return;
    float v[6];
    KdbFixedArray<float> stored = gv->values();
    for (int i = 0; i < 6; ++i) v[i] = stored.get(i);
    // The first match sets both extremes, so the arrays need no starting values and stay untouched
    // when nothing matches.
    if (!found_) {
      std::memcpy(min_, v, sizeof v);
      std::memcpy(max_, v, sizeof v);
      found_ = true;
      return;
    }
    // Only the first value is compared, but all six are copied, so each result is the group of one
    // variable. First values 2, 5 and 1 give the second as maximum and the third as minimum; on a
    // tie the earlier one stays.
    if (v[0] > max_[0]) std::memcpy(max_, v, sizeof v);
    if (v[0] < min_[0]) std::memcpy(min_, v, sizeof v);
  }

 private:
  std::string name_;
  float* min_;
  float* max_;
  bool found_ = false;
};

}  // namespace

int DbResDataTypeComponentCount(int dataType) {
  if (dataType == 2) return 3;
  if (dataType == 3) return 6;
  return 1;
}

// The result case is checked once, then each variable is looked up by result case, label and
// numerical form and inserted only when absent. The first failing code ends the loop; entries of
// ids from that point on are not written.
int DbFCreateGlobalVariables(int count, int resultCaseId, const char* labels, const int* numericalForms,
                             const int* coordSysTypes, const int* cids, const char* createdByCode, const float* values,
                             int* ids) {
  int sql = 0;
  try {
    GlobalVariableid maxKey;
    KdbResult r = GlobalVariable::lookupMax(maxKey, 0);
    // New ids continue after the largest stored one: after 17 the next is 18. If the largest key
    // cannot be read, numbering starts at 1.
    int next = r.isOk() ? static_cast<int>(maxKey.getInt(0)) : 0;
    KdbRef<SubCase> sc;
    // Any failure to get the result case gives this status, before anything is created and without
    // a report.
    if (gvSubCase(resultCaseId, sc) != 0) return DB_STS_RESULT_CASE_CHECK_FAILED;
    KdbRef<CoordinateFrame> frame;
    bool haveFrame = false;
    int frameId = 0;
    for (int i = 0; i < count && sql == 0; ++i) {
      // Fields are 80 characters apart with no separator, so the third label starts at offset 160
      // and may use all 80 characters.
      std::string label = gvTrimmed(labels + static_cast<std::size_t>(i) * 80, 80);
      // A blank label becomes a single blank, and the same text serves the key lookup and the
      // insert, so a second call finds the variable again.
      if (label.empty()) label.push_back(' ');
      // The frame is looked up only when its id differs from the previous entry's, so ids 0, 0, 5
      // take two lookups. haveFrame is needed because 0 is also the starting value of frameId.
      if (!haveFrame || cids[i] != frameId) {
        frameId = cids[i];
        haveFrame = true;
        sql = CoordinateFrame::lookup(frame, frameId).SQLCode();
        if (sql == 0 && frame.isNull()) sql = DB_SQL_NOT_FOUND;
        if (sql != 0) break;
      }
      // Raised before the search for an existing variable, so a found one uses up a number: if the
      // largest id is 17 and the first label exists, the second new variable gets 19.
      ++next;
      KdbRef<GlobalVariable> existing;
      GlobalVariablesc_l_nf key(sc, label.c_str(), numericalForms[i]);
      r = dbLcLookup(existing, key);
      if (r.isOk() && !existing.isNull()) {
        // An existing variable only hands back its id; its values, frame and creator text are not
        // overwritten.
        ids[i] = existing->id();
        continue;
      }
      KdbRef<GlobalVariable> gv;
      r = GlobalVariable::insert(gv, next);
      if (r.isOk()) r = gv->set_subCase(sc);
      if (r.isOk()) r = gv->set_label(label.c_str());
      if (r.isOk()) r = gv->set_numericalForm(numericalForms[i]);
      if (r.isOk()) r = gv->set_coordSysType(coordSysTypes[i]);
      if (r.isOk()) r = gv->set_cid(frame);
      if (r.isOk()) r = gv->set_createdByCode(dbLcText(createdByCode));
      // Six values are stored for every variable, so values must hold count times 6 floats; the
      // group of entry i starts at i * 6.
      if (r.isOk()) r = gv->values().set(0, 6, values + static_cast<std::size_t>(i) * 6);
      if (r.isOk()) r = gv.update();
      sql = r.SQLCode();
      if (sql == 0) ids[i] = next;
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kGvInsertAbort, kGvInsertAlert, DB_ACCESS_NOT_FOUND_ALERTS);
}

// Works pair by pair and stops at the first failure; pairs handled before it have already been
// updated.
int DbFAssocGlobalVariables(int count, int resultCaseId, const int* firstIds, const int* secondIds) {
  int sql = 0;
  try {
    KdbRef<SubCase> sc;
    if (gvSubCase(resultCaseId, sc) != 0) return DB_STS_RESULT_CASE_CHECK_FAILED;
    for (int i = 0; i < count && sql == 0; ++i) {
      KdbRef<GlobalVariable> a, b;
      sql = GlobalVariable::lookup(a, firstIds[i]).SQLCode();
      if (sql == 0) sql = GlobalVariable::lookup(b, secondIds[i]).SQLCode();
      // Both ends must exist before either is changed, so a missing partner does not leave a
      // one-sided link.
      if (sql == 0 && (a.isNull() || b.isNull())) sql = DB_SQL_NOT_FOUND;
      if (sql != 0) break;
      KdbResult r = a->set_associatedGV(b);
      // The link is stored on both records, each with its own update, so it can be followed from
      // either side.
      if (r.isOk()) r = a.update();
      if (r.isOk()) r = b->set_associatedGV(a);
      if (r.isOk()) r = b.update();
      sql = r.SQLCode();
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kGvUpdateAbort, kGvUpdateAlert, DB_STS_GLOBAL_VARS_NOT_FOUND);
}

int DbBulkGetAllGlobalVariables(int resultCaseId, GlobalVarHolder* holder) {
  // Cleared first, so an early return leaves a holder that DbFreeGlobalVars accepts.
  holder->count = 0;
  holder->records = nullptr;
  int sql = 0;
  try {
    KdbRef<SubCase> sc;
    sql = gvSubCase(resultCaseId, sc);
    // Without rows the status is the not-found one, whatever the cause.
    if (sql != 0) return DB_STS_GLOBAL_VARS_NOT_FOUND;
    BaseIter it;
    sql = gvOfResultCase(it, sc).SQLCode();
    // The count fixes the size of the array before the walk; the loop is also bounded by n, so it
    // cannot write past the end.
    const int n = sql == 0 ? it.getCount() : 0;
    if (n == 0) {
      it.empty();
      return DB_STS_GLOBAL_VARS_NOT_FOUND;
    }
    auto* records = static_cast<GlobalVarRecord*>(MEM_ALLOC(MEM_APPL_DB, sizeof(GlobalVarRecord) * n));
    if (!records) {
      it.empty();
      return DB_STS_GLOBAL_VARS_NOT_FOUND;
    }
    std::memset(records, 0, sizeof(GlobalVarRecord) * n);
    // The holder has the block before it is filled, so DbFreeGlobalVars can still release it if a
    // read throws.
    holder->records = records;
    // All records belong to the same result case, so its load case is read once.
    const int loadCaseId = gvLoadCaseOf(sc);
    KdbRef<GlobalVariable> gv;
    int k = 0;
    while (k < n) {
      sql = it.next(gv).SQLCode();
      if (sql != 0 || gv.isNull()) break;
      GlobalVarRecord& rec = records[k++];
      rec.loadCaseId = loadCaseId;
      rec.resultCaseId = resultCaseId;
      rec.id = gv->id();
      // Every record is marked as scalar, so ResGetGlobalVarByName takes one component from it
      // even though six values are copied.
      rec.dataType = 0;
      gvCopy80(rec.label, gv->label());
      KdbFixedArray<float> stored = gv->values();
      for (int j = 0; j < 6; ++j) rec.values[j] = stored.get(j);
      rec.spare = 0.0f;
      rec.numericalForm = gv->numericalForm();
      rec.coordSysType = gv->coordSysType();
      KdbRef<CoordinateFrame> frame = gv->cid();
      rec.cid = frame.isNull() ? 0 : frame->id();
      gvCopy80(rec.createdByCode, gv->createdByCode());
      KdbRef<GlobalVariable> partner = gv->associatedGV();
      rec.associatedId = partner.isNull() ? 0 : partner->id();
    }
    it.empty();
    // The number actually read, which can be smaller than n when the walk ends early.
    holder->count = k;
    sql = gvWalkEnd(sql);
  }
  DB_CATCH_RETURN_ZERO
  if (holder->count == 0) {
    // The array was allocated but nothing was read into it, so it is released to return an empty
    // holder.
    DbFreeGlobalVars(holder);
    return DB_STS_GLOBAL_VARS_NOT_FOUND;
  }
  // After a walk that failed partway the holder keeps the records read so far, so the caller has
  // to free it on a nonzero status too.
  return DB_ACCESS_STATUS(sql, kGvBulkAbort, kGvBulkAlert, 0);
}

// Resetting both members makes a second call do nothing; the holder struct itself stays the
// caller's.
int DbFreeGlobalVars(GlobalVarHolder* holder) {
  if (holder->records) MEM_FREE(MEM_APPL_DB, holder->records);
  holder->records = nullptr;
  holder->count = 0;
  return 0;
}

int DbGetAllGVNames(int maxNames, int nameLength, int* count, char* names) {
  return gvNames(0, 0, nullptr, maxNames, nameLength, count, names);
}

int DbGetGVNamesForLoadCase(int loadCaseId, int maxNames, int nameLength, int* count, char* names) {
  return gvNames(loadCaseId, 0, nullptr, maxNames, nameLength, count, names);
}

int DbGetGVNamesForResCases(int nResultCases, const int* resultCaseIds, int maxNames, int nameLength, int* count,
                            char* names) {
  // gvNames takes a null list as "any result case". A null list from the caller is replaced by
  // this address, so with a count of 0 the query finds no names instead of all of them.
  static const int noResultCase = 0;
  return gvNames(0, nResultCases, resultCaseIds ? resultCaseIds : &noResultCase, maxNames, nameLength, count, names);
}

// Without a buffer gvNames only counts.
int DbCountGVNames(int* count) { return gvNames(0, 0, nullptr, 0, 0, count, nullptr); }

int DbGetGVNameCount() {
  int count = 0;
  const int st = gvNames(0, 0, nullptr, 0, 0, &count, nullptr);
  return st == 0 ? count : 0;
}

int DbGetGVMinMaxForResCases(int nResultCases, const int* resultCaseIds, const char* name, int* nComponents,
                             float minimum[6], float maximum[6]) {
  int sql = 0;
  try {
    // One collector serves all listed result cases, so the extremes are taken over the whole list,
    // not per case.
    GvExtremes extremes(name, minimum, maximum);
    for (int i = 0; i < nResultCases && sql == 0; ++i) {
      KdbRef<SubCase> sc;
      sql = gvSubCase(resultCaseIds[i], sc);
      // A result case that does not exist ends the search. Code 100 is mapped as an alert below,
      // so the status is 0 and the extremes found so far stay in the arrays.
      if (sql != 0) break;
      BaseIter it;
      sql = gvOfResultCase(it, sc).SQLCode();
      KdbRef<GlobalVariable> gv;
      while (sql == 0) {
        sql = it.next(gv).SQLCode();
        if (sql != 0 || gv.isNull()) break;
        extremes.offer(gv);
      }
      it.empty();
      // Needed inside the loop: the code 100 that ends one walk would otherwise stop the outer
      // loop after the first result case.
      sql = gvWalkEnd(sql);
    }
  }
  DB_CATCH_RETURN_ZERO
  *nComponents = 1;
  return DB_ACCESS_STATUS(sql, kGvFetchAbort, kGvFetchAlert, DB_ACCESS_NOT_FOUND_ALERTS);
}

int DbGetGVMinMaxForLoadCase(int loadCaseId, const char* name, int* nComponents, float minimum[6], float maximum[6]) {
  int sql = 0;
  try {
    GvExtremes extremes(name, minimum, maximum);
    BaseIter it;
    // Walks all variables of the database and picks those of the load case by their result case,
    // since the key used elsewhere starts with the result case.
    sql = Db::m_current ? Db::m_current->getAll(it, GlobalVariable::entity).SQLCode() : -1;
    KdbRef<GlobalVariable> gv;
    while (sql == 0) {
      sql = it.next(gv).SQLCode();
      if (sql != 0 || gv.isNull()) break;
      KdbRef<SubCase> sc = gv->subCase();
      if (!sc.isNull() && gvLoadCaseOf(sc) == loadCaseId) extremes.offer(gv);
    }
    it.empty();
    sql = gvWalkEnd(sql);
  }
  DB_CATCH_RETURN_ZERO
  *nComponents = 1;
  return DB_ACCESS_STATUS(sql, kGvFetchAbort, kGvFetchAlert, DB_ACCESS_NOT_FOUND_ALERTS);
}

int ResGetGlobalVarByName(int loadCaseId, int resultCaseId, const char* name, int* count, float values[6]) {
  int id = 0;
  // Only the status of this call is used; the read below goes by resultCaseId.
  if (int st = DbGetResultCaseId(loadCaseId, resultCaseId, &id)) return st;
  GlobalVarHolder holder{0, nullptr};
  if (int st = DbBulkGetAllGlobalVariables(resultCaseId, &holder)) {
    // The bulk read can return a status and still leave records in the holder.
    DbFreeGlobalVars(&holder);
    return st;
  }
  const std::string wanted = gvTrimmed(name, 80);
  int status = DB_STS_GLOBAL_VAR_NAME_NOT_FOUND;
  for (int i = 0; i < holder.count; ++i) {
    const GlobalVarRecord& rec = holder.records[i];
    // Trimmed on both sides, so blank padding in the caller's name does not matter. The first
    // match in walk order wins.
    if (gvTrimmed(rec.label, 80) != wanted) continue;
    *count = DbResDataTypeComponentCount(rec.dataType);
    // Copies as many floats as there are components; the bulk read sets data type 0, which gives a
    // count of 1, so only values[0] is written.
    std::memcpy(values, rec.values, sizeof(float) * static_cast<std::size_t>(*count));
    status = 0;
    break;
  }
  DbFreeGlobalVars(&holder);
  return status;
}
