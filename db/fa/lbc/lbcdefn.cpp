// Definitions of LBC types read by type id.
#include "db/fa/lbc/lbcdefn.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Statuses handed to callers; lbcdefn.h documents the same numbers, so change both together. A
// missing type gives kLbcTypeByIdNotFound from DbFGetLbcTypeDefnById and kLbcDefnNotFound from the
// other getters. The walks answer kLbcWalkEnd at the end and kLbcNoWalk when none was started.
constexpr int kLbcDefnNotFound = 13000101;
constexpr int kLbcTypeByIdNotFound = 13000103;
constexpr int kLbcWalkEnd = 13000117;
constexpr int kLbcNoWalk = 13000085;
constexpr const char* kTypeAbort = "DbAbort during fetch - lbc type table";
constexpr const char* kTypeAlert = "DbAlert during select - lbc type table";

// Copies at most 31 characters and a terminator.
void lbcDefnCopy32(char* out, const KdbString& text) {
  // strncpy fills the unused part of the 31 bytes with zeros, so all 32 bytes end up defined and
  // callers may memcpy the buffer whole. A 40-character name keeps its first 31 characters.
  std::strncpy(out, text.c_str(), 31);
  out[31] = '\0';
}

void lbcDefnPut(int* out, int v) {
  if (out) *out = v;
}

// Outputs of the F getters and walks.
struct LdTypeOut {
  // The getters fill this struct with positional initialisers and all its members are int*, so a
  // changed order here still compiles but sends values to the wrong outputs.
  int* lbcClass;
  int* lbcForm;
  int* globalBcFlag;
  int* cidFlag;
  int* graphSymbol;
  int* scalarOrVector;
  int* nullVectorFlag;
  int* defaultColor;
  int* colorboxId;
  int* anchorStyle;
};

// Dereferences the type without a check, so callers must know that the row was found.
void ldPutType(const KdbRef<LbcType>& type, const LdTypeOut& o) {
  lbcDefnPut(o.lbcClass, type->lbcClass());
  lbcDefnPut(o.lbcForm, type->lbcform());
  lbcDefnPut(o.globalBcFlag, type->globalBcFlag());
  lbcDefnPut(o.cidFlag, type->cidFlag());
  lbcDefnPut(o.graphSymbol, type->graphSymbol());
  lbcDefnPut(o.scalarOrVector, type->scalarOrVector());
  lbcDefnPut(o.nullVectorFlag, type->nullVectorFlag());
  lbcDefnPut(o.defaultColor, type->defaultColor());
  lbcDefnPut(o.colorboxId, type->colorboxId());
  lbcDefnPut(o.anchorStyle, type->anchorStyle());
}

// The cursors are created on the first call and held by static pointers, so they are not destroyed
// at exit. Their order matches the kFamily enum. The first two must be KdbIter<LbcType>, because
// ldStartTypeWalk casts them to that type. Separate cursors let the walks interleave, and let
// DbGetNextLbcTypeDefn read analysis codes between its steps without losing its place.
BaseIter& ldCursor(int family) {
  static BaseIter* cursors[4] = {new KdbIter<LbcType>, new KdbIter<LbcType>, new BaseIter, new BaseIter};
  return *cursors[family];
}

enum { kFamilyDefns, kFamilyNames, kFamilyByAc, kFamilyCodes };
// Covers the first three families. kFamilyCodes has no flag, because ldAnalysisCodes opens its
// cursor and reads it through within one call; passing it to ldEnd would write past this array.
bool ldStarted[3] = {false, false, false};

void ldEnd(int family) {
  ldCursor(family).empty();
  ldStarted[family] = false;
}

