// Nodes and points on surfaces: the strict first test, the sampled box from
// 100 nodes on, trimmed surfaces and their inclusive boundary test, and the
// classification of parameter pairs.
#include <gtest/gtest.h>

#include <vector>

#include "regions/eval/RegnNodeOnGeom.h"
#include "tests/regions/eval/regneval_fixture.h"

namespace {

class RegnNodeOnSurfaceTest : public femtest::FemSession {
 protected:
  // The starting values differ from what a completed call is expected to give, so an output left
  // unset shows up in the checks.
  struct Result {
    int status = -1;
    std::vector<int> ids;
    int searched = -1;
    float deviation = -1.0f;
  };
  static Result onSurfaces(float tolerance, float search, const std::vector<int>& surfaces,
                           const std::vector<int>& nodes) {
    Result r;
    // The extra entry gives the call real storage even when there are no nodes; -7 is no node id.
    std::vector<int> accepted(nodes.size() + 1, -7);
    int count = -1;
    r.status =
        RegnNodeOnSurface(tolerance, static_cast<int>(surfaces.size()), surfaces.data(), static_cast<int>(nodes.size()),
                          nodes.data(), &count, accepted.data(), search, &r.searched, &r.deviation);
    // Takes the first count entries, so the call must set count on failure too. The bad-argument
    // cases rely on this when they expect an empty list.
    r.ids.assign(accepted.begin(), accepted.begin() + count);
    return r;
  }
};

// The value is 2 to the power -6, and 0.25 minus it is exact as well, so the tests at the
// tolerance compare equal values without rounding.
constexpr float kOnSurfTestTol = 0.015625f;  // exactly representable

TEST_F(RegnNodeOnSurfaceTest, StrictFirstTestAndOnlyTheFirstSurface) {
  const int plane = regntest::storeSurface(regntest::planeBlob(0, 4, 0, 4));
  const int beside = regntest::storeSurface(regntest::planeBlob(10, 14, 0, 4));
  ASSERT_NE(plane, 0);
  ASSERT_EQ(regntest::makeNodesAt(1, {1, 1, kOnSurfTestTol,      // at the tolerance: rejected
                                      1, 1, kOnSurfTestTol / 2,  // accepted
                                      5, 1, 0,                   // 1 beyond the edge: searched only
                                      12, 1, 0}),                // on the second surface only
            0);
  // With a search distance of 2, nodes 1 to 3 are near the first surface and count as searched.
  // Node 4 at x = 12 is 8 beyond its edge at x = 4, and the second surface, on which it lies, is
  // not consulted.
  const Result r = onSurfaces(kOnSurfTestTol, 2.0f, {plane, beside}, {1, 2, 3, 4});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.ids, std::vector<int>{2});
  EXPECT_EQ(r.searched, 3);
  // The deviation comes from the accepted node 2; the rejected node 1 would have given twice as
  // much.
  EXPECT_EQ(r.deviation, kOnSurfTestTol / 2);
}

TEST_F(RegnNodeOnSurfaceTest, SampledBoxScreensFromHundredNodesOn) {
  const int plane = regntest::storeSurface(regntest::planeBlob(0, 4, 0, 4));
  // Node 1 lies 0.5 above the plane, outside its sampled box; nodes 2..100
  // lie on the plane.
  std::vector<double> xyz = {1, 1, 0.5};
  // Spreads the nodes along y = 2 from x = 0 to 3.92, inside the 0 to 4 square.
  for (int i = 0; i < 99; ++i) xyz.insert(xyz.end(), {0.04 * i, 2.0, 0.0});
  ASSERT_EQ(regntest::makeNodesAt(1, xyz), 0);
  // With 99 nodes there is no box, so node 1 is searched, being 0.5 away with a search distance of
  // 1, and then rejected: 99 searched, 98 accepted. With 100 nodes the box removes it beforehand:
  // 99 searched, 99 accepted.
  struct Case {
    int nodes, searched, accepted;
  } cases[] = {{99, 99, 98}, {100, 99, 99}};
  for (const Case& c : cases) {
    std::vector<int> ids(c.nodes);
    for (int i = 0; i < c.nodes; ++i) ids[i] = i + 1;
    const Result r = onSurfaces(kOnSurfTestTol, 1.0f, {plane}, ids);
    EXPECT_EQ(r.status, 0) << c.nodes;
    EXPECT_EQ(r.searched, c.searched) << c.nodes;
    EXPECT_EQ(static_cast<int>(r.ids.size()), c.accepted) << c.nodes;
  }
}

