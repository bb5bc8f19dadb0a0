// Registration of the CAD-linked pieces of stored geometry: a piece whose
// kernel entity has no model tag record gets one in the CAD model of its
// part, and the part is entered for its transmit file; a piece with a record
// is only associated with it.
#include "sgm/sgmxmtregister.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "geom/eval/geosurface.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmcadupdate.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmpartattr.h"
#include "sgm/sgmxmt.h"
#include "solidtools/pstools/edsps.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"

namespace {

class SgmXmtRegisterTest : public dbtest::SessionTest {
 protected:
  void SetUp() override {
    EdsPsRegisterDbSessionHooks();
    SgmRegisterDbSessionHooks();
    SessionTest::SetUp();
    path_ = dbtest::scratchPath("register.db");
    dir_ = dbtest::scratchPath("register-parts");
    std::filesystem::create_directories(dir_);
    dbtest::createModelDb(path_);
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    ASSERT_EQ(open(path_), 0);
  }
  void TearDown() override {
    (void)DbCloseDatabase();
    SessionTest::TearDown();
    ASSERT_EQ(chdir(cwd_), 0);
  }
  // A face of a freshly received cylinder part whose transmit name is given.
  static int cylinderFace(const char* xmtName) {
    int n = 0;
    int* parts = nullptr;
    const std::string key = std::string(KRV_TEST_DATA_DIR) + "/sgm/cylinder.xmt_txt";
    if (PK_PART_receive(key.c_str(), &n, &parts) != 0 || n != 1) return 0;
    const int part = parts[0];
    PK_MEMORY_free(parts);
    SgmPsSetXmtName(part, xmtName);
    int* faces = nullptr;
    if (PK_BODY_ask_faces(part, &n, &faces) != 0 || n < 1) return 0;
    const int face = faces[0];
    PK_MEMORY_free(faces);
    return face;
  }
  // A stored CAD face blob over the kernel face with the given tag id.
  static int32_t storeFace(int face, int32_t tagId) {
    return geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY,
                               sgmtest::surfaceBlob(SGM_SURFACE_FORM_CAD_FACE, 1, 1, {face, tagId, 0}));
  }
  static std::vector<std::pair<int32_t, int32_t>> entitiesOf(int32_t tag) {
    std::vector<std::pair<int32_t, int32_t>> out;
    int32_t kind = 0, id = 0;
    for (int st = mDbGetFirstEntityOfModelTag(tag, &kind, &id); st == 0; st = mDbGetNextEntityOfModelTag(&kind, &id))
      out.emplace_back(kind, id);
    return out;
  }
  std::string path_, dir_;
  char cwd_[4096] = {};
};

TEST_F(SgmXmtRegisterTest, ModelsAreFoundByTheirPartName) {
  const int32_t other = geomtest::makeCadModel("wing", 0);
  const int32_t wing = geomtest::makeCadModel("wing /data/parts/wing.xmt_txt", SGM_CAD_PARASOLID);
  ASSERT_GT(other, 0);
  ASSERT_GT(wing, 0);
  int32_t model = 0, file = -1;
  ASSERT_EQ(EdsPsFindCadModelByName("wing", &model, &file), 0);
  EXPECT_EQ(model, wing);  // the model of another kind is passed over
  EXPECT_EQ(file, 0);
  model = -1;
  EXPECT_NE(EdsPsFindCadModelByName("win", &model, &file), 0);  // the full length counts
  EXPECT_EQ(model, -1);
}

TEST_F(SgmXmtRegisterTest, NewPiecesGetATagRecordAndTheirPartATransmitEntry) {
  const int32_t wing = geomtest::makeCadModel("wing", SGM_CAD_PARASOLID);
  ASSERT_GT(wing, 0);
  const int face = cylinderFace("wing");
  ASSERT_NE(face, 0);
  int32_t before = 0;
  (void)mDbGetMaxCadModelTagId(&before);

  const int32_t first = storeFace(face, 0);
  ASSERT_GT(first, 0);
  ASSERT_EQ(EdsPsRegisterWrittenBlobs(3, first), 0);
  int32_t tag = 0;
  ASSERT_EQ(mDbGetMaxCadModelTagId(&tag), 0);
  EXPECT_GT(tag, before);
  // The piece names its new record, which names the model, the kernel face
  // and the surface.
  const int32_t* stored = nullptr;
  ASSERT_EQ(SgmUGetSurfaceBlobById(first, &stored), 0);
  EXPECT_EQ(stored[stored[5]], tag);
  void* record = nullptr;
  ASSERT_EQ(mDbGetCadModelTagReadKeyId(tag, &record), 0);
  const int32_t* words = static_cast<const int32_t*>(record);
  EXPECT_EQ(words[DB_CAD_TAG_MODEL / 4], wing);
  EXPECT_EQ(words[DB_CAD_TAG_KERNEL_TAG / 4], face);
  EXPECT_EQ(entitiesOf(tag), (std::vector<std::pair<int32_t, int32_t>>{{3, first}}));
  ASSERT_EQ(EdsPsBlobTransmitCount(), 1);
  EXPECT_STREQ(EdsPsBlobTransmitPath(0), "wing_new__TKV_P_version_xmt__xmt0");

  // A second surface on the same tag is only associated with it.
  const int32_t second = storeFace(face, tag);
  ASSERT_GT(second, 0);
  ASSERT_EQ(EdsPsRegisterWrittenBlobs(3, second), 0);
  int32_t after = 0;
  ASSERT_EQ(mDbGetMaxCadModelTagId(&after), 0);
  EXPECT_EQ(after, tag);
  EXPECT_EQ(entitiesOf(tag), (std::vector<std::pair<int32_t, int32_t>>{{3, first}, {3, second}}));
  EXPECT_EQ(EdsPsBlobTransmitCount(), 1);
  // Registered again as modified, the association that exists already is
  // kept and nothing new is made.
  EXPECT_EQ(EdsPsRetagEntityGeometry(0, 3, second), 0);
  ASSERT_EQ(mDbGetMaxCadModelTagId(&after), 0);
  EXPECT_EQ(after, tag);

  // Geometry without CAD-linked pieces registers nothing.
  const int32_t plane =
      geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE));
  EXPECT_EQ(EdsPsTagEntityGeometry(0, 3, plane), 0);
  EXPECT_EQ(EdsPsBlobTransmitCount(), 1);
}

TEST_F(SgmXmtRegisterTest, APartWithoutACadModelIsRefused) {
  ASSERT_GT(geomtest::makeCadModel("wing", SGM_CAD_PARASOLID), 0);
  const int face = cylinderFace("elsewhere");
  ASSERT_NE(face, 0);
  const int32_t surface = storeFace(face, 0);
  EXPECT_EQ(EdsPsRegisterWrittenBlobs(3, surface), EDS_PS_STS_NO_CAD_MODEL);
  EXPECT_EQ(EdsPsBlobTransmitCount(), 0);
  // A missing entity gives the lookup's status.
  EXPECT_NE(EdsPsRegisterWrittenBlobs(3, surface + 100), 0);
}

}  // namespace
