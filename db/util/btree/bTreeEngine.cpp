// B-tree engine: descriptors, page stores, lookups, walks and clearing.
#include "db/util/btree/bTreeEngine.h"

#include <cstring>

#include "db/util/btree/bTreeWork.h"
#include "db/util/dbfatal.h"

namespace btree_work {

// Scratch state shared by the whole engine: the selected store, compare function, entry sizes and
// probe key. selectIndex refills it at the start of a call, so anything that must survive a
// callback into the engine has to be kept in locals.
Work work;

namespace {
const BTreePageStore* storeTable[BTREE_STORE_COUNT] = {};
// Lets bTreeCurrent find the position left by the call before it, which may have used an index of
// another store.
const BTreePageStore* previousStore = nullptr;  // store of the previous call
BTreeRecordRelease recordRelease = nullptr;
}  // namespace

// The range check matters because the selector comes from a descriptor field; a selector out of
// range and a slot without a store both give null.
const BTreePageStore* storeOf(int32_t selector) {
  if (selector < 0 || selector >= BTREE_STORE_COUNT) return nullptr;
  return storeTable[selector];
}

// Validates the descriptor and loads it into the shared work state; the helpers that read work
// rely on this having run for the same index. Calls that move only by position pass needCompare
// false and so accept an index without a compare function. Nothing in work changes when a check
// fails.
int selectIndex(BTreeIndex* index, bool needCompare) {
  if (!index) return BTREE_STS_BAD_ARGUMENT;
  const BTreePageStore* store = storeOf(index->pageStore);
  if (!store || index->keyLength <= 0 || index->dataLength < 0) return BTREE_STS_BAD_ARGUMENT;
  if (needCompare && !index->compare) return BTREE_STS_BAD_ARGUMENT;
  work.store = store;
  previousStore = store;
  work.compare = index->compare;
  work.keyLength = index->keyLength;
  // Size of a leaf entry; a slot of an internal node is 4 bytes longer because a child page number
  // precedes the entry. A data length of 0 is allowed and gives entries that are only keys.
  work.entrySize = index->keyLength + index->dataLength;
  work.result = {-1, 0};
  return 0;
}

// Records the position twice: in the index, where bTreeFetch starts its shortcut, and in the
// store, where bTreeCurrent reads it. The index must be the selected one, since the store is taken
// from work.
void setPosition(BTreeIndex* index, BTreePosition pos) {
  index->cursorPage = pos.page;
  index->cursorKeyOffset = pos.keyOffset;
  *work.store->currentPosition() = pos;
}

// Descends from page by binary search in each node, remembering the best candidate so far for the
// inexact modes. The answer may lie in an internal node, since those hold entries too. When
// resultEntry is given, it receives the table entry of the page holding the answer, not of the
// last page visited.
int searchFrom(int32_t page, int mode, const void* key, BTreePosition* result, PageTableEntry** resultEntry) {
  // Decides which side an equal key falls on. For ABOVE it must count as too small, so that hi
  // ends on a strictly larger key; for BELOW it goes to the other side, so that lo ends on a
  // strictly smaller one.
  const bool equalGoesRight = (mode == BTREE_SEARCH_AT_BELOW || mode == BTREE_SEARCH_ABOVE);
  const bool equalWins = (mode >= BTREE_SEARCH_AT_BELOW && mode <= BTREE_SEARCH_AT_ABOVE);
  bool found = false;
  PageTableEntry* foundEntry = nullptr;
  // The depth limit ends the descent even when damaged child links form a cycle.
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    PageTableEntry* e;
    if (int st = work.store->getPage(page, &e)) return st;
    char* node = e->address;
    const bool leaf = isLeaf(node);
    const int32_t n = entryCount(e, leaf);
    // Entries up to lo sort before the key and entries from hi on sort after it, with an equal one
    // placed by equalGoesRight. With keys 10, 20, 30 and probe 25, mid 1 sets lo to 1, then mid 2
    // sets hi to 2, so the search ends between 20 and 30. An empty node leaves lo at -1 and hi at
    // 0.
    int32_t lo = -1, hi = n;
    int32_t equalAt = -1;
    while (hi - lo > 1) {
      int32_t mid = (lo + hi) >> 1;
      int c = work.compare(key, keyAt(node, mid, leaf));
      if (c == 0) {
        equalAt = mid;
        if (equalGoesRight)
          lo = mid;
        else
          hi = mid;
      } else if (c > 0) {
        lo = mid;
      } else {
        hi = mid;
      }
    }
    // An equal key is the nearest answer a mode admitting equality can get.
    if (equalAt >= 0 && equalWins) {
      *result = {page, keyOffset(equalAt, leaf)};
      if (resultEntry) *resultEntry = e;
      return 0;
    }
    // A candidate found here replaces the one from the level above: the child entered holds only
    // keys between this node's neighbours, so anything found deeper is nearer to the probe. EQUAL
    // is 0 and takes neither branch, so it succeeds only through an equal key.
    if (mode < 0 && lo >= 0) {
      *result = {page, keyOffset(lo, leaf)};
      found = true;
      foundEntry = e;
    } else if (mode > 0 && hi < n) {
      *result = {page, keyOffset(hi, leaf)};
      found = true;
      foundEntry = e;
    }
    if (leaf) {
      if (!found) return BTREE_STS_NO_RECORD;
      if (resultEntry) *resultEntry = foundEntry;
      return 0;
    }
    // Child hi holds the keys between entries lo and hi; when hi equals n it is the header child,
    // which holds the keys above the last entry.
    page = childAt(node, hi, n);
  }
  return BTREE_STS_BAD_ARGUMENT;
}

