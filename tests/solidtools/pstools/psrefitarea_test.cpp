// The area of the refit of B-spline faces with holes, settled by an
// integration of the test's own that shares nothing with the library's
// measures or with Green's theorem: strips of the trimmed parameter square,
// each line of a Gauss rule crossed with the loops (roots of the segments'
// cubics) and integrated between its crossings, the panels broken at a fine
// grid, at the lines where the surface's speed jumps (its knot lines and
// patch edges) and at the loops' extreme values, their nodes drawn together
// at the panels' ends so that a loop's tangent point leaves no square-root
// error.
// The refit's area (both outputs) matches Open CASCADE's face at a tight
// precision, and the library's measure of the refit (SgmBlobSurfaceArea,
// its cached area cleared) matches the strip integration over seeded faces
// with two holes at random places.
#include <gtest/gtest.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/solidkernel/skimpl.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmsurftrim.h"
#include "solidtools/pstools/psface2trim.h"
#include "solidtools/pstools/psrefit.h"
#include "tests/geom/trimarea.h"
#include "tests/sgm/intersect/ixsplit.h"
#include "tests/solidtools/pstools/psfaceconv.h"
#include "tests/solidtools/pstools/psrefitfixtures.h"

namespace psrefitarea_test {
namespace {

// Gauss-Legendre nodes and weights on [0, 1], six points.
constexpr double kX[6] = {0.033765242898423975, 0.16939530676686776, 0.38069040695840156,
                          0.61930959304159844,  0.83060469323313224, 0.96623475710157603};
constexpr double kW[6] = {0.085662246189585178, 0.18038078652406930, 0.23395696728634552,
                          0.23395696728634552,  0.18038078652406930, 0.085662246189585178};

double hermite(const float* w, double t) {
  const double t2 = t * t, t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * w[0] + (-2 * t3 + 3 * t2) * w[1] + (t3 - 2 * t2 + t) * w[2] + (t3 - t2) * w[3];
}

// The roots in [0, 1] of f(x) = y on a cubic Hermite: none where y lies
// outside the hull of its Bezier points, else by bisection on each of the
// (at most three) pieces between the roots of its derivative.
void roots(const float* w, double y, std::vector<double>* out) {
  const double b1 = w[0] + w[2] / 3.0, b2 = w[1] - w[3] / 3.0;
  if (y < std::min({double(w[0]), double(w[1]), b1, b2}) || y > std::max({double(w[0]), double(w[1]), b1, b2})) return;
  // f'(x) = a x^2 + b x + c.
  const double a = 6.0 * w[0] - 6.0 * w[1] + 3.0 * w[2] + 3.0 * w[3];
  const double b = -6.0 * w[0] + 6.0 * w[1] - 4.0 * w[2] - 2.0 * w[3];
  const double c = w[2];
  double ends[4] = {0.0, 1.0, 1.0, 1.0};
  int n = 1;
  if (std::fabs(a) > 1e-14 * (std::fabs(b) + std::fabs(c))) {
    const double disc = b * b - 4 * a * c;
    if (disc > 0) {
      const double q = -0.5 * (b + std::copysign(std::sqrt(disc), b));
      double r1 = q / a, r2 = q != 0 ? c / q : r1;
      if (r1 > r2) std::swap(r1, r2);
      if (r1 > 0 && r1 < 1) ends[n++] = r1;
      if (r2 > 0 && r2 < 1 && r2 > ends[n - 1]) ends[n++] = r2;
    }
  } else if (b != 0) {
    const double r = -c / b;
    if (r > 0 && r < 1) ends[n++] = r;
  }
  ends[n] = 1.0;
  for (int i = 0; i < n; ++i) {
    double lo = ends[i], hi = ends[i + 1];
    double flo = hermite(w, lo) - y;
    const double fhi = hermite(w, hi) - y;
    if ((flo < 0) == (fhi < 0)) continue;
    for (int it = 0; it < 60; ++it) {
      const double m = 0.5 * (lo + hi), fm = hermite(w, m) - y;
      if ((fm < 0) == (flo < 0)) {
        lo = m, flo = fm;
      } else {
        hi = m;
      }
    }
    out->push_back(0.5 * (lo + hi));
  }
}

double jacobian(const int32_t* blob, double s, double t) {
  double r[21] = {};
  int st = -1;
  SrfevlDbl(blob, s, t, 1, r, &st);
  const double *a = r + 6, *b = r + 9;
  return std::hypot(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}

// The panels of [a, b] broken at the grid of `cells` and at the values
// given, with nodes drawn to the ends (x -> 3x^2 - 2x^3).
template <typename F>
double integrate(double a, double b, int cells, const std::vector<double>& breaks, F f) {
  std::vector<double> cuts = {a, b};
  for (int k = 1; k < cells; ++k)
    if (double(k) / cells > a && double(k) / cells < b) cuts.push_back(double(k) / cells);
  for (double x : breaks)
    if (x > a && x < b) cuts.push_back(x);
  std::sort(cuts.begin(), cuts.end());
  double sum = 0.0;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    const double lo = cuts[i], hi = cuts[i + 1];
    if (!(hi - lo > 1e-15)) continue;
    for (int k = 0; k < 6; ++k) {
      const double x = kX[k], g = 3 * x * x - 2 * x * x * x, dg = 6 * x - 6 * x * x;
      sum += kW[k] * (hi - lo) * dg * f(lo + (hi - lo) * g);
    }
  }
  return sum;
}

// The trimmed blob's area by strips of its unit square; the panels break
// at the lines where the surface's speed jumps (knot lines and patch
// edges), found by sampling and bisection.
double stripArea(const int32_t* blob) {
  const trimarea::GreenArea lines(blob);
  const std::vector<double>&sJumps = lines.jumps(0), &tJumps = lines.jumps(1);
  const ixtest::TrimLoops loops = ixtest::readTrimLoops(blob);
  double c0, d0, c1, d1;
  SgmTrimUvToBox(blob, 0, 0, &c0, &d0);
  SgmTrimUvToBox(blob, 1, 1, &c1, &d1);
  // The segments in the unit square.
  std::vector<std::array<float, 8>> segs;
  for (size_t k = 0; k < loops.segCounts.size(); ++k)
    for (int s = 0; s < loops.segCounts[k]; ++s) {
      const float* g = &loops.segs[12 * static_cast<size_t>(loops.first[k] + s)];
      const double su = c1 - c0, sv = d1 - d0;
      segs.push_back({static_cast<float>((g[0] - c0) / su), static_cast<float>((g[1] - c0) / su),
                      static_cast<float>(g[2] / su), static_cast<float>(g[3] / su),
                      static_cast<float>((g[4] - d0) / sv), static_cast<float>((g[5] - d0) / sv),
                      static_cast<float>(g[6] / sv), static_cast<float>(g[7] / sv)});
    }
  // The panels of t break at the loops' extreme values in t (roots of v')
  // and at the joins of their segments.
  std::vector<double> extremes;
  for (const auto& g : segs) {
    // v'(x) = a x^2 + b x + c.
    const double qa = 6.0 * g[4] - 6.0 * g[5] + 3.0 * g[6] + 3.0 * g[7];
    const double qb = -6.0 * g[4] + 6.0 * g[5] - 4.0 * g[6] - 2.0 * g[7], qc = g[6];
    std::vector<double> r;
    if (std::fabs(qa) > 1e-14 * (std::fabs(qb) + std::fabs(qc))) {
      const double disc = qb * qb - 4 * qa * qc;
      if (disc >= 0) {
        const double q = -0.5 * (qb + std::copysign(std::sqrt(disc), qb));
        r.push_back(q / qa);
        if (q != 0) r.push_back(qc / q);
      }
    } else if (qb != 0) {
      r.push_back(-qc / qb);
    }
    for (double x : r)
      if (x > 0 && x < 1) extremes.push_back(hermite(g.data() + 4, x));
    extremes.push_back(g[4]);
  }
  extremes.insert(extremes.end(), tJumps.begin(), tJumps.end());
  // The segments whose hull in t meets each of kBins bands of t.
  constexpr int kBins = 512;
  std::vector<std::vector<size_t>> bins(kBins);
  for (size_t i = 0; i < segs.size(); ++i) {
    const auto& g = segs[i];
    const double b1 = g[4] + g[6] / 3.0, b2 = g[5] - g[7] / 3.0;
    const double lo = std::min({double(g[4]), double(g[5]), b1, b2}),
                 hi = std::max({double(g[4]), double(g[5]), b1, b2});
    const int i0 = std::clamp(static_cast<int>(std::floor(lo * kBins)), 0, kBins - 1);
    const int i1 = std::clamp(static_cast<int>(std::floor(hi * kBins)), 0, kBins - 1);
    for (int j = i0; j <= i1; ++j) bins[j].push_back(i);
  }
  constexpr int kCells = 16;
  return integrate(0.0, 1.0, kCells, extremes, [&](double t) {
    std::vector<double> xs;
    for (size_t i : bins[std::clamp(static_cast<int>(std::floor(t * kBins)), 0, kBins - 1)]) {
      std::vector<double> r;
      roots(segs[i].data() + 4, t, &r);
      for (double x : r) xs.push_back(hermite(segs[i].data(), x));
    }
    std::sort(xs.begin(), xs.end());
    double line = 0.0;
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      line += integrate(xs[i], xs[i + 1], kCells, sJumps, [&](double s) { return jacobian(blob, s, t); });
    return line;
  });
}

// The face under the slab's top pierced by the holes (x, y, radius), its
// blob and Open CASCADE's area of it.
struct SlabFace {
  std::vector<int32_t> blob;
  double occArea = 0.0;
};

// The refit of the face in the output asked for, and the library's measure
// of it (its cached area cleared): the measure within 1e-6 of `strip`, the
// strip integration of this refit or, for the B-spline output, of the
// bicubic one of the same face, whose surface it takes exactly (their
// integrations differ by under 1e-7). With no strip given, the refit's own
// integration is made, checked within 2e-6 of the library's face (the
// refit's tolerance allowing) and kept in *strip.
void refitAndMeasure(const std::vector<int32_t>& blob, double occArea, int nurbs, double* strip, int32_t** held) {
  SCOPED_TRACE(nurbs ? "B-spline output" : "bicubic output");
  ASSERT_EQ(SurfaceRefit(PS_REFIT_QUIET, blob.data(), 0, nurbs, 1e-4, held), 0);
  std::vector<int32_t> out(*held, *held + (*held)[1]);
  ASSERT_EQ(out[0], SGM_SURFACE_FORM_TRIMMED);
  if (!(*strip > 0.0)) {
    *strip = stripArea(out.data());
    EXPECT_NEAR(*strip / occArea, 1.0, 2e-6);
  }
  // The refit caches its input's area; the measure integrates without it.
  const float none = -1.0f;
  std::memcpy(&out[26], &none, sizeof none);
  EXPECT_NEAR(SgmBlobSurfaceArea(out.data()) / *strip, 1.0, 1e-6) << "the measure of the refit";
  SurfaceRefit(PS_REFIT_RELEASE, nullptr, 0, 0, 0.0, held);
}

class PsRefitBSplineArea : public psrefittest::RefitTest {
 protected:
  SlabFace slabFace(const std::vector<std::array<double, 3>>& holes, bool rational) {
    const TopoDS_Shape body = psrefittest::pierce(psrefittest::bsplineSlab(rational), psrefittest::uprightHoles(holes));
    SlabFace out;
    for (int f : bodyFaces(body)) {
      const TopoDS_Face tf = TopoDS::Face(sk::find(f)->shape);
      if (BRepAdaptor_Surface(tf).GetType() != GeomAbs_BSplineSurface) continue;
      GProp_GProps props;
      BRepGProp::SurfaceProperties(tf, props, 1e-10);
      out.occArea = props.Mass();
      out.blob = faceBlob(f);
    }
    EXPECT_FALSE(out.blob.empty());
    return out;
  }
};

TEST_F(PsRefitBSplineArea, TwoHolesBothOutputs) {
  const struct {
    const char* what;
    std::vector<std::array<double, 3>> holes;
    bool rational;
  } cases[] = {
      {"two holes, rational", {{3.5, 3.0, 1.4}, {8.5, 6.5, 1.8}}, true},
      {"two holes across span edges", {{2.4, 3.0, 1.0}, {8.4, 6.5, 1.3}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SlabFace face = slabFace(c.holes, c.rational);
    ASSERT_FALSE(face.blob.empty());
    double strip = 0.0;
    for (int nurbs : {0, 1}) refitAndMeasure(face.blob, face.occArea, nurbs, &strip, &held_);
  }
}

// Two holes of random radii at random places of the slab's top, apart and
// clear of its sides, over a rational or polynomial sheet; the output
// alternates with the seed, each refit against its own strip integration.
TEST_F(PsRefitBSplineArea, SeededTwoHoleFaces) {
  for (unsigned seed : {6u, 19u, 31u}) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::array<double, 3>> holes;
    while (holes.size() < 2) {
      const double r = 0.6 + 1.2 * unit(gen);
      const double x = r + 0.4 + (11.2 - 2 * r) * unit(gen), y = r + 0.4 + (9.2 - 2 * r) * unit(gen);
      if (!holes.empty() && std::hypot(x - holes[0][0], y - holes[0][1]) < r + holes[0][2] + 0.5) continue;
      holes.push_back({x, y, r});
    }
    const SlabFace face = slabFace(holes, unit(gen) < 0.5);
    ASSERT_FALSE(face.blob.empty());
    double strip = 0.0;
    refitAndMeasure(face.blob, face.occArea, static_cast<int>(seed % 2), &strip, &held_);
  }
}

}  // namespace
}  // namespace psrefitarea_test
