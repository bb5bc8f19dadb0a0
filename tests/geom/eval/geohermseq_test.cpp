#include "geom/eval/geohermseq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct HermSeqRun {
  std::vector<double> tangents;
  std::vector<double> given;
};

HermSeqRun hermSeqTangents(const std::vector<double>& pts, std::vector<double> given, const std::vector<int>& flags) {
  const int n = static_cast<int>(flags.size());
  given.resize(pts.size(), 0.0);
  std::vector<double> tangents(pts.size(), 7.0), work(7 * pts.size() / 3 + 7);
  PointSequenceTangentsDbl(pts.data(), given.data(), tangents.data(), flags.data(), n, work.data());
  return {tangents, given};
}

}  // namespace

TEST(SgmHermSeq, ShortAndCollinearSequencesFollowTheChord) {
  // Two points, no tangents: both are the unit chord.
  HermSeqRun r = hermSeqTangents({1, 1, 1, 4, 5, 1}, {}, {0, 0});
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(r.tangents[3 * i], 0.6, 1e-12);
    EXPECT_NEAR(r.tangents[3 * i + 1], 0.8, 1e-12);
    EXPECT_NEAR(r.tangents[3 * i + 2], 0.0, 1e-12);
  }
  // Three and five collinear, equally spaced points.
  for (int n : {3, 5}) {
    std::vector<double> pts;
    for (int i = 0; i < n; ++i) pts.insert(pts.end(), {2.0 * i, -1.0 * i, 2.0 * i});
    r = hermSeqTangents(pts, {}, std::vector<int>(static_cast<std::size_t>(n), 0));
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(r.tangents[3 * i], 2.0 / 3, 1e-9) << n << " " << i;
      EXPECT_NEAR(r.tangents[3 * i + 1], -1.0 / 3, 1e-9);
      EXPECT_NEAR(r.tangents[3 * i + 2], 2.0 / 3, 1e-9);
    }
  }
  // One point or more than 401: nothing written.
  for (int n : {1, 402}) {
    std::vector<double> pts(3 * static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < pts.size(); ++i) pts[i] = static_cast<double>(i);
    r = hermSeqTangents(pts, {}, std::vector<int>(static_cast<std::size_t>(n), 0));
    for (double t : r.tangents) EXPECT_EQ(t, 7.0);
  }
}

TEST(SgmHermSeq, CircleTangentsFromOneGivenTangent) {
  // Two points on the unit circle, the tangent at the first given (not unit).
  HermSeqRun r = hermSeqTangents({1, 0, 0, 0, 1, 0}, {0, 3, 0}, {1, 0});
  EXPECT_NEAR(r.given[1], 1.0, 1e-12);
  EXPECT_NEAR(r.tangents[3], -1.0, 1e-12);
  EXPECT_NEAR(r.tangents[4], 0.0, 1e-12);
  // Seven points over a half circle: the tangents converge to the circle's.
  std::vector<double> pts;
  const int n = 7;
  const double pi = std::acos(-1.0);
  for (int i = 0; i < n; ++i) pts.insert(pts.end(), {std::cos(pi * i / (n - 1)), std::sin(pi * i / (n - 1)), 0.0});
  std::vector<int> flags(n, 0);
  flags[0] = 1;
  r = hermSeqTangents(pts, {0, 1, 0}, flags);
  for (int i = 0; i < n; ++i) {
    const double a = pi * i / (n - 1);
    EXPECT_NEAR(r.tangents[3 * i], -std::sin(a), 2e-3) << i;
    EXPECT_NEAR(r.tangents[3 * i + 1], std::cos(a), 2e-3) << i;
    EXPECT_NEAR(r.tangents[3 * i + 2], 0.0, 1e-12);
  }
}

TEST(SgmHermSeq, TangentInAPrescribedPlane) {
  // A bent sequence in z = 0; the middle point's plane normal is z, so its
  // tangent is the normal of the bend's plane crossed with z: in the plane.
  const std::vector<double> pts = {0, 0, 0, 1, 0.5, 0, 2, 0, 0, 3, 0.5, 0};
  HermSeqRun r = hermSeqTangents(pts, {0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0}, {0, 2, 0, 0});
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(r.tangents[3 * i + 2], 0.0, 1e-12) << i;
    EXPECT_NEAR(std::hypot(r.tangents[3 * i], r.tangents[3 * i + 1]), 1.0, 1e-9) << i;
  }
  // A plane normal along the sequence: the tangent lies across it.
  r = hermSeqTangents({0, 0, 0, 1, 0, 0, 2, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 0, 0}, {0, 2, 0});
  EXPECT_NEAR(r.tangents[3], 0.0, 1e-9);
}

TEST(SgmHermSeq, HermiteSegmentTangentLengths) {
  const double a[3] = {0, 0, 0}, b[3] = {2, 0, 0};
  double m[12];
  // Straight: tangent lengths equal to the chord.
  double d1[3] = {5, 0, 0}, d2[3] = {1, 0, 0};
  HermiteSegmentFromEndsDbl(a, d1, b, d2, m);
  EXPECT_EQ(d1[0], 1.0);
  const double straight[12] = {0, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(m[i], straight[i], 1e-12) << i;
  // A quarter turn: d1 along y, d2 along x; a = 1 for the start, 0 for the
  // end.
  double e1[3] = {0, 1, 0}, e2[3] = {1, 0, 0};
  HermiteSegmentFromEndsDbl(a, e1, b, e2, m);
  EXPECT_NEAR(m[4 + 2], 2.0, 1e-12);  // start tangent: 2L / (1 + 1) along y
  EXPECT_NEAR(m[3], 4.0, 1e-12);      // end tangent: 2L (1 - 0) along x
  // Coincident ends: zero tangents.
  double f1[3] = {1, 0, 0}, f2[3] = {1, 0, 0};
  HermiteSegmentFromEndsDbl(a, f1, a, f2, m);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(m[4 * k + 2], 0.0);
    EXPECT_EQ(m[4 * k + 3], 0.0);
  }
}
