// Trimmed-surface output of faces: the parameter-space B-curves of every fin,
// evaluated from their standard form, lie on the face's boundary in model
// space; loop and set numbers; the older interface's surface output.
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/solidkernel/skimpl.h"
#include "tests/platform/solidkernel/solidkernel_fixture.h"

namespace sktest {
namespace {

using KernelTrim = Session;

// A B-curve read back through its standard form, arrays freed.
struct Form {
  // dim counts the doubles stored for each vertex, the weight included when rational is 1, so
  // vertex i starts at vertices[i * dim]. A rational curve in a surface's parameter space
  // therefore has dim 3: u, v and weight.
  int degree = 0, dim = 0, rational = 0, periodic = 0, closed = 0;
  std::vector<double> vertices, knots;  // knots expanded by multiplicity
  // Each knot value once, without its multiplicity. The tests use these as sample parameters,
  // while evalForm needs the expanded list.
  std::vector<double> distinct;
};

// Copies the form into vectors and then releases the three arrays the query handed over. The
// checks here don't stop the test; a failed one is reported and the caller goes on.
Form askForm(int bcurve) {
  SkBcurveForm f;
  EXPECT_EQ(PK_BCURVE_ask(bcurve, &f), 0);
  Form out;
  out.degree = f.degree;
  out.dim = f.vertexDim;
  out.rational = f.rational;
  out.periodic = f.periodic;
  out.closed = f.closed;
  out.vertices.assign(f.vertices, f.vertices + f.nVertices * f.vertexDim);
  for (int i = 0; i < f.nKnots; ++i) {
    out.distinct.push_back(f.knots[i]);
    // Knots 0 and 1 with multiplicities 2 and 2 become 0 0 1 1, the full list that de Boor's
    // algorithm indexes.
    for (int m = 0; m < f.multiplicities[i]; ++m) out.knots.push_back(f.knots[i]);
  }
  // evalForm relies on this count: it starts at knot index degree and reads up to degree knots
  // past the span's start. A straight curve of degree 1 with 2 vertices must have 2 + 1 + 1 = 4
  // knots.
  EXPECT_EQ(static_cast<int>(out.knots.size()), f.nVertices + f.degree + 1) << "clamped knot count";
  PK_MEMORY_free(f.vertices);
  PK_MEMORY_free(f.knots);
  PK_MEMORY_free(f.multiplicities);
  return out;
}

// de Boor's algorithm on the homogeneous vertices; the weight divided out.
std::vector<double> evalForm(const Form& f, double t) {
  // n is the number of vertices, not of doubles: 4 doubles at dim 2 are 2 vertices.
  const int p = f.degree, n = static_cast<int>(f.vertices.size()) / f.dim;
  // Finds the knot span that holds t. Stopping at n - 1 keeps the curve's end in the last span:
  // with knots 0 0 1 1 and t = 1, span stays 1, a becomes 1 and the result is the last vertex.
  // Repeated inner knots are stepped over, because t >= knot holds for each copy.
  int span = p;
  while (span < n - 1 && t >= f.knots[static_cast<std::size_t>(span + 1)]) ++span;
  std::vector<std::vector<double>> d(static_cast<std::size_t>(p + 1));
  for (int j = 0; j <= p; ++j) {
    // Only the p + 1 vertices from span - p to span affect the point, so only those are copied
    // into the working rows.
    const auto* v = &f.vertices[static_cast<std::size_t>((span - p + j) * f.dim)];
    d[static_cast<std::size_t>(j)].assign(v, v + f.dim);
  }
  for (int r = 1; r <= p; ++r)
    for (int j = p; j >= r; --j) {
      // j runs downwards so that d[j - 1] still holds the previous round's value when d[j] is
      // overwritten. Counting upwards would mix two rounds.
      const int i = span - p + j;
      const double lo = f.knots[static_cast<std::size_t>(i)], hi = f.knots[static_cast<std::size_t>(i + p - r + 1)];
      // Coinciding knots would give 0 / 0 here; the factor 0 takes the lower neighbour instead.
      const double a = hi > lo ? (t - lo) / (hi - lo) : 0.0;
      for (int c = 0; c < f.dim; ++c)
        d[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)] =
            (1 - a) * d[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(c)] +
            a * d[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)];
    }
  std::vector<double> x = d[static_cast<std::size_t>(p)];
  // The vertices are already multiplied by their weights, so the blend runs over all dim values
  // alike and a single division at the end is enough. Removing the weight first leaves just the
  // coordinates.
  if (f.rational) {
    const double w = x.back();
    x.pop_back();
    for (double& c : x) c /= w;
  }
  return x;
}

