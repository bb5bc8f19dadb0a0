#include "trans/gtrac/model/db_object.h"

#include "platform/rw/rwerr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

class StoreTestObject : public DbObject {
 public:
  explicit StoreTestObject(int id) : DbObject(id) {}
};

// Owns the objects of a test store.
struct StoreFixture {
  DbObjectStore<StoreTestObject> store;
  std::vector<std::unique_ptr<StoreTestObject>> owned;

  explicit StoreFixture(int capacity) : store(capacity) {}
  StoreTestObject* make(int id) {
    owned.push_back(std::make_unique<StoreTestObject>(id));
    return owned.back().get();
  }
  StoreTestObject* add(int id) {
    StoreTestObject* o = make(id);
    store.insert(o);
    return o;
  }
  std::vector<int> ids() {
    std::vector<int> out;
    DbObjectStoreIterator<StoreTestObject> it(store);
    while (StoreTestObject* o = it()) out.push_back(o->id());
    return out;
  }
};

TEST(DbObjectTest, ConstructionAndIds) {
  DbObject a(5);
  EXPECT_EQ(a.id(), 5);
  EXPECT_EQ(a.altID(), 0);
  EXPECT_TRUE(a.incomplete());
  a.setId(7);
  a.setAltID(3);
  a.setIncomplete(false);
  DbObject b(a);
  EXPECT_EQ(b.id(), 7);
  EXPECT_EQ(b.altID(), 3);
  EXPECT_FALSE(b.incomplete());
  EXPECT_TRUE(DbObject::sameId(a, DbObject(7)));
  EXPECT_FALSE(DbObject::sameId(a, DbObject(8)));
}

TEST(DbObjectStoreTest, CacheCapacityFollowsTheCapacity) {
  const int cases[][2] = {{0, 4}, {64, 14}, {100, 17}, {1000, 45}, {10000, 134}};
  for (const auto& c : cases) EXPECT_EQ(DbObjectStoreBase::cacheCapacityFor(c[0]), c[1]) << c[0];
}

TEST(DbObjectStoreTest, EmptyStore) {
  StoreFixture f(64);
  EXPECT_EQ(f.store.find(1), nullptr);
  EXPECT_EQ(f.store.maxId(), 0);
  EXPECT_EQ(f.store.at(0), nullptr);
  EXPECT_EQ(f.store.entries(), 0);
  EXPECT_TRUE(f.ids().empty());
}

TEST(DbObjectStoreTest, CapacityZeroGrowsByItsCache) {
  StoreFixture f(0);
  EXPECT_EQ(f.store.cacheCapacity(), 4);
  f.add(1);
  EXPECT_EQ(f.store.capacity(), 4);
  EXPECT_NE(f.store.find(1), nullptr);
}

