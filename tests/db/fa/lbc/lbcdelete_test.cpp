// Deleting LBCs and LBC types.
#include <cstdint>
#include <string>
#include <vector>

#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcdelete.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcvardefn.h"
#include "db/fa/lbc/marker.h"
#include "db/fem/group/groupresdisp.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

using lbctest::LbcDbTest;

// Deletes LBCs and LBC types and checks what is left in the tables that referred to them. The
// fixture builds load cases whose assigned load sets name LBC ids in a chosen order, and reads
// those ids back as a plain list, so one comparison covers both the order and any gap left behind.
// The tests also compare row counts of entire tables, so they depend on starting without rows from
// an earlier test.
class LbcDeleteTest : public LbcDbTest {
 protected:
  static KdbRef<LoadCase> loadCase(int id, std::vector<int> lbcs) {
    KdbRef<LoadCase> lc;
    EXPECT_TRUE(LoadCase::insert(lc, id).isOk());
    lc->set_name(("lc" + std::to_string(id)).c_str());
    KdbRefVarArray<AssignedLoadSet> sets = lc->assignedLoadSets();
    // The array gets its length before the loop because set() stores a row at an index that has to
    // exist already.
    sets.setSize(static_cast<int>(lbcs.size()));
    for (size_t i = 0; i < lbcs.size(); ++i) {
      KdbRef<AssignedLoadSet> row;
      EXPECT_TRUE(AssignedLoadSet::insert(row, lc, static_cast<std::int32_t>(lbcs[i])).isOk());
      sets.set(static_cast<int>(i), row);
    }
    return lc;
  }
  static std::vector<int> lbcsOf(const KdbRef<LoadCase>& lc) {
    std::vector<int> out;
    KdbRefVarArray<AssignedLoadSet> sets = lc->assignedLoadSets();
    // A null reference is read as 0, so a slot that was cleared but not closed up would show in
    // the comparison.
    for (int i = 0; i < sets.getCount(); ++i) out.push_back(sets[i].isNull() ? 0 : sets[i]->lbc());
    return out;
  }
};

TEST_F(LbcDeleteTest, LbcLeavesLoadCasesInOrderWithItsData) {
  const int a = makeLbc("a"), b = makeLbc("b"), c = makeLbc("c");
  KdbRef<LoadCase> first = loadCase(10, {a, b, c});
  KdbRef<LoadCase> second = loadCase(11, {b, a});
  const float reals[3] = {1, 2, 3};
  const int z[3] = {0, 0, 0};
  ASSERT_EQ(DbCreateLbcInputData(b, 1, 3, 1, 0, 0, 0, "", reals, z, z, z, 0), 0);
  KdbRef<LbcFemRegion> region;
  ASSERT_EQ(DbCreateLbcFemRegionForEntity(b, 123, 4, 0, region), 0);
  int marker = 0;
  const int types[1] = {123}, ids[1] = {4};
  ASSERT_EQ(DbMarkerCreate("shown", 0, 0, 1, types, ids, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &marker),
            0);
  ASSERT_EQ(DbInsertLbcMarkerInMarker(marker, 1, &b), 0);

  EXPECT_EQ(DbDeleteLbc(b), 0);
  // b stood in the middle of the first load case and at the front of the second, so the remaining
  // entries must close up in both positions.
  EXPECT_EQ(lbcsOf(first), (std::vector<int>{a, c}));
  EXPECT_EQ(lbcsOf(second), (std::vector<int>{a}));
  DbLbcRecord* rec = nullptr;
  EXPECT_EQ(DbGetLbc(b, &rec), 13000213);
  int rows = -1;
  EXPECT_EQ(DbCountLbcData(b, &rows), 0);
  EXPECT_EQ(rows, 0);
  int regions = -1;
  EXPECT_EQ(DbCountLbcFemRegions(b, &regions), 0);
  EXPECT_EQ(regions, 0);
  EXPECT_EQ(LbcMarkerInMarker::getCount(), 0);
  // Five rows were assigned, {a, b, c} and {b, a}; the two naming b are gone.
  EXPECT_EQ(AssignedLoadSet::getCount(), 3);

  EXPECT_EQ(DbDeleteLbc(c), 0) << "assigned to one load case";
  // Deleting an id that no LBC has still returns 0.
  EXPECT_EQ(DbDeleteLbc(9999), 0);
}

TEST_F(LbcDeleteTest, TypeGoesWithItsLbcsAndDefinitionRows) {
  ASSERT_EQ(DbCreateNodalLbcVarDefn(lbctest::kTypeForce, "Force"), 0);
  for (const char* name : {"f1", "f2", "f3"}) makeLbc(name);
  const int kept = makeLbc("pressure", lbctest::kTypePressure, 2);
  EXPECT_EQ(DbDeleteLbcDefn(lbctest::kTypeForce), -1);
  // Three of the four LBCs belonged to the deleted type; the pressure LBC is the one left.
  EXPECT_EQ(Lbc::getCount(), 1);
  DbLbcRecord* rec = nullptr;
  EXPECT_EQ(DbGetLbc(kept, &rec), 0);
  KdbRef<LbcType> type;
  EXPECT_FALSE(LbcType::lookup(type, lbctest::kTypeForce).isOk());
  EXPECT_EQ(LbcVariable::getCount(), 0);
  EXPECT_EQ(ValidLbcTargetElem::getCount(), 0);
  EXPECT_EQ(LbcSelectDatatype::getCount(), 1) << "the pressure type's row stays";

  EXPECT_EQ(DbDeleteLbcDefn(lbctest::kTypeTwoRegion), 0);
  // Unlike an LBC id, a type that is already gone gives an error.
  EXPECT_EQ(DbDeleteLbcDefn(lbctest::kTypeTwoRegion), 13000174);
}

}  // namespace
