// Element types of an analysis code and type, and their count summary.
#include <cstdint>
#include <string>
#include <vector>

#include "db/fa/ep/analysiselems.h"
#include "tests/db/fa/region/fatest.h"

namespace {

// Exercises the element-type list and the four-number summary that are kept for a pair of analysis
// code and analysis type. Creating appends to the pair's array, deleting empties slots without
// shrinking it, and reading skips the empty ones. A pair with nothing to read gives status
// 13000006.
class AnalysisElemsTest : public fatest::FaDbTest {
 protected:
  void SetUp() override {
    FaDbTest::SetUp();
    // Id 99 is left out on purpose: the tests use it as the type that does not exist.
    for (int id : {5, 7, 8, 9}) insertCoded<ElementType, std::int32_t>(id);
  }
  // A count that is still negative after the call gives an empty vector.
  static std::vector<int> get(int capacity = 16, int expectStatus = 0) {
    std::vector<int> ids(static_cast<size_t>(capacity), -1);
    int count = -1;
    EXPECT_EQ(DbFGetAnalysisElements(32, 1, capacity, &count, ids.data()), expectStatus);
    ids.resize(static_cast<size_t>(count < 0 ? 0 : count));
    return ids;
  }
};

TEST_F(AnalysisElemsTest, TypesAppendedNulledAndListed) {
  const int first[] = {5, 7};
  const int again[] = {7};
  ASSERT_EQ(DbFCreateAnalysisElements(32, 1, 2, first, nullptr), 0);
  // Type 7 is already in the array and is appended again; repeats are kept.
  ASSERT_EQ(DbFCreateAnalysisElements(32, 1, 1, again, nullptr), 0);
  EXPECT_EQ(get(), (std::vector<int>{5, 7, 7}));
  // One id in the request empties both slots that hold 7, leaving three slots of which only the
  // first is filled.
  ASSERT_EQ(DbFDeleteAnalysisElements(32, 1, 1, again), 0);
  EXPECT_EQ(get(), (std::vector<int>{5}));

  char names[2][32];
  char* nameOut[2] = {names[0], names[1]};
  int ids[2], count = -1;
  ASSERT_EQ(DbGetAnalysisElements(32, 1, 2, &count, ids, nameOut), 0);
  EXPECT_EQ(count, 1);
  EXPECT_STREQ(names[0], "ElementType5");

  // A missing type stops the create: the ones before it are stored, the
  // array has grown by all three, and the unset slots read as empty.
  const int broken[] = {8, 99, 9};
  EXPECT_EQ(DbFCreateAnalysisElements(32, 1, 3, broken, nullptr), 0);
  EXPECT_EQ(get(), (std::vector<int>{5, 8}));
  KdbRef<AnalysisCode> ac;
  KdbRef<AnalysisType> at;
  KdbRef<AnalysisElements> row;
  ASSERT_TRUE(AnalysisCode::lookup(ac, 32).isOk());
  ASSERT_TRUE(AnalysisType::lookup(at, 1).isOk());
  ASSERT_TRUE(AnalysisElements::lookup(row, ac, at).isOk());
  // Three slots from the first two creates and three from the broken one make 6, although only 5
  // and 8 can be read.
  EXPECT_EQ(row->elementTypes().getCount(), 6);

  const int more[] = {9, 7, 5};
  ASSERT_EQ(DbFCreateAnalysisElements(32, 1, 3, more, nullptr), 0);
  // Five types are stored by now, but the capacity of 2 cuts the list after 5 and 8, still with
  // status 0.
  EXPECT_EQ(get(2), (std::vector<int>{5, 8}));
}

TEST_F(AnalysisElemsTest, MissingPairsAndEmptyLists) {
  // An unknown code, an unknown type, and a pair for which no row was created all give the same
  // status.
  struct Case {
    int code, type;
  } cases[] = {{99, 1}, {32, 9}, {20, 2}};
  for (const Case& c : cases) {
    int count = -1, ids[2];
    EXPECT_EQ(DbFGetAnalysisElements(c.code, c.type, 2, &count, ids), 13000006) << c.code << "/" << c.type;
    EXPECT_EQ(DbFDeleteAnalysisElements(c.code, c.type, 0, nullptr), 13000006);
    int summary[4] = {-5, -5, -5, -5};
    EXPECT_EQ(DbFGetAnlElmSummary(c.code, c.type, summary), 13000006);
    EXPECT_EQ(summary[0], -5);
  }
  const int five[] = {5};
  EXPECT_EQ(DbFCreateAnalysisElements(99, 1, 1, five, nullptr), 13000006);
  EXPECT_EQ(AnalysisElements::getCount(), 0) << "nothing is created for a missing code";
  ASSERT_EQ(DbFCreateAnalysisElements(32, 1, 1, five, nullptr), 0);
  // The row remains with its only slot emptied, and reading it gives the same status as a missing
  // row.
  ASSERT_EQ(DbFDeleteAnalysisElements(32, 1, 1, five), 0);
  get(4, 13000006);
}

TEST_F(AnalysisElemsTest, SummaryWrittenClearedAndRewritten) {
  const int counts[4] = {10, 20, 30, 40};
  ASSERT_EQ(DbFCreateAnlElmSummary(32, 1, counts), 0);
  int got[4] = {0, 0, 0, 0};
  ASSERT_EQ(DbFGetAnlElmSummary(32, 1, got), 0);
  EXPECT_EQ(std::vector<int>(got, got + 4), std::vector<int>(counts, counts + 4));
  ASSERT_EQ(DbFDeleteAnlElmSummary(32, 1), 0);
  int untouched[4] = {1, 2, 3, 4};
  EXPECT_EQ(DbFGetAnlElmSummary(32, 1, untouched), 13000006);
  EXPECT_EQ(untouched[0], 1);
  ASSERT_EQ(DbFCreateAnlElmSummary(32, 1, counts), 0);
  EXPECT_EQ(DbFGetAnlElmSummary(32, 1, got), 0);
  // A first number of -1 marks the summary as absent, so the create succeeds but the next read
  // fails, whatever the other three hold.
  const int cleared[4] = {-1, 5, 5, 5};
  ASSERT_EQ(DbFCreateAnlElmSummary(32, 1, cleared), 0);
  EXPECT_EQ(DbFGetAnlElmSummary(32, 1, got), 13000006);
  EXPECT_EQ(DbFDeleteAnlElmSummary(32, 2), 13000006);
}

}  // namespace
