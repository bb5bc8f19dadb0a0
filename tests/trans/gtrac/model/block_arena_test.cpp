// The model's block arena: every block has a number that names it back, blocks of one size are
// cut in chunks whose numbers and addresses agree across the chunk boundaries, a given-back block
// is handed out again, and a size's chunks go back when its last block does.
#include "platform/os/osregions.h"
#include "trans/gtrac/deck/cardrecord.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/model_index.h"
#include "trans/gtrac/model/node.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The global stores are process-wide; every test uses its own id range (430000 up).

namespace {

namespace mi = GTraC::modelindex;

// Block sizes that no model object has, so that these blocks are the only ones of their sizes.
constexpr std::size_t kArenaTestBytes = 16;
constexpr std::size_t kArenaOtherBytes = 40;
constexpr std::size_t kArenaHugeBytes = 248;
constexpr std::size_t kArenaPlainBytes = 256;
constexpr std::size_t kArenaMovedBytes = 224;
// Blocks of a chunk: a block's number is its chunk's number times this, plus its place.
constexpr std::uint32_t kArenaChunkBlocks = 1u << 14;

// Whether the mapping that holds p is advised to be given as huge pages ("hg" among its flags in
// /proc/self/smaps); -1 when the system does not say.
int arenaHugeAdvised(const void* p) {
  std::ifstream smaps("/proc/self/smaps");
  if (!smaps) return -1;
  const auto at = reinterpret_cast<std::uintptr_t>(p);
  bool inside = false;
  std::string line;
  while (std::getline(smaps, line)) {
    unsigned long long from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx ", &from, &to) == 2) {
      inside = from <= at && at < to;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      std::istringstream flags(line.substr(8));
      std::string flag;
      while (flags >> flag)
        if (flag == "hg") return 1;
      return 0;
    }
  }
  return -1;
}

struct ArenaTestBlocks {
  std::size_t bytes;
  std::vector<void*> blocks;
  ~ArenaTestBlocks() {
    for (void* p : blocks) mi::freeObject(p, bytes);
  }
};

// Blocks of two sizes cut by turns, so that their chunks take turns at the chunk numbers: where a
// size's next block starts a new chunk its number jumps, and its address may follow on all the
// same.
TEST(BlockArena, NumbersNameTheirBlocksAcrossChunks) {
  ArenaTestBlocks sizes[2] = {{kArenaTestBytes, {}}, {kArenaOtherBytes, {}}};
  constexpr int kCount = 40000;  // more than two chunks of blocks
  std::set<std::uint32_t> numbers;
  int boundaries[2] = {0, 0};
  for (int i = 0; i < kCount; ++i) {
    for (int k = 0; k < 2; ++k) {
      ArenaTestBlocks& t = sizes[k];
      void* p = mi::allocateObject(t.bytes);
      ASSERT_NE(p, nullptr);
      t.blocks.push_back(p);
      const std::uint32_t n = mi::blockNumberOf(p);
      ASSERT_NE(n, 0u) << i;
      ASSERT_EQ(n & 0x80000000u, 0u) << i;
      ASSERT_EQ(mi::blockAt(n), p) << i;
      // A pointer into the block names the same block.
      ASSERT_EQ(mi::blockNumberOf(static_cast<char*>(p) + t.bytes - 1), n) << i;
      ASSERT_TRUE(numbers.insert(n).second) << "number given twice: " << n;
      if (i == 0) continue;
      // Within a chunk (of kArenaChunkBlocks blocks) the next block has the next number and
      // follows the one before. A chunk given back earlier may lend its number to the next chunk,
      // so that a new chunk's number may follow the last one's.
      const std::uint32_t before = mi::blockNumberOf(t.blocks[i - 1]);
      if (n / kArenaChunkBlocks == before / kArenaChunkBlocks) {
        ASSERT_EQ(n, before + 1) << i;
        ASSERT_EQ(p, static_cast<char*>(t.blocks[i - 1]) + t.bytes) << i;
      } else {
        ++boundaries[k];
      }
    }
  }
  EXPECT_GE(boundaries[0], 2);
  EXPECT_GE(boundaries[1], 2);
  // Every block still answers its number after the others were cut.
  for (const ArenaTestBlocks& t : sizes)
    for (std::size_t i = 0; i < t.blocks.size(); i += 997)
      ASSERT_EQ(mi::blockAt(mi::blockNumberOf(t.blocks[i])), t.blocks[i]) << i;
  // Memory of the heap and of the stack is in no block.
  int local = 0;
  std::vector<char> heap(64);
  EXPECT_EQ(mi::blockNumberOf(&local), 0u);
  EXPECT_EQ(mi::blockNumberOf(heap.data()), 0u);
  EXPECT_EQ(mi::blockAt(0), nullptr);
}

