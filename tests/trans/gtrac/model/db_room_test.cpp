// The puts' rooms: for sizes drawn over several seeds, a room starts at a multiple of a huge page,
// holds whole huge pages and at least the bytes asked, reads as zeros, takes writes over its whole
// length, lies in a mapping the system holds advised to be huge pages, and leaves the process when
// given back.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "trans/gtrac/model/gtrac_db.h"
#include "tests/mapping_flags.h"

namespace {

constexpr std::size_t kHuge = std::size_t{2} << 20;

// Whether the system maps any page of [p, p + bytes) (msync fails with ENOMEM on unmapped addresses).
bool roomMapped(void* p, std::size_t bytes) { return ::msync(p, bytes, MS_ASYNC) == 0 || errno != ENOMEM; }

}  // namespace

TEST(GtracDbRoom, WholeAlignedHugePagesOfZerosAdvisedAndGivenBack) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    for (int k = 0; k < 6; ++k) {
      // From a single byte to a few huge pages, the edges of a huge page among them.
      const std::size_t asked = k == 0 ? 1 : k == 1 ? kHuge : k == 2 ? kHuge + 1 : 1 + random() % (5 * kHuge);
      std::size_t bytes = asked;
      void* room = gtracDbMapRoom(&bytes);
      ASSERT_NE(room, nullptr) << asked;
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(room) % kHuge, 0u);
      EXPECT_EQ(bytes % kHuge, 0u);
      EXPECT_GE(bytes, asked);
      EXPECT_LT(bytes - asked, kHuge);
      auto* words = static_cast<std::uint32_t*>(room);
      const std::size_t n = bytes / sizeof(std::uint32_t);
      for (std::size_t i = 0; i < n; i += 1021) ASSERT_EQ(words[i], 0u) << i;
      ASSERT_EQ(words[n - 1], 0u);
      for (std::size_t i = 0; i < n; i += 1021) words[i] = static_cast<std::uint32_t>(i * 2654435761u);
      words[n - 1] = 7;
      for (std::size_t i = 0; i < n; i += 1021) ASSERT_EQ(words[i], static_cast<std::uint32_t>(i * 2654435761u));
      EXPECT_NE(krvTestMappingFlags(room).find(" hg "), std::string::npos);
      EXPECT_NE(krvTestMappingFlags(static_cast<char*>(room) + bytes - 1).find(" hg "), std::string::npos);
      gtracDbUnmapRoom(room, bytes);
      EXPECT_FALSE(roomMapped(room, bytes));
    }
  }
}
