// The state data of an attached solver database against the stand-in
// server: the datablock listing and its tables, the load cases, result
// cases with their global variables and result types the scan makes of the
// output datablocks, and the statuses of listings without output.
#include "results/DirectAccess/stvstatedata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "results/DirectAccess/drastore.h"
#include "results/DirectAccess/qryelempos.h"
#include "results/DirectAccess/qryutls.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvpositions.h"
#include "results/DirectAccess/stvreaders.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvresdef.h"
#include "results/DirectAccess/stvresulttype.h"
#include "results/DirectAccess/stvserver.h"
#include "tests/results/DirectAccess/stvsolverfixture.h"
#include "tests/results/DirectAccess/stvstandin.h"

namespace {

constexpr int kSdServer = 6;

DraStvKeyRow sdRow(int acode, int tcode, int id3, int subcase, int id5, int eentry, float eigen = 0.0f) {
  DraStvKeyRow r = stvfix::KeyRow(acode, tcode, id3, subcase, id5, eentry);
  r.words[DRA_STV_KEY_ID6] = StandInRealBits(eigen);
  return r;
}

const QryElemPositionCoordRow kSdCentroid[] = {{0, 0, 1, 1, 1, {0.5f, 0, 0, 0}, 0}};

class StvStateData : public ::testing::Test {
 protected:
  void SetUp() override {
    StandInResetClient();
    QrySetElemPositionCoordTable(kSdCentroid, 1);
    database = stvfix::ServeDatabase(kSdServer, "/models/frame.MASTER");
    serverRecord = DraStvFindServer(kSdServer);
  }
  void TearDown() override {
    QrySetElemPositionCoordTable(nullptr, 0);
    StandInResetClient();
  }

  StandInDatablock& add(const char* name, int type, int key, const std::vector<DraStvKeyRow>& rows = {}, int step = 0) {
    server.datablocks.emplace_back();
    StandInDatablock& d = server.datablocks.back();
    d.name = name;
    d.type = type;
    d.key = key;
    d.highqual = database;
    d.keyRecord = {1};
    if (!rows.empty()) d.relations["subindex"] = stvfix::RelationWords(rows);
    if (type == 12) d.dictionary["STEPCUR"] = std::to_string(step);
    return d;
  }

  std::vector<std::string> names(int list) {
    std::vector<std::string> out;
    for (const DraStvDatablock* r : DraStvDatablockList(list))
      if (r->databaseId == database) out.push_back(r->name);
    return out;
  }

  // The result cases of a load case with one global variable of each.
  std::vector<float> variable(int loadCase, int row) {
    const int n = DraStvCountResultCases(loadCase);
    std::vector<int> ids(static_cast<size_t>(n));
    std::vector<char> titles(static_cast<size_t>(n) * 80 + 1);
    int status = 0;
    DraStvListResultCases(loadCase, ids.data(), titles.data(), &status);
    std::vector<float> out;
    for (int id : ids) {
      int lc = 0, section = 0;
      DraListNode* vars = nullptr;
      DraStvGetResultCase(id, &lc, &section, &vars);
      int own = 0;
      out.push_back(QryUtlsGetGlobalVarValue(vars, row, &own));
      if (own != 0) out.back() = -1.0f;
    }
    return out;
  }

  int build() {
    int status = -1;
    testing::internal::CaptureStdout();
    DraStvUtilsBuildDatablockTables(serverRecord, database, &status);
    testing::internal::GetCapturedStdout();
    return status;
  }

  int scan(int noModel = 0) {
    testing::internal::CaptureStdout();
    const int status = DraStvGetStateData(noModel);
    testing::internal::GetCapturedStdout();
    return status;
  }

