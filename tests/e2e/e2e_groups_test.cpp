// Sets of a FEM deck become database groups with their members.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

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

}  // namespace
#endif
