// Lengths, areas, centroids and inertia of multi-span and rational
// B-splines integrated span by span, against the modelling library run at a
// tight tolerance on the same single-precision poles, knots and weights.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepGProp.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_GProps.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <TopoDS_Face.hxx>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geocurvespline.h"
#include "geom/eval/geosurface.h"
#include "sgm/sgmmassprop.h"
#include "sgm/sgmmeasure.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmwrite.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/geom/geomtestblobs.h"
#include "sgmocct.h"
#include "sgmrandgeom.h"
#include "sgmtestblobs.h"

namespace {

using sgmocct::fl;
using sgmocct::Pt;
using sgmocct::word;

float blobReal(const std::vector<int32_t>& b, int w) {
  float f;
  std::memcpy(&f, &b[static_cast<size_t>(w)], 4);
  return f;
}

// Clamped uniform knots of order k over `spans` spans of [0, 1].
std::vector<double> clamped(int k, int spans) {
  std::vector<double> knots(static_cast<size_t>(k - 1), 0.0);
  for (int i = 0; i <= spans; ++i) knots.push_back(static_cast<double>(i) / spans);
  knots.insert(knots.end(), static_cast<size_t>(k - 1), 1.0);
  return knots;
}

struct Curve {
  std::string name;
  std::vector<int32_t> blob;
  Handle(Geom_BSplineCurve) occ;
};

// A wavy cubic (or quadratic) of the given spans; rational with weights
// that vary from pole to pole.
Curve waveCurve(int k, int spans, bool rational) {
  const int n = spans + k - 1;
  std::vector<Pt> pts;
  std::vector<double> w;
  for (int i = 0; i < n; ++i) {
    pts.push_back({1.3 * i, 2.0 * std::sin(0.9 * i), 0.7 * std::cos(1.7 * i) + 0.1 * i});
    if (rational) w.push_back(0.6 + 0.5 * ((i * 7) % 5) / 4.0);
  }
  const sgmocct::SplineCurve c = sgmocct::splineCurve(k, clamped(k, spans), pts, w);
  std::vector<int32_t> blob(21, 0);
  blob[0] = 102;
  blob[5] = 22;
  blob[18] = word(0.0f), blob[19] = word(1.0f), blob[20] = word(-1.0f);
  blob.insert(blob.end(), c.data.begin(), c.data.end());
  blob[1] = static_cast<int32_t>(blob.size());
  return {"order " + std::to_string(k) + " spans " + std::to_string(spans) + (rational ? " rational" : ""), blob,
          c.occ};
}

// Length, first moments and the six second moments of the library's curve
// by its adaptive Gauss integration on every knot span.
struct CurveProps {
  double length, m[3], prod[6];
};

CurveProps curveProps(const Handle(Geom_BSplineCurve) & c) {
  CurveProps p{};
  p.length = GCPnts_AbscissaPoint::Length(GeomAdaptor_Curve(c), 1e-13);
  // Moments: 24-point Gauss on every knot span (polynomial or rational
  // spans, smooth inside).
  const int ng = 24;
  std::vector<double> x, wt;
  sgmrand::gaussLegendre(ng, x, wt);
  for (int s = 1; s < c->NbKnots(); ++s) {
    const double a = c->Knot(s), b = c->Knot(s + 1), h = 0.5 * (b - a);
    for (int i = 0; i < ng; ++i) {
      gp_Pnt q;
      gp_Vec d;
      c->D1(0.5 * (a + b) + h * x[static_cast<size_t>(i)], q, d);
      const double f = h * wt[static_cast<size_t>(i)] * d.Magnitude(), X = q.X(), Y = q.Y(), Z = q.Z();
      p.m[0] += X * f, p.m[1] += Y * f, p.m[2] += Z * f;
      p.prod[0] += (Y * Y + Z * Z) * f, p.prod[1] -= X * Y * f, p.prod[2] -= X * Z * f;
      p.prod[3] += (X * X + Z * Z) * f, p.prod[4] -= Y * Z * f, p.prod[5] += (X * X + Y * Y) * f;
    }
  }
  return p;
}

TEST(SgmMassPropSpans, CurveLengthsCentroidsAndInertiaOverEverySpan) {
  std::vector<Curve> cases;
  for (int spans : {1, 7, 20, 40}) {
    cases.push_back(waveCurve(4, spans, false));
    cases.push_back(waveCurve(4, spans, true));
  }
  cases.push_back(waveCurve(3, 13, true));
  for (Curve& c : cases) {
    const CurveProps want = curveProps(c.occ);
    // Single precision: the routine and the cached word 20.
    float length = 0;
    SgmCalcCurveLength(c.blob.data(), &length);
    EXPECT_NEAR(length, want.length, 1e-6 * want.length) << c.name;
    EXPECT_EQ(blobReal(c.blob, 20), length) << c.name;
    // Double precision.
    EXPECT_NEAR(SgmCurveLengthBySpans(c.blob.data()), want.length, 1e-9 * want.length) << c.name;
    c.blob[20] = word(-1.0f);
    EXPECT_NEAR(SgmBlobCurveLength(c.blob.data()), want.length, 1e-9 * want.length) << c.name;
    float m[3], mass = 0, cen[3], t[6];
    ASSERT_EQ(SgmCalcCurveCentroid(c.blob.data(), 9, m, &mass, cen), 0) << c.name;
    EXPECT_NEAR(mass, want.length, 1e-6 * want.length) << c.name;
    for (int i = 0; i < 3; ++i) {
      const double ci = want.m[i] / want.length;
      EXPECT_NEAR(cen[i], ci, 1e-6 * std::max(1.0, std::fabs(ci))) << c.name << " " << i;
    }
    SgmCalcCurveInertia(c.blob.data(), 1.0f, 9, t);
    const double big = std::max({std::fabs(want.prod[0]), std::fabs(want.prod[3]), std::fabs(want.prod[5])});
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(t[i], want.prod[i], 1e-6 * big) << c.name << " " << i;
  }
}

TEST(SgmMassPropSpans, CurveRangeLengthFollowsTheSpans) {
  // Half of a 20-span cubic: the library's length over [0.25, 0.75].
  Curve c = waveCurve(4, 20, false);
  const double want = GCPnts_AbscissaPoint::Length(GeomAdaptor_Curve(c.occ), 0.25, 0.75, 1e-13);
  float length = 0;
  SgmCalcCurveLengthRange(c.blob.data(), 0.25f, 0.75f, &length);
  EXPECT_NEAR(length, want, 1e-6 * want);
}

// A B-spline blob (form 102) of order k on the knots, poles and weights.
std::vector<int32_t> splineBlob(int k, const std::vector<double>& knots, const std::vector<Pt>& pts,
                                const std::vector<double>& w) {
  std::vector<int32_t> data = {static_cast<int32_t>(pts.size()), k, 3, w.empty() ? 0 : 1};
  for (double x : knots) data.push_back(word(x));
  for (double x : w) data.push_back(word(x));
  for (const Pt& p : pts) data.insert(data.end(), {word(p.x), word(p.y), word(p.z)});
  return geomtest::curveBlob(SGM_CURVE_FORM_NURBS, data);
}

// The circle of radius r about (cx, cy, cz) from angle a0 through the sweep
// as a rational quadratic B-spline: one conic segment (poles at the ends
// and where their tangents meet, the middle weighted by the cosine of half
// the segment's sweep) for each of `segments` equal parts, double knots
// between them.
std::vector<int32_t> rationalArc(double r, double cx, double cy, double cz, double a0, double sweep, int segments) {
  const double h = sweep / segments;
  std::vector<double> knots = {0, 0, 0};
  std::vector<Pt> pts;
  std::vector<double> w;
  for (int i = 0; i < segments; ++i) {
    const double a = a0 + i * h, m = a + 0.5 * h, e = r / std::cos(0.5 * h);
    if (i == 0) pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a), cz}), w.push_back(1.0);
    pts.push_back({cx + e * std::cos(m), cy + e * std::sin(m), cz}), w.push_back(std::cos(0.5 * h));
    pts.push_back({cx + r * std::cos(a + h), cy + r * std::sin(a + h), cz}), w.push_back(1.0);
    const double knot = static_cast<double>(i + 1) / segments;
    knots.insert(knots.end(), i + 1 < segments ? 2 : 3, knot);
  }
  return splineBlob(3, knots, pts, w);
}

