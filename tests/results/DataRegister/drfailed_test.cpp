// The failed-element filter outside explicit analyses: the session's
// default analysis code is none of the explicit ones, so the filter does not
// apply, the lists keep every entity and the filter stays inactive;
// suppression turns it off in any case.
#include "results/DataRegister/drfailed.h"

#include <gtest/gtest.h>

#include <memory>

#include "db/dbinit/dbanalysis.h"
#include "results/DataRegister/drdesc.h"
#include "results/DataRegister/drdirect.h"
#include "tests/results/DataRegister/drresultsmodel.h"

namespace {

class DrFailedTest : public drresults::ResultsModel {
 protected:
  void TearDown() override {
    DrSuppressFailedElements(0);
    DrFailedElements() = DrFailedElementList{};
    ResultsModel::TearDown();
  }
};

TEST_F(DrFailedTest, OutsideExplicitAnalysesNothingIsRemoved) {
  int code = 0;
  const int st = DbFGetDefaultAnalysisCodeId(&code);
  ASSERT_TRUE(st != 0 || (code != 17 && code != 10001)) << code;
  EXPECT_EQ(DrFailedElementFilterApplies(), 0);
  // A list held from an earlier request is not applied.
  DrFailedElements().ids = {1};
  DrFailedElements().active = true;
  DrDataDescriptor d(0, 2, 2);
  ASSERT_EQ(d.SetFromDatabase("LC1", "Static", "Stress", "Tensor", layerName().c_str(), "", "", "", "", "", "", 0.0f),
            0);
  DrRemoveFailedElements(elems_.get(), d);
  EXPECT_FALSE(DrFailedElements().active);
  EXPECT_TRUE(elems_->IsSet(FEMIndexElemPosition(1)));
  DrRemoveFailedElementNodes(nodes_.get(), d);
  for (int n : {1, 2, 4, 5}) EXPECT_TRUE(nodes_->IsSet(FEMIndexNodePosition(n))) << n;
  // The request's result case names no outside file: nothing is collected.
  EXPECT_EQ(DrCollectFailedElements(d), 0);
  EXPECT_EQ(DrFailedElements().ids, std::vector<int>{1});
  DrSuppressFailedElements(1);
  EXPECT_EQ(DrFailedElementsSuppressed(), 1);
  EXPECT_EQ(DrFailedElementFilterApplies(), 0);
}

}  // namespace
