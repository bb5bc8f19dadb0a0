// The CAD geometry definitions update: model parts received from their
// stored transmit data, the model-tag table of tag values and kernel tags,
// CAD-linked blobs and tag records relinked, the Unigraphics path and the
// tag sweep.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/sgm/sgmtestkernel.h"
#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcad.h"
#include "sgm/sgmcadlink.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmcadupdate.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmpartattr.h"
#include "sgm/sgmparttag.h"
#include "sgm/sgmps.h"
#include "sgm/sgmxmt.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

using sgmtest::receiveCylinder;

// A line (form 1) of 30 words.
int32_t storeLine() {
  std::vector<int32_t> blob(30, 0);
  blob[0] = 1;
  blob[1] = 30;
  blob[5] = 28;
  return geomtest::storeBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, blob);
}

std::vector<int> facesOf(int body) {
  int n = 0;
  int* f = nullptr;
  EXPECT_EQ(PK_BODY_ask_faces(body, &n, &f), 0);
  std::vector<int> out(f, f + n);
  PK_MEMORY_free(f);
  return out;
}

TEST(SgmCadUpdateNames, KeysAndSplitModelNames) {
  char key[64];
  SgmDbCadModelPartKey("wing", 7, key, sizeof key);
  EXPECT_STREQ(key, ".\\wing-ps0007");
  SgmDbCadModelPartKey("wing", 12345, key, sizeof key);
  EXPECT_STREQ(key, ".\\wing-ps12345");
  char leading[64], rest[64];
  ASSERT_EQ(SgmSplitModelName("wing tip /models/wing.x_t v2", leading, rest), 0);
  EXPECT_STREQ(rest, "/models/wing.x_t v2");
  EXPECT_EQ(std::string(leading).substr(0, 8), "wing tip");
  ASSERT_EQ(SgmSplitModelName("wing   ", leading, rest), 0);
  EXPECT_STREQ(leading, "wing");
  EXPECT_STREQ(rest, "");
}

class SgmCadUpdate : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    SgmRegisterDbSessionHooks();
    GeomSession::SetUp();
    if (!SgmPsKernelStarted()) {
      ASSERT_EQ(SgmPsStartModeller(), 0);
    }
    dir_ = dbtest::scratchPath("parts");
    std::filesystem::create_directories(dir_);
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    SgmCadTagTableFree();
  }
  void TearDown() override {
    SgmCadTagTableFree();
    GeomSession::TearDown();
    if (SgmPsKernelStarted()) (void)SgmPsStopModeller();
    ASSERT_EQ(chdir(cwd_), 0);
  }
  // A form-1010 surface tied to the face through a tag record that the face
  // carries as its tag value; the surface id.
  int32_t linkFace(int32_t model, int face) {
    std::vector<int32_t> blob(31, 0);
    blob[0] = 1010;
    blob[1] = 31;
    blob[5] = 28;
    const int32_t id = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, blob);
    const char* handles[1] = {"h"};
    const int kinds[1] = {0};
    EXPECT_EQ(SgmDbCCadModelTagEntry(model, 3, 1, 1, 0, handles, &face, kinds, &id, nullptr, nullptr), 0);
    const int tag = SgmDbLastCreatedModelTag();
    EXPECT_EQ(SgmPsAddEntityTagAttr(face, tag), 0);
    int32_t* stored = nullptr;
    RecordKey key;
    EXPECT_EQ(mDbFindSurface(id, &key), 0);
    EXPECT_EQ(dbAddressForWrite(geomtest::blockKey(key, DB_SURFACE_GEOM_KEY), &stored), 0);
    stored[27] = face;
    stored[28] = tag;
    return id;
  }
  static int surfaceTag(int32_t id) {
    const int32_t* blob = nullptr;
    int tag = 0;
    if (SgmUGetSurfaceBlobById(id, &blob) != 0 || SgmBlobGetCadTag(blob, &tag) != 0) return 0;
    return tag;
  }
  // Stores the part in the model as the commit does.
  static void storePart(int part, int32_t model) {
    ASSERT_EQ(EdsPsCreateTagForBlob(part, model), 0);
    ASSERT_EQ(EdsPsWriteBlobTransmitFiles(), 0);
  }
  std::string dir_;
  char cwd_[4096] = {};
};

