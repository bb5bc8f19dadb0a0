// Record keys by node id, compact: the nodes a batch makes take one run for many (consecutive ids
// whose records lie in one page at a fixed stride), so that an element put that follows the node put can
// take its nodes' records without looking them up in the "id" index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "db/util/btree/bTreePageStore.h"

class DbNodeIdKeyTable {
 public:
  // Runs held at most: an id that would need a new run beyond them is left unknown.
  static constexpr std::size_t kDefaultRuns = 4096;
  DbNodeIdKeyTable() = default;
  explicit DbNodeIdKeyTable(std::size_t maxRuns) : maxRuns_(maxRuns) {}

  // Notes that node `id` (above 0) has its record at `key` (page above 0); nothing otherwise.
  void note(int32_t id, RecordKey key);
  // The key noted for node `id`, or {0, 0} when none was (or two differing keys were).
  RecordKey find(int32_t id);
  void clear();
  bool empty() const { return runs_.empty(); }
  std::size_t runs() const { return runs_.size(); }
  std::size_t bytes() const { return runs_.capacity() * sizeof(Run); }
  // The node id of the last lookup in the "id" index that an element put spared by these keys and
  // that no lookup made since has superseded (0: none); see DbFCreateElemsPlacedEnd.
  int32_t sparedLookup() const { return spared_; }
  void spareLookup(int32_t id) { spared_ = id; }

 private:
  // Nodes id + k have their records at page, offset + k * offsetStep, k below count.
  struct Run {
    int32_t id, count, page, offset, offsetStep;
  };
  static bool holds(const Run& r, int32_t id, RecordKey* key);
  // Sorts the runs by id where notes came out of order; runs that share an id are dropped.
  void order();

  std::vector<Run> runs_;
  std::size_t maxRuns_ = kDefaultRuns;
  bool ordered_ = true;               // runs in id order, none reaching into the next
  std::size_t last_ = 0, other_ = 0;  // runs of the last two answers
  int32_t spared_ = 0;
};
