// The early end of a translator run: library code that must stop the run
// throws a CRunEnd with the exit status and the message that reports the
// end; the application's top-level handler writes the message and ends the
// run with the status. CRunEnd derives from no standard exception, so
// handlers of those let it pass, and a handler that catches everything
// throws it on.
#pragma once

#include <iostream>
#include <string>
#include <utility>

class CRunEnd {
 public:
  CRunEnd(int status, std::string text) : status_(status), text_(std::move(text)) {}

  int status() const { return status_; }
  const std::string& text() const { return text_; }

  // Writes the text and an end of line to standard output; the status.
  int report() const {
    std::cout << text_ << std::endl;
    return status_;
  }

 private:
  int status_;
  std::string text_;
};

// Runs body, a callable answering a run's status: that status, or the
// status of a CRunEnd that ended the body, after its report.
template <class Body>
int runUntilEnd(Body&& body) {
  try {
    return body();
  } catch (const CRunEnd& end) {
    return end.report();
  }
}
