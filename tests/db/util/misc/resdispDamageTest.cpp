// Result-display records whose counts were damaged in their page: a graphics vector's entry count,
// an element scalar table's row count and a row's value count, and the block header that gives
// the record's length. The walks, the vector's removal and the row delete give the damage status
// after a message naming the database; intact, they give the ids and entries worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "db/util/dbheap.h"
#include "db/util/dbrelprocs.h"
#include "db/util/dbresdisp.h"
#include "tests/db/util/misc/miscTestUtil.h"

namespace {

constexpr int kSeeds[] = {1, 2, 3, 4, 5};

int32_t readWord(RecordKey key, int32_t offset) {
  char* a = nullptr;
  EXPECT_EQ(dbAddressForRead(key, reinterpret_cast<void**>(&a)), 0);
  int32_t v = 0;
  if (a) std::memcpy(&v, a + offset, 4);
  return v;
}

void writeWord(RecordKey key, int32_t offset, int32_t value) {
  char* a = nullptr;
  ASSERT_EQ(dbAddressForWrite(key, reinterpret_cast<void**>(&a)), 0);
  std::memcpy(a + offset, &value, 4);
}

class ResDispDamage : public imdbtest::ImdbSession {
 protected:
  void SetUp() override {
    imdbtest::ImdbSession::SetUp();
    dbResDispInstallMethods();
  }
  void TearDown() override {
    dbRelResetMethods();
    imdbtest::ImdbSession::TearDown();
  }
  // A graphics vector entered through the info procedures, entries keyed (w0, w1); its key.
  RecordKey writeVector(const std::vector<std::pair<int32_t, int32_t>>& entries) {
    const int32_t count = static_cast<int32_t>(entries.size());
    const int32_t bytes = DB_RESDISP_VECTOR_ENTRY_OFFSET + DB_RESDISP_VECTOR_ENTRY_BYTES * count;
    RecordKey key{0, 0};
    EXPECT_EQ(DbInfoAlloc(bytes, &key), 0);
    char* record = nullptr;
    EXPECT_EQ(dbAddressForWrite(key, reinterpret_cast<void**>(&record)), 0);
    std::memset(record, 0, static_cast<size_t>(bytes));
    int32_t id = 0;
    EXPECT_EQ(dbRelHighestId(DB_REL_INFO, &id), 0);
    ++id;
    std::memcpy(record + DB_RESDISP_ID_OFFSET, &id, 4);
    std::memcpy(record + DB_RESDISP_VECTOR_COUNT_OFFSET, &count, 4);
    for (int32_t i = 0; i < count; ++i) {
      char* e = record + DB_RESDISP_VECTOR_ENTRY_OFFSET + DB_RESDISP_VECTOR_ENTRY_BYTES * i;
      std::memcpy(e, &entries[static_cast<size_t>(i)].first, 4);
      std::memcpy(e + 4, &entries[static_cast<size_t>(i)].second, 4);
    }
    EXPECT_EQ(DbInfoEnter(&key), 0);
    return key;
  }
  // An element scalar table entered through the relation's methods: rows of (element, values).
  RecordKey writeScalarTable(const std::vector<std::vector<float>>& rows) {
    std::vector<int32_t> words = {static_cast<int32_t>(rows.size())};
    for (size_t r = 0; r < rows.size(); ++r) {
      words.push_back(static_cast<int32_t>(100 + r));
      words.push_back(static_cast<int32_t>(rows[r].size()));
      for (float v : rows[r]) {
        int32_t w;
        std::memcpy(&w, &v, 4);
        words.push_back(w);
      }
    }
    const RelationMethods* m = dbRelMethods(DB_REL_GRAPHICS_ELEM_SCALAR);
    const int32_t bytes = DB_RESDISP_SCALAR_COUNT_OFFSET + 4 * static_cast<int32_t>(words.size());
    RecordKey key{0, 0};
    EXPECT_EQ(m->allocate(bytes, &key), 0);
    char* record = nullptr;
    EXPECT_EQ(dbAddressForWrite(key, reinterpret_cast<void**>(&record)), 0);
    std::memset(record, 0, static_cast<size_t>(bytes));
    std::strcpy(record, "stress");
    int32_t id = 0;
    EXPECT_EQ(dbRelHighestId(DB_REL_GRAPHICS_ELEM_SCALAR, &id), 0);
    ++id;
    std::memcpy(record + DB_RESDISP_ID_OFFSET, &id, 4);
    std::memcpy(record + DB_RESDISP_SCALAR_COUNT_OFFSET, words.data(), 4 * words.size());
    EXPECT_EQ(m->insert(&key), 0);
    return key;
  }
  // Runs `call` with the word at `offset` of `key` set to each damaged value the generator draws
  // over the seeds: the damage status and a message naming the database each time.
  template <class Draw, class Call>
  void expectDamage(RecordKey key, int32_t offset, Draw draw, Call call, const char* what) {
    const int32_t valid = readWord(key, offset);
    const std::string named = "The database " + path_ + " is damaged: record address (";
    for (int seed : kSeeds) {
      std::mt19937 rng(static_cast<unsigned>(seed));
      const int32_t bad = draw(rng);
      writeWord(key, offset, bad);
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      const int st = call();
      const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      EXPECT_EQ(st, DB_STS_HEAP_DAMAGED) << what << " = " << bad << ", seed " << seed;
      EXPECT_NE(out.find(named), std::string::npos) << what << ": " << out;
      writeWord(key, offset, valid);
    }
  }
};

int vectorWalk(std::vector<int32_t>* ids = nullptr) {
  mDbFirstGraphicsVectorRecord();
  while (void* r = mDbNextGraphicsVectorRecord()) {
    int32_t id;
    std::memcpy(&id, static_cast<char*>(r) + DB_RESDISP_ID_OFFSET, 4);
    if (ids) ids->push_back(id);
  }
  return mDbResDispWalkStatus(DB_REL_GRAPHICS_VECTOR);
}

int scalarWalk() {
  mDbFirstElemScalarRecord();
  while (mDbNextElemScalarRecord()) {
  }
  return mDbResDispWalkStatus(DB_REL_GRAPHICS_ELEM_SCALAR);
}

std::vector<int32_t> infoEntries(int32_t w0, int32_t w1) {
  std::vector<int32_t> out;
  int32_t table = 0, index = 0;
  RecordKey key{0, 0};
  for (int st = mDbGetFirstInfo(w0, w1, &table, &index, &key); st == 0; st = mDbGetNextInfo(&table, &index, &key))
    out.insert(out.end(), {table, index});
  return out;
}

TEST_F(ResDispDamage, IntactRecordsWalkAndIndexAsWritten) {
  writeVector({{5, 6}});
  writeVector({{5, 6}, {7, 1}, {5, 6}});
  std::vector<int32_t> ids;
  EXPECT_EQ(vectorWalk(&ids), 0);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));
  // (table, entry index) of the entries keyed (5, 6): table 1's first, table 2's first and third.
  EXPECT_EQ(infoEntries(5, 6), (std::vector<int32_t>{1, 0, 2, 0, 2, 2}));
  EXPECT_EQ(infoEntries(7, 1), (std::vector<int32_t>{2, 1}));
  const RecordKey table = writeScalarTable({{1.5f, 2.5f}, {}, {4.0f}});
  EXPECT_EQ(scalarWalk(), 0);
  const char* record = nullptr;
  int32_t bytes = 0;
  ASSERT_EQ(dbResDispRecord(DB_REL_GRAPHICS_ELEM_SCALAR, table, &record, &bytes), 0);
  // 92 bytes of title and id, the count, then rows of 2 + 2, 2 + 0 and 2 + 1 words.
  EXPECT_GE(bytes, 92 + 4 + 4 * 9);
  EXPECT_STREQ(record, "stress");
  // Removing table 2 drops its three entries.
  RecordKey second{0, 0};
  ASSERT_EQ(mDbFindGraphicsVector(2, &second), 0);
  ASSERT_EQ(DbInfoRemove(&second), 0);
  EXPECT_EQ(infoEntries(5, 6), (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(infoEntries(7, 1), (std::vector<int32_t>{}));
}

TEST_F(ResDispDamage, DamagedVectorCountsAreReported) {
  writeVector({{5, 6}});
  const RecordKey key = writeVector({{5, 6}, {7, 1}, {5, 6}});
  const auto pastBlock = [](std::mt19937& rng) {
    return DB_ENTITY_PAGE_SIZE / DB_RESDISP_VECTOR_ENTRY_BYTES + 1 + static_cast<int32_t>(rng() % 1000000u);
  };
  const auto negative = [](std::mt19937& rng) { return -1 - static_cast<int32_t>(rng() % 1000000u); };
  const auto shortBlock = [](std::mt19937& rng) {
    return DB_RESDISP_ID_OFFSET + 4 + static_cast<int32_t>(rng() % (2 * DB_RESDISP_VECTOR_ENTRY_BYTES));
  };
  const auto remove = [&] {
    RecordKey k = key;
    return DbInfoRemove(&k);
  };
  const auto walk = [] { return vectorWalk(); };
  const auto deleteRow = [] {
    const int32_t id = 2;
    return dbRelDeleteRowStrict(DB_REL_GRAPHICS_VECTOR, 0, &id);
  };
  expectDamage(key, DB_RESDISP_VECTOR_COUNT_OFFSET, pastBlock, remove, "entry count past the block: remove");
  expectDamage(key, DB_RESDISP_VECTOR_COUNT_OFFSET, pastBlock, walk, "entry count past the block: walk");
  expectDamage(key, DB_RESDISP_VECTOR_COUNT_OFFSET, negative, remove, "negative entry count: remove");
  expectDamage(key, -8, shortBlock, remove, "block shorter than its entries: remove");
  expectDamage(
      key, -8, [](std::mt19937& rng) { return static_cast<int32_t>(rng() % 92u); }, deleteRow,
      "block shorter than its table id: row delete");
  // Put back, the walk and the index read as written.
  std::vector<int32_t> ids;
  EXPECT_EQ(vectorWalk(&ids), 0);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(infoEntries(5, 6), (std::vector<int32_t>{1, 0, 2, 0, 2, 2}));
}

TEST_F(ResDispDamage, DamagedScalarRowCountsAreReported) {
  const RecordKey key = writeScalarTable({{1.5f, 2.5f}, {}, {4.0f}});
  const auto read = [&] {
    const char* record = nullptr;
    return dbResDispRecord(DB_REL_GRAPHICS_ELEM_SCALAR, key, &record);
  };
  const auto walk = [] { return scalarWalk(); };
  const auto manyRows = [](std::mt19937& rng) {
    return DB_ENTITY_PAGE_SIZE / 8 + static_cast<int32_t>(rng() % 1000000u);
  };
  const auto negative = [](std::mt19937& rng) { return -1 - static_cast<int32_t>(rng() % 1000000u); };
  // The second row's value count (byte 96 + 20 of the record: after the first row's 16 bytes and
  // its own element id).
  const auto manyValues = [](std::mt19937& rng) {
    return DB_ENTITY_PAGE_SIZE / 4 + static_cast<int32_t>(rng() % 1000000u);
  };
  expectDamage(key, DB_RESDISP_SCALAR_COUNT_OFFSET, manyRows, read, "row count past the block");
  expectDamage(key, DB_RESDISP_SCALAR_COUNT_OFFSET, manyRows, walk, "row count past the block: walk");
  expectDamage(key, DB_RESDISP_SCALAR_COUNT_OFFSET, negative, read, "negative row count");
  expectDamage(key, DB_RESDISP_SCALAR_ROW_OFFSET + 20, manyValues, read, "value count past the block");
  expectDamage(key, DB_RESDISP_SCALAR_ROW_OFFSET + 20, negative, walk, "negative value count: walk");
  EXPECT_EQ(read(), 0);
  EXPECT_EQ(scalarWalk(), 0);
}

}  // namespace
