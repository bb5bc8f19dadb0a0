// Library and object files of compiled functions: layouts, contexts, entry
// allocation with the free-block list, function entries, merge and sort.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "sm/interface/smlib.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smblkfile.h"
#include "sm/misc/smout.h"
#include "sm/misc/smutil.h"
#include "sm/parser/smcomp.h"
#include "sm/symfunc/smclass.h"
#include "sm/symfunc/smfunc.h"
#include "sm/symfunc/smfunctab.h"
#include "utilities/io/filename.h"
#include "utilities/memory/mem.h"
#include "utilities/strings/str.h"

// The directory of a library held in memory: where its blocks lie, which
// slots hold which names and which are empty. Built from the file in one
// pass and kept in step with every entry written or deleted through the
// context, so that finding a name, an empty slot or a slot's offset costs
// the same however many entries the library holds.
struct SmLibNameTable {
  // Blocks stand in directory order and first grows from 0 along the vector, which the binary
  // search in smObjSlotOffset relies on.
  struct Block {
    int offset;  // of the block's header; 0 for a fixed directory
    // A block holds count names of SM_LIB_SLOT bytes, followed by count pairs of two 4-byte words:
    // the entry's offset in the file and its size in bytes. Name k and pair k belong together.
    int slots;   // offset of the first name slot
    int count;   // slots in the block
    int first;   // entry index of the first slot
  };
  std::vector<Block> blocks;
  // Counts empty slots too, so valid entry indices run from 0 to total - 1.
  int total = 0;
  // Lower-cased names, each with the indices of the slots holding it in
  // directory order.
  std::unordered_map<std::string, std::vector<int>> index;
  // Kept ordered so that its first element is the lowest empty index, the slot the next entry
  // takes.
  std::set<int> empty;
  // The header words the directory was last seen with: a file changed
  // behind the context shows other ones when it is opened again.
  std::int32_t seen[3] = {};

  // The free-block list. Blocks are numbered in the order they joined it,
  // so that the list runs from the highest number down; a tree of the
  // largest size over each range of numbers finds the first block of the
  // list that fits without walking the list. A block that left the list has
  // size 0.
  std::vector<int> freeAt;   // offset of each block by number
  std::vector<int> largest;  // the tree: leaves from freeRoom on
  // Number of leaves in the tree: 0 until the first push, then 64 and its doublings. Being a power
  // of two keeps the leaves on one level, with the root at node 1.
  int freeRoom = 0;
  bool freeRead = false;  // the list was read from the file

  // Only for numbers below freeRoom; before the first push there are no leaves to read.
  int freeSize(int k) const { return largest[static_cast<size_t>(freeRoom + k)]; }
  // Changes one leaf and refreshes its ancestors. With 64 leaves, number 5 is node 69, and nodes
  // 34, 17, 8, 4, 2 and 1 are worked out again on the way to the root.
  void freeSet(int k, int size) {
    size_t node = static_cast<size_t>(freeRoom + k);
    largest[node] = size;
    for (node /= 2; node >= 1; node /= 2) largest[node] = std::max(largest[2 * node], largest[2 * node + 1]);
  }
  // Adds a block as the new head of the list, since the highest number is the head. Numbers are
  // not reused: a block that leaves and comes back gets a new one.
  void freePush(int offset, int size) {
    const int k = static_cast<int>(freeAt.size());
    if (k >= freeRoom) {
      // Doubling keeps the cost of growing small over many pushes. The first room is 64 leaves, so
      // the vector has 128 elements and node 0 stays unused.
      const int room = freeRoom ? freeRoom * 2 : 64;
      std::vector<int> grown(static_cast<size_t>(2 * room), 0);
      // Leaf i moves from node freeRoom + i to node room + i, so the sizes are copied one by one;
      // freeSize still reads the old tree here.
      for (int i = 0; i < k; ++i) grown[static_cast<size_t>(room + i)] = freeSize(i);
      // From the last inner node down to the root, so that both children are final before their
      // parent is taken.
      for (int node = room - 1; node >= 1; --node)
        grown[static_cast<size_t>(node)] =
            std::max(grown[static_cast<size_t>(2 * node)], grown[static_cast<size_t>(2 * node + 1)]);
      // The tree and freeRoom change together, after the copy: freeSize and freeSet need the pair
      // to match.
      largest.swap(grown);
      freeRoom = room;
    }
    freeAt.push_back(offset);
    freeSet(k, size);
  }
  // The block nearest the head of the list of at least that size: the
  // highest number whose size suffices; -1 when none does.
  int freeFirstFit(int size) const {
    // The root holds the largest size in the list, so one comparison settles a request that cannot
    // be met. Sizes below 1 are refused because a leaf of size 0 stands for no block and would
    // otherwise match.
    if (freeRoom == 0 || largest[1] < size || size < 1) return -1;
    // Going down, the right child is taken whenever it can serve the request, as it holds the
    // higher numbers. With sizes 100, 40, 80 under numbers 0, 1, 2, a request for 60 ends at 2 and
    // one for 90 at 0.
    size_t node = 1;
    while (node < static_cast<size_t>(freeRoom)) node = largest[2 * node + 1] >= size ? 2 * node + 1 : 2 * node;
    return static_cast<int>(node) - freeRoom;
  }
  // The block before block k in the list: the lowest number above k still
  // in the list; -1 when k is the head.
  int freeBefore(int k) const { return freeAbove(1, 0, freeRoom, k); }
  // Searches the part of the tree at node, which covers the numbers from up to but not including
  // to, for the lowest one above k that is still in the list.
  int freeAbove(size_t node, int from, int to, int k) const {
    // Skips a range that lies wholly at or below k, or whose blocks have all left the list. An
    // empty tree, with freeRoom 0, ends here before any node is read.
    if (to <= k + 1 || largest[node] < 1) return -1;
    if (to - from == 1) return from;
    const int middle = (from + to) / 2;
    // The left half holds the lower numbers, so a hit there is the answer and the right half is
    // tried only without one.
    const int left = freeAbove(2 * node, from, middle, k);
    return left >= 0 ? left : freeAbove(2 * node + 1, middle, to, k);
  }
};

