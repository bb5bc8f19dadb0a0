// Cards kept as records leave the process's memory as the store releases them, while the store
// goes on: the model the store builds takes their room, not room beside them. Where the process's
// region pool keeps regions, those it holds wait there for the model's blocks and are all that
// stays. The heap first gives back a large block, as a run's heap does early, so that its later
// large blocks come from the heap itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/os/osregions.h"
#include "trans/gtrac/deck/deck.h"

namespace {

// Bytes of the process in memory; -1 when unknown.
std::int64_t memResident() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  long long size = 0, resident = 0;
  const int got = std::fscanf(f, "%lld %lld", &size, &resident);
  std::fclose(f);
  return got == 2 ? resident * static_cast<std::int64_t>(::sysconf(_SC_PAGESIZE)) : -1;
}

struct MemCursor {
  int count = 0;
  int at = 0;
  bool good() const { return at < count; }
  RWCString keyword() const { return good() ? RWCString("M") : RWCString(); }
  void nextCard() { ++at; }
  MemCursor* subDeck() { return nullptr; }
};

// What the store saw: the cards stored and the process's memory at the last one.
struct MemModel {
  int last = 0;
  int stored = 0;
  std::int64_t residentAtLast = -1;
  std::int64_t keptAtLast = 0;  // bytes of the regions the process's pool keeps
};

using MemBase = TDeckCard<MemCursor, MemModel>;

// A card of a number and ten values that differ from card to card (no two cards share a head).
class MemCard final : public TArenaCard<MemCard, MemBase> {
 public:
  int read(MemCursor& c) override {
    number_ = c.at + 1;
    for (int i = 0; i < 10; ++i) values_[i] = static_cast<float>(c.at * 11 + i);
    return 0;
  }
  int store(MemModel& m) override {
    if (values_[9] != static_cast<float>((number_ - 1) * 11 + 9)) return 1;
    ++m.stored;
    if (number_ == m.last) {
      m.residentAtLast = memResident();
      m.keptAtLast = static_cast<std::int64_t>(os::regionPool().kept() * os::kRegionBytes);
    }
    return 0;
  }
  RWCString keyword() const override { return "M"; }
  int id() const override { return number_; }
  const CCardRecordFormat* recordFormat() const override {
    static const CCardRecordFormat format{1, 0};
    return &format;
  }
  void saveRecord(CCardRecord& r) const override {
    r.head[0] = static_cast<std::uint32_t>(number_);
    r.payloadWords = 0;
    for (float v : values_) r.put(v);
  }
  void loadRecord(const CCardRecord& r) override {
    number_ = static_cast<int>(r.head[0]);
    for (int i = 0; i < 10; ++i) values_[i] = CCardRecord::real(r.payload[i]);
  }

 private:
  int number_ = 0;
  float values_[10] = {};
};

using MemDeck = TDeck<MemCursor, MemBase, MemModel>;

}  // namespace

TEST(CardRecordMemory, StoredCardsLeaveMemoryWhileTheStoreGoesOn) {
  // A large block given back: the heap serves the next large blocks itself.
  {
    std::vector<char> big(std::size_t{4} << 20, 1);
    ASSERT_EQ(big[12345], 1);
  }
  const int n = 300000;  // 13 words each: about 15 MB of records
  os::RegionPool& pool = os::regionPool();
  const bool keeping = pool.keeping();
  for (int pass = 0; pass < 4; ++pass) {
    const bool otherThread = pass % 2 == 1;
    const bool keep = pass >= 2;
    SCOPED_TRACE(otherThread ? "read on another thread" : "read on this thread");
    SCOPED_TRACE(keep ? "the pool keeps regions" : "the pool keeps none");
    pool.setKeeping(keep);
    pool.release();
    MemDeck deck;
    deck.addPrototype(new MemCard());
    MemCursor cur;
    cur.count = n;
    if (otherThread)
      std::thread([&] { deck.read(cur); }).join();
    else
      deck.read(cur);
    ASSERT_EQ(deck.factory().instances("M")->entries(), static_cast<size_t>(n));
    const std::int64_t afterRead = memResident();
    if (afterRead < 0) {
      pool.setKeeping(keeping);
      GTEST_SKIP() << "the process's memory is not known";
    }
    MemModel model;
    model.last = n;
    deck.storeAndRelease(model);
    EXPECT_EQ(model.stored, n);
    ASSERT_GE(model.residentAtLast, 0);
    // All but the last chunks are given back by the last card: most of the 15 MB is gone, but for
    // the regions the pool keeps.
    if (!keep) {
      EXPECT_EQ(model.keptAtLast, 0);
    }
    EXPECT_LE(model.residentAtLast - model.keptAtLast, afterRead - (std::int64_t{10} << 20))
        << "after the read " << afterRead << ", at the last card " << model.residentAtLast << " with "
        << model.keptAtLast << " kept";
  }
  pool.release();
  pool.setKeeping(keeping);
}
