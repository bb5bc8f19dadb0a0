// Face parameters of points on the edges of faces held by the kernel: the
// side of a cylinder against its closed form (u the angle over a turn, v the
// height), a box face against Open CASCADE's projection onto the same
// surface, with and without a placement; and form-110 parameter curves
// against Hermite values worked by hand.
#include "solidtools/pstools/psbndparam.h"

#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <cmath>
#include <cstring>
#include <vector>

#include "db/util/dbgeom.h"
#include "geom/eval/evalrefhooks.h"
#include "platform/solidkernel/skimpl.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmps.h"
#include "solidtools/pstools/pskernel.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace psbndparam_test {
namespace {

constexpr double kPi = 3.141592653589793238462643;
constexpr double kRadius = 2.0, kHeight = 3.0;

int32_t fw(float f) {
  int32_t w;
  std::memcpy(&w, &f, sizeof w);
  return w;
}

struct Edge {
  int curveId, edgeTag, sense;
};

class PsBndParam : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    const int journal = 0, len = 6;
    int ifail = -1;
    STAMOD(&journal, "KORVIN", &len, &ifail);
    ASSERT_EQ(ifail, 0);
    SgmPsClearIntervalCache();
    PsRegisterEvalHooks();
    SgmRegisterSurfaceFormHooks();
  }
  void TearDown() override {
    SgmPsClearIntervalCache();
    int ifail = -1;
    STOMOD(&ifail);
    GeomSession::TearDown();
  }

  // Stores the face as a surface (form 1010, the kernel's face box as its
  // ranges, placed by the translation when given, u and v exchanged with
  // swap) whose edge items are its fins loop by loop, each edge a form-112
  // curve over the edge's interval.
  int storeFace(int face, const double* translation = nullptr, int swap = 0) {
    double box[4];
    EXPECT_EQ(PK_FACE_find_uvbox(face, box), 0);
    std::vector<int32_t> blob(32, 0);
    blob[0] = 1010;
    blob[1] = 32;
    blob[4] = swap;
    blob[5] = 28;
    for (int i = 0; i < 12; ++i) blob[6 + i] = fw(i % 5 == 0 ? 1.0f : 0.0f);
    if (translation) {
      blob[3] = 1;
      blob[9] = fw(static_cast<float>(translation[0]));
      blob[13] = fw(static_cast<float>(translation[1]));
      blob[17] = fw(static_cast<float>(translation[2]));
    }
    blob[18] = fw(static_cast<float>(box[0])), blob[19] = fw(static_cast<float>(box[2]));
    blob[20] = fw(static_cast<float>(box[1])), blob[21] = fw(static_cast<float>(box[3]));
    blob[26] = fw(-1.0f);
    blob[27] = face;
    const int32_t surface = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, blob);
    EXPECT_GT(surface, 0);
    RecordKey key{0, 0};
    EXPECT_EQ(mDbFindSurface(surface, &key), 0);
    int32_t* stored = nullptr;
    EXPECT_EQ(dbAddressForWrite(geomtest::blockKey(key, DB_SURFACE_GEOM_KEY), &stored), 0);
    stored[28] = surface;  // the blob names its surface (flag bit 8)
    stored[29] = 8;

    edges_.clear();
    std::vector<int32_t> items;
    int nLoops = 0, *loops = nullptr;
    EXPECT_EQ(PK_FACE_ask_loops(face, &nLoops, &loops), 0);
    for (int l = 0; l < nLoops; ++l) {
      int nFins = 0, *fins = nullptr;
      EXPECT_EQ(PK_LOOP_ask_fins(loops[l], &nFins, &fins), 0);
      for (int f = 0; f < nFins; ++f) {
        int positive = 0, edge = 0, n = 0, *edgeFins = nullptr;
        EXPECT_EQ(PK_FIN_is_positive(fins[f], &positive), 0);
        // The fin's edge: the one of the face's edges listing this fin.
        int ne = 0, *faceEdges = nullptr;
        EXPECT_EQ(PK_FACE_ask_edges(face, &ne, &faceEdges), 0);
        for (int e = 0; e < ne && edge == 0; ++e) {
          EXPECT_EQ(PK_EDGE_ask_fins(faceEdges[e], &n, &edgeFins), 0);
          for (int k = 0; k < n; ++k)
            if (edgeFins[k] == fins[f]) edge = faceEdges[e];
          PK_MEMORY_free(edgeFins);
        }
        PK_MEMORY_free(faceEdges);
        EXPECT_NE(edge, 0);
        int curve = 0, sense = 0, ifail = 0;
        double iv[2];
        const int option = 0;
        OUGEEF(&edge, &option, &curve, iv, &sense, nullptr, &ifail);
        EXPECT_EQ(ifail, 0);
        std::vector<int32_t> cblob(30, 0);
        cblob[0] = 112;
        cblob[1] = 30;
        cblob[5] = 22;
        for (int i = 0; i < 12; ++i) cblob[6 + i] = fw(i % 5 == 0 ? 1.0f : 0.0f);
        cblob[18] = fw(static_cast<float>(iv[0])), cblob[19] = fw(static_cast<float>(iv[1]));
        cblob[21] = edge;
        const int32_t curveId = geomtest::storeBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, cblob);
        EXPECT_GT(curveId, 0);
        const int senseWord = positive ? 0 : 1;
        items.insert(items.end(), {curveId, l + 1, senseWord});
        edges_.push_back({curveId, edge, senseWord});
      }
      PK_MEMORY_free(fins);
    }
    PK_MEMORY_free(loops);
    geomtest::setItems(key, DB_SURFACE_CURVES_COUNT, DB_SURFACE_CURVES_KEY, items);
    const int32_t* out = nullptr;
    EXPECT_EQ(SgmUGetSurfaceBlobById(surface, &out), 0);
    blob_.assign(out, out + 32);
    return surface;
  }

  // The point of edge item k at the normalised parameter t, through the
  // kernel's own evaluation of the edge's curve.
  void edgePoint(int k, double t, double p[3]) {
    const Edge& e = edges_[static_cast<std::size_t>(k)];
    int curve = 0, sense = 0, ifail = 0;
    double iv[2];
    const int option = 0, nd = 0;
    OUGEEF(&e.edgeTag, &option, &curve, iv, &sense, nullptr, &ifail);
    const double tk = static_cast<float>(iv[0]) + (static_cast<float>(iv[1]) - static_cast<float>(iv[0])) * t;
    double out[3];
    ENPOPC(&curve, &tk, &nd, out, &ifail);
    ASSERT_EQ(ifail, 0);
    std::memcpy(p, out, sizeof out);
  }

  int faceOf(int body, int surfClass) {
    int n = 0, *faces = nullptr, found = 0;
    EXPECT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
    for (int i = 0; i < n && !found; ++i) {
      int surf = 0, cls = 0;
      EXPECT_EQ(PK_FACE_ask_surf(faces[i], &surf), 0);
      EXPECT_EQ(PK_ENTITY_ask_class(surf, &cls), 0);
      if (cls == surfClass) found = faces[i];
    }
    PK_MEMORY_free(faces);
    return found;
  }

  std::vector<Edge> edges_;
  std::vector<int32_t> blob_;
};

