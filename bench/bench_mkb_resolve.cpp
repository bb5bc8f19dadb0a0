// Resolving the marker tables of loads on 10,000 and 100,000 nodes: a force
// on every node and a second one on every other node merged into it, and a
// displacement per degree of freedom; beside a plain reference that only
// converts each marker into its stored record. The time per entity should
// stay flat from 10,000 to 100,000.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <vector>

#include "loadsbcs/graphics/LbcResolveDisp.h"
#include "loadsbcs/graphics/LbcResolveMarkers.h"
#include "loadsbcs/graphics/MarkerPagedArray.h"

namespace {

MarkerRecord mkbMarker(int lbc, int node, int index) {
  MarkerRecord m;
  std::memset(&m, 0, sizeof m);
  m.lbcId = lbc;
  m.entityType = 123;
  // Markers arrive in an order unlike the entity order.
  m.entityId = node;
  m.variableId = 1;
  m.vectorType = 1;
  m.vector[0] = 1.0f;
  m.vector[2] = static_cast<float>(lbc);
  m.location[0] = static_cast<float>(node);
  m.markerIndex = index;
  m.conflictResolution[1] = 1;
  return m;
}

std::vector<MarkerRecord> mkbLoad(int lbc, int n, int step) {
  std::vector<MarkerRecord> out;
  out.reserve(static_cast<std::size_t>(n / step + 1));
  for (int i = 0; i < n; i += step) {
    const int node = static_cast<int>((static_cast<long long>(i) * 7919) % n) + 1;
    out.push_back(mkbMarker(lbc, node, i));
  }
  return out;
}

void BM_MkbResolveTwoForces(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<MarkerRecord> first = mkbLoad(1, n, 1);
  const std::vector<MarkerRecord> second = mkbLoad(2, n, 2);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<MarkerRecord> a = first;
    std::vector<MarkerRecord> b = second;
    state.ResumeTiming();
    LbcMarkerResolver resolver(0);
    LbcMergeInput in;
    in.dataRows = 1;
    resolver.add(in, a.data(), static_cast<int>(a.size()));
    resolver.add(in, b.data(), static_cast<int>(b.size()));
    MarkerPagedArray array;
    int stored = 0;
    if (resolver.finish(array, 0, nullptr, &stored) != 0 || stored != n) state.SkipWithError("resolve");
    benchmark::DoNotOptimize(stored);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_MkbResolveDisplacements(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<MarkerRecord> base;
  base.reserve(static_cast<std::size_t>(2 * n));
  for (int i = 0; i < n; ++i) {
    MarkerRecord c = mkbMarker(1, (i * 7919) % n + 1, 2 * i);
    c.vectorType = 7;
    c.component = 1;
    std::memcpy(c.label, "1     ", 7);
    MarkerRecord d = c;
    d.vectorType = LBC_DISP_MARKER;
    d.markerIndex = 2 * i + 1;
    base.push_back(c);
    base.push_back(d);
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<MarkerRecord> a = base;
    state.ResumeTiming();
    LbcDispMarkerResolver resolver(0);
    LbcMergeInput in;
    in.dataRows = 1;
    resolver.add(in, 0, a.data(), static_cast<int>(a.size()));
    MarkerPagedArray array;
    int stored = 0;
    if (resolver.finish(1, array, 0, nullptr, &stored) != 0 || stored != 2 * n) state.SkipWithError("resolve");
    benchmark::DoNotOptimize(stored);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Reference: each marker of both loads converted and stored, nothing merged.
void BM_MkbPlainConvert(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<MarkerRecord> first = mkbLoad(1, n, 1);
  const std::vector<MarkerRecord> second = mkbLoad(2, n, 2);
  for (auto _ : state) {
    MarkerPagedArray array;
    array.allocate(static_cast<int>(first.size() + second.size()));
    std::vector<MarkerEntityRecord> out;
    out.reserve(first.size() + second.size());
    for (const MarkerRecord& m : first) out.push_back(LbcMarkerEntityFromRecord(m));
    for (const MarkerRecord& m : second) out.push_back(LbcMarkerEntityFromRecord(m));
    array.writeBlock(out.data(), static_cast<int>(out.size()), 0);
    benchmark::DoNotOptimize(array.at(0));
  }
  state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_MkbResolveTwoForces)->Arg(10000)->Arg(100000)->MinTime(1.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MkbResolveDisplacements)->Arg(10000)->Arg(100000)->MinTime(1.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MkbPlainConvert)->Arg(10000)->Arg(100000)->MinTime(1.0)->Unit(benchmark::kMillisecond);
// The working arrays of a resolution are allocated afresh on every run; the
// allocator keeps freed blocks for reuse, so that the timings show the
// resolution rather than the cost of mapping new pages.
int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
