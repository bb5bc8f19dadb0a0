#include "trans/gtrac/model/model_index.h"

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/made_once.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/run_chunked.h"
#include "trans/gtrac/model/unit_table.h"
#include "platform/os/osregions.h"
#include "utilities/memory/sizedpool.h"

#if defined(KRV_SIZEDPOOL_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace GTraC {

namespace modelindex {

namespace {

// Values in chunks of fixed size: growing never copies or over-allocates by more than a chunk.
template <class T>
class MiChunked {
 public:
  static constexpr std::uint32_t kChunk = 1u << 14;

  std::uint32_t size() const { return size_; }
  T get(std::uint32_t i) const { return chunks_[i / kChunk][i % kChunk]; }
  void set(std::uint32_t i, T v) { chunks_[i / kChunk][i % kChunk] = v; }
  std::uint32_t push(T v) {
    if (size_ % kChunk == 0) chunks_.push_back(std::make_unique<T[]>(kChunk));
    set(size_, v);
    return size_++;
  }
  void clear() {
    chunks_.clear();
    size_ = 0;
  }

 private:
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::uint32_t size_ = 0;
};
using MiChunkedTable = MiChunked<void*>;

// The registry slots of elements by block number, in pages of kPageBlocks blocks made on demand.
// A page whose registered blocks took slots rising with them, as elements made and registered one
// after the other do, keeps only the slot of its first block; a block registered out of that step
// gives the page its array. Only registered blocks are asked for.
class MiSlotPages {
 public:
  static constexpr unsigned kPageBits = 10;
  static constexpr std::uint32_t kPageBlocks = 1u << kPageBits;

  std::uint32_t get(std::uint32_t block) const {
    const Page& p = pages_[block >> kPageBits];
    const std::uint32_t at = block & (kPageBlocks - 1);
    return p.values ? p.values[at] : static_cast<std::uint32_t>(p.base + at);
  }
  void set(std::uint32_t block, std::uint32_t slot) {
    const std::size_t page = block >> kPageBits;
    const std::uint32_t at = block & (kPageBlocks - 1);
    if (page >= pages_.size()) pages_.resize(page + 1);
    Page& p = pages_[page];
    const std::int64_t base = static_cast<std::int64_t>(slot) - at;
    if (!p.used) {
      p.used = true;
      p.base = base;
      return;
    }
    if (!p.values) {
      if (p.base == base) return;
      p.values = std::make_unique<std::uint32_t[]>(kPageBlocks);
      for (std::uint32_t k = 0; k < kPageBlocks; ++k) p.values[k] = static_cast<std::uint32_t>(p.base + k);
    }
    p.values[at] = slot;
  }
  void clear() { std::vector<Page>().swap(pages_); }

