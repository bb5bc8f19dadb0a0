// Material magic definitions, options and their lists.
#include "db/fa/mp/dbmatlmagic.h"

#include <algorithm>
#include <cstring>

#include "db/fa/mp/dbmatldefn.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbevents.h"
#include "db/util/dbhandle.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Walk protocol of the option functions: a next call with no open walk gives 13000085, and the
// call that runs past the last option gives 13000117.
constexpr int magicStsNoWalk = 13000085;
constexpr int magicStsEndOfWalk = 13000117;
// Length of the caller's array in DbGetMaterialMagic. It does not limit how many definitions
// DbCreateMaterialMagic stores.
constexpr int magicListEntries = 5;

// Two results mean "no such row": a keyed lookup gives kdbNotFound, while a walk that runs out, as
// in DbGetMatlMagicOptionId, gives kdbEndOfCursor.
bool magicMissing(const KdbResult& r) { return r == KdbResult(kdbNotFound) || r == KdbResult(kdbEndOfCursor); }

// Needs an out buffer of 32 bytes. Longer text is cut, not refused: 40 characters become the first
// 31, with the terminator in out[31].
void magicCopyText(char* out, const KdbString& text) {
  const std::size_t n = std::min<std::size_t>(text.length(), 31);
  std::memcpy(out, text.c_str(), n);
  out[n] = '\0';
}

// A nonzero value here ends the calling function and becomes its own status; 0 lets it carry on.
int magicStatus(const KdbResult& r, const char* abortText) {
  return DB_ACCESS_STATUS(r.SQLCode(), abortText, abortText, 0);
}

// Creates one row after the code (and type) lookups.
template <class Insert>
int magicCreate(int analysisCode, const int* analysisType, const char* abortText, Insert insert) {
  // Starts as not found and is declared outside the try block, because the final status is taken
  // from it after the block.
  KdbResult r(kdbNotFound);
  try {
    KdbRef<AnalysisCode> code;
    r = AnalysisCode::lookup(code, analysisCode);
    if (magicMissing(r)) return DB_STS_ANALYSIS_CODE_NOT_FOUND;
    if (const int st = magicStatus(r, "DbAbort during select - analysis_code")) return st;
    // Stays null when the caller passes no analysisType; the insert function still receives it and
    // must then ignore it.
    KdbRef<AnalysisType> type;
    if (analysisType) {
      r = AnalysisType::lookup(type, *analysisType);
      if (magicMissing(r)) return DB_STS_ANALYSIS_TYPE_NOT_FOUND;
      if (const int st = magicStatus(r, "DbAbort during insert - analysis_type")) return st;
    }
    // The insert function runs only after the lookups it needs have succeeded, so it can use the
    // code, and the type if one was asked for, as key references.
    r = insert(code, type);
  } catch (const DbFatalError&) {
    // Rethrown ahead of the catch-all below, which would otherwise turn a fatal error into an
    // ordinary "not found" status.
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return analysisType ? DB_STS_ANALYSIS_TYPE_NOT_FOUND : DB_STS_ANALYSIS_CODE_NOT_FOUND;
  }
  return magicStatus(r, abortText);
}

// Runs a read function that does its own lookups and fills the caller's output only on success.
// Whichever link of the chain is missing (code, type or row), the caller sees the same
// DB_STS_ANALYSIS_CODE_NOT_FOUND.
template <class Read>
int magicGet(const char* abortText, Read read) {
  KdbResult r(kdbNotFound);
  try {
    r = read();
  }
  DB_CATCH_RETURN_ZERO
  if (magicMissing(r)) {
    DbLastSqlCode = DB_SQL_NOT_FOUND;
    return DB_STS_ANALYSIS_CODE_NOT_FOUND;
  }
  return magicStatus(r, abortText);
}

// The options of one code in key order.
KdbResult magicSelectOptions(const KdbRef<AnalysisCode>& code, KdbIter<MaterialMagicAlias>& it) {
  // Only the code field of the key is set, so options match whatever their id.
  MaterialMagicAliasac_i key;
  KdbResult r = key.setFieldRef(0, code);
  if (r.isOk()) r = MaterialMagicAlias::initIterator(it, key, 1);
  return r;
}

// State of the single option walk, shared by all callers, so only one can run at a time. An open
// walk with a null code stands for a code without a usable cursor: it is valid and simply ends at
// the first next call.
struct MagicOptionWalk {
  KdbIter<MaterialMagicAlias> it;
  KdbRef<AnalysisCode> code;
  bool open = false;
} magicWalk;

