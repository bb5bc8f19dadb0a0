// Client-data strings in the padded layout: fixed-width blank-padded fields.
#include <gtest/gtest.h>

#include <string>

#include "db/results/userdata/dbclientdata.h"
#include "tests/db/fa/lc/lctest.h"

namespace {

using ClientDataPaddedTest = lctest::LcDbTest;

TEST_F(ClientDataPaddedTest, FieldsLoseTheirBlanksAndComeBackPadded) {
  const std::string padded = "AB        CD        ";
  const int ints[2] = {4, 5};
  int id = 0, label = 0;
  ASSERT_EQ(DbCreateClientDataPadded(&id, &label, 3, 0, 2, 0, 2, 10, nullptr, ints, nullptr, padded.c_str()), 0);
  // The plain reader gets the two-letter strings.
  char first[11] = "xxxxxxxxxx", second[11] = "xxxxxxxxxx";
  char* strings[2] = {first, second};
  int gotInts[2] = {};
  ASSERT_EQ(DbGetAllClientData(id, 0, 2, 0, 2, 10, nullptr, gotInts, nullptr, strings), 0);
  EXPECT_STREQ(first, "AB");
  EXPECT_STREQ(second, "CD");
  EXPECT_EQ(gotInts[1], 5);
  // The padded reader gives the same 20 characters and a terminating zero.
  std::string out(21, 'x');
  ASSERT_EQ(DbGetAllClientDataPadded(id, 0, 0, 0, 2, 10, nullptr, nullptr, nullptr, out.data()), 0);
  EXPECT_EQ(out, padded + std::string(1, '\0'));
  // A field longer than the width is cut.
  int id2 = 0, label2 = 0;
  const char* longText[1] = {"ABCDEFGHIJKLMNOP"};
  ASSERT_EQ(DbCreateClientData(&id2, &label2, 3, 0, 0, 0, 1, 16, nullptr, nullptr, nullptr, longText), 0);
  std::string cut(5, 'x');
  ASSERT_EQ(DbGetAllClientDataPadded(id2, 0, 0, 0, 1, 4, nullptr, nullptr, nullptr, cut.data()), 0);
  EXPECT_EQ(cut, std::string("ABCD") + std::string(1, '\0'));
  // A record that does not exist.
  EXPECT_EQ(DbGetAllClientDataPadded(999, 0, 0, 0, 1, 4, nullptr, nullptr, nullptr, cut.data()), 13000201);
}

}  // namespace
