// The p-element direct-results read at 100 x 100 and 300 x 300 QUAD4
// elements, nine grid values each (PElement:2): the file asked through the
// transport, the values laid out per element with the p-element patterns,
// and with the standard-deviation clamp. Beside it, in the same run, the
// plain production and copy of the same grid values, the work any read must
// do. The cost should grow linearly with the element count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/fem_bench_model.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/fa/lc/dbparamset.h"
#include "db/results/resaccess/restype.h"
#include "db/results/resaccess/sumresinfo.h"
#include "db/results/resload/dbextfile.h"
#include "db/results/resload/dbsubcase.h"
#include "results/DataRegister/drcoordsys.h"
#include "results/DataRegister/drdirectpelem.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drplain.h"
#include "results/DirectAccess/drastore.h"
#include "results/DirectAccess/dratransport.h"
#include "results/util/femindex.h"
#include "results/util/femlist.h"
#include "results/util/rdmattr.h"
#include "results/util/reslayer.h"

namespace {

// Builds a plate database with an in-process results plug-in, then times reading one stress result
// for all its elements. bpModel creates the database, the catalogue entries and the id mappings,
// and leaves the transport and names in gBp, from which BM_PElemGridRead makes its data source.
// bpValue feeds both the plug-in and the plain copy, so both sides produce their numbers the same
// way.
constexpr int kBpGrids = 9;

// Grid g of element id as the file holds it.
float bpValue(int id, int g) { return static_cast<float>(id % 101) + 0.1f * static_cast<float>(g); }

void bpConnect(const char*, const DraJobParams*, int* handle, int* status) {
  *handle = 1;
  *status = 0;
}
int bpRelease(int) { return 0; }
int bpOpaque(int, int, void*, void*) { return 0; }

// Writes nine consecutive values per element in the order the ids were asked, so r->values needs
// room for entityCount * 9 floats: 90000 for the 100 x 100 plate. Element 102 at grid 3 gets 102 %
// 101 + 0.3 = 1.3.
int bpList(int, DraListRequest* r) {
  int set = 0;
  for (int i = 0; i < r->entityCount; ++i)
    for (int g = 0; g < kBpGrids; ++g, ++set) r->values[set] = bpValue(r->entityIds[i], g);
  r->setCount = set;
  return 0;
}

// Maps one database id to its id in the given file. Space is reserved before the insert, one
// record at a time.
void bpPair(int kind, int dbId, int fileId, int nativeId) {
  DraDataStoreReserve(1, kind);
  DraEntityRecord* rec = DraEntityRecordNew(dbId);
  DraEntityRecordAddFile(rec, fileId, nativeId);
  DraDataStoreInsert(kind, rec);
}

// State kept between benchmark calls; the names and the transport belong to the plate whose side
// is stored here.
struct BpModel {
  // -1 means that no usable model is loaded.
  int side = -1;
  std::string title;
  std::string layerName;
  DataTransport* transport = nullptr;
};
BpModel gBp;

// The library may call a benchmark several times to settle its iteration count, and those calls
// reuse the model. The argument list alternates 100 and 300, so each new pair rebuilds it.
bool bpModel(int n) {
  if (gBp.side == n) return true;
  // Cleared before the work and set only at the end, so a failure halfway cannot pass for a
  // finished model on the next call.
  gBp.side = -1;
  DraDisconnectAll();
  DraDataStoreFreeAll();
  FEMIndexFree();
  DrPatternsClear();
  DrCoordSystemsClear();
  if (DbIsOpen()) DbCloseDatabase();
  if (!femBenchOpen("/tmp/bench_drdirectpelem_" + std::to_string(n) + ".db")) return false;
  if (!femBenchWriteQuadPlate(n)) return false;
  const std::string file = "/tmp/bench_drdirectpelem_" + std::to_string(n) + ".xdb";
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // registered below. The plug-in never opens it.
  std::ofstream(file) << "results";
  DraPlugin p;
  // The same code 5 is given to DbSetExternalResultsFile below.
  p.analysisCode = 5;
  p.connect = bpConnect;
  p.listResults = bpList;
  p.release = bpRelease;
  p.opaqueData = bpOpaque;
  DraInstallPlugin(p);
  int fileId = 0, set = 0, loadCase = 0, resultCase = 0, second = 0, layer = 0;
  if (DbSetExternalResultsFile(file.c_str(), 5, 1, nullptr, nullptr, nullptr, &fileId, &set) != 0) return false;
  if (DbFCreateParamSetEntry(set, "JOBNAME", 4, 0.0f, "plate", 0) != 0) return false;
  if (DbCreateLoadCase("LC1", 0, "", 0, nullptr, "", 0.0f, nullptr, &loadCase) != 0) return false;
  // File id 1 gives "A1:Static"; the benchmark later passes this same title to the data source.
  gBp.title = "A" + std::to_string(fileId) + ":Static";
  if (DbFCreateExternalSubCase(loadCase, gBp.title.c_str(), fileId, 0, &resultCase, &second) != 0) return false;
  char label[101] = {};
  if (ResUtlCreateLayerPosition(0, 0, "Mid", &layer) != 0 || ResUtlGetLayerLabel(layer, label) != 0) return false;
  gBp.layerName = label;
  char primary[80], secondary[80];
  // The names go out as 80-character fields filled with blanks and without a terminator, so memcpy
  // copies just the letters.
  std::memset(primary, ' ', sizeof primary);
  std::memset(secondary, ' ', sizeof secondary);
  std::memcpy(primary, "Stress", 6);
  std::memcpy(secondary, "VonMises", 8);
  int dataType = 1, form = 1, unit = 0, type = 0;
  if (DbFCreateResTypes(1, primary, secondary, &dataType, &form, "bench", &unit, &type) != 0) return false;
  if (DbCreateResInfo(resultCase, type, layer, 0, 11, 0) != 0 || SumResInfoInsert(type, resultCase, 11) != 0)
    return false;
  // bpList does not look at the native ids 7, 80 and 3; the mappings are there for the transport's
  // side of the request.
  bpPair(DRA_KIND_RESULT_CASE, resultCase, fileId, 7);
  bpPair(DRA_KIND_RESULT_TYPE, type, fileId, 80);
  bpPair(DRA_KIND_LAYER_POSITION, layer, fileId, 3);
  if (DbCommit() != 0 || FEMIndexValidate() != 0) return false;
  char name[256] = {};
  if (DraGetDataTransport(fileId, name, 256, &gBp.transport) != 0 || !gBp.transport) return false;
  gBp.side = n;
  return true;
}

// Arguments: mesh side, then 0 the read, 1 the read with the clamp, 2 the
// plain production and copy of the values.
void BM_PElemGridRead(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int mode = static_cast<int>(state.range(1));
  if (!bpModel(n)) {
    state.SkipWithError("the model could not be made");
    return;
  }
  const size_t elems = static_cast<size_t>(n) * n;
  state.SetLabel(mode == 2 ? "plain production and copy" : mode == 1 ? "read and clamp" : "read");
  std::unique_ptr<FEMEntityList> all(ElemEntityListNew());
  all->SetAll();
  DrDataRegisterSetPElementLocation(5);
  int st = 0;
  // Made once outside the loop, so its construction is not timed.
  DrDraStvPElemDataSource source("LC1", gBp.title.c_str(), "Stress", "VonMises", gBp.layerName.c_str(), "plate",
                                 gBp.transport, &st);
  if (st != 0) {
    state.SkipWithError("the source could not be made");
    return;
  }
  for (auto _ : state) {
    if (mode == 2) {
      // Both buffers are allocated in each pass and count in the time; e + 1 turns the index into
      // an element id.
      std::vector<float> got(elems * kBpGrids), out(elems * kBpGrids);
      size_t set = 0;
      for (size_t e = 0; e < elems; ++e)
        for (int g = 0; g < kBpGrids; ++g, ++set) got[set] = bpValue(static_cast<int>(e) + 1, g);
      std::memcpy(out.data(), got.data(), got.size() * sizeof(float));
      benchmark::DoNotOptimize(out.data());
      continue;
    }
    // The parsed type and limits are not handed to GetData. The call is repeated before each read,
    // and its cost is timed with it.
    if (mode == 1) {
      int type = 0;
      float lower = 0, upper = 0;
      (void)RDMUtlParseFilter("StdDev, 1", &type, &lower, &upper);
    }
    DrSourceData out;
    // The count is per element, not per grid value: the 100 x 100 plate must give 10000, not
    // 90000.
    if (source.GetData(all.get(), &out) != 0 || out.count != static_cast<int>(elems)) {
      state.SkipWithError("the read failed");
      // SkipWithError only marks the run as failed; the break is what leaves the loop.
      break;
    }
    benchmark::DoNotOptimize(out.values.data());
  }
  DrDataRegisterSetPElementLocation(13);
  // N is the element count, not the side: 10000 and 90000, so linear cost means nine times the
  // time.
  state.SetComplexityN(static_cast<int64_t>(elems));
}
BENCHMARK(BM_PElemGridRead)
    ->Args({100, 0})
    ->Args({300, 0})
    ->Args({100, 1})
    ->Args({300, 1})
    ->Args({100, 2})
    ->Args({300, 2})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