TEST(SgmMassPropSpans, LinesAndRationalCircleArcsHaveTheirExactLengths) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> coord(-50.0, 50.0), radius(0.01, 20.0), angle(-7.0, 7.0),
        sweep(0.05, 2 * M_PI);
    std::uniform_int_distribution<int> parts(1, 8);
    for (int i = 0; i < 25; ++i) {
      // A line: the distance between its single-precision ends.
      const float a[3] = {static_cast<float>(coord(gen)), static_cast<float>(coord(gen)),
                          static_cast<float>(coord(gen))};
      const float b[3] = {static_cast<float>(coord(gen)), static_cast<float>(coord(gen)),
                          static_cast<float>(coord(gen))};
      const double chord = std::sqrt((static_cast<double>(b[0]) - a[0]) * (static_cast<double>(b[0]) - a[0]) +
                                     (static_cast<double>(b[1]) - a[1]) * (static_cast<double>(b[1]) - a[1]) +
                                     (static_cast<double>(b[2]) - a[2]) * (static_cast<double>(b[2]) - a[2]));
      EXPECT_NEAR(SgmCurveLengthBySpans(geomtest::lineBlob(a, b).data()), chord, 1e-12 * chord) << seed << " " << i;
      // A circle arc in conic segments about a centre within the radius:
      // r times the sweep. The poles and weights held in single precision
      // move the curve by a few 1e-7 of the radius.
      const double r = fl(radius(gen)), t = sweep(gen);
      const int n = std::max(parts(gen), static_cast<int>(std::ceil(t / (0.5 * M_PI))));
      std::uniform_real_distribution<double> centre(-r, r);
      const double cx = centre(gen), cy = centre(gen), cz = centre(gen), turn = angle(gen);
      const std::vector<int32_t> arc = rationalArc(r, cx, cy, cz, turn, t, n);
      int most = 0;
      EXPECT_NEAR(SgmCurveLengthBySpans(arc.data(), &most), r * t, 1e-6 * r * t) << seed << " " << i;
      EXPECT_LE(most, SGM_CURVE_SPAN_EVALUATIONS_MAX) << seed << " " << i;
    }
  }
  // Whole circles of radii 2^j in four quarters about the origin: poles
  // held exactly, the weight sqrt(2) / 2 to 2e-8.
  for (int j = -6; j <= 10; ++j) {
    const double r = std::ldexp(1.0, j);
    EXPECT_NEAR(SgmCurveLengthBySpans(rationalArc(r, 0, 0, 0, 0, 2 * M_PI, 4).data()), 2 * M_PI * r, 5e-8 * r) << j;
  }
}

