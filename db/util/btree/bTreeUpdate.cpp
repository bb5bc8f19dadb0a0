// B-tree engine: insertion, appending and deletion with splits, merges and
// rebalancing.
#include <cstring>
#include <utility>

#include "db/util/btree/bTreeEngine.h"
#include "db/util/btree/bTreeWork.h"

namespace btree_work {
namespace {

// Inserts, appends and deletes entries of an index through the shared work state, which carries
// the page store, the entry sizes, the slot being placed and the resulting position. An insert
// descends from the root, notes page and slot of each level in a path, reserves pages for the
// splits and then places the slot from the leaf upward. A deletion recurses down and rebalances on
// the way back. selectIndex has to come before the helpers, and btreeFillSlot before
// btreeFastInsert and btreeNodeInsert. Runs of neighbouring keys skip the descent by way of the
// last insert place kept in the index.
struct BTreePathStep {
  int32_t page;
  int32_t hi;
};

// Fills the insert slot: child reference -1, key, data (zero without data).
void btreeFillSlot(const void* key, const void* data) {
  // Both buffers must hold an inner slot, which is 4 bytes wider than a leaf slot because of the
  // child reference. With 8 key and 4 data bytes that makes 16 against 12, and leaf code reads
  // from byte 4 on.
  const size_t slotBytes = static_cast<size_t>(work.entrySize) + 4;
  if (work.slot.size() < slotBytes) work.slot.resize(slotBytes);
  if (work.median.size() < slotBytes) work.median.resize(slotBytes);
  writeChild(work.slot.data(), -1);
  std::memcpy(work.slot.data() + 4, key, work.keyLength);
  const int32_t dataLength = work.entrySize - work.keyLength;
  if (data)
    std::memcpy(work.slot.data() + 4 + work.keyLength, data, dataLength);
  else
    std::memset(work.slot.data() + 4 + work.keyLength, 0, dataLength);
  // Clearing the flag lets btreeRecord accept a position again; left set, the place of an earlier
  // insert would be reported.
  work.recorded = false;
  work.recordedLeaf = false;
  work.result = {-1, 0};
}

// The first call after the flag is cleared wins. bTreeInsert reads recordedLeaf to decide whether
// the run counter goes on.
void btreeRecord(int32_t page, int32_t offset, bool leaf) {
  if (work.recorded) return;
  work.recorded = true;
  work.recordedLeaf = leaf;
  work.result = {page, offset};
}

// Asks for room for three entries; the store may give more. The header -1 makes the page a leaf,
// and being the sole page it is both root and rightmost leaf.
int btreeCreateRoot(BTreeIndex* index) {
  int32_t page;
  PageTableEntry* e;
  if (int st = work.store->allocSizedPage(3 * work.entrySize + 4, &page, &e)) return st;
  setNodeHeader(e->address, -1);
  e->used = 4;
  e->dirty = 1;
  index->rootPage = page;
  index->rightmostLeaf = page;
  return 0;
}

// Insert next to the previous one when the key falls between the last
// inserted entry and its successor in the same leaf. *applied tells whether
// the entry went in.
int btreeFastInsert(BTreeIndex* index, bool* applied) {
  *applied = false;
  // Returning 0 with *applied false sends bTreeInsert to the full search. Each doubtful case below
  // ends that way, before any page is changed.
  const int32_t page = index->lastInsertPage;
  PageTableEntry* e;
  if (int st = work.store->getPage(page, &e)) return st;
  char* node = e->address;
  if (!isLeaf(node)) return 0;
  const int32_t n = entryCount(e, true);
  const int32_t i = cursorEntryIndex(index->lastInsertOffset, n);
  if (i < 0) return 0;
  const void* key = work.slot.data() + 4;
  // An equal key is turned away too, so that btreeNodeInsert finds it and reports the duplicate.
  if (work.compare(key, keyAt(node, i, true)) <= 0) return 0;
  // Behind the last entry of a leaf the successor sits in an ancestor, so the upper bound is
  // unknown unless this is the rightmost leaf. The append flag set there stays set when the page
  // is full and then makes btreeNodeInsert split near the end.
  if (i == n - 1) {
    if (page != index->rightmostLeaf) return 0;
    work.append = true;
  } else if (work.compare(key, keyAt(node, i + 1, true)) >= 0) {
    return 0;
  }
  const int32_t entryBytes = work.entrySize;
  if (e->size - e->used < entryBytes) return 0;
  char* at = keyAt(node, i + 1, true);
  std::memmove(at + entryBytes, at, static_cast<size_t>(n - i - 1) * entryBytes);
  std::memcpy(at, key, entryBytes);
  e->used += entryBytes;
  e->dirty = 1;
  btreeRecord(page, keyOffset(i + 1, true), true);
  ++index->runCounter;
  *applied = true;
  return 0;
}

// Inserts the insert slot from the root. Nodes that have to split get their
// pages before anything changes, so a failing allocation leaves the tree as
// it was.
int btreeNodeInsert(BTreeIndex* index) {
  const BTreePageStore* store = work.store;
  const void* key = work.slot.data() + 4;
  BTreePathStep path[kMaxDepth];
  int levels = 0;
  int32_t page = index->rootPage;
  for (;;) {
    if (levels >= kMaxDepth) return BTREE_STS_BAD_ARGUMENT;
    PageTableEntry* e;
    if (int st = store->getPage(page, &e)) return st;
    char* node = e->address;
    const bool leaf = isLeaf(node);
    const int32_t n = entryCount(e, leaf);
    bool equal;
    // hi is the slot where the key belongs and, in an inner node, also the child to enter; hi == n
    // leads to the header's child. Inner slots hold complete entries, so a match can end the
    // descent above the leaves.
    const int32_t hi = nodeSearch(node, n, leaf, key, &equal);
    if (equal) {
      // The position of the existing entry is recorded, and the callers make it the current one
      // despite the error status.
      btreeRecord(page, keyOffset(hi, leaf), leaf);
      return BTREE_STS_DUPLICATE;
    }
    path[levels++] = {page, hi};
    if (leaf) break;
    page = childAt(node, hi, n);
  }

  // Grow full nodes where the store can; count the splits.
  int32_t splitSlots[kMaxDepth + 1];  // slots a new sibling receives, by level
  int32_t splitSize[kMaxDepth + 1];   // slot size at that level
  int needed = 0;
  // Goes from the leaf up and stops at the first node with room, since a split below hands it just
  // one more slot. If the root is full as well, one more page is counted for the new root: three
  // full levels need four pages.
  for (int d = levels - 1; d >= 0; --d) {
    PageTableEntry* e;
    if (int st = store->getPage(path[d].page, &e)) return st;
    bool leaf = isLeaf(e->address);
    int32_t n = entryCount(e, leaf);
    int32_t cap = capacityEntries(e, leaf);
    if (n >= cap && store->growPage) {
      // Growing may move the page memory, so the entry is fetched again before its capacity is
      // read. Success does not promise more room; if the capacity is unchanged, the node counts as
      // a split.
      if (int st = store->growPage(path[d].page)) return st;
      if (int st = store->getPage(path[d].page, &e)) return st;
      cap = capacityEntries(e, leaf);
    }
    if (n < cap) break;
    if (n > cap || cap < 2) return BTREE_STS_BAD_ARGUMENT;
    // The old page keeps s slots, one goes up and the sibling receives n - s. With cap 10 that is
    // 5, 1 and 5, or in append mode 9, 1 and 1, which leaves pages nearly full under ascending
    // keys. The split below computes s by the same formula, and the two must agree.
    const int32_t s = work.append ? cap - 1 : cap / 2;
    splitSlots[needed] = n - s;
    splitSize[needed] = slotSize(leaf);
    ++needed;
    if (d == 0) {
      splitSlots[needed] = 1;
      splitSize[needed] = slotSize(false);
      ++needed;
    }
  }
  int32_t reserve[kMaxDepth + 1];
  // Pages are reserved in the order of use, leaf level first and new root last. On failure all of
  // them go back. A page that is too small was still allocated, so r is raised to include it,
  // while a failed allocation left nothing to free.
  for (int r = 0; r < needed; ++r) {
    PageTableEntry* e;
    int st = store->allocNodePage(&reserve[r], &e);
    if (st == 0 && (e->size - 4) / splitSize[r] < splitSlots[r]) {
      st = BTREE_STS_BAD_ARGUMENT;  // a node page too small for its share
      ++r;
    }
    if (st != 0) {
      for (int k = r - 1; k >= 0; --k) store->freePage(reserve[k]);
      return st;
    }
  }

  // From the leaf up: place the slot, splitting full nodes.
  const int32_t entryBytes = work.entrySize;
  // True while work.slot holds the caller's own entry and not one promoted by a split; no other
  // entry may be recorded as the result.
  bool slotIsCallers = true;
  int32_t newRight = -1;
  int used = 0;
  for (int d = levels - 1; d >= 0; --d) {
    const int32_t pg = path[d].page;
    const int32_t hi = path[d].hi;
    PageTableEntry* e;
    if (int st = store->getPage(pg, &e)) return st;
    char* node = e->address;
    const bool leaf = isLeaf(node);
    const int32_t width = slotSize(leaf);
    const int32_t n = entryCount(e, leaf);
    const int32_t cap = capacityEntries(e, leaf);
    e->dirty = 1;
    // The child below was split: its old page keeps the smaller keys, newRight has the larger
    // ones. The slot that named the old page is turned to newRight, and the promoted slot, which
    // names the old page, then goes in right before it.
    if (newRight != -1) {
      if (hi < n)
        writeChild(node + slotOffset(hi, false), newRight);
      else
        setNodeHeader(node, newRight);
    }
    const unsigned char* newSlot = work.slot.data() + (leaf ? 4 : 0);
    if (n < cap) {
      char* at = node + slotOffset(hi, leaf);
      std::memmove(at + width, at, static_cast<size_t>(n - hi) * width);
      std::memcpy(at, newSlot, width);
      e->used += width;
      if (slotIsCallers) btreeRecord(pg, keyOffset(hi, leaf), leaf);
      return 0;
    }

    // Split: the left (old) page keeps s slots, the median goes up.
    const int32_t sib = reserve[used++];
    PageTableEntry* se;
    if (int st = store->getPage(sib, &se)) return st;
    if (int st = store->getPage(pg, &e)) return st;
    node = e->address;
    char* sn = se->address;
    if (leaf && pg == index->rightmostLeaf) index->rightmostLeaf = sib;
    const int32_t s = work.append ? cap - 1 : cap / 2;
    const int32_t oldHeader = nodeHeader(node);
    unsigned char* median = work.median.data();
    bool medianIsCallers = false;
    // The new slot belongs to the left page. With cap 10, s 5 and hi 2, slot 4 goes up, slots 5 to
    // 9 go to the sibling, and slots 2 and 3 move by one. Slot s - 1 must be saved first, as the
    // move overwrites it.
    if (hi < s) {
      std::memcpy(median + (leaf ? 4 : 0), node + slotOffset(s - 1, leaf), width);
      std::memcpy(sn + 4, node + slotOffset(s, leaf), static_cast<size_t>(n - s) * width);
      char* at = node + slotOffset(hi, leaf);
      std::memmove(at + width, at, static_cast<size_t>(s - 1 - hi) * width);
      std::memcpy(at, newSlot, width);
      if (slotIsCallers) btreeRecord(pg, keyOffset(hi, leaf), leaf);
    } else if (hi == s) {
      // The new slot is itself the middle one. It goes up unplaced, and its position is recorded
      // on a higher level.
      std::memcpy(median, work.slot.data(), static_cast<size_t>(entryBytes) + 4);
      std::memcpy(sn + 4, node + slotOffset(s, leaf), static_cast<size_t>(n - s) * width);
      medianIsCallers = slotIsCallers;
    } else {
      std::memcpy(median + (leaf ? 4 : 0), node + slotOffset(s, leaf), width);
      // The new slot belongs to the sibling. With cap 10, s 5 and hi 8, slot 5 goes up and the
      // sibling receives slots 6 and 7, the new slot, then 8 and 9: five in all, as reserved.
      const int32_t before = hi - s - 1;
      std::memcpy(sn + 4, node + slotOffset(s + 1, leaf), static_cast<size_t>(before) * width);
      std::memcpy(sn + slotOffset(before, leaf), newSlot, width);
      std::memcpy(sn + slotOffset(before + 1, leaf), node + slotOffset(hi, leaf), static_cast<size_t>(n - hi) * width);
      if (slotIsCallers) btreeRecord(sib, keyOffset(before, leaf), leaf);
    }
    e->used = 4 + s * width;
    se->used = 4 + (n - s) * width;
    se->dirty = 1;
    setNodeHeader(sn, oldHeader);
    // The median's child becomes the last child of the left page. It must be read before the next
    // line replaces it with the number of the left page, which the parent's slot has to name.
    setNodeHeader(node, leaf ? -1 : readChild(median));
    writeChild(median, pg);
    std::swap(work.slot, work.median);  // the promoted slot goes up
    slotIsCallers = medianIsCallers;
    newRight = sib;
  }

  // The root split: a new root above the two halves.
  const int32_t root = reserve[used];
  PageTableEntry* re;
  if (int st = store->getPage(root, &re)) return st;
  // The promoted slot already names the old root as its child, so the header takes the right half.
  setNodeHeader(re->address, newRight);
  std::memcpy(re->address + 4, work.slot.data(), static_cast<size_t>(entryBytes) + 4);
  re->used = 4 + entryBytes + 4;
  re->dirty = 1;
  index->rootPage = root;
  if (slotIsCallers) btreeRecord(root, keyOffset(0, false), false);
  return 0;
}

// A root made for an insert that failed goes again.
void btreeDropNewRoot(BTreeIndex* index) {
  work.store->freePage(index->rootPage);
  index->rootPage = -1;
  index->rightmostLeaf = -1;
}

void btreeFinishInsert(BTreeIndex* index) {
  index->lastInsertPage = work.result.page;
  index->lastInsertOffset = work.result.keyOffset;
  setPosition(index, work.result);
}

// Rebalances the child of parentPage designated by parentSlot (byte offset
// of its slot after the header; n slots designate the header's child) with
// its sibling: merge when both fit into one page, else share the entries.
int btreeRebalance(BTreeIndex* index, int32_t parentPage, int32_t parentSlot) {
  const BTreePageStore* store = work.store;
  const int32_t entryBytes = work.entrySize;
  const int32_t sp = entryBytes + 4;
  PageTableEntry* pe;
  if (int st = store->getPage(parentPage, &pe)) return st;
  const int32_t np = entryCount(pe, false);
  if (np == 0) return 0;  // a node without separator is fixed one level up
  // j is the separator between the two siblings. The last child has none on its right and is
  // paired with its left neighbour: with np 3, child 2 and child 3 both give j 2.
  int32_t j = parentSlot / sp;
  if (j >= np) j = np - 1;
  const int32_t leftPage = readChild(pe->address + slotOffset(j, false));
  const int32_t rightPage = childAt(pe->address, j + 1, np);
  PageTableEntry *le, *re;
  if (int st = store->getPage(leftPage, &le)) return st;
  if (int st = store->getPage(rightPage, &re)) return st;
  if (int st = store->getPage(parentPage, &pe)) return st;
  char* p = pe->address;
  char* sep = p + slotOffset(j, false);
  char* ln = le->address;
  char* rn = re->address;
  const bool leaf = isLeaf(ln);
  const int32_t s = slotSize(leaf);
  const int32_t l = le->used - 4;
  const int32_t r = re->used - 4;
  const int32_t t = l + r;
  const bool isRoot = parentPage == index->rootPage;
  const bool collapse = isRoot && np == 1;

  // The separator as a slot of the children's level.
  unsigned char* median = work.median.data();
  // The separator is copied out because a collapse overwrites the parent page. As an inner slot it
  // takes over the left page's last child; a leaf takes it without a child reference.
  writeChild(median, nodeHeader(ln));
  std::memcpy(median + 4, sep + 4, entryBytes);
  const unsigned char* sepBytes = median + (leaf ? 4 : 0);

  // A side left empty with at most one slot beside it cannot be filled by
  // sharing: merge then, and let the parent be fixed one level up.
  const bool degenerate = (l == 0 || r == 0) && t < 2 * s;
  const bool fits = t <= re->size - 4 - s && (!collapse || t <= pe->size - 4 - s);
  // Merging below a parent with one separator would leave it without any, so outside the root this
  // is done in the degenerate case alone.
  if (fits && (np > 1 || isRoot || degenerate)) {
    const int32_t rightHeader = nodeHeader(rn);
    // The root takes in both children and keeps its page number, and the tree loses one level.
    // Above leaves, the copied header turns the root into a leaf, so it may become the rightmost
    // one.
    if (collapse) {
      std::memcpy(p + 4, ln + 4, l);
      std::memcpy(p + 4 + l, sepBytes, s);
      std::memcpy(p + 4 + l + s, rn + 4, r);
      setNodeHeader(p, rightHeader);
      pe->used = 4 + t + s;
      pe->dirty = 1;
      if (index->rightmostLeaf == rightPage) index->rightmostLeaf = parentPage;
      if (int st = store->freePage(rightPage)) return st;
    } else {
      // The right page survives because the parent's next slot or header already names it;
      // removing separator j then detaches the left page. rightmostLeaf stays correct, as the left
      // page has a right neighbour.
      std::memmove(rn + 4 + l + s, rn + 4, r);
      std::memcpy(rn + 4, ln + 4, l);
      std::memcpy(rn + 4 + l, sepBytes, s);
      re->used = 4 + t + s;
      re->dirty = 1;
      std::memmove(sep, sep + sp, static_cast<size_t>(np - j - 1) * sp);
      pe->used -= sp;
      pe->dirty = 1;
    }
    work.result = {-1, 0};
    return store->freePage(leftPage);
  }

  // m is the least number of bytes worth shifting: an eighth of the joint content, but at least
  // one slot. A parent with several separators and more than m bytes of slots stops the
  // rebalancing of the levels above.
  const int32_t m = t / 8 > s ? t / 8 : s;
  if (np > 1 && pe->used - 4 > m) work.rebalance = false;
  const int32_t h = t / 2;
  if (h - l >= m && l + (h - l) / s * s <= le->size - 4) {
    // Left is short: separator and right's first k slots go left.
    const int32_t k = (h - l) / s - 1;
    // With s 10, l 20 and r 100, m is 15, h is 60 and k is 3: the separator and three slots go
    // left, right's fourth slot becomes the separator, and both sides end at 60 bytes.
    std::memcpy(ln + 4 + l, sepBytes, s);
    std::memcpy(ln + 4 + l + s, rn + 4, static_cast<size_t>(k) * s);
    char* newSep = rn + 4 + k * s;
    // The new separator's child holds keys between left's last entry and that separator, so it
    // becomes left's last child.
    if (!leaf) setNodeHeader(ln, readChild(newSep));
    std::memcpy(sep + 4, newSep + (leaf ? 0 : 4), entryBytes);
    std::memmove(rn + 4, rn + 4 + (k + 1) * s, r - (k + 1) * s);
    le->used += (k + 1) * s;
    re->used -= (k + 1) * s;
  } else if (h - r >= m && r + (h - r) / s * s <= re->size - 4) {
    // Right is short: left's last k - 1 slots and the separator go right.
    const int32_t k = (h - r) / s;
    // The mirror case: with s 10, l 100 and r 20, k is 4. Right's slots move up by four, the
    // separator fills slot 3, left's slots 7 to 9 fill slots 0 to 2, and left's slot 6 becomes the
    // separator.
    const int32_t nl = l / s;
    std::memmove(rn + 4 + k * s, rn + 4, r);
    std::memcpy(rn + 4 + (k - 1) * s, sepBytes, s);
    std::memcpy(rn + 4, ln + 4 + (nl - k + 1) * s, static_cast<size_t>(k - 1) * s);
    char* newSep = ln + 4 + (nl - k) * s;
    if (!leaf) setNodeHeader(ln, readChild(newSep));
    std::memcpy(sep + 4, newSep + (leaf ? 0 : 4), entryBytes);
    le->used -= k * s;
    re->used += k * s;
  } else {
    return 0;
  }
  le->dirty = 1;
  re->dirty = 1;
  pe->dirty = 1;
  // Entries have changed pages, so the position noted by btreeDeleteNode no longer holds.
  work.result = {-1, 0};
  return 0;
}

// Recursive deletion. Find mode removes the probe; take-largest mode removes
// the largest entry of the subtree into the entry at (targetPage, targetKey).
int btreeDeleteNode(BTreeIndex* index, int32_t page, int32_t parent, int32_t parentSlot, bool takeLargest,
                    int32_t targetPage, int32_t targetKey, int depth) {
  if (depth >= kMaxDepth) return BTREE_STS_BAD_ARGUMENT;
  const BTreePageStore* store = work.store;
  const int32_t entryBytes = work.entrySize;
  PageTableEntry* e;
  if (int st = store->getPage(page, &e)) return st;
  char* node = e->address;
  e->dirty = 1;
  // Set again on each level going down. While the recursion returns, btreeRebalance may clear it,
  // and the levels above then stay untouched.
  work.rebalance = true;
  const bool leaf = isLeaf(node);
  const int32_t s = slotSize(leaf);
  const int32_t n = entryCount(e, leaf);
  if (!takeLargest) {
    bool equal;
    const int32_t hi = nodeSearch(node, n, leaf, work.probe, &equal);
    if (equal && leaf) {
      char* at = keyAt(node, hi, true);
      std::memmove(at, at + entryBytes, static_cast<size_t>(n - hi - 1) * entryBytes);
      e->used -= entryBytes;
      // The position moves to the entry that closed the gap, or to the new last entry if the last
      // one was removed.
      if (hi < n - 1)
        work.result = {page, keyOffset(hi, true)};
      else if (n > 1)
        work.result = {page, keyOffset(hi - 1, true)};
      else
        work.result = {-1, 0};
    } else if (equal) {
      // Replace the entry by its in-order predecessor.
      const int32_t child = readChild(node + slotOffset(hi, false));
      // The recursion overwrites key and data at this offset and leaves the slot's child reference
      // alone.
      if (int st = btreeDeleteNode(index, child, page, hi * s, true, page, keyOffset(hi, false), depth + 1)) return st;
      work.result = {-1, 0};
    } else if (leaf) {
      work.rebalance = false;
      return BTREE_STS_NO_RECORD;
    } else {
      if (int st = btreeDeleteNode(index, childAt(node, hi, n), page, hi * s, false, -1, 0, depth + 1)) return st;
    }
  } else if (leaf) {
    if (n == 0) return BTREE_STS_BAD_ARGUMENT;
    PageTableEntry* te;
    if (int st = store->getPage(targetPage, &te)) return st;
    // The copy is made before the recursion returns, because the rebalancing on the way back can
    // move the target's slot.
    std::memcpy(te->address + targetKey, keyAt(node, n - 1, true), entryBytes);
    te->dirty = 1;
    if (int st = store->getPage(page, &e)) return st;
    e->used -= entryBytes;
  } else {
    // The header names the child with the largest keys, and n * s designates that child for
    // btreeRebalance.
    if (int st = btreeDeleteNode(index, nodeHeader(node), page, n * s, true, targetPage, targetKey, depth + 1))
      return st;
  }
  if (!work.rebalance) return 0;
  if (parent == -1) {
    work.rebalance = false;
    return 0;
  }
  return btreeRebalance(index, parent, parentSlot);
}

}  // namespace
}  // namespace btree_work

