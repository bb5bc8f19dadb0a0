// The results-load entry that saves nodal scalars, over 10,000, 100,000 and
// 1,000,000 nodes: one DB_SAVE_NODAL_SCALAR_RESULTS call per pass over all
// nodes of a model, the bulk buffers written out at the end of each pass.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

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

std::string ressavePath(long n) {
  std::filesystem::path p = std::filesystem::temp_directory_path() / ("krv_bench_ressave_" + std::to_string(n) + ".db");
  std::filesystem::remove(p);
  std::filesystem::remove(p.string() + "-journal");
  return p.string();
}

// A model database holding nodes 1..n, one result case and one result type.
bool ressaveModel(long n, int* resultCase, int* resultType) {
  AppSetName("Korvin-Pre");
  AppSetVersion("KRV7ZEP bench build", "2008 r2");
  if (DbIsOpen()) DbCloseDatabase();
  const std::string path = ressavePath(n);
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
  if (DbCreateNodes(static_cast<int>(n), frames.data(), frames.data(), xyz.data(), 1, ids.data(), &existing) != 0)
    return false;
  SumResInfoInsert(0, 0, 0);
  int loadCase = 0, second = 0;
  if (DbCreateLoadCase("LC", 0, "", 0, nullptr, "", 0.0f, nullptr, &loadCase) != 0) return false;
  if (DbCreateExternalSubCase(loadCase, "Static", resultCase, &second) != 0) return false;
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
  for (long k = 0; k < n; ++k) {
    nodes[static_cast<size_t>(k)] = static_cast<int>(k + 1);
    values[static_cast<size_t>(k)] = 0.5f * static_cast<float>(k);
  }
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