 private:
  struct Page {
    bool used = false;
    std::int64_t base = 0;  // the slot of the page's first block while values is null
    std::unique_ptr<std::uint32_t[]> values;
  };
  std::vector<Page> pages_;
};

// Under AddressSanitizer a given-back node block stays poisoned until handed out again.
void miPoison(void* p, std::size_t bytes) {
#if defined(KRV_SIZEDPOOL_ASAN)
  ASAN_POISON_MEMORY_REGION(p, bytes);
#else
  (void)p, (void)bytes;
#endif
}

void miUnpoison(void* p, std::size_t bytes) {
#if defined(KRV_SIZEDPOOL_ASAN)
  ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#else
  (void)p, (void)bytes;
#endif
}

// Under LeakSanitizer the arena's chunks are searched for pointers like the heap: an object in a
// block may be the only holder of its heap memory.
void miWatchChunk(const void* p, std::size_t bytes) {
#if defined(KRV_SIZEDPOOL_ASAN)
  __lsan_register_root_region(p, bytes);
#else
  (void)p, (void)bytes;
#endif
}

void miUnwatchChunk(const void* p, std::size_t bytes) {
#if defined(KRV_SIZEDPOOL_ASAN)
  __lsan_unregister_root_region(p, bytes);
#else
  (void)p, (void)bytes;
#endif
}

// A chunk's pages enter memory a stretch at a time, in one call rather than a fault each.
void miPopulate([[maybe_unused]] char* from, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  (void)madvise(from, bytes, MADV_POPULATE_WRITE);
#endif
}

// Pages that hold no block go back to the system; the next touch finds them zeroed.
void miGiveBack([[maybe_unused]] char* from, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__)
  (void)madvise(from, bytes, MADV_DONTNEED);
#endif
}

// Node blocks in chunks of kBlocksPerChunk blocks of one size: a block's number is its chunk's
// number and its place in the chunk, and the block's address follows from the number. Numbers
// keep bit 31 clear. A chunk is a whole number of kUnit bytes and starts at a multiple of kUnit;
// the chunks of a size are cut one after the other from mappings of kRoomBytes, so that their
// memory lies in long runs that the system may give as huge pages. They are advised to only on
// request: the system then makes and clears a huge page at once, which costs a model that is
// built and changed more than its walks gain, and saves a model that is read once and written
// (where each first write to a small page costs a fault) most of its faults.
// Like the rest of the index, the arena belongs to the thread that builds the model: it alone
// makes and frees nodes and elements (threads reading deck ranges make none).
class MiNodeArena {
 public:
  static constexpr unsigned kPlaceBits = 14;
  static constexpr std::uint32_t kBlocksPerChunk = 1u << kPlaceBits;
  static constexpr std::size_t kGranule = 8;
  static constexpr std::size_t kLargest = 256;
  static constexpr std::uint32_t kMaxChunks = 1u << (31 - kPlaceBits);
  static constexpr unsigned kUnitBits = 17;
  static constexpr std::size_t kUnit = std::size_t{1} << kUnitBits;
  static constexpr std::size_t kRoomAlign = std::size_t{1} << 21;
  static constexpr std::size_t kRoomBytes = std::size_t{32} << 20;
  static_assert(kBlocksPerChunk * kGranule == kUnit, "every chunk is whole units");
  static_assert(kRoomBytes % kRoomAlign == 0 && kRoomBytes >= kBlocksPerChunk * kLargest);
  static_assert(kRoomAlign % os::kRegionBytes == 0, "rooms start at a region step");

  MiNodeArena() { chunks_.emplace_back(); }

  // Null when bytes is above kLargest or every chunk number is taken.
  void* allocate(std::size_t bytes) {
    if (bytes == 0 || bytes > kLargest) return nullptr;
    SizeClass& c = classes_[(bytes + kGranule - 1) / kGranule];
    const std::size_t block = ((bytes + kGranule - 1) / kGranule) * kGranule;
    void* p = c.free;
    if (p) {
      miUnpoison(p, block);
      std::memcpy(&c.free, static_cast<char*>(p) + block - sizeof(void*), sizeof(void*));
    } else {
      if (c.cut == kBlocksPerChunk && !newChunk(c, block)) return nullptr;
      if (c.cut == c.ready) populateAhead(c, block);
      p = chunks_[c.chunk].base + static_cast<std::size_t>(c.cut++) * block;
    }
    ++c.inUse;
    return p;
  }

  // Gives back a block of allocate(bytes); reusable: it may be handed out again.
  void free(void* p, std::size_t bytes, bool reusable) {
    SizeClass& c = classes_[(bytes + kGranule - 1) / kGranule];
    if (--c.inUse == 0) {
      releaseChunks(c);
      return;
    }
    const std::size_t block = ((bytes + kGranule - 1) / kGranule) * kGranule;
    if (!reusable) {
      miPoison(p, block);
      return;
    }
    // The link to the next free block goes last, so that the object's first bytes stay poisoned.
    std::memcpy(static_cast<char*>(p) + block - sizeof(void*), &c.free, sizeof(void*));
    c.free = p;
    miPoison(p, block - sizeof(void*));
  }

