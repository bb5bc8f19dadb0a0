// The surface refit against closed forms and Open CASCADE: refitted
// cylinders, tori and faces held by the solid modeller stay within the
// tolerance at dense points, in both the bicubic and the B-spline form;
// trimmed surfaces keep their loops; the statuses of surfaces that need no
// refit; and the quick area estimate against hand-worked values.
#include "solidtools/pstools/psrefit.h"

#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "geom/build/buildhooks.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "platform/solidkernel/skimpl.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmprepsurf.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmugtag.h"
#include "solidtools/pstools/pskernel.h"
#include "solidtools/pstools/psface2trim.h"
#include "tests/sgm/intersect/ixocct.h"
#include "tests/solidtools/pstools/psfaceconv.h"

namespace psrefit_test {
namespace {

constexpr double kPi = 3.141592653589793238462643;

// The largest value of dist over a dense grid of the result's parameters;
// every evaluation must succeed.
double worstOver(const int32_t* blob, const std::function<double(const double*)>& dist, int n = 40) {
  double worst = 0.0;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      double r[21];
      int st = -1;
      SrfevlDbl(blob, static_cast<double>(i) / n, static_cast<double>(j) / n, 1, r, &st);
      EXPECT_EQ(st, 0);
      if (st != 0) return 1e30;
      worst = std::max(worst, dist(r));
    }
  return worst;
}

struct Held {
  int32_t* p = nullptr;
  ~Held() { SurfaceRefit(PS_REFIT_RELEASE, nullptr, 0, 0, 0.0, &p); }
};

TEST(PsRefit, CylinderRefitsWithinToleranceInBothForms) {
  const double R = 2.0, tol = 0.001;
  const auto cyl = ixocct::cylinder(R, gp_Ax3(gp::XOY()), 0.0, 2 * kPi, 0.0, 4.0, true);
  auto onCylinder = [R](const double* p) { return std::fabs(std::hypot(p[0], p[1]) - R); };
  Held h;
  ASSERT_EQ(SurfaceRefit(PS_REFIT_QUIET, cyl.blob.data(), 7, 0, tol, &h.p), 0);
  EXPECT_EQ(h.p[0], 1003);
  EXPECT_EQ(h.p[h.p[5] - 1], 5);
  EXPECT_EQ(h.p[22], 1);  // the input's closure flags
  EXPECT_EQ(h.p[23], 0);
  EXPECT_LE(worstOver(h.p, onCylinder), tol);
  // The refit covers the whole cylinder: its corners are the input's.
  double r[21];
  int st = 0;
  SrfevlDbl(h.p, 1.0, 1.0, 0, r, &st);
  EXPECT_NEAR(r[0], R, 1e-5);
  EXPECT_NEAR(r[2], 4.0, 1e-5);

  ASSERT_EQ(SurfaceRefit(PS_REFIT_QUIET, cyl.blob.data(), 7, 1, tol, &h.p), 0);
  EXPECT_EQ(h.p[0], SGM_SURFACE_FORM_BSPLINE);
  EXPECT_EQ(h.p[h.p[5] + 1], 4);  // orders 4 x 4, non-rational
  EXPECT_EQ(h.p[h.p[5] + 2], 4);
  EXPECT_EQ(h.p[h.p[5] + 3], 0);
  EXPECT_LE(worstOver(h.p, onCylinder), tol);
}

TEST(PsRefit, TorusRefitAgreesWithOpenCascade) {
  const double tol = 0.0005;
  const auto torus = ixocct::torus(3.0, 1.0);
  Held h;
  ASSERT_EQ(SurfaceRefit(PS_REFIT_QUIET, torus.blob.data(), 0, 1, tol, &h.p), 0);
  const double worst = worstOver(h.p, [&](const double* p) {
    GeomAPI_ProjectPointOnSurf proj(gp_Pnt(p[0], p[1], p[2]), torus.occ);
    return proj.NbPoints() > 0 ? proj.LowerDistance() : 1e30;
  });
  EXPECT_LE(worst, tol);
}

TEST(PsRefit, SurfacesThatNeedNoRefit) {
  const auto cyl = ixocct::cylinder(1.0, gp_Ax3(gp::XOY()), 0.0, kPi, 0.0, 1.0, false);
  Held h;
  ASSERT_EQ(SurfaceRefit(PS_REFIT_QUIET, cyl.blob.data(), 0, 0, 0.01, &h.p), 0);
  const std::vector<int32_t> bicubic(h.p, h.p + h.p[1]);
  // A bicubic without the B-spline option: nothing to do; with it: straight
  // to the B-spline form, equal to the bicubic.
  EXPECT_EQ(SurfaceRefit(PS_REFIT_QUIET, bicubic.data(), 0, 0, 0.01, &h.p), PS_REFIT_NOTHING_TO_DO);
  ASSERT_EQ(SurfaceRefit(PS_REFIT_QUIET, bicubic.data(), 0, 1, 0.01, &h.p), 0);
  EXPECT_EQ(h.p[0], SGM_SURFACE_FORM_BSPLINE);
  // Span k of the B-spline is patch k of the bicubic: B-spline parameter
  // (k + s) / (a - 1) against the grid-line parameters of the bicubic.
  const int hl = bicubic[5], a = bicubic[hl], b = bicubic[hl + 1];
  for (int i = 0; i + 1 < a; ++i)
    for (int j = 0; j + 1 < b; ++j)
      for (double s : {0.0, 0.37, 1.0})
        for (double t : {0.2, 0.9}) {
          const double g0 = GeomBlobReal(bicubic.data(), hl + 2 + i), g1 = GeomBlobReal(bicubic.data(), hl + 3 + i);
          const double h0 = GeomBlobReal(bicubic.data(), hl + 2 + a + j),
                       h1 = GeomBlobReal(bicubic.data(), hl + 3 + a + j);
          double x[21], y[21];
          int sx = -1, sy = -1;
          SrfevlDbl(bicubic.data(), g0 + s * (g1 - g0), h0 + t * (h1 - h0), 0, x, &sx);
          SrfevlDbl(h.p, (i + s) / (a - 1), (j + t) / (b - 1), 0, y, &sy);
          ASSERT_EQ(sx, 0);
          ASSERT_EQ(sy, 0);
          for (int c = 0; c < 3; ++c) EXPECT_NEAR(x[c], y[c], 1e-5);
        }
  // B-splines of order 4 x 4 and of order 3 need no B-spline refit.
  const auto bs = ixocct::bspline([](int i, int j) { return gp_Pnt(i, j, 0.1 * i * j); });
  EXPECT_EQ(SurfaceRefit(PS_REFIT_QUIET, bs.blob.data(), 0, 1, 0.01, &h.p), PS_REFIT_NOTHING_TO_DO);
  std::vector<int32_t> order3 = bs.blob;
  order3[order3[5] + 1] = 3;
  EXPECT_EQ(SurfaceRefit(PS_REFIT_QUIET, order3.data(), 0, 1, 0.01, &h.p), PS_REFIT_NOTHING_TO_DO);
  // Composite and reference surfaces give their form.
  for (int form : {SGM_SURFACE_FORM_COMPOSITE_TRIM, SGM_SURFACE_FORM_REFERENCE}) {
    std::vector<int32_t> b = geomtest::surfaceBlob(form, {0, 0, 0, 0});
    EXPECT_EQ(SurfaceRefit(PS_REFIT_QUIET, b.data(), 0, 0, 0.01, &h.p), form);
  }
}

TEST(PsRefit, ReleaseOnlyAndZeroTolerance) {
  const auto plane = ixocct::plane(0.0, 0.0, 2.0, 0.0, 1.0);
  int32_t* p = nullptr;
  // Tolerance 0 is taken as 1e-5: a plane still needs only its corners.
  ASSERT_EQ(SurfaceRefit(PS_REFIT_QUIET, plane.blob.data(), 0, 0, 0.0, &p), 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[p[5]], 2);
  EXPECT_EQ(p[p[5] + 1], 2);
  EXPECT_EQ(SurfaceRefit(PS_REFIT_RELEASE, nullptr, 0, 0, 0.0, &p), 0);
  EXPECT_EQ(p, nullptr);
}

TEST(PsRefit, TooManyGridPoints) {
  // A bicubic B-spline sheet of 40 x 40 control points rippling up and
  // down: every span turns, and the lines of both directions multiply past
  // 5000 points.
  const int n = 40;
  std::vector<int32_t> data = {n, n, 4, 4, 0};
  std::vector<double> knots = {0, 0, 0, 0};
  for (int k = 1; k <= n - 4; ++k) knots.push_back(static_cast<double>(k) / (n - 3));
  knots.insert(knots.end(), {1, 1, 1, 1});
  for (int d = 0; d < 2; ++d)
    for (double x : knots) data.push_back(geomtest::word(x));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i)
      data.insert(data.end(), {geomtest::word(i), geomtest::word(j), geomtest::word((i + j) % 2 ? 0.8 : -0.8)});
  const std::vector<int32_t> sheet = geomtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, data);
  Held h;
  EXPECT_EQ(SurfaceRefit(PS_REFIT_QUIET, sheet.data(), 0, 0, 0.0001, &h.p), PS_REFIT_TOO_MANY_POINTS);
  // With messages, 38001321 names the surface through the pick-list name
  // of class 5 and the negated entity id.
  SgmSetEntityNameBuilder([](int classCode, int negatedId, int room, char* name) {
    return std::snprintf(name, static_cast<size_t>(room), "Class%d Ent%d", classCode, negatedId) > 0 ? 0 : 1;
  });
  testing::internal::CaptureStdout();
  EXPECT_EQ(SurfaceRefit(PS_REFIT_MESSAGES, sheet.data(), 417, 0, 0.0001, &h.p), PS_REFIT_TOO_MANY_POINTS);
  const std::string text = testing::internal::GetCapturedStdout();
  SgmSetEntityNameBuilder(nullptr);
  EXPECT_NE(text.find("for Class5 Ent-417, more than 5000"), std::string::npos) << text;
}

