// LBCs marked for re-evaluation when the geometry they are applied to changes.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcentitycache.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "pref/env/env_pref.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

using lbctest::LbcDbTest;

// Checks that a change to geometry clears the evaluated flag of the LBCs applied to it. One helper
// reads the flag and the other applies an LBC to entities; a test sets the flag to 1, reports a
// change and reads it again. Lists of LBCs per entity are cached, so the order of applying,
// changing and resetting decides what a change reaches. The last tests run in child processes
// because the preference that switches this on is read once per process.
int evaluated(int lbc) {
  int flag = -1;
  EXPECT_EQ(DbLbcGetEvaluated(lbc, &flag), 0);
  return flag;
}

void apply(int lbc, std::vector<int> types, std::vector<int> ids) {
  // Sub ids are 0 throughout, and types and ids must have the same length, since one count serves
  // the three arrays.
  std::vector<int> subs(types.size(), 0);
  ASSERT_EQ(DbCreateBulkLbcAppRegion_new(lbc, 1, static_cast<int>(types.size()), types.data(), ids.data(), subs.data()),
            0);
}

TEST_F(LbcDbTest, GeometryChangeMarksLbcsOfEntityAndSubEntities) {
  const int onSurface = makeLbc("surface");
  const int onFace = makeLbc("face");
  const int elsewhere = makeLbc("elsewhere");
  const int onSolid = makeLbc("solid");
  apply(onSurface, {3, 2}, {9, 9});
  apply(onFace, {149}, {9});
  apply(elsewhere, {3, 1}, {10, 9});
  apply(onSolid, {146}, {9});

  struct Case {
    int kind, id;
    std::vector<int> marked;
  };
  // A change reaches related kinds with the same id: surface 9 also marks the LBC on kind 149, and
  // kind 4 marks the one on kind 146. Kind 2 with id 9 marks just the LBC that names it directly.
  const Case cases[] = {
      {3, 9, {onSurface, onFace}},
      {2, 9, {onSurface}},
      {1, 9, {elsewhere}},
      {4, 9, {onSolid}},
      {3, 11, {}},
      {124, 9, {}},  // not a geometric kind
      {0, 9, {}},
  };
  for (const Case& c : cases) {
    // The flags are set back to 1 before each case so that marks from an earlier case do not
    // count.
    for (int lbc : {onSurface, onFace, elsewhere, onSolid}) ASSERT_EQ(DbLbcSetEvaluated(lbc, 1), 0);
    DbLbcEntityChanged(c.kind, c.id);
    for (int lbc : {onSurface, onFace, elsewhere, onSolid}) {
      const bool expectMarked = std::find(c.marked.begin(), c.marked.end(), lbc) != c.marked.end();
      EXPECT_EQ(evaluated(lbc), expectMarked ? 0 : 1) << "kind " << c.kind << " id " << c.id << " lbc " << lbc;
    }
  }
}

TEST_F(LbcDbTest, LbcsOnGeometryListedOnceInOrderOfAppearance) {
  const int a = makeLbc("a");
  const int b = makeLbc("b");
  // b is applied first and through three rows, so it must lead the list despite its higher id and
  // appear once.
  apply(b, {3, 149, 149}, {4, 4, 4});
  apply(a, {149}, {4});
  // A list without repeats cannot be longer than the number of LBCs; the type count just adds
  // room.
  std::vector<int> ids(LbcType::getCount() + Lbc::getCount());
  int count = -1;
  ASSERT_EQ(DbGetLbcsOnGeometry(3, 4, &count, ids.data()), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(ids[0], b);
  EXPECT_EQ(ids[1], a);
  ASSERT_EQ(DbGetLbcsOnGeometry(2, 4, &count, ids.data()), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(DbGetLbcsOnGeometry(3, 4, nullptr, ids.data()), 13000242);
}

TEST_F(LbcDbTest, RepeatedChangeReusesListUntilReset) {
  const int first = makeLbc("first");
  const int later = makeLbc("later");
  apply(first, {3}, {9});
  // This first change takes and caches the list for surface 9, holding one LBC.
  DbLbcEntityChanged(3, 9);
  EXPECT_EQ(evaluated(first), 0);

  // Applied after the list of surface 9 was taken: the cached list does not
  // hold it until the caches are reset.
  apply(later, {3}, {9});
  for (int lbc : {first, later}) ASSERT_EQ(DbLbcSetEvaluated(lbc, 1), 0);
  DbLbcEntityChanged(3, 9);
  EXPECT_EQ(evaluated(first), 0);
  // The flag stays 1 because the cached list from before is reused.
  EXPECT_EQ(evaluated(later), 1);

  DbLbcResetEntityCache();
  DbLbcEntityChanged(3, 9);
  EXPECT_EQ(evaluated(later), 0);

  // Creating an LBC resets the caches as well.
  ASSERT_EQ(DbLbcSetEvaluated(later, 1), 0);
  (void)makeLbc("third");
  DbLbcEntityChanged(3, 9);
  EXPECT_EQ(evaluated(later), 0);
}

TEST_F(LbcDbTest, LbcsOnEntityFoundThroughFeRegions) {
  const int lbc = makeLbc("fe");
  const int other = makeLbc("other");
  KdbRef<LbcFemRegion> region;
  // Kind 153 is found below when asking for element kind 124, but not for node kind 123 with the
  // same id 6.
  ASSERT_EQ(DbCreateLbcFemRegionForEntity(lbc, 153, 6, 2, region), 0);
  ASSERT_EQ(DbCreateLbcFemRegionForEntity(other, 123, 6, 0, region), 0);
  std::vector<int> ids(8);
  int count = -1;
  ASSERT_EQ(DbGetLbcsOnEntity(124, 6, &count, ids.data()), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(ids[0], lbc);
  ASSERT_EQ(DbGetLbcsOnEntity(123, 6, &count, ids.data()), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(ids[0], other);
}

// The preference is read once per process: the off state runs in a process
// of its own that sets it before the first use.
TEST_F(LbcDbTest, PreferenceOffIgnoresChangesAndReadsNotEvaluated) {
  // In this style the child starts the test program anew, so no earlier test in the process has
  // read the preference.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Each failed check sets its own bit in the exit code, so a code other than 0 tells which ones
  // failed. With the preference off the flag reads 0, even for an unknown LBC, while the stored
  // row keeps its 1 after the change.
  EXPECT_EXIT(
      {
        if (!EnvPrefFind("LbcUseLbcByEntity")) EnvPrefCreate("LbcUseLbcByEntity", ENV_PREF_LOGICAL, 0);
        EnvPrefSetLogical("LbcUseLbcByEntity", 0);
        const int lbc = makeLbc("off");
        apply(lbc, {3}, {9});
        int code = 0;
        if (DbLbcUseLbcByEntity() != 0) code |= 1;
        if (DbLbcSetEvaluated(lbc, 1) != 0) code |= 2;
        int flag = -1;
        if (DbLbcGetEvaluated(lbc, &flag) != 0 || flag != 0) code |= 4;
        flag = -1;
        if (DbLbcGetEvaluated(lbc + 1000, &flag) != 0 || flag != 0) code |= 16;
        DbLbcEntityChanged(3, 9);
        KdbRef<Lbc> row;
        if (!Lbc::lookup(row, lbc).isOk() || !row->evaluated()) code |= 8;
        std::exit(code);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(LbcPreference, MissingPreferenceReadsOn) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The preference is deleted before its first use in the child, and the read must then fall back
  // to 1.
  EXPECT_EXIT(
      {
        EnvPrefDelete("LbcUseLbcByEntity");
        std::exit(DbLbcUseLbcByEntity() == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
