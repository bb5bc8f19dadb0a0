// Text that stands for values: assignment from text and back-quote
// expansion.
#pragma once

struct SmValue;

// Stores the value that text spells into the variable target designates;
// 7000006 (severity 103) when the text does not fit its type.
void SmAssignFromText(SmValue* target, const char* text);
// Token scanners: the position behind the token, or text when none.
const char* SmScanIntToken(const char* text, int* value);
const char* SmScanLogicalToken(const char* text, int* value);
const char* SmScanRealToken(const char* text, float* value);
// A real number that fills the whole text (blanks around it allowed): a
// sign, digits with an optional point, and an exponent after one of the
// command language's exponent letters E, e, D or d. 0 with *flag 1, or
// 7000021 (bad real constant) with *flag 0 and *value unchanged when the
// text is not such a number or its value lies outside the single-precision
// range.
int LpStringToFloat(const char* text, float* value, int* flag);
// Replaces each back-quoted expression by the write text of its value.
// A new text (free with SmDynStrFree), or null when the expansion failed.
char* SmExpandDynamic(const char* text);
// Appends the write text of a value to the expansion in progress.
void SmExpandAddValue(SmValue* value);
void SmBltExpandDynamicAdd(int argc, SmValue* argv, SmValue* result);
