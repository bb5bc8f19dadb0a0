/*
 * Gives each unique-key table an integer handle and turns later calls into a map lookup followed
 * by the matching HashUnique function. Create enters the table in the map and destroy takes it
 * out; a handle that is not in the map gives -1 and no table is touched.
 */
#include "utilities/blt/refhash.h"

#include <unordered_map>

namespace {

// Tables by handle. A handle comes from the shared handle registry when one
// is installed, otherwise from this file's own numbering.
struct RefHashTables {
  std::unordered_map<int, HashUnique*> byHandle;
  int next = 0;
};

RefHashTables& refHashTables() {
  static RefHashTables tables;
  return tables;
}

HashUnique* refHashFind(int handle) {
  const auto& map = refHashTables().byHandle;
  const auto it = map.find(handle);
  return it == map.end() ? nullptr : it->second;
}

}  // namespace

int HASH_UNIQUE_CREATE(const int* entryWords, const int* keyWords, const int* buckets, int* handle) {
  *handle = 0;
  HashUnique* table = nullptr;
  const int status = HashUniqueCreate(*entryWords, *keyWords, *buckets, &table);
  if (status != 0) return status;
  RefHashTables& tables = refHashTables();
  int h = table->handle;
  // The table's own handle is kept when it is non-zero and free in the map. Otherwise the local
  // counter supplies one, skipping 0 and used numbers; table->handle itself is not changed.
  if (h == 0 || tables.byHandle.count(h)) {
    do h = ++tables.next;
    while (h == 0 || tables.byHandle.count(h));
  }
  tables.byHandle[h] = table;
  *handle = h;
  return 0;
}

int HASH_UNIQUE_ADD(const int* handle, int* entry) {
  HashUnique* table = refHashFind(*handle);
  return table ? HashUniqueAdd(table, entry) : -1;
}

int HASH_UNIQUE_FIND(const int* handle, int* entry) {
  HashUnique* table = refHashFind(*handle);
  return table ? HashUniqueFind(table, entry) : -1;
}

int HASH_UNIQUE_NEXT(const int* handle, HashUniqueCursor* cursor, int* entry) {
  HashUnique* table = refHashFind(*handle);
  return table ? HashUniqueNext(table, cursor, entry) : -1;
}

int HASH_UNIQUE_DESTROY(const int* handle) {
  HashUnique* table = refHashFind(*handle);
  if (!table) return -1;
  // The map entry goes first, so no handle can lead to a freed table.
  refHashTables().byHandle.erase(*handle);
  return HashUniqueDestroy(table);
}
