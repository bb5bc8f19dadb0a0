// The chunks that card records lie in: over random takes and gives, each chunk is its own room
// (its words stay as written while other chunks come and go), chunks lie at most eight to a
// region of 2 MB that starts at a multiple of its size and that the system holds advised to be
// huge pages, and a region whose chunks are all given back leaves the process, but for the one
// chunks are cut from, where the process's region pool keeps none (as where huge pages are given).
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/osregions.h"
#include "trans/gtrac/deck/cardrecord.h"
#include "tests/mapping_flags.h"

namespace {

constexpr std::size_t kRegion = std::size_t{2} << 20;
constexpr std::size_t kChunk = std::size_t{256} << 10;

std::uintptr_t regionOf(const void* p) { return reinterpret_cast<std::uintptr_t>(p) & ~(kRegion - 1); }

// Whether the system maps any page of the region (msync fails with ENOMEM on unmapped addresses).
bool regionMapped(std::uintptr_t region) {
  return ::msync(reinterpret_cast<void*>(region), kRegion, MS_ASYNC) == 0 || errno != ENOMEM;
}

// A word of chunk c's k-th word, different from chunk to chunk.
std::uint32_t chunkWord(std::uint32_t c, std::size_t k) {
  return c * 2654435761u ^ static_cast<std::uint32_t>(k * 40503u);
}

}  // namespace

TEST(CardRecordChunks, ChunksLieEightToAnAlignedHugeRegionThatLeavesWithItsLast) {
  static_assert(CCardRecordChunks::kChunkBytes == kChunk && CCardRecordChunks::kRegionBytes == kRegion);
  os::RegionPool& pool = os::regionPool();
  const bool keeping = pool.keeping();
  pool.setKeeping(false);
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::map<std::uint32_t, std::uint32_t*> live;  // chunk number -> chunk
    std::set<std::uintptr_t> regions;              // every region a chunk was cut from
    std::uint32_t made = 0;
    const void* last = nullptr;
    auto checkLive = [&] {
      std::map<std::uintptr_t, int> perRegion;
      for (const auto& [c, p] : live) {
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % kChunk, 0u);
        ++perRegion[regionOf(p)];
        for (std::size_t k = 0; k < kChunk / 4; k += 997) ASSERT_EQ(p[k], chunkWord(c, k)) << "chunk " << c;
        ASSERT_EQ(p[kChunk / 4 - 1], chunkWord(c, kChunk / 4 - 1));
      }
      for (const auto& [r, n] : perRegion) ASSERT_LE(n, 8);
    };
    for (int step = 0; step < 400; ++step) {
      const bool take = live.empty() || random() % 5 < 3;
      if (take) {
        auto* p = static_cast<std::uint32_t*>(CCardRecordChunks::take());
        for (std::size_t k = 0; k < kChunk / 4; ++k) p[k] = chunkWord(made, k);
        live[made++] = p;
        regions.insert(regionOf(p));
        last = p;
      } else {
        auto it = live.begin();
        std::advance(it, static_cast<long>(random() % live.size()));
        CCardRecordChunks::give(it->second);
        live.erase(it);
      }
      if (step % 40 == 0) {
        checkLive();
        if (!live.empty()) {
          EXPECT_NE(krvTestMappingFlags(live.begin()->second).find(" hg "), std::string::npos);
        }
      }
    }
    checkLive();
    for (const auto& [c, p] : live) CCardRecordChunks::give(p);
    for (const std::uintptr_t r : regions) {
      EXPECT_EQ(regionMapped(r), r == regionOf(last)) << "region " << std::hex << r;
    }
  }
  pool.setKeeping(keeping);
}