// The nearest points on surfaces that the start-up gives the builders.
class PsRefitTrimmed : public ::testing::Test {
 protected:
  void SetUp() override {
    GeomBuildHooks hooks;
    hooks.surfaceNearestPoint = [](const float* p, const int32_t* b, MemWordIndex m, float* u, float* v, float* r) {
      SGM_MDPTSFX(p, b, &m, u, v, r);
    };
    GeomBuildSetHooks(hooks);
  }
  void TearDown() override { GeomBuildSetHooks(GeomBuildHooks{}); }
};

TEST_F(PsRefitTrimmed, TrimmedSurfaceKeepsItsLoops) {
  // A cylinder trimmed to the rectangle [0.2, 0.8] x [0.25, 0.75] of its
  // parameters: the refit is trimmed again, and the corners of its loop lie
  // where the input's are in space.
  const double R = 1.5, H = 2.0, tol = 0.001;
  const auto cyl = ixocct::cylinder(R, gp_Ax3(gp::XOY()), 0.0, kPi, 0.0, H, false);
  const auto trimmed = ixtest::trimmed(cyl.blob, {{0.2f, 0.8f, 0.25f, 0.75f}});
  Held h;
  ASSERT_EQ(SurfaceRefit(PS_REFIT_QUIET, trimmed.data(), 0, 1, tol, &h.p), 0);
  ASSERT_EQ(h.p[0], SGM_SURFACE_FORM_TRIMMED);
  const int32_t* d = h.p + h.p[5] - 1;
  ASSERT_EQ(d[0], 1);
  const int32_t* parent = h.p + h.p[5] + h.p[h.p[5]] - 2;
  EXPECT_EQ(parent[0], SGM_SURFACE_FORM_BSPLINE);
  // Every trim point of the loop maps onto the input's rectangle boundary.
  const int n = d[6];
  ASSERT_GT(n, 0);
  for (int k = 0; k < n; ++k) {
    const int32_t* seg = d + 7 + 12 * k;
    for (int end = 0; end < 2; ++end) {
      // Segments lie in the parent's parameters; the trimmed blob's own
      // parameters are fractions of the trimming box.
      const double u = (GeomBlobReal(seg, end) - GeomBlobReal(d, 2)) / (GeomBlobReal(d, 3) - GeomBlobReal(d, 2));
      const double v = (GeomBlobReal(seg, 4 + end) - GeomBlobReal(d, 4)) / (GeomBlobReal(d, 5) - GeomBlobReal(d, 4));
      double r[21];
      int st = -1;
      SrfevlDbl(h.p, u, v, 0, r, &st);
      ASSERT_EQ(st, 0);
      EXPECT_NEAR(std::hypot(r[0], r[1]), R, tol);
      const double angle = std::atan2(r[1], r[0]) / kPi, height = r[2] / H;
      const double off = std::min(
          {std::fabs(angle - 0.2), std::fabs(angle - 0.8), std::fabs(height - 0.25), std::fabs(height - 0.75)});
      EXPECT_LT(off, 0.002) << k;
      EXPECT_GT(angle, 0.2 - 0.002);
      EXPECT_LT(angle, 0.8 + 0.002);
    }
  }
}

