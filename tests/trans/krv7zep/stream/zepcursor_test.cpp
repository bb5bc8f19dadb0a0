// FEM read cursor: fixed-width fields, keywords and the pending MPC
// definition.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "trans/krv7zep/stream/zepcursor.h"

namespace {

// Writes small card files to disk and reads them back through CZepCursor, checking how a line is
// cut into fields and converted. Each test loads a line with nextCard, takes the 8-column lead
// field, then widens to 16 columns for the values. The helper's temporary ofstream is destroyed at
// the end of its statement, so the text is flushed and closed before a cursor opens the returned
// path.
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
  // Looking at the keyword must not advance the cursor: the first readField still returns the same
  // eight columns.
  EXPECT_EQ(c.keyword(), "GNODE   ");
  EXPECT_EQ(c.readField(), "GNODE   ");
  c.setFieldWidth(16);
  EXPECT_EQ(c.readField(), "     12.5       ");
  EXPECT_EQ(c.readField(), "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(c.readField(), "");
  // 8 + 16 + 16 = 40; the empty read past the end leaves the column there.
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
  // Starting at -1 shows that the zeros expected below were really stored by readReal.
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

TEST(ZepCursor, RealFieldsReadInPlaceAsReadRealReadsThem) {
  const std::string line = "GCOORD    1.00000000E+00 -2.50000000E-01\t7        1e3     ";
  std::string path = zcWrite("inplace.fem", line + "\n" + line + "\n");
  CZepCursor c(path.c_str(), 8);
  c.nextCard();
  RWCString lead;
  c.readString(lead);
  c.setWidth(16);
  float byReader[5];
  for (float& v : byReader) c.readReal(v);
  c.nextCard();
  c.setWidth(8);
  c.readString(lead);
  c.setWidth(16);
  // The third field is a tab, 7, blanks and the start of 1e3; conversion stops after the 7. The
  // fourth has only columns 56 to 58, both blank, so the column ends at 58, not at a multiple of
  // the width.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(c.readRealField(), byReader[i]) << i;
  EXPECT_EQ(byReader[0], 1.0f);
  EXPECT_EQ(byReader[1], -0.25f);
  EXPECT_EQ(byReader[2], 7.0f);
  EXPECT_EQ(byReader[3], 0.0f);  // the rest of the line is blank
  EXPECT_EQ(byReader[4], 0.0f);  // past the line
  EXPECT_EQ(c.column(), static_cast<int>(line.size()));
}

TEST(ZepCursor, ShortLineKeywordIsPaddedToEightColumns) {
  std::string path = zcWrite("short.fem", "IEND\n");
  CZepCursor c(path.c_str(), 8);
  c.nextCard();
  EXPECT_EQ(c.keyword(), "IEND    ");
}

}  // namespace
