// Named regions evaluated into one ascending, duplicate-free list of node
// ids (target 123) or element ids (124). Copies share the result and names.
#pragma once

#include "db/util/dbintlist.h"
#include "regions/util/RegnRefCount.h"

class RegnEvalCollection : public RegnRefCount {
 public:
  RegnEvalCollection();
  // Null and empty names are left out. The element-node flag lets element
  // regions add the nodes of their elements to a node collection. Another
  // target type than 123 or 124 leaves the collection empty.
  RegnEvalCollection(int nameCount, const char* const* names, int targetType, int elementNodes);
  RegnEvalCollection(const RegnEvalCollection& other);
  RegnEvalCollection& operator=(const RegnEvalCollection& other);
  ~RegnEvalCollection() override;
  void release() override;

  int getCount() const { return result_.count; }
  const int* getIds() const { return result_.items; }
  int getTargetType() const { return targetType_; }
  int getNameCount() const { return nameCount_; }
  char** getNames() const { return names_; }

  void evaluate();

 private:
  IntList result_{};
  int nameCount_ = 0;
  char** names_ = nullptr;
  int targetType_ = 0;
  int elementNodes_ = 0;
};

class RegnNodeCollection {
 public:
  RegnNodeCollection(int nameCount, const char* const* names, int elementNodes)
      : collection_(nameCount, names, 123, elementNodes) {}
  virtual ~RegnNodeCollection() = default;
  int getCount() const { return collection_.getCount(); }
  const int* getIds() const { return collection_.getIds(); }

 private:
  RegnEvalCollection collection_;
};

class RegnElemCollection {
 public:
  RegnElemCollection(int nameCount, const char* const* names) : collection_(nameCount, names, 124, 1) {}
  virtual ~RegnElemCollection() = default;
  int getCount() const { return collection_.getCount(); }
  const int* getIds() const { return collection_.getIds(); }

 private:
  RegnEvalCollection collection_;
};