namespace {

// An object file starts with three words: the free position, the kind and the number of entries.
// The first entry follows at byte 12.
constexpr int SM_OBJ_FIRST_ENTRY = 12;
// A library starts with five words: the free position, the revision, the directory size, the slot
// size and the head of the free-block list. The directory follows at byte 20.
constexpr int SM_LIB_DIRECTORY = 20;
// A chained directory starts with this many slots and gains as many whenever it is full.
constexpr int SM_LIB_GROW_SLOTS = 64;
// Size of one symbol as smObjPackCell lays it out, whatever the size of SmValue in memory.
constexpr int SM_OBJ_CELL_BYTES = 24;

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
int smObjRound4(int n) { return (n + 3) / 4 * 4; }

// Declared early because closing and opening need the answer, while the temporary library itself
// is defined further down.
bool smObjIsTemporary(const SmLibrary* lib);

// The whole slot is zeroed first, so two lowered slots can be compared with memcmp over their full
// length. Longer names are cut to leave a closing zero byte, and a null name gives an empty slot.
void smObjLowerSlot(const char* name, char* slot) {
  std::memset(slot, 0, SM_LIB_SLOT);
  // Upper-case letters as their lower-case forms.
  for (int i = 0; name && name[i] && i < SM_LIB_SLOT - 1; ++i)
    slot[i] = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
}

// Hands the status back unchanged, so a caller can report and return in one statement; status 0
// reports nothing.
int smObjReport(SmLibrary* lib, int status) {
  if (status) SmMsgCodeText(203, 7000055, lib->fileName);
  return status;
}

// Leaves the file position behind the written word. Whoever goes on to write entry data must seek
// again first.
int smObjWriteWordAt(SmLibrary* lib, int offset, std::int32_t word) {
  int status = SmBlkSeek(lib->blockEntry, offset);
  if (!status) status = SmBlkWriteWords(lib->blockEntry, 1, &word);
  return status;
}

// Offset of the first directory block of a chained directory.
int smObjChained(const SmLibrary* lib) { return lib->directorySize == 0; }

// Visits the directory in order: for each block its offset (of the slots),
// its slot count and the index of its first slot. Stops when fn says so.
template <typename Fn>
int smObjWalkDirectory(SmLibrary* lib, Fn fn) {
  // A fixed directory is a single block right behind the header. It has no block header of its
  // own, which the offset 0 passed to fn shows.
  if (!smObjChained(lib)) {
    fn(SM_LIB_DIRECTORY, lib->directorySize, 0, 0);
    return 0;
  }
  int block = SM_LIB_DIRECTORY, first = 0;
  // The walk ends at a next offset of 0; the guard bounds the number of blocks visited in a
  // damaged file.
  for (int guard = 0; block > 0 && guard < 1000000; ++guard) {
    std::int32_t head[2] = {};
    int status = SmBlkSeek(lib->blockEntry, block);
    if (!status) status = SmBlkReadWords(lib->blockEntry, 2, head);
    if (status) return status;
    // A slot count below 0 or above 65536 (64 * 1024) is taken as damage, before a caller sizes a
    // buffer by it.
    if (head[1] < 0 || head[1] > SM_LIB_GROW_SLOTS * 1024) return 7000055;
    // The block header is two words, the offset of the next block and the slot count, so the names
    // start 8 bytes further on.
    if (fn(block + 8, head[1], first, block)) return 0;
    first += head[1];
    // A chain runs forward through the file; anything else ends it.
    if (head[0] <= block) break;
    block = head[0];
  }
  return 0;
}

// Remembers the header words as the context holds them now. SmLibOpen compares them with the words
// in the file to decide whether the table may still be used.
void smObjNoteSeen(SmLibrary* lib) {
  if (!lib->names) return;
  lib->names->seen[0] = lib->freePosition;
  lib->names->seen[1] = lib->freeHead;
  lib->names->seen[2] = lib->directorySize;
}

// Key of the name index. Names that differ in case alone, or only beyond the length of a slot,
// share one key.
std::string smObjKey(const char* name) {
  char lowered[SM_LIB_SLOT];
  smObjLowerSlot(name, lowered);
  return std::string(lowered);
}

// The directory table of a library, read from the file when the context
// has none; null for an object file, a closed context or a directory that
// cannot be read.
SmLibNameTable* smObjDirectory(SmLibrary* lib) {
  if (lib->names) return lib->names.get();
  // A negative kind marks a context that smObjMarkClosed has reset. An object file chains its
  // entries and has no directory to index.
  if (lib->blockEntry < 0 || lib->kind == SM_OBJ_KIND || lib->kind < 0) return nullptr;
  std::unique_ptr<SmLibNameTable, SmLibNameTableFree> table(new SmLibNameTable());
  // The block layout is gathered first; the names are then read one block at a time.
  int status = smObjWalkDirectory(lib, [&](int slots, int count, int first, int block) {
    table->blocks.push_back({block, slots, count, first});
    return false;
  });
  std::vector<char> names;
  for (const SmLibNameTable::Block& b : table->blocks) {
    if (status) break;
    names.assign(static_cast<size_t>(b.count) * SM_LIB_SLOT, 0);
    status = SmBlkSeek(lib->blockEntry, b.slots);
    if (!status && b.count > 0) status = SmBlkReadBytes(lib->blockEntry, static_cast<int>(names.size()), names.data());
    // Indices are met in rising order, so each list in the index is sorted and its front is the
    // lowest slot with that name. SmLibDeleteEntry and SmLibBeginEntry keep it that way.
    for (int k = 0; !status && k < b.count; ++k) {
      const char* slot = names.data() + static_cast<size_t>(k) * SM_LIB_SLOT;
      if (slot[0] == '\0')
        table->empty.insert(b.first + k);
      else
        table->index[smObjKey(slot)].push_back(b.first + k);
    }
    table->total = b.first + b.count;
  }
  // A table read in part is thrown away, since a name missing from it would look like a name
  // missing from the library.
  if (status) return nullptr;
  lib->names = std::move(table);
  // Must follow the move into lib->names, because smObjNoteSeen writes into the table held there.
  smObjNoteSeen(lib);
  return lib->names.get();
}

// Offset of the slot (or pair) of an entry index; -1 beyond the directory.
int smObjSlotOffset(SmLibrary* lib, int index, int slot) {
  // The argument slot picks what the offset points at: nonzero for the name, 0 for the pair of
  // offset and size.
  if (const SmLibNameTable* t = smObjDirectory(lib)) {
    if (index < 0 || index >= t->total || t->blocks.empty()) return -1;
    // Finds the first block that starts beyond index; the one before it holds the entry. With two
    // blocks of 64 slots starting at 0 and 64, index 70 lands in the second as k = 6.
    const auto after = std::upper_bound(t->blocks.begin(), t->blocks.end(), index,
                                        [](int i, const SmLibNameTable::Block& b) { return i < b.first; });
    // There is a block before it: the first block starts at 0 and index is not negative.
    const SmLibNameTable::Block& b = *(after - 1);
    const int k = index - b.first;
    return slot ? b.slots + k * SM_LIB_SLOT : b.slots + b.count * SM_LIB_SLOT + k * 8;
  }
  // Without a table the chain is walked from its start for this one index; the answer stays -1
  // when the walk fails or ends before reaching it.
  int found = -1;
  smObjWalkDirectory(lib, [&](int slots, int count, int first, int) {
    if (index >= first && index < first + count) {
      const int k = index - first;
      found = slot ? slots + k * SM_LIB_SLOT : slots + count * SM_LIB_SLOT + k * 8;
      return true;
    }
    return false;
  });
  return found;
}

// Goes through memcpy because the places in a packed buffer need not be aligned. The bytes keep
// the order of the machine that writes them.
void smObjPutInt(unsigned char* p, std::int32_t v) { std::memcpy(p, &v, 4); }
std::int32_t smObjGetInt(const unsigned char* p) {
  std::int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void smObjPutShort(unsigned char* p, std::int16_t v) { std::memcpy(p, &v, 2); }
std::int16_t smObjGetShort(const unsigned char* p) {
  std::int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Record layout: the name at byte 0, the reserved bytes at 32, the compile time at 64 and 17 words
// from byte 80 to 147. SmFuncRead and smObjUnpackRecord depend on these places.
void smObjPackRecord(const SmFunction* f, unsigned char* out) {
  std::memset(out, 0, SM_FUNC_RECORD_BYTES);
  std::memcpy(out, f->name, 32);
  std::memcpy(out + 32, f->reserved, 32);
  std::memcpy(out + 64, f->compileTime, 16);
  // Pointers are stored as 1 or 0, as an address means nothing in a file. The resolved and running
  // flags are left out because they describe the function in this process.
  const std::int32_t words[17] = {f->revision,
                                  f->symbolCount,
                                  f->codeLength,
                                  f->staticSize,
                                  f->localSize,
                                  f->symbols ? 1 : 0,
                                  f->dataSize,
                                  f->code ? 1 : 0,
                                  0,
                                  0,
                                  f->dataArea ? 1 : 0,
                                  f->stateFlags & ~(SM_FUNC_RESOLVED | SM_FUNC_RUNNING),
                                  f->statement,
                                  0,
                                  f->controlRecords,
                                  f->classSize,
                                  f->spare2};
  for (int i = 0; i < 17; ++i) smObjPutInt(out + 80 + 4 * i, words[i]);
}

// Reverses smObjPackRecord. The words that stood for pointers are skipped, so symbols, code and
// the data area stay null until the caller fills them in.
void smObjUnpackRecord(const unsigned char* in, SmFunction* f) {
  std::memset(f, 0, sizeof *f);
  std::memcpy(f->name, in, 32);
  // The bytes come from a file, so the end of the string is forced rather than expected; the
  // compile time gets the same treatment.
  f->name[31] = '\0';
  std::memcpy(f->reserved, in + 32, 32);
  std::memcpy(f->compileTime, in + 64, 16);
  f->compileTime[15] = '\0';
  const unsigned char* w = in + 80;
  f->revision = smObjGetInt(w);
  f->symbolCount = smObjGetInt(w + 4);
  f->codeLength = smObjGetInt(w + 8);
  f->staticSize = smObjGetInt(w + 12);
  f->localSize = smObjGetInt(w + 16);
  f->dataSize = smObjGetInt(w + 24);
  f->stateFlags = smObjGetInt(w + 44);
  f->statement = smObjGetInt(w + 48);
  f->controlRecords = smObjGetInt(w + 56);
  f->classSize = smObjGetInt(w + 60);
  f->spare2 = smObjGetInt(w + 64);
}

// The data a symbol carries in its entry: constant and static arrays and
// strings.
const void* smObjSymbolData(const SmValue* cell, int* bytes) {
  *bytes = 0;
  // The cell that owns the data: a constant owns its own, a static symbol refers to a separate
  // storage cell. Symbols of other classes carry nothing.
  const SmValue* holder = nullptr;
  if (cell->storageClass == SM_CLASS_CONSTANT) holder = cell;
  if (cell->storageClass == SM_CLASS_STATIC_REF) holder = cell->value.ref;
  // A scalar that is not a string has no data item; smObjPackCell puts its value into the cell
  // itself.
  if (!holder || !(cell->bounds || (cell->dataType & SM_TYPE_MASK) == SM_TYPE_STRING)) return nullptr;
  if (!holder->value.p) return nullptr;
  // Virtual arrays are marked by the value in place of their dimension count, and their contents
  // are not written.
  if (holder->bounds && holder->bounds[0] >= SM_VIRTUAL_DIMS) return nullptr;
  *bytes = static_cast<int>(SmValueDataSize(const_cast<SmValue*>(holder)));
  // Points into the live symbol, not at a copy, so it holds only while the function stays
  // unchanged.
  return holder->value.p;
}

// Cell layout: index at 0, storage class at 2, data type at 3, has-name at 4, flags at 8, maximum
// length at 12, has-bounds at 16 and the value at 20. SmFuncRead takes it apart with the same
// offsets.
void smObjPackCell(const SmValue* c, unsigned char* out) {
  std::memset(out, 0, SM_OBJ_CELL_BYTES);
  smObjPutShort(out, c->index);
  out[2] = c->storageClass;
  out[3] = c->dataType;
  smObjPutInt(out + 4, c->name ? 1 : 0);
  // This flag is cleared on reading as well, so it does not pass from one run to another through a
  // file.
  const std::uint16_t flags = c->flags & static_cast<std::uint16_t>(~SM_FLAG_VSTR_ROOM);
  std::memcpy(out + 8, &flags, 2);
  smObjPutInt(out + 12, c->maxLen);
  smObjPutInt(out + 16, c->bounds ? 1 : 0);
  std::int32_t value = c->value.i;
  int bytes = 0;
  if (c->storageClass == SM_CLASS_CONSTANT || c->storageClass == SM_CLASS_STATIC_REF) {
    // For arrays and strings the value word turns into a flag: 1 says that a data item follows in
    // the entry, 0 that none does. SmFuncRead reads an item only for 1.
    const bool byPointer = c->bounds || (c->dataType & SM_TYPE_MASK) == SM_TYPE_STRING;
    if (byPointer)
      value = smObjSymbolData(c, &bytes) ? 1 : 0;
    else if (c->storageClass == SM_CLASS_STATIC_REF)
      value = c->value.ref ? c->value.ref->value.i : 0;  // a static scalar keeps its value
  } else if (c->storageClass == SM_CLASS_GLOBAL_REF || c->storageClass == SM_CLASS_CLASSWIDE_REF) {
    value = 0;  // found again by name when the function runs
  }
  smObjPutInt(out + 20, value);
}

// Borrows its data from the function; nothing here is freed.
struct SmObjItem {
  const void* data;
  int bytes;
};

// Lists the variable-length parts symbol by symbol: name, bounds if there are any, data if there
// is any. SmFuncRead consumes them in this order, so the two must change together.
std::vector<SmObjItem> smObjItems(const SmFunction* f) {
  std::vector<SmObjItem> items;
  for (int i = 0; i < f->symbolCount; ++i) {
    const SmValue* c = f->symbols[i];
    // A symbol without a name still adds an item, of length 0, because the reader expects one name
    // item per symbol. The length counts the closing zero byte: "abc" takes 4.
    items.push_back({c->name, c->name ? static_cast<int>(std::strlen(c->name)) + 1 : 0});
    if (c->bounds) items.push_back({c->bounds, SmBoundsSize(c)});
    int bytes = 0;
    const void* data = smObjSymbolData(c, &bytes);
    if (data) items.push_back({data, bytes});
  }
  return items;
}

// On success the context's file name is replaced by the one the opened file goes by, so later
// messages and openings use that name.
int smObjOpenBlock(SmLibrary* lib, const char* path, const char* letters) {
  const int status = SmBlkOpen(path, letters, &lib->blockEntry);
  if (status) {
    lib->blockEntry = -1;
    return status;
  }
  int length = 0;
  SmBlkFileName(lib->blockEntry, sizeof lib->fileName, lib->fileName, &length);
  return 0;
}

void smObjDropNames(SmLibrary* lib) { lib->names.reset(); }

// Clears the writing request along with the open flags, so a caller that wants to write again must
// set SM_LIB_WRITING before the next SmLibOpen. The keep-open flag and the name table are left
// alone.
void smObjMarkClosed(SmLibrary* lib) {
  lib->blockEntry = -1;
  lib->current = -1;
  lib->kind = -1;
  lib->flags &= ~(SM_LIB_OPEN | SM_LIB_WRITING | SM_LIB_OPENED_WRITING);
}

int smObjCloseNow(SmLibrary* lib) {
  // Writes through this context have changed the header words since the table was built. Noting
  // them here lets the table pass the comparison at the next opening.
  smObjNoteSeen(lib);
  // Once closed, a file written through this context may be written
  // through another: only the temporary library, which no other context
  // writes without releasing it first, keeps its directory table.
  if ((lib->flags & SM_LIB_OPENED_WRITING) && !smObjIsTemporary(lib)) smObjDropNames(lib);
  // A context with no open file is accepted, so error paths can call this without checking.
  if (lib->blockEntry < 0) {
    smObjMarkClosed(lib);
    return 0;
  }
  const int status = SmBlkClose(lib->blockEntry, "");
  // The context counts as closed even when closing failed; the status still reaches the caller.
  smObjMarkClosed(lib);
  return status;
}

// The free-block list in the table, read from the file on first need: the
// list is walked once from its head, each block's size read. A list that
// comes back to a block or leaves the used space ends there. False when the
// file cannot be read.
bool smObjFreeList(SmLibrary* lib, SmLibNameTable* t) {
  if (t->freeRead) {
    // Kept in step with the file: its head is the block of the highest number.
    const int head = t->freeFirstFit(1);
    // An empty list is matched as well: no block found counts as 0, the value freeHead has then.
    // On a mismatch the copy is dropped and the list read again below.
    if ((head < 0 ? 0 : t->freeAt[static_cast<size_t>(head)]) == lib->freeHead) return true;
    t->freeAt.clear();
    t->largest.clear();
    t->freeRoom = 0;
    t->freeRead = false;
  }
  std::vector<std::pair<int, int>> list;
  std::set<int> visited;
  // The insert into visited fails on an offset seen before, which ends a list that runs in a
  // circle.
  for (int block = lib->freeHead; block > 0 && block < lib->freePosition && visited.insert(block).second;) {
    std::int32_t head[2] = {};
    int status = SmBlkSeek(lib->blockEntry, block);
    if (!status) status = SmBlkReadWords(lib->blockEntry, 2, head);
    if (status) return false;
    // A size below 1 in the file is raised to 1, because size 0 in the tree means that the block
    // has left the list.
    list.push_back({block, std::max(head[1], 1)});
    block = head[0];
  }
  // Pushed from the tail so that the head gets the highest number: for a list A, B, C the numbers
  // are 2, 1, 0.
  for (size_t i = list.size(); i-- > 0;) t->freePush(list[i].first, list[i].second);
  t->freeRead = true;
  return true;
}

// The lowest entry index holding the name, from the directory table; -1
// when none does or the directory cannot be read.
int smObjFindIndexed(SmLibrary* lib, const char* name) {
  SmLibNameTable* t = smObjDirectory(lib);
  if (!t) return -1;
  const auto it = t->index.find(smObjKey(name));
  return it == t->index.end() || it->second.empty() ? -1 : it->second.front();
}

}  // namespace

// Defined here because deleting needs the complete type of the table.
void SmLibNameTableFree::operator()(SmLibNameTable* table) const { delete table; }

// ---- file names -----------------------------------------------------------------

void SmAddExtension(char* name, int size, int kind) {
  static const char* const extensions[] = {"", ".kvs", ".pob", ".plb", ".tmp"};
  // Only kinds 1 to 4 have an extension; for other kinds the name is left as it is.
  if (!name || kind < 1 || kind > 4) return;
  const size_t n = std::strlen(name);
  // Writes no further than the buffer reaches, cutting the extension when it does not fit.
  std::snprintf(name + n, static_cast<size_t>(size) > n ? static_cast<size_t>(size) - n : 0, "%s", extensions[kind]);
}

// Modes 1 and 3 search the path directories and answer 0 at the first file found. Mode 1 fails
// without a hit; mode 3 goes on to the name itself. Modes other than 1 and 4 answer 7000037 when
// that file exists, which SmLibCreate treats as a refusal and SmLibOpenOrCreate as something to
// delete. Exact replaces the name's extension by that of the kind.
int SmFindScriptFile(const char* name, int mode, int exact, int kind, int size, char* result) {
  std::string base = name ? name : "";
  if (exact) {
    size_t cut = 0;
    const size_t sep = base.find_last_of("/:]~");
    cut = sep == std::string::npos ? 0 : sep + 1;
    const size_t dot = base.find_last_of('.');
    // A dot counts only in the last part of the path: "dir.x/report.txt" becomes "dir.x/report",
    // while "dir.x/report" is left whole.
    if (dot != std::string::npos && dot >= cut) base.erase(dot);
  }
  auto withKind = [&](const std::string& text) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
    SmAddExtension(buffer, sizeof buffer, kind);
    return std::string(buffer);
  };
  auto expand = [](const std::string& text) {
    char buffer[512];
    FileExpandHome(text.c_str(), sizeof buffer, buffer);
    return std::string(buffer);
  };
  auto give = [&](const std::string& text) { std::snprintf(result, static_cast<size_t>(size), "%s", text.c_str()); };
  if (mode == 1 || mode == 3) {
    char directory[512];
    for (int index = 0; UtlGetPathEntry(index, sizeof directory, directory) >= 0; ++index) {
      std::string prefix = directory;
      // An empty path entry stays empty, so the name is then tried without a directory in front.
      if (!prefix.empty() && std::string("/:]").find(prefix.back()) == std::string::npos) prefix += "/";
      std::vector<std::string> candidates;
      if (exact) {
        candidates.push_back(withKind(prefix + base));
      } else {
        // The name as given goes before the name with the extension added, and both are tried in
        // one directory before the next is looked at.
        candidates.push_back(prefix + base);
        if (kind >= 1 && kind <= 4) candidates.push_back(withKind(prefix + base));
      }
      for (const std::string& candidate : candidates) {
        const std::string path = expand(candidate);
        if (!path.empty() && FileIsFile(path.c_str())) {
          give(path);
          return 0;
        }
      }
    }
    if (mode == 1) return 7000038;
  }
  const std::string path = expand(exact ? withKind(base) : base);
  give(path);
  // The result is filled in even when 7000037 is returned, so the caller can name or delete the
  // existing file.
  if (mode != 4 && FileExists(path.c_str())) return 7000037;
  return 0;
}

// ---- contexts ---------------------------------------------------------------------

void SmLibInit(SmLibrary* lib, const char* fileName, int objectMode) {
  *lib = SmLibrary();
  std::snprintf(lib->fileName, sizeof lib->fileName, "%s", fileName ? fileName : "");
  lib->objectMode = objectMode ? 1 : 0;
}

// Moves byteCount on by what was read. File access that bypasses this function and SmLibWrite
// leaves the count alone.
int SmLibRead(SmLibrary* lib, int n, void* buffer) {
  const int status = SmBlkReadBytes(lib->blockEntry, n, buffer);
  if (!status) lib->byteCount += n;
  return status;
}

// byteCount becomes the entry's stored size in SmLibEndEntry. Entry contents must therefore go
// through here, and directory or header words must not.
int SmLibWrite(SmLibrary* lib, int n, const void* buffer) {
  const int status = SmBlkWriteBytes(lib->blockEntry, n, buffer);
  if (!status) lib->byteCount += n;
  return status;
}

int SmLibCreate(int directorySize, SmLibrary* lib) {
  // A table left from an earlier file under this context would describe slots that the new file
  // does not have.
  smObjDropNames(lib);
  char path[256];
  // Refuses a path that exists, so creating never replaces a file; SmLibOpenOrCreate deletes it
  // first when that is wanted.
  if (SmFindScriptFile(lib->fileName, 2, 1, lib->objectMode ? SM_FILE_POB : SM_FILE_PLB, sizeof path, path) != 0) {
    SmMsgCodeText(203, 7000061, path);
    return 7000061;
  }
  if (smObjOpenBlock(lib, path, "RWNP")) {
    SmMsgCodeText(203, 7000061, path);
    return 7000061;
  }
  lib->flags |= SM_LIB_OPEN | SM_LIB_WRITING | SM_LIB_OPENED_WRITING;
  lib->current = -1;
  const int e = lib->blockEntry;
  int status = 0;
  if (lib->objectMode) {
    SmBlkSetInfo(e, SM_LIB_KIND_OBJECT, "Script Object File", nullptr);
    lib->kind = SM_OBJ_KIND;
    lib->directorySize = 0;
    lib->freePosition = SM_OBJ_FIRST_ENTRY;
    // The fourth word already lies at byte 12, in the place of the first entry: a next offset of 0
    // tells SmLibNextEntry that there are no entries.
    const std::int32_t words[4] = {SM_OBJ_FIRST_ENTRY, SM_OBJ_KIND, 0, 0};
    status = SmBlkSeek(e, 0);
    if (!status) status = SmBlkWriteWords(e, 4, words);
  } else {
    SmBlkSetInfo(e, SM_LIB_KIND_LIBRARY, "Script Library File", nullptr);
    lib->kind = SM_LIB_REVISION;
    lib->directorySize = directorySize;
    lib->slotSize = SM_LIB_SLOT;
    lib->freeHead = 0;
    // A directory size of 0 asks for a chained directory, which starts with one block of 64 slots.
    const int slots = directorySize > 0 ? directorySize : SM_LIB_GROW_SLOTS;
    // The free position is not known yet and goes in as 0; it is put in place once the directory
    // has been written and its end can be read.
    const std::int32_t words[5] = {0, SM_LIB_REVISION, directorySize, SM_LIB_SLOT, 0};
    status = SmBlkSeek(e, 0);
    if (!status) status = SmBlkWriteWords(e, 5, words);
    if (!status && directorySize == 0) {
      const std::int32_t head[2] = {0, SM_LIB_GROW_SLOTS};
      status = SmBlkWriteWords(e, 2, head);
    }
    if (!status) status = SmLibWriteEmptySlots(lib, slots);
    int end = 0;
    SmBlkTell(e, &end);
    lib->freePosition = end;
    if (!status) status = smObjWriteWordAt(lib, 0, end);
  }
  return smObjReport(lib, status);
}

// A slot costs SM_LIB_SLOT bytes for the name and 8 for its pair. Zeros make it empty, as a name
// starting with a zero byte marks a free slot.
int SmLibWriteEmptySlots(SmLibrary* lib, int n) {
  std::vector<char> zeros(static_cast<size_t>(n) * (SM_LIB_SLOT + 8), 0);
  return SmBlkWriteBytes(lib->blockEntry, static_cast<int>(zeros.size()), zeros.data());
}

int SmLibOpen(SmLibrary* lib) {
  // Answers 0 for an open context whichever way it was opened. A context open for reading must be
  // closed first if it is to be written.
  if (lib->flags & SM_LIB_OPEN) return 0;
  const bool writing = (lib->flags & SM_LIB_WRITING) != 0;
  // No file is open twice: the libraries that may be open are released
  // first. The temporary library is written by its own context alone, so
  // writing it leaves the others as they are.
  if (writing && !smObjIsTemporary(lib)) SmLibReleaseAll();
  char path[256];
  int found = SmFindScriptFile(lib->fileName, 1, 0, lib->objectMode ? SM_FILE_POB : SM_FILE_PLB, sizeof path, path);
  // For reading, a name that matches no library may still be an object file; the kind found in the
  // file then sets objectMode.
  if (found && !writing && !lib->objectMode)
    found = SmFindScriptFile(lib->fileName, 1, 0, SM_FILE_POB, sizeof path, path);
  if (found) return found;
  const int status = smObjOpenBlock(lib, path, writing ? "ROPW" : "ROP");
  if (status) return status;
  // SM_LIB_WRITING is the request; SM_LIB_OPENED_WRITING records how the file was really opened,
  // which smObjCloseNow and the temporary library test.
  lib->flags |= SM_LIB_OPEN | (writing ? SM_LIB_OPENED_WRITING : 0);
  lib->current = -1;
  int kind = 0;
  SmBlkGetInfo(lib->blockEntry, &kind, nullptr, nullptr, nullptr, nullptr);
  if (kind != SM_LIB_KIND_LIBRARY && kind != SM_LIB_KIND_OBJECT) {
    smObjCloseNow(lib);
    return 7000056;
  }
  std::int32_t words[5] = {};
  int read = SmBlkSeek(lib->blockEntry, 0);
  if (kind == SM_LIB_KIND_OBJECT) {
    // An object file has three header words, two fewer than a library.
    if (!read) read = SmBlkReadWords(lib->blockEntry, 3, words);
    lib->freePosition = words[0];
    lib->kind = words[1];
    lib->directorySize = words[2];
    lib->objectMode = 1;
    smObjDropNames(lib);
    if (read || lib->kind != SM_OBJ_KIND) {
      smObjCloseNow(lib);
      return read ? read : 7000062;
    }
    return 0;
  }
  if (!read) read = SmBlkReadWords(lib->blockEntry, 5, words);
  lib->freePosition = words[0];
  lib->kind = words[1];
  lib->directorySize = words[2];
  lib->slotSize = words[3];
  lib->freeHead = words[4];
  lib->objectMode = 0;
  // The slot size must be the one compiled in, since offsets are worked out with SM_LIB_SLOT and
  // not with the word from the file. Revisions from 777 to the current one are accepted.
  if (read || lib->slotSize != SM_LIB_SLOT || lib->kind < 777 || lib->kind > SM_LIB_REVISION) {
    smObjCloseNow(lib);
    return read ? read : 7000062;
  }
  // A library of an earlier revision is used only when byte rounding can be switched on for its
  // file.
  if (lib->kind < SM_LIB_REVISION && SmBlkSetByteRounding(lib->blockEntry, 1)) {
    SmMsgCodeText(203, 7000055, lib->fileName);
    smObjCloseNow(lib);
    return 7000055;
  }
  // A directory table from an earlier opening holds only for the file as
  // the context left it.
  if (lib->names && (lib->names->seen[0] != lib->freePosition || lib->names->seen[1] != lib->freeHead ||
                     lib->names->seen[2] != lib->directorySize))
    smObjDropNames(lib);
  return 0;
}

int SmLibOpenOrCreate(SmLibrary* lib, int directorySize, int* created) {
  if (created) *created = 0;
  if (lib->flags & SM_LIB_OPEN) return 0;
  lib->flags |= SM_LIB_WRITING;
  // Without appending, an existing file is deleted and a new one begins; otherwise creation is
  // tried only after opening has failed.
  if (lib->noAppend) {
    char path[256];
    if (SmFindScriptFile(lib->fileName, 2, 1, lib->objectMode ? SM_FILE_POB : SM_FILE_PLB, sizeof path, path) ==
        7000037)
      SmFileDelete(path);
  } else if (SmLibOpen(lib) == 0) {
    return 0;
  }
  // A failed opening may have gone through smObjMarkClosed, which clears the request to write.
  lib->flags |= SM_LIB_WRITING;
  const int status = SmLibCreate(directorySize, lib);
  if (!status && created) *created = 1;
  return status;
}

int SmLibClose(SmLibrary* lib) {
  // A context that is kept open ignores this call; SmLibRelease closes it all the same.
  if (lib->flags & SM_LIB_KEEP_OPEN) return 0;
  return smObjCloseNow(lib);
}

void SmLibDropNames(SmLibrary* lib) { smObjDropNames(lib); }

// Closes without regard to the keep-open flag and forgets the directory, so the next use starts
// from the file.
void SmLibRelease(SmLibrary* lib) {
  smObjDropNames(lib);
  smObjCloseNow(lib);
}

// A nonzero slot seeks the name, 0 the pair of offset and size. An index outside the directory
// gives -1 and leaves the file position where it was.
int SmLibSeekEntry(SmLibrary* lib, int index, int slot) {
  const int offset = smObjSlotOffset(lib, index, slot);
  if (offset < 0) return -1;
  return SmBlkSeek(lib->blockEntry, offset);
}

// For a library this is the number of slots, empty ones included; for an object file it is the
// number of entries.
int SmLibCountEntries(SmLibrary* lib) {
  if (lib->kind == SM_OBJ_KIND) return lib->directorySize;
  if (const SmLibNameTable* t = smObjDirectory(lib)) return t->total;
  int total = 0;
  smObjWalkDirectory(lib, [&](int, int count, int, int) {
    total += count;
    return false;
  });
  return total;
}

// Steps through the entries; the caller starts with a cursor of 0. For a library the cursor and
// the result are slot indices, for an object file they are file offsets. The result goes to
// SmLibSeekFunction as it is. The end and a read error both give -1.
int SmLibNextEntry(SmLibrary* lib, int* cursor, char* name, int* size) {
  if (lib->kind == SM_OBJ_KIND) {
    const int at = *cursor == 0 ? SM_OBJ_FIRST_ENTRY : *cursor;
    std::int32_t head[2] = {};
    // An entry starts with the offset of the next one and its size. A next offset that does not
    // lead forward ends the chain, and the 0 behind the last entry does so in the normal case.
    if (SmBlkSeek(lib->blockEntry, at) || SmBlkReadWords(lib->blockEntry, 2, head) || head[0] <= at) return -1;
    // The name can be read straight away because the function record behind the two words starts
    // with it.
    if (name && SmBlkReadBytes(lib->blockEntry, SM_LIB_SLOT, name)) return -1;
    if (size) *size = head[1];
    *cursor = head[0];
    return at;
  }
  const int count = SmLibCountEntries(lib);
  for (int index = *cursor; index < count; ++index) {
    char slot[SM_LIB_SLOT];
    if (SmLibSeekEntry(lib, index, 1) != 0 || SmBlkReadBytes(lib->blockEntry, SM_LIB_SLOT, slot)) return -1;
    if (slot[0] == '\0') continue;
    std::int32_t pair[2] = {};
    if (SmLibSeekEntry(lib, index, 0) != 0 || SmBlkReadWords(lib->blockEntry, 2, pair)) return -1;
    if (name) std::memcpy(name, slot, SM_LIB_SLOT);
    if (size) *size = pair[1];
    *cursor = index + 1;
    return index;
  }
  return -1;
}

int SmLibSeekFunction(SmLibrary* lib, int index) {
  if (lib->kind == SM_OBJ_KIND) {
    // For an object file the index is the entry's offset, and the record lies behind its two
    // header words.
    int status = SmBlkSeek(lib->blockEntry, index);
    if (!status) status = SmBlkSkipWords(lib->blockEntry, 2);
    return status;
  }
  std::int32_t pair[2] = {};
  if (SmLibSeekEntry(lib, index, 0) != 0) return -1;
  int status = SmBlkReadWords(lib->blockEntry, 2, pair);
  // The first word of the pair is where the entry's data starts.
  if (!status) status = SmBlkSeek(lib->blockEntry, pair[0]);
  return status;
}

// Compares entry by entry without the name table, so it also serves object files. The result is an
// index or an offset, as SmLibNextEntry gives it.
int SmLibFindFunction(SmLibrary* lib, const char* name) {
  char want[SM_LIB_SLOT];
  smObjLowerSlot(name, want);
  int cursor = 0;
  char slot[SM_LIB_SLOT];
  for (int index; (index = SmLibNextEntry(lib, &cursor, slot, nullptr)) >= 0;) {
    char lowered[SM_LIB_SLOT];
    smObjLowerSlot(slot, lowered);
    if (std::memcmp(lowered, want, SM_LIB_SLOT) == 0) return index;
  }
  return -1;
}

int SmLibLookup(const char* name, SmLibrary* lib) {
  // With a table in memory a name the library does not hold is answered without opening the file.
  if (!lib->names) {
    if (!lib->fileName[0]) return -1;
    // Remembered so that a file opened just to read its directory is closed again, while one the
    // caller had open stays open.
    const bool wasOpen = (lib->flags & SM_LIB_OPEN) != 0;
    if (SmLibOpen(lib) != 0) return -1;
    if (lib->kind == SM_OBJ_KIND) {
      SmLibClose(lib);
      return -1;
    }
    const bool read = smObjDirectory(lib) != nullptr;
    if (!wasOpen && !(lib->flags & SM_LIB_KEEP_OPEN) && smObjCloseNow(lib) != 0) {
      SmMsgCodeText(203, 7000053, lib->fileName);
    }
    if (!read) return -1;
  }
  const auto it = lib->names->index.find(smObjKey(name));
  if (it == lib->names->index.end() || it->second.empty()) return -1;
  const int index = it->second.front();
  // A hit leaves the library open for the caller, who reads the entry next and closes it, as
  // SmFuncLoad does.
  if (SmLibOpen(lib) != 0) return -1;
  // Opening found the file changed: its directory is read again.
  if (!lib->names) return SmLibLookup(name, lib);
  return index;
}

// Frees the data block, then clears the slot. Gives -1 when the name is not there or the file is
// an object file, and otherwise the status of the file operations.
int SmLibDeleteEntry(SmLibrary* lib, const char* name) {
  if (lib->kind == SM_OBJ_KIND) return -1;
  const int index = smObjFindIndexed(lib, name);
  if (index < 0) return -1;
  std::int32_t pair[2] = {};
  int status = SmLibSeekEntry(lib, index, 0);
  if (!status) status = SmBlkReadWords(lib->blockEntry, 2, pair);
  if (!status && pair[1] > 0) {
    // The freed block's first two words become its link: the old head of the list and its own
    // size, rounded as the space was when it was handed out.
    const std::int32_t block[2] = {lib->freeHead, smObjRound4(pair[1])};
    status = SmBlkSeek(lib->blockEntry, pair[0]);
    // The block gets its link before the header at byte 16 points to it, so the list in the file
    // does not lead to a block without one.
    if (!status) status = SmBlkWriteWords(lib->blockEntry, 2, block);
    if (!status) lib->freeHead = pair[0];
    if (!status) status = smObjWriteWordAt(lib, 16, lib->freeHead);
    // The copy in memory is extended only if it has been read; otherwise smObjFreeList meets the
    // block when it reads the list.
    if (!status && lib->names->freeRead) lib->names->freePush(pair[0], smObjRound4(pair[1]));
  }
  const std::vector<char> empty(SM_LIB_SLOT + 8, 0);
  if (!status) status = SmLibSeekEntry(lib, index, 1);
  if (!status) status = SmBlkWriteBytes(lib->blockEntry, SM_LIB_SLOT, empty.data());
  if (!status) status = SmLibSeekEntry(lib, index, 0);
  if (!status) status = SmBlkWriteWords(lib->blockEntry, 2, empty.data());
  if (!status) {
    SmLibNameTable& t = *lib->names;
    const auto it = t.index.find(smObjKey(name));
    // The index came from the front of this list, so the front is the one to remove.
    it->second.erase(it->second.begin());
    if (it->second.empty()) t.index.erase(it);
    t.empty.insert(index);
  } else {
    // After a failed write the table may no longer match the file; dropping it makes the next use
    // read the directory again.
    smObjDropNames(lib);
  }
  if (!status) status = SmBlkFlush(lib->blockEntry);
  return status ? status : 0;
}

// Prepares the place of an entry and leaves the file positioned there. The caller then writes the
// contents with SmLibWrite and finishes with SmLibEndEntry. For a library, size must cover those
// contents, as the space is chosen by it before they are written.
int SmLibBeginEntry(SmLibrary* lib, const char* name, int noReplace, char* cache, int size) {
  char slotName[SM_LIB_SLOT];
  smObjLowerSlot(name, slotName);
  const int e = lib->blockEntry;
  lib->byteCount = 0;
  if (lib->kind == SM_OBJ_KIND) {
    // Entries of an object file are appended. The two header words are written as zeros to hold
    // their place, and SmLibEndEntry fills them in.
    const std::int32_t zeros[2] = {0, 0};
    int status = SmBlkSeek(e, lib->freePosition);
    if (!status) status = SmBlkWriteWords(e, 2, zeros);
    lib->entryStart = lib->freePosition;
    lib->byteCount = 0;
    return smObjReport(lib, status);
  }
  // Directory slot: the first empty one, after the entries of the same
  // name (any case) are deleted unless no-replace is set.
  SmLibNameTable* t = smObjDirectory(lib);
  if (!t) return smObjReport(lib, 7000055);
  const std::string key = smObjKey(name);
  if (!noReplace) {
    // Looked up anew each time round, because the deletion changes the index and may remove this
    // key. With several entries of one name, all of them go.
    for (auto it = t->index.find(key); it != t->index.end(); it = t->index.find(key)) {
      const int index = it->second.front();
      char slot[SM_LIB_SLOT + 1] = {};
      int status = SmLibSeekEntry(lib, index, 1);
      // The name is read as the file stores it, so the message shows its own spelling.
      if (!status) status = SmBlkReadBytes(e, SM_LIB_SLOT, slot);
      if (!status) status = SmLibDeleteEntry(lib, slot);
      if (status > 0) return smObjReport(lib, status);
      // A dropped table would leave t pointing at freed memory, so the work stops here.
      if (status < 0 || !lib->names) return smObjReport(lib, 7000055);
      if (cache) std::memset(cache + static_cast<size_t>(index) * SM_LIB_SLOT, 0, SM_LIB_SLOT);
      std::string line = "Replacing function ";
      line += slot;
      line += " in library";
      SmOutInfo(line.c_str());
    }
  }
  const int count = t->total;
  int freeSlot = t->empty.empty() ? -1 : *t->empty.begin();
  int status = 0;
  if (freeSlot < 0) {
    // A fixed directory cannot grow: once its slots are taken, the entry is refused.
    if (!smObjChained(lib)) {
      SmMsgCodeText(203, 7000057, name);
      return 7000057;
    }
    // The first word of the last block is its link, so writing the new offset there joins the new
    // block to the chain.
    const int last = t->blocks.empty() ? SM_LIB_DIRECTORY : t->blocks.back().offset;
    const int at = lib->freePosition;
    status = smObjWriteWordAt(lib, last, at);
    const std::int32_t head[2] = {0, SM_LIB_GROW_SLOTS};
    if (!status) status = SmBlkSeek(e, at);
    if (!status) status = SmBlkWriteWords(e, 2, head);
    if (!status) status = SmLibWriteEmptySlots(lib, SM_LIB_GROW_SLOTS);
    int end = 0;
    SmBlkTell(e, &end);
    lib->freePosition = end;
    if (!status) status = smObjWriteWordAt(lib, 0, end);
    if (status) {
      smObjDropNames(lib);
      return smObjReport(lib, status);
    }
    // The table follows once the file has been changed. With 64 slots in use, the new block covers
    // indices 64 to 127 and the entry takes 64.
    t->blocks.push_back({at, at + 8, SM_LIB_GROW_SLOTS, count});
    t->total = count + SM_LIB_GROW_SLOTS;
    for (int k = 0; k < SM_LIB_GROW_SLOTS; ++k) t->empty.insert(count + k);
    freeSlot = count;
  }
  status = SmLibSeekEntry(lib, freeSlot, 1);
  if (!status) status = SmBlkWriteBytes(e, SM_LIB_SLOT, slotName);
  if (status) {
    smObjDropNames(lib);
    return smObjReport(lib, status);
  }
  // The cache was sized for the slots that existed before, so a slot in a newly added block has no
  // row in it.
  if (cache && freeSlot < count)
    std::memcpy(cache + static_cast<size_t>(freeSlot) * SM_LIB_SLOT, slotName, SM_LIB_SLOT);
  t->empty.erase(freeSlot);
  std::vector<int>& holders = t->index[key];
  // Inserted in order rather than at the end: the slot may be a low one freed earlier, and the
  // front must stay the lowest index.
  holders.insert(std::upper_bound(holders.begin(), holders.end(), freeSlot), freeSlot);
  // Tells SmLibEndEntry which pair to fill in once the contents are written.
  lib->current = freeSlot;
  lib->byteCount = 0;
  // Space: first fit in the free-block list, else the free position.
  if (!smObjFreeList(lib, t)) {
    smObjDropNames(lib);
    return smObjReport(lib, 7000055);
  }
  int start = -1;
  const int fit = t->freeFirstFit(size);
  if (fit >= 0) {
    const int block = t->freeAt[static_cast<size_t>(fit)];
    const int have = t->freeSize(fit);
    // A block is used whole unless at least 400 bytes would be left. For a size of 301, a block of
    // 500 bytes is taken entirely, since 500 is below 701.
    if (have < size + 400) {
      std::int32_t head[2] = {};
      status = SmBlkSeek(e, block);
      if (!status) status = SmBlkReadWords(e, 2, head);
      // Taking a block out means giving its link to the one before it, or to the header when it is
      // the head.
      const int before = t->freeBefore(fit);
      if (!status && before < 0) {
        lib->freeHead = head[0];
        status = smObjWriteWordAt(lib, 16, head[0]);
      } else if (!status) {
        status = smObjWriteWordAt(lib, t->freeAt[static_cast<size_t>(before)], head[0]);
      }
      t->freeSet(fit, 0);
      start = block;
    } else {
      // The entry gets the tail of the block, so the block keeps its offset and link and only its
      // size changes. A block of 900 bytes at 1000 with a size of 301 gives 304 bytes at 1596 and
      // keeps 596.
      const int cut = smObjRound4(size);
      start = block + have - cut;
      status = smObjWriteWordAt(lib, block + 4, have - cut);
      t->freeSet(fit, have - cut);
    }
    if (status) {
      smObjDropNames(lib);
      return smObjReport(lib, status);
    }
  }
  // SmLibEndEntry compares this with the free position to tell an appended entry from one placed
  // in a freed block.
  lib->entryStart = start >= 0 ? start : lib->freePosition;
  return smObjReport(lib, SmBlkSeek(e, lib->entryStart));
}

// Completes what SmLibBeginEntry started. It must be called with the file still positioned behind
// the last byte written, as the end of the entry is read from there.
int SmLibEndEntry(SmLibrary* lib) {
  const int e = lib->blockEntry;
  int status = 0;
  int end = 0;
  SmBlkTell(e, &end);
  end = smObjRound4(end);
  // An entry placed in a freed block does not move the free position; an appended one pushes it to
  // its rounded end.
  if (lib->entryStart == lib->freePosition) {
    lib->freePosition = end;
    // A 0 at the new end is the next offset of an entry that does not exist yet, which stops
    // SmLibNextEntry there.
    if (lib->kind == SM_OBJ_KIND) status = smObjWriteWordAt(lib, end, 0);
    if (!status) status = smObjWriteWordAt(lib, 0, lib->freePosition);
  }
  if (!status && lib->kind == SM_OBJ_KIND) {
    ++lib->directorySize;
    status = smObjWriteWordAt(lib, 8, lib->directorySize);
    // The next entry will start at the new free position. The byte count leaves out these two
    // header words.
    const std::int32_t head[2] = {lib->freePosition, lib->byteCount};
    if (!status) status = SmBlkSeek(e, lib->entryStart);
    if (!status) status = SmBlkWriteWords(e, 2, head);
  } else if (!status) {
    const std::int32_t pair[2] = {lib->entryStart, lib->byteCount};
    // The pair goes in after the contents, so the directory gives a place and size only for an
    // entry written to its end.
    status = SmLibSeekEntry(lib, lib->current, 0);
    if (!status) status = SmBlkWriteWords(e, 2, pair);
  }
  return smObjReport(lib, status);
}

// Writes an entry as the packed record, the symbol cells, the items with their lengths, and the
// code. An older entry of the same name is replaced.
int SmFuncWrite(SmLibrary* lib, const SmFunction* record) {
  const std::vector<SmObjItem> items = smObjItems(record);
  int size = SM_FUNC_RECORD_BYTES + SM_OBJ_CELL_BYTES * record->symbolCount + record->codeLength;
  // An item takes 4 bytes for its length and its data rounded up to 4. The name "main" has 5 bytes
  // with its end and so costs 4 + 8 = 12.
  for (const SmObjItem& item : items) size += 4 + smObjRound4(item.bytes);
  int status = SmLibBeginEntry(lib, record->name, 0, nullptr, size);
  if (status) return status;
  unsigned char packed[SM_FUNC_RECORD_BYTES];
  smObjPackRecord(record, packed);
  status = SmLibWrite(lib, SM_FUNC_RECORD_BYTES, packed);
  for (int i = 0; !status && i < record->symbolCount; ++i) {
    unsigned char cell[SM_OBJ_CELL_BYTES];
    smObjPackCell(record->symbols[i], cell);
    status = SmLibWrite(lib, SM_OBJ_CELL_BYTES, cell);
  }
  static const char smObjPad[4] = {};
  for (const SmObjItem& item : items) {
    if (status) break;
    const std::int32_t length = item.bytes;
    // The length is the true one without padding; the reader rounds it the same way to find the
    // next item.
    status = SmLibWrite(lib, 4, &length);
    if (!status && item.bytes > 0) status = SmLibWrite(lib, item.bytes, item.data);
    if (!status && smObjRound4(item.bytes) > item.bytes)
      status = SmLibWrite(lib, smObjRound4(item.bytes) - item.bytes, smObjPad);
  }
  // The code has no length in front of it, since the record already carries codeLength.
  if (!status && record->codeLength > 0) status = SmLibWrite(lib, record->codeLength, record->code);
  if (status) return smObjReport(lib, status);
  return SmLibEndEntry(lib);
}

// ---- reading a function -----------------------------------------------------------

void SmFuncReadFree(SmFunction* record) {
  for (int i = 0; record->symbols && i < record->symbolCount; ++i) {
    SmValue* c = record->symbols[i];
    // A place is null when reading stopped before its cell was made.
    if (!c) continue;
    // A static symbol owns its storage cell, which has its own data and its own copy of the
    // bounds; these go before the cell that leads to them.
    if (c->storageClass == SM_CLASS_STATIC_REF && c->value.ref) {
      SmValue* storage = c->value.ref;
      if (storage->value.p && (storage->bounds || (storage->dataType & SM_TYPE_MASK) == SM_TYPE_STRING))
        MEM_FREE(MEM_APPL_SM, storage->value.p);
      if (storage->bounds) MEM_FREE(MEM_APPL_SM, storage->bounds);
      MEM_FREE(MEM_APPL_SM, storage);
    } else if (c->storageClass == SM_CLASS_CONSTANT && c->value.p &&
               (c->bounds || (c->dataType & SM_TYPE_MASK) == SM_TYPE_STRING)) {
      MEM_FREE(MEM_APPL_SM, c->value.p);
    }
    if (c->name) MEM_FREE(MEM_APPL_SM, c->name);
    if (c->bounds) MEM_FREE(MEM_APPL_SM, c->bounds);
    MEM_FREE(MEM_APPL_SM, c);
  }
  if (record->symbols) MEM_FREE(MEM_APPL_SM, record->symbols);
  if (record->code) MEM_FREE(MEM_APPL_SM, record->code);
  // Cleared so that a second call finds nothing to free.
  record->symbols = nullptr;
  record->code = nullptr;
  record->symbolCount = 0;
}

namespace {

// One length-prefixed item of the data area into a new block; bytes left in
// the entry are counted down.
void* smObjReadItem(SmLibrary* lib, int* left, int* bytes, bool* failed) {
  std::int32_t n = 0;
  *bytes = 0;
  // The length is checked against the bytes that remain in the entry before anything is allocated
  // for it.
  if (*left < 4 || SmLibRead(lib, 4, &n) || n < 0 || smObjRound4(n) > *left - 4) {
    *failed = true;
    return nullptr;
  }
  *left -= 4 + smObjRound4(n);
  *bytes = n;
  // An empty item gives null without a failure, so callers must look at failed and not just at the
  // pointer.
  if (n == 0) return nullptr;
  // The block takes the padding as well, so one read brings the file to the start of the next
  // item. It belongs to the caller.
  void* block = MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(smObjRound4(n)));
  if (!block || SmLibRead(lib, smObjRound4(n), block)) {
    if (block) MEM_FREE(MEM_APPL_SM, block);
    *failed = true;
    return nullptr;
  }
  return block;
}

}  // namespace

