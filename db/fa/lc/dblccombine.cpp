// Combined load cases.
#include "db/fa/lc/dblccombine.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "db/fa/lc/dblcutil.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbhandle.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Stores a combined load case as a load-case row plus two parallel arrays, its members and their
// factors, where position i of both belongs together. Creating and modifying first write the row
// through the general load-case functions and then share one routine that fills the arrays.
// Reading goes by name and narrows the double factors to float. The search for combinations that
// contain a load case keeps its position in one static walk, so Init must come before Next, and a
// second Init ends the first walk.
constexpr const char* kLccStoreAbort = "DbError during insert - combined_cases";
constexpr const char* kLccStoreAlert = "DbAlert during insert - combined_cases";
constexpr const char* kLccSelectAbort = "DbError during select - load_case";
constexpr const char* kLccSelectAlert = "DbAlert during select - load_case";

// The walk over the combinations that contain a target.
struct LccWalk {
  KdbRef<LoadCase> target;
  BaseIter it;
  bool open = false;
  void close() {
    if (open) it.empty();
    open = false;
  }
};

LccWalk& lccWalk() {
  static LccWalk walk;
  return walk;
}

KdbResult lccByName(KdbRef<LoadCase>& lc, const char* name) { return dbLcLookup(lc, LoadCasename(dbLcText(name))); }

// Sizes the member arrays to n and stores members while their lookups
// succeed; the SQL code of the last lookup (or of a failed store).
int lccStoreMembers(KdbRef<LoadCase>& lc, int n, const int* memberIds, const double* factors) {
  KdbRefVarArray<LoadCase> members = lc->combinedCases();
  KdbVarArray<double> scales = lc->combinedScales();
  KdbResult r = members.setSize(n);
  if (r.isOk()) r = scales.setSize(n);
  if (!r.isOk()) return r.SQLCode();
  int sql = 0;
  int stored = 0;
  for (int i = 0; i < n; ++i) {
    KdbRef<LoadCase> member;
    sql = LoadCase::lookup(member, memberIds[i]).SQLCode();
    // A lookup can succeed and still leave the reference null; that counts as not found, so no
    // null member is stored.
    if (sql == 0 && member.isNull()) sql = DB_SQL_NOT_FOUND;
    if (sql != 0) break;
    r = members.set(i, member);
    if (!r.isOk()) return r.SQLCode();
    ++stored;
  }
  // Factors are written only for the members stored before the loop ended. For ids 4, 9, 77 with
  // 77 missing, slots 0 and 1 get members and factors, the row is updated, and the code of the
  // failed lookup is still returned.
  r = scales.set(0, stored, factors);
  if (r.isOk()) r = lc.update();
  return r.isOk() ? sql : r.SQLCode();
}

int lccCreate(const char* name, const char* description, int nMembers, const int* memberIds, const double* factors,
              int* id) {
  int newId = 0;
  if (int st = DbCreateLoadCase2(name, 1.0f, 1, description, 0, nullptr, nullptr, nullptr, "", 0.0f, &newId)) return st;
  // The id is handed out before the members are stored, so the caller has it even when that step
  // fails.
  if (id) *id = newId;
  int sql = 0;
  try {
    KdbRef<LoadCase> lc;
    sql = LoadCase::lookup(lc, newId).SQLCode();
    if (sql == 0 && !lc.isNull()) sql = lccStoreMembers(lc, nMembers, memberIds, factors);
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kLccStoreAbort, kLccStoreAlert, DB_ACCESS_NOT_FOUND_ALERTS);
}

std::vector<double> lccWiden(int n, const float* scales) {
  // A negative count gives an empty vector instead of a huge size from the conversion to size_t.
  std::vector<double> out(n > 0 ? static_cast<std::size_t>(n) : 0);
  for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = scales[i];
  return out;
}

}  // namespace

// For example 0.5 stays 0.5, 1e-40 gives 0, and -1e39 gives the largest finite float with a minus
// sign.
float DbLcCombineNarrow(double factor) {
  constexpr double smallest = static_cast<double>(std::numeric_limits<float>::min());
  constexpr double largest = static_cast<double>(std::numeric_limits<float>::max());
  if (std::isnan(factor)) return std::numeric_limits<float>::max();
  const double magnitude = std::fabs(factor);
  if (magnitude < smallest) return 0.0f;
  // The cast is reached only within float's range, because converting a double beyond it is
  // undefined in C++.
  if (magnitude <= largest) return static_cast<float>(factor);
  return factor < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
}

int DbCreateLoadCaseCombine(const char* name, const char* description, int nMembers, const int* memberIds,
                            const float* memberScales, int* id) {
  const std::vector<double> factors = lccWiden(nMembers, memberScales);
  return lccCreate(name, description, nMembers, memberIds, factors.data(), id);
}

int DbCreateLoadCaseCombineD(const char* name, const char* description, int nMembers, const int* memberIds,
                             const double* memberScales, int* id) {
  return lccCreate(name, description, nMembers, memberIds, memberScales, id);
}

