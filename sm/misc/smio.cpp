// Output built-ins (write, write_line, formatted output and formatting into
// strings) and the printf-style and edit-descriptor format interpreters.
#include "sm/misc/smio.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smdynstr.h"
#include "sm/misc/smout.h"

namespace {

// SmBltIoWriteC and SmBltIoWriteF pass this as the capacity, so their line buffer takes 79
// characters; SmIoWriteLines cuts a piece at 80.
constexpr int SM_IO_WIDTH = 80;
// Upper limit for the capacity of a line buffer. Without a target, a capacity of 0 becomes 800 - 2
// = 798.
constexpr int SM_IO_BUFFER = 800;

// Output of a format run: a target area, or a line buffer handed on.
struct SmFormatOut {
  // Null selects line mode. Otherwise it is the caller's area, which finish fills once the text is
  // complete.
  char* target;
  // Counts the terminator as well, so 80 leaves 79 characters of text.
  int capacity;
  void (*line)(const char*);
  std::string buffer;
  // Set by beforeItem when a target has no room left; it stays false in line mode.
  bool full = false;

  int position() const { return static_cast<int>(buffer.size()); }
  int room() const { return capacity - position() - 1; }
  // Cuts the text to the room left, without a message: at capacity 80 with 75 characters held, the
  // room is 4 and "abcdef" adds "abcd". A zero or negative room adds nothing.
  void append(const std::string& text) {
    const int n = room();
    if (n <= 0) return;
    buffer.append(text, 0, static_cast<size_t>(n) < text.size() ? static_cast<size_t>(n) : text.size());
  }
  void flushLine() {
    if (line) line(buffer.c_str());
    buffer.clear();
  }
  // Before each item: a full target ends the run; a full line is passed on.
  bool beforeItem() {
    if (position() < capacity - 1) return true;
    if (target) {
      full = true;
      return false;
    }
    // Pushed directly, because append has no room left at this point and would drop the newline. A
    // line that already ends in one does not get a second.
    if (buffer.empty() || buffer.back() != '\n') buffer.push_back('\n');
    flushLine();
    return true;
  }
  // In a target the newline is one more character of the text; in line mode it also hands the line
  // on.
  void newline() {
    append("\n");
    if (!target) flushLine();
  }
  // append holds the text to capacity - 1 characters, so the copy and its terminator fit a target
  // with a capacity of at least 1. In line mode the last unfinished line is handed on, and an
  // empty buffer causes no call.
  void finish() {
    if (target) {
      std::memcpy(target, buffer.data(), buffer.size());
      target[buffer.size()] = '\0';
    } else if (!buffer.empty()) {
      flushLine();
    }
  }
};

// Keeps a real recognisable as a real: "%.0f" turns 3 into "3", which has neither point nor
// exponent and becomes "3.".
std::string smIoReal(const std::string& conversion, float value) {
  char text[128];
  std::snprintf(text, sizeof text, conversion.c_str(), static_cast<double>(value));
  std::string s = text;
  if (s.find_first_of(".Ee") == std::string::npos) s.push_back('.');
  return s;
}

// The output built-ins return no value. A result cell that already has a type is reported as an
// error message, and the output done before stays.
void smIoRsymDefined(SmValue* result, const char* who) {
  if (result && (result->dataType & SM_TYPE_MASK) != SM_TYPE_NONE) {
    std::string text = who;
    text += " called with 'rsym' defined!";
    SmOutError(text.c_str());
    SmOutMessageEnd();
  }
}

int smIoType(SmValue* cell) {
  SmValue* data = SmSymbResolve(cell);
  return data ? data->dataType & SM_TYPE_MASK : SM_TYPE_NONE;
}

// Accepts a single string, not an array, as the format and reports anything else as error 103 with
// position 1. With exactType the whole dataType must match, so bits outside SM_TYPE_MASK also
// refuse the cell. A count below 1 fails without a message.
bool smIoFormatCell(SmValue* cells, int count, bool exactType) {
  if (count < 1) return false;
  SmValue* format = SmSymbResolve(&cells[0]);
  const int type = format ? (exactType ? format->dataType : format->dataType & SM_TYPE_MASK) : 0;
  if (!format || type != SM_TYPE_STRING || format->bounds) {
    SmMsgCodeInt(103, 7000015, 1);
    return false;
  }
  return true;
}

}  // namespace

