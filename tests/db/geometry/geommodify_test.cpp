// Replacement of geometry records and the closing finders.
#include "db/geometry/geommodify.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomrec.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbcad.h"
#include "db/util/dbembed.h"
#include "db/util/dbheap.h"
#include "db/util/dbhooks.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

using namespace geomtest;

// Checks that writing an edited image over a stored curve, surface or solid record keeps the
// parts' upward lists, the label index and the blob associations in step. The modifying tests copy
// the stored bytes, patch a label, a list or a blob key in the copy, fetch the record for writing,
// pass both to the modify call and read the neighbours back. The closing finders are then asked
// for the surface or solid that has given edges or faces. Two further tests cover the search for
// an equal plane and the rejection of a blob with a false length.
class GeomModifyTest : public GeomSession {
 protected:
  // The stored list of a record as it stands.
  static std::vector<int32_t> listOf(int (*read)(int32_t, void**), int id, int32_t countOffset, int32_t keyOffset) {
    void* r = nullptr;
    // A failed lookup gives {-999} and an unreachable list block {-998} below, so either shows up
    // as a mismatch instead of passing for an empty list.
    if (read(id, &r) != 0) return {-999};
    int32_t count = 0;
    RecordKey key{0, 0};
    std::memcpy(&count, static_cast<char*>(r) + countOffset, 4);
    std::memcpy(&key, static_cast<char*>(r) + keyOffset, sizeof key);
    // With a count of zero or less the key is not resolved, so an empty list needs no valid block.
    if (count <= 0) return {};
    const int32_t* items = nullptr;
    if (dbAddressForRead(key, &items) != 0) return {-998};
    return std::vector<int32_t>(items, items + count);
  }
  static std::vector<int32_t> pointCurves(int p) {
    return listOf(mDbGetPointReadKeyId, p, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY);
  }
  static std::vector<int32_t> curveSurfaces(int c) {
    return listOf(mDbGetCurveReadKeyId, c, DB_CURVE_SURFACES_COUNT, DB_CURVE_SURFACES_KEY);
  }
  // A copy of the stored record of `bytes` bytes.
  static std::vector<char> image(int (*read)(int32_t, void**), int id, int32_t bytes) {
    void* r = nullptr;
    // ASSERT cannot be used in a method that returns a value, so a failed read is recorded here
    // and zero bytes are returned, which keeps the callers' patches within bounds.
    EXPECT_EQ(read(id, &r), 0);
    const char* c = static_cast<const char*>(r);
    return r ? std::vector<char>(c, c + bytes) : std::vector<char>(static_cast<std::size_t>(bytes), 0);
  }
  // A new list block in the image at (countOffset, keyOffset); count in items.
  static void newList(std::vector<char>& img, int32_t countOffset, int32_t keyOffset, const std::vector<int32_t>& words,
                      int32_t count) {
    RecordKey block{0, 0};
    // The block is sized by words, not by count: surface and solid items take three words each, so
    // {b, 1, 0, c, 1, 0} needs 24 bytes with a count of 2.
    ASSERT_EQ(dbMalloc(0, static_cast<int32_t>(words.size() * 4), &block), 0);
    int32_t* out = nullptr;
    ASSERT_EQ(dbAddressForWrite(block, &out), 0);
    std::memcpy(out, words.data(), words.size() * 4);
    std::memcpy(img.data() + countOffset, &count, 4);
    std::memcpy(img.data() + keyOffset, &block, sizeof block);
  }
  static int modifyCurve(int curve, std::vector<char>& img) {
    void* r = nullptr;
    if (int st = mDbGetCurveWriteKeyId(curve, &r)) return st;
    return dbModifyCurveRecord(r, img.data());
  }
  static int modifySurface(int surface, std::vector<char>& img) {
    void* r = nullptr;
    if (int st = mDbGetSurfaceWriteKeyId(surface, &r)) return st;
    return dbModifySurfaceRecord(r, img.data());
  }
  // The label is the second word of the record, the same place the relabelling test patches at
  // byte 4; a failed read gives -999.
  static int32_t labelOf(int (*read)(int32_t, void**), int id) {
    void* r = nullptr;
    if (read(id, &r) != 0) return -999;
    return static_cast<int32_t*>(r)[1];
  }
  // A curve whose vertices are given and listed by the points.
  int curveOn(std::vector<int32_t> vertices, int32_t label = 0) {
    const int c = makeCurve(label);
    setList(1, c, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, vertices);
    // The upward lists are extended one vertex at a time from what is stored, so earlier curves
    // stay listed and a vertex given twice would name the curve twice.
    for (int32_t p : vertices) {
      std::vector<int32_t> l = pointCurves(p);
      l.push_back(c);
      setList(0, p, DB_POINT_CURVES_COUNT, DB_POINT_CURVES_KEY, l);
    }
    return c;
  }
  int volatilePoint(float x) {
    RecordKey key{0, 0};
    const int p = makePoint(x, 0, 0, 0, &key);
    char* r = nullptr;
    EXPECT_EQ(dbAddressForWrite(key, &r), 0);
    // Byte 8 holds the point's volatile flag; with it set, the clean-up may free the point once no
    // curve uses it.
    if (r) r[8] = 1;
    return p;
  }
};

