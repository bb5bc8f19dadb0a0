/*
 * Stores items of registered types in blocks of memory and links them into lists, with hash tables
 * to find them by id and by label. An item's data follows its LmItemHeader, and callers hold only
 * the data address. The LM_ calls resolve the list and pass inserts and deletes on to lm__Insert
 * and lm__Delete; findSlot supplies slots and freeSlot takes them back. A delete can set off a
 * collection that moves other items of the type, so data addresses kept across one may no longer
 * hold. All state sits in one LmState: LM_Init comes first, and LM_Exit refuses while lists or
 * types remain.
 */
#include "utilities/lm/lm.h"

#include "utilities/lm/lmstore.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "utilities/memory/mem.h"

namespace {

constexpr int H = LM_HEADER_SIZE;

// Stands directly before the data, in used and free space alike. In a free slot or chunk, prev and
// next link the block's free chain instead of a list. Blocks are walked from header to header by
// size, so size must stay correct even when the space is free.
struct LmItemHeader {
  LmItemHeader* idLink;
  int32_t id;  // 0: free slot or chunk
  int32_t list;
  LmItemHeader* prev;
  LmItemHeader* next;
  int32_t size;
  int32_t label;
  LmItemHeader* labelLink;
};
// dataOf adds H and the entries that take a data address subtract it, so the constant must match
// the struct.
static_assert(sizeof(LmItemHeader) == H, "item header size");

struct LmBlockDesc {
  LmBlockDesc* next;
  LmItemHeader* firstFree;
  int inUse;
  int freeCount;
  // Lets findSlot pass over a block without walking its free chain; 0 when nothing is free.
  int largestFree;
  char* dataStart;
  char* dataEnd;
  int dataBytes;
  // The address the allocator returned. dataStart is this rounded up, so memory must be released
  // through raw.
  void* raw;
  long seq;  // place in the type's chain: blocks are appended in increasing order
  LmBlockDesc* prev;
  long held;  // data bytes of the items in use
};

// Indexes over a type's blocks, so that finding the first block with room
// and the block of an address do not walk the chain.
struct LmBlockIndex {
  std::map<long, LmBlockDesc*> withFree;        // by chain place
  std::map<const char*, LmBlockDesc*> byStart;  // by data start
  // With the place negated, the first entry is the block with the fewest items and, among equals,
  // the latest one.
  std::set<std::pair<int, long>> byUse;         // fixed-size blocks by (items in use, -place)
  std::map<long, LmBlockDesc*> byPlace;
  // Variable-size blocks by (average item size, items in use, place), and the
  // places of blocks whose free space is not one chunk at their end.
  std::set<std::tuple<long, int, long>> byAverage;
  std::set<long> uncompacted;
  LmBlockDesc* tail = nullptr;
  long nextSeq = 0;
};

struct LmListHandle;

struct LmTypeRec {
  int id;
  char name[33];
  int granularity;
  int itemSize;
  bool variable;
  // One counter serves all lists of the type, so an id is not repeated between them or after a
  // delete.
  int nextId;
  LmBlockDesc* firstBlock;
  int blockCount;
  // Counts data bytes only. Headers are left out, so splitting or merging free chunks changes the
  // total.
  long freeBytes;
  long usedBytes;
  int listCount;
  LmListHandle* lists;  // the type's lists, chained through typeNext
  LmBlockIndex* blocks;
};

struct LmListHandle {
  int id;
  int count;
  int labelled;
  int type;
  LmItemHeader* head;
  LmItemHeader* tail;
  LmItemHeader* current;
  LmItemHeader* labelCursor;
  // The level whose bucketsOf value is idBuckets; 0 until the first insert builds the table.
  int idLevel;
  int idBuckets;
  LmItemHeader** idTable;
  int labelBuckets;
  LmItemHeader** labelTable;
  LmListHandle* typePrev;
  LmListHandle* typeNext;
};

struct LmState {
  bool init = false;
  // Type and list ids start at 4, and the lookups reject anything lower.
  int nextType = 4;
  int nextList = 4;
  int granCB = 101, granType = 51, granLH = 101;
  bool hetGC = true, homGC = true;
  std::vector<LmTypeRec*> types;  // by id
  std::unordered_map<int, LmListHandle*> lists;
  // The list found last, kept to spare a map lookup. dropList must clear it before the handle is
  // freed.
  LmListHandle* lastList = nullptr;
  // Label iteration.
  int iterList = 0, iterLabel = 0;
};

LmState& S() {
  // Allocated once and not destroyed, so the state is still there for calls made while static
  // objects are torn down.
  static LmState* s = new LmState;
  return *s;
}

void* lmAlloc(size_t bytes) { return MemAlloc(MEM_APPL_LM, static_cast<unsigned>(bytes), "lm", __LINE__); }
void lmFree(void* p) {
  if (p) MemFree(MEM_APPL_LM, p, "lm", __LINE__);
}

// Rounds up to a multiple of 8, so that headers following one another in a block stay aligned: 13
// becomes 16.
int round8(int n) { return (n + 7) & ~7; }
char* dataOf(LmItemHeader* h) { return reinterpret_cast<char*>(h) + H; }

// ---- Hash-table sizes ------------------------------------------------------------

const int kSizes[13] = {23, 47, 97, 197, 397, 797, 1597, 3221, 6581, 13099, 24989, 49999, 99991};

long bucketsOf(int level) {
  if (level <= 0) return 0;
  if (level <= 13) return kSizes[level - 1];
  long n = kSizes[12];
  // Past the table the size roughly doubles for each level: level 14 has 2 * 99991 + 3 = 199985
  // buckets.
  for (int l = 13; l < level; ++l) n = 2 * n + 3;
  return n;
}
int factorOf(int level) {
  if (level <= 3) return 4;
  if (level == 4) return 5;
  if (level == 5) return 7;
  if (level == 6) return 9;
  if (level == 7) return 13;
  return 15;
}
long thresholdOf(int level) { return factorOf(level) * bucketsOf(level); }
// The lowest level whose threshold holds n items. Level 1 holds 4 * 23 = 92 and level 2 holds 4 *
// 47 = 188, so 100 items need level 2.
int levelNeeded(long n) {
  if (n <= 0) return 0;
  int level = 1;
  while (thresholdOf(level) < n) ++level;
  return level;
}
int levelOfBuckets(long buckets) {
  int level = 1;
  while (bucketsOf(level) < buckets) ++level;
  return level;
}
long bucketIndex(long key, long buckets) {
  // In C++ the remainder takes the sign of the key, and labels may be negative: -5 in 23 buckets
  // gives -5, which becomes 18.
  long r = key % buckets;
  return r < 0 ? r + buckets : r;
}

// ---- Id and label tables -----------------------------------------------------------

// Chains in descending id order.
void idAdd(LmItemHeader** table, int buckets, LmItemHeader* h) {
  // Ids are handed out in rising order, so a new item normally goes in at the front of its chain.
  LmItemHeader** link = &table[bucketIndex(h->id, buckets)];
  while (*link && (*link)->id > h->id) link = &(*link)->idLink;
  h->idLink = *link;
  *link = h;
}
LmItemHeader* idFind(const LmListHandle* l, int id) {
  if (!l->idTable) return nullptr;
  // The descending order allows the search to stop at the first smaller id.
  for (LmItemHeader* h = l->idTable[bucketIndex(id, l->idBuckets)]; h && h->id >= id; h = h->idLink)
    if (h->id == id) return h;
  return nullptr;
}
// Replaces (or with to null removes) the entry of header from.
void idReplace(LmListHandle* l, LmItemHeader* from, LmItemHeader* to) {
  // The chain is found through from->id, so the header must still be intact when this is called.
  LmItemHeader** link = &l->idTable[bucketIndex(from->id, l->idBuckets)];
  while (*link && *link != from) link = &(*link)->idLink;
  if (!*link) return;
  if (to) {
    to->idLink = from->idLink;
    *link = to;
  } else {
    *link = from->idLink;
  }
}
bool idRehash(LmListHandle* l, int level) {
  const long nb = bucketsOf(level);
  // The new table is complete before the old one is freed. If memory runs out, the old table stays
  // in use and the list still works.
  auto** table = static_cast<LmItemHeader**>(lmAlloc(sizeof(LmItemHeader*) * nb));
  if (!table) return false;
  std::memset(table, 0, sizeof(LmItemHeader*) * nb);
  for (LmItemHeader* h = l->head; h; h = h->next) idAdd(table, static_cast<int>(nb), h);
  lmFree(l->idTable);
  l->idTable = table;
  l->idBuckets = static_cast<int>(nb);
  l->idLevel = level;
  return true;
}

bool labelBefore(const LmItemHeader* a, const LmItemHeader* b) {  // a sorts before b (descending)
  // Items with the same label end up side by side in their chain, highest id first. The searches
  // by label count positions within such a run.
  return a->label > b->label || (a->label == b->label && a->id > b->id);
}
void labelAdd(LmListHandle* l, LmItemHeader* h) {
  LmItemHeader** link = &l->labelTable[bucketIndex(h->label, l->labelBuckets)];
  while (*link && labelBefore(*link, h)) link = &(*link)->labelLink;
  h->labelLink = *link;
  *link = h;
}
void labelReplace(LmListHandle* l, LmItemHeader* from, LmItemHeader* to) {
  LmItemHeader** link = &l->labelTable[bucketIndex(from->label, l->labelBuckets)];
  while (*link && *link != from) link = &(*link)->labelLink;
  if (!*link) return;
  if (to) {
    to->labelLink = from->labelLink;
    *link = to;
  } else {
    *link = from->labelLink;
  }
}
bool labelRehash(LmListHandle* l, long buckets) {
  auto** table = static_cast<LmItemHeader**>(lmAlloc(sizeof(LmItemHeader*) * buckets));
  if (!table) return false;
  std::memset(table, 0, sizeof(LmItemHeader*) * buckets);
  LmItemHeader** old = l->labelTable;
  // Installed before it is filled, because labelAdd works on the list's own table.
  l->labelTable = table;
  l->labelBuckets = static_cast<int>(buckets);
  for (LmItemHeader* h = l->head; h; h = h->next)
    if (h->label != LM_NO_LABEL_VALUE) labelAdd(l, h);
  lmFree(old);
  return true;
}
// The first item carrying label, in descending id order.
LmItemHeader* labelFirst(const LmListHandle* l, int label) {
  if (!l->labelTable) return nullptr;
  for (LmItemHeader* h = l->labelTable[bucketIndex(label, l->labelBuckets)]; h && h->label >= label; h = h->labelLink)
    if (h->label == label) return h;
  return nullptr;
}
void resetIteration(int list, int label) {
  LmState& s = S();
  if (s.iterList == list && (label == LM_NO_LABEL_VALUE || s.iterLabel == label)) s.iterList = 0;
}

// ---- Lookups -------------------------------------------------------------------------

LmTypeRec* typeOf(int typeId) {
  LmState& s = S();
  // A removed type leaves a null entry behind, so its id gives null here as well.
  if (typeId < 4 || typeId >= s.nextType || typeId >= static_cast<int>(s.types.size())) return nullptr;
  return s.types[typeId];
}
LmListHandle* listOf(int listId) {
  LmState& s = S();
  if (listId < 4 || listId >= s.nextList) return nullptr;
  if (s.lastList && s.lastList->id == listId) return s.lastList;
  auto it = s.lists.find(listId);
  if (it == s.lists.end()) return nullptr;
  s.lastList = it->second;
  return it->second;
}

// ---- Blocks ----------------------------------------------------------------------------

LmBlockDesc* newBlock(LmTypeRec* t, int slots, int slotSize) {
  // Every slot carries its own header: with 8-byte pointers the header takes 48 bytes, and 20
  // slots of 64 need 20 * 112 = 2240 bytes.
  const long dataBytes = static_cast<long>(slots) * (slotSize + H);
  if (dataBytes > 0x7FFFFFF0L) return nullptr;
  auto* d = static_cast<LmBlockDesc*>(lmAlloc(sizeof(LmBlockDesc)));
  if (!d) return nullptr;
  // The 8 extra bytes leave room for moving the start up to the next multiple of 8.
  void* raw = lmAlloc(static_cast<size_t>(dataBytes) + 8);
  if (!raw) {
    lmFree(d);
    return nullptr;
  }
  char* start = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + 7) & ~uintptr_t(7));
  *d = LmBlockDesc{
      nullptr, nullptr, 0, 0, 0, start, start + dataBytes, static_cast<int>(dataBytes), raw, t->blocks->nextSeq++,
      nullptr, 0};
  // A variable-size block begins as one free chunk covering everything after its single header.
  if (t->variable) {
    auto* h = reinterpret_cast<LmItemHeader*>(start);
    *h = LmItemHeader{nullptr, 0, 0, nullptr, nullptr, static_cast<int32_t>(dataBytes - H), LM_NO_LABEL_VALUE, nullptr};
    d->firstFree = h;
    d->freeCount = 1;
    d->largestFree = h->size;
  } else {
    // Fixed-size slots are laid out at equal distances and chained in address order.
    LmItemHeader* prev = nullptr;
    for (int i = 0; i < slots; ++i) {
      auto* h = reinterpret_cast<LmItemHeader*>(start + static_cast<long>(i) * (slotSize + H));
      *h = LmItemHeader{nullptr, 0, 0, prev, nullptr, slotSize, LM_NO_LABEL_VALUE, nullptr};
      if (prev)
        prev->next = h;
      else
        d->firstFree = h;
      prev = h;
    }
    d->freeCount = slots;
    d->largestFree = slotSize;
  }
  // Append at the end of the type's chain.
  d->prev = t->blocks->tail;
  if (t->blocks->tail)
    t->blocks->tail->next = d;
  else
    t->firstBlock = d;
  t->blocks->tail = d;
  // Entered with zero items in use and zero average. setUse later erases by exactly these keys, so
  // they must match the fields of the new descriptor.
  t->blocks->byUse.emplace(0, -d->seq);
  t->blocks->byPlace.emplace(d->seq, d);
  if (t->variable) t->blocks->byAverage.emplace(0, 0, d->seq);
  t->blocks->byStart.emplace(d->dataStart, d);
  t->blocks->withFree.emplace(d->seq, d);
  ++t->blockCount;
  t->freeBytes += t->variable ? dataBytes - H : static_cast<long>(slots) * slotSize;
  return d;
}

