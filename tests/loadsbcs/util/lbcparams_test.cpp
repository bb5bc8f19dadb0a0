/*
 * Checks the small helpers for loads and boundary conditions: comparing reals by significant
 * digits, grouping and ordering loads, choosing label texts and kinds, and reading load
 * parameters. Most of them work on plain arrays and need no database; only the parameter test
 * stores loads first. Many functions take even their scalar inputs by pointer and fill arrays of
 * the caller, which must be large enough beforehand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "loadsbcs/util/LbcParams.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/regions/util/apptest_forms.h"

namespace {

TEST(LbcRealEqualDigits, SignificantDigitCases) {
  struct Case {
    float a, b;
    int digits;
    // An absolute allowance beside the digits: -1 and 1 differ by exactly 2 and count as equal
    // with a tolerance of 2, but not with 0.
    float tolerance;
    int equal;
  };
  // The cases fit a limit of half a unit in the last digit asked for. With 3 digits at 1.0 that is
  // 0.005, so 1.004 is equal and 1.006 is not; at 1.0e6 it is 5000, so 1.004e6 passes and 1.006e6
  // fails.
  const Case cases[] = {
      {0.0f, 1e-7f, 6, 0.0f, 1},      {0.0f, 1e-5f, 6, 0.0f, 0},      {100.0f, 101.0f, 3, 0.0f, 0},
      {1.0e6f, 1.004e6f, 3, 0.0f, 1}, {1.0e6f, 1.006e6f, 3, 0.0f, 0}, {-1.0f, 1.0f, 6, 0.0f, 0},
      {-1.0f, 1.0f, 6, 2.0f, 1},      {2.5f, 2.5f, 1, 0.0f, 1},       {1.0f, 1.004f, 3, 0.0f, 1},
      {1.0f, 1.006f, 3, 0.0f, 0},     {0.5f, 0.5004f, 3, 0.0f, 1},    {1.0f, 150.0f, 2, 0.0f, 0},
      {-3.0f, -3.0001f, 4, 0.0f, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LBC_REAL_EQUAL_DIGITS(&c.a, &c.b, &c.digits, &c.tolerance), c.equal)
        << c.a << " " << c.b << " " << c.digits;
  // The same pair as in the table, now through the forms that take values and pointers; all must
  // agree on 1.
  const float a = 1.0e6f, b = 1.004e6f, zero = 0.0f;
  EXPECT_EQ(LbcRealsEqualTol(a, b, 3, 0.0f), 1);
  EXPECT_EQ(LbcRealsEqualTolPtr(&a, &b, 3, &zero), 1);
  EXPECT_EQ(LbcRealsAgree(2.0f, 2.0f, 3), 1);
}

TEST(LbcGrouping, GroupsByTypeCategoryAndDimension) {
  // Five loads/BCs; the entries are sorted by type.
  const int types[] = {7, 7, 7, 8, 8};
  // Load numbers count from 1 and follow the order by type: the third entry is load 4 and the
  // fourth is load 3.
  const int lbcIndex[] = {1, 2, 4, 3, 5};
  const int categories[] = {1, 1, 1, 1, 2};
  // Three dimensions for each of the five loads, of which only the first is set.
  const int dims[] = {2, 0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0};
  const int n = 5, unused = 0;
  // Sized for the worst case, where every load forms its own group: five groups with three key
  // numbers each.
  int groupCount = 0, members[5], keys[15], groupOf[5];
  ASSERT_EQ(LBC_GROUP_BY_TYPE(&unused, &unused, &n, types, lbcIndex, categories, dims, &unused, &unused, &groupCount,
                              members, keys, groupOf),
            0);
  EXPECT_EQ(groupCount, 3);
  EXPECT_EQ(std::vector<int>(members, members + 3), (std::vector<int>{3, 1, 1}));
  // Each group has a key of type, category and dimension. The two loads of type 8 differ in
  // category and so form two groups.
  EXPECT_EQ(std::vector<int>(keys, keys + 9), (std::vector<int>{7, 1, 2, 8, 1, 2, 8, 2, 2}));
  // The result is indexed by load number and not by entry: load 3 is in group 2 and load 4 in
  // group 1.
  EXPECT_EQ(std::vector<int>(groupOf, groupOf + 5), (std::vector<int>{1, 1, 2, 1, 3}));
}

// Group 1 holds entries 1, 2 and 4 with the keys 3, 0 and 5, and group 2 holds entry 3 with key 9.
TEST(LbcGrouping, PriorityOrderWithinGroups) {
  const int n = 4, groupCount = 2;
  const int a[] = {10, 20, 30, 40}, key[] = {3, 0, 9, 5}, c[] = {1, 2, 3, 4}, d[] = {-1, -2, -3, -4};
  const int members[] = {3, 1}, groupOf[] = {1, 1, 2, 1};
  int outA[4], outKey[4], outC[4], outD[4], s1[4], s2[4], s3[4], index[4];
  LBC_ORDER_GROUPS(&n, a, key, c, &groupCount, members, groupOf, outA, outKey, outC, s1, s2, s3, index);
  // Within a group a key of 0 comes first and the others follow from high to low: 0, 5, 3. Group 2
  // comes after it, although its key 9 is the highest.
  EXPECT_EQ(std::vector<int>(outKey, outKey + 4), (std::vector<int>{0, 5, 3, 9}));
  EXPECT_EQ(std::vector<int>(outA, outA + 4), (std::vector<int>{20, 40, 10, 30}));
  EXPECT_EQ(std::vector<int>(outC, outC + 4), (std::vector<int>{2, 4, 1, 3}));
  // The same ordering with a fourth array carried along, so entry 2 brings its -2 to the front.
  LBC_ORDER_GROUPS4(&n, a, key, c, d, &groupCount, members, groupOf, outA, outKey, outC, outD, s1, s2, s3, index);
  EXPECT_EQ(std::vector<int>(outD, outD + 4), (std::vector<int>{-2, -4, -1, -3}));
  const int zeros[] = {0, 4, 0};
  const int three = 3;
  EXPECT_EQ(LBC_COUNT_ZEROS(zeros, &three), 2);
}

TEST(LbcValueLabels, TextsAndKinds) {
  char out[64];
  LbcValueLabelText(1, 5, 0, 0, "A", "B", 42, out);
  EXPECT_STREQ(out, "42");
  LbcValueLabelText(2, 5, 0, 0, "A", "B", 42, out);
  EXPECT_STREQ(out, "");
  LbcValueLabelText(3, 0x105, 0, 0, "A", "B", 42, out);
  EXPECT_STREQ(out, "A");
  // This call and the next differ only in the fourth argument: 1 gives an empty text and 0 gives
  // the second label.
  LbcValueLabelText(4, 7, 0, 1, "A", "B", 42, out);
  EXPECT_STREQ(out, "");
  LbcValueLabelText(4, 7, 0, 0, "A", "B", 42, out);
  EXPECT_STREQ(out, "B");
  // With 7 as the first argument, the 1 in fourth place no longer empties the text.
  LbcValueLabelText(7, 7, 0, 1, "A", "B", 42, out);
  EXPECT_STREQ(out, "B");
  // The buffer still holds the B of the call before, so the empty text has to be written and not
  // just skipped.
  LbcValueLabelText(1, 1, 0, 0, "A", "B", 42, out);
  EXPECT_STREQ(out, "");
  LbcValueLabelText(3, 9, 0, 0, "A", "B", 42, out);
  EXPECT_STREQ(out, "");
  int kind = 0;
  LbcValueLabelKind(0, 7, 0, &kind);
  EXPECT_EQ(kind, 2);
  // Only the third argument changed from the call before, and the kind moves from 2 to 1.
  LbcValueLabelKind(0, 7, 1, &kind);
  EXPECT_EQ(kind, 1);
  LbcValueLabelKind(2, 1, 0, &kind);
  EXPECT_EQ(kind, 3);
  LbcValueLabelKind(5, 1, 0, &kind);
  EXPECT_EQ(kind, 2);
  LbcValueLabelKind(0, 5, 0, &kind);
  EXPECT_EQ(kind, 2);
  LbcValueLabelKind(1, 3, 0, &kind);
  EXPECT_EQ(kind, 1);
}

class LbcParamsDb : public lbctest::LbcDbTest {};

TEST_F(LbcParamsDb, ParametersOfLoads) {
  const int zero = 0;
  // With no loads the call succeeds before it touches any array, so null pointers are allowed.
  EXPECT_EQ(LBC_GET_LBC_PARAMS_NEW(&zero, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  // A braced list is evaluated from left to right, so f1 is created first. Only f1 is given a
  // frame, 4; p2 reports -1 for having none.
  const int ids[] = {makeLbc("f1", lbctest::kTypeForce, 1, 4), makeLbc("p2", lbctest::kTypePressure, 2)};
  const int two = 2;
  // Three dimensions per load, hence six for two loads.
  int types[2], categories[2], dims[6], frames[2], dynamic[2];
  ASSERT_EQ(LBC_GET_LBC_PARAMS_NEW(&two, ids, types, categories, dims, frames, dynamic), 0);
  EXPECT_EQ(types[0], lbctest::kTypeForce);
  EXPECT_EQ(types[1], lbctest::kTypePressure);
  EXPECT_EQ(categories[1], 2);
  EXPECT_EQ(frames[0], 4);
  EXPECT_EQ(frames[1], -1);
  EXPECT_EQ(dynamic[0], 0);
  // One unknown id makes the whole call fail, even though the first id is valid.
  const int bad[] = {ids[0], 9999};
  EXPECT_EQ(LBC_GET_LBC_PARAMS_NEW(&two, bad, types, categories, dims, frames, dynamic), -1);
}

}  // namespace
