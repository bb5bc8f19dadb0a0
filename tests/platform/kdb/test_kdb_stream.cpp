// Handles filled by a streaming cursor read their row from the cursor until it moves on: each
// handle must keep the values of the instance it designates whatever the cursor does next.
#include <vector>

#include "tests/platform/kdb/test_kdb_fixture.h"

namespace {

// Stores four committed instances whose values all follow from the id (for id 3: name "n3", value
// 4.5, count 30), so a handle can be checked against its id alone.
class KdbStreamTest : public KdbTest {
 protected:
  void SetUp() override {
    // The base set-up goes first because the loop below already needs the database and item().
    KdbTest::SetUp();
    for (int i = 1; i <= 4; ++i) {
      KdbRef<KdbTestItem> r = item(i, (std::string("n") + std::to_string(i)).c_str());
      ASSERT_TRUE(r->set_value(i * 1.5).isOk());
      ASSERT_TRUE(r->set_count(i * 10).isOk());
    }
    ASSERT_TRUE(db->commit().isOk());
  }

  // A null handle ends this helper before it is dereferenced, but a fatal assertion here leaves
  // only the helper: the calling test carries on. The flag and partner must read as null because
  // SetUp never sets them.
  static void expectItem(const KdbRef<KdbTestItem>& r, int id) {
    ASSERT_FALSE(r.isNull());
    EXPECT_EQ(r->id(), id);
    EXPECT_EQ(r->name(), (std::string("n") + std::to_string(id)).c_str());
    EXPECT_DOUBLE_EQ(r->value(), id * 1.5);
    EXPECT_EQ(r->count(), id * 10);
    EXPECT_TRUE(r->flag_is_null());
    EXPECT_TRUE(r->partner_is_null());
  }
};

TEST_F(KdbStreamTest, HandlesKeepTheirRowsWhenTheCursorMovesOn) {
  KdbIter<KdbTestItem> it;
  ASSERT_TRUE(KdbTestItem::getAll(it).isOk());
  KdbRef<KdbTestItem> a, b;
  ASSERT_TRUE(it.next(a).isOk());
  ASSERT_TRUE(it.next(b).isOk());  // a keeps instance 1
  expectItem(a, 1);
  expectItem(b, 2);
  KdbRef<KdbTestItem> copy(b);  // copy of a streamed handle
  KdbRef<KdbTestItem> assigned;
  // Assignment is tried as well as copy construction; both results must stay on instance 2 when b
  // is refilled with 3.
  assigned = b;
  ASSERT_TRUE(it.next(b).isOk());
  expectItem(copy, 2);
  expectItem(assigned, 2);
  expectItem(b, 3);
  ASSERT_TRUE(it.next(b).isOk());
  EXPECT_EQ(it.next(b).value(), kdbEndOfCursor);  // the end leaves b on the last instance
  expectItem(b, 4);
  expectItem(a, 1);
}

TEST_F(KdbStreamTest, CursorEndsOrIsDroppedWhileHandleReadsIt) {
  // Declared outside the block so that it outlives the first cursor.
  KdbRef<KdbTestItem> h;
  {
    KdbIter<KdbTestItem> it;
    ASSERT_TRUE(KdbTestItem::getAll(it).isOk());
    ASSERT_TRUE(it.next(h).isOk());
  }  // cursor destroyed
  expectItem(h, 1);

  KdbIter<KdbTestItem> it;
  ASSERT_TRUE(KdbTestItem::getAll(it).isOk());
  ASSERT_TRUE(it.next(h).isOk());
  ASSERT_TRUE(it.next(h).isOk());
  // Emptied while h is still on the cursor's current row, instance 2; the same cursor is then
  // filled again.
  it.empty();
  expectItem(h, 2);
  ASSERT_TRUE(KdbTestItem::getAll(it).isOk());
  ASSERT_TRUE(it.next(h).isOk());
  ASSERT_TRUE(it.reset().isOk());
  expectItem(h, 1);
  EXPECT_EQ(it.getCount(), 4);
  // After the reset the cursor starts over, so this fetch yields instance 1 again, not 2.
  ASSERT_TRUE(it.next(h).isOk());
  EXPECT_EQ(it.getCount(), 4);  // snapshot taken while h reads the current row
  expectItem(h, 1);
}

TEST_F(KdbStreamTest, HandleMovesBetweenCursorsAndSurvivesChanges) {
  KdbIter<KdbTestItem> first, second;
  ASSERT_TRUE(KdbTestItem::getAll(first).isOk());
  ASSERT_TRUE(KdbTestItem::getAll(second).isOk());
  KdbRef<KdbTestItem> h, other;
  ASSERT_TRUE(first.next(h).isOk());
  // h leaves the first cursor on instance 1 and takes two rows from the second, ending on 2. The
  // first cursor must still advance on its own, giving 2 to the other handle.
  ASSERT_TRUE(second.next(h).isOk());
  ASSERT_TRUE(second.next(h).isOk());
  ASSERT_TRUE(first.next(other).isOk());  // first cursor: instance 2
  expectItem(h, 2);
  expectItem(other, 2);

  // a change elsewhere turns both cursors into snapshots; h keeps its row
  KdbRef<KdbTestItem> four;
  ASSERT_TRUE(KdbTestItem::lookup(four, 4).isOk());
  ASSERT_TRUE(four->set_count(400).isOk());
  expectItem(h, 2);
  std::vector<int> counts;
  while (second.next(h).isOk()) counts.push_back(h->count());
  // Instances 3 and 4 were still to come: 3 has its original count of 30, while 4 shows the 400
  // set after the cursor was opened.
  EXPECT_EQ(counts, (std::vector<int>{30, 400}));

  // changing the streamed instance itself, then removing the next one
  ASSERT_TRUE(KdbTestItem::getAll(first).isOk());
  ASSERT_TRUE(first.next(h).isOk());
  ASSERT_TRUE(h->set_name("renamed").isOk());
  EXPECT_EQ(h->name(), "renamed");
  // Renaming must leave the row's other values readable: 1 * 10.
  EXPECT_EQ(h->count(), 10);
  KdbRef<KdbTestItem> two;
  ASSERT_TRUE(KdbTestItem::lookup(two, 2).isOk());
  ASSERT_TRUE(two.remove().isOk());
  std::vector<int> ids;
  while (first.next(h).isOk()) ids.push_back(h->id());
  // Instance 2 was removed before the cursor reached it, so the walk goes from 1 straight to 3.
  EXPECT_EQ(ids, (std::vector<int>{3, 4}));
  // A new lookup shows that the name went into the instance and not just into the handle that
  // streamed it.
  ASSERT_TRUE(KdbTestItem::lookup(h, 1).isOk());
  EXPECT_EQ(h->name(), "renamed");
}

TEST_F(KdbStreamTest, StreamedValuesConvertLikeCachedOnes) {
  KdbIter<KdbTestItem> it;
  ASSERT_TRUE(KdbTestItem::getAll(it).isOk());
  KdbRef<KdbTestItem> h;
  ASSERT_TRUE(it.next(h).isOk());
  const Attribute& count = KdbTestItem::a_count;
  const Attribute& value = KdbTestItem::a_value;
  KdbString streamedText, cachedText;
  double streamedReal = 0, cachedReal = 0;
  std::int64_t streamedInt = 0, cachedInt = 0;
  // The streamed reads all come before the lookup that reaches the same instance by another way.
  ASSERT_TRUE(h.getValue(count, streamedText).isOk());
  ASSERT_TRUE(h.getValue(count, streamedReal).isOk());
  ASSERT_TRUE(h.getValue(value, streamedInt).isOk());
  KdbRef<KdbTestItem> cached;
  ASSERT_TRUE(KdbTestItem::lookup(cached, 1).isOk());
  ASSERT_TRUE(cached.getValue(count, cachedText).isOk());
  ASSERT_TRUE(cached.getValue(count, cachedReal).isOk());
  ASSERT_TRUE(cached.getValue(value, cachedInt).isOk());
  // The literal catches the case where both ways agree on a wrong text.
  EXPECT_EQ(streamedText, "10");
  EXPECT_EQ(streamedText, cachedText);
  EXPECT_DOUBLE_EQ(streamedReal, cachedReal);
  EXPECT_EQ(streamedInt, cachedInt);
  // The stored value is 1 * 1.5 = 1.5; read as an integer it loses its fraction and gives 1.
  EXPECT_EQ(streamedInt, 1);
  EXPECT_TRUE(h.isSame(cached));
  EXPECT_TRUE(*h.getEntity() == KdbTestItem::entity);
}

}  // namespace