// A quarter torus held by the solid modeller, its torus face as a
// form-1010 blob stored with its edge uses.
class PsRefitKernelFace : public psfaceconv::FaceConversion {
 protected:
  void SetUp() override {
    FaceConversion::SetUp();
    setGeoTol(2e-4f);
    GeomBuildHooks hooks;
    hooks.surfaceNearestPoint = [](const float* p, const int32_t* b, MemWordIndex m, float* u, float* v, float* r) {
      SGM_MDPTSFX(p, b, &m, u, v, r);
    };
    GeomBuildSetHooks(hooks);
    shape = BRepPrimAPI_MakeTorus(3.0, 1.0, kPi / 2).Shape();
    face = psfaceconv::faceOfClass(bodyFaces(shape), SK_CLASS_TORUS);
    ASSERT_NE(face, 0);
    blob = faceBlob(face);
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
      Handle(Geom_Surface) s = BRep_Tool::Surface(TopoDS::Face(ex.Current()));
      if (s->DynamicType() == STANDARD_TYPE(Geom_ToroidalSurface)) occ = s;
    }
    ASSERT_FALSE(occ.IsNull());
  }
  void TearDown() override {
    PSFace2TrimSf(1, nullptr);
    GeomBuildSetHooks(GeomBuildHooks{});
    FaceConversion::TearDown();
  }
  TopoDS_Shape shape;
  int face = 0;
  std::vector<int32_t> blob;
  Handle(Geom_Surface) occ;
};