// Fills a new list with the ids whose row exists, up to the first missing.
template <class Exists>
KdbResult magicFillList(AggregateHandle list, const int* ids, int count, Exists exists) {
  // The size is set before any id is checked and is not reduced later. With ids 3, 9, 4 and no row
  // for 9, the list keeps size 3, entry 0 is 3, and entries 1 and 2 are not written here.
  KdbResult r = list.setSize(count);
  for (int i = 0; r.isOk() && i < count; ++i) {
    r = exists(ids[i]);
    if (r.isOk()) r = DbSetValueAt(list, i, ids[i]);
  }
  return r;
}

// Status of a list creation: missing keys or entries are success.
int magicCreateStatus(const KdbResult& r, const char* abortText) {
  // The code is kept in DbLastSqlCode even when the status is 0, which is how a caller can still
  // tell a missing key from a full success.
  DbLastSqlCode = r.SQLCode();
  if (r.SQLCode() >= 0) return 0;
  return magicStatus(r, abortText);
}

// Status of a list read: a missing row is no error, so the function returns 0 and the caller's
// outputs stay as the reading function left them.
int magicReadStatus(const KdbResult& r, const char* abortText) {
  DbLastSqlCode = r.SQLCode();
  if (r.SQLCode() >= 0 || magicMissing(r)) return 0;
  return magicStatus(r, abortText);
}

// Each lookup needs the reference found by the one before, since the category is keyed by the code
// and the row by both. The first failure stops the chain, and row may be used only when the result
// is ok.
KdbResult magicAllowableRow(int analysisCode, int categoryId, int keyNumber, KdbRef<AllowableMagicProp>& row) {
  KdbRef<AnalysisCode> code;
  KdbRef<MaterialCategory> category;
  KdbResult r = AnalysisCode::lookup(code, analysisCode);
  if (r.isOk()) r = MaterialCategory::lookup(category, categoryId, code);
  if (r.isOk()) r = AllowableMagicProp::lookup(row, code, category, keyNumber);
  return r;
}

// Resolves the four parts of a magic list key. The code comes first because category and model are
// looked up under it. Creation and reading share this, so both resolve the key alike; the
// references are usable only when the result is ok.
KdbResult magicListKeys(int analysisCode, int analysisType, int categoryId, int modelId, KdbRef<AnalysisCode>& code,
                        KdbRef<AnalysisType>& type, KdbRef<MaterialCategory>& category,
                        KdbRef<ConstitutiveModel>& model) {
  KdbResult r = AnalysisCode::lookup(code, analysisCode);
  if (r.isOk()) r = AnalysisType::lookup(type, analysisType);
  if (r.isOk()) r = MaterialCategory::lookup(category, categoryId, code);
  if (r.isOk()) r = ConstitutiveModel::lookup(model, modelId, code);
  return r;
}

// Finds an existing list row. The key references are needed only for the lookup and are dropped on
// return.
KdbResult magicListRow(int analysisCode, int analysisType, int categoryId, int modelId, KdbRef<MaterialMagic>& row) {
  KdbRef<AnalysisCode> code;
  KdbRef<AnalysisType> type;
  KdbRef<MaterialCategory> category;
  KdbRef<ConstitutiveModel> model;
  KdbResult r = magicListKeys(analysisCode, analysisType, categoryId, modelId, code, type, category, model);
  if (r.isOk()) r = MaterialMagic::lookup(row, code, type, category, model);
  return r;
}

}  // namespace

// Code and type are checked by magicCreate before the insert, so a missing parent gives its own
// status rather than an insert error.
int DbCreateMatlMagicDefn(int analysisCode, int analysisType, int id, const char* label) {
  return magicCreate(analysisCode, &analysisType, "DbAbort during insert - matl_magic_definition",
                     [&](const KdbRef<AnalysisCode>& code, const KdbRef<AnalysisType>& type) {
                       KdbRef<MaterialMagicDefn> row;
                       KdbResult r = MaterialMagicDefn::insert(row, code, type, id);
                       // The label is set after the insert and reaches the table through the
                       // update. A null label is stored as empty text.
                       if (r.isOk()) {
                         (void)row->set_label(label ? label : "");
                         r = row.update();
                       }
                       return r;
                     });
}

// The label buffer must hold 32 bytes, as magicCopyText may fill all of it.
int DbGetMatlMagicDefn(int analysisCode, int analysisType, int id, char* label) {
  return magicGet("DbAbort during select - matl_magic_definition", [&]() {
    KdbRef<AnalysisCode> code;
    KdbRef<AnalysisType> type;
    KdbRef<MaterialMagicDefn> row;
    KdbResult r = AnalysisCode::lookup(code, analysisCode);
    if (r.isOk()) r = AnalysisType::lookup(type, analysisType);
    if (r.isOk()) r = MaterialMagicDefn::lookup(row, code, type, id);
    if (r.isOk()) magicCopyText(label, row->label());
    return r;
  });
}

