// The pick-list walks over installed list services: a scripted list of
// sublists stands for the list processor.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "utilities/sys/appbyref.h"
#include "utilities/sys/applist.h"

namespace {

// One evaluated list: sublists of (class bit, id), a cursor, and the
// statuses the fake answers with.
struct AppListFake {
  std::vector<std::pair<int, int>> sublists;
  // Index of the current sublist; equal to the size once the walk has passed the last one.
  size_t at = 0;
  int evalStatus = 0;
  int nextStatus = 0;  // answered instead of a move, when set
  int attrStatus = 0;
  int cleanups = 0;
  int handle = 0;
};

// The services are plain functions without a context argument, so they reach the running test's
// fake through this pointer. It must be set before any of them is called.
AppListFake* appListFake = nullptr;

int appListFakeEval(const char* text, int, int* handle) {
  // A failing evaluation leaves the caller's handle unwritten, which GetHandleGivesZeroOnFailure
  // relies on.
  if (appListFake->evalStatus) return appListFake->evalStatus;
  *handle = std::strncmp(text, "list", 4) == 0 ? 101 : 0;
  appListFake->handle = *handle;
  return 0;
}
int appListFakeCleanup(int handle) {
  // Counts only the release of the handle that the last evaluation gave out, so a wrong or zero
  // handle shows up as a missing cleanup.
  if (handle == appListFake->handle && handle != 0) ++appListFake->cleanups;
  return 0;
}
int appListFakeNext(int) {
  if (appListFake->nextStatus) return appListFake->nextStatus;
  if (appListFake->at >= appListFake->sublists.size()) return 14000014;
  // The move onto the end has its own status. With two sublists the calls answer 0, then 14000015,
  // and from then on 14000014 without moving.
  return ++appListFake->at == appListFake->sublists.size() ? 14000015 : 0;
}
int appListFakeType(int, int mask, int* type) {
  if (appListFake->at >= appListFake->sublists.size()) return 14000004;
  *type = appListFake->sublists[appListFake->at].first;
  // The type is stored before the mask is tested, so the caller learns the class even when the
  // answer is 14000010.
  return (*type & mask) ? 0 : 14000010;
}
int appListFakeCount(int, int mask, int* count) {
  *count = 0;
  // Counts over the whole list, wherever the cursor stands.
  for (const auto& s : appListFake->sublists) *count += (s.first & mask) ? 1 : 0;
  return 0;
}
int appListFakeAttr(int, int code, int type, int size, void* buffer, int* length) {
  if (appListFake->attrStatus) return appListFake->attrStatus;
  if (code != 1 || type != 1 || size != 4) return 14000012;
  // The buffer comes untyped, so the id is copied as the four bytes that the size check above has
  // asked for.
  std::memcpy(buffer, &appListFake->sublists[appListFake->at].second, 4);
  *length = 1;
  return 0;
}

const AppListServices appListFakeServices = {appListFakeEval,  appListFakeCleanup, appListFakeNext, appListFakeType,
                                             appListFakeCount, appListFakeAttr,    nullptr,         nullptr,
                                             nullptr};

// Installs the fake services around each test. The fake is a member, so every test starts with an
// empty list, a cursor at 0 and no statuses set.
class AppListWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    appListFake = &fake_;
    AppSetListServices(&appListFakeServices);
  }
  void TearDown() override {
    // The services go first, since they use the pointer cleared next without testing it.
    AppSetListServices(nullptr);
    appListFake = nullptr;
  }
  // Every id of the class, walking to the end.
  std::vector<int> walk(int cls, int* status) {
    const char text[] = "list";
    const int option = 4, show = 0;
    int handle = 0, done = 0;
    std::vector<int> ids;
    EXPECT_EQ(APP_GET_HANDLE(text, 4, &option, &show, &handle), 0);
    // The bound makes a walk that never reports its end finish with wrong ids instead of hanging
    // the test.
    for (int guard = 0; guard < 100; ++guard) {
      const int id = APP_NEXT_ID(&handle, &cls, text, 4, &show, &done, status);
      // The last id can arrive with done already set, as 7 does for class 8, so done alone does
      // not end the loop. The next call then answers 0.
      if (*status != 0 || (done && id == 0)) break;
      ids.push_back(id);
    }
    return ids;
  }
  AppListFake fake_;
};

TEST_F(AppListWalk, NextIdSkipsOtherClassesAndEndsWithTheList) {
  fake_.sublists = {{512, 1}, {8, 3}, {512, 4}, {8, 7}};
  int status = -1;
  EXPECT_EQ(walk(512, &status), (std::vector<int>{1, 4}));
  EXPECT_EQ(status, 0);
  // Evaluating again does not rewind the fake's cursor, so the second walk would otherwise start
  // at the end.
  fake_.at = 0;
  EXPECT_EQ(walk(8, &status), (std::vector<int>{3, 7}));
  EXPECT_EQ(status, 0);
}

