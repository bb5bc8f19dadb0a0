// Evaluation frames on a line and an arc, worked by hand, and the frames of
// the elements of a region on curves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/pp/physpropregion.h"
#include "db/fa/pp/ppmember.h"
#include "db/fa/pp/propvalue.h"
#include "db/fa/region/appregion.h"
#include "db/fem/node/dbnode.h"
#include "db/geometry/geomrec.h"
#include "loadsbcs/femeval/LbcEvalFrames.h"
#include "geom/eval/geocurve.h"
#include "geom/math/blobheader.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmsurface.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/catalogtest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/fields/fieldtest_eval.h"

namespace {

void framesNear(const float* got, const std::vector<float>& want, const char* what) {
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " at " << i;
}

std::int32_t framesWord(float f) {
  std::int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

class LbcEvalFramesTest : public fldtest::FldSession {
 protected:
  void SetUp() override {
    FldSession::SetUp();
    dbInstallGeometryMethods();
    SgmDbClearHardGeometry();
    catalogtest::insertOptionCatalogue();
    catalogtest::insertCoded<ElementType, std::int32_t>(17);
    catalogtest::insertCoded<GeometricOption, std::int16_t>(25);
    catalogtest::insertCoded<CondenseOption, std::int16_t>(20);
    catalogtest::insertCoded<LaminateOption, std::int16_t>(2);
    catalogtest::insertCoded<DofSet, std::int16_t>(34);
  }
  // A stored curve of the form and data over parameters 0..1; its id.
  static int curve(std::int32_t form, std::vector<float> data) {
    std::vector<std::int32_t> blob(21, 0);
    blob[0] = form;
    blob[5] = SGM_CURVE_HEADER_LENGTH;
    blob[18] = framesWord(0.0f);
    blob[19] = framesWord(1.0f);
    blob[20] = framesWord(-1.0f);
    for (float f : data) blob.push_back(framesWord(f));
    blob[1] = static_cast<std::int32_t>(blob.size());
    RecordKey key{0, 0};
    const std::vector<std::int32_t> body(blob.size() > 28 ? blob.size() - 28 : 0, 0);
    const std::int32_t id = geomtest::makeGeom(DB_REL_CURVE, DB_CURVE_GEOM_KEY, 0, form, body, &key);
    std::int32_t* stored = nullptr;
    if (id == 0 || dbAddressForWrite(geomtest::blockKey(key, DB_CURVE_GEOM_KEY), &stored) != 0) return 0;
    std::copy(blob.begin(), blob.end(), stored);
    return id;
  }
  // A beam region holding the curve, with orientation word `word` of `kind`
  // and vector (0 for none).
  static void beam(int region, int curveId, int word = 0, int kind = 0, std::vector<float> vector = {0, 0, 0}) {
    ASSERT_EQ(DbCreatePhysPropRegion(region, ("beam" + std::to_string(region)).c_str(), 17, 25, 20, 1, 2, 34), 0);
    ASSERT_EQ(DbAssociateGeoToRegion(curveId, FA_KIND_CURVE, 0, region), 0);
    if (word == 0) return;
    char text[32] = {};
    ASSERT_EQ(DbCreatePhysPropValue(region, word, 0, kind, 0, vector.data(), text, 0, 0, 0), 0);
  }
};

TEST_F(LbcEvalFramesTest, LineAndArcFramesWorkedByHand) {
  const float pi = std::acos(-1.0f);
  const float s = std::sqrt(0.5f);
  // Line (0, 0, 0) to (4, 0, 0); arc of radius 2 about the origin from 0 to 90 degrees.
  const int line = curve(SGM_CURVE_FORM_LINE, {0, 0, 0, 4, 0, 0});
  const int arc = curve(SGM_CURVE_FORM_ARC, {0, 0, 0, 2, 0, pi / 2});
  beam(1, line, 6, 2, {0, 0, 1});
  beam(2, arc, 4101, 2, {0, 0, 1});
  const float at[3] = {0.5f, 0, 0};
  struct Case {
    int id;
    std::vector<float> point, frame;
  } cases[] = {
      // e1 along x, e3 = e1 x z = -y, e2 = e3 x e1 = z.
      {line, {2, 0, 0}, {1, 0, 0, 0, 0, 1, 0, -1, 0}},
      // At 45 degrees: e1 = (-s, s, 0), e3 = e1 x z = (s, s, 0) outward, e2 = z.
      {arc, {2 * s, 2 * s, 0}, {-s, s, 0, 0, 0, 1, s, s, 0}},
  };
  for (const Case& c : cases) {
    int count = 1;
    float point[3], frame[9], tangent[3];
    ASSERT_EQ(LBC_CURVE_FRAMES(&c.id, &count, at, point, frame), 0);
    EXPECT_EQ(count, 1);
    framesNear(point, c.point, "point");
    framesNear(frame, c.frame, "frame");
    ASSERT_EQ(LBC_CURVE_POINTS(&c.id, &count, at, point, tangent), 0);
    framesNear(tangent, {c.frame[0], c.frame[1], c.frame[2]}, "tangent");
  }
}

TEST_F(LbcEvalFramesTest, OrientationDefinitionsWithoutFrames) {
  const int other = curve(SGM_CURVE_FORM_LINE, {0, 0, 0, 4, 0, 0});
  const int bare = curve(SGM_CURVE_FORM_LINE, {0, 0, 0, 4, 0, 0});
  const int unassigned = curve(SGM_CURVE_FORM_LINE, {0, 0, 0, 4, 0, 0});
  beam(1, other, 6, 5);
  beam(2, bare);
  const float at[6] = {0.25f, 0, 0, 0.75f, 0, 0};
  float points[6], frames[18];
  int count = 2;
  // A kind that defines no orientation: no frames, success.
  ASSERT_EQ(LBC_CURVE_FRAMES(&other, &count, at, points, frames), 0);
  EXPECT_EQ(count, 0);
  count = 2;
  EXPECT_EQ(LBC_CURVE_FRAMES(&bare, &count, at, points, frames), LBC_STS_NO_ORIENTATION);
  count = 2;
  EXPECT_EQ(LBC_CURVE_FRAMES(&unassigned, &count, at, points, frames), LBC_STS_NO_ORIENTATION);
  const int missing = 4711;
  EXPECT_EQ(LBC_CURVE_FRAMES(&missing, &count, at, points, frames), LBC_STS_CURVE_FRAMES);
  // Under the default analysis code 20 a beam region without a definition
  // takes e3 = -z and e2 = e1 x e3.
  KdbRef<AnalysisCode> code;
  if (!AnalysisCode::lookup(code, 20).isOk() || code.isNull()) {
    ASSERT_TRUE(AnalysisCode::insert(code, 20).isOk());
  }
  KdbRef<ControlInfo> info;
  ASSERT_TRUE(Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk());
  ASSERT_TRUE(info->set_defaultAnalCode(code).isOk());
  ASSERT_TRUE(info.update().isOk());
  count = 2;
  ASSERT_EQ(LBC_CURVE_FRAMES(&bare, &count, at, points, frames), 0);
  EXPECT_EQ(count, 2);
  framesNear(frames + 9, {1, 0, 0, 0, 1, 0, 0, 0, -1}, "default frame");
}

TEST_F(LbcEvalFramesTest, ElementFramesOnCurvesOneLocationEach) {
  // Nodes 501 and 502 at x = 1 and 3 on a line of length 4: their mean
  // parameter is 0.5.
  const float xyz[6] = {1, 0, 0, 3, 0, 0};
  const int nodeFrames[2] = {0, 0};
  int nodeIds[2] = {501, 502}, duplicate = 0;
  ASSERT_EQ(DbFCreateNodes(2, nodeFrames, nodeFrames, xyz, 0, nodeIds, &duplicate), 0);
  const int line = curve(SGM_CURVE_FORM_LINE, {0, 0, 0, 4, 0, 0});
  const int noFrames = curve(SGM_CURVE_FORM_LINE, {0, 0, 0, 4, 0, 0});
  beam(1, line, 6, 2, {0, 0, 1});
  beam(2, noFrames, 6, 5);
  // Elements: on the line; without geometry; on the curve that makes no
  // frames; on the line again.
  const int mode[1] = {2};
  const int target = 124, elements = 4, kind = 2;
  const int ids[4] = {11, 12, 13, 14}, faceEdge[4] = {0, 0, 0, 0};
  const int givenCounts[4] = {2, 2, 2, 2}, given[8] = {501, 502, 501, 502, 501, 502, 501, 502};
  const int refCounts[4] = {0, 0, 0, 0};
  const int geometry[4] = {line, 0, noFrames, line}, sub[4] = {0, 0, 0, 0};
  std::vector<float> frames(36, -9.0f), directions(12, -9.0f);
  ASSERT_EQ(LBC_UNEVAL_GET_LOCS(mode, &target, &elements, nullptr, ids, faceEdge, givenCounts, given, refCounts,
                                nullptr, &kind, geometry, sub, frames.data(), directions.data()),
            0);
  // Columns e1 = x, e2 = z, e3 = -y, row by row; the value direction is e2.
  const std::vector<float> matrix = {1, 0, 0, 0, 0, -1, 0, 1, 0};
  framesNear(frames.data(), matrix, "first element");
  framesNear(directions.data(), {0, 0, 1}, "first direction");
  EXPECT_EQ(frames[9], -9.0f) << "the element without geometry keeps its place";
  // The third element writes nothing: the fourth takes the third place.
  framesNear(frames.data() + 18, matrix, "fourth element");
  EXPECT_EQ(frames[27], -9.0f);
  // Nodes give nothing; a curve without a definition fails the routine.
  const int nodesTarget = 123;
  EXPECT_EQ(LBC_UNEVAL_GET_LOCS(mode, &nodesTarget, &elements, nullptr, ids, faceEdge, givenCounts, given, refCounts,
                                nullptr, &kind, geometry, sub, frames.data(), directions.data()),
            0);
  const int bare = curve(SGM_CURVE_FORM_LINE, {0, 0, 0, 4, 0, 0});
  const int one = 1, bareGeometry[1] = {bare};
  EXPECT_EQ(LBC_UNEVAL_GET_LOCS(mode, &target, &one, nullptr, ids, faceEdge, givenCounts, given, refCounts, nullptr,
                                &kind, bareGeometry, sub, frames.data(), directions.data()),
            -1);
}

// A plane over x in [0, 4] and y in [0, 2]; its id.
int framesPlane() {
  std::vector<std::int32_t> b(27, 0);
  b[0] = SGM_SURFACE_FORM_PLANE;
  b[5] = SGM_SURFACE_HEADER_LENGTH;
  b[6] = b[11] = b[16] = framesWord(1.0f);
  b[19] = framesWord(4.0f);
  b[21] = framesWord(2.0f);
  b[26] = framesWord(-1.0f);
  b[1] = static_cast<std::int32_t>(b.size());
  RecordKey key{0, 0};
  const std::int32_t id = geomtest::makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 0, b[0], {}, &key);
  std::int32_t* stored = nullptr;
  if (id == 0 || dbAddressForWrite(geomtest::blockKey(key, DB_SURFACE_GEOM_KEY), &stored) != 0) return 0;
  std::copy(b.begin(), b.end(), stored);
  return id;
}

// A solid whose faces are the surfaces with the orientation flags.
int framesSolid(const std::vector<std::int32_t>& items) {
  RecordKey key{0, 0};
  const int solid = geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 0, 2002, {}, &key);
  geomtest::setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, items);
  return solid;
}

