// Extraction of element-nodal stress tensors of every element of a QUAD4
// mesh through the plain-function interface of the results utilities (the
// stored result built into a data object, the request applied, values and
// extremes copied into fixed blocks per element) at 10,000 and 90,000
// elements. Beside it, in the same run, the plain read of the same stored
// rows. The Target request over every element is measured at the same two
// sizes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/stress_bench_model.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/fa/lc/dblcquery.h"
#include "db/fem/node/dbnode.h"
#include "db/results/resaccess/resdatabulk.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resaccess/sumresinfo.h"
#include "db/results/resload/dbsubcase.h"
#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drsource.h"
#include "results/util/femindex.h"
#include "results/util/resextract.h"
#include "results/util/reslayer.h"

namespace {

bool requestModel(int n) { return requestStressModel("bench_resextract", n); }

// Arguments: mesh side, then 0 for the extraction or 1 for the plain read.
void BM_ExtractElemResults(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!requestModel(n)) {
    state.SkipWithError("the model could not be made");
    return;
  }
  const bool plain = state.range(1) == 1;
  state.SetLabel(plain ? "plain read of the stored rows" : "extraction of every element's values");
  const size_t elems = static_cast<size_t>(n) * n;
  const size_t rows = 4 * elems;
  int ids[5] = {0, gStressModel.resultCase, 0, 0, gStressModel.layer};
  if (DbGetLoadCaseId("LC1", &ids[0]) != 0 || DrGetResultIds("Stress", "Tensor", &ids[2], &ids[3]) != 0) {
    state.SkipWithError("the result ids could not be read");
    return;
  }
  std::vector<int> elemIds(elems), ppe(elems);
  for (size_t e = 0; e < elems; ++e) elemIds[e] = static_cast<int>(e) + 1;
  std::vector<float> values(6 * rows);
  for (auto _ : state) {
    if (plain) {
      std::vector<int> rowIds(rows + 1), positions(rows), cids(rows), types(rows);
      ResDataArrays a{rowIds.data(), positions.data(), cids.data(), types.data(), values.data()};
      int found = 0;
      if (DbBulkGetAllResData(gStressModel.resultCase, gStressModel.resultType, 16, gStressModel.layer,
                              static_cast<int>(rows), &found, &a) != 0 ||
          found != static_cast<int>(rows))
        state.SkipWithError("the plain read failed");
      benchmark::DoNotOptimize(values.data());
      continue;
    }
    // Every iteration builds the result again.
    ResUtlClearResult();
    int type = 0, code = 0, mn[12], mx[12];
    if (ResUtlCExtractElemResults(ids, static_cast<int>(elems), elemIds.data(), "", "N", -99, 4, 6, &type, &code,
                                  ppe.data(), values.data(), mn, mx) != 0 ||
        ppe.back() != 4)
      state.SkipWithError("the extraction failed");
    benchmark::DoNotOptimize(values.data());
  }
  ResUtlClearResult();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(elems));
}

// Element-nodal stresses of every element averaged over the requested
// elements (the Target domain): mode 0 builds the result for the element
// list each time (the list keys the current result), mode 1 asks again of
// the kept result (the key's list comparison and the request's own copy
// that takes the target list). Beside them the plain read above.
void BM_ExtractElemTarget(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!requestModel(n)) {
    state.SkipWithError("the model could not be made");
    return;
  }
  const bool again = state.range(1) == 1;
  state.SetLabel(again ? "Target request of the kept result" : "Target request built anew");
  const size_t elems = static_cast<size_t>(n) * n;
  int ids[5] = {0, gStressModel.resultCase, 0, 0, gStressModel.layer};
  if (DbGetLoadCaseId("LC1", &ids[0]) != 0 || DrGetResultIds("Stress", "Tensor", &ids[2], &ids[3]) != 0) {
    state.SkipWithError("the result ids could not be read");
    return;
  }
  std::vector<int> elemIds(elems), ppe(elems);
  for (size_t e = 0; e < elems; ++e) elemIds[e] = static_cast<int>(e) + 1;
  std::vector<float> values(4 * elems);
  ResUtlClearResult();
  for (auto _ : state) {
    if (!again) ResUtlClearResult();
    int type = 0, code = 0, mn[12], mx[12];
    if (ResUtlCExtractElemResults2(ids, static_cast<int>(elems), elemIds.data(), "xx", "N", "AsIs", "AverageDerive",
                                   "Target", "", nullptr, nullptr, 4, 1, &type, &code, ppe.data(), values.data(), mn,
                                   mx) != 0 ||
        ppe.back() != 4)
      state.SkipWithError("the extraction failed");
    benchmark::DoNotOptimize(values.data());
  }
  ResUtlClearResult();
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(elems));
}

BENCHMARK(BM_ExtractElemTarget)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({300, 0})
    ->Args({300, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK(BM_ExtractElemResults)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({300, 0})
    ->Args({300, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
