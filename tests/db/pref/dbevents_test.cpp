// Database event listeners and aggregate integer access.
#include "db/util/dbevents.h"

#include <string>

#include "tests/db/pref/dbmodeltest.h"

namespace {

// Handed to the listeners as their user pointer. Each call appends a letter and the event id, so
// one string shows who ran and in what order.
struct Calls {
  std::string log;
};

int recordA(void* event, void* user) {
  static_cast<Calls*>(user)->log += "A" + std::to_string(static_cast<DbEvent*>(event)->id);
  return 0;
}
// Returns 1 where recordA returns 0. The later "B7A7" shows that a nonzero result does not stop
// the listeners after it.
int recordB(void* event, void* user) {
  static_cast<Calls*>(user)->log += "B" + std::to_string(static_cast<DbEvent*>(event)->id);
  return 1;
}

TEST(DbEvents, ListenersAreCalledInRegistrationOrder) {
  Calls calls;
  DbEventListenerItem* a = DbEventListenerAdd(103, &recordA, &calls);
  DbEventListenerItem* b = DbEventListenerAdd(103, &recordB, &calls);
  // Shares the log but listens to another type; a second "A7" would reveal a call for the wrong
  // type.
  DbEventListenerItem* other = DbEventListenerAdd(179, &recordA, &calls);
  ASSERT_TRUE(a && b && other);
  DbEvent e{103, 2, 7};
  DbEventNotify(&e);
  EXPECT_EQ(calls.log, "A7B7");

  DbEventListenerRemove(a);
  calls.log.clear();
  DbEventNotify(&e);
  EXPECT_EQ(calls.log, "B7");

  // A listener added after a removal goes to the end again.
  DbEventListenerItem* a2 = DbEventListenerAdd(103, &recordA, &calls);
  calls.log.clear();
  DbEventNotify(&e);
  EXPECT_EQ(calls.log, "B7A7");

  // The listeners point at the local calls object, so they must be gone before it goes out of
  // scope.
  DbEventListenerRemove(b);
  DbEventListenerRemove(a2);
  DbEventListenerRemove(other);
  calls.log.clear();
  DbEventNotify(&e);
  EXPECT_EQ(calls.log, "");
}

TEST(DbEvents, RemovingTheLastKeepsTheListAppendable) {
  Calls calls;
  DbEventListenerItem* a = DbEventListenerAdd(0, &recordA, &calls);
  DbEventListenerItem* b = DbEventListenerAdd(0, &recordB, &calls);
  // Removing the last item must move the end of the list back to the first one, or the next
  // listener would be attached to a removed item and never called.
  DbEventListenerRemove(b);
  DbEventListenerItem* b2 = DbEventListenerAdd(0, &recordB, &calls);
  DbEvent e{0, 0, 1};
  DbEventNotify(&e);
  EXPECT_EQ(calls.log, "A1B1");
  DbEventListenerRemove(a);
  DbEventListenerRemove(b2);
}

TEST(DbEvents, TypesOutsideTheTableAreRefused) {
  Calls calls;
  // Types 0 to 180 are accepted; 181 and -1, just outside either end, give null.
  EXPECT_EQ(DbEventListenerAdd(181, &recordA, &calls), nullptr);
  EXPECT_EQ(DbEventListenerAdd(-1, &recordA, &calls), nullptr);
  DbEventListenerItem* last = DbEventListenerAdd(180, &recordA, &calls);
  EXPECT_NE(last, nullptr);
  DbEvent bad{181, 0, 1};
  // An event type outside the range, a null event and a type without listeners are each ignored.
  DbEventNotify(&bad);
  DbEventNotify(nullptr);
  DbEvent none{55, 0, 1};
  DbEventNotify(&none);
  EXPECT_EQ(calls.log, "");
  DbEventListenerRemove(last);
  DbEventListenerRemove(nullptr);
}

class DbAggregateTest : public dbmodeltest::ModelDbTest {};

TEST_F(DbAggregateTest, IntegersAreWrittenAndReadByPosition) {
  KdbRef<KdbTestItem> item;
  ASSERT_TRUE(KdbTestItem::insert(item, 1).isOk());
  AggregateHandle dofs(item, KdbTestItem::a_dofs);
  ASSERT_TRUE(dofs.setSize(3).isOk());
  KdbResult r;
  DbAggregateSetInt(dofs, r, 1, 123);
  EXPECT_TRUE(r.isOk());
  EXPECT_EQ(DbAggregateGetInt(dofs, 1), 123);
  EXPECT_EQ(DbAggregateGetInt(dofs, 0), 0);
  // Position 5 lies outside the size of 3. The write reports this through r, but the read just
  // returns 0, the same as for an unwritten element.
  DbAggregateSetInt(dofs, r, 5, 9);
  EXPECT_EQ(r.value(), kdbIndexRange);
  EXPECT_EQ(DbAggregateGetInt(dofs, 5), 0);
}

}  // namespace
