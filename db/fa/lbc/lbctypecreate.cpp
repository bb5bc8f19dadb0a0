// Creating LBC type definitions.
#include "db/fa/lbc/lbctypecreate.h"

#include <cstdint>
#include <cstring>

#include "db/fa/lbc/lbcstatus.h"
#include "db/fa/pp/ppstatus.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Creates LBC type rows, links them to analysis codes, and adds or relabels their variable
// definitions. Each public function begins a transaction, directly or through tcAddTypeForAC, and
// none ends it, so that is left to the caller. Links are written by tcInsertValid, whichever
// function asks for them. SQL codes steer the flow: -803 is a duplicate, another negative code an
// error, 100 a missing row. Functions that return 0 regardless leave the outcome in DbLastSqlCode.
constexpr const char* kTcInsertError = "DbError during insert - lbc";
constexpr const char* kTcInsertAlert = "DbAlert during insert - lbc";

// Clearing all 32 bytes and copying at most 31 keeps the result terminated: a 40-character name is
// cut to its first 31. Null text gives an empty string.
void tcCopy32(char out[32], const char* text) {
  std::memset(out, 0, 32);
  if (text) std::strncpy(out, text, 31);
}

// The result is that of the first lookup to fail, type before code. Use both references only when
// it is ok.
KdbResult tcLookupPair(int analysisCodeId, int lbcTypeId, KdbRef<AnalysisCode>& code, KdbRef<LbcType>& type) {
  KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
  if (r.isOk()) r = AnalysisCode::lookup(code, static_cast<std::int32_t>(analysisCodeId));
  return r;
}

// Inserts (type, code) with the display and categories.
KdbResult tcInsertValid(int analysisCodeId, int lbcTypeId, int targetElemDisplay, const int categories[3],
                        const char* inputDataForm, const char* appRegionForm) {
  KdbRef<AnalysisCode> code;
  KdbRef<LbcType> type;
  KdbResult r = tcLookupPair(analysisCodeId, lbcTypeId, code, type);
  KdbRef<ValidAnalCode> row;
  if (r.isOk()) r = ValidAnalCode::insert(row, type, code);
  if (r.isOk()) {
    row->set_targetElemDisplay(targetElemDisplay);
    // A null form is not written to the row at all. DbAddLbcClassAndTypeForAC replaces null with
    // an empty string, so on that path both forms are written.
    if (inputDataForm) row->set_inputDataKvs(inputDataForm);
    if (appRegionForm) row->set_appRegionKvs(appRegionForm);
    KdbFixedArray<std::int32_t> slots = row->lbcCategoryArray();
    // Three categories are read in any case, so callers with fewer must fill the rest with 0.
    for (int i = 0; i < 3; ++i) slots.set(i, categories[i]);
  }
  return r;
}

// Status of one step of DbAddLbcTypeForAC: -1 to go on.
int tcStep(int sql, const char* abortText, const char* alertText) {
  // The code is stored before it is sorted, so DbLastSqlCode is current on each way out. A
  // positive code is only reported as an alert and the caller goes on; a row whose absence must
  // stop the work therefore has to be tested for 100 before this call.
  DbLastSqlCode = sql;
  if (sql == 0) return -1;
  if (sql == -803) return LBC_STS_DUPLICATE;
  if (sql < 0) return DB_ACCESS_STATUS(sql, abortText, alertText, 0);
  (void)DB_ACCESS_STATUS(sql, abortText, alertText, DB_ACCESS_NOT_FOUND_ALERTS);
  return -1;
}

