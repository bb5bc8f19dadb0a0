/*
 * Reduces the outputs of a list of data sources to one result (average, merge, weighted sum,
 * min/max pick, interpolation between two keys) or to one block per source for a history. Work on
 * several sources starts in slGather, which fetches their arrays and builds the union of their
 * entity lists. If the lists are equal, several reducers work in place on the first source's
 * arrays; otherwise slLayout sizes fresh arrays over the union, slForEachEntity maps source
 * entities to union slots, and the union list moves into the output last. OrderByGlobalVariable
 * fills the keys that ValueAtFraction and GetInterpolated read, and both rely on ascending keys.
 */
#include "results/DataRegister/drsourcelist.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>

#include "results/DataRegister/drderive.h"
#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drtypes.h"
#include "results/util/gmresutil.h"
#include "utilities/message/message.h"
#include "utilities/strings/utltime.h"

namespace {

// A clipped key range must be wider than this before ValueAtFraction scales inside it; a narrower
// or inverted range collapses to its low end.
constexpr float SL_KEY_SPAN_MIN = 1.17549435e-35f;
// Below this distance between two keys GetInterpolated keeps the weights 1 and 0 instead of
// dividing by the distance.
constexpr float SL_WEIGHT_SPAN_MIN = 1.17549435e-33f;

// The outputs of every source of a request and their union.
struct SlGathered {
  // Indexed like the request's sources. A source that was skipped leaves an empty entry, so index
  // k still matches weights[k].
  std::vector<DrSourceData> data;
  std::unique_ptr<FEMEntityList> unionList;
  int location = 0;
  int dataType = 0;
  int components = 1;
  // True while each non-empty source has the same entity list as the first. Value index j then
  // means the same entity in each source, and no mapping through the union is needed.
  bool allEqual = true;
};

// Offsets store only starts, so an entity ends where the next one begins and the last one ends at
// valueCount. With offsets {0, 6} and valueCount 9 the lengths are 6 and 3.
int slEntityLength(const DrSourceData& s, int i) {
  const int end = i + 1 < s.count ? s.offsets[static_cast<size_t>(i + 1)] : s.valueCount;
  return end - s.offsets[static_cast<size_t>(i)];
}

// Calls fn(i, u) for entity i of the source and its union index u.
template <class Fn>
void slForEachEntity(const DrSourceData& s, const FEMEntityList& unionList, Fn fn) {
  // An empty entry left by slGather falls out here, so callers can loop over g.data without
  // testing for skipped sources.
  if (!s.entities || s.count == 0) return;
  FEMEntityListIter it;
  s.entities->BeginIteration(&it);
  for (int i = 0; i < s.count; ++i) {
    // The iterator yields list positions, while i counts the entities in iteration order; i is
    // what indexes the source's offsets, systems and patterns.
    const int position = s.entities->NextPosition(&it);
    if (position < 0) break;
    // The mapping needs the position map that slGather builds once the union is complete. Callers
    // skip a negative u before using it as an index.
    fn(i, unionList.MapPosition(position));
  }
}

int slGather(const std::vector<DrDataSource*>& sources, const FEMEntityList* request, SlGathered* g) {
  // The first source is mandatory because it sets the data type and component count and decides
  // whether conjugate values, systems and patterns appear in the result.
  if (sources.empty() || !sources[0]) return DR_STS_NO_OBJECT;
  g->data.resize(sources.size());
  for (size_t k = 0; k < sources.size(); ++k) {
    DrSourceData& d = g->data[k];
    const int st = sources[k] ? sources[k]->GetData(request, &d) : DR_STS_NO_DATA;
    if (st != 0) {
      // A later source without rows or data is dropped and the request goes on. The same status
      // from the first source, or another error from any source, ends the request.
      if (k > 0 && (st == DR_STS_NO_ROWS || st == DR_STS_NO_DATA)) {
        // Clears whatever the failed call may have left behind; a count of 0 is how the later
        // loops recognise a source to pass over.
        d = DrSourceData();
        continue;
      }
      return st;
    }
    if (k == 0) {
      g->location = d.location;
      g->dataType = d.dataType;
      continue;
    }
    if (d.count == 0) continue;
    // Location 0 cannot be mixed with another location. Differing non-zero locations fall back to
    // 1: a first source at 2 and a second at 3 give 1, while 0 and 2 return
    // DR_STS_MIXED_LOCATIONS.
    if (d.location != g->location) {
      if (d.location == 0 || g->location == 0) return DR_STS_MIXED_LOCATIONS;
      g->location = 1;
    }
  }
  const DrSourceData& first = g->data[0];
  if (!first.entities) return DR_STS_NO_DATA;
  // At least 1, since the reducers divide by the component count.
  g->components = std::max(1, DrGetComponentCount(g->dataType));
  // Works on a duplicate because Combine changes the list, and the first source's own list is
  // still needed for the IsEqual tests and for slHandOver.
  g->unionList.reset(FEMEntityListDuplicate(first.entities.get()));
  if (!g->unionList) return DR_STS_NO_MEMORY;
  for (size_t k = 1; k < g->data.size(); ++k) {
    const DrSourceData& d = g->data[k];
    if (d.count == 0 || !d.entities) continue;
    if (!d.entities->IsEqual(first.entities.get())) g->allEqual = false;
    if (int st = g->unionList->Combine(1, d.entities.get())) return st;
  }
  // Must follow the last Combine, so that the map covers the entities added by later sources.
  if (int st = g->unionList->BuildPositionMap()) return st;
  return 0;
}

// The result arrays over the union list: lengths and patterns of the last
// source having each entity, running offsets, zeroed values.
void slLayout(const SlGathered& g, DrSourceData* out) {
  const DrSourceData& first = g.data[0];
  const int n = g.unionList->Count();
  std::vector<int> length(static_cast<size_t>(n), 0);
  const bool patterns = !first.patterns.empty();
  // The first source decides whether patterns exist at all; if it has none, those of later sources
  // are ignored. Conjugate values and systems follow the same rule below.
  out->patterns.assign(patterns ? static_cast<size_t>(n) : 0, nullptr);
  for (const DrSourceData& s : g.data)
    slForEachEntity(s, *g.unionList, [&](int i, int u) {
      if (u < 0) return;
      // Assigned, not maximised: a later source having the entity replaces the length. Copies into
      // the slot are therefore bounded through slSpan.
      length[static_cast<size_t>(u)] = slEntityLength(s, i);
      if (patterns && !s.patterns.empty()) out->patterns[static_cast<size_t>(u)] = s.patterns[static_cast<size_t>(i)];
    });
  out->count = n;
  out->dataType = g.dataType;
  out->location = g.location;
  out->offsets.resize(static_cast<size_t>(n));
  // Lengths 4, 0 and 2 give offsets 0, 4 and 4 and a valueCount of 6; an empty slot shares its
  // offset with the next one.
  int running = 0;
  for (int u = 0; u < n; ++u) {
    out->offsets[static_cast<size_t>(u)] = running;
    running += length[static_cast<size_t>(u)];
  }
  out->valueCount = running;
  out->values.assign(static_cast<size_t>(running), 0.0f);
  if (!first.conjValues.empty()) out->conjValues.assign(static_cast<size_t>(running), 0.0f);
  out->systems.assign(first.systems.empty() ? 0 : static_cast<size_t>(n), nullptr);
}

void slHandOver(SlGathered& g, DrSourceData* out) {
  *out = std::move(g.data[0]);
  // The gathered location replaces the first source's own, which differs when mixed locations were
  // reduced to 1.
  out->location = g.location;
}

// Moves the list out of g, so it has to come after the last loop that maps through *g.unionList.
void slTakeUnion(SlGathered& g, DrSourceData* out) { out->entities = std::move(g.unionList); }

// Where entity i's values start in the source and slot u's in the output, and how many of
// them slot u has room for.
struct SlSpan {
  size_t from, to;
  int limit;
};
SlSpan slSpan(const DrSourceData& s, int i, int u, const DrSourceData& out) {
  // The room is the smaller of the source entity's length and the slot's length. With 8 source
  // values and a slot of 6, limit is 6 and the last two are left out; with 4 source values the
  // slot's tail stays untouched.
  const int end = u + 1 < out.count ? out.offsets[static_cast<size_t>(u + 1)] : out.valueCount;
  return {static_cast<size_t>(s.offsets[static_cast<size_t>(i)]),
          static_cast<size_t>(out.offsets[static_cast<size_t>(u)]),
          std::min(slEntityLength(s, i), end - out.offsets[static_cast<size_t>(u)])};
}

// Adds weight x the source's values of entity i into slot u.
void slCopyInto(const DrSourceData& s, int i, int u, DrSourceData* out) {
  // Replaces the slot's values; nothing is accumulated or weighted here.
  const auto [from, to, limit] = slSpan(s, i, u, *out);
  std::copy_n(s.values.begin() + static_cast<std::ptrdiff_t>(from), limit,
              out->values.begin() + static_cast<std::ptrdiff_t>(to));
  if (!out->conjValues.empty() && !s.conjValues.empty())
    std::copy_n(s.conjValues.begin() + static_cast<std::ptrdiff_t>(from), limit,
                out->conjValues.begin() + static_cast<std::ptrdiff_t>(to));
}

void slSetSystem(const DrSourceData& s, int i, int u, DrSourceData* out) {
  if (!out->systems.empty() && !s.systems.empty())
    out->systems[static_cast<size_t>(u)] = s.systems[static_cast<size_t>(i)];
}

// Whether a value group of c floats holds the missing-value marker (or any
// NaN).
bool slMissing(const float* v, int c) {
  // One NaN component makes the whole group count as missing, so a vector is never combined from
  // only some of its components.
  return std::any_of(v, v + c, [](float x) { return std::isnan(x); });
}

// Per value group of the result: the contributions added and whether one
// was missing. A group that got none, or (when every source must give one,
// as an interpolation needs) lost one, holds the marker.
void slMarkMissing(const std::vector<int>& added, const std::vector<char>& lost, bool allNeeded, int c,
                   std::vector<float>& values, std::vector<float>& conj) {
  for (size_t q = 0; q < added.size(); ++q) {
    // With allNeeded off, a single contribution keeps the group even if other sources lost it.
    // With it on, one loss is enough to mark the group.
    if (added[q] > 0 && !(allNeeded && lost[q])) continue;
    // Group q covers floats q*c up to (q+1)*c - 1: with c = 3, group 2 is floats 6, 7 and 8. The
    // extra bound guards a last group that runs past the array.
    for (size_t k = q * static_cast<size_t>(c); k < (q + 1) * static_cast<size_t>(c) && k < values.size(); ++k) {
      UtlSetNullReal(&values[k]);
      if (k < conj.size()) UtlSetNullReal(&conj[k]);
    }
  }
}

// The weighted sum over the sources; a value group holding the marker adds
// nothing (allNeeded: it makes the result's group missing).
int slWeightedSum(const std::vector<DrDataSource*>& sources, const FEMEntityList* request, const float* weights,
                  DrSourceData* out, bool allNeeded = false) {
  *out = DrSourceData();
  if (!request || request->Count() == 0) return DR_STS_NO_DATA;
  SlGathered g;
  if (int st = slGather(sources, request, &g)) return st;
  const int c = g.components;
  // With equal lists the first source's arrays become the accumulator, which saves the layout and
  // the entity mapping.
  if (g.allEqual) {
    DrSourceData& first = g.data[0];
    const size_t groups = first.values.size() / static_cast<size_t>(c);
    std::vector<int> added(groups, 0);
    std::vector<char> lost(groups, 0);
    const bool conj = !first.conjValues.empty();
    for (size_t q = 0; q < groups; ++q) {
      float* v = first.values.data() + q * static_cast<size_t>(c);
      const bool missing = slMissing(v, c);
      for (int j = 0; j < c; ++j) {
        // A missing group is zeroed because NaN plus anything stays NaN, which would wipe out
        // later contributions. Its added count stays 0, so slMarkMissing restores the marker if no
        // other source supplies a value.
        v[j] = missing ? 0.0f : v[j] * weights[0];
        if (conj) {
          float& w = first.conjValues[q * static_cast<size_t>(c) + static_cast<size_t>(j)];
          w = missing ? 0.0f : w * weights[0];
        }
      }
      added[q] = missing ? 0 : 1;
      lost[q] = missing ? 1 : 0;
    }
    for (size_t k = 1; k < g.data.size(); ++k) {
      const DrSourceData& s = g.data[k];
      if (s.count == 0) continue;
      // A source with fewer values than the first contributes to its leading groups only; surplus
      // groups are ignored.
      const size_t n = std::min(groups, static_cast<size_t>(s.valueCount / c));
      const bool sourceConj = conj && !s.conjValues.empty();
      for (size_t q = 0; q < n; ++q) {
        const size_t at = q * static_cast<size_t>(c);
        if (slMissing(s.values.data() + at, c)) {
          lost[q] = 1;
          continue;
        }
        for (size_t j = at; j < at + static_cast<size_t>(c); ++j) {
          first.values[j] += weights[k] * s.values[j];
          if (sourceConj) first.conjValues[j] += weights[k] * s.conjValues[j];
        }
        ++added[q];
      }
    }
    slMarkMissing(added, lost, allNeeded, c, first.values, first.conjValues);
    slHandOver(g, out);
    return 0;
  }
  // The lists differ, so the sum goes into zeroed arrays over the union, and the first source is
  // added like the others.
  slLayout(g, out);
  const size_t groups = static_cast<size_t>(out->valueCount / c);
  std::vector<int> added(groups, 0);
  std::vector<char> lost(groups, 0);
  const bool conj = !out->conjValues.empty();
  for (size_t k = 0; k < g.data.size(); ++k) {
    const DrSourceData& s = g.data[k];
    slForEachEntity(s, *g.unionList, [&](int i, int u) {
      if (u < 0) return;
      slSetSystem(s, i, u, out);
      const auto [from, to, limit] = slSpan(s, i, u, *out);
      const bool sourceConj = conj && !s.conjValues.empty();
      // Only whole groups are summed; a remainder shorter than c at the end of a span is passed
      // over.
      for (int p = 0; p + c <= limit; p += c) {
        // Group number in the output array, counted over all slots. With c = 3, a slot starting at
        // 6 and p = 3 give q = 3. This relies on slots starting at multiples of c.
        const size_t q = (to + static_cast<size_t>(p)) / static_cast<size_t>(c);
        if (slMissing(s.values.data() + from + static_cast<size_t>(p), c)) {
          lost[q] = 1;
          continue;
        }
        for (int j = 0; j < c; ++j) {
          out->values[to + static_cast<size_t>(p + j)] += weights[k] * s.values[from + static_cast<size_t>(p + j)];
          if (sourceConj)
            out->conjValues[to + static_cast<size_t>(p + j)] +=
                weights[k] * s.conjValues[from + static_cast<size_t>(p + j)];
        }
        ++added[q];
      }
    });
  }
  // Runs after the last source, since only then is it known which groups received nothing.
  slMarkMissing(added, lost, allNeeded, c, out->values, out->conjValues);
  slTakeUnion(g, out);
  return 0;
}

}  // namespace

