// Conversion between locations on stored element-nodal stresses: averaging
// at the nodes by every method, reduction to the centroid, gathering nodal
// values and re-expression in a user frame, against values worked from the
// stored tensors.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drderive.h"
#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drsource.h"
#include "tests/results/DataRegister/drresultsmodel.h"
#include "utilities/strings/utltime.h"

namespace {

using drresults::stressAt;
using drresults::vonMisesOf;

// Element node slots of the model's grid nodes: element 1 (1 2 5 4) and
// element 2 (2 3 6 5).
const std::map<int, std::vector<std::pair<int, int>>> kSlots = {{1, {{1, 0}}}, {2, {{1, 1}, {2, 0}}}, {3, {{2, 1}}},
                                                                {4, {{1, 3}}}, {5, {{1, 2}, {2, 3}}}, {6, {{2, 2}}}};

class DrConvertTest : public drresults::ResultsModel {
 protected:
  void SetUp() override {
    ResultsModel::SetUp();
    DrContainersReset();
    int st = 0;
    source_ = std::make_unique<DrDbDataSource>("LC1", "Static", "Stress", "Tensor", layerName().c_str(), &st);
    ASSERT_EQ(st, 0);
  }
  void TearDown() override {
    source_.reset();
    DrContainersReset();
    ResultsModel::TearDown();
  }
  std::unique_ptr<DrDataObject> stresses() {
    int st = 0;
    std::unique_ptr<DrDataObject> o(DrLoadDataObject(elems_.get(), nullptr, source_.get(), &st));
    EXPECT_NE(o, nullptr) << st;
    return o;
  }
  std::unique_ptr<DrDataObject> toNodes(int derive, int method, int extrap = 0, DrCoordSpec spec = {12, 0}) {
    auto o = stresses();
    DrOpCoerce r{};
    r.dataLocation = 0;
    r.coordSysData = spec;
    r.deriveType = derive;
    r.avgMethod = method;
    r.avgDomain = 6;
    r.extrapMethod = extrap;
    int st = -1;
    DrDataObject* n = o->ApplyOperation(DR_OP_COERCE, &r, 1, nullptr, &st);
    EXPECT_EQ(st, 0);
    if (n == o.get()) return o;
    return std::unique_ptr<DrDataObject>(n);
  }
  // Applies a conversion to location, method, domain and extrapolation with
  // derivation XX; the result is a new object or, in place, the operand.
  static std::unique_ptr<DrDataObject> coerceXX(DrDataObject* o, int location, int method, int domain, int extrap,
                                                int derive = 13) {
    DrOpCoerce r{};
    r.dataLocation = location;
    r.coordSysData = DrCoordSpec{12, 0};
    r.deriveType = derive;
    r.avgMethod = method;
    r.avgDomain = domain;
    r.extrapMethod = extrap;
    int st = -1;
    DrDataObject* n = o->ApplyOperation(DR_OP_COERCE, &r, 1, nullptr, &st);
    EXPECT_EQ(st, 0);
    EXPECT_NE(n, o);
    return std::unique_ptr<DrDataObject>(n == o ? nullptr : n);
  }
  // The stresses with element 1's sets at node 1 (slot 0) and node 2 (slot 1)
  // marked missing.
  std::unique_ptr<DrDataObject> stressesWithGaps() {
    auto o = stresses();
    for (int slot : {0, 1}) {
      float* v = o->GetEntityPointData(FEMIndexElemPosition(1), slot);
      for (int c = 0; c < 6; ++c) UtlSetNullReal(v + c);
    }
    return o;
  }
  std::unique_ptr<DrDbDataSource> source_;
};

TEST_F(DrConvertTest, VonMisesAveragedAtTheNodes) {
  // DeriveAverage: von Mises at every element node, then the mean per node.
  auto n = toNodes(DR_DERIVE_VONM, 0);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->dataLocation, 0);
  EXPECT_EQ(n->dataType, 0);
  EXPECT_EQ(n->dataEntCount, 6);
  for (const auto& [node, slots] : kSlots) {
    double sum = 0;
    for (auto [e, k] : slots) {
      float t[6];
      stressAt(e, k, t);
      sum += vonMisesOf(t);
    }
    const float* v = n->GetEntityData(FEMIndexNodePosition(node));
    ASSERT_NE(v, nullptr) << node;
    EXPECT_NEAR(v[0], sum / slots.size(), 1e-3) << node;
  }
  // AverageDerive: the tensors are averaged first.
  auto m = toNodes(DR_DERIVE_VONM, 1);
  ASSERT_NE(m, nullptr);
  for (const auto& [node, slots] : kSlots) {
    float mean[6] = {};
    for (auto [e, k] : slots) {
      float t[6];
      stressAt(e, k, t);
      for (int c = 0; c < 6; ++c) mean[c] += t[c] / slots.size();
    }
    EXPECT_NEAR(m->GetEntityData(FEMIndexNodePosition(node))[0], vonMisesOf(mean), 1e-3) << node;
  }
}

