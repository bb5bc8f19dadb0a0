// Element positions against coordinates worked by hand, and message texts
// as terminated strings of at most 80 characters.
#include "solidtools/pstools/pselempos.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "utilities/message/message.h"

namespace pselempos_test {
namespace {

TEST(EpElementPositions, ChosenNodesAndWeightedCombinations) {
  // Nodes 1..5: the corners of the unit square at z = 0 and (0, 0, 8).
  const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 8};
  const int m = 4;
  // Rows of four node indexes.
  const std::vector<int> nodes = {1, 2, 3, 4,   // 1: node 2 chosen
                                  1, 2, 3, 4,   // 2: kind 1, the centre
                                  1, 2, 3, 4,   // 3: kind 2, no nodes enter
                                  5, 1, 2, 3,   // 4: node 3 chosen; kind 99 never read
                                  1, 2, 3, 5,   // 5: choice 7 past the row: kind 3 (first and last node)
                                  4, 3, 2, 1};  // 6: kind 4 asks for 70 nodes: the row's four
  const std::vector<int> choice = {2, 0, 0, 3, 7, 0};
  const std::vector<int> kind = {1, 1, 2, 99, 3, 4};
  std::vector<float> weights(64 * 4, 0.0f);
  for (int j = 0; j < 4; ++j) weights[static_cast<std::size_t>(j)] = 0.25f;           // kind 1
  weights[64 * 2 + 0] = 0.5f, weights[64 * 2 + 3] = 0.5f;                             // kind 3
  for (int j = 0; j < 64; ++j) weights[64 * 3 + static_cast<std::size_t>(j)] = 1.0f;  // kind 4
  const std::vector<int> counts = {4, 0, 4, 70};
  const int n = 6, unused = 0;
  std::vector<float> out(3 * n, -1.0f);
  EXPECT_EQ(EP_ELEMENT_POSITIONS(nodes.data(), &n, &m, xyz.data(), choice.data(), &unused, kind.data(), weights.data(),
                                 counts.data(), out.data()),
            0);
  const std::vector<float> want = {1,    0,    0,           // node 2
                                   0.5f, 0.5f, 0, 0, 0, 0,  // centre; nothing
                                   1,    0,    0,           // node 2 (third of row 4)
                                   0,    0,    4,           // halfway between nodes 1 and 5
                                   2,    2,    0};          // the four corners summed
  EXPECT_EQ(out, want);
}

TEST(MsgTextOfCode, TerminatedWithinEightyCharacters) {
  char buffer[81];
  std::memset(buffer, 'x', sizeof buffer);
  const std::string sys = std::strerror(5);
  EXPECT_EQ(MsgTextOfCode(5, buffer), static_cast<int>(sys.size()));
  EXPECT_EQ(std::string(buffer), sys);

  const std::string dir = std::filesystem::temp_directory_path() / "pselempos_msgs";
  std::filesystem::create_directories(dir);
  const std::string file = dir + "/user_messages.database";
  const std::string longText(100, 'L');
  {
    std::ofstream out(file);
    out << "9100001 Short text.\n9100002 " << longText << "\n";
  }
  setenv("KV8_USER_MESSAGES", file.c_str(), 1);
  MsgCloseFiles();
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(MsgTextOfCode(9100001, buffer), 11);
  EXPECT_EQ(std::string(buffer), "Short text.");
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(MsgTextOfCode(9100002, buffer), 80);
  EXPECT_EQ(std::string(buffer), longText.substr(0, 80));
  unsetenv("KV8_USER_MESSAGES");
  MsgCloseFiles();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pselempos_test
