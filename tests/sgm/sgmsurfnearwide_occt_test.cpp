// Nearest points on surfaces of the wide seeded family (narrow knot spans,
// C0 knot lines, weights 0.05 to 20, one or two poles): points 1e-7 to 2
// off the surface beside its knot lines and poles, and 1e5 away, against
// the modelling library's distance to the same face and its projection.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TopoDS_Face.hxx>
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "sgm/sgmsurface.h"
#include "sgmrandgeom.h"

namespace sgmsurfnearwide {
namespace {

constexpr unsigned kSeeds[] = {5u, 8128u, 65537u, 9u};

double dist(const double* a, const gp_Pnt& b) {
  return std::sqrt((a[0] - b.X()) * (a[0] - b.X()) + (a[1] - b.Y()) * (a[1] - b.Y()) + (a[2] - b.Z()) * (a[2] - b.Z()));
}

// Distinct knots of one direction, ends included.
std::vector<double> knotsOf(const Handle(Geom_BSplineSurface) & s, bool u) {
  std::vector<double> out;
  const int n = u ? s->NbUKnots() : s->NbVKnots();
  for (int k = 1; k <= n; ++k) out.push_back(u ? s->UKnot(k) : s->VKnot(k));
  return out;
}

// Kinds of point: 0 beside a knot line (or an edge) of u or v, 1 beside a
// pole's edge (v = 0 or 1), 2 anywhere inside, each 1e-7 to 2 off the
// surface (even in the logarithm) along a random direction; 3 beyond 1e5.
// The answer is never farther than the library's (the distance to the face,
// its projection) by more than 1e-9 of the distance (5e-11 for the two
// evaluators' rounding), and its point is the surface's at its parameters.
TEST(SgmRandomWideGeometry, NearestPointsOnSurfacesNearKnotLinesPolesAndFarAway) {
  const int cfg[][6] = {{4, 4, 5, 4, 1, 0}, {3, 2, 6, 3, 1, 1}, {2, 3, 4, 5, 0, 2},
                        {5, 3, 3, 3, 1, 1}, {3, 4, 4, 2, 0, 0}, {6, 2, 2, 4, 1, 2}};
  for (unsigned seed : kSeeds) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), in01(0.0, 1.0), away(std::log(1e-7), std::log(2.0));
    for (const auto& c : cfg) {
      const sgmrand::Surface s = sgmrand::wideSurface(g, c[0], c[1], c[2], c[3], c[4] != 0, c[5]);
      const TopoDS_Face face = BRepBuilderAPI_MakeFace(s.occ, 1e-9);
      const std::vector<double> uk = knotsOf(s.occ, true), vk = knotsOf(s.occ, false);
      for (int i = 0; i < 40; ++i) {
        const int kind = i % 4;
        double a = in01(g), b = in01(g);
        if (kind == 0) {
          if (i % 8 == 0)
            a = uk[static_cast<size_t>(g() % uk.size())];
          else
            b = vk[static_cast<size_t>(g() % vk.size())];
        } else if (kind == 1) {
          b = i % 8 == 1 ? 0.0 : 1.0;
        }
        gp_Vec dir{unit(g), unit(g), unit(g)};
        if (dir.Magnitude() < 1e-3) dir = gp_Vec(0, 0, 1);
        const double far = kind == 3 ? 1e5 * (1 + in01(g)) : std::exp(away(g));
        const gp_Pnt p = s.occ->Value(a, b).Translated(dir.Normalized() * far);
        double theirs = BRepExtrema_DistShapeShape(BRepBuilderAPI_MakeVertex(p), face).Value();
        GeomAPI_ProjectPointOnSurf proj(p, s.occ);
        if (proj.NbPoints() > 0) theirs = std::min(theirs, proj.LowerDistance());
        const double P[3] = {p.X(), p.Y(), p.Z()};
        double u = -1, v = -1, r[12] = {};
        MDPTSF_KERNEL_E10(P, s.blob.data(), &u, &v, r);
        const std::string at = std::to_string(seed) + " " + s.name + " kind " + std::to_string(kind) + " at (" +
                               std::to_string(a) + ", " + std::to_string(b) + ") off " + std::to_string(far);
        const double ours = dist(P, gp_Pnt(r[0], r[1], r[2]));
        EXPECT_LE(ours, theirs * (1 + 1e-9) + 5e-11) << at << " ours " << ours << " theirs " << theirs;
        ASSERT_TRUE(u >= 0 && u <= 1 && v >= 0 && v <= 1) << at;
        EXPECT_LT(s.occ->Value(u, v).Distance(gp_Pnt(r[0], r[1], r[2])), 1e-9) << at;
      }
    }
  }
}

}  // namespace
}  // namespace sgmsurfnearwide
