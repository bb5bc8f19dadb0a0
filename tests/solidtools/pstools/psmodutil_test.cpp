// Modelling utilities over stored solids and surfaces linked to kernel
// bodies: volumes of a block with a hole against its closed form, scaled
// by the stored placement and with the density attribute repaired; face
// areas of a cylinder against theirs; placements, tags, blob copies and
// the solid two surfaces share.
#include "solidtools/pstools/psmodutil.h"

#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "geom/eval/numerics/lineinteg.h"
#include "platform/solidkernel/skimpl.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmmassprop.h"
#include "sgm/toolkit/sgmmassfield.h"
#include "solidtools/pstools/psxformcheck.h"
#include "tests/sgm/ixrandgeom.h"
#include "tests/solidtools/pstools/pscadsolid.h"
#include "tests/solidtools/pstools/wavesheet.h"
#include "utilities/memory/mem.h"
#include "utilities/sys/app.h"

namespace psmodutil_test {
namespace {

constexpr double kPi = 3.141592653589793238462643;
using pscadtest::fw;

float rw(const int32_t* blob, int i) {
  float f;
  std::memcpy(&f, blob + i, sizeof f);
  return f;
}

TEST(GeFirstCommonValue, SmallestSharedValue) {
  std::vector<int> a = {5, 3, 9}, b = {9, 3};
  int value = -1;
  EXPECT_EQ(GeFirstCommonValue(3, a.data(), 2, b.data(), &value), 0);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(a, (std::vector<int>{3, 5, 9}));
  EXPECT_EQ(b, (std::vector<int>{3, 9}));
  int x = 4, y = 4, z = 5;
  EXPECT_EQ(GeFirstCommonValue(1, &x, 1, &y, &value), 0);
  EXPECT_EQ(value, 4);
  value = -1;
  EXPECT_EQ(GeFirstCommonValue(1, &x, 1, &z, &value), 1);
  EXPECT_EQ(value, -1);
  std::vector<int> c = {8, 1, 7, 2}, d = {6, 5, 4};
  EXPECT_EQ(GeFirstCommonValue(4, c.data(), 3, d.data(), &value), 1);
  EXPECT_EQ(GeFirstCommonValue(0, c.data(), 3, d.data(), &value), 1);
}

class GeModUtil : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    const int journal = 0, len = 6;
    int ifail = -1;
    STAMOD(&journal, "KORVIN", &len, &ifail);
    ASSERT_EQ(ifail, 0);
    model_ = geomtest::makeCadModel("part", pscadtest::kParasolid);
    ASSERT_GT(model_, 0);
    AppSetName("Korvin");
  }
  void TearDown() override {
    int ifail = -1;
    STOMOD(&ifail);
    GeomSession::TearDown();
  }
  // A block 20 x 20 x 10 with a hole of radius 3 through it.
  static int blockWithHole() {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 20, 20, 10).Shape();
    const TopoDS_Shape cyl = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, -5), gp_Dir(0, 0, 1)), 3, 20).Shape();
    int body = 0;
    EXPECT_EQ(sk::registerBody(BRepAlgoAPI_Cut(box, cyl).Shape(), &body), 0);
    return body;
  }
  // A stored face blob (form 1010, k extra header words) linked to the
  // face, placed by the matrix; its id.
  int32_t linkedFace(int face, const float* matrix, int k = 0) {
    std::vector<int32_t> blob(static_cast<std::size_t>(32 + k), 0);
    blob[0] = 1010;
    blob[1] = static_cast<int32_t>(blob.size());
    blob[5] = 28 + k;
    blob[26] = fw(-1.0f);
    const int32_t id = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, blob);
    EXPECT_GT(id, 0);
    RecordKey key{0, 0};
    EXPECT_EQ(mDbFindSurface(id, &key), 0);
    int32_t* stored = nullptr;
    EXPECT_EQ(dbAddressForWrite(geomtest::blockKey(key, DB_SURFACE_GEOM_KEY), &stored), 0);
    for (int i = 0; i < 12; ++i) stored[6 + i] = fw(i % 5 == 0 ? 1.0f : 0.0f);
    if (matrix) pscadtest::place(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, key, matrix);
    pscadtest::link(model_, SGM_CAD_KIND_SURFACE, id, face);
    stored[27 + k] = face;
    stored[28 + k] = SgmDbLastCreatedModelTag();
    return id;
  }
  int32_t model_ = 0;
};

