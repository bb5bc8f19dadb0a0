/*
 * Writes log text to standard output and to one message file shared by the process, counts
 * warnings and errors, and ends the run by throwing CRunEnd. On a thread with a capture, info,
 * warning, error, fatal and the << operators record their text there instead; replay later puts it
 * through the same steps on the thread that owns the streams. The file is opened at the first
 * write, so its name must be set before that. The counts and the file have no lock, so threads
 * that log side by side need captures.
 */
#include "trans/gtrac/deck/messagelog.h"

#include "trans/gtrac/deck/messagefile.h"
#include "trans/gtrac/deck/readcapture.h"
#include "trans/gtrac/deck/runend.h"
#include "utilities/io/filename.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

// Process-wide state shared by every log.
int msglogWarnings = 0;
int msglogErrors = 0;
// Stays 0 until debugLevel() is called, so a log whose level is above 0 is silent by default.
int msglogDebugLevel = 0;
// Holds 256 characters and the terminator; an empty string means that no file is named.
char msglogFileName[257] = "";
std::unique_ptr<CMessageFile> msglogFile;
bool msglogNoticePending = true;
CMessageLog::ErrorCopy msglogErrorCopy = nullptr;
const char* const msglogFallbackName = "./Message.msg";

}  // namespace

// ---- CMessageFile ------------------------------------------------------------

CMessageFile::CMessageFile(const char* name) {
  // 255 characters and the terminator fill name_ exactly.
  if (std::strlen(name) <= 255) {
    std::strcpy(name_, name);
  } else {
    std::strcpy(name_, msglogFallbackName);
    std::cout << "Message file name too long, will create file: " << msglogFallbackName << std::endl;
  }
  // Drops what an earlier run left in the file; the reopening in messageFile() appends instead.
  open(name_, std::ios::out | std::ios::trunc);
}

CMessageFile::~CMessageFile() {
  if (is_open()) close();
}

// ---- CMessageLog -------------------------------------------------------------

CMessageLog::CMessageLog() : fileOutput_(1), level_(0) {}

void CMessageLog::info(const char* text) {
  if (CReadCapture* capture = CReadCapture::current()) {
    capture->add(CReadCapture::kLogInfo, this, text);
    return;
  }
  std::cout << text << std::endl;
  if (fileOutput_) writeToFile(text);
}

void CMessageLog::info(const std::string& text) { info(text.c_str()); }

void CMessageLog::warning(const char* text) {
  // The text is captured without prefix or count, since replay calls warning again and adds both
  // then.
  if (CReadCapture* capture = CReadCapture::current()) {
    capture->add(CReadCapture::kLogWarning, this, text);
    return;
  }
  ++msglogWarnings;
  // Warning 20 is printed and followed by the notice; warning 21 raises the count and prints
  // nothing.
  if (msglogWarnings <= kWarningLimit) info(std::string("WARNING - ") + text);
  if (msglogWarnings == kWarningLimit) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "Too many warnings (%i) - continuing quietly!\n", kWarningLimit);
    info(buf);
  }
}

void CMessageLog::warning(const std::string& text) { warning(text.c_str()); }

void CMessageLog::error(const char* text) {
  if (CReadCapture* capture = CReadCapture::current()) {
    capture->add(CReadCapture::kLogError, this, text);
    return;
  }
  ++msglogErrors;
  const std::string line = std::string("ERROR -") + text;
  // An error below the limit gives two lines on standard output, this one and the "Error:  " line
  // at the end; the file and the error copy get this one alone.
  info(line);
  if (msglogErrorCopy) msglogErrorCopy(line.c_str());
  // Errors 1 to 5 return to the caller. The sixth (6 > 5) throws after its own line has been
  // written.
  if (msglogErrors > kErrorLimit) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "Too many errors (%i) - giving up!", kErrorLimit);
    if (fileOutput_) writeToFile(buf);
    if (msglogErrorCopy) msglogErrorCopy(buf);
    throw CRunEnd(-1, buf);
  }
  std::cout << "Error:  " << text << std::endl;
}

void CMessageLog::error(const std::string& text) { error(text.c_str()); }

void CMessageLog::fatal(const char* text) {
  const std::string line = std::string("FATAL - ") + text;
  if (CReadCapture* capture = CReadCapture::current()) {
    capture->add(CReadCapture::kLogFatal, this, text);
    // The throw is needed here too: callers count on fatal not returning. The message file gets
    // its line at replay.
    throw CRunEnd(1, line);
  }
  if (fileOutput_) writeToFile(line.c_str());
  throw CRunEnd(1, line);
}

void CMessageLog::fatal(const std::string& text) { fatal(text.c_str()); }

