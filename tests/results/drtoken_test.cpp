// Field splitting with and without collapsing, and continuation of a split.
#include <gtest/gtest.h>

#include <string>

#include "results/DataRegister/drtoken.h"

namespace {

// Fields count from 0. With collapse set, the two delimiters in "a;;b" act as one and field 1 is
// "b"; without it, field 1 is the empty text between them. The room includes the terminator, so 4
// cuts "abcdef" to "abc".
TEST(DrGetNthToken, FieldsOfATable) {
  struct Case {
    const char* text;
    char delimiter;
    int n, collapse, room;
    int found;
    const char* field;
  } cases[] = {
      {"a;;b", ';', 1, 1, 256, 1, "b"},         {"a;;b", ';', 1, 0, 256, 1, ""},
      {"a;;b", ';', 2, 0, 256, 1, "b"},         {"a;;b", ';', 3, 0, 256, 0, ""},
      {";;x", ';', 0, 1, 256, 1, "x"},          {" one ; two ", ';', 1, 0, 256, 1, "two"},
      {"  one  two", ' ', 1, 1, 256, 1, "two"}, {"one  two", ' ', 1, 0, 256, 1, ""},
      {"abcdef;g", ';', 0, 0, 4, 1, "abc"},     {"", ';', 0, 0, 256, 0, ""},
      {"a;b;", ';', 2, 0, 256, 1, ""},          {"a;b;;", ';', 2, 1, 256, 0, ""},
  };
  for (const Case& c : cases) {
    // The "junk" filling shows that a field that is not found is overwritten with an empty string.
    char field[256] = "junk";
    EXPECT_EQ(DrGetNthToken(c.text, c.delimiter, c.n, c.collapse, c.room, field), c.found)
        << c.text << " " << c.n << " " << c.collapse;
    EXPECT_STREQ(field, c.field) << c.text << " " << c.n;
  }
}

TEST(DrGetNthToken, ContinuesFromTheLastFieldAndRestartsForAnEarlierOne) {
  char field[32];
  // This call supplies the text that the null calls below go on splitting, so it must come first.
  ASSERT_EQ(DrGetNthToken("p,q,r,s", ',', 1, 0, 32, field), 1);
  EXPECT_STREQ(field, "q");
  struct Step {
    int n, found;
    const char* field;
  } steps[] = {{2, 1, "r"}, {3, 1, "s"}, {4, 0, ""}, {0, 1, "p"}, {3, 1, "s"}, {1, 1, "q"}};
  for (const Step& s : steps) {
    // Field 4 lies past the end and returns 0, yet the next step still finds field 0, so a miss
    // does not lose the text.
    EXPECT_EQ(DrGetNthToken(nullptr, ',', s.n, 0, 32, field), s.found) << s.n;
    EXPECT_STREQ(field, s.field) << s.n;
  }
}

}  // namespace
