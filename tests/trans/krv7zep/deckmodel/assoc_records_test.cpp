/*
 * Exercises containers that gather numbers, pairs and records by key: sorted number lists,
 * association records, ordered user lists and an element-to-type map. The association helpers
 * create a record when a key first appears and extend it afterwards. Reads go by index, where a
 * bad one throws, or by key, where an absent one gives a null, zero or negative answer. The larger
 * tests mix reads with further adds and compare against plainly computed results, so a container
 * may not assume that adding is over once it has been read.
 */
#include "trans/krv7zep/deckmodel/assoc_records.h"
#include "trans/krv7zep/deckmodel/reader_stores.h"
#include "trans/krv7zep/deckmodel/sorted_list.h"

#include "platform/rw/rwerr.h"
#include "trans/gtrac/model/element.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <utility>
#include <vector>

namespace {

// Test stores own their records.
template <class T>
void deleteRecords(DbObjectStore<T>& store) {
  // The iterator returns null after the last record. The pointers are not taken out of the store,
  // so this has to be the last use of its records.
  DbObjectStoreIterator<T> it(store);
  while (T* r = it()) delete r;
}

TEST(SortedListTest, NumberListStaysSortedWithoutRepeats) {
  CSortedNumberList<int> list;
  const int values[] = {30, 10, 20, 10, 30, 5, 25, 15, 35, 40, 45, 50, 55};
  int added = 0;
  // add returns 1 for a new value and 0 for one already held. Thirteen values with 30 and 10 given
  // twice make 11.
  for (int v : values) added += list.add(v);
  EXPECT_EQ(added, 11);
  ASSERT_EQ(list.count(), 11);
  // Strictly less checks the order and the absence of repeats together.
  for (int i = 1; i < list.count(); ++i) EXPECT_LT(list.at(i - 1), list.at(i));
  EXPECT_EQ(list.capacity(), 20);  // grows 10 slots at a time
  EXPECT_EQ(list.find(25), list.indexOf(25));
  EXPECT_EQ(list.at(list.find(25)), 25);
  EXPECT_EQ(list.find(26), -1);
  // A missing value gives the complement of its insertion place, here -6. This stays negative even
  // for place 0, where ~0 is -1, while find gives -1 wherever the value would go.
  EXPECT_EQ(list.indexOf(26), ~5);  // would go after 5, 10, 15, 20, 25
  EXPECT_EQ(list.indexOf(1), ~0);
  EXPECT_THROW(list.at(11), RWBoundsErr);

  CSortedNumberList<int> one;
  EXPECT_EQ(one.add(7), 1);
  EXPECT_EQ(one.add(7), 0);
  EXPECT_EQ(one.count(), 1);
}

TEST(SortedListTest, BaseListNeitherSortsNorFinds) {
  CSortedList<int> list;
  // The base class keeps the order of appending through sort(), and its find gives -1 even for a
  // value it holds. Sorting and searching come from the derived list.
  list.append(3);
  list.append(1);
  list.sort();
  EXPECT_EQ(list.at(0), 3);
  EXPECT_EQ(list.find(3), -1);
  // The reference keeps the temporary list alive until the end of the test.
  const CSortedList<int>& asBase = CSortedNumberList<int>();
  EXPECT_EQ(asBase.find(1), -1);
}

TEST(AssocRecordsTest, EccentricityAssociationsCollectElementIds) {
  GECCENAssocStore store;
  // Three adds under two keys make two records, and the ids under key 4 keep the order in which
  // they were added.
  addGECCENAssoc(store, 4, 101);
  addGECCENAssoc(store, 4, 102);
  addGECCENAssoc(store, 9, 103);
  EXPECT_EQ(store.entries(), 2);
  const GECCENAssoc* a = store.find(4);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->numElements(), 2);
  EXPECT_EQ(a->elementId(0), 101);
  EXPECT_EQ(a->elementId(1), 102);
  EXPECT_THROW(a->elementId(2), RWBoundsErr);
  // The three element ends have stores of their own.
  EXPECT_NE(&geccenStartStore(), &geccenEndStore());
  EXPECT_NE(&geccenMidStore(), &geccenEndStore());
  deleteRecords(store);
}

