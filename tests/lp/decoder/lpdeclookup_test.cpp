// Decoding with existence lookups, the fixed-record copies and id sets.
#include "lp/decoder/lpdeclookup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "db/fem/coord/dbcoord.h"
#include "tests/lp/lptestmodel.h"
#include "utilities/lm/lm.h"
#include "utilities/memory/mem.h"

namespace {

// Decodes the text with existence lookups and turns each node into "class/subclass from:to:step",
// so that a case compares plain strings. The strings are made before the cleanup call takes the
// chain; an empty chain gives an empty vector.
std::vector<std::string> lookupRanges(const char* text, int* status) {
  LpDecoderNode* first = nullptr;
  // Starts at -1, so a count that the decoder leaves unset fails the comparison with the chain
  // length even when the chain is empty.
  int count = -1;
  *status = LpPicklistDecoderWithLookup(text, &first, &count);
  std::vector<std::string> out;
  for (const LpDecoderNode* n = first; n; n = n->next) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d/%d %d:%d:%d", n->classRow, n->subclass, n->from, n->to, n->step);
    out.push_back(buf);
  }
  EXPECT_EQ(count, static_cast<int>(out.size())) << text;
  LpPicklistDecoderCleanUp(first);
  return out;
}

class LpLookupModel : public lptest::LpModel {
 protected:
  void SetUp() override {
    lptest::LpModel::SetUp();
    const float origin[3] = {0, 0, 0};
    const float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Frames 1, 2 and 500 leave a wide gap, which splits a range such as 1:1000 into 1:2 and
    // 500:500.
    for (int label : {1, 2, 500}) {
      int next = 0;
      ASSERT_EQ(DbFCreateCoordinateFrame(&label, 1, origin, axes, &next), 0);
    }
  }
};

// An expected node is a run of existing ids that keeps the step of the text. Coord 1:1000:3 visits
// 1, 4, 7 and so on; 499 is not a multiple of 3, so frame 500 is stepped over and 1:1:3 is what
// remains.
TEST_F(LpLookupModel, KeepsOnlyEntitiesThatExist) {
  struct Case {
    const char* text;
    std::vector<std::string> ranges;
  } cases[] = {
      // Frames through the id set (more than ten steps), and one by one.
      {"Coord 1:1000", {"3/11 1:2:1", "3/11 500:500:1"}},
      {"Coord 1:1000:3", {"3/11 1:1:3"}},
      {"Coord 2:9", {"3/11 2:2:1"}},
      {"Coord 1:1000 Coord 400:600", {"3/11 1:2:1", "3/11 500:500:1", "3/11 500:500:1"}},
      // The end is aligned to the step before the lookups.
      {"Node 1:12:2", {"4/1 1:9:2"}},
      {"Node 8:12", {"4/1 8:9:1"}},
      {"Element 1:7", {"4/2 1:4:1", "4/2 6:6:1"}},
      {"Element 5", {}},
      {"Connector 9:13", {"4/4 10:12:1"}},
      {"Curve 5 Surface 1:3", {}},
  };
  for (const Case& c : cases) {
    int status = -1;
    EXPECT_EQ(lookupRanges(c.text, &status), c.ranges) << c.text;
    EXPECT_EQ(status, 0) << c.text;
  }
}

