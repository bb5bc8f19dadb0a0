// Argument checks and results shared by the string, system, file and
// recording built-ins: count and type errors are reported with severity
// 103 (7000018 with the expected and given counts, 7000019 with the
// argument's 1-based number) and the built-in then returns without result.
#pragma once

#include <cstdint>

struct SmValue;

// False after 7000018 with both counts.
bool SmBltCount(int argc, int expected);
// False after 7000018 without counts when argc lies outside low..high.
bool SmBltCountRange(int argc, int low, int high);
// The text of a STRING scalar argument (n 0-based), or null after 7000019.
const char* SmBltStringArg(SmValue* argv, int n);
// An INTEGER scalar, or a REAL truncated toward zero; false after 7000019.
bool SmBltIntArg(SmValue* argv, int n, std::int32_t* out);
// A LOGICAL scalar; false after 7000019.
bool SmBltLogicalArg(SmValue* argv, int n, std::int32_t* out);
// The assignable INTEGER scalar an argument designates, or null after
// 7000019.
std::int32_t* SmBltIntVariable(SmValue* argv, int n);

void SmBltResultInt(SmValue* result, std::int32_t value);
void SmBltResultReal(SmValue* result, float value);
void SmBltResultLogical(SmValue* result, bool value);
// A new temporary STRING of exactly `length` characters (the text may be
// shorter; it ends at its NUL). False after 7000065 (severity 203): the
// result is then left without a type.
bool SmBltResultString(SmValue* result, const char* text, int length);
bool SmBltResultText(SmValue* result, const char* text);
