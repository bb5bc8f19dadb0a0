// The script built-ins of the node bindings over whole models: reading and
// moving 10,000, 100,000 and 1,000,000 nodes through db_get_nodes and
// db_update_node_locations, each one wrapper call over script arrays, beside
// the by-reference entry DB_GET_NODES on the same arrays.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_model.h"
#include "bindings/db/dbnodeblt.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbsession.h"
#include "platform/kdb/kdb.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smvalue.h"
#include "utilities/sys/app.h"

namespace {

// A model database holding nodes 1..n on a line, with a current group.
bool benchBindModel(long n) {
  // The nodes are added only if the open succeeded, because && stops at the first failure.
  return benchmodel::openNewModel(benchmodel::scratchDb("krv_bench_bind", n), false) && benchmodel::addNodesOnLine(n);
}

void BM_BindGetNodes(benchmark::State& state) {
  const long n = state.range(0);
  if (!benchBindModel(n)) {
    state.SkipWithError("model");
    return;
  }
  SmInit();
  // The benchmark runs once per size in one process, so the built-ins are registered only when the
  // lookup fails; the lookup is then repeated to get the function.
  if (!SmBltFind("db_get_nodes")) DbNodeBltRegister();
  SmBltFunction getNodes = SmBltFind("db_get_nodes");
  std::vector<int> ids(static_cast<size_t>(n)), ref(ids.size()), an(ids.size());
  // Three reals per node: 10,000 nodes need 30,000 entries, which is also the length given to the
  // script array below.
  std::vector<float> xyz(3 * ids.size());
  for (long k = 0; k < n; ++k) ids[static_cast<size_t>(k)] = static_cast<int>(k + 1);
  SmValue count = benchmodel::scriptInt(static_cast<int>(n));
  benchmodel::ScriptArray a(SM_TYPE_INTEGER, ids.data(), n), b(SM_TYPE_INTEGER, ref.data(), n),
      c(SM_TYPE_INTEGER, an.data(), n), d(SM_TYPE_REAL, xyz.data(), 3 * n);
  // The references point at the cells of a to d, so those four objects have to stay in scope for
  // the whole loop.
  SmValue args[5] = {count, benchmodel::scriptRef(&a.cell), benchmodel::scriptRef(&b.cell),
                     benchmodel::scriptRef(&c.cell), benchmodel::scriptRef(&d.cell)};
  for (auto _ : state) {
    SmValue result;
    // The result is set up anew on each pass, so the status checked below cannot be left over from
    // the pass before.
    SmSymbInit(&result);
    getNodes(5, args, &result);
    if (result.value.i != 0) state.SkipWithError("status");
    benchmark::DoNotOptimize(xyz.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
  DbCloseDatabase();
}

void BM_BindUpdateNodeLocations(benchmark::State& state) {
  const long n = state.range(0);
  if (!benchBindModel(n)) {
    state.SkipWithError("model");
    return;
  }
  SmInit();
  if (!SmBltFind("db_update_node_locations")) DbNodeBltRegister();
  SmBltFunction update = SmBltFind("db_update_node_locations");
  std::vector<int> ids(static_cast<size_t>(n));
  // Every node is sent to (1, 1, 1), so passes after the first write the same coordinates again.
  std::vector<float> xyz(3 * ids.size(), 1.0f);
  for (long k = 0; k < n; ++k) ids[static_cast<size_t>(k)] = static_cast<int>(k + 1);
  SmValue count = benchmodel::scriptInt(static_cast<int>(n));
  benchmodel::ScriptArray a(SM_TYPE_INTEGER, ids.data(), n), d(SM_TYPE_REAL, xyz.data(), 3 * n);
  // Both arrays are input here; the only thing read back is the status in result.
  SmValue args[3] = {count, benchmodel::scriptRef(&a.cell), benchmodel::scriptRef(&d.cell)};
  for (auto _ : state) {
    SmValue result;
    SmSymbInit(&result);
    update(3, args, &result);
    if (result.value.i != 0) state.SkipWithError("status");
  }
  state.SetItemsProcessed(state.iterations() * n);
  DbCloseDatabase();
}

// Does the same read as BM_BindGetNodes but without SmInit, script values or argument references,
// so the difference between the two times is the cost of the script layer.
void BM_BindEntryGetNodes(benchmark::State& state) {
  const long n = state.range(0);
  if (!benchBindModel(n)) {
    state.SkipWithError("model");
    return;
  }
  std::vector<int> ids(static_cast<size_t>(n)), ref(ids.size()), an(ids.size());
  std::vector<float> xyz(3 * ids.size());
  for (long k = 0; k < n; ++k) ids[static_cast<size_t>(k)] = static_cast<int>(k + 1);
  const int count = static_cast<int>(n);
  for (auto _ : state) {
    if (DB_GET_NODES(&count, ids.data(), ref.data(), an.data(), xyz.data()) != 0) state.SkipWithError("status");
    // Keeps the compiler from treating the coordinates as unused, as in BM_BindGetNodes, so that
    // both loops carry the same overhead.
    benchmark::DoNotOptimize(xyz.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
  DbCloseDatabase();
}

}  // namespace

BENCHMARK(BM_BindGetNodes)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BindUpdateNodeLocations)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BindEntryGetNodes)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
// Supplies main, which runs the three registrations above at each of their sizes.
BENCHMARK_MAIN();