// Cuts at newlines and after 80 characters, without regard to words: 170 characters without a
// newline become lines of 80, 80 and 10.
void SmIoWriteLines(const char* text) {
  if (!text) return;
  const char* p = text;
  while (*p) {
    // Empty lines are dropped here, so "a\n\nb" gives the two lines a and b. This also lets
    // callers end a text with a newline without a blank line appearing.
    if (*p == '\n') {
      ++p;
      continue;
    }
    int n = 0;
    while (p[n] && p[n] != '\n' && n < SM_IO_WIDTH) ++n;
    // The rest of the text as one line needs no copy.
    if (!p[n]) {
      SmOutWrite(p);
      return;
    }
    std::string piece(p, static_cast<size_t>(n));
    SmOutWrite(piece.c_str());
    p += n;
    if (*p == '\n') ++p;
  }
}

// Walks the format once, taking one value for each conversion. Surplus values are ignored and a
// missing one prints as "?". The target is emptied first, so the early returns leave an empty
// string in it.
void SmIoFormatPrintf(int count, SmValue* cells, char* target, int capacity, void (*line)(const char*)) {
  if (target && capacity > 0) target[0] = '\0';
  if (count < 1) return;
  if (!target && capacity == 0) capacity = SM_IO_BUFFER - 2;
  if (!target && capacity > SM_IO_BUFFER) capacity = SM_IO_BUFFER;
  SmFormatOut out{target, capacity, line, {}, false};
  if (!smIoFormatCell(cells, count, false)) {
    out.finish();
    return;
  }
  const char* format = static_cast<const char*>(SmSymbDataPtr(SmSymbResolve(&cells[0])));
  int next = 1;
  for (const char* p = format ? format : ""; *p;) {
    // Ends the run when a target is full; in line mode it passes a full line on and continues.
    if (!out.beforeItem()) break;
    // Knows \n, \r and \t; another character stands for itself, so a doubled backslash gives one.
    // A backslash at the very end of the format has no partner and is printed as text.
    if (*p == '\\' && p[1]) {
      const char c = p[1];
      out.append(std::string(1, c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c));
      p += 2;
    } else if (*p == '%') {
      // Finds the character that ends the conversion, so that "%5.2f" is cut out whole and can be
      // given to snprintf. The zero byte is tested separately because strchr would find it too.
      const char* q = p + 1;
      while (*q && !std::strchr("dfegxsc% ", *q) && !std::strchr("FEG", *q)) ++q;
      const char end = *q;
      std::string conversion(p, static_cast<size_t>((end ? q + 1 : q) - p));
      p = end ? q + 1 : q;
      if (end == '%' && conversion == "%%") {
        out.append("%");
        continue;
      }
      // The message is a run error, and the "?" marks the place in the output.
      if (next >= count) {
        SmMsgCode(102, 7000017);
        out.append("?");
        continue;
      }
      // The value is used up even if it turns out not to fit the conversion, which keeps later
      // values in step with their conversions.
      SmValue* value = SmSymbResolve(&cells[next++]);
      const int type = smIoType(value);
      char text[512];
      text[0] = '\0';
      if (end == 's' && type != SM_TYPE_STRING) {
        out.append("**BAD**");
        continue;
      }
      const void* data = SmSymbDataPtr(value);
      std::int32_t word = 0;
      // Copied by bytes, so the data needs no alignment. A cell without data keeps the zero word.
      if (type != SM_TYPE_STRING && data) std::memcpy(&word, data, 4);
      if (type == SM_TYPE_STRING) {
        std::snprintf(text, sizeof text, conversion.c_str(), data ? static_cast<const char*>(data) : "");
      } else if (type == SM_TYPE_REAL) {
        float r;
        std::memcpy(&r, &word, 4);
        // These letters go through smIoReal to keep the decimal point. end is tested as well,
        // since strchr also matches the zero byte of an unfinished conversion.
        if (std::strchr("fegFEG", end) && end)
          std::snprintf(text, sizeof text, "%s", smIoReal(conversion, r).c_str());
        else
          std::snprintf(text, sizeof text, conversion.c_str(), static_cast<double>(r));
      } else {
        std::snprintf(text, sizeof text, conversion.c_str(), word);
      }
      out.append(text);
    } else {
      out.append(std::string(1, *p));
      ++p;
    }
    // A message may have set the abort flag. The loop then stops, but finish still delivers the
    // text gathered so far.
    if (SmMsgExecAbort()) break;
  }
  out.finish();
}

