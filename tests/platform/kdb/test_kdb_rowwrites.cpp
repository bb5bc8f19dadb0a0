// Row writes of the kdb engine: a row with its number arrays goes to the file in one statement.
#include <sqlite3.h>

#include <cstdint>
#include <vector>

#include "platform/kdb/src/kdb_internal.h"
#include "tests/platform/kdb/test_kdb_fixture.h"

namespace {

// Rows written (inserted, updated or deleted) on the database's connection so far.
int kdbRowWritesSoFar(Db* db) { return sqlite3_total_changes(db->impl()->db); }

std::vector<int> kdbRowWritesIds(const KdbRef<ResultsDataBulk>& row) {
  std::vector<int> out;
  KdbVarArray<std::int32_t> a = row->ids();
  for (int i = 0; i < a.getCount(); ++i) out.push_back(a[i]);
  return out;
}

}  // namespace

// A deferred insert stays unwritten while its scalars and number arrays are set, and is then
// written as one row with all of them.
TEST_F(KdbTest, DeferredInsertWritesTheRowWithItsArraysOnce) {
  const int before = kdbRowWritesSoFar(db);
  KdbRef<ResultsDataBulk> row;
  ASSERT_TRUE(db->insertDeferred(row, ResultsDataBulk::entity).isOk());
  ASSERT_TRUE(row->set_resultClass(21).isOk());
  const std::int32_t ids[4] = {4, 3, 2, 1};
  const std::int16_t layers[4] = {1, 1, 2, 2};
  const float values[4] = {0.5f, 1.5f, -2.5f, 3.0f};
  ASSERT_TRUE(row.setNumbers(ResultsDataBulk::a_ids, 2, ids + 2, KdbKind::I32).isOk());
  ASSERT_TRUE(row.setNumbers(ResultsDataBulk::a_ids, 4, ids, KdbKind::I32).isOk());  // replaces
  ASSERT_TRUE(row.setNumbers(ResultsDataBulk::a_layerPositionIds, 4, layers, KdbKind::I16).isOk());
  ASSERT_TRUE(row.setNumbers(ResultsDataBulk::a_values, 4, values, KdbKind::F32).isOk());
  ASSERT_TRUE(row.setNumbers(ResultsDataBulk::a_cidTypes, 0, nullptr, KdbKind::I8).isOk());  // empty, not absent
  EXPECT_EQ(kdbRowWritesSoFar(db), before);                                                  // nothing written yet
  ASSERT_TRUE(row.update().isOk());
  EXPECT_EQ(kdbRowWritesSoFar(db), before + 1);
  const std::int64_t id = row.getAutoId();
  EXPECT_GT(id, 0);

  // A second deferred insert is written when its id is asked for, under an id of its own.
  KdbRef<ResultsDataBulk> other;
  ASSERT_TRUE(db->insertDeferred(other, ResultsDataBulk::entity).isOk());
  ASSERT_TRUE(other.setNumbers(ResultsDataBulk::a_ids, 1, ids, KdbKind::I32).isOk());
  EXPECT_GT(other.getAutoId(), id);
  EXPECT_EQ(kdbRowWritesSoFar(db), before + 2);

  ASSERT_TRUE(db->commit().isOk());
  reopen();
  KdbRef<ResultsDataBulk> back;
  ASSERT_TRUE(db->lookupByAutoId(back, id, &ResultsDataBulk::entity).isOk());
  EXPECT_EQ(back->resultClass(), 21);
  EXPECT_EQ(kdbRowWritesIds(back), (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(back->layerPositionIds()[2], 2);
  EXPECT_FLOAT_EQ(back->values()[0], 0.5f);
  EXPECT_FLOAT_EQ(back->values()[3], 3.0f);
  EXPECT_FALSE(back->cidTypes().isNull());
  EXPECT_EQ(back->cidTypes().getCount(), 0);
  EXPECT_TRUE(back->cids().isNull());
}

// Whole arrays set on a stored row, with its scalars, are one update of the row; numbers of
// another kind are converted; a fixed array takes exactly its size; wrong arguments change
// nothing.
TEST_F(KdbTest, ArraysSetOnAStoredRowAreOneUpdate) {
  KdbRef<KdbTestItem> o = item(1);
  ASSERT_TRUE(db->commit().isOk());
  const int before = kdbRowWritesSoFar(db);
  const std::int32_t wide[3] = {70000, -2, 5};  // 70000 keeps its low 16 bits, as set(i, v) does
  const float xyz[3] = {1.5f, -2.25f, 4.0f};
  ASSERT_TRUE(o.setNumbers(KdbTestItem::a_dofs, 3, wide, KdbKind::I32).isOk());
  ASSERT_TRUE(o.setNumbers(KdbTestItem::a_xyz, 3, xyz, KdbKind::F32).isOk());
  ASSERT_TRUE(o->set_count(9).isOk());
  struct Bad {
    const Attribute* a;
    int count;
    const void* from;
    KdbKind kind;
    int value;
  };
  for (const Bad& b : {Bad{&KdbTestItem::a_xyz, 2, xyz, KdbKind::F32, kdbIndexRange},
                       Bad{&KdbTestItem::a_dofs, -1, wide, KdbKind::I32, kdbBadArgument},
                       Bad{&KdbTestItem::a_dofs, 1, nullptr, KdbKind::I32, kdbBadArgument},
                       Bad{&KdbTestItem::a_dofs, 1, wide, KdbKind::STR, kdbBadArgument},
                       Bad{&KdbTestItem::a_members, 1, wide, KdbKind::I32, kdbNotSupported},
                       Bad{&KdbTestGroup::a_seq, 1, wide, KdbKind::I32, kdbNotSupported}})
    EXPECT_EQ(o.setNumbers(*b.a, b.count, b.from, b.kind).value(), b.value) << b.a->getName();
  EXPECT_EQ(kdbRowWritesSoFar(db), before);
  ASSERT_TRUE(o.update().isOk());
  EXPECT_EQ(kdbRowWritesSoFar(db), before + 1);
  ASSERT_TRUE(db->commit().isOk());
  reopen();
  ASSERT_TRUE(KdbTestItem::lookup(o, 1).isOk());
  std::vector<int> got;
  for (int i = 0; i < o->dofs().getCount(); ++i) got.push_back(o->dofs()[i]);
  EXPECT_EQ(got, (std::vector<int>{static_cast<std::int16_t>(70000), -2, 5}));
  EXPECT_DOUBLE_EQ(o->xyz()[1], -2.25);
  EXPECT_EQ(o->count(), 9);
}

// Through an aggregate handle, growing an array and setting its entries is one update.
TEST_F(KdbTest, AggregateArrayAppendIsOneUpdate) {
  KdbRef<KdbTestItem> o = item(1);
  ASSERT_TRUE(db->commit().isOk());
  const int before = kdbRowWritesSoFar(db);
  const std::int16_t dofs[3] = {1, 2, 3};
  ASSERT_TRUE(o->dofs().append(3, dofs).isOk());
  EXPECT_EQ(kdbRowWritesSoFar(db), before + 1);
  EXPECT_EQ(o->dofs()[2], 3);
}

// An unwritten insert is dropped by a rollback and refused for an entity that needs its key or
// on a read-only database.
TEST_F(KdbTest, DeferredInsertFailuresAndRollback) {
  KdbRef<KdbTestItem> keyed;
  EXPECT_EQ(db->insertDeferred(keyed, KdbTestItem::entity).value(), kdbBadArgument);
  ASSERT_TRUE(db->commit().isOk());
  KdbRef<ResultsDataBulk> row;
  ASSERT_TRUE(db->insertDeferred(row, ResultsDataBulk::entity).isOk());
  const std::int32_t ids[2] = {1, 2};
  ASSERT_TRUE(row.setNumbers(ResultsDataBulk::a_ids, 2, ids, KdbKind::I32).isOk());
  ASSERT_TRUE(db->rollback().isOk());
  EXPECT_EQ(db->getCount(ResultsDataBulk::entity), 0);
  reopen(kdbModeReadOnly);
  KdbRef<ResultsDataBulk> ro;
  EXPECT_EQ(db->insertDeferred(ro, ResultsDataBulk::entity).value(), kdbReadOnlyDb);
}

// A deferred insert stays unwritten while rows of other tables are looked up, read and given
// members, and is then written as one row; a lookup in its own table writes it first and finds it.
TEST_F(KdbTest, DeferredInsertStaysUnwrittenThroughWorkOnOtherTables) {
  KdbRef<KdbTestItem> one = item(1, "one"), two = item(2, "two");
  ASSERT_TRUE(one->set_value(1.5).isOk());
  ASSERT_TRUE(db->commit().isOk());
  KdbRef<ResultsDataBulk> row;
  ASSERT_TRUE(db->insertDeferred(row, ResultsDataBulk::entity).isOk());
  const int before = kdbRowWritesSoFar(db);
  ASSERT_TRUE(row->set_resultClass(21).isOk());
  KdbRef<KdbTestItem> found;
  ASSERT_TRUE(KdbTestItem::lookup(found, 1).isOk());
  EXPECT_DOUBLE_EQ(found->value(), 1.5);
  ASSERT_TRUE(found->members().insert(two).isOk());  // one side-table row
  const std::int32_t ids[3] = {7, 8, 9};
  ASSERT_TRUE(row.setNumbers(ResultsDataBulk::a_ids, 3, ids, KdbKind::I32).isOk());
  EXPECT_EQ(kdbRowWritesSoFar(db), before + 1);
  ASSERT_TRUE(row.update().isOk());
  EXPECT_EQ(kdbRowWritesSoFar(db), before + 2);  // the row, once
  const std::int64_t id = row.getAutoId();

  // A deferred insert is written before a lookup of its own table reads it.
  KdbRef<KdbTestItem> three;
  ASSERT_TRUE(KdbTestItem::insert(three, 3).isOk());
  ASSERT_TRUE(three->set_value(2.5).isOk());
  KdbRef<KdbTestItem> back;
  ASSERT_TRUE(KdbTestItem::lookup(back, 3).isOk());
  EXPECT_DOUBLE_EQ(back->value(), 2.5);

  ASSERT_TRUE(db->commit().isOk());
  reopen();
  KdbRef<ResultsDataBulk> stored;
  ASSERT_TRUE(db->lookupByAutoId(stored, id, &ResultsDataBulk::entity).isOk());
  EXPECT_EQ(stored->resultClass(), 21);
  EXPECT_EQ(kdbRowWritesIds(stored), (std::vector<int>{7, 8, 9}));
  ASSERT_TRUE(KdbTestItem::lookup(found, 1).isOk());
  EXPECT_EQ(found->members().getCount(), 1);
  ASSERT_TRUE(KdbTestItem::lookup(back, 3).isOk());
  EXPECT_DOUBLE_EQ(back->value(), 2.5);
}

// Two handles of one row see each other's changes, deferred or written at once (a key), across
// writes to other tables and to side tables that leave their row as it is.
TEST_F(KdbTest, HandlesOfOneRowSeeEachOthersChanges) {
  KdbRef<KdbTestItem> a = item(1, "one");
  KdbRef<KdbTestItem> other = item(2, "two");
  KdbRef<KdbTestItem> b;
  ASSERT_TRUE(KdbTestItem::lookup(b, 1).isOk());
  EXPECT_DOUBLE_EQ(b->value(), 0.0);
  ASSERT_TRUE(a->set_value(4.5).isOk());
  EXPECT_DOUBLE_EQ(b->value(), 4.5);
  ASSERT_TRUE(a->set_name("uno").isOk());  // a key: written at once
  EXPECT_STREQ(b->name(), "uno");
  EXPECT_STREQ(a->name(), "uno");
  EXPECT_EQ(a->set_name("two").SQLCode(), -803);  // a duplicate changes nothing
  EXPECT_STREQ(a->name(), "uno");
  EXPECT_STREQ(b->name(), "uno");

  KdbRef<KdbTestGroup> g;
  ASSERT_TRUE(KdbTestGroup::insert(g, 1, "g").isOk());
  ASSERT_TRUE(g->set_owner(b).isOk());
  ASSERT_TRUE(b->members().insert(other).isOk());
  ASSERT_TRUE(b->set_count(7).isOk());
  EXPECT_EQ(a->count(), 7);
  EXPECT_DOUBLE_EQ(a->value(), 4.5);
  ASSERT_TRUE(other->set_value(-1.0).isOk());
  ASSERT_TRUE(a->set_value(5.5).isOk());
  EXPECT_DOUBLE_EQ(b->value(), 5.5);
  EXPECT_EQ(b->members().getCount(), 1);

  // A row removed through one handle is gone for the other.
  KdbRef<KdbTestItem> c;
  ASSERT_TRUE(KdbTestItem::lookup(c, 2).isOk());
  EXPECT_DOUBLE_EQ(c->value(), -1.0);
  ASSERT_TRUE(other.remove().isOk());
  EXPECT_THROW((void)c->value(), KdbException);

  ASSERT_TRUE(db->commit().isOk());
  reopen();
  ASSERT_TRUE(KdbTestItem::lookup(b, 1).isOk());
  EXPECT_STREQ(b->name(), "uno");
  EXPECT_DOUBLE_EQ(b->value(), 5.5);
  EXPECT_EQ(b->count(), 7);
}

// Keys set on an unwritten insert are written with its row; a key that a stored row holds is
// refused at once and the insert is stored without it, as with a key written at once.
TEST_F(KdbTest, KeysOfAnUnwrittenInsertAreWrittenWithItsRow) {
  KdbRef<KdbTestItem> one = item(1, "one");
  ASSERT_TRUE(db->commit().isOk());
  const int before = kdbRowWritesSoFar(db);
  KdbRef<KdbTestItem> two;
  ASSERT_TRUE(KdbTestItem::insert(two, 2).isOk());
  ASSERT_TRUE(two->set_name("two").isOk());
  ASSERT_TRUE(two->set_value(2.5).isOk());
  EXPECT_STREQ(two->name(), "two");
  ASSERT_TRUE(two.update().isOk());
  EXPECT_EQ(kdbRowWritesSoFar(db), before + 1);
  KdbRef<KdbTestItem> found;
  ASSERT_TRUE(db->lookup(found, KdbTestItemname("two")).isOk());
  EXPECT_EQ(found->id(), 2);
  EXPECT_DOUBLE_EQ(found->value(), 2.5);

  KdbRef<KdbTestItem> three;
  ASSERT_TRUE(KdbTestItem::insert(three, 3).isOk());
  EXPECT_EQ(three->set_name("one").SQLCode(), -803);
  EXPECT_TRUE(three->name_is_null());
  ASSERT_TRUE(KdbTestItem::lookup(found, 3).isOk());
  EXPECT_TRUE(found->name_is_null());

  // A key of two fields: the owner alone is no duplicate, the owner with the same sequence is.
  KdbRef<KdbTestGroup> g, h;
  ASSERT_TRUE(KdbTestGroup::insert(g, 1, "a").isOk());
  ASSERT_TRUE(g->set_owner(one).isOk());
  ASSERT_TRUE(g->set_seq(5).isOk());
  ASSERT_TRUE(KdbTestGroup::insert(h, 1, "b").isOk());
  ASSERT_TRUE(h->set_owner(one).isOk());
  EXPECT_EQ(h->set_seq(5).SQLCode(), -803);
  ASSERT_TRUE(h->set_seq(6).isOk());

  ASSERT_TRUE(db->commit().isOk());
  reopen();
  ASSERT_TRUE(db->lookup(found, KdbTestItemname("two")).isOk());
  EXPECT_EQ(found->id(), 2);
  KdbRef<KdbTestGroup> back;
  ASSERT_TRUE(db->lookup(back, KdbTestGroupc_l(1, "a")).isOk());
  EXPECT_EQ(back->seq(), 5);
  EXPECT_EQ(back->owner()->id(), 1);
  ASSERT_TRUE(db->lookup(back, KdbTestGroupc_l(1, "b")).isOk());
  EXPECT_EQ(back->seq(), 6);
}
