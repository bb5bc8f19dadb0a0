/*
 * Implements chained hash tables driven by caller-supplied hash and compare functions, and on top
 * of them tables of integer tuples that are unique by key. Each chain is kept in descending
 * compare order, so searches can stop early. In intrusive tables the item itself serves as the
 * chain node; otherwise nodes come from shared pools. Tables are also listed in a registry, used
 * for lookup by name, statistics and freeing everything. The tuple tables keep their key length in
 * one shared variable that must be set before each table call.
 */
#include "utilities/hash/hash.h"

#include <cstdlib>
#include <cstring>

#include "utilities/memory/mem.h"
#include "utilities/strings/str.h"

namespace {

// next must stay first: an intrusive item is cast to this type and only its leading pointer is
// used as the link. The item field is then not part of it.
struct HashNode {
  HashNode* next;
  void* item;
};

// Entry pools: blocks of 512 two-word nodes with their own free list.
constexpr int kHashPoolNodes = 512;
struct HashPoolBlock {
  HashPoolBlock* next;
  HashNode* freeList;
  HashNode nodes[kHashPoolNodes];
};
HashPoolBlock* hashPools = nullptr;

HashPoolBlock* hashNewPoolBlock() {
  auto* b = static_cast<HashPoolBlock*>(std::malloc(sizeof(HashPoolBlock)));
  if (!b) return nullptr;
  b->next = nullptr;
  // Links node 0 to 1 and so on up to 511, so a new block hands out its nodes in index order.
  for (int i = 0; i < kHashPoolNodes - 1; ++i) b->nodes[i].next = &b->nodes[i + 1];
  b->nodes[kHashPoolNodes - 1].next = nullptr;
  b->freeList = &b->nodes[0];
  return b;
}

// Takes a node from the first block that has a free one. If none has, link has reached the last
// block's next pointer, or hashPools itself when there are no blocks, and the new block is
// attached there.
HashNode* hashTakeNode() {
  HashPoolBlock** link = &hashPools;
  for (HashPoolBlock* b = hashPools; b; b = b->next) {
    if (b->freeList) {
      HashNode* n = b->freeList;
      b->freeList = n->next;
      return n;
    }
    link = &b->next;
  }
  HashPoolBlock* b = hashNewPoolBlock();
  if (!b) return nullptr;
  *link = b;
  HashNode* n = b->freeList;
  b->freeList = n->next;
  return n;
}

void hashGiveNode(HashNode* n) {
  for (HashPoolBlock* b = hashPools; b; b = b->next) {
    // The owning block is found by address range, because a node carries no reference to it. A
    // node outside all blocks is only reported.
    if (n >= &b->nodes[0] && n < &b->nodes[kHashPoolNodes]) {
      n->next = b->freeList;
      b->freeList = n;
      return;
    }
  }
  std::fputs("Error in hash entry free!\n", stderr);
}

// Registry of named tables, newest first.
struct HashReg {
  HashReg* prev;
  HashReg* next;
  HashTable* table;
  // The record is allocated with the name running past its end; this one declared byte already
  // makes room for the terminator.
  char name[1];
};
HashReg* hashRegistry = nullptr;

HashReg* hashRegOf(const HashTable* t) {
  for (HashReg* r = hashRegistry; r; r = r->next)
    if (r->table == t) return r;
  return nullptr;
}

inline bool hashIntrusive(const HashTable* t) { return (t->flags & HASH_INTRUSIVE) != 0; }
inline void* hashItemOf(const HashTable* t, HashNode* n) { return hashIntrusive(t) ? static_cast<void*>(n) : n->item; }

int hashBucketOf(const HashTable* t, const void* item) {
  int r = t->hash(item) % t->buckets;
  // In C++ the remainder takes the sign of the dividend: hash -7 with 5 buckets gives -2, which
  // becomes bucket 3.
  if (r < 0) r += t->buckets;
  return r;
}

// Finds the node equal to key in its chain; *linkOut receives the link that
// points at it (or at the stop position when not found).
HashNode* hashLocate(HashTable* t, const void* key, HashNode*** linkOut) {
  // A bucket head is treated as a link like any node's next, so the first node needs no special
  // case when it is removed.
  HashNode** link = reinterpret_cast<HashNode**>(&t->heads[hashBucketOf(t, key)]);
  for (HashNode* n = *link; n; link = &n->next, n = *link) {
    int c = t->compare(key, hashItemOf(t, n));
    if (c == 0) {
      *linkOut = link;
      return n;
    }
    // The key ranks above this node and the rest rank lower still, so it cannot follow. HashAdd
    // keeps the order this depends on.
    if (c > 0) break;
  }
  *linkOut = link;
  return nullptr;
}

}  // namespace

