// Node ids by record address while a scope is open.
#include "db/fem/node/nodekeyids.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

#include "db/fem/node/noderuns.h"
#include "db/util/dbheap.h"

namespace {

// (page, offset) order of record addresses.
bool nodeKeyBefore(int32_t pageA, int32_t offsetA, int32_t pageB, int32_t offsetB) {
  return pageA != pageB ? pageA < pageB : offsetA < offsetB;
}

}  // namespace

bool DbNodeKeyIdTable::holds(const Run& r, RecordKey key, int32_t* id) {
  if (r.page != key.page || key.offset < r.offset) return false;
  // The distance from the run's first record, below 2^32; a run of more than one record steps
  // by a positive offset. A key past the run's last record is told without a division.
  const std::uint32_t from = static_cast<std::uint32_t>(key.offset) - static_cast<std::uint32_t>(r.offset);
  std::uint32_t k = 0;
  if (r.count > 1) {
    const auto step = static_cast<std::uint32_t>(r.offsetStep);
    if (std::uint64_t{from} >= std::uint64_t{step} * static_cast<std::uint32_t>(r.count)) return false;
    k = from / step;
    if (from != k * step) return false;
  } else if (from != 0) {
    return false;
  }
  *id = static_cast<int32_t>(r.id + std::int64_t{k} * r.idStep);
  return true;
}

bool DbNodeKeyIdTable::follows(RecordKey key) const {
  if (runs_.empty()) return true;
  const Run& r = runs_.back();
  const int32_t lastOffset = static_cast<int32_t>(r.offset + std::int64_t{r.count - 1} * r.offsetStep);
  return nodeKeyBefore(r.page, lastOffset, key.page, key.offset);
}

void DbNodeKeyIdTable::note(RecordKey key, int32_t id) {
  forgetKnown();
  if (!late_.empty() || !follows(key)) {
    // Out of order: waits for the next merge. A record noted before with another id answers none.
    const auto [at, added] = late_.try_emplace({key.page, key.offset}, id);
    if (!added && at->second != id) {
      const std::pair<int32_t, int32_t> record{key.page, key.offset};
      const auto place = std::lower_bound(twice_.begin(), twice_.end(), record);
      if (place == twice_.end() || *place != record) twice_.insert(place, record);
    }
    return;
  }
  ++runNotes_;
  if (!runs_.empty()) {
    Run& r = runs_.back();
    if (r.page == key.page) {
      const std::int64_t offsetStep = std::int64_t{key.offset} - r.offset, idStep = std::int64_t{id} - r.id;
      if (r.count == 1 && offsetStep > 0 && idStep >= INT32_MIN && idStep <= INT32_MAX) {
        r.offsetStep = static_cast<int32_t>(offsetStep);
        r.idStep = static_cast<int32_t>(idStep);
        r.count = 2;
        return;
      }
      if (r.count > 1 && r.count < INT32_MAX && offsetStep == std::int64_t{r.count} * r.offsetStep &&
          idStep == std::int64_t{r.count} * r.idStep) {
        ++r.count;
        return;
      }
    }
  }
  runs_.push_back(Run{key.page, key.offset, 0, id, 0, 1});
}

void DbNodeKeyIdTable::order() {
  forgetKnown();
  // Every note as (page, offset, id), in address order; a record noted with two ids answers none,
  // whatever is noted for it later.
  std::vector<std::tuple<int32_t, int32_t, int32_t>> notes;
  notes.reserve(runNotes_ + late_.size());
  for (const Run& r : runs_)
    for (int32_t k = 0; k < r.count; ++k)
      notes.emplace_back(r.page, static_cast<int32_t>(r.offset + std::int64_t{k} * r.offsetStep),
                         static_cast<int32_t>(r.id + std::int64_t{k} * r.idStep));
  for (const auto& [record, id] : late_) notes.emplace_back(record.first, record.second, id);
  std::sort(notes.begin(), notes.end());
  notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
  runs_.clear();
  late_.clear();
  runNotes_ = 0;
  last_ = other_ = 0;
  for (std::size_t i = 0; i < notes.size();) {
    std::size_t same = i + 1;
    while (same < notes.size() && std::get<0>(notes[same]) == std::get<0>(notes[i]) &&
           std::get<1>(notes[same]) == std::get<1>(notes[i]))
      ++same;
    if (same == i + 1)
      note(RecordKey{std::get<0>(notes[i]), std::get<1>(notes[i])}, std::get<2>(notes[i]));
    else
      twice_.emplace_back(std::get<0>(notes[i]), std::get<1>(notes[i]));
    i = same;
  }
  runs_.shrink_to_fit();
  std::sort(twice_.begin(), twice_.end());
  twice_.erase(std::unique(twice_.begin(), twice_.end()), twice_.end());
}

