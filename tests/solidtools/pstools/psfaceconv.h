// Kernel bodies for the face conversions (a block minus a cylinder, a
// filleted block, a revolved part, and bodies of cylinders, tori, rational
// surfaces of revolution, B-spline surfaces and blends), their faces stored as CAD face blobs
// with their loops in the database, and the checks of a converted
// trimmed surface against the kernel's face: its boundary runs on the
// face's edges, points inside its loops lie on the face, and Green's
// theorem over its loops gives the kernel's area.
#pragma once

#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <algorithm>
#include <cmath>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <vector>

#include "db/pref/dbpref.h"
#include "db/util/dbgeom.h"
#include "geom/build/framed.h"
#include "geom/eval/geosurface.h"
#include "geom/math/blobheader.h"
#include "platform/solidkernel/skimpl.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmpartattr.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmsurface.h"
#include "sgm/sgmxmt.h"
#include "solidtools/pstools/pskernel.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace psfaceconv {

inline TopoDS_Shape blockMinusCylinder() {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 20, 20, 10).Shape();
  const TopoDS_Shape cyl = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, -5), gp_Dir(0, 0, 1)), 3, 20).Shape();
  return BRepAlgoAPI_Cut(box, cyl).Shape();
}

inline TopoDS_Shape filletedBlock() {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 10, 10).Shape();
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(box, TopAbs_EDGE, edges);
  BRepFilletAPI_MakeFillet fillet(box);
  for (int i = 1; i <= edges.Extent(); ++i) {
    TopoDS_Vertex a, b;
    TopExp::Vertices(TopoDS::Edge(edges(i)), a, b);
    const gp_Pnt pa = BRep_Tool::Pnt(a), pb = BRep_Tool::Pnt(b);
    if (pa.X() == 10 && pb.X() == 10 && pa.Y() == pb.Y()) fillet.Add(2.0, TopoDS::Edge(edges(i)));
  }
  return fillet.Shape();
}

inline TopoDS_Shape revolvedPart() {
  BRepBuilderAPI_MakePolygon poly(gp_Pnt(2, 0, 0), gp_Pnt(5, 0, 0), gp_Pnt(5, 0, 4), gp_Pnt(2, 0, 4), true);
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(poly.Wire(), true).Face();
  return BRepPrimAPI_MakeRevol(face, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1))).Shape();
}

// Bodies of other surface kinds: a cylinder with a quarter cut out by a
// box, a profile bounded by a rational arc revolved by three quarters of a
// turn, a torus cut by a box, a slab under a bumpy B-spline surface pierced
// by a cylinder, and a block whose vertical and top edges are filleted at two
// radii.
inline TopoDS_Shape cylinderCutByBox() {
  const TopoDS_Shape cyl = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 5, 10).Shape();
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, -1), 6, 6, 12).Shape();
  return BRepAlgoAPI_Cut(cyl, box).Shape();
}

inline TopoDS_Shape revolvedRationalProfile() {
  // A quarter circle of radius 2 about (4, 0, 0) in the xz-plane as a
  // rational quadratic, closed by two straight edges.
  TColgp_Array1OfPnt poles(1, 3);
  poles(1) = gp_Pnt(6, 0, 0), poles(2) = gp_Pnt(6, 0, 2), poles(3) = gp_Pnt(4, 0, 2);
  TColStd_Array1OfReal weights(1, 3);
  weights(1) = 1.0, weights(2) = std::sqrt(0.5), weights(3) = 1.0;
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 0.0, knots(2) = 1.0;
  TColStd_Array1OfInteger mults(1, 2);
  mults(1) = 3, mults(2) = 3;
  Handle(Geom_BSplineCurve) arc = new Geom_BSplineCurve(poles, weights, knots, mults, 2);
  const TopoDS_Edge e1 = BRepBuilderAPI_MakeEdge(arc).Edge();
  const TopoDS_Edge e2 = BRepBuilderAPI_MakeEdge(gp_Pnt(4, 0, 2), gp_Pnt(4, 0, 0)).Edge();
  const TopoDS_Edge e3 = BRepBuilderAPI_MakeEdge(gp_Pnt(4, 0, 0), gp_Pnt(6, 0, 0)).Edge();
  const TopoDS_Wire w = BRepBuilderAPI_MakeWire(e1, e2, e3).Wire();
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(w, true).Face();
  return BRepPrimAPI_MakeRevol(face, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 1.5 * M_PI).Shape();
}

inline TopoDS_Shape torusCutByBox() {
  const TopoDS_Shape torus = BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 6, 2).Shape();
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(-1, -9, -3), 10, 18, 6).Shape();
  return BRepAlgoAPI_Cut(torus, box).Shape();
}

