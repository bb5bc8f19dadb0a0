// The surface property record of a stored CAD face: the vertices of the
// stored surface's topology, projected onto the kernel's cylinder face and
// moved to its boundary, against the closed form of the cylinder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "db/geometry/geomtopo.h"
#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "geom/eval/geosurface.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmps.h"
#include "sgm/sgmsurface.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmkernelbody.h"
#include "tests/sgm/sgmtestblobs.h"
#include "tests/sgm/sgmtestkernel.h"
#include "utilities/memory/mempool.h"

namespace sgmgensrfprpfacetest {

constexpr double kPi = 3.14159265358979323846;

// The kernel's cylinder part: radius 5 about the z axis from z = 0 to 10.
class SgmGenSrfPrpFace : public sgmtest::ModellerSession {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ModellerSession::SetUp());
    const int body = sgmtest::receiveCylinder();
    ASSERT_NE(body, 0);
    ASSERT_NO_FATAL_FAILURE(sgmtest::lateralFace(body, &lateral_));
    ASSERT_EQ(PK_FACE_find_uvbox(lateral_, box_), 0);
  }
  // The stored face: a form-1010 blob over the face's parameter box that
  // names the stored surface itself (flag bit 8), with four edges between
  // the given points.
  int storeFace(const float points[4][3], std::vector<int32_t>* blobOut) {
    std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_CAD_FACE, 1, 1, {lateral_, 0, 8});
    blob[18] = sgmtest::word(static_cast<float>(box_[0])), blob[19] = sgmtest::word(static_cast<float>(box_[2]));
    blob[20] = sgmtest::word(static_cast<float>(box_[1])), blob[21] = sgmtest::word(static_cast<float>(box_[3]));
    const int id = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, blob);
    EXPECT_GT(id, 0);
    blob[blob[5]] = id;
    RecordKey record{0, 0};
    EXPECT_EQ(mDbFindSurface(id, &record), 0);
    int32_t* stored = nullptr;
    EXPECT_EQ(dbAddressForWrite(geomtest::blockKey(record, DB_SURFACE_GEOM_KEY), &stored), 0);
    if (stored) stored[stored[5]] = id;
    int p[4];
    for (int k = 0; k < 4; ++k) p[k] = geomtest::makePoint(points[k][0], points[k][1], points[k][2]);
    const int ends[4][2] = {{p[0], p[1]}, {p[1], p[2]}, {p[3], p[2]}, {p[0], p[3]}};
    // One loop p0, p1, p2, p3: edges 2 and 3 run against it.
    const int senses[4] = {0, 0, 1, 1};
    std::vector<int32_t> items;
    for (int e = 0; e < 4; ++e) {
      const int curve = geomtest::makeCurve(0);
      geomtest::setList(1, curve, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {ends[e][0], ends[e][1]});
      items.insert(items.end(), {curve, 1, senses[e]});
    }
    RecordKey key{0, 0};
    EXPECT_EQ(mDbFindSurface(id, &key), 0);
    geomtest::setItems(key, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, items);
    *blobOut = blob;
    return id;
  }
  int lateral_ = 0;
  double box_[4] = {};
};

