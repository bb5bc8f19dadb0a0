// Traced branches cut to trimmed faces, against the stretches worked by
// hand: a floor face with a square hole crossed by an upright plane, and
// the same with the upright plane trimmed too.
#include "sgm/intersect/clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <cmath>
#include <vector>

#include "ixfixtures.h"
#include "sgm/intersect/tracer.h"
#include "sgm/intersect/tracestate.h"

namespace {

using ixtest::surface;

using ixtest::floorFace;
using ixtest::trimmed;
using ixtest::wallPlane;

struct Branch {
  int count = 0;
  std::vector<float> points, tangents;
  std::vector<int> flags;
};

// The first traced branch of the two surfaces as points and tangents with
// room behind them.
Branch traceBranch(const std::vector<int32_t>& s1, const std::vector<int32_t>& s2) {
  const int maxPoints = 400, maxBranches = 50, mode = 2, width = 6;
  const float tol = 0.005f;
  std::vector<int> counts(maxBranches);
  std::vector<float> records(2 * maxPoints * width);
  int branches = 0, points = 0, tangential = 0, status = 0;
  SgmTraceReleaseGeneralData();
  TRACE_SURFACE_INTERSECTION(s1.data(), s2.data(), &tol, &maxPoints, &maxBranches, &mode, &width, &branches,
                             counts.data(), &points, records.data(), &tangential, &status);
  Branch b;
  EXPECT_EQ(status, 0);
  EXPECT_EQ(branches, 1);
  if (branches < 1) return b;
  b.count = counts[0];
  b.points.assign(static_cast<size_t>(3 * (b.count + TRACE_CLIP_MAX_INSERTS)), 0.0f);
  b.tangents = b.points;
  b.flags.assign(static_cast<size_t>(b.count + TRACE_CLIP_MAX_INSERTS), 1);
  for (int i = 0; i < b.count; ++i)
    for (int c = 0; c < 3; ++c)
      b.points[static_cast<size_t>(3 * i + c)] = records[static_cast<size_t>(6 * i + c)],
                                           b.tangents[static_cast<size_t>(3 * i + c)] =
                                               records[static_cast<size_t>(6 * i + 3 + c)];
  return b;
}

// The y ranges of the pieces, lower end first, sorted.
std::vector<std::array<double, 2>> pieceRanges(const Branch& b, int n, const int* pieces) {
  std::vector<std::array<double, 2>> r;
  for (int k = 0; k < n; ++k) {
    const double a = b.points[static_cast<size_t>(3 * (pieces[2 * k] - 1) + 1)];
    const double e = b.points[static_cast<size_t>(3 * (pieces[2 * k + 1] - 1) + 1)];
    r.push_back({std::min(a, e), std::max(a, e)});
  }
  std::sort(r.begin(), r.end());
  return r;
}

TEST(ClipBranchToTrimmedFace, FloorWithAHoleKeepsTwoStretches) {
  const std::vector<int32_t> face = floorFace(), wall = wallPlane();
  Branch b = traceBranch(wall, face);
  ASSERT_GT(b.count, 10);
  const int before = b.count, total = b.count, projection = 1, which = 2;
  int n = 0, pieces[20];
  CLIP_BRANCH_TO_TRIMMED_FACE(wall.data(), face.data(), &b.count, &total, b.points.data(), b.tangents.data(),
                              &projection, &n, pieces, &which);
  SgmTraceReleaseGeneralData();
  ASSERT_EQ(n, 2);
  // The crossings fall on traced points or are inserted.
  EXPECT_GE(b.count, before);
  EXPECT_LE(b.count, before + 4);
  const auto r = pieceRanges(b, n, pieces);
  const double want[2][2] = {{0.4, 1.6}, {2.4, 3.6}};
  for (int k = 0; k < 2; ++k)
    for (int e = 0; e < 2; ++e) EXPECT_NEAR(r[static_cast<size_t>(k)][static_cast<size_t>(e)], want[k][e], 1e-4);
  // Every point of a piece lies in the kept stretches, on both surfaces.
  for (int k = 0; k < n; ++k)
    for (int i = pieces[2 * k]; i <= pieces[2 * k + 1]; ++i) {
      const float* p = &b.points[static_cast<size_t>(3 * (i - 1))];
      EXPECT_TRUE((p[1] >= 0.4 - 1e-4 && p[1] <= 1.6 + 1e-4) || (p[1] >= 2.4 - 1e-4 && p[1] <= 3.6 + 1e-4)) << p[1];
      EXPECT_NEAR(p[0], 2.0, 1e-4);
      EXPECT_NEAR(p[2], 0.0, 1e-5);
    }
}

TEST(ClipBranchToTrimmedFace, CrossingsBetweenTracedPointsAreInserted) {
  // The hole [1.64, 2.36] in y: its sides fall between traced points.
  const std::vector<int32_t> face =
      trimmed(surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4), {{0.1f, 0.9f, 0.1f, 0.9f}, {0.41f, 0.59f, 0.41f, 0.59f}});
  const std::vector<int32_t> wall = wallPlane();
  Branch b = traceBranch(wall, face);
  const int before = b.count, total = b.count, projection = 1, which = 2;
  int n = 0, pieces[20];
  CLIP_BRANCH_TO_TRIMMED_FACE(wall.data(), face.data(), &b.count, &total, b.points.data(), b.tangents.data(),
                              &projection, &n, pieces, &which);
  SgmTraceReleaseGeneralData();
  ASSERT_EQ(n, 2);
  EXPECT_GT(b.count, before);
  const auto r = pieceRanges(b, n, pieces);
  EXPECT_NEAR(r[0][1], 1.64, 1e-4);
  EXPECT_NEAR(r[1][0], 2.36, 1e-4);
  // An inserted point's tangent runs along the branch.
  for (int i : {pieces[0], pieces[1], pieces[2], pieces[3]}) {
    const float* t = &b.tangents[static_cast<size_t>(3 * (i - 1))];
    EXPECT_NEAR(std::fabs(t[1]), 1.0, 1e-4);
  }
}

