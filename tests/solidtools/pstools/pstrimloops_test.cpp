// Trimming loops of CAD faces from the kernel's trimmed-surface output.
// Faces of a block minus a cylinder, a filleted block and a revolved part:
// every edge, evaluated by the modelling library from its control points and
// knots, runs along the face's boundary and the loops close; plane and
// cylinder faces enclose the kernel's area. The seam repair is checked on
// loop sets cut apart at the seam of periodic surfaces.
#include "solidtools/pstools/pstrimloops.h"

#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TopoDS.hxx>
#include <cmath>
#include <cstring>
#include <gp_Pnt2d.hxx>
#include <gp_Vec2d.hxx>
#include <vector>

#include "platform/solidkernel/skimpl.h"
#include "platform/solidkernel/solidkernel.h"
#include "tests/solidtools/pstools/psfaceconv.h"
#include "utilities/memory/mem.h"

namespace pstrimloops_test {

constexpr double kPi = 3.141592653589793238462643;

using psfaceconv::blockMinusCylinder;
using psfaceconv::filletedBlock;
using psfaceconv::revolvedPart;

// The edge as the modelling library's B-spline (rational edges carry
// weighted control points).
Handle(Geom2d_BSplineCurve) curveOf(const EdsPsTrimEdge* e) {
  const bool rational = e->dimension == 3;
  TColgp_Array1OfPnt2d poles(1, e->nVertices);
  TColStd_Array1OfReal weights(1, e->nVertices);
  for (int i = 0; i < e->nVertices; ++i) {
    const double* v = e->vertices + i * e->dimension;
    const double w = rational ? v[2] : 1.0;
    poles(i + 1) = gp_Pnt2d(v[0] / w, v[1] / w);
    weights(i + 1) = w;
  }
  std::vector<double> kv;
  std::vector<int> km;
  for (int i = 0; i < e->nKnots; ++i) {
    if (!kv.empty() && e->knots[i] == kv.back())
      ++km.back();
    else
      kv.push_back(e->knots[i]), km.push_back(1);
  }
  TColStd_Array1OfReal knots(1, static_cast<int>(kv.size()));
  TColStd_Array1OfInteger mults(1, static_cast<int>(kv.size()));
  for (std::size_t i = 0; i < kv.size(); ++i) {
    knots(static_cast<int>(i) + 1) = kv[i];
    mults(static_cast<int>(i) + 1) = km[i];
  }
  if (rational) return new Geom2d_BSplineCurve(poles, weights, knots, mults, e->order - 1);
  return new Geom2d_BSplineCurve(poles, knots, mults, e->order - 1);
}

class PsTrimLoops : public ::testing::Test {
 protected:
  void SetUp() override {
    const int journal = 0, len = 6;
    int ifail = -1;
    STAMOD(&journal, "KORVIN", &len, &ifail);
    ASSERT_EQ(ifail, 0);
  }
  void TearDown() override {
    int ifail = -1;
    STOMOD(&ifail);
  }
  static int body(const TopoDS_Shape& shape) {
    int b = 0;
    EXPECT_EQ(sk::registerBody(shape, &b), 0);
    return b;
  }
  static std::vector<int> array(int n, int* a) {
    std::vector<int> v(a, a + n);
    PK_MEMORY_free(a);
    return v;
  }
  static std::vector<int> faces(int b) {
    int n = 0, *f = nullptr;
    EXPECT_EQ(PK_BODY_ask_faces(b, &n, &f), 0);
    return array(n, f);
  }
  static std::vector<int32_t> blobOf(int face) {
    std::vector<int32_t> blob(31, 0);
    blob[0] = 1010, blob[1] = 31, blob[5] = 28, blob[27] = face;
    return blob;
  }
  // The distance of a model point from the nearest edge of the face.
  static double boundaryDistance(const std::vector<int>& edges, const double xyz[3]) {
    double best = 1e300;
    for (int e : edges) {
      double d = 0, c[3];
      if (PK_TOPOL_range_vector(e, xyz, &d, c) == 0) best = std::min(best, d);
    }
    return best;
  }