// Rebuilds a function from an entry whose size comes from the directory. On success the caller
// owns the symbols and the code and frees them with SmFuncReadFree. The entry's parts must add up
// to size exactly, or it is refused.
int SmFuncRead(SmLibrary* lib, int index, int size, SmFunction* record) {
  std::memset(record, 0, sizeof *record);
  if (SmLibSeekFunction(lib, index) != 0) return smObjReport(lib, -1);
  unsigned char packed[SM_FUNC_RECORD_BYTES];
  if (SmLibRead(lib, SM_FUNC_RECORD_BYTES, packed)) return smObjReport(lib, -1);
  smObjUnpackRecord(packed, record);
  // The bit marks a property of the function and is no part of the revision number, so it is
  // masked out for the comparison.
  const int revision = record->revision & ~SM_FUNC_SECURE_BIT;
  if (revision != SM_FUNC_REVISION && revision != 112) {
    char line[64];
    std::snprintf(line, sizeof line, "Bad revision %d for library function", revision);
    SmOutInfo(line);
    std::memset(record, 0, sizeof *record);
    return -1;
  }
  // Cells of revision 112 are 4 bytes shorter: the maximum length is a 2-byte number at byte 10,
  // which moves the bounds flag to 12 and the value to 16.
  const int cellBytes = revision == 112 ? 20 : SM_OBJ_CELL_BYTES;
  const int count = record->symbolCount;
  // What is left for the items after the record, the cells and the code. Worked out in 64 bits,
  // because the counts come from the file and their product could exceed an int.
  const long long rest = static_cast<long long>(size) - SM_FUNC_RECORD_BYTES -
                         static_cast<long long>(count) * cellBytes - record->codeLength;
  // A remainder larger than size can only come from negative counts and is refused like a negative
  // one.
  int left = rest >= 0 && rest <= size ? static_cast<int>(rest) : -1;
  if (count < 0 || count > 100000 || record->codeLength < 0 || left < 0) {
    SmMsgCodeText(203, 7000050, record->name);
    // The counts were not backed by any memory yet, so the record is left claiming no symbols and
    // no code.
    record->symbolCount = 0;
    record->codeLength = 0;
    return -1;
  }
  bool failed = false;
  if (count > 0) {
    record->symbols = static_cast<SmValue**>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(count * sizeof(SmValue*))));
    if (!record->symbols) {
      record->symbolCount = 0;
      SmMsgCode(203, 7000065);
      return -1;
    }
    std::memset(record->symbols, 0, static_cast<size_t>(count) * sizeof(SmValue*));
  }
  std::vector<unsigned char> raw(static_cast<size_t>(cellBytes));
  // What the cells say about names and bounds is kept apart until the second pass, where the items
  // themselves are read.
  std::vector<std::int32_t> hasName(static_cast<size_t>(count)), hasBounds(static_cast<size_t>(count));
  for (int i = 0; i < count && !failed; ++i) {
    SmValue* c = static_cast<SmValue*>(MEM_ALLOC(MEM_APPL_SM, sizeof(SmValue)));
    if (!c || SmLibRead(lib, cellBytes, raw.data())) {
      if (c) MEM_FREE(MEM_APPL_SM, c);
      failed = true;
      break;
    }
    SmSymbInit(c);
    record->symbols[i] = c;
    const unsigned char* p = raw.data();
    c->index = smObjGetShort(p);
    c->storageClass = p[2];
    c->dataType = p[3];
    hasName[static_cast<size_t>(i)] = smObjGetInt(p + 4);
    std::uint16_t flags = 0;
    std::memcpy(&flags, p + 8, 2);
    c->flags = flags & static_cast<std::uint16_t>(~SM_FLAG_VSTR_ROOM);
    if (revision == 112) {
      c->maxLen = smObjGetShort(p + 10);
      hasBounds[static_cast<size_t>(i)] = smObjGetInt(p + 12);
      c->value.i = smObjGetInt(p + 16);
    } else {
      c->maxLen = smObjGetInt(p + 12);
      hasBounds[static_cast<size_t>(i)] = smObjGetInt(p + 16);
      c->value.i = smObjGetInt(p + 20);
    }
  }
  // The items lie behind all the cells, so they need a second pass over the symbols, in the order
  // smObjItems wrote them.
  for (int i = 0; i < count && !failed; ++i) {
    SmValue* c = record->symbols[i];
    int bytes = 0;
    void* name = smObjReadItem(lib, &left, &bytes, &failed);
    if (failed) break;
    // The last byte is made the end of the string whatever the file holds.
    if (name) static_cast<char*>(name)[bytes - 1] = '\0';
    c->name = static_cast<char*>(name);
    if (hasName[static_cast<size_t>(i)] && !c->name) failed = true;
    if (hasBounds[static_cast<size_t>(i)]) {
      c->bounds = static_cast<std::int32_t*>(smObjReadItem(lib, &left, &bytes, &failed));
      const int dims = c->bounds ? c->bounds[0] : -1;
      const bool known = dims == SM_VIRTUAL_DIMS || (dims >= 0 && dims <= 64);
      // Bounds take 4 bytes for the dimension count and 8 for each dimension, so 2 dimensions must
      // give 20 bytes. A virtual array has a fixed 36.
      if (!c->bounds || !known || bytes != (dims == SM_VIRTUAL_DIMS ? 36 : dims * 8 + 4)) failed = true;
    }
    if (failed) break;
    const bool byPointer = c->bounds || (c->dataType & SM_TYPE_MASK) == SM_TYPE_STRING;
    const bool isVirtual = c->bounds && c->bounds[0] >= SM_VIRTUAL_DIMS;
    if (c->storageClass == SM_CLASS_CONSTANT && byPointer) {
      void* data = c->value.i ? smObjReadItem(lib, &left, &bytes, &failed) : nullptr;
      c->value.p = data;
      // The data must have exactly the size that type, length and bounds call for, since later
      // code goes by those.
      if (!failed && data && bytes != SmValueDataSize(c)) failed = true;
    } else if (c->storageClass == SM_CLASS_STATIC_REF) {
      SmValue* storage = static_cast<SmValue*>(MEM_ALLOC(MEM_APPL_SM, sizeof(SmValue)));
      // Saved before the pointer takes the place of the number, as both live in the same value.
      const std::int32_t stored = c->value.i;
      c->value.ref = nullptr;
      if (!storage) {
        failed = true;
        break;
      }
      SmSymbInit(storage);
      storage->storageClass = SM_CLASS_STATIC_CELL;
      storage->dataType = c->dataType;
      storage->maxLen = c->maxLen;
      storage->flags = c->flags & static_cast<std::uint16_t>(~SM_FLAG_VSTR_ROOM);
      c->value.ref = storage;
      if (c->bounds) {
        const int n = SmBoundsSize(c);
        // The storage gets a copy of the bounds and not the same block, because SmFuncReadFree
        // frees both.
        storage->bounds = static_cast<std::int32_t*>(MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(n)));
        if (!storage->bounds) {
          failed = true;
          break;
        }
        std::memcpy(storage->bounds, c->bounds, static_cast<size_t>(n));
      }
      // A static scalar came inside the cell, so it takes up where it was when the function was
      // written.
      if (!byPointer) {
        storage->value.i = stored;
      } else if (stored && !isVirtual) {
        storage->value.p = smObjReadItem(lib, &left, &bytes, &failed);
        if (!failed && bytes != SmValueDataSize(storage)) failed = true;
      } else if (!isVirtual) {
        // Storage of the declared size, zeroed.
        const long long n = SmValueDataSize(storage);
        // Sizes of 0 or of 2^28 bytes and more give no block, and the entry is then refused.
        const int bytes4 = n > 0 && n < (1 << 28) ? smObjRound4(static_cast<int>(n)) : 0;
        storage->value.p = bytes4 > 0 ? MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(bytes4)) : nullptr;
        if (!storage->value.p) failed = true;
        if (storage->value.p) std::memset(storage->value.p, 0, static_cast<size_t>(bytes4));
      }
    } else if (c->storageClass == SM_CLASS_GLOBAL_REF || c->storageClass == SM_CLASS_CLASSWIDE_REF) {
      c->value.p = nullptr;
    }
  }
  // Bytes left over mean that the items did not match the symbols, and the code would be read from
  // the wrong place.
  if (!failed && left != 0) failed = true;
  if (!failed) {
    // At least 4 bytes are allocated, so code is not null even for a function without any.
    record->code = static_cast<unsigned char*>(
        MEM_ALLOC(MEM_APPL_SM, static_cast<unsigned>(smObjRound4(record->codeLength > 0 ? record->codeLength : 1))));
    if (!record->code || (record->codeLength > 0 && SmLibRead(lib, record->codeLength, record->code))) failed = true;
  }
  if (failed) {
    SmMsgCodeText(203, 7000050, record->name);
    SmFuncReadFree(record);
    return -1;
  }
  // The function has just come from a file, so it is neither resolved nor running, whatever the
  // stored flags say.
  record->stateFlags = (record->stateFlags & ~(SM_FUNC_RESOLVED | SM_FUNC_RUNNING)) | SM_FUNC_IN_LIBRARY;
  return 0;
}

