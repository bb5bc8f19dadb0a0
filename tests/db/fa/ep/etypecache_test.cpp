// Cached possible-option queries over the selected element types.
#include <functional>
#include <vector>

#include "db/fa/ep/etypecache.h"
#include "db/fa/ep/selectedetype.h"
#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppstatus.h"
#include "tests/db/fa/region/fatest.h"

namespace {

// Checks the queries that collect the possible option values of selected element types, and the
// cache in front of them. A row is described by nine option lists, stored through one helper, and
// a query is wrapped in a function object so that one runner can call them all. Cached answers do
// not follow later changes to the rows, so the order of adding, asking and clearing decides what
// each test sees. The later tests look up topologies and configurations from the same rows.
struct EtcRow {
  std::vector<int> geo, cond, lam, form, dof, top, dir, lin, cfg;
};

// The cache is emptied before and after each test, because an answer kept from one test would
// otherwise be given for the same arguments in the next, whose rows differ.
class EtypeCacheTest : public fatest::FaDbTest {
 protected:
  void SetUp() override {
    FaDbTest::SetUp();
    DbClearSelectedEtypeCache();
  }
  void TearDown() override {
    DbClearSelectedEtypeCache();
    FaDbTest::TearDown();
  }
  // The arrays go to the create function in the order of the struct's members, each with its
  // length. The defaults give element type 20 under code 32 and type 1, and callers change them to
  // put a row outside the range of a query.
  static int add(const EtcRow& r, int elementType = 20, int code = 32, int type = 1) {
    auto n = [](const std::vector<int>& v) { return static_cast<int>(v.size()); };
    return DbCreateSelectedEtypeLists(code, type, elementType, r.geo.data(), n(r.geo), r.cond.data(), n(r.cond),
                                      r.lam.data(), n(r.lam), r.form.data(), n(r.form), r.dof.data(), n(r.dof),
                                      r.top.data(), n(r.top), r.dir.data(), n(r.dir), r.lin.data(), n(r.lin),
                                      r.cfg.data(), n(r.cfg));
  }
  // Rows A and B differ in every array, so both stay.
  static void addTwoRows() {
    // In array order, row A holds 1, 37, 1, 1, 6, 2, 1, 1, 0 and row B holds 2, 35, 3, 17, 15, 33,
    // 2, 2, 5. Expected values in the tests below are traced back to these two.
    ASSERT_EQ(add({{1}, {37}, {1}, {1}, {6}, {2}, {1}, {1}, {0}}), 0);
    ASSERT_EQ(add({{2}, {35}, {3}, {17}, {15}, {33}, {2}, {2}, {5}}), 0);
    // Rows that differ in a single array would be merged into one, so the count confirms that the
    // two are still apart.
    ASSERT_EQ(SelectedElementType::getCount(), 2);
  }
  using Query = std::function<int(int*, int*)>;
  // Without a status pointer the query must return 0. The list has room for 16 values, and a count
  // left at -1 becomes an empty vector, so an empty result alone does not tell whether the count
  // was written.
  static std::vector<int> run(const Query& q, int* status = nullptr) {
    int count = -1;
    std::vector<int> list(16, -7);
    const int st = q(&count, list.data());
    if (status)
      *status = st;
    else
      EXPECT_EQ(st, 0);
    list.resize(static_cast<size_t>(count < 0 ? 0 : count));
    return list;
  }
};

TEST_F(EtypeCacheTest, FormOneCollectsDistinctValuesOfAllRows) {
  // The two rows differ in the geometric, condense and laminate arrays, which keeps them from
  // being merged.
  ASSERT_EQ(add({{1, 2}, {37}, {1}, {1}, {6}, {2}, {1}, {1}, {0}}), 0);
  ASSERT_EQ(add({{1}, {35}, {3}, {1}, {6}, {2}, {1}, {1}, {0}}), 0);
  ASSERT_EQ(SelectedElementType::getCount(), 2);
  EXPECT_EQ(run([](int* c, int* l) { return DbBulkGetPossibleGeoOpts1(20, 1, 32, c, l); }), std::vector<int>({1, 2}));
  EXPECT_EQ(run([](int* c, int* l) { return DbBulkGetPossibleCondOpts1(20, 1, 32, c, l); }),
            std::vector<int>({35, 37}));
  EXPECT_EQ(run([](int* c, int* l) { return DbBulkGetPossibleLamOpts1(20, 1, 32, c, l); }), std::vector<int>({1, 3}));
  // Another element type or analysis code has no rows.
  EXPECT_EQ(run([](int* c, int* l) { return DbBulkGetPossibleGeoOpts1(51, 1, 32, c, l); }), std::vector<int>());
  // The arguments are element type, analysis type, analysis code, so it is the last 20 that asks
  // for another code.
  EXPECT_EQ(run([](int* c, int* l) { return DbBulkGetPossibleGeoOpts1(20, 1, 20, c, l); }), std::vector<int>());
  // An unknown element type gives an empty answer.
  EXPECT_EQ(run([](int* c, int* l) { return DbBulkGetPossibleGeoOpts1(99, 1, 32, c, l); }), std::vector<int>());
}

// Each public query filters by its own argument order: with the values of
// row B in its filter slots it collects B's value only.
TEST_F(EtypeCacheTest, EveryQueryFiltersByItsArguments) {
  addTwoRows();
  // The order of the filters changes from query to query: GeoOpts starts with condense 35,
  // CondOpts with geometric 2, and DofSets takes condense 35 before geometric 2. Each line
  // therefore spells out its own call. The last three take no option filters and collect from both
  // rows.
  struct Case {
    const char* name;
    Query q;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"GeoOpts", [](int* c, int* l) { return DbBulkGetPossibleGeoOpts(20, 1, 32, 35, 17, 3, 15, 2, 2, c, l); }, {2}},
      {"CondOpts", [](int* c, int* l) { return DbBulkGetPossibleCondOpts(20, 1, 32, 2, 17, 3, 15, 2, 2, c, l); }, {35}},
      {"CondOpts2", [](int* c, int* l) { return DbBulkGetPossibleCondOpts2(20, 1, 32, 2, c, l); }, {35}},
      {"LamOpts", [](int* c, int* l) { return DbBulkGetPossibleLamOpts(20, 1, 32, 2, 17, 35, 15, 2, 2, c, l); }, {3}},
      {"LamOpts2", [](int* c, int* l) { return DbBulkGetPossibleLamOpts2(20, 1, 32, 2, 35, c, l); }, {3}},
      {"FormOpts", [](int* c, int* l) { return DbBulkGetPossibleFormOpts(20, 1, 32, 2, 35, 3, 15, 2, 2, c, l); }, {17}},
      {"FormOpts2", [](int* c, int* l) { return DbBulkGetPossibleFormOpts2(20, 1, 32, 2, 35, 3, c, l); }, {17}},
      {"DofSets", [](int* c, int* l) { return DbBulkGetPossibleDofSets(20, 1, 32, 35, 2, 17, 3, 2, 2, c, l); }, {15}},
      {"DofSets2", [](int* c, int* l) { return DbBulkGetPossibleDofSets2(20, 1, 32, 35, 2, 17, 3, c, l); }, {15}},
      {"MatlDirs", [](int* c, int* l) { return DbBulkGetPossibleMatlDirs(20, 1, 32, 2, 17, 3, 15, 35, 2, c, l); }, {2}},
      {"MatlLins", [](int* c, int* l) { return DbBulkGetPossibleMatlLins(20, 1, 32, 2, 17, 3, 15, 35, 2, c, l); }, {2}},
      {"SelectedEtops",
       [](int* c, int* l) { return DbBulkGetSelectedEtops(20, 1, 32, 2, 17, 3, 15, 2, 2, 35, c, l); },
       {33}},
      {"SelectedEtopsMat",
       [](int* c, int* l) { return DbBulkGetSelectedEtopsMat(20, 1, 32, 2, 17, 3, 15, 35, c, l); },
       {33}},
      {"PossibleEtops", [](int* c, int* l) { return DbBulkGetPossibleEtops(20, 1, 32, c, l); }, {2, 33}},
      {"FormOpts1", [](int* c, int* l) { return DbBulkGetPossibleFormOpts1(20, 1, 32, c, l); }, {1, 17}},
      {"DofSets1", [](int* c, int* l) { return DbBulkGetPossibleDofSets1(20, 1, 32, c, l); }, {6, 15}},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.q), c.expected) << c.name;
  // A filter that no row holds gives nothing.
  EXPECT_EQ(run([](int* c, int* l) { return DbBulkGetPossibleCondOpts(20, 1, 32, 2, 1, 0, 0, 0, 0, c, l); }),
            std::vector<int>());
}

