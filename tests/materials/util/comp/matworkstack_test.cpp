// Work-array stacks of the material reader: serial numbers, releases in and
// out of order, limits and their messages.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "materials/util/comp/matworkstack.h"
#include "utilities/memory/mempool.h"
#include "utilities/message/message.h"

namespace {

// Runs one set of tests on two work-array stacks, integers and names, described by a table of
// entry point, height query, limit and message codes. A single function does everything: a
// positive n pushes a block of n entries and hands back its serial number and base, -1 releases
// the numbered block, and 0 releases it with all blocks above. The stacks outlive a test, so the
// fixture empties them at the end. A form hook collects the posted messages for comparison.
struct MatWorkPosted {
  int code;
  std::string text;
};

// The hook is a plain function pointer without a context argument, so the collected messages live
// in a static shared by all tests and cleared in SetUp.
std::vector<MatWorkPosted>& matWorkPosted() {
  static std::vector<MatWorkPosted> p;
  return p;
}

int matWorkFormHook(int code, int, const char*, const char* text, int, const int*, int) {
  matWorkPosted().push_back({code, text ? text : ""});
  return 0;
}

typedef int (*MatWorkStackFn)(const int*, int*, MemWordIndex*);

struct MatWorkStackCase {
  const char* name;
  MatWorkStackFn fn;
  int (*height)();
  int capacity;
  int wordsPerEntry;
  int fullCode;
  int memoryCode;
};

const MatWorkStackCase kMatWorkStackCases[] = {
    {"integer", MAT_WORK_INT_STACK, MatWorkIntStackHeight, MAT_WORK_INT_STACK_MAX, 1, 2001070, 2001080},
    {"name", MAT_WORK_NAME_STACK, MatWorkNameStackHeight, MAT_WORK_NAME_STACK_MAX, 8, 2001071, 2001081},
};

class MatWorkStackTest : public testing::TestWithParam<MatWorkStackCase> {
 protected:
  void SetUp() override {
    matWorkPosted().clear();
    previous_ = UiSetFormHook(matWorkFormHook);
  }
  void TearDown() override {
    // Empties the stack while the hook is still in place. Blocks left over would shift the serial
    // numbers of the next test, which expects to start at 1.
    call(0, 1);
    (void)UiSetFormHook(previous_);
  }
  // The serial is read on a release and written on a push, so it travels through lastSerial_,
  // where push finds the number assigned.
  int call(int n, int serial, MemWordIndex* base = nullptr) {
    MemWordIndex b = 0;
    lastSerial_ = serial;
    const int st = GetParam().fn(&n, &lastSerial_, &b);
    if (base) *base = b;
    return st;
  }
  int push(int n, MemWordIndex* base = nullptr) {
    EXPECT_EQ(call(n, 0, base), 0);
    return lastSerial_;
  }
  int height() const { return GetParam().height(); }
  UiFormHook previous_ = nullptr;
  int lastSerial_ = 0;
};

TEST_P(MatWorkStackTest, PushedBlocksAreNumberedAndUsable) {
  MemWordIndex a = 0, b = 0;
  EXPECT_EQ(push(3, &a), 1);
  EXPECT_EQ(push(2, &b), 2);
  EXPECT_EQ(height(), 2);
  // An entry takes one word on the integer stack and eight on the name stack, so the first block
  // is 3 or 24 words long.
  const int wordsA = 3 * GetParam().wordsPerEntry, wordsB = 2 * GetParam().wordsPerEntry;
  for (int k = 0; k < wordsA; ++k) MemElementAddress(a + k)[0] = 7;
  for (int k = 0; k < wordsB; ++k) MemElementAddress(b + k)[0] = 9;
  // Checked after the second block has been filled, so overlapping blocks would show a 9 here.
  for (int k = 0; k < wordsA; ++k) EXPECT_EQ(MemElementAddress(a + k)[0], 7);
  EXPECT_TRUE(matWorkPosted().empty());
}

TEST_P(MatWorkStackTest, ReleaseByNumberClosesTheGapAndKeepsNumbers) {
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(push(1), i);
  EXPECT_EQ(call(-1, 2), 0);
  // Blocks 1, 3 and 4 remain: the height is a count of blocks, not the highest number.
  EXPECT_EQ(height(), 3);
  // Block 2 is gone: releasing it again is in range and does nothing.
  EXPECT_EQ(call(-1, 2), 0);
  EXPECT_EQ(height(), 3);
  // The next block numbers on from the top block.
  EXPECT_EQ(push(1), 5);
  // n = 0 releases block 3 and everything above it.
  EXPECT_EQ(call(0, 3), 0);
  // Of blocks 1, 3, 4 and 5 only block 1 is left, so the next push is numbered 2.
  EXPECT_EQ(height(), 1);
  EXPECT_EQ(push(1), 2);
  // A number at or below 0 means 1: the whole stack.
  EXPECT_EQ(call(0, -4), 0);
  EXPECT_EQ(height(), 0);
  // n = 0 on an empty stack does nothing.
  EXPECT_EQ(call(0, 3), 0);
  EXPECT_EQ(push(1), 1);
  EXPECT_TRUE(matWorkPosted().empty());
}

TEST_P(MatWorkStackTest, OutOfOrderReleasesAreReported) {
  push(1);
  push(1);
  const std::string full = std::to_string(GetParam().fullCode);
  struct Bad {
    int n, serial;
  } bad[] = {{-1, 3}, {-1, 0}, {-1, -2}, {0, 3}};
  // Two blocks exist, so 3 is past the top in both modes. A number at or below 0 is an error for
  // the single release, although with n = 0 it means the whole stack.
  for (const Bad& c : bad) {
    matWorkPosted().clear();
    EXPECT_EQ(call(c.n, c.serial), 1) << c.n << " " << c.serial;
    ASSERT_EQ(matWorkPosted().size(), 1u);
    EXPECT_EQ(matWorkPosted()[0].code, GetParam().fullCode);
    EXPECT_NE(matWorkPosted()[0].text.find("serial number " + std::to_string(c.serial) + ", stack height 2"),
              std::string::npos)
        << matWorkPosted()[0].text;
    // A refused release leaves the stack as it was.
    EXPECT_EQ(height(), 2);
  }
}

TEST_P(MatWorkStackTest, FullStackRefusesTheNextPush) {
  for (int i = 1; i <= GetParam().capacity; ++i) ASSERT_EQ(push(1), i);
  EXPECT_TRUE(matWorkPosted().empty());
  // The 77 has no meaning for a push. It shows that the message repeats the serial it was given
  // when no new one is assigned.
  EXPECT_EQ(call(4, 77), 1);
  ASSERT_EQ(matWorkPosted().size(), 1u);
  EXPECT_EQ(matWorkPosted()[0].code, GetParam().fullCode);
  const std::string expect = "serial number 77, stack height " + std::to_string(GetParam().capacity);
  EXPECT_NE(matWorkPosted()[0].text.find(expect), std::string::npos) << matWorkPosted()[0].text;
  EXPECT_EQ(height(), GetParam().capacity);
}

TEST_P(MatWorkStackTest, FailedAllocationIsReported) {
  push(1);
  // More entries than can be allocated; the message has to name the requested size.
  EXPECT_EQ(call(INT_MAX, 0), 1);
  ASSERT_EQ(matWorkPosted().size(), 1u);
  EXPECT_EQ(matWorkPosted()[0].code, GetParam().memoryCode);
  EXPECT_NE(matWorkPosted()[0].text.find(std::to_string(INT_MAX)), std::string::npos) << matWorkPosted()[0].text;
  // The failed push must not count as a block, so the next good one is numbered 2.
  EXPECT_EQ(height(), 1);
  EXPECT_EQ(push(1), 2);
}

INSTANTIATE_TEST_SUITE_P(Stacks, MatWorkStackTest, testing::ValuesIn(kMatWorkStackCases),
                         [](const testing::TestParamInfo<MatWorkStackCase>& i) { return std::string(i.param.name); });

}  // namespace
