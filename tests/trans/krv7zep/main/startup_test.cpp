// What the translator's start-up installs.
#include "trans/krv7zep/main/startup.h"

#include <gtest/gtest.h>

#include "interlib/dbi/model/dbigetlbcvarandappdata.h"
#include "loadsbcs/graphics/LbcMTableBuild.h"
#include "sgm/sgmsurface.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "tests/sm/smtestrun.h"
#include "utilities/sys/dynlib.h"

namespace {

TEST(ZepStartUp, InstallsTheGeneralFieldVariableReader) {
  LbcSetGenFieldVarReader(nullptr);
  zepStartUp();
  EXPECT_EQ(LbcGetGenFieldVarReader(), &DbiReadLbcGenFieldVarInt);
}

// The interpreter's built-in table, made after start-up, holds the built-ins of the layers
// above it: the solid-modeller's and the string built-ins of the bindings.
TEST(ZepStartUp, RegistersTheBindingsBuiltIns) {
  zepStartUp();
  SmBltFreeAll();
  SmBltInit();
  for (const char* name : {"string_pattern", "str_pattern", "string_to_lower_case"})
    EXPECT_NE(SmBltFind(name), nullptr) << name;
}

// The six string built-ins of the interpreter's start-up, called by script
// after the translator's start-up: a registry made afresh reports no
// duplicate name, and each built-in answers its good and bad calls.
TEST(ZepStartUp, StringBuiltInsRunOnceRegistered) {
  zepStartUp();
  SmMsgFirstClear();
  SmBltFreeAll();
  SmBltInit();
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  smtest::Clean({"s", "n", "b"});
  const std::vector<std::string> lines = smtest::Run(
      "STRING s[12]\nINTEGER n = 3\ns = \"MiXeD  \"\nstring_to_lower_case(s)\nwrite(s // \"|\")\n"
      "write(string_pattern(\"x.y.z\", \"*.z\", 2), str_pattern(\"x.y.z\", \"*.z\", 1))\n"
      "sys_evaluate_value_uneval(s, \"n`n * 2`\")\nn = 4\nwrite(s)\n"
      "sys_uneval_assign(s, \"n`n * 2`\")\nn = 5\nwrite(s)");
  EXPECT_EQ(lines, (std::vector<std::string>{"mixed|", "FALSE", "TRUE", "n6", "n10"}));
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  smtest::Run("LOGICAL b\nb = string_pattern(\"abc\", \"a\")");
  EXPECT_EQ(SmMsgFirstCode(), 7000018);
  smtest::Clean({"s", "n", "b"});
  SmMsgFirstClear();
  smtest::Run("sys_evaluate_value_uneval(1)");
  EXPECT_EQ(SmMsgFirstCode(), 7000018);
  smtest::Clean({"s", "n", "b"});
}

}  // namespace

namespace {

// Every entry of every service table that loaded libraries receive holds a
// routine after start-up, except the reserved entries 0 to 2 of service 11.
TEST(ZepStartUp, FillsEveryServiceTableEntry) {
  zepStartUp();
  int walked = 0;
  for (int type : {2, 3, 4, 6, 8, 11, 12, 13}) {
    UtlServiceEntry* table = nullptr;
    ASSERT_EQ(UtlDynLibGetServices(1, type, &table), 0) << type;
    ASSERT_NE(table, nullptr);
    const int size = UtlDynLibServiceSize(type);
    for (int position = 0; position < size; ++position, ++walked) {
      const bool empty = type == 11 && position <= 2;
      if (empty)
        EXPECT_EQ(table[position], nullptr) << type << ":" << position;
      else
        EXPECT_NE(table[position], nullptr) << type << ":" << position;
    }
  }
  EXPECT_EQ(walked, 1 + 11 + 6 + 5 + 1 + 55 + 7 + 4);
}

}  // namespace

namespace {

// The surface property record reaches the toolkit's break parameters and
// the solid-modeller tools' face vertices.
TEST(ZepStartUp, FillsTheSurfacePropertyTable) {
  SgmSetSurfacePropertyHooks(SgmSurfacePropertyHooks());
  zepStartUp();
  const SgmSurfacePropertyHooks hooks = SgmGetSurfacePropertyHooks();
  EXPECT_NE(hooks.surfaceSplitUv, nullptr);
  EXPECT_NE(hooks.faceVertices, nullptr);
}

}  // namespace