DrDataSourceList::DrDataSourceList(int n) {
  if (n <= 0) return;
  count = n;
  // The slots start out null and are filled from outside the constructor. The list owns what is
  // put in them: the destructor deletes each one.
  sources.assign(static_cast<size_t>(n), nullptr);
  order.resize(static_cast<size_t>(n));
  // Starts as the identity, meaning that source i stands at rank i until a sort changes it.
  std::iota(order.begin(), order.end(), 0);
  active.assign(static_cast<size_t>(n), 1);
}

DrDataSourceList::~DrDataSourceList() {
  for (DrDataSource* s : sources) delete s;
}

int DrDataSourceList::OrderByGlobalVariable(const char* name, int sort) {
  keys.resize(static_cast<size_t>(count));
  // Without a name, or with LOAD_CASE_INDEX, the keys are the 1-based positions. No source is
  // queried or dropped, and these keys are already ascending.
  if (!name || !*name || std::strcmp(name, "LOAD_CASE_INDEX") == 0) {
    for (int i = 0; i < count; ++i) keys[static_cast<size_t>(i)] = static_cast<float>(i + 1);
    return 0;
  }
  // Sources without the variable are deleted and the rest move down in place. kept never exceeds
  // i, so a slot is written only after it has been read.
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    DrDataSource* s = sources[static_cast<size_t>(i)];
    float key = 0.0f;
    if (!s || s->GetGlobalVariable(name, &key) != 0) {
      char title[81] = {};
      // Takes at most 80 bytes from offset 81 of the block. The zero-filled 81-character buffer
      // keeps the text terminated, and trailing blanks are trimmed for the message. This has to
      // happen before the source is deleted.
      if (s && s->block.size() > 81) {
        const size_t n = std::min<size_t>(80, s->block.size() - 81);
        std::memcpy(title, s->block.data() + 81, n);
        for (size_t k = std::strlen(title); k > 0 && title[k - 1] == ' '; --k) title[k - 1] = 0;
      }
      const char* argument = title;
      (void)MsgToFormC(DR_STS_SOURCE_WITHOUT_VARIABLE, 2, 4000000, nullptr, nullptr, 1, &argument);
      delete s;
      sources[static_cast<size_t>(i)] = nullptr;
      // active is indexed by the position before compaction and is not shortened with sources and
      // keys.
      active[static_cast<size_t>(i)] = 0;
      continue;
    }
    // Clearing slot i before storing into slot kept matters: when both are the same slot, the
    // reverse order would lose the pointer.
    sources[static_cast<size_t>(i)] = nullptr;
    sources[static_cast<size_t>(kept)] = s;
    keys[static_cast<size_t>(kept)] = key;
    active[static_cast<size_t>(i)] = 1;
    ++kept;
  }
  count = kept;
  sources.resize(static_cast<size_t>(kept));
  keys.resize(static_cast<size_t>(kept));
  if (kept == 0) return DR_STS_NO_GLOBAL_VARIABLE;
  if (sort && !std::is_sorted(keys.begin(), keys.end())) {
    std::vector<int> index(static_cast<size_t>(kept));
    std::iota(index.begin(), index.end(), 0);
    // The sort is stable, so sources with equal keys keep their relative order.
    std::stable_sort(index.begin(), index.end(),
                     [&](int a, int b) { return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)]; });
    // Copies are needed because the permutation is written back into the same vectors; only
    // pointers are copied, so ownership stays with sources.
    std::vector<DrDataSource*> oldSources = sources;
    std::vector<float> oldKeys = keys;
    for (int j = 0; j < kept; ++j) {
      const size_t from = static_cast<size_t>(index[static_cast<size_t>(j)]);
      // order is the inverse of index: it gives the new rank of an old position. Keys 3, 1, 2 give
      // index {1, 2, 0} and order {2, 0, 1}. The old position is the one after sources were
      // dropped.
      order[from] = j;
      sources[static_cast<size_t>(j)] = oldSources[from];
      keys[static_cast<size_t>(j)] = oldKeys[from];
    }
  }
  return 0;
}

