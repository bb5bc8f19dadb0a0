// The fit through samples of a curve on a B-spline surface (form 110) whose
// chain crosses a C0 knot line of the surface: with the surface joints of
// the geometry services in the builders' table, each entry of the fit puts
// a joint of its chain where the curve turns its corner. The surface is a
// plane sheet z = 0 of degree 2 in u with a double knot and degree 1 in v,
// so the curve's corner and sides are known from its poles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/build/samplefit.h"
#include "geom/eval/geocubicseg.h"
#include "geom/eval/geosurface.h"
#include "geom/math/uvchain.h"
#include "sgm/sgmmassprop.h"
#include "tests/geom/build/buildfixtures.h"
#include "tests/geom/geomtestblobs.h"

namespace {

using geomtest::fl;
using geomtest::word;

struct SfjXY {
  double x, y;
};

// Quadratic B-spline of the u poles p[0..4] over knots 0, 0, 0, k, k, 1, 1,
// 1 at u: the piece before the double knot runs over p[0..2], the one after
// over p[2..4], each a Bezier arc of its span.
SfjXY sfjRow(const SfjXY* p, double k, double u) {
  const SfjXY* q = u <= k ? p : p + 2;
  const double s = u <= k ? u / k : (u - k) / (1.0 - k);
  const double a = (1 - s) * (1 - s), b = 2 * s * (1 - s), c = s * s;
  return {a * q[0].x + b * q[1].x + c * q[2].x, a * q[0].y + b * q[1].y + c * q[2].y};
}

struct SfjHooks {
  explicit SfjHooks(bool joints) {
    GeomBuildHooks h;
    h.surfaceNearestPoint = buildfixtures::planeNearest;
    if (joints) h.surfaceJoints = SgmSurfaceKnotBreaks;
    GeomBuildSetHooks(h);
  }
  ~SfjHooks() { GeomBuildSetHooks(GeomBuildHooks{}); }
};

void sfjSegAt(const float* segs, int i, double t, double* uv) {
  double out[9];
  const int n = 0;
  TRIM_LOOP_SEGMENT_EVAL(segs + UV_SEGMENT_WORDS * i, &t, &n, out);
  uv[0] = out[0], uv[1] = out[1];
}

}  // namespace

