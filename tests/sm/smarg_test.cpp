// Argument accessors: the values and targets built-ins get from script
// calls, the messages for wrong arguments and the fallbacks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sm/interface/smarg.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymtab.h"

namespace {

int smArgSeenInt = 0;
float smArgSeenReal = 0.0f;
std::string smArgSeenText;

// probe(int, real, text, out int, out real array)
void smArgProbe(int argc, SmValue* argv, SmValue*) {
  if (argc < 5) return;
  smArgSeenInt = SmArgGetInt(&argv[0]);
  smArgSeenReal = SmArgGetReal(&argv[1]);
  smArgSeenText = SmArgGetString(&argv[2]);
  *SmArgGetIntOut(&argv[3]) = 41;
  SmArgGetRealArrayOut(&argv[4])[1] = 2.5f;
}

TEST(SmArg, BuiltInsReadArgumentsAndWriteTargets) {
  SmInit();
  SmBltRegister("test_probe", smArgProbe);
  SmExecString("INTEGER pi_out, pia(2)\nREAL pr(2)\ntest_probe(2.9, 3, \"text\", pi_out, pr)\nwrite_line(pi_out, pr)",
               nullptr);
  EXPECT_EQ(smArgSeenInt, 2);  // a REAL truncates
  EXPECT_EQ(smArgSeenReal, 3.0f);
  EXPECT_EQ(smArgSeenText, "text");
  SmValue value;
  SmExecString("pi_out + pr(2)", &value);
  EXPECT_EQ(value.dataType, SM_TYPE_REAL);
  EXPECT_EQ(value.value.r, 43.5f);
  const struct {
    const char* call;
    int code;
  } cases[] = {
      {"test_probe(\"s\", 1, \"t\", pi_out, pr)", 7000042},  // a string for an integer
      {"test_probe(pr, 1, \"t\", pi_out, pr)", 7000048},     // an array for a scalar
      {"test_probe(1, 1, \"t\", 5, pr)", 7000047},           // a literal as output
      {"test_probe(1, 1, \"t\", pi_out, pi_out)", 7000042},  // an integer for a real array
      {"test_probe(1, 1, \"t\", pia, pr)", 7000048},         // an array for an output scalar
  };
  for (const auto& c : cases) {
    SmMsgFirstClear();
    SmExecString(c.call, nullptr);
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.call;
  }
  SmBltUnregister("test_probe");
  SmSymbDeleteGlobal("pi_out");
  SmSymbDeleteGlobal("pr");
  SmSymbDeleteGlobal("pia");
}

TEST(SmArg, ScalarWhereAnArrayIsRequired) {
  SmInit();
  float scalar = 1.0f;
  SmValue cell;
  SmSymbInit(&cell);
  cell.storageClass = SM_CLASS_ELEMENT;
  cell.dataType = SM_TYPE_REAL;
  cell.value.p = &scalar;
  SmMsgLastClear();
  float* data = SmArgGetRealArray(&cell);
  EXPECT_EQ(SmMsgLastCode(), 7000075);
  ASSERT_NE(data, nullptr);
  *data = 5.0f;  // the fallback takes the write
  EXPECT_EQ(scalar, 1.0f);
  SmAbortEnd();
}

}  // namespace
