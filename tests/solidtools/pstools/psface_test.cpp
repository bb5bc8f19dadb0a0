// The face query wrappers on bodies made with the modelling library: a box,
// a box pierced by a cylinder and a cylinder, checked against their known
// dimensions.
#include "solidtools/pstools/psface.h"

#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <cmath>
#include <gp_Ax2.hxx>
#include <vector>

#include "platform/solidkernel/skimpl.h"
#include "platform/solidkernel/solidkernel.h"

namespace psface_test {

constexpr double kPi = 3.141592653589793238462643;

// Every test gets a kernel session of its own, started in SetUp and stopped in TearDown, so body
// and face tags are good only within the test that made them. The static helpers turn a modelled
// shape into a body tag and the kernel's arrays into plain values.
class PsFace : public ::testing::Test {
 protected:
  void SetUp() override {
    // The length is the six characters of the name. ifail starts at -1, so a start that never
    // writes it fails the assertion too.
    const int journal = 0, len = 6;
    int ifail = -1;
    STAMOD(&journal, "KORVIN", &len, &ifail);
    ASSERT_EQ(ifail, 0);
  }
  void TearDown() override {
    // The cached tag list is released while the session is still running, before STOMOD ends it.
    PsCacheTagListFree();
    int ifail = -1;
    STOMOD(&ifail);
  }
  static int body(const TopoDS_Shape& shape) {
    int b = 0;
    EXPECT_EQ(sk::registerBody(shape, &b), 0);
    return b;
  }
  // Copies the kernel's array and frees it, so callers own nothing. A failed query is reported but
  // not fatal, and if it leaves the presets the list is empty and loops over it check nothing.
  static std::vector<int> faces(int b) {
    int n = 0, *f = nullptr;
    EXPECT_EQ(PK_BODY_ask_faces(b, &n, &f), 0);
    std::vector<int> out(f, f + n);
    PK_MEMORY_free(f);
    return out;
  }
  static int loopType(int loop) {
    int type = 0, ifail = 0;
    ENLOTY(&loop, &type, &ifail);
    // A failed query gives -1 instead of the preset 0.
    return ifail == 0 ? type : -1;
  }
  static int finCount(int loop) {
    int n = 0, *fins = nullptr;
    EXPECT_EQ(PK_LOOP_ask_fins(loop, &n, &fins), 0);
    PK_MEMORY_free(fins);
    return n;
  }
};

TEST_F(PsFace, LoopsComeOuterFirst) {
  // A 10 x 10 x 10 box pierced along z by a cylinder of radius 2.
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
  // The cylinder runs from z = -1 to 11, past the box's faces at 0 and 10, so the cut goes right
  // through and no cap coincides with a box face.
  const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp_Dir(0, 0, 1)), 2, 12).Shape();
  const int b = body(BRepAlgoAPI_Cut(box, hole).Shape());
  int pierced = 0;
  for (const int f : faces(b)) {
    int n = 0, *loops = nullptr;
    ASSERT_EQ(PsFaceAskLoopsOuterFirst(f, &n, &loops), 0);
    if (n == 2) {
      ++pierced;
      EXPECT_EQ(loopType(loops[0]), SK_LOOP_OUTER);
      EXPECT_EQ(loopType(loops[1]), SK_LOOP_INNER);
      EXPECT_EQ(finCount(loops[0]), 4) << "the square";
    } else if (n == 1) {
      // A single loop need not be of the outer type; it only must not be an inner one.
      EXPECT_NE(loopType(loops[0]), SK_LOOP_INNER);
    }
    PK_MEMORY_free(loops);
  }
  // Without this count the test would pass even if no face had shown two loops.
  EXPECT_EQ(pierced, 2) << "top and bottom";
}

