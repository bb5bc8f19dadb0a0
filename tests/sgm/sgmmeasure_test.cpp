// Lengths of curves, areas of surfaces and volumes of solids against closed
// forms, from blobs and from stored geometry by id: caches, the three volume
// routes and the failure reports.
#include "sgm/sgmmeasure.h"

#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "db/util/dbgeom.h"
#include "db/util/dbheap.h"
#include "db/util/dbrel.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmps.h"
#include "geom/eval/evalrefhooks.h"
#include "geom/eval/geopsderiv.h"
#include "geom/eval/geosolid.h"
#include "sgm/sgmsurface.h"
#include "solidtools/pstools/pskernel.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmcurvetestutil.h"
#include "tests/sgm/sgmtestblobs.h"
#include "tests/sgm/toolkit/tkstatusline.h"

namespace {

const double kMeasurePi = std::acos(-1.0);
// The value is the 1-based position of the first data word, so a header of this length has words 0
// to 27 and its last word is the volume.
constexpr int kMeasureStoredHeader = 29;

// A solid of the form over the unit cube, with the placement when given.
// The stored header of 29 words holds the volume word 27 (unknown).
std::vector<int32_t> measureSolid(int32_t form, const std::vector<int32_t>& data, const float* placement = nullptr,
                                  int header = SGM_SOLID_HEADER_LENGTH) {
  // One word fewer than the header value is allocated because word 5 counts from 1. With 29, the
  // zeroed words are 0 to 27, the data starts at index 28 and word 5 holds 29.
  std::vector<int32_t> b(static_cast<std::size_t>(header) - 1, 0);
  b[0] = form;
  b[5] = header;
  if (header > 27) b[27] = sgmtest::word(-1.0f);
  const float unit[6] = {0, 1, 0, 1, 0, 1};
  // Words 18 to 23 take the bounds as a low and high pair for each axis.
  for (int i = 0; i < 6; ++i) b[18 + i] = sgmtest::word(unit[i]);
  if (placement) {
    // Word 3 marks the placement as present. The twelve floats are three rows of four, with the
    // translation as the last entry of each row, so words 9, 13 and 17 move the solid.
    b[3] = 1;
    for (int i = 0; i < 12; ++i) b[6 + i] = sgmtest::word(placement[i]);
  }
  b.insert(b.end(), data.begin(), data.end());
  // The total length can only be set once the data has been appended, since it counts header and
  // data together.
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

// Translation sweep of the unit square along a line of height h, end scale k.
std::vector<int32_t> measureSweep(float h, float k, int header = SGM_SOLID_HEADER_LENGTH) {
  // The path runs from the origin along z, perpendicular to the square, so with k = 1 the volume
  // is simply h times the unit area.
  const float a[3] = {0, 0, 0}, b[3] = {0, 0, h};
  const std::vector<int32_t> path = sgmtest::lineBlob(a, b);
  const std::vector<int32_t> square = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  // The data is five leading words, the last of them the end scale k, then the whole blob of the
  // square and after it the whole blob of the path. The order matters, as nothing in the leading
  // words says where either blob begins.
  std::vector<int32_t> data = {1, sgmtest::word(0), sgmtest::word(0), sgmtest::word(0), sgmtest::word(k)};
  data.insert(data.end(), square.begin(), square.end());
  data.insert(data.end(), path.begin(), path.end());
  return measureSolid(SGM_SOLID_FORM_SWEEP, data, nullptr, header);
}

TEST(SgmMeasure, CurveLengths) {
  using sgmcurvetest::curveBlob;
  // An arc's data is centre, radius, start angle and end angle. The quarter arc runs from pi/2 to
  // pi with radius 3, which gives 3 * pi/2 = 1.5 pi.
  const float half = static_cast<float>(kMeasurePi / 2);
  struct Case {
    const char* what;
    std::vector<int32_t> blob;
    double length;
  };
  std::vector<int32_t> cached = curveBlob(SGM_CURVE_FORM_LINE, {0, 0, 0, 3, 4, 0});
  // Word 20 holds the known length. It is set to 7.5 although the end points are 5 apart, so the
  // result shows whether the stored value wins over the geometry.
  cached[20] = sgmcurvetest::realWord(7.5f);
  const Case cases[] = {
      {"half circle of radius 2", curveBlob(SGM_CURVE_FORM_ARC, {0, 0, 0, 2, 0, static_cast<float>(kMeasurePi)}),
       2 * kMeasurePi},
      {"quarter arc of radius 3", curveBlob(SGM_CURVE_FORM_ARC, {1, 2, 0, 3, half, 2 * half}), 1.5 * kMeasurePi},
      {"line", curveBlob(SGM_CURVE_FORM_LINE, {0, 0, 0, 3, 4, 0}), 5.0},
      {"known length", cached, 7.5},
  };
  for (const Case& c : cases) EXPECT_NEAR(SgmBlobCurveLength(c.blob.data()), c.length, 1e-5) << c.what;
}

TEST(SgmMeasure, SolidVolumes) {
  // The block scaled twice along x by its placement.
  const float stretch[12] = {2, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
  struct Case {
    const char* what;
    std::vector<int32_t> blob;
    double volume;
  };
  const std::vector<int32_t> block = {sgmtest::word(2), sgmtest::word(3), sgmtest::word(4)};
  // The placement's linear part has determinant 2, so the block's 2 * 3 * 4 = 24 becomes 48, and
  // its translation (1, 2, 3) has no effect. For the frustum the section's side grows from 1 to 2,
  // the integral of (1 + w)^2 is 7/3, and 5 * 7/3 = 35/3.
  const Case cases[] = {
      {"block 2 x 3 x 4", measureSolid(SGM_SOLID_FORM_BLOCK, block), 24.0},
      {"placed block", measureSolid(SGM_SOLID_FORM_BLOCK, block, stretch), 48.0},
      {"prism of height 5", measureSweep(5, 1), 5.0},
      // 5 times the integral of (1 + w)^2 over [0, 1].
      {"frustum of end scale 2", measureSweep(5, 2), 35.0 / 3.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(SgmBlobSolidVolume(c.blob.data()), c.volume, 1e-6 * c.volume) << c.what;
  std::vector<int32_t> bad = measureSolid(SGM_SOLID_FORM_BLOCK, block);
  // A form that cannot be integrated is reported through the return value itself, as this call has
  // no separate status: -1 cannot be confused with the positive volumes above.
  bad[0] = 2999;
  EXPECT_EQ(SgmBlobSolidVolume(bad.data()), -1.0);
}

// A plane o + S a + T b over the unit square (placement in words 6-17).
std::vector<int32_t> measurePlane(const float o[3], const float a[3], const float b[3]) {
  std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  blob[3] = 1;
  // The normal is a x b and is not scaled to unit length: a = (3, 0, 0) and b = (0, 2, 0) give (0,
  // 0, 6). Swapping a and b turns the face over, which the box faces below rely on.
  const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  for (int r = 0; r < 3; ++r) {
    // Each row r of the placement takes four words from 6 + 4r, so a, b, the normal and o become
    // its columns. A point (S, T) of the unit square then lands on o + S a + T b, and the area is
    // the length of a x b.
    blob[6 + 4 * r] = sgmtest::word(a[r]), blob[7 + 4 * r] = sgmtest::word(b[r]);
    blob[8 + 4 * r] = sgmtest::word(n[r]), blob[9 + 4 * r] = sgmtest::word(o[r]);
  }
  return blob;
}

// Reads one word of a stored blob as a float, going from id to record, from the key inside the
// record to the blob, and then to the word. geomKey is a byte offset into the record, while word
// counts 32-bit words. Every failed step returns -999, which none of the tests expects, so a
// failed read cannot pass for a cached value. A relation other than curve or surface is looked up
// as a solid.
float measureStoredWord(int relation, int32_t geomKey, int32_t id, int word) {
  void* record = nullptr;
  if (dbRelMethods(relation) == nullptr) return -999.0f;
  const int read = relation == DB_REL_CURVE     ? mDbGetCurveReadKeyId(id, &record)
                   : relation == DB_REL_SURFACE ? mDbGetSurfaceReadKeyId(id, &record)
                                                : mDbGetSolidReadKeyId(id, &record);
  if (read != 0) return -999.0f;
  RecordKey key;
  std::memcpy(&key, static_cast<const char*>(record) + geomKey, sizeof key);
  const int32_t* blob = nullptr;
  if (dbAddressForRead(key, &blob) != 0) return -999.0f;
  float value = 0.0f;
  std::memcpy(&value, blob + word, sizeof value);
  return value;
}

// Overwrites one word of a stored blob behind the back of the measuring calls. The value is the
// raw word, so a float must first go through sgmtest::word. The function returns void because the
// fatal assertions need it, and a failure in them leaves only this helper, not the calling test.
// Relations other than surface are looked up as solids.
void measureSetStoredWord(int32_t id, int relation, int32_t geomKey, int word, int32_t value) {
  RecordKey record{0, 0};
  const int found = relation == DB_REL_SURFACE ? mDbFindSurface(id, &record) : mDbFindSolid(id, &record);
  ASSERT_EQ(found, 0);
  int32_t* blob = nullptr;
  ASSERT_EQ(dbAddressForWrite(geomtest::blockKey(record, geomKey), &blob), 0);
  blob[word] = value;
}

// A face-bounded solid (form 2002) whose face list names the surfaces.
int32_t measureFaceSolid(const std::vector<int32_t>& surfaces) {
  // Builds the solid in two steps: the geometry first, then a separately allocated face list that
  // the record points to. Any failed step gives id 0, which the tests check for before they
  // measure.
  RecordKey key{0, 0};
  std::vector<int32_t> body(1, 0);
  const int32_t solid = geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 0, 2002, body, &key);
  if (solid == 0) return 0;
  int32_t* blob = nullptr;
  if (dbAddressForWrite(geomtest::blockKey(key, DB_SOLID_GEOM_KEY), &blob) != 0) return 0;
  // The header is patched in the stored blob itself: the length must cover word 27, and -1 there
  // marks the volume as not yet known.
  blob[1] = 29;
  blob[27] = sgmtest::word(-1.0f);
  // A solid without faces gets no list, and its count and key stay as makeGeom left them.
  if (surfaces.empty()) return solid;
  std::vector<int32_t> entries;
  // Each face takes three words with the surface id first, so a box of six faces needs 18 words,
  // or 72 bytes.
  for (int32_t s : surfaces) entries.insert(entries.end(), {s, 1, 0});
  RecordKey list{0, 0};
  if (dbMalloc(0, static_cast<int32_t>(entries.size() * 4), &list) != 0) return 0;
  int32_t* out = nullptr;
  if (dbAddressForWrite(list, &out) != 0) return 0;
  std::memcpy(out, entries.data(), entries.size() * 4);
  // The record is linked to the list only after the list has been filled. The key is written as
  // two words, the page and then, four bytes on, the offset.
  geomtest::setWord(key, DB_SOLID_SURFACES_COUNT, static_cast<int32_t>(surfaces.size()));
  geomtest::setWord(key, DB_SOLID_SURFACES_KEY, list.page);
  geomtest::setWord(key, DB_SOLID_SURFACES_KEY + 4, list.offset);
  return solid;
}

// The six outward faces of the box [0, a] x [0, b] x [0, c], stored.
std::vector<int32_t> measureBoxFaces(float a, float b, float c) {
  const float o0[3] = {0, 0, 0}, ox[3] = {a, 0, 0}, oy[3] = {0, b, 0}, oz[3] = {0, 0, c};
  const float X[3] = {a, 0, 0}, Y[3] = {0, b, 0}, Z[3] = {0, 0, c};
  // Each row is an origin and two edges whose cross product points out of the box: for the bottom
  // face Y x X points to -z, for the top one X x Y points to +z. The order of the edges sets the
  // sign of a face's share of the volume, so swapping them in one row spoils the sum.
  const float* faces[6][3] = {{o0, Y, X}, {oz, X, Y}, {o0, Z, Y}, {ox, Y, Z}, {o0, X, Z}, {oy, Z, X}};
  std::vector<int32_t> ids;
  for (const auto& f : faces)
    ids.push_back(geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, measurePlane(f[0], f[1], f[2])));
  return ids;
}

// Adds nothing to the base fixture. The separate name sets the tests on stored geometry apart from
// those above, which measure plain blobs and need no session.
class SgmMeasureStored : public geomtest::GeomSession {};

TEST_F(SgmMeasureStored, MeasuresOfStoredGeometryById) {
  std::vector<int32_t> arcBlob =
      sgmcurvetest::curveBlob(SGM_CURVE_FORM_ARC, {0, 0, 0, 2, 0, static_cast<float>(kMeasurePi)});
  // This copy is stored before word 20 is set, so its length is still unknown. The same blob is
  // then given its length of 2 pi and stored a second time.
  const int32_t unknown = sgmcurvetest::storeGeomBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, arcBlob);
  arcBlob[20] = sgmcurvetest::realWord(static_cast<float>(2 * kMeasurePi));
  const int32_t arc = sgmcurvetest::storeGeomBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, arcBlob);
  // The longer header makes word 27 part of the header, where the volume is kept. With the default
  // header the test solids get no volume word.
  const std::vector<int32_t> sweep = measureSweep(5, 2, kMeasureStoredHeader);
  const int32_t solid = geomtest::storeBlob(DB_REL_SOLID, DB_SOLID_GEOM_KEY, sweep);
  ASSERT_NE(arc, 0);
  ASSERT_NE(unknown, 0);
  ASSERT_NE(solid, 0);
  // The length is the cached word as stored: never computed here.
  float length = 0, volume = -1;
  ASSERT_EQ(SgmGetCurveLength(arc, &length), 0);
  EXPECT_NEAR(length, 2 * kMeasurePi, 1e-5);
  ASSERT_EQ(SgmGetCurveLength(unknown, &length), 0);
  // An unknown length is not an error: the status is 0 and the stored -1 comes back as it is.
  EXPECT_EQ(length, -1.0f);
  ASSERT_EQ(SgmGetSolidVolume(solid, &volume), 0);
  EXPECT_NEAR(volume, 35.0 / 3.0, 1e-5);
  // Missing geometry: the lookup's status, the outputs untouched.
  length = volume = 9;
  EXPECT_EQ(SgmGetCurveLength(4711, &length), DB_STS_CURVE_NOT_FOUND);
  EXPECT_EQ(length, 9.0f);
  EXPECT_EQ(SgmGetSolidVolume(4711, &volume), DB_STS_SOLID_NOT_FOUND);
  EXPECT_EQ(volume, 9.0f);
}

TEST_F(SgmMeasureStored, SurfaceAreaIsComputedOnceAndKeptInTheStoredBlob) {
  // The areas are the lengths of the cross products: (3, 0, 0) x (0, 2, 0) has length 6, and (1,
  // 1, 0) x (0, 0, 2) = (2, -2, 0) has length 2 * sqrt(2). The origin o does not affect them.
  const float o[3] = {1, 2, 3}, a[3] = {3, 0, 0}, b[3] = {0, 2, 0}, c[3] = {1, 1, 0}, d[3] = {0, 0, 2};
  struct Case {
    const char* what;
    std::vector<int32_t> blob;
    double area;
  } cases[] = {
      {"3 x 2 rectangle", measurePlane(o, a, b), 6.0},
      {"slanted 1.41 x 2 rectangle", measurePlane(o, c, d), 2.0 * std::sqrt(2.0)},
  };
  for (const Case& k : cases) {
    const int32_t id = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, k.blob);
    ASSERT_NE(id, 0);
    float area = 0;
    ASSERT_EQ(SgmGetSurfaceArea(id, &area), 0) << k.what;
    EXPECT_NEAR(area, k.area, 1e-5 * k.area) << k.what;
    // The comparison is exact because the caller and the cache must receive the same float.
    EXPECT_EQ(measureStoredWord(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, id, 26), area) << k.what;
    // The second request answers from the cache: spoiling the geometry
    // changes nothing.
    measureSetStoredWord(id, DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 6, sgmtest::word(0.0f));
    float again = 0;
    ASSERT_EQ(SgmGetSurfaceArea(id, &again), 0);
    EXPECT_EQ(again, area) << k.what;
  }
  float area = 5;
  EXPECT_EQ(SgmGetSurfaceArea(4711, &area), DB_STS_SURFACE_NOT_FOUND);
  // Unlike the length and the volume, which stay untouched when the id is not found, the area is
  // set to -1.
  EXPECT_EQ(area, -1.0f);
}

