// A whole results request at 100,000 and 1,000,000 QUAD4 elements holding
// element-nodal stress tensors: the stored rows read, arranged by the
// element-node layouts and loaded into a data object, von Mises derived at
// every element node and averaged at the nodes. Beside it, in the same run,
// the plain read of the same stored rows, the reads any request must make.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/stress_bench_model.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/fem/node/dbnode.h"
#include "db/results/resaccess/resdatabulk.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resaccess/sumresinfo.h"
#include "db/results/resload/dbsubcase.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drderive.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drsource.h"
#include "results/util/femindex.h"
#include "results/util/reslayer.h"

namespace {

bool requestModel(int n) { return requestStressModel("bench_drrequest", n); }

// Arguments: mesh side, then 0 for the whole request or 1 for the plain read.
void BM_VonMisesAtNodes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!requestModel(n)) {
    state.SkipWithError("the model could not be made");
    return;
  }
  const bool plain = state.range(1) == 1;
  state.SetLabel(plain ? "plain read of the stored rows" : "request: load, von Mises, average at nodes");
  std::unique_ptr<FEMEntityList> elems(ElemEntityListNew());
  elems->SetAll();
  const size_t rows = 4 * static_cast<size_t>(n) * n;
  // One request before timing: the pattern and coordinate-system registers
  // are filled once per run.
  if (!plain) {
    int st = 0;
    DrDbDataSource warm("LC1", "Static", "Stress", "Tensor", gStressModel.layerName, &st);
    std::unique_ptr<DrDataObject> o(st == 0 ? DrLoadDataObject(elems.get(), nullptr, &warm, &st) : nullptr);
    benchmark::DoNotOptimize(o.get());
  }
  for (auto _ : state) {
    if (plain) {
      // The rows into arrays of their own, as every reader hands them out.
      std::vector<int> ids(rows + 1), positions(rows), cids(rows), types(rows);
      std::vector<float> values(6 * rows);
      ResDataArrays a{ids.data(), positions.data(), cids.data(), types.data(), values.data()};
      int found = 0;
      if (DbBulkGetAllResData(gStressModel.resultCase, gStressModel.resultType, 16, gStressModel.layer,
                              static_cast<int>(rows), &found, &a) != 0 ||
          found != static_cast<int>(rows))
        state.SkipWithError("the plain read failed");
      benchmark::DoNotOptimize(values.data());
      continue;
    }
    int st = 0;
    DrDbDataSource source("LC1", "Static", "Stress", "Tensor", gStressModel.layerName, &st);
    std::unique_ptr<DrDataObject> o(st == 0 ? DrLoadDataObject(elems.get(), nullptr, &source, &st) : nullptr);
    if (!o) {
      state.SkipWithError("the load failed");
      break;
    }
    DrOpCoerce r{};
    r.dataLocation = 0;
    r.coordSysData = DrCoordSpec{12, 0};
    r.deriveType = DR_DERIVE_VONM;
    r.avgMethod = 0;
    r.avgDomain = 6;
    r.extrapMethod = 0;
    std::unique_ptr<DrDataObject> nodal(o->ApplyOperation(DR_OP_COERCE, &r, 1, nullptr, &st));
    if (!nodal || nodal->dataEntCount != (n + 1) * (n + 1)) state.SkipWithError("the request failed");
    benchmark::DoNotOptimize(nodal.get());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n) * n);
}

BENCHMARK(BM_VonMisesAtNodes)
    ->Args({316, 0})
    ->Args({316, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
