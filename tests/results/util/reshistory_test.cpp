// Result histories over three result cases of one load case, with the steps
// of the extremes worked by hand from the values stored at each step.
#include "results/util/reshistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/fa/lc/dblcquery.h"
#include "db/results/resload/dbsubcase.h"
#include "results/DataRegister/drbuild.h"
#include "results/util/rescreate.h"
#include "results/util/resextract.h"
#include "tests/results/DataRegister/drresultsmodel.h"

namespace {

TEST(ResHistoryExtremes, StepsOfTheExtremesKeepTheEarlierTie) {
  // Three steps of three nodes with two components in rows of stride 3.
  const float v[] = {5, 0, 9, 4, 1, 9, 1, 1, 9,   // step 1
                     2, 0, 9, 4, 1, 9, 3, 0, 9,   // step 2
                     7, 0, 9, 4, 2, 9, 2, 5, 9};  // step 3
  int mn[6], mx[6];
  ResUtlHistoryExtremes(3, 2, 3, 3, v, mn, mx);
  EXPECT_EQ(std::vector<int>(mn, mn + 6), (std::vector<int>{2, 1, 1, 1, 1, 2}));
  EXPECT_EQ(std::vector<int>(mx, mx + 6), (std::vector<int>{3, 1, 1, 3, 2, 3}));
}

TEST(ResHistoryExtremes, ElementStepAndPointPairs) {
  // Element 1 with two points, element 2 with one; two steps.
  const float v[] = {3, 1, 5,   // step 1
                     0, 4, 5};  // step 2
  const int points[] = {2, 1};
  int mn[4], mx[4];
  ResUtlElemHistoryExtremes(2, 1, 1, 2, 3, points, v, mn, mx);
  EXPECT_EQ(std::vector<int>(mn, mn + 4), (std::vector<int>{2, 1, 1, 1}));
  EXPECT_EQ(std::vector<int>(mx, mx + 4), (std::vector<int>{2, 2, 1, 1}));
}

// "Temp" at nodes 1, 2 and 3 is (5, 4, 1), (2, 4, 3) and (7, 4, 2) in the
// result cases Static, S2 and S3; "Energy" at the centroids of elements 1
// and 2 is (1, 10), (3, 20) and (2, 30).
class ResHistoryTest : public drresults::ResultsModel {
 protected:
  void SetUp() override {
    ResultsModel::SetUp();
    DrContainersReset();
    ASSERT_EQ(DbGetLoadCaseId("LC1", &lc_), 0);
    cases_ = {rc_};
    for (const char* title : {"S2", "S3"}) {
      int id = 0, id2 = 0;
      ASSERT_EQ(DbCreateExternalSubCase(lc_, title, &id, &id2), 0);
      cases_.push_back(id);
    }
    const float temps[3][3] = {{5, 4, 1}, {2, 4, 3}, {7, 4, 2}};
    const float energy[3][2] = {{1, 10}, {3, 20}, {2, 30}};
    const int nodes[] = {1, 2, 3}, elems[] = {1, 2};
    for (int k = 0; k < 3; ++k) {
      int ids[5] = {lc_, cases_[static_cast<size_t>(k)], 0, 0, layer_};
      ASSERT_EQ(ResUtlCCreateNodalResult(ids, "Temp", "History", 3, nodes, 0, 1, temps[k]), 0);
      temp_[0] = ids[2];
      temp_[1] = ids[3];
      int eids[5] = {lc_, cases_[static_cast<size_t>(k)], 0, 0, layer_};
      ASSERT_EQ(ResUtlCCreateElemResult(eids, "Energy", "History", 2, elems, 0, 1, 1, "c", nullptr, energy[k]), 0);
      energy_[0] = eids[2];
      energy_[1] = eids[3];
    }
    temp_[2] = energy_[2] = layer_;
  }
  void TearDown() override {
    ResUtlClearResult();
    DrContainersReset();
    ResultsModel::TearDown();
  }
  int lc_ = 0;
  std::vector<int> cases_;
  int temp_[3] = {}, energy_[3] = {};
};

TEST_F(ResHistoryTest, NodalValuesOverThreeResultCases) {
  const int lcs[] = {lc_, lc_, lc_}, nodes[] = {1, 2, 3};
  int type = 0, has[3] = {}, mn[3], mx[3];
  float v[9];
  ASSERT_EQ(ResUtlCExtractNodalHistory(3, lcs, cases_.data(), temp_, 3, nodes, "", -99, 1, &type, has, v, mn, mx), 0);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(std::vector<int>(has, has + 3), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(std::vector<float>(v, v + 9), (std::vector<float>{5, 4, 1, 2, 4, 3, 7, 4, 2}));
  EXPECT_EQ(std::vector<int>(mn, mn + 3), (std::vector<int>{2, 1, 1}));
  EXPECT_EQ(std::vector<int>(mx, mx + 3), (std::vector<int>{3, 1, 2}));
  // A step whose result case has no such result stops the history.
  const int bad[] = {cases_[0], 999, cases_[2]};
  EXPECT_NE(ResUtlCExtractNodalHistory(3, lcs, bad, temp_, 3, nodes, "", -99, 1, &type, has, v, mn, mx), 0);
  EXPECT_EQ(ResUtlCExtractNodalHistory(3, lcs, cases_.data(), temp_, 0, nodes, "", -99, 1, &type, has, v, mn, mx),
            RESUTL_STS_NO_NODES);
}

TEST_F(ResHistoryTest, ElementCentroidValuesOverThreeResultCases) {
  const int lcs[] = {lc_, lc_, lc_}, elems[] = {1, 2};
  int type = 0, code = 0, ppe[2] = {}, mn[12], mx[12];
  float v[6];
  ASSERT_EQ(ResUtlCExtractElemHistory(3, lcs, cases_.data(), energy_, 2, elems, "", "C", -99, 1, 1, &type, &code, ppe,
                                      v, mn, mx),
            0);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(std::vector<int>(ppe, ppe + 2), (std::vector<int>{1, 1}));
  EXPECT_EQ(std::vector<float>(v, v + 6), (std::vector<float>{1, 10, 3, 20, 2, 30}));
  // The extremes of the last step (request positions and points): element 1
  // (value 2) the minimum, element 2 (30) the maximum, each at point 1.
  EXPECT_EQ(mn[0], 1);
  EXPECT_EQ(mx[0], 2);
  EXPECT_EQ(mn[6], 1);
  EXPECT_EQ(mx[6], 1);
}

}  // namespace
