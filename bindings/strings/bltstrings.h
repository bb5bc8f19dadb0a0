// String built-ins of the command language: lower-casing a string variable
// in place and matching a string against a wildcard pattern.
#pragma once

struct SmValue;

// string_to_lower_case(variable): A to Z become a to z over the variable's
// declared length; trailing blanks are dropped. No result.
void SmBltStringToLowerCase(int argc, SmValue* argv, SmValue* result);
// string_pattern(string, pattern, mode) and str_pattern: TRUE when the
// string matches the pattern ("*" any run; "?" one character, "%" in mode
// 2, where a "*" before the pattern's end does not pass a ".").
void SmBltStringPattern(int argc, SmValue* argv, SmValue* result);

// Registers the six string built-ins, in order: string_to_lower_case,
// string_pattern, str_pattern, sys_uneval_assign, sys_evaluate_value_uneval,
// sys_expand_dynamic_add. The last three are the interpreter's own and are
// registered by it already; the registry keeps their first registration.
void BltStringsRegisterRows();
// Adds the rows' registrar to the interpreter's built-in registry, so that
// they come back whenever the registry is made afresh.
void BltStringsRegister();