// Checks the code, the type and the existing link in that order before inserting, so the caller
// learns which of them is the obstacle; with both code and type missing, the code is reported.
// Once the insert is reached the return value is 0, and the insert's own result is found in
// DbLastSqlCode.
int tcAddTypeForAC(int analysisCodeId, int lbcTypeId, int targetElemDisplay, const char* inputDataForm,
                   const char* appRegionForm) {
  (void)DbTransactionBegin();
  KdbRef<AnalysisCode> code;
  KdbRef<LbcType> type;
  // 1. Analysis code.
  try {
    KdbResult r = AnalysisCode::lookup(code, static_cast<std::int32_t>(analysisCodeId));
    // tcStep would let 100 pass as an alert, so the missing row has to be caught first.
    if (r.SQLCode() == 100) return FA_STS_ANALYSIS_CODE_MISSING;
    if (int st = tcStep(r.SQLCode(), "DbAbort during select - analysis_code table",
                        "DbAlert during select - analysis_code table");
        st != -1)
      return st;
  } catch (const KdbException&) {
    DbLastSqlCode = 0;
  }
  // 2. LBC type.
  try {
    KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
    if (r.SQLCode() == 100) return LBC_STS_TYPE_MISSING;
    if (int st = tcStep(r.SQLCode(), "DbAbort during select - lbc_type", "DbAlert during select - lbc_type"); st != -1)
      return st;
  } catch (const KdbException&) {
    DbLastSqlCode = 0;
  }
  // 3. Already valid under the code.
  try {
    KdbRef<ValidAnalCode> row;
    KdbResult r = ValidAnalCode::lookup(row, type, code);
    // Success is the failing case here: a row that can be found means the link exists. Code 100 is
    // the expected answer and leads on to the next step.
    if (r.isOk()) return LBC_STS_DUPLICATE;
    if (r.SQLCode() != 100) {
      if (int st = tcStep(r.SQLCode(), "DbAbort during select - lbc_type", "DbAlert during select - lbc_type");
          st != -1)
        return st;
    }
  } catch (const KdbException&) {
    DbLastSqlCode = 0;
    return LBC_STS_DUPLICATE;
  }
  // 4. Distinct categories of the variables, ascending, at most three.
  int categories[3] = {0, 0, 0};
  try {
    LbcVariablelt_lc_ed_vi key;
    // Fixing only the type makes the cursor run over its variables of all categories,
    // dimensionalities and ids.
    key.setAny(0, type);
    BaseIter it;
    KdbResult r = Db::m_current->partialLookup(it, key, 1);
    int taken = 0;
    // Marks that no category was taken yet, since 0 is also a possible category. For variables of
    // categories 0 and 3 the slots become 0, 3, 0; comparing with the initial last = 0 alone would
    // skip the first and give 3, 0, 0.
    bool none = true;
    int last = 0;
    InstanceHandle h;
    while (r.isOk() && taken < 3) {
      r = it.next(h);
      if (!r.isOk()) break;
      const int category = KdbRef<LbcVariable>(h)->lbcCategory();
      // Comparing with the previous category is enough because the rows arrive in ascending
      // category order. Categories 1, 1, 2, 4, 4, 7 give 1, 2, 4, and the loop stops before
      // reading 7.
      if (!none && category == last) continue;
      categories[taken++] = category;
      last = category;
      none = false;
    }
    it.empty();
    // Reaching the end of the variables, or having none, is a normal outcome; the unused slots
    // simply stay 0.
    if (r.SQLCode() != 100 && r.value() != kdbNotFound && r.SQLCode() != 0) {
      if (int st = tcStep(r.SQLCode(), "DbError during fetch - lbc_variable_defn",
                          "DbAlert during fetch - lbc_variable_defn");
          st != -1)
        return st;
    }
  } catch (const KdbException&) {
    DbLastSqlCode = 0;
  }
  // 6. The row.
  try {
    DbLastSqlCode =
        tcInsertValid(analysisCodeId, lbcTypeId, targetElemDisplay, categories, inputDataForm, appRegionForm).SQLCode();
  } catch (const KdbException&) {
    DbLastSqlCode = 0;
  }
  return 0;
}

}  // namespace

