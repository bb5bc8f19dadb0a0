/*
 * Tests a chained hash table, its lookup by table name, its statistics, and a layer that keeps
 * tuples of integers unique by their leading words. Tables hold either pointers to plain items or
 * intrusive items that carry their own chain link. In both forms the caller owns the items, which
 * must stay at the same address while the table refers to them. Walks and repeated searches keep
 * their position in a cursor that starts zeroed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "isolate.h"
#include "utilities/hash/hash.h"

namespace {

struct Item {
  int tag;
  int key;
};

int ItemHash(const void* p) { return static_cast<const Item*>(p)->key; }
int ItemCompare(const void* a, const void* b) {
  return static_cast<const Item*>(a)->key - static_cast<const Item*>(b)->key;
}

// Item for the intrusive tables: the link comes first and starts null, and the table chains items
// through it, so one Node can sit in only one table at a time.
struct Node {
  void* link;
  int key;
};
int NodeHash(const void* p) { return static_cast<const Node*>(p)->key; }
int NodeCompare(const void* a, const void* b) {
  return static_cast<const Node*>(a)->key - static_cast<const Node*>(b)->key;
}

std::string Stats(HashTable* t, int flags) {
  char buf[1024] = {0};
  // The stream is offered one byte less than the buffer, so the last zero stays and the text is
  // terminated even when it fills the stream.
  FILE* f = fmemopen(buf, sizeof buf - 1, "w");
  HashPrintStats(t, flags, f);
  // Closing flushes the stream; until then buf may lack some of the text.
  std::fclose(f);
  return buf;
}

}  // namespace

TEST(Hash, AddFindDeleteNonIntrusive) {
  HashTable* t = HashInit(ItemHash, ItemCompare, 7);
  ASSERT_NE(t, nullptr);
  std::vector<Item> items;
  // The keys run from -20 to 1999, 674 items for 7 buckets, so chains are long and negative hash
  // values occur too. The vector is filled before the first HashAdd because a later push_back
  // could move items whose addresses the table holds.
  for (int k = -20; k < 2000; k += 3) items.push_back({0, k});
  for (auto& it : items) ASSERT_EQ(HashAdd(t, &it), 0);
  Item dup{1, items[5].key};
  EXPECT_EQ(HashAdd(t, &dup), 1);
  Item key{0, items[5].key};
  EXPECT_EQ(HashFind(t, &key), &items[5]);  // the first one is kept
  Item missing{0, 2};                       // keys are 1 modulo 3
  EXPECT_EQ(HashFind(t, &missing), nullptr);
  EXPECT_EQ(HashDelete(t, &missing), 1);
  EXPECT_EQ(HashDelete(t, &key), 0);
  EXPECT_EQ(HashFind(t, &key), nullptr);
  for (size_t i = 0; i < items.size(); ++i) {
    if (i == 5) continue;
    ASSERT_EQ(HashFind(t, &items[i]), &items[i]) << items[i].key;
  }
  HashDestroy(t);
}

TEST(Hash, ChainsStayInDescendingOrder) {
  // With one bucket all five nodes share a chain, so the walk shows the chain order itself: 3, 9,
  // 1, 7, 5 go in and 9, 7, 5, 3, 1 come out.
  HashTable* t = HashInitOpt(NodeHash, NodeCompare, 1, HASH_INTRUSIVE);
  Node n[5] = {{nullptr, 3}, {nullptr, 9}, {nullptr, 1}, {nullptr, 7}, {nullptr, 5}};
  for (auto& x : n) ASSERT_EQ(HashAdd(t, &x), 0);
  HashCursor cur{};
  std::vector<int> seen;
  while (auto* x = static_cast<Node*>(HashNext(t, &cur))) seen.push_back(x->key);
  EXPECT_EQ(seen, (std::vector<int>{9, 7, 5, 3, 1}));
  HashDestroy(t);
}

TEST(Hash, DeleteDuringWalkVisitsEveryOtherItemOnce) {
  HashTable* t = HashCreate(NodeHash, NodeCompare, 5, HASH_INTRUSIVE, "walk");
  std::vector<Node*> nodes;
  for (int k = 0; k < 40; ++k) {
    nodes.push_back(new Node{nullptr, k});
    ASSERT_EQ(HashAdd(t, nodes.back()), 0);
  }
  HashCursor cur{};
  std::multiset<int> seen;
  while (auto* x = static_cast<Node*>(HashNext(t, &cur))) {
    seen.insert(x->key);
    if (x->key % 2 == 0) {
      // The item just returned is unlinked and freed, so the next HashNext must continue from the
      // cursor without reading x. Deleting an item other than the current one is not covered here.
      ASSERT_EQ(HashDelete(t, x), 0);
      delete x;
    }
  }
  EXPECT_EQ(seen.size(), 40u);
  for (int k = 0; k < 40; ++k) EXPECT_EQ(seen.count(k), 1u);
  HashCursor c2{};
  int left = 0;
  while (auto* x = static_cast<Node*>(HashNext(t, &c2))) {
    EXPECT_EQ(x->key % 2, 1);
    ++left;
    // Freed without HashDelete, so the table still refers to these nodes. Only the running walk
    // and HashDestroy may follow; a search would read freed memory.
    delete x;
  }
  EXPECT_EQ(left, 20);
  HashDestroy(t);
}

TEST(Hash, FindNextWithLooserCompare) {
  // Items keyed by key; the looser compare matches by key / 10.
  HashTable* t = HashCreate([](const void*) { return 0; }, ItemCompare, 3, 0, "near");
  Item it[4] = {{0, 11}, {0, 15}, {0, 27}, {0, 12}};
  for (auto& x : it) HashAdd(t, &x);
  auto tens = [](const void* a, const void* b) {
    return static_cast<const Item*>(a)->key / 10 - static_cast<const Item*>(b)->key / 10;
  };
  // 10 / 10 is 1, which matches 11, 15 and 12, while 27 / 10 is 2 and is passed over.
  Item key{0, 10};
  HashFindCursor cur{};
  std::set<int> got;
  while (auto* x = static_cast<Item*>(HashFindNext(t, tens, &key, &cur))) got.insert(x->key);
  EXPECT_EQ(got, (std::set<int>{11, 12, 15}));
  HashDestroy(t);
}

TEST(Hash, RegistryByName) {
  HashTable* a = HashCreate(ItemHash, ItemCompare, 3, 0, "");
  HashTable* b = HashCreate(ItemHash, ItemCompare, 3, 0, "MyTable");
  char name[64];
  HashTableName(a, name);
  EXPECT_STREQ(name, "NoName");
  // Lookup ignores case, and destroying a table removes its name, as the later null results show.
  EXPECT_EQ(HashFindTable("noname"), a);
  EXPECT_EQ(HashFindTable("MYTABLE"), b);
  EXPECT_EQ(HashFindTable(""), nullptr);
  HashDestroy(b);
  EXPECT_EQ(HashFindTable("mytable"), nullptr);
  HashDestroy(a);
  EXPECT_EQ(HashFindTable("NoName"), nullptr);
}

TEST(Hash, ClearReturnsNodesAndKeepsTableUsable) {
  HashTable* t = HashInit(ItemHash, ItemCompare, 11);
  std::vector<Item> items(1500);  // more than one pool block of nodes
  for (int i = 0; i < 1500; ++i) {
    items[i] = {0, i};
    ASSERT_EQ(HashAdd(t, &items[i]), 0);
  }
  HashClear(t);
  HashCursor cur{};
  EXPECT_EQ(HashNext(t, &cur), nullptr);
  for (int i = 0; i < 1500; ++i) ASSERT_EQ(HashAdd(t, &items[i]), 0);
  EXPECT_EQ(HashFind(t, &items[1499]), &items[1499]);
  HashDestroy(t);
}

TEST(Hash, PrintStats) {
  HashTable* t = HashInitOpt(NodeHash, NodeCompare, 4, HASH_INTRUSIVE);
  Node n[7];
  int keys[7] = {0, 4, 8, 12, 1, 5, 2};  // bucket 0: 4, bucket 1: 2, bucket 2: 1, bucket 3: 0
  for (int i = 0; i < 7; ++i) {
    n[i] = {nullptr, keys[i]};
    HashAdd(t, &n[i]);
  }
  // 127 sets all seven low bits and so asks for every line. No chain has length 3, and no line is
  // printed for it.
  EXPECT_EQ(Stats(t, 127),
            "Total entries = 7\nNumber of buckets = 4\nNumber of zero buckets = 1\n"
            "Number of one buckets = 1\nShortest bucket = 0\nLongest bucket = 4\n"
            "Number buckets (2 to 2) = 1\nNumber buckets (4 to 4) = 1\n");
  HashDestroy(t);

  // Longest chain 1: no chain reaches the lower bound 2, no bin line.
  HashTable* u = HashInitOpt(NodeHash, NodeCompare, 4, HASH_INTRUSIVE);
  Node m{nullptr, 3};
  HashAdd(u, &m);
  EXPECT_EQ(Stats(u, 64), "");
  // Key 3 fills one of the four buckets, which leaves three at zero. Lines follow the table's own
  // order, not the order of the flags.
  EXPECT_EQ(Stats(u, 8 | 4), "Number of zero buckets = 3\nNumber of one buckets = 1\n");
  HashDestroy(u);
}

TEST(Hash, StatsByName) {
  HashTable* t = HashCreate(ItemHash, ItemCompare, 2, 0, "named_stats");
  auto r = RunIsolated({}, [] {
    // Flag value 3 selects the first two lines, a null file means standard output, and the heading
    // shows the name as the caller spelled it.
    HashStatsByName("NAMED_STATS", 3, nullptr);
    HashStatsByName("absent", 3, nullptr);
  });
  EXPECT_EQ(r.out,
            "- - - - - - - - - - - - - - - - - - - - - - - - - - -\n"
            "Statistics for hash table NAMED_STATS\nTotal entries = 0\nNumber of buckets = 2\n"
            "Hash table absent not found\n");
  HashDestroy(t);
}

TEST(Hash, WordOneHelpers) {
  int a[2] = {5, 10}, b[2] = {1, 3};
  EXPECT_EQ(HashKeyOfWord1(a), 10);
  EXPECT_EQ(HashCompareWord1(a, b), 7);
  // The true difference is 4294967294, which wraps to -2 in 32 bits, so only the sign is checked
  // and a plain subtraction would fail.
  int big[2] = {0, 2147483647}, small[2] = {0, -2147483647};
  EXPECT_GT(HashCompareWord1(big, small), 0);
  EXPECT_LT(HashCompareWord1(small, big), 0);
}

TEST(HashUnique, KeyedTuples) {
  HashUnique* h = nullptr;
  // Tuples have three words, of which the first is the key.
  ASSERT_EQ(HashUniqueCreate(3, 1, 17, &h), 0);
  int t1[3] = {4, 5, 6};
  EXPECT_EQ(HashUniqueAdd(h, t1), 0);
  int t2[3] = {4, 8, 9};
  // A key already present returns 1 and the stored words 5 and 6 replace the caller's 8 and 9, so
  // the argument must be writable.
  EXPECT_EQ(HashUniqueAdd(h, t2), 1);
  EXPECT_EQ(t2[1], 5);
  EXPECT_EQ(t2[2], 6);
  int t3[3] = {-7, 1, 2};
  EXPECT_EQ(HashUniqueAdd(h, t3), 0);
  int q[3] = {-7, 0, 0};
  EXPECT_EQ(HashUniqueFind(h, q), 0);
  EXPECT_EQ(q[2], 2);
  int none[3] = {99, 0, 0};
  // A miss returns -1 and leaves the caller's tuple as it was.
  EXPECT_EQ(HashUniqueFind(h, none), -1);
  EXPECT_EQ(none[1], 0);
  HashUniqueCursor cur{};
  int out[3];
  std::set<int> keys;
  while (HashUniqueNext(h, &cur, out) == 0) keys.insert(out[0]);
  EXPECT_EQ(keys, (std::set<int>{4, -7}));
  const int gone[3] = {4, 0, 0};
  EXPECT_EQ(HashUniqueRemove(h, gone), 0);
  EXPECT_EQ(HashUniqueRemove(h, gone), -1);
  int again[3] = {4, 1, 1};
  EXPECT_EQ(HashUniqueAdd(h, again), 0);  // the key is free again
  EXPECT_EQ(HashFindTable("hash_unique"), h->table);
  EXPECT_EQ(HashUniqueDestroy(h), 0);
}

TEST(HashUnique, MultiWordKeys) {
  HashUnique* h = nullptr;
  ASSERT_EQ(HashUniqueCreate(4, 2, 3, &h), 0);
  for (int i = 0; i < 200; ++i) {
    // The two key words are the last digit and the rest of i, so all 200 pairs differ. Neither
    // word alone would do: 3 occurs in twenty tuples. The pair (3, 7) belongs to i = 73.
    int t[4] = {i % 10, i / 10, i, -i};
    ASSERT_EQ(HashUniqueAdd(h, t), 0) << i;
  }
  int again[4] = {3, 7, 0, 0};
  EXPECT_EQ(HashUniqueAdd(h, again), 1);
  EXPECT_EQ(again[2], 73);
  EXPECT_EQ(again[3], -73);
  HashUniqueDestroy(h);
}
