// Result cases: look-ups, bulk queries, creation for results files and the
// display-title index.
#include "db/results/resload/dbsubcase.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "db/util/pdm.h"
#include "tests/db/fa/lc/lctest.h"
#include "utilities/memory/mem.h"

using dbtest::MessageCapture;

namespace {

// Rows are inserted straight into the tables and then queried through the library calls. The
// helpers display() and named() fold status and result into one value, so a single EXPECT_EQ
// covers both outcomes.
class SubCaseTest : public lctest::LcDbTest {
 protected:
  // The checks here are EXPECT_* because gtest's ASSERT_* macros work only in functions returning
  // void. row() returns void and can use them, but a fatal failure there leaves row() only, not
  // the calling test.
  static int loadCase(const char* name) {
    int id = -1;
    EXPECT_EQ(DbCreateLoadCase(name, 0, "d", 0, nullptr, "", 0.0f, nullptr, &id), 0);
    return id;
  }
  // A result case row with a chosen id, outside the index.
  static void row(int id, int lc, const char* title) {
    KdbRef<LoadCase> l;
    ASSERT_TRUE(LoadCase::lookup(l, lc).isOk());
    KdbRef<SubCase> sc;
    ASSERT_TRUE(SubCase::insert(sc, id).isOk());
    ASSERT_TRUE(sc->set_loadCase(l).isOk());
    ASSERT_TRUE(sc->set_title(title).isOk());
    ASSERT_TRUE(sc.update().isOk());
  }
  static int sourceFile(int id) {
    KdbRef<SourceFile> f;
    EXPECT_TRUE(SourceFile::insert(f, id).isOk());
    return id;
  }
  // A failed look-up comes back as text, such as "status 13000053", so it cannot be mistaken for a
  // title.
  static std::string display(int lc, int sc) {
    char text[64] = "?";
    const int st = LoadSubcaseNameLookup(lc, sc, text);
    return st == 0 ? std::string(text) : "status " + std::to_string(st);
  }
  // A failed look-up comes back as the negated status, for example -13000053, which keeps it apart
  // from the positive ids used here.
  static int named(int lc, const char* text) {
    int id = -1;
    const int st = LoadNameSubcaseLookup(lc, text, &id);
    return st == 0 ? id : -st;
  }
};

TEST_F(SubCaseTest, DisplayTitlesNumberEqualTitlesByIdAndFollowInsertions) {
  const int lc = loadCase("Static load");
  const int other = loadCase("Other");
  // Ids 4 and 9 share a title within one load case, while id 7 carries the same title in the
  // other. Numbering restarts for each load case, so 9 becomes Static_2 and 7 stays plain.
  row(4, lc, "Static");
  row(9, lc, "Static");
  row(6, lc, "Modes");
  row(7, other, "Static");
  row(12, lc, "Step_2");
  // row() writes only the tables, so the title index is dropped before the first look-up that
  // should see these rows.
  LoadSubcaseNameRelease();
  EXPECT_EQ(display(lc, 4), "Static");
  EXPECT_EQ(display(lc, 9), "Static_2");
  EXPECT_EQ(display(lc, 6), "Modes");
  EXPECT_EQ(display(other, 7), "Static");
  EXPECT_EQ(display(lc, 12), "Step_2");
  // Id 7 exists, but under the other load case, so the pair is not found.
  EXPECT_EQ(display(lc, 7), "status 13000053");

  struct Case {
    const char* text;
    int id;
  };
  // Numbering starts at 2: the first equal title has no suffix, so _0 and _1 match nothing, and _3
  // exceeds the two rows present. The two directions are not symmetric either, since id 12
  // displays as Step_2 while looking that text up is expected to fail.
  const Case before[] = {{"Static", 4},
                         {"Static_2", 9},
                         {"Modes", 6},
                         {"Static_3", -13000053},
                         {"Static_1", -13000053},
                         {"Static_0", -13000053},
                         {"Static_x2", -13000053},
                         {"Step_2", -13000053}};
  for (const Case& c : before) EXPECT_EQ(named(lc, c.text), c.id) << c.text;
  EXPECT_EQ(named(other, "Static"), 7);

  // A case with a smaller id takes the plain title; the others move up.
  row(2, lc, "Static");
  // The look-ups above have already used the index, so the new row has to be reported to it. Ids
  // 2, 4 and 9 then rank first, second and third.
  ASSERT_EQ(LoadSubcaseNameAdd(lc, 2, "Static"), 0);
  EXPECT_EQ(display(lc, 2), "Static");
  EXPECT_EQ(display(lc, 4), "Static_2");
  EXPECT_EQ(display(lc, 9), "Static_3");
  const Case after[] = {{"Static", 2}, {"Static_2", 4}, {"Static_3", 9}, {"Modes", 6}};
  for (const Case& c : after) EXPECT_EQ(named(lc, c.text), c.id) << c.text;
}

TEST_F(SubCaseTest, TitlesEqualOverThirtyTwoCharactersShareTheirDisplayTitle) {
  const int lc = loadCase("Long");
  // Both titles begin with the same 32 characters and differ only after them, so they count as
  // equal and the higher id gets _2.
  const std::string stem(32, 'a');
  row(1, lc, (stem + "first").c_str());
  row(2, lc, (stem + "second").c_str());
  LoadSubcaseNameRelease();
  EXPECT_EQ(display(lc, 1), stem);
  EXPECT_EQ(display(lc, 2), stem + "_2");
  EXPECT_EQ(named(lc, (stem + "_2").c_str()), 2);
}

TEST_F(SubCaseTest, LookupsCheckTheLoadCase) {
  const int a = loadCase("A");
  const int b = loadCase("B");
  row(3, a, "Static");
  char title[80] = "untouched";
  EXPECT_EQ(DbGetSubcaseTitle(a, 3, title), 0);
  EXPECT_STREQ(title, "Static");
  // The buffer is reset so the failing call can be shown to leave it alone.
  std::strcpy(title, "untouched");
  EXPECT_EQ(DbGetSubcaseTitle(b, 3, title), DB_STS_RESULT_CASE_NOT_FOUND);
  EXPECT_STREQ(title, "untouched");
  int id = -1;
  EXPECT_EQ(DbGetResultCaseId(a, 3, &id), 0);
  EXPECT_EQ(id, 3);
  // Unlike the title look-up, this one does write on failure: id held 3 from the call before and
  // must now be 0.
  EXPECT_EQ(DbGetResultCaseId(b, 3, &id), DB_STS_RESULT_CASE_CHECK_FAILED);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(DbGetSubcaseId(a, "Static", &id), 0);
  EXPECT_EQ(id, 3);
  // A title has to match in full; a leading part is not enough.
  EXPECT_EQ(DbGetSubcaseId(a, "Stat", &id), DB_STS_RESULT_CASE_NOT_FOUND);
  EXPECT_EQ(DbGetLoadCaseTitle(b, title), 0);
  EXPECT_STREQ(title, "B");
  EXPECT_EQ(DbGetLoadCaseDescription(a, title), 0);
  EXPECT_STREQ(title, "d");
  EXPECT_EQ(DbGetLoadCaseTitle(99, title), DB_STS_LOAD_CASE_NOT_FOUND);

  int file = -1;
  // Case 3 was created without a source file, which is success with file id 0. Case 30 does not
  // exist and fails the check here, whereas DbResultsFileIdForResCase returns a plain 0 for it.
  EXPECT_EQ(DbGetResultsFileId(3, &file), 0);
  EXPECT_EQ(file, 0);
  EXPECT_EQ(DbGetResultsFileId(30, &file), DB_STS_RESULT_CASE_CHECK_FAILED);
  EXPECT_EQ(DbResultsFileIdForResCase(30), 0);
}

TEST_F(SubCaseTest, ExternalResultCasesAreReusedOnlyForTheSameFile) {
  const int lc = loadCase("Imported");
  const int f1 = sourceFile(1), f2 = sourceFile(2);
  int id = 0, id2 = 0;
  ASSERT_EQ(DbFCreateExternalSubCase(lc, "A1:Step", f1, 0, &id, &id2), 0);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(id2, 1);
  struct Case {
    int file, forceNew, expected;
  };
  // The title stays the same throughout. Only the first call matches an existing row by file and
  // reuses id 1; the forced call, the second file and file 0 each add a row, giving 2, 3 and 4.
  for (const Case c : {Case{f1, 0, 1}, Case{f1, 1, 2}, Case{f2, 0, 3}, Case{0, 0, 4}}) {
    ASSERT_EQ(DbFCreateExternalSubCase(lc, "A1:Step", c.file, c.forceNew, &id, &id2), 0);
    EXPECT_EQ(id, c.expected) << c.file << c.forceNew;
    EXPECT_EQ(id2, c.expected);
  }
  EXPECT_EQ(DbResultsFileIdForResCase(3), f2);
  // Four rows now share this title, and id 3 is the third of them in id order.
  EXPECT_EQ(display(lc, 3), "A1:Step_3");
  EXPECT_EQ(DbCreateExternalSubCase(lc, "Plain", &id, &id2), 0);
  EXPECT_EQ(id, 5);

  MessageCapture capture;
  // File 77 and load case 88 have no rows. Each call must return 100 and raise one alert, and the
  // final row count of 5 shows that neither left a row behind.
  EXPECT_EQ(DbFCreateExternalSubCase(lc, "X", 77, 0, &id, &id2), 100);
  EXPECT_EQ(DbFCreateExternalSubCase(88, "X", 0, 0, &id, &id2), 100);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(capture.count("DbAlert during insert - sub_case table"), 2);
  EXPECT_EQ(SubCase::getCount(), 5);
}

TEST_F(SubCaseTest, BulkQueries) {
  const int a = loadCase("A");
  const int b = loadCase("B");
  loadCase("C");
  // The higher id goes in first, so the order 2, 9 checked below cannot come from insertion order.
  row(9, a, "late");
  row(2, a, "early");
  row(5, b, "only");

  SubCaseInfo info{};
  ASSERT_EQ(DbBulkGetSubCaseInfo(a, &info), 0);
  ASSERT_EQ(info.count, 2);
  EXPECT_EQ(info.items[0].id, 2);
  EXPECT_STREQ(info.items[0].title, "early");
  EXPECT_EQ(info.items[1].id, 9);
  EXPECT_EQ(DbFreeSubCaseInfo(&info), 0);
  EXPECT_EQ(info.items, nullptr);
  // Load case 3 exists but has no result cases, which gives a different status from the unknown
  // load case 42. The count and pointer are also reset.
  EXPECT_EQ(DbBulkGetSubCaseInfo(3, &info), DB_STS_RESULT_CASE_NOT_FOUND);
  EXPECT_EQ(info.count, 0);
  EXPECT_EQ(info.items, nullptr);
  EXPECT_EQ(DbBulkGetSubCaseInfo(42, &info), DB_STS_LOAD_CASE_NOT_FOUND);

  PriLCInfo lcs{};
  ASSERT_EQ(DbBulkGetPriLoadCaseInfo(&lcs), 0);
  ASSERT_EQ(lcs.count, 3);
  std::vector<std::string> rows;
  for (int i = 0; i < lcs.count; ++i)
    rows.push_back(std::to_string(lcs.items[i].id) + lcs.items[i].name + std::to_string(lcs.items[i].nSubCases));
  // Sorting keeps the test independent of the order in which load cases are returned. Each string
  // joins id, name and case count, so "1A2" is load case 1, named A, with two cases.
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"1A2", "2B1", "3C0"}));
  DbFreePriLCInfo(&lcs);

  DbIdArray ids{};
  ASSERT_EQ(DbBulkGetAllLoadCaseIds(&ids), 0);
  ASSERT_EQ(ids.count, 3);
  // Starting at -1 proves that the zeros are written. Load case 3 has no cases and 50 does not
  // exist, yet both yield 0.
  int slots[4] = {-1, -1, -1, -1};
  const int asked[4] = {1, 2, 3, 50};
  const DbIdArray in{4, const_cast<int*>(asked)};
  DbIdArray out{4, slots};
  EXPECT_EQ(DbBulkGetNbrSubCases(&in, &out), 0);
  EXPECT_EQ(std::vector<int>(slots, slots + 4), (std::vector<int>{2, 1, 0, 0}));
  // The bulk call allocated this array and the caller frees it. The in and out arrays wrap stack
  // storage and must not be freed.
  MEM_FREE(MEM_APPL_DB, ids.ids);
}

}  // namespace
