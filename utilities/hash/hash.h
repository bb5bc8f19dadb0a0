// Chained hash tables with caller-supplied hash and compare functions,
// chains kept in descending compare order, registered by name.
#pragma once

#include <cstdio>

typedef int (*HashFunc)(const void* item);
typedef int (*HashCompareFunc)(const void* a, const void* b);

enum { HASH_INTRUSIVE = 1 };  // items begin with their own chain link word

struct HashTable {
  int buckets;
  HashFunc hash;
  HashCompareFunc compare;
  int flags;
  void** heads;  // `buckets` heads, stored right after the table
};

// Cursor of HashNext: zero-initialise before the first call.
struct HashCursor {
  int bucket;
  void* node;
};

// Cursor of HashFindNext: zero-initialise before the first call.
struct HashFindCursor {
  int started;
  void* node;
};

HashTable* HashCreate(HashFunc hash, HashCompareFunc compare, int buckets, int flags, const char* name);
HashTable* HashInitOpt(HashFunc hash, HashCompareFunc compare, int buckets, int flags);
HashTable* HashInit(HashFunc hash, HashCompareFunc compare, int buckets);

// 0 added, 1 an equal item is present (nothing added), 2 no chain node.
int HashAdd(HashTable* table, void* item);
void* HashFind(HashTable* table, const void* key);
void* HashFindNext(HashTable* table, HashCompareFunc compare, const void* key, HashFindCursor* cursor);
// 0 unlinked, 1 not found.
int HashDelete(HashTable* table, const void* key);
void* HashNext(HashTable* table, HashCursor* cursor);
void HashClear(HashTable* table);
void HashFreeEntries(HashTable* table);
void HashDestroy(HashTable* table);
void HashDestroyAll();

HashTable* HashFindTable(const char* name);
void HashTableName(const HashTable* table, char* buffer);

void HashPrintStats(HashTable* table, int flags, FILE* file);
void HashStatsByName(const char* name, int flags, const char* path);

int HashKeyOfWord1(const void* item);
int HashCompareWord1(const void* a, const void* b);

// Tables of unique integer tuples keyed by their first key-words words.
struct HashUnique {
  HashTable* table;
  int tupleWords;
  int keyWords;
  int handle;  // number in the registry of handles, 0 without one
};

// Registry that numbers unique-id tables in one handle numbering with other
// objects; a higher layer installs it at start-up. add returns the handle of
// the object; release frees the number when it still names the object (0),
// else reports it (non-zero) and changes nothing.
struct HashHandleRegistry {
  int (*add)(void* object);
  int (*release)(int handle, void* object);
};
// Installs the registry (null removes it); tables created later take handles.
void HashUniqueSetHandleRegistry(const HashHandleRegistry* registry);

// Cursor of HashUniqueNext: zero-initialise before the first call.
typedef HashCursor HashUniqueCursor;

// 0, 1 when the descriptor cannot be allocated, 2 when the table cannot be
// created.
int HashUniqueCreate(int tupleWords, int keyWords, int buckets, HashUnique** out);
// 1 key present (stored tuple copied into `tuple`), 0 added, -1 failure.
int HashUniqueAdd(HashUnique* h, int* tuple);
// 0 found (stored tuple copied out), -1 otherwise.
int HashUniqueFind(HashUnique* h, int* tuple);
// 0 with the next stored tuple, -1 at the end.
int HashUniqueNext(HashUnique* h, HashUniqueCursor* cursor, int* tuple);
// Removes the tuple whose key words equal those of tuple: 0, or -1 when absent.
int HashUniqueRemove(HashUnique* h, const int* tuple);
int HashUniqueDestroy(HashUnique* h);
