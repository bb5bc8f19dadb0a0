// The reader's nodes and elements of a plate of quads at 100,000 and 1,000,000 elements: every
// node made and stored, every element made on its four nodes, then all deleted, as a reverse
// translation does; beside a plain reference that keeps the same numbers in two vectors with a
// node index by id. Counters: minor page faults and resident bytes added per element.
// And a store filled in a shuffled order at 100,000 and 1,000,000 objects, beside a sort of
// their pointers by id.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "trans/gtrac/model/db_object.h"
#include "trans/krv7zep/cards/zepnode.h"

namespace {

long objBenchMinorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// Resident bytes of the process, from /proc/self/statm.
double objBenchResident() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0.0;
  long pages = 0, resident = 0;
  const int got = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  return got == 2 ? static_cast<double>(resident) * 4096.0 : 0.0;
}

template <class T>
void objBenchDeleteAll(DbObjectStore<T>& store) {
  DbObjectStoreIterator<T> it(store);
  while (T* o = it()) delete o;
  store.resize(0);
}

// Argument: elements along a side; the plate has side x side quads.
void BM_ReaderPlate(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const int columns = side + 1;
  long faults = 0;
  double added = 0.0;
  for (auto _ : state) {
    const long before = objBenchMinorFaults();
    const double resident = objBenchResident();
    NodeStore& nodes = nodeStore();
    for (int j = 0; j <= side; ++j)
      for (int i = 0; i <= side; ++i)
        nodes.insert(
            new CZepNode(j * columns + i + 1, 0.1f * static_cast<float>(i), 0.1f * static_cast<float>(j), 0.0f));
    ElementStore& elements = elementStore();
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        const int first = j * columns + i + 1;
        const int ids[4] = {first, first + 1, first + columns + 1, first + columns};
        elements.insert(new CZepElem(j * side + i + 1, 4, 4, ids));
      }
    added += objBenchResident() - resident;
    objBenchDeleteAll(elements);
    objBenchDeleteAll(nodes);
    faults += objBenchMinorFaults() - before;
  }
  const double n = static_cast<double>(state.iterations()) * side * side;
  state.counters["faults_per_elem"] = static_cast<double>(faults) / n;
  state.counters["bytes_per_elem"] = added / n;
  state.SetItemsProcessed(state.iterations() * side * side);
}

struct ObjBenchNode {
  int id;
  float x, y, z;
};
struct ObjBenchElem {
  int id;
  std::uint32_t nodes[4];
};

void BM_PlainPlate(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const int columns = side + 1;
  long faults = 0;
  double added = 0.0;
  std::int64_t sum = 0;
  for (auto _ : state) {
    const long before = objBenchMinorFaults();
    const double resident = objBenchResident();
    std::vector<ObjBenchNode> nodes;
    std::vector<std::uint32_t> nodeAt;  // id -> place in nodes
    for (int j = 0; j <= side; ++j)
      for (int i = 0; i <= side; ++i) {
        const int id = j * columns + i + 1;
        if (nodeAt.size() <= static_cast<std::size_t>(id)) nodeAt.resize(static_cast<std::size_t>(id) * 2, 0);
        nodeAt[static_cast<std::size_t>(id)] = static_cast<std::uint32_t>(nodes.size());
        nodes.push_back({id, 0.1f * static_cast<float>(i), 0.1f * static_cast<float>(j), 0.0f});
      }
    std::vector<ObjBenchElem> elements;
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        const int first = j * columns + i + 1;
        const int ids[4] = {first, first + 1, first + columns + 1, first + columns};
        ObjBenchElem e{j * side + i + 1, {}};
        for (int k = 0; k < 4; ++k) e.nodes[k] = nodeAt[static_cast<std::size_t>(ids[k])];
        elements.push_back(e);
      }
    added += objBenchResident() - resident;
    sum += static_cast<std::int64_t>(elements.back().nodes[2]);
    std::vector<ObjBenchElem>().swap(elements);
    std::vector<ObjBenchNode>().swap(nodes);
    faults += objBenchMinorFaults() - before;
  }
  benchmark::DoNotOptimize(sum);
  const double n = static_cast<double>(state.iterations()) * side * side;
  state.counters["faults_per_elem"] = static_cast<double>(faults) / n;
  state.counters["bytes_per_elem"] = added / n;
  state.SetItemsProcessed(state.iterations() * side * side);
}

BENCHMARK(BM_ReaderPlate)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPlate)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond);

// Objects numbered 1, 3, 5, ... inserted in a shuffled order into a store sized for them, then
// walked in order; beside a plain reference that sorts their pointers by id.
std::vector<int> objBenchShuffledIds(int n) {
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = 2 * i + 1;
  std::uint32_t seed = 12345;
  for (std::size_t i = order.size() - 1; i > 0; --i) {
    seed = seed * 1664525u + 1013904223u;
    std::swap(order[i], order[seed % (i + 1)]);
  }
  return order;
}

void BM_StoreShuffledInserts(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<int> order = objBenchShuffledIds(n);
  std::vector<DbObject> objects;
  objects.reserve(order.size());
  for (int id : order) objects.emplace_back(id);
  std::int64_t sum = 0;
  for (auto _ : state) {
    DbObjectStore<DbObject> store(1024);
    store.resize(n);
    for (DbObject& o : objects) store.insert(&o);
    DbObjectStoreIterator<DbObject> it(store);
    int last = 0;
    while (DbObject* o = it()) last = o->id();
    sum += last;
  }
  if (sum != static_cast<std::int64_t>(state.iterations()) * (2 * n - 1)) state.SkipWithError("wrong last id");
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_PlainShuffledInserts(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<int> order = objBenchShuffledIds(n);
  std::vector<DbObject> objects;
  objects.reserve(order.size());
  for (int id : order) objects.emplace_back(id);
  std::int64_t sum = 0;
  for (auto _ : state) {
    std::vector<DbObject*> sorted;
    sorted.reserve(objects.size());
    for (DbObject& o : objects) sorted.push_back(&o);
    std::sort(sorted.begin(), sorted.end(), [](const DbObject* a, const DbObject* b) { return a->id() < b->id(); });
    sum += sorted.back()->id();
  }
  if (sum != static_cast<std::int64_t>(state.iterations()) * (2 * n - 1)) state.SkipWithError("wrong last id");
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_StoreShuffledInserts)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainShuffledInserts)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
