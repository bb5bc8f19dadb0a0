// Job parameter sets in the neutral model: the job found by name, its
// entries read once and answered by typed queries.
#include "trans/gtrac/model/param_set.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dbparamset.h"
#include "tests/db/fa/lc/lctest.h"
#include "trans/gtrac/deck/runend.h"

namespace {

// Tests write a job and its entries with the Db functions, then read them back through ParamSet.
class JobParamTest : public lctest::LcDbTest {
 protected:
  // A job under `code` and its parameter-set id.
  static int makeJob(const char* name, int code = 32) {
    int id = -1, pset = -1;
    // Only the parameter-set id is handed back, because entries are created under it and not under
    // the job id.
    EXPECT_EQ(DbCreateJobNameForACode(code, name, "Job Created By Reader", 0, &id, &pset), 0);
    return pset;
  }
  // The caller deletes the returned set. The constructor looks the job up by name; readJob then
  // loads its entries.
  static GTraC::ParamSet* read(const char* job) {
    auto* set = new GTraC::ParamSet(job);
    set->readJob(32);
    return set;
  }
};

TEST_F(JobParamTest, TypedQueriesOnTheJobsEntries) {
  int pset = makeJob("JobT1");
  // The number after the name is the entry type: 4 text, 1 integer, 3 real, 2 logical. A logical
  // is stored as text, here "TRUE".
  ASSERT_EQ(DbCreateParamSetEntryF(pset, "SUPERELEMENT", 4, 0.0, "Reader_JobT1.FEM", 0), 0);
  ASSERT_EQ(DbCreateParamSetEntryF(pset, "NUM_RESULT_GROUPS", 1, 0.0, "", 2), 0);
  ASSERT_EQ(DbCreateParamSetEntryF(pset, "TOL", 3, 0.25, "", 0), 0);
  ASSERT_EQ(DbCreateParamSetEntryF(pset, "FLAG", 2, 0.0, "TRUE", 0), 0);
  GTraC::ParamSet* set = read("JobT1");
  EXPECT_FALSE(set->incomplete());
  EXPECT_EQ(set->id(), 1);
  ASSERT_EQ(set->entries(), 4u);
  // Name order of the database.
  EXPECT_STREQ(set->entryAt(0).name().data(), "FLAG");

  char text[256] = "";
  EXPECT_TRUE(set->getString("SUPERELEMENT", text));
  EXPECT_STREQ(text, "Reader_JobT1.FEM");
  int n = 0;
  EXPECT_TRUE(set->getInteger("NUM_RESULT_GROUPS", n));
  EXPECT_EQ(n, 2);
  // The result says that the entry exists, not that its type fits: asking a text entry for an
  // integer succeeds and yields -1.
  EXPECT_TRUE(set->getInteger("SUPERELEMENT", n));
  EXPECT_EQ(n, -1);
  std::strcpy(text, "x");
  // In the same way an integer entry asked for its text succeeds and clears the buffer, so the "x"
  // must vanish.
  EXPECT_TRUE(set->getString("NUM_RESULT_GROUPS", text));
  EXPECT_STREQ(text, "");
  float real = 0.0f;
  EXPECT_TRUE(set->getReal("TOL", real));
  EXPECT_EQ(real, 0.25f);
  bool logical = false;
  EXPECT_TRUE(set->getLogical("FLAG", logical));
  EXPECT_TRUE(logical);

  int type = 0;
  // One call fills the outputs for a real entry: the integer becomes -1, while logical, true from
  // the query before, is still true.
  EXPECT_TRUE(set->getEntry("TOL", type, real, n, text, logical));
  EXPECT_EQ(type, 3);
  EXPECT_EQ(n, -1);
  EXPECT_TRUE(logical);

  // An unknown name returns false and leaves the outputs alone, so callers can preset a default
  // such as 77 or "keep".
  n = 77;
  std::strcpy(text, "keep");
  EXPECT_FALSE(set->getInteger("ANALYSIS_SET", n));
  EXPECT_FALSE(set->getString("ANALYSIS_SET", text));
  EXPECT_EQ(n, 77);
  EXPECT_STREQ(text, "keep");
  delete set;
}

TEST_F(JobParamTest, PaddingIsTrimmedAndLongTextsCut) {
  int pset = makeJob("Pad");
  // 300 characters do not fit the 256-byte buffers used by callers; 255 remain, plus the
  // terminator.
  std::string longText(300, 'L');
  ASSERT_EQ(DbCreateParamSetEntryF(pset, "ANALYSIS_SET   ", 4, 0.0, "ABC   ", 0), 0);
  ASSERT_EQ(DbCreateParamSetEntryF(pset, "LONG", 4, 0.0, longText.c_str(), 0), 0);
  GTraC::ParamSet* set = read("Pad");
  char text[256] = "";
  EXPECT_TRUE(set->getString("ANALYSIS_SET", text));
  EXPECT_STREQ(text, "ABC");
  EXPECT_TRUE(set->getString("LONG", text));
  EXPECT_EQ(std::string(text), std::string(255, 'L'));
  delete set;
}

TEST_F(JobParamTest, EntryTrimming) {
  // Trailing blanks, tabs and the 0x7f character are all dropped from a name.
  GTraC::ParamSetEntry e("NAME \t\x7f", 4, 1.0f, "text \t", 3);
  EXPECT_STREQ(e.name().data(), "NAME");
  // Only blanks are trimmed from texts.
  EXPECT_STREQ(e.text(), "text \t");
  std::string eighty(80, 'n');
  // Names hold at most 79 characters, so the 80th is cut.
  GTraC::ParamSetEntry cut(eighty.c_str(), 1, 0.0f, "", 0);
  EXPECT_EQ(cut.name().length(), 79u);
  // Equality looks at the name alone; type and values may differ. That lets an entry built from
  // just a name serve as a search key.
  EXPECT_TRUE(GTraC::ParamSetEntry("A") == GTraC::ParamSetEntry("A", 1, 2.0f, "x", 3));
  EXPECT_TRUE(GTraC::ParamSetEntry("A") < GTraC::ParamSetEntry("B"));
  GTraC::ParamSetEntry key("K");
  EXPECT_EQ(key.type(), 0);
  EXPECT_EQ(key.intValue(), 0);
  EXPECT_STREQ(key.text(), "");
}

TEST_F(JobParamTest, OtherDefaultCodeGivesAnEmptySet) {
  int pset = makeJob("Elsewhere", 1);
  ASSERT_EQ(DbCreateParamSetEntryF(pset, "SUPERELEMENT", 4, 0.0, "S", 0), 0);
  // The job exists under code 1 only. With that as default code nothing is reported as missing,
  // yet readJob(32) brings in no entries, so the text query fails and leaves its buffer alone.
  setDefaultCode(1);
  testing::internal::CaptureStdout();
  GTraC::ParamSet* set = read("Elsewhere");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "");
  EXPECT_EQ(set->entries(), 0u);
  char text[256] = "keep";
  EXPECT_FALSE(set->getString("SUPERELEMENT", text));
  delete set;
}