TEST_F(PsRefitKernelFace, RefitStaysWithinToleranceOfTheFaceAtDensePoints) {
  for (double tol : {0.01, 0.0005})
    for (int nurbs : {0, 1}) {
      Held h;
      ASSERT_EQ(SurfaceRefit(PS_REFIT_QUIET, blob.data(), 0, nurbs, tol, &h.p), 0);
      const double worst = worstOver(h.p, [&](const double* p) {
        GeomAPI_ProjectPointOnSurf proj(gp_Pnt(p[0], p[1], p[2]), occ);
        return proj.NbPoints() > 0 ? proj.LowerDistance() : 1e30;
      });
      EXPECT_LE(worst, tol) << "tolerance " << tol << " nurbs " << nurbs;
      // The refit covers the face: its points inside its loops lie on the
      // kernel's face.
      int inside = 0;
      for (double u = 0.05; u < 1.0; u += 0.1)
        for (double v = 0.05; v < 1.0; v += 0.1) {
          int code = h.p[0] == SGM_SURFACE_FORM_TRIMMED ? 1 : 0;
          if (code) IN_OUT_ON_DBL(h.p, &u, &v, &code);
          if (code != 0) continue;
          ++inside;
          double r[21];
          int st = -1;
          SrfevlDbl(h.p, u, v, 0, r, &st);
          ASSERT_EQ(st, 0);
          EXPECT_LT(faceDistance(face, r), tol + 2e-4) << "(" << u << ", " << v << ")";
        }
      EXPECT_GT(inside, 10);
    }
}

TEST(PsRefitArea, EstimatesAgainstHandWorkedValues) {
  // Planes: exact whatever the sampling (|Su| = |Sv|: 5 x 5; |Su| = 3 |Sv|:
  // 9 x 3).
  EXPECT_NEAR(SgmSurfaceAreaEstimate(ixocct::plane(0.0, 0.0, 2.0, 0.0, 2.0).blob.data()), 4.0, 1e-6);
  EXPECT_NEAR(SgmSurfaceAreaEstimate(ixocct::plane(1.0, 0.0, 3.0, 0.0, 1.0).blob.data()), 3.0, 1e-6);
  // A cylinder: 2 pi r h.
  const auto cyl = ixocct::cylinder(2.0, gp_Ax3(gp::XOY()), 0.0, 2 * kPi, 0.0, 3.0, true);
  EXPECT_NEAR(SgmSurfaceAreaEstimateShim(cyl.blob.data()), 2 * kPi * 2.0 * 3.0, 1e-4);
  // A sphere: |Su| = 2 pi r cos(lat) against |Sv| = pi r, so nv = 3 and nu
  // = int(6 cos 30) = 5; 15 points become the 5 x 5 grid at 0.1 .. 0.9:
  // 2 pi^2 r^2 times the mean of cos(lat) at lat = -0.4 pi .. 0.4 pi.
  const double r = 1.5;
  double mean = 0.0;
  for (double v : {0.1, 0.3, 0.5, 0.7, 0.9}) mean += std::cos(-kPi / 2 + kPi * v) / 5;
  EXPECT_NEAR(SgmSurfaceAreaEstimate(ixocct::sphere(r).blob.data()), 2 * kPi * kPi * r * r * mean, 1e-4);
  // Curves are not surfaces.
  std::vector<int32_t> line(30, 0);
  line[0] = 101;
  EXPECT_EQ(SgmSurfaceAreaEstimate(line.data()), -1.0);
}

}  // namespace
}  // namespace psrefit_test
