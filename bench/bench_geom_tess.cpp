// Evaluation of a tessellated surface (a grid of n x n parameter cells, two
// triangles each) with first derivatives at 10^4 and 10^5 points taken row
// by row, so that each location walks from the triangle of the last one,
// beside a plain reference that indexes the cell directly and interpolates
// the same triangle. Two mesh sizes show the cost staying flat in the mesh
// size. Items are points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/geotessurf.h"

namespace {

double tessZ(double u, double v) { return std::sin(3 * u) * std::cos(2 * v); }

// The form-1042 record of an m x m grid with z = tessZ at the vertices.
std::vector<int32_t> tessRecord(int m) {
  const int nv = (m + 1) * (m + 1), nt = 2 * m * m, vb = 48;
  const int vertexAt = 24, triAt = vertexAt + vb * nv;
  std::vector<unsigned char> bytes(static_cast<size_t>(triAt) + 56 * static_cast<size_t>(nt), 0);
  auto putD = [&](size_t at, double d) { std::memcpy(&bytes[at], &d, 8); };
  auto putW = [&](size_t at, int32_t w) { std::memcpy(&bytes[at], &w, 4); };
  putW(4, nt), putW(8, vertexAt), putW(12, triAt);
  auto vid = [m](int i, int j) { return j * (m + 1) + i; };
  for (int j = 0; j <= m; ++j)
    for (int i = 0; i <= m; ++i) {
      const double u = static_cast<double>(i) / m, v = static_cast<double>(j) / m;
      const size_t at = vertexAt + static_cast<size_t>(vb) * vid(i, j);
      putD(at + 8, u), putD(at + 16, v), putD(at + 24, tessZ(u, v)), putD(at + 32, u), putD(at + 40, v);
    }
  auto tri = [m](int i, int j, int k) { return (i < 0 || j < 0 || i >= m || j >= m) ? -1 : 2 * (j * m + i) + k; };
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i)
      for (int k = 0; k < 2; ++k) {
        const int V[3] = {vid(i, j), k == 0 ? vid(i + 1, j) : vid(i + 1, j + 1),
                          k == 0 ? vid(i + 1, j + 1) : vid(i, j + 1)};
        const int N[3] = {k == 0 ? tri(i, j - 1, 1) : tri(i, j, 0), k == 0 ? tri(i + 1, j, 1) : tri(i, j + 1, 0),
                          k == 0 ? tri(i, j, 1) : tri(i - 1, j, 0)};
        const size_t at = triAt + 56 * static_cast<size_t>(tri(i, j, k));
        putD(at, 0.5 / (static_cast<double>(m) * m));
        for (int e = 0; e < 3; ++e) putW(at + 4 * (7 + e), V[e]), putW(at + 4 * (10 + e), N[e]);
      }
  std::vector<int32_t> words(bytes.size() / 4);
  std::memcpy(words.data(), bytes.data(), bytes.size());
  return words;
}

// The plain reference: z of (u, v) by the cell index and the triangle's
// linear interpolation, and its two differences as the evaluator takes them.
double plainZ(const std::vector<double>& z, int m, double u, double v) {
  const int i = std::min(m - 1, static_cast<int>(u * m)), j = std::min(m - 1, static_cast<int>(v * m));
  const double s = u * m - i, t = v * m - j;
  const double z00 = z[j * (m + 1) + i], z10 = z[j * (m + 1) + i + 1], z11 = z[(j + 1) * (m + 1) + i + 1],
               z01 = z[(j + 1) * (m + 1) + i];
  return s >= t ? z00 + s * (z10 - z00) + t * (z11 - z10) : z00 + t * (z01 - z00) + s * (z11 - z01);
}

void BM_GeomTessEval(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0)), side = static_cast<int>(state.range(1));
  std::vector<int32_t> rec = tessRecord(m);
  double r[21];
  int st = 0;
  for (auto _ : state) {
    double sum = 0.0;
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        TesSrfEvlDbl_V2(rec.data(), (i + 0.5) / side, (j + 0.5) / side, 1, r, &st);
        sum += r[2] + r[8];
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}

void BM_GeomTessPlain(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0)), side = static_cast<int>(state.range(1));
  std::vector<double> z;
  for (int j = 0; j <= m; ++j)
    for (int i = 0; i <= m; ++i) z.push_back(tessZ(static_cast<double>(i) / m, static_cast<double>(j) / m));
  for (auto _ : state) {
    double sum = 0.0;
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        const double u = (i + 0.5) / side, v = (j + 0.5) / side;
        const double p = plainZ(z, m, u, v);
        const double du = u < 0.5 ? 0.001 : -0.001, dv = v < 0.5 ? 0.001 : -0.001;
        sum += p + (plainZ(z, m, u + du, v) - p) / du + (plainZ(z, m, u, v + dv) - p) / dv;
      }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * side * side);
}

}  // namespace

BENCHMARK(BM_GeomTessEval)->Args({64, 100})->Args({64, 316})->Args({256, 316});
BENCHMARK(BM_GeomTessPlain)->Args({64, 100})->Args({64, 316})->Args({256, 316});
BENCHMARK_MAIN();
