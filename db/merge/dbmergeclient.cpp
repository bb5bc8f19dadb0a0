// Client entities of the merge database.
#include "db/merge/dbmergeclient.h"

#include <cstring>

#include "db/merge/dbmerge.h"
#include "db/merge/dbmergewalk.h"
#include "db/merge/dbmergeindex.h"
#include "db/merge/dbmergeread.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/memory/mem.h"

namespace {

// Reads client entities of the merge database by database lookups, without the rolled-in tables.
// pdmMergeGetClientEntity copies the scalar fields and array counts into a new record, then calls
// the four array readers, which size their blocks by those counts. The caller owns the finished
// record and releases it with pdmMergeFreeClientEntity. Exceptions from the lookups are caught
// here and leave their code in DbLastSqlCode.
constexpr int kMcliMergeApp = 7;

void mcliMergeFree(void* block) {
  if (block) MEM_FREE(kMcliMergeApp, block);
}

// The single walk over entities: pdmMergeFirstClientEntity starts it and pdmMergeNextClientEntity
// steps it, so two walks cannot overlap.
KdbIter<ClientEntity> mcliClientIter;

// Fills one numeric array of the record from the entity's aggregate.
template <class T, class Get>
int mcliReadArray(int id, int count, T** out, Get get) {
  if (count > 0) {
    *out = static_cast<T*>(MEM_ALLOC(kMcliMergeApp, static_cast<unsigned>(count) * sizeof(T)));
    if (!*out) return PDM_MERGE_STS_NO_MEMORY;
    // Elements the stored array does not supply stay 0: a count of 5 with 3 stored values leaves
    // two zeros.
    std::memset(*out, 0, static_cast<size_t>(count) * sizeof(T));
  }
  int sql = 0;
  try {
    KdbRef<ClientEntity> e;
    KdbResult r = ClientEntity::lookup(e, id, DbMergeDatabase());
    if (r.isOk() && count > 0) {
      KdbVarArray<T> values = get(e);
      const int n = values.getCount() < count ? values.getCount() : count;
      for (int i = 0; i < n; ++i) (*out)[i] = values.get(i);
    }
    sql = r.SQLCode();
  } catch (...) {
    sql = DbCatchReturnZero();
  }
  DbLastSqlCode = sql;
  // Just negative codes are failures. An entity that is not found, code 100, gives status 0 and a
  // zeroed array. The block stays in the record even on failure and is released with it.
  return sql < 0 ? DB_STS_MERGE_NO_RECORD : 0;
}

// The key class picks the order that is searched and the label flag the field returned, so the two
// must fit together. The result is 0 for a closed or empty database and for a failed lookup.
template <class Key>
int mcliExtreme(bool max, bool label) {
  if (!DbMergeDbOpen()) return 0;
  try {
    Key key;
    KdbRef<ClientEntity> row;
    KdbResult r = max ? ClientEntity::lookupMax(key, 0, row, DbMergeDatabase())
                      : ClientEntity::lookupMin(key, 0, row, DbMergeDatabase());
    DbLastSqlCode = r.SQLCode();
    if (!r.isOk()) return 0;
    return label ? row->label() : row->id();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}

}  // namespace

// For this and the two readers below, the count must be set beforehand. The array pointer is
// overwritten without releasing an earlier block.
int pdmMergeReadClientLogicals(int id, pdmMergeClientEntityRecord* record) {
  return mcliReadArray<int32_t>(id, record->logicalCount, &record->logicals,
                                [](const KdbRef<ClientEntity>& e) { return e->logicals(); });
}
int pdmMergeReadClientIntegers(int id, pdmMergeClientEntityRecord* record) {
  return mcliReadArray<int32_t>(id, record->integerCount, &record->integers,
                                [](const KdbRef<ClientEntity>& e) { return e->integers(); });
}
int pdmMergeReadClientReals(int id, pdmMergeClientEntityRecord* record) {
  return mcliReadArray<float>(id, record->realCount, &record->reals,
                              [](const KdbRef<ClientEntity>& e) { return e->reals(); });
}

int pdmMergeReadClientStrings(int id, pdmMergeClientEntityRecord* record) {
  const int n = record->stringCount;
  if (n > 0) {
    record->strings = static_cast<char**>(MEM_ALLOC(kMcliMergeApp, static_cast<unsigned>(n) * sizeof(char*)));
    if (!record->strings) return PDM_MERGE_STS_NO_MEMORY;
    // The pointers are nulled before the strings are allocated, so that a record given up halfway
    // can still go to pdmMergeFreeClientEntity.
    for (int i = 0; i < n; ++i) record->strings[i] = nullptr;
  }
  int sql = 0;
  try {
    KdbRef<ClientEntity> e;
    KdbResult r = ClientEntity::lookup(e, id, DbMergeDatabase());
    if (r.isOk() && n > 0) {
      // The strings of an entity are the rows (entity id, position) of its string table.
      const size_t length = record->maxStringLength > 0 ? static_cast<size_t>(record->maxStringLength) : 0;
      for (int i = 0; i < n; ++i) {
        // The block is zeroed and one byte longer than the copy limit, so the text is terminated
        // even when cut: with a limit of 8, FUSELAGE1 becomes FUSELAGE. A missing row gives an
        // empty string, not a null pointer.
        char* text = static_cast<char*>(MEM_ALLOC(kMcliMergeApp, static_cast<unsigned>(length + 1)));
        if (!text) return PDM_MERGE_STS_NO_MEMORY;
        std::memset(text, 0, length + 1);
        KdbRef<ClientEntityString> row;
        if (ClientEntityString::lookup(row, id, i, DbMergeDatabase()).isOk())
          std::strncpy(text, row->text().c_str(), length);
        record->strings[i] = text;
      }
    }
    sql = r.SQLCode();
  } catch (...) {
    sql = DbCatchReturnZero();
  }
  DbLastSqlCode = sql;
  return sql < 0 ? DB_STS_MERGE_NO_RECORD : 0;
}

void pdmMergeFreeClientEntity(pdmMergeClientEntityRecord* record) {
  if (!record) return;
  mcliMergeFree(record->logicals);
  mcliMergeFree(record->integers);
  mcliMergeFree(record->reals);
  if (record->strings) {
    // The string count must still be the one the pointer array was allocated with.
    for (int i = 0; i < record->stringCount; ++i) mcliMergeFree(record->strings[i]);
    mcliMergeFree(record->strings);
  }
  mcliMergeFree(record);
}

int pdmMergeGetClientEntity(int id, pdmMergeClientEntityRecord** record) {
  *record = nullptr;
  // Status 0 does not promise a record: a closed merge database or an unknown id also returns 0,
  // with a null pointer that the caller must test.
  if (!DbMergeDbOpen()) return 0;
  pdmMergeClientEntityRecord* rec = nullptr;
  int sql = 0;
  try {
    KdbRef<ClientEntity> e;
    KdbResult r = ClientEntity::lookup(e, id, DbMergeDatabase());
    if (r.isOk()) {
      rec = static_cast<pdmMergeClientEntityRecord*>(MEM_ALLOC(kMcliMergeApp, sizeof(pdmMergeClientEntityRecord)));
      if (!rec) return PDM_MERGE_STS_NO_MEMORY;
      // Zeroed so that arrays not yet read are null pointers, which the release skips.
      std::memset(rec, 0, sizeof *rec);
      rec->id = e->id();
      rec->label = e->label();
      rec->clientType = e->clientType();
      rec->logicalCount = e->logicals().getCount();
      rec->integerCount = e->integers().getCount();
      rec->realCount = e->reals().getCount();
      ClientEntityStringep key(id, 0);
      KdbIter<ClientEntityString> strings;
      // The number of strings comes from the rows found for the entity's id; a failed lookup
      // counts as none.
      rec->stringCount = pdmMergeDb()->partialLookup(strings, key, 1).isOk() ? strings.getCount() : 0;
      rec->maxStringLength = e->maxStringLength();
    }
    sql = r.SQLCode();
  } catch (...) {
    sql = DbCatchReturnZero();
  }
  if (rec) {
    // The readers run after the counts are in place and stop at the first failure, which releases
    // the partly filled record.
    int st = pdmMergeReadClientLogicals(id, rec);
    if (!st) st = pdmMergeReadClientIntegers(id, rec);
    if (!st) st = pdmMergeReadClientReals(id, rec);
    if (!st) st = pdmMergeReadClientStrings(id, rec);
    if (st) {
      pdmMergeFreeClientEntity(rec);
      return st;
    }
  }
  // The readers have overwritten the SQL code, so that of the entity lookup is put back.
  DbLastSqlCode = sql;
  if (sql < 0) {
    pdmMergeFreeClientEntity(rec);
    return DB_STS_MERGE_NO_RECORD;
  }
  *record = rec;
  return 0;
}

int pdmMergeGetClientEntityByLabel(int label, pdmMergeClientEntityRecord** record) {
  *record = nullptr;
  // Translates the label to an id and reads by id. Unlike the read by id, a closed database or an
  // unknown label returns DB_STS_MERGE_NO_RECORD.
  if (!DbMergeDbOpen()) return DB_STS_MERGE_NO_RECORD;
  int id = 0;
  bool found = false;
  try {
    KdbRef<ClientEntity> e;
    KdbResult r = kdbLookupKey(e, ClientEntitylabel(label), DbMergeDatabase());
    found = r.isOk();
    if (found) id = e->id();
    // Stored here for a miss; after a hit, pdmMergeGetClientEntity sets the code.
    if (!found) DbLastSqlCode = r.SQLCode();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  if (!found) return DB_STS_MERGE_NO_RECORD;
  return pdmMergeGetClientEntity(id, record);
}

int pdmMergeCountClientEntities() {
  if (!DbMergeDbOpen()) return 0;
  try {
    return ClientEntity::getCount(DbMergeDatabase());
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}

int pdmMergeMinClientEntityId() { return mcliExtreme<ClientEntityid>(false, false); }
int pdmMergeMaxClientEntityId() { return mcliExtreme<ClientEntityid>(true, false); }
int pdmMergeMinClientEntityLabel() { return mcliExtreme<ClientEntitylabel>(false, true); }
int pdmMergeMaxClientEntityLabel() { return mcliExtreme<ClientEntitylabel>(true, true); }

int pdmMergeFirstClientEntity() {
  // Emptied before the open test, so that a failed start cannot leave an older walk to be
  // continued.
  mcliClientIter.empty();
  if (!DbMergeDbOpen()) return DB_STS_MERGE_NO_RECORD;
  try {
    KdbResult r = ClientEntity::initIterator(mcliClientIter, ClientEntityid(), 0, DbMergeDatabase());
    DbLastSqlCode = r.SQLCode();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  // Once the database is open, the return value is an SQL code and not one of the DB_STS statuses.
  return DbLastSqlCode;
}

pdmMergeClientEntityRecord* pdmMergeNextClientEntity() {
  if (!DbMergeDbOpen()) return nullptr;
  int id = 0;
  try {
    KdbRef<ClientEntity> e;
    KdbResult r = mcliClientIter.next(e);
    // The end of the cursor is reported as SQL code 100, which lets the caller tell it from an
    // error, as both return null.
    if (r.value() == kdbEndOfCursor) {
      mcliClientIter.empty();
      r = KdbResult(kdbNotFound, 100);
    }
    DbLastSqlCode = r.SQLCode();
    if (r.SQLCode() != 0 || !r.isOk()) return nullptr;
    id = e->id();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return nullptr;
  }
  pdmMergeClientEntityRecord* record = nullptr;
  // The step supplies just the id; the full record is read by a separate lookup and belongs to the
  // caller.
  if (pdmMergeGetClientEntity(id, &record) != 0) return nullptr;
  return record;
}
