// Enumeration and counting of geometry entities, and the face and body
// topology getters, over records written by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "db/fem/group/dbgroup.h"
#include "db/geometry/geomquery.h"
#include "db/pref/dbpref.h"
#include "sgm/sgmenum.h"
#include "sgm/sgmfacebody.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"

namespace {

using namespace geomtest;

using sgmtest::word;

// Writes geometry records straight into the session's database and checks what the enumeration,
// group and topology getters report about them. The fixture's make and group supply labelled
// entities and named groups, while the face and body tests fill the surface and solid item lists
// themselves. Expected totals are exact, so a record added to a test shifts the counts that follow
// it. A negative label marks a hidden entity, and much of the checking is about which getters skip
// it and which count it.
class SgmEnumTest : public GeomSession {
 protected:
  // A curve, surface or solid record with the form and company words.
  int make(int relation, int32_t geomKey, int32_t label, int32_t form, int32_t company = 52054) {
    // makeGeom fills the key, which then locates the stored block so that two of its words can be
    // overwritten.
    RecordKey key{0, 0};
    const int id = makeGeom(relation, geomKey, label, form, {0, 0}, &key);
    int32_t* blob = nullptr;
    EXPECT_EQ(dbAddressForWrite(blockKey(key, geomKey), &blob), 0);
    blob[1] = 30;
    blob[2] = company;
    return id;
  }
  // Creation returns just a status, so the id is looked up again by name.
  int group(const char* name) {
    EXPECT_EQ(DbCreateGroupByName(name), 0);
    int id = 0;
    EXPECT_EQ(DbFGetGroupIdByName(name, &id), 0);
    return id;
  }
};

TEST_F(SgmEnumTest, EmptyDatabaseCountsNothing) {
  // The count starts at -1 so that the first check proves a zero was stored.
  int ids[4] = {}, count = -1;
  EXPECT_EQ(SgmDbGetSolidIds(ids, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(SgmDbGetTypeEntityNum(1002, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(SgmDbGetNumEntityTypes(62738, 1002, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(SgmDbGetEntityByType(106, ids, &count), 0);
  EXPECT_EQ(count, 0);
  // These counters share one signature, so a single loop covers them.
  for (int (*f)(int*) : {DbCountPoint, DbCountCurve, DbCountSurface, DbCountPlane, DbCountVector, SgmDbGetSolidCount}) {
    EXPECT_EQ(f(&count), 0);
    EXPECT_EQ(count, 0);
  }
  // A type that is not accepted gives an error, unlike 106 above, which succeeds with a count of
  // zero.
  EXPECT_EQ(SgmDbGetEntityByType(1500, ids, &count), 38000003);
}

TEST_F(SgmEnumTest, FormsCompaniesAndLabels) {
  const int s4 = make(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 4, 2006);
  (void)make(DB_REL_SOLID, DB_SOLID_GEOM_KEY, -2, 2006);
  const int s9 = make(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 9, 2002);
  int ids[8] = {}, count = 0;
  ASSERT_EQ(SgmDbGetSolidIds(ids, &count), 0);
  // Label -2 is dropped, and both forms, 2006 and 2002, are listed.
  EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{s4, s9}));

  const int t1 = make(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 1, 1002, 62738);
  (void)make(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, -5, 1002, 62738);
  const int t3 = make(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 3, 1002, 52054);
  (void)make(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 6, 1001, 62738);
  // Counts by form whatever the company: labels 1 and 3 match, -5 is hidden and label 6 has form
  // 1001.
  EXPECT_EQ(SgmDbGetTypeEntityNum(1002, &count), 0);
  EXPECT_EQ(count, 2);
  // Also 2, but from other records: labels 1 and -5. Label 3 differs in company and label 6 in
  // form.
  EXPECT_EQ(SgmDbGetNumEntityTypes(62738, 1002, &count), 0);
  EXPECT_EQ(count, 2);  // the hidden one too
  EXPECT_EQ(SgmDbGetEntityByType(1002, ids, &count), 0);
  EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{t1, t3}));
  EXPECT_EQ(SgmDbGetTypeEntityNum(2006, &count), 0);
  EXPECT_EQ(count, 1);

  // The list borrows the ids array, so its results land there and the array must hold every id
  // collected.
  SgmIdList list{0, ids};
  EXPECT_EQ(SgmDbCollectSurfaceIds(&list), 0);
  EXPECT_EQ(list.count, 4);
  EXPECT_TRUE(std::is_sorted(ids, ids + 4));
  // The same list is reused and its count restarts: 3 solids, hidden one included, not 4 + 3.
  EXPECT_EQ(SgmDbCollectIds(&list), 0);
  EXPECT_EQ(list.count, 3);
}

TEST_F(SgmEnumTest, GroupCountsByForm) {
  const int g = group("imported");
  const int nurbs = make(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 1, 102);
  const int comp1 = make(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 2, 105);
  const int comp2 = make(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 3, 105);
  const int hidden = make(DB_REL_CURVE, DB_CURVE_GEOM_KEY, -4, 105);
  const int box = make(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 1, 2006);
  // Never added to the group, so a count over the whole database would give one curve too many.
  const int outside = make(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 8, 105);
  for (int c : {nurbs, comp1, comp2, hidden}) ASSERT_EQ(mDbAddCurveToGroup(g, c, 0), 0);
  ASSERT_EQ(mDbAddSolidToGroup(g, box, 0), 0);
  (void)outside;
  SgmIgesGroupCounts counts;
  ASSERT_EQ(SgmDbCountIgesInGroup(g, &counts), 0);
  std::vector<int> expected(50, 0);
  // Slot 3 holds comp1 and comp2; the hidden 105 curve is in the group but not counted. The two
  // single entries come from the 102 curve and the 2006 solid.
  expected[0] = 1, expected[3] = 2, expected[46] = 1;
  EXPECT_EQ(std::vector<int>(counts.slot, counts.slot + 50), expected);

  int ids[8] = {}, count = 0;
  ASSERT_EQ(SgmDbGetIgesInGroup(g, 105, ids, &count), 0);
  EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{comp1, comp2}));
  // Asking for a solid form succeeds with nothing found although box is a member; the solid getter
  // below returns it.
  ASSERT_EQ(SgmDbGetIgesInGroup(g, 2006, ids, &count), 0);
  EXPECT_EQ(count, 0);
  int status = -1;
  SgmDbGetSolIdsInGrp(g, ids, &count, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{box}));

