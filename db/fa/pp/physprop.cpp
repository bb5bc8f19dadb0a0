// Physical property definitions, property sets and allowable properties.
#include "db/fa/pp/physprop.h"

#include <cstdint>
#include <cstring>
#include <map>

#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppstatus.h"
#include "db/fa/pp/propvalue.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Keeps the definitions of physical properties, the sets that group them and the rows saying how a
// property may be used under an analysis code. Small lookup helpers return engine results, and the
// public functions chain these while they succeed, then turn the last one into a status. The final
// part walks over the property ids in use: DbGetAllPpIdsAndNames fills a static map, and
// DbGetNextPpIdsAndNames hands out one entry per call, so the first must run before the second.
// DbLastSqlCode is shared with the other database code.
constexpr int kPhpTextBuffer = 32;
constexpr const char* kPhpDefnAbort = "DbAbort during select - phys_prop_defn table";
constexpr const char* kPhpDefnAlert = "DbAlert during select - phys_prop_defn table";
constexpr const char* kPhpSetAbort = "DbAbort during insert - phys_prop_set_defn table";
constexpr const char* kPhpSetAlert = "DbAlert during insert - phys_prop_set_defn table";
constexpr const char* kPhpAllowAbort = "DbAbort during select - allowable_phys_prop table";
constexpr const char* kPhpAllowAlert = "DbAlert during select - allowable_phys_prop table";
constexpr const char* kPhpFetchAbort = "DbAbort during fetch of allowable physical properties";
constexpr const char* kPhpSetGetAbort = "DbAbort during get - phys_prop_set_nbr_defn";
constexpr const char* kPhpSetGetAlert = "DbAlert during get - phys_prop_set_nbr_defn";

// Makes a missing database an ordinary failed result, so callers need no separate path for it.
KdbResult phpNoDb() { return KdbResult(kdbNoDatabase); }

// At most size - 1 characters are kept, 31 by default, and the last byte is set because strncpy
// does not terminate a text that fills the buffer. It also pads short texts with zeros, so out
// must really have size bytes.
void phpCopy(char* out, const char* text, int size = kPhpTextBuffer) {
  if (!out || size <= 0) return;
  std::strncpy(out, text ? text : "", static_cast<size_t>(size - 1));
  out[size - 1] = '\0';
}

// Property ids are held in 16 bits, so callers have to pass values from -32768 to 32767. Set ids
// follow the same rule, while analysis codes keep the full int.
KdbResult phpProp(int propId, KdbRef<PhysProp>& prop) {
  return Db::m_current ? PhysProp::lookup(prop, static_cast<std::int16_t>(propId)) : phpNoDb();
}
KdbResult phpCode(int analysisCodeId, KdbRef<AnalysisCode>& code) {
  return Db::m_current ? AnalysisCode::lookup(code, analysisCodeId) : phpNoDb();
}
KdbResult phpSet(int setId, KdbRef<PhysPropSet>& set) {
  return Db::m_current ? PhysPropSet::lookup(set, static_cast<std::int16_t>(setId)) : phpNoDb();
}

// Looks up the analysis code, the property and their allowable row, each
// while the one before succeeded.
KdbResult phpAllowable(int analysisCodeId, int propId, KdbRef<AllowablePhysProp>& row, KdbRef<PhysProp>* propOut) {
  KdbRef<AnalysisCode> code;
  KdbRef<PhysProp> prop;
  KdbResult r = phpCode(analysisCodeId, code);
  if (r.isOk()) r = phpProp(propId, prop);
  if (r.isOk()) r = AllowablePhysProp::lookup(row, prop, code);
  // Handed out even after a failure, and still null when the analysis code was not found, so
  // callers must check the result first.
  if (propOut) *propOut = prop;
  return r;
}

struct PhpAllowOut {
  // Text buffers may be null, or else need 32 bytes each. The number pointers are written without
  // a test and must be valid.
  char* alias;
  int* requiredFlag;
  int* dataTypes;
  int* defaultDataType;
  char* intFn;
  char* realFn;
  char* charFn;
};

