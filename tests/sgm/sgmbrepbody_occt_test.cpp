// B-rep solids written from the faces of bodies held by the kernel: every
// face of a block with a cylindrical hole written as a hidden trimmed
// surface (found again on a second write), the solid stored as an ordinary
// body whose volume matches Open CASCADE's, and an open shell refused.
#include <gtest/gtest.h>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <gp_Ax2.hxx>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/util/dbgeom.h"
#include "geom/eval/geosurface.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmbrepbody.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmincongruent.h"
#include "sgm/sgmps.h"
#include "sgm/sgmverifybody.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmkernelbody.h"
#include "tests/sgm/sgmtestblobs.h"
#include "utilities/message/message.h"

namespace sgmbrepbodyocct {

constexpr float kTol = 0.005f;

class SgmBrepKernelBody : public sgmtest::KernelBodySession {
 protected:
  void SetUp() override {
    KernelBodySession::SetUp();
    shape_ = sgmtest::blockWithHole();
    const int body = receive(shape_);
    ASSERT_NE(body, 0);
    for (int face : faces(body)) blobs_.push_back(cadFaceBlob(face));
    ASSERT_EQ(blobs_.size(), 7u);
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
