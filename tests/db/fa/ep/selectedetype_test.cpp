// Selected element types: creation, folding and the selection query.
#include <string>
#include <vector>

#include "db/fa/ep/selectedetype.h"
#include "db/fa/pp/ppstatus.h"
#include "db/util/dbstatus.h"
#include "tests/db/fa/region/fatest.h"

namespace {

// Tests how selected element types are created, merged and queried. Each row belongs to an
// analysis code, an analysis type and an element type and holds nine option arrays, which are
// stored sorted and without repeats. A new row that differs from a stored one in just one array is
// folded into it, so the tests check the row count as well as the collected values. In a query a
// zero filter matches everything, and a selector chooses the array to collect from.
class SelectedEtypeTest : public fatest::FaDbTest {
 protected:
  // One row of code 32, type 1, element type 20 with the given geometric and
  // condense options; the other arrays hold one valid value.
  static int create(std::vector<int> geo, std::vector<int> cond = {37}, int elementType = 20, int code = 32,
                    int analysisType = 1) {
    const int lam = 1, form = 1, dof = 6, top = 2, dir = 1, lin = 1, cfg = 0;
    return DbCreateSelectedEtypeLists(code, analysisType, elementType, geo.data(), static_cast<int>(geo.size()),
                                      cond.data(), static_cast<int>(cond.size()), &lam, 1, &form, 1, &dof, 1, &top, 1,
                                      &dir, 1, &lin, 1, &cfg, 1);
  }
  // All filters are zero except the keys and the condense option. The status must be 0 even when
  // nothing matches, and the list has room for 16 values.
  static std::vector<int> query(int code, int type, int elementType, int collect, int condense = 0) {
    int count = -1;
    std::vector<int> list(16, -1);
    EXPECT_EQ(DbQuerySelectedEtypes(code, type, elementType, 0, condense, 0, 0, 0, 0, 0, 0, 0, collect, 16, &count,
                                    list.data()),
              0);
    list.resize(static_cast<size_t>(count < 0 ? 0 : count));
    return list;
  }
};

TEST_F(SelectedEtypeTest, ArraysAreStoredAscendingWithoutRepeats) {
  ASSERT_EQ(create({2, 1, 2}, {37, 35}), 0);
  EXPECT_EQ(SelectedElementType::getCount(), 1);
  EXPECT_EQ(query(32, 1, 20, SE_GEOMETRIC_OPTIONS), std::vector<int>({1, 2}));
  EXPECT_EQ(query(32, 1, 20, SE_CONDENSE_OPTIONS), std::vector<int>({35, 37}));
}

TEST_F(SelectedEtypeTest, QueryCollectsDistinctValuesOfTwoRows) {
  ASSERT_EQ(create({1}, {37}), 0);
  ASSERT_EQ(create({1, 2}, {35}), 0);  // differs in two arrays: both rows stay
  EXPECT_EQ(SelectedElementType::getCount(), 2);
  EXPECT_EQ(query(32, 1, 20, SE_GEOMETRIC_OPTIONS), std::vector<int>({1, 2}));
  // Only the second row holds condense option 35, and it has both geometric options itself.
  EXPECT_EQ(query(32, 1, 20, SE_GEOMETRIC_OPTIONS, 35), std::vector<int>({1, 2}));
  EXPECT_EQ(query(32, 1, 20, SE_GEOMETRIC_OPTIONS, 99), std::vector<int>());
}

TEST_F(SelectedEtypeTest, FoldingMergesRowsThatDifferInOneArray) {
  ASSERT_EQ(DbCreateSelectedEtype(1, 32, 1, 37, 1, 1, 2, 6, 1, 1, 20), 0);
  // An exact repeat succeeds but adds no row.
  ASSERT_EQ(DbCreateSelectedEtype(1, 32, 1, 37, 1, 1, 2, 6, 1, 1, 20), 0);
  EXPECT_EQ(SelectedElementType::getCount(), 1);
  // Only the geometric option differs, so 2 joins the array of the stored row, which then holds
  // {1, 2}.
  ASSERT_EQ(DbCreateSelectedEtype(1, 32, 2, 37, 1, 1, 2, 6, 1, 1, 20), 0);
  EXPECT_EQ(SelectedElementType::getCount(), 1);
  EXPECT_EQ(query(32, 1, 20, SE_GEOMETRIC_OPTIONS), std::vector<int>({1, 2}));
  // This create function takes no configuration, and the row is stored with 0; the variant called
  // below passes its own, 5.
  EXPECT_EQ(query(32, 1, 20, SE_CONFIGS), std::vector<int>({0}));
  ASSERT_EQ(DbCreateSelectedEtypeWc(1, 32, 1, 37, 1, 1, 2, 6, 1, 1, 51, 5), 0);
  EXPECT_EQ(query(32, 1, 51, SE_CONFIGS), std::vector<int>({5}));
}

TEST_F(SelectedEtypeTest, UnknownCodesCreateNothing) {
  // Each case has one wrong code and is valid otherwise, so the status shows which check failed.
  // Geometric option 0 is unknown here, although 0 as a query filter means no filter.
  struct Case {
    int code, type, elementType, geo, cond, top;
    int status;
  };
  const Case cases[] = {
      {99, 1, 20, 1, 37, 2, FA_STS_ANALYSIS_CODE_MISSING},   {32, 9, 20, 1, 37, 2, FA_STS_ANALYSIS_TYPE_MISSING},
      {32, 1, 99, 1, 37, 2, FA_STS_ELEMENT_TYPE_MISSING},    {32, 1, 20, 0, 37, 2, FA_STS_GEOMETRIC_OPTION_MISSING},
      {32, 1, 20, 1, 36, 2, FA_STS_CONDENSE_OPTION_MISSING}, {32, 1, 20, 1, 37, 5, FA_STS_TOPOLOGY_MISSING}};
  for (const Case& c : cases) {
    EXPECT_EQ(DbCreateSelectedEtype(c.type, c.code, c.geo, c.cond, 1, 1, c.top, 6, 1, 1, c.elementType), c.status)
        << c.status;
    EXPECT_EQ(SelectedElementType::getCount(), 0);
  }
}

TEST_F(SelectedEtypeTest, AnalysisTypeFilterWithoutAnalysisCode) {
  // Type 1 is used under codes 32 and 20, type 2 only under code 20. Asking for type 1 without a
  // code must therefore join the geometric options of the first two rows.
  ASSERT_EQ(create({1}, {37}, 20, 32, 1), 0);
  ASSERT_EQ(create({2}, {37}, 20, 20, 1), 0);
  ASSERT_EQ(create({1, 2}, {35}, 20, 20, 2), 0);
  EXPECT_EQ(query(0, 1, 0, SE_GEOMETRIC_OPTIONS), std::vector<int>({1, 2}));
  // If the type were ignored, 37 from the other rows would appear next to 35.
  EXPECT_EQ(query(0, 2, 0, SE_CONDENSE_OPTIONS), std::vector<int>({35}));
  EXPECT_EQ(query(32, 0, 0, SE_GEOMETRIC_OPTIONS), std::vector<int>({1}));
}

TEST_F(SelectedEtypeTest, MissingFilterEntityIsAnAlertWithoutOutput) {
  ASSERT_EQ(create({1}), 0);
  // The capture has to exist before the query runs, since the alert is raised during that call.
  dbtest::MessageCapture capture;
  int count = -7;
  // Element type 99 does not exist. The query still returns 0 but leaves the count at -7, and no
  // list is needed because nothing is written. Callers can tell this from an empty result only by
  // the count or the alert.
  EXPECT_EQ(DbQuerySelectedEtypes(32, 1, 99, 0, 0, 0, 0, 0, 0, 0, 0, 0, SE_GEOMETRIC_OPTIONS, 16, &count, nullptr), 0);
  EXPECT_EQ(count, -7);
  EXPECT_EQ(capture.count("DbAlert in fetch - selected_element_type"), 1);
}

TEST_F(SelectedEtypeTest, DumpPrintsEveryArrayOfEveryRow) {
  // The values are given in descending order, while the dump shows them as stored, ascending.
  ASSERT_EQ(create({2, 1}, {37, 35}), 0);
  testing::internal::CaptureStdout();
  DbDumpSelectedElementType();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "Record:       32        1       20\n"
            "    geometricOptions:               1        2 \n"
            "    condenseOptions:               35       37 \n"
            "    laminateOptions:                1 \n"
            "    formulationOptions:             1 \n"
            "    dofSets:                        6 \n"
            "    elementTopologies:              2 \n"
            "    materialDirectionalities:       1 \n"
            "    materialLinearities:            1 \n"
            "    configs:                        0 \n");
  {
    // While this object lives there is no current database, so the dump cannot start its iterator
    // and prints just the error line.
    dbmodeltest::NoCurrentDb hide;
    testing::internal::CaptureStdout();
    DbDumpSelectedElementType();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error initializing SelectedElementType iterator\n");
  }
}

