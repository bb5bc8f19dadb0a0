#include "trans/krv7zep/writer/numbering.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>
#include <numeric>

namespace {

// Ids are held by id when their range is at most this many times their count (plus a little):
// one number and one presence bit per id of the range against an id and a number per id.
constexpr int64_t kNumberingDenseFactor = 2;
constexpr int64_t kNumberingDenseSlack = 64;

// Runs are given up for numbers one a slot past one run for every this many slots: runs then
// take at most about a tenth of the room of the numbers they stand for.
constexpr int kNumberingSlotsPerRun = 32;
constexpr std::size_t kNumberingFewRuns = 16;
// Runs are given up for numbers one a slot once runs put before others have moved this many runs
// for every slot: the work of keeping the runs in slot order stays linear in the slots.
constexpr int64_t kNumberingMovesPerSlot = 8;

// Blocks of runs from this size on are mappings of their own.
constexpr std::size_t kNumberingMappedBytes = std::size_t{128} << 10;

bool numberingStrictlyAscending(int n, const int32_t* ids) {
  for (int i = 1; i < n; ++i)
    if (ids[i] <= ids[i - 1]) return false;
  return true;
}

}  // namespace

void* numberingMapBlock(std::size_t bytes) {
  if (bytes < kNumberingMappedBytes) return ::operator new(bytes);
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

void numberingUnmapBlock(void* p, std::size_t bytes) {
  if (!p) return;
  if (bytes < kNumberingMappedBytes)
    ::operator delete(p);
  else
    ::munmap(p, bytes);
}

NumberingTable::NumberingTable(int capacity) : capacity_(std::max(0, capacity)) {}

int NumberingTable::searchSlot(int32_t id) const {
  auto it = std::lower_bound(ids_.begin(), ids_.end(), id);
  if (it == ids_.end() || *it != id) return -1;
  return static_cast<int>(it - ids_.begin());
}

bool NumberingTable::denseSpan(int n, int32_t first, int32_t last) {
  const int64_t span = static_cast<int64_t>(last) - first + 1;
  return span <= kNumberingDenseFactor * n + kNumberingDenseSlack;
}

void NumberingTable::beginDense(int n, int32_t first, int32_t last) {
  const int64_t span = static_cast<int64_t>(last) - first + 1;
  dense_ = true;
  full_ = span == n;
  base_ = first;
  slots_ = static_cast<int>(span);
  runs_.clear();
  runsMoved_ = 0;
  numbers_.clear();
  present_.clear();
  if (!full_) present_.assign(static_cast<size_t>((span + 63) / 64), 0);
  count_ = n;
}

void NumberingTable::append(int n, const int32_t* ids) {
  const int take = std::max(0, std::min(n, capacity_ - count_));
  if (take == 0) return;
  if (count_ == 0 && numberingStrictlyAscending(take, ids) && denseSpan(take, ids[0], ids[take - 1])) {
    beginDense(take, ids[0], ids[take - 1]);
    if (!full_)
      for (int i = 0; i < take; ++i) markPresent(ids[i]);
    slotsChanged(nullptr);
    return;
  }
  // Searched ids; the slots held so far keep their numbers and dofs.
  const bool fresh = count_ == 0;
  if (!fresh) spreadRuns();
  std::vector<int> oldSlotOfNew;
  if (dense_) {
    oldSlotOfNew = makeSparse();
  } else if (!fresh) {
    oldSlotOfNew.resize(ids_.size());
    std::iota(oldSlotOfNew.begin(), oldSlotOfNew.end(), 0);
  }
  ids_.insert(ids_.end(), ids, ids + take);
  slots_ = static_cast<int>(ids_.size());
  if (!fresh) numbers_.resize(ids_.size(), 0);
  count_ += take;
  if (fresh) {
    slotsChanged(nullptr);
  } else {
    oldSlotOfNew.resize(ids_.size(), -1);
    slotsChanged(&oldSlotOfNew);
  }
}

std::vector<int> NumberingTable::makeSparse() {
  std::vector<int32_t> numbers;
  std::vector<int> oldSlotOfNew;
  ids_.clear();
  ids_.reserve(static_cast<size_t>(count_));
  numbers.reserve(static_cast<size_t>(count_));
  oldSlotOfNew.reserve(static_cast<size_t>(count_));
  for (int slot = 0; slot < slotCount(); ++slot) {
    if (!slotPresent(slot)) continue;
    ids_.push_back(static_cast<int32_t>(base_ + slot));
    numbers.push_back(numbers_[static_cast<size_t>(slot)]);
    oldSlotOfNew.push_back(slot);
  }
  numbers_.swap(numbers);
  present_.clear();
  present_.shrink_to_fit();
  dense_ = false;
  full_ = false;
  base_ = 0;
  return oldSlotOfNew;
}

int32_t NumberingTable::runNumber(int slot) const {
  if (runs_.empty()) return 0;
  auto within = [slot](const NumberRun& r) { return slot >= r.slot && slot - r.slot < r.length; };
  // Slots looked up in order stay in the run of the last one or go on to the next.
  for (size_t k = runHint_; k < runs_.size() && k <= runHint_ + 1; ++k)
    if (within(runs_[k])) {
      runHint_ = k;
      return runs_[k].first + (slot - runs_[k].slot);
    }
  auto after = std::upper_bound(runs_.begin(), runs_.end(), slot, [](int s, const NumberRun& r) { return s < r.slot; });
  if (after == runs_.begin() || !within(*(after - 1))) return 0;
  runHint_ = static_cast<size_t>(after - 1 - runs_.begin());
  return (after - 1)->first + (slot - (after - 1)->slot);
}

void NumberingTable::setRunNumber(int slot, int32_t number) {
  // The run at or before the slot and the run after it.
  auto after = std::upper_bound(runs_.begin(), runs_.end(), slot, [](int s, const NumberRun& r) { return s < r.slot; });
  const auto before = after == runs_.begin() ? runs_.end() : after - 1;
  const bool hasBefore = before != runs_.end();
  if (hasBefore && slot - before->slot < before->length) {
    if (before->first + (slot - before->slot) == number) return;
  } else if (number == 0) {
    return;
  } else {
    const bool joinsBefore = hasBefore && slot - before->slot == before->length &&
                             static_cast<int64_t>(before->first) + before->length == number;
    const bool joinsAfter =
        after != runs_.end() && after->slot == slot + 1 && static_cast<int64_t>(number) + 1 == after->first;
    const int64_t moves = static_cast<int64_t>(runs_.end() - after);
    const bool withinMoves = runsMoved_ + moves <= kNumberingMovesPerSlot * static_cast<int64_t>(slots_);
    if (joinsBefore && joinsAfter && withinMoves) {
      before->length += 1 + after->length;
      runsMoved_ += moves;
      runs_.erase(after);
      return;
    }
    if (joinsBefore) {
      ++before->length;
      return;
    }
    if (joinsAfter) {
      --after->slot;
      --after->first;
      ++after->length;
      return;
    }
    const size_t most = std::max(kNumberingFewRuns, static_cast<size_t>(slots_ / kNumberingSlotsPerRun));
    if (withinMoves && runs_.size() < most) {
      runsMoved_ += moves;
      // The runs take the room of the most they may be at once, its pages brought in as the runs
      // come: grown by copies they would bring in about twice their memory.
      if (runs_.size() == runs_.capacity()) {
        const auto at = after - runs_.begin();
        runs_.reserve(most);
        after = runs_.begin() + at;
      }
      runs_.insert(after, {slot, number, 1});
      return;
    }
  }
  spreadRuns();
  numbers_[static_cast<size_t>(slot)] = number;
}

void NumberingTable::spreadRuns() {
  if (!numbers_.empty() || slots_ == 0) return;
  numbers_.assign(static_cast<size_t>(slots_), 0);
  for (const NumberRun& r : runs_)
    for (int32_t i = 0; i < r.length; ++i) numbers_[static_cast<size_t>(r.slot + i)] = r.first + i;
  decltype(runs_)().swap(runs_);
  runHint_ = 0;
  runsMoved_ = 0;
}

int NumberingTable::unnumberedCount() const {
  int unnumbered = 0;
  if (numbers_.empty()) {
    // Runs hold numbered slots only, each held slot once.
    unnumbered = count_;
    for (const NumberRun& r : runs_) unnumbered -= r.length;
    return unnumbered;
  }
  for (int slot = 0; slot < slotCount(); ++slot)
    if (slotPresent(slot) && numbers_[static_cast<size_t>(slot)] == 0) ++unnumbered;
  return unnumbered;
}

bool NodeTable::isNumberedOrAbsent(int32_t id) const {
  const int slot = slotOf(id);
  return slot < 0 || slotNumber(slot) != 0;
}

std::pair<int32_t, int32_t> NodeTable::dofPair(int slot) const {
  const size_t k = static_cast<size_t>(slot);
  if (single_) return pairs_[(singleBits_[k >> 6] >> (k & 63) & 1u) != 0 ? singleIndex_ : 0];
  return wide_ ? widePairs_[k] : pairs_[pairIndex_[k]];
}

void NodeTable::storeDofPair(int slot, int32_t count, int32_t code) {
  const size_t k = static_cast<size_t>(slot);
  const std::pair<int32_t, int32_t> pair{count, code};
  if (single_) {
    if (singleIndex_ == 0 && pair != pairs_[0]) {
      pairs_.push_back(pair);
      singleIndex_ = 1;
    }
    if (singleIndex_ != 0 && pair == pairs_[singleIndex_]) {
      singleBits_[k >> 6] |= uint64_t{1} << (k & 63);
      return;
    }
    // A second pair: every slot holds the index of its own from here on.
    pairIndex_.assign(static_cast<size_t>(slotCount()), 0);
    for (size_t i = 0; i < pairIndex_.size(); ++i)
      if ((singleBits_[i >> 6] >> (i & 63) & 1u) != 0) pairIndex_[i] = singleIndex_;
    std::vector<uint64_t>().swap(singleBits_);
    single_ = false;
  }
  if (!wide_) {
    const auto it = std::find(pairs_.begin(), pairs_.end(), pair);
    if (it != pairs_.end()) {
      pairIndex_[k] = static_cast<uint8_t>(it - pairs_.begin());
      return;
    }
    if (pairs_.size() <= UINT8_MAX) {
      pairIndex_[k] = static_cast<uint8_t>(pairs_.size());
      pairs_.push_back(pair);
      return;
    }
    widePairs_.resize(pairIndex_.size());
    for (size_t i = 0; i < pairIndex_.size(); ++i) widePairs_[i] = pairs_[pairIndex_[i]];
    pairIndex_.clear();
    pairIndex_.shrink_to_fit();
    wide_ = true;
  }
  widePairs_[k] = pair;
}

void NodeTable::slotsChanged(const std::vector<int>* oldSlotOfNew) {
  const size_t slots = static_cast<size_t>(slotCount());
  if (single_) {
    std::vector<uint64_t> bits((slots + 63) / 64, 0);
    if (oldSlotOfNew)
      for (size_t k = 0; k < slots; ++k) {
        const int old = (*oldSlotOfNew)[k];
        if (old >= 0 && (singleBits_[static_cast<size_t>(old) >> 6] >> (old & 63) & 1u) != 0)
          bits[k >> 6] |= uint64_t{1} << (k & 63);
      }
    singleBits_.swap(bits);
  } else if (!wide_) {
    std::vector<uint8_t> index(slots, 0);
    if (oldSlotOfNew)
      for (size_t k = 0; k < slots; ++k)
        if ((*oldSlotOfNew)[k] >= 0) index[k] = pairIndex_[static_cast<size_t>((*oldSlotOfNew)[k])];
    pairIndex_.swap(index);
  } else {
    std::vector<std::pair<int32_t, int32_t>> wide(slots, pairs_[0]);
    if (oldSlotOfNew)
      for (size_t k = 0; k < slots; ++k)
        if ((*oldSlotOfNew)[k] >= 0) wide[k] = widePairs_[static_cast<size_t>((*oldSlotOfNew)[k])];
    widePairs_.swap(wide);
  }
}

int NodeTable::raiseDofs(int32_t id, int32_t count, int32_t code) {
  const int slot = slotOf(id);
  if (slot < 0) return -1;
  if (dofPair(slot).first < count) storeDofPair(slot, count, code);
  return 0;
}

int NodeTable::dofs(int32_t id, int32_t& count, int32_t& code) const {
  const int slot = slotOf(id);
  if (slot < 0) return -1;
  const std::pair<int32_t, int32_t> pair = dofPair(slot);
  count = pair.first < 0 ? 6 : pair.first;
  code = pair.second;
  return 0;
}

int NodeTable::countUnnumbered() const { return unnumberedCount(); }
