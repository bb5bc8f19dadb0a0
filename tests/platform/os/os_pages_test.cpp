// The page populator: ranges handed over are in memory once drain returns, whether a thread of
// its own or the caller brought them in, and a child forked after its thread started brings them
// in itself.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/os/os.h"
#include "tests/mapping_flags.h"

namespace {

constexpr std::size_t kPopPages = 64;

std::size_t popPageSize() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

// Pages of [p, p + bytes) in memory.
std::size_t popResident(void* p, std::size_t bytes) {
  std::vector<unsigned char> in((bytes + popPageSize() - 1) / popPageSize());
  if (::mincore(p, bytes, in.data()) != 0) return 0;
  std::size_t n = 0;
  for (const unsigned char c : in) n += c & 1u;
  return n;
}

struct PopMapping {
  std::size_t bytes = kPopPages * popPageSize();
  char* p = static_cast<char*>(::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ~PopMapping() {
    if (p != MAP_FAILED) ::munmap(p, bytes);
  }
};

bool popCanPopulate() {
#if defined(MADV_POPULATE_WRITE)
  PopMapping m;
  return m.p != MAP_FAILED && ::madvise(m.p, popPageSize(), MADV_POPULATE_WRITE) == 0;
#else
  return false;
#endif
}

TEST(PagePopulator, RangesAreInMemoryAfterDrainOnOneOrMoreProcessors) {
  if (!popCanPopulate()) GTEST_SKIP() << "the system cannot populate pages ahead";
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  for (const bool one : {false, true}) {
    SCOPED_TRACE(one ? "one processor" : "the process's processors");
    if (one) {
      cpu_set_t first;
      CPU_ZERO(&first);
      for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) {
          CPU_SET(c, &first);
          break;
        }
      ASSERT_EQ(::sched_setaffinity(0, sizeof first, &first), 0);
    }
    {
      PopMapping a, b;
      ASSERT_NE(a.p, MAP_FAILED);
      ASSERT_NE(b.p, MAP_FAILED);
      os::PagePopulator pop;
      EXPECT_EQ(popResident(a.p, a.bytes), 0u);
      pop.populate(a.p, a.bytes / 2);
      pop.populate(b.p, b.bytes);
      pop.populate(nullptr, 100);  // nothing to do
      pop.populate(a.p, 0);
      pop.drain();
      EXPECT_EQ(pop.pendingBytes(), 0u);
      EXPECT_EQ(popResident(a.p, a.bytes), kPopPages / 2);
      EXPECT_EQ(popResident(b.p, b.bytes), kPopPages);
      for (std::size_t i = 0; i < b.bytes; i += popPageSize()) ASSERT_EQ(b.p[i], 0) << i;
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
  }
}

TEST(PagePopulator, AChildForkedAfterTheThreadStartedPopulatesItself) {
  if (!popCanPopulate()) GTEST_SKIP() << "the system cannot populate pages ahead";
  PopMapping started, later;
  ASSERT_NE(started.p, MAP_FAILED);
  ASSERT_NE(later.p, MAP_FAILED);
  os::PagePopulator pop;
  pop.populate(started.p, started.bytes);
  pop.drain();
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    ::alarm(20);  // a drain waiting for a thread the child does not have would never return
    pop.populate(later.p, later.bytes);
    pop.drain();
    ::_exit(popResident(later.p, later.bytes) == kPopPages ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child did not end by itself";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Whether advised ranges may take huge pages, against the setting read word by word: the bracketed
// word is "always" or "madvise"; and false in a child that turned huge pages off whole.
TEST(HugePagesOnAdvice, FollowsTheSystemSettingAndTheProcessSwitch) {
  bool systemGives = false;
  if (std::FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r")) {
    char word[64];
    while (std::fscanf(f, "%63s", word) == 1)
      if (word[0] == '[') systemGives = std::strcmp(word, "[always]") == 0 || std::strcmp(word, "[madvise]") == 0;
    std::fclose(f);
  }
  EXPECT_EQ(os::hugePagesOnAdvice(), systemGives);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) ::_exit(2);
    ::_exit(os::hugePagesOnAdvice() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "the process switch is not there";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A room for each size asked: whole huge pages, at least the size, starting on a huge page,
// advised to be huge pages, writable throughout and zeros where not written; a size too large for
// twice its bytes to be counted is refused.
TEST(MapHugeRoom, WholeHugePagesFromAHugePageAdvisedAndWritable) {
  std::mt19937_64 rng(41);
  std::vector<std::size_t> sizes = {
      0, 1, 4096, os::kHugePageBytes - 1, os::kHugePageBytes, os::kHugePageBytes + 1, 3 * os::kHugePageBytes + 12345};
  for (int k = 0; k < 8; ++k) sizes.push_back(std::uniform_int_distribution<std::size_t>(1, 9 << 20)(rng));
  for (const std::size_t asked : sizes) {
    SCOPED_TRACE(asked);
    std::size_t bytes = asked;
    char* room = static_cast<char*>(os::mapHugeRoom(&bytes));
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(room) % os::kHugePageBytes, 0u);
    EXPECT_EQ(bytes % os::kHugePageBytes, 0u);
    EXPECT_GE(bytes, std::max<std::size_t>(asked, 1));
    EXPECT_LT(bytes, std::max<std::size_t>(asked, 1) + os::kHugePageBytes);
    EXPECT_NE(krvTestMappingFlags(room).find(" hg "), std::string::npos);
    EXPECT_EQ(room[bytes / 2], 0);
    room[0] = 1;
    room[bytes - 1] = 2;
    EXPECT_EQ(room[0] + room[bytes - 1], 3);
    os::unmapHugeRoom(room, bytes);
  }
  std::size_t huge = std::numeric_limits<std::size_t>::max() - 5;
  EXPECT_EQ(os::mapHugeRoom(&huge), nullptr);
  os::unmapHugeRoom(nullptr, 0);
}

}  // namespace