// Interprets descriptors such as 3I5, F8.2, A10, 4X, / and quoted text. While values remain, the
// format starts again from its beginning on a new line. An array supplies its elements one by one
// and keeps its place across descriptors and passes: five elements under (3I4) give a line of
// three and a line of two.
void SmIoFormatEdit(int count, SmValue* cells, char* target, int capacity, void (*line)(const char*)) {
  if (target && capacity > 0) target[0] = '\0';
  if (count < 1) return;
  if (!target && capacity == 0) capacity = SM_IO_BUFFER - 2;
  if (!target && capacity > SM_IO_BUFFER) capacity = SM_IO_BUFFER;
  SmFormatOut out{target, capacity, line, {}, false};
  if (!smIoFormatCell(cells, count, true)) {
    out.finish();
    return;
  }
  const char* format = static_cast<const char*>(SmSymbDataPtr(SmSymbResolve(&cells[0])));
  if (!format) format = "";
  int next = 1;
  // Array in progress: its cell, element count and the next element.
  SmValue* array = nullptr;
  int arrayCount = 0, arrayNext = 0;
  bool done = false;
  while (!done) {
    // Counts the values used in this pass; a pass that uses none would otherwise repeat for ever.
    int taken = 0;
    const char* p = format;
    while (*p && !done) {
      // Parentheses and commas merely separate items. They form no groups, so a count before a
      // parenthesis is reported as an unknown descriptor.
      if (std::strchr(" \t(),", *p)) {
        ++p;
        continue;
      }
      if (!out.beforeItem()) {
        done = true;
        break;
      }
      if (*p == '/') {
        out.newline();
        ++p;
        continue;
      }
      // A doubled quote inside the literal stands for one quote: 'it''s' prints it's. Without a
      // closing quote the literal runs to the end of the format.
      if (*p == '\'') {
        std::string literal;
        ++p;
        while (*p) {
          if (*p == '\'' && p[1] == '\'') {
            literal.push_back('\'');
            p += 2;
          } else if (*p == '\'') {
            ++p;
            break;
          } else {
            literal.push_back(*p++);
          }
        }
        out.append(literal);
        continue;
      }
      // The count before the letter: 3 in 3I5. A missing or zero count means 1.
      int repeat = 0;
      while (std::isdigit(static_cast<unsigned char>(*p))) repeat = repeat * 10 + (*p++ - '0');
      if (repeat == 0) repeat = 1;
      const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
      if (!*p) break;
      ++p;
      // F8.2 gives width 8 and precision 2, and F8. gives precision 0; -1 means that no point was
      // written.
      int width = 0, precision = -1;
      if (std::strchr("IFEGA", letter)) {
        while (std::isdigit(static_cast<unsigned char>(*p))) width = width * 10 + (*p++ - '0');
        if (*p == '.') {
          ++p;
          precision = 0;
          while (std::isdigit(static_cast<unsigned char>(*p))) precision = precision * 10 + (*p++ - '0');
        }
      }
      if (letter == 'X') {
        // Limited to the room left, so a huge count does not build a huge string.
        int n = repeat < out.room() ? repeat : out.room();
        if (n > 0) out.append(std::string(static_cast<size_t>(n), ' '));
        continue;
      }
      if (!std::strchr("IFEGA", letter)) {
        SmMsgCode(102, 7000016);
        continue;
      }
      char conversion[32];
      const char* lower = letter == 'F' ? "f" : letter == 'E' ? "E" : letter == 'G' ? "G" : "d";
      if (letter == 'A') {
        if (width > 0 && precision >= 0)
          std::snprintf(conversion, sizeof conversion, "%%-%d.%ds", width, precision);
        else if (width > 0)
          std::snprintf(conversion, sizeof conversion, "%%-%ds", width);
        else {
          std::snprintf(conversion, sizeof conversion, "%%-s");
          // Not part of the conversion: it limits the characters taken from a value that is not a
          // string.
          width = 4;
        }
      } else if (width > 0 && precision >= 0 && letter != 'I') {
        std::snprintf(conversion, sizeof conversion, "%%%d.%d%s", width, precision, lower);
      } else if (width > 0) {
        std::snprintf(conversion, sizeof conversion, "%%%d%s", width, lower);
      } else {
        std::snprintf(conversion, sizeof conversion, "%%%s", lower);
      }
      for (int r = 0; r < repeat; ++r) {
        // Running out of values ends the run at this descriptor. Literals before it are already
        // printed, those after it are not: I4,' a',I4,' b' with one value stops after a.
        if (!array && next >= count) {
          done = true;
          break;
        }
        SmValue* value;
        const char* data;
        if (!array) {
          value = SmSymbResolve(&cells[next++]);
          if (value && value->bounds) {
            array = value;
            arrayCount = SmBltArrayCount(value);
            arrayNext = 0;
            // An empty array prints nothing, but uses up its cell and one repetition.
            if (arrayCount <= 0) {
              array = nullptr;
              continue;
            }
          }
        }
        int type;
        if (array) {
          value = array;
          type = array->dataType & SM_TYPE_MASK;
          // String elements lie maxLen + 1 bytes apart and others 4: with maxLen 10, element 2
          // starts at byte 22.
          const int element = type == SM_TYPE_STRING ? array->maxLen + 1 : 4;
          data = static_cast<const char*>(SmSymbDataPtr(array)) + static_cast<long long>(arrayNext) * element;
          if (++arrayNext >= arrayCount) array = nullptr;
        } else {
          type = value ? value->dataType & SM_TYPE_MASK : SM_TYPE_NONE;
          data = value ? static_cast<const char*>(SmSymbDataPtr(value)) : nullptr;
        }
        // Counted before the data is checked, so a pass over cells without data still makes
        // progress.
        ++taken;
        if (!data) continue;
        char text[512];
        text[0] = '\0';
        std::int32_t word = 0;
        if (type != SM_TYPE_STRING) std::memcpy(&word, data, 4);
        if ((type == SM_TYPE_INTEGER || type == SM_TYPE_LOGICAL) && letter == 'I') {
          std::snprintf(text, sizeof text, conversion, word);
        } else if (type == SM_TYPE_REAL && std::strchr("FEG", letter)) {
          float v;
          std::memcpy(&v, &word, 4);
          std::string s = smIoReal(conversion, v);
          // Shortens a real that is wider than its field by dropping digits from the end, or those
          // before the exponent, without rounding. With F6.3, 1234.568 becomes 1234.5; at width 8,
          // 1.234567E+10 becomes 1.23E+10.
          while (width > 0 && static_cast<int>(s.size()) > width) {
            const size_t e = s.find_first_of("Ee");
            if (e == std::string::npos)
              s.pop_back();
            else if (e > 0)
              s.erase(e - 1, 1);
            else
              break;
          }
          std::snprintf(text, sizeof text, "%s", s.c_str());
        } else if (type == SM_TYPE_STRING && letter == 'A') {
          std::snprintf(text, sizeof text, conversion, data);
        } else if (letter == 'A') {
          // Under A, a value that is not a string is read as characters packed into its 4 bytes,
          // up to the first zero byte.
          std::string raw;
          for (int k = 0; k < width && k < 4 && data[k]; ++k) raw.push_back(data[k]);
          std::snprintf(text, sizeof text, "%s", raw.c_str());
        } else if (type == SM_TYPE_REAL) {
          float v;
          std::memcpy(&v, &word, 4);
          std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
        } else {
          std::snprintf(text, sizeof text, "%d", word);
        }
        out.append(text);
      }
      if (SmMsgExecAbort()) done = true;
    }
    if (done || out.full) break;
    const bool remaining = array || next < count;
    if (!remaining) break;
    // Values remain but the format has no descriptor to take them. The return bypasses finish, so
    // a target stays empty.
    if (taken == 0) {
      SmMsgCode(102, 7000016);
      return;
    }
    out.newline();
  }
  // Closes the last line. smIoFormatInto removes this newline again from a target.
  if (!out.full) out.append("\n");
  out.finish();
}