// Keeps the index of blocks with room in step with a block's free count.
void noteFree(LmTypeRec* t, LmBlockDesc* d) {
  if (d->freeCount > 0)
    t->blocks->withFree.emplace(d->seq, d);
  else
    t->blocks->withFree.erase(d->seq);
}

long averageOf(const LmBlockDesc* d) { return d->inUse > 0 ? d->held / d->inUse : 0; }

// Changes a block's items in use and the bytes they hold, keeping the
// indexes by use and by average in step.
void setUse(LmTypeRec* t, LmBlockDesc* d, int inUse, long held) {
  LmBlockIndex& x = *t->blocks;
  // The index keys are built from the old values, so the entries are erased before the fields
  // change. In the other order the old entries would stay behind.
  x.byUse.erase({d->inUse, -d->seq});
  if (t->variable) x.byAverage.erase({averageOf(d), d->inUse, d->seq});
  d->inUse = inUse;
  d->held = held;
  x.byUse.emplace(inUse, -d->seq);
  if (t->variable) x.byAverage.emplace(averageOf(d), inUse, d->seq);
}
void setInUse(LmTypeRec* t, LmBlockDesc* d, int inUse) { setUse(t, d, inUse, d->held); }

void unlinkBlock(LmTypeRec* t, LmBlockDesc* victim) {
  LmBlockDesc* prev = victim->prev;
  if (prev)
    prev->next = victim->next;
  else
    t->firstBlock = victim->next;
  if (victim->next)
    victim->next->prev = prev;
  else
    t->blocks->tail = prev;
  // The index entries are erased while the descriptor can still be read, and memory goes last. The
  // caller has to take the block's space out of freeBytes.
  t->blocks->byUse.erase({victim->inUse, -victim->seq});
  t->blocks->byPlace.erase(victim->seq);
  t->blocks->byAverage.erase({averageOf(victim), victim->inUse, victim->seq});
  t->blocks->uncompacted.erase(victim->seq);
  t->blocks->withFree.erase(victim->seq);
  t->blocks->byStart.erase(victim->dataStart);
  --t->blockCount;
  lmFree(victim->raw);
  lmFree(victim);
}

