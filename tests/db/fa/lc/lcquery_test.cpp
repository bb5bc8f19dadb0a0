// Load-case queries, walks, the active load case and the LBC entries of load
// cases, combined load cases included.
#include "db/fa/lc/dblcquery.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "db/util/dbfatal.h"
#include "tests/db/fa/lc/lctest.h"

using dbtest::MessageCapture;

namespace {

// Checks the read side of load cases: queries by name and id, walks, the active load case, and the
// LBC entries with their scales and priorities. The create helper stores a load case with its
// entries, and combine turns such a row into a combination by filling its member and factor
// arrays. Combinations hold no entries of their own, so their results are worked out from their
// members, and the queries differ in how they merge scales and priorities. The small numbers in
// the tests are chosen so that each rule gives a different result.
class LcQueryTest : public lctest::LcDbTest {
 protected:
  static KdbRef<LoadCase> byId(int id) {
    KdbRef<LoadCase> lc;
    EXPECT_TRUE(LoadCase::lookup(lc, id).isOk()) << id;
    return lc;
  }
  // A load case with (lbc, LBC scale, priority) entries; its id.
  static int create(const char* name, float scale, const std::vector<std::vector<float>>& entries,
                    const char* dyn = "") {
    // The call takes three parallel arrays, so the triples are split while keeping their order;
    // ids and priorities travel as floats, which is exact for such small whole numbers.
    std::vector<int> lbcs, prio;
    std::vector<float> scales;
    for (const auto& e : entries) {
      lbcs.push_back(static_cast<int>(e[0]));
      scales.push_back(e[1]);
      prio.push_back(static_cast<int>(e[2]));
    }
    int id = -1;
    EXPECT_EQ(DbCreateLoadCase2(name, scale, 0, "desc", static_cast<int>(lbcs.size()), lbcs.data(), scales.data(),
                                prio.data(), dyn, 0.25f, &id),
              0)
        << name;
    return id;
  }
  // A combined load case of the members with their factors; its id.
  static int combine(const char* name, const std::vector<int>& members, const std::vector<double>& factors) {
    // The row starts as an ordinary load case without entries and becomes a combination once it
    // has members.
    const int id = create(name, 1.0f, {});
    KdbRef<LoadCase> lc = byId(id);
    EXPECT_TRUE(lc->combinedCases().setSize(static_cast<int>(members.size())).isOk());
    // Factor i belongs to member i, so both arrays must have the same length.
    EXPECT_TRUE(lc->combinedScales().setSize(static_cast<int>(factors.size())).isOk());
    for (size_t i = 0; i < members.size(); ++i) {
      EXPECT_TRUE(lc->combinedCases().set(static_cast<int>(i), byId(members[i])).isOk());
      EXPECT_TRUE(lc->combinedScales().set(static_cast<int>(i), factors[i]).isOk());
    }
    return id;
  }
  // A: scale 2, LBC 7 (0.5, priority 1); B: scale 1, LBC 7 (1.0, 3) and 9 (1.0, 2); C = 1.0 A + 3.0 B.
  static void combinedFixture() {
    const int a = create("A", 2.0f, {{7, 0.5f, 1}});
    const int b = create("B", 1.0f, {{7, 1.0f, 3}, {9, 1.0f, 2}});
    combine("C", {a, b}, {1.0, 3.0});
  }
};

TEST_F(LcQueryTest, ReadByNameGivesAttributesAndEntriesInOrder) {
  // Takes id 1, so that the id 2 expected for Wind shows that the right row was read.
  create("Target", 1.0f, {});
  // LBC 30 is given before 10 to show that entries come back in the order stored, not sorted.
  create("Wind", 4.0f, {{30, 2.0f, 3}, {10, 0.5f, 1}});
  int id = 0, type = -1, n = -1, lbcs[4] = {}, prio[4] = {};
  float scale = 0, map = 0, scales[4] = {};
  char description[256] = "x", dynamic[32] = "x";
  ASSERT_EQ(DbGetLoadCase2("Wind", &id, &scale, &type, description, &n, lbcs, scales, prio, dynamic, &map), 0);
  EXPECT_EQ(id, 2);
  EXPECT_FLOAT_EQ(scale, 4.0f);
  EXPECT_EQ(type, 0);
  EXPECT_STREQ(description, "desc");
  EXPECT_STREQ(dynamic, "");
  EXPECT_FLOAT_EQ(map, 0.25f);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(std::vector<int>(lbcs, lbcs + 2), (std::vector<int>{30, 10}));
  EXPECT_EQ(std::vector<float>(scales, scales + 2), (std::vector<float>{2.0f, 0.5f}));
  EXPECT_EQ(std::vector<int>(prio, prio + 2), (std::vector<int>{3, 1}));
  EXPECT_EQ(DbGetLoadCase2("None", &id, &scale, &type, description, &n, lbcs, scales, prio, dynamic, &map),
            DB_STS_LOAD_CASE_NOT_FOUND);
}

TEST_F(LcQueryTest, DynamicLinkNamesItsTargetOrIsMissing) {
  create("Dyn", 1.0f, {});
  create("Static", 1.0f, {{1, 1.0f, 0}}, "Dyn");
  int n = 0, lbcs[2] = {};
  char dynamic[32] = "";
  // Outputs that are not wanted may be null.
  ASSERT_EQ(DbFGetLoadCase("Static", nullptr, nullptr, nullptr, &n, lbcs, dynamic, nullptr, nullptr), 0);
  EXPECT_STREQ(dynamic, "Dyn");
  create("Plain", 1.0f, {});
  EXPECT_EQ(DbFGetLoadCase("Plain", nullptr, nullptr, nullptr, &n, lbcs, dynamic, nullptr, nullptr), 0);
  // The buffer still held Dyn from the call before, so a load case without a link must clear it.
  EXPECT_STREQ(dynamic, "");
}

TEST_F(LcQueryTest, CombinedLoadCaseExpandsIntoDistinctMemberLbcs) {
  combinedFixture();
  struct Case {
    int form;  // 0 DbGetLoadCase2, 1 DbGetLoadCase expand 1, 2 DbGetLoadCase expand 0, 3 DbFGetLoadCase
    std::vector<float> scales;
  };
  // For LBC 7 the expanded scale is load case times LBC times factor, summed: 2 x 0.5 x 1 + 1 x 1
  // x 3 = 4, and for LBC 9 it is 1 x 1 x 3 = 3. Without expansion the scale stored with the first
  // entry met is given, 0.5 and 1. The last form has no scale output, so the -1 presets remain.
  const Case cases[] = {{0, {4.0f, 3.0f}}, {1, {4.0f, 3.0f}}, {2, {0.5f, 1.0f}}, {3, {-1.0f, -1.0f}}};
  for (const Case& c : cases) {
    int n = -1, lbcs[3] = {}, prio[3] = {};
    float scales[3] = {-1.0f, -1.0f, -1.0f};
    int status = -1;
    if (c.form == 0)
      status = DbGetLoadCase2("C", nullptr, nullptr, nullptr, nullptr, &n, lbcs, scales, prio, nullptr, nullptr);
    else if (c.form == 3)
      status = DbFGetLoadCase("C", nullptr, nullptr, nullptr, &n, lbcs, nullptr, nullptr, prio);
    else
      status = DbGetLoadCase("C", c.form == 1 ? 1 : 0, nullptr, nullptr, nullptr, nullptr, &n, lbcs, scales, prio,
                             nullptr, nullptr);
    ASSERT_EQ(status, 0) << c.form;
    // The members hold three entries, but LBC 7 occurs in both and is listed once.
    ASSERT_EQ(n, 2) << c.form;
    EXPECT_EQ(std::vector<int>(lbcs, lbcs + 2), (std::vector<int>{7, 9})) << c.form;
    // LBC 7 keeps priority 1 from the first member although the second gives 3;
    // DbGetLbcInfoInLoadCase takes the larger one instead.
    EXPECT_EQ(std::vector<int>(prio, prio + 2), (std::vector<int>{1, 2})) << c.form;
    EXPECT_EQ(std::vector<float>(scales, scales + 2), c.scales) << c.form;
  }
}

TEST_F(LcQueryTest, SingleValuesByNameAndId) {
  create("One", 2.5f, {});
  KdbRef<LoadCase> lc = byId(1);
  // The helper creates load cases of type 0, so the type is set on the row itself; the query by
  // name sees it with no update call in between.
  ASSERT_TRUE(lc->set_loadCaseType(3).isOk());
  int count = -1, id = 0, type = 0;
  float scale = 0;
  char name[32] = "x";
  EXPECT_EQ(DbCountLoadCases(&count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(DbGetIdGivenLoadCaseName("One", &id), 0);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(DbGetNameGivenLoadCaseId(1, name), 0);
  EXPECT_STREQ(name, "One");
  EXPECT_EQ(DbFGetLoadCaseType("One", &type), 0);
  EXPECT_EQ(type, 3);
  EXPECT_EQ(DbGetLoadCaseScale("One", &scale), 0);
  EXPECT_FLOAT_EQ(scale, 2.5f);
  EXPECT_EQ(DbGetIdGivenLoadCaseName("Two", &id), DB_STS_LOAD_CASE_NOT_FOUND);
  EXPECT_EQ(DbGetNameGivenLoadCaseId(2, name), DB_STS_LOAD_CASE_NOT_FOUND);
  EXPECT_EQ(DbFGetLoadCaseType("Two", &type), DB_STS_LOAD_CASE_NOT_FOUND);
  EXPECT_EQ(DbGetLoadCaseScale("Two", &scale), DB_STS_LOAD_CASE_NOT_FOUND);
}

TEST_F(LcQueryTest, FullWalkVisitsEveryLoadCaseThenCloses) {
  int n = 0, lbcs[2] = {}, prio[2] = {}, id = 0;
  char name[32] = "";
  // Asking for the next load case before a walk is started is an error of its own, distinct from
  // reaching the end.
  EXPECT_EQ(DbGetNextLoadCase(name, &id, nullptr, nullptr, &n, lbcs, nullptr, nullptr, prio), DB_STS_NO_WALK_STARTED);
  create("B", 1.0f, {{4, 1.0f, 6}});
  create("A", 1.0f, {});
  EXPECT_EQ(DbGetAllLoadCases(), 0);
  // A set is used because this test does not fix the order of the walk.
  std::set<std::string> seen;
  int status = 0;
  while ((status = DbGetNextLoadCase(name, &id, nullptr, nullptr, &n, lbcs, nullptr, nullptr, prio)) == 0) {
    seen.insert(name);
    if (std::string(name) == "B") {
      EXPECT_EQ(n, 1);
      EXPECT_EQ(lbcs[0], 4);
      EXPECT_EQ(prio[0], 6);
    }
  }
  EXPECT_EQ(status, DB_STS_END_OF_WALK);
  EXPECT_EQ(seen, (std::set<std::string>{"A", "B"}));
  // Reaching the end closes the walk, so the next call is back to the status for no walk.
  EXPECT_EQ(DbGetNextLoadCase(name, &id, nullptr, nullptr, &n, lbcs, nullptr, nullptr, prio), DB_STS_NO_WALK_STARTED);
}

TEST_F(LcQueryTest, NameWalkGivesEveryNameOnce) {
  // The names are created out of order and come back alphabetically.
  for (const char* n : {"Gamma", "Alpha", "Beta"}) create(n, 1.0f, {});
  EXPECT_EQ(DbGetAllLoadCaseNames(), 0);
  std::vector<std::string> names;
  char name[32];
  int status = 0;
  while ((status = DbGetNextLoadCaseName(name)) == 0) names.push_back(name);
  EXPECT_EQ(status, DB_STS_END_OF_WALK);
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
}

TEST_F(LcQueryTest, ActiveLoadCaseIsSetOnlyToAnExistingOne) {
  char name[32] = "x";
  // Without an active load case the read reports one not found.
  EXPECT_EQ(DbFGetActiveLoadCase(name), DB_STS_LOAD_CASE_NOT_FOUND);
  create("First", 1.0f, {});
  create("Second", 1.0f, {});
  EXPECT_EQ(DbFActivateLoadCase("Second"), 0);
  EXPECT_EQ(DbFGetActiveLoadCase(name), 0);
  EXPECT_STREQ(name, "Second");
  // A failed activation leaves the earlier choice, Second, in force.
  EXPECT_EQ(DbFActivateLoadCase("Third"), DB_STS_LOAD_CASE_NOT_FOUND);
  EXPECT_EQ(DbFGetActiveLoadCase(name), 0);
  EXPECT_STREQ(name, "Second");
}

TEST_F(LcQueryTest, AddingLbcsToLoadCases) {
  const int lc = create("Plain", 1.0f, {});
  // The form without a scale argument stores the entry with scale 1.
  EXPECT_EQ(DbAddLbcToLoadCase(lc, 12, 4), 0);
  EXPECT_EQ(DbAddLbcToLoadCase2(lc, 13, 2.5f, 5), 0);
  EXPECT_EQ(DbAddLbcToLoadCase(lc, 12, 4), DB_STS_DUPLICATE);
  KdbRefVarArray<AssignedLoadSet> entries = byId(lc)->assignedLoadSets();
  ASSERT_EQ(entries.getSize(), 2);
  EXPECT_FLOAT_EQ(entries[0]->loadCaseLbcScale(), 1.0f);
  EXPECT_FLOAT_EQ(entries[1]->loadCaseLbcScale(), 2.5f);
  EXPECT_EQ(entries[1]->priority(), 5);

  const int comb = combine("Comb", {lc}, {1.0});
  // A combination gets its LBCs through its members, so adding one directly is refused and no
  // entry appears.
  EXPECT_EQ(DbAddLbcToLoadCase(comb, 14, 0), DB_STS_LBCS_OF_COMBINED_CASE);
  EXPECT_EQ(byId(comb)->assignedLoadSets().getSize(), 0);

  MessageCapture capture;
  // A missing load case gives status 0 with an alert, unlike the duplicate and the combination
  // above, which return an error.
  EXPECT_EQ(DbAddLbcToLoadCase(99, 14, 0), 0);
  EXPECT_EQ(capture.count("DbAlert during insert - assigned_load_set"), 1);
  EXPECT_EQ(AssignedLoadSet::getCount(), 2);
}

TEST_F(LcQueryTest, LoadCasesHoldingAnLbc) {
  create("L1", 2.0f, {{5, 1.0f, 0}});
  create("L3", 3.0f, {{5, 0.5f, 7}, {6, 1.0f, 0}});
  int count = -1;
  EXPECT_EQ(DbCountLoadCasesWithLbc(5, &count), 0);
  EXPECT_EQ(count, 2);
  // An LBC that no load case holds counts as 0 with a good status.
  EXPECT_EQ(DbCountLoadCasesWithLbc(8, &count), 0);
  EXPECT_EQ(count, 0);

  struct Case {
    int room, expected;
  };
  // The count is the room on entry and the number found on return: room 1 cuts the two matches to
  // one, and room 0 is allowed and gives none.
  for (const Case c : {Case{1, 1}, Case{10, 2}, Case{0, 0}}) {
    int n = c.room, ids[10] = {}, prio[10] = {};
    float lcScales[10] = {}, lbcScales[10] = {};
    EXPECT_EQ(DbGetLoadCasesWithLbc2(5, &n, ids, lcScales, lbcScales, prio), 0);
    EXPECT_EQ(n, c.expected) << c.room;
    if (c.expected == 2) {
      // Rows are compared as a set, each holding id, load case scale, LBC scale and priority, so
      // the order of the matches does not matter.
      std::set<std::vector<float>> rows;
      for (int i = 0; i < 2; ++i)
        rows.insert({static_cast<float>(ids[i]), lcScales[i], lbcScales[i], static_cast<float>(prio[i])});
      EXPECT_EQ(rows, (std::set<std::vector<float>>{{1, 2.0f, 1.0f, 0}, {2, 3.0f, 0.5f, 7}}));
    }
  }
  int n = 10, ids[10] = {}, prio[10] = {};
  EXPECT_EQ(DbFGetLoadCasesWithLbc(6, &n, ids, prio), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(ids[0], 2);
}

TEST_F(LcQueryTest, CountingLbcsOfPlainAndCombinedLoadCases) {
  const int a = create("Four", 1.0f, {{1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}});
  const int b = create("Two", 1.0f, {{1, 1, 0}, {5, 1, 0}});
  const int c = create("Three", 1.0f, {{6, 1, 0}, {7, 1, 0}, {8, 1, 0}});
  combine("TwoAndThree", {b, c}, {1.0, 1.0});
  // Id 4 is TwoAndThree, itself a combination. The expected count is only the 4 entries of Four,
  // so a combination used as a member adds nothing: the count goes one level deep.
  combine("Nested", {a, byId(4)->id()}, {1.0, 1.0});
  struct Case {
    const char* name;
    int status, count;
  };
  // For an unknown name the count keeps its preset of -1.
  for (const Case& k : {Case{"Four", 0, 4}, Case{"TwoAndThree", 0, 5}, Case{"Nested", 0, 4},
                        Case{"Nobody", DB_STS_LOAD_CASE_NOT_FOUND, -1}}) {
    int count = -1;
    EXPECT_EQ(DbFCountLBCByLoadCase(k.name, &count), k.status) << k.name;
    EXPECT_EQ(count, k.count) << k.name;
    count = -1;
    EXPECT_EQ(DbCountLbcByLoadCase2(k.name, &count), k.status) << k.name;
    EXPECT_EQ(count, k.count) << k.name;
  }
}

// A combined load case whose stored member count a damaged file makes far larger than the members
// it holds: counting its LBCs and reading an LBC's share in it end the run at once, naming the
// table, row and field; the same count one past what it holds plus the empty slots allowed is
// damage too, and a count within them reads every member.
TEST_F(LcQueryTest, AMemberCountBeyondTheHeldMembersIsDamage) {
  const int a = create("A", 1.0f, {{7, 0.5f, 1}});
  const int b = create("B", 1.0f, {{7, 1.0f, 3}, {9, 1.0f, 2}});
  const int comb = combine("Comb", {a, b}, {1.0, 3.0});
  // The row number is needed twice, to change this row through SQL and to name it in the expected
  // message.
  const std::int64_t row = byId(comb).getAutoId();
  // The rows must be in the file before the database is closed and changed from outside.
  ASSERT_EQ(DbCommit(), 0);
  // This is the 65536 empty slots allowed on top of the members held.
  constexpr std::int64_t kEmpty = std::int64_t(1) << 16;
  // Two members are held, so 65536 + 2 = 65538 is the largest accepted size and 65539 the smallest
  // refused one; the first value is far beyond both.
  for (const std::int64_t size : {std::int64_t(0x7FFFFF00), kEmpty + 3, kEmpty + 2}) {
    // The database is closed before SQLite opens the same file directly, and opened again
    // afterwards so that the changed size is read.
    DbCloseDatabase();
    sqlite3* s = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &s, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const std::string sql =
        "UPDATE \"LoadCase\" SET \"combinedCases\"=" + std::to_string(size) + " WHERE rowid=" + std::to_string(row);
    EXPECT_EQ(sqlite3_exec(s, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(s);
    ASSERT_EQ(open(path_), 0);
    int count = -1;
    float scale = -1.0f;
    int priority = -1;
    if (size == kEmpty + 2) {
      EXPECT_EQ(DbFCountLBCByLoadCase("Comb", &count), 0);
      // A gives one entry and B two; LBC 7 counts twice, since this counts entries and not
      // distinct LBCs.
      EXPECT_EQ(count, 3);
      EXPECT_EQ(DbGetLbcInfoInLoadCase("Comb", 7, &scale, &priority), 0);
      // Both load cases have scale 1, so LBC 7 gets 0.5 x 1 from A and 1 x 3 from B, 3.5 in all.
      EXPECT_FLOAT_EQ(scale, 0.5f * 1.0f + 1.0f * 3.0f);
      EXPECT_EQ(priority, 3);
      continue;
    }
    const std::string said = "The database " + path_ + " is damaged: table LoadCase row " + std::to_string(row) +
                             " field combinedCases holds the size " + std::to_string(size) +
                             " of a reference array that holds 2 members.";
    // The message goes to standard error, so the capture must begin before the call that throws.
    testing::internal::CaptureStderr();
    EXPECT_THROW(DbFCountLBCByLoadCase("Comb", &count), DbFatalError) << size;
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find(said), std::string::npos) << out;
    // Each open reads the stored count afresh.
    DbCloseDatabase();
    ASSERT_EQ(open(path_), 0);
    testing::internal::CaptureStderr();
    EXPECT_THROW(DbGetLbcInfoInLoadCase("Comb", 7, &scale, &priority), DbFatalError) << size;
    out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find(said), std::string::npos) << out;
  }
}

TEST_F(LcQueryTest, EffectiveScaleAndPriorityOfAnLbc) {
  create("Plain", 2.0f, {{3, 0.5f, 4}});
  const int a = create("MA", 1.5f, {{3, 1.0f, 1}});
  const int b = create("MB", 1.0f, {{3, 3.0f, 2}});
  combine("Comb", {a, b}, {2.0, 1.0});
  struct Case {
    const char* name;
    int lbc, status;
    float scale;
    int priority;
  };
  // Plain gives the stored LBC scale 0.5 without its load case scale 2. Comb gives 1.5 x 1 x 2 + 1
  // x 3 x 1 = 6 and the larger priority 2. For an LBC that is not held the status is 100; a
  // combination then sets the scale to 0, while an ordinary load case leaves both outputs alone.
  const Case cases[] = {{"Plain", 3, 0, 0.5f, 4},
                        {"Plain", 9, 100, -1.0f, -1},
                        {"Comb", 3, 0, 6.0f, 2},
                        {"Comb", 9, 100, 0.0f, -1},
                        {"Nobody", 3, DB_STS_LOAD_CASE_NOT_FOUND, -1.0f, -1}};
  for (const Case& c : cases) {
    float scale = -1.0f;
    int priority = -1;
    EXPECT_EQ(DbGetLbcInfoInLoadCase(c.name, c.lbc, &scale, &priority), c.status) << c.name << c.lbc;
    EXPECT_FLOAT_EQ(scale, c.scale) << c.name << c.lbc;
    EXPECT_EQ(priority, c.priority) << c.name << c.lbc;
  }
}

// Each member's share is added to the single-precision scale in turn: two
// shares of half a unit in the last place each round away (ties to even).
TEST_F(LcQueryTest, EffectiveScaleIsKeptInSinglePrecisionAfterEachMember) {
  const int a = create("MA", 1.0f, {{3, 1.0f, 1}});
  const int b = create("MB", 1.0f, {{3, 1.0f, 2}});
  const int c = create("MC", 1.0f, {{3, 1.0f, 3}});
  // Floats just above 1 are 2^-23 apart, so 2^-24 is exactly half a step.
  const double halfUlp = std::ldexp(1.0, -24);
  combine("Comb", {a, b, c}, {1.0, halfUlp, halfUlp});
  float scale = -1.0f;
  int priority = -1;
  ASSERT_EQ(DbGetLbcInfoInLoadCase("Comb", 3, &scale, &priority), 0);
  // Adding both shares in double precision first would give 1 + 2^-23, which a float can hold. The
  // comparison is exact because EXPECT_FLOAT_EQ tolerates a few units in the last place and would
  // accept that sum too.
  EXPECT_EQ(scale, 1.0f);
  EXPECT_EQ(priority, 3);
}

}  // namespace
