// Lookups of many ids in an index keyed by one 32-bit id: ids asked in ascending order are found
// by one ordered walk of the index beside them, others by a seek each.
#pragma once

#include <cstdint>

#include "db/util/btree/bTreeEngine.h"

class DbIdCursor {
 public:
  explicit DbIdCursor(BTreeIndex* index) : index_(index) {}

  // The data of the entry keyed `id` (pointing into the index's page, valid until the index
  // changes); 0, 13000213 when the index holds no such key, or another engine status.
  int find(int32_t id, const char** data);

 private:
  // Positions the walk at the first key not below id.
  int seek(int32_t id);
  // Moves to the next entry; 13000213 past the last.
  int step();

  BTreeIndex* index_;
  BTreeWalk walk_{};
  bool positioned_ = false;  // the walk stands on an entry (key_, data_) or past the last
  bool atEnd_ = false;
  int32_t key_ = 0;
  int32_t last_ = 0;  // the last id asked
  const char* data_ = nullptr;
};
