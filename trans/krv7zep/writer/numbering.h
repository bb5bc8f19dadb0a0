// Numbering tables of the forward writer: the FEM numbers given to the nodes and elements
// written, looked up by database id. Each table is sized once, when it is built, to the
// store it numbers; ids are appended in ascending order and found by binary search.
#pragma once

#include <cstdint>
#include <vector>

// Ids in ascending order, each with the FEM number given to it.
class NumberingTable {
 public:
  explicit NumberingTable(int capacity);

  int count() const { return count_; }
  int capacity() const { return static_cast<int>(ids_.size()); }

  // Copies n ids into the next slots; ids beyond the capacity are dropped.
  void append(int n, const int32_t* ids);
  void addIds(int n, const int32_t* ids) { append(n, ids); }
  int indexOf(int32_t id) const;
  bool contains(int32_t id) const { return indexOf(id) >= 0; }
  void setNumber(int32_t id, int32_t number);
  // FEM number of the id, 0 when not numbered or absent.
  int32_t number(int32_t id) const;

  int32_t idAt(int slot) const { return ids_[slot]; }
  int32_t numberAt(int slot) const { return numbers_[slot]; }

 protected:
  int count_ = 0;
  std::vector<int32_t> ids_;
  std::vector<int32_t> numbers_;
};

// Node numbers, with each node's dof count and code.
class NodeTable : public NumberingTable {
 public:
  explicit NodeTable(int capacity);

  bool isNumberedOrAbsent(int32_t id) const;
  // Stores count and code when the stored count is below count; -1 for an absent id.
  int raiseDofs(int32_t id, int32_t count, int32_t code);
  int setDofs(int32_t id, int32_t count, int32_t code) { return raiseDofs(id, count, code); }
  // Count (6 while unset) and code; -1 for an absent id.
  int dofs(int32_t id, int32_t& count, int32_t& code) const;
  int countUnnumbered() const;

 private:
  std::vector<int32_t> dofCounts_;
  std::vector<int32_t> dofCodes_;
};

class ElementTable : public NumberingTable {
 public:
  explicit ElementTable(int capacity) : NumberingTable(capacity) {}
};

using NodeNumberTable = NodeTable;
using ElementNumberTable = ElementTable;
