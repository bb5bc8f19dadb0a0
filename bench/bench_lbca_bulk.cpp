// The load/BC built-ins over bulk data: reading 1,000, 10,000 and 100,000
// dynamic vector input-data rows of one load/BC through db_bulk_get_lbc_dv,
// and storing as many FE data items through db_create_fem_ss, each one
// wrapper call over script arrays.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_model.h"
#include "bindings/db/dbflbcblt.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/util/dbsession.h"
#include "platform/kdb/kdb.h"
#include "sm/interface/smblt.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smvalue.h"
#include "utilities/sys/app.h"

namespace {

// The model of the benchmark: a force load/BC in a model with a current
// viewport; its id, 0 when the model cannot be made.
int benchLbcaModel(long n) {
  // Zero doubles as the failure value, so callers test the id before using it.
  if (!benchmodel::openNewModel(benchmodel::scratchDb("krv_bench_lbca", n), true)) return 0;
  return benchmodel::addForceLbc();
}

// Looks up a built-in by its script name. Registration happens only when the name is not found, so
// repeated benchmark runs in one process do not register the set again.
SmBltFunction benchLbcaBuiltin(const char* name) {
  SmInit();
  if (!SmBltFind(name)) DbFlbcBltRegister();
  return SmBltFind(name);
}

// Stores n rows once, then times the built-in that reads them all back in one call. The loop
// changes nothing in the model, so no pass needs cleaning up after.
void BM_LbcaBulkGetDV(benchmark::State& state) {
  const long n = state.range(0);
  const int lbc = benchLbcaModel(n);
  if (!lbc) {
    state.SkipWithError("model");
    return;
  }
  const size_t rows = static_cast<size_t>(n);
  std::vector<int> vars(rows), zeros(rows), types(rows, 7), ones(rows, 1);
  std::vector<float> reals(3 * rows, 1.5f);
  // One zero-filled buffer serves all three of the triple arguments in the row creation below.
  std::vector<int> fields(3 * rows, 0);
  // Row k gets variable id k + 1, so the ids are distinct and run from 1 to n.
  for (size_t k = 0; k < rows; ++k) vars[k] = static_cast<int>(k + 1);
  // The flat buffers are viewed as rows of three, which is why they are sized 3 * rows; for 1,000
  // rows they hold 3,000 elements.
  if (DbCreateLbcInputDataRows(lbc, static_cast<int>(n), vars.data(), types.data(), ones.data(), ones.data(),
                               zeros.data(), zeros.data(), nullptr, reinterpret_cast<const float(*)[3]>(reals.data()),
                               reinterpret_cast<const int(*)[3]>(fields.data()),
                               reinterpret_cast<const int(*)[3]>(fields.data()),
                               reinterpret_cast<const int(*)[3]>(fields.data()), zeros.data()) != 0) {
    state.SkipWithError("rows");
    return;
  }
  SmBltFunction bulk = benchLbcaBuiltin("db_bulk_get_lbc_dv");
  // These result buffers are declared before the script arrays that take their pointers, so they
  // are destroyed after them.
  std::vector<int> ids(rows), f(3 * rows), df(3 * rows), nf(3 * rows);
  std::vector<float> comps(3 * rows), scales(rows);
  SmValue countCell = benchmodel::scriptInt(0);
  countCell.storageClass = SM_CLASS_GLOBAL;
  // Only a pointer and a count are passed, so each count must match its vector: n for ids and
  // scales, 3 * n for the components and the field triples.
  benchmodel::ScriptArray a(SM_TYPE_INTEGER, ids.data(), n), b(SM_TYPE_REAL, comps.data(), 3 * n),
      c(SM_TYPE_INTEGER, f.data(), 3 * n), d(SM_TYPE_INTEGER, df.data(), 3 * n), e(SM_TYPE_INTEGER, nf.data(), 3 * n),
      g(SM_TYPE_REAL, scales.data(), n);
  // The built-in receives its arguments by position, and the count of 9 in the call must follow
  // the length of this array.
  SmValue args[9] = {benchmodel::scriptInt(lbc),        benchmodel::scriptInt(static_cast<int>(n)),
                     benchmodel::scriptRef(&countCell), benchmodel::scriptRef(&a.cell),
                     benchmodel::scriptRef(&b.cell),    benchmodel::scriptRef(&c.cell),
                     benchmodel::scriptRef(&d.cell),    benchmodel::scriptRef(&e.cell),
                     benchmodel::scriptRef(&g.cell)};
  for (auto _ : state) {
    SmValue result;
    SmSymbInit(&result);
    bulk(9, args, &result);
    if (result.value.i != 0) state.SkipWithError("status");
    benchmark::DoNotOptimize(comps.data());
  }
  // The rate is per row: at n = 1000 one call counts as 1000 items.
  state.SetItemsProcessed(state.iterations() * n);
  DbCloseDatabase();
}

// Times the built-in that writes n data items in one call. Since every pass adds rows to the
// model, the rows of the pass before have to be removed first.
void BM_LbcaCreateFemSS(benchmark::State& state) {
  const long n = state.range(0);
  const int lbc = benchLbcaModel(n);
  if (!lbc) {
    state.SkipWithError("model");
    return;
  }
  SmBltFunction create = benchLbcaBuiltin("db_create_fem_ss");
  const size_t items = static_cast<size_t>(n);
  std::vector<int> vars(items, 1), kinds(items, 123), ids(items), subs(items, 0), positions(items, 0),
      regions(items, 1);
  // Values hold one float per item, while the scale is a single element; its script array is
  // therefore declared with length 1, unlike its neighbours.
  std::vector<float> values(items, 2.5f), scale(1, 1.0f);
  // Each item belongs to a different entity, numbered from 1.
  for (size_t k = 0; k < items; ++k) ids[k] = static_cast<int>(k + 1);
  benchmodel::ScriptArray a(SM_TYPE_INTEGER, vars.data(), n), b(SM_TYPE_INTEGER, kinds.data(), n),
      c(SM_TYPE_INTEGER, ids.data(), n), d(SM_TYPE_INTEGER, subs.data(), n), e(SM_TYPE_REAL, values.data(), n),
      f(SM_TYPE_REAL, scale.data(), 1), g(SM_TYPE_INTEGER, positions.data(), n), h(SM_TYPE_INTEGER, regions.data(), n);
  SmValue args[10] = {benchmodel::scriptInt(lbc),     benchmodel::scriptInt(static_cast<int>(n)),
                      benchmodel::scriptRef(&a.cell), benchmodel::scriptRef(&b.cell),
                      benchmodel::scriptRef(&c.cell), benchmodel::scriptRef(&d.cell),
                      benchmodel::scriptRef(&e.cell), benchmodel::scriptRef(&f.cell),
                      benchmodel::scriptRef(&g.cell), benchmodel::scriptRef(&h.cell)};
  for (auto _ : state) {
    // Removal comes at the start of the pass with the clock stopped. On the first pass nothing is
    // stored yet, and the rows of the last pass are still there when the database is closed.
    state.PauseTiming();
    (void)DbDeleteLbcFemRegionByLbc(lbc);
    state.ResumeTiming();
    SmValue result;
    // The result value is initialised for each call, before the built-in writes its status into
    // it.
    SmSymbInit(&result);
    create(10, args, &result);
    if (result.value.i != 0) state.SkipWithError("status");
  }
  state.SetItemsProcessed(state.iterations() * n);
  DbCloseDatabase();
}

}  // namespace

BENCHMARK(BM_LbcaBulkGetDV)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LbcaCreateFemSS)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
