// The solver client's model import: the elements of GEOM2 read through the
// batched keyed-record stream, each node given its element position, at two
// model sizes, beside a plain copy of the same records into element structs.
// A small in-process server answers the datablock requests from memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "results/DirectAccess/stvapi.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvmodel.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvserver.h"

namespace {

// Quadrilateral records (type 61): header, id, property, four nodes.
constexpr int kRecordWords = 10;

// Holds the model in two flat arrays: keys has an (id, type) pair per element, records has the
// ten-word records in id order. Element e therefore starts at word (e - 1) * 10, which lets
// readKeyedRecord find it without a search.
class MemoryServer : public StvApiServer {
 public:
  explicit MemoryServer(int elements) {
    for (int e = 1; e <= elements; ++e) {
      keys.push_back(e);
      keys.push_back(61);
      const int n = e * 2;
      // Element 3 has n = 6 and nodes 6, 7, 9, 8, listed around the quadrilateral. Element 4
      // starts at node 8, so neighbours share two nodes.
      const int record[kRecordWords] = {kRecordWords, 61, 0, 0, e, 1, n, n + 1, n + 3, n + 2};
      records.insert(records.end(), record, record + kRecordWords);
    }
  }
  void findDatablock(char*, const char*, int* handle, int* count, int* status) override {
    *handle = 1;
    *count = 1;
    *status = 0;
  }
  void datablockType(char*, const char*, int* type, int* status) override {
    *type = 5;
    *status = 0;
  }
  void openDatablock(char*, int, char, char, int* number, int* status) override {
    *number = 0;
    *status = 0;
  }
  void closeDatablock(char*, int, char, int* status) override { *status = 0; }
  // Reports one word and end flag 2 when there is room; with a count of 0 the buffer is left
  // untouched.
  void readOfpKeys(char*, int, int, const char*, int* number, int* buffer, int count, int* words, int* endFlag,
                   int* status) override {
    *number = 0;
    if (count > 0) buffer[0] = 1;
    *words = count > 0 ? 1 : 0;
    *endFlag = 2;
    *status = 0;
  }
  // Hands over the whole key list in one call or none of it; there is no partial answer to resume.
  void readIfpKeys(char* c, int h, int* number, int* buffer, int count, int* words, int* endFlag,
                   int* status) override {
    // Room for one word or less cannot hold a pair, so the call is answered as a probe.
    if (count <= 1) return readOfpKeys(c, h, 1, "", number, buffer, count, words, endFlag, status);
    *number = 0;
    *status = 0;
    // Each element needs two words, so 10000 elements need room for 20000. With less, nothing is
    // copied and flag 2 with zero words tells the caller so.
    if (static_cast<int>(keys.size()) > count) {
      *words = 0;
      *endFlag = 2;
      return;
    }
    std::copy(keys.begin(), keys.end(), buffer);
    *words = static_cast<int>(keys.size());
    *endFlag = 0;
  }
  // Copies whole records in the order of the pairs. When the next one does not fit, progress keeps
  // its pair index and the following call starts there. With capacity 25, two records go out as 20
  // words, progress becomes 2 and the flag 2.
  void readKeyedRecord(char*, int, int* buffer, int capacity, const int* pairs, int pairCount, int* wordCount,
                       int* progress, int* endFlag, int* status) override {
    *status = 0;
    int n = 0;
    for (int k = std::max(*progress, 0); k < pairCount; ++k) {
      // The id is used directly as an index, so the ids asked for must lie in 1 to the element
      // count.
      const int* r = records.data() + static_cast<size_t>(pairs[2 * k] - 1) * kRecordWords;
      if (n + kRecordWords > capacity) {
        *endFlag = 2;
        *progress = k;
        *wordCount = n;
        return;
      }
      std::copy(r, r + kRecordWords, buffer + n);
      n += kRecordWords;
    }
    *wordCount = n;
    *endFlag = 0;
  }
  std::vector<int> keys, records;
};

// Clears the databases and datablock tables first, so that each pass reads the elements afresh.
// The GEOM2 entry is tied to the server record through id 1 and to the new database through its
// id.
void setUp(int* database) {
  DraStvReleaseAllDatabases();
  DraStvUtilsFreeDatablockTables();
  DraStvServerRecord s;
  s.id = 1;
  std::strcpy(s.group, "DRAAPI");
  s.initialized = 1;
  int status = 0;
  DraStvAddServer(&s, &status);
  DraStvAddDatabase("/bench/model.MASTER", database);
  DraStvSetCurrentDatabase(*database);
  auto* geom2 = new DraStvDatablock();
  std::strcpy(geom2->name, "GEOM2");
  geom2->type = DRA_STV_IFP;
  geom2->serverId = 1;
  geom2->databaseId = *database;
  DraStvEnterDatablock(DRA_STV_IFP_LIST, geom2);
}

void BM_StvReadElements(benchmark::State& state) {
  const int elements = static_cast<int>(state.range(0));
  MemoryServer server(elements);
  StvApiInstall(&server);
  for (auto _ : state) {
    // Set-up runs with the clock stopped; only the element read is measured.
    state.PauseTiming();
    int database = 0;
    setUp(&database);
    state.ResumeTiming();
    benchmark::DoNotOptimize(DraStvReadElements(0));
  }
  // The server is a local object, so it is uninstalled before the function returns and it is
  // destroyed.
  DraStvReleaseAllDatabases();
  DraStvUtilsFreeDatablockTables();
  StvApiInstall(nullptr);
  state.SetItemsProcessed(state.iterations() * elements);
}

void BM_PlainElementCopy(benchmark::State& state) {
  const int elements = static_cast<int>(state.range(0));
  // The server is not installed here; it serves just as the container of the records.
  MemoryServer server(elements);
  for (auto _ : state) {
    std::vector<DraStvElementRecord> out;
    out.reserve(static_cast<size_t>(elements));
    for (int e = 0; e < elements; ++e) {
      // The offset 4 skips the header, leaving r[0] as the id, r[1] as the property and r[2] to
      // r[5] as the nodes.
      const int* r = server.records.data() + static_cast<size_t>(e) * kRecordWords + 4;
      DraStvElementRecord rec{};
      rec.id = r[0];
      rec.kind = 5;
      rec.nodeCount = 4;
      std::copy(r + 2, r + 6, rec.nodes);
      out.push_back(rec);
    }
    // The records already come in ascending id, so this adds the cost of sorting ordered input to
    // the reference.
    std::sort(out.begin(), out.end(),
              [](const DraStvElementRecord& a, const DraStvElementRecord& b) { return a.id < b.id; });
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * elements);
}

}  // namespace

BENCHMARK(BM_StvReadElements)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainElementCopy)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
