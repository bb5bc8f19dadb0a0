// Pick-list counting and point input over a stand-in list processor and
// point reader: the results, counts and messages of blank, empty, short and
// failing lists, and the release of every evaluated list.
#include "geom/build/picklistpoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "geom/build/buildhooks.h"
#include "utilities/message/message.h"
#include "utilities/sys/applist.h"

namespace h59c_picklistpoints_test {

// Codes of the forms posted.
std::vector<int> gPosted;
// Keeps just the code of each form and answers 0. The other arguments are dropped, so the tests
// can check which messages were posted and how often, but not their texts.
int recordForm(int code, int, const char*, const char*, int, const int*, int) {
  gPosted.push_back(code);
  return 0;
}

// The stand-in list processor: "point 1:N" holds N points, "curve 5" no
// entity of the class, "bad" cannot be evaluated.
std::vector<int> gReleased;
// Shared by the list fakes: fakeEval stores the text here and fakeCount later parses it, so a
// count refers to the text evaluated last, whatever handle is passed.
std::string gText;
int fakeEval(const char* text, int, int* handle) {
  gText = text;
  // The comma operator stores 0 in the handle and then returns 5, so a failed evaluation leaves no
  // handle 7 behind.
  if (gText.rfind("bad", 0) == 0) return *handle = 0, 5;
  *handle = 7;
  return 0;
}
int fakeCleanup(int handle) {
  gReleased.push_back(handle);
  return 0;
}
// Takes the number after the colon: "point 1:3" gives 3, and "curve 5", having no colon, gives 0
// with a successful return.
int fakeCount(int, int, int* count) {
  const size_t colon = gText.find(':');
  *count = colon == std::string::npos ? 0 : std::stoi(gText.substr(colon + 1));
  return 0;
}
int fakeNext(int) { return 0; }
int fakeType(int, int, int*) { return 0; }
int fakeAttr(int, int, int, int, void*, int*) { return 0; }

// Installs the fakes for one test and undoes it on scope exit. The services table is a member, so
// its address stays valid until the destructor replaces it with null. The destructor also resets
// the build hooks, which lets a test set them after creating a Stand without clearing them itself.
struct Stand {
  AppListServices services{};
  UiFormHook previous = nullptr;
  Stand() {
    services.eval = fakeEval, services.cleanup = fakeCleanup, services.sublistCount = fakeCount;
    services.sublistNext = fakeNext, services.sublistType = fakeType, services.sublistAttributeGet = fakeAttr;
    AppSetListServices(&services);
    previous = UiSetFormHook(recordForm);
    gPosted.clear(), gReleased.clear();
  }
  ~Stand() {
    AppSetListServices(nullptr);
    (void)UiSetFormHook(previous);
    GeomBuildSetHooks(GeomBuildHooks{});
  }
};

TEST(ListCountChecked, BlankEmptyFailingAndCountedLists) {
  Stand stand;
  struct Row {
    const char* pick;
    // A count of -5 means the caller's value must be left as it was, and a message of 0 means that
    // no code from 1000000 to 1999999 may be posted.
    int kind, result, count, message;
  } rows[] = {
      {"      ", 1, 1, -5, 1000055}, {"   ", 16, 1, -5, 1000072},   {"", 99, 1, -5, 1000063},
      {"point 1:3", 1, 0, 3, 0},     {"curve 5", 3, 1, 0, 1000053}, {"bad list", 1, 1, -1, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.pick);
    gPosted.clear();
    const int cls = 1;
    // The seed differs from the written results 3, 0 and -1, so a blank pick that touched the
    // count would show.
    int count = -5;
    const int result =
        LIST_COUNT_CHECKED(&r.kind, &cls, r.pick, static_cast<int>(std::strlen(r.pick)), "CURVE_THROUGH", 13, &count);
    EXPECT_EQ(result, r.result);
    EXPECT_EQ(count, r.count);
    // Integer division keeps codes 1000000 to 1999999. Forms outside that range are tolerated in
    // the rows without a message.
    const bool posted1000 = std::any_of(gPosted.begin(), gPosted.end(), [](int c) { return c / 1000000 == 1; });
    if (r.message) {
      EXPECT_EQ(std::count(gPosted.begin(), gPosted.end(), r.message), 1);
    } else {
      EXPECT_FALSE(posted1000) << "no geometry message of its own";
    }
  }
}

// The stand-in point reader: gPoints in turn, then the end of the list;
// gFailAt (from 1) makes that read fail.
std::vector<std::array<float, 3>> gPoints;
size_t gNext = 0;
int gFailAt = 0;
// Hands out the point at gNext without moving on; endCreation advances the cursor, so the two must
// be called in turn. At the end of the list it sets done and leaves p unwritten.
void nextPoint(const char*, int, const char*, int, int* first, const int*, int* done, int* handle, float* p,
               int* status) {
  *status = 0;
  // All three assignments hang on the if: the first call clears the flag, supplies handle 7 and
  // rewinds the cursor.
  if (*first) *first = 0, *handle = 7, gNext = 0;
  // With gFailAt 2 the first read has gNext 0 and passes; after endCreation gNext is 1, and 1 + 1
  // makes the second read fail.
  if (gFailAt != 0 && static_cast<int>(gNext) + 1 == gFailAt) {
    *status = 3;
    return;
  }
  if (gNext >= gPoints.size()) {
    *done = 1;
    return;
  }
  std::copy(gPoints[gNext].begin(), gPoints[gNext].end(), p);
}
// A status other than 0 and 1000040 ends the input without advancing. Otherwise the cursor moves
// on, and done is set right after the last point, so three points finish at gNext 3 with no extra
// read.
void endCreation(int* status, const int*, const char*, int, const int*, int* done) {
  if (*status != 0 && *status != 1000040) {
    *done = 1;
    return;
  }
  ++gNext;
  if (gNext >= gPoints.size()) *done = 1;
}

TEST(PickListGetPoints, ReadsUpToTheCapacityAndReleasesTheList) {
  Stand stand;
  GeomBuildHooks h;
  h.pickListNextPoint = nextPoint, h.pickListEndCreation = endCreation;
  GeomBuildSetHooks(h);
  struct Row {
    int points, capacity, failAt;
    // Fewer than two points give status -1 although the count still tells what was read: a failure
    // at the second of three points ends like a list of one. Stopping at a capacity of 2 is a
    // success without a message.
    int read, status, message;
  } rows[] = {
      {3, 2, 0, 2, 0, 0},         {3, 10, 0, 3, 0, 0},        {1, 10, 0, 1, -1, 1000301},
      {0, 10, 0, 0, -1, 1000303}, {3, 10, 2, 1, -1, 1000301},
  };
  for (const Row& r : rows) {
    // Packs the row into one number for failure output: 3 points, capacity 10 and failure at 2
    // print as 402.
    SCOPED_TRACE(r.points * 100 + r.capacity * 10 + r.failAt);
    gPosted.clear(), gReleased.clear();
    gPoints.clear();
    for (int i = 0; i < r.points; ++i) gPoints.push_back({1.0f * i, 2.0f * i, 3.0f});
    gFailAt = r.failAt;
    // Room for ten points, the largest capacity in the rows; -9 marks the places not written.
    std::vector<float> out(30, -9.0f);
    int capacity = r.capacity, count = -1, status = 7;
    PICK_LIST_GET_POINTS("point 1:3", 9, &capacity, out.data(), &count, &status);
    EXPECT_EQ(count, r.read);
    // The capacity is both input and output: it comes back as the number of points read.
    EXPECT_EQ(capacity, r.read);
    EXPECT_EQ(status, r.status);
    for (int i = 0; i < r.read; ++i) {
      EXPECT_EQ(out[3 * i], 1.0f * i);
      EXPECT_EQ(out[3 * i + 1], 2.0f * i);
      EXPECT_EQ(out[3 * i + 2], 3.0f);
    }
    EXPECT_EQ(out[3 * r.read], -9.0f) << "nothing beyond the points read";
    EXPECT_EQ(gReleased, std::vector<int>{7}) << "the evaluated list is released once";
    if (r.message) {
      EXPECT_EQ(std::count(gPosted.begin(), gPosted.end(), r.message), 1);
    } else {
      EXPECT_TRUE(gPosted.empty());
    }
  }
}

// Stand sets no point reader, so the call must give up before evaluating the text; an empty
// gReleased confirms that no handle was there to release.
TEST(PickListGetPoints, WithoutAPointReaderNothingIsRead) {
  Stand stand;
  std::vector<float> out(6, -9.0f);
  int capacity = 2, count = -1, status = 0;
  PICK_LIST_GET_POINTS("point 1:2", 9, &capacity, out.data(), &count, &status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(std::count(gPosted.begin(), gPosted.end(), GEOM_MSG_NO_POINT), 1);
  EXPECT_TRUE(gReleased.empty()) << "nothing was evaluated";
}

TEST(SgmGetPrefFlag, ValueOrOneWhenThePreferenceCannotBeRead) {
  struct Reset {
    ~Reset() { GeomBuildSetHooks(GeomBuildHooks{}); }
  } reset;
  const int id = 305, other = 306;
  EXPECT_EQ(SGM_GET_PREF_FLAG(&id), 1) << "no preference reader";
  GeomBuildHooks h;
  // Preference 305 reads as 0, which differs from the fallback of 1, so the two outcomes can be
  // told apart. Other numbers return 3 and leave the value unset.
  h.logicalPreference = [](int pref, int* value) {
    if (pref != 305) return 3;
    *value = 0;
    return 0;
  };
  GeomBuildSetHooks(h);
  EXPECT_EQ(SGM_GET_PREF_FLAG(&id), 0);
  EXPECT_EQ(SGM_GET_PREF_FLAG(&other), 1) << "a read that fails";
}

}  // namespace h59c_picklistpoints_test
