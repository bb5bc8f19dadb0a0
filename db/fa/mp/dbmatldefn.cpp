// Material definition tables per analysis code: constitutive models,
// material categories and their valid lists.
#include "db/fa/mp/dbmatldefn.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "db/pref/dbaccess.h"
#include "db/util/dbevents.h"
#include "db/util/dbhandle.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// MdWalk::next gives this when start has not been called or the walk has already ended.
constexpr int mdStsNoWalk = 13000085;
constexpr int mdStsEndOfWalk = 13000117;

// Copies a stored name into a caller's 32-byte buffer, terminated.
void mdCopyName(char* out, const KdbString& text) {
  // A null buffer means the caller does not want the name.
  if (!out) return;
  std::size_t n = text.length();
  // A 40-character name is cut to 31 characters with the terminator in out[31]; for shorter names
  // the bytes after the terminator stay as they were.
  if (n > 31) n = 31;
  std::memcpy(out, text.c_str(), n);
  out[n] = '\0';
}

// Status of a failed select whose absence is answered by notFound.
int mdSelectStatus(const KdbResult& r, const char* table, int notFound) {
  // Success also resets DbLastSqlCode, so an older error code does not outlive a good select.
  const int sql = r.SQLCode();
  if (sql == 0) {
    DbLastSqlCode = 0;
    return 0;
  }
  char abortText[96], alertText[96];
  std::snprintf(abortText, sizeof abortText, "DbAbort during select - %s", table);
  std::snprintf(alertText, sizeof alertText, "DbAlert during select - %s", table);
  // The file and line are those of this helper for each caller, so the table name in the text is
  // what tells one failing select from another.
  return DbAccessStatus(sql, __FILE__, __LINE__, abortText, alertText, notFound);
}

// Row of a per-code table (T keyed by id and code) after looking up the code.
template <class T>
KdbResult mdLookupByIdCode(int analysisCode, int id, KdbRef<AnalysisCode>& code, KdbRef<T>& row) {
  // The code row comes first because its handle is part of the key of T. A missing code and a
  // missing row give the caller the same kind of failure.
  KdbResult r = AnalysisCode::lookup(code, analysisCode);
  if (r.isOk()) r = T::lookup(row, id, code);
  return r;
}

// Creates model or category (id, code) with its name and its linearity or
// directionality (L) row.
template <class T, class L>
int mdCreateCoded(int analysisCode, int id, const char* name, int codeValue, const char* table,
                  KdbResult (*setCode)(KdbRef<T>&, const KdbRef<L>&)) {
  // Works in two steps: a lookup that must fail, then the insert. T is the table to extend, L the
  // table of linearity or directionality codes, and setCode connects the two because the setters
  // have different names.
  KdbRef<AnalysisCode> code;
  KdbRef<T> row;
  // Starts as not found, so an exception absorbed in the first block leads on to the insert
  // attempt and is not mistaken for an existing row.
  KdbResult r(kdbNotFound);
  try {
    r = mdLookupByIdCode(analysisCode, id, code, row);
  }
  DB_CATCH_RETURN_ZERO
  if (r.isOk()) return DB_STS_DUPLICATE;
  char abortText[96];
  // Only negative codes stop here. Not found is the expected answer and has a positive code, so it
  // passes on to the insert.
  if (r.SQLCode() < 0) {
    std::snprintf(abortText, sizeof abortText, "DbAbort during select - %s", table);
    return DbAccessStatus(r.SQLCode(), __FILE__, __LINE__, abortText, abortText, 0);
  }
  try {
    KdbRef<L> codeRow;
    // Fetched before the insert, so an unknown code value leaves no half-filled row behind.
    r = L::lookup(codeRow, static_cast<std::int16_t>(codeValue));
    // Looked up again because the first lookup may have stopped before it gave a usable handle,
    // and the insert needs the code as part of the key.
    if (r.isOk()) r = AnalysisCode::lookup(code, analysisCode);
    if (r.isOk()) {
      r = T::insert(row, id, code);
      if (r.isOk()) {
        (void)row->set_name(name ? name : "");
        (void)setCode(row, codeRow);
        // The setter results are dropped; the result of update decides the status.
        r = row.update();
      }
    }
  }
  DB_CATCH_RETURN_ZERO
  if (r.SQLCode() == DB_SQL_NOT_FOUND) {
    // A missing linearity, directionality or analysis code creates nothing yet returns 0. The
    // caller can see this only in DbLastSqlCode.
    DbLastSqlCode = DB_SQL_NOT_FOUND;
    return 0;
  }
  std::snprintf(abortText, sizeof abortText, "DbAbort during insert - %s", table);
  return DbAccessStatus(r.SQLCode(), __FILE__, __LINE__, abortText, abortText, 0);
}