// Tries to settle a lookup near the cursor with at most three compares: the cursor entry, its
// neighbour towards the key, and the last entry on that side. In a leaf with 10, 20, 30, 40 and
// the cursor on 20, key 25 is Absent, 35 gives SearchLeaf and 50 gives SearchRoot. The index i
// must be a valid entry of the leaf.
LeafProbe probeCursorLeaf(const char* node, int32_t n, int32_t i, const void* key, int32_t* hit) {
  char* leaf = const_cast<char*>(node);
  int c = work.compare(key, keyAt(leaf, i, true));
  if (c == 0) {
    *hit = i;
    return LeafProbe::Hit;
  }
  const int32_t step = c < 0 ? -1 : 1;
  const int32_t end = c < 0 ? 0 : n - 1;
  // The cursor is already the outermost entry on the key's side, so this leaf can't tell whether
  // the key exists elsewhere.
  if (i == end) return LeafProbe::SearchRoot;
  int c2 = work.compare(key, keyAt(leaf, i + step, true));
  if (c2 == 0) {
    *hit = i + step;
    return LeafProbe::Hit;
  }
  if ((c2 < 0) != (c < 0)) return LeafProbe::Absent;  // strictly between the two
  int c3 = work.compare(key, keyAt(leaf, end, true));
  if (c3 == 0) {
    *hit = end;
    return LeafProbe::Hit;
  }
  // If the key lies beyond the end entry too, it is outside this leaf's range; otherwise it falls
  // between the neighbour and the end, and only this leaf can hold it.
  return ((c3 < 0) == (c < 0)) ? LeafProbe::SearchRoot : LeafProbe::SearchLeaf;
}

}  // namespace btree_work

// Installs a store in a slot and returns the one it replaces; passing null empties the slot, after
// which indexes with that selector are refused. A null result can also mean a bad selector.
const BTreePageStore* bTreeSetPageStore(int selector, const BTreePageStore* store) {
  using namespace btree_work;
  if (selector < 0 || selector >= BTREE_STORE_COUNT) return nullptr;
  const BTreePageStore* old = storeTable[selector];
  storeTable[selector] = store;
  // Forgets the replaced store so that bTreeCurrent doesn't read its position through an outdated
  // pointer.
  if (previousStore == old) previousStore = nullptr;
  return old;
}

const BTreePageStore* bTreeGetPageStore(int selector) { return btree_work::storeOf(selector); }

BTreeRecordRelease bTreeSetRecordRelease(BTreeRecordRelease release) {
  using namespace btree_work;
  BTreeRecordRelease old = recordRelease;
  recordRelease = release;
  return old;
}

