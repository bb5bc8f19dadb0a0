// The lookup shared by the compact tables of node records (nodekeyids.h, nodeidkeys.h): runs of
// records noted in order, each answering for an arithmetic stretch of values.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

// Finds the run of `runs` (in order of their starts, none reaching into the next) that holds a
// value: first the runs of the last two answers and the one after the last (an element's nodes lie
// in a few runs, and the next element's mostly in the same or the next ones), then the last run
// starting at or before the value. holds(run) answers for one run (and gives its result);
// before(run) says whether the value lies before the run's start. last and other follow the
// answers.
template <class Run, class Holds, class Before>
bool dbNodeRunFind(const std::vector<Run>& runs, std::size_t& last, std::size_t& other, Holds holds, Before before) {
  if (last < runs.size() && holds(runs[last])) return true;
  if (other < runs.size() && holds(runs[other])) {
    std::swap(last, other);
    return true;
  }
  if (last + 1 < runs.size() && holds(runs[last + 1])) {
    other = last++;
    return true;
  }
  const auto after = std::partition_point(runs.begin(), runs.end(), [&](const Run& r) { return !before(r); });
  if (after == runs.begin()) return false;
  const std::size_t at = static_cast<std::size_t>(after - runs.begin()) - 1;
  if (!holds(runs[at])) return false;
  other = last;
  last = at;
  return true;
}
