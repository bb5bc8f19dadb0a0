// Combined load cases: creation, modification, reading with narrowed
// factors, the test and the walk over the combinations of a member.
#include "db/fa/lc/dblccombine.h"

#include <cmath>
#include <limits>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "tests/db/fa/lc/lctest.h"

namespace {

// Checks load cases that are combinations of others, each member having a factor. The tests make
// ordinary load cases with plain, combine them, and mostly read the result back through read,
// which gathers status, id, members and factors in one value. Factors may be stored in double
// precision but are read as float, so narrowing is checked too. The walk over combinations is
// state that lasts between calls, so the fixture ends it after each test.
class LcCombineTest : public lctest::LcDbTest {
 protected:
  // The walk is ended before the base class tears down, because a test that stops early may leave
  // it open.
  void TearDown() override {
    DbDoneLoadCaseCombineByLc();
    LcDbTest::TearDown();
  }
  static int plain(const char* name) {
    int id = 0;
    EXPECT_EQ(DbCreateLoadCase(name, 0, "", 0, nullptr, "", 0.0f, nullptr, &id), 0);
    return id;
  }
  struct Read {
    int status, id, n;
    std::vector<int> ids;
    std::vector<float> scales;
  };
  // Gives the call room for eight members and then cuts the arrays to the count it returned.
  static Read read(const char* name) {
    Read r{0, 0, -1, std::vector<int>(8, 0), std::vector<float>(8, 0.0f)};
    char description[256];
    r.status = DbGetLoadCaseCombine(name, &r.id, description, &r.n, r.ids.data(), r.scales.data());
    // The count starts at -1, so without the lower bound of 0 an unwritten count would turn into a
    // huge size.
    r.ids.resize(static_cast<size_t>(std::max(r.n, 0)));
    r.scales.resize(r.ids.size());
    return r;
  }
};

TEST_F(LcCombineTest, CreationStoresMembersAndFactorsAsAnOrdinaryRow) {
  const int a = plain("A"), b = plain("B");
  const int ids[2] = {a, b};
  const float scales[2] = {1.5f, -0.5f};
  int id = 0;
  ASSERT_EQ(DbCreateLoadCaseCombine("Comb", "sum", 2, ids, scales, &id), 0);
  // A combination takes its id from the same sequence as ordinary load cases.
  EXPECT_EQ(id, b + 1);
  KdbRef<LoadCase> lc;
  ASSERT_TRUE(LoadCase::lookup(lc, id).isOk());
  EXPECT_EQ(lc->loadCaseType(), 1);
  EXPECT_DOUBLE_EQ(lc->scale(), 1.0);
  const Read r = read("Comb");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.id, id);
  EXPECT_EQ(r.ids, (std::vector<int>{a, b}));
  EXPECT_EQ(r.scales, (std::vector<float>{1.5f, -0.5f}));
  EXPECT_EQ(DbIsLoadCaseCombine(id), 1);
  EXPECT_EQ(DbIsLoadCaseCombine(a), 0);
  EXPECT_EQ(DbIsLoadCaseCombine(999), 0);
  int n = 0;
  EXPECT_EQ(DbCountLoadCaseCombineLcs("Comb", &n), 0);
  EXPECT_EQ(n, 2);
  const int rows = LoadCase::getCount();
  // The name A belongs to an ordinary load case, so names are shared between both kinds, and the
  // refusal adds no row.
  EXPECT_EQ(DbCreateLoadCaseCombine("A", "", 2, ids, scales, &id), DB_STS_LOAD_CASE_NAME_IN_USE);
  EXPECT_EQ(LoadCase::getCount(), rows);
}

TEST_F(LcCombineTest, AMissingMemberEndsTheMembersThere) {
  const int a = plain("A");
  // The last member is valid but follows the missing one, so it is not stored either: reading
  // stops at the gap and yields zeros.
  const int ids[3] = {a, 999, a};
  const float scales[3] = {2.0f, 3.0f, 4.0f};
  int id = 0;
  EXPECT_EQ(DbCreateLoadCaseCombine("Comb", "", 3, ids, scales, &id), 0);
  const Read r = read("Comb");
  ASSERT_EQ(r.n, 3);  // sized for three, one written
  EXPECT_EQ(r.ids[0], a);
  EXPECT_FLOAT_EQ(r.scales[0], 2.0f);
  EXPECT_EQ(r.ids[1], 0);
  EXPECT_EQ(r.ids[2], 0);
}

