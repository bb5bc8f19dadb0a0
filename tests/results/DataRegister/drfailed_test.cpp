// The failed-element filter: outside explicit analyses it does not apply;
// in an explicit analysis it applies, but a request whose result cases lie
// in no outside results file has no failed elements, whatever an earlier
// request found; the sources it asks follow the frame of an animation over
// the request's result cases.
#include "results/DataRegister/drfailed.h"

#include <gtest/gtest.h>

#include <memory>

#include "db/dbinit/dbanalysis.h"
#include "db/dbinit/dbcatalog.h"
#include "db/fa/lc/dblcquery.h"
#include "db/results/resaccess/resdatabulk.h"
#include "db/results/resload/dbsubcase.h"
#include "results/DataRegister/drdesc.h"
#include "results/DataRegister/drdirect.h"
#include "results/DataRegister/drsource.h"
#include "results/DataRegister/drsourcelist.h"
#include "tests/results/DataRegister/drresultsmodel.h"

namespace {

class DrFailedTest : public drresults::ResultsModel {
 protected:
  void TearDown() override {
    DrSetAnimationFrame(0, 0);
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
  // The request's result case names no outside file: it has no failed
  // elements.
  EXPECT_EQ(DrCollectFailedElements(d), 0);
  EXPECT_TRUE(DrFailedElements().ids.empty());
  DrSuppressFailedElements(1);
  EXPECT_EQ(DrFailedElementsSuppressed(), 1);
  EXPECT_EQ(DrFailedElementFilterApplies(), 0);
}

// A model whose default analysis code is an explicit one (17): the filter
// applies and is active after a removal, but the failed elements another
// request left behind are not taken out of this request's lists.
TEST_F(DrFailedTest, InAnExplicitAnalysisTheFilterApplies) {
  KdbRef<AnalysisCode> c;
  ASSERT_TRUE(AnalysisCode::insert(c, 17).isOk());
  ASSERT_TRUE(c->set_name("Explicit17").isOk());
  ASSERT_TRUE(c->set_order(17).isOk());
  ASSERT_TRUE(c.update().isOk());
  char name[32] = "Explicit17";
  ASSERT_EQ(DbFSetAnalysisCode(name), 0);
  int code = 0;
  ASSERT_EQ(DbFGetDefaultAnalysisCodeId(&code), 0);
  ASSERT_EQ(code, 17);
  EXPECT_EQ(DrFailedElementFilterApplies(), 1);
  DrFailedElements().ids = {1};
  DrDataDescriptor d(0, 2, 2);
  ASSERT_EQ(d.SetFromDatabase("LC1", "Static", "Stress", "Tensor", layerName().c_str(), "", "", "", "", "", "", 0.0f),
            0);
  DrRemoveFailedElements(elems_.get(), d);
  EXPECT_TRUE(DrFailedElements().active);
  EXPECT_TRUE(DrFailedElements().ids.empty());
  EXPECT_TRUE(elems_->IsSet(FEMIndexElemPosition(1)));
  EXPECT_TRUE(elems_->IsSet(FEMIndexElemPosition(2)));
  DrRemoveFailedElementNodes(nodes_.get(), d);
  for (int n : {1, 2, 3, 4, 5, 6}) EXPECT_TRUE(nodes_->IsSet(FEMIndexNodePosition(n))) << n;
  DrSuppressFailedElements(1);
  EXPECT_EQ(DrFailedElementFilterApplies(), 0);
}

// Result cases "Static", "Step2" and "Step3" of LC1 hold stresses; the list
// interpolation on LOAD_CASE_INDEX gives them keys 1, 2 and 3. Over five
// frames, frame f lies at key 1 + f / 2: frame 1 at 1.5 (the first two
// cases when linear, the first alone for Closest), frame 2 at 2 (the second
// alone), frame 4 at 3 (the third). Without a frame the request's own case
// is asked.
TEST_F(DrFailedTest, AnimationFramesPickTheCasesAroundTheirKey) {
  int lc = 0;
  ASSERT_EQ(DbGetLoadCaseId("LC1", &lc), 0);
  int cases[3] = {rc_, 0, 0};
  const char* titles[3] = {"Static", "Step2", "Step3"};
  for (int i = 1; i < 3; ++i) {
    int second = 0;
    ASSERT_EQ(DbCreateExternalSubCase(lc, titles[i], &cases[i], &second), 0);
    for (int e = 1; e <= 2; ++e)
      for (int k = 3; k >= 0; --k) {
        float t[6];
        drresults::stressAt(e, k, t);
        ASSERT_EQ(ResultsDataBulkAddElemTensor(stress_, cases[i], static_cast<int16_t>(layer_),
                                               static_cast<int16_t>(-k), e, 0, 0, t),
                  0);
      }
  }
  ASSERT_EQ(DbFlushResultsDataBulk(), 0);
  const std::string layer = layerName();
  struct Case {
    const char* method;
    int frame;
    std::vector<int> picked;  // indices into cases
  };
  const Case table[] = {
      {"Linear", 0, {0}}, {"Linear", 1, {0, 1}}, {"Closest", 1, {0}}, {"Linear", 2, {1}}, {"Linear", 4, {2}}};
  for (const Case& t : table) {
    SCOPED_TRACE(std::string(t.method) + " " + std::to_string(t.frame));
    DrDataDescriptor d(0, 2, 2);
    ASSERT_EQ(d.SetFromDatabase("LC1", "Static", "Stress", "Tensor", layer.c_str(), "", "", "", "", "", "", 0.0f), 0);
    const char* lcs[2] = {"LC1", "LC1"};
    const char* rcs[2] = {"Step2", "Step3"};
    const char* pri[2] = {"Stress", "Stress"};
    const char* sec[2] = {"Tensor", "Tensor"};
    const char* lay[2] = {layer.c_str(), layer.c_str()};
    ASSERT_EQ(d.SetListSources(2, lcs, rcs, pri, sec, lay), 0);
    ASSERT_EQ(d.AddListInterp("LOAD_CASE_INDEX", 1.0f, t.method, ""), 0);
    DrSetAnimationFrame(t.frame, 5);
    int st = -1;
    std::unique_ptr<DrDataSourceList> sources(DrFailedElementSources(d, &st));
    ASSERT_NE(sources, nullptr) << st;
    EXPECT_EQ(st, 0);
    ASSERT_EQ(sources->count, static_cast<int>(t.picked.size()));
    for (size_t k = 0; k < t.picked.size(); ++k)
      EXPECT_EQ(sources->sources[k]->GetResultCaseId(), cases[t.picked[k]]) << k;
    // None of them lies in an outside file: no failed elements.
    EXPECT_EQ(DrCollectFailedElements(d), 0);
    EXPECT_TRUE(DrFailedElements().ids.empty());
  }
}

}  // namespace
