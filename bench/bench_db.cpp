// Benchmarks of the in-memory database's B-tree engine: 1,000,000 entries of
// int keys with 8-byte data (record addresses) in 4096-byte pages.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "db/util/btree/bTreeEngine.h"
#include "db/util/btree/bTreeScratchStore.h"

namespace {

// Measures the B-tree engine and the node and element layer of the database, with SQLite and
// std::map doing comparable work as yardsticks. The B-tree runs share one pattern: benchSetUp
// installs a scratch store and binds an index to it, the keys are inserted, read or deleted, then
// the index is cleared and the store removed. The entity runs build a database file under a name
// holding the process id and delete it afterwards. Setup and teardown are kept out of the times,
// either outside the loop or between PauseTiming and ResumeTiming. One shuffled key list serves
// the random-order runs, so they see the same sequence.
constexpr int32_t kEntries = 1000000;

// Copies both keys out with memcpy, so neither pointer has to be aligned for an int. Comparing
// instead of subtracting avoids overflow for keys far apart.
int benchCompareInt(const void* probe, const void* stored) {
  int32_t a, b;
  std::memcpy(&a, probe, 4);
  std::memcpy(&b, stored, 4);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Builds the list on the first call and returns the same vector from then on. The fixed seed makes
// the order repeat between runs, and callers fetch the list before their timed loop so that the
// shuffle is not measured.
const std::vector<int32_t>& shuffledKeys() {
  static const std::vector<int32_t> keys = [] {
    std::vector<int32_t> k(kEntries);
    std::iota(k.begin(), k.end(), 0);
    std::shuffle(k.begin(), k.end(), std::mt19937(42));
    return k;
  }();
  return keys;
}

// Installs the store under the selector first, then initialises the index with the same selector.
// The 4 and 8 are the key and data sizes in bytes, matching the int32_t keys and the record
// addresses stored with them. Each call is paired with bTreeScratchRemove at the end of the
// benchmark.
void benchSetUp(BTreeIndex* index, int selector) {
  bTreeScratchInstall(selector,
                      selector == BTREE_STORE_MEMORY ? bTreeScratchMemoryConfig() : bTreeScratchIndexHeapConfig());
  bTreeInitIndex(index, 4, 8, benchCompareInt, selector);
}

// Expects an empty index and leaves it with keys 0 to 999,999. The append path is used only for
// rising keys; shuffled keys go through the ordinary insert. Every entry carries the same data,
// since only the keys matter to these runs.
void benchFill(BTreeIndex* index, bool ascending) {
  RecordKey rk{1, 0};
  if (ascending) {
    for (int32_t k = 0; k < kEntries; ++k) bTreeAppend(index, &k, &rk);
  } else {
    for (int32_t k : shuffledKeys()) bTreeInsert(index, &k, &rk);
  }
}

void BM_BTreeInsertRandom(benchmark::State& state) {
  BTreeIndex index;
  benchSetUp(&index, static_cast<int>(state.range(0)));
  const std::vector<int32_t>& keys = shuffledKeys();
  for (auto _ : state) {
    RecordKey rk{1, 0};
    for (int32_t k : keys)
      if (bTreeInsert(&index, &k, &rk) != 0) state.SkipWithError("insert failed");
    // Emptying the tree is not part of the insert time, yet it is needed on each pass: the next
    // one inserts the same keys again.
    state.PauseTiming();
    bTreeClear(&index);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  // The last pass has already cleared the index, so only the store is left to remove.
  bTreeScratchRemove(static_cast<int>(state.range(0)));
}
BENCHMARK(BM_BTreeInsertRandom)->Arg(BTREE_STORE_INDEX_HEAP)->Arg(BTREE_STORE_MEMORY)->Unit(benchmark::kMillisecond);

// Counterpart of BM_BTreeInsertRandom for keys that arrive in order, using bTreeAppend on the
// index heap store only.
void BM_BTreeAppendAscending(benchmark::State& state) {
  BTreeIndex index;
  benchSetUp(&index, BTREE_STORE_INDEX_HEAP);
  for (auto _ : state) {
    RecordKey rk{1, 0};
    for (int32_t k = 0; k < kEntries; ++k)
      if (bTreeAppend(&index, &k, &rk) != 0) state.SkipWithError("append failed");
    state.PauseTiming();
    bTreeClear(&index);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  bTreeScratchRemove(BTREE_STORE_INDEX_HEAP);
}
BENCHMARK(BM_BTreeAppendAscending)->Unit(benchmark::kMillisecond);

// The tree is filled once before the loop and the passes only read it, so no pause is needed
// inside. Lookups follow the insertion order of the fill, which is random with respect to the key
// order.
void BM_BTreeFetchRandom(benchmark::State& state) {
  BTreeIndex index;
  benchSetUp(&index, BTREE_STORE_INDEX_HEAP);
  benchFill(&index, false);
  const std::vector<int32_t>& keys = shuffledKeys();
  RecordKey rk;
  for (auto _ : state) {
    for (int32_t k : keys)
      if (bTreeFetch(&index, &k, &rk) != 0) state.SkipWithError("fetch failed");
    benchmark::DoNotOptimize(rk);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  bTreeClear(&index);
  bTreeScratchRemove(BTREE_STORE_INDEX_HEAP);
}
BENCHMARK(BM_BTreeFetchRandom)->Unit(benchmark::kMillisecond);

// Ascending lookups profit from the cursor's leaf.
void BM_BTreeFetchAscending(benchmark::State& state) {
  BTreeIndex index;
  benchSetUp(&index, BTREE_STORE_INDEX_HEAP);
  benchFill(&index, true);
  RecordKey rk;
  for (auto _ : state) {
    for (int32_t k = 0; k < kEntries; ++k)
      if (bTreeFetch(&index, &k, &rk) != 0) state.SkipWithError("fetch failed");
    benchmark::DoNotOptimize(rk);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  bTreeClear(&index);
  bTreeScratchRemove(BTREE_STORE_INDEX_HEAP);
}
BENCHMARK(BM_BTreeFetchAscending)->Unit(benchmark::kMillisecond);

void BM_BTreeWalk(benchmark::State& state) {
  BTreeIndex index;
  benchSetUp(&index, BTREE_STORE_INDEX_HEAP);
  // The shuffled fill gives the walk a tree grown by random inserts and not one built by
  // appending.
  benchFill(&index, false);
  for (auto _ : state) {
    BTreeWalk walk;
    bTreeWalkStart(&walk, &index);
    void *key, *data;
    int32_t count = 0;
    while (bTreeWalkNext(&walk, &key, &data) == 0) ++count;
    // A walk that ends early would look fast, so the number of entries visited is checked on each
    // pass.
    if (count != kEntries) state.SkipWithError("walk incomplete");
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  bTreeClear(&index);
  bTreeScratchRemove(BTREE_STORE_INDEX_HEAP);
}
BENCHMARK(BM_BTreeWalk)->Unit(benchmark::kMillisecond);

// Steps through the index with explicit positions, where BM_BTreeWalk uses a walk object.
// bTreeFirst finds the smallest key, and each bTreeNext moves pos on by one entry until it returns
// nonzero. The null data pointer asks for keys only.
void BM_BTreeNext(benchmark::State& state) {
  BTreeIndex index;
  benchSetUp(&index, BTREE_STORE_INDEX_HEAP);
  benchFill(&index, false);
  for (auto _ : state) {
    int32_t key;
    int32_t count = 0;
    if (bTreeFirst(&index, &key, nullptr) == 0) {
      // The position left by bTreeFirst is copied out of the store, and from here on the loop
      // advances its own copy.
      BTreePosition pos = *bTreeGetPageStore(BTREE_STORE_INDEX_HEAP)->currentPosition();
      // Counts the entry that bTreeFirst delivered; the 999,999 steps that follow bring the total
      // to 1,000,000.
      ++count;
      while (bTreeNext(&index, &pos, &key, nullptr) == 0) ++count;
    }
    if (count != kEntries) state.SkipWithError("next incomplete");
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  bTreeClear(&index);
  bTreeScratchRemove(BTREE_STORE_INDEX_HEAP);
}
BENCHMARK(BM_BTreeNext)->Unit(benchmark::kMillisecond);

void BM_BTreeDeleteRandom(benchmark::State& state) {
  BTreeIndex index;
  benchSetUp(&index, BTREE_STORE_INDEX_HEAP);
  const std::vector<int32_t>& keys = shuffledKeys();
  for (auto _ : state) {
    state.PauseTiming();
    // Deleting every key leaves the tree empty, so each pass starts by filling it again, untimed.
    benchFill(&index, true);
    state.ResumeTiming();
    for (int32_t k : keys)
      if (bTreeDelete(&index, &k) != 0) state.SkipWithError("delete failed");
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  bTreeClear(&index);
  bTreeScratchRemove(BTREE_STORE_INDEX_HEAP);
}
BENCHMARK(BM_BTreeDeleteRandom)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- FEM entities: nodes and elements of the in-memory database, beside plain
// SQLite inserting and reading the same rows in one transaction ----------------
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/fem_bench_model.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbsession.h"
#include "platform/kdb/kdb.h"
#include "utilities/sys/app.h"

namespace {

// Has to equal kEntries: the node lookups take their ids from shuffledKeys, and key k stands for
// node k + 1.
constexpr int kFemCount = 1000000;
// Entities are created in ten calls of 100,000. The loops step by whole batches, so kFemCount must
// stay a multiple of this number.
constexpr int kFemBatch = 100000;

// The process id keeps two benchmark programs running at once from using the same file, and the
// suffix separates the benchmarks within one program.
std::string femBenchPath(const char* suffix) { return "/tmp/krv_bench_fem_" + std::to_string(::getpid()) + suffix; }

// Closes the database before deleting its file, so that no benchmark leaves a file behind.
void femBenchClose(const std::string& path) {
  (void)DbCloseDatabase();
  std::remove(path.c_str());
}

bool femBenchNodes() {
  std::vector<int> ids(kFemBatch), frames(kFemBatch, 0);
  std::vector<double> xyz(3 * kFemBatch);
  for (int start = 0; start < kFemCount; start += kFemBatch) {
    for (int i = 0; i < kFemBatch; ++i) {
      // The same id array is passed for each batch, so its entries are put back to zero before the
      // call.
      ids[i] = 0;
      xyz[3 * i] = start + i;
      xyz[3 * i + 1] = 1.0;
      xyz[3 * i + 2] = 2.0;
    }
    int dup = 0;
    // One array of zeros serves as both frame arguments.
    if (DbCreateNodes(kFemBatch, frames.data(), frames.data(), xyz.data(), 0, ids.data(), &dup) != 0) return false;
  }
  return true;
}

// Creates one four-node element per node, in batches like femBenchNodes. The elements refer to
// node ids 1 to 1,000,000, so the nodes have to be in the database first.
bool femBenchElems() {
  std::vector<int> ids(kFemBatch), tops(kFemBatch, 4), nodes(4 * kFemBatch);
  for (int start = 0; start < kFemCount; start += kFemBatch) {
    for (int i = 0; i < kFemBatch; ++i) {
      ids[i] = 0;
      // Each element takes four consecutive node ids, and the remainder wraps the last ones round:
      // element index 999,999 gets nodes 1,000,000, 1, 2 and 3.
      for (int k = 0; k < 4; ++k) nodes[4 * i + k] = (start + i + k) % kFemCount + 1;
    }
    int conflict = 0;
    if (DbFCreateElems(kFemBatch, 4, tops.data(), nullptr, nullptr, nodes.data(), 0, ids.data(), &conflict) != 0)
      return false;
  }
  return true;
}

void BM_DbCreateNodes(benchmark::State& state) {
  const std::string path = femBenchPath("_nodes.db");
  for (auto _ : state) {
    state.PauseTiming();
    if (!femBenchOpen(path)) state.SkipWithError("open failed");
    state.ResumeTiming();
    if (!femBenchNodes()) state.SkipWithError("node creation failed");
    state.PauseTiming();
    femBenchClose(path);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFemCount);
}
// The fixed count stops the library from choosing its own, which would repeat the long untimed
// setup many more times.
BENCHMARK(BM_DbCreateNodes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DbCreateElems(benchmark::State& state) {
  const std::string path = femBenchPath("_elems.db");
  for (auto _ : state) {
    state.PauseTiming();
    // The nodes are built while timing is paused, so the result covers element creation alone.
    if (!femBenchOpen(path) || !femBenchNodes()) state.SkipWithError("setup failed");
    state.ResumeTiming();
    if (!femBenchElems()) state.SkipWithError("element creation failed");
    state.PauseTiming();
    femBenchClose(path);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFemCount);
}
BENCHMARK(BM_DbCreateElems)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DbNodeLookup(benchmark::State& state) {
  const std::string path = femBenchPath("_lookup.db");
  // If the setup fails, the timed loop gets no iterations, because a state that already holds an
  // error yields an empty range.
  if (!femBenchOpen(path) || !femBenchNodes()) state.SkipWithError("setup failed");
  const std::vector<int32_t>& order = shuffledKeys();
  for (auto _ : state) {
    double sum = 0;
    for (int32_t k : order) {
      const DbNodeRecord* r = DbGetNodeRecordPtr(k + 1);
      if (!r) {
        state.SkipWithError("lookup failed");
        break;
      }
      // Reading a coordinate makes each lookup touch the record itself, and the sum keeps that
      // read from being optimised away.
      sum += r->x;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kFemCount);
  femBenchClose(path);
}
BENCHMARK(BM_DbNodeLookup)->Unit(benchmark::kMillisecond);

// Plain SQLite: the same rows in one transaction through prepared statements.
struct FemSqlite {
  sqlite3* db = nullptr;
  std::string path;
  explicit FemSqlite(const char* suffix) : path(femBenchPath(suffix)) {
    // A file left by an interrupted run would already contain the tables, so it is deleted before
    // opening.
    std::remove(path.c_str());
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE node(id INTEGER PRIMARY KEY, x REAL, y REAL, z REAL, ref INT, ana INT, grp INT);"
                 "CREATE TABLE elem(id INTEGER PRIMARY KEY, top INT, n1 INT, n2 INT, n3 INT, n4 INT, grp INT);",
                 nullptr, nullptr, nullptr);
  }
  ~FemSqlite() {
    // The connection is closed before its file is deleted. Statements prepared on it have to be
    // finalised by then, or SQLite refuses the close.
    sqlite3_close(db);
    std::remove(path.c_str());
  }
  bool insertNodes() {
    sqlite3_stmt* st = nullptr;
    // A single transaction spans all rows; without it SQLite would commit after each insert.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO node VALUES(?,?,?,?,0,0,1)", -1, &st, nullptr);
    bool ok = true;
    for (int i = 0; i < kFemCount && ok; ++i) {
      sqlite3_bind_int(st, 1, i + 1);
      sqlite3_bind_double(st, 2, i);
      sqlite3_bind_double(st, 3, 1.0);
      sqlite3_bind_double(st, 4, 2.0);
      ok = sqlite3_step(st) == SQLITE_DONE;
      // A statement has to be reset after a step before new values can be bound to it.
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    // The commit stands first in the condition so that it runs even after a failed insert and the
    // transaction does not stay open.
    return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
  }
  bool insertElems() {
    sqlite3_stmt* st = nullptr;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO elem VALUES(?,4,?,?,?,?,1)", -1, &st, nullptr);
    bool ok = true;
    for (int i = 0; i < kFemCount && ok; ++i) {
      sqlite3_bind_int(st, 1, i + 1);
      // Parameter 1 is the id, so the corners go to parameters 2 to 5. The node numbers follow the
      // same wrap-around as in femBenchElems.
      for (int k = 0; k < 4; ++k) sqlite3_bind_int(st, 2 + k, (i + k) % kFemCount + 1);
      ok = sqlite3_step(st) == SQLITE_DONE;
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
  }
};

void BM_SqliteInsertNodes(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      // The object lives in an inner block that is entered and left with timing paused, so
      // creating the tables, closing and deleting the file stay out of the result. What is timed
      // is insertNodes, including its prepare and commit.
      FemSqlite s("_sqlnodes.db");
      state.ResumeTiming();
      if (!s.insertNodes()) state.SkipWithError("insert failed");
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFemCount);
}
BENCHMARK(BM_SqliteInsertNodes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteInsertElems(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      FemSqlite s("_sqlelems.db");
      // Fills the node table untimed, so the file holds the same rows as the database in
      // BM_DbCreateElems when the elements arrive.
      s.insertNodes();
      state.ResumeTiming();
      if (!s.insertElems()) state.SkipWithError("insert failed");
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFemCount);
}
BENCHMARK(BM_SqliteInsertElems)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteNodeLookup(benchmark::State& state) {
  FemSqlite s("_sqllookup.db");
  if (!s.insertNodes()) state.SkipWithError("insert failed");
  const std::vector<int32_t>& order = shuffledKeys();
  sqlite3_stmt* st = nullptr;
  // Prepared once for all passes, so the lookups pay for binding and stepping but not for parsing
  // the SQL.
  sqlite3_prepare_v2(s.db, "SELECT x FROM node WHERE id = ?", -1, &st, nullptr);
  for (auto _ : state) {
    double sum = 0;
    // One transaction around the lookups spares SQLite from starting and ending a read transaction
    // for each SELECT.
    sqlite3_exec(s.db, "BEGIN", nullptr, nullptr, nullptr);
    for (int32_t k : order) {
      sqlite3_bind_int(st, 1, k + 1);
      if (sqlite3_step(st) != SQLITE_ROW) {
        state.SkipWithError("lookup failed");
        break;
      }
      sum += sqlite3_column_double(st, 0);
      sqlite3_reset(st);
    }
    sqlite3_exec(s.db, "COMMIT", nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(sum);
  }
  // Must come before s goes out of scope, since its destructor closes the connection.
  sqlite3_finalize(st);
  state.SetItemsProcessed(state.iterations() * kFemCount);
}
BENCHMARK(BM_SqliteNodeLookup)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- B-tree engine beside std::map: insert, point lookup and ordered walk of
// the same 1,000,000 shuffled int keys with 8-byte data.
#include <map>

namespace {

using BenchMapIndex = std::map<int32_t, RecordKey>;

void BM_VsMapBTreeInsert(benchmark::State& state) {
  BTreeIndex index;
  benchSetUp(&index, BTREE_STORE_INDEX_HEAP);
  const std::vector<int32_t>& keys = shuffledKeys();
  for (auto _ : state) {
    const RecordKey rk{1, 0};
    for (int32_t k : keys)
      if (bTreeInsert(&index, &k, &rk) != 0) state.SkipWithError("insert failed");
    state.PauseTiming();
    bTreeClear(&index);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  bTreeScratchRemove(BTREE_STORE_INDEX_HEAP);
}
BENCHMARK(BM_VsMapBTreeInsert)->Unit(benchmark::kMillisecond);

void BM_VsMapStdInsert(benchmark::State& state) {
  const std::vector<int32_t>& keys = shuffledKeys();
  for (auto _ : state) {
    BenchMapIndex map;
    for (int32_t k : keys) map.emplace(k, RecordKey{1, 0});
    // emplace ignores a key that is already present, so the final size shows whether all keys were
    // distinct and went in.
    if (static_cast<int32_t>(map.size()) != kEntries) state.SkipWithError("insert failed");
    state.PauseTiming();
    // Freeing a million map nodes is left out of the time, just as bTreeClear is in the B-tree
    // run; the destructor then finds an empty map.
    map.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_VsMapStdInsert)->Unit(benchmark::kMillisecond);

void BM_VsMapBTreeLookup(benchmark::State& state) {
  BTreeIndex index;
  benchSetUp(&index, BTREE_STORE_INDEX_HEAP);
  benchFill(&index, false);
  const std::vector<int32_t>& keys = shuffledKeys();
  RecordKey rk{0, 0};
  for (auto _ : state) {
    for (int32_t k : keys)
      if (bTreeFetch(&index, &k, &rk) != 0) state.SkipWithError("fetch failed");
    benchmark::DoNotOptimize(rk);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  bTreeClear(&index);
  bTreeScratchRemove(BTREE_STORE_INDEX_HEAP);
}
BENCHMARK(BM_VsMapBTreeLookup)->Unit(benchmark::kMillisecond);

void BM_VsMapStdLookup(benchmark::State& state) {
  BenchMapIndex map;
  const std::vector<int32_t>& keys = shuffledKeys();
  for (int32_t k : keys) map.emplace(k, RecordKey{1, 0});
  RecordKey rk{0, 0};
  for (auto _ : state) {
    for (int32_t k : keys) {
      auto it = map.find(k);
      if (it == map.end())
        state.SkipWithError("find failed");
      else
        rk = it->second;
    }
    benchmark::DoNotOptimize(rk);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_VsMapStdLookup)->Unit(benchmark::kMillisecond);

void BM_VsMapBTreeWalk(benchmark::State& state) {
  BTreeIndex index;
  benchSetUp(&index, BTREE_STORE_INDEX_HEAP);
  benchFill(&index, false);
  for (auto _ : state) {
    BTreeWalk walk;
    bTreeWalkStart(&walk, &index);
    void *key, *data;
    // Needs 64 bits: the keys 0 to 999,999 add up to 499,999,500,000.
    int64_t sum = 0;
    int32_t count = 0;
    while (bTreeWalkNext(&walk, &key, &data) == 0) {
      int32_t k;
      // The walk hands out an untyped pointer to the key, which is copied out so that no alignment
      // is assumed.
      std::memcpy(&k, key, 4);
      sum += k;
      ++count;
    }
    if (count != kEntries) state.SkipWithError("walk incomplete");
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
  bTreeClear(&index);
  bTreeScratchRemove(BTREE_STORE_INDEX_HEAP);
}
BENCHMARK(BM_VsMapBTreeWalk)->Unit(benchmark::kMillisecond);

void BM_VsMapStdWalk(benchmark::State& state) {
  BenchMapIndex map;
  for (int32_t k : shuffledKeys()) map.emplace(k, RecordKey{1, 0});
  for (auto _ : state) {
    int64_t sum = 0;
    int32_t count = 0;
    for (const auto& [k, v] : map) {
      sum += k;
      ++count;
    }
    if (count != kEntries) state.SkipWithError("walk incomplete");
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_VsMapStdWalk)->Unit(benchmark::kMillisecond);

}  // namespace

// The benchmarks registered below this line run too, because their registration objects are
// initialised before main starts.
BENCHMARK_MAIN();

// ---- node equivalencing and renumbering at 100,000 and 1,000,000 nodes ----------------------
namespace {

// n nodes on a line with 1% of them doubled by a coincident copy (ids n + 1
// ...), and n quads over the originals, each copy used by one quad.
bool femBenchCoincidentMesh(int n, std::vector<int>* removed, std::vector<int>* retained) {
  const int copies = n / 100;
  std::vector<int> ids(static_cast<std::size_t>(n + copies)), frames(ids.size(), 0);
  std::vector<double> xyz(3 * ids.size());
  for (int i = 0; i < n + copies; ++i) {
    // Copy c lies on the original with index 100 * c. For n = 100,000 there are 1,000 copies; copy
    // 3 has id 100,004 and x = 300, the same place as node 301.
    const int original = i < n ? i : (i - n) * 100;
    ids[i] = i + 1;
    xyz[3 * i] = original;
    xyz[3 * i + 1] = 1.0;
    xyz[3 * i + 2] = 2.0;
  }
  int dup = 0;
  if (DbCreateNodes(n + copies, frames.data(), frames.data(), xyz.data(), 0, ids.data(), &dup) != 0) return false;
  std::vector<int> elemIds(static_cast<std::size_t>(n), 0), tops(elemIds.size(), 4), nodes(4 * elemIds.size());
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 4; ++k) nodes[4 * i + k] = (i + k) % n + 1;
  // The caller reuses both vectors on each pass, so old pairs are dropped first. Entries at the
  // same index belong together: removed[c] is to be merged into retained[c].
  removed->clear();
  retained->clear();
  for (int c = 0; c < copies; ++c) {
    nodes[4 * (100 * c)] = n + c + 1;  // the quad at the original uses the copy
    removed->push_back(n + c + 1);
    retained->push_back(100 * c + 1);
  }
  int conflict = 0;
  return DbFCreateElems(n, 4, tops.data(), nullptr, nullptr, nodes.data(), 0, elemIds.data(), &conflict) == 0;
}

void BM_DbEquivNodes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = femBenchPath("_equiv.db");
  std::vector<int> removed, retained;
  for (auto _ : state) {
    state.PauseTiming();
    // Merging changes the mesh, so each pass builds a new one. The same call refills removed and
    // retained with matching pairs.
    if (!femBenchOpen(path) || !femBenchCoincidentMesh(n, &removed, &retained)) state.SkipWithError("setup failed");
    state.ResumeTiming();
    if (DbFEquivNodes2(static_cast<int>(removed.size()), removed.data(), retained.data()) != 0)
      state.SkipWithError("equivalencing failed");
    state.PauseTiming();
    femBenchClose(path);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DbEquivNodes)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DbRenumberNodes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = femBenchPath("_renumber.db");
  std::vector<int> removed, retained, oldIds(static_cast<std::size_t>(n)), newIds(oldIds.size());
  for (int i = 0; i < n; ++i) {
    oldIds[i] = i + 1;
    // The new ids start above any id in use. For n = 1,000,000 the mesh ends at 1,010,000 and the
    // new ids run from 2,000,000 to 2,999,999, so old and new ranges do not meet.
    newIds[i] = n + 1000000 + i;  // every node to a fresh id
  }
  for (auto _ : state) {
    state.PauseTiming();
    if (!femBenchOpen(path) || !femBenchCoincidentMesh(n, &removed, &retained)) state.SkipWithError("setup failed");
    state.ResumeTiming();
    // Only the n originals are renumbered; the coincident copies keep their ids, and the elements
    // using them refer to both kinds.
    if (DbFRenumberNodes(n, oldIds.data(), newIds.data()) != 0) state.SkipWithError("renumbering failed");
    state.PauseTiming();
    femBenchClose(path);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DbRenumberNodes)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
