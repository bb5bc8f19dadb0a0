// LBC variable definition queries.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lbc/lbcvarquery.h"
#include "db/util/dbstatus.h"
#include "tests/db/fa/lbc/lbctest.h"

namespace {

using lbctest::LbcDbTest;

// Fills type 7 with seven variables and queries them by display order, by key, by label, by
// stepwise walks and as distinct values. The layout is chosen so that results differ when a query
// sorts, filters or removes duplicates wrongly: two nodal variables share a category and
// dimensionality, and the category 3 variables have display orders that disagree with their ids.
// Expected lists in the tests follow from this layout, so a variable added in SetUp changes
// several of them.
class LbcVarQueryTest : public LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    // Type 7: category 1 dims 0, 0, 2, 3; category 3 dim 2 (three variables
    // with display orders 30, 10, 20).
    var(1, 0, 1, "Force", 1);
    var(1, 0, 2, "Moment", 2);
    var(1, 2, 1, "Shell", 1);
    var(1, 3, 1, "Solid", 1);
    var(3, 2, 1, "A", 30);
    var(3, 2, 2, "B", 10);
    var(3, 2, 3, "C", 20);
  }
  // Several fields are derived from the display order, so one number identifies the row: "B" with
  // order 10 gets databox type 11 and graph symbol 10 in slot 1.
  static void var(int category, int dim, int id, const char* label, int order) {
    KdbRef<LbcType> type;
    ASSERT_TRUE(LbcType::lookup(type, lbctest::kTypeForce).isOk());
    KdbRef<LbcVariable> v;
    ASSERT_TRUE(LbcVariable::insert(v, type, static_cast<std::int16_t>(category), static_cast<std::int32_t>(dim),
                                    static_cast<std::int16_t>(id))
                    .isOk());
    v->set_databoxLabel(label);
    v->set_databoxDisplayOrder(order);
    v->set_databoxType(order + 1);
    v->graphSymbolArray().set(1, order);
  }
};

TEST_F(LbcVarQueryTest, ValidIdsInDisplayOrderWithinCapacity) {
  // The count goes in as the capacity and comes out as the number of ids written. Orders 30, 10,
  // 20 for ids 1, 2, 3 give 2, 3, 1; with room for two, the first two of that order are returned
  // along with 13000093. No matching variable is a success with count 0.
  struct Case {
    int type, category, dim, capacity, status, count;
    std::vector<int> ids;
  } cases[] = {
      {lbctest::kTypeForce, 3, 2, 3, 0, 3, {2, 3, 1}},
      {lbctest::kTypeForce, 3, 2, 2, 13000093, 2, {2, 3}},
      {lbctest::kTypeForce, 2, 2, 4, 0, 0, {}},
      {4242, 3, 2, 4, 0, 0, {}},
  };
  for (const Case& c : cases) {
    int count = c.capacity;
    std::vector<int> ids(static_cast<size_t>(c.capacity), -1);
    EXPECT_EQ(DbFGetValidLbcVarIds(c.type, c.category, c.dim, &count, ids.data()), c.status);
    EXPECT_EQ(count, c.count);
    ids.resize(c.ids.size());
    EXPECT_EQ(ids, c.ids);
  }
}

