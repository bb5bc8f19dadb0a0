// What the translator's start-up installs.
#include "trans/krv7zep/main/startup.h"

#include <gtest/gtest.h>

#include "interlib/dbi/model/dbigetlbcvarandappdata.h"
#include "loadsbcs/graphics/LbcMTableBuild.h"
#include "sgm/sgmsurface.h"
#include "sm/interface/smblt.h"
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