TEST_F(LpLookupModel, IdSetsFindTheNearestMember) {
  // A nonzero LpIdSetReady counts as not ready. The test then starts the id sets itself and
  // remembers it, so that at the end it stops what it started and leaves sets that were already
  // running alone.
  const bool started = LpIdSetReady() != 0;
  if (started) {
    ASSERT_EQ(LpIdSetInit(), 0);
  }
  int set = 0;
  ASSERT_EQ(LpIdSetCreate("coord", &set), 0);
  for (int id : {3, 1500, 70000}) {
    ASSERT_EQ(LpIdSetAdd(set, id), 0);
  }
  EXPECT_NE(LpIdSetAdd(set, 3), 0) << "an id present already";
  EXPECT_NE(LpIdSetAdd(set, 0), 0) << "ids start at 1";
  struct Case {
    int from, flags, found;
  } cases[] = {{1, 0, 3},
               {3, 0, 3},
               {3, LP_ID_SET_NEXT, 1500},
               {1501, 0, 70000},
               {69999, LP_ID_SET_DOWNWARDS, 1500},
               {1500, LP_ID_SET_DOWNWARDS, 1500},
               {1500, LP_ID_SET_DOWNWARDS | LP_ID_SET_NEXT, 3}};
  // Without LP_ID_SET_NEXT the start id itself may match, so 3 finds 3; with it the search begins
  // past the start, so 3 finds 1500. Downwards, 69999 finds 1500, and 1500 with both flags finds
  // 3.
  for (const Case& c : cases) {
    int found = 0;
    ASSERT_EQ(LpIdSetNext(set, c.from, c.flags, &found), 0) << c.from;
    EXPECT_EQ(found, c.found) << c.from << " flags " << c.flags;
  }
  int found = 0;
  // Above the last member, or below the first one when searching downwards, there is no answer:
  // the call must fail instead of wrapping round.
  EXPECT_NE(LpIdSetNext(set, 70001, 0, &found), 0);
  EXPECT_NE(LpIdSetNext(set, 2, LP_ID_SET_DOWNWARDS, &found), 0);
  std::string longName(33, 'x');
  int other = 0;
  EXPECT_NE(LpIdSetCreate(longName.c_str(), &other), 0);
  EXPECT_NE(LpIdSetCreate("", &other), 0);
  EXPECT_EQ(LpIdSetDelete(set), 0);
  if (started) {
    EXPECT_EQ(LpIdSetTerm(), 0);
    EXPECT_NE(LpIdSetReady(), 0);
  }
}

TEST_F(LpLookupModel, FixedRecordCopies) {
  // The decoder returns the place of its records as a word index relative to this array, so
  // MemWordAddress must be given the same base to turn the index back into a pointer.
  int base[1] = {0};
  struct Case {
    const char* keyword;
    const char* text;
    bool lookup;
    std::vector<std::vector<int>> records;  // class, subclass, from, to, step
  } cases[] = {
      {nullptr, "Node 1:3 Element 7", false, {{4, 1, 1, 3, 1}, {4, 2, 7, 7, 1}}},
      {nullptr, "Node 1:3 Element 7", true, {{4, 1, 1, 3, 1}}},
      {"Node ", "4:6", false, {{4, 1, 4, 6, 1}}},
      {nullptr, "Element 5", true, {}},
  };
  for (const Case& c : cases) {
    int count = -1;
    MemWordIndex index = -1;
    const int status = c.keyword  ? LpPicklistDecoderWoLkupPrefixed(c.keyword, c.text, base, &count, &index)
                       : c.lookup ? LpPicklistDecoderWLkup(c.text, base, &count, &index)
                                  : LpPicklistDecoderWoLkup(c.text, base, &count, &index);
    ASSERT_EQ(status, 0) << c.text;
    ASSERT_EQ(count, static_cast<int>(c.records.size())) << c.text;
    if (count == 0) {
      // Without records the index is 0 and there is no block, so the case ends before anything is
      // addressed or freed.
      EXPECT_EQ(index, 0);
      continue;
    }
    auto* records = static_cast<LpDecoderFixedRecord*>(MemWordAddress(index, base));
    for (int i = 0; i < count; ++i) {
      const LpDecoderFixedRecord& r = records[i];
      EXPECT_EQ((std::vector<int>{r.classRow, r.subclass, r.from, r.to, r.step}), c.records[i]) << c.text;
      EXPECT_EQ(r.topology[0], 0);
    }
    MEM_FREE(MEM_APPL_LP, records);
  }
  int count = -1;
  MemWordIndex index = -1;
  // "Node 1:3" is complete before the stray parentheses are met, yet a refused text hands over no
  // partial records: the count must be 0, not 1.
  EXPECT_EQ(LpPicklistDecoderWoLkup("Node 1:3 )(", base, &count, &index), LP_STS_NOT_A_PICKLIST);
  EXPECT_EQ(count, 0);
}

}  // namespace