int bTreeInsert(BTreeIndex* index, const void* key, const void* data) {
  using namespace btree_work;
  if (int st = selectIndex(index, true)) return st;
  if (!key) return BTREE_STS_BAD_ARGUMENT;
  btreeFillSlot(key, data);
  work.append = false;
  const bool newRoot = index->rootPage == -1;
  if (newRoot)
    if (int st = btreeCreateRoot(index)) return st;
  // Two inserts in a row must have hit the leaf of their predecessor. The first insert into a leaf
  // sets the counter to 0, the next two bring it to 2, and the fourth tries the fast way. A root
  // page goes through the normal search.
  if (index->runCounter > 1 && index->lastInsertPage != -1 && index->lastInsertPage != index->rootPage) {
    bool applied;
    if (int st = btreeFastInsert(index, &applied)) return st;
    if (applied) {
      btreeFinishInsert(index);
      return 0;
    }
  }
  const int st = btreeNodeInsert(index);
  if (st == 0) {
    if (work.recordedLeaf && work.result.page == index->lastInsertPage)
      ++index->runCounter;
    else
      index->runCounter = 0;
  }
  if (st == 0 || st == BTREE_STS_DUPLICATE)
    btreeFinishInsert(index);
  else if (newRoot)
    btreeDropNewRoot(index);
  return st;
}

