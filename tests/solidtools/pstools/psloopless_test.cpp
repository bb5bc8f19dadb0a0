// Unit-square boundaries of loop-less faces and of bands of a surface
// closed in one direction between two loops.
#include "solidtools/pstools/psloopless.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <cstdlib>
#include <string>

#include "tests/solidtools/pstools/psfaceconv.h"

namespace psloopless_test {

using psfaceconv::FaceConversion;

// A band of the cylinder of radius 3 about z from z = 0 to z = 4, bounded
// by its two circles and no seam.
TopoDS_Shape cylinderBand() {
  Handle(Geom_CylindricalSurface) cyl = new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 3.0);
  const double twoPi = 2.0 * M_PI;
  TopoDS_Edge bottom = BRepBuilderAPI_MakeEdge(new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(1, 0)), cyl, 0.0, twoPi).Edge();
  TopoDS_Edge top = BRepBuilderAPI_MakeEdge(new Geom2d_Line(gp_Pnt2d(0, 4), gp_Dir2d(1, 0)), cyl, 0.0, twoPi).Edge();
  BRepLib::BuildCurves3d(bottom);
  BRepLib::BuildCurves3d(top);
  const TopoDS_Wire wb = BRepBuilderAPI_MakeWire(bottom).Wire();
  const TopoDS_Wire wt = BRepBuilderAPI_MakeWire(top).Wire();
  BRepBuilderAPI_MakeFace mf(cyl, wb);
  mf.Add(TopoDS::Wire(wt.Reversed()));
  return mf.Face();
}

class PsLoopLess : public FaceConversion {
 protected:
  int faceWithBox(const std::vector<int>& faces, double zlo, double zhi) {
    for (int f : faces) {
      double box[6];
      int ifail = -1;
      ENBXEN(&f, box, &ifail);
      if (ifail == 0 && std::fabs(box[2] - zlo) < 1e-7 && std::fabs(box[5] - zhi) < 1e-7) return f;
    }
    return 0;
  }
  // The blob of a face whose stored surface has no edge uses.
  std::vector<int32_t> bareBlob(int face) {
    std::vector<int32_t> b = faceBlob(face);
    const int32_t surface = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, b);
    const char* handles[1] = {"bare"};
    const int kernelTags[1] = {face}, kinds[1] = {0}, ids[1] = {surface};
    EXPECT_EQ(SgmDbCCadModelTagEntry(model_, 3, 1, 1, 0, handles, kernelTags, kinds, ids, nullptr, nullptr), 0);
    b[28] = SgmDbLastCreatedModelTag();
    return b;
  }
  static void expectUnitSquare(const PsFaceBoundary& b) {
    EXPECT_EQ(b.nLoops, 1);
    EXPECT_EQ(b.segmentsPerLoop, std::vector<int>{4});
    EXPECT_EQ(b.edgesPerLoop, std::vector<int>{4});
    EXPECT_EQ(b.segmentMatrix, (std::vector<int>{1, 1, 1, 1}));
    // u0 u1 du0 du1 v0 v1 dv0 dv1, box u min max, v min max.
    const float want[4][12] = {{0, 1, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0},
                               {1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1},
                               {1, 0, -1, -1, 1, 1, 0, 0, 0, 1, 1, 1},
                               {0, 0, 0, 0, 1, 0, -1, -1, 0, 0, 0, 1}};
    ASSERT_EQ(b.segments.size(), 48u);
    for (int s = 0; s < 4; ++s)
      for (int k = 0; k < 12; ++k) EXPECT_EQ(b.segments[static_cast<std::size_t>(12 * s + k)], want[s][k]) << s << k;
  }
};

