// By-reference entries of the element-property binding file.
#include "bindings/db/dbfepbltentries.h"

#include <gtest/gtest.h>

#include <string>

#include "db/fa/pp/physpropregion.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/util/catalogtest.h"

namespace {

// Calls the by-reference entries for property regions, condense options, analysis-element
// summaries and beam sections directly, without scripts. Numbers pass by address; text passes as a
// buffer and its length, and names come back blank-padded or cut to that length. The fixture fills
// the option catalogue and creates regions 3 and 1, which the tests read back. The option walk
// needs its get-all call first and is closed once it has reported its end.
class DbFepEntries : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    catalogtest::insertOptionCatalogue();
    // The codes after the name return in another order: 20 as the element type, 37 as cond and the
    // final 6 as dof.
    ASSERT_EQ(DbCreatePhysPropRegion(3, "plates", 20, 1, 37, 1, 1, 6), 0);
    ASSERT_EQ(DbCreatePhysPropRegion(1, "beams", 51, 2, 35, 17, 3, 15), 0);
  }
};

}  // namespace

TEST_F(DbFepEntries, RegionNamesArePaddedOrCut) {
  const int id = 3;
  int etype = 0, dof = 0, cond = 0, geo = 0, form = 0, lam = 0;
  char wide[40];
  EXPECT_EQ(DB_GET_PHYS_PROP_REGION(&id, wide, 40, &etype, &dof, &cond, &geo, &form, &lam), 0);
  EXPECT_EQ(std::string(wide, 40), "plates" + std::string(34, ' '));
  EXPECT_EQ(etype, 20);
  EXPECT_EQ(dof, 6);
  EXPECT_EQ(cond, 37);
  char narrow[4];
  // Four characters hold only "plat"; the cut is not reported and the status stays 0.
  EXPECT_EQ(DB_GET_REG_NAME_FROM_ID(&id, narrow, 4), 0);
  EXPECT_EQ(std::string(narrow, 4), "plat");
  const int missing = 77;
  EXPECT_EQ(DB_GET_PHYS_PROP_REGION(&missing, wide, 40, &etype, &dof, &cond, &geo, &form, &lam), 13000119);
}

TEST_F(DbFepEntries, CountsIdsAndWalks) {
  int count = 0, ids[2] = {};
  EXPECT_EQ(DB_COUNT_REGION_IDS(&count), 0);
  // count is handed on as the size of ids, which has room for two, so any other value must stop
  // the test here.
  ASSERT_EQ(count, 2);
  EXPECT_EQ(DB_GET_ALL_REGION_IDS(&count, ids), 0);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 3);
  const int one = 1;
  int lam = 0;
  EXPECT_EQ(DB_GET_LAM_OPT_FOR_REGION(&one, &lam), 0);
  EXPECT_EQ(lam, 3);
  EXPECT_EQ(DB_GET_ALL_COND_OPT_CODE_NAMES(), 0);
  char name[34];
  int code = 0;
  EXPECT_EQ(DB_GET_NEXT_COND_OPT_CODE_NAMES(name, 34, &code), 0);
  EXPECT_EQ(code, 35);
  // The buffer is wider than the name, and blanks must reach its last character.
  EXPECT_EQ(name[33], ' ');
  EXPECT_EQ(DB_GET_NEXT_COND_OPT_CODE_NAMES(name, 34, &code), 0);
  EXPECT_EQ(code, 37);
  // The two condense options are used up: the end is reported once, and after that no walk is
  // open.
  EXPECT_EQ(DB_GET_NEXT_COND_OPT_CODE_NAMES(name, 34, &code), 13000117);
  EXPECT_EQ(DB_GET_NEXT_COND_OPT_CODE_NAMES(name, 34, &code), 13000085);
  // The old name matches in spite of its trailing blanks, and the region keeps id 1 under the new
  // name.
  EXPECT_EQ(DB_MODIFY_PHYS_PROP_REGION_NAME("beams   ", 8, "girders", 7), 0);
  char renamed[7];
  EXPECT_EQ(DB_GET_REG_NAME_FROM_ID(&one, renamed, 7), 0);
  EXPECT_EQ(std::string(renamed, 7), "girders");
}

TEST_F(DbFepEntries, AnalysisElementSummaryRoundTrip) {
  const int code = 32, type = 1, counts[4] = {4, 3, 2, 1};
  int back[4] = {};
  // Before a summary exists the read fails with 13000006, so the later success depends on the
  // create call.
  EXPECT_EQ(DB_GET_ANL_ELM_SUMMARY(&code, &type, back), 13000006);
  EXPECT_EQ(DB_CREATE_ANL_ELM_SUMMARY(&code, &type, counts), 0);
  EXPECT_EQ(DB_GET_ANL_ELM_SUMMARY(&code, &type, back), 0);
  // Packing the four counts into one number checks their order as well: 4, 3, 2, 1 gives 4321.
  EXPECT_EQ(back[0] * 1000 + back[1] * 100 + back[2] * 10 + back[3], 4321);
  int section = -1;
  EXPECT_NE(DB_GET_BEAM_SECTION_ID("nothing ", 8, &section), 0);
}
