// The boundary curves of a face on a cylinder turned into trimming loops:
// an outer boundary that crosses the seam and a hole. The loops close, the
// trimmed surface orients them, and an in/out test of 100,000 parameter
// points against the loops agrees with the face in space outside a band of
// the tolerance.
#include "geom/build/trimboundary.h"
#include "tests/geom/build/buildfixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/arcconic.h"
#include "geom/build/compositecurve.h"
#include "geom/build/framed.h"
#include "geom/build/trimsurface.h"
#include "geom/math/blobheader.h"
#include "geom/math/hermite.h"
#include "geom/math/pwcfit.h"
#include "geom/math/uvchain.h"
#include "utilities/memory/mempool.h"

namespace h53_trimboundary_test {

const double kPi = 3.14159265358979323846;
constexpr double kR = 2.0, kH = 3.0;
// The face: angles 5.0 .. 7.5 rad (across the seam at 2 pi), heights
// 0.5 .. 2.5; the hole: the ellipse of half-axes 0.2 rad and 0.4 about
// (5.6 rad, 1.5).
constexpr double kA0 = 5.0, kA1 = 7.5, kZ0 = 0.5, kZ1 = 2.5, kHa = 5.6, kHz = 1.5, kHra = 0.2, kHrz = 0.4;

std::vector<int32_t> cylinder() {
  // The zero fill supplies the lower ends of both ranges, so just the upper ends are written, 2 pi
  // and the height. The flag for closure in u is set by hand, since this blob does not come from a
  // surface builder.
  std::vector<int32_t> b(29, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1014, GEOM_ORIGIN_OWN, 0, nullptr, b.data());
  GeomBlobSetReal(b.data(), 19, static_cast<float>(2 * kPi));
  GeomBlobSetReal(b.data(), 21, static_cast<float>(kH));
  GeomBlobSetReal(b.data(), 27, static_cast<float>(kR));
  b[1] = 28;
  b[GEOM_SURFACE_CLOSED_U] = 1;
  return b;
}

// Installed as the nearest-point hook, this gives the normalised parameters from the angle and the
// height. The angle is brought into 0 .. 2 pi, so a point on the seam gets u = 0, while one just
// before it gets nearly 1. That jump is what the trimming code has to bridge. The distance of p
// from the cylinder plays no part.
void cylinderNearest(const float* p, const int32_t*, MemWordIndex, float* u, float* v, float* r) {
  double a = std::atan2(p[1], p[0]);
  if (a < 0) a += 2 * kPi;
  *u = static_cast<float>(a / (2 * kPi)), *v = static_cast<float>(p[2] / kH);
  const double c = std::cos(a), s = std::sin(a), w = 2 * kPi;
  // The twelve reals are the point, the unnormalised normal S_u x S_v, then S_u and S_v. The
  // derivatives are taken by the normalised parameters, which is where the factors 2 pi and kH
  // come from.
  const double res[12] = {kR * c, kR * s, p[2], kR * w * kH * c, kR * w * kH * s, 0, -kR * w * s, kR * w * c, 0,
                          0,      0,      kH};
  for (int k = 0; k < 12; ++k) r[k] = static_cast<float>(res[k]);
}

// The frame is the world's x and y axes about (0, 0, z), so the arc's angles are the cylinder's
// own. The blob is cut to the length in its word 1, because the callers place curves end to end
// and work out offsets from their sizes.
std::vector<int32_t> arc(float z, float a0, float a1) {
  float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  const float o[3] = {0, 0, z}, r = static_cast<float>(kR);
  const int tf = 0;
  std::vector<int32_t> blob(GEOM_ARC_WORDS + 8, 0);
  int st = -1;
  SGM_BUILD_ARC_IN_FRAME(x, y, o, &a0, &a1, &r, &tf, nullptr, blob.data(), &st);
  EXPECT_EQ(st, 0);
  blob.resize(blob[1]);
  return blob;
}

// A form-101 curve through points, every point a break point.
std::vector<int32_t> through(const std::vector<float>& pts) {
  // The points come as x, y, z triples, and two of them are enough for a side of a face. The one
  // scratch array is handed over twice, as reals and as integers, so the fit must not be given two
  // separate buffers of half the size.
  const int n = static_cast<int>(pts.size() / 3), mode = 4, origin = GEOM_ORIGIN_OWN;
  std::vector<int32_t> blob(PwcFitBlobWords(n) + 8, 0);
  std::vector<float> scratch(PwcFitScratchWords(n) + 8), given(pts.size(), 0.0f);
  std::vector<int> flags(n, 0);
  int st = -1;
  const float tol = 0.001f;
  PWC_FIT_POINTS(pts.data(), &n, &mode, blob.data(), scratch.data(), reinterpret_cast<int*>(scratch.data()), &st, &tol,
                 flags.data(), given.data(), &origin);
  // A nonfatal check is used because the function returns a value, and the ASSERT forms need a
  // void function.
  EXPECT_EQ(st, 0);
  blob.resize(blob[1]);
  return blob;
}

std::vector<float> onCylinder(double a, double z) {
  return {static_cast<float>(kR * std::cos(a)), static_cast<float>(kR * std::sin(a)), static_cast<float>(z)};
}

// The outer boundary: bottom arc, right side up, top arc back, left side
// down, as one composite curve.
std::vector<int32_t> outerBoundary() {
  // Each member has to start where the one before ends, or the composite would have gaps: along
  // the bottom from 5.0 to 7.5 rad, up, back along the top and down.
  std::vector<std::vector<int32_t>> members;
  members.push_back(arc(static_cast<float>(kZ0), static_cast<float>(kA0), static_cast<float>(kA1)));
  std::vector<float> right = onCylinder(kA1, kZ0), r2 = onCylinder(kA1, kZ1);
  right.insert(right.end(), r2.begin(), r2.end());
  members.push_back(through(right));
  std::vector<int32_t> top = arc(static_cast<float>(kZ1), static_cast<float>(kA0), static_cast<float>(kA1));
  // The top arc is built in the same sense as the bottom one, and its direction word then reverses
  // it. Left as built, it would start at the left corner while the right side ends at the right
  // one.
  top[GEOM_BLOB_DIRECTION] = 1;
  members.push_back(top);
  std::vector<float> left = onCylinder(kA0, kZ1), l2 = onCylinder(kA0, kZ0);
  left.insert(left.end(), l2.begin(), l2.end());
  members.push_back(through(left));
  std::vector<int32_t> all;
  std::vector<int> offsets;
  // Offsets count words from 1 and mark the start of each member. The entry added after the loop
  // is one past the end, so the difference of two neighbours is a member's length: members of 50
  // and 40 words would give 1, 51, 91.
  for (const auto& m : members)
    offsets.push_back(static_cast<int>(all.size()) + 1), all.insert(all.end(), m.begin(), m.end());
  offsets.push_back(static_cast<int>(all.size()) + 1);
  const int n = 4, tf = 0, origin = GEOM_ORIGIN_OWN;
  float breaks[5], total = 0.0f;
  std::vector<int32_t> blob(GeomCompositeCurveWords(n, static_cast<int>(all.size())) + 8, 0);
  SGM_BUILD_COMPOSITE_CURVE(&n, offsets.data(), all.data(), &tf, nullptr, &origin, breaks, &total, blob.data());
  blob.resize(blob[1]);
  return blob;
}

// An ellipse of half-axes ra (rad) and rz about (a, z).
std::vector<int32_t> holeAt(double a, double z, double ra, double rz) {
  // The loop includes i = m, so the last of the 97 points falls on the first and the curve closes.
  // Neighbouring points are 3.75 degrees of the ellipse's parameter apart.
  std::vector<float> pts;
  const int m = 96;
  for (int i = 0; i <= m; ++i) {
    const double f = 2 * kPi * i / m;
    const std::vector<float> p = onCylinder(a + ra * std::cos(f), z + rz * std::sin(f));
    pts.insert(pts.end(), p.begin(), p.end());
  }
  return through(pts);
}
std::vector<int32_t> hole() { return holeAt(kHa, kHz, kHra, kHrz); }

// Winding-number test of (u, v) against a loop sampled densely.
bool insideLoop(const std::vector<float>& segs, int first, int count, double u, double v) {
  // The test adds up the signed angles between successive samples as seen from (u, v). Round an
  // enclosed point they come to plus or minus 2 pi, and round one outside to 0.
  double wind = 0.0;
  double pu = 0, pv = 0;
  bool started = false;
  double su = 0, sv = 0;
  for (int i = first; i < first + count; ++i) {
    const float* s = &segs[UV_SEGMENT_WORDS * i];
    for (int k = 0; k <= 16; ++k) {
      // Words 0 to 3 of a record are the Hermite data of u and words 4 to 7 those of v. Every
      // record is sampled at both ends, so a joint is met twice, and the repeated sample adds an
      // angle of 0.
      const double t = k / 16.0, x = HermiteValue(s, t) - u, y = HermiteValue(s + 4, t) - v;
      if (!started) {
        su = x, sv = y, started = true;
      } else {
        wind += std::atan2(pu * y - pv * x, pu * x + pv * y);
      }
      pu = x, pv = y;
    }
  }
  // The last step leads from the final sample back to the first, so a tiny gap at the joint does
  // not spoil the sum.
  wind += std::atan2(pu * sv - pv * su, pu * su + pv * sv);
  // Half a turn separates the two possible totals with a wide margin. The absolute value makes the
  // answer independent of the loop's direction, which is needed because the loops are tested
  // before they have been oriented.
  return std::fabs(wind) > kPi;
}

TEST(TrimBoundaryToUv, CylinderFaceAcrossTheSeamWithAHoleAgreesWithSpace) {
  // The hooks are global state. They are set just for the call under test and reset before its
  // results are asserted, so that a failed ASSERT cannot leave them in place for a later test.
  GeomBuildHooks h;
  h.surfaceNearestPoint = cylinderNearest;
  GeomBuildSetHooks(h);
  std::vector<int32_t> surface = cylinder();
  const std::vector<int32_t> outer = outerBoundary(), inner = hole();
  std::vector<int32_t> curves(outer);
  curves.insert(curves.end(), inner.begin(), inner.end());
  // The curves are replaced in place by the segment records, which are read back from the start of
  // the same array below. The 40000 extra words are the room for that, and the capacity tells the
  // callee how much there is.
  curves.resize(curves.size() + 40000, 0);
  // Both arguments work in two directions. On entry, positions holds the word, counted from 1, at
  // which each curve starts; on return it holds the number of segments in each loop.
  int n = 2, positions[3] = {1, static_cast<int>(outer.size()) + 1, 0};
  const int capacity = static_cast<int>(curves.size()), square = 0;
  const MemWordIndex none = 0;
  int segCount = 0, pieces[3] = {}, status = -1;
  float box[4];
  std::vector<int> table(600, 0);
  TRIM_BOUNDARY_TO_UV_FIXED(&n, positions, &capacity, curves.data(), surface.data(), &none, &square, &segCount, box,
                            pieces, table.data(), &status);
  GeomBuildSetHooks(GeomBuildHooks{});
  ASSERT_EQ(status, 0);
  ASSERT_EQ(n, 2);
  // The loops lie one after the other in the output, so their counts must add up to the total.
  ASSERT_EQ(positions[0] + positions[1], segCount);
  // Both arcs are cut at the seam: six pieces, one period of the seam
  // bridged by moving the pieces beyond it by +1.
  EXPECT_EQ(pieces[0], 6);
  EXPECT_EQ(pieces[1], 1);
  std::vector<float> segs(UV_SEGMENT_WORDS * segCount);
  // The records are reals stored in an array of 32-bit integers, so their bits are copied rather
  // than converted.
  std::memcpy(segs.data(), curves.data(), sizeof(float) * segs.size());
  // Each loop closes on itself and runs on from record to record.
  for (int l = 0, first = 0; l < 2; first += positions[l], ++l) {
    for (int i = first; i < first + positions[l]; ++i) {
      const float* s = &segs[UV_SEGMENT_WORDS * i];
      // The last record of a loop is followed by the first of the same loop, so this one
      // comparison covers both the inner joints and the closing one.
      const float* next = &segs[UV_SEGMENT_WORDS * (i + 1 < first + positions[l] ? i + 1 : first)];
      EXPECT_NEAR(s[1], next[0], 1e-4) << l << " " << i;
      EXPECT_NEAR(s[5], next[4], 1e-4) << l << " " << i;
    }
  }
  // The outer loop runs across u = 1 in one piece of the square's cover.
  EXPECT_NEAR(box[0], kA0 / (2 * kPi), 1e-3);
  // The limits are 5.0 / (2 pi) = 0.796 and 7.5 / (2 pi) = 1.194. The upper one lies beyond 1
  // because the loop is kept whole instead of being split at the seam.
  EXPECT_NEAR(box[1], kA1 / (2 * kPi), 1e-3);
  // The trimmed surface orients the loops: outer counter-clockwise, the
  // hole clockwise.
  std::vector<int> edgeCounts(2, 1), edgeSegs(2);
  // Each loop is declared as a single edge that holds all its segments.
  edgeSegs[0] = positions[0], edgeSegs[1] = positions[1];
  const int loopsN = 2, origin = GEOM_ORIGIN_OWN, tf = 0;
  // The trimmed surface takes the box of the loops as its parameter limits, past u = 1 included.
  const float umin = box[0], umax = box[1], vmin = box[2], vmax = box[3];
  int size = 0;
  SGM_TRIMMED_SURFACE_SIZE(surface.data(), &loopsN, positions, edgeCounts.data(), edgeSegs.data(), &size);
  std::vector<int32_t> trimmed(size + 8, 0);
  int flags[2] = {-1, -1};
  SGM_BUILD_TRIMMED_SURFACE(surface.data(), &loopsN, positions, edgeCounts.data(), edgeSegs.data(), segs.data(), &umin,
                            &umax, &vmin, &vmax, &origin, &tf, nullptr, flags, trimmed.data());
  std::vector<float> stored(UV_SEGMENT_WORDS * segCount);
  // In the stored blob the records of the first loop start at word 34, and one further word lies
  // between them and those of the second loop, hence the extra 1 in the next offset.
  GeomBlobGetReals(trimmed.data(), 27 + 7, stored.data(), UV_SEGMENT_WORDS * positions[0]);
  GeomBlobGetReals(trimmed.data(), 27 + 7 + UV_SEGMENT_WORDS * positions[0] + 1,
                   stored.data() + UV_SEGMENT_WORDS * positions[0], UV_SEGMENT_WORDS * positions[1]);
  EXPECT_EQ(TRIM_LOOP_IS_CLOCKWISE(&positions[0], stored.data()), 0);
  EXPECT_EQ(TRIM_LOOP_IS_CLOCKWISE(&positions[1], stored.data() + UV_SEGMENT_WORDS * positions[0]), 1);
  // 100,000 points of the cover u in [0.75, 1.25], v in [0.1, 0.9].
  std::mt19937 rng(53);
  // The u range reaches beyond the face at both ends, 0.796 and 1.194, so the sample holds points
  // outside the outer loop as well as points in the face and in the hole.
  std::uniform_real_distribution<double> du(0.75, 1.25), dv(0.1, 0.9);
  const double band = 0.01;
  int tested = 0, agree = 0;
  for (int k = 0; k < 100000; ++k) {
    const double u = du(rng), v = dv(rng);
    const double a = 2 * kPi * u, z = kH * v;
    // Distance in space to the boundary: sides and arcs of the face, the
    // hole's ellipse (by its implicit function over its gradient).
    const double dSides =
        std::min({std::fabs(z - kZ0), std::fabs(z - kZ1), kR * std::fabs(a - kA0), kR * std::fabs(a - kA1)});
    // The angle is used as 2 pi u without reduction, so beyond the seam it runs on past 2 pi just
    // as the face's limits do.
    const double ea = (a - kHa) / kHra, ez = (z - kHz) / kHrz;
    const double f = ea * ea + ez * ez - 1.0;
    // Dividing f by the length of its gradient gives the distance to first order. The factor kR
    // turns angle into arc length. For a point 0.21 rad from the centre at its height, f = 0.1025
    // and g = 5.25, giving 0.0195 against a true 0.02. At the centre itself g is 0 and the
    // quotient infinite, so the sides decide.
    const double g = 2 * std::hypot(ea / (kHra * kR), ez / kHrz);
    const double dHole = std::fabs(f) / g;
    const bool inFace = a >= kA0 && a <= kA1 && z >= kZ0 && z <= kZ1;
    const bool inHole = f < 0.0;
    const bool truth = inFace && !inHole;
    // The fitted loops may differ from the exact boundary by the fit tolerance, so points near it
    // prove nothing. The side distances are to whole lines rather than to the sides' extent, which
    // can skip a few more points than needed but none too few.
    if (std::min(dSides, dHole) < band) continue;
    ++tested;
    const bool loops = insideLoop(segs, 0, positions[0], u, v) && !insideLoop(segs, positions[0], positions[1], u, v);
    if (loops == truth) ++agree;
  }
  // Without this count, a band that swallowed nearly every point would still let the agreement
  // check pass.
  EXPECT_GT(tested, 90000);
  EXPECT_EQ(agree, tested);
}

TEST(TrimBoundaryToUv, CylinderHoleAcrossTheSeamAgreesWithSpace) {
  // The face of the test above with its hole about the seam: half-axes
  // 0.2 rad and 0.4 about (2 pi + 0.05, 1.5).
  GeomBuildHooks h;
  h.surfaceNearestPoint = cylinderNearest;
  GeomBuildSetHooks(h);
  std::vector<int32_t> surface = cylinder();
  // The centre is given as 2 pi + 0.05 so that it matches the unreduced angles of the samples. The
  // hole spans about 6.13 to 6.53 rad, with the seam at 6.28 inside it.
  const double ha = 2 * kPi + 0.05;
  const std::vector<int32_t> outer = outerBoundary(), inner = holeAt(ha, kHz, kHra, kHrz);
  std::vector<int32_t> curves(outer);
  curves.insert(curves.end(), inner.begin(), inner.end());
  // As in the test above, this is the room in which the curves are replaced by segment records.
  curves.resize(curves.size() + 40000, 0);
  int n = 2, positions[3] = {1, static_cast<int>(outer.size()) + 1, 0};
  const int capacity = static_cast<int>(curves.size()), square = 0;
  const MemWordIndex none = 0;
  int segCount = 0, pieces[3] = {}, status = -1;
  float box[4];
  std::vector<int> table(600, 0);
  TRIM_BOUNDARY_TO_UV_FIXED(&n, positions, &capacity, curves.data(), surface.data(), &none, &square, &segCount, box,
                            pieces, table.data(), &status);
  GeomBuildSetHooks(GeomBuildHooks{});
  ASSERT_EQ(status, 0);
  ASSERT_EQ(n, 2);
  std::vector<float> segs(UV_SEGMENT_WORDS * segCount);
  std::memcpy(segs.data(), curves.data(), sizeof(float) * segs.size());
  for (int l = 0, first = 0; l < 2; first += positions[l], ++l) {
    for (int i = first; i < first + positions[l]; ++i) {
      const float* s = &segs[UV_SEGMENT_WORDS * i];
      // The hole is cut at the seam, so its own joints need this check: a piece left one period
      // away would show up as a jump of 1 in u.
      const float* next = &segs[UV_SEGMENT_WORDS * (i + 1 < first + positions[l] ? i + 1 : first)];
      EXPECT_NEAR(s[1], next[0], 1e-4) << l << " " << i;
      EXPECT_NEAR(s[5], next[4], 1e-4) << l << " " << i;
    }
  }
  std::mt19937 rng(54);
  std::uniform_real_distribution<double> du(0.75, 1.25), dv(0.1, 0.9);
  int tested = 0, agree = 0, inHole = 0;
  for (int k = 0; k < 100000; ++k) {
    const double u = du(rng), v = dv(rng);
    const double a = 2 * kPi * u, z = kH * v;
    const double dSides =
        std::min({std::fabs(z - kZ0), std::fabs(z - kZ1), kR * std::fabs(a - kA0), kR * std::fabs(a - kA1)});
    // The ellipse is measured from the centre past the seam, so both of its halves are judged in
    // one period.
    const double ea = (a - ha) / kHra, ez = (z - kHz) / kHrz;
    const double f = ea * ea + ez * ez - 1.0;
    const double dHole = std::fabs(f) / (2 * std::hypot(ea / (kHra * kR), ez / kHrz));
    const bool truth = a >= kA0 && a <= kA1 && z >= kZ0 && z <= kZ1 && f >= 0.0;
    if (std::min(dSides, dHole) < 0.01) continue;
    ++tested;
    if (f < 0.0) ++inHole;
    const bool loops = insideLoop(segs, 0, positions[0], u, v) && !insideLoop(segs, positions[0], positions[1], u, v);
    if (loops == truth) ++agree;
  }
  // The hole covers about 3 percent of the sampled area. A minimum of points inside it makes sure
  // that the agreement says something about the hole and not just about the outer boundary.
  EXPECT_GT(inHole, 1000);
  EXPECT_EQ(agree, tested);
}

TEST(TrimBoundaryToUv, WholeSquareModeAndAHoleOutsideTheOuterLoop) {
  GeomBuildHooks h;
  h.surfaceNearestPoint = cylinderNearest;
  GeomBuildSetHooks(h);
  std::vector<int32_t> surface = cylinder();
  const MemWordIndex none = 0;
  const std::vector<int32_t> inner = hole();
  std::vector<int32_t> curves(inner);
  curves.resize(curves.size() + 20000, 0);
  // One curve goes in, but positions and pieces have spare entries, because in this mode the
  // square itself is added in front as a loop.
  int n = 1, positions[3] = {1, 0, 0}, segCount = 0, pieces[3] = {}, status = -1;
  const int capacity = static_cast<int>(curves.size()), square = 1;
  float box[4];
  std::vector<int> table(600, 0);
  TRIM_BOUNDARY_TO_UV_FIXED(&n, positions, &capacity, curves.data(), surface.data(), &none, &square, &segCount, box,
                            pieces, table.data(), &status);
  EXPECT_EQ(status, 0);
  // The count rises from 1 to 2: the four sides of the parameter square come first as the outer
  // boundary, and the curve passed in follows as the hole.
  EXPECT_EQ(n, 2);
  EXPECT_EQ(positions[0], 4);
  EXPECT_EQ(pieces[0], 4);
  EXPECT_EQ(segCount, 4 + positions[1]);
  // A hole beyond the outer boundary: status 5.
  const std::vector<int32_t> outer = outerBoundary();
  std::vector<float> pts;
  // This hole spans 2.8 to 3.2 rad, well clear of the face at 5.0 to 7.5. Moving it by a full turn
  // takes it to about 9.3 rad, which is outside too, so no shift by a period can bring it in.
  for (int i = 0; i <= 48; ++i) {
    const double f = 2 * kPi * i / 48;
    const std::vector<float> p = onCylinder(3.0 + 0.2 * std::cos(f), 1.5 + 0.4 * std::sin(f));
    pts.insert(pts.end(), p.begin(), p.end());
  }
  const std::vector<int32_t> away = through(pts);
  std::vector<int32_t> both(outer);
  both.insert(both.end(), away.begin(), away.end());
  both.resize(both.size() + 40000, 0);
  // The first call overwrote the loop count and the positions with its results, so both have to be
  // set again.
  n = 2;
  positions[0] = 1, positions[1] = static_cast<int>(outer.size()) + 1;
  const int cap2 = static_cast<int>(both.size()), plain = 0;
  TRIM_BOUNDARY_TO_UV_FIXED(&n, positions, &cap2, both.data(), surface.data(), &none, &plain, &segCount, box, pieces,
                            table.data(), &status);
  EXPECT_EQ(status, 5);
  GeomBuildSetHooks(GeomBuildHooks{});
}

using buildfixtures::planeNearest;
// Counts the calls of the hook below, so that the test can tell whether the properties were built
// again.
int gBuilt = 0;
// The block is merely allocated, not filled, since what matters here is that a handle is replaced.
// The allocation's status is passed on as the hook's result.
int planeProperties(const int32_t*, MemWordIndex* h) {
  const int words = 8, zero = 1;
  ++gBuilt;
  return MEM_ALLOC_REAL(&words, &zero, h);
}

// A closed polyline of straight members through the corners, as one
// composite curve.
std::vector<int32_t> rectangle(float x0, float x1, float y0, float y1) {
  // The first corner is repeated at the end, so each of the four sides can be taken as the pair k,
  // k + 1.
  const float c[5][3] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
  std::vector<int32_t> all;
  std::vector<int> offsets;
  for (int k = 0; k < 4; ++k) {
    const std::vector<int32_t> m = through({c[k][0], c[k][1], c[k][2], c[k + 1][0], c[k + 1][1], c[k + 1][2]});
    offsets.push_back(static_cast<int>(all.size()) + 1);
    all.insert(all.end(), m.begin(), m.end());
  }
  offsets.push_back(static_cast<int>(all.size()) + 1);
  const int n = 4, tf = 0, origin = GEOM_ORIGIN_OWN;
  float breaks[5], total = 0.0f;
  std::vector<int32_t> blob(GeomCompositeCurveWords(n, static_cast<int>(all.size())) + 8, 0);
  SGM_BUILD_COMPOSITE_CURVE(&n, offsets.data(), all.data(), &tf, nullptr, &origin, breaks, &total, blob.data());
  blob.resize(blob[1]);
  return blob;
}

TEST(TrimBoundaryToUv, ASmallOuterBoundaryNarrowsTheRangeItCoversLittleOf) {
  GeomBuildHooks h;
  h.surfaceNearestPoint = planeNearest;
  h.surfaceProperties = planeProperties;
  GeomBuildSetHooks(h);
  // 2 percent of u (x 1.6 .. 1.68 of 0 .. 4) and half of v.
  const std::vector<int32_t> outer = rectangle(1.6f, 1.68f, 0.5f, 1.5f);
  // The same boundary is run through both entries: the first pass uses the one that must leave the
  // surface's range alone, the second the one that may narrow it.
  for (int narrow = 0; narrow < 2; ++narrow) {
    // The plane is built afresh in each pass because narrowing writes new range limits into the
    // blob.
    std::vector<int32_t> plane(28, 0);
    GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1013, GEOM_ORIGIN_OWN, 0, nullptr, plane.data());
    GeomBlobSetReal(plane.data(), 19, 4.0f);
    GeomBlobSetReal(plane.data(), 21, 2.0f);
    plane[1] = 28;
    std::vector<int32_t> curves(outer);
    curves.resize(curves.size() + 20000, 0);
    int n = 1, positions[2] = {1, 0}, segCount = 0, pieces[2] = {}, status = -1;
    const int capacity = static_cast<int>(curves.size()), square = 0;
    float box[4];
    std::vector<int> table(400, 0);
    MemWordIndex handle = 0;
    // The call starts with a properties handle already in place. The counter is cleared
    // afterwards, so what it shows later is the rebuilding done by the call itself.
    ASSERT_EQ(planeProperties(plane.data(), &handle), 0);
    gBuilt = 0;
    if (narrow)
      TRIM_BOUNDARY_TO_UV(&n, positions, &capacity, curves.data(), plane.data(), &handle, &square, &segCount, box,
                          pieces, table.data(), &status);
    else
      TRIM_BOUNDARY_TO_UV_FIXED(&n, positions, &capacity, curves.data(), plane.data(), &handle, &square, &segCount, box,
                                pieces, table.data(), &status);
    ASSERT_EQ(status, 0) << narrow;
    if (narrow) {
      // u: 4 (1 - 0.02) 0.4 = 1.568 and 4 (1 + 0.02) 0.42 = 1.7136; v kept.
      EXPECT_NEAR(GeomBlobReal(plane.data(), 18), 1.568, 1e-3);
      EXPECT_NEAR(GeomBlobReal(plane.data(), 19), 1.7136, 1e-3);
      // Half of the v range is covered, which is enough for it to be left as it was.
      EXPECT_EQ(GeomBlobReal(plane.data(), 20), 0.0f);
      EXPECT_EQ(GeomBlobReal(plane.data(), 21), 2.0f);
      // The narrowed range makes the old properties stale, so exactly one rebuild is expected, and
      // the stored area has to follow: 0.1456 * 2 = 0.2912.
      EXPECT_EQ(gBuilt, 1);
      EXPECT_NEAR(GeomBlobReal(plane.data(), GEOM_SURFACE_AREA), (1.7136 - 1.568) * 2.0, 1e-3);
      // The loop in the narrowed square.
      EXPECT_NEAR(box[0], (1.6 - 1.568) / (1.7136 - 1.568), 2e-3);
      EXPECT_NEAR(box[1], (1.68 - 1.568) / (1.7136 - 1.568), 2e-3);
    } else {
      EXPECT_EQ(GeomBlobReal(plane.data(), 18), 0.0f);
      EXPECT_EQ(GeomBlobReal(plane.data(), 19), 4.0f);
      EXPECT_EQ(gBuilt, 0);
      EXPECT_NEAR(box[0], 0.4, 1e-4);
      EXPECT_NEAR(box[1], 0.42, 1e-4);
    }
    // The v limits are the same in both passes, 0.5 / 2 and 1.5 / 2, since that range does not
    // change.
    EXPECT_NEAR(box[2], 0.25, 1e-4);
    EXPECT_NEAR(box[3], 0.75, 1e-4);
    // The handle is freed in each pass, whichever block it refers to by then.
    MEM_FREE_REAL(&handle);
  }
  GeomBuildSetHooks(GeomBuildHooks{});
}

