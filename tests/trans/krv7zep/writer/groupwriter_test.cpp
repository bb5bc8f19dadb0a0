// The set section: result groups as TDSETNAM and GSETMEMB cards, members on
// cards of at most 1019, and the messages of missing groups and parameters.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/trans/krv7zep/writer/writer_fixture.h"
#include "trans/krv7zep/writer/groupwriter.h"

namespace {

using wtest::f;
using wtest::lines;

// Builds groups with predictable member numbers and runs the whole set section through
// writeGroups. Tests that call writeSetMembers or writeSetName directly check single cards without
// any parameters.
class GroupWriterTest : public wtest::WriterTest {
 protected:
  // Member ids are derived from the group id, so two groups do not share nodes or elements: group
  // 1 gets 10001, 10002 and so on. With keepIds the group is made by the constructor taking
  // MemberIds, otherwise by the plain one.
  GTraC::Group* group(int id, const char* name, int nodes, int elements, const char* description = "",
                      bool keepIds = false) {
    auto* g = keepIds ? new GTraC::Group(id, name, GTraC::Group::MemberIds{}) : new GTraC::Group(id, name);
    g->setDescription(description);
    for (int i = 1; i <= nodes; ++i) {
      GTraC::Node* n = node(id * 10000 + i);
      // The cards carry this number and not the id. Nodes count from 1 and elements from 101, so a
      // member line shows which kind it holds.
      n->setAltID(i);
      g->addNode(n);
    }
    for (int i = 1; i <= elements; ++i) {
      GTraC::Element* e = element(id * 10000 + i, 2, {});
      e->setAltID(100 + i);
      g->addElement(e);
    }
    groupStore().insert(g);
    return g;
  }
  std::string write() {
    NodeTable nodes(0);
    ElementTable elements(0);
    EXPECT_EQ(writeGroups(fem_, nodes, elements, 0), 0);
    return femText();
  }
};

// Four fields without card name or newline, so the result can be compared with entries of lines().
std::string line4(double a, double b, double c, double d) { return f(a) + f(b) + f(c) + f(d); }

TEST_F(GroupWriterTest, MemberCardsHoldAtMost1019) {
  struct Case {
    int nodes;
    std::vector<std::string> headers;  // GSETMEMB header fields
    std::string last;                  // the last line
  };
  // The first header field is 5 plus the members on the card: 1019 members give 1024, and the one
  // left over from 1020 gives 6. The third field numbers the cards of the set, 1 and then 2. The
  // fifth value is a 0 ahead of the first member, which is why the lone member 1020 stands second
  // on its line, with zeros filling the rest.
  const std::vector<Case> cases = {
      {1019, {line4(1024, 1, 1, 1)}, "        " + line4(1016, 1017, 1018, 1019)},
      {1020, {line4(1024, 1, 1, 1), line4(6, 1, 2, 1)}, "        " + line4(0, 1020, 0, 0)},
  };
  for (const Case& c : cases) {
    // Fresh stores in each round let group 1 and its node ids be made again for the next case.
    ztest::IsolatedStore<GTraC::Group> groups{groupStore()};
    ztest::IsolatedStore<GTraC::Node> nodes{nodeStore()};
    ASSERT_EQ(fem_.open(femPath_.c_str()), 0);
    writeSetMembers(fem_, 1, *group(1, "G", c.nodes, 0));
    const std::vector<std::string> out = lines(femText());
    std::vector<std::string> headers;
    for (const std::string& l : out)
      if (l.rfind("GSETMEMB", 0) == 0) headers.push_back(l.substr(8));
    EXPECT_EQ(headers, c.headers) << c.nodes;
    EXPECT_EQ(out.back(), c.last) << c.nodes;
    // Every card fills whole lines: a full card is 256 lines.
    EXPECT_EQ(out.size(), c.nodes == 1019 ? 256u : 258u) << c.nodes;
  }
}

// A group that keeps its member ids, as the analysis group is read, writes the same cards.
TEST_F(GroupWriterTest, AGroupKeepingIdsWritesTheSameMembers) {
  std::vector<std::string> written;
  for (bool keepIds : {false, true}) {
    ztest::IsolatedStore<GTraC::Group> groups{groupStore()};
    ztest::IsolatedStore<GTraC::Node> nodes{nodeStore()};
    ztest::IsolatedStore<GTraC::Element> elements{elementStore()};
    ASSERT_EQ(fem_.open(femPath_.c_str()), 0);
    GTraC::Group* g = group(1, "G", 6, 3, "", keepIds);
    // Without this check the group could have given up its ids while members were added, and the
    // comparison below would compare two groups of the same kind.
    ASSERT_EQ(g->keepsMemberIds(), keepIds);
    writeSetMembers(fem_, 1, *g);
    written.push_back(femText());
  }
  EXPECT_EQ(written[1], written[0]);
  // The element card comes after the node card, so its three members close the text behind their
  // leading 0.
  EXPECT_EQ(lines(written[0]).back(), "        " + line4(0, 101, 102, 103));
}

// Four groups are asked for: ELEMS, a missing one, ELEMS again, and a fourth without a parameter.
// Two sets result, numbered 1 and 2, so a group that is not found uses up no set number, and a
// repeated group is written again under a new one.
TEST_F(GroupWriterTest, SetsOfTheResultGroups) {
  addInteger("NUM_RESULT_GROUPS", 4);
  addString("ANALYSIS_SET", "all");
  addString("RESULT_GROUP_1", "ELEMS");
  addString("RESULT_GROUP_2", "MISSING");
  addString("RESULT_GROUP_3", "ELEMS");
  std::string longText(70, 'x');
  longText[10] = '\n';
  group(1, "ELEMS", 0, 2, longText.c_str());
  // The text of 70 characters is split after 64, and its newline at position 10 becomes a
  // semicolon: 10 + 1 + 53 characters, then the remaining 6.
  const std::string piece1 = "xxxxxxxxxx;" + std::string(53, 'x'), piece2(6, 'x');
  // 105 fits one name line of 5 characters, and 264 fits two text lines of at most 64. The member
  // header has 7 = 5 + 2 elements, and its last field is 2 here where node cards have 1.
  const std::vector<std::string> set = {"TDSETNAM" + line4(4, 0, 105, 264),
                                        "        ELEMS",
                                        "        " + piece1,
                                        "        " + piece2,
                                        "GSETMEMB" + line4(7, 0, 1, 2),
                                        "        " + line4(0, 101, 102, 0)};
  std::vector<std::string> expected;
  for (int number : {1, 2}) {
    std::vector<std::string> s = set;
    s[0] = "TDSETNAM" + line4(4, number, 105, 264);
    s[4] = "GSETMEMB" + line4(7, number, 1, 2);
    expected.insert(expected.end(), s.begin(), s.end());
  }
  EXPECT_EQ(lines(write()), expected);
  // The messages follow the order of the parameters. The fourth group gives two of them, since
  // after the missing parameter an empty name is looked up and not found either.
  EXPECT_EQ(errText(),
            "Warning: No nodes in Group \"ELEMS\".\nResults group MISSING not found.\n"
            "Warning: No nodes in Group \"ELEMS\".\nCould not find specification of RESULT_GROUP_4\n"
            "Results group  not found.\n");
  const std::string mlg = mlgText();
  const size_t at = mlg.find("Number of groups =");
  ASSERT_NE(at, std::string::npos);
  // 18 is the length of "Number of groups =", and leading blanks are dropped so that the number's
  // width does not matter. The log gives the 4 groups asked for, not the 2 sets written.
  const std::string count = mlg.substr(at + 18, mlg.find('\n', at) - at - 18);
  EXPECT_EQ(count.substr(count.find_first_not_of(' ')), "4");
}

// A damaged count of result groups names no more groups than the job holds parameters: the count
// is cut to them, with a message, and the writer walks no further.
TEST_F(GroupWriterTest, ACountOfResultGroupsAboveTheJobsParametersIsCutToThem) {
  addInteger("NUM_RESULT_GROUPS", INT_MAX);
  addString("ANALYSIS_SET", "all");
  addString("RESULT_GROUP_1", "ELEMS");
  group(1, "ELEMS", 0, 2);
  // Taken after the last parameter is added, because this number is the limit that the writer
  // applies.
  const int m = static_cast<int>(params_->entries());
  const auto l = lines(write());
  ASSERT_EQ(l.size(), 4u);
  // The first 40 characters are the card name of 8 and two fields of 16.
  EXPECT_EQ(l[0].substr(0, 40), "TDSETNAM" + f(4) + f(1));
  std::string expected = "NUM_RESULT_GROUPS is 2147483647, more items than the " + std::to_string(m) +
                         " parameters of the job left for them: " + std::to_string(m) +
                         " are read\nWarning: No nodes in Group \"ELEMS\".\n";
  // RESULT_GROUP_1 is the one name present, so the numbers from 2 up to the cut count each give
  // the pair of messages.
  for (int k = 2; k <= m; ++k)
    expected += "Could not find specification of RESULT_GROUP_" + std::to_string(k) + "\nResults group  not found.\n";
  EXPECT_EQ(errText(), expected);
}

// A group in the store is not enough: without the parameters no card is written, yet write() still
// expects result 0 and the two missing names are reported.
TEST_F(GroupWriterTest, NoResultGroupsWritesNothing) {
  group(1, "G", 2, 0);
  EXPECT_EQ(write(), "");
  EXPECT_EQ(errText(),
            "Could not find specification of ANALYSIS_SET\n - using whole model\n"
            "Could not find specification of NUM_RESULT_GROUPS\n");
}

// The card itself is still written, with 0 in both length fields and no text lines after it.
TEST_F(GroupWriterTest, EmptyNameAndText) {
  writeSetName(fem_, 3, "", "");
  EXPECT_EQ(femText(), "TDSETNAM" + line4(4, 3, 0, 0) + "\n");
}

}  // namespace