TEST_F(SgmMeasureStored, SolidVolumeRoutesAndCache) {
  const std::vector<int32_t> box = measureBoxFaces(2, 3, 4);
  for (int32_t f : box) ASSERT_NE(f, 0);
  const int32_t faceBounded = measureFaceSolid(box);
  const int32_t noFaces = measureFaceSolid({});
  std::vector<int32_t> sweep = measureSweep(5, 2, kMeasureStoredHeader);
  // A NaN in the volume word counts as unknown.
  sweep[27] = sgmtest::word(std::nanf(""));
  const int32_t integrated = geomtest::storeBlob(DB_REL_SOLID, DB_SOLID_GEOM_KEY, sweep);
  // 2.5 differs from the 35/3 that the geometry would give, so only an answer from the cache can
  // match it.
  sweep[27] = sgmtest::word(2.5f);
  const int32_t known = geomtest::storeBlob(DB_REL_SOLID, DB_SOLID_GEOM_KEY, sweep);
  struct Case {
    const char* what;
    int32_t id;
    double volume;
  } cases[] = {
      {"box of faces 2 x 3 x 4", faceBounded, 24.0},
      {"no boundary faces", noFaces, 0.0},
      {"frustum integrated from its blob", integrated, 35.0 / 3.0},
      {"known volume", known, 2.5},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.id, 0) << c.what;
    float volume = -1;
    ASSERT_EQ(SgmGetSolidVolume(c.id, &volume), 0) << c.what;
    // The added 1 keeps the tolerance above zero for the solid without faces, whose volume is 0.
    EXPECT_NEAR(volume, c.volume, 1e-5 * (1 + c.volume)) << c.what;
    EXPECT_EQ(measureStoredWord(DB_REL_SOLID, DB_SOLID_GEOM_KEY, c.id, 27), volume) << c.what;
  }
  // The cached volume is answered without integrating the faces again.
  measureSetStoredWord(box[0], DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 6, sgmtest::word(9.0f));
  float volume = 0;
  ASSERT_EQ(SgmGetSolidVolume(faceBounded, &volume), 0);
  EXPECT_NEAR(volume, 24.0f, 1e-4);
}

