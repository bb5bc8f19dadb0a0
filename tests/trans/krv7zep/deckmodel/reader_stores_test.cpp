// The reverse model's record stores: the release of the records only the cards read.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "trans/krv7zep/cards/gelthcard.h"
#include "trans/krv7zep/deckmodel/reader_stores.h"

namespace {

// The per-element stores empty; the per-material ones keep their records; the emptied stores
// take records again, and the stores' end deletes those.
TEST(ZepReaderStores, ReleaseCardRecordsEmptiesThePerElementStoresOnly) {
  CZepReaderStores stores;
  for (int e = 1; e <= 50; ++e) {
    stores.elemMatStore().insert(e, 24);
    stores.thickGeonoStore().findOrCreate(e % 3 + 1)->addUser(e, 0);
  }
  stores.matGeonoStore().insert(new CMatGeono(1, 5, 1));
  stores.matThickStore().findOrCreate(1)->addGeometry(5);
  ASSERT_EQ(stores.elemMatStore().entries(), 50);
  ASSERT_EQ(stores.thickGeonoStore().entries(), 3);

  stores.releaseCardRecords();
  EXPECT_EQ(stores.elemMatStore().entries(), 0);
  EXPECT_EQ(stores.thickGeonoStore().entries(), 0);
  EXPECT_FALSE(stores.elemMatStore().contains(7));
  EXPECT_EQ(stores.matGeonoStore().entries(), 1);
  EXPECT_EQ(stores.matThickStore().entries(), 1);

  stores.elemMatStore().insert(3, 15);
  ASSERT_TRUE(stores.elemMatStore().contains(3));
  EXPECT_EQ(stores.elemMatStore().elementType(3), 15);
  stores.releaseCardRecords();
  EXPECT_EQ(stores.elemMatStore().entries(), 0);
}

}  // namespace

namespace {

// A geometry number leads to its association of the smallest material number, whatever the
// order of insertion, and the lookups follow records added after earlier lookups.
TEST(ZepReaderStores, MaterialOfAGeometryNumberIsItsSmallestMaterialNumber) {
  CMatGeonoStore store;
  // The store holds the records; the test owns them.
  std::vector<std::unique_ptr<CMatGeono>> owned;
  auto add = [&](int material, int geono, int element) {
    owned.push_back(std::make_unique<CMatGeono>(material, geono, element));
    store.insert(owned.back().get());
  };
  struct Assoc {
    int material, geono, element;
  } added[] = {{9, 5, 90}, {4, 7, 40}, {6, 5, 60}, {2, 0, 20}, {8, 7, 80}};
  for (const Assoc& a : added) add(a.material, a.geono, a.element);
  struct Case {
    int geono, material, element;
  } cases[] = {{5, 6, 60}, {7, 4, 40}, {0, 2, 20}, {3, 0, 0}};
  for (const Case& c : cases) {
    const int material = zepMaterialForGeono(store, c.geono);
    const int element = zepElementForGeono(store, c.geono);
    EXPECT_EQ(material, c.material) << "geometry number " << c.geono;
    EXPECT_EQ(element, c.element) << "geometry number " << c.geono;
    EXPECT_EQ(store.materialForGeono(c.geono), c.material) << "geometry number " << c.geono;
    EXPECT_EQ(store.elementForGeono(c.geono), c.element) << "geometry number " << c.geono;
  }
  // The store's own order is ascending material number; past its end, null.
  ASSERT_EQ(store.entries(), 5);
  EXPECT_EQ(store.at(0)->materialNumber(), 2);
  EXPECT_EQ(store.at(4)->materialNumber(), 9);
  EXPECT_EQ(store.at(5), nullptr);
  add(1, 5, 10);
  add(3, 3, 30);
  EXPECT_EQ(zepMaterialForGeono(store, 5), 1);
  EXPECT_EQ(zepElementForGeono(store, 5), 10);
  EXPECT_EQ(zepMaterialForGeono(store, 3), 3);
  // A record replaced by another of the same count.
  CMatGeono* gone = store.find(4);
  ASSERT_NE(gone, nullptr);
  store.remove(gone);
  add(5, 7, 50);
  EXPECT_EQ(zepMaterialForGeono(store, 7), 5);
  EXPECT_EQ(zepElementForGeono(store, 7), 50);
}

}  // namespace