int DbCreateMatlMagicOption(int analysisCode, int id, const char* text) {
  // The null type pointer makes magicCreate skip the type lookup, because options belong to a code
  // alone.
  return magicCreate(analysisCode, nullptr, "DbAbort during insert - matl_magic_alias",
                     [&](const KdbRef<AnalysisCode>& code, const KdbRef<AnalysisType>&) {
                       KdbRef<MaterialMagicAlias> row;
                       KdbResult r = MaterialMagicAlias::insert(row, code, id);
                       if (r.isOk()) {
                         (void)row->set_aliasStr(text ? text : "");
                         r = row.update();
                       }
                       return r;
                     });
}

int DbGetMatlMagicOption(int analysisCode, int id, char* text) {
  return magicGet("DbAbort during select - matl_magic_alias", [&]() {
    KdbRef<AnalysisCode> code;
    KdbRef<MaterialMagicAlias> row;
    KdbResult r = AnalysisCode::lookup(code, analysisCode);
    if (r.isOk()) r = MaterialMagicAlias::lookup(row, code, id);
    if (r.isOk()) magicCopyText(text, row->aliasStr());
    return r;
  });
}

// Walks the options of the code and compares texts for equality, so the cost grows with their
// number. Null text is searched for as empty text. On a match the loop breaks with r still ok;
// without one, r holds the end of the walk, which is reported as missing.
int DbGetMatlMagicOptionId(int analysisCode, const char* text, int* id) {
  KdbRef<AnalysisCode> code;
  KdbResult r = AnalysisCode::lookup(code, analysisCode);
  if (r.isOk()) {
    KdbIter<MaterialMagicAlias> it;
    r = magicSelectOptions(code, it);
    KdbRef<MaterialMagicAlias> row;
    const KdbString wanted(text ? text : "");
    while (r.isOk()) {
      r = it.next(row);
      if (r.isOk() && row->aliasStr() == wanted) {
        *id = row->id();
        break;
      }
    }
    it.empty();
  }
  if (magicMissing(r)) {
    DbLastSqlCode = DB_SQL_NOT_FOUND;
    return DB_STS_ANALYSIS_CODE_NOT_FOUND;
  }
  return magicStatus(r, "DbAbort during select - matl_magic_alias");
}