  // The block's number, 0 when p is no block of the arena.
  std::uint32_t numberOf(const void* p) const {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const std::uint32_t n = byUnit_.find(at >> kUnitBits);
    if (n == 0) return 0;
    const Chunk& c = chunks_[n];
    const std::size_t place = (at - reinterpret_cast<std::uintptr_t>(c.base)) / c.block;
    if (place >= kBlocksPerChunk) return 0;
    return (n << kPlaceBits) | static_cast<std::uint32_t>(place);
  }

  void* blockAt(std::uint32_t number) const {
    const std::uint32_t n = number >> kPlaceBits;
    if (n >= chunks_.size() || !chunks_[n].base) return nullptr;
    return chunks_[n].base + static_cast<std::size_t>(number & (kBlocksPerChunk - 1)) * chunks_[n].block;
  }

  // One above the highest number a block may have.
  std::uint32_t numbersInUse() const { return static_cast<std::uint32_t>(chunks_.size()) << kPlaceBits; }

  // Gives the system the pages of each size's last room past its blocks cut so far: those brought
  // in ahead of use and the rest of a huge page. They come back, zeroed, when blocks are cut there.
  void trimAhead() {
    constexpr std::uintptr_t kPage = 4096;
    for (SizeClass& c : classes_) {
      if (!c.room) continue;
      char* from = c.room;
      if (c.cut < kBlocksPerChunk) {
        from = chunks_[c.chunk].base + static_cast<std::size_t>(c.cut) * chunks_[c.chunk].block;
        c.ready = c.cut;
      }
      const auto start = (reinterpret_cast<std::uintptr_t>(from) + kPage - 1) & ~(kPage - 1);
      const auto end = reinterpret_cast<std::uintptr_t>(c.room + c.roomLeft);
      if (end > start) miGiveBack(reinterpret_cast<char*>(start), end - start);
      c.moved = nullptr;
    }
  }

  // Rooms made from now on are advised to be given as huge pages (or not).
  void adviseHuge(bool on) { huge_ = on; }

  // The numbers of chunks given back may name blocks again: no handle names their blocks.
  void recycleNumbers() {
    spare_.insert(spare_.end(), retired_.begin(), retired_.end());
    retired_.clear();
  }

 private:
  struct Chunk {
    char* base = nullptr;
    std::size_t block = 0;
  };
  struct SizeClass {
    std::uint32_t chunk = 0;              // the chunk blocks are cut from
    std::uint32_t cut = kBlocksPerChunk;  // blocks cut from it
    std::uint32_t ready = 0;              // blocks of it whose pages are in memory
    void* free = nullptr;
    std::size_t inUse = 0;
    std::vector<std::uint32_t> chunks;
    char* room = nullptr;  // where the next chunk goes
    std::size_t roomLeft = 0;
    char* roomEnd = nullptr;
    char* moved = nullptr;     // the end of the last region moved into the room, while its pages stay
    bool roomHuge = false;     // the room is advised to be huge pages
    std::vector<char*> rooms;  // the mappings, kRoomBytes each
  };

  // Brings the pages of the next kPopulateBytes of the chunk into memory, up to the last whole
  // page: the chunk's partial last page faults in as usual.
  static constexpr std::size_t kPopulateBytes = std::size_t{1} << 19;
  void populateAhead(SizeClass& c, std::size_t block) {
    constexpr std::uintptr_t kPage = 4096;
    const std::uint32_t stride = static_cast<std::uint32_t>(kPopulateBytes / block);
    const std::uint32_t next = c.ready + stride < kBlocksPerChunk ? c.ready + stride : kBlocksPerChunk;
    char* const base = chunks_[c.chunk].base;
    const auto from = reinterpret_cast<std::uintptr_t>(base + c.ready * block) & ~(kPage - 1);
    const auto to = reinterpret_cast<std::uintptr_t>(base + next * block) & ~(kPage - 1);
    if (to > from) bringIn(c, reinterpret_cast<char*>(from), reinterpret_cast<char*>(to), base + c.cut * block);
    c.ready = next;
  }

