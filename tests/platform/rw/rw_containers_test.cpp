/*
 * Exercises the rw containers through their public calls: vectors kept in order, vectors in
 * insertion order, fixed-length vectors, hash tables, and a linked list of pointers. Small records
 * carry a tag that their comparison ignores, so a test can tell which of several equal entries it
 * got back. The pointer containers are probed with a separate object of equal value, which shows
 * that they compare what is pointed to and not addresses. Other tests pin down growth in steps of
 * 64, the bounds errors and what a failed lookup returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rw/rw.h"

namespace {

// A keyed record: ordered by key, equal when keys are equal; tag tells copies apart.
struct Keyed {
  int key = 0;
  int tag = 0;
  bool operator<(const Keyed& o) const { return key < o.key; }
  bool operator==(const Keyed& o) const { return key == o.key; }
};

// Equality looks at the key alone, so comparing entries directly could not reveal the order inside
// a run of equal keys; the tags can.
std::vector<int> tagsOf(const RWTValSortedVector<Keyed>& v) {
  std::vector<int> t;
  for (size_t i = 0; i < v.entries(); ++i) t.push_back(v[i].tag);
  return t;
}

TEST(RwSortedVector, InsertGoesAfterEqualEntries) {
  struct Case {
    std::vector<Keyed> in;
    std::vector<int> tags;  // expected order of tags
  };
  // In the first case key 1 arrives with tags 2 and 4, key 2 with 1, 3 and 6, and key 3 with 5, so
  // the sorted tags read 2 4 1 3 6 5.
  const Case cases[] = {
      {{{2, 1}, {1, 2}, {2, 3}, {1, 4}, {3, 5}, {2, 6}}, {2, 4, 1, 3, 6, 5}},
      {{{5, 1}, {5, 2}, {5, 3}}, {1, 2, 3}},
      {{{3, 1}, {2, 2}, {1, 3}}, {3, 2, 1}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    RWTValSortedVector<Keyed> v;
    for (const Keyed& k : c.in) EXPECT_TRUE(v.insert(k));
    EXPECT_EQ(tagsOf(v), c.tags);
  }
}

TEST(RwSortedVector, IndexFindsFirstEqualEntry) {
  RWTValSortedVector<Keyed> v;
  // 200 is 28 * 7 + 4, so keys 0 to 3 get one entry more than keys 4 to 6. The first entry
  // inserted for key k has i == k, hence tag k.
  for (int i = 0; i < 200; ++i) v.insert(Keyed{i % 7, i});
  // Key k sits in one run of 29 or 28 entries, first inserted first.
  for (int k = 0; k < 7; ++k) {
    // No stored entry has tag -1, so the lookup can succeed by key alone.
    size_t i = v.index(Keyed{k, -1});
    ASSERT_NE(i, RW_NPOS);
    EXPECT_EQ(v[i].key, k);
    EXPECT_EQ(v[i].tag, k);
    // A smaller key just before i proves that i starts the run. The test for 0 comes first because
    // i - 1 would wrap round in an unsigned index.
    EXPECT_TRUE(i == 0 || v[i - 1].key < k);
    Keyed out;
    EXPECT_TRUE(v.find(Keyed{k, -1}, out));
    EXPECT_EQ(out.tag, k);
    EXPECT_EQ(v.occurrencesOf(Keyed{k, 0}), k < 4 ? 29u : 28u);
  }
  // One key above and one below the stored range take the search off either end.
  EXPECT_EQ(v.index(Keyed{7, 0}), RW_NPOS);
  EXPECT_EQ(v.index(Keyed{-1, 0}), RW_NPOS);
  // A failed find must leave the output argument as it was.
  Keyed untouched{99, 99};
  EXPECT_FALSE(v.find(Keyed{42, 0}, untouched));
  EXPECT_EQ(untouched.tag, 99);
}

TEST(RwSortedVector, EqualityNarrowerThanOrderIsHonoured) {
  // Ordered by key only, but equal only when tags match too.
  struct Pair {
    int key, tag;
    bool operator<(const Pair& o) const { return key < o.key; }
    bool operator==(const Pair& o) const { return key == o.key && tag == o.tag; }
  };
  RWTValSortedVector<Pair> v;
  v.insert({1, 1});
  v.insert({1, 2});
  v.insert({1, 3});
  v.insert({0, 9});
  // The order is {0,9} {1,1} {1,2} {1,3}. The first entry not ordered before the probe is at 1, so
  // the search has to go on through the run until == holds, at 3; for {1,4} the run ends without a
  // match.
  EXPECT_EQ(v.index({1, 3}), 3u);
  EXPECT_EQ(v.index({1, 4}), RW_NPOS);
}

TEST(RwSortedVector, RemoveClearAndRoom) {
  RWTValSortedVector<int> v;
  EXPECT_EQ(v.capacity(), 64u);
  // The values arrive as 64 down to 0, so each goes in at the front, and the 65th no longer fits
  // the first 64 places.
  for (int i = 0; i < 65; ++i) v.insert(64 - i);
  EXPECT_EQ(v.capacity(), 128u);
  EXPECT_EQ(v.entries(), 65u);
  for (size_t i = 0; i < v.entries(); ++i) EXPECT_EQ(v[i], static_cast<int>(i));
  v.insert(10);
  EXPECT_EQ(v.occurrencesOf(10), 2u);
  EXPECT_TRUE(v.remove(10));
  EXPECT_EQ(v.occurrencesOf(10), 1u);
  EXPECT_FALSE(v.remove(1000));
  EXPECT_EQ(v.removeAll(10), 1u);
  EXPECT_EQ(v.removeAt(0), 0);
  // Clearing also gives back the grown room: capacity returns from 128 to 64.
  v.clear();
  EXPECT_TRUE(v.isEmpty());
  EXPECT_EQ(v.capacity(), 64u);
}

struct Card {
  int llc, node, tag;
  // Orders by llc, then by node. The tag takes part in neither comparison, so cards a and d below
  // count as equal.
  bool operator<(const Card& o) const { return llc < o.llc || (llc == o.llc && node < o.node); }
  bool operator==(const Card& o) const { return llc == o.llc && node == o.node; }
};

TEST(RwPtrSortedVector, OrdersByPointedValuesAndFindsByValue) {
  Card a{1, 5, 0}, b{1, 2, 1}, c{0, 9, 2}, d{1, 5, 3};
  RWTPtrSortedVector<Card> v;
  for (Card* p : {&a, &b, &c, &d}) v.insert(p);
  ASSERT_EQ(v.entries(), 4u);
  EXPECT_EQ(v[0], &c);
  EXPECT_EQ(v[1], &b);
  EXPECT_EQ(v[2], &a);
  EXPECT_EQ(v[3], &d);  // after the equal card a
  Card probe{1, 5, -1};
  EXPECT_EQ(v.index(&probe), 2u);
  EXPECT_EQ(v.find(&probe), &a);
  EXPECT_EQ(v.occurrencesOf(&probe), 2u);
  // Removal takes out the first equal entry and returns its pointer. The cards are locals, so the
  // vector must not delete them.
  EXPECT_EQ(v.remove(&probe), &a);
  EXPECT_EQ(v.find(&probe), &d);
  Card absent{7, 7, 0};
  EXPECT_EQ(v.find(&absent), nullptr);
  EXPECT_EQ(v.index(nullptr), RW_NPOS);
}

TEST(RwOrderedVector, GrowsBy64AndKeepsOrder) {
  RWTValOrderedVector<int> v;
  EXPECT_EQ(v.capacity(), 64u);
  for (int i = 0; i < 64; ++i) v.append(i);
  EXPECT_EQ(v.capacity(), 64u);
  v.append(64);
  EXPECT_EQ(v.capacity(), 128u);
  v.append(v[0]);  // an entry of the vector itself, across no growth
  EXPECT_EQ(v.last(), 0);
  // The contents go from 0 1 .. 64 0 to 0 100 1 .. 64 0, and after the prepend to -1 0 100 1 .. 64
  // 0.
  v.insertAt(1, 100);
  v.prepend(-1);
  EXPECT_EQ(v[0], -1);
  EXPECT_EQ(v[2], 100);
  EXPECT_EQ(v.index(100), 2u);
  EXPECT_EQ(v.index(1000), RW_NPOS);
  // Code that keeps an index in an int can test for -1, since RW_NPOS converts to it.
  EXPECT_EQ(static_cast<int>(v.index(1000)), -1);
  EXPECT_EQ(v.occurrencesOf(0), 2u);
  // The argument is itself an entry that goes away. Were it read again after the entries moved
  // down, v[1] would be 100 and the last zero would stay.
  EXPECT_EQ(v.removeAll(v[1]), 2u);  // removes both zeros
  EXPECT_FALSE(v.contains(0));
  EXPECT_EQ(v.removeAt(0), -1);
  EXPECT_EQ(v.removeFirst(), 100);

  // A vector made with room for 0 entries still grows to 64 at the first append, so growth cannot
  // be a doubling of the old size.
  RWTValOrderedVector<int> small(0);
  small.append(1);
  EXPECT_EQ(small.capacity(), 64u);
}

TEST(RwOrderedVector, PointerVectorComparesValues) {
  std::string x = "x", y = "y", x2 = "x";
  RWTPtrOrderedVector<std::string> v;
  v.append(&x);
  v.append(&y);
  EXPECT_EQ(v.index(&x2), 0u);
  EXPECT_EQ(v.find(&x2), &x);
  EXPECT_EQ(v.remove(&x2), &x);
  EXPECT_EQ(v.entries(), 1u);
  EXPECT_EQ(v.remove(&x2), nullptr);

  RWTPtrOrderedVector<std::string> owned;
  // clearAndDestroy deletes what the entries point to, so this vector holds heap objects, unlike
  // the one above with its pointers to locals.
  std::string* s = new std::string("a");
  owned.append(s);
  owned.append(s);  // the same object twice is deleted once
  owned.append(new std::string("b"));
  owned.clearAndDestroy();
  EXPECT_TRUE(owned.isEmpty());
}

TEST(RwBounds, IndexAtOrPastCountThrows) {
  RWTValOrderedVector<int> ov;
  ov.append(1);
  RWTValSortedVector<int> sv;
  sv.insert(1);
  RWTPtrOrderedVector<int> pov;
  RWTValVector<int> vv(2);
  RWTPtrVector<int> pv(1);
  RWTPtrSlist<int> sl;
  RWCString s("ab");

  EXPECT_NO_THROW(ov[0]);
  EXPECT_THROW(ov[1], RWBoundsErr);
  EXPECT_THROW(ov(5), RWBoundsErr);
  // Position 3 would leave a gap after the single entry.
  EXPECT_THROW(ov.insertAt(3, 0), RWBoundsErr);
  EXPECT_THROW(ov.removeAt(1), RWBoundsErr);
  EXPECT_THROW(sv[1], RWBoundsErr);
  EXPECT_THROW(pov[0], RWBoundsErr);
  EXPECT_THROW(pov.first(), RWBoundsErr);
  EXPECT_THROW(vv[2], RWBoundsErr);
  EXPECT_THROW(pv[1], RWBoundsErr);
  EXPECT_THROW(sl.at(0), RWBoundsErr);
  EXPECT_THROW(sl.removeFirst(), RWBoundsErr);
  // Index 2 is where a C string has its terminating null; it is still out of bounds here.
  EXPECT_THROW(s[2], RWBoundsErr);
  // Two characters from position 1 would end at 3, past the length of 2.
  EXPECT_THROW(s(1, 2), RWBoundsErr);
  EXPECT_THROW(s.remove(1, 5), RWBoundsErr);

  // The bounds error is an internal error and a message exception.
  try {
    // The message has to name the offending index, which is why the digit 7 is looked for.
    ov[7];
    FAIL();
  } catch (const RWInternalErr& e) {
    EXPECT_NE(std::string(e.why()).find('7'), std::string::npos);
  }
  EXPECT_THROW(ov[7], RWxmsg);
}

TEST(RwErrors, HierarchyAndRaise) {
  EXPECT_THROW(RWxalloc("m").raise(), RWExternalErr);
  EXPECT_THROW(RWFileErr("f").raise(), RWExternalErr);
  EXPECT_THROW(RWStreamErr("s").raise(), RWxmsg);
  try {
    // The reference keeps the temporary alive for the block. Throwing through the base type would
    // slice the object to RWxmsg, and the handler for RWBoundsErr would miss it.
    const RWxmsg& base = RWBoundsErr("b");
    base.raise();  // throws the dynamic type
  } catch (const RWBoundsErr& e) {
    EXPECT_STREQ(e.why(), "b");
    EXPECT_STREQ(e.what(), "b");
  }
}

TEST(RwValVector, ReshapeKeepsEntries) {
  RWTValVector<int> v(3, 7);
  v[1] = 2;
  // Growing keeps 7 2 7 and fills the new places with 0, not with the 7 given at construction.
  v.reshape(5);
  ASSERT_EQ(v.length(), 5u);
  EXPECT_EQ(v[0], 7);
  EXPECT_EQ(v[1], 2);
  EXPECT_EQ(v[4], 0);
  v.resize(1);
  EXPECT_EQ(v.length(), 1u);
  EXPECT_THROW(v[1], RWBoundsErr);
}

struct Name {
  std::string s;
  bool operator==(const Name& o) const { return s == o.s; }
};
// Hashes the same string that operator== compares, so equal names get equal hashes; a lookup by
// value depends on that.
unsigned hashName(const Name& n) { return RWCString(n.s.c_str()).hash(); }

TEST(RwHash, ValueDictionaryAndMap) {
  RWTValHashDictionary<RWCString, int> d(RWCString::hash);
  d.insertKeyAndValue("LBC1", 1);
  d.insertKeyAndValue("LBC2", 2);
  d.insertKeyAndValue("LBC1", 11);  // replaces
  EXPECT_EQ(d.entries(), 2u);
  int v = 0;
  EXPECT_TRUE(d.findValue("LBC1", v));
  EXPECT_EQ(v, 11);
  EXPECT_FALSE(d.findValue("nope", v));
  // Indexing with a missing key inserts it, so the key is found afterwards.
  d["LBC3"] += 3;
  EXPECT_TRUE(d.contains("LBC3"));
  EXPECT_TRUE(d.remove("LBC2"));
  EXPECT_FALSE(d.remove("LBC2"));

  struct IdHash {
    unsigned operator()(const int& k) const { return static_cast<unsigned>(k); }
  };
  RWTValHashMap<int, float, IdHash> m;
  EXPECT_TRUE(m.insert(1, 0.5f));
  // Unlike the dictionary above, the map refuses a second insert of a key and keeps the first
  // value, 0.5.
  EXPECT_FALSE(m.insert(1, 9.0f));
  EXPECT_TRUE(m.insert(65, 2.0f));  // same bucket as 1
  float f = 0;
  EXPECT_TRUE(m.findValue(1, f));
  EXPECT_EQ(f, 0.5f);
  EXPECT_TRUE(m.findValue(65, f));
  EXPECT_EQ(f, 2.0f);
  // Walk: bucket order, insertion order inside a bucket.
  m.insert(0, 1.0f);
  // Key 0 goes in last but is walked first, because its bucket comes before the one shared by 1
  // and 65.
  std::vector<int> keys;
  RWTValHashMapIterator<int, float, IdHash> it(m);
  while (it()) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<int>{0, 1, 65}));
  EXPECT_FALSE(it());
  it.reset();
  EXPECT_TRUE(it());
  EXPECT_EQ(it.key(), 0);
}

TEST(RwHash, PointerDictionaryFindsByValue) {
  Name a{"GNODE"}, b{"GCOORD"}, probe{"GNODE"};
  std::vector<int> va, vb;
  RWTPtrHashDictionary<Name, std::vector<int>> d(hashName, 64);
  d.insertKeyAndValue(&a, &va);
  d.insertKeyAndValue(&b, &vb);
  EXPECT_EQ(d.find(&probe), &a);
  EXPECT_EQ(d.findValue(&probe), &va);
  std::vector<int>* out = nullptr;
  EXPECT_EQ(d.findKeyAndValue(&b, out), &b);
  EXPECT_EQ(out, &vb);
  Name none{"X"};
  EXPECT_EQ(d.findValue(&none), nullptr);
  size_t n = 0;
  RWTPtrHashDictionaryIterator<Name, std::vector<int>> it(d);
  // The iterator returns the key's pointer, and null at the end stops the loop. The order is left
  // open, so the body accepts either key.
  while (Name* k = it()) {
    EXPECT_TRUE(k == &a || k == &b);
    ++n;
  }
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(d.remove(&probe), &a);
  EXPECT_EQ(d.entries(), 1u);
}

TEST(RwSlist, AppendPrependRemoveAndIterate) {
  int a = 1, b = 2, c = 3, b2 = 2;
  RWTPtrSlist<int> l;
  l.append(&a);
  l.append(&b);
  l.prepend(&c);
  // Position 3 equals the count, which makes this an append: the list becomes c a b b2.
  l.insertAt(3, &b2);
  EXPECT_EQ(l.entries(), 4u);
  EXPECT_EQ(l.first(), &c);
  EXPECT_EQ(l.last(), &b2);
  EXPECT_EQ(l.find(&b2), &b);  // by value
  EXPECT_EQ(l.index(&a), 1u);
  EXPECT_EQ(l.occurrencesOf(&b), 2u);
  EXPECT_EQ(l.removeLast(), &b2);
  l.append(&a);  // the tail is right after removing the last entry
  EXPECT_EQ(l.last(), &a);
  std::vector<int> seen;
  RWTPtrSlistIterator<int> it(l);
  while (int* p = it()) seen.push_back(*p);
  EXPECT_EQ(seen, (std::vector<int>{3, 1, 2, 1}));
  EXPECT_EQ(it(), nullptr);
  EXPECT_EQ(l.removeAll(&a), 2u);
  // get takes from the front and returns null on an empty list, where removeFirst throws.
  EXPECT_EQ(l.get(), &c);
  EXPECT_EQ(l.get(), &b);
  EXPECT_EQ(l.get(), nullptr);
  // The list was emptied entry by entry, so this append must set both its head and its tail again.
  l.append(&a);
  EXPECT_EQ(l.first(), &a);
  EXPECT_EQ(l.last(), &a);
}

}  // namespace
