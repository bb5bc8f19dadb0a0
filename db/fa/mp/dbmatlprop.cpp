// Material property definitions, aliases and allowable property lists.
#include "db/fa/mp/dbmatlprop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "db/fa/mp/dbmatldefn.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbevents.h"
#include "db/util/dbhandle.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/strings/str.h"
#include "utilities/message/message.h"

namespace {

// Defines material properties and keeps their aliases and allowable-property lists in the kdb
// database. Most alias and list functions first resolve analysis code, type, category and model
// into row references, because the stored rows are keyed by those references and not by plain ids.
// The outcome travels as one KdbResult that later steps test before they run, and it is turned
// into a status at the end. A missing row is an ordinary outcome here, which each function maps to
// its own status or to 0. Several paths also set DbLastSqlCode, so a caller can tell "nothing
// found" from success when the status is 0.
bool mpropMissing(const KdbResult& r) { return r == KdbResult(kdbNotFound) || r == KdbResult(kdbEndOfCursor); }

// The last argument is the status for a missing row, and 0 makes such a result read as success.
// Callers that must report a missing row therefore test mpropMissing before they come here.
int mpropStatus(const KdbResult& r, const char* abortText) {
  return DB_ACCESS_STATUS(r.SQLCode(), abortText, abortText, 0);
}

// The limit leaves out the terminator, so out must hold most + 1 bytes: 79 goes with an 80-byte
// buffer and 31 with a 32-byte one. Longer text is cut without notice.
void mpropCopy(char* out, const KdbString& text, std::size_t most) {
  const std::size_t n = std::min(text.length(), most);
  std::memcpy(out, text.c_str(), n);
  out[n] = '\0';
}

// Whether T has a row with this id under any analysis code.
template <class T, class K>
KdbResult mpropAnyCode(int id) {
  // The key is (id, analysis code), but only field 0 is set and the iterator is told to match one
  // field, so a row under whichever code satisfies it. One call of next is enough: it yields
  // either a row or a result that mpropMissing recognises.
  K key;
  KdbResult r = key.setField(0, id);
  KdbIter<T> it;
  if (r.isOk()) r = T::initIterator(it, key, 1);
  KdbRef<T> row;
  if (r.isOk()) r = it.next(row);
  it.empty();
  return r;
}

// Row references filled in order by mpropLookupKeys. Category and model are found under the code,
// so code has to be resolved before them.
struct MpropKeys {
  KdbRef<AnalysisCode> code;
  KdbRef<AnalysisType> type;
  KdbRef<MaterialCategory> category;
  KdbRef<ConstitutiveModel> model;
};

// Looks up code, type, category (id, code) and model (id, code); the status
// of the first missing one, or the failing result.
int mpropLookupKeys(int analysisCode, int analysisType, int categoryId, int modelId, MpropKeys& k, KdbResult& r) {
  // Each lookup runs only while r is good. A failure other than a missing row skips the rest and
  // still returns 0, so callers must check r as well as the returned status.
  r = AnalysisCode::lookup(k.code, analysisCode);
  if (mpropMissing(r)) return DB_STS_ANALYSIS_CODE_NOT_FOUND;
  if (r.isOk()) r = AnalysisType::lookup(k.type, analysisType);
  if (mpropMissing(r)) return DB_STS_ANALYSIS_TYPE_NOT_FOUND;
  if (r.isOk()) r = MaterialCategory::lookup(k.category, categoryId, k.code);
  if (mpropMissing(r)) return DB_STS_MATL_CATEGORY_NOT_FOUND;
  if (r.isOk()) r = ConstitutiveModel::lookup(k.model, modelId, k.code);
  if (mpropMissing(r)) return DB_STS_CONST_MODEL_NOT_FOUND;
  return 0;
}

// Finds the one list stored for the four keys and five magic numbers; magic must hold five values.
// A missing key row and a missing list both come back as kdbNotFound, so the readers cannot tell
// which of them was absent.
KdbResult mpropListRow(int analysisCode, int analysisType, int categoryId, int modelId, const int* magic,
                       KdbRef<AllowableMatlProp>& row) {
  MpropKeys k;
  KdbResult r;
  if (mpropLookupKeys(analysisCode, analysisType, categoryId, modelId, k, r) != 0) return KdbResult(kdbNotFound);
  if (!r.isOk()) return r;
  return AllowableMatlProp::lookup(row, k.code, k.type, k.category, k.model, magic[0], magic[1], magic[2], magic[3],
                                   magic[4]);
}

// Visits every allowable list of the model in key order.
template <class Visit>
KdbResult mpropAllLists(int analysisCode, int analysisType, int categoryId, int modelId, Visit visit) {
  MpropKeys k;
  KdbResult r;
  if (mpropLookupKeys(analysisCode, analysisType, categoryId, modelId, k, r) != 0) return KdbResult(kdbNotFound);
  if (!r.isOk()) return r;
  // Only the first four key fields are fixed, so the iterator runs through the lists of every
  // magic-number combination of this model.
  AllowableMatlPropac_at_mc_cm_mn key;
  r = key.setFieldRef(0, k.code);
  if (r.isOk()) r = key.setFieldRef(1, k.type);
  if (r.isOk()) r = key.setFieldRef(2, k.category);
  if (r.isOk()) r = key.setFieldRef(3, k.model);
  KdbIter<AllowableMatlProp> it;
  if (r.isOk()) r = AllowableMatlProp::initIterator(it, key, 4);
  KdbRef<AllowableMatlProp> row;
  while (r.isOk()) {
    r = it.next(row);
    if (r.isOk()) visit(row->materialProps());
  }
  it.empty();
  // Running off the end of the cursor is the normal way out of the loop, so it becomes a good
  // result. A model without lists is therefore good too, whereas a missing key row has already
  // returned kdbNotFound above.
  return mpropMissing(r) ? KdbResult() : r;
}

// Count status: -803, failures by the frame; otherwise 13000165 for 0.
int mpropCountStatus(const KdbResult& r, int count, const char* abortText) {
  // The SQL code is recorded before the branch, so a missing list leaves its code behind even
  // though the status comes from the count. Only negative codes are failures; a missing list
  // arrives with count 0 and gets the same status as an empty one.
  DbLastSqlCode = r.SQLCode();
  if (r.SQLCode() < 0) return mpropStatus(r, abortText);
  return count == 0 ? DB_STS_NO_ALLOWABLE_MATL_PROP : 0;
}

// Unlike mpropCountStatus, this gives 0 for a missing list. The caller's array is then untouched
// and DbLastSqlCode alone shows that nothing was read.
int mpropGetStatus(const KdbResult& r, const char* abortText) {
  DbLastSqlCode = r.SQLCode();
  return r.SQLCode() < 0 ? mpropStatus(r, abortText) : 0;
}

}  // namespace