// Gives the setter the plain function form that mdCreateCoded takes as setCode;
// mdSetDirectionality does the same for categories.
KdbResult mdSetLinearity(KdbRef<ConstitutiveModel>& row, const KdbRef<MaterialLinearity>& l) {
  return row->set_materialLinearity(l);
}
KdbResult mdSetDirectionality(KdbRef<MaterialCategory>& row, const KdbRef<MaterialDirectionality>& d) {
  return row->set_materialDirectionality(d);
}

// Walk over the rows of one analysis code in a per-code table.
template <class T>
struct MdWalk {
  // The iterator runs over the whole table, so next must compare each row with the code that start
  // stored. These three members carry the walk from one call to the next, and start has to come
  // before next.
  KdbIter<T> it;
  KdbRef<AnalysisCode> code;
  bool open = false;

  // guarded: engine exceptions are absorbed (the walk counts as open).
  int start(int analysisCode, bool guarded) {
    try {
      // An unfinished walk is released before the iterator is used for a new one.
      if (open) it.empty();
      KdbResult r = AnalysisCode::lookup(code, analysisCode);
      if (r.isOk()) r = T::getAll(it);
      // Only negative codes fail the start, and they leave the walk closed. An unknown analysis
      // code passes.
      if (r.SQLCode() < 0) {
        open = false;
        return DbAccessStatus(r.SQLCode(), __FILE__, __LINE__, "DbAbort during open cursor",
                              "DbAbort during open cursor", 0);
      }
      // After an unknown analysis code this holds the not-found code, while start still returns 0;
      // next then answers a null code with the end of the walk.
      DbLastSqlCode = r.SQLCode();
    } catch (const DbFatalError&) {
      // Fatal errors go to the caller even in a guarded walk, so this handler must stay ahead of
      // the general one.
      throw;
    } catch (...) {
      if (!guarded) throw;
      DbLastSqlCode = DbCatchReturnZero();
    }
    // Placed after the handlers so that a guarded start that absorbed an exception also opens the
    // walk.
    open = true;
    return 0;
  }

  int next(int* id, char* name, bool guarded) {
    if (!open) return mdStsNoWalk;
    // Tells the code after the handlers whether an absorbed exception came while closing a
    // finished walk or while fetching a row.
    bool ending = false;
    try {
      KdbRef<T> row;
      KdbResult r;
      for (;;) {
        // A null code matches no row, so the walk ends at once without reading the table.
        r = code.isNull() ? KdbResult(kdbEndOfCursor) : it.next(row);
        if (!r.isOk()) break;
        // Rows of other analysis codes are passed over. For stored codes A, B, A and a walk over
        // A, the first call returns row one and the second returns row three.
        if (DbHandleSameInstance(row->analysisCode(), code)) break;
      }
      if (r.isOk()) {
        DbLastSqlCode = 0;
        if (id) *id = row->id();
        mdCopyName(name, row->name());
        return 0;
      }
      // A negative code leaves the walk open; any other failure, the end of the cursor included,
      // is taken as the end below.
      if (r.SQLCode() < 0)
        return DbAccessStatus(r.SQLCode(), __FILE__, __LINE__, "DbAbort during fetch cursor",
                              "DbAbort during fetch cursor", 0);
      // Both flags change before the iterator is emptied. If empty throws in a guarded walk, the
      // caller still gets the end status and the walk is already closed.
      ending = true;
      open = false;
      it.empty();
      DbLastSqlCode = DB_SQL_NOT_FOUND;
      return mdStsEndOfWalk;
    } catch (const DbFatalError&) {
      throw;
    } catch (...) {
      if (!guarded) throw;
      DbLastSqlCode = DbCatchReturnZero();
    }
    // Reached only after an absorbed exception. A failed fetch returns 0 here, with the code from
    // the handler in DbLastSqlCode.
    return ending ? mdStsEndOfWalk : 0;
  }
};

