/*
 * Compares, converts, trims and copies C texts, and moves them between terminated form and
 * fixed-width fields filled out with blanks. Case is handled one byte at a time through the C
 * library, so it follows the current C locale. Nothing is allocated here: results go into buffers
 * the caller supplies, which must have room for the terminator wherever one is written.
 */
#include "utilities/strings/str.h"

#include <cctype>
#include <cstring>

namespace {

// The cast is needed because std::tolower is undefined for negative values other than EOF, and a
// byte above 127 is negative where char is signed.
inline int strLowerCh(char c) { return std::tolower(static_cast<unsigned char>(c)); }

char* strNCopyConv(char* out, const char* text, int n, bool upper) {
  int i = 0;
  for (; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    out[i] = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
    // Counts the terminator as written before leaving, so converting "ab" with n = 5 returns out +
    // 3.
    if (c == '\0') {
      ++i;
      break;
    }
  }
  return out + i;
}

}  // namespace

int StrCmpNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    int ca = strLowerCh(*a), cb = strLowerCh(*b);
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
}
int StrCmpNoCase2(const char* a, const char* b) { return StrCmpNoCase(a, b); }

int StrNCmpNoCase(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i) {
    int ca = strLowerCh(a[i]), cb = strLowerCh(b[i]);
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
  return 0;
}
int StrNCmpNoCase2(const char* a, const char* b, int n) { return StrNCmpNoCase(a, b, n); }

void StrCopyLower(char* out, const char* text) {
  do {
    *out++ = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
  } while (*text++);
}
void StrCopyUpper(char* out, const char* text) {
  do {
    *out++ = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
  } while (*text++);
}
char* StrNCopyLower(char* out, const char* text, int n) { return strNCopyConv(out, text, n, false); }
char* StrNCopyUpper(char* out, const char* text, int n) { return strNCopyConv(out, text, n, true); }

int StrLength(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

int StrCharPos(const char* ch, const char* text) {
  if (!ch || !text || !*ch) return 0;
  const char* p = std::strchr(text, *ch);
  return p ? static_cast<int>(p - text) + 1 : 0;
}

int StrRemLeadChar(char* text, char c) {
  if (!text || !*text) return 0;
  char* p = text;
  while (*p && *p == c) ++p;
  // The extra byte moves the terminator too, and memmove is needed because the regions overlap.
  if (p != text) std::memmove(text, p, std::strlen(p) + 1);
  return 0;
}

int StrRemTrailChar(char* text, char c) {
  if (!text || !*text) return 0;
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == c) text[--n] = '\0';
  return 0;
}

void StrCopyOver(const char* source, char* destination) { std::memmove(destination, source, std::strlen(source) + 1); }

void StrCopyN(char* out, const char* text, int n) {
  if (n < 1) {
    out[0] = '\0';
    return;
  }
  // out needs n + 1 bytes, since the terminator can land at out[n].
  int i = 0;
  for (; i < n && text[i]; ++i) out[i] = text[i];
  out[i] = '\0';
}

void StrPadBlanks(char* field, int width) {
  int i = 0;
  while (i < width && field[i] != '\0') ++i;
  for (; i < width; ++i) field[i] = ' ';
}

// Returns the index of the last non-blank character, or -1 when the whole field was blank.
int StrStripTrailBlanks(char* field, int width) {
  int i = width - 1;
  for (; i >= 0 && field[i] == ' '; --i) field[i] = '\0';
  return i;
}

// The last byte is reserved for the terminator, so the scan starts at width - 2. With width 5,
// "AB" plus three blanks ends at index 2, and a full "ABCDE" becomes "ABCD".
void StrTermPadded(int width, char* field) {
  if (width < 1) return;
  int i = width - 2;
  while (i >= 0 && field[i] == ' ') --i;
  if (i + 1 < width) field[i + 1] = '\0';
}

int StrPaddedLength(int width, const char* field) {
  int n = 0;
  while (n < width && field[n] != '\0') ++n;
  while (n > 0 && field[n - 1] == ' ') --n;
  return n;
}

void StrCToFort(int width, const char* text, char* field) {
  if (!text) text = "";
  // Without a usable width the text is copied whole with its terminator; the padded form below has
  // none.
  if (width < 1) {
    std::strcpy(field, text);
    return;
  }
  int i = 0;
  for (; i < width && text[i]; ++i) field[i] = text[i];
  for (; i < width; ++i) field[i] = ' ';
}

void StrFortToC(int fieldWidth, int wantedWidth, const char* field, char* text) {
  // Blanks are dropped after the cut, so "AB CD" cut to 3 gives "AB". text needs one byte more
  // than the smaller width.
  int n = fieldWidth < wantedWidth ? fieldWidth : wantedWidth;
  if (n < 0) n = 0;
  while (n > 0 && field[n - 1] == ' ') --n;
  std::memcpy(text, field, static_cast<size_t>(n));
  text[n] = '\0';
}