void CMessageLog::writeToFile(const char* text) {
  if (CMessageFile* file = messageFile()) *file << text << std::endl;
}

CMessageFile* CMessageLog::messageFile() {
  if (msglogFileName[0] == '\0') {
    // No method of this class turns fileOutput_ on again, so a log that writes before the file is
    // named stays without one.
    fileOutput_ = 0;
    return nullptr;
  }
  // An open file keeps its name: a later setMessageFileName() does not redirect it.
  if (!msglogFile) msglogFile = std::make_unique<CMessageFile>(msglogFileName);
  CMessageFile& file = *msglogFile;
  if (file.good()) return &file;
  // open() fails on a stream that is still open, so the failed stream is closed and its error
  // flags cleared first. Append mode keeps the lines already written.
  if (file.is_open()) file.close();
  file.clear();
  file.open(file.name(), std::ios::out | std::ios::app);
  if (file.good()) return &file;
  if (msglogNoticePending) {
    msglogNoticePending = false;
    std::cout << std::endl
              << "Could not get the valid message file to dump the output" << std::endl
              << "Notning will be written to the Message file. " << std::endl;
  }
  fileOutput_ = 0;
  return nullptr;
}

bool CMessageLog::levelAllows() const { return msglogDebugLevel >= level_; }

template <typename T>
CMessageLog& CMessageLog::put(const T& value) {
  // The level is tested before the capture, so replay writes kLogText without testing it again.
  if (!levelAllows()) return *this;
  if (CReadCapture* capture = CReadCapture::current()) {
    std::ostringstream text;
    text << value;
    capture->text(CReadCapture::kLogText, this, text.str());
    return *this;
  }
  std::cout << value;
  if (fileOutput_) {
    if (CMessageFile* file = messageFile()) *file << value;
  }
  return *this;
}

CMessageLog& CMessageLog::operator<<(const char* text) { return put(text); }
CMessageLog& CMessageLog::operator<<(const std::string& text) { return put(text); }
CMessageLog& CMessageLog::operator<<(int value) { return put(value); }
CMessageLog& CMessageLog::operator<<(float value) { return put(value); }
CMessageLog& CMessageLog::operator<<(double value) { return put(value); }

CMessageLog& CMessageLog::operator<<(std::ostream& (*manip)(std::ostream&)) {
  if (!levelAllows()) return *this;
  if (CReadCapture* capture = CReadCapture::current()) {
    std::ostringstream text;
    manip(text);
    capture->text(CReadCapture::kLogText, this, text.str());
    return *this;
  }
  std::cout << manip;
  if (fileOutput_) {
    if (CMessageFile* file = messageFile()) *file << manip;
  }
  return *this;
}

// Must run on a thread without a capture, or info, warning, error and fatal would record the text
// again instead of writing it.
void CMessageLog::replay(int kind, const std::string& text) {
  switch (kind) {
    case CReadCapture::kLogInfo:
      info(text);
      break;
    case CReadCapture::kLogWarning:
      warning(text);
      break;
    case CReadCapture::kLogError:
      error(text);
      break;
    case CReadCapture::kLogFatal:
      // Needs no break, because fatal always throws.
      fatal(text);
    case CReadCapture::kLogText:
      std::cout << text;
      if (fileOutput_) {
        if (CMessageFile* file = messageFile()) *file << text;
      }
      break;
    default:
      break;
  }
}

void CMessageLog::setMessageFileName(const char* name) {
  char built[1024] = "";
  int status = FileBuildName("", name ? name : "", "msg", "NV", static_cast<int>(sizeof built), built);
  // A name that cannot be built also discards the one set before.
  if (status != 0 || std::strlen(built) > 256) {
    msglogFileName[0] = '\0';
    return;
  }
  std::strcpy(msglogFileName, built);
}

const char* CMessageLog::messageFileName() { return msglogFileName; }

CMessageLog& CMessageLog::instance() {
  static CMessageLog single;
  return single;
}

int CMessageLog::debugLevel() {
  const char* value = std::getenv("KV8_MSG_DEBUG_LEVEL");
  char buf[200] = "";
  if (value) std::snprintf(buf, sizeof buf, "%s", value);
  // An unset or non-numeric variable gives 0. The << operators use the value from the latest call
  // of this function.
  msglogDebugLevel = std::atoi(buf);
  return msglogDebugLevel;
}

void CMessageLog::setErrorCopy(ErrorCopy copy) { msglogErrorCopy = copy; }

// Both limits start afresh, so another 20 warnings can be printed; the message file and its name
// are untouched.
void CMessageLog::resetCounts() {
  msglogWarnings = 0;
  msglogErrors = 0;
}

int CMessageLog::warningCount() { return msglogWarnings; }
int CMessageLog::errorCount() { return msglogErrors; }
