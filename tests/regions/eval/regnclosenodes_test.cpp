// Nodes on curves: the box pre-screen, the strict tolerance test, the search
// count, unreadable curves, and the close-node query over unassociated nodes.
#include <gtest/gtest.h>

#include <vector>

#include "db/fem/elem/dbelem.h"
#include "pref/env/env_pref.h"
#include "regions/eval/RegnCloseNodes.h"
#include "regions/eval/RegnGeomAssoc.h"
#include "regions/eval/RegnNodeOnGeom.h"
#include "regions/util/RegnException.h"
#include "tests/regions/eval/regneval_fixture.h"

namespace {

class RegnNodeOnCurveTest : public femtest::FemSession {
 protected:
  struct Result {
    int status = -1;
    std::vector<int> ids;
    int searched = -1;
    float deviation = -1.0f;
  };
  static Result onCurves(float tolerance, float search, const std::vector<int>& curves, const std::vector<int>& nodes) {
    Result r;
    std::vector<int> accepted(nodes.size() + 1, -7);
    int count = -1;
    r.status =
        RegnNodeOnCurve(tolerance, static_cast<int>(curves.size()), curves.data(), static_cast<int>(nodes.size()),
                        nodes.data(), &count, accepted.data(), search, &r.searched, &r.deviation);
    r.ids.assign(accepted.begin(), accepted.begin() + count);
    return r;
  }
};

TEST_F(RegnNodeOnCurveTest, StrictToleranceAndBoxFaces) {
  const int line = regntest::storeLine({0, 0, 0, 10, 0, 0});
  ASSERT_NE(line, 0);
  // Tolerance 0.25: the box is x -2.75..12.75, y and z -2.5..2.5.
  ASSERT_EQ(regntest::makeNodesAt(1, {5, 0.25, 0,     // exactly at the tolerance: rejected
                                      5, 0.125, 0,    // accepted, deviation 0.125
                                      4, 0, 0.0625,   // accepted
                                      5, 2.5, 0,      // on the box face: projected, within search
                                      5, 2.625, 0,    // outside the box: not projected
                                      12.75, 0, 0}),  // on the box face, 2.75 beyond the end
            0);
  const Result r = onCurves(0.25f, 4.0f, {line}, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.ids, (std::vector<int>{2, 3}));
  EXPECT_EQ(r.searched, 5);
  EXPECT_EQ(r.deviation, 0.125f);
}

TEST_F(RegnNodeOnCurveTest, SearchCountsEachExaminedCurveAndStopsAtAcceptance) {
  const int lower = regntest::storeLine({0, 0, 0, 10, 0, 0});
  const int upper = regntest::storeLine({0, 2, 0, 10, 2, 0});
  // Node 1 lies between both lines, within the search distance of each;
  // node 2 lies on the lower line and is not tried on the upper one.
  ASSERT_EQ(regntest::makeNodesAt(1, {5, 1, 0, 5, 0, 0}), 0);
  const Result r = onCurves(0.2f, 1.5f, {lower, upper}, {1, 2});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.ids, std::vector<int>{2});
  EXPECT_EQ(r.searched, 3);
  EXPECT_EQ(r.deviation, 0.0f);
}

TEST_F(RegnNodeOnCurveTest, UnreadableCurvesAndBadArguments) {
  const int line = regntest::storeLine({0, 0, 0, 10, 0, 0});
  ASSERT_EQ(regntest::makeNodesAt(1, {3, 0.001, 0}), 0);
  const Result second = onCurves(0.01f, 0.2f, {4711, line}, {1});
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.ids, std::vector<int>{1});
  struct Case {
    const char* what;
    float tolerance;
    std::vector<int> curves, nodes;
    int status;
  } cases[] = {
      {"no curve readable", 0.01f, {4711, 4712}, {1}, 1000547},
      {"no curve", 0.01f, {}, {1}, 1111},
      {"no node", 0.01f, {line}, {}, 3333},
      {"zero tolerance", 0.0f, {line}, {1}, 4444},
      {"missing node", 0.01f, {line}, {1, 99}, 48000004},
  };
  for (const Case& c : cases) {
    const Result r = onCurves(c.tolerance, 0.2f, c.curves, c.nodes);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_TRUE(r.ids.empty()) << c.what;
    EXPECT_EQ(r.searched, 0) << c.what;
    EXPECT_EQ(r.deviation, 0.0f) << c.what;
  }
}

