// Token shapes of the pick-list language, measured against hand-counted
// lengths.
#include "lp/decoder/lplex.h"

#include <gtest/gtest.h>

namespace {

struct LexCase {
  const char* text;
  int length;
};

// Runs one scanner over its cases. The result is the number of characters taken from the start of
// the text, with 0 for no match; name and text go into the message because the table row is not
// visible there.
void expectLengths(int (*scan)(const char*), const char* name, std::initializer_list<LexCase> cases) {
  for (const LexCase& c : cases) EXPECT_EQ(scan(c.text), c.length) << name << " of \"" << c.text << "\"";
}

// Leading blanks and newlines count: "\n 12:#b3 Node" is 2 + 6 = 8. An incomplete part is left for
// the next token, so "9:x" gives 1, and an id takes at most three sub-entity numbers, so
// "1.2.3.4.5" gives 7.
TEST(LpLex, RangesIdsAndTheirParts) {
  expectLengths(LpLexRangeLength, "range",
                {{"1:10:2", 6},
                 {"#", 1},
                 {"5.2.1", 5},
                 {"1T10B2", 6},
                 {"  7", 3},
                 {"x", 0},
                 {"\n 12:#b3 Node", 8},
                 {"4:# ", 3},
                 {"-3t-1.2", 7},
                 {"  ", 0},
                 {"9:x", 1},
                 {"1.2.3.4.5", 7}});
  expectLengths(LpLexThroughLength, "through",
                {{":10:2", 5}, {"T#", 2}, {"t#B4", 4}, {":#:x", 2}, {":", 0}, {"B5", 0}, {"t+7", 3}});
  expectLengths(LpLexByLength, "by", {{":2", 2}, {"b-10", 4}, {"B", 0}, {"T3", 0}, {":+", 0}});
  expectLengths(LpLexIdOrAll, "id or all", {{"#12", 1}, {"+12x", 3}, {"-", 0}, {"x1", 0}});
  expectLengths(LpLexSubentityLength, "sub-entity", {{".1.2.3.4", 6}, {".x", 0}, {".12.", 3}, {"", 0}, {"1.2", 0}});
  expectLengths(LpLexIntegerLength, "integer", {{"-45a", 3}, {"+", 0}, {"007", 3}, {" 1", 0}});
  expectLengths(LpLexDigitCount, "digits", {{"123x", 3}, {"-1", 0}});
}

// A plain integer gives 0, and so does a number with an unfinished exponent: "1.5e" is refused
// whole instead of being cut to its first three characters.
TEST(LpLex, RealsNeedAPointOrAnExponent) {
  expectLengths(LpLexRealLength, "real",
                {{"1.5", 3},
                 {"2e5", 3},
                 {"-.5", 3},
                 {"12", 0},
                 {"1.5e", 0},
                 {"+3.25E-12x", 9},
                 {".", 0},
                 {"e5", 0},
                 {"1.", 0},
                 {"7E+", 0},
                 {"-0.0e0", 6}});
}

TEST(LpLex, DelimitersWordsAndBlanks) {
  for (char c : {' ', '\t', '\n', '\0', '(', ')', ',', '/', '<', '>', '[', ']', '{', '}', '\x7f', '\x80'})
    EXPECT_EQ(LpLexIsDelimiter(c), 1) << static_cast<int>(static_cast<unsigned char>(c));
  for (char c : {'a', 'Z', '0', '#', ':', '.', '~', '!', '-', '+', '"'}) EXPECT_EQ(LpLexIsDelimiter(c), 0) << c;
  for (char c : {' ', ',', '/'}) EXPECT_EQ(LpLexIsListBreak(c), 1) << c;
  for (char c : {'\t', '\n', '(', 'a'}) EXPECT_EQ(LpLexIsListBreak(c), 0) << c;
  expectLengths(LpLexWordLength, "word", {{"Node~1(", 6}, {"(x", 0}, {"abc", 3}, {"a b", 1}});
  // Newlines are skipped along with spaces, but a tab is not, although it is a delimiter above.
  expectLengths(LpLexSkipBlanks, "blanks", {{" \n \nx", 4}, {"\tx", 0}, {"", 0}});
}

// The character after the keyword is part of the length, and the end of the text counts as one:
// "side)" gives 5 and a bare "V" gives 2. The u and v tests further down answer just 1 or 0.
TEST(LpLex, AttributeKeywords) {
  expectLengths(
      LpLexAttributeKeyword, "attribute",
      {{"side)", 5}, {"u ", 2}, {"sidex", 0}, {")", 1}, {"Si 2", 3}, {"V", 2}, {"SIDE(", 5}, {"uv", 0}, {"s)", 0}});
  expectLengths(LpLexSideKeyword, "side", {{"sI)", 2}, {"sidE ", 4}, {"sid ", 0}, {"si2", 0}});
  expectLengths(LpLexIsU, "u", {{"U)", 1}, {"u", 1}, {"v ", 0}, {"ux", 0}});
  expectLengths(LpLexIsV, "v", {{"v,", 1}, {"V", 1}, {"u ", 0}, {"V1", 0}});
}

}  // namespace
