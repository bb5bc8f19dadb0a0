// Evaluation of a real-valued expression text through the interpreter.
#pragma once

constexpr int DR_STS_NOT_A_NUMBER = 7000009;
constexpr int DR_STS_EMPTY_EXPRESSION = 4600601;

// Runs the text through the interpreter; an integer or real result is stored
// in *value and 0 returned; any other result stores 0 and returns 7000009.
int DrEvalRealExpression(const char* text, float* value);

// The utilities' name of the same evaluation.
int UtlEvalRealExpression(const char* text, float* value);

// Evaluates the count ";"-separated components of the text into results[0 ..
// count - 1]. In each component every "$" with the digits after it is
// replaced by the next operand value in order (one counter over the whole
// text), written as "%18e". 0; 4600601 for an empty component; the status of
// a component that does not evaluate to a number; or the message code the
// interpreter reported while evaluating a component (then cleared). The
// second argument is not used.
int DrEvalExpressionList(const char* text, float unused, int count, const float* operands, float* results);
