#include "trans/gtrac/deck/deckcursor.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/rw/rwtokenizer.h"

namespace {

const char* const deckcurStringMarker = "GSSL_STR";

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

float deckFieldReal(const char* text, std::size_t length) {
  const char* p = text;
  const char* end = text + length;
  while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
    if (p < end && (*p == '+' || *p == '-')) return 0.0f;
  }
  if (end - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return deckcurLibraryReal(text, length);
  double v = 0.0;
  const std::from_chars_result r = std::from_chars(p, end, v, std::chars_format::general);
  if (r.ec == std::errc::invalid_argument) return 0.0f;
  if (r.ec != std::errc()) return deckcurLibraryReal(text, length);
  return static_cast<float>(negative ? -v : v);
}

// ---- CDeckCursorR ------------------------------------------------------------

const char* const CDeckCursorR::kDefaultBlankPattern = "[\\x000-\\xFFF]";

CDeckCursorR::CDeckCursorR(const char* name) : CDeckCursorR(name, kDefaultBlankPattern) {}

CDeckCursorR::CDeckCursorR(const char* name, const char* blankPattern)
    : column_(0),
      buffer_(),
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
  stream_.open(path.data(), std::ios::in);
  if (!stream_.good()) {
    std::cerr << "Error opening " << path << std::endl;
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

void CDeckCursorR::nextCard() {
  if (pushedBack_) {
    pushedBack_ = false;
    return;
  }
  tokenCount_ = 0;
  for (;;) {
    if (ended_) return;
    std::string& line = lineBuffer_;
    bool got = static_cast<bool>(std::getline(stream_, line));
    ++lineNumber_;
    if (!got) {
      // End of file or a read failure: nothing more to read.
      currentLine_ = RWCString();
      ended_ = true;
      return;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > static_cast<size_t>(kMaxLine)) {
      currentLine_ = RWCString(line.data(), kMaxLine);
      ended_ = true;
      lineTooLong_ = true;
      return;
    }
    currentLine_ = line;
    if (currentLine_.length() == 0 || matchesBlankPattern()) break;
  }
  column_ = 0;
  firstTokenPending_ = false;
  // The line's tokenizer is made when a token is first asked for.
  tokenizerStale_ = true;
}

void CDeckCursorR::pushBack() {
  pushedBack_ = true;
  firstTokenPending_ = true;
}

CDeckCursorR& CDeckCursorR::readString(RWCString& value) {
  if (firstTokenPending_) {
    value = firstToken_;
    firstTokenPending_ = false;
    tokenCount_ = 1;
    return *this;
  }
  RWCString token = nextToken();
  if (token == deckcurStringMarker) {
    value = "0";
  } else {
    value = token;
    if (tokenCount_ == 0) firstToken_ = token;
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
