// Shared region objects: copies share one heap counter and one set of data,
// freed by the subclass's release when the last copy goes. The entity lists
// that evaluators pass to each other are built on it.
#pragma once

class RegnRefCount {
 public:
  RegnRefCount();
  RegnRefCount(const RegnRefCount& other);
  RegnRefCount& operator=(const RegnRefCount& other);
  // Leaves the counter alone: each subclass's destructor calls removeRef
  // first, so that release runs on a whole object.
  virtual ~RegnRefCount();
  // Frees the subclass's shared data.
  virtual void release() = 0;

  // Creates the counter at 0 when there is none, then counts one more
  // reference; RegnMemAllocExcept (4, 67001003) when it cannot be created.
  void addRef();
  // One reference less; at 0 the data is released and the counter deleted.
  void removeRef();
  int refCount() const;

 protected:
  bool sharesCounterWith(const RegnRefCount& other) const { return counter_ == other.counter_; }

 private:
  int* counter_ = nullptr;
};

class RegnPairedEntityList;
class RegnAppRegion;

// Entities as three arrays of equal length: type, id and sub-id.
class RegnEntityList : public RegnRefCount {
 public:
  // Filter modes of an application region's entities.
  static constexpr int kAllEntities = 101;
  static constexpr int kGeometryOnly = 102;
  static constexpr int kFemOnly = 103;

  RegnEntityList();
  RegnEntityList(const RegnEntityList& other);
  RegnEntityList& operator=(const RegnEntityList& other);
  // One entity per pair of the paired list, with its type.
  RegnEntityList(const RegnPairedEntityList& pairs, int borrowed);
  // The region's items through its getEntities with the filter.
  RegnEntityList(const RegnAppRegion& region, int filterMode, void* filterArgument, int borrowed);
  ~RegnEntityList() override;
  void release() override;

  int getCount() const { return count_; }
  const int* getTypes() const { return types_; }
  const int* getIds() const { return ids_; }
  const int* getSubIds() const { return subIds_; }
  int getFilterMode() const { return filterMode_; }
  void* getFilterArgument() const { return filterArgument_; }

 protected:
  // Allocates the three arrays, zeroed, for n entities (count stays 0).
  void allocate(int n);
  void setCount(int n) { count_ = n; }
  int* types() { return types_; }
  int* ids() { return ids_; }
  int* subIds() { return subIds_; }
  void setFilter(int mode, void* argument) {
    filterMode_ = mode;
    filterArgument_ = argument;
  }
  void setBorrowed(int borrowed) { borrowed_ = borrowed; }

 private:
  int count_ = 0;
  int* types_ = nullptr;
  int* ids_ = nullptr;
  int* subIds_ = nullptr;
  int filterMode_ = kAllEntities;
  int borrowed_ = 0;
  void* filterArgument_ = nullptr;
};

// The (id, sub-id) pairs of the entities of one type, ascending by id and
// then sub-id; duplicates are kept.
class RegnPairedEntityList : public RegnRefCount {
 public:
  RegnPairedEntityList();
  // The pairs of the entities among count (types, ids, sub-ids) whose type
  // is entityType, in sorted order.
  RegnPairedEntityList(int entityType, int count, const int* types, const int* ids, const int* subIds);
  // The pairs of the region's items of that type.
  RegnPairedEntityList(const RegnAppRegion& region, int entityType);
  RegnPairedEntityList(const RegnPairedEntityList& other);
  RegnPairedEntityList& operator=(const RegnPairedEntityList& other);
  ~RegnPairedEntityList() override;
  void release() override;

  int getType() const { return type_; }
  int getCount() const { return count_; }
  const int* getPairs() const { return pairs_; }

 private:
  int type_ = 0;
  int count_ = 0;
  int* pairs_ = nullptr;
};

// Surface edge table: the curve id of a surface's 1-based edge (the first
// word of its entry); or the first, third and second words of the entry into
// the outputs that are not null. 0, or the status of the record lookup; the
// edge number is not checked.
int RegnGetGeomEntityAttr(int surfaceId, int edgeNumber, int* curveId);
int RegnGetGeomEntityItem(int surfaceId, int edgeNumber, int* first, int* third, int* second);
