// Stored descriptors whose counts, sizes, offsets and lengths were damaged in their page: every
// reader gives the damage status after a message naming the database, never a read outside the
// blocks the descriptor names; the same descriptor intact reads back as it was made.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "db/util/dbheap.h"
#include "results/DataRegister/drdesc.h"
#include "results/DataRegister/drop.h"
#include "results/DataRegister/drtypes.h"
#include "tests/db/fem/node/femtest.h"

namespace {

constexpr int kSeeds[] = {1, 2, 3, 4, 5};
constexpr int32_t kHeader = static_cast<int32_t>(sizeof(ResDbRecordHeader));

int32_t readWord(RecordKey block, int32_t offset) {
  char* a = nullptr;
  EXPECT_EQ(dbAddressForRead(block, reinterpret_cast<void**>(&a)), 0);
  int32_t v = 0;
  if (a) std::memcpy(&v, a + offset, 4);
  return v;
}

void writeWord(RecordKey block, int32_t offset, int32_t value) {
  char* a = nullptr;
  ASSERT_EQ(dbAddressForWrite(block, reinterpret_cast<void**>(&a)), 0);
  std::memcpy(a + offset, &value, 4);
}

// A word of a stored record: its block and the byte offset from the block's key (the 8-byte heap
// header lies at -8, the record's own header first, then the payload).
struct RecordWord {
  const char* name;
  RecordKey block;
  int32_t offset;
  // Damaged values drawn for the field: each claims room the blocks do not give.
  std::function<int32_t(std::mt19937&)> damaged;
};

class DrDescDamage : public femtest::FemSession {
 protected:
  // A stored descriptor made through its writers: a source over table 7 (4 key bytes), a math
  // operation (4 bytes), a list sum of two weights and the labels "alpha" and "beta". By hand:
  // record 0 at offset 0 (8 padded bytes), record 1 at 8 (8), record 2 at 16 (8): dataSize 24.
  void SetUp() override {
    femtest::FemSession::SetUp();
    d_ = std::make_unique<DrDataDescriptor>(1, DR_SCALAR, DR_NODAL);
    const int32_t table = 7, op = 1;
    const float weights[2] = {0.5f, 2.0f};
    ASSERT_EQ(d_->AddSource(5, 4, &table), 0);
    ASSERT_EQ(d_->AppendOperation(DR_OP_MATH_OP, DrOpRecordSize(DR_OP_MATH_OP), &op), 0);
    ASSERT_EQ(d_->AppendOperation(DR_OP_LIST_SUM, 2, weights), 0);
    const char* labels[2] = {"alpha", "beta"};
    ASSERT_EQ(d_->SetLabels(2, labels), 0);
    int st = 0;
    const DrDbDescriptor* r = d_->record(&st);
    ASSERT_NE(r, nullptr);
    tableRef_ = r->recordTableRef;
    dataRef_ = r->dataBlockRef;
  }
  void TearDown() override {
    RecordKey ref = d_->ref();
    DrDataDescriptorDeleteStored(&ref);
    d_.reset();
    femtest::FemSession::TearDown();
  }

  int32_t at(std::size_t field) const { return kHeader + static_cast<int32_t>(field); }