TEST_F(PsBndParam, CylinderSideEdgesAgainstTheClosedForm) {
  int body = 0;
  ASSERT_EQ(sk::registerBody(BRepPrimAPI_MakeCylinder(kRadius, kHeight).Shape(), &body), 0);
  const int face = faceOf(body, SK_CLASS_CYL);
  ASSERT_NE(face, 0);
  const double shift[3] = {10.0, -4.0, 1.5};
  for (const double* translation : {static_cast<const double*>(nullptr), shift}) {
    storeFace(face, translation);
    ASSERT_EQ(edges_.size(), 4u);  // two circles and the seam twice
    int seamUses = 0;
    double seamU[2] = {-1, -1};
    for (std::size_t k = 0; k < edges_.size(); ++k) {
      for (double t : {0.0, 0.25, 0.5, 0.9}) {
        double p[3];
        edgePoint(static_cast<int>(k), t, p);
        const double z = p[2];
        double angle = std::atan2(p[1], p[0]);
        if (angle < 0) angle += 2 * kPi;
        double model[3] = {p[0], p[1], p[2]};
        if (translation)
          for (int c = 0; c < 3; ++c) model[c] += translation[c];
        double u = -9, v = -9, xyz[3] = {0, 0, 0};
        int status = -1;
        testing::internal::CaptureStdout();
        SgmPsProjectToFace(blob_.data(), model, static_cast<int>(k) + 1, t, 0, &u, &v, xyz, &status);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(status, 0) << "item " << k << " t " << t;
        EXPECT_EQ(out, "") << "the kernel's parameters lie on the surface";
        EXPECT_NEAR(v, z / kHeight, 1e-6);
        const bool seam = std::fabs(p[1]) < 1e-9 && p[0] > 0;
        if (seam && std::fabs(z) > 1e-9 && std::fabs(z - kHeight) > 1e-9) {
          // The two uses of the seam sit at either end of the turn.
          EXPECT_TRUE(std::fabs(u) < 1e-6 || std::fabs(u - 1) < 1e-6) << u;
          if (t == 0.5) seamU[seamUses++] = u;
        } else if (!seam) {
          EXPECT_NEAR(u, angle / (2 * kPi), 1e-6) << "item " << k << " t " << t;
        }
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(xyz[c], model[c], 1e-5);
      }
    }
    ASSERT_EQ(seamUses, 2);
    EXPECT_NEAR(seamU[0] + seamU[1], 1.0, 1e-6) << "one use at u = 0, the other at u = 1";
  }
}