LmBlockDesc* blockOf(LmTypeRec* t, const void* p) {
  const char* c = static_cast<const char*>(p);
  // upper_bound gives the first block that starts beyond the address, so only the one before it
  // can contain it. The end check then rejects addresses between blocks.
  auto it = t->blocks->byStart.upper_bound(c);
  if (it == t->blocks->byStart.begin()) return nullptr;
  LmBlockDesc* d = std::prev(it)->second;
  return c < d->dataEnd ? d : nullptr;
}

// Largest free chunk, stopping at the first at least as large as bound.
int hetMaxFree(LmBlockDesc* d, int bound) {
  int best = 0;
  for (LmItemHeader* f = d->firstFree; f; f = f->next) {
    if (f->size > best) best = f->size;
    // Callers pass a size that no chunk of the block can exceed, so the first chunk to reach it
    // settles the answer.
    if (f->size >= bound) break;
  }
  return best;
}

// Takes a slot of size s from block d; the header of the new item.
LmItemHeader* takeSlot(LmTypeRec* t, LmBlockDesc* d, int s) {
  if (!t->variable) {
    // Fixed-size slots are interchangeable, so the first free one is taken without a search.
    LmItemHeader* h = d->firstFree;
    d->firstFree = h->next;
    if (h->next) h->next->prev = nullptr;
    setInUse(t, d, d->inUse + 1);
    if (--d->freeCount == 0) d->largestFree = 0;
    t->freeBytes -= t->itemSize;
    t->usedBytes += t->itemSize;
    h->size = t->itemSize;
    noteFree(t, d);
    return h;
  }
  LmItemHeader* c = d->firstFree;
  while (c && c->size < s) c = c->next;
  if (!c) return nullptr;
  const int old = c->size;
  // A chunk is split only if the rest can hold a header; otherwise the item gets all of it and its
  // size exceeds the request. With 48-byte headers and s = 64, a chunk of 104 is given whole,
  // while one of 160 leaves a free chunk of 48.
  if (old < s + H) {
    if (c->prev)
      c->prev->next = c->next;
    else
      d->firstFree = c->next;
    if (c->next) c->next->prev = c->prev;
    --d->freeCount;
    t->freeBytes -= old;
    t->usedBytes += old;
  } else {
    // The rest takes over the chunk's position in the free chain, which keeps the chain in address
    // order for hetMerge and hetCompact.
    auto* rest = reinterpret_cast<LmItemHeader*>(dataOf(c) + s);
    *rest = LmItemHeader{nullptr, 0, 0, c->prev, c->next, old - s - H, LM_NO_LABEL_VALUE, nullptr};
    if (c->prev)
      c->prev->next = rest;
    else
      d->firstFree = rest;
    if (c->next) c->next->prev = rest;
    c->size = s;
    // The new header is carved out of free data space, so free bytes fall by more than used bytes
    // rise.
    t->freeBytes -= s + H;
    t->usedBytes += s;
  }
  setUse(t, d, d->inUse + 1, d->held + c->size);
  // The maximum is looked for again only when the chunk taken could have been the largest.
  if (d->freeCount == 0)
    d->largestFree = 0;
  else if (old >= d->largestFree)
    d->largestFree = hetMaxFree(d, old);
  noteFree(t, d);
  return c;
}

// Finds or makes a slot for a request of size s.
LmItemHeader* findSlot(LmTypeRec* t, int s) {
  // Blocks are tried in chain order, which favours the earlier ones. takeSlot may erase the block
  // from this very map, but the loop is left at once when it succeeds, and a failed attempt
  // changes nothing.
  for (const auto& [seq, d] : t->blocks->withFree)
    if (d->freeCount > 0 && d->largestFree >= s)
      if (LmItemHeader* h = takeSlot(t, d, s)) return h;
  LmBlockDesc* d;
  // A variable request that fits a standard block gets one; a larger one gets a block of its own.
  // With item size 64, granularity 20 and 48-byte headers the limit is 20 * 112 - 48 = 2192.
  if (!t->variable || static_cast<long>(t->itemSize + H) * t->granularity - H >= s)
    d = t->firstBlock ? newBlock(t, t->granularity, t->itemSize) : (lm__InitList(t->id) == 0 ? t->firstBlock : nullptr);
  else
    d = newBlock(t, 1, s);
  return d ? takeSlot(t, d, s) : nullptr;
}

// Moves an item's header and data from one place to another and repairs
// every reference to it.
void relocate(LmItemHeader* from, LmItemHeader* to) {
  // Looked up before the move, because the old header may be overwritten by it.
  LmListHandle* l = listOf(from->list);
  // Compaction can shift an item by less than its own length, so the regions may overlap. After
  // this, from serves only as an address to compare with.
  std::memmove(to, from, static_cast<size_t>(H) + from->size);
  if (to->prev) to->prev->next = to;
  if (to->next) to->next->prev = to;
  if (!l) return;
  if (l->head == from) l->head = to;
  if (l->tail == from) l->tail = to;
  if (l->current == from) l->current = to;
  if (l->labelCursor == from) l->labelCursor = to;
  // The id and label tables chain through the moved header: find the entry
  // that pointed at the old place.
  LmItemHeader** link = &l->idTable[bucketIndex(to->id, l->idBuckets)];
  while (*link && *link != from) link = &(*link)->idLink;
  if (*link) *link = to;
  if (to->label != LM_NO_LABEL_VALUE && l->labelTable) {
    link = &l->labelTable[bucketIndex(to->label, l->labelBuckets)];
    while (*link && *link != from) link = &(*link)->labelLink;
    if (*link) *link = to;
  }
}

