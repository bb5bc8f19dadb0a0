/*
 * Maps fixed-length keys to one pointer-sized word per entry, held in several B-trees that are
 * addressed by index number. The word travels through a buffer of dataLength_ bytes and is copied
 * in and out bytewise, so the trees never interpret it. Operations that change a tree also adjust
 * its fEntityCount, which dump later checks against a real walk. Traversals share a stack of
 * cursors: first claims or pushes one, next advances the top one, and reaching the end or calling
 * endTraversal gives it back.
 */
#include "db/omtree/omtree.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "db/util/btree/bTree.h"
#include "utilities/memory/mem.h"

// One level of the traversal stack. The bottom cursor lives as long as its tree object, and
// cursors above it exist only while nested traversals run.
struct OmTreeCursor {
  OmTreeCursor* previous;
  int state;  // -1 in use, 0 free
  BTreePosition position;
};

namespace {

void* omAlloc(std::size_t size) { return MemAlloc(MEM_APPL_UTILS, static_cast<unsigned>(size), "OM_Tree", __LINE__); }
void omFree(void* block) {
  if (block) MemFree(MEM_APPL_UTILS, block, "OM_Tree", __LINE__);
}

OmTreeCursor* newCursor(OmTreeCursor* previous) {
  auto* c = static_cast<OmTreeCursor*>(omAlloc(sizeof(OmTreeCursor)));
  if (c) {
    c->previous = previous;
    c->state = 0;
    c->position = {-1, 0};
  }
  return c;
}

struct Entry {
  std::vector<unsigned char> key;
  void* data;
};

}  // namespace

// Copying the bytes allows keys at any alignment. Comparing instead of subtracting avoids
// overflow: for 2000000000 against -2000000000 the difference does not fit an int, yet the result
// here is 1.
int OmTreeCompareInt(const void* probe, const void* stored) {
  int a, b;
  std::memcpy(&a, probe, sizeof a);
  std::memcpy(&b, stored, sizeof b);
  return (a > b) - (a < b);
}

// omAlloc reports failure as null, while a throwing operator new must not return null, hence the
// bad_alloc. Blocks go back through omFree, which names the same memory application.
void* OM_Tree::operator new(std::size_t size) {
  void* p = omAlloc(size);
  if (!p) throw std::bad_alloc();
  return p;
}
void OM_Tree::operator delete(void* block) { omFree(block); }

// Shared by all constructors. The settings and nIndexes_ must be in place before the loop, because
// addIndex reads them. With 8-byte pointers a requested data length of 4 becomes 8.
void OM_Tree::init(int keyLength, int dataLength, int count, Compare compare) {
  for (int i = 0; i < MAX_INDEXES; ++i) {
    indexes_[i] = nullptr;
    fEntityCount[i] = 0;
  }
  keyLength_ = keyLength;
  // The data is the object: room for a pointer at least.
  dataLength_ = dataLength < static_cast<int>(sizeof(void*)) ? static_cast<int>(sizeof(void*)) : dataLength;
  compare_ = compare ? compare : OmTreeCompareInt;
  nIndexes_ = 0;
  cursors_ = newCursor(nullptr);
  if (count > MAX_INDEXES) count = MAX_INDEXES;
  for (int i = 0; i < count; ++i) addIndex();
}

OM_Tree::OM_Tree() { init(4, 4, 1, nullptr); }
OM_Tree::OM_Tree(int keyLength, int dataLength) { init(keyLength, dataLength, 1, nullptr); }
OM_Tree::OM_Tree(int count) { init(4, 4, count, nullptr); }
OM_Tree::OM_Tree(int keyLength, int count, Compare compare, int* status) {
  init(keyLength, 4, count, compare);
  if (status) *status = 0;
}

OM_Tree::~OM_Tree() {
  while (cursors_) {
    OmTreeCursor* c = cursors_;
    cursors_ = c->previous;
    omFree(c);
  }
  for (int i = 0; i < nIndexes_; ++i) {
    if (indexes_[i]) bTree_destroy(indexes_[i]);
    indexes_[i] = nullptr;
  }
  nIndexes_ = 0;
}

