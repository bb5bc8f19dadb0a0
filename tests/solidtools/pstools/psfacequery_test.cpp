// Point queries of CAD faces against the kernel's own answers and closed
// forms: the nearest boundary point, the nearest face point, the face's
// vertices and the classification of face parameters.
#include "solidtools/pstools/psfacequery.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepTools.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <cstdlib>

#include "solidtools/pstools/psface.h"

#include "geom/eval/geocurve.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmps.h"
#include "tests/solidtools/pstools/psfaceconv.h"

namespace psfacequery_test {

using psfaceconv::FaceConversion;

class PsFaceQuery : public FaceConversion {
 protected:
  // The face of the body whose box is flat in the coordinate (0 x, 1 y,
  // 2 z) at the value; with c < 0 the face of the cylinder.
  static int faceAt(const std::vector<int>& faces, int c, double at) {
    for (int f : faces) {
      double box[6];
      int ifail = -1;
      ENBXEN(&f, box, &ifail);
      if (c < 0) {
        int surf = 0, cls = 0;
        PK_FACE_ask_surf(f, &surf);
        PK_ENTITY_ask_class(surf, &cls);
        if (cls == SK_CLASS_CYL) return f;
      } else if (std::fabs(box[c] - at) < 1e-9 && std::fabs(box[c + 3] - at) < 1e-9) {
        return f;
      }
    }
    return 0;
  }
  static double dist(const double* a, const double* b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }
  // Nearest boundary point of the face from (u, v) against the kernel's
  // nearest edge.
  void expectNearestBoundary(const std::vector<int32_t>& blob, double u, double v) {
    double s[21] = {};
    int st = -1;
    SrfevlDbl(blob.data(), u, v, 0, s, &st);
    ASSERT_EQ(st, 0);
    int want = 0;
    double best = 1e300, bestPoint[3] = {};
    for (int e : edgeTags_) {
      double d = 0, c[3];
      ASSERT_EQ(PK_TOPOL_range_vector(e, s, &d, c), 0);
      if (d < best) best = d, want = e, std::copy(c, c + 3, bestPoint);
    }
    double uo = 0, vo = 0, t = 0;
    int loop = -1, edge = -1;
    SgmPsClpttb(blob.data(), u, v, &uo, &vo, &t, &loop, &edge);
    ASSERT_GE(edge, 1);
    EXPECT_EQ(edgeTags_[static_cast<std::size_t>(edge - 1)], want);
    EXPECT_EQ(loop, 1);
    EXPECT_GE(t, -1e-9);
    EXPECT_LE(t, 1.0 + 1e-9);
    // t names the nearest point on the edge's curve blob, (uo, vo) the same
    // point on the face.
    const int32_t* cb = nullptr;
    ASSERT_EQ(SgmUGetCurveBlobById(curveIds_[static_cast<std::size_t>(edge - 1)], &cb), 0);
    double c[12] = {};
    CrvevlDbl(cb, t, 0, c, &st);
    ASSERT_EQ(st, 0);
    EXPECT_LT(dist(c, bestPoint), 1e-5);
    double q[21] = {};
    SrfevlDbl(blob.data(), uo, vo, 0, q, &st);
    ASSERT_EQ(st, 0);
    EXPECT_LT(dist(q, bestPoint), 1e-5);
  }
};

TEST_F(PsFaceQuery, NearestBoundaryPointOfAPlaneAndOfACylinder) {
  const std::vector<int> faces = bodyFaces(psfaceconv::blockMinusCylinder());
  const int side = faceAt(faces, 1, 0.0), hole = faceAt(faces, -1, 0.0);
  ASSERT_NE(side, 0);
  ASSERT_NE(hole, 0);
  const std::vector<int32_t> sideBlob = faceBlob(side);
  for (const auto& [u, v] : std::vector<std::pair<double, double>>{{0.5, 0.1}, {0.93, 0.5}, {0.2, 0.8}})
    expectNearestBoundary(sideBlob, u, v);
  const std::vector<int32_t> holeBlob = faceBlob(hole);
  for (const auto& [u, v] : std::vector<std::pair<double, double>>{{0.3, 0.05}, {0.8, 0.97}, {0.55, 0.9}})
    expectNearestBoundary(holeBlob, u, v);
}

TEST_F(PsFaceQuery, NearestBoundaryPointWithoutEdgesLeavesThePresets) {
  const std::vector<int> faces = bodyFaces(psfaceconv::blockMinusCylinder());
  std::vector<int32_t> b = faceBlob(faces[0]);
  const int32_t surface = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, b);
  const char* handles[1] = {"bare"};
  const int kernelTags[1] = {faces[0]}, kinds[1] = {0}, ids[1] = {surface};
  ASSERT_EQ(SgmDbCCadModelTagEntry(model_, 3, 1, 1, 0, handles, kernelTags, kinds, ids, nullptr, nullptr), 0);
  b[28] = SgmDbLastCreatedModelTag();
  double uo = 9, vo = 9, t = 9;
  int loop = 9, edge = 9;
  SgmPsClpttb(b.data(), 0.25, 0.75, &uo, &vo, &t, &loop, &edge);
  EXPECT_EQ(uo, 0.25);
  EXPECT_EQ(vo, 0.75);
  EXPECT_EQ(t, -1.0);
  EXPECT_EQ(loop, 0);
  EXPECT_EQ(edge, 0);
}

