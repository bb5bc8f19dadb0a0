// The class of the script function that called a built-in, and the dump
// placeholders written to a named file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "sm/execute/smexe.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/misc/smbltsysfn.h"
#include "sm/symfunc/smfunctab.h"

namespace {

// One entry per probe call, in call order, so the test can compare the whole sequence at the end.
std::vector<std::string> smClassSeen;
// The size the probe passes on; it must not exceed the probe's 64-byte buffer.
int smClassSize = 64;

void smClassProbe(int, SmValue*, SmValue*) {
  char buffer[64];
  // The fill holds no terminator, so an empty or cut name seen later must have been written by
  // SmCurrentClassName itself.
  std::memset(buffer, 'x', sizeof buffer);
  SmCurrentClassName(smClassSize, buffer);
  smClassSeen.emplace_back(buffer);
}

TEST(SmCurrentClass, NamesTheClassOfTheCallingFunction) {
  SmInit();
  SmFuncClear(nullptr);
  SmBltRegister("class_probe", smClassProbe);
  smClassSeen.clear();
  SmExecString(
      "CLASS Shape_Two\n"
      "FUNCTION area()\n"
      "  class_probe()\n"
      "END FUNCTION\n"
      "END CLASS\n"
      "FUNCTION plain()\n"
      "  class_probe()\n"
      "END FUNCTION\n",
      nullptr);
  SmExecString("shape_two.area()\nplain()\nclass_probe()\n", nullptr);
  // Four bytes leave room for three characters and the terminator, so "shape_two" is cut to "sha".
  smClassSize = 4;
  SmExecString("shape_two.area()\n", nullptr);
  smClassSize = 64;
  // In order: the method, the plain function, the call from host text outside any function, and
  // the method again with the small size. The class declared as Shape_Two is answered in lower
  // case.
  const std::vector<std::string> expected = {"shape_two", "", "", "sha"};
  EXPECT_EQ(smClassSeen, expected);
  SmBltUnregister("class_probe");
  SmFuncClear(nullptr);
}

TEST(SmCurrentClass, NoCallGivesAnEmptyName) {
  char buffer[8] = "junk";
  SmCurrentClassName(sizeof buffer, buffer);
  EXPECT_STREQ(buffer, "");
}

TEST(SmDumpRequest, PlaceholdersGoToTheNamedFile) {
  const std::string path = testing::TempDir() + "smdumprequest.txt";
  const struct {
    bool function;
    const char* line;
  } cases[] = {{true, "Function wing.lift -- not yet implemented"}, {false, "Memory dump -- not yet implemented"}};
  // Both cases share one path, so the second finds the first one's file in place and must replace
  // its line.
  for (const auto& c : cases) {
    if (c.function)
      SmFuncDumpRequest("wing.lift", path.c_str());
    else
      SmMemoryDumpRequest(path.c_str());
    std::ifstream in(path);
    std::string line, more;
    std::getline(in, line);
    EXPECT_EQ(line, c.line);
    EXPECT_FALSE(std::getline(in, more));  // the file is rewritten, not appended to
  }
  std::remove(path.c_str());
}

}  // namespace
