// Shared records of the results data register in memory and in the database.
#include "results/util/resdbrecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "tests/db/util/imdb/imdbTestUtil.h"

namespace {

TEST(ResDbRecord, MemoryRecordsShareAndRelease) {
  // With a length, the first argument chooses the store: 0 keeps the record in memory, 1 in the
  // database. A page of -1 marks a record in memory.
  ResDbInterface owner(0, int32_t(16));
  const RecordKey ref = owner.ref();
  ASSERT_EQ(ref.page, -1);
  int status = -1;
  // A new record starts with one holder and a payload of zeros.
  EXPECT_EQ(owner.GetRefCount(ref, &status), 1);
  EXPECT_EQ(status, 0);
  const auto* payload = static_cast<const unsigned char*>(owner.GetData(ref, &status));
  ASSERT_NE(payload, nullptr);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(payload[k], 0) << k;
  std::memcpy(owner.GetDataForUpdate(ref, &status), "abcdefgh", 8);
  // A view reads the same payload and frees nothing.
  {
    // With an existing key, the first argument 1 means read only. Where the record lives is taken
    // from the key, which is why dbBacked gives 0 here.
    ResDbInterface view(1, ref);
    EXPECT_EQ(view.dbBacked(), 0);
    EXPECT_EQ(std::memcmp(view.GetData(ref, &status), "abcdefgh", 8), 0);
    // A view is refused allocation and growth, yet it gets the owner's own payload address, so
    // writing through it would change the shared record.
    EXPECT_EQ(view.GetDataForUpdate(ref, &status), owner.GetData(ref, &status));
    RecordKey r = ref;
    EXPECT_EQ(view.Allocate(8, &r), RES_DB_STS_READ_ONLY);
    EXPECT_EQ(view.Reallocate(16, 32, &r), RES_DB_STS_READ_ONLY);
    EXPECT_EQ(r.offset, ref.offset);
    // Clearing and releasing through a view give no status. The payload comparison after the block
    // shows that neither reached the record.
    view.ClearData(8, ref);
    view.Release(&r);
    EXPECT_EQ(r.page, -1);
    EXPECT_EQ(r.offset, ref.offset);
  }
  EXPECT_EQ(std::memcmp(owner.GetData(ref, &status), "abcdefgh", 8), 0);
  // Two holders: the first release drops the count, the second frees.
  RecordKey shared = ref;
  ResDbAddRecordRef(&shared);
  EXPECT_EQ(owner.GetRefCount(ref, &status), 2);
  ResDbFreeRecord(&shared);
  // While another holder remains, the caller's key keeps its address; it is reset only when the
  // last hold goes.
  EXPECT_EQ(shared.offset, ref.offset);
  EXPECT_EQ(owner.GetRefCount(ref, &status), 1);
  // Growing keeps the payload; the grown tail reads as zero.
  RecordKey grown = ref;
  // Growing may move the record, so from here on grown is used and the old key no longer. The
  // count of holders is carried over.
  ASSERT_EQ(owner.Reallocate(16, 64, &grown), 0);
  const auto* g = static_cast<const unsigned char*>(owner.GetData(grown, &status));
  EXPECT_EQ(std::memcmp(g, "abcdefgh", 8), 0);
  EXPECT_EQ(g[63], 0);
  EXPECT_EQ(owner.GetRefCount(grown, &status), 1);
  // This frees the last hold through grown. The owner still has its old key, which is why that key
  // is overwritten at the end of the test.
  ResDbFreeRecord(&grown);
  EXPECT_EQ(grown.page, -1);
  EXPECT_EQ(grown.offset, -1);
  ResDbFreeRecord(&grown);  // no record: nothing
  EXPECT_EQ(owner.GetData(grown, &status), nullptr);
  EXPECT_EQ(status, DB_STS_HEAP_BAD_PAGE);
  *owner.refPtr() = RES_DB_NO_RECORD;  // freed above
}

// These tests need an open database session; the memory test above does without one.
class ResDbRecordDbTest : public imdbtest::ImdbSession {};

TEST_F(ResDbRecordDbTest, DatabaseRecordsGrowAndOutliveTheirObject) {
  RecordKey ref{};
  {
    ResDbInterface owner(1, int32_t(12));
    ref = owner.ref();
    ASSERT_NE(ref.page, -1);
    int status = -1;
    std::memcpy(owner.GetDataForUpdate(ref, &status), "0123456789ab", 12);
    EXPECT_EQ(status, 0);
    // The second hold. Both are still counted after the block, so the end of a database owner does
    // not drop its own.
    owner.AddRef(ref);
  }
  // Still there after the owning object is gone.
  ResDbInterface view(1, ref);
  EXPECT_EQ(view.dbBacked(), 1);
  int status = -1;
  EXPECT_EQ(view.GetRefCount(ref, &status), 2);
  EXPECT_EQ(std::memcmp(view.GetData(ref, &status), "0123456789ab", 12), 0);
  // The first argument 0 with an existing key allows changes, and the record still lives in the
  // database.
  ResDbInterface writer(0, ref);
  RecordKey grown = ref;
  ASSERT_EQ(writer.Reallocate(12, 40, &grown), 0);
  // A grown database record has a new address. The old key must not be used after this, and the
  // count of 2 has moved along with the payload.
  EXPECT_FALSE(grown.page == ref.page && grown.offset == ref.offset);
  const auto* g = static_cast<const unsigned char*>(writer.GetData(grown, &status));
  EXPECT_EQ(std::memcmp(g, "0123456789ab", 12), 0);
  for (int k = 12; k < 40; ++k) EXPECT_EQ(g[k], 0) << k;
  EXPECT_EQ(writer.GetRefCount(grown, &status), 2);
  ResDbFreeRecord(&grown);
  EXPECT_EQ(writer.GetRefCount(grown, &status), 1);
  ResDbFreeRecord(&grown);
  EXPECT_EQ(grown.page, -1);
  EXPECT_EQ(grown.offset, -1);
}

// A length kept by a record's holder that runs past the record's block: growing is damage and keeps the
// record, clearing stops at the block; the record stored after it reads as written.
TEST_F(ResDbRecordDbTest, LengthsPastTheBlockAreHeldToIt) {
  // Fixed seeds give the same lengths on each run, and the seed in the message tells which one
  // failed.
  for (int seed : {1, 2, 3, 4, 5}) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    ResDbInterface first(1, int32_t(12));
    ResDbInterface second(1, int32_t(12));
    const RecordKey a = first.ref(), b = second.ref();
    int status = -1;
    std::memcpy(first.GetDataForUpdate(a, &status), "0123456789ab", 12);
    std::memcpy(second.GetDataForUpdate(b, &status), "ZYXWVUTSRQPO", 12);
    int32_t payload = 0;
    // This form also gives the real payload size of the block, which may be more than the 12 bytes
    // asked for.
    ASSERT_NE(first.GetData(a, &payload, &status), nullptr);
    ASSERT_EQ(status, 0);
    ASSERT_GE(payload, 12);
    // One length from payload + 1 to payload + 4000 and one from -1 to -4000: the first is too
    // long by at least one byte, the second is impossible.
    const int32_t lengths[] = {payload + 1 + static_cast<int32_t>(rng() % 4000u),
                               -1 - static_cast<int32_t>(rng() % 4000u)};
    for (int32_t oldLength : lengths) {
      RecordKey grown = a;
      // The report of the damage is printed, so both streams are captured, to check its text and
      // to keep it out of the test log.
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      // The new length is larger than the old one in both cases, so the call is a true request to
      // grow.
      const int st = first.Reallocate(oldLength, oldLength > 0 ? oldLength + 16 : 32, &grown);
      const std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      EXPECT_EQ(st, DB_STS_HEAP_DAMAGED) << "length " << oldLength << ", seed " << seed;
      EXPECT_NE(out.find("is damaged: record address (" + std::to_string(a.page) + ", "), std::string::npos) << out;
      EXPECT_EQ(grown.page, a.page);
      EXPECT_EQ(grown.offset, a.offset);
      EXPECT_EQ(std::memcmp(first.GetData(a, &status), "0123456789ab", 12), 0);
    }
    // No status comes back from clearing. The first record must read as zeros and its neighbour as
    // written.
    first.ClearData(payload + 1 + static_cast<int32_t>(rng() % 4000u), a);
    const auto* cleared = static_cast<const unsigned char*>(first.GetData(a, &status));
    for (int k = 0; k < 12; ++k) EXPECT_EQ(cleared[k], 0) << k;
    EXPECT_EQ(std::memcmp(second.GetData(b, &status), "ZYXWVUTSRQPO", 12), 0) << "seed " << seed;
    EXPECT_EQ(second.GetRefCount(b, &status), 1);
    EXPECT_EQ(status, 0);
  }
}

}  // namespace