TEST(ClipBranchToTrimmedFace, PointsJustPastTheBoundaryMoveOntoIt) {
  // The line x = 2 on the floor, points every 0.2 in y; the hole [1.795,
  // 2.205] in y leaves the point at 1.8 within 0.005 (twice the tolerance
  // is 0.01) past its near side, and the wall x = 2 passes through that
  // side's point: where the branch leaves, the point at 1.8 moves onto the
  // side. Where it enters again the boundary point nearest to the point at
  // 2.4 is 0.195 away, so the crossing is inserted.
  struct Restore {
    TraceState saved = SgmTraceState();
    ~Restore() { SgmTraceState() = saved; }
  } restore;
  SgmTraceState() = TraceState{};
  const std::vector<int32_t> face = trimmed(surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4),
                                            {{0.1f, 0.9f, 0.1f, 0.9f}, {0.44875f, 0.55125f, 0.44875f, 0.55125f}});
  const std::vector<int32_t> wall = wallPlane();
  Branch b;
  b.count = 21;
  b.points.assign(static_cast<size_t>(3 * (b.count + TRACE_CLIP_MAX_INSERTS)), 0.0f);
  b.tangents = b.points;
  for (int i = 0; i < b.count; ++i) {
    b.points[static_cast<size_t>(3 * i)] = 2.0f, b.points[static_cast<size_t>(3 * i + 1)] = 0.2f * i;
    b.tangents[static_cast<size_t>(3 * i + 1)] = 1.0f;
  }
  const int total = b.count, projection = 1, which = 2;
  int n = 0, pieces[20];
  CLIP_BRANCH_TO_TRIMMED_FACE(wall.data(), face.data(), &b.count, &total, b.points.data(), b.tangents.data(),
                              &projection, &n, pieces, &which);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(b.count, 22) << "one moved, one inserted";
  const auto r = pieceRanges(b, n, pieces);
  EXPECT_NEAR(r[0][1], 1.795, 1e-4);
  EXPECT_NEAR(r[1][0], 2.205, 1e-4);
  EXPECT_NEAR(b.points[3 * 9 + 1], 1.795f, 1e-4) << "the point at 1.8";
  // Away from the wall the boundary points do not lie on it: a wall at
  // x = 2.1 beside the same line moves nothing.
  const double m[12] = {0, 0, 1, 2.1, 1, 0, 0, 0, 0, 1, 0, 0};
  const std::vector<int32_t> away = surface(SGM_SURFACE_FORM_PLANE, 0, 4, -1, 1, {}, m);
  for (int i = 0; i < 21; ++i) b.points[static_cast<size_t>(3 * i + 1)] = 0.2f * i;
  b.count = 21;
  CLIP_BRANCH_TO_TRIMMED_FACE(away.data(), face.data(), &b.count, &total, b.points.data(), b.tangents.data(),
                              &projection, &n, pieces, &which);
  EXPECT_EQ(b.count, 23) << "the crossings are inserted instead";
  EXPECT_NEAR(b.points[3 * 9 + 1], 1.795f, 1e-4) << "the inserted crossing";
  EXPECT_NEAR(b.points[3 * 10 + 1], 1.8f, 1e-6) << "the point at 1.8 stays";
}

