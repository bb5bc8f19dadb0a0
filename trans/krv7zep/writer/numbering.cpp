#include "trans/krv7zep/writer/numbering.h"

#include <algorithm>

namespace {

int numberingSearch(const std::vector<int32_t>& ids, int count, int32_t id) {
  auto end = ids.begin() + count;
  auto it = std::lower_bound(ids.begin(), end, id);
  if (it == end || *it != id) return -1;
  return static_cast<int>(it - ids.begin());
}

int numberingAppend(std::vector<int32_t>& ids, int count, int n, const int32_t* values) {
  int room = static_cast<int>(ids.size()) - count;
  int take = std::max(0, std::min(n, room));
  std::copy(values, values + take, ids.begin() + count);
  return count + take;
}

}  // namespace

NumberingTable::NumberingTable(int capacity) : ids_(std::max(0, capacity), 0), numbers_(ids_.size(), 0) {}

void NumberingTable::append(int n, const int32_t* ids) { count_ = numberingAppend(ids_, count_, n, ids); }

int NumberingTable::indexOf(int32_t id) const { return numberingSearch(ids_, count_, id); }

void NumberingTable::setNumber(int32_t id, int32_t number) {
  int i = indexOf(id);
  if (i >= 0) numbers_[i] = number;
}

int32_t NumberingTable::number(int32_t id) const {
  int i = indexOf(id);
  return i < 0 ? 0 : numbers_[i];
}

NodeTable::NodeTable(int capacity)
    : NumberingTable(capacity), dofCounts_(ids_.size(), -1), dofCodes_(ids_.size(), -1) {}

bool NodeTable::isNumberedOrAbsent(int32_t id) const {
  int i = indexOf(id);
  return i < 0 || numbers_[i] != 0;
}

int NodeTable::raiseDofs(int32_t id, int32_t count, int32_t code) {
  int i = indexOf(id);
  if (i < 0) return -1;
  if (dofCounts_[i] < count) {
    dofCounts_[i] = count;
    dofCodes_[i] = code;
  }
  return 0;
}

int NodeTable::dofs(int32_t id, int32_t& count, int32_t& code) const {
  int i = indexOf(id);
  if (i < 0) return -1;
  count = dofCounts_[i] < 0 ? 6 : dofCounts_[i];
  code = dofCodes_[i];
  return 0;
}

int NodeTable::countUnnumbered() const {
  return static_cast<int>(std::count(numbers_.begin(), numbers_.begin() + count_, 0));
}