TEST_F(PsFaceQuery, NearestFacePointOfTheHole) {
  // The hole: radius 3 about (10, 10); a point at radius 5 goes radially
  // inwards to the cylinder, placed with the blob's placement.
  const std::vector<int> faces = bodyFaces(psfaceconv::blockMinusCylinder());
  const int hole = faceAt(faces, -1, 0.0);
  const float m[12] = {2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3};
  for (int placed = 0; placed < 2; ++placed)
    for (int orient = 0; orient < 2; ++orient)
      for (int robust = 0; robust < 2; ++robust) {
        SCOPED_TRACE(placed * 100 + orient * 10 + robust);
        std::vector<int32_t> blob = faceBlob(hole, placed ? m : nullptr);
        blob[4] = orient;
        if (robust) ::setenv("KV8_UG_ROBUST_PAVER", "1", 1);
        for (double a : {0.4, 2.5, 5.0}) {
          const double local[3] = {10 + 5 * std::cos(a), 10 + 5 * std::sin(a), 4.0};
          const double near[3] = {10 + 3 * std::cos(a), 10 + 3 * std::sin(a), 4.0};
          double p[3], want[3];
          for (int c = 0; c < 3; ++c) {
            p[c] = placed ? 2 * local[c] + m[4 * c + 3] : local[c];
            want[c] = placed ? 2 * near[c] + m[4 * c + 3] : near[c];
          }
          double u = orient ? 0.4 : 0.6, v = 0.5, xyz[3] = {}, uo = -1, vo = -1;
          int status = -1;
          ASSERT_EQ(SgmPsRobustPave(p, blob.data(), &u, &v, xyz, &status), 0);
          EXPECT_EQ(status, 0);
          EXPECT_LT(dist(xyz, want), 1e-6);
          // The parameters: v along the axis (z 0 to 10 of the face, its
          // range 5 to 15 on the cylinder); with the orientation set they
          // come exchanged.
          uo = orient ? v : u, vo = orient ? u : v;
          EXPECT_NEAR(vo, 0.4, 1e-6);
          std::vector<int32_t> plain = blob;
          plain[3] = 0, plain[4] = 0;
          double s[21] = {};
          int st = -1;
          SrfevlDbl(plain.data(), uo, vo, 0, s, &st);
          ASSERT_EQ(st, 0);
          EXPECT_LT(dist(s, near), 1e-6);
        }
        ::unsetenv("KV8_UG_ROBUST_PAVER");
      }
  std::vector<int32_t> other(28, 0);
  other[0] = 1001;
  double u = -1, v = -1, xyz[3];
  int status = 0;
  const double p[3] = {0, 0, 0};
  EXPECT_EQ(SgmPsRobustPave(p, other.data(), &u, &v, xyz, &status), 13000022);
}

