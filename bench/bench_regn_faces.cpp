// Evaluation of a load/BC region naming the bottom face of a block solid
// meshed with n x n x 1 hexahedra: the face evaluator (construction and
// getElementFaces) against a plain walk that reads each element's bottom face
// nodes and their associations. Sizes 10k and 100k element faces; with
// --regn_faces_million also 1,000,000.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_sides.h"
#include "bench/fem_bench_model.h"
#include "db/fa/lbc/lbc.h"
#include "db/fa/lbc/lbcappregion.h"
#include "db/fem/elem/elemsubnodes.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "regions/eval/RegnFaceEvaluator.h"
#include "regions/eval/RegnLbcRegions.h"
#include "results/util/femconnect.h"

namespace {

// The topology is created under this id and every element refers to it, so both uses have to
// agree.
constexpr int kRegnFacesHex = 45;

// Fixed answers for the one region that regnFacesBuild makes: index 0, one entity, not all FEM,
// and type 153 for whatever geometry type is asked about. A model with more regions or entities
// would need real lookups here.
class RegnFacesBenchRegions : public RegnLbcRegions {
 public:
  int appRegionIndex(int) const override { return 0; }
  int appRegionEntityCount(int) const override { return 1; }
  int isAppRegionAllFem(int) const override { return 0; }
  int femTypeForGeoType(int, int) const override { return 153; }
};

// The argument is ignored because the answers are the same for every load; regnFacesBuild installs
// this function as the factory.
std::unique_ptr<RegnLbcRegions> regnFacesBenchRegions(int) { return std::make_unique<RegnFacesBenchRegions>(); }

std::string regnFacesScratch(int n) {
  const std::filesystem::path p =
      std::filesystem::temp_directory_path() / ("bench_regn_faces_" + std::to_string(n) + ".db");
  // Only a journal left by an earlier run is deleted here; the database path itself is returned
  // untouched.
  std::filesystem::remove(p.string() + "-journal");
  return p.string();
}

// A surface or solid record without a shape; its id, 0 on failure.
int regnFacesGeom(int relation, RecordKey* key) {
  const RelationMethods* m = dbRelMethods(relation);
  // Allocation takes two calls on the same key, first with 0 and then with 28, before the insert.
  // The id is the record's first word and is read back only after the insert has succeeded.
  if (m->allocate(0, key) != 0 || m->allocate(28, key) != 0 || m->insert(key) != 0) return 0;
  const int32_t* record = nullptr;
  return dbAddressForRead(*key, &record) == 0 ? record[0] : 0;
}

// The solid's face table: one 3-word entry per surface.
bool regnFacesSolidFaces(RecordKey solid, const std::vector<int>& surfaces) {
  RecordKey block{0, 0};
  // Three 4-byte words per surface make 12 bytes each, so the two surfaces used here take 24. The
  // table is filled first, and then its count and key are copied into the solid's record, which is
  // how the solid refers to it.
  if (dbMalloc(0, static_cast<int32_t>(12 * surfaces.size()), &block) != 0) return false;
  int32_t* words = nullptr;
  if (dbAddressForWrite(block, &words) != 0) return false;
  for (size_t i = 0; i < surfaces.size(); ++i) {
    // The position in the list becomes the face number: the bottom surface is passed first and is
    // therefore face 1, the face that the region names.
    words[3 * i] = surfaces[i];
    words[3 * i + 1] = 1;
    words[3 * i + 2] = 0;
  }
  char* record = nullptr;
  if (dbAddressForWrite(solid, &record) != 0) return false;
  const int32_t count = static_cast<int32_t>(surfaces.size());
  std::memcpy(record + DB_SOLID_SURFACES_COUNT, &count, 4);
  std::memcpy(record + DB_SOLID_SURFACES_KEY, &block, sizeof block);
  return true;
}

struct RegnFacesModel {
  int lbc = 0;
  int solid = 0;
  int bottom = 0;
};

// n x n x 1 hexahedra on a solid whose face 1 is the bottom surface (the
// nodes at z = 0) and face 2 the rest of its skin (the nodes at z = 1).
bool regnFacesBuild(int n, RegnFacesModel* model) {
  if (!femBenchOpen(regnFacesScratch(n))) return false;
  const float hexNat[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
  const int hexEdges[] = {1, 2, 2, 3, 3, 4, 4, 1, 5, 6, 6, 7, 7, 8, 8, 5, 1, 5, 2, 6, 3, 7, 4, 8};
  const int hexLeading[] = {4, 4, 4, 4, 4, 4};
  // Each row of four is one face, given as 1-based edge numbers. Face 1 has edges 1 to 4, which
  // join corners 1-2-3-4, all at natural z = 0; that makes it the bottom face that the plain walk
  // asks for.
  const int hexFaces[] = {1, 2, 3, 4, 5, 6, 7, 8, 1, 10, 5, 9, 2, 11, 6, 10, 3, 12, 7, 11, 4, 9, 8, 12};
  if (DbFCreateElemTopology(kRegnFacesHex, "HEX8", 3, 1, 8, 8, 0, 0, 0, 12, 6, 4, 0, 0, 3, 8, 8, hexEdges, hexLeading,
                            hexFaces, nullptr, hexNat) != 0)
    return false;
  // regnFacesGeom works through the relation methods of surfaces and solids, so these are
  // installed before its first call.
  dbInstallGeometryMethods();
  RecordKey key{0, 0}, solidKey{0, 0};
  model->bottom = regnFacesGeom(DB_REL_SURFACE, &key);
  const int rest = regnFacesGeom(DB_REL_SURFACE, &key);
  model->solid = regnFacesGeom(DB_REL_SOLID, &solidKey);
  if (!model->bottom || !rest || !model->solid || !regnFacesSolidFaces(solidKey, {model->bottom, rest})) return false;
  // For n = 100, side is 101 and layer 10,201, so the two layers hold 20,402 nodes.
  const int side = n + 1, layer = side * side;
  std::vector<int> ids(2 * static_cast<size_t>(layer)), frames(ids.size(), 0);
  std::vector<double> xyz(3 * ids.size());
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        const size_t at = static_cast<size_t>(i + side * (j + side * k));
        // Ids run through the whole z = 0 layer before z = 1 begins. The connectivity and the node
        // associations below both rely on this numbering.
        ids[at] = static_cast<int>(at) + 1;
        xyz[3 * at] = i;
        xyz[3 * at + 1] = j;
        xyz[3 * at + 2] = k;
      }
  int dup = 0;
  if (DbCreateNodes(static_cast<int>(ids.size()), frames.data(), frames.data(), xyz.data(), 0, ids.data(), &dup) != 0)
    return false;
  const size_t elems = static_cast<size_t>(n) * static_cast<size_t>(n);
  // Elements are tied to the solid with geometry type 4, the same type the plain walk later passes
  // to its cursor to find them.
  std::vector<int> elemIds(elems), conn(8 * elems), tops(elems, kRegnFacesHex), types(elems, 4),
      geo(elems, model->solid);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const size_t e = static_cast<size_t>(i + n * j);
      elemIds[e] = static_cast<int>(e) + 1;
      const int b = 1 + i + side * j;
      // The corners follow the order of hexNat: around the bottom, then the same four one layer
      // up. For n = 100, i = 0, j = 1 the first node is 102, the bottom row is 102, 103, 204, 203,
      // and the top starts at 10,303.
      const int row[8] = {b,         b + 1,         b + 1 + side,         b + side,
                          b + layer, b + 1 + layer, b + 1 + side + layer, b + side + layer};
      std::memcpy(&conn[8 * e], row, sizeof row);
    }
  int conflict = 0;
  if (DbFCreateElems(static_cast<int>(elems), 8, tops.data(), types.data(), geo.data(), conn.data(), -1, elemIds.data(),
                     &conflict) != 0)
    return false;
  const float at[3] = {0, 0, 0};
  for (int id = 1; id <= 2 * layer; ++id)
    if (mDbReplaceNodeGeometry(id, 3, id <= layer ? model->bottom : rest, at) != 0) return false;
  KdbRef<LbcType> type;
  KdbRef<ApplicationRegion> region;
  // Load type 7 is inserted before DbCreateLbcNew refers to it by number.
  if (!LbcType::insert(type, 7).isOk() || !ApplicationRegion::insert(region, type, 1).isOk()) return false;
  type->set_name("Force");
  const int dims[3] = {0, 0, 0};
  if (DbCreateLbcNew("faces", 1, 7, dims, 0, -1, 1.0, nullptr, 0, 0, 0, 0, &model->lbc) != 0) return false;
  const int itemType = 146, face = 1;
  if (DbCreateBulkLbcAppRegion_new(model->lbc, 1, 1, &itemType, &model->solid, &face) != 0) return false;
  // The factory outlives this function; the evaluator benchmark clears it again with a null
  // factory when it ends.
  RegnSetLbcRegionsFactory(regnFacesBenchRegions);
  return true;
}

