// Replacing material property values, with and without composite updates.
#include <cstring>
#include <vector>

#include "db/fa/mp/dbmaterial.h"
#include "tests/db/pref/dbmodeltest.h"
#include "utilities/memory/mem.h"

namespace {

// SetUp adds the linearity, directionality and field rows before any material exists. The tests
// then change values through the modify calls and compare the whole stored list through rows(), so
// a row that was lost or added by mistake shows up as well.
class MatPropModifyTest : public dbmodeltest::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    KdbRef<MaterialLinearity> l;
    ASSERT_TRUE(MaterialLinearity::insert(l, std::int16_t{1}).isOk());
    KdbRef<MaterialDirectionality> d;
    ASSERT_TRUE(MaterialDirectionality::insert(d, std::int16_t{1}).isOk());
    KdbRef<Field> f;
    // Field 7 is the one field that exists here, so a value may refer to 7 but not to 99.
    ASSERT_TRUE(Field::insert(f, 7).isOk());
    ASSERT_TRUE(f->set_name("field7").isOk());
    ASSERT_TRUE(f.update().isOk());
  }
  void TearDown() override {
    // The hooks are global. Clearing them keeps the composite hooks of one test from running in
    // the next.
    DbMaterialSetCompositeHooks(nullptr, nullptr);
    ModelDbTest::TearDown();
  }
  // The tests pass category 1 for plain materials and 6 for composites.
  int material(const char* name, int category) {
    int id = 0;
    EXPECT_EQ(DbFCreateMaterial(name, "", category, 1, 1, 1, &id), 0);
    return id;
  }
  struct Row {
    int prop, field;
    float value;
    // Exact float comparison works because the tests store small whole numbers.
    bool operator==(const Row& o) const { return prop == o.prop && field == o.field && value == o.value; }
  };
  // The count sizes the arrays for the second call. When there are no values n stays 0, the fetch
  // is skipped and the list is empty. The expected lists in the tests are in ascending property
  // order.
  static std::vector<Row> rows(int materialId) {
    int n = 0;
    DbGetMaterialPropValueCount(materialId, &n);
    std::vector<int> props(n), fields(n);
    std::vector<float> values(n);
    if (n > 0) {
      EXPECT_EQ(DbGetMaterialPropValue(materialId, props.data(), fields.data(), values.data()), 0);
    }
    std::vector<Row> out;
    // Field ids below 1 all mean that there is no field, so they are folded to 0 for the
    // comparison.
    for (int i = 0; i < n; ++i) out.push_back({props[i], fields[i] < 1 ? 0 : fields[i], values[i]});
    return out;
  }
};

// Property 2 exists and is overwritten, 5 is new and is inserted, and 1 is not in the list and
// stays as it was.
TEST_F(MatPropModifyTest, UpdatesAndInserts) {
  const int m = material("steel", 1);
  const int p0[2] = {1, 2}, f0[2] = {0, 0};
  const float v0[2] = {1.0f, 2.0f};
  ASSERT_EQ(DbCreateMaterialPropValue(m, p0, f0, v0, 2), 0);
  const int p[2] = {2, 5}, f[2] = {7, 0};
  const float v[2] = {20.0f, 50.0f};
  ASSERT_EQ(DbModifyMaterialPropValue(m, p, f, v, 2), 0);
  EXPECT_EQ(rows(m), (std::vector<Row>{{1, 0, 1.0f}, {2, 7, 20.0f}, {5, 0, 50.0f}}));
  // Clearing the field of a value.
  const int clear = 0;
  const float v2 = 21.0f;
  // Field id 0 removes the earlier reference to field 7; it does not mean that the old field is
  // kept.
  ASSERT_EQ(DbModifyMaterialPropValue(m, &p[0], &clear, &v2, 1), 0);
  EXPECT_EQ(rows(m)[1], (Row{2, 0, 21.0f}));
}