TEST(BlockArena, GivenBackBlocksAreReusedAndChunksReturned) {
  std::vector<void*> blocks;
  for (int i = 0; i < 20000; ++i) blocks.push_back(mi::allocateObject(kArenaTestBytes));
  // The blocks given back come out again, the last given first, with their numbers.
  const std::uint32_t n10 = mi::blockNumberOf(blocks[10]);
  const std::uint32_t n19000 = mi::blockNumberOf(blocks[19000]);
  mi::freeObject(blocks[10], kArenaTestBytes);
  mi::freeObject(blocks[19000], kArenaTestBytes);
  void* again = mi::allocateObject(kArenaTestBytes);
  EXPECT_EQ(again, blocks[19000]);
  EXPECT_EQ(mi::blockNumberOf(again), n19000);
  void* again2 = mi::allocateObject(kArenaTestBytes);
  EXPECT_EQ(again2, blocks[10]);
  EXPECT_EQ(mi::blockNumberOf(again2), n10);
  // Blocks reused keep their memory writable to their last byte.
  std::fill_n(static_cast<char*>(again), kArenaTestBytes, 'x');
  // When the last block of the size goes back, so do its chunks: their numbers name nothing.
  const std::uint32_t first = mi::blockNumberOf(blocks.front());
  const std::uint32_t last = mi::blockNumberOf(blocks.back());
  for (void* p : blocks) mi::freeObject(p, kArenaTestBytes);
  EXPECT_EQ(mi::blockAt(first), nullptr);
  EXPECT_EQ(mi::blockAt(last), nullptr);
  // A new block of the size is cut from a new chunk.
  void* fresh = mi::allocateObject(kArenaTestBytes);
  EXPECT_NE(mi::blockNumberOf(fresh), 0u);
  EXPECT_EQ(mi::blockAt(mi::blockNumberOf(fresh)), fresh);
  mi::freeObject(fresh, kArenaTestBytes);
}

// The memory past the blocks cut goes back to the system; the blocks keep what they hold, to the
// last byte of the last one, and the next blocks are cut after them.
TEST(BlockArena, TrimmingAheadKeepsTheBlocksCut) {
  constexpr std::size_t kPage = 4096;
  ArenaTestBlocks t{kArenaTestBytes, {}};
  constexpr int kCount = 5000;  // the last block ends inside a page
  for (int i = 0; i < kCount; ++i) {
    void* p = mi::allocateObject(t.bytes);
    ASSERT_NE(p, nullptr);
    std::memset(p, static_cast<int>(1 + i % 251), t.bytes);
    t.blocks.push_back(p);
  }
  char* const end = static_cast<char*>(t.blocks.back()) + t.bytes;
  ASSERT_NE(reinterpret_cast<std::uintptr_t>(end) % kPage, 0u);
  mi::trimBlocksAhead();
  for (int i = 0; i < kCount; ++i) {
    const auto* p = static_cast<const unsigned char*>(t.blocks[static_cast<std::size_t>(i)]);
    for (std::size_t b = 0; b < t.bytes; ++b) ASSERT_EQ(p[b], 1 + i % 251) << i;
  }
  // The pages after the one holding the last block are out of memory.
  char* const next = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(end) + kPage - 1) & ~(kPage - 1));
  unsigned char resident[4] = {1, 1, 1, 1};
  ASSERT_EQ(mincore(next, sizeof resident * kPage, resident), 0);
  for (unsigned char r : resident) EXPECT_EQ(r & 1u, 0u);
  // The next block follows the last one and holds what is written to it.
  void* more = mi::allocateObject(t.bytes);
  t.blocks.push_back(more);
  EXPECT_EQ(more, end);
  std::memset(more, 0x5a, t.bytes);
  EXPECT_EQ(static_cast<const unsigned char*>(more)[t.bytes - 1], 0x5a);
}

