// Adapted-mesh import against a stand-in server holding the dictionary
// entries of GEOM1 and GEOM2 per adaptivity step, the step times of the
// relation and each entry's records: the step list and its failures, grids
// read in single and double precision, nodes, hexahedra and groups created
// per step with the duplicate rules, and the labels, names and matches.
#include "results/DirectAccess/stvadapt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/group/dbgroupid.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbsession.h"
#include "results/DirectAccess/stvapi.h"
#include "results/DirectAccess/stvdatabase.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/util/dbtestutil.h"

namespace stvadapttest {

int realBits(float r) {
  int w;
  std::memcpy(&w, &r, sizeof w);
  return w;
}

// A dictionary entry: its records' words and the words per GRID record the
// format query answers (8 single, 11 double precision).
struct AdaptEntry {
  std::vector<int> words;
  int gridWords = 8;
  bool locates = true;
};

// The stand-in: rows (step, entry) of GEOM1 and GEOM2, step times by step
// number (a step without one gives the error word), entries by number.
class AdaptServer : public StvApiServer {
 public:
  std::vector<std::pair<int, int>> geom1, geom2;
  std::map<int, std::string> times;
  std::map<int, AdaptEntry> entries;
  bool failGeom2 = false;
  std::vector<std::string> queries, opened;
  int frees = 0, closes = 0;

  void dictQuery(char*, const char* query, int* result, int* columns, int* rows, int* error, int* status) override {
    queries.emplace_back(query);
    const bool second = std::strstr(query, "DATABLK=GEOM2") != nullptr;
    *result = second ? 2 : 1;
    *columns = 2;
    *rows = static_cast<int>((second ? geom2 : geom1).size());
    *error = 0;
    *status = second && failGeom2 ? 7 : 0;
  }
  void dictFree(int) override { ++frees; }
  void dictRow(int result, int row, int* error) override {
    const auto& rows = result == 2 ? geom2 : geom1;
    *error = row >= 1 && row <= static_cast<int>(rows.size()) ? 0 : 1;
    row_ = row;
    column_ = 0;
  }
  void dictValue(int result, char* value, int* length, int* number, int* error) override {
    const auto& r = (result == 2 ? geom2 : geom1)[static_cast<std::size_t>(row_ - 1)];
    const int v = column_++ == 0 ? r.first : r.second;
    *length = std::snprintf(value, 32, "%d", v);
    *number = 0;
    *error = 0;
  }
  void getQualifier(char*, const char* qualifier, const char* condition, char* value, int* w1, int* w2, int* w3,
                    int* w4, int* error) override {
    *w1 = *w2 = *w3 = *w4 = 0;
    int step = 0;
    const char* at = std::strstr(condition, "ZUZR1=");
    if (at) step = std::atoi(at + 6);
    const auto it = times.find(step);
    *error = std::string(qualifier) == "ZUZRR1" && it != times.end() ? 0 : 1;
    std::snprintf(value, 256, "%s", *error ? "" : it->second.c_str());
  }
  void openEntry(char*, const char* entry, char mode, char flag, int* handle, int* number, int* status) override {
    opened.emplace_back(entry);
    const char* at = std::strstr(entry, "DBENTRY=");
    const int n = at ? std::atoi(at + 8) : 0;
    *number = 0;
    *handle = entries.count(n) && mode == 'R' && flag == '1' ? 100 + n : 0;
    *status = *handle ? 0 : 5;
    cursor_ = 0;
    current_ = n;
  }
  void closeDatablock(char*, int, char, int* status) override {
    ++closes;
    *status = 0;
  }
  void recordTypeInfo(char*, int handle, const StvApiRecordType*, int* w1, int* w2, int* status) override {
    const bool ok = entries.count(handle - 100) && entries[handle - 100].locates;
    *w1 = ok ? 0 : 1;
    *w2 = 0;
    *status = 0;
  }
  void formatLength(char*, const char* format, int* words, int* status) override {
    *words = std::string(format) == "2I,3RX,3I" ? entries[current_].gridWords : 0;
    *status = 0;
  }
  void readWords(char*, int handle, int* buffer, int count, int, int* number, int* read, int* status) override {
    current_ = handle - 100;
    const std::vector<int>& w = entries[handle - 100].words;
    const int left = static_cast<int>(w.size()) - cursor_;
    *read = std::min(count, std::max(left, 0));
    std::copy_n(w.begin() + cursor_, *read, buffer);
    cursor_ += *read;
    *number = 0;
    *status = *read < count ? 1 : 0;
  }
  // The entry the format question is about: the one opened last.
  int current_ = 0;

