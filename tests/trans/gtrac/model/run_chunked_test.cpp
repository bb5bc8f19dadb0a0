/*
 * Checks a chunked sequence of 32-bit numbers against a plain vector of the same values, by
 * reading every value back and by bounding the heap the sequence uses. The comparison helper works
 * out from the vector alone how many chunks need an array, so the memory rule is tested without
 * asking the container about its layout. One table of value patterns feeds both the push and the
 * truncate tests, while the copy test makes its own.
 */
#include "trans/gtrac/model/run_chunked.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using RunChunkedSmall = GTraC::RunChunked<5>;  // chunks of 32
constexpr std::uint32_t kRunTestChunk = RunChunkedSmall::kChunk;

// Chunks of the reference values that rise by one in more than two stretches: those, and only
// those, hold an array.
std::size_t runTestSpelledChunks(const std::vector<std::uint32_t>& v) {
  std::size_t spelled = 0;
  for (std::size_t start = 0; start < v.size(); start += kRunTestChunk) {
    int breaks = 0;
    for (std::size_t k = start + 1; k < v.size() && k < start + kRunTestChunk; ++k)
      if (v[k] != v[k - 1] + 1) ++breaks;
    // One break still means only two stretches, so it takes a second break to need an array.
    if (breaks > 1) ++spelled;
  }
  return spelled;
}

void runTestExpectLike(const RunChunkedSmall& r, const std::vector<std::uint32_t>& v, const std::string& where) {
  ASSERT_EQ(r.size(), v.size()) << where;
  for (std::uint32_t i = 0; i < v.size(); ++i) ASSERT_EQ(r.get(i), v[i]) << where << " at " << i;
  // 32 numbers of 4 bytes make 128 bytes, so one array too many already breaks the upper bound
  // below.
  const std::size_t array = kRunTestChunk * sizeof(std::uint32_t);
  const std::size_t arrays = runTestSpelledChunks(v) * array;
  // The headers of the few chunks take less than one chunk's array.
  EXPECT_GE(r.heapBytes(), arrays) << where;
  EXPECT_LT(r.heapBytes(), arrays + array) << where;
}

struct RunTestCase {
  const char* name;
  std::vector<std::uint32_t> values;
};

std::vector<RunTestCase> runTestCases() {
  std::vector<RunTestCase> out;
  auto add = [&out](const char* name, auto fill) {
    out.push_back({name, {}});
    for (std::uint32_t i = 0; i < 100; ++i) out.back().values.push_back(fill(i));
  };
  // Chunk 1 covers indexes 32 to 63 and breaks only at 40, chunk 2 only at 80, so no chunk needs
  // an array.
  add("one run", [](std::uint32_t i) { return 100 + i; });
  // Blocks of 40 numbers taken from places far apart, as chunks of an arena are.
  add("runs of forty", [](std::uint32_t i) { return (i / 40) * 1000 + i % 40; });
  add("runs of three", [](std::uint32_t i) { return (i / 3) * 50 + i % 3; });
  add("every other", [](std::uint32_t i) { return 2 * i; });
  add("descending", [](std::uint32_t i) { return 1000 - i; });
  // The value goes from 0xFFFFFFFF to 0 at index 16. The helper's unsigned sum wraps too, so this
  // counts as one run.
  add("wrapping past the top", [](std::uint32_t i) { return 0xFFFFFFF0u + i; });
  add("outside entries beside block numbers", [](std::uint32_t i) { return i % 9 == 4 ? 0x80000000u | i : 7 + i; });
  return out;
}

TEST(RunChunkedTest, ValuesReadBackAndOnlyChunksOutOfStepHoldArrays) {
  for (const RunTestCase& c : runTestCases()) {
    RunChunkedSmall r;
    for (std::uint32_t i = 0; i < c.values.size(); ++i) ASSERT_EQ(r.push(c.values[i]), i) << c.name;
    runTestExpectLike(r, c.values, c.name);
  }
}

TEST(RunChunkedTest, TruncatedThenGrownAgainAsIfBuiltSo) {
  for (const RunTestCase& c : runTestCases()) {
    // Keeping 5 of "runs of three" leaves 0, 1, 2, 50, 51: one break, so the array chunk 0 needed
    // before must be gone.
    for (const std::uint32_t keep : {0u, 1u, 5u, 32u, 40u, 41u, 70u, 99u}) {
      const std::string where = std::string(c.name) + ", keeping " + std::to_string(keep);
      RunChunkedSmall r;
      for (const std::uint32_t v : c.values) r.push(v);
      r.truncate(keep);
      std::vector<std::uint32_t> expected(c.values.begin(), c.values.begin() + keep);
      runTestExpectLike(r, expected, where);
      // Carried on in the step of the kept numbers: a second stretch cut off leaves no trace.
      const std::uint32_t next = keep == 0 ? 500 : expected.back() + 1;
      for (std::uint32_t k = 0; k < 20; ++k) {
        r.push(next + k);
        expected.push_back(next + k);
      }
      runTestExpectLike(r, expected, where + ", grown");
      // A failed ASSERT inside the helper returns only from the helper, so the loops have to be
      // stopped here.
      if (HasFailure()) return;
    }
  }
}

TEST(RunChunkedTest, CopiesAreDeepAndClearEmpties) {
  RunChunkedSmall r;
  std::vector<std::uint32_t> v;
  for (std::uint32_t i = 0; i < 90; ++i) v.push_back(i % 4 == 0 ? 3 * i : i);
  for (const std::uint32_t x : v) r.push(x);
  RunChunkedSmall copy(r);
  // Changing the source after the copy would show up in the copy if they shared arrays.
  r.truncate(3);
  r.push(77);
  runTestExpectLike(copy, v, "copy");
  RunChunkedSmall assigned;
  // Gives the target a value of its own, which the assignment has to replace.
  assigned.push(1);
  assigned = copy;
  runTestExpectLike(assigned, v, "assigned");
  assigned.clear();
  EXPECT_EQ(assigned.size(), 0u);
  EXPECT_EQ(assigned.heapBytes(), 0u);
}

}  // namespace
