/*
 * Puts a counting, failure-injecting layer between the B-tree engine and its scratch store, and
 * checks finished trees page by page. Installing sets up the scratch store, remembers its function
 * table and registers a second table whose functions count or refuse a call before passing it on.
 * The checker reads pages through whichever store the index selects, so its own reads raise the
 * getPage count while the spy is in place. Counters are therefore reset just before the calls
 * being measured.
 */
#include "tests/db/util/btree/bTreeTestSupport.h"

#include <cstring>
#include <sstream>

namespace btree_test {

StoreSpy spy;

// Direct comparison avoids the overflow that subtracting would risk with keys far apart, such as
// INT32_MIN and 1.
int compareInt(const void* probe, const void* stored) {
  int32_t a, b;
  std::memcpy(&a, probe, 4);
  std::memcpy(&b, stored, 4);
  return a < b ? -1 : (a > b ? 1 : 0);
}

namespace {

const BTreePageStore* spyInner = nullptr;

int spyGet(int32_t page, PageTableEntry** e) {
  ++spy.getPageCalls;
  return spyInner->getPage(page, e);
}
// Both kinds of allocation draw on one budget. With allocsBeforeFailure at 2, two calls succeed
// and the third fails; the value then stays at 0, so later calls fail too. A negative value turns
// failures off, and refused calls are counted as well.
bool spyAllocFails() {
  ++spy.allocCalls;
  if (spy.allocsBeforeFailure < 0) return false;
  if (spy.allocsBeforeFailure == 0) return true;
  --spy.allocsBeforeFailure;
  return false;
}
int spySized(int32_t bytes, int32_t* page, PageTableEntry** e) {
  if (spyAllocFails()) return spy.failureStatus;
  return spyInner->allocSizedPage(bytes, page, e);
}
int spyNode(int32_t* page, PageTableEntry** e) {
  if (spyAllocFails()) return spy.failureStatus;
  return spyInner->allocNodePage(page, e);
}
int spyFree(int32_t page) { return spyInner->freePage(page); }
int spyGrow(int32_t page) { return spyInner->growPage(page); }
BTreePosition* spyCurrent() { return spyInner->currentPosition(); }

// The engine is given the address of this table, so it must outlive the install call.
BTreePageStore spyTable;

int32_t keyOf(const char* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
int32_t headerOf(const char* node) {
  int32_t v;
  std::memcpy(&v, node, 4);
  return v;
}
// Child numbers are stored with the highest byte first, unlike the header, which is read in native
// order. Bytes 0, 0, 1, 2 give 258. Reading them as unsigned keeps a byte above 127 from being
// sign-extended.
int32_t childOf(const char* slot) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(slot);
  return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]));
}

struct Examiner {
  const BTreePageStore* store;
  int32_t entrySize;
  int32_t root;
  TreeShape shape;
  int leafDepth = -1;
  int32_t lastLeaf = -1;

  // Only the first problem is recorded; later ones may merely follow from it. The rest of the
  // shape is meaningful only while ok is true.
  void fail(const std::string& why) {
    if (shape.ok) shape.error = why;
    shape.ok = false;
  }