// Rows are written in order. Property 1 is stored, property 2 names the absent field 99 and ends
// the call with status 100, and property 3 is not reached. The row already written stays.
TEST_F(MatPropModifyTest, MissingFieldStopsAtItsRow) {
  const int m = material("steel", 1);
  const int p[3] = {1, 2, 3}, f[3] = {0, 99, 0};
  const float v[3] = {1.0f, 2.0f, 3.0f};
  dbtest::MessageCapture capture;
  int flag = -1;
  EXPECT_EQ(DbModifyMaterialPropValues(m, p, f, v, 3, &flag, 0, nullptr), 100);
  EXPECT_EQ(capture.count("DbAlert insert matl_prop_value"), 1);
  EXPECT_EQ(rows(m), (std::vector<Row>{{1, 0, 1.0f}}));
  // A missing material is a warning status too, and writes nothing.
  EXPECT_EQ(DbModifyMaterialPropValues(404, p, f, v, 1, &flag, 0, nullptr), 100);
}

// For a composite, property 2 is absent from the new list and is dropped, while 120 is absent too
// and survives.
TEST_F(MatPropModifyTest, CompositeDropsOldDerivedIds) {
  const int c = material("ply", 6);
  const int p0[4] = {1, 2, 3, 120}, f0[4] = {};
  const float v0[4] = {1, 2, 3, 120};
  ASSERT_EQ(DbCreateMaterialPropValue(c, p0, f0, v0, 4), 0);
  const int p[2] = {1, 3}, f[2] = {};
  const float v[2] = {10, 30};
  int flag = 0;
  ASSERT_EQ(DbModifyMaterialPropValues(c, p, f, v, 2, &flag, 0, nullptr), 0);
  EXPECT_EQ(rows(c), (std::vector<Row>{{1, 0, 10}, {3, 0, 30}, {120, 0, 120}}));
}

// Composite hooks: one composite (material 2) built from material 1.
std::vector<int>& matPropModifyUpdates() {
  // The hooks are plain functions without a context argument, so the calls are recorded in a
  // static list. It outlives a test and must be cleared before use.
  static std::vector<int> calls;
  return calls;
}

// Hands the caller a list of one record together with its separately allocated constituent array.
// Neither this hook nor the test frees them.
int matPropModifyBuild(int* count, DbCompositeRecord** list) {
  auto* l = static_cast<DbCompositeRecord*>(MEM_ALLOC(30, sizeof(DbCompositeRecord)));
  l->materialId = 2;
  l->compositeType = 2;
  l->constituentCount = 1;
  l->constituents = static_cast<int*>(MEM_ALLOC(30, sizeof(int)));
  l->constituents[0] = 1;
  *count = 1;
  *list = l;
  return 0;
}

// Runs for the changed material and writes to the composite from inside that change. Passing on
// depth, count and list marks the inner call as nested.
int matPropModifyUpdate(int materialId, int count, DbCompositeRecord* list, int* depth) {
  matPropModifyUpdates().push_back(materialId);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(list[0].materialId, 2);
  EXPECT_EQ(*depth, 0);
  // The nested update of the composite does not start another round.
  const int prop = 1, field = 0;
  const float value = 99.0f;
  return DbModifyMaterialPropValues(2, &prop, &field, &value, 1, depth, count, list);
}

TEST_F(MatPropModifyTest, CompositesAreUpdatedOncePerChange) {
  const int base = material("fibre", 1);
  const int comp = material("mix", 6);
  // The hooks use the ids 1 and 2 directly, so the materials must get exactly these.
  ASSERT_EQ(base, 1);
  ASSERT_EQ(comp, 2);
  matPropModifyUpdates().clear();
  DbMaterialSetCompositeHooks(&matPropModifyBuild, &matPropModifyUpdate);
  const int prop = 4, field = 0;
  const float value = 4.0f;
  ASSERT_EQ(DbModifyMaterialPropValue(base, &prop, &field, &value, 1), 0);
  // One entry means that the nested write to material 2 did not call the hook again. Otherwise a
  // second entry would follow.
  EXPECT_EQ(matPropModifyUpdates(), std::vector<int>{1});
  // The composite holds just the value written by the hook; property 4 of the base is not copied
  // to it.
  EXPECT_EQ(rows(comp), (std::vector<Row>{{1, 0, 99.0f}}));
}

}  // namespace