// A word of curve data: an ordinary, huge or tiny value, 0 or 1; when
// wild, also not a number, infinite or any bits.
int32_t curveWord(std::mt19937& gen, bool wild) {
  std::uniform_int_distribution<int> kind(0, wild ? 7 : 3);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), exponent(-40.0, 38.5);
  switch (kind(gen)) {
    case 0:
      return word(10.0 * unit(gen));
    case 1: {
      const double size = std::pow(10.0, exponent(gen));
      return word(std::copysign(size, unit(gen)));
    }
    case 2:
      return word(unit(gen) < 0 ? 0.0 : 1.0);
    case 3:
      return word(1e3 * unit(gen));
    case 4:
      return word(std::numeric_limits<double>::quiet_NaN());
    case 5:
      return word(std::copysign(std::numeric_limits<double>::infinity(), unit(gen)));
    default:
      return static_cast<int32_t>(gen());
  }
}

TEST(SgmMassPropSpans, CurveLengthSpendsBoundedEvaluationsOnEverySpan) {
  // An arc with a placement that stretches x and y unequally over a
  // parameter range of 3e35 (angles over 1e36 radians): the speed changes
  // with the angle, and the rules never agree on any subinterval.
  const std::vector<int32_t> fuzzArc = {
      104, 27, 52054,      256, 0,          22,        1065353216,  0, 0, 0, 0,           998244352, 0,         0,
      0,   0,  1065353216, 0,   2053505024, 842279010, -1082130391, 0, 0, 0, -1073741824, 65535,     1078530011};
  int most = 0;
  EXPECT_EQ(SgmCurveLengthBySpans(fuzzArc.data(), &most), -1.0);
  EXPECT_GT(most, 0);
  EXPECT_LE(most, SGM_CURVE_SPAN_EVALUATIONS_MAX);
  // Arcs, lines, Bezier curves and B-splines of wild words, with and
  // without a placement of wild words: every span within the bound.
  int unsettled = 0;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> pick(0, 3), count(1, 9), order(1, 5);
    for (int i = 0; i < 200; ++i) {
      const bool wild = i % 2;
      std::vector<int32_t> data;
      int form = SGM_CURVE_FORM_ARC;
      switch (pick(gen)) {
        case 0:
          data = {curveWord(gen, wild), curveWord(gen, wild), curveWord(gen, wild),
                  curveWord(gen, wild), curveWord(gen, wild), curveWord(gen, wild)};
          break;
        case 1:
          form = SGM_CURVE_FORM_LINE;
          for (int k = 0; k < 6; ++k) data.push_back(curveWord(gen, wild));
          break;
        case 2:
          form = SGM_CURVE_FORM_BEZIER;
          for (int k = 0; k < 12; ++k) data.push_back(curveWord(gen, wild));
          break;
        default: {
          // Poles, order and knots of any values: repeated, decreasing or
          // not numbers.
          form = SGM_CURVE_FORM_NURBS;
          const int n = count(gen), k = order(gen), rational = pick(gen) % 2;
          data = {n, k, 3, rational};
          for (int j = 0; j < n + k + rational * n + 3 * n; ++j) data.push_back(curveWord(gen, wild));
        }
      }
      double placement[12];
      for (double& p : placement) {
        float f;
        const int32_t w = curveWord(gen, wild);
        std::memcpy(&f, &w, 4);
        p = f;
      }
      float range[2];
      for (float& v : range) {
        const int32_t w = curveWord(gen, wild);
        std::memcpy(&v, &w, 4);
      }
      const bool flag = pick(gen) % 2;
      const std::vector<int32_t> blob =
          geomtest::curveBlob(form, data, range[0], range[1], flag, pick(gen) % 2 ? placement : nullptr);
      const double length = SgmCurveLengthBySpans(blob.data(), &most);
      EXPECT_LE(most, SGM_CURVE_SPAN_EVALUATIONS_MAX) << seed << " " << i;
      unsettled += length == -1.0 && most > SGM_CURVE_SPAN_EVALUATIONS_MAX / 2;
    }
  }
  // The family reaches the bound.
  EXPECT_GT(unsettled, 0);
}