  // |Su x Sv| at (u, v).
  static double jacobian(int surf, double u, double v) {
    double d[12];
    EXPECT_EQ(PK_SURF_eval(surf, u, v, 1, 1, d), 0);
    const double* su = d + 3;
    const double* sv = d + 6;
    const double jx = su[1] * sv[2] - su[2] * sv[1], jy = su[2] * sv[0] - su[0] * sv[2],
                 jz = su[0] * sv[1] - su[1] * sv[0];
    return std::sqrt(jx * jx + jy * jy + jz * jz);
  }
  // The integral of the jacobian along u from u0 to u at v (Gauss-Legendre).
  static double primitive(int surf, double u0, double u, double v) {
    static const double x[8] = {0.0950125098376374, 0.2816035507792589, 0.4580167776572274, 0.6178762444026438,
                                0.7554044083550030, 0.8656312023878318, 0.9445750230732326, 0.9894009349916499};
    static const double w[8] = {0.1894506104550685, 0.1826034150449236, 0.1691565193950025, 0.1495959888165767,
                                0.1246289712555339, 0.0951585116824928, 0.0622535239386479, 0.0271524594117541};
    const double m = 0.5 * (u + u0), h = 0.5 * (u - u0);
    double sum = 0.0;
    for (int i = 0; i < 8; ++i) sum += w[i] * (jacobian(surf, m + h * x[i], v) + jacobian(surf, m - h * x[i], v));
    return sum * h;
  }

  // Checks one face's loops against the kernel; returns the area they
  // enclose on the surface (Green's theorem with F_u = |Su x Sv|).
  static double checkFace(int face, const EdsPsTrimmedSurface& rec) {
    int surf = 0;
    EXPECT_EQ(PK_FACE_ask_surf(face, &surf), 0);
    double uvbox[4];
    EXPECT_EQ(PK_FACE_find_uvbox(face, uvbox), 0);
    int ne = 0, *ea = nullptr;
    EXPECT_EQ(PK_FACE_ask_edges(face, &ne, &ea), 0);
    const std::vector<int> edges = array(ne, ea);
    int nl = 0, *la = nullptr;
    EXPECT_EQ(PK_FACE_ask_loops(face, &nl, &la), 0);
    const std::vector<int> loops = array(nl, la);
    EXPECT_EQ(rec.nLoops, nl);
    int fins = 0;
    for (int l : loops) {
      int nf = 0, *fa = nullptr;
      EXPECT_EQ(PK_LOOP_ask_fins(l, &nf, &fa), 0);
      PK_MEMORY_free(fa);
      fins += nf;
    }
    EXPECT_EQ(rec.nPieces, fins);
    double area = 0.0;
    int counted = 0, pieces = 0;
    for (const EdsPsTrimLoop* l = rec.first; l; l = l->next) {
      ++counted;
      EXPECT_EQ(l->shifted, 0);
      std::vector<Handle(Geom2d_BSplineCurve)> cs;
      int n = 0;
      for (const EdsPsTrimEdge* e = l->first; e; e = e->next) {
        ++n;
        EXPECT_EQ(e->pieces, 1);
        EXPECT_EQ(e->isoKind, 0) << "one loop set is left as the kernel gave it";
        EXPECT_EQ(e->nKnots, e->nVertices + e->order);
        for (int i = 1; i < e->order; ++i) {
          EXPECT_EQ(e->knots[i], e->knots[0]) << "clamped start";
          EXPECT_EQ(e->knots[e->nKnots - 1 - i], e->knots[e->nKnots - 1]) << "clamped end";
        }
        cs.push_back(curveOf(e));
      }
      EXPECT_EQ(n, l->nEdges);
      pieces += l->nPieces;
      for (std::size_t i = 0; i < cs.size(); ++i) {
        const Handle(Geom2d_BSplineCurve)& c = cs[i];
        // Each edge ends where the next one starts.
        const gp_Pnt2d end = c->EndPoint(), next = cs[(i + 1) % cs.size()]->StartPoint();
        EXPECT_LT(end.Distance(next), 1e-7) << "face " << face << " edge " << i;
        const double a = c->FirstParameter(), b = c->LastParameter();
        constexpr int kSteps = 60;
        const double g[2] = {-0.5773502691896258, 0.5773502691896258};
        for (int q = 0; q < kSteps; ++q) {
          const double t0 = a + (b - a) * q / kSteps, h = (b - a) / kSteps;
          for (double x : g) {
            gp_Pnt2d m;
            gp_Vec2d dm;
            c->D1(t0 + 0.5 * h * (1.0 + x), m, dm);
            area += 0.5 * h * primitive(surf, uvbox[0], m.X(), m.Y()) * dm.Y();
          }
          const gp_Pnt2d p = c->Value(t0);
          if (q % 6 == 0) {
            double xyz[3];
            EXPECT_EQ(PK_SURF_eval(surf, p.X(), p.Y(), 0, 0, xyz), 0);
            EXPECT_LT(boundaryDistance(edges, xyz), 1e-5) << "face " << face << " edge " << i << " at " << q;
          }
        }
      }
    }
    EXPECT_EQ(counted, rec.nLoops);
    EXPECT_EQ(pieces, rec.nPieces);
    return std::fabs(area);
  }