// Each argument is converted and written by itself, so two arguments never share an output line;
// SmBltIoWriteLine joins them instead.
void SmBltIoWrite(int argc, SmValue* argv, SmValue* result) {
  for (int i = 0; i < argc; ++i) {
    SmDynStr text;
    SmDynStrClear(&text);
    SmValueToText(&argv[i], 1, &text);
    if (text.data && text.length > 0) SmIoWriteLines(text.data);
    SmDynStrRelease(&text);
  }
  smIoRsymDefined(result, "SmBltIoWrite");
}

void SmBltIoWriteLine(int argc, SmValue* argv, SmValue* result) {
  // A line of a few items needs no allocation.
  char room[256];
  SmDynStr text;
  SmDynStrLend(&text, room, static_cast<int>(sizeof room));
  for (int i = 0; i < argc; ++i) {
    // The blank goes between items, not before the first or after the last.
    if (i > 0) SmDynStrAppend(&text, " ");
    SmValueToText(&argv[i], 1, &text);
  }
  if (text.data && text.length > 0) SmIoWriteLines(text.data);
  SmDynStrRelease(&text);
  smIoRsymDefined(result, "SmBltIoWrite");
}

void SmBltIoWriteC(int argc, SmValue* argv, SmValue* result) {
  SmIoFormatPrintf(argc, argv, nullptr, SM_IO_WIDTH, SmIoWriteLines);
  smIoRsymDefined(result, "SmBltIoWriteC");
}