TEST_F(GeModUtil, SolidVolumeScaledAndWithItsDensityRepaired) {
  const int body = blockWithHole();
  const double volume = 4000 - kPi * 9 * 10;
  const float twice[12] = {2, 0, 0, 7, 0, 2, 0, -1, 0, 0, 2, 3};
  const int32_t plain = pscadtest::linkedSolid(model_, body);
  const int32_t scaled = pscadtest::linkedSolid(model_, body, twice);
  int attdef = 0, attrib = 0;
  const int types[1] = {SK_FIELD_DOUBLE};
  ASSERT_EQ(PK_ATTDEF_create(SK_DENSITY_ATTDEF, 1, types, &attdef), 0);
  ASSERT_EQ(PK_ATTRIB_create_empty(body, attdef, &attrib), 0);
  struct Case {
    double density, after;
  } cases[] = {{7.85, 7.85}, {-2.0, 1.0}, {0.0, 1.0}, {NAN, 1.0}};
  for (const Case& c : cases) {
    ASSERT_EQ(PK_ATTRIB_set_doubles(attrib, 0, 1, &c.density), 0);
    double v = 0;
    ASSERT_EQ(PsSolidMassProps(plain, &v), 0);
    EXPECT_NEAR(v, volume, 1e-9 * volume);
    int n = 0;
    double* values = nullptr;
    ASSERT_EQ(PK_ATTRIB_ask_doubles(attrib, 0, &n, &values), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(values[0], c.after) << c.density;
    PK_MEMORY_free(values);
    // The kernel's mass weighs the volume by the density left on the body.
    double amount = 0, mass = 0;
    ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.0, &amount, &mass, nullptr, nullptr, nullptr), 0);
    EXPECT_NEAR(mass, volume * c.after, 1e-9 * volume * c.after);
    ASSERT_EQ(PsSolidMassProps(scaled, &v), 0);
    EXPECT_NEAR(v, 8 * volume, 8e-9 * volume) << "the cube of the scale 2";
  }
  // A solid the solid modeller does not hold has no body to measure.
  RecordKey key{0, 0};
  const int32_t stranger = geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 5, 2001, {}, &key);
  double v = -1;
  EXPECT_EQ(PsSolidMassProps(stranger, &v), GE_STS_MASS_PROPS);
  EXPECT_EQ(v, -1);
  int cad = -1, tag = -1;
  EXPECT_EQ(GeSolidBodyTag(stranger, &cad, &tag), 0);
  EXPECT_EQ(cad, 0);
  EXPECT_EQ(tag, 0);
  EXPECT_EQ(GeSolidBodyTag(scaled, &cad, &tag), 0);
  EXPECT_EQ(cad, 1);
  EXPECT_EQ(tag, body);
}

TEST_F(GeModUtil, FaceAreasOfACylinderScaledAndCached) {
  int body = 0;
  ASSERT_EQ(sk::registerBody(BRepPrimAPI_MakeCylinder(2.0, 3.0).Shape(), &body), 0);
  int n = 0, *faces = nullptr;
  ASSERT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
  const std::vector<int> all(faces, faces + n);
  PK_MEMORY_free(faces);
  const float thrice[12] = {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0};
  double total = 0, totalScaled = 0;
  for (int face : all) {
    int surf = 0, cls = 0;
    ASSERT_EQ(PK_FACE_ask_surf(face, &surf), 0);
    ASSERT_EQ(PK_ENTITY_ask_class(surf, &cls), 0);
    const double want = cls == SK_CLASS_CYL ? 2 * kPi * 2 * 3 : kPi * 4;
    double area = -1;
    EXPECT_EQ(PsFaceArea(0, face, &area), GE_STS_NOT_FOUND) << "no stored surface yet";
    const int32_t surface = linkedFace(face, cls == SK_CLASS_CYL ? thrice : nullptr, cls == SK_CLASS_CYL ? 2 : 0);
    ASSERT_EQ(PsFaceArea(0, face, &area), 0);
    const double scaled = cls == SK_CLASS_CYL ? 9 * want : want;
    EXPECT_NEAR(area, scaled, 1e-9 * scaled);
    total += want, totalScaled += scaled;
    int cad = 0, tag = 0;
    EXPECT_EQ(GeSurfaceFaceTag(surface, &cad, &tag), 0);
    EXPECT_EQ(cad, 1);
    EXPECT_EQ(tag, face);

    // The cached area: computed once and kept in word 26.
    const int32_t* stored = nullptr;
    ASSERT_EQ(SgmUGetSurfaceBlobById(surface, &stored), 0);
    std::vector<int32_t> blob(stored, stored + stored[1]);
    int word = 0;
    EXPECT_EQ(SgmBlobModelTagWord(blob.data(), &word), 0);
    EXPECT_EQ(word, SgmDbLastCreatedModelTag());
    float a = 0;
    int status = -1;
    PsFaceAreaCached(blob.data(), &status, &a);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(a, static_cast<float>(scaled));
    EXPECT_FLOAT_EQ(rw(blob.data(), 26), static_cast<float>(scaled));
    blob[26] = fw(0.0f);
    PsFaceAreaCached(blob.data(), &status, &a);
    EXPECT_EQ(a, 0.0f) << "a cached 0 is the answer";
  }
  EXPECT_NEAR(total, 2 * kPi * 4 + 2 * kPi * 2 * 3, 1e-9);
  EXPECT_GT(totalScaled, total);
}

// Gauss-Legendre nodes and weights on [-1, 1].
void gaussRule(int n, std::vector<double>& x, std::vector<double>& w) {
  x.assign(static_cast<size_t>(n), 0.0), w.assign(static_cast<size_t>(n), 0.0);
  for (int i = 0; i < n; ++i) {
    double z = std::cos(kPi * (i + 0.75) / (n + 0.5)), dp = 1.0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1.0, p1 = z;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
        p0 = p1, p1 = p2;
      }
      dp = n * (z * p1 - p0) / (z * z - 1);
      const double dz = p1 / dp;
      z -= dz;
      if (std::fabs(dz) < 1e-16) break;
    }
    x[static_cast<size_t>(i)] = z, w[static_cast<size_t>(i)] = 2 / ((1 - z * z) * dp * dp);
  }
}

