#include "trans/gtrac/deck/deckcursor.h"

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

// ---- CDeckCursorR ------------------------------------------------------------

const char* const CDeckCursorR::kDefaultBlankPattern = "[\\x000-\\xFFF]";

CDeckCursorR::CDeckCursorR(const char* name) : CDeckCursorR(name, kDefaultBlankPattern) {}

CDeckCursorR::CDeckCursorR(const char* name, const char* blankPattern)
    : column_(0),
      buffer_(),
      blankPattern_(blankPattern),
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

void CDeckCursorR::setBlankPattern(const char* pattern) { blankPattern_ = pattern; }

RWCTokenizer* CDeckCursorR::newTokenizer() {
  tokenizer_ = std::make_unique<RWCTokenizer>(currentLine_);
  return tokenizer_.get();
}

RWCString CDeckCursorR::nextToken() {
  if (!tokenizer_) return RWCString();
  return (*tokenizer_)(" \t\n");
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
    std::string line;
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
    currentLine_ = RWCString(line);
    if (currentLine_.length() == 0 || blankPattern_.index(currentLine_) != RW_NPOS) break;
  }
  column_ = 0;
  firstTokenPending_ = false;
  newTokenizer();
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
  value = static_cast<float>(std::atof(nextToken().data()));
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
