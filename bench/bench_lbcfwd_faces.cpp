// FEM evaluation of a face pressure whose application region names the
// bottom faces of n x n x 1 hexahedra (10,000 and 100,000 element faces;
// with --lbcfwd_faces_million also 1,000,000), beside the plain store of the
// same FEM rows as a reference.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_sides.h"
#include "bench/fem_bench_model.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcdata.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbctype.h"
#include "db/fem/node/dbnode.h"
#include "loadsbcs/femeval/LbcEvalFemLbc.h"
#include "loadsbcs/femeval/LbcFemRegion.h"
#include "loadsbcs/main/LbcEntity.h"
#include "regions/eval/RegnEntryPoints.h"
#include "regions/eval/RegnLbcRegions.h"

namespace {

// This id ties the HEX8 topology definition to the elements, since the same value goes to
// DbFCreateElemTopology and into each entry of tops. Changing it in one place only would leave the
// elements naming a topology that this model never created.
constexpr int kLbcfwdFacesHex = 45;
constexpr int kLbcfwdFacesType = 20;
constexpr float kLbcfwdFacesPressure = 5.0f;

std::string lbcfwdFacesScratch(const char* stem, long side) {
  const std::filesystem::path p =
      std::filesystem::temp_directory_path() / (std::string(stem) + "_" + std::to_string(side) + ".db");
  std::filesystem::remove(p);
  std::filesystem::remove(p.string() + "-journal");
  return p.string();
}

void lbcfwdFacesRemove(const std::string& path) {
  std::filesystem::remove(path);
  std::filesystem::remove(path + "-journal");
}

// side x side x 1 hexahedra (ids 1..side^2) and a face pressure of 5 on
// face 1 of each; the load/BC's id, 0 on failure.
int lbcfwdFacesModel(const std::string& path, int side) {
  if (!femBenchOpen(path)) return 0;
  // Eight corners with three coordinates each, from 0 to 1. The corner order is the one used for
  // the connectivity below: four around the bottom, then the four above them.
  const float hexNat[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
  const int hexEdges[] = {1, 2, 2, 3, 3, 4, 4, 1, 5, 6, 6, 7, 7, 8, 8, 5, 1, 5, 2, 6, 3, 7, 4, 8};
  const int hexLeading[] = {4, 4, 4, 4, 4, 4};
  // Four 1-based edge numbers per face, pointing into hexEdges. Face 1 is edges 1 to 4, which join
  // nodes 1-2-3-4, the bottom of the element. The load relies on this, because it names face 1.
  const int hexFaces[] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 10, 5, 9, 2, 11, 6, 10, 3, 12, 7, 11, 4, 9, 8, 12};
  if (DbFCreateElemTopology(kLbcfwdFacesHex, "HEX8", 3, 1, 8, 8, 0, 0, 0, 12, 6, 4, 0, 0, 3, 8, 8, hexEdges, hexLeading,
                            hexFaces, nullptr, hexNat) != 0)
    return 0;
  // A line has one node more than it has elements, and the mesh has two node planes. For side 100,
  // row is 101, layer is 10,201 and the model has 20,402 nodes.
  const int row = side + 1, layer = row * row;
  std::vector<int> nodeIds(2 * static_cast<size_t>(layer)), frames(nodeIds.size(), 0);
  std::vector<double> xyz(3 * nodeIds.size());
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < row; ++j)
      for (int i = 0; i < row; ++i) {
        // The x index runs fastest, then y, then z. Ids are the array position plus one, and the
        // corner arithmetic of the elements depends on exactly this numbering.
        const size_t at = static_cast<size_t>(i + row * (j + row * k));
        nodeIds[at] = static_cast<int>(at) + 1;
        xyz[3 * at] = i;
        xyz[3 * at + 1] = j;
        xyz[3 * at + 2] = k;
      }
  int existing = 0;
  if (DbCreateNodes(static_cast<int>(nodeIds.size()), frames.data(), frames.data(), xyz.data(), 0, nodeIds.data(),
                    &existing) != 0)
    return 0;
  const size_t n = static_cast<size_t>(side) * static_cast<size_t>(side);
  std::vector<int> elemIds(n), conn(8 * n), tops(n, kLbcfwdFacesHex), zeros(n, 0);
  for (int j = 0; j < side; ++j)
    for (int i = 0; i < side; ++i) {
      const size_t e = static_cast<size_t>(i + side * j);
      elemIds[e] = static_cast<int>(e) + 1;
      // The id of the element's first corner; adding 1, row or layer steps one node in x, y or z.
      // With side 100, i = 2 and j = 1, element 103 has b = 104, bottom corners 104, 105, 206,
      // 205, and top corners 10,201 higher.
      const int b = 1 + i + row * j;
      const int corners[8] = {b,         b + 1,         b + 1 + row,         b + row,
                              b + layer, b + 1 + layer, b + 1 + row + layer, b + row + layer};
      std::memcpy(&conn[8 * e], corners, sizeof corners);
    }
  int conflict = 0;
  if (DbFCreateElems(static_cast<int>(n), 8, tops.data(), zeros.data(), zeros.data(), conn.data(), -1, elemIds.data(),
                     &conflict) != 0)
    return 0;

