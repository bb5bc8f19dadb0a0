// Evaluation of a real-valued expression text through the interpreter.
#pragma once

constexpr int DR_STS_NOT_A_NUMBER = 7000009;

// Runs the text through the interpreter; an integer or real result is stored
// in *value and 0 returned; any other result stores 0 and returns 7000009.
int DrEvalRealExpression(const char* text, float* value);

// The utilities' name of the same evaluation.
int UtlEvalRealExpression(const char* text, float* value);
