#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utilities/strings/strutil.h"

namespace wrap_test {

std::vector<std::string> out;
void Keep(const char* line) { out.emplace_back(line); }

TEST(UtlWriteWrapped80, LinesOfEightyWithThePrefix) {
  const std::string word10 = "abcdefghi ";  // nine letters and a blank
  std::string seventy;
  for (int i = 0; i < 7; ++i) seventy += word10;
  struct Case {
    const char* name;
    const char* prefix;
    std::string text;
    std::vector<std::string> expected;
  } cases[] = {
      {"short", "> ", "hello world", {"> hello world"}},
      {"empty", "# ", "", {"# "}},
      {"null prefix", nullptr, "x", {"x"}},
      {"exactly eighty", "", std::string(80, 'a'), {std::string(80, 'a')}},
      {"break at the last blank", "  ", seventy + "abcdefghi jk", {}},
      {"long word is cut", "> ", std::string(100, 'w'), {"> " + std::string(78, 'w'), "> " + std::string(22, 'w')}},
      {"line feeds end lines", "- ", "one\ntwo", {"- one", "- two"}},
      {"blanks at a break are dropped", "", std::string(79, 'a') + "   b", {std::string(79, 'a'), "b"}},
  };
  // The break case: 70 characters and "abcdefghi" fill 80 with a two-character prefix only up to
  // 78, so the line ends after the seventh word.
  cases[4].expected = {"  " + seventy.substr(0, 69), "  abcdefghi jk"};
  for (const Case& c : cases) {
    out.clear();
    UtlWriteWrapped80(c.prefix, c.text.c_str(), Keep);
    EXPECT_EQ(out, c.expected) << c.name;
    for (const std::string& l : out) EXPECT_LE(l.size(), 80u) << c.name;
  }
}

}  // namespace wrap_test