  // The damages of each count, size, offset and length the readers take from the blocks.
  std::vector<RecordWord> fields() const {
    const RecordKey rec = d_->ref();
    const auto beyond = [](int32_t lowest) {
      return [lowest](std::mt19937& rng) { return lowest + static_cast<int32_t>(rng() % 1000000u); };
    };
    const auto negative = [](std::mt19937& rng) { return -1 - static_cast<int32_t>(rng() % 1000000u); };
    const int32_t entry = static_cast<int32_t>(sizeof(DrDescRecord));
    return {
        {"recordCount past maxCount", rec, at(offsetof(DrDbDescriptor, recordCount)), beyond(201)},
        {"negative recordCount", rec, at(offsetof(DrDbDescriptor, recordCount)), negative},
        {"maxCount past the table's block", rec, at(offsetof(DrDbDescriptor, maxCount)),
         beyond(DB_ENTITY_PAGE_SIZE / entry + 1)},
        {"dataSize past maxSize", rec, at(offsetof(DrDbDescriptor, dataSize)), beyond(DR_DESC_BLOCK_STEP + 1)},
        {"negative dataSize", rec, at(offsetof(DrDbDescriptor, dataSize)), negative},
        {"maxSize past the data block", rec, at(offsetof(DrDbDescriptor, maxSize)), beyond(DB_ENTITY_PAGE_SIZE)},
        {"labelCount past ten", rec, at(offsetof(DrDbDescriptor, labelCount)), beyond(DR_DESC_MAX_LABELS + 1)},
        {"negative labelCount", rec, at(offsetof(DrDbDescriptor, labelCount)), negative},
        {"negative listCount", rec, at(offsetof(DrDbDescriptor, listCount)), negative},
        {"listCount with no size", rec, at(offsetof(DrDbDescriptor, listCount)),
         [](std::mt19937&) { return INT32_MAX; }},
        {"opCount past recordCount", rec, at(offsetof(DrDbDescriptor, opCount)), beyond(4)},
        {"sourceCount past recordCount", rec, at(offsetof(DrDbDescriptor, sourceCount)), beyond(4)},
        {"descCount past recordCount", rec, at(offsetof(DrDbDescriptor, descCount)), beyond(4)},
        {"record 1's offset past dataSize", tableRef_, at(entry + offsetof(DrDescRecord, offset)), beyond(17)},
        {"record 1's negative offset", tableRef_, at(entry + offsetof(DrDescRecord, offset)), negative},
        {"record 1's offset off its word", tableRef_, at(entry + offsetof(DrDescRecord, offset)),
         [](std::mt19937& rng) { return 9 + static_cast<int32_t>(rng() % 3u); }},
        {"record 1's length past dataSize", tableRef_, at(entry + offsetof(DrDescRecord, length)), beyond(17)},
        {"record 1's length short of its operation", tableRef_, at(entry + offsetof(DrDescRecord, length)),
         [](std::mt19937& rng) { return -static_cast<int32_t>(rng() % 1000u); }},
        {"record 2's weights past its length", tableRef_, at(2 * entry + offsetof(DrDescRecord, kind)), beyond(3)},
        {"the table's block shorter than maxCount", tableRef_, -8,
         [](std::mt19937& rng) { return kHeader + 16 * static_cast<int32_t>(rng() % 199u); }},
        {"the data block shorter than maxSize", dataRef_, -8,
         [](std::mt19937& rng) { return kHeader + 8 * static_cast<int32_t>(rng() % 5119u); }},
    };
  }

