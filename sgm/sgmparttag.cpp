/*
 * Keeps the tags of solid-modeller parts in three lists held by one static record, and finds a
 * part by its name. New and deleted tags gather in the two temporary lists until
 * EdsPsPartTagCommit folds them into the sorted committed list or EdsPsPartTagForgetLoaded drops
 * them. Walks over the committed list share one read position, so a name search, a removal or a
 * dump disturbs a walk in progress. The last function resets the caches of the CAD link.
 */
#include "sgm/sgmparttag.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "sgm/sgmcadlink.h"
#include "sgm/sgmpartattr.h"
#include "sgm/sgmxmt.h"

namespace {

struct PartTags {
  std::vector<int32_t> committed;  // ascending, each tag once
  std::size_t position = 0;        // read position of the committed list
  std::vector<int32_t> loaded;     // order of loading
  std::vector<int32_t> deleted;    // order of deletion
};
PartTags& partTags() {
  static PartTags t;
  return t;
}

}  // namespace

void EdsPsPartTagReset() {
  PartTags& t = partTags();
  EdsPsPartTagFreeCommitted();
  t.loaded.clear();
  t.deleted.clear();
}

void EdsPsPartTagFreeCommitted() {
  PartTags& t = partTags();
  std::vector<int32_t>().swap(t.committed);
  t.position = 0;
}

int EdsPsPartTagAddLoaded(int32_t tag) {
  partTags().loaded.push_back(tag);
  return 0;
}

int EdsPsPartTagAddDeleted(int32_t tag) {
  partTags().deleted.push_back(tag);
  return 0;
}

int EdsPsPartTagFreeLoaded() {
  std::vector<int32_t>().swap(partTags().loaded);
  return 0;
}

int EdsPsPartTagFreeDeleted() {
  std::vector<int32_t>().swap(partTags().deleted);
  return 0;
}

// The binary search relies on the ascending order this insert keeps: 5 added to {3, 7} lands
// before 7, while a second 7 changes nothing.
int EdsPsPartTagAddCommitted(int32_t tag) {
  auto& c = partTags().committed;
  auto at = std::lower_bound(c.begin(), c.end(), tag);
  if (at == c.end() || *at != tag) c.insert(at, tag);
  return 1;
}

// The read position returns to 0 even when the tag was absent, so removing inside a Next loop
// starts the walk over.
int EdsPsPartTagRemoveCommitted(int32_t tag) {
  PartTags& t = partTags();
  t.committed.erase(std::remove(t.committed.begin(), t.committed.end(), tag), t.committed.end());
  t.position = 0;
  return 0;
}

int EdsPsPartTagCommit() {
  PartTags& t = partTags();
  // Loaded tags go in before deleted ones come out, so a tag on both lists ends up uncommitted.
  for (int32_t tag : t.loaded) (void)EdsPsPartTagAddCommitted(tag);
  for (int32_t tag : t.deleted) (void)EdsPsPartTagRemoveCommitted(tag);
  t.loaded.clear();
  t.deleted.clear();
  return 0;
}

void EdsPsPartTagForgetLoaded() {
  partTags().loaded.clear();
  partTags().deleted.clear();
}

int EdsPsPartTagFirst(int32_t* tag) {
  partTags().position = 0;
  return EdsPsPartTagNext(tag);
}

int EdsPsPartTagNext(int32_t* tag) {
  PartTags& t = partTags();
  if (t.position >= t.committed.size()) return 0;
  *tag = t.committed[t.position++];
  return 1;
}

int EdsPsPartTagLast(int32_t* tag) {
  PartTags& t = partTags();
  t.position = t.committed.size();
  return EdsPsPartTagPrevious(tag);
}

// The position lies between entries: with {5, 9}, First gives 5, Next gives 9, and Previous then
// gives 9 again.
int EdsPsPartTagPrevious(int32_t* tag) {
  PartTags& t = partTags();
  if (t.position == 0) return 0;
  *tag = t.committed[--t.position];
  return 1;
}

int EdsPsPartTagNameMatches(const char* name, const int32_t* tag) {
  char part[512] = {};
  if (int st = SgmDbGetCadPartName(*tag, part)) return st;
  return std::strcmp(part, name) == 0 ? 1 : 0;
}

int EdsPsPartTagFindByName(const char* name, int32_t* tag) {
  PartTags& t = partTags();
  for (auto it = t.loaded.rbegin(); it != t.loaded.rend(); ++it) {
    *tag = *it;
    // A negative query status is non-zero too and ends the search just as a match does; callers
    // must test the sign.
    if (int r = EdsPsPartTagNameMatches(name, tag)) return r;
  }
  int32_t c = 0;
  for (int more = EdsPsPartTagLast(&c); more; more = EdsPsPartTagPrevious(&c)) {
    *tag = c;
    if (int r = EdsPsPartTagNameMatches(name, tag)) return r;
  }
  *tag = 0;
  return 0;
}

int EdsPsEntityInPart(int32_t entity, int32_t* part) {
  int p = 0;
  if (SgmPsGetInstance(entity, &p) != 0 || p <= 0) return 0;
  *part = p;
  return 1;
}

int EdsPsPartTagDump() {
  PartTags& t = partTags();
  int r = std::printf("Committed Part Tags:\n");
  for (int32_t tag : t.committed) r = std::printf(" %d\n", tag);
  t.position = t.committed.size();
  r = std::printf("Temporarily loaded part tags:\n");
  for (int32_t tag : t.loaded) r = std::printf(" %d\n", tag);
  r = std::printf("Temporarily deleted part tags:\n");
  for (int32_t tag : t.deleted) r = std::printf(" %d\n", tag);
  return r;
}

void SgmPsResetCaches() {
  SgmPsClearNameTable();
  SgmPsResetTable512();
  SgmPsResetTable256();
  SgmPsResetFlags();
  SgmPsResetPairCache2();
  SgmPsResetPairCache();
  SgmCadTagTableFree();
  EdsPsBlobTransmitReset();
}