namespace btree_work {
namespace {

void btreeCopyOut(const char* entry, void* keyOut, void* dataOut) {
  if (keyOut) std::memcpy(keyOut, entry, work.keyLength);
  if (dataOut) std::memcpy(dataOut, entry + work.keyLength, work.entrySize - work.keyLength);
}

// Copies the entry at pos out and makes it the cursor and current position;
// e is the page's entry when the caller has it.
int btreeDeliver(BTreeIndex* index, BTreePosition pos, PageTableEntry* e, void* keyOut, void* dataOut) {
  if (keyOut || dataOut) {
    if (!e)
      if (int st = work.store->getPage(pos.page, &e)) return st;
    btreeCopyOut(e->address + pos.keyOffset, keyOut, dataOut);
  }
  setPosition(index, pos);
  return 0;
}

// Post-order release of a subtree: header child, slot children last to first,
// then the node.
int btreeClearNode(int32_t page, int depth) {
  if (depth >= kMaxDepth) return BTREE_STS_BAD_ARGUMENT;
  PageTableEntry* e;
  if (int st = work.store->getPage(page, &e)) return st;
  if (!isLeaf(e->address)) {
    const int32_t n = entryCount(e, false);
    if (int st = btreeClearNode(nodeHeader(e->address), depth + 1)) return st;
    for (int32_t i = n - 1; i >= 0; --i) {
      // Fetched again for each child, because the recursion has fetched and freed other pages
      // since the address was last obtained.
      if (int st = work.store->getPage(page, &e)) return st;
      if (int st2 = btreeClearNode(childAt(e->address, i, n), depth + 1)) return st2;
    }
  }
  return work.store->freePage(page);
}

// Adds the page's own figures before visiting its children. The used bytes include the 4-byte node
// header, not just the entries.
int btreeSpaceNode(const BTreePageStore* store, int32_t page, int depth, int64_t* used, int64_t* capacity) {
  if (depth >= kMaxDepth) return BTREE_STS_BAD_ARGUMENT;
  PageTableEntry* e;
  if (int st = store->getPage(page, &e)) return st;
  *used += e->used;
  *capacity += e->size;
  char* node = e->address;
  if (!isLeaf(node)) {
    const int32_t n = entryCount(e, false);
    if (int st = btreeSpaceNode(store, nodeHeader(node), depth + 1, used, capacity)) return st;
    for (int32_t i = n - 1; i >= 0; --i)
      if (int st = btreeSpaceNode(store, childAt(node, i, n), depth + 1, used, capacity)) return st;
  }
  return 0;
}

// Private copy of the store and sizes for one visit, since an engine call made by the visitor
// overwrites the shared work state.
struct BTreeVisit {
  const BTreePageStore* store;
  int32_t keyLength;
  int32_t entrySize;
  BTreeVisitor visitor;
};

// In-order visit; keeps its own state so the visitor may use the engine.
int btreeVisitNode(const BTreeVisit& v, int32_t page, int depth) {
  if (depth >= kMaxDepth) return BTREE_STS_BAD_ARGUMENT;
  PageTableEntry* e;
  if (int st = v.store->getPage(page, &e)) return st;
  char* node = e->address;
  const bool leaf = isLeaf(node);
  const int32_t s = leaf ? v.entrySize : v.entrySize + 4;
  // The first 4 bytes are the node header. With 12-byte entries a leaf using 40 bytes holds (40 -
  // 4) / 12 = 3 entries, and an internal node using 52 holds (52 - 4) / 16 = 3.
  const int32_t n = e->used < 4 ? 0 : (e->used - 4) / s;
  for (int32_t i = 0; i < n; ++i) {
    char* slot = node + 4 + i * s;
    if (!leaf) {
      // The child in a slot holds the keys below that slot's entry, so it is visited first; the
      // header child holds the keys above the last entry and comes after the loop.
      if (int st = btreeVisitNode(v, readChild(slot), depth + 1)) return st;
      slot += 4;
    }
    if (int st = v.visitor(slot, slot + v.keyLength)) return st;
  }
  if (!leaf) return btreeVisitNode(v, nodeHeader(node), depth + 1);
  return 0;
}

// Pushes frames from page down the leftmost path to a leaf.
int btreeWalkDescend(BTreeWalk* walk, const BTreePageStore* store, int32_t page) {
  for (;;) {
    if (walk->depth + 1 >= BTREE_WALK_FRAMES) return BTREE_STS_BAD_ARGUMENT;
    PageTableEntry* e;
    if (int st = store->getPage(page, &e)) return st;
    char* node = e->address;
    const bool leaf = isLeaf(node);
    const int32_t s = leaf ? walk->entrySize : walk->entrySize + 4;
    const int32_t n = e->used < 4 ? 0 : (e->used - 4) / s;
    BTreeWalkFrame& f = walk->frames[++walk->depth];
    // An internal frame starts with all its entries pending and next on slot 0: entry 0 is
    // returned only when the walk backs up from the child below it.
    f = {n, node, node + 4};
    if (leaf) return 0;
    page = n > 0 ? readChild(node + 4) : nodeHeader(node);
  }
}

// Copies what later steps need, so bTreeWalkNext can run without the index. The null node in the
// first frame makes a walk that failed to start, or one over an empty index, report no record.
int btreeWalkInit(BTreeWalk* walk, BTreeIndex* index) {
  walk->depth = 0;
  walk->keyLength = index->keyLength;
  walk->entrySize = work.entrySize;
  walk->pageStore = index->pageStore;
  walk->frames[0] = {0, nullptr, nullptr};
  return index->rootPage == -1 ? BTREE_STS_NO_RECORD : 0;
}

}  // namespace
}  // namespace btree_work