TEST_F(RegnNodeOnSurfaceTest, TrimmedSurfaceTestsTheBoundaryPointInclusively) {
  const int trimmed = regntest::storeSurface(regntest::trimmedPlaneBlob(0.25f, 0.75f));
  ASSERT_NE(trimmed, 0);
  ASSERT_EQ(regntest::makeNodesAt(1, {0.5, 0.5, 0,                    // inside
                                      0.25 - kOnSurfTestTol, 0.5, 0,  // boundary exactly at the tolerance
                                      0.1, 0.5, 0,                    // far outside the loop
                                      0.75, 0.6, 0}),                 // on the loop
            0);
  const Result r = onSurfaces(kOnSurfTestTol, 1.0f, {trimmed}, {1, 2, 3, 4});
  EXPECT_EQ(r.status, 0);
  // Node 2 is exactly one tolerance from the loop edge at 0.25 and is accepted, whereas the
  // untrimmed surface rejects a node at that distance. Node 3 is 0.15 away, so it is searched but
  // refused.
  EXPECT_EQ(r.ids, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(r.searched, 4);
  // The accepted nodes deviate by 0, one tolerance and 0, and the largest is reported.
  EXPECT_EQ(r.deviation, kOnSurfTestTol);
}

TEST_F(RegnNodeOnSurfaceTest, UnreadableSurfacesAndBadArguments) {
  const int plane = regntest::storeSurface(regntest::planeBlob(0, 4, 0, 4));
  ASSERT_EQ(regntest::makeNodesAt(1, {1, 1, 0}), 0);
  // The first case fails although its second surface is valid, and the last returns nothing
  // although node 1 lies on the plane: one missing node voids the whole result.
  struct Case {
    const char* what;
    float tolerance;
    std::vector<int> surfaces, nodes;
    int status;
  } cases[] = {
      {"missing surface", kOnSurfTestTol, {4711, plane}, {1}, 1000707},
      {"no surface", kOnSurfTestTol, {}, {1}, 1111},
      {"no node", kOnSurfTestTol, {plane}, {}, 3333},
      {"zero tolerance", 0.0f, {plane}, {1}, 4444},
      {"missing node", kOnSurfTestTol, {plane}, {1, 99}, 48000004},
  };
  for (const Case& c : cases) {
    const Result r = onSurfaces(c.tolerance, 1.0f, c.surfaces, c.nodes);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_TRUE(r.ids.empty()) << c.what;
    EXPECT_EQ(r.searched, 0) << c.what;
  }
}

TEST(RegnPointOnSurfaceCheckTest, UntrimmedSquareAndTrimmedLoops) {
  const std::vector<int32_t> plane = regntest::planeBlob(0, 1, 0, 1);
  const std::vector<int32_t> trimmed = regntest::trimmedPlaneBlob(0.25f, 0.75f);
  struct Case {
    const std::vector<int32_t>* blob;
    double u, v;
    // The result is 0 inside, 1 on the boundary and -1 outside. The boundary has a width: on the
    // unit square u = 1.0001 still counts as on it, while 1.0002 is outside.
    int result;
  } cases[] = {
      {&plane, 0.5, 0.5, 0},      {&plane, 0.00005, 0.5, 1}, {&plane, 1.0001, 0.5, 1}, {&plane, 1.0002, 0.5, -1},
      {&plane, 0.5, -0.0002, -1}, {&trimmed, 0.3, 0.3, 0},   {&trimmed, 0.25, 0.5, 1}, {&trimmed, 0.1, 0.5, -1},
  };
  for (const Case& c : cases) {
    // Starts at 7, which is none of the three results, so an unwritten output fails.
    int result = 7;
    RegnPointOnSurfaceCheck(c.blob->data(), c.u, c.v, 0, &result);
    EXPECT_EQ(result, c.result) << c.u << "," << c.v;
  }
}

TEST_F(RegnNodeOnSurfaceTest, PointsOnATrimmedSurfaceWithTheirNearestPoints) {
  const int trimmed = regntest::storeSurface(regntest::trimmedPlaneBlob(0.25f, 0.75f));
  // Three coordinates per point. The first and third lie 0.001 above and below the plane, the
  // second is 0.15 outside the loop, and the fourth is exactly one tolerance outside it.
  const float points[] = {0.3f, 0.3f, 0.001f, 0.1f, 0.5f, 0.0f, 0.6f, 0.6f, -0.001f, 0.25f - kOnSurfTestTol,
                          0.4f, 0.0f};
  float nearest[12] = {};
  int flags[4] = {7, 7, 7, 7};
  ASSERT_EQ(RegnPointOnSurfaceEntry(kOnSurfTestTol, trimmed, 4, points, nearest, flags), 0);
  EXPECT_EQ(std::vector<int>(flags, flags + 4), (std::vector<int>{1, 0, 1, 1}));
  // The nearest point is given for the refused second point too: (0.1, 0.5) goes to (0.25, 0.5) on
  // the loop.
  const float expect[] = {0.3f, 0.3f, 0.0f, 0.25f, 0.5f, 0.0f, 0.6f, 0.6f, 0.0f, 0.25f, 0.4f, 0.0f};
  for (int k = 0; k < 12; ++k) EXPECT_NEAR(nearest[k], expect[k], 1e-6f) << k;
  struct Case {
    const char* what;
    float tolerance;
    int surface, count, status;
  } cases[] = {
      {"missing surface", kOnSurfTestTol, 4711, 1, 1000716},
      {"no point", kOnSurfTestTol, trimmed, 0, 3333},
      {"zero tolerance", 0.0f, trimmed, 1, 4444},
  };
  for (const Case& c : cases) {
    int flag[1] = {7};
    EXPECT_EQ(RegnPointOnSurface(c.tolerance, c.surface, c.count, points, nearest, flag), c.status) << c.what;
  }
}

}  // namespace