namespace {

// The library of evicted functions: created in the temporary directory on
// the first eviction and removed when the program ends.
struct SmTempLibrary {
  SmLibrary lib;
  // Set once the file has been created. Until then there is nothing to search and nothing to
  // remove at the end.
  int inUse = 0;
  ~SmTempLibrary() {
    smObjDropNames(&lib);
    if (inUse) std::remove(lib.fileName);
  }
};

// Built on first use, so it is ready whichever file's code asks first, and destroyed at the end of
// the program.
SmTempLibrary& smTempLibrary() {
  static SmTempLibrary temp;
  return temp;
}

// Told by the address of the context, not by the file name.
bool smObjIsTemporary(const SmLibrary* lib) { return lib == &smTempLibrary().lib; }

// The temporary library stays open for writing from one eviction to the
// next: it is the only writer of its file, and a library opened for writing
// elsewhere releases it first. A context left open for reading is closed
// so that it opens again for writing.
void smObjTemporaryForWriting(SmLibrary* lib) {
  // SmLibOpen returns at once for an open context, so without closing it here the file would stay
  // open for reading only.
  if ((lib->flags & SM_LIB_OPEN) && !(lib->flags & SM_LIB_OPENED_WRITING)) smObjCloseNow(lib);
  // The request is set each time because closing clears it. With the keep-open flag, SmLibClose
  // leaves the file open after a load.
  lib->flags |= SM_LIB_WRITING | SM_LIB_KEEP_OPEN;
}

}  // namespace