// Models and categories each have their own walk, so the two can be interleaved. Two walks over
// the same table cannot, because the second start replaces the first.
MdWalk<ConstitutiveModel> mdModelWalk;
MdWalk<MaterialCategory> mdCategoryWalk;

// Looks up the key rows of a valid list: code, type and (for models) the
// category. 0 or the not-found status of the missing one.
int mdLookupListKeys(int analysisCode, int analysisType, const int* categoryId, KdbRef<AnalysisCode>& code,
                     KdbRef<AnalysisType>& type, KdbRef<MaterialCategory>& category) {
  // The order matters: the category is keyed by id and code, so the code row must be there before
  // it. A null categoryId skips the category, as the category lists need only the first two keys.
  if (!AnalysisCode::lookup(code, analysisCode).isOk()) return DB_STS_ANALYSIS_CODE_NOT_FOUND;
  if (!AnalysisType::lookup(type, analysisType).isOk()) return DB_STS_ANALYSIS_TYPE_NOT_FOUND;
  if (categoryId && !MaterialCategory::lookup(category, *categoryId, code).isOk())
    return DB_STS_MATL_CATEGORY_NOT_FOUND;
  return 0;
}

// Fills a new list row's array with ids that each exist in table T under the
// code; a missing one removes the row and gives missingStatus.
template <class T, class Row>
int mdFillList(KdbRef<Row>& row, AggregateHandle list, const KdbRef<AnalysisCode>& code, const int* ids, int count,
               int missingStatus) {
  if (!list.setSize(count).isOk()) return 0;
  for (int i = 0; i < count; ++i) {
    KdbRef<T> entry;
    // Each id is checked under the list's own analysis code. For ids 3 and 7 where 7 does not
    // exist, 3 is already stored when the check fails, so the whole row is removed and no partial
    // list stays.
    if (!T::lookup(entry, ids[i], code).isOk()) {
      (void)row.remove();
      return missingStatus;
    }
    if (!DbSetValueAt(list, i, ids[i]).isOk()) break;
  }
  (void)row.update();
  return 0;
}

// Reads a valid list: count and / or entries. A missing key or row: 0.
int mdReadList(const AggregateHandle& list, const KdbResult& r, int* count, int* ids, const char* table) {
  if (r.isOk()) {
    // ids must have room for the full stored count, which callers get beforehand from the matching
    // count function.
    const int n = list.getCount();
    if (count) *count = n;
    if (ids)
      for (int i = 0; i < n; ++i) ids[i] = DbAggregateGetInt(list, i);
  }
  DbLastSqlCode = r.SQLCode();
  // A missing key or list row returns 0 without touching count or ids, so callers should set them
  // before the call.
  if (r.SQLCode() >= 0) return 0;
  if (r.SQLCode() == DB_SQL_DUPLICATE) return DB_STS_DUPLICATE;
  char abortText[96];
  std::snprintf(abortText, sizeof abortText, "DbAbort during select - %s", table);
  DbReportSqlError(__FILE__, __LINE__, abortText, r.SQLCode());
  // Marks the abort after the error has been reported; the returned status tells the caller the
  // same.
  DbSetAbortPending();
  return DB_STS_ABORT;
}

int mdReadCategories(int analysisCode, int analysisType, int* count, int* ids) {
  KdbRef<AnalysisCode> code;
  KdbRef<AnalysisType> type;
  KdbRef<ValidMaterialCategories> row;
  // The lookups form a chain: the first failure skips the rest, and its result is what mdReadList
  // judges.
  KdbResult r = AnalysisCode::lookup(code, analysisCode);
  if (r.isOk()) r = AnalysisType::lookup(type, analysisType);
  if (r.isOk()) r = ValidMaterialCategories::lookup(row, code, type);
  AggregateHandle list;
  // The list handle is filled only on success. Otherwise it stays empty, and mdReadList reads from
  // it only when r is good.
  if (r.isOk()) list = row->materialCategories();
  return mdReadList(list, r, count, ids, "valid_material_categories");
}

