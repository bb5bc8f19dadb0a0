// Evaluation of command-language texts for kernel code: a statement run for
// its effect, an expression evaluated to an integer, a real or a text.
#pragma once

enum {
  SM_STS_EVAL_NOT_INTEGER = 7000009,  // the value is not an integer or logical
  SM_STS_EVAL_TEXT_CUT = 7000116      // the text was cut to the maximum length
};

// The expression's integer or logical value: 0, else *value 0 and 7000009.
int SmEvalInt(const char* text, int* value);
// The expression's value as the interpreter writes it, in text (maxLength + 1
// bytes): 0, or 7000116 when it was cut to maxLength characters.
int SmEvalString(const char* text, int maxLength, char* out);

// Runs one statement, its back-quoted parts expanded first; the value is
// discarded.
void UtlExecCommand(const char* text);
int UtlEvalInt(const char* text, int* value);
// The results layer's real evaluation: 0, or 7000009 with *value 0.
int UtlEvalReal(const char* text, float* value);
int UtlEvalString(const char* text, int maxLength, char* out);

struct SmValue;
// Value cell of AppIdsToPicklistSymb that is not a virtual string without dimensions.
constexpr int APP_STS_NOT_VIRTUAL_STRING = 20001;
// The keyword and the compressed ids as pick-list text in the script string
// value: 0, 20001 for another kind of value, the list services' absence
// (14000001) or the string allocation's status.
int AppIdsToPicklistSymb(const char* keyword, int count, const int* ids, SmValue* cell);
