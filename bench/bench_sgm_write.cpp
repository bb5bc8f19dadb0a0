// Writing n curves through the geometry writer (vertex points found or
// written through the coordinate index, length, duplicate search, group)
// beside the plain insertion of n curve records with their blobs: the
// writer's cost per curve should not grow with the model.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/fem_bench_model.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "geom/eval/geocurve.h"
#include "sgm/sgmwrite.h"

namespace {

int32_t word(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// The k-th line of a zigzag chain: each starts where the previous ended.
std::vector<int32_t> chainLine(int k) {
  std::vector<int32_t> b(21, 0);
  b[0] = SGM_CURVE_FORM_LINE;
  b[2] = 52054;
  b[5] = SGM_CURVE_HEADER_LENGTH;
  b[19] = word(1.0f);
  b[20] = word(-1.0f);
  const float x0 = static_cast<float>(k), x1 = static_cast<float>(k + 1);
  const float y0 = static_cast<float>(k % 2), y1 = static_cast<float>((k + 1) % 2);
  for (float f : {x0, y0, 0.0f, x1, y1, 0.0f}) b.push_back(word(f));
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

bool openFresh() {
  static const std::string path = "/tmp/krv_bench_sgm_write_" + std::to_string(::getpid()) + ".db";
  if (DbIsOpen()) (void)DbCloseDatabase();
  return femBenchOpen(path);
}

void BM_WriteCurves(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    if (!openFresh()) state.SkipWithError("no database");
    state.ResumeTiming();
    for (int k = 0; k < n; ++k) {
      std::vector<int32_t> blob = chainLine(k);
      int label = 0, f[4] = {0, 0, 0, 0}, status = 0;
      SgmDbWriteCurve(blob.data(), 0.005f, &label, &f[0], &f[1], &f[2], &f[3], &status);
      if (status != 0) state.SkipWithError("write failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Reference: the curve records and their blobs alone.
void BM_InsertCurveRecords(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    if (!openFresh()) state.SkipWithError("no database");
    state.ResumeTiming();
    const RelationMethods* m = dbRelMethods(DB_REL_CURVE);
    for (int k = 0; k < n; ++k) {
      const std::vector<int32_t> blob = chainLine(k);
      RecordKey key{0, 0};
      if (m->allocate(0, &key) != 0 || m->allocate(blob[1], &key) != 0) state.SkipWithError("allocate failed");
      const char* rec = nullptr;
      RecordKey blobKey{0, 0};
      if (dbAddressForRead(key, &rec) == 0) std::memcpy(&blobKey, rec + DB_CURVE_GEOM_KEY, sizeof blobKey);
      int32_t* stored = nullptr;
      if (dbAddressForWrite(blobKey, &stored) == 0) std::memcpy(stored, blob.data(), blob.size() * sizeof(int32_t));
      if (m->insert(&key) != 0) state.SkipWithError("insert failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_WriteCurves)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertCurveRecords)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