// Maps a parameter pair to model space. With both derivative orders at 0 the call needs room for
// the position alone, hence three doubles.
std::vector<double> surfPoint(int surf, const std::vector<double>& uv) {
  std::vector<double> xyz(3);
  EXPECT_EQ(PK_SURF_eval(surf, uv[0], uv[1], 0, 0, xyz.data()), 0);
  return xyz;
}

// Distance of a point from the edge as the modelling library measures it.
double edgeDistance(int edge, const std::vector<double>& xyz) {
  // The point is made into a vertex because the distance tool compares two shapes. The edge's tag
  // must be live, as the record found for it is dereferenced directly.
  const TopoDS_Shape v = BRepBuilderAPI_MakeVertex(gp_Pnt(xyz[0], xyz[1], xyz[2])).Shape();
  BRepExtrema_DistShapeShape dist(v, sk::find(edge)->shape);
  EXPECT_TRUE(dist.IsDone());
  return dist.Value();
}

// Straight-line distance between two model-space points; both vectors need at least three
// elements, so a (u, v) pair has to go through surfPoint first.
double gap(const std::vector<double>& a, const std::vector<double>& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// One face's trimming, held as parallel lists: entry i of spcurves, loops, sets, fins and edges
// belongs to the same curve, and its parameter range is intervals[2 * i] to intervals[2 * i + 1].
struct Trim {
  int surf = 0, sense = -1;
  std::vector<int> spcurves, loops, sets, fins, edges;
  std::vector<double> intervals;
};

Trim outputTrimmed(int face) {
  SkTrimOptions opts;
  // Asks for the fin and edge lists as well; checkFace needs them to tie each curve to the
  // topology.
  opts.wantTopols = 1;
  Trim t;
  SkTrimData d;
  int *geoms = nullptr, *fins = nullptr, *edges = nullptr;
  EXPECT_EQ(PK_FACE_output_surf_trimmed(face, &opts, &t.surf, &t.sense, &d, &geoms, &fins, &edges), 0);
  EXPECT_EQ(geoms, nullptr) << "geometry not asked for";
  const auto n = static_cast<std::size_t>(d.nSpcurves);
  t.spcurves.assign(d.spcurves, d.spcurves + n);
  t.loops.assign(d.loops, d.loops + n);
  t.sets.assign(d.sets, d.sets + n);
  // Two doubles for each curve, unlike the other lists: 4 curves give 8 interval values.
  t.intervals.assign(d.intervals, d.intervals + 2 * n);
  t.fins.assign(fins, fins + n);
  t.edges.assign(edges, edges + n);
  // Everything was copied above, so the arrays can go now. The casts give the list's int and
  // double pointers one common type.
  for (void* a : {static_cast<void*>(d.spcurves), static_cast<void*>(d.intervals), static_cast<void*>(d.loops),
                  static_cast<void*>(d.sets), static_cast<void*>(fins), static_cast<void*>(edges)})
    PK_MEMORY_free(a);
  return t;
}

// Checks one face's trimming against its topology and its edges.
void checkFace(int face, const char* what) {
  // The trace names the shape, and the one inside the loop adds the curve's index, so a failure
  // can be placed without the face's tag.
  SCOPED_TRACE(what);
  const Trim t = outputTrimmed(face);
  int surf = 0, orientation = -1;
  ASSERT_EQ(PK_FACE_ask_oriented_surf(face, &surf, &orientation), 0);
  EXPECT_EQ(t.surf, surf);
  EXPECT_EQ(t.sense, orientation);
  // SP-curves follow the fins loop by loop, outer loop first.
  std::vector<int> wantFins, wantLoops;
  // Builds the expected order from the topology queries. A face with loops of 4 fins and 1 fin
  // expects loop numbers 0 0 0 0 1.
  const std::vector<int> ls = loops(face);
  for (std::size_t k = 0; k < ls.size(); ++k)
    for (int fin : fins(ls[k])) {
      wantFins.push_back(fin);
      wantLoops.push_back(static_cast<int>(k));
    }
  // Stops here on a mismatch, because the loop below looks up edges and vertices through
  // t.fins[i].
  ASSERT_EQ(t.fins, wantFins);
  EXPECT_EQ(t.loops, wantLoops);
  for (std::size_t i = 0; i < t.spcurves.size(); ++i) {
    SCOPED_TRACE("SP-curve " + std::to_string(i));
    EXPECT_EQ(t.edges[i], finEdge(t.fins[i]));
    int spSurf = 0, bcurve = 0;
    ASSERT_EQ(PK_SPCURVE_ask(t.spcurves[i], &spSurf, &bcurve), 0);
    EXPECT_EQ(spSurf, t.surf);
    const Form f = askForm(bcurve);
    EXPECT_EQ(f.dim, 2 + f.rational);
    // The clamped knot range has to equal the reported interval, so the whole B-curve is the
    // trimming curve and no further cut of its parameter is needed.
    EXPECT_DOUBLE_EQ(f.knots.front(), t.intervals[2 * i]);
    EXPECT_DOUBLE_EQ(f.knots.back(), t.intervals[2 * i + 1]);
    // The curve lives in (u, v), so each sample goes through the surface before it is measured
    // against the edge in model space.
    for (double k : f.distinct) EXPECT_LT(edgeDistance(t.edges[i], surfPoint(t.surf, evalForm(f, k))), 1e-7) << k;
    // Runs from the fin's start vertex to its end vertex.
    EXPECT_LT(gap(surfPoint(t.surf, evalForm(f, f.knots.front())), vertexPoint(finStart(t.fins[i]))), 1e-7);
    // Lying on the edge says nothing about direction; a curve that ran backwards would pass the
    // distance check and fail at its two ends.
    EXPECT_LT(gap(surfPoint(t.surf, evalForm(f, f.knots.back())), vertexPoint(finEnd(t.fins[i]))), 1e-7);
  }
}

TEST_F(KernelTrim, EveryFinsCurveLiesOnItsEdgeAndRunsAsTheFinDoes) {
  const struct {
    Shape shape;
    const char* what;
  } cases[] = {{Shape::Cylinder, "cylinder"},
               {Shape::BlockMinusCylinder, "block minus cylinder"},
               {Shape::FilletedBlock, "filleted block"},
               {Shape::RevolvedProfile, "revolved profile"}};
  for (const auto& c : cases) {
    const int body = makePart(c.shape);
    for (int face : faces(body)) checkFace(face, c.what);
  }
}

TEST_F(KernelTrim, CylinderSeamsAreStraightAndCapCirclesPeriodic) {
  const int body = makePart(Shape::Cylinder);
  // The side: one loop of two circles (straight in u) and the seam twice,
  // at u = 0 and u = 2 pi.
  const Trim side = outputTrimmed(faceOfClass(body, SK_CLASS_CYL));
  // The seam is one edge used by two fins, so the loop has 2 + 2 = 4 curves. The count must hold
  // before the fixed loop over 4 entries.
  ASSERT_EQ(side.spcurves.size(), 4u);
  EXPECT_EQ(side.sets, std::vector<int>(4, 0));
  int seams = 0;
  std::vector<double> seamU;
  for (std::size_t i = 0; i < 4; ++i) {
    int s = 0, bcurve = 0;
    ASSERT_EQ(PK_SPCURVE_ask(side.spcurves[i], &s, &bcurve), 0);
    const Form f = askForm(bcurve);
    EXPECT_EQ(f.degree, 1);
    // Two vertices of (u, v), stored as u0 v0 u1 v1: indices 0 and 2 are the u values, 1 and 3 the
    // v values.
    EXPECT_EQ(f.vertices.size(), 4u);
    EXPECT_EQ(f.periodic, 0);
    EXPECT_EQ(f.rational, 0);
    if (std::fabs(f.vertices[0] - f.vertices[2]) < 1e-12) {  // constant u: the seam
      ++seams;
      seamU.push_back(f.vertices[0]);
      // Along the seam v covers the cylinder's height of 10. The absolute value accepts either
      // direction of travel.
      EXPECT_NEAR(std::fabs(f.vertices[3] - f.vertices[1]), 10.0, 1e-12);
    } else {
      EXPECT_NEAR(std::fabs(f.vertices[2] - f.vertices[0]), 2 * kPi, 1e-12);
    }
  }
  EXPECT_EQ(seams, 2);
  // The test doesn't fix which seam curve comes first in the loop, so the two u values are sorted
  // before they are compared.
  std::sort(seamU.begin(), seamU.end());
  ASSERT_EQ(seamU.size(), 2u);
  EXPECT_NEAR(seamU[0], 0.0, 1e-12);
  EXPECT_NEAR(seamU[1], 2 * kPi, 1e-12);
  // A cap: one closed, periodic, rational circle of radius 5.
  const Trim cap = outputTrimmed(faceOfClass(body, SK_CLASS_PLANE, 10.0));
  ASSERT_EQ(cap.spcurves.size(), 1u);
  int s = 0, bcurve = 0;
  ASSERT_EQ(PK_SPCURVE_ask(cap.spcurves[0], &s, &bcurve), 0);
  const Form f = askForm(bcurve);
  EXPECT_EQ(f.periodic, 1);
  EXPECT_EQ(f.closed, 1);
  EXPECT_EQ(f.rational, 1);
  // Three values for each vertex here mean u, v and weight, not a model-space point.
  EXPECT_EQ(f.dim, 3);
  // A rational B-curve can represent a circle exactly, so the radius is held to a much tighter
  // bound than an approximation would allow.
  for (double k : f.distinct) {
    const std::vector<double> p = surfPoint(cap.surf, evalForm(f, k));
    EXPECT_NEAR(std::hypot(p[0], p[1]), 5.0, 1e-9);
    EXPECT_NEAR(p[2], 10.0, 1e-12);
  }
}

TEST_F(KernelTrim, PlaneWithAHoleHasTwoLoopsInOneSet) {
  const int body = makePart(Shape::BlockMinusCylinder);
  const int top = faceOfClass(body, SK_CLASS_PLANE, 10.0);
  const Trim t = outputTrimmed(top);
  // front() and back() below are undefined on an empty list.
  ASSERT_FALSE(t.loops.empty());
  EXPECT_EQ(t.loops.front(), 0);
  EXPECT_EQ(t.loops.back(), 1);
  EXPECT_EQ(std::count(t.loops.begin(), t.loops.end(), 0), 4) << "the square";
  // The hole has its own loop number but shares the set of the loop around it, so every entry is
  // 0.
  EXPECT_EQ(t.sets, std::vector<int>(t.spcurves.size(), 0));
  // The hole's curves lie on the circle of radius 3 about (10, 10).
  for (std::size_t i = 0; i < t.spcurves.size(); ++i) {
    if (t.loops[i] != 1) continue;
    int s = 0, bcurve = 0;
    ASSERT_EQ(PK_SPCURVE_ask(t.spcurves[i], &s, &bcurve), 0);
    const Form f = askForm(bcurve);
    for (double k : f.distinct) {
      const std::vector<double> p = surfPoint(t.surf, evalForm(f, k));
      EXPECT_NEAR(std::hypot(p[0] - 10, p[1] - 10), 3.0, 1e-9);
    }
  }
}

TEST_F(KernelTrim, DisjointOuterLoopsMakeSetsAndHolesJoinTheirs) {
  // One plane face: the squares [0,10]^2 and [20,30]x[0,10], a hole in the second.
  const gp_Pln plane;
  // The two outer squares run counter-clockwise seen from +z and the hole runs clockwise, which is
  // what makes it a hole. The final true closes each polygon.
  BRepBuilderAPI_MakePolygon a(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 10, 0), gp_Pnt(0, 10, 0), true);
  BRepBuilderAPI_MakePolygon b(gp_Pnt(20, 0, 0), gp_Pnt(30, 0, 0), gp_Pnt(30, 10, 0), gp_Pnt(20, 10, 0), true);
  BRepBuilderAPI_MakePolygon h(gp_Pnt(24, 4, 0), gp_Pnt(24, 6, 0), gp_Pnt(26, 6, 0), gp_Pnt(26, 4, 0), true);
  BRepBuilderAPI_MakeFace mf(plane, a.Wire());
  mf.Add(b.Wire());
  mf.Add(h.Wire());
  ASSERT_TRUE(mf.IsDone());
  int body = 0;
  ASSERT_EQ(sk::registerBody(mf.Face(), &body), 0);
  const std::vector<int> fs = faces(body);
  ASSERT_EQ(fs.size(), 1u);
  const Trim t = outputTrimmed(fs[0]);
  // Three loops of four straight edges give 12 curves, and so 24 interval values to index below.
  ASSERT_EQ(t.spcurves.size(), 12u);
  // Loop k's set, read off its first SP-curve's model-space corner.
  for (std::size_t i = 0; i < 12; ++i) {
    int s = 0, bcurve = 0;
    ASSERT_EQ(PK_SPCURVE_ask(t.spcurves[i], &s, &bcurve), 0);
    const std::vector<double> p = surfPoint(t.surf, evalForm(askForm(bcurve), t.intervals[2 * i]));
    // x = 15 separates the squares: the first reaches x = 10 at most, while the second and its
    // hole start at x = 20. The hole, at x from 24 to 26, must therefore be in set 1.
    EXPECT_EQ(t.sets[i], p[0] < 15 ? 0 : 1) << "x " << p[0];
  }
  checkFace(fs[0], "two squares");
}

