// Load-case queries: reading by name, single attributes, the walks over all
// load cases and the active load case.
#include "db/fa/lc/dblcquery.h"

#include <cstring>
#include <string>

#include "db/fa/lc/dblcutil.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbfatal.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Answers questions about stored load cases by looking records up in the current database and
// copying their fields into the caller's output pointers. The full readings by name go through
// lcqRead, which finds the array room, copies the attributes, follows the dynamic link, lists the
// entries and, when there are none, expands a combined load case. The two walks keep their
// positions in one shared LcqWalks, so a start call must come before the next calls. Where an
// engine exception is caught, the status is 0 and DbLastSqlCode is set, so 0 alone does not prove
// that the outputs were written.
constexpr const char* kLcqSelectError = "DbError during select - load_case";
constexpr const char* kLcqSelectAlert = "DbAlert during select - load_case";

int lcqByName(const char* name, KdbRef<LoadCase>& lc) {
  // Clearing first keeps a record left from an earlier lookup from passing the callers' isNull
  // tests. A null name is looked up as an empty one.
  lc.setNull();
  return dbLcLookup(lc, LoadCasename(dbLcText(name))).SQLCode();
}

// Copies at most size - 1 characters and a terminator; null out is ignored.
void lcqCopy(char* out, size_t size, const KdbString& text) {
  if (!out) return;
  // strncpy fills the unused rest with zeros, so out must really have size bytes even for a short
  // text. It writes no terminator when the text is too long, which the next line makes up for:
  // with size 32, a 40-character name leaves 31 characters and the terminator.
  std::strncpy(out, text.c_str(), size - 1);
  out[size - 1] = '\0';
}

// Bundles the output pointers so that the readings can share their helpers; a null pointer means
// the caller does not want that value. The public functions fill it by position, so a change in
// the order of the fields must be repeated in their brace lists.
struct LcqOut {
  int* id = nullptr;
  float* scale = nullptr;
  int* type = nullptr;
  char* description = nullptr;
  int* nLbcs = nullptr;
  int* lbcIds = nullptr;
  float* lbcScales = nullptr;
  int* priorities = nullptr;
  char* dynamicName = nullptr;
  float* mapVariable = nullptr;
  int room = 0;  // entries lbcIds, lbcScales and priorities hold
};

// The entries the arrays of a load case's reading hold: its count of entries.
int lcqRoom(const char* name) {
  int n = 0;
  // A failed count gives room 0, so a single listed entry is then too many if one of the arrays
  // was asked for.
  return DbFCountLBCByLoadCase(name, &n) == 0 ? n : 0;
}

// A load case lists more entries than its count gave room for: its rows disagree.
[[noreturn]] void lcqTooMany(const KdbRef<LoadCase>& lc, int listed, int room) {
  const std::string what = "load case " + std::to_string(lc->id()) + " lists " + std::to_string(listed) +
                           " load sets where its index counts " + std::to_string(room);
  dbDamaged(what.c_str());
}

// The attributes of one load case (the description only when sqlCode is 0);
// its dynamic link's id, 0 without one.
int lcqAttributes(const KdbRef<LoadCase>& lc, int sqlCode, const LcqOut& o) {
  if (o.id) *o.id = lc->id();
  if (o.scale) *o.scale = lc->scale();
  if (o.type) *o.type = lc->loadCaseType();
  if (o.mapVariable) *o.mapVariable = lc->mapVariable();
  if (sqlCode == 0) lcqCopy(o.description, 256, lc->description());
  KdbRef<LoadCase> dyn = lc->dynamicLoadCase();
  return dyn.isNull() ? 0 : dyn->id();
}

