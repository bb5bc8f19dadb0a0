// Elements of two subscripts whose first is a variable plus or minus a
// constant (g(i - 1, j), g(i + 2, j)), read, assigned and added to on the
// register tier, against sums worked here over the same sweeps and against
// the general path; a sweep whose offset leaves the bounds gives the
// general path's message and value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "sm/execute/smexepureplan.h"
#include "sm/symfunc/smfunctab.h"
#include "tests/sm/smrunboth.h"

namespace {

// The elements of the function's register form read with a constant
// added to their first subscript.
int smOffsetElements(const char* name) {
  const SmPurePlan* plan = smPurePlanOf(SmFuncFind(name));
  int n = 0;
  if (plan)
    for (const SmPureElement& e : plan->elements) n += e.offset != 0 ? 1 : 0;
  return n;
}

std::string smOffsetTerm(const char* variable, int offset) {
  if (offset == 0) return variable;
  return std::string(variable) + (offset < 0 ? " - " : " + ") + std::to_string(offset < 0 ? -offset : offset);
}

class SmExePureOffset : public SmBothTest {};

TEST_F(SmExePureOffset, OffsetRowsReadAndWriteTheElementsWorkedByHand) {
  constexpr int rows = 7, columns = 5;
  int compared = 0, outside = 0;
  for (std::uint32_t seed : {3u, 977u, 40503u, 1234567u}) {
    SmBothRandom random(seed);
    for (int c = 0; c < 8; ++c) {
      const int a = random.between(-2, 2), b = random.between(-2, 2), add = random.between(1, 9);
      // The rows every offset keeps in the bounds, one row past them in
      // the last case of a seed.
      int first = 1 + std::max({0, -a, -b}), last = rows - std::max({0, a, b});
      const bool beyond = c == 7;
      if (beyond) ++last;
      const std::string script =
          "FUNCTION smoff_f(s)\nINTEGER s, i, j, k = 0, g(" + std::to_string(rows) + ", " + std::to_string(columns) +
          ")\nFOR (i = 1 TO " + std::to_string(rows) + ")\n  FOR (j = 1 TO " + std::to_string(columns) +
          ")\n    g(i, j) = i * 10 + j\n  END FOR\nEND FOR\nFOR (i = " + std::to_string(first) + " TO " +
          std::to_string(last) + ")\n  FOR (j = 1 TO " + std::to_string(columns) + ")\n    k = k + g(" +
          smOffsetTerm("i", a) + ", j) * 3 + g(" + smOffsetTerm("i", b) + ", j)\n    g(" + smOffsetTerm("i", b) +
          ", j) = g(" + smOffsetTerm("i", a) + ", j) + s\n    g(" + smOffsetTerm("i", a) +
          ", j) += " + std::to_string(add) + "\n  END FOR\nEND FOR\nRETURN k * 1000 + g(" +
          std::to_string(rows / 2 + 1) + ", 2)\nEND FUNCTION\n";
      SmFuncClear(nullptr);
      const int errors = SmGetErrCounts(0);
      SmExecString(script.c_str(), nullptr);
      ASSERT_EQ(SmGetErrCounts(0), errors) << script;
      ASSERT_TRUE(qualifies("smoff_f")) << script;
      EXPECT_EQ(smOffsetElements("smoff_f") > 0, a != 0 || b != 0) << script;
      const SmBothRun fast = smBothRun("smoff_f(4)");
      smBothExpectSame(fast, smBothGeneral("smoff_f(4)"), script);
      ++compared;
      if (beyond) {
        EXPECT_GT(fast.errors, 0) << script;
        ++outside;
        continue;
      }
      // The same sweeps worked here.
      std::int64_t g[rows + 1][columns + 1] = {};
      for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= columns; ++j) g[i][j] = i * 10 + j;
      std::int64_t k = 0;
      for (int i = first; i <= last; ++i) {
        for (int j = 1; j <= columns; ++j) {
          k += g[i + a][j] * 3 + g[i + b][j];
          g[i + b][j] = g[i + a][j] + 4;
          g[i + a][j] += add;
        }
      }
      ASSERT_EQ(fast.type, SM_TYPE_INTEGER) << script;
      EXPECT_EQ(fast.errors, 0) << script;
      EXPECT_EQ(fast.i, static_cast<std::int32_t>(k * 1000 + g[rows / 2 + 1][2])) << script;
    }
  }
  EXPECT_EQ(compared, 32);
  EXPECT_EQ(outside, 4);
}

}  // namespace
