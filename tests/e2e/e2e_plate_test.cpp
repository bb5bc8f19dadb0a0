// A 200 x 200 plate read into a new database and written back: every node and element keeps
// its id, coordinates and connectivity, and every element its property region.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/fa/pp/physpropregion.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"
#include "tests/e2e/plate_deck.h"

#ifdef KDBINIT_EXE
namespace {

// Runs the translator as a separate program on a generated plate deck: one run with -i fills a new
// database, a later one with -j writes the model out as a FEM file. The first test checks the
// model at both stages, through the database calls in this process and then from the cards of the
// written file. The second never opens the database here and compares its file's bytes around the
// forward runs. Each test works in its own directory, and the reverse run has to come first.
class E2EPlate : public dbtest::SessionTest {};

TEST_F(E2EPlate, ReverseAndForwardKeepEveryNodeElementAndRegionMember) {
  const PlateDeck plate{200, 200};
  const std::string dir = e2eTmp() + "/e2e_plate";
  // The result is not checked, so a directory left by an earlier run does not stop the test.
  mkdir(dir.c_str(), 0755);
  const std::string db = e2eNewDatabase("e2e_plate/plate.db");
  ASSERT_FALSE(db.empty());
  const std::string deck = dir + "/plate.fem";
  ASSERT_TRUE(writePlateDeck(plate, deck));
  RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  ASSERT_EQ(rev.status, 0) << rev.out;

  // The database: nodes with their coordinates, elements with their nodes, one shell region
  // holding every element.
  ASSERT_EQ(open(db), 0);
  int count = 0;
  ASSERT_EQ(DbFCountNodes(&count), 0);
  ASSERT_EQ(count, plate.nodes());
  std::vector<int> ids(static_cast<size_t>(count));
  ASSERT_EQ(DbFGetNodeIds(count, ids.data()), 0);
  std::vector<int> ref(ids.size()), analysis(ids.size());
  // Three floats per node, packed in the order of ids: node 5 sits at index 4 and has floats 12 to
  // 14.
  std::vector<float> xyz(3 * ids.size());
  ASSERT_EQ(DbFGetNodes(count, ids.data(), ref.data(), analysis.data(), xyz.data()), 0);
  for (int i = 0; i < count; ++i) {
    const size_t k = static_cast<size_t>(i);
    // Ids must come back ascending from 1 without gaps; the expected coordinates below are looked
    // up by i + 1.
    ASSERT_EQ(ids[k], i + 1);
    // Compared exactly: the expected value is narrowed to float first, so no tolerance is needed.
    ASSERT_EQ(xyz[3 * k], static_cast<float>(plate.x(i + 1))) << ids[k];
    ASSERT_EQ(xyz[3 * k + 1], static_cast<float>(plate.y(i + 1))) << ids[k];
    ASSERT_EQ(xyz[3 * k + 2], 0.0f) << ids[k];
  }
  ASSERT_EQ(DbFCountElems(&count), 0);
  ASSERT_EQ(count, plate.elements());
  std::vector<int> elems(static_cast<size_t>(count));
  ASSERT_EQ(DbFGetElemIds(count, elems.data()), 0);
  // Four node ids per element, end to end: element 3 has entries 8 to 11.
  std::vector<int> nodes(4 * elems.size());
  ASSERT_EQ(DbFGetNodesForElems(count, 4, elems.data(), nodes.data()), 0);
  std::vector<int> regions(elems.size());
  ASSERT_EQ(DbFGetElemPropRegions(count, elems.data(), regions.data()), 0);
  for (int i = 0; i < count; ++i) {
    const size_t k = static_cast<size_t>(i);
    ASSERT_EQ(elems[k], i + 1);
    int corners[4];
    plate.corners(i + 1, corners);
    // Comparing as vectors checks the order too, so the right corners started from another node
    // would fail.
    ASSERT_EQ(std::vector<int>(nodes.begin() + 4 * i, nodes.begin() + 4 * i + 4),
              std::vector<int>(corners, corners + 4))
        << elems[k];
    ASSERT_GT(regions[k], 0) << elems[k];
    // With the first region known to be positive, equality with it puts all elements in one
    // region.
    ASSERT_EQ(regions[k], regions[0]) << elems[k];
  }
  char name[256] = {0};
  int type = 0, dof = 0, condense = 0, geometric = 0, formulation = 0, laminate = 0, reserved = 0, material = 0,
      linearity = 0, directionality = 0;
  ASSERT_EQ(DbFGetRegionDefinition(regions[0], name, &type, &dof, &condense, &geometric, &formulation, &laminate,
                                   &reserved, &material, &linearity, &directionality),
            0);
  EXPECT_STREQ(name, "PLATE");
  // Closed before the translator, another process, is run on the same file.
  DbCloseDatabase();

  // The written file: the same nodes, connectivity and one thickness for every element.
  RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "plate_plate"});
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  const std::vector<E2ECard> out = e2eCards(e2eSlurp(dir + "/Reader_JobT1.FEM"));
  // The cards give a node both an id and a number, and GCOORD and GELMNT1 refer to the number. The
  // maps are filled in one pass and checked afterwards, so the order of the cards does not matter.
  std::map<int, int> idOfNumber;
  std::map<int, std::vector<double>> xyzOfNumber;
  std::map<int, std::vector<int>> nodesOfElement;
  std::map<int, int> numberOfElement, geonoOfNumber;
  std::map<int, double> thicknessOfGeono;
  for (const E2ECard& c : out) {
    if (c.keyword == "GNODE") {
      idOfNumber[int(c.values[1])] = int(c.values[0]);
      // Degrees of freedom come from the shells that use the node.
      EXPECT_EQ(c.values[2], 6) << c.values[0];
      EXPECT_EQ(c.values[3], 123456) << c.values[0];
    }
    if (c.keyword == "GCOORD") xyzOfNumber[int(c.values[0])] = {c.values[1], c.values[2], c.values[3]};
    if (c.keyword == "GELMNT1") {
      numberOfElement[int(c.values[0])] = int(c.values[1]);
      // Node numbers start at value 4. They are appended, so a second card for the same element
      // would make its list too long and fail the corner check.
      for (size_t i = 4; i < c.values.size(); ++i) nodesOfElement[int(c.values[0])].push_back(int(c.values[i]));
      EXPECT_EQ(c.values[2], 24) << c.values[0];
    }
    // The size test guards the read of value 8; a shorter card leaves no entry.
    if (c.keyword == "GELREF1" && c.values.size() > 8) geonoOfNumber[int(c.values[0])] = int(c.values[8]);
    if (c.keyword == "GELTH") thicknessOfGeono[int(c.values[0])] = c.values[1];
  }
  ASSERT_EQ(static_cast<int>(xyzOfNumber.size()), plate.nodes());
  std::set<int> nodeIds;
  for (const auto& [number, p] : xyzOfNumber) {
    const int id = idOfNumber[number];
    nodeIds.insert(id);
    ASSERT_NEAR(p[0], plate.x(id), 1e-6) << id;
    ASSERT_NEAR(p[1], plate.y(id), 1e-6) << id;
    ASSERT_EQ(p[2], 0.0) << id;
  }
  // Two numbers mapped to one id would leave the set smaller than the node count.
  EXPECT_EQ(static_cast<int>(nodeIds.size()), plate.nodes());
  ASSERT_EQ(static_cast<int>(nodesOfElement.size()), plate.elements());
  for (const auto& [element, numbers] : nodesOfElement) {
    int corners[4];
    plate.corners(element, corners);
    std::vector<int> got;
    // Zero entries are skipped, and the rest are turned into ids in card order.
    for (int n : numbers)
      if (n != 0) got.push_back(idOfNumber[n]);
    ASSERT_EQ(got, std::vector<int>(corners, corners + 4)) << element;
    // Followed from element id to element number to geono to thickness. A missing link yields 0
    // from the map, so the key's presence is tested before its thickness is read.
    const int geono = geonoOfNumber[numberOfElement[element]];
    ASSERT_TRUE(thicknessOfGeono.count(geono)) << element;
    ASSERT_NEAR(thicknessOfGeono[geono], 0.01, 1e-9) << element;
  }
}

