// Extraction of element-nodal stress tensors of every element of a QUAD4
// mesh through the plain-function interface of the results utilities (the
// stored result built into a data object, the request applied, values and
// extremes copied into fixed blocks per element) at 10,000 and 90,000
// elements. Beside it, in the same run, the plain read of the same stored
// rows.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/fem_bench_model.h"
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

struct Model {
  int side = -1;
  int resultCase = 0;
  int resultType = 0;
  int layer = 0;
  char layerName[101] = {};
};
Model gModel;

// An n x n mesh of QUAD4 elements with four stress tensors per element (one
// per node), stored in one result case; kept open until another size is
// asked for.
bool requestModel(int n) {
  if (gModel.side == n) return true;
  gModel.side = -1;
  FEMIndexFree();
  DrPatternsClear();
  DrCoordSystemsClear();
  if (DbIsOpen()) DbCloseDatabase();
  if (!femBenchOpen("/tmp/bench_resextract_" + std::to_string(n) + ".db")) return false;
  const int side = n + 1;
  std::vector<int> ids(static_cast<size_t>(side) * side), frames(ids.size(), 0);
  std::vector<double> xyz(3 * ids.size());
  for (size_t k = 0; k < ids.size(); ++k) {
    ids[k] = static_cast<int>(k) + 1;
    xyz[3 * k] = static_cast<double>(k % side);
    xyz[3 * k + 1] = static_cast<double>(k / side);
  }
  int dup = 0;
  if (DbCreateNodes(static_cast<int>(ids.size()), frames.data(), frames.data(), xyz.data(), 0, ids.data(), &dup) != 0)
    return false;
  const size_t elems = static_cast<size_t>(n) * n;
  std::vector<int> elemIds(elems), conn(4 * elems), tops(elems, 4), zero(elems, 0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const size_t e = static_cast<size_t>(i) + static_cast<size_t>(n) * j;
      elemIds[e] = static_cast<int>(e) + 1;
      const int b = 1 + i + side * j;
      conn[4 * e] = b, conn[4 * e + 1] = b + 1, conn[4 * e + 2] = b + 1 + side, conn[4 * e + 3] = b + side;
    }
  int conflict = 0;
  if (DbFCreateElems(static_cast<int>(elems), 4, tops.data(), zero.data(), zero.data(), conn.data(), -1, elemIds.data(),
                     &conflict) != 0)
    return false;
  SumResInfoInsert(0, 0, 0);
  int loadCase = 0, second = 0;
  if (DbCreateLoadCase("LC1", 0, "", 0, nullptr, "", 0.0f, nullptr, &loadCase) != 0) return false;
  if (DbCreateExternalSubCase(loadCase, "Static", &gModel.resultCase, &second) != 0) return false;
  if (ResUtlCreateLayerPosition(0, 0, "Mid", &gModel.layer) != 0) return false;
  if (ResUtlGetLayerLabel(gModel.layer, gModel.layerName) != 0) return false;
  char primary[80], secondary[80];
  std::memset(primary, ' ', sizeof primary);
  std::memset(secondary, ' ', sizeof secondary);
  std::memcpy(primary, "Stress", 6);
  std::memcpy(secondary, "Tensor", 6);
  int dataType = 3, form = 1, unit = 0;
  if (DbFCreateResTypes(1, primary, secondary, &dataType, &form, "bench", &unit, &gModel.resultType) != 0) return false;
  for (size_t e = 0; e < elems; ++e)
    for (int k = 0; k < 4; ++k) {
      const float t[6] = {static_cast<float>(e % 97), -5.0f + k, 2.0f, 1.0f * k, 0.5f, -1.0f};
      if (ResultsDataBulkAddElemTensor(gModel.resultType, gModel.resultCase, static_cast<int16_t>(gModel.layer),
                                       static_cast<int16_t>(-k), static_cast<int>(e) + 1, 0, 0, t) != 0)
        return false;
    }
  if (DbFlushResultsDataBulk() != 0 || DbCommit() != 0) return false;
  if (FEMIndexValidate() != 0) return false;
  gModel.side = n;
  return true;
}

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
  int ids[5] = {0, gModel.resultCase, 0, 0, gModel.layer};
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
      if (DbBulkGetAllResData(gModel.resultCase, gModel.resultType, 16, gModel.layer, static_cast<int>(rows), &found,
                              &a) != 0 ||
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

BENCHMARK(BM_ExtractElemResults)
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({300, 0})
    ->Args({300, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
