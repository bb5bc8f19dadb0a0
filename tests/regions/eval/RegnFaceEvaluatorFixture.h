// Fixture of the face and edge evaluator tests: a model database with load/BC
// records, the geometry relations, a linear hexahedron and a four-node
// quadrilateral with edges, builders of a meshed block solid (its faces,
// edges and vertices associated with the nodes on them) and of a meshed
// square surface, and a load/BC whose application region 1 holds the items.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/lbc/lbcfemregion.h"
#include "db/fa/lbc/lbcrecords.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbgeom.h"
#include "regions/eval/RegnLbcRegions.h"
#include "results/util/femconnect.h"
#include "tests/db/fa/lbc/lbctest.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/geometry/geomlisttest.h"

namespace regnfacetest {

constexpr int kHex = 45;
constexpr int kQuad = 40;

// Application region 1 of any load/BC, mixed FEM and geometric items; solid
// faces stand for element faces and surface edges for element edges.
class RegionsOfTest : public RegnLbcRegions {
 public:
  explicit RegionsOfTest(int lbcId) : lbcId_(lbcId) {}
  int appRegionIndex(int) const override { return 0; }
  int appRegionEntityCount(int) const override {
    int count = 0;
    EXPECT_EQ(DbFCountLbcAppRegionEntities(lbcId_, 1, &count), 0);
    return count;
  }
  int isAppRegionAllFem(int) const override { return 0; }
  int femTypeForGeoType(int, int geoType) const override { return geoType == 149 ? 154 : 153; }

 private:
  int lbcId_;
};

inline std::unique_ptr<RegnLbcRegions> makeRegionsOfTest(int lbcId) { return std::make_unique<RegionsOfTest>(lbcId); }

// A block solid of nx x ny x nz unit cells: its 8 vertices, 12 edge curves
// and 6 faces (z = 0, z = nz, y = 0, x = nx, y = ny, x = 0: face numbers 1 to
// 6, like the faces of the hexahedron).
struct BlockGeometry {
  int solid = 0;
  int points[8] = {};
  int curves[12] = {};
  int surfaces[6] = {};
  RecordKey surfaceKeys[6] = {};
};

class RegnMeshTest : public lbctest::LbcDbTest {
 protected:
  void SetUp() override {
    LbcDbTest::SetUp();
    dbInstallGeometryMethods();
    DbElemTopCacheReset();
    ASSERT_EQ(femtest::makeHex8Topology(kHex, "HEX8N"), 0);
    const int edges[] = {1, 2, 2, 3, 3, 4, 4, 1};
    ASSERT_EQ(DbFCreateElemTopology(kQuad, "QUAD4E", 2, 1, 4, 4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 4, 4, edges, nullptr,
                                    nullptr, nullptr, nullptr),
              0);
    RegnSetLbcRegionsFactory(makeRegionsOfTest);
  }
  void TearDown() override {
    RegnSetLbcRegionsFactory(nullptr);
    FEMConnectFree();
    DbElemTopCacheReset();
    LbcDbTest::TearDown();
  }

  static int nodeId(int base, int nx, int ny, int i, int j, int k) { return base + i + (nx + 1) * (j + (ny + 1) * k); }

  // The geometry of a block at the origin.
  static BlockGeometry makeBlockGeometry(int nx, int ny, int nz) {
    BlockGeometry g;
    for (int v = 0; v < 8; ++v)
      g.points[v] = geomtest::makePoint(float((v & 1) * nx), float(((v >> 1) & 1) * ny), float((v >> 2) * nz));
    // x-edges 0..3 (b + 2c), y-edges 4..7 (4 + a + 2c), z-edges 8..11 (8 + a + 2b).
    int ends[12][2];
    for (int e = 0; e < 12; ++e) {
      g.curves[e] = geomtest::makeCurve(0);
      if (e < 4) {
        ends[e][0] = 2 * (e & 1) + 4 * (e >> 1);
        ends[e][1] = ends[e][0] + 1;
      } else if (e < 8) {
        ends[e][0] = ((e - 4) & 1) + 4 * ((e - 4) >> 1);
        ends[e][1] = ends[e][0] + 2;
      } else {
        ends[e][0] = ((e - 8) & 1) + 2 * ((e - 8) >> 1);
        ends[e][1] = ends[e][0] + 4;
      }
      geomtest::setList(1, g.curves[e], DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY,
                        {g.points[ends[e][0]], g.points[ends[e][1]]});
    }
    // Corners of each face in turn; its edges run v0-v1, v1-v2, v3-v2, v0-v3.
    const int cycles[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {1, 3, 7, 5}, {2, 3, 7, 6}, {0, 2, 6, 4}};
    for (int f = 0; f < 6; ++f) {
      const int* v = cycles[f];
      const int sides[4][2] = {{v[0], v[1]}, {v[1], v[2]}, {v[3], v[2]}, {v[0], v[3]}};
      std::vector<int32_t> items;
      for (const auto& side : sides)
        for (int e = 0; e < 12; ++e) {
          if (ends[e][0] == side[0] && ends[e][1] == side[1]) items.insert(items.end(), {g.curves[e], 1, 0});
          if (ends[e][0] == side[1] && ends[e][1] == side[0]) items.insert(items.end(), {g.curves[e], 1, 1});
        }
      RecordKey key{0, 0};
      g.surfaces[f] = geomtest::makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 0, 1001, {}, &key);
      g.surfaceKeys[f] = key;
      geomtest::setItems(key, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, items);
    }
    g.solid = makeSolidOf(std::vector<int>(g.surfaces, g.surfaces + 6));
    return g;
  }