TEST(ClipBranchToTrimmedFace, BranchOutsideTheFaceHasNoPiece) {
  // The wall at x = 0.2 misses the kept part [0.4, 3.6] of the floor.
  const double m[12] = {0, 0, 1, 0.2, 1, 0, 0, 0, 0, 1, 0, 0};
  const std::vector<int32_t> face = floorFace(), wall = surface(SGM_SURFACE_FORM_PLANE, 0, 4, -1, 1, {}, m);
  Branch b = traceBranch(wall, face);
  ASSERT_GT(b.count, 2);
  const int total = b.count, projection = 1, which = 2;
  int n = -1, pieces[20];
  CLIP_BRANCH_TO_TRIMMED_FACE(wall.data(), face.data(), &b.count, &total, b.points.data(), b.tangents.data(),
                              &projection, &n, pieces, &which);
  SgmTraceReleaseGeneralData();
  EXPECT_EQ(n, 0);
}

TEST(ClipBranchToTrimmedFaces, BothFacesCutTheBranchWithZeroTangentEnds) {
  // The wall kept for y in [0.8, 1.2] (its u in [0.2, 0.3]): the branch
  // inside both faces runs from y = 0.8 to y = 1.2, both ends inserted.
  const std::vector<int32_t> floor = floorFace();
  const std::vector<int32_t> wall = trimmed(wallPlane(), {{0.2f, 0.3f, 0.05f, 0.95f}});
  Branch b = traceBranch(floor, wall);
  ASSERT_GT(b.count, 10);
  const int total = b.count;
  int n = 0, pieces[20];
  CLIP_BRANCH_TO_TRIMMED_FACES(floor.data(), wall.data(), &b.count, &total, b.points.data(), b.flags.data(),
                               b.tangents.data(), &n, pieces);
  SgmTraceReleaseGeneralData();
  ASSERT_EQ(n, 1);
  const auto r = pieceRanges(b, n, pieces);
  EXPECT_NEAR(r[0][0], 0.8, 1e-4);
  EXPECT_NEAR(r[0][1], 1.2, 1e-4);
  for (int i : {pieces[0], pieces[1]}) {
    EXPECT_EQ(b.flags[static_cast<size_t>(i - 1)], 0);
    EXPECT_EQ(b.tangents[static_cast<size_t>(3 * (i - 1))], 0.0f);
  }
  for (int i = pieces[0] + 1; i < pieces[1]; ++i) EXPECT_EQ(b.flags[static_cast<size_t>(i - 1)], 1);
}

TEST(BranchAlongFaceBoundary, PointsFollowingALoopFormOnePieceUntilTheyLeave) {
  // The floor's outer loop runs along x = 0.4 for y in [0.4, 3.6].
  const std::vector<int32_t> floor = floorFace();
  struct Case {
    int alongPoints, awayPoints, wantAlong, wantPieces;
  };
  for (const Case& c : {Case{20, 10, 20, 1}, Case{5, 25, 1, 1}}) {
    std::vector<float> pts;
    for (int i = 0; i < c.alongPoints; ++i) pts.insert(pts.end(), {0.4f, 0.4f + 0.08f * i, 0.0f});
    const float yEnd = 0.4f + 0.08f * (c.alongPoints - 1);
    for (int i = 1; i <= c.awayPoints; ++i) pts.insert(pts.end(), {0.4f + 0.1f + 0.05f * i, yEnd, 0.0f});
    const std::vector<float> before = pts;
    const int n = static_cast<int>(pts.size() / 3), loop = 1, state = 0;
    int along = -1, np = 0, pieces[20];
    BRANCH_ALONG_FACE_BOUNDARY(floor.data(), &n, pts.data(), &loop, &state, &along, &np, pieces);
    EXPECT_EQ(along, c.wantAlong) << c.alongPoints;
    ASSERT_EQ(np, c.wantPieces);
    EXPECT_EQ(pieces[0], 1);
    if (c.wantAlong > 1) {
      EXPECT_EQ(pieces[1], c.alongPoints);
    } else {
      EXPECT_EQ(pts, before);  // too few points along the loop: every move undone
    }
  }
}

