// Numbering tables of the forward writer: the FEM numbers given to the nodes and elements
// written, looked up by database id. A table takes its ids, in ascending order, up to the
// capacity it is built with. Ids that fill most of their range are held in a table indexed
// by id, other ids in a sorted array that is searched. Numbers that rise by one from slot to
// slot, as elements numbered in id order, are held as runs of slots, given in any order of the
// slots (nodes numbered in the order of the elements that use them); other numbers one a slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Memory of the numbering tables' runs: blocks of kNumberingMappedBytes or more are mappings of
// their own, whose pages enter memory as they are first written (the runs take the room of the
// most they may grow to at once); smaller ones come from the heap.
void* numberingMapBlock(std::size_t bytes);
void numberingUnmapBlock(void* p, std::size_t bytes);

template <class T>
struct NumberingRunAllocator {
  using value_type = T;
  NumberingRunAllocator() = default;
  template <class U>
  NumberingRunAllocator(const NumberingRunAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(numberingMapBlock(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { numberingUnmapBlock(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const NumberingRunAllocator<U>&) const {
    return true;
  }
};

// Ids in ascending order, each with the FEM number given to it.
class NumberingTable {
 public:
  explicit NumberingTable(int capacity);

  int count() const { return count_; }
  int capacity() const { return capacity_; }
  // True when the ids are held in the table indexed by id.
  bool isDense() const { return dense_; }

  // Takes n ids, in ascending order, into the next slots; ids beyond the capacity are dropped.
  void append(int n, const int32_t* ids);
  void addIds(int n, const int32_t* ids) { append(n, ids); }
  // As addIds with the ids that walk(f) gives f one by one, the same each time it is called: ids
  // that fill most of their range are taken without a copy of them.
  template <class Walk>
  void addIdsFrom(Walk walk) {
    int n = 0;
    int32_t first = 0, last = 0;
    bool ascending = true;
    walk([&](int32_t id) {
      if (n == 0) first = id;
      ascending = ascending && (n == 0 || id > last);
      last = id;
      ++n;
    });
    if (count_ == 0 && ascending && n > 0 && n <= capacity_ && denseSpan(n, first, last)) {
      beginDense(n, first, last);
      if (!full_) walk([this](int32_t id) { markPresent(id); });
      slotsChanged(nullptr);
      return;
    }
    std::vector<int32_t> ids;
    ids.reserve(static_cast<std::size_t>(n));
    walk([&ids](int32_t id) { ids.push_back(id); });
    append(static_cast<int>(ids.size()), ids.data());
  }
  bool contains(int32_t id) const { return slotOf(id) >= 0; }
  // Calls f(id) for every id held, in ascending order.
  template <class F>
  void forEachId(F f) const {
    for (int slot = 0; slot < slots_; ++slot)
      if (slotPresent(slot)) f(dense_ ? static_cast<int32_t>(base_ + slot) : ids_[static_cast<std::size_t>(slot)]);
  }
  void setNumber(int32_t id, int32_t number) {
    const int slot = slotOf(id);
    if (slot < 0) return;
    if (!numbers_.empty()) {
      numbers_[static_cast<std::size_t>(slot)] = number;
      return;
    }
    // Numbering in slot order goes on with the last run: no run follows it.
    if (!runs_.empty()) {
      NumberRun& last = runs_.back();
      if (slot - last.slot == last.length && number != 0 && static_cast<int64_t>(last.first) + last.length == number) {
        ++last.length;
        return;
      }
    }
    setRunNumber(slot, number);
  }
  // FEM number of the id, 0 when not numbered or absent.
  int32_t number(int32_t id) const {
    const int slot = slotOf(id);
    return slot < 0 ? 0 : slotNumber(slot);
  }

 protected:
  // The slot of the id, -1 when absent.
  int slotOf(int32_t id) const {
    if (dense_) {
      const int64_t slot = static_cast<int64_t>(id) - base_;
      if (slot < 0 || slot >= slots_) return -1;
      if (!full_ && !(present_[static_cast<std::size_t>(slot) >> 6] >> (slot & 63) & 1u)) return -1;
      return static_cast<int>(slot);
    }
    return searchSlot(id);
  }
  int slotCount() const { return slots_; }
  bool slotPresent(int slot) const {
    return !dense_ || full_ || (present_[static_cast<std::size_t>(slot) >> 6] >> (slot & 63) & 1u);
  }
  // Held ids without a number.
  int unnumberedCount() const;
  int32_t slotNumber(int slot) const {
    if (!numbers_.empty()) return numbers_[static_cast<std::size_t>(slot)];
    if (runHint_ < runs_.size()) {
      const NumberRun& r = runs_[runHint_];
      if (slot >= r.slot && slot - r.slot < r.length) return r.first + (slot - r.slot);
    }
    return runNumber(slot);
  }
  // Called whenever the slots are laid out anew, with the old slot of each new slot (-1: new);
  // null when every slot is new.
  virtual void slotsChanged(const std::vector<int>* oldSlotOfNew) = 0;

 private:
  // Slots slot .. slot + length - 1 numbered first .. first + length - 1 (never 0); the runs
  // are kept in slot order.
  struct NumberRun {
    int32_t slot;
    int32_t first;
    int32_t length;
  };

  int searchSlot(int32_t id) const;
  // True when n ascending ids from first to last are held by id.
  static bool denseSpan(int n, int32_t first, int32_t last);
  // Lays out the slots of n ascending ids from first to last, held by id, none of them marked.
  void beginDense(int n, int32_t first, int32_t last);
  void markPresent(int32_t id) {
    const int64_t slot = static_cast<int64_t>(id) - base_;
    present_[static_cast<std::size_t>(slot) >> 6] |= uint64_t{1} << (slot & 63);
  }
  // Lays the dense slots out as sorted ids; the old slot of each new one.
  std::vector<int> makeSparse();
  int32_t runNumber(int slot) const;
  void setRunNumber(int slot, int32_t number);
  // Holds the numbers one a slot from here on.
  void spreadRuns();

  int slots_ = 0;
  // The numbers: runs while numbers_ is empty, else one a slot.
  std::vector<NumberRun, NumberingRunAllocator<NumberRun>> runs_;
  mutable std::size_t runHint_ = 0;  // the run last looked up
  // Runs moved by runs put or taken out before others: bounded by a few per slot.
  int64_t runsMoved_ = 0;
  std::vector<int32_t> numbers_;
  int count_ = 0;
  int capacity_ = 0;
  bool dense_ = false;
  bool full_ = false;  // dense and every id of the range present
  int64_t base_ = 0;
  std::vector<int32_t> ids_;       // sparse: the ids
  std::vector<uint64_t> present_;  // dense: one bit per id of the range
};

// Node numbers, with each node's dof count and code.
class NodeTable : public NumberingTable {
 public:
  explicit NodeTable(int capacity) : NumberingTable(capacity) {}

  bool isNumberedOrAbsent(int32_t id) const;
  // Stores count and code when the stored count is below count; -1 for an absent id.
  int raiseDofs(int32_t id, int32_t count, int32_t code);
  int setDofs(int32_t id, int32_t count, int32_t code) { return raiseDofs(id, count, code); }
  // Count (6 while unset) and code (-1 while unset); -1 for an absent id.
  int dofs(int32_t id, int32_t& count, int32_t& code) const;
  int countUnnumbered() const;

 private:
  void slotsChanged(const std::vector<int>* oldSlotOfNew) override;
  std::pair<int32_t, int32_t> dofPair(int slot) const;
  void storeDofPair(int slot, int32_t count, int32_t code);

  // The distinct (count, code) pairs (0: unset). While every slot given a pair has the same one,
  // a bit a slot tells which slots have it; else each slot holds the index of its own, and past
  // 255 pairs the pair itself.
  std::vector<std::pair<int32_t, int32_t>> pairs_{{-1, -1}};
  bool single_ = true;
  uint8_t singleIndex_ = 0;  // the one pair given, 0 while none
  std::vector<uint64_t> singleBits_;
  std::vector<uint8_t> pairIndex_;
  std::vector<std::pair<int32_t, int32_t>> widePairs_;
  bool wide_ = false;
};

class ElementTable final : public NumberingTable {
 public:
  explicit ElementTable(int capacity) : NumberingTable(capacity) {}

 private:
  void slotsChanged(const std::vector<int>*) override {}
};

using NodeNumberTable = NodeTable;
using ElementNumberTable = ElementTable;