TEST_F(SgmCadUpdate, TagTableHoldsEveryValueAndEntitiesWithout) {
  const int body = receiveCylinder();
  ASSERT_GT(body, 0);
  const std::vector<int> faces = facesOf(body);
  ASSERT_EQ(faces.size(), 3u);
  for (int v : {30, 10, 20}) ASSERT_EQ(SgmPsAddEntityTagAttr(faces[0], v), 0);
  ASSERT_EQ(SgmPsAddEntityTagAttr(faces[1], 15), 0);
  // An old tag value on a surface goes to its first face.
  int old = 0, oldType = SK_FIELD_INT, attrib = 0, surf = 0;
  ASSERT_EQ(PK_ATTDEF_find(SGM_ATT_OLD_TAG, &old), 0);
  if (!old) {
    ASSERT_EQ(PK_ATTDEF_create(SGM_ATT_OLD_TAG, 1, &oldType, &old), 0);
  }
  ASSERT_EQ(PK_FACE_ask_surf(faces[2], &surf), 0);
  ASSERT_EQ(PK_ATTRIB_create_empty(surf, old, &attrib), 0);
  const int value = 40;
  ASSERT_EQ(PK_ATTRIB_set_ints(attrib, 0, 1, &value), 0);

  ASSERT_EQ(SgmDbCadBuildTagTable(body, 0), 0);
  ASSERT_EQ(sgmCadTagTable().size(), 1u);
  const SgmCadTagTableRow& row = sgmCadTagTable()[0];
  EXPECT_EQ(row.part, body);
  int kernelTag = 0;
  for (int v : {10, 20, 30}) {
    ASSERT_EQ(SgmCadTagTableLookup(body, nullptr, v, &kernelTag), 0);
    EXPECT_EQ(kernelTag, faces[0]);  // three entries, one kernel tag
  }
  ASSERT_EQ(SgmCadTagTableLookup(body, nullptr, 15, &kernelTag), 0);
  EXPECT_EQ(kernelTag, faces[1]);
  ASSERT_EQ(SgmCadTagTableLookup(body, nullptr, 40, &kernelTag), 0);
  EXPECT_EQ(kernelTag, faces[2]);  // migrated from the surface to its face
  ASSERT_EQ(SgmCadTagTableLookup(body, nullptr, 99, &kernelTag), 0);
  EXPECT_EQ(kernelTag, -1);
  EXPECT_EQ(SgmCadTagTableLookup(body + 1000, nullptr, 10, &kernelTag), -1);
  // Body, 3 faces and surfaces, 3 edges and curves, 2 vertices and points:
  // 17 entities; the first face counts three times.
  EXPECT_EQ(row.entries.size(), 19u);
  for (std::size_t i = 1; i < row.entries.size(); ++i) EXPECT_LE(row.entries[i - 1].first, row.entries[i].first);
  EXPECT_EQ(row.entries.back().first, SGM_CAD_NO_TAG_VALUE);
  // Sorted by kernel tag, the reverse lookup answers.
  ASSERT_EQ(SgmDbCadBuildTagTable(body, 1), 0);
  ASSERT_EQ(sgmCadTagTable().size(), 2u);
  sgmCadTagTable().erase(sgmCadTagTable().begin());
  int tagValue = 0;
  ASSERT_EQ(SgmCadTagTableLookupByTag(body, faces[1], &tagValue), 0);
  EXPECT_EQ(tagValue, 15);
}

