// Sets of a FEM deck become database groups with their members.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dbparamset.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/group/dbgroup.h"
#include "db/fem/group/dbgroupmember.h"
#include "db/fem/node/dbnode.h"
#include "tests/db/fem/group/grouptestutil.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

// Runs the KRV7ZEP_EXE program on a deck to fill a new database and checks the groups found there.
// The second test also edits the job's parameter set, runs the program again from database to deck
// and reads the cards it wrote. Both tests start with reverse(), which derives directory, database
// and deck from one name, so runs under different names don't share files. The session is open
// only between runs of the program, never during one.
class E2EGroups : public dbtest::SessionTest {
 protected:
  // Reads tests/data/krv7zep/groups.fem into a new database; the exit status.
  int reverse(const std::string& name, std::string& db) {
    const std::string dir = e2eTmp() + "/" + name;
    // The directory has to exist before the database and the deck are created in it. The result is
    // not looked at, so a directory left by an earlier run is accepted.
    mkdir(dir.c_str(), 0755);
    db = e2eNewDatabase(name + "/" + name + ".db");
    // A negative value tells a database that could not be created from a run of the program that
    // succeeded with 0.
    if (db.empty()) return -1;
    const std::string deck = dir + "/" + name + ".fem";
    {
      // The output stream is a temporary that closes at the end of its statement, so the whole
      // deck is on disk before the program starts.
      std::ifstream in(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/groups.fem", std::ios::binary);
      std::ofstream(deck, std::ios::binary) << in.rdbuf();
    }
    return e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck}).status;
  }
};

