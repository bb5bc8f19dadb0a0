// Record addresses read from damaged pages, through the callers that follow them: geometry blobs
// and topology lists, the measures of stored geometry, the edge table of a reversed surface that
// loads and boundary conditions read, and the heap's own checked reads. Each damaged address or
// count is a status that names the damage, never a read outside the page; the same records read
// with their addresses intact give the values they were made with.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "db/fa/lbc/lbcupdate.h"
#include "db/fa/region/appregion.h"
#include "db/geometry/geomlabel.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbheap.h"
#include "sgm/sgmface.h"
#include "sgm/sgmmeasure.h"
#include "tests/db/util/geom/damagedkey.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

constexpr int kSeeds[] = {1, 2, 3, 4, 5};

float asFloat(int32_t w) {
  float f;
  std::memcpy(&f, &w, 4);
  return f;
}

int32_t asWord(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

RecordKey keyAt(RecordKey record, int32_t offset) { return geomtest::blockKey(record, offset); }

void putKey(RecordKey record, int32_t offset, RecordKey key) {
  geomtest::setWord(record, offset, key.page);
  geomtest::setWord(record, offset + 4, key.offset);
}

class DamagedRecordKey : public geomtest::GeomSession {
 protected:
  // A surface whose edge table holds the (curve, loop, orientation) triples and whose blob caches
  // the area; its record key.
  RecordKey makeFace(const std::vector<int32_t>& edges, float area, int32_t* id) {
    const RelationMethods* m = dbRelMethods(DB_REL_SURFACE);
    RecordKey key{0, 0};
    EXPECT_EQ(m->allocate(0, &key), 0);
    geomtest::setWord(key, DB_SURFACE_CURVES_COUNT, static_cast<int32_t>(edges.size() / 3));
    EXPECT_EQ(m->allocate(40, &key), 0);
    int32_t* blob = nullptr;
    EXPECT_EQ(dbAddressForWrite(keyAt(key, DB_SURFACE_GEOM_KEY), &blob), 0);
    blob[0] = 1001;
    blob[1] = 40;
    blob[5] = 28;
    blob[26] = asWord(area);
    int32_t* list = nullptr;
    EXPECT_EQ(dbAddressForWrite(keyAt(key, DB_SURFACE_CURVES_KEY), &list), 0);
    std::copy(edges.begin(), edges.end(), list);
    EXPECT_EQ(m->insert(&key), 0);
    *id = geomtest::recordWord(key, 0);
    return key;
  }

  // Runs `call` with the key at `offset` of `record` replaced by every kind of damage over the seeds:
  // each gives the damage status and a message naming the address; the key is put back after each.
  template <class Call>
  void expectDamageAt(RecordKey record, int32_t offset, Call call, const char* what) {
    const RecordKey valid = keyAt(record, offset);
    for (int seed : kSeeds) {
      std::mt19937 rng(static_cast<unsigned>(seed));
      for (int kind = 0; kind < damagedkey::kKinds; ++kind) {
        const RecordKey bad = damagedkey::make(valid, kind, rng);
        putKey(record, offset, bad);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int st = call();
        const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(st, DB_STS_HEAP_DAMAGED) << what << ", " << damagedkey::kindName(kind) << ", seed " << seed;
        const std::string named = "is damaged: record address (" + std::to_string(bad.page) + ", ";
        EXPECT_NE(out.find(named), std::string::npos) << what << ", " << damagedkey::kindName(kind) << ": " << out;
        putKey(record, offset, valid);
      }
    }
  }

  // Runs `call` with the count at `offset` of `record` raised past what the page can hold (seeded):
  // the damage status each time; the count is put back after each.
  template <class Call>
  void expectDamageOfCount(RecordKey record, int32_t offset, int32_t entryBytes, Call call, const char* what) {
    const int32_t valid = geomtest::recordWord(record, offset);
    for (int seed : kSeeds) {
      std::mt19937 rng(static_cast<unsigned>(seed));
      const int32_t count = DB_ENTITY_PAGE_SIZE / entryBytes + 1 + static_cast<int32_t>(rng() % 100000u);
      geomtest::setWord(record, offset, count);
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      const int st = call();
      testing::internal::GetCapturedStdout();
      testing::internal::GetCapturedStderr();
      EXPECT_EQ(st, DB_STS_HEAP_DAMAGED) << what << ", count " << count;
      geomtest::setWord(record, offset, valid);
    }
  }
};

// Two edges in loop 7 and one in loop 9: the reversed surface's first edge is the second of its
// loop, its third the only one of its own.
const std::vector<int32_t> kEdges = {7, 31, 1, 7, 32, -1, 9, 33, 1};

TEST_F(DamagedRecordKey, IntactAddressesGiveTheStoredValues) {
  int32_t face = 0;
  makeFace(kEdges, 12.5f, &face);
  ASSERT_GT(face, 0);
  const int32_t* blob = nullptr;
  ASSERT_EQ(DbGetSurfaceBlob(face, &blob), 0);
  EXPECT_EQ(blob[0], 1001);
  EXPECT_EQ(blob[1], 40);
  float area = 0;
  ASSERT_EQ(SgmGetSurfaceArea(face, &area), 0);
  EXPECT_EQ(area, 12.5f);
  int edgeIds[3] = {}, loopIds[3] = {}, orientations[3] = {};
  SgmFaceEdgeUses uses{face, 3, edgeIds, loopIds, orientations};
  ASSERT_EQ(SgmDbGetFaceEdgeUses(&uses), 0);
  EXPECT_EQ(std::vector<int>(edgeIds, edgeIds + 3), (std::vector<int>{7, 7, 9}));
  EXPECT_EQ(std::vector<int>(loopIds, loopIds + 3), (std::vector<int>{31, 32, 33}));
  EXPECT_EQ(std::vector<int>(orientations, orientations + 3), (std::vector<int>{1, -1, 1}));
  const int32_t expected[3] = {2, 1, 3};
  for (int sub = 1; sub <= 3; ++sub) {
    int reversed = 0;
    ASSERT_EQ(DbReversedEdgeSubId(FA_KIND_SURFACE_SUB, face, sub, &reversed), 0);
    EXPECT_EQ(reversed, expected[sub - 1]) << "edge " << sub;
  }
  std::vector<int32_t> items;
  ASSERT_EQ(DbGeomRecordItems(mDbGetSurfaceReadKeyId, face, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, 3, &items),
            0);
  EXPECT_EQ(items, kEdges);
}

TEST_F(DamagedRecordKey, DamagedBlobAddressesAreReportedByEveryCaller) {
  int32_t face = 0;
  const RecordKey record = makeFace(kEdges, 12.5f, &face);
  ASSERT_GT(face, 0);
  expectDamageAt(
      record, DB_SURFACE_GEOM_KEY,
      [&] {
        const int32_t* blob = nullptr;
        return DbGetSurfaceBlob(face, &blob);
      },
      "geometry: the surface's blob");
  expectDamageAt(
      record, DB_SURFACE_GEOM_KEY,
      [&] {
        float area = 0;
        return SgmGetSurfaceArea(face, &area);
      },
      "sgm: the area of the surface");
  // The cached area was never overwritten through a damaged address.
  float area = 0;
  ASSERT_EQ(SgmGetSurfaceArea(face, &area), 0);
  EXPECT_EQ(area, 12.5f);
}

TEST_F(DamagedRecordKey, DamagedEdgeTablesAreReportedByEveryCaller) {
  int32_t face = 0;
  const RecordKey record = makeFace(kEdges, 12.5f, &face);
  ASSERT_GT(face, 0);
  const auto edgeUses = [&] {
    int edgeIds[3] = {}, loopIds[3] = {}, orientations[3] = {};
    SgmFaceEdgeUses uses{face, 3, edgeIds, loopIds, orientations};
    return SgmDbGetFaceEdgeUses(&uses);
  };
  const auto reversed = [&] {
    int sub = 0;
    return DbReversedEdgeSubId(FA_KIND_SURFACE_SUB, face, 1, &sub);
  };
  const auto items = [&] {
    std::vector<int32_t> out;
    return DbGeomRecordItems(mDbGetSurfaceReadKeyId, face, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, 3, &out);
  };
  expectDamageAt(record, DB_SURFACE_CURVES_KEY, edgeUses, "sgm: the face's edge uses");
  expectDamageAt(record, DB_SURFACE_CURVES_KEY, reversed, "lbc: the reversed surface's edge");
  expectDamageAt(record, DB_SURFACE_CURVES_KEY, items, "geometry: the surface's edge table");
  expectDamageOfCount(record, DB_SURFACE_CURVES_COUNT, 12, reversed, "lbc: the reversed surface's edge");
  expectDamageOfCount(record, DB_SURFACE_CURVES_COUNT, 12, items, "geometry: the surface's edge table");
  int sub = 0;
  ASSERT_EQ(DbReversedEdgeSubId(FA_KIND_SURFACE_SUB, face, 1, &sub), 0);
  EXPECT_EQ(sub, 2);
}

// The heap's checked reads against keys worked out by hand from one record and its page.
TEST_F(DamagedRecordKey, CheckedReadsOfTheHeap) {
  int32_t face = 0;
  const RecordKey record = makeFace(kEdges, 12.5f, &face);
  ASSERT_GT(face, 0);
  const RecordKey blobKey = keyAt(record, DB_SURFACE_GEOM_KEY);
  const int32_t size = dbPageTable().entries[blobKey.page].size;
  const int32_t count = dbPageTable().count;
  struct Case {
    const char* what;
    RecordKey key;
    std::int64_t words;
    int status;
  };
  const Case cases[] = {
      {"the blob's 40 words", blobKey, 40, 0},
      {"the page's last word", {blobKey.page, size - 4}, 1, 0},
      {"two words from the page's last", {blobKey.page, size - 4}, 2, DB_STS_HEAP_DAMAGED},
      {"a count past the page", blobKey, (size - blobKey.offset) / 4 + 1, DB_STS_HEAP_DAMAGED},
      {"a negative count", blobKey, -1, DB_STS_HEAP_DAMAGED},
      {"the empty key", {0, 0}, 1, DB_STS_HEAP_BAD_PAGE},
      {"page -1", {-1, 4096}, 1, DB_STS_HEAP_BAD_PAGE},
      {"the reserved page", {0, 8}, 1, DB_STS_HEAP_DAMAGED},
      {"the first page past the table", {count, 8}, 1, DB_STS_HEAP_DAMAGED},
      {"page -2", {-2, 8}, 1, DB_STS_HEAP_DAMAGED},
      {"an odd offset", {blobKey.page, blobKey.offset + 2}, 1, DB_STS_HEAP_DAMAGED},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int32_t* words = nullptr;
    const int st = dbRecordRead(c.key, c.words, &words);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(st, c.status) << c.what;
    EXPECT_EQ(words != nullptr, c.status == 0) << c.what;
  }
  // The blob read holds the length of word 1 against the block that the heap's header gives.
  const int32_t* blob = nullptr;
  ASSERT_EQ(dbBlobRead(blobKey, &blob), 0);
  EXPECT_EQ(asFloat(blob[26]), 12.5f);
  char* block = nullptr;
  int32_t bytes = 0;
  ASSERT_EQ(dbBlockSpan(blobKey, 160, 0, &block, &bytes), 0);
  EXPECT_GE(bytes, 160);  // 40 words, and the tail a block may take with them
  struct LengthCase {
    int32_t words;
    int status;
  };
  const LengthCase lengths[] = {{40, 0},
                                {0, 0},
                                {bytes / 4, 0},
                                {bytes / 4 + 1, DB_STS_HEAP_DAMAGED},
                                {-5, DB_STS_HEAP_DAMAGED},
                                {(size - blobKey.offset) / 4 + 1, DB_STS_HEAP_DAMAGED}};
  for (const LengthCase& c : lengths) {
    geomtest::setWord(blobKey, 4, c.words);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int st = dbBlobRead(blobKey, &blob);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(st, c.status) << "blob length " << c.words;
  }
  geomtest::setWord(blobKey, 4, 40);
  // A block header longer than the page or shorter than the record asked for.
  const int32_t header = blobKey.offset - 8;
  const RecordKey headerKey{blobKey.page, header};
  for (int32_t length : {size, -8}) {
    geomtest::setWord(headerKey, 0, length);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(dbBlockSpan(blobKey, 0, 0, &block, &bytes), DB_STS_HEAP_DAMAGED) << "header " << length;
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
  }
  geomtest::setWord(headerKey, 0, 160);
  testing::internal::CaptureStdout();
  EXPECT_EQ(dbBlockSpan(blobKey, 161, 0, &block, &bytes), DB_STS_HEAP_DAMAGED);
  testing::internal::GetCapturedStdout();
}

// A blob's length word past its block, or a point block shorter than the words a point holds, is
// damage at the blob readers; the same records intact read as made.
TEST_F(DamagedRecordKey, BlobReadersHoldTheirWordsAgainstTheBlock) {
  int32_t face = 0;
  const RecordKey record = makeFace(kEdges, 12.5f, &face);
  const RecordKey blobKey = keyAt(record, DB_SURFACE_GEOM_KEY);
  char* block = nullptr;
  int32_t bytes = 0;
  ASSERT_EQ(dbBlockSpan(blobKey, 160, 0, &block, &bytes), 0);
  const int32_t* blob = nullptr;
  ASSERT_EQ(DbGetSurfaceBlob(face, &blob), 0);
  EXPECT_EQ(blob[1], 40);
  EXPECT_EQ(asFloat(blob[26]), 12.5f);
  for (int seed : kSeeds) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    const int32_t lengths[] = {bytes / 4 + 1 + static_cast<int32_t>(rng() % 5000u),
                               INT32_MAX - static_cast<int32_t>(rng() % 100u),
                               -1 - static_cast<int32_t>(rng() % 5000u)};
    for (int32_t length : lengths) {
      geomtest::setWord(blobKey, 4, length);
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      blob = nullptr;
      const int st = DbGetSurfaceBlob(face, &blob);
      const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      EXPECT_EQ(st, DB_STS_HEAP_DAMAGED) << "length " << length << ", seed " << seed;
      EXPECT_EQ(blob, nullptr) << "length " << length;
      EXPECT_NE(out.find("is damaged: record address (" + std::to_string(blobKey.page) + ", "), std::string::npos)
          << out;
    }
  }
  geomtest::setWord(blobKey, 4, 40);
  ASSERT_EQ(DbGetSurfaceBlob(face, &blob), 0);
  EXPECT_EQ(asFloat(blob[26]), 12.5f);

  RecordKey pointRecord{0, 0};
  const int32_t point = geomtest::makePoint(1.5f, -2.0f, 4.25f, 0, &pointRecord);
  ASSERT_GT(point, 0);
  const RecordKey pointBlob = keyAt(pointRecord, DB_POINT_GEOM_KEY);
  const RecordKey pointHeader{pointBlob.page, pointBlob.offset - 8};
  const int32_t intactHeader = geomtest::recordWord(pointHeader, 0);
  ASSERT_EQ(DbGetPointBlob(point, &blob), 0);
  EXPECT_EQ(asFloat(blob[3]), 1.5f);
  EXPECT_EQ(asFloat(blob[4]), -2.0f);
  EXPECT_EQ(asFloat(blob[5]), 4.25f);
  for (int seed : kSeeds) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    // Fewer than the six words of a point: the coordinates would run past the block.
    const int32_t shortBody = static_cast<int32_t>(rng() % 24u);
    geomtest::setWord(pointHeader, 0, shortBody);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    blob = nullptr;
    const int st = DbGetPointBlob(point, &blob);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(st, DB_STS_HEAP_DAMAGED) << "point block of " << shortBody << " bytes";
    EXPECT_EQ(blob, nullptr);
  }
  geomtest::setWord(pointHeader, 0, intactHeader);
  ASSERT_EQ(DbGetPointBlob(point, &blob), 0);
  EXPECT_EQ(asFloat(blob[5]), 4.25f);
}

}  // namespace
