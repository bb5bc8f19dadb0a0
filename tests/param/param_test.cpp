// Parameters replaced in expression texts and their references in fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "param/eval/paramexpand.h"
#include "param/util/paramrefs.h"
#include "tests/db/fa/field/fieldtest.h"

namespace {

// Checks how parameter names in expression texts are found and replaced by values, first with
// names and values passed in, then with parameters stored in the database. Substitution works on
// whole tokens and respects case, and a token that starts with a quote is a spatial variable that
// stays as it is. Further tests count references in field texts and read tokens one at a time. The
// database tests create parameters and fields first, because expansion and counting use what is
// stored at the time of the call.
TEST(ParamSubstitute, Cases) {
  char a[] = "L", w[] = "W", big[] = "1.5E3";
  // The third name looks like a number. A count of 2 hides it and a count of 3 offers it, which
  // shows that number tokens can be replaced like any other.
  char* names[3] = {a, w, big};
  const float values[3] = {2, 0.5f, 7};
  struct Case {
    const char* text;
    int count;
    const char* out;
    int tokens, replaced;
  } cases[] = {
      {"L*'X+W", 2, "2*'X+0.5", 3, 2}, {"l*'X+w", 2, "l*'X+w", 3, 0},         {"1.5E3+L", 2, "1.5E3+2", 2, 1},
      {"1.5E3+L", 3, "7+2", 2, 2},     {"(LW + L_1)", 2, "(LW + L_1)", 2, 0}, {"", 2, "", 0, 0},
      {"'' + 'L", 2, "'' + 'L", 1, 0},
  };
  for (const Case& c : cases) {
    char out[64];
    int tokens = -1, replaced = -1;
    // In L*'X+W the tokens are L, 'X and W, and two of them are replaced. LW and L_1 are tokens of
    // their own, so the L inside them is left alone.
    EXPECT_EQ(ParamSubstitute(c.text, c.count, names, values, out, sizeof out, &tokens, &replaced), 0);
    EXPECT_STREQ(out, c.out) << c.text;
    EXPECT_EQ(tokens, c.tokens) << c.text;
    EXPECT_EQ(replaced, c.replaced) << c.text;
  }
  // Room for four characters and the terminator: the part that fits is kept and terminated, and
  // the status tells that it was cut.
  char small[5];
  int tokens = 0, replaced = 0;
  EXPECT_EQ(ParamSubstitute("L*'X+W", 2, names, values, small, sizeof small, &tokens, &replaced), PARAM_STS_TOO_LONG);
  EXPECT_STREQ(small, "2*'X");
}

class ParamDbTest : public fieldtest::FieldSession {
 protected:
  void addParam(int id, const char* label, double value) {
    KdbRef<Param> p;
    ASSERT_TRUE(Param::insert(p, id).isOk());
    ASSERT_TRUE(p->set_label(label).isOk());
    ASSERT_TRUE(p->set_defaultValue(value).isOk());
    ASSERT_TRUE(p.update().isOk());
  }
  int function(const char* name, const char* text) {
    int id = 0;
    // The length of the text is passed beside it, so the two have to agree.
    EXPECT_EQ(DbFCreateField(&id, name, 0, 0, 0, 0, 1, 0, -1, DB_FIELD_DEFN_FUNCTION, 1, 1, 0, 0,
                             static_cast<int>(std::strlen(text)), 0, 0, text, "", "", 0, 0, 0, 0, nullptr, nullptr,
                             nullptr, nullptr),
              0);
    return id;
  }
};

TEST_F(ParamDbTest, ExpandWithAndWithoutParameters) {
  char out[64];
  testing::internal::CaptureStdout();
  EXPECT_EQ(ParamExpandString("L*'X+W", out, sizeof out), 0);
  EXPECT_STREQ(out, "L*'X+W");
  int tokens = -1, replaced = -1;
  const int id = function("f", "L*'X");
  EXPECT_EQ(ParamCheckRefsFields(0, nullptr, 1, &id, &tokens, &replaced), 0);
  // The output of both calls is captured together, and the notice must appear exactly once.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "No parameters defined.\n");
  addParam(4, "W", 0.5);
  addParam(9, "L", 2);
  EXPECT_EQ(ParamExpandString("L*'X+W", out, sizeof out), 0);
  EXPECT_STREQ(out, "2*'X+0.5");
  int count = 0;
  char** names = nullptr;
  float* values = nullptr;
  ASSERT_EQ(ParamCurrentGet(&count, &names, &values), 0);
  ASSERT_EQ(count, 2);
  // W has id 4 and L has id 9, so W comes first although the text uses L first.
  EXPECT_STREQ(names[0], "W");
  EXPECT_FLOAT_EQ(values[1], 2.0f);
  char blank[12];
  // Six characters go in and twelve come out: the result is padded with blanks and carries no
  // terminator.
  EXPECT_EQ(PARAM_EXPAND_STRING("L+1   ", blank, 6, 12), 0);
  EXPECT_EQ(std::string(blank, 12), "2+1         ");
  // Of a text of 300 characters only the first 256 are expanded: 255 blanks
  // and L give 255 blanks and 2; the +W behind them is dropped.
  const std::string longText = std::string(255, ' ') + "L+W" + std::string(42, ' ');
  // Filled with question marks so that a position left unwritten would show.
  std::string wide(300, '?');
  EXPECT_EQ(PARAM_EXPAND_STRING(longText.c_str(), wide.data(), 300, 300), 0);
  EXPECT_EQ(wide, std::string(255, ' ') + "2" + std::string(44, ' '));
}

TEST_F(ParamDbTest, ReferencesInFieldTexts) {
  const int f = function("spatial", "'X*'x+'Q");
  int refs = -1;
  EXPECT_EQ(ParamCheckFieldRefs(1, f, &refs), 0);
  // The text has three quoted tokens, but the count is 2.
  EXPECT_EQ(refs, 2);
  // An unsupported kind of reference returns -1.
  EXPECT_EQ(ParamCheckFieldRefs(3, f, &refs), -1);
  addParam(1, "B", 1);
  addParam(2, "A", 2);
  const int g = function("ab", "A+B");
  EXPECT_EQ(ParamCheckFieldRefs(2, g, &refs), 0);
  EXPECT_EQ(refs, 2);
  char name[32] = "unchanged";
  EXPECT_EQ(GetFirstFieldParam(g, name), 0);
  // First means first in the text: B was added before A and has the lower id.
  EXPECT_STREQ(name, "A");
  int table = 0;
  const float x[2] = {0, 1}, v[2] = {0, 1};
  ASSERT_EQ(DbFCreateField(&table, "tab", 0, 0, 0, 0, 1, 0, -1, DB_FIELD_DEFN_TABLE, 1, 1, 0, 0, 0, 0, 0, "", "", "", 0,
                           2, 0, 0, x, nullptr, nullptr, v),
            0);
  std::strcpy(name, "unchanged");
  // A table field has no expression to search. The call still returns 0 and the name is not
  // touched, so a caller has to preset it.
  EXPECT_EQ(GetFirstFieldParam(table, name), 0);
  EXPECT_STREQ(name, "unchanged");
}

// The reader keeps the text and its position between calls: Start sets them, and Next hands out
// one token until it returns -1. Operators and brackets separate tokens, while function names and
// whole numbers with exponents count as tokens.
TEST(ParamTokenReader, TokensInOrder) {
  ASSERT_EQ(ParamGetFromFieldStart("sin('X)*L_2 + 1.5e3"), 0);
  char token[32];
  std::string seen;
  while (ParamGetFromFieldNext(token) == 0) seen += std::string(token) + "|";
  EXPECT_EQ(seen, "sin|'X|L_2|1.5e3|");
  // After the end, further calls keep returning -1.
  EXPECT_EQ(ParamGetFromFieldNext(token), -1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(ParamGetFromFieldStart(""), -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("KVS Function is Blank"), std::string::npos);
}

}  // namespace