// Inserts the row under the given id and names it before setting the other fields. If naming fails
// after the insert succeeded, the new row is removed again, so no unnamed type stays behind.
int DbCreateLbcDefn(const char* name, const char* optionName, int lbcClass, int lbcForm, int globalBcFlag, int cidFlag,
                    int scalarOrVector, int nullVectorFlag, int defaultColor, int colorboxId, int numAppRegions,
                    int noDataFlag, const char* inputDataForm, const char* appRegionForm, int targetElemDisplay,
                    int dynamicDataStdForm, int acidMod, int equivFlag, int id) {
  (void)DbTransactionBegin();
  char texts[4][32];
  tcCopy32(texts[0], name);
  tcCopy32(texts[1], optionName);
  tcCopy32(texts[2], inputDataForm);
  tcCopy32(texts[3], appRegionForm);
  int sql = 0;
  try {
    KdbRef<LbcType> type;
    KdbResult r = LbcType::insert(type, static_cast<std::int32_t>(id));
    if (r.isOk()) r = type->set_name(texts[0]);
    // The code is taken before the clean-up below, so the status reports the original failure and
    // not the result of the removal.
    sql = r.SQLCode();
    if (r.isOk()) {
      type->set_lbcOptionName(texts[1]);
      // The class, form and flag values cast here are stored in 16 bits, so they must lie between
      // -32768 and 32767.
      type->set_lbcClass(static_cast<std::int16_t>(lbcClass));
      type->set_lbcform(static_cast<std::int16_t>(lbcForm));
      type->set_globalBcFlag(static_cast<std::int16_t>(globalBcFlag));
      type->set_cidFlag(static_cast<std::int16_t>(cidFlag));
      type->set_scalarOrVector(static_cast<std::int16_t>(scalarOrVector));
      type->set_nullVectorFlag(static_cast<std::int16_t>(nullVectorFlag));
      type->set_defaultColor(defaultColor);
      type->set_colorboxId(colorboxId);
      type->set_numAppRegions(numAppRegions);
      type->set_inputDataKvs(texts[2]);
      type->set_appRegionKvs(texts[3]);
      type->set_targetElemDisplay(targetElemDisplay);
      type->set_acidMod(acidMod);
      type->set_noDataFlag(noDataFlag);
      type->set_dynamicDataStdForm(dynamicDataStdForm);
      type->set_equivFlag(equivFlag);
    } else if (!type.isNull()) {
      (void)type.remove();
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, kTcInsertError, kTcInsertAlert, DB_ACCESS_NOT_FOUND_ALERTS);
}

// Works in two phases: the type row first, then one link per analysis code. The links look the
// type up by id, so the row has to exist before the loop. With n = 0 the type is created without
// links.
int DbCreateLbcTypeDefn(const char* name, int lbcClass, int lbcForm, int globalBcFlag, int cidFlag, int graphSymbol,
                        int scalarOrVector, int nullVectorFlag, int n, const int* analysisCodeIds, int defaultColor,
                        int colorboxId, int anchorStyle, int id) {
  (void)DbTransactionBegin();
  int sql = 0;
  try {
    KdbRef<LbcType> type;
    KdbResult r = LbcType::insert(type, static_cast<std::int32_t>(id));
    if (r.isOk()) r = type->set_name(name ? name : "");
    sql = r.SQLCode();
    if (r.isOk()) {
      // These fields have no parameter in this function and get fixed defaults; DbCreateLbcDefn
      // takes them from its caller.
      type->set_lbcOptionName("");
      type->set_numAppRegions(1);
      type->set_noDataFlag(0);
      type->set_inputDataKvs("");
      type->set_appRegionKvs("");
      type->set_targetElemDisplay(1);
      type->set_dynamicDataStdForm(1);
      type->set_acidMod(0);
      type->set_equivFlag(1);
      type->set_lbcClass(static_cast<std::int16_t>(lbcClass));
      type->set_lbcform(static_cast<std::int16_t>(lbcForm));
      type->set_globalBcFlag(static_cast<std::int16_t>(globalBcFlag));
      type->set_cidFlag(static_cast<std::int16_t>(cidFlag));
      type->set_scalarOrVector(static_cast<std::int16_t>(scalarOrVector));
      type->set_nullVectorFlag(static_cast<std::int16_t>(nullVectorFlag));
      type->set_defaultColor(defaultColor);
      type->set_graphSymbol(static_cast<std::int16_t>(graphSymbol));
      type->set_anchorStyle(static_cast<std::int16_t>(anchorStyle));
      type->set_colorboxId(colorboxId);
    } else if (!type.isNull()) {
      (void)type.remove();
    }
  }
  DB_CATCH_RETURN_ZERO
  if (sql == -803) return LBC_STS_DUPLICATE;
  // Negative codes end the function before a link is tried, while positive ones are reported and
  // the links still follow.
  if (sql < 0) return DB_ACCESS_STATUS(sql, kTcInsertError, kTcInsertAlert, 0);
  if (sql > 0) (void)DB_ACCESS_STATUS(sql, kTcInsertError, kTcInsertAlert, DB_ACCESS_NOT_FOUND_ALERTS);
  const int zero[3] = {0, 0, 0};
  // Links are inserted in the caller's order and a negative code returns at once. Earlier links
  // and the type stay in the open transaction, so the caller has to decide about them. For codes
  // 5, 9, 5 the third insert can only repeat the first, after 5 and 9 were linked.
  for (int i = 0; i < n; ++i) {
    int code = 0;
    try {
      code = tcInsertValid(analysisCodeIds[i], id, 1, zero, nullptr, nullptr).SQLCode();
    } catch (const KdbException&) {
      DbLastSqlCode = 0;
      // An exception costs only this one link; the remaining codes are still tried.
      continue;
    }
    if (code == -803) return LBC_STS_DUPLICATE;
    if (code < 0) return DB_ACCESS_STATUS(code, kTcInsertError, kTcInsertAlert, 0);
    // An analysis code that does not exist comes out as 100 from the lookup, so it raises an alert
    // and is passed over.
    if (code > 0) (void)DB_ACCESS_STATUS(code, kTcInsertError, kTcInsertAlert, DB_ACCESS_NOT_FOUND_ALERTS);
  }
  return 0;
}

// Uses the same display value 1 as the links made by DbCreateLbcTypeDefn and leaves both forms
// unset.
int DbAddLbcTypeForAC(int analysisCodeId, int lbcTypeId) {
  return tcAddTypeForAC(analysisCodeId, lbcTypeId, 1, nullptr, nullptr);
}

int DbAddLbcClassAndTypeForAC(int analysisCodeId, int lbcTypeId, int targetElemDisplay, const char* inputDataForm,
                              const char* appRegionForm) {
  return tcAddTypeForAC(analysisCodeId, lbcTypeId, targetElemDisplay, inputDataForm ? inputDataForm : "",
                        appRegionForm ? appRegionForm : "");
}

int DbAddLbcDefnForAC(int analysisCodeId, int lbcTypeId, int n, const int* categories) {
  (void)DbTransactionBegin();
  int slots[3] = {0, 0, 0};
  // Entries after the third are ignored and absent ones stay 0: n = 2 with 4, 6 gives 4, 6, 0.
  for (int i = 0; i < n && i < 3; ++i) slots[i] = categories[i];
  try {
    // Nothing is checked beforehand, unlike in tcAddTypeForAC, so a missing type, missing code or
    // existing link shows up only in this code.
    DbLastSqlCode = tcInsertValid(analysisCodeId, lbcTypeId, 1, slots, nullptr, nullptr).SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// The variable is identified by type, category, element dimensionality and variable id together.
// The type must exist already; if it does not, no variable is inserted and DbLastSqlCode holds the
// lookup's code.
int DbCreateLbcVarDefn(int lbcTypeId, int category, int elementDimensionality, const char* databoxLabel, int variableId,
                       int databoxDisplayOrder, int databoxType, int scalarOrVector, int nullVectorFlag,
                       int normalDirFlag, const int graphSymbols[3], const int connectLabels[4],
                       const int anchorStyles[3], int resolveConflict, const int displayTypes[3], int evalFlag) {
  (void)DbTransactionBegin();
  try {
    KdbRef<LbcType> type;
    KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
    KdbRef<LbcVariable> v;
    if (r.isOk())
      r = LbcVariable::insert(v, type, static_cast<std::int16_t>(category),
                              static_cast<std::int32_t>(elementDimensionality), static_cast<std::int16_t>(variableId));
    DbLastSqlCode = r.SQLCode();
    if (r.isOk()) {
      v->set_databoxDisplayOrder(databoxDisplayOrder);
      v->set_databoxType(databoxType);
      v->set_scalarOrVector(static_cast<std::int16_t>(scalarOrVector));
      v->set_nullVectorFlag(static_cast<std::int16_t>(nullVectorFlag));
      v->set_normalDirFlag(normalDirFlag);
      v->set_resolveConflict(resolveConflict);
      v->set_evalFlag(evalFlag);
      v->set_databoxLabel(databoxLabel ? databoxLabel : "");
      // A null array stands for zeros. A non-null one must hold three entries, or four for the
      // connect labels.
      for (int i = 0; i < 3; ++i) {
        v->graphSymbolArray().set(i, graphSymbols ? graphSymbols[i] : 0);
        v->anchorStyleArray().set(i, anchorStyles ? anchorStyles[i] : 0);
        v->displayType().set(i, displayTypes ? displayTypes[i] : 0);
      }
      for (int i = 0; i < 4; ++i) v->connectLabel().set(i, connectLabels ? connectLabels[i] : 0);
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbModifyLbcVarDefnLabel(int lbcTypeId, int category, int elementDimensionality, int variableId, const char* label) {
  (void)DbTransactionBegin();
  try {
    KdbRef<LbcType> type;
    KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
    KdbRef<LbcVariable> v;
    if (r.isOk())
      r = LbcVariable::lookup(v, type, static_cast<std::int16_t>(category),
                              static_cast<std::int32_t>(elementDimensionality), static_cast<std::int16_t>(variableId));
    // The setter's result joins the chain, so DbLastSqlCode covers both lookups and the change
    // itself. Of these outcomes only 100 alters the return value; other errors have to be read
    // from DbLastSqlCode.
    if (r.isOk()) r = v->set_databoxLabel(label ? label : "");
    DbLastSqlCode = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return DbLastSqlCode == 100 ? LBC_STS_TYPE_MISSING : 0;
}