// While the rightmost leaf has room no keys are compared, so the caller must pass a key above all
// present ones. A full leaf leads to the search and split of btreeNodeInsert.
int bTreeAppend(BTreeIndex* index, const void* key, const void* data) {
  using namespace btree_work;
  if (int st = selectIndex(index, true)) return st;
  if (!key) return BTREE_STS_BAD_ARGUMENT;
  const bool newRoot = index->rootPage == -1;
  PageTableEntry* e;
  if (!newRoot) {
    // Room in the rightmost leaf: the entry goes straight to its end.
    if (int st = work.store->getPage(index->rightmostLeaf, &e)) return st;
    if (!isLeaf(e->address)) return BTREE_STS_BAD_ARGUMENT;
    if (e->size - e->used >= work.entrySize) {
      work.append = true;
      char* at = e->address + e->used;
      std::memcpy(at, key, static_cast<size_t>(work.keyLength));
      const auto dataLength = static_cast<size_t>(work.entrySize - work.keyLength);
      if (data)
        std::memcpy(at + work.keyLength, data, dataLength);
      else
        std::memset(at + work.keyLength, 0, dataLength);
      // btreeFillSlot has not run on this path, so the flag is cleared here for btreeRecord to
      // take the position. used is still the offset of the new key, 40 behind three entries of 12
      // bytes, and is raised afterwards.
      work.recorded = false;
      btreeRecord(index->rightmostLeaf, e->used, true);
      e->used += work.entrySize;
      e->dirty = 1;
      ++index->runCounter;
      btreeFinishInsert(index);
      return 0;
    }
  }
  btreeFillSlot(key, data);
  if (newRoot)
    if (int st = btreeCreateRoot(index)) return st;
  work.append = true;
  if (int st = work.store->getPage(index->rightmostLeaf, &e)) return st;
  if (!isLeaf(e->address)) return BTREE_STS_BAD_ARGUMENT;
  int st = 0;
  if (e->size - e->used >= work.entrySize) {
    std::memcpy(e->address + e->used, work.slot.data() + 4, work.entrySize);
    btreeRecord(index->rightmostLeaf, e->used, true);
    e->used += work.entrySize;
    e->dirty = 1;
    ++index->runCounter;
  } else {
    st = btreeNodeInsert(index);
    if (st == 0) index->runCounter = 0;
  }
  if (st == 0 || st == BTREE_STS_DUPLICATE)
    btreeFinishInsert(index);
  else if (newRoot)
    btreeDropNewRoot(index);
  return st;
}

