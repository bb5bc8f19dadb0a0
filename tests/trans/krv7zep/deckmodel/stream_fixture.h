// Fixture of the reverse-model tests that write the .mlg and .err streams
// to scratch files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/file_bytes.h"
#include "tests/trans/krv7zep/stream_state.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace revtest {

// Gives each test its own scratch files for the two global streams and hands back what was written
// to them. The path is built from the running test's suite and name, so the function needs a
// current test; slashes in those names become underscores and a leftover of an earlier run is
// removed. SetUp opens both streams, each read moves its stream on to a new file, and TearDown
// closes them.
inline std::string scratchPath(const std::string& suffix) {
  const char* env = std::getenv("KRV_TEST_TMP");
  std::string dir = env && *env ? env : "/tmp/krv_reverse_tests";
  std::filesystem::create_directories(dir);
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name() + "_" + suffix;
  for (auto& c : name)
    if (c == '/') c = '_';
  const std::string path = dir + "/" + name;
  std::filesystem::remove_all(path);
  return path;
}

inline std::string readFile(const std::string& path) { return krvTestFileBytes(path); }

class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mlgPath_ = scratchPath("mlg");
    errPath_ = scratchPath("err");
    infoStream.open(mlgPath_.c_str());
    errorStream.open(errPath_.c_str());
  }
  void TearDown() override {
    infoStream.close();
    errorStream.close();
  }
  // What the stream got since the last call.
  std::string mlg() {
    // Closing flushes the buffered text, so the read below sees all of it.
    infoStream.close();
    std::string text = readFile(mlgPath_);
    mlgPath_ += ".next";
    infoStream.open(mlgPath_.c_str());
    return text;
  }
  std::string err() {
    errorStream.close();
    std::string text = readFile(errPath_);
    errPath_ += ".next";
    errorStream.open(errPath_.c_str());
    return text;
  }

 private:
  ztest::StreamStateGuard streamState_;
  std::string mlgPath_, errPath_;
};

}  // namespace revtest