  static void everyFace(const TopoDS_Shape& shape, int* faceCount) {
    for (int f : faces(body(shape))) {
      SCOPED_TRACE(f);
      const std::vector<int32_t> blob = blobOf(f);
      EdsPsTrimmedSurface rec;
      rec.face = blob.data();
      ASSERT_EQ(EdsPsTrimmedSurfaceBuild(&rec), 0);
      const double area = checkFace(f, rec);
      double kernelArea = 0.0;
      ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &f, 1e-10, &kernelArea, nullptr, nullptr, nullptr, nullptr), 0);
      EXPECT_NEAR(area / kernelArea, 1.0, 1e-6);
      ++*faceCount;
      EXPECT_EQ(EdsPsTrimmedSurfaceFree(&rec), 0);
      EXPECT_EQ(rec.first, nullptr);
      EXPECT_EQ(rec.nLoops, 0);
      EXPECT_EQ(rec.nPieces, 0);
    }
  }
};

TEST_F(PsTrimLoops, BlockMinusCylinderFacesRunAlongTheKernelBoundary) {
  int n = 0;
  everyFace(blockMinusCylinder(), &n);
  EXPECT_EQ(n, 7) << "six planes and the hole";
}

TEST_F(PsTrimLoops, FilletedBlockFacesRunAlongTheKernelBoundary) {
  int n = 0;
  everyFace(filletedBlock(), &n);
  EXPECT_EQ(n, 8) << "six planes and two fillets";
}

TEST_F(PsTrimLoops, RevolvedPartFacesRunAlongTheKernelBoundary) {
  int n = 0;
  everyFace(revolvedPart(), &n);
  EXPECT_EQ(n, 4) << "two annuli and two cylinders";
}

TEST_F(PsTrimLoops, HoledFaceKeepsItsHoleInTheSameSet) {
  // The top face of the pierced block: the square, then the circle of the hole.
  for (int f : faces(body(blockMinusCylinder()))) {
    const std::vector<int32_t> blob = blobOf(f);
    EdsPsTrimmedSurface rec;
    rec.face = blob.data();
    ASSERT_EQ(EdsPsTrimmedSurfaceBuild(&rec), 0);
    if (rec.nLoops == 2) {
      EXPECT_EQ(rec.first->set, rec.first->next->set);
      EXPECT_EQ(rec.first->nEdges, 4);
      for (const EdsPsTrimEdge* e = rec.first->first; e; e = e->next) EXPECT_EQ(e->order, 2) << "straight sides";
      EXPECT_EQ(rec.last, rec.first->next);
    }
    EdsPsTrimmedSurfaceFree(&rec);
  }
}