TEST(DbObjectStoreTest, AscendingInsertsGrowAndStayFindable) {
  StoreFixture f(64);
  for (int i = 1; i <= 1000; ++i) {
    f.add(i);
    if (i == 64) {
      EXPECT_EQ(f.store.capacity(), 64);
    }
    if (i == 65) {
      EXPECT_EQ(f.store.capacity(), 78);
    }
  }
  EXPECT_EQ(f.store.entries(), 1000);
  for (int i = 1; i <= 1000; ++i) {
    ASSERT_NE(f.store.find(i), nullptr) << i;
    EXPECT_EQ(f.store.find(i)->id(), i);
  }
  EXPECT_EQ(f.store.find(0), nullptr);
  EXPECT_EQ(f.store.find(1001), nullptr);
  const std::vector<int> ids = f.ids();
  ASSERT_EQ(ids.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(ids[static_cast<size_t>(i)], i + 1);
}

// Ids above every held id go straight to the main array, others to the cache; both stay
// findable and iterate in order, a repeated id included.
TEST(DbObjectStoreTest, AscendingRunsMixWithLowerIds) {
  StoreFixture f(8);
  const int ids[] = {10, 20, 30, 15, 40, 12, 50, 50, 5, 60, 35, 70};
  for (int id : ids) f.add(id);
  for (int id : ids) ASSERT_NE(f.store.find(id), nullptr) << id;
  EXPECT_EQ(f.store.find(11), nullptr);
  EXPECT_EQ(f.store.maxId(), 70);
  EXPECT_EQ(f.store.entries(), 12);
  EXPECT_EQ(f.ids(), (std::vector<int>{5, 10, 12, 15, 20, 30, 35, 40, 50, 50, 60, 70}));
  EXPECT_EQ(f.store.indexOf(35), 6);
  f.add(80);
  EXPECT_EQ(f.store.at(12)->id(), 80);
}

TEST(DbObjectStoreTest, InsertOrderDoesNotMatter) {
  StoreFixture up(8), down(8), mixed(8);
  const int scattered[] = {50, 3, 77, 12, 9, 100, 1, 64, 33, 2, 88, 41, 5, 19, 70, 26};
  for (int id : scattered) mixed.add(id);
  for (int id = 1; id <= 100; ++id) up.add(id);
  for (int id = 100; id >= 1; --id) down.add(id);
  EXPECT_EQ(up.ids(), down.ids());
  std::vector<int> expect(std::begin(scattered), std::end(scattered));
  std::sort(expect.begin(), expect.end());
  EXPECT_EQ(mixed.ids(), expect);
  for (int id : scattered) EXPECT_NE(mixed.store.find(id), nullptr) << id;
  EXPECT_EQ(mixed.store.find(4), nullptr);
}

TEST(DbObjectStoreTest, DuplicatesAreKeptAndCounted) {
  for (bool atEnd : {false, true}) {
    StoreFixture f(64);
    f.add(1);
    f.add(5);
    StoreTestObject* a = f.add(7);
    StoreTestObject* b = f.add(7);
    if (!atEnd) f.add(9);
    EXPECT_EQ(f.store.entries(), atEnd ? 4 : 5);
    StoreTestObject* found = f.store.find(7);
    EXPECT_TRUE(found == a || found == b);
    int count = 0, position = -1;
    StoreTestObject* first = f.store.findRun(7, count, position);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(first->id(), 7);
    EXPECT_EQ(f.store.indexOf(7), 2);
    EXPECT_EQ(f.store.findRun(8, count, position), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(position, -1);
  }
}

TEST(DbObjectStoreTest, MaxIdLooksAtTheCache) {
  StoreFixture f(64);
  f.add(10);
  f.store.flush();
  f.add(12);
  EXPECT_EQ(f.store.maxId(), 12);

  StoreFixture g(64);
  g.add(0);
  g.add(-1);
  EXPECT_EQ(g.store.maxId(), 0);
}

TEST(DbObjectStoreTest, AppendRefusesIdsNotAboveTheLargest) {
  StoreFixture f(64);
  f.add(10);
  EXPECT_EQ(f.store.append(f.make(10)), 1);
  EXPECT_EQ(f.store.append(f.make(3)), 1);
  EXPECT_EQ(f.store.entries(), 1);
  EXPECT_EQ(f.store.append(f.make(11)), 0);
  EXPECT_EQ(f.store.entries(), 2);
}

TEST(DbObjectStoreTest, RemoveTakesOutByIdAndIgnoresUnknownIds) {
  StoreFixture f(64);
  for (int id = 1; id <= 5; ++id) f.add(id);
  StoreTestObject* stranger = f.make(42);
  f.store.remove(stranger);
  EXPECT_EQ(f.store.entries(), 5);
  f.store.remove(f.store.find(3));
  EXPECT_EQ(f.store.find(3), nullptr);
  EXPECT_EQ(f.ids(), (std::vector<int>{1, 2, 4, 5}));
}

TEST(DbObjectStoreTest, ResizeBelowTheCountDropsTheTail) {
  StoreFixture f(64);
  for (int id = 1; id <= 10; ++id) f.add(id);
  f.store.resize(4);
  EXPECT_EQ(f.store.entries(), 4);
  EXPECT_EQ(f.store.capacity(), 4);
  EXPECT_EQ(f.ids(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(f.store.find(5), nullptr);
}

TEST(DbObjectStoreTest, FindOrCreateMakesOnePlaceholder) {
  DbObjectStore<StoreTestObject> store(64);
  StoreTestObject* a = store.findOrCreate(12);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->id(), 12);
  EXPECT_TRUE(a->incomplete());
  EXPECT_EQ(store.findOrCreate(12), a);
  EXPECT_EQ(store.entries(), 1);
  delete a;
}

TEST(DbObjectStoreTest, SortAfterIdsChangeMakesFindWork) {
  StoreFixture f(64);
  for (int id = 1; id <= 20; ++id) f.add(id);
  f.store.flush();
  // Reverse the ids in place: the store is out of order until sorted.
  for (auto& o : f.owned) o->setId(100 - o->id());
  f.store.sortById();
  for (int id = 80; id <= 99; ++id) {
    ASSERT_NE(f.store.find(id), nullptr) << id;
    EXPECT_EQ(f.store.find(id)->id(), id);
  }
  EXPECT_EQ(f.ids().front(), 80);
}

TEST(DbObjectStoreTest, SortWarnsAboutDuplicates) {
  StoreFixture f(64);
  f.add(3);
  f.add(3);
  f.add(1);
  testing::internal::CaptureStdout();
  f.store.sort();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Warning - duplicates found in DbOjectStore!!!\n"), std::string::npos);
}

// Lookups of present and absent ids, with the ids in the main array, in the cache or split
// between them: ids above the largest, below the smallest and in the gaps are absent, present ids
// are found, and inserting an absent id keeps the store in order.
TEST(DbObjectStoreTest, LookupsOfAbsentIdsAboveBelowAndBetween) {
  struct Case {
    const char* what;
    std::vector<int> ids;  // inserted in this order
    bool flush;
  } cases[] = {
      {"ascending, all merged", {2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, true},
      {"ascending, in the cache", {2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, false},
      {"descending", {20, 18, 16, 14, 12, 10, 8, 6, 4, 2}, false},
      {"mixed", {10, 2, 20, 6, 14, 4, 18, 8, 16, 12}, false},
      {"sparse", {2, 4, 6, 1000, 2000, 5000, 90000, 90002, 90004, 1000000}, false},
  };
  for (const Case& c : cases) {
    StoreFixture f(8);  // a small cache: the ids spill into the main array
    for (int id : c.ids) f.add(id);
    if (c.flush) f.store.flush();
    std::vector<int> sorted = c.ids;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(f.ids(), sorted) << c.what;
    for (int id : c.ids) {
      ASSERT_NE(f.store.find(id), nullptr) << c.what << " " << id;
      EXPECT_EQ(f.store.find(id)->id(), id) << c.what;
      EXPECT_GE(f.store.indexOf(id), 0) << c.what << " " << id;
    }
    const int absent[] = {-1, 0, 1, 3, 7, 21, 999, 90001, 1000001, 2000000000};
    for (int id : absent) {
      if (std::find(c.ids.begin(), c.ids.end(), id) != c.ids.end()) continue;
      EXPECT_EQ(f.store.find(id), nullptr) << c.what << " " << id;
      EXPECT_EQ(f.store.indexOf(id), -1) << c.what << " " << id;
      EXPECT_FALSE(f.store.contains(id)) << c.what << " " << id;
    }
    // New ids above, below and between the others go to their places.
    for (int id : {3000000, 3, -1, 7}) {
      if (std::find(c.ids.begin(), c.ids.end(), id) != c.ids.end()) continue;
      f.add(id);
      sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), id), id);
    }
    EXPECT_EQ(f.ids(), sorted) << c.what;
    for (int id : sorted) EXPECT_EQ(f.store.find(id)->id(), id) << c.what;
  }
}

// Sorting a store whose ids ascend already keeps its order and prints nothing; a store whose
// ids came out of order by their changes, or holds duplicates, is sorted as before.
TEST(DbObjectStoreTest, SortOfAnOrderedStoreChangesNothing) {
  StoreFixture f(16);
  for (int id = 1; id <= 40; ++id) f.add(id * 3);
  std::vector<StoreTestObject*> before;
  for (int i = 0; i < 40; ++i) before.push_back(f.store.at(i));
  testing::internal::CaptureStdout();
  f.store.sort();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  for (int i = 0; i < 40; ++i) EXPECT_EQ(f.store.at(i), before[static_cast<std::size_t>(i)]) << i;

  // One id moved below its neighbour: the store is sorted again.
  before[30]->setId(4);
  f.store.sort();
  std::vector<int> ids = f.ids();
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  EXPECT_EQ(ids[1], 4);
  EXPECT_EQ(f.store.find(4), before[30]);

  // Two equal ids side by side are still reported.
  before[10]->setId(before[11]->id());
  testing::internal::CaptureStdout();
  f.store.sort();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Warning - duplicates found"), std::string::npos);
}

TEST(DbObjectStoreTest, CopySharesObjectsButNotArrays) {
  auto f = std::make_unique<StoreFixture>(64);
  for (int id = 1; id <= 30; ++id) f->add(id);
  {
    DbObjectStore<StoreTestObject> copy(f->store);
    EXPECT_EQ(copy.entries(), 30);
    EXPECT_EQ(copy.find(7), f->store.find(7));
    copy.insert(f->make(99));
    EXPECT_EQ(f->store.find(99), nullptr);
  }
  // The original is intact after the copy is gone.
  EXPECT_EQ(f->store.entries(), 30);
  EXPECT_NE(f->store.find(30), nullptr);
}

TEST(DbObjectStoreTest, AtMergesTheCache) {
  StoreFixture f(64);
  f.add(5);
  f.add(2);
  f.add(9);
  ASSERT_NE(f.store.at(0), nullptr);
  EXPECT_EQ(f.store.at(0)->id(), 2);
  EXPECT_EQ(f.store.at(2)->id(), 9);
  EXPECT_EQ(f.store.at(3), nullptr);
  EXPECT_EQ(f.store.at(-1), nullptr);
}

}  // namespace

namespace {

TEST(DbObjectStoreTest, OneMillionShuffledInsertsFindAndIterateInOrder) {
  constexpr int kCount = 1000000;
  std::vector<int> order(kCount);
  for (int i = 0; i < kCount; ++i) order[static_cast<size_t>(i)] = 2 * i + 1;  // odd ids
  uint32_t seed = 12345;
  for (size_t i = order.size() - 1; i > 0; --i) {
    seed = seed * 1664525u + 1013904223u;
    std::swap(order[i], order[seed % (i + 1)]);
  }
  // Readers that know the number of objects size the store first.
  StoreFixture f(1024);
  f.store.resize(kCount);
  f.owned.reserve(kCount + 8);
  for (int id : order) f.add(id);
  ASSERT_EQ(f.store.entries(), kCount);
  EXPECT_EQ(f.store.maxId(), 2 * kCount - 1);
  for (int i = 0; i < kCount; i += 997) {
    const int id = 2 * i + 1;
    ASSERT_NE(f.store.find(id), nullptr) << id;
    EXPECT_EQ(f.store.find(id)->id(), id);
    EXPECT_EQ(f.store.find(id + 1), nullptr);
  }
  const std::vector<int> ids = f.ids();
  ASSERT_EQ(ids.size(), static_cast<size_t>(kCount));
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

}  // namespace
