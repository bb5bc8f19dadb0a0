/*
 * Turns a format text and arrays of integers, reals and strings into text in the caller's buffer,
 * passed on line by line when there is a sink. IoFormatWrite sets up one Writer and calls run,
 * which copies plain characters and reads directives such as "%2I5%" (count, letter, width); item
 * formats the values of a directive, and emit or emitChar stores them. Each array has a position
 * that only moves forward, and its length is not known here, so the format must not ask for more
 * values than the caller supplies.
 */
#include "utilities/io/format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kNullRealBits = 0xC4653601u;
constexpr int kMaxField = 1000;

// A non-zero status, from the sink or from lack of room, is final: the storing methods then do
// nothing and the loops end, so callers need not test each step.
struct Writer {
  const IoFormatCall& call;
  int used = 0;
  int ii = 0, ri = 0, si = 0;
  int status = 0;

  explicit Writer(const IoFormatCall& c) : call(c) {}

  int nextInt() { return call.ints ? call.ints[ii++] : (ii++, 0); }
  float nextReal() { return call.reals ? call.reals[ri++] : (ri++, 0.0f); }
  // With fixedLength above 0 the strings lie end to end in fields of that size, otherwise strings
  // is an array of pointers. In a field of 4, "ab" and two blanks give "ab"; blanks before a
  // terminator are kept.
  std::string nextString() {
    const int k = si++;
    if (!call.strings) return "";
    if (call.fixedLength <= 0) {
      const char* s = static_cast<const char* const*>(call.strings)[k];
      return s ? s : "";
    }
    const char* s = static_cast<const char*>(call.strings) + static_cast<long>(k) * call.fixedLength;
    const void* nul = std::memchr(s, '\0', call.fixedLength);
    if (nul) return std::string(s, static_cast<const char*>(nul));
    int n = call.fixedLength;
    while (n > 0 && s[n - 1] == ' ') --n;
    return std::string(s, n);
  }

  // Callers make sure there is a sink first, since without one the buffered text would be dropped.
  bool flush() {
    if (status) return false;
    if (call.sink) status = call.sink(used, call.buffer);
    used = 0;
    return status == 0;
  }

  // Keeps a text in one piece where it can: with size 10 and 7 used, 5 characters cause a flush
  // and start the next line. A text of 12 is split instead, 3 characters now and 9 on the next
  // line. Without a sink, a text that does not fit is not stored at all.
  void emit(const char* text, int len) {
    if (status) return;
    const int size = call.bufferSize;
    if (len <= size - used) {
      std::memcpy(call.buffer + used, text, len);
      used += len;
      return;
    }
    if (!call.sink) {
      status = IO_FORMAT_NO_ROOM;
      return;
    }
    if (len <= size) {
      if (!flush()) return;
      std::memcpy(call.buffer, text, len);
      used = len;
      return;
    }
    while (len > 0) {
      const int take = std::min(len, size - used);
      std::memcpy(call.buffer + used, text, take);
      used += take;
      text += take;
      len -= take;
      if (used == size && !flush()) return;
    }
  }

  // A full line is sent only when another character arrives, so text that ends exactly at the edge
  // brings no empty line after it.
  void emitChar(char c) {
    if (status) return;
    if (used == call.bufferSize) {
      if (!call.sink) {
        status = IO_FORMAT_NO_ROOM;
        return;
      }
      if (!flush()) return;
    }
    if (call.bufferSize > 0) call.buffer[used++] = c;
  }

  // A number of a directive: digits, or "*" for the next integer value; -1
  // when absent.
  int number(const char*& p) {
    if (*p == '*') {
      ++p;
      // A negative value passes through and acts like an absent number: count 1, no width or
      // default precision.
      const int v = nextInt();
      return v > kMaxField ? kMaxField : v;
    }
    if (*p < '0' || *p > '9') return -1;
    long v = 0;
    while (*p >= '0' && *p <= '9') {
      // v stops growing once past kMaxField, so long digit runs cannot overflow, yet all digits
      // are still consumed.
      if (v <= kMaxField) v = v * 10 + (*p - '0');
      ++p;
    }
    return static_cast<int>(v > kMaxField ? kMaxField : v);
  }

