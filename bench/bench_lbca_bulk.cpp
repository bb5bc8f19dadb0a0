// The load/BC built-ins over bulk data: reading 1,000, 10,000 and 100,000
// dynamic vector input-data rows of one load/BC through db_bulk_get_lbc_dv,
// and storing as many FE data items through db_create_fem_ss, each one
// wrapper call over script arrays.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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

std::string benchLbcaPath(long n) {
  std::filesystem::path p = std::filesystem::temp_directory_path() / ("krv_bench_lbca_" + std::to_string(n) + ".db");
  std::filesystem::remove(p);
  std::filesystem::remove(p.string() + "-journal");
  return p.string();
}

// A model database with a current group, one load/BC type of one
// application region and one load/BC of it; 0 when the model cannot be made.
int benchLbcaModel(long n) {
  AppSetName("Korvin-Pre");
  AppSetVersion("KRV7ZEP bench build", "2008 r2");
  if (DbIsOpen()) DbCloseDatabase();
  const std::string path = benchLbcaPath(n);
  {
    Database db;
    if (!db.create(path.c_str(), "2008 r2").isOk()) return 0;
    InstanceHandle h;
    db.insert(h, ControlInfo::entity);
    h.setValue(ControlInfo::a_databaseVersion, "3.9");
    h.setValue(ControlInfo::a_kv8Version, "2008 r2");
    h.update();
    if (!db.commit().isOk()) return 0;
    db.close();
  }
  std::vector<char> buffer(path.begin(), path.end());
  buffer.push_back('\0');
  if (DbOpenDatabase(buffer.data()) != 0) return 0;
  // New load/BCs go into the current viewport's group.
  KdbRef<Group> group;
  if (!Group::insert(group, 1).isOk()) return 0;
  group->set_name("default_group");
  KdbRef<Viewport> vp;
  if (!Viewport::insert(vp, 1).isOk()) return 0;
  vp->set_name("default_viewport");
  vp->set_activeGroup(group);
  KdbRef<ControlInfo> info;
  if (!Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk()) return 0;
  info->set_currentVp(vp);
  KdbRef<LbcType> type;
  if (!LbcType::insert(type, 7).isOk()) return 0;
  type->set_name("Force");
  KdbRef<ApplicationRegion> region;
  if (!ApplicationRegion::insert(region, type, 1).isOk()) return 0;
  const int dims[3] = {0, 0, 0};
  int id = 0;
  if (DbCreateLbcNew("load", 1, 7, dims, 0, -1, 1.0, nullptr, 0, 0, 0, 0, &id) != 0) return 0;
  return id;
}

// A script array cell over caller storage (one dimension, 1..n).
struct BenchLbcaArray {
  std::int32_t bounds[3];
  SmValue cell;
  BenchLbcaArray(int type, void* data, long n) : bounds{1, 1, static_cast<std::int32_t>(n)} {
    SmSymbInit(&cell);
    cell.storageClass = SM_CLASS_GLOBAL;
    cell.dataType = static_cast<std::uint8_t>(type);
    cell.bounds = bounds;
    cell.value.p = data;
  }
};
SmValue benchLbcaInt(int value) {
  SmValue c;
  SmSymbInit(&c);
  c.storageClass = SM_CLASS_TEMPORARY;
  c.dataType = SM_TYPE_INTEGER;
  c.value.i = value;
  return c;
}
// Argument cells as the interpreter hands them: references to the values.
SmValue benchLbcaRef(SmValue* target) {
  SmValue c = *target;
  c.storageClass = SM_CLASS_CALLER_REF;
  c.value.ref = target;
  return c;
}

SmBltFunction benchLbcaBuiltin(const char* name) {
  SmInit();
  if (!SmBltFind(name)) DbFlbcBltRegister();
  return SmBltFind(name);
}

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
  std::vector<int> fields(3 * rows, 0);
  for (size_t k = 0; k < rows; ++k) vars[k] = static_cast<int>(k + 1);
  if (DbCreateLbcInputDataRows(lbc, static_cast<int>(n), vars.data(), types.data(), ones.data(), ones.data(),
                               zeros.data(), zeros.data(), nullptr, reinterpret_cast<const float(*)[3]>(reals.data()),
                               reinterpret_cast<const int(*)[3]>(fields.data()),
                               reinterpret_cast<const int(*)[3]>(fields.data()),
                               reinterpret_cast<const int(*)[3]>(fields.data()), zeros.data()) != 0) {
    state.SkipWithError("rows");
    return;
  }
  SmBltFunction bulk = benchLbcaBuiltin("db_bulk_get_lbc_dv");
  std::vector<int> ids(rows), f(3 * rows), df(3 * rows), nf(3 * rows);
  std::vector<float> comps(3 * rows), scales(rows);
  SmValue countCell = benchLbcaInt(0);
  countCell.storageClass = SM_CLASS_GLOBAL;
  BenchLbcaArray a(SM_TYPE_INTEGER, ids.data(), n), b(SM_TYPE_REAL, comps.data(), 3 * n),
      c(SM_TYPE_INTEGER, f.data(), 3 * n), d(SM_TYPE_INTEGER, df.data(), 3 * n), e(SM_TYPE_INTEGER, nf.data(), 3 * n),
      g(SM_TYPE_REAL, scales.data(), n);
  SmValue args[9] = {benchLbcaInt(lbc),        benchLbcaInt(static_cast<int>(n)),
                     benchLbcaRef(&countCell), benchLbcaRef(&a.cell),
                     benchLbcaRef(&b.cell),    benchLbcaRef(&c.cell),
                     benchLbcaRef(&d.cell),    benchLbcaRef(&e.cell),
                     benchLbcaRef(&g.cell)};
  for (auto _ : state) {
    SmValue result;
    SmSymbInit(&result);
    bulk(9, args, &result);
    if (result.value.i != 0) state.SkipWithError("status");
    benchmark::DoNotOptimize(comps.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
  DbCloseDatabase();
}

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
  std::vector<float> values(items, 2.5f), scale(1, 1.0f);
  for (size_t k = 0; k < items; ++k) ids[k] = static_cast<int>(k + 1);
  BenchLbcaArray a(SM_TYPE_INTEGER, vars.data(), n), b(SM_TYPE_INTEGER, kinds.data(), n),
      c(SM_TYPE_INTEGER, ids.data(), n), d(SM_TYPE_INTEGER, subs.data(), n), e(SM_TYPE_REAL, values.data(), n),
      f(SM_TYPE_REAL, scale.data(), 1), g(SM_TYPE_INTEGER, positions.data(), n), h(SM_TYPE_INTEGER, regions.data(), n);
  SmValue args[10] = {benchLbcaInt(lbc),     benchLbcaInt(static_cast<int>(n)),
                      benchLbcaRef(&a.cell), benchLbcaRef(&b.cell),
                      benchLbcaRef(&c.cell), benchLbcaRef(&d.cell),
                      benchLbcaRef(&e.cell), benchLbcaRef(&f.cell),
                      benchLbcaRef(&g.cell), benchLbcaRef(&h.cell)};
  for (auto _ : state) {
    state.PauseTiming();
    (void)DbDeleteLbcFemRegionByLbc(lbc);
    state.ResumeTiming();
    SmValue result;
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