TEST_F(LcCombineTest, ModificationReplacesMembersOfCombinationsOnly) {
  const int a = plain("A"), b = plain("B"), c = plain("C");
  const int ids[3] = {a, b, c};
  const float scales[3] = {1.0f, 2.0f, 3.0f};
  int id = 0;
  ASSERT_EQ(DbCreateLoadCaseCombine("Comb", "", 3, ids, scales, &id), 0);
  const int two[2] = {c, a};
  const float twoScales[2] = {-1.0f, 0.25f};
  // The new list is shorter than the old one, so this also shows that the third member goes away.
  ASSERT_EQ(DbModifyLoadCaseCombine(id, "Renamed", "new", 2, two, twoScales), 0);
  const Read r = read("Renamed");
  EXPECT_EQ(r.ids, (std::vector<int>{c, a}));
  EXPECT_EQ(r.scales, (std::vector<float>{-1.0f, 0.25f}));
  EXPECT_EQ(read("Comb").status, DB_STS_LOAD_CASE_NOT_FOUND);
  // An ordinary load case cannot be turned into a combination; the status is the one for a name in
  // use although A2 is free, and the row stays as it was.
  EXPECT_EQ(DbModifyLoadCaseCombine(a, "A2", "", 2, two, twoScales), DB_STS_LOAD_CASE_NAME_IN_USE);
  KdbRef<LoadCase> lc;
  ASSERT_TRUE(LoadCase::lookup(lc, a).isOk());
  EXPECT_EQ(lc->name().str(), "A");
  EXPECT_EQ(lc->combinedCases().getCount(), 0);
  EXPECT_EQ(DbModifyLoadCaseCombine(999, "X", "", 2, two, twoScales), 0);  // alerted only
  EXPECT_EQ(DbModifyLoadCaseCombine(id, "B", "", 2, two, twoScales), DB_STS_LOAD_CASE_NAME_IN_USE);
}

TEST_F(LcCombineTest, ReadingAnOrdinaryOrMissingLoadCase) {
  plain("A");
  Read r = read("A");
  EXPECT_EQ(r.status, 0);
  // An ordinary load case reads as a combination with no members and a good status, so the count
  // has to be checked.
  EXPECT_EQ(r.n, 0);
  r = read("Nope");
  EXPECT_EQ(r.status, DB_STS_LOAD_CASE_NOT_FOUND);
  EXPECT_EQ(r.n, 0);
  int n = 5;
  EXPECT_EQ(DbCountLoadCaseCombineLcs("Nope", &n), DB_STS_LOAD_CASE_NOT_FOUND);
  EXPECT_EQ(n, 0);
}

TEST_F(LcCombineTest, StoredFactorsNarrowWithSaturation) {
  const float big = std::numeric_limits<float>::max();
  struct Case {
    double stored;
    float read;
  };
  // Values beyond the float range become the largest float of the same sign and NaN becomes the
  // positive one. A float could hold 1e-40 as a subnormal, but the result is 0, so a plain cast
  // would not do.
  for (const Case& c : {Case{1e-40, 0.0f}, Case{-1e-40, 0.0f}, Case{1e40, big}, Case{-1e40, -big}, Case{0.1, 0.1f},
                        Case{std::nan(""), big}, Case{-3.0e38, -3.0e38f}})
    EXPECT_EQ(DbLcCombineNarrow(c.stored), c.read) << c.stored;
  const int a = plain("A");
  const int ids[3] = {a, a, a};
  const double scales[3] = {1e-40, 1e40, -1e40};
  int id = 0;
  ASSERT_EQ(DbCreateLoadCaseCombineD("Comb", "", 3, ids, scales, &id), 0);
  EXPECT_EQ(read("Comb").scales, (std::vector<float>{0.0f, big, -big}));
}

TEST_F(LcCombineTest, WalkGivesEachCombinationOfAMemberOnce) {
  EXPECT_EQ(DbNextLoadCaseCombineByLc(), 0);  // no walk started
  const int a = plain("A"), b = plain("B");
  int first = 0, other = 0, second = 0;
  // A stands twice in this combination, yet the walk must return it once.
  const int withA[3] = {b, a, a};
  const int withoutA[1] = {b};
  const float scales[3] = {1.0f, 1.0f, 1.0f};
  ASSERT_EQ(DbCreateLoadCaseCombine("C1", "", 3, withA, scales, &first), 0);
  ASSERT_EQ(DbCreateLoadCaseCombine("C2", "", 1, withoutA, scales, &other), 0);
  // The pointer is moved on by one, so C3 has the single member A.
  ASSERT_EQ(DbCreateLoadCaseCombine("C3", "", 1, withA + 1, scales, &second), 0);
  ASSERT_EQ(DbInitLoadCaseCombineByLc(a), 0);
  std::vector<int> got;
  for (int id = DbNextLoadCaseCombineByLc(); id != 0; id = DbNextLoadCaseCombineByLc()) got.push_back(id);
  EXPECT_EQ(got, (std::vector<int>{first, second}));
  EXPECT_EQ(DbNextLoadCaseCombineByLc(), 0);
  // Starting with an unknown load case fails and leaves no walk behind.
  EXPECT_NE(DbInitLoadCaseCombineByLc(999), 0);
  EXPECT_EQ(DbNextLoadCaseCombineByLc(), 0);
  ASSERT_EQ(DbInitLoadCaseCombineByLc(b), 0);
  EXPECT_EQ(DbNextLoadCaseCombineByLc(), first);
  // C2 also contains B and is still to come, so the 0 that follows is due to ending the walk
  // early.
  DbDoneLoadCaseCombineByLc();
  EXPECT_EQ(DbNextLoadCaseCombineByLc(), 0);
}

}  // namespace
