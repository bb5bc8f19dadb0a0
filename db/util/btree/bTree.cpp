// The bTree class, its C-style entry points and the memory page store.
#include "db/util/btree/bTree.h"

#include <cstring>
#include <new>

#include "utilities/memory/mem.h"

namespace {

constexpr const char* kBTreeSource = "db/util/btree/bTree";
// The page table grows to a multiple of this many entries.
constexpr int32_t kMemTableStep = 512;

// The page table of all memory trees; a page id is an index into entries. An entry with a null
// address is free, and free entries form a list that starts at freeHead and is linked through
// their used field, with -1 as its end.
struct MemStore {
  PageTableEntry* entries = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  int32_t freeHead = -1;
  int32_t inUse = 0;
  // One position for the whole store, not one per tree: memCurrent hands the same one to every
  // caller.
  BTreePosition current{-1, 0};
};
MemStore memStore;

void* memAlloc(unsigned bytes, int line) { return MemAlloc(MEM_APPL_3D, bytes, kBTreeSource, line); }

bool memPageValid(int32_t page) {
  return page >= 0 && page < memStore.count && memStore.entries[page].address != nullptr;
}

// The entry points into the table itself, which memAllocPage may move when it grows. Fetch the
// entry again after an allocation instead of keeping the pointer.
int memGetPage(int32_t page, PageTableEntry** entry) {
  if (!memPageValid(page)) return BTREE_STS_BAD_ARGUMENT;
  *entry = &memStore.entries[page];
  return 0;
}

// Takes the zeroed page memory first and an id second: the head of the free list if there is one,
// else the next unused index. The outputs are set only on success.
int memAllocPage(int32_t bytes, int32_t* page, PageTableEntry** entry) {
  char* memory = static_cast<char*>(memAlloc(static_cast<unsigned>(bytes), __LINE__));
  if (!memory) return BTREE_STS_NO_MEMORY;
  std::memset(memory, 0, static_cast<size_t>(bytes));
  int32_t id;
  if (memStore.freeHead != -1) {
    id = memStore.freeHead;
    // In a free entry used holds the id of the next free one.
    memStore.freeHead = memStore.entries[id].used;
  } else {
    if (memStore.count >= memStore.capacity) {
      // Rounds up to the next step above count: 0 entries give 512, a full table of 512 gives
      // 1024.
      const int32_t capacity = (memStore.count + kMemTableStep) / kMemTableStep * kMemTableStep;
      const unsigned tableBytes = static_cast<unsigned>(capacity) * sizeof(PageTableEntry);
      void* table = memStore.entries ? MemReAlloc(MEM_APPL_3D, memStore.entries, tableBytes, kBTreeSource, __LINE__)
                                     : memAlloc(tableBytes, __LINE__);
      if (!table) {
        // No entry refers to the new page yet, so it would leak if it were not freed here. The
        // store keeps its old table pointer and capacity.
        MemFree(MEM_APPL_3D, memory, kBTreeSource, __LINE__);
        return BTREE_STS_NO_MEMORY;
      }
      memStore.entries = static_cast<PageTableEntry*>(table);
      memStore.capacity = capacity;
    }
    id = memStore.count++;
  }
  // Overwrites the whole entry, so a reused id does not keep its old free-list link as a used
  // count.
  memStore.entries[id] = PageTableEntry{memory, bytes, 0, 0, 0, 0, 0};
  ++memStore.inUse;
  *page = id;
  *entry = &memStore.entries[id];
  return 0;
}

int memAllocSized(int32_t bytes, int32_t* page, PageTableEntry** entry) {
  return memAllocPage(bytes > BTREE_MEM_MIN_PAGE ? bytes : BTREE_MEM_MIN_PAGE, page, entry);
}

// Allocated at the size where memGrowPage stops, so these pages never grow.
int memAllocNode(int32_t* page, PageTableEntry** entry) { return memAllocPage(BTREE_MEM_NODE_PAGE, page, entry); }

// The id goes to the head of the free list and is the first to be reused: after freeing 3 and then
// 7, the next two pages get 7 and then 3. The table itself does not shrink.
int memFreePage(int32_t page) {
  if (!memPageValid(page)) return BTREE_STS_BAD_ARGUMENT;
  PageTableEntry& e = memStore.entries[page];
  MemFree(MEM_APPL_3D, e.address, kBTreeSource, __LINE__);
  // Clears the address too, so memPageValid rejects the id from now on and a second free returns
  // BTREE_STS_BAD_ARGUMENT.
  e = PageTableEntry{};
  e.used = memStore.freeHead;
  memStore.freeHead = page;
  --memStore.inUse;
  return 0;
}

// Doubles a page up to BTREE_MEM_NODE_PAGE. The result is 0 whether or not it grew, so a caller
// has to look at the entry's size, and must reread its address because the memory may have moved.
int memGrowPage(int32_t page) {
  if (!memPageValid(page)) return 0;
  PageTableEntry& e = memStore.entries[page];
  if (e.size >= BTREE_MEM_NODE_PAGE) return 0;
  const int32_t size = e.size * 2 < BTREE_MEM_NODE_PAGE ? e.size * 2 : BTREE_MEM_NODE_PAGE;
  void* memory = MemReAlloc(MEM_APPL_3D, e.address, static_cast<unsigned>(size), kBTreeSource, __LINE__);
  if (!memory) return 0;  // stays as it is; the node splits instead
  e.address = static_cast<char*>(memory);
  // Needs the old size to find where the added part begins, so size is updated only afterwards.
  std::memset(e.address + e.size, 0, static_cast<size_t>(size - e.size));
  e.size = size;
  return 0;
}

BTreePosition* memCurrent() { return &memStore.current; }

const BTreePageStore memPageStore = {memGetPage, memAllocSized, memAllocNode, memFreePage, memGrowPage, memCurrent};

}  // namespace

