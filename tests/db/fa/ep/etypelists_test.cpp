// First selected element type, catalogue walks and counts, element types by
// topology dimensionality.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/ep/etypelists.h"
#include "db/fa/ep/selectedetype.h"
#include "tests/db/fa/region/fatest.h"

namespace {

// Covers three ways of listing element data: the first selected type for a configuration and
// topology, the start-and-next walks over the option catalogues, and the counts of element types
// by dimensionality. Walk positions and the last count are remembered between calls, so the order
// of the calls matters. A next call without an open walk gives 13000085, and the end of a walk
// gives 13000117.
class EtypeListsTest : public fatest::FaDbTest {
 protected:
  void SetUp() override {
    FaDbTest::SetUp();
    for (int id : {7, 12}) insertCoded<ElementType, std::int32_t>(id);
    // Topology 2 is a point, 33 a shell, 34 a solid.
    const std::pair<int, int> dims[] = {{2, 0}, {33, 2}, {34, 3}};
    for (auto [id, dim] : dims) {
      KdbRef<ElementTopology> top;
      ASSERT_TRUE(ElementTopology::lookup(top, id).isOk());
      ASSERT_TRUE(top->set_dimensionality(dim).isOk());
      ASSERT_TRUE(top.update().isOk());
    }
    (void)DbFCountEtype(0, 0, nullptr);
  }