TEST_F(GeomModifyTest, CurveVerticesFollowTheImage) {
  const int p1 = makePoint(0, 0, 0), p2 = volatilePoint(1), p3 = makePoint(2, 0, 0);
  const int keep = makePoint(3, 0, 0);  // not volatile: stays when unused
  const int c = curveOn({p1, p2});
  // The second curve shares p1, so the test can see that modifying c leaves the entry of d alone.
  const int d = curveOn({keep, p1});

  std::vector<char> img = image(mDbGetCurveReadKeyId, c, DB_CURVE_RECORD_BYTES);
  newList(img, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {p1, p3}, 2);
  ASSERT_EQ(modifyCurve(c, img), 0);
  // The unused volatile vertex is deleted: the clean-up frees it.
  EXPECT_EQ(DbEmbGeomCandidateFind(0, p2), 0);
  DbEmbGeomSetCleanupNeeded();
  ASSERT_EQ(DbDeleteUnassociatedGeometry(), 0);
  RecordKey key{0, 0};
  EXPECT_EQ(mDbFindPoint(p2, &key), DB_STS_POINT_NOT_FOUND);
  // p1 held {c, d} before; the expected {d, c} shows that c is taken out and appended again even
  // though p1 remains its vertex.
  EXPECT_EQ(pointCurves(p1), (std::vector<int32_t>{d, c}));
  EXPECT_EQ(pointCurves(p3), (std::vector<int32_t>{c}));
  EXPECT_EQ(listOf(mDbGetCurveReadKeyId, c, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY),
            (std::vector<int32_t>{p1, p3}));

  // Closing the curve on p1 lists it twice there; p3 loses it, and being
  // fixed it stays; so does the unused fixed point of the other curve.
  img = image(mDbGetCurveReadKeyId, c, DB_CURVE_RECORD_BYTES);
  newList(img, DB_CURVE_POINTS_COUNT, DB_CURVE_POINTS_KEY, {p1, p1}, 2);
  ASSERT_EQ(modifyCurve(c, img), 0);
  EXPECT_EQ(pointCurves(p1), (std::vector<int32_t>{d, c, c}));
  EXPECT_TRUE(pointCurves(p3).empty());
  EXPECT_EQ(mDbFindPoint(p3, &key), 0);
}