// A torus of radii 3 and 1, closed in both directions, parameters the two
// angles over [0, 2 pi] each.
constexpr double kTR = 3.0, kTr = 1.0;
std::vector<int32_t> torus() {
  // Unlike the cylinder, this surface has parameter ranges of 0 .. 1 in the header and keeps the
  // angle ranges in its body, after the two radii.
  std::vector<int32_t> b(34, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1016, GEOM_ORIGIN_OWN, 0, nullptr, b.data());
  GeomBlobSetReal(b.data(), 19, 1.0f);
  GeomBlobSetReal(b.data(), 21, 1.0f);
  const float body[6] = {static_cast<float>(kTR),    static_cast<float>(kTr), 0, static_cast<float>(2 * kPi), 0,
                         static_cast<float>(2 * kPi)};
  GeomBlobSetReals(b.data(), 27, body, 6);
  b[1] = 33;
  b[GEOM_SURFACE_CLOSED_U] = 1;
  b[GEOM_SURFACE_CLOSED_V] = 1;
  return b;
}
std::vector<float> onTorus(double a, double b) {
  // The distance from the axis is the large radius plus the tube's share, so b = 0 is the
  // outermost circle, at 4.
  const double rho = kTR + kTr * std::cos(b);
  return {static_cast<float>(rho * std::cos(a)), static_cast<float>(rho * std::sin(a)),
          static_cast<float>(kTr * std::sin(b))};
}
void torusNearest(const float* p, const int32_t* s, MemWordIndex, float* u, float* v, float* r) {
  // The angle round the tube is measured from the tube's centre circle, at distance kTR from the
  // axis. Both angles are brought into 0 .. 2 pi, so u and v each jump where the surface closes.
  double a = std::atan2(p[1], p[0]);
  if (a < 0) a += 2 * kPi;
  double b = std::atan2(p[2], std::hypot(p[0], p[1]) - kTR);
  if (b < 0) b += 2 * kPi;
  *u = static_cast<float>(a / (2 * kPi)), *v = static_cast<float>(b / (2 * kPi));
  // The derivative data come from evaluating the blob itself at the parameters found, not from a
  // second closed form, so they agree with the surface being trimmed.
  double w[27];
  int st = 0;
  SrfevlDbl(s, *u, *v, 1, w, &st);
  for (int k = 0; k < 12; ++k) r[k] = static_cast<float>(w[k]);
}
std::vector<float> torusPath(double a0, double b0, double a1, double b1, int m) {
  std::vector<float> pts;
  // The path is linear in both angles and includes its two end points, so its image in the
  // parameter plane is straight and paths with a common corner meet there.
  for (int i = 0; i <= m; ++i) {
    const double f = static_cast<double>(i) / m;
    const std::vector<float> p = onTorus(a0 + f * (a1 - a0), b0 + f * (b1 - b0));
    pts.insert(pts.end(), p.begin(), p.end());
  }
  return pts;
}
std::vector<int32_t> compositeOf(const std::vector<std::vector<int32_t>>& members) {
  std::vector<int32_t> all;
  std::vector<int> offsets;
  for (const auto& m : members)
    offsets.push_back(static_cast<int>(all.size()) + 1), all.insert(all.end(), m.begin(), m.end());
  offsets.push_back(static_cast<int>(all.size()) + 1);
  const int n = static_cast<int>(members.size()), tf = 0, origin = GEOM_ORIGIN_OWN;
  // There is one break more than there are members, and the offsets carry the same extra entry for
  // the end of the last member.
  std::vector<float> breaks(n + 1);
  float total = 0.0f;
  std::vector<int32_t> blob(GeomCompositeCurveWords(n, static_cast<int>(all.size())) + 8, 0);
  SGM_BUILD_COMPOSITE_CURVE(&n, offsets.data(), all.data(), &tf, nullptr, &origin, breaks.data(), &total, blob.data());
  blob.resize(blob[1]);
  return blob;
}