struct Surface {
  std::string name;
  std::vector<int32_t> blob;
  Handle(Geom_BSplineSurface) occ;
};

Surface spanSurface(int spans, bool rational) {
  const int a = spans + 3, b = spans + 3;
  const sgmocct::SplineSurface s = sgmocct::splineSurface(4, 4, clamped(4, spans), clamped(4, spans), a, b, rational);
  return {std::to_string(spans) + " x " + std::to_string(spans) + (rational ? " rational" : ""),
          sgmtest::surfaceBlob(SGM_SURFACE_FORM_BSPLINE, 1, 1, s.data), s.occ};
}

struct SurfaceProps {
  double area, c[3], t[6];
};

SurfaceProps libraryProps(const Handle(Geom_Surface) & s) {
  GProp_GProps g;
  BRepGProp::SurfaceProperties(BRepBuilderAPI_MakeFace(s, 0, 1, 0, 1, 1e-7).Face(), g, 1e-12);
  SurfaceProps p{};
  p.area = g.Mass();
  const gp_Pnt c = g.CentreOfMass();
  p.c[0] = c.X(), p.c[1] = c.Y(), p.c[2] = c.Z();
  const gp_Mat I = g.MatrixOfInertia();
  const double m = p.area, x = c.X(), y = c.Y(), z = c.Z();
  p.t[0] = I(1, 1) + m * (y * y + z * z);
  p.t[1] = I(1, 2) - m * x * y;
  p.t[2] = I(1, 3) - m * x * z;
  p.t[3] = I(2, 2) + m * (x * x + z * z);
  p.t[4] = I(2, 3) - m * y * z;
  p.t[5] = I(3, 3) + m * (x * x + y * y);
  return p;
}