// The dynamic name (empty without a link) and the LBC entries in order.
int lcqLinkAndEntries(const KdbRef<LoadCase>& lc, int dynId, const LcqOut& o) {
  // Id 0 stands for no link. When the lookup of the linked load case gives a status, the reading
  // ends here, before the entries and the count are written.
  if (dynId > 0) {
    KdbRef<LoadCase> dyn;
    const int sql = LoadCase::lookup(dyn, dynId).SQLCode();
    if (sql == 0 && !dyn.isNull()) lcqCopy(o.dynamicName, 32, dyn->name());
    const int status = DB_ACCESS_STATUS(sql, kLcqSelectError, kLcqSelectAlert, DB_STS_DYNAMIC_LOAD_CASE_MISSING);
    if (status != 0) return status;
  } else if (o.dynamicName) {
    o.dynamicName[0] = '\0';
  }
  KdbRefVarArray<AssignedLoadSet> entries = lc->assignedLoadSets();
  const int n = entries.getSize();
  // The check comes before the first array write, so a list that is too long writes nothing. When
  // no array is wanted, the room does not matter and the count is still delivered.
  if (n > o.room && (o.lbcIds || o.lbcScales || o.priorities)) lcqTooMany(lc, n, o.room);
  for (int i = 0; i < n; ++i) {
    KdbRef<AssignedLoadSet> entry = entries[i];
    // A null entry leaves its position in the arrays untouched but still counts: with three slots
    // and the second one null, positions 0 and 2 are written and the count is 3.
    if (entry.isNull()) continue;
    if (o.lbcIds) o.lbcIds[i] = entry->lbc();
    if (o.lbcScales) o.lbcScales[i] = entry->loadCaseLbcScale();
    if (o.priorities) o.priorities[i] = entry->priority();
  }
  if (o.nLbcs) *o.nLbcs = n;
  return 0;
}

// The distinct LBCs of the members of a combined load case, first occurrence
// first; with scaled, the LBC scales times the member factors, summed over
// repeated LBCs.
int lcqExpand(int id, bool scaled, const LcqOut& o) {
  KdbRef<LoadCase> lc;
  const int sql = LoadCase::lookup(lc, id).SQLCode();
  const int status = DB_ACCESS_STATUS(sql, kLcqSelectError, kLcqSelectAlert, DB_STS_LOAD_CASE_NOT_FOUND);
  if (status != 0 || lc.isNull()) return status;
  KdbRefVarArray<LoadCase> members = lc->combinedCases();
  const int nMembers = members.getSize();
  // Neither entries nor members: lcqRead has already set the caller's count to 0.
  if (nMembers == 0) return 0;
  KdbVarArray<double> factors = lc->combinedScales();
  int count = 0;
  for (int i = 0; i < nMembers; ++i) {
    KdbRef<LoadCase> member = members[i];
    if (member.isNull()) continue;
    // A member weighs its factor times its own scale. For example, LBC 7 has scale 1.0 in a member
    // with factor 1.5 and scale 2.0, and scale 2.0 in a member with factor 0.5 and scale 1.0. The
    // first gives 3.0, the second adds 1.0, and LBC 7 is listed once with 4.0.
    const double factor = factors.get(i) * static_cast<double>(member->scale());
    KdbRefVarArray<AssignedLoadSet> entries = member->assignedLoadSets();
    const int nEntries = entries.getSize();
    for (int e = 0; e < nEntries; ++e) {
      KdbRef<AssignedLoadSet> entry = entries[e];
      if (entry.isNull()) continue;
      const int g = entry->lbc();
      const float s = entry->loadCaseLbcScale();
      // The output array doubles as the list of LBCs already seen, so lbcIds must not be null
      // here; lcqRead tests that before it calls.
      int k = 0;
      while (k < count && o.lbcIds[k] != g) ++k;
      if (k < count) {
        // A repeat changes nothing but the scale, and that only when scaled. The priority, and the
        // unscaled LBC scale, stay those of the first occurrence.
        if (o.lbcScales && scaled) o.lbcScales[k] += static_cast<float>(s * factor);
        continue;
      }
      // Only a new LBC takes a slot, so a repeat is accepted even when the arrays are full.
      if (count >= o.room) lcqTooMany(lc, count + 1, o.room);
      o.lbcIds[count] = g;
      if (o.lbcScales) o.lbcScales[count] = scaled ? static_cast<float>(s * factor) : s;
      if (o.priorities) o.priorities[count] = entry->priority();
      ++count;
    }
  }
  if (o.nLbcs) *o.nLbcs = count;
  return 0;
}

