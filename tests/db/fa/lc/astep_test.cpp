// Analysis steps: creation with parameter-set ids, selection by analysis
// code, update, listings, deletion guarded by jobs, and a job's steps.
#include "db/fa/lc/dbastep.h"

#include <string>
#include <vector>

#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/fa/lc/dbparamset.h"
#include "tests/db/fa/lc/lctest.h"

using dbtest::MessageCapture;

namespace {

// Checks how analysis steps are made, found, changed, listed and deleted, and how they appear in a
// job. The create helper returns a step id and optionally its parameter-set id, while job builds a
// job whose load-case and step arrays pair up by index. Codes 32, 1 and 0 select separate groups
// of steps, 0 being the group without a code. Expected ids such as 1 and 2 hold only if no step
// exists when a test begins, so the order of creation inside a test matters.
class AStepTest : public lctest::LcDbTest {
 protected:
  // The ASSERT macros return from the function they stand in, so this helper has to be void, and a
  // failure here does not by itself stop the calling test.
  static void setMaxParamSetId(int v) {
    KdbRef<ControlInfo> ci = control();
    ASSERT_TRUE(ci->set_maxParamSetId(v).isOk());
    ASSERT_TRUE(ci.update().isOk());
  }
  // Uses EXPECT rather than ASSERT because a function that returns a value cannot hold an ASSERT;
  // a failed creation is reported with the step name and 0 normally comes back as the id.
  static int create(const char* name, int code, int* set = nullptr) {
    int id = 0, pset = 0;
    EXPECT_EQ(DbFCreateAnalysisStep(name, "about", code, &id, &pset), 0) << name;
    if (set) *set = pset;
    return id;
  }
  // A job of code 32 whose load cases are listed with the given steps (0:
  // a slot without step).
  static int job(const std::vector<int>& steps) {
    int id = 0, pset = 0;
    EXPECT_EQ(DbCreateJobNameForACode(32, "J", "", 0, &id, &pset), 0);
    KdbRef<Job> j;
    EXPECT_TRUE(Job::lookup(j, id).isOk());
    int lc = 0;
    // One load case serves all slots, since only the steps differ between them.
    EXPECT_EQ(DbCreateLoadCase("LC", 0, "", 0, nullptr, "", 0.0f, nullptr, &lc), 0);
    KdbRef<LoadCase> l;
    EXPECT_TRUE(LoadCase::lookup(l, lc).isOk());
    const int n = static_cast<int>(steps.size());
    // Both arrays get the same length first, because slot i of one belongs to slot i of the other;
    // a slot whose step is 0 is then simply left unset.
    EXPECT_TRUE(j->loadCases().setSize(n).isOk());
    EXPECT_TRUE(j->analysisSteps().setSize(n).isOk());
    for (int i = 0; i < n; ++i) {
      EXPECT_TRUE(j->loadCases().set(i, l).isOk());
      KdbRef<AnalysisStep> s;
      if (steps[static_cast<size_t>(i)] != 0 && AnalysisStep::lookup(s, steps[static_cast<size_t>(i)]).isOk()) {
        EXPECT_TRUE(j->analysisSteps().set(i, s).isOk());
      }
    }
    EXPECT_TRUE(j.update().isOk());
    return id;
  }
};

TEST_F(AStepTest, CreationTakesTheNextParameterSetOnlyWhenItAddsARow) {
  // Starting the maximum at 4 makes the first step take set 5, so a parameter-set id cannot be
  // mistaken for the step id 1.
  setMaxParamSetId(4);
  int set = 0;
  const int s1 = create("S1", 32, &set);
  EXPECT_EQ(s1, 1);
  EXPECT_EQ(set, 5);
  EXPECT_EQ(maxParamSetId(), 5);
  int again = 0, pset = 0;
  // The refused duplicate still reports the id of the row that holds the name, and the maximum
  // stays at 5.
  EXPECT_EQ(DbFCreateAnalysisStep("S1", "", 32, &again, &pset), DB_STS_DUPLICATE);
  EXPECT_EQ(again, s1);
  EXPECT_EQ(maxParamSetId(), 5);
  const int free = create("S1", 0);  // the same name without code
  EXPECT_EQ(free, 2);
  MessageCapture messages;
  EXPECT_EQ(DbFCreateAnalysisStep("S2", "", 77, &again, &pset), 0);  // code missing: alerted
  EXPECT_EQ(messages.count("DbAlert during insert - analysis step"), 1);
  EXPECT_EQ(AnalysisStep::getCount(), 2);
  // S1 took 5 and the step without code took 6; the attempt with code 77 added no row and so took
  // none.
  EXPECT_EQ(maxParamSetId(), 6);
  int id = 0;
  EXPECT_EQ(DbFGetIdGivenStepName(32, "S1", &id), 0);
  EXPECT_EQ(id, s1);
  EXPECT_EQ(DbFGetIdGivenStepName(0, "S1", &id), 0);
  EXPECT_EQ(id, free);
  EXPECT_EQ(DbFGetIdGivenStepName(1, "S1", &id), DB_STS_ANALYSIS_STEP_NOT_FOUND);
  EXPECT_EQ(DbFGetIdGivenStepName(77, "S1", &id), DB_STS_ANALYSIS_STEP_NOT_FOUND);
}

// A step read under the wrong code gives status 0 with the outputs untouched, whereas an update
// under the wrong code gives an error status.
TEST_F(AStepTest, InfoAndUpdateFollowTheCode) {
  int set = 0;
  const int s = create("S1", 32, &set);
  char name[80] = "untouched", description[256] = "untouched";
  int pset = -1;
  EXPECT_EQ(DbFGetStepInfo(0, s, name, description, &pset), 0);
  EXPECT_STREQ(name, "untouched");
  EXPECT_EQ(pset, -1);
  EXPECT_EQ(DbFUpdateAnalysisStep(0, s, "S9", "d", &pset), DB_STS_JOB_NOT_FOUND);
  ASSERT_EQ(DbFUpdateAnalysisStep(32, s, "Renamed", "new text", &pset), 0);
  // Renaming keeps the parameter set that the step got at creation.
  EXPECT_EQ(pset, set);
  ASSERT_EQ(DbFGetStepInfo(32, s, name, description, &pset), 0);
  EXPECT_STREQ(name, "Renamed");
  EXPECT_STREQ(description, "new text");
  int id = 0;
  EXPECT_EQ(DbFGetIdGivenStepName(32, "Renamed", &id), 0);
  EXPECT_EQ(DbFGetIdGivenStepName(32, "S1", &id), DB_STS_ANALYSIS_STEP_NOT_FOUND);
}

TEST_F(AStepTest, ListingsAndCountsSelectByCode) {
  create("A", 32);
  create("B", 0);
  create("C", 32);
  create("D", 1);
  struct Case {
    int code, capacity;
    std::vector<int> ids;
    int total;
  };
  // The capacity goes in through the count and the number written comes out, so code 32 with
  // capacity 1 yields only step 1 while the separate total still says 2.
  for (const Case& c :
       {Case{32, 8, {1, 3}, 2}, Case{0, 8, {2}, 1}, Case{1, 8, {4}, 1}, Case{32, 1, {1}, 2}, Case{5, 8, {}, 0}}) {
    std::vector<int> ids(8, 0), sets(8, 0);
    int count = c.capacity;
    EXPECT_EQ(DbFGetAnalysisStepList(c.code, &count, ids.data(), sets.data()), 0);
    ids.resize(static_cast<size_t>(count));
    EXPECT_EQ(ids, c.ids) << c.code << " " << c.capacity;
    std::vector<std::vector<char>> nameCells(8, std::vector<char>(80)), descCells(8, std::vector<char>(256));
    std::vector<char*> names, descriptions;
    for (int i = 0; i < 8; ++i) {
      names.push_back(nameCells[static_cast<size_t>(i)].data());
      descriptions.push_back(descCells[static_cast<size_t>(i)].data());
    }
    int full = c.capacity;
    EXPECT_EQ(DbFGetAnalysisSteps(c.code, &full, names.data(), ids.data(), descriptions.data(), sets.data()), 0);
    EXPECT_EQ(full, count);
    int total = -1;
    EXPECT_EQ(DbCountAnalysisSteps(c.code, &total), 0);
    EXPECT_EQ(total, c.total) << c.code;
  }
}

TEST_F(AStepTest, DeletionWaitsUntilNoJobListsTheStep) {
  int set = 0;
  const int s = create("S1", 32, &set);
  // One entry in the step's parameter set makes it visible later that deleting the step removes
  // its entries too.
  ASSERT_EQ(DbFCreateParamSetEntry(set, "solver", 3, 0.0f, "", 2), 0);
  const int j = job({s});
  EXPECT_EQ(DbFDeleteAnalysisStepId(32, s), DB_STS_ANALYSIS_STEP_LISTED);
  EXPECT_EQ(AnalysisStep::getCount(), 1);
  // The job itself stays; emptying its list is enough to release the step.
  ASSERT_EQ(DbFDeleteJobNameList(j), 0);
  EXPECT_EQ(DbFDeleteAnalysisStepId(0, s), DB_STS_ANALYSIS_STEP_NOT_FOUND);  // of another code
  const int entries = ParamSet::getCount();
  ASSERT_EQ(DbFDeleteAnalysisStepId(32, s), 0);
  EXPECT_EQ(AnalysisStep::getCount(), 0);
  EXPECT_EQ(ParamSet::getCount(), entries - 1);
}

TEST_F(AStepTest, StepsOfAJobPackedOrSlotWise) {
  const int s1 = create("S1", 32), s3 = create("S3", 32);
  const int j = job({s1, 0, s3});
  // The value -7 marks cells that a call did not write, which is how packed and slot-wise output
  // are told apart.
  std::vector<int> ids(3, -7), sets(3, -7);
  std::vector<std::vector<char>> cells(6, std::vector<char>(256));
  std::vector<char*> names{cells[0].data(), cells[1].data(), cells[2].data()};
  std::vector<char*> descriptions{cells[3].data(), cells[4].data(), cells[5].data()};
  ASSERT_EQ(DbGetStepsForAJob(32, j, 3, names.data(), ids.data(), descriptions.data(), sets.data()), 0);
  // This form packs: the empty middle slot is skipped, so S3 moves up to index 1 and the last cell
  // is not written.
  EXPECT_EQ(ids, (std::vector<int>{s1, s3, -7}));
  EXPECT_STREQ(names[1], "S3");
  std::fill(ids.begin(), ids.end(), -7);
  ASSERT_EQ(DbFGetJobSteps(32, j, 3, ids.data(), sets.data()), 0);
  // This form keeps positions: S3 stays at index 2 and the cell of the empty slot is not written.
  EXPECT_EQ(ids, (std::vector<int>{s1, -7, s3}));
  std::fill(ids.begin(), ids.end(), -7);
  // Here the texts go into one flat area instead of an array of pointers, with 80 characters for
  // each name.
  std::vector<char> nameArea(3 * 80, 'x'), descArea(3 * 256, 'x');
  ASSERT_EQ(DbFGetStepsForAJob(32, j, 2, nameArea.data(), ids.data(), descArea.data(), sets.data()), 0);
  EXPECT_EQ(ids, (std::vector<int>{s1, -7, -7}));  // max 2 stops before slot 2
  EXPECT_STREQ(&nameArea[0], "S1");
  // The name cell of slot 1 begins at offset 80 and keeps its filler, since that slot has no step.
  EXPECT_EQ(nameArea[80], 'x');
  int count = -1;
  ASSERT_EQ(DbCountStepsForAJob(32, j, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(DbGetStepsForAJob(0, j, 3, names.data(), ids.data(), descriptions.data(), sets.data()),
            DB_STS_JOB_NOT_FOUND);
  MessageCapture messages;
  // An unknown job is no error status: the count becomes 0 and an alert is raised.
  EXPECT_EQ(DbCountStepsForAJob(32, 99, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(messages.count("DbAlert during select - analysis_step"), 1);
}

}  // namespace