TEST_F(PsTrimLoops, BadInputIsRefusedAndLeavesNoLoops) {
  EXPECT_EQ(EdsPsTrimmedSurfaceBuild(nullptr), EDS_PS_TRIM_BAD_INPUT);
  EdsPsTrimmedSurface rec;
  EXPECT_EQ(EdsPsTrimmedSurfaceBuild(&rec), EDS_PS_TRIM_BAD_INPUT) << "no face";
  std::vector<int32_t> plain(31, 0);
  plain[0] = 1002, plain[5] = 28;
  rec.face = plain.data();
  EXPECT_EQ(EdsPsTrimmedSurfaceBuild(&rec), EDS_PS_TRIM_BAD_INPUT) << "not CAD-linked";
  // A CAD face blob whose tag names no face: the kernel's code.
  const int b = body(blockMinusCylinder());
  const std::vector<int32_t> blob = blobOf(b);
  rec.face = blob.data();
  EXPECT_EQ(EdsPsTrimmedSurfaceBuild(&rec), SK_ERR_WRONG_CLASS);
  EXPECT_EQ(rec.first, nullptr);
  EXPECT_EQ(rec.nLoops, 0);
  int last = -1;
  PK_ERROR_ask_last(&last);
  EXPECT_EQ(last, 0) << "the kernel's error was cleared";
  EXPECT_EQ(EdsPsTrimmedSurfaceFree(nullptr), EDS_PS_TRIM_BAD_INPUT);
  EXPECT_EQ(EdsPsTrimmedSurfaceFree(&rec), 0) << "an empty record";
}

// ---- Seam repair on loops made by hand ---------------------------------------

// A straight edge between two parameter points.
EdsPsTrimEdge* line(double u0, double v0, double u1, double v1) {
  EdsPsTrimEdge* e = EdsPsTrimEdgeNew();
  e->order = 2, e->dimension = 2, e->nVertices = 2, e->nKnots = 4;
  e->vertices = static_cast<double*>(MEM_ALLOC(MEM_APPL_SGM, 4 * sizeof(double)));
  e->knots = static_cast<double*>(MEM_ALLOC(MEM_APPL_SGM, 4 * sizeof(double)));
  const double v[4] = {u0, v0, u1, v1}, k[4] = {0, 0, 1, 1};
  std::memcpy(e->vertices, v, sizeof v);
  std::memcpy(e->knots, k, sizeof k);
  return e;
}

// A closed polygon of straight edges through the points, as a loop of the set.
void addLoop(EdsPsTrimmedSurface* rec, int set, const std::vector<std::pair<double, double>>& pts) {
  auto* loop = new (MEM_ALLOC(MEM_APPL_SGM, sizeof(EdsPsTrimLoop))) EdsPsTrimLoop{};
  loop->set = set;
  EdsPsTrimEdge** tail = &loop->first;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const auto& a = pts[i];
    const auto& b = pts[(i + 1) % pts.size()];
    *tail = line(a.first, a.second, b.first, b.second);
    tail = &(*tail)->next;
    ++loop->nEdges, ++loop->nPieces;
  }
  if (rec->last)
    rec->last->next = loop;
  else
    rec->first = loop;
  rec->last = loop;
  ++rec->nLoops;
  rec->nPieces += loop->nPieces;
}

std::vector<std::pair<double, double>> corners(const EdsPsTrimLoop* l) {
  std::vector<std::pair<double, double>> out;
  for (const EdsPsTrimEdge* e = l->first; e; e = e->next) {
    out.emplace_back(EdsPsTrimEdgeUs(e), EdsPsTrimEdgeVs(e));
    if (e->next) {
      EXPECT_NEAR(EdsPsTrimEdgeUe(e), EdsPsTrimEdgeUs(e->next), 1e-12);
      EXPECT_NEAR(EdsPsTrimEdgeVe(e), EdsPsTrimEdgeVs(e->next), 1e-12);
    }
  }
  return out;
}