TEST_F(PsBndParam, BoxFaceAgainstOcctProjectionAndExchangedParameters) {
  int body = 0;
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 2.0, 3.0).Shape();
  ASSERT_EQ(sk::registerBody(box, &body), 0);
  int n = 0, *faces = nullptr;
  ASSERT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
  ASSERT_EQ(n, 6);
  const std::vector<int> all(faces, faces + n);
  PK_MEMORY_free(faces);
  // Open CASCADE's faces in the same order as the kernel's.
  std::vector<TopoDS_Face> occt;
  for (TopExp_Explorer ex(box, TopAbs_FACE); ex.More(); ex.Next()) occt.push_back(TopoDS::Face(ex.Current()));
  ASSERT_EQ(occt.size(), 6u);
  for (int swap : {0, 1}) {
    for (std::size_t f = 0; f < all.size(); ++f) {
      storeFace(all[f], nullptr, swap);
      double u0, u1, v0, v1;
      BRepTools::UVBounds(occt[f], u0, u1, v0, v1);
      const Handle(Geom_Surface) s = BRep_Tool::Surface(occt[f]);
      for (std::size_t k = 0; k < edges_.size(); ++k) {
        double p[3];
        edgePoint(static_cast<int>(k), 0.3, p);
        GeomAPI_ProjectPointOnSurf proj(gp_Pnt(p[0], p[1], p[2]), s);
        ASSERT_GT(proj.NbPoints(), 0);
        double ru, rv;
        proj.LowerDistanceParameters(ru, rv);
        ASSERT_LT(proj.LowerDistance(), 1e-9) << "the edge point lies on the face " << f;
        double nu = (ru - u0) / (u1 - u0), nv = (rv - v0) / (v1 - v0);
        if (swap) std::swap(nu, nv);
        double u = -9, v = -9, xyz[3];
        int status = -1;
        SgmPsProjectToFace(blob_.data(), p, static_cast<int>(k) + 1, 0.3, 0, &u, &v, xyz, &status);
        ASSERT_EQ(status, 0);
        EXPECT_NEAR(u, nu, 1e-6) << "face " << f << " edge " << k << " swap " << swap;
        EXPECT_NEAR(v, nv, 1e-6) << "face " << f << " edge " << k << " swap " << swap;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(xyz[c], p[c], 1e-6);
      }
    }
  }
}

TEST_F(PsBndParam, ParametersBeyondTheBlobsRangesAreCorrected) {
  int body = 0;
  ASSERT_EQ(sk::registerBody(BRepPrimAPI_MakeCylinder(kRadius, kHeight).Shape(), &body), 0);
  const int face = faceOf(body, SK_CLASS_CYL);
  storeFace(face);
  // The blob keeps half a turn of the face: a point of the top circle at
  // 0.6 of a turn lies past its end, and the nearest point of the half
  // cylinder is at its end (u = 1).
  blob_[19] = fw(static_cast<float>(kPi));
  int circle = -1;
  for (std::size_t k = 0; k < edges_.size(); ++k) {
    double p[3];
    edgePoint(static_cast<int>(k), 0.5, p);
    int uses = 0;
    for (const Edge& e : edges_) uses += e.edgeTag == edges_[k].edgeTag;
    if (uses == 1 && p[2] > kHeight / 2) circle = static_cast<int>(k);
  }
  ASSERT_GE(circle, 0);
  double p[3];
  edgePoint(circle, 0.6, p);
  double u = -9, v = -9, xyz[3];
  int status = -1;
  testing::internal::CaptureStdout();
  SgmPsProjectToFace(blob_.data(), p, circle + 1, 0.6, 0, &u, &v, xyz, &status);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("Attempting to correct out of bounds coordinates by dubious means.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Corrected, but not necessarily correct, u = "), std::string::npos) << out;
  EXPECT_NEAR(u, 1.0, 1e-4);
  EXPECT_NEAR(v, 1.0, 1e-4);
  EXPECT_NEAR(xyz[0], -kRadius, 1e-3);
  EXPECT_NEAR(xyz[2], kHeight, 1e-3);
}