void phpFill(const KdbRef<AllowablePhysProp>& row, const PhpAllowOut& o) {
  phpCopy(o.alias, row->physPropAlias());
  *o.requiredFlag = row->requiredFlag();
  *o.defaultDataType = row->defaultDataType();
  phpCopy(o.intFn, row->intValidationFn());
  phpCopy(o.realFn, row->realValidationFn());
  phpCopy(o.charFn, row->charValidationFn());
  KdbFixedArray<std::int16_t> types = row->allowableDataTypes();
  // Fills each of the PP_ALLOWABLE_TYPES entries: a row holding two types gives those two followed
  // by zeros.
  for (int i = 0; i < PP_ALLOWABLE_TYPES; ++i) o.dataTypes[i] = i < types.getCount() ? types.get(i) : 0;
}

// Status of the allowable-property getters: no row and alerts 13000125.
int phpAllowStatus(int sql) {
  // Positive codes are handled here so that they give the missing-property status; only success
  // and failures go on to the common status function.
  if (sql > 0) {
    DbLastSqlCode = sql;
    return FA_STS_PHYS_PROP_MISSING;
  }
  return DB_ACCESS_STATUS(sql, kPhpFetchAbort, kPhpFetchAbort, FA_STS_PHYS_PROP_MISSING);
}