TEST(TrimBoundaryToUv, TorusFaceAcrossBothSeamsAgreesWithSpace) {
  // The face: angles -0.6 .. 0.5 round the axis by -0.7 .. 0.4 round the
  // tube, four members each cut by a seam; the hole: an ellipse of
  // half-axes 0.1 and 0.12 rad about (-0.3, -0.35).
  GeomBuildHooks h;
  h.surfaceNearestPoint = torusNearest;
  GeomBuildSetHooks(h);
  std::vector<int32_t> surface = torus();
  // The face's limits have opposite signs in both directions, so each side passes through angle 0.
  // The nearest-point hook turns negative angles into values just under 2 pi, which puts the two
  // parts of every side at opposite ends of the parameter range.
  const double a0 = -0.6, a1 = 0.5, b0 = -0.7, b1 = 0.4, ha = -0.3, hb = -0.35, hra = 0.1, hrb = 0.12;
  const std::vector<int32_t> outer =
      compositeOf({through(torusPath(a0, b0, a1, b0, 16)), through(torusPath(a1, b0, a1, b1, 16)),
                   through(torusPath(a1, b1, a0, b1, 16)), through(torusPath(a0, b1, a0, b0, 16))});
  std::vector<float> hp;
  for (int i = 0; i <= 48; ++i) {
    const double f = 2 * kPi * i / 48;
    const std::vector<float> p = onTorus(ha + hra * std::cos(f), hb + hrb * std::sin(f));
    hp.insert(hp.end(), p.begin(), p.end());
  }
  const std::vector<int32_t> inner = through(hp);
  std::vector<int32_t> curves(outer);
  curves.insert(curves.end(), inner.begin(), inner.end());
  curves.resize(curves.size() + 40000, 0);
  int n = 2, positions[3] = {1, static_cast<int>(outer.size()) + 1, 0};
  const int capacity = static_cast<int>(curves.size()), square = 0;
  const MemWordIndex none = 0;
  int segCount = 0, pieces[3] = {}, status = -1;
  float box[4];
  std::vector<int> table(600, 0);
  TRIM_BOUNDARY_TO_UV_FIXED(&n, positions, &capacity, curves.data(), surface.data(), &none, &square, &segCount, box,
                            pieces, table.data(), &status);
  GeomBuildSetHooks(GeomBuildHooks{});
  ASSERT_EQ(status, 0);
  ASSERT_EQ(n, 2);
  std::vector<float> segs(UV_SEGMENT_WORDS * segCount);
  std::memcpy(segs.data(), curves.data(), sizeof(float) * segs.size());
  for (int l = 0, first = 0; l < 2; first += positions[l], ++l) {
    for (int i = first; i < first + positions[l]; ++i) {
      const float* s = &segs[UV_SEGMENT_WORDS * i];
      const float* next = &segs[UV_SEGMENT_WORDS * (i + 1 < first + positions[l] ? i + 1 : first)];
      // This would fail by about 1 wherever a piece had not been moved across its seam, in u here
      // and in v in the next check.
      EXPECT_NEAR(s[1], next[0], 1e-4) << l << " " << i;
      EXPECT_NEAR(s[5], next[4], 1e-4) << l << " " << i;
    }
  }
  // The outer loop in one piece of the cover: u from 1 - 0.6 / 2 pi to
  // 1 + 0.5 / 2 pi, v from 1 - 0.7 / 2 pi to 1 + 0.4 / 2 pi.
  float ob[4] = {1e9f, -1e9f, 1e9f, -1e9f};
  // The box is taken from the segments of the outer loop alone. The sides are straight in the
  // parameters, so the ends of the segments reach the extremes.
  for (int i = 0; i < positions[0]; ++i) {
    const float* s = &segs[UV_SEGMENT_WORDS * i];
    ob[0] = std::min({ob[0], s[0], s[1]}), ob[1] = std::max({ob[1], s[0], s[1]});
    ob[2] = std::min({ob[2], s[4], s[5]}), ob[3] = std::max({ob[3], s[4], s[5]});
  }
  // The expected limits are about 0.905 and 1.080 in u, and 0.889 and 1.064 in v, so the loop
  // spans 1 in both directions without a break.
  EXPECT_NEAR(ob[0], 1 + a0 / (2 * kPi), 1e-4);
  EXPECT_NEAR(ob[1], 1 + a1 / (2 * kPi), 1e-4);
  EXPECT_NEAR(ob[2], 1 + b0 / (2 * kPi), 1e-4);
  EXPECT_NEAR(ob[3], 1 + b1 / (2 * kPi), 1e-4);
  // 100,000 points of the cover [0.85, 1.15]^2 against the face in angles.
  std::mt19937 rng(81);
  std::uniform_real_distribution<double> d(0.85, 1.15);
  const double band = 0.01;
  int tested = 0, agree = 0;
  for (int k = 0; k < 100000; ++k) {
    const double u = d(rng), v = d(rng);
    // Taking 1 off brings the cover back to signed angles about the corner where the seams meet,
    // the form in which the face and the hole are given.
    const double a = 2 * kPi * (u - 1), b = 2 * kPi * (v - 1);
    // Here distances are measured in radians and not in space, so the band of 0.01 is an angle
    // too.
    const double dSides = std::min({std::fabs(a - a0), std::fabs(a - a1), std::fabs(b - b0), std::fabs(b - b1)});
    const double ea = (a - ha) / hra, eb = (b - hb) / hrb;
    const double f = ea * ea + eb * eb - 1.0;
    const double dHole = std::fabs(f) / (2 * std::hypot(ea / hra, eb / hrb));
    const bool truth = a >= a0 && a <= a1 && b >= b0 && b <= b1 && f >= 0.0;
    if (std::min(dSides, dHole) < band) continue;
    ++tested;
    const bool loops = insideLoop(segs, 0, positions[0], u, v) && !insideLoop(segs, positions[0], positions[1], u, v);
    if (loops == truth) ++agree;
  }
  EXPECT_GT(tested, 80000);
  EXPECT_EQ(agree, tested);
}

