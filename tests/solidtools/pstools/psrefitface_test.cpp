// The surface refit of faces held by the solid modeller with holes: the
// face is converted into a trimmed surface, its parent refitted and its
// loops carried over, so the result keeps every hole. Its area by Green's
// theorem over the refitted loops is checked against Open CASCADE's area of
// the trimmed face, its interior points against the holes' cylinders.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <cmath>
#include <vector>

#include "geom/build/buildhooks.h"
#include "sgm/sgmsurface.h"
#include "solidtools/pstools/psface2trim.h"
#include "solidtools/pstools/psrefit.h"
#include "tests/solidtools/pstools/psfaceconv.h"
#include "utilities/message/message.h"

namespace psrefitface_test {
namespace {

struct Hole {
  double x, y, r;
};

// A plate of 20 x 20 x 2 pierced by upright cylinders.
TopoDS_Shape piercedPlate(const std::vector<Hole>& holes) {
  TopoDS_Shape shape = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 20, 20, 2).Shape();
  for (const Hole& h : holes)
    shape = BRepAlgoAPI_Cut(shape, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(h.x, h.y, -1), gp::DZ()), h.r, 4).Shape())
                .Shape();
  return shape;
}

// Open CASCADE's area of the plate's top face (z = 2).
double topFaceArea(const TopoDS_Shape& shape) {
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    GProp_GProps props;
    BRepGProp::SurfaceProperties(ex.Current(), props);
    if (std::fabs(props.CentreOfMass().Z() - 2.0) < 1e-9) return props.Mass();
  }
  return -1.0;
}

class PsRefitHoles : public psfaceconv::FaceConversion {
 protected:
  void SetUp() override {
    FaceConversion::SetUp();
    setGeoTol(2e-4f);
    // The nearest points on surfaces that the start-up gives the builders.
    GeomBuildHooks hooks;
    hooks.surfaceNearestPoint = [](const float* p, const int32_t* b, MemWordIndex m, float* u, float* v, float* r) {
      SGM_MDPTSFX(p, b, &m, u, v, r);
    };
    GeomBuildSetHooks(hooks);
  }
  void TearDown() override {
    SurfaceRefit(PS_REFIT_RELEASE, nullptr, 0, 0, 0.0, &held_);
    PSFace2TrimSf(1, nullptr);
    GeomBuildSetHooks(GeomBuildHooks{});
    FaceConversion::TearDown();
  }
  // The kernel face of the plate's top.
  int topFace(const TopoDS_Shape& shape) {
    for (int f : bodyFaces(shape)) {
      double box[6];
      int ifail = -1;
      ENBXEN(&f, box, &ifail);
      if (std::fabs(box[2] - 2.0) < 1e-9 && std::fabs(box[5] - 2.0) < 1e-9) return f;
    }
    return 0;
  }
  // The area of a trimmed blob by Green's theorem over its loops (in the
  // parent's parameters, taken into the blob's square through the box).
  static double greenArea(const int32_t* out) {
    const int n = out[27];
    double area = 0.0;
    const double gx[2] = {-0.5773502691896258, 0.5773502691896258};
    float box[4];
    GeomBlobGetReals(out, 29, box, 4);
    int w = 33;
    for (int k = 0; k < n; ++k) {
      const int m = out[w++];
      for (int s = 0; s < m; ++s, w += 12) {
        float g[12];
        GeomBlobGetReals(out, w, g, 12);
        for (int e = 0; e < 2; ++e) {
          g[e] = (g[e] - box[0]) / (box[1] - box[0]), g[e + 2] /= box[1] - box[0];
          g[e + 4] = (g[e + 4] - box[2]) / (box[3] - box[2]), g[e + 6] /= box[3] - box[2];
        }
        constexpr int kSteps = 24;
        for (int q = 0; q < kSteps; ++q)
          for (double x : gx) {
            const double t = (q + 0.5 * (1.0 + x)) / kSteps;
            const double su = psfaceconv::hermite(g[0], g[1], g[2], g[3], t);
            const double v = psfaceconv::hermite(g[4], g[5], g[6], g[7], t);
            const double dvdt = psfaceconv::hermiteD(g[4], g[5], g[6], g[7], t);
            area += 0.5 / kSteps * primitive(out, su, v) * dvdt;
          }
      }
    }
    return std::fabs(area);
  }
  // Refits the top face of the plate with the holes and checks the result.
  void refitAndCheck(const std::vector<Hole>& holes, int nurbs, double tol) {
    const TopoDS_Shape shape = piercedPlate(holes);
    const int face = topFace(shape);
    ASSERT_NE(face, 0);
    const std::vector<int32_t> blob = faceBlob(face);
    ASSERT_EQ(SurfaceRefit(PS_REFIT_QUIET, blob.data(), 0, nurbs, tol, &held_), 0);
    const int32_t* out = held_;
    ASSERT_EQ(out[0], SGM_SURFACE_FORM_TRIMMED);
    EXPECT_EQ(out[27], static_cast<int>(holes.size()) + 1) << "the outer loop and one loop a hole";
    const int32_t* parent = out + out[5] + out[out[5]] - 2;
    EXPECT_EQ(parent[0], nurbs ? SGM_SURFACE_FORM_BSPLINE : SGM_SURFACE_FORM_PATCH_NETWORK);
    const double occArea = topFaceArea(shape);
    ASSERT_GT(occArea, 0.0);
    EXPECT_NEAR(greenArea(out) / occArea, 1.0, 1e-4);
    // Points inside the loops lie on the top and off every hole; points of
    // the holes are outside.
    int inside = 0, inHole = 0;
    for (double u = 0.025; u < 1.0; u += 0.05)
      for (double v = 0.025; v < 1.0; v += 0.05) {
        double r[21] = {};
        int es = -1;
        SrfevlDbl(out, u, v, 0, r, &es);
        ASSERT_EQ(es, 0);
        int code = 1;
        IN_OUT_ON_DBL(out, &u, &v, &code);
        double clearance = 1e30;
        for (const Hole& h : holes) clearance = std::min(clearance, std::hypot(r[0] - h.x, r[1] - h.y) - h.r);
        if (code == 0) {
          ++inside;
          EXPECT_NEAR(r[2], 2.0, tol);
          EXPECT_GT(clearance, -2 * tol) << "(" << u << ", " << v << ") lies in a hole";
        } else if (clearance < -0.1) {
          ++inHole;
        }
      }
    EXPECT_GT(inside, 100);
    EXPECT_GT(inHole, 0);
  }
  int32_t* held_ = nullptr;
};

