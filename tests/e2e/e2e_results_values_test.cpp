// Results made from computed values on a model made by the reverse
// translation: a field linear in x, y and z stored for two result cases,
// combined by result arithmetic and by registers named through the plain
// functions, stored for a target and read back after the database is opened
// again; its history over the two cases and its values along a path through
// the hexahedron against values worked by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "db/fa/lc/dbloadcase.h"
#include "db/fem/group/currentgroup.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resload/dbsubcase.h"
#include "db/util/dbsession.h"
#include "lp/eval/lpresservice.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drplain.h"
#include "results/util/femindex.h"
#include "results/util/resarith.h"
#include "results/util/rescreate.h"
#include "results/util/resextract.h"
#include "results/util/reshistory.h"
#include "results/util/reslayer.h"
#include "results/util/respath.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_results_fixture.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

// The field at a point of the deck's model.
double linearFieldAt(double x, double y, double z) { return 10.0 * x + y + 100.0 * z; }

class E2EResultsFromValues : public e2eresults::ResultsSession {
 protected:
  void SetUp() override {
    ResultsSession::SetUp();
    LpRegisterResultsService();
  }
  void reverseAndOpen() { ResultsSession::reverseAndOpen("e2e_resvalues"); }
};

TEST_F(E2EResultsFromValues, CreatedCombinedStoredAndReadBack) {
  reverseAndOpen();
  const FEMIndex* x = FEMIndexGet();
  ASSERT_EQ(x->nodeCount, 10);
  std::vector<int> nodes;
  std::vector<float> field;
  for (int p = 0; p < x->nodeCount; ++p) {
    nodes.push_back(x->nodeIds[static_cast<size_t>(p)]);
    const double* at = &x->nodeXyz[3 * static_cast<size_t>(p)];
    field.push_back(static_cast<float>(linearFieldAt(at[0], at[1], at[2])));
  }
  const int n = static_cast<int>(nodes.size());

  int lc = 0, id2 = 0, statics = 0, doubled = 0, layer = 0;
  ASSERT_EQ(DbCreateLoadCase("Results", 0, "", 0, nullptr, "", 0.0f, nullptr, &lc), 0);
  ASSERT_EQ(DbCreateExternalSubCase(lc, "Static", &statics, &id2), 0);
  ASSERT_EQ(DbCreateExternalSubCase(lc, "Doubled", &doubled, &id2), 0);
  ASSERT_EQ(ResUtlCreateLayerPosition(0, 0, "Mid", &layer), 0);
  char layerLabel[101] = {};
  ASSERT_EQ(ResUtlGetLayerLabel(layer, layerLabel), 0);

  // The field and twice the field (result arithmetic) as two result cases.
  int ids[5] = {lc, statics, 0, 0, layer};
  ASSERT_EQ(ResUtlCCreateNodalResult(ids, "Field", "Linear", n, nodes.data(), 0, 1, field.data()), 0);
  std::vector<float> twice(field.size());
  const float two = 2.0f;
  ASSERT_EQ(ResUtlCCalcResults(n, field.data(), "*", 1, &two, twice.data()), 0);
  int ids2[5] = {lc, doubled, 0, 0, layer};
  ASSERT_EQ(ResUtlCCreateNodalResult(ids2, "Field", "Linear", n, nodes.data(), 0, 1, twice.data()), 0);
  ASSERT_EQ(ids2[2], ids[2]);
  ASSERT_EQ(ids2[3], ids[3]);

  // Registers of both cases by name and their difference, stored for the
  // nodes of the hexahedron only.
  ASSERT_EQ(DrDataRegisterSaveResult(0, 1, "Nodal", "Scalar", "Results", "Static", "Field", "Linear", layerLabel, "",
                                     "", "", "", "", "", 0.0f),
            0);
  ASSERT_EQ(DrDataRegisterSaveResult(0, 2, "Nodal", "Scalar", "Results", "Doubled", "Field", "Linear", layerLabel, "",
                                     "", "", "", "", "", 0.0f),
            0);
  ASSERT_EQ(DrDataRegisterAddMathOp(3, "Nodal", "Scalar", 2, "-", 1), 0);
  const char* hexNodes[] = {"NO:Node 1:8"};
  ASSERT_EQ(DrDataRegisterStore(3, "Nodal", "Scalar", "Results", "Static", "", "Field", "Difference", 1, hexNodes), 0);
  // Bad requests: no such register, a location that is not one, an unknown
  // target key and a target without entities.
  EXPECT_EQ(DrDataRegisterStore(9, "Nodal", "Scalar", "Results", "Static", "", "A", "B", 0, nullptr),
            DR_STS_NO_REGISTER);
  EXPECT_EQ(DrDataRegisterStore(3, "Nowhere", "Scalar", "Results", "Static", "", "A", "B", 0, nullptr),
            DR_STS_UNKNOWN_LOCATION);
  const char* unknownKey[] = {"ZZ:Node 1"};
  EXPECT_EQ(DrDataRegisterStore(3, "Nodal", "Scalar", "Results", "Static", "", "A", "B", 1, unknownKey), 4700001);
  const char* emptyTarget[] = {"GR:no such group"};
  EXPECT_EQ(DrDataRegisterStore(3, "Nodal", "Scalar", "Results", "Static", "", "A", "B", 1, emptyTarget),
            DR_STS_NO_DATA);
  ASSERT_EQ(DbCommit(), 0);
  DbCloseDatabase();
  clearResultsState();

  // Opened again: the stored difference is the field at nodes 1 to 8 and
  // absent at nodes 9 and 10; the register reads back by key and names.
  reopen();
  int pri = 0, sec = 0;
  ASSERT_EQ(DbGetPriResId("Field", &pri), 0);
  ASSERT_EQ(DbGetSecResId(pri, "Difference", &sec), 0);
  const int diffIds[5] = {lc, statics, pri, sec, 0};
  int storedLayer = 0;
  ASSERT_EQ(ResUtlFindLayerId("(NON-LAYERED)", &storedLayer), 0);
  int readIds[5] = {diffIds[0], diffIds[1], diffIds[2], diffIds[3], storedLayer};

  std::vector<float> back(field.size(), -1.0f);
  std::vector<int> has(field.size());
  int type = 0, mn[6], mx[6];
  ASSERT_EQ(ResUtlCExtractNodalResults(readIds, n, nodes.data(), "", -99, 1, &type, has.data(), back.data(), mn, mx),
            0);
  for (int i = 0; i < n; ++i) {
    const bool inHex = nodes[static_cast<size_t>(i)] <= 8;
    EXPECT_EQ(has[static_cast<size_t>(i)], inHex ? 1 : 0) << nodes[static_cast<size_t>(i)];
    if (inHex) {
      EXPECT_NEAR(back[static_cast<size_t>(i)], field[static_cast<size_t>(i)], 1e-3) << i;
    }
  }
  EXPECT_EQ(DrDataRegisterExists(3, "Nodal", "Scalar"), 1);
  std::unique_ptr<FEMEntityList> all(NodeEntityListNew());
  all->SetAll();
  int st = 0;
  DrDataRegister* reg = DrFindRegisterByNames(3, "Scalar", "Nodal", &st);
  ASSERT_NE(reg, nullptr) << st;
  DrDataObject* o = DrGetDataObject(all.get(), nullptr, *reg, &st);
  ASSERT_NE(o, nullptr) << st;
  for (int i = 0; i < n; ++i) {
    const float* v = o->GetEntityData(FEMIndexNodePosition(nodes[static_cast<size_t>(i)]));
    ASSERT_NE(v, nullptr) << i;
    EXPECT_NEAR(v[0], field[static_cast<size_t>(i)], 1e-3) << i;
  }
  DrReleaseDataObject(o);

  // The history over the two cases: every node has its minimum in the first
  // and its maximum in the second step, except node 1 (value 0 in both).
  const int lcs[] = {lc, lc}, cases[] = {statics, doubled}, common[3] = {ids[2], ids[3], layer};
  std::vector<float> history(2 * field.size());
  std::vector<int> minSteps(field.size()), maxSteps(field.size());
  ASSERT_EQ(ResUtlCExtractNodalHistory(2, lcs, cases, common, n, nodes.data(), "", -99, 1, &type, has.data(),
                                       history.data(), minSteps.data(), maxSteps.data()),
            0);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(history[static_cast<size_t>(i)], field[static_cast<size_t>(i)], 1e-3);
    EXPECT_NEAR(history[static_cast<size_t>(n + i)], 2 * field[static_cast<size_t>(i)], 1e-3);
    const bool zero = field[static_cast<size_t>(i)] == 0.0f;
    EXPECT_EQ(minSteps[static_cast<size_t>(i)], 1) << i;
    EXPECT_EQ(maxSteps[static_cast<size_t>(i)], zero ? 1 : 2) << i;
  }

  // Along a line through the hexahedron (y = 0.25, z = 0.75) the trilinear
  // interpolation of the linear field is exact.
  int group = 0;
  ASSERT_EQ(DbGetCurrentGroupId(&group), 0);
  const float line[] = {0.1f, 0.25f, 0.75f, 0.5f, 0.25f, 0.75f, 0.9f, 0.25f, 0.75f, 5.0f, 5.0f, 5.0f};
  float along[4];
  int elems[4], lo[6], hi[6];
  ASSERT_EQ(ResUtlCExtractPathResults(ids, 4, line, "", -99, 1, 0, along, lo, hi, elems), 0);
  for (int p = 0; p < 3; ++p) {
    EXPECT_NEAR(along[p], linearFieldAt(line[3 * p], line[3 * p + 1], line[3 * p + 2]), 1e-3) << p;
    EXPECT_EQ(elems[p], 1) << p;
  }
  EXPECT_EQ(along[3], 0.0f);
  EXPECT_EQ(elems[3], 0);
  EXPECT_EQ(hi[0], 3);
  EXPECT_EQ(lo[0], 4);
}

}  // namespace
#endif