TEST_F(AppListWalk, OnlyOtherClassesGiveZeroDoneAndStatusZero) {
  fake_.sublists = {{512, 1}, {512, 2}};
  const int cls = 8, show = 0, handle = 101;
  int done = 0, status = -1;
  EXPECT_EQ(APP_NEXT_ID(&handle, &cls, "list", 4, &show, &done, &status), 0);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(status, 0);
  // A done walk answers 0 and asks nothing.
  fake_.at = 0;
  EXPECT_EQ(APP_NEXT_ID(&handle, &cls, "list", 4, &show, &done, &status), 0);
  // The cursor was put back to 0 and done is still 1 from the first call, so any move would show
  // here.
  EXPECT_EQ(fake_.at, 0u);
}

TEST_F(AppListWalk, FailuresAreStoredAndEndTheWalk) {
  fake_.sublists = {{8, 3}, {8, 4}};
  const int cls = 8, show = 0, handle = 101;
  int done = 0, status = 0;
  fake_.attrStatus = 14000013;
  EXPECT_EQ(APP_NEXT_ID(&handle, &cls, "list", 4, &show, &done, &status), 0);
  EXPECT_EQ(status, 14000013);
  EXPECT_EQ(done, 1);

  fake_.attrStatus = 0;
  fake_.nextStatus = 14000005;
  done = 0;
  // The id is read before the cursor moves on, so a failing move still answers id 3, together with
  // the status and done.
  EXPECT_EQ(APP_NEXT_ID(&handle, &cls, "list", 4, &show, &done, &status), 3);
  EXPECT_EQ(status, 14000005);
  EXPECT_EQ(done, 1);

  fake_.nextStatus = 0;
  fake_.at = 2;  // past the end: the type query fails
  done = 0;
  EXPECT_EQ(APP_NEXT_ID(&handle, &cls, "list", 4, &show, &done, &status), 0);
  EXPECT_EQ(status, 14000004);
}

TEST_F(AppListWalk, CountListReleasesItsHandle) {
  fake_.sublists = {{512, 1}, {8, 3}, {8, 4}};
  const int cls = 8, show = 0;
  int status = -1;
  EXPECT_EQ(APP_COUNT_LIST(&cls, "list 1", 6, &show, &status), 2);
  EXPECT_EQ(status, 0);
  // The caller never sees the handle that the count evaluates, so the count has to release it
  // itself.
  EXPECT_EQ(fake_.cleanups, 1);
  fake_.evalStatus = 14000311;
  EXPECT_EQ(APP_COUNT_LIST(&cls, "list 1", 6, &show, &status), -1);
  EXPECT_EQ(status, 14000311);
}

TEST_F(AppListWalk, GetHandleGivesZeroOnFailure) {
  const int option = 4, show = 0;
  int handle = 55;
  fake_.evalStatus = 14000311;
  EXPECT_EQ(APP_GET_HANDLE("list", 4, &option, &show, &handle), 14000311);
  // The fake did not write the handle, so the zero in place of 55 comes from APP_GET_HANDLE.
  EXPECT_EQ(handle, 0);
}

TEST(AppListAbsent, EveryEntryAnswersAbsent) {
  // No fixture here, so the test makes sure itself that no services are installed.
  AppSetListServices(nullptr);
  const int option = 4, show = 0, handle = 101, mask = 8, code = 1, type = 1, size = 4;
  int out = 7, length = 0, status = 0;
  EXPECT_EQ(APP_GET_HANDLE("Curve 1", 7, &option, &show, &out), APP_LIST_STS_ABSENT);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(LP_EVAL_CLEANUP(&handle), APP_LIST_STS_ABSENT);
  EXPECT_EQ(LP_SUBLIST_NEXT(&handle), APP_LIST_STS_ABSENT);
  EXPECT_EQ(LP_SUBLIST_TYPE(&handle, &mask, &out), APP_LIST_STS_ABSENT);
  EXPECT_EQ(LP_SUBLIST_COUNT(&handle, &mask, &out), APP_LIST_STS_ABSENT);
  EXPECT_EQ(LP_SUBLIST_ATTRIBUTE_GET(&handle, &code, &type, &size, &out, &length), APP_LIST_STS_ABSENT);
  // A count cannot carry the status in its result, so it answers -1 and stores the status apart.
  EXPECT_EQ(APP_COUNT_LIST(&mask, "Curve 1", 7, &show, &status), -1);
  EXPECT_EQ(status, APP_LIST_STS_ABSENT);
}

}  // namespace
