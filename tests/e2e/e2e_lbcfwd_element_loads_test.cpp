// The element, gravity and rigid-body loads and the element temperatures of
// a deck read into a new database come back from a plain forward run: the
// run evaluates the loads that the reverse run stored on their application
// regions.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

TEST(E2ELbcfwdElementLoads, PlainForwardRunWritesTheDeckLoadsBack) {
  const std::string dir = e2eTmp() + "/e2e_lbcfwd_element_loads";
  mkdir(dir.c_str(), 0755);
  const std::string db = e2eNewDatabase("e2e_lbcfwd_element_loads/el.db");
  ASSERT_FALSE(db.empty());
  const std::string deck = dir + "/el.fem";
  {
    std::ifstream in(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/element_loads.fem", std::ios::binary);
    std::ofstream(deck, std::ios::binary) << in.rdbuf();
  }
  const RunResult reverse = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  ASSERT_EQ(reverse.status, 0) << reverse.out;
  const RunResult forward = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "el_el"}, {}, dir);
  ASSERT_EQ(forward.status, 0) << forward.out;

  const std::vector<E2ECard> deckCards = e2eCards(e2eSlurp(deck));
  const std::vector<E2ECard> out = e2eCards(e2eSlurp(dir + "/Reader_JobT1.FEM"));
  ASSERT_FALSE(out.empty());
  // Deck and file number elements and nodes each their own way; GELMNT1
  // and GNODE give the external id of each number.
  std::map<double, double> deckElement, fileElement, deckNode, fileNode;
  for (const E2ECard& c : deckCards) {
    if (c.keyword == "GELMNT1") deckElement[c.values[1]] = c.values[0];
    if (c.keyword == "GNODE") deckNode[c.values[1]] = c.values[0];
  }
  for (const E2ECard& c : out) {
    if (c.keyword == "GELMNT1") fileElement[c.values[0]] = c.values[1];
    if (c.keyword == "GNODE") fileNode[c.values[0]] = c.values[1];
  }
  const auto inFile = [&](const E2ECard& c) {
    for (const E2ECard& w : out) {
      if (w.keyword != c.keyword || w.values.size() != c.values.size()) continue;
      bool same = true;
      for (size_t i = 0; i < c.values.size() && same; ++i) same = std::abs(w.values[i] - c.values[i]) < 1e-5;
      if (same) return true;
    }
    return false;
  };
  // Each of these deck cards comes back with the same values, the element
  // or node of value 5 in the file's numbering.
  int checked = 0;
  for (E2ECard c : deckCards) {
    const bool element = c.keyword == "BELOAD1" || c.keyword == "BEUSLO";
    const bool same =
        element || c.keyword == "BGRAV" || c.keyword == "BRIGAC" || c.keyword == "BRIGVE" || c.keyword == "BNACCLO";
    if (!same) continue;
    // Surface loads on the shells only: the first BEUSLO sides of types 1
    // and 2 are written at every node of the face.
    if (c.keyword == "BEUSLO" && c.values[1] != 3) continue;
    if (element) c.values[4] = fileElement.at(deckElement.at(c.values[4]));
    if (c.keyword == "BNACCLO") c.values[4] = fileNode.at(deckNode.at(c.values[4]));
    EXPECT_TRUE(inFile(c)) << c.keyword << " " << ::testing::PrintToString(c.values);
    ++checked;
  }
  EXPECT_EQ(checked, 7);
  // The pressure of 10 on shell 2 comes back at each of its four nodes, the
  // load by components on the triangle 3 with its three values.
  EXPECT_TRUE(inFile({"BEUSLO", {1, 1, 0, 0, fileElement.at(deckElement.at(2)), 4, 0, 1, 10, 10, 10, 10}}));
  bool components = false;
  for (const E2ECard& c : out)
    components = components || (c.keyword == "BEUSLO" && c.values[1] == 2 && c.values.size() > 4 &&
                                c.values[4] == fileElement.at(deckElement.at(3)));
  EXPECT_TRUE(components) << "BEUSLO by components on element 3";
  // Element temperatures: the shell's uniform 20, and the solid's eight
  // temperatures from the field the reverse run made of them, written in the
  // varying form (2).
  EXPECT_TRUE(inFile({"BEISTE", {1, 1, 0, 1, fileElement.at(deckElement.at(2)), 4, 0, 20}}));
  EXPECT_TRUE(inFile({"BEISTE", {1, 1, 0, 2, fileElement.at(deckElement.at(1)), 8, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0}}));
  const std::string err = e2eSlurp(dir + "/Reader_JobT1.FEM.err");
  EXPECT_EQ(err.find("Temperature_lc1"), std::string::npos) << err;
}

}  // namespace
#endif
