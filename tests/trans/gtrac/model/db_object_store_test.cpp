#include "trans/gtrac/model/db_object.h"

#include "platform/rw/rwerr.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/model_index.h"
#include "trans/gtrac/model/node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <cstdlib>
#include <string>
#include <memory>
#include <random>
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

// Ids read from a damaged database or a deck may be any int: a placeholder is made for each, once,
// and found again, negative ids among them (a frame numbered -5 in a property word).
TEST(DbObjectStoreTest, FindOrCreateTakesIdsOfTheWholeRangeOfInt) {
  const int ids[] = {INT32_MIN, -666666, -5, -2, -1, 0, 7, INT32_MAX};
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::vector<int> order(std::begin(ids), std::end(ids));
    std::mt19937 gen(seed);
    std::shuffle(order.begin(), order.end(), gen);
    DbObjectStore<StoreTestObject> store(4);
    std::vector<std::unique_ptr<StoreTestObject>> made;
    for (int id : order) {
      StoreTestObject* o = store.findOrCreate(id);
      ASSERT_NE(o, nullptr) << id;
      EXPECT_EQ(o->id(), id);
      made.emplace_back(o);
    }
    for (int id : order) {
      ASSERT_NE(store.findOrCreate(id), nullptr);
      EXPECT_EQ(store.findOrCreate(id)->id(), id);
      EXPECT_EQ(store.find(id), store.findOrCreate(id));
    }
    EXPECT_EQ(store.entries(), static_cast<int>(order.size()));
  }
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

