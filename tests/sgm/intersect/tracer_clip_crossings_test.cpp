// A branch cut to two trimmed faces whose boundaries it crosses a little
// apart within one long step: the piece inside both starts where it
// enters the second face.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ixfixtures.h"
#include "sgm/intersect/clip.h"
#include "sgm/intersect/tracer.h"
#include "sgm/intersect/tracestate.h"

namespace {

// Clips the branch x = 2, z = 0 from y = 0 to y = 4, one step, to both
// faces at tolerance 0.005: its points (with room for the inserted
// crossings), the piece count and the pieces' first and last points.
void clipStraightBranch(const std::vector<int32_t>& floor, const std::vector<int32_t>& wall, std::vector<float>* points,
                        int* n, int* pieces) {
  const float tol = 0.005f;
  int prep = 1;
  SgmTraceReleaseGeneralData();
  TRACE_PREPARE_SURFACES(floor.data(), wall.data(), &tol, &prep);
  ASSERT_EQ(prep, 0);
  int count = 2;
  const int total = count, room = count + TRACE_CLIP_MAX_INSERTS;
  points->assign(static_cast<size_t>(3 * room), 0.0f);
  std::vector<float> tangents(points->size(), 0.0f);
  std::vector<int> flags(static_cast<size_t>(room), 1);
  (*points)[0] = 2, (*points)[1] = 0, (*points)[3] = 2, (*points)[4] = 4;
  tangents[1] = tangents[4] = 1;
  *n = 0;
  CLIP_BRANCH_TO_TRIMMED_FACES(floor.data(), wall.data(), &count, &total, points->data(), flags.data(), tangents.data(),
                               n, pieces);
  SgmTraceReleaseGeneralData();
}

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
    std::vector<float> points;
    int n = 0, pieces[20];
    ASSERT_NO_FATAL_FAILURE(clipStraightBranch(floor, wall, &points, &n, pieces));
    ASSERT_EQ(n, 1);
    const double a = points[static_cast<size_t>(3 * (pieces[0] - 1) + 1)];
    const double b = points[static_cast<size_t>(3 * (pieces[1] - 1) + 1)];
    // Within the merge's resolution, a ten-thousandth of the step.
    EXPECT_NEAR(std::min(a, b), 4.0 * (0.1 + gap), 4e-4);
    EXPECT_NEAR(std::max(a, b), 3.6, 1e-5);
  }
}

}  // namespace

namespace {

// A step of a branch over a face whose trimming keeps (or cuts out) a strip
// narrower than a ten-thousandth of the step: the floor z = 0 over
// [0, 4]^2 keeping [0.4, 3.6]^2, less two holes that leave a bar of width
// 4w in y between them, or less one hole 4w wide. The branch x = 2, z = 0
// runs from y = 0 to y = 4 in one step; its pieces are the stretches the
// trimming keeps, worked by hand, the strip's among them.
struct Sliver {
  float w;
  bool bar;
};

std::vector<int32_t> sliverFloor(const Sliver& s) {
  const std::vector<int32_t> base = ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4);
  if (s.bar)
    return ixtest::trimmed(base, {{0.1f, 0.9f, 0.1f, 0.9f}, {0.4f, 0.6f, 0.3f, 0.5f}, {0.4f, 0.6f, 0.5f + s.w, 0.7f}});
  return ixtest::trimmed(base, {{0.1f, 0.9f, 0.1f, 0.9f}, {0.4f, 0.6f, 0.5f, 0.5f + s.w}});
}

std::vector<std::array<double, 2>> sliverWanted(const Sliver& s) {
  const double top = 4.0 * static_cast<double>(0.5f + s.w);
  if (s.bar) return {{0.4, 1.2}, {2.0, top}, {2.8, 3.6}};
  return {{0.4, 2.0}, {top, 3.6}};
}

