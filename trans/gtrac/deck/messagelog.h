// The translator's message log: information lines, counted warnings and
// errors with run-wide limits, and a fatal path that ends the run.
#pragma once

#include <iosfwd>
#include <string>

class CMessageFile;

class CMessageLog {
 public:
  static constexpr int kWarningLimit = 20;
  static constexpr int kErrorLimit = 5;

  CMessageLog();

  // Text and an end of line to standard output and, with file output on,
  // to the message file.
  void info(const char* text);
  void info(const std::string& text);

  // "WARNING - " + text while at most kWarningLimit warnings were counted
  // in the process; the kWarningLimit-th is followed by a notice.
  void warning(const char* text);
  void warning(const std::string& text);

  // "ERROR -" + text; the error after the kErrorLimit-th ends the run:
  // it throws CRunEnd with status -1 and "Too many errors (5) - giving up!",
  // which goes to the message file here and to standard output from the
  // run's top-level handler.
  void error(const char* text);
  void error(const std::string& text);

  // Ends the run: throws CRunEnd with status 1 and "FATAL - " + text,
  // which goes to the message file here and to standard output from the
  // run's top-level handler.
  [[noreturn]] void fatal(const char* text);
  [[noreturn]] void fatal(const std::string& text);

  // Does what a call captured on another thread (CReadCapture's kLogInfo to kLogText, the text
  // it was given) would have done on this one: counts, writes, and ends the run at a limit.
  // Calls made on a thread with a capture go to the capture instead; a fatal one still ends the
  // thread's reading with CRunEnd.
  void replay(int kind, const std::string& text);

  // Text and an end of line to the message file, when there is one.
  void writeToFile(const char* text);

  // The shared message file, or null when this log has none.
  CMessageFile* messageFile();

  // Level-filtered output: written only when the debug level is at least
  // this log's level.
  CMessageLog& operator<<(const char* text);
  CMessageLog& operator<<(const std::string& text);
  CMessageLog& operator<<(int value);
  CMessageLog& operator<<(float value);
  CMessageLog& operator<<(double value);
  CMessageLog& operator<<(std::ostream& (*manip)(std::ostream&));

  int level() const { return level_; }
  void setLevel(int level) { level_ = level; }
  bool fileOutput() const { return fileOutput_ != 0; }

  // Names the shared message file (extension "msg"); a name that does not
  // fit 256 characters leaves it unnamed.
  static void setMessageFileName(const char* name);
  static const char* messageFileName();

  // The process's single log, created on first use.
  static CMessageLog& instance();

  // Reads KV8_MSG_DEBUG_LEVEL into the process-wide debug level.
  static int debugLevel();

  // Receives a copy of every error line and of the error-limit line (the
  // translator's .err file); none by default.
  using ErrorCopy = void (*)(const char* line);
  static void setErrorCopy(ErrorCopy copy);
  // Sets the warning and error counts back to 0.
  static void resetCounts();

  static int warningCount();
  static int errorCount();

 private:
  bool levelAllows() const;
  template <typename T>
  CMessageLog& put(const T& value);

  unsigned char fileOutput_;
  int level_;
};