  // One row of code 32, type 1: element type, geometric options, topologies
  // and configurations; one value in every other array.
  static void row(int elementType, std::vector<int> geo, std::vector<int> tops, std::vector<int> cfgs) {
    const int cond = 35, lam = 3, form = 17, dof = 15, dir = 1, lin = 1;
    ASSERT_EQ(DbCreateSelectedEtypeLists(32, 1, elementType, geo.data(), static_cast<int>(geo.size()), &cond, 1, &lam,
                                         1, &form, 1, &dof, 1, tops.data(), static_cast<int>(tops.size()), &dir, 1,
                                         &lin, 1, cfgs.data(), static_cast<int>(cfgs.size())),
              0);
  }
};

TEST_F(EtypeListsTest, FirstSelectedTypeHasSmallestElementTypeId) {
  // Type 12 is stored before 7, so taking the first stored row would give the wrong answer for
  // configuration 4 with topology 33.
  row(12, {1}, {33}, {4});
  // The geometric options are given as 2, 1, yet the query must return 1, the smaller.
  row(7, {2, 1}, {33, 34}, {4, 9});
  row(20, {1}, {33}, {5});  // topology but not the configuration
  // Configuration and topology must be in the same row: 5 with 33 is found only for type 20, while
  // 4 with 2 and 8 with 33 are in no row. No match is still status 0, with -1 in the outputs.
  struct Case {
    int config, topology, elementType, geometric;
  } cases[] = {{4, 33, 7, 1}, {9, 34, 7, 1}, {5, 33, 20, 1}, {4, 2, -1, -1}, {8, 33, -1, -1}};
  for (const Case& c : cases) {
    int et = -1, geo = -1, cond = -1, form = -1, lam = -1, dof = -1;
    EXPECT_EQ(DbFGetSelectedEtypeWc(1, 32, c.config, c.topology, &et, &geo, &cond, &form, &lam, &dof), 0);
    EXPECT_EQ(et, c.elementType) << c.config << "/" << c.topology;
    EXPECT_EQ(geo, c.geometric) << c.config << "/" << c.topology;
    if (c.elementType > 0) {
      EXPECT_EQ(cond, 35);
      EXPECT_EQ(form, 17);
      EXPECT_EQ(lam, 3);
      EXPECT_EQ(dof, 15);
    }
  }
  int et = -1;
  // With an unknown analysis code the other outputs may be null, as nothing is found to put in
  // them.
  EXPECT_EQ(DbFGetSelectedEtypeWc(1, 99, 4, 33, &et, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(et, -1);
}

TEST_F(EtypeListsTest, CatalogueWalksAscendAndFollowProtocol) {
  for (int c : {5, -3}) catalogtest::insertCoded<GeometricOption, std::int16_t>(c);
  KdbRef<GeometricOption> longName;
  ASSERT_TRUE(GeometricOption::lookup(longName, std::int16_t{5}).isOk());
  // 31 characters and the terminator exactly fill the 32-byte name buffer.
  const std::string name31(31, 'n');
  ASSERT_TRUE(longName->set_name(name31.c_str()).isOk());
  ASSERT_TRUE(longName.update().isOk());

  char name[32];
  int code = 0;
  // No walk has been started yet, so the next call is refused.
  EXPECT_EQ(DbGetNextGeoOptCodeNames(name, &code), 13000085);
  EXPECT_EQ(DbGetAllGeoOptCodeNames(), 0);
  std::vector<int> codes;
  int st;
  while ((st = DbGetNextGeoOptCodeNames(name, &code)) == 0) codes.push_back(code);
  EXPECT_EQ(st, 13000117);
  // Options 1 and 2 were there before; -3 and 5 were added in the order 5, -3, so the walk sorts
  // by signed code.
  EXPECT_EQ(codes, (std::vector<int>{-3, 1, 2, 5}));
  // The call that reported the end left the buffer alone: it still has the name of option 5.
  EXPECT_EQ(std::string(name), name31);
  // Reaching the end closed the walk, so one more call gets the status for a walk that was not
  // started.
  EXPECT_EQ(DbGetNextGeoOptCodeNames(name, &code), 13000085);

  // A second start begins again; each walk is independent.
  EXPECT_EQ(DbGetAllDofSetNames(), 0);
  ASSERT_EQ(DbGetNextDofSetNames(name, &code), 0);
  EXPECT_EQ(DbGetAllDofSetNames(), 0);
  ASSERT_EQ(DbGetNextDofSetNames(name, &code), 0);
  // Without the restart the second next call would have moved on to DOF set 15.
  EXPECT_EQ(code, 6);
  EXPECT_STREQ(name, "DofSet6");
  // The walk over DOF sets is open, but that does not open the one over condense options.
  EXPECT_EQ(DbGetNextCondOptCodeNames(name, &code), 13000085);

  // An empty catalogue ends at once.
  for (int c : {1, 17}) {
    KdbRef<FormulationOption> f;
    ASSERT_TRUE(FormulationOption::lookup(f, static_cast<std::int16_t>(c)).isOk());
    ASSERT_TRUE(f.remove().isOk());
  }
  EXPECT_EQ(DbGetAllFormOptCodeNames(), 0);
  EXPECT_EQ(DbGetNextFormOptCodeNames(name, &code), 13000117);

  int n[6] = {-1, -1, -1, -1, -1, -1};
  EXPECT_EQ(DbFCountOpt(&n[0], &n[1], &n[2], &n[3], &n[4], &n[5]), 0);
  // The first number is 4 because two geometric options were added, and the fourth is 0 because
  // both formulation options were just removed.
  EXPECT_EQ(std::vector<int>(n, n + 6), (std::vector<int>{4, 2, 2, 0, 2, 3}));
}

TEST_F(EtypeListsTest, ElementTypesCountedOncePerDimensionality) {
  // Topologies 33 and 34 have dimensionalities 2 and 3, so type 12 counts once under each.
  row(12, {1}, {33, 34}, {0});
  row(12, {2}, {33}, {1});  // same type and dimensionality again
  row(7, {1}, {33}, {2});
  row(20, {1}, {2}, {3});
  int counts[4] = {-1, -1, -1, -1};
  ASSERT_EQ(DbFCountEtype(32, 1, counts), 0);
  // The index is the dimensionality: type 20 at 0, none at 1, types 7 and 12 at 2, type 12 again
  // at 3.
  EXPECT_EQ(std::vector<int>(counts, counts + 4), (std::vector<int>{1, 0, 2, 1}));

  ASSERT_EQ(DbGetAllElemDefn(32, 1, 2), 0);
  std::vector<int> ids;
  char name[64];
  int id = 0, st;
  while ((st = DbGetNextElemDefn(&id, name)) == 0) ids.push_back(id);
  EXPECT_EQ(st, 13000117);
  EXPECT_EQ(ids, (std::vector<int>{7, 12}));
  EXPECT_STREQ(name, "ElementType12");

  // A second count of the same pair is answered from memory and restarts the walks.
  row(51, {1}, {33}, {7});
  ASSERT_EQ(DbFCountEtype(32, 1, counts), 0);
  // Type 51 would make this 3, but the pair was the last one counted and the remembered numbers
  // are returned.
  EXPECT_EQ(counts[2], 2);
  // The walk had run to its end above; the repeated count puts it back to the first type without
  // another start call.
  ASSERT_EQ(DbGetNextElemDefn(&id, name), 0);
  EXPECT_EQ(id, 7);

  int none[4] = {-1, -1, -1, -1};
  // Both codes exist but have no rows: that is status 0 with four zeros, unlike the unknown code
  // and unknown type below.
  ASSERT_EQ(DbFCountEtype(20, 2, none), 0);
  EXPECT_EQ(std::vector<int>(none, none + 4), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(DbFCountEtype(99, 1, none), 13000090);
  EXPECT_EQ(DbFCountEtype(32, 9, none), 13000091);
  // Dimensionalities run from 0 to 3, so 4 is refused.
  EXPECT_EQ(DbGetAllElemDefn(32, 1, 4), 13000261);
}

}  // namespace