void BM_RegnFaceEvaluatorSolidFace(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  RegnFacesModel model;
  if (!regnFacesBuild(n, &model)) {
    state.SkipWithError("model set-up failed");
    return;
  }
  int found = 0;
  for (auto _ : state) {
    // A new evaluator is built in each pass, so its construction, the count used to size the
    // arrays and the arrays themselves are all part of the measured time.
    RegnFaceEvaluator eval{RegnAppRegion(model.lbc, 1)};
    const size_t room = static_cast<size_t>(eval.getCount());
    std::vector<int> tops(room), elems(room), faces(room), counts(room), solids(room), surfaces(room);
    std::vector<int> nodes(4 * room), positions(4 * room);
    // The count goes in as the room available and comes back as the number of faces written. Nodes
    // and positions have four places per face, enough for the quadrilateral faces of a hexahedron.
    int count = static_cast<int>(room);
    eval.getElementFaces(0, &count, tops.data(), elems.data(), faces.data(), counts.data(), nodes.data(),
                         positions.data(), solids.data(), surfaces.data(), 0);
    found = count;
    benchmark::DoNotOptimize(nodes.data());
  }
  if (found != n * n) state.SkipWithError("wrong face count");
  state.counters["faces"] = found;
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n) * n);
  // The factory and the connectivity are released along with the database, since the next size
  // builds another model that reuses the same ids.
  RegnSetLbcRegionsFactory(nullptr);
  FEMConnectFree();
  DbCloseDatabase();
}

