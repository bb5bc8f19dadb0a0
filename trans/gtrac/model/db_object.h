// Base of every neutral-model object and its id-sorted store.
//
// A store keeps its objects in a sorted main array and a small sorted
// insertion cache that is merged into the main array when it fills. It never
// deletes the objects it holds.
//
// An entry is the object's pointer, or, for a store of objects whose class says
// kStoreByBlockNumber, 4 bytes: the number of the object's block in the model's
// block arena, or the place of an object made elsewhere in a table of the store.
// Such a store keeps its main array as runs of rising block numbers (objects made
// and stored one after the other), each chunk of it falling back to an array when
// its numbers leave their step. A change inside the array beyond a few chunks from
// its end, or a sort that moves entries, gives the store a plain array from then
// on, until it is emptied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <type_traits>
#include <vector>

#include "trans/gtrac/model/run_chunked.h"

// DbObject has no virtual member: nodes and elements, millions of them, carry no table pointer. A
// class whose objects are deleted or cast through a pointer to its base declares its own virtual
// destructor.
class DbObject {
 public:
  explicit DbObject(int id);
  DbObject(const DbObject& other);
  DbObject& operator=(const DbObject& other);
  ~DbObject();

  int id() const { return id_; }
  // Changes the id; the alternative and external numbers keep their values.
  void setId(int newId);
  int altID() const { return number(kAltNumber); }
  void setAltID(int altId) { setNumber(kAltNumber, altId); }
  bool incomplete() const { return (bits_ & kIncomplete) != 0; }
  void setIncomplete(bool flag = true) {
    bits_ = static_cast<std::uint8_t>(flag ? (bits_ | kIncomplete) : (bits_ & ~kIncomplete));
  }

  int idAsKey() const { return id_; }
  static bool sameId(const DbObject& a, const DbObject& b) { return a.id_ == b.id_; }
  bool operator==(const DbObject& o) const { return id_ == o.id_; }

 protected:
  // Three bits of a derived class's own: 0 in a new object; a copy or an assignment leaves them to
  // the derived class.
  static constexpr unsigned kClassBitsMax = 0x07;
  unsigned classBits() const { return static_cast<unsigned>(bits_ >> kClassShift); }
  void setClassBits(unsigned v) {
    bits_ = static_cast<std::uint8_t>((bits_ & ~kClassMask) | ((v << kClassShift) & kClassMask));
  }
  // The object's number outside the analysis, for the classes that have one (0 when not given).
  int externalNumberValue() const { return number(kExternalNumber); }
  void setExternalNumberValue(int n) { setNumber(kExternalNumber, n); }

 private:
  // The alternative and the external number: most objects hold one equal to their id or 0, kept
  // as two bits each; any other value is kept in a model-wide table beside the object.
  enum NumberKind : unsigned { kAltNumber = 0, kExternalNumber = 1 };
  static constexpr std::uint8_t kIncomplete = 0x01;
  static constexpr unsigned kClassShift = 5;
  static constexpr std::uint8_t kClassMask = kClassBitsMax << kClassShift;
  static constexpr std::uint8_t numberIsId(NumberKind k) { return static_cast<std::uint8_t>(0x02u << (2 * k)); }
  static constexpr std::uint8_t numberAside(NumberKind k) { return static_cast<std::uint8_t>(0x04u << (2 * k)); }

  int number(NumberKind k) const {
    if (bits_ & numberIsId(k)) return id_;
    return (bits_ & numberAside(k)) ? asideNumber(k) : 0;
  }
  void setNumber(NumberKind k, int value);
  int asideNumber(NumberKind k) const;
  void dropAsideNumbers();

  int id_;
  // Derived classes place their first small members in the room after this byte.
  std::uint8_t bits_ = kIncomplete;
};

// Debug printer: the class line, id and incomplete flag, indented.
std::ostream& operator<<(std::ostream& os, const DbObject& o);

class DbObjectStoreBase {
 public:
  explicit DbObjectStoreBase(int capacity, bool blockEntries = false);
  DbObjectStoreBase(const DbObjectStoreBase& other);
  DbObjectStoreBase& operator=(const DbObjectStoreBase& other);
  virtual ~DbObjectStoreBase();

  void insert(DbObject* x);
  // Adds x only when its id is above maxId(): 0 when added, 1 when refused.
  int append(DbObject* x);
  void remove(DbObject* x);
  DbObject* find(int id) const;
  bool contains(int id) const { return find(id) != nullptr; }
  int indexOf(int id) const;
  int entries() const { return count_ + cacheCount_; }
  int maxId() const;
  void flush();
  void resize(int n);

  int capacity() const { return capacity_; }
  int cacheCapacity() const { return cacheCapacity_; }
  // Bytes of one entry of the arrays: 4 for block numbers, else a pointer's.
  int entryBytes() const { return blocks_ ? 4 : static_cast<int>(sizeof(DbObject*)); }
  // Bytes the main array holds on the heap.
  std::size_t mainBytes() const;

  static int cacheCapacityFor(int capacity);
  // Room added when a full store takes one more object.
  static int growthStep(int capacity);

 protected:
  DbObject* baseAt(int i);
  DbObject* baseFindRun(int id, int& count, int& position);
  void baseSort();
  // The i-th object of the main array, 0 <= i < its count.
  DbObject* mainAt(int i) const {
    if (!blocks_) return static_cast<DbObject* const*>(main_)[i];
    return blockEntry(main_ ? static_cast<const std::uint32_t*>(main_)[i] : runs_.get(static_cast<std::uint32_t>(i)));
  }