TEST_F(LbcEvalFramesTest, SurfaceAndSolidFaceFrames) {
  const int plane = framesPlane(), other = framesPlane();
  ASSERT_NE(plane, 0);
  // The plane is the second face, used against its normal (flag 1).
  const int solid = framesSolid({other, 1, 0, plane, 1, 1});
  const int along = framesSolid({plane, 1, 0});
  const float at[3] = {0.25f, 0.5f, 0};
  float point[3], frame[9];
  const int one = 1, none = 0;
  ASSERT_EQ(LBC_SURFACE_FRAMES(&plane, &one, &one, at, point, frame), 0);
  framesNear(point, {1, 1, 0}, "point");
  framesNear(frame, {1, 0, 0, 0, 1, 0, 0, 0, 1}, "surface frame");
  std::vector<float> untouched(9, -3.0f);
  ASSERT_EQ(LBC_SURFACE_FRAMES(&plane, &none, &one, at, point, untouched.data()), 0);
  EXPECT_EQ(untouched[0], -3.0f) << "points only without the derivative flag";
  // Against the normal: e3 turned and the frame still right-handed.
  ASSERT_EQ(LBC_SOLID_FACE_FRAMES(&solid, &plane, &one, at, point, frame), 0);
  framesNear(frame, {1, 0, 0, 0, -1, 0, 0, 0, -1}, "turned face frame");
  ASSERT_EQ(LBC_SOLID_FACE_FRAMES(&along, &plane, &one, at, point, frame), 0);
  framesNear(frame, {1, 0, 0, 0, 1, 0, 0, 0, 1}, "face frame");
  const int missingSurface = 4711;
  EXPECT_EQ(LBC_SOLID_FACE_FRAMES(&along, &other, &one, at, point, frame), LBC_STS_SOLID_FACE_FRAMES);
  EXPECT_EQ(LBC_SOLID_FACE_FRAMES(&missingSurface, &plane, &one, at, point, frame), LBC_STS_SOLID_FACE_FRAMES);
  EXPECT_EQ(LBC_SURFACE_FRAMES(&missingSurface, &one, &one, at, point, frame), LBC_STS_SURFACE_FRAMES);

  // Element frames: nodes at (1, 1) and (3, 1) have the mean location
  // (0.5, 0.5); the value direction is e3.
  const float xyz[6] = {1, 1, 0, 3, 1, 0};
  const int nodeFrames[2] = {0, 0};
  int nodeIds[2] = {601, 602}, duplicate = 0;
  ASSERT_EQ(DbFCreateNodes(2, nodeFrames, nodeFrames, xyz, 0, nodeIds, &duplicate), 0);
  const int mode[1] = {2};
  const int target = 153, elements = 1, onSurface = 3, onFace = 146;
  const int ids[1] = {21}, faceEdge[1] = {1}, givenCounts[1] = {2}, given[2] = {601, 602}, refCounts[1] = {0};
  const int surfaces[1] = {plane}, solids[1] = {solid}, faces[1] = {plane};
  float frames[9], directions[3];
  ASSERT_EQ(LBC_UNEVAL_GET_LOCS(mode, &target, &elements, nullptr, ids, faceEdge, givenCounts, given, refCounts,
                                nullptr, &onSurface, surfaces, faces, frames, directions),
            0);
  framesNear(frames, {1, 0, 0, 0, 1, 0, 0, 0, 1}, "element frame on the surface");
  framesNear(directions, {0, 0, 1}, "normal of the surface");
  ASSERT_EQ(LBC_UNEVAL_GET_LOCS(mode, &target, &elements, nullptr, ids, faceEdge, givenCounts, given, refCounts,
                                nullptr, &onFace, solids, faces, frames, directions),
            0);
  framesNear(directions, {0, 0, -1}, "normal out of the solid's face");
}