TEST_F(SgmGenSrfPrpFace, VerticesAreProjectedOntoTheFaceBoundary) {
  // Points near the bottom and top circles at a quarter and half turn.
  const float points[4][3] = {{0, 5.3f, -0.4f}, {-5.2f, 0, 10.6f}, {0, -5, 10.2f}, {-5.1f, 0, -0.1f}};
  std::vector<int32_t> blob;
  const int id = storeFace(points, &blob);
  MemWordIndex handle = 0;
  int status = -1;
  SGM_GEN_SRF_PRP_FACE(&id, blob.data(), &handle, &status);
  ASSERT_EQ(status, 0);
  ASSERT_NE(handle, 0);
  const int32_t* rec = MemElementAddress(handle);
  const int nu = rec[3], nv = rec[4];
  const int countWord = 5 + nu + nv + 9 * nu * nv;  // no trimming loops
  ASSERT_EQ(rec[countWord], 4);
  const int32_t* doubles = rec + countWord + 1;
  if (reinterpret_cast<std::uintptr_t>(doubles) % 8 != 0) ++doubles;
  // The vertices in the order of the face's edges.
  const double angle[4] = {kPi / 2, kPi, 3 * kPi / 2, kPi};
  const double height[4] = {0, 10, 10, 0};
  std::vector<std::vector<double>> got;
  for (int k = 0; k < 4; ++k) {
    double v[5];
    std::memcpy(v, doubles + 10 * k, sizeof v);
    got.push_back({v[0], v[1], v[2], v[3], v[4]});
  }
  // Each stored vertex is a point of the cylinder's rim nearest to one of
  // the given points, with its parameters.
  for (int k = 0; k < 4; ++k) {
    bool matched = false;
    for (const auto& g : got) {
      const double x = 5 * std::cos(angle[k]), y = 5 * std::sin(angle[k]);
      if (std::fabs(g[0] - x) < 1e-3 && std::fabs(g[1] - y) < 1e-3 && std::fabs(g[2] - height[k]) < 1e-3) {
        const double u = (angle[k] - box_[0]) / (box_[2] - box_[0]), v = (height[k] - box_[1]) / (box_[3] - box_[1]);
        EXPECT_NEAR(g[3], u, 1e-4) << "vertex " << k;
        EXPECT_NEAR(g[4], v, 1e-4) << "vertex " << k;
        matched = true;
      }
    }
    EXPECT_TRUE(matched) << "vertex " << k << ": " << got[k][0] << " " << got[k][1] << " " << got[k][2] << " "
                         << got[k][3] << " " << got[k][4];
  }
  MEM_FREE_REAL(&handle);

  // The plain entry takes the vertex doubles of the same face from the
  // solid-modeller tools: without them it fails and holds nothing.
  const SgmSurfacePropertyHooks saved = SgmGetSurfacePropertyHooks();
  SgmSurfacePropertyHooks none = saved;
  none.faceVertices = nullptr;
  SgmSetSurfacePropertyHooks(none);
  handle = 7;
  SGM_GEN_SRF_PRP(blob.data(), &handle, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(handle, 0);
  // With them, the record holds what they give, vertex by vertex, from the
  // first 8-byte aligned word after the count.
  SgmSurfacePropertyHooks tools = saved;
  tools.faceVertices = [](const int32_t*, int n, double* out) {
    for (int i = 0; i < 5 * n; ++i) out[i] = 0.5 * i;
  };
  SgmSetSurfacePropertyHooks(tools);
  SGM_GEN_SRF_PRP(blob.data(), &handle, &status);
  SgmSetSurfacePropertyHooks(saved);
  ASSERT_EQ(status, 0);
  const int32_t* again = MemElementAddress(handle);
  const int plainCount = 5 + again[3] + again[4] + 9 * again[3] * again[4];
  ASSERT_EQ(again[plainCount], 4);
  const int32_t* plain = again + plainCount + 1;
  if (reinterpret_cast<std::uintptr_t>(plain) % 8 != 0) ++plain;
  for (int i = 0; i < 20; ++i) {
    double d;
    std::memcpy(&d, plain + 2 * i, sizeof d);
    EXPECT_EQ(d, 0.5 * i) << i;
  }
  MEM_FREE_REAL(&handle);
}

TEST_F(SgmGenSrfPrpFace, UnreadableVertexFailsAndHoldsNothing) {
  const float points[4][3] = {{0, 5, 0}, {-5, 0, 10}, {0, -5, 10}, {-5, 0, 0}};
  std::vector<int32_t> blob;
  const int id = storeFace(points, &blob);
  // The first edge starts at a point that does not exist.
  std::vector<int32_t> items, pair;
  ASSERT_EQ(DbGeomRecordItems(mDbGetSurfaceReadKeyId, id, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, 3, &items),
            0);
  ASSERT_EQ(DbGeomRecordItems(mDbGetCurveReadKeyId, items[0], DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, 1, &pair), 0);
  geomtest::setList(1, items[0], DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {9999, pair[1]});
  MemWordIndex handle = 0;
  int status = 0;
  SGM_GEN_SRF_PRP_FACE(&id, blob.data(), &handle, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(handle, 0);
}

}  // namespace sgmgensrfprpfacetest