  std::unique_ptr<DrDataDescriptor> d_;
  RecordKey tableRef_{0, 0}, dataRef_{0, 0};
};

TEST_F(DrDescDamage, IntactDescriptorReadsBackAsMade) {
  const DrDataDescriptor view(1, d_->ref());
  int st = -1;
  const DrDbDescriptor* r = view.record(&st);
  ASSERT_EQ(st, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->recordCount, 3);
  EXPECT_EQ(r->opCount, 2);
  EXPECT_EQ(r->sourceCount, 1);
  EXPECT_EQ(r->dataSize, 24);
  EXPECT_EQ(view.Validate(), 0);
  int kind = -1;
  const void* body = nullptr;
  ASSERT_EQ(view.GetOperation(1, &kind, &body), 0);
  EXPECT_EQ(kind, DR_OP_MATH_OP);
  int32_t op = 0;
  std::memcpy(&op, body, 4);
  EXPECT_EQ(op, 1);
  ASSERT_EQ(view.GetOperation(2, &kind, &body), 0);
  ASSERT_EQ(kind, DR_OP_LIST_SUM);
  const auto* sum = static_cast<const DrOpListSum*>(body);
  ASSERT_EQ(sum->nWeights, 2);
  EXPECT_EQ(sum->weights[0], 0.5f);
  EXPECT_EQ(sum->weights[1], 2.0f);
  const int32_t* key = static_cast<const int32_t*>(view.GetRecordBody(0, &st));
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(*key, 7);
  char a[8] = {}, b[8] = {};
  char* buffers[2] = {a, b};
  int count = 0;
  ASSERT_EQ(view.GetLabelCount(&count), 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(view.GetLabels(2, 7, buffers), 0);
  EXPECT_STREQ(a, "alpha");
  EXPECT_STREQ(b, "beta");
  // An index past the records reads nothing.
  EXPECT_EQ(view.GetRecordBody(3, &st), nullptr);
  EXPECT_NE(st, 0);
}

TEST_F(DrDescDamage, EveryDamagedCountOrOffsetIsReportedByEveryReader) {
  const std::vector<std::pair<const char*, std::function<int(const DrDataDescriptor&)>>> readers = {
      {"record",
       [](const DrDataDescriptor& v) {
         int st = 0;
         return v.record(&st) ? 0 : st;
       }},
      {"Validate", [](const DrDataDescriptor& v) { return v.Validate(); }},
      {"GetOperation",
       [](const DrDataDescriptor& v) {
         int kind = 0;
         const void* body = nullptr;
         return v.GetOperation(1, &kind, &body);
       }},
      {"GetRecordBody",
       [](const DrDataDescriptor& v) {
         int st = 0;
         return v.GetRecordBody(0, &st) ? 0 : st;
       }},
      {"GetListSize",
       [](const DrDataDescriptor& v) {
         // No list size from a damaged record: 0, and the record's status.
         int st = 0;
         return v.GetListSize() == 0 && !v.record(&st) ? st : 0;
       }},
      {"GetLabelCount",
       [](const DrDataDescriptor& v) {
         int n = 0;
         return v.GetLabelCount(&n);
       }},
      {"GetLabels",
       [](const DrDataDescriptor& v) {
         char a[8], b[8];
         char* buffers[2] = {a, b};
         return v.GetLabels(2, 7, buffers);
       }},
  };
  const std::string named = "The database " + path_ + " is damaged: record address (";
  for (const RecordWord& f : fields()) {
    const int32_t valid = readWord(f.block, f.offset);
    for (int seed : kSeeds) {
      std::mt19937 rng(static_cast<unsigned>(seed));
      const int32_t bad = f.damaged(rng);
      writeWord(f.block, f.offset, bad);
      for (const auto& [name, read] : readers) {
        const DrDataDescriptor view(1, d_->ref());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int st = read(view);
        const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        EXPECT_EQ(st, DB_STS_HEAP_DAMAGED) << f.name << " = " << bad << ", " << name << ", seed " << seed;
        EXPECT_NE(out.find(named), std::string::npos) << f.name << ", " << name << ": " << out;
      }
      writeWord(f.block, f.offset, valid);
    }
  }
  // Put back, the descriptor reads as it was made.
  int kind = 0;
  const void* body = nullptr;
  ASSERT_EQ(d_->GetOperation(2, &kind, &body), 0);
  EXPECT_EQ(static_cast<const DrOpListSum*>(body)->nWeights, 2);
  EXPECT_EQ(d_->Validate(), 0);
}

// Descriptors whose list reference was damaged to lead back to themselves (one descriptor, and
// two pointing at each other): validation reports the damage after a message naming the database,
// the dump and the comparison end; put back, the descriptor validates again.
TEST_F(DrDescDamage, ListsThatLeadBackToTheirDescriptorEndEveryReader) {
  const RecordKey rec = d_->ref();
  // The fixture's descriptor ends with a list sum, so its list counts. A twin of it (the same
  // records) for the comparison, and one without the source for the dump (a dump ends at a
  // source record, so only this one's dump reaches its list).
  DrDataDescriptor twin(1, DR_SCALAR, DR_NODAL), bare(1, DR_SCALAR, DR_NODAL);
  const int32_t table = 7, op = 1;
  const float weights[2] = {0.5f, 2.0f};
  ASSERT_EQ(twin.AddSource(5, 4, &table), 0);
  for (DrDataDescriptor* x : {&twin, &bare}) {
    ASSERT_EQ(x->AppendOperation(DR_OP_MATH_OP, DrOpRecordSize(DR_OP_MATH_OP), &op), 0);
    ASSERT_EQ(x->AppendOperation(DR_OP_LIST_SUM, 2, weights), 0);
  }
  const RecordKey other = twin.ref(), alone = bare.ref();
  const int32_t countAt = at(offsetof(DrDbDescriptor, listCount));
  const int32_t refAt = at(offsetof(DrDbDescriptor, listDescRef));
  const int32_t count = readWord(rec, countAt), page = readWord(rec, refAt), offset = readWord(rec, refAt + 4);
  const auto lead = [&](RecordKey from, RecordKey to) {
    writeWord(from, countAt, 1);
    writeWord(from, refAt, to.page);
    writeWord(from, refAt + 4, to.offset);
  };
  const std::string named = "The database " + path_ + " is damaged: record address (";
  lead(alone, alone);
  // The fixture and its twin each to itself, then to each other.
  const RecordKey targets[2][2] = {{rec, other}, {other, rec}};
  for (const auto& t : targets) {
    lead(rec, t[0]);
    lead(other, t[1]);
    const DrDataDescriptor view(1, rec), twinView(1, other), bareView(1, alone);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(view.Validate(), DB_STS_HEAP_DAMAGED);
    EXPECT_EQ(bareView.Validate(), DB_STS_HEAP_DAMAGED);
    // Equal records all the way down: equal, in both orders.
    EXPECT_EQ(view.Compare(twinView), 0);
    EXPECT_EQ(twinView.Compare(view), 0);
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&text, &size);
    bareView.Dump(f);
    std::fclose(f);
    const std::string dumped(text, size);
    std::free(text);
    const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find(named), std::string::npos) << out;
    EXPECT_NE(dumped.find("nested past the most"), std::string::npos);
  }
  for (const RecordKey from : {rec, other, alone}) {
    writeWord(from, countAt, count);
    writeWord(from, refAt, page);
    writeWord(from, refAt + 4, offset);
  }
  EXPECT_EQ(d_->Validate(), 0);
  EXPECT_EQ(twin.Validate(), 0);
  EXPECT_EQ(bare.Validate(), 0);
  for (RecordKey ref : {other, alone}) DrDataDescriptorDeleteStored(&ref);
}

