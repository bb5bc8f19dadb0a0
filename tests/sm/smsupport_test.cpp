// Support routines: user-interface command lines with back-quoted values,
// I/O error texts, 3-vectors and sorting.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/misc/smsupport.h"
#include "sm/misc/smutil.h"
#include "sm/symfunc/smsymtab.h"
#include "tests/sm/smtestrun.h"
#include "utilities/sys/app.h"

namespace {

// Runs script lines and calls support routines directly, comparing what they give with fixed
// results. A line starting with "!" goes through SmExecString, which hands the expanded text to
// the installed hook, smUiCapture, and that appends it to the vector smUiCommands points at. The
// pointer must therefore be set before the hook goes in and stay set until the old hook is back.
std::vector<std::string>* smUiCommands = nullptr;
void smUiCapture(const char* command) { smUiCommands->push_back(command); }

TEST(SmUiLine, CommandsCarryTheValuesOfTheirBackQuotes) {
  SmInit();
  // The second row declares k as a global, so k is removed before the table and after each row.
  SmSymbDeleteGlobal("k");
  const struct {
    const char* text;
    std::vector<std::string> commands;
  } cases[] = {
      {"!plain command", {"plain command"}},
      {"INTEGER k = 5\n!set `k + 1` end", {"set 6 end"}},
      {"!`'x' // 'y'`", {"xy"}},
      {"!a``b", {"a`b"}},
      {"FUNCTION uicall(n)\nINTEGER n\n!value `n * 2`\nEND FUNCTION\nuicall(4)", {"value 8"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> commands;
    smUiCommands = &commands;
    SmUiCommandHook old = SmSetUiCommandHook(smUiCapture);
    SmExecString(c.text, nullptr);
    SmSetUiCommandHook(old);
    smUiCommands = nullptr;
    EXPECT_EQ(commands, c.commands) << c.text;
    SmSymbDeleteGlobal("k");
  }
  SmMsgLastClear();
  // The back-quote is never closed, which gives 7000083. The last code was cleared just before, so
  // it can only come from this line; SmAbortEnd then ends the abort.
  SmExecString("!open `1 + 1", nullptr);
  EXPECT_EQ(SmMsgLastCode(), 7000083);
  SmAbortEnd();
}

TEST(SmSupport, EditionTextIsTheProductTextOfTheEdition) {
  const int preRelease = AppGetPreRelease();
  // The expected text is the one for pre-release 0; the former setting is put back at the end.
  AppSetPreRelease(0);
  EXPECT_STREQ(SmAppEditionText(), "Korvin 2008r2");
  // The script built-in answers the same text of the edition's row.
  const std::vector<std::string> lines = smtest::Run("write_line(sys_product())\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], SmAppEditionText());
  AppSetPreRelease(preRelease);
}

TEST(SmSupport, IoErrorTexts) {
  char text[64];
  SmIoErrorText(19, text, sizeof text);
  EXPECT_STREQ(text, "Device does not exist");
  // Code 3 has no text of its own here, so the number itself is written out.
  SmIoErrorText(3, text, sizeof text);
  EXPECT_STREQ(text, "Error code 3");
}

TEST(SmSupport, VectorsAndAngles) {
  const double zero[3] = {0, 0, 0}, x[3] = {1, 0, 0}, minusX[3] = {-1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
  double u[3] = {9, 9, 9}, angle = -1;
  // A vector of no length has no direction: the call still succeeds and the nines in u are
  // replaced by zeros.
  EXPECT_EQ(MathVecUnitDbl(zero, u), 0);
  EXPECT_EQ(u[0] + u[1] + u[2], 0.0);
  EXPECT_EQ(MathVecAngleAboutDbl(x, x, z, &angle), MATH_STS_ZERO_ANGLE);
  EXPECT_EQ(angle, 0.0);
  EXPECT_EQ(MathVecAngleAboutDbl(x, minusX, y, &angle), 0);
  EXPECT_NEAR(angle, M_PI, 1e-12);
  EXPECT_EQ(MathVecAngleAboutDbl(x, y, z, &angle), 0);
  EXPECT_NEAR(angle, M_PI / 2, 1e-12);
  // From y to x about z is three quarters of a turn, given as 1.5 pi and not as -pi/2.
  EXPECT_EQ(MathVecAngleAboutDbl(y, x, z, &angle), 0);
  EXPECT_NEAR(angle, 1.5 * M_PI, 1e-12);
  EXPECT_EQ(MathVecCrossDbl(x, nullptr, u), MATH_STS_NULL_ARGUMENT);
  double area = 0;
  const double p[3] = {0, 0, 0}, q[3] = {2, 0, 0}, r[3] = {0, 3, 0};
  // The sides (2,0,0) and (0,3,0) have the cross product (0,0,6); half its length is 3.
  EXPECT_EQ(MathTriAreaDbl(p, q, r, &area), 0);
  EXPECT_DOUBLE_EQ(area, 3.0);
}

TEST(SmSupport, SortOnlyWhenNeeded) {
  int sorted[4] = {1, 2, 2, 5};
  SortIntIfNeeded(4, sorted);
  EXPECT_EQ(std::vector<int>(sorted, sorted + 4), (std::vector<int>{1, 2, 2, 5}));
  int mixed[4] = {3, 1, 4, 1};
  SortIntIfNeeded(4, mixed);
  EXPECT_EQ(std::vector<int>(mixed, mixed + 4), (std::vector<int>{1, 1, 3, 4}));
}

}  // namespace
