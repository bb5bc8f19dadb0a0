// Solid-modeller derivatives by differences on a sphere made in the kernel,
// against the closed form of the sphere R (cos v cos u, cos v sin u, sin v)
// on u in [0, 2 pi], v in [-pi/2, pi/2], and against the difference
// schemes applied to closed-form points.
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeSphere.hxx>
#include <cmath>
#include <vector>

#include "geom/eval/geopsderiv.h"
#include "platform/solidkernel/skimpl.h"
#include "platform/solidkernel/solidkernel.h"

namespace {

constexpr double kR = 2.5;
constexpr double kPi = 3.141592653589793238462643;

// The sphere's point and its derivatives: P, Pu, Pv, Puu, Pvv, Puv.
void sphere(double u, double v, double* r) {
  const double cu = std::cos(u), su = std::sin(u), cv = std::cos(v), sv = std::sin(v);
  const double x[18] = {kR * cv * cu,  kR * cv * su,  kR * sv,  -kR * cv * su, kR * cv * cu,  0,
                        -kR * sv * cu, -kR * sv * su, kR * cv,  -kR * cv * cu, -kR * cv * su, 0,
                        -kR * cv * cu, -kR * cv * su, -kR * sv, kR * sv * su,  -kR * sv * cu, 0};
  std::copy(x, x + 18, r);
}

int faceBox(int face, double* ub, double* vb) {
  double box[4];
  if (int rc = PK_FACE_find_uvbox(face, box)) return rc;
  ub[0] = box[0], ub[1] = box[2], vb[0] = std::max(box[1], -kPi / 2), vb[1] = std::min(box[3], kPi / 2);
  return 0;
}

class GeomEvalPsDeriv : public ::testing::Test {
 protected:
  void SetUp() override {
    const int journal = 0, len = 6;
    int ifail = -1;
    STAMOD(&journal, "KORVIN", &len, &ifail);
    ASSERT_EQ(ifail, 0);
    ASSERT_EQ(sk::registerBody(BRepPrimAPI_MakeSphere(kR).Shape(), &body_), 0);
    int n = 0, *faces = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(body_, &n, &faces), 0);
    ASSERT_GE(n, 1);
    face_ = faces[0];
    PK_MEMORY_free(faces);
    SgmPsDerivHooks h;
    h.faceUvBox = faceBox;
    SgmPsSetDerivHooks(h);
  }
  void TearDown() override {
    SgmPsSetDerivHooks({});
    int ifail = -1;
    STOMOD(&ifail);
  }
  int body_ = 0, face_ = 0;
};

void expectVec(const double* got, const double* want, double tol, const char* what) {
  const double s = std::max({1.0, std::fabs(want[0]), std::fabs(want[1]), std::fabs(want[2])});
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], tol * s) << what << "[" << c << "]";
}

TEST_F(GeomEvalPsDeriv, InteriorPointMatchesTheClosedForm) {
  SgmPsSurfDeriv d;
  d.Init();
  double out[21] = {}, want[18];
  const double u = 1.0, v = 0.3;
  ASSERT_EQ(d.Evaluate(face_, u, v, 3, out), 0);
  sphere(u, v, want);
  expectVec(out, want, 1e-12, "P");
  expectVec(out + 6, want + 3, 1e-7, "Su");
  expectVec(out + 9, want + 6, 1e-7, "Sv");
  expectVec(out + 12, want + 9, 1e-6, "Suu");
  expectVec(out + 15, want + 12, 1e-6, "Svv");
  expectVec(out + 18, want + 15, 1e-4, "Suv");
  double n[3];
  SgmVecCross3(out + 6, out + 9, n);
  expectVec(out + 3, n, 1e-15, "N");
  // The surface's tag gives the same answer as the face's.
  int surf = 0;
  ASSERT_EQ(PK_FACE_ask_surf(face_, &surf), 0);
  double again[21] = {};
  ASSERT_EQ(d.Evaluate(surf, u, v, 3, again), 0);
  for (int k = 0; k < 21; ++k) EXPECT_EQ(again[k], out[k]);
}

