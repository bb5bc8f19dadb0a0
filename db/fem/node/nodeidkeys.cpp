// Record keys by node id.
#include "db/fem/node/nodeidkeys.h"

#include <algorithm>
#include <climits>

#include "db/fem/node/noderuns.h"

bool DbNodeIdKeyTable::holds(const Run& r, int32_t id, RecordKey* key) {
  if (id < r.id || int64_t{id} - r.id >= r.count) return false;
  *key = RecordKey{r.page, static_cast<int32_t>(r.offset + (int64_t{id} - r.id) * r.offsetStep)};
  return true;
}

void DbNodeIdKeyTable::note(int32_t id, RecordKey key) {
  if (id <= 0 || key.page <= 0) return;
  if (!runs_.empty()) {
    Run& r = runs_.back();
    if (r.page == key.page && int64_t{id} - r.id == r.count && r.count < INT32_MAX) {
      const int64_t offsetStep = int64_t{key.offset} - r.offset;
      if (r.count == 1 && offsetStep > 0 && offsetStep <= INT32_MAX) {
        r.offsetStep = static_cast<int32_t>(offsetStep);
        r.count = 2;
        return;
      }
      if (r.count > 1 && offsetStep == int64_t{r.count} * r.offsetStep) {
        ++r.count;
        return;
      }
    }
  }
  if (runs_.size() >= maxRuns_) return;
  // The new run starts past the last one's last id, or the runs are out of order.
  if (!runs_.empty() && id < int64_t{runs_.back().id} + runs_.back().count) ordered_ = false;
  runs_.push_back(Run{id, 1, key.page, key.offset, 0});
}

void DbNodeIdKeyTable::order() {
  std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) { return a.id < b.id; });
  // Runs of consecutive ids that overlap share an id, which has two keys: both go.
  std::vector<bool> drop(runs_.size(), false);
  int64_t reach = INT64_MIN;  // one past the last id of the runs so far
  std::size_t reacher = 0;
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    if (runs_[i].id < reach) drop[i] = drop[reacher] = true;
    const int64_t end = int64_t{runs_[i].id} + runs_[i].count;
    if (end > reach) {
      reach = end;
      reacher = i;
    }
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < runs_.size(); ++i)
    if (!drop[i]) runs_[kept++] = runs_[i];
  runs_.resize(kept);
  ordered_ = true;
  last_ = other_ = 0;
}

RecordKey DbNodeIdKeyTable::find(int32_t id) {
  RecordKey key{0, 0};
  if (runs_.empty()) return key;
  if (!ordered_) order();
  (void)dbNodeRunFind(
      runs_, last_, other_, [&](const Run& r) { return holds(r, id, &key); }, [&](const Run& r) { return id < r.id; });
  return key;
}

void DbNodeIdKeyTable::clear() {
  runs_.clear();
  runs_.shrink_to_fit();
  ordered_ = true;
  last_ = other_ = 0;
  spared_ = 0;
}
