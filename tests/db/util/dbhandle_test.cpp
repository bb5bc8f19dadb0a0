// Handle helpers of the access functions.
#include "db/util/dbhandle.h"

#include "tests/db/pref/dbmodeltest.h"

namespace {

class DbHandleTest : public dbmodeltest::ModelDbTest {};

TEST_F(DbHandleTest, SameInstanceAndArrayAppend) {
  KdbRef<KdbTestItem> a, b, a2, none1, none2;
  ASSERT_TRUE(KdbTestItem::insert(a, 1).isOk());
  ASSERT_TRUE(KdbTestItem::insert(b, 2).isOk());
  ASSERT_TRUE(KdbTestItem::lookup(a2, 1).isOk());
  EXPECT_TRUE(DbHandleSameInstance(a, a2));
  EXPECT_FALSE(DbHandleSameInstance(a, b));
  // Two empty handles count as the same instance, while an empty and a filled one do not.
  EXPECT_TRUE(DbHandleSameInstance(none1, none2));
  EXPECT_FALSE(DbHandleSameInstance(a, none1));

  KdbVarArray<std::int16_t> dofs = a->dofs();
  const std::int32_t first[] = {1, 2, 3};
  ASSERT_TRUE(DbVarArrayAppend(dofs, first, 3).isOk());
  // Appending zero values succeeds and changes nothing, so the size ends at 3 + 0 + 1 = 4. The
  // 32-bit values are stored in an array of 16-bit elements.
  ASSERT_TRUE(DbVarArrayAppend(dofs, first, 0).isOk());
  const std::int32_t more[] = {9};
  ASSERT_TRUE(DbVarArrayAppend(dofs, more, 1).isOk());
  ASSERT_TRUE(a.update().isOk());
  // Read through the second handle to the same row, after the update, to show that the appended
  // values reached the instance and not just the first handle.
  KdbVarArray<std::int16_t> back = a2->dofs();
  ASSERT_EQ(back.getSize(), 4);
  EXPECT_EQ(back.get(0), 1);
  EXPECT_EQ(back.get(3), 9);
  ASSERT_TRUE(DbSetValueAt(back, 1, 7).isOk());
  EXPECT_EQ(back.get(1), 7);

  DbHandleGuard guard{Db::m_current->getTransaction(), 5};
  // Releasing returns the number the guard was set up with, also for a guard without a
  // transaction.
  EXPECT_EQ(DbHandleGuardRelease(&guard), 5);
  DbHandleGuard empty{nullptr, 0};
  EXPECT_EQ(DbHandleGuardRelease2(&empty), 0);
}

}  // namespace