// Blocks of a size first cut while huge pages are advised lie in memory that asks for them; blocks
// of a size first cut before or after do not, and both hold what is written to them.
TEST(BlockArena, RoomsMadeWhileHugePagesAreAdvisedAskForThem) {
  std::ifstream thp("/sys/kernel/mm/transparent_hugepage/enabled");
  if (!thp) GTEST_SKIP() << "the system has no huge pages to ask for";
  ArenaTestBlocks advised{kArenaHugeBytes, {}}, plain{kArenaPlainBytes, {}};
  mi::adviseHugePages(true);
  advised.blocks.push_back(mi::allocateObject(advised.bytes));
  mi::adviseHugePages(false);
  plain.blocks.push_back(mi::allocateObject(plain.bytes));
  ASSERT_NE(advised.blocks[0], nullptr);
  ASSERT_NE(plain.blocks[0], nullptr);
  const int huge = arenaHugeAdvised(advised.blocks[0]);
  if (huge < 0) GTEST_SKIP() << "no mapping flags to look at";
  EXPECT_EQ(huge, 1);
  EXPECT_EQ(arenaHugeAdvised(plain.blocks[0]), 0);
  for (ArenaTestBlocks* t : {&advised, &plain}) {
    std::memset(t->blocks[0], 0x3c, t->bytes);
    EXPECT_EQ(static_cast<const unsigned char*>(t->blocks[0])[t->bytes - 1], 0x3c);
    EXPECT_EQ(mi::blockAt(mi::blockNumberOf(t->blocks[0])), t->blocks[0]);
  }
}

// The bytes a card region holds at an offset, different from seed to seed.
std::uint32_t arenaCardWord(unsigned seed, std::size_t offset) {
  return static_cast<std::uint32_t>(offset / 4 * 2654435761u) ^ (seed * 40503u + 1u);
}