// The reading procedure shared by the three forms.
int lcqRead(const char* name, bool scaled, LcqOut o) {
  // The room must be known before entries are listed, because lcqLinkAndEntries and lcqExpand
  // check their array writes against it.
  o.room = lcqRoom(name);
  KdbRef<LoadCase> lc;
  int sql = 0;
  int dynId = 0;
  try {
    sql = lcqByName(name, lc);
    // A positive code other than not found still delivers the attributes, though not the
    // description. This happens before the status is formed, so outputs may be filled even when
    // the returned status is not 0.
    if (sql >= 0 && sql != DB_SQL_NOT_FOUND && !lc.isNull()) dynId = lcqAttributes(lc, sql, o);
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  int status = DB_ACCESS_STATUS(sql, kLcqSelectError, kLcqSelectAlert, DB_STS_LOAD_CASE_NOT_FOUND);
  if (status != 0 || lc.isNull()) return status;

  int n = 0;
  // The copy points the count at n, so the choice between own entries and expansion below works
  // even when the caller passes no nLbcs.
  LcqOut own = o;
  own.nLbcs = &n;
  try {
    status = lcqLinkAndEntries(lc, dynId, own);
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  if (o.nLbcs) *o.nLbcs = n;
  // Expansion needs status 0, no entries of its own and an lbcIds array. Without that array a
  // combined load case reports a count of 0, since its members are not visited.
  if (status != 0 || n != 0 || !o.lbcIds) return status;
  return lcqExpand(lc->id(), scaled, o);
}

// Single attribute of a load case by name: the lookup's status.
template <class Read>
int lcqAttribute(const char* name, Read read) {
  KdbRef<LoadCase> lc;
  int sql = 0;
  try {
    sql = lcqByName(name, lc);
    // The reader runs inside the try, so an engine exception while the field is read ends the same
    // way as one in the lookup.
    if (sql == 0 && !lc.isNull()) read(lc);
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  return DB_ACCESS_STATUS(sql, kLcqSelectError, kLcqSelectAlert, DB_STS_LOAD_CASE_NOT_FOUND);
}

// State of the full walk and of the name walk.
struct LcqWalks {
  BaseIter all;
  // The load case the full walk stands on, kept between calls.
  KdbRef<LoadCase> cursor;
  // Set by DbGetAllLoadCases and cleared at the end of the walk. The name walk has no such flag
  // and asks its iterator instead.
  bool open = false;
  BaseIter names;
};

LcqWalks& lcqWalks() {
  // Built on the first call and kept from then on, so there is one walk of each kind at a time: a
  // second start drops the position of the first.
  static LcqWalks walks;
  return walks;
}

}  // namespace

int DbGetLoadCase2(const char* name, int* id, float* scale, int* type, char* description, int* nLbcs, int* lbcIds,
                   float* lbcScales, int* priorities, char* dynamicName, float* mapVariable) {
  return lcqRead(name, true,
                 {id, scale, type, description, nLbcs, lbcIds, lbcScales, priorities, dynamicName, mapVariable});
}

int DbFGetLoadCase(const char* name, int* id, int* type, char* description, int* nLbcs, int* lbcIds, char* dynamicName,
                   float* mapVariable, int* priorities) {
  // The two null pointers stand for the load case's scale and the LBC scales. The parameters come
  // in a different order from the fields, with priorities last.
  return lcqRead(name, false,
                 {id, nullptr, type, description, nLbcs, lbcIds, nullptr, priorities, dynamicName, mapVariable});
}

int DbGetLoadCase(const char* name, int expand, int* id, float* scale, int* type, char* description, int* nLbcs,
                  int* lbcIds, float* lbcScales, int* priorities, char* dynamicName, float* mapVariable) {
  return lcqRead(name, expand != 0,
                 {id, scale, type, description, nLbcs, lbcIds, lbcScales, priorities, dynamicName, mapVariable});
}

int DbCountLoadCases(int* count) {
  int n = 0;
  int sql = 0;
  try {
    Db* db = Db::m_current;
    if (!db) {
      // A missing database becomes an SQL code here so that it takes the same reporting path as a
      // failed select.
      sql = KdbResult(kdbNoDatabase).SQLCode();
    } else {
      n = db->getCount(LoadCase::entity);
    }
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  const int status = DB_ACCESS_STATUS(sql, "DbAbort during select - load_case", kLcqSelectAlert, 0);
  if (status == 0 && count) *count = n;
  return status;
}

int DbGetIdGivenLoadCaseName(const char* name, int* id) {
  KdbRef<LoadCase> lc;
  const int sql = lcqByName(name, lc);
  if (sql == 0 && !lc.isNull() && id) *id = lc->id();
  // Positive codes other than not found end as 0 without a report, so id can stay unwritten
  // although the status is 0.
  return DB_LC_QUIET_STATUS(sql, "DbAbort during select - load_case", DB_STS_LOAD_CASE_NOT_FOUND);
}

int DbGetNameGivenLoadCaseId(int id, char* name) {
  // Cleared first, so that the caller gets an empty string on the paths that find no load case.
  if (name) name[0] = '\0';
  int sql = 0;
  try {
    KdbRef<LoadCase> lc;
    sql = LoadCase::lookup(lc, id).SQLCode();
    if (sql == 0 && !lc.isNull()) lcqCopy(name, 32, lc->name());
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  // The codes are mapped by hand: not found and duplicate return their own statuses without a
  // report, while the rest are reported and mark an abort as pending.
  DbLastSqlCode = sql;
  if (sql == 0) return 0;
  if (sql == DB_SQL_NOT_FOUND) return DB_STS_LOAD_CASE_NOT_FOUND;
  if (sql == DB_SQL_DUPLICATE) return DB_STS_DUPLICATE;
  DbReportSqlError(__FILE__, __LINE__, "DbAbort during select - load_case", sql);
  DbSetAbortPending();
  return DB_STS_ABORT;
}

int DbFGetLoadCaseType(const char* name, int* type) {
  return lcqAttribute(name, [type](const KdbRef<LoadCase>& lc) {
    if (type) *type = lc->loadCaseType();
  });
}

int DbGetLoadCaseScale(const char* name, float* scale) {
  return lcqAttribute(name, [scale](const KdbRef<LoadCase>& lc) {
    if (scale) *scale = lc->scale();
  });
}

int DbGetAllLoadCases() {
  LcqWalks& w = lcqWalks();
  try {
    // A walk that is still open is emptied before its iterator is filled again.
    if (w.open) w.all.empty();
    Db* db = Db::m_current;
    DbLastSqlCode = db ? db->getAll(w.all, LoadCase::entity).SQLCode() : KdbResult(kdbNoDatabase).SQLCode();
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  // The walk counts as open even after a failed start. The return value is 0 in that case too, and
  // the code is found in DbLastSqlCode.
  w.open = true;
  return 0;
}

int DbGetNextLoadCase(char* name, int* id, int* type, char* description, int* nLbcs, int* lbcIds, char* dynamicName,
                      float* mapVariable, int* priorities) {
  LcqWalks& w = lcqWalks();
  if (!w.open) return DB_STS_NO_WALK_STARTED;
  int sql = 0;
  try {
    sql = w.all.next(w.cursor).SQLCode();
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  // At the end the iterator is emptied and the flag cleared, so a further call gives
  // DB_STS_NO_WALK_STARTED until the walk is started again.
  if (sql == DB_SQL_NOT_FOUND) {
    DbLastSqlCode = sql;
    try {
      w.all.empty();
    } catch (const DbFatalError&) {
      throw;
    } catch (...) {
      DbLastSqlCode = DbCatchReturnZero();
    }
    w.open = false;
    return DB_STS_END_OF_WALK;
  }
  const int status = DB_ACCESS_STATUS(sql, "DbAbort during fetch - load case table",
                                      "DbAlert during select - load case table", DB_STS_END_OF_WALK);
  if (status != 0 || w.cursor.isNull()) return status;
  try {
    // This path does not pass through lcqRead, so the room is counted here for the load case under
    // the cursor. The scale and the LBC scales are not offered by this walk and stay null.
    const LcqOut o{id,
                   nullptr,
                   type,
                   description,
                   nLbcs,
                   lbcIds,
                   nullptr,
                   priorities,
                   dynamicName,
                   mapVariable,
                   lcqRoom(w.cursor->name().c_str())};
    lcqCopy(name, 32, w.cursor->name());
    const int dynId = lcqAttributes(w.cursor, sql, o);
    return lcqLinkAndEntries(w.cursor, dynId, o);
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return 0;
}

int DbGetAllLoadCaseNames() {
  LcqWalks& w = lcqWalks();
  try {
    w.names.empty();
    Db* db = Db::m_current;
    // The key is given no name, so that the lookup is not narrowed to a single load case.
    LoadCasename key;
    DbLastSqlCode = db ? db->partialLookup(w.names, key, 0).SQLCode() : KdbResult(kdbNoDatabase).SQLCode();
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return 0;
}

int DbGetNextLoadCaseName(char* name) {
  LcqWalks& w = lcqWalks();
  KdbResult r;
  KdbRef<LoadCase> lc;
  try {
    r = w.names.next(lc);
    // The second test treats a failed step on an inactive iterator as the end as well; a failure
    // on an active one goes on to the status below.
    if (r.value() == kdbEndOfCursor || (!r.isOk() && !w.names.isActive())) {
      DbLastSqlCode = r.SQLCode();
      w.names.empty();
      return DB_STS_END_OF_WALK;
    }
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  const int status = DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during fetch - load case table",
                                      "DbAlert during fetch - load case table", DB_ACCESS_NOT_FOUND_ALERTS);
  if (status == 0 && r.isOk() && !lc.isNull()) {
    try {
      lcqCopy(name, 32, lc->name());
    } catch (const DbFatalError&) {
      throw;
    } catch (...) {
      DbLastSqlCode = DbCatchReturnZero();
    }
  }
  return status;
}

int DbFGetActiveLoadCase(char* name) {
  if (name) name[0] = '\0';
  int activeId = 0;
  int sql = 0;
  try {
    KdbRef<ControlInfo> control;
    KdbResult r = dbLcControl(control);
    sql = r.SQLCode();
    if (r.isOk() && !control.isNull()) {
      KdbRef<LoadCase> active = control->activeLoadCase();
      // The link is reduced to an id, with 0 for none, and the name is read through a fresh lookup
      // further down.
      activeId = active.isNull() ? 0 : active->id();
    }
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  int status = DB_ACCESS_STATUS(sql, "DbAbort during record select - control_info table",
                                "DbAlert during select - control_info table", DB_ACCESS_NOT_FOUND_ABORTS);
  if (status != 0) return status;
  // Without this test, id 0 would be looked up as if it were a load case.
  if (sql == 0 && activeId == 0) return DB_STS_LOAD_CASE_NOT_FOUND;

  try {
    KdbRef<LoadCase> lc;
    KdbResult r = LoadCase::lookup(lc, activeId);
    sql = r.SQLCode();
    if (sql == 0 && !lc.isNull()) lcqCopy(name, 32, lc->name());
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  return DB_ACCESS_STATUS(sql, "DbAbort during record select - load case table",
                          "DbAlert during select - load case table", DB_STS_LOAD_CASE_NOT_FOUND);
}

int DbFActivateLoadCase(const char* name) {
  KdbRef<LoadCase> lc;
  int sql = 0;
  try {
    sql = lcqByName(name, lc);
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  int status = DB_ACCESS_STATUS(sql, "DbAbort during select - load case table",
                                "DbAlert during select - load case table", DB_STS_LOAD_CASE_NOT_FOUND);
  // An unknown name leaves here, before the control record is read, so the active load case stays
  // as it was.
  if (status != 0 || lc.isNull()) return status;
  try {
    KdbRef<ControlInfo> control;
    KdbResult r = dbLcControl(control);
    // The steps are chained through r: a failed read or set skips the update, and its code is the
    // one reported.
    if (r.isOk() && !control.isNull()) r = control->set_activeLoadCase(lc);
    if (r.isOk()) r = control.update();
    sql = r.SQLCode();
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
  return DB_ACCESS_STATUS(sql, "DbAbort during update - control info table",
                          "DbAlert during update - control info table", DB_ACCESS_NOT_FOUND_ABORTS);
}

int DbGetLoadCaseId(const char* name, int* id) {
  KdbRef<LoadCase> lc;
  int sql = 0;
  try {
    // Unlike DbGetIdGivenLoadCaseName, this catches exceptions and uses the ordinary status
    // mapping instead of the quiet one.
    sql = lcqByName(name, lc);
    if (sql == 0 && !lc.isNull() && id) *id = lc->id();
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kLcqSelectError, kLcqSelectAlert, DB_STS_LOAD_CASE_NOT_FOUND);
}