TEST_F(PsFaceQuery, ClassificationOfFaceParameters) {
  // The top face of the pierced block: the hole in its middle is outside;
  // a parameter at the square's side maps onto the face's box side.
  const std::vector<int> faces = bodyFaces(psfaceconv::blockMinusCylinder());
  const int top = faceAt(faces, 2, 10.0);
  ASSERT_NE(top, 0);
  const std::vector<int32_t> blob = faceBlob(top);
  struct Case {
    double u, v;
    int code;
  } cases[] = {{0.5, 0.5, -20}, {0.1, 0.1, 0}, {0.9, 0.3, 0}, {0.0, 0.5, -10}, {0.5, 1.0, -10}, {0.5, 0.35, -10}};
  for (const Case& c : cases) {
    int code = 7;
    EXPECT_EQ(SgmPsFaceClassifyPoint(blob.data(), c.u, c.v, &code), 0);
    EXPECT_EQ(code, c.code) << c.u << " " << c.v;
  }
}

// The face of the shape (as Open CASCADE holds it) lying flat at z.
TopoDS_Face occFaceAtZ(const TopoDS_Shape& shape, double z) {
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    Bnd_Box b;
    BRepBndLib::AddOptimal(ex.Current(), b, false, false);
    double x0, y0, z0, x1, y1, z1;
    b.Get(x0, y0, z0, x1, y1, z1);
    if (std::fabs(z0 - z) < 1e-7 && std::fabs(z1 - z) < 1e-7) return TopoDS::Face(ex.Current());
  }
  return TopoDS_Face();
}

