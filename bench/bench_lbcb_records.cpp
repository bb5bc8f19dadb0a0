// The load/BC record built-ins over bulk data: reading the FE data of a
// load/BC with 1,000, 10,000 and 100,000 FE regions through
// db_get_lbc_fem_data, and its application region of as many nodes through
// db_get_bulk_lbc_app_region, each one wrapper call over script arrays.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_model.h"
#include "bindings/lbc/dbflbcbltrecords.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfemwrite.h"
#include "db/util/dbsession.h"
#include "platform/kdb/kdb.h"
#include "sm/interface/smblt.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smvalue.h"
#include "utilities/sys/app.h"

namespace {

// A model database with one force load/BC whose application region holds n
// nodes, each with one FE region, and one input-data row; 0 on failure.
int benchLbcbModel(long n) {
  if (!benchmodel::openNewModel(benchmodel::scratchDb("krv_bench_lbcb", n), true)) return 0;
  const int id = benchmodel::addForceLbc();
  if (id == 0) return 0;
  const size_t items = static_cast<size_t>(n);
  std::vector<int> kinds(items, 123), ids(items), zeros(items, 0), ones(items, 1);
  // The same ids 1 to n go to the application region and to the FE data, so both describe the same
  // nodes.
  for (size_t k = 0; k < items; ++k) ids[k] = static_cast<int>(k + 1);
  const float reals[3] = {0.0f, 0.0f, -1.0f};
  // The two triples differ only in their first element; the row below passes the all-zero one
  // twice and the other once.
  const int none[3] = {0, 0, 0}, first[3] = {1, 0, 0};
  // The input row, the application region and the FE data are created in this order, and the first
  // failure ends the setup with 0.
  if (DbCreateLbcInputData(id, 1, 3, 1, 0, 0, 0, "", reals, none, none, first, 0) != 0) return 0;
  if (DbCreateBulkLbcAppRegion_new(id, 1, static_cast<int>(n), kinds.data(), ids.data(), zeros.data()) != 0) return 0;
  if (DbCreateLbcFemData(id, static_cast<int>(n), kinds.data(), ids.data(), zeros.data(), zeros.data(), ones.data(),
                         zeros.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != 0)
    return 0;
  return id;
}

// Looks up a record built-in by name, registering the set only if the name is still unknown, so
// entering a benchmark again does not register it twice.
SmBltFunction benchLbcbBuiltin(const char* name) {
  SmInit();
  if (!SmBltFind(name)) DbFlbcBltRegisterRecords();
  return SmBltFind(name);
}

// Reads back everything the model builder stored, with one call filling fifteen script arrays.
// Reading leaves the model as it was, so the passes need no reset between them.
void BM_LbcbGetFemData(benchmark::State& state) {
  const long n = state.range(0);
  const int lbc = benchLbcbModel(n);
  if (!lbc) {
    state.SkipWithError("model");
    return;
  }
  SmBltFunction read = benchLbcbBuiltin("db_get_lbc_fem_data");
  const size_t items = static_cast<size_t>(n);
  // Eleven integer columns hold one value per region; the real and integer triples hold three.
  std::vector<std::vector<int>> perItem(11, std::vector<int>(items));
  std::vector<std::vector<int>> triples(2, std::vector<int>(3 * items));
  std::vector<int> nodeIds(items);
  std::vector<float> reals(3 * items);
  SmValue count = benchmodel::scriptInt(0, SM_CLASS_GLOBAL);
  std::vector<benchmodel::ScriptArray> arrays;
  // Room for 11 + 4 = 15 arrays is reserved up front, so the elements are not relocated while the
  // list is filled.
  arrays.reserve(15);
  for (auto& v : perItem) arrays.emplace_back(SM_TYPE_INTEGER, v.data(), n);
  arrays.emplace_back(SM_TYPE_REAL, reals.data(), 3 * n);
  // The order of these appends is the argument order of the built-in: the node ids sit between the
  // two integer triples.
  arrays.emplace_back(SM_TYPE_INTEGER, triples[0].data(), 3 * n);
  arrays.emplace_back(SM_TYPE_INTEGER, nodeIds.data(), n);
  arrays.emplace_back(SM_TYPE_INTEGER, triples[1].data(), 3 * n);
  std::vector<SmValue> args{benchmodel::scriptInt(lbc), benchmodel::scriptRef(&count)};
  // The arguments refer to cells inside the array objects, so the list must not grow or be
  // reordered after this point.
  for (auto& a : arrays) args.push_back(benchmodel::scriptRef(&a.cell));
  for (auto _ : state) {
    SmValue result;
    SmSymbInit(&result);
    // The argument count comes from the list itself: 2 + 15 = 17.
    read(static_cast<int>(args.size()), args.data(), &result);
    // Both the status and the reported count are checked, so a call that reports success with a
    // different number of rows is treated as an error.
    if (result.value.i != 0 || count.value.i != n) state.SkipWithError("status");
    benchmark::DoNotOptimize(reals.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
  DbCloseDatabase();
}

// Same scheme for the application region, with five integer columns of n values each.
void BM_LbcbBulkAppRegion(benchmark::State& state) {
  const long n = state.range(0);
  const int lbc = benchLbcbModel(n);
  if (!lbc) {
    state.SkipWithError("model");
    return;
  }
  SmBltFunction read = benchLbcbBuiltin("db_get_bulk_lbc_app_region");
  const size_t items = static_cast<size_t>(n);
  std::vector<std::vector<int>> columns(5, std::vector<int>(items));
  SmValue count = benchmodel::scriptInt(0, SM_CLASS_GLOBAL);
  std::vector<benchmodel::ScriptArray> arrays;
  arrays.reserve(5);
  for (auto& v : columns) arrays.emplace_back(SM_TYPE_INTEGER, v.data(), n);
  // The second argument is the same 1 that the model builder passes when it creates the region.
  // With the five columns the call has 3 + 5 = 8 arguments.
  std::vector<SmValue> args{benchmodel::scriptInt(lbc), benchmodel::scriptInt(1), benchmodel::scriptRef(&count)};
  for (auto& a : arrays) args.push_back(benchmodel::scriptRef(&a.cell));
  for (auto _ : state) {
    SmValue result;
    SmSymbInit(&result);
    read(static_cast<int>(args.size()), args.data(), &result);
    if (result.value.i != 0 || count.value.i != n) state.SkipWithError("status");
    // Passing the pointer keeps the compiler from treating the column as unused.
    benchmark::DoNotOptimize(columns[1].data());
  }
  state.SetItemsProcessed(state.iterations() * n);
  DbCloseDatabase();
}

}  // namespace

BENCHMARK(BM_LbcbGetFemData)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LbcbBulkAppRegion)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
