// Evaluation of a rational cubic B-spline curve with its first and second
// derivatives at 10^3 and 10^4 parameters through the curve dispatcher,
// beside the modelling library's evaluation of the same curve (same poles,
// weights and knots) at the same parameters; and of a tricubic Bezier cell
// through the solid dispatcher at 10^3 and 10^4 points beside a plain
// tricubic sum. Items are evaluations.
#include <benchmark/benchmark.h>

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geocurve.h"
#include "geom/eval/geocurvespline.h"
#include "geom/eval/geosolid.h"

namespace {

// Each shape is made twice from the same generating functions, once packed into a blob of 32-bit
// words and once in the form its counterpart needs, so both sides of a pair time the same
// geometry. Construction happens before the timing loop. Inside the loop the results are folded
// into a sum that is handed to DoNotOptimize, which keeps the compiler from dropping the
// evaluations. The curve pair runs against Open CASCADE, the cell pair against a triple loop over
// the same 192 coefficients.
constexpr int kCurvePoles = 40;
constexpr int kCurveOrder = 4;
constexpr int kCurveSpans = kCurvePoles - kCurveOrder + 1;

// Copies the bits of the float into an integer word; a cast would convert the value instead and
// turn 0.25 into 0.
void curvePush(std::vector<int32_t>& w, float f) {
  int32_t k;
  std::memcpy(&k, &f, 4);
  w.push_back(k);
}

// Knot i of the 40 + 4 = 44 in the full knot vector. Indices 0 to 3 give 0 and 40 to 43 give 1,
// which clamps both ends; between them i = 4 gives 1/37 and i = 39 gives 36/37.
float curveKnot(int i) {
  const int k = i - kCurveOrder + 1;
  return k <= 0 ? 0.0f : (k >= kCurveSpans ? 1.0f : static_cast<float>(k) / kCurveSpans);
}
float curveWeight(int i) { return 1.0f + 0.25f * static_cast<float>(i % 3); }
float curvePole(int i, int c) {
  return static_cast<float>(c == 0 ? i : (c == 1 ? std::sin(0.4 * i) : std::cos(0.3 * i)));
}

// The curve blob: 40 rational poles, order 4, clamped uniform knots.
std::vector<int32_t> curveBlob() {
  // Words 0 to 20 are the header and the four counts follow from word 21. Then come 44 knots, 40
  // weights and 120 coordinates in that order, 229 words in all.
  std::vector<int32_t> b(21, 0);
  b[0] = SGM_CURVE_FORM_NURBS;
  b[5] = SGM_CURVE_HEADER_LENGTH;
  const float range[2] = {0.0f, 1.0f};
  std::memcpy(&b[18], range, sizeof range);
  const std::vector<int32_t> head = {kCurvePoles, kCurveOrder, 3, 1};
  b.insert(b.end(), head.begin(), head.end());
  for (int i = 0; i < kCurvePoles + kCurveOrder; ++i) curvePush(b, curveKnot(i));
  for (int i = 0; i < kCurvePoles; ++i) curvePush(b, curveWeight(i));
  for (int i = 0; i < kCurvePoles; ++i)
    for (int c = 0; c < 3; ++c) curvePush(b, curvePole(i, c));
  // The total length can be stored only after the last push.
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// Lists distinct knots with multiplicities where the blob repeats them. The multiplicities must
// add up to poles + degree + 1, here 4 + 36 + 4 = 44, or the Open CASCADE constructor rejects the
// curve.
Handle(Geom_BSplineCurve) curveOcc() {
  TColgp_Array1OfPnt poles(1, kCurvePoles);
  TColStd_Array1OfReal weights(1, kCurvePoles);
  for (int i = 0; i < kCurvePoles; ++i) {
    poles.SetValue(i + 1, gp_Pnt(curvePole(i, 0), curvePole(i, 1), curvePole(i, 2)));
    weights.SetValue(i + 1, curveWeight(i));
  }
  TColStd_Array1OfReal knots(1, kCurveSpans + 1);
  TColStd_Array1OfInteger mults(1, kCurveSpans + 1);
  for (int i = 0; i <= kCurveSpans; ++i) {
    // Divides in float before widening, as curveKnot does, so both curves get identical knot
    // values; a division in double would shift them slightly.
    knots.SetValue(i + 1, static_cast<double>(static_cast<float>(i) / kCurveSpans));
    mults.SetValue(i + 1, i == 0 || i == kCurveSpans ? kCurveOrder : 1);
  }
  knots.SetValue(kCurveSpans + 1, 1.0);
  return new Geom_BSplineCurve(poles, weights, knots, mults, kCurveOrder - 1);
}

// Midpoints of n equal cells, so neither end of the range is hit: n = 1000 runs from 0.0005 to
// 0.9995.
double curveParam(int i, int n) { return (i + 0.5) / n; }

void BM_GeomCurveDispatch(benchmark::State& state) {
  const std::vector<int32_t> blob = curveBlob();
  const int n = static_cast<int>(state.range(0));
  double r[12];
  int st = 0;
  for (auto _ : state) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
      CrvevlDbl(blob.data(), curveParam(i, n), 2, r, &st);
      // Takes the first component of the point and of each derivative, the same three terms as the
      // X() sum in BM_GeomCurveKernelD2.
      sum += r[0] + r[3] + r[6];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_GeomCurveKernelD2(benchmark::State& state) {
  const Handle(Geom_BSplineCurve) c = curveOcc();
  const int n = static_cast<int>(state.range(0));
  gp_Pnt p;
  gp_Vec d1, d2;
  for (auto _ : state) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
      c->D2(curveParam(i, n), p, d1, d2);
      sum += p.X() + d1.X() + d2.X();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Fills the blob and, through net, a double copy of the same coefficients for the plain sum. The
// header takes one word less than SGM_SOLID_HEADER_LENGTH, so the net begins at the word of that
// number when counting from 1.
std::vector<int32_t> cellBlob(std::vector<double>* net) {
  std::vector<int32_t> b(SGM_SOLID_HEADER_LENGTH - 1, 0);
  b[0] = SGM_SOLID_FORM_BEZIER_CELL;
  b[5] = SGM_SOLID_HEADER_LENGTH;
  const float ranges[6] = {0, 1, 0, 1, 0, 1};
  std::memcpy(&b[18], ranges, sizeof ranges);
  net->resize(192);
  for (int i = 0; i < 192; ++i) {
    // i / 64 is an integer division that adds 0, 1 or 2 depending on the coordinate. Rounding to
    // float first gives net exactly the values stored in the blob.
    const float f = static_cast<float>(std::sin(0.37 * i) + i / 64);
    (*net)[i] = f;
    curvePush(b, f);
  }
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// Parameters that change in every direction from one point to the next.
void cellParams(int i, int n, double* p) {
  p[0] = (i + 0.5) / n;
  p[1] = std::fmod(0.618 * i, 1.0);
  p[2] = std::fmod(0.414 * i, 1.0);
}

void BM_GeomSolidCellDispatch(benchmark::State& state) {
  std::vector<double> net;
  const std::vector<int32_t> blob = cellBlob(&net);
  const int n = static_cast<int>(state.range(0));
  double r[SGM_SOLID_RESULT_DOUBLES];
  int st = 0;
  for (auto _ : state) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
      double p[3];
      cellParams(i, n, p);
      SolevlDbl(blob.data(), p[0], p[1], p[2], 1, r, &st);
      // Adds first components only, while the plain version adds all three coordinates, so the two
      // sums are not meant to agree.
      sum += r[0] + r[3] + r[6] + r[9];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// The same point and first derivatives as a plain tricubic Bernstein sum.
void BM_GeomPlainTricubic(benchmark::State& state) {
  std::vector<double> net;
  cellBlob(&net);
  const int n = static_cast<int>(state.range(0));
  // Cubic Bernstein values b and their derivatives d. At t = 0.5, b is 0.125, 0.375, 0.375, 0.125
  // and d is -0.75, -0.75, 0.75, 0.75.
  auto bern = [](double t, double* b, double* d) {
    const double s = 1 - t;
    b[0] = s * s * s, b[1] = 3 * t * s * s, b[2] = 3 * t * t * s, b[3] = t * t * t;
    d[0] = -3 * s * s, d[1] = 3 * s * s - 6 * t * s, d[2] = 6 * t * s - 3 * t * t, d[3] = 3 * t * t;
  };
  for (auto _ : state) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
      double p[3], b[3][4], d[3][4];
      cellParams(i, n, p);
      for (int q = 0; q < 3; ++q) bern(p[q], b[q], d[q]);
      for (int c = 0; c < 3; ++c) {
        double v[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k)
          for (int j = 0; j < 4; ++j)
            for (int l = 0; l < 4; ++l) {
              // l runs fastest and belongs to p[0], j to p[1] and k to p[2]; c = 1, k = 2, j = 3,
              // l = 1 reads entry 64 + 32 + 12 + 1 = 109.
              const double x = net[64 * c + 16 * k + 4 * j + l];
              v[0] += x * b[0][l] * b[1][j] * b[2][k];
              v[1] += x * d[0][l] * b[1][j] * b[2][k];
              v[2] += x * b[0][l] * d[1][j] * b[2][k];
              v[3] += x * b[0][l] * b[1][j] * d[2][k];
            }
        sum += v[0] + v[1] + v[2] + v[3];
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_GeomCurveDispatch)->Arg(1000)->Arg(10000);
BENCHMARK(BM_GeomCurveKernelD2)->Arg(1000)->Arg(10000);
BENCHMARK(BM_GeomSolidCellDispatch)->Arg(1000)->Arg(10000);
BENCHMARK(BM_GeomPlainTricubic)->Arg(1000)->Arg(10000);
BENCHMARK_MAIN();
