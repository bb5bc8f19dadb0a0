// The geometry-numerics value shims give what the routine behind each gives
// on the same input, and the forms worked by hand.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "bindings/kernel/kernelref.h"
#include "geom/eval/numerics/cubicforms.h"
#include "geom/eval/geopowerform.h"
#include "geom/eval/numerics/patches.h"
#include "geom/build/pwcgroupfit.h"

namespace kernelnumreftest {

using Outcome = std::vector<float>;

Outcome with(int status, std::initializer_list<std::vector<float>> outs) {
  Outcome o{static_cast<float>(status)};
  for (const auto& v : outs) o.insert(o.end(), v.begin(), v.end());
  return o;
}

std::vector<float> asFloats(const int* v, int n) { return std::vector<float>(v, v + n); }

// Hermite (p0, p1, t0, t1) of t^3 and of 1 + 2t - t^2.
const float kHermite[8] = {0, 1, 0, 3, 1, 2, 2, 0};
// Bezier nets of the same two cubics.
const float kBezier[8] = {0, 0, 0, 1, 1, 5.0f / 3, 2, 2};
// Samples at 0, 1/3, 2/3, 1 of t^3 and of 1 + 2t - t^2.
const float kSamples[8] = {0, 1.0f / 27, 8.0f / 27, 1, 1, 14.0f / 9, 17.0f / 9, 2};
// Power records of x = t^3, y = 2 t^3 - t^2 + 3 t + 4, z = 5.
const float kPower[12] = {1, 0, 0, 0, 2, -1, 3, 4, 0, 0, 0, 5};

// A grid of f(u, v) = u + 2 u v at 0, 1/3, 2/3, 1, u fastest.
std::vector<float> bilinearGrid() {
  std::vector<float> g(16);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      const float u = i / 3.0f, v = j / 3.0f;
      g[static_cast<size_t>(i + 4 * j)] = u + 2 * u * v;
    }
  return g;
}

// Two straight segments as three Hermite records each: (0,0,0)-(1,0,0) and
// (1,0,0)-(2,1,0).
std::vector<float> twoSegments() { return {0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 1, 1, 0, 1, 1, 1, 0, 0, 0, 0}; }

// Points on the line (s, 2s, 0), s = 0 .. 6.
std::vector<float> linePoints() {
  std::vector<float> p;
  for (int i = 0; i < 7; ++i) p.insert(p.end(), {static_cast<float>(i), 2.0f * i, 0.0f});
  return p;
}

struct Row {
  const char* name;
  std::function<Outcome()> forwarder;
  std::function<Outcome()> routine;
  // The outcome worked by hand (status first); empty when the row only
  // compares with the routine.
  Outcome hand;
};