  StvStandIn server;
  int database = 0;
  DraStvServerRecord* serverRecord = nullptr;
};

TEST_F(StvStateData, StaticsDisplacementsAndRodForcesOfTwoSubcases) {
  // Displacements (table code 1) and rod forces (table code 4, element type
  // 1) of statics subcases 1 and 2.
  // Every datablock carries the subcase texts; the first one scanned (the
  // last listed) names the load cases.
  add("OUGV1", 12, 7, {sdRow(10, 1, 0, 1, 1, 2), sdRow(10, 1, 0, 2, 2, 2)});
  add("OEF1", 12, 8, {sdRow(10, 4, 1, 1, 1, 1), sdRow(10, 4, 1, 2, 2, 1)});
  for (StandInDatablock& d : server.datablocks) {
    d.identTexts[{"TITLE", 1}] = "PRESSURE";
    d.identTexts[{"SUBTITLE", 1}] = "FRONT";
    d.identTexts[{"TITLE", 2}] = "GRAVITY";
  }
  add("GEOM1", 5, 9);
  ASSERT_EQ(build(), 0);
  EXPECT_EQ(names(DRA_STV_OFP_LIST), (std::vector<std::string>{"OEF1", "OUGV1"}));
  EXPECT_EQ(names(DRA_STV_IFP_LIST), (std::vector<std::string>{"GEOM1"}));
  ASSERT_EQ(scan(), 0);
  // Two load cases of kind 1 with their texts; one result case each.
  EXPECT_EQ(DraStvCountLoadCases(), 2);
  int kind = 0;
  const DraStvLoadCaseRecord* lc = DraStvFindLoadCase(1, &kind);
  ASSERT_NE(lc, nullptr);
  EXPECT_EQ(kind, 1);
  // Texts arrive in words of four characters.
  EXPECT_STREQ(lc->title, "PRESSURE");
  EXPECT_STREQ(lc->subtitle, "FRONT   ");
  EXPECT_STREQ(DraStvFindLoadCase(2, &kind)->title, "GRAVITY ");
  EXPECT_EQ(DraStvCountResultCases(1), 1);
  EXPECT_EQ(DraStvCountResultCases(2), 1);
  // Translations (rotations are left out) and the two rod-force rows, each
  // indexed under both subcases.
  int nonLayered = 0, center = 0;
  DraStvAddLayerPosition(10, 0, &nonLayered);
  DraStvAddLayerPosition(8, 0, &center);
  DraStvBuildResultIndex();
  for (int subcase : {1, 2}) {
    EXPECT_EQ(DraStvHasResultIndex(subcase, 0, 10001, nonLayered), 0) << subcase;
    EXPECT_NE(DraStvHasResultIndex(subcase, 0, 10002, nonLayered), 0) << subcase;
    for (int row : {1, 2})
      EXPECT_EQ(DraStvHasResultIndex(subcase, 0, DraStvElemResultTypeId(row), center), 0) << subcase << " " << row;
  }
  EXPECT_EQ(DraStvCountRtEp(DraStvElemResultTypeId(1)), 1);
  // The datablocks were closed after their scan.
  for (const DraStvDatablock* r : DraStvDatablockList(DRA_STV_OFP_LIST)) EXPECT_EQ(r->open, 0) << r->name;
}

TEST_F(StvStateData, ModesOfAStepTakeTheKindInTheirIdsAndFrequencies) {
  // Real modes 1 and 2 of subcase 5 on step 3; eigenvalues 39.478 and
  // -157.91: frequencies about 1.0 and 2.0.
  add("OUGV1", 12, 7, {sdRow(20, 1, 0, 5, 1, 1, 39.478f), sdRow(20, 1, 0, 5, 2, 1, -157.91f)}, 3);
  // Statics on step 3 as well.
  add("OQG1", 12, 8, {sdRow(10, 3, 0, 6, 6, 1)}, 3);
  ASSERT_EQ(build(), 0);
  ASSERT_EQ(scan(), 0);
  int kind = 0;
  ASSERT_NE(DraStvFindLoadCase(5 + 40000, &kind), nullptr);
  EXPECT_EQ(kind, 4);
  ASSERT_NE(DraStvFindLoadCase(6 + 10000, &kind), nullptr);
  EXPECT_EQ(kind, 1);
  const std::vector<float> modes = variable(40005, 3);
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes, (std::vector<float>{1.0f, 2.0f}));
  const std::vector<float> frequency = variable(40005, 5);
  EXPECT_NEAR(frequency[0], std::sqrt(39.478) / 6.28318, 1e-5);
  EXPECT_NEAR(frequency[1], std::sqrt(157.91) / 6.28318, 1e-5);
  EXPECT_NEAR(frequency[0], 1.0, 1e-4);
  EXPECT_FLOAT_EQ(variable(40005, 8)[1], -157.91f);
  // The step table holds the modes of the subcase.
  ASSERT_FALSE(DraStvStepTable().empty());
  EXPECT_EQ(DraStvStepTable().front()->values, (std::vector<int>{1, 2}));
}

