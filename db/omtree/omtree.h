// OM_Tree: objects (pointers or integer values) indexed under integer keys in
// up to 16 B-tree indexes, with a count of the entries of each index.
// Traversals may nest, last in first out: an inner traversal ends before the
// outer one goes on.
#pragma once

#include <cstddef>

class bTree;
struct OmTreeCursor;

class OM_Tree {
 public:
  typedef int (*Compare)(const void* probe, const void* stored);
  enum { MAX_INDEXES = 16 };

  OM_Tree();  // one index, 4-byte integer keys
  OM_Tree(int keyLength, int dataLength);
  explicit OM_Tree(int count);  // count indexes (at most 16)
  OM_Tree(int keyLength, int count, Compare compare, int* status);
  ~OM_Tree();
  OM_Tree(const OM_Tree&) = delete;
  OM_Tree& operator=(const OM_Tree&) = delete;

  static void* operator new(std::size_t size);
  static void operator delete(void* block);

  // Creates the next index with the settings for new indexes (optionally
  // replacing them first); its number, or 0 when 16 exist already.
  int addIndex();
  int addIndex(int keyLength, Compare compare);
  int indexCount() const { return nIndexes_; }

  void clear(int index);
  void swapIndexes(int i, int j);
  // Inserts every entry of from into to (a key present in to keeps its data
  // there); moveIndex then empties from.
  void moveIndex(int from, int to);
  void copyIndex(int from, int to);
  // Moves the entry of key from one index to the other when its data is not 0.
  void moveEntry(int from, int to, int key);

  // The data under key, or 0.
  void* find(int index, int key);
  void* find(int index, const void* key);
  // Stores data under key: data; the data already stored when the key
  // exists (nothing changes); 0 on another failure.
  void* insert(int index, void* data, int key);
  void* insert(int index, void* data, const void* key);
  // 0 when removed, 1 when the key is absent.
  int remove(int index, int key);
  int remove(int index, const void* key);
  int remove(int key) { return remove(0, key); }

  // Traversal in key order (index 0 when none is given); 0 at the end.
  // keyOut, when given, receives the key.
  void* first(int index = 0, void* keyOut = nullptr);
  void* next(int index = 0, void* keyOut = nullptr);
  void endTraversal();

  // Calls routine with each entry's data of index 0, after printing heading
  // (when not empty) before the first; the number of entries.
  int forEach(void (*routine)(void* data), const char* heading);
  // For every index in use, routine(index, key, data) per entry in key order,
  // with the counts checked against fEntityCount.
  void dump(void (*routine)(int index, const void* key, void* data), const char* heading);

  int fEntityCount[MAX_INDEXES];

 private:
  bTree* slot(int index) const;
  void init(int keyLength, int dataLength, int count, Compare compare);
  void popCursor();

  bTree* indexes_[MAX_INDEXES];
  OmTreeCursor* cursors_;
  int keyLength_;
  int dataLength_;
  int nIndexes_;
  Compare compare_;
};

// The integer comparison of new indexes: the sign of probe - stored.
int OmTreeCompareInt(const void* probe, const void* stored);
