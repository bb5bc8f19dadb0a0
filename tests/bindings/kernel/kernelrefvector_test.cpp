// The vector-text shim hands the text on blank-filled with its length and
// gives what the parser gives on that text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/kernel/kernelref.h"
#include "loadsbcs/util/LbcVectorText.h"
#include "lp/eval/lphandle.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "utilities/sys/applist.h"

namespace {

class KernelRefVectorText : public lbctest::LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    LpRegisterAppListServices();
  }
  void TearDown() override {
    AppSetListServices(nullptr);
    LpHandleTableClear();
    LbcDbTest::TearDown();
  }
};

TEST_F(KernelRefVectorText, ComponentsAsTheParserReadsThem) {
  struct Case {
    const char* text;
    int status;
    std::vector<float> reals;
    std::vector<int> flags;
  } cases[] = {
      {"<1 2 3>", 0, {1, 2, 3}, {0, 0, 0}},
      {"1.5,,3", 0, {1.5f, 0, 3}, {0, -1, 0}},
      // An empty text is one blank: no component.
      {"", 0, {0, 0, 0}, {-1, -1, -1}},
      // A fourth component: the outputs keep their starting values.
      {"1 2 3 4", LBC_STS_NOT_A_VECTOR, {0, 0, 0}, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    int fields[3] = {9, 9, 9}, flags[3] = {9, 9, 9};
    float reals[3] = {9, 9, 9};
    EXPECT_EQ(lbc_parse_vector_text(c.text, fields, flags, reals), c.status) << c.text;
    EXPECT_EQ(std::vector<float>(reals, reals + 3), c.reals) << c.text;
    EXPECT_EQ(std::vector<int>(flags, flags + 3), c.flags) << c.text;
    EXPECT_EQ(std::vector<int>(fields, fields + 3), (std::vector<int>{0, 0, 0})) << c.text;

    // The parser on the blank-filled text of the same length.
    const std::string blankFilled = *c.text ? c.text : " ";
    int fields2[3] = {9, 9, 9}, flags2[3] = {9, 9, 9};
    float reals2[3] = {9, 9, 9};
    EXPECT_EQ(LbcParseVectorText(blankFilled.c_str(), static_cast<int>(blankFilled.size()), fields2, flags2, reals2),
              c.status)
        << c.text;
    EXPECT_EQ(std::vector<float>(reals2, reals2 + 3), c.reals) << c.text;
  }
}

}  // namespace
