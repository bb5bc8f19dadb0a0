// Deleting a surface that carries elements, with the FEM layer's hooks
// registered: its edge curves' mesh counts are lowered, and whatever path
// deletes it, its elements and fields forget it.
#include <ostream>
#include <utility>
#include <vector>

#include "db/fa/field/dbfield.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/femhooks.h"
#include "db/geometry/geomdellabel.h"
#include "db/geometry/geomrec.h"
#include "db/geometry/meshstate.h"
#include "db/util/dbembed.h"
#include "tests/db/fem/node/femtest.h"
#include "tests/db/geometry/geomlisttest.h"

namespace {

// Checks, through one shared fixture, what the mesh side keeps of a surface once it is deleted.
// The fixture builds two curves, a surface over them and, on request, two quads tied to that
// surface. One test compares the curves' mesh counts after deletion with and without the quads.
// The other runs once per row of a path table: it deletes the surface that row's way, makes a new
// one that receives the freed id, and looks for anything still tied to that id. SetUp must
// register the hooks before a surface is deleted.
class ElemGeomDeleteTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    femtest::FemSession::SetUp();
    dbInstallGeometryMethods();
    ASSERT_EQ(femtest::makeGridNodes(), 0);
    DbFemRegisterHooks();
  }
  void TearDown() override {
    // Both callbacks are cleared before the base class ends the session, so neither stays set for
    // a later test.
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
    // Each curve takes three items, so the six values here make two entries.
    geomtest::setItems(key, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, {c1_, 1, 0, c2_, 1, 0});
    for (int c : {c1_, c2_}) {
      RecordKey curve{0, 0};
      ASSERT_EQ(mDbFindCurve(c, &curve), 0);
      // The word at offset 40 of a curve record is the mesh count that meshCount reads back.
      geomtest::setWord(curve, 40, 2);
    }
    if (!withElements) return;
    int ids[] = {1, 2};
    const int tops[] = {4, 4}, types[] = {3, 3}, geoms[] = {surface_, surface_};
    // Two quads side by side sharing the edge between nodes 2 and 5. Geometry type 3 with surface_
    // ties both to the surface.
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

// The count drops once per deleted surface, not once per element: with two quads on it each curve
// goes from 2 to 1, and without quads it stays at 2.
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
    // The curves go too, because the next pass makes curves 21 and 22 again.
    ASSERT_EQ(DbDeleteCurveAndAssoc(c1_), 0);
    ASSERT_EQ(DbDeleteCurveAndAssoc(c2_), 0);
  }
}

// The surface (carrying quads 1 and 2 and field "onSurface") and what
// else a deletion path needs: its solid, its CAD model.
struct ElemGeomDeleteModel {
  int32_t surface = 0, solid = 0, model = 0;
};

struct ElemGeomDeletePath {
  const char* name;
  // Surface label (31, or -1 unlabelled) and that of the solid bounded by
  // it (0: no solid; -1 unlabelled).
  int32_t surfaceLabel, solidLabel;
  // A plain function pointer, so the table's lambdas cannot capture and take all ids from the
  // model argument. Returns 0 on success.
  int (*remove)(const ElemGeomDeleteModel&);
};

// GoogleTest finds this overload by argument type and prints the row's name instead of its raw
// bytes.
void PrintTo(const ElemGeomDeletePath& path, std::ostream* os) { *os << path.name; }

// Kinds here are 2 for a surface and 3 for a solid, unlike the elements' geometry type, where 3 is
// a surface.
int elemGeomCleanUp(int kind, int32_t id) {
  if (int st = DbEmbGeomAssocAdd(kind, id)) return st;
  DbEmbGeomSetCleanupNeeded();
  return DbDeleteUnassociatedGeometry();
}

// A deletion leaves the surface unlabelled; the clean-up frees it.
int elemGeomThenCleanUp(int st) { return st ? st : DbDeleteUnassociatedGeometry(); }

const ElemGeomDeletePath elemGeomDeletePaths[] = {
    {"ByIdWithAssociations", 31, 0,
     [](const ElemGeomDeleteModel& m) { return elemGeomThenCleanUp(DbDeleteSurfaceAndAssoc(m.surface)); }},
    {"RecordDeletion", 31, 0,
     [](const ElemGeomDeleteModel& m) {
       // The surface is entered as a root while its record still exists; the deletion comes after.
       if (int st = DbEmbGeomAssocAddRoot(2, m.surface)) return st;
       return elemGeomThenCleanUp(DbDeleteSurface(m.surface));
     }},
    {"ByLabel", 31, 0, [](const ElemGeomDeleteModel&) { return elemGeomThenCleanUp(DbDeleteSurfaceByLabel(31)); }},
    // Unlabelled while its solid holds it, deleted with the solid.
    {"ByLabelThenItsSolidByLabel", 31, 41,
     [](const ElemGeomDeleteModel&) {
       if (int st = DbDeleteSurfaceByLabel(31)) return st;
       return elemGeomThenCleanUp(DbDeleteSolidByLabel(41));
     }},
    {"CadModel", 31, 0, [](const ElemGeomDeleteModel& m) { return DbDeleteCadModelById(m.model); }},
    {"CleanUp", -1, 0, [](const ElemGeomDeleteModel& m) { return elemGeomCleanUp(2, m.surface); }},
    // The surface joins the clean-up as an unused face of its solid.
    {"CleanUpOfItsSolid", -1, -1, [](const ElemGeomDeleteModel& m) { return elemGeomCleanUp(3, m.solid); }},
};