TEST_F(PsFaceQuery, TheFourByReferenceEntriesOnAHoledFaceAgreeWithTheLibrary) {
  // The top of the 20 x 20 x 10 block pierced by the cylinder of radius 3
  // about (10, 10): a kernel face with a hole, and the same face as Open
  // CASCADE holds it.
  const TopoDS_Shape shape = psfaceconv::blockMinusCylinder();
  const std::vector<int> faces = bodyFaces(shape);
  const int top = faceAt(faces, 2, 10.0);
  ASSERT_NE(top, 0);
  const std::vector<int32_t> blob = faceBlob(top);
  const TopoDS_Face occ = occFaceAtZ(shape, 10.0);
  ASSERT_FALSE(occ.IsNull());
  const TopoDS_Wire outerWire = BRepTools::OuterWire(occ);
  const auto pointAt = [&](double u, double v, double* xyz) {
    double s[21] = {};
    int st = -1;
    SrfevlDbl(blob.data(), u, v, 0, s, &st);
    ASSERT_EQ(st, 0);
    std::copy(s, s + 3, xyz);
  };
  // Loops, outer first: the outer wire's box, then the hole's.
  int n = 0, *loops = nullptr;
  ASSERT_EQ(PsFaceAskLoopsOuterFirstF(&top, &n, &loops), 0);
  int wires = 0;
  for (TopExp_Explorer ex(occ, TopAbs_WIRE); ex.More(); ex.Next()) ++wires;
  ASSERT_EQ(n, wires);
  ASSERT_EQ(n, 2);
  for (int l = 0; l < n; ++l) {
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    int nfin = 0, *fins = nullptr;
    ASSERT_EQ(PK_LOOP_ask_fins(loops[l], &nfin, &fins), 0);
    for (int k = 0; k < nfin; ++k) {
      int fe = 0, edge = 0, ifail = -1;
      const int first = 1, one = 1, cls = SK_CLASS_EDGE;
      IDCOEN(&fins[k], &cls, &fe, &ifail);
      GTTGLI(&fe, &first, &one, &edge, &ifail);
      DELIST(&fe, &ifail);
      double box[6];
      ENBXEN(&edge, box, &ifail);
      ASSERT_EQ(ifail, 0);
      for (int c = 0; c < 3; ++c) lo[c] = std::min(lo[c], box[c]), hi[c] = std::max(hi[c], box[c + 3]);
    }
    PK_MEMORY_free(fins);
    Bnd_Box want;
    if (l == 0) {
      BRepBndLib::AddOptimal(outerWire, want, false, false);
    } else {
      for (TopExp_Explorer ex(occ, TopAbs_WIRE); ex.More(); ex.Next())
        if (!ex.Current().IsSame(outerWire)) BRepBndLib::AddOptimal(ex.Current(), want, false, false);
    }
    double w[6];
    want.Get(w[0], w[1], w[2], w[3], w[4], w[5]);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(lo[c], w[c], 1e-6) << l;
      EXPECT_NEAR(hi[c], w[c + 3], 1e-6) << l;
    }
  }
  PK_MEMORY_free(loops);
  // Classification of a grid of parameters against the library's face
  // classifier at the same points.
  int tested = 0;
  for (double u = 0.05; u < 1.0; u += 0.1)
    for (double v = 0.05; v < 1.0; v += 0.1) {
      double xyz[3];
      pointAt(u, v, xyz);
      BRepClass_FaceClassifier classifier(occ, gp_Pnt(xyz[0], xyz[1], xyz[2]), 1e-7);
      const TopAbs_State state = classifier.State();
      const int want = state == TopAbs_IN ? 0 : state == TopAbs_OUT ? -20 : -10;
      int code = 7;
      EXPECT_EQ(SgmPsFaceClassifyPointF(blob.data(), &u, &v, &code), 0);
      EXPECT_EQ(code, want) << u << " " << v;
      ++tested;
    }
  EXPECT_EQ(tested, 100);
  // Nearest face points of points above the face, over the hole too: the
  // library's distance to the bounded face.
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{{4, 5}, {10, 10.5}, {11.5, 9}, {19, 1}, {25, 8}}) {
    const double p[3] = {x, y, 12.5};
    BRepExtrema_DistShapeShape nearest(BRepBuilderAPI_MakeVertex(gp_Pnt(p[0], p[1], p[2])).Vertex(), occ);
    ASSERT_TRUE(nearest.IsDone());
    const gp_Pnt q = nearest.PointOnShape2(1);
    const double want[3] = {q.X(), q.Y(), q.Z()};
    double u = -1, v = -1, xyz[3] = {};
    int status = -1;
    EXPECT_EQ(SgmPsRobustPaveF(p, blob.data(), &u, &v, xyz, &status), 0);
    EXPECT_EQ(status, 0);
    EXPECT_LT(dist(xyz, want), 1e-6) << x << " " << y;
    double back[3];
    pointAt(u, v, back);
    EXPECT_LT(dist(back, want), 1e-6) << x << " " << y;
  }
  // Nearest boundary points of face points: the library's nearest edge of
  // the face, its loop 1 when it is an edge of the outer wire.
  for (const auto& [u, v] : std::vector<std::pair<double, double>>{
           {0.5, 0.1}, {0.93, 0.5}, {0.4, 0.38}, {0.62, 0.55}, {0.2, 0.8}, {0.5, 0.66}}) {
    double p[3];
    pointAt(u, v, p);
    const TopoDS_Vertex at = BRepBuilderAPI_MakeVertex(gp_Pnt(p[0], p[1], p[2])).Vertex();
    double best = 1e300, want[3] = {};
    int wantLoop = 0;
    for (TopExp_Explorer ex(occ, TopAbs_EDGE); ex.More(); ex.Next()) {
      BRepExtrema_DistShapeShape d(at, ex.Current());
      ASSERT_TRUE(d.IsDone());
      if (d.Value() < best) {
        best = d.Value();
        const gp_Pnt q = d.PointOnShape2(1);
        want[0] = q.X(), want[1] = q.Y(), want[2] = q.Z();
        bool outer = false;
        for (TopExp_Explorer w(outerWire, TopAbs_EDGE); w.More(); w.Next())
          outer = outer || w.Current().IsSame(ex.Current());
        wantLoop = outer ? 1 : 2;
      }
    }
    double uo = -1, vo = -1, t = -1;
    int loop = -1, edge = -1;
    EXPECT_EQ(SgmPsClpttbF(blob.data(), &u, &v, &uo, &vo, &t, &loop, &edge), 0);
    EXPECT_EQ(loop, wantLoop) << u << " " << v;
    EXPECT_GE(edge, 1);
    double q[3];
    pointAt(uo, vo, q);
    EXPECT_LT(dist(q, want), 1e-6) << u << " " << v;
  }
}