TEST_F(StvStateData, TransientTimesBecomeResultCasesWithTheirTime) {
  const float times[] = {0.0f, 0.5f, 1.0f};
  std::vector<DraStvKeyRow> rows;
  for (float t : times) rows.push_back(sdRow(60, 1, 0, 9, StandInRealBits(t), 1));
  add("OUGV1", 12, 7, rows);
  ASSERT_EQ(build(), 0);
  ASSERT_EQ(scan(), 0);
  int kind = 0;
  ASSERT_NE(DraStvFindLoadCase(9, &kind), nullptr);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(variable(9, 4), (std::vector<float>{0.0f, 0.5f, 1.0f}));
}

TEST_F(StvStateData, SortTwoStaticsGiveOneLoadCasePerKeyValue) {
  StandInDatablock& d = add("OUGV2", 12, 7, {sdRow(10, 2001, 0, 0, 31, 2)});
  d.identKeys[1] = {3, 4};
  ASSERT_EQ(build(), 0);
  ASSERT_EQ(scan(), 0);
  EXPECT_EQ(DraStvCountLoadCases(), 2);
  int kind = 0;
  const DraStvLoadCaseRecord* lc = DraStvFindLoadCase(4, &kind);
  ASSERT_NE(lc, nullptr);
  EXPECT_STREQ(lc->subtitle, "SORT2 STATICS SC=4");
  EXPECT_STREQ(lc->title, "");
  EXPECT_STREQ(lc->label, "");
}

TEST_F(StvStateData, ListingsThatGiveNoOutputDatablock) {
  // Only the two header lines.
  EXPECT_EQ(build(), DRA_STV_NO_OUTPUT_DATABLOCK);
  // Input datablocks alone.
  add("GEOM1", 5, 9);
  EXPECT_EQ(build(), DRA_STV_NO_OUTPUT_DATABLOCK);
  EXPECT_EQ(DraStvCountDatablocks(database), 0);
}

TEST_F(StvStateData, GeometryLinesOfTheListingAndDuplicates) {
  // GEOM1 gives way to GEOM1K, GEOM1K to GEOM168 (the renamed GEOM1K would
  // otherwise stand as GEOM1); a GEOM2 line gives way to a later GEOM2K,
  // while a GEOM2K before GEOM2 lets both through.
  struct Case {
    std::vector<const char*> listing;
    std::vector<std::string> entered;
  };
  const Case cases[] = {
      {{"GEOM1", "GEOM1K"}, {"GEOM1"}},
      {{"GEOM1K", "GEOM168"}, {"GEOM168"}},
      {{"GEOM2", "GEOM2K"}, {"GEOM2"}},
      {{"GEOM2K", "GEOM2"}, {"GEOM2", "GEOM2"}},
  };
  for (const Case& c : cases) {
    StandInResetClient();
    server.datablocks.clear();
    SetUp();
    add("OUGV1", 12, 7, {sdRow(10, 1, 0, 1, 1, 1)});
    int key = 20;
    for (const char* name : c.listing) add(name, 5, ++key);
    // Renamed datablocks are typed under their new names.
    add("GEOM1", 5, 90).listed = false;
    add("GEOM2", 5, 91).listed = false;
    EXPECT_EQ(build(), 0) << c.listing[0];
    EXPECT_EQ(names(DRA_STV_IFP_LIST), c.entered) << c.listing[0] << " " << c.listing[1];
  }
  // The same datablock listed twice is entered once; the scan ends with 1.
  StandInResetClient();
  server.datablocks.clear();
  SetUp();
  add("OUGV1", 12, 7, {sdRow(10, 1, 0, 1, 1, 1)});
  add("OUGV1", 12, 7, {sdRow(10, 1, 0, 1, 1, 1)});
  int status = -1;
  testing::internal::CaptureStdout();
  DraStvUtilsScanDbdict(serverRecord, &status, database);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, DRA_STV_ALREADY_LISTED);
  EXPECT_EQ(DraStvCountDatablocks(database), 1);
}

