/*
 * Checks the rw string class, its regular expressions and its tokenizer, mostly with tables of
 * inputs and expected results. Positions count from 0, and a search that finds nothing returns
 * RW_NPOS. The regular expression tests fix the dialect: how escapes are read, which match wins
 * and which patterns are illegal. The tokenizer tests rely on a null string as the sign that the
 * line is used up.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/rw/rwcstring.h"
#include "platform/rw/rwregexp.h"
#include "platform/rw/rwtokenizer.h"

namespace {

TEST(RwCString, SearchCaseAndSubstrings) {
  RWCString s("  Hello World  ");
  EXPECT_EQ(s.length(), 15u);
  // With no argument strip trims the trailing end, so the two leading blanks stay.
  EXPECT_EQ(s.strip(), "  Hello World");
  EXPECT_EQ(s.strip(RWCString::leading), "Hello World  ");
  EXPECT_EQ(s.strip(RWCString::both), "Hello World");
  EXPECT_EQ(RWCString("xxaxx").strip(RWCString::both, 'x'), "a");
  EXPECT_EQ(s.index("World"), 8u);
  EXPECT_EQ(s.index("world"), RW_NPOS);
  EXPECT_EQ(s.index("world", 0, RWCString::ignoreCase), 8u);
  // The first "o" is at 6, before the start position, so the one at 9 is found. A start past the
  // end, as in the next check, finds nothing.
  EXPECT_EQ(s.index("o", 7), 9u);
  EXPECT_EQ(s.index("o", 100), RW_NPOS);
  EXPECT_TRUE(s.contains("Hello"));
  EXPECT_TRUE(s.contains("HELLO", RWCString::ignoreCase));
  EXPECT_FALSE(s.contains("HELLO"));
  EXPECT_EQ(s(2, 5), "Hello");
  EXPECT_EQ(s.subString(8, 0), "");
  EXPECT_EQ(s.first('o'), 6u);
  EXPECT_EQ(s.last('o'), 9u);
  EXPECT_EQ(s.first('q'), RW_NPOS);
  EXPECT_EQ(toUpper(s), "  HELLO WORLD  ");
  RWCString t("MiXed");
  // The member changes the string in place, while the free toUpper above returns a copy.
  t.toLower();
  EXPECT_EQ(t, "mixed");
  EXPECT_TRUE(RWCString().isNull());
  // The cast picks the const char* constructor; a null pointer gives a null string.
  EXPECT_TRUE(RWCString(static_cast<const char*>(nullptr)).isNull());
}

TEST(RwCString, CompareAndEdit) {
  struct Case {
    const char* a;
    const char* b;
    RWCString::caseCompare cmp;
    int sign;
  };
  // The "\xff" case requires bytes to compare as unsigned: 255 sorts after 'a', whereas a signed
  // char would make it -1 and sort it before.
  const Case cases[] = {
      {"abc", "abc", RWCString::exact, 0},  {"abc", "abd", RWCString::exact, -1},
      {"abc", "ab", RWCString::exact, 1},   {"ABC", "abc", RWCString::ignoreCase, 0},
      {"ABC", "abc", RWCString::exact, -1}, {"\xff", "a", RWCString::exact, 1},
      {"", "", RWCString::exact, 0},
  };
  for (const Case& c : cases) {
    int r = RWCString(c.a).compareTo(c.b, c.cmp);
    // Reduces the result to -1, 0 or 1, because just its sign is promised.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
  RWCString s("GNODE");
  // Growing pads with blanks up to the new length, and shrinking cuts off the tail.
  s.resize(8);
  EXPECT_EQ(s, "GNODE   ");
  s.resize(3);
  EXPECT_EQ(s, "GNO");
  s.append("DE").prepend("<").append('>', 2);
  EXPECT_EQ(s, "<GNODE>>");
  // The insert gives "<xGNODE>>"; removing from position 6 drops "E>>".
  s.insert(1, "x").remove(6);
  EXPECT_EQ(s, "<xGNOD");
  s.replace(0, 2, "[");
  EXPECT_EQ(s, "[GNOD");
  EXPECT_EQ(RWCString("a") + "b" + RWCString("c") + 'd', "abcd");
  EXPECT_TRUE(RWCString("a") < RWCString("b"));
  EXPECT_EQ(RWCString("key").hash(), RWCString("key").hash());
  EXPECT_NE(RWCString("key").hash(), RWCString("KEY").hash());
  // Strings that are equal when case is ignored need equal hashes under the same mode, or a table
  // would miss them.
  EXPECT_EQ(RWCString("key").hash(RWCString::ignoreCase), RWCString("KEY").hash(RWCString::ignoreCase));
  std::ostringstream os;
  // The length is passed because the text holds a null byte; printing must go by length too and
  // not stop at that byte.
  os << RWCString("a\0b", 3);
  EXPECT_EQ(os.str(), std::string("a\0b", 3));
}

TEST(RwRegexp, DefaultBlankPatternHexEscapeTakesTwoDigits) {
  // "\x000" is code 0 followed by '0'; "\xFFF" is 0xFF followed by 'F'.
  // So the set is {0} + [0x30, 0xFF]: a line without such a character is blank.
  RWCRegexp blank("[\\x000-\\xFFF]");
  ASSERT_EQ(blank.status(), RWCRegexp::OK);
  struct Case {
    std::string line;
    bool matches;
  };
  // The punctuation cases lie below 0x30 and so outside the set, while ':' is 0x3A and inside it.
  // A null byte matches through the {0} part.
  const Case cases[] = {
      {"        ", false},
      {"----", false},
      {"\t !\"#$%&'()*+,-./", false},
      {"GNODE   ", true},
      {"       1", true},
      {"   :", true},
      {std::string("a\0", 2), true},
      {std::string(" \0 ", 3), true},
      {"\x7f", true},
      {"\xff", true},
      {"", false},
  };
  for (const Case& c : cases) {
    // 99 is a value that no match can give here, so a length of 1 shows that index wrote it.
    size_t len = 99;
    size_t p = blank.index(RWCString(c.line.data(), c.line.size()), &len);
    EXPECT_EQ(p != RW_NPOS, c.matches) << '"' << c.line << '"';
    if (p != RW_NPOS) {
      EXPECT_EQ(len, 1u);
    }
  }
  // Three hex digits outside brackets: \x41 then the literal '2'.
  RWCRegexp a2("\\x412");
  EXPECT_EQ(a2.index("xA2"), 1u);
  // The literal is split so that the compiler ends the hex escape after 04; the text is code 4
  // followed by "12".
  EXPECT_EQ(a2.index("x\x04"
                     "12"),
            RW_NPOS);
  // One hex digit followed by a non-hex character.
  EXPECT_EQ(RWCRegexp("\\x9g").index("a\tg"), 1u);
}

TEST(RwRegexp, SyntaxAndMatching) {
  struct Case {
    const char* pat;
    const char* text;
    size_t pos;
    size_t len;
  };
  // Some cases need care: "\\.doc$" passes over the .doc at 1, since an s follows it, and matches
  // at 6. A ']' right after '[' is a member of the set. "\\101" is octal for 'A', and "\\^A" is
  // control-A, code 1. "x*" matches the empty text at 0.
  const Case cases[] = {
      {"b+", "aabbbc", 2, 3},    {"ab*c", "xacx", 1, 2},       {"ab?c", "abbc", RW_NPOS, 0},
      {"a.c", "a\nc abc", 4, 3}, {"^abc", "xabc", RW_NPOS, 0}, {"^ab", "abab", 0, 2},
      {"bc$", "bcbc", 2, 2},     {"[a-c]+", "xxcabz", 2, 3},   {"[^a-c ]", "ab c d", 5, 1},
      {"[]x]", "a]", 1, 1},      {"a\\*", "aa*", 1, 2},        {"\\.doc$", "x.docs.doc", 6, 4},
      {"x*", "abc", 0, 0},       {"[\\t ]*$", "ab \t", 2, 2},  {"\\101", "zA", 1, 1},
      {"\\^A", "x\x01", 1, 1},
  };
  for (const Case& c : cases) {
    RWCRegexp re(c.pat);
    ASSERT_EQ(re.status(), RWCRegexp::OK) << c.pat;
    size_t len = 0;
    EXPECT_EQ(re.index(c.text, &len), c.pos) << c.pat << " in " << c.text;
    if (c.pos != RW_NPOS) {
      EXPECT_EQ(len, c.len) << c.pat << " in " << c.text;
    }
  }
  EXPECT_EQ(RWCString("a12b")(RWCRegexp("[0-9]+")), "12");
  EXPECT_EQ(RWCString("a12b").index(RWCRegexp("b"), 1), 3u);
  size_t len = 0;
  // The search starts at 2, but the position returned still counts from the start of the text.
  EXPECT_EQ(RWCRegexp("b").index("abab", &len, 2), 3u);
}

TEST(RwRegexp, IllegalPatternsMatchNothing) {
  // In order: an unclosed set, a repeat with nothing before it, two doubled repeats, a reversed
  // range, and two escapes cut short.
  for (const char* pat : {"[abc", "*a", "a**", "a+?", "[z-a]", "ab\\", "\\^"}) {
    RWCRegexp re(pat);
    EXPECT_EQ(re.status(), RWCRegexp::ILLEGAL) << pat;
    EXPECT_EQ(re.index("abc z"), RW_NPOS) << pat;
  }
  RWCRegexp re("[abc");
  // Assigning a new pattern compiles it afresh and replaces the ILLEGAL status.
  re = "b";
  EXPECT_EQ(re.status(), RWCRegexp::OK);
  EXPECT_EQ(re.index("abc"), 1u);
}

TEST(RwTokenizer, SplitsAtRunsOfDelimiters) {
  struct Case {
    const char* line;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"GNODE 1  2\t3\n", {"GNODE", "1", "2", "3"}}, {"   lead", {"lead"}}, {"", {}}, {" \t \n", {}}, {"one", {"one"}},
  };
  for (const Case& c : cases) {
    RWCTokenizer next(c.line);
    std::vector<std::string> got;
    // Each pass assigns the next token and then tests it, so the null string that ends the line is
    // not collected.
    for (RWCString t; !(t = next()).isNull();) got.push_back(t.data());
    EXPECT_EQ(got, c.tokens) << c.line;
    EXPECT_TRUE(next().isNull());  // stays used up
  }
  RWCTokenizer csv("a,b;;c");
  EXPECT_EQ(csv(",;"), "a");
  EXPECT_EQ(csv(",;"), "b");
  // Delimiters are chosen per call. The ';' that ended "b" was not consumed, so with a blank as
  // the delimiter the rest comes back whole.
  EXPECT_EQ(csv(" "), ";;c");
}

}  // namespace
