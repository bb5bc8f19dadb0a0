// Small message files for the message tests: a binary message database and a
// user message file in a scratch directory, and the environment that selects
// them.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/utilities/isolate.h"
#include "utilities/message/message.h"

inline std::string MsgTestDir(const std::string& name) {
  std::string d = IsolateTmpDir() + "/msgtest_" + std::to_string(getpid()) + "_" + name;
  std::error_code ec;
  std::filesystem::remove_all(d, ec);
  if (ec || !std::filesystem::create_directories(d, ec)) return IsolateTmpDir();
  return d;
}

inline void MsgTestWriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Binary database: int32 count, (code, offset) pairs, then int16 length and text.
inline void MsgTestWriteDatabase(const std::string& path, const std::map<int, std::string>& texts) {
  std::string data;
  auto put32 = [&data](int32_t v) {
    for (int i = 0; i < 4; ++i) data += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xff);
  };
  put32(static_cast<int32_t>(texts.size()));
  int32_t offset = static_cast<int32_t>(4 + 8 * texts.size());
  for (const auto& [code, text] : texts) {
    put32(code);
    put32(offset);
    offset += static_cast<int32_t>(2 + text.size());
  }
  for (const auto& [code, text] : texts) {
    data += static_cast<char>(text.size() & 0xff);
    data += static_cast<char>((text.size() >> 8) & 0xff);
    data += text;
  }
  MsgTestWriteFile(path, data);
}

// Selects the message files for the current process and reopens them on the
// next lookup; the previous environment comes back at the end of the scope.
class MsgTestFiles {
 public:
  MsgTestFiles(const std::string& database, const std::string& user) {
    save("KV8_MESSAGES_DATABASE_NAME", database);
    save("KV8_USER_MESSAGES", user);
    MsgSetDefaultDirectory("/nonexistent");
    MsgCloseFiles();
  }
  ~MsgTestFiles() {
    for (auto& [name, value] : saved_) {
      if (value.first)
        setenv(name.c_str(), value.second.c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    MsgSetDefaultDirectory(nullptr);
    MsgCloseFiles();
    MsgFreeBuffer();
  }

 private:
  void save(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, std::make_pair(old != nullptr, old ? std::string(old) : std::string()));
    if (value.empty())
      unsetenv(name.c_str());
    else
      setenv(name.c_str(), value.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

// The text of a blank-padded buffer without its trailing blanks.
inline std::string MsgTestTrim(const char* buffer, int size) {
  int n = size;
  while (n > 0 && buffer[n - 1] == ' ') --n;
  return std::string(buffer, static_cast<size_t>(n));
}
