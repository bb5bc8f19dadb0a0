// Bodies held by the kernel written face by face as trimmed surfaces: a
// block with a cylindrical hole and a revolved part, made with the modelling
// library's primitives and received by the kernel. Every stored surface
// must lie on its kernel face, and its stored area must match the kernel's
// area of the face.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/util/dbgeom.h"
#include "geom/eval/sgmcurve.h"
#include "geom/eval/sgmsurface.h"
#include "geom/eval/sgmtrimcross.h"
#include "pref/env/env_pref.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmfacebody.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmpartattr.h"
#include "sgm/sgmps.h"
#include "sgm/sgmwrite.h"
#include "sgm/sgmxmt.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"
#include "utilities/message/message.h"

namespace sgmwritebodytest {

constexpr float kTol = 0.005f;

float realAt(const int32_t* blob, int word) {
  float f;
  std::memcpy(&f, blob + word, 4);
  return f;
}

int keepAnswer(int, int, const char*, const char*, int, const int*, int) { return 1; }

TopoDS_Shape blockWithHole() {
  const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-20, -15, 0), 40, 30, 20).Shape();
  const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(3, 2, -5), gp_Dir(0, 0, 1)), 6, 30).Shape();
  return BRepAlgoAPI_Cut(block, hole).Shape();
}

// A ring with a conical outside: the profile (2, 0) (8, 0) (5, 10) (2, 10)
// in the xz plane turned about z.
TopoDS_Shape revolvedPart() {
  BRepBuilderAPI_MakePolygon profile;
  for (const gp_Pnt& p : {gp_Pnt(2, 0, 0), gp_Pnt(8, 0, 0), gp_Pnt(5, 0, 10), gp_Pnt(2, 0, 10)}) profile.Add(p);
  profile.Close();
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(profile.Wire(), true).Face();
  return BRepPrimAPI_MakeRevol(face, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1))).Shape();
}

