// Results on a model made by the reverse translation: element-nodal stress
// tensors stored on a hexahedron and two shells are asked for as von Mises
// stress averaged at the nodes, in a user frame and combined over two result
// cases; the request is registered, saved as a new result and read back
// after the database is closed and opened again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "db/fa/lc/dblcquery.h"
#include "db/fem/coord/dbcoord.h"
#include "db/results/resaccess/resdatabulk.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resload/dbsubcase.h"
#include "db/util/dbsession.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drderive.h"
#include "results/DataRegister/drmathop.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drsource.h"
#include "results/util/femindex.h"
#include "results/util/reslayer.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_results_fixture.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

// The stress stored at slot k of the element with id e (any values will do;
// the expectations are worked from these).
void stress(int e, int k, float t[6]) {
  t[0] = 50.0f * e + 7.0f * k;
  t[1] = -30.0f + 2.0f * k;
  t[2] = e == 1 ? 12.0f - k : 0.0f;  // shells: plane stress
  t[3] = 4.0f * k - 3.0f;
  t[4] = e == 1 ? 1.5f * k : 0.0f;
  t[5] = e == 1 ? -2.0f : 0.0f;
}

class E2EResultsRegister : public e2eresults::ResultsSession {
 protected:
  void reverseAndOpen() { ResultsSession::reverseAndOpen("e2e_resreg"); }
  // Two result cases of one load case; Thermal holds the Static stresses
  // times -0.5.
  void storeStresses() {
    ASSERT_EQ(FEMIndexGet()->elemCount, 3);
    storeStressCases("Thermal", -0.5f, stress);
  }
  std::unique_ptr<DrDataDescriptor> stressRequest(const char* resultCase) {
    int st = 0;
    DrDbDataSource source("Results", resultCase, "Stress", "Tensor", layerName_.c_str(), &st);
    EXPECT_EQ(st, 0);
    auto d = std::make_unique<DrDataDescriptor>(0, 2, 2);
    EXPECT_EQ(d->AddSource(0, static_cast<int>(source.block.size()), source.block.data()), 0);
    return d;
  }
  static DrOpCoerce vonMisesAtNodes() {
    DrOpCoerce r{};
    r.dataLocation = 0;
    r.coordSysData = DrCoordSpec{12, 0};
    r.deriveType = DR_DERIVE_VONM;
    r.avgMethod = 0;  // derive at the element nodes, then average
    r.avgDomain = 6;
    r.extrapMethod = 0;
    return r;
  }
  // The mean over the element nodes at each node of f(stress).
  template <class F>
  double expectedAt(int node, F f) {
    double sum = 0;
    for (auto [e, k] : slots_[node]) {
      float t[6];
      stress(e, k, t);
      sum += f(t);
    }
    return sum / static_cast<double>(slots_[node].size());
  }
};

