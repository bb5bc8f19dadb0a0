// Mark deltas written to, read back from and deleted in an application's
// store through the registered callbacks; the frustrum's start and stop.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/solidkernel/solidkernel.h"

namespace {

// A store that logs every call and can be told to fail one kind.
struct Store {
  struct Delta {
    int mark = 0;
    bool open = false;
    std::vector<char> bytes;
    // Read position in bytes; it is kept apart from the data so that a delta can be read more than
    // once.
    std::size_t pos = 0;
  };
  std::map<int, Delta> deltas;
  int nextKey = 1;
  std::vector<std::string> log;
  // Holds "openW" or "write"; while it is empty no call is made to fail.
  std::string failing;  // the call that answers 77
};
// The callbacks are plain functions without a context argument, so they reach the store as a
// global.
Store store;

// Logs first, so a refused call shows up too. The refusal comes before a key is taken, so it
// leaves no entry behind.
int openForWrite(int mark, int* key) {
  store.log.push_back("openW " + std::to_string(mark));
  if (store.failing == "openW") return 77;
  *key = store.nextKey++;
  store.deltas[*key].mark = mark;
  store.deltas[*key].open = true;
  return 0;
}
int openForRead(int key) {
  // The log names the mark and not the key, which lets a test state the expected calls from the
  // marks it was given. An unknown key makes at() throw.
  store.log.push_back("openR " + std::to_string(store.deltas.at(key).mark));
  store.deltas.at(key).open = true;
  store.deltas.at(key).pos = 0;
  return 0;
}
int closeDelta(int key) {
  store.log.push_back("close");
  store.deltas.at(key).open = false;
  return 0;
}
int writeDelta(int key, int n, const char* bytes) {
  store.log.push_back("write");
  if (store.failing == "write") return 77;
  auto& b = store.deltas.at(key).bytes;
  // Appends, so a delta written in several pieces would read back as one run of bytes.
  b.insert(b.end(), bytes, bytes + n);
  return 0;
}
int readDelta(int key, int n, char* bytes) {
  store.log.push_back("read");
  Store::Delta& d = store.deltas.at(key);
  // A request past the end is refused whole, with the position unchanged: with 15 bytes stored,
  // reading 16 from the start answers 78.
  if (d.pos + static_cast<std::size_t>(n) > d.bytes.size()) return 78;
  // A null buffer skips the bytes: nothing is copied, but the position still moves on.
  if (bytes) std::memcpy(bytes, d.bytes.data() + d.pos, static_cast<std::size_t>(n));
  d.pos += static_cast<std::size_t>(n);
  return 0;
}
int removeDelta(int key) {
  // The mark is stored in the entry itself, so it has to be logged before the erase.
  store.log.push_back("delete " + std::to_string(store.deltas.at(key).mark));
  store.deltas.erase(key);
  return 0;
}

SkDeltaCallbacks callbacks() {
  SkDeltaCallbacks cb;
  cb.openForWrite = openForWrite;
  cb.openForRead = openForRead;
  cb.close = closeDelta;
  cb.write = writeDelta;
  cb.read = readDelta;
  cb.remove = removeDelta;
  return cb;
}

std::vector<std::string> takeLog() {
  std::vector<std::string> l;
  // Swapping empties the log, so the next look shows just the calls made since this one.
  l.swap(store.log);
  return l;
}

void start() {
  const int journal = 0, len = 6;
  // Starts at -1 so that the check for 0 proves the call wrote its result.
  int ifail = -1;
  STAMOD(&journal, "KORVIN", &len, &ifail);
  ASSERT_EQ(ifail, 0);
}

int newPoint() {
  const double xyz[3] = {1, 2, 3};
  int point = 0;
  // EXPECT is used because ASSERT returns without a value, which a function returning int does not
  // allow.
  EXPECT_EQ(PK_POINT_create(xyz, &point), 0);
  return point;
}

bool live(int tag) {
  int cls = 0;
  // A tag that has been rolled back no longer has a class to ask for, so the call's error code
  // tells whether the entity exists.
  return PK_ENTITY_ask_class(tag, &cls) == 0;
}

TEST(KernelDelta, MarksWriteReadBackAndDeleteTheirDeltas) {
  // The store is shared by the tests, so each delta test starts from an empty one with keys from
  // 1.
  store = Store{};
  const SkDeltaCallbacks cb = callbacks();
  ASSERT_EQ(PK_DELTA_register_callbacks(&cb), 0);
  EXPECT_EQ(SkDeltaCallbacksRegistered(), 1);
  start();
  // p1 exists before the first mark and p2 comes after it, so going back must keep p1 and drop p2.
  const int p1 = newPoint();
  int m1 = 0, m2 = 0, m3 = 0;
  ASSERT_EQ(PK_MARK_create(&m1), 0);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"openW " + std::to_string(m1), "write", "close"}));
  // The delta carries the mark, the next tag and the one live tag.
  EXPECT_EQ(store.deltas.begin()->second.bytes.size(), 4 * sizeof(int));
  const int p2 = newPoint();
  ASSERT_EQ(PK_MARK_create(&m2), 0);
  ASSERT_EQ(PK_MARK_create(&m3), 0);
  EXPECT_EQ(store.deltas.size(), 3u);
  (void)takeLog();
  // Back to the first mark: its delta is read, the later marks' deleted.
  ASSERT_EQ(PK_MARK_goto(m1), 0);
  // The order matters: the delta is read in full before a later mark is deleted, so a read that
  // fails can still leave the session as it was.
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"openR " + std::to_string(m1), "read", "close",
                                                 "delete " + std::to_string(m2), "delete " + std::to_string(m3)}));
  EXPECT_TRUE(live(p1));
  EXPECT_FALSE(live(p2));
  EXPECT_EQ(PK_MARK_goto(m2), SK_ERR_BAD_MARK);
  // A delta that does not read back fails the roll-back and changes nothing.
  const int p3 = newPoint();
  // The later deltas are gone, so begin() is that of m1. One byte less leaves its last int
  // incomplete, and the read is refused.
  store.deltas.begin()->second.bytes.pop_back();
  EXPECT_EQ(PK_MARK_goto(m1), SK_ERR_DELTA);
  EXPECT_TRUE(live(p3));
  (void)takeLog();
  ASSERT_EQ(PK_MARK_delete(m1), 0);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"delete " + std::to_string(m1)}));
  // A store that fails makes no mark; stopping deletes what is left.
  store.failing = "write";
  int m4 = 0;
  // Here the open succeeded and made an entry before the write failed, so the kernel has to delete
  // that entry itself.
  EXPECT_EQ(PK_MARK_create(&m4), SK_ERR_DELTA);
  EXPECT_TRUE(store.deltas.empty()) << "the failed delta is deleted";
  store.failing = "openW";
  // With the open refused there is no key, and so nothing to delete.
  EXPECT_EQ(PK_MARK_create(&m4), SK_ERR_DELTA);
  store.failing.clear();
  int m5 = 0;
  ASSERT_EQ(PK_MARK_create(&m5), 0);
  (void)takeLog();
  int ifail = -1;
  STOMOD(&ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(takeLog(), (std::vector<std::string>{"delete " + std::to_string(m5)}));
  EXPECT_TRUE(store.deltas.empty());
  EXPECT_EQ(SkDeltaCallbacksRegistered(), 0) << "registrations last one session";
}