TEST_F(PsLoopLess, LoopLessFaceGetsTheUnitSquareAndItsOwnBox) {
  const std::vector<int> faces = bodyFaces(psfaceconv::revolvedPart());
  const int outer = faceWithBox(faces, 0.0, 4.0);
  ASSERT_NE(outer, 0);
  // Mode 1 takes any face; mode 0 only one without loops in the database.
  PsFaceBoundary b;
  const std::vector<int32_t> withLoops = faceBlob(outer);
  EXPECT_EQ(PSFace2TrimSfLoopLessFace(0, withLoops.data(), &b), 3);
  ASSERT_EQ(PSFace2TrimSfLoopLessFace(1, withLoops.data(), &b), 0);
  expectUnitSquare(b);
  PsFaceBoundary c;
  ASSERT_EQ(PSFace2TrimSfLoopLessFace(0, bareBlob(outer).data(), &c), 0);
  expectUnitSquare(c);
  double uv[4];
  ASSERT_EQ(PK_FACE_find_uvbox(outer, uv), 0);
  const double want[4] = {uv[0], uv[2], uv[1], uv[3]};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(c.box[k], want[k]);
  EXPECT_NEAR(c.box[1] - c.box[0], 2 * M_PI, 1e-9);

  std::vector<int32_t> other = withLoops;
  other[0] = 1035;
  EXPECT_EQ(PSFace2TrimSfLoopLessFace(1, other.data(), &b), 1);
  std::vector<int32_t> untagged = withLoops;
  untagged[27] = 0;
  EXPECT_EQ(PSFace2TrimSfLoopLessFace(1, untagged.data(), &b), 2);
}

TEST_F(PsLoopLess, BandBetweenTwoCirclesIsRectangular) {
  const std::vector<int> faces = bodyFaces(cylinderBand());
  ASSERT_EQ(faces.size(), 1u);
  int nl = 0;
  ASSERT_EQ(PK_FACE_ask_loops(faces[0], &nl, nullptr), 0);
  ASSERT_EQ(nl, 2);
  const std::vector<int32_t> blob = faceBlob(faces[0]);
  PsFaceBoundary b;
  ::setenv("PS2TS", "2LoopsData", 1);
  testing::internal::CaptureStdout();
  const int st = PSFace2TrimSfTwoOuterLoops(0, blob.data(), &b);
  const std::string out = testing::internal::GetCapturedStdout();
  ::unsetenv("PS2TS");
  ASSERT_EQ(st, 0) << out;
  expectUnitSquare(b);
  // Every sample of one circle projects to v = 0 and of the other to
  // v = 1; the area 24 pi sets the margin at its lower limit 0.001.
  EXPECT_NE(out.find("CU=1 CV=0  ifail=0  ulw="), std::string::npos) << out;
  EXPECT_NE(out.find("vlw=11 vhi=11  rf= 0.4990000"), std::string::npos) << out;
  EXPECT_NE(out.find("TwoOuterLoops -- Loop=2  Tim=11  T= 1.00000000"), std::string::npos) << out;
  EXPECT_NE(out.find("Face has two outer loops and is parametrically rectangular."), std::string::npos) << out;
}

TEST_F(PsLoopLess, FacesThatAreNoBandAreRefused) {
  // A plane is closed in neither direction, a torus in both; a cylinder
  // face with its seam has one loop.
  const std::vector<int> pierced = bodyFaces(psfaceconv::blockMinusCylinder());
  const std::vector<int> torus = bodyFaces(BRepPrimAPI_MakeTorus(5.0, 1.0).Shape());
  const std::vector<int> revolved = bodyFaces(psfaceconv::revolvedPart());
  const int seamed = faceWithBox(revolved, 0.0, 4.0);
  PsFaceBoundary b;
  struct Case {
    int face;
    int mode;
    int want;
  } cases[] = {
      {pierced[0], 0, PS_TWO_LOOPS_CLOSURE},
      {torus[0], 1, PS_TWO_LOOPS_CLOSURE},
      {seamed, 0, PS_TWO_LOOPS_NOT_TWO},
      {seamed, 1, PS_TWO_LOOPS_FIT},
  };
  for (const Case& c : cases) {
    const std::vector<int32_t> blob = faceBlob(c.face);
    EXPECT_EQ(PSFace2TrimSfTwoOuterLoops(c.mode, blob.data(), &b), c.want) << c.face;
  }
  std::vector<int32_t> other = faceBlob(seamed);
  other[0] = 1002;
  EXPECT_EQ(PSFace2TrimSfTwoOuterLoops(0, other.data(), &b), PS_TWO_LOOPS_NOT_CAD_FACE);
  other[0] = 1010, other[27] = 0;
  EXPECT_EQ(PSFace2TrimSfTwoOuterLoops(0, other.data(), &b), PS_TWO_LOOPS_NO_TAG);
}

}  // namespace psloopless_test