// Only the range of the selector is checked here; the store itself may be installed later, but
// before the first call that selects the index.
int bTreeInitIndex(BTreeIndex* index, int32_t keyLength, int32_t dataLength, BTreeCompare compare,
                   int32_t pageStoreSelector) {
  using namespace btree_work;
  if (!index) return BTREE_STS_BAD_ARGUMENT;
  if (keyLength <= 0 || dataLength < 0 || !compare || pageStoreSelector < 0 || pageStoreSelector >= BTREE_STORE_COUNT)
    return BTREE_STS_BAD_ARGUMENT;
  // Clears name, statuses and key fields as well, so the relation layer must fill those in
  // afterwards. The page fields need -1 set after this, because 0 doesn't mean unset.
  std::memset(static_cast<void*>(index), 0, sizeof(BTreeIndex));
  index->rootPage = -1;
  index->rightmostLeaf = -1;
  index->cursorPage = -1;
  index->lastInsertPage = -1;
  index->keyLength = keyLength;
  index->dataLength = dataLength;
  index->compare = compare;
  index->pageStore = pageStoreSelector;
  return 0;
}

// Positions on the key chosen by mode. A search that finds nothing leaves the cursor and the
// current position unchanged.
int bTreeSearch(BTreeIndex* index, int mode, const void* key, void* keyOut, void* dataOut) {
  using namespace btree_work;
  if (int st = selectIndex(index, true)) return st;
  if (!key || mode < BTREE_SEARCH_BELOW || mode > BTREE_SEARCH_ABOVE) return BTREE_STS_BAD_ARGUMENT;
  if (index->rootPage == -1) return BTREE_STS_NO_RECORD;
  work.probe = key;
  BTreePosition pos;
  PageTableEntry* e;
  if (int st = searchFrom(index->rootPage, mode, key, &pos, &e)) return st;
  return btreeDeliver(index, pos, e, keyOut, dataOut);
}

