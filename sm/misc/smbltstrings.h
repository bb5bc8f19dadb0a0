// String built-ins registered by the interpreter's start-up
// (SmBltStringsRegister) after its core built-ins.
#pragma once

struct SmValue;

// string_to_lower_case(variable): A to Z become a to z over the variable's
// declared length; trailing blanks are dropped. No result.
void SmBltStringToLowerCase(int argc, SmValue* argv, SmValue* result);
// string_pattern(string, pattern, mode) and str_pattern: TRUE when the
// string matches the pattern ("*" any run; "?" one character, "%" in mode
// 2, where a "*" before the pattern's end does not pass a ".").
void SmBltStringPattern(int argc, SmValue* argv, SmValue* result);
