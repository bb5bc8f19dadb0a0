// LBC type tables and nodal variable definitions.
#include <cstring>
#include <vector>

#include "db/fa/lbc/lbcvardefn.h"
#include "db/fa/lbc/lbctype.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

using lbctest::LbcDbTest;

TEST_F(LbcDbTest, SelectDatatypeStoredReadAndUnique) {
  EXPECT_EQ(DbCreateLbcSelectDatatype(lbctest::kTypeForce, 1, 0, 1, "GEO_NODAL", "FEM_NODAL"), 0);
  char geo[64] = "x", fem[64] = "y";
  EXPECT_EQ(DbGetLbcSelectDatatype(lbctest::kTypeForce, 1, 0, 1, geo, fem), 0);
  EXPECT_STREQ(geo, "GEO_NODAL");
  EXPECT_STREQ(fem, "FEM_NODAL");
  EXPECT_EQ(DbCreateLbcSelectDatatype(lbctest::kTypeForce, 1, 0, 1, "A", "B"), 13000004);

  struct Case {
    int category, dim, region;
  } misses[] = {{2, 0, 1}, {1, 1, 1}, {1, 0, 2}};
  for (const auto& c : misses) {
    char g[8] = "keep", f[8] = "keep";
    EXPECT_EQ(DbGetLbcSelectDatatype(lbctest::kTypeForce, c.category, c.dim, c.region, g, f), 13000101);
    EXPECT_STREQ(g, "keep");
    EXPECT_STREQ(f, "keep");
  }
  // A missing type inserts nothing and is only an alert.
  EXPECT_EQ(DbCreateLbcSelectDatatype(999, 1, 0, 1, "A", "B"), 0);
  EXPECT_EQ(DbIsAbortPending(), 0);
}

TEST_F(LbcDbTest, SyncFlagAndTypeCount) {
  EXPECT_EQ(DbSetSyncFlag(7), 0);
  int flag = 0;
  EXPECT_EQ(DbGetSyncFlag(&flag), 0);
  EXPECT_EQ(flag, 7);
  int count = -1;
  EXPECT_EQ(DbCountLbcTypes(&count), 0);
  EXPECT_EQ(count, 3);
}

std::vector<int> varIds(int type) {
  std::vector<int> ids;
  KdbIter<LbcVariable> it;
  EXPECT_TRUE(LbcVariable::getAll(it).isOk());
  InstanceHandle h;
  while (it.next(h).isOk()) {
    KdbRef<LbcVariable> v(h);
    if (v->lbcType()->id() == type && v->lbcCategory() == 1) ids.push_back(v->variableId());
  }
  return ids;
}

TEST_F(LbcDbTest, NodalVariablesNumberedAndTargetRowReplaced) {
  KdbRef<LbcType> type;
  ASSERT_TRUE(LbcType::lookup(type, lbctest::kTypeForce).isOk());
  type->set_graphSymbol(6);
  type->set_nullVectorFlag(1);
  EXPECT_EQ(DbCreateNodalLbcVarDefn(lbctest::kTypeForce, "Translations"), 0);
  KdbRef<LbcVariable> v;
  ASSERT_TRUE(LbcVariable::lookup(v, type, std::int16_t{1}, std::int32_t{0}, std::int16_t{1}).isOk());
  EXPECT_STREQ(v->databoxLabel().c_str(), "Translations");
  EXPECT_EQ(v->databoxDisplayOrder(), 1);
  EXPECT_EQ(v->displayType().get(0), 6);
  KdbRef<ValidLbcTargetElem> target;
  ASSERT_TRUE(ValidLbcTargetElem::lookup(target, type, std::int16_t{1}).isOk());
  ASSERT_EQ(target->validTargetElement().getCount(), 1);
  EXPECT_EQ(target->validTargetElement().get(0), 1);

  // An element variable of category 1 also takes an id; the next nodal one gets 3.
  KdbRef<LbcVariable> elem;
  ASSERT_TRUE(LbcVariable::insert(elem, type, std::int16_t{1}, std::int32_t{2}, std::int16_t{2}).isOk());
  // The select data type row exists now: the second call stops there.
  EXPECT_EQ(DbCreateNodalLbcVarDefn(lbctest::kTypeForce, "Rotations"), 13000004);
  auto ids = varIds(lbctest::kTypeForce);
  EXPECT_NE(std::find(ids.begin(), ids.end(), 3), ids.end());
  EXPECT_EQ(elem->displayType().get(0), 0) << "element variables keep their display";
}

TEST_F(LbcDbTest, MissingTypeWritesNothing) {
  EXPECT_EQ(DbCreateNodalLbcVarDefn(4242, "x"), 13000101);
  EXPECT_EQ(LbcVariable::getCount(), 0);
}

TEST_F(LbcDbTest, AnalysisCodeCategoriesFollowRule) {
  struct Case {
    std::vector<std::vector<int>> before, after;
  } cases[] = {
      {{{2, 0, 0}, {3, 0, 0}}, {{2, 1, 0}, {3, 1, 0}}},
      {{{1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}},
      {{{2, 0, 0}, {1, 0, 0}}, {{2, 1, 0}, {1, 0, 0}}},
      {{{2, 3, 4}, {0, 0, 0}}, {{2, 3, 4}, {1, 0, 0}}},
  };
  int typeId = 500;
  for (const auto& c : cases) {
    addType(typeId, ("T" + std::to_string(typeId)).c_str(), {1});
    KdbRef<LbcType> type;
    ASSERT_TRUE(LbcType::lookup(type, typeId).isOk());
    std::vector<KdbRef<ValidAnalCode>> rows;
    int code = 20;  // analysis codes 20 then 32 give the key order
    for (const auto& slots : c.before) {
      KdbRef<AnalysisCode> ac;
      ASSERT_TRUE(AnalysisCode::lookup(ac, code).isOk());
      KdbRef<ValidAnalCode> row;
      ASSERT_TRUE(ValidAnalCode::insert(row, type, ac).isOk());
      for (int i = 0; i < 3; ++i) row->lbcCategoryArray().set(i, slots[static_cast<size_t>(i)]);
      rows.push_back(row);
      code = 32;
    }
    EXPECT_EQ(DbCreateNodalLbcVarDefn(typeId, "v"), 0);
    for (size_t r = 0; r < rows.size(); ++r)
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows[r]->lbcCategoryArray().get(i), c.after[r][static_cast<size_t>(i)]) << typeId << " row " << r;
    ++typeId;
  }
}

}  // namespace
