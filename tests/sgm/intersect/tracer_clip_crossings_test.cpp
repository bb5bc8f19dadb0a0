// A branch cut to two trimmed faces whose boundaries it crosses a little
// apart within one long step: the piece inside both starts where it
// enters the second face.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ixfixtures.h"
#include "sgm/intersect/clip.h"
#include "sgm/intersect/tracer.h"
#include "sgm/intersect/tracestate.h"

namespace {

TEST(ClipBranchToTrimmedFaces, CrossingsOfBothFacesCloseTogetherInOneStepEachCount) {
  // The floor kept for y in [0.4, 3.6]; the wall (y = 4u) kept for u from
  // 0.1 + gap, the gap above the boundary tolerance of the trimming
  // (5e-5) and below a ten-thousandth of the step. The branch: x = 2, z = 0
  // from y = 0 to y = 4 in one step.
  for (float gap : {6e-5f, 8e-5f, 2e-4f, 0.01f}) {
    SCOPED_TRACE("gap " + std::to_string(gap));
    const std::vector<int32_t> floor =
        ixtest::trimmed(ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4), {{0.1f, 0.9f, 0.1f, 0.9f}});
    const std::vector<int32_t> wall = ixtest::trimmed(ixtest::wallPlane(), {{0.1f + gap, 0.9f, 0.05f, 0.95f}});
    const float tol = 0.005f;
    int prep = 1;
    SgmTraceReleaseGeneralData();
    TRACE_PREPARE_SURFACES(floor.data(), wall.data(), &tol, &prep);
    ASSERT_EQ(prep, 0);
    int count = 2;
    const int total = count, room = count + TRACE_CLIP_MAX_INSERTS;
    std::vector<float> points(static_cast<size_t>(3 * room), 0.0f), tangents(points.size(), 0.0f);
    std::vector<int> flags(static_cast<size_t>(room), 1);
    points[0] = 2, points[1] = 0, points[3] = 2, points[4] = 4;
    tangents[1] = tangents[4] = 1;
    int n = 0, pieces[20];
    CLIP_BRANCH_TO_TRIMMED_FACES(floor.data(), wall.data(), &count, &total, points.data(), flags.data(),
                                 tangents.data(), &n, pieces);
    SgmTraceReleaseGeneralData();
    ASSERT_EQ(n, 1);
    const double a = points[static_cast<size_t>(3 * (pieces[0] - 1) + 1)];
    const double b = points[static_cast<size_t>(3 * (pieces[1] - 1) + 1)];
    // Within the merge's resolution, a ten-thousandth of the step.
    EXPECT_NEAR(std::min(a, b), 4.0 * (0.1 + gap), 4e-4);
    EXPECT_NEAR(std::max(a, b), 3.6, 1e-5);
  }
}

}  // namespace