// The analysis codes under which the type is valid: step 2 of the getters.
int ldAnalysisCodes(int lbcTypeId, int* acCount, int* acIds) {
  // Handed over in acCount only once the read is through, while acIds is filled along the way;
  // after a failure acIds may hold ids with acCount untouched. Writes to acIds are not bounded
  // here, so the array needs the room that lbcdefn.h asks for. An unknown type id gives a count of
  // 0 and status 0.
  int n = 0;
  BaseIter& it = ldCursor(kFamilyCodes);
  try {
    it.empty();
    KdbRef<LbcType> type;
    KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
    if (r.isOk()) {
      ValidAnalCodelt_ac key;
      key.setAny(0, type);
      r = Db::m_current->partialLookup(it, key, 1);
      DbLastSqlCode = r.SQLCode();
      // Positive codes keep the loop going: 100 breaks out below, and any other is reported and
      // its row passed over. A negative code ends the read with a status.
      while (r.isOk() || r.SQLCode() > 0) {
        InstanceHandle h;
        r = it.next(h);
        const int code = r.SQLCode();
        DbLastSqlCode = code;
        if (code == 100) break;
        if (code < 0) {
          it.empty();
          return DB_ACCESS_STATUS(code, "DbError during fetch - valid_anal_code",
                                  "DbAlert during fetch - valid_anal_code", kLbcDefnNotFound);
        }
        if (code > 0) {
          (void)DB_ACCESS_STATUS(code, "DbError during fetch - valid_anal_code",
                                 "DbAlert during fetch - valid_anal_code", 0);
          continue;
        }
        KdbRef<ValidAnalCode> row(h);
        KdbRef<AnalysisCode> code2 = row->analysisCode();
        // A row without an analysis code still takes a slot, with id 0, so the ids and the count
        // agree.
        if (acIds) acIds[n] = code2.isNull() ? 0 : code2->id();
        ++n;
      }
    }
  }
  DB_CATCH_RETURN_ZERO
  it.empty();
  lbcDefnPut(acCount, n);
  return 0;
}

// Step 1 on a found (or failed) type row, then step 2. `name` is copied when
// the SQL code is 0.
int ldTypeWithCodes(KdbResult r, const KdbRef<LbcType>& type, int notFound, char* name, const LdTypeOut& out,
                    int* acCount, int* acIds, int* idOut) {
  // A nonzero status ends the call with the outputs untouched and no analysis codes read.
  // Otherwise the row fills the outputs and its id drives step 2; without a row, typeId stays 0
  // and step 2 runs with that.
  const int sql = r.SQLCode();
  const int status = DB_ACCESS_STATUS(sql, kTypeAbort, kTypeAlert, notFound);
  if (status != 0) return status;
  int typeId = 0;
  if (r.isOk() && !type.isNull()) {
    try {
      typeId = type->id();
      lbcDefnPut(idOut, typeId);
      ldPutType(type, out);
      if (name && sql == 0) {
        char text[32];
        lbcDefnCopy32(text, type->name());
        std::memcpy(name, text, 32);
      }
    }
    DB_CATCH_RETURN_ZERO
  }
  return ldAnalysisCodes(typeId, acCount, acIds);
}

}  // namespace

