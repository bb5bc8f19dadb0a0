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
#include "lp/eval/lpresservice.h"
#include "results/util/resextract.h"
#include "sm/interface/smvalue.h"
#include "tests/results/DataRegister/drresultsmodel.h"
#include "tests/results/util/resscriptcell.h"

namespace {

// The third value of each row is filler, 9 throughout, and only two components are asked for, so
// the stride has to skip it. The twelve results run node by node and component by component as
// steps counted from 1. Node 1 holds 5, 2, 7 in its first component, giving minimum step 2 and
// maximum step 3. Its second component is 0 at each step, and both extremes stay at step 1.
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

// Each step holds 2 + 1 = 3 point values, the elements one after another. The results are one
// (step, point) pair per element, with the point counted inside its own element. Element 1 has its
// minimum 0 at step 2, point 1, and its maximum 4 at step 2, point 2. Element 2 is 5 at both
// steps, so the tie stays at step 1, point 1.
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
    // The result case of the base model comes first and the two new ones are appended in order, so
    // step k of a history, counted from 1, reads cases_[k - 1]. The expected step numbers in the
    // tests rest on this order.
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
      // Entries 2 and 3 go in as zero and are read back after the call as the ids of the result.
      // The array is built afresh on each pass, so no ids carry over from the previous result case
      // or from the other result.
      int ids[5] = {lc_, cases_[static_cast<size_t>(k)], 0, 0, layer_};
      ASSERT_EQ(ResUtlCCreateNodalResult(ids, "Temp", "History", 3, nodes, 0, 1, temps[k]), 0);
      // Each pass overwrites the ids, so those of the last result case remain. The tests use them
      // for all three cases, which relies on equal titles yielding equal ids in each case.
      temp_[0] = ids[2];
      temp_[1] = ids[3];
      int eids[5] = {lc_, cases_[static_cast<size_t>(k)], 0, 0, layer_};
      ASSERT_EQ(ResUtlCCreateElemResult(eids, "Energy", "History", 2, elems, 0, 1, 1, "c", nullptr, energy[k]), 0);
      energy_[0] = eids[2];
      energy_[1] = eids[3];
    }
    // The creation calls take the layer in the last of five entries, while the extraction calls
    // take three ids with the layer third.
    temp_[2] = energy_[2] = layer_;
  }
  // Undoes SetUp in reverse: the results and the containers are cleared while the base model still
  // exists, and the base class goes last.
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
  // The load case and result case arrays run in parallel, one entry per step, so the single load
  // case is repeated three times.
  const int lcs[] = {lc_, lc_, lc_}, nodes[] = {1, 2, 3};
  int type = 0, has[3] = {}, mn[3], mx[3];
  // Three steps of three nodes with one component, stored step by step: v[3] is node 1 at step 2.
  float v[9];
  ASSERT_EQ(ResUtlCExtractNodalHistory(3, lcs, cases_.data(), temp_, 3, nodes, "", -99, 1, &type, has, v, mn, mx), 0);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(std::vector<int>(has, has + 3), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(std::vector<float>(v, v + 9), (std::vector<float>{5, 4, 1, 2, 4, 3, 7, 4, 2}));
  // One step per node. Node 1 goes 5, 2, 7 (minimum at step 2, maximum at step 3), node 2 stays at
  // 4 and keeps step 1 for both, and node 3 goes 1, 3, 2 (steps 1 and 2).
  EXPECT_EQ(std::vector<int>(mn, mn + 3), (std::vector<int>{2, 1, 1}));
  EXPECT_EQ(std::vector<int>(mx, mx + 3), (std::vector<int>{3, 1, 2}));
  // A step whose result case has no such result stops the history.
  const int bad[] = {cases_[0], 999, cases_[2]};
  EXPECT_NE(ResUtlCExtractNodalHistory(3, lcs, bad, temp_, 3, nodes, "", -99, 1, &type, has, v, mn, mx), 0);
  // An empty node list is refused with its own status instead of returning an empty history.
  EXPECT_EQ(ResUtlCExtractNodalHistory(3, lcs, cases_.data(), temp_, 0, nodes, "", -99, 1, &type, has, v, mn, mx),
            RESUTL_STS_NO_NODES);
}