int DrDataSourceList::CopyKeys(int max, float* dst, int* n) const {
  *n = keys.empty() ? 0 : std::min(count, max);
  // dst needs room for min(count, max) floats; before any keys are set, *n is 0 and nothing is
  // written.
  for (int i = 0; i < *n; ++i) dst[i] = keys[static_cast<size_t>(i)];
  return 0;
}

float DrDataSourceList::ValueAtFraction(float fraction, float low, float high) const {
  // Clips the range to the known keys, taking the first as smallest and the last as largest, so
  // the keys must be ascending. With keys 10 to 50, a range of 0 to 100 and fraction 0.25, the
  // result is 10 + 40 * 0.25 = 20.
  if (!keys.empty()) {
    high = std::min(high, keys.back());
    low = std::max(low, keys.front());
  }
  return high - low > SL_KEY_SPAN_MIN ? low + (high - low) * fraction : low;
}

int DrDataSourceList::GetAverage(const FEMEntityList* request, DrSourceData* out) const {
  *out = DrSourceData();
  if (!request || request->Count() == 0) return DR_STS_NO_DATA;
  SlGathered g;
  if (int st = slGather(sources, request, &g)) return st;
  slLayout(g, out);
  // Contributions are counted per value group of c floats: a group holding
  // the missing-value marker (or any NaN) takes no part, and a group that
  // gets no contribution holds the marker.
  const int c = std::max(DrGetComponentCount(out->dataType), 1);
  // The extra element serves a trailing partial group: 7 values with c = 3 give 7 / 3 = 2, yet the
  // final loop also visits q = 2.
  std::vector<int> contributors(static_cast<size_t>(out->valueCount / c) + 1, 0);
  const bool conj = !out->conjValues.empty();
  for (const DrSourceData& s : g.data)
    slForEachEntity(s, *g.unionList, [&](int i, int u) {
      if (u < 0) return;
      slSetSystem(s, i, u, out);
      const auto [from, to, limit] = slSpan(s, i, u, *out);
      const bool sourceConj = conj && !s.conjValues.empty();
      for (int k = 0; k + c <= limit; k += c) {
        const float* v = s.values.data() + from + static_cast<size_t>(k);
        if (std::any_of(v, v + c, [](float x) { return std::isnan(x); })) continue;
        for (int j = 0; j < c; ++j) {
          out->values[to + static_cast<size_t>(k + j)] += v[j];
          if (sourceConj)
            out->conjValues[to + static_cast<size_t>(k + j)] += s.conjValues[from + static_cast<size_t>(k + j)];
        }
        ++contributors[(to + static_cast<size_t>(k)) / static_cast<size_t>(c)];
      }
    });
  for (int q = 0; q * c < out->valueCount; ++q) {
    const int n = contributors[static_cast<size_t>(q)];
    // A single contribution is already its own mean. Otherwise the divisor is the number of
    // sources that really contributed: values 2, 6 and missing give 8 / 2 = 4.
    if (n == 1) continue;
    for (int k = q * c; k < (q + 1) * c && k < out->valueCount; ++k) {
      float& v = out->values[static_cast<size_t>(k)];
      if (n == 0) {
        UtlSetNullReal(&v);
        if (conj) UtlSetNullReal(&out->conjValues[static_cast<size_t>(k)]);
        continue;
      }
      v /= static_cast<float>(n);
      if (conj) out->conjValues[static_cast<size_t>(k)] /= static_cast<float>(n);
    }
  }
  slTakeUnion(g, out);
  return 0;
}

