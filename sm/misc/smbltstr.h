// String built-ins (registry calling form). Positions are 1-based.
#pragma once

#include <cstddef>
#include <cstdint>

struct SmValue;

void SmBltStrLength(int argc, SmValue* argv, SmValue* result);
void SmBltStrMaxLength(int argc, SmValue* argv, SmValue* result);
void SmBltStrIndex(int argc, SmValue* argv, SmValue* result);
// Position (from 1) of the first place of pattern in text with case ignored; 1 for an empty pattern,
// 0 where it is not found.
std::int32_t SmStrIndexOf(const char* text, std::size_t length, const char* pattern, std::size_t size);
void SmBltStrSubstr(int argc, SmValue* argv, SmValue* result);
void SmBltStrAssign(int argc, SmValue* argv, SmValue* result);
void SmBltStrToUpper(int argc, SmValue* argv, SmValue* result);
void SmBltStrToLower(int argc, SmValue* argv, SmValue* result);
void SmBltStrToInteger(int argc, SmValue* argv, SmValue* result);
void SmBltStrToReal(int argc, SmValue* argv, SmValue* result);
void SmBltStrToLogical(int argc, SmValue* argv, SmValue* result);
void SmBltStrFromInteger(int argc, SmValue* argv, SmValue* result);
void SmBltStrFromReal(int argc, SmValue* argv, SmValue* result);
void SmBltStrFromLogical(int argc, SmValue* argv, SmValue* result);
void SmBltStrDatatype(int argc, SmValue* argv, SmValue* result);
void SmBltStrEqual(int argc, SmValue* argv, SmValue* result);
void SmBltStrFindMatch(int argc, SmValue* argv, SmValue* result);
void SmBltStrFindNoMatch(int argc, SmValue* argv, SmValue* result);
void SmBltStrStripTrail(int argc, SmValue* argv, SmValue* result);
void SmBltStrStripLead(int argc, SmValue* argv, SmValue* result);
void SmBltStrToken(int argc, SmValue* argv, SmValue* result);
void SmBltStrAbbreviation(int argc, SmValue* argv, SmValue* result);
void SmBltStrToAscii(int argc, SmValue* argv, SmValue* result);
void SmBltStrFromAscii(int argc, SmValue* argv, SmValue* result);
