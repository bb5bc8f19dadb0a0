// The status lines of the toolkit's by-id routines, which print only in the
// one edition AppIsOtherEdition tests for: a scope that runs as that
// edition and captures standard output.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "utilities/sys/app.h"

namespace tktest {

class StatusLineScope {
 public:
  StatusLineScope() : saved_(AppGetName()) {
    AppSetName("Quillmonte");
    testing::internal::CaptureStdout();
  }
  ~StatusLineScope() {
    if (!taken_) testing::internal::GetCapturedStdout();
    AppSetName(saved_.c_str());
  }
  std::string take() {
    taken_ = true;
    return testing::internal::GetCapturedStdout();
  }

 private:
  std::string saved_;
  bool taken_ = false;
};

// 1 when out holds the line "sgm/toolkit/<routine> <line>: status = <st>".
inline bool hasStatusLine(const std::string& out, const std::string& routine, int status) {
  const std::string head = "sgm/toolkit/" + routine + " ", tail = ": status = " + std::to_string(status) + "\n";
  const size_t at = out.find(head);
  if (at == std::string::npos) return false;
  const size_t end = out.find(tail, at);
  if (end == std::string::npos) return false;
  for (size_t i = at + head.size(); i < end; ++i)
    if (out[i] < '0' || out[i] > '9') return false;
  return end > at + head.size();
}

}  // namespace tktest
