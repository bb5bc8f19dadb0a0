// Merged walk over visible and hidden members.
#include "db/fem/util/dbmemberwalk.h"

#include <cstring>

namespace {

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
  if (visible && hidden) chooseHidden = visibleIndex->compare(visible, hidden) > 0;
  BTreeIndex* index = chooseHidden ? hiddenIndex : visibleIndex;
  const char* record = chooseHidden ? hidden : visible;
  if (keyOut) std::memcpy(keyOut, record, static_cast<std::size_t>(index->keyLength));
  if (dataOut && index->dataLength > 0)
    std::memcpy(dataOut, record + index->keyLength, static_cast<std::size_t>(index->dataLength));
  int* status = chooseHidden ? &walk->hiddenStatus : &walk->visibleStatus;
  BTreePosition* position = chooseHidden ? &walk->hiddenPosition : &walk->visiblePosition;
  const int st = bTreeNext(index, position, nullptr, nullptr);
  *status = st;
  if (st != 0 && st != BTREE_STS_NO_RECORD) return st;
  return 0;
}
