// Merged walk over visible and hidden members.
#include "db/fem/util/dbmemberwalk.h"

#include <cstddef>
#include <cstring>

#include "db/util/dbfatal.h"

namespace {

// Walks two indexes as one ordered sequence, the visible entry going first when keys are equal.
// Each side keeps a position and a status in the walk, and any status but 0 means that side
// delivers no more. DbMembershipWalkStart must place both sides before the other calls;
// DbMembershipWalkNext then yields one record per call, while DbMembershipWalkTake collects the
// ids of one group, reading visible entries a page at a time and using the single step for hidden
// ones. Positions are turned into addresses afresh for each access, since pages may move.
int memberWalkPosition(BTreeIndex* index, const void* key, int* status, BTreePosition* position) {
  int st = bTreeSearch(index, BTREE_SEARCH_AT_ABOVE, key, nullptr, nullptr);
  if (st != 0 && st != BTREE_STS_NO_RECORD) return st;
  *status = st;
  if (st == 0) {
    *position = {index->cursorPage, index->cursorKeyOffset};
  } else {
    *position = {-1, 0};
  }
  return 0;
}

// Refuses a position whose key and data would reach beyond the used part of the page. The address
// holds only as long as the page stays where it is.
int memberWalkAddress(const BTreeIndex* index, const BTreePosition& position, const char** address) {
  const BTreePageStore* store = bTreeGetPageStore(index->pageStore);
  if (!store) return BTREE_STS_BAD_ARGUMENT;
  PageTableEntry* entry = nullptr;
  if (int st = store->getPage(position.page, &entry)) return st;
  if (!entry || !entry->address || position.keyOffset < 0 ||
      position.keyOffset + index->keyLength + index->dataLength > entry->used)
    return BTREE_STS_BAD_ARGUMENT;
  *address = entry->address + position.keyOffset;
  return 0;
}

}  // namespace

// Both sides start at the first key not below `key`. An index without such a key is no error: its
// side just starts out finished.
int DbMembershipWalkStart(DbMembershipWalk* walk, BTreeIndex* visibleIndex, BTreeIndex* hiddenIndex, const void* key) {
  if (!walk || !visibleIndex || !hiddenIndex || !key) return BTREE_STS_BAD_ARGUMENT;
  if (int st = memberWalkPosition(visibleIndex, key, &walk->visibleStatus, &walk->visiblePosition)) return st;
  if (int st = memberWalkPosition(hiddenIndex, key, &walk->hiddenStatus, &walk->hiddenPosition)) return st;
  return 0;
}

int DbMembershipWalkNext(DbMembershipWalk* walk, BTreeIndex* visibleIndex, BTreeIndex* hiddenIndex, void* keyOut,
                         void* dataOut) {
  if (!walk || !visibleIndex || !hiddenIndex) return BTREE_STS_BAD_ARGUMENT;
  if (walk->visibleStatus != 0 && walk->hiddenStatus != 0) return BTREE_STS_NO_RECORD;
  // Copy the records: the compare and the advance may move pages.
  const char* visible = nullptr;
  const char* hidden = nullptr;
  if (walk->visibleStatus == 0) {
    if (int st = memberWalkAddress(visibleIndex, walk->visiblePosition, &visible)) return st;
  }
  if (walk->hiddenStatus == 0) {
    if (int st = memberWalkAddress(hiddenIndex, walk->hiddenPosition, &hidden)) return st;
  }
  bool chooseHidden = visible == nullptr;
  // The visible index's comparison serves for both records, so the two indexes must order and lay
  // out their keys alike.
  if (visible && hidden) chooseHidden = visibleIndex->compare(visible, hidden) > 0;
  BTreeIndex* index = chooseHidden ? hiddenIndex : visibleIndex;
  const char* record = chooseHidden ? hidden : visible;
  if (keyOut) std::memcpy(keyOut, record, static_cast<std::size_t>(index->keyLength));
  if (dataOut && index->dataLength > 0)
    std::memcpy(dataOut, record + index->keyLength, static_cast<std::size_t>(index->dataLength));
  int* status = chooseHidden ? &walk->hiddenStatus : &walk->visibleStatus;
  BTreePosition* position = chooseHidden ? &walk->hiddenPosition : &walk->visiblePosition;
  // Only the side that delivered advances. Reaching its end is stored in its status while the call
  // still returns 0, because a record was handed out; the next call sees the end.
  const int st = bTreeNext(index, position, nullptr, nullptr);
  *status = st;
  if (st != 0 && st != BTREE_STS_NO_RECORD) return st;
  return 0;
}

