// Message formatting and routing: placeholders filled from the argument
// lists, titles, product and company names, the recorded error, line
// breaking, and the routes to the form, text units and standard output.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "utilities/io/textunit.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"
#include "utilities/message/msg_internal.h"
#include "utilities/sys/app.h"

namespace {

// MsgFmtStringFC adds these details to a message whose code equals the recorded one. With the
// initial zeros code 0 matches too, but adds nothing, as there is neither a system error nor a
// text.
MsgErrorRecord msgError = {0, 0, ""};

// Lines of the last message.
char* msgLineBuf = nullptr;
// Bytes allocated for msgLineBuf; 0 when it is null or points to msgHandlerError.
int msgLineSize = 0;
// Offset of the first character that MsgNextLine has not handed out yet; -1 when there is no
// message.
int msgLineCursor = -1;
// Static text used when no line buffer can be allocated, so that a caller still gets a line. It
// must not reach MemFree, hence the comparisons with its address.
char msgHandlerError[] = "Error in Error Handler";

int msgFormMode = 0;
int msgTextUnit = 0;

const int kMsgMaxWidth = 999;     // placeholder width limit
const int kMsgMaxPrecision = 60;  // placeholder precision limit

void* msgAlloc(int size) { return MemAlloc(MEM_APPL_UTILS, static_cast<unsigned>(size), __FILE__, __LINE__); }
void msgFree(void* p) {
  // Null is accepted, so callers can release an argument block that they never had to allocate.
  if (p) MemFree(MEM_APPL_UTILS, p, __FILE__, __LINE__);
}

// Counts every character and stores those that fit.
struct MsgSink {
  char* out;
  int size;
  int count = 0;
  void put(char c) {
    // The count goes on past size and ends as the length the whole text needs: "abcdef" with size
    // 4 stores "abcd" and counts 6.
    if (count < size) out[count] = c;
    ++count;
  }
  void put(const std::string& s) {
    for (char c : s) put(c);
  }
};

std::string msgDoubleBackslashes(const char* s, size_t n) {
  std::string r;
  for (size_t i = 0; i < n; ++i) {
    r += s[i];
    if (s[i] == '\\') r += '\\';
  }
  return r;
}

// Real value of an E, F or G placeholder.
std::string msgFormatReal(char letter, double v, int precision) {
  // A negative precision means that none was given: six digits are produced and the trailing zeros
  // are trimmed below.
  int p = precision >= 0 ? precision : 6;
  const char* fmt = letter == 'E' ? "%.*E" : letter == 'F' ? "%.*f" : "%.*G";
  // The first call only measures, so that a large value in F form gets a string of the right
  // length.
  int n = std::snprintf(nullptr, 0, fmt, p, v);
  std::string s(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  std::snprintf(s.data(), s.size(), fmt, p, v);
  s.resize(static_cast<size_t>(n > 0 ? n : 0));
  // Zeros asked for by an explicit precision stay: 2.5 with precision 3 is "2.500".
  if (precision >= 0) return s;
  // Removes the zeros that end just before the given position. The decimal point stops it and
  // stays, so "3.000000" becomes "3.".
  auto trimBefore = [&s](size_t end) {
    size_t b = end;
    while (b > 0 && (s[b - 1] == '0' || s[b - 1] == ' ')) --b;
    s.erase(b, end - b);
  };
  size_t e = s.find('E');
  if (letter == 'E') {
    // Trims the mantissa and leaves the exponent alone: "1.500000E+03" becomes "1.5E+03".
    if (e != std::string::npos && s.find('.') < e) trimBefore(e);
  } else if (letter == 'F') {
    if (s.find('.') != std::string::npos) trimBefore(s.size());
  } else if (e != std::string::npos) {
    if (s.find('.') < e) trimBefore(e);
  } else if (s.find('.') != std::string::npos) {
    // Reached only with a decimal point present; without that test "100" would shrink to "1".
    trimBefore(s.size());
  }
  return s;
}

// The recorded-error line: fmt with its first "%s" replaced by text and "%%"
// by "%"; other conversions are kept as they are.
std::string msgRecordedLine(const char* fmt, const char* text) {
  std::string r;
  bool used = false;
  for (const char* p = fmt; *p; ++p) {
    if (p[0] == '%' && p[1] == '%') {
      r += '%';
      ++p;
    } else if (p[0] == '%' && p[1] == 's' && !used) {
      // The inserted text is not scanned again, so percent signs in it come out unchanged.
      r += text;
      used = true;
      ++p;
    } else {
      r += *p;
    }
  }
  return r;
}

int msgTrimmedLength(const char* s, int n) {
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

// Puts the product and company names into the terminated text of the tracked
// block *buf (*size bytes), growing the block when needed.
void msgPutNames(char** buf, int* size) {
  const char* words[2] = {"PRODUCT_NAME", "COMPANY_NAME"};
  const char* names[2] = {AppGetProductName(), AppGetCompanyName()};
  // The second word is searched for in the result of the first pass. When memory runs out the
  // block stays valid, with the words not yet handled left in place.
  for (int w = 0; w < 2; ++w) {
    int needed = 0;
    char* out = static_cast<char*>(msgAlloc(*size));
    if (!out) return;
    MsgReplaceWord(*buf, words[w], names[w], *size, out, &needed);
    // needed leaves out the terminator, hence the + 1. In this case out is dropped and the
    // replacement is run again in a block that has room for it.
    if (needed + 1 > *size) {
      msgFree(out);
      int grown = needed + 2;
      out = static_cast<char*>(msgAlloc(grown));
      if (!out) return;
      MsgReplaceWord(*buf, words[w], names[w], grown, out, &needed);
      // The old block is freed only after the replacement has read it.
      msgFree(*buf);
      *buf = out;
      *size = grown;
    } else {
      std::memcpy(*buf, out, std::strlen(out) + 1);
      msgFree(out);
    }
  }
}

void msgReleaseLineBuffer() {
  if (msgLineBuf && msgLineBuf != msgHandlerError) msgFree(msgLineBuf);
  msgLineBuf = nullptr;
  msgLineSize = 0;
  msgLineCursor = -1;
}

// Copies C strings into a block of count slots of the longest string's width.
char* msgStringBlock(int count, const char* const* strings, int* width) {
  // The longest string sets the slot width: "ab" and "wxyz" give width 4 and the block "ab  wxyz".
  // A null string becomes a blank slot.
  size_t w = 0;
  for (int i = 0; i < count; ++i)
    if (strings[i]) w = std::max(w, std::strlen(strings[i]));
  *width = static_cast<int>(w);
  size_t total = w * static_cast<size_t>(count);
  // At least one byte is requested, so a null result means that memory ran out and not that the
  // strings were empty.
  char* block = static_cast<char*>(msgAlloc(static_cast<int>(total > 0 ? total : 1)));
  if (!block) return nullptr;
  for (int i = 0; i < count; ++i) {
    size_t n = strings[i] ? std::strlen(strings[i]) : 0;
    if (n) std::memcpy(block + i * w, strings[i], n);
    std::memset(block + i * w + n, ' ', w - n);
  }
  return block;
}

void msgTerminateLine(int lineWidth, char* lineOut) {
  int n = lineWidth;
  while (n > 0 && (lineOut[n - 1] == ' ' || lineOut[n - 1] == '\0')) --n;
  // A full line puts the terminator at lineOut[lineWidth], so the caller's buffer must hold
  // lineWidth + 1 characters.
  lineOut[n] = '\0';
}

}  // namespace

void MsgGetErrorRecord(MsgErrorRecord* out) { *out = msgError; }
void MsgSetErrorRecord(const MsgErrorRecord* in) { msgError = *in; }

void UtlSetError(int code, int systemError, const char* text) {
  msgError.code = code;
  msgError.systemError = systemError;
  // Cut to the record's room, as a formatted copy would be, without a format to check.
  const char* from = text ? text : "";
  // One byte is kept for the terminator; a longer text loses its end.
  const std::size_t n = std::min(std::strlen(from), sizeof msgError.text - 1);
  std::memcpy(msgError.text, from, n);
  msgError.text[n] = '\0';
}

int MsgFmtStringFC(int code, const int* ints, const float* reals, const char* strings, int width, int outSize,
                   char* out) {
  // Without an output buffer the text is only counted, and the result is still the full length.
  if (outSize < 0 || (!out && outSize > 0)) outSize = 0;
  int cap = 400;
  char* t = static_cast<char*>(msgAlloc(cap));
  if (!t) return 0;
  int len = MsgGetString(code, cap, t);
  // MsgGetString returns the full length even when it had to cut the text, so the block is
  // enlarged in steps of 200 and the text read again: a length of 450 gives 600 bytes.
  while (len > cap) {
    msgFree(t);
    cap = (len + 199) / 200 * 200;
    t = static_cast<char*>(msgAlloc(cap));
    if (!t) return 0;
    len = MsgGetString(code, cap, t);
  }
  // Measured in the buffer and not taken from len, because a failed lookup returns 0 but leaves an
  // error text there, which is then shown. The buffer is blank-padded and has no terminator.
  int tlen = msgTrimmedLength(t, cap);

  MsgSink o{out, outSize};
  int ii = 0, ri = 0;
  const char* slot = strings;
  for (int i = 0; i < tlen;) {
    char c = t[i];
    if (c != '%') {
      o.put(c);
      ++i;
      continue;
    }
    if (i + 1 < tlen && t[i + 1] == '%') {
      o.put('%');
      i += 2;
      continue;
    }
    // A placeholder is a letter, an optional width, an optional point with precision, and a
    // closing percent sign. "%F8.2%" with 3.14159 gives "3.14" after four blanks.
    int j = i + 1;
    char letter = j < tlen ? static_cast<char>(std::toupper(static_cast<unsigned char>(t[j]))) : 0;
    ++j;
    int w = -1, p = -1;
    if (j < tlen && std::isdigit(static_cast<unsigned char>(t[j]))) {
      w = 0;
      // Limiting the number at every digit keeps a long run of digits from overflowing the int.
      while (j < tlen && std::isdigit(static_cast<unsigned char>(t[j])))
        w = std::min(w * 10 + (t[j++] - '0'), kMsgMaxWidth);
    }
    if (j < tlen && t[j] == '.') {
      ++j;
      p = 0;
      while (j < tlen && std::isdigit(static_cast<unsigned char>(t[j])))
        p = std::min(p * 10 + (t[j++] - '0'), kMsgMaxPrecision);
    }
    // strchr also finds the string's own terminator, so the 0 that stands for a missing letter
    // needs its own test.
    bool known = std::strchr("IEFGAV", letter) != nullptr && letter != 0;
    if (!known || j >= tlen || t[j] != '%') {
      // Malformed: the rest is copied as it stands.
      o.put("????");
      for (int k = i + 1; k < tlen; ++k) o.put(t[k]);
      break;
    }
    // Moves past the closing percent sign now, because the cases below may leave with continue.
    i = j + 1;

    std::string value;
    bool noData = false;
    switch (letter) {
      case 'I':
        if (!ints)
          noData = true;
        else
          value = std::to_string(ints[ii++]);
        break;
      case 'E':
      case 'F':
      case 'G':
        if (!reals)
          noData = true;
        else
          value = msgFormatReal(letter, static_cast<double>(reals[ri++]), p);
        break;
      case 'A':
        if (!strings) {
          noData = true;
        } else if (width > 0) {
          // The argument ends at a zero byte or at the slot's width, whichever comes first, and
          // then loses its trailing blanks. The next A starts a full width further on, however
          // short this text was.
          size_t n = 0;
          while (n < static_cast<size_t>(width) && slot[n] != '\0') ++n;
          while (n > 0 && slot[n - 1] == ' ') --n;
          value = msgDoubleBackslashes(slot, n);
          slot += width;
        }
        break;
      default: {  // V
        if (!ints) {
          noData = true;
          break;
        }
        int entry = ints[ii++];
        const MsgScriptServices* sv = MsgScriptHooks();
        const char* s = (sv && sv->valueText) ? sv->valueText(entry) : nullptr;
        if (s)
          value = msgDoubleBackslashes(s, std::strlen(s));
        else
          continue;  // nothing for a value without a string
        break;
      }
    }
    if (noData) {
      o.put("NO_DATA");
      continue;
    }
    // Values are right-aligned: 42 in "%I5%" gets three blanks in front. A longer value is not
    // cut, and without a width w is -1 and nothing is added.
    for (int k = static_cast<int>(value.size()); k < w; ++k) o.put(' ');
    o.put(value);
  }

  if (code == msgError.code) {
    if (msgError.systemError != 0) {
      // Room for the 354 characters passed as the limit plus the terminator that UtlErrnoText
      // adds.
      char sys[355];
      UtlErrnoText(msgError.systemError, 354, sys);
      o.put('\n');
      o.put(sys);
    }
    if (msgError.text[0]) {
      char fmt[101];
      MsgGetString(MSG_CODE_RECORDED_ERROR, 100, fmt);
      // MsgGetString pads with blanks and does not terminate, while msgRecordedLine reads up to a
      // zero byte.
      fmt[msgTrimmedLength(fmt, 100)] = '\0';
      o.put(msgRecordedLine(fmt, msgError.text));
    }
  }
  // The output is blank-padded without a terminator; callers trim and terminate it. A result above
  // outSize tells them that the text was cut.
  for (int k = o.count; k < outSize; ++k) out[k] = ' ';
  msgFree(t);
  return o.count;
}

int MsgTitle(int code, int type, int applCode, int size, char* out) {
  if (!out || size < 1) return 0;
  const int w = 40;
  // Three slots of w characters, read by the title text as A arguments: type name, application
  // and, when it differs, the class of the code.
  char slots[3 * w];
  std::memset(slots, ' ', sizeof slots);
  MsgTypeName(type, w, slots);
  int e = MsgClassOf(code);
  int c = applCode;
  // Each side stands in for the other when it is 0. Code 17 with application 6000000 has class 0,
  // so both become 6000000 and the title for a single application is used.
  if (c == 0) c = e;
  if (e == 0) e = c;
  auto appText = [](int what, char* slot) {
    // A class number is itself the code of the message with its name. A failed lookup returns 0
    // but fills the slot with an error text, so the last resort blanks the slot first.
    if (MsgGetString(what ? what : MSG_CODE_NO_CLASS_NAME, w, slot) > 0) return;
    if (MsgGetString(MSG_CODE_NO_CLASS_NAME, w, slot) > 0) return;
    std::memset(slot, ' ', w);
    std::memcpy(slot, "Unknown", 7);
  };
  appText(c, slots + w);
  if (c != e) appText(e, slots + 2 * w);
  int needed =
      MsgFmtStringFC(c == e ? MSG_CODE_TITLE_SAME : MSG_CODE_TITLE_OTHER, nullptr, nullptr, slots, w, size - 1, out);
  // needed may exceed what was stored, so the search for the last character is limited to the part
  // that was written.
  int n = msgTrimmedLength(out, std::min(needed, size - 1));
  if (n == 0) {
    std::snprintf(out, static_cast<size_t>(size), "%s", "Unknown error from unknown application");
    return static_cast<int>(std::strlen(out));
  }
  out[n] = '\0';
  return n;
}

int MsgReplaceWord(const char* text, const char* word, const char* replacement, int outSize, char* out, int* needed) {
  if (!text) text = "";
  if (!replacement) replacement = "";
  int tl = static_cast<int>(std::strlen(text));
  int wl = word ? static_cast<int>(std::strlen(word)) : 0;
  int rl = static_cast<int>(std::strlen(replacement));
  int count = 0;
  if (wl > 0) {
    for (int i = 0; i + wl <= tl;) {
      // Matches ignore case and do not overlap.
      if (strncasecmp(text + i, word, static_cast<size_t>(wl)) == 0) {
        ++count;
        i += wl;
      } else {
        ++i;
      }
    }
  }
  // Length without the terminator: "PRODUCT_NAME failed" has 19 characters, and a name of 3 makes
  // that 19 + (3 - 12) = 10.
  int need = tl + count * (rl - wl);
  if (needed) *needed = (count == 0 || rl == wl) ? tl : need;
  if (!out || outSize < 1) return 0;
  std::string r;
  // When the result does not fit, the text is copied with no word replaced, cut if necessary;
  // *needed lets the caller try again with more room.
  if (count == 0 || outSize < need) {
    r = text;
  } else {
    for (int i = 0; i < tl;) {
      if (i + wl <= tl && strncasecmp(text + i, word, static_cast<size_t>(wl)) == 0) {
        r += replacement;
        i += wl;
      } else {
        r += text[i++];
      }
    }
  }
  size_t n = std::min(r.size(), static_cast<size_t>(outSize));
  std::memcpy(out, r.data(), n);
  if (n < static_cast<size_t>(outSize)) out[n] = '\0';
  // Terminates in any case. With outSize equal to the needed length this costs the last character,
  // so callers should allow one more.
  out[outSize - 1] = '\0';
  return 0;
}

int MsgToStringFC(int code, int type, int applCode, const int* ints, const float* reals, const char* strings, int width,
                  int lineWidth, char* lineOut) {
  char title[101] = "";
  int tl = 0;
  bool hasTitle = !(type == 1 || type == 2);
  // tl counts the title and the newline after it; types 1 and 2 have no title, and their text
  // starts at offset 0.
  if (hasTitle) tl = MsgTitle(code, type, applCode, sizeof title, title) + 1;

  if (!msgLineBuf || msgLineBuf == msgHandlerError) {
    msgReleaseLineBuffer();
    msgLineBuf = static_cast<char*>(msgAlloc(400));
    msgLineSize = msgLineBuf ? 400 : 0;
  }
  bool ok = msgLineBuf != nullptr;
  // What is left for the text after the title, its newline and the final terminator.
  int avail = msgLineSize - tl - 1;
  if (ok) {
    int needed = MsgFmtStringFC(code, ints, reals, strings, width, std::max(avail, 0), msgLineBuf + tl);
    if (needed > avail) {
      msgReleaseLineBuffer();
      // Rounds up to a multiple of 200 with room for the terminator: tl 30 and needed 400 give
      // 600. The old contents need no copying, as the text is formatted again.
      int size = (tl + needed + 200) / 200 * 200;
      msgLineBuf = static_cast<char*>(msgAlloc(size));
      ok = msgLineBuf != nullptr;
      if (ok) {
        msgLineSize = size;
        avail = size - tl - 1;
        MsgFmtStringFC(code, ints, reals, strings, width, avail, msgLineBuf + tl);
      }
    }
  }
  if (!ok) {
    msgLineBuf = msgHandlerError;
    msgLineSize = 0;
  } else {
    int n = msgTrimmedLength(msgLineBuf + tl, avail);
    // A text that formats to nothing, such as a lone V placeholder without a string, is shown raw
    // with its placeholders.
    if (n == 0 && msgLineSize >= 200) {
      MsgGetString(code, avail, msgLineBuf + tl);
      n = msgTrimmedLength(msgLineBuf + tl, avail);
    }
    if (hasTitle) {
      std::memcpy(msgLineBuf, title, static_cast<size_t>(tl - 1));
      msgLineBuf[tl - 1] = '\n';
    }
    msgLineBuf[tl + n] = '\0';
    // Needs the terminated text, and may move it to a larger block, so pointers into msgLineBuf do
    // not survive this call.
    msgPutNames(&msgLineBuf, &msgLineSize);
  }
  msgLineCursor = 0;
  return MsgNextLine(lineWidth, lineOut);
}

int MsgNextLine(int lineWidth, char* lineOut) {
  if (lineWidth < 0) lineWidth = 0;
  if (!msgLineBuf || msgLineCursor < 0) {
    // With no message the line is all zero bytes, and the 0 returned ends a caller's loop.
    if (lineOut) std::memset(lineOut, 0, static_cast<size_t>(lineWidth));
    return 0;
  }
  const char* s = msgLineBuf + msgLineCursor;
  int lineLen = static_cast<int>(std::strcspn(s, "\n"));
  int take = std::min(lineLen, lineWidth);
  if (take > 0) {
    // Looks back from the character after the line for white space. With width 20, "The file could
    // not be opened" breaks after "not", at 18. A break within the first 10 characters is not
    // used, and the word is split at the width instead.
    int b = take;
    while (b > 0 && !(std::isspace(static_cast<unsigned char>(s[b])) || s[b] == '\0')) --b;
    if (b > 10) take = b;
  }
  if (lineOut) {
    std::memcpy(lineOut, s, static_cast<size_t>(take));
    std::memset(lineOut + take, 0, static_cast<size_t>(lineWidth - take));
  }
  // Skips the blanks and newlines at the break, so the next line starts with text and empty lines
  // vanish. A width of 0 makes no progress past a character, so loops need at least 1.
  int c = msgLineCursor + take;
  while (msgLineBuf[c] == ' ' || msgLineBuf[c] == '\n') ++c;
  msgLineCursor = c;
  return static_cast<int>(std::strlen(msgLineBuf + c));
}

void MsgFreeBuffer() { msgReleaseLineBuffer(); }

int MsgToStringC(int code, int type, int applCode, const int* ints, const float* reals, int count,
                 const char* const* strings, int lineWidth, char* lineOut) {
  if (lineWidth < 0) lineWidth = 0;
  char* block = nullptr;
  int width = 0;
  if (count > 0 && strings) {
    block = msgStringBlock(count, strings, &width);
    if (!block) {
      if (lineOut) lineOut[0] = '\0';
      return 0;
    }
  }
  int left = MsgToStringFC(code, type, applCode, ints, reals, block, width, lineWidth, lineOut);
  // The message now lives in the line buffer, so the arguments can go before the remaining lines
  // are read.
  msgFree(block);
  if (lineOut) msgTerminateLine(lineWidth, lineOut);
  return left;
}

int MsgNextLineC(int lineWidth, char* lineOut) {
  if (lineWidth < 0) lineWidth = 0;
  int left = MsgNextLine(lineWidth, lineOut);
  if (lineOut) msgTerminateLine(lineWidth, lineOut);
  return left;
}

int MsgToFormFC(int code, int type, int applCode, const int* ints, const float* reals, const char* strings, int width) {
  char title[101];
  MsgTitle(code, type, applCode, sizeof title, title);
  int size = 400;
  // Uses a block of its own and not msgLineBuf, which may still hold lines of another message.
  char* text = static_cast<char*>(msgAlloc(size));
  if (!text) return -1;
  int needed = MsgFmtStringFC(code, ints, reals, strings, width, size - 1, text);
  while (needed > size - 1) {
    msgFree(text);
    size = (needed + 200) / 200 * 200;
    text = static_cast<char*>(msgAlloc(size));
    if (!text) return -1;
    needed = MsgFmtStringFC(code, ints, reals, strings, width, size - 1, text);
  }
  int n = msgTrimmedLength(text, size - 1);
  if (n == 0) {
    MsgGetString(code, size - 1, text);
    n = msgTrimmedLength(text, size - 1);
  }
  text[n] = '\0';
  msgPutNames(&text, &size);
  int answer = WarnUserShow(code, type, title, text);
  msgFree(text);
  return answer;
}

int MsgToFormC(int code, int type, int applCode, const int* ints, const float* reals, int count,
               const char* const* strings) {
  char* block = nullptr;
  int width = 0;
  if (count > 0 && strings) {
    // A null string is refused here, whereas MsgToStringC and MsgToTextC print it as an empty
    // argument.
    for (int i = 0; i < count; ++i)
      if (!strings[i]) return MSG_NULL_STRING;
    block = msgStringBlock(count, strings, &width);
    if (!block) return 2;
  }
  int answer = MsgToFormFC(code, type, applCode, ints, reals, block, width);
  msgFree(block);
  return answer;
}

int MsgToUnit(int code, int type, int applCode, const int* ints, const float* reals, const char* strings, int width,
              int lineWidth, int unit) {
  // Room for the star, 200 characters and the terminator.
  char line[204];
  bool star = !(type == 1 || type == 2);
  int n = lineWidth < 1 ? 80 : std::min(lineWidth, 200);
  if (star) {
    line[0] = '*';
    // The star counts towards the width: 80 leaves 79 for the text. It stays in line[0], so
    // continuation lines start with it too.
    n = std::max(n - 1, 1);
  }
  char* text = line + (star ? 1 : 0);
  int left = MsgToStringFC(code, type, applCode, ints, reals, strings, width, n, text);
  for (;;) {
    // MsgNextLine does not terminate a line that fills all n characters.
    text[n] = '\0';
    int end = static_cast<int>(std::strlen(text));
    while (end > 0 && text[end - 1] == ' ') text[--end] = '\0';
    // A failed write ends the output; the result is 2 all the same.
    if (UtlWriteUnitLine(unit, line) != 0) break;
    if (left <= 0) break;
    left = MsgNextLine(n, text);
  }
  return 2;
}

int MsgToTextC(int code, int type, int applCode, const int* ints, const float* reals, int count,
               const char* const* strings, int lineWidth, int unit) {
  char* block = nullptr;
  int width = 0;
  if (count > 0 && strings) {
    block = msgStringBlock(count, strings, &width);
    if (!block) return 2;
  }
  int r = MsgToUnit(code, type, applCode, ints, reals, block, width, lineWidth, unit);
  msgFree(block);
  return r;
}

int MsgToUser(int code, int type, const int* ints, const float* reals, int count, const char* const* strings) {
  const int appl = 6000000;
  if (msgFormMode) return MsgToFormC(code, type, appl, ints, reals, count, strings);
  int r = MsgToTextC(code, type, appl, ints, reals, count, strings, 80, msgTextUnit);
  // The text route cannot ask the user anything, so bit 0x200 of the type selects the answer: 1
  // when set, otherwise the 2 from MsgToTextC.
  return (type & 0x200) ? 1 : r;
}

int MsgToUserFC(int code, int type, const int* ints, const float* reals, const char* strings, int width) {
  const int appl = 6000000;
  if (msgFormMode) return MsgToFormFC(code, type, appl, ints, reals, strings, width);
  int r = MsgToUnit(code, type, appl, ints, reals, strings, width, 80, msgTextUnit);
  return (type & 0x200) ? 1 : r;
}

void MsgSetFormMode(int mode) { msgFormMode = mode; }
int MsgGetFormMode() { return msgFormMode; }

int UtlWriteUnitLine(int unit, const char* text) {
  std::FILE* f = unit == 0 ? stdout : TextUnitStream(unit);
  if (!f) return TEXT_NOT_OPEN;
  // Cleared so that a value recorded below comes from this write and not from an earlier call.
  errno = 0;
  // Flushing each line brings a write error to light here, while the line can still be reported as
  // failed.
  bool ok = std::fputs(text ? text : "", f) >= 0 && std::fputc('\n', f) != EOF && std::fflush(f) == 0;
  if (!ok) {
    // A later message with code TEXT_WRITE_FAILED then gets the system's reason appended by
    // MsgFmtStringFC.
    UtlSetError(TEXT_WRITE_FAILED, errno, nullptr);
    return TEXT_WRITE_FAILED;
  }
  return 0;
}

namespace {

// A queued information message (message type 13).
struct MsgQueuedInfo {
  int type;
  int code;
  // Borrowed from the caller and valid only during the call, as one MsgQueueInfo passes a local
  // array.
  const int* ints;
};

// Sink of the queued information messages: nothing listens in this system.
int msgQueueSink(const MsgQueuedInfo*) { return 0; }

}  // namespace

int MsgQueueInfo(int code, const int ints[4]) {
  MsgQueuedInfo m{13, code, ints};
  return msgQueueSink(&m);
}

int MsgQueueInfo(int code, int i1, int i2, int i3, int i4) {
  const int ints[4] = {i1, i2, i3, i4};
  return MsgQueueInfo(code, ints);
}
