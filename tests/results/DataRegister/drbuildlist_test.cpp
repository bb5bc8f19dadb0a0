// Requests over a list of result cases: each member built with the whole
// request, then combined.
#include <gtest/gtest.h>

#include <memory>

#include "db/fa/lc/dblcquery.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drderive.h"
#include "results/DataRegister/drsource.h"
#include "results/DataRegister/drsourcelist.h"
#include "tests/results/DataRegister/drresultsmodel.h"

namespace {

using drresults::stressAt;
using drresults::vonMisesOf;

class DrBuildListTest : public drresults::ResultsModel {
 protected:
  void SetUp() override {
    ResultsModel::SetUp();
    DrContainersReset();
    // A second result case holding twice the stresses of the first.
    int lc = 0, id2 = 0;
    ASSERT_EQ(DbGetLoadCaseId("LC1", &lc), 0);
    ASSERT_EQ(DbCreateExternalSubCase(lc, "Doubled", &rc2_, &id2), 0);
    for (int e = 1; e <= 2; ++e)
      for (int k = 3; k >= 0; --k) {
        float t[6];
        stressAt(e, k, t);
        for (float& v : t) v *= 2.0f;
        ASSERT_EQ(ResultsDataBulkAddElemTensor(stress_, rc2_, static_cast<int16_t>(layer_), static_cast<int16_t>(-k), e,
                                               0, 0, t),
                  0);
      }
    ASSERT_EQ(DbFlushResultsDataBulk(), 0);
  }
  void TearDown() override {
    DrContainersReset();
    ResultsModel::TearDown();
  }
  // Von Mises of "Static" with "Doubled" as the list, ended by a list
  // operation.
  std::unique_ptr<DrDataDescriptor> request(int kind, int length, const void* body) {
    int st = 0;
    DrDbDataSource first("LC1", "Static", "Stress", "Tensor", layerName().c_str(), &st);
    EXPECT_EQ(st, 0);
    DrDbDataSource second("LC1", "Doubled", "Stress", "Tensor", layerName().c_str(), &st);
    EXPECT_EQ(st, 0);
    auto d = std::make_unique<DrDataDescriptor>(0, 0, 2);
    EXPECT_EQ(d->AddSource(0, static_cast<int>(first.block.size()), first.block.data()), 0);
    const DrOpCoerce vonm{2, DrCoordSpec{12, 0}, DR_DERIVE_VONM, 4, 6, 5};
    EXPECT_EQ(d->AppendOperation(DR_OP_COERCE, DrOpRecordSize(DR_OP_COERCE), &vonm), 0);
    DrDataDescriptor list(0, 2, 2);
    EXPECT_EQ(list.AddSource(0, static_cast<int>(second.block.size()), second.block.data()), 0);
    RecordKey ref = RES_DB_NO_RECORD;
    EXPECT_EQ(DrDataDescriptorCopyToRef(list, 0, &ref, 0), 0);
    DrDbDescriptor* r = d->recordForUpdate(&st);
    r->listCount = 1;
    r->listDescRef = ref;
    EXPECT_EQ(d->AppendOperation(kind, length, body), 0);
    return d;
  }
  // Every element-node value against factor x von Mises of the first case.
  void expectTimesVonMises(DrDataObject* o, double factor) {
    ASSERT_NE(o, nullptr);
    for (int e = 1; e <= 2; ++e)
      for (int k = 0; k < 4; ++k) {
        float t[6];
        stressAt(e, k, t);
        const float* v = o->GetEntityPointData(FEMIndexElemPosition(e), k);
        ASSERT_NE(v, nullptr) << e << " " << k;
        const double expected = factor * vonMisesOf(t);
        EXPECT_NEAR(v[0], expected, 1e-3 * std::fabs(expected) + 1e-3) << e << " " << k;
      }
  }
  int rc2_ = 0;
};

TEST_F(DrBuildListTest, MembersAreDerivedBeforeTheyAreCombined) {
  struct Case {
    int kind;
    int length;
    const void* body;
    double factor;
  };
  const float diff[2] = {1.0f, -1.0f};
  const DrOpListMinMax max{2, DR_DERIVE_ASIS}, min{0, DR_DERIVE_ASIS};
  const Case cases[] = {
      {DR_OP_LIST_SUM, 2, diff, -1.0},  // VM(t) - VM(2t); the sum of raw tensors would give +1
      {DR_OP_LIST_AVERAGE, 0, nullptr, 1.5},
      {DR_OP_LIST_MINMAX, DrOpRecordSize(DR_OP_LIST_MINMAX), &max, 2.0},
      {DR_OP_LIST_MINMAX, DrOpRecordSize(DR_OP_LIST_MINMAX), &min, 1.0},
      {DR_OP_LIST_MERGE, 0, nullptr, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    DrContainersReset();
    auto d = request(c.kind, c.length, c.body);
    int st = -1;
    std::unique_ptr<DrDataObject> o(DrBuildFromDescriptor(*d, elems_.get(), nullptr, &st));
    ASSERT_EQ(st, 0);
    EXPECT_EQ(o->dataType, 0);
    expectTimesVonMises(o.get(), c.factor);
  }
}

TEST_F(DrBuildListTest, HistoryKeepsOneBlockPerResultCase) {
  // The whole chain runs on every block: von Mises of the stresses of
  // "Static" in block 0 and of "Doubled" in block 1.
  DrOpListHistory history{};
  auto d = request(DR_OP_LIST_HISTORY, DrOpRecordSize(DR_OP_LIST_HISTORY), &history);
  int st = -1;
  std::unique_ptr<DrDataObject> o(DrBuildFromDescriptor(*d, elems_.get(), nullptr, &st));
  ASSERT_NE(o, nullptr) << st;
  EXPECT_EQ(o->dataType, 0);
  ASSERT_EQ(o->listDataCount, 2);
  expectTimesVonMises(o.get(), 1.0);
  for (int e = 1; e <= 2; ++e)
    for (int k = 0; k < 4; ++k) {
      float t[6];
      stressAt(e, k, t);
      float both[2] = {};
      int n = 0;
      o->GatherEntityBlocks(FEMIndexElemPosition(e), k, 2, both, &n);
      ASSERT_EQ(n, 2);
      EXPECT_NEAR(both[0], vonMisesOf(t), 1e-3 * vonMisesOf(t));
      EXPECT_NEAR(both[1], 2 * vonMisesOf(t), 2e-3 * vonMisesOf(t));
    }
  // Sorted by a variable the cases do not have: no case is left.
  history.sortFlag = 1;
  std::strcpy(history.gvName, "TIME");
  auto sorted = request(DR_OP_LIST_HISTORY, DrOpRecordSize(DR_OP_LIST_HISTORY), &history);
  EXPECT_EQ(DrBuildFromDescriptor(*sorted, elems_.get(), nullptr, &st), nullptr);
  EXPECT_EQ(st, DR_STS_NO_GLOBAL_VARIABLE);
}

TEST_F(DrBuildListTest, WrongWeightCountAndInterpolationWithoutVariable) {
  const float three[3] = {1, 1, 1};
  auto d = request(DR_OP_LIST_SUM, 3, three);
  int st = 0;
  EXPECT_EQ(DrBuildFromDescriptor(*d, elems_.get(), nullptr, &st), nullptr);
  EXPECT_EQ(st, DR_STS_WEIGHT_COUNT);

  DrOpListInterp interp{};
  std::strcpy(interp.gvName, "TIME");
  interp.gvValue = 1.0f;
  auto i = request(DR_OP_LIST_INTERP, DrOpRecordSize(DR_OP_LIST_INTERP), &interp);
  EXPECT_EQ(DrBuildFromDescriptor(*i, elems_.get(), nullptr, &st), nullptr);
  EXPECT_EQ(st, DR_STS_NO_GLOBAL_VARIABLE);

  // By load-case index: keys 1 and 2, a value of 1.5 halves both cases
  // after von Mises (the raw path derives the interpolated tensors).
  std::strcpy(interp.gvName, "LOAD_CASE_INDEX");
  interp.gvValue = 1.5f;
  auto half = request(DR_OP_LIST_INTERP, DrOpRecordSize(DR_OP_LIST_INTERP), &interp);
  std::unique_ptr<DrDataObject> o(DrBuildFromDescriptor(*half, elems_.get(), nullptr, &st));
  ASSERT_EQ(st, 0);
  expectTimesVonMises(o.get(), 1.5);
}

}  // namespace