  // Brings [from, to) of the class's room into memory. In a room advised to be huge pages (whose
  // memory, like the pool's regions, is so advised), a step of os::kRegionBytes that starts at or
  // past `unwritten` (the first byte of the room no block was cut over) takes the pages of a region
  // the process's pool keeps, moved whole; the rest is populated.
  void bringIn(SizeClass& c, char* from, char* to, const char* unwritten) {
    constexpr std::uintptr_t kStep = os::kRegionBytes;
    char* at = c.moved > from ? c.moved : from;
    while (at < to) {
      const auto a = reinterpret_cast<std::uintptr_t>(at);
      char* const stepEnd = reinterpret_cast<char*>((a & ~(kStep - 1)) + kStep);
      if (c.roomHuge && a % kStep == 0 && at >= unwritten && stepEnd <= c.roomEnd && os::regionPool().moveTo(at)) {
        c.moved = stepEnd;
        at = stepEnd;
        continue;
      }
      char* const end = std::min(to, stepEnd);
      miPopulate(at, static_cast<std::size_t>(end - at));
      at = end;
    }
  }

  bool newChunk(SizeClass& c, std::size_t block) {
    std::uint32_t n = 0;
    if (!spare_.empty()) {
      n = spare_.back();
      spare_.pop_back();
    } else if (chunks_.size() < kMaxChunks) {
      n = static_cast<std::uint32_t>(chunks_.size());
      chunks_.emplace_back();
    } else {
      return false;
    }
    const std::size_t bytes = block * kBlocksPerChunk;
    if (c.roomLeft < bytes && !newRoom(c)) {
      spare_.push_back(n);
      throw std::bad_alloc();
    }
    char* const base = c.room;
    c.room += bytes;
    c.roomLeft -= bytes;
    chunks_[n] = Chunk{base, block};
    miWatchChunk(base, bytes);
    const auto unit = reinterpret_cast<std::uintptr_t>(base) >> kUnitBits;
    for (std::size_t u = 0; u < bytes / kUnit; ++u) byUnit_.insert(unit + u, n);
    c.chunks.push_back(n);
    c.chunk = n;
    c.cut = 0;
    c.ready = 0;
    return true;
  }

  // A mapping of kRoomBytes starting at a multiple of kRoomAlign, for the class's next chunks.
  bool newRoom(SizeClass& c) {
    const std::size_t span = kRoomBytes + kRoomAlign;
    void* m = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED) return false;
    const auto start = reinterpret_cast<std::uintptr_t>(m);
    const std::uintptr_t base = (start + kRoomAlign - 1) & ~(kRoomAlign - 1);
    if (base > start) munmap(m, base - start);
    if (start + span > base + kRoomBytes)
      munmap(reinterpret_cast<void*>(base + kRoomBytes), start + span - (base + kRoomBytes));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (huge_) (void)madvise(reinterpret_cast<void*>(base), kRoomBytes, MADV_HUGEPAGE);
#endif
    c.room = reinterpret_cast<char*>(base);
    c.roomLeft = kRoomBytes;
    c.roomEnd = c.room + kRoomBytes;
    c.moved = nullptr;
    c.roomHuge = huge_;
    c.rooms.push_back(c.room);
    return true;
  }

  void releaseChunks(SizeClass& c) {
    for (const std::uint32_t n : c.chunks) {
      const std::size_t bytes = chunks_[n].block * kBlocksPerChunk;
      miUnpoison(chunks_[n].base, bytes);
      miUnwatchChunk(chunks_[n].base, bytes);
      const auto unit = reinterpret_cast<std::uintptr_t>(chunks_[n].base) >> kUnitBits;
      for (std::size_t u = 0; u < bytes / kUnit; ++u) byUnit_.erase(unit + u);
      chunks_[n] = Chunk{};
      retired_.push_back(n);
    }
    for (char* room : c.rooms) munmap(room, kRoomBytes);
    c = SizeClass{};
  }

  std::vector<Chunk> chunks_;  // by number; entry 0 unused
  UnitTable byUnit_;           // unit of the address -> chunk
  SizeClass classes_[kLargest / kGranule + 1];
  std::vector<std::uint32_t> retired_;  // given back, numbers not yet free
  std::vector<std::uint32_t> spare_;    // free numbers
  bool huge_ = false;                   // new rooms are advised to be huge pages
};