TEST_F(GeomModifyTest, LabelChangeKeepsIndexAndLargestLabel) {
  const int c7 = makeCurve(7), c10 = makeCurve(10);
  int32_t largest = 0;
  ASSERT_EQ(mDbGetMaxCurveLabel(&largest), 0);
  ASSERT_EQ(largest, 10);
  // Patches just the label at byte 4 and leaves the list and blob keys as stored, so the
  // modification differs from the record in nothing else.
  auto relabel = [](int curve, int32_t label) {
    std::vector<char> img = image(mDbGetCurveReadKeyId, curve, DB_CURVE_RECORD_BYTES);
    std::memcpy(img.data() + 4, &label, 4);
    return modifyCurve(curve, img);
  };

  // The largest label going down: the largest is found again (7).
  ASSERT_EQ(relabel(c10, 3), 0);
  ASSERT_EQ(mDbGetMaxCurveLabel(&largest), 0);
  EXPECT_EQ(largest, 7);
  EXPECT_EQ(labelOf(mDbGetCurveReadKeyId, c10), 3);

  // Above the largest: it becomes the largest and the last label handed out.
  ASSERT_EQ(relabel(c7, 12), 0);
  // The field is read before the query below, which checks the value the modification left rather
  // than one the query might have worked out.
  EXPECT_EQ(dbRel(DB_REL_CURVE)->highestLabel, 12);
  ASSERT_EQ(mDbGetMaxCurveLabel(&largest), 0);
  EXPECT_EQ(largest, 12);
  int id = 0;
  EXPECT_EQ(DbGetCurveIdFromLabel(12, &id), 0);
  EXPECT_EQ(id, c7);
  EXPECT_EQ(DbGetCurveIdFromLabel(3, &id), 0);
  EXPECT_EQ(id, c10);
  // The old labels must stop resolving: a relabelling that added an index entry without removing
  // the former one would fail here.
  EXPECT_NE(DbGetCurveIdFromLabel(7, &id), 0);
  EXPECT_NE(DbGetCurveIdFromLabel(10, &id), 0);
  int last = 0;
  DbGetLastCurveLabel(&last);
  EXPECT_EQ(last, 12);
}

TEST_F(GeomModifyTest, SurfaceEdgesAndClosing) {
  const int a = makeCurve(1), b = makeCurve(2), c = makeCurve(3);
  const int s = makeSurface(1);
  // Four edges, curve a twice.
  std::vector<char> img = image(mDbGetSurfaceReadKeyId, s, DB_SURFACE_RECORD_BYTES);
  newList(img, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, {a, 1, 0, b, 1, 0, a, 1, 1, c, 1, 0}, 4);
  ASSERT_EQ(modifySurface(s, img), 0);
  EXPECT_EQ(curveSurfaces(a), (std::vector<int32_t>{s, s}));
  EXPECT_EQ(curveSurfaces(b), (std::vector<int32_t>{s}));
  int uses = 0, listed = 0;
  // Curve a occurs twice among the edges of s, so uses is 2, while listed comes back as 1 although
  // a's own list names s twice.
  ASSERT_EQ(dbCountSurfaceEdgeUses(s, a, &uses, &listed), 0);
  EXPECT_EQ(uses, 2);
  EXPECT_EQ(listed, 1);

  // The same edges read backwards from another start close on s.
  const int32_t given[12] = {b, 1, 0, a, 1, 0, c, 1, 0, a, 1, 0};
  void* found = nullptr;
  int isFound = 0;
  ASSERT_EQ(DbCloseSurface(4, given, 1e-3, 0, nullptr, &found, &isFound), 0);
  EXPECT_EQ(isFound, 0);  // no geometry numerics registered: no point is near
  // Stored area (blob word 26) below the tolerance.
  const int32_t* blob = nullptr;
  ASSERT_EQ(DbGetSurfaceBlob(s, &blob), 0);
  const float area = 1e-5f;
  std::memcpy(const_cast<int32_t*>(blob) + 26, &area, 4);
  // This call passes 1 as the fourth argument, where the one above passed 0, and rests on the area
  // just stored: 1e-5 against a tolerance of 1e-3.
  ASSERT_EQ(DbCloseSurface(4, given, 1e-3, 1, nullptr, &found, &isFound), 0);
  ASSERT_EQ(isFound, 1);
  // The stored cycle a b a c started at b reads b a c a. One use of a differs from the stored edge
  // in its third word, and the surface is still found.
  EXPECT_EQ(static_cast<int32_t*>(found)[0], s);
  // Out of cyclic order: no match.
  const int32_t shuffled[12] = {a, 1, 0, a, 1, 0, b, 1, 0, c, 1, 0};
  // Here a follows a, which never happens in the stored cycle a b a c, so no start or direction
  // can match.
  ASSERT_EQ(DbCloseSurface(4, shuffled, 1e-3, 1, nullptr, &found, &isFound), 0);
  EXPECT_EQ(isFound, 0);
  // The pointer still held the match of the previous call, so null here shows that a miss clears
  // it.
  EXPECT_EQ(found, nullptr);

  // Replacing the edges by (b, c): a loses s both times.
  img = image(mDbGetSurfaceReadKeyId, s, DB_SURFACE_RECORD_BYTES);
  newList(img, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, {b, 1, 0, c, 1, 0}, 2);
  ASSERT_EQ(modifySurface(s, img), 0);
  EXPECT_TRUE(curveSurfaces(a).empty());
  // c was an edge before and after the change and must name s once, not once for each
  // modification.
  EXPECT_EQ(curveSurfaces(c), (std::vector<int32_t>{s}));
}