// Where the process's pool keeps regions, a room advised to be huge pages takes the pages of the
// card region given back whole last: blocks cut over its first step read the bytes the cards left
// there, and hold what is written to them; the cards' next region is a fresh one.
TEST(BlockArena, AnAdvisedRoomTakesTheRegionTheCardsGaveBack) {
  constexpr std::size_t kRegion = os::kRegionBytes;
  constexpr std::size_t kChunk = CCardRecordChunks::kChunkBytes;
  os::RegionPool& pool = os::regionPool();
  const bool keeping = pool.keeping();
  pool.setKeeping(true);
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    pool.release();
    // Chunks until one region holds eight of them, and one more: that region is no longer the one
    // chunks are cut from.
    std::map<std::uintptr_t, std::vector<std::uint32_t*>> byRegion;
    std::uintptr_t whole = 0;
    std::vector<std::uint32_t*> others;
    while (whole == 0) {
      auto* c = static_cast<std::uint32_t*>(CCardRecordChunks::take());
      auto& in = byRegion[reinterpret_cast<std::uintptr_t>(c) & ~(kRegion - 1)];
      in.push_back(c);
      if (in.size() == kRegion / kChunk) whole = reinterpret_cast<std::uintptr_t>(c) & ~(kRegion - 1);
    }
    others.push_back(static_cast<std::uint32_t*>(CCardRecordChunks::take()));
    for (auto& [r, cs] : byRegion)
      if (r != whole) others.insert(others.end(), cs.begin(), cs.end());
    for (std::uint32_t* c : byRegion[whole]) {
      const std::size_t at = static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(c) - whole);
      for (std::size_t k = 0; k < kChunk / 4; ++k) c[k] = arenaCardWord(seed, at + 4 * k);
      CCardRecordChunks::give(c);
    }
    ASSERT_EQ(pool.kept(), 1u);

    ArenaTestBlocks t{kArenaMovedBytes, {}};
    mi::adviseHugePages(true);
    std::size_t inStep = 0;
    std::uintptr_t step = 0;
    for (int i = 0; i < 12000; ++i) {
      void* p = mi::allocateObject(t.bytes);
      ASSERT_NE(p, nullptr);
      t.blocks.push_back(p);
      const auto a = reinterpret_cast<std::uintptr_t>(p);
      if (i == 0) step = a & ~(kRegion - 1);
      if (a + t.bytes > step + kRegion || a < step) continue;
      ++inStep;
      // The block's bytes before it is written: the cards' at the same offset of their region.
      const std::size_t at = a - step;
      std::uint32_t w[kArenaMovedBytes / 4];
      std::memcpy(w, p, sizeof w);
      for (std::size_t k = 0; k < kArenaMovedBytes / 4; ++k) ASSERT_EQ(w[k], arenaCardWord(seed, at + 4 * k)) << i;
    }
    mi::adviseHugePages(false);
    EXPECT_GE(inStep, kRegion / kArenaMovedBytes - 1);
    EXPECT_EQ(pool.kept(), 0u);
    for (std::size_t i = 0; i < t.blocks.size(); ++i) std::memset(t.blocks[i], static_cast<int>(1 + i % 253), t.bytes);
    for (std::size_t i = 0; i < t.blocks.size(); ++i) {
      const auto* p = static_cast<const unsigned char*>(t.blocks[i]);
      ASSERT_EQ(p[0], 1 + i % 253);
      ASSERT_EQ(p[t.bytes - 1], 1 + i % 253);
      ASSERT_EQ(mi::blockAt(mi::blockNumberOf(t.blocks[i])), t.blocks[i]);
    }
    // The pool has nothing left: the cards' next region is fresh.
    bool fresh = false;
    void* next = pool.take(&fresh);
    EXPECT_TRUE(fresh);
    pool.give(next);
    for (std::uint32_t* c : others) CCardRecordChunks::give(c);
  }
  pool.release();
  pool.setKeeping(keeping);
}

// Nodes and elements take blocks of the arena, and a node's handle is its block's number.
TEST(BlockArena, NodesAndElementsLiveInBlocksNamedByTheirNumbers) {
  std::vector<GTraC::Node*> nodes;
  for (int i = 0; i < 4; ++i) {
    auto* n = new GTraC::Node(430000 + i, 1.0f * i, 0.0f, 0.0f, 0, 0);
    nodeStore().insert(n);
    nodes.push_back(n);
  }
  const int ids[4] = {430000, 430001, 430002, 430003};
  auto* e = new GTraC::Element(430000, 4, 4, ids);
  const std::uint32_t en = mi::blockNumberOf(e);
  ASSERT_NE(en, 0u);
  EXPECT_EQ(mi::blockAt(en), static_cast<void*>(e));
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t nn = mi::blockNumberOf(nodes[i]);
    ASSERT_NE(nn, 0u) << i;
    EXPECT_EQ(e->nodeHandles()[i], nn) << i;
    EXPECT_EQ(mi::nodeAt(nn), nodes[i]) << i;
    EXPECT_EQ(e->node(i), nodes[i]) << i;
  }
  delete e;
  for (GTraC::Node* n : nodes) {
    nodeStore().remove(n);
    delete n;
  }
}

}  // namespace
