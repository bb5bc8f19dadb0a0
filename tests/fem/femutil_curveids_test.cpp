// Distinct curve ids of a pick list, over list services that stand for the
// list processor: the text is words of a class letter and an id ("c7" a
// curve, "n1" a node), and "bad" cannot be evaluated.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "fem/femutil.h"
#include "utilities/sys/applist.h"

namespace {

// Runs the extraction of curve ids against a scripted list processor and checks the ids, their
// count and the release of the list. Evaluating a text fills this record with one sublist per
// word; the other services read or advance the position at, and cleanup notes the release. The
// fixture installs the services before each test and removes them afterwards. Since there is a
// single record, only one list can be open at a time.
struct FemUCurveList {
  std::vector<std::pair<int, int>> sublists;  // class bit, id
  size_t at = 0;
  int option = 0;
  bool released = false;
};

// The services are plain functions with no context argument, so their state has to be global.
FemUCurveList femUCurveList;

// Starts from a fresh record, which also clears released from the case before. A "bad" word
// returns before the handle is set, though earlier words are already stored. Every other word
// needs digits after its first letter, or std::stoi throws.
int femUCurveEval(const char* text, int option, int* handle) {
  femUCurveList = FemUCurveList{};
  femUCurveList.option = option;
  std::istringstream words{std::string(text)};
  std::string w;
  while (words >> w) {
    if (w == "bad") return 14000311;
    femUCurveList.sublists.emplace_back(w[0] == 'c' ? 8 : 512, std::stoi(w.substr(1)));
  }
  *handle = 101;
  return 0;
}
int femUCurveCleanup(int handle) {
  femUCurveList.released = femUCurveList.released || handle == 101;
  return 0;
}
int femUCurveNext(int) {
  if (femUCurveList.at >= femUCurveList.sublists.size()) return 14000014;
  // The step onto the end has its own code. With two sublists the calls return 0, then 14000015,
  // and after that 14000014.
  return ++femUCurveList.at == femUCurveList.sublists.size() ? 14000015 : 0;
}
int femUCurveType(int, int mask, int* type) {
  if (femUCurveList.at >= femUCurveList.sublists.size()) return 14000004;
  *type = femUCurveList.sublists[femUCurveList.at].first;
  // The type is stored even when the mask rejects it, so the caller can still read the class of a
  // skipped sublist.
  return (*type & mask) ? 0 : 14000010;
}
int femUCurveAttr(int, int, int, int, void* buffer, int* length) {
  // Copies the id of the current sublist, so at must be below the list's size; the buffer needs
  // room for 4 bytes.
  std::memcpy(buffer, &femUCurveList.sublists[femUCurveList.at].second, 4);
  *length = 4;
  return 0;
}

const AppListServices femUCurveServices = {femUCurveEval, femUCurveCleanup, femUCurveNext, femUCurveType, nullptr,
                                           femUCurveAttr, nullptr,          nullptr,       nullptr};

class FemUCurveIds : public ::testing::Test {
 protected:
  void SetUp() override { AppSetListServices(&femUCurveServices); }
  void TearDown() override { AppSetListServices(nullptr); }
};

TEST_F(FemUCurveIds, DistinctIdsInFirstOrderWithinTheCapacity) {
  struct Case {
    const char* text;
    int capacity;
    std::vector<int> ids;
  };
  // The capacity limits the ids read before duplicates are dropped: "c7 c7 c3" with room for 2
  // gives only 7, and 3 is not reached. Nodes take no room.
  const Case cases[] = {
      {"c7 c3 c7", 10, {7, 3}}, {"c7 c3 c7", 3, {7, 3}},
      {"c7 c7 c3", 2, {7}},     {"n1 c4 c5 c6 n2 c5 c9", 10, {4, 5, 6, 9}},
      {"n1 n2", 10, {}},        {"c7 c3", 0, {}},
  };
  for (const Case& c : cases) {
    std::string padded = std::string(c.text) + "      ";
    // One slot more than the capacity, set to -1, reveals a write past the end. It also keeps the
    // vector non-empty at capacity 0.
    std::vector<int> ids(static_cast<size_t>(c.capacity) + 1, -1);
    // The count goes in as the capacity and comes back as the number of ids, so it is set anew for
    // each call.
    int count = c.capacity;
    ASSERT_EQ(FEM_U_EXTRACT_UNIQUE_CURVE_IDS(padded.c_str(), static_cast<int>(padded.size()), &count, ids.data()), 0)
        << c.text;
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.begin() + count), c.ids) << c.text;
    EXPECT_EQ(ids[static_cast<size_t>(c.capacity)], -1) << c.text;  // nothing beyond the capacity
    EXPECT_EQ(femUCurveList.option, 4) << c.text;
    EXPECT_TRUE(femUCurveList.released) << c.text;
    int shimCount = c.capacity;
    std::vector<int> shimIds(static_cast<size_t>(c.capacity) + 1, -1);
    EXPECT_EQ(FemUExtractUniqueCurveIdsC(c.text, &shimCount, shimIds.data()), 0) << c.text;
    // Compares the whole buffers, including slots beyond the count, so both entry points must
    // leave the same contents. This one takes a null-terminated text without the padding.
    EXPECT_EQ(shimIds, ids) << c.text;
    EXPECT_EQ(shimCount, count) << c.text;
  }
}

TEST_F(FemUCurveIds, FailuresGiveOne) {
  int ids[4] = {};
  int count = 4;
  // The first word is good, so evaluation fails with a curve already in the record; the count must
  // still come back as 0.
  const char text[] = "c1 bad";
  EXPECT_EQ(FEM_U_EXTRACT_UNIQUE_CURVE_IDS(text, static_cast<int>(sizeof text - 1), &count, ids), 1);
  EXPECT_EQ(count, 0);
  count = 4;
  EXPECT_EQ(FemUExtractUniqueCurveIdsOk(text, static_cast<int>(sizeof text - 1), &count, ids), 1);
  count = 4;
  EXPECT_EQ(FemUExtractUniqueCurveIdsC(text, &count, ids), 1);
  // With no services installed, the call reports the same 1 and a zero count as a failed
  // evaluation.
  AppSetListServices(nullptr);
  count = 4;
  EXPECT_EQ(FemUExtractUniqueCurveIdsC("c1", &count, ids), 1);
  EXPECT_EQ(count, 0);
}

}  // namespace