  // Unlike the count by form, this one includes the hidden curve: 4 curves, with the solid left
  // out.
  EXPECT_EQ(SgmDbCountGroupEntities(g, 2, &count), 0);
  EXPECT_EQ(count, 4);
  int labels[8] = {};
  EXPECT_EQ(SgmDbGetGroupEntitiesByName("imported", 2, 4, ids, labels), 0);
  // Labels come back with their sign, so the caller can still tell the hidden curve.
  EXPECT_EQ(std::vector<int>(labels, labels + 4), (std::vector<int>{1, 2, 3, -4}));
  EXPECT_EQ(SgmDbCountGroupEntitiesByName("imported", 4, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_NE(SgmDbCountGroupEntitiesByName("nowhere", 4, &count), 0);
  // An unknown entity type is an empty result, whereas an unknown group name above is an error.
  EXPECT_EQ(SgmDbCountGroupEntities(g, 99, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(SgmIgesSlotOfForm(1035), 47);
  EXPECT_EQ(SgmIgesSlotOfForm(111), -1);
}

TEST_F(SgmEnumTest, FaceLoopsAndFourSidedFaces) {
  // Loops 1, 1, 2.
  RecordKey key{0, 0};
  const int holed = makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 1, 1001, {}, &key);
  // Each edge is a triple of curve id, loop number and sense.
  setItems(key, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, {11, 1, 0, 12, 1, 1, 13, 2, 0});
  int loops = 0, edges = 0, status = -1, perLoop[3] = {};
  SgmDbGetNumLoopsFace(holed, 0, &loops, &edges, nullptr, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(loops, 2);
  EXPECT_EQ(edges, 3);
  // With mode 1 the loop count is also an input and has to match the face: 2 is accepted and gives
  // 2 and 1 edges per loop.
  loops = 2;
  SgmDbGetNumLoopsFace(holed, 1, &loops, &edges, perLoop, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(perLoop[0], 2);
  EXPECT_EQ(perLoop[1], 1);
  // A wrong count of 3 is refused, and loops is set to the real 2.
  loops = 3;
  SgmDbGetNumLoopsFace(holed, 1, &loops, &edges, perLoop, &status);
  EXPECT_EQ(status, 1000025);
  EXPECT_EQ(loops, 2);
  int l[3], e[3], s[3];
  EXPECT_EQ(SgmDbGetGFaceEdgeIds(holed, 0, 3, l, e, s), 0);
  EXPECT_EQ(std::vector<int>(e, e + 3), (std::vector<int>{11, 12, 13}));
  EXPECT_EQ(std::vector<int>(l, l + 3), (std::vector<int>{1, 1, 2}));
  EXPECT_EQ(s[1], 1);
  EXPECT_EQ(SgmDbGetGFaceEdgeIds(holed, 0, 0, l, e, s), 0);
  // The -1 fill shows that a face with three edges is refused before the first output is touched.
  int four[4] = {-1, -1, -1, -1}, senses[4] = {};
  EXPECT_EQ(SgmDbGetFaceEdgeIds(holed, four, senses), 38000002);
  EXPECT_EQ(four[0], -1);

  // A four-sided face whose first edge is closed and 0.001 long, under the
  // geometry tolerance 0.005; without the tolerance the edges are not read.
  int p[4];
  for (int i = 0; i < 4; ++i) p[i] = makePoint(static_cast<float>(i), 0, 0);
  const int sides[4] = {0, 1, 0, 1};
  int curves[4];
  const int face = quadFace(p, sides, 1001, curves);
  // Leaving a single end point makes the first curve closed.
  setList(1, curves[0], DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {p[0]});
  int32_t* blob = nullptr;
  void* address = nullptr;
  ASSERT_EQ(mDbGetCurveReadKeyId(curves[0], &address), 0);
  RecordKey curveKey{0, 0};
  ASSERT_EQ(mDbFindCurve(curves[0], &curveKey), 0);
  ASSERT_EQ(dbAddressForWrite(blockKey(curveKey, DB_CURVE_GEOM_KEY), &blob), 0);
  blob[20] = word(0.001f);
  EXPECT_NE(SgmDbGetFaceEdgeIds(face, four, senses), 0);
  ASSERT_EQ(DbFAddPref(303, DB_PREF_REAL, 0, 0, 0.005f, nullptr), 0);
  ASSERT_EQ(SgmDbGetFaceEdgeIds(face, four, senses), 0);
  // The collapsed edge is reported as id 0 since 0.001 is below 0.005, yet it keeps its place and
  // sense.
  EXPECT_EQ(std::vector<int>(four, four + 4), (std::vector<int>{0, curves[1], curves[2], curves[3]}));
  EXPECT_EQ(std::vector<int>(senses, senses + 4), (std::vector<int>{0, 1, 0, 1}));
  int vertices[4] = {};
  EXPECT_EQ(SgmDbGetFaceVertexIds(face, vertices), 0);
  EXPECT_EQ(SgmDbGetFaceVertexIds(holed, vertices), 38000002);

  // Same corners and sides, but form 1002 is refused with the code the three-edge face got.
  const int trimmed = quadFace(p, sides, 1002);
  EXPECT_EQ(SgmDbGetFaceEdgeIds(trimmed, four, senses), 38000002);
}

TEST_F(SgmEnumTest, BodyFacesEdgesAndVertices) {
  int p[8];
  for (int i = 0; i < 8; ++i) p[i] = makePoint(static_cast<float>(i), 1, 0);
  const int zero[4] = {0, 0, 0, 0};
  const int bottom[4] = {p[0], p[1], p[2], p[3]}, top[4] = {p[4], p[5], p[6], p[7]};
  const int f0 = quadFace(bottom, zero), f1 = quadFace(top, zero);
  // A parametric solid (2001): six faces, all with orientation code 0.
  RecordKey key{0, 0};
  const int tri = makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 1, 2001, {}, &key);
  setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY,
           {f0, 1, 0, f0, 1, 0, f0, 1, 0, f0, 1, 0, f0, 1, 0, f1, 1, 0});
  int faces[6], codes[6], senses[6], status = -1;
  SgmDbGetGBdyFaceIds(tri, 6, faces, codes, senses, &status);
  EXPECT_EQ(status, 0);
  // With code 0 throughout, the sense depends on position, alternating from 1 at the first face.
  EXPECT_EQ(std::vector<int>(senses, senses + 6), (std::vector<int>{1, 0, 1, 0, 1, 0}));
  SgmDbGetGBdyFaceIds(tri, 0, faces, codes, senses, &status);
  EXPECT_EQ(status, 1001006);
  EXPECT_EQ(SgmDbGetBodyFaceIds(tri, faces, codes), 0);
  EXPECT_EQ(faces[5], f1);
  int count = 0;
  SgmDbGetNumFacesBody(tri, &count, &status);
  // Entries are counted, not distinct surfaces: f0 fills five of the six.
  EXPECT_EQ(count, 6);
  SgmDbGetNumEdgesBody(tri, &count, &status);
  EXPECT_EQ(count, 12);
  int vertices[8] = {};
  EXPECT_EQ(SgmDbGetBodyVertexIds(tri, vertices), 0);
  // The second half of the vertices starts with the first corner of f1, the last entry.
  EXPECT_EQ(vertices[4], p[4]);

  // A B-rep body of two faces, orientation codes as senses.
  const int brep = makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 2, 2002, {}, &key);
  setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {f0, 1, 3, f1, 1, 1});
  SgmDbGetGBdyFaceIds(brep, 2, faces, codes, senses, &status);
  // Here the stored codes 3 and 1 come back unchanged, without the alternation seen for form 2001.
  EXPECT_EQ(std::vector<int>(senses, senses + 2), (std::vector<int>{3, 1}));
  int edges[12], seconds[12];
  // The getters that take no array size refuse a 2002 body.
  EXPECT_EQ(SgmDbGetBodyEdgeIds(brep, edges, seconds), 38000005);
  EXPECT_EQ(SgmDbGetBodyVertexIds(brep, vertices), 38000005);
  EXPECT_EQ(SgmDbGetBodyFaceIds(brep, faces, codes), 38000005);
  // Fewer edges asked than the body holds: nothing written past them.
  std::vector<int> three(4, -7), threeSeconds(4, -7);
  // Room for three is requested from arrays of four, so the last -7 acts as a guard.
  SgmDbGetGBdyEdgeIds(brep, 3, three.data(), threeSeconds.data(), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(three[3], -7);
  // Zero edges with null arrays is valid, while zero faces was an error above.
  SgmDbGetGBdyEdgeIds(brep, 0, nullptr, nullptr, &status);
  EXPECT_EQ(status, 0);
}

}  // namespace