TEST_F(SgmCadUpdate, TheUpdateReceivesThePartAndRelinksBlobsAndTags) {
  const int first = receiveCylinder();
  ASSERT_GT(first, 0);
  const int32_t model = geomtest::makeCadModel("wing /models/wing.x_t", SGM_CAD_PARASOLID);
  RecordKey key;
  ASSERT_EQ(mDbFindCadModel(model, &key), 0);
  geomtest::setWord(key, SGM_CAD_MODEL_VERSION, 7);
  geomtest::setWord(key, DB_CAD_MODEL_CODE, -SGM_CAD_PARASOLID);  // awaiting its update
  std::vector<int32_t> surfaces;
  std::vector<double> areas;
  for (int face : facesOf(first)) {
    surfaces.push_back(linkFace(model, face));
    double area = 0;
    ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &face, 1e-6, &area, nullptr, nullptr, nullptr, nullptr), 0);
    areas.push_back(area);
  }
  const int32_t plain = storeLine();
  storePart(first, model);

  EdsPsPartTagReset();
  ASSERT_EQ(SgmDbCadUpdateGeometryDefs(SGM_CAD_PARASOLID), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/wing-ps0007.xmt_txt"));
  EXPECT_EQ(geomtest::recordWord(key, DB_CAD_MODEL_CODE), SGM_CAD_PARASOLID);
  // A second copy of the part was received: the blobs now name its faces.
  for (std::size_t i = 0; i < surfaces.size(); ++i) {
    const int tag = surfaceTag(surfaces[i]);
    int body = 0;
    ASSERT_EQ(PK_FACE_ask_body(tag, &body), 0);
    EXPECT_NE(body, first);
    double area = 0;
    ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &tag, 1e-6, &area, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_NEAR(area, areas[i], 1e-9 * areas[i]);
    int recordTag = 0;
    ASSERT_EQ(SgmDbGetEntityCadTag(3, surfaces[i], &recordTag), 0);
    EXPECT_EQ(recordTag, tag);
  }
  const int32_t* blob = nullptr;
  ASSERT_EQ(SgmUGetCurveBlobById(plain, &blob), 0);
  EXPECT_EQ(blob[0], 1);  // untouched
  // The received part is loaded, named after the model, and its table gone.
  int32_t loaded = 0;
  ASSERT_EQ(EdsPsPartTagCommit(), 0);
  ASSERT_EQ(EdsPsPartTagFirst(&loaded), 1);
  char name[512];
  ASSERT_EQ(SgmDbGetCadPartName(loaded, name), 0);
  EXPECT_STREQ(name, "wing");
  EXPECT_TRUE(sgmCadTagTable().empty());
}

TEST_F(SgmCadUpdate, BlobUpdateEdgeCases) {
  const int part = receiveCylinder();
  const int32_t model = geomtest::makeCadModel("wing", SGM_CAD_PARASOLID);
  const int32_t other = geomtest::makeCadModel("flap", SGM_CAD_PARASOLID);
  const std::vector<int> faces = facesOf(part);
  const int32_t known = linkFace(model, faces[0]);
  const int32_t stranger = linkFace(other, faces[1]);
  ASSERT_EQ(SgmDbCadBuildTagTable(part, 0), 0);
  const SgmCadPartList parts{{model, part}};
  // A model not in the pair list: -1 and the stored blob unchanged.
  const int32_t* blob = nullptr;
  ASSERT_EQ(SgmUGetSurfaceBlobById(stranger, &blob), 0);
  const std::vector<int32_t> before(blob, blob + blob[1]);
  EXPECT_EQ(EdsPsBlobUpdate(3, stranger, blob, parts), -1);
  ASSERT_EQ(SgmUGetSurfaceBlobById(stranger, &blob), 0);
  EXPECT_EQ(std::vector<int32_t>(blob, blob + blob[1]), before);
  // A tag value no entity of the part carries: kernel tag -1 in both.
  int tag = 0;
  ASSERT_EQ(SgmDbGetEntityCadTag(3, known, &tag), 0);
  int32_t tagId = 0;
  ASSERT_EQ(mDbGetFirstModelTagOfEntity(3, known, &tagId), 0);
  int n = 0;
  int attdef = 0;
  ASSERT_EQ(PK_ATTDEF_find(SGM_ATT_TAG, &attdef), 0);
  ASSERT_EQ(PK_ENTITY_delete_attribs(faces[0], attdef, &n), 0);
  SgmCadTagTableFree();
  ASSERT_EQ(SgmDbCadBuildTagTable(part, 0), 0);
  ASSERT_EQ(SgmUGetSurfaceBlobById(known, &blob), 0);
  ASSERT_EQ(EdsPsBlobUpdate(3, known, blob, parts), 0);
  EXPECT_EQ(surfaceTag(known), -1);
  ASSERT_EQ(SgmDbGetEntityCadTag(3, known, &tag), 0);
  EXPECT_EQ(tag, -1);
  // A curve without CAD-linked blobs is written back unchanged.
  const int32_t plain = geomtest::makeCurve(0, 1, {5, 6});
  ASSERT_EQ(SgmUGetCurveBlobById(plain, &blob), 0);
  std::vector<int32_t> copy(blob, blob + 30);
  copy[1] = 30;
  EXPECT_EQ(EdsPsBlobUpdate(2, plain, copy.data(), parts), 0);
  ASSERT_EQ(SgmUGetCurveBlobById(plain, &blob), 0);
  EXPECT_EQ(blob[28], 5);
  EXPECT_EQ(blob[29], 6);
}