// The base fixture is already a test class, so only the parameter interface is added.
class ElemGeomDeletePathTest : public ElemGeomDeleteTest, public ::testing::WithParamInterface<ElemGeomDeletePath> {
 protected:
  void SetUp() override {
    ElemGeomDeleteTest::SetUp();
    DbGeometryRegisterHooks();
    dbEnableCadModelPurge();
    DbSetPostponeDeleteUnassoc(0);
    // Candidates are dropped at both ends of the test, so ids entered by one test cannot be acted
    // on in another.
    DbEmbGeomCandidatesDrop();
  }
  void TearDown() override {
    DbEmbGeomCandidatesDrop();
    ElemGeomDeleteTest::TearDown();
  }
  static std::pair<int, int> fieldEntity(int id) {
    KdbRef<Field> f;
    EXPECT_TRUE(Field::lookup(f, id).isOk());
    return {f->entityType(), f->entityId()};
  }
};

TEST_P(ElemGeomDeletePathTest, ASurfaceTakingTheIdOfADeletedOneInheritsNothing) {
  const ElemGeomDeletePath& path = GetParam();
  makeSurface(true);
  ElemGeomDeleteModel m;
  m.surface = surface_;
  // makeSurface always labels the surface 31. For another label, the index entry and the label
  // word at offset 4 of the record are changed together so that they agree.
  if (path.surfaceLabel != 31) {
    ASSERT_EQ(mDbRemoveSurfaceLabel(31, surface_), 0);
    RecordKey key{0, 0};
    ASSERT_EQ(mDbFindSurface(surface_, &key), 0);
    geomtest::setWord(key, 4, path.surfaceLabel);
    ASSERT_EQ(mDbAddSurfaceLabel(path.surfaceLabel, surface_, key), 0);
  }
  if (path.solidLabel != 0) {
    RecordKey key{0, 0};
    m.solid = geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, path.solidLabel, 0, {}, &key);
    geomtest::setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {surface_, 1, 0});
    // The link is stored both ways: the solid lists the surface, and the surface lists the solid.
    geomtest::setList(2, surface_, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {m.solid});
  }
  m.model = geomtest::makeCadModel("bracket");
  const int32_t tag = geomtest::makeTag(m.model, 10);
  // The tag links the surface to the CAD model, which is what the CadModel row deletes.
  ASSERT_EQ(mDbAddEntityModelTag(3, surface_, tag), 0);
  int field = 0;
  ASSERT_EQ(DbFCreateField(&field, "onSurface", 0, 0, 3, surface_, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, "", "", "", 0, 0,
                           0, 0, nullptr, nullptr, nullptr, nullptr),
            0);

  ASSERT_EQ(path.remove(m), 0);
  RecordKey key{0, 0};
  ASSERT_NE(mDbFindSurface(surface_, &key), 0);
  const int32_t next = geomtest::makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 32, 0, {}, &key);
  // The checks below depend on this: with a different id, leftover ties to the old one would go
  // unnoticed.
  ASSERT_EQ(next, surface_) << "the id of the deleted surface is given out again";

  int count = -1;
  const int st = DbFCountElemsForGeometry(3, next, &count);
  // Either answer means no elements: a not-found status, or success with a count of 0.
  EXPECT_TRUE(st == DB_STS_ETOP_NOT_FOUND || (st == 0 && count == 0)) << st << " " << count;
  for (int elem : {1, 2}) {
    int type = -1, geometry = -1;
    ASSERT_EQ(mDbGetElementGeometry(elem, &type, &geometry), 0);
    // The elements themselves survive; type 0 with id 0 means tied to no geometry.
    EXPECT_EQ(std::make_pair(type, geometry), std::make_pair(0, 0)) << "element " << elem;
  }
  // A field without an entity reads -1 and -1, where an element reads zeros.
  EXPECT_EQ(fieldEntity(field), std::make_pair(-1, -1));
  // A later clean-up leaves the new surface alone.
  DbEmbGeomSetCleanupNeeded();
  // A candidate left under the old id would now name the new surface.
  ASSERT_EQ(DbDeleteUnassociatedGeometry(), 0);
  EXPECT_EQ(mDbFindSurface(next, &key), 0);
}

// Row names become test name suffixes, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(EveryDeletionPath, ElemGeomDeletePathTest, ::testing::ValuesIn(elemGeomDeletePaths),
                         [](const ::testing::TestParamInfo<ElemGeomDeletePath>& info) { return info.param.name; });

}  // namespace