TEST_F(RegnNodeOnCurveTest, ProximitySwitchFromEnvironmentElseZero) {
  int flag = -1;
  RegnGetProxCheckFlag(&flag);
  EXPECT_EQ(flag, 0);
  EnvPref* pref = EnvPrefCreate("fem_geo_lbc_prox_check", ENV_PREF_LOGICAL, 0);
  ASSERT_NE(pref, nullptr);
  pref->value.i = 5;
  RegnGetProxCheckFlag(&flag);
  EXPECT_EQ(flag, 1);
  pref->value.i = 0;
  RegnGetProxCheckFlag(&flag);
  EXPECT_EQ(flag, 0);
  EnvPrefDelete("fem_geo_lbc_prox_check");
}

// A 2 x 2 quad mesh (grid nodes 1..9, 2 apart) on a four-sided surface whose
// left edge curve runs from (0, 0, 0) to (0, 4, 0).
class RegnCloseNodesTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    FemSession::SetUp();
    const int edges[] = {1, 2, 2, 3, 3, 4, 4, 1};
    ASSERT_EQ(DbFCreateElemTopology(kQuad, "QUAD4E", 2, 1, 4, 4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 4, 4, edges, nullptr,
                                    nullptr, nullptr, nullptr),
              0);
    int p[4];
    for (int i = 0; i < 4; ++i) p[i] = geomtest::makePoint(static_cast<float>(i), 0, 0);
    const int against[4] = {0, 0, 0, 0};
    face_ = geomtest::quadFace(p, against);
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    std::vector<int> ids = {1, 2, 3, 4}, tops(4, kQuad), types(4, 3), geo(4, face_);
    std::vector<int> nodes = {1, 2, 5, 4, 2, 3, 6, 5, 4, 5, 8, 7, 5, 6, 9, 8};
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(4, 4, tops.data(), types.data(), geo.data(), nodes.data(), -1, ids.data(), &conflict), 0);
    left_ = regntest::storeLine({0, 0, 0, 0, 4, 0});
    ASSERT_NE(left_, 0);
  }
  static constexpr int kQuad = 40;
  int face_ = 0;
  int left_ = 0;
};

TEST_F(RegnCloseNodesTest, UnassociatedBoundaryNodesOnACurve) {
  // No node is associated: every node of the mesh is a candidate.
  const RegnUnassocNodes candidates(3, face_);
  ASSERT_EQ(candidates.RegnListCount(), 9);
  RegnCloseNodes copy;
  {
    const RegnCloseNodes found(candidates, 2, left_, 0.005f, 2.5f);
    ASSERT_EQ(found.getCount(), 3);
    EXPECT_EQ(std::vector<int>(found.getIds(), found.getIds() + 3), (std::vector<int>{1, 4, 7}));
    // The nodes 2 off the curve lie outside its box and are not examined.
    EXPECT_EQ(found.getSearchCount(), 3);
    EXPECT_EQ(found.getMaxDeviation(), 0.0f);
    EXPECT_EQ(found.getGeometryType(), 2);
    EXPECT_EQ(found.getGeometryId(), left_);
    EXPECT_EQ(found.getTolerance(), 0.005f);
    copy = found;
  }
  ASSERT_EQ(copy.getCount(), 3);
  EXPECT_EQ(copy.getIds()[2], 7);
  // None within the tolerance: an empty result.
  const int far = regntest::storeLine({9, 0, 0, 9, 4, 0});
  const RegnCloseNodes none(candidates, 2, far, 0.005f, 0.01f);
  EXPECT_EQ(none.getCount(), 0);
  EXPECT_EQ(none.getIds(), nullptr);
  EXPECT_EQ(none.getSearchCount(), 0);
}

TEST_F(RegnCloseNodesTest, EmptyCandidatesMakeNoCallAndBadTypesThrow) {
  // An unreadable curve would throw if it were read.
  const RegnUnassocNodes empty;
  const RegnCloseNodes found(empty, 2, 4711, 0.005f, 0.1f);
  EXPECT_EQ(found.getCount(), 0);
  EXPECT_EQ(found.getSearchCount(), 0);
  const RegnUnassocNodes candidates(3, face_);
  try {
    const RegnCloseNodes bad(candidates, 4, face_, 0.005f, 0.1f);
    ADD_FAILURE() << "type 4 accepted";
  } catch (const RegnUnassocNodesGeoExcept& e) {
    EXPECT_EQ(e.getStatus(), 67001009);
    ASSERT_EQ(e.getArguments().getIntegerCount(), 1);
    EXPECT_EQ(e.getArguments().getInteger(0), 4);
  }
  try {
    const RegnCloseNodes unreadable(candidates, 2, 4711, 0.005f, 0.1f);
    ADD_FAILURE() << "unreadable curve accepted";
  } catch (const RegnNodeOnCurveExcept& e) {
    EXPECT_EQ(e.getStatus(), 1000547);
  }
}

}  // namespace