class PsTrimSeam : public PsTrimLoops {
 protected:
  // The surface of the first face of the shape with a surface of the class.
  static int surfaceOf(const TopoDS_Shape& shape, int cls) {
    for (int f : faces(body(shape))) {
      int s = 0, c = 0;
      PK_FACE_ask_surf(f, &s);
      PK_ENTITY_ask_class(s, &c);
      if (c == cls) return s;
    }
    return 0;
  }
  static void expectCorners(const EdsPsTrimLoop* l, const std::vector<std::pair<double, double>>& want) {
    const auto got = corners(l);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_NEAR(got[i].first, want[i].first, 1e-12) << i;
      EXPECT_NEAR(got[i].second, want[i].second, 1e-12) << i;
    }
  }
};

TEST_F(PsTrimSeam, SetsCutAtTheSeamOfAUPeriodicSurfaceAreJoined) {
  // A sphere: u periodic over [0, 2 pi], v over [-pi/2, pi/2]. Set 0 is the
  // strip 0 <= u <= 1 against the seam at u = 0, set 1 the strip
  // 2 pi - 1 <= u <= 2 pi with a hole; the second set's outer loop comes
  // first after the repair, the first set's strip is moved by one period and
  // the two become the one rectangle 2 pi - 1 <= u <= 2 pi + 1.
  const int sphere = surfaceOf(BRepPrimAPI_MakeSphere(3.0).Shape(), SK_CLASS_SPHERE);
  ASSERT_NE(sphere, 0);
  const double p = 2 * kPi;
  EdsPsTrimmedSurface rec;
  addLoop(&rec, 0, {{0, -0.5}, {1, -0.5}, {1, 0.5}, {0, 0.5}});
  addLoop(&rec, 1, {{p - 1, -0.5}, {p, -0.5}, {p, 0.5}, {p - 1, 0.5}});
  addLoop(&rec, 1, {{p - 0.6, -0.2}, {p - 0.6, 0.2}, {p - 0.4, 0.2}, {p - 0.4, -0.2}});  // a hole
  ASSERT_EQ(EdsPsTrimSeamRepair(&rec, sphere), 0);
  ASSERT_EQ(rec.nLoops, 2);
  EXPECT_EQ(rec.nPieces, 8);
  EXPECT_EQ(rec.first->nEdges, 4);
  EXPECT_EQ(rec.first->nPieces, 4);
  expectCorners(rec.first, {{p - 1, -0.5}, {p + 1, -0.5}, {p + 1, 0.5}, {p - 1, 0.5}});
  // The hole stays, unmoved, after the merged outline.
  expectCorners(rec.first->next, {{p - 0.6, -0.2}, {p - 0.6, 0.2}, {p - 0.4, 0.2}, {p - 0.4, -0.2}});
  EXPECT_EQ(rec.first->next->shifted, 0);
  EXPECT_EQ(rec.last, rec.first->next);
  EdsPsTrimmedSurfaceFree(&rec);
}

TEST_F(PsTrimSeam, TwoSeamPairsMakeAnAnnulus) {
  // On the sphere, the square 2 pi - 1 <= u <= 2 pi + 1, -1 <= v <= 1 with
  // the square hole 2 pi - 0.5 <= u <= 2 pi + 0.5, -0.5 <= v <= 0.5, cut at
  // the seam: two "C" shapes that share two seam pieces. Merged, they are the
  // outline (its straight pieces joined) and the hole.
  const int sphere = surfaceOf(BRepPrimAPI_MakeSphere(3.0).Shape(), SK_CLASS_SPHERE);
  const double p = 2 * kPi;
  EdsPsTrimmedSurface rec;
  addLoop(&rec, 0, {{0, -1}, {1, -1}, {1, 1}, {0, 1}, {0, 0.5}, {0.5, 0.5}, {0.5, -0.5}, {0, -0.5}});
  addLoop(&rec, 1, {{p - 1, -1}, {p, -1}, {p, -0.5}, {p - 0.5, -0.5}, {p - 0.5, 0.5}, {p, 0.5}, {p, 1}, {p - 1, 1}});
  ASSERT_EQ(EdsPsTrimSeamRepair(&rec, sphere), 0);
  ASSERT_EQ(rec.nLoops, 2);
  EXPECT_EQ(rec.nPieces, 10);
  expectCorners(rec.first, {{p - 1, -1}, {p + 1, -1}, {p + 1, 1}, {p - 1, 1}});
  expectCorners(rec.first->next,
                {{p, -0.5}, {p - 0.5, -0.5}, {p - 0.5, 0.5}, {p, 0.5}, {p + 0.5, 0.5}, {p + 0.5, -0.5}});
  EXPECT_EQ(rec.last, rec.first->next);
  EXPECT_EQ(rec.last->next, nullptr);
  EdsPsTrimmedSurfaceFree(&rec);
}

