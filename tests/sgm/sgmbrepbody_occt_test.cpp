// B-rep solids written from the faces of bodies held by the kernel: every
// face of a block with a cylindrical hole written as a hidden trimmed
// surface (found again on a second write), the solid stored as an ordinary
// body whose volume matches Open CASCADE's, and an open shell refused.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <GProp_GProps.hxx>
#include <gp_Ax2.hxx>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/util/dbgeom.h"
#include "geom/eval/sgmsurface.h"
#include "pref/env/env_pref.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmbrepbody.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmpartattr.h"
#include "sgm/sgmincongruent.h"
#include "sgm/sgmps.h"
#include "sgm/sgmverifybody.h"
#include "sgm/sgmxmt.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"
#include "utilities/message/message.h"

namespace sgmbrepbodyocct {

constexpr float kTol = 0.005f;

int keepAnswer(int, int, const char*, const char*, int, const int*, int) { return 1; }

class SgmBrepKernelBody : public geomtest::GeomSession {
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
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-20, -15, 0), 40, 30, 20).Shape();
    const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(3, 2, -5), gp_Dir(0, 0, 1)), 6, 30).Shape();
    shape_ = BRepAlgoAPI_Cut(block, hole).Shape();
    const int body = receive(shape_);
    ASSERT_NE(body, 0);
    int n = 0;
    int* faces = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
    for (int i = 0; i < n; ++i) blobs_.push_back(faceBlob(faces[i]));
    PK_MEMORY_free(faces);
    ASSERT_EQ(blobs_.size(), 7u);
  }
  void TearDown() override {
    UiSetFormHook(previous_);
    // The parts registered by the writes go with the kernel's session.
    EdsPsBlobTransmitReset();
    SgmIncongruentGeomCleanup();
    if (SgmPsKernelStarted()) (void)SgmPsStopModeller();
    std::error_code ec;
    std::filesystem::remove(file_, ec);
    GeomSession::TearDown();
  }
  static std::vector<int32_t> faceBlob(int face) {
    double box[4];
    EXPECT_EQ(PK_FACE_find_uvbox(face, box), 0);
    std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_CAD_FACE, 1, 1, {face, 0, 0});
    blob[18] = sgmtest::word(static_cast<float>(box[0])), blob[19] = sgmtest::word(static_cast<float>(box[2]));
    blob[20] = sgmtest::word(static_cast<float>(box[1])), blob[21] = sgmtest::word(static_cast<float>(box[3]));
    return blob;
  }
  int receive(const TopoDS_Shape& shape) {
    file_ = std::filesystem::temp_directory_path() /
            ("sgmbrepbody_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".xmt_txt");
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
  std::vector<int> writeFaces() {
    std::vector<int> ids;
    for (auto blob : blobs_) {
      int found = -1, sense = -1, id = 0, status = -1;
      SgmDbCreateBodyFace(1, blob.data(), kTol, &found, &sense, &id, &status);
      EXPECT_EQ(status, 0);
      EXPECT_EQ(found, 0);
      ids.push_back(id);
    }
    return ids;
  }
  UiFormHook previous_ = nullptr;
  std::filesystem::path file_;
  TopoDS_Shape shape_;
  std::vector<std::vector<int32_t>> blobs_;
};

TEST_F(SgmBrepKernelBody, TrimmedFacesMakeAnOrdinaryBodyWithTheKernelsVolume) {
  std::vector<int> faces = writeFaces();
  int32_t surfaces = 0;
  ASSERT_EQ(mDbGetMaxSurfaceId(&surfaces), 0);
  // Each face written again is found, and nothing new is stored.
  for (size_t k = 0; k < blobs_.size(); ++k) {
    std::vector<int32_t> blob = blobs_[k];
    int found = -1, sense = -1, id = 0, status = -1;
    SgmDbCreateBodyFace(1, blob.data(), kTol, &found, &sense, &id, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(id, faces[k]);
  }
  int32_t after = 0;
  ASSERT_EQ(mDbGetMaxSurfaceId(&after), 0);
  EXPECT_EQ(after, surfaces);

  int label = 0, id = 0, form = 0, f[4] = {0, 0, 0, 1};
  double volume = -1;
  ASSERT_EQ(SgmDbWriteBrepSolid(52054, 7, kTol, faces.data(), &label, &f[0], &f[1], &f[2], &f[3], &id, &form, &volume),
            0);
  EXPECT_GT(id, 0);
  EXPECT_EQ(form, 2002);
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape_, props);
  EXPECT_NEAR(volume, props.Mass(), 1e-4 * props.Mass());
  const int32_t* blob = nullptr;
  ASSERT_EQ(DbGetSolidBlob(id, &blob), 0);
  EXPECT_EQ(blob[0], 2002);
  // The centre of the box of the vertices: the block's centre in x and y
  // (the hole's vertices lie inside it), half its height.
  float centre[3];
  std::memcpy(centre, blob + 28, sizeof centre);
  EXPECT_NEAR(centre[0], 0.0f, 1e-4);
  EXPECT_NEAR(centre[1], 0.0f, 1e-4);
  EXPECT_NEAR(centre[2], 10.0f, 1e-4);
}

TEST_F(SgmBrepKernelBody, OpenShellStoresNoSolid) {
  std::vector<int> faces = writeFaces();
  faces.pop_back();
  int label = 0, id = 0, form = 0, f[4] = {0, 0, 0, 1};
  EXPECT_EQ(SgmDbWriteBrepSolid(52054, 6, kTol, faces.data(), &label, &f[0], &f[1], &f[2], &f[3], &id, &form, nullptr),
            SGM_STS_VERIFY_INCONGRUENT);
  int32_t solids = 0;
  mDbGetMaxSolidId(&solids);
  EXPECT_EQ(solids, 0);
}

}  // namespace sgmbrepbodyocct
