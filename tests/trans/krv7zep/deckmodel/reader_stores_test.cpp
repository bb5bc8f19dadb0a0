// The reverse model's record stores: the release of the records only the cards read.
#include <gtest/gtest.h>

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