class SgmWriteKernelBody : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    if (!SgmPsKernelStarted()) {
      ASSERT_EQ(SgmPsStartModeller(), 0);
    }
    SgmRegisterSurfaceFormHooks();
    SgmRegisterGeomServiceHooks();
    previous_ = UiSetFormHook(keepAnswer);
    EnvPrefDelete("create_dup_geometry");
  }
  void TearDown() override {
    UiSetFormHook(previous_);
    // The parts registered by the writes go with the kernel's session.
    EdsPsBlobTransmitReset();
    if (SgmPsKernelStarted()) (void)SgmPsStopModeller();
    std::error_code ec;
    std::filesystem::remove(file_, ec);
    GeomSession::TearDown();
  }
  // The kernel's body of the shape, received from a file.
  int receive(const TopoDS_Shape& shape) {
    file_ = std::filesystem::temp_directory_path() /
            ("sgmwritebody_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".xmt_txt");
    // The kernel's transmit file: the shape's text, then the part trailer.
    std::ostringstream text;
    BRepTools::Write(shape, text);
    const std::string brep = text.str();
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    out << brep << "\n@solidkernel-part 1 1 " << brep.size() << "\n@end\n";
    out.close();
    int n = 0;
    int* parts = nullptr;
    EXPECT_EQ(PK_PART_receive(file_.string().c_str(), &n, &parts), 0);
    if (n != 1) return 0;
    const int body = parts[0];
    PK_MEMORY_free(parts);
    // The part belongs to a CAD model of its name, as a received part does:
    // its CAD-linked pieces are registered when written.
    SgmPsSetXmtName(body, "kernelbody");
    EXPECT_GT(geomtest::makeCadModel("kernelbody", 101867), 0);
    return body;
  }
  // Writes every face of the body and checks each stored surface against
  // its kernel face: area within 1e-6 relative, sample points of the
  // trimmed region and of every edge curve within 1e-5 of the face (the
  // geometry tolerance is 0.005). Returns the number of faces written.
  int writeAndCheckFaces(int body) {
    int n = 0;
    int* faces = nullptr;
    EXPECT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
    std::vector<int> list(faces, faces + n);
    PK_MEMORY_free(faces);
    int written = 0;
    for (int face : list) {
      double box[4];
      EXPECT_EQ(PK_FACE_find_uvbox(face, box), 0);
      std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_CAD_FACE, 1, 1, {face, 0, 0});
      blob[18] = sgmtest::word(static_cast<float>(box[0])), blob[19] = sgmtest::word(static_cast<float>(box[2]));
      blob[20] = sgmtest::word(static_cast<float>(box[1])), blob[21] = sgmtest::word(static_cast<float>(box[3]));
      int label = 0, f[4] = {0, 0, 0, 0}, status = -1;
      SgmDbWriteTrimmedSurface(blob.data(), kTol, &label, &f[0], &f[1], &f[2], &f[3], &status);
      EXPECT_EQ(status, 0) << "face " << face;
      if (status != 0) continue;
      ++written;
      int id = 0;
      EXPECT_EQ(DbGetSurfaceIdFromLabel(label, &id), 0);
      const int32_t* stored = nullptr;
      EXPECT_EQ(DbGetSurfaceBlob(id, &stored), 0);
      if (!stored) continue;
      EXPECT_EQ(stored[0], SGM_SURFACE_FORM_TRIMMED);

      double area = 0;
      EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &face, 0.999999, &area, nullptr, nullptr, nullptr, nullptr), 0);
      EXPECT_NEAR(realAt(stored, 26), area, 1e-6 * area) << "face " << face;

      // Points of the trimmed region on a grid.
      const int32_t* data = stored + stored[5] - 1;
      int inside = 0;
      double worst = 0;
      for (int i = 1; i < 40; ++i)
        for (int j = 1; j < 40; ++j) {
          const double u = i / 40.0, v = j / 40.0;
          int code = -1;
          TRIM_LOOP_CLASSIFY(data, &u, &v, &code);
          if (code != 0) continue;
          ++inside;
          double r[21];
          int st = -1;
          SrfevlDbl(stored, u, v, 0, r, &st);
          EXPECT_EQ(st, 0);
          double d = 1e9, closest[3];
          EXPECT_EQ(PK_TOPOL_range_vector(face, r, &d, closest), 0);
          worst = std::max(worst, d);
        }
      EXPECT_GT(inside, 20) << "face " << face;
      EXPECT_LE(worst, 1e-5) << "face " << face;

      // Points of every edge curve.
      int nl = 0, ne = 0, st = 0;
      SgmDbGetNumLoopsFace(id, 0, &nl, &ne, nullptr, &st);
      std::vector<int> loops(static_cast<size_t>(ne)), curves(static_cast<size_t>(ne)), senses(static_cast<size_t>(ne));
      EXPECT_EQ(SgmDbGetGFaceEdgeIds(id, 0, ne, loops.data(), curves.data(), senses.data()), 0);
      for (int c : curves) {
        const int32_t* curve = nullptr;
        EXPECT_EQ(DbGetCurveBlob(c, &curve), 0);
        for (double t : {0.0, 0.13, 0.5, 0.77, 1.0}) {
          double r[12];
          int cst = -1;
          CrvevlDbl(curve, t, 0, r, &cst);
          EXPECT_EQ(cst, 0);
          double d = 1e9, closest[3];
          EXPECT_EQ(PK_TOPOL_range_vector(face, r, &d, closest), 0);
          EXPECT_LE(d, 1e-5) << "edge curve " << c << " of face " << face << " at " << t;
        }
      }
    }
    return written;
  }
  UiFormHook previous_ = nullptr;
  std::filesystem::path file_;
};

TEST_F(SgmWriteKernelBody, BlockWithACylindricalHole) {
  const int body = receive(blockWithHole());
  ASSERT_NE(body, 0);
  EXPECT_EQ(writeAndCheckFaces(body), 7);
}

TEST_F(SgmWriteKernelBody, RevolvedPart) {
  const int body = receive(revolvedPart());
  ASSERT_NE(body, 0);
  EXPECT_EQ(writeAndCheckFaces(body), 4);
}

}  // namespace sgmwritebodytest
