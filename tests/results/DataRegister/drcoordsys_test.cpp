// Result coordinate systems and the frame conventions of the register
// utilities, against frames and transformations worked by hand.
#include "results/DataRegister/drcoordsys.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "lp/eval/lphandle.h"
#include "results/DataRegister/drpattern.h"
#include "results/DataRegister/drregutil.h"
#include "results/util/femindex.h"
#include "tests/db/fem/node/femtest.h"
#include "utilities/message/message.h"

namespace {

std::vector<int> gMessages;
int recordForm(int code, int, const char*, const char*, int, const int*, int) {
  gMessages.push_back(code);
  return 0;
}

void expectMatrix(const float* m, const std::vector<double>& want, double tol = 1e-6) {
  ASSERT_NE(m, nullptr);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(m[k], want[static_cast<size_t>(k)], tol) << "entry " << k;
}

class DrCoordSysTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    FemSession::SetUp();
    LpRegisterAppListServices();
    ASSERT_EQ(
        DbFCreateElemTopology(2, "BAR2", 1, 1, 2, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 2, std::vector<int>{1, 2}.data(),
                              nullptr, nullptr, nullptr, std::vector<float>{0, 1}.data()),
        0);
    ASSERT_EQ(femtest::makeHex8Topology(11, "HEX8"), 0);
    FEMIndexFree();
    DrCoordSystemsClear();
    DrPatternsClear();
    gMessages.clear();
    previous = UiSetFormHook(recordForm);
  }
  void TearDown() override {
    UiSetFormHook(previous);
    DrEndRequest();
    DrCoordSystemsClear();
    DrPatternsClear();
    FEMIndexFree();
    FemSession::TearDown();
  }
  static void nodes(const std::vector<int>& ids, const std::vector<double>& xyz) {
    std::vector<int> frames(ids.size(), 0);
    std::vector<int> idv = ids;
    int dup = 0;
    ASSERT_EQ(
        DbCreateNodes(static_cast<int>(ids.size()), frames.data(), frames.data(), xyz.data(), 0, idv.data(), &dup), 0);
  }
  static void elem(int topology, int id, std::vector<int> nodeIds) {
    int tops = topology, zero = 0, conflict = 0, ids = id;
    ASSERT_EQ(
        DbFCreateElems(1, static_cast<int>(nodeIds.size()), &tops, &zero, &zero, nodeIds.data(), -1, &ids, &conflict),
        0);
  }
  static int frame(int type, const std::vector<float>& origin, const std::vector<float>& axes) {
    int label = 0, next = 0;
    EXPECT_EQ(DbFCreateCoordinateFrame(&label, type, origin.data(), axes.data(), &next), 0);
    return label;
  }
  UiFormHook previous = nullptr;
};

// A pattern of given natural points for one element kind.
struct Points {
  std::vector<int32_t> ids;
  std::vector<float> coords;
  DrCentroidPattern pattern;
  Points(int shape, int nodeCount, std::vector<float> natural)
      : ids(natural.size() / 4, DR_PTN_CENTROID_ID),
        coords(std::move(natural)),
        pattern(0, DrPtnKeyMake(shape, nodeCount, static_cast<int>(ids.size()), ids.data()), coords.data()) {}
};