// A face of the surface over the parameter rectangle with a circular hole
// of the parameter plane (centre cu, cv, radius r) inside it.
struct HoledFace {
  Handle(Geom_Surface) surface;
  double u0, u1, v0, v1, cu, cv, r;
  std::vector<double> uBreaks, vBreaks;  // where the surface is not smooth
};

TopoDS_Face makeFace(const HoledFace& f) {
  BRepBuilderAPI_MakeFace outer(f.surface, f.u0, f.u1, f.v0, f.v1, 1e-7);
  const Handle(Geom2d_Circle) circle = new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(f.cu, f.cv), gp_Dir2d(1, 0)), f.r, false);
  TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(circle, f.surface).Edge();
  BRepLib::BuildCurves3d(edge, 1e-9);
  BRepBuilderAPI_MakeFace holed(outer.Face(), BRepBuilderAPI_MakeWire(edge).Wire());
  return holed.Face();
}

// The integrands of fineValues at a point of the surface with its
// derivatives: count values added to out.
using FineIntegrand = std::function<void(const gp_Pnt&, const gp_Vec&, const gp_Vec&, double*)>;

// Integrals over the face by a fine integration of our own: per smooth
// rectangle between the breaks and the places where the hole's rim meets
// them, Gauss rules of `points` nodes `parts` times over in u (through
// u = cu + r sin(phi) across the hole, which keeps the rim's square-root
// behaviour out of the integrand) and in v around the hole.
std::vector<double> fineValues(const HoledFace& f, int count, const FineIntegrand& fn, int points = 24, int parts = 2) {
  using Values = std::vector<double>;
  std::vector<double> gx, gw;
  gaussRule(points, gx, gw);
  const auto add = [&](Values& to, const Values& x, double w) {
    for (int i = 0; i < count; ++i) to[static_cast<size_t>(i)] += w * x[static_cast<size_t>(i)];
  };
  auto integrate = [&](double a, double b, const auto& g) {
    Values sum(static_cast<size_t>(count), 0.0);
    for (int p = 0; p < parts; ++p) {
      const double lo = a + (b - a) * p / parts, hi = a + (b - a) * (p + 1) / parts;
      for (size_t k = 0; k < gx.size(); ++k)
        add(sum, g(0.5 * (lo + hi) + 0.5 * (hi - lo) * gx[k]), gw[k] * 0.5 * (hi - lo));
    }
    return sum;
  };
  auto density = [&](double u, double v) {
    gp_Pnt p;
    gp_Vec su, sv;
    f.surface->D1(u, v, p, su, sv);
    Values out(static_cast<size_t>(count), 0.0);
    fn(p, su, sv, out.data());
    return out;
  };
  std::vector<double> ub = f.uBreaks, vb = f.vBreaks;
  ub.insert(ub.end(), {f.u0, f.u1}), vb.insert(vb.end(), {f.v0, f.v1});
  auto tidy = [](std::vector<double>& b, double lo, double hi) {
    std::sort(b.begin(), b.end());
    b.erase(std::unique(b.begin(), b.end()), b.end());
    b.erase(std::remove_if(b.begin(), b.end(), [&](double x) { return x < lo || x > hi; }), b.end());
  };
  tidy(ub, f.u0, f.u1), tidy(vb, f.v0, f.v1);
  Values total(static_cast<size_t>(count), 0.0);
  for (size_t j = 0; j + 1 < vb.size(); ++j) {
    const double c = vb[j], d = vb[j + 1];
    std::vector<double> cuts = {f.cu - f.r, f.cu + f.r};
    for (double y : {c, d})
      if (std::fabs(y - f.cv) < f.r) {
        const double w = std::sqrt(f.r * f.r - (y - f.cv) * (y - f.cv));
        cuts.insert(cuts.end(), {f.cu - w, f.cu + w});
      }
    for (size_t i = 0; i + 1 < ub.size(); ++i) {
      std::vector<double> us = {ub[i], ub[i + 1]};
      for (double x : cuts)
        if (x > ub[i] && x < ub[i + 1]) us.push_back(x);
      std::sort(us.begin(), us.end());
      for (size_t k = 0; k + 1 < us.size(); ++k) {
        const double p = us[k], q = us[k + 1];
        // The v extent at u, outside the hole.
        auto column = [&](double u, double h) {
          Values sum(static_cast<size_t>(count), 0.0);
          const double lo = f.cv - h, hi = f.cv + h;
          auto dv = [&](double v) { return density(u, v); };
          if (h <= 0.0) return integrate(c, d, dv);
          if (lo > c) add(sum, integrate(c, std::min(lo, d), dv), 1.0);
          if (hi < d) add(sum, integrate(std::max(hi, c), d, dv), 1.0);
          return sum;
        };
        if (p >= f.cu - f.r && q <= f.cu + f.r) {
          const double a = std::asin(std::clamp((p - f.cu) / f.r, -1.0, 1.0));
          const double b = std::asin(std::clamp((q - f.cu) / f.r, -1.0, 1.0));
          add(total,
              integrate(a, b,
                        [&](double phi) {
                          Values x = column(f.cu + f.r * std::sin(phi), f.r * std::cos(phi));
                          for (double& y : x) y *= f.r * std::cos(phi);
                          return x;
                        }),
              1.0);
        } else {
          add(total, integrate(p, q, [&](double u) { return column(u, 0.0); }), 1.0);
        }
      }
    }
  }
  return total;
}