// One row whose nine arrays hold values of their own: each filter position
// tests its own array, and an unknown code of each checked kind gives that
// kind's status and leaves no row.
TEST_F(SelectedEtypeTest, EachFilterAndEachCatalogueBelongsToItsOwnArray) {
  //                 geo cond lam form dof top dir lin cfg
  const int held[9] = {2, 35, 3, 17, 15, 33, 2, 1, 7};
  // Differs from the held row in each position but uses known codes, so a query with one of these
  // values fails to match rather than failing to find the code.
  const int other[9] = {1, 37, 1, 1, 6, 2, 1, 2, 8};
  // There are eight statuses for nine arrays: the configurations, last in the row, have no status
  // of their own here.
  const int unknown[8] = {FA_STS_GEOMETRIC_OPTION_MISSING, FA_STS_CONDENSE_OPTION_MISSING,
                          FA_STS_LAMINATE_OPTION_MISSING,  FA_STS_FORMULATION_OPTION_MISSING,
                          FA_STS_DOF_SET_MISSING,          FA_STS_TOPOLOGY_MISSING,
                          FA_STS_DIRECTIONALITY_MISSING,   FA_STS_LINEARITY_MISSING};
  // Taking the array by reference to exactly nine values lets each element be passed as a list of
  // length 1.
  auto createWith = [](const int(&v)[9]) {
    return DbCreateSelectedEtypeLists(32, 1, 20, &v[0], 1, &v[1], 1, &v[2], 1, &v[3], 1, &v[4], 1, &v[5], 1, &v[6], 1,
                                      &v[7], 1, &v[8], 1);
  };
  // One position at a time is set to 99 and the others stay valid. For k = 1 the condense option
  // is 99 and its own status must come back, with no row left behind.
  for (int k = 0; k < 8; ++k) {
    int values[9];
    for (int i = 0; i < 9; ++i) values[i] = held[i];
    values[k] = 99;
    EXPECT_EQ(createWith(values), unknown[k]) << "kind " << k;
    EXPECT_EQ(SelectedElementType::getCount(), 0) << "kind " << k;
  }
  ASSERT_EQ(createWith(held), 0);
  for (int k = 0; k < 9; ++k) {
    for (bool holds : {true, false}) {
      int filters[9] = {};
      // For k = 1 the filter is 35 when it should match and 37 when it should not; the other eight
      // stay 0 and filter nothing.
      filters[k] = holds ? held[k] : other[k];
      int count = -1, list[4] = {-1, -1, -1, -1};
      // Adding k to the first selector relies on the selector constants following each other in
      // the order of the arrays, so the array that is filtered is also the one collected.
      ASSERT_EQ(DbQuerySelectedEtypes(32, 1, 20, filters[0], filters[1], filters[2], filters[3], filters[4], filters[5],
                                      filters[6], filters[7], filters[8], SE_GEOMETRIC_OPTIONS + k, 4, &count, list),
                0);
      // A miss must write a count of 0; a count still at -1 would mean that the query had given up
      // without output.
      EXPECT_EQ(count, holds ? 1 : 0) << "filter " << k << " value " << filters[k];
      if (holds) {
        EXPECT_EQ(list[0], held[k]) << "collected array " << k;
      }
    }
  }
}

}  // namespace