  // The ")" of the ")%" that closes the group whose body starts at p, or the
  // end of the text.
  static const char* groupEnd(const char* p) {
    int depth = 0;
    while (*p) {
      if (p[0] == ')' && p[1] == '%') {
        if (depth == 0) return p;
        --depth;
        p += 2;
        continue;
      }
      if (p[0] == '%') {
        // "%%" is skipped as a pair, or the second sign in "%%(" would seem to open a group.
        if (p[1] == '%') {
          p += 2;
          continue;
        }
        const char* q = p + 1;
        if (*q == '*') ++q;
        while (*q >= '0' && *q <= '9') ++q;
        if (*q == '(') {
          ++depth;
          p = q + 1;
          continue;
        }
      }
      ++p;
    }
    return p;
  }

  // Formats from p until the end of the text or, inside a group, its ")%".
  void run(const char*& p, bool inGroup) {
    while (*p && !status) {
      if (p[0] == ')' && p[1] == '%') {
        if (inGroup) return;
        emitChar(')');
        ++p;
        continue;
      }
      if (*p != '%') {
        emitChar(*p++);
        continue;
      }
      if (p[1] == '%') {
        emitChar('%');
        p += 2;
        continue;
      }
      ++p;
      int count = number(p);
      if (count < 0) count = 1;
      if (*p == '(') {
        const char* body = p + 1;
        const char* end = groupEnd(body);
        // Each pass rereads the body but goes on with the next values: "%3(%I3%)%" with 1, 2, 3
        // gives "  1  2  3". A count of 0 uses no values.
        for (int i = 0; i < count && !status; ++i) {
          const char* q = body;
          run(q, true);
        }
        // Continues from groupEnd's result, not from q, so it also holds when no pass ran; an
        // unclosed group ends at the terminator.
        p = *end ? end + 2 : end;
        continue;
      }
      item(p, count);
    }
  }

  void item(const char*& p, int count) {
    const char letter = *p ? *p++ : '\0';
    const int width = number(p);
    int precision = -1;
    if (*p == '.') {
      ++p;
      precision = number(p);
      if (*p == '.') {
        ++p;
        // The third number has no effect on the output, but a "*" here still uses up an integer.
        number(p);
      }
    }
    bool left = false, noExpLetter = false;
    while (*p && *p != '%') {
      if (*p == 'L') left = true;
      if (*p == 'R') left = false;
      if (*p == 'C') noExpLetter = true;
      ++p;
    }
    if (*p == '%') ++p;
    for (int i = 0; i < count && !status; ++i) {
      // Without a width, blanks separate repeated values: "%3I%" with 1, 2, 3 gives "1 2 3".
      if (i > 0 && letter != 'W' && letter != 'N' && width < 0) emitChar(' ');
      if (letter == 'N') {
        if (call.sink)
          flush();
        else
          emitChar('\n');
        continue;
      }
      std::string text = itemText(letter, width, precision, noExpLetter);
      if (width > static_cast<int>(text.size())) {
        const std::string pad(width - text.size(), ' ');
        text = left ? text + pad : pad + text;
      }
      emit(text.data(), static_cast<int>(text.size()));
    }
  }

  std::string itemText(char letter, int width, int precision, bool noExpLetter) {
    switch (letter) {
      case 'A':
        return nextString();
      case 'I':
      case 'X': {
        const int v = nextInt();
        char b[32];
        std::snprintf(b, sizeof b, letter == 'I' ? "%d" : "%X", v);
        std::string t = b;
        // Precision counts the sign as well: -7 with precision 3 becomes "-07".
        if (precision > 0 && static_cast<int>(t.size()) < precision) {
          const size_t at = (!t.empty() && t[0] == '-') ? 1 : 0;
          t.insert(at, precision - t.size(), '0');
        }
        return t;
      }
      case 'W':
        return " ";
      case 'E':
      case 'F':
      case 'G':
        return realText(letter, nextReal(), width, precision, noExpLetter);
      default:
        return "???";
    }
  }

  static std::string convert(const char* spec, int precision, double v) {
    // The first call only measures, because a large precision can make the text longer than any
    // modest fixed buffer.
    const int n = std::snprintf(nullptr, 0, spec, precision, v);
    std::string t(n > 0 ? n : 0, '\0');
    std::snprintf(t.data(), t.size() + 1, spec, precision, v);
    return t;
  }

  // Removes the leading zeros of the exponent digits of text[e..] (e at the
  // exponent letter), keeping one digit.
  static void trimExponent(std::string& t, size_t e) {
    size_t d = e + 1;
    if (d < t.size() && (t[d] == '+' || t[d] == '-')) ++d;
    size_t z = d;
    while (z + 1 < t.size() && t[z] == '0') ++z;
    t.erase(d, z - d);
  }

