// Test helper: empties a process-wide neutral-model store for one test,
// deletes what the test put in and gives the store back afterwards.
#pragma once

#include <algorithm>
#include <vector>

#include "trans/gtrac/model/db_object.h"

namespace ztest {

template <class T>
class IsolatedStore {
 public:
  explicit IsolatedStore(DbObjectStore<T>& store) : store_(store), saved_(store) { store_.resize(0); }
  ~IsolatedStore() {
    std::vector<T*> mine;
    DbObjectStoreIterator<T> it(store_);
    while (T* o = it()) mine.push_back(o);
    std::sort(mine.begin(), mine.end());
    mine.erase(std::unique(mine.begin(), mine.end()), mine.end());
    for (T* o : mine) delete o;
    store_ = saved_;
  }

 private:
  DbObjectStore<T>& store_;
  DbObjectStore<T> saved_;
};

}  // namespace ztest
