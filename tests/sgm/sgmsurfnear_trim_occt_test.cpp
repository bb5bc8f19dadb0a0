// Nearest points on a trimmed plane with a hole, through the trimming-aware
// entries, against the modelling library's distance from a vertex to the
// same face.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>
#include <array>
#include <random>
#include <vector>

#include "sgm/sgmsurface.h"
#include "trimclassfixtures.h"

namespace sgmsurfnear_trim_occt_test {
namespace {

using trimclass::polygon;
using trimclass::Pts;

TopoDS_Wire wireOf(const Pts& p) {
  BRepBuilderAPI_MakePolygon poly;
  for (const auto& q : p) poly.Add(gp_Pnt(static_cast<float>(q[0]), static_cast<float>(q[1]), 0));
  poly.Close();
  return poly.Wire();
}

TEST(TrimmedNearestOcct, PlaneWithAHoleAgreesWithTheLibraryFaceDistance) {
  // An L (counter-clockwise) with a square hole in its lower bar (clockwise).
  const Pts outer = {{0.1, 0.1}, {0.8, 0.1}, {0.8, 0.4}, {0.4, 0.4}, {0.4, 0.9}, {0.1, 0.9}};
  const Pts hole = {{0.2, 0.15}, {0.2, 0.3}, {0.3, 0.3}, {0.3, 0.15}};
  const trimclass::Surface s = trimclass::trimmedPlane({polygon(outer), polygon(hole)});
  BRepBuilderAPI_MakeFace mk(gp_Pln(), wireOf(outer));
  mk.Add(wireOf(hole));
  ASSERT_TRUE(mk.IsDone());
  const TopoDS_Face face = mk.Face();
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> square(0.0, 1.0), height(-0.5, 0.5);
  int moved = 0;
  for (int k = 0; k < 2000; ++k) {
    const float p[3] = {static_cast<float>(square(rng)), static_cast<float>(square(rng)),
                        static_cast<float>(height(rng))};
    BRepExtrema_DistShapeShape dist(BRepBuilderAPI_MakeVertex(gp_Pnt(p[0], p[1], p[2])).Vertex(), face);
    ASSERT_TRUE(dist.IsDone());
    const gp_Pnt ref = dist.PointOnShape2(1);
    for (auto entry : {SGM_NEAREST_POINT_ON_SURFACE1, SGM_MDPTSGQ}) {
      float u = -1, v = -1, r[12];
      entry(p, s.blob.data(), &u, &v, r);
      const double got =
          std::sqrt((r[0] - p[0]) * (r[0] - p[0]) + (r[1] - p[1]) * (r[1] - p[1]) + (r[2] - p[2]) * (r[2] - p[2]));
      EXPECT_NEAR(got, dist.Value(), 2e-6) << p[0] << "," << p[1] << "," << p[2];
      // The same foot point, or one as near: the library's answer near a
      // corner may stop at the corner when an edge point is nearer by less
      // than its own tolerance.
      const bool sameFoot = std::fabs(r[0] - ref.X()) <= 2e-5 && std::fabs(r[1] - ref.Y()) <= 2e-5;
      EXPECT_TRUE(sameFoot || got <= dist.Value() + 1e-7)
          << p[0] << "," << p[1] << ": " << r[0] << "," << r[1] << " against " << ref.X() << "," << ref.Y();
      EXPECT_NEAR(u, r[0], 1e-6);
      EXPECT_NEAR(v, r[1], 1e-6);
    }
    if (std::fabs(ref.X() - p[0]) + std::fabs(ref.Y() - p[1]) > 1e-4) ++moved;
  }
  // A good share of the points lie off the face and were moved.
  EXPECT_GT(moved, 600);
}

}  // namespace
}  // namespace sgmsurfnear_trim_occt_test