int homCollect(LmTypeRec* t) {
  // The fewest items in use; of equals, the later block.
  if (t->blocks->byUse.empty()) return LM_INTERNAL;
  LmBlockDesc* victim = t->blocks->byPlace[-t->blocks->byUse.begin()->second];
  if (!victim) return LM_INTERNAL;
  const int slot = t->itemSize + H;
  for (char* p = victim->dataStart; p < victim->dataEnd && victim->inUse > 0; p += slot) {
    auto* h = reinterpret_cast<LmItemHeader*>(p);
    if (h->id == 0) continue;
    LmBlockDesc* target = nullptr;
    for (const auto& [seq, d] : t->blocks->withFree)
      if (d != victim && d->freeCount > 0) {
        target = d;
        break;
      }
    // No other block has room. The items already moved stay where they are, and the victim keeps
    // the rest.
    if (!target) return 0;
    LmItemHeader* free = target->firstFree;
    // The slot is taken by hand and not through takeSlot, since a move leaves the type's totals of
    // free and used bytes unchanged.
    target->firstFree = free->next;
    if (free->next) free->next->prev = nullptr;
    setInUse(t, target, target->inUse + 1);
    if (--target->freeCount == 0) target->largestFree = 0;
    noteFree(t, target);
    relocate(h, free);
    // The old slot joins the victim's free chain.
    *h = LmItemHeader{nullptr, 0, 0, nullptr, victim->firstFree, t->itemSize, LM_NO_LABEL_VALUE, nullptr};
    if (victim->firstFree) victim->firstFree->prev = h;
    victim->firstFree = h;
    setInUse(t, victim, victim->inUse - 1);
    ++victim->freeCount;
    victim->largestFree = t->itemSize;
    noteFree(t, victim);
  }
  if (victim->inUse == 0) {
    // All slots are free by now, so the whole data capacity leaves the total: 20 slots of 64 take
    // off 1280 bytes.
    t->freeBytes -= static_cast<long>(t->itemSize) * (victim->dataBytes / slot);
    unlinkBlock(t, victim);
  }
  S().iterList = 0;
  return 0;
}

// Puts a freed chunk into the address-ordered free chain and merges it with
// free neighbours.
void hetMerge(LmTypeRec* t, LmBlockDesc* d, LmItemHeader* c) {
  // Finds the free neighbours by address. Merging relies on the chain being sorted this way.
  LmItemHeader* before = nullptr;
  LmItemHeader* after = d->firstFree;
  while (after && after < c) {
    before = after;
    after = after->next;
  }
  c->prev = before;
  c->next = after;
  if (before)
    before->next = c;
  else
    d->firstFree = c;
  if (after) after->prev = c;
  ++d->freeCount;
  // The chunk behind is absorbed first and then this one joins the chunk before, so a gap between
  // two free chunks closes completely. With 48-byte headers, 64 bytes freed between chunks of 32
  // and 100 become 64 + 48 + 100 = 212, then 32 + 48 + 212 = 292, and both absorbed headers count
  // as free bytes.
  if (after && dataOf(c) + c->size == reinterpret_cast<char*>(after)) {
    c->size += H + after->size;
    c->next = after->next;
    if (after->next) after->next->prev = c;
    --d->freeCount;
    t->freeBytes += H;
  }
  if (before && dataOf(before) + before->size == reinterpret_cast<char*>(c)) {
    before->size += H + c->size;
    before->next = c->next;
    if (c->next) c->next->prev = before;
    --d->freeCount;
    t->freeBytes += H;
    c = before;
  }
  if (c->size > d->largestFree) d->largestFree = c->size;
  noteFree(t, d);
  if (d->freeCount == 1 && dataOf(d->firstFree) + d->firstFree->size == d->dataEnd)
    t->blocks->uncompacted.erase(d->seq);
  else
    t->blocks->uncompacted.insert(d->seq);
}

// Compacts a block: its items moved down, one free chunk at its end.
void hetCompact(LmTypeRec* t, LmBlockDesc* d) {
  t->blocks->uncompacted.erase(d->seq);
  if (!d->firstFree) return;
  // A block whose only free chunk ends it is compact already.
  if (d->freeCount == 1 && dataOf(d->firstFree) + d->firstFree->size == d->dataEnd) return;
  // Everything below the first free chunk is already packed, so the work starts there. From here
  // write marks the end of the packed items and read the next header to look at.
  char* write = reinterpret_cast<char*>(d->firstFree);
  char* read = write;
  long freeTotal = 0;
  int chunks = 0;
  while (read < d->dataEnd) {
    auto* h = reinterpret_cast<LmItemHeader*>(read);
    // Read before the move, which may overwrite the header at this place.
    const int size = h->size;
    if (h->id == 0) {
      freeTotal += H + size;
      ++chunks;
    } else {
      if (read != write) relocate(h, reinterpret_cast<LmItemHeader*>(write));
      write += H + size;
    }
    read += H + size;
  }
  auto* rest = reinterpret_cast<LmItemHeader*>(write);
  *rest =
      LmItemHeader{nullptr, 0, 0, nullptr, nullptr, static_cast<int32_t>(freeTotal - H), LM_NO_LABEL_VALUE, nullptr};
  // Joining the chunks turns all but one of their headers into free data: three chunks gain two
  // headers.
  t->freeBytes += static_cast<long>(chunks - 1) * H;
  d->firstFree = rest;
  d->freeCount = 1;
  d->largestFree = rest->size;
  noteFree(t, d);
  t->blocks->uncompacted.erase(d->seq);
}

int hetCollect(LmTypeRec* t) {
  // Every block with scattered free space is compacted (the others are
  // compact already).
  LmBlockIndex& x = *t->blocks;
  while (!x.uncompacted.empty()) hetCompact(t, x.byPlace[*x.uncompacted.begin()]);
  // The smallest average item size; of equals, fewer items in use, then the
  // earlier block.
  if (x.byAverage.empty() || std::get<0>(*x.byAverage.begin()) >= 10000000) return LM_INTERNAL;
  // The victim's items are moved into room found in other blocks, in the hope of emptying it.
  LmBlockDesc* victim = x.byPlace[std::get<2>(*x.byAverage.begin())];
  if (!victim) return LM_INTERNAL;
  for (char* p = victim->dataStart; p < victim->dataEnd && victim->inUse > 0;) {
    auto* h = reinterpret_cast<LmItemHeader*>(p);
    const int size = h->size;
    if (h->id != 0) {
      LmBlockDesc* target = nullptr;
      for (const auto& [seq, d] : t->blocks->withFree)
        if (d != victim && d->freeCount > 0 && d->largestFree >= size) {
          target = d;
          break;
        }
      // An item that fits nowhere else ends the attempt, and the victim stays with what is left in
      // it.
      if (!target) break;
      // takeSlot books the slot as newly used, so the total is remembered and put back after the
      // move.
      const long usedBefore = t->usedBytes;
      LmItemHeader* slot = takeSlot(t, target, size);
      if (!slot) break;
      // relocate copies the old header over the slot, size included. The slot's own size is put
      // back because walking the target block depends on it.
      const int granted = slot->size;
      relocate(h, slot);
      slot->size = granted;
      t->usedBytes = usedBefore;  // the item only moved
      // The old place becomes free in the victim.
      *h = LmItemHeader{nullptr, 0, 0, nullptr, nullptr, size, LM_NO_LABEL_VALUE, nullptr};
      setUse(t, victim, victim->inUse - 1, victim->held - size);
      t->freeBytes += size;
      hetMerge(t, victim, h);
    }
    // Uses the size saved before the move, since hetMerge may have enlarged the chunk at p or
    // joined it to the one before.
    p += H + size;
  }
  if (victim->inUse == 0) {
    long space = 0;
    // Only data bytes are summed, as the headers were not part of the free total.
    for (LmItemHeader* f = victim->firstFree; f; f = f->next) space += f->size;
    t->freeBytes -= space;
    unlinkBlock(t, victim);
  }
  S().iterList = 0;
  return 0;
}