// The area of the face and its first moments of x, y and z, by one pass of
// fineValues over |Su x Sv|.
std::vector<double> fineAreaAndMoments(const HoledFace& f) {
  return fineValues(f, 4, [](const gp_Pnt& p, const gp_Vec& su, const gp_Vec& sv, double* out) {
    const double a = su.Crossed(sv).Magnitude();
    out[0] += a;
    for (int c = 1; c <= 3; ++c) out[c] += a * p.Coord(c);
  });
}

// A face with a hole of kind 0 (a random B-spline slab), 1 (an extrusion
// of a random B-spline curve) or 2 (a revolution of one), drawn from g.
HoledFace randomHoledFace(std::mt19937& g, int kind) {
  std::uniform_real_distribution<double> centre(0.35, 0.65), radius(0.1, 0.25), tilt(-0.3, 0.3);
  HoledFace f{};
  if (kind == 0) {
    const ixrand::Surface s = ixrand::surface(g, 8, 1.2);
    f.surface = s.occ;
    f.u0 = f.v0 = 0, f.u1 = f.v1 = 1;
    f.uBreaks = std::vector<double>(s.occ->UKnots().begin(), s.occ->UKnots().end());
    f.vBreaks = std::vector<double>(s.occ->VKnots().begin(), s.occ->VKnots().end());
    f.cu = centre(g), f.cv = centre(g), f.r = radius(g);
  } else if (kind == 1) {
    const ixrand::Curve c = ixrand::curve(g, 12);
    const double h = 2.0 + centre(g);
    f.surface = new Geom_SurfaceOfLinearExtrusion(c.occ, gp_Dir(tilt(g), tilt(g), 1.0));
    f.u0 = 0, f.u1 = 1, f.v0 = 0, f.v1 = h;
    f.uBreaks = std::vector<double>(c.occ->Knots().begin(), c.occ->Knots().end());
    f.cu = centre(g), f.cv = centre(g) * h, f.r = radius(g);
  } else {
    const ixrand::Curve c = ixrand::curve(g, 12);
    f.surface = new Geom_SurfaceOfRevolution(c.occ, gp_Ax1(gp_Pnt(0, -20, 0), gp_Dir(1, tilt(g), 0)));
    f.u0 = 0, f.u1 = 2 * kPi, f.v0 = 0, f.v1 = 1;
    f.vBreaks = std::vector<double>(c.occ->Knots().begin(), c.occ->Knots().end());
    f.cu = kPi * 2 * centre(g), f.cv = centre(g), f.r = radius(g);
  }
  return f;
}

std::vector<double> distinctKnots(const TColStd_Array1OfReal& k) { return std::vector<double>(k.begin(), k.end()); }

