// Helpers of the B-tree engine tests: int keys, a structure checker and a
// page store wrapper that counts calls and can fail allocations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/util/btree/bTreeEngine.h"
#include "db/util/btree/bTreeScratchStore.h"

namespace btree_test {

int compareInt(const void* probe, const void* stored);

// Wraps the scratch store of a selector: counts getPage calls and fails
// allocations once allocsBeforeFailure reaches 0 (-1: never).
struct StoreSpy {
  int64_t getPageCalls = 0;
  int64_t allocCalls = 0;
  int allocsBeforeFailure = -1;
  int failureStatus = 13000211;
};
extern StoreSpy spy;
// Installs the scratch store with config on selector 0 behind the spy.
void installSpiedStore(const BTreeScratchConfig& config);
void removeSpiedStore();

struct TreeShape {
  bool ok = true;
  std::string error;
  int height = 0;  // levels
  int64_t entries = 0;
  int64_t nodes = 0;
  std::vector<int32_t> keys;        // in order (first 4 bytes of each key)
  std::vector<int32_t> leafCounts;  // entries per leaf, left to right
  std::vector<int32_t> rootKeys;    // keys stored in the root
};
// Checks the whole index: key order and bounds, equal leaf depths, no empty
// node below the root, used bytes, rightmost leaf. Keys are int32 at offset 0.
TreeShape examine(BTreeIndex* index);

int32_t readKeyAt(BTreeIndex* index, BTreePosition pos);

}  // namespace btree_test