TEST_F(SgmMeasureStored, FailingStepsAreReportedAndNothingIsCached) {
  // A face the boundary integration cannot take, and a face id that is gone.
  const std::vector<int32_t> box = measureBoxFaces(1, 1, 1);
  // The six good faces come first and the bad one is appended, so the solid would have a proper
  // volume but for that one face. The same holds for the list with the id that is gone.
  std::vector<int32_t> withCad = box;
  withCad.push_back(
      geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, sgmtest::surfaceBlob(SGM_SURFACE_FORM_CAD_FACE)));
  const int32_t cadFaces = measureFaceSolid(withCad);
  std::vector<int32_t> withGone = box;
  withGone.push_back(4711);
  const int32_t goneFace = measureFaceSolid(withGone);
  std::vector<int32_t> bad = measureSweep(5, 2, kMeasureStoredHeader);
  bad[0] = 2999;  // a form without evaluator
  const int32_t badBlob = geomtest::storeBlob(DB_REL_SOLID, DB_SOLID_GEOM_KEY, bad);
  struct Case {
    const char* what;
    int32_t id;
    int status;
    // The line is compared as a whole, including the number after the function name, so a change
    // of that number in the measuring code has to be repeated here. An empty string means that the
    // status is returned without a report, as for the blob that cannot be integrated.
    const char* line;  // the report expected, or none
  } cases[] = {
      {"unknown solid", 4711, DB_STS_SOLID_NOT_FOUND, "sgm/toolkit/SgmGetSolidVolume 46: status = 13000098\n"},
      {"face that cannot be integrated", cadFaces, SGM_STS_VOLUME_FACE_FAILED,
       "sgm/toolkit/SgmGetSolidVolume 149: status = 38000052\n"},
      {"face id not found", goneFace, DB_STS_SURFACE_NOT_FOUND,
       "sgm/toolkit/SgmGetSolidVolume 105: status = 13000122\n"},
      {"blob that cannot be integrated", badBlob, SGM_STS_SOLID_NOT_EVALUATED, ""},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.id, 0) << c.what;
    float volume = -7;
    // The scope is opened anew for each case, before the call, so that the text taken afterwards
    // belongs to that case alone.
    tktest::StatusLineScope scope;
    EXPECT_EQ(SgmGetSolidVolume(c.id, &volume), c.status) << c.what;
    EXPECT_EQ(scope.take(), c.line) << c.what;
    // The unknown solid has no stored blob whose volume word could be read.
    if (c.id != 4711) {
      EXPECT_EQ(measureStoredWord(DB_REL_SOLID, DB_SOLID_GEOM_KEY, c.id, 27), -1.0f) << c.what;
    }
  }
  {
    // The braces end this scope before standard output is captured below, where the call is
    // expected to print nothing.
    tktest::StatusLineScope scope;
    float value = 0;
    EXPECT_EQ(SgmGetCurveLength(4711, &value), DB_STS_CURVE_NOT_FOUND);
    EXPECT_EQ(SgmGetSurfaceArea(4711, &value), DB_STS_SURFACE_NOT_FOUND);
    EXPECT_EQ(scope.take(),
              "sgm/toolkit/SgmGetCurveLength 40: status = 13000097\n"
              "sgm/toolkit/SgmGetSurfaceArea 41: status = 13000122\n");
  }
  // Another edition prints nothing and still returns the status.
  testing::internal::CaptureStdout();
  float value = 0;
  EXPECT_EQ(SgmGetCurveLength(4711, &value), DB_STS_CURVE_NOT_FOUND);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A solid of the modeller's cylinder part (radius 5, height 10): its
