/*
 * Exercises number lists, association records looked up by key, and the getters of the reader's
 * stores. Tests fill a list, record or store through its add calls, then check order, repeats,
 * missing keys and out-of-range indexes. Repeated adds under one key gather in a single record.
 * Tests that put heap records into a local store finish with deleteRecords, while the last test
 * checks which getters return copies and which return the stores themselves.
 */
#include "trans/krv7zep/reader/assoc_records.h"
#include "trans/krv7zep/reader/reader_stores.h"
#include "trans/krv7zep/reader/sorted_list.h"

#include "platform/rw/rwerr.h"
#include "trans/gtrac/model/element.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Test stores own their records.
template <class T>
void deleteRecords(DbObjectStore<T>& store) {
  // Nothing here takes the deleted records out of the store, so this has to be the last use of it.
  DbObjectStoreIterator<T> it(store);
  while (T* r = it()) delete r;
}

TEST(SortedListTest, NumberListStaysSortedWithoutRepeats) {
  CSortedNumberList<int> list;
  const int values[] = {30, 10, 20, 10, 30, 5, 25, 15, 35, 40, 45, 50, 55};
  int added = 0;
  for (int v : values) added += list.add(v);
  // add returns 1 for a new number and 0 for a repeat: 13 values, with 10 and 30 given twice, sum
  // to 11.
  EXPECT_EQ(added, 11);
  ASSERT_EQ(list.count(), 11);
  for (int i = 1; i < list.count(); ++i) EXPECT_LT(list.at(i - 1), list.at(i));
  EXPECT_EQ(list.capacity(), 20);  // grows 10 slots at a time
  EXPECT_EQ(list.find(25), list.indexOf(25));
  EXPECT_EQ(list.at(list.find(25)), 25);
  EXPECT_EQ(list.find(26), -1);
  EXPECT_EQ(list.indexOf(26), ~5);  // would go after 5, 10, 15, 20, 25
  // A miss gives the complement of the insert position, so a miss at the front (~0, which is -1)
  // stays distinct from a hit at index 0.
  EXPECT_EQ(list.indexOf(1), ~0);
  EXPECT_THROW(list.at(11), RWBoundsErr);

  CSortedNumberList<int> one;
  EXPECT_EQ(one.add(7), 1);
  EXPECT_EQ(one.add(7), 0);
  EXPECT_EQ(one.count(), 1);
}

TEST(SortedListTest, BaseListNeitherSortsNorFinds) {
  CSortedList<int> list;
  list.append(3);
  list.append(1);
  list.sort();
  EXPECT_EQ(list.at(0), 3);
  EXPECT_EQ(list.find(3), -1);
  const CSortedList<int>& asBase = CSortedNumberList<int>();
  EXPECT_EQ(asBase.find(1), -1);
}

TEST(AssocRecordsTest, EccentricityAssociationsCollectElementIds) {
  GECCENAssocStore store;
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
  // The elements are locals, so deleting the association records must leave the elements
  // themselves alone.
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
  const std::pair<int, int> pairs[] = {{5, 2}, {3, 1}, {5, 1}, {5, 1}, {9, 0}, {1, 4}};
  for (const auto& p : pairs) EXPECT_EQ(g.addUser(p.first, p.second), 0);
  // Users are ordered by material, then by position, and the repeated pair (5, 1) is kept: six
  // adds give six users.
  const std::vector<std::pair<int, int>> expect = {{1, 4}, {3, 1}, {5, 1}, {5, 1}, {5, 2}, {9, 0}};
  ASSERT_EQ(g.numUsers(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(g.userMaterial(i), expect[static_cast<size_t>(i)].first) << i;
    EXPECT_EQ(g.userPosition(i), expect[static_cast<size_t>(i)].second) << i;
  }
  // Index -1 reads the last user, material 9 of the pair (9, 0), while 6, one past the end,
  // throws.
  EXPECT_EQ(g.userMaterial(-1), 9);
  EXPECT_THROW(g.userMaterial(6), RWBoundsErr);
}

TEST(AssocRecordsTest, MaterialThicknessCollectsGeometryNumbers) {
  CMatThick m(4);
  EXPECT_EQ(m.addGeometry(12), 1);
  EXPECT_EQ(m.addGeometry(12), 0);
  EXPECT_EQ(m.addGeometry(3), 1);
  ASSERT_EQ(m.numGeometries(), 2);
  // Geometry 3 was added after 12 but comes first, as the numbers are kept sorted.
  EXPECT_EQ(m.geometry(0), 3);
  EXPECT_EQ(m.thicknessFieldId(), 0);
  EXPECT_EQ(m.thicknessField(), nullptr);
  EXPECT_EQ(m.integrationPointsField(), nullptr);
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
  CElemMatStore store;
  // No record 8 exists yet, so findOrCreate makes one with element type 0.
  EXPECT_EQ(store.findOrCreate(8)->elementType(), 0);
  deleteRecords(store);
}

TEST(ReaderStoresTest, CopiesShareRecordsAndLeaveTheMemberAlone) {
  CZepReaderStores model;
  model.addMatAngle(3, Vector(1, 0, 0));
  model.addMatAngleFrame(4, 12);
  {
    // Destroying the copy must not delete its records: extra is a local, and the model's own
    // records are read again below.
    Mat_AngleStore copy = model.matAngleStore();
    ASSERT_NE(copy.find(3), nullptr);
    EXPECT_EQ(copy.find(4)->frameId(), 12);
    Mat_Angle extra(99);
    copy.insert(&extra);
  }
  Mat_AngleStore again = model.matAngleStore();
  // Still two records, 3 and 4: inserting 99 changed only the earlier copy.
  EXPECT_EQ(again.entries(), 2);
  EXPECT_EQ(again.find(99), nullptr);
  EXPECT_EQ(again.find(3)->direction().x(), 1.0f);

  // The member getters give the stores themselves.
  model.elemMatStore().insert(new CElemMat(5, 25));
  EXPECT_EQ(model.elemMatStore().find(5)->elementType(), 25);
  model.geometryNumbers().add(8);
  EXPECT_TRUE(model.geometryNumbers().contains(8));

  model.addGSLThick(2, 0.25f);
  EXPECT_EQ(model.gslThickStore().thicknessOf(2), 0.25f);
  // A number with no stored thickness reads as 0.
  EXPECT_EQ(model.gslThickStore().thicknessOf(3), 0.0f);
}

}  // namespace
