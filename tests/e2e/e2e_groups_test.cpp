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

class E2EGroups : public dbtest::SessionTest {
 protected:
  // Reads tests/data/krv7zep/groups.fem into a new database; the exit status.
  int reverse(const std::string& name, std::string& db) {
    const std::string dir = e2eTmp() + "/" + name;
    mkdir(dir.c_str(), 0755);
    db = e2eNewDatabase(name + "/" + name + ".db");
    if (db.empty()) return -1;
    const std::string deck = dir + "/" + name + ".fem";
    {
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
  EXPECT_EQ(grouptest::nodesOf(current), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(grouptest::elemsOf(current), (std::vector<int>{1001, 1002}));

  // A new group takes the settings of the current one, with vector loads shown.
  DbGroupRecord record{};
  ASSERT_EQ(DbGetGroupByName("LEFTSET_1", &record), 0);
  EXPECT_EQ(record.displayPropertyId, 1);
  EXPECT_EQ(record.vectorLoadFlag, 1);
  EXPECT_EQ(record.matrix[0], 1.0f);
}

// A named analysis group that is also a result group: the forward writes the group's elements
// only, and the group's set holds all its members by their FEM numbers. A result group whose
// members lie outside the analysis group is written without them.
TEST_F(E2EGroups, TheAnalysisGroupAsAResultGroupKeepsItsMembers) {
  std::string db;
  ASSERT_EQ(reverse("e2e_groups_fwd", db), 0);
  const std::string job = "e2e_groups_fwd_e2e_groups_fwd";
  ASSERT_EQ(open(db), 0);
  int jobId = 0, paramSet = 0, status = 0;
  char jobName[256], description[256];
  ASSERT_EQ(DbGetIdGivenJobNameCode(32, job.c_str(), &jobId), 0);
  ASSERT_EQ(DbGetJobInfo(32, jobId, jobName, description, &paramSet, &status), 0);
  for (const char* entry : {"ANALYSIS_SET", "NUM_RESULT_GROUPS", "RESULT_GROUP_1", "RESULT_GROUP_2", "RESULT_GROUP_3"})
    (void)DbFDeleteParamSetEntry(paramSet, entry);
  ASSERT_EQ(DbCreateParamSetEntryF(paramSet, "ANALYSIS_SET", 4, 0.0, "LEFTSET_1", 0), 0);
  ASSERT_EQ(DbCreateParamSetEntryF(paramSet, "NUM_RESULT_GROUPS", 1, 0.0, "", 2), 0);
  ASSERT_EQ(DbCreateParamSetEntryF(paramSet, "RESULT_GROUP_1", 4, 0.0, "RIGHTSET_2", 0), 0);
  ASSERT_EQ(DbCreateParamSetEntryF(paramSet, "RESULT_GROUP_2", 4, 0.0, "LEFTSET_1", 0), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);

  const std::string dir = e2eTmp() + "/e2e_groups_fwd";
  const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", job});
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  std::vector<double> elements;
  std::map<std::pair<int, int>, std::vector<double>> members;  // (set, type) -> members
  int gnodes = 0;
  for (const E2ECard& c : e2eCards(e2eSlurp(dir + "/Reader_JobT1.FEM"))) {
    if (c.keyword == "GNODE") ++gnodes;
    if (c.keyword == "GELMNT1") elements.push_back(c.values.at(0));
    if (c.keyword != "GSETMEMB") continue;
    const size_t count = static_cast<size_t>(c.values.at(0)) - 5;
    members[{static_cast<int>(c.values.at(1)), static_cast<int>(c.values.at(3))}].assign(
        c.values.begin() + 5, c.values.begin() + 5 + static_cast<std::ptrdiff_t>(count));
  }
  EXPECT_EQ(elements, (std::vector<double>{1001}));
  EXPECT_EQ(gnodes, 4);
  // Set 1 is RIGHTSET_2, none of whose members the analysis group reads; set 2 is LEFTSET_1.
  EXPECT_EQ(members, (std::map<std::pair<int, int>, std::vector<double>>{{{2, 1}, {1, 2, 3, 4}}, {{2, 2}, {1}}}));
  EXPECT_NE(e2eSlurp(dir + "/Reader_JobT1.FEM.err").find("No nodes in Group \"RIGHTSET_2\""), std::string::npos);
}

}  // namespace
#endif
