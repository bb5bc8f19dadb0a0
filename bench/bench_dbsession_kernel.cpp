// Open and close of an empty model database, first with the database layers'
// session work alone, then with the geometry layer's listeners that start,
// mark and stop the solid-modelling kernel: a database without CAD models
// should pay nothing for the kernel.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/fem_bench_model.h"
#include "db/fa/dbattrhooks.h"
#include "db/util/dbsession.h"
#include "solidtools/pstools/edsps.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmhooks.h"

namespace {

std::string emptyDb() {
  static const std::string path = [] {
    const std::string p = "/tmp/krv_bench_kernel_" + std::to_string(::getpid()) + ".db";
    DbRegisterLayerHooks();
    EdsPsRegisterDbSessionHooks();
    if (!femBenchOpen(p)) return std::string();
    (void)DbCloseDatabase();
    return p;
  }();
  return path;
}

void openClose(benchmark::State& state) {
  const std::string path = emptyDb();
  if (path.empty()) {
    state.SkipWithError("no database");
    return;
  }
  for (auto _ : state) {
    std::string buffer = path;
    if (DbOpenDatabase(buffer.data()) != 0) state.SkipWithError("open failed");
    if (DbCloseDatabase() != 0) state.SkipWithError("close failed");
  }
}

// Runs first: the geometry layer's listeners are not registered yet.
void BM_OpenCloseEmptyWithoutKernel(benchmark::State& state) { openClose(state); }

void BM_OpenCloseEmptyWithKernel(benchmark::State& state) {
  static const bool registered = [] {
    SgmRegisterDbSessionHooks();
    return true;
  }();
  (void)registered;
  openClose(state);
  if (SkSessionStarted()) state.SkipWithError("the kernel outlived the close");
}

BENCHMARK(BM_OpenCloseEmptyWithoutKernel)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenCloseEmptyWithKernel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