TEST_F(StvStateData, AnOcompdWithAnEmptyEntryIsDroppedOncePerBuilding) {
  // The list is walked newest first: the OCOMPD listed last is met first,
  // and it alone is dropped; the other keeps its place, as does a complete
  // OCOMPD and the displacements.
  add("OUGV1", 12, 7, {sdRow(10, 1, 0, 1, 1, 1)});
  add("OCOMPD1", 12, 31, {sdRow(10, 4, 33, 1, 1, 0)});
  add("OCOMPD2", 12, 32, {sdRow(10, 4, 33, 1, 1, 4)});
  add("OCOMPD1", 12, 33, {sdRow(10, 4, 33, 1, 1, 5), sdRow(10, 4, 33, 2, 2, 0)});
  ASSERT_EQ(build(), 0);
  std::vector<int> keys;
  for (const DraStvDatablock* r : DraStvDatablockList(DRA_STV_OFP_LIST))
    if (r->databaseId == database) keys.push_back(r->key);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (std::vector<int>{7, 31, 32}));
  EXPECT_EQ(DraStvCountDatablocks(database), 3);
}

TEST_F(StvStateData, AListingCountBeyondTheLengthsIsRefused) {
  // The first answer sizes the listing at 100 characters a row; a count
  // whose listing no int length can hold ends the scan as memory that
  // cannot be had, without a second request.
  add("OUGV1", 12, 7, {sdRow(10, 1, 0, 1, 1, 1)});
  for (int count : {INT_MIN, -(INT_MAX / 100) - 1, INT_MAX / 100 + 1, INT_MAX}) {
    server.listingCount = count;
    server.calls.clear();
    int status = -1;
    testing::internal::CaptureStdout();
    DraStvUtilsScanDbdict(serverRecord, &status, database);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, DRA_STV_ALLOC_FAILED) << count;
    EXPECT_EQ(std::count_if(server.calls.begin(), server.calls.end(),
                            [](const std::string& c) { return c.rfind("dictrows", 0) == 0; }),
              1)
        << count;
    EXPECT_EQ(DraStvCountDatablocks(database), 0);
  }
  // A count that fits is taken as its absolute value: room for 50 rows.
  server.listingCount = -50;
  EXPECT_EQ(build(), 0);
  EXPECT_EQ(DraStvCountDatablocks(database), 1);
}

TEST_F(StvStateData, GridPointForceBalanceWaitsForTheModel) {
  // Table code 19 without a model is passed over; with it, processed.
  StandInDatablock& d = add("OGPFB1", 12, 7, {sdRow(10, 19, 0, 1, 1, 1)});
  d.relations["subindex(subi,eentry,spc,mpc,load,total)"] = {1, 4, 0, 0, 4, 4};
  ASSERT_EQ(build(), 0);
  ASSERT_EQ(scan(1), 0);
  EXPECT_EQ(DraStvCountLoadCases(), 0);
  ASSERT_EQ(scan(0), 0);
  EXPECT_EQ(DraStvCountLoadCases(), 1);
  int nonLayered = 0;
  DraStvAddLayerPosition(10, 0, &nonLayered);
  DraStvBuildResultIndex();
  // Applied loads (rows 3, 4) and totals (rows 9, 10) of subcase 1.
  EXPECT_EQ(DraStvHasResultIndex(1, 0, 20003, nonLayered), 0);
  EXPECT_EQ(DraStvHasResultIndex(1, 0, 20009, nonLayered), 0);
  EXPECT_NE(DraStvHasResultIndex(1, 0, 20005, nonLayered), 0);
}

TEST(StvAnalysisKinds, ApproachCodesAndKeys) {
  const int kinds[][2] = {{1, 1}, {6, 2}, {5, 3}, {2, 4}, {10, 5}, {8, 6}, {9, 7}, {3, -9999}, {0, -9999}};
  for (const auto& k : kinds) EXPECT_EQ(DraStvAnalysisKind(k[0]), k[1]) << k[0];
  EXPECT_EQ(DraStvSubcaseOfKey(40005), 5);
  EXPECT_EQ(DraStvSubcaseOfKey(7), 7);
}

}  // namespace