// Null until the first function has been saved, which lets SmFuncLoad skip it.
SmLibrary* SmLibTemporary() {
  SmTempLibrary& t = smTempLibrary();
  return t.inUse ? &t.lib : nullptr;
}

int SmFuncSaveTemporary(const SmFunction* record) {
  SmTempLibrary& t = smTempLibrary();
  SmLibrary& lib = t.lib;
  if (!t.inUse) {
    char name[256];
    if (SmTempFileName("kvstmp", "plb", "S", sizeof name, name) != 0) {
      SmMsgCodeText(203, 7000118, "kvstmp");
      return -1;
    }
    SmLibInit(&lib, name, 0);
  }
  smObjTemporaryForWriting(&lib);
  int created = 0;
  // A chained directory: the library holds every function evicted in the
  // run, however many.
  if (SmLibOpenOrCreate(&lib, 0, &created) != 0) {
    SmMsgCodeText(203, 7000118, lib.fileName);
    return -1;
  }
  // Set only when the file was made by this call; later calls open the existing file and leave it
  // set.
  if (created) t.inUse = 1;
  const int status = SmFuncWrite(&lib, record);
  // Closes the file and drops the table, so the next eviction reads the directory from the file
  // again.
  if (status) SmLibRelease(&lib);
  return status ? -1 : 0;
}

