/*
 * Answers membership, position and snapshot queries by walking two pair lists through the read
 * position each list keeps. A query that walks a list rewinds it afterwards, so it must not be
 * used in the middle of another walk of the same list. A search also sorts the list, so a position
 * noted before it may name another pair afterwards.
 */
#include "solidtools/pstools/psincongruent.h"

#include "sgm/sgmincongruent.h"

namespace {

constexpr SgmIncongruentList kFirst = SGM_INCONGRUENT_MARKERS;
constexpr SgmIncongruentList kSecond = SGM_INCONGRUENT_HIGHLIGHTS;

int findIn(SgmIncongruentList list, int first, int second) {
  if (SgmIncongruentGeomListCount(list) <= 0) return 0;
  SgmIncongruentGeomSortList(list);
  int found = 0, a = 0, b = 0;
  while (SgmIncongruentGeomNextPair(list, &a, &b))
    if (a == first && b == second) {
      found = 1;
      break;
    }
  SgmIncongruentGeomRewindList(list);
  return found;
}

int pairAt(SgmIncongruentList list, int position, int* first, int* second) {
  if (SgmIncongruentGeomListCount(list) <= 0) return 0;
  SgmIncongruentGeomRewindList(list);
  int found = 0;
  // Counts pairs from the start, so reading a whole list by position takes quadratic time. A
  // negative position matches nothing.
  for (int i = 0; SgmIncongruentGeomNextPair(list, first, second); ++i)
    if (i == position) {
      found = 1;
      break;
    }
  SgmIncongruentGeomRewindList(list);
  return found;
}

void fill(SgmIncongruentList list, int* active, int* count, std::vector<int>* pairs) {
  *active = SgmIncongruentGeomListEnabled(list);
  // The same vector is refilled on each call, so old pairs must go first. Three pairs leave six
  // integers.
  pairs->clear();
  SgmIncongruentGeomRewindList(list);
  int a = 0, b = 0;
  while (SgmIncongruentGeomNextPair(list, &a, &b)) pairs->insert(pairs->end(), {a, b});
  SgmIncongruentGeomRewindList(list);
  *count = static_cast<int>(pairs->size());
}

}  // namespace

int SgmIncongruentGeomClearMarker() {
  SgmIncongruentGeomCloseSegment();
  return 0;
}

const SgmIncongruentGeomState* SgmIncongruentGeomGetState() {
  // One object serves all callers, so two threads must not ask for the state at the same time.
  static SgmIncongruentGeomState state;
  fill(kFirst, &state.firstActive, &state.firstCount, &state.first);
  fill(kSecond, &state.secondActive, &state.secondCount, &state.second);
  return &state;
}

int SgmIncongruentGeomActive() {
  int total = 0;
  return SgmIncongruentGeomPending(&total);
}

int SgmIncongruentGeomCount(int* total) {
  const int active = SgmIncongruentGeomPending(total);
  *total *= 2;  // integers, two a pair
  return active;
}

int SgmIncongruentGeomFindInFirst(int first, int second) { return findIn(kFirst, first, second); }
int SgmIncongruentGeomFindInSecond(int first, int second) { return findIn(kSecond, first, second); }
int SgmIncongruentGeomFirstAt(int position, int* first, int* second) { return pairAt(kFirst, position, first, second); }
int SgmIncongruentGeomSecondAt(int position, int* first, int* second) {
  return pairAt(kSecond, position, first, second);
}