// Faces with a hole on random B-spline slabs, on extrusions and on
// revolutions of random B-spline curves: the modeller tools' area agrees
// with a fine integration of our own to 1e-6, the cached single-precision
// value too.
TEST_F(GeModUtil, FaceAreasOfSplineExtrudedAndRevolvedFacesWithHoles) {
  for (unsigned seed : {21u, 22u, 23u}) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> centre(0.35, 0.65), radius(0.1, 0.25), tilt(-0.3, 0.3);
    for (int k = 0; k < 9; ++k) {
      HoledFace f{};
      const std::string what = "seed " + std::to_string(seed) + " face " + std::to_string(k);
      if (k % 3 == 0) {
        const ixrand::Surface s = ixrand::surface(g, 20, 1.2);
        f.surface = s.occ;
        f.u0 = f.v0 = 0, f.u1 = f.v1 = 1;
        f.uBreaks = distinctKnots(s.occ->UKnots()), f.vBreaks = distinctKnots(s.occ->VKnots());
        f.cu = centre(g), f.cv = centre(g), f.r = radius(g);
      } else if (k % 3 == 1) {
        const ixrand::Curve c = ixrand::curve(g, 40);
        const double h = 2.0 + centre(g);
        f.surface = new Geom_SurfaceOfLinearExtrusion(c.occ, gp_Dir{tilt(g), tilt(g), 1.0});
        f.u0 = 0, f.u1 = 1, f.v0 = 0, f.v1 = h;
        f.uBreaks = distinctKnots(c.occ->Knots());
        f.cu = centre(g), f.cv = centre(g) * h, f.r = radius(g);
      } else {
        const ixrand::Curve c = ixrand::curve(g, 40);
        f.surface = new Geom_SurfaceOfRevolution(c.occ, gp_Ax1(gp_Pnt(0, -20, 0), gp_Dir(1, tilt(g), 0)));
        f.u0 = 0, f.u1 = 2 * kPi, f.v0 = 0, f.v1 = 1;
        f.vBreaks = distinctKnots(c.occ->Knots());
        f.cu = kPi * 2 * centre(g), f.cv = centre(g), f.r = radius(g);
      }
      const std::vector<double> fine = fineAreaAndMoments(f);
      const double want = fine[0];
      int body = 0;
      ASSERT_EQ(sk::registerBody(makeFace(f), &body), 0) << what;
      int n = 0, *faces = nullptr;
      ASSERT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
      ASSERT_EQ(n, 1) << what;
      const int face = faces[0];
      PK_MEMORY_free(faces);
      double area = -1;
      // Every question the kernel is asked about the face gives the same area, and the
      // centre matches the fine integration's first moments.
      double alone = -1, amount = -1, mass = -1, cog[3] = {}, inertia[9] = {};
      ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &face, 0.0, &alone, nullptr, nullptr, nullptr, nullptr), 0) << what;
      ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &face, 0.0, &amount, &mass, cog, inertia, nullptr), 0) << what;
      EXPECT_NEAR(alone, want, 1e-6 * want) << what;
      EXPECT_NEAR(amount, want, 1e-6 * want) << what;
      EXPECT_NEAR(mass, want, 1e-6 * want) << what;
      double centre[3];
      for (int c = 0; c < 3; ++c) {
        centre[c] = fine[static_cast<size_t>(c + 1)] / want;
        EXPECT_NEAR(cog[c], centre[c], 1e-6 * std::max(1.0, std::fabs(centre[c]))) << what << " " << c;
      }
      // The kernel's inertia about the centre carried to the origin, as the toolkit gives it
      // (Ixx, Ixy, Ixz, Iyy, Iyz, Izz, the products negated).
      double origin[9];
      const double cc = cog[0] * cog[0] + cog[1] * cog[1] + cog[2] * cog[2];
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
          origin[3 * r + c] = inertia[3 * r + c] + mass * ((r == c ? cc : 0.0) - cog[r] * cog[c]);
      const double tensor[6] = {origin[0], origin[1], origin[2], origin[4], origin[5], origin[8]};
      const double big = std::max({tensor[0], tensor[3], tensor[5]});
      // The toolkit's area, centre and inertia of a face blob over the face's parameter box
      // (words 18 to 21, as the writer gives them): the same numbers by every entry (the
      // modeller's own integration takes a tenth of a second a face, so each entry is asked
      // once, on the faces of two seeds). A
      // blob placed with scale 2, a quarter turn about z and a shift has 4 times the face's
      // area and the placed centre.
      const auto sameNumbers = [&](std::vector<int32_t> b, const std::string& route, bool placed) {
        if (seed == 23u) return;
        double box[4];
        ASSERT_EQ(PK_FACE_find_uvbox(b[b[5] - 1], box), 0) << what << route;
        const int words[4] = {18, 20, 19, 21};
        for (int c = 0; c < 4; ++c) b[words[c]] = fw(static_cast<float>(box[c]));
        const std::string at = what + route;
        const float turn[12] = {0, -2, 0, 1.5f, 2, 0, 0, -3, 0, 0, 2, 0.25f};
        if (placed) {
          b[3] = 1;
          for (int k = 0; k < 12; ++k) b[6 + k] = fw(turn[k]);
        }
        const double scale = placed ? 4.0 : 1.0;
        double here[3] = {centre[0], centre[1], centre[2]};
        if (placed) here[0] = 1.5 - 2 * centre[1], here[1] = -3 + 2 * centre[0], here[2] = 0.25 + 2 * centre[2];
        b[26] = fw(-1.0f);
        float blobArea = 0;
        SgmGetBlobSurfaceArea(b.data(), &blobArea);
        EXPECT_NEAR(blobArea, scale * want, 1e-6 * scale * want) << at;
        float moments[3], m = 0, cen[3], t[6];
        ASSERT_EQ(SgmCalcSurfaceCentroid(b.data(), 9, moments, &m, cen), 0) << at;
        EXPECT_NEAR(m, scale * want, 1e-6 * scale * want) << at;
        for (int c = 0; c < 3; ++c)
          EXPECT_NEAR(cen[c], here[c], 1e-6 * std::max(1.0, std::fabs(here[c]))) << at << " " << c;
        if (placed) return;
        ASSERT_EQ(SgmCalcSurfaceInertia(b.data(), 1.0f, 9, t), 0) << at;
        for (int c = 0; c < 6; ++c) EXPECT_NEAR(t[c], tensor[c], 1e-6 * big) << at << " " << c;
      };
      const int32_t surface = linkedFace(face, nullptr);
      area = -1;
      ASSERT_EQ(PsFaceArea(0, face, &area), 0) << what;
      EXPECT_NEAR(area, want, 1e-6 * want) << what;
      const int32_t* stored = nullptr;
      ASSERT_EQ(SgmUGetSurfaceBlobById(surface, &stored), 0);
      std::vector<int32_t> blob(stored, stored + stored[1]);
      float a = 0;
      int status = -1;
      PsFaceAreaCached(blob.data(), &status, &a);
      EXPECT_EQ(status, 0);
      EXPECT_NEAR(a, want, 1e-6 * want) << what;
      // The measure of the stored surface takes the same route, and so does that of a face
      // blob whose kernel face no stored surface names (a second body of the same face).
      blob[26] = fw(-1.0f);
      a = 0;
      SgmCalcSurfaceArea(blob.data(), 9, &a);
      EXPECT_NEAR(a, want, 1e-6 * want) << what;
      sameNumbers(blob, " stored", false);
      int other = 0;
      ASSERT_EQ(sk::registerBody(makeFace(f), &other), 0) << what;
      ASSERT_EQ(PK_BODY_ask_faces(other, &n, &faces), 0);
      ASSERT_EQ(n, 1) << what;
      blob[blob[5] - 1] = faces[0];
      PK_MEMORY_free(faces);
      ASSERT_EQ(PsFaceArea(0, blob[blob[5] - 1], &area), GE_STS_NOT_FOUND) << what;
      blob[26] = fw(-1.0f);
      a = 0;
      SgmCalcSurfaceArea(blob.data(), 9, &a);
      EXPECT_NEAR(a, want, 1e-6 * want) << what;
      sameNumbers(blob, " without a stored surface", false);
      sameNumbers(blob, " without a stored surface, placed", true);
    }
  }
}