TEST_F(EtypeCacheTest, RepeatedQueryIsAnsweredFromTheCache) {
  ASSERT_EQ(add({{1}, {37}, {1}, {1}, {6}, {2}, {1}, {1}, {0}}), 0);
  // Only the laminate filter varies; the zeros leave the other options unfiltered.
  auto geoLam = [](int lam) {
    return [lam](int* c, int* l) { return DbBulkGetPossibleGeoOpts(20, 1, 32, 0, 0, lam, 0, 0, 0, c, l); };
  };
  // This first call fills the cache with {1} for laminate option 1.
  EXPECT_EQ(run(geoLam(1)), std::vector<int>({1}));
  // A row added later is not seen while the arguments stay the same.
  ASSERT_EQ(add({{2}, {35}, {1, 3}, {1}, {6}, {2}, {1}, {1}, {0}}), 0);
  // The new row holds laminate options 1 and 3, so a fresh read would give {1, 2}. Getting {1}
  // shows that the rows were not read.
  EXPECT_EQ(run(geoLam(1)), std::vector<int>({1}));
  // Another laminate filter reads again, and so does the first one after it.
  EXPECT_EQ(run(geoLam(3)), std::vector<int>({2}));
  // The query for option 3 took the place of the earlier answer, so returning to option 1 reads
  // the rows and finds the second one as well.
  EXPECT_EQ(run(geoLam(1)), std::vector<int>({1, 2}));

  // Analysis code 0: status 0, outs untouched, cache emptied.
  ASSERT_EQ(add({{1, 2}, {37}, {1}, {17}, {15}, {2}, {1}, {1}, {0}}, 51), 0);
  EXPECT_EQ(run([](int* c, int* l) { return DbBulkGetPossibleGeoOpts1(51, 1, 32, c, l); }), std::vector<int>({1, 2}));
  // The start values 42 and -1 would show any write, even a count of 0.
  int count = 42, list[2] = {-1, -1};
  EXPECT_EQ(DbBulkGetPossibleGeoOpts(20, 1, 0, 0, 0, 1, 0, 0, 0, &count, list), 0);
  EXPECT_EQ(count, 42);
  EXPECT_EQ(list[0], -1);
}

