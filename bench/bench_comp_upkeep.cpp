// Composite upkeep at scale: listing every composite with its constituents,
// and re-deriving every laminate built from a changed ply material, for 10x
// and 100x as many composites.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/fem_bench_model.h"
#include "db/fa/mp/dblaminate.h"
#include "db/fa/mp/dbmaterial.h"
#include "db/fa/mp/dbmatlmodel.h"
#include "materials/util/comp/matcompupkeep.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"

namespace {

// A database with two ply materials and n laminates [a / b / a] of them.
bool compUpkeepModel(int n) {
  const std::string path = (std::filesystem::temp_directory_path() / "krv_bench_comp_upkeep.db").string();
  if (!femBenchOpen(path)) return false;
  for (int code = 1; code <= 2; ++code) {
    KdbRef<MaterialLinearity> l;
    KdbRef<MaterialDirectionality> d;
    if (!MaterialLinearity::insert(l, static_cast<std::int16_t>(code)).isOk()) return false;
    if (!MaterialDirectionality::insert(d, static_cast<std::int16_t>(code)).isOk()) return false;
  }
  KdbRef<AnalysisCode> code;
  KdbRef<ConstitutiveModel> model;
  // The constitutive model row refers to the analysis code row, so the code goes in first; ||
  // evaluates from left to right and keeps that order.
  if (!AnalysisCode::insert(code, 1).isOk() || !ConstitutiveModel::insert(model, 1, code).isOk()) return false;
  const int elastic = 1;
  int a = 0, b = 0;
  if (DbFCreateMaterial("ply_a", "", 1, 1, 1, 0, &a) || DbFCreateMaterial("ply_b", "", 1, 1, 1, 0, &b)) return false;
  // Words, fields and values are parallel arrays with one entry per property. Word 2 with field 0
  // holds 200 for ply_a, and it is this value that BM_RederiveLaminatesOfAPly changes later.
  const int words[] = {2, 5, 16};
  const int fields[] = {0, 0, 0};
  const float va[] = {200.0f, 0.25f, 7.8f}, vb[] = {70.0f, 0.33f, 2.7f};
  if (DbCreateMatlConstModelDefn(a, &elastic, 1) || DbCreateMatlConstModelDefn(b, &elastic, 1)) return false;
  if (DbCreateMaterialPropValue(a, words, fields, va, 3) || DbCreateMaterialPropValue(b, words, fields, vb, 3))
    return false;
  // The stack is 0.1 + 0.2 + 0.1 = 0.4 thick, which agrees with the first laminate value below;
  // the -0.2 passed with the plies is minus half of that.
  const int plies[] = {a, b, a};
  const float t[] = {0.1f, 0.2f, 0.1f}, angles[] = {0.0f, 90.0f, 0.0f};
  const int lamWords[] = {39, 40};
  const int lamFields[] = {0, 0};
  const float lamValues[] = {0.4f, 3.0f};
  for (int i = 0; i < n; ++i) {
    int id = 0;
    // The index in the name keeps the laminates apart: lam0, lam1 and so on.
    const std::string name = "lam" + std::to_string(i);
    if (DbFCreateMaterial(name.c_str(), "", 6, 1, 2, 1, &id)) return false;
    if (DbCreateMatlConstModelDefn(id, &elastic, 1)) return false;
    if (DbCreateMaterialPropValue(id, lamWords, lamFields, lamValues, 2)) return false;
    if (DbSetCompLamById(id, 3, plies, t, angles, 0, -0.2, 1)) return false;
  }
  return DbCommit() == 0;
}

void BM_CompositeList(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!compUpkeepModel(n)) {
    state.SkipWithError("model");
    return;
  }
  for (auto _ : state) {
    int count = 0;
    CompositeRecord* list = nullptr;
    // The expected count is n and not n + 2, because the two ply materials are not composites.
    if (GetAllCompositeConstituents(&count, &list) != 0 || count != n) state.SkipWithError("list");
    // The constituent arrays are reached through the list, so they are freed before the list
    // itself.
    for (int i = 0; i < count; ++i)
      if (list[i].constituents) MEM_FREE(30, list[i].constituents);
    if (list) MEM_FREE(30, list);
  }
  state.SetComplexityN(n);
  (void)DbCloseDatabase();
}
BENCHMARK(BM_CompositeList)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_RederiveLaminatesOfAPly(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  if (!compUpkeepModel(n)) {
    state.SkipWithError("model");
    return;
  }
  // The hooks connect a property change to the laminates built from that material, so they must be
  // in place before the timed loop.
  MatInstallCompositeHooks();
  // The progress messages of the cascade go nowhere.
  const UiFormHook previous = UiSetFormHook([](int, int, const char*, const char*, int, const int*, int) { return 0; });
  const int word = 2, field = 0;
  float e = 200.0f;
  for (auto _ : state) {
    // The value rises on each pass, 201, 202 and so on, so each call brings a real change.
    e += 1.0f;
    if (DbModifyMaterialPropValue(1, &word, &field, &e, 1) != 0) state.SkipWithError("modify");
  }
  state.SetComplexityN(n);
  // The hooks and the message hook are process-wide settings, so both are put back before the next
  // size runs.
  DbMaterialSetCompositeHooks(nullptr, nullptr);
  (void)UiSetFormHook(previous);
  (void)DbCloseDatabase();
}
BENCHMARK(BM_RederiveLaminatesOfAPly)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
