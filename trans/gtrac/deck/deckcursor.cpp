#include "trans/gtrac/deck/deckcursor.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/rw/rwtokenizer.h"

namespace {

constexpr char deckcurStringMarker[] = "GSSL_STR";
constexpr std::size_t deckcurStringMarkerLength = sizeof deckcurStringMarker - 1;

// True when the text is the marker, byte for byte.
bool deckcurIsStringMarker(const RWCString& text) {
  return text.length() == deckcurStringMarkerLength &&
         std::memcmp(text.data(), deckcurStringMarker, deckcurStringMarkerLength) == 0;
}

}  // namespace

// ---- CDeckCursor -------------------------------------------------------------

CDeckCursor::CDeckCursor() : lineNumber_(0) {}

CDeckCursor::~CDeckCursor() = default;

RWCString CDeckCursor::currentLine() const { return currentLine_; }

int CDeckCursor::lineNumber() const { return lineNumber_; }

RWCString CDeckCursor::position() const {
  char buf[256];
  std::snprintf(buf, sizeof buf, "line %i of deck %s", lineNumber_, fileName_.data());
  return RWCString(buf);
}

std::ostream& operator<<(std::ostream& os, const CDeckCursor& cursor) { return os << cursor.currentLine(); }

namespace {

// atof of the text through a NUL-terminated copy (hexadecimal numbers and values out of range).
float deckcurLibraryReal(const char* text, std::size_t length) {
  char copy[256];
  std::string longer;
  const char* z = copy;
  if (length < sizeof copy) {
    std::memcpy(copy, text, length);
    copy[length] = '\0';
  } else {
    longer.assign(text, length);
    z = longer.c_str();
  }
  return static_cast<float>(std::atof(z));
}

}  // namespace

