// Creating LBC type definitions.
#include <cstdint>
#include <cstring>
#include <vector>

#include "db/fa/lbc/lbcdefn.h"
#include "db/fa/lbc/lbctypecreate.h"
#include "db/util/dbstatus.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

using lbctest::LbcDbTest;

// Returns the three category slots followed by the target element display, four numbers in all.
// The result is empty when the type, the code or the row joining them is missing, which lets a
// case table expect {} where nothing was created.
std::vector<int> categoriesOf(int typeId, int codeId) {
  KdbRef<LbcType> type;
  KdbRef<AnalysisCode> code;
  KdbRef<ValidAnalCode> row;
  if (!LbcType::lookup(type, typeId).isOk() || !AnalysisCode::lookup(code, codeId).isOk() ||
      !ValidAnalCode::lookup(row, type, code).isOk())
    return {};
  std::vector<int> out;
  for (int i = 0; i < 3; ++i) out.push_back(row->lbcCategoryArray().get(i));
  out.push_back(row->targetElemDisplay());
  return out;
}

// Inserts a bare variable row without going through the definition calls, so no target or select
// data type row comes with it. A failed ASSERT leaves only this helper, and the calling test
// carries on.
void variable(int typeId, int category, int dim, int id) {
  KdbRef<LbcType> type;
  ASSERT_TRUE(LbcType::lookup(type, typeId).isOk());
  KdbRef<LbcVariable> v;
  ASSERT_TRUE(LbcVariable::insert(v, type, static_cast<std::int16_t>(category), static_cast<std::int32_t>(dim),
                                  static_cast<std::int16_t>(id))
                  .isOk());
}

TEST_F(LbcDbTest, DefinitionCreatedAndReadBackInCreatorsOrder) {
  ASSERT_EQ(DbCreateLbcDefn("Temperature", "Nodal", 2, 0, 1, 1, 0, 0, 5, 6, 1, 0, "in", "region", 3, 1, 1, 0, 300), 0);
  char name[32], option[32], in[32], region[32];
  int v[16];
  ASSERT_EQ(DbGetLbcDefn(300, name, option, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], in,
                         region, &v[10], &v[11], &v[12], &v[13]),
            0);
  EXPECT_STREQ(name, "Temperature");
  EXPECT_STREQ(option, "Nodal");
  EXPECT_STREQ(in, "in");
  EXPECT_STREQ(region, "region");
  // The fourteen integers come back in the order they were passed, with the two form names between
  // the tenth and the eleventh. The last two slots of v are not used.
  EXPECT_EQ(std::vector<int>(v, v + 14), (std::vector<int>{2, 0, 1, 1, 0, 0, 5, 6, 1, 0, 3, 1, 1, 0}));
  // The type id alone decides the clash: the name is different, but 300 is taken.
  EXPECT_EQ(DbCreateLbcDefn("Other", "", 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, "", "", 1, 1, 0, 0, 300), 13000004);
}

TEST_F(LbcDbTest, TypeDefinitionValidUnderItsCodes) {
  const int codes[2] = {20, 32};
  ASSERT_EQ(DbCreateLbcTypeDefn("Heat", 1, 0, 0, 0, 4, 1, 1, 2, codes, 7, 8, 9, 310), 0);
  // The new type has no variables, so its category slots are zero under both codes.
  for (int code : codes) EXPECT_EQ(categoriesOf(310, code), (std::vector<int>{0, 0, 0, 1}));
  int cls = 0, graph = 0, count = -1, ids[4], anchor = 0, eq = -1;
  ASSERT_EQ(DbFGetLbcTypeDefnById(310, nullptr, &cls, nullptr, nullptr, nullptr, &graph, nullptr, nullptr, &count, ids,
                                  nullptr, nullptr, &anchor),
            0);
  EXPECT_EQ(graph, 4);
  EXPECT_EQ(anchor, 9);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(DbGetLbcDefnIntAttribs(310, 14, &eq), 0);
  EXPECT_EQ(eq, 1);
  // With a code count of 0 the code list may be null, and no link is made: the two rows counted
  // next are those of type 310.
  ASSERT_EQ(DbCreateLbcTypeDefn("Alone", 1, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, 0, 0, 311), 0);
  EXPECT_EQ(ValidAnalCode::getCount(), 2);
}