  // end is where the mantissa stops, so exponent digits are untouched. The point stays: "2.500000"
  // becomes "2.5" and "3.000000" becomes "3.".
  static void trimMantissaZeros(std::string& t, size_t end) {
    const size_t dot = t.find('.');
    if (dot == std::string::npos || dot > end) return;
    size_t z = end;
    while (z > dot + 1 && t[z - 1] == '0') --z;
    t.erase(z, end - z);
  }

  std::string realText(char letter, float value, int width, int precision, bool noExpLetter) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (bits == kNullRealBits) return "NaN";
    const int p = precision < 0 ? 6 : precision;
    const double v = value;
    // Has to return early: infinity has no 'E' in its text, and the insert at e below would throw
    // for letter E with precision 0.
    if (!std::isfinite(v)) return convert(letter == 'E' ? "%.*E" : letter == 'F' ? "%.*f" : "%.*G", p, v);
    if (letter == 'F') {
      std::string t = convert("%.*f", p, v);
      if (precision < 0)
        trimMantissaZeros(t, t.size());
      else if (precision == 0 && t.find('.') == std::string::npos)
        t += '.';
      else if (precision > 0 && width >= 0 && width < static_cast<int>(t.size())) {
        // Decimals that exceed the width are cut, not rounded: 2.7189 with width 4 and precision 4
        // gives "2.71". If the point itself would not fit, the text stays whole.
        const size_t dot = t.find('.');
        if (dot != std::string::npos && static_cast<int>(dot) < width) t.resize(width);
      }
      return t;
    }
    std::string t = convert(letter == 'E' ? "%.*E" : "%.*G", p, v);
    size_t e = t.find('E');
    // Keeps a point in each finite G result: "100" becomes "100." and "1E+10" becomes "1.E+10".
    // The insertion moves the exponent, hence the new search.
    if (letter == 'G' && t.find('.') == std::string::npos) {
      t.insert(e == std::string::npos ? t.size() : e, ".");
      e = t.find('E');
    }
    if (letter == 'E' && precision == 0 && t.find('.') == std::string::npos) {
      t.insert(e, ".");
      ++e;
    }
    if (precision < 0) {
      trimMantissaZeros(t, e == std::string::npos ? t.size() : e);
      e = t.find('E');
    }
    if (e != std::string::npos) {
      trimExponent(t, e);
      if (noExpLetter) t.erase(e, 1);
    }
    return t;
  }
};

}  // namespace

int IoFormatWrite(const IoFormatCall* call) {
  Writer w(*call);
  const char* p = call->format ? call->format : "";
  w.run(p, false);
  // Sends the last, partly filled line. used is not reset, so the ending below applies to that
  // line in the buffer.
  if (call->sink && w.used > 0 && w.status == 0) {
    w.status = call->sink(w.used, call->buffer);
  }
  const int size = call->bufferSize;
  if (size > 0) switch (call->ending) {
      case 'C':
      case 'P':
        // A full buffer gives its last character to the terminator, so the caller needs one byte
        // more than the text.
        call->buffer[w.used < size ? w.used : size - 1] = '\0';
        break;
      case 'F':
        if (w.used < size) std::memset(call->buffer + w.used, ' ', size - w.used);
        break;
      default:
        break;
    }
  return w.status;
}

namespace {
int formatWith(char ending, const char* format, const int* ints, const float* reals, const void* strings,
               int fixedLength, int bufferSize, char* buffer, IoLineSink sink) {
  IoFormatCall c{format, ints, reals, strings, fixedLength, bufferSize, buffer, sink, ending};
  return IoFormatWrite(&c);
}
}  // namespace

int IoFormatWriteA(const char* format, const int* ints, const float* reals, const void* strings, int fixedLength,
                   int bufferSize, char* buffer, IoLineSink sink) {
  return formatWith('C', format, ints, reals, strings, fixedLength, bufferSize, buffer, sink);
}
int IoFormatWriteB(const char* format, const int* ints, const float* reals, const void* strings, int fixedLength,
                   int bufferSize, char* buffer, IoLineSink sink) {
  return formatWith('P', format, ints, reals, strings, fixedLength, bufferSize, buffer, sink);
}
// Fills the rest of the buffer with blanks and writes no terminator.
int IoFormatWriteC(const char* format, const int* ints, const float* reals, const void* strings, int fixedLength,
                   int bufferSize, char* buffer, IoLineSink sink) {
  return formatWith('F', format, ints, reals, strings, fixedLength, bufferSize, buffer, sink);
}
