// LBC type tables and nodal variable definitions.
#include <cstring>
#include <vector>

#include "db/fa/lbc/lbcvardefn.h"
#include "db/fa/lbc/lbctype.h"
#include <string>
#include "tests/db/fa/lbc/lbctest.h"

namespace {

using lbctest::LbcDbTest;

// The tests here write type rows either through the Db calls or straight through the entity
// classes and read them back, so that stored values are checked apart from the call that made
// them. A status of 0 is success, 13000004 answers a row that exists already, and 13000101 a row
// that is not found. A select data type row is keyed by type, category, dimensionality and region
// together.
TEST_F(LbcDbTest, SelectDatatypeStoredReadAndUnique) {
  EXPECT_EQ(DbCreateLbcSelectDatatype(lbctest::kTypeForce, 1, 0, 1, "GEO_NODAL", "FEM_NODAL"), 0);
  char geo[64] = "x", fem[64] = "y";
  EXPECT_EQ(DbGetLbcSelectDatatype(lbctest::kTypeForce, 1, 0, 1, geo, fem), 0);
  EXPECT_STREQ(geo, "GEO_NODAL");
  EXPECT_STREQ(fem, "FEM_NODAL");
  EXPECT_EQ(DbCreateLbcSelectDatatype(lbctest::kTypeForce, 1, 0, 1, "A", "B"), 13000004);

  // Each miss changes one part of the stored key (1, 0, 1) and keeps the others, so each part is
  // shown to take part in the lookup.
  struct Case {
    int category, dim, region;
  } misses[] = {{2, 0, 1}, {1, 1, 1}, {1, 0, 2}};
  for (const auto& c : misses) {
    // The buffers are filled beforehand because a failed read must leave the caller's text as it
    // was.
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
  // The three types are the ones the fixture's SetUp adds; a type added there changes this number.
  EXPECT_EQ(count, 3);
}

// Scans the whole variable table and keeps the ids of category 1 for one type, whatever their
// dimensionality. The ids come in table order and are not sorted, so the caller searches the
// result instead of comparing it as a list.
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
  // The symbol has to be set before the definition call, which carries it into display slot 0 of
  // the new variable; the test expects the 6 there.
  type->set_graphSymbol(6);
  type->set_nullVectorFlag(1);
  EXPECT_EQ(DbCreateNodalLbcVarDefn(lbctest::kTypeForce, "Translations"), 0);
  KdbRef<LbcVariable> v;
  // The key reads type, category 1, dimensionality 0 for nodal, variable id 1, the first number
  // given.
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
  // The failing call had already added its variable: id 1 is the first nodal one, 2 the element
  // one, 3 "Rotations". An error status therefore does not mean that nothing was written.
  auto ids = varIds(lbctest::kTypeForce);
  EXPECT_NE(std::find(ids.begin(), ids.end(), 3), ids.end());
  EXPECT_EQ(elem->displayType().get(0), 0) << "element variables keep their display";
}

TEST_F(LbcDbTest, MissingTypeWritesNothing) {
  EXPECT_EQ(DbCreateNodalLbcVarDefn(4242, "x"), 13000101);
  EXPECT_EQ(LbcVariable::getCount(), 0);
}

// The rows of a type are visited in key order, and category 1 goes into the first zero slot of
// each until a row that already holds 1 is met. {2,0,0},{1,0,0} thus becomes {2,1,0},{1,0,0},
// while {1,0,0},{2,0,0} stays as it is. A row with three used slots, such as {2,3,4}, is left
// alone and the next row still gets its 1.
TEST_F(LbcDbTest, AnalysisCodeCategoriesFollowRule) {
  struct Case {
    std::vector<std::vector<int>> before, after;
  } cases[] = {
      {{{2, 0, 0}, {3, 0, 0}}, {{2, 1, 0}, {3, 1, 0}}},
      {{{1, 0, 0}, {2, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}},
      {{{2, 0, 0}, {1, 0, 0}}, {{2, 1, 0}, {1, 0, 0}}},
      {{{2, 3, 4}, {0, 0, 0}}, {{2, 3, 4}, {1, 0, 0}}},
  };
  // Each case has its own type id, since a second nodal definition for the same type would end
  // with 13000004 on its select data type row.
  int typeId = 500;
  for (const auto& c : cases) {
    addType(typeId, ("T" + std::to_string(typeId)).c_str(), {1});
    KdbRef<LbcType> type;
    ASSERT_TRUE(LbcType::lookup(type, typeId).isOk());
    std::vector<KdbRef<ValidAnalCode>> rows;
    int code = 20;  // analysis codes 20 then 32 give the key order
    for (const auto& slots : c.before) {
      KdbRef<AnalysisCode> ac;
      // Codes 20 and 32 are looked up, not inserted, so the base fixture has to supply them.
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

namespace {

using lbctest::LbcDbTest;

// Joins the two keywords for region 1 into one string, or gives "missing" on a non-zero status, so
// a case table can compare a single value and a failure shows both keywords.
std::string selectPair(int type, int category, int dim) {
  char geo[64] = "", fem[64] = "";
  if (DbGetLbcSelectDatatype(type, category, dim, 1, geo, fem) != 0) return "missing";
  return std::string(geo) + "/" + fem;
}

// Folds the outcomes into one int: -1 when the type or its target row is absent, -2 when the row
// does not hold exactly one value, otherwise that value.
int targetValue(int typeId, int category) {
  KdbRef<LbcType> type;
  KdbRef<ValidLbcTargetElem> target;
  if (!LbcType::lookup(type, typeId).isOk() ||
      !ValidLbcTargetElem::lookup(target, type, static_cast<std::int16_t>(category)).isOk())
    return -1;
  return target->validTargetElement().getCount() == 1 ? target->validTargetElement().get(0) : -2;
}

TEST_F(LbcDbTest, ElementVariablesTakeKeywordsIdsAndTargetSum) {
  addType(600, "Form0", {1});
  addType(601, "Form1", {1});
  KdbRef<LbcType> form1;
  ASSERT_TRUE(LbcType::lookup(form1, 601).isOk());
  // Form 1 changes the expected keywords for dimensionalities 2 and 3 to the boundary ones;
  // dimensionality 1 gives the beam pair under both forms.
  form1->set_lbcform(1);
  form1->set_nullVectorFlag(1);

  struct Case {
    int type, dim;
    const char* pair;
    // The target is a running sum in one row per type and category, so the order of the cases
    // matters: dimensionality 2 gives 8, 3 adds 16 for 24, and 1 adds 4 for 28. The variable id
    // starts at 1 again for each dimensionality.
    int variableId, target;
  } cases[] = {
      {600, 2, "GEO_SHELL/ELEM2D", 1, 8},
      {600, 3, "GEO_SOLID/ELEM3D", 1, 24},
      {600, 1, "GEO_BEAM/BEAMELEM", 1, 28},
      {601, 2, "GEO_SHELL_BNDRY/FEM_SHELL_BNDRY", 1, 8},
      {601, 3, "GEO_SOLID_BNDRY/FEM_SOLID_BNDRY", 1, 24},
      {601, 1, "GEO_BEAM/BEAMELEM", 1, 28},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DbCreateElemLbcVarDefn(c.type, 2, c.dim, "Pressure"), 0) << c.type << "/" << c.dim;
    EXPECT_EQ(selectPair(c.type, 2, c.dim), c.pair);
    KdbRef<LbcType> type;
    ASSERT_TRUE(LbcType::lookup(type, c.type).isOk());
    KdbRef<LbcVariable> v;
    ASSERT_TRUE(LbcVariable::lookup(v, type, std::int16_t{2}, std::int32_t{c.dim}, std::int16_t{1}).isOk());
    EXPECT_EQ(v->variableId(), c.variableId);
    EXPECT_EQ(v->nullVectorFlag(), 0) << "the element form leaves the flag at its default";
    EXPECT_EQ(targetValue(c.type, 2), c.target) << c.type << "/" << c.dim;
  }
}

// The target sum counts a dimensionality once, so a second variable of dimensionality 2 must leave
// it at 8 and not raise it to 16.
TEST_F(LbcDbTest, SecondVariableOfADimensionalityAddsNothingToTarget) {
  addType(610, "Twice", {1});
  KdbRef<LbcType> type;
  ASSERT_TRUE(LbcType::lookup(type, 610).isOk());
  type->set_graphSymbol(6);
  // A nodal variable of category 2 takes part in the scan and adds nothing;
  // it keeps its display when element variables are added.
  KdbRef<LbcVariable> nodal;
  ASSERT_TRUE(LbcVariable::insert(nodal, type, std::int16_t{2}, std::int32_t{0}, std::int16_t{1}).isOk());
  ASSERT_EQ(DbCreateElemLbcVarDefn(610, 2, 2, "a"), 0);
  EXPECT_EQ(targetValue(610, 2), 8);
  // The select data type row exists now: the second call ends at step 7 and
  // leaves the target row as it was.
  EXPECT_EQ(DbCreateElemLbcVarDefn(610, 2, 2, "b"), 13000004);
  KdbRef<LbcVariable> second;
  ASSERT_TRUE(LbcVariable::lookup(second, type, std::int16_t{2}, std::int32_t{2}, std::int16_t{2}).isOk());
  // The second variable is stored although its call returned 13000004. Its display is 1 and not
  // the type's graph symbol 6, unlike a nodal definition, which takes the symbol.
  EXPECT_EQ(second->displayType().get(0), 1);
  EXPECT_EQ(nodal->displayType().get(0), 0);
  EXPECT_EQ(targetValue(610, 2), 8);
  EXPECT_EQ(DbCreateElemLbcVarDefn(4242, 2, 2, "x"), 13000101);
}

}  // namespace
