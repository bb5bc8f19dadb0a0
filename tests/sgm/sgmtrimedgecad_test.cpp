// Edges of a CAD face extracted as curves: the face carries no trim data
// of its own, so each edge comes from the topology of the stored surface the
// face's model tag names.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "geom/eval/geocurve.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmtrimedge.h"
#include "sgm/sgmwrite.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"

namespace sgmtrimedgecadtest {

class SgmTrimEdgeCad : public geomtest::GeomSession {
 protected:
  int writeCurve(float x0, float x1, float y) {
    const float a[3] = {x0, y, 0}, b[3] = {x1, y, 0};
    return sgmtest::writtenCurve(sgmtest::lineBlob(a, b), 0.005f);
  }
  // A CAD face blob tied by a model tag to a stored surface whose edge list
  // is given as (curve, loop, sense) entries.
  std::vector<int32_t> cadFace(const std::vector<int32_t>& entries) {
    std::vector<int32_t> blob(31, 0);
    blob[0] = 1010, blob[1] = 31, blob[5] = 28;
    const int32_t surface = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, blob);
    EXPECT_GT(surface, 0);
    RecordKey key{0, 0};
    EXPECT_EQ(mDbFindSurface(surface, &key), 0);
    geomtest::setItems(key, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, entries);
    const int model = geomtest::makeCadModel("part", 101867);
    const char* handles[1] = {"face"};
    const int kernelTags[1] = {77}, kinds[1] = {0}, ids[1] = {surface};
    EXPECT_EQ(SgmDbCCadModelTagEntry(model, 3, 1, 1, 0, handles, kernelTags, kinds, ids, nullptr, nullptr), 0);
    blob[28] = SgmDbLastCreatedModelTag();
    return blob;
  }
  static double xAt(const int32_t* curve, double t) {
    double r[12] = {};
    const int order = 0;
    int st = 0;
    CRVEVL_DBL(curve, &t, &order, r, &st);
    EXPECT_EQ(st, 0);
    return r[0];
  }
};

TEST_F(SgmTrimEdgeCad, EdgesComeFromTheFacesTopologyWithTheirSenses) {
  // Loop 1: curves a (sense 0) and b (sense 1); loop 2: curve c (sense 1).
  const int a = writeCurve(0, 1, 0), b = writeCurve(2, 3, 0), c = writeCurve(5, 6, 1);
  const std::vector<int32_t> face = cadFace({a, 1, 0, b, 1, 1, c, 2, 1});
  EXPECT_EQ(sgmdbqtsnlps(face.data()), 2);
  EXPECT_EQ(sgmdbqedlp(face.data(), 1), 2);
  EXPECT_EQ(sgmdbqedlp(face.data(), 2), 1);
  struct Case {
    int loop, edge;
    double start;  // x of the curve at t = 0
    int sense;
  };
  const Case cases[] = {{1, 1, 0, 0}, {1, 2, 3, 1}, {2, 1, 6, 1}};
  for (const Case& k : cases) {
    std::vector<int32_t> curve(200, -1);
    ASSERT_EQ(sgmdbextedgts(face.data(), k.loop, k.edge, curve.data(), 200), 0) << k.loop << " " << k.edge;
    EXPECT_EQ(curve[4], k.sense);
    // A sense of 1 runs the stored curve backwards.
    EXPECT_NEAR(xAt(curve.data(), 0), k.start, 1e-6) << k.loop << " " << k.edge;
  }
  // Loops and edges that do not exist, and a buffer too short.
  std::vector<int32_t> curve(200, -1);
  EXPECT_EQ(sgmdbextedgts(face.data(), 3, 1, curve.data(), 200), 1);
  EXPECT_EQ(sgmdbextedgts(face.data(), 2, 2, curve.data(), 200), 1);
  EXPECT_EQ(sgmdbextedgts(face.data(), 1, 0, curve.data(), 200), 1);
  EXPECT_EQ(sgmdbextedgts(face.data(), 1, 1, curve.data(), 10), 1);
  EXPECT_EQ(curve[0], -1);
}

}  // namespace sgmtrimedgecadtest