// Removes a function from the temporary library: 1 when an entry was deleted, 0 when there was
// none, -1 on a failure. On the way it reports the stored name and whether the function has static
// storage.
int SmFuncDropTemporary(const char* name, char* storedName, int size, int* hadStatics) {
  // The outputs are set before the early returns, so the caller can read them whatever the result.
  if (hadStatics) *hadStatics = 0;
  if (storedName && size > 0) storedName[0] = '\0';
  SmTempLibrary& t = smTempLibrary();
  if (!t.inUse || !name || !*name) return 0;
  SmLibrary& lib = t.lib;
  // Found as a call would find it; a library that cannot be read holds
  // nothing to clear.
  if (SmLibLookup(name, &lib) < 0) return 0;
  // The lookup may have opened the file for reading, which would not allow the deletion.
  smObjTemporaryForWriting(&lib);
  int status = SmLibOpen(&lib);
  // Looked up again, because closing and opening may have replaced the table the first index came
  // from.
  const int index = status ? -1 : smObjFindIndexed(&lib, name);
  int dropped = 0;
  if (index >= 0) {
    std::int32_t pair[2] = {};
    status = SmLibSeekEntry(&lib, index, 0);
    if (!status) status = SmBlkReadWords(lib.blockEntry, 2, pair);
    SmFunction record;
    // The entry is read just for the two answers. If that fails they keep their empty values and
    // the entry is deleted all the same.
    if (!status && SmFuncRead(&lib, index, pair[1], &record) == 0) {
      if (storedName && size > 0) StrCopyN(storedName, record.name, size - 1);
      if (hadStatics) *hadStatics = SmFuncHasStaticStorage(&record);
      SmFuncReadFree(&record);
    }
    status = SmLibDeleteEntry(&lib, name);
    dropped = status ? 0 : 1;
  }
  if (status) {
    SmLibRelease(&lib);
    SmMsgCodeText(203, 7000055, lib.fileName);
    return -1;
  }
  return dropped;
}