// Bits by number, grown on demand.
class MiBits {
 public:
  bool get(std::uint32_t i) const { return i / 64 < words_.size() && ((words_[i / 64] >> (i % 64)) & 1u); }
  void set(std::uint32_t i, bool on) {
    if (i / 64 >= words_.size()) {
      if (!on) return;
      words_.resize(i / 64 + 1, 0);
    }
    if (on)
      words_[i / 64] |= std::uint64_t{1} << (i % 64);
    else
      words_[i / 64] &= ~(std::uint64_t{1} << (i % 64));
  }
  void clear() { std::vector<std::uint64_t>().swap(words_); }

 private:
  std::vector<std::uint64_t> words_;
};

constexpr std::uint32_t kMiTableHandle = 0x80000000u;  // a node outside the arena

// Blocks are aligned to the granule: the objects hold nothing aligned beyond a pointer.
static_assert(alignof(Node) <= MiNodeArena::kGranule && alignof(Element) <= MiNodeArena::kGranule);

struct MiIndex {
  MiNodeArena arena;
  // Nodes in the arena whose block number is their handle: live, and given a handle since the
  // tables were last emptied.
  MiBits live;
  MiBits handed;
  MiChunkedTable nodes;  // (handle - kMiTableHandle) -> node outside the arena; entry 0 unused
  std::unordered_map<const Node*, std::uint32_t> outsideHandles;  // the inverse of nodes
  // slot -> the element's block number, or kMiTableHandle + its entry in elementsOutside for an
  // element outside the arena. Entry 0 unused. An emptied slot is marked in emptied: its entry
  // stays, so that a run of block numbers stays one.
  RunChunked<14> elements;
  MiBits emptied;
  MiChunkedTable elementsOutside;  // entry 0 unused
  // The slot of each registered element: by block number, or for an element outside the arena in
  // a map.
  MiSlotPages slotPages;
  std::unordered_map<const Element*, std::uint32_t> outsideSlots;
  std::uint32_t liveNodes = 0;
  std::uint32_t liveElements = 0;
  std::int64_t holders = 0;
  // Adjacency over node handles; valid while built.
  bool built = false;
  std::vector<std::uint32_t> rowStart;
  std::vector<std::uint32_t> entries;

  void invalidate() {
    if (!built) return;
    built = false;
    std::vector<std::uint32_t>().swap(rowStart);
    std::vector<std::uint32_t>().swap(entries);
  }
  // Empties the tables once no node holds a handle and no element holds one.
  void resetWhenUnused() {
    if (liveNodes != 0 || holders != 0) return;
    invalidate();
    nodes.clear();
    outsideHandles.clear();
    elements.clear();
    emptied.clear();
    elementsOutside.clear();
    slotPages.clear();
    outsideSlots.clear();
    liveElements = 0;
    live.clear();
    handed.clear();
    arena.recycleNumbers();
  }
  // Positions of the handles in use, 0 to handlePositions() - 1: the arena's numbers, then the
  // table's entries.
  std::uint32_t handlePositions() const { return arena.numbersInUse() + nodes.size(); }
  std::uint32_t positionOf(std::uint32_t handle) const {
    return (handle & kMiTableHandle) ? arena.numbersInUse() + (handle & ~kMiTableHandle) : handle;
  }
  std::uint32_t handleAt(std::uint32_t position) const {
    const std::uint32_t a = arena.numbersInUse();
    return position < a ? position : (kMiTableHandle | (position - a));
  }
  Node* node(std::uint32_t handle) const {
    if (handle & kMiTableHandle) {
      const std::uint32_t i = handle & ~kMiTableHandle;
      return i != 0 && i < nodes.size() ? static_cast<Node*>(nodes.get(i)) : nullptr;
    }
    return live.get(handle) ? static_cast<Node*>(arena.blockAt(handle)) : nullptr;
  }
  Element* element(std::uint32_t slot) const {
    if (slot == 0 || slot >= elements.size() || emptied.get(slot)) return nullptr;
    const std::uint32_t at = elements.get(slot);
    if (at & kMiTableHandle) return static_cast<Element*>(elementsOutside.get(at & ~kMiTableHandle));
    return at == 0 ? nullptr : static_cast<Element*>(arena.blockAt(at));
  }
  void build();
};