const BTreePageStore* bTreeMemoryStore() { return &memPageStore; }

// Can be called any number of times; the store is set only when another one or none is registered.
void bTreeMemoryStoreInstall() {
  if (bTreeGetPageStore(BTREE_STORE_MEMORY) != &memPageStore) bTreeSetPageStore(BTREE_STORE_MEMORY, &memPageStore);
}

int32_t bTreeMemoryStorePagesInUse() { return memStore.inUse; }
// Counts the ids ever handed out, freed ones included, so it can exceed the pages in use.
int32_t bTreeMemoryStoreTableCount() { return memStore.count; }
int32_t bTreeMemoryStorePageSize(int32_t page) { return memPageValid(page) ? memStore.entries[page].size : 0; }

// ---- class -------------------------------------------------------------------------

bTree::bTree(int32_t keyLength, int32_t dataLength, BTreeCompare compare) : BTreeIndex() {
  // The store must be registered before an index that names it is used; doing it in each
  // construction spares programs a separate start-up call.
  bTreeMemoryStoreInstall();
  bTreeInitIndex(this, keyLength, dataLength, compare, BTREE_STORE_MEMORY);
}

bTree::~bTree() {
  // A root page of -1 means the tree holds no pages to give back. A destructor cannot return the
  // status, so it is dropped.
  if (rootPage != -1) (void)bTreeClear(this);
}

// Throws instead of returning null, so a new expression never runs the constructor on a missing
// block.
void* bTree::operator new(std::size_t bytes) {
  void* block = MemAlloc(MEM_APPL_3D, static_cast<unsigned>(bytes), kBTreeSource, __LINE__);
  if (!block) throw std::bad_alloc();
  std::memset(block, 0, bytes);
  return block;
}

void bTree::operator delete(void* block) {
  if (block) MemFree(MEM_APPL_3D, block, kBTreeSource, __LINE__);
}

