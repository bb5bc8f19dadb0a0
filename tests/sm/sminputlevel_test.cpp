// Input levels: a used-up string level is popped on request, and a level's
// line buffer grows in steps of 256 bytes keeping its text.
#include <gtest/gtest.h>

#include <cstring>

#include "sm/interface/sminit.h"
#include "sm/parser/smdirective.h"
#include "sm/parser/smlex.h"

namespace {

TEST(SmInputLevel, PopStringDropsOnlyAUsedUpStringLevel) {
  SmInit();
  const int level = SmInputCurrentLevel();
  ASSERT_EQ(SmInputPushString(-1, "first\nsecond"), 0);
  SmInputPopString();  // nothing handed out yet
  EXPECT_EQ(SmInputCurrentLevel(), level + 1);
  ASSERT_EQ(SmGetNextLine(), 0);
  SmInputPopString();  // "second" is still to come
  EXPECT_EQ(SmInputCurrentLevel(), level + 1);
  ASSERT_EQ(SmGetNextLine(), 0);
  EXPECT_STREQ(SmLexCurrentLine(), "second");
  SmInputPopString();
  EXPECT_EQ(SmInputCurrentLevel(), level);
  SmInputPopTo(level);
}

TEST(SmInputLevel, BufferGrowsInStepsOf256KeepingItsText) {
  SmInit();
  const int level = SmInputCurrentLevel();
  ASSERT_EQ(SmInputPushString(-1, "abc   "), 0);  // 4 bytes with the NUL: a 256-byte buffer
  const int top = SmInputCurrentLevel();
  char* same = SmInputBuffer(200, top);
  ASSERT_NE(same, nullptr);
  EXPECT_STREQ(same, "abc");
  char* grown = SmInputBuffer(257, top);  // 512 bytes
  ASSERT_NE(grown, nullptr);
  EXPECT_STREQ(grown, "abc");
  std::memset(grown + 4, 'x', 507);  // the whole of 512 bytes is usable
  grown[511] = '\0';
  ASSERT_EQ(SmGetNextLine(), 0);
  EXPECT_STREQ(SmLexCurrentLine(), "abc");
  EXPECT_EQ(SmInputBuffer(16, 10), nullptr);  // no such level
  SmInputPopTo(level);
}

}  // namespace

namespace {

TEST(SmSpecialLine, DirectiveLinesAreHandledOthersLeft) {
  SmInit();
  const int level = SmInputCurrentLevel();
  ASSERT_EQ(SmInputPushString(-1, "!!idebug picketgen\nplain_name"), 0);
  SmInputSetFlags(1);
  SmLexNext();
  EXPECT_EQ(SmCompileSpecialLine(), 1);
  EXPECT_EQ(SmDirIdebug().picketGen, 1);
  SmLexNext();
  EXPECT_EQ(SmLexToken()->kind, SM_TOK_IDENT);
  EXPECT_EQ(SmCompileSpecialLine(), 0);
  SmInputPopTo(level);
  *SmLexNeedToken() = 1;
  *SmLexEndOfInput() = 0;
  ASSERT_EQ(SmInputPushString(-1, "!!idebug off picketgen"), 0);
  SmInputSetFlags(1);
  SmLexNext();
  EXPECT_EQ(SmCompileSpecialLine(), 1);
  EXPECT_EQ(SmDirIdebug().picketGen, 0);
  SmInputPopTo(level);
  *SmLexNeedToken() = 1;
  *SmLexEndOfInput() = 0;
}

}  // namespace