SmFunction* SmFuncLoad(const char* name) {
  if (!name || !*name) return nullptr;
  SmLibrary* temporary = SmLibTemporary();
  // Index -1 stands for the temporary library, so an evicted function is found before the copy in
  // a library on the search list, and with the static values it had.
  for (int i = temporary ? -1 : 0; i < SmLibSearchCount(); ++i) {
    SmLibrary* lib = i < 0 ? temporary : SmLibSearchEntry(i);
    const int index = SmLibLookup(name, lib);
    if (index < 0) continue;
    std::int32_t pair[2] = {};
    int status = SmLibSeekEntry(lib, index, 0);
    if (!status) status = SmBlkReadWords(lib->blockEntry, 2, pair);
    SmFunction record;
    const int read = status ? -1 : SmFuncRead(lib, index, pair[1], &record);
    // The file is not needed once the record is in memory, and closing it first leaves no library
    // open during the installation, unless it is kept open.
    SmLibClose(lib);
    // An entry that cannot be read does not end the search; a later library may hold the function
    // too.
    if (read != 0) continue;
    SmClassBindFunction(&record);
    SmFunction* installed = SmFuncInstall(1, &record);
    // The record is only the carrier: its blocks are freed whether or not the function was
    // installed.
    SmFuncReadFree(&record);
    if (installed) return installed;
  }
  return nullptr;
}

