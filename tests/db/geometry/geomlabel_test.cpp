// Geometry records by id and label, base definitions and solid forms.
#include "db/geometry/geomlabel.h"

#include "tests/db/util/geom/geomTestUtil.h"

namespace {

using namespace geomtest;

class GeomLabelTest : public GeomSession {};

TEST_F(GeomLabelTest, LabelsAndIds) {
  const int point = makePoint(1, 2, 3, 7);
  RecordKey curveKey{0, 0};
  const int curve = makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 12, 0, {}, &curveKey);
  const int surface = makeSurface(30);
  const int solid = makeSolid(40);
  ASSERT_NE(point * curve * surface * solid, 0);

  struct Case {
    const char* what;
    int (*fromLabel)(int, int*);
    int (*fromId)(int, int*);
    int label, id, missing;
  };
  const Case cases[] = {
      {"point", DbGetPointIdByLabel, DbGetPointLabelFromId, 7, point, DB_STS_POINT_NOT_FOUND},
      {"curve", DbGetCurveIdFromLabel, DbGetCurveLabelFromId, 12, curve, DB_STS_CURVE_NOT_FOUND},
      {"surface", DbGetSurfaceIdFromLabel, DbGetSurfaceLabelFromId, 30, surface, DB_STS_SURFACE_NOT_FOUND},
      {"solid", DbGetSolidIdFromLabel, DbGetSolidLabelFromId, 40, solid, DB_STS_SOLID_NOT_FOUND},
  };
  for (const Case& c : cases) {
    int id = 0, label = 0;
    ASSERT_EQ(c.fromLabel(c.label, &id), 0) << c.what;
    EXPECT_EQ(id, c.id) << c.what;
    ASSERT_EQ(c.fromId(c.id, &label), 0) << c.what;
    EXPECT_EQ(label, c.label) << c.what;
    EXPECT_EQ(c.fromLabel(999, &id), c.missing) << c.what;
    EXPECT_EQ(c.fromId(999, &label), c.missing) << c.what;
  }
  int id = 0;
  EXPECT_EQ(DbGetPlaneIdFromLabel(1, &id), DB_STS_PLANE_NOT_FOUND);
  EXPECT_EQ(DbGetVectorIdFromLabel(1, &id), DB_STS_VECTOR_NOT_FOUND);

  // A label below 0 is stored and answered with 13000126.
  setWord(curveKey, 4, -1);
  int label = 0;
  EXPECT_EQ(DbGetCurveLabelFromId(curve, &label), DB_STS_GEOM_NO_LABEL);
  EXPECT_EQ(label, -1);

  DbPointRecord record{};
  record.label = 7;
  ASSERT_EQ(DbGetPointRecordByLabel(&record), 0);
  EXPECT_EQ(record.id, point);
}

TEST_F(GeomLabelTest, LabelRanges) {
  int label = -5;
  ASSERT_EQ(DbGetMinSurfaceLabel(&label), 0);
  EXPECT_EQ(label, 0);
  for (int l : {9, 1, 4}) ASSERT_NE(makeSolid(l), 0);
  ASSERT_EQ(DbGetNextSolidLabel(&label), 0);
  EXPECT_EQ(label, 10);
  for (int l : {8, 3, 6}) ASSERT_NE(makeCurve(l), 0);
  ASSERT_EQ(DbGetMinCurveLabel(&label), 0);
  EXPECT_EQ(label, 3);
  DbGetLastCurveLabel(&label);
  EXPECT_EQ(label, 6);
}