// Every mass-property route that integrates a face of the solid modeller through its
// trimmed-surface image (a placement that is not a rotation with one scale, revolved
// moments, field-weighted moments), for a face a stored surface names and for one no
// stored surface names, against fineValues on the same face: B-spline slabs of orders 2
// to 5 with up to 20 spans a direction, extrusions and revolutions of B-spline curves
// (a revolution's outer loop runs along its seam), each with a hole, over three seeds.
TEST_F(GeModUtil, EveryRouteOfAModellerFaceGivesTheFineNumbers) {
  SgmRegisterSurfaceFormHooks();
  // The field 1 + x / 10 + y^2 / 100 at the sample point.
  SrfLineIntegSetFieldHooks({[](int, const float* p, float* value) {
    *value = 1.0f + 0.1f * p[0] + 0.01f * p[1] * p[1];
    return 0;
  }});
  // x' = A x + t: a shear and uneven scales, which leave the modeller's own moments
  // unusable; y' > 0 over every face, so that |y'| is smooth.
  const double A[9] = {1.0, 0.3, 0.0, 0.0, 1.2, 0.1, 0.2, 0.0, 0.9}, t[3] = {1.0, 60.0, -2.0};
  float placed[12];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) placed[4 * r + c] = static_cast<float>(A[3 * r + c]);
    placed[4 * r + 3] = static_cast<float>(t[r]);
  }
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The fine values: 0 to 3 area and first moments of the face; 4 to 9 the second moments
  // x^2, y^2, z^2, xy, xz, yz; 10, 11 the revolved inertia about z (R^3, R^3 + 2 R z^2, R
  // the distance from the axis); 12 to 15 the field-weighted area and first moments; 16 to
  // 25 the values 0 to 9 of the placed face; 26, 27 its revolved centroid about x with
  // radius y (x |y|, |y|).
  const auto integrands = [&](const gp_Pnt& p, const gp_Vec& su, const gp_Vec& sv, double* out) {
    const double dA = su.Crossed(sv).Magnitude(), x = p.X(), y = p.Y(), z = p.Z();
    const double R = std::hypot(x, y);
    const double field = 1.0 + 0.1 * x + 0.01 * y * y;
    const double own[12] = {dA,         x * dA,     y * dA,         z * dA,
                            x * x * dA, y * y * dA, z * z * dA,     x * y * dA,
                            x * z * dA, y * z * dA, R * R * R * dA, (R * R * R + 2 * R * z * z) * dA};
    std::copy(own, own + 12, out);
    out[12] = field * dA, out[13] = field * x * dA, out[14] = field * y * dA, out[15] = field * z * dA;
    double q[3], a[3], b[3];
    for (int r = 0; r < 3; ++r) {
      q[r] = t[r], a[r] = 0.0, b[r] = 0.0;
      for (int c = 0; c < 3; ++c) {
        q[r] += A[3 * r + c] * p.Coord(c + 1);
        a[r] += A[3 * r + c] * su.Coord(c + 1);
        b[r] += A[3 * r + c] * sv.Coord(c + 1);
      }
    }
    const double dB = gp_Vec(a[0], a[1], a[2]).Crossed(gp_Vec(b[0], b[1], b[2])).Magnitude();
    const double moved[10] = {dB,
                              q[0] * dB,
                              q[1] * dB,
                              q[2] * dB,
                              q[0] * q[0] * dB,
                              q[1] * q[1] * dB,
                              q[2] * q[2] * dB,
                              q[0] * q[1] * dB,
                              q[0] * q[2] * dB,
                              q[1] * q[2] * dB};
    std::copy(moved, moved + 10, out + 16);
    out[26] = q[0] * std::fabs(q[1]) * dB, out[27] = std::fabs(q[1]) * dB;
  };
  // The inertia tensor of second moments (Ixx, Ixy, Ixz, Iyy, Iyz, Izz).
  const auto tensorOf = [](const double* m) {
    return std::vector<double>{m[1] + m[2], -m[3], -m[4], m[0] + m[2], -m[5], m[0] + m[1]};
  };
  for (unsigned seed : {41u, 42u, 43u}) {
    std::mt19937 g(seed);
    for (int kind = 0; kind < 3; ++kind) {
      const HoledFace f = randomHoledFace(g, kind);
      const std::string what = "seed " + std::to_string(seed) + " kind " + std::to_string(kind);
      const std::vector<double> fine = fineValues(f, 28, integrands, 16, 1);
      int body = 0, other = 0, n = 0, *faces = nullptr;
      ASSERT_EQ(sk::registerBody(makeFace(f), &body), 0) << what;
      ASSERT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
      ASSERT_EQ(n, 1) << what;
      const int face = faces[0];
      PK_MEMORY_free(faces);
      ASSERT_EQ(sk::registerBody(makeFace(f), &other), 0) << what;
      ASSERT_EQ(PK_BODY_ask_faces(other, &n, &faces), 0);
      ASSERT_EQ(n, 1) << what;
      const int unnamed = faces[0];
      PK_MEMORY_free(faces);
      const int32_t* stored = nullptr;
      ASSERT_EQ(SgmUGetSurfaceBlobById(linkedFace(face, nullptr), &stored), 0);
      std::vector<int32_t> blob(stored, stored + stored[1]);
      double box[4];
      ASSERT_EQ(PK_FACE_find_uvbox(face, box), 0) << what;
      const int words[4] = {18, 20, 19, 21};
      for (int c = 0; c < 4; ++c) blob[words[c]] = fw(static_cast<float>(box[c]));
      const auto near = [&](double got, double want, double scale, const std::string& at) {
        EXPECT_NEAR(got, want, 5e-7 * scale) << what << at;
      };
      // Two routes a face (each integration through the image takes a few tenths of a
      // second), each route over several faces, for the named face and the unnamed one.
      const int index = 3 * static_cast<int>(seed - 41u) + kind;
      for (const int route : {index % 5, (index + 2) % 5}) {
        std::vector<int32_t> b = blob;
        b[b[5] - 1] = (index + route) % 2 == 0 ? face : unnamed;
        const std::string at =
            std::string((index + route) % 2 == 0 ? " named" : " unnamed") + " route " + std::to_string(route);
        const double* m = fine.data() + 16;
        const double reach = std::sqrt((m[4] + m[5] + m[6]) / m[0]);
        if (route >= 2) {
          b[3] = 1;
          for (int k = 0; k < 12; ++k) b[6 + k] = fw(placed[k]);
          b[26] = fw(-1.0f);
        }
        float tensor[6], moments[3], mass = 0, centroid[3];
        if (route == 0) {
          // Revolved inertia about z, the distance from the axis its radius.
          ASSERT_EQ(SgmCalcSurfaceRevolvedInertia(b.data(), 3, 0, 1.0f, 9, tensor), 0) << what << at;
          near(tensor[5], 2 * kPi * fine[10], 2 * kPi * fine[10], at);
          near(tensor[0], kPi * fine[11], kPi * fine[11], at);
          near(tensor[3], kPi * fine[11], kPi * fine[11], at);
        } else if (route == 1) {
          // Field-weighted area and first moments.
          const int field = 1;
          const float tol = 1e-4f;
          ASSERT_EQ(SRF_CENTROID_FIELD(b.data(), &field, identity, &tol, moments, &mass, centroid), 0) << what << at;
          near(mass, fine[12], fine[12], at);
          const double extent = std::sqrt((fine[4] + fine[5] + fine[6]) / fine[0]);
          for (int c = 0; c < 3; ++c) near(moments[c], fine[13 + c], fine[12] * extent, at);
        } else if (route == 2) {
          // The placed face's area and centre.
          ASSERT_EQ(SgmCalcSurfaceCentroid(b.data(), 9, moments, &mass, centroid), 0) << what << at;
          near(mass, m[0], m[0], at);
          for (int c = 0; c < 3; ++c) near(centroid[c], m[1 + c] / m[0], reach, at);
          // The area by both area entries, for the face the modeller tools do not know (they
          // would scale the named one by its stored surface's placement).
          if (b[b[5] - 1] == unnamed) {
            float area = 0;
            SgmGetBlobSurfaceArea(b.data(), &area);
            near(area, m[0], m[0], at + " blob area");
            SgmCalcSurfaceArea(b.data(), 9, &area);
            near(area, m[0], m[0], at + " area");
          }
        } else if (route == 3) {
          ASSERT_EQ(SgmCalcSurfaceInertia(b.data(), 1.0f, 9, tensor), 0) << what << at;
          const std::vector<double> want = tensorOf(m + 4);
          for (int c = 0; c < 6; ++c) near(tensor[c], want[static_cast<size_t>(c)], m[0] * reach * reach, at);
        } else {
          ASSERT_EQ(SgmCalcSurfaceRevolvedCentroid(b.data(), 1, 2, 9, moments, &mass, centroid), 0) << what << at;
          near(mass, fine[27], fine[27], at);
          near(moments[0], fine[26], fine[27] * reach, at);
        }
      }
    }
  }
  SrfLineIntegSetFieldHooks({});
}

