// Back-quote expansion of pick-list text through the interpreter's dynamic
// strings, repeated while the result still holds a back-quote.
#include <cstring>

#include "lp/eval/lpstore.h"
#include "sm/misc/smdynstr.h"
#include "sm/misc/smexpand.h"
#include "utilities/memory/mem.h"

namespace {

// Bounds text whose expansion keeps yielding back-quotes: after 100 rounds the last result is
// returned with status 0.
constexpr int lpExpandMaxRounds = 100;

char* lpExpandCopy(const char* text, size_t length) {
  auto* out = static_cast<char*>(MEM_ALLOC(MEM_APPL_LP, static_cast<unsigned>(length + 1)));
  if (!out) return nullptr;
  std::memcpy(out, text, length);
  out[length] = '\0';
  return out;
}

}  // namespace

int LpExpandText(const char* text, char** out) {
  *out = nullptr;
  if (!text) return LP_STS_EXPAND_NO_TEXT;
  // Plain text skips the interpreter but is still copied, so both paths hand out an LP allocation.
  if (!std::strchr(text, '`')) {
    *out = lpExpandCopy(text, std::strlen(text));
    return *out ? 0 : LP_STS_TEXT_NO_MEMORY;
  }
  char* current = nullptr;
  for (int round = 0; round < lpExpandMaxRounds; ++round) {
    char* next = SmExpandDynamic(current ? current : text);
    // The string just expanded was the input of the call above, so it is freed only after that
    // call, and before a failed expansion returns.
    if (current) SmDynStrFree(current);
    if (!next) return LP_STS_EXPAND_FAILED;
    current = next;
    if (!std::strchr(current, '`')) break;
  }
  *out = lpExpandCopy(current, std::strlen(current));
  SmDynStrFree(current);
  return *out ? 0 : LP_STS_TEXT_NO_MEMORY;
}
