// FEM read cursor: fixed-width fields, keywords and the pending MPC
// definition.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "trans/krv7zep/stream/zepcursor.h"

namespace {

std::string zcWrite(const std::string& name, const std::string& text) {
  const char* tmp = std::getenv("KRV_TEST_TMP");
  std::string dir = tmp ? tmp : "/tmp";
  mkdir(dir.c_str(), 0755);
  std::string path = dir + "/zepcursor_" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(ZepCursor, FieldsAreCutByWidthAndEmptyPastTheLine) {
  const std::string line = "GNODE   " + std::string("     12.5       ") + "ABCDEFGHIJKLMNOP";  // 40
  ASSERT_EQ(line.size(), 40u);
  std::string path = zcWrite("fields.fem", line + "\n");
  CZepCursor c(path.c_str(), 8);
  c.nextCard();
  EXPECT_EQ(c.keyword(), "GNODE   ");
  EXPECT_EQ(c.readField(), "GNODE   ");
  c.setFieldWidth(16);
  EXPECT_EQ(c.readField(), "     12.5       ");
  EXPECT_EQ(c.readField(), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(c.readField(), "");
  EXPECT_EQ(c.column(), 40);
}

TEST(ZepCursor, FrameworkReadersConvertFixedFields) {
  std::string path = zcWrite("readers.fem",
                             "GCOORD    1.00000000E+00 -2.50000000E+00                \n"
                             "        "
                             "             7.0\n");
  CZepCursor c(path.c_str(), 8);
  c.nextCard();
  RWCString lead;
  float a = -1, b = -1, blank = -1, past = -1;
  c.readString(lead);
  c.setWidth(16);
  c.readReal(a).readReal(b).readReal(blank).readReal(past);
  EXPECT_EQ(lead, "GCOORD  ");
  EXPECT_FLOAT_EQ(a, 1.0f);
  EXPECT_FLOAT_EQ(b, -2.5f);
  EXPECT_EQ(blank, 0.0f);  // 16 blanks
  EXPECT_EQ(past, 0.0f);   // missing field on a short line
  c.nextCard();
  c.setWidth(8);
  c.readString(lead);
  EXPECT_EQ(lead, "        ");
  int i = 0;
  c.setWidth(16);
  c.readInt(i);
  EXPECT_EQ(i, 7);
}

TEST(ZepCursor, ShortLineKeywordIsPaddedToEightColumns) {
  std::string path = zcWrite("short.fem", "IEND\n");
  CZepCursor c(path.c_str(), 8);
  c.nextCard();
  EXPECT_EQ(c.keyword(), "IEND    ");
}

TEST(ZepCursor, MpcDefinitionHandsOutTermsInOrder) {
  CZepCursor c(zcWrite("mpc.fem", "").c_str(), 8);
  int h1 = -1, h2 = -1, idx = -1, h4 = -1, h5 = -1;
  EXPECT_FALSE(c.mpcHeader(h1, h2, idx, h4, h5));  // before any TEXT card

  c.beginMpcDefinition(7, 2, 3, 4, 5);
  c.addMpcTerm(1, 10, 20);
  c.addMpcTerm(2, 11, 21);
  c.addMpcTerm(3, 12, 22);
  c.addMpcTerm(4, 13, 23);  // beyond the declared number: dropped
  c.rewindMpcTerms();

  int a = 0, b = 0, t = 0;
  for (int n = 1; n <= 3; ++n) {
    ASSERT_TRUE(c.mpcHeader(h1, h2, idx, h4, h5));
    EXPECT_EQ(h1, 7);
    EXPECT_EQ(h2, 2);
    EXPECT_EQ(idx, n);
    EXPECT_EQ(h4, 4);
    EXPECT_EQ(h5, 5);
    c.nextMpcTerm(a, b, t);
    EXPECT_EQ(a, n);
    EXPECT_EQ(b, 9 + n);
    EXPECT_EQ(t, 19 + n);
  }
  EXPECT_FALSE(c.mpcHeader(h1, h2, idx, h4, h5));
  c.nextMpcTerm(a, b, t);  // nothing left: outputs unchanged
  EXPECT_EQ(a, 3);
}

TEST(ZepCursor, MpcDefinitionWithoutTermsAnswersFalse) {
  CZepCursor c(zcWrite("mpc0.fem", "").c_str(), 8);
  c.beginMpcDefinition(1, 1, 3, 0, 1);
  c.beginMpcDefinition(1, 1, 0, 0, 1);
  int h1, h2, idx, h4, h5;
  EXPECT_FALSE(c.mpcHeader(h1, h2, idx, h4, h5));
}

TEST(ZepCursor, ResizeKeepsEarlierTermsAndZeroesNewOnes) {
  CZepCursor c(zcWrite("mpc2.fem", "").c_str(), 8);
  c.beginMpcDefinition(1, 1, 1, 0, 1);
  c.addMpcTerm(5, 6, 7);
  c.beginMpcDefinition(1, 1, 2, 0, 1);
  int a = -1, b = -1, t = -1;
  c.nextMpcTerm(a, b, t);
  EXPECT_EQ(a, 5);
  c.nextMpcTerm(a, b, t);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(t, 0);
}

}  // namespace