using wavesheet::WaveSheet;
using wavesheet::waveSheet;

// The kernel's face of the sheet over u in [u0, u1].
int waveFace(const WaveSheet& w, double u0 = 0.0, double u1 = 1.0) {
  int body = 0, count = 0, *faces = nullptr;
  EXPECT_EQ(sk::registerBody(BRepBuilderAPI_MakeFace(w.surface, u0, u1, 0, 1, 1e-7).Face(), &body), 0);
  EXPECT_EQ(PK_BODY_ask_faces(body, &count, &faces), 0);
  EXPECT_EQ(count, 1);
  const int face = count > 0 ? faces[0] : 0;
  PK_MEMORY_free(faces);
  return face;
}

// A face of 20,001 knot spans is measured by the kernel's own integration
// to its tolerance whatever accuracy is asked (the inner integral along v,
// across the fewer spans): its area within 1e-9 of the wave's length
// summed span by span by the 12-point rule (the speed is a square root of
// a quadratic there), its centre at (5, 0.5). Before, the library's
// adaptive rule took it and settled 7e-5 below the length, its error
// estimate 1e-14. Pieces of the face of 500 spans, where the library's
// adaptive rule holds (it is 7e-4 off at 2,000), get its area at a
// tolerance of 1e-12 within 1e-9.
TEST_F(GeModUtil, FaceOfManySpansIsMeasuredToTheKernelsTolerance) {
  const int spans = 20001;
  const WaveSheet w = waveSheet(spans);
  const double want = wavesheet::waveLength(w);
  for (const int first : {0, 9500, 19501}) {
    const double a = static_cast<double>(first) / spans, b = static_cast<double>(first + 500) / spans;
    GProp_GProps g;
    BRepGProp::SurfaceProperties(BRepBuilderAPI_MakeFace(w.surface, a, b, 0, 1, 1e-7).Face(), g, 1e-12);
    const int piece = waveFace(w, a, b);
    double amount = 0, mass = 0, cog[3], inertia[9];
    ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &piece, 0.0, &amount, &mass, cog, inertia, nullptr), 0);
    EXPECT_NEAR(amount, g.Mass(), 1e-9 * g.Mass()) << first;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(cog[c], g.CentreOfMass().Coord(c + 1), 1e-9) << first;
  }
  const int face = waveFace(w);
  for (const double accuracy : {0.0, 0.99}) {
    double amount = 0, mass = 0, cog[3], inertia[9];
    ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &face, accuracy, &amount, &mass, cog, inertia, nullptr), 0);
    EXPECT_NEAR(amount, want, 1e-9 * want) << accuracy;
    EXPECT_NEAR(mass, amount, 1e-12 * want) << accuracy;
    EXPECT_NEAR(cog[0], 5.0, 1e-9) << accuracy;
    EXPECT_NEAR(cog[1], 0.5, 1e-9) << accuracy;
  }
}

