// Deleting a surface that carries elements, with the FEM layer's hooks
// registered: its edge curves' mesh counts are lowered.
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/femhooks.h"
#include "db/geometry/geomrec.h"
#include "db/geometry/meshstate.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/geometry/geomlisttest.h"

namespace {

class ElemGeomDeleteTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    dbInstallGeometryMethods();
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    DbFemRegisterHooks();
  }
  void TearDown() override {
    DbGeometrySetElemCounter(nullptr);
    DbGeometrySetDeletedListener(nullptr);
    femtest::FemSession::TearDown();
  }
  // Curves c1, c2 with mesh count 2 bounding one surface; with elements,
  // quads 1 and 2 lie on the surface.
  void makeSurface(bool withElements) {
    c1_ = geomtest::makeCurve(21);
    c2_ = geomtest::makeCurve(22);
    RecordKey key{0, 0};
    surface_ = geomtest::makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 31, 0, {}, &key);
    geomtest::setItems(key, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, {c1_, 1, 0, c2_, 1, 0});
    for (int c : {c1_, c2_}) {
      RecordKey curve{0, 0};
      ASSERT_EQ(mDbFindCurve(c, &curve), 0);
      geomtest::setWord(curve, 40, 2);
    }
    if (!withElements) return;
    int ids[] = {1, 2};
    const int tops[] = {4, 4}, types[] = {3, 3}, geoms[] = {surface_, surface_};
    const int nodes[] = {1, 2, 5, 4, 2, 3, 6, 5};
    int conflict = 0;
    ASSERT_EQ(DbFCreateElems(2, 4, tops, types, geoms, nodes, 1, ids, &conflict), 0);
  }
  int meshCount(int curve) {
    int count = -1;
    EXPECT_EQ(DbGetMeshCount(1, curve, &count), 0);
    return count;
  }
  int c1_ = 0, c2_ = 0, surface_ = 0;
};

TEST_F(ElemGeomDeleteTest, TheElementsOnTheSurfaceDecideWhetherItsEdgesAreLowered) {
  // Without elements first: the ids of deleted records are given out again.
  for (bool withElements : {false, true}) {
    SCOPED_TRACE(withElements);
    makeSurface(withElements);
    int count = -1;
    if (withElements) {
      ASSERT_EQ(DbFCountElemsForGeometry(3, surface_, &count), 0);
      ASSERT_EQ(count, 2);
    }
    ASSERT_EQ(DbDeleteSurfaceAndAssoc(surface_), 0);
    EXPECT_EQ(meshCount(c1_), withElements ? 1 : 2);
    EXPECT_EQ(meshCount(c2_), withElements ? 1 : 2);
    ASSERT_EQ(DbDeleteCurveAndAssoc(c1_), 0);
    ASSERT_EQ(DbDeleteCurveAndAssoc(c2_), 0);
  }
}

}  // namespace