TEST_F(ResHistoryTest, ElementCentroidValuesOverThreeResultCases) {
  const int lcs[] = {lc_, lc_, lc_}, elems[] = {1, 2};
  // Unlike the nodal arrays, these extremes hold twelve entries in two halves: element positions
  // are read from index 0 and points from index 6.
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

TEST_F(ResHistoryTest, ScriptNodalHistoryFillsNewArrays) {
  // The tests that pass entities as text lists call this first; those that pass plain id arrays do
  // without it.
  LpRegisterResultsService();
  const int lcs[] = {lc_, lc_, lc_};
  resutiltest::ScriptCell ids(SM_TYPE_INTEGER), values(SM_TYPE_REAL), mn(SM_TYPE_INTEGER), mx(SM_TYPE_INTEGER);
  int type = 0, count = 0;
  // The range "Node 1:3" expands to nodes 1, 2 and 3, which come back in the first cell with their
  // number in count. The outputs arrive as arrays placed in the cells, whose types match the
  // values: integer for ids and steps, real for results.
  ASSERT_EQ(ResUtlExtractNodalHist(3, lcs, cases_.data(), temp_, "Node 1:3", "", "", "", "", "", "Real", 0.0f, &type,
                                   &count, &ids.cell, &values.cell, &mn.cell, &mx.cell),
            0);
  EXPECT_EQ(type, 1);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(ids.values<int>(3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(values.extents(), (std::vector<int>{3, 3}));  // steps, nodes
  EXPECT_EQ(values.values<float>(9), (std::vector<float>{5, 4, 1, 2, 4, 3, 7, 4, 2}));
  EXPECT_EQ(mn.extents(), (std::vector<int>{3}));
  EXPECT_EQ(mn.values<int>(3), (std::vector<int>{2, 1, 1}));
  EXPECT_EQ(mx.values<int>(3), (std::vector<int>{3, 1, 2}));

  // The target form without Target reads no targets; with Target and no
  // group targets the nodal values are those of the nodes.
  const char* targets[1] = {"GR:NOSUCHGROUP"};
  for (const char* domain : {"All", "Target"}) {
    // New cells on each pass, so the second request cannot be judged by arrays left from the
    // first.
    resutiltest::ScriptCell i2(SM_TYPE_INTEGER), v2(SM_TYPE_REAL), n2(SM_TYPE_INTEGER), x2(SM_TYPE_INTEGER);
    const int st =
        ResUtlExtractNodalHistTargets(3, lcs, cases_.data(), temp_, "Node 1:3", "", "", "", domain, "", "Real", 0.0f, 1,
                                      targets, &type, &count, &i2.cell, &v2.cell, &n2.cell, &x2.cell);
    if (std::string(domain) == "All") {
      ASSERT_EQ(st, 0);
      EXPECT_EQ(v2.values<float>(9), (std::vector<float>{5, 4, 1, 2, 4, 3, 7, 4, 2}));
    } else {
      // A target that cannot be resolved fails the whole request, even though the nodes themselves
      // have values.
      EXPECT_NE(st, 0);  // the group of the target does not exist
    }
  }
  resutiltest::ScriptCell i3(SM_TYPE_INTEGER), v3(SM_TYPE_REAL), n3(SM_TYPE_INTEGER), x3(SM_TYPE_INTEGER);
  // With a target count of zero the target array may be null. The two nodes form the columns, so
  // the rows are (4, 1), (4, 3) and (4, 2).
  ASSERT_EQ(ResUtlExtractNodalHistTargets(3, lcs, cases_.data(), temp_, "Node 2 3", "", "", "", "Target", "", "Real",
                                          0.0f, 0, nullptr, &type, &count, &i3.cell, &v3.cell, &n3.cell, &x3.cell),
            0);
  EXPECT_EQ(v3.values<float>(6), (std::vector<float>{4, 1, 4, 3, 4, 2}));

  // Bad requests.
  resutiltest::ScriptCell a(SM_TYPE_INTEGER), b(SM_TYPE_REAL), c(SM_TYPE_INTEGER), d(SM_TYPE_INTEGER);
  // A list that names only elements leaves no nodes, which is reported like an empty list.
  EXPECT_EQ(ResUtlExtractNodalHist(3, lcs, cases_.data(), temp_, "Element 1", "", "", "", "", "", "Real", 0.0f, &type,
                                   &count, &a.cell, &b.cell, &c.cell, &d.cell),
            RESUTL_STS_NO_NODES);
  // Zero steps has a status different from that of zero nodes, so a caller can tell the two apart.
  EXPECT_EQ(ResUtlExtractNodalHist(0, lcs, cases_.data(), temp_, "Node 1", "", "", "", "", "", "Real", 0.0f, &type,
                                   &count, &a.cell, &b.cell, &c.cell, &d.cell),
            RESUTL_STS_REQUEST_MISFIT);
  const int bad[] = {cases_[0], 999, cases_[2]};
  EXPECT_NE(ResUtlExtractNodalHist(3, lcs, bad, temp_, "Node 1", "", "", "", "", "", "Real", 0.0f, &type, &count,
                                   &a.cell, &b.cell, &c.cell, &d.cell),
            0);
}

TEST_F(ResHistoryTest, PlainNodalHistoryWithTargets) {
  // The nodes are deliberately out of ascending order: values and extremes must follow the
  // request. Node 3 fills the first column with 1, 3, 2 and node 1 the second with 5, 2, 7, so the
  // minima are at steps 1 and 2 and the maxima at steps 2 and 3.
  const int lcs[] = {lc_, lc_, lc_}, nodes[] = {3, 1};
  int type = 0, has[2] = {}, mn[2], mx[2];
  float v[6];
  ASSERT_EQ(ResUtlCExtractNodalHistory3(3, lcs, cases_.data(), temp_, 2, nodes, "", "", "", "Target", "", nullptr,
                                        nullptr, 1, 0, nullptr, &type, has, v, mn, mx),
            0);
  EXPECT_EQ(std::vector<float>(v, v + 6), (std::vector<float>{1, 5, 3, 2, 2, 7}));
  EXPECT_EQ(std::vector<int>(mn, mn + 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(std::vector<int>(mx, mx + 2), (std::vector<int>{2, 3}));
  const char* missing[1] = {"GR:NOPE"};
  // The missing group also fails the plain array form, once the target count says there is one to
  // read.
  EXPECT_NE(ResUtlCExtractNodalHistory3(3, lcs, cases_.data(), temp_, 2, nodes, "", "", "", "Target", "", nullptr,
                                        nullptr, 1, 1, missing, &type, has, v, mn, mx),
            0);
}

// Energy at the centroids: element 1 gives 1, 3, 2 (minimum at step 1,
// maximum at step 2), element 2 gives 10, 20, 30 (steps 1 and 3).
TEST_F(ResHistoryTest, ScriptElementHistoryFillsNewArrays) {
  LpRegisterResultsService();
  const int lcs[] = {lc_, lc_, lc_};
  resutiltest::ScriptCell ids(SM_TYPE_INTEGER), points(SM_TYPE_INTEGER), values(SM_TYPE_REAL), mn(SM_TYPE_INTEGER),
      mx(SM_TYPE_INTEGER);
  int type = 0, code = 0, count = 0;
  ASSERT_EQ(ResUtlExtractElemHist(3, lcs, cases_.data(), energy_, "Element 1 2", "", "C", "", "", "", "", "Real", 0.0f,
                                  &type, &code, &count, &ids.cell, &points.cell, &values.cell, &mn.cell, &mx.cell),
            0);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(code, 1);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(ids.values<int>(2), (std::vector<int>{1, 2}));
  EXPECT_EQ(points.values<int>(2), (std::vector<int>{1, 1}));
  EXPECT_EQ(values.extents(), (std::vector<int>{3, 2}));
  EXPECT_EQ(values.values<float>(6), (std::vector<float>{1, 10, 3, 20, 2, 30}));
  // Two elements by two entries, read flat as one pair after the other.
  EXPECT_EQ(mn.extents(), (std::vector<int>{2, 2}));
  // (step, point) per element.
  EXPECT_EQ(mn.values<int>(4), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(mx.values<int>(4), (std::vector<int>{2, 1, 3, 1}));

  resutiltest::ScriptCell a(SM_TYPE_INTEGER), b(SM_TYPE_INTEGER), c(SM_TYPE_REAL), d(SM_TYPE_INTEGER),
      e(SM_TYPE_INTEGER);
  // An unknown location letter is told apart from a list without elements, which the next call
  // checks with a node list.
  EXPECT_EQ(ResUtlExtractElemHist(3, lcs, cases_.data(), energy_, "Element 1", "", "Q", "", "", "", "", "Real", 0.0f,
                                  &type, &code, &count, &a.cell, &b.cell, &c.cell, &d.cell, &e.cell),
            RESUTL_STS_BAD_ELEM_LOCATION);
  EXPECT_EQ(ResUtlExtractElemHist(3, lcs, cases_.data(), energy_, "Node 1", "", "C", "", "", "", "", "Real", 0.0f,
                                  &type, &code, &count, &a.cell, &b.cell, &c.cell, &d.cell, &e.cell),
            RESUTL_STS_NO_ELEMENTS);
}

// "Heat" has a value at the centroid of element 1 only in the first result
// case and at both centroids in the second: the second step is laid out in
// the points of the first (element 2 has none there).
TEST_F(ResHistoryTest, ElementHistoryKeepsTheLayoutOfTheFirstStep) {
  LpRegisterResultsService();
  const int one[] = {1}, both[] = {1, 2};
  const float first[] = {4}, second[] = {6, 9};
  int ids[5] = {lc_, cases_[0], 0, 0, layer_};
  ASSERT_EQ(ResUtlCCreateElemResult(ids, "Heat", "Step", 1, one, 0, 1, 1, "c", nullptr, first), 0);
  int ids2[5] = {lc_, cases_[1], 0, 0, layer_};
  ASSERT_EQ(ResUtlCCreateElemResult(ids2, "Heat", "Step", 2, both, 0, 1, 1, "c", nullptr, second), 0);
  // The ids from the second creation serve both steps, so the first result case must hold "Heat"
  // under the same ids.
  const int heat[3] = {ids2[2], ids2[3], layer_};
  const int lcs[] = {lc_, lc_};
  resutiltest::ScriptCell e(SM_TYPE_INTEGER), points(SM_TYPE_INTEGER), values(SM_TYPE_REAL), mn(SM_TYPE_INTEGER),
      mx(SM_TYPE_INTEGER);
  int type = 0, code = 0, count = 0;
  // Element 2 is requested first, so its zero point count leads the points array. Only element 1
  // contributes a column, which makes the values two steps by one point, and the 9 stored for
  // element 2 at the second step is dropped.
  ASSERT_EQ(ResUtlExtractElemHist(2, lcs, cases_.data(), heat, "Element 2 1", "", "C", "", "", "", "", "Real", 0.0f,
                                  &type, &code, &count, &e.cell, &points.cell, &values.cell, &mn.cell, &mx.cell),
            0);
  EXPECT_EQ(points.values<int>(2), (std::vector<int>{0, 1}));
  EXPECT_EQ(values.extents(), (std::vector<int>{2, 1}));
  EXPECT_EQ(values.values<float>(2), (std::vector<float>{4, 6}));
  // Element 1 rises from 4 to 6: maximum at step 2.
  EXPECT_EQ(mx.values<int>(4)[2], 2);
  // Element 2 alone has no point at the first step.
  resutiltest::ScriptCell a(SM_TYPE_INTEGER), b(SM_TYPE_INTEGER), c(SM_TYPE_REAL), d(SM_TYPE_INTEGER),
      f(SM_TYPE_INTEGER);
  // The value 9 at the second step does not help: with no point in the first step there is no
  // layout to fill, and the request ends as if it had no elements. The plain array form below must
  // agree.
  EXPECT_EQ(ResUtlExtractElemHist(2, lcs, cases_.data(), heat, "Element 2", "", "C", "", "", "", "", "Real", 0.0f,
                                  &type, &code, &count, &a.cell, &b.cell, &c.cell, &d.cell, &f.cell),
            RESUTL_STS_NO_ELEMENTS);
  const int two[] = {2};
  int ppe[1] = {}, emn[12], emx[12];
  float v[2];
  EXPECT_EQ(ResUtlCExtractElemHistory(2, lcs, cases_.data(), heat, 1, two, "", "C", -99, 1, 1, &type, &code, ppe, v,
                                      emn, emx),
            RESUTL_STS_NO_ELEMENTS);
}

}  // namespace