int bTreeDelete(BTreeIndex* index, const void* key) {
  using namespace btree_work;
  if (int st = selectIndex(index, true)) return st;
  if (!key) return BTREE_STS_BAD_ARGUMENT;
  if (index->rootPage == -1) return BTREE_STS_NO_RECORD;
  work.probe = key;
  const size_t slotBytes = static_cast<size_t>(work.entrySize) + 4;
  // btreeRebalance builds the separator in median, and btreeFillSlot, which sizes it for inserts,
  // does not run for a deletion.
  if (work.median.size() < slotBytes) work.median.resize(slotBytes);
  int32_t start = index->rootPage;
  bool removed = false;
  if (index->cursorPage != -1) {
    PageTableEntry* e;
    if (int st = work.store->getPage(index->cursorPage, &e)) return st;
    char* node = e->address;
    // The shortcut needs a leaf with more than two entries. At least two remain after the removal,
    // so the leaf cannot run empty although it is not rebalanced.
    const int32_t n = isLeaf(node) ? entryCount(e, true) : 0;
    const int32_t i = n > 2 ? cursorEntryIndex(index->cursorKeyOffset, n) : -1;
    if (i >= 0) {
      int32_t hit = -1;
      switch (probeCursorLeaf(node, n, i, key, &hit)) {
        case LeafProbe::Hit: {
          char* at = keyAt(node, hit, true);
          std::memmove(at, at + work.entrySize, static_cast<size_t>(n - hit - 1) * work.entrySize);
          e->used -= work.entrySize;
          e->dirty = 1;
          index->cursorKeyOffset = keyOffset(hit < n - 1 ? hit : hit - 1, true);
          removed = true;
          break;
        }
        case LeafProbe::Absent:
          return BTREE_STS_NO_RECORD;
        case LeafProbe::SearchLeaf:
          start = index->cursorPage;  // a subtree without parent: no rebalancing
          break;
        case LeafProbe::SearchRoot:
          break;
      }
    }
  }
  if (!removed) {
    work.result = {-1, 0};
    if (int st = btreeDeleteNode(index, start, -1, 0, false, -1, 0, 0)) return st;
    setPosition(index, work.result);
  }
  // A removal shifts offsets and may free pages, so the old insert place must not reach
  // btreeFastInsert.
  index->lastInsertPage = -1;
  index->runCounter = 0;
  PageTableEntry* e;
  if (int st = work.store->getPage(index->rootPage, &e)) return st;
  // An empty index owns no page; rootPage -1 makes the next insert create a root. The cursor goes
  // too, as it may name the freed page.
  if (isLeaf(e->address) && e->used <= 4) {
    const int32_t root = index->rootPage;
    index->rootPage = -1;
    index->rightmostLeaf = -1;
    index->cursorPage = -1;
    return work.store->freePage(root);
  }
  return 0;
}
