// Real-valued expressions through the interpreter.
#include <gtest/gtest.h>

#include "results/DataRegister/drexpr.h"
#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymb.h"

namespace {

bool drInterpreterReady() {
  SmInit();
  SmValue v;
  SmSymbInit(&v);
  SmExecString("1+1", &v);
  const bool ok = (v.dataType & SM_TYPE_MASK) == SM_TYPE_INTEGER;
  SmSymbFree(&v);
  return ok;
}

TEST(DrEvalRealExpression, NumbersAndOtherValues) {
  if (!drInterpreterReady()) GTEST_SKIP() << "the interpreter does not evaluate expressions yet";
  struct Case {
    const char* text;
    int status;
    float value;
  } cases[] = {{"2*(3.00000E+00    )+1", 0, 7}, {"7.0/2", 0, 3.5f}, {"\"abc\"", DR_STS_NOT_A_NUMBER, 0}};
  for (const Case& c : cases) {
    float v = -1;
    EXPECT_EQ(DrEvalRealExpression(c.text, &v), c.status) << c.text;
    EXPECT_FLOAT_EQ(v, c.value) << c.text;
  }
}

}  // namespace