TEST_F(JobParamTest, MissingJobIsReportedAndEndsTheRun) {
  testing::internal::CaptureStdout();
  // The constructor only reports the missing job and leaves id 0 and an incomplete set; the run
  // does not end until readJob is called.
  GTraC::ParamSet set("Nowhere");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't find job [Nowhere] in database.\n");
  EXPECT_EQ(set.id(), 0);
  EXPECT_TRUE(set.incomplete());
  // In this style the child process runs the test again from its start instead of continuing from
  // a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // runUntilEnd turns the ended run into its status -1, which the parent sees as 255 because only
  // the low eight bits of an exit code survive.
  EXPECT_EXIT(std::exit(runUntilEnd([&set] {
                set.readJob(32);
                return 0;
              })),
              testing::ExitedWithCode(255), "");
  // The same end is caught in this process to look at its status and text; the text lacks the
  // newline of the printed message.
  try {
    set.readJob(32);
    ADD_FAILURE() << "the run goes on";
  } catch (const CRunEnd& end) {
    EXPECT_EQ(end.status(), -1);
    EXPECT_EQ(end.text(), "Can't find job [Nowhere] in database.");
  }
}

TEST_F(JobParamTest, PrintWritesOneLinePerEntry) {
  int pset = makeJob("P");
  ASSERT_EQ(DbCreateParamSetEntryF(pset, "X", 3, 1.5, "", 0), 0);
  ASSERT_EQ(DbCreateParamSetEntryF(pset, "Y", 1, 0.0, "", 4), 0);
  ASSERT_EQ(DbCreateParamSetEntryF(pset, "Z", 4, 0.0, "zz", 0), 0);
  GTraC::ParamSet* set = read("P");
  set->setDescription("out.FEM");
  testing::internal::CaptureStdout();
  set->print();
  // The value shown is the one that matches the entry's type, so X prints its real 1.5 and not its
  // integer 0.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Jobname:     [P]\n"
            "---------------------------------------------\n"
            "Description: [out.FEM]\n"
            "[X] : REAL    = 1.5\n"
            "[Y] : INTEGER = 4\n"
            "[Z] : STRING  = zz\n"
            "=============================================\n");
  delete set;
}

TEST_F(JobParamTest, StoreKeepsTheCurrentSet) {
  makeJob("S1");
  makeJob("S2");
  ParamSetStore store;
  auto* a = new GTraC::ParamSet("S1");
  auto* b = new GTraC::ParamSet("S2");
  store.add(a);
  store.add(b);
  // Adding sets does not select one; current() stays null until setCurrent is called.
  EXPECT_EQ(store.current(), nullptr);
  store.setCurrent(b);
  EXPECT_EQ(store.current(), b);
  EXPECT_EQ(store.find(a->id()), a);
  EXPECT_EQ(store.findByJobName("S1"), a);
  EXPECT_EQ(store.findByJobName("S3"), nullptr);
  // No set has id 40, so an empty one is made under that id, with no job behind it. The test
  // deletes it along with the others.
  GTraC::ParamSet* made = store.findOrCreate(40);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->id(), 40);
  EXPECT_EQ(made->entries(), 0u);
  EXPECT_EQ(&paramSetStore(), &paramSetStore());
  delete a;
  delete b;
  delete made;
}

}  // namespace