// volume comes from the modeller, scaled by the cube of the placement's
// scale, and is kept in the stored blob; its density is made positive.
class SgmMeasureModellerSolid : public geomtest::GeomSession {
 protected:
  // The order counts: the session comes first, then the modeller, and the current hooks are saved
  // before PsRegisterEvalHooks puts others in their place. The part is received last, once the
  // modeller is running.
  void SetUp() override {
    GeomSession::SetUp();
    ASSERT_EQ(SgmPsStartModeller(), 0);
    // The modeller tools' hooks are the process's: given back at the end.
    savedDeriv_ = SgmPsGetDerivHooks();
    savedRefs_ = GeomEvalGetRefHooks();
    savedProperties_ = SgmGetSurfacePropertyHooks();
    PsRegisterEvalHooks();
    int n = 0;
    int* parts = nullptr;
    const std::string key = std::string(KRV_TEST_DATA_DIR) + "/sgm/cylinder.xmt_txt";
    ASSERT_EQ(PK_PART_receive(key.c_str(), &n, &parts), 0);
    ASSERT_EQ(n, 1);
    // The body's tag is copied out before the array is released, as the array handed back by the
    // kernel is the caller's to free.
    body_ = parts[0];
    PK_MEMORY_free(parts);
  }
  void TearDown() override {
    (void)SgmPsStopModeller();
    // The hooks are global to the process, so leaving the modeller's in place would change how
    // later tests evaluate geometry. The session is closed last, mirroring SetUp.
    SgmPsSetDerivHooks(savedDeriv_);
    GeomEvalSetRefHooks(savedRefs_);
    SgmSetSurfacePropertyHooks(savedProperties_);
    GeomSession::TearDown();
  }
  SgmPsDerivHooks savedDeriv_;
  GeomEvalRefHooks savedRefs_;
  SgmSurfacePropertyHooks savedProperties_;
  // A stored form-2002 solid of the modeller's model, placed with scale s.
  int32_t storeCadSolid(int32_t model, float s) {
    std::vector<int32_t> blob = measureSolid(2002, {0}, nullptr, kMeasureStoredHeader);
    blob[2] = 101867;
    // The indices 0, 5 and 10 are the diagonal of the three rows of four, so the placement is a
    // uniform scale without translation. With s = 2 volumes grow by 2^3 = 8.
    for (int i = 0; i < 12; ++i) blob[6 + i] = sgmtest::word(i % 5 == 0 ? s : 0.0f);
    const int32_t solid = geomtest::storeBlob(DB_REL_SOLID, DB_SOLID_GEOM_KEY, blob);
    const char* handles[1] = {"h"};
    // body_ is read at this moment, so a test that wants another kernel tag has to change it
    // before calling this function.
    const int kernelTags[1] = {body_}, kinds[1] = {0};
    int ids[1] = {solid};
    // A non-fatal check is used because a fatal one cannot stand in a function that returns a
    // value.
    EXPECT_EQ(
        SgmDbCCadModelTagEntry(model, SGM_CAD_KIND_SOLID, 1, 1, 0, handles, kernelTags, kinds, ids, nullptr, nullptr),
        0);
    return solid;
  }
  int body_ = 0;
};