  // Replaces the shape of a surface made by makeBlockGeometry (28 words at
  // most).
  static void setSurfaceBlob(RecordKey surface, const std::vector<int32_t>& blob) {
    ASSERT_LE(blob.size(), 28u);
    int32_t* stored = nullptr;
    ASSERT_EQ(dbAddressForWrite(geomtest::blockKey(surface, DB_SURFACE_GEOM_KEY), &stored), 0);
    std::copy(blob.begin(), blob.end(), stored);
  }

  static int makeSolidOf(const std::vector<int>& surfaces) {
    RecordKey key{0, 0};
    const int solid = geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 0, 2002, {}, &key);
    std::vector<int32_t> items;
    for (int s : surfaces) items.insert(items.end(), {s, 1, 0});
    geomtest::setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, items);
    return solid;
  }

  // Nodes base + i + (nx + 1) (j + (ny + 1) k) at (i, j, k), hexahedra
  // elemBase + cell on solid; with geometry, each node associated with the
  // vertex, edge, face or solid it lies on.
  static void makeBlockMesh(int nx, int ny, int nz, int base, int elemBase, int solid, const BlockGeometry* g) {
    std::vector<int> ids, frames;
    std::vector<double> xyz;
    for (int k = 0; k <= nz; ++k)
      for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
          ids.push_back(nodeId(base, nx, ny, i, j, k));
          frames.push_back(0);
          xyz.insert(xyz.end(), {double(i), double(j), double(k)});
        }
    int dup = 0;
    ASSERT_EQ(
        DbCreateNodes(static_cast<int>(ids.size()), frames.data(), frames.data(), xyz.data(), 0, ids.data(), &dup), 0);
    std::vector<int> elems, conn;
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
          elems.push_back(elemBase + static_cast<int>(elems.size()));
          const auto n = [&](int a, int b, int c) { return nodeId(base, nx, ny, i + a, j + b, k + c); };
          conn.insert(conn.end(),
                      {n(0, 0, 0), n(1, 0, 0), n(1, 1, 0), n(0, 1, 0), n(0, 0, 1), n(1, 0, 1), n(1, 1, 1), n(0, 1, 1)});
        }
    const int count = static_cast<int>(elems.size());
    std::vector<int> tops(count, kHex), types(count, 4), geo(count, solid);
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(count, 8, tops.data(), types.data(), geo.data(), conn.data(), -1, elems.data(), &conflict),
              0);
    if (!g) return;
    for (int k = 0; k <= nz; ++k)
      for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
          const int a = i == 0    ? 0
                        : i == nx ? 1
                                  : -1,
                    b = j == 0    ? 0
                        : j == ny ? 1
                                  : -1,
                    c = k == 0    ? 0
                        : k == nz ? 1
                                  : -1;
          const int on = (a >= 0) + (b >= 0) + (c >= 0);
          int type = 4, id = g->solid;
          if (on == 3) {
            type = 1, id = g->points[a + 2 * b + 4 * c];
          } else if (on == 2) {
            type = 2, id = g->curves[a < 0 ? b + 2 * c : b < 0 ? 4 + a + 2 * c : 8 + a + 2 * b];
          } else if (on == 1) {
            type = 3, id = g->surfaces[c >= 0 ? c : b >= 0 ? 2 + 2 * b : 5 - 2 * a];
          }
          associate(nodeId(base, nx, ny, i, j, k), type, id);
        }
  }

  static void associate(int node, int type, int id) {
    const float at[3] = {0, 0, 0};
    ASSERT_EQ(mDbReplaceNodeGeometry(node, type, id, at), 0);
  }

  int lbcWith(const char* name, std::vector<int> types, std::vector<int> ids, std::vector<int> subIds) {
    const int lbc = makeLbc(name);
    EXPECT_EQ(
        DbCreateBulkLbcAppRegion_new(lbc, 1, static_cast<int>(types.size()), types.data(), ids.data(), subIds.data()),
        0);
    return lbc;
  }
  void storeFemRow(int lbc, int type, int id, int subId) {
    DbLbcFemRegionRecord row{};
    row.femRegionId = ++femRows_;
    row.lbcId = lbc;
    row.entityType = type;
    row.entityId = id;
    row.entitySubId = static_cast<std::uint16_t>(subId);
    row.appRegionId = 1;
    ASSERT_EQ(DbCreateLbcFemRegionFromRecord(&row), 0);
  }
  int femRows_ = 0;
};

}  // namespace regnfacetest