// Tries the leaf under the cursor first, which saves the descent for lookups of neighbouring keys,
// and falls back to a search from the root.
int bTreeFetch(BTreeIndex* index, const void* key, void* dataOut) {
  using namespace btree_work;
  if (int st = selectIndex(index, true)) return st;
  if (!key) return BTREE_STS_BAD_ARGUMENT;
  if (index->rootPage == -1) return BTREE_STS_NO_RECORD;
  work.probe = key;
  if (index->cursorPage != -1) {
    PageTableEntry* e;
    if (int st = work.store->getPage(index->cursorPage, &e)) return st;
    char* node = e->address;
    // A cursor can also rest on an entry of an internal node; neighbouring slots there have whole
    // subtrees between them, so the shortcut applies to leaves only.
    if (isLeaf(node)) {
      const int32_t n = entryCount(e, true);
      const int32_t i = cursorEntryIndex(index->cursorKeyOffset, n);
      if (i >= 0) {
        int32_t hit = -1;
        switch (probeCursorLeaf(node, n, i, key, &hit)) {
          case LeafProbe::Hit:
            return btreeDeliver(index, {index->cursorPage, keyOffset(hit, true)}, e, nullptr, dataOut);
          case LeafProbe::Absent:
            // Two adjacent leaf entries have nothing between them anywhere in the tree, so the
            // answer is final without a descent.
            return BTREE_STS_NO_RECORD;
          case LeafProbe::SearchLeaf: {
            bool equal;
            int32_t at = nodeSearch(node, n, true, key, &equal);
            if (!equal) return BTREE_STS_NO_RECORD;
            return btreeDeliver(index, {index->cursorPage, keyOffset(at, true)}, e, nullptr, dataOut);
          }
          case LeafProbe::SearchRoot:
            // Leaves only the switch; the search from the root follows below.
            break;
        }
      }
    }
  }
  BTreePosition pos;
  PageTableEntry* e;
  if (int st = searchFrom(index->rootPage, BTREE_SEARCH_EQUAL, key, &pos, &e)) return st;
  return btreeDeliver(index, pos, e, nullptr, dataOut);
}

int bTreeFirst(BTreeIndex* index, void* keyOut, void* dataOut) {
  using namespace btree_work;
  if (int st = selectIndex(index, false)) return st;
  int32_t page = index->rootPage;
  if (page == -1) return BTREE_STS_NO_RECORD;
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    PageTableEntry* e;
    if (int st = work.store->getPage(page, &e)) return st;
    char* node = e->address;
    const bool leaf = isLeaf(node);
    const int32_t n = entryCount(e, leaf);
    if (leaf) {
      if (n == 0) return BTREE_STS_NO_RECORD;
      return btreeDeliver(index, {page, keyOffset(0, true)}, e, keyOut, dataOut);
    }
    page = childAt(node, 0, n);
  }
  return BTREE_STS_BAD_ARGUMENT;
}

// Needs no descent: the largest key is the last entry of the rightmost leaf, so every update must
// keep rightmostLeaf correct.
int bTreeLast(BTreeIndex* index, void* keyOut, void* dataOut) {
  using namespace btree_work;
  if (int st = selectIndex(index, false)) return st;
  if (index->rootPage == -1 || index->rightmostLeaf == -1) return BTREE_STS_NO_RECORD;
  PageTableEntry* e;
  if (int st = work.store->getPage(index->rightmostLeaf, &e)) return st;
  if (!isLeaf(e->address)) return BTREE_STS_BAD_ARGUMENT;
  const int32_t n = entryCount(e, true);
  if (n == 0) return BTREE_STS_NO_RECORD;
  return btreeDeliver(index, {index->rightmostLeaf, keyOffset(n - 1, true)}, e, keyOut, dataOut);
}

