// Fit conversion of faces of closed surfaces: the whole sphere pierced
// beside the seam, across it, near a pole and through the poles, and full
// walls of a cylinder and a cone and a whole torus pierced across the seam,
// turned so that the seam lies anywhere, over fixed seeds. The seam's two sides bound the face a whole period apart, so
// the loops enclose the face: Green's theorem over them gives Open
// CASCADE's area, the boundary runs on the face's edges, points inside the
// loops lie on the face, and each hole's centre lies outside the result.
#include <gtest/gtest.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <GProp_GProps.hxx>
#include <TopoDS.hxx>
#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <vector>

#include "solidtools/pstools/psexact.h"
#include "solidtools/pstools/psfit.h"
#include "tests/solidtools/pstools/psfaceconv.h"
#include "utilities/memory/mem.h"

namespace psfitclosed_test {
namespace {

constexpr double kR = 5.0;

// A hole of radius r drilled from the centre out along longitude `lon` and
// latitude `lat`.
struct Hole {
  double lon, lat, r;
  gp_Dir dir() const { return gp_Dir(std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)); }
};

class PsFitClosed : public psfaceconv::FaceConversion {
 protected:
  void SetUp() override {
    FaceConversion::SetUp();
    setGeoTol(2e-4f);
  }
  static float geoTol() {
    float t = 0.001f;
    if (SgmGetGeoTol(&t) != 0) t = 0.001f;
    return t;
  }
  // The parameters of the result nearest to p: a coarse grid, then
  // Gauss-Newton steps.
  static void nearestUv(const int32_t* out, const gp_Pnt& p, double* bu, double* bv) {
    double best = 1e300;
    constexpr int kGrid = 48;
    for (int i = 0; i <= kGrid; ++i)
      for (int j = 0; j <= kGrid; ++j) {
        double r[21] = {};
        int st = -1;
        SrfevlDbl(out, double(i) / kGrid, double(j) / kGrid, 0, r, &st);
        const double d = std::hypot(r[0] - p.X(), r[1] - p.Y(), r[2] - p.Z());
        if (st == 0 && d < best) best = d, *bu = double(i) / kGrid, *bv = double(j) / kGrid;
      }
    for (int it = 0; it < 30; ++it) {
      double r[21] = {};
      int st = -1;
      SrfevlDbl(out, *bu, *bv, 1, r, &st);
      if (st != 0) return;
      const double d[3] = {p.X() - r[0], p.Y() - r[1], p.Z() - r[2]};
      const double *su = r + 6, *sv = r + 9;
      const double a = su[0] * su[0] + su[1] * su[1] + su[2] * su[2], b = su[0] * sv[0] + su[1] * sv[1] + su[2] * sv[2],
                   c = sv[0] * sv[0] + sv[1] * sv[1] + sv[2] * sv[2];
      const double pu = su[0] * d[0] + su[1] * d[1] + su[2] * d[2], pv = sv[0] * d[0] + sv[1] * d[1] + sv[2] * d[2];
      const double det = a * c - b * b;
      if (!(det > 0)) return;
      *bu = std::clamp(*bu + (c * pu - b * pv) / det, 0.0, 1.0);
      *bv = std::clamp(*bv + (a * pv - b * pu) / det, 0.0, 1.0);
    }
  }
  // The face of the body whose surface is of the type, converted by
  // fitting and checked; hits are the points where the holes' axes leave
  // through it.
  void fitFace(const TopoDS_Shape& body, GeomAbs_SurfaceType type, const std::vector<gp_Pnt>& hits) {
    int face = 0;
    TopoDS_Face occFace;
    for (int f : bodyFaces(body)) {
      const TopoDS_Face tf = TopoDS::Face(sk::find(f)->shape);
      if (BRepAdaptor_Surface(tf).GetType() == type) face = f, occFace = tf;
    }
    ASSERT_NE(face, 0);
    const std::vector<int32_t> blob = faceBlob(face);
    int32_t* out = nullptr;
    ASSERT_EQ(PSFace2TrimSfFit(0, blob.data(), &out), 0);
    ASSERT_NE(out, nullptr);
    // Area within 1e-4 of the library's, boundary on the edges, the inside
    // on the face.
    checkConverted(face, out, 1.1 * geoTol(), 1e-4);
    GProp_GProps props;
    BRepGProp::SurfaceProperties(occFace, props, 1e-10);
    EXPECT_GT(props.Mass(), 0.0);
    for (const gp_Pnt& hit : hits) {
      double u = 0, v = 0;
      nearestUv(out, hit, &u, &v);
      int code = 0;
      IN_OUT_ON_DBL(out, &u, &v, &code);
      // Outside; a pole outside the face lies beyond the trimming box, on
      // the edge of the result's square.
      EXPECT_NE(code, 0) << "hole centre (" << hit.X() << ", " << hit.Y() << ", " << hit.Z() << ")";
    }
    MEM_FREE(MEM_APPL_SGM, out);
  }
  // The sphere turned so that its seam lies at the angle, pierced by the
  // holes, its spherical face converted by fitting.
  void fitAndCheck(const char* what, double seam, const std::vector<Hole>& holes) {
    SCOPED_TRACE(what);
    SCOPED_TRACE(seam);
    TopoDS_Shape body =
        BRepPrimAPI_MakeSphere(gp_Ax2(gp::Origin(), gp::DZ(), gp_Dir(std::cos(seam), std::sin(seam), 0)), kR).Shape();
    std::vector<gp_Pnt> hits;
    for (const Hole& h : holes) {
      body =
          BRepAlgoAPI_Cut(body, BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), h.dir()), h.r, 2 * kR).Shape()).Shape();
      hits.push_back(gp::Origin().Translated(gp_Vec(h.dir()) * kR));
    }
    fitFace(body, GeomAbs_Sphere, hits);
  }
};

