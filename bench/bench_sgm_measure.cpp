// Bicubic B-spline surfaces of 8 x 8 and 20 x 20 spans: points evaluated
// (order 0) at grids of 10^4 and 10^5 points through the surface
// dispatcher beside the modelling library's D0 on the same poles and knots,
// and the double-precision area integrated span by span beside the
// library's surface integration at a tolerance that reaches the same
// accuracy. The area benchmarks report their relative error against a
// fine composite rule of the library's surface as the counter "error".
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Face.hxx>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geosurface.h"
#include "sgm/sgmmassprop.h"

namespace {

constexpr int kMeasureOrder = 4;

// x and y are linear in i and j with determinant 1 + 0.2 * 0.1 = 1.02, so the sheet is sheared but
// does not fold over; the waves are in z alone. measureBlob asks for c = 0, 1, 2 in turn.
float measurePoint(int i, int j, int c) {
  return static_cast<float>(c == 0 ? i + 0.2 * j
                                   : (c == 1 ? j - 0.1 * i : 0.6 * std::sin(0.7 * i) * std::cos(0.4 * j)));
}

void measurePush(std::vector<int32_t>& w, float f) {
  int32_t k;
  std::memcpy(&k, &f, 4);
  w.push_back(k);
}

// Clamped uniform knots: with 8 spans there are 15, where i = 0 to 3 give 0, i = 4 gives 1/8, i =
// 10 gives 7/8 and i = 11 to 14 give 1.
float measureKnot(int i, int spans) {
  const int k = i - kMeasureOrder + 1;
  return k <= 0 ? 0.0f : (k >= spans ? 1.0f : static_cast<float>(k) / spans);
}

// The blob of the bicubic of spans x spans uniform spans over [0, 1].
std::vector<int32_t> measureBlob(int spans) {
  // A clamped cubic needs spans + 3 poles each way, so 8 spans take 11 and 20 take 23.
  const int n = spans + kMeasureOrder - 1;
  std::vector<int32_t> b(27, 0);
  b[0] = SGM_SURFACE_FORM_BSPLINE;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  const std::vector<int32_t> head = {n, n, kMeasureOrder, kMeasureOrder, 0};
  b.insert(b.end(), head.begin(), head.end());
  for (int dir = 0; dir < 2; ++dir)
    for (int i = 0; i < n + kMeasureOrder; ++i) measurePush(b, measureKnot(i, spans));
  // Poles are stored as x, y, z with i running fastest. measureOcc computes its offsets from this
  // order and from the 27 + 5 words ahead of the knots, so both must change together.
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c) measurePush(b, measurePoint(i, j, c));
  const float header[9] = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f};  // ranges .. area
  std::memcpy(&b[18], header, sizeof header);
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// The library's surface on the very poles and knots that the blob stores
// (single-precision values).
Handle(Geom_BSplineSurface) measureOcc(int spans) {
  const int n = spans + kMeasureOrder - 1;
  const std::vector<int32_t> blob = measureBlob(spans);
  // The index counts 32-bit words, not bytes. Reading the stored floats back, rather than calling
  // measurePoint again, gives both surfaces the same rounding.
  const auto stored = [&](size_t word) {
    float f;
    std::memcpy(&f, &blob[word], sizeof f);
    return static_cast<double>(f);
  };
  // For 8 spans the knots start at word 32 and the poles at 32 + 2 * 15 = 62.
  const size_t knotWords = 27 + 5, poleWords = knotWords + 2 * static_cast<size_t>(n + kMeasureOrder);
  TColgp_Array2OfPnt poles(1, n, 1, n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const size_t w = poleWords + 3 * (static_cast<size_t>(j) * n + i);
      poles.SetValue(i + 1, j + 1, gp_Pnt(stored(w), stored(w + 1), stored(w + 2)));
    }
  // The library wants distinct knots with multiplicities instead of a repeated list. For 8 spans
  // these are 9 knots with multiplicities 4, seven times 1, and 4, which add up to the 15 stored.
  TColStd_Array1OfReal knots(1, spans + 1);
  TColStd_Array1OfInteger mults(1, spans + 1);
  for (int k = 0; k <= spans; ++k) {
    // Starts at the last of the four leading zeros: k = 0 reads knot 3 and k = 8 reads knot 11,
    // the first 1. One vector serves both directions because measureBlob writes the same knots
    // twice.
    knots.SetValue(k + 1, stored(knotWords + kMeasureOrder - 1 + k));
    mults.SetValue(k + 1, k == 0 || k == spans ? kMeasureOrder : 1);
  }
  return new Geom_BSplineSurface(poles, knots, knots, mults, mults, kMeasureOrder - 1, kMeasureOrder - 1);
}