// Distance from the target to a fixed point, as a stand-in for the surface
// numerics.
int geomModifyNearest(const int32_t*, float u, float v, const float target[3], double* distance) {
  // Takes (u, v) as the point (u, v, 0) and ignores the blob. For u = v = 0.5 and the target (0.5,
  // 0.5, 0.01) the distance is 0.01.
  const double dx = target[0] - u, dy = target[1] - v, dz = target[2];
  *distance = std::sqrt(dx * dx + dy * dy + dz * dz);
  return 0;
}

TEST_F(GeomModifyTest, ClosingByNearestPointAndNewBlob) {
  const int a = makeCurve(1), b = makeCurve(2), c = makeCurve(3);
  const int s = makeSurface(1);
  std::vector<char> img = image(mDbGetSurfaceReadKeyId, s, DB_SURFACE_RECORD_BYTES);
  newList(img, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, {a, 1, 0, b, 1, 0, c, 1, 0}, 3);
  const float centre[3] = {0.5f, 0.5f, 0.01f};  // parametric centre
  std::memcpy(img.data() + 20, centre, sizeof centre);
  // A new blob: a reference surface (form 1031) naming surface 'other'.
  const int other = makeSurface(2);
  RecordKey blob{0, 0};
  // The referenced surface's id sits at index 28, so the block needs 29 words; the rest are zeroed
  // before the form is set.
  ASSERT_EQ(dbMalloc(0, 29 * 4, &blob), 0);
  int32_t* words = nullptr;
  ASSERT_EQ(dbAddressForWrite(blob, &words), 0);
  std::memset(words, 0, 29 * 4);
  words[0] = 1031;
  words[5] = 28;
  words[28] = other;
  std::memcpy(img.data() + DB_SURFACE_GEOM_KEY, &blob, sizeof blob);
  ASSERT_EQ(modifySurface(s, img), 0);
  int32_t hostKind = 0, hostId = 0;
  // Replacing the blob must also record the reference it contains: the surface it names gets s, of
  // kind 2 (surface), as its host.
  ASSERT_EQ(mDbGetFirstEntityAssoc(2, other, &hostKind, &hostId), 0);
  EXPECT_EQ(hostKind, 2);
  EXPECT_EQ(hostId, s);

  // The hooks outlive this test, so they are saved here and put back at the end. The checks in
  // between use EXPECT, because a failed ASSERT would return early and leave the replacement
  // installed.
  const DbGeomServiceHooks saved = dbGeomServiceHooks();
  DbGeomServiceHooks hooks{};
  hooks.nearestPointDistance = geomModifyNearest;
  DbSetGeomServiceHooks(hooks);
  const int32_t given[9] = {c, 1, 0, a, 1, 0, b, 1, 0};
  void* found = nullptr;
  int isFound = 0;
  // The edges are the stored cycle a b c started at c. The two tolerances lie on either side of
  // the centre's 0.01 height above the plane z = 0: 0.02 accepts and 0.005 rejects.
  EXPECT_EQ(DbCloseSurface(3, given, 0.02, 0, nullptr, &found, &isFound), 0);
  EXPECT_EQ(isFound, 1);
  EXPECT_EQ(DbCloseSurface(3, given, 0.005, 0, nullptr, &found, &isFound), 0);
  EXPECT_EQ(isFound, 0);
  DbSetGeomServiceHooks(saved);
}

