// Client-data records of the reverse direction: texts of the FEM file that
// have no table of their own (set descriptions, the job text), written as
// client-data records and found again by name through a small index kept
// in client-data records too: a main index ("Index_of_indexes" last), the
// "client_type_index" of type names, and one index per type name.
#pragma once

#include "trans/gtrac/model/db_object.h"

class CData : public DbObject {
 public:
  static constexpr int kMainIndexFirstType = 9144524;

  // Empty texts.
  explicit CData(int id);
  // Name cut to 31 characters, data to 319.
  CData(int id, const char* name, const char* data);
  CData(const CData&) = default;
  CData& operator=(const CData&) = default;
  virtual ~CData();

  const char* typeName() const { return typeName_; }
  // Cut to 63 characters.
  void setTypeName(const char* typeName);
  const char* name() const { return name_; }
  const char* data() const { return data_; }
  int mainIndexLabel() const { return mainIndexLabel_; }

  // Writes the record, replacing one of the same type name and name;
  // 0, or -1 on failure.
  int dbPut();

  // The main index label, finding or creating the main index once.
  static int initIndex();
  // The main index label when the database holds the main index, else 0 (nothing is created).
  static int existingIndex();
  // The label of "client_type_index", 0 while there is none.
  static int typeIndexLabel();
  // The client type of a type name, registered on first use.
  static int clientTypeFor(const char* typeName);
  // The first type from start (from 1 when start is 0) without records.
  static int nextFreeClientType(int start);
  // 0 when found (value = the entry's integer), 1 when not (value = 0),
  // or the database status of a failed call.
  static int FindbyIndexId(int indexLabel, const char* name, int* value);
  // Adds (name, value) before the index's own name: 0, or -1 on failure.
  static int AddIndexEntry(int indexLabel, const char* name, int value);
  // Adds (entry, value) to the index of that name, creating it first.
  static void addToIndex(const char* indexName, const char* entryName, int value);

  // Forgets the two cached labels (another database was opened).
  static void resetIndexCache();

  // While a batch is open the indexes are read from the database once and held in memory:
  // FindbyIndexId answers from memory and AddIndexEntry changes the copy. The last batch to
  // finish writes each changed index back once.
  class IndexBatch {
   public:
    IndexBatch();
    ~IndexBatch();
    IndexBatch(const IndexBatch&) = delete;
    IndexBatch& operator=(const IndexBatch&) = delete;
    // Writes the changed indexes (when no outer batch is open): 0, or -1 when one failed.
    int finish();

   private:
    bool finished_ = false;
  };

 private:
  // The label of the named index, created when absent; 0 on failure.
  static int indexLabelFor(const char* indexName);

  char typeName_[64];
  char name_[32];
  char data_[320];
  int mainIndexLabel_ = 0;
};

class CDataStore : public DbObjectStore<CData> {
 public:
  CDataStore() : DbObjectStore<CData>(64) {}
  // CData::dbPut for every record, in store order.
  void dbPutAll();
};

// The process's client-data records.
CDataStore& cdataStore();