HashTable* HashCreate(HashFunc hash, HashCompareFunc compare, int buckets, int flags, const char* name) {
  if (buckets < 1 || !hash || !compare) return nullptr;
  size_t bytes = sizeof(HashTable) + static_cast<size_t>(buckets) * sizeof(void*);
  auto* t = static_cast<HashTable*>(std::malloc(bytes));
  if (!t) return nullptr;
  t->buckets = buckets;
  t->hash = hash;
  t->compare = compare;
  t->flags = flags;
  // The bucket heads sit right behind the table record in the same allocation, so one free
  // releases both.
  t->heads = reinterpret_cast<void**>(t + 1);
  for (int i = 0; i < buckets; ++i) t->heads[i] = nullptr;
  if (!name || !*name) name = "NoName";
  auto* r = static_cast<HashReg*>(std::malloc(sizeof(HashReg) + std::strlen(name)));
  // Without memory for the registry record the table is still returned, but searches by name and
  // HashDestroyAll do not reach it.
  if (r) {
    std::strcpy(r->name, name);
    r->table = t;
    r->prev = nullptr;
    r->next = hashRegistry;
    if (hashRegistry) hashRegistry->prev = r;
    hashRegistry = r;
  }
  return t;
}

HashTable* HashInitOpt(HashFunc hash, HashCompareFunc compare, int buckets, int flags) {
  return HashCreate(hash, compare, buckets, flags, "HashInitOpt");
}

HashTable* HashInit(HashFunc hash, HashCompareFunc compare, int buckets) {
  return HashCreate(hash, compare, buckets, 0, "HashInit");
}

int HashAdd(HashTable* t, void* item) {
  HashNode** link = reinterpret_cast<HashNode**>(&t->heads[hashBucketOf(t, item)]);
  for (HashNode* n = *link; n; link = &n->next, n = *link) {
    int c = t->compare(item, hashItemOf(t, n));
    if (c == 0) return 1;
    // Stopping at the first smaller node keeps the chain descending: 5 added to 9, 7, 3 goes
    // between 7 and 3.
    if (c > 0) break;
  }
  HashNode* node;
  if (hashIntrusive(t)) {
    // The item's first pointer is overwritten as the link, so its memory must stay in place until
    // it is removed.
    node = static_cast<HashNode*>(item);
  } else {
    node = hashTakeNode();
    // Nothing has been linked yet, so the chain is unchanged when no node can be had.
    if (!node) return 2;
    node->item = item;
  }
  node->next = *link;
  *link = node;
  return 0;
}

void* HashFind(HashTable* t, const void* key) {
  HashNode** link;
  HashNode* n = hashLocate(t, key, &link);
  return n ? hashItemOf(t, n) : nullptr;
}

// Walks the entries matching key one call at a time, from a cursor that starts zeroed. The compare
// function may be looser than the table's own, but it must agree with the chain order and equal
// keys must share a bucket, since only one chain is searched.
void* HashFindNext(HashTable* t, HashCompareFunc compare, const void* key, HashFindCursor* cur) {
  HashNode* n;
  if (!cur->started) {
    cur->started = 1;
    n = static_cast<HashNode*>(t->heads[hashBucketOf(t, key)]);
  } else {
    n = static_cast<HashNode*>(cur->node);
  }
  for (; n; n = n->next) {
    void* item = hashItemOf(t, n);
    int c = compare(key, item);
    if (c == 0) {
      // The following node is remembered now, so the caller may delete the returned entry before
      // the next call.
      cur->node = n->next;
      return item;
    }
    if (c > 0) break;
  }
  cur->node = nullptr;
  return nullptr;
}

int HashDelete(HashTable* t, const void* key) {
  HashNode** link;
  HashNode* n = hashLocate(t, key, &link);
  if (!n) return 1;
  *link = n->next;
  // An intrusive node is the caller's own memory and is not freed here.
  if (!hashIntrusive(t)) hashGiveNode(n);
  return 0;
}