TEST_F(PsBndParam, UnusableEdgesGiveStatusOne) {
  int body = 0;
  ASSERT_EQ(sk::registerBody(BRepPrimAPI_MakeCylinder(kRadius, kHeight).Shape(), &body), 0);
  const int face = faceOf(body, SK_CLASS_CYL);
  const int surface = storeFace(face);
  double p[3];
  edgePoint(0, 0.5, p);
  double u = -9, v = -9, xyz[3];
  int status = -1;
  for (int item : {0, 5, -1}) {
    SgmPsProjectToFace(blob_.data(), p, item, 0.5, 0, &u, &v, xyz, &status);
    EXPECT_EQ(status, 1) << "edge number " << item;
  }
  // A sense word that contradicts the fin's orientation leaves no fin.
  int circle = -1;
  for (std::size_t k = 0; k < edges_.size(); ++k) {
    int uses = 0;
    for (const Edge& e : edges_) uses += e.edgeTag == edges_[k].edgeTag;
    if (uses == 1) circle = static_cast<int>(k);
  }
  ASSERT_GE(circle, 0);
  RecordKey key{0, 0};
  ASSERT_EQ(mDbFindSurface(surface, &key), 0);
  int32_t* items = nullptr;
  ASSERT_EQ(dbAddressForWrite(geomtest::blockKey(key, DB_SURFACE_CURVES_KEY), &items), 0);
  items[3 * circle + 2] = 1 - items[3 * circle + 2];
  edgePoint(circle, 0.5, p);
  SgmPsProjectToFace(blob_.data(), p, circle + 1, 0.5, 0, &u, &v, xyz, &status);
  EXPECT_EQ(status, 1);
  items[3 * circle + 2] = 1 - items[3 * circle + 2];
  SgmPsProjectToFace(blob_.data(), p, circle + 1, 0.5, 0, &u, &v, xyz, &status);
  EXPECT_EQ(status, 0);
}

// A form-110 blob: header of 22 words, segment count, breakpoints, then
// the u and v Hermite blocks of each segment.
std::vector<int32_t> uvCurve(const std::vector<float>& breaks, const std::vector<std::vector<float>>& blocks) {
  const int h = 22, n = static_cast<int>(blocks.size());
  std::vector<int32_t> c(static_cast<std::size_t>(h + n + 3 + 8 * n), 0);
  c[0] = 110;
  c[1] = static_cast<int32_t>(c.size());
  c[5] = h;
  c[h - 1] = 2;  // segments in the parameter plane
  c[h + 1] = n;
  for (std::size_t i = 0; i < breaks.size(); ++i) c[h + 2 + i] = fw(breaks[i]);
  for (int s = 0; s < n; ++s)
    for (int k = 0; k < 8; ++k)
      c[h + n + 3 + 8 * s + k] = fw(blocks[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)]);
  return c;
}

TEST(Form110UvEval, HermiteSegmentsWorkedByHand) {
  // Segment 1 of zero length at 0; segment 2 over [0, 1]: u from 0 to 1 with
  // tangents 1 (a straight line), v from 0 to 0 with tangents 1, -1 (v =
  // s (1 - s)^2 - s^2 (s - 1) = s (1 - s)); segment 3 over [1, 3]: u from 1
  // to 2, v constant 0.5.
  const auto c = uvCurve({0.0f, 0.0f, 1.0f, 3.0f},
                         {{9, 9, 9, 9, 9, 9, 9, 9}, {0, 1, 1, 1, 0, 0, 1, -1}, {1, 2, 1, 1, 0.5f, 0.5f, 0, 0}});
  struct Case {
    double t, u, v;
  } cases[] = {
      {0.5, 0.5, 0.25},     // inside segment 2
      {-0.5, -0.5, -0.75},  // before the first breakpoint: past the empty segment 1, segment 2 extrapolated
      {0.0, 0.0, 0.0},      // at the empty segment's end: segment 2
      {1.0, 1.0, 0.0},      // at the end of segment 2
      {2.0, 1.5, 0.5},      // segment 3, s = 0.5
      {4.0, 2.5, 0.5},      // past the last breakpoint: segment 3, s = 1.5
  };
  for (const Case& k : cases) {
    double u = -9, v = -9;
    int status = -1;
    FORM110_UV_EVAL(c.data(), &k.t, &u, &v, &status);
    ASSERT_EQ(status, 0) << k.t;
    EXPECT_NEAR(u, k.u, 1e-6) << k.t;
    EXPECT_NEAR(v, k.v, 1e-6) << k.t;
  }
  const double t = 0.5;
  double u = -9, v = -9;
  int status = -1;

  auto bad = c;
  bad[0] = 112;
  FORM110_UV_EVAL(bad.data(), &t, &u, &v, &status);
  EXPECT_EQ(status, 1);
  const auto none = uvCurve({0.0f}, {});
  FORM110_UV_EVAL(none.data(), &t, &u, &v, &status);
  EXPECT_EQ(status, 1);
  // Only zero-length segments from the one found on.
  const auto flat = uvCurve({0.0f, 1.0f, 1.0f}, {{0, 1, 1, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0}});
  const double past = 2.0;
  FORM110_UV_EVAL(flat.data(), &past, &u, &v, &status);
  EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace psbndparam_test
