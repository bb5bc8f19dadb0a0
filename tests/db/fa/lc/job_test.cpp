// Jobs: creation under analysis codes, lookups, walks, lists, updates and
// deletion with their parameter sets.
#include "db/fa/lc/dbjob.h"

#include <string>
#include <vector>

#include "db/dbinit/dbanalysis.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/fa/lc/dbparamset.h"
#include "tests/db/fa/lc/lctest.h"

using dbmodeltest::NoCurrentDb;
using dbtest::MessageCapture;

namespace {

// Checks jobs from creation to deletion, together with the load-case lists and parameter sets that
// hang on them. The helpers create jobs, load cases and steps and return their ids, which the
// tests then pass to the calls under test. Codes 32 and 1 are known, 77 and 9 are not, and a job
// may also have no code. Many expectations name exact ids, so they depend on the order in which a
// test creates its rows. Several calls return 0 even when nothing matched, which is why outputs
// are preset and checked as well as statuses.
class JobTest : public lctest::LcDbTest {
 protected:
  // The ids start at -1 so that a creation that fails without writing them does not return
  // something that looks like a real id.
  static int job(int code, const char* name, const char* description = "", int status = 0) {
    int id = -1, pset = -1;
    EXPECT_EQ(DbCreateJobNameForACode(code, name, description, status, &id, &pset), 0) << name;
    return id;
  }
  static int loadCase(const char* name) {
    int id = -1;
    EXPECT_EQ(DbCreateLoadCase(name, 0, "", 0, nullptr, "", 0.0f, nullptr, &id), 0);
    return id;
  }
  // Inserts a bare step row with an id chosen by the caller, with no name or code; the list tests
  // need only the id.
  static int step(int id) {
    KdbRef<AnalysisStep> s;
    EXPECT_TRUE(AnalysisStep::insert(s, id).isOk());
    return id;
  }
};

TEST_F(JobTest, CreationTakesIdsAndParameterSetIds) {
  int id = -1, pset = -1;
  ASSERT_EQ(DbCreateJobNameForACode(32, "J1", "first", 4, &id, &pset), 0);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(pset, 1);
  EXPECT_EQ(maxParamSetId(), 1);
  // The shorter forms draw on the same sequences: J2 gets job 2 with set 2, and J3, whose call has
  // no set output, still gets set 3.
  ASSERT_EQ(DbCreateJobName2(1, "J2", "second", &id, &pset), 0);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(pset, 2);
  ASSERT_EQ(DbCreateJobName("J3", &id), 0);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(maxParamSetId(), 3);

  char name[64] = "", description[64] = "";
  int status = -1;
  ASSERT_EQ(DbGetJobInfo(32, 1, name, description, &pset, &status), 0);
  EXPECT_STREQ(name, "J1");
  EXPECT_STREQ(description, "first");
  EXPECT_EQ(pset, 1);
  EXPECT_EQ(status, 4);
  // Code 0 selects a job made without a code, so J3 is found here.
  ASSERT_EQ(DbGetJobInfo(0, 3, name, description, &pset, &status), 0);
  EXPECT_STREQ(name, "J3");
  EXPECT_EQ(pset, 3);
}

TEST_F(JobTest, DuplicateUnderSameCodeIsRefusedWithoutRaisingParamSetId) {
  int first = job(32, "Same");
  int id = -1, pset = -1;
  EXPECT_EQ(DbCreateJobNameForACode(32, "Same", "", 0, &id, &pset), DB_STS_DUPLICATE);
  // On a duplicate the id output names the existing job, and the maximum checked next shows that
  // no parameter-set id was spent.
  EXPECT_EQ(id, first);
  EXPECT_EQ(maxParamSetId(), 1);
  EXPECT_EQ(Job::getCount(), 1);
  // Another code may hold the same name.
  EXPECT_EQ(DbCreateJobNameForACode(1, "Same", "", 0, &id, &pset), 0);
  EXPECT_EQ(Job::getCount(), 2);
}

TEST_F(JobTest, SameNameWithAndWithoutCode) {
  int coded = job(32, "N");
  int plain = -1;
  ASSERT_EQ(DbCreateJobName("N", &plain), 0);
  EXPECT_NE(plain, coded);
  int id = -1;
  // In this lookup -1 stands for a job without code, while DbGetJobInfo takes 0 for the same
  // thing.
  EXPECT_EQ(DbGetIdGivenJobNameCode(-1, "N", &id), 0);
  EXPECT_EQ(id, plain);
  EXPECT_EQ(DbGetIdGivenJobNameCode(32, "N", &id), 0);
  EXPECT_EQ(id, coded);
  EXPECT_EQ(DbGetIdGivenJobNameCode(1, "N", &id), DB_STS_JOB_NOT_FOUND);
  EXPECT_EQ(DbCreateJobName("N", &id), DB_STS_JOB_NAME_IN_USE);
  int pset = 0;
  // No job of code 1 is called N, yet this form refuses the name because it is held elsewhere;
  // DbCreateJobNameForACode accepts a name that exists only under another code.
  EXPECT_EQ(DbCreateJobName2(1, "N", "", &id, &pset), DB_STS_JOB_NAME_IN_USE);
}

// Unlike the creation of a step, creating a job with an unknown code uses up a parameter-set id
// although no row is added, and the status is 0.
TEST_F(JobTest, UnknownAnalysisCodeCreatesNoJobButRaisesParamSetId) {
  int id = -1, pset = -1;
  EXPECT_EQ(DbCreateJobNameForACode(77, "X", "", 0, &id, &pset), 0);
  EXPECT_EQ(Job::getCount(), 0);
  EXPECT_EQ(maxParamSetId(), 1);
  EXPECT_EQ(pset, 1);
}

TEST_F(JobTest, LookupUnderDefaultCode) {
  int plain = -1;
  ASSERT_EQ(DbCreateJobName("Plain", &plain), 0);
  job(1, "Other");
  int coded = job(32, "Coded");
  int id = -1;
  // The lookup without a code argument finds only the job of code 32: neither the job without code
  // nor the one of code 1 matches.
  EXPECT_EQ(DbGetIdGivenJobName("Plain", &id), DB_STS_JOB_NOT_FOUND);
  EXPECT_EQ(DbGetIdGivenJobName("Other", &id), DB_STS_JOB_NOT_FOUND);
  EXPECT_EQ(DbGetIdGivenJobName("Coded", &id), 0);
  EXPECT_EQ(id, coded);
  // The id output may be null when a caller only wants to know whether the job exists.
  EXPECT_EQ(DbGetIdGivenJobName("Coded", nullptr), 0);
  char name[32] = "";
  // Looking up by id takes no account of the code, so the job without one is found.
  EXPECT_EQ(DbGetJobNameGivenId(plain, name), 0);
  EXPECT_STREQ(name, "Plain");
  EXPECT_EQ(DbGetJobNameGivenId(99, name), DB_STS_JOB_NOT_FOUND);
}

TEST_F(JobTest, JobInfoOfAnotherCodeLeavesOutputsUntouched) {
  int id = job(32, "J", "d", 3);
  char name[16] = "keep", description[16] = "keep";
  int pset = 55, status = 66;
  // Two wrong codes and one missing id each give status 0, so a caller can notice the miss only by
  // presetting the outputs.
  EXPECT_EQ(DbGetJobInfo(0, id, name, description, &pset, &status), 0);
  EXPECT_EQ(DbGetJobInfo(1, id, name, description, &pset, &status), 0);
  EXPECT_EQ(DbGetJobInfo(32, id + 5, name, description, &pset, &status), 0);
  EXPECT_STREQ(name, "keep");
  EXPECT_STREQ(description, "keep");
  EXPECT_EQ(pset, 55);
  EXPECT_EQ(status, 66);
}

TEST_F(JobTest, NameWalk) {
  // B is created before A and under another code, so the result A, B shows that the walk goes by
  // name and covers the codes together.
  job(32, "B");
  job(1, "A");
  ASSERT_EQ(DbGetAllJobNames(), 0);
  std::vector<std::string> names;
  char name[32];
  int status;
  while ((status = DbGetNextJobName(name)) == 0) names.emplace_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
  // The end status comes once; it also closes the walk, so one more call reports that no walk is
  // started.
  EXPECT_EQ(status, DB_STS_END_OF_WALK);
  EXPECT_EQ(DbGetNextJobName(name), DB_STS_WALK_NOT_STARTED);
}

TEST_F(JobTest, WalkOverEmptyTableHoldsNoRow) {
  ASSERT_EQ(DbGetAllJobNames(), 0);
  char name[32];
  // With no rows the first call already reports a walk that is not started, not the end of a walk,
  // so a caller's loop must stop on either status.
  EXPECT_EQ(DbGetNextJobName(name), DB_STS_WALK_NOT_STARTED);
}

TEST_F(JobTest, CountsAndIdLists) {
  job(32, "A");
  job(32, "B");
  job(1, "C");
  int count = -1;
  EXPECT_EQ(DbCountAllJobNameIds(&count), 0);
  EXPECT_EQ(count, 3);
  int ids[3] = {-1, -1, -1};
  // With room for two of three ids the call fails, writes no id at all and returns the needed size
  // 3 in the count.
  EXPECT_EQ(DbGetAllJobNameIds(2, &count, ids), DB_STS_TOO_MANY_ENTRIES);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(ids[0], -1);
  EXPECT_EQ(DbGetAllJobNameIds(3, &count, ids), 0);
  EXPECT_EQ(std::vector<int>(ids, ids + 3), (std::vector<int>{1, 2, 3}));

  {
    MessageCapture capture;
    EXPECT_EQ(DbCountJobNamesForACode(32, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(capture.count("DbAlert"), 0);
  }
  // The three jobs all have codes, so code 0 counts none; the unknown code 9 also gives 0 with a
  // good status.
  EXPECT_EQ(DbCountJobNamesForACode(0, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(DbCountJobNamesForACode(9, &count), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(JobTest, JobsForACodeWithTheirValues) {
  job(32, "A", "da", 1);
  job(1, "B", "db", 2);
  job(32, "C", "dc", 3);
  int plain = -1;
  ASSERT_EQ(DbCreateJobName("D", &plain), 0);
  char n0[16], n1[16], d0[16], d1[16];
  char* names[] = {n0, n1};
  char* descriptions[] = {d0, d1};
  int ids[2], psets[2], statuses[2];
  // The count is the room on entry and the number of jobs written on return, so it must be set
  // again before each call.
  int count = 2;
  ASSERT_EQ(DbFGetJobnamesForACode(32, &count, names, ids, descriptions, psets, statuses), 0);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(n0, "A");
  EXPECT_STREQ(n1, "C");
  EXPECT_STREQ(d1, "dc");
  EXPECT_EQ(ids[1], 3);
  // C is the third job created, so its id and set are both 3 although it is the second of code 32.
  EXPECT_EQ(psets[1], 3);
  EXPECT_EQ(statuses[1], 3);
  // Too little room cuts the list to one job with status 0, where DbGetAllJobNameIds would return
  // an error.
  count = 1;
  ASSERT_EQ(DbFGetJobnamesForACode(32, &count, names, ids, descriptions, psets, statuses), 0);
  EXPECT_EQ(count, 1);
  count = 2;
  // Code 0 picks out the one job made without a code.
  ASSERT_EQ(DbFGetJobnamesForACode(0, &count, names, ids, descriptions, psets, statuses), 0);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(n0, "D");
  count = 2;
  ASSERT_EQ(DbFGetJobnamesForACode(9, &count, names, ids, descriptions, psets, statuses), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(JobTest, RenameUnderCode) {
  int id = job(32, "Old", "d", 1);
  int pset = -1;
  // The update finds the job by code and id together and returns its unchanged parameter set, 1.
  ASSERT_EQ(DbFUpdateJobnameForACode(32, "New", "nd", 7, id, &pset), 0);
  EXPECT_EQ(pset, 1);
  int found = -1;
  EXPECT_EQ(DbGetIdGivenJobNameCode(32, "New", &found), 0);
  EXPECT_EQ(found, id);
  EXPECT_EQ(DbGetIdGivenJobNameCode(32, "Old", &found), DB_STS_JOB_NOT_FOUND);
  char name[16], description[16];
  int status = 0;
  ASSERT_EQ(DbGetJobInfo(32, id, name, description, &pset, &status), 0);
  EXPECT_STREQ(description, "nd");
  EXPECT_EQ(status, 7);
  // Other codes, no code, an unknown code and a missing id all give the same status.
  EXPECT_EQ(DbFUpdateJobnameForACode(1, "X", "", 0, id, &pset), DB_STS_JOB_NOT_FOUND);
  EXPECT_EQ(DbFUpdateJobnameForACode(0, "X", "", 0, id, &pset), DB_STS_JOB_NOT_FOUND);
  EXPECT_EQ(DbFUpdateJobnameForACode(9, "X", "", 0, id, &pset), DB_STS_JOB_NOT_FOUND);
  EXPECT_EQ(DbFUpdateJobnameForACode(32, "X", "", 0, id + 1, &pset), DB_STS_JOB_NOT_FOUND);
}

TEST_F(JobTest, DeleteRemovesParameterSetButNotLoadCases) {
  int id = -1, pset = -1;
  ASSERT_EQ(DbCreateJobNameForACode(32, "Del", "", 0, &id, &pset), 0);
  ASSERT_EQ(DbFCreateParamSetEntry(pset, "SUPERELEMENT", 4, 0.0f, "S", 0), 0);
  ASSERT_EQ(DbFCreateParamSetEntry(pset, "N", 1, 0.0f, "", 1), 0);
  // This entry belongs to the next set id and has to survive, which shows that only the job's own
  // set is removed.
  ASSERT_EQ(DbFCreateParamSetEntry(pset + 1, "Keep", 1, 0.0f, "", 1), 0);
  int lc = loadCase("LC");
  ASSERT_EQ(DbFCreateJobNameListEntry(id, lc, 0), 0);
  EXPECT_EQ(DbDeleteJobName(id), 0);
  EXPECT_EQ(Job::getCount(), 0);
  int count = -1;
  EXPECT_EQ(DbCountParamSetEntries(pset, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(DbCountParamSetEntries(pset + 1, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(LoadCase::getCount(), 1);
  // Deleting a job that is already gone succeeds.
  EXPECT_EQ(DbDeleteJobName(id), 0);
}

TEST_F(JobTest, ListEntriesWithAndWithoutSteps) {
  int id = job(32, "L");
  int lc1 = loadCase("L1"), lc2 = loadCase("L2"), lc3 = loadCase("L3");
  // The step ids 11 and 13 differ from the load-case ids, so an exchange of the two output arrays
  // would show.
  int s1 = step(11), s3 = step(13);
  ASSERT_EQ(DbFCreateJobNameListEntry(id, lc1, s1), 0);
  ASSERT_EQ(DbFCreateJobNameListEntry(id, lc2, 0), 0);
  ASSERT_EQ(DbFCreateJobNameListEntry(id, lc3, s3), 0);
  int count = 0;
  EXPECT_EQ(DbCountJobNameListEntry(id, &count), 0);
  EXPECT_EQ(count, 3);
  int cases[3] = {}, steps[3] = {};
  count = 3;
  ASSERT_EQ(DbFGetJobnameListEntries(id, &count, cases, steps), 0);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::vector<int>(cases, cases + 3), (std::vector<int>{lc1, lc2, lc3}));
  // An entry made without a step reads back as step 0 and keeps its place, so both arrays stay
  // aligned.
  EXPECT_EQ(std::vector<int>(steps, steps + 3), (std::vector<int>{s1, 0, s3}));
  // Room for two of the three entries shortens the output and is not an error.
  count = 2;
  ASSERT_EQ(DbFGetJobnameListEntries(id, &count, cases, steps), 0);
  EXPECT_EQ(count, 2);

  // A missing load case or step is an alert and appends nothing.
  MessageCapture capture;
  EXPECT_EQ(DbFCreateJobNameListEntry(id, 99, 0), 0);
  EXPECT_EQ(DbFCreateJobNameListEntry(id, lc1, 99), 0);
  EXPECT_EQ(capture.count("DbAlert during insert - jobname_list"), 2);
  EXPECT_EQ(DbCountJobNameListEntry(id, &count), 0);
  EXPECT_EQ(count, 3);

  int lcId = -1;
  // Sequence numbers start at 1: 1 gives L1 and 3 gives L3, while 0 and 4 fall outside the list.
  EXPECT_EQ(DbFGetLcIdGivenJobSeq(32, "L", 1, &lcId), 0);
  EXPECT_EQ(lcId, lc1);
  EXPECT_EQ(DbFGetLcIdGivenJobSeq(32, "L", 3, &lcId), 0);
  EXPECT_EQ(lcId, lc3);
  EXPECT_EQ(DbFGetLcIdGivenJobSeq(32, "L", 4, &lcId), DB_STS_LOAD_CASE_NOT_FOUND);
  EXPECT_EQ(DbFGetLcIdGivenJobSeq(32, "L", 0, &lcId), DB_STS_LOAD_CASE_NOT_FOUND);
  // The form without a code does not find the job L of code 32, and reports this as a missing load
  // case.
  EXPECT_EQ(DbGetLcIdGivenJobSeq("L", 1, &lcId), DB_STS_LOAD_CASE_NOT_FOUND);

  // Only the list is emptied; the load cases it named are still counted at the end.
  EXPECT_EQ(DbFDeleteJobNameList(id), 0);
  EXPECT_EQ(DbCountJobNameListEntry(id, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(DbCountJobNameListEntry(id + 7, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(LoadCase::getCount(), 3);
}

TEST_F(JobTest, JobListAppendsLoadCases) {
  int id = job(32, "L");
  int lc1 = loadCase("L1"), lc2 = loadCase("L2");
  const int ids[] = {lc2, lc1};
  ASSERT_EQ(DbCreateJobNameList(id, 2, ids), 0);
  // A second call appends instead of replacing, and a load case may appear twice, so the list
  // becomes lc2, lc1, lc2.
  ASSERT_EQ(DbCreateJobNameList(id, 1, ids), 0);
  int cases[4] = {}, steps[4] = {};
  int count = 4;
  ASSERT_EQ(DbFGetJobnameListEntries(id, &count, cases, steps), 0);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::vector<int>(cases, cases + 3), (std::vector<int>{lc2, lc1, lc2}));
  EXPECT_EQ(DbCreateJobNameList(99, 1, ids), DB_STS_JOB_NOT_FOUND);
}

TEST_F(JobTest, JobListWithMissingLoadCaseUndoesUncommittedWork) {
  int id = job(32, "Committed");
  int lc5 = loadCase("Five");
  // The commit marks the point to which the failing call below goes back; the first job and the
  // load case are before it, the second job after it.
  ASSERT_EQ(DbCommit(), 0);
  int later = job(32, "Uncommitted");
  ASSERT_GT(later, 0);
  // The missing id stands between two valid ones, so the failure comes after a valid load case and
  // the list must still end up empty.
  const int ids[] = {lc5, 99, lc5};
  EXPECT_EQ(DbCreateJobNameList(id, 3, ids), DB_STS_LOAD_CASE_NOT_FOUND);
  int found = -1;
  // The job made after the commit is lost with the failed list, although it had nothing to do with
  // it, so callers must commit work they want to keep.
  EXPECT_EQ(DbGetIdGivenJobNameCode(32, "Uncommitted", &found), DB_STS_JOB_NOT_FOUND);
  int count = -1;
  EXPECT_EQ(DbCountJobNameListEntry(id, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(DbGetIdGivenJobNameCode(32, "Committed", &found), 0);
}

TEST_F(JobTest, LastJobName) {
  char name[80] = "untouched";
  ASSERT_EQ(DbFGetLastJobname(name), 0);
  // Before a name is assigned the read succeeds and overwrites the buffer with an empty string.
  EXPECT_STREQ(name, "");
  ASSERT_EQ(DbFAssignLastJobname("MyJob"), 0);
  ASSERT_EQ(DbFGetLastJobname(name), 0);
  EXPECT_STREQ(name, "MyJob");
  std::string longName(120, 'q');
  ASSERT_EQ(DbFAssignLastJobname(longName.c_str()), 0);
  ASSERT_EQ(DbFGetLastJobname(name), 0);
  // Of the 120 characters 79 come back, which with the terminator exactly fill the buffer of 80.
  EXPECT_EQ(std::string(name), std::string(79, 'q'));
}

TEST_F(JobTest, EngineFailuresAbortWithReport) {
  MessageCapture capture;
  int id = -1, pset = -1;
  {
    // The block limits the lifetime of this object, so the current database is hidden only for the
    // three calls inside.
    NoCurrentDb hidden;
    EXPECT_EQ(DbCreateJobNameForACode(32, "X", "", 0, &id, &pset), DB_STS_ABORT);
    EXPECT_EQ(DbGetJobNameGivenId(1, nullptr), DB_STS_ABORT);
    EXPECT_EQ(DbFAssignLastJobname("x"), DB_STS_ABORT);
  }
  // The pending abort outlasts the block and can still be asked for afterwards.
  EXPECT_EQ(DbIsAbortPending(), 1);
  // The job creation and the name lookup report under this text; assigning the last job name
  // reports under control_info instead.
  EXPECT_EQ(capture.count("DbAbort during select - jobname"), 2);
  EXPECT_EQ(capture.count("DbError during update - control_info"), 1);
}

}  // namespace