TEST_F(E2EResultsRegister, VonMisesAtTheNodesIsRegisteredSavedAndReadBack) {
  reverseAndOpen();
  storeStresses();
  ASSERT_EQ(shapes_[1], 8);
  ASSERT_EQ(shapes_[2], 4);
  ASSERT_EQ(slots_.size(), 10u);

  // The request: stored stresses, von Mises at the element nodes, averaged.
  DrDataRegister* reg = nullptr;
  int st = -1;
  reg = DrFindOrCreateRegister(1, 0, 0, &st);
  ASSERT_NE(reg, nullptr) << st;
  auto request = stressRequest("Static");
  int kind = 0;
  const void* body = nullptr;
  ASSERT_EQ(request->GetRecordType(0, &st), DR_REC_SOURCE);
  DrDbDataSource source("Results", "Static", "Stress", "Tensor", layerName_.c_str(), &st);
  ASSERT_EQ(st, 0);
  ASSERT_EQ(reg->AddSource(0, static_cast<int>(source.block.size()), source.block.data()), 0);
  const DrOpCoerce coerce = vonMisesAtNodes();
  ASSERT_EQ(reg->AppendOperation(DR_OP_COERCE, DrOpRecordSize(DR_OP_COERCE), &coerce), 0);
  (void)kind;
  (void)body;

  std::unique_ptr<FEMEntityList> nodes(NodeEntityListNew());
  nodes->SetAll();
  DrDataObject* vm = DrGetDataObject(nodes.get(), nullptr, *reg, &st);
  ASSERT_NE(vm, nullptr) << st;
  ASSERT_EQ(st, 0);
  EXPECT_EQ(vm->dataLocation, 0);
  EXPECT_EQ(vm->dataEntCount, 10);
  std::map<int, double> expected;
  for (const auto& [node, slots] : slots_) {
    expected[node] = expectedAt(node, e2eresults::vonMises);
    const float* v = vm->GetEntityData(FEMIndexNodePosition(node));
    ASSERT_NE(v, nullptr) << node;
    EXPECT_NEAR(v[0], expected[node], 1e-4 * expected[node]) << node;
  }
  DrReleaseDataObject(vm);

  // Saved as a new result type, and the register kept with the model.
  ASSERT_EQ(reg->StoreAsResult("Results", "Static", "", "Von Mises", "Averaged"), 0);
  ASSERT_EQ(DbFlushResultsDataBulk(), 0);
  ASSERT_EQ(DbCommit(), 0);
  DbCloseDatabase();
  clearResultsState();

  ASSERT_EQ(open(db_), 0);
  DrRegisterDbHooks();
  ASSERT_EQ(FEMIndexValidate(), 0);
  DrDbDataSource saved("Results", "Static", "Von Mises", "Averaged", "(NON-LAYERED)", &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(saved.dataType, 0);
  EXPECT_EQ(saved.dataLocation, 0);
  std::unique_ptr<FEMEntityList> all(NodeEntityListNew());
  all->SetAll();
  std::unique_ptr<DrDataObject> back(DrLoadDataObject(all.get(), nullptr, &saved, &st));
  ASSERT_NE(back, nullptr) << st;
  for (const auto& [node, value] : expected)
    EXPECT_NEAR(back->GetEntityData(FEMIndexNodePosition(node))[0], value, 1e-4 * value) << node;
  // The register itself comes back from its row and builds the same values.
  DrDataRegister* again = DrFindRegister(1, 0, 0, &st);
  ASSERT_NE(again, nullptr) << st;
  DrDataObject* rebuilt = DrGetDataObject(all.get(), nullptr, *again, &st);
  ASSERT_NE(rebuilt, nullptr) << st;
  for (const auto& [node, value] : expected)
    EXPECT_NEAR(rebuilt->GetEntityData(FEMIndexNodePosition(node))[0], value, 1e-4 * value) << node;
  DrReleaseDataObject(rebuilt);
}

TEST_F(E2EResultsRegister, RequestsInAUserFrameAndCombinedCases) {
  reverseAndOpen();
  storeStresses();
  // A frame whose x axis is global Y: xx' = yy, yy' = xx, xy' = -xy.
  int label = 0, next = 0;
  const float origin[3] = {0, 0, 0}, axes[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  ASSERT_EQ(DbFCreateCoordinateFrame(&label, 1, origin, axes, &next), 0);
  auto inFrame = stressRequest("Static");
  DrOpCoerce toFrame{};
  toFrame.dataLocation = 0;
  toFrame.coordSysData = DrCoordSpec{1, label};
  toFrame.deriveType = DR_DERIVE_ASIS;
  toFrame.avgMethod = 1;
  toFrame.avgDomain = 6;
  toFrame.extrapMethod = 0;
  ASSERT_EQ(inFrame->AppendOperation(DR_OP_COERCE, DrOpRecordSize(DR_OP_COERCE), &toFrame), 0);
  std::unique_ptr<FEMEntityList> nodes(NodeEntityListNew());
  nodes->SetAll();
  int st = -1;
  DrDataObject* t = DrBuildFromDescriptor(*inFrame, nodes.get(), nullptr, &st);
  ASSERT_NE(t, nullptr) << st;
  for (const auto& [node, slots] : slots_) {
    const float* v = t->GetEntityData(FEMIndexNodePosition(node));
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(v[0], expectedAt(node, [](const float* s) { return double(s[1]); }), 1e-3) << node;
    EXPECT_NEAR(v[1], expectedAt(node, [](const float* s) { return double(s[0]); }), 1e-3) << node;
    EXPECT_NEAR(v[3], expectedAt(node, [](const float* s) { return -double(s[3]); }), 1e-3) << node;
  }
  DrDiscardDataObject(t);

  // Static - Thermal (= 1.5 Static), then XX at the element nodes.
  auto a = stressRequest("Static"), b = stressRequest("Thermal");
  DrDataDescriptor diff(0, 0, 2);
  ASSERT_EQ(diff.AddDescriptor(*a), 0);
  ASSERT_EQ(diff.AddDescriptor(*b), 0);
  const DrOpMathOp minus{DrGetMathOp("-", &st)};
  ASSERT_EQ(diff.AppendOperation(DR_OP_MATH_OP, DrOpRecordSize(DR_OP_MATH_OP), &minus), 0);
  const DrOpDerive xx{13, DrCoordSpec{0, 0}};
  ASSERT_EQ(diff.AppendOperation(DR_OP_DERIVE, DrOpRecordSize(DR_OP_DERIVE), &xx), 0);
  std::unique_ptr<FEMEntityList> elems(ElemEntityListNew());
  elems->SetAll();
  DrDataObject* d = DrBuildFromDescriptor(diff, elems.get(), nullptr, &st);
  ASSERT_NE(d, nullptr) << st;
  EXPECT_EQ(d->dataType, 0);
  for (const auto& [e, shape] : shapes_)
    for (int k = 0; k < (shape == 8 ? 8 : 4); ++k) {
      float s[6];
      stress(e, k, s);
      const float* v = d->GetEntityPointData(FEMIndexElemPosition(e), k);
      ASSERT_NE(v, nullptr);
      EXPECT_NEAR(v[0], 1.5 * s[0], 1e-3) << e << " " << k;
    }
  DrDiscardDataObject(d);
}

}  // namespace
#endif