TEST_F(PsFace, OrientedSurfaceFlagOnlyMarksReversedFaces) {
  const int b = body(BRepPrimAPI_MakeBox(2, 3, 4).Shape());
  int reversedFaces = 0;
  for (const int f : faces(b)) {
    // The preset 7 shows whether the flag was written: it must survive when the orientation is 1
    // and become 1 otherwise.
    int surf = 0, orientation = 0, flag = 7;
    ASSERT_EQ(PsFaceAskOrientedSurfFlag(f, &surf, &orientation, &flag), 0);
    EXPECT_EQ(flag, orientation == 1 ? 7 : 1);
    reversedFaces += orientation == 1 ? 0 : 1;
    int surf2 = 0, orientation2 = 0;
    ASSERT_EQ(PsFaceAskOrientedSurf(f, &surf2, &orientation2), 0);
    EXPECT_EQ(surf2, surf);
    int shells[2] = {-1, -1};
    EXPECT_EQ(PsFaceAskShells(f, shells), 0);
    // Untouched presets would sum to -2, so this needs at least one real shell tag.
    EXPECT_GT(shells[0] + shells[1], 0);
    int nEdges = 0, *edges = nullptr, nVertices = 0;
    EXPECT_EQ(PsFaceAskEdges(f, &nEdges, &edges), 0);
    PK_MEMORY_free(edges);
    EXPECT_EQ(nEdges, 4);
    EXPECT_EQ(PsFaceAskVertices(f, &nVertices), 0);
    EXPECT_EQ(nVertices, 4);
  }
  // Of a box's three pairs of opposite faces, one face of each pair runs
  // against its plane's normal.
  EXPECT_EQ(reversedFaces, 3);
}

TEST_F(PsFace, VertexParametersMapBackOntoTheCorners) {
  const int b = body(BRepPrimAPI_MakeBox(2, 3, 4).Shape());
  for (const int f : faces(b)) {
    std::vector<PsFaceVertexRecord> recs;
    ASSERT_EQ(PsFaceVertexParams(f, &recs), 0);
    ASSERT_EQ(recs.size(), 4u);
    int surf = 0;
    ASSERT_EQ(PK_FACE_ask_surf(f, &surf), 0);
    for (const auto& r : recs) {
      // Corners of the box.
      EXPECT_TRUE(r.x == 0 || std::fabs(r.x - 2) < 1e-9) << r.x;
      EXPECT_TRUE(r.y == 0 || std::fabs(r.y - 3) < 1e-9) << r.y;
      EXPECT_TRUE(r.z == 0 || std::fabs(r.z - 4) < 1e-9) << r.z;
      double p[3];
      // The record's u and v go to the surface unscaled, so they must be the surface's own
      // parameters, not fractions of the face's box.
      ASSERT_EQ(PK_SURF_eval(surf, r.u, r.v, 0, 0, p), 0);
      EXPECT_NEAR(std::hypot(p[0] - r.x, p[1] - r.y, p[2] - r.z), 0.0, 1e-7);
    }
  }
}

TEST_F(PsFace, CylinderClosesAroundItsAxisOnly) {
  const int b = body(BRepPrimAPI_MakeCylinder(1.5, 3.0).Shape());
  int cylFaces = 0;
  for (const int f : faces(b)) {
    int surf = 0, cls = 0;
    ASSERT_EQ(PK_FACE_ask_surf(f, &surf), 0);
    ASSERT_EQ(PK_ENTITY_ask_class(surf, &cls), 0);
    // A tolerance of zero must give the same answer as a small positive one.
    for (const double tol : {1e-6, 0.0}) {
      int cu = -1, cv = -1;
      EXPECT_EQ(PsFaceClosedUV(f, tol, &cu, &cv), 0);
      if (cls == SK_CLASS_CYL) {
        EXPECT_EQ(cu, 1) << tol;
        EXPECT_EQ(cv, 0) << tol;
      } else {
        EXPECT_EQ(cu + cv, 0) << tol;
      }
    }
    cylFaces += cls == SK_CLASS_CYL ? 1 : 0;
  }
  EXPECT_EQ(cylFaces, 1);
  int cu = 5, cv = 5;
  // Face 0 has its own return value, exactly 1, while an unknown tag need only give some nonzero
  // code.
  EXPECT_EQ(PsFaceClosedUV(0, 1e-6, &cu, &cv), 1);
  EXPECT_NE(PsFaceClosedUV(987654, 1e-6, &cu, &cv), 0);
}

