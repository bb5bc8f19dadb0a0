// Candidate search of point location: the search grid beside a scan of every
// element, over blocks of 10^3 and 46^3 (about 100 times as many) unit
// hexahedra.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "fields/femeval/fldlocate.h"

namespace {

// Compares two ways of finding candidate elements for a point, over a cubic block of unit
// hexahedra. BenchHexBlock builds the centres, boxes and 256 query points that both benchmarks
// use. The grid benchmark calls FldCandidatesGrid once before timing, queries point by point with
// FldCandidatesScan inside the loop, and ends with FldReleaseSearch. The other benchmark calls
// FldCandidatesAll for each point and needs neither step.
struct BenchHexBlock {
  int elements = 0;
  std::vector<double> boxes, centres, points;
  explicit BenchHexBlock(int n) {
    // x runs fastest, so cell (i, j, k) is element i + n (j + n k): with n = 10, cell (3, 2, 1) is
    // element 123.
    for (int k = 0; k < n; ++k)
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          const double lo[3] = {double(i), double(j), double(k)};
          for (int a = 0; a < 3; ++a) {
            boxes.push_back(lo[a]);
            boxes.push_back(lo[a] + 1.0);
          }
          // Closes a record of seven doubles: low and high for x, y and z, then the diagonal of a
          // unit cube.
          boxes.push_back(std::sqrt(3.0));
          for (int a = 0; a < 3; ++a) centres.push_back(lo[a] + 0.5);
          ++elements;
        }
    // A fixed seed gives both benchmarks the same points at a given block size, so their times can
    // be compared.
    std::mt19937 rng(17);
    // Coordinates stay between 0 and n, so each point falls within the block.
    std::uniform_real_distribution<double> coord(0.0, n);
    for (int p = 0; p < 3 * 256; ++p) points.push_back(coord(rng));
  }
};

void BM_LocateCandidatesGrid(benchmark::State& state) {
  const BenchHexBlock block(static_cast<int>(state.range(0)));
  std::vector<double> ratios(block.elements);
  std::vector<int> positions(block.elements);
  int found = 0;
  FldCandidatesGrid(1, 64, 1.0, block.points.data(), block.elements, block.centres.data(), block.boxes.data(),
                    ratios.data(), positions.data(), &found);
  for (auto _ : state) {
    for (size_t p = 0; p < block.points.size(); p += 3) {
      FldCandidatesScan(0, 64, 1.0, &block.points[p], block.elements, block.centres.data(), block.boxes.data(),
                        ratios.data(), positions.data(), &found);
      benchmark::DoNotOptimize(found);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(block.points.size() / 3));
  FldReleaseSearch();
}

void BM_LocateCandidatesBruteForce(benchmark::State& state) {
  const BenchHexBlock block(static_cast<int>(state.range(0)));
  std::vector<double> ratios(block.elements);
  std::vector<int> positions(block.elements);
  for (auto _ : state) {
    for (size_t p = 0; p < block.points.size(); p += 3) {
      FldCandidatesAll(&block.points[p], block.centres.data(), block.elements, block.boxes.data(), ratios.data(),
                       positions.data());
      benchmark::DoNotOptimize(positions.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(block.points.size() / 3));
}

}  // namespace

BENCHMARK(BM_LocateCandidatesGrid)->Arg(10)->Arg(46)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocateCandidatesBruteForce)->Arg(10)->Arg(46)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