// Creates the set row, sizes its arrays and fills them member by member. Null orders leave the
// neutral file orders of the set untouched.
int phpCreateSet(int setId, const char* name, int n, const int* propIds, const int* orders) {
  try {
    if (!Db::m_current) return DB_ACCESS_STATUS(phpNoDb().SQLCode(), kPhpSetAbort, kPhpSetAlert, 0);
    KdbRef<PhysPropSet> set;
    KdbResult r = PhysPropSet::insert(set, static_cast<std::int16_t>(setId));
    if (r.isOk()) r = set->set_name(name ? name : "");
    // A negative count is treated as an empty set.
    const int size = n < 0 ? 0 : n;
    KdbRefVarArray<PhysProp> members;
    KdbVarArray<std::int16_t> nfOrders;
    if (r.isOk()) {
      members = set->physProps();
      r = members.setSize(size);
    }
    if (r.isOk() && orders) {
      nfOrders = set->neutralFileOrders();
      r = nfOrders.setSize(size);
    }
    int stored = 0;
    for (int i = 0; r.isOk() && i < size; ++i) {
      // The order is written before the property lookup, so an unknown id leaves one order without
      // a member; the shortening below removes it.
      if (orders) r = nfOrders.set(i, static_cast<std::int16_t>(orders[i]));
      KdbRef<PhysProp> prop;
      if (r.isOk()) r = phpProp(propIds[i], prop);
      if (r.isOk()) r = members.set(i, prop);
      // Counts complete entries only, which makes it the length to cut back to.
      if (r.isOk()) stored = i + 1;
    }
    // A set whose member list stopped at an unknown id keeps the members
    // stored before it.
    if (r.value() == kdbNotFound && stored < size) {
      // For ids 4, 9, 888 and 5 with 888 unknown, stored is 2: both arrays shrink to 2 entries and
      // id 5 is not tried. The not-found result still goes into the returned status.
      members.setSize(stored);
      if (orders) nfOrders.setSize(stored);
    }
    return DB_ACCESS_STATUS(r.SQLCode(), kPhpSetAbort, kPhpSetAlert, DB_ACCESS_NOT_FOUND_ALERTS);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Walk over the used property ids: property id -> data type of its first value.
struct PhpWalk {
  // A map gives each id once and in ascending order, whatever the order of the value rows.
  std::map<int, int> ids;
  std::map<int, int>::const_iterator current;
  // Kept apart from exhausted so that a finished walk reports its end once, and a call after that
  // reports that there is no walk.
  bool started = false;
  bool exhausted = true;
};
PhpWalk& phpWalk() {
  // There is one walk for the whole process; starting another discards the position of the first.
  static PhpWalk walk;
  return walk;
}

}  // namespace

int DbFCreatePhysPropDefn(int propId, const char* name) {
  try {
    KdbRef<PhysProp> prop;
    const int sql = phpProp(propId, prop).SQLCode();
    // Finding the property is the error case here, so the engine code is set to 0 and the
    // duplicate is reported through the status alone.
    if (sql == 0) {
      DbLastSqlCode = 0;
      return DB_STS_DUPLICATE;
    }
    // Not found is the expected answer for a new id; other codes go through the status check
    // before the insert.
    if (sql != DB_SQL_NOT_FOUND) {
      if (int st = DB_ACCESS_STATUS(sql, kPhpDefnAbort, kPhpDefnAlert, 0)) return st;
    }
    KdbResult r = PhysProp::insert(prop, static_cast<std::int16_t>(propId));
    if (r.isOk()) r = prop->set_name(name ? name : "");
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during insert - phys_prop_defn table",
                            "DbAlert during insert - phys_prop_defn table", 0);
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return DB_STS_DUPLICATE;
}

int DbFCreatePhysPropSetDefn(int setId, const char* name, int n, const int* propIds) {
  return phpCreateSet(setId, name, n, propIds, nullptr);
}

// orders runs parallel to propIds and needs n entries as well.
int DbFCreatePpSetDefnWnord(int setId, const char* name, int n, const int* propIds, const int* orders) {
  return phpCreateSet(setId, name, n, propIds, orders);
}

// Works in stages so that each obstacle gets its own status: missing property, existing pair,
// alias already taken, missing analysis code. The row is written only after these checks.
int DbFCreateAllowablePhysProp(int analysisCodeId, int propId, const char* alias, int requiredFlag,
                               const int dataTypes[PP_ALLOWABLE_TYPES], int defaultDataType, int neutralFileOrder,
                               const char* intValidationFn, const char* realValidationFn,
                               const char* charValidationFn) {
  const char* aliasText = alias ? alias : "";
  // Stage 1: the property must exist.
  try {
    KdbRef<PhysProp> prop;
    if (int st =
            DB_ACCESS_STATUS(phpProp(propId, prop).SQLCode(), kPhpDefnAbort, kPhpDefnAlert, FA_STS_PHYS_PROP_MISSING))
      return st;
  }
  DB_CATCH_RETURN_ZERO
  // Stages 2 and 3: neither the pair nor the alias under the code may exist.
  try {
    KdbRef<AllowablePhysProp> row;
    KdbResult r = phpAllowable(analysisCodeId, propId, row, nullptr);
    if (r.isOk()) return DB_STS_DUPLICATE;
    if (int st = DB_ACCESS_STATUS(r.SQLCode(), kPhpAllowAbort, kPhpAllowAlert, 0)) return st;
    KdbRef<AnalysisCode> code;
    r = phpCode(analysisCodeId, code);
    // The alias is looked up together with the analysis code, so the same alias may be used again
    // under a different code.
    if (r.isOk()) r = Db::m_current->lookup(row, AllowablePhysPropppa_ac(aliasText, code));
    if (r.isOk()) return DB_STS_DUPLICATE;
    if (int st = DB_ACCESS_STATUS(r.SQLCode(), kPhpAllowAbort, kPhpAllowAlert, 0)) return st;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return DB_STS_DUPLICATE;
  }
  // Stage 4: the row itself.
  try {
    KdbRef<AnalysisCode> code;
    KdbRef<PhysProp> prop;
    KdbResult r = phpCode(analysisCodeId, code);
    // The checks above do not single out a missing analysis code, so it gets its own status here.
    if (r.value() == kdbNotFound) {
      DbLastSqlCode = r.SQLCode();
      return FA_STS_ANALYSIS_CODE_MISSING;
    }
    if (r.isOk()) r = phpProp(propId, prop);
    KdbRef<AllowablePhysProp> row;
    if (r.isOk()) r = AllowablePhysProp::insert(row, prop, code);
    if (r.isOk()) r = row->set_physPropAlias(aliasText);
    if (r.isOk()) r = row->set_requiredFlag(static_cast<std::int16_t>(requiredFlag));
    if (r.isOk()) r = row->set_defaultDataType(static_cast<std::int16_t>(defaultDataType));
    if (r.isOk()) r = row->set_neutralFileOrder(static_cast<std::int16_t>(neutralFileOrder));
    // Null texts are stored as empty ones, here and for the two functions that follow.
    if (r.isOk()) r = row->set_intValidationFn(intValidationFn ? intValidationFn : "");
    if (r.isOk()) r = row->set_realValidationFn(realValidationFn ? realValidationFn : "");
    if (r.isOk()) r = row->set_charValidationFn(charValidationFn ? charValidationFn : "");
    if (r.isOk()) {
      // A null dataTypes stores zeros in each position.
      KdbFixedArray<std::int16_t> types = row->allowableDataTypes();
      for (int i = 0; r.isOk() && i < PP_ALLOWABLE_TYPES; ++i)
        r = types.set(i, static_cast<std::int16_t>(dataTypes ? dataTypes[i] : 0));
    }
    // A row that could not be completed is not kept.
    if (!r.isOk() && !row.isNull()) row.remove();
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during insert - allowable_phys_prop table",
                            "DbAlert during insert - allowable_phys_prop table", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFGetAllowablePhysProp(int analysisCodeId, int propId, char* alias, int* requiredFlag,
                            int dataTypes[PP_ALLOWABLE_TYPES], int* defaultDataType, int* neutralFileOrder,
                            char* intValidationFn, char* realValidationFn, char* charValidationFn) {
  // Set only once the outputs are filled, so the return after the handler can tell a completed
  // read from one that threw earlier.
  bool read = false;
  try {
    KdbRef<AllowablePhysProp> row;
    KdbResult r = phpAllowable(analysisCodeId, propId, row, nullptr);
    if (r.isOk()) {
      phpFill(row,
              {alias, requiredFlag, dataTypes, defaultDataType, intValidationFn, realValidationFn, charValidationFn});
      *neutralFileOrder = row->neutralFileOrder();
      read = true;
    }
    return phpAllowStatus(r.SQLCode());
  }
  DB_CATCH_RETURN_ZERO
  return read ? 0 : FA_STS_PHYS_PROP_MISSING;
}

// Takes the allowable row like DbFGetAllowablePhysProp, but the neutral file order comes from the
// property's position in the given set instead of from the row.
int DbFGetAPhysPropWNord(int analysisCodeId, int propId, int setId, char* alias, int* requiredFlag,
                         int dataTypes[PP_ALLOWABLE_TYPES], int* defaultDataType, int* neutralFileOrder,
                         char* intValidationFn, char* realValidationFn, char* charValidationFn) {
  bool read = false;
  KdbRef<PhysProp> prop;
  try {
    KdbRef<AllowablePhysProp> row;
    // The property reference is declared outside the block because the set search below compares
    // members with it.
    KdbResult r = phpAllowable(analysisCodeId, propId, row, &prop);
    DbLastSqlCode = r.SQLCode();
    if (r.isOk()) {
      phpFill(row,
              {alias, requiredFlag, dataTypes, defaultDataType, intValidationFn, realValidationFn, charValidationFn});
      read = true;
    }
  }
  DB_CATCH_RETURN_ZERO
  if (!read) return FA_STS_NO_ALLOWABLE;
  try {
    KdbRef<PhysPropSet> set;
    KdbResult r = phpSet(setId, set);
    // Stays 0 when the property is not in the set or the set has no orders.
    int order = 0;
    if (r.isOk()) {
      KdbVarArray<std::int16_t> orders = set->neutralFileOrders();
      KdbRefVarArray<PhysProp> members = set->physProps();
      const int n = orders.getCount();
      for (int i = 0; i < n; ++i) {
        // The two arrays are matched by position: with members 4, 9 and 12 and orders 10, 20 and
        // 30, property 9 gets 20.
        if (members[i].isSame(prop)) {
          order = orders.get(i);
          break;
        }
      }
    }
    const int sql = r.SQLCode();
    // A set that does not exist still gives order 0; only a failure leaves the output alone.
    if (sql >= 0) *neutralFileOrder = order;
    return DB_ACCESS_STATUS(sql, kPhpSetGetAbort, kPhpSetGetAlert, 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFGetPropNameFromIds(int analysisCodeId, int propId, char* alias) {
  bool read = false;
  try {
    KdbRef<AllowablePhysProp> row;
    KdbResult r = phpAllowable(analysisCodeId, propId, row, nullptr);
    if (r.isOk()) {
      phpCopy(alias, row->physPropAlias());
      read = true;
    }
    return phpAllowStatus(r.SQLCode());
  }
  DB_CATCH_RETURN_ZERO
  return read ? 0 : FA_STS_PHYS_PROP_MISSING;
}

// Writes one id per member without a limit, so propIds must be sized from DbFGetPhysPropSetNum
// first. If the set is not found, the outputs are not written.
int DbFGetPhysPropSetDefn(int setId, char* name, int* count, int* propIds) {
  try {
    KdbRef<PhysPropSet> set;
    KdbResult r = phpSet(setId, set);
    if (r.isOk()) {
      phpCopy(name, set->name());
      KdbRefVarArray<PhysProp> members = set->physProps();
      const int n = members.getCount();
      *count = n;
      for (int i = 0; i < n; ++i) {
        KdbRef<PhysProp> prop = members[i];
        // An empty member becomes 0 and keeps its place, so positions still match the stored set.
        propIds[i] = prop.isNull() ? 0 : prop->id();
      }
    }
    return DB_ACCESS_STATUS(r.SQLCode(), kPhpSetGetAbort, kPhpSetGetAlert, 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFGetPhysPropSetNum(int setId, int* count) {
  try {
    KdbRef<PhysPropSet> set;
    KdbResult r = phpSet(setId, set);
    if (r.isOk()) *count = set->physProps().getCount();
    const int sql = r.SQLCode();
    const int st = DB_ACCESS_STATUS(sql, "DbAbort during get - phys_prop_set_nbr_num",
                                    "DbAlert during get - phys_prop_set_nbr_num", DB_SQL_NOT_FOUND);
    // A positive engine code that the status function reduced to 0 is returned after all, so a
    // missing set is not mistaken for an empty one.
    return st == 0 && sql > 0 ? sql : st;
  }
  DB_CATCH_RETURN_ZERO
  return DbLastSqlCode;
}

int DbFGetPhysPropSetName(int setId, int length, char* name) {
  try {
    KdbRef<PhysPropSet> set;
    KdbResult r = phpSet(setId, set);
    if (r.isOk()) {
      KdbString text = set->name();
      // An empty stored name leaves the caller's buffer as it was, so callers should initialise
      // it. Longer names are cut to length - 1 characters.
      if (!text.isEmpty() && length > 0 && name) phpCopy(name, text.c_str(), length);
    }
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during get - phys_prop_set_nbr_name",
                            "DbAlert during get - phys_prop_set_nbr_name", 0);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetAllPpIdsAndNames() {
  PhpWalk& walk = phpWalk();
  walk.ids.clear();
  walk.started = false;
  walk.exhausted = true;
  int st = DbMemInitAllPropValues();
  // No value rows counts as success, but the walk is not started, so the next call returns
  // FA_STS_NO_WALK.
  if (st == FA_STS_NO_ROW) return 0;
  if (st) return st;
  walk.started = true;
  // emplace ignores an id already present, so the first row decides the type: rows (5, 1), (3, 2)
  // and (5, 3) give 3 with type 2, then 5 with type 1.
  while (const DbPhysPropValueRecord* row = DbMemNextPropValue())
    walk.ids.emplace(row->physPropId, static_cast<int>(row->dataType));
  walk.current = walk.ids.begin();
  walk.exhausted = walk.current == walk.ids.end();
  return 0;
}

int DbGetNextPpIdsAndNames(int* propId, char* name, int* dataType) {
  PhpWalk& walk = phpWalk();
  if (!walk.started) return FA_STS_NO_WALK;
  // The end is reported once and the map released; later calls find no walk until a new one is
  // started.
  if (walk.exhausted) {
    walk.ids.clear();
    walk.started = false;
    return FA_STS_END_OF_WALK;
  }
  *propId = walk.current->first;
  *dataType = walk.current->second;
  try {
    KdbRef<PhysProp> prop;
    KdbResult r = phpProp(*propId, prop);
    const int sql = r.SQLCode();
    DbLastSqlCode = sql;
    // Both error returns leave the position unchanged, so the next call tries the same id again.
    if (sql == DB_SQL_DUPLICATE) return DB_STS_DUPLICATE;
    if (sql < 0) return DB_ACCESS_STATUS(sql, "DbAbort during fetch phys_prop_defn", "", 0);
    // An id that is used but has no definition is still delivered, with an empty name.
    phpCopy(name, r.isOk() ? prop->name().c_str() : "", PP_WALK_NAME_BUFFER);
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    phpCopy(name, "", PP_WALK_NAME_BUFFER);
  }
  // Reached after a handled exception too, so an id whose lookup throws does not hold up the walk.
  ++walk.current;
  walk.exhausted = walk.current == walk.ids.end();
  return 0;
}

int DbModifyPhysPropRegion(int id, const char* name, int elementTypeId, int geometricCode, int condenseCode,
                           int formulationCode, int laminateCode, int dofSetId) {
  // Forwards the arguments with 0 as the last one and returns the status unchanged.
  return DbModifyPhysPropRegionById(id, name, elementTypeId, geometricCode, condenseCode, formulationCode, laminateCode,
                                    dofSetId, 0);
}