TEST_F(PsFace, AmountsLengthsAndBoxes) {
  const int b = body(BRepPrimAPI_MakeBox(2, 3, 4).Shape());
  double volume = 0.0;
  // The amount depends on the entity: volume for a body, here 2 * 3 * 4 = 24, and area for a face,
  // here 52 over all six.
  EXPECT_EQ(PsEntityMassAmount(b, &volume), 0);
  EXPECT_NEAR(volume, 24.0, 1e-6);
  double areas = 0.0;
  for (const int f : faces(b)) {
    double a = 0.0;
    EXPECT_EQ(PsEntityMassAmount(f, &a), 0);
    areas += a;
  }
  EXPECT_NEAR(areas, 2 * (6 + 8 + 12), 1e-6);
  int n = 0, *edges = nullptr;
  ASSERT_EQ(PK_FACE_ask_edges(faces(b)[0], &n, &edges), 0);
  double perimeter = 0.0;
  for (int i = 0; i < n; ++i) {
    double len = 0.0;
    EXPECT_EQ(PsEntityLength(edges[i], &len), 0);
    perimeter += len;
  }
  PK_MEMORY_free(edges);
  // The order of the faces is not assumed, so the first may be any of the three sizes: 2 * (2 + 3)
  // = 10, 2 * (2 + 4) = 12 or 2 * (3 + 4) = 14.
  EXPECT_TRUE(std::fabs(perimeter - 10) < 1e-9 || std::fabs(perimeter - 12) < 1e-9 || std::fabs(perimeter - 14) < 1e-9)
      << perimeter;
  double box[6];
  ASSERT_EQ(PsEntityBox(b, box), 0);
  // The box holds the minimum corner first, then the maximum corner.
  const double want[6] = {0, 0, 0, 2, 3, 4};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(box[i], want[i], 1e-6) << i;
  double bad = 0.0;
  EXPECT_NE(PsEntityMassAmount(987654, &bad), 0);
  // On failure the output is overwritten with -1, not left at its preset.
  EXPECT_EQ(bad, -1.0);
}

TEST_F(PsFace, OutputSurfaceOfACylinderFace) {
  const int b = body(BRepPrimAPI_MakeCylinder(1.5, 3.0).Shape());
  int found = 0;
  for (const int f : faces(b)) {
    int surf = 0, sense = 0, cls = 0, up = 0, vp = 0, loops = 0;
    double ur[2], vr[2];
    ASSERT_EQ(PsFaceOutputSurface(f, &surf, &sense, &cls, ur, vr, &up, &vp, &loops), 0);
    if (cls != SK_CLASS_CYL) continue;
    ++found;
    // u is an angle, so its range is a full turn whatever the radius of 1.5, while v measures
    // length along the axis.
    EXPECT_NEAR(ur[1] - ur[0], 2 * kPi, 1e-9);
    EXPECT_NEAR(vr[1] - vr[0], 3.0, 1e-9);
    EXPECT_EQ(up, 1);
  }
  EXPECT_EQ(found, 1);
}

TEST_F(PsFace, FailuresClearTheKernelError) {
  int n = 0, *loops = nullptr;
  EXPECT_NE(PsFaceAskLoopsOuterFirst(987654, &n, &loops), 0);
  int last = -1;
  ASSERT_EQ(PK_ERROR_ask_last(&last), 0);
  // The wrapper returns the failure and leaves no error pending, so a later query of the last
  // error does not see a stale one.
  EXPECT_EQ(last, 0);
  int shells[2];
  EXPECT_NE(PsFaceAskShells(987654, shells), 0);
  ASSERT_EQ(PK_ERROR_ask_last(&last), 0);
  EXPECT_EQ(last, 0);
}

TEST_F(PsFace, AssemblyCacheSkipsBodies) {
  const int b = body(BRepPrimAPI_MakeBox(1, 1, 1).Shape());
  // A plain body is not an error: the call succeeds and the list stays empty.
  EXPECT_EQ(PsCacheTagList(b), 0);
  EXPECT_TRUE(PsCachedTags().empty());
}

TEST(PsRound, EightSignificantDigits) {
  // Widened to double, 0.1f is about 0.1000000015; rounding to eight digits gives exactly the
  // double 0.1, hence the comparison without a tolerance.
  EXPECT_EQ(PsRoundFloat(0.1f), 0.1);
  EXPECT_EQ(PsRoundFloat(1.0f / 3.0f), 0.33333334);
  EXPECT_EQ(PsRoundFloat(39.370079f), 39.370079);
}

}  // namespace psface_test
