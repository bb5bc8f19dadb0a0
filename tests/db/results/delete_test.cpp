// Deleting a load case or result cases removes what depends on them and
// nothing else: row counts of every related table before and after.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "db/fa/lc/dblcquery.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/results/resaccess/resdatabulk.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resaccess/sumresinfo.h"
#include "db/results/resload/dbextfile.h"
#include "db/results/resload/dblcdelete.h"
#include "db/results/resload/dbsubcase.h"
#include "db/results/vki/dbvki.h"
#include "db/util/dbevents.h"
#include "db/util/dbsession.h"
#include "tests/db/fa/lc/lctest.h"

namespace {

using Counts = std::map<std::string, int>;

// Takes a snapshot of the row counts, keyed by table name. The tests compare whole snapshots, so a
// row lost from a table that a test does not mention fails it as surely as a wrong number in one
// that it does.
Counts counts() {
  return {{"LoadCase", LoadCase::getCount()},
          {"AssignedLoadSet", AssignedLoadSet::getCount()},
          {"SubCase", SubCase::getCount()},
          {"ResultsDataBulk", ResultsDataBulk::getCount()},
          {"ResultsInfo", ResultsInfo::getCount()},
          {"GlobalVariable", GlobalVariable::getCount()},
          {"SumResInfo", SumResInfo::getCount()},
          {"VKIObject", VKIObject::getCount()},
          {"VKIObjectSet", VKIObjectSet::getCount()},
          {"SourceFile", SourceFile::getCount()},
          {"Job", Job::getCount()},
          {"ResultType", ResultType::getCount()}};
}

// The counts with the given changes.
Counts less(Counts c, const Counts& removed) {
  // The map comes in by value, so the caller's snapshot stays as it was. A table name missing from
  // the snapshot would be added with 0 - n and make the comparison fail, so a misspelt name cannot
  // pass unnoticed.
  for (const auto& [table, n] : removed) c[table] -= n;
  return c;
}

// Fixture that builds load cases, result cases with one dependent row of several kinds, and VKI
// objects. The result type made in SetUp serves every result case, and the counter for global
// variables keeps their ids apart within a test.
class DeleteTest : public lctest::LcDbTest {
 protected:
  void SetUp() override {
    LcDbTest::SetUp();
    SumResInfoInsert(0, 0, 0);
    // Both names go in as 80 characters padded with blanks and without a terminating null, so the
    // arrays are blanked before the few letters are copied in.
    char p[80], s[80];
    std::memset(p, ' ', 80);
    std::memset(s, ' ', 80);
    std::memcpy(p, "Disp", 4);
    std::memcpy(s, "Mag", 3);
    int dataType = 1, form = 1, unit = 0;
    ASSERT_EQ(DbFCreateResTypes(1, p, s, &dataType, &form, "Result_Utilities", &unit, &type_), 0);
    KdbRef<LayerPosition> layer;
    ASSERT_TRUE(LayerPosition::insert(layer, 1).isOk());
  }
  // Creates a load case that uses the given load sets, each with priority 0, and returns its id. A
  // name in dyn ties the new case to that load case, which is how the last test gets a dependant.
  // The checks are EXPECT because gtest's ASSERT macros cannot be used in a function that returns
  // a value.
  static int loadCase(const char* name, std::vector<int> lbcs = {}, const char* dyn = "") {
    std::vector<int> prio(lbcs.size(), 0);
    int id = 0;
    EXPECT_EQ(DbCreateLoadCase(name, 0, "", static_cast<int>(lbcs.size()), lbcs.data(), dyn, 0.0f, prio.data(), &id),
              0);
    return id;
  }
  static KdbRef<LoadCase> byId(int id) {
    KdbRef<LoadCase> lc;
    EXPECT_TRUE(LoadCase::lookup(lc, id).isOk());
    return lc;
  }
  // A result case with one bulk row, one results information row, two
  // paired global variables and its sum-res row; its id.
  int resultCase(int lc, const char* title, int file = 0) {
    int id = 0, id2 = 0;
    EXPECT_EQ(DbFCreateExternalSubCase(lc, title, file, 1, &id, &id2), 0);
    EXPECT_EQ(ResultsDataBulkAddNodalScalar(type_, id, 1, 3, 1.0), 0);
    // The value just added waits in a buffer. Writing it here puts the bulk row into its table
    // before a test takes its first counts.
    EXPECT_EQ(resultsDataBulkIO(), 0);
    EXPECT_EQ(DbCreateResInfo(id, type_, 1, 0, 21, 0), 0);
    KdbRef<SubCase> sc;
    EXPECT_TRUE(SubCase::lookup(sc, id).isOk());
    KdbRef<GlobalVariable> a, b;
    // The ids come from a counter in the fixture, so a second result case gets 3 and 4 after the
    // first took 1 and 2.
    EXPECT_TRUE(GlobalVariable::insert(a, ++globals_).isOk());
    EXPECT_TRUE(GlobalVariable::insert(b, ++globals_).isOk());
    a->set_subCase(sc);
    a->set_label("Energy");
    b->set_subCase(sc);
    b->set_label("Work");
    // The two variables refer to each other, so the deletion has to cope with a pair in which
    // neither row comes first. Both are updated after both links are set.
    a->set_associatedGV(b);
    b->set_associatedGV(a);
    a.update();
    b.update();
    return id;
  }
  // Stores a VKI object showing the listed result cases. A default case of 0 stands for none in
  // these tests.
  static void vki(int id, int defaultCase, const std::vector<int>& rcIds) {
    KdbRef<VKIObject> o;
    ASSERT_TRUE(VKIObject::insert(o, id).isOk());
    o->set_defaultResultCase(defaultCase);
    // The ids are written through this array into the object, and the update below stores them.
    KdbVarArray<std::int32_t> ids = o->rcIds();
    ASSERT_TRUE(ids.setSize(static_cast<int>(rcIds.size())).isOk());
    for (size_t i = 0; i < rcIds.size(); ++i) ids.set(static_cast<int>(i), rcIds[i]);
    o.update();
  }
  int type_ = 0;
  int globals_ = 0;
};

TEST_F(DeleteTest, ResultCaseTakesItsDataAndTheVkiObjectsThatShowOnlyIt) {
  const int lc = loadCase("LC");
  const int keep = resultCase(lc, "Keep");
  const int gone = resultCase(lc, "Gone");
  vki(1, 0, {gone});        // shows only the deleted case: deleted
  vki(2, 0, {gone, keep});  // keeps the other case
  vki(3, gone, {keep});     // default case deleted: deleted
  vki(4, 0, {keep});
  // The set holds object 1 alone. That object goes with the deleted case and leaves the set empty,
  // which is why one VKIObjectSet row is expected to go too.
  KdbRef<VKIObjectSet> set;
  ASSERT_TRUE(Db::m_current->insert(set, VKIObjectSet::entity).isOk());
  KdbRef<VKIObject> one;
  ASSERT_TRUE(VKIObject::lookup(one, 1).isOk());
  ASSERT_TRUE(set->objects().insert(one).isOk());
  // Finding the name before the deletion shows that the not-found status further down comes from
  // the deletion and not from a case that never had a name.
  char display[64];
  ASSERT_EQ(LoadSubcaseNameLookup(lc, gone, display), 0);

  const Counts before = counts();
  ASSERT_EQ(DbDeleteResCases(1, &gone), 0);
  // The two VKI objects that go are 1 and 3. The two global variables are the pair that resultCase
  // made for the deleted case.
  EXPECT_EQ(counts(), less(before, {{"SubCase", 1},
                                    {"ResultsDataBulk", 1},
                                    {"ResultsInfo", 1},
                                    {"GlobalVariable", 2},
                                    {"SumResInfo", 1},
                                    {"VKIObject", 2},
                                    {"VKIObjectSet", 1}}));
  KdbRef<VKIObject> two;
  ASSERT_TRUE(VKIObject::lookup(two, 2).isOk());
  // The deleted id is replaced by 0 and the array keeps its length, so the remaining case is still
  // at index 1.
  EXPECT_EQ(two->rcIds().get(0), 0);
  EXPECT_EQ(two->rcIds().get(1), keep);
  EXPECT_EQ(LoadSubcaseNameLookup(lc, gone, display), DB_STS_RESULT_CASE_NOT_FOUND);
  EXPECT_EQ(LoadSubcaseNameLookup(lc, keep, display), 0);

  // An id without a result case is no error: the call answers 0 and no count changes.
  const int missing = 77;
  const Counts after = counts();
  EXPECT_EQ(DbDeleteResCases(1, &missing), 0);
  EXPECT_EQ(counts(), after);
}

// Two result cases of different load cases come from file 4, and a third belongs to no file.
// Deleting the first takes the second along through the shared file, so the dependent rows go
// twice (two pairs make 4 global variables), while the third case and both load cases stay.
TEST_F(DeleteTest, ResultCaseOfAFileTakesTheFileAndItsOtherResultCases) {
  const int a = loadCase("A"), b = loadCase("B");
  KdbRef<SourceFile> file;
  ASSERT_TRUE(SourceFile::insert(file, 4).isOk());
  const int first = resultCase(a, "A4:one", 4);
  resultCase(b, "A4:two", 4);
  resultCase(b, "own");
  const Counts before = counts();
  ASSERT_EQ(DbDeleteResCases(1, &first), 0);
  EXPECT_EQ(counts(), less(before, {{"SubCase", 2},
                                    {"ResultsDataBulk", 2},
                                    {"ResultsInfo", 2},
                                    {"GlobalVariable", 4},
                                    {"SumResInfo", 2},
                                    {"SourceFile", 1}}));
}

// The listener is a plain function without access to the fixture, so its count lives at file scope
// and has to be reset before each use.
int deleteCommits = 0;
int countCommit(void*) {
  ++deleteCommits;
  return 0;
}
int failingToolValidator() { return 5; }

TEST_F(DeleteTest, ResultCaseOfAFileCommitsTheDetach) {
  const int a = loadCase("A");
  KdbRef<SourceFile> file;
  ASSERT_TRUE(SourceFile::insert(file, 4).isOk());
  const int first = resultCase(a, "A4:one", 4);
  ASSERT_EQ(DbStartTransactionRaw(), 0);
  // The reset and the registration come after the transaction has started, so its start is not
  // counted and the 1 expected below belongs to the deletion.
  deleteCommits = 0;
  ASSERT_EQ(DbSessionListenerAdd(DB_SESSION_ROLLBACK_MARK, countCommit), 0);
  const int st = DbDeleteResCases(1, &first);
  // The listener goes before the checks, so a failed check cannot leave it registered for later
  // tests.
  DbSessionListenerRemove(DB_SESSION_ROLLBACK_MARK, countCommit);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(deleteCommits, 1);
  EXPECT_EQ(SourceFile::getCount(), 0);
}

TEST_F(DeleteTest, DeletedResultCasesRevalidateTheDisplayTools) {
  const int lc = loadCase("LC");
  const int gone = resultCase(lc, "Gone");
  DbSetResultsToolValidator(failingToolValidator);
  dbtest::MessageCapture messages;
  const int st = DbDeleteResCases(1, &gone);
  // The validator is taken out before the checks for the same reason. Its result of 5 does not
  // come back from the deletion, which has a status of its own, logs one message and leaves an
  // abort pending.
  DbSetResultsToolValidator(nullptr);
  EXPECT_EQ(st, 13000007);
  EXPECT_EQ(messages.count("Problem in RDMToolValidate during unposting of tools related to deleted result(s)"), 1);
  EXPECT_EQ(DbIsAbortPending(), 1);
}

TEST_F(DeleteTest, LoadCaseTakesItsDependantsEntriesAndResultCases) {
  const int x = loadCase("X"), y = loadCase("Y"), z = loadCase("Z");
  const int a = loadCase("A", {11, 12});
  // This case hangs on A, so it goes with A. That makes 2 load cases, and 3 assigned load sets: 11
  // and 12 of A and 13 of this one.
  loadCase("DynOfA", {13}, "A");
  const int comb = loadCase("Comb");
  {
    KdbRef<LoadCase> c = byId(comb);
    // A stands in the combination twice, at indexes 1 and 3 with factors 2 and 4, so the removal
    // has to take every occurrence and the factor belonging to it.
    const int members[5] = {x, a, y, a, z};
    const double factors[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(c->combinedCases().setSize(5).isOk());
    ASSERT_TRUE(c->combinedScales().setSize(5).isOk());
    for (int i = 0; i < 5; ++i) {
      c->combinedCases().set(i, byId(members[i]));
      c->combinedScales().set(i, factors[i]);
    }
  }
  KdbRef<Job> job;
  ASSERT_TRUE(Job::insert(job, 1).isOk());
  ASSERT_TRUE(job->loadCases().setSize(2).isOk());
  job->loadCases().set(0, byId(a));
  job->loadCases().set(1, byId(x));
  resultCase(a, "S1");
  resultCase(a, "S2");
  resultCase(x, "S3");
  ASSERT_EQ(DbFActivateLoadCase("X"), 0);

  EXPECT_EQ(DbFDeleteLoadCase("X"), DB_STS_ACTIVE_LOAD_CASE);
  EXPECT_EQ(DbFDeleteLoadCase("Nobody"), DB_STS_LOAD_CASE_NOT_FOUND);
  // A is not active itself here, but its dependant is. That is enough to refuse the deletion, and
  // the counts show that nothing was removed before the refusal.
  ASSERT_EQ(DbFActivateLoadCase("DynOfA"), 0);
  Counts before = counts();
  EXPECT_EQ(DbFDeleteLoadCase("A"), DB_STS_ACTIVE_LOAD_CASE);
  EXPECT_EQ(counts(), before);

  // Y is outside the set to be deleted, so with Y active the same call goes through.
  ASSERT_EQ(DbFActivateLoadCase("Y"), 0);
  before = counts();
  ASSERT_EQ(DbFDeleteLoadCase("A"), 0);
  EXPECT_EQ(counts(), less(before, {{"LoadCase", 2},
                                    {"AssignedLoadSet", 3},
                                    {"SubCase", 2},
                                    {"ResultsDataBulk", 2},
                                    {"ResultsInfo", 2},
                                    {"GlobalVariable", 4},
                                    {"SumResInfo", 2}}));
  KdbRef<LoadCase> c = byId(comb);
  ASSERT_EQ(c->combinedCases().getSize(), 3);
  EXPECT_EQ(c->combinedCases()[0]->id(), x);
  EXPECT_EQ(c->combinedCases()[1]->id(), y);
  EXPECT_EQ(c->combinedCases()[2]->id(), z);
  // The factors move up together with their cases: 1, 2, 3, 4, 5 becomes 1, 3, 5, so Y keeps 3 and
  // Z keeps 5.
  EXPECT_EQ(c->combinedScales().get(1), 3.0);
  EXPECT_EQ(c->combinedScales().get(2), 5.0);
  ASSERT_TRUE(Job::lookup(job, 1).isOk());
  ASSERT_EQ(job->loadCases().getSize(), 2);
  // A job treats a deleted case differently from a combination: the entry becomes null, the length
  // stays 2 and X keeps its index.
  EXPECT_TRUE(job->loadCases()[0].isNull());
  EXPECT_EQ(job->loadCases()[1]->id(), x);
}

}  // namespace