TEST_F(GeomModifyTest, SolidFacesAndClosing) {
  const int f1 = makeSurface(1), f2 = makeSurface(2);
  const int solid = makeSolid(1), other = makeSolid(2);
  std::vector<char> img = image(mDbGetSolidReadKeyId, solid, DB_SOLID_RECORD_BYTES);
  newList(img, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, {f1, 1, 0, f2, 1, 0}, 2);
  void* r = nullptr;
  ASSERT_EQ(mDbGetSolidWriteKeyId(solid, &r), 0);
  ASSERT_EQ(dbModifySolidRecord(r, img.data()), 0);
  // Makes f1 name a second solid whose face list this test does not set, so a search through f1
  // meets a candidate that must be turned down.
  ASSERT_EQ(DbAddSolidTopoRef(f1, other), 0);
  int listed = 0, uses = 0;
  ASSERT_EQ(dbCountSolidFaceUses(solid, f2, &uses, &listed), 0);
  EXPECT_EQ(uses, 1);
  EXPECT_EQ(listed, 1);
  const int32_t faces[6] = {f2, 1, 0, f1, 1, 0};
  void* found = nullptr;
  int isFound = 0;
  ASSERT_EQ(DbCloseSolid(2, faces, &found, &isFound), 0);
  ASSERT_EQ(isFound, 1);
  EXPECT_EQ(static_cast<int32_t*>(found)[0], solid);
  // Skipping three words drops the item of f2 and leaves f1 as the one face searched for.
  ASSERT_EQ(DbCloseSolid(1, faces + 3, &found, &isFound), 0);
  EXPECT_EQ(isFound, 0);  // both solids on f1 have other face counts
}

TEST_F(GeomModifyTest, EqualPlaneTolerances) {
  auto plane = [](const float words[6]) {
    RecordKey key{0, 0};
    const int id = makeGeom(DB_REL_PLANES, DB_PLANE_GEOM_KEY, 0, 0, {}, &key);
    float* blob = nullptr;
    // The six floats go into words 3 to 8 of the plane's own blob, the same words the searched
    // image fills below.
    EXPECT_EQ(dbAddressForWrite(blockKey(key, DB_PLANE_GEOM_KEY), &blob), 0);
    if (blob) std::memcpy(blob + 3, words, 6 * sizeof(float));
    return id;
  };
  const float stored[6] = {1, 2, 3, 0, 0, 1};
  const int p = plane(stored);
  struct Case {
    float words[6];
    double tol;
    int found;
  };
  // As floats, 1.000001 is about 9.5e-7 above 1, just within 1e-6, while 1.000003 is about 3e-6
  // above and fails. The shift of 0.01 in the first word passes at 0.02 and fails at 0.001.
  const Case cases[] = {
      {{1, 2, 3, 0, 0, 1.000001f}, 1e-6, 1},
      {{1, 2, 3, 0, 0, 1.000003f}, 1e-6, 0},
      {{1.01f, 2, 3, 0, 0, 1}, 0.02, 1},
      {{1.01f, 2, 3, 0, 0, 1}, 0.001, 0},
  };
  for (const Case& c : cases) {
    RecordKey key{0, 0};
    makeGeom(DB_REL_VECTORS, DB_VECTOR_GEOM_KEY, 0, 0, {}, &key);  // keeps the two relations apart
    std::vector<char> img(DB_PLANE_RECORD_BYTES, 0);
    RecordKey block{0, 0};
    ASSERT_EQ(dbMalloc(0, 40, &block), 0);
    float* blob = nullptr;
    ASSERT_EQ(dbAddressForWrite(block, &blob), 0);
    std::memcpy(blob + 3, c.words, sizeof c.words);
    std::memcpy(img.data() + DB_PLANE_GEOM_KEY, &block, sizeof block);
    // Starts at a value that neither outcome uses, so a finder that returned 0 without setting the
    // flag would be noticed.
    int isFound = -1;
    void* found = nullptr;
    ASSERT_EQ(DbFindEqualPlane(img.data(), c.tol, &isFound, &found), 0);
    EXPECT_EQ(isFound, c.found) << c.words[0] << " " << c.words[5];
    if (c.found) {
      EXPECT_EQ(static_cast<int32_t*>(found)[0], p);
    }
    ASSERT_EQ(DbFindEqualVector(img.data(), c.tol, &isFound, &found), 0);
    EXPECT_EQ(isFound, 0);  // the vectors have zero blobs
    // The image is only searched for and not stored, so its block still belongs to the test and is
    // released in each round.
    ASSERT_EQ(dbFree(0, block), 0);
  }
}

