// Results requests named as a user states them, on a model made by the
// reverse translation: von Mises of stored element-nodal stresses averaged
// at the nodes, a register combining two result cases by name, and the
// request read back in names after the database is opened again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "db/results/resaccess/resdatabulk.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resload/dbsubcase.h"
#include "db/util/dbsession.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drpattern.h"
#include "results/util/femindex.h"
#include "results/util/reslayer.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_results_fixture.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

// Stress at slot k of element e in the case "Static"; "Doubled" holds twice
// these values.
void stressOf(int e, int k, float t[6]) {
  t[0] = 40.0f * e + 9.0f * k;
  t[1] = -25.0f + 3.0f * k;
  t[2] = e == 1 ? 10.0f - k : 0.0f;
  t[3] = 2.0f * k - 1.0f;
  t[4] = e == 1 ? 0.5f * k : 0.0f;
  t[5] = e == 1 ? -1.0f : 0.0f;
}

class E2EResultsByName : public e2eresults::ResultsSession {
 protected:
  void reverseAndOpen() { ResultsSession::reverseAndOpen("e2e_resnames"); }
  void storeStresses() { storeStressCases("Doubled", 2.0f, stressOf); }
  // The mean von Mises over the element nodes at the node, times factor.
  double expectedAt(int node, double factor) {
    double sum = 0;
    for (auto [e, k] : slots_[node]) {
      float t[6];
      stressOf(e, k, t);
      sum += e2eresults::vonMises(t);
    }
    return factor * sum / static_cast<double>(slots_[node].size());
  }
  void expectNodes(DrDataObject* o, double factor) {
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->dataLocation, 0);
    EXPECT_EQ(o->dataEntCount, static_cast<int>(slots_.size()));
    for (const auto& [node, slots] : slots_) {
      const float* v = o->GetEntityData(FEMIndexNodePosition(node));
      ASSERT_NE(v, nullptr) << node;
      const double want = expectedAt(node, factor);
      EXPECT_NEAR(v[0], want, 1e-4 * std::fabs(want) + 1e-4) << node;
    }
  }
  int vonMisesByName(DrDataDescriptor& d, const char* resultCase) {
    return d.SetFromDatabase("Results", resultCase, "Stress", "Tensor", layerName_.c_str(), "VONM", "", "DeriveAverage",
                             "", "ShapeFunc", "", 0.0f);
  }
};

TEST_F(E2EResultsByName, NamedRequestsAveragedCombinedAndReadBack) {
  reverseAndOpen();
  storeStresses();
  ASSERT_EQ(slots_.size(), 10u);
  std::unique_ptr<FEMEntityList> nodes(NodeEntityListNew());
  nodes->SetAll();

  // Von Mises at the element nodes, averaged at the nodes.
  DrDataDescriptor request(0, 0, 0);
  ASSERT_EQ(vonMisesByName(request, "Static"), 0);
  int st = -1;
  std::unique_ptr<DrDataObject> vm(DrBuildFromDescriptor(request, nodes.get(), nullptr, &st));
  ASSERT_EQ(st, 0);
  expectNodes(vm.get(), 1.0);

  // Two registers of the two cases, and their difference by name.
  int rs = -1;
  DrDataRegister* a = DrFindOrCreateRegisterByNames(1, "Scalar", "Nodal", &rs);
  ASSERT_NE(a, nullptr) << rs;
  ASSERT_EQ(vonMisesByName(*a, "Static"), 0);
  DrDataRegister* b = DrFindOrCreateRegisterByNames(2, "Scalar", "Nodal", &rs);
  ASSERT_NE(b, nullptr) << rs;
  ASSERT_EQ(vonMisesByName(*b, "Doubled"), 0);
  DrDataRegister* diff = DrFindOrCreateRegisterByNames(3, "Scalar", "Nodal", &rs);
  ASSERT_NE(diff, nullptr) << rs;
  ASSERT_EQ(diff->AddMathOp(2, "-", 1), 0);
  DrDataObject* d = DrGetDataObject(nodes.get(), nullptr, *diff, &st);
  ASSERT_NE(d, nullptr) << st;
  expectNodes(d, 1.0);  // 2 VM - VM
  DrReleaseDataObject(d);
  ASSERT_EQ(DbCommit(), 0);
  DbCloseDatabase();
  clearResultsState();

  // Opened again: the registers are found, built and read back in names.
  ASSERT_EQ(open(db_), 0);
  DrRegisterDbHooks();
  ASSERT_EQ(FEMIndexValidate(), 0);
  nodes.reset(NodeEntityListNew());
  nodes->SetAll();
  DrDataRegister* again = DrFindRegister(3, 0, 0, &rs);
  ASSERT_NE(again, nullptr) << rs;
  d = DrGetDataObject(nodes.get(), nullptr, *again, &st);
  ASSERT_NE(d, nullptr) << st;
  expectNodes(d, 1.0);
  DrReleaseDataObject(d);
  DrDataRegister* first = DrFindRegister(2, 0, 0, &rs);
  ASSERT_NE(first, nullptr) << rs;
  DrRequestAttributes names{};
  ASSERT_EQ(first->GetAttributes(&names), 0);
  EXPECT_STREQ(names.loadCase, "Results");
  EXPECT_STREQ(names.resultCase, "Doubled");
  EXPECT_STREQ(names.derivation, "VONM");
  EXPECT_STREQ(names.avgMethod, "DeriveAverage");
  EXPECT_STREQ(names.extrapolation, "ShapeFunc");
}

}  // namespace
#endif