int DbCreateMatlPropDefn(int propId, const char* name) {
  KdbResult r(kdbNotFound);
  try {
    KdbRef<MaterialProp> row;
    r = MaterialProp::lookup(row, propId);
    if (r.isOk()) return DB_STS_DUPLICATE;
    // Only a definite "no such row" may go on to the insert; another failure of the lookup says
    // nothing about whether the id is free.
    if (!mpropMissing(r)) return mpropStatus(r, "DbAbort during select - matl_prop_defn");
    // The insert creates the row with its id alone. The name is set afterwards and stored by
    // update, whose result then decides the status.
    r = MaterialProp::insert(row, propId);
    if (r.isOk()) {
      (void)row->set_name(name ? name : "");
      r = row.update();
    }
  }
  DB_CATCH_RETURN_ZERO
  return mpropStatus(r, "DbAbort during insert - matl_prop_defn");
}

int DbGetMaterialPropDefn(int propId, char* name) {
  KdbResult r(kdbNotFound);
  try {
    KdbRef<MaterialProp> row;
    r = MaterialProp::lookup(row, propId);
    if (r.isOk()) mpropCopy(name, row->name(), 79);
  }
  DB_CATCH_RETURN_ZERO
  if (mpropMissing(r)) {
    // Set by hand because this path returns without going through mpropStatus. The name buffer is
    // left unchanged.
    DbLastSqlCode = DB_SQL_NOT_FOUND;
    return DB_STS_MATL_PROP_DEFN_NOT_FOUND;
  }
  return mpropStatus(r, "DbAbort during select - matl_prop_defn");
}

