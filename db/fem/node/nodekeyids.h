// Node ids by record address. While a DbNodeKeyIdsScope is open, the node reads (DbFGetNodes)
// note the address and id of each node record they find, and the element reads
// (DbFGetNodesForElems) take the id of a node that an element's slot names from the notes rather
// than from the node's record, whose page then need not be in memory; the notes answer as the
// record would. At the end of each of those reads the pages that hold no change go back to the
// page cache (dbHeapDropCleanPages), so that the reads of a whole model do not hold its pages.
// A note answers only while the page that holds the record has no change since the last commit
// and the unit of work is the one it was made in: a record that may have changed is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "db/util/btree/bTreePageStore.h"

// Ids by record address, compact: records noted in address order with ids in step (the nodes of a
// model as they were made) take one run for many. Notes out of address order wait in a map beside
// the runs until they are a quarter as many as the runs' notes, and are merged into the runs then,
// so that notes and finds that take turns (an element read that notes each node it had to read)
// sort the notes a few times in all rather than once for each find.
class DbNodeKeyIdTable {
 public:
  // Notes that the record at `key` holds node `id`.
  void note(RecordKey key, int32_t id);
  // The id noted for the record at `key`: true and *id, or false when none (or two differing ids)
  // was noted.
  bool find(RecordKey key, int32_t* id);
  void clear();
  bool empty() const { return runs_.empty(); }
  // Runs held (a note waiting to be merged counts as one) and their bytes.
  std::size_t runs() const { return runs_.size() + late_.size(); }
  std::size_t bytes() const {
    return runs_.capacity() * sizeof(Run) + twice_.capacity() * sizeof(std::pair<int32_t, int32_t>) +
           late_.size() * (sizeof(std::pair<const std::pair<int32_t, int32_t>, int32_t>) + 4 * sizeof(void*)) +
           known_.capacity() * sizeof(Known);
  }

 private:
  // Records page, offset + k * offsetStep hold ids id + k * idStep, k below count.
  struct Run {
    int32_t page, offset, offsetStep, id, idStep, count;
  };
  static bool holds(const Run& r, RecordKey key, int32_t* id);
  // Whether a note of `key` extends the runs: it lies past the last run's last record.
  bool follows(RecordKey key) const;
  // Merges the waiting notes into the runs, in address order.
  void order();
  // find without the answers kept.
  bool findNoted(RecordKey key, int32_t* id);

  std::vector<Run> runs_;                                // in address order, none reaching into the next
  std::size_t runNotes_ = 0;                             // notes the runs hold
  std::map<std::pair<int32_t, int32_t>, int32_t> late_;  // notes out of order: id by (page, offset)
  std::vector<std::pair<int32_t, int32_t>> twice_;       // records noted with two ids, in order
  std::size_t last_ = 0, other_ = 0;                     // runs of the last two answers
  // The last answers of find by a hash of their records, each good while no note, merge or clear
  // came after it (its generation is the table's): a node that several elements name is found
  // again without a look at the runs.
  struct Known {
    int32_t page = 0, offset = 0, id = 0;
    std::uint32_t generation = 0;
  };
  static constexpr std::size_t kKnown = 4096;
  static std::size_t knownSlot(RecordKey key) {
    const std::uint64_t h = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(key.page)) << 32 |
                             static_cast<std::uint32_t>(key.offset)) *
                            0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 52);
  }
  // The answers kept so far are of no more use.
  void forgetKnown() {
    if (++generation_ == 0) {
      for (Known& k : known_) k.generation = 0;
      generation_ = 1;
    }
  }
  std::vector<Known> known_;  // kKnown once an answer is kept
  std::uint32_t generation_ = 1;
};

// Opens the notes for as long as it lives (scopes nest; the last to close forgets them).
class DbNodeKeyIdsScope {
 public:
  DbNodeKeyIdsScope();
  ~DbNodeKeyIdsScope();
  DbNodeKeyIdsScope(const DbNodeKeyIdsScope&) = delete;
  DbNodeKeyIdsScope& operator=(const DbNodeKeyIdsScope&) = delete;
};

// Whether a scope is open.
bool dbNodeKeyIdsOpen();
// Notes that the record at `key` holds node `id` (nothing outside a scope, or for a record in a
// page that holds changes).
void dbNodeKeyIdsNote(RecordKey key, int32_t id);
// The noted id of the node record at `key` where a note may answer for it.
bool dbNodeKeyIdsFind(RecordKey key, int32_t* id);

// Counts of the notes since the first scope was opened.
struct DbNodeKeyIdsStats {
  std::int64_t noted = 0;     // notes taken
  std::int64_t answered = 0;  // ids found by the notes
  std::int64_t read = 0;      // ids the notes could not give
  std::size_t runs = 0;       // runs held now
};
DbNodeKeyIdsStats dbNodeKeyIdsStats();
