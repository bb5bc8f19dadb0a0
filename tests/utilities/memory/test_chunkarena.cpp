// Arena of small blocks handed out from large chunks and given back together.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "utilities/memory/chunkarena.h"

namespace {

// Blocks of every size and alignment are aligned, lie inside the arena's chunks without
// overlapping, and keep what is written to them until release.
TEST(ChunkArena, BlocksAreAlignedDistinctAndKeepTheirBytes) {
  struct Case {
    std::size_t bytes, align;
  } cases[] = {{1, 1}, {3, 2}, {12, 4}, {20, 8}, {24, 8}, {40, 16}, {7, 16}};
  for (const Case& c : cases) {
    ChunkArena arena(1024);
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 500; ++i) {
      auto* p = static_cast<unsigned char*>(arena.allocate(c.bytes, c.align));
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % c.align, 0u) << c.bytes << " " << c.align;
      std::memset(p, i & 0xff, c.bytes);
      blocks.push_back(p);
    }
    for (int i = 0; i < 500; ++i)
      for (std::size_t b = 0; b < c.bytes; ++b) ASSERT_EQ(blocks[i][b], i & 0xff) << c.bytes << " block " << i;
    EXPECT_EQ(arena.bytesInUse(), 500 * c.bytes);
    // Chunks of 1024 bytes hold blocks one aligned stride apart.
    const std::size_t stride = (c.bytes + c.align - 1) / c.align * c.align;
    const std::size_t perChunk = (1024 - c.bytes) / stride + 1;
    EXPECT_EQ(arena.chunks(), (500 + perChunk - 1) / perChunk) << c.bytes << " " << c.align;
  }
}

TEST(ChunkArena, LargeRequestsGetAChunkOfTheirOwnAndReleaseStartsOver) {
  ChunkArena arena(256);
  void* small = arena.allocate(16);
  auto* big = static_cast<char*>(arena.allocate(4000));
  std::memset(big, 1, 4000);
  EXPECT_EQ(arena.chunks(), 2u);
  void* after = arena.allocate(16);
  EXPECT_EQ(arena.chunks(), 3u);  // the large chunk has no room left
  EXPECT_NE(after, small);
  EXPECT_EQ(arena.bytesInUse(), 4032u);
  arena.release();
  EXPECT_EQ(arena.chunks(), 0u);
  EXPECT_EQ(arena.bytesInUse(), 0u);
  // Zero bytes still give a distinct block.
  void* a = arena.allocate(0, 1);
  void* b = arena.allocate(0, 1);
  EXPECT_NE(a, b);
  EXPECT_EQ(arena.chunks(), 1u);
}

// Giving back the chunks before a block leaves that block's chunk and every later one with their
// bytes, whatever chunk the block lies in; a later full release frees the rest once.
TEST(ChunkArena, ReleaseBeforeGivesBackOnlyEarlierChunks) {
  struct Case {
    int block;  // 32-byte blocks, 8 to a 256-byte chunk, 40 in all
    std::size_t chunksLeft;
  } cases[] = {{0, 5}, {7, 5}, {8, 4}, {20, 3}, {39, 1}};
  for (const Case& c : cases) {
    ChunkArena arena(256);
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 40; ++i) {
      auto* p = static_cast<unsigned char*>(arena.allocate(32, 8));
      std::memset(p, i, 32);
      blocks.push_back(p);
    }
    ASSERT_EQ(arena.chunks(), 5u);
    arena.releaseBefore(blocks[c.block]);
    EXPECT_EQ(arena.chunks(), c.chunksLeft) << c.block;
    arena.releaseBefore(blocks[c.block]);  // nothing more to give back
    EXPECT_EQ(arena.chunks(), c.chunksLeft) << c.block;
    for (int i = c.block / 8 * 8; i < 40; ++i)
      for (int b = 0; b < 32; ++b) ASSERT_EQ(blocks[i][b], i) << "block " << i << " after " << c.block;
    // New blocks go on in the live chunks.
    std::memset(arena.allocate(32, 8), 1, 32);
    arena.release();
    EXPECT_EQ(arena.chunks(), 0u);
  }
}

