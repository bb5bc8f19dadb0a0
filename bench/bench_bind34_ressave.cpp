// The results-load entry that saves nodal scalars, over 10,000, 100,000 and
// 1,000,000 nodes: one DB_SAVE_NODAL_SCALAR_RESULTS call per pass over all
// nodes of a model, the bulk buffers written out at the end of each pass.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_model.h"
#include "bindings/db/dbresld.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/fem/node/dbnode.h"
#include "db/results/resaccess/resdatabulk.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resaccess/sumresinfo.h"
#include "db/results/resload/dbsubcase.h"
#include "db/util/dbsession.h"
#include "platform/kdb/kdb.h"
#include "utilities/sys/app.h"

namespace {

// Times how fast nodal scalar results go into a model database. Each run builds a fresh model
// through ressaveModel, which returns the result case and result type ids that the timed call
// needs, so nothing can be saved before it succeeds. The node, layer and value arrays are filled
// once and handed over again on each pass, so only the save and the flush are measured.
std::string ressavePath(long n) { return benchmodel::scratchDb("krv_bench_ressave", n); }

// A model database holding nodes 1..n, one result case and one result type.
bool ressaveModel(long n, int* resultCase, int* resultType) {
  if (!benchmodel::openNewModel(ressavePath(n), false) || !benchmodel::addNodesOnLine(n)) return false;
  SumResInfoInsert(0, 0, 0);
  int loadCase = 0, second = 0;
  if (DbCreateLoadCase("LC", 0, "", 0, nullptr, "", 0.0f, nullptr, &loadCase) != 0) return false;
  if (DbCreateExternalSubCase(loadCase, "Static", resultCase, &second) != 0) return false;
  // The names are passed as 80-character fields padded with blanks and without a closing null:
  // "Stress" is followed by 74 blanks, "Mag" by 77.
  char primary[80], secondary[80];
  std::memset(primary, ' ', sizeof primary);
  std::memset(secondary, ' ', sizeof secondary);
  std::memcpy(primary, "Stress", 6);
  std::memcpy(secondary, "Mag", 3);
  int dataType = 1, form = 1, unit = 0;
  if (DbFCreateResTypes(1, primary, secondary, &dataType, &form, "bench", &unit, resultType) != 0) return false;
  return DbCommit() == 0;
}

void BM_Bind34SaveNodalScalars(benchmark::State& state) {
  const long n = state.range(0);
  int resultCase = 0, resultType = 0;
  if (!ressaveModel(n, &resultCase, &resultType)) {
    state.SkipWithError("model");
    return;
  }
  std::vector<int> nodes(static_cast<size_t>(n)), layers(static_cast<size_t>(n), 1);
  std::vector<float> values(static_cast<size_t>(n));
  // Node ids start at 1 while the index starts at 0, so node 1 gets 0.0 and node 3 gets 1.0.
  for (long k = 0; k < n; ++k) {
    nodes[static_cast<size_t>(k)] = static_cast<int>(k + 1);
    values[static_cast<size_t>(k)] = 0.5f * static_cast<float>(k);
  }
  // The entry takes its scalars by address as int, so the long count needs an int copy.
  const int count = static_cast<int>(n);
  for (auto _ : state) {
    if (DB_SAVE_NODAL_SCALAR_RESULTS(&count, &resultType, &resultCase, layers.data(), nodes.data(), values.data()) != 0)
      state.SkipWithError("status");
    DbFlushResultsDataBulk();
  }
  state.SetItemsProcessed(state.iterations() * n);
  DbCloseDatabase();
}
BENCHMARK(BM_Bind34SaveNodalScalars)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