// A tree that cannot be built still takes its number, with a null slot. Later calls on that number
// then behave as for an index that does not exist.
int OM_Tree::addIndex() {
  if (nIndexes_ >= MAX_INDEXES) return 0;
  bTree* tree = nullptr;
  if (bTree_ctor(&tree, keyLength_, dataLength_, compare_) != 0) tree = nullptr;
  indexes_[nIndexes_] = tree;
  fEntityCount[nIndexes_] = 0;
  return nIndexes_++;
}

// The new settings stay in force for later indexes too. Trees built earlier keep the comparison
// they were constructed with.
int OM_Tree::addIndex(int keyLength, Compare compare) {
  if (nIndexes_ >= MAX_INDEXES) return 0;
  keyLength_ = keyLength;
  compare_ = compare ? compare : OmTreeCompareInt;
  return addIndex();
}

// Range check for the methods that take an index number; null covers both a bad number and a tree
// that failed to build.
bTree* OM_Tree::slot(int index) const { return index >= 0 && index < nIndexes_ ? indexes_[index] : nullptr; }

void OM_Tree::clear(int index) {
  if (bTree* t = slot(index)) {
    bTree_clear(t);
    fEntityCount[index] = 0;
  }
}

// The counts must move together with their trees, or each would describe the other index.
void OM_Tree::swapIndexes(int i, int j) {
  if (i < 0 || j < 0 || i >= nIndexes_ || j >= nIndexes_) return;
  std::swap(indexes_[i], indexes_[j]);
  std::swap(fEntityCount[i], fEntityCount[j]);
}

// Entries are gathered from the source first, and the target is changed only after that walk. Only
// successful insertions raise the count: copying keys 1, 2 and 3 into an index that holds just 2
// takes its count from 1 to 3.
void OM_Tree::copyIndex(int from, int to) {
  bTree* source = slot(from);
  bTree* target = slot(to);
  if (!source || !target || from == to || fEntityCount[from] == 0) return;
  std::vector<Entry> entries;
  BTreeWalk walk;
  if (bTree_walkStart(source, &walk) == 0) {
    void* key = nullptr;
    void* data = nullptr;
    while (bTree_walkNext(&walk, &key, &data) == 0) {
      void* object = nullptr;
      std::memcpy(&object, data, sizeof object);
      const auto* k = static_cast<const unsigned char*>(key);
      entries.push_back({std::vector<unsigned char>(k, k + keyLength_), object});
    }
  }
  std::vector<unsigned char> stored(dataLength_, 0);
  for (const Entry& e : entries) {
    std::memcpy(stored.data(), &e.data, sizeof e.data);
    if (bTree_insert(target, e.key.data(), stored.data()) == 0) ++fEntityCount[to];
  }
}

void OM_Tree::moveIndex(int from, int to) {
  if (!slot(from) || !slot(to) || from == to || fEntityCount[from] == 0) return;
  copyIndex(from, to);
  clear(from);
}

// When the key already exists in the target, the data there stays and the source entry is still
// removed, as moveIndex does for whole indexes.
void OM_Tree::moveEntry(int from, int to, int key) {
  void* data = find(from, key);
  if (!data || !slot(to)) return;
  insert(to, data, key);
  remove(from, key);
}

// Null stands both for an absent key and for a stored value of 0, so callers cannot tell these
// apart.
void* OM_Tree::find(int index, const void* key) {
  bTree* t = slot(index);
  if (!t) return nullptr;
  std::vector<unsigned char> stored(dataLength_, 0);
  if (bTree_fetch(t, key, stored.data()) != 0) return nullptr;
  void* object = nullptr;
  std::memcpy(&object, stored.data(), sizeof object);
  return object;
}
// Passes the address of an int, so it suits indexes with 4-byte integer keys; other keys need the
// pointer overload.
void* OM_Tree::find(int index, int key) { return find(index, static_cast<const void*>(&key)); }

// The caller detects a duplicate by comparing the result with what it passed: if key 7 holds A,
// inserting B returns A and leaves the count alone.
void* OM_Tree::insert(int index, void* data, const void* key) {
  bTree* t = slot(index);
  if (!t) return nullptr;
  std::vector<unsigned char> stored(dataLength_, 0);
  std::memcpy(stored.data(), &data, sizeof data);
  const int status = bTree_insert(t, key, stored.data());
  if (status == 0) {
    ++fEntityCount[index];
    return data;
  }
  if (status == BTREE_STS_DUPLICATE) return find(index, key);
  return nullptr;
}
void* OM_Tree::insert(int index, void* data, int key) { return insert(index, data, static_cast<const void*>(&key)); }