// Steps from the caller's position, not from the index cursor. Position is updated only on
// success, so at the end of the index it still names the last entry.
int bTreeNext(BTreeIndex* index, BTreePosition* position, void* keyOut, void* dataOut) {
  using namespace btree_work;
  if (int st = selectIndex(index, true)) return st;
  if (!position) return BTREE_STS_BAD_ARGUMENT;
  if (index->rootPage == -1 || position->page == -1) return BTREE_STS_NO_RECORD;
  PageTableEntry* e;
  if (int st = work.store->getPage(position->page, &e)) return st;
  char* node = e->address;
  const int32_t off = position->keyOffset;
  if (off < 4 || off + work.entrySize > e->used) return BTREE_STS_BAD_ARGUMENT;
  // Copied out of the page because the search below fetches other pages while still comparing
  // against this key.
  work.probeCopy.assign(node + off, node + off + work.keyLength);
  work.probe = work.probeCopy.data();
  BTreePosition next;
  // The next entry is in the same leaf if two entries fit from here on. With 12-byte entries and
  // 40 bytes used, offset 16 passes (16 + 24 = 40) and moves to 28, while 28 fails and the
  // smallest larger key is searched from the root.
  if (isLeaf(node) && off + 2 * work.entrySize <= e->used) {
    next = {position->page, off + work.entrySize};
  } else {
    if (int st = searchFrom(index->rootPage, BTREE_SEARCH_ABOVE, work.probe, &next, &e)) return st;
  }
  // A walk goes up the keys: a next key not above this one can only come of a damaged index, whose
  // walk would never end.
  if (next.keyOffset < 4 || next.keyOffset + work.entrySize > e->used)
    dbDamaged("an index holds an entry outside its page");
  if (work.compare(e->address + next.keyOffset, work.probe) <= 0) dbDamaged("an index holds its keys out of order");
  if (int st = btreeDeliver(index, next, e, keyOut, dataOut)) return st;
  *position = next;
  return 0;
}

int bTreeRunAt(BTreeIndex* index, const BTreePosition* position, const char** entries, int32_t* count,
               int32_t* entrySize) {
  using namespace btree_work;
  if (int st = selectIndex(index, false)) return st;
  if (!position || !entries || !count || !entrySize) return BTREE_STS_BAD_ARGUMENT;
  if (index->rootPage == -1 || position->page == -1) return BTREE_STS_NO_RECORD;
  PageTableEntry* e;
  if (int st = work.store->getPage(position->page, &e)) return st;
  const int32_t off = position->keyOffset;
  if (off < 4 || off + work.entrySize > e->used) return BTREE_STS_BAD_ARGUMENT;
  *entries = e->address + off;
  *entrySize = work.entrySize;
  *count = isLeaf(e->address) ? (e->used - off) / work.entrySize : 1;
  return 0;
}

// Overwrites the data in place; the key and the entry size stay the same, so the tree's structure
// isn't touched. With a data length of 0 it only moves the cursor to the key, and newData may be
// null.
int bTreeModify(BTreeIndex* index, const void* key, const void* newData) {
  using namespace btree_work;
  if (int st = selectIndex(index, true)) return st;
  if (!key || (!newData && index->dataLength > 0)) return BTREE_STS_BAD_ARGUMENT;
  if (index->rootPage == -1) return BTREE_STS_NO_RECORD;
  work.probe = key;
  BTreePosition pos;
  PageTableEntry* e;
  if (int st = searchFrom(index->rootPage, BTREE_SEARCH_EQUAL, key, &pos, &e)) return st;
  e->dirty = 1;
  if (index->dataLength > 0) std::memcpy(e->address + pos.keyOffset + work.keyLength, newData, index->dataLength);
  setPosition(index, pos);
  return 0;
}

int bTreeCurrent(BTreeIndex* index, void** dataPointer) {
  using namespace btree_work;
  // Must be read before selectIndex, which replaces it with this index's own store.
  const BTreePageStore* previous = previousStore;
  if (int st = selectIndex(index, false)) return st;
  if (!previous) previous = work.store;
  const BTreePosition pos = *previous->currentPosition();
  if (pos.page == -1) return BTREE_STS_NO_RECORD;
  PageTableEntry* e;
  if (int st = work.store->getPage(pos.page, &e)) return st;
  if (pos.keyOffset < 4 || pos.keyOffset + work.entrySize > e->used) return BTREE_STS_BAD_ARGUMENT;
  // Marked in advance, because the caller receives a pointer through which it can change the data
  // after this call returns.
  e->dirty = 1;
  if (dataPointer) *dataPointer = e->address + pos.keyOffset + work.keyLength;
  return 0;
}

