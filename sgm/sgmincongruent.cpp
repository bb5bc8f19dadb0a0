/*
 * Holds two lists of (kind, id) pairs and the id of one display segment in a single state shared
 * by the whole process. Adding to a disabled list goes through the reset, which enables both
 * lists; cleanup disables them and frees their storage. Readers sort or rewind a list and then
 * draw pairs one at a time through its read position. There is no locking, so calls must not
 * overlap between threads.
 */
#include "sgm/sgmincongruent.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "sgm/sgmincongruentshow.h"

namespace {

using Pair = std::pair<int, int>;
struct PairList {
  std::vector<Pair> items;
  // Index of the next pair to hand out. Sorting, removal and compaction set it to 0 because they
  // move the items; an append leaves it alone.
  std::size_t read = 0;
  bool enabled = false;
};
struct IncongruentState {
  PairList markers;
  PairList highlights;
  // Can be negative while segmentOpen is true, when the display gave no segment, so the flag and
  // not the id tells whether one is open.
  int segment = -1;
  bool segmentOpen = false;
};
IncongruentState& incongruent() {
  // Built at the first call, so use does not depend on the initialisation order of other statics.
  static IncongruentState s;
  return s;
}

PairList& listOf(SgmIncongruentList list) {
  return list == SGM_INCONGRUENT_MARKERS ? incongruent().markers : incongruent().highlights;
}

int addPair(PairList& list, int kind, int id) {
  // The reset acts on both lists and closes an open segment, so this first pair starts everything
  // afresh.
  if (!list.enabled) (void)SgmIncongruentGeomReset();
  list.items.emplace_back(kind, id);
  return 0;
}

int removePair(PairList& list, int kind, int id) {
  if (!list.enabled || list.items.empty()) return 0;
  // Sorting brings equal pairs together, so comparing with the last kept pair is enough: removing
  // (2, 5) from (2, 7), (2, 5), (2, 7) leaves one (2, 7).
  std::sort(list.items.begin(), list.items.end());
  std::vector<Pair> kept;
  for (const Pair& p : list.items) {
    if (p == Pair(kind, id)) continue;
    if (!kept.empty() && kept.back() == p) continue;
    kept.push_back(p);
  }
  list.items.swap(kept);
  list.read = 0;
  if (list.items.empty()) list.enabled = false;
  return 0;
}

}  // namespace

int SgmIncongruentGeomCleanup() {
  IncongruentState& s = incongruent();
  SgmIncongruentGeomCloseSegment();
  for (PairList* l : {&s.markers, &s.highlights}) {
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    if (l->enabled) std::vector<Pair>().swap(l->items);
    l->read = 0;
    l->enabled = false;
  }
  return 0;
}

int SgmIncongruentGeomReset() {
  (void)SgmIncongruentGeomCleanup();
  IncongruentState& s = incongruent();
  for (PairList* l : {&s.markers, &s.highlights}) {
    l->items.clear();
    l->read = 0;
    l->enabled = true;
  }
  return 0;
}

int SgmIncongruentGeomAddMarker(int kind, int id) { return addPair(incongruent().markers, kind, id); }
int SgmIncongruentGeomAddHighlight(int kind, int id) { return addPair(incongruent().highlights, kind, id); }
int SgmIncongruentGeomRemoveMarker(int kind, int id) { return removePair(incongruent().markers, kind, id); }
int SgmIncongruentGeomRemoveHighlight(int kind, int id) { return removePair(incongruent().highlights, kind, id); }

// The sort is by kind before id, so equal ids meet only within a kind: (3, 9), (3, 4), (3, 9)
// becomes (3, 4), (3, 9), but (2, 9), (3, 4), (3, 9) stays whole.
int SgmIncongruentGeomCompactHighlights() {
  auto& items = incongruent().highlights.items;
  std::sort(items.begin(), items.end());
  std::vector<Pair> kept;
  for (const Pair& p : items)
    if (kept.empty() || kept.back().second != p.second) kept.push_back(p);
  items.swap(kept);
  incongruent().highlights.read = 0;
  return 0;
}

int SgmIncongruentGeomCountHighlights() {
  const PairList& l = incongruent().highlights;
  return l.enabled ? static_cast<int>(l.items.size()) : 0;
}

int SgmIncongruentGeomGetHighlightIds(int n, int* ids) {
  // A negative n makes the count negative, and the loop then writes nothing.
  const int count = std::min(n, SgmIncongruentGeomCountHighlights());
  for (int i = 0; i < count; ++i) ids[i] = incongruent().highlights.items[static_cast<std::size_t>(i)].second;
  return 0;
}

int SgmIncongruentGeomPending(int* total) {
  const IncongruentState& s = incongruent();
  *total = 0;
  for (const PairList* l : {&s.markers, &s.highlights})
    if (l->enabled) *total += static_cast<int>(l->items.size());
  // The answer follows the flags, not the total: right after a reset it is 1 with a total of 0.
  return s.markers.enabled || s.highlights.enabled ? 1 : 0;
}

// The caller's array needs room for 2 * n ints; the return value counts pairs, not ints.
int SgmIncongruentGeomMarkers(int n, int* pairs) {
  const PairList& l = incongruent().markers;
  const int count = l.enabled ? std::min(n, static_cast<int>(l.items.size())) : 0;
  for (int i = 0; i < count; ++i) {
    pairs[2 * i] = l.items[static_cast<std::size_t>(i)].first;
    pairs[2 * i + 1] = l.items[static_cast<std::size_t>(i)].second;
  }
  return count;
}

int SgmIncongruentGeomListCount(SgmIncongruentList list) {
  const PairList& l = listOf(list);
  return l.enabled ? static_cast<int>(l.items.size()) : 0;
}

int SgmIncongruentGeomListEnabled(SgmIncongruentList list) { return listOf(list).enabled ? 1 : 0; }

void SgmIncongruentGeomSortList(SgmIncongruentList list) {
  PairList& l = listOf(list);
  std::sort(l.items.begin(), l.items.end());
  l.read = 0;
}

int SgmIncongruentGeomNextPair(SgmIncongruentList list, int* kind, int* id) {
  PairList& l = listOf(list);
  if (!l.enabled || l.read >= l.items.size()) return 0;
  *kind = l.items[l.read].first;
  *id = l.items[l.read].second;
  ++l.read;
  return 1;
}

void SgmIncongruentGeomRewindList(SgmIncongruentList list) { listOf(list).read = 0; }

void SgmIncongruentGeomOpenSegment() {
  // Closing comes first because the old id would be lost once the new one is stored.
  SgmIncongruentGeomCloseSegment();
  IncongruentState& s = incongruent();
  s.segment = SgmIncongruentDisplay().openSegment();
  s.segmentOpen = true;
}

void SgmIncongruentGeomCloseSegment() {
  IncongruentState& s = incongruent();
  if (!s.segmentOpen) return;
  // A negative id never came from a real segment, so the display is not told to close it.
  if (s.segment >= 0) SgmIncongruentDisplay().closeSegment(s.segment);
  s.segmentOpen = false;
  s.segment = -1;
}

int SgmIncongruentGeomSegment(int* id) {
  const IncongruentState& s = incongruent();
  *id = s.segment;
  return s.segmentOpen ? 1 : 0;
}