TEST(TrimCrossingsOnUvSegment, CrossingsOfTheHoleAndTheOuterLoop) {
  const std::vector<int32_t> face = floorFace();
  struct Case {
    float u0, v0, u1, v1;
    std::vector<float> want;
  };
  for (const Case& c : {Case{0.5f, 0.0f, 0.5f, 1.0f, {0.1f, 0.4f, 0.6f, 0.9f}}, Case{0.2f, 0.2f, 0.3f, 0.3f, {}},
                        Case{0.0f, 0.5f, 0.5f, 0.5f, {0.2f, 0.8f}}}) {
    int n = -1;
    float f[64];
    TRIM_CROSSINGS_ON_UV_SEGMENT(&c.u0, &c.v0, &c.u1, &c.v1, face.data(), &n, f);
    ASSERT_EQ(n, static_cast<int>(c.want.size()));
    for (int k = 0; k < n; ++k) EXPECT_NEAR(f[k], c.want[static_cast<size_t>(k)], 1e-5);
  }
}

}  // namespace

TEST(ClipSingleSurfaceBranch, BoundaryPointsCloseToTheBranchReplaceItsPoints) {
  // The plane over [0, 4]^2 kept on [0.1, 0.9]^2 of its unit parameters (a
  // unit parameter is 4 model units); branches along v = 0.5 given by their
  // parameters. The geometry tolerance is 0.005: a boundary point within
  // 0.01 of the point that changes side replaces the nearer point of the
  // step, a farther one leaves the crossing to be inserted.
  const std::vector<int32_t> face = trimmed(surface(SGM_SURFACE_FORM_PLANE, 0, 4, 0, 4), {{0.1f, 0.9f, 0.1f, 0.9f}});
  SgmTraceState() = TraceState{};
  struct Case {
    const char* what;
    std::vector<float> u;  // parameters along the branch
    int count;             // points after the clip
    std::vector<int> pieces;
    int moved;     // 0-based point now on the boundary (-1: none)
    float movedU;  // its u
  };
  const Case cases[] = {
      // Leaving: 0.9012 is 0.0048 beyond the boundary, 0.899 is 0.004
      // before it; the nearer, 0.899, moves onto it and ends the piece.
      {"leaves near a point", {0.5f, 0.7f, 0.899f, 0.9012f}, 4, {1, 3}, 2, 0.9f},
      // Entering: 0.0995 is 0.002 outside, 0.1022 0.0088 inside.
      {"enters near a point", {0.0995f, 0.1022f, 0.3f, 0.5f}, 4, {1, 4}, 0, 0.1f},
      // Leaving far from both points: the crossing is inserted.
      {"leaves between points", {0.5f, 0.8f, 0.95f}, 4, {1, 3}, 2, 0.9f},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.u.size());
    std::vector<float> points(3 * (n + TRACE_CLIP_MAX_INSERTS), 0.0f), tangents(points.size(), 0.0f);
    for (int i = 0; i < n; ++i) {
      points[3 * i] = c.u[i], points[3 * i + 1] = 0.5f;
      tangents[3 * i] = 1.0f;
    }
    int count = n, total = n, projection = 0, pieceCount = 0;
    std::vector<int> pieces(2 * (n + TRACE_CLIP_MAX_INSERTS));
    CLIP_SINGLE_SURFACE_BRANCH(face.data(), &count, &total, points.data(), tangents.data(), &projection, &pieceCount,
                               pieces.data());
    EXPECT_EQ(count, c.count) << c.what;
    ASSERT_EQ(pieceCount, static_cast<int>(c.pieces.size()) / 2) << c.what;
    EXPECT_EQ(std::vector<int>(pieces.begin(), pieces.begin() + 2 * pieceCount), c.pieces) << c.what;
    EXPECT_NEAR(points[3 * c.moved], c.movedU, 1e-6) << c.what;
    EXPECT_NEAR(points[3 * c.moved + 1], 0.5f, 1e-6) << c.what;
  }
}