TEST_F(DrConvertTest, SumDifferenceAndCentroid) {
  auto sum = toNodes(13, 2);  // XX summed
  auto diff = toNodes(13, 3);
  ASSERT_TRUE(sum && diff);
  for (const auto& [node, slots] : kSlots) {
    std::vector<float> xx;
    for (auto [e, k] : slots) {
      float t[6];
      stressAt(e, k, t);
      xx.push_back(t[0]);
    }
    float s = 0;
    for (float x : xx) s += x;
    EXPECT_FLOAT_EQ(sum->GetEntityData(FEMIndexNodePosition(node))[0], s) << node;
    const float d =
        xx.size() > 1 ? *std::max_element(xx.begin(), xx.end()) - *std::min_element(xx.begin(), xx.end()) : 0.0f;
    EXPECT_FLOAT_EQ(diff->GetEntityData(FEMIndexNodePosition(node))[0], d) << node;
  }
  // Centroid of element 2: the mean of its four node tensors, then XY.
  auto o = stresses();
  DrOpCoerce r{};
  r.dataLocation = 3;
  r.coordSysData = DrCoordSpec{12, 0};
  r.deriveType = 16;
  r.avgMethod = 4;
  r.avgDomain = 6;
  r.extrapMethod = 1;
  int st = -1;
  std::unique_ptr<DrDataObject> c(o->ApplyOperation(DR_OP_COERCE, &r, 1, nullptr, &st));
  ASSERT_NE(c, nullptr) << st;
  EXPECT_EQ(c->dataLocation, 3);
  float xy = 0;
  for (int k = 0; k < 4; ++k) {
    float t[6];
    stressAt(2, k, t);
    xy += t[3] / 4;
  }
  EXPECT_NEAR(c->GetEntityData(FEMIndexElemPosition(2))[0], xy, 1e-5);
  // Element positions cannot become p-element values.
  r.dataLocation = 5;
  EXPECT_EQ(o->ApplyOperation(DR_OP_COERCE, &r, 1, nullptr, &st), nullptr);
}

TEST_F(DrConvertTest, StressesInAUserFrameAndNodalGather) {
  // Frame_ has x along global Y: xx' = yy, yy' = xx, xy' = -xy, yz' = -zx,
  // zx' = yz.
  auto o = stresses();
  DrOpCoerce r{};
  r.dataLocation = 2;
  r.coordSysData = DrCoordSpec{1, frame_};
  r.deriveType = DR_DERIVE_ASIS;
  r.avgMethod = 4;
  r.avgDomain = 6;
  r.extrapMethod = 5;
  int st = -1;
  DrDataObject* t = o->ApplyOperation(DR_OP_COERCE, &r, 1, nullptr, &st);
  ASSERT_NE(t, nullptr) << st;
  EXPECT_EQ(t, o.get());  // same location and type: in place
  EXPECT_EQ(o->coordSystems[0]->kind, 1);
  float s[6];
  stressAt(1, 2, s);
  const float* v = o->GetEntityPointData(FEMIndexElemPosition(1), 2);
  EXPECT_NEAR(v[0], s[1], 1e-4);
  EXPECT_NEAR(v[1], s[0], 1e-4);
  EXPECT_NEAR(v[2], s[2], 1e-4);
  EXPECT_NEAR(v[3], -s[3], 1e-4);
  EXPECT_NEAR(v[4], -s[5], 1e-4);
  EXPECT_NEAR(v[5], s[4], 1e-4);
  // Averaged at the nodes in that frame and gathered back to the elements:
  // node 1 belongs to element 1 alone and keeps its value.
  auto n = toNodes(DR_DERIVE_ASIS, 1, 0, DrCoordSpec{1, frame_});
  ASSERT_NE(n, nullptr);
  DrOpCoerce back{};
  back.dataLocation = 2;
  back.coordSysData = DrCoordSpec{12, 0};
  back.deriveType = DR_DERIVE_ASIS;
  back.avgMethod = 4;
  back.avgDomain = 6;
  back.extrapMethod = 5;
  std::unique_ptr<DrDataObject> g(n->ApplyOperation(DR_OP_COERCE, &back, 1, nullptr, &st));
  ASSERT_NE(g, nullptr) << st;
  EXPECT_EQ(g->dataLocation, 2);
  float s10[6];
  stressAt(1, 0, s10);
  const float* g10 = g->GetEntityPointData(FEMIndexElemPosition(1), 0);
  ASSERT_NE(g10, nullptr);
  EXPECT_NEAR(g10[0], s10[1], 1e-3);
  EXPECT_NEAR(g10[3], -s10[3], 1e-3);
  // Node 2 is the mean of its two element values in both rows.
  float a[6], b[6];
  stressAt(1, 1, a);
  stressAt(2, 0, b);
  EXPECT_NEAR(g->GetEntityPointData(FEMIndexElemPosition(2), 0)[1], 0.5f * (a[0] + b[0]), 1e-3);
  EXPECT_NEAR(g->GetEntityPointData(FEMIndexElemPosition(1), 1)[1], 0.5f * (a[0] + b[0]), 1e-3);
}