TEST(DrTransformTest, VectorAndTensorBetweenFrames) {
  // A frame whose first axis is global Y.
  const float yFirst[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  float v[3] = {1, 0, 0};
  DrTransformVector(yFirst, nullptr, v);
  EXPECT_NEAR(v[0], 0, 1e-7);
  EXPECT_NEAR(v[1], 1, 1e-7);
  EXPECT_NEAR(v[2], 0, 1e-7);
  DrTransformVector(nullptr, yFirst, v);  // back into the frame
  EXPECT_NEAR(v[0], 1, 1e-7);
  EXPECT_NEAR(v[1], 0, 1e-7);

  // Uniaxial stress s along x' of a frame turned by 30 degrees about z:
  // global xx = s c^2, yy = s s^2, xy = s c s.
  const double a = M_PI / 6, c = std::cos(a), s = std::sin(a);
  const float turned[9] = {float(c), float(s), 0, float(-s), float(c), 0, 0, 0, 1};
  float t[6] = {100, 0, 0, 0, 0, 0};
  DrTransformTensor(turned, nullptr, t);
  EXPECT_NEAR(t[0], 100 * c * c, 1e-4);
  EXPECT_NEAR(t[1], 100 * s * s, 1e-4);
  EXPECT_NEAR(t[2], 0, 1e-5);
  EXPECT_NEAR(t[3], 100 * c * s, 1e-4);
  EXPECT_NEAR(t[4], 0, 1e-5);
  EXPECT_NEAR(t[5], 0, 1e-5);
  // From that frame straight into the frame whose x is global Y (turned by
  // 90): the stress axis lies at -60 degrees there.
  float u[6] = {100, 0, 0, 0, 0, 0};
  DrTransformTensor(turned, yFirst, u);
  const double c2 = std::cos(-M_PI / 3), s2 = std::sin(-M_PI / 3);
  EXPECT_NEAR(u[0], 100 * c2 * c2, 1e-4);
  EXPECT_NEAR(u[1], 100 * s2 * s2, 1e-4);
  EXPECT_NEAR(u[3], 100 * c2 * s2, 1e-4);
  // Shear yz in global, seen in a frame turned about x by 45 degrees:
  // principal form, yy' = tau, zz' = -tau.
  const double r = std::sqrt(0.5);
  const float aboutX[9] = {1, 0, 0, 0, float(r), float(r), 0, float(-r), float(r)};
  float w[6] = {0, 0, 0, 0, 10, 0};
  DrTransformTensor(nullptr, aboutX, w);
  EXPECT_NEAR(w[1], 10, 1e-5);
  EXPECT_NEAR(w[2], -10, 1e-5);
  EXPECT_NEAR(w[4], 0, 1e-5);
}

TEST_F(DrCoordSysTest, KeysAreNormalisedAndStoredTypesMapToKinds) {
  DrCoordSystem* global = DrGetCoordSystem(0, 0);
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(DrGetCoordSystem(0, 1), global);
  EXPECT_EQ(DrGetCoordSystem(7, 0), global);
  EXPECT_EQ(DrGetResultCoordSystem(3, 0), global);
  DrCoordSystem* material = DrGetResultCoordSystem(0, 4);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(material->kind, 2);
  EXPECT_EQ(DrGetResultCoordSystem(0, 5), material);
  const int cases[][2] = {{2, 3}, {20, 4}, {23, 7}, {24, 11}, {26, 14}, {27, 15}, {19, 8}, {29, 8}};
  for (const auto& k : cases) {
    DrCoordSystem* s = DrGetResultCoordSystem(4, k[0]);
    ASSERT_NE(s, nullptr) << k[0];
    EXPECT_EQ(s->kind, k[1]) << k[0];
  }
  EXPECT_EQ(DrGetResultCoordSystem(4, 25)->id, 4);  // stored frames keep their id
  EXPECT_EQ(DrGetResultCoordSystem(4, 20)->id, 0);
  // A missing user frame is the undefined system of its id, with 4600113.
  DrCoordSystem* missing = DrGetCoordSystem(42, 1);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->kind, 8);
  EXPECT_EQ(missing->id, 42);
  EXPECT_EQ(gMessages, std::vector<int>{DR_MSG_NO_FRAME});
  // Values in an undefined system are never transformed.
  float v[3] = {1, 2, 3};
  DrCoordSystem* result = nullptr;
  const double p[3] = {0, 0, 0};
  missing->TransformValues(p, 3, global, v, &result);
  EXPECT_EQ(result, missing);
  EXPECT_EQ(v[1], 2.0f);
}

