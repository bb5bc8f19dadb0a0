// Byte code, operand decoding, the lexer's tokens and the compiled form of
// expressions.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/parser/smcode.h"
#include "sm/parser/smcomp.h"
#include "sm/parser/smlex.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymtab.h"
#include "tests/sm/smtestrun.h"
#include "utilities/message/message.h"

namespace {

using Bytes = std::vector<int>;

// Compiles one expression in global scope and returns its code.
Bytes smCompileBytes(const char* text) {
  SmInit();
  SmAbortEnd();
  SmSymbBeginGlobal();
  SmCodeInit(SmCodeSizeSetting(), 0);
  const int level = SmInputCurrentLevel();
  SmInputPushString(-1, text);
  SmInputSetFlags(1);
  SmLexNext();
  SmCompileExpression();
  SmInputPopTo(level);
  *SmLexNeedToken() = 1;
  *SmLexEndOfInput() = 0;
  Bytes code;
  for (int i = 0; i < SmCodeOffset(); ++i) code.push_back(SmCodeBuffer()[i]);
  SmSymbEndStatement();
  SmAbortEnd();
  return code;
}

TEST(SmByteCode, ConstantsFoldIntoTheShortestPush) {
  const struct {
    const char* text;
    Bytes code;
  } cases[] = {
      {"2 + 3 * 4", {8, 14}},
      {"2 - 3", {2, 0xff, 0xff, 0xff, 0xff}},
      {"7 / 2", {8, 3}},
      {"1 / 2.0", {3, 0x00, 0x00, 0x00, 0x3f}},
      {"255 + 1", {2, 0x00, 0x01, 0x00, 0x00}},
      {"'ab' // 'cd'", {6, 5, 0, 'a', 'b', 'c', 'd', 0}},
      {"-2", {2, 0xfe, 0xff, 0xff, 0xff}},
      {"TRUE", {9}},
  };
  for (const auto& c : cases) EXPECT_EQ(smCompileBytes(c.text), c.code) << c.text;
}

// A string constant of 32766 characters (32767 bytes with its end) is a
// PushString with a two-byte length; one character more needs the long form.
TEST(SmByteCode, LongStringConstantsTakeTheLongPush) {
  const Bytes shortForm = smCompileBytes(("'" + std::string(32766, 'a') + "'").c_str());
  ASSERT_GE(shortForm.size(), 3u);
  EXPECT_EQ(shortForm[0], SM_OPR_PUSH_STRING);
  EXPECT_EQ(shortForm[1] | shortForm[2] << 8, 32767);
  EXPECT_EQ(shortForm.size(), 3u + 32767u);
  const Bytes longForm = smCompileBytes(("'" + std::string(32767, 'a') + "'").c_str());
  ASSERT_FALSE(longForm.empty());
  EXPECT_EQ(longForm[0], SM_OPR_PUSH_LONG_STRING);
  // The buffers grew; later compilations start from the start-up size again.
  SmCodeFree();
  SmCodeSetSizeSetting(8192);
}

// A variable is pushed by its symbol id and only the constant part folds;
// subscripts with a colon emit one ArrayRange per subscript (form 7 for
// e1:e2, 1 for e) before Array; both take a two-byte operand.
TEST(SmByteCode, VariablesAndSubscriptsKeepTheirOrder) {
  SmInit();
  smtest::Run("INTEGER sweepx, sweepa(4, 4)");
  const Bytes sum = smCompileBytes("sweepx + 1 * 2");
  ASSERT_EQ(sum.size(), 5u);
  EXPECT_EQ(sum[0], SM_OPR_PUSH_ID_BYTE);
  EXPECT_EQ((Bytes{sum[2], sum[3], sum[4]}), (Bytes{SM_OPR_PUSH_INT_BYTE, 2, SM_OPR_PLUS}));
  const Bytes range = smCompileBytes("sweepa(1:3, 2)");
  ASSERT_GE(range.size(), 9u);
  EXPECT_EQ((Bytes(range.end() - 9, range.end())),
            (Bytes{SM_OPR_ARRAY_RANGE, 7, 0, SM_OPR_ARRAY_RANGE, 1, 0, SM_OPR_ARRAY, 2, 0}));
  const Bytes plain = smCompileBytes("sweepa(2, 3)");
  ASSERT_GE(plain.size(), 3u);
  EXPECT_EQ((Bytes(plain.end() - 3, plain.end())), (Bytes{SM_OPR_ARRAY, 2, 0}));
  EXPECT_EQ(std::count(plain.begin(), plain.end(), SM_OPR_ARRAY_RANGE), 0);
  smtest::Clean({"sweepx", "sweepa"});
}

TEST(SmByteCode, FoldingErrorsAreReportedAtCompileTime) {
  smCompileBytes("'a' + 1");
  EXPECT_EQ(SmMsgLastCode(), 7000009);
  smCompileBytes("1 / 0");
  EXPECT_EQ(SmMsgLastCode(), 7000033);
}

TEST(SmByteCode, ChainsPatchEveryJump) {
  SmAbortEnd();
  SmCodeInit(SmCodeSizeSetting(), 0);
  int chain = -1;
  for (int k = 0; k < 3; ++k) {
    SmCodeEmit(SM_OPR_PUSH_TRUE);
    const int at = SmCodeOffset();
    SmCodeEmitInt(SM_OPR_BREAK, -1);
    SmCodeChainAppend(&chain, at);
  }
  EXPECT_EQ(chain, 1);
  SmCodeChainResolve(chain, 77);
  for (int at : {1, 7, 13}) EXPECT_EQ(SmCodeOperandAt(at), 77) << at;
  SmCodeChainResolve(-1, 5);  // an empty chain writes nothing
  SmCodePatch(7, -1);         // -1: the current offset
  EXPECT_EQ(SmCodeOperandAt(7), SmCodeOffset());
}

TEST(SmByteCode, BufferGrowsInSteps) {
  SmAbortEnd();
  SmCodeFree();
  const int setting = SmCodeSizeSetting();
  SmCodeSetSizeSetting(8192);
  SmCodeInit(8192, 0);
  ASSERT_EQ(SmCodeSizeSetting(), 8192);
  ASSERT_EQ(SmCodeGrow(1), 1);
  EXPECT_EQ(SmCodeSizeSetting(), 16384);
  SmCodeFree();
  // A fresh buffer of 8192 bytes that needs 9000 more grows to 24576.
  SmCodeInit(8192, 0);
  ASSERT_EQ(SmCodeGrow(9000 - 8192), 1);
  EXPECT_EQ(SmCodeSizeSetting(), 24576);
  SmCodeFree();
  // The setting the other tests found.
  SmCodeSetSizeSetting(setting);
}

TEST(SmByteCode, EightyThreeNamedOpcodesAndTheirOperands) {
  int named = 0;
  char name[64];
  for (int op = 0; op < 256; ++op) {
    SmOpcodeName(op, name, sizeof name);
    if (std::strncmp(name, "Unknown", 7) != 0) ++named;
  }
  EXPECT_EQ(named, 83);
  SmOpcodeName(200, name, sizeof name);
  EXPECT_STREQ(name, "Unknown message code 200");
  const unsigned char pushString[] = {6, 3, 0, 'a', 'b', 0};
  EXPECT_EQ(SmCodeOperandBytes(pushString), 5);
  const unsigned char call[] = {142, 2, 0};
  EXPECT_EQ(SmCodeOperandBytes(call), 2);
  const unsigned char unknown[] = {200};
  EXPECT_EQ(SmCodeOperandBytes(unknown), -1);
}

TEST(SmByteCode, OperandDecoders) {
  unsigned char text[42] = {40, 0};
  for (int i = 0; i < 40; ++i) text[2 + i] = static_cast<unsigned char>('a' + i % 26);
  const unsigned char* cursor = text;
  char area[32];
  EXPECT_EQ(SmCodeReadText(&cursor, area, sizeof area, 0), 40);
  EXPECT_EQ(std::strlen(area), 31u);
  EXPECT_EQ(cursor, text + 42);
  const unsigned char minus[] = {0xff, 0xff};
  cursor = minus;
  EXPECT_EQ(SmCodePeekShort(cursor), -1);
  EXPECT_EQ(cursor, minus);
  EXPECT_EQ(SmCodeReadShort(&cursor), -1);
  EXPECT_EQ(cursor, minus + 2);
}

struct SmTokenCase {
  const char* text;
  std::vector<int> kinds;
};

TEST(SmLexer, TokensOfALine) {
  const SmTokenCase cases[] = {
      {"a//b", {SM_TOK_IDENT, SM_TOK_OPERATOR, SM_TOK_IDENT}},
      {"1. .5 1e5 1.5E-3", {SM_TOK_REAL, SM_TOK_REAL, SM_TOK_REAL, SM_TOK_REAL}},
      {"0x1F 12abc", {SM_TOK_INT, SM_TOK_INT, SM_TOK_IDENT}},
      {"end x", {SM_TOK_IDENT, SM_TOK_IDENT}},
      {"x = 1; y = 2", {SM_TOK_IDENT, SM_TOK_CHAR, SM_TOK_INT, SM_TOK_EOS, SM_TOK_IDENT, SM_TOK_CHAR, SM_TOK_INT}},
      {"a /* note */ + b", {SM_TOK_IDENT, SM_TOK_CHAR, SM_TOK_IDENT}},
      {"a += 'it''s'", {SM_TOK_IDENT, SM_TOK_OPERATOR, SM_TOK_STRING}},
  };
  SmInit();
  for (const SmTokenCase& c : cases) {
    const int level = SmInputCurrentLevel();
    SmInputPushString(-1, c.text);
    SmInputSetFlags(1);
    std::vector<int> kinds;
    for (;;) {
      SmLexNext();
      if (*SmLexEndOfInput()) break;
      if (SmLexToken()->kind == SM_TOK_EOS && kinds.size() >= c.kinds.size()) break;
      kinds.push_back(SmLexToken()->kind);
      if (kinds.size() > 20) break;
    }
    EXPECT_EQ(kinds, c.kinds) << c.text;
    SmInputPopTo(level);
    *SmLexEndOfInput() = 0;
  }
}

TEST(SmLexer, ValuesAndLowerCasedNames) {
  SmInit();
  const int level = SmInputCurrentLevel();
  SmInputPushString(-1, "Foo_Bar 0x1F 'it''s' 3.5e38");
  SmInputSetFlags(1);
  SmLexNext();
  EXPECT_STREQ(SmLexToken()->text, "foo_bar");
  EXPECT_EQ(std::string(SmLexCurrentLine()).substr(0, 7), "foo_bar");  // lowered in the line itself
  SmLexNext();
  EXPECT_EQ(SmLexToken()->ivalue, 31);
  SmLexNext();
  EXPECT_STREQ(SmLexToken()->text, "it's");
  SmLexNext();
  EXPECT_EQ(SmMsgLastCode(), 7000021);
  SmInputPopTo(level);
  *SmLexEndOfInput() = 0;
  SmAbortEnd();
}

TEST(SmLexer, StringLevelsHandOutOneLineAtATime) {
  SmInit();
  const int level = SmInputCurrentLevel();
  SmInputPushString(-1, "a\n\nb c");
  SmInputSetFlags(1);
  std::vector<int> lines;
  for (;;) {
    SmLexNext();
    if (*SmLexEndOfInput()) break;
    if (SmLexToken()->kind == SM_TOK_IDENT) lines.push_back(SmInputLineNumber());
  }
  EXPECT_EQ(lines, (std::vector<int>{1, 3, 3}));
  SmInputPopTo(level);
  *SmLexEndOfInput() = 0;
}

std::string* smMarkerErrors = nullptr;

void smMarkerCapture(const char* text) {
  if (smMarkerErrors) *smMarkerErrors += std::string(text ? text : "") + "\n";
}

// Line markers name lines a statement number holds (up to SM_LINE_MOST, 2^23 - 1): a marker past
// them, as the script fuzz target wrote one, changes nothing and counts as a line, and lines
// counted on past the most after a marker are held at the most. A division by zero in a function
// so written reports its line.
TEST(SmLexer, LineMarkersNameLinesAStatementNumberHolds) {
  SmInit();
  const struct {
    const char* marker;
    const char* line;
  } cases[] = {
      {"#20 \"f.ses\"", "Line Number 21"},           {"#8388606 \"f.ses\"", "Line Number 8388607"},
      {"#8388607 \"f.ses\"", "Line Number 8388607"}, {"#8388608 \"f.ses\"", "Line Number 6"},
      {"#2147483647 \"f.ses\"", "Line Number 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marker);
    const std::string text = std::string("FUNCTION smlexmarker_f(n)\nINTEGER n, k = 0\nk = 1\n") + c.marker +
                             "\nk = 0\nk = 10 / (n - n)\nRETURN k\nEND FUNCTION\nsmlexmarker_f(1)\n";
    std::string out;
    smMarkerErrors = &out;
    const UiTextHook old = UiSetErrorOutputHook(smMarkerCapture);
    SmExecString(text.c_str(), nullptr);
    UiSetErrorOutputHook(old);
    smMarkerErrors = nullptr;
    EXPECT_NE(out.find(std::string("Function SMLEXMARKER_F, ") + c.line + "\n"), std::string::npos) << out;
    SmFuncClear("smlexmarker_f");
    SmMsgFirstClear();
  }
}

}  // namespace

namespace {

std::string smRepeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Text nested deeper than the compiler takes, and string constants longer than it keeps: a
// compile error, never a stack overflow; text just within the limits compiles, and so does the
// next text after a refused one.
TEST(SmCompileLimits, DeepNestingAndHugeConstantsAreCompileErrors) {
  const int most = SM_COMPILE_MOST_NESTING;
  std::string ifs;
  for (int i = 0; i < most + 5; ++i) ifs += "IF (TRUE) THEN\n";
  ifs += "write(1)\n";
  for (int i = 0; i < most + 5; ++i) ifs += "END IF\n";
  const struct {
    const char* name;
    std::string text;
    int code;
  } cases[] = {
      {"100,000 parentheses", "write(" + smRepeat("(", 100000) + "1" + smRepeat(")", 100000) + ")\n", 7000144},
      {"200,000 unary minus signs", "write(" + smRepeat("-", 200000) + "1)\n", 7000144},
      {"100,000 nested calls", "write(" + smRepeat("mth_abs(", 100000) + "1" + smRepeat(")", 100000) + ")\n", 7000144},
      {"blocks past the limit", ifs, 7000144},
      {"parentheses within the limit", "write(" + smRepeat("(", most - 8) + "1" + smRepeat(")", most - 8) + ")\n", 0},
      {"minus signs within the limit", "write(" + smRepeat("-", most - 8) + "1)\n", 0},
      {"a constant past the limit", "write(\"" + std::string(SM_COMPILE_MOST_LITERAL + 1, 'a') + "\")\n", 7000145},
      {"a constant at the limit", "write(\"" + std::string(SM_COMPILE_MOST_LITERAL, 'a') + "\" // \"bc\")\n", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char message[160];
    EXPECT_EQ(SmParseCheck(c.text.c_str(), static_cast<int>(sizeof message) - 1, message), c.code) << message;
    if (c.code == 7000144) {
      EXPECT_NE(std::string(message).find(std::to_string(most)), std::string::npos) << message;
    }
    // The next text compiles.
    EXPECT_EQ(SmParseCheck("write((1 + (2 * 3)))\n", static_cast<int>(sizeof message) - 1, message), 0) << message;
  }
}

}  // namespace