// The area of the library's surface by the 24-point rule on each of 2 x 2
// cells of every knot rectangle.
double libraryArea(const Handle(Geom_BSplineSurface) & s) {
  const int ng = 24;
  std::vector<double> x, wt;
  sgmrand::gaussLegendre(ng, x, wt);
  // The rule on [0, 1].
  for (int i = 0; i < ng; ++i)
    x[static_cast<size_t>(i)] = 0.5 * (1 + x[static_cast<size_t>(i)]), wt[static_cast<size_t>(i)] *= 0.5;
  double area = 0;
  const int cells = 2;
  for (int a = 1; a < s->NbUKnots(); ++a)
    for (int b = 1; b < s->NbVKnots(); ++b)
      for (int cu = 0; cu < cells; ++cu)
        for (int cv = 0; cv < cells; ++cv) {
          const double hu = (s->UKnot(a + 1) - s->UKnot(a)) / cells, hv = (s->VKnot(b + 1) - s->VKnot(b)) / cells;
          const double u0 = s->UKnot(a) + cu * hu, v0 = s->VKnot(b) + cv * hv;
          for (int i = 0; i < ng; ++i)
            for (int j = 0; j < ng; ++j) {
              gp_Pnt p;
              gp_Vec du, dv;
              s->D1(u0 + hu * x[static_cast<size_t>(i)], v0 + hv * x[static_cast<size_t>(j)], p, du, dv);
              area += hu * hv * wt[static_cast<size_t>(i)] * wt[static_cast<size_t>(j)] * du.Crossed(dv).Magnitude();
            }
        }
  return area;
}

TEST(SgmMassPropSpans, SurfaceAreasCentroidsAndInertiaOverEverySpan) {
  std::vector<Surface> cases = {spanSurface(1, false), spanSurface(8, false), spanSurface(8, true),
                                spanSurface(20, false), spanSurface(3, true)};
  for (Surface& c : cases) {
    const SurfaceProps want = libraryProps(c.occ);
    // The library's adaptive integration stops near 3e-9 on a rational
    // surface: the double-precision area is held to the fine rule.
    const double fine = libraryArea(c.occ);
    EXPECT_NEAR(want.area, fine, 1e-8 * fine) << c.name;
    float area = 0;
    SgmCalcSurfaceArea(c.blob.data(), 9, &area);
    EXPECT_NEAR(area, want.area, 1e-6 * want.area) << c.name;
    EXPECT_EQ(blobReal(c.blob, 26), area) << c.name;
    c.blob[26] = word(-1.0f);
    EXPECT_NEAR(SgmBlobSurfaceArea(c.blob.data()), fine, 1e-9 * fine) << c.name;
    float gotArea = 0;
    SgmGetBlobSurfaceArea(c.blob.data(), &gotArea);
    EXPECT_NEAR(gotArea, want.area, 1e-6 * want.area) << c.name;
    float m[3], mass = 0, cen[3], t[6];
    ASSERT_EQ(SgmCalcSurfaceCentroid(c.blob.data(), 9, m, &mass, cen), 0) << c.name;
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(cen[i], want.c[i], 1e-6 * std::max(1.0, std::fabs(want.c[i]))) << c.name << " " << i;
    ASSERT_EQ(SgmCalcSurfaceInertia(c.blob.data(), 1.0f, 9, t), 0) << c.name;
    const double big = std::max({std::fabs(want.t[0]), std::fabs(want.t[3]), std::fabs(want.t[5])});
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(t[i], want.t[i], 1e-6 * big) << c.name << " " << i;
  }
}

