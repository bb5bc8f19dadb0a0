// Geometry consistency check: findings, statuses and repairs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/util/dbcheckgeom.h"
#include "tests/db/util/geom/geomTestUtil.h"

using namespace geomtest;

namespace {

// Builds small topologies in which chosen back references or entities are left out, and checks
// what the geometry check reports, returns and repairs. A ListSpec describes one id list of a
// record, namely where its count and key stand and how wide an entry is; makeTopo turns such lists
// into an inserted record, and point, curve, surface and solid wrap it for their relations.
// runCheck captures the printed findings, while listOf reads a list back to show whether a repair
// changed it. A typical test checks without repair, repairs, and then checks again.
struct ListSpec {
  int32_t countOffset;
  int32_t keyOffset;
  int32_t entryBytes;
  std::vector<int32_t> ids;
};

// A geometry record with the given label and topology lists, inserted
// through the relation's method protocol; returns its id.
int32_t makeTopo(int relation, int32_t label, const std::vector<ListSpec>& lists) {
  const RelationMethods* m = dbRelMethods(relation);
  RecordKey key{0, 0};
  if (m->allocate(0, &key) != 0) return 0;
  setWord(key, 4, label);
  // The counts have to be in the record before the second allocate call: the list blocks written
  // further down are obtained by nothing else here.
  for (const ListSpec& l : lists) setWord(key, l.countOffset, static_cast<int32_t>(l.ids.size()));
  const bool point = relation == DB_REL_POINT;
  if (m->allocate(point ? 6 : 28, &key) != 0) return 0;
  if (!point) {
    const int32_t geomKey = relation == DB_REL_CURVE ? DB_CURVE_GEOM_KEY : DB_SURFACE_GEOM_KEY;
    int32_t* blob = nullptr;
    if (dbAddressForWrite(blockKey(key, geomKey), &blob) != 0) return 0;
    // Word 5 is the index where the data begins. At 28, the size asked for above, the blob has a
    // header and no data behind it.
    blob[5] = 28;
  }
  for (const ListSpec& l : lists) {
    if (l.ids.empty()) continue;
    char* list = nullptr;
    if (dbAddressForWrite(blockKey(key, l.keyOffset), &list) != 0) return 0;
    // Only the first 4 bytes of an entry are set to the id. With 12-byte entries the second id
    // goes to byte 12, not to byte 4.
    for (size_t i = 0; i < l.ids.size(); ++i) std::memcpy(list + i * l.entryBytes, &l.ids[i], 4);
  }
  if (m->insert(&key) != 0) return 0;
  // The id is read only after the insert, which assigns it; 0 stands for a failure in this
  // function.
  return recordWord(key, 0);
}

// The ids in the lists are not checked here, so a point can name an edge that is created later or
// not at all.
int32_t point(int32_t label, std::vector<int32_t> edges) {
  return makeTopo(DB_REL_POINT, label, {{DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, 4, std::move(edges)}});
}
int32_t curve(int32_t label, std::vector<int32_t> vertices, std::vector<int32_t> faces) {
  return makeTopo(DB_REL_CURVE, label,
                  {{DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, 4, std::move(vertices)},
                   {DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY, 4, std::move(faces)}});
}
int32_t surface(int32_t label, std::vector<int32_t> edges, std::vector<int32_t> bodies) {
  return makeTopo(DB_REL_SURFACE, label,
                  {{DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, 12, std::move(edges)},
                   {DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, 4, std::move(bodies)}});
}
int32_t solid(int32_t label, std::vector<int32_t> faces) {
  return makeTopo(DB_REL_SOLID, label, {{DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, 12, std::move(faces)}});
}

std::vector<int32_t> listOf(int kind, int32_t id, int32_t countOffset, int32_t keyOffset) {
  static int (*const readKey[4])(int32_t, void**) = {mDbGetPointReadKeyId, mDbGetCurveReadKeyId, mDbGetSurfaceReadKeyId,
                                                     mDbGetSolidReadKeyId};
  std::vector<int32_t> out;
  void* a = nullptr;
  // A missing record gives the same empty result as an empty list, so a test that must tell them
  // apart also looks the record up.
  if (readKey[kind](id, &a) != 0) return out;
  const char* r = static_cast<const char*>(a);
  int32_t count;
  RecordKey key;
  std::memcpy(&count, r + countOffset, 4);
  std::memcpy(&key, r + keyOffset, sizeof key);
  const int32_t* list = nullptr;
  // Copies the block as consecutive 4-byte ids, which fits the lists read in these tests but not
  // the 12-byte entries of a surface's curves or a solid's surfaces.
  if (count > 0 && dbAddressForRead(key, &list) == 0) out.assign(list, list + count);
  return out;
}

int runCheck(int print, int repair, std::string* output) {
  testing::internal::CaptureStdout();
  const int status = dbcheckgeometry(print, repair);
  *output = testing::internal::GetCapturedStdout();
  return status;
}

const char* const kBanner = " \n\n------- dbcheckgeometry() --------\n";

class GeomCheck : public GeomSession {
 protected:
  // A consistent block: solid 1 - surface 1 - curve 1 - points 1 and 2.
  void buildCube() {
    ASSERT_EQ(point(1, {1}), 1);
    ASSERT_EQ(point(2, {1}), 2);
    ASSERT_EQ(curve(1, {1, 2}, {1}), 1);
    ASSERT_EQ(surface(1, {1}, {1}), 1);
    ASSERT_EQ(solid(1, {1}), 1);
  }
};

TEST_F(GeomCheck, ConsistentGeometryPrintsOnlyTheBannerAndNoErrors) {
  buildCube();
  std::string out;
  EXPECT_EQ(runCheck(1, 0, &out), 0);
  EXPECT_EQ(out, std::string(kBanner) + "Geometry Check: No errors found\n");
  // Without printing nothing is written.
  EXPECT_EQ(runCheck(0, 0, &out), 0);
  EXPECT_EQ(out, "");
}

TEST_F(GeomCheck, EdgeNotReferringBackIsReportedOrRepaired) {
  ASSERT_EQ(point(1, {1}), 1);
  ASSERT_EQ(point(2, {1}), 2);
  ASSERT_EQ(curve(1, {1, 2}, {}), 1);  // the surface is missing from the curve's faces
  ASSERT_EQ(surface(1, {1}, {}), 1);
  std::string out;
  EXPECT_EQ(runCheck(1, 0, &out), 13000036);
  EXPECT_NE(out.find("Edge 1 does not refer back to surface 1\n"), std::string::npos) << out;
  // Without the repair flag the check must leave the list as it found it.
  EXPECT_TRUE(listOf(1, 1, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY).empty());

  // With repair on, the status is 0 once the finding is mended; the missing surface 1 has been
  // added to the curve's faces.
  EXPECT_EQ(runCheck(0, 1, &out), 0);
  EXPECT_EQ(listOf(1, 1, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY), std::vector<int32_t>{1});
  EXPECT_EQ(runCheck(1, 0, &out), 0) << out;
  EXPECT_TRUE(imdbtest::freeSpaceConsistent());
}

TEST_F(GeomCheck, FindingsTable) {
  struct Case {
    const char* name;
    // The builders capture nothing, so they convert to plain function pointers.
    void (*build)();
    int status;
    const char* line;
  };
  const Case cases[] = {
      {"face not referring back to solid",
       [] {
         surface(1, {}, {});
         solid(1, {1});
       },
       13000137, "Face 1 does not refer back to solid 1\n"},
      {"vertex not referring back to curve",
       [] {
         point(1, {});
         curve(1, {1}, {});
       },
       13000033, "Vertex 1 does not refer back to curve 1\n"},
      {"missing face of a solid", [] { solid(1, {7}); }, DB_STS_SURFACE_NOT_FOUND,
       "Face (surface ID 7) does not exist for solid ID 1\n"},
      {"missing edge of a point", [] { point(1, {9}); }, DB_STS_CURVE_NOT_FOUND,
       "Edge (curve ID 9) does not exist for point ID 1\n"},
      {"hidden unused point", [] { point(-1, {}); }, 1, "Point ID 1 possibly should have been deleted.\n"},
      {"hidden unused curve", [] { curve(-4, {}, {}); }, 1, "Curve ID 1 possibly should have been deleted.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the session by hand, so that each case starts with no geometry and its ids begin at
    // 1, as the expected lines require. The last session is left to the framework's own TearDown.
    TearDown();
    SetUp();
    c.build();
    std::string out;
    EXPECT_EQ(runCheck(1, 0, &out), c.status);
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    EXPECT_EQ(out.find("No errors found"), std::string::npos);
  }
}

TEST_F(GeomCheck, RepairRemovesMissingReferencesAndDeletesUnusedHiddenEntities) {
  ASSERT_EQ(point(1, {5}), 1);        // edge 5 does not exist
  ASSERT_EQ(point(-2, {}), 2);        // hidden, unused
  ASSERT_EQ(surface(1, {}, {8}), 1);  // body 8 does not exist
  std::string out;
  // Repairs in two ways: references to missing entities are dropped from the lists, and a hidden
  // entity that nothing uses is deleted. Point 1 ends up unused as well but has a positive label,
  // so it stays.
  EXPECT_EQ(runCheck(0, 1, &out), 0);
  EXPECT_TRUE(listOf(0, 1, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY).empty());
  EXPECT_TRUE(listOf(2, 1, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY).empty());
  RecordKey key;
  EXPECT_NE(mDbFindPoint(2, &key), 0);
  EXPECT_EQ(mDbFindPoint(1, &key), 0);
  EXPECT_EQ(runCheck(1, 0, &out), 0) << out;
}

TEST_F(GeomCheck, MissingHostIsReportedWithTheAssociation) {
  ASSERT_EQ(point(1, {}), 1);
  ASSERT_EQ(curve(1, {}, {}), 1);
  ASSERT_EQ(mDbAddEntityAssoc(2, 42, 1, 1), 0);  // curve 1 embedded in surface 42, which does not exist
  std::string out;
  EXPECT_EQ(runCheck(1, 0, &out), DB_STS_SURFACE_NOT_FOUND);
  EXPECT_NE(out.find("Entity type 1, Id 1 has association type 2, id 42 that does not exist!!\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("Bad associations for curve ID 1\n"), std::string::npos);
  int status = 0;
  // Asks about what surface 42 embeds. That is curve 1, which exists, so there is no finding even
  // though the surface itself is missing.
  EXPECT_EQ(dbCheckEmbeddedExist(2, 42, 0, &status), 0);
  // Asks the other way, for the hosts of curve 1, and finds the missing surface.
  EXPECT_EQ(dbCheckHostsExist(1, 1, 0, &status), 1);
  EXPECT_EQ(status, DB_STS_SURFACE_NOT_FOUND);
}

}  // namespace

TEST_F(GeomCheck, SolidFacesAloneAreCheckedAndRepaired) {
  // A face that does not list its solid, and a curve that does not list its
  // surface: only the first is the solid check's finding.
  ASSERT_EQ(point(1, {1}), 1);
  ASSERT_EQ(point(2, {1}), 2);
  ASSERT_EQ(curve(1, {1, 2}, {}), 1);
  ASSERT_EQ(surface(1, {1}, {}), 1);
  ASSERT_EQ(solid(1, {1}), 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(DbCheckSolidFaces(1, 0), 13000137);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Face 1 does not refer back to solid 1\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Edge 1"), std::string::npos) << out;

  testing::internal::CaptureStdout();
  EXPECT_EQ(DbCheckSolidFaces(0, 1), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(listOf(2, 1, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY), std::vector<int32_t>{1});
  // The gap in the curve's list is still there: this repair touches only the link between solids
  // and their faces.
  EXPECT_TRUE(listOf(1, 1, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY).empty());
  EXPECT_EQ(DbCheckSolidFaces(0, 0), 0);
}
