// Reversing a curve that carries n attached nodes (their parameters read and
// written again as 1 - u, the curve's blob, vertices and the surfaces that
// use it changed) beside a plain loop that rewrites the n node attachments
// one by one: the reversal's cost per node should not grow with n.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/fem_bench_model.h"
#include "db/fem/node/dbnode.h"
#include "db/geometry/geomlabel.h"
#include "db/util/dbgeom.h"
#include "geom/eval/geocurve.h"
#include "sgm/sgmreverse.h"
#include "sgm/sgmwrite.h"

namespace {

int32_t word(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

std::vector<int32_t> line() {
  std::vector<int32_t> b(21, 0);
  b[0] = SGM_CURVE_FORM_LINE;
  b[2] = 52054;
  b[5] = SGM_CURVE_HEADER_LENGTH;
  b[19] = word(1.0f);
  b[20] = word(-1.0f);
  for (float f : {0.0f, 0.0f, 0.0f, 100.0f, 0.0f, 0.0f}) b.push_back(word(f));
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// A fresh database with one curve and n nodes attached to it at k / n; the
// curve's id, 0 on failure.
int curveWithNodes(int n) {
  static const std::string path = "/tmp/krv_bench_sgm_reverse_" + std::to_string(::getpid()) + ".db";
  if (DbIsOpen()) (void)DbCloseDatabase();
  if (!femBenchOpen(path)) return 0;
  std::vector<int32_t> blob = line();
  int label = 0, f[4] = {0, 0, 0, 0}, status = 0;
  SgmDbWriteCurve(blob.data(), 0.005f, &label, &f[0], &f[1], &f[2], &f[3], &status);
  int curve = 0;
  if (status != 0 || DbGetCurveIdFromLabel(label, &curve) != 0) return 0;
  std::vector<int> ids(static_cast<std::size_t>(n), 0), frames(static_cast<std::size_t>(n), 0);
  std::vector<double> xyz(3 * static_cast<std::size_t>(n), 0.0);
  for (int k = 0; k < n; ++k) xyz[3 * static_cast<std::size_t>(k)] = 100.0 * k / n;
  int dup = 0;
  if (DbCreateNodes(n, frames.data(), frames.data(), xyz.data(), 0, ids.data(), &dup) != 0) return 0;
  for (int k = 0; k < n; ++k) {
    RecordKey key{0, 0};
    const float u[3] = {static_cast<float>(k) / static_cast<float>(n), 0, 0};
    if (mDbFindNode(ids[static_cast<std::size_t>(k)], &key) != 0 ||
        mDbSetNodeGeometry(ids[static_cast<std::size_t>(k)], 2, curve, u, key) != 0)
      return 0;
  }
  return curve;
}

void BM_ReverseCurveWithNodes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const int curve = curveWithNodes(n);
    if (curve == 0) state.SkipWithError("no model");
    const int32_t* stored = nullptr;
    if (DbGetCurveBlob(curve, &stored) != 0) state.SkipWithError("no curve");
    std::vector<int32_t> blob(stored, stored + stored[1]);
    state.ResumeTiming();
    int acceptAll = 0, refuseAll = 0, status = 0;
    SgmDbReverseCurve(curve, blob.data(), 0, &acceptAll, &refuseAll, &status);
    if (status != 0) state.SkipWithError("reversal failed");
  }
  state.SetItemsProcessed(state.iterations() * n);
}

// Reference: each node's attachment rewritten at 1 - u.
void BM_RewriteNodeAttachments(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const int curve = curveWithNodes(n);
    if (curve == 0) state.SkipWithError("no model");
    std::vector<int> nodes;
    int node = 0;
    RecordKey key{0, 0};
    for (int st = mDbFindNodeByGeometry(2, curve, &node, &key); st == 0; st = mDbNextNodeByGeometry(&node, &key))
      nodes.push_back(node);
    state.ResumeTiming();
    for (int id : nodes) {
      int type = 0, entity = 0;
      float p[3];
      if (mDbGetNodeGeometry(id, &type, &entity, p) != 0) state.SkipWithError("read failed");
      p[0] = 1 - p[0];
      if (mDbReplaceNodeGeometry(id, 2, curve, p) != 0) state.SkipWithError("write failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_ReverseCurveWithNodes)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RewriteNodeAttachments)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