int DbGetLbcDefn(int lbcTypeId, char* name, char* optionName, int* lbcClass, int* lbcForm, int* globalBcFlag,
                 int* cidFlag, int* scalarOrVector, int* nullVectorFlag, int* defaultColor, int* colorboxId,
                 int* numAppRegions, int* noDataFlag, char* inputDataForm, char* appRegionForm, int* targetElemDisplay,
                 int* dynamicDataStdForm, int* acidMod, int* equivFlag) {
  // The texts are gathered here and copied out only when the status is 0, so a failed call leaves
  // the caller's strings alone. The integer outputs are written directly while the row is read.
  char texts[4][32] = {{0}, {0}, {0}, {0}};
  int sql = 0;
  try {
    KdbRef<LbcType> type;
    KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
    sql = r.SQLCode();
    if (r.isOk() && !type.isNull()) {
      lbcDefnCopy32(texts[0], type->name());
      lbcDefnCopy32(texts[1], type->lbcOptionName());
      lbcDefnPut(lbcClass, type->lbcClass());
      lbcDefnPut(lbcForm, type->lbcform());
      lbcDefnPut(globalBcFlag, type->globalBcFlag());
      lbcDefnPut(cidFlag, type->cidFlag());
      lbcDefnPut(scalarOrVector, type->scalarOrVector());
      lbcDefnPut(nullVectorFlag, type->nullVectorFlag());
      lbcDefnPut(defaultColor, type->defaultColor());
      lbcDefnPut(colorboxId, type->colorboxId());
      lbcDefnPut(numAppRegions, type->numAppRegions());
      lbcDefnPut(noDataFlag, type->noDataFlag());
      lbcDefnCopy32(texts[2], type->inputDataKvs());
      lbcDefnCopy32(texts[3], type->appRegionKvs());
      lbcDefnPut(targetElemDisplay, type->targetElemDisplay());
      lbcDefnPut(dynamicDataStdForm, type->dynamicDataStdForm());
      lbcDefnPut(acidMod, type->acidMod());
      lbcDefnPut(equivFlag, type->equivFlag());
    }
  }
  DB_CATCH_RETURN_ZERO
  const int status = DB_ACCESS_STATUS(sql, "DbAbort during fetch - lbc type table",
                                      "DbAlert during select - lbc type table", kLbcDefnNotFound);
  if (status != 0) return status;
  // Each buffer receives the full 32 bytes, not just the text up to its terminator, so a shorter
  // one would be overrun.
  char* outs[4] = {name, optionName, inputDataForm, appRegionForm};
  for (int i = 0; i < 4; ++i)
    if (outs[i]) std::memcpy(outs[i], texts[i], 32);
  return 0;
}

int DbGetLbcDefnIntAttribs(int lbcTypeId, int attribute, int* value) {
  // This check makes the default case below stand for 14 alone. DbLastSqlCode is set by hand
  // because no lookup runs, which gives an unknown attribute the same outcome as a missing type.
  if (attribute < 1 || attribute > 14) {
    std::fputs("DbGetLbcDefnIntAttribs: Unknown LBC Defn Integer Attribute\n", stdout);
    std::fflush(stdout);
    DbLastSqlCode = 100;
    return kLbcDefnNotFound;
  }
  int sql = 0;
  int v = 0;
  try {
    KdbRef<LbcType> type;
    KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
    sql = r.SQLCode();
    if (r.isOk()) {
      // The numbering skips the text outputs of DbGetLbcDefn: attribute 9 is numAppRegions, its
      // ninth integer output.
      switch (attribute) {
        case 1:
          v = type->lbcClass();
          break;
        case 2:
          v = type->lbcform();
          break;
        case 3:
          v = type->globalBcFlag();
          break;
        case 4:
          v = type->cidFlag();
          break;
        case 5:
          v = type->scalarOrVector();
          break;
        case 6:
          v = type->nullVectorFlag();
          break;
        case 7:
          v = type->defaultColor();
          break;
        case 8:
          v = type->colorboxId();
          break;
        case 9:
          v = type->numAppRegions();
          break;
        case 10:
          v = type->noDataFlag();
          break;
        case 11:
          v = type->targetElemDisplay();
          break;
        case 12:
          v = type->dynamicDataStdForm();
          break;
        case 13:
          v = type->acidMod();
          break;
        default:
          v = type->equivFlag();
          break;
      }
    }
  }
  DB_CATCH_RETURN_ZERO
  const int status = DB_ACCESS_STATUS(sql, kTypeAbort, kTypeAlert, kLbcDefnNotFound);
  // A nonzero SQL code that still maps to status 0 leaves the caller's value as it was.
  if (status == 0 && sql == 0) lbcDefnPut(value, v);
  return status;
}