// Near the box's edge the stencil leaves the box: the one-sided scheme
// steps towards the middle, and its result is that scheme on the sphere's
// points (central differences differ from it by about h^2).
TEST_F(GeomEvalPsDeriv, EdgesOfTheBoxTakeOneSidedDifferencesTowardsTheMiddle) {
  const double h = 0.0001, v = 0.3;
  for (double u : {0.0003, 2 * kPi}) {
    SgmPsSurfDeriv d;
    d.Init();
    double out[21] = {};
    ASSERT_EQ(d.Evaluate(face_, u, v, 2, out), 0);
    const double b = u < kPi ? h : -h;
    double F[4][18];
    for (int i = 0; i < 4; ++i) sphere(u + i * b, v, F[i]);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(out[6 + c], (4 * F[1][c] - 3 * F[0][c] - F[2][c]) / (2 * b), 1e-9) << u;
      EXPECT_NEAR(out[12 + c], (2 * F[0][c] - 5 * F[1][c] + 4 * F[2][c] - F[3][c]) / (b * b), 1e-5) << u;
    }
    double want[18];
    sphere(u, v, want);
    expectVec(out + 6, want + 3, 1e-6, "Su");
  }
}

// A parameter outside the box is evaluated at the box's edge; at the pole
// the normal vanishes and the parameters move by 0.0001 towards the middle.
TEST_F(GeomEvalPsDeriv, ClampsAndMovesOffThePole) {
  SgmPsSurfDeriv d;
  d.Init();
  double out[21] = {}, want[18];
  ASSERT_EQ(d.Evaluate(face_, -1.0, 0.2, 1, out), 0);
  sphere(0.0, 0.2, want);
  expectVec(out, want, 1e-12, "P");
  ASSERT_EQ(d.Evaluate(face_, 1.0, 2.0, 1, out), 0);
  sphere(1.0, kPi / 2, want);
  expectVec(out, want, 1e-12, "pole point");
  sphere(1.0 + 0.0001, kPi / 2 - 0.0001, want);
  expectVec(out + 6, want + 3, 1e-6, "Su off the pole");
  EXPECT_GT(std::sqrt(SgmVecDot3(out + 3, out + 3)), 1e-8);
}

TEST_F(GeomEvalPsDeriv, DirectionsAndKernelFailures) {
  SgmPsSurfDeriv d;
  d.Init();
  EXPECT_EQ(d.direction, 'a');
  EXPECT_EQ(d.step, 0.0001);
  EXPECT_EQ(d.order, 0);
  double out9[9] = {}, out[21] = {};
  EXPECT_EQ(d.DirDerivs('w', 0.5, 0.5, 1, out9), 1);
  int surf = 0;
  ASSERT_EQ(PK_FACE_ask_surf(face_, &surf), 0);
  d.surface = surf;
  ASSERT_EQ(d.DirDerivs('u', 0.5, 0.2, 9, out9), 0);
  EXPECT_EQ(d.direction, 'U');
  EXPECT_EQ(d.order, 3);
  // A tag that is neither a surface nor a face: the face query's code.
  EXPECT_NE(d.Evaluate(body_, 0.5, 0.5, 1, out), 0);
  EXPECT_NE(d.Evaluate(987654, 0.5, 0.5, 1, out), 0);
}

TEST_F(GeomEvalPsDeriv, VertexAndVectorHelpers) {
  const double a[3] = {1, 2, 3}, b[3] = {-2, 0.5, 4};
  double c[3];
  SgmVecCross3(a, b, c);
  EXPECT_EQ(c[0], 2 * 4 - 3 * 0.5);
  EXPECT_EQ(c[1], 3 * -2 - 1 * 4);
  EXPECT_EQ(c[2], 1 * 0.5 - 2 * -2);
  EXPECT_EQ(SgmVecDot3(a, b), -2 + 1 + 12);
  int point = 0;
  EXPECT_NE(SgmPsVertexPoint(987654, &point), 0);
  int last = -1;
  ASSERT_EQ(PK_ERROR_ask_last(&last), 0);
  EXPECT_EQ(last, 0);  // cleared by the wrapper
  int* edges = nullptr;
  EXPECT_NE(SgmPsVertexEdges(987654, &edges), 0);
  ASSERT_EQ(PK_ERROR_ask_last(&last), 0);
  EXPECT_EQ(last, 0);
  int n = 0, *vertices = nullptr;
  ASSERT_EQ(PK_BODY_ask_vertices(body_, &n, &vertices), 0);
  if (n > 0) {
    EXPECT_EQ(SgmPsVertexPoint(vertices[0], &point), 0);
    EXPECT_NE(point, 0);
    EXPECT_EQ(SgmPsVertexEdges(vertices[0], &edges), 0);
    PK_MEMORY_free(edges);
  }
  PK_MEMORY_free(vertices);
}

}  // namespace