TEST_F(LbcVarQueryTest, SingleDefinitionsByKeyAndLabel) {
  int type = -1, graph[3] = {-1, -1, -1};
  EXPECT_EQ(DbGetLbcVarDisplayDefn(lbctest::kTypeForce, 3, 2, 2, &type, nullptr, nullptr, nullptr, graph, nullptr,
                                   nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(type, 11);
  EXPECT_EQ(graph[1], 10);
  type = -1;
  // A missing variable returns 0 here and leaves the outputs alone; only DbLastSqlCode, set to
  // 100, tells the caller. DbGetLbcDataFormDefn reports the same kind of miss as 13000101.
  EXPECT_EQ(DbGetLbcVarDisplayDefn(lbctest::kTypeForce, 3, 2, 9, &type, nullptr, nullptr, nullptr, graph, nullptr,
                                   nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(type, -1);
  EXPECT_EQ(DbLastSqlCode, 100);

  char label[32] = "keep";
  int order = -1;
  EXPECT_EQ(DbGetLbcDataFormDefn(lbctest::kTypeForce, 1, 0, 2, label, &order, nullptr, nullptr, nullptr), 0);
  EXPECT_STREQ(label, "Moment");
  EXPECT_EQ(order, 2);
  std::strcpy(label, "keep");
  EXPECT_EQ(DbGetLbcDataFormDefn(lbctest::kTypeForce, 1, 0, 9, label, &order, nullptr, nullptr, nullptr), 13000101);
  EXPECT_STREQ(label, "keep");

  struct Case {
    const char* label;
    // Labels match by exact case: "moment" does not find "Moment", and the id keeps its preset -1.
    int status, id;
  } cases[] = {{"Moment", 0, 2}, {"Force", 0, 1}, {"moment", 13000101, -1}};
  for (const Case& c : cases) {
    int id = -1;
    EXPECT_EQ(DbFGetLbcVarDefn(lbctest::kTypeForce, 1, 0, c.label, &id), c.status) << c.label;
    EXPECT_EQ(id, c.id) << c.label;
  }
}

// A walk has to be opened by its GetAll call, and stepping without one gives 13000085. The step
// past the last row gives 13000117 and also closes the walk, so one more step gives 13000085
// again.
TEST_F(LbcVarQueryTest, WalksOverVariables) {
  int id = 0;
  char label[32];
  EXPECT_EQ(DbGetNextNodeLbcVarDefn(&id, label), 13000085);
  EXPECT_EQ(DbGetAllNodeLbcVarDefns(lbctest::kTypeForce), 0);
  std::vector<std::string> labels;
  int st;
  while ((st = DbGetNextNodeLbcVarDefn(&id, label)) == 0) labels.push_back(label);
  EXPECT_EQ(st, 13000117);
  // The node walk goes by category 1 and not by dimensionality: "Shell" and "Solid" have
  // dimensionalities 2 and 3 and are included, while the category 3 variables are not.
  EXPECT_EQ(labels, (std::vector<std::string>{"Force", "Moment", "Shell", "Solid"}));
  EXPECT_EQ(DbGetNextNodeLbcVarDefn(&id, label), 13000085);

  EXPECT_EQ(DbGetAllElemLbcVarDefns(lbctest::kTypeForce, 3, 2), 0);
  std::vector<int> ids;
  while (DbGetNextElemLbcVarDefn(&id, label) == 0) ids.push_back(id);
  // The element walk goes by variable id and ignores the display order, which would have given 2,
  // 3, 1.
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));

  EXPECT_EQ(DbGetAllLbcVarDefns(lbctest::kTypeForce), 0);
  std::vector<std::pair<int, int>> pairs;
  int cat = 0, dim = 0;
  while (DbGetNextLbcVarDefn(&cat, &dim) == 0) pairs.emplace_back(cat, dim);
  // One pair is returned for each variable, repeats included: (3, 2) comes three times, once for
  // each of "A", "B" and "C".
  EXPECT_EQ(pairs.size(), 7u);
  EXPECT_EQ(pairs.front(), std::make_pair(1, 0));
  EXPECT_EQ(pairs.back(), std::make_pair(3, 2));
  EXPECT_EQ(DbGetNextLbcVarDefn(&cat, &dim), 13000117);
}

TEST_F(LbcVarQueryTest, DistinctDimensionalitiesAndCategories) {
  // No count is returned, so presetting the array is the way to see where the values end. The two
  // nodal variables give a single 0.
  int dims[5] = {-1, -1, -1, -1, -1};
  EXPECT_EQ(DbFGetValidElDimByTypeCat(lbctest::kTypeForce, 1, dims), 0);
  EXPECT_EQ(std::vector<int>(dims, dims + 5), (std::vector<int>{0, 2, 3, -1, -1}));
  int cats[3] = {-1, -1, -1};
  EXPECT_EQ(DbFGetValidCatByType(lbctest::kTypeForce, cats), 0);
  EXPECT_EQ(std::vector<int>(cats, cats + 3), (std::vector<int>{1, 3, -1}));
  int none[3] = {-1, -1, -1};
  // An unknown type is no error: the status is 0 and the array stays as it was.
  EXPECT_EQ(DbFGetValidCatByType(4242, none), 0);
  EXPECT_EQ(none[0], -1);
}

TEST_F(LbcVarQueryTest, TargetCodesStoredOnce) {
  const int codes[3] = {4, 8, 16};
  EXPECT_EQ(DbCreateValLbcTarElem(lbctest::kTypeForce, 3, 3, codes), 0);
  const int other[1] = {1};
  // The second call returns 0 but neither replaces nor extends the row, which keeps 4, 8 and 16.
  // Success here does not mean that the codes passed in were stored.
  EXPECT_EQ(DbCreateValLbcTarElem(lbctest::kTypeForce, 3, 1, other), 0);
  KdbRef<LbcType> type;
  ASSERT_TRUE(LbcType::lookup(type, lbctest::kTypeForce).isOk());
  KdbRef<ValidLbcTargetElem> row;
  ASSERT_TRUE(ValidLbcTargetElem::lookup(row, type, std::int16_t{3}).isOk());
  ASSERT_EQ(row->validTargetElement().getCount(), 3);
  EXPECT_EQ(row->validTargetElement().get(2), 16);
}

}  // namespace
