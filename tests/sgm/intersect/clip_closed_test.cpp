// Branches cut to faces of closed surfaces: a cylinder wall (its seam turned
// anywhere, its trimming box a period off the base's square or not, a part
// of a turn or a whole one) with a hole, which lies across the base's seam
// where the box holds it, crossed by arcs round the axis inside the box.
// The pieces kept against the closed form: a point of the arc lies on the
// face when its turn, taken whole periods into the box, lies inside the box
// and outside the hole; pieces end on the hole's sides. Seeded over several
// seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "geom/build/trimsurface.h"
#include "ixfixtures.h"
#include "sgm/intersect/clip.h"
#include "sgm/intersect/tracer.h"
#include "sgm/intersect/tracestate.h"
#include "sgm/sgmsurface.h"

namespace clipclosed_test {
namespace {

// Rows of the placement whose x axis is turned by angle about z.
std::vector<double> turnedRows(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0};
}

struct Rect {
  double u0, u1, v0, v1;
};

// The face over [b0, b0 + w] x [0, 1] of base with the holes, loops in the
// base's parameters.
std::vector<int32_t> face(const std::vector<int32_t>& base, double b0, double w, const std::vector<Rect>& holes) {
  std::vector<float> segs;
  auto rect = [&segs](const Rect& r) {
    const float u0 = static_cast<float>(r.u0), u1 = static_cast<float>(r.u1);
    const float v0 = static_cast<float>(r.v0), v1 = static_cast<float>(r.v1);
    ixtest::trimLine(segs, u0, v0, u1, v0), ixtest::trimLine(segs, u1, v0, u1, v1);
    ixtest::trimLine(segs, u1, v1, u0, v1), ixtest::trimLine(segs, u0, v1, u0, v0);
  };
  rect({b0, b0 + w, 0, 1});
  for (const Rect& h : holes) rect(h);
  const int n = 1 + static_cast<int>(holes.size());
  std::vector<int> m(static_cast<size_t>(n), 4), c(static_cast<size_t>(n), 4), e(static_cast<size_t>(4 * n), 1);
  int size = 0;
  SGM_TRIMMED_SURFACE_SIZE(base.data(), &n, m.data(), c.data(), e.data(), &size);
  std::vector<int32_t> blob(static_cast<size_t>(size) + 4, 0);
  const float u0 = static_cast<float>(b0), u1 = static_cast<float>(b0 + w), v0 = 0, v1 = 1;
  const int origin = 0, flag = 0;
  std::vector<int> flags(static_cast<size_t>(n), 0);
  SGM_BUILD_TRIMMED_SURFACE(base.data(), &n, m.data(), c.data(), e.data(), segs.data(), &u0, &u1, &v0, &v1, &origin,
                            &flag, nullptr, flags.data(), blob.data());
  blob.resize(static_cast<size_t>(blob[1]));
  return blob;
}

// Whether turn t (of the base's u) at v lies on the face: taken whole
// periods into [b0, b0 + w], outside the holes (their u a period on as the
// box is).
bool onFace(double t, double v, double b0, double w, const std::vector<Rect>& holes) {
  t += std::floor(b0 - t) + 1.0;
  if (t >= b0 + 1.0) t -= 1.0;
  if (t < b0 || t > b0 + w) return false;
  for (const Rect& h : holes) {
    double s = t + std::floor(h.u0 - t) + 1.0;
    if (s >= h.u0 + 1.0) s -= 1.0;
    if (s > h.u0 && s < h.u1 && v > h.v0 && v < h.v1) return false;
  }
  return true;
}

// A surface of revolution about z whose base u is the turn from its
// placement's x axis, the arc round the axis at v, and the point and
// tangent at turn t.
struct Revolved {
  std::vector<int32_t> base;
  double turn;
  std::function<void(double, double, float*, float*)> at;  // (t, v) -> point, tangent
};

// Cuts the arc from turn t0 to t1 (n points) to the face and checks the
// pieces against the closed form.
void clipAndCheck(const Revolved& s, double b0, double w, const std::vector<Rect>& holes, double v, double t0,
                  double t1) {
  const std::vector<int32_t> f = face(s.base, b0, w, holes);
  constexpr int kPoints = 160;
  std::vector<float> points(3 * (kPoints + TRACE_CLIP_MAX_INSERTS), 0.0f), tangents(points.size(), 0.0f);
  std::vector<double> turns(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    turns[static_cast<size_t>(i)] = t0 + (t1 - t0) * i / (kPoints - 1);
    s.at(turns[static_cast<size_t>(i)], v, &points[static_cast<size_t>(3 * i)], &tangents[static_cast<size_t>(3 * i)]);
  }
  // The other surface: a plane across the arc (only its collapsed edges
  // are read).
  const std::vector<int32_t> other = ixtest::surface(SGM_SURFACE_FORM_PLANE, -10, 10, -10, 10);
  int count = kPoints, n = 0;
  const int total = kPoints, projection = 1, which = 2;
  std::vector<int> pieces(2 * (kPoints + TRACE_CLIP_MAX_INSERTS));
  CLIP_BRANCH_TO_TRIMMED_FACE(other.data(), f.data(), &count, &total, points.data(), tangents.data(), &projection, &n,
                              pieces.data(), &which);
  SgmTraceReleaseGeneralData();
  ASSERT_GE(count, kPoints);
  // The turn of each point after the clip (inserted points among them),
  // from its position.
  std::vector<double> turnAt(static_cast<size_t>(count) + 1, t0);
  for (int i = 1; i <= count; ++i) {
    const float* p = &points[static_cast<size_t>(3 * (i - 1))];
    const double t = (std::atan2(p[1], p[0]) - s.turn) / (2 * M_PI);
    const double near = i == 1 ? t0 : turnAt[static_cast<size_t>(i - 1)];
    turnAt[static_cast<size_t>(i)] = t + std::round(near - t);
  }
  auto turnOf = [&](int i) { return turnAt[static_cast<size_t>(i)]; };
  // Points in pieces lie on the face (or on its boundary); points of the
  // arc clear of the boundary lie in a piece exactly when they lie on it.
  std::vector<bool> kept(static_cast<size_t>(count) + 1, false);
  for (int k = 0; k < n; ++k) {
    ASSERT_LE(pieces[static_cast<size_t>(2 * k)], pieces[static_cast<size_t>(2 * k + 1)]);
    for (int i = pieces[static_cast<size_t>(2 * k)]; i <= pieces[static_cast<size_t>(2 * k + 1)]; ++i)
      kept[static_cast<size_t>(i)] = true;
  }
  constexpr double kClear = 2e-4;
  for (int i = 1; i <= count; ++i) {
    const double t = turnOf(i);
    const bool clearIn = onFace(t - kClear, v, b0, w, holes) && onFace(t + kClear, v, b0, w, holes);
    const bool clearOut =
        !onFace(t - kClear, v, b0, w, holes) && !onFace(t + kClear, v, b0, w, holes) && !onFace(t, v, b0, w, holes);
    if (clearIn) {
      EXPECT_TRUE(kept[static_cast<size_t>(i)]) << "point " << i << " at turn " << t << " left out";
    }
    if (clearOut) {
      EXPECT_FALSE(kept[static_cast<size_t>(i)]) << "point " << i << " at turn " << t << " kept";
    }
  }
  // Each piece ends where the arc meets the face's boundary, or at the
  // arc's own ends.
  for (int k = 0; k < n; ++k)
    for (int e = 0; e < 2; ++e) {
      const int i = pieces[static_cast<size_t>(2 * k + e)];
      const double t = turnOf(i);
      if (std::fabs(t - t0) < 1e-5 || std::fabs(t - t1) < 1e-5) continue;
      const bool boundary = onFace(t - 1e-4, v, b0, w, holes) != onFace(t + 1e-4, v, b0, w, holes);
      EXPECT_TRUE(boundary) << "piece " << k << " ends at turn " << t << " inside";
    }
}

Revolved cylinder(double turn) {
  constexpr double kR = 3.0, kH = 4.0;
  const std::vector<double> m = turnedRows(turn);
  std::vector<int32_t> base = ixtest::surface(SGM_SURFACE_FORM_CYLINDER, 0, 2 * M_PI, 0, kH, {kR}, m.data());
  base[22] = 1;
  Revolved r{base, turn, {}};
  r.at = [turn](double t, double v, float* p, float* d) {
    const double a = turn + 2 * M_PI * t;
    p[0] = static_cast<float>(kR * std::cos(a)), p[1] = static_cast<float>(kR * std::sin(a));
    p[2] = static_cast<float>(kH * v);
    d[0] = static_cast<float>(-std::sin(a)), d[1] = static_cast<float>(std::cos(a)), d[2] = 0.0f;
  };
  return r;
}

TEST(ClipBranchToClosedFace, ArcsThroughAHoleOfAWallWhoseBoxLiesOffTheSquare) {
  for (unsigned seed : {4u, 19u, 33u}) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const Revolved s = cylinder(2 * M_PI * unit(gen));
    for (double w : {0.6, 1.0}) {
      SCOPED_TRACE(w);
      const double f0 = unit(gen);
      const double b0 = 0.1 + 0.8 * f0 + std::floor(3.0 * unit(gen)) - 1.0;
      // The hole: across the base's seam where the box holds it, else
      // inside the box.
      const double seam = std::ceil(b0);
      double h0 = seam - 0.05;
      if (h0 < b0 + 0.05 || seam + 0.05 > b0 + w - 0.05) h0 = b0 + 0.3 * w;
      const std::vector<Rect> holes = {{h0, h0 + 0.1, 0.3, 0.7}};
      // Arcs inside the box, through the hole and past it.
      clipAndCheck(s, b0, w, holes, 0.5, b0 + 0.02, b0 + w - 0.02);
      clipAndCheck(s, b0, w, holes, 0.4 + 0.2 * unit(gen), std::max(b0 + 0.01, h0 - 0.2),
                   std::min(b0 + w - 0.01, h0 + 0.3));
    }
  }
}

}  // namespace
}  // namespace clipclosed_test