// Blocks of one size are found again from their index: the chunk of index i / blocksPerChunk at
// offset i % blocksPerChunk strides, for sizes below, at and above a chunk; a block given back at
// once is taken by the next block, so the indexes still hold; giving back the chunks before a
// chunk index leaves that chunk and the later ones.
TEST(ChunkArena, BlocksOfOneSizeAreFoundFromTheirIndex) {
  struct Case {
    std::size_t bytes;
    int blocks;
    int giveBackEvery;     // every n-th block is given back at once (0: none)
    std::size_t keepFrom;  // chunk index given to releaseChunksBefore
  } cases[] = {{24, 100, 0, 3}, {24, 100, 5, 2}, {40, 33, 4, 0}, {256, 6, 0, 4}, {300, 5, 2, 1}, {1000, 4, 0, 9}};
  for (const Case& c : cases) {
    ChunkArena arena(256);
    std::vector<unsigned char*> kept;
    for (int i = 0; i < c.blocks; ++i) {
      auto* p = static_cast<unsigned char*>(arena.allocate(c.bytes, 8));
      if (c.giveBackEvery != 0 && i % c.giveBackEvery == 0) {
        arena.giveBackLast(p, c.bytes);
        p = static_cast<unsigned char*>(arena.allocate(c.bytes, 8));
      }
      std::memset(p, static_cast<int>(kept.size()), c.bytes);
      kept.push_back(p);
    }
    const std::size_t per = arena.blocksPerChunk(c.bytes);
    EXPECT_EQ(per, c.bytes >= 256 ? 1u : 256 / c.bytes) << c.bytes;
    EXPECT_EQ(arena.bytesInUse(), kept.size() * c.bytes) << c.bytes;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      auto* base = static_cast<unsigned char*>(arena.chunkBase(i / per));
      ASSERT_EQ(base + (i % per) * c.bytes, kept[i]) << c.bytes << " block " << i;
    }
    const std::size_t chunks = arena.chunks();
    arena.releaseChunksBefore(c.keepFrom);
    const std::size_t from = std::min(c.keepFrom, chunks - 1);
    EXPECT_EQ(arena.chunks(), chunks - from) << c.bytes;
    for (std::size_t k = 0; k < from; ++k) EXPECT_EQ(arena.chunkBase(k), nullptr) << k;
    for (std::size_t i = from * per; i < kept.size(); ++i)
      for (std::size_t b = 0; b < c.bytes; ++b) ASSERT_EQ(kept[i][b], static_cast<unsigned char>(i)) << i;
    // A block that is not the last one stays handed out.
    arena.giveBackLast(kept.back() - 1, c.bytes);
    EXPECT_EQ(arena.bytesInUse(), kept.size() * c.bytes);
  }
}

// Chunks of the default size that one arena gives back, by any of its ways of giving back, are
// the next chunks another arena takes, with room for writing all of their bytes; other sizes are
// not kept, nor more than the limit, and dropping the spares empties the list.
TEST(ChunkArena, DefaultChunksGivenBackAreTakenByTheNextArena) {
  constexpr std::size_t kChunk = ChunkArena::kDefaultChunkBytes;
  ChunkArena::dropSpareChunks();
  {
    ChunkArena cards;
    std::vector<void*> bases;
    for (int c = 0; c < 4; ++c) {
      std::memset(cards.allocate(kChunk), c, kChunk);
      bases.push_back(cards.chunkBase(static_cast<std::size_t>(c)));
    }
    cards.releaseChunksBefore(1);
    EXPECT_EQ(ChunkArena::spareChunks(), 1u);
    cards.releaseBefore(cards.chunkBase(2));
    EXPECT_EQ(ChunkArena::spareChunks(), 2u);
    cards.release();
    EXPECT_EQ(ChunkArena::spareChunks(), 4u);

    ChunkArena model;
    std::vector<void*> taken;
    for (int c = 0; c < 5; ++c) {
      auto* p = static_cast<unsigned char*>(model.allocate(kChunk));
      std::memset(p, 0x5a, kChunk);
      taken.push_back(p);
    }
    EXPECT_EQ(ChunkArena::spareChunks(), 0u);
    // The last given back goes first; the fifth chunk is a new one.
    for (int c = 0; c < 4; ++c)
      EXPECT_NE(std::find(taken.begin(), taken.begin() + 4, bases[static_cast<std::size_t>(c)]), taken.begin() + 4)
          << c;
    EXPECT_EQ(std::find(bases.begin(), bases.end(), taken[4]), bases.end());
    for (void* p : taken) EXPECT_EQ(static_cast<unsigned char*>(p)[kChunk - 1], 0x5a);
  }
  EXPECT_EQ(ChunkArena::spareChunks(), 5u);

  {
    ChunkArena other(kChunk / 2);
    std::memset(other.allocate(100), 1, 100);
    other.release();
    EXPECT_EQ(ChunkArena::spareChunks(), 5u);  // not of the default size
  }
  {
    ChunkArena many;
    for (std::size_t c = 0; c < ChunkArena::kSpareChunkLimit + 10; ++c) many.allocate(kChunk);
  }
  EXPECT_EQ(ChunkArena::spareChunks(), ChunkArena::kSpareChunkLimit);
  ChunkArena::dropSpareChunks();
  EXPECT_EQ(ChunkArena::spareChunks(), 0u);
}

}  // namespace