int DrDataSourceList::GetMerged(const FEMEntityList* request, DrSourceData* out) const {
  *out = DrSourceData();
  if (!request || request->Count() == 0) return DR_STS_NO_DATA;
  SlGathered g;
  if (int st = slGather(sources, request, &g)) return st;
  // With equal lists the first source already owns each entity, so its arrays are the merged
  // result as they stand.
  if (g.allEqual) {
    slHandOver(g, out);
    return 0;
  }
  slLayout(g, out);
  std::vector<char> taken(static_cast<size_t>(out->count), 0);
  for (const DrSourceData& s : g.data)
    slForEachEntity(s, *g.unionList, [&](int i, int u) {
      // The first source having an entity wins the whole slot. The choice is made per entity, not
      // per value, so a marker in the winning source is not filled from a later one.
      if (u < 0 || taken[static_cast<size_t>(u)]) return;
      taken[static_cast<size_t>(u)] = 1;
      slCopyInto(s, i, u, out);
      slSetSystem(s, i, u, out);
    });
  slTakeUnion(g, out);
  return 0;
}

int DrDataSourceList::GetHistory(const FEMEntityList* request, std::vector<DrSourceData>* blocks) const {
  blocks->clear();
  if (!request || request->Count() == 0) return DR_STS_NO_DATA;
  SlGathered g;
  if (int st = slGather(sources, request, &g)) return st;
  const int n = g.unionList->Count();
  blocks->resize(g.data.size());
  // Block k belongs to source k. What is common to the history (entities, count, data type,
  // location, systems, patterns) is read from block 0.
  if (g.allEqual) {
    // Every source keeps its own arrays; the first one's systems and
    // patterns serve for all.
    for (size_t k = 0; k < g.data.size(); ++k) {
      DrSourceData& b = (*blocks)[k];
      if (g.data[k].count == 0) {
        // An offset of -1 tells the reader that this source has no values for the entity; 0 would
        // be a valid start.
        b.offsets.assign(static_cast<size_t>(n), -1);
        continue;
      }
      b = std::move(g.data[k]);
      if (k > 0) {
        b.entities.reset();
        b.systems.clear();
        b.patterns.clear();
      }
    }
  } else {
    DrSourceData& head = (*blocks)[0];
    head.systems.assign(g.data[0].systems.empty() ? 0 : static_cast<size_t>(n), nullptr);
    head.patterns.assign(g.data[0].patterns.empty() ? 0 : static_cast<size_t>(n), nullptr);
    for (size_t k = 0; k < g.data.size(); ++k) {
      const DrSourceData& s = g.data[k];
      DrSourceData& b = (*blocks)[k];
      // Per union entity the source's entity index, then running offsets in
      // union order.
      std::vector<int> from(static_cast<size_t>(n), -1);
      // Records the mapping first, so that values can be packed in union order even if the source
      // iterates its entities differently. Systems and patterns in block 0 end up from the last
      // source that supplies them.
      slForEachEntity(s, *g.unionList, [&](int i, int u) {
        if (u < 0) return;
        from[static_cast<size_t>(u)] = i;
        if (!head.systems.empty() && !s.systems.empty())
          head.systems[static_cast<size_t>(u)] = s.systems[static_cast<size_t>(i)];
        if (!head.patterns.empty() && !s.patterns.empty())
          head.patterns[static_cast<size_t>(u)] = s.patterns[static_cast<size_t>(i)];
      });
      b.offsets.assign(static_cast<size_t>(n), -1);
      int running = 0;
      // Absent entities take no space. If a source has union slots 0 and 2 with 4 values each, the
      // offsets are 0, -1, 4 and valueCount is 8.
      for (int u = 0; u < n; ++u) {
        const int i = from[static_cast<size_t>(u)];
        if (i < 0) continue;
        b.offsets[static_cast<size_t>(u)] = running;
        running += slEntityLength(s, i);
      }
      b.valueCount = running;
      b.values.resize(static_cast<size_t>(running));
      if (!s.conjValues.empty()) b.conjValues.resize(static_cast<size_t>(running));
      for (int u = 0; u < n; ++u) {
        const int i = from[static_cast<size_t>(u)];
        if (i < 0) continue;
        const auto at = static_cast<std::ptrdiff_t>(s.offsets[static_cast<size_t>(i)]);
        const auto to = static_cast<std::ptrdiff_t>(b.offsets[static_cast<size_t>(u)]);
        const int len = slEntityLength(s, i);
        std::copy_n(s.values.begin() + at, len, b.values.begin() + to);
        if (!b.conjValues.empty()) std::copy_n(s.conjValues.begin() + at, len, b.conjValues.begin() + to);
      }
    }
    head.entities = std::move(g.unionList);
  }
  DrSourceData& head = (*blocks)[0];
  head.count = n;
  head.dataType = g.dataType;
  head.location = g.location;
  // In the equal case block 0 normally brings the first source's own list along; the union steps
  // in only when it has none.
  if (!head.entities) head.entities = std::move(g.unionList);
  return 0;
}