TEST_F(EtypeCacheTest, ClearingTheCachesMakesQueriesReadAgain) {
  ASSERT_EQ(add({{1}, {37}, {1}, {1}, {6}, {2}, {1}, {1}, {0}}), 0);
  EXPECT_EQ(run([](int* c, int* l) { return DbBulkGetPossibleEtops(20, 1, 32, c, l); }), std::vector<int>({2}));
  ASSERT_EQ(add({{2}, {35}, {3}, {1}, {6}, {33}, {1}, {1}, {0}}), 0);
  // Topology 33 is already stored, but the arguments are unchanged and the old answer comes back
  // until the cache is cleared below.
  EXPECT_EQ(run([](int* c, int* l) { return DbBulkGetPossibleEtops(20, 1, 32, c, l); }), std::vector<int>({2}));
  EXPECT_EQ(DbClearSelectedEtypeCache(), 0);
  EXPECT_EQ(run([](int* c, int* l) { return DbBulkGetPossibleEtops(20, 1, 32, c, l); }), std::vector<int>({2, 33}));
}

TEST_F(EtypeCacheTest, TopologiesOfAnAnalysisCode) {
  addTwoRows();
  // This row belongs to analysis type 2, so its topology 34 must stay out of the results for type
  // 1.
  ASSERT_EQ(add({{1}, {37}, {1}, {1}, {6}, {34}, {1}, {1}, {0}}, 20, 32, 2), 0);
  int count = -1;
  ASSERT_EQ(DbCountEtopForACode(32, 1, &count), 0);
  EXPECT_EQ(count, 2);
  int list[3] = {-1, -1, -1};
  // The third argument is the number of topologies the caller expects. Two are expected and two
  // exist, so the third slot keeps its -1.
  EXPECT_EQ(DbGetEtopForACode(32, 1, 2, list), 0);
  EXPECT_EQ(std::vector<int>(list, list + 3), std::vector<int>({2, 33, -1}));
  int shortList[2] = {-1, -1};
  // Two topologies exist but only one is expected, which is reported as an error.
  EXPECT_EQ(DbGetEtopForACode(32, 1, 1, shortList), FA_STS_NO_LBC_TYPE);
  EXPECT_EQ(shortList[1], -1);  // no more than the expected count is written
  EXPECT_EQ(DbGetEtopForACode(20, 1, 1, list), FA_STS_TOPOLOGY_MISSING);
  ASSERT_EQ(DbCountEtopForACode(32, 2, &count), 0);
  EXPECT_EQ(count, 1);
}

