// Index sets over the database index heap.
#include "db/util/btree/bTreeUtil.h"

#include <cstring>

#include "utilities/memory/mem.h"

namespace {
// Manages a set of index descriptors that lie in one memory block. bTreeUtilCreate zeroes the
// block, bTreeUtilAddIndex hands out its descriptors in order, and bTreeUtilDestroy clears the
// indexes before it frees the block that holds their descriptors.
constexpr const char* kBTreeUtilSource = "db/util/btree/bTreeUtil";
}  // namespace

int bTreeUtilCreate(BTreeIndexSet** set) {
  if (!set) return DB_STS_REL_BAD_ARGUMENT;
  *set = nullptr;
  void* block = MemAlloc(MEM_APPL_DB, sizeof(BTreeIndexSet), kBTreeUtilSource, __LINE__);
  if (!block) return BTREE_UTIL_STS_NO_MEMORY;
  std::memset(block, 0, sizeof(BTreeIndexSet));
  *set = static_cast<BTreeIndexSet*>(block);
  return 0;
}

int bTreeUtilAddIndex(BTreeIndexSet* set, BTreeIndex** index, int32_t keyLength, int32_t dataLength,
                      BTreeCompare compare) {
  if (!set || set->indexCount < 0) return DB_STS_REL_BAD_ARGUMENT;
  if (set->indexCount >= DB_RELATION_MAX_INDEXES) return DB_STS_REL_BAD_ARGUMENT;
  // The pointer given to the caller leads into the set's block and ends with bTreeUtilDestroy. The
  // count is not lowered by a release, so a descriptor is not handed out twice.
  BTreeIndex& ix = set->index[set->indexCount++];
  ix.rootPage = -1;
  ix.rightmostLeaf = -1;
  // No cursor and no last insert yet (page 0 is the heap's reserved page).
  ix.cursorPage = -1;
  ix.lastInsertPage = -1;
  ix.compare = compare;
  ix.keyLength = keyLength;
  ix.dataLength = dataLength;
  if (index) *index = &ix;
  return 0;
}

int bTreeUtilReleaseIndex(BTreeIndex* index) {
  // An index with rootPage -1 has no pages to clear.
  if (index && index->rootPage != -1) (void)bTreeClear(index);
  return 0;
}

int bTreeUtilDestroy(BTreeIndexSet* set) {
  if (!set) return 0;
  for (int i = 0; i < set->indexCount && i < DB_RELATION_MAX_INDEXES; ++i) (void)bTreeUtilReleaseIndex(&set->index[i]);
  MemFree(MEM_APPL_DB, set, kBTreeUtilSource, __LINE__);
  return 0;
}