// A seek answers as a search of the store for every order of ids, while the objects it does not
// find are inserted as they are asked for (as a group read adds the members it lacks).
TEST(DbObjectStoreSeekTest, AnswersAsFindWhileMissingObjectsAreInserted) {
  struct Case {
    const char* name;
    std::vector<int> asked;
  };
  const std::vector<Case> cases = {
      {"ascending with gaps", {1, 2, 3, 4, 6, 9, 10, 11, 30, 31, 60, 61}},
      {"descending", {61, 60, 31, 30, 11, 10, 9, 6, 4, 3, 2, 1}},
      {"shuffled", {10, 3, 31, 2, 60, 9, 1, 61, 4, 30, 6, 11}},
      {"repeats", {2, 2, 3, 3, 3, 30, 30, 2, 61, 61}},
      {"back below an inserted id", {5, 7, 6, 8, 4, 9}},
      {"empty", {}},
      {"only absent ids", {-5, 0, 1, 3, 5, 59, 61, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreFixture f(8);
    std::map<int, StoreTestObject*> reference;
    // Held ids 2, 4, ..., 40 and 60, some of them left in the insertion cache.
    for (int id : {40, 2, 60, 38, 4}) reference[id] = f.add(id);
    for (int id = 6; id < 38; id += 2) reference[id] = f.add(id);
    DbObjectStoreSeek<StoreTestObject> seek(f.store);
    for (int id : c.asked) {
      const auto it = reference.find(id);
      StoreTestObject* expected = it == reference.end() ? nullptr : it->second;
      StoreTestObject* got = seek.find(id);
      ASSERT_EQ(got, expected) << "id " << id;
      if (!got) reference[id] = f.add(id);
    }
    std::vector<int> all;
    for (const auto& [id, o] : reference) all.push_back(id);
    EXPECT_EQ(f.ids(), all);
  }
}

TEST(DbObjectStoreTest, ShuffledInsertsFindAndIterateInOrder) {
  // The cache of 415 entries fills and merges into the main array 240 times. A million inserts is
  // timed by BM_StoreShuffledInserts (bench_model_objects).
  constexpr int kCount = 100000;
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
  ASSERT_EQ(f.store.cacheCapacity(), 415);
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

namespace {

// The two kinds of entries: object pointers, and block numbers of the model's arena (nodes),
// with some nodes made outside the arena (too large for a block) among them.
struct StoreTestPointerEntries {
  using T = StoreTestObject;
  static constexpr const char* kName = "pointer entries";
  std::vector<std::unique_ptr<T>> owned;
  T* make(int id) {
    owned.push_back(std::make_unique<T>(id));
    return owned.back().get();
  }
};

class StoreLargeNode : public GTraC::Node {
 public:
  explicit StoreLargeNode(int id) : GTraC::Node(id) {}
  char pad[320] = {};
};

struct StoreTestBlockEntries {
  using T = GTraC::Node;
  static constexpr const char* kName = "block entries";
  std::vector<std::unique_ptr<T>> owned;
  std::vector<std::unique_ptr<StoreLargeNode>> large;  // deleted as the class they were made as
  T* make(int id) {
    if ((owned.size() + large.size()) % 5 == 3) {
      large.push_back(std::make_unique<StoreLargeNode>(id));
      return large.back().get();
    }
    owned.push_back(std::make_unique<T>(id));
    return owned.back().get();
  }
};

// Block numbers only, rising with the order the nodes are made in.
struct StoreTestRunEntries {
  using T = GTraC::Node;
  static constexpr const char* kName = "block entries in runs";
  std::vector<std::unique_ptr<T>> owned;
  T* make(int id) {
    owned.push_back(std::make_unique<T>(id));
    return owned.back().get();
  }
};

struct StoreTestOp {
  enum Kind { kInsert, kAppend, kRemove, kResize, kShrink, kCopy } kind;
  int value;  // the id, or the size of a resize
};

// A small generator of repeatable pseudo-random numbers.
struct StoreTestLcg {
  std::uint32_t state;
  int below(int n) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
  }
};

std::vector<int> storeShuffled(int count, int step, std::uint32_t seed) {
  std::vector<int> ids;
  for (int i = 1; i <= count; ++i) ids.push_back(i * step);
  StoreTestLcg r{seed};
  for (int i = count - 1; i > 0; --i) std::swap(ids[static_cast<size_t>(i)], ids[static_cast<size_t>(r.below(i + 1))]);
  return ids;
}

struct StoreTestScript {
  const char* name;
  std::vector<StoreTestOp> ops;
};

std::vector<StoreTestScript> storeScripts() {
  std::vector<StoreTestScript> out;
  auto add = [&out](const char* name, const std::function<void(std::vector<StoreTestOp>&)>& fill) {
    out.push_back({name, {}});
    fill(out.back().ops);
  };
  add("ascending inserts", [](auto& ops) {
    for (int id = 1; id <= 2500; ++id) ops.push_back({StoreTestOp::kInsert, id});
  });
  add("descending inserts", [](auto& ops) {
    for (int id = 2500; id >= 1; --id) ops.push_back({StoreTestOp::kInsert, id * 2});
  });
  add("shuffled inserts with gaps", [](auto& ops) {
    for (int id : storeShuffled(3000, 3, 7)) ops.push_back({StoreTestOp::kInsert, id});
  });
  add("appends, lower ids refused", [](auto& ops) {
    StoreTestLcg r{11};
    int top = 0;
    for (int i = 0; i < 2000; ++i) {
      const int id = r.below(4) == 0 ? std::max(1, top - r.below(50)) : top + 1 + r.below(3);
      top = std::max(top, id);
      ops.push_back({StoreTestOp::kAppend, id});
    }
  });
  add("removes between inserts", [](auto& ops) {
    const std::vector<int> ids = storeShuffled(2000, 2, 3);
    for (size_t i = 0; i < ids.size(); ++i) {
      ops.push_back({StoreTestOp::kInsert, ids[i]});
      if (i % 3 == 2) ops.push_back({StoreTestOp::kRemove, ids[i - 1]});
    }
    for (int id : storeShuffled(500, 8, 5)) ops.push_back({StoreTestOp::kRemove, id});
    for (int id : storeShuffled(700, 5, 9)) ops.push_back({StoreTestOp::kInsert, id + 1});
  });
  add("resize down, up and to the count", [](auto& ops) {
    for (int id : storeShuffled(2000, 1, 13)) ops.push_back({StoreTestOp::kInsert, id});
    ops.push_back({StoreTestOp::kResize, 700});
    for (int id : storeShuffled(900, 4, 17)) ops.push_back({StoreTestOp::kInsert, 700 + id});
    ops.push_back({StoreTestOp::kShrink, 0});
    for (int id = 1; id <= 40; ++id) ops.push_back({StoreTestOp::kInsert, 100000 - id});
    ops.push_back({StoreTestOp::kResize, 5000});
    ops.push_back({StoreTestOp::kResize, 0});
    for (int id : storeShuffled(300, 2, 19)) ops.push_back({StoreTestOp::kInsert, id});
  });
  add("ascending, then changes near the top and far below it", [](auto& ops) {
    for (int id = 1; id <= 12000; ++id) ops.push_back({StoreTestOp::kInsert, 2 * id});
    for (int id : {23999, 23001, 23003}) ops.push_back({StoreTestOp::kInsert, id});
    ops.push_back({StoreTestOp::kRemove, 23000});
    ops.push_back({StoreTestOp::kCopy, 0});
    ops.push_back({StoreTestOp::kRemove, 40});
    ops.push_back({StoreTestOp::kInsert, 101});
    ops.push_back({StoreTestOp::kInsert, 30000});
    ops.push_back({StoreTestOp::kResize, 0});
    for (int id = 1; id <= 3000; ++id) ops.push_back({StoreTestOp::kInsert, id});
    ops.push_back({StoreTestOp::kInsert, 2});
    ops.push_back({StoreTestOp::kRemove, 2999});
    ops.push_back({StoreTestOp::kResize, 2000});
    ops.push_back({StoreTestOp::kAppend, 2001});
  });
  add("random mix with copies", [](auto& ops) {
    StoreTestLcg r{23};
    for (int i = 0; i < 6000; ++i) {
      const int pick = r.below(100);
      const int id = 1 + r.below(4000);
      if (pick < 55)
        ops.push_back({StoreTestOp::kInsert, id});
      else if (pick < 70)
        ops.push_back({StoreTestOp::kAppend, id});
      else if (pick < 95)
        ops.push_back({StoreTestOp::kRemove, id});
      else if (pick < 97)
        ops.push_back({StoreTestOp::kCopy, 0});
      else if (pick < 99)
        ops.push_back({StoreTestOp::kShrink, 0});
      else
        ops.push_back({StoreTestOp::kResize, r.below(3000)});
    }
  });
  return out;
}

// Every id of the model is found at its rank, absent ids are not, and iteration gives the
// model's objects in order.
template <class T>
void storeExpectLike(DbObjectStore<T>& store, const std::map<int, T*>& model, const std::string& where) {
  ASSERT_EQ(store.entries(), static_cast<int>(model.size())) << where;
  std::vector<T*> walked;
  DbObjectStoreIterator<T> it(store);
  while (T* o = it()) walked.push_back(o);
  std::vector<T*> expected;
  for (const auto& [id, o] : model) expected.push_back(o);
  ASSERT_EQ(walked, expected) << where;
  int rank = 0;
  for (const auto& [id, o] : model) {
    EXPECT_EQ(store.find(id), o) << where << " id " << id;
    EXPECT_EQ(store.indexOf(id), rank) << where << " id " << id;
    EXPECT_EQ(store.at(rank), o) << where << " id " << id;
    if (!model.count(id + 1)) {
      EXPECT_EQ(store.find(id + 1), nullptr) << where << " id " << id + 1;
    }
    ++rank;
  }
  EXPECT_EQ(store.find(0), nullptr) << where;
  EXPECT_EQ(store.maxId(), model.empty() ? 0 : model.rbegin()->first) << where;
  EXPECT_GE(store.capacity(), store.entries()) << where;
}

template <class Entries>
void storeRunScript(const StoreTestScript& script) {
  using T = typename Entries::T;
  Entries objects;
  DbObjectStore<T> store;
  std::map<int, T*> model;
  const std::string name = std::string(Entries::kName) + ", " + script.name;
  int step = 0;
  for (const StoreTestOp& op : script.ops) {
    const std::string where = name + ", step " + std::to_string(step++);
    switch (op.kind) {
      case StoreTestOp::kInsert:
        if (model.count(op.value)) continue;  // the model keeps one object an id
        model[op.value] = objects.make(op.value);
        store.insert(model[op.value]);
        break;
      case StoreTestOp::kAppend: {
        if (model.count(op.value)) continue;
        T* o = objects.make(op.value);
        const bool above = model.empty() || op.value > model.rbegin()->first;
        ASSERT_EQ(store.append(o), above ? 0 : 1) << where;
        if (above) model[op.value] = o;
        break;
      }
      case StoreTestOp::kRemove: {
        const auto at = model.find(op.value);
        if (at == model.end()) {
          T* stranger = objects.make(op.value);
          store.remove(stranger);
        } else {
          store.remove(at->second);
          model.erase(at);
        }
        break;
      }
      case StoreTestOp::kResize:
        store.resize(op.value);
        while (static_cast<int>(model.size()) > op.value) model.erase(std::prev(model.end()));
        ASSERT_EQ(store.capacity(), op.value) << where;
        break;
      case StoreTestOp::kShrink:
        store.resize(store.entries());
        ASSERT_EQ(store.capacity(), static_cast<int>(model.size())) << where;
        break;
      case StoreTestOp::kCopy: {
        DbObjectStore<T> copy(store);
        storeExpectLike(copy, model, where + " (copy)");
        // The copy's own changes leave the store as it was.
        if (!model.empty()) copy.remove(model.begin()->second);
        copy.insert(objects.make(model.empty() ? 1 : model.rbegin()->first + 1));
        break;
      }
    }
    ASSERT_EQ(store.entries(), static_cast<int>(model.size())) << where;
    const auto at = model.find(op.value);
    ASSERT_EQ(store.find(op.value), at == model.end() ? nullptr : at->second) << where;
    if (step % 211 == 0) storeExpectLike(store, model, where);
    if (::testing::Test::HasFailure()) return;
  }
  storeExpectLike(store, model, name + ", end");
}

}  // namespace

TEST(DbObjectStoreEntriesTest, StoresOfNodesAndElementsKeepBlockNumbers) {
  EXPECT_EQ(NodeStore().entryBytes(), 4);
  EXPECT_EQ(ElementStore().entryBytes(), 4);
  EXPECT_EQ(DbObjectStore<GTraC::Element>().entryBytes(), 4);
  EXPECT_EQ(DbObjectStore<StoreTestObject>().entryBytes(), static_cast<int>(sizeof(void*)));
}

TEST(DbObjectStoreEntriesTest, OperationsAnswerAsAnOrderedMapForBothEntryKinds) {
  for (const StoreTestScript& script : storeScripts()) {
    storeRunScript<StoreTestPointerEntries>(script);
    storeRunScript<StoreTestBlockEntries>(script);
    storeRunScript<StoreTestRunEntries>(script);
    if (HasFailure()) return;
  }
}

TEST(DbObjectStoreEntriesTest, NodesMadeOnTheStackAndElementsMixInOneStore) {
  // Objects outside the arena take places in the store's own table, reused after a removal.
  GTraC::Node onStack(5);
  std::vector<std::unique_ptr<GTraC::Node>> inArena;
  NodeStore nodes;
  for (int id : {9, 1, 7, 3}) {
    inArena.push_back(std::make_unique<GTraC::Node>(id));
    nodes.insert(inArena.back().get());
  }
  nodes.insert(&onStack);
  EXPECT_EQ(nodes.find(5), &onStack);
  EXPECT_EQ(nodes.at(2), &onStack);
  EXPECT_EQ(nodes.indexOf(5), 2);
  nodes.remove(&onStack);
  EXPECT_EQ(nodes.find(5), nullptr);
  GTraC::Node again(6);
  nodes.insert(&again);
  EXPECT_EQ(nodes.find(6), &again);
  EXPECT_EQ(nodes.find(9), inArena[0].get());
  // Ids changed in place are found again after the sort.
  inArena[0]->setId(2);
  again.setId(10);
  nodes.sortById();
  std::vector<int> ids;
  DbObjectStoreIterator<GTraC::Node> it(nodes);
  while (GTraC::Node* n = it()) ids.push_back(n->id());
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 7, 10}));
  EXPECT_EQ(nodes.find(10), &again);
  EXPECT_EQ(nodes.find(2), inArena[0].get());

  ElementStore elements;
  GTraC::Element local(4);
  auto made = std::make_unique<GTraC::Element>(2);
  elements.insert(&local);
  elements.insert(made.get());
  EXPECT_EQ(elements.at(0), made.get());
  EXPECT_EQ(elements.at(1), &local);
}