// The methods and the C-style functions below forward to the same bTree functions, so both can be
// used on one tree.
int bTree::search(int mode, const void* key, void* keyOut, void* dataOut) {
  return bTreeSearch(this, mode, key, keyOut, dataOut);
}
int bTree::fetch(const void* key, void* dataOut) { return bTreeFetch(this, key, dataOut); }
int bTree::first(void* keyOut, void* dataOut) { return bTreeFirst(this, keyOut, dataOut); }
int bTree::last(void* keyOut, void* dataOut) { return bTreeLast(this, keyOut, dataOut); }
int bTree::next(BTreePosition* position, void* keyOut, void* dataOut) {
  return bTreeNext(this, position, keyOut, dataOut);
}
int bTree::insert(const void* key, const void* data) { return bTreeInsert(this, key, data); }
int bTree::append(const void* key, const void* data) { return bTreeAppend(this, key, data); }
int bTree::remove(const void* key) { return bTreeDelete(this, key); }
int bTree::modify(const void* key, const void* newData) { return bTreeModify(this, key, newData); }
int bTree::clear() { return bTreeClear(this); }
int bTree::walkStart(BTreeWalk* walk) { return bTreeWalkStart(walk, this); }
int bTree::walkSeek(BTreeWalk* walk, const void* key) { return bTreeWalkSeek(walk, this, key); }
int bTree::walkNext(BTreeWalk* walk, void** keyPointer, void** dataPointer) {
  return bTreeWalkNext(walk, keyPointer, dataPointer);
}
int bTree::current(void** dataPointer) { return bTreeCurrent(this, dataPointer); }

// ---- C-style entry points ----------------------------------------------------------------

int bTree_ctor(bTree** tree, int32_t keyLength, int32_t dataLength, BTreeCompare compare) {
  if (!tree) return BTREE_STS_BAD_ARGUMENT;
  *tree = nullptr;
  // Allocates directly and constructs in place, so that lack of memory comes back as a status;
  // going through the class's operator new would throw.
  void* block = MemAlloc(MEM_APPL_3D, sizeof(bTree), kBTreeSource, __LINE__);
  if (!block) return BTREE_STS_NO_MEMORY;
  std::memset(block, 0, sizeof(bTree));
  *tree = ::new (block) bTree(keyLength, dataLength, compare);
  return 0;
}

// Matches bTree_ctor as well as new, since both take the block from MemAlloc under MEM_APPL_3D. A
// null tree is ignored, as delete does nothing with it.
void bTree_destroy(bTree* tree) { delete tree; }

int bTree_search(bTree* tree, int mode, const void* key, void* keyOut, void* dataOut) {
  return bTreeSearch(tree, mode, key, keyOut, dataOut);
}
int bTree_fetch(bTree* tree, const void* key, void* dataOut) { return bTreeFetch(tree, key, dataOut); }
int bTree_insert(bTree* tree, const void* key, const void* data) { return bTreeInsert(tree, key, data); }
int bTree_append(bTree* tree, const void* key, const void* data) { return bTreeAppend(tree, key, data); }
int bTree_delete(bTree* tree, const void* key) { return bTreeDelete(tree, key); }
int bTree_first(bTree* tree, void* keyOut, void* dataOut) { return bTreeFirst(tree, keyOut, dataOut); }
int bTree_last(bTree* tree, void* keyOut, void* dataOut) { return bTreeLast(tree, keyOut, dataOut); }
int bTree_modify(bTree* tree, const void* key, const void* data) { return bTreeModify(tree, key, data); }
int bTree_next(bTree* tree, BTreePosition* position, void* keyOut, void* dataOut) {
  return bTreeNext(tree, position, keyOut, dataOut);
}
// The tree comes first here, while the function called takes the walk first.
int bTree_walkStart(bTree* tree, BTreeWalk* walk) { return bTreeWalkStart(walk, tree); }
int bTree_walkSeek(bTree* tree, BTreeWalk* walk, const void* key) { return bTreeWalkSeek(walk, tree, key); }
int bTree_walkNext(BTreeWalk* walk, void** keyPointer, void** dataPointer) {
  return bTreeWalkNext(walk, keyPointer, dataPointer);
}
int bTree_current(bTree* tree, void** dataPointer) { return bTreeCurrent(tree, dataPointer); }
// Empties the tree but keeps the object; bTree_destroy is still needed to free it.
int bTree_clear(bTree* tree) { return bTreeClear(tree); }
