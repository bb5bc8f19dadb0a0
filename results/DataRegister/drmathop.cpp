/*
 * Maps the math-operation codes to their names and back, and tells how many operands a code takes
 * and which data type it yields. The position of a name in the table is its code, so the table
 * order, the three named codes and the numeric tests further down must change together.
 */
#include "results/DataRegister/drmathop.h"

#include <cstring>

#include "results/DataRegister/drtypes.h"
#include "utilities/strings/str.h"

namespace {

const char* const drMathOpNames[DR_MATHOP_COUNT] = {"+",    "-",     "*",     "/",      "^",      ">",     "<",
                                                    "SIND", "COSD",  "ASIND", "ACOSD",  "SINR",   "COSR",  "TAND",
                                                    "TANR", "ATAND", "ATANR", "ATAN2D", "ATAN2R", "SQRT",  "LN",
                                                    "LOG",  "EXP",   "ABS",   "DOT",    "CROSS",  "DETERM"};

constexpr int kDot = 24, kCross = 25, kDeterm = 26;

}  // namespace

int DrGetMathOp(const char* name, int* status) {
  *status = 0;
  for (int code = 0; code < DR_MATHOP_COUNT; ++code)
    if (StrCmpNoCase(name ? name : "", drMathOpNames[code]) == 0) return code;
  *status = DR_STS_UNKNOWN_MATH_OPERATION;
  return DR_MATHOP_COUNT;
}

void DrMathOpName(int code, int, char* buffer) {
  std::strcpy(buffer, code >= 0 && code < DR_MATHOP_COUNT ? drMathOpNames[code] : "");
}

int DrMathOpArity(int code) {
  if (code < 0 || code >= DR_MATHOP_COUNT) return 0;
  // The two-operand codes are the operators + to < (0 to 6), ATAN2D and ATAN2R (17, 18), DOT and
  // CROSS; SQRT (19), for example, falls through to 1.
  return code <= 6 || code == 17 || code == 18 || code == kDot || code == kCross ? 2 : 1;
}

int DrMathOpResultType(int operandType, int code) {
  if (code == kDot) return operandType == DR_VECTOR ? DR_SCALAR : DR_UNKNOWN_TYPE;
  if (code == kCross) return operandType == DR_VECTOR ? DR_VECTOR : DR_UNKNOWN_TYPE;
  if (code == kDeterm) return operandType == DR_TENSOR ? DR_SCALAR : DR_UNKNOWN_TYPE;
  return operandType;
}