int DbGetLbcTypeDisplayDefn(int lbcTypeId, int* cidFlag, int* colorboxId) {
  int sql = 0;
  int cid = 0, box = 0;
  try {
    KdbRef<LbcType> type;
    KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
    sql = r.SQLCode();
    if (r.isOk()) {
      cid = type->cidFlag();
      box = type->colorboxId();
    }
  }
  DB_CATCH_RETURN_ZERO
  const int status = DB_ACCESS_STATUS(sql, "DbAbort during select - lbc type table", kTypeAlert, kLbcDefnNotFound);
  // Both values wait in locals until the outcome is known, so the caller never gets one without
  // the other having been read.
  if (status == 0 && sql == 0) {
    lbcDefnPut(cidFlag, cid);
    lbcDefnPut(colorboxId, box);
  }
  return status;
}

int DbGetLbcDefnName(int lbcTypeId, char* name, char* optionName) {
  char texts[2][32] = {{0}, {0}};
  int sql = 0;
  try {
    KdbRef<LbcType> type;
    KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
    sql = r.SQLCode();
    if (r.isOk()) {
      lbcDefnCopy32(texts[0], type->name());
      lbcDefnCopy32(texts[1], type->lbcOptionName());
    }
  }
  DB_CATCH_RETURN_ZERO
  const int status = DB_ACCESS_STATUS(sql, kTypeAbort, kTypeAlert, kLbcDefnNotFound);
  if (status != 0) return status;
  if (name) std::memcpy(name, texts[0], 32);
  if (optionName) std::memcpy(optionName, texts[1], 32);
  return 0;
}

int DbGetLbcDefnId(const char* name, const char* optionName, int* lbcTypeId) {
  char nameBuf[32] = {0}, optionBuf[32] = {0};
  // Null counts as an empty text. Both arguments are cut to 31 characters, and lbcDefnCopy32 cuts
  // the stored option name the same way, so long option names are compared on their first 31
  // characters.
  if (name) std::strncpy(nameBuf, name, 31);
  if (optionName) std::strncpy(optionBuf, optionName, 31);
  int sql = 100;
  int found = 0;
  try {
    LbcTypen_i key;
    key.setAny(0, static_cast<const char*>(nameBuf));
    BaseIter it;
    KdbResult r = Db::m_current->partialLookup(it, key, 1);
    sql = r.SQLCode();
    InstanceHandle h;
    // Goes through the types of this name until the option name matches. Running out leaves the
    // end code in sql, which turns into kLbcDefnNotFound; a match leaves the code of its own
    // fetch.
    while (r.isOk()) {
      r = it.next(h);
      sql = r.SQLCode();
      if (!r.isOk()) break;
      KdbRef<LbcType> type(h);
      char option[32];
      lbcDefnCopy32(option, type->lbcOptionName());
      if (std::strcmp(option, optionBuf) == 0) {
        found = type->id();
        break;
      }
    }
  }
  DB_CATCH_RETURN_ZERO
  const int status = DB_ACCESS_STATUS(sql, kTypeAbort, kTypeAlert, kLbcDefnNotFound);
  if (status == 0 && sql == 0) lbcDefnPut(lbcTypeId, found);
  return status;
}

int DbFGetLbcTypeDefnById(int lbcTypeId, char* name, int* lbcClass, int* lbcForm, int* globalBcFlag, int* cidFlag,
                          int* graphSymbol, int* scalarOrVector, int* nullVectorFlag, int* acCount, int* acIds,
                          int* defaultColor, int* colorboxId, int* anchorStyle) {
  const LdTypeOut out{lbcClass,       lbcForm,        globalBcFlag, cidFlag,    graphSymbol,
                      scalarOrVector, nullVectorFlag, defaultColor, colorboxId, anchorStyle};
  KdbRef<LbcType> type;
  KdbResult r;
  try {
    r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
  } catch (const KdbException&) {
    // An exception in step 1 does not end the call: the analysis codes are still read, with the id
    // the caller gave.
    DbLastSqlCode = 0;
    return ldAnalysisCodes(lbcTypeId, acCount, acIds);
  }
  return ldTypeWithCodes(r, type, kLbcTypeByIdNotFound, name, out, acCount, acIds, nullptr);
}