// The reference: each element of the solid, its bottom face's nodes, and
// each node's association.
void BM_RegnFacesPlainWalk(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  RegnFacesModel model;
  if (!regnFacesBuild(n, &model)) {
    state.SkipWithError("model set-up failed");
    return;
  }
  int found = 0;
  for (auto _ : state) {
    found = 0;
    std::vector<int> elems;
    DbElemCursor cursor;
    // found is still 0 here, so leaving the loop ends in the wrong-count error below.
    if (mDbInitElemGeomIter(&cursor, 4, model.solid) != 0) break;
    while (const DbElemRecord* rec = mDbNextElemGeom(&cursor)) elems.push_back(rec->id);
    int nodes[64], positions[64], count = 0;
    float natural[192];
    const int face = 1;
    for (int elem : elems) {
      if (DbFGetAllFaceNodes(1, &elem, &face, &count, nodes, natural, positions) != 0) continue;
      bool on = true;
      for (int c = 0; c < count && on; ++c) {
        int type = 0, id = 0;
        float at[3];
        // A face counts only if each of its nodes lies on a surface (type 3) and that surface is
        // the bottom one; the first node that fails ends the check.
        on = mDbGetNodeGeometry(nodes[c], &type, &id, at) == 0 && type == 3 && id == model.bottom;
      }
      found += on;
    }
    benchmark::DoNotOptimize(found);
  }
  if (found != n * n) state.SkipWithError("wrong face count");
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n) * n);
  DbCloseDatabase();
}

}  // namespace

int main(int argc, char** argv) {
  // Registration happens at run time because the command-line flag decides whether the largest
  // size is included. The argument is the side n, not the number of faces: 100 means 10,000 faces.
  return benchSquareSidesMain(argc, argv, "--regn_faces_million", [](long side) {
    benchmark::RegisterBenchmark("BM_RegnFaceEvaluatorSolidFace", BM_RegnFaceEvaluatorSolidFace)
        ->Arg(side)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_RegnFacesPlainWalk", BM_RegnFacesPlainWalk)
        ->Arg(side)
        ->Unit(benchmark::kMillisecond);
  });
}