// A new blob whose length word runs past its block is damage at the blob step, named with its address;
// the same blob with its length intact replaces the curve's.
TEST_F(GeomModifyTest, ANewBlobLongerThanItsBlockIsDamage) {
  for (int seed : {1, 2, 3, 4, 5}) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    for (int intact = 0; intact < 2; ++intact) {
      const int c = makeCurve();
      const int32_t* stored = nullptr;
      ASSERT_EQ(DbGetCurveBlob(c, &stored), 0);
      // Word 1 of a blob is its length in words, which sizes this copy and is the word falsified
      // below.
      const std::vector<int32_t> words(stored, stored + stored[1]);
      RecordKey fresh{0, 0};
      ASSERT_EQ(dbMalloc(0, static_cast<int32_t>(words.size() * 4), &fresh), 0);
      int32_t* out = nullptr;
      ASSERT_EQ(dbAddressForWrite(fresh, &out), 0);
      std::copy(words.begin(), words.end(), out);
      char* block = nullptr;
      int32_t bytes = 0;
      ASSERT_EQ(dbBlockSpan(fresh, 8, 0, &block, &bytes), 0);
      // Draws either a length past the block or a negative one. A block of 120 bytes holds 30
      // words, so the long case gives 31 to 4030 and the other -1 to -4000.
      const int32_t length =
          rng() % 2u ? bytes / 4 + 1 + static_cast<int32_t>(rng() % 4000u) : -1 - static_cast<int32_t>(rng() % 4000u);
      if (!intact) out[1] = length;
      std::vector<char> img = image(mDbGetCurveReadKeyId, c, DB_CURVE_RECORD_BYTES);
      std::memcpy(img.data() + DB_CURVE_GEOM_KEY, &fresh, sizeof fresh);
      // Both streams are captured because the message may go to either. They are released before
      // any further check, since a stream can have just one capture at a time and an early return
      // would leave it open.
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      const int st = modifyCurve(c, img);
      const std::string got = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
      if (intact) {
        EXPECT_EQ(st, 0) << got;
        const int32_t* now = nullptr;
        ASSERT_EQ(DbGetCurveBlob(c, &now), 0);
        EXPECT_EQ(std::vector<int32_t>(now, now + now[1]), words);
      } else {
        EXPECT_EQ(st, DB_STS_HEAP_DAMAGED) << "length " << length << ", seed " << seed;
        // Matches the message only up to the page of the new block's key, which ties the report to
        // the new blob rather than the stored one.
        EXPECT_NE(got.find("is damaged: record address (" + std::to_string(fresh.page) + ", "), std::string::npos)
            << got;
      }
    }
  }
}

}  // namespace