TEST_F(PsTrimSeam, SingleStraightEdgeSetIsDropped) {
  const int sphere = surfaceOf(BRepPrimAPI_MakeSphere(3.0).Shape(), SK_CLASS_SPHERE);
  EdsPsTrimmedSurface rec;
  addLoop(&rec, 0, {{0, -0.5}, {1, -0.5}, {1, 0.5}, {0, 0.5}});
  addLoop(&rec, 1, {{0.2, 0.1}});  // one degenerate edge
  rec.last->first->vertices[2] = 0.3;
  ASSERT_EQ(rec.nPieces, 5);
  ASSERT_EQ(EdsPsTrimSeamRepair(&rec, sphere), 0);
  EXPECT_EQ(rec.nLoops, 1);
  EXPECT_EQ(rec.nPieces, 4);
  EXPECT_EQ(rec.first, rec.last);
  expectCorners(rec.first, {{0, -0.5}, {1, -0.5}, {1, 0.5}, {0, 0.5}});
  EXPECT_EQ(rec.first->shifted, 0) << "nothing else changes";
  EdsPsTrimmedSurfaceFree(&rec);
}

TEST_F(PsTrimSeam, BothPeriodicWithoutSeamPairFails) {
  // A torus is periodic in u and v; two sets far from each other and from
  // every bound share no seam: the repair fails and leaves no loops.
  const int torus = surfaceOf(BRepPrimAPI_MakeTorus(5.0, 1.0).Shape(), SK_CLASS_TORUS);
  ASSERT_NE(torus, 0);
  EdsPsTrimmedSurface rec;
  addLoop(&rec, 0, {{1, 1}, {2, 1}, {2, 2}, {1, 2}});
  addLoop(&rec, 1, {{3, 3}, {4, 3}, {4, 4}, {3, 4}});
  EXPECT_EQ(EdsPsTrimSeamRepair(&rec, torus), EDS_PS_TRIM_SEAM_FAILED);
  EXPECT_EQ(rec.first, nullptr);
  EXPECT_EQ(rec.nLoops, 0);
  EXPECT_EQ(EdsPsTrimmedSurfaceFree(&rec), 0);
}

TEST_F(PsTrimSeam, BothPeriodicSeamInVIsJoinedAcrossV) {
  // On the torus, set 0 spans the whole u period (edges on u = 0 and
  // u = 2 pi), so the seam runs in v: the set at v = 0 is moved by 2 pi in v
  // and meets the other at v = 2 pi.
  const int torus = surfaceOf(BRepPrimAPI_MakeTorus(5.0, 1.0).Shape(), SK_CLASS_TORUS);
  const double p = 2 * kPi;
  EdsPsTrimmedSurface rec;
  addLoop(&rec, 0, {{0, 0}, {p, 0}, {p, 1}, {0, 1}});
  addLoop(&rec, 1, {{0, p - 1}, {p, p - 1}, {p, p}, {0, p}});
  ASSERT_EQ(EdsPsTrimSeamRepair(&rec, torus), 0);
  ASSERT_EQ(rec.nLoops, 1);
  // The band from v = 2 pi - 1 to 2 pi + 1 round the whole u period.
  double vlo = 1e300, vhi = -1e300, area = 0.0;
  const auto c = corners(rec.first);
  for (std::size_t i = 0; i < c.size(); ++i) {
    vlo = std::min(vlo, c[i].second), vhi = std::max(vhi, c[i].second);
    const auto& a = c[i];
    const auto& b = c[(i + 1) % c.size()];
    area += 0.5 * (a.first * b.second - b.first * a.second);
  }
  EXPECT_NEAR(vlo, p - 1, 1e-12);
  EXPECT_NEAR(vhi, p + 1, 1e-12);
  EXPECT_NEAR(area, 2 * p, 1e-12);
  EdsPsTrimmedSurfaceFree(&rec);
}

