// The region pool: over seeded runs of takes, gives and moves, a kept region is handed out again
// (or moved) with every byte it was given back with, a fresh one reads zero, regions beyond the
// pool's bound and every region of a pool that does not keep leave the process, and a move the
// system refuses leaves both the destination and the kept region as they were.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/os/osregions.h"

namespace {

constexpr std::size_t kRegion = os::kRegionBytes;
constexpr std::size_t kWords = kRegion / sizeof(std::uint64_t);

// Whether the system maps any page of [p, p + kRegion) (msync fails with ENOMEM on unmapped ones).
bool regMapped(const void* p) { return ::msync(const_cast<void*>(p), kRegion, MS_ASYNC) == 0 || errno != ENOMEM; }

// Word k of the bytes written with mark m (0 is a fresh region's zeros).
std::uint64_t regWord(std::uint64_t m, std::size_t k) { return m == 0 ? 0 : m * 0x9E3779B97F4A7C15ull ^ (k * 977); }

void regFill(void* p, std::uint64_t m) {
  auto* w = static_cast<std::uint64_t*>(p);
  for (std::size_t k = 0; k < kWords; ++k) w[k] = regWord(m, k);
}

// Every 4 KiB page of the region read at two words, first and last word included.
::testing::AssertionResult regHolds(const void* p, std::uint64_t m) {
  const auto* w = static_cast<const std::uint64_t*>(p);
  for (std::size_t k = 0; k < kWords; k += 509)
    if (w[k] != regWord(m, k)) return ::testing::AssertionFailure() << "word " << k << " is not of mark " << m;
  if (w[kWords - 1] != regWord(m, kWords - 1)) return ::testing::AssertionFailure() << "last word";
  return ::testing::AssertionSuccess();
}

// Slots of kRegion at a multiple of kRegion in a private mapping of the test's own.
struct RegSlots {
  std::size_t count;
  char* map = nullptr;
  char* base = nullptr;
  std::size_t bytes;
  explicit RegSlots(std::size_t n) : count(n), bytes((n + 1) * kRegion) {
    void* m = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED) return;
    map = static_cast<char*>(m);
    base = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(map) + kRegion - 1) & ~(kRegion - 1));
  }
  ~RegSlots() {
    if (map) ::munmap(map, bytes);
  }
  char* slot(std::size_t i) const { return base + i * kRegion; }
};

bool regRefuseMove(void*, std::size_t, void*) { return false; }

}  // namespace

TEST(RegionPool, KeptRegionsComeBackWithTheirBytesTakenOrMoved) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const std::size_t bound = 1 + random() % 3;
    os::RegionPool pool(bound);
    pool.setKeeping(true);
    RegSlots slots(4);
    ASSERT_NE(slots.map, nullptr);
    std::vector<std::uint64_t> slotMark(slots.count, 0);
    struct Held {
      void* p;
      std::uint64_t mark;
    };
    std::vector<Held> held;  // taken, not given back
    std::vector<Held> kept;  // the pool's, last given last
    std::uint64_t marks = 0;
    for (int step = 0; step < 60; ++step) {
      const unsigned op = random() % 3;
      if (op == 0 || held.empty()) {
        bool fresh = false;
        void* p = pool.take(&fresh);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % kRegion, 0u);
        if (kept.empty()) {
          EXPECT_TRUE(fresh);
          EXPECT_TRUE(regHolds(p, 0));
        } else {
          EXPECT_FALSE(fresh);
          EXPECT_EQ(p, kept.back().p);
          EXPECT_TRUE(regHolds(p, kept.back().mark));
          kept.pop_back();
        }
        regFill(p, ++marks);
        held.push_back(Held{p, marks});
      } else if (op == 1) {
        const std::size_t i = random() % held.size();
        const Held h = held[i];
        held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
        pool.give(h.p);
        if (kept.size() < bound) {
          kept.push_back(h);
          EXPECT_TRUE(regMapped(h.p));
        } else {
          EXPECT_FALSE(regMapped(h.p)) << "a region beyond the bound stays";
        }
      } else {
        const std::size_t s = random() % slots.count;
        const bool moved = pool.moveTo(slots.slot(s));
        EXPECT_EQ(moved, !kept.empty());
        if (moved) {
          slotMark[s] = kept.back().mark;
          EXPECT_FALSE(regMapped(kept.back().p)) << "the region's old place keeps a mapping";
          kept.pop_back();
        }
      }
      ASSERT_EQ(pool.kept(), kept.size());
      for (std::size_t s = 0; s < slots.count; ++s) ASSERT_TRUE(regHolds(slots.slot(s), slotMark[s])) << "slot " << s;
    }
    EXPECT_FALSE(pool.moveTo(slots.slot(0) + 4096)) << "a destination off a region's step";
    for (const Held& h : held) pool.give(h.p);
    pool.release();
    EXPECT_EQ(pool.kept(), 0u);
    for (const Held& h : held) EXPECT_FALSE(regMapped(h.p));
    for (const Held& h : kept) EXPECT_FALSE(regMapped(h.p));
  }
}

TEST(RegionPool, AMoveTheSystemRefusesLeavesTheDestinationAndTheRegion) {
  os::RegionPool pool(4, &regRefuseMove);
  pool.setKeeping(true);
  RegSlots slots(1);
  ASSERT_NE(slots.map, nullptr);
  regFill(slots.slot(0), 7);
  void* p = pool.take();
  ASSERT_NE(p, nullptr);
  regFill(p, 8);
  pool.give(p);
  EXPECT_FALSE(pool.moveTo(slots.slot(0)));
  EXPECT_TRUE(regHolds(slots.slot(0), 7));
  EXPECT_EQ(pool.kept(), 1u);
  bool fresh = true;
  EXPECT_EQ(pool.take(&fresh), p);
  EXPECT_FALSE(fresh);
  EXPECT_TRUE(regHolds(p, 8));
  pool.give(p);
}

TEST(RegionPool, APoolThatDoesNotKeepGivesRegionsBack) {
  os::RegionPool pool(4);
  pool.setKeeping(true);
  void* a = pool.take();
  void* b = pool.take();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  regFill(a, 1);
  pool.give(a);
  EXPECT_TRUE(regMapped(a));
  pool.setKeeping(false);
  EXPECT_FALSE(pool.keeping());
  EXPECT_EQ(pool.kept(), 0u);
  EXPECT_FALSE(regMapped(a)) << "turning keeping off gives the kept regions back";
  pool.give(b);
  EXPECT_FALSE(regMapped(b));
  bool fresh = false;
  void* c = pool.take(&fresh);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(fresh);
  EXPECT_TRUE(regHolds(c, 0));
  pool.give(c);
}