TEST_F(DrCoordSysTest, UserFramesRectangularCylindricalSpherical) {
  const int rect = frame(1, {1, 2, 3}, {0, 1, 0, -1, 0, 0, 0, 0, 1});
  const int cyl = frame(2, {0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  const int sph = frame(3, {0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  DrCoordSystem* r = DrGetCoordSystem(rect, 1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->perPoint, 0);
  const double anywhere[3] = {5, 5, 5};
  expectMatrix(r->GetMatrixAtPoint(anywhere), {0, 1, 0, -1, 0, 0, 0, 0, 1});
  // A vector (1, 0, 0) of that frame is global (0, 1, 0).
  float v[3] = {1, 0, 0};
  DrCoordSystem* result = nullptr;
  r->TransformValues(anywhere, 3, DrGetCoordSystem(0, 0), v, &result);
  EXPECT_EQ(result, DrGetCoordSystem(0, 0));
  EXPECT_NEAR(v[1], 1, 1e-7);

  DrCoordSystem* c = DrGetCoordSystem(cyl, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->perPoint, 1);
  const double onY[3] = {0, 2, 5};
  expectMatrix(c->GetMatrixAtPoint(onY), {0, 1, 0, -1, 0, 0, 0, 0, 1});
  // A point on the axis gives the frame's own axes.
  const double onAxis[3] = {0, 0, 4};
  expectMatrix(c->GetMatrixAtPoint(onAxis), {1, 0, 0, 0, 1, 0, 0, 0, 1});
  // A radial vector at (0, 2, 5) is global +Y; a global X vector there is
  // minus tangential.
  float radial[3] = {3, 0, 0};
  c->TransformValues(onY, 3, DrGetCoordSystem(0, 0), radial, nullptr);
  EXPECT_NEAR(radial[0], 0, 1e-6);
  EXPECT_NEAR(radial[1], 3, 1e-6);
  float gx[3] = {1, 0, 0};
  DrGetCoordSystem(0, 0)->TransformValues(onY, 3, c, gx, nullptr);
  EXPECT_NEAR(gx[0], 0, 1e-6);
  EXPECT_NEAR(gx[1], -1, 1e-6);

  DrCoordSystem* s = DrGetCoordSystem(sph, 1);
  const double q = std::sqrt(0.5);
  const double diag[3] = {1, 1, 0};
  expectMatrix(s->GetMatrixAtPoint(diag), {q, q, 0, 0, 0, -1, -q, q, 0});
  const double pole[3] = {0, 0, 3};
  expectMatrix(s->GetMatrixAtPoint(pole), {1, 0, 0, 0, 1, 0, 0, 0, 1});

  float local[3] = {0, 2, 7};
  EXPECT_EQ(DrCoordSystemToLocalPoint(c, local), 0);
  EXPECT_NEAR(local[0], 2, 1e-6);
  EXPECT_NEAR(local[1], 90, 1e-4);
  EXPECT_NEAR(local[2], 7, 1e-6);
  EXPECT_EQ(DrCoordSystemToLocalPoint(DrGetCoordSystem(0, 0), local), 1);
}

TEST_F(DrCoordSysTest, DeletedFrameIsReadAgain) {
  const int id = frame(1, {0, 0, 0}, {0, 1, 0, -1, 0, 0, 0, 0, 1});
  const double p[3] = {0, 0, 0};
  DrCoordSystem* first = DrGetCoordSystem(id, 1);
  expectMatrix(first->GetMatrixAtPoint(p), {0, 1, 0, -1, 0, 0, 0, 0, 1});
  ASSERT_EQ(DbFDeleteCoordinateFrame(id), 0);
  int label = id, next = 0;
  const float axes[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
  const float origin[3] = {0, 0, 0};
  ASSERT_EQ(DbFCreateCoordinateFrame(&label, 1, origin, axes, &next), 0);
  ASSERT_EQ(label, id);
  DrCoordSystem* again = DrGetCoordSystem(id, 1);
  expectMatrix(again->GetMatrixAtPoint(p), {0, 0, 1, 1, 0, 0, 0, 1, 0});
  // The system handed out before stays usable.
  expectMatrix(first->GetMatrixAtPoint(p), {0, 1, 0, -1, 0, 0, 0, 0, 1});
}

TEST_F(DrCoordSysTest, ElementFramesOfAParallelogramShell) {
  nodes({1, 2, 3, 4}, {0, 0, 0, 2, 0, 0, 3, 2, 0, 1, 2, 0});
  elem(4, 10, {1, 2, 3, 4});
  ASSERT_EQ(FEMIndexValidate(), 0);
  const int e = FEMIndexElemPosition(10);
  Points centre(4, 4, {0.5f, 0.5f, 0, 0});
  int nt = -1;
  expectMatrix(DrGetCoordSystem(0, 3)->GetMatrix(e, 3, 0, &centre.pattern, &nt), {1, 0, 0, 0, 1, 0, 0, 0, 1});
  EXPECT_EQ(nt, 0);
  // Bisector: d1 = unit(3, 2), d2 = unit(1, -2); x = unit(d1 + d2), y =
  // unit(d1 - d2).
  const double d1[2] = {3 / std::sqrt(13.0), 2 / std::sqrt(13.0)}, d2[2] = {1 / std::sqrt(5.0), -2 / std::sqrt(5.0)};
  double x[2] = {d1[0] + d2[0], d1[1] + d2[1]}, y[2] = {d1[0] - d2[0], d1[1] - d2[1]};
  const double lx = std::hypot(x[0], x[1]), ly = std::hypot(y[0], y[1]);
  expectMatrix(DrGetCoordSystem(0, 4)->GetMatrix(e, 3, 0, &centre.pattern, &nt),
               {x[0] / lx, x[1] / lx, 0, y[0] / ly, y[1] / ly, 0, 0, 0, 1});
  // Material without angles: the first edge projected on the plane.
  expectMatrix(DrGetCoordSystem(0, 2)->GetMatrix(e, 3, 0, &centre.pattern, &nt), {1, 0, 0, 0, 1, 0, 0, 0, 1});
  // Quad convention at x = 0 (side c1-c4), 1 (side c2-c3) and 0.5.
  float f[9];
  Points sides(4, 4, {0, 0.5f, 0, 0, 1, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0});
  const double s = 1 / std::sqrt(5.0);
  ASSERT_EQ(DrQuadConvention(e, 0, &sides.pattern, f), 0);
  expectMatrix(f, {s, 2 * s, 0, 2 * s, -s, 0, 0, 0, -1});
  ASSERT_EQ(DrQuadConvention(e, 1, &sides.pattern, f), 0);
  expectMatrix(f, {s, 2 * s, 0, 2 * s, -s, 0, 0, 0, -1});
  // The shell convention: row 2 along the mid-side line (1, 0) ... here
  // (2, 0) -> x; row 3 = unit(e x row 2) with e = c4 - c1 = (1, 2).
  ASSERT_EQ(DrSolidShellConvention(e, 0, &sides.pattern, f), 0);
  expectMatrix(f, {0, 1, 0, 1, 0, 0, 0, 0, -1});
  EXPECT_TRUE(gMessages.empty());
  // The per-point systems 14 and 15 follow the conventions.
  expectMatrix(DrGetCoordSystem(0, 15)->GetMatrix(e, 3, 2, &sides.pattern, &nt), {s, 2 * s, 0, 2 * s, -s, 0, 0, 0, -1});
  EXPECT_EQ(DrGetCoordSystem(0, 15)->perPoint, 1);
}

TEST(DrRegUtilTest, FrameConventionsOnDegenerateAndWarpedGeometry) {
  // Square with its sides c1-c4 and c2-c3 of zero length: row 3 = (0, 0, 1).
  const float flat[12] = {0, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0, 0};
  float f[9];
  ASSERT_EQ(DrQuadShellFrame(flat, f), 0);
  EXPECT_EQ(f[6], 0.0f);
  EXPECT_EQ(f[8], 1.0f);
  EXPECT_EQ(DrQuadFrameAtPoint(flat, 0.5f, f), DR_STS_DEGENERATE_FRAME);
  // A square: at (1, 0) corner 2 with neighbours 3 and 1: (0,2,0) x (-2,0,0).
  const float sq[12] = {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0};
  float n[3];
  const float at10[2] = {1, 0};
  ASSERT_EQ(DrFaceNormalAtPoint(1, sq, at10, n), 0);
  EXPECT_NEAR(n[2], 1, 1e-7);
  // A warped face seen from corner 1 away from the corner warns 4012366.
  gMessages.clear();
  const UiFormHook prev = UiSetFormHook(recordForm);
  const float warped[12] = {0, 0, 0, 2, 0, 0, 2, 2, 1, 0, 2, 0};
  const float inside[2] = {0.5f, 0.5f}, corner[2] = {0, 0};
  ASSERT_EQ(DrFaceNormalAtPoint(7, warped, corner, n), 0);
  EXPECT_TRUE(gMessages.empty());
  ASSERT_EQ(DrFaceNormalAtPoint(7, warped, inside, n), 0);
  EXPECT_EQ(gMessages, std::vector<int>{DR_MSG_WARPED_FACE});
  UiSetFormHook(prev);
  // Wedge c1..c6: m2 - m1 along x, m3 - m1 along y: row 1 = z, row 3 = y.
  const float wedge[18] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 1, 0, 2, 0, 1, 2};
  ASSERT_EQ(DrWedgeFrame(f, wedge), 0);
  expectMatrix(f, {0, 0, 1, 1, 0, 0, 0, 1, 0});
  // Unit cube: mid-surface normal (x) = z of the bottom face, e = x.
  const float cube[24] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
  const float mid[3] = {0.5f, 0.5f, 0.5f};
  ASSERT_EQ(DrHexFrameAtPoint(f, 3, cube, mid), 0);
  expectMatrix(f, {0, 0, 1, 1, 0, 0, 0, 1, 0});
  float ref[12];
  EXPECT_EQ(DrElemReferencePoints(5, cube, ref), DR_STS_DEGENERATE_FRAME);
  ASSERT_EQ(DrElemReferencePoints(4, sq, ref), 0);
  EXPECT_EQ(ref[1], 1.0f);  // midpoint of nodes 1 and 4
  EXPECT_EQ(ref[3], 2.0f);  // midpoint of nodes 2 and 3
}

TEST_F(DrCoordSysTest, ElementValuesIntoTargetsAndTheDefaultSystem) {
  // A square shell turned so that its IJK x axis is global Y, and a bar
  // along global Y.
  nodes({1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 2, 0, -2, 2, 0, -2, 0, 0, 5, 0, 0, 5, 3, 0});
  elem(4, 1, {1, 2, 3, 4});
  elem(2, 2, {5, 6});
  ASSERT_EQ(FEMIndexValidate(), 0);
  const int shell = FEMIndexElemPosition(1), bar = FEMIndexElemPosition(2);
  Points two(4, 4, {0.5f, 0.5f, 0, 0, 0, 0, 0, 0});
  DrCoordSystem* ijk = DrGetCoordSystem(0, 3);
  DrCoordSystem* global = DrGetCoordSystem(0, 0);
  // Two tensors of uniaxial stress along IJK x: global yy.
  float t[12] = {50, 0, 0, 0, 0, 0, 80, 0, 0, 0, 0, 0};
  DrCoordSystem* result = nullptr;
  ijk->TransformElementValues(shell, &two.pattern, 6, global, t, &result);
  EXPECT_EQ(result, global);
  EXPECT_NEAR(t[0], 0, 1e-5);
  EXPECT_NEAR(t[1], 50, 1e-5);
  EXPECT_NEAR(t[7], 80, 1e-5);
  // Into the default system: global X projected on the shell, reported in
  // the system (0, 5); the stress along global Y stays yy.
  float d[12] = {50, 0, 0, 0, 0, 0, 50, 0, 0, 0, 0, 0};
  ijk->TransformElementValues(shell, &two.pattern, 6, DrGetCoordSystem(0, 10), d, &result);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->kind, 5);
  EXPECT_EQ(result->id, 0);
  EXPECT_NEAR(d[0], 0, 1e-5);
  EXPECT_NEAR(d[1], 50, 1e-5);
  // Bar values in IJK stay as they are under the default system.
  float b[3] = {1, 0, 0};
  Points one(2, 2, {0.5f, 0, 0, 0});
  ijk->TransformElementValues(bar, &one.pattern, 3, DrGetCoordSystem(0, 10), b, &result);
  EXPECT_EQ(result, ijk);
  EXPECT_EQ(b[0], 1.0f);
  // The bar's IJK frame (no orientation): x along the bar; the xy point is
  // moved along global X, where the bar direction has no component.
  int nt = 0;
  expectMatrix(ijk->GetMatrix(bar, 3, 0, &one.pattern, &nt), {0, 1, 0, 1, 0, 0, 0, 0, -1});
  ijk->TransformElementValues(bar, &one.pattern, 3, global, b, &result);
  EXPECT_NEAR(b[1], 1, 1e-7);
}

TEST_F(DrCoordSysTest, ElementValuesIntoACylindricalFramePerPoint) {
  nodes({1, 2, 3, 4}, {1, 0, 0, 3, 0, 0, 3, 2, 0, 1, 2, 0});
  elem(4, 1, {1, 2, 3, 4});
  ASSERT_EQ(FEMIndexValidate(), 0);
  const int cyl = frame(2, {0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  // Points at the nodes (1, 0, 0) and (3, 2, 0): global X vectors there.
  Points corners(4, 4, {0, 0, 0, 0, 1, 1, 0, 0});
  float v[6] = {1, 0, 0, 1, 0, 0};
  DrCoordSystem* result = nullptr;
  DrGetCoordSystem(0, 0)->TransformElementValues(FEMIndexElemPosition(1), &corners.pattern, 3, DrGetCoordSystem(cyl, 1),
                                                 v, &result);
  EXPECT_EQ(result, DrGetCoordSystem(cyl, 1));
  EXPECT_NEAR(v[0], 1, 1e-6);  // radial at (1, 0)
  EXPECT_NEAR(v[1], 0, 1e-6);
  const double r = std::hypot(3.0, 2.0);
  EXPECT_NEAR(v[3], 3 / r, 1e-6);  // radial and tangential parts at (3, 2)
  EXPECT_NEAR(v[4], -2 / r, 1e-6);
}

TEST(DrProjectAxisTest, AxisNormalToTheShellIsReplaced) {
  const float sq[12] = {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0};
  const float natural[3] = {0.5f, 0.5f, 0};
  const float R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  float m[9];
  // Axis 3 is normal: equal candidates, the row before (axis 2) is taken.
  DrProjectAxisOnElement(4, 4, sq, natural, R, 3, 0, 0, m);
  expectMatrix(m, {0, 1, 0, -1, 0, 0, 0, 0, 1});
  // Axis 1, flipped normal, turned by 90 degrees (as radians).
  DrProjectAxisOnElement(4, 4, sq, natural, R, 1, float(M_PI / 2), 1, m);
  expectMatrix(m, {0, -1, 0, -1, 0, 0, 0, 0, -1}, 1e-6);
}

TEST_F(DrCoordSysTest, PlainQueriesAndTheDump) {
  nodes({1, 2, 3, 4}, {0, 0, 0, 2, 0, 0, 3, 2, 0, 1, 2, 0});
  elem(4, 10, {1, 2, 3, 4});
  const int rect = frame(1, {0, 0, 0}, {0, 1, 0, -1, 0, 0, 0, 0, 1});
  float m[9];
  const double p[3] = {0, 0, 0};
  char text[32];
  std::snprintf(text, sizeof text, "Coord %d", rect);
  ASSERT_EQ(DrGetCoordMatrixAtPoint(text, p, m), 0);
  expectMatrix(m, {0, 1, 0, -1, 0, 0, 0, 0, 1});
  const float centre[4] = {0.5f, 0.5f, 0, 0};
  ASSERT_EQ(DrGetElemCoordMatrix("BISC", 10, centre, m), 0);
  EXPECT_NEAR(m[8], 1, 1e-6);
  EXPECT_GT(m[0], 0.9f);
  EXPECT_EQ(DrGetElemCoordMatrix("BISC", 99, centre, m), DR_STS_NO_ELEMENT_ID);

  char path[] = "/tmp/drcoordsysXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_EQ(DrCoordSystemsDump(path, "Overwrite"), 0);
  std::ifstream in(path);
  std::string first, line;
  std::getline(in, first);
  EXPECT_EQ(first, " DrCoordSystems bush Dump: itemCount=" + std::to_string(DrCoordSystemsItemCount()));
  int lines = 0;
  while (std::getline(in, line)) lines += line.find("DrOpTransform Dump") != std::string::npos;
  EXPECT_EQ(lines, DrCoordSystemsItemCount());
  std::remove(path);
}

TEST_F(DrCoordSysTest, NodeCoordinatesAreReadOncePerElement) {
  nodes({1, 2, 3, 4, 5, 6, 7, 8}, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1});
  elem(4, 1, {1, 2, 3, 4});
  elem(11, 2, {1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_EQ(FEMIndexValidate(), 0);
  const long before = DrElemNodeCoordsFills();
  int n = 0;
  const float* c = DrGetElemNodeCoords(FEMIndexElemPosition(1), &n);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(n, 4);
  (void)DrGetElemNodeCoords(FEMIndexElemPosition(1), &n);
  EXPECT_EQ(DrElemNodeCoordsFills(), before + 1);
  c = DrGetElemNodeCoords(FEMIndexElemPosition(2), &n);
  EXPECT_EQ(n, 8);
  EXPECT_EQ(c[3 * 6], 1.0f);
  EXPECT_EQ(c[3 * 6 + 2], 1.0f);
  EXPECT_EQ(DrElemNodeCoordsFills(), before + 2);
}

TEST_F(DrCoordSysTest, LocalDirectionsAndTheEndOfARequest) {
  nodes({1, 2, 3, 4}, {0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0});
  elem(4, 1, {1, 2, 3, 4});
  ASSERT_EQ(FEMIndexValidate(), 0);
  const int offsets[1] = {0};
  const float dirs[12] = {0, 2, 0, -3, 0, 0, 0, 0, 1, 1, 0, 0};
  DrSetLocalDirections(1, offsets, 12, dirs);
  Points two(4, 4, {0.5f, 0.5f, 0, 0, 0, 0, 0, 0});
  int nt = 0;
  DrCoordSystem* local = DrGetCoordSystem(0, 11);
  expectMatrix(local->GetMatrix(0, 3, 0, &two.pattern, &nt), {0, 1, 0, -1, 0, 0, 0, 0, 1});
  expectMatrix(local->GetMatrix(0, 3, 1, &two.pattern, &nt), {0, 0, 1, 1, 0, 0, 0, 1, 0});
  DrSetUnknownCoordSystemFlag();
  DrEndRequest();
  EXPECT_EQ(DrUnknownCoordSystemFlag(), 0);
  EXPECT_EQ(gMessages, std::vector<int>{DR_MSG_UNKNOWN_COORD_SYSTEM});
  EXPECT_EQ(DrGetLocalDirection(0, 0), nullptr);
  expectMatrix(local->GetMatrix(0, 3, 0, &two.pattern, &nt), {1, 0, 0, 0, 1, 0, 0, 0, 1});
  DrEndRequest();
  EXPECT_EQ(gMessages.size(), 1u);
}

}  // namespace

namespace {

TEST(DrCoordSysKeyTest, PatternDumpsNameTheSystemOfTheValues) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&text, &size);
  ASSERT_NE(f, nullptr);
  Points one(4, 4, {0.5f, 0.5f, 0, 0});
  const float values[3] = {1, 2, 3};
  const DrCoordSysKey key{7, 1};
  one.pattern.Dump(f, -1, 3, values, &key);
  DrCoordSysKeyDump(f, DrCoordSysKey{0, 15});
  std::fclose(f);
  const std::string dump(text, size);
  std::free(text);
  EXPECT_NE(dump.find("CID= 7, CTYPE= Coord"), std::string::npos) << dump;
  EXPECT_NE(dump.find("  Centroid Values= 1.000000e+00, 2.000000e+00, 3.000000e+00"), std::string::npos) << dump;
  EXPECT_NE(dump.find("CID= 0, CTYPE= QuadFrame"), std::string::npos) << dump;
}

}  // namespace
