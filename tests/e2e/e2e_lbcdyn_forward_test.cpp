// A dynamic load stored on its application region only is evaluated by the
// forward run: its FE data are stored as dynamic rows with their dynamic
// field, and its cards carry its magnitude as a static twin's do.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfem.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lc/dblcquery.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/util/dbsession.h"
#include "fields/eval/fldexpr.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/plate_deck.h"

#ifdef KDBINIT_EXE
namespace {

// Builds two pressures of equal size on separate elements of a plate, one tied to a time field and
// one static, and puts both in the active load case. The database is committed and closed before
// the translator runs on it as a separate program. The test then checks the result twice: first in
// the cards of the written file, then in the FE data rows found in the reopened database.
class E2ELbcdynForward : public dbtest::SessionTest {
 protected:
  // A pressure on shell elements, dynamic with the field when it is given;
  // its id.
  static int lbcdynPressure(const char* name, float value, std::vector<int> elements, int dynamicField) {
    const int dims[3] = {2, 0, 0};
    // A field id above 0 makes the load dynamic; 0 makes the static twin, whose dynamic field
    // entries are then all 0.
    const int dynamic = dynamicField > 0 ? 1 : 0;
    int id = 0;
    // EXPECT is used because ASSERT needs a function returning void; after a failure the helper
    // goes on and may return id 0.
    EXPECT_EQ(DbCreateLbcNew(name, 2, 8, dims, dynamic, -1, 1.0f, nullptr, 0, 0, 0, 0, &id), 0) << name;
    const float reals[3] = {value, 0.0f, 0.0f};
    const int none[3] = {0, 0, 0}, region[3] = {1, 0, 0}, dynamicFields[3] = {dynamicField, 0, 0};
    EXPECT_EQ(DbCreateLbcInputData(id, 1, 3, 0, dynamic, 1, 0, "", reals, none, dynamicFields, region, 0), 0) << name;
    const std::vector<int> kinds(elements.size(), 124), subs(elements.size(), 0);
    EXPECT_EQ(DbCreateBulkLbcAppRegion_new(id, 1, static_cast<int>(elements.size()), kinds.data(), elements.data(),
                                           subs.data()),
              0)
        << name;
    return id;
  }
};

TEST_F(E2ELbcdynForward, DynamicPressureEvaluatedFromItsRegion) {
  const std::string dir = e2eTmp() + "/e2e_lbcdyn_forward";
  std::string why;
  const std::string db = e2eReadPlateIntoNewDatabase(PlateDeck{3, 2}, "e2e_lbcdyn_forward", "plate", &why);
  ASSERT_FALSE(db.empty()) << why;
  ASSERT_EQ(open(db), 0);
  int ramp = 0;
  // The table rises from factor 0 at time 0 to factor 20 at time 10. Neither end is 1, so a factor
  // taken from it at either end would show in the pressures checked below.
  const float times[2] = {0, 10}, factors[2] = {0, 20};
  ASSERT_EQ(
      dbCreateField(&ramp, "DynRamp", DB_FIELD_NON_SPATIAL, 0, 0, 0, 1, 0, -1, DB_FIELD_DEFN_TABLE, 1, FLD_VAR_TIME, 0,
                    0, 0, 0, 0, "", "", "", 0, 0, 0, 2, 0, 0, nullptr, times, nullptr, nullptr, factors),
      0);
  // The two loads share no element, so each element's pressure in the written file comes from one
  // load alone.
  const int dynamicLbc = lbcdynPressure("DynPress", 250.0f, {1, 2}, ramp);
  const int staticLbc = lbcdynPressure("StatPress", 250.0f, {5, 6}, 0);
  char active[256] = "";
  int loadCase = 0;
  ASSERT_EQ(DbFGetActiveLoadCase(active), 0);
  ASSERT_EQ(DbGetLoadCaseId(active, &loadCase), 0);
  const int lbcs[2] = {dynamicLbc, staticLbc}, priorities[2] = {0, 0};
  // Unit scales here and a unit factor on the load case leave the 250 unchanged on its way to the
  // cards.
  const float scales[2] = {1.0f, 1.0f};
  ASSERT_EQ(DbModifyLoadCase2(loadCase, active, 1.0f, 0, "Default load case", 2, lbcs, scales, priorities, "", 0.0f),
            0);
  ASSERT_EQ(DbCommit(), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);

  const RunResult r = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "plate_plate"}, {}, dir);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string err = e2eSlurp(dir + "/Reader_JobT1.FEM.err");
  EXPECT_EQ(err.find("could not be evaluated"), std::string::npos) << err;
  const std::vector<E2ECard> cards = e2eCards(e2eSlurp(dir + "/Reader_JobT1.FEM"));
  // Pressure cards refer to an element by the second value of its GELMNT1 card; this map leads
  // back to the first value, the number the loads were made with.
  std::map<double, double> elementId;
  for (const E2ECard& c : cards)
    if (c.keyword == "GELMNT1" && c.values.size() > 1) elementId[c.values[1]] = c.values[0];
  std::map<int, std::vector<double>> pressures;
  // The pressures start at the ninth value, so shorter cards are passed over. A second card for
  // the same element would replace the first.
  for (const E2ECard& c : cards)
    if (c.keyword == "BEUSLO" && c.values.size() > 8 && elementId.count(c.values[4]))
      pressures[static_cast<int>(elementId[c.values[4]])] = std::vector<double>(c.values.begin() + 8, c.values.end());
  ASSERT_EQ(pressures.size(), 4u);
  for (int e : {1, 2, 5, 6}) {
    ASSERT_TRUE(pressures.count(e)) << e;
    // The stored 250 is written with its sign reversed, four times per element, and is the same
    // for both loads: the ramp does not scale it.
    EXPECT_EQ(pressures.at(e), std::vector<double>(4, -250.0)) << e;
  }

  // The stored evaluation: one dynamic row per element of the dynamic load,
  // carrying its field; static rows for the static one.
  ASSERT_EQ(open(db), 0);
  for (const auto& [lbc, dynamic] : std::map<int, int>{{dynamicLbc, 1}, {staticLbc, 0}}) {
    int flag = 0;
    EXPECT_EQ(DbLbcGetEvaluated(lbc, &flag), 0);
    EXPECT_EQ(flag, 1);
    std::vector<int> regions;
    // The region ids are collected to the end before any row query starts, so the two iterations
    // never overlap.
    ASSERT_EQ(DbInitLbcFemRegionByLbc(lbc), 0);
    while (DbLbcFemRegionRecord* fem = DbGetNextLbcFemRegion()) regions.push_back(fem->femRegionId);
    ASSERT_EQ(regions.size(), 2u) << lbc;
    for (int fem : regions) {
      ASSERT_EQ(DbInitLbcFemDataByRegion(fem), 0);
      int rows = 0;
      while (DbLbcFemDataRecord* row = DbGetLbcFemDataRows()) {
        ++rows;
        EXPECT_EQ(row->dynamicFlag, dynamic) << lbc;
        EXPECT_EQ(row->dynFieldId[0], dynamic ? ramp : 0) << lbc;
        EXPECT_FLOAT_EQ(row->realValue[0], 250.0f) << lbc;
      }
      // Two regions with one row each give two rows per load, one for each of its elements.
      EXPECT_EQ(rows, 1) << lbc;
    }
  }
  ASSERT_EQ(DbCloseDatabase(), 0);
}

}  // namespace
#endif