inline TopoDS_Shape bumpySlabWithHole() {
  TColgp_Array2OfPnt poles(1, 4, 1, 4);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      const double z = 4.0 + ((i + j) % 2 == 0 ? 1.0 : -0.5) * (i > 1 && i < 4 && j > 1 && j < 4 ? 1.5 : 0.3);
      poles(i, j) = gp_Pnt(10.0 * (i - 1) / 3.0, 10.0 * (j - 1) / 3.0, z);
    }
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 0.0, knots(2) = 1.0;
  TColStd_Array1OfInteger mults(1, 2);
  mults(1) = 4, mults(2) = 4;
  Handle(Geom_BSplineSurface) top = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(top, 1e-7).Face();
  const TopoDS_Shape slab = BRepPrimAPI_MakePrism(face, gp_Vec(0, 0, -6)).Shape();
  const TopoDS_Shape cyl = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(4, 5, -5), gp_Dir(0, 0, 1)), 2, 15).Shape();
  return BRepAlgoAPI_Cut(slab, cyl).Shape();
}

inline TopoDS_Shape blockWithFilletedTop() {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 8, 6).Shape();
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(box, TopAbs_EDGE, edges);
  BRepFilletAPI_MakeFillet fillet(box);
  // The vertical edges at radius 1.5, the top edges at 1.0: blends of two
  // radii meet at the top corners.
  for (int i = 1; i <= edges.Extent(); ++i) {
    TopoDS_Vertex a, b;
    TopExp::Vertices(TopoDS::Edge(edges(i)), a, b);
    const gp_Pnt pa = BRep_Tool::Pnt(a), pb = BRep_Tool::Pnt(b);
    if (pa.Z() != pb.Z())
      fillet.Add(1.5, TopoDS::Edge(edges(i)));
    else if (pa.Z() == 6 && pb.Z() == 6)
      fillet.Add(1.0, TopoDS::Edge(edges(i)));
  }
  return fillet.Shape();
}

// A block with all twelve edges filleted at one radius: the corner blends
// are spheres whose poles are degenerate edges of the kernel's faces.
inline TopoDS_Shape blockAllEdgesFilleted() {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 8, 6).Shape();
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(box, TopAbs_EDGE, edges);
  BRepFilletAPI_MakeFillet fillet(box);
  for (int i = 1; i <= edges.Extent(); ++i) fillet.Add(1.0, TopoDS::Edge(edges(i)));
  return fillet.Shape();
}

inline double hermite(double p0, double p1, double t0, double t1, double t) {
  const double t2 = t * t, t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * t0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * t1;
}
inline double hermiteD(double p0, double p1, double t0, double t1, double t) {
  const double t2 = t * t;
  return (6 * t2 - 6 * t) * p0 + (3 * t2 - 4 * t + 1) * t0 + (-6 * t2 + 6 * t) * p1 + (3 * t2 - 2 * t) * t1;
}

// The faces of the shape made a body of the kernel.
inline std::vector<int> shapeFaces(const TopoDS_Shape& shape) {
  int b = 0;
  EXPECT_EQ(sk::registerBody(shape, &b), 0);
  int n = 0, *f = nullptr;
  EXPECT_EQ(PK_BODY_ask_faces(b, &n, &f), 0);
  std::vector<int> out(f, f + n);
  PK_MEMORY_free(f);
  return out;
}

// The last face of the list whose surface is of the kernel class (0 when
// none is).
inline int faceOfClass(const std::vector<int>& faces, int cls) {
  int found = 0;
  for (int f : faces) {
    int surf = 0, c = 0;
    PK_FACE_ask_surf(f, &surf);
    PK_ENTITY_ask_class(surf, &c);
    if (c == cls) found = f;
  }
  return found;
}

// A CAD face blob over the face's box (word 25 set to 77), stored as a
// surface and tied to the face by a model tag entry of its own.
inline std::vector<int32_t> boxFaceBlob(int32_t model, int face) {
  std::vector<int32_t> blob(31, 0);
  blob[0] = 1010, blob[1] = 31, blob[5] = 28, blob[27] = face, blob[25] = 77;
  double box[4];
  EXPECT_EQ(PK_FACE_find_uvbox(face, box), 0);
  GeomBlobSetReal(blob.data(), 18, static_cast<float>(box[0]));
  GeomBlobSetReal(blob.data(), 19, static_cast<float>(box[2]));
  GeomBlobSetReal(blob.data(), 20, static_cast<float>(box[1]));
  GeomBlobSetReal(blob.data(), 21, static_cast<float>(box[3]));
  const int32_t surface = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, blob);
  EXPECT_GT(surface, 0);
  const char* handles[1] = {"h"};
  const int kernelTags[1] = {face}, kinds[1] = {0}, ids[1] = {surface};
  EXPECT_EQ(SgmDbCCadModelTagEntry(model, 3, 1, 1, 0, handles, kernelTags, kinds, ids, nullptr, nullptr), 0);
  blob[28] = SgmDbLastCreatedModelTag();
  return blob;
}