namespace {

// White space as isspace takes it in the C locale.
inline bool deckcurIsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

inline bool deckcurIsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Exact powers of ten of a double.
constexpr double deckcurPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value of eight digits whose bytes are v, or a value above 99999999 when one of the bytes
// is no digit.
inline std::uint64_t deckcurEightDigits(std::uint64_t v) {
  // Every byte from '0' to '9': its high nibble is 3, and adding 6 to it keeps it 3.
  if (((v & 0xF0F0F0F0F0F0F0F0ull) | (((v + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) !=
      0x3333333333333333ull)
    return ~std::uint64_t{0};
  v -= 0x3030303030303030ull;
  // Pairs, then fours, then the eight digits: the first byte is the most significant digit.
  v = v * 10 + (v >> 8);
  v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
       (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
      32;
  return v & 0xFFFFFFFFull;
}

// True for the letters that open an exponent: 'E' and 'e', and 'D' and 'd' as Fortran writes
// double-precision reals.
inline bool deckcurIsExponentLetter(char c) {
  const char lower = static_cast<char>(c | 0x20);
  return lower == 'e' || lower == 'd';
}

// The value of the unsigned decimal number at p: digits with an optional point (any number of
// decimals, or none), then an optional exponent ('E', 'e', 'D' or 'd', an optional sign and its
// digits); the text after the number is not read, as atof does not read it. One multiplication or
// division of two exact doubles rounds the value correctly, as strtod does, when at most 19
// significant digits make a mantissa up to 2^53 and the power of ten is within 1e22. False for any
// other text (no digit, a hexadecimal number, more digits, a larger power), which the general
// conversion reads.
inline bool deckcurExponentForm(const char* p, const char* end, double& value) {
  // Below this a mantissa takes one more digit; at or above it has 19 significant digits.
  constexpr std::uint64_t kNineteenDigits = 1000000000000000000ull;
  std::uint64_t mantissa = 0;
  const char* const first = p;
  for (; p < end && deckcurIsDigit(*p); ++p) {
    if (mantissa >= kNineteenDigits) return false;
    mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  }
  bool any = p != first;
  int scale = 0;  // power of ten of the mantissa's last digit
  if (p < end && *p == '.') {
    const char* const decimals = ++p;
    // Eight decimals at a time while the mantissa has room for them.
    if constexpr (std::endian::native == std::endian::little) {
      while (end - p >= 8 && mantissa < 10000000000ull) {
        std::uint64_t bytes;
        std::memcpy(&bytes, p, sizeof bytes);
        const std::uint64_t eight = deckcurEightDigits(bytes);
        if (eight > 99999999ull) break;
        mantissa = mantissa * 100000000ull + eight;
        p += 8;
      }
    }
    for (; p < end && deckcurIsDigit(*p); ++p) {
      if (mantissa >= kNineteenDigits) return false;
      mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    }
    scale = -static_cast<int>(p - decimals);
    any = any || p != decimals;
  }
  if (!any) return false;
  if (p < end) {
    if (deckcurIsExponentLetter(*p)) {
      const char* q = p + 1;
      bool negative = false;
      if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
      if (q < end && deckcurIsDigit(*q)) {
        int exponent = 0;
        for (; q < end && deckcurIsDigit(*q); ++q) {
          if (exponent > 999) return false;
          exponent = exponent * 10 + (*q - '0');
        }
        scale += negative ? -exponent : exponent;
      }
    } else if ((*p == 'x' || *p == 'X') && p - first == 1 && *first == '0') {
      return false;
    }
  }
  if (mantissa == 0) {
    value = 0.0;
    return true;
  }
  if (mantissa > (std::uint64_t{1} << 53) || scale < -22 || scale > 22) return false;
  const double m = static_cast<double>(mantissa);
  value = scale < 0 ? m / deckcurPowers[-scale] : m * deckcurPowers[scale];
  return true;
}

}  // namespace

namespace {

// deckFieldReal of any text: white space, a sign, then the number as atof reads it, a 'D' exponent
// read as 'E'.
[[gnu::noinline]] float deckcurAnyFieldReal(const char* text, std::size_t length) {
  const char* p = text;
  const char* end = text + length;
  while (p < end && deckcurIsSpace(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
    if (p < end && (*p == '+' || *p == '-')) return 0.0f;
  }
  if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return deckcurLibraryReal(text, length);
  double v = 0.0;
  if (!deckcurExponentForm(p, end, v)) {
    // The general conversions read 'E' and 'e' only: a 'D' or 'd' exponent is read from a copy
    // that has 'E' in its place.
    std::string copy;
    const char* q = p;
    while (q < end && (deckcurIsDigit(*q) || *q == '.')) ++q;
    if (q > p && q < end && (*q == 'D' || *q == 'd')) {
      copy.assign(p, end);
      copy[static_cast<std::size_t>(q - p)] = 'E';
      p = copy.data();
      end = p + copy.size();
    }
    const std::from_chars_result r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return 0.0f;
    if (r.ec != std::errc()) {
      const float magnitude = deckcurLibraryReal(p, static_cast<std::size_t>(end - p));
      return negative ? -magnitude : magnitude;
    }
  }
  return static_cast<float>(negative ? -v : v);
}

}  // namespace

namespace {

// The value of the 15 characters at p when they are a digit, a point, eight decimals, 'e' or 'E',
// a sign and three exponent digits (the form the FEM stream writes), as deckcurExponentForm reads
// them; false for any other text and for exponents whose power of ten is out of its range.
inline bool deckcurStreamForm(const char* p, double& value) {
  if constexpr (std::endian::native != std::endian::little) {
    return false;
  } else {
    if (!deckcurIsDigit(p[0]) || p[1] != '.' || (p[10] | 0x20) != 'e' || (p[11] != '+' && p[11] != '-') ||
        !deckcurIsDigit(p[12]) || !deckcurIsDigit(p[13]) || !deckcurIsDigit(p[14]))
      return false;
    std::uint64_t bytes;
    std::memcpy(&bytes, p + 2, sizeof bytes);
    const std::uint64_t eight = deckcurEightDigits(bytes);
    if (eight > 99999999ull) return false;
    const std::uint64_t mantissa = static_cast<std::uint64_t>(p[0] - '0') * 100000000ull + eight;
    if (mantissa == 0) {
      value = 0.0;
      return true;
    }
    const int exponent = (p[12] - '0') * 100 + (p[13] - '0') * 10 + (p[14] - '0');
    const int scale = (p[11] == '-' ? -exponent : exponent) - 8;
    if (scale < -22 || scale > 22) return false;
    const double m = static_cast<double>(mantissa);
    value = scale < 0 ? m / deckcurPowers[-scale] : m * deckcurPowers[scale];
    return true;
  }
}

}  // namespace

float deckFieldReal(const char* text, std::size_t length) {
  // Blanks and a sign before the exponent form: the field as deck writers give it.
  const char* p = text;
  const char* end = text + length;
  while (p < end && *p == ' ') ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  double v;
  if (end - p == 15 && deckcurStreamForm(p, v)) return static_cast<float>(negative ? -v : v);
  if (deckcurExponentForm(p, end, v)) return static_cast<float>(negative ? -v : v);
  return deckcurAnyFieldReal(text, length);
}

// ---- CDeckCursorR ------------------------------------------------------------

const char* const CDeckCursorR::kDefaultBlankPattern = "[\\x000-\\xFFF]";

CDeckCursorR::CDeckCursorR(const char* name) : CDeckCursorR(name, kDefaultBlankPattern) {}

CDeckCursorR::CDeckCursorR(const char* name, const char* blankPattern)
    : column_(0),
      buffer_(),
      blockBegin_(0),
      blockEnd_(0),
      streamDone_(false),
      blankPattern_(blankPattern),
      defaultBlankPattern_(std::strcmp(blankPattern, kDefaultBlankPattern) == 0),
      tokenizerStale_(false),
      pushedBack_(false),
      firstTokenPending_(false),
      tokenCount_(0),
      ended_(false),
      lineTooLong_(false) {
  open(name ? name : "");
}

CDeckCursorR::~CDeckCursorR() {
  if (stream_.is_open()) stream_.close();
}

void CDeckCursorR::open(const char* name) {
  std::string given(name);
  // Directory: up to and including the last separator.
  size_t sep = given.find_last_of("\\/");
  if (sep == std::string::npos) {
    directory_ = "./";
    fileName_ = given;
  } else {
    directory_ = given.substr(0, sep + 1);
    fileName_ = given.substr(sep + 1);
  }
  if (fileName_.first('.') == RW_NPOS) {
    fileName_ = fileName_.strip(RWCString::trailing);
    fileName_ += ".dat";
  }
  RWCString path = directory_ + fileName_;
  openError_ = 0;
  errno = 0;
  stream_.open(path.data(), std::ios::in);
  if (!stream_.good()) {
    openError_ = errno != 0 ? errno : EIO;
    std::cerr << "Error opening " << path << ": " << std::strerror(openError_) << std::endl;
    ended_ = true;
  }
}

void CDeckCursorR::setBlankPattern(const char* pattern) {
  blankPattern_ = pattern;
  defaultBlankPattern_ = pattern && std::strcmp(pattern, kDefaultBlankPattern) == 0;
}

bool CDeckCursorR::matchesBlankPattern() const {
  if (!defaultBlankPattern_) return blankPattern_.index(currentLine_) != RW_NPOS;
  // The default pattern's set: NUL and the characters from '0' up.
  for (unsigned char c : currentLine_.std())
    if (c == 0 || c >= '0') return true;
  return false;
}

RWCTokenizer* CDeckCursorR::newTokenizer() {
  tokenizer_ = std::make_unique<RWCTokenizer>(currentLine_);
  tokenizerStale_ = false;
  return tokenizer_.get();
}

RWCString CDeckCursorR::nextToken() {
  if (tokenizerStale_) newTokenizer();
  if (!tokenizer_) return RWCString();
  return (*tokenizer_)(" \t\n");
}

float CDeckCursorR::nextReal() {
  const RWCString token = nextToken();
  return deckFieldReal(token.data(), token.length());
}

RWCString CDeckCursorR::nextField() { return nextToken(); }

RWCString CDeckCursorR::keyword() {
  RWCTokenizer fresh(currentLine_);
  return fresh(" \t\n");
}

bool CDeckCursorR::userQuery(const char*) { return false; }

bool CDeckCursorR::nextLine(const char*& text, std::size_t& length) {
  if (!block_) block_ = std::make_unique_for_overwrite<char[]>(kBlockSize);
  for (;;) {
    const char* begin = block_.get() + blockBegin_;
    const std::size_t available = blockEnd_ - blockBegin_;
    lineStart_ = blockOffset_ + blockBegin_;
    if (const void* lineEnd = std::memchr(begin, '\n', available)) {
      text = begin;
      length = static_cast<std::size_t>(static_cast<const char*>(lineEnd) - begin);
      blockBegin_ += length + 1;
      return true;
    }
    // The rest of the block is a line without its end: the last line of the file, or a line
    // too long for any card.
    if (streamDone_ || available == kBlockSize) {
      if (available == 0) return false;
      text = begin;
      length = available;
      blockBegin_ = blockEnd_;
      return true;
    }
    // The line's start moves to the front, the file fills the rest of the block.
    std::memmove(block_.get(), begin, available);
    blockOffset_ += blockBegin_;
    blockBegin_ = 0;
    blockEnd_ = available;
    stream_.read(block_.get() + available, static_cast<std::streamsize>(kBlockSize - available));
    const std::streamsize got = stream_.gcount();
    if (got > 0) blockEnd_ += static_cast<std::size_t>(got);
    if (got <= 0 || !stream_) streamDone_ = true;
  }
}

void CDeckCursorR::nextCard() {
  if (pushedBack_) {
    pushedBack_ = false;
    return;
  }
  tokenCount_ = 0;
  for (;;) {
    if (ended_) return;
    const char* text = nullptr;
    std::size_t length = 0;
    const bool got = nextLine(text, length);
    ++lineNumber_;
    cardOffset_ = got ? lineStart_ : blockOffset_ + blockEnd_;
    if (!got) {
      // End of file or a read failure: nothing more to read.
      currentLine_ = RWCString();
      ended_ = true;
      return;
    }
    if (length > 0 && text[length - 1] == '\r') --length;
    if (length > static_cast<std::size_t>(kMaxLine)) {
      currentLine_ = RWCString(text, kMaxLine);
      ended_ = true;
      lineTooLong_ = true;
      return;
    }
    // In place: the line's room is reused from card to card.
    currentLine_.remove(0).append(text, length);
    if (length == 0 || matchesBlankPattern()) break;
  }
  column_ = 0;
  firstTokenPending_ = false;
  // The line's tokenizer is made when a token is first asked for.
  tokenizerStale_ = true;
}

bool CDeckCursorR::startAt(std::uint64_t offset, int linesBefore) {
  blockBegin_ = 0;
  blockEnd_ = 0;
  blockOffset_ = offset;
  lineStart_ = offset;
  cardOffset_ = offset;
  streamDone_ = false;
  pushedBack_ = false;
  firstTokenPending_ = false;
  tokenCount_ = 0;
  lineTooLong_ = false;
  lineNumber_ = linesBefore;
  column_ = 0;
  currentLine_ = RWCString();
  tokenizerStale_ = true;
  ended_ = true;
  if (!stream_.is_open()) return false;
  stream_.clear();
  stream_.seekg(static_cast<std::streamoff>(offset));
  if (!stream_) return false;
  ended_ = false;
  return true;
}

void CDeckCursorR::pushBack() {
  pushedBack_ = true;
  firstTokenPending_ = true;
}

void CDeckCursorR::readToken(RWCString& value) { value = nextToken(); }

CDeckCursorR& CDeckCursorR::readString(RWCString& value) {
  if (firstTokenPending_) {
    value = firstTokens_[firstToken_];
    firstTokenPending_ = false;
    tokenCount_ = 1;
    return *this;
  }
  readToken(value);
  if (deckcurIsStringMarker(value)) {
    value = "0";
  } else if (tokenCount_ == 0) {
    firstTokens_[firstToken_] = value;
  }
  ++tokenCount_;
  return *this;
}

CDeckCursorR& CDeckCursorR::skipString() {
  if (firstTokenPending_) {
    firstTokenPending_ = false;
    tokenCount_ = 1;
    return *this;
  }
  if (tokenCount_ == 0) {
    // The line's first token, kept as readString keeps it.
    RWCString& next = firstTokens_[1 - firstToken_];
    readToken(next);
    if (!deckcurIsStringMarker(next)) firstToken_ = 1 - firstToken_;
  } else {
    readToken(skipped_);
  }
  ++tokenCount_;
  return *this;
}

CDeckCursorR& CDeckCursorR::readInt(int& value) {
  std::snprintf(buffer_, sizeof buffer_, "%s", nextToken().data());
  if (std::strcmp(buffer_, deckcurStringMarker) == 0) {
    value = 0;
  } else {
    std::istringstream in(buffer_);
    int v;
    if (in >> v) value = v;
  }
  ++tokenCount_;
  return *this;
}

CDeckCursorR& CDeckCursorR::readReal(float& value) {
  value = nextReal();
  ++tokenCount_;
  return *this;
}

CDeckCursorR& CDeckCursorR::readDouble(double& value) {
  std::snprintf(buffer_, sizeof buffer_, "%s", nextField().data());
  if (std::strcmp(buffer_, deckcurStringMarker) == 0) {
    value = 0.0;
  } else {
    std::istringstream in(buffer_);
    double v;
    if (in >> v) value = v;
  }
  ++tokenCount_;
  return *this;
}