TEST_F(SgmCadUpdate, ExternalAndMissingModels) {
  // No CAD model: both updates change nothing.
  const int32_t plain = storeLine();
  EXPECT_EQ(SgmDbCadUpdateGeometryDefs(SGM_CAD_UNIGRAPHICS), 0);
  EXPECT_EQ(SgmDbCadUpdateGeometryDefs(SGM_CAD_PARASOLID), 0);
  EXPECT_EQ(SgmDbCadUpdateGeometryDefs(22085), 0);
  EXPECT_EQ(SgmDbCadUpdateGeometryDefs(-SGM_CAD_PARASOLID), 38000003);  // no merge mode
  // An external model is not loaded, even without transmit data.
  const int32_t external = geomtest::makeCadModel("ext", SGM_CAD_PARASOLID);
  RecordKey key;
  ASSERT_EQ(mDbFindCadModel(external, &key), 0);
  geomtest::setWord(key, SGM_CAD_MODEL_EXTERNAL, 1);
  EXPECT_EQ(SgmDbCadUpdateGeometryDefs(SGM_CAD_PARASOLID), 0);
  // A model whose data cannot be received fails the update.
  geomtest::setWord(key, SGM_CAD_MODEL_EXTERNAL, 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(SgmDbCadUpdateGeometryDefs(SGM_CAD_PARASOLID), SK_ERR_FILE_CORRUPT);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Fatal Error: Unable to load Parasolid kernel."),
            std::string::npos);
  // A Unigraphics model needs an interface this system does not have.
  (void)geomtest::makeCadModel("ugpart", SGM_CAD_UNIGRAPHICS);
  testing::internal::CaptureStdout();
  EXPECT_EQ(SgmDbCadUpdateGeometryDefs(SGM_CAD_UNIGRAPHICS), SGM_CAD_NO_INTERFACE_VERSION);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Cannot access database with UG parts"), std::string::npos);
  EXPECT_EQ(SgmUnigraphicsState(), 1);
  const int32_t* blob = nullptr;
  EXPECT_EQ(SgmUGetCurveBlobById(plain, &blob), 0);
}

TEST_F(SgmCadUpdate, SweepDeletesUnusedTagsOfInternalModels) {
  const int32_t ug = geomtest::makeCadModel("ugpart", SGM_CAD_UNIGRAPHICS);
  const int32_t ext = geomtest::makeCadModel("ext", SGM_CAD_UNIGRAPHICS);
  RecordKey key;
  ASSERT_EQ(mDbFindCadModel(ext, &key), 0);
  geomtest::setWord(key, SGM_CAD_MODEL_EXTERNAL, 1);
  const int32_t used = geomtest::makeTag(ug, 1), unused = geomtest::makeTag(ug, 2);
  const int32_t named = geomtest::makeTag(ug, 3), kept = geomtest::makeTag(ext, 4);
  // A surface whose CAD-linked blob names a tag without entities.
  std::vector<int32_t> blob(31, 0);
  blob[0] = 1010;
  blob[1] = 31;
  blob[5] = 28;
  blob[28] = named;
  const int32_t s = geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, blob);
  ASSERT_EQ(mDbAddEntityModelTag(2, geomtest::makeCurve(0, 1), used), 0);
  ASSERT_GT(s, 0);
  ASSERT_EQ(SgmDbCadSweepGeometryDefs(SGM_CAD_UNIGRAPHICS), 0);
  EXPECT_EQ(mDbFindCadModelTag(used, &key), 0);
  EXPECT_EQ(mDbFindCadModelTag(unused, &key), DB_STS_REL_NO_RECORD);
  EXPECT_EQ(mDbFindCadModelTag(named, &key), 0);
  EXPECT_EQ(mDbFindCadModelTag(kept, &key), 0);
  // Marks are undone by the sweep.
  EXPECT_EQ(geomtest::recordWord(key, 0), kept);
  ASSERT_EQ(mDbFindCadModelTag(named, &key), 0);
  EXPECT_EQ(geomtest::recordWord(key, 0), named);
  EXPECT_EQ(SgmDbCadSweepGeometryDefs(4), 0);
}

}  // namespace
