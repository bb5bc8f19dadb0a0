// Deletion of result cases with everything that depends on them.
#include <vector>

#include "db/results/resaccess/sumresinfo.h"
#include "db/results/resload/dbextfile.h"
#include "db/results/resload/dbsubcase.h"
#include "db/results/vki/dbvki.h"
#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"
#include "db/util/pdm.h"
#include "platform/kdb/kdb.h"

namespace {

// 0, or the status of a failed engine step (code 100 and alerts give 0).
int rcdStatus(const KdbResult& r) {
  // The code goes into DbLastSqlCode before it is judged, so it stays readable there even when
  // this function returns 0.
  const int sql = r.SQLCode();
  DbLastSqlCode = sql;
  if (sql >= 0) return 0;
  if (sql == DB_SQL_DUPLICATE) return DB_STS_DUPLICATE;
  DbReportSqlError(__FILE__, __LINE__, "DbAbort in DbDeleteResCases", sql);
  DbSetAbortPending();
  return DB_STS_ABORT;
}

// Removes every row of the partial lookup on key's first field.
int rcdRemoveAll(KeyStructure& key) {
  // The rows are collected first and the iterator is emptied before the first removal, so no row
  // is removed while the look-up still walks over it. The first failed removal ends the loop and
  // leaves the remaining rows in place.
  BaseIter it;
  KdbResult r = Db::m_current->partialLookup(it, key, 1);
  std::vector<InstanceHandle> rows;
  InstanceHandle row;
  while (r.isOk() && it.next(row).isOk()) rows.push_back(row);
  it.empty();
  for (InstanceHandle& h : rows)
    if (int st = rcdStatus(h.remove())) return st;
  return 0;
}

int rcdGlobalVariables(const KdbRef<SubCase>& sc) {
  GlobalVariablesc_l_nf key;
  key.setFieldRef(0, sc);
  BaseIter it;
  KdbResult r = Db::m_current->partialLookup(it, key, 1);
  std::vector<KdbRef<GlobalVariable>> rows;
  KdbRef<GlobalVariable> gv;
  while (r.isOk() && it.next(gv).isOk()) rows.push_back(gv);
  it.empty();
  // Global variables can be linked in pairs. The partner's link back is cleared before the
  // variable goes, because the partner may belong to another result case and would otherwise keep
  // a reference to a removed row.
  for (KdbRef<GlobalVariable>& v : rows) {
    KdbRef<GlobalVariable> partner = v->associatedGV();
    if (!partner.isNull()) partner->set_associatedGV_null();
    if (int st = rcdStatus(v.remove())) return st;
  }
  return 0;
}

int rcdVkiObjects(int resultCaseId) {
  BaseIter it;
  KdbResult r = Db::m_current->getAll(it, VKIObject::entity);
  std::vector<KdbRef<VKIObject>> objects;
  KdbRef<VKIObject> o;
  while (r.isOk() && it.next(o).isOk()) objects.push_back(o);
  it.empty();
  // An object goes when the result case is its default. Otherwise the id is overwritten with 0 in
  // the list, where 0 marks an unused slot, and the object stays if another id is left. Deleting 7
  // turns 4, 7, 0 into 4, 0, 0 and keeps the object; a list of 7, 0 ends with zeros alone and the
  // object is deleted.
  for (KdbRef<VKIObject>& object : objects) {
    const int id = object->id();
    bool remove = object->defaultResultCase() == resultCaseId;
    if (!remove) {
      KdbVarArray<std::int32_t> rcIds = object->rcIds();
      bool others = false;
      for (int i = 0; i < rcIds.getSize(); ++i) {
        const int rc = rcIds.get(i);
        if (rc == resultCaseId)
          rcIds.set(i, 0);
        else if (rc != 0)
          others = true;
      }
      remove = !others;
    }
    if (remove)
      if (int st = DbDeleteVkiObject(id)) return st;
  }
  return 0;
}

// Detaches the results file: its registration goes, with every other result
// case read from it, and the database is committed.
int rcdDetachFile(int fileId) {
  if (int st = DbDeleteExternalResultsFile(fileId, 0)) return st;
  return DbCommit();
}

// Deletes one result case; *stop is set when a failure ends the whole
// deletion.
int rcdOne(int resultCaseId, bool* stop) {
  KdbRef<SubCase> sc;
  if (!SubCase::lookup(sc, resultCaseId).isOk() || sc.isNull()) return 0;
  ResultsDataBulkrc_rt bulk;
  bulk.setFieldRef(0, sc);
  if (int st = rcdRemoveAll(bulk)) return st;
  ResultsInforc_rt info;
  info.setFieldRef(0, sc);
  if (int st = rcdRemoveAll(info)) return st;
  if (int st = rcdGlobalVariables(sc)) return st;
  if (int st = rcdVkiObjects(resultCaseId)) {
    *stop = true;
    return st;
  }
  SumResInfoDeleteForResCase(resultCaseId);
  // The link to the file is cleared and written first, because detaching the file deletes the
  // result cases read from it and this row has to last until the final remove. The detach also
  // commits, so the deletions made up to here become permanent.
  KdbRef<SourceFile> file = sc->sourceFile();
  if (!file.isNull()) {
    const int fileId = file->id();
    if (int st = rcdStatus(sc->set_sourceFile_null())) return st;
    if (int st = rcdStatus(sc.update())) return st;
    if (int st = rcdDetachFile(fileId)) return st;
  }
  return rcdStatus(sc.remove());
}

}  // namespace

int DbDeleteResCases(int n, const int* resultCaseIds) {
  int status = 0;
  try {
    bool stop = false;
    // Detaching a file can delete result cases that come later in the list. If 5 and 6 share a
    // file, deleting 5 takes 6 along, and the turn of 6 finds no row and gives 0.
    for (int i = 0; i < n && !stop; ++i) status = rcdOne(resultCaseIds[i], &stop);
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    status = 0;
  }
  if (status == DB_STS_ABORT) return status;
  // Suffixes depend on which result cases exist, so the index is rebuilt at its next use. With
  // cases 3, 5 and 9 of one title, deleting 5 moves 9 from "_3" to "_2".
  LoadSubcaseNameRelease();
  if (int st = DbValidateAfterResultsDeleted()) return st;
  return status;
}