 private:
  struct SearchResult {
    bool found;
    int slot;
  };
  struct Outside;
  // Block-entry stores whose main array is kept as runs.
  using Runs = GTraC::RunChunked<10>;
  // The main array's entries are held in runs_ instead of main_.
  bool inRuns() const { return blocks_ && !main_; }
  DbObject* cacheAt(int i) const {
    return blocks_ ? blockEntry(static_cast<const std::uint32_t*>(cache_)[i])
                   : static_cast<DbObject* const*>(cache_)[i];
  }
  DbObject* blockEntry(std::uint32_t e) const;
  // Writes x's entry at place i of the cache.
  void put(int i, DbObject* x);
  // The entry at place i of the main array is gone from the store.
  void dropEntry(int i);
  char* place(void* arr, int i) const {
    return static_cast<char*>(arr) + static_cast<std::ptrdiff_t>(i) * entryBytes();
  }
  SearchResult search(bool inMain, int first, int last, int id) const;
  // The search over entries 'at' gives by place.
  template <class At>
  SearchResult searchBy(const At& at, int first, int last, int id) const;
  void mergeCache();
  // Merges the cache into the runs; false when that would rebuild more than a few chunks.
  bool mergeCacheInRuns();
  // Gives the main array of a store in runs its plain array.
  void leaveRuns();
  void release();
  void copyFrom(const DbObjectStoreBase& other);

  void* main_ = nullptr;  // null while a block-entry store keeps its entries in runs_
  Runs runs_;
  int count_ = 0;
  int capacity_ = 0;
  void* cache_ = nullptr;
  int cacheCount_ = 0;
  int cacheCapacity_ = 0;
  bool blocks_ = false;
  Outside* outside_ = nullptr;  // block entries: the objects outside the arena

  template <class T>
  friend class DbObjectStoreIterator;
};

template <class T>
class DbObjectStore : public DbObjectStoreBase {
 public:
  explicit DbObjectStore(int capacity = 64) : DbObjectStoreBase(capacity, byBlockNumber()) {}
  DbObjectStore(const DbObjectStore&) = default;
  DbObjectStore& operator=(const DbObjectStore&) = default;

  // A new placeholder T with the given id.
  virtual T* newObject(int id) {
    if constexpr (std::is_constructible_v<T, int>)
      return new T(id);
    else
      return nullptr;
  }

  void insert(T* x) { DbObjectStoreBase::insert(x); }
  int append(T* x) { return DbObjectStoreBase::append(x); }
  void remove(T* x) { DbObjectStoreBase::remove(x); }
  T* find(int id) const { return static_cast<T*>(DbObjectStoreBase::find(id)); }
  T* findOrCreate(int id) {
    if (T* t = find(id)) return t;
    T* t = newObject(id);
    if (t) insert(t);
    return t;
  }
  T* findRun(int id, int& count, int& position) { return static_cast<T*>(baseFindRun(id, count, position)); }
  T* at(int i) { return static_cast<T*>(baseAt(i)); }
  // Merges the cache and sorts by id, after ids were changed in place.
  void sort() { baseSort(); }
  void sortById() { baseSort(); }

 private:
  static constexpr bool byBlockNumber() {
    if constexpr (requires { T::kStoreByBlockNumber; })
      return T::kStoreByBlockNumber;
    else
      return false;
  }
};

template <class T>
class DbObjectStoreIterator {
 public:
  explicit DbObjectStoreIterator(DbObjectStore<T>& store) { reset(store); }
  void reset(DbObjectStore<T>& store) {
    store_ = &store;
    store.flush();
    pos_ = -1;
  }
  // The next object in id order, null at the end.
  T* operator()() {
    if (pos_ + 1 >= store_->count_) {
      pos_ = store_->count_;
      return nullptr;
    }
    ++pos_;
    return static_cast<T*>(store_->mainAt(pos_));
  }
  // The next call answers the object at `position` in id order (0 the first).
  void seek(int position) { pos_ = position - 1; }

 private:
  DbObjectStore<T>* store_ = nullptr;
  int pos_ = -1;
};

// Finds the objects of a list of ids that mostly ascends, by one walk beside the store's entries
// instead of a search per id. The objects held when the seek is made are met in id order; an id
// not above every id asked before is searched in the store, which also holds the objects inserted
// since.
template <class T>
class DbObjectStoreSeek {
 public:
  explicit DbObjectStoreSeek(DbObjectStore<T>& store) : store_(store) {
    held_.reserve(static_cast<std::size_t>(store.entries()));
    DbObjectStoreIterator<T> it(store);
    while (T* o = it()) held_.push_back(o);
  }
  // The object with the id, null when there is none.
  T* find(int id) {
    if (asked_ && id <= highest_) return store_.find(id);
    asked_ = true;
    highest_ = id;
    while (next_ < held_.size() && held_[next_]->id() < id) ++next_;
    return next_ < held_.size() && held_[next_]->id() == id ? held_[next_] : nullptr;
  }

 private:
  DbObjectStore<T>& store_;
  std::vector<T*> held_;
  std::size_t next_ = 0;
  bool asked_ = false;
  int highest_ = 0;
};
