// The by-reference entries of the general evaluator and the points of
// discrete fields with their values and positions.
#include <gtest/gtest.h>

#include <vector>

#include "fields/eval/cappfield.h"
#include "tests/fields/fieldtest_eval.h"

namespace {

class FldPointsTest : public fldtest::FldSession {};

TEST_F(FldPointsTest, GeneralEvaluatorEntriesMatchTheDriver) {
  Def d;
  d.ivar[0] = 1;  // X
  d.option = 2;
  const int id = table("lin", d, {0, 10}, {}, {}, {0, 100});
  const int dyn = table("dyn", d, {0, 1}, {}, {}, {0, 1, 10, 11}, DB_FIELD_VAR_TIME, {0, 10});
  const float points[] = {2, 0, 0, 7.5f, 0, 0, 12, 0, 0};
  const int n = 3, m = 3, k = 1;
  std::vector<float> viaEntry(3, -1), viaDriver;
  ASSERT_EQ(DbFGetFieldValuesF(&id, &n, &m, &k, points, viaEntry.data()), 0);
  ASSERT_EQ(eval(id, 3, 1, {2, 0, 0, 7.5f, 0, 0, 12, 0, 0}, &viaDriver), 0);
  EXPECT_EQ(viaEntry, viaDriver);
  const float expected[] = {20, 75, 120};
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(viaEntry[static_cast<size_t>(i)], expected[i]);
  // The dynamic entry passes its time: half way between the steps.
  const float half = 5.0f;
  const float x[] = {0.5f};
  const int one = 1;
  float v = -1;
  ASSERT_EQ(DbFGetFieldValuesDynF(&dyn, &one, &one, &one, x, &half, &v), 0);
  EXPECT_FLOAT_EQ(v, 5.5f);
  ASSERT_EQ(DbFGetFieldValuesF(&dyn, &one, &one, &one, x, &v), 0);
  EXPECT_FLOAT_EQ(v, 0.5f);
  // Points without their values are refused, not read.
  EXPECT_EQ(DbFGetFieldValuesF(&id, &n, &m, &k, nullptr, viaEntry.data()), FLD_STS_BAD_VARIABLES);
}

TEST_F(FldPointsTest, PointsOfDiscreteFields) {
  // Element 7 (nodes 1 2 5 4): an entry at its third node and one at the
  // element itself (its centre); element 9 is deleted afterwards.
  const int elems[] = {7, 7}, positions[] = {3, 0};
  const float values[] = {4.5f, -1.0f};
  int elemField = 0;
  ASSERT_EQ(DbFCreateFieldDFemElem(&elemField, "el", 0, 0, DB_FIELD_ENTITY_ELEMENT, 2, elems, nullptr, nullptr,
                                   positions, values),
            0);
  const int nodeField3 = nodeField("nd", {2, 6, 9}, {1, 2, 3});
  struct Case {
    int id, capacity, status, count;
    std::vector<float> values, xyz;
  };
  const Case cases[] = {
      {elemField, 5, 0, 2, {4.5f, -1.0f}, {2, 2, 0, 1, 1, 0}},
      {nodeField3, 3, 0, 3, {1, 2, 3}, {2, 0, 0, 4, 2, 0, 4, 4, 0}},
      {nodeField3, 2, 0, 2, {1, 2}, {2, 0, 0, 4, 2, 0}},
      {nodeField3, 0, 0, 0, {}, {}},
      {plainField("fn"), 4, FLD_STS_BAD_DEFINITION, 0, {}, {}},
      {9999, 4, DB_STS_FIELD_NOT_FOUND, 0, {}, {}},
  };
  for (const Case& c : cases) {
    cAppField record;
    int count = -1;
    std::vector<float> v(6, -7), xyz(18, -7);
    EXPECT_EQ(FldEvalPointsC(c.id, c.capacity, &count, &record, v.data(), xyz.data()), c.status) << c.id;
    EXPECT_EQ(count, c.count) << c.id;
    EXPECT_EQ(record.getId(), c.id);
    v.resize(c.values.size());
    xyz.resize(c.xyz.size());
    EXPECT_EQ(v, c.values) << c.id;
    EXPECT_EQ(xyz, c.xyz) << c.id;
  }
}

}  // namespace