int DrDataSourceList::GetWeightedSum(const FEMEntityList* request, const float* weights, DrSourceData* out) const {
  // weights must hold one factor per source of the list, in its current order, including sources
  // that turn out to have no data.
  return slWeightedSum(sources, request, weights, out);
}

int DrDataSourceList::GetMinMax(const FEMEntityList* request, const DrOpListMinMax& record, DrSourceData* out) const {
  *out = DrSourceData();
  if (!request || request->Count() == 0) return DR_STS_NO_DATA;
  SlGathered g;
  if (int st = slGather(sources, request, &g)) return st;
  const int c = g.components;
  const int method = record.minMaxMethod;
  int outCount = 0;
  DrDeriveFn fn = nullptr;
  DrGetDeriveCallback(record.deriveType, c, &outCount, &fn);
  // Comparison needs one number per point. If the requested derivation gives none or several, a
  // scalar fallback is chosen from its output count and from whether a minimum or maximum is
  // sought.
  if (outCount != 1 || !fn) {
    const int code = outCount == 3 ? 28 : (method <= 1 ? 9 : 8);
    DrGetDeriveCallback(code, c, &outCount, &fn);
  }
  if (outCount != 1 || !fn) return DR_STS_DERIVE_NOT_SCALAR;
  // Methods 0 and 1 look for the minimum, higher ones for the maximum; 1 and 3 compare absolute
  // values. With -5 and 3, method 2 picks 3 and method 3 picks -5.
  const bool absolute = method == 1 || method == 3;
  const bool minimum = method <= 1;
  std::vector<float> imOut(1);
  auto score = [&](const DrSourceData& s, size_t at) {
    float v = 0.0f, im = 0.0f;
    // The imaginary output is requested only when the source has conjugate values, and it does not
    // enter the score.
    fn(s.values.data() + at, &v, s.conjValues.empty() ? nullptr : s.conjValues.data() + at,
       s.conjValues.empty() ? nullptr : &im);
    return absolute ? std::fabs(v) : v;
  };
  // Ties differ by direction: for a minimum the earlier source keeps the point, for a maximum an
  // equal later one replaces it.
  auto better = [&](float candidate, float current) { return minimum ? candidate < current : !(candidate < current); };
  auto takePoint = [&](const DrSourceData& s, size_t from, DrSourceData* o, size_t to) {
    // Copies the winner's original components, not the score, so the result keeps the source's
    // data type and signs.
    std::copy_n(s.values.begin() + static_cast<std::ptrdiff_t>(from), c,
                o->values.begin() + static_cast<std::ptrdiff_t>(to));
    if (!o->conjValues.empty() && !s.conjValues.empty())
      std::copy_n(s.conjValues.begin() + static_cast<std::ptrdiff_t>(from), c,
                  o->conjValues.begin() + static_cast<std::ptrdiff_t>(to));
  };
  // A point holding the missing-value marker takes no part: its score is
  // NaN, which any value of a later source replaces.
  auto scoreOrMissing = [&](const DrSourceData& s, size_t at) {
    return slMissing(s.values.data() + at, c) ? std::numeric_limits<float>::quiet_NaN() : score(s, at);
  };
  if (g.allEqual) {
    DrSourceData& first = g.data[0];
    const size_t points = static_cast<size_t>(first.valueCount / c);
    std::vector<float> current(points);
    // Scores of the values now held in the first source's arrays. They must be updated with each
    // replacement, or later sources would be compared with a value no longer there.
    for (size_t p = 0; p < points; ++p) current[p] = scoreOrMissing(first, p * static_cast<size_t>(c));
    for (size_t k = 1; k < g.data.size(); ++k) {
      const DrSourceData& s = g.data[k];
      if (s.count == 0) continue;
      const size_t n = std::min(points, static_cast<size_t>(s.valueCount / c));
      for (size_t p = 0; p < n; ++p) {
        const float sc = scoreOrMissing(s, p * static_cast<size_t>(c));
        // The NaN tests come first because comparisons with NaN are false: better() would reject a
        // valid minimum against a missing point and accept a missing candidate as a maximum.
        if (std::isnan(sc) || (!std::isnan(current[p]) && !better(sc, current[p]))) continue;
        current[p] = sc;
        takePoint(s, p * static_cast<size_t>(c), &first, p * static_cast<size_t>(c));
      }
    }
    slHandOver(g, out);
    return 0;
  }
  slLayout(g, out);
  std::vector<float> current(static_cast<size_t>(out->valueCount / c), 0.0f);
  std::vector<char> taken(static_cast<size_t>(out->count), 0);
  for (const DrSourceData& s : g.data)
    slForEachEntity(s, *g.unionList, [&](int i, int u) {
      if (u < 0) return;
      const int end = u + 1 < out->count ? out->offsets[static_cast<size_t>(u + 1)] : out->valueCount;
      const int points = std::min(slEntityLength(s, i), end - out->offsets[static_cast<size_t>(u)]) / c;
      // Read once before the point loop, so all points of the entity's first source are taken
      // without comparison; the zeros initially in current are not scores.
      const bool fresh = !taken[static_cast<size_t>(u)];
      for (int p = 0; p < points; ++p) {
        const size_t from = static_cast<size_t>(s.offsets[static_cast<size_t>(i)] + p * c);
        const size_t to = static_cast<size_t>(out->offsets[static_cast<size_t>(u)] + p * c);
        const float sc = scoreOrMissing(s, from);
        const float held = current[to / static_cast<size_t>(c)];
        if (!fresh && (std::isnan(sc) || (!std::isnan(held) && !better(sc, held)))) continue;
        current[to / static_cast<size_t>(c)] = sc;
        takePoint(s, from, out, to);
      }
      if (fresh) {
        taken[static_cast<size_t>(u)] = 1;
        slSetSystem(s, i, u, out);
      }
    });
  slTakeUnion(g, out);
  return 0;
}

