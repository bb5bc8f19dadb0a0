// References to stored curves, surfaces and solids: a reference to a
// reference to plain geometry carries the plain geometry's header and form,
// the id it was given and that id's record key.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "db/util/dbgeom.h"
#include "sgm/sgmblob.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

// One kind of reference: the relation and key its blobs are stored under, the forms of plain and
// reference geometry, the 1-based position of the first data word, and the two calls the tests
// compare, the maker and the lookup of an id's record key.
struct RefKind {
  const char* what;
  int relation;
  int32_t geomKey;
  int32_t plainForm, refForm, header;
  int (*make)(int, int32_t*);
  int (*find)(int32_t, RecordKey*);
};

const RefKind kRefKinds[] = {
    {"curve", DB_REL_CURVE, DB_CURVE_GEOM_KEY, 101, 119, SGM_CURVE_HEADER, SgmBlobMakeCurveReference, mDbFindCurve},
    {"surface", DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 1001, 1031, SGM_SURFACE_HEADER, SgmBlobMakeReference,
     mDbFindSurface},
    {"solid", DB_REL_SOLID, DB_SOLID_GEOM_KEY, 2001, 2012, SGM_SOLID_HEADER, SgmBlobMakeSolidReference, mDbFindSolid},
};

class SgmBlobReference : public geomtest::GeomSession {};

// Header of `header` words with word i = 1000 + i, then four data words.
std::vector<int32_t> plainBlob(int32_t form, int32_t header) {
  std::vector<int32_t> b(static_cast<size_t>(header) + 4);
  // The ramp lets a copied word tell where it came from: 1002 is word 2 of the plain blob, while
  // 2002 would be word 2 of a stored reference. Form, length and data position then replace words
  // 0, 1 and 5.
  for (size_t i = 0; i < b.size(); ++i) b[i] = 1000 + static_cast<int32_t>(i);
  b[0] = form, b[1] = static_cast<int32_t>(b.size()), b[5] = header;
  return b;
}
// A stored reference of the kind to `id`, its header words 2000 + i.
std::vector<int32_t> refBlob(const RefKind& k, int32_t id) {
  std::vector<int32_t> b(static_cast<size_t>(k.header) + 3);
  for (size_t i = 0; i < b.size(); ++i) b[i] = 2000 + static_cast<int32_t>(i);
  // Only the id is real in the data part. The form word before it and the key words after it keep
  // their ramp values, so a result copied from the stored reference would not match.
  b[0] = k.refForm, b[1] = static_cast<int32_t>(b.size()), b[5] = k.header, b[static_cast<size_t>(k.header)] = id;
  return b;
}

TEST_F(SgmBlobReference, ChainsEndAtThePlainGeometryAndKeepTheGivenId) {
  for (const RefKind& k : kRefKinds) {
    const int32_t plain = geomtest::storeBlob(k.relation, k.geomKey, plainBlob(k.plainForm, k.header));
    const int32_t ref1 = geomtest::storeBlob(k.relation, k.geomKey, refBlob(k, plain));
    const int32_t ref2 = geomtest::storeBlob(k.relation, k.geomKey, refBlob(k, ref1));
    ASSERT_TRUE(plain && ref1 && ref2) << k.what;
    // A record is header - 1 header words, then form, id and two key words, which makes header +
    // 3.
    std::vector<int32_t> record(static_cast<size_t>(k.header) + 3, -5);
    ASSERT_EQ(k.make(ref2, record.data()), 0) << k.what;
    EXPECT_EQ(record[0], k.refForm) << k.what;
    EXPECT_EQ(record[1], k.header + 3) << k.what;
    EXPECT_EQ(record[5], k.header) << k.what;
    for (int w : {2, 3, 4}) EXPECT_EQ(record[w], 1000 + w) << k.what << " word " << w;
    for (int w = 6; w < k.header - 1; ++w) EXPECT_EQ(record[w], 1000 + w) << k.what << " word " << w;
    EXPECT_EQ(record[k.header - 1], k.plainForm) << k.what;
    // The id stays ref2 although the header comes from two steps further down the chain, and the
    // key below is looked up for ref2 as well.
    EXPECT_EQ(record[k.header], ref2) << k.what;
    RecordKey key{0, 0}, stored{0, 0};
    ASSERT_EQ(k.find(ref2, &key), 0) << k.what;
    std::memcpy(&stored, &record[k.header + 1], sizeof stored);
    EXPECT_EQ(stored.page, key.page) << k.what;
    EXPECT_EQ(stored.offset, key.offset) << k.what;
  }
}

TEST_F(SgmBlobReference, UnknownIdsAndBrokenChainsGiveTheDatabaseStatus) {
  for (const RefKind& k : kRefKinds) {
    std::vector<int32_t> record(static_cast<size_t>(k.header) + 3, -5);
    const int st = k.make(9999, record.data());
    RecordKey key{0, 0};
    EXPECT_EQ(st, k.find(9999, &key)) << k.what;
    EXPECT_NE(st, 0) << k.what;
    // On failure the form, data position and given id are in place, while the words that would
    // come from the plain geometry, its form included, keep the -5 they were filled with.
    EXPECT_EQ(record[0], k.refForm) << k.what;
    EXPECT_EQ(record[5], k.header) << k.what;
    EXPECT_EQ(record[k.header], 9999) << k.what;
    for (int w : {1, 2, 3, 4}) EXPECT_EQ(record[w], -5) << k.what << " word " << w;
    for (int w = 6; w < k.header; ++w) EXPECT_EQ(record[w], -5) << k.what << " word " << w;

    // A stored reference to an entity that is gone.
    const int32_t dangling = geomtest::storeBlob(k.relation, k.geomKey, refBlob(k, 8888));
    ASSERT_NE(dangling, 0) << k.what;
    // The reference itself exists, so the failure comes from following it to 8888.
    EXPECT_NE(k.make(dangling, record.data()), 0) << k.what;
  }
  std::vector<int32_t> record(SGM_SURFACE_REFERENCE_WORDS, 0);
  EXPECT_EQ(SgmBlobMakeReference(0, record.data()), 38000003);
  EXPECT_EQ(SgmBlobMakeSolidReference(3, nullptr), 38000003);
}

}  // namespace