int DbFGetLbcTypeDefn(const char* name, int* lbcTypeId, int* lbcClass, int* lbcForm, int* globalBcFlag, int* cidFlag,
                      int* graphSymbol, int* scalarOrVector, int* nullVectorFlag, int* acCount, int* acIds,
                      int* defaultColor, int* colorboxId, int* anchorStyle) {
  const LdTypeOut out{lbcClass,       lbcForm,        globalBcFlag, cidFlag,    graphSymbol,
                      scalarOrVector, nullVectorFlag, defaultColor, colorboxId, anchorStyle};
  KdbRef<LbcType> type;
  KdbResult r;
  try {
    LbcTypen_i key;
    key.setAny(0, name ? name : "");
    BaseIter it;
    r = Db::m_current->partialLookup(it, key, 1);
    InstanceHandle h;
    if (r.isOk()) r = it.next(h);
    // The first fetch may report an end of cursor for a name without types. It becomes
    // kdbNotFound, so that ldTypeWithCodes treats it like any other missing row.
    if (r.value() == kdbEndOfCursor) r = KdbResult(kdbNotFound);
    if (r.isOk()) type = KdbRef<LbcType>(h);
  } catch (const KdbException&) {
    DbLastSqlCode = 0;
    // No id has been found at this point, so step 2 uses the value *lbcTypeId held on entry; the
    // caller should set it beforehand.
    return ldAnalysisCodes(lbcTypeId ? *lbcTypeId : 0, acCount, acIds);
  }
  return ldTypeWithCodes(r, type, kLbcDefnNotFound, nullptr, out, acCount, acIds, lbcTypeId);
}