// Blocks that earlier tests gave back while other objects of the same size stayed alive are
// handed out again first, in any order. Objects made and kept until a batch of them takes blocks
// numbered one after the other (a new chunk may start once) leave only fresh blocks to come.
template <class T>
std::vector<std::unique_ptr<T>> storeTakeFreedBlocks() {
  constexpr int kBatch = 1024;
  std::vector<std::unique_ptr<T>> taken;
  for (;;) {
    int breaks = 0;
    std::uint32_t last = 0;
    for (int i = 0; i < kBatch; ++i) {
      taken.push_back(std::make_unique<T>(1));
      const std::uint32_t number = GTraC::modelindex::blockNumberOf(taken.back().get());
      if (i > 0 && number != last + 1) breaks += number > last ? 1 : 2;
      last = number;
    }
    if (breaks <= 1) return taken;
  }
}

void storeObjectsMadeInOrder();

TEST(DbObjectStoreEntriesTest, ObjectsMadeAndStoredInOrderTakeNoArray) {
  // In a process of its own: blocks that earlier tests gave back come out of step in any order of
  // the tests.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        storeObjectsMadeInOrder();
        std::exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

void storeObjectsMadeInOrder() {
  // Nodes then elements, as a deck is read: each store's block numbers rise by one but where the
  // arena starts a chunk.
  constexpr int kCount = 100000;
  const auto heldNodes = storeTakeFreedBlocks<GTraC::Node>();
  const auto heldElements = storeTakeFreedBlocks<GTraC::Element>();
  std::vector<std::unique_ptr<GTraC::Node>> nodeObjects;
  std::vector<std::unique_ptr<GTraC::Element>> elementObjects;
  NodeStore nodes;
  ElementStore elements;
  for (int id = 1; id <= kCount; ++id) {
    nodeObjects.push_back(std::make_unique<GTraC::Node>(id));
    nodes.insert(nodeObjects.back().get());
  }
  for (int id = 1; id <= kCount; ++id) {
    elementObjects.push_back(std::make_unique<GTraC::Element>(id));
    elements.insert(elementObjects.back().get());
  }
  for (const DbObjectStoreBase* store :
       {static_cast<DbObjectStoreBase*>(&nodes), static_cast<DbObjectStoreBase*>(&elements)}) {
    EXPECT_EQ(store->entries(), kCount);
    // Blocks freed by other objects and made again take chunks of their own out of step.
    EXPECT_LT(store->mainBytes(), static_cast<std::size_t>(kCount) * 4 / 10);
  }
  for (int id = 1; id <= kCount; id += 997) {
    EXPECT_EQ(nodes.find(id), nodeObjects[static_cast<std::size_t>(id - 1)].get()) << id;
    EXPECT_EQ(elements.at(id - 1), elementObjects[static_cast<std::size_t>(id - 1)].get()) << id;
  }
  // A change far below the top gives the array back.
  nodes.remove(nodeObjects[10].get());
  EXPECT_EQ(nodes.mainBytes(), static_cast<std::size_t>(nodes.capacity()) * 4);
  EXPECT_EQ(nodes.find(11), nullptr);
  EXPECT_EQ(nodes.find(12), nodeObjects[11].get());
}