// Copies only the page numbers and insert state; lengths, compare function and store selector stay
// as they are in the target. Both descriptors must therefore describe the same entry layout in the
// same store, and a later change of root through one isn't seen by the other.
int bTreeCopyState(const BTreeIndex* from, BTreeIndex* to) {
  using namespace btree_work;
  if (!from || !to) return BTREE_STS_BAD_ARGUMENT;
  to->rootPage = from->rootPage;
  to->cursorPage = from->cursorPage;
  to->cursorKeyOffset = from->cursorKeyOffset;
  to->lastInsertPage = from->lastInsertPage;
  to->lastInsertOffset = from->lastInsertOffset;
  to->runCounter = from->runCounter;
  to->rightmostLeaf = from->rightmostLeaf;
  return 0;
}

int bTreeClear(BTreeIndex* index) {
  using namespace btree_work;
  if (int st = selectIndex(index, false)) return st;
  if (index->rootPage == -1) return 0;
  int st = btreeClearNode(index->rootPage, 0);
  // Reset even when the release failed partway, because some of the pages are already freed; the
  // status still reports the failure.
  index->rootPage = -1;
  index->rightmostLeaf = -1;
  index->lastInsertPage = -1;
  index->cursorPage = -1;
  index->runCounter = 0;
  return st;
}

// Passes each entry's data, read as a RecordKey, to the installed release function, then clears
// the index. If a release fails, the index keeps its pages and entries, including those of records
// already released.
int bTreeFreeRecords(BTreeIndex* index) {
  using namespace btree_work;
  if (int st = selectIndex(index, false)) return st;
  if (index->dataLength != static_cast<int32_t>(sizeof(RecordKey)) || !recordRelease) return BTREE_STS_BAD_ARGUMENT;
  // Held locally because the release function may select another index and so change work.store.
  const BTreePageStore* store = work.store;
  RecordKey record;
  int st = bTreeFirst(index, nullptr, &record);
  while (st == 0) {
    // The release works on other indexes of the store: keep the position.
    BTreePosition pos = *store->currentPosition();
    if ((st = recordRelease(record)) != 0) return st;
    st = bTreeNext(index, &pos, nullptr, &record);
  }
  if (st != BTREE_STS_NO_RECORD) return st;
  return bTreeClear(index);
}

// An empty index counts as a completed visit and returns 0, unlike the walk calls, which report no
// record.
int bTreeForEach(BTreeIndex* index, BTreeVisitor visitor) {
  using namespace btree_work;
  if (int st = selectIndex(index, false)) return st;
  if (!visitor) return BTREE_STS_BAD_ARGUMENT;
  if (index->rootPage == -1) return 0;
  const BTreeVisit v{work.store, work.keyLength, work.entrySize, visitor};
  return btreeVisitNode(v, index->rootPage, 0);
}

// Loads only the root frame; the descent to the smallest key happens in the first bTreeWalkNext.
// Neither the index cursor nor the store's current position moves.
int bTreeWalkStart(BTreeWalk* walk, BTreeIndex* index) {
  using namespace btree_work;
  if (!walk) return BTREE_STS_BAD_ARGUMENT;
  if (int st = selectIndex(index, false)) return st;
  if (int st = btreeWalkInit(walk, index)) return st;
  PageTableEntry* e;
  if (int st = work.store->getPage(index->rootPage, &e)) return st;
  char* node = e->address;
  walk->frames[0] = {entryCount(e, isLeaf(node)), node, node + 4};
  return 0;
}