std::vector<std::array<double, 2>> yRanges(const std::vector<float>& points, int n, const int* pieces) {
  std::vector<std::array<double, 2>> r;
  for (int k = 0; k < n; ++k) {
    const double a = points[static_cast<size_t>(3 * (pieces[2 * k] - 1) + 1)];
    const double e = points[static_cast<size_t>(3 * (pieces[2 * k + 1] - 1) + 1)];
    r.push_back({std::min(a, e), std::max(a, e)});
  }
  std::sort(r.begin(), r.end());
  return r;
}

const Sliver kSlivers[] = {{6e-5f, true},  {8e-5f, true},  {2e-4f, true},  {0.01f, true},
                           {6e-5f, false}, {8e-5f, false}, {2e-4f, false}, {0.01f, false}};

TEST(ClipBranchToTrimmedFace, StripsNarrowerThanATenThousandthOfAStepKeepTheirStretches) {
  for (const Sliver& s : kSlivers) {
    SCOPED_TRACE(std::string(s.bar ? "bar " : "hole ") + std::to_string(s.w));
    const std::vector<int32_t> face = sliverFloor(s), wall = ixtest::wallPlane();
    const float tol = 0.005f;
    int prep = 1;
    SgmTraceReleaseGeneralData();
    TRACE_PREPARE_SURFACES(wall.data(), face.data(), &tol, &prep);
    ASSERT_EQ(prep, 0);
    int count = 2;
    const int total = count, room = count + TRACE_CLIP_MAX_INSERTS, projection = 1, which = 2;
    std::vector<float> points(static_cast<size_t>(3 * room), 0.0f), tangents(points.size(), 0.0f);
    points[0] = 2, points[1] = 0, points[3] = 2, points[4] = 4;
    tangents[1] = tangents[4] = 1;
    int n = 0, pieces[20];
    CLIP_BRANCH_TO_TRIMMED_FACE(wall.data(), face.data(), &count, &total, points.data(), tangents.data(), &projection,
                                &n, pieces, &which);
    SgmTraceReleaseGeneralData();
    const auto want = sliverWanted(s);
    EXPECT_EQ(n, static_cast<int>(want.size()));
    if (n != static_cast<int>(want.size())) continue;
    const auto got = yRanges(points, n, pieces);
    for (size_t k = 0; k < want.size(); ++k)
      for (int e = 0; e < 2; ++e) EXPECT_NEAR(got[k][static_cast<size_t>(e)], want[k][static_cast<size_t>(e)], 2e-5);
  }
}

TEST(ClipBranchToTrimmedFaces, StripsNarrowerThanATenThousandthOfAStepKeepTheirStretches) {
  for (const Sliver& s : kSlivers) {
    SCOPED_TRACE(std::string(s.bar ? "bar " : "hole ") + std::to_string(s.w));
    const std::vector<int32_t> floor = sliverFloor(s);
    const std::vector<int32_t> wall = ixtest::trimmed(ixtest::wallPlane(), {{0.01f, 0.99f, 0.05f, 0.95f}});
    std::vector<float> points;
    int n = 0, pieces[20];
    ASSERT_NO_FATAL_FAILURE(clipStraightBranch(floor, wall, &points, &n, pieces));
    const auto want = sliverWanted(s);
    EXPECT_EQ(n, static_cast<int>(want.size()));
    if (n != static_cast<int>(want.size())) continue;
    const auto got = yRanges(points, n, pieces);
    for (size_t k = 0; k < want.size(); ++k)
      for (int e = 0; e < 2; ++e) EXPECT_NEAR(got[k][static_cast<size_t>(e)], want[k][static_cast<size_t>(e)], 2e-5);
  }
}

}  // namespace

