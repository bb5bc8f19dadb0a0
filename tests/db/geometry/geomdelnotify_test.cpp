// Every geometric entity that a deletion path deletes is told of once, and
// only those: the deletions by id, by label and of a CAD model, and the
// clean-up of unassociated geometry, followed by a later clean-up.
#include <algorithm>
#include <utility>
#include <vector>

#include "db/geometry/geomdellabel.h"
#include "db/geometry/geomrec.h"
#include "tests/db/geometry/geomdeltest.h"

namespace {

using GeomDelNotice = std::pair<int, int32_t>;

std::vector<GeomDelNotice>& geomDelNotices() {
  static std::vector<GeomDelNotice> notices;
  return notices;
}

void geomDelNoticeRecord(int entityType, int32_t id) { geomDelNotices().emplace_back(entityType, id); }

class GeomDelNotifyTest : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    geomtest::GeomSession::SetUp();
    DbGeometryRegisterHooks();
    geomDelNotices().clear();
    DbGeometrySetDeletedListener(geomDelNoticeRecord);
  }
  void TearDown() override {
    DbGeometrySetDeletedListener(nullptr);
    geomDelNotices().clear();
    geomtest::GeomSession::TearDown();
  }
};

// Unlabelled points p0, p1; curve c1 (label base + 21) from p0 to p1 and
// unlabelled curve c2 back; surface s bounded by c1 and c2, labelled
// base + 31 or unlabelled, in CAD model `model` with c2.
struct GeomDelNotifyModel {
  int32_t p0, p1, c1, c2, surface, model;
};

GeomDelNotifyModel geomDelNotifyModel(int32_t base, bool surfaceLabelled) {
  GeomDelNotifyModel m{};
  m.p0 = geomtest::makePoint(0, 0, static_cast<float>(base), -1);
  m.p1 = geomtest::makePoint(1, 0, static_cast<float>(base), -1);
  m.c1 = geomtest::makeCurve(base + 21);
  m.c2 = geomtest::makeCurve(-1);
  geomtest::setList(1, m.c1, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {m.p0, m.p1});
  geomtest::setList(1, m.c2, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {m.p1, m.p0});
  geomtest::setList(0, m.p0, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, {m.c1, m.c2});
  geomtest::setList(0, m.p1, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, {m.c1, m.c2});
  RecordKey key{0, 0};
  m.surface = geomtest::makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, surfaceLabelled ? base + 31 : -1, 0, {}, &key);
  geomtest::setItems(key, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, {m.c1, 1, 0, m.c2, 1, 0});
  geomtest::setList(1, m.c1, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {m.surface});
  geomtest::setList(1, m.c2, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, {m.surface});
  m.model = geomtest::makeCadModel("notify");
  const int32_t tag = geomtest::makeTag(m.model, base);
  EXPECT_EQ(mDbAddEntityModelTag(3, m.surface, tag), 0);
  EXPECT_EQ(mDbAddEntityModelTag(2, m.c2, tag), 0);
  return m;
}

TEST_F(GeomDelNotifyTest, EachDeletedEntityIsToldOfOnce) {
  struct Case {
    const char* name;
    bool surfaceLabelled;
    int (*remove)(const GeomDelNotifyModel&, int32_t base);
    bool curveGoes;  // c2 goes with the surface
  };
  const Case cases[] = {
      {"with associations", true,
       [](const GeomDelNotifyModel& m, int32_t) { return DbDeleteSurfaceAndAssoc(m.surface); }, true},
      {"by label", true, [](const GeomDelNotifyModel&, int32_t base) { return DbDeleteSurfaceByLabel(base + 31); },
       true},
      {"CAD model", true, [](const GeomDelNotifyModel& m, int32_t) { return DbDeleteCadModelById(m.model); }, true},
      {"clean-up", false,
       [](const GeomDelNotifyModel& m, int32_t) {
         if (int st = DbEmbGeomAssocAdd(2, m.surface)) return st;
         DbEmbGeomSetCleanupNeeded();
         return DbDeleteUnassociatedGeometry();
       },
       true},
  };
  int32_t base = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base += 100;
    const GeomDelNotifyModel m = geomDelNotifyModel(base, c.surfaceLabelled);
    geomDelNotices().clear();
    ASSERT_EQ(c.remove(m, base), 0);
    // A later clean-up tells of nothing more.
    DbEmbGeomSetCleanupNeeded();
    ASSERT_EQ(DbDeleteUnassociatedGeometry(), 0);
    std::vector<GeomDelNotice> want = {{3, m.surface}};
    if (c.curveGoes) want.emplace_back(2, m.c2);
    std::vector<GeomDelNotice> got = geomDelNotices();
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    EXPECT_FALSE(geomtest::geomDelExists(2, m.surface));
    EXPECT_EQ(geomtest::geomDelExists(1, m.c2), !c.curveGoes);
    for (int32_t kept : {m.p0, m.p1}) EXPECT_TRUE(geomtest::geomDelExists(0, kept));
    EXPECT_TRUE(geomtest::geomDelExists(1, m.c1));
  }
}

}  // namespace