int DbModifyLoadCaseCombine(int id, const char* name, const char* description, int nMembers, const int* memberIds,
                            const float* memberScales) {
  int sql = 0;
  try {
    KdbRef<LoadCase> lc;
    sql = LoadCase::lookup(lc, id).SQLCode();
    if (sql == 0 && lc.isNull()) sql = DB_SQL_NOT_FOUND;
    if (sql == 0) {
      // A load case without members is refused before anything is changed, so an ordinary load
      // case cannot be turned into a combination here.
      if (lc->combinedCases().getCount() == 0) return DB_STS_LOAD_CASE_NAME_IN_USE;
      if (int st = DbModifyLoadCase2(id, name, 1.0f, 1, description, 0, nullptr, nullptr, nullptr, "", 0.0f)) return st;
      // DbModifyLoadCase2 works on the row by its id, so the row is looked up again before its
      // member arrays are filled.
      sql = LoadCase::lookup(lc, id).SQLCode();
      const std::vector<double> factors = lccWiden(nMembers, memberScales);
      if (sql == 0 && !lc.isNull()) sql = lccStoreMembers(lc, nMembers, memberIds, factors.data());
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kLccStoreAbort, kLccStoreAlert, DB_ACCESS_NOT_FOUND_ALERTS);
}

int DbGetLoadCaseCombine(const char* name, int* id, char* description, int* nMembers, int* memberIds,
                         float* memberScales) {
  *nMembers = 0;
  int sql = 0;
  try {
    KdbRef<LoadCase> lc;
    sql = lccByName(lc, name).SQLCode();
    if (sql == 0 && lc.isNull()) sql = DB_SQL_NOT_FOUND;
    if (sql == 0) {
      *id = lc->id();
      // strncpy pads with zeros up to 256 bytes, so the buffer needs its full size even for a
      // short description.
      if (description) std::strncpy(description, lc->description().c_str(), 256);
      KdbRefVarArray<LoadCase> members = lc->combinedCases();
      KdbVarArray<double> scales = lc->combinedScales();
      // nMembers is output only: the caller's arrays must have room for this many entries, a
      // number DbCountLoadCaseCombineLcs gives beforehand.
      const int n = members.getSize();
      const int nScales = scales.getSize();
      for (int i = 0; i < n; ++i) {
        KdbRef<LoadCase> member = members[i];
        // An empty slot is reported as id 0 rather than skipped, which keeps ids and factors at
        // their stored positions. A member beyond the end of the factor array gets the factor 0.
        memberIds[i] = member.isNull() ? 0 : member->id();
        memberScales[i] = i < nScales ? DbLcCombineNarrow(scales.get(i)) : 0.0f;
      }
      *nMembers = n;
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kLccSelectAbort, kLccSelectAlert, DB_STS_LOAD_CASE_NOT_FOUND);
}

int DbCountLoadCaseCombineLcs(const char* name, int* nMembers) {
  *nMembers = 0;
  int sql = 0;
  try {
    KdbRef<LoadCase> lc;
    sql = lccByName(lc, name).SQLCode();
    if (sql == 0 && lc.isNull()) sql = DB_SQL_NOT_FOUND;
    if (sql == 0) *nMembers = lc->combinedCases().getSize();
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kLccSelectAbort, kLccSelectAlert, DB_STS_LOAD_CASE_NOT_FOUND);
}

int DbIsLoadCaseCombine(int id) {
  try {
    KdbRef<LoadCase> lc;
    if (!LoadCase::lookup(lc, id).isOk() || lc.isNull()) return 0;
    return lc->combinedCases().getCount() > 0 ? 1 : 0;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbInitLoadCaseCombineByLc(int id) {
  LccWalk& w = lccWalk();
  w.close();
  try {
    KdbResult r = LoadCase::lookup(w.target, id);
    if (r.isOk() && w.target.isNull()) r = KdbResult(kdbNotFound);
    // Since 0 means that the walk has started, a failure whose own value is 0 is replaced by a
    // nonzero code.
    if (!r.isOk()) return r.value() != 0 ? r.value() : DB_SQL_NOT_FOUND;
    r = Db::m_current->getAll(w.it, LoadCase::entity);
    if (!r.isOk()) return r.value() != 0 ? r.value() : -1;
    w.open = true;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbNextLoadCaseCombineByLc() {
  LccWalk& w = lccWalk();
  try {
    KdbRef<LoadCase> lc;
    while (w.open) {
      // The end of the rows and a failed step both close the walk, so later calls keep answering 0
      // until the next Init.
      if (!w.it.next(lc).isOk() || lc.isNull()) {
        w.close();
        return 0;
      }
      KdbRefVarArray<LoadCase> members = lc->combinedCases();
      const int n = members.getSize();
      for (int i = 0; i < n; ++i) {
        KdbRef<LoadCase> member = members[i];
        // Returning at the first matching slot reports a combination once even if it lists the
        // target twice; the next call goes on with the following load case.
        if (!member.isNull() && DbHandleSameInstance(member, w.target)) return lc->id();
      }
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

void DbDoneLoadCaseCombineByLc() { lccWalk().close(); }