// Returns 0 when max ids were taken and BTREE_STS_NO_RECORD when the group ran out. If both happen
// together it returns 0, and the next call reports the end with none taken. Visible (7,1), (7,4),
// (8,2) and hidden (7,3) give 1, 3, 4 for group 7.
int DbMembershipWalkTake(DbMembershipWalk* walk, BTreeIndex* visibleIndex, BTreeIndex* hiddenIndex, int32_t group,
                         int32_t* ids, int max, int* taken) {
  *taken = 0;
  if (!walk || !visibleIndex || !hiddenIndex || !ids || max < 0) return BTREE_STS_BAD_ARGUMENT;
  constexpr int32_t kKeyRoom = 16;
  const int32_t keyLength = visibleIndex->keyLength;
  // A key starts with the group and the id, 4 bytes each, and must fit into the hiddenKey buffer.
  if (keyLength < static_cast<int32_t>(2 * sizeof(int32_t)) || keyLength > kKeyRoom ||
      hiddenIndex->keyLength != keyLength)
    return BTREE_STS_BAD_ARGUMENT;
  int k = 0;
  // Each exit from here on goes through this, so ids taken before an error are still counted.
  auto end = [&](int st) {
    *taken = k;
    return st;
  };
  while (k < max) {
    int32_t key[2];
    // The hidden walk's entry while it is one of the group's: visible entries up to it go first.
    char hiddenKey[kKeyRoom];
    bool hiddenInGroup = false;
    if (walk->hiddenStatus == 0) {
      const char* hidden = nullptr;
      if (int st = memberWalkAddress(hiddenIndex, walk->hiddenPosition, &hidden)) return end(st);
      std::memcpy(hiddenKey, hidden, static_cast<std::size_t>(keyLength));
      std::memcpy(key, hiddenKey, sizeof key);
      hiddenInGroup = key[0] == group;
    }
    const bool visibleFirst = walk->visibleStatus == 0;
    int32_t used = 0, count = 0, size = 0;
    bool ended = false, hiddenNext = !visibleFirst;
    if (visibleFirst) {
      // The rest of the visible entry's page at once.
      const char* run = nullptr;
      if (int st = bTreeRunAt(visibleIndex, &walk->visiblePosition, &run, &count, &size)) return end(st);
      for (; used < count && k < max; ++used) {
        const char* entry = run + static_cast<std::ptrdiff_t>(used) * size;
        // A page's keys rise: others come of a damaged index.
        if (used > 0 && visibleIndex->compare(entry - size, entry) >= 0)
          dbDamaged("an index holds its keys out of order");
        // Strictly greater, so that on equal keys the visible entry goes first, as in
        // DbMembershipWalkNext.
        if (hiddenInGroup && visibleIndex->compare(entry, hiddenKey) > 0) {
          hiddenNext = true;
          break;
        }
        std::memcpy(key, entry, sizeof key);
        if (key[0] != group) {
          ended = true;
          break;
        }
        ids[k++] = key[1];
      }
    }
    if (hiddenNext || (!ended && used < count)) {
      // The walk stands at the visible entry not taken.
      if (visibleFirst) walk->visiblePosition.keyOffset += used * size;
      // Reached without a hidden entry due only when max was hit inside the page; the position now
      // stands on the first entry not taken, where the next call resumes.
      if (!hiddenNext) break;
      // The visible side is finished and the hidden one has nothing left in this group.
      if (!hiddenInGroup) return end(BTREE_STS_NO_RECORD);
      // One step of the merge takes the hidden entry.
      if (int st = DbMembershipWalkNext(walk, visibleIndex, hiddenIndex, key, nullptr)) return end(st);
      if (key[0] != group) return end(BTREE_STS_NO_RECORD);
      ids[k++] = key[1];
      continue;
    }
    // The page's entries were taken up to its last, or up to the one that ended the group: the
    // walk goes on past it.
    walk->visiblePosition.keyOffset += (ended ? used : count - 1) * size;
    // The position stands on the last entry dealt with, and one step leads past it: with 5 entries
    // taken it was moved by 4 sizes, and this goes on to the next page.
    const int st = bTreeNext(visibleIndex, &walk->visiblePosition, nullptr, nullptr);
    walk->visibleStatus = st;
    if (st != 0 && st != BTREE_STS_NO_RECORD) return end(st);
    if (ended) return end(BTREE_STS_NO_RECORD);
  }
  return end(k < max ? BTREE_STS_NO_RECORD : 0);
}