namespace {

// The floor z = 0 over [0, 4]^2 kept on [0.1, 0.9]^2 of its unit
// parameters but for its side u = 0.9, which bulges in as the cubic
// u = 0.9 - 2.4 t (1 - t), v = 0.1 + 0.8 t: the line u = 0.5 crosses it at
// t = 1/2 -+ sqrt(1/12), where v = 0.1 + 0.8 t.
std::vector<int32_t> bulgingFloor() {
  std::vector<float> segs;
  ixtest::trimLine(segs, 0.1f, 0.1f, 0.9f, 0.1f);
  segs.insert(segs.end(), {0.9f, 0.9f, -2.4f, 2.4f, 0.1f, 0.9f, 0.8f, 0.8f, 0, 0, 0, 0});
  ixtest::trimLine(segs, 0.9f, 0.9f, 0.1f, 0.9f);
  ixtest::trimLine(segs, 0.1f, 0.9f, 0.1f, 0.1f);
  const std::vector<int32_t> base = ixtest::surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4);
  const int n = 1, origin = 0, flag = 0;
  std::vector<int> m{4}, c{1}, e{4}, flags{0};
  int size = 0;
  SGM_TRIMMED_SURFACE_SIZE(base.data(), &n, m.data(), c.data(), e.data(), &size);
  std::vector<int32_t> blob(static_cast<size_t>(size) + 4, 0);
  const float box[4] = {0, 1, 0, 1};
  SGM_BUILD_TRIMMED_SURFACE(base.data(), &n, m.data(), c.data(), e.data(), segs.data(), &box[0], &box[1], &box[2],
                            &box[3], &origin, &flag, nullptr, flags.data(), blob.data());
  blob.resize(static_cast<size_t>(blob[1]));
  return blob;
}

TEST(ClipBranchToTrimmedFace, ACurvedSideCrossedTwiceInOneStepGivesBothCrossings) {
  const double root = std::sqrt(1.0 / 12.0);
  const double in = 0.1 + 0.8 * (0.5 - root), out = 0.1 + 0.8 * (0.5 + root);
  const std::vector<int32_t> face = bulgingFloor();
  const float u0 = 0.5f, v0 = 0.0f, u1 = 0.5f, v1 = 1.0f;
  int nf = -1;
  float fractions[64];
  TRIM_CROSSINGS_ON_UV_SEGMENT(&u0, &v0, &u1, &v1, face.data(), &nf, fractions);
  ASSERT_EQ(nf, 4);
  const double want[4] = {0.1, in, out, 0.9};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(fractions[k], want[k], 1e-5) << k;
  // The branch x = 2, z = 0 from y = 0 to y = 4 in one step keeps the
  // stretches below and above the bulge.
  const std::vector<int32_t> wall = ixtest::wallPlane();
  const float tol = 0.005f;
  int prep = 1;
  SgmTraceReleaseGeneralData();
  TRACE_PREPARE_SURFACES(wall.data(), face.data(), &tol, &prep);
  ASSERT_EQ(prep, 0);
  int count = 2;
  const int total = count, room = count + TRACE_CLIP_MAX_INSERTS, projection = 1, which = 2;
  std::vector<float> points(static_cast<size_t>(3 * room), 0.0f), tangents(points.size(), 0.0f);
  points[0] = 2, points[1] = 0, points[3] = 2, points[4] = 4;
  tangents[1] = tangents[4] = 1;
  int n = 0, pieces[20];
  CLIP_BRANCH_TO_TRIMMED_FACE(wall.data(), face.data(), &count, &total, points.data(), tangents.data(), &projection, &n,
                              pieces, &which);
  SgmTraceReleaseGeneralData();
  ASSERT_EQ(n, 2);
  const auto got = yRanges(points, n, pieces);
  const double stretches[2][2] = {{0.4, 4.0 * in}, {4.0 * out, 3.6}};
  for (int k = 0; k < 2; ++k)
    for (int e = 0; e < 2; ++e) EXPECT_NEAR(got[static_cast<size_t>(k)][static_cast<size_t>(e)], stretches[k][e], 1e-4);
}

}  // namespace