// A sphere pierced by cylinders at seeded places: the holes' curves on the
// sphere, which the modelling library gives as B-splines of high degree,
// come as cubics whose inner knots are at least double, within the curve
// tolerance of the edges, from the fin's start vertex to its end vertex.
TEST_F(KernelTrim, CurvesOfHighDegreeComeAsCubicsWithDoubleKnots) {
  // The generator's sequence is fixed by the C++ standard but the distribution's mapping is not,
  // so another standard library may place the holes elsewhere for the same seed.
  for (unsigned seed : {3u, 14u, 27u}) {
    SCOPED_TRACE(seed);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    constexpr double kR = 5.0;
    TopoDS_Shape body = BRepPrimAPI_MakeSphere(kR).Shape();
    for (int h = 0; h < 2; ++h) {
      // Latitudes stay within 1.2 of the equator. The widest hole has radius below 1.8 and spans
      // asin(1.8 / 5) = 0.368 radians, so its rim stays under 1.568, short of the pole at 1.571.
      const double lon = 2 * kPi * unit(gen), lat = -1.2 + 2.4 * unit(gen);
      const gp_Dir dir(std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat));
      // The cylinder starts at the sphere's centre and is 10 long, so it leaves through one side
      // only and each cut opens one hole. The radius is drawn after the direction; changing the
      // order of draws changes every shape.
      body = BRepAlgoAPI_Cut(body, BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), dir), 0.8 + unit(gen), 10).Shape())
                 .Shape();
    }
    int part = 0;
    ASSERT_EQ(sk::registerBody(body, &part), 0);
    const int face = faceOfClass(part, SK_CLASS_SPHERE);
    ASSERT_NE(face, 0);
    const Trim t = outputTrimmed(face);
    int holes = 0;
    for (std::size_t i = 0; i < t.spcurves.size(); ++i) {
      int s = 0, bcurve = 0;
      ASSERT_EQ(PK_SPCURVE_ask(t.spcurves[i], &s, &bcurve), 0);
      const Form f = askForm(bcurve);
      // Curves of lower degree, such as straight ones, may keep it; the knot rule below applies to
      // cubics alone.
      EXPECT_LE(f.degree, 3);
      if (f.degree == 3) {
        // Visits inner knots only. Writing the bound as k + 1 < size avoids the unsigned wrap that
        // size - 1 would have on an empty list.
        for (std::size_t k = 1; k + 1 < f.distinct.size(); ++k)
          EXPECT_GE(std::count(f.knots.begin(), f.knots.end(), f.distinct[k]), 2) << "knot " << f.distinct[k];
      }
      if (t.loops[i] > 0) ++holes;
      const double t0 = f.knots.front(), t1 = f.knots.back();
      // Takes 65 evenly spaced samples, ends included, so the stretches between knots are measured
      // too. The tolerance is scaled by the radius because a small angle d on a sphere of radius 5
      // moves a point by up to 5 d.
      for (int k = 0; k <= 64; ++k)
        EXPECT_LT(edgeDistance(t.edges[i], surfPoint(t.surf, evalForm(f, t0 + (t1 - t0) * k / 64.0))),
                  SkTrimOptions{}.curveTolerance * kR);
      EXPECT_LT(gap(surfPoint(t.surf, evalForm(f, t0)), vertexPoint(finStart(t.fins[i]))), 1e-7);
      EXPECT_LT(gap(surfPoint(t.surf, evalForm(f, t1)), vertexPoint(finEnd(t.fins[i]))), 1e-7);
    }
    // Counts curves in inner loops rather than the loops themselves, so 2 is a lower bound: a rim
    // may be split into several edges.
    EXPECT_GE(holes, 2);
  }
}

