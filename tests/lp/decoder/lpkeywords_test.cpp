// Keyword tables: both directions, accepted variants and sparse rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "lp/decoder/lpkeywords.h"

namespace {

// The row selects the keyword table, and the same text can mean different things in different
// rows: "Co" is code 2 in row 1 and code 4 in row 4.
struct KeywordCase {
  const char* text;
  int row;
  int code;
};

// Code 0 stands for an unknown text, an empty text or a row outside 1 to 14, while -1 is a real
// code of row 7. "Nodes" gives 0, so a keyword with extra letters is not accepted.
TEST(LpKeywords, CodesOfTexts) {
  const KeywordCase cases[] = {
      {"frame", 3, 11},
      {"FRAME", 3, 11},
      {"Frame", 3, 11},
      {"Co", 1, 2},
      {"Co", 4, 4},
      {"Evaluate", 1, 1},
      {"eval", 1, 1},
      {"PlaneVector", 2, 19},
      {"VectorPlane", 2, 20},
      {"2ptoncrv", 2, 17},
      {"Pt", 3, 1},
      {"Hpat", 3, 8},
      {"AxisImmediate", 3, 15},
      {"FiniteElement", 4, 2},
      {"nde", 4, 1},
      {"Through", 5, 2},
      {"~", 5, 11},
      {"#", 5, 1},
      {"Lbl", 6, 2},
      {"GeoDefinition", 6, 3},
      {"ParseSubclassTopologicalContext", 6, 26},
      {"u", 6, 28},
      {"V", 6, 29},
      {"Si", 6, 41},
      {"VectorList", 6, 46},
      {"Cylinder", 7, 1014},
      {"Sphere", 7, 1032},
      {"Cone", 7, 1015},
      {"MDC_Parent_Surface", 7, 1035},
      {"MdcParentSurface", 7, 0},
      {"MDC_Surface", 7, 1010},
      {"MDC_V9Curve", 7, 118},
      {"MDC_V9Surface", 7, 1029},
      {"MDC_Curve", 7, 112},
      {"UnknownGeometryType", 7, -1},
      {"PlaneProjectCurve", 7, 0},
      {"Tank", 7, 0},
      {"ParameterizedBrep", 7, 2014},
      {"gf", 8, 2},
      {"KORVIN", 9, 52054},
      {"Parasolid", 9, 101867},
      {"pro/engineer", 9, 22058},
      {"Euclid-IS", 9, 32465},
      {"Delete", 10, 4},
      {"material", 11, 6},
      {"GE3DC", 12, 20},
      {"hex", 12, 23},
      {"x", 13, 1},
      {"ZN", 13, 6},
      {"Spotweld", 14, 3},
      {"frame", 0, 0},
      {"frame", 15, 0},
      {"", 3, 0},
      {"Nodes", 4, 0},
  };
  for (const KeywordCase& c : cases) EXPECT_EQ(LpKeywordCode(c.text, c.row), c.code) << c.text << " in row " << c.row;
}

TEST(LpKeywords, TextsOfCodes) {
  // Code 19 can be read from the text "PlaneVector" in row 2 but has no text of its own, so the
  // two directions do not cover the same codes.
  EXPECT_EQ(LpKeywordText(19, 2), nullptr);
  EXPECT_STREQ(LpKeywordText(18, 2), "3PointPlane");
  // This pair does not round trip: the text of 1047 is "Cylinder", but that text reads back as
  // 1014.
  EXPECT_STREQ(LpKeywordText(1047, 7), "Cylinder");
  EXPECT_STREQ(LpKeywordText(1035, 7), "MdcParentSurface");
  EXPECT_STREQ(LpKeywordText(-1, 9), "UnknownCompanyOfOrigin");
  EXPECT_EQ(LpKeywordText(0, 3), nullptr);
  EXPECT_EQ(LpKeywordText(17, 3), nullptr);
  EXPECT_STREQ(LpKeywordText(16, 3), "Plane");
  EXPECT_STREQ(LpKeywordText(31, 6), "Value");
  EXPECT_STREQ(LpKeywordText(11, 5), "~");
  EXPECT_EQ(LpKeywordText(1, 0), nullptr);
  EXPECT_EQ(LpKeywordText(1, 15), nullptr);
  EXPECT_EQ(LpKeywordText(4, 7), nullptr);
}

// Every canonical text of a dense row maps back to its own code.
TEST(LpKeywords, CanonicalTextsRoundTrip) {
  // The number of codes in each row, starting with row 1. Rows 7 and 9 have 0 and so are left out,
  // because their codes are sparse and cannot be counted up from 1.
  const int sizes[] = {2, 18, 16, 4, 11, 46, 0, 3, 0, 4, 6, 23, 6, 3};
  for (int row = 1; row <= 14; ++row) {
    for (int code = 1; code <= sizes[row - 1]; ++code) {
      const char* text = LpKeywordText(code, row);
      // Must stop the test on null, since the next lines build a std::string from the pointer.
      ASSERT_NE(text, nullptr) << row << "/" << code;
      EXPECT_EQ(LpKeywordCode(text, row), code) << text;
      std::string lower(text);
      // The cast to unsigned char is needed because std::tolower is undefined for negative values
      // other than EOF.
      for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_EQ(LpKeywordCode(lower.c_str(), row), code) << lower;
    }
  }
}

// The sign runs opposite to strcmp: "A" against "b" is positive. Code that sorts or searches with
// this comparison has to follow that order.
TEST(LpKeywords, CompareUpperCasesLettersOnly) {
  EXPECT_EQ(LpKeywordCompare("node", "NODE"), 0);
  EXPECT_GT(LpKeywordCompare("A", "b"), 0);
  EXPECT_LT(LpKeywordCompare("b", "A"), 0);
  EXPECT_EQ(LpKeywordCompare("_", "_"), 0);
  EXPECT_NE(LpKeywordCompare("a_", "A-"), 0);
}

}  // namespace
