// Pick-list string creator: the records are written as list text into a
// private evaluation store and fetched back as one sublist's text.
#include "lp/util/lpstrcreate.h"

#include <cstring>

#include "lp/eval/lpstore.h"
#include "lp/main/lppick.h"

namespace {

constexpr int lpCreatorBlockSize = 4096;

}  // namespace

int LpPicklistStringCreator(const LpPickRecord* records, int count, int sort, int room, char* buffer, int* length) {
  *length = 0;
  if (room > 0) buffer[0] = '\0';
  LpEvalStore* store = LpEvalStoreCreate(lpCreatorBlockSize);
  if (!store) return LP_STS_NO_MEMORY;
  int* order = nullptr;
  int st = 0;
  if (sort) {
    st = LpSortPickRecordIndex(store, records, count, &order);
  } else {
    void* space = nullptr;
    // One slot more than count is requested, so an empty list still asks for a non-zero size. The
    // loop fills the identity order, which keeps the records as given.
    st = LpGetHeapSpace(store, (count + 1) * static_cast<int>(sizeof(int)), &space);
    order = static_cast<int*>(space);
    for (int i = 0; st == 0 && i <= count; ++i) order[i] = i;
  }
  LpNode* list = nullptr;
  if (st == 0) st = LpPickRecordsToListText(store, records, order, count, &list);
  if (st == 0) {
    // The fetch receives only the store, so the list has to be hooked in as its head and current
    // node first.
    store->head = store->current = list;
    st = LpSublistFetch(store, room, buffer, length);
  }
  // Drops the first and last character of the sublist text: a length of 7 moves 5 characters down
  // and puts the NUL at index 5.
  if (st == 0 && *length >= 3) {
    std::memmove(buffer, buffer + 1, static_cast<size_t>(*length - 2));
    *length -= 2;
    buffer[*length] = '\0';
  }
  LpEvalCleanup(store);
  return st;
}
