// Nodes on a curve at 10k and 100k candidate nodes: RegnNodeOnCurve (one
// node read, box pre-screen, nearest points of the nodes near the curve)
// beside a plain reference that projects every node onto the curve.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_model.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "regions/eval/RegnNodeOnGeom.h"
#include "geom/eval/geocurve.h"
#include "sgm/sgmcurvedist.h"
#include "sgm/sgmdbread.h"

namespace {

// Both benchmarks accept with this tolerance, so their "accepted" counters can be compared.
constexpr float kRegnBenchTolerance = 0.005f;
constexpr float kRegnBenchLength = 1000.0f;

// Copies the bits of a float into an integer word, as curve blobs mix integers and reals in one
// array.
int32_t regnBenchWord(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// A stored straight curve along x from 0 to kRegnBenchLength; its id.
int regnBenchStoreLine() {
  std::vector<int32_t> blob(21, 0);
  blob[0] = SGM_CURVE_FORM_LINE;
  blob[5] = SGM_CURVE_HEADER_LENGTH;
  blob[18] = regnBenchWord(0.0f);
  blob[19] = regnBenchWord(1.0f);
  blob[20] = regnBenchWord(-1.0f);
  // The start point (0, 0, 0) and end point (1000, 0, 0) follow the 21 leading words, so the
  // length stored next is 27.
  for (float f : {0.0f, 0.0f, 0.0f, kRegnBenchLength, 0.0f, 0.0f}) blob.push_back(regnBenchWord(f));
  blob[1] = static_cast<int32_t>(blob.size());
  const RelationMethods* m = dbRelMethods(DB_REL_CURVE);
  RecordKey key{0, 0};
  // The first allocation makes the record and the second makes room for the 27 words of geometry.
  // The key of that room is then taken from the record, and the blob is copied in before the
  // insert.
  if (m->allocate(0, &key) != 0 || m->allocate(static_cast<int32_t>(blob.size()), &key) != 0) return 0;
  const char* record = nullptr;
  if (dbAddressForRead(key, &record) != 0) return 0;
  RecordKey geom{0, 0};
  std::memcpy(&geom, record + DB_CURVE_GEOM_KEY, sizeof geom);
  int32_t* stored = nullptr;
  if (dbAddressForWrite(geom, &stored) != 0) return 0;
  std::memcpy(stored, blob.data(), blob.size() * 4);
  // The record's address is fetched again after the insert, and the id is taken from there. Any
  // failure returns 0, which open() treats as having no curve.
  if (m->insert(&key) != 0 || dbAddressForRead(key, &record) != 0) return 0;
  int32_t id = 0;
  std::memcpy(&id, record, 4);
  return id;
}

// A model with the curve and n candidate nodes spread along it: every
// fourth on the curve, the others 1, 2 or 3 beside it.
struct RegnBenchModel {
  int curve = 0;
  std::vector<int> ids;
  bool open(const char* stem, int n) {
    if (!benchmodel::openNewModel(benchmodel::scratchDb(stem, n), false)) return false;
    dbInstallGeometryMethods();
    curve = regnBenchStoreLine();
    ids.resize(static_cast<size_t>(n));
    std::vector<int> frames(static_cast<size_t>(n), 0);
    std::vector<double> xyz(3 * static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
      ids[i] = i + 1;
      // Positions run from 0 to just under 1000, so every node lies beside the line and none
      // beyond its end.
      xyz[3 * i] = kRegnBenchLength * i / n;
      // y cycles through 0, 1, 2, 3, so with 10,000 nodes 2,500 are on the curve. The others are
      // at least 1 away, far outside the tolerance of 0.005, so rounding cannot change the count.
      xyz[3 * i + 1] = i % 4;
    }
    int existing = 0;
    return curve != 0 && DbCreateNodes(n, frames.data(), frames.data(), xyz.data(), 1, ids.data(), &existing) == 0;
  }
};

void BM_RegnNodesOnCurve(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  RegnBenchModel model;
  if (!model.open("bench_regn_nodes", n)) {
    state.SkipWithError("model set-up failed");
    return;
  }
  std::vector<int> accepted(static_cast<size_t>(n));
  for (auto _ : state) {
    int count = 0, searched = 0;
    float deviation = 0.0f;
    // The wider distance passed is 20 * 0.005 = 0.1, still well below the offset of 1 of the
    // closest nodes off the curve.
    const int st = RegnNodeOnCurve(kRegnBenchTolerance, 1, &model.curve, n, model.ids.data(), &count, accepted.data(),
                                   20.0f * kRegnBenchTolerance, &searched, &deviation);
    state.counters["accepted"] = count;
    if (st != 0) {
      state.SkipWithError(("status " + std::to_string(st) + ", " + std::to_string(count) + " nodes").c_str());
      break;
    }
    benchmark::DoNotOptimize(accepted.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  DbCloseDatabase();
}

// Reference: the same node read, then every node projected onto the curve.
void BM_RegnNodesOnCurvePlain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  RegnBenchModel model;
  // A file stem of its own keeps this database apart from that of the other benchmark at the same
  // size.
  if (!model.open("bench_regn_nodes_plain", n)) {
    state.SkipWithError("model set-up failed");
    return;
  }
  int size = 0, st = 0;
  // The curve is read once, outside the timing; the loop measures the node read and the
  // projections.
  SgmDbGetBlobSize(2, model.curve, &size, &st);
  // At least one word is allocated, so the buffer is not empty even if the size comes back as 0.
  std::vector<int32_t> blob(static_cast<size_t>(size > 0 ? size : 1));
  SgmDbGetCurve(model.curve, size, blob.data(), &st);
  std::vector<int> frames(2 * static_cast<size_t>(n));
  std::vector<float> xyz(3 * static_cast<size_t>(n));
  std::vector<int> accepted(static_cast<size_t>(n));
  for (auto _ : state) {
    // frames holds two lists of n, one in each half.
    DbFGetNodes(n, model.ids.data(), frames.data(), frames.data() + n, xyz.data());
    int count = 0;
    for (int i = 0; i < n; ++i) {
      float u = -1.0f, near[3];
      SGM_NEAREST_POINT_ON_CURVE(&xyz[3 * i], blob.data(), &u, near);
      bool within = true;
      // The test is made per coordinate, not on the distance: offsets of 0.004 in all three
      // directions pass, although the distance is about 0.0069.
      for (int k = 0; k < 3; ++k) within = within && std::abs(near[k] - xyz[3 * i + k]) < kRegnBenchTolerance;
      if (within) accepted[count++] = model.ids[i];
    }
    state.counters["accepted"] = count;
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  DbCloseDatabase();
}

}  // namespace

BENCHMARK(BM_RegnNodesOnCurve)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegnNodesOnCurvePlain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
