// Pool of small blocks by size: reuse of deleted blocks, chunks given back when a size is unused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "utilities/memory/sizedpool.h"

namespace {

// Blocks are aligned and distinct; a deleted block is the next one handed out for a size of the
// same class, and never for another class.
TEST(SizedPool, DeletedBlocksAreReusedWithinTheirSizeOnly) {
  SizedPool pool;
  struct Case {
    std::size_t bytes, sameClass, otherClass;
  } cases[] = {{1, 16, 17}, {100, 112, 113}, {112, 97, 96}, {256, 241, 240}};
  for (const Case& c : cases) {
    std::vector<char*> blocks;
    for (int i = 0; i < 100; ++i) {
      auto* p = static_cast<char*>(pool.allocate(c.bytes));
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % SizedPool::kGranule, 0u);
      std::memset(p, i, c.bytes);
      blocks.push_back(p);
    }
    for (int i = 0; i < 100; ++i) ASSERT_EQ(blocks[i][c.bytes - 1], static_cast<char>(i)) << c.bytes;
    EXPECT_EQ(pool.blocksInUse(c.bytes), 100u);
    pool.deallocate(blocks[40], c.bytes);
    void* other = pool.allocate(c.otherClass);
    EXPECT_NE(other, blocks[40]) << c.bytes;
    void* same = pool.allocate(c.sameClass);
    EXPECT_EQ(same, blocks[40]) << c.bytes;
    // The blocks around the reused one kept their bytes.
    EXPECT_EQ(blocks[39][0], 39);
    EXPECT_EQ(blocks[41][0], 41);
    blocks[40] = static_cast<char*>(same);
    pool.deallocate(other, c.otherClass);
    for (char* p : blocks) pool.deallocate(p, c.bytes);
    EXPECT_EQ(pool.blocksInUse(c.bytes), 0u);
  }
}

// A pool of granule 8: sizes in steps of 8 bytes, blocks aligned to 8; other granules fall back
// to the default.
TEST(SizedPool, FinerGranuleKeepsSizesApart) {
  SizedPool pool(SizedPool::kFinestGranule);
  void* a = pool.allocate(56);
  void* b = pool.allocate(64);
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(a) % 8, 0u);
  EXPECT_EQ(pool.blocksInUse(56), 1u);
  EXPECT_EQ(pool.blocksInUse(64), 1u);
  EXPECT_EQ(pool.blocksInUse(49), 1u);
  EXPECT_EQ(pool.blocksInUse(48), 0u);
  std::vector<char*> run;
  for (int i = 0; i < 3; ++i) run.push_back(static_cast<char*>(pool.allocate(56)));
  EXPECT_EQ(run[1] - run[0], 56);
  EXPECT_EQ(run[2] - run[1], 56);
  pool.deallocate(a, 56);
  EXPECT_EQ(pool.allocate(50), a);
  pool.deallocate(a, 50);
  for (char* p : run) pool.deallocate(p, 56);
  pool.deallocate(b, 64);
  EXPECT_EQ(pool.chunks(56), 0u);

  SizedPool odd(12);
  void* c = odd.allocate(1);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(c) % SizedPool::kGranule, 0u);
  EXPECT_EQ(odd.blocksInUse(16), 1u);
  odd.deallocate(c, 1);
}

TEST(SizedPool, ChunksGoBackOnceASizeIsUnusedAndLargeBlocksBypassThePool) {
  SizedPool pool;
  // Three full chunks of 112-byte blocks and one more block.
  const std::size_t n = 3 * (SizedPool::kChunkBytes / 112) + 1;
  std::vector<void*> blocks;
  for (std::size_t i = 0; i < n; ++i) blocks.push_back(pool.allocate(112));
  EXPECT_EQ(pool.chunks(112), 4u);
  for (std::size_t i = 0; i + 1 < n; ++i) pool.deallocate(blocks[i], 112);
  EXPECT_EQ(pool.chunks(112), 4u);  // one block still in use
  pool.deallocate(blocks.back(), 112);
  EXPECT_EQ(pool.chunks(112), 0u);
  EXPECT_EQ(pool.blocksInUse(112), 0u);
  // After a release the size starts over.
  void* again = pool.allocate(112);
  EXPECT_EQ(pool.chunks(112), 1u);
  pool.deallocate(again, 112);

  void* large = pool.allocate(SizedPool::kLargest + 1);
  std::memset(large, 7, SizedPool::kLargest + 1);
  EXPECT_EQ(pool.chunks(SizedPool::kLargest + 1), 0u);
  pool.deallocate(large, SizedPool::kLargest + 1);
  pool.deallocate(nullptr, 16);
}

// The room a card arena gives back as it is freed takes the pool's next chunks: no new memory.
TEST(SizedPool, TakesTheChunksAnArenaGaveBack) {
  ChunkArena::dropSpareChunks();
  ChunkArena cards;
  std::vector<void*> bases;
  for (int c = 0; c < 3; ++c) {
    cards.allocate(SizedPool::kChunkBytes);
    bases.push_back(cards.chunkBase(static_cast<std::size_t>(c)));
  }
  cards.release();

  SizedPool pool;
  const std::size_t perChunk = SizedPool::kChunkBytes / 112;
  std::vector<void*> blocks;
  for (std::size_t i = 0; i < 3 * perChunk; ++i) blocks.push_back(pool.allocate(112));
  EXPECT_EQ(pool.chunks(112), 3u);
  EXPECT_EQ(ChunkArena::spareChunks(), 0u);
  for (std::size_t c = 0; c < 3; ++c)
    EXPECT_NE(std::find(bases.begin(), bases.end(), blocks[c * perChunk]), bases.end()) << c;
  // Freed to the last block, the pool gives its chunks back for the next arena.
  for (void* b : blocks) pool.deallocate(b, 112);
  EXPECT_EQ(ChunkArena::spareChunks(), 3u);
  ChunkArena::dropSpareChunks();
}

}  // namespace
