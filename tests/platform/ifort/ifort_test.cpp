/*
 * Checks Fortran-style formatted output by comparing exact text, blanks included. Short helpers
 * run one edit descriptor each into a string of the field's width, and the table tests list value
 * and expected field side by side. Later tests cover blank-padded character operations, then
 * Record, which places fields one after another in a fixed buffer, and ListWriter, which builds
 * list-directed lines.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "platform/ifort/ifort.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The '?' fill makes any column the edit leaves unwritten show up in the comparison. The default m
// of -1 means no minimum digit count, which differs from 0: with m = 0 a zero value prints as all
// blanks.
std::string I(int w, long long v, int m = -1) {
  std::string s(static_cast<size_t>(w), '?');
  ifort::editI(s.data(), w, v, m);
  return s;
}
std::string F(int w, int d, double v) {
  std::string s(static_cast<size_t>(w), '?');
  ifort::editF(s.data(), w, d, v);
  return s;
}
std::string E(int w, int d, double v, int e = 0, int k = 0) {
  std::string s(static_cast<size_t>(w), '?');
  ifort::editE(s.data(), w, d, v, e, k);
  return s;
}
std::string G(int w, int d, double v, int e = 0, int k = 0) {
  std::string s(static_cast<size_t>(w), '?');
  ifort::editG(s.data(), w, d, v, e, k);
  return s;
}
std::string A(int w, const char* t) {
  std::string s(static_cast<size_t>(w), '?');
  ifort::editA(s.data(), w, t, std::strlen(t));
  return s;
}

// got is a std::string, so EXPECT_EQ compares the text itself and not the pointer in want.
struct Edit {
  std::string got;
  const char* want;
};

TEST(IfortEdit, IntegerI) {
  const Edit cases[] = {
      {I(5, 42), "   42"},
      {I(5, -42), "  -42"},
      {I(3, 1234), "***"},
      {I(3, -99), "-99"},
      {I(3, -100), "***"},
      {I(6, 7, 4), "  0007"},
      {I(6, -7, 4), " -0007"},
      {I(4, 0, 0), "    "},
      {I(4, 5, 0), "   5"},
      {I(1, 0), "0"},
      {I(3, 12, 3), "012"},
      {I(3, 12, 4), "***"},
      {I(20, LLONG_MIN), "-9223372036854775808"},
  };
  for (const Edit& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(IfortEdit, FixedF) {
  // Negative zero prints without a sign, but -0.001 keeps its minus even though its digits round
  // to 0.00. Infinity is spelled out from 8 columns, or 9 with a minus; narrower fields take Inf,
  // and stars appear when even that does not fit.
  const Edit cases[] = {
      {F(8, 3, 3.14159), "   3.142"}, {F(8, 3, -3.14159), "  -3.142"}, {F(5, 3, 0.5), "0.500"},
      {F(4, 3, 0.5), ".500"},  // optional zero dropped
      {F(4, 3, -0.5), "****"},        {F(5, 3, -0.5), "-.500"},        {F(6, 2, -0.0), "  0.00"},
      {F(6, 2, -0.001), " -0.00"},    {F(5, 0, 2.7), "   3."},         {F(2, 0, 0.2), "0."},
      {F(3, 1, 123.4), "***"},        {F(10, 2, 1e6), "1000000.00"},   {F(6, 1, kNaN), "   NaN"},
      {F(8, 1, kInf), "Infinity"},    {F(7, 1, kInf), "    Inf"},      {F(9, 1, -kInf), "-Infinity"},
      {F(8, 1, -kInf), "    -Inf"},   {F(2, 1, kInf), "**"},
  };
  for (const Edit& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(IfortEdit, ExponentE) {
  // With e = 0 a three-digit exponent drops the letter E to stay in four columns (+124), while an
  // explicit e = 2 gives stars. The scale factor k moves the point: 1234.5 is 0.1234E+04 style at
  // k = 0, 1.2345E+03 at 1 and 0.0123E+05 at -1. For d = 4, k must lie between -3 and 5, so 6 and
  // -4 star the field. Rounding can raise the exponent: 0.99996 to three digits becomes 0.100E+01.
  const Edit cases[] = {
      {E(10, 3, 1234.5), " 0.123E+04"},
      {E(9, 3, 1234.5), "0.123E+04"},
      {E(8, 3, 1234.5), ".123E+04"},
      {E(8, 3, -1234.5), "********"},
      {E(12, 4, 0.0), "  0.0000E+00"},
      {E(12, 4, -1.5e-5), " -0.1500E-04"},
      {E(12, 4, 1e123), "  0.1000+124"},
      {E(12, 4, 1e-100), "  0.1000E-99"},
      {E(12, 4, 1e-300), "  0.1000-299"},
      {E(12, 4, 1e123, 2), "************"},
      {E(13, 4, 1e123, 3), "  0.1000E+124"},
      {E(12, 4, 1.0, 3), " 0.1000E+001"},
      {E(12, 4, 1234.5, 0, 1), "  1.2345E+03"},
      {E(12, 4, 1234.5, 0, -1), "  0.0123E+05"},
      {E(12, 4, 1.0, 0, 6), "************"},
      {E(12, 4, 1.0, 0, -4), "************"},
      {E(10, 3, 0.99996), " 0.100E+01"},
      {E(15, 7, 1e10, 2, 1), "  1.0000000E+10"},
      {E(5, 3, kNaN), "  NaN"},
  };
  for (const Edit& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(IfortEdit, GeneralG) {
  // The form is chosen from the rounded value. 9.99996 to four digits is 10.00, so it gets two
  // decimals, not three, and 0.099999999 rounds up to 0.1 and stays fixed. Fixed results end in
  // four blanks where the exponent would stand, or e + 2 when e is given. 12346 and 0.05 fall
  // outside 0.1 to 10**4 and take exponent form. The scale factor affects only the exponent form.
  const Edit cases[] = {
      {G(12, 4, 1234.6), "   1235.    "},
      {G(12, 4, 12346.0), "  0.1235E+05"},
      {G(12, 4, 0.5), "  0.5000    "},
      {G(12, 4, 0.05), "  0.5000E-01"},
      {G(12, 4, 0.0), "   0.000    "},
      {G(12, 4, 9.99996), "   10.00    "},
      {G(12, 4, -2.5), "  -2.500    "},
      {G(12, 4, 1.0, 3), "  1.000     "},
      {G(6, 4, 1.0), "******"},
      {G(15, 7, 1.0, 2, 1), "   1.000000    "},
      {G(15, 7, 1e10, 2, 1), "  1.0000000E+10"},
      {G(15, 7, 0.099999999, 2, 1), "  0.1000000    "},
  };
  for (const Edit& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(IfortEdit, CharactersA) {
  // Short text is right-justified, while text too long for the field keeps its leftmost
  // characters.
  const Edit cases[] = {
      {A(5, "abc"), "  abc"},
      {A(2, "abc"), "ab"},
      {A(3, "abc"), "abc"},
      {A(2, ""), "  "},
  };
  for (const Edit& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(IfortChars, CopyComparePadding) {
  char buf[8];
  ifort::copy(buf, 6, "abc", 3);
  EXPECT_EQ(std::string(buf, 6), "abc   ");
  ifort::copy(buf, 2, "abc", 3);
  EXPECT_EQ(std::string(buf, 2), "ab");
  std::memcpy(buf, "abcdef", 6);
  // A plain forward byte loop would reread what it had just written and smear the first 'a' over
  // the buffer.
  ifort::copy(buf + 1, 5, buf, 5);  // overlapping
  EXPECT_EQ(std::string(buf, 6), "aabcde");

  struct Case {
    const char* a;
    size_t na;
    const char* b;
    size_t nb;
    int sign;
  };
  // The shorter operand compares as if padded with blanks, so "ab" is greater than "ab\t" because
  // a blank sorts above a tab. The 0xff case requires unsigned bytes; as a signed char it would
  // sort below the blank.
  const Case cases[] = {
      {"abc", 3, "abc  ", 5, 0}, {"abc  ", 5, "abc", 3, 0}, {"abc", 3, "abd", 3, -1}, {"ab", 2, "ab\t", 3, 1},
      {"", 0, "   ", 3, 0},      {"a\xff", 2, "a ", 2, 1},  {"ab", 2, "abc", 3, -1},
  };
  for (const Case& c : cases) {
    int r = ifort::compare(c.a, c.na, c.b, c.nb);
    // Reduces the result to -1, 0 or 1, since only its sign matters here.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
  }
  EXPECT_EQ(ifort::lenTrim("ab  ", 4), 2u);
  EXPECT_EQ(ifort::lenTrim("    ", 4), 0u);
  EXPECT_EQ(ifort::lenTrim(" a", 2), 2u);
}

TEST(IfortChars, ConcatAndIndex) {
  char buf[8];
  ifort::concat(buf, 8, "ab", 2, "cde", 3);
  EXPECT_EQ(std::string(buf, 8), "abcde   ");
  ifort::concat(buf, 3, "ab", 2, "cde", 3);
  EXPECT_EQ(std::string(buf, 3), "abc");
  std::memcpy(buf, "xy......", 8);
  ifort::concat(buf, 8, buf, 2, buf, 2);  // parts overlap the result
  EXPECT_EQ(std::string(buf, 8), "xyxy    ");
  const ifort::Chars parts[] = {{"A", 1}, {"", 0}, {"BC", 2}, {"D", 1}};
  ifort::concat(buf, 5, parts, 4);
  EXPECT_EQ(std::string(buf, 5), "ABCD ");

  struct Case {
    const char* s;
    const char* sub;
    bool back;
    size_t pos;
  };
  // Positions count from 1, and 0 means not found. An empty substring matches at 1 going forward
  // and at length + 1 going back, hence 4 for "abc". A backward search still returns where the
  // match starts: 2 for "aa" in "aaa".
  const Case cases[] = {
      {"hello world", "o", false, 5}, {"hello world", "o", true, 8}, {"abc", "", false, 1},
      {"abc", "", true, 4},           {"ab", "abc", false, 0},       {"aaa", "aa", false, 1},
      {"aaa", "aa", true, 2},         {"abc", "x", false, 0},        {"abc", "abc", true, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ifort::index(c.s, std::strlen(c.s), c.sub, std::strlen(c.sub), c.back), c.pos) << c.s << " / " << c.sub;
}

TEST(IfortRecord, FieldsInAFixedWidthBuffer) {
  char buf[21];
  // Guard byte just past the 20-column record; it must survive the field that does not fit.
  buf[20] = '#';
  ifort::Record r(buf, 20);
  // The widths add up to 2 + 4 + 2 + 6 + 5 = 19, leaving one column, so the two-column integer
  // below cannot fit.
  r.a("N=").i(4, 12).x(2).f(6, 2, 3.14159).a(5, "xy", 2);
  EXPECT_EQ(r.position(), 19u);
  EXPECT_FALSE(r.overflow());
  r.i(2, 5);  // does not fit: not written
  EXPECT_TRUE(r.overflow());
  EXPECT_EQ(r.position(), 19u);
  EXPECT_EQ(std::string(buf, 20), "N=  12    3.14   xy ");
  EXPECT_EQ(buf[20], '#');

  char small[6];
  ifort::Record s(small, 6);
  // The starred field still takes all six columns, so g finds none left and must leave the stars
  // intact.
  s.e(6, 2, 1.0).g(1, 1, 1.0);
  EXPECT_EQ(std::string(small, 6), "******");  // E6.2 of 1.0 needs 8 columns
  EXPECT_TRUE(s.overflow());
}

TEST(IfortList, ListDirectedRecords) {
  struct Case {
    std::string got;
    const char* want;
  };
  // A record opens with one blank, and adjacent strings join without a separator. An int takes 12
  // columns, so 3 ends in column 13. Floats match the G cases with w = 15, d = 7, e = 2, k = 1,
  // except that zero takes the exponent form here, whereas editG prints it fixed.
  const Case cases[] = {
      {(ifort::ListWriter() << "Invalid call to stub function: "
                            << "FOO"
                            << "( ) ")
           .str(),
       " Invalid call to stub function: FOO( ) "},
      {(ifort::ListWriter() << 3).str(), "            3"},
      {(ifort::ListWriter() << -3 << 7).str(), "           -3           7"},
      {(ifort::ListWriter() << 1.0f).str(), "    1.000000    "},
      {(ifort::ListWriter() << 0.0f).str(), "   0.0000000E+00"},
      {(ifort::ListWriter() << 1.0e10f).str(), "   1.0000000E+10"},
      {(ifort::ListWriter() << -0.25f).str(), "  -0.2500000    "},
      {(ifort::ListWriter() << 1.0).str(), "    1.00000000000000     "},
      {(ifort::ListWriter() << 0.0).str(), "   0.000000000000000E+000"},
      {(ifort::ListWriter() << "n =" << 5LL).str(), " n =                     5"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