const Row kRows[] = {
    {"HermiteToBezier",
     [] {
       std::vector<float> b(8);
       const int st = HermiteToBezier(kHermite, b.data(), 2);
       return with(st, {b});
     },
     [] {
       std::vector<float> b(8);
       const int n = 2;
       HERMITE_TO_BEZIER(kHermite, b.data(), &n);
       return with(0, {b});
     },
     with(0, {std::vector<float>(kBezier, kBezier + 8)})},
    {"BezierToHermite",
     [] {
       std::vector<float> h(8);
       const int st = BezierToHermite(kBezier, h.data(), 2);
       return with(st, {h});
     },
     [] {
       std::vector<float> h(8);
       const int n = 2;
       BEZIER_TO_HERMITE(kBezier, h.data(), &n);
       return with(0, {h});
     },
     with(0, {std::vector<float>(kHermite, kHermite + 8)})},
    {"CubicFromFourPoints",
     [] {
       std::vector<float> p(8);
       const int st = CubicFromFourPoints(kSamples, p.data(), 2);
       return with(st, {p});
     },
     [] {
       std::vector<float> p(8);
       const int n = 2;
       CUBIC_FROM_FOUR_POINTS(kSamples, p.data(), &n);
       return with(0, {p});
     },
     with(0, {{1, 0, 0, 0, 0, -1, 2, 1}})},
    {"CubicSegEval",
     [] {
       std::vector<float> r(3);
       const int st = CubicSegEval(kPower, 2.0f, 3, r.data());
       return with(st, {r});
     },
     [] {
       std::vector<float> r(3);
       const int n = 3;
       const float t = 2.0f;
       CUBIC_SEG_EVAL(kPower, &t, &n, r.data());
       return with(0, {r});
     },
     with(0, {{8, 22, 5}})},
    {"BicubicPointsToHermite",
     [] {
       std::vector<float> h(16);
       const int st = BicubicPointsToHermite(bilinearGrid().data(), h.data(), 1);
       return with(st, {h});
     },
     [] {
       std::vector<float> h(16);
       const int n = 1;
       BICUBIC_POINTS_TO_HERMITE(bilinearGrid().data(), h.data(), &n);
       return with(0, {h});
     },
     // Rows over u (f(0), f(1), fu(0), fu(1)), columns over v (at 0, at 1,
     // d/dv at 0, d/dv at 1): f = u + 2uv, fu = 1 + 2v, fv = 2u, fuv = 2.
     with(0, {{0, 1, 1, 1, 0, 3, 3, 3, 0, 2, 2, 2, 0, 2, 2, 2}})},
    {"PwcTransformSegments",
     [] {
       std::vector<float> m(16);
       for (int k = 0; k < 16; ++k) m[static_cast<size_t>(k)] = static_cast<float>(k);
       const int st = PwcTransformSegments(m.data(), 1);
       return with(st, {m});
     },
     [] {
       std::vector<float> m(16);
       for (int k = 0; k < 16; ++k) m[static_cast<size_t>(k)] = static_cast<float>(k);
       const int n = 1;
       PWC_TRANSFORM_SEGMENTS(m.data(), &n);
       return with(0, {m});
     },
     with(0, {{0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}})},
    {"PwcCurveReorder on a chain in order",
     [] {
       std::vector<float> s = twoSegments();
       int ids[2] = {1, 2}, failed = -1, closed = -1;
       const int st = PwcCurveReorder(s.data(), 2, ids, 1e-4f, &failed, &closed);
       return with(st, {s, asFloats(ids, 2), {static_cast<float>(failed), static_cast<float>(closed)}});
     },
     [] {
       std::vector<float> s = twoSegments();
       int ids[2] = {1, 2}, failed = -1, closed = -1;
       const int n = 2;
       const float tol = 1e-4f;
       PWC_CURVE_REORDER(s.data(), &n, ids, &tol, &failed, &closed);
       return with(0, {s, asFloats(ids, 2), {static_cast<float>(failed), static_cast<float>(closed)}});
     },
     with(0, {twoSegments(), {1, 2}, {0, 0}})},
    {"PwcCurveReorder from the middle of a chain",
     [] {
       // The second segment first: the chain restarts from an end.
       std::vector<float> s = twoSegments();
       std::vector<float> swapped(s.begin() + 12, s.end());
       swapped.insert(swapped.end(), s.begin(), s.begin() + 12);
       int ids[2] = {2, 1}, failed = -1, closed = -1;
       const int st = PwcCurveReorder(swapped.data(), 2, ids, 1e-4f, &failed, &closed);
       return with(st, {swapped, asFloats(ids, 2), {static_cast<float>(failed), static_cast<float>(closed)}});
     },
     [] {
       std::vector<float> s = twoSegments();
       std::vector<float> swapped(s.begin() + 12, s.end());
       swapped.insert(swapped.end(), s.begin(), s.begin() + 12);
       int ids[2] = {2, 1}, failed = -1, closed = -1;
       const int n = 2;
       const float tol = 1e-4f;
       PWC_CURVE_REORDER(swapped.data(), &n, ids, &tol, &failed, &closed);
       return with(0, {swapped, asFloats(ids, 2), {static_cast<float>(failed), static_cast<float>(closed)}});
     },
     {}},
    {"PwcFitDispatch",
     [] {
       std::vector<float> p = linePoints(), seg(24);
       const float none[3] = {0, 0, 0};
       float dev = -1;
       int status = -1;
       const int st = PwcFitDispatch(p.data(), 7, 2, 0, none, 0, none, 2, 1e-3f, &dev, seg.data(), &status);
       return with(st, {seg, {dev, static_cast<float>(status)}});
     },
     [] {
       std::vector<float> p = linePoints(), seg(24);
       const float none[3] = {0, 0, 0}, tol = 1e-3f;
       const int q = 2, zero = 0, option = 2;
       int n = 7, status = -1;
       float dev = -1;
       PWC_FIT_DISPATCH(p.data(), &n, &q, &zero, none, &zero, none, &option, &tol, &dev, seg.data(), &status);
       return with(0, {seg, {dev, static_cast<float>(status)}});
     },
     // Groups of points 0-3 and 3-6: two straight pieces (0,0,0)-(3,6,0)
     // and (3,6,0)-(6,12,0) with the tangents of the chord, 3 and 6 long.
     with(0, {{0, 3, 3, 3, 0, 6, 6, 6, 0, 0, 0, 0, 3, 6, 3, 3, 6, 12, 6, 6, 0, 0, 0, 0}, {0, 0}})},
};

TEST(KernelNumRef, EachShimGivesWhatItsRoutineGivesAndTheHandValues) {
  for (const Row& r : kRows) {
    const Outcome got = r.forwarder();
    const Outcome want = r.routine();
    EXPECT_EQ(got, want) << r.name;
    if (r.hand.empty()) continue;
    ASSERT_EQ(got.size(), r.hand.size()) << r.name;
    for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], r.hand[k], 1e-5f) << r.name << " value " << k;
  }
}

TEST(KernelNumRef, AChainStartedInTheMiddleEndsAsOneChain) {
  std::vector<float> s = twoSegments();
  std::vector<float> swapped(s.begin() + 12, s.end());
  swapped.insert(swapped.end(), s.begin(), s.begin() + 12);
  int ids[2] = {2, 1}, failed = -1, closed = -1;
  ASSERT_EQ(PwcCurveReorder(swapped.data(), 2, ids, 1e-4f, &failed, &closed), 0);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(closed, 0);
  // Whatever end it starts from, each segment's end meets the next one's start.
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(swapped[static_cast<size_t>(4 * c + 1)], swapped[static_cast<size_t>(12 + 4 * c)], 1e-6f) << c;
}

}  // namespace kernelnumreftest
