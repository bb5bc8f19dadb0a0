// Fixtures of the surface refit tests on faces of Open CASCADE bodies: the
// test class (tolerance, nearest-point hook, the held result released
// after each test), holes drilled into a body, the frame that turns a
// body's seam, and the slab under a bumpy B-spline sheet of 4 x 3 spans.
#pragma once

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geom/build/buildhooks.h"
#include "sgm/sgmsurface.h"
#include "solidtools/pstools/psface2trim.h"
#include "solidtools/pstools/psrefit.h"
#include "tests/solidtools/pstools/psfaceconv.h"

namespace psrefittest {

// The refit tests' class: the geometry tolerance 2e-4 and the builders'
// nearest-point hook while a test runs; the refit's held result and the
// face conversion's state released after it.
class RefitTest : public psfaceconv::FaceConversion {
 protected:
  void SetUp() override {
    FaceConversion::SetUp();
    setGeoTol(2e-4f);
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
  int32_t* held_ = nullptr;
};

// A hole of radius r drilled from `centre`, inside the body, along `dir`
// out through one wall.
struct Hole {
  gp_Pnt centre;
  gp_Dir dir;
  double r;
};

inline TopoDS_Shape pierce(TopoDS_Shape body, const std::vector<Hole>& holes) {
  for (const Hole& h : holes) {
    BRepAlgoAPI_Cut cut(body, BRepPrimAPI_MakeCylinder(gp_Ax2(h.centre, h.dir), h.r, 20).Shape());
    EXPECT_TRUE(cut.IsDone() && !cut.HasErrors())
        << "a hole at (" << h.centre.X() << ", " << h.centre.Y() << ", " << h.centre.Z() << ") along (" << h.dir.X()
        << ", " << h.dir.Y() << ", " << h.dir.Z() << ")";
    body = cut.Shape();
  }
  return body;
}

// The frame of a body about the z axis, its x direction (where the seam of
// its surface lies) at the angle.
inline gp_Ax2 frameAt(double seam) { return gp_Ax2(gp::Origin(), gp::DZ(), gp_Dir(std::cos(seam), std::sin(seam), 0)); }

// A hole drilled from the z axis at height z out along the angle.
inline Hole radialHole(double angle, double z, double r) {
  return {gp_Pnt(0, 0, z), gp_Dir(std::cos(angle), std::sin(angle), 0), r};
}

// A slab 8 deep under a bumpy B-spline surface of 4 x 3 spans at uneven
// knots over [0, 12] x [0, 10], rational where asked.
inline TopoDS_Shape bsplineSlab(bool rational) {
  constexpr int kU = 7, kV = 6;
  TColgp_Array2OfPnt poles(1, kU, 1, kV);
  TColStd_Array2OfReal weights(1, kU, 1, kV);
  for (int i = 1; i <= kU; ++i)
    for (int j = 1; j <= kV; ++j) {
      poles(i, j) = gp_Pnt(12.0 * (i - 1) / (kU - 1), 10.0 * (j - 1) / (kV - 1),
                           4.0 + 0.8 * std::sin(1.3 * i) * std::cos(0.9 * j) + 0.15 * i);
      weights(i, j) = rational ? 1.0 + 0.35 * ((i * 3 + j * 5) % 4) : 1.0;
    }
  TColStd_Array1OfReal uKnots(1, 5), vKnots(1, 4);
  TColStd_Array1OfInteger uMults(1, 5), vMults(1, 4);
  const double uk[5] = {0, 0.2, 0.45, 0.7, 1}, vk[4] = {0, 0.3, 0.65, 1};
  for (int i = 1; i <= 5; ++i) uKnots(i) = uk[i - 1], uMults(i) = i == 1 || i == 5 ? 4 : 1;
  for (int i = 1; i <= 4; ++i) vKnots(i) = vk[i - 1], vMults(i) = i == 1 || i == 4 ? 4 : 1;
  Handle(Geom_BSplineSurface) top = new Geom_BSplineSurface(poles, weights, uKnots, vKnots, uMults, vMults, 3, 3);
  return BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(top, 1e-7).Face(), gp_Vec(0, 0, -8)).Shape();
}

// Upright holes through the slab's top at (x, y) of radius r.
inline std::vector<Hole> uprightHoles(const std::vector<std::array<double, 3>>& holes) {
  std::vector<Hole> out;
  for (const auto& h : holes) out.push_back({gp_Pnt(h[0], h[1], -6.0), gp::DZ(), h[2]});
  return out;
}

}  // namespace psrefittest