namespace {

// Starts the walk of every LBC type on the family's cursor.
int ldStartTypeWalk(int family) {
  // A restart drops the earlier walk first. The flag below is set whatever code getAll gave, so an
  // empty table shows up as the end of the walk and not as a walk that was never started.
  if (ldStarted[family]) ldCursor(family).empty();
  try {
    DbLastSqlCode = LbcType::getAll(static_cast<KdbIter<LbcType>&>(ldCursor(family))).SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  ldStarted[family] = true;
  return 0;
}

}  // namespace

int DbGetAllLbcTypeDefns() { return ldStartTypeWalk(kFamilyDefns); }

int DbGetNextLbcTypeDefn(int* lbcTypeId, char* name, int* lbcClass, int* lbcForm, int* globalBcFlag, int* cidFlag,
                         int* graphSymbol, int* scalarOrVector, int* nullVectorFlag, int* acCount, int* acIds,
                         int* defaultColor, int* colorboxId, int* anchorStyle) {
  if (!ldStarted[kFamilyDefns]) return kLbcNoWalk;
  const LdTypeOut out{lbcClass,       lbcForm,        globalBcFlag, cidFlag,    graphSymbol,
                      scalarOrVector, nullVectorFlag, defaultColor, colorboxId, anchorStyle};
  KdbRef<LbcType> type;
  KdbResult r;
  try {
    InstanceHandle h;
    r = ldCursor(kFamilyDefns).next(h);
    if (r.isOk()) type = KdbRef<LbcType>(h);
  } catch (const KdbException&) {
    DbLastSqlCode = 0;
    return 0;
  }
  // The end is caught before ldTypeWithCodes so that the cursor and flag are reset. A further call
  // then answers kLbcNoWalk, not kLbcWalkEnd.
  if (r.SQLCode() == 100) {
    DbLastSqlCode = 100;
    ldEnd(kFamilyDefns);
    return kLbcWalkEnd;
  }
  return ldTypeWithCodes(r, type, kLbcWalkEnd, name, out, acCount, acIds, lbcTypeId);
}

int DbFGetAllLbcTypeNames() { return ldStartTypeWalk(kFamilyNames); }

int DbFGetNextLbcTypeName(int* lbcTypeId, char* name) {
  if (!ldStarted[kFamilyNames]) return kLbcNoWalk;
  int sql = 0;
  int id = 0;
  char text[32] = {0};
  try {
    InstanceHandle h;
    KdbResult r = ldCursor(kFamilyNames).next(h);
    sql = r.SQLCode();
    if (r.isOk()) {
      KdbRef<LbcType> type(h);
      id = type->id();
      lbcDefnCopy32(text, type->name());
    }
  }
  DB_CATCH_RETURN_ZERO
  if (sql == 100) {
    DbLastSqlCode = 100;
    ldEnd(kFamilyNames);
    return kLbcWalkEnd;
  }
  const int status = DB_ACCESS_STATUS(sql, kTypeAbort, kTypeAlert, kLbcWalkEnd);
  if (status == 0 && sql == 0) {
    lbcDefnPut(lbcTypeId, id);
    if (name) std::memcpy(name, text, 32);
  }
  return status;
}

int DbFGetAllLbcTypesByAC(int analysisCodeId) {
  if (ldStarted[kFamilyByAc]) {
    ldCursor(kFamilyByAc).empty();
    DbLastSqlCode = 0;
  }
  try {
    KdbRef<AnalysisCode> code;
    KdbResult r = AnalysisCode::lookup(code, static_cast<std::int32_t>(analysisCodeId));
    // Without the analysis code no lookup is made, yet the walk still counts as started, so the
    // next function does not answer kLbcNoWalk.
    if (r.isOk()) {
      ValidAnalCodeac_lt key;
      key.setAny(0, code);
      r = Db::m_current->partialLookup(ldCursor(kFamilyByAc), key, 1);
    }
    DbLastSqlCode = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  ldStarted[kFamilyByAc] = true;
  return 0;
}

int DbFGetNextLbcTypeByAC(int* lbcTypeId, char* name, int* lbcClass, int* lbcForm, int* globalBcFlag, int* cidFlag,
                          int* graphSymbol, int* scalarOrVector, int* nullVectorFlag, int* defaultColor,
                          int* colorboxId, int* anchorStyle) {
  if (!ldStarted[kFamilyByAc]) return kLbcNoWalk;
  const LdTypeOut out{lbcClass,       lbcForm,        globalBcFlag, cidFlag,    graphSymbol,
                      scalarOrVector, nullVectorFlag, defaultColor, colorboxId, anchorStyle};
  for (;;) {
    int sql = 0;
    try {
      InstanceHandle h;
      KdbResult r = ldCursor(kFamilyByAc).next(h);
      sql = r.SQLCode();
      if (sql == 100) {
        ldEnd(kFamilyByAc);
        // The other two walks leave 100 here at their end; this one leaves 0, so callers must go
        // by the returned status.
        DbLastSqlCode = 0;
        return kLbcWalkEnd;
      }
      if (r.isOk()) {
        KdbRef<ValidAnalCode> row(h);
        KdbRef<LbcType> held = row->lbcType();
        KdbRef<LbcType> type;
        // The type is looked up again by its id. A row whose type is unset or gone gives 100, and
        // the loop moves on to the next row instead of ending the walk.
        r = held.isNull() ? KdbResult(kdbNotFound) : LbcType::lookup(type, held->id());
        if (r.SQLCode() == 100) continue;
        sql = r.SQLCode();
        if (r.isOk()) {
          lbcDefnPut(lbcTypeId, type->id());
          ldPutType(type, out);
          if (name && sql == 0) lbcDefnCopy32(name, type->name());
        }
      }
    }
    DB_CATCH_RETURN_ZERO
    return DB_ACCESS_STATUS(sql, kTypeAbort, kTypeAlert, kLbcWalkEnd);
  }
}

int DbLbcTypeWalksEnd() {
  for (int family : {kFamilyDefns, kFamilyNames, kFamilyByAc}) ldEnd(family);
  return 0;
}
