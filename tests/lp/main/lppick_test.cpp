// Pick records: text to records, duplicate removal, records to compressed
// text, and text -> records -> text round trips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lp/decoder/lpdecoder.h"
#include "lp/main/lppick.h"
#include "utilities/memory/mem.h"

namespace {

using Records = std::vector<LpPickRecord>;

// A parse result that outlives the C array. array tells a null pointer from an allocated array,
// which the vector alone could not show.
struct Parsed {
  int status = 0;
  Records records;
  bool array = false;
};

// Copies the records and frees the array, so tests never own it. It also checks for every text
// that a null array comes with a count of 0; the preset -1 would reveal a count that was not
// written.
Parsed toRecords(const char* text) {
  Parsed p;
  LpPickRecord* records = nullptr;
  int count = -1;
  p.status = LpStringToPicklist(text, &records, &count);
  p.array = records != nullptr;
  p.records.assign(records, records + (records ? count : 0));
  EXPECT_TRUE(records || count == 0) << text;
  MEM_FREE(MEM_APPL_LP, records);
  return p;
}

std::string toText(Records records, bool sort, int* status = nullptr) {
  char* text = nullptr;
  int length = -1;
  const int st = LpPicklistToString(records.data(), static_cast<int>(records.size()), sort ? 1 : 0, &text, &length);
  if (status) *status = st;
  std::string out = text ? std::string(text) : std::string("<none>");
  if (text) {
    EXPECT_EQ(static_cast<int>(out.size()), length);
  }
  MEM_FREE(MEM_APPL_LP, text);
  return out;
}

std::vector<int> ids(const Records& r) {
  std::vector<int> out;
  for (const LpPickRecord& p : r) out.push_back(p.parseSubclassId);
  return out;
}

LpPickRecord rec(int cls, int sub, int id, int c1 = 0, int c2 = 0, int c3 = 0) { return {cls, sub, id, {c1, c2, c3}}; }

bool same(const LpPickRecord& a, const LpPickRecord& b) {
  return a.parseClass == b.parseClass && a.parseSubclass == b.parseSubclass && a.parseSubclassId == b.parseSubclassId &&
         a.context[0] == b.context[0] && a.context[1] == b.context[1] && a.context[2] == b.context[2];
}

TEST(LpStringToPicklist, RangesExpandIntoRecords) {
  // Without a step a range only counts upwards, so 5:1 fails and no array is returned. With the
  // step -2 the same ends give 5, 3, 1.
  Parsed p = toRecords("Point 5:1");
  EXPECT_EQ(p.status, LP_STS_NOT_A_PICKLIST);
  EXPECT_FALSE(p.array);
  EXPECT_EQ(ids(toRecords("Point 5:1:-2").records), (std::vector<int>{5, 3, 1}));
  // A step of 0 is accepted only because both ends are equal.
  EXPECT_EQ(ids(toRecords("Point 3:3:0").records), (std::vector<int>{3}));
  // The end need not be reached: after 9 the next id would be 13, so 10 is left out.
  EXPECT_EQ(ids(toRecords("Node 1:10:4").records), (std::vector<int>{1, 5, 9}));
  // Empty text succeeds without an array, so callers must not take a null array for a failure.
  p = toRecords("");
  EXPECT_EQ(p.status, 0);
  EXPECT_FALSE(p.array);
  EXPECT_EQ(toRecords("Node 1 $").status, LP_STS_NOT_A_PICKLIST);
  p = toRecords("Solid 5.2.1 Node 7");
  ASSERT_EQ(p.records.size(), 2u);
  // Numbers after the dots go to context in order and unused places stay 0: 5.2.1 is id 5 with
  // context 2, 1, 0.
  EXPECT_TRUE(same(p.records[0], rec(3, 7, 5, 2, 1)));
  EXPECT_TRUE(same(p.records[1], rec(4, 1, 7)));
}

TEST(LpStringToPicklist, GrowsPastTheFirstRoom) {
  const Parsed p = toRecords("Node 1:1000 Element 3");
  ASSERT_EQ(p.records.size(), 1001u);
  // The last id of the range and the record behind it are checked, so growth must keep both the
  // order and the contents.
  EXPECT_EQ(p.records[999].parseSubclassId, 1000);
  EXPECT_TRUE(same(p.records[1000], rec(4, 2, 3)));
}

TEST(LpRangeCount, CountsAndRefuses) {
  int n = -1;
  EXPECT_EQ(LpRangeCount(3, 3, 0, &n), 0);
  EXPECT_EQ(n, 1);
  // The count is the distance divided by the step, rounded down, plus one: 9 / 3 + 1 = 4 for 1, 4,
  // 7, 10, and 9 / 4 + 1 = 3 for 10, 6, 2.
  EXPECT_EQ(LpRangeCount(1, 10, 3, &n), 0);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(LpRangeCount(10, 1, -4, &n), 0);
  EXPECT_EQ(n, 3);
  // A refused range also sets the count to 0, so the value from the previous call does not
  // survive.
  EXPECT_EQ(LpRangeCount(5, 1, 1, &n), LP_STS_NOT_A_PICKLIST);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(LpRangeCount(1, 5, 0, &n), LP_STS_NOT_A_PICKLIST);
}

TEST(LpArrRemDupl, TypedClassesFirstThenWholeRecords) {
  // Subclasses 1 and 3 move to the front, while 7 and 2 follow in the order in which they first
  // appeared. Seven records shrink to four.
  Records r = {rec(3, 3, 7), rec(3, 1, 2), rec(3, 1, 2), rec(3, 7, 5, 1), rec(3, 7, 5, 1), rec(3, 2, 4), rec(3, 2, 4)};
  int n = static_cast<int>(r.size());
  ASSERT_EQ(LpArrRemDupl(&n, r.data()), 0);
  ASSERT_EQ(n, 4);
  EXPECT_TRUE(same(r[0], rec(3, 1, 2)));
  EXPECT_TRUE(same(r[1], rec(3, 3, 7)));
  EXPECT_TRUE(same(r[2], rec(3, 7, 5, 1)));
  EXPECT_TRUE(same(r[3], rec(3, 2, 4)));
  // Node 1 and Element 1 both stay, because only records of the same kind can be duplicates. The
  // second Node 3 is removed, and ids are ascending within a kind.
  Records mixed = {rec(4, 4, 9), rec(4, 1, 3), rec(4, 2, 1), rec(4, 1, 1), rec(4, 3, 2), rec(3, 5, 6), rec(4, 1, 3)};
  n = static_cast<int>(mixed.size());
  ASSERT_EQ(LpArrRemDupl(&n, mixed.data()), 0);
  // Only n is lowered by the call; the array keeps its size, so the tail must be cut off here.
  mixed.resize(static_cast<size_t>(n));
  EXPECT_EQ(ids(mixed), (std::vector<int>{6, 1, 3, 1, 2, 9}));
  n = 0;
  EXPECT_EQ(LpArrRemDupl(&n, nullptr), 0);
}

TEST(LpPicklistToString, CompressesRuns) {
  EXPECT_EQ(toText({rec(4, 1, 1), rec(4, 1, 3), rec(4, 1, 5), rec(4, 1, 7)}, true), "Node 1:7:2");
  // Two ids with a step of 2 are listed singly, whereas two consecutive ids, like the solids 4 and
  // 5 below, become a range. Ids share a range only with equal context.
  EXPECT_EQ(toText({rec(4, 1, 1), rec(4, 1, 3)}, true), "Node 1 3");
  EXPECT_EQ(toText({rec(3, 7, 4, 2), rec(3, 7, 5, 2)}, true), "Solid 4:5.2");
  EXPECT_EQ(toText({rec(4, 1, 8), rec(4, 1, 6), rec(4, 1, 4)}, false), "Node 8:4:-2");
  // Without the sort flag the order is kept, so a change of kind repeats the keyword even for a
  // kind seen before.
  EXPECT_EQ(toText({rec(3, 1, 1), rec(3, 3, 2), rec(3, 1, 3)}, false), "Point 1 Curve 2 Point 3");
  EXPECT_EQ(toText({rec(3, 1, 1), rec(3, 1, 2), rec(3, 1, 3), rec(3, 1, 4), rec(3, 1, 9), rec(3, 3, 5)}, true),
            "Point 1:4 9 Curve 5");
  EXPECT_EQ(toText({rec(3, 3, 5), rec(3, 1, 9), rec(3, 1, 3), rec(3, 1, 1), rec(3, 1, 2), rec(3, 1, 4)}, true),
            "Point 1:4 9 Curve 5");
  // Sorting does not remove duplicates; that is left to LpArrRemDupl.
  EXPECT_EQ(toText({rec(4, 2, 5), rec(4, 2, 5), rec(4, 2, 5)}, true), "Element 5 5 5");
}

TEST(LpPicklistToString, LongTextsComeBackWhole) {
  Records r;
  std::string expected = "Node";
  for (int i = 0; i < 3000; ++i) {
    // The ids run 0, 8, 14, 22, 28 with steps of 8 and 6 in turn, so nothing is compressed and the
    // text gets as long as possible.
    const int id = i * 7 + (i % 2);  // no two neighbours share a step
    r.push_back(rec(4, 1, id));
    expected += " " + std::to_string(id);
  }
  EXPECT_EQ(toText(r, false), expected);
}

TEST(LpPicklist, TextToRecordsToTextGivesTheSameText) {
  // Each text is already in the form the writer produces; another spelling of the same records,
  // such as "Node 1 2 3", would not come back unchanged.
  const char* texts[] = {"Node 1:7:2",
                         "Point 1:4 9 Curve 5",
                         "Solid 4:5.2",
                         "Surface 1.2.3 Node 5 Element 3:9:3",
                         "Node 1 3 Element 2:4 MPC 7 Connector 1:3",
                         "Grid 2 Line 3 Patch 4 Hyperpatch 5:7 Coord 1 Vector 2 Plane 3",
                         "Solid 5:6.2.1 9.1"};
  for (const char* text : texts) {
    const Parsed p = toRecords(text);
    ASSERT_EQ(p.status, 0) << text;
    EXPECT_EQ(toText(p.records, false), text);
  }
  // Unsorted texts come back sorted and compressed with the sort flag.
  const Parsed p = toRecords("Node 9 Point 3 Node 1:8 Point 1 2");
  // After sorting, 9 joins 1:8 to form 1:9, and the points from two separate places merge into
  // 1:3.
  EXPECT_EQ(toText(p.records, true), "Point 1:3 Node 1:9");
}

}  // namespace
