// Area, centroid and inertia of trimmed surfaces: a trimmed plane against
// the polygon formulas of its loops, a trimmed freeform sheet against the
// modelling library's properties of the same trimmed face.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/eval/numerics/lineinteg.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmsurface.h"
#include "sgmocct.h"
#include "sgmtestblobs.h"
#include "trimclassfixtures.h"

namespace sgmtriminteg_test {
namespace {

using trimclass::polygon;
using trimclass::Pts;

// Integrals of 1, x, y, x^2, y^2, xy over polygons (counter-clockwise
// positive, clockwise holes negative).
struct PolyMoments {
  double a = 0, x = 0, y = 0, xx = 0, yy = 0, xy = 0;
  void add(const Pts& p) {
    for (size_t i = 0; i < p.size(); ++i) {
      const double x0 = static_cast<float>(p[i][0]), y0 = static_cast<float>(p[i][1]);
      const double x1 = static_cast<float>(p[(i + 1) % p.size()][0]), y1 = static_cast<float>(p[(i + 1) % p.size()][1]);
      const double c = x0 * y1 - x1 * y0;
      a += c / 2;
      x += (x0 + x1) * c / 6;
      y += (y0 + y1) * c / 6;
      xx += (x0 * x0 + x0 * x1 + x1 * x1) * c / 12;
      yy += (y0 * y0 + y0 * y1 + y1 * y1) * c / 12;
      xy += (x0 * y1 + 2 * x0 * y0 + 2 * x1 * y1 + x1 * y0) * c / 24;
    }
  }
};

const Pts kOuter = {{0.1, 0.1}, {0.8, 0.1}, {0.8, 0.4}, {0.4, 0.4}, {0.4, 0.9}, {0.1, 0.9}};
const Pts kHole = {{0.2, 0.15}, {0.2, 0.3}, {0.3, 0.3}, {0.3, 0.15}};
const Pts kTriangle = {{0.15, 0.5}, {0.3, 0.55}, {0.2, 0.8}};

TEST(TrimmedIntegration, PlaneAgainstPolygonMoments) {
  trimclass::Surface s = trimclass::trimmedPlane({polygon(kOuter), polygon(kHole)});
  PolyMoments want;
  want.add(kOuter);
  want.add(kHole);
  ASSERT_LT(want.a, 0.7 * 0.3 + 0.3 * 0.5);  // the hole is taken away
  const int n = 9, nsub = 1, four = 4, six = 6;
  float m[4], t[6];
  int status = -1;
  SRF_INTEGRATE(s.blob.data(), SRF_INTEGRAND_CENTROID, &n, &nsub, &four, m, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(m[3], want.a, 2e-6);
  EXPECT_NEAR(m[0], want.x, 2e-6);
  EXPECT_NEAR(m[1], want.y, 2e-6);
  EXPECT_NEAR(m[2], 0.0, 1e-7);
  SRF_INTEGRATE(s.blob.data(), SRF_INTEGRAND_INERTIA, &n, &nsub, &six, t, &status);
  ASSERT_EQ(status, 0);
  // xy, xz, yz, y^2 + z^2, x^2 + z^2, x^2 + y^2 on z = 0.
  EXPECT_NEAR(t[0], want.xy, 2e-6);
  EXPECT_NEAR(t[1], 0.0, 1e-7);
  EXPECT_NEAR(t[3], want.yy, 2e-6);
  EXPECT_NEAR(t[4], want.xx, 2e-6);
  EXPECT_NEAR(t[5], want.xx + want.yy, 2e-6);
  // The cached area and the centroid entry.
  float area = -5, mass = 0, moments[3], centroid[3];
  SgmCalcSurfaceArea(s.blob.data(), 9, &area);
  EXPECT_NEAR(area, want.a, 2e-6);
  float cached;
  std::memcpy(&cached, &s.blob[26], sizeof cached);
  EXPECT_EQ(cached, area);
  ASSERT_EQ(SgmCalcSurfaceCentroid(s.blob.data(), 9, moments, &mass, centroid), 0);
  EXPECT_NEAR(centroid[0], want.x / want.a, 1e-5);
  EXPECT_NEAR(centroid[1], want.y / want.a, 1e-5);
  // With a second hole and the parameters exchanged by the orientation
  // code, the area is the same.
  trimclass::Surface two =
      trimclass::trimmedPlane({polygon(kOuter), polygon(kHole), polygon({kTriangle[0], kTriangle[2], kTriangle[1]})});
  two.blob[4] = 1;
  PolyMoments w2 = want;
  w2.add({kTriangle[0], kTriangle[2], kTriangle[1]});
  const int one = 1;
  float a2 = 0;
  SRF_INTEGRATE(two.blob.data(), SRF_INTEGRAND_AREA, &n, &nsub, &one, &a2, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(a2, w2.a, 2e-6);
}

TEST(TrimmedIntegration, StatusesOfTheTrimmedPath) {
  // A trimming box of no height: status 1, sums untouched.
  trimclass::Surface s = trimclass::trimmedPlane({polygon(kOuter)});
  const int h = s.blob[5];
  s.blob[h - 1 + 5] = s.blob[h - 1 + 4];
  std::vector<float> work(SGM_TRIM_INTEG_WORK);
  float sums[1] = {42.0f};
  const int one = 1;
  int status = -1;
  SRF_INTEG_SPANS(s.blob.data(), SRF_INTEGRAND_AREA, &one, work.data(), sums, &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(sums[0], 42.0f);
  // The strips over given lists: the whole box in one strip, the loop's
  // area regardless of the list.
  const trimclass::Surface t = trimclass::trimmedPlane({polygon(kHole)});
  const float lists[4] = {0, 1, 0, 1};
  const int spans = 1;
  SRF_TRIM_SPAN_INTEG(t.blob.data(), lists, &spans, &spans, SRF_INTEGRAND_AREA, &one, sums);
  // One 9-point strip over v in [0, 1]: of its nodes only v = 0.5 +
  // 0.5 x (-0.61337...) = 0.1933 meets the square [0.2, 0.3] x [0.15, 0.3],
  // where the line's length is 0.1.
  EXPECT_NEAR(sums[0], 0.5 * 0.2606106964 * 0.1, 1e-7);
  SRF_INTEG_SPANS(t.blob.data(), SRF_INTEGRAND_AREA, &one, work.data(), sums, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(sums[0], 0.1 * 0.15, 1e-7);
}

TEST(TrimmedIntegration, FieldWeightedStrips) {
  // The field x + 1 at the (untransformed) sample point: the weighted area
  // is the first moment plus the area; a field that fails ends the
  // integration with its status.
  SrfLineIntegSetFieldHooks({[](int field, const float* p, float* value) {
    if (field == 99) return 7;
    *value = p[0] + 1.0f;
    return 0;
  }});
  const trimclass::Surface s = trimclass::trimmedPlane({polygon(kOuter), polygon(kHole)});
  PolyMoments want;
  want.add(kOuter);
  want.add(kHole);
  std::vector<float> work(SGM_TRIM_INTEG_WORK);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const int one = 1;
  int field = 5, status = -1;
  float sum = 0;
  SRF_INTEG_SPANS_FIELD(s.blob.data(), SRF_INTEGRAND_AREA, &one, work.data(), &field, identity, &sum, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NEAR(sum, want.x + want.a, 2e-6);
  field = 99;
  SRF_INTEG_SPANS_FIELD(s.blob.data(), SRF_INTEGRAND_AREA, &one, work.data(), &field, identity, &sum, &status);
  EXPECT_EQ(status, 7);
  SrfLineIntegSetFieldHooks({});
}

TopoDS_Wire pcurveWire(const Handle(Geom_Surface) & surface, const Pts& p) {
  BRepBuilderAPI_MakeWire wire;
  for (size_t k = 0; k < p.size(); ++k) {
    const auto& a = p[k];
    const auto& b = p[(k + 1) % p.size()];
    const Handle(Geom2d_TrimmedCurve) seg =
        GCE2d_MakeSegment(gp_Pnt2d(static_cast<float>(a[0]), static_cast<float>(a[1])),
                          gp_Pnt2d(static_cast<float>(b[0]), static_cast<float>(b[1])))
            .Value();
    wire.Add(BRepBuilderAPI_MakeEdge(seg, surface).Edge());
  }
  return wire.Wire();
}

TEST(TrimmedIntegration, FreeformSheetAgainstTheLibraryFace) {
  const sgmocct::SplineSurface bs =
      sgmocct::splineSurface(4, 3, {0, 0, 0, 0, 0.3, 0.55, 1, 1, 1, 1}, {0, 0, 0, 0.4, 1, 1, 1}, 6, 4, false);
  // The plane of the fixture as parent, replaced by the sheet.
  trimclass::Surface s = trimclass::trimmedPlane({polygon(kOuter), polygon(kHole)});
  const std::vector<int32_t> sheet = sgmtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, 1, 1, bs.data);
  std::vector<int32_t>& b = s.blob;
  const int h = b[5];
  const int parentAt = h - 1 + b[h] - 1;  // the parent's first word
  std::vector<int32_t> blob(b.begin(), b.begin() + parentAt);
  blob.insert(blob.end(), sheet.begin(), sheet.end());
  blob.insert(blob.end(), b.begin() + parentAt + b[parentAt + 1], b.end());
  blob[1] = static_cast<int32_t>(blob.size());
  // The same loops on the library's sheet.
  const Handle(Geom_Surface) surface(bs.occ);
  BRepBuilderAPI_MakeFace mk(surface, pcurveWire(surface, kOuter));
  mk.Add(pcurveWire(surface, kHole));
  ASSERT_TRUE(mk.IsDone());
  TopoDS_Face face = mk.Face();
  BRepLib::BuildCurves3d(face);
  GProp_GProps g;
  BRepGProp::SurfaceProperties(face, g, 1e-10);
  const double area = g.Mass();
  const gp_Pnt c = g.CentreOfMass();
  const int n = 9, nsub = 1, four = 4;
  float m[4];
  int status = -1;
  SRF_INTEGRATE(blob.data(), SRF_INTEGRAND_CENTROID, &n, &nsub, &four, m, &status);
  ASSERT_EQ(status, 0);
  EXPECT_NEAR(m[3], area, 2e-5 * area);
  EXPECT_NEAR(m[0] / m[3], c.X(), 2e-5 * (1 + std::fabs(c.X())));
  EXPECT_NEAR(m[1] / m[3], c.Y(), 2e-5 * (1 + std::fabs(c.Y())));
  EXPECT_NEAR(m[2] / m[3], c.Z(), 2e-5 * (1 + std::fabs(c.Z())));
}

}  // namespace
}  // namespace sgmtriminteg_test
