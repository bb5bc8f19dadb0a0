// Working state and node helpers shared by the lookup and update halves of
// the B-tree engine. Internal to db/util/btree.
//
// Node format: bytes 0-3 hold the header word in host order (-1 in a leaf,
// the rightmost child's page in an internal node). A leaf holds n entries of
// E bytes from byte 4; an internal node holds n slots of E + 4 bytes, each a
// child reference (most significant byte first) followed by the entry. The
// child of slot i holds the keys between entries i-1 and i.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "db/util/btree/bTreeEngine.h"

namespace btree_work {

// Deepest tree any operation descends; deeper means a damaged index.
constexpr int kMaxDepth = 64;

struct Work {
  const BTreePageStore* store = nullptr;
  BTreeCompare compare = nullptr;
  int32_t keyLength = 0;
  int32_t entrySize = 0;
  const void* probe = nullptr;
  BTreePosition result{-1, 0};
  // Updates.
  bool append = false;     // splits keep capacity - 1 slots on the left
  bool rebalance = false;  // deletion: the node still wants rebalancing
  bool recorded = false;   // the caller's entry has been placed
  bool recordedLeaf = false;
  std::vector<unsigned char> slot;    // insert slot: child reference, key, data
  std::vector<unsigned char> median;  // one slot, used by splits and rebalancing
  std::vector<unsigned char> probeCopy;
};

extern Work work;

// Loads the working state for an index. needCompare: the call compares keys.
int selectIndex(BTreeIndex* index, bool needCompare);
const BTreePageStore* storeOf(int32_t selector);

// Writes the position into the index's cursor and the store's current position.
void setPosition(BTreeIndex* index, BTreePosition pos);

// Searches from page by mode (see bTreeSearch): the result's position and
// the entry of its page (when resultEntry is not null).
int searchFrom(int32_t page, int mode, const void* key, BTreePosition* result, PageTableEntry** resultEntry);

enum class LeafProbe { Hit, Absent, SearchLeaf, SearchRoot };
// Compares the probe with the cursor's entry i of a leaf, its neighbour toward
// the probe and the leaf's end in that direction; *hit is set for Hit.
LeafProbe probeCursorLeaf(const char* node, int32_t n, int32_t i, const void* key, int32_t* hit);

// Cursor entry index inside a leaf of n entries, or -1 when outside.
inline int32_t cursorEntryIndex(int32_t keyOffset, int32_t n) {
  const int32_t e = work.entrySize;
  if (keyOffset < 4 || (keyOffset - 4) % e != 0) return -1;
  int32_t i = (keyOffset - 4) / e;
  return i < n ? i : -1;
}

inline int32_t nodeHeader(const char* node) {
  int32_t v;
  std::memcpy(&v, node, 4);
  return v;
}
inline void setNodeHeader(char* node, int32_t v) { std::memcpy(node, &v, 4); }
inline bool isLeaf(const char* node) { return nodeHeader(node) == -1; }

inline int32_t readChild(const void* slot) {
  const unsigned char* p = static_cast<const unsigned char*>(slot);
  return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]));
}
inline void writeChild(void* slot, int32_t page) {
  unsigned char* p = static_cast<unsigned char*>(slot);
  uint32_t v = static_cast<uint32_t>(page);
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

inline int32_t slotSize(bool leaf) { return leaf ? work.entrySize : work.entrySize + 4; }
inline int32_t entryCount(const PageTableEntry* e, bool leaf) {
  return e->used < 4 ? 0 : (e->used - 4) / slotSize(leaf);
}
inline int32_t capacityEntries(const PageTableEntry* e, bool leaf) {
  return e->size < 4 ? 0 : (e->size - 4) / slotSize(leaf);
}
// Byte offset of slot i (leaf: entry i).
inline int32_t slotOffset(int32_t i, bool leaf) { return 4 + i * slotSize(leaf); }
// Byte offset of the key of entry i.
inline int32_t keyOffset(int32_t i, bool leaf) { return slotOffset(i, leaf) + (leaf ? 0 : 4); }
inline char* keyAt(char* node, int32_t i, bool leaf) { return node + keyOffset(i, leaf); }
// Child page below slot i, the header's child for i == n.
inline int32_t childAt(const char* node, int32_t i, int32_t n) {
  return i < n ? readChild(node + slotOffset(i, false)) : nodeHeader(node);
}

// Binary search of a node: the first entry that does not sort below the
// probe; *equal tells whether it equals the probe.
inline int32_t nodeSearch(char* node, int32_t n, bool leaf, const void* probe, bool* equal) {
  int32_t lo = -1, hi = n;
  bool eq = false;
  while (hi - lo > 1) {
    int32_t mid = (lo + hi) >> 1;
    int c = work.compare(probe, keyAt(node, mid, leaf));
    if (c > 0) {
      lo = mid;
    } else {
      hi = mid;
      eq = (c == 0);
    }
  }
  *equal = eq;
  return hi;
}

}  // namespace btree_work