TEST(PsTrimEdgeOps, IsoKindsShiftsAndTwins) {
  EdsPsTrimLoop loop;
  loop.first = line(0, 0, 0, 1);                // on u min: kind 1
  loop.first->next = line(0, 1, 2, 1);          // on v max: kind 2
  loop.first->next->next = line(2, 1, 1, 0.5);  // slanted
  EdsPsTrimLoopClassify(&loop, 0, 2, -1, 1);
  int kind = -1;
  EXPECT_EQ(EdsPsTrimEdgeIsIso(loop.first, &kind), 1);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(EdsPsTrimEdgeIsIso(loop.first->next, &kind), 1);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(EdsPsTrimEdgeIsIso(loop.first->next->next, &kind), 0);
  EXPECT_EQ(EdsPsTrimEdgeDirection(loop.first), 1) << "v rising";
  EXPECT_EQ(EdsPsTrimEdgeDirection(loop.first->next), 0) << "u rising";
  EXPECT_EQ(EdsPsTrimLoopTouchesBoth(&loop, 1, 0, 2), 0);
  EdsPsTrimEdge* twin = line(0, 1, 0, 0);
  twin->isoKind = 1;
  EdsPsTrimLoop other;
  other.first = twin;
  EdsPsTrimEdge* found = nullptr;
  EXPECT_EQ(EdsPsTrimLoopHasReversedTwin(&other, loop.first, &found), 1);
  EXPECT_EQ(found, twin);
  EXPECT_EQ(EdsPsTrimLoopHasReversedTwin(&other, loop.first->next, &found), 0);
  EdsPsTrimEdge *prev = nullptr, *next = nullptr;
  EXPECT_EQ(EdsPsTrimLoopNeighbours(&loop, loop.first->next, &prev, &next), 0);
  EXPECT_EQ(prev, loop.first);
  EXPECT_EQ(next, loop.first->next->next);
  EXPECT_EQ(EdsPsTrimLoopNeighbours(&loop, twin, &prev, &next), 1);
  // A rational edge moves by the shift times its weight.
  EdsPsTrimEdge* r = EdsPsTrimEdgeNew();
  r->order = 2, r->dimension = 3, r->nVertices = 2;
  r->vertices = static_cast<double*>(MEM_ALLOC(MEM_APPL_SGM, 6 * sizeof(double)));
  const double rv[6] = {1, 2, 2, 3, 3, 3};  // (0.5, 1) weight 2; (1, 1) weight 3
  std::memcpy(r->vertices, rv, sizeof rv);
  EdsPsTrimLoop rl;
  rl.first = r;
  EdsPsTrimLoopShift(&rl, 2, 0.5);
  EXPECT_EQ(rl.shifted, 1);
  EXPECT_DOUBLE_EQ(r->vertices[1] / r->vertices[2], 1.5);
  EXPECT_DOUBLE_EQ(r->vertices[4] / r->vertices[5], 1.5);
  EXPECT_DOUBLE_EQ(r->vertices[0], 1.0);
  for (EdsPsTrimEdge* e : {loop.first->next->next, loop.first->next, loop.first, twin, r}) EdsPsTrimEdgeFree(e);
  EXPECT_DOUBLE_EQ(EdsPsTrimTolerance(), 2.5e-05);
}

}  // namespace pstrimloops_test