TEST(AssocRecordsTest, LocalAxesAssociationsCollectElements) {
  TRANSNOAssocStore store;
  // The records hold the addresses of these stack objects, so the elements must outlive them, and
  // deleting a record must leave its elements alone.
  GTraC::Element e1(5101), e2(5102);
  addTRANSNOAssoc(store, 3, &e1);
  addTRANSNOAssoc(store, 3, &e2);
  const TRANSNOAssoc* t = store.find(3);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->numElements(), 2);
  EXPECT_EQ(t->element(1), &e2);
  deleteRecords(store);
}

TEST(AssocRecordsTest, GeometryUsersStayOrdered) {
  CThickGeono g(12);
  EXPECT_EQ(g.thickness(), 0.0f);
  EXPECT_EQ(g.integrationPoints(), 1);
  // Users sort by the first number, then by the second. Unlike the number lists, a repeated pair
  // is kept, so (5, 1) appears twice among six users, and addUser returns 0 for it as for the
  // others.
  const std::pair<int, int> pairs[] = {{5, 2}, {3, 1}, {5, 1}, {5, 1}, {9, 0}, {1, 4}};
  for (const auto& p : pairs) EXPECT_EQ(g.addUser(p.first, p.second), 0);
  const std::vector<std::pair<int, int>> expect = {{1, 4}, {3, 1}, {5, 1}, {5, 1}, {5, 2}, {9, 0}};
  ASSERT_EQ(g.numUsers(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(g.userMaterial(i), expect[static_cast<size_t>(i)].first) << i;
    EXPECT_EQ(g.userPosition(i), expect[static_cast<size_t>(i)].second) << i;
  }
  // Index -1 reads the last user, here material 9, while the count itself is already out of range.
  EXPECT_EQ(g.userMaterial(-1), 9);
  EXPECT_THROW(g.userMaterial(6), RWBoundsErr);
}

TEST(AssocRecordsTest, MaterialThicknessCollectsGeometryNumbers) {
  CMatThick m(4);
  // Numbers are kept sorted and unique: the second 12 is refused with 0, and the later 3 moves
  // ahead to index 0.
  EXPECT_EQ(m.addGeometry(12), 1);
  EXPECT_EQ(m.addGeometry(12), 0);
  EXPECT_EQ(m.addGeometry(3), 1);
  ASSERT_EQ(m.numGeometries(), 2);
  EXPECT_EQ(m.geometry(0), 3);
  EXPECT_EQ(m.thicknessFieldId(), 0);
  EXPECT_EQ(m.thicknessField(), nullptr);
  EXPECT_EQ(m.integrationPointsField(), nullptr);
}

// Whatever the order of the pairs (element numbers up at one position, positions up within an
// element, falling, repeated, shuffled), the users read back as the sorted list of every pair
// added, also when read between two adds.
TEST(AssocRecordsTest, GeometryUsersReadAsTheSortedPairs) {
  std::vector<std::pair<int, int>> shuffled;
  // A fixed seed makes each run draw the same pairs. Only 60 * 5 = 300 different pairs exist, so
  // 400 draws are certain to contain repeats.
  std::mt19937 random(18);
  for (int i = 0; i < 400; ++i) shuffled.push_back({static_cast<int>(random() % 60), static_cast<int>(random() % 5)});
  std::vector<std::pair<int, int>> upWithGaps, perNode, falling, splitInside;
  // Every hundredth number jumps ahead, 100 to 1100, so the following 101 has to go in before the
  // end.
  for (int e = 1; e <= 300; ++e) upWithGaps.emplace_back(e % 100 == 0 ? e + 1000 : e, 0);
  for (int e = 1; e <= 100; ++e)
    for (int p = 1; p <= 4; ++p) perNode.emplace_back(e, p);
  for (int e = 200; e >= 1; --e) falling.emplace_back(e, e % 2);
  for (int e = 1; e <= 50; ++e) splitInside.emplace_back(2 * e, 0);  // then the odd numbers
  for (int e = 1; e <= 50; ++e) splitInside.emplace_back(2 * e - 1, 0);
  // Element 7 already has position 0 from the odd numbers, so these go between existing users,
  // each before the last.
  for (int p = 8; p >= 1; --p) splitInside.emplace_back(7, p);
  // The ends of the int range must sort like other numbers; adding 1 to INT_MAX to look for a
  // neighbour would overflow.
  splitInside.emplace_back(INT_MAX, 0);
  splitInside.emplace_back(INT_MAX, 0);
  splitInside.emplace_back(INT_MIN, 3);
  const struct {
    const char* name;
    const std::vector<std::pair<int, int>>& pairs;
  } cases[] = {{"up with gaps", upWithGaps},
               {"per node", perNode},
               {"falling", falling},
               {"split inside", splitInside},
               {"shuffled", shuffled}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CThickGeono g(1);
    std::vector<std::pair<int, int>> sorted;
    for (size_t k = 0; k < c.pairs.size(); ++k) {
      g.addUser(c.pairs[k].first, c.pairs[k].second);
      // The reference list is kept sorted after every add, not just at the end, so it can also be
      // compared midway. Equal pairs go in next to each other.
      sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), c.pairs[k]), c.pairs[k]);
      // Reads at k = 0, 37, 74 and so on, with more adds to follow. At k = 37 there are 38 users
      // and index 18 is read, so the probe is within range.
      if (k % 37 == 0) {
        const int probe = static_cast<int>(k / 2);
        ASSERT_EQ(g.userMaterial(probe), sorted[static_cast<size_t>(probe)].first) << k;
        ASSERT_EQ(g.userPosition(probe), sorted[static_cast<size_t>(probe)].second) << k;
      }
    }
    ASSERT_EQ(g.numUsers(), static_cast<int>(sorted.size()));
    for (int i = 0; i < g.numUsers(); ++i) {
      ASSERT_EQ(g.userMaterial(i), sorted[static_cast<size_t>(i)].first) << i;
      ASSERT_EQ(g.userPosition(i), sorted[static_cast<size_t>(i)].second) << i;
    }
    EXPECT_EQ(g.userMaterial(-1), sorted.back().first);
    EXPECT_EQ(g.userPosition(-1), sorted.back().second);
    EXPECT_THROW(g.userMaterial(g.numUsers()), RWBoundsErr);
    // Only -1 counts from the end; -2 is refused, and so is -1 when there are no users, as checked
    // below.
    EXPECT_THROW(g.userPosition(-2), RWBoundsErr);
  }
  const CThickGeono none(2);
  EXPECT_THROW(none.userMaterial(-1), RWBoundsErr);
}