// Frees the slot of a deleted item and collects when the thresholds say so.
int freeSlot(LmTypeRec* t, LmItemHeader* h) {
  LmBlockDesc* d = blockOf(t, h);
  if (!d) return LM_INTERNAL;
  const long b = t->blockCount;
  // The limit m grows with the number of blocks up to 30, while the tests below also scale with
  // the blocks, so the free share tolerated falls as the type grows.
  const long m = b + 11 < 30 ? b + 11 : 30;
  LmState& s = S();
  if (!t->variable) {
    *h = LmItemHeader{nullptr, 0, 0, nullptr, d->firstFree, t->itemSize, LM_NO_LABEL_VALUE, nullptr};
    if (d->firstFree) d->firstFree->prev = h;
    d->firstFree = h;
    setInUse(t, d, d->inUse - 1);
    if (++d->freeCount == 1) d->largestFree = t->itemSize;
    noteFree(t, d);
    t->freeBytes += t->itemSize;
    t->usedBytes -= t->itemSize;
    // Compares free slots with m tenths of a block. With granularity 20, one block has m = 12 and
    // would need more than 24 free slots, so it is not collected; two blocks have m = 13 and
    // collect above 26 free of 40.
    if (s.homGC && 10 * (t->freeBytes / t->itemSize) > static_cast<long>(t->granularity) * m) return homCollect(t);
    return 0;
  }
  const int size = h->size;
  *h = LmItemHeader{nullptr, 0, 0, nullptr, nullptr, size, LM_NO_LABEL_VALUE, nullptr};
  setUse(t, d, d->inUse - 1, d->held - size);
  t->usedBytes -= size;
  t->freeBytes += size;
  hetMerge(t, d, h);
  // The same rule in bytes: collection starts when the free share exceeds m / (10 * b), which is
  // 65 percent for two blocks and about 47 percent for three.
  if (s.hetGC && 10 * b * t->freeBytes > m * (t->freeBytes + t->usedBytes)) return hetCollect(t);
  return 0;
}

void freeAllBlocks(LmTypeRec* t, int* items) {
  *items = 0;
  // The next pointer is read before the descriptor that holds it is freed.
  while (LmBlockDesc* d = t->firstBlock) {
    *items += d->inUse;
    t->firstBlock = d->next;
    lmFree(d->raw);
    lmFree(d);
  }
  t->blocks->withFree.clear();
  t->blocks->byStart.clear();
  t->blocks->byUse.clear();
  t->blocks->byPlace.clear();
  t->blocks->byAverage.clear();
  t->blocks->uncompacted.clear();
  t->blocks->tail = nullptr;
  t->blockCount = 0;
  t->freeBytes = t->usedBytes = 0;
}

// ---- Lists -----------------------------------------------------------------------------

void freeListTables(LmListHandle* l) {
  lmFree(l->idTable);
  lmFree(l->labelTable);
  l->idTable = l->labelTable = nullptr;
}

void dropList(LmTypeRec* t, LmListHandle* l) {
  // Items are not looked at here: callers have deleted them or released their blocks beforehand.
  freeListTables(l);
  if (l->typePrev)
    l->typePrev->typeNext = l->typeNext;
  else
    t->lists = l->typeNext;
  if (l->typeNext) l->typeNext->typePrev = l->typePrev;
  --t->listCount;
  LmState& s = S();
  s.lists.erase(l->id);
  if (s.lastList == l) s.lastList = nullptr;
  if (s.iterList == l->id) s.iterList = 0;
  lmFree(l);
}

// The item origin + step, or a status.
int locate(LmListHandle* l, LmItemHeader* from, int step, LmItemHeader** out) {
  // An empty list has no head, tail or current item, so a seek in it ends here with LM_INTERNAL
  // and not LM_EMPTY.
  if (!from) return LM_INTERNAL;
  for (; step > 0 && from; --step) from = from->next;
  for (; step < 0 && from; ++step) from = from->prev;
  if (!from) return LM_OFF_END;
  (void)l;
  *out = from;
  return 0;
}

bool validMove(int mode) {
  return mode == LM_MOVE_BOTH || mode == LM_MOVE_NONE || mode == LM_MOVE_CURRENT || mode == LM_MOVE_LABEL;
}

int applyMove(LmListHandle* l, LmItemHeader* h, int mode) {
  const bool labelled = h->label != LM_NO_LABEL_VALUE;
  // With LM_MOVE_BOTH the current item has already moved when an unlabelled item gives
  // LM_NOT_LABELLED.
  if (mode == LM_MOVE_BOTH || mode == LM_MOVE_CURRENT) l->current = h;
  if (mode == LM_MOVE_BOTH || mode == LM_MOVE_LABEL) {
    if (!labelled) return LM_NOT_LABELLED;
    l->labelCursor = h;
  }
  return 0;
}

int insertItem(int listId, void** data, int* id, int size, bool atHead) {
  LmState& s = S();
  if (!s.init) return LM_NOT_INIT;
  LmListHandle* l = listOf(listId);
  if (!l) return LM_BAD_LIST;
  if (!data) return LM_NULL_OUTPUT;
  // The new item's type is taken from the list, so the type check in lm__Insert is met.
  return lm__Insert(l->type, listId, size, data, id, atHead ? 1 : 0);
}

int deleteItem(LmListHandle* l, LmItemHeader* h, int mode) {
  LmTypeRec* t = typeOf(l->type);
  if (!t) return LM_INTERNAL;
  // At either end of the list the only neighbour becomes current whatever the mode; the mode
  // decides in the middle. Deleting the sole item leaves no current item.
  if (l->current == h) {
    if (!h->prev)
      l->current = h->next;
    else if (!h->next)
      l->current = h->prev;
    else
      l->current = mode == LM_DELETE_PREV ? h->prev : h->next;
  }
  if (l->labelCursor == h) l->labelCursor = nullptr;
  if (h->prev)
    h->prev->next = h->next;
  else
    l->head = h->next;
  if (h->next)
    h->next->prev = h->prev;
  else
    l->tail = h->prev;
  // Both table entries are removed while the header still holds the id and label that lead to
  // them; freeSlot wipes the header.
  idReplace(l, h, nullptr);
  if (h->label != LM_NO_LABEL_VALUE) {
    labelReplace(l, h, nullptr);
    --l->labelled;
    resetIteration(l->id, h->label);
  }
  --l->count;
  // Comes after all unlinking, because a collection started here moves other items and repairs
  // their links through the list.
  const int status = freeSlot(t, h);
  // Shrinks one level at a time, and only when the table is more than two levels too large, so
  // that inserts and deletes near a limit do not rebuild it over and over. A level 4 table shrinks
  // at 92 items, which need level 1, but not at 93.
  if (l->idTable && levelOfBuckets(l->idBuckets) > levelNeeded(l->count) + 2 && l->idLevel > 1)
    idRehash(l, l->idLevel - 1);
  return status;
}

}  // namespace

int LM_Init() {
  LmState& s = S();
  if (s.init) return 0;
  lm__ReadRc();
  // Four empty entries make a type's id its index, as the first id given is 4.
  s.types.assign(4, nullptr);
  s.nextType = 4;
  s.nextList = 4;
  s.iterList = 0;
  s.lastList = nullptr;
  s.init = true;
  return 0;
}

int LM_IsInit() { return S().init ? 0 : LM_NOT_INIT; }

int LM_Exit() {
  LmState& s = S();
  if (!s.init) return LM_NOT_INIT;
  if (!s.lists.empty()) return LM_USER_LISTS;
  // Removed types remain as null entries, so the entries are tested and not the length of the
  // vector.
  for (LmTypeRec* t : s.types)
    if (t) return LM_USER_TYPES;
  s.types.clear();
  s.init = false;
  return 0;
}

