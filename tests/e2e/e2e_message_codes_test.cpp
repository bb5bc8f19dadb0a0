// Every status code that the sources define (NAME_STS_... constants above 1000; smaller values
// are plain return values) has a text in the message file the program installs, so that a raised
// status is never reported as "Message <code> not found".
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string msgcodesSourceDir() { return fs::path(KRV_TEST_DATA_DIR).parent_path().parent_path().string(); }

TEST(E2EMessageCodes, EveryStatusConstantHasAText) {
  const std::string root = msgcodesSourceDir();
  std::set<long> known;
  {
    std::ifstream in(root + "/utilities/message/user_messages.database");
    ASSERT_TRUE(in.good());
    std::string line;
    while (std::getline(in, line)) {
      std::size_t n = 0;
      while (n < line.size() && std::isdigit(static_cast<unsigned char>(line[n]))) ++n;
      if (n > 0) known.insert(std::stol(line.substr(0, n)));
    }
  }
  ASSERT_GT(known.size(), 100u);

  const std::regex constant(R"((?:constexpr\s+int|#define)\s+([A-Z][A-Z0-9_]*_STS_[A-Z0-9_]+)\s*=?\s*\(?(-?\d+))");
  int constants = 0;
  std::ostringstream missing;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string rel = entry.path().lexically_relative(root).string();
    if (rel.rfind("build", 0) == 0 || rel.rfind("tests", 0) == 0 || rel.rfind(".", 0) == 0) continue;
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (line.find("_STS_") == std::string::npos || !std::regex_search(line, m, constant)) continue;
      const long code = std::stol(m[2]);
      if (code <= 1000) continue;
      ++constants;
      if (!known.count(code)) missing << rel << ": " << m[1] << " = " << code << "\n";
    }
  }
  EXPECT_GT(constants, 100);
  EXPECT_EQ(missing.str(), "");
}

}  // namespace