// Sets up the frames so that the next step returns the sought key or, if it is absent, the next
// larger one. In a single leaf with 10, 20, 30, seeking 25 returns no record but leaves one entry
// pending, and the next step returns 30.
int bTreeWalkSeek(BTreeWalk* walk, BTreeIndex* index, const void* key) {
  using namespace btree_work;
  if (!walk) return BTREE_STS_BAD_ARGUMENT;
  if (int st = selectIndex(index, true)) return st;
  if (!key) return BTREE_STS_BAD_ARGUMENT;
  if (int st = btreeWalkInit(walk, index)) return st;
  work.probe = key;
  int32_t page = index->rootPage;
  for (;;) {
    PageTableEntry* e;
    if (int st = work.store->getPage(page, &e)) return st;
    char* node = e->address;
    const bool leaf = isLeaf(node);
    const int32_t n = entryCount(e, leaf);
    bool equal;
    const int32_t hi = nodeSearch(node, n, leaf, key, &equal);
    // An internal frame keeps slot hi pending although its child is entered now: that slot's entry
    // sorts after everything in the child and is returned on the way back up.
    walk->frames[walk->depth] = {n - hi, node, node + slotOffset(hi, leaf)};
    if (leaf) return equal ? 0 : BTREE_STS_NO_RECORD;
    if (equal) {
      // Park below the equal entry: the next step pops back and returns it.
      int32_t child = childAt(node, hi, n);
      for (;;) {
        if (walk->depth + 1 >= BTREE_WALK_FRAMES) return BTREE_STS_BAD_ARGUMENT;
        if (int st = work.store->getPage(child, &e)) return st;
        char* below = e->address;
        const bool belowLeaf = isLeaf(below);
        const int32_t bn = entryCount(e, belowLeaf);
        // Nothing is pending in these frames, so the next step passes them all and stops at the
        // equal entry; following header children leads to the largest keys below it.
        walk->frames[++walk->depth] = {0, below, below + slotOffset(bn, belowLeaf)};
        if (belowLeaf) return 0;
        child = nodeHeader(below);
      }
    }
    if (walk->depth + 1 >= BTREE_WALK_FRAMES) return BTREE_STS_BAD_ARGUMENT;
    ++walk->depth;
    page = childAt(node, hi, n);
  }
}

// Advances using the frames alone, without touching the shared work state. For a root entry 20
// over leaves 10 and 30 it descends and returns 10, backs up to return 20, then enters the header
// child and returns 30. The pointers handed out lead straight into the pages.
int bTreeWalkNext(BTreeWalk* walk, void** keyPointer, void** dataPointer) {
  using namespace btree_work;
  if (!walk || walk->depth < 0 || walk->depth >= BTREE_WALK_FRAMES) return BTREE_STS_BAD_ARGUMENT;
  if (!walk->frames[walk->depth].node || !walk->frames[0].node) return BTREE_STS_NO_RECORD;
  const BTreePageStore* store = storeOf(walk->pageStore);
  if (!store) return BTREE_STS_BAD_ARGUMENT;
  const int32_t e = walk->entrySize;
  char* key = nullptr;
  while (!key) {
    BTreeWalkFrame* f = &walk->frames[walk->depth];
    if (isLeaf(f->node)) {
      if (f->pending > 0) {
        key = f->next;
        f->next += e;
        --f->pending;
        break;
      }
      // Leaf done: back up to the nearest node with entries left.
      for (;;) {
        if (walk->depth == 0) {
          // Marks the walk as finished, so further calls keep reporting no record.
          walk->frames[0].node = nullptr;
          return BTREE_STS_NO_RECORD;
        }
        f = &walk->frames[--walk->depth];
        if (f->pending > 0) {
          // Skips the child number in front of the entry. That child has just been exhausted, and
          // next moves to the following slot, whose child the next call enters.
          key = f->next + 4;
          f->next += e + 4;
          --f->pending;
          break;
        }
      }
    } else {
      // The current node is internal either at the start of a walk or after one of its entries was
      // returned; with no slot left, the header child is the last subtree to enter.
      const int32_t child = f->pending > 0 ? readChild(f->next) : nodeHeader(f->node);
      if (int st = btreeWalkDescend(walk, store, child)) return st;
    }
  }
  if (keyPointer) *keyPointer = key;
  if (dataPointer) *dataPointer = key + walk->keyLength;
  return 0;
}

int bTreeSpaceUsed(BTreeIndex* index, int64_t* usedBytes, int64_t* capacityBytes) {
  using namespace btree_work;
  if (int st = selectIndex(index, false)) return st;
  int64_t used = 0, capacity = 0;
  int st = 0;
  if (index->rootPage != -1) st = btreeSpaceNode(work.store, index->rootPage, 0, &used, &capacity);
  // The sums are stored even on failure, when they cover only the pages reached; an empty index
  // gives 0 for both.
  if (usedBytes) *usedBytes = used;
  if (capacityBytes) *capacityBytes = capacity;
  return st;
}
