// The field forwarders on a model database: the target element count of
// the model and a field deleted by reference.
#include <gtest/gtest.h>

#include <cstring>

#include "bindings/kernel/kernelref.h"
#include "fields/femeval/fldlocate.h"
#include "tests/db/fa/field/fieldtest.h"

namespace {

using KernelRefDb = fieldtest::FieldSession;

TEST_F(KernelRefDb, TargetElementCountAndFieldDeletion) {
  // The fixture's largest element has eight nodes.
  int count = 0, direct = 0;
  const int model = 0;
  EXPECT_EQ(fld_count_target_elems(0, &count), FLD_COUNT_TARGET_ELEMS(&model, &direct));
  EXPECT_EQ(count, 8);
  EXPECT_EQ(direct, 8);
  int id = 0;
  const char* text = "'X";
  ASSERT_EQ(DbFCreateField(&id, "gone", 0, 0, 0, 0, 1, 0, -1, DB_FIELD_DEFN_FUNCTION, 1, 1, 0, 0,
                           static_cast<int>(std::strlen(text)), 0, 0, text, "", "", 0, 0, 0, 0, nullptr, nullptr,
                           nullptr, nullptr),
            0);
  int found = 0;
  ASSERT_EQ(DbFGetFieldId("gone", &found), 0);
  EXPECT_EQ(found, id);
  EXPECT_EQ(DB_F_DELETE_FIELD(&id), 0);
  EXPECT_NE(DbFGetFieldId("gone", &found), 0);
}

}  // namespace
