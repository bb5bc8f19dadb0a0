// String built-ins (registry calling form). Positions are 1-based.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct SmValue;

void SmBltStrLength(int argc, SmValue* argv, SmValue* result);
void SmBltStrMaxLength(int argc, SmValue* argv, SmValue* result);
void SmBltStrIndex(int argc, SmValue* argv, SmValue* result);
// Position (from 1) of the first place of pattern in text with case ignored; 1 for an empty pattern,
// 0 where it is not found.
std::int32_t SmStrIndexOf(const char* text, std::size_t length, const char* pattern, std::size_t size);
void SmBltStrSubstr(int argc, SmValue* argv, SmValue* result);
// The part of a text that str_substr answers: from place from (places
// before 1 read as 1), count characters at most, none past its end.
[[gnu::always_inline]] inline std::string_view SmStrSubstrPart(std::string_view text, std::int32_t from,
                                                               std::int32_t count) {
  const long long length = static_cast<long long>(text.size());
  const long long start = from < 1 ? 1 : from;
  long long n = count;
  if (n > length - start + 1) n = length - start + 1;
  if (n <= 0) return std::string_view();
  return text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(n));
}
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
