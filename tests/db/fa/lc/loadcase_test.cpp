// Load-case records: creation and modification with their LBC entries.
#include "db/fa/lc/dbloadcase.h"

#include <string>
#include <tuple>
#include <vector>

#include "tests/db/fa/lc/lctest.h"

using dbmodeltest::NoCurrentDb;
using dbtest::MessageCapture;

namespace {

// Drives the load-case calls against a fresh database and checks both the status they return and
// the rows they leave. create() makes a load case and returns its id; byId() and entries() then
// read the record and its assigned load sets directly from the database, with LbcEntry as the
// comparable form of one set. Lists of entries are compared position by position, so their order
// counts as well as their content. Where a call is refused, row counts or a second read show what
// stayed unchanged.
struct LbcEntry {
  int lbc;
  int priority;
  float scale;
  // Scales are compared exactly; the tests use values such as 2, 0.5 and 0.25, which a float holds
  // without rounding.
  bool operator==(const LbcEntry& o) const { return lbc == o.lbc && priority == o.priority && scale == o.scale; }
};

class LoadCaseTest : public lctest::LcDbTest {
 protected:
  // Uses EXPECT because an ASSERT can only return from a void function: a failed lookup is
  // recorded with its id and the test runs on.
  static KdbRef<LoadCase> byId(int id) {
    KdbRef<LoadCase> lc;
    EXPECT_TRUE(LoadCase::lookup(lc, id).isOk()) << id;
    return lc;
  }
  // Walks the array in stored order, passes over null slots, and checks on the way that each entry
  // points back to the load case holding it.
  static std::vector<LbcEntry> entries(int id) {
    std::vector<LbcEntry> out;
    KdbRef<LoadCase> lc = byId(id);
    KdbRefVarArray<AssignedLoadSet> a = lc->assignedLoadSets();
    for (int i = 0; i < a.getSize(); ++i) {
      KdbRef<AssignedLoadSet> e = a[i];
      if (e.isNull()) continue;
      EXPECT_TRUE(e->loadCase().isSame(lc));
      out.push_back({e->lbc(), e->priority(), e->loadCaseLbcScale()});
    }
    return out;
  }
  static int create(const char* name, int type = 0, std::vector<int> lbcs = {}, std::vector<int> prio = {},
                    const char* dyn = "") {
    int id = -1;
    // Gives every LBC a priority, 0 where none was passed: create("A", 0, {1}) sends one LBC with
    // priority 0, so the two arrays match the count in length.
    prio.resize(lbcs.size());
    EXPECT_EQ(
        DbCreateLoadCase(name, type, "d", static_cast<int>(lbcs.size()), lbcs.data(), dyn, 0.5f, prio.data(), &id), 0);
    return id;
  }
};

// The next id follows from the largest one present, with 0 for an empty table. After 1 and 2 are
// made and 2 is removed, the largest is 1, so the third load case gets 2 again.
TEST_F(LoadCaseTest, IdsAreLargestPlusOneAndReusedAfterDeletion) {
  int id = -1;
  EXPECT_EQ(DbGetMaxLoadCaseId(&id), 0);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(create("A"), 1);
  EXPECT_EQ(create("B"), 2);
  ASSERT_TRUE(byId(2).remove().isOk());
  EXPECT_EQ(create("C"), 2);
  EXPECT_EQ(DbGetMaxLoadCaseId(&id), 0);
  EXPECT_EQ(id, 2);
}

TEST_F(LoadCaseTest, CreateStoresEveryAttributeAndEntriesInOrder) {
  // LBCs and priorities are both out of order, so sorting the entries by either one would give 10,
  // 20, 30 and fail the comparison below.
  const int lbcs[] = {30, 10, 20};
  const float scales[] = {2.0f, 0.5f, -1.0f};
  const int prio[] = {3, 1, 2};
  int id = -1;
  ASSERT_EQ(DbCreateLoadCase2("Wind", 4.0f, 2, "gusts", 3, lbcs, scales, prio, "", 7.5f, &id), 0);
  KdbRef<LoadCase> lc = byId(id);
  EXPECT_STREQ(lc->name().c_str(), "Wind");
  EXPECT_STREQ(lc->description().c_str(), "gusts");
  EXPECT_EQ(lc->loadCaseType(), 2);
  EXPECT_FLOAT_EQ(lc->scale(), 4.0f);
  EXPECT_FLOAT_EQ(lc->mapVariable(), 7.5f);
  EXPECT_TRUE(lc->dynamicLoadCase().isNull());
  EXPECT_EQ(entries(id), (std::vector<LbcEntry>{{30, 3, 2.0f}, {10, 1, 0.5f}, {20, 2, -1.0f}}));
}

TEST_F(LoadCaseTest, CreateWithoutScalesUsesOne) {
  const int lbcs[] = {5, 6, 7};
  const int prio[] = {0, 1, 2};
  int id = -1;
  // This form takes no scales, so the load case and each entry get 1; the 2.25 is the map
  // variable.
  ASSERT_EQ(DbFCreateLoadCase("Plain", 0, "", 3, lbcs, "", 2.25, prio, &id), 0);
  EXPECT_FLOAT_EQ(byId(id)->scale(), 1.0f);
  EXPECT_FLOAT_EQ(byId(id)->mapVariable(), 2.25f);
  EXPECT_EQ(entries(id), (std::vector<LbcEntry>{{5, 0, 1.0f}, {6, 1, 1.0f}, {7, 2, 1.0f}}));
}

TEST_F(LoadCaseTest, DuplicateNameIsRefusedAndWritesNothing) {
  create("Same", 0, {1});
  int id = 99;
  const int lbcs[] = {2};
  const int prio[] = {0};
  // A refusal must leave id at its preset 99 and add no row to either table, so the one load case
  // and one entry counted below are those of the first call.
  EXPECT_EQ(DbCreateLoadCase("Same", 0, "", 1, lbcs, "", 0.0f, prio, &id), DB_STS_LOAD_CASE_NAME_IN_USE);
  EXPECT_EQ(id, 99);
  EXPECT_EQ(LoadCase::getCount(), 1);
  EXPECT_EQ(AssignedLoadSet::getCount(), 1);
}

TEST_F(LoadCaseTest, DynamicLinkOnlyForTypeZero) {
  int id = 99;
  // For type 0 the dynamic name has to exist; a failed search refuses the whole creation and
  // leaves id alone.
  EXPECT_EQ(DbCreateLoadCase("L", 0, "", 0, nullptr, "missing", 0.0f, nullptr, &id), DB_STS_LOAD_CASE_NOT_FOUND);
  EXPECT_EQ(id, 99);
  EXPECT_EQ(LoadCase::getCount(), 0);

  // Type 1 does not need the name to exist: the load case is created without a link.
  int other = create("Other", 1, {}, {}, "missing");
  EXPECT_TRUE(byId(other)->dynamicLoadCase().isNull());

  int base = create("Base");
  int linked = create("Linked", 0, {}, {}, "Base");
  EXPECT_EQ(byId(linked)->dynamicLoadCase()->id(), base);
  // Here the name does exist, which shows that type 3 ignores it and does not merely fail to find
  // it.
  int ignored = create("Ignored", 3, {}, {}, "Base");
  EXPECT_TRUE(byId(ignored)->dynamicLoadCase().isNull());
}

TEST_F(LoadCaseTest, DuplicateLbcInOneLoadCaseGivesDuplicateStatus) {
  const int lbcs[] = {4, 4};
  const int prio[] = {0, 0};
  int id = -1;
  EXPECT_EQ(DbCreateLoadCase("Dup", 0, "", 2, lbcs, "", 0.0f, prio, &id), DB_STS_DUPLICATE);
}

TEST_F(LoadCaseTest, RenameToOwnNameSucceedsAndToAnotherIsRefused) {
  int a = create("A", 0, {1});
  int b = create("B");
  const int lbcs[] = {1};
  const int prio[] = {0};
  // A load case may keep its own name, so the test for a name in use has to leave out the record
  // being modified.
  EXPECT_EQ(DbFModifyLoadCase(a, "A", 0, "same", 1, lbcs, "", 0.0f, prio), 0);
  EXPECT_STREQ(byId(a)->description().c_str(), "same");
  // The call also passes no LBCs, which would empty the entries if it went through. The refusal
  // must come before any change, so name, description and the one entry are all checked.
  EXPECT_EQ(DbFModifyLoadCase(a, "B", 0, "changed", 0, nullptr, "", 0.0f, nullptr), DB_STS_LOAD_CASE_NAME_IN_USE);
  EXPECT_STREQ(byId(a)->name().c_str(), "A");
  EXPECT_STREQ(byId(a)->description().c_str(), "same");
  EXPECT_EQ(entries(a).size(), 1u);
  EXPECT_EQ(DbFModifyLoadCase(a, "A2", 0, "renamed", 0, nullptr, "", 0.0f, nullptr), 0);
  EXPECT_STREQ(byId(a)->name().c_str(), "A2");
  KdbRef<LoadCase> found;
  // Searching by the new name shows that the key lookup follows the rename, not only the attribute
  // read through the id.
  EXPECT_TRUE(Db::m_current->lookup(found, LoadCasename("A2")).isOk());
  EXPECT_EQ(found->id(), a);
  EXPECT_STREQ(byId(b)->name().c_str(), "B");
}

TEST_F(LoadCaseTest, ModifyReplacesEntriesAndResetsScales) {
  const int lbcs[] = {1, 2, 3};
  const float scales[] = {2.0f, 3.0f, 4.0f};
  const int prio[] = {1, 2, 3};
  int id = -1;
  ASSERT_EQ(DbCreateLoadCase2("M", 5.0f, 0, "", 3, lbcs, scales, prio, "", 0.0f, &id), 0);
  const int newLbcs[] = {3, 9};
  const int newPrio[] = {7, 8};
  // Without scale arguments the earlier 5 of the case and 2, 3, 4 of its entries do not survive:
  // all become 1. LBC 3 is in both lists, yet it takes the new priority 7 and scale 1.
  ASSERT_EQ(DbFModifyLoadCase(id, "M", 4, "new", 2, newLbcs, "", 1.5f, newPrio), 0);
  KdbRef<LoadCase> lc = byId(id);
  EXPECT_FLOAT_EQ(lc->scale(), 1.0f);
  EXPECT_EQ(lc->loadCaseType(), 4);
  EXPECT_FLOAT_EQ(lc->mapVariable(), 1.5f);
  EXPECT_EQ(entries(id), (std::vector<LbcEntry>{{3, 7, 1.0f}, {9, 8, 1.0f}}));
  // Old entries are gone from the table, not only from the array.
  EXPECT_EQ(AssignedLoadSet::getCount(), 2);

  const float newScales[] = {0.25f};
  const int one[] = {11};
  // The count decides how much of the arrays is used: newPrio still holds two values, but the
  // single entry takes the first, 7.
  ASSERT_EQ(DbModifyLoadCase2(id, "M", 6.0f, 4, "new", 1, one, newScales, newPrio, "", 1.5f), 0);
  EXPECT_FLOAT_EQ(byId(id)->scale(), 6.0f);
  EXPECT_EQ(entries(id), (std::vector<LbcEntry>{{11, 7, 0.25f}}));
  EXPECT_EQ(AssignedLoadSet::getCount(), 1);
}

TEST_F(LoadCaseTest, ModifyClearsDynamicLinkUnlessTypeZero) {
  create("Base");
  int id = create("L", 0, {}, {}, "Base");
  ASSERT_FALSE(byId(id)->dynamicLoadCase().isNull());
  ASSERT_EQ(DbFModifyLoadCase(id, "L", 0, "", 0, nullptr, "Base", 0.0f, nullptr), 0);
  EXPECT_FALSE(byId(id)->dynamicLoadCase().isNull());
  // The name of an existing load case is still passed, but type 2 drops the link set under type 0.
  ASSERT_EQ(DbFModifyLoadCase(id, "L", 2, "", 0, nullptr, "Base", 0.0f, nullptr), 0);
  EXPECT_TRUE(byId(id)->dynamicLoadCase().isNull());
  // Going back to type 0 makes the name count again, so an unknown one is refused.
  EXPECT_EQ(DbFModifyLoadCase(id, "L", 0, "", 0, nullptr, "nowhere", 0.0f, nullptr), DB_STS_LOAD_CASE_NOT_FOUND);
}

TEST_F(LoadCaseTest, ModifyOfMissingLoadCaseIsNotFound) {
  EXPECT_EQ(DbFModifyLoadCase(42, "X", 0, "", 0, nullptr, "", 0.0f, nullptr), DB_STS_LOAD_CASE_NOT_FOUND);
  EXPECT_EQ(LoadCase::getCount(), 0);
}

TEST_F(LoadCaseTest, CombinedLoadCaseRefusesLbcsButTakesOtherChanges) {
  int member = create("Member");
  int combined = -1;
  ASSERT_EQ(DbCreateLoadCase("Comb", 1, "c", 0, nullptr, "", 0.0f, nullptr, &combined), 0);
  KdbRef<LoadCase> lc = byId(combined);
  // The creation call has no argument for members, so the test puts one into the record itself to
  // make the load case a combined one.
  ASSERT_TRUE(lc->combinedCases().setSize(1).isOk());
  ASSERT_TRUE(lc->combinedCases().set(0, byId(member)).isOk());
  const int lbcs[] = {1};
  const int prio[] = {0};
  // The refusal covers the whole call: besides the LBC, the new name must not be stored either.
  EXPECT_EQ(DbFModifyLoadCase(combined, "Comb2", 1, "x", 1, lbcs, "", 0.0f, prio), DB_STS_LBCS_OF_COMBINED_CASE);
  EXPECT_STREQ(byId(combined)->name().c_str(), "Comb");
  // With a count of 0 the three arrays may be null; name, description, scale and map variable
  // change while the member stays.
  EXPECT_EQ(DbModifyLoadCase2(combined, "Comb2", 3.0f, 1, "x", 0, nullptr, nullptr, nullptr, "", 2.0f), 0);
  lc = byId(combined);
  EXPECT_STREQ(lc->name().c_str(), "Comb2");
  EXPECT_STREQ(lc->description().c_str(), "x");
  EXPECT_FLOAT_EQ(lc->scale(), 3.0f);
  EXPECT_FLOAT_EQ(lc->mapVariable(), 2.0f);
  ASSERT_EQ(lc->combinedCases().getSize(), 1);
  EXPECT_EQ(lc->combinedCases()[0]->id(), member);
}

TEST_F(LoadCaseTest, DescriptionUpdate) {
  int id = create("D");
  EXPECT_EQ(DbFModifyLoadCaseDescription(id, "new text"), 0);
  EXPECT_STREQ(byId(id)->description().c_str(), "new text");
  // No load case has this id, yet the status is 0: unlike DbFModifyLoadCase, the description
  // update treats a missing record as nothing to do.
  EXPECT_EQ(DbFModifyLoadCaseDescription(id + 10, "other"), 0);
  EXPECT_STREQ(byId(id)->description().c_str(), "new text");
}

TEST_F(LoadCaseTest, EngineFailuresAbortWithReport) {
  MessageCapture capture;
  int id = 5;
  {
    // The current database is hidden for this scope only, so the call fails in the engine and the
    // checks after the brace run with the database back.
    NoCurrentDb hidden;
    EXPECT_EQ(DbCreateLoadCase("X", 0, "", 0, nullptr, "", 0.0f, nullptr, &id), DB_STS_ABORT);
  }
  EXPECT_EQ(id, 5);
  EXPECT_EQ(DbIsAbortPending(), 1);
  EXPECT_EQ(capture.count("DbError during select - load_case"), 1);
  // The pending abort outlives the call that raised it, so it is cleared before the next failures
  // are provoked.
  dbClearAbortPending();
  {
    NoCurrentDb hidden;
    EXPECT_EQ(DbGetMaxLoadCaseId(&id), DB_STS_ABORT);
    EXPECT_EQ(DbFModifyLoadCase(1, "X", 0, "", 0, nullptr, "", 0.0f, nullptr), DB_STS_ABORT);
  }
  // Two calls aborted in the scope above, but this text is reported once.
  EXPECT_EQ(capture.count("DbAbort during select - load_case"), 1);
}

}  // namespace