int LM_RegisterType(const char* name, int itemSize, int granularity, int firstId, int* typeId) {
  LmState& s = S();
  if (!s.init) return LM_NOT_INIT;
  if (itemSize == 0) return LM_ZERO_SIZE;
  if (granularity <= 0) return LM_BAD_GRANULARITY;
  if (!name || !*name) return LM_NO_NAME;
  if (std::strlen(name) > 32) return LM_NAME_TOO_LONG;
  for (LmTypeRec* t : s.types)
    if (t && std::strcmp(t->name, name) == 0) return LM_DUPLICATE_NAME;
  if (!typeId) return LM_NULL_OUTPUT;
  // A negative size asks for variable-size items, and its magnitude then only shapes the blocks:
  // -100 gives a variable type with item size 104.
  const long size = itemSize < 0 ? -static_cast<long>(itemSize) : itemSize;
  if (size > 0x7FFFFFF0L - H) return LM_BAD_SIZE;
  auto* t = static_cast<LmTypeRec*>(lmAlloc(sizeof(LmTypeRec)));
  if (!t) return LM_NO_MEMORY;
  std::memset(t, 0, sizeof *t);
  t->id = s.nextType++;
  std::snprintf(t->name, sizeof t->name, "%s", name);
  t->granularity = granularity;
  t->itemSize = round8(static_cast<int>(size));
  t->variable = itemSize < 0;
  t->nextId = firstId > 0 ? firstId : 1;
  t->blocks = new (std::nothrow) LmBlockIndex;
  if (!t->blocks) {
    lmFree(t);
    return LM_NO_MEMORY;
  }
  s.types.push_back(t);
  *typeId = t->id;
  return 0;
}

int LM_RemoveType(int typeId) {
  LmState& s = S();
  if (!s.init) return LM_NOT_INIT;
  LmTypeRec* t = typeOf(typeId);
  if (!t) return LM_BAD_TYPE;
  int blocks = 0, items = 0;
  // The blocks go first and leave the lists empty, so the handles can then be dropped without
  // deleting items one by one. The type is removed even when the call returns LM_ITEMS_LEFT or
  // LM_LISTS_LEFT.
  lm__DeleteAllBlocks(typeId, &blocks, &items);
  const bool hadLists = t->lists != nullptr;
  while (t->lists) dropList(t, t->lists);
  s.types[typeId] = nullptr;
  delete t->blocks;
  lmFree(t);
  if (items > 0) return LM_ITEMS_LEFT;
  return hadLists ? LM_LISTS_LEFT : 0;
}

int LM_NewList(int* listId, int typeId) {
  LmState& s = S();
  if (!s.init) return LM_NOT_INIT;
  if (!listId) return LM_NULL_OUTPUT;
  LmTypeRec* t = typeOf(typeId);
  if (!t) return LM_BAD_TYPE;
  auto* l = static_cast<LmListHandle*>(lmAlloc(sizeof(LmListHandle)));
  if (!l) return LM_NO_MEMORY;
  std::memset(l, 0, sizeof *l);
  l->id = s.nextList++;
  l->type = typeId;
  // The map reports lack of memory by an exception, which is turned into a status here after the
  // handle is released.
  try {
    s.lists.emplace(l->id, l);
  } catch (const std::bad_alloc&) {
    lmFree(l);
    return LM_NO_MEMORY;
  }
  l->typeNext = t->lists;
  if (t->lists) t->lists->typePrev = l;
  t->lists = l;
  ++t->listCount;
  *listId = l->id;
  return 0;
}

int LM_ClearList(int listId) {
  if (!S().init) return LM_NOT_INIT;
  LmListHandle* l = listOf(listId);
  if (!l) return LM_BAD_LIST;
  if (!l->head) return LM_EMPTY;
  int status = 0;
  l->current = l->head;
  while (l->head) {
    // The item is taken from the handle on each round and not from a saved pointer, since the
    // previous delete may have moved it. An error does not stop the loop; the first one is
    // returned.
    const int st = deleteItem(l, l->current ? l->current : l->head, LM_DELETE_NEXT);
    if (st && !status) status = st;
  }
  l->head = l->tail = l->current = l->labelCursor = nullptr;
  return status;
}

int LM_KillList(int listId) {
  if (!S().init) return LM_NOT_INIT;
  LmListHandle* l = listOf(listId);
  if (!l) return LM_BAD_LIST;
  int status = 0;
  if (l->head) status = LM_ClearList(listId);
  LmTypeRec* t = typeOf(l->type);
  if (!t) return LM_INTERNAL;
  dropList(t, l);
  return status;
}

int LM_Insert(int listId, void** data, int* id, int size) { return insertItem(listId, data, id, size, false); }
int LM_NewHead(int listId, void** data, int* id, int size) { return insertItem(listId, data, id, size, true); }

int LM_Seek(int listId, int step, int origin, int moveMode, void** data, int* id, int* label, int* size) {
  if (!S().init) return LM_NOT_INIT;
  LmListHandle* l = listOf(listId);
  if (!l) return LM_BAD_LIST;
  if (!data) return LM_NULL_OUTPUT;
  if (origin < LM_HEAD || origin > LM_CURRENT) return LM_BAD_ORIGIN;
  if (!validMove(moveMode)) return LM_BAD_MODE;
  LmItemHeader* from = origin == LM_HEAD ? l->head : origin == LM_TAIL ? l->tail : l->current;
  LmItemHeader* h = nullptr;
  // When the step leaves the list, neither the current item nor the outputs have been changed.
  // Callers can therefore probe for a neighbour.
  if (int st = locate(l, from, step, &h)) return st;
  if (int st = applyMove(l, h, moveMode)) return st;
  *data = dataOf(h);
  if (id) *id = h->id;
  if (label) *label = h->label;
  if (size) *size = h->size;
  return 0;
}

int LM_SeekById(int listId, int itemId, int step, int moveMode, void** data, int* label, int* size) {
  if (!S().init) return LM_NOT_INIT;
  LmListHandle* l = listOf(listId);
  if (!l) return LM_BAD_LIST;
  if (!data) return LM_NULL_OUTPUT;
  if (!validMove(moveMode)) return LM_BAD_MODE;
  if (!l->head) return LM_EMPTY;
  // The step is then counted along the list from the item found, not in ids.
  LmItemHeader* found = idFind(l, itemId);
  if (!found) return LM_NO_ID;
  LmItemHeader* h = nullptr;
  if (int st = locate(l, found, step, &h)) return st;
  if (int st = applyMove(l, h, moveMode)) return st;
  *data = dataOf(h);
  if (label) *label = h->label;
  if (size) *size = h->size;
  return 0;
}

int LM_SeekByLabel(int listId, int label, int step, int searchMode, int moveMode, void** data, int* id, int* size) {
  LmState& s = S();
  if (!s.init) return LM_NOT_INIT;
  LmListHandle* l = listOf(listId);
  if (!l) return LM_BAD_LIST;
  if (!data) return LM_NULL_OUTPUT;
  if (!validMove(moveMode)) return LM_BAD_MODE;
  if (!l->head) return LM_EMPTY;
  if (l->labelled == 0) return LM_NO_LABEL;
  if (searchMode != LM_SEARCH_NTH && searchMode != LM_SEARCH_LAST && searchMode != LM_SEARCH_CURSOR) return LM_BAD_MODE;
  if (s.iterList != listId || s.iterLabel != label) {
    s.iterList = listId;
    s.iterLabel = label;
  }
  // The head of the label's run, which is the item with the highest id, or null when the label is
  // not in use.
  LmItemHeader* first = labelFirst(l, label);
  auto nth = [&](int k) -> LmItemHeader* {  // 0-based position in the label's run
    LmItemHeader* h = first;
    for (; h && k > 0; --k) {
      h = h->labelLink;
      if (h && h->label != label) h = nullptr;
    }
    return h;
  };
  LmItemHeader* found = nullptr;
  // The step is relative to the cursor's place in the run. For ids 9, 7, 4 with the cursor on 7,
  // step 1 gives 4, -1 gives 9, -2 gives LM_OFF_END and 2 gives LM_NO_LABEL. Without a cursor the
  // search counts from the start of the run.
  if (searchMode == LM_SEARCH_CURSOR && l->labelCursor) {
    if (l->labelCursor->label != label) return LM_NO_LABEL;
    int position = 0;
    for (LmItemHeader* h = first; h && h != l->labelCursor; h = h->labelLink) ++position;
    if (position + step < 0) return LM_OFF_END;
    found = nth(position + step);
    if (!found) return LM_NO_LABEL;
  } else if (searchMode == LM_SEARCH_LAST) {
    // Counts back from the end of the run, so the step must be 0 or negative: for ids 9, 7, 4 step
    // 0 gives 4 and step -1 gives 7.
    if (step > 0) return LM_OFF_END;
    int count = 0;
    for (LmItemHeader* h = first; h && h->label == label; h = h->labelLink) ++count;
    if (count == 0) return LM_NO_LABEL;
    if (count - 1 + step < 0) return LM_NO_LABEL;
    found = nth(count - 1 + step);
  } else {
    if (step < 0) return LM_OFF_END;
    found = nth(step);
    if (!found) return LM_NO_LABEL;
  }
  if (int st = applyMove(l, found, moveMode)) return st;
  *data = dataOf(found);
  if (id) *id = found->id;
  if (size) *size = found->size;
  return 0;
}