int OM_Tree::remove(int index, const void* key) {
  bTree* t = slot(index);
  if (!t || bTree_delete(t, key) != 0) return 1;
  --fEntityCount[index];
  return 0;
}
int OM_Tree::remove(int index, int key) { return remove(index, static_cast<const void*>(&key)); }

// The bottom cursor is only marked free, so an outermost traversal can start without allocating.
// Nested cursors are released, which makes the enclosing traversal current again.
void OM_Tree::popCursor() {
  if (!cursors_) return;
  if (cursors_->previous) {
    OmTreeCursor* c = cursors_;
    cursors_ = c->previous;
    omFree(c);
  } else {
    cursors_->state = 0;
  }
}

void* OM_Tree::first(int index, void* keyOut) {
  bTree* t = slot(index);
  if (!t || !cursors_) return nullptr;
  // A top cursor in use belongs to an outer traversal, so a new one is pushed to preserve that
  // traversal's position.
  if (cursors_->state == -1) {
    OmTreeCursor* c = newCursor(cursors_);
    if (!c) return nullptr;
    cursors_ = c;
  }
  std::vector<unsigned char> stored(dataLength_, 0);
  if (bTree_first(t, keyOut, stored.data()) != 0) {
    popCursor();
    return nullptr;
  }
  cursors_->state = -1;
  // Saves the position that bTree_first left in the tree. Since next works from this private copy,
  // nested traversals of the same index do not disturb each other.
  cursors_->position = {t->cursorPage, t->cursorKeyOffset};
  void* object = nullptr;
  std::memcpy(&object, stored.data(), sizeof object);
  return object;
}

// The cursor does not record its index, so pass the same number as to first. Reaching the end pops
// the cursor, and an outer loop can then go on.
void* OM_Tree::next(int index, void* keyOut) {
  bTree* t = slot(index);
  if (!t || !cursors_ || cursors_->state != -1) return nullptr;
  std::vector<unsigned char> stored(dataLength_, 0);
  if (bTree_next(t, &cursors_->position, keyOut, stored.data()) != 0) {
    popCursor();
    return nullptr;
  }
  void* object = nullptr;
  std::memcpy(&object, stored.data(), sizeof object);
  return object;
}

// For leaving a loop early. After next has reported the end the cursor is already gone, and a call
// here would end the enclosing traversal instead.
void OM_Tree::endTraversal() {
  if (cursors_ && cursors_->state == -1) popCursor();
}

// The routine may run a traversal of its own, but must finish or end it before returning, because
// next continues with the top cursor.
int OM_Tree::forEach(void (*routine)(void* data), const char* heading) {
  int count = 0;
  for (void* data = first(0); data; data = next(0)) {
    if (count == 0 && heading && *heading) std::printf("%s\n", heading);
    if (routine) routine(data);
    ++count;
  }
  return count;
}

void OM_Tree::dump(void (*routine)(int index, const void* key, void* data), const char* heading) {
  bool anyEntries = false;
  for (int i = 0; i < nIndexes_; ++i) {
    bTree* t = indexes_[i];
    if (!t) continue;
    int visited = 0;
    // A local walk leaves the cursor stack alone, so dumping does not affect traversals in
    // progress.
    BTreeWalk walk;
    if (bTree_walkStart(t, &walk) == 0) {
      void* key = nullptr;
      void* data = nullptr;
      while (bTree_walkNext(&walk, &key, &data) == 0) {
        if (visited == 0 && heading && *heading) std::printf("%s\n", heading);
        void* object = nullptr;
        std::memcpy(&object, data, sizeof object);
        if (routine) routine(i, key, object);
        ++visited;
      }
    }
    if (visited != fEntityCount[i]) std::printf("   WARNING: Key count does not match count in fEntityCount array.\n");
    if (visited > 0) {
      std::printf("   ... Index %d - Key count: %d\n", i, visited);
      anyEntries = true;
    }
  }
  if (anyEntries) std::printf("\n");
}