TEST_F(PsFitClosed, HolesBesideAcrossTheSeamNearAndThroughAPole) {
  fitAndCheck("one hole", 0.0, {{2.0, 0.3, 1.5}});
  fitAndCheck("one hole across the seam", 0.0, {{0.0, -0.2, 1.5}});
  fitAndCheck("a hole across the seam and one near a pole", 1.1, {{1.1, 0.1, 1.4}, {3.6, 1.2, 1.0}});
  fitAndCheck("a hole through a pole", 0.7, {{1.0, -M_PI / 2, 1.2}});
  fitAndCheck("holes through both poles", 2.9, {{0.0, -M_PI / 2, 1.0}, {0.0, M_PI / 2, 1.6}});
}

// The seam anywhere, two holes at random places; an odd seed puts the first
// hole on the seam.
TEST_F(PsFitClosed, SeededHoles) {
  for (unsigned seed : {3u, 14u, 27u, 38u}) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double seam = 2 * M_PI * unit(gen);
    const double a1 = seed % 2 ? seam : 2 * M_PI * unit(gen), a2 = a1 + 1.5 + 3.0 * unit(gen);
    const double lat1 = -1.1 + 2.2 * unit(gen), lat2 = -1.1 + 2.2 * unit(gen);
    fitAndCheck("seeded", seam, {{a1, lat1, 0.7 + 0.7 * unit(gen)}, {a2, lat2, 0.7 + 0.7 * unit(gen)}});
  }
}