void SmBltIoWriteF(int argc, SmValue* argv, SmValue* result) {
  SmIoFormatEdit(argc, argv, nullptr, SM_IO_WIDTH, SmIoWriteLines);
  smIoRsymDefined(result, "SmBltIoWriteF");
}

namespace {

// argv[0] is the string variable to fill, argv[1] the format and the rest the values. The text
// goes straight into the variable's data, so its area must hold maxLen + 1 bytes.
void smIoFormatInto(int argc, SmValue* argv, SmValue* result, bool edit) {
  if (argc < 1) return;
  SmValue* target = SmSymbFindTarget(&argv[0]);
  if (!target || (target->dataType & SM_TYPE_MASK) != SM_TYPE_STRING || target->bounds) {
    SmMsgCodeInt(103, 7000019, 1);
    return;
  }
  char* area = static_cast<char*>(SmSymbDataPtr(target));
  if (!area) return;
  if (edit) {
    // The format is argv[1], hence the shift by one. With no format given the count is 0 and the
    // variable just becomes empty.
    SmIoFormatEdit(argc - 1, argv + 1, area, target->maxLen + 1, nullptr);
    const size_t n = std::strlen(area);
    if (n > 0 && area[n - 1] == '\n') area[n - 1] = '\0';
  } else {
    SmIoFormatPrintf(argc - 1, argv + 1, area, target->maxLen + 1, nullptr);
  }
  (void)result;
}

}  // namespace

void SmBltIoFormatC(int argc, SmValue* argv, SmValue* result) {
  smIoFormatInto(argc, argv, result, false);
  smIoRsymDefined(result, "SmBltIoFormatC");
}

void SmBltIoFormatF(int argc, SmValue* argv, SmValue* result) {
  smIoFormatInto(argc, argv, result, true);
  smIoRsymDefined(result, "SmBltIoFormatF");
}
