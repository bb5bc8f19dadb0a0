// The solver client's list results: the displacements of every grid of a
// statics subcase read through the installed queries, the keyed read of the
// merge reader and the nodal reader into a list-results block, at two model
// sizes, directly and through the structural-solver plug-in of the results
// transport, beside a plain copy of the same records into the value array.
// A small in-process server answers the datablock requests from memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "results/DirectAccess/drablocks.h"
#include "results/DirectAccess/dratransport.h"
#include "results/DirectAccess/stvapi.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvlistresults.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvresdef.h"
#include "results/DirectAccess/stvresulttype.h"
#include "results/DirectAccess/stvserver.h"

namespace {

// Entry words of a displacement record: key, grid type, six values; the
// server puts the subindex row before each entry.
constexpr int kEntryWords = 8;
constexpr int kRecordWords = kEntryWords + 1;

int realBits(float r) {
  int w;
  std::memcpy(&w, &r, sizeof w);
  return w;
}

class ListServer : public StvApiServer {
 public:
  explicit ListServer(int grids) {
    for (int g = 1; g <= grids; ++g) {
      const int record[kRecordWords] = {
          1, g * 10, 1, realBits(0.001f * g), realBits(-0.002f * g), realBits(0.5f), 0, 0, realBits(0.25f)};
      records.insert(records.end(), record, record + kRecordWords);
    }
    subindex.assign(16, 0);
    subindex[DRA_STV_KEY_ID1] = 10;
    subindex[DRA_STV_KEY_ID2] = 1;
    subindex[DRA_STV_KEY_ID4] = 1;
    subindex[DRA_STV_KEY_ID5] = 1;
    subindex[DRA_STV_KEY_ID10] = kEntryWords;
    subindex[DRA_STV_KEY_EENTRY] = 1;
  }
  void flush(char*, int, int* a, int* b) override { *a = *b = 0; }
  void installSelect(char*, const char*, int* number, int, int* a, int* b) override { *number = *a = *b = 0; }
  void openDatablock(char*, int, char, char, int* number, int* status) override { *number = *status = 0; }
  void closeDatablock(char*, int, char, int* status) override { *status = 0; }
  void readRelation(char*, int, int* buffer, int room, int* count, int* endFlag, int* status) override {
    *status = 0;
    *count = static_cast<int>(subindex.size());
    if (room < 1) {
      *endFlag = 2;
      return;
    }
    std::copy(subindex.begin(), subindex.end(), buffer);
    *endFlag = 0;
  }
  void readOfpRecord(char*, int, int* buffer, int capacity, int, const int* ids, int idCount, int* wordsRead,
                     int* resumeKey, int* endFlag, int, int* status) override {
    *status = 0;
    *endFlag = 0;
    int n = 0;
    // The ids come in ascending order; a read resumes at the key it ended on.
    const int* from = *resumeKey == 0 ? ids : std::lower_bound(ids, ids + idCount, *resumeKey);
    for (const int* id = from; id != ids + idCount; ++id) {
      if (*id < 1 || static_cast<size_t>(*id) * kRecordWords > records.size()) continue;
      if (n + kRecordWords > capacity) {
        *endFlag = 2;
        *resumeKey = *id;
        break;
      }
      const int* r = records.data() + static_cast<size_t>(*id - 1) * kRecordWords;
      std::copy(r, r + kRecordWords, buffer + n);
      n += kRecordWords;
    }
    *wordsRead = n;
  }
  std::vector<int> records, subindex;
};

// A database with one statics load case and result case, the nodal
// translations of collector 1 indexed in one output datablock.
int setUp(int* resultCase, int* resultType) {
  DraStvReleaseAllDatabases();
  DraStvUtilsFreeDatablockTables();
  DraStvFreeServerTable();
  DraStvServerRecord s;
  s.id = 1;
  std::strcpy(s.group, "DRAAPI");
  s.initialized = 1;
  int status = 0;
  DraStvAddServer(&s, &status);
  int database = 0;
  DraStvAddDatabase("/bench/list.MASTER", &database);
  DraStvSetCurrentDatabase(database);
  DraStvAddLoadCase(0, 1, 1, "", "", "");
  const int section = 1;
  DraStvAddResultCase(1, 1, 1, &section, 0, 0, resultCase);
  int count = 0, rows[DRA_STV_NODAL_SLOTS] = {}, assoc[DRA_STV_NODAL_SLOTS] = {};
  DraStvGetNodalEntryDef(1, &count, rows, assoc);
  int primary = 0, secondary = 0, dataType = 0, form = 0;
  DraStvGetNodalResDef(rows[0], &primary, &secondary, &dataType, &form);
  *resultType = DraStvNodalResultTypeId(rows[0]);
  DraStvAddResultType(*resultType, 1, 0, dataType, 0, rows[0], 1);
  auto* r = new DraStvDatablock();
  std::strcpy(r->name, "OUGV1");
  r->type = DRA_STV_OFP;
  r->serverId = 1;
  r->databaseId = database;
  r->handle = 1;
  r->indexed = 1;
  r->tableCode = 1;
  r->approach = 1;
  r->sort = 1;
  DraStvEnterDatablock(DRA_STV_OFP_LIST, r);
  DraStvKeyRow row{};
  std::vector<int> words(16, 0);
  words[DRA_STV_KEY_ID1] = 10;
  words[DRA_STV_KEY_ID2] = 1;
  words[DRA_STV_KEY_ID4] = 1;
  words[DRA_STV_KEY_ID5] = 1;
  words[DRA_STV_KEY_ID10] = kEntryWords;
  words[DRA_STV_KEY_EENTRY] = 1;
  std::copy(words.begin(), words.end(), row.words);
  DraStvBuildIdentTable(r, {row});
  DraStvAddResultIndex(1, 0, *resultType, 0, r->tableId, 1);
  DraStvBuildResultIndex();
  return database;
}

void BM_StvListResultsNodal(benchmark::State& state) {
  const int grids = static_cast<int>(state.range(0));
  ListServer server(grids);
  StvApiInstall(&server);
  int resultCase = 0, resultType = 0;
  const int database = setUp(&resultCase, &resultType);
  std::vector<int> ids(static_cast<size_t>(grids)), orientations(ids.size()), coords(ids.size());
  std::vector<float> values(ids.size() * 6);
  int stored = 0;
  for (auto _ : state) {
    for (int g = 0; g < grids; ++g) ids[static_cast<size_t>(g)] = g + 1;
    DraListResultsData b;
    b.resultCaseId = resultCase;
    b.resultTypeId = resultType;
    b.idCount = grids;
    b.ids = ids.data();
    b.orientations = orientations.data();
    b.coordIds = coords.data();
    b.values = values.data();
    b.positionRoom = grids;
    b.valueRoom = grids * 6;
    int status = 0;
    DraStvGetListResults(database, &b, &status);
    stored = b.idCount;
    benchmark::DoNotOptimize(values.data());
  }
  if (stored != grids) state.SkipWithError("not every grid received its values");
  DraStvReleaseAllDatabases();
  DraStvUtilsFreeDatablockTables();
  DraStvFreeServerTable();
  StvApiInstall(nullptr);
  state.SetItemsProcessed(state.iterations() * grids);
}

// The same read as the structural-solver plug-in answers a list-results
// request of the transport: the ids asked in descending order (the plug-in
// sorts them for the keyed read) and one value set per grid counted.
void BM_StvPluginListResultsNodal(benchmark::State& state) {
  const int grids = static_cast<int>(state.range(0));
  ListServer server(grids);
  StvApiInstall(&server);
  int resultCase = 0, resultType = 0;
  const int database = setUp(&resultCase, &resultType);
  DraInstallStvPlugin();
  const DraPlugin* plugin = DraFindPlugin(5);
  std::vector<int> ids(static_cast<size_t>(grids)), perEntity(ids.size()), frameTypes(ids.size()), frameIds(ids.size());
  std::vector<float> values(ids.size() * 6);
  int sets = 0;
  for (auto _ : state) {
    for (int g = 0; g < grids; ++g) ids[static_cast<size_t>(g)] = grids - g;
    DraListRequest r;
    r.resultCaseId = resultCase;
    r.resultTypeId = resultType;
    r.entityCount = grids;
    r.entityIds = ids.data();
    r.setsPerEntity = perEntity.data();
    r.frameTypes = frameTypes.data();
    r.frameIds = frameIds.data();
    r.values = values.data();
    if (plugin->listResults(database, &r) != 0) state.SkipWithError("the read failed");
    sets = r.setCount;
    benchmark::DoNotOptimize(values.data());
  }
  if (sets != grids) state.SkipWithError("not every grid received its values");
  DraStvReleaseAllDatabases();
  DraStvUtilsFreeDatablockTables();
  DraStvFreeServerTable();
  StvApiInstall(nullptr);
  state.SetItemsProcessed(state.iterations() * grids);
}

void BM_PlainValueCopy(benchmark::State& state) {
  const int grids = static_cast<int>(state.range(0));
  ListServer server(grids);
  std::vector<int> ids(static_cast<size_t>(grids));
  std::vector<float> values(ids.size() * 6);
  for (auto _ : state) {
    for (int g = 0; g < grids; ++g) {
      const int* r = server.records.data() + static_cast<size_t>(g) * kRecordWords;
      ids[static_cast<size_t>(g)] = r[1] / 10;
      std::memcpy(values.data() + 6 * static_cast<size_t>(g), r + 3, 6 * sizeof(float));
    }
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * grids);
}

}  // namespace

BENCHMARK(BM_StvListResultsNodal)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StvPluginListResultsNodal)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainValueCopy)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
