// Field values at element nodes, chosen nodes and centres of element lists.
#include "elementprops/EpFieldsAtElems.h"

#include <gtest/gtest.h>

#include <vector>

#include "db/fa/field/dbfieldeval.h"
#include "tests/db/fa/field/fieldtest.h"

namespace {

// QUAD4 element 7 on grid nodes 1 2 5 4; node k carries 10 k.
class EpFieldsAtElemsTest : public fieldtest::FieldSession {
 protected:
  // The base fixture is set up first, because nodeField() stores the field in its session.
  void SetUp() override {
    FieldSession::SetUp();
    field_ = nodeField("n", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 20, 30, 40, 50, 60, 70, 80, 90});
  }
  int field_ = 0;
  // The calls take every scalar by pointer, so the usual arguments are members whose address can
  // be passed.
  const int one_ = 1, maxn_ = 4, shape_ = 4, count_ = 4, elem_ = 7;
  const std::vector<int> nodes_ = {1, 2, 5, 4};
};

TEST_F(EpFieldsAtElemsTest, ValuesAtNodesChosenNodesAndCentres) {
  std::vector<float> out(4, -1.0f);
  int stats[1] = {-5};
  ASSERT_EQ(EP_FIELD_SCALARS_AT_NODES(&one_, &maxn_, &one_, &elem_, nodes_.data(), &shape_, &count_, &field_,
                                      out.data(), stats),
            0);
  // Values follow the element's node order 1 2 5 4, not ascending ids, so 50 comes before 40.
  EXPECT_EQ(out, (std::vector<float>{10, 20, 50, 40}));
  EXPECT_EQ(stats[0], 0);
  // The chosen node is a position in the element counted from 1: the third is node 5, with value
  // 50.
  const int third = 3;
  float value = -1.0f;
  ASSERT_EQ(EP_FIELD_SCALARS_AT(&one_, &maxn_, &one_, &elem_, nodes_.data(), &third, &shape_, &count_, &field_, &value,
                                stats),
            0);
  EXPECT_EQ(value, 50.0f);
  ASSERT_EQ(EP_FIELD_SCALARS_AT_CENTRES(&one_, &maxn_, &one_, &elem_, nodes_.data(), &shape_, &count_, &field_, &value,
                                        stats),
            0);
  // At the centre the four corners weigh the same: (10 + 20 + 50 + 40) / 4 = 30.
  EXPECT_FLOAT_EQ(value, 30.0f);
}

TEST_F(EpFieldsAtElemsTest, AFailingFieldLeavesTheOthers) {
  // The unknown field id comes first, so the good field has to be evaluated after a failure.
  const int fields[2] = {999, field_}, two = 2;
  float out[2] = {-1.0f, -1.0f};
  int stats[2] = {-5, -5};
  const int st =
      EP_FIELD_SCALARS_AT_CENTRES(&one_, &maxn_, &two, &elem_, nodes_.data(), &shape_, &count_, fields, out, stats);
  EXPECT_NE(stats[0], 0);
  // The call returns the failed field's status, although the field after it succeeded.
  EXPECT_EQ(st, stats[0]);
  EXPECT_EQ(stats[1], 0);
  EXPECT_FLOAT_EQ(out[1], 30.0f);
}

TEST_F(EpFieldsAtElemsTest, EmptyRequests) {
  const int none = 0, five = 5, two = 2;
  float out[4] = {-1, -1, -1, -1};
  int stats[2] = {-5, -5};
  // Five elements are announced but the arrays hold one, so with no fields none of them may be
  // read.
  EXPECT_EQ(
      EP_FIELD_SCALARS_AT_CENTRES(&five, &maxn_, &none, &elem_, nodes_.data(), &shape_, &count_, &field_, out, stats),
      0);
  EXPECT_EQ(out[0], -1.0f);
  const int fields[2] = {field_, field_};
  // Without elements each field still gets its status set to 0, while no value is written.
  EXPECT_EQ(EP_FIELD_SCALARS_AT_NODES(&none, &maxn_, &two, &elem_, nodes_.data(), &shape_, &count_, fields, out, stats),
            0);
  EXPECT_EQ(stats[0], 0);
  EXPECT_EQ(stats[1], 0);
  EXPECT_EQ(out[0], -1.0f);
}

TEST_F(EpFieldsAtElemsTest, VectorNullsBecomeZero) {
  // A vector field without a value at node 4.
  const std::vector<int> at = {1, 2, 5};
  // Three components for each node: node 2 has (4, 5, 6).
  const std::vector<float> values = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  int vec = 0;
  ASSERT_EQ(DbFCreateFieldDFemStatic(&vec, "v", 0, 1, DB_FIELD_ENTITY_NODE, 3, nullptr, at.data(), nullptr, nullptr,
                                     nullptr, nullptr, values.data()),
            0);
  // The same element is asked twice, at its second node, which is node 2, and at its fourth, node
  // 4, which has no value.
  const int two = 2, elems[2] = {7, 7}, nodes[8] = {1, 2, 5, 4, 1, 2, 5, 4}, eval[2] = {2, 4}, shapes[2] = {4, 4},
            counts[2] = {4, 4};
  float out[6];
  int stats[1] = {-5};
  // A missing value is no failure: the call returns 0 and writes zeros.
  ASSERT_EQ(EP_FIELD_VECTORS_AT(&two, &maxn_, &one_, elems, nodes, eval, shapes, counts, &vec, out, stats), 0);
  EXPECT_EQ(std::vector<float>(out, out + 6), (std::vector<float>{4, 5, 6, 0, 0, 0}));
}

}  // namespace
