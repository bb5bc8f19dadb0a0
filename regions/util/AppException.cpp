// Application exception and message objects.
#include "regions/util/AppException.h"

#include <cstring>
#include <iostream>

#include "utilities/message/message.h"

namespace {

// Keeps a message code with its string, integer and real arguments, and passes them to the message
// facility when the message is shown, written or turned into text. An exception owns one such
// message and delegates its output to it. Silence works through code 0: a silent exception gives
// its message that code, and the message's output methods return early on it. Arguments have to be
// added before output, because the arrays are read at that moment.
constexpr int kAppMsgInert = 4;
constexpr int kAppMsgTextWidth = 80;
// 256 characters and the terminator.
constexpr int kAppMsgStringBuffer = 257;

}  // namespace

AppMessage::AppMessage() = default;

AppMessage::AppMessage(int code) : code_(code) {}

AppMessage::AppMessage(const AppMessage& other) { copyFrom(other); }

AppMessage& AppMessage::operator=(const AppMessage& other) {
  if (this != &other) copyFrom(other);
  return *this;
}

AppMessage::~AppMessage() = default;

// Copies all slots, used or not, so nothing of the target's former arguments remains.
void AppMessage::copyFrom(const AppMessage& other) {
  code_ = other.code_;
  stringCount_ = other.stringCount_;
  integerCount_ = other.integerCount_;
  realCount_ = other.realCount_;
  for (int i = 0; i < APP_MSG_MAX_ARGS; ++i) {
    strings_[i] = other.strings_[i];
    integers_[i] = other.integers_[i];
    reals_[i] = other.reals_[i];
  }
}

// Each kind has its own counter, so call order matters only within a kind: string, integer, string
// fills strings 0 and 1 and integer 0.
void AppMessage::addString(const std::string& value) {
  if (stringCount_ < APP_MSG_MAX_ARGS) strings_[stringCount_++] = value;
}

void AppMessage::addReal(float value) {
  if (realCount_ < APP_MSG_MAX_ARGS) reals_[realCount_++] = value;
}

void AppMessage::addInteger(int value) {
  if (integerCount_ < APP_MSG_MAX_ARGS) integers_[integerCount_++] = value;
}

int AppMessage::getCode() const { return code_; }

int AppMessage::display(int type, int applCode) const {
  if (code_ == 0) return kAppMsgInert;
  const char* strings[APP_MSG_MAX_ARGS];
  // The pointers refer to the text held in strings_ and serve this call only; entries from
  // stringCount_ on are not set.
  for (int i = 0; i < stringCount_; ++i) strings[i] = strings_[i].c_str();
  return MsgToFormC(code_, type, applCode, integers_, reals_, stringCount_, strings);
}

int AppMessage::toText(int type, int applCode, int channel) const {
  if (code_ == 0) return kAppMsgInert;
  const char* strings[APP_MSG_MAX_ARGS];
  for (int i = 0; i < stringCount_; ++i) strings[i] = strings_[i].c_str();
  MsgToTextC(code_, type, applCode, integers_, reals_, stringCount_, strings, kAppMsgTextWidth, channel);
  return 0;
}

std::string AppMessage::toString(int type, int applCode) const {
  if (code_ == 0) return std::string();
  char buffer[kAppMsgStringBuffer];
  std::memset(buffer, 0, sizeof buffer);
  const char* strings[APP_MSG_MAX_ARGS];
  for (int i = 0; i < stringCount_; ++i) strings[i] = strings_[i].c_str();
  const int width = kAppMsgStringBuffer - 1;
  // A positive result means that more lines wait to be fetched by the loop below.
  int left = MsgToStringC(code_, type, applCode, integers_, reals_, stringCount_, strings, width, buffer);
  // Bounds the text even when all 256 characters were filled.
  buffer[width] = '\0';
  std::string text(buffer);
  // The header line of a message type and the text's own lines follow one
  // another, separated by line breaks.
  while (left > 0 && static_cast<int>(text.size()) < width) {
    left = MsgNextLineC(width, buffer);
    buffer[width] = '\0';
    text += '\n';
    text += buffer;
  }
  // The length is tested before a line is fetched, so the last one can overshoot: 250 characters,
  // a break and 40 more make 291, cut to 256.
  if (static_cast<int>(text.size()) > width) text.resize(width);
  return text;
}

AppException::AppException() = default;

AppException::AppException(int status, int silent)
    : silent_(silent), status_(status), message_(silent == 0 ? status : 0) {}

AppException::AppException(const AppException& other) = default;

AppException::~AppException() = default;

int AppException::getStatus() const { return status_; }

int AppException::isSilent() const { return silent_; }

int AppException::display(int type, int applCode) const {
  if (silent_) return kAppMsgInert;
  return message_.display(type, applCode);
}

void AppException::toText(int type, int applCode, int channel) const {
  if (silent_) return;
  message_.toText(type, applCode, channel);
}

// Needs no silent test, since the message of a silent exception has code 0 and gives an empty
// string.
std::string AppException::toString(int type, int applCode) const { return message_.toString(type, applCode); }

AppStdException::AppStdException() : AppException() { std::cerr << "std::exception caught." << std::endl; }

AppStdException::AppStdException(const std::exception& e, const char* routine, int line, int status)
    : AppException(status, 0) {
  const char* text = e.what();
  if (routine) std::cerr << "std::exception from " << routine << " at line " << line << " - " << text << std::endl;
  // The text is copied into the message, so it outlives the caught exception.
  mutableMessage().addString(text);
}

AppStdException::~AppStdException() = default;