TEST(TrimBoundaryToUv, TorusHoleAcrossBothSeamsAgreesWithSpace) {
  // The face of the torus test above with its hole about the corner where
  // both seams meet: an ellipse of half-axes 0.1 and 0.12 rad about
  // (0.03, -0.04), cut by the seam round the axis and the seam round the
  // tube.
  GeomBuildHooks h;
  h.surfaceNearestPoint = torusNearest;
  GeomBuildSetHooks(h);
  std::vector<int32_t> surface = torus();
  // The hole reaches from -0.07 to 0.13 round the axis and from -0.16 to 0.08 round the tube, so
  // it passes through 0 in both angles. Its pieces have to be joined across both seams and then
  // placed in the same period as the outer loop.
  const double a0 = -0.6, a1 = 0.5, b0 = -0.7, b1 = 0.4, ha = 0.03, hb = -0.04, hra = 0.1, hrb = 0.12;
  const std::vector<int32_t> outer =
      compositeOf({through(torusPath(a0, b0, a1, b0, 16)), through(torusPath(a1, b0, a1, b1, 16)),
                   through(torusPath(a1, b1, a0, b1, 16)), through(torusPath(a0, b1, a0, b0, 16))});
  std::vector<float> hp;
  for (int i = 0; i <= 48; ++i) {
    const double f = 2 * kPi * i / 48;
    const std::vector<float> p = onTorus(ha + hra * std::cos(f), hb + hrb * std::sin(f));
    hp.insert(hp.end(), p.begin(), p.end());
  }
  const std::vector<int32_t> inner = through(hp);
  std::vector<int32_t> curves(outer);
  curves.insert(curves.end(), inner.begin(), inner.end());
  curves.resize(curves.size() + 40000, 0);
  int n = 2, positions[3] = {1, static_cast<int>(outer.size()) + 1, 0};
  const int capacity = static_cast<int>(curves.size()), square = 0;
  const MemWordIndex none = 0;
  int segCount = 0, pieces[3] = {}, status = -1;
  float box[4];
  std::vector<int> table(600, 0);
  TRIM_BOUNDARY_TO_UV_FIXED(&n, positions, &capacity, curves.data(), surface.data(), &none, &square, &segCount, box,
                            pieces, table.data(), &status);
  GeomBuildSetHooks(GeomBuildHooks{});
  ASSERT_EQ(status, 0);
  ASSERT_EQ(n, 2);
  std::vector<float> segs(UV_SEGMENT_WORDS * segCount);
  std::memcpy(segs.data(), curves.data(), sizeof(float) * segs.size());
  for (int l = 0, first = 0; l < 2; first += positions[l], ++l) {
    for (int i = first; i < first + positions[l]; ++i) {
      const float* s = &segs[UV_SEGMENT_WORDS * i];
      const float* next = &segs[UV_SEGMENT_WORDS * (i + 1 < first + positions[l] ? i + 1 : first)];
      // A piece of the hole left behind one of the seams would show here or in the next line as a
      // jump of 1.
      EXPECT_NEAR(s[1], next[0], 1e-4) << l << " " << i;
      EXPECT_NEAR(s[5], next[4], 1e-4) << l << " " << i;
    }
  }
  std::mt19937 rng(82);
  std::uniform_real_distribution<double> d(0.85, 1.15);
  int tested = 0, agree = 0, inHole = 0;
  for (int k = 0; k < 100000; ++k) {
    const double u = d(rng), v = d(rng);
    const double a = 2 * kPi * (u - 1), b = 2 * kPi * (v - 1);
    const double dSides = std::min({std::fabs(a - a0), std::fabs(a - a1), std::fabs(b - b0), std::fabs(b - b1)});
    const double ea = (a - ha) / hra, eb = (b - hb) / hrb;
    const double f = ea * ea + eb * eb - 1.0;
    const double dHole = std::fabs(f) / (2 * std::hypot(ea / hra, eb / hrb));
    const bool truth = a >= a0 && a <= a1 && b >= b0 && b <= b1 && f >= 0.0;
    if (std::min(dSides, dHole) < 0.01) continue;
    ++tested;
    if (f < 0.0) ++inHole;
    const bool loops = insideLoop(segs, 0, positions[0], u, v) && !insideLoop(segs, positions[0], positions[1], u, v);
    if (loops == truth) ++agree;
  }
  // The hole takes up about 1 percent of the sampled square, near 1000 points before the band is
  // removed, so the minimum is set lower than for the cylinder.
  EXPECT_GT(inHole, 500);
  EXPECT_EQ(agree, tested);
}

