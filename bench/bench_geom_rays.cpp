// Rays shot at a wavy rational bicubic B-spline surface of 8 x 8 and 40 x 40
// knot spans: the nearest crossing in front of each ray's origin by the
// whole-surface search (TRIM_SURFACE_GRID_EVAL, its span nets kept between
// rays) beside the modelling library's curve/surface intersection of the
// same line (GeomAPI_IntCS, the nearest of its crossings in front). Both
// answer the same crossings: `matched` counts the rays whose nearest
// distances agree within 1e-4 (or that both miss), `rays` the rays shot.
#include <benchmark/benchmark.h>

#include <GeomAPI_IntCS.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Line.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "geom/build/vectorproject.h"
#include "geom/eval/geosurface.h"

namespace {

int32_t brWord(double d) {
  const float f = static_cast<float>(d);
  int32_t w = 0;
  std::memcpy(&w, &f, sizeof w);
  return w;
}

struct BrScene {
  std::vector<int32_t> blob;
  Handle(Geom_BSplineSurface) occ;
  std::vector<float> rays;  // origin, direction
};

// A cubic x cubic rational surface of n x n spans (uniform interior knots)
// over [0, 10] x [0, 8] with heights up to 2.5 and weights 0.5 to 2, and 64
// rays: level ones through the waves and ones aimed at its points.
BrScene brScene(int n) {
  std::mt19937 g(1234u + static_cast<unsigned>(n));
  std::uniform_real_distribution<double> unit(0.0, 1.0), sym(-1.0, 1.0);
  const int k = 4, a = n + k - 1;
  std::vector<double> knots(static_cast<size_t>(k), 0.0);
  for (int i = 1; i < n; ++i) knots.push_back(static_cast<float>(static_cast<double>(i) / n));
  knots.insert(knots.end(), static_cast<size_t>(k), 1.0);
  std::vector<int32_t> data = {a, a, k, k, 1};
  for (int r = 0; r < 2; ++r)
    for (double x : knots) data.push_back(brWord(x));
  TColgp_Array2OfPnt net(1, a, 1, a);
  TColStd_Array2OfReal w(1, a, 1, a);
  for (int j = 0; j < a; ++j)
    for (int i = 0; i < a; ++i) {
      const double wt = static_cast<float>(0.5 + 1.5 * unit(g));
      data.push_back(brWord(wt));
      w.SetValue(i + 1, j + 1, wt);
    }
  for (int j = 0; j < a; ++j)
    for (int i = 0; i < a; ++i) {
      const double x = static_cast<float>(i * 10.0 / (a - 1)), y = static_cast<float>(j * 8.0 / (a - 1)),
                   z = static_cast<float>(2.5 * sym(g));
      for (double c : {x, y, z}) data.push_back(brWord(c));
      net.SetValue(i + 1, j + 1, gp_Pnt(x, y, z));
    }
  BrScene s;
  s.blob.assign(27, 0);
  s.blob[0] = SGM_SURFACE_FORM_BSPLINE;
  s.blob[5] = SGM_SURFACE_HEADER_LENGTH;
  s.blob[6] = s.blob[11] = s.blob[16] = brWord(1.0);
  s.blob[19] = s.blob[21] = brWord(1.0);
  s.blob[26] = brWord(-1.0);
  s.blob.insert(s.blob.end(), data.begin(), data.end());
  s.blob[1] = static_cast<int32_t>(s.blob.size());
  TColStd_Array1OfReal uk(1, n + 1);
  TColStd_Array1OfInteger um(1, n + 1);
  for (int i = 0; i <= n; ++i) uk.SetValue(i + 1, knots[static_cast<size_t>(k - 1 + i)]), um.SetValue(i + 1, 1);
  um.SetValue(1, k), um.SetValue(n + 1, k);
  s.occ = new Geom_BSplineSurface(net, w, uk, uk, um, um, k - 1, k - 1);
  for (int r = 0; r < 64; ++r) {
    double o[3], d[3];
    if (r % 2 == 0) {
      o[0] = -2.0, o[1] = 8.0 * unit(g), o[2] = 1.5 * sym(g);
      d[0] = 1.0, d[1] = 0.2 * sym(g), d[2] = 0.15 * sym(g);
    } else {
      const double qu = unit(g), qv = unit(g);
      const gp_Pnt q = s.occ->Value(qu, qv);
      const double from[3] = {sym(g), sym(g), unit(g) < 0.5 ? -1.0 : 1.0}, l = 4.0 + 8.0 * unit(g);
      for (int c = 0; c < 3; ++c) o[c] = q.Coord(c + 1) + l * from[c], d[c] = -l * from[c];
    }
    for (double x : o) s.rays.push_back(static_cast<float>(x));
    for (double x : d) s.rays.push_back(static_cast<float>(x));
  }
  return s;
}

const BrScene& brSceneOf(int n) {
  static BrScene small = brScene(8), large = brScene(40);
  return n == 8 ? small : large;
}

// Nearest crossing distances along the unit directions: ours, the library's.
double brOurs(const BrScene& s, int r, const std::vector<float>& samples, const std::vector<float>& box) {
  const int one = 1, index = 1, two = 2;
  const float* ray = &s.rays[static_cast<size_t>(6 * r)];
  float o[3] = {ray[0], ray[1], ray[2]}, d[3] = {ray[3], ray[4], ray[5]}, hits[6], u, v;
  int count = 0;
  TRIM_SURFACE_GRID_EVAL(&one, s.blob.data(), &index, o, d, &two, samples.data(), box.data(), &count, hits, &u, &v);
  if (count != 2) return HUGE_VAL;
  const double len = std::sqrt(double{ray[3]} * ray[3] + double{ray[4]} * ray[4] + double{ray[5]} * ray[5]);
  double t = 0.0;
  for (int c = 0; c < 3; ++c) t += (hits[3 + c] - ray[c]) * ray[3 + c] / len;
  return t;
}

double brOcct(const BrScene& s, int r) {
  const float* ray = &s.rays[static_cast<size_t>(6 * r)];
  GeomAPI_IntCS ix(new Geom_Line(gp_Pnt(ray[0], ray[1], ray[2]), gp_Dir(ray[3], ray[4], ray[5])), s.occ);
  double best = HUGE_VAL;
  if (!ix.IsDone()) return best;
  for (int i = 1; i <= ix.NbPoints(); ++i) {
    double u, v, w;
    ix.Parameters(i, u, v, w);
    if (w > 1e-6) best = std::min(best, w);
  }
  return best;
}

void brCount(benchmark::State& state, const BrScene& s, const std::vector<float>& samples,
             const std::vector<float>& box) {
  int matched = 0;
  const int rays = static_cast<int>(s.rays.size() / 6);
  for (int r = 0; r < rays; ++r) {
    const double a = brOurs(s, r, samples, box), b = brOcct(s, r);
    matched += (a == HUGE_VAL && b == HUGE_VAL) || std::fabs(a - b) <= 1e-4 * (1.0 + std::fabs(b)) ? 1 : 0;
  }
  state.counters["matched"] = matched;
  state.counters["rays"] = rays;
}

void BM_RaysAtSplineOurs(benchmark::State& state) {
  const BrScene& s = brSceneOf(static_cast<int>(state.range(0)));
  const int one = 1;
  std::vector<float> samples(7 * 25), box(6);
  TRIM_SURFACE_GRID_CLASSIFY(&one, s.blob.data(), &one, samples.data(), box.data());
  const int rays = static_cast<int>(s.rays.size() / 6);
  for (auto _ : state) {
    double sum = 0.0;
    for (int r = 0; r < rays; ++r) sum += brOurs(s, r, samples, box);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * rays);
  brCount(state, s, samples, box);
}

void BM_RaysAtSplineOcct(benchmark::State& state) {
  const BrScene& s = brSceneOf(static_cast<int>(state.range(0)));
  const int rays = static_cast<int>(s.rays.size() / 6);
  for (auto _ : state) {
    double sum = 0.0;
    for (int r = 0; r < rays; ++r) sum += brOcct(s, r);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * rays);
}

}  // namespace

BENCHMARK(BM_RaysAtSplineOurs)->Arg(8)->Arg(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaysAtSplineOcct)->Arg(8)->Arg(40)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