int LM_LabelItem(int listId, int label, int labelMode) {
  if (!S().init) return LM_NOT_INIT;
  LmListHandle* l = listOf(listId);
  if (!l) return LM_BAD_LIST;
  if (label == LM_NO_LABEL_VALUE) return LM_RESERVED_LABEL;
  if (labelMode != LM_LABEL_NEW && labelMode != LM_LABEL_ANY) return LM_BAD_MODE;
  if (!l->head) return LM_EMPTY;
  LmItemHeader* h = l->current;
  if (!h) return LM_INTERNAL;
  if (h->label != LM_NO_LABEL_VALUE) {
    if (labelMode == LM_LABEL_NEW) return LM_ALREADY_LABELLED;
    if (h->label == label) return 0;
    // Unlinked while h->label still names the old chain.
    labelReplace(l, h, nullptr);
    resetIteration(listId, h->label);
    --l->labelled;
  }
  if (!l->labelTable) {
    if (!labelRehash(l, 23)) return LM_NO_MEMORY;
  } else {
    // The table is sized for all items of the list, not just the labelled ones, so it seldom has
    // to grow as more are labelled.
    const long needed = bucketsOf(levelNeeded(l->count));
    if (needed > l->labelBuckets && !labelRehash(l, needed)) return LM_NO_MEMORY;
  }
  h->label = label;
  ++l->labelled;
  labelAdd(l, h);
  resetIteration(listId, label);
  return 0;
}

int LM_Delete(int listId, int step, int origin, int deleteMode) {
  if (!S().init) return LM_NOT_INIT;
  LmListHandle* l = listOf(listId);
  if (!l) return LM_BAD_LIST;
  if (deleteMode != LM_DELETE_PREV && deleteMode != LM_DELETE_NEXT) return LM_BAD_MODE;
  if (!l->head) return LM_EMPTY;
  if (origin < LM_HEAD || origin > LM_CURRENT) return LM_BAD_ORIGIN;
  LmItemHeader* from = origin == LM_HEAD ? l->head : origin == LM_TAIL ? l->tail : l->current;
  LmItemHeader* h = nullptr;
  if (int st = locate(l, from, step, &h)) return st;
  // lm__Delete takes a data address, so the item found is passed on in that form and checked there
  // again.
  return lm__Delete(l->type, listId, dataOf(h), deleteMode);
}

int LM_DeleteById(int listId, int itemId, int step, int deleteMode) {
  if (!S().init) return LM_NOT_INIT;
  LmListHandle* l = listOf(listId);
  if (!l) return LM_BAD_LIST;
  if (deleteMode != LM_DELETE_PREV && deleteMode != LM_DELETE_NEXT) return LM_BAD_MODE;
  if (!l->head) return LM_EMPTY;
  LmItemHeader* found = idFind(l, itemId);
  if (!found) return LM_NO_ID;
  LmItemHeader* h = nullptr;
  if (int st = locate(l, found, step, &h)) return st;
  return lm__Delete(l->type, listId, dataOf(h), deleteMode);
}

int LM_IsEmpty(int listId) {
  if (!S().init) return LM_NOT_INIT;
  LmListHandle* l = listOf(listId);
  if (!l) return LM_BAD_LIST;
  // These queries answer with a status: 0 means yes and LM_FALSE means no, so the result must not
  // be used as a plain truth value.
  return l->head ? LM_FALSE : 0;
}

int LM_IsHead(int listId) {
  if (!S().init) return LM_NOT_INIT;
  LmListHandle* l = listOf(listId);
  if (!l) return LM_BAD_LIST;
  if (!l->head) return LM_EMPTY;
  return l->current == l->head ? 0 : LM_FALSE;
}

int LM_IsTail(int listId) {
  if (!S().init) return LM_NOT_INIT;
  LmListHandle* l = listOf(listId);
  if (!l) return LM_BAD_LIST;
  if (!l->head) return LM_EMPTY;
  return l->current == l->tail ? 0 : LM_FALSE;
}

int LM_QueryList(int listId, int* typeId, int* count, int* state) {
  if (!S().init) return LM_NOT_INIT;
  LmListHandle* l = listOf(listId);
  if (!l) return LM_BAD_LIST;
  if (!typeId && !count && !state) return LM_NULL_OUTPUT;
  if (typeId) *typeId = l->type;
  if (count) *count = l->count;
  if (state) {
    // The bits add up: a single labelled item of a fixed-size type gives 1 + 2 + 4 = 7, as it is
    // both head and tail.
    int st = 0;
    if (l->labelled > 0) st |= 1;
    if (l->head && l->current == l->head) st |= 2;
    if (l->head && l->current == l->tail) st |= 4;
    if (!l->head) st |= 8;
    LmTypeRec* t = typeOf(l->type);
    if (t && t->variable) st |= 0x20;
    *state = st;
  }
  return 0;
}

int LM_GetListByItem(const void* data, int* listId) {
  if (!S().init) return LM_NOT_INIT;
  if (!listId || !data) return LM_NULL_OUTPUT;
  // The address must be one with readable header bytes in front of it, because they are read
  // before anything can be checked.
  const auto* h = reinterpret_cast<const LmItemHeader*>(static_cast<const char*>(data) - H);
  if (h->id < 1) return LM_NOT_AN_ITEM;
  LmListHandle* l = listOf(h->list);
  // The id table must lead back to this very header, so leftover or chance bytes that look like a
  // header are turned down.
  if (!l || idFind(l, h->id) != h) return LM_NULL_OUTPUT;
  *listId = l->id;
  return 0;
}

int LM_TypeStorage(int typeId, int* blocks, long* freeBytes, long* usedBytes) {
  if (!S().init) return LM_NOT_INIT;
  LmTypeRec* t = typeOf(typeId);
  if (!t) return LM_BAD_TYPE;
  if (blocks) *blocks = t->blockCount;
  if (freeBytes) *freeBytes = t->freeBytes;
  if (usedBytes) *usedBytes = t->usedBytes;
  return 0;
}

int LM_IdTableSize(int listId) {
  if (!S().init) return LM_NOT_INIT;
  LmListHandle* l = listOf(listId);
  return l ? l->idBuckets : 0;
}