TEST_F(E2EPlate, ForwardRunLeavesTheDatabaseAsItWas) {
  const PlateDeck plate{12, 9};
  const std::string dir = e2eTmp() + "/e2e_plate_unchanged";
  mkdir(dir.c_str(), 0755);
  const std::string db = e2eNewDatabase("e2e_plate_unchanged/plate.db");
  ASSERT_FALSE(db.empty());
  const std::string deck = dir + "/plate.fem";
  ASSERT_TRUE(writePlateDeck(plate, deck));
  const RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  ASSERT_EQ(rev.status, 0) << rev.out;
  // Taken after the reverse run and before any forward run, as the reference for both passes
  // below.
  const std::string before = e2eSlurp(db);
  ASSERT_FALSE(before.empty());
  std::vector<std::string> written;
  // The second pass shows that a repeated run gives the same file from the same database.
  for (int run = 0; run < 2; ++run) {
    // Removes the previous output, so a run that writes nothing cannot pass on an old file.
    std::remove((dir + "/Reader_JobT1.FEM").c_str());
    const RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "plate_plate"});
    ASSERT_EQ(fwd.status, 0) << fwd.out;
    // Byte for byte: no page, control value or client record was written back.
    EXPECT_TRUE(e2eSlurp(db) == before) << "run " << run;
    const std::string fem = e2eSlurp(dir + "/Reader_JobT1.FEM");
    int elements = 0;
    for (const E2ECard& c : e2eCards(fem)) elements += c.keyword == "GELMNT1";
    EXPECT_EQ(elements, plate.elements());
    // The first run's lines, without the date, become the reference for the second.
    if (run == 0)
      written = e2eLinesWithoutDate(fem);
    else
      EXPECT_TRUE(e2eLinesWithoutDate(fem) == written);
  }
}

}  // namespace
#endif
