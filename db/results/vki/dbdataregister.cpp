/*
 * Keeps the rows of the derived-results register and reads display tool records, turning database
 * results into statuses. The register functions find a row by one lookup on its three key parts
 * and then insert, read, update or remove it. A row holds only the address of a stored descriptor;
 * modify and delete free the descriptor itself through a function registered with
 * DbSetStoredDescriptorDeleter, and with none registered that step does nothing. The tool reader
 * fills the caller's record first and counts the tool's targets in a second step.
 */
#include "db/results/vki/dbdataregister.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "db/pref/dbaccess.h"
#include "db/util/dbfatal.h"
#include "db/util/dbhandle.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

DbStoredDescriptorDeleter drgDeleter = nullptr;

void drgDeleteStored(int pageId, int pageOffset) {
  if (drgDeleter) drgDeleter(pageId, pageOffset);
}

int drgLookup(const DbDataRegisterRecord* record, KdbRef<ResultsDataRegister>& row) {
  return ResultsDataRegister::lookup(row, record->registerId, record->dataType, record->dataLocation).SQLCode();
}

// Cuts the text to fit the 80-character fields of the tool record: a name of 100 characters
// arrives as its first 79 and the terminator.
void drgCopyText(char* out, const KdbString& text) {
  const std::size_t n = std::min<std::size_t>(text.length(), 79);
  std::memcpy(out, text.c_str(), n);
  out[n] = '\0';
}

}  // namespace

void DbSetStoredDescriptorDeleter(DbStoredDescriptorDeleter deleter) { drgDeleter = deleter; }

int DbCreateDataRegister(const DbDataRegisterRecord* record) {
  int sql = 0;
  try {
    KdbRef<ResultsDataRegister> old;
    sql = drgLookup(record, old);
    if (sql == 0 && !old.isNull()) sql = old.remove().SQLCode();
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    sql = 0;
  }
  // Finding no old row is normal for a create, so not found passes here; another code ends the
  // call before the insert if it maps to a status.
  if (sql != DB_SQL_NOT_FOUND && sql != 0) {
    if (int st =
            DB_ACCESS_STATUS(sql, "DbAbort during create - data register", "DbAlert during create - data register", 0))
      return st;
  }
  sql = 0;
  try {
    KdbRef<ResultsDataRegister> row;
    KdbResult r = ResultsDataRegister::insert(row, record->registerId, record->dataType, record->dataLocation);
    // Each step runs only when the one before succeeded, so sql ends up with the first failure.
    if (r.isOk()) r = row->set_dbPageId(record->pageId);
    if (r.isOk()) r = row->set_dbPageOffset(record->pageOffset);
    if (r.isOk()) r = row.update();
    sql = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort during creation of data register", "DbAlert during creation of data register",
                          DB_ACCESS_NOT_FOUND_ALERTS);
}