TEST_F(E2EGroups, SetsOfTheDeckAreGroupsWithTheirMembers) {
  std::string db;
  ASSERT_EQ(reverse("e2e_groups", db), 0);
  ASSERT_EQ(open(db), 0);

  // The value returned is a status and not the count: it is 0 here although three names follow.
  // The loop below then fetches names until a call returns something other than 0.
  ASSERT_EQ(DbCountGroupNames(), 0);
  std::vector<std::string> names;
  char name[32];
  while (DbGetNextGroupName(name) == 0) names.emplace_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"LEFTSET_1", "RIGHTSET_2", "default_group"}));

  int left = 0, right = 0, current = 0;
  ASSERT_EQ(DbFGetGroupId("LEFTSET_1", &left), 0);
  ASSERT_EQ(DbFGetGroupId("RIGHTSET_2", &right), 0);
  EXPECT_EQ(grouptest::nodesOf(left), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(grouptest::elemsOf(left), (std::vector<int>{1001}));  // stored under their external numbers
  EXPECT_EQ(grouptest::nodesOf(right), (std::vector<int>{5, 6}));
  EXPECT_EQ(grouptest::elemsOf(right), (std::vector<int>{1002}));

  // Created nodes and elements went into the current group as well.
  ASSERT_EQ(DbGetCurrentGroupId(&current), 0);
  ASSERT_EQ(DbFGetGroupName(current, name), 0);
  EXPECT_STREQ(name, "default_group");
  // The current group holds the union of both sets: nodes 1 to 4 of the left one and 5 to 6 of the
  // right one.
  EXPECT_EQ(grouptest::nodesOf(current), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(grouptest::elemsOf(current), (std::vector<int>{1001, 1002}));

  // A new group takes the settings of the current one, with vector loads shown.
  DbGroupRecord record{};
  ASSERT_EQ(DbGetGroupByName("LEFTSET_1", &record), 0);
  EXPECT_EQ(record.displayPropertyId, 1);
  EXPECT_EQ(record.vectorLoadFlag, 1);
  EXPECT_EQ(record.matrix[0], 1.0f);
}

// The result groups' sets hold their members by FEM number, whatever the analysis set: a named
// analysis group that is also a result group, a result group whose members lie outside the
// analysis group (written without them), and the whole model, whose other groups are not written.
TEST_F(E2EGroups, ResultGroupsKeepTheirMembersWhateverTheAnalysisSet) {
  using Members = std::map<std::pair<int, int>, std::vector<double>>;  // (set, 1 nodes / 2 elements)
  // The first three fields drive a run; the others are what its output must show: the elements in
  // the order of their cards, the number of nodes, the set members and a text in the error file.
  struct Case {
    const char* name;
    const char* analysisSet;
    std::vector<const char*> resultGroups;
    std::vector<double> elements;
    int nodes;
    Members members;
    const char* err;
  };
  // A set's number is its group's place in resultGroups. In the first case RIGHTSET_2 has place 1
  // but no nodes in the analysis group, so only LEFTSET_1 appears, still as set 2. Its element is
  // 1 in the set, while the element card starts with 1001.
  const std::vector<Case> cases = {
      {"named",
       "LEFTSET_1",
       {"RIGHTSET_2", "LEFTSET_1"},
       {1001},
       4,
       {{{2, 1}, {1, 2, 3, 4}}, {{2, 2}, {1}}},
       "No nodes in Group \"RIGHTSET_2\""},
      {"whole", "Analyse Whole Model", {"RIGHTSET_2"}, {1001, 1002}, 6, {{{1, 1}, {5, 6}}, {{1, 2}, {2}}}, ""},
      {"whole without results", "Analyse Whole Model", {}, {1001, 1002}, 6, {}, ""},
  };
  for (const Case& c : cases) {
    // The case names contain blanks, so short endings n, w0 and w are used for the files. They
    // must differ, as every case needs a database of its own.
    const std::string name = std::string("e2e_groups_fwd_") + (c.name[0] == 'n'         ? "n"
                                                               : c.resultGroups.empty() ? "w0"
                                                                                        : "w");
    std::string db;
    ASSERT_EQ(reverse(name, db), 0) << c.name;
    // The job is looked up as directory name, underscore, deck name, which are the same here:
    // e2e_groups_fwd_n_e2e_groups_fwd_n.
    const std::string job = name + "_" + name;
    ASSERT_EQ(open(db), 0);
    int jobId = 0, paramSet = 0, status = 0;
    char jobName[256], description[256];
    ASSERT_EQ(DbGetIdGivenJobNameCode(32, job.c_str(), &jobId), 0) << c.name;
    ASSERT_EQ(DbGetJobInfo(32, jobId, jobName, description, &paramSet, &status), 0);
    // Old entries are removed first, and a missing one is no error. RESULT_GROUP_3 is on the list
    // although no case sets it, so that no third group is left over.
    for (const char* entry :
         {"ANALYSIS_SET", "NUM_RESULT_GROUPS", "RESULT_GROUP_1", "RESULT_GROUP_2", "RESULT_GROUP_3"})
      (void)DbFDeleteParamSetEntry(paramSet, entry);
    ASSERT_EQ(DbCreateParamSetEntryF(paramSet, "ANALYSIS_SET", 4, 0.0, c.analysisSet, 0), 0);
    // The count has to match the entries RESULT_GROUP_1 and on, which the loop below numbers from
    // 1. Type 1 takes its value from the last argument, type 4 from the text argument.
    ASSERT_EQ(
        DbCreateParamSetEntryF(paramSet, "NUM_RESULT_GROUPS", 1, 0.0, "", static_cast<int>(c.resultGroups.size())), 0);
    for (size_t k = 0; k < c.resultGroups.size(); ++k)
      ASSERT_EQ(DbCreateParamSetEntryF(paramSet, ("RESULT_GROUP_" + std::to_string(k + 1)).c_str(), 4, 0.0,
                                       c.resultGroups[k], 0),
                0);
    ASSERT_EQ(DbCloseDatabase(), 0);

    const std::string dir = e2eTmp() + "/" + name;
    const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", job});
    ASSERT_EQ(fwd.status, 0) << c.name << fwd.out;
    std::vector<double> elements;
    Members members;
    int nodes = 0;
    for (const E2ECard& card : e2eCards(e2eSlurp(dir + "/Reader_JobT1.FEM"))) {
      if (card.keyword == "GNODE") ++nodes;
      if (card.keyword == "GELMNT1") elements.push_back(card.values.at(0));
      if (card.keyword != "GSETMEMB") continue;
      // The card's first value counts all its values, including five leading ones. For four nodes
      // it is 9, so the members are values 5 to 8 and anything after them is ignored. Value 1 is
      // the set's number and value 3 tells nodes (1) from elements (2).
      const size_t count = static_cast<size_t>(card.values.at(0)) - 5;
      members[{static_cast<int>(card.values.at(1)), static_cast<int>(card.values.at(3))}].assign(
          card.values.begin() + 5, card.values.begin() + 5 + static_cast<std::ptrdiff_t>(count));
    }
    EXPECT_EQ(elements, c.elements) << c.name;
    EXPECT_EQ(nodes, c.nodes) << c.name;
    // The maps are compared whole, so a set that should not have been written fails the case just
    // as a missing one does.
    EXPECT_EQ(members, c.members) << c.name;
    // In the first case the group left out of the deck must be reported by name in the error file.
    EXPECT_NE(e2eSlurp(dir + "/Reader_JobT1.FEM.err").find(c.err), std::string::npos) << c.name;
  }
}

}  // namespace
#endif