TEST_F(PsRefitHoles, FaceWithOneHoleKeepsIt) {
  for (int nurbs : {0, 1}) {
    SCOPED_TRACE(nurbs);
    refitAndCheck({{10, 10, 3}}, nurbs, 1e-4);
  }
}

TEST_F(PsRefitHoles, FaceWithTwoHolesKeepsBoth) {
  for (int nurbs : {0, 1}) {
    SCOPED_TRACE(nurbs);
    refitAndCheck({{5.5, 9, 2}, {13, 11.5, 3.5}}, nurbs, 1e-4);
  }
}

TEST_F(PsRefitHoles, ConversionFailureIsStatusOne) {
  // A face whose stored surface has no edge uses: the circle refuses the
  // exact conversion and the fit finds no loops.
  const TopoDS_Shape shape = piercedPlate({{10, 10, 3}});
  const int face = topFace(shape);
  ASSERT_NE(face, 0);
  std::vector<int32_t> b = faceBlob(face);
  const int32_t surface = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, b);
  const char* handles[1] = {"bare"};
  const int kernelTags[1] = {face}, kinds[1] = {0}, ids[1] = {surface};
  ASSERT_EQ(SgmDbCCadModelTagEntry(model_, 3, 1, 1, 0, handles, kernelTags, kinds, ids, nullptr, nullptr), 0);
  b[28] = SgmDbLastCreatedModelTag();
  EXPECT_EQ(SurfaceRefit(PS_REFIT_QUIET, b.data(), 0, 0, 1e-3, &held_), PS_REFIT_CONVERSION);
}

}  // namespace
}  // namespace psrefitface_test
