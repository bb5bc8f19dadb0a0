// Message text lookup: system error numbers and the utility codes.
// Texts of the message database are not available in this build; a code
// that needs them gets the lookup's error text.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "utilities/message/message.h"
#include "utilities/sys/env.h"

namespace {

void msgPad(char* buffer, int from, int size) {
  for (int i = from; i < size; ++i) buffer[i] = ' ';
}

void msgErrorText(int size, char* buffer, const char* fmt, int code, const char* name) {
  char area[256];
  int n = std::snprintf(area, sizeof area, fmt, code);
  if (n < 0) n = 0;
  if (n >= static_cast<int>(sizeof area)) n = sizeof area - 1;
  if (name) {
    int room = static_cast<int>(sizeof area) - 1 - n;
    std::snprintf(area + n, static_cast<size_t>(room + 1), "%s", name);
    n = static_cast<int>(std::strlen(area));
  }
  int c = n < size ? n : size;
  std::memcpy(buffer, area, static_cast<size_t>(c > 0 ? c : 0));
  msgPad(buffer, c > 0 ? c : 0, size);
}

}  // namespace

void UtlErrnoText(int errnum, int size, char* buffer) {
  if (size < 0 || !buffer) return;
  char tmp[64];
  const char* t = std::strerror(errnum);
  if (!t || !*t) {
    std::snprintf(tmp, sizeof tmp, "Unknown system errno: %d", errnum);
    t = tmp;
  }
  std::snprintf(buffer, static_cast<size_t>(size) + 1, "%s", t);
}

int MsgGetString(int code, int size, char* buffer) {
  if (!buffer || size < 1) return 0;
  if (code == -1) code = 10011;
  else if (code == 0) code = 10013;
  if ((code >= 1 && code <= 10000) || code < -1) {
    // The text is at most size - 1 characters plus its terminator.
    UtlErrnoText(code, size - 1, buffer);
    int len = static_cast<int>(std::strlen(buffer));
    msgPad(buffer, len, size);
    return len;
  }
  char name[80];
  if (UtlGetEnv("KV8_MESSAGES_DATABASE_NAME", sizeof name, name) != 0 || !name[0])
    std::strcpy(name, "messages.database");
  msgErrorText(size, buffer, "Message %d, could not open ", code, name);
  return 0;
}
