/*
 * Adapts blank-filled strings with separate lengths to the terminated strings used by the message,
 * identity, host and process services. Incoming text goes through a RefText copy, and a service is
 * skipped when that copy cannot be allocated. Outgoing text is built in a local buffer or string
 * and written by refCopyOut. The pure string routines work directly on the caller's characters.
 */
#include "utilities/blt/refstring.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os/os.h"
#include "utilities/blt/reftext.h"
#include "utilities/message/message.h"
#include "utilities/strings/utltime.h"
#include "utilities/sys/app.h"
#include "utilities/sys/process.h"

namespace {

// The stored identity texts are short; a buffer of this size holds any.
constexpr int refIdentityBuffer = 128;

// Copies up to the NUL or the field's end, then pads with blanks and writes no terminator. In a
// field of 5, "ab" gets three blanks and "abcdefg" becomes "abcde". A length of 0 or less leaves
// the field untouched.
int refCopyOut(char* out, int length, const char* text) {
  if (length > 0) {
    int i = 0;
    for (; i < length && text[i]; ++i) out[i] = text[i];
    for (; i < length; ++i) out[i] = ' ';
  }
  return 0;
}

}  // namespace

int MSG_TO_FORM(const int* code, const int* type, const int* applCode, const int* ints, const float* reals,
                const char* strings, int width) {
  return MsgToFormFC(*code, *type, *applCode, ints, reals, strings, width);
}

int STRING_LENGTH(const char* text, int length) {
  int n = length > 0 ? length : 0;
  const void* nul = n ? std::memchr(text, '\0', static_cast<size_t>(n)) : nullptr;
  // The NUL cuts the text before the blanks are trimmed, so blanks in front of it are dropped too:
  // "ab", two blanks and a NUL give 2.
  if (nul) n = static_cast<int>(static_cast<const char*>(nul) - text);
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

int STRING_TO_UPPER(char* text, int length) {
  // Runs over the full length and does not stop at a NUL; bytes outside a to z stay as they are.
  for (int i = 0; i < length; ++i)
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
  return 0;
}

int STRING_LEFT_JUSTIFY(char* text, int length) {
  int first = 0;
  while (first < length && text[first] == ' ') ++first;
  // The backward scan below has no lower bound and relies on a non-blank character being present,
  // so empty and all-blank strings must leave here.
  if (first >= length) return 0;
  int last = length - 1;
  while (text[last] == ' ') --last;
  // For two blanks, "ab" and one blank, first is 2, last is 3 and n is 2; the final three
  // positions become blanks.
  const int n = last - first + 1;
  if (first > 0) {
    // Source and target can overlap, which memmove allows.
    std::memmove(text, text + first, static_cast<size_t>(n));
    std::memset(text + n, ' ', static_cast<size_t>(length - n));
  }
  return n;
}

int ARRAY_COPY_STRING(const char* source, char* destination, const int* count, int sourceLength,
                      int destinationLength) {
  const RefText from = REF_TEXT_IN(source, sourceLength);
  // The buffer starts zeroed and has one spare byte, so the n bytes copied below are terminated
  // without further work.
  const RefText scratch(destinationLength, __FILE__, __LINE__);
  // If either allocation fails, the destination is left as it was.
  if (!from.text() || !scratch.text()) return 0;
  // Only bytes of the trimmed text reach the destination: a count inside the
  // text cuts it, a count beyond its terminator copies nothing more.
  const int trimmed = static_cast<int>(std::strlen(from.text()));
  // With count 5, source "abc" and a destination of 2, n goes from 3 to 2. A negative count copies
  // nothing.
  int n = *count < trimmed ? *count : trimmed;
  if (n > destinationLength) n = destinationLength;
  if (n > 0) std::memcpy(scratch.text(), from.text(), static_cast<size_t>(n));
  scratch.toField(destination, destinationLength);
  return 0;
}

int APP_SET_NAME(const char* name, int length) {
  const RefText text = REF_TEXT_IN(name, length);
  if (text.text()) AppSetName(text.text());
  return 0;
}

int APP_SET_BUILD(const char* build, int length) {
  const RefText text = REF_TEXT_IN(build, length);
  if (text.text()) AppSetBuild(text.text());
  return 0;
}

int APP_SET_VERSION(const char* release, const char* version, int releaseLength, int versionLength) {
  const RefText r = REF_TEXT_IN(release, releaseLength);
  const RefText v = REF_TEXT_IN(version, versionLength);
  // Both copies must exist, so release and version are set together or not at all.
  if (r.text() && v.text()) AppSetVersion(r.text(), v.text());
  return 0;
}

int APP_GET_NAME(char* out, int length) {
  char buffer[refIdentityBuffer] = {};
  AppCopyName(buffer);
  return refCopyOut(out, length, buffer);
}

int APP_GET_RELEASE(char* out, int length) {
  char buffer[refIdentityBuffer] = {};
  AppCopyRelease(buffer);
  return refCopyOut(out, length, buffer);
}

int APP_GET_VERSION(char* out, int length) {
  char buffer[refIdentityBuffer] = {};
  AppCopyVersion(buffer);
  return refCopyOut(out, length, buffer);
}

int APP_GET_BUILD(char* out, int length) {
  char buffer[refIdentityBuffer] = {};
  AppCopyBuild(buffer);
  return refCopyOut(out, length, buffer);
}

int UTL_HOST_INFO(char* out, const int* selector, int length) {
  std::string text;
  unsigned char a[6];
  switch (*selector) {
    case 1:
      text = os::computerName();
      break;
    case 2:
      text = os::osVersionText();
      break;
    case 3:
      // Without an adapter the text stays empty and the caller gets blanks.
      if (os::hostAdapterAddress(a)) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x%02x%02x", a[0], a[1], a[2], a[3], a[4], a[5]);
        text = hex;
      }
      break;
    default: {
      char buffer[256];
      UtlHostInfo(buffer, sizeof buffer);
      text = buffer;
    }
  }
  return refCopyOut(out, length, text.c_str());
}

int UTL_PROCESS_RUN(const char* command, const int* wait, int length) {
  const RefText text = REF_TEXT_IN(command, length);
  // When the copy fails, -1 is returned and no process is started.
  return text.text() ? UtlProcessRun(text.text(), *wait) : -1;
}
