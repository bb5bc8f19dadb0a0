/*
 * Keeps one process-wide hash map from an integer key to a pair of integers. Building replaces it
 * with an empty map, adding builds it when absent, and lookups and counts treat an absent map as
 * empty.
 */
#include "elementprops/create/EpValueIndexA.h"

#include <memory>
#include <new>
#include <unordered_map>
#include <utility>

#include "elementprops/results/EpGetElemProps.h"

namespace {

using ValueIndex = std::unordered_map<int, std::pair<int, int>>;

std::unique_ptr<ValueIndex>& valueIndexA() {
  static std::unique_ptr<ValueIndex> index;
  return index;
}

}  // namespace

int EpBuildValueIndexA() {
  valueIndexA().reset();
  try {
    valueIndexA() = std::make_unique<ValueIndex>();
  } catch (const std::bad_alloc&) {
    return EP_STS_NO_MEMORY;
  }
  return 0;
}

int EpValueIndexAAdd(int key, int first, int second) {
  if (!valueIndexA())
    if (int st = EpBuildValueIndexA()) return st;
  try {
    // try_emplace leaves a held pair alone: adding (5, 1, 2) and then (5, 3, 4) returns 1 and
    // keeps 1 and 2.
    return valueIndexA()->try_emplace(key, first, second).second ? 0 : 1;
  } catch (const std::bad_alloc&) {
    return EP_STS_NO_MEMORY;
  }
}

int EpValueIndexAFind(int key, int* found, int* first, int* second) {
  *found = 0;
  if (!valueIndexA()) return 0;
  const auto it = valueIndexA()->find(key);
  if (it == valueIndexA()->end()) return 0;
  *found = 1;
  *first = it->second.first;
  *second = it->second.second;
  return 0;
}

int EpValueIndexACount() { return valueIndexA() ? static_cast<int>(valueIndexA()->size()) : 0; }

void EpFreeValueIndexA() { valueIndexA().reset(); }
