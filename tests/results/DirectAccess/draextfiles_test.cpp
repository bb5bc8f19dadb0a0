// Registered results files listed by id within a capacity and found by
// name: the edges of the capacity, the newest of several registrations and
// a file changed since it was registered.
#include "results/DirectAccess/draextfiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "db/results/resload/dbextfile.h"
#include "tests/db/fa/lc/lctest.h"
#include "tests/db/util/dbtestutil.h"

namespace {

class DraExtFilesTest : public lctest::LcDbTest {};

TEST_F(DraExtFilesTest, IdsFitTheCapacityOrNoneAreGiven) {
  int count = 5, ids[3] = {9, 9, 9};
  EXPECT_EQ(DraGetExtResFileIds(3, &count, ids), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ids[0], 0);
  const std::string file = dbtest::scratchPath("listed.op2");
  std::ofstream(file) << "results";
  int id[2] = {}, set = 0;
  ASSERT_EQ(DbSetExternalResultsFile(file.c_str(), 3, 1, nullptr, "svc", nullptr, &id[0], &set), 0);
  ASSERT_EQ(DbSetExternalResultsFile(file.c_str(), 3, 1, nullptr, "svc", nullptr, &id[1], &set), 0);
  ids[2] = 9;
  ASSERT_EQ(DraGetExtResFileIds(2, &count, ids), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ids[0], id[0]);
  EXPECT_EQ(ids[1], id[1]);
  EXPECT_EQ(ids[2], 9) << "nothing beyond the files";
  // One short, and no room at all: -1, the count 0, nothing written past
  // the room.
  ids[1] = 9;
  EXPECT_EQ(DraGetExtResFileIds(1, &count, ids), -1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ids[0], 0);
  EXPECT_EQ(ids[1], 9);
  EXPECT_EQ(DraGetExtResFileIds(0, &count, nullptr), -1);
  EXPECT_EQ(count, 0);
}

TEST_F(DraExtFilesTest, NameGivesTheNewestRegistration) {
  const std::string file = dbtest::scratchPath("byname.op2");
  std::ofstream(file) << "results";
  int first = 0, firstSet = 0, second = 0, secondSet = 0;
  ASSERT_EQ(DbSetExternalResultsFile(file.c_str(), 8, 1, nullptr, "svc", nullptr, &first, &firstSet), 0);
  ASSERT_EQ(DbSetExternalResultsFile(file.c_str(), 8, 1, nullptr, "svc", nullptr, &second, &secondSet), 0);
  ASSERT_NE(first, second);
  int id = -1, code = -1, set = -1;
  ASSERT_EQ(DraGetResFileByName(file.c_str(), &id, &code, &set), 0);
  EXPECT_EQ(id, second);
  EXPECT_EQ(code, 8);
  EXPECT_EQ(set, secondSet);
  // A name that only begins like a registered one is not it.
  id = -1;
  EXPECT_EQ(DraGetResFileByName(file.substr(0, file.size() - 1).c_str(), &id, &code, &set),
            DB_STS_RESULTS_FILE_UNKNOWN);
  EXPECT_EQ(DraGetResFileByName(nullptr, &id, &code, &set), DB_STS_RESULTS_FILE_MISSING);
  EXPECT_EQ(id, -1);
  // A file gone since its registration is still found, with the lookup's
  // status.
  ASSERT_EQ(unlink(file.c_str()), 0);
  EXPECT_EQ(DraGetResFileByName(file.c_str(), &id, &code, &set), DB_STS_RESULTS_FILE_MISSING);
  EXPECT_EQ(id, second);
}

}  // namespace