int mdReadModels(int analysisCode, int analysisType, int categoryId, int* count, int* ids) {
  KdbRef<AnalysisCode> code;
  KdbRef<AnalysisType> type;
  KdbRef<MaterialCategory> category;
  KdbRef<ValidConstitutiveModels> row;
  KdbResult r = AnalysisCode::lookup(code, analysisCode);
  if (r.isOk()) r = AnalysisType::lookup(type, analysisType);
  // Needs the code row found above, since the same category id can exist under several analysis
  // codes.
  if (r.isOk()) r = MaterialCategory::lookup(category, categoryId, code);
  if (r.isOk()) r = ValidConstitutiveModels::lookup(row, code, type, category);
  AggregateHandle list;
  if (r.isOk()) list = row->constitutiveModels();
  return mdReadList(list, r, count, ids, "valid_constitutive_models");
}

}  // namespace

int DbCreateConstitutiveModel(int analysisCode, int modelId, const char* name, int linearityCode) {
  return mdCreateCoded<ConstitutiveModel, MaterialLinearity>(analysisCode, modelId, name, linearityCode,
                                                             "constitutive_model", mdSetLinearity);
}

int DbGetConstitutiveModel(int analysisCode, int modelId, char* name, int* linearityCode) {
  KdbRef<AnalysisCode> code;
  KdbRef<ConstitutiveModel> row;
  // If an exception is absorbed before the lookup delivers a result, this start value makes the
  // answer a missing model.
  KdbResult r(kdbNotFound);
  try {
    r = mdLookupByIdCode(analysisCode, modelId, code, row);
    if (r.isOk()) {
      mdCopyName(name, row->name());
      const KdbRef<MaterialLinearity> l = row->materialLinearity();
      // A model without a linearity row reads as code 0.
      if (linearityCode) *linearityCode = l.isNull() ? 0 : l->code();
    }
  }
  DB_CATCH_RETURN_ZERO
  return mdSelectStatus(r, "constitutive_model", DB_STS_CONST_MODEL_NOT_FOUND);
}

int DbGetConstModelId(int analysisCode, const char* name, int* modelId, int* linearityCode) {
  KdbRef<AnalysisCode> code;
  KdbResult r = AnalysisCode::lookup(code, analysisCode);
  if (r.isOk()) {
    // The name is not part of the key used for lookups here, so the whole table is scanned and the
    // first row with this name under the analysis code wins.
    KdbIter<ConstitutiveModel> it;
    r = ConstitutiveModel::getAll(it);
    KdbRef<ConstitutiveModel> row;
    while (r.isOk()) {
      r = it.next(row);
      if (!r.isOk()) break;
      if (row->name() == KdbString(name ? name : "") && DbHandleSameInstance(row->analysisCode(), code)) {
        if (modelId) *modelId = row->id();
        const KdbRef<MaterialLinearity> l = row->materialLinearity();
        if (linearityCode) *linearityCode = l.isNull() ? 0 : l->code();
        // Leaves r as success, which keeps a match apart from a scan that ran to the end.
        break;
      }
    }
    it.empty();
    // A scan without a match ends with the end of the cursor; it is turned into not found so that
    // the status becomes DB_STS_CONST_MODEL_NOT_FOUND.
    if (r == KdbResult(kdbEndOfCursor)) r = KdbResult(kdbNotFound);
  }
  return mdSelectStatus(r, "constitutive_model", DB_STS_CONST_MODEL_NOT_FOUND);
}

// Unguarded: engine exceptions in this walk reach the caller, unlike in the category walk.
int DbGetAllConstModels(int analysisCode) { return mdModelWalk.start(analysisCode, false); }

// The analysis code argument is ignored; the code given to DbGetAllConstModels stays in force for
// the whole walk.
int DbGetNextConstModel(int, int* modelId, char* name) { return mdModelWalk.next(modelId, name, false); }