int DrDataSourceList::GetInterpolated(const FEMEntityList* request, float value, int method, DrSourceData* out) const {
  *out = DrSourceData();
  if (count <= 0) return DR_STS_NO_OBJECT;
  std::vector<float> ordinal;
  const float* k = keys.data();
  // Without keys the sources count as lying at 1, 2, 3 and so on, so a value of 2.5 falls halfway
  // between the second and third.
  if (keys.empty()) {
    ordinal.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) ordinal[static_cast<size_t>(i)] = static_cast<float>(i + 1);
    k = ordinal.data();
  }
  int index[2] = {0, 0}, n = 0;
  DrFindBracketSources(value, method, count, k, index, &n);
  DrDataSource* low = sources[static_cast<size_t>(index[0])];
  if (!low) return DR_STS_NO_OBJECT;
  const bool interpolating = method == 0 || method == 1 || method == 5;
  // Other methods, and a value with no upper neighbour, return the lower source's data unchanged.
  if (!interpolating || n < 2) return low->GetData(request, out);
  const float k0 = k[index[0]], k1 = k[index[1]];
  float w[2] = {1.0f, 0.0f};
  // Linear weights between the two keys: for keys 10 and 20 and value 12.5, t is 0.25 and the
  // weights are 0.75 and 0.25. Nearly equal keys skip the division and end up at the lower source.
  if (!(k1 - k0 < SL_WEIGHT_SPAN_MIN)) {
    const float t = (value - k0) / (k1 - k0);
    w[0] = 1.0f - t;
    w[1] = t;
  }
  // A value practically on a key takes that source alone, so missing values or gaps in the other
  // cannot affect it. The matching test on w[1] also covers t above 1, which gives the upper
  // source instead of extrapolating.
  if (w[0] > 0.999f) return low->GetData(request, out);
  DrDataSource* high = sources[static_cast<size_t>(index[1])];
  if (!high) return DR_STS_NO_OBJECT;
  if (w[1] > 0.999f) return high->GetData(request, out);
  // The pair is summed in place; the sources stay with this list. A value
  // missing at either key leaves nothing to interpolate: the result is
  // missing there.
  const std::vector<DrDataSource*> pair{low, high};
  return slWeightedSum(pair, request, w, out, true);
}

void DrFindBracketSources(float value, int method, int count, const float* keys, int* indices, int* n) {
  *n = 0;
  if (count <= 0) return;
  const int lower = GmResFindInterval(value, count, keys);
  // indices needs room for two entries; the lower one is always written first when count is
  // positive.
  indices[(*n)++] = lower;
  // The upper neighbour is added only when the value lies strictly above the lower key and a next
  // source exists. An exact hit on a key thus yields one index, as do methods 2, 3 and 4.
  if (lower < count - 1 && value > keys[lower] && method != 2 && method != 3 && method != 4)
    indices[(*n)++] = lower + 1;
}