inline MiIndex& miIndex() { return madeOnce<MiIndex>(); }

void MiIndex::build() {
  const std::uint32_t handles = handlePositions();
  rowStart.assign(static_cast<std::size_t>(handles) + 1, 0);
  std::size_t total = 0;
  const std::uint32_t slots = elements.size();
  for (std::uint32_t s = 1; s < slots; ++s) {
    const Element* e = element(s);
    if (!e) continue;
    const std::uint32_t* h = e->nodeHandles();
    for (int i = 0, n = e->numNodes(); i < n; ++i) {
      const std::uint32_t at = positionOf(h[i]);
      if (at == 0 || at >= handles) continue;
      ++rowStart[at + 1];
      ++total;
    }
  }
  for (std::uint32_t i = 0; i < handles; ++i) rowStart[i + 1] += rowStart[i];
  entries.resize(total);
  std::vector<std::uint32_t> fill(rowStart.begin(), rowStart.end() - 1);
  for (std::uint32_t s = 1; s < slots; ++s) {
    const Element* e = element(s);
    if (!e) continue;
    const std::uint32_t* h = e->nodeHandles();
    for (int i = 0, n = e->numNodes(); i < n; ++i) {
      const std::uint32_t at = positionOf(h[i]);
      if (at == 0 || at >= handles) continue;
      entries[fill[at]++] = s;
    }
  }
  built = true;
}

}  // namespace

void trimBlocksAhead() { miIndex().arena.trimAhead(); }

void adviseHugePages(bool on) { miIndex().arena.adviseHuge(on); }

void* allocateObject(std::size_t bytes) {
  void* p = miIndex().arena.allocate(bytes);
  return p ? p : ::operator new(bytes);
}

void freeObject(void* p, std::size_t bytes) {
  if (!p) return;
  MiIndex& x = miIndex();
  const std::uint32_t number = bytes <= MiNodeArena::kLargest ? x.arena.numberOf(p) : 0;
  if (number == 0) {
    ::operator delete(p);
    return;
  }
  x.arena.free(p, bytes, !x.handed.get(number));
}

std::uint32_t blockNumberOf(const void* p) { return miIndex().arena.numberOf(p); }

std::uint32_t blockNumbersInUse() { return miIndex().arena.numbersInUse(); }

void* blockAt(std::uint32_t number) { return number == 0 ? nullptr : miIndex().arena.blockAt(number); }

std::uint32_t makeNodeHandle(Node* n) {
  MiIndex& x = miIndex();
  std::uint32_t made = x.arena.numberOf(n);
  if (made != 0) {
    x.live.set(made, true);
    x.handed.set(made, true);
  } else {
    if (x.nodes.size() == 0) x.nodes.push(nullptr);
    made = kMiTableHandle | x.nodes.push(n);
    x.outsideHandles[n] = made;
  }
  ++x.liveNodes;
  x.invalidate();
  return made;
}

std::uint32_t heldNodeHandle(const Node* n) {
  const MiIndex& x = miIndex();
  const std::uint32_t number = x.arena.numberOf(n);
  return number != 0 ? number : x.outsideHandles.at(n);
}

Node* nodeAt(std::uint32_t handle) { return miIndex().node(handle); }

void dropNode(std::uint32_t handle) {
  MiIndex& x = miIndex();
  if (handle == 0 || !x.node(handle)) return;
  if (handle & kMiTableHandle) {
    x.outsideHandles.erase(x.node(handle));
    x.nodes.set(handle & ~kMiTableHandle, nullptr);
  } else
    x.live.set(handle, false);
  --x.liveNodes;
  x.invalidate();
  x.resetWhenUnused();
}

