// Small queries of curve and surface records.
#include "db/geometry/geomquery.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomtopo.h"
#include "sgm/sgmface.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

using namespace geomtest;

// Checks queries that read company, form, counts, next free labels, adjacent surfaces and a flag
// bit from stored curves and surfaces. The tests build their entities through the shared geometry
// helpers, some from a minimal hand-made blob, and compare the answers with the values put in.
// They also fix what callers get for an empty database, a missing id and an output array that is
// too small.
class GeomQuery : public GeomSession {};

// Word 0 carries the form and word 2 the company. The 30 words leave index 28 free for an entity
// id, which the last test fills in.
std::vector<int32_t> gqBlob(int32_t form, int32_t company) {
  std::vector<int32_t> blob(30, 0);
  blob[0] = form;
  blob[2] = company;
  blob[5] = 28;
  return blob;
}

TEST_F(GeomQuery, OriginAndFormComeFromTheStoredBlob) {
  const int curve = storeBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, gqBlob(106, 3));
  const int surface = storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, gqBlob(1006, 5));
  int company = -1, form = -1;
  ASSERT_EQ(DbGetCurveCooAndType(curve, &company, &form), 0);
  EXPECT_EQ(company, 3);
  EXPECT_EQ(form, 106);
  ASSERT_EQ(DbGetSurfaceCooAndType(surface, &company, &form), 0);
  EXPECT_EQ(company, 5);
  EXPECT_EQ(form, 1006);
  // A missing record: its status, the outputs untouched.
  company = form = -7;
  EXPECT_EQ(DbGetCurveCooAndType(999, &company, &form), DB_STS_CURVE_NOT_FOUND);
  EXPECT_EQ(DbGetSurfaceCooAndType(999, &company, &form), DB_STS_SURFACE_NOT_FOUND);
  EXPECT_EQ(company, -7);
  EXPECT_EQ(form, -7);
}

TEST_F(GeomQuery, CountsAndNextLabels) {
  int count = -1, label = -1;
  // With no curves stored, the count is 0 and numbering starts at 1.
  ASSERT_EQ(DbCountCurve(&count), 0);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(DbQueryNextCurveLabel(&label), 0);
  EXPECT_EQ(label, 1);
  makeCurve(4);
  makeCurve(11);
  makeSurface(2);
  ASSERT_EQ(DbCountCurve(&count), 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(DbCountSurface(&count), 0);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(DbQueryNextCurveLabel(&label), 0);
  // The next label is the largest plus one, 11 + 1 = 12, not the first gap; surfaces are numbered
  // separately, giving 3.
  EXPECT_EQ(label, 12);
  ASSERT_EQ(DbQueryNextSurfaceLabel(&label), 0);
  EXPECT_EQ(label, 3);
}

TEST_F(GeomQuery, SurfaceFlagBitAndSurfacesAtAPoint) {
  int p[4];
  for (int i = 0; i < 4; ++i) p[i] = makePoint(static_cast<float>(i), 0, 0);
  const int senses[4] = {0, 0, 0, 0};
  int curves[4];
  const int face = quadFace(p, senses, 1001, curves);
  // The point's curve lists name the curves; each curve names the face.
  for (int i = 0; i < 4; ++i) setList(1, curves[i], DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {face});
  setList(0, p[0], DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, {curves[0], curves[3]});
  // n is the capacity of ids on entry and the number found on return. Both curves at p[0] name the
  // same face, which is reported once.
  int ids[2] = {}, n = 2;
  ASSERT_EQ(DbGetPointSurfaceIds(p[0], &n, ids), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(ids[0], face);
  n = 0;
  EXPECT_EQ(DbGetPointSurfaceIds(p[0], &n, ids), DB_STS_TOPO_TOO_MANY);

  EXPECT_EQ(DbSurfaceFlagBit(face), 0);
  void* address = nullptr;
  ASSERT_EQ(mDbGetSurfaceWriteKeyId(face, &address), 0);
  uint16_t flags = 4;
  // The value 4 sets the third lowest bit of the flags at byte 34; the query answers 1, not 4.
  std::memcpy(static_cast<char*>(address) + 34, &flags, 2);
  EXPECT_EQ(DbSurfaceFlagBit(face), 1);
  // A missing surface also gives 0, so the result alone does not tell it from a clear bit.
  EXPECT_EQ(DbSurfaceFlagBit(999), 0);

  // The edge count of the face named after a blob's header.
  std::vector<int32_t> blob = gqBlob(1042, 0);
  blob[28] = face;
  int edges = 0;
  ASSERT_EQ(SgmBlobGetNumEdgesFace(blob.data(), &edges), 0);
  EXPECT_EQ(edges, 4);
}

}  // namespace
