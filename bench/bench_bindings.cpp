// The script built-ins of the node bindings over whole models: reading and
// moving 10,000, 100,000 and 1,000,000 nodes through db_get_nodes and
// db_update_node_locations, each one wrapper call over script arrays, beside
// the by-reference entry DB_GET_NODES on the same arrays.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bindings/db/dbnodeblt.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbsession.h"
#include "platform/kdb/kdb.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smvalue.h"
#include "utilities/sys/app.h"

namespace {

std::string benchBindPath(long n) {
  std::filesystem::path p = std::filesystem::temp_directory_path() / ("krv_bench_bind_" + std::to_string(n) + ".db");
  std::filesystem::remove(p);
  std::filesystem::remove(p.string() + "-journal");
  return p.string();
}

// A model database holding nodes 1..n on a line, with a current group.
bool benchBindModel(long n) {
  AppSetName("Korvin-Pre");
  AppSetVersion("KRV7ZEP bench build", "2008 r2");
  if (DbIsOpen()) DbCloseDatabase();
  const std::string path = benchBindPath(n);
  {
    Database db;
    if (!db.create(path.c_str(), "2008 r2").isOk()) return false;
    InstanceHandle h;
    db.insert(h, ControlInfo::entity);
    h.setValue(ControlInfo::a_databaseVersion, "3.9");
    h.setValue(ControlInfo::a_kv8Version, "2008 r2");
    h.update();
    if (!db.commit().isOk()) return false;
    db.close();
  }
  std::vector<char> buffer(path.begin(), path.end());
  buffer.push_back('\0');
  if (DbOpenDatabase(buffer.data()) != 0) return false;
  KdbRef<Group> group;
  Group::insert(group, 1);
  group->set_name("default_group");
  group.update();
  std::vector<int> ids(static_cast<size_t>(n)), frames(static_cast<size_t>(n), 0);
  std::vector<double> xyz(3 * static_cast<size_t>(n));
  for (long k = 0; k < n; ++k) {
    ids[static_cast<size_t>(k)] = static_cast<int>(k + 1);
    xyz[3 * static_cast<size_t>(k)] = static_cast<double>(k);
  }
  int existing = 0;
  return DbCreateNodes(static_cast<int>(n), frames.data(), frames.data(), xyz.data(), 1, ids.data(), &existing) == 0;
}

// A script array cell over caller storage (one dimension, 1..n).
struct BenchBindArray {
  std::int32_t bounds[3];
  SmValue cell;
  BenchBindArray(int type, void* data, long n) : bounds{1, 1, static_cast<std::int32_t>(n)} {
    SmSymbInit(&cell);
    cell.storageClass = SM_CLASS_GLOBAL;
    cell.dataType = static_cast<std::uint8_t>(type);
    cell.bounds = bounds;
    cell.value.p = data;
  }
};
SmValue benchBindInt(int value) {
  SmValue c;
  SmSymbInit(&c);
  c.storageClass = SM_CLASS_TEMPORARY;
  c.dataType = SM_TYPE_INTEGER;
  c.value.i = value;
  return c;
}
// Argument cells as the interpreter hands them: references to the values.
SmValue benchBindRef(SmValue* target) {
  SmValue c = *target;
  c.storageClass = SM_CLASS_CALLER_REF;
  c.value.ref = target;
  return c;
}

void BM_BindGetNodes(benchmark::State& state) {
  const long n = state.range(0);
  if (!benchBindModel(n)) {
    state.SkipWithError("model");
    return;
  }
  SmInit();
  if (!SmBltFind("db_get_nodes")) DbNodeBltRegister();
  SmBltFunction getNodes = SmBltFind("db_get_nodes");
  std::vector<int> ids(static_cast<size_t>(n)), ref(ids.size()), an(ids.size());
  std::vector<float> xyz(3 * ids.size());
  for (long k = 0; k < n; ++k) ids[static_cast<size_t>(k)] = static_cast<int>(k + 1);
  SmValue count = benchBindInt(static_cast<int>(n));
  BenchBindArray a(SM_TYPE_INTEGER, ids.data(), n), b(SM_TYPE_INTEGER, ref.data(), n), c(SM_TYPE_INTEGER, an.data(), n),
      d(SM_TYPE_REAL, xyz.data(), 3 * n);
  SmValue args[5] = {count, benchBindRef(&a.cell), benchBindRef(&b.cell), benchBindRef(&c.cell), benchBindRef(&d.cell)};
  for (auto _ : state) {
    SmValue result;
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
  std::vector<float> xyz(3 * ids.size(), 1.0f);
  for (long k = 0; k < n; ++k) ids[static_cast<size_t>(k)] = static_cast<int>(k + 1);
  SmValue count = benchBindInt(static_cast<int>(n));
  BenchBindArray a(SM_TYPE_INTEGER, ids.data(), n), d(SM_TYPE_REAL, xyz.data(), 3 * n);
  SmValue args[3] = {count, benchBindRef(&a.cell), benchBindRef(&d.cell)};
  for (auto _ : state) {
    SmValue result;
    SmSymbInit(&result);
    update(3, args, &result);
    if (result.value.i != 0) state.SkipWithError("status");
  }
  state.SetItemsProcessed(state.iterations() * n);
  DbCloseDatabase();
}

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
    benchmark::DoNotOptimize(xyz.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
  DbCloseDatabase();
}

}  // namespace

BENCHMARK(BM_BindGetNodes)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BindUpdateNodeLocations)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BindEntryGetNodes)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