std::uint32_t registerElement(Element* e) {
  MiIndex& x = miIndex();
  if (x.elements.size() == 0) x.elements.push(0);
  ++x.liveElements;
  x.invalidate();
  std::uint32_t at = x.arena.numberOf(e);
  if (at == 0) {
    if (x.elementsOutside.size() == 0) x.elementsOutside.push(nullptr);
    at = kMiTableHandle | x.elementsOutside.push(e);
  }
  const std::uint32_t slot = x.elements.push(at);
  if (at & kMiTableHandle) {
    x.outsideSlots[e] = slot;
  } else {
    x.slotPages.set(at, slot);
  }
  return slot;
}

std::uint32_t registeredSlot(const Element* e) {
  const MiIndex& x = miIndex();
  const std::uint32_t at = x.arena.numberOf(e);
  if (at == 0) return x.outsideSlots.at(e);
  return x.slotPages.get(at);
}

void unregisterElement(std::uint32_t slot) {
  MiIndex& x = miIndex();
  if (!x.element(slot)) return;
  const std::uint32_t at = x.elements.get(slot);
  if (at & kMiTableHandle) {
    x.outsideSlots.erase(static_cast<const Element*>(x.elementsOutside.get(at & ~kMiTableHandle)));
    x.elementsOutside.set(at & ~kMiTableHandle, nullptr);
  }
  x.emptied.set(slot, true);
  --x.liveElements;
  x.invalidate();
}

void countHandleHolder(int delta) {
  MiIndex& x = miIndex();
  x.holders += delta;
  if (delta < 0) x.resetWhenUnused();
}

void nodesChanged() { miIndex().invalidate(); }

ElementRow elementsOf(std::uint32_t nodeHandle) {
  MiIndex& x = miIndex();
  const std::uint32_t at = x.positionOf(nodeHandle);
  if (nodeHandle == 0 || at >= x.handlePositions()) return {};
  if (!x.built) x.build();
  const std::uint32_t first = x.rowStart[at];
  return {x.entries.data() + first, x.rowStart[at + 1] - first};
}

Element* registeredElement(std::uint32_t slot) { return miIndex().element(slot); }

bool adjacencyBuilt() { return miIndex().built; }

namespace {

struct MiFramePairs {
  std::vector<std::pair<CoordFrame*, CoordFrame*>> pairs;
  std::unordered_map<CoordFrame*, std::unordered_map<CoordFrame*, std::uint32_t>> index;
  std::pair<CoordFrame*, CoordFrame*> last{nullptr, nullptr};
  std::uint32_t lastIndex = 0;
};

MiFramePairs& miFramePairs() {
  static MiFramePairs& pairs = *new MiFramePairs;
  return pairs;
}

}  // namespace

std::uint32_t framePair(CoordFrame* ref, CoordFrame* analy) {
  MiFramePairs& t = miFramePairs();
  if (!t.pairs.empty() && t.last.first == ref && t.last.second == analy) return t.lastIndex;
  auto& byAnaly = t.index[ref];
  auto [at, added] = byAnaly.try_emplace(analy, static_cast<std::uint32_t>(t.pairs.size()));
  if (added) t.pairs.emplace_back(ref, analy);
  t.last = {ref, analy};
  t.lastIndex = at->second;
  return at->second;
}

CoordFrame* refFrameOf(std::uint32_t pair) { return miFramePairs().pairs[pair].first; }

CoordFrame* analyFrameOf(std::uint32_t pair) { return miFramePairs().pairs[pair].second; }

std::uint32_t nodeHandlePositions() { return miIndex().handlePositions(); }

std::uint32_t nodeHandlePosition(std::uint32_t handle) { return miIndex().positionOf(handle); }

std::uint32_t nodeHandleAtPosition(std::uint32_t position) { return miIndex().handleAt(position); }

std::uint32_t registrySlotsInUse() { return miIndex().elements.size(); }

}  // namespace modelindex

}  // namespace GTraC
