// Real-valued expressions through the interpreter.
#include <gtest/gtest.h>

#include "results/DataRegister/drexpr.h"
#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymb.h"

namespace {

// Starts the interpreter and checks that it evaluates: "1+1" must leave a value whose type bits,
// once masked, say integer. The type is read into ok before SmSymbFree releases the value. Each
// test asserts on the result first, so a failed start ends the test before its expression calls.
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
  ASSERT_TRUE(drInterpreterReady());
  struct Case {
    const char* text;
    int status;
    float value;
  } cases[] = {{"2*(3.00000E+00    )+1", 0, 7}, {"7.0/2", 0, 3.5f}, {"\"abc\"", DR_STS_NOT_A_NUMBER, 0}};
  for (const Case& c : cases) {
    // The -1 matches no expected value, so the "abc" case shows that a text result stores 0 as
    // well as returning its status.
    float v = -1;
    EXPECT_EQ(DrEvalRealExpression(c.text, &v), c.status) << c.text;
    EXPECT_FLOAT_EQ(v, c.value) << c.text;
  }
}

TEST(DrEvalExpressionList, OperandsInOrderOverAllComponents) {
  ASSERT_TRUE(drInterpreterReady());
  // "$1" twice in each component: the operands are taken 1, 2, 3, 4 in order.
  const float operands[4] = {1, 2, 3, 4};
  float results[2] = {-1, -1};
  // The count of 2 is the number of components, with one result each: 1 + 2 = 3, then 3 * 4 = 12.
  EXPECT_EQ(DrEvalExpressionList("$1 + $1; $1 * $1", 0.0f, 2, operands, results), 0);
  EXPECT_FLOAT_EQ(results[0], 3);
  EXPECT_FLOAT_EQ(results[1], 12);
  // Digits after "$" are not an index; a component without operands.
  const float more[3] = {2.5f, -0.5f, 4};
  float three[3];
  // The middle component uses up no operand, so the third starts at -0.5: 2.5 * 2 = 5, then 10,
  // then -0.5 - 4 = -4.5.
  EXPECT_EQ(DrEvalExpressionList("$7*2;10;$0-$99", 0.0f, 3, more, three), 0);
  EXPECT_FLOAT_EQ(three[0], 5);
  EXPECT_FLOAT_EQ(three[1], 10);
  EXPECT_FLOAT_EQ(three[2], -4.5f);
}

TEST(DrEvalExpressionList, EmptyComponentsAndTextsThatAreNotNumbers) {
  ASSERT_TRUE(drInterpreterReady());
  const float operands[3] = {1, 2, 3};
  float results[3];
  // The component before the empty one is still evaluated and stored, although the call as a whole
  // returns the error status.
  EXPECT_EQ(DrEvalExpressionList("$1;;$2", 0.0f, 3, operands, results), DR_STS_EMPTY_EXPRESSION);
  EXPECT_FLOAT_EQ(results[0], 1);
  // A text with fewer components than the count fails like an empty one.
  EXPECT_EQ(DrEvalExpressionList("$1", 0.0f, 2, operands, results), DR_STS_EMPTY_EXPRESSION);
  EXPECT_EQ(DrEvalExpressionList("\"text\"", 0.0f, 1, operands, results), DR_STS_NOT_A_NUMBER);
  EXPECT_FLOAT_EQ(results[0], 0);
}

}  // namespace