void* HashNext(HashTable* t, HashCursor* cur) {
  // Bucket 0 marks a fresh cursor. After that it holds the 1-based number of the next bucket to
  // open, so with 3 buckets the walk ends once it reaches 4 and no node is left.
  if (cur->bucket == 0) {
    cur->bucket = 1;
    cur->node = nullptr;
  }
  while (!cur->node) {
    if (cur->bucket > t->buckets) return nullptr;
    cur->node = t->heads[cur->bucket - 1];
    ++cur->bucket;
  }
  auto* n = static_cast<HashNode*>(cur->node);
  // Moving on before returning lets the caller free the entry; HashUniqueDestroy depends on this.
  cur->node = n->next;
  return hashItemOf(t, n);
}

void HashClear(HashTable* t) {
  for (int i = 0; i < t->buckets; ++i) {
    // Intrusive items are merely dropped from the chains. Whoever owns them must free them, and
    // must collect them before this call.
    if (!hashIntrusive(t)) {
      HashNode* n = static_cast<HashNode*>(t->heads[i]);
      while (n) {
        // hashGiveNode reuses next for the free list, so it has to be read first.
        HashNode* next = n->next;
        hashGiveNode(n);
        n = next;
      }
    }
    t->heads[i] = nullptr;
  }
}

// Frees the nodes and the table but leaves the registry alone; HashDestroy and HashDestroyAll deal
// with the record themselves.
void HashFreeEntries(HashTable* t) {
  if (!t) return;
  HashClear(t);
  std::free(t);
}

void HashDestroy(HashTable* t) {
  if (!t) return;
  if (HashReg* r = hashRegOf(t)) {
    if (r->prev)
      r->prev->next = r->next;
    else
      hashRegistry = r->next;
    if (r->next) r->next->prev = r->prev;
    std::free(r);
  }
  HashFreeEntries(t);
}

void HashDestroyAll() {
  HashReg* r = hashRegistry;
  // The list is detached as a whole, so records need no unlinking one by one.
  hashRegistry = nullptr;
  while (r) {
    HashReg* next = r->next;
    HashFreeEntries(r->table);
    std::free(r);
    r = next;
  }
}

HashTable* HashFindTable(const char* name) {
  if (!name || !*name) return nullptr;
  // Names need not be unique, and all tuple tables share one. The newest table with the name is
  // returned.
  for (HashReg* r = hashRegistry; r; r = r->next)
    if (StrCmpNoCase(r->name, name) == 0) return r->table;
  return nullptr;
}

void HashTableName(const HashTable* t, char* buffer) {
  HashReg* r = hashRegOf(t);
  // The buffer must have room for the whole name and its terminator; an unregistered table gives
  // an empty string.
  std::strcpy(buffer, r ? r->name : "");
}

void HashPrintStats(HashTable* t, int flags, FILE* file) {
  if (!file) file = stdout;
  int shortest = 999999999, longest = -1;
  for (int i = 0; i < t->buckets; ++i) {
    int len = 0;
    for (auto* n = static_cast<HashNode*>(t->heads[i]); n; n = n->next) ++len;
    if (len < shortest) shortest = len;
    if (len > longest) longest = len;
  }
  // Chains of 0 and 1 are counted separately, so the ranges start at 2 or higher.
  int low = shortest < 2 ? 2 : shortest;
  // Rounds up so that ten ranges cover low to longest. With low 2 and longest 25 the width is 3,
  // and a chain of 25 falls in range 7, printed as 23 to 25.
  int w = (longest - low + 10) / 10;
  // When no chain reaches low the quotient is 0, which would otherwise be used as a width.
  if (w < 1) w = 1;
  int total = 0, zero = 0, one = 0;
  int bins[10] = {0};
  for (int i = 0; i < t->buckets; ++i) {
    int len = 0;
    for (auto* n = static_cast<HashNode*>(t->heads[i]); n; n = n->next) ++len;
    total += len;
    if (len == 0) ++zero;
    if (len == 1) ++one;
    if (len >= low) {
      int bin = (len - low) / w;
      if (bin > 9) bin = 9;
      ++bins[bin];
    }
  }
  if (flags & 1) std::fprintf(file, "Total entries = %d\n", total);
  if (flags & 2) std::fprintf(file, "Number of buckets = %d\n", t->buckets);
  if ((flags & 4) && zero) std::fprintf(file, "Number of zero buckets = %d\n", zero);
  if ((flags & 8) && one) std::fprintf(file, "Number of one buckets = %d\n", one);
  if (flags & 16) std::fprintf(file, "Shortest bucket = %d\n", shortest);
  if (flags & 32) std::fprintf(file, "Longest bucket = %d\n", longest);
  if (flags & 64) {
    int lo = low;
    for (int b = 0; b < 10; ++b, lo += w) {
      if (bins[b] <= 0) continue;
      int hi = lo + w - 1;
      if (longest < hi) hi = longest;
      std::fprintf(file, "Number buckets (%d to %d) = %d\n", lo, hi, bins[b]);
    }
  }
}

