// The front of the solid-modelling kernel in a program that does not link
// the kernel module: start, interface parameters, registrations and marks
// with their deltas map none of the kernel's libraries; the first call that
// needs the kernel loads the module, which takes that session over.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/solidkernel/solidkernel.h"

namespace {

// The application's store of deltas: each delta's bytes by key.
struct Store {
  std::map<int, std::vector<char>> deltas;
  std::map<int, std::size_t> readPos;
  int nextKey = 1;
  std::vector<int> removed;
};
Store store;

int openForWrite(int, int* key) {
  *key = store.nextKey++;
  store.deltas[*key];
  return 0;
}
int openForRead(int key) {
  store.readPos[key] = 0;
  return store.deltas.count(key) ? 0 : 1;
}
int closeDelta(int) { return 0; }
int writeDelta(int key, int n, const char* bytes) {
  auto& d = store.deltas.at(key);
  d.insert(d.end(), bytes, bytes + n);
  return 0;
}
int readDelta(int key, int n, char* bytes) {
  const auto& d = store.deltas.at(key);
  std::size_t& pos = store.readPos[key];
  if (pos + static_cast<std::size_t>(n) > d.size()) return 1;
  if (bytes) std::memcpy(bytes, d.data() + pos, static_cast<std::size_t>(n));
  pos += static_cast<std::size_t>(n);
  return 0;
}
int removeDelta(int key) {
  store.removed.push_back(key);
  return store.deltas.erase(key) ? 0 : 1;
}

std::vector<int> ints(const std::vector<char>& bytes) {
  std::vector<int> v(bytes.size() / sizeof(int));
  std::memcpy(v.data(), bytes.data(), v.size() * sizeof(int));
  return v;
}

// Whether a mapped file of the process has the text in its name.
bool mapped(const std::string& text) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(text) != std::string::npos) return true;
  return false;
}

int stops = 0;
void stopSlot(int* ifail) {
  ++stops;
  *ifail = 0;
}

// The steps in their order: a process loads the module once, so they run once per process.
void handOverSequence() {
  ASSERT_FALSE(mapped("libkrvsolidkernel")) << "the test program must not link the kernel module";
  SkDeltaCallbacks cb;
  cb.openForWrite = openForWrite;
  cb.openForRead = openForRead;
  cb.close = closeDelta;
  cb.write = writeDelta;
  cb.read = readDelta;
  cb.remove = removeDelta;
  SkFrustrum frustrum;
  frustrum.slots[SK_FRU_STOP] = reinterpret_cast<SkFrustrumFn>(stopSlot);
  ASSERT_EQ(PK_SESSION_register_frustrum(&frustrum), SK_ERR_NONE);
  ASSERT_EQ(PK_DELTA_register_callbacks(&cb), SK_ERR_NONE);
  EXPECT_EQ(SkDeltaCallbacksRegistered(), 1);
  EXPECT_EQ(SkFrustrumSlot(SK_FRU_STOP), reinterpret_cast<SkFrustrumFn>(stopSlot));

  // Before the start: marks and interface parameters are refused.
  int mark = 0, ifail = 0, code = 0;
  EXPECT_EQ(PK_MARK_create(&mark), SK_ERR_NOT_STARTED);
  const int journal = 0, appTextLen = 6;
  STAMOD(&journal, "KORVIN", &appTextLen, &ifail);
  ASSERT_EQ(ifail, 0);
  EXPECT_EQ(SkSessionStarted(), 1);
  STAMOD(&journal, "KORVIN", &appTextLen, &ifail);
  EXPECT_EQ(ifail, SK_ERR_STARTED);
  ASSERT_EQ(PK_ERROR_ask_last(&code), SK_ERR_NONE);
  EXPECT_EQ(code, SK_ERR_STARTED);
  const int p6 = 6, v6 = 2, p21 = 21;
  const double zero = 0.0;
  SEINTP(&p6, &v6, &zero, &ifail);
  EXPECT_EQ(ifail, 0);
  SEINTP(&p21, &v6, &zero, &ifail);
  EXPECT_EQ(ifail, SK_ERR_BAD_ARGUMENT);
  EXPECT_EQ(SkInterfaceParameter(6), 2);

  // Marks of the session without entities: a delta each (mark, next tag, no live tags); going
  // back to the first drops the later ones, deleting one drops its delta.
  int m1 = 0, m2 = 0, m3 = 0;
  ASSERT_EQ(PK_MARK_create(&m1), SK_ERR_NONE);
  ASSERT_EQ(PK_MARK_create(&m2), SK_ERR_NONE);
  ASSERT_EQ(PK_MARK_create(&m3), SK_ERR_NONE);
  EXPECT_EQ(m1, 1);
  EXPECT_EQ(m2, 2);
  EXPECT_EQ(m3, 3);
  ASSERT_EQ(store.deltas.size(), 3u);
  EXPECT_EQ(ints(store.deltas.at(2)), (std::vector<int>{2, 3, 0}));
  ASSERT_EQ(PK_MARK_goto(m2), SK_ERR_NONE);
  EXPECT_EQ(store.removed, (std::vector<int>{3}));
  EXPECT_EQ(PK_MARK_goto(m3), SK_ERR_BAD_MARK);
  ASSERT_EQ(PK_MARK_delete(m2), SK_ERR_NONE);
  EXPECT_EQ(store.removed, (std::vector<int>{3, 2}));
  EXPECT_EQ(PK_MARK_delete(m2), SK_ERR_BAD_MARK);
  EXPECT_FALSE(mapped("libkrvsolidkernel"));
  EXPECT_FALSE(mapped("libTKernel"));

  // The first call that needs the kernel loads the module, with the session as it stands:
  // started, its parameters, its mark and delta, its registrations, its next tag.
  const double xyz[3] = {1.0, 2.0, 3.0};
  int point = 0, cls = 0;
  ASSERT_EQ(PK_POINT_create(xyz, &point), SK_ERR_NONE);
  EXPECT_TRUE(mapped("libkrvsolidkernel"));
  EXPECT_TRUE(mapped("libTKernel"));
  EXPECT_EQ(point, 4) << "tags continue after the marks of the front's session";
  EXPECT_EQ(SkSessionStarted(), 1);
  EXPECT_EQ(SkInterfaceParameter(6), 2);
  EXPECT_EQ(SkDeltaCallbacksRegistered(), 1);
  EXPECT_EQ(SkFrustrumSlot(SK_FRU_STOP), reinterpret_cast<SkFrustrumFn>(stopSlot));
  ASSERT_EQ(PK_ENTITY_ask_class(point, &cls), SK_ERR_NONE);
  EXPECT_EQ(cls, SK_CLASS_POINT);
  // Back to the mark made before the module: its delta reads back and the point is gone.
  ASSERT_EQ(PK_MARK_goto(m1), SK_ERR_NONE);
  EXPECT_EQ(PK_ENTITY_ask_class(point, &cls), SK_ERR_BAD_TAG);
  EXPECT_EQ(PK_MARK_goto(m2), SK_ERR_BAD_MARK);

  // The stop drops the last delta and calls the frustrum's stop.
  STOMOD(&ifail);
  EXPECT_EQ(ifail, 0);
  EXPECT_TRUE(store.deltas.empty());
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(SkSessionStarted(), 0);
  EXPECT_EQ(SkDeltaCallbacksRegistered(), 0);
}

// In a process of its own, started afresh, that reports its failures on standard error.
TEST(SolidKernelFront, SessionBeforeTheFirstKernelCallIsHandedToTheModule) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        handOverSequence();
        std::fflush(stdout);
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