int DbGetMaterialPropertyIdCount(int* count) {
  *count = MaterialProp::getCount();
  return 0;
}

int DbGetMaterialPropertyIds(int* ids) {
  try {
    // The iterator is static and so shared by all calls: getAll restarts it and empty() clears it
    // after the walk.
    static KdbIter<MaterialProp> it;
    KdbResult r = MaterialProp::getAll(it);
    if (r.SQLCode() < 0) return mpropStatus(r, "DbAbort during open cursor");
    KdbRef<MaterialProp> row;
    int n = 0;
    while (r.isOk()) {
      r = it.next(row);
      if (r.isOk()) ids[n++] = row->id();
    }
    it.empty();
    // The loop also stops with a result that is not good at the normal end of the cursor, so only
    // a negative SQL code counts as a failure here.
    if (r.SQLCode() < 0) return mpropStatus(r, "DbAbort during fetch cursor");
    // A complete walk ends on the end-of-cursor result, so the code is put back to 0 to report
    // success.
    DbLastSqlCode = 0;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int GetMatPropIdFromName(const char* name, int* id) {
  static const char* const origin = "GetMatPropIdFromName";
  *id = 0;
  if (!name || name[0] == '\0') {
    WarnUser(0, "Material property name string supplied is empty", origin);
    return -1;
  }
  int count = 0;
  if (const int st = DbGetMaterialPropertyIdCount(&count)) {
    WarnUser(st, "status!=0 for DbGetMaterialPropertyIdCount()", origin);
    return st;
  }
  // With no definitions at all the name is not searched for and no warning is given; id stays 0.
  if (count == 0) return 0;
  // One walk over the definitions; the last match wins.
  KdbIter<MaterialProp> it;
  KdbResult r = MaterialProp::getAll(it);
  KdbRef<MaterialProp> row;
  bool found = false;
  while (r.isOk()) {
    r = it.next(row);
    if (!r.isOk()) break;
    // Only the stored name loses its trailing blanks. A stored "EX  " matches the argument "ex",
    // but the argument "ex " matches nothing.
    std::string stored(row->name().c_str());
    while (!stored.empty() && stored.back() == ' ') stored.pop_back();
    if (StrCmpNoCase(stored.c_str(), name) == 0) {
      *id = row->id();
      // There is no break here, so the walk goes on after a match. If it meets ids 3 and 8 with
      // equal names, id ends as 8.
      found = true;
    }
  }
  it.empty();
  if (!mpropMissing(r) && !r.isOk()) {
    const int st = mpropStatus(r, "DbAbort during fetch cursor");
    WarnUser(st, "status!=0 for DbGetMaterialPropertyIds()", origin);
    return st;
  }
  if (!found) {
    // The fixed wording takes 55 characters, which leaves room for a name of 104; with a longer
    // one snprintf cuts the end of the message.
    char text[160];
    std::snprintf(text, sizeof text, "Material property name '%s' isn't defined in the database", name);
    WarnUser(0, text, origin);
    return -1;
  }
  return 0;
}

int DbCreateMatlPropAlias(int analysisCode, int analysisType, int categoryId, int modelId, int propId,
                          const char* alias, int fieldOkFlag) {
  KdbResult r(kdbNotFound);
  try {
    KdbRef<AnalysisCode> code;
    r = AnalysisCode::lookup(code, analysisCode);
    if (mpropMissing(r)) return DB_STS_ANALYSIS_CODE_NOT_FOUND;
    if (const int st = mpropStatus(r, "DbAbort during select - analysis_code")) return st;
    KdbRef<AnalysisType> type;
    r = AnalysisType::lookup(type, analysisType);
    if (mpropMissing(r)) return DB_STS_ANALYSIS_TYPE_NOT_FOUND;
    if (const int st = mpropStatus(r, "DbAbort during select - analysis_type")) return st;
    // Category and model are first sought under any code, so that an id unknown everywhere gets
    // its own error status. Existing only under another code is a different case, settled by the
    // exact lookups further down.
    r = mpropAnyCode<MaterialCategory, MaterialCategoryid_ac>(categoryId);
    if (mpropMissing(r)) return DB_STS_MATL_CATEGORY_NOT_FOUND;
    if (const int st = mpropStatus(r, "DbAbort during select - material_category")) return st;
    r = mpropAnyCode<ConstitutiveModel, ConstitutiveModelid_ac>(modelId);
    if (mpropMissing(r)) return DB_STS_CONST_MODEL_NOT_FOUND;
    if (const int st = mpropStatus(r, "DbAbort during select - constitutive_model")) return st;
    KdbRef<MaterialProp> prop;
    r = MaterialProp::lookup(prop, propId);
    if (mpropMissing(r)) return DB_STS_MATL_PROP_DEFN_NOT_FOUND;
    if (const int st = mpropStatus(r, "DbAbort during select - matl_prop_defn")) return st;
    KdbRef<MaterialCategory> category;
    KdbRef<ConstitutiveModel> model;
    r = MaterialCategory::lookup(category, categoryId, code);
    if (r.isOk()) r = ConstitutiveModel::lookup(model, modelId, code);
    // Example: category 4 exists only under code 2 and the call is for code 1. The check by id
    // alone passed, this exact lookup misses, and the function returns 0 without a row; only
    // DbLastSqlCode tells.
    if (mpropMissing(r)) {
      DbLastSqlCode = DB_SQL_NOT_FOUND;
      return 0;
    }
    KdbRef<MaterialPropAlias> row;
    // The property comes before the model in this key, and DbGetMatlPropAlias must pass them in
    // the same order.
    if (r.isOk()) r = MaterialPropAlias::insert(row, code, type, category, prop, model);
    if (r.isOk()) {
      (void)row->set_aliasStr(alias ? alias : "");
      (void)row->set_fieldOkFlag(static_cast<std::int16_t>(fieldOkFlag));
      r = row.update();
    }
  }
  DB_CATCH_RETURN_ZERO
  return mpropStatus(r, "DbAbort during insert - material_prop_alias");
}

int DbGetMatlPropAlias(int analysisCode, int analysisType, int categoryId, int modelId, int propId, char* alias,
                       int* fieldOkFlag) {
  KdbResult r(kdbNotFound);
  try {
    MpropKeys k;
    KdbRef<MaterialProp> prop;
    KdbRef<MaterialPropAlias> row;
    // The specific status for a missing code, type, category or model is dropped, so every missing
    // part ends in the same alias-not-found answer below.
    if (mpropLookupKeys(analysisCode, analysisType, categoryId, modelId, k, r) != 0) r = KdbResult(kdbNotFound);
    if (r.isOk()) r = MaterialProp::lookup(prop, propId);
    if (r.isOk()) r = MaterialPropAlias::lookup(row, k.code, k.type, k.category, prop, k.model);
    if (r.isOk()) {
      mpropCopy(alias, row->aliasStr(), 31);
      *fieldOkFlag = row->fieldOkFlag();
    }
  }
  DB_CATCH_RETURN_ZERO
  if (mpropMissing(r)) {
    // Both outputs are cleared only when something is missing; after another failure they keep
    // what the caller had in them.
    alias[0] = '\0';
    *fieldOkFlag = 0;
    DbLastSqlCode = DB_SQL_NOT_FOUND;
    return DB_STS_MATL_PROP_ALIAS_NOT_FOUND;
  }
  return mpropStatus(r, "DbAbort during select - matl_prop_alias");
}

int DbCreateAllowableMatlProps(int analysisCode, int analysisType, int categoryId, int modelId, const int* magicNumbers,
                               const int* propIds, int count) {
  // An empty request returns before any lookup, so it creates no row and does not report missing
  // keys.
  if (count <= 0) return 0;
  KdbResult r(kdbNotFound);
  try {
    MpropKeys k;
    // Creation passes on the exact status of the missing key, where the list readers fold them all
    // into "not found".
    if (const int st = mpropLookupKeys(analysisCode, analysisType, categoryId, modelId, k, r)) return st;
    KdbRef<AllowableMatlProp> row;
    if (r.isOk())
      r = AllowableMatlProp::insert(row, k.code, k.type, k.category, k.model, magicNumbers[0], magicNumbers[1],
                                    magicNumbers[2], magicNumbers[3], magicNumbers[4]);
    if (r.isOk()) {
      AggregateHandle list = row->materialProps();
      // The full length is set before filling, so a stop halfway does not shorten the list. With
      // count 3 and an unknown second id, element 0 is set, the loop leaves at i = 1, and the row
      // is still stored with length 3.
      r = list.setSize(count);
      int missing = 0;
      for (int i = 0; r.isOk() && i < count; ++i) {
        KdbRef<MaterialProp> prop;
        r = MaterialProp::lookup(prop, propIds[i]);
        if (mpropMissing(r)) {
          missing = DB_STS_MATL_PROP_DEFN_NOT_FOUND;
          break;
        }
        if (r.isOk()) r = DbSetValueAt(list, i, propIds[i]);
      }
      // The update runs even when the loop stopped early, which is how a partly filled row gets
      // stored. Its own result counts only if the filling succeeded; an unknown property id takes
      // precedence over it.
      const KdbResult u = row.update();
      if (missing) {
        DbLastSqlCode = DB_SQL_NOT_FOUND;
        return missing;
      }
      if (r.isOk()) r = u;
    }
  }
  DB_CATCH_RETURN_ZERO
  return mpropStatus(r, "DbAbort during insert - allowable_matl_prop");
}

int DbCountAllowableMatlProps(int analysisCode, int analysisType, int categoryId, int modelId, const int* magicNumbers,
                              int* count) {
  KdbRef<AllowableMatlProp> row;
  const KdbResult r = mpropListRow(analysisCode, analysisType, categoryId, modelId, magicNumbers, row);
  *count = r.isOk() ? row->materialProps().getCount() : 0;
  return mpropCountStatus(r, *count, "DbAbort during select count - allowable_matl_prop");
}

// The array has no size argument, so it must hold the number given by DbCountAllowableMatlProps
// for the same keys and magic numbers.
int DbGetAllowableMatlProps(int analysisCode, int analysisType, int categoryId, int modelId, const int* magicNumbers,
                            int* propIds) {
  KdbRef<AllowableMatlProp> row;
  const KdbResult r = mpropListRow(analysisCode, analysisType, categoryId, modelId, magicNumbers, row);
  if (r.isOk()) {
    const AggregateHandle list = row->materialProps();
    const int n = list.getCount();
    for (int i = 0; i < n; ++i) propIds[i] = DbAggregateGetInt(list, i);
  }
  return mpropGetStatus(r, "DbAbort during fetch cursor - material");
}

int DbCountAllAllowableMatlProps(int analysisCode, int analysisType, int categoryId, int modelId, int* count) {
  *count = 0;
  // Adds up list lengths and not distinct properties: lists of 3 and 2 entries give 5 even if they
  // share an id.
  const KdbResult r = mpropAllLists(analysisCode, analysisType, categoryId, modelId,
                                    [&](const AggregateHandle& list) { *count += list.getCount(); });
  return mpropCountStatus(r, *count, "DbAbort during select count - allowable_matl_prop");
}

int DbGetAllAllowableMatlProps(int analysisCode, int analysisType, int categoryId, int modelId, int* propIds) {
  // The write position lives outside the visitor and carries on from list to list. After a first
  // list of 3 the next one starts at propIds[3], so the array must hold the total from
  // DbCountAllAllowableMatlProps.
  int n = 0;
  const KdbResult r = mpropAllLists(analysisCode, analysisType, categoryId, modelId, [&](const AggregateHandle& list) {
    const int c = list.getCount();
    for (int i = 0; i < c; ++i) propIds[n++] = DbAggregateGetInt(list, i);
  });
  return mpropGetStatus(r, "DbAbort during fetch cursor - material");
}