int DbGetDataRegister(DbDataRegisterRecord* record) {
  int sql = 0;
  try {
    KdbRef<ResultsDataRegister> row;
    sql = drgLookup(record, row);
    if (sql == 0 && !row.isNull()) {
      // Without a row the caller's page id and offset keep their earlier values.
      record->pageId = row->dbPageId();
      record->pageOffset = row->dbPageOffset();
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort during get - data register", "DbAlert during get - data register",
                          DB_STS_DATA_REGISTER_NOT_FOUND);
}

int DbModifyDataRegister(const DbDataRegisterRecord* record) {
  int sql = 0;
  // Declared outside the first try because the second one writes the new address through the same
  // row.
  KdbRef<ResultsDataRegister> row;
  int pageId = -1, pageOffset = -1;
  try {
    sql = drgLookup(record, row);
    if (sql == 0 && !row.isNull()) {
      pageId = row->dbPageId();
      pageOffset = row->dbPageOffset();
    }
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    sql = 0;
  }
  if (sql != 0 || row.isNull())
    return DB_ACCESS_STATUS(sql, "DbAbort during modify - data register", "DbAlert during delete - data register",
                            DB_STS_DATA_REGISTER_NOT_FOUND);
  if (pageId == record->pageId && pageOffset == record->pageOffset) return 0;
  // Both parts must differ from -1 to name a descriptor. A row at (5, 120) given (7, 0) deletes
  // what is stored at (5, 120) and then takes (7, 0); a row at (-1, -1) just takes the new
  // address.
  if (pageId != -1 && pageOffset != -1) drgDeleteStored(pageId, pageOffset);
  try {
    KdbResult r = row->set_dbPageId(record->pageId);
    if (r.isOk()) r = row->set_dbPageOffset(record->pageOffset);
    if (r.isOk()) r = row.update();
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
  }
  return 0;
}

int DbDeleteDataRegister(const DbDataRegisterRecord* record) {
  int sql = 0;
  try {
    KdbRef<ResultsDataRegister> row;
    sql = drgLookup(record, row);
    if (sql == 0 && !row.isNull()) {
      // The descriptor goes first because its address is read from the row, which the next line
      // removes.
      drgDeleteStored(row->dbPageId(), row->dbPageOffset());
      sql = row.remove().SQLCode();
    }
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort during modify - data register", "DbAlert during modify - data register",
                          DB_STS_DATA_REGISTER_NOT_FOUND);
}

int DbGetRDMTool(DbRDMToolRecord* record) {
  int sql = 0;
  KdbRef<RDMTool> tool;
  try {
    if (record->id < 0) {
      sql = RDMTool::lookup(tool, record->name, record->toolType).SQLCode();
    } else {
      // An id is matched by walking the tools until one fits, so this path can cost a pass over
      // the whole entity.
      BaseIter it;
      KdbResult r = Db::m_current->getAll(it, RDMTool::entity);
      KdbRef<RDMTool> t;
      // Stands until a tool matches, so a walk without a match is reported as not found; a failed
      // getAll replaces it with its own code below.
      sql = DB_SQL_NOT_FOUND;
      while (r.isOk() && it.next(t).isOk())
        if (t->id() == record->id) {
          tool = t;
          sql = 0;
          break;
        }
      it.empty();
      if (!r.isOk()) sql = r.SQLCode();
    }
    if (sql == 0 && !tool.isNull()) {
      record->id = tool->id();
      drgCopyText(record->name, tool->name());
      record->toolType = tool->toolType();
      record->entityType = tool->entityType();
      record->deformed = tool->deformed();
      drgCopyText(record->rangeName, tool->rangeName());
      record->rangeMethod = tool->rangeMethod();
      record->rangeControlFlag = tool->rangeControlFlag();
      record->scaleFactor = tool->scaleFactor();
      record->dataFilterType = tool->dataFilterType();
      record->dataFilterMin = tool->dataFilterMin();
      record->dataFilterMax = tool->dataFilterMax();
      record->attrPageId = tool->attrPageId();
      record->attrPageOffset = tool->attrPageOffset();
      record->drPageId = tool->drPageId();
      record->drPageOffset = tool->drPageOffset();
      record->order = tool->pOrder();
    }
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
    DbLastSqlCode = 0;
    sql = 0;
  }
  if (sql != 0 || tool.isNull())
    return DB_ACCESS_STATUS(sql, "DbAbort during get - RDM tool", "DbAlert during get - RDM tool",
                            DB_STS_RDM_TOOL_NOT_FOUND);
  // Targets of the tool, less those of the excluded target type.
  try {
    int all = 0;
    BaseIter it;
    KdbResult r = Db::m_current->getAll(it, RDMTarget::entity);
    KdbRef<RDMTarget> target;
    while (r.isOk() && it.next(target).isOk()) {
      const KdbRef<RDMTool> of = target->rdmTool();
      if (!of.isNull() && DbHandleSameInstance(of, tool)) ++all;
    }
    it.empty();
    RDMTargett_ti key;
    key.setAny(0, static_cast<std::int32_t>(DB_RDM_TARGET_TYPE_EXCLUDED));
    key.setFieldRef(1, tool);
    BaseIter excluded;
    int skipped = 0;
    // The first two key fields, type 13 and this tool, select the targets to leave out. With 5
    // targets in all and 2 of type 13 the record gets 3; a failed lookup leaves skipped at 0.
    if (Db::m_current->partialLookup(excluded, key, 2).isOk()) skipped = excluded.getCount();
    excluded.empty();
    record->targetCount = all - skipped;
  } catch (const DbFatalError&) {
    throw;
  } catch (...) {
  }
  return 0;
}