TEST(KernelDelta, WithoutCallbacksMarksKeepNoDeltasAndPartialSetsAreRefused) {
  store = Store{};
  // One callback of the six is set; a set with gaps is refused as a whole and registers nothing.
  SkDeltaCallbacks partial;
  partial.openForWrite = openForWrite;
  EXPECT_EQ(PK_DELTA_register_callbacks(&partial), SK_ERR_BAD_ARGUMENT);
  EXPECT_EQ(PK_DELTA_register_callbacks(nullptr), SK_ERR_BAD_ARGUMENT);
  EXPECT_EQ(SkDeltaCallbacksRegistered(), 0);
  start();
  const int p = newPoint();
  int m = 0;
  ASSERT_EQ(PK_MARK_create(&m), 0);
  (void)newPoint();
  ASSERT_EQ(PK_MARK_goto(m), 0);
  EXPECT_TRUE(live(p));
  // The mark worked although no delta was stored, so rolling back does not depend on the
  // application's store.
  EXPECT_TRUE(store.log.empty());
  int ifail = -1;
  STOMOD(&ifail);
  EXPECT_EQ(ifail, 0);
}

std::vector<std::string> frustrumLog;
// The code that the start slot reports; a test sets it to make the session's start fail.
int startCode = 0;
void fruStart(int* ifail) {
  frustrumLog.push_back("start");
  *ifail = startCode;
}
void fruStop(int* ifail) {
  frustrumLog.push_back("stop");
  *ifail = 0;
}
void fruOther() {}

TEST(KernelFrustrum, StartAndStopSlotsRunWithTheSession) {
  SkFrustrum fru;
  fru.slots[SK_FRU_START] = reinterpret_cast<SkFrustrumFn>(fruStart);
  fru.slots[SK_FRU_STOP] = reinterpret_cast<SkFrustrumFn>(fruStop);
  fru.slots[5] = fruOther;
  EXPECT_EQ(PK_SESSION_register_frustrum(nullptr), SK_ERR_BAD_ARGUMENT);
  ASSERT_EQ(PK_SESSION_register_frustrum(&fru), 0);
  EXPECT_EQ(SkFrustrumRegistered(), 1);
  EXPECT_EQ(SkFrustrumSlot(5), fruOther);
  // A slot that was not filled in reads back as null.
  EXPECT_EQ(SkFrustrumSlot(27), nullptr);
  // A start that fails fails the session's start.
  frustrumLog.clear();
  startCode = 55;
  const int journal = 0, len = 6;
  int ifail = -1;
  // The slot's own code, 55, comes back unchanged. The registration outlasts the failed start, as
  // the next start runs the slot again.
  STAMOD(&journal, "KORVIN", &len, &ifail);
  EXPECT_EQ(ifail, 55);
  EXPECT_EQ(SkSessionStarted(), 0);
  startCode = 0;
  start();
  EXPECT_EQ(PK_SESSION_register_frustrum(&fru), SK_ERR_STARTED);
  STOMOD(&ifail);
  EXPECT_EQ(ifail, 0);
  // The first "start" is the failed attempt; it has no "stop" because no session came of it.
  EXPECT_EQ(frustrumLog, (std::vector<std::string>{"start", "start", "stop"}));
  EXPECT_EQ(SkFrustrumRegistered(), 0);
  // Without a frustrum the session runs as before.
  start();
  STOMOD(&ifail);
  // Still three entries: the stop dropped the registration, so this second session ran neither
  // slot.
  EXPECT_EQ(frustrumLog.size(), 3u);
}

}  // namespace