TEST_F(GeomLabelTest, BaseDefinitionsFollowReferences) {
  const int plain = makeSurface(1, 1001);
  const int ref1 = makeSurface(2, DB_SURFACE_FORM_REFERENCE, {plain});
  const int ref2 = makeSurface(3, DB_SURFACE_FORM_REFERENCE, {ref1});
  const int32_t *top = nullptr, *base = nullptr, *expected = nullptr;
  ASSERT_EQ(DbGetSurfaceBlob(ref2, &top), 0);
  ASSERT_EQ(DbGetSurfaceBlob(plain, &expected), 0);
  ASSERT_EQ(DbGetBaseSurfaceDefn(top, &base), 0);
  EXPECT_EQ(base, expected);

  // A reference to a trimmed surface reaches its parent, which starts D[1]
  // words into the trimmed surface's data part D: D[1] = 7 puts it at D[6],
  // word 27 + 6 of the stored blob.
  std::vector<int32_t> trimmedBlob(28, 0);
  trimmedBlob[0] = DB_SURFACE_FORM_TRIMMED, trimmedBlob[5] = 28;
  std::vector<int32_t> parent(30, 0);
  parent[0] = 1013, parent[1] = 30, parent[5] = 28;
  trimmedBlob.insert(trimmedBlob.end(), {7, 0, 0, 0, 0});
  trimmedBlob.insert(trimmedBlob.end(), parent.begin(), parent.end());
  trimmedBlob[1] = static_cast<int32_t>(trimmedBlob.size());
  const int trimmed = storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, trimmedBlob);
  const int trimmedRef = makeSurface(5, DB_SURFACE_FORM_REFERENCE, {trimmed});
  const int32_t* stored = nullptr;
  ASSERT_EQ(DbGetSurfaceBlob(trimmed, &stored), 0);
  ASSERT_EQ(DbGetSurfaceBlob(trimmedRef, &top), 0);
  ASSERT_EQ(DbGetBaseSurfaceDefn(top, &base), 0);
  EXPECT_EQ(base, stored + 33);
  EXPECT_EQ(base[0], 1013);

  const int curve = makeCurve(1, 101);
  const int curveRef = makeCurve(2, DB_CURVE_FORM_REFERENCE, {curve});
  ASSERT_EQ(DbGetCurveBlob(curveRef, &top), 0);
  ASSERT_EQ(DbGetBaseCurveDefn(top, &base), 0);
  EXPECT_EQ(base[0], 101);

  // A reference to an entity that is gone ends the walk with its status;
  // a reference to itself is refused instead of followed forever.
  const int dangling = makeCurve(3, DB_CURVE_FORM_REFERENCE, {9999});
  ASSERT_EQ(DbGetCurveBlob(dangling, &top), 0);
  EXPECT_EQ(DbGetBaseCurveDefn(top, &base), DB_STS_CURVE_NOT_FOUND);
  const int self = makeCurve(4, DB_CURVE_FORM_REFERENCE, {0});
  ASSERT_EQ(DbGetCurveBlob(self, &top), 0);
  const_cast<int32_t*>(top)[28] = self;
  EXPECT_EQ(DbGetBaseCurveDefn(top, &base), DB_STS_CURVE_NOT_FOUND);

  // A reference whose header length word points past the blob, as the geometry-blob fuzz target
  // found one: no entity is named, and nothing outside the blob is read.
  std::vector<int32_t> farSurface(30, 0);
  farSurface[0] = DB_SURFACE_FORM_REFERENCE, farSurface[1] = 30, farSurface[5] = 1476395008;
  EXPECT_EQ(DbGetBaseSurfaceDefn(farSurface.data(), &base), DB_STS_SURFACE_NOT_FOUND);
  std::vector<int32_t> farCurve(24, 0);
  farCurve[0] = DB_CURVE_FORM_REFERENCE, farCurve[1] = 24, farCurve[5] = 24;
  EXPECT_EQ(DbGetBaseCurveDefn(farCurve.data(), &base), DB_STS_CURVE_NOT_FOUND);
  // A reference of three words, too short to hold its header length word.
  std::vector<int32_t> tiny = {DB_SURFACE_FORM_REFERENCE, 3, 0};
  EXPECT_EQ(DbGetBaseSurfaceDefn(tiny.data(), &base), DB_STS_SURFACE_NOT_FOUND);
}

TEST_F(GeomLabelTest, SolidForms) {
  struct Case {
    int form, withDefn, faceBounded, is2014;
  };
  const Case cases[] = {{2001, 1, 0, 0}, {2002, 0, 1, 0}, {2010, 0, 1, 0},
                        {2011, 0, 1, 0}, {2014, 0, 1, 1}, {2012, 1, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(DbIsSolidFormWithDefn(c.form), c.withDefn) << c.form;
    EXPECT_EQ(DbIsFaceBoundedSolidForm(c.form), c.faceBounded) << c.form;
    EXPECT_EQ(DbIsSolidForm2014(c.form), c.is2014) << c.form;
    const int solid = makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 0, c.form);
    EXPECT_EQ(DbIsFaceBoundedSolid(solid), c.faceBounded) << c.form;
    EXPECT_EQ(DbIsSolid2014(solid), c.is2014) << c.form;
  }
  // An unreadable solid counts as one of every kind.
  EXPECT_EQ(DbIsSolidWithDefn(9999), 1);
  EXPECT_EQ(DbIsFaceBoundedSolid(9999), 1);
}

}  // namespace