TEST_F(LbcEvalFramesTest, EdgesOfSurfacesHaveNoFrames) {
  const int edge = curve(SGM_CURVE_FORM_LINE, {0, 0, 0, 4, 0, 0});
  const int surface = 1, count = 1;
  const float at[3] = {0.5f, 0, 0};
  float point[3], frame[9];
  testing::internal::CaptureStderr();
  EXPECT_EQ(LBC_SURFACE_EDGE_FRAMES(&surface, &edge, &count, at, point, frame), LBC_STS_SURFACE_FRAMES);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "invalid call to stub SGM_PDES_DB_GET_EDGE_USE !\n");
}

}  // namespace

namespace {

constexpr float kFramesPi = 3.14159265358979f;

// A cylinder of radius 2 about the z axis over angles [0, sweep] and z in
// [0, 3], its closure word in u as given; its id.
int framesCylinder(float sweep, int closedWord) {
  std::vector<std::int32_t> b(GEOM_SURFACE_BODY + 3, 0);
  GeomBlobHeaderInit(GEOM_SURFACE_BODY, 1014, GEOM_ORIGIN_OWN, 0, nullptr, b.data());
  GeomBlobSetReal(b.data(), 18, 0.0f);
  GeomBlobSetReal(b.data(), 19, sweep);
  GeomBlobSetReal(b.data(), 20, 0.0f);
  GeomBlobSetReal(b.data(), 21, 3.0f);
  b[GEOM_SURFACE_CLOSED_U] = closedWord;
  const float radius = 2.0f;
  GeomBlobSetReals(b.data(), GEOM_SURFACE_BODY - 1, &radius, 1);
  b[1] = GEOM_SURFACE_BODY;
  RecordKey key{0, 0};
  const std::vector<std::int32_t> body(b.size() - 28, 0);
  const std::int32_t id = geomtest::makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 0, 1014, body, &key);
  std::int32_t* stored = nullptr;
  if (id == 0 || dbAddressForWrite(geomtest::blockKey(key, DB_SURFACE_GEOM_KEY), &stored) != 0) return 0;
  std::copy(b.begin(), b.end(), stored);
  return id;
}

}  // namespace

