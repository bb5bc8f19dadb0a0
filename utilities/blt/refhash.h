// By-reference entries of the unique-key tables: tables of entries of w
// words whose first k words are the key, named by an integer handle.
#pragma once

#include "utilities/hash/hash.h"

// 0 with a new handle in *handle; 1 when the table record cannot be
// allocated, 2 when the hash table cannot be created (handle 0 then).
int HASH_UNIQUE_CREATE(const int* entryWords, const int* keyWords, const int* buckets, int* handle);
// 0 added; 1 when the key is stored (the stored entry is copied over the
// caller's words); -1 when memory runs out, the add fails or the handle
// names no table.
int HASH_UNIQUE_ADD(const int* handle, int* entry);
// 0 with the stored entry copied over the caller's words; -1 when absent.
int HASH_UNIQUE_FIND(const int* handle, int* entry);
// 0 with the next stored entry; -1 at the end. The caller zeroes the
// cursor to start a walk.
int HASH_UNIQUE_NEXT(const int* handle, HashUniqueCursor* cursor, int* entry);
// Frees the entries and the table and releases the handle: 0, or -1 for a
// handle that names no table.
int HASH_UNIQUE_DESTROY(const int* handle);