  KdbRef<LbcType> type;
  // The load type comes first because the application region is inserted with a reference to it,
  // and the load created further down names the same type number.
  if (!LbcType::insert(type, kLbcfwdFacesType).isOk()) return 0;
  type->set_name("Face Pressure");
  KdbRef<ApplicationRegion> region;
  if (!ApplicationRegion::insert(region, type, 1).isOk()) return 0;
  if (DbCreateLbcSelectDatatype(kLbcfwdFacesType, 2, 3, 1, "GEO_SOLID_BNDRY", "FEM_SOLID_BNDRY") != 0) return 0;
  const int dims[3] = {3, 0, 0};
  int lbc = 0;
  if (DbCreateLbcNew("bottom", 2, kLbcfwdFacesType, dims, 0, -1, 1.0, nullptr, 0, 0, 0, 0, &lbc) != 0) return 0;
  // A scalar pressure takes the first of the three reals and the other two stay zero. The
  // reference store lays out its values in the same way.
  const float reals[3] = {kLbcfwdFacesPressure, 0, 0};
  const int none[3] = {0, 0, 0};
  // Parallel to elemIds: entry e stands for face 1 of element elemIds[e]. Both benchmarks use kind
  // 153 and face 1, so their rows describe the same faces.
  std::vector<int> kinds(n, 153), faces(n, 1);
  if (DbCreateLbcInputData(lbc, 1, 1, 0, 0, 1, 0, "", reals, none, none, none, 0) != 0 ||
      DbCreateBulkLbcAppRegion_new(lbc, 1, static_cast<int>(n), kinds.data(), elemIds.data(), faces.data()) != 0)
    return 0;
  return lbc;
}

void BM_LbcfwdFacesEvaluate(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const int n = side * side;
  LbcRegisterRegionSource();
  const std::string path = lbcfwdFacesScratch("bench_lbcfwd_faces_eval", side);
  const int lbc = lbcfwdFacesModel(path, side);
  if (lbc == 0) {
    state.SkipWithError("model set-up failed");
  } else {
    for (auto _ : state) {
      if (LbcEvalFemLbcDefault(lbc) != 0) {
        state.SkipWithError("evaluation");
        break;
      }
      // Only the evaluation is timed. The count confirms one stored region per face, and the rows
      // are then deleted so that the next iteration starts without them and its count covers its
      // own result alone.
      state.PauseTiming();
      int stored = 0;
      if (DbCountLbcFemRegions(lbc, &stored) != 0 || stored != n) state.SkipWithError("wrong region count");
      DbDeleteLbcFemRegionByLbc(lbc);
      state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
  }
  // This clean-up also runs when the model could not be built. Evaluators and the regions factory
  // are reset while the database is still open, and the database is closed before its file is
  // deleted.
  RegnResetAllEvaluators();
  RegnSetLbcRegionsFactory(nullptr);
  DbCloseDatabase();
  lbcfwdFacesRemove(path);
}

// Reference: the same rows (one location per face) stored directly.
void BM_LbcfwdFacesReferenceStore(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const int n = side * side;
  const std::string path = lbcfwdFacesScratch("bench_lbcfwd_faces_store", side);
  const int lbc = lbcfwdFacesModel(path, side);
  if (lbc == 0) {
    state.SkipWithError("model set-up failed");
  } else {
    // LBC_FEM_REGION1 takes its scalar arguments by address, so even fixed values need named
    // variables.
    const int regionCount = 1, appRegionId = 1, variableCount = 1, valued = 1;
    const int modeRecord[2] = {0, 0};
    const int variableId = 1, vectorFlag = 0, dataKind = 1;
    const int fieldIds[3] = {0, 0, 0};
    const size_t count = static_cast<size_t>(n);
    std::vector<int> points(count, 1), kinds(count, 153), ids(count), subs(count, 1), positions(count, 0);
    // Element ids are 1 to n without gaps, matching those the model gave its elements.
    for (size_t e = 0; e < count; ++e) ids[e] = static_cast<int>(e) + 1;
    std::vector<float> values(3 * count, 0.0f);
    // Three floats belong to each location, with the pressure in the first. The second face, for
    // example, occupies values[3] to values[5] as 5, 0, 0.
    for (size_t e = 0; e < count; ++e) values[3 * e] = kLbcfwdFacesPressure;
    for (auto _ : state) {
      if (LBC_FEM_REGION1(&lbc, nullptr, modeRecord, &regionCount, &appRegionId, &n, points.data(), kinds.data(),
                          ids.data(), subs.data(), positions.data(), &variableCount, &variableId, &vectorFlag, nullptr,
                          nullptr, nullptr, values.data(), fieldIds, &dataKind, &valued) != 0) {
        state.SkipWithError("store");
        break;
      }
      state.PauseTiming();
      // Deleting the rows outside the timed part lets each iteration store them afresh.
      DbDeleteLbcFemRegionByLbc(lbc);
      state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
  }
  DbCloseDatabase();
  lbcfwdFacesRemove(path);
}

}  // namespace

int main(int argc, char** argv) {
  // The callback registers both benchmarks for one side, so evaluation and reference stand
  // together in the output. The argument is the side and not the face count: 100 means 10,000
  // faces.
  return benchSquareSidesMain(argc, argv, "--lbcfwd_faces_million", [](long side) {
    benchmark::RegisterBenchmark("BM_LbcfwdFacesEvaluate", BM_LbcfwdFacesEvaluate)
        ->Arg(side)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LbcfwdFacesReferenceStore", BM_LbcfwdFacesReferenceStore)
        ->Arg(side)
        ->Unit(benchmark::kMillisecond);
  });
}