bool DbNodeKeyIdTable::find(RecordKey key, int32_t* id) {
  if (runs_.empty() && late_.empty()) return false;
  if (!known_.empty()) {
    const Known& k = known_[knownSlot(key)];
    if (k.generation == generation_ && k.page == key.page && k.offset == key.offset) {
      *id = k.id;
      return true;
    }
  }
  const bool found = findNoted(key, id);
  if (found) {
    if (known_.empty()) known_.resize(kKnown);
    known_[knownSlot(key)] = Known{key.page, key.offset, *id, generation_};
  }
  return found;
}

bool DbNodeKeyIdTable::findNoted(RecordKey key, int32_t* id) {
  // Merged once they are a quarter as many as the runs' notes: a merge sorts all notes, and the
  // notes double between merges at most every few of them.
  if (late_.size() > std::max<std::size_t>(64, runNotes_ / 4)) order();
  const std::pair<int32_t, int32_t> record{key.page, key.offset};
  if (!twice_.empty() && std::binary_search(twice_.begin(), twice_.end(), record)) return false;
  int32_t inRuns = 0;
  const bool held =
      !runs_.empty() && dbNodeRunFind(
                            runs_, last_, other_, [&](const Run& r) { return holds(r, key, &inRuns); },
                            [&](const Run& r) { return nodeKeyBefore(key.page, key.offset, r.page, r.offset); });
  const auto waiting = late_.find(record);
  if (waiting == late_.end()) {
    if (held) *id = inRuns;
    return held;
  }
  // Noted in the runs and again out of order: one id answers, two none.
  if (held && inRuns != waiting->second) return false;
  *id = waiting->second;
  return true;
}

void DbNodeKeyIdTable::clear() {
  forgetKnown();
  known_.clear();
  known_.shrink_to_fit();
  runs_.clear();
  runs_.shrink_to_fit();
  runNotes_ = 0;
  late_.clear();
  twice_.clear();
  twice_.shrink_to_fit();
  last_ = other_ = 0;
}

namespace {

struct NodeKeyIds {
  int scopes = 0;
  int32_t unit = 0;  // the heap's transaction counter when the notes were taken
  DbNodeKeyIdTable table;
  DbNodeKeyIdsStats stats;
};

NodeKeyIds& nodeKeyIds() {
  static NodeKeyIds n;
  return n;
}

// Whether the record at `key` lies in a page of the heap that holds no change since the last commit.
bool nodeKeyIdsPageClean(RecordKey key) {
  const DbPageTable& table = dbPageTable();
  return key.page > 0 && key.page < table.count && table.entries && table.entries[key.page].dirty == 0;
}

// The notes of this unit of work: those of another are forgotten.
DbNodeKeyIdTable& nodeKeyIdsOfUnit(NodeKeyIds& n = nodeKeyIds()) {
  const int32_t unit = dbHeapTransactionCounter();
  if (n.unit != unit) {
    n.table.clear();
    n.unit = unit;
  }
  return n.table;
}

}  // namespace

DbNodeKeyIdsScope::DbNodeKeyIdsScope() { ++nodeKeyIds().scopes; }

DbNodeKeyIdsScope::~DbNodeKeyIdsScope() {
  NodeKeyIds& n = nodeKeyIds();
  if (--n.scopes == 0) n.table.clear();
}

bool dbNodeKeyIdsOpen() { return nodeKeyIds().scopes > 0; }

void dbNodeKeyIdsNote(RecordKey key, int32_t id) {
  NodeKeyIds& n = nodeKeyIds();
  if (n.scopes == 0 || !nodeKeyIdsPageClean(key)) return;
  nodeKeyIdsOfUnit(n).note(key, id);
  ++n.stats.noted;
}

bool dbNodeKeyIdsFind(RecordKey key, int32_t* id) {
  NodeKeyIds& n = nodeKeyIds();
  if (n.scopes == 0) return false;
  if (nodeKeyIdsPageClean(key) && nodeKeyIdsOfUnit(n).find(key, id)) {
    ++n.stats.answered;
    return true;
  }
  ++n.stats.read;
  return false;
}

DbNodeKeyIdsStats dbNodeKeyIdsStats() {
  DbNodeKeyIdsStats s = nodeKeyIds().stats;
  s.runs = nodeKeyIds().table.runs();
  return s;
}
