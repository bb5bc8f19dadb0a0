// Surfaces bounded by loops of curves: planes built around curves drawn in
// their axes, patch-grid bases, and surfaces trimmed by curves lying on
// them. Results are checked against closed forms: corner points of the
// windows, areas enclosed by the stored loops (integrated here from the
// Hermite data by the shoelace sum of dense samples) and the circle area.
#include "geom/build/boundarysurface.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/curveforms.h"
#include "geom/build/framed.h"
#include "geom/build/surfaceforms.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "tests/geom/build/buildfixtures.h"

namespace h59c_boundarysurface_test {

using buildfixtures::concat;
using buildfixtures::lineBlob;
using buildfixtures::planeBlob;

const double kPi = 3.14159265358979323846;

// ASSERT_EQ returns from this helper only, so a failed evaluation skips the three comparisons here
// while the calling test goes on. The order argument 0 asks for the point alone, which is why
// three floats are enough.
void expectPoint(const int32_t* blob, float u, float v, double x, double y, double z, double tol = 2e-4) {
  float p[3] = {};
  int st = 0;
  SgmSurfaceEvaluate(blob, u, v, 0, p, &st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(p[0], x, tol) << u << " " << v;
  EXPECT_NEAR(p[1], y, tol) << u << " " << v;
  EXPECT_NEAR(p[2], z, tol) << u << " " << v;
}

// Signed (u, v) areas of the loops of a trimmed surface (form 1002), from
// 200 samples of each stored Hermite segment.
std::vector<double> loopAreas(const int32_t* blob) {
  // Word 5 holds the one-based start of the body, hence the minus one. The body opens with the
  // loop count, and the loops begin six words in, each a segment count followed by twelve words
  // per segment.
  const int body = blob[5] - 1, n = blob[body];
  std::vector<double> areas;
  int w = body + 6;
  for (int k = 0; k < n; ++k) {
    const int m = blob[w++];
    double a = 0.0;
    // Stepping w with s leaves it on the segment count of the next loop when this one ends, so the
    // loops must be read in order and none skipped.
    for (int s = 0; s < m; ++s, w += 12) {
      float g[12];
      // The twelve reals are three groups of four: u, v and a third coordinate. Only the first
      // eight enter the area.
      GeomBlobGetReals(blob, w, g, 12);
      // Cubic Hermite form with the end values in c[0] and c[1] and the end derivatives in c[2]
      // and c[3]; t = 0 gives exactly c[0] and t = 1 gives c[1].
      const auto herm = [](const float* c, double t) {
        const double t2 = t * t, t3 = t2 * t;
        return (2 * t3 - 3 * t2 + 1) * c[0] + (3 * t2 - 2 * t3) * c[1] + (t3 - 2 * t2 + t) * c[2] + (t3 - t2) * c[3];
      };
      double pu = herm(g, 0), pv = herm(g + 4, 0);
      for (int i = 1; i <= 200; ++i) {
        const double t = i / 200.0, u = herm(g, t), v = herm(g + 4, t);
        // Each chord adds the signed area of the triangle it forms with the origin: from (1, 0) to
        // (1, 1) it is 0.5 * (1 * 1 - 1 * 0) = 0.5. The sum is the enclosed area only for a closed
        // loop, positive when it runs counter-clockwise.
        a += 0.5 * (pu * v - u * pv);
        pu = u, pv = v;
      }
    }
    // The sign is kept, so callers can tell an outer loop from a hole and add the areas to get the
    // face.
    areas.push_back(a);
  }
  return areas;
}

// A full turn from angle 0 to 2 pi in the x, y frame, so the curve starts and ends at (cx +
// radius, cy) and closes by itself as one curve.
std::vector<int32_t> circleBlob(float cx, float cy, float radius) {
  float x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, o[3] = {cx, cy, 0};
  const float a0 = 0.0f, a1 = static_cast<float>(2 * kPi);
  const int none = 0;
  int st = 0;
  std::vector<int32_t> b(64, 0);
  SGM_BUILD_ARC_IN_FRAME(x, y, o, &a0, &a1, &radius, &none, nullptr, b.data(), &st);
  EXPECT_EQ(st, 0);
  // Word 1 is the blob's length. Cutting the vector to it lets blobs be laid end to end without
  // the unused tail of the 64 words.
  b.resize(b[1]);
  return b;
}

// The closed polygon through the points as straight curves.
std::vector<std::vector<int32_t>> polygon(const std::vector<std::array<float, 2>>& p) {
  // The modulo joins the last point back to the first: with three points, i = 2 gives the side
  // from p[2] to p[0]. Callers list each corner once and do not repeat the start.
  std::vector<std::vector<int32_t>> out;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    out.push_back(lineBlob(a[0], a[1], 0, b[0], b[1], 0));
  }
  return out;
}

// ---- surfaces trimmed by curves lying on them --------------------------------

TEST(TrimmedFromCurves, OuterLoopWithoutCurvesKeepsTheWholeSurface) {
  const std::vector<int32_t> plane = planeBlob(4.0f, 2.0f);
  // Here n counts the holes only; c has n + 1 entries, the outer loop first. An outer count of 0
  // asks for the whole parameter square, and the call replaces it with the 4 sides.
  const int n = 0;
  int c[1] = {0}, four = -1, status = -1, capacity = 2000;
  std::vector<int32_t> blob(2000, 0), none(1, 0);
  SGM_BUILD_TRIMMED_FROM_CURVES(plane.data(), &n, c, nullptr, none.data(), &four, &capacity, blob.data(), &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(four, 1);
  EXPECT_EQ(c[0], 4);
  EXPECT_EQ(blob[0], 1013);
  expectPoint(blob.data(), 0, 0, 0, 0, 0);
  expectPoint(blob.data(), 1, 1, 4, 2, 0);
  expectPoint(blob.data(), 0.25f, 0.75f, 1, 1.5, 0);
}

TEST(TrimmedFromCurves, ParameterRectangleRewindowsTheSurface) {
  const std::vector<int32_t> plane = planeBlob(4.0f, 2.0f);
  // Given in any order and direction: bottom, top reversed, right, left.
  std::vector<int> starts;
  std::vector<int32_t> curves = concat({lineBlob(0.2f, 0.1f, 0, 0.7f, 0.1f, 0), lineBlob(0.2f, 0.6f, 0, 0.7f, 0.6f, 0),
                                        lineBlob(0.7f, 0.1f, 0, 0.7f, 0.6f, 0), lineBlob(0.2f, 0.6f, 0, 0.2f, 0.1f, 0)},
                                       &starts);
  // The curves are drawn in the surface's own (u, v), which goes with the 2 passed here; the
  // projection test below passes 0 for curves in model space.
  const buildfixtures::TrimmedLoop t = buildfixtures::trimmedFromOneLoop(plane, curves, starts, 2, 4, 4000);
  const std::vector<int32_t>& blob = t.blob;
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(t.four, 1);
  EXPECT_EQ(t.count, 4);
  // The window [0.2, 0.7] x [0.1, 0.6] of the plane 4 x 2.
  expectPoint(blob.data(), 0, 0, 0.8, 0.2, 0, 2e-3);
  // The far corner (0.7, 0.6) of the window maps to (0.7 * 4, 0.6 * 2) = (2.8, 1.2). The new
  // surface runs over [0, 1] again, so its parameter (1, 1) must land there.
  expectPoint(blob.data(), 1, 1, 2.8, 1.2, 0, 2e-3);
  expectPoint(blob.data(), 0.5f, 0.5f, 1.8, 0.7, 0, 2e-3);
}

TEST(TrimmedFromCurves, ClosedCurveBecomesAHoleOfOneEdge) {
  const std::vector<int32_t> plane = planeBlob(4.0f, 2.0f);
  // A circle in (u, v) becomes an ellipse on the 4 x 2 plane, because u is stretched by 4 and v by
  // 2.
  std::vector<int32_t> curves = circleBlob(0.5f, 0.5f, 0.2f);
  // One pair per curve: the one-based position of its blob in the curve array, then 2 for a curve
  // given in surface parameters.
  const int records[2] = {1, 2};
  const int n = 1;
  // The outer loop has no curves and so stays the full square; the single curve belongs to the
  // hole. Capacity goes in as the room offered and comes back as the room needed when it is too
  // small.
  int c[2] = {0, 1}, four = -1, status = -1, capacity = 40;
  // Too small: status 1 with the words needed.
  std::vector<int32_t> blob(40, 0);
  SGM_BUILD_TRIMMED_FROM_CURVES(plane.data(), &n, c, records, curves.data(), &four, &capacity, blob.data(), &status);
  ASSERT_EQ(status, 1);
  ASSERT_GT(capacity, 40);
  // A refused build must leave the output untouched, not partly filled.
  EXPECT_EQ(blob, std::vector<int32_t>(40, 0));
  blob.assign(capacity, 0);
  // The counts are both input and output, as c[0] going from 0 to 4 shows, so they are set again
  // before the retry.
  c[0] = 0, c[1] = 1;
  SGM_BUILD_TRIMMED_FROM_CURVES(plane.data(), &n, c, records, curves.data(), &four, &capacity, blob.data(), &status);
  ASSERT_EQ(status, 0);
  // A face with a hole cannot be a plain re-windowed rectangle, so the flag is 0 and the form is
  // 1002, unlike the 1013 of the whole plane.
  EXPECT_EQ(four, 0);
  EXPECT_EQ(c[0], 4);
  EXPECT_EQ(c[1], 1);
  EXPECT_EQ(blob[0], 1002);
  EXPECT_EQ(blob[2], GEOM_ORIGIN_TRIMMED_FROM_CURVES);
  // The capacity reported by the first call is an upper bound; the finished blob may be shorter.
  EXPECT_LE(blob[1], capacity);
  const std::vector<double> a = loopAreas(blob.data());
  ASSERT_EQ(a.size(), 2u);
  EXPECT_NEAR(a[0], 1.0, 1e-6);
  // The hole runs clockwise; its area is the circle's within the fit.
  EXPECT_NEAR(a[1], -kPi * 0.04, 5e-4);
  // In model units: the rectangle less the ellipse of semi-axes 0.8, 0.4.
  EXPECT_NEAR(8.0 * (a[0] + a[1]), 8.0 - kPi * 0.32, 5e-3);
}

// Model-space curves through a projection that maps the plane (x, y, 0)
// over [0, 4] x [0, 2] in closed form and refuses curves off the plane.
void planeProjection(int32_t* curve, int32_t*, const int*, const int*, const int*, const int*, float*, int* count,
                     float* segments) {
  // The six reals from word 21 are the start and end points of a straight curve, form 106.
  // Dividing x by 4 and y by 2 inverts the plane's mapping.
  float e[6];
  GeomBlobGetReals(curve, 21, e, 6);
  *count = 0;
  // Returning with the count still 0 is how a curve is refused. The exact comparison with zero
  // works because the test curves have literal z values of 0 or 5.
  if (curve[0] != 106 || e[2] != 0.0f || e[5] != 0.0f) return;
  const float u0 = e[0] / 4, v0 = e[1] / 2, u1 = e[3] / 4, v1 = e[4] / 2;
  // End derivatives equal to the difference of the end values make the Hermite segment a straight
  // line at constant speed. The side (1, 0.5) to (3, 0.5) gives u = 0.25 + 0.5 t and v = 0.25.
  const float s[12] = {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, 0, 0, 0, 0};
  std::copy(s, s + 12, segments);
  *count = 1;
}

TEST(TrimmedFromCurves, ModelCurvesAreProjectedAndUnprojectableOnesDropped) {
  GeomBuildHooks h;
  h.curveProjectOntoSurface = planeProjection;
  GeomBuildSetHooks(h);
  const std::vector<int32_t> plane = planeBlob(4.0f, 2.0f);
  std::vector<int> starts;
  // The third curve lies at z = 5 and is the one the projection refuses; the other four close the
  // rectangle [1, 3] x [0.5, 1.5] without it.
  std::vector<int32_t> curves =
      concat({lineBlob(1, 0.5f, 0, 3, 0.5f, 0), lineBlob(3, 0.5f, 0, 3, 1.5f, 0), lineBlob(0, 0, 5, 1, 1, 5),
              lineBlob(3, 1.5f, 0, 1, 1.5f, 0), lineBlob(1, 1.5f, 0, 1, 0.5f, 0)},
             &starts);
  const buildfixtures::TrimmedLoop t = buildfixtures::trimmedFromOneLoop(plane, curves, starts, 0, 5, 4000);
  const std::vector<int32_t>& blob = t.blob;
  // The hooks are global, so they are restored before the first assertion; an ASSERT that fails
  // returns at once and would otherwise leave the projection installed for later tests.
  GeomBuildSetHooks(GeomBuildHooks{});
  ASSERT_EQ(t.status, 0);
  EXPECT_EQ(t.count, 4);
  EXPECT_EQ(t.four, 1);
  expectPoint(blob.data(), 0, 0, 1, 0.5, 0, 1e-4);
  expectPoint(blob.data(), 1, 1, 3, 1.5, 0, 1e-4);
}

TEST(TrimmedFromCurves, LoopThatCannotCloseIsRefused) {
  const std::vector<int32_t> plane = planeBlob(4.0f, 2.0f);
  // Two sides of a triangle only: the loop stays open.
  std::vector<int> starts;
  std::vector<int32_t> curves =
      concat({lineBlob(0.1f, 0.1f, 0, 0.8f, 0.1f, 0), lineBlob(0.8f, 0.1f, 0, 0.5f, 0.8f, 0)}, &starts);
  // The positions from concat are zero-based and the records one-based, hence the plus one.
  const int records[4] = {starts[0] + 1, 2, starts[1] + 1, 2};
  const int n = 0;
  // Status 1 also answers a capacity that is too small, so ample room is given here to leave the
  // open loop as the cause.
  int c[1] = {2}, four = -1, status = -1, capacity = 4000;
  std::vector<int32_t> blob(4000, 0);
  SGM_BUILD_TRIMMED_FROM_CURVES(plane.data(), &n, c, records, curves.data(), &four, &capacity, blob.data(), &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(blob, std::vector<int32_t>(4000, 0));
}

// ---- surfaces from boundary curves ------------------------------------------

struct Loops {
  std::vector<int32_t> curves;
  // One-based start of each curve within curves, in loop order, followed by spare zero entries.
  std::vector<int> positions;
};

Loops loops(const std::vector<std::vector<int32_t>>& parts) {
  Loops l;
  std::vector<int> starts;
  l.curves = concat(parts, &starts);
  // The build receives both arrays as writable and may close a loop with a curve of its own, as
  // the collapsed-side test shows, so each gets room beyond the curves passed in.
  l.curves.resize(l.curves.size() + GEOM_BOUNDARY_CURVE_SPARE, 0);
  for (int s : starts) l.positions.push_back(s + 1);
  l.positions.resize(l.positions.size() + 3, 0);
  return l;
}

// The plane record (origin, axis A, axis B) in storage for the plane blob.
std::vector<int32_t> planeRecord(const float* o, const float* a, const float* b) {
  // Nine floats fill only the start of the 28 words. The build turns the record into a plane blob
  // in place, and the tests read that blob up to word 26.
  std::vector<int32_t> r(28, 0);
  const float rec[9] = {o[0], o[1], o[2], a[0], a[1], a[2], b[0], b[1], b[2]};
  // Copies the bit patterns; assigning the floats to int32_t words would convert and truncate
  // them.
  std::memcpy(r.data(), rec, sizeof rec);
  return r;
}

TEST(SurfaceFromBoundary, PlaneRectangleCoversTheLoopWithAMargin) {
  // The axes are not the model's x and y: a loop point (x, y) lies at (1, 2 + x, 3 + y), so a
  // mix-up of curve and model coordinates shows in the results.
  const float o[3] = {1, 2, 3}, a[3] = {0, 1, 0}, b[3] = {0, 0, 1};
  std::vector<int32_t> base = planeRecord(o, a, b);
  // The rectangle [0, 10] x [0, 4] given out of order, one side reversed.
  Loops l = loops({lineBlob(10, 0, 0, 10, 4, 0), lineBlob(0, 0, 0, 10, 0, 0), lineBlob(0, 4, 0, 10, 4, 0),
                   lineBlob(0, 4, 0, 0, 0, 0)});
  const float tol = 0.001f;
  // Unlike the count in SGM_BUILD_TRIMMED_FROM_CURVES, this one includes the outer loop: 1 means
  // no holes.
  const int n = 1;
  int r[1] = {4}, capacity = 4000, four = -1, status = -1;
  const double area = 40.0;
  std::vector<int32_t> blob(4000, 0);
  SGM_BUILD_SURFACE_FROM_BOUNDARY(&tol, base.data(), l.curves.data(), l.positions.data(), &n, r, &area, &capacity,
                                  blob.data(), &four, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(r[0], 4);
  // The plane: [-0.5, 10.5] x [-0.2, 4.2], cached area 48.4.
  EXPECT_EQ(base[0], 1013);
  // The plane reaches 5 percent beyond the loop on each side: 0.05 * 10 = 0.5 in x and 0.05 * 4 =
  // 0.2 in y. Its area is then 11 * 4.4 = 48.4, while the result blob keeps the 40 passed in.
  EXPECT_NEAR(GeomBlobReal(base.data(), 18), -0.5, 1e-5);
  EXPECT_NEAR(GeomBlobReal(base.data(), 19), 10.5, 1e-5);
  EXPECT_NEAR(GeomBlobReal(base.data(), 20), -0.2, 1e-5);
  EXPECT_NEAR(GeomBlobReal(base.data(), 21), 4.2, 1e-5);
  EXPECT_NEAR(GeomBlobReal(base.data(), 26), 48.4, 1e-4);
  EXPECT_EQ(four, 1);
  EXPECT_NEAR(GeomBlobReal(blob.data(), 26), 40.0, 1e-5);
  // The window is the loop: origin + x A + y B.
  expectPoint(blob.data(), 0, 0, 1, 2, 3, 2e-3);
  expectPoint(blob.data(), 1, 1, 1, 12, 7, 2e-3);
  // A quarter of the way up the window is x = 5, y = 1, which lies at (1, 2 + 5, 3 + 1).
  expectPoint(blob.data(), 0.5f, 0.25f, 1, 7, 4, 2e-3);
}

TEST(SurfaceFromBoundary, PlaneWithAHoleIsTrimmedAndItsAreaIsTheFaces) {
  const float o[3] = {0, 0, 0}, a[3] = {1, 0, 0}, b[3] = {0, 1, 0};
  std::vector<int32_t> base = planeRecord(o, a, b);
  // A triangle (0, 0), (6, 0), (0, 3) with a circular hole of radius 0.5 at (1.5, 1).
  std::vector<std::vector<int32_t>> parts = polygon({{{0, 0}}, {{6, 0}}, {{0, 3}}});
  parts.push_back(circleBlob(1.5f, 1.0f, 0.5f));
  Loops l = loops(parts);
  const float tol = 0.0005f;
  const int n = 2;
  int r[2] = {3, 1}, capacity = 20000, four = -1, status = -1;
  const double area = 9.0 - kPi * 0.25;
  std::vector<int32_t> blob(20000, 0);
  SGM_BUILD_SURFACE_FROM_BOUNDARY(&tol, base.data(), l.curves.data(), l.positions.data(), &n, r, &area, &capacity,
                                  blob.data(), &four, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(four, 0);
  EXPECT_EQ(r[0], 3);
  EXPECT_EQ(r[1], 1);
  ASSERT_EQ(blob[0], 1002);
  EXPECT_EQ(blob[2], GEOM_ORIGIN_BOUNDARY_SURFACE);
  const std::vector<double> la = loopAreas(blob.data());
  ASSERT_EQ(la.size(), 2u);
  // The plane spans [-0.3, 6.3] x [-0.15, 3.15]: its Jacobian is 6.6 x 3.3.
  const double J = 6.6 * 3.3;
  // The stored loops are in the plane's unit square, so their areas are scaled by 6.6 * 3.3 =
  // 21.78 to reach model units; the triangle takes up about 0.413 of the square.
  EXPECT_NEAR(la[0] * J, 9.0, 2e-3);
  EXPECT_NEAR(la[1] * J, -kPi * 0.25, 2e-3);
  // Word 26 carries the area of the face with the hole taken out, not that of the larger plane
  // beneath it.
  EXPECT_NEAR(GeomBlobReal(blob.data(), 26), area, 1e-5);
}

TEST(SurfaceFromBoundary, DegenerateOrTooSmallRequestsAreRefused) {
  const float o[3] = {0, 0, 0}, a[3] = {1, 0, 0}, b[3] = {0, 1, 0};
  const float tol = 0.001f;
  const double area = 1.0;
  {
    // All curves on one line: the outer loop has no extent in y.
    std::vector<int32_t> base = planeRecord(o, a, b);
    // The second line retraces the first, so the loop closes but encloses nothing.
    Loops l = loops({lineBlob(0, 0, 0, 10, 0, 0), lineBlob(10, 0, 0, 0, 0, 0)});
    const int n = 1;
    int r[1] = {2}, capacity = 4000, four = -1, status = -1;
    std::vector<int32_t> blob(4000, 0);
    SGM_BUILD_SURFACE_FROM_BOUNDARY(&tol, base.data(), l.curves.data(), l.positions.data(), &n, r, &area, &capacity,
                                    blob.data(), &four, &status);
    EXPECT_EQ(status, GEOM_BOUNDARY_FLAT_OUTER);
    EXPECT_EQ(blob, std::vector<int32_t>(4000, 0));
  }
  {
    // A capacity one word short: status 99 and the words needed.
    std::vector<int32_t> base = planeRecord(o, a, b);
    Loops l = loops(polygon({{{0, 0}}, {{2, 0}}, {{0, 1}}}));
    const int n = 1;
    // The deliberately tiny capacity makes the first call report the size that the next two calls
    // are tested against.
    int r[1] = {3}, capacity = 10, four = -1, status = -1;
    std::vector<int32_t> blob(10, 0);
    // The loops and the base are passed as writable, so each further attempt starts from these
    // copies; r and capacity are reset for the same reason.
    Loops keep = l;
    std::vector<int32_t> keepBase = base;
    SGM_BUILD_SURFACE_FROM_BOUNDARY(&tol, base.data(), l.curves.data(), l.positions.data(), &n, r, &area, &capacity,
                                    blob.data(), &four, &status);
    ASSERT_EQ(status, GEOM_BOUNDARY_TOO_SMALL);
    const int size = capacity;
    base = keepBase, l = keep, r[0] = 3, capacity = size;
    std::vector<int32_t> fits(size, 0);
    SGM_BUILD_SURFACE_FROM_BOUNDARY(&tol, base.data(), l.curves.data(), l.positions.data(), &n, r, &area, &capacity,
                                    fits.data(), &four, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(fits[0], 1002);
    EXPECT_LE(fits[1], size);
    base = keepBase, l = keep, r[0] = 3, capacity = size - 1;
    // The array holds all the needed words although one fewer is offered, so a write past the
    // stated capacity would land inside it and show in the comparison below.
    std::vector<int32_t> small(size, 0);
    SGM_BUILD_SURFACE_FROM_BOUNDARY(&tol, base.data(), l.curves.data(), l.positions.data(), &n, r, &area, &capacity,
                                    small.data(), &four, &status);
    EXPECT_EQ(status, GEOM_BOUNDARY_TOO_SMALL);
    EXPECT_EQ(capacity, size);
    EXPECT_EQ(small, std::vector<int32_t>(size, 0));
  }
  {
    // No loop at all.
    std::vector<int32_t> base = planeRecord(o, a, b);
    Loops l = loops({lineBlob(0, 0, 0, 1, 0, 0)});
    const int n = 0;
    int r[1] = {0}, capacity = 4000, four = -1, status = -1;
    std::vector<int32_t> blob(4000, 0);
    SGM_BUILD_SURFACE_FROM_BOUNDARY(&tol, base.data(), l.curves.data(), l.positions.data(), &n, r, &area, &capacity,
                                    blob.data(), &four, &status);
    // Only failure and an untouched output are required here; no particular status is expected.
    EXPECT_NE(status, 0);
    EXPECT_EQ(blob, std::vector<int32_t>(4000, 0));
  }
}

TEST(SurfaceFromBoundary, PatchGridBaseInPatchUnits) {
  std::vector<int32_t> base = buildfixtures::patchGridPlane(4.0);
  // The base spans 4 by 1 in the model and has two patches along u, so one patch unit is 2 model
  // units in x and 1 in y.
  expectPoint(base.data(), 0.75f, 0.5f, 3.0, 0.5, 0.0, 1e-5);
  const float tol = 0.001f;
  const double area = 1.0;
  {
    // An axis-parallel rectangle: the base re-windowed.
    Loops l = loops(polygon({{{0.5f, 0.2f}}, {{1.5f, 0.2f}}, {{1.5f, 0.7f}}, {{0.5f, 0.7f}}}));
    const int n = 1;
    int r[1] = {4}, capacity = 4000, four = -1, status = -1;
    std::vector<int32_t> blob(4000, 0);
    SGM_BUILD_SURFACE_FROM_BOUNDARY(&tol, base.data(), l.curves.data(), l.positions.data(), &n, r, &area, &capacity,
                                    blob.data(), &four, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(four, 1);
    // The loop corner (0.5, 0.2) in patch units lies at (0.5 * 2, 0.2) = (1.0, 0.2), and (1.5,
    // 0.7) at (3.0, 0.7).
    expectPoint(blob.data(), 0, 0, 1.0, 0.2, 0, 2e-3);
    expectPoint(blob.data(), 1, 1, 3.0, 0.7, 0, 2e-3);
  }
  {
    // A triangle across both patches: trimmed.
    Loops l = loops(polygon({{{0.2f, 0.1f}}, {{1.8f, 0.1f}}, {{1.0f, 0.9f}}}));
    const int n = 1;
    int r[1] = {3}, capacity = 8000, four = -1, status = -1;
    std::vector<int32_t> blob(8000, 0);
    SGM_BUILD_SURFACE_FROM_BOUNDARY(&tol, base.data(), l.curves.data(), l.positions.data(), &n, r, &area, &capacity,
                                    blob.data(), &four, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(four, 0);
    ASSERT_EQ(blob[0], 1002);
    const std::vector<double> la = loopAreas(blob.data());
    ASSERT_EQ(la.size(), 1u);
    // (1.6 x 0.8 / 2) patch units^2 over the 2 x 1 box; the model area is 4 times that.
    EXPECT_NEAR(la[0], 0.64 / 2.0, 1e-4);
    // The unit square of (u, v) covers 4 * 1 model units, so 0.32 of it is an area of 1.28.
    EXPECT_NEAR(la[0] * 4.0, 1.28, 4e-4);
  }
}

// The patch (u, u v, 0) as a one-patch grid: its side u = 0 collapses to
// the origin.
std::vector<int32_t> fanPatch() {
  // Four coefficients per coordinate, in the order 1, u, v, u v: the one at index 1 makes x = u
  // and the one at index 3 makes y = u v.
  const double x[4] = {0, 1, 0, 0}, y[4] = {0, 0, 0, 1}, z[4] = {0, 0, 0, 0};
  std::vector<double> c(x, x + 4);
  c.insert(c.end(), y, y + 4), c.insert(c.end(), z, z + 4);
  const int m = 1, n = 1, sizes[2] = {2, 2}, flag = 0, origin = 0;
  // The patch covers the triangle (0, 0), (1, 0), (1, 1), whose area is one half.
  const double area = 0.5;
  // Storage of 64-bit elements gives the blob eight-byte alignment, which a vector of int32_t does
  // not promise by its type.
  std::vector<int64_t> storage(100, 0);
  int32_t* b = reinterpret_cast<int32_t*>(storage.data());
  SGM_BUILD_PATCH_GRID_SURFACE(&origin, &flag, nullptr, &m, &n, sizes, c.data(), &area, b);
  return std::vector<int32_t>(b, b + b[1]);
}

TEST(SurfaceFromBoundary, OuterLoopIsClosedAlongACollapsedSide) {
  std::vector<int32_t> base = fanPatch();
  expectPoint(base.data(), 0.5f, 0.5f, 0.5, 0.25, 0.0, 1e-6);
  // Three sides of [0, 0.8] x [0.2, 0.8] that leave the collapsed side u = 0 open.
  Loops l = loops({lineBlob(0, 0.2f, 0, 0.8f, 0.2f, 0), lineBlob(0.8f, 0.2f, 0, 0.8f, 0.8f, 0),
                   lineBlob(0.8f, 0.8f, 0, 0, 0.8f, 0)});
  const float tol = 0.001f;
  const int n = 1;
  int r[1] = {3}, capacity = 8000, four = -1, status = -1;
  const double area = 0.3;
  std::vector<int32_t> blob(8000, 0);
  SGM_BUILD_SURFACE_FROM_BOUNDARY(&tol, base.data(), l.curves.data(), l.positions.data(), &n, r, &area, &capacity,
                                  blob.data(), &four, &status);
  ASSERT_EQ(status, 0);
  // The open ends (0, 0.8) and (0, 0.2) are apart in parameters but both map to the model origin,
  // so the gap exists only in (u, v). The build fills it and counts the new edge.
  EXPECT_EQ(r[0], 4) << "a straight curve along u = 0 closes the loop";
  EXPECT_EQ(four, 1);
  // The window [0, 0.8] x [0.2, 0.8] of (u, u v, 0).
  expectPoint(blob.data(), 0, 0, 0.0, 0.0, 0.0, 2e-3);
  // With y = u v, the corner (0.8, 0.8) gives 0.64 and the corner (0.8, 0.2) gives 0.16.
  expectPoint(blob.data(), 1, 1, 0.8, 0.64, 0.0, 2e-3);
  expectPoint(blob.data(), 1, 0, 0.8, 0.16, 0.0, 2e-3);
}

// ---- corners of segment curves --------------------------------------------

// A form-114 curve of two straight members meeting at the given angle.
std::vector<int64_t> twoMembers(double angle) {
  // Unit directions of the two members. The data hold a constant and a slope per coordinate, so
  // the first member runs from the origin to (1, 0, 0) and the second starts there, turned by the
  // angle.
  const double d0[3] = {1, 0, 0}, d1[3] = {std::cos(angle), std::sin(angle), 0};
  const double data[12] = {0, d0[0], 0, d0[1], 0, d0[2], 1, d1[0], 0, d1[1], 0, d1[2]};
  const int m = 2, degrees[2] = {2, 2}, tf = 0, origin = GEOM_ORIGIN_OWN, whole[2] = {1, 2};
  const float locals[2] = {0.0f, 1.0f};
  std::vector<int64_t> storage(64, 0);
  SGM_BUILD_FORM114_BLOB(&origin, &tf, nullptr, &m, degrees, data, whole, locals,
                         reinterpret_cast<int32_t*>(storage.data()));
  return storage;
}

TEST(CompositeCornerParams, JunctionsTurningByAtLeastTheLimitAreCorners) {
  struct Case {
    double angle;
    int count;
  };
  // The count includes both ends of the range, so 2 means no corner and 3 means one at the
  // junction. The cases place the limit above 0.1 and no higher than 0.2 radians; an exact
  // reversal by pi is expected to give no corner.
  for (const Case& c : {Case{0.2, 3}, Case{0.1, 2}, Case{kPi, 2}, Case{kPi / 2, 3}}) {
    std::vector<int64_t> s = twoMembers(c.angle);
    const int32_t* blob = reinterpret_cast<const int32_t*>(s.data());
    const float range[2] = {0.0f, 1.0f};
    float params[4] = {};
    int count = 0, base = 0;
    // The routine takes the body of the blob, not its header, so the pointer is moved to the word
    // that header entry 5 names.
    COMPOSITE_CURVE_CORNER_PARAMS(blob + blob[5] - 1, range, &count, params, &base);
    EXPECT_EQ(count, c.count) << c.angle;
    EXPECT_EQ(base, 3);
    EXPECT_EQ(params[0], 0.0f);
    EXPECT_EQ(params[count - 1], 1.0f);
    // Two members share the range evenly, which puts the junction at 0.5.
    if (count == 3) {
      EXPECT_FLOAT_EQ(params[1], 0.5f);
    }
    // Within a sub-range the corner moves to its fraction of the range.
    const float part[2] = {0.25f, 1.0f};
    // The results are fractions of the range asked for: 0.5 within [0.25, 1] becomes 0.25 / 0.75,
    // one third.
    COMPOSITE_CURVE_CORNER_PARAMS(blob + blob[5] - 1, part, &count, params, &base);
    if (c.count == 3) {
      EXPECT_NEAR(params[1], (0.5 - 0.25) / 0.75, 1e-6);
    }
  }
}

TEST(SurfaceFromBoundary, CompositeCornerSplitsItsCurveIntoEdges) {
  const float o[3] = {0, 0, 0}, a[3] = {1, 0, 0}, b[3] = {0, 1, 0};
  std::vector<int32_t> base = planeRecord(o, a, b);
  // An L of two members (0,0)->(4,0)->(4,3) as one form-114 curve closed by (4,3)->(0,0).
  const double data[12] = {0, 4, 0, 0, 0, 0, 4, 0, 0, 3, 0, 0};
  const int m = 2, degrees[2] = {2, 2}, tf = 0, origin = GEOM_ORIGIN_OWN, whole[2] = {1, 2};
  const float locals[2] = {0.0f, 1.0f};
  std::vector<int64_t> storage(64, 0);
  int32_t* ell = reinterpret_cast<int32_t*>(storage.data());
  SGM_BUILD_FORM114_BLOB(&origin, &tf, nullptr, &m, degrees, data, whole, locals, ell);
  // Two curves go in but the triangle has three sides; the build has to split the first at its
  // right angle, which raises the edge count r[0] from 2 to 3.
  Loops l = loops({std::vector<int32_t>(ell, ell + ell[1]), lineBlob(4, 3, 0, 0, 0, 0)});
  const float tol = 0.001f;
  const int n = 1;
  int r[1] = {2}, capacity = 8000, four = -1, status = -1;
  const double area = 6.0;
  std::vector<int32_t> blob(8000, 0);
  SGM_BUILD_SURFACE_FROM_BOUNDARY(&tol, base.data(), l.curves.data(), l.positions.data(), &n, r, &area, &capacity,
                                  blob.data(), &four, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(r[0], 3) << "two spans of the composite and the line";
  EXPECT_EQ(four, 0);
  const std::vector<double> la = loopAreas(blob.data());
  ASSERT_EQ(la.size(), 1u);
  // The 5 percent margins make the plane 4.4 by 3.3 around the 4 by 3 triangle, and that product
  // turns the loop's (u, v) area back into 4 * 3 / 2 = 6.
  EXPECT_NEAR(la[0] * 4.4 * 3.3, 6.0, 2e-3);
}

}  // namespace h59c_boundarysurface_test