TEST_F(KernelTrim, ModelSpaceBcurveFormAndBadCalls) {
  // A wire body of one periodic cubic B-curve through four poles.
  TColgp_Array1OfPnt poles(1, 4);
  poles(1) = gp_Pnt(0, 0, 0);
  poles(2) = gp_Pnt(4, 0, 1);
  poles(3) = gp_Pnt(4, 4, 2);
  poles(4) = gp_Pnt(0, 4, 1);
  TColStd_Array1OfReal knots(1, 5);
  TColStd_Array1OfInteger mults(1, 5);
  // Knots 0 1 2 3 4, each single. For a periodic curve the multiplicities without the last must
  // add up to the number of poles, here 4, and the period is 4.
  for (int i = 1; i <= 5; ++i) {
    knots(i) = i - 1;
    mults(i) = 1;
  }
  const Handle(Geom_BSplineCurve) given = new Geom_BSplineCurve(poles, knots, mults, 3, true);
  int wire = 0;
  ASSERT_EQ(sk::registerBody(BRepBuilderAPI_MakeEdge(given).Edge(), &wire), 0);
  const std::vector<int> wireEdges = connected(wire, SK_CLASS_EDGE);
  ASSERT_EQ(wireEdges.size(), 1u);
  int curve = 0, sense = 0, ifail = -1, cls = 0;
  double interval[2];
  const int option = 0;
  OUGEEF(&wireEdges[0], &option, &curve, interval, &sense, nullptr, &ifail);
  ASSERT_EQ(ifail, 0);
  ASSERT_EQ(PK_ENTITY_ask_class(curve, &cls), 0);
  ASSERT_EQ(cls, SK_CLASS_BCURVE);
  // The form comes clamped although the given curve is not: askForm checks the knot count, which
  // lets evalForm work on it, while the periodic flag still records what the curve was.
  const Form f = askForm(curve);
  EXPECT_EQ(f.degree, 3);
  EXPECT_EQ(f.dim, 3);
  EXPECT_EQ(f.rational, 0);
  EXPECT_EQ(f.periodic, 1);
  EXPECT_EQ(f.closed, 1);
  // The step 0.25 is exact in binary, so t reaches 4.0 itself and the end of the last span is
  // tested. Comparing at equal t also shows that the parametrisation is kept, not just the shape.
  for (double t = 0; t <= 4.0; t += 0.25) {
    const std::vector<double> p = evalForm(f, t);
    const gp_Pnt want = given->Value(t);
    EXPECT_LT(gap(p, {want.X(), want.Y(), want.Z()}), 1e-12) << t;
  }
  // A circle is no B-curve.
  const int body = makePart(Shape::Cylinder);
  const int cap = faceOfClass(body, SK_CLASS_PLANE, 10.0);
  const std::vector<int> es = connected(cap, SK_CLASS_EDGE);
  ASSERT_EQ(es.size(), 1u);
  int circle = 0;
  OUGEEF(&es[0], &option, &circle, interval, &sense, nullptr, &ifail);
  ASSERT_EQ(ifail, 0);
  SkBcurveForm none;
  EXPECT_EQ(PK_BCURVE_ask(circle, &none), SK_ERR_WRONG_CLASS);
  // Bad calls.
  SkTrimOptions opts;
  int surf = 0;
  SkTrimData d;
  // An edge's tag where a face is wanted: the tag is live but of the wrong class, unlike the
  // unknown tag in the next call.
  EXPECT_EQ(PK_FACE_output_surf_trimmed(es[0], &opts, &surf, &sense, &d, nullptr, nullptr, nullptr),
            SK_ERR_WRONG_CLASS);
  EXPECT_EQ(PK_FACE_output_surf_trimmed(999999, &opts, &surf, &sense, &d, nullptr, nullptr, nullptr), SK_ERR_BAD_TAG);
  opts.version = 2;
  EXPECT_EQ(PK_FACE_output_surf_trimmed(cap, &opts, &surf, &sense, &d, nullptr, nullptr, nullptr), SK_ERR_BAD_ARGUMENT);
  // Restores the default version first; otherwise the next call could be refused for the version
  // and not for the missing result pointers.
  opts = SkTrimOptions{};
  opts.wantTopols = 1;
  // Fins and edges are asked for, but there is nowhere to put them.
  EXPECT_EQ(PK_FACE_output_surf_trimmed(cap, &opts, &surf, &sense, &d, nullptr, nullptr, nullptr), SK_ERR_BAD_ARGUMENT);
  // After the refused calls the data holds no arrays, so nothing has to be freed at this point.
  EXPECT_EQ(d.nSpcurves, 0);
  EXPECT_EQ(d.spcurves, nullptr);
  int bcurve = 0;
  // This is a B-curve in model space, which doesn't make it a curve on a surface.
  EXPECT_EQ(PK_SPCURVE_ask(curve, &surf, &bcurve), SK_ERR_WRONG_CLASS);
  SkBcurveForm form;
  EXPECT_EQ(PK_BCURVE_ask(cap, &form), SK_ERR_WRONG_CLASS);
  // A parameter-space curve has no model-space evaluation.
  opts = SkTrimOptions{};
  // With default options fins and edges aren't asked for, so null pointers are accepted for them,
  // and only the four arrays of d are freed at the end.
  ASSERT_EQ(PK_FACE_output_surf_trimmed(cap, &opts, &surf, &sense, &d, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(d.nSpcurves, 1);
  ASSERT_EQ(PK_SPCURVE_ask(d.spcurves[0], &surf, &bcurve), 0);
  double out[3];
  const double t = d.intervals[0];
  const int nDerivs = 0;
  ENPOPC(&bcurve, &t, &nDerivs, out, &ifail);
  EXPECT_EQ(ifail, SK_ERR_NO_GEOMETRY);
  for (void* a : {static_cast<void*>(d.spcurves), static_cast<void*>(d.intervals), static_cast<void*>(d.loops),
                  static_cast<void*>(d.sets)})
    PK_MEMORY_free(a);
}

TEST_F(KernelTrim, OlderInterfaceGivesTheFacesSurface) {
  const int cyl = makePart(Shape::Cylinder);
  const int hole = makePart(Shape::BlockMinusCylinder);
  const struct {
    int face, cls, uPeriodic, vPeriodic, nLoops;
    // Expected parameter bounds. NAN in u0 means the row sets none, and the ranges are then
    // compared with the face's box alone.
    double u0, u1, v0, v1;
    const char* what;
  } cases[] = {
      {faceOfClass(cyl, SK_CLASS_CYL), SK_CLASS_CYL, 1, 0, 1, 0, 2 * kPi, 0, 10, "cylinder side"},
      {faceOfClass(hole, SK_CLASS_PLANE, 10.0), SK_CLASS_PLANE, 0, 0, 2, NAN, NAN, NAN, NAN, "top with a hole"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int surf = 0, sense = -1, cls = 0, up = -1, vp = -1, nLoops = 0, ifail = -1;
    double u[2], v[2];
    OUTSFA(&c.face, &surf, &sense, &cls, u, v, &up, &vp, &nLoops, &ifail);
    ASSERT_EQ(ifail, 0);
    int want = 0, orientation = -1;
    ASSERT_EQ(PK_FACE_ask_oriented_surf(c.face, &want, &orientation), 0);
    EXPECT_EQ(surf, want);
    EXPECT_EQ(sense, orientation);
    EXPECT_EQ(cls, c.cls);
    EXPECT_EQ(up, c.uPeriodic);
    EXPECT_EQ(vp, c.vPeriodic);
    EXPECT_EQ(nLoops, c.nLoops);
    double box[4];
    ASSERT_EQ(PK_FACE_find_uvbox(c.face, box), 0);
    // The box is ordered u low, v low, u high, v high, while the older call returns one pair for u
    // and one for v, hence the crossed indices.
    EXPECT_DOUBLE_EQ(u[0], box[0]);
    EXPECT_DOUBLE_EQ(v[0], box[1]);
    EXPECT_DOUBLE_EQ(u[1], box[2]);
    EXPECT_DOUBLE_EQ(v[1], box[3]);
    // A comparison with NAN fails, so the plane's row has to skip these checks.
    if (!std::isnan(c.u0)) {
      EXPECT_NEAR(u[0], c.u0, 1e-12);
      EXPECT_NEAR(u[1], c.u1, 1e-12);
      EXPECT_NEAR(v[0], c.v0, 1e-12);
      EXPECT_NEAR(v[1], c.v1, 1e-12);
    }
  }
  int surf = 0, sense = 0, cls = 0, up = 0, vp = 0, nLoops = 0, ifail = 0;
  double u[2], v[2];
  const int bodyTag = cyl;
  OUTSFA(&bodyTag, &surf, &sense, &cls, u, v, &up, &vp, &nLoops, &ifail);
  EXPECT_EQ(ifail, SK_ERR_WRONG_CLASS);
  const int face = faceOfClass(cyl, SK_CLASS_CYL);
  // A null result pointer is reported through ifail, so that argument itself must still be valid.
  OUTSFA(&face, nullptr, &sense, &cls, u, v, &up, &vp, &nLoops, &ifail);
  EXPECT_EQ(ifail, SK_ERR_BAD_ARGUMENT);
}

}  // namespace
}  // namespace sktest
