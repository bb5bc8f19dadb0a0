// Writing, modifying, reversing and mirroring curves and surfaces through
// the database access functions, with the stored geometry evaluated against
// closed forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "pref/env/env_pref.h"
#include "sgm/sgmdb.h"
#include "sgm/sgmfacebody.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmmodify.h"
#include "sgm/sgmreverse.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmtopo.h"
#include "sgm/sgmwrite.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"
#include "utilities/message/message.h"

namespace sgmwritetest {

constexpr double kPi = 3.14159265358979323846;
constexpr float kTol = 0.005f;

// The answer recordForm gives to any question: in these tests 0 accepts and 1 refuses. SetUp puts
// it back to 0, so a test that wants a refusal sets it just before the write.
int gButton = 0;
std::vector<int> gCodes;
// Takes the place of the interactive forms: the writers get gButton at once instead of waiting for
// a user, and the message codes collect in gCodes for tests that check what was reported.
int recordForm(int code, int, const char*, const char*, int, const int*, int) {
  gCodes.push_back(code);
  return gButton;
}

// Blobs and records keep reals as bit patterns in integer words. Copying the bytes avoids reading
// an int32_t through a float pointer, which the language does not allow.
float realAt(const int32_t* blob, int word) {
  float f;
  std::memcpy(&f, blob + word, 4);
  return f;
}

struct Xyz {
  double x, y, z;
};

// Order 0 asks for the position alone, which arrives in the first three values. A failed
// evaluation is reported, but the test goes on.
Xyz curveAt(const int32_t* blob, double t) {
  double r[12];
  const int order = 0;
  int st = 0;
  CRVEVL_DBL(blob, &t, &order, r, &st);
  EXPECT_EQ(st, 0);
  return {r[0], r[1], r[2]};
}

// Point and normal (dP/du x dP/dv) of a surface blob.
void surfaceAt(const int32_t* blob, double u, double v, Xyz* p, Xyz* n = nullptr) {
  // Order 1 is needed for the normal, which follows the point in r[3] to r[5]. The results go out
  // through pointers because ASSERT_EQ returns from the function and so needs a void one; after a
  // failure p and n stay unset.
  double r[21];
  int st = 0;
  SrfevlDbl(blob, u, v, 1, r, &st);
  ASSERT_EQ(st, 0);
  *p = {r[0], r[1], r[2]};
  if (n) *n = {r[3], r[4], r[5]};
}

void expectNear(const Xyz& got, const Xyz& want, double tol, const char* what) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

// The coordinates are reals in words 3 to 5 of the point's block.
Xyz pointOf(int id) {
  const int32_t* block = nullptr;
  EXPECT_EQ(DbGetPointBlob(id, &block), 0);
  return {realAt(block, 3), realAt(block, 4), realAt(block, 5)};
}

// The database record around the curve, not its blob. The tests read the label from word 1, where
// -1 marks a hidden curve, and the centre from words 5 to 7.
const int32_t* curveRecord(int id) {
  void* r = nullptr;
  EXPECT_EQ(mDbGetCurveReadKeyId(id, &r), 0);
  return static_cast<const int32_t*>(r);
}

// Goes from label to id to blob. The tests fetch the blob again after a change instead of reading
// on through an earlier pointer.
const int32_t* storedCurve(int label) {
  int id = 0;
  EXPECT_EQ(DbGetCurveIdFromLabel(label, &id), 0);
  const int32_t* blob = nullptr;
  EXPECT_EQ(DbGetCurveBlob(id, &blob), 0);
  return blob;
}

// idOut hands back the id as well, since the edge queries work by id while the writers return
// labels.
const int32_t* storedSurface(int label, int* idOut = nullptr) {
  int id = 0;
  EXPECT_EQ(DbGetSurfaceIdFromLabel(label, &id), 0);
  if (idOut) *idOut = id;
  const int32_t* blob = nullptr;
  EXPECT_EQ(DbGetSurfaceBlob(id, &blob), 0);
  return blob;
}

std::vector<int32_t> line(Xyz a, Xyz b) {
  const float fa[3] = {float(a.x), float(a.y), float(a.z)}, fb[3] = {float(b.x), float(b.y), float(b.z)};
  return sgmtest::lineBlob(fa, fb);
}

// Half cylinder of radius 2 about z: angle pi u, height 3 v.
std::vector<int32_t> halfCylinder() {
  return sgmtest::surfaceBlob(SGM_SURFACE_FORM_CYLINDER, float(kPi), 3, {sgmtest::word(2.0f)});
}
// u and v are fractions of the ranges, not angle and height: u = 0.5, v = 1 gives (0, 2, 3). The
// derivatives therefore carry the ranges, and the normal has length 2 * pi * 3 = 6 pi.
Xyz halfCylinderAt(double u, double v) { return {2 * std::cos(kPi * u), 2 * std::sin(kPi * u), 3 * v}; }
// Its normal direction (dP/du x dP/dv), not normalised: 6 pi (cos, sin, 0).
Xyz halfCylinderNormal(double u) { return {6 * kPi * std::cos(kPi * u), 6 * kPi * std::sin(kPi * u), 0}; }

// The four answers that hold for all further questions, passed to the writers by pointer. The
// helpers start each write with fresh zeros, so an answer given in one write cannot settle the
// next.
struct Flags {
  int overwriteAll = 0, refuseOverwriteAll = 0, duplicateAll = 0, refuseDuplicateAll = 0;
};

// The blob is taken by value because the writer may change it, for example when a global transform
// is on. Label 0 asks for a free label, and the label in effect comes back. Without a status
// pointer the write has to succeed; with one the caller judges the result, which is how refusals
// are tested.
int writeCurve(std::vector<int32_t> blob, int label = 0, int* status = nullptr) {
  Flags f;
  int st = 0;
  SgmDbWriteCurve(blob.data(), kTol, &label, &f.overwriteAll, &f.refuseOverwriteAll, &f.duplicateAll,
                  &f.refuseDuplicateAll, &st);
  if (status)
    *status = st;
  else
    EXPECT_EQ(st, 0);
  return label;
}

// Same contract as writeCurve: a private copy of the blob, label 0 for a free label, and success
// demanded unless the caller asks for the status.
int writeSurface(std::vector<int32_t> blob, int label = 0, int* status = nullptr) {
  Flags f;
  int st = 0;
  SgmDbWriteSurface(blob.data(), kTol, &label, &f.overwriteAll, &f.refuseOverwriteAll, &f.duplicateAll,
                    &f.refuseDuplicateAll, &st);
  if (status)
    *status = st;
  else
    EXPECT_EQ(st, 0);
  return label;
}

// 1 counts curves, 2 surfaces and any other number points. The walk stops at the first nonzero
// status, so an empty relation gives 0. Hidden edge curves are counted too.
int countOf(int relation) {
  int n = 0;
  int32_t id = 0;
  int st = relation == 1 ? mDbGetFirstCurve(&id) : relation == 2 ? mDbGetFirstSurface(&id) : mDbGetFirstPoint(&id);
  while (st == 0) {
    ++n;
    st = relation == 1 ? mDbGetNextCurve(&id) : relation == 2 ? mDbGetNextSurface(&id) : mDbGetNextPoint(&id);
  }
  return n;
}

class SgmWrite : public geomtest::GeomSession {
 protected:
  // The form hook, the preference and the global transform are shared by the whole process. Each
  // is put into a known state here, so that duplicates are settled by gButton and nothing is
  // placed by a transform left on earlier.
  void SetUp() override {
    GeomSession::SetUp();
    previous_ = UiSetFormHook(recordForm);
    gCodes.clear();
    gButton = 0;
    EnvPrefDelete("create_dup_geometry");
    SgmDbExitGlobalTransform();
  }
  // A failed ASSERT can leave a test between switching the transform on and off, so it is switched
  // off here again. The earlier form hook goes back before the session closes.
  void TearDown() override {
    SgmDbExitGlobalTransform();
    UiSetFormHook(previous_);
    GeomSession::TearDown();
  }
  UiFormHook previous_ = nullptr;
};

TEST_F(SgmWrite, CurveIsStoredWithVerticesLengthAndCentre) {
  const Xyz a{1, 2, 3}, b{4, 6, 3};
  const int label = writeCurve(line(a, b));
  ASSERT_GT(label, 0);
  int id = 0;
  ASSERT_EQ(DbGetCurveIdFromLabel(label, &id), 0);
  const int32_t* blob = storedCurve(label);
  // Word 20 of a curve blob holds the length: steps of 3 in x and 4 in y give 5.
  EXPECT_NEAR(realAt(blob, 20), 5.0, 1e-5);
  for (double t : {0.0, 0.3, 1.0}) expectNear(curveAt(blob, t), {1 + 3 * t, 2 + 4 * t, 3}, 1e-6, "stored line");
  const int32_t* rec = curveRecord(id);
  // The centre is the midpoint of the ends: x = (1 + 4) / 2 = 2.5 and y = (2 + 6) / 2 = 4.
  expectNear({realAt(rec, 5), realAt(rec, 6), realAt(rec, 7)}, {2.5, 4, 3}, 1e-6, "centre");
  int start = 0, end = 0;
  ASSERT_EQ(SgmDbGetEdgeVertexIds(id, &start, &end), 0);
  expectNear(pointOf(start), a, 1e-6, "start vertex");
  expectNear(pointOf(end), b, 1e-6, "end vertex");
  int curves[2] = {0, 0}, n = 0;
  ASSERT_EQ(DbCountCurvesForVertex(start, &n), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(DbGetCurvesForVertex(start, 2, curves), 0);
  EXPECT_EQ(curves[0], id);

  // A second curve from b reuses b's vertex.
  const int next = writeCurve(line(b, {4, 6, 9}));
  int nextId = 0, nextStart = 0, nextEnd = 0;
  ASSERT_EQ(DbGetCurveIdFromLabel(next, &nextId), 0);
  ASSERT_EQ(SgmDbGetEdgeVertexIds(nextId, &nextStart, &nextEnd), 0);
  EXPECT_EQ(nextStart, end);
  // Two curves have four ends, but b is shared, which leaves three points.
  EXPECT_EQ(countOf(0), 3);
}

TEST_F(SgmWrite, EqualCurveIsKeptOrDuplicatedByThePolicy) {
  const int first = writeCurve(line({0, 0, 0}, {1, 0, 0}));
  // Refuse the duplicate: the first curve stays the only one.
  gButton = 1;
  int status = 0;
  // Label 0 goes in and the label of the kept curve comes out, so a caller can carry on with the
  // existing curve although its own was not stored.
  EXPECT_EQ(writeCurve(line({0, 0, 0}, {1, 0, 0}), 0, &status), first);
  EXPECT_EQ(status, SGM_STS_IDENTICAL);
  // The same curve running the other way is equal too.
  EXPECT_EQ(writeCurve(line({1, 0, 0}, {0, 0, 0}), 0, &status), first);
  EXPECT_EQ(status, SGM_STS_IDENTICAL);
  EXPECT_EQ(countOf(1), 1);
  // Accept: a second copy is stored.
  gButton = 0;
  const int copy = writeCurve(line({0, 0, 0}, {1, 0, 0}), 0, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(copy, first);
  EXPECT_EQ(countOf(1), 2);
}

TEST_F(SgmWrite, ShortCurvesByTheirVertices) {
  // Length 0.004 below the tolerance 0.005: degenerate unless it joins two
  // different vertices; a curve of length 1 never is.
  struct Case {
    const char* name;
    double length;
    // No points are stored in this test; the ids matter by being equal, different or absent. An
    // empty list is passed as count 0 with a null pointer.
    std::vector<int> ids;
    int degenerate;
    // The length expected both in measure and in word 20 of the blob. The check writes it into the
    // blob itself, and a degenerate curve gets 0 in place of its true 0.004.
    float stored;
  };
  const Case cases[] = {
      {"short between two vertices", 0.004, {1, 2}, 0, 0.004f},
      {"short on one vertex", 0.004, {3, 3}, 1, 0.0f},
      {"short without vertices", 0.004, {}, 1, 0.0f},
      {"long", 1.0, {1, 2}, 0, 1.0f},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> blob = line({0, 0, 0}, {c.length, 0, 0});
    float measure = -1;
    int degenerate = -1;
    ASSERT_EQ(SgmDbCheckDegenerate(2, kTol, blob.data(), nullptr, static_cast<int>(c.ids.size()),
                                   c.ids.empty() ? nullptr : c.ids.data(), nullptr, &measure, &degenerate),
              0);
    EXPECT_EQ(degenerate, c.degenerate) << c.name;
    EXPECT_NEAR(measure, c.stored, 1e-6) << c.name;
    EXPECT_NEAR(realAt(blob.data(), 20), c.stored, 1e-6) << c.name;
  }
  // Written, the short curve closes on one vertex: stored with length 0
  // and reported.
  int status = 0;
  // The ends are about 0.001 apart, under the tolerance, so the second end finds the vertex of the
  // first. That is the case of one vertex used twice from the table above, and the write still
  // returns status 0; the report arrives as a form code.
  const int label = writeCurve(line({5, 5, 5}, {5.001, 5, 5}), 0, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(realAt(storedCurve(label), 20), 0.0f);
  EXPECT_NE(std::find(gCodes.begin(), gCodes.end(), SGM_MSG_DEGENERATE_CURVE), gCodes.end());
}

TEST_F(SgmWrite, LabelConflictOverwritesOrRefuses) {
  writeCurve(line({0, 0, 0}, {1, 0, 0}), 7);
  // Refuse: nothing is written.
  gButton = 1;
  int status = 0;
  // The label is taken by a different curve, so this is a label conflict and not a duplicate, and
  // it has a status of its own.
  writeCurve(line({0, 0, 0}, {0, 2, 0}), 7, &status);
  EXPECT_EQ(status, SGM_STS_LABEL_KEPT);
  expectNear(curveAt(storedCurve(7), 1), {1, 0, 0}, 1e-6, "kept");
  // Accept: the old curve goes, the new one takes the label.
  gButton = 0;
  // The same blob as in the refused write; the changed answer alone makes it replace the curve.
  EXPECT_EQ(writeCurve(line({0, 0, 0}, {0, 2, 0}), 7, &status), 7);
  EXPECT_EQ(status, 0);
  expectNear(curveAt(storedCurve(7), 1), {0, 2, 0}, 1e-6, "replaced");
}

TEST_F(SgmWrite, GlobalTransformPlacesWhatIsWritten) {
  // A quarter turn about z and a shift of (10, 0, 0).
  const float m[12] = {0, -1, 0, 10, 1, 0, 0, 0, 0, 0, 1, 0};
  // The matrix is three rows of four with the shift in the last column, so (x, y, z) goes to (10 -
  // y, x, z). The line's ends (1, 0, 0) and (3, 0, 0) land on (10, 1, 0) and (10, 3, 0).
  SgmDbInitGlobalTransform(m);
  // Written directly and not through writeCurve, which would hide the change to the blob in its
  // own copy.
  std::vector<int32_t> blob = line({1, 0, 0}, {3, 0, 0});
  int label = 0, status = 0;
  Flags f;
  SgmDbWriteCurve(blob.data(), kTol, &label, &f.overwriteAll, &f.refuseOverwriteAll, &f.duplicateAll,
                  &f.refuseDuplicateAll, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(blob[3], 1);  // the caller's blob leaves transformed
  EXPECT_EQ(SgmDbExitGlobalTransform(), 0);
  const int32_t* stored = storedCurve(label);
  expectNear(curveAt(stored, 0), {10, 1, 0}, 1e-6, "placed start");
  expectNear(curveAt(stored, 1), {10, 3, 0}, 1e-6, "placed end");
  int id = 0, start = 0, end = 0;
  ASSERT_EQ(DbGetCurveIdFromLabel(label, &id), 0);
  ASSERT_EQ(SgmDbGetEdgeVertexIds(id, &start, &end), 0);
  expectNear(pointOf(end), {10, 3, 0}, 1e-6, "vertex on the placed curve");
  // The centre is taken before the placement.
  const int32_t* rec = curveRecord(id);
  // The midpoint of the line as given, (1 + 3) / 2 = 2 on the x axis. Taken after the placement it
  // would be (10, 2, 0).
  expectNear({realAt(rec, 5), realAt(rec, 6), realAt(rec, 7)}, {2, 0, 0}, 1e-6, "centre");
  // A point while on; nothing while off.
  float p[3] = {1, 2, 3};
  SgmDbApplyGlobalTransform(1, p);
  expectNear({p[0], p[1], p[2]}, {1, 2, 3}, 0, "off");
  SgmDbInitGlobalTransform(m);
  SgmDbApplyGlobalTransform(1, p);
  // By the same rule (1, 2, 3) goes to (10 - 2, 1, 3). The call made while the transform was off
  // had to leave the point exactly as it was, hence the tolerance 0 there.
  expectNear({p[0], p[1], p[2]}, {8, 1, 3}, 1e-6, "on");
}

TEST_F(SgmWrite, SurfaceIsStoredWithEdgesAreaAndPlanarity) {
  const int label = writeSurface(halfCylinder());
  ASSERT_GT(label, 0);
  int id = 0;
  const int32_t* blob = storedSurface(label, &id);
  EXPECT_NEAR(realAt(blob, 26), 6 * kPi, 1e-3);  // pi r h
  // Word 25 is the planarity flag and word 26 the area. The curved surface has flag 0; the plane
  // at the end of the test has 1.
  EXPECT_EQ(blob[25], 0);
  for (double u : {0.1, 0.6})
    for (double v : {0.2, 0.9}) {
      Xyz p;
      surfaceAt(blob, u, v, &p);
      expectNear(p, halfCylinderAt(u, v), 1e-5, "stored surface");
    }
  // Edges 0-3: u = 0, v = 1, u = 1, v = 0, each in the surface's curve list.
  int loops[4], curves[4], senses[4];
  ASSERT_EQ(SgmDbGetGFaceEdgeIds(id, 0, 4, loops, curves, senses), 0);
  // A value of -1 marks the parameter that runs with t. Edges 0 and 2 run up in v and edges 1 and
  // 3 run up in u, so the four do not follow each other head to tail round the face.
  const double fixed[4][2] = {{0, -1}, {-1, 1}, {1, -1}, {-1, 0}};
  for (int e = 0; e < 4; ++e) {
    EXPECT_EQ(loops[e], 1);
    EXPECT_EQ(senses[e], 0);
    const int32_t* edge = nullptr;
    ASSERT_EQ(DbGetCurveBlob(curves[e], &edge), 0);
    // The edge refers to the stored surface instead of carrying a copy.
    EXPECT_EQ(edge[0], 110);
    EXPECT_EQ(edge[26], 1031);
    int32_t kind = 0, host = 0;
    ASSERT_EQ(mDbGetFirstEntityAssocRev(1, curves[e], &kind, &host), 0);
    // In the associations 1 stands for a curve and 2 for a surface. The modify and mirror calls
    // count differently: there 2 is a curve and 3 a surface.
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(host, id);
    for (double t : {0.0, 0.4, 1.0}) {
      const double u = fixed[e][0] >= 0 ? fixed[e][0] : t, v = fixed[e][1] >= 0 ? fixed[e][1] : t;
      expectNear(curveAt(edge, t), halfCylinderAt(u, v), 1e-5, "edge curve");
    }
    int surfaces[2] = {0, 0}, n = 0;
    ASSERT_EQ(DbCountSurfacesForEdge(curves[e], &n), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(DbGetSurfacesForEdge(curves[e], 2, surfaces), 0);
    EXPECT_EQ(surfaces[0], id);
    EXPECT_EQ(curveRecord(curves[e])[1], -1) << "edge curves are hidden";
  }
  // The seam edges meet the corner vertices.
  int s0 = 0, e0 = 0;
  // Edge 0 is u = 0 with v rising, so it starts at (2, 0, 0) and ends at (2, 0, 3).
  ASSERT_EQ(SgmDbGetEdgeVertexIds(curves[0], &s0, &e0), 0);
  expectNear(pointOf(s0), halfCylinderAt(0, 0), 1e-5, "corner 0");
  expectNear(pointOf(e0), halfCylinderAt(0, 1), 1e-5, "corner 1");

  // A plane is flagged planar.
  const int plane = writeSurface(sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 2, 3));
  EXPECT_EQ(storedSurface(plane)[25], 1);
  EXPECT_NEAR(realAt(storedSurface(plane), 26), 6.0, 1e-4);
}

// A curve equal to a hidden edge curve gives that curve the label asked for instead of storing a
// second curve; with label 0 it takes the next free label.
TEST_F(SgmWrite, CurveEqualToAHiddenEdgeCurvePromotesIt) {
  int id = 0;
  const int32_t* blob = storedSurface(writeSurface(sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 2, 3)), &id);
  int loops[4], curves[4], senses[4];
  ASSERT_EQ(SgmDbGetGFaceEdgeIds(id, 0, 4, loops, curves, senses), 0);
  // Edge 0 runs from corner (0, 0) to corner (0, 1), edge 1 from (0, 1) to (1, 1).
  Xyz c0, c1, c2;
  // The corners are evaluated from the stored plane, so the lines written below match its edges.
  surfaceAt(blob, 0, 0, &c0);
  surfaceAt(blob, 0, 1, &c1);
  surfaceAt(blob, 1, 1, &c2);
  // The counts are taken once the plane with its edges is stored. Promotion must leave both
  // unchanged; a second curve or a new vertex would show here.
  const int curvesBefore = countOf(1), pointsBefore = countOf(3);
  EXPECT_EQ(writeCurve(line(c0, c1), 7), 7);
  EXPECT_EQ(curveRecord(curves[0])[1], 7);
  int labelled = 0;
  ASSERT_EQ(DbGetCurveIdFromLabel(7, &labelled), 0);
  EXPECT_EQ(labelled, curves[0]);
  int next = 0;
  // The free label has to be asked for before the write, because the write uses it up.
  ASSERT_EQ(DbQueryNextCurveLabel(&next), 0);
  EXPECT_EQ(writeCurve(line(c1, c2), 0), next);
  EXPECT_EQ(curveRecord(curves[1])[1], next);
  EXPECT_EQ(countOf(1), curvesBefore);
  EXPECT_EQ(countOf(3), pointsBefore);
  // A diagonal between two corners, which no edge joins, is a curve of its own.
  const int arcLabel = writeCurve(line(c0, c2), 0);
  EXPECT_GT(arcLabel, 0);
  // Ends that lie on existing vertices are not enough for a match: the diagonal adds one curve.
  EXPECT_EQ(countOf(1), curvesBefore + 1);
}

TEST_F(SgmWrite, EqualSurfaceIsKeptOrDuplicatedByThePolicy) {
  SgmRegisterGeomServiceHooks();
  const int first = writeSurface(halfCylinder());
  // Refuse the duplicate: the surface on the same four edges is kept.
  gButton = 1;
  int status = 0;
  // Both writes describe the same half cylinder, so the second finds its four edges already stored
  // and through them the first surface.
  EXPECT_EQ(writeSurface(halfCylinder(), 0, &status), first);
  EXPECT_EQ(status, SGM_STS_IDENTICAL);
  EXPECT_EQ(countOf(2), 1);
  // Accept: a second copy is stored, on the same edges.
  gButton = 0;
  const int copy = writeSurface(halfCylinder(), 0, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(copy, first);
  EXPECT_EQ(countOf(2), 2);
  EXPECT_EQ(countOf(1), 4) << "the edges are shared";
}

TEST_F(SgmWrite, BadSurfaceInputIsRefused) {
  // One sound surface is stored first, so the final count of 1 shows both that it survived and
  // that the refused writes added nothing.
  writeSurface(halfCylinder());
  int status = 0;
  int label = 0;
  Flags f;
  // Called directly, since the helper takes a vector and is not meant for a null blob.
  SgmDbWriteSurface(nullptr, kTol, &label, &f.overwriteAll, &f.refuseOverwriteAll, &f.duplicateAll,
                    &f.refuseDuplicateAll, &status);
  EXPECT_EQ(status, SGM_STS_BAD_INPUT);
  SgmDbWriteCurve(nullptr, kTol, &label, &f.overwriteAll, &f.refuseOverwriteAll, &f.duplicateAll, &f.refuseDuplicateAll,
                  &status);
  EXPECT_EQ(status, SGM_STS_BAD_INPUT);
  // A form no evaluator knows: nothing is stored.
  std::vector<int32_t> unknown = sgmtest::surfaceBlob(1999);
  writeSurface(unknown, 0, &status);
  EXPECT_EQ(status, SGM_STS_SURFACE_EVAL);
  EXPECT_EQ(countOf(2), 1);
}

TEST_F(SgmWrite, ModifyChangesLabelOrGeometry) {
  const int label = writeCurve(line({0, 0, 0}, {1, 0, 0}), 3);
  int id = 0;
  ASSERT_EQ(DbGetCurveIdFromLabel(label, &id), 0);
  EXPECT_EQ(SgmDbModifyEntityLabel(2, id, 9), 0);
  int found = 0;
  // The old label has to stop finding the curve; the new one leads to the same id, so the curve
  // was relabelled and not copied.
  EXPECT_NE(DbGetCurveIdFromLabel(3, &found), 0);
  ASSERT_EQ(DbGetCurveIdFromLabel(9, &found), 0);
  EXPECT_EQ(found, id);
  expectNear(curveAt(storedCurve(9), 1), {1, 0, 0}, 1e-6, "geometry kept");
  // Type 135 is accepted with status 0, yet the curve is still found under label 9 further down.
  // Type 5 is refused outright.
  EXPECT_EQ(SgmDbModifyEntityLabel(135, id, 4), 0);
  EXPECT_EQ(SgmDbModifyEntityLabel(5, id, 4), SGM_STS_NOT_ASM_ENTITY);

  // A new blob: its length and the centre follow.
  std::vector<int32_t> longer = line({0, 0, 0}, {0, 0, 8});
  // The label argument 0 has no effect because the label bit is not set: the curve stays 9. The
  // new length is 8 and the centre moves to half of it, z = 4.
  ASSERT_EQ(SgmDbModifyCrv(SGM_MODIFY_BLOB, id, 0, longer.data(), nullptr), 0);
  EXPECT_NEAR(realAt(storedCurve(9), 20), 8.0, 1e-5);
  const int32_t* rec = curveRecord(id);
  expectNear({realAt(rec, 5), realAt(rec, 6), realAt(rec, 7)}, {0, 0, 4}, 1e-6, "centre");
  // No bit: nothing changes.
  EXPECT_EQ(SgmDbModifyCrv(16, id, 77, nullptr, nullptr), 0);
  ASSERT_EQ(DbGetCurveIdFromLabel(9, &found), 0);
  EXPECT_EQ(SgmDbModifyCrv(SGM_MODIFY_LABEL, 9999, 1, nullptr, nullptr), DB_STS_CURVE_NOT_FOUND);

  // A surface's label and blob: the area follows the new blob.
  int sid = 0;
  const int s = writeSurface(sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 2, 3), 5);
  storedSurface(s, &sid);
  std::vector<int32_t> bigger = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 4, 3);
  // Both bits in one call: label 5 becomes 6 and the area becomes 4 * 3 = 12. With no edges
  // passed, the surface keeps its edge list.
  ASSERT_EQ(SgmDbModifySurface(SGM_MODIFY_BLOB | SGM_MODIFY_LABEL, sid, 6, bigger.data(), 0, nullptr, nullptr, nullptr),
            0);
  EXPECT_NEAR(realAt(storedSurface(6), 26), 12.0, 1e-4);
  Xyz p;
  surfaceAt(storedSurface(6), 1, 1, &p);
  expectNear(p, {4, 3, 0}, 1e-6, "new corner");
  // The edge curves of the old geometry stay where they were, no longer
  // bound to the surface.
  int loops[4], curves[4], senses[4];
  ASSERT_EQ(SgmDbGetGFaceEdgeIds(sid, 0, 4, loops, curves, senses), 0);
  const int32_t* edge = nullptr;
  ASSERT_EQ(DbGetCurveBlob(curves[2], &edge), 0);
  // Edge 2 is u = 1 of the old plane, so its middle is at x = 2, y = 3 / 2. An edge that followed
  // the new blob would be at x = 4.
  expectNear(curveAt(edge, 0.5), {2, 1.5, 0}, 1e-6, "old edge u = 1");
  int32_t kind = 0, host = 0;
  // The surface still lists the curve as an edge, but the link from the curve back to a host
  // surface is gone.
  EXPECT_NE(mDbGetFirstEntityAssocRev(1, curves[2], &kind, &host), 0);
}

TEST_F(SgmWrite, ReversedCurveRunsBackwardsAndItsSurfaceSensesFlip) {
  const int s = writeSurface(halfCylinder());
  int sid = 0;
  storedSurface(s, &sid);
  int loops[4], curves[4], senses[4];
  ASSERT_EQ(SgmDbGetGFaceEdgeIds(sid, 0, 4, loops, curves, senses), 0);
  const int edge = curves[3];  // v = 0 from corner 0 to corner 3
  int start = 0, end = 0;
  ASSERT_EQ(SgmDbGetEdgeVertexIds(edge, &start, &end), 0);

  // The first round reverses the edge and the second must bring back the original: orientation
  // word 0, the old vertex order and sense 0.
  for (int round = 1; round <= 2; ++round) {
    const int32_t* stored = nullptr;
    ASSERT_EQ(DbGetCurveBlob(edge, &stored), 0);
    // Word 1 of a blob is its length in words. The reversal takes a writable blob, so it gets a
    // copy and not the database's own.
    std::vector<int32_t> blob(stored, stored + stored[1]);
    int acceptAll = 0, refuseAll = 0, status = 0;
    SgmDbReverseCurve(edge, blob.data(), 0, &acceptAll, &refuseAll, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(DbGetCurveBlob(edge, &stored), 0);
    const bool reversed = round == 1;
    EXPECT_EQ(stored[4], reversed ? 1 : 0);
    for (double t : {0.0, 0.25, 1.0})
      expectNear(curveAt(stored, t), halfCylinderAt(reversed ? 1 - t : t, 0), 1e-5, "reversed edge");
    int a = 0, b = 0;
    ASSERT_EQ(SgmDbGetEdgeVertexIds(edge, &a, &b), 0);
    EXPECT_EQ(a, reversed ? end : start);
    EXPECT_EQ(b, reversed ? start : end);
    int l2[4], c2[4], s2[4];
    ASSERT_EQ(SgmDbGetGFaceEdgeIds(sid, 0, 4, l2, c2, s2), 0);
    for (int e = 0; e < 4; ++e) {
      EXPECT_EQ(c2[e], curves[e]);
      // Only the reversed edge changes its sense. Curve and sense turn together, so the face still
      // runs along that edge in the same direction as before.
      EXPECT_EQ(s2[e], e == 3 && reversed ? 1 : 0) << "edge " << e << " round " << round;
    }
  }
}

TEST_F(SgmWrite, ReversedSurfaceSwapsItsParametersAndEdgeOrder) {
  const int s = writeSurface(halfCylinder());
  int sid = 0;
  const int32_t* stored = storedSurface(s, &sid);
  int loops[4], curves[4], senses[4];
  ASSERT_EQ(SgmDbGetGFaceEdgeIds(sid, 0, 4, loops, curves, senses), 0);
  std::vector<int32_t> blob(stored, stored + stored[1]);
  int acceptAll = 0, refuseAll = 0, status = 0;
  SgmDbReverseSurface(sid, blob.data(), 0, &acceptAll, &refuseAll, &status);
  ASSERT_EQ(status, 0);
  stored = storedSurface(s);
  EXPECT_EQ(stored[4], 1);
  for (double u : {0.1, 0.7})
    for (double v : {0.3, 0.8}) {
      Xyz p, n;
      surfaceAt(stored, u, v, &p, &n);
      // Reversal exchanges the parameters: the point at (u, v) is the one formerly at (v, u). The
      // cross product of the derivatives then has its factors swapped and changes sign.
      expectNear(p, halfCylinderAt(v, u), 1e-5, "reversed point");
      // The normal turns round.
      const Xyz want = halfCylinderNormal(v);
      expectNear(n, {-want.x, -want.y, -want.z}, 1e-3, "reversed normal");
    }
  int l2[4], c2[4], s2[4];
  ASSERT_EQ(SgmDbGetGFaceEdgeIds(sid, 0, 4, l2, c2, s2), 0);
  // The edge list follows the exchange. The old v = 0 (edge 3) is now u = 0 (edge 0), and the old
  // u = 1 (edge 2) is now v = 1 (edge 1), so the order runs backwards.
  for (int e = 0; e < 4; ++e) EXPECT_EQ(c2[e], curves[3 - e]);
}

TEST_F(SgmWrite, MirroredGeometryIsTheMirrorImageAndKeepsItsSide) {
  // Mirror in the plane x = 0, then the mirror entry restores the sense.
  const float mirror[12] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  SgmDbInitGlobalTransform(mirror);
  int s = writeSurface(halfCylinder());
  int c = writeCurve(line({1, 2, 3}, {4, 2, 3}));
  SgmDbExitGlobalTransform();
  // The mirrored derivatives give the negative of the mirrored normal, because a mirror changes
  // handedness. The reversal turns it once more, which puts it back on the mirrored side. The
  // transform is already off here, so nothing is placed twice.
  ASSERT_EQ(SgmDbMirrorReverse(3, &s), 0);
  ASSERT_EQ(SgmDbMirrorReverse(2, &c), 0);
  const int32_t* surface = storedSurface(s);
  for (double u : {0.2, 0.9})
    for (double v : {0.1, 0.6}) {
      Xyz p, n;
      surfaceAt(surface, u, v, &p, &n);
      // The reversal has exchanged the parameters, so the closed forms are taken at (v, u) before
      // x changes sign.
      const Xyz q = halfCylinderAt(v, u), m = halfCylinderNormal(v);
      expectNear(p, {-q.x, q.y, q.z}, 1e-5, "mirrored point");
      // The mirror image of the normal: the same side of the surface.
      expectNear(n, {-m.x, m.y, m.z}, 1e-3, "mirrored normal");
    }
  const int32_t* curve = storedCurve(c);
  // The mirror alone gives a line from x = -1 to x = -4. The reversal then exchanges its ends.
  expectNear(curveAt(curve, 0), {-4, 2, 3}, 1e-6, "mirrored curve start");
  expectNear(curveAt(curve, 1), {-1, 2, 3}, 1e-6, "mirrored curve end");
  int point = 1;
  // Type 1 is refused: there is no direction in a point to reverse.
  EXPECT_EQ(SgmDbMirrorReverse(1, &point), SGM_STS_NOT_ASM_ENTITY);
}

TEST_F(SgmWrite, SurfaceAtAnAddressOffEightBytesIsStoredWithAPaddingWord) {
  const std::vector<int32_t> cyl = halfCylinder();
  // The same blob at an address that is a multiple of 8 and at one that is
  // not.
  std::vector<int32_t> room(cyl.size() + 2, 0);
  // The words start at multiples of 4, so either the first or the second word is at a multiple of
  // 8. Shifting by up to one word for that and one more for the uneven case is what the two spare
  // words are for.
  const bool evenStart = reinterpret_cast<std::uintptr_t>(room.data()) % 8 == 0;
  int32_t* aligned = room.data() + (evenStart ? 0 : 1);
  for (int32_t* at : {aligned, aligned + 1}) {
    // The second round writes the same surface again. gButton is 0, so the duplicate is accepted
    // and stored under its own label.
    std::fill(room.begin(), room.end(), 0);
    std::copy(cyl.begin(), cyl.end(), at);
    Flags f;
    int label = 0, st = -1;
    // The helper would copy the blob to an address of its own, so the writer is called directly
    // with the address under test.
    SgmDbWriteSurface(at, kTol, &label, &f.overwriteAll, &f.refuseOverwriteAll, &f.duplicateAll, &f.refuseDuplicateAll,
                      &st);
    ASSERT_EQ(st, 0);
    const bool padded = at != aligned;
    // The caller's blob keeps its layout.
    EXPECT_EQ(at[1], cyl[1]);
    EXPECT_EQ(at[5], cyl[5]);
    EXPECT_TRUE(std::equal(cyl.begin() + 27, cyl.end(), at + 27));
    int id = 0;
    const int32_t* stored = storedSurface(label, &id);
    ASSERT_NE(stored, nullptr);
    const int h = cyl[5], n = cyl[1];
    // Word 5 gives the start of the form's own data counted from 1, so the data begins at index h
    // - 1. One padding word before it raises both the length and this start by one.
    EXPECT_EQ(stored[1], n + (padded ? 1 : 0));
    EXPECT_EQ(stored[5], h + (padded ? 1 : 0));
    // Placement and ranges as given (the writer fills the cached area).
    for (int w = 6; w <= 21; ++w) EXPECT_EQ(stored[w], cyl[w]) << w;
    // The data itself is unchanged and just moved: with padding, index h - 1 of the given blob is
    // found at index h of the stored one.
    for (int w = h - 1; w < n; ++w) EXPECT_EQ(stored[w + (padded ? 1 : 0)], cyl[w]) << w;
    for (double u : {0.1, 0.6})
      for (double v : {0.2, 0.9}) {
        Xyz p;
        surfaceAt(stored, u, v, &p);
        expectNear(p, halfCylinderAt(u, v), 1e-5, "stored surface");
      }
  }
}

}  // namespace sgmwritetest