void HashStatsByName(const char* name, int flags, const char* path) {
  FILE* f = (path && *path) ? std::fopen(path, "w") : nullptr;
  // Output goes to standard output both without a path and when the file cannot be opened.
  FILE* out = f ? f : stdout;
  auto one = [&](const char* n, HashTable* t) {
    std::fputs("- - - - - - - - - - - - - - - - - - - - - - - - - - -\n", out);
    std::fprintf(out, "Statistics for hash table %s\n", n);
    HashPrintStats(t, flags, out);
  };
  if (name && *name) {
    HashTable* t = HashFindTable(name);
    if (t)
      one(name, t);
    else
      std::fprintf(out, "Hash table %s not found\n", name);
  } else {
    for (HashReg* r = hashRegistry; r; r = r->next) one(r->name, r->table);
  }
  if (f)
    std::fclose(f);
  else
    std::fflush(stdout);
}

int HashKeyOfWord1(const void* item) {
  int v;
  // Reads the four bytes at offset 4; memcpy makes no demand on the item's alignment.
  std::memcpy(&v, static_cast<const char*>(item) + 4, sizeof v);
  return v;
}

int HashCompareWord1(const void* a, const void* b) {
  // Subtracting in 64 bits keeps the true difference: 2000000000 minus -2000000000 is 4000000000,
  // which is then limited to 2147483647.
  long long d = static_cast<long long>(HashKeyOfWord1(a)) - HashKeyOfWord1(b);
  if (d > 2147483647LL) return 2147483647;  // keep the sign where the difference overflows
  if (d < -2147483647LL) return -2147483647;
  return static_cast<int>(d);
}

// ---- unique-tuple tables ----

namespace {

// Key length handed to the table's functions, set by every operation.
int hashUniqueKeyWords = 0;

// The layout needed by HASH_INTRUSIVE: the link first, then the tuple. words is declared with one
// element but is allocated for tupleWords.
struct HashUniqueEntry {
  void* link;
  int words[1];
};

inline const int* hashUniqueWords(const void* item) { return static_cast<const HashUniqueEntry*>(item)->words; }

int hashUniqueHash(const void* item) {
  static const unsigned m[5] = {1, 7, 47, 59, 87};
  const int* w = hashUniqueWords(item);
  unsigned h = 0;
  // Weights repeat every five words and make order count: key (2, 3) gives 2 + 21 = 23, key (3, 2)
  // gives 17. The unsigned sum may wrap, and a negative result is handled by hashBucketOf.
  for (int i = 0; i < hashUniqueKeyWords; ++i) h += m[i % 5] * static_cast<unsigned>(w[i]);
  return static_cast<int>(h);
}

int hashUniqueCompare(const void* a, const void* b) {
  const int* x = hashUniqueWords(a);
  const int* y = hashUniqueWords(b);
  // The last key word weighs most: (1, 5) ranks above (9, 4). Words after the key do not take
  // part.
  for (int i = hashUniqueKeyWords - 1; i >= 0; --i)
    if (x[i] != y[i]) return x[i] > y[i] ? 1 : -1;
  return 0;
}

HashUniqueEntry* hashUniqueEntry(const HashUnique* h, const int* tuple) {
  // Counts the link and the real number of words; three words with 8-byte pointers take 20 bytes.
  size_t bytes = sizeof(void*) + static_cast<size_t>(h->tupleWords) * sizeof(int);
  auto* e = static_cast<HashUniqueEntry*>(MemAlloc(MEM_APPL_UTILS, static_cast<unsigned>(bytes), __FILE__, __LINE__));
  if (!e) return nullptr;
  e->link = nullptr;
  std::memcpy(e->words, tuple, static_cast<size_t>(h->tupleWords) * sizeof(int));
  return e;
}

}  // namespace

namespace {

const HashHandleRegistry* hashUniqueRegistry = nullptr;

}  // namespace

