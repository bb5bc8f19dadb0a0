// Field evaluation at 10,000 and 100,000 points: a table over X and Y and a
// function text through the interpreter, each beside a plain loop that
// computes the same values directly.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/util/dbsession.h"
#include "fields/eval/fldeval.h"
#include "platform/kdb/kdb.h"
#include "sm/interface/sminit.h"
#include "utilities/sys/app.h"

namespace {

// An open model database holding the two fields of the benchmarks.
struct BenchFieldDb {
  std::string path = "/tmp/bench_fields_" + std::to_string(getpid()) + ".db";
  int table = 0;
  int function = 0;
  // Stays false unless every step of the constructor succeeds, since each failure returns early;
  // benchFieldEval checks it before it uses an id.
  bool ok = false;
  BenchFieldDb() {
    AppSetName("Korvin-Pre");
    AppSetVersion("KRV7ZEP bench build", "2008 r2");
    std::remove(path.c_str());
    {
      // The inner scope creates the file, writes its control record, commits and closes, and
      // destroys both objects before DbOpenDatabase opens the same path.
      Database db;
      InstanceHandle h;
      if (!db.create(path.c_str(), "2008 r2").isOk() || !db.insert(h, ControlInfo::entity).isOk()) return;
      h.setValue(ControlInfo::a_databaseVersion, "3.9");
      h.setValue(ControlInfo::a_kv8Version, "2008 r2");
      h.update();
      db.commit();
      db.close();
    }
    // DbOpenDatabase is handed a writable buffer ending in a null character, hence the copy of the
    // path.
    std::vector<char> p(path.begin(), path.end());
    p.push_back('\0');
    if (DbOpenDatabase(p.data()) != 0) return;
    SmInit();
    FldInstallEvaluator();
    // f = x + 10 y on [0, 100] x [0, 100].
    const float x[] = {0, 100}, y[] = {0, 100}, v[] = {0, 1000, 100, 1100};
    if (DbFCreateField(&table, "table", 0, 0, 0, 0, 1, 0, -1, DB_FIELD_DEFN_TABLE, 2, 1, 2, 0, 0, 0, 0, "", "", "", 0,
                       2, 2, 1, x, y, nullptr, v) != 0)
      return;
    const char* text = "'X+10*'Y";
    const int length = static_cast<int>(std::char_traits<char>::length(text));
    ok = DbFCreateField(&function, "function", 0, 0, 0, 0, 1, 0, -1, DB_FIELD_DEFN_FUNCTION, 2, 1, 2, 0, length, 0, 0,
                        text, "", "", 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr) == 0;
  }
  ~BenchFieldDb() {
    DbCloseDatabase();
    std::remove(path.c_str());
  }
};

// The database is built on the first call and shared by both field benchmarks. That call comes
// before any timed loop, so the setup is not measured; the destructor runs at normal program exit.
BenchFieldDb& benchFieldDb() {
  static BenchFieldDb db;
  return db;
}

std::vector<float> benchFieldPoints(int n) {
  std::vector<float> p(static_cast<size_t>(3 * n));
  for (int i = 0; i < n; ++i) {
    // Points stay within the table's range: x goes from 0 to 99.9 in steps of 0.1 and y from 0 to
    // 99, with z left at 0. Point 12345 is (34.5, 12), where the field is 34.5 + 120 = 154.5.
    p[static_cast<size_t>(3 * i)] = static_cast<float>(i % 1000) * 0.1f;
    p[static_cast<size_t>(3 * i + 1)] = static_cast<float>(i / 1000 % 100);
  }
  return p;
}

void benchFieldEval(benchmark::State& state, int id) {
  if (!benchFieldDb().ok) {
    state.SkipWithError("no field database");
    return;
  }
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> points = benchFieldPoints(n);
  std::vector<float> out(static_cast<size_t>(n));
  // The stride matches the three floats that benchFieldPoints writes per point, and one component
  // means one output float per point.
  const int stride = 3, components = 1;
  const float dyn = 0.0f;
  for (auto _ : state) {
    if (FldEvalValues(&id, &n, &stride, &components, points.data(), &dyn, out.data()) != 0)
      state.SkipWithError("evaluation failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_FieldTable(benchmark::State& state) { benchFieldEval(state, benchFieldDb().table); }
void BM_FieldFunction(benchmark::State& state) { benchFieldEval(state, benchFieldDb().function); }

// The same values without the field layer: bilinear interpolation of the
// table's corners.
void BM_PlainLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<float> points = benchFieldPoints(n);
  std::vector<float> out(static_cast<size_t>(n));
  const float corners[4] = {0, 1000, 100, 1100};
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      const float u = points[static_cast<size_t>(3 * i)] / 100.0f, w = points[static_cast<size_t>(3 * i + 1)] / 100.0f;
      // u and w are the fractions along x and y. For u = 0.345 and w = 0.12 the sum is 34.5 + 120
      // = 154.5, because bilinear interpolation reproduces x + 10 y up to rounding.
      out[static_cast<size_t>(i)] =
          (1 - u) * (1 - w) * corners[0] + (1 - u) * w * corners[1] + u * (1 - w) * corners[2] + u * w * corners[3];
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_FieldTable)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldFunction)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