// The area by the 20-point rule on each of 2 x 2 cells of every knot
// rectangle of the library's surface.
double measureFineArea(const Handle(Geom_BSplineSurface) & s) {
  const int ng = 20;
  std::vector<double> x(ng), w(ng);
  for (int i = 1; i <= ng; ++i) {
    // Starting guess for the i-th root of the Legendre polynomial of degree 20, close enough for
    // the Newton steps below to settle on that root.
    double t = std::cos(M_PI * (i - 0.25) / (ng + 0.5)), dp = 1;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1, p1 = t;
      for (int k = 2; k <= ng; ++k) {
        // Three-term recurrence: when the loop ends, p1 is the polynomial of degree 20 at t and p0
        // the one of degree 19, which the derivative formula needs.
        const double p2 = ((2.0 * k - 1) * t * p1 - (k - 1.0) * p0) / k;
        p0 = p1, p1 = p2;
      }
      dp = ng * (t * p1 - p0) / (t * t - 1);
      t -= p1 / dp;
    }
    // Moves the node from [-1, 1] to [0, 1] and halves the usual weight 2 / ((1 - t^2) dp^2)
    // accordingly, so the weights sum to 1 and the cell size is applied later.
    x[static_cast<size_t>(i - 1)] = 0.5 * (1 + t), w[static_cast<size_t>(i - 1)] = 1 / ((1 - t * t) * dp * dp);
  }
  double area = 0;
  for (int a = 1; a < s->NbUKnots(); ++a)
    for (int b = 1; b < s->NbVKnots(); ++b)
      for (int cu = 0; cu < 2; ++cu)
        for (int cv = 0; cv < 2; ++cv) {
          // hu and hv are half a knot span. Cells never straddle a knot, so the surface is a
          // single polynomial in each and the rule converges fast.
          const double hu = 0.5 * (s->UKnot(a + 1) - s->UKnot(a)), hv = 0.5 * (s->VKnot(b + 1) - s->VKnot(b));
          const double u0 = s->UKnot(a) + cu * hu, v0 = s->VKnot(b) + cv * hv;
          for (int i = 0; i < ng; ++i)
            for (int j = 0; j < ng; ++j) {
              gp_Pnt p;
              gp_Vec du, dv;
              s->D1(u0 + hu * x[static_cast<size_t>(i)], v0 + hv * x[static_cast<size_t>(j)], p, du, dv);
              // The length of du x dv is the area per unit of u and v, and hu * hv scales the unit
              // cell to its real size.
              area += hu * hv * w[static_cast<size_t>(i)] * w[static_cast<size_t>(j)] * du.Crossed(dv).Magnitude();
            }
        }
  return area;
}

// range(0) is the grid side and range(1) the spans per direction. The blob is built before the
// loop and so is not timed.
void BM_SurfacePointsOrder0(benchmark::State& state) {
  const std::vector<int32_t> blob = measureBlob(static_cast<int>(state.range(1)));
  const int side = static_cast<int>(state.range(0));
  for (auto _ : state) {
    double sum = 0.0;
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        double r[SGM_SURFACE_RESULT_DOUBLES];
        int st = 0;
        SrfevlDbl(blob.data(), (i + 0.5) / side, (j + 0.5) / side, 0, r, &st);
        sum += r[0] + r[1] + r[2];
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}

// Uses the same arguments, cell centres and kind of sum as BM_SurfacePointsOrder0, so the two
// differ only in the evaluator.
void BM_LibraryPointsD0(benchmark::State& state) {
  const Handle(Geom_BSplineSurface) s = measureOcc(static_cast<int>(state.range(1)));
  const int side = static_cast<int>(state.range(0));
  for (auto _ : state) {
    double sum = 0.0;
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        gp_Pnt p;
        s->D0((i + 0.5) / side, (j + 0.5) / side, p);
        sum += p.X() + p.Y() + p.Z();
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}

void BM_SurfaceAreaBySpans(benchmark::State& state) {
  const int spans = static_cast<int>(state.range(0));
  const std::vector<int32_t> blob = measureBlob(spans);
  double area = 0.0;
  for (auto _ : state) {
    area = SgmSurfaceAreaBySpans(blob.data());
    benchmark::DoNotOptimize(area);
  }
  // The reference area costs 1600 evaluations per knot rectangle, 102,400 for 8 spans, so it is
  // computed once after the timed loop.
  const double fine = measureFineArea(measureOcc(spans));
  state.counters["error"] = std::fabs(area - fine) / fine;
}

void BM_LibrarySurfaceArea(benchmark::State& state) {
  const int spans = static_cast<int>(state.range(0));
  const Handle(Geom_BSplineSurface) s = measureOcc(spans);
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(s, 0, 1, 0, 1, 1e-7).Face();
  // range(1) is the negative exponent of the tolerance: 9 asks for 1e-9.
  const double eps = std::pow(10.0, -static_cast<double>(state.range(1)));
  double area = 0.0;
  for (auto _ : state) {
    // SurfaceProperties adds to what the object already holds, so each pass needs a new one. With
    // unit density its mass is the area.
    GProp_GProps g;
    BRepGProp::SurfaceProperties(face, g, eps);
    area = g.Mass();
    benchmark::DoNotOptimize(area);
  }
  const double fine = measureFineArea(s);
  state.counters["error"] = std::fabs(area - fine) / fine;
}

}  // namespace

BENCHMARK(BM_SurfacePointsOrder0)->Args({100, 8})->Args({316, 8})->Args({100, 20})->Args({316, 20});
BENCHMARK(BM_LibraryPointsD0)->Args({100, 8})->Args({316, 8})->Args({100, 20})->Args({316, 20});
BENCHMARK(BM_SurfaceAreaBySpans)->Arg(8)->Arg(20);
// Pairs are spans and tolerance exponent, whereas the point benchmarks above take grid side and
// spans.
BENCHMARK(BM_LibrarySurfaceArea)->Args({8, 9})->Args({8, 12})->Args({20, 9})->Args({20, 12});
BENCHMARK_MAIN();