  // Keys of the subtree must lie strictly between lo and hi (when set).
  void node(int32_t page, int depth, bool hasLo, int32_t lo, bool hasHi, int32_t hi) {
    if (!shape.ok) return;
    // The limit also ends the recursion when damaged child numbers form a loop.
    if (depth > 40) return fail("too deep");
    PageTableEntry* e;
    if (store->getPage(page, &e) != 0) return fail("bad page " + std::to_string(page));
    ++shape.nodes;
    const char* n = e->address;
    // A header of -1 marks a leaf. In an internal node the same four bytes hold the rightmost
    // child.
    const bool leaf = headerOf(n) == -1;
    const int32_t s = leaf ? entrySize : entrySize + 4;
    // After the 4-byte header only whole slots may follow. With 8-byte entries, 28 used bytes in a
    // leaf are 24 / 8 = 3 entries.
    if (e->used < 4 || e->used > e->size || (e->used - 4) % s != 0)
      return fail("bad used bytes on page " + std::to_string(page));
    const int32_t count = (e->used - 4) / s;
    if (count == 0 && page != root) return fail("empty node " + std::to_string(page));
    std::vector<int32_t> keys, children;
    for (int32_t i = 0; i < count; ++i) {
      const char* slot = n + 4 + i * s;
      if (!leaf) children.push_back(childOf(slot));
      keys.push_back(keyOf(leaf ? slot : slot + 4));
    }
    // The header's child comes last, so an internal node has one more child than keys.
    if (!leaf) children.push_back(headerOf(n));
    if (page == root) shape.rootKeys = keys;
    for (size_t i = 0; i < keys.size(); ++i) {
      // The comparisons are strict, so a duplicate key is an error both within a node and against
      // the bounds passed down.
      if ((hasLo && keys[i] <= lo) || (hasHi && keys[i] >= hi) || (i > 0 && keys[i] <= keys[i - 1]))
        return fail("order broken on page " + std::to_string(page));
    }
    if (leaf) {
      if (leafDepth == -1) leafDepth = depth;
      if (leafDepth != depth) return fail("leaves at different depths");
      shape.leafCounts.push_back(count);
      for (int32_t k : keys) shape.keys.push_back(k);
      shape.entries += count;
      // Leaves are reached from left to right, so the last one stored is the rightmost, which
      // examine() compares with the index.
      lastLeaf = page;
      return;
    }
    for (size_t i = 0; i < children.size(); ++i) {
      // Child i lies between keys i - 1 and i, and the outer children inherit the bounds of their
      // parent. With keys 10 and 20, the middle child may hold only 11 to 19.
      bool cLo = i > 0 ? true : hasLo;
      int32_t vLo = i > 0 ? keys[i - 1] : lo;
      bool cHi = i < keys.size() ? true : hasHi;
      int32_t vHi = i < keys.size() ? keys[i] : hi;
      node(children[i], depth + 1, cLo, vLo, cHi, vHi);
      // Adding each key straight after the subtree to its left produces the whole tree in key
      // order.
      if (i < keys.size()) {
        shape.keys.push_back(keys[i]);
        ++shape.entries;
      }
    }
  }
};

}  // namespace

void installSpiedStore(const BTreeScratchConfig& config) {
  bTreeScratchInstall(0, config);
  spyInner = bTreeScratchTable(0);
  // growPage is optional. Its absence is carried over, so the engine sees the same abilities as
  // without the spy.
  spyTable = BTreePageStore{spyGet, spySized, spyNode, spyFree, spyInner->growPage ? spyGrow : nullptr, spyCurrent};
  bTreeSetPageStore(0, &spyTable);
  // Resetting last leaves out any calls made while installing and turns failure injection off.
  spy = StoreSpy{};
}

void removeSpiedStore() {
  bTreeScratchRemove(0);
  bTreeSetPageStore(0, nullptr);
}

TreeShape examine(BTreeIndex* index) {
  Examiner in{bTreeGetPageStore(index->pageStore), index->keyLength + index->dataLength, index->rootPage, TreeShape{}};
  if (index->rootPage == -1) {
    // With no root there is nothing to walk, but both page fields must agree that the tree is
    // empty. The height stays 0.
    if (index->rightmostLeaf != -1) in.fail("empty index with a rightmost leaf");
    return in.shape;
  }
  in.node(index->rootPage, 0, false, 0, false, 0);
  in.shape.height = in.leafDepth + 1;
  if (in.shape.ok && in.lastLeaf != index->rightmostLeaf) in.fail("rightmost leaf not maintained");
  return in.shape;
}

int32_t readKeyAt(BTreeIndex* index, BTreePosition pos) {
  PageTableEntry* e;
  // INT32_MIN signals an unreadable page, so tests should not use it as a key.
  if (bTreeGetPageStore(index->pageStore)->getPage(pos.page, &e) != 0) return INT32_MIN;
  return keyOf(e->address + pos.keyOffset);
}

}  // namespace btree_test