TEST_F(SgmMeasureModellerSolid, VolumeOfTheModellerScaledAndKept) {
  const int32_t model = geomtest::makeCadModel("part", 101867);
  ASSERT_GT(model, 0);
  // A density attribute that is not positive.
  const int fields[1] = {SK_FIELD_DOUBLE};
  int def = 0, attrib = 0;
  ASSERT_EQ(PK_ATTDEF_create("SDL/TYSA_DENSITY", 1, fields, &def), 0);
  // The attribute is attached to the body and given -3 before the volume is asked for, since that
  // request is what should replace it: the check at the end expects 1.
  ASSERT_EQ(PK_ATTRIB_create_empty(body_, def, &attrib), 0);
  const double negative = -3.0;
  ASSERT_EQ(PK_ATTRIB_set_doubles(attrib, 0, 1, &negative), 0);
  const int32_t solid = storeCadSolid(model, 2.0f);
  // Makes sure the solid is known as a modeller's one, so that the volume below really comes by
  // that route.
  ASSERT_EQ(SgmDbIsCadEntity(SGM_CAD_KIND_SOLID, solid), 1);
  GProp_GProps props;
  BRepGProp::VolumeProperties(BRepPrimAPI_MakeCylinder(5.0, 10.0).Shape(), props);
  // With radius 5 and height 10 the cylinder holds 250 pi, about 785.4, and the scale of 2 makes
  // it 2000 pi, about 6283.2. The result is checked against both this closed form and the
  // library's figure.
  const double occt = 8.0 * props.Mass();
  float volume = 0;
  ASSERT_EQ(SgmGetSolidVolume(solid, &volume), 0);
  EXPECT_NEAR(volume, 8.0 * 250.0 * kMeasurePi, 1e-5 * occt);
  EXPECT_NEAR(volume, occt, 1e-5 * occt);
  EXPECT_EQ(measureStoredWord(DB_REL_SOLID, DB_SOLID_GEOM_KEY, solid, 27), volume);
  int n = 0;
  double* density = nullptr;
  ASSERT_EQ(PK_ATTRIB_ask_doubles(attrib, 0, &n, &density), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(density[0], 1.0);
  PK_MEMORY_free(density);
}

TEST_F(SgmMeasureModellerSolid, ModellerFailuresAreReported) {
  const int32_t model = geomtest::makeCadModel("part", 101867);
  // A kernel tag that names no body fails the mass properties.
  body_ = 999999;
  const int32_t solid = storeCadSolid(model, 1.0f);
  float volume = -7;
  tktest::StatusLineScope scope;
  EXPECT_EQ(SgmGetSolidVolume(solid, &volume), SGM_STS_PS_MASS_PROPS_FAILED);
  // The modeller tools report the kernel's own failures first; the measure's
  // status line comes last.
  const std::string said = scope.take();
  const std::string line = "sgm/toolkit/SgmGetSolidVolume 78: status = 2\n";
  // Without this check a shorter text would make the unsigned difference below wrap round, and
  // substr would throw instead of the test failing cleanly.
  ASSERT_GE(said.size(), line.size());
  EXPECT_EQ(said.substr(said.size() - line.size()), line);
  // On this failure neither the caller's variable nor the stored volume word is written.
  EXPECT_EQ(volume, -7.0f);
  EXPECT_EQ(measureStoredWord(DB_REL_SOLID, DB_SOLID_GEOM_KEY, solid, 27), -1.0f);
}

}  // namespace