TEST_F(PsFaceQuery, VerticesOfTheStoredFaceWithTheirParameters) {
  // A side face of a block stored as a four-sided face on points at the
  // kernel's vertices, the CAD face blob tied to it.
  const std::vector<int> faces = bodyFaces(BRepPrimAPI_MakeBox(gp_Pnt(1, 2, 3), 4, 5, 6).Shape());
  const int face = faceAt(faces, 0, 5.0);
  ASSERT_NE(face, 0);
  int nv = 0, *vs = nullptr;
  ASSERT_EQ(PK_FACE_ask_vertices(face, &nv, &vs), 0);
  ASSERT_EQ(nv, 4);
  int points[4];
  std::vector<std::vector<double>> corners;
  for (int i = 0; i < 4; ++i) {
    int point = 0, ifail = 0;
    double xyz[3];
    ASSERT_EQ(PK_VERTEX_ask_point(vs[i], &point), 0);
    OUTPOI(&point, xyz, &ifail);
    corners.push_back({xyz[0], xyz[1], xyz[2]});
    points[i] = geomtest::makePoint(static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2]));
  }
  PK_MEMORY_free(vs);
  const int senses[4] = {0, 0, 0, 0};
  const int quad = geomtest::quadFace(points, senses);
  std::vector<int32_t> blob = faceBlob(face);
  const char* handles[1] = {"quad"};
  const int kernelTags[1] = {face}, kinds[1] = {0}, ids[1] = {quad};
  ASSERT_EQ(SgmDbCCadModelTagEntry(model_, 3, 1, 1, 0, handles, kernelTags, kinds, ids, nullptr, nullptr), 0);
  blob[28] = SgmDbLastCreatedModelTag();
  std::vector<double> out(21, -7.0);
  ExtSgmPsSrfVtx(blob.data(), 4, out.data());
  std::vector<int> seen(4, 0);
  for (int i = 0; i < 4; ++i) {
    const double* r = &out[static_cast<std::size_t>(5 * i)];
    int match = -1;
    for (int k = 0; k < 4; ++k)
      if (dist(r, corners[static_cast<std::size_t>(k)].data()) < 1e-6) match = k;
    ASSERT_GE(match, 0) << i;
    ++seen[static_cast<std::size_t>(match)];
    double s[21] = {};
    int st = -1;
    SrfevlDbl(blob.data(), r[3], r[4], 0, s, &st);
    ASSERT_EQ(st, 0);
    EXPECT_LT(dist(s, r), 1e-4);
    EXPECT_NEAR(std::min(r[3], 1.0 - r[3]), 0.0, 1e-4) << "a corner of the square";
    EXPECT_NEAR(std::min(r[4], 1.0 - r[4]), 0.0, 1e-4);
  }
  EXPECT_EQ(seen, std::vector<int>(4, 1));
  EXPECT_EQ(out[20], -7.0);
  std::vector<double> none(5, -7.0);
  ExtSgmPsSrfVtx(blob.data(), 0, none.data());
  ExtSgmPsSrfVtx(nullptr, 1, none.data());
  EXPECT_EQ(none, std::vector<double>(5, -7.0));
}

}  // namespace psfacequery_test