// One location per element: on a surface closed in u the nodes' mean
// parameter lies across the seam, so the element takes the point nearest
// to its reference point; on an open surface the mean stays. The value
// direction is the outward normal at the location.
TEST_F(LbcEvalFramesTest, ClosedSurfacesProjectTheReferencePoint) {
  auto at = [](float degrees, int id) {
    const float a = degrees * kFramesPi / 180.0f;
    const float xyz[3] = {2.0f * std::cos(a), 2.0f * std::sin(a), 1.0f};
    const int frame[1] = {0};
    int ids[1] = {id}, duplicate = 0;
    ASSERT_EQ(DbFCreateNodes(1, frame, frame, xyz, 0, ids, &duplicate), 0);
  };
  // Across the seam of the full cylinders, and at 40 and 80 degrees on the
  // half one.
  at(-20.0f, 701), at(20.0f, 702), at(40.0f, 703), at(80.0f, 704);
  const int byWord = framesCylinder(2.0f * kFramesPi, 1), byEdges = framesCylinder(2.0f * kFramesPi, 0);
  const int half = framesCylinder(kFramesPi, 0);
  ASSERT_NE(byWord, 0);
  ASSERT_NE(half, 0);
  int cu = -1, cv = -1;
  std::vector<std::int32_t> record;
  int size = 0, st = 0;
  SgmDbGetBlobSize(3, byEdges, &size, &st);
  ASSERT_EQ(st, 0);
  record.assign(static_cast<std::size_t>(size), 0);
  SgmDbGetSurface(byEdges, size, record.data(), &st);
  ASSERT_EQ(st, 0);
  EXPECT_EQ(LBC_TRIM_SURFACE_EVAL(record.data(), &cu, &cv), 0);
  EXPECT_EQ(cu, 1);
  EXPECT_EQ(cv, 0);

  const int mode[1] = {2};
  const int target = 153, elements = 4, onSurface = 3;
  const int ids[4] = {31, 32, 33, 34}, faceEdge[4] = {1, 1, 1, 1}, givenCounts[4] = {2, 2, 0, 2};
  const int given[6] = {701, 702, 701, 702, 703, 704}, refCounts[4] = {1, 2, 0, 1};
  // Reference points at 0 degrees (two for the second element, the first
  // taken) and at 10 degrees on the half cylinder, which is not read.
  const float c10 = 2.5f * std::cos(kFramesPi / 18.0f), s10 = 2.5f * std::sin(kFramesPi / 18.0f);
  const float refs[12] = {2.5f, 0, 1, 2.5f, 0, 1.5f, 0, 2.5f, 1, c10, s10, 1};
  const int surfaces[4] = {byWord, byEdges, 0, half}, subs[4] = {0, 0, 0, 0};
  std::vector<float> frames(36, -9.0f), directions(12, -9.0f);
  ASSERT_EQ(LBC_UNEVAL_GET_LOCS(mode, &target, &elements, nullptr, ids, faceEdge, givenCounts, given, refCounts, refs,
                                &onSurface, surfaces, subs, frames.data(), directions.data()),
            0);
  framesNear(&directions[0], {1, 0, 0}, "normal at the reference point (closure word)");
  framesNear(&directions[3], {1, 0, 0}, "normal at the reference point (closure by its edges)");
  EXPECT_EQ(directions[6], -9.0f) << "an element without geometry writes nothing";
  framesNear(&directions[9], {0.5f, 0.8660254f, 0}, "normal at the mean on the open surface");
  // Column e3 of the frame is the normal, e1 runs along the angle.
  framesNear(&frames[0], {0, 0, 1, 1, 0, 0, 0, 1, 0}, "frame at angle 0");
}