// A face of 50,001 spans takes more evaluations than the kernel's
// integration is bounded to: it is not measured and says so.
TEST_F(GeModUtil, FaceBeyondTheIntegrationsBoundIsNotMeasured) {
  const int face = waveFace(waveSheet(50001));
  double amount = -1, mass = -1, cog[3], inertia[9];
  EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &face, 0.0, &amount, &mass, cog, inertia, nullptr), SK_ERR_NOT_CONVERGED);
  EXPECT_EQ(amount, -1.0);
}

TEST_F(GeModUtil, PlacementsCopiesAndCommonSolids) {
  const float moved[12] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
  RecordKey sk{0, 0};
  const int32_t solid = geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 1, 2001, {11, 12, 13}, &sk);
  pscadtest::place(DB_REL_SOLID, DB_SOLID_GEOM_KEY, sk, moved);
  {
    int32_t* words = nullptr;
    ASSERT_EQ(dbAddressForWrite(geomtest::blockKey(sk, DB_SOLID_GEOM_KEY), &words), 0);
    words[1] = 31;
  }
  float m[16];
  ASSERT_EQ(GeGetEntityMatrix4(solid, 4, m), 0);
  const float want[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  EXPECT_EQ(std::vector<float>(m, m + 16), std::vector<float>(want, want + 16));
  RecordKey fk{0, 0};
  const int32_t surface = geomtest::makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 1, 1013, {}, &fk);
  const float zero[12] = {};
  pscadtest::place(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, fk, zero);
  EXPECT_EQ(GeGetEntityMatrix4(surface, 3, m), GE_STS_NO_BODY);
  const float onlyMoved[12] = {0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0};
  pscadtest::place(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, fk, onlyMoved);
  ASSERT_EQ(GeGetEntityMatrix4(surface, 2, m), 0);
  EXPECT_EQ(m[12], 4.0f);
  EXPECT_EQ(GeGetEntityMatrix4(999, 4, m), GE_STS_DB_READ);

  int32_t* copy = nullptr;
  ASSERT_EQ(GeCopySolidBlob(solid, &copy), 0);
  const int32_t* stored = nullptr;
  ASSERT_EQ(SgmUGetSolidBlobById(solid, &stored), 0);
  EXPECT_EQ(std::vector<int32_t>(copy, copy + stored[1]), std::vector<int32_t>(stored, stored + stored[1]));
  EXPECT_EQ(copy[29], 12);
  MEM_FREE(7, copy);
  EXPECT_EQ(GeCopySolidBlob(999, &copy), GE_STS_DB_READ);

  // Surfaces a (solids 9, 4, 6), b (6, 9), c (5), d (none).
  const int32_t a = geomtest::makeSurface(), b = geomtest::makeSurface(), c = geomtest::makeSurface(),
                d = geomtest::makeSurface();
  geomtest::setList(2, a, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {9, 4, 6});
  geomtest::setList(2, b, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {6, 9});
  geomtest::setList(2, c, DB_SURFACE_SOLIDS_COUNT, DB_SURFACE_SOLIDS_KEY, {5});
  int common = -1;
  EXPECT_EQ(GeCommonSolidOfSurfaces(a, b, &common), 0);
  EXPECT_EQ(common, 6);
  EXPECT_EQ(GeCommonSolidOfSurfaces(a, c, &common), GE_STS_NO_COMMON_SOLID);
  EXPECT_EQ(GeCommonSolidOfSurfaces(a, d, &common), GE_STS_NO_COMMON_SOLID);
  EXPECT_EQ(GeCommonSolidOfSurfaces(d, a, &common), GE_STS_NO_COMMON_SOLID);
  EXPECT_EQ(common, 6);
}

}  // namespace
}  // namespace psmodutil_test
