// Input levels: a used-up string level is popped on request, and a level's
// line buffer grows in steps of 256 bytes keeping its text; marker and
// directive lines reach the statement compiler.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sm/interface/sminit.h"
#include "sm/parser/smdirective.h"
#include "sm/parser/smcomp.h"
#include "sm/parser/smlex.h"
#include "tests/sm/smtestrun.h"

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

namespace {

std::vector<std::string>* smSpecialLineLines = nullptr;
void smSpecialLineCapture(const char* text) {
  if (smSpecialLineLines) smSpecialLineLines->push_back(text ? text : "");
}
void smSpecialLineCaptureTitled(const char*, const char* text) { smSpecialLineCapture(text); }

// The lines a script writes, its error lines included.
std::vector<std::string> smSpecialLineRun(const char* script) {
  SmInit();
  std::vector<std::string> lines;
  smSpecialLineLines = &lines;
  UiTextHook old = UiSetMessageHook(smSpecialLineCapture);
  UiSetErrorHooks(smSpecialLineCaptureTitled, smSpecialLineCaptureTitled, nullptr);
  SmExecString(script, nullptr);
  UiSetErrorHooks(nullptr, nullptr, nullptr);
  UiSetMessageHook(old);
  smSpecialLineLines = nullptr;
  return lines;
}

bool smSpecialLineHas(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST(SmSpecialLine, StatementCompilerHandlesAMarkerLineAtAStatementStart) {
  SmInit();
  // Whatever token earlier tests left, the lexer stands at a statement's start.
  SmExecString("\n", nullptr);
  const int level = SmInputCurrentLevel();
  ASSERT_EQ(SmInputPushString(-1, "# 40 \"marked.kvs\"\nplain_name"), 0);
  SmInputSetFlags(1);
  SmLexNext();
  // The marker line reaches the compiler as a statement of its own.
  ASSERT_NE(SmLexMarkerLine(), nullptr);
  EXPECT_EQ(SmLexToken()->kind, SM_TOK_CHAR);
  SmCompileStatement();
  EXPECT_EQ(SmLexToken()->kind, SM_TOK_EOS);
  EXPECT_STREQ(SmInputFileName(), "marked.kvs");
  EXPECT_EQ(SmInputLineNumber(), 39);
  SmLexNext();
  EXPECT_EQ(SmLexMarkerLine(), nullptr);
  EXPECT_EQ(SmInputLineNumber(), 40);
  SmInputPopTo(level);
  *SmLexNeedToken() = 1;
  *SmLexEndOfInput() = 0;
}

TEST(SmSpecialLine, MarkersInFunctionBodiesAndDirectivesInClasses) {
  // In a function body: the error on the line after the marker names its file and line.
  smtest::Clean({});
  const std::vector<std::string> marked =
      smSpecialLineRun("FUNCTION sl_marked()\nINTEGER k\n# 40 \"body.kvs\"\nk = )\nRETURN 0\nEND FUNCTION\n");
  EXPECT_TRUE(smSpecialLineHas(marked, "File: body.kvs, Line: 40"));
  EXPECT_EQ(SmFuncFind("sl_marked"), nullptr);
  smtest::Clean({});
  // A directive line between the functions of a class is run, not refused.
  const std::vector<std::string> lines =
      smSpecialLineRun("CLASS sl_cls\n!!idebug picketgen\nFUNCTION one()\nRETURN 1\nEND FUNCTION\nEND CLASS\n");
  EXPECT_FALSE(smSpecialLineHas(lines, "(KVS)")) << (lines.empty() ? "" : lines.front());
  EXPECT_EQ(SmDirIdebug().picketGen, 1);
  EXPECT_NE(SmFuncFind("sl_cls.one"), nullptr);
  smtest::Run("!!idebug off picketgen\n");
  EXPECT_EQ(SmDirIdebug().picketGen, 0);
  smtest::Clean({});
}

}  // namespace