TEST(TrimBoundaryToUv, AFaceBoundedByTheSeamAgreesWithSpace) {
  // The face of angles 1.5 pi .. 2 pi, heights 0.5 .. 2.5, whose composite
  // boundary starts with its side on the seam (angle 0, fitted at u = 0);
  // a hole about (5.9 rad, 1.5).
  GeomBuildHooks h;
  h.surfaceNearestPoint = cylinderNearest;
  GeomBuildSetHooks(h);
  std::vector<int32_t> surface = cylinder();
  const double a0 = 1.5 * kPi, ha = 5.9, hz = 1.5, hra = 0.1, hrz = 0.2;
  // The side on the seam has y = 0 exactly, so the hook reports u = 0 for all of it, although the
  // rest of the face lies between u = 0.75 and 1. It has to be moved by a period to join its
  // neighbours.
  std::vector<float> seam = onCylinder(0.0, kZ0), s2 = onCylinder(0.0, kZ1);
  seam.insert(seam.end(), s2.begin(), s2.end());
  std::vector<int32_t> top = arc(static_cast<float>(kZ1), static_cast<float>(a0), static_cast<float>(2 * kPi));
  // Starting with the side on the seam going up, the top must run back from 2 pi to 1.5 pi, so its
  // arc is reversed. The left side then goes down and the bottom arc returns to the seam.
  top[GEOM_BLOB_DIRECTION] = 1;
  std::vector<float> left = onCylinder(a0, kZ1), l2 = onCylinder(a0, kZ0);
  left.insert(left.end(), l2.begin(), l2.end());
  const std::vector<int32_t> outer =
      compositeOf({through(seam), top, through(left),
                   arc(static_cast<float>(kZ0), static_cast<float>(a0), static_cast<float>(2 * kPi))});
  std::vector<float> hp;
  for (int i = 0; i <= 48; ++i) {
    const double f = 2 * kPi * i / 48;
    const std::vector<float> p = onCylinder(ha + hra * std::cos(f), hz + hrz * std::sin(f));
    hp.insert(hp.end(), p.begin(), p.end());
  }
  const std::vector<int32_t> inner = through(hp);
  std::vector<int32_t> curves(outer);
  curves.insert(curves.end(), inner.begin(), inner.end());
  curves.resize(curves.size() + 40000, 0);
  int n = 2, positions[3] = {1, static_cast<int>(outer.size()) + 1, 0};
  const int capacity = static_cast<int>(curves.size()), square = 0;
  const MemWordIndex none = 0;
  int segCount = 0, pieces[3] = {}, status = -1;
  float box[4];
  std::vector<int> table(600, 0);
  TRIM_BOUNDARY_TO_UV_FIXED(&n, positions, &capacity, curves.data(), surface.data(), &none, &square, &segCount, box,
                            pieces, table.data(), &status);
  GeomBuildSetHooks(GeomBuildHooks{});
  ASSERT_EQ(status, 0);
  ASSERT_EQ(n, 2);
  std::vector<float> segs(UV_SEGMENT_WORDS * segCount);
  std::memcpy(segs.data(), curves.data(), sizeof(float) * segs.size());
  // Points of the cover u in [-0.5, 1.5]: inside the loops exactly where
  // the angle (modulo 2 pi) lies in the face and off the hole, outside a
  // band of 0.01 about the boundary.
  std::mt19937 rng(7);
  // The range covers two periods of u, so the answer does not depend on the period in which the
  // loops were laid down.
  std::uniform_real_distribution<double> du(-0.5, 1.5), dv(0.05, 0.95);
  int tested = 0, agree = 0, inside = 0;
  for (int k = 0; k < 40000; ++k) {
    const double u = du(rng), v = dv(rng);
    // fmod keeps the sign of its argument, so negative angles need a full turn added: u = -0.2
    // gives 0.8 of a turn.
    double a = std::fmod(2 * kPi * u, 2 * kPi);
    if (a < 0) a += 2 * kPi;
    const double z = kH * v;
    const double dSides =
        std::min({std::fabs(z - kZ0), std::fabs(z - kZ1), kR * std::fabs(a - a0), kR * std::min(a, 2 * kPi - a)});
    const double ea = (a - ha) / hra, ez = (z - hz) / hrz, f = ea * ea + ez * ez - 1.0;
    const double dHole = std::fabs(f) / (2 * std::hypot(ea / (hra * kR), ez / hrz));
    // For the side on the seam, the distance used above is the smaller of a and 2 pi - a, so
    // points on both sides of the seam are left out.
    if (std::min(dSides, dHole) < 0.01) continue;
    const bool truth = a >= a0 && z >= kZ0 && z <= kZ1 && f >= 0.0;
    // The loops cover the face once: count the point in any period.
    bool loops = false;
    // The loops may have ended up near u = 1 or near u = 0, so the point is tried one period
    // lower, unshifted and one higher. A point at u = -0.2 is found at 0.8 if the loops lie there.
    for (double shift : {-1.0, 0.0, 1.0})
      loops = loops || (insideLoop(segs, 0, positions[0], u + shift, v) &&
                        !insideLoop(segs, positions[0], positions[1], u + shift, v));
    ++tested;
    if (truth) ++inside;
    if (loops == truth) ++agree;
  }
  // About a fifth of the samples fall in the face, so this makes sure that the inside is tested as
  // well as the outside.
  EXPECT_GT(inside, 3000);
  EXPECT_EQ(agree, tested);
}