// The plane blob over [0, upper[0]] x [0, upper[1]] of the frame x, y, z at
// origin.
inline void planeBlob(const float upper[2], float x[3], float y[3], float z[3], const float origin[3],
                      int32_t blob[28]) {
  const float lower[2] = {0, 0};
  const int body = 0, flag = 0, noClamp = 0;
  int st = -1;
  SGM_BUILD_PLANE_BLOB(lower, upper, &body, x, y, z, origin, &flag, nullptr, &noClamp, blob, &st);
  ASSERT_EQ(st, 0);
}

class FaceConversion : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    SgmRegisterSurfaceFormHooks();
    PsRegisterEvalHooks();
    const int journal = 0, len = 6;
    int ifail = -1;
    STAMOD(&journal, "KORVIN", &len, &ifail);
    ASSERT_EQ(ifail, 0);
    model_ = geomtest::makeCadModel("part", 101867);
  }
  void TearDown() override {
    // The parts registered by the writes go with the kernel's session.
    EdsPsBlobTransmitReset();
    int ifail = -1;
    STOMOD(&ifail);
    GeomSession::TearDown();
  }
  // The model's geometry tolerance (real preference 303).
  static void setGeoTol(float tol) {
    if (DbFSetRealPref(303, tol) != 0) {
      ASSERT_EQ(DbFAddPref(303, 3, 0, 0, tol, ""), 0);
    }
  }
  // The faces of the shape made a body of the kernel.
  static std::vector<int> bodyFaces(const TopoDS_Shape& shape) {
    int b = 0;
    EXPECT_EQ(sk::registerBody(shape, &b), 0);
    // The part of the model made in SetUp, as a received part is: its
    // CAD-linked pieces are registered when written.
    SgmPsSetXmtName(b, "part");
    int nf = 0, *fs = nullptr;
    EXPECT_EQ(PK_BODY_ask_faces(b, &nf, &fs), 0);
    std::vector<int> faces(fs, fs + nf);
    PK_MEMORY_free(fs);
    return faces;
  }
  // The CAD face blob of the kernel face, stored as a surface of the model
  // whose edge uses carry the face's loop numbers (placement given when
  // matrix is not null).
  std::vector<int32_t> faceBlob(int face, const float* matrix = nullptr) {
    std::vector<int32_t> blob(31, 0);
    blob[0] = 1010, blob[1] = 31, blob[5] = 28, blob[27] = face, blob[4] = 0;
    for (int i = 0; i < 12; ++i) GeomBlobSetReal(blob.data(), 6 + i, i % 5 == 0 ? 1.0f : 0.0f);
    if (matrix) {
      blob[3] = 1;
      for (int i = 0; i < 12; ++i) GeomBlobSetReal(blob.data(), 6 + i, matrix[i]);
    }
    double box[4];
    EXPECT_EQ(PK_FACE_find_uvbox(face, box), 0);
    GeomBlobSetReal(blob.data(), 18, static_cast<float>(box[0]));
    GeomBlobSetReal(blob.data(), 19, static_cast<float>(box[2]));
    GeomBlobSetReal(blob.data(), 20, static_cast<float>(box[1]));
    GeomBlobSetReal(blob.data(), 21, static_cast<float>(box[3]));
    GeomBlobSetReal(blob.data(), 26, -1.0f);  // area not known yet
    RecordKey key{0, 0};
    const std::vector<int32_t> body(3, 0);
    const int32_t surface = geomtest::makeGeom(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, 0, 1010, body, &key);
    EXPECT_GT(surface, 0);
    int32_t* stored = nullptr;
    EXPECT_EQ(dbAddressForWrite(geomtest::blockKey(key, DB_SURFACE_GEOM_KEY), &stored), 0);
    std::copy(blob.begin(), blob.end(), stored);
    std::vector<int32_t> items;
    edgeTags_.clear();
    curveIds_.clear();
    int nl = 0, *loops = nullptr;
    EXPECT_EQ(PK_FACE_ask_loops(face, &nl, &loops), 0);
    for (int l = 0; l < nl; ++l) {
      int nfin = 0, *fins = nullptr;
      EXPECT_EQ(PK_LOOP_ask_fins(loops[l], &nfin, &fins), 0);
      for (int k = 0; k < nfin; ++k) {
        // The edge's curve stored as a kernel curve (form 112) over the
        // edge's interval.
        int edge = 0, curve = 0, sense = 0, ifail = -1;
        double iv[2] = {0, 1};
        const int option = 0;
        int fe = 0;
        IDCOEN(&fins[k], &kEdgeClass, &fe, &ifail);
        const int first = 1, one = 1;
        GTTGLI(&fe, &first, &one, &edge, &ifail);
        DELIST(&fe, &ifail);
        OUGEEF(&edge, &option, &curve, iv, &sense, nullptr, &ifail);
        std::vector<int32_t> cblob(30, 0);
        cblob[0] = 112, cblob[1] = 30, cblob[5] = 22;
        for (int i = 0; i < 12; ++i) GeomBlobSetReal(cblob.data(), 6 + i, i % 5 == 0 ? 1.0f : 0.0f);
        GeomBlobSetReal(cblob.data(), 18, static_cast<float>(iv[0]));
        GeomBlobSetReal(cblob.data(), 19, static_cast<float>(iv[1]));
        cblob[21] = edge;
        const int32_t curveId = geomtest::storeBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, cblob);
        EXPECT_GT(curveId, 0);
        int positive = 1;
        PK_FIN_is_positive(fins[k], &positive);
        items.insert(items.end(), {curveId, l + 1, positive ? 0 : 1});
        edgeTags_.push_back(edge);
        curveIds_.push_back(curveId);
      }
      PK_MEMORY_free(fins);
    }
    PK_MEMORY_free(loops);
    if (!items.empty()) geomtest::setItems(key, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, items);
    const char* handles[1] = {"h"};
    const int kernelTags[1] = {face}, kinds[1] = {0}, ids[1] = {surface};
    EXPECT_EQ(SgmDbCCadModelTagEntry(model_, 3, 1, 1, 0, handles, kernelTags, kinds, ids, nullptr, nullptr), 0);
    blob[28] = SgmDbLastCreatedModelTag();
    std::copy(blob.begin(), blob.end(), stored);
    return blob;
  }
  static double edgeDistance(int face, const double xyz[3]) {
    int n = 0, *edges = nullptr;
    EXPECT_EQ(PK_FACE_ask_edges(face, &n, &edges), 0);
    double best = 1e300;
    for (int i = 0; i < n; ++i) {
      double d = 0, c[3];
      if (PK_TOPOL_range_vector(edges[i], xyz, &d, c) == 0) best = std::min(best, d);
    }
    PK_MEMORY_free(edges);
    return best;
  }
  static double faceDistance(int face, const double xyz[3]) {
    double d = 1e300, c[3];
    EXPECT_EQ(PK_TOPOL_range_vector(face, xyz, &d, c), 0);
    return d;
  }
  // The integral of |Su x Sv| along s from 0 to s at t (Gauss-Legendre).
  static double primitive(const int32_t* blob, double s, double t) {
    static const double x[8] = {0.0950125098376374, 0.2816035507792589, 0.4580167776572274, 0.6178762444026438,
                                0.7554044083550030, 0.8656312023878318, 0.9445750230732326, 0.9894009349916499};
    static const double w[8] = {0.1894506104550685, 0.1826034150449236, 0.1691565193950025, 0.1495959888165767,
                                0.1246289712555339, 0.0951585116824928, 0.0622535239386479, 0.0271524594117541};
    const double m = 0.5 * s, h = 0.5 * s;
    double sum = 0.0;
    for (int i = 0; i < 8; ++i)
      for (double sgn : {1.0, -1.0}) {
        double r[21] = {};
        int st = -1;
        SrfevlDbl(blob, m + sgn * h * x[i], t, 1, r, &st);
        const double *pu = r + 6, *pv = r + 9;
        const double jx = pu[1] * pv[2] - pu[2] * pv[1], jy = pu[2] * pv[0] - pu[0] * pv[2],
                     jz = pu[0] * pv[1] - pu[1] * pv[0];
        sum += w[i] * std::sqrt(jx * jx + jy * jy + jz * jz);
      }
    return sum * h;
  }
  // The converted trimmed surface against the kernel face: boundary points
  // within edgeTol of the face's edges, points inside the loops within
  // edgeTol of the face, and the area of Green's theorem over the loops
  // within areaRel of the kernel's.
  static void checkConverted(int face, const int32_t* out, double edgeTol, double areaRel) {
    ASSERT_EQ(out[0], 1002);
    const int n = out[27];
    ASSERT_GE(n, 1);
    double area = 0.0;
    const double gx[2] = {-0.5773502691896258, 0.5773502691896258};
    // The loops lie in the parent's parameters, taken into the result's
    // own square through the trimming box.
    float box[4];
    GeomBlobGetReals(out, 29, box, 4);
    int w = 33;
    for (int k = 0; k < n; ++k) {
      const int m = out[w++];
      ASSERT_GE(m, 1);
      for (int s = 0; s < m; ++s, w += 12) {
        float g[12];
        GeomBlobGetReals(out, w, g, 12);
        for (int e = 0; e < 2; ++e) {
          g[e] = (g[e] - box[0]) / (box[1] - box[0]), g[e + 2] /= box[1] - box[0];
          g[e + 4] = (g[e + 4] - box[2]) / (box[3] - box[2]), g[e + 6] /= box[3] - box[2];
        }
        for (double t : {0.0, 0.37, 0.81}) {
          double r[21] = {};
          int es = -1;
          SrfevlDbl(out, hermite(g[0], g[1], g[2], g[3], t), hermite(g[4], g[5], g[6], g[7], t), 0, r, &es);
          EXPECT_EQ(es, 0);
          EXPECT_LT(edgeDistance(face, r), edgeTol) << "loop " << k << " segment " << s;
        }
        constexpr int kSteps = 24;
        for (int q = 0; q < kSteps; ++q)
          for (double x : gx) {
            const double t = (q + 0.5 * (1.0 + x)) / kSteps;
            const double su = hermite(g[0], g[1], g[2], g[3], t), v = hermite(g[4], g[5], g[6], g[7], t);
            const double dvdt = hermiteD(g[4], g[5], g[6], g[7], t);
            area += 0.5 / kSteps * primitive(out, su, v) * dvdt;
          }
      }
    }
    double kernelArea = 0.0;
    EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &face, 1e-10, &kernelArea, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_NEAR(std::fabs(area) / kernelArea, 1.0, areaRel);
    int inside = 0;
    for (double u = 0.05; u < 1.0; u += 0.1)
      for (double v = 0.05; v < 1.0; v += 0.1) {
        int code = 1;
        IN_OUT_ON_DBL(out, &u, &v, &code);
        if (code != 0) continue;
        ++inside;
        double r[21] = {};
        int es = -1;
        SrfevlDbl(out, u, v, 0, r, &es);
        EXPECT_EQ(es, 0);
        EXPECT_LT(faceDistance(face, r), edgeTol) << "(" << u << ", " << v << ")";
      }
    EXPECT_GT(inside, 0);
  }
  // A four-sided surface (no trimming) against the kernel face: the sides
  // of its square run on the face's edges, its points lie on the face and
  // its area is the kernel's.
  static void checkFourSided(int face, const int32_t* out, double edgeTol, double areaRel) {
    ASSERT_NE(out[0], 1002);
    for (double a = 0.0; a <= 1.0001; a += 0.125)
      for (const auto& [s, t] : std::vector<std::pair<double, double>>{{a, 0.0}, {a, 1.0}, {0.0, a}, {1.0, a}}) {
        double r[21] = {};
        int es = -1;
        SrfevlDbl(out, s, t, 0, r, &es);
        ASSERT_EQ(es, 0);
        EXPECT_LT(edgeDistance(face, r), edgeTol) << "(" << s << ", " << t << ")";
      }
    for (double s = 0.1; s < 1.0; s += 0.2)
      for (double t = 0.1; t < 1.0; t += 0.2) {
        double r[21] = {};
        int es = -1;
        SrfevlDbl(out, s, t, 0, r, &es);
        ASSERT_EQ(es, 0);
        EXPECT_LT(faceDistance(face, r), edgeTol) << "(" << s << ", " << t << ")";
      }
    const double gx[2] = {-0.5773502691896258, 0.5773502691896258};
    constexpr int kSteps = 24;
    double area = 0.0;
    for (int q = 0; q < kSteps; ++q)
      for (double x : gx) area += 0.5 / kSteps * primitive(out, 1.0, (q + 0.5 * (1.0 + x)) / kSteps);
    double kernelArea = 0.0;
    EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &face, 1e-10, &kernelArea, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_NEAR(area / kernelArea, 1.0, areaRel);
  }
  int32_t model_ = 0;
  // The kernel edges of the last stored face, in the order of its edge uses.
  std::vector<int> edgeTags_;
  std::vector<int32_t> curveIds_;  // their stored curves (form 112)
  static constexpr int kEdgeClass = SK_CLASS_EDGE;
};

}  // namespace psfaceconv