TEST(AssocRecordsTest, RecordDefaults) {
  const CElemMat em(7, 24);
  EXPECT_EQ(em.elementType(), 24);
  const CMatGeono mg(3, 12, 7);
  EXPECT_EQ(mg.materialNumber(), 3);
  EXPECT_EQ(mg.geometryNumber(), 12);
  EXPECT_EQ(mg.elementNumber(), 7);
  const Mat_Angle ma(3);
  EXPECT_EQ(ma.frameId(), 0);
  EXPECT_EQ(ma.direction().length(), 0.0f);
  // Lookups must work on a const store, and type 0 stands for an element that is absent.
  const CElemMatStore store;
  EXPECT_EQ(store.elementType(8), 0);
  EXPECT_FALSE(store.contains(8));
}

// The element-type store answers by element number whatever the order of the inserts, the type
// inserted first for a number given twice, and 0 for a number never inserted; inserts after a
// lookup are found too.
TEST(AssocRecordsTest, ElementTypesAreFoundByElementNumber) {
  // In the overlapping runs, 1 to 5 are type 24 before the lookup. Then 3 to 7 come as type 25,
  // and just 6 and 7 take it; 0 becomes 15 while 1 stays 24, and the late 28 for 6 is ignored. In
  // the runs of types, 6 is missing between two neighbours of type 25 and must stay absent, not be
  // filled in.
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> first, second;  // inserted before and after the first lookup
    std::vector<std::pair<int, int>> expected;       // element number, type (0: absent)
  } cases[] = {
      {"ascending", {{1, 24}, {2, 25}, {3, 28}}, {}, {{1, 24}, {2, 25}, {3, 28}, {4, 0}, {0, 0}}},
      {"descending", {{9, 24}, {5, 25}, {-1, 11}}, {}, {{-1, 11}, {5, 25}, {9, 24}, {7, 0}}},
      {"repeated", {{4, 24}, {2, 15}, {4, 28}, {2, 20}, {4, 30}}, {}, {{2, 15}, {4, 24}, {3, 0}}},
      {"after a lookup",
       {{10, 24}, {30, 25}},
       {{20, 26}, {5, 15}, {30, 99}, {40, 11}},
       {{5, 15}, {10, 24}, {20, 26}, {30, 25}, {40, 11}, {15, 0}}},
      {"empty", {}, {}, {{0, 0}, {1, 0}}},
      {"runs of types",
       {{1, 24}, {2, 24}, {3, 24}, {4, 25}, {5, 25}, {7, 25}, {8, 24}, {9, 24}},
       {{INT_MAX - 1, 11}, {INT_MAX, 11}},
       {{0, 0}, {1, 24}, {3, 24}, {4, 25}, {5, 25}, {6, 0}, {7, 25}, {8, 24}, {9, 24}, {10, 0}, {INT_MAX, 11}}},
      {"overlapping runs",
       {{1, 24}, {2, 24}, {3, 24}, {4, 24}, {5, 24}},
       {{3, 25}, {4, 25}, {5, 25}, {6, 25}, {7, 25}, {0, 15}, {1, 15}, {6, 28}},
       {{0, 15}, {1, 24}, {5, 24}, {6, 25}, {7, 25}, {8, 0}}},
      {"overlapping before the first lookup",
       {{10, 24}, {11, 24}, {12, 24}, {11, 25}, {12, 25}, {13, 25}, {9, 26}, {10, 26}},
       {},
       {{9, 26}, {10, 24}, {11, 24}, {12, 24}, {13, 25}, {14, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CElemMatStore store;
    for (const auto& [element, type] : c.first) store.insert(element, type);
    // Any lookup will do here, as its purpose is to come between the two groups of inserts.
    EXPECT_EQ(store.elementType(-12345), 0);
    for (const auto& [element, type] : c.second) store.insert(element, type);
    // Ignored repeats still count as entries: the repeated case has five inserts for two element
    // numbers and expects 5.
    EXPECT_EQ(store.entries(), static_cast<int>(c.first.size() + c.second.size()));
    for (const auto& [element, type] : c.expected) {
      EXPECT_EQ(store.elementType(element), type) << element;
      // None of the cases inserts type 0, so a type other than 0 means the same as being present.
      EXPECT_EQ(store.contains(element), type != 0) << element;
    }
    // Clearing must empty the lookup as well as the count, or old numbers would still be found.
    store.clear();
    EXPECT_EQ(store.entries(), 0);
    for (const auto& [element, type] : c.expected) EXPECT_FALSE(store.contains(element)) << element;
  }
}

TEST(ReaderStoresTest, CopiesShareRecordsAndLeaveTheMemberAlone) {
  CZepReaderStores model;
  model.addMatAngle(3, Vector(1, 0, 0));
  model.addMatAngleFrame(4, 12);
  {
    Mat_AngleStore copy = model.matAngleStore();
    ASSERT_NE(copy.find(3), nullptr);
    EXPECT_EQ(copy.find(4)->frameId(), 12);
    // The extra record is a stack object destroyed before the copy, so the store must not delete
    // or read its records when it goes away.
    Mat_Angle extra(99);
    copy.insert(&extra);
  }
  // A second copy shows the two records added through the model and not number 99, which went into
  // the first copy alone.
  Mat_AngleStore again = model.matAngleStore();
  EXPECT_EQ(again.entries(), 2);
  EXPECT_EQ(again.find(99), nullptr);
  EXPECT_EQ(again.find(3)->direction().x(), 1.0f);

  // The member getters give the stores themselves.
  model.elemMatStore().insert(5, 25);
  EXPECT_EQ(model.elemMatStore().elementType(5), 25);
  model.geometryNumbers().add(8);
  EXPECT_TRUE(model.geometryNumbers().contains(8));

  model.addGSLThick(2, 0.25f);
  // 0.25 has an exact float value, so plain equality works. A number without a record gives 0.
  EXPECT_EQ(model.gslThickStore().thicknessOf(2), 0.25f);
  EXPECT_EQ(model.gslThickStore().thicknessOf(3), 0.0f);
}

}  // namespace