// The category slots are filled from the type's own variables, each category once and in ascending
// order. Type 320 has category 2 under two dimensionalities and gives {1, 2, 0}; type 321, entered
// as 4, 3, 2, 1, gives {1, 2, 3}, and 4 finds no slot. Type 322 has no variables and gives zeros.
TEST_F(LbcDbTest, TypeForCodeTakesSmallestThreeCategories) {
  addType(320, "Mixed", {1});
  variable(320, 2, 0, 1);
  variable(320, 1, 0, 1);
  variable(320, 2, 2, 1);
  addType(321, "Four", {1});
  for (int c : {4, 3, 2, 1}) variable(321, c, 0, 1);
  addType(322, "Bare", {1});

  // The cases depend on their order: the fourth repeats the first to meet its row, which has to
  // stay unchanged. An unknown code and an unknown type have different statuses, and neither
  // leaves a row.
  struct Case {
    int code, type, status;
    std::vector<int> row;
  } cases[] = {
      {20, 320, 0, {1, 2, 0, 1}},        {20, 321, 0, {1, 2, 3, 1}}, {20, 322, 0, {0, 0, 0, 1}},
      {20, 320, 13000004, {1, 2, 0, 1}}, {99, 320, 13000090, {}},    {32, 4242, 13000174, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DbAddLbcTypeForAC(c.code, c.type), c.status) << c.code << "/" << c.type;
    EXPECT_EQ(categoriesOf(c.type, c.code), c.row) << c.code << "/" << c.type;
  }
  EXPECT_EQ(DbAddLbcClassAndTypeForAC(32, 320, 5, "in", "region"), 0);
  // The categories are derived as before, but the display is the 5 passed in, not the 1 that
  // DbAddLbcTypeForAC stores.
  EXPECT_EQ(categoriesOf(320, 32), (std::vector<int>{1, 2, 0, 5}));
  EXPECT_EQ(DbAddLbcClassAndTypeForAC(32, 320, 5, "in", "region"), 13000004);

  const int two[1] = {2};
  // Here the categories come from the caller: type 322 has no variables, yet its row holds the 2
  // it was given.
  EXPECT_EQ(DbAddLbcDefnForAC(32, 322, 1, two), 0);
  EXPECT_EQ(categoriesOf(322, 32), (std::vector<int>{2, 0, 0, 1}));
}

TEST_F(LbcDbTest, VariableGivenWholeAndRelabelled) {
  // The numbers run from 1 to 13 without a repeat, so a swapped array or a shifted slot shows up
  // in the reads below. The connect labels have four slots, the other arrays three.
  const int graph[3] = {1, 2, 3}, connect[4] = {4, 5, 6, 7}, anchor[3] = {8, 9, 10}, display[3] = {11, 12, 13};
  EXPECT_EQ(
      DbCreateLbcVarDefn(lbctest::kTypeForce, 2, 3, "Flux", 5, 9, 2, 1, 1, 0, graph, connect, anchor, 1, display, 0),
      0);
  KdbRef<LbcType> type;
  ASSERT_TRUE(LbcType::lookup(type, lbctest::kTypeForce).isOk());
  KdbRef<LbcVariable> v;
  ASSERT_TRUE(LbcVariable::lookup(v, type, std::int16_t{2}, std::int32_t{3}, std::int16_t{5}).isOk());
  EXPECT_EQ(v->databoxDisplayOrder(), 9);
  EXPECT_EQ(v->connectLabel().get(3), 7);
  EXPECT_EQ(v->displayType().get(2), 13);
  EXPECT_EQ(v->anchorStyleArray().get(1), 9);
  EXPECT_EQ(ValidLbcTargetElem::getCount(), 0) << "nothing is derived";

  EXPECT_EQ(DbModifyLbcVarDefnLabel(lbctest::kTypeForce, 2, 3, 5, "Heat Flux"), 0);
  // The reference was taken before the change and still shows the new label, so it reads the
  // stored row and not a copy made at lookup.
  EXPECT_STREQ(v->databoxLabel().c_str(), "Heat Flux");
  EXPECT_EQ(DbModifyLbcVarDefnLabel(lbctest::kTypeForce, 2, 3, 6, "x"), 13000174);
  EXPECT_EQ(DbModifyLbcVarDefnLabel(4242, 2, 3, 5, "x"), 13000174);
}

}  // namespace