int DbCreateMaterialCategory(int analysisCode, int categoryId, const char* name, int directionalityCode) {
  return mdCreateCoded<MaterialCategory, MaterialDirectionality>(analysisCode, categoryId, name, directionalityCode,
                                                                 "material_category", mdSetDirectionality);
}

int DbGetMaterialCategory(int analysisCode, int categoryId, char* name, int* directionalityCode) {
  KdbRef<AnalysisCode> code;
  KdbRef<MaterialCategory> row;
  // Same start value as in DbGetConstitutiveModel: an absorbed exception ends as a missing
  // category.
  KdbResult r(kdbNotFound);
  try {
    r = mdLookupByIdCode(analysisCode, categoryId, code, row);
    if (r.isOk()) {
      mdCopyName(name, row->name());
      const KdbRef<MaterialDirectionality> d = row->materialDirectionality();
      if (directionalityCode) *directionalityCode = d.isNull() ? 0 : d->code();
    }
  }
  DB_CATCH_RETURN_ZERO
  return mdSelectStatus(r, "material_category", DB_STS_MATL_CATEGORY_NOT_FOUND);
}

// Guarded: a start that meets a non-fatal exception returns 0 and counts as open, so callers
// should look at DbLastSqlCode.
int DbGetAllMatlAliases(int analysisCode) { return mdCategoryWalk.start(analysisCode, true); }

int DbGetNextMatlAlias(int, int* categoryId, char* name) { return mdCategoryWalk.next(categoryId, name, true); }

int DbCreateValidMatlCategories(int analysisCode, int analysisType, const int* categoryIds, int count) {
  // An empty list is accepted without creating a row and without checking the keys.
  if (count <= 0) return 0;
  KdbRef<AnalysisCode> code;
  KdbRef<AnalysisType> type;
  KdbRef<MaterialCategory> unused;
  // The null category id leaves the last handle unused; it is there only to fill the parameter.
  if (const int st = mdLookupListKeys(analysisCode, analysisType, nullptr, code, type, unused)) return st;
  KdbRef<ValidMaterialCategories> row;
  if (!ValidMaterialCategories::insert(row, code, type).isOk()) return DB_STS_DUPLICATE;
  return mdFillList<MaterialCategory>(row, row->materialCategories(), code, categoryIds, count,
                                      DB_STS_MATL_CATEGORY_NOT_FOUND);
}

// Call this first to size the array for DbGetValidMatlCategories, which takes no length.
int DbCountValidMatlCategories(int analysisCode, int analysisType, int* count) {
  return mdReadCategories(analysisCode, analysisType, count, nullptr);
}

int DbGetValidMatlCategories(int analysisCode, int analysisType, int* categoryIds) {
  return mdReadCategories(analysisCode, analysisType, nullptr, categoryIds);
}

int DbCreateValidConstModels(int analysisCode, int analysisType, int categoryId, const int* modelIds, int count) {
  if (count <= 0) return 0;
  KdbRef<AnalysisCode> code;
  KdbRef<AnalysisType> type;
  KdbRef<MaterialCategory> category;
  // The category belongs to the key of a model list, so it is checked here before the row is
  // inserted.
  if (const int st = mdLookupListKeys(analysisCode, analysisType, &categoryId, code, type, category)) return st;
  KdbRef<ValidConstitutiveModels> row;
  if (!ValidConstitutiveModels::insert(row, code, type, category).isOk()) return DB_STS_DUPLICATE;
  return mdFillList<ConstitutiveModel>(row, row->constitutiveModels(), code, modelIds, count,
                                       DB_STS_CONST_MODEL_NOT_FOUND);
}

int DbCountValidConstModels(int analysisCode, int analysisType, int categoryId, int* count) {
  return mdReadModels(analysisCode, analysisType, categoryId, count, nullptr);
}

// modelIds must hold as many entries as DbCountValidConstModels reports for the same three keys.
int DbGetValidConstModels(int analysisCode, int analysisType, int categoryId, int* modelIds) {
  return mdReadModels(analysisCode, analysisType, categoryId, nullptr, modelIds);
}
