// The value shims of the field evaluation at points, the field's complex
// form flags, the load variables' values and the null-value check: values
// worked by hand from the fields' tables, and the routines' refusals passed
// through unchanged.
#include <gtest/gtest.h>

#include <vector>

#include "bindings/kernel/kernelref.h"
#include "tests/fields/fieldtest_eval.h"
#include "fields/eval/fldexpr.h"
#include "fields/eval/fldnull.h"

namespace kernelfieldtest {

class KernelFieldShims : public fldtest::FldSession {};

TEST_F(KernelFieldShims, FieldAtPointsByValue) {
  // 10 x over x from 0 to 10, linear beyond.
  Def d;
  d.ivar[0] = FLD_VAR_X;
  d.option = 2;
  const int id = table("lin", d, {0, 10}, {}, {}, {0, 100});
  const float points[] = {2, 5, 0, 7.5f, -1, 3, 12, 0, 0};
  const float expected[] = {20, 75, 120};
  for (auto shim : {&fld_eval_at_points, &fld_eval_at_points2}) {
    std::vector<float> out(3, -1.0f);
    ASSERT_EQ(shim(id, 3, 3, 1, points, out.data()), 0);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(out[static_cast<size_t>(i)], expected[i]);
    // A field that is not there, and points without their values.
    EXPECT_NE(shim(id + 1000, 3, 3, 1, points, out.data()), 0);
    EXPECT_EQ(shim(id, 3, 3, 1, nullptr, out.data()), FLD_STS_BAD_VARIABLES);
  }
}

TEST_F(KernelFieldShims, ComplexFormFlagsByValue) {
  // A non-spatial table of magnitude and phase over frequency: complex, in
  // magnitude and phase (2), frequency as its dynamic variable (14).
  Def d;
  d.object = DB_FIELD_NON_SPATIAL;
  d.type = 10;
  d.ivar[0] = FLD_VAR_FREQ_MPD;
  const int complexId = table("cx", d, {0, 10}, {}, {}, {1, 3, 0, 90});
  int flag = -1, form = -1, dyn = -1;
  ASSERT_EQ(fld_field_attr_flags(complexId, &flag, &form, &dyn), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(form, 2);
  EXPECT_EQ(dyn, 14);
  // A real spatial field: all zero.
  Def xy;
  xy.ivar[0] = FLD_VAR_X, xy.ivar[1] = FLD_VAR_Y;
  const int plain = table("plain", xy, {0, 1}, {0, 1}, {}, {0, 0, 0, 0});
  ASSERT_EQ(fld_field_attr_flags(plain, &flag, &form, &dyn), 0);
  EXPECT_EQ(flag + form + dyn, 0);
  // A missing field: its attributes cannot be read.
  EXPECT_EQ(fld_field_attr_flags(plain + 1000, &flag, &form, &dyn), 30001900);
  EXPECT_EQ(fld_field_attr_flags(-1, &flag, &form, &dyn), 30001900);
}

TEST_F(KernelFieldShims, LoadVariableValuesByValue) {
  Def d;
  d.ivar[0] = FLD_VAR_X;
  d.option = 2;
  const int field = table("px", d, {0, 10}, {}, {}, {0, 100});
  // Variable 1: a vector of constants; 2: inactive; 3: the scalar field.
  const int vectorFlags[3] = {1, 0, 0}, active[3] = {1, 0, 1};
  int flags[9] = {};
  const int fields[9] = {0, 0, 0, 0, 0, 0, field, 0, 0};
  const float constants[9] = {1, 2, 3, 0, 0, 0, 0, 0, 0};
  // One region of two nodes at x = 1 and 4.
  const int entities[1] = {2}, pointsPer[2] = {1, 1}, kinds[2] = {123, 123}, ids[2] = {4, 5}, codes[2] = {0, 0};
  const float natural[2] = {0, 0};
  const float coords[6] = {1, 0, 0, 4, 0, 0};
  const int unused = 0;
  std::vector<float> out(12, -1.0f);
  ASSERT_EQ(lbc_eval_field_values(3, vectorFlags, &unused, flags, fields, constants, active, &unused, 1, entities,
                                  pointsPer, kinds, ids, natural, codes, nullptr, coords, nullptr, out.data()),
            0);
  const std::vector<float> expected = {1, 2, 3, 1, 2, 3, 10, 0, 0, 40, 0, 0};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
  // A field that is not there fails as the routine fails.
  const int missing[9] = {0, 0, 0, 0, 0, 0, field + 1000, 0, 0};
  EXPECT_EQ(lbc_eval_field_values(3, vectorFlags, &unused, flags, missing, constants, active, &unused, 1, entities,
                                  pointsPer, kinds, ids, natural, codes, nullptr, coords, nullptr, out.data()),
            -1);
}

TEST(KernelNullCheck, FlagsWhereTheNullValueIs) {
  float values[3] = {1.0f, 0.0f, -916.84f};
  UTL_GET_NULL_REAL(&values[1]);
  int flags[3] = {5, 5, 5};
  EXPECT_EQ(lbc_null_check(values, flags), 0);
  // Only the exact bit pattern is the null value, not a real near it.
  EXPECT_EQ(std::vector<int>(flags, flags + 3), (std::vector<int>{0, -1, 0}));
  float all[3];
  for (float& v : all) UTL_GET_NULL_REAL(&v);
  EXPECT_EQ(lbc_null_check(all, flags), 0);
  EXPECT_EQ(std::vector<int>(flags, flags + 3), (std::vector<int>{-1, -1, -1}));
}

}  // namespace kernelfieldtest
