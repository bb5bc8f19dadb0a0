// Equal-arc division against closed forms (lines, arcs, a chain of lines)
// and against Open CASCADE's division of the same cubic Bezier curve into
// pieces of equal length: every piece is as long as the total over n, and
// the pieces meet at the division points.
#include "sgm/toolkit/sgmequalarc.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GCPnts_UniformAbscissa.hxx>
#include <Geom_BezierCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/eval/geocurve.h"
#include "sgm/toolkit/sgmarclength.h"
#include "tests/sgm/toolkit/toolkitcurves.h"

namespace sgmequalarc_test {
namespace {

using tktest::kPi;

struct Division {
  int status = -1;
  std::vector<int> positions;
  std::vector<int32_t> output;
  // Piece k (0-based) as its own blob.
  std::vector<int32_t> piece(int k) const {
    return std::vector<int32_t>(output.begin() + positions[k] - 1, output.begin() + positions[k + 1] - 1);
  }
};

Division divide(const std::vector<std::vector<int32_t>>& curves, int n, float t, bool entryA = true,
                int capacity = 200000) {
  std::vector<int32_t> input;
  for (const auto& c : curves) input.insert(input.end(), c.begin(), c.end());
  Division d;
  const int nc = static_cast<int>(curves.size());
  d.positions.assign(std::max(nc, n) + 1, -7);
  d.output.assign(capacity + 16, -7);
  (entryA ? CURVE_EQUAL_ARC_POINTS_A : CURVE_EQUAL_ARC_POINTS_B)(&nc, input.data(), &n, &capacity, &t,
                                                                 d.positions.data(), d.output.data(), &d.status);
  return d;
}

double lengthOf(std::vector<int32_t> blob) { return SgmCurveLengthFromBlob(blob.data()); }

void pointAt(const std::vector<int32_t>& blob, float t, double* p) {
  float r[3];
  int st = -1;
  const int order = 0;
  SGM_CURVE_EVALUATE(blob.data(), &t, &order, r, &st);
  ASSERT_EQ(st, 0);
  for (int c = 0; c < 3; ++c) p[c] = r[c];
}

// Each piece's length equals total / n within rel; piece k starts at
// marks[k] and ends at marks[k + 1] within tol.
void expectEqualPieces(const Division& d, int n, double total, double rel,
                       const std::vector<std::vector<double>>& marks, double tol, const char* what) {
  ASSERT_EQ(d.status, 0) << what;
  ASSERT_EQ(d.positions[0], 1) << what;
  for (int k = 0; k < n; ++k) {
    const std::vector<int32_t> p = d.piece(k);
    ASSERT_EQ(p[0], 101) << what;
    ASSERT_EQ(p[1], d.positions[k + 1] - d.positions[k]) << what;
    EXPECT_NEAR(lengthOf(p), total / n, rel * total) << what << " piece " << k;
    if (marks.empty()) continue;
    double a[3], b[3];
    pointAt(p, 0.0f, a);
    pointAt(p, 1.0f, b);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(a[c], marks[k][c], tol) << what << " start of piece " << k;
      EXPECT_NEAR(b[c], marks[k + 1][c], tol) << what << " end of piece " << k;
    }
  }
}

TEST(CurveEqualArcPoints, LinesAndArcs) {
  // A line of length 10 in four pieces: ends at the quarter points.
  const std::vector<int32_t> line = tktest::line(0, 0, 0, 6, 8, 0);
  std::vector<std::vector<double>> quarters;
  for (int k = 0; k <= 4; ++k) quarters.push_back({1.5 * k, 2.0 * k, 0});
  expectEqualPieces(divide({line}, 4, 0.005f), 4, 10.0, 1e-4, quarters, 1e-3, "line");
  // An arc of radius 3 over 250 degrees in five pieces of 50 degrees.
  const double a0 = 0.2, sweep = 250.0 * kPi / 180.0;
  const std::vector<int32_t> arc = tktest::arc(3, a0, a0 + sweep);
  std::vector<std::vector<double>> marks;
  for (int k = 0; k <= 5; ++k) {
    const double a = a0 + sweep * k / 5;
    marks.push_back({3 * std::cos(a), 3 * std::sin(a), 0});
  }
  expectEqualPieces(divide({arc}, 5, 0.001f), 5, 3 * sweep, 1e-3, marks, 5e-3, "arc");
  expectEqualPieces(divide({arc}, 5, 0.01f, false), 5, 3 * sweep, 1e-3, marks, 5e-3, "arc, second entry");
  // One piece spans the whole curve.
  const Division one = divide({arc}, 1, 0.001f);
  ASSERT_EQ(one.status, 0);
  EXPECT_EQ(one.positions[1], 1 + one.output[1]);
  expectEqualPieces(one, 1, 3 * sweep, 1e-3, {marks.front(), marks.back()}, 5e-3, "one piece");
}

TEST(CurveEqualArcPoints, BezierAgainstOpenCascade) {
  const double P[4][3] = {{0, 0, 0}, {2, 5, 1}, {6, -3, 2}, {9, 2, -1}};
  const std::vector<int32_t> curve = tktest::bezier(P);
  TColgp_Array1OfPnt poles(1, 4);
  for (int i = 0; i < 4; ++i) poles(i + 1) = gp_Pnt(P[i][0], P[i][1], P[i][2]);
  GeomAdaptor_Curve adaptor(new Geom_BezierCurve(poles));
  const double total = GCPnts_AbscissaPoint::Length(adaptor);
  for (int n : {3, 7}) {
    GCPnts_UniformAbscissa division(adaptor, n + 1, 1e-9);
    ASSERT_TRUE(division.IsDone());
    ASSERT_EQ(division.NbPoints(), n + 1);
    std::vector<std::vector<double>> marks;
    for (int i = 1; i <= n + 1; ++i) {
      const gp_Pnt q = adaptor.Value(division.Parameter(i));
      marks.push_back({q.X(), q.Y(), q.Z()});
    }
    expectEqualPieces(divide({curve}, n, 0.001f), n, total, 2e-3, marks, 2e-2, "bezier");
  }
}

TEST(CurveEqualArcPoints, ChainOfCurvesTakenAsOne) {
  // A quarter circle of radius 2 about (4, 2) from (6, 2) down to (4, 0),
  // given first, and the line on from (4, 0) back to the origin: a smooth
  // chain of length pi + 4 in three pieces.
  const std::vector<int32_t> a = tktest::arc(2, 0, -kPi / 2, 4, 2), b = tktest::line(4, 0, 0, 0, 0, 0);
  const double total = kPi + 4;
  const Division d = divide({a, b}, 3, 0.001f);
  ASSERT_EQ(d.status, 0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(lengthOf(d.piece(k)), total / 3, 2e-3 * total) << k;
  // The division points at arc length total/3 and 2 total/3 from (6, 2).
  const auto at = [&](double s, double* q) {
    if (s <= kPi) {
      q[0] = 4 + 2 * std::cos(-s / 2), q[1] = 2 + 2 * std::sin(-s / 2);
    } else {
      q[0] = 4 - (s - kPi), q[1] = 0;
    }
  };
  double first[3], last[3], m1[2], m2[2];
  pointAt(d.piece(0), 0.0f, first);
  pointAt(d.piece(2), 1.0f, last);
  const bool fromArc = std::hypot(first[0] - 6, first[1] - 2) < 0.01;
  EXPECT_TRUE(fromArc || std::hypot(first[0], first[1]) < 0.01);
  at(fromArc ? total / 3 : 2 * total / 3, m1);
  at(fromArc ? 2 * total / 3 : total / 3, m2);
  double e0[3], e1[3];
  pointAt(d.piece(0), 1.0f, e0);
  pointAt(d.piece(1), 1.0f, e1);
  EXPECT_NEAR(e0[0], m1[0], 1e-2);
  EXPECT_NEAR(e0[1], m1[1], 1e-2);
  EXPECT_NEAR(e1[0], m2[0], 1e-2);
  EXPECT_NEAR(e1[1], m2[1], 1e-2);
  EXPECT_NEAR(std::hypot(last[0] - (fromArc ? 0 : 6), last[1] - (fromArc ? 0 : 2)), 0.0, 1e-2);
}

TEST(CurveEqualArcPoints, RefusalsAndCapacity) {
  const std::vector<int32_t> line = tktest::line(0, 0, 0, 1, 0, 0);
  for (int n : {0, -2}) {
    const Division d = divide({line}, n, 0.005f);
    EXPECT_EQ(d.status, 1) << n;
    EXPECT_EQ(d.output[0], -7) << "nothing written";
  }
  // Room for one piece only: the second is not written.
  const Division full = divide({line}, 2, 0.005f);
  ASSERT_EQ(full.status, 0);
  const int first = full.positions[1] - 1;
  const Division small = divide({line}, 2, 0.005f, true, first + 3);
  EXPECT_EQ(small.status, 4);
  EXPECT_EQ(small.positions[1], full.positions[1]);
  EXPECT_EQ(small.output[first], -7) << "nothing past the first piece";
  const Division none = divide({line}, 2, 0.005f, true, first - 1);
  EXPECT_EQ(none.status, 4);
  EXPECT_EQ(none.output[0], -7) << "a piece that does not fit is not written";
  // Two curves that do not meet cannot be chained.
  const std::vector<int32_t> apart = tktest::line(5, 5, 5, 6, 5, 5);
  EXPECT_EQ(divide({line, apart}, 2, 0.005f).status, 3);
}

}  // namespace
}  // namespace sgmequalarc_test
