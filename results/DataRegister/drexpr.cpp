// Real-valued expressions evaluated by the interpreter.
#include "results/DataRegister/drexpr.h"

#include "sm/interface/smexec.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymb.h"

int DrEvalRealExpression(const char* text, float* value) {
  SmValue cell;
  SmSymbInit(&cell);
  SmExecString(text ? text : "", &cell);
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
