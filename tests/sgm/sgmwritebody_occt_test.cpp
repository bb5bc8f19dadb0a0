// Bodies held by the kernel written face by face as trimmed surfaces: a
// block with a cylindrical hole and a revolved part, made with the modelling
// library's primitives and received by the kernel. Every stored surface
// must lie on its kernel face, and its stored area must match the kernel's
// area of the face.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/util/dbgeom.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
#include "geom/eval/geotrimcross.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmfacebody.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmps.h"
#include "sgm/sgmwrite.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmkernelbody.h"
#include "tests/sgm/sgmtestblobs.h"
#include "utilities/message/message.h"

namespace sgmwritebodytest {

constexpr float kTol = 0.005f;

float realAt(const int32_t* blob, int word) {
  float f;
  std::memcpy(&f, blob + word, 4);
  return f;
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

class SgmWriteKernelBody : public sgmtest::KernelBodySession {
 protected:
  // Writes every face of the body and checks each stored surface against
  // its kernel face: area within 1e-6 relative, sample points of the
  // trimmed region and of every edge curve within 1e-5 of the face (the
  // geometry tolerance is 0.005). Returns the number of faces written.
  int writeAndCheckFaces(int body) {
    int written = 0;
    for (int face : faces(body)) {
      std::vector<int32_t> blob = cadFaceBlob(face);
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
};

TEST_F(SgmWriteKernelBody, BlockWithACylindricalHole) {
  const int body = receive(sgmtest::blockWithHole());
  ASSERT_NE(body, 0);
  EXPECT_EQ(writeAndCheckFaces(body), 7);
}

TEST_F(SgmWriteKernelBody, RevolvedPart) {
  const int body = receive(revolvedPart());
  ASSERT_NE(body, 0);
  EXPECT_EQ(writeAndCheckFaces(body), 4);
}

}  // namespace sgmwritebodytest
