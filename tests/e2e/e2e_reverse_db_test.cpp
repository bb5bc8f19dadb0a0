// The database after a reverse run, checked through the access functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

// Fixture whose reverse() runs the translator as a separate program; a test then opens the
// resulting database in its own session with open().
class E2EReverseDb : public dbtest::SessionTest {
 protected:
  // Reads a deck of tests/data into a new database; the run's exit status.
  int reverse(const std::string& name, const std::string& deckFile, std::string& db) {
    const std::string dir = e2eTmp() + "/" + name;
    // The directory must exist before the database and the deck are put into it; the result is not
    // checked, so one left by an earlier run will do.
    mkdir(dir.c_str(), 0755);
    db = e2eNewDatabase(name + "/" + name + ".db");
    if (db.empty()) return -1;
    const std::string deck = dir + "/" + name + ".fem";
    {
      std::ifstream in(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/" + deckFile, std::ios::binary);
      // The unnamed output stream is destroyed at the end of this statement, so the copy is
      // flushed and closed before the program reads it.
      std::ofstream(deck, std::ios::binary) << in.rdbuf();
    }
    return e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck}).status;
  }
};

TEST_F(E2EReverseDb, NodesAndElementsOfTheDeckAreInTheDatabase) {
  std::string db;
  ASSERT_EQ(reverse("e2e_revdb", "roundtrip.fem", db), 0);
  ASSERT_EQ(open(db), 0);

  int count = 0;
  ASSERT_EQ(DbFCountNodes(&count), 0);
  ASSERT_EQ(count, 7);
  std::vector<int> ids(count);
  ASSERT_EQ(DbFGetNodeIds(count, ids.data()), 0);
  std::vector<int> ref(count), analysis(count);
  std::vector<float> xyz(3 * count);
  ASSERT_EQ(DbFGetNodes(count, ids.data(), ref.data(), analysis.data(), xyz.data()), 0);
  std::vector<std::array<float, 3>> points;
  for (int i = 0; i < count; ++i) points.push_back({xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
  // Sorted by x, then y, then z, so the check does not depend on how the nodes are numbered; the
  // coordinates are exact in single precision and can be compared with ==.
  std::sort(points.begin(), points.end());
  const std::vector<std::array<float, 3>> expected = {{0, 0, 0}, {0, 1, 0},    {1, 0, 0}, {1, 1, 0},
                                                      {2, 0, 0}, {2, 1, 0.5f}, {3, 0, 0}};
  EXPECT_EQ(points, expected);

  // Five GELMNT1 elements and the point mass that BNMASS puts on node 7.
  ASSERT_EQ(DbFCountElems(&count), 0);
  ASSERT_EQ(count, 6);
  std::vector<int> elems(count);
  ASSERT_EQ(DbFGetElemIds(count, elems.data()), 0);
  std::vector<int> topologies(count);
  ASSERT_EQ(DbFGetElemEtop(count, elems.data(), topologies.data()), 0);
  for (int code : topologies) EXPECT_GT(code, 0);
}

TEST_F(E2EReverseDb, ADeckWithAReadErrorLeavesTheDatabaseEmpty) {
  std::string db;
  // An exit status keeps only the low 8 bits: -1001 + 4 * 256 = 23.
  ASSERT_EQ(reverse("e2e_revdb_bad", "cards/badtype4.fem", db), (-1001) & 0xFF);
  ASSERT_EQ(open(db), 0);
  // Starts at -1 so that the zero expected below has to come from DbFCountNodes.
  int count = -1;
  ASSERT_EQ(DbFCountNodes(&count), 0);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(DbFCountElems(&count), 0);
  EXPECT_EQ(count, 0);
}

}  // namespace
#endif
