// The merge reader over several output datablocks of the stand-in server:
// keys found in some datablocks combined by first, sum and mean, repeated
// entries, batches that fill the buffer, and oversized entries; values
// worked by hand from the fixture.
#include "results/DirectAccess/stvmerge.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvreaders.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvserver.h"
#include "tests/results/DirectAccess/stvsolverfixture.h"
#include "tests/results/DirectAccess/stvstandin.h"

namespace {

constexpr int kMgServer = 7;

int mgBits(float r) {
  int w;
  std::memcpy(&w, &r, sizeof w);
  return w;
}

float mgReal(int w) {
  float r;
  std::memcpy(&r, &w, sizeof r);
  return r;
}

// A statics subcase 1 ident whose entries hold `entry` words (key included).
std::vector<int> mgSubindex(int entry) {
  std::vector<int> w(16, 0);
  w[DRA_STV_KEY_ID1] = 10;
  w[DRA_STV_KEY_ID2] = 1;
  w[DRA_STV_KEY_ID4] = 1;
  w[DRA_STV_KEY_ID5] = 1;
  w[DRA_STV_KEY_ID10] = entry;
  w[DRA_STV_KEY_EENTRY] = 1;
  return w;
}

// An entry of key `key` with three values from `base` on.
StandInDatablock::Record mgEntry(int key, float base) {
  return {key, {1, key * 10, mgBits(base), mgBits(base + 1.0f), mgBits(base + 2.0f)}};
}

class StvMerge : public ::testing::Test {
 protected:
  void SetUp() override {
    StandInResetClient();
    database = stvfix::ServeDatabase(kMgServer, "/models/beam.MASTER");
    DraStvAddLoadCase(0, 1, 1, "", "", "");
  }
  void TearDown() override {
    int a, b;
    DraStvMergeClose(&a, &b);
    StandInResetClient();
  }

  DraStvDatablock* datablock(const char* name, int key, const std::vector<StandInDatablock::Record>& entries,
                             int entryWords = 4) {
    server.datablocks.emplace_back();
    StandInDatablock& d = server.datablocks.back();
    d.name = name;
    d.key = key;
    d.keyRecord = {1};
    d.relations["subindex"] = mgSubindex(entryWords);
    d.records[1] = entries;
    records.push_back(std::make_unique<DraStvDatablock>());
    DraStvDatablock* r = records.back().get();
    std::strcpy(r->name, name);
    r->key = key;
    r->project = r->version = 1;
    r->serverId = kMgServer;
    r->databaseId = database;
    r->tableCode = 1;
    r->approach = 1;
    r->sort = 1;
    int status = 0, count = 0;
    DraStvIsDbIndexed(&status, r);
    std::vector<DraStvKeyRow> rows;
    DraStvUtilsReadOFPSubindex(r, &rows, &count, &status);
    DraStvBuildIdentTable(r, rows);
    return r;
  }

  // (key, first value) of every record the merge delivers.
  std::vector<std::pair<int, std::vector<float>>> drain() {
    std::vector<std::pair<int, std::vector<float>>> out;
    while (DraStvKeyedNext() == 0) {
      const int words = DraStvKeyedRecordSize();
      std::vector<int> record(static_cast<size_t>(words), 0);
      EXPECT_EQ(DraStvKeyedRead(record.data()), 0);
      std::vector<float> values;
      for (int k = 1; k < words; ++k) values.push_back(mgReal(record[static_cast<size_t>(k)]));
      out.push_back({record[0] / 10, values});
    }
    return out;
  }

