// Real-valued expressions evaluated by the interpreter.
#include "results/DataRegister/drexpr.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "results/DataRegister/drtoken.h"
#include "sm/interface/smexec.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymb.h"

int DrEvalRealExpression(const char* text, float* value) {
  SmValue cell;
  SmSymbInit(&cell);
  SmExecString(text ? text : "", &cell);
  // The result cell may refer to another value, so type and number are read from the resolved one;
  // the cell itself is freed only after that.
  const SmValue* v = SmSymbResolve(&cell);
  const int type = v ? (v->dataType & SM_TYPE_MASK) : SM_TYPE_NONE;
  int status = 0;
  float result = 0.0f;
  if (type == SM_TYPE_INTEGER) {
    result = static_cast<float>(v->value.i);
  } else if (type == SM_TYPE_REAL) {
    result = v->value.r;
  } else {
    status = DR_STS_NOT_A_NUMBER;
  }
  if (value) *value = result;
  SmSymbFree(&cell);
  return status;
}

int UtlEvalRealExpression(const char* text, float* value) { return DrEvalRealExpression(text, value); }

int DrEvalExpressionList(const char* text, float /*unused*/, int count, const float* operands, float* results) {
  constexpr int room = 256;
  // Counts operands over all components and ignores the digits: "$2+$1;$1" takes operands[0],
  // operands[1] and operands[2]. The caller must supply a value for each "$".
  int next = 0;
  for (int i = 0; i < count; ++i) {
    char token[room];
    DrGetNthToken(text ? text : "", ';', i, 0, room, token);
    if (token[0] == '\0') return DR_STS_EMPTY_EXPRESSION;
    std::string expression;
    for (const char* c = token; *c;) {
      if (*c != '$') {
        expression += *c++;
        continue;
      }
      ++c;
      while (std::isdigit(static_cast<unsigned char>(*c))) ++c;
      char number[64];
      // The width pads with blanks on the left, so 1.5 goes in as six blanks and "1.500000e+00".
      std::snprintf(number, sizeof number, "%18e", static_cast<double>(operands[next++]));
      expression += number;
    }
    // Cleared before each component so that a code found afterwards belongs to this evaluation,
    // which may report a message and still yield a number.
    int* code = SmMsgCodeWord();
    *code = 0;
    if (const int status = DrEvalRealExpression(expression.c_str(), &results[i])) return status;
    if (*code != 0) {
      const int reported = *code;
      *code = 0;
      return reported;
    }
  }
  return 0;
}
