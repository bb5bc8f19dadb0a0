// Piercing a sub-surface of a composite trim surface with its projection
// line: a plane (u, v) -> (u, v, 0) against lines worked by hand, the edge
// statuses, the parameter history, the vertical-surface warning with its
// rate limit, and the marker legend.
#include "sgm/sgmcomptrimpierce.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmrandgeom.h"
#include "tests/sgm/trimclassfixtures.h"

namespace sgmcomptrimpierce_test {
namespace {

std::vector<int32_t> unitPlane() {
  const trimclass::Surface s = trimclass::trimmedPlane({});
  return std::vector<int32_t>(s.blob.begin() + 26 + s.blob[28], s.blob.end());
}

struct Pierce {
  double out[21] = {}, point[4] = {-1, -1, -1, -1};
  double history[8] = {};
  int status = -9;
};

Pierce pierce(const std::vector<int32_t>& plane, const double* line, int useHistory = 0,
              const double* history = nullptr, int order = 1) {
  Pierce p;
  if (history) std::copy(history, history + 8, p.history);
  CompTrimSfPierceSubSrf(useHistory, line, plane.data(), order, p.history, p.out, p.point, &p.status);
  return p;
}

TEST(CompTrimSfPierce, LinesThroughAPlane) {
  const std::vector<int32_t> plane = unitPlane();
  // Perpendicular through (0.3, 0.7): converged, on the plane.
  const double down[6] = {0.3, 0.7, 5, 0, 0, -1};
  const Pierce a = pierce(plane, down);
  EXPECT_EQ(a.status, 0);
  EXPECT_NEAR(a.history[2], 0.3, 1e-5);
  EXPECT_NEAR(a.history[3], 0.7, 1e-5);
  EXPECT_NEAR(a.point[0], 0.3, 1e-5);
  EXPECT_EQ(a.point[3], 0.0);
  // The unit normal, (0, 0, 1) up to its sign.
  EXPECT_NEAR(std::fabs(a.out[5]), 1.0, 1e-12);
  // Slanted along (1, 0, -2) through (0.6, 0.2, 0): the same foot.
  const double slant[6] = {0.6 - 1, 0.2, 2, 1, 0, -2};
  const Pierce b = pierce(plane, slant, 0, nullptr, 2);
  EXPECT_EQ(b.status, 0);
  EXPECT_NEAR(b.history[2], 0.6, 1e-5);
  EXPECT_NEAR(b.history[3], 0.2, 1e-5);
  // Beyond the edge u = 1: stopped there, out's point on the line in the
  // tangent plane, the surface point at the edge and their distance.
  const double beyond[6] = {1.4, 0.5, 1, 0, 0, -1};
  const Pierce c = pierce(plane, beyond);
  EXPECT_EQ(c.status, -1);
  EXPECT_NEAR(c.history[2], 1.0, 1e-12);
  EXPECT_NEAR(c.out[0], 1.4, 1e-9);
  EXPECT_NEAR(c.out[2], 0.0, 1e-9);
  EXPECT_NEAR(c.point[0], 1.0, 1e-9);
  EXPECT_NEAR(c.point[3], 0.4, 1e-9);
  // Beyond both edges.
  const double corner[6] = {-0.2, 1.3, 1, 0, 0, -1};
  EXPECT_EQ(pierce(plane, corner).status, -3);
  // Inside the plane everywhere: no piercing.
  const double inside[6] = {0, 0.5, 0, 1, 0, 0};
  EXPECT_EQ(pierce(plane, inside).status, 3);
}

TEST(CompTrimSfPierce, TheHistoryPredictsTheNextStart) {
  const std::vector<int32_t> plane = unitPlane();
  const double line[6] = {0.95, 0.5, 1, 0, 0, -1};
  // Results 0.9 then 0.5 before this one at 0.95: 0.9 + 3 (0.95 - 0.5) is
  // stored as 1.
  const double history[8] = {0.5, 0.5, 0.5, 0.5, 0.9, 0.5, 0, 0};
  const Pierce p = pierce(plane, line, 1, history);
  EXPECT_EQ(p.status, 0);
  EXPECT_NEAR(p.history[2], 0.95, 1e-5);
  EXPECT_EQ(p.history[4], 0.5);
  EXPECT_EQ(p.history[6], 0.9);
  EXPECT_EQ(p.history[0], 1.0);
  EXPECT_NEAR(p.history[1], 0.5, 1e-5);
  // A prediction far outside is not used; without the history every pair
  // becomes the result.
  const double wild[8] = {1.3, 0.5, 0, 0, 0, 0, 0, 0};
  const Pierce q = pierce(plane, line, 1, wild);
  EXPECT_EQ(q.status, 0);
  const Pierce r = pierce(plane, line, 0, wild);
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(r.history[2 * k], 0.95, 1e-5);
    EXPECT_NEAR(r.history[2 * k + 1], 0.5, 1e-5);
  }
}

double gSeconds = 0.0;
double fakeSeconds() { return gSeconds; }

// The warnings written (message 38000199 as the catalogue words it).
int countWarnings(const std::string& text) {
  int n = 0;
  for (size_t at = text.find("could not be projected"); at != std::string::npos;
       at = text.find("could not be projected", at + 1))
    ++n;
  return n;
}

class CompTrimSfWarning : public geomtest::GeomSession {
 protected:
  void TearDown() override {
    CompTrimSfSetClock(nullptr);
    GeomSession::TearDown();
  }
};

TEST_F(CompTrimSfWarning, NearlyParallelLinesAreWarnedAboutOnceAMinute) {
  const std::vector<int32_t> plane = unitPlane();
  CompTrimSfSetClock(fakeSeconds);
  // A line 0.05 degrees off the plane.
  const double a = 0.05 * 3.14159265358979323846 / 180;
  const double line[6] = {0.5 - std::cos(a), 0.5, std::sin(a), std::cos(a), 0, -std::sin(a)};
  const auto warnings = [&]() {
    testing::internal::CaptureStdout();
    pierce(plane, line);
    pierce(plane, line);
    return countWarnings(testing::internal::GetCapturedStdout());
  };
  // Well past a minute after any warning this process has written.
  gSeconds += 1000.0;
  EXPECT_EQ(warnings(), 1);
  gSeconds += 30.0;
  EXPECT_EQ(warnings(), 0);
  gSeconds += 61.0;
  EXPECT_EQ(warnings(), 1);
  // A steep line is not warned about.
  gSeconds += 100.0;
  const double steep[6] = {0.5, 0.5, 1, 0, 0, -1};
  testing::internal::CaptureStdout();
  pierce(plane, steep);
  EXPECT_EQ(countWarnings(testing::internal::GetCapturedStdout()), 0);
}

TEST_F(CompTrimSfWarning, MarkerLegendOfTheDefaultStyles) {
  const double p[3] = {1, 2, 3};
  EXPECT_EQ(CompTrimSfMrkDrw(7, p, 0), 1);
  EXPECT_STREQ(CompTrimSfLegend(),
               "The MAGENTA CIRCLE(S) show where a surface is vertical and the BLUE FILLED CIRCLE(S) show where the "
               "gap tolerance has been exceeded and/or there is a missing surface.");
  EXPECT_EQ(CompTrimSfMrkDrw(2, p, 1), 0);
  EXPECT_EQ(CompTrimSfMrkDrw(0, p, 0), 0);
}

// Vertical lines through seeded wide B-spline sheets (narrow spans, C0
// knot lines, weights to 20), each through a point of the sheet inside a
// random span or its narrowest one: the pierce answers a point of the
// sheet within the Newton tolerance of the line. Before, a start that did
// not settle went to a 9 x 9 grid blind to the spans, and the steps from it
// stopped on a parameter step of 1e-5, far across a narrow span.
TEST(CompTrimSfPierce, LinesThroughWideSheetsMeetTheSheet) {
  int lines = 0;
  for (unsigned seed : {17u, 2718u, 31415u}) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 8; ++i) {
      const sgmrand::Surface s =
          sgmrand::wideSurface(g, 2 + i % 4, 2 + (i + 1) % 4, 3 + 7 * (i % 5), 3 + 5 * (i % 4), i % 2 == 1, 0);
      // The narrowest u span.
      double lo = 0.0, hi = 1.0;
      for (int k = 1; k < s.occ->NbUKnots(); ++k) {
        const double a = s.occ->UKnot(k), b = s.occ->UKnot(k + 1);
        if (b > a && b - a < hi - lo) lo = a, hi = b;
      }
      for (int j = 0; j < 10; ++j) {
        const double u0 = j % 2 == 0 ? lo + (0.2 + 0.6 * unit(g)) * (hi - lo) : 0.05 + 0.9 * unit(g);
        const double v0 = 0.05 + 0.9 * unit(g);
        const gp_Pnt at = s.occ->Value(u0, v0);
        const double line[6] = {at.X(), at.Y(), at.Z() + 3.0, 0.0, 0.0, -1.0};
        const Pierce p = pierce(s.blob, line);
        EXPECT_LE(p.status, 0) << seed << " " << s.name << " line " << j << " u0 " << u0 << " v0 " << v0;
        if (p.status > 0) continue;
        // A crossing inside the sheet: the surface point, on the line.
        if (p.status == 0) {
          EXPECT_LT(std::hypot(p.out[0] - at.X(), p.out[1] - at.Y()), 2e-4)
              << seed << " " << s.name << " line " << j << " u0 " << u0 << " v0 " << v0;
        } else {
          EXPECT_LT(p.point[3], 2e-4) << seed << " " << s.name << " line " << j;
        }
        ++lines;
      }
    }
  }
  EXPECT_EQ(lines, 240);
}

}  // namespace
}  // namespace sgmcomptrimpierce_test