// Starting a walk discards one still open, so a caller must finish its walk before another begins.
// A missing code is not reported here: the start gives 0 and the first next call gives 13000117.
int DbGetAllMatlMagics(int analysisCode) {
  try {
    if (magicWalk.open) {
      magicWalk.it.empty();
      magicWalk.open = false;
    }
    KdbResult r = AnalysisCode::lookup(magicWalk.code, analysisCode);
    if (r.isOk()) r = magicSelectOptions(magicWalk.code, magicWalk.it);
    // Marks the walk as empty, so the next function does not touch an iterator that was never set
    // up.
    if (!r.isOk()) magicWalk.code.setNull();
    if (r.SQLCode() < 0) return magicStatus(r, "DbAbort during open cursor");
    DbLastSqlCode = r.SQLCode();
    magicWalk.open = true;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetNextMatlMagic(int, int* id, char* text) {
  if (!magicWalk.open) return magicStsNoWalk;
  try {
    KdbRef<MaterialMagicAlias> row;
    const KdbResult r = magicWalk.code.isNull() ? KdbResult(kdbEndOfCursor) : magicWalk.it.next(row);
    if (r.isOk()) {
      DbLastSqlCode = 0;
      *id = row->id();
      magicCopyText(text, row->aliasStr());
      return 0;
    }
    if (r.SQLCode() < 0) return magicStatus(r, "DbAbort during fetch cursor");
    // Closing at the end means one more next call gives 13000085, not 13000117 again.
    magicWalk.open = false;
    magicWalk.it.empty();
    DbLastSqlCode = DB_SQL_NOT_FOUND;
    return magicStsEndOfWalk;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Creates the option list of one code, category and key number. A count of 0 or less returns
// before any lookup, so no empty row is made.
int DbCreateAllowableMagicProps(int analysisCode, int categoryId, int keyNumber, const int* optionIds, int count) {
  if (count <= 0) return 0;
  KdbResult r(kdbNotFound);
  try {
    KdbRef<AnalysisCode> code;
    KdbRef<MaterialCategory> category;
    KdbRef<AllowableMagicProp> row;
    r = AnalysisCode::lookup(code, analysisCode);
    if (r.isOk()) r = MaterialCategory::lookup(category, categoryId, code);
    if (r.isOk()) r = AllowableMagicProp::insert(row, code, category, keyNumber);
    if (r.isOk()) {
      r = magicFillList(row->materialMagicAliases(), optionIds, count, [&](int option) {
        KdbRef<MaterialMagicAlias> alias;
        return MaterialMagicAlias::lookup(alias, code, option);
      });
      // The update runs even when the fill stopped early, which keeps the ids before the first
      // missing one. The fill's result takes precedence over the update's.
      const KdbResult u = row.update();
      if (r.isOk()) r = u;
    }
  }
  DB_CATCH_RETURN_ZERO
  return magicCreateStatus(r, "DbAbort during insert - allowable_magic_prop");
}

// A missing list leaves count as it was, unlike DbCountMaterialMagic, so the caller should set it
// beforehand.
int DbCountAllowableMagicProps(int analysisCode, int categoryId, int keyNumber, int* count) {
  KdbRef<AllowableMagicProp> row;
  const KdbResult r = magicAllowableRow(analysisCode, categoryId, keyNumber, row);
  if (r.isOk()) *count = row->materialMagicAliases().getCount();
  return magicReadStatus(r, "DbAbort during count - allowable_magic_prop");
}

// Copies the whole list without a limit; optionIds must have room for the number
// DbCountAllowableMagicProps gives.
int DbGetAllowableMagicProps(int analysisCode, int categoryId, int keyNumber, int* optionIds) {
  KdbRef<AllowableMagicProp> row;
  const KdbResult r = magicAllowableRow(analysisCode, categoryId, keyNumber, row);
  if (r.isOk()) {
    const AggregateHandle list = row->materialMagicAliases();
    const int n = list.getCount();
    for (int i = 0; i < n; ++i) optionIds[i] = DbAggregateGetInt(list, i);
  }
  return magicReadStatus(r, "DbAbort during select - allowable_magic_prop");
}

// Definitions are looked up under both code and type, so an id that exists only for another
// analysis type ends the fill as missing.
int DbCreateMaterialMagic(int analysisCode, int analysisType, int categoryId, int modelId, const int* defnIds,
                          int count) {
  if (count <= 0) return 0;
  KdbResult r(kdbNotFound);
  try {
    KdbRef<AnalysisCode> code;
    KdbRef<AnalysisType> type;
    KdbRef<MaterialCategory> category;
    KdbRef<ConstitutiveModel> model;
    KdbRef<MaterialMagic> row;
    r = magicListKeys(analysisCode, analysisType, categoryId, modelId, code, type, category, model);
    if (r.isOk()) r = MaterialMagic::insert(row, code, type, category, model);
    if (r.isOk()) {
      r = magicFillList(row->materialMagicDefns(), defnIds, count, [&](int defn) {
        KdbRef<MaterialMagicDefn> d;
        return MaterialMagicDefn::lookup(d, code, type, defn);
      });
      const KdbResult u = row.update();
      if (r.isOk()) r = u;
    }
  }
  DB_CATCH_RETURN_ZERO
  return magicCreateStatus(r, "DbAbort during insert - matl_magic");
}

// May give more than DbGetMaterialMagic returns: a list of seven counts 7, but only its first five
// ids are copied there.
int DbCountMaterialMagic(int analysisCode, int analysisType, int categoryId, int modelId, int* count) {
  KdbRef<MaterialMagic> row;
  const KdbResult r = magicListRow(analysisCode, analysisType, categoryId, modelId, row);
  *count = r.isOk() ? row->materialMagicDefns().getCount() : 0;
  return magicReadStatus(r, "DbAbort during count - matl_magic");
}

int DbGetMaterialMagic(int analysisCode, int analysisType, int categoryId, int modelId, int* defnIds) {
  // Cleared before the lookup, so a missing list gives five zeros and a shorter one is padded with
  // them.
  for (int i = 0; i < magicListEntries; ++i) defnIds[i] = 0;
  KdbRef<MaterialMagic> row;
  const KdbResult r = magicListRow(analysisCode, analysisType, categoryId, modelId, row);
  if (r.isOk()) {
    const AggregateHandle list = row->materialMagicDefns();
    // The caller's array holds five entries.
    const int n = std::min(list.getCount(), magicListEntries);
    for (int i = 0; i < n; ++i) defnIds[i] = DbAggregateGetInt(list, i);
  }
  return magicReadStatus(r, "DbAbort during select - matl_magic");
}