// ---- merge and sort ---------------------------------------------------------------

int SmLibMerge(int noCheck, const char* source, const char* target) {
  SmLibrary from;
  SmLibInit(&from, source, 0);
  if (SmLibOpen(&from) != 0) {
    // A source that does not open as a library gets a second try as an object file.
    SmLibInit(&from, source, 1);
    if (SmLibOpen(&from) != 0) {
      SmMsgCodeText(203, 7000061, source);
      return 7000061;
    }
  }
  // Entries are copied byte for byte, so a library of an earlier revision is not accepted as a
  // source.
  if (from.kind != SM_LIB_REVISION && from.kind != SM_OBJ_KIND) {
    smObjCloseNow(&from);
    SmMsgCodeText(203, 7000062, source);
    return 7000062;
  }
  char path[256];
  if (SmFindScriptFile(target, 3, 0, SM_FILE_PLB, sizeof path, path) != 0) {
    smObjCloseNow(&from);
    SmMsgCodeText(203, 7000061, target);
    return 7000061;
  }
  SmLibrary to;
  SmLibInit(&to, target, 0);
  to.flags |= SM_LIB_WRITING;
  int created = 0;
  // A target that does not exist yet is created with a fixed directory of 256 slots.
  const int opened = SmLibOpenOrCreate(&to, 256, &created);
  if (opened) {
    smObjCloseNow(&from);
    SmMsgCodeText(203, 7000061, to.fileName);
    return 7000061;
  }
  // The names of a fixed directory are cached; a chained one may grow.
  std::vector<char> cache;
  if (!noCheck && to.directorySize > 0) {
    const int count = SmLibCountEntries(&to);
    cache.assign(static_cast<size_t>(count) * SM_LIB_SLOT, 0);
    for (int index = 0; index < count; ++index) {
      if (SmLibSeekEntry(&to, index, 1) != 0 ||
          SmBlkReadBytes(to.blockEntry, SM_LIB_SLOT, cache.data() + static_cast<size_t>(index) * SM_LIB_SLOT))
        break;
    }
  }
  int attempted = 0, cursor = 0, size = 0;
  char name[SM_LIB_SLOT + 1] = {};
  std::vector<char> piece(8192);
  for (int index; (index = SmLibNextEntry(&from, &cursor, name, &size)) >= 0;) {
    ++attempted;
    name[SM_LIB_SLOT] = '\0';
    // With noCheck set, entries of the same name in the target are kept and the new one is added
    // beside them.
    int status = SmLibBeginEntry(&to, name, noCheck, cache.empty() ? nullptr : cache.data(), size);
    int offset = 0;
    for (int left = size; !status && left > 0;) {
      // Copied in pieces of up to 8192 bytes: a size of 20000 goes as 8192, 8192 and 3616.
      const int n = left < 8192 ? left : 8192;
      // Each piece is located afresh from the start of the entry, so the copy does not depend on
      // where the file was left.
      status = SmLibSeekFunction(&from, index);
      if (!status) status = SmBlkMove(from.blockEntry, offset);
      if (!status) status = SmBlkReadBytes(from.blockEntry, n, piece.data());
      if (!status) status = SmBlkSeek(to.blockEntry, to.entryStart + offset);
      if (!status) status = SmLibWrite(&to, n, piece.data());
      offset += n;
      left -= n;
    }
    if (!status) status = SmLibEndEntry(&to);
    // One failed entry is reported and the merge carries on with the next.
    if (status) SmMsgCodeText(203, 7000055, name);
  }
  SmLibRelease(&from);
  SmLibRelease(&to);
  char line[400];
  std::snprintf(line, sizeof line, "%d entries merged into library %s", attempted, target);
  SmOutInfo(line);
  return 0;
}

// Sorts the directory by name without regard to case. Only the slots are rewritten; the functions'
// data stays where it is, as each pair moves along with its name.
int SmLibSort(const char* name) {
  SmLibrary lib;
  SmLibInit(&lib, name, 0);
  lib.flags |= SM_LIB_WRITING;
  if (SmLibOpen(&lib) != 0 || lib.kind == SM_OBJ_KIND) {
    smObjCloseNow(&lib);
    SmMsgCodeText(203, 7000061, name);
    return 7000061;
  }
  struct Entry {
    std::string slot;
    std::int32_t pair[2];
  };
  const int count = SmLibCountEntries(&lib);
  std::vector<Entry> entries(static_cast<size_t>(count));
  int status = 0;
  for (int index = 0; index < count && !status; ++index) {
    Entry& e = entries[static_cast<size_t>(index)];
    char slot[SM_LIB_SLOT];
    status = SmLibSeekEntry(&lib, index, 1);
    if (!status) status = SmBlkReadBytes(lib.blockEntry, SM_LIB_SLOT, slot);
    if (!status) status = SmLibSeekEntry(&lib, index, 0);
    if (!status) status = SmBlkReadWords(lib.blockEntry, 2, e.pair);
    // Takes the full slot, zero bytes included, so that it can be written back unchanged.
    e.slot.assign(slot, SM_LIB_SLOT);
  }
  auto key = [](const std::string& slot) {
    // Cut at the first zero byte, so the padding of the slot plays no part in the order.
    std::string k(slot.c_str());
    for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
  };
  // Insertion sort: stable, empty slots behind the names.
  for (size_t i = 1; i < entries.size(); ++i) {
    Entry moving = entries[i];
    size_t j = i;
    const bool movingEmpty = moving.slot[0] == '\0';
    // An empty slot is not moved itself, but names pass over it. From B, empty, a the name a moves
    // past both, giving a, B, empty. Names with equal keys are not passed, so duplicates keep
    // their order and the first one stays the one found.
    while (j > 0 && !movingEmpty && (entries[j - 1].slot[0] == '\0' || key(entries[j - 1].slot) > key(moving.slot))) {
      entries[j] = entries[j - 1];
      --j;
    }
    entries[j] = moving;
  }
  int used = 0;
  // Runs only if the whole directory was read; after a read error nothing is written back.
  for (int index = 0; index < count && !status; ++index) {
    const Entry& e = entries[static_cast<size_t>(index)];
    if (e.slot[0]) ++used;
    status = SmLibSeekEntry(&lib, index, 1);
    if (!status) status = SmBlkWriteBytes(lib.blockEntry, SM_LIB_SLOT, e.slot.data());
    if (!status) status = SmLibSeekEntry(&lib, index, 0);
    if (!status) status = SmBlkWriteWords(lib.blockEntry, 2, e.pair);
  }
  if (status) SmMsgCodeText(203, 7000055, lib.fileName);
  // The table built while counting still has the old order; closing a library opened for writing
  // drops it.
  smObjCloseNow(&lib);
  char line[400];
  std::snprintf(line, sizeof line, "%d entries sorted in library %s", used, name);
  SmOutInfo(line);
  return status;
}