  StvStandIn server;
  int database = 0;
  std::vector<std::unique_ptr<DraStvDatablock>> records;
};

TEST_F(StvMerge, KeysOfSeveralDatablocksByFirstSumAndMean) {
  // A holds 10 and 20; B holds 20 and 30 twice; C holds only 40.
  DraStvDatablock* blocks[] = {datablock("OUGV1", 7, {mgEntry(10, 1.0f), mgEntry(20, 2.0f)}),
                               datablock("OUGV2", 8, {mgEntry(20, 4.0f), mgEntry(30, 5.0f), mgEntry(30, 7.0f)}),
                               datablock("OUGV3", 9, {mgEntry(40, 9.0f)})};
  const int keys[] = {10, 20, 30, 50};
  struct Case {
    int mode;
    std::vector<float> at20;
  };
  const Case cases[] = {{DRA_STV_MERGE_FIRST, {2.0f, 3.0f, 4.0f}},
                        {DRA_STV_MERGE_SUM, {6.0f, 8.0f, 10.0f}},
                        {DRA_STV_MERGE_MEAN, {3.0f, 4.0f, 5.0f}}};
  for (const Case& c : cases) {
    int flag = 0;
    ASSERT_EQ(DraStvKeyedOpen(blocks, 3, 1, 1, 4, keys, 1, c.mode, &flag), 0);
    EXPECT_EQ(flag, 1);
    const auto got = drain();
    ASSERT_EQ(got.size(), 4u) << c.mode;
    EXPECT_EQ(got[0].first, 10);
    EXPECT_EQ(got[0].second, (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(got[1].first, 20);
    EXPECT_EQ(got[1].second, c.at20) << c.mode;
    // Key 30 twice from B; key 50 nowhere; C's 40 is not asked for.
    EXPECT_EQ(got[2].first, 30);
    EXPECT_EQ(got[2].second[0], 5.0f);
    EXPECT_EQ(got[3].first, 30);
    EXPECT_EQ(got[3].second[0], 7.0f);
    EXPECT_EQ(DraStvKeyedClose(), 0);
  }
}

TEST_F(StvMerge, LongKeyListsArriveInBatchesInKeyOrder) {
  // 2000 entries of five buffer words do not fit one 5500-word batch.
  std::vector<StandInDatablock::Record> entries;
  std::vector<int> keys;
  for (int k = 1; k <= 2000; ++k) {
    entries.push_back(mgEntry(k, static_cast<float>(k)));
    keys.push_back(k);
  }
  DraStvDatablock* blocks[] = {datablock("OUGV1", 7, entries)};
  int flag = 0;
  ASSERT_EQ(DraStvKeyedOpen(blocks, 1, 1, 1, 2000, keys.data(), 1, DRA_STV_MERGE_FIRST, &flag), 0);
  const auto got = drain();
  ASSERT_EQ(got.size(), 2000u);
  for (int k = 1; k <= 2000; k += 111) {
    EXPECT_EQ(got[static_cast<size_t>(k - 1)].first, k);
    EXPECT_EQ(got[static_cast<size_t>(k - 1)].second[2], static_cast<float>(k) + 2.0f);
  }
  int records = 0;
  for (const std::string& c : server.calls) records += c.rfind("records ", 0) == 0;
  EXPECT_GE(records, 2);
}

TEST_F(StvMerge, HandlesRowsOversizedEntriesAndUnknownLoadCases) {
  DraStvDatablock* blocks[] = {datablock("OUGV1", 7, {mgEntry(10, 1.0f)})};
  const int keys[] = {10};
  int flag = 0;
  // A load case the table does not hold gives no qualifier form.
  EXPECT_EQ(DraStvKeyedOpen(blocks, 1, 77, 1, 1, keys, 1, DRA_STV_MERGE_FIRST, &flag), 1);
  EXPECT_EQ(DraStvQualifierForm(77), -99);
  EXPECT_EQ(DraStvQualifierForm(1), 1);
  ASSERT_EQ(DraStvKeyedOpen(blocks, 1, 1, 1, 1, keys, 1, DRA_STV_MERGE_FIRST, &flag), 0);
  ASSERT_EQ(DraStvKeyedNext(), 0);
  int handle = 0, row = 0;
  DraStvMergeCurrentHandle(&handle, &flag);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(handle, blocks[0]->handle);
  DraStvMergeCurrentRow(&row, &flag);
  EXPECT_EQ(row, 1);
  DraStvKeyedClose();
  // An entry of 101 words.
  std::vector<int> big(102, 0);
  big[0] = 1;
  big[1] = 100;
  DraStvDatablock* large[] = {datablock("OUGV9", 9, {{10, big}}, 101)};
  ASSERT_EQ(DraStvKeyedOpen(large, 1, 1, 1, 1, keys, 1, DRA_STV_MERGE_FIRST, &flag), 0);
  ASSERT_EQ(DraStvKeyedNext(), 0);
  std::vector<int> record(200);
  EXPECT_EQ(DraStvKeyedRead(record.data()), 1);
}

TEST_F(StvMerge, RecordsOfUnknownRowsEndTheirBatchInsteadOfHanging) {
  // In A the record of key 20 names subindex row 7, which A does not have:
  // its length is unknown, so the rest of A's batch (20 and 30) is passed
  // over. B still gives 30. Without keys left the reading ends.
  StandInDatablock::Record broken = mgEntry(20, 2.0f);
  broken.words[0] = 7;
  DraStvDatablock* blocks[] = {datablock("OUGV1", 7, {mgEntry(10, 1.0f), broken, mgEntry(30, 3.0f)}),
                               datablock("OUGV2", 8, {mgEntry(30, 5.0f)})};
  const int keys[] = {10, 20, 30};
  int flag = 0;
  ASSERT_EQ(DraStvKeyedOpen(blocks, 2, 1, 1, 3, keys, 1, DRA_STV_MERGE_SUM, &flag), 0);
  const auto got = drain();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].first, 10);
  EXPECT_EQ(got[0].second, (std::vector<float>{1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(got[1].first, 30);
  EXPECT_EQ(got[1].second, (std::vector<float>{5.0f, 6.0f, 7.0f}));
  EXPECT_EQ(DraStvKeyedClose(), 0);
  // A record that claims more words than the batch delivered, and one of
  // row 0, end their batch the same way.
  StandInDatablock::Record rowZero = mgEntry(10, 1.0f);
  rowZero.words[0] = 0;
  DraStvDatablock* zero[] = {datablock("OUGV3", 9, {rowZero, mgEntry(20, 2.0f)})};
  ASSERT_EQ(DraStvKeyedOpen(zero, 1, 1, 1, 3, keys, 1, DRA_STV_MERGE_FIRST, &flag), 0);
  EXPECT_TRUE(drain().empty());
  DraStvKeyedClose();
  StandInDatablock::Record cut = {10, {1, 100, mgBits(1.0f)}};
  DraStvDatablock* shortRecord[] = {datablock("OUGV4", 10, {cut})};
  ASSERT_EQ(DraStvKeyedOpen(shortRecord, 1, 1, 1, 1, keys, 1, DRA_STV_MERGE_FIRST, &flag), 0);
  EXPECT_TRUE(drain().empty());
}

}  // namespace
