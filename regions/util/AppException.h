// Exception and message objects of the class-based kernel code. Each carries
// a message code of the message database and the arguments that fill its
// placeholders; the texts come from the message facility when shown.
#pragma once

#include <exception>
#include <string>

constexpr int APP_MSG_MAX_ARGS = 20;
// Status of a standard-library exception caught at a plain-function entry.
constexpr int APP_STD_EXCEPTION_STATUS = 16000003;
// Message type and application code with which entry points show a caught
// exception.
constexpr int APP_CATCH_MSG_TYPE = 4;
constexpr int APP_CATCH_APPL_CODE = 26000000;

class AppMessage {
 public:
  AppMessage();
  explicit AppMessage(int code);
  AppMessage(const AppMessage& other);
  AppMessage& operator=(const AppMessage& other);
  virtual ~AppMessage();

  // Stored at the next index of its kind while fewer than 20 are held;
  // otherwise dropped.
  virtual void addString(const std::string& value);
  virtual void addReal(float value);
  virtual void addInteger(int value);
  virtual int getCode() const;
  // Shows the message in the message form; the form's result, or 4 (and
  // nothing shown) for code 0.
  virtual int display(int type, int applCode) const;
  // Writes the message as lines of at most 80 characters to a text channel
  // (0: standard output); 0, or 4 for code 0.
  virtual int toText(int type, int applCode, int channel) const;
  // The formatted message, at most 256 characters; empty for code 0.
  virtual std::string toString(int type, int applCode) const;

  int getStringCount() const { return stringCount_; }
  int getIntegerCount() const { return integerCount_; }
  int getRealCount() const { return realCount_; }
  const std::string& getString(int i) const { return strings_[i]; }
  int getInteger(int i) const { return integers_[i]; }
  float getReal(int i) const { return reals_[i]; }

 private:
  void copyFrom(const AppMessage& other);

  int code_ = 0;
  int stringCount_ = 0;
  std::string strings_[APP_MSG_MAX_ARGS];
  int integerCount_ = 0;
  int integers_[APP_MSG_MAX_ARGS] = {};
  int realCount_ = 0;
  float reals_[APP_MSG_MAX_ARGS] = {};
};

class AppException {
 public:
  AppException();
  // A silent exception's message has code 0; otherwise the status is its code.
  AppException(int status, int silent);
  AppException(const AppException& other);
  AppException& operator=(const AppException& other) = default;
  virtual ~AppException();

  virtual int getStatus() const;
  virtual int isSilent() const;
  // 4 without showing anything when silent; else the message's display.
  virtual int display(int type, int applCode) const;
  virtual void toText(int type, int applCode, int channel) const;
  virtual std::string toString(int type, int applCode) const;

  const AppMessage& getMessage() const { return message_; }

 protected:
  AppMessage& mutableMessage() { return message_; }

 private:
  int silent_ = 1;
  int status_ = 0;
  AppMessage message_;
};

class AppStdException : public AppException {
 public:
  // Silent, status 0; writes "std::exception caught." to standard error.
  AppStdException();
  // Status and message code both `status`, the exception's text as string
  // argument. With a routine name, writes "std::exception from <routine> at
  // line <line> - <text>" to standard error.
  AppStdException(const std::exception& e, const char* routine, int line, int status);
  AppStdException(const AppStdException& other) = default;
  ~AppStdException() override;
};

// Runs the body of a plain-function entry point: 0 when it completes; a
// caught AppException is shown (type 4, application 26000000) and its status
// returned; any other standard-library exception becomes an AppStdException
// of status 16000003, shown the same way and returned.
// The same, shown with the given application code.
template <class Body>
int AppRunCatching(int applCode, Body&& body) {
  try {
    body();
    return 0;
  } catch (const AppException& e) {
    e.display(APP_CATCH_MSG_TYPE, applCode);
    return e.getStatus();
  } catch (const std::exception& e) {
    AppStdException wrapped(e, nullptr, 0, APP_STD_EXCEPTION_STATUS);
    wrapped.display(APP_CATCH_MSG_TYPE, applCode);
    return APP_STD_EXCEPTION_STATUS;
  }
}
template <class Body>
int AppRunCatching(Body&& body) {
  return AppRunCatching(APP_CATCH_APPL_CODE, static_cast<Body&&>(body));
}