TEST_F(EtypeCacheTest, TopologiesThatFitARegion) {
  addTwoRows();
  // Geometric 2, condense 35, formulation 17, laminate 3 and DOF set 15 are all values of row B,
  // so this region leads to topology 33.
  ASSERT_EQ(DbCreatePhysPropRegion(1, "a", 20, 2, 35, 17, 3, 15), 0);
  // Geometric option 1 is found only in row A and the other options only in row B. One row has to
  // hold them all, so no topology fits.
  ASSERT_EQ(DbCreatePhysPropRegion(2, "b", 20, 1, 35, 17, 3, 15), 0);
  int count = -1, list[4] = {};
  ASSERT_EQ(DbBulkFindEtopForRegion(1, &count, list), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(list[0], 33);
  count = -1;
  EXPECT_EQ(DbBulkFindEtopForRegion(2, &count, list), FA_STS_TOPOLOGY_MISSING);
  // An unknown region id gives 100, while id 0 is accepted with status 0.
  EXPECT_EQ(DbBulkFindEtopForRegion(77, &count, list), 100);
  EXPECT_EQ(DbBulkFindEtopForRegion(0, &count, list), 0);
  // After a modification the region's new options are used.
  ASSERT_EQ(DbModifyPhysPropRegionById(2, "b", 20, 1, 37, 1, 1, 6, 0), 0);
  // The region now has the options of row A, so the answer changes from no topology to topology 2.
  ASSERT_EQ(DbBulkFindEtopForRegion(2, &count, list), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(list[0], 2);
}

TEST_F(EtypeCacheTest, ConfigurationsOfAMatchingRow) {
  addTwoRows();
  int list[1] = {-1};
  // Here the analysis type comes before the code, and the topology, 33, stands between the
  // laminate option and the DOF set. All the filters match row B, whose only configuration is 5,
  // so one slot is enough.
  EXPECT_EQ(DbGetElemConfigNtl(1, 32, 2, 35, 17, 3, 33, 15, 2, 2, list), 0);
  EXPECT_EQ(list[0], 5);
  // Geometric 2 is in row B and condense 37 in row A; no single row has both, although the zeros
  // filter nothing.
  EXPECT_EQ(DbGetElemConfigNtl(1, 32, 2, 37, 0, 0, 0, 0, 0, 0, list), FA_STS_NO_PROP_SET);
  EXPECT_EQ(DbGetElemConfigNtl(1, 99, 0, 0, 0, 0, 0, 0, 0, 0, list), FA_STS_NO_PROP_SET);
}

}  // namespace