int LmGetRecord(int listId, int id) {
  if (!S().init) return LM_NOT_INIT;
  if (id < 1) return LM_NO_ID;
  void* data = nullptr;
  // Looks without moving the list's position. An empty list and a missing label both mean that the
  // record can be made.
  const int found = LM_SeekByLabel(listId, id, 0, LM_SEARCH_NTH, LM_MOVE_NONE, &data, nullptr, nullptr);
  if (found == 0) return LM_ALREADY_LABELLED;
  if (found != LM_EMPTY && found != LM_NO_LABEL) return found;
  if (const int st = LM_Insert(listId, &data, nullptr, static_cast<int>(sizeof(int)))) return st;
  if (data) std::memcpy(data, &id, sizeof id);
  // The insert made the new item current, which is the one LM_LabelItem labels. The item then
  // carries id both as its label and as its data.
  return LM_LabelItem(listId, id, LM_LABEL_NEW);
}

// ---- The storage layer's own entries -------------------------------------------------

int lm__Insert(int typeId, int listId, int size, void** data, int* id, int atHead) {
  if (!S().init) return LM_NOT_INIT;
  LmTypeRec* t = typeOf(typeId);
  if (!t) return LM_BAD_TYPE;
  LmListHandle* l = listOf(listId);
  if (!l || l->type != typeId) return LM_BAD_LIST;
  if (!data) return LM_NULL_OUTPUT;
  int s8;
  if (t->variable) {
    if (size <= 0 || size > 0x7FFFFFF0 - H) return LM_BAD_SIZE;
    s8 = round8(size);
  } else {
    // A smaller size is accepted for fixed-size types, but the item still takes a full slot.
    if (size > t->itemSize) return LM_BAD_SIZE;
    s8 = t->itemSize;
  }
  // Made before a slot is taken, so that a failure here leaves nothing to undo.
  if (!l->idTable && !idRehash(l, 1)) return LM_NO_MEMORY;
  LmItemHeader* h = findSlot(t, s8);
  if (!h) return LM_NO_MEMORY;
  h->id = t->nextId++;
  h->list = listId;
  h->label = LM_NO_LABEL_VALUE;
  h->labelLink = nullptr;
  if (!l->head) {
    h->prev = h->next = nullptr;
    l->head = l->tail = h;
  } else if (atHead || !l->current) {
    h->prev = nullptr;
    h->next = l->head;
    l->head->prev = h;
    l->head = h;
  } else {
    LmItemHeader* c = l->current;
    h->prev = c;
    h->next = c->next;
    if (c->next)
      c->next->prev = h;
    else
      l->tail = h;
    c->next = h;
  }
  // Because the new item becomes current, repeated LM_Insert calls keep the order in which they
  // are made.
  l->current = h;
  ++l->count;
  idAdd(l->idTable, l->idBuckets, h);
  // The 93rd item takes the table from 23 to 47 buckets. The result is ignored, since a failed
  // growth leaves the old table valid with longer chains.
  if (l->count > thresholdOf(l->idLevel)) idRehash(l, l->idLevel + 1);
  *data = dataOf(h);
  if (id) *id = h->id;
  return 0;
}

int lm__InitList(int typeId) {
  if (!S().init) return LM_NOT_INIT;
  LmTypeRec* t = typeOf(typeId);
  if (!t) return LM_BAD_TYPE;
  if (t->firstBlock) return 0;
  if (!newBlock(t, t->granularity, t->itemSize)) return LM_NO_MEMORY;
  t->usedBytes = 0;
  return 0;
}

int lm__NewBlock(int typeId, int slotCount, int slotSize) {
  if (!S().init) return LM_NOT_INIT;
  LmTypeRec* t = typeOf(typeId);
  if (!t) return LM_BAD_TYPE;
  if (slotCount <= 0) return LM_BAD_GRANULARITY;
  // Fixed-size blocks are walked slot by slot at the type's item size.
  if (slotSize <= 0 || slotSize > 0x7FFFFFF0 - H || (!t->variable && round8(slotSize) != t->itemSize))
    return LM_BAD_SIZE;
  // For a variable type only the total matters, as the block starts as one chunk: 3 slots of 64
  // with 48-byte headers give 336 bytes and a single free chunk of 288.
  return newBlock(t, slotCount, round8(slotSize)) ? 0 : LM_NO_MEMORY;
}

int lm__Delete(int typeId, int listId, void* data, int deleteMode) {
  if (!S().init) return LM_NOT_INIT;
  LmTypeRec* t = typeOf(typeId);
  if (!t) return LM_BAD_TYPE;
  LmListHandle* l = listOf(listId);
  if (!l || l->type != typeId) return LM_BAD_LIST;
  if (deleteMode != LM_DELETE_PREV && deleteMode != LM_DELETE_NEXT) return LM_BAD_MODE;
  if (!data) return LM_NULL_OUTPUT;
  auto* h = reinterpret_cast<LmItemHeader*>(static_cast<char*>(data) - H);
  // Only a live item of this list is unlinked: its block holds it and its id
  // table names it.
  const LmBlockDesc* d = blockOf(t, h);
  // The order of the tests matters: the header fields are read only after the address is known to
  // lie within a block.
  if (!d || reinterpret_cast<char*>(h) + H > d->dataEnd || h->id < 1 || h->list != listId || idFind(l, h->id) != h)
    return LM_NOT_AN_ITEM;
  return deleteItem(l, h, deleteMode);
}

int lm__DeleteAllBlocks(int typeId, int* blockCount, int* itemsInUse) {
  if (!S().init) return LM_NOT_INIT;
  LmTypeRec* t = typeOf(typeId);
  if (!t) return LM_BAD_TYPE;
  if (blockCount) *blockCount = t->blockCount;
  int items = 0;
  freeAllBlocks(t, &items);
  if (itemsInUse) *itemsInUse = items;
  // The type's lists held items of the freed blocks: they are left empty.
  for (LmListHandle* l = t->lists; l; l = l->typeNext) {
    // The tables chain through headers in the freed blocks, so they must go too. With no id table,
    // the next insert builds a new one at level 1.
    freeListTables(l);
    l->head = l->tail = l->current = l->labelCursor = nullptr;
    l->count = l->labelled = 0;
    l->idLevel = l->idBuckets = l->labelBuckets = 0;
    if (S().iterList == l->id) S().iterList = 0;
  }
  return 0;
}

int lm__ReadRc() {
  // Read from the current directory; without the file the defaults stay and 0 is returned.
  // Otherwise the result counts the settings applied.
  std::FILE* f = std::fopen(".lmrc", "r");
  if (!f) return 0;
  LmState& s = S();
  int applied = 0;
  char line[80];
  while (std::fgets(line, sizeof line, f)) {
    // The rest of a line longer than 79 characters is not a line of its own.
    const bool whole = std::strchr(line, '\n') || std::feof(f);
    if (!whole) {
      int c;
      while ((c = std::fgetc(f)) != EOF && c != '\n') {
      }
    }
    char w1[80], w2[80], w3[80];
    int n = 0;
    // Lines without all four fields are skipped. The width of 79 keeps each word within its 80
    // bytes.
    if (std::sscanf(line, "%79s %79s %79s %d", w1, w2, w3, &n) != 4) continue;
    if (std::strcmp(w1, "LM") != 0) continue;
    if (std::strcmp(w2, "GRAN") == 0 && n > 0) {
      if (std::strcmp(w3, "CB") == 0) s.granCB = n, ++applied;
      if (std::strcmp(w3, "TYPE") == 0) s.granType = n, ++applied;
      if (std::strcmp(w3, "LH") == 0) s.granLH = n, ++applied;
    } else if (std::strcmp(w2, "GC") == 0 && n < 1) {
      // Collection can only be switched off here: "LM GC HET 0" stops it for variable-size types,
      // and "LM GC HOM 0" for fixed-size ones.
      if (std::strcmp(w3, "HET") == 0) s.hetGC = false, ++applied;
      if (std::strcmp(w3, "HOM") == 0) s.homGC = false, ++applied;
    }
  }
  std::fclose(f);
  return applied;
}
