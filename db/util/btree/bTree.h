// Self-contained B-trees in transient memory pages (page-store selector 1),
// their C-style entry points, and the memory page store that serves them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "db/util/btree/bTreeEngine.h"

constexpr int BTREE_STS_NO_MEMORY = 13000211;
// Memory store page sizes.
constexpr int32_t BTREE_MEM_MIN_PAGE = 128;
constexpr int32_t BTREE_MEM_NODE_PAGE = 1024;

// A bTree is a BTreeIndex and nothing more; its pages come from the memory
// page store. Objects are allocated zero-filled by the tracked allocator.
class bTree : public BTreeIndex {
 public:
  bTree(int32_t keyLength, int32_t dataLength, BTreeCompare compare);
  ~bTree();
  bTree(const bTree&) = delete;
  bTree& operator=(const bTree&) = delete;

  static void* operator new(std::size_t bytes);
  static void operator delete(void* block);

  int search(int mode, const void* key, void* keyOut, void* dataOut);
  int fetch(const void* key, void* dataOut);
  int first(void* keyOut, void* dataOut);
  int last(void* keyOut, void* dataOut);
  int next(BTreePosition* position, void* keyOut, void* dataOut);
  int insert(const void* key, const void* data);
  int append(const void* key, const void* data);
  int remove(const void* key);
  int modify(const void* key, const void* newData);
  int clear();
  int walkStart(BTreeWalk* walk);
  int walkSeek(BTreeWalk* walk, const void* key);
  int walkNext(BTreeWalk* walk, void** keyPointer, void** dataPointer);
  int current(void** dataPointer);
};
static_assert(sizeof(bTree) == sizeof(BTreeIndex), "a bTree is a BTreeIndex");

int bTree_ctor(bTree** tree, int32_t keyLength, int32_t dataLength, BTreeCompare compare);
void bTree_destroy(bTree* tree);
int bTree_search(bTree* tree, int mode, const void* key, void* keyOut, void* dataOut);
int bTree_fetch(bTree* tree, const void* key, void* dataOut);
int bTree_insert(bTree* tree, const void* key, const void* data);
int bTree_append(bTree* tree, const void* key, const void* data);
int bTree_delete(bTree* tree, const void* key);
int bTree_first(bTree* tree, void* keyOut, void* dataOut);
int bTree_last(bTree* tree, void* keyOut, void* dataOut);
int bTree_modify(bTree* tree, const void* key, const void* data);
int bTree_next(bTree* tree, BTreePosition* position, void* keyOut, void* dataOut);
int bTree_walkStart(bTree* tree, BTreeWalk* walk);
int bTree_walkSeek(bTree* tree, BTreeWalk* walk, const void* key);
int bTree_walkNext(BTreeWalk* walk, void** keyPointer, void** dataPointer);
int bTree_current(bTree* tree, void** dataPointer);
int bTree_clear(bTree* tree);

// The memory page store (installed as page store 1 on first use).
const BTreePageStore* bTreeMemoryStore();
void bTreeMemoryStoreInstall();
// Page-table entries in use and the entry count of the store's table.
int32_t bTreeMemoryStorePagesInUse();
int32_t bTreeMemoryStoreTableCount();
// Capacity of a page of the store (0 for a free or unknown page).
int32_t bTreeMemoryStorePageSize(int32_t page);