TEST(SgmMassPropSpans, TrimmedPlaneWithAHoleByClosedForm) {
  // The loop [0.25, 0.75]^2 less the hole [0.45, 0.55]^2 of the unit plane.
  std::vector<int32_t> holed = sgmtest::holedPlane();
  holed[26] = word(-1.0f);
  float area = 0;
  SgmCalcSurfaceArea(holed.data(), 9, &area);
  EXPECT_NEAR(area, 0.25 - 0.01, 1e-6 * 0.24);
  holed[26] = word(-1.0f);
  EXPECT_NEAR(SgmBlobSurfaceArea(holed.data()), 0.24, 1e-6 * 0.24);
  float m[3], mass = 0, cen[3];
  ASSERT_EQ(SgmCalcSurfaceCentroid(holed.data(), 9, m, &mass, cen), 0);
  EXPECT_NEAR(cen[0], 0.5, 1e-6);
  EXPECT_NEAR(cen[1], 0.5, 1e-6);
}

// What the writers store: the length (curve word 20) and the area (surface
// word 26) of multi-span and rational B-splines, read back from the
// database, against the library.
class SgmMassPropSpansWritten : public geomtest::GeomSession {};

TEST_F(SgmMassPropSpansWritten, StoredLengthsAndAreasOverEverySpan) {
  const float tol = 0.005f;
  for (Curve c : {waveCurve(4, 20, false), waveCurve(4, 7, true), waveCurve(3, 13, true)}) {
    const double want = GCPnts_AbscissaPoint::Length(GeomAdaptor_Curve(c.occ), 1e-13);
    int label = 0, overwrite = 0, refuseOverwrite = 0, duplicate = 0, refuseDuplicate = 0, st = -1;
    SgmDbWriteCurve(c.blob.data(), tol, &label, &overwrite, &refuseOverwrite, &duplicate, &refuseDuplicate, &st);
    ASSERT_EQ(st, 0) << c.name;
    int id = 0;
    ASSERT_EQ(DbGetCurveIdFromLabel(label, &id), 0) << c.name;
    const int32_t* stored = nullptr;
    ASSERT_EQ(DbGetCurveBlob(id, &stored), 0) << c.name;
    float length;
    std::memcpy(&length, stored + 20, 4);
    EXPECT_NEAR(length, want, 1e-6 * want) << c.name;
  }
  for (Surface c : {spanSurface(8, false), spanSurface(20, false), spanSurface(3, true)}) {
    const double want = libraryProps(c.occ).area;
    int label = 0, overwrite = 0, refuseOverwrite = 0, duplicate = 0, refuseDuplicate = 0, st = -1;
    SgmDbWriteSurface(c.blob.data(), tol, &label, &overwrite, &refuseOverwrite, &duplicate, &refuseDuplicate, &st);
    ASSERT_EQ(st, 0) << c.name;
    int id = 0;
    ASSERT_EQ(DbGetSurfaceIdFromLabel(label, &id), 0) << c.name;
    const int32_t* stored = nullptr;
    ASSERT_EQ(DbGetSurfaceBlob(id, &stored), 0) << c.name;
    float area;
    std::memcpy(&area, stored + 26, 4);
    EXPECT_NEAR(area, want, 1e-6 * want) << c.name;
  }
}

}  // namespace