// Only the pointer is kept, so the registry must outlive its use. Null turns registration off for
// tables created later.
void HashUniqueSetHandleRegistry(const HashHandleRegistry* registry) { hashUniqueRegistry = registry; }

int HashUniqueCreate(int tupleWords, int keyWords, int buckets, HashUnique** out) {
  *out = nullptr;
  auto* h = static_cast<HashUnique*>(MemAlloc(MEM_APPL_UTILS, sizeof(HashUnique), __FILE__, __LINE__));
  if (!h) return 1;
  h->tupleWords = tupleWords;
  h->keyWords = keyWords;
  h->table = HashCreate(hashUniqueHash, hashUniqueCompare, buckets, HASH_INTRUSIVE, "hash_unique");
  // Creation fails for a bucket count below 1 or for lack of memory; the record is then released
  // and *out stays null.
  if (!h->table) {
    MemFree(MEM_APPL_UTILS, h, __FILE__, __LINE__);
    return 2;
  }
  h->handle = hashUniqueRegistry ? hashUniqueRegistry->add(h) : 0;
  *out = h;
  return 0;
}

int HashUniqueAdd(HashUnique* h, int* tuple) {
  // The hash and compare functions receive no table, so the key length reaches them through this
  // shared variable. Tables with different key lengths can therefore not be worked on at the same
  // time.
  hashUniqueKeyWords = h->keyWords;
  // Searching needs an item in entry layout, so the entry is built first and discarded if the key
  // is already present.
  HashUniqueEntry* e = hashUniqueEntry(h, tuple);
  if (!e) return -1;
  if (auto* found = static_cast<HashUniqueEntry*>(HashFind(h->table, e))) {
    std::memcpy(tuple, found->words, static_cast<size_t>(h->tupleWords) * sizeof(int));
    MemFree(MEM_APPL_UTILS, e, __FILE__, __LINE__);
    return 1;
  }
  if (HashAdd(h->table, e) != 0) {
    MemFree(MEM_APPL_UTILS, e, __FILE__, __LINE__);
    return -1;
  }
  return 0;
}

int HashUniqueFind(HashUnique* h, int* tuple) {
  hashUniqueKeyWords = h->keyWords;
  HashUniqueEntry* e = hashUniqueEntry(h, tuple);
  if (!e) return -1;
  // The entry serves only as a search key and is freed whether or not a match is found.
  auto* found = static_cast<HashUniqueEntry*>(HashFind(h->table, e));
  if (found) std::memcpy(tuple, found->words, static_cast<size_t>(h->tupleWords) * sizeof(int));
  MemFree(MEM_APPL_UTILS, e, __FILE__, __LINE__);
  return found ? 0 : -1;
}

int HashUniqueRemove(HashUnique* h, const int* tuple) {
  hashUniqueKeyWords = h->keyWords;
  HashUniqueEntry* e = hashUniqueEntry(h, tuple);
  if (!e) return -1;
  auto* found = static_cast<HashUniqueEntry*>(HashFind(h->table, e));
  MemFree(MEM_APPL_UTILS, e, __FILE__, __LINE__);
  if (!found) return -1;
  // The stored entry must leave its chain before it is freed, because the chain's link lies inside
  // it.
  HashDelete(h->table, found);
  MemFree(MEM_APPL_UTILS, found, __FILE__, __LINE__);
  return 0;
}

int HashUniqueNext(HashUnique* h, HashUniqueCursor* cursor, int* tuple) {
  hashUniqueKeyWords = h->keyWords;
  auto* e = static_cast<HashUniqueEntry*>(HashNext(h->table, cursor));
  if (!e) return -1;
  std::memcpy(tuple, e->words, static_cast<size_t>(h->tupleWords) * sizeof(int));
  return 0;
}

int HashUniqueDestroy(HashUnique* h) {
  if (!h) return 0;
  hashUniqueKeyWords = h->keyWords;
  // The entries are freed during the walk, as HashDestroy does not free intrusive items. It does
  // not read them either, so it can follow.
  HashCursor cur{};
  while (void* e = HashNext(h->table, &cur)) MemFree(MEM_APPL_UTILS, e, __FILE__, __LINE__);
  HashDestroy(h->table);
  // The registry is given the record's address, so the release comes before the record is freed.
  if (h->handle && hashUniqueRegistry) hashUniqueRegistry->release(h->handle, h);
  MemFree(MEM_APPL_UTILS, h, __FILE__, __LINE__);
  return 0;
}