// Full walls of a cylinder and a cone and a whole torus, turned so that
// the seam lies anywhere, pierced by two holes, the first across the seam.
TEST_F(PsFitClosed, WallsWithAHoleAcrossTheSeam) {
  auto radial = [](double angle) { return gp_Dir(std::cos(angle), std::sin(angle), 0); };
  auto drill = [](const TopoDS_Shape& body, const gp_Pnt& from, const gp_Dir& dir, double r) {
    return BRepAlgoAPI_Cut(body, BRepPrimAPI_MakeCylinder(gp_Ax2(from, dir), r, 20).Shape()).Shape();
  };
  for (unsigned seed : {19u}) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double seam = 2 * M_PI * unit(gen), other = seam + 2.0 + 2.0 * unit(gen);
    const gp_Ax2 frame(gp::Origin(), gp::DZ(), radial(seam));
    {
      SCOPED_TRACE("cylinder");
      const double z1 = 3 + 2 * unit(gen), z2 = 6 + 2 * unit(gen);
      const TopoDS_Shape body =
          drill(drill(BRepPrimAPI_MakeCylinder(frame, 6, 10).Shape(), gp_Pnt(0, 0, z1), radial(seam), 1.2),
                gp_Pnt(0, 0, z2), radial(other), 1.0);
      fitFace(body, GeomAbs_Cylinder,
              {gp_Pnt(0, 0, z1).Translated(gp_Vec(radial(seam)) * 6),
               gp_Pnt(0, 0, z2).Translated(gp_Vec(radial(other)) * 6)});
    }
    {
      SCOPED_TRACE("cone");
      // Radius 6 at z = 0 to 3 at z = 10: 5.1 at z = 3, 3.9 at z = 7.
      const TopoDS_Shape body =
          drill(drill(BRepPrimAPI_MakeCone(frame, 6, 3, 10).Shape(), gp_Pnt(0, 0, 3), radial(seam), 1.0),
                gp_Pnt(0, 0, 7), radial(other), 0.8);
      fitFace(body, GeomAbs_Cone,
              {gp_Pnt(0, 0, 3).Translated(gp_Vec(radial(seam)) * 5.1),
               gp_Pnt(0, 0, 7).Translated(gp_Vec(radial(other)) * 3.9)});
    }
    {
      SCOPED_TRACE("torus");
      const gp_Pnt c1 = gp::Origin().Translated(gp_Vec(radial(seam)) * 6);
      const gp_Pnt c2 = gp::Origin().Translated(gp_Vec(radial(other)) * 6);
      const TopoDS_Shape body =
          drill(drill(BRepPrimAPI_MakeTorus(frame, 6, 2.5).Shape(), c1, gp::DZ(), 0.8), c2, radial(other), 0.7);
      fitFace(body, GeomAbs_Torus, {c1.Translated(gp_Vec(0, 0, 2.5)), c2.Translated(gp_Vec(radial(other)) * 2.5)});
    }
  }
}

// Parts of cylinder and cone walls that run across the seam (the far side
// cut away by a box), the seam turned anywhere: the exact conversion, whose
// boundary box straddles the seam, against the modelling library's face.
TEST_F(PsFitClosed, ExactConversionOfPartialWallsAcrossTheSeam) {
  for (double seam : {0.0, 2.4, 4.9}) {
    SCOPED_TRACE(seam);
    const gp_Dir x(std::cos(seam), std::sin(seam), 0), y(-std::sin(seam), std::cos(seam), 0);
    const gp_Ax2 frame(gp::Origin(), gp::DZ(), x);
    // A box over x' < -1 in the frame's own directions, all heights.
    const gp_Ax2 boxFrame(gp::Origin().Translated(gp_Vec(x) * -20 + gp_Vec(y) * -20 + gp_Vec(0, 0, -5)), gp::DZ(), x);
    const TopoDS_Shape cutter = BRepPrimAPI_MakeBox(boxFrame, 19, 40, 30).Shape();
    for (const auto& [what, body, type] :
         {std::tuple<const char*, TopoDS_Shape, GeomAbs_SurfaceType>{
              "cylinder", BRepAlgoAPI_Cut(BRepPrimAPI_MakeCylinder(frame, 6, 10).Shape(), cutter).Shape(),
              GeomAbs_Cylinder},
          {"cone", BRepAlgoAPI_Cut(BRepPrimAPI_MakeCone(frame, 6, 3, 10).Shape(), cutter).Shape(), GeomAbs_Cone}}) {
      SCOPED_TRACE(what);
      int face = 0;
      for (int f : bodyFaces(body))
        if (BRepAdaptor_Surface(TopoDS::Face(sk::find(f)->shape)).GetType() == type) face = f;
      ASSERT_NE(face, 0);
      const std::vector<int32_t> blob = faceBlob(face);
      int32_t* out = nullptr;
      ASSERT_EQ(PSFace2TrimSfExact(blob.data(), &out), 0);
      ASSERT_NE(out, nullptr);
      checkConverted(face, out, 1.1 * geoTol(), 1e-4);
      MEM_FREE(MEM_APPL_SGM, out);
    }
  }
}

}  // namespace
}  // namespace psfitclosed_test