 private:
  int row_ = 0, column_ = 0, cursor_ = 0;
};

// GRID records: id, frame, x, y, z (single or double), then three words.
std::vector<int> gridWords(const std::vector<std::array<float, 4>>& grids, bool doubles) {
  std::vector<int> w;
  for (const auto& g : grids) {
    w.push_back(static_cast<int>(g[0]));
    w.push_back(0);
    for (int k = 1; k <= 3; ++k) {
      if (doubles) {
        const double d = g[static_cast<std::size_t>(k)];
        int two[2];
        std::memcpy(two, &d, sizeof two);
        w.push_back(two[0]);
        w.push_back(two[1]);
      } else {
        w.push_back(realBits(g[static_cast<std::size_t>(k)]));
      }
    }
    w.insert(w.end(), {0, 0, 0});
  }
  return w;
}

// HEXA records: id, property, 20 node slots (the last 12 empty).
std::vector<int> hexaWords(int id, int firstNode) {
  std::vector<int> w = {id, 1};
  for (int k = 0; k < 8; ++k) w.push_back(firstNode + k);
  w.insert(w.end(), 12, 0);
  return w;
}

// The unit cube's corners with ids from `first`.
std::vector<std::array<float, 4>> cube(int first, float x0) {
  std::vector<std::array<float, 4>> g;
  const float c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (int k = 0; k < 8; ++k) g.push_back({float(first + k), c[k][0] + x0, c[k][1], c[k][2]});
  return g;
}

class StvAdapt : public femtest::FemSession {
 protected:
  void SetUp() override {
    FemSession::SetUp();
    ASSERT_EQ(femtest::makeHex8Topology(28, "HEX8"), 0);
    StvApiInstall(&server_);
    // Step 10 at time 0, step 20 at time 0.5, step 30 without a time.
    server_.geom1 = {{10, 1}, {20, 2}, {30, 3}};
    server_.geom2 = {{10, 4}, {20, 5}, {30, 6}};
    server_.times = {{10, "0.0"}, {20, "0.5"}};
    server_.entries[1] = {gridWords(cube(1, 0), false), 8, true};
    server_.entries[2] = {gridWords(cube(11, 5), true), 11, true};
    server_.entries[3] = {gridWords(cube(21, 9), false), 8, true};
    server_.entries[4] = {hexaWords(1, 1), 8, true};
    server_.entries[5] = {hexaWords(2, 11), 8, true};
    server_.entries[6] = {hexaWords(3, 21), 8, true};
  }
  void TearDown() override {
    DraStvAdaptClose();
    StvApiInstall(nullptr);
    FemSession::TearDown();
  }
  static int groupOf(int fileNumber, int step) {
    int id = 0;
    return DbFGetGroupId(DraStvAdaptGroupName(fileNumber, step).c_str(), &id) == 0 ? id : 0;
  }
  AdaptServer server_;
};

TEST_F(StvAdapt, StepListFromBothDatablocksWithTheirTimes) {
  int count = -1;
  const DraStvAdaptSteps* steps = nullptr;
  ASSERT_EQ(DraStvAdaptOpen(7, "DRAAPI", &count, &steps), 0);
  ASSERT_EQ(count, 3);
  ASSERT_NE(steps, nullptr);
  EXPECT_EQ(steps->numbers, (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(steps->times, (std::vector<double>{0.0, 0.5, -1.0}));
  ASSERT_EQ(server_.queries.size(), 2u);
  EXPECT_EQ(server_.queries[0],
            "DBDICT DATABLK=GEOM1 SELECT(AUXMID,DBENTRY) WHERE(AUXMID>0 and HIGHQUAL=7 and SIZE>0) SORT(AUXMID=A)");
  DraStvAdaptClose();
  EXPECT_EQ(server_.frees, 2);
  EXPECT_EQ(DraStvAdaptCurrent(), nullptr);
}

TEST_F(StvAdapt, StepListFailures) {
  int count = -1;
  const DraStvAdaptSteps* steps = nullptr;
  server_.failGeom2 = true;
  EXPECT_EQ(DraStvAdaptOpen(7, "DRAAPI", &count, &steps), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(steps, nullptr);
  server_.failGeom2 = false;
  server_.geom2.pop_back();
  EXPECT_EQ(DraStvAdaptOpen(7, "DRAAPI", &count, &steps), 2);
  server_.geom2 = {{10, 4}, {25, 5}, {30, 6}};
  EXPECT_EQ(DraStvAdaptOpen(7, "DRAAPI", &count, &steps), 3);
  EXPECT_EQ(count, 0);
  // Nothing is created from a failed list.
  EXPECT_EQ(DraStvImportAdaptedMeshes(7), 0);
  EXPECT_EQ(groupOf(1, 0), 0);
}

// The same grid in single precision (8 words a record) and in double
// precision (11 words) gives the same 32-bit coordinates.
TEST_F(StvAdapt, GridsInSingleAndDoublePrecisionAlike) {
  const std::vector<std::array<float, 4>> grid = {{7, 1.5f, -2.25f, 3.1f}};
  server_.entries[1] = {gridWords(grid, false), 8, true};
  server_.entries[2] = {gridWords(grid, true), 11, true};
  int count = 0;
  const DraStvAdaptSteps* steps = nullptr;
  ASSERT_EQ(DraStvAdaptOpen(7, "DRAAPI", &count, &steps), 0);
  for (int i : {0, 1}) {
    const DraStvGridMesh* mesh = nullptr;
    ASSERT_EQ(DraStvAdaptReadGrids(i, &mesh), 0);
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->count, 1);
    EXPECT_EQ(mesh->ids[0], 7);
    EXPECT_EQ(mesh->xyz, (std::vector<float>{1.5f, -2.25f, 3.1f})) << i;
  }
  EXPECT_EQ(server_.opened[0], "DataBlk=GEOM1 DBENTRY=1");
  // A record location that fails gives no mesh.
  server_.entries[3].locates = false;
  const DraStvGridMesh* none = nullptr;
  EXPECT_EQ(DraStvAdaptReadGrids(2, &none), 1);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(DraStvAdaptReadGrids(3, &none), 1);
}

// Steps 10 and 20 are created: grids in the file-0 group, hexahedra in the
// file-1 group, which then also holds the grids; step 30 has no time.
TEST_F(StvAdapt, ImportCreatesEveryTimedStep) {
  ASSERT_EQ(DraStvImportAdaptedMeshes(7), 0);
  EXPECT_EQ(DraStvAdaptCurrent(), nullptr);
  for (int i : {0, 1}) {
    const int grids = groupOf(0, i), all = groupOf(1, i);
    ASSERT_GT(grids, 0) << i;
    ASSERT_GT(all, 0) << i;
    int n = 0;
    ASSERT_EQ(DbFCountNodesInGroup(grids, &n), 0);
    EXPECT_EQ(n, 8);
    ASSERT_EQ(DbFCountNodesInGroup(all, &n), 0);
    EXPECT_EQ(n, 8);
    ASSERT_EQ(DbFCountElemsInGroup(all, &n), 0);
    EXPECT_EQ(n, 1);
  }
  EXPECT_EQ(groupOf(0, 2), 0);
  float xyz[3] = {};
  ASSERT_EQ(DbFGetNode(17, xyz), 0);
  EXPECT_FLOAT_EQ(xyz[0], 6.0f);
  EXPECT_FLOAT_EQ(xyz[1], 1.0f);
  EXPECT_FLOAT_EQ(xyz[2], 1.0f);
  EXPECT_NE(DbFGetNode(21, xyz), 0);
}

// Twelve grids of which eleven exist already: ten messages 4012032, one
// 4012036, the new grid created; a hexahedron whose id exists undoes the
// step's elements and ends it with 13000004.
TEST_F(StvAdapt, DuplicateGridsPassedOverDuplicateElementUndone) {
  ASSERT_EQ(DraStvImportAdaptedMeshes(7), 0);
  ASSERT_EQ(DbCommit(), 0);
  std::vector<std::array<float, 4>> again = cube(1, 0);
  const std::vector<std::array<float, 4>> more = cube(11, 5);
  again.insert(again.end(), more.begin(), more.begin() + 3);
  again.push_back({40, 2, 2, 2});
  server_.entries[3] = {gridWords(again, false), 8, true};
  server_.entries[6] = {hexaWords(1, 1), 8, true};
  server_.times[30] = "1.0";
  int count = 0;
  const DraStvAdaptSteps* steps = nullptr;
  ASSERT_EQ(DraStvAdaptOpen(7, "DRAAPI", &count, &steps), 0);
  dbtest::FormCapture forms;
  EXPECT_EQ(DraStvAdaptedGrids(2), 0);
  EXPECT_EQ(forms.count(DRA_STV_MSG_DUPLICATE_NODE), 10);
  EXPECT_EQ(forms.count(DRA_STV_MSG_MORE_DUPLICATES), 1);
  float xyz[3] = {};
  EXPECT_EQ(DbFGetNode(40, xyz), 0);
  EXPECT_FLOAT_EQ(xyz[0], 2.0f);
  EXPECT_EQ(DraStvAdaptedElements(2), 13000004);
  EXPECT_EQ(forms.count(DRA_STV_MSG_DUPLICATE_ELEMENT), 1);
  EXPECT_EQ(forms.count(DRA_STV_MSG_ELEMENTS_UNDONE), 1);
  int n = -1;
  ASSERT_EQ(DbFCountElemsInGroup(groupOf(1, 0), &n), 0);
  EXPECT_EQ(n, 1);
}

// With a current client database: a result that is not Eulerian posts
// "default_group" and closes the list; an Eulerian one whose label carries
// step 20's time posts that step's group and closes it; one whose label
// matches no step leaves the list open. The display services of this build
// refuse, and their status is the answer.
TEST_F(StvAdapt, SavedResultsShowTheirStepsMesh) {
  int id = 0;
  ASSERT_EQ(DraStvAddDatabase("/tmp/adapt.dball", &id), 0);
  ASSERT_EQ(DraStvSetCurrentDatabase(id), 0);
  EXPECT_NE(DraStvPutAdaptedMesh(DraStvAdaptStepLabel(id, 0.5).c_str(), "Stress"), 0);
  EXPECT_EQ(DraStvAdaptCurrent(), nullptr);
  EXPECT_NE(DraStvPutAdaptedMesh(DraStvAdaptStepLabel(id, 0.5).c_str(), "Pressure"), 0);
  EXPECT_EQ(DraStvAdaptCurrent(), nullptr);
  EXPECT_NE(DraStvPutAdaptedMesh("A1:Time = 9.000000", "Pressure"), 0);
  ASSERT_NE(DraStvAdaptCurrent(), nullptr);
  EXPECT_EQ(DraStvAdaptCurrent()->databaseId, id);
  DraStvReleaseAllDatabases();
}

TEST(StvAdaptNames, LabelsGroupNamesAndEulerianVariables) {
  EXPECT_EQ(DraStvAdaptStepLabel(3, 0.25), "A3:Time = 0.250000");
  EXPECT_EQ(DraStvAdaptGroupName(0, 0), "Mesh Set: A0-0 Incr 0:0");
  EXPECT_EQ(DraStvAdaptGroupName(1, 12), "Mesh Set: A1-12 Incr 12:12");
  const struct {
    const char* name;
    int eulerian;
  } cases[] = {{"Element volume", 1},
               {"Element volumetric strain", 1},
               {"Element vol", 0},
               {"Momentum", 1},
               {"Momentum x", 0},
               {"Pressure (bar)", 1},
               {"Pressur", 1},
               {"Stress", 0},
               {"Total Heat Transfer", 1}};
  for (const auto& c : cases) EXPECT_EQ(DraStvIsEulerianVariable(c.name), c.eulerian) << c.name;
  char text[] = "abc   ";
  DraStvTrimBlanks(text);
  EXPECT_STREQ(text, "abc");
}

// Steps at 0, 1, 2 and 4: the tolerance is a tenth of the mean interval,
// 0.1 x 4 / 3; file numbers are not compared; a label of another form
// counts as time 0.
TEST(StvAdaptNames, TimeLabelsMatchWithinATenthOfTheMeanInterval) {
  const double times[4] = {0, 1, 2, 4};
  const struct {
    const char* step;
    const char* result;
    int match;
  } cases[] = {{"A1:Time = 1.000000", "A5:Time = 1.100000", 1},
               {"A1:Time = 1.000000", "A1:Time = 1.140000", 0},
               {"A1:Time = 2.000000", "A1:Time = 1.870000", 1},
               {"A1:Time = 0.000000", "Static subcase", 1},
               {"A1:Time = 4.000000", "Static subcase", 0}};
  for (const auto& c : cases) EXPECT_EQ(DraStvMatchTimeLabel(c.step, c.result, times, 4), c.match) << c.result;
  EXPECT_EQ(DraStvMatchTimeLabel("A1:Time = 1.0", "A1:Time = 1.0", times, 0), 0);
  EXPECT_EQ(DraStvMatchTimeLabel("A1:Time = 1.0", "A1:Time = 1.0", times, 1), 0);
}

TEST(StvAdaptNames, PostingRefusesLongNamesAndNeedsADatabase) {
  EXPECT_EQ(DraStvPostMeshGroup(std::string(33, 'g').c_str()), -1);
  // Without a current client database nothing is opened or posted.
  EXPECT_EQ(DraStvPutAdaptedMesh("A1:Time = 0.500000", "Pressure"), 0);
  EXPECT_EQ(DraStvAdaptCurrent(), nullptr);
}

}  // namespace stvadapttest