// A descriptor's record table grown past its first capacity by the writers keeps every record:
// the checks hold the grown table against its new block.
TEST_F(DrDescDamage, GrownTablesAndBlocksStayWhole) {
  const int32_t op = 2;
  for (int i = 0; i < DR_DESC_TABLE_STEP + 5; ++i)
    ASSERT_EQ(d_->AppendOperation(DR_OP_MATH_OP, DrOpRecordSize(DR_OP_MATH_OP), &op), 0) << i;
  int st = 0;
  const DrDbDescriptor* r = d_->record(&st);
  ASSERT_NE(r, nullptr) << st;
  // The first append drops the trailing list sum: the source and the first operation stay (16
  // bytes), then 205 operations of 8 padded bytes each.
  EXPECT_EQ(r->recordCount, 2 + DR_DESC_TABLE_STEP + 5);
  EXPECT_EQ(r->maxCount, 2 * DR_DESC_TABLE_STEP);
  EXPECT_EQ(r->dataSize, 16 + 8 * (DR_DESC_TABLE_STEP + 5));
  EXPECT_EQ(d_->Validate(), 0);
  int kind = 0;
  const void* body = nullptr;
  ASSERT_EQ(d_->GetOperation(r->recordCount - 1, &kind, &body), 0);
  EXPECT_EQ(kind, DR_OP_MATH_OP);
}

}  // namespace
