// Scratch page store over malloc'ed pages.
#include "db/util/btree/bTreeScratchStore.h"

#include <cstdlib>
#include <vector>

#include "db/util/btree/bTreeEngine.h"

namespace {

// Keeps B-tree pages in malloc'ed memory, with one state and one page table per selector.
// bTreeScratchInstall stores the configuration and registers a table of plain function pointers,
// through which the engine reaches scratchGet, scratchAlloc, scratchFree and scratchGrow. Page
// numbers index the state's table; a freed number keeps its place there and is given out again
// later. Installing or removing a store frees its pages, so an index built on them must not be
// used afterwards.
constexpr int kScratchNoMemory = 13000211;

// A page number is an index into table, so entries are not erased one by one; a free page is an
// entry with a null address.
struct ScratchState {
  BTreeScratchConfig config{};
  std::vector<PageTableEntry> table;
  std::vector<int32_t> freeEntries;  // most recently freed last
  int32_t live = 0;
  BTreePosition current{-1, 0};
};

ScratchState scratchStates[BTREE_STORE_COUNT];

// The configuration stays. Freed entries hold null, which std::free accepts.
void scratchReleaseAll(ScratchState& s) {
  for (PageTableEntry& e : s.table) std::free(e.address);
  s.table.clear();
  s.freeEntries.clear();
  s.live = 0;
  s.current = {-1, 0};
}

int scratchGet(ScratchState& s, int32_t page, PageTableEntry** entry) {
  if (page < 0 || page >= static_cast<int32_t>(s.table.size()) || !s.table[page].address) return BTREE_STS_BAD_ARGUMENT;
  *entry = &s.table[page];
  return 0;
}

// The memory is obtained before the table changes, so a failure leaves the state as it was.
// push_back may move the table, which ends the validity of entries given out earlier.
int scratchAlloc(ScratchState& s, int32_t bytes, int32_t* page, PageTableEntry** entry) {
  char* memory = static_cast<char*>(std::calloc(1, static_cast<size_t>(bytes)));
  if (!memory) return kScratchNoMemory;
  int32_t id;
  if (!s.freeEntries.empty()) {
    id = s.freeEntries.back();
    s.freeEntries.pop_back();
  } else {
    id = static_cast<int32_t>(s.table.size());
    s.table.push_back(PageTableEntry{});
  }
  s.table[id] = PageTableEntry{memory, bytes, 0, 0, 0, 0, 0};
  ++s.live;
  *page = id;
  *entry = &s.table[id];
  return 0;
}

int scratchSized(ScratchState& s, int32_t bytes, int32_t* page, PageTableEntry** entry) {
  const BTreeScratchConfig& c = s.config;
  // With the memory configuration a request for 40 bytes gives 128 and one for 300 gives 300; with
  // the index heap configuration both give 4096.
  int32_t size = c.sizedFixed ? c.nodeBytes : (bytes > c.sizedMinBytes ? bytes : c.sizedMinBytes);
  return scratchAlloc(s, size, page, entry);
}

int scratchFree(ScratchState& s, int32_t page) {
  PageTableEntry* e;
  if (int st = scratchGet(s, page, &e)) return st;
  std::free(e->address);
  *e = PageTableEntry{};
  s.freeEntries.push_back(page);
  --s.live;
  return 0;
}

int scratchGrow(ScratchState& s, int32_t page) {
  PageTableEntry* e;
  if (int st = scratchGet(s, page, &e)) return st;
  const int32_t limit = s.config.growLimitBytes;
  if (e->size >= limit) return 0;
  // With a limit of 1024, a page of 300 bytes grows to 600 and then to 1024. A page at the limit
  // also returns 0, so the caller has to compare capacities.
  const int32_t size = e->size * 2 < limit ? e->size * 2 : limit;
  char* memory = static_cast<char*>(std::realloc(e->address, static_cast<size_t>(size)));
  if (!memory) return 0;  // stays as it is; the node splits instead
  e->address = memory;
  e->size = size;
  return 0;
}

// The page operations take no context argument, so the selector is compiled into each function.
template <int S>
struct ScratchOps {
  static int get(int32_t page, PageTableEntry** entry) { return scratchGet(scratchStates[S], page, entry); }
  static int sized(int32_t bytes, int32_t* page, PageTableEntry** entry) {
    return scratchSized(scratchStates[S], bytes, page, entry);
  }
  static int node(int32_t* page, PageTableEntry** entry) {
    return scratchAlloc(scratchStates[S], scratchStates[S].config.nodeBytes, page, entry);
  }
  static int release(int32_t page) { return scratchFree(scratchStates[S], page); }
  static int grow(int32_t page) { return scratchGrow(scratchStates[S], page); }
  static BTreePosition* current() { return &scratchStates[S].current; }
};

template <int S>
constexpr BTreePageStore scratchTable(bool growable) {
  return BTreePageStore{ScratchOps<S>::get,
                        ScratchOps<S>::sized,
                        ScratchOps<S>::node,
                        ScratchOps<S>::release,
                        growable ? ScratchOps<S>::grow : nullptr,
                        ScratchOps<S>::current};
}

const BTreePageStore scratchTables[BTREE_STORE_COUNT][2] = {
    {scratchTable<0>(false), scratchTable<0>(true)},
    {scratchTable<1>(false), scratchTable<1>(true)},
};
static_assert(BTREE_STORE_COUNT == 2, "one scratch table pair per selector");

bool scratchSelectorOk(int selector) { return selector >= 0 && selector < BTREE_STORE_COUNT; }

// Indexes the tables unchecked; the selector must be in range.
bool scratchIsInstalled(int selector) {
  const BTreePageStore* t = bTreeGetPageStore(selector);
  return t == &scratchTables[selector][0] || t == &scratchTables[selector][1];
}

}  // namespace

BTreeScratchConfig bTreeScratchIndexHeapConfig() { return {4096, true, 4096, 0}; }

BTreeScratchConfig bTreeScratchMemoryConfig() { return {128, false, 1024, 1024}; }

int bTreeScratchInstall(int selector, const BTreeScratchConfig& config) {
  if (!scratchSelectorOk(selector) || config.nodeBytes < 16 || config.sizedMinBytes < 0 || config.growLimitBytes < 0)
    return BTREE_STS_BAD_ARGUMENT;
  ScratchState& s = scratchStates[selector];
  // The old pages go before the new sizes take effect.
  scratchReleaseAll(s);
  s.config = config;
  bTreeSetPageStore(selector, &scratchTables[selector][config.growLimitBytes > 0 ? 1 : 0]);
  return 0;
}

void bTreeScratchRemove(int selector) {
  if (!scratchSelectorOk(selector)) return;
  scratchReleaseAll(scratchStates[selector]);
  // A store of another kind installed for this selector stays in place.
  if (scratchIsInstalled(selector)) bTreeSetPageStore(selector, nullptr);
}

const BTreePageStore* bTreeScratchTable(int selector) {
  if (!scratchSelectorOk(selector)) return nullptr;
  return &scratchTables[selector][scratchStates[selector].config.growLimitBytes > 0 ? 1 : 0];
}

int32_t bTreeScratchLivePages(int selector) { return scratchSelectorOk(selector) ? scratchStates[selector].live : 0; }