TEST(TrimBoundaryToUv, ASeamPieceMovesToTheSideOfTheRestOfItsLoop) {
  // Outer loops of three pieces on the cylinder, the second along the seam
  // at u = 0, and the middle of a hole at the angle of u = 0.8.
  GeomBuildHooks h;
  h.surfaceNearestPoint = cylinderNearest;
  GeomBuildSetHooks(h);
  std::vector<int32_t> surface = cylinder();
  // The hole's point is given in space, so its u of 0.8 has to be recovered through the
  // nearest-point hook.
  const std::vector<float> q = onCylinder(0.8 * 2 * kPi, 1.5);
  const MemWordIndex none = 0;
  struct Case {
    float lo, hi;     // u of the two other pieces
    bool withPoint;   // the hole's point given (two loops) or not
    float expectedU;  // u of the seam piece afterwards
  };
  // In the third case the gaps are 0.35 to the seam at 0 and 0.4 to the one at 1, so distance
  // alone would choose 0; the hole at 0.8 lies between 0.6 and 1 and can be enclosed just by
  // moving to 1. In the fourth the gaps are 0.1 and 0.15, and 0.8 already lies between 0.1 and
  // 0.85.
  const Case cases[] = {
      {0.75f, 1.0f, false, 1.0f},  // the rest reaches the seam at 1
      {0.0f, 0.25f, false, 0.0f},  // the rest reaches the seam at 0
      {0.35f, 0.6f, true, 1.0f},   // nearer 0; the hole lies beyond towards 1
      {0.1f, 0.85f, true, 0.0f},   // nearer 0; the hole within the rest
      {0.35f, 0.6f, false, 0.0f},  // nearer 0 and no hole: stays
  };
  for (const Case& c : cases) {
    std::vector<float> segs;
    // These records also fill words 8 to 11, the smallest and largest u and then v of the segment.
    // The function under test has to keep them up to date when it moves a piece.
    const auto seg = [&](float u0, float v0, float u1, float v1) {
      segs.insert(segs.end(), {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, std::min(u0, u1), std::max(u0, u1),
                               std::min(v0, v1), std::max(v0, v1)});
    };
    // The loop goes from hi down to lo, up the seam at u = 0 and back from lo to hi. Each piece
    // starts at the v where the one before ends, so the seam piece's u is what remains to be
    // settled.
    seg(c.hi, 0.2f, c.lo, 0.5f);
    seg(0.0f, 0.5f, 0.0f, 0.8f);
    seg(c.lo, 0.8f, c.hi, 0.2f);
    // The seam piece is given by its number counted from 1, and the surface is declared closed in
    // u but open in v.
    const int loops = c.withPoint ? 2 : 1, np = 3, seam = 2, count = 3, cu = 1, cv = 0;
    const std::vector<int> table = {1, 9, 1, 9, 1, 9};  // leading dimension 2 when there is a hole
    const std::vector<int> one = {1, 1, 1};
    // The box starts at u = 0 because it takes in the seam piece where it lies before the call.
    float box[4] = {0.0f, c.hi, 0.2f, 0.8f};
    UV_LOOP_SEAM_PIECE_FIX(&loops, surface.data(), q.data(), &none, &cu, &cv, box, &np, &seam, &count,
                           c.withPoint ? table.data() : one.data(), segs.data());
    // Records are 12 reals long, so 12 and 13 are the start and end u of the second piece and 20
    // is the smallest u in its own box. All three must move together.
    EXPECT_FLOAT_EQ(segs[12], c.expectedU) << c.lo << " " << c.hi;
    EXPECT_FLOAT_EQ(segs[13], c.expectedU) << c.lo << " " << c.hi;
    EXPECT_FLOAT_EQ(segs[20], c.expectedU) << c.lo << " " << c.hi;
    EXPECT_FLOAT_EQ(segs[0], c.hi) << "the other pieces stay";
    // The box of the whole loop follows the move: if the piece goes to 1, the upper limit becomes
    // 1 and the lower one rises from 0 to lo; if it stays, neither changes.
    EXPECT_FLOAT_EQ(box[1], std::max(c.hi, c.expectedU));
    EXPECT_FLOAT_EQ(box[0], c.expectedU == 1.0f ? c.lo : 0.0f);
  }
  GeomBuildSetHooks(GeomBuildHooks{});
}

}  // namespace h53_trimboundary_test