// Four seeds: the double knot anywhere in [0.3, 0.7], the corner pole
// jittered. Every entry (main, tolerance, end points adaptive and even)
// gives a chain with a segment end on the corner (to 2e-5 of the plane's
// unit square), every point of it within the tolerance of the curve's two
// sides.
TEST(FitThroughSamplesSurfaceJoints, ACurveAcrossAC0KnotLineIsFittedWithAJointThere) {
  SfjHooks hooks(true);
  const std::vector<int32_t> plane = buildfixtures::planeBlob(4.0f, 2.0f);
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double k = fl(0.3 + 0.4 * unit(g));
    const SfjXY p[5] = {{0.2, 0.2},
                        {fl(0.5 + 0.6 * unit(g)), 0.3},
                        {fl(1.5 + 0.4 * unit(g)), fl(0.8 + 0.1 * unit(g))},
                        {fl(2.4 + 0.4 * unit(g)), 0.3},
                        {3.6, 0.6}};
    const SfjXY side = {0.2, 1.0};
    // Net 5 x 2, orders 3 and 2; the v row adds `side`.
    std::vector<int32_t> data = {5, 2, 3, 2, 0};
    for (double x : {0.0, 0.0, 0.0, k, k, 1.0, 1.0, 1.0}) data.push_back(word(x));
    for (double x : {0.0, 0.0, 1.0, 1.0}) data.push_back(word(x));
    for (int j = 0; j < 2; ++j)
      for (const SfjXY& q : p) data.insert(data.end(), {word(q.x + j * side.x), word(q.y + j * side.y), word(0.0)});
    const std::vector<int32_t> sheet = geomtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, data);
    std::vector<double> ju, jv;
    ASSERT_TRUE(SgmSurfaceKnotBreaks(sheet.data(), &ju, &jv));
    // The chain: a straight line of the parameters, every value exact in
    // single precision.
    const double u0 = 1.0 / 32, u1 = 31.0 / 32, v0 = 0.25, v1 = 0.75;
    std::vector<int32_t> d = {2,
                              14,
                              1,
                              word(0.0),
                              word(1.0),
                              word(u0),
                              word(u1),
                              word(u1 - u0),
                              word(u1 - u0),
                              word(v0),
                              word(v1),
                              word(v1 - v0),
                              word(v1 - v0)};
    d.insert(d.end(), sheet.begin(), sheet.end());
    const std::vector<int32_t> curve = geomtest::curveBlob(110, d);
    auto at = [&](double t) {
      const double u = u0 + t * (u1 - u0), v = v0 + t * (v1 - v0);
      const SfjXY r = sfjRow(p, k, u);
      return SfjXY{r.x + v * side.x, r.y + v * side.y};
    };
    const double tc = (k - u0) / (u1 - u0);
    const SfjXY corner = at(tc);
    // The curve densely on each side of the corner.
    std::vector<SfjXY> dense;
    for (int i = 0; i <= 800; ++i) dense.push_back(at(tc * i / 800.0));
    for (int i = 1; i <= 800; ++i) dense.push_back(at(tc + (1.0 - tc) * i / 800.0));
    auto toCurve = [&](double x, double y) {
      double best = 1e30;
      for (size_t i = 0; i + 1 < dense.size(); ++i) {
        const double dx = dense[i + 1].x - dense[i].x, dy = dense[i + 1].y - dense[i].y, ll = dx * dx + dy * dy;
        const double s = ll > 0 ? std::clamp(((x - dense[i].x) * dx + (y - dense[i].y) * dy) / ll, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(dense[i].x + s * dx - x, dense[i].y + s * dy - y));
      }
      return best;
    };
    const MemWordIndex none = 0;
    const float tol = 0.01f;
    const SfjXY a = at(0.0), b = at(1.0);
    const float ends[6] = {static_cast<float>(a.x), static_cast<float>(a.y), 0.0f,
                           static_cast<float>(b.x), static_cast<float>(b.y), 0.0f};
    for (int entry = 0; entry < 4; ++entry) {
      const std::string what = "seed " + std::to_string(seed) + ", entry " + std::to_string(entry);
      std::vector<float> segs(UV_SEGMENT_WORDS * GEOM_SAMPLE_FIT_MAX_SEGMENTS);
      int count = 0, samples = entry == 3 ? 15 : 0;
      if (entry == 0)
        SGM_FIT_PWC_THROUGH_SAMPLES(curve.data(), const_cast<int32_t*>(plane.data()), &none, &count, segs.data());
      if (entry == 1)
        SGM_FIT_PWC_THROUGH_SAMPLES_E3(curve.data(), const_cast<int32_t*>(plane.data()), &none, &count, &tol,
                                       segs.data());
      if (entry >= 2)
        SGM_FIT_PWC_THROUGH_SAMPLES_E2(curve.data(), const_cast<int32_t*>(plane.data()), &none, ends, &tol, &samples,
                                       &count, segs.data());
      ASSERT_GE(count, 2) << what;
      double joint = 1e30, worst = 0.0;
      for (int i = 0; i < count; ++i) {
        for (int e = 0; e <= 1; ++e) {
          double uv[2];
          sfjSegAt(segs.data(), i, e, uv);
          joint = std::min(joint, std::hypot(uv[0] - corner.x / 4.0, uv[1] - corner.y / 2.0));
        }
        for (int s = 0; s <= 16; ++s) {
          double uv[2];
          sfjSegAt(segs.data(), i, s / 16.0, uv);
          worst = std::max(worst, toCurve(4.0 * uv[0], 2.0 * uv[1]));
        }
      }
      EXPECT_LT(joint, 2e-5) << what << ": no joint of the chain on the corner";
      EXPECT_LT(worst, entry == 0 ? 0.005 : tol) << what;
    }
  }
}
