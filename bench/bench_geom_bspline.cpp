// Evaluation of a bicubic B-spline surface with its first derivatives at
// grids of 10^4 and 10^5 points, through the surface dispatcher and through
// the form's own entry, beside the modelling library's evaluation of the
// same surface (same poles and knots) at the same points and a plain bicubic
// polynomial with its derivatives. Items are points.
#include <benchmark/benchmark.h>

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geosurface.h"
#include "geom/eval/geosurfspline.h"

namespace {

// Evaluates one bicubic B-spline surface through three entries and a plain polynomial as a
// yardstick, each at the same square grid of parameter points. The surface is built twice from
// geomBsPoint and the constants below: as a block of 32-bit words by geomBsBlob, and as a
// Geom_BSplineSurface by geomBsOcc. A change to the poles or knots must therefore reach both
// builders, or the timings no longer concern the same surface. Building happens before the timed
// loops, and each loop adds results into a sum that is kept alive.
constexpr int kGeomBsCount = 20;
constexpr int kGeomBsOrder = 4;
// Number of knot spans between the clamped ends: 20 - 4 + 1 = 17.
constexpr int kGeomBsSpans = kGeomBsCount - kGeomBsOrder + 1;

// The result is rounded to float for both builders, so their poles agree exactly.
float geomBsPoint(int i, int j, int c) {
  return static_cast<float>(c == 0 ? i : (c == 1 ? j : std::sin(0.3 * i) * std::cos(0.2 * j)));
}

void geomBsPush(std::vector<int32_t>& w, float f) {
  int32_t k;
  // Copies the bit pattern and does not convert the number; the blob mixes integers and floats in
  // one array of words.
  std::memcpy(&k, &f, 4);
  w.push_back(k);
}

// The surface blob: 20 x 20 points, order 4 both ways, clamped uniform
// knots on [0, 1], identity placement, parameter ranges [0, 1].
std::vector<int32_t> geomBsBlob() {
  // These 27 words put the form's own data at index 27, which has to be where
  // BM_GeomBsplineFormEntry points, SGM_SURFACE_HEADER_LENGTH - 1.
  std::vector<int32_t> b(27, 0);
  b[0] = SGM_SURFACE_FORM_BSPLINE;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  const std::vector<int32_t> head = {kGeomBsCount, kGeomBsCount, kGeomBsOrder, kGeomBsOrder, 0};
  b.insert(b.end(), head.begin(), head.end());
  for (int dir = 0; dir < 2; ++dir)
    for (int i = 0; i < kGeomBsCount + kGeomBsOrder; ++i) {
      // Each direction gets 24 knots: i = 0 to 3 give 0, i = 4 to 19 give 1/17 to 16/17, and i =
      // 20 to 23 give 1.
      const int k = i - kGeomBsOrder + 1;
      geomBsPush(b, k <= 0 ? 0.0f : (k >= kGeomBsSpans ? 1.0f : static_cast<float>(k) / kGeomBsSpans));
    }
  for (int j = 0; j < kGeomBsCount; ++j)
    for (int i = 0; i < kGeomBsCount; ++i)
      for (int c = 0; c < 3; ++c) geomBsPush(b, geomBsPoint(i, j, c));
  const float header[9] = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f};  // ranges .. area
  // Nine floats fill words 18 to 26, the last of the header, right up to the form's data.
  std::memcpy(&b[18], header, sizeof header);
  // The total length is known only once everything is appended: 27 + 5 + 48 + 1200 = 1280 words.
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

Handle(Geom_BSplineSurface) geomBsOcc() {
  TColgp_Array2OfPnt poles(1, kGeomBsCount, 1, kGeomBsCount);
  for (int j = 0; j < kGeomBsCount; ++j)
    for (int i = 0; i < kGeomBsCount; ++i)
      poles.SetValue(i + 1, j + 1, gp_Pnt(geomBsPoint(i, j, 0), geomBsPoint(i, j, 1), geomBsPoint(i, j, 2)));
  // The library takes distinct knots with multiplicities: 18 values, the two ends counted four
  // times and the 16 inner ones once, which makes the blob's 24 knots.
  TColStd_Array1OfReal knots(1, kGeomBsSpans + 1);
  TColStd_Array1OfInteger mults(1, kGeomBsSpans + 1);
  for (int k = 0; k <= kGeomBsSpans; ++k) {
    // The division is done in float before it is widened, so the knots equal those stored in the
    // blob.
    knots.SetValue(k + 1, k == kGeomBsSpans ? 1.0 : static_cast<float>(k) / kGeomBsSpans);
    mults.SetValue(k + 1, k == 0 || k == kGeomBsSpans ? kGeomBsOrder : 1);
  }
  // The library expects degrees, one less than the order, and the same knots serve both
  // directions.
  return new Geom_BSplineSurface(poles, knots, knots, mults, mults, kGeomBsOrder - 1, kGeomBsOrder - 1);
}

void BM_GeomBsplineDispatch(benchmark::State& state) {
  const std::vector<int32_t> blob = geomBsBlob();
  const int side = static_cast<int>(state.range(0));
  for (auto _ : state) {
    double sum = 0.0;
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        double r[SGM_SURFACE_RESULT_DOUBLES];
        int st = 0;
        // Cell midpoints never reach the ends 0 and 1; with side 100 they run from 0.005 to 0.995.
        // The 1 asks for first derivatives.
        SrfevlDbl(blob.data(), (i + 0.5) / side, (j + 0.5) / side, 1, r, &st);
        sum += r[2] + r[6] + r[10];
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}

void BM_GeomBsplineFormEntry(benchmark::State& state) {
  const std::vector<int32_t> blob = geomBsBlob();
  // Skips the header, since this entry takes the form's own data and not the whole blob.
  const int32_t* data = blob.data() + SGM_SURFACE_HEADER_LENGTH - 1;
  const int side = static_cast<int>(state.range(0));
  const int order = 1;
  const float tol = 1e-10f;
  for (auto _ : state) {
    double sum = 0.0;
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        double r[SGM_SURFACE_RESULT_DOUBLES];
        int st = 0;
        const double u = (i + 0.5) / side, v = (j + 0.5) / side;
        BSPLINE_SURFACE_EVAL_DBL(data, &u, &v, &order, &tol, r, &st);
        sum += r[2] + r[6] + r[10];
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}

void BM_GeomBsplineKernelD1(benchmark::State& state) {
  const Handle(Geom_BSplineSurface) s = geomBsOcc();
  const int side = static_cast<int>(state.range(0));
  for (auto _ : state) {
    double sum = 0.0;
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        gp_Pnt p;
        gp_Vec du, dv;
        // D1 gives the point and both first derivatives, the same work as order 1 in the other two
        // entries.
        s->D1((i + 0.5) / side, (j + 0.5) / side, p, du, dv);
        sum += p.Z() + du.X() + dv.Y();
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}

// A bicubic polynomial with its first derivatives, three coordinates: the plain reference.
void BM_GeomPlainBicubic(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  double c[3][16];
  // Spreads 48 coefficients over three coordinates of 16: k = 20 lands in c[1][4].
  for (int k = 0; k < 48; ++k) c[k / 16][k % 16] = std::sin(0.7 * k);
  for (auto _ : state) {
    double sum = 0.0;
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        const double u = (i + 0.5) / side, v = (j + 0.5) / side;
        // Powers of u and their derivatives; the loops below combine them with those of v, 16
        // products for each result.
        const double a[4] = {1, u, u * u, u * u * u}, da[4] = {0, 1, 2 * u, 3 * u * u};
        const double b[4] = {1, v, v * v, v * v * v}, db[4] = {0, 1, 2 * v, 3 * v * v};
        double p[3] = {}, pu[3] = {}, pv[3] = {};
        for (int q = 0; q < 3; ++q)
          for (int m = 0; m < 4; ++m)
            for (int k = 0; k < 4; ++k) {
              p[q] += b[m] * a[k] * c[q][4 * m + k];
              pu[q] += b[m] * da[k] * c[q][4 * m + k];
              pv[q] += db[m] * a[k] * c[q][4 * m + k];
            }
        sum += p[2] + pu[0] * pv[1] - pu[1] * pv[0];
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}

}  // namespace

// Sides of 100 and 316 give 10,000 and 99,856 points per pass.
BENCHMARK(BM_GeomBsplineDispatch)->Arg(100)->Arg(316);
BENCHMARK(BM_GeomBsplineFormEntry)->Arg(100)->Arg(316);
BENCHMARK(BM_GeomBsplineKernelD1)->Arg(100)->Arg(316);
BENCHMARK(BM_GeomPlainBicubic)->Arg(100)->Arg(316);
BENCHMARK_MAIN();