// XX is 100 e + 10 k at slot k of element e. With element 1's slots 0 and 1
// missing: node 1 has no contribution, node 2 only element 2's 200, node 5
// element 1's 120 and element 2's 230. Averaging before the derivation
// (method 1), whose tensor-to-scalar derivation makes the result a new
// object, drops node 1 alike.
TEST_F(DrConvertTest, MissingContributionsTakeNoPart) {
  struct Case {
    int method;
    float node2, node5;
    bool node1Kept;  // as a missing value
  };
  const Case cases[] = {
      {0, 200.0f, 175.0f, false}, {1, 200.0f, 175.0f, false}, {2, 200.0f, 350.0f, true}, {3, 0.0f, 110.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    auto o = stressesWithGaps();
    auto n = coerceXX(o.get(), 0, c.method, 6, 0);
    ASSERT_NE(n, nullptr);
    EXPECT_FLOAT_EQ(n->GetEntityData(FEMIndexNodePosition(2))[0], c.node2);
    EXPECT_FLOAT_EQ(n->GetEntityData(FEMIndexNodePosition(5))[0], c.node5);
    EXPECT_FLOAT_EQ(n->GetEntityData(FEMIndexNodePosition(3))[0], c.method == 3 ? 0.0f : 210.0f);
    if (c.node1Kept) {
      EXPECT_EQ(n->dataEntCount, 6);
      EXPECT_TRUE(UtlIsNullReal(n->GetEntityData(FEMIndexNodePosition(1))[0]));
    } else {
      EXPECT_EQ(n->dataEntCount, 5);
      EXPECT_EQ(n->GetEntityData(FEMIndexNodePosition(1)), nullptr);
    }
  }
}

// Averaging within the domain All averages at the nodes and gathers back
// into the elements whose corner nodes all have values: element 2 takes
// node 2's 200 and node 5's 175; element 1, whose node 1 has none, keeps its
// row (slot 1 missing, slot 2 120). A second conversion of that result sums
// node 2 from element 2 alone (200), node 5 from both (120 + 175) and leaves
// node 1 missing.
TEST_F(DrConvertTest, MissingValuesThroughDomainAveragingAndGather) {
  auto o = stressesWithGaps();
  auto e = coerceXX(o.get(), 2, 0, 0, 5);
  ASSERT_NE(e, nullptr);
  EXPECT_FLOAT_EQ(e->GetEntityPointData(FEMIndexElemPosition(2), 0)[0], 200.0f);
  EXPECT_FLOAT_EQ(e->GetEntityPointData(FEMIndexElemPosition(2), 3)[0], 175.0f);
  EXPECT_TRUE(UtlIsNullReal(e->GetEntityPointData(FEMIndexElemPosition(1), 1)[0]));
  EXPECT_FLOAT_EQ(e->GetEntityPointData(FEMIndexElemPosition(1), 2)[0], 120.0f);
  auto n = coerceXX(e.get(), 0, 2, 6, 0, DR_DERIVE_ASIS);
  ASSERT_NE(n, nullptr);
  EXPECT_FLOAT_EQ(n->GetEntityData(FEMIndexNodePosition(2))[0], 200.0f);
  EXPECT_FLOAT_EQ(n->GetEntityData(FEMIndexNodePosition(5))[0], 295.0f);
  EXPECT_TRUE(UtlIsNullReal(n->GetEntityData(FEMIndexNodePosition(1))[0]));
}

// The centroid mean of element 1 is taken over its two sets with values
// (120 and 130); the maximum and minimum likewise.
TEST_F(DrConvertTest, CentroidReductionSkipsMissingSets) {
  const std::pair<int, float> cases[] = {{1, 125.0f}, {3, 130.0f}, {4, 120.0f}};
  for (auto [extrap, want] : cases) {
    SCOPED_TRACE(extrap);
    auto o = stressesWithGaps();
    auto c = coerceXX(o.get(), 3, 4, 6, extrap);
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->GetEntityData(FEMIndexElemPosition(1))[0], want);
    EXPECT_FLOAT_EQ(c->GetEntityData(FEMIndexElemPosition(2))[0], extrap == 1 ? 215.0f : extrap == 3 ? 230.0f : 200.0f);
  }
}

}  // namespace
