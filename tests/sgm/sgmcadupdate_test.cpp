// The CAD geometry definitions update: model parts received from their
// stored transmit data, the model-tag table of tag values and kernel tags,
// CAD-linked blobs and tag records relinked, the Unigraphics path and the
// tag sweep.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/sgm/sgmtestkernel.h"
#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "db/merge/dbmerge.h"
#include "geom/eval/evrec/evrecord.h"
#include "geom/eval/evrec/evrecordeval.h"
#include "geom/eval/geocurve.h"
#include "geom/eval/geosurface.h"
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

TEST_F(SgmCadUpdate, MergeModeGivesThePartsTheMergedFactorAndToleratesUnlinkedBlobs) {
  const std::string merged = dbtest::scratchPath("merged.db");
  dbtest::createModelDb(merged);
  dbtest::setFileRealPref(merged, 307, 25.4f);
  const int first = receiveCylinder();
  ASSERT_GT(first, 0);
  const int32_t model = geomtest::makeCadModel("wing /models/wing.x_t", SGM_CAD_PARASOLID);
  RecordKey key;
  ASSERT_EQ(mDbFindCadModel(model, &key), 0);
  geomtest::setWord(key, DB_CAD_MODEL_CODE, -SGM_CAD_PARASOLID);  // taken over by the merge
  const std::vector<int> faces = facesOf(first);
  const int32_t surface = linkFace(model, faces[0]);
  storePart(first, model);
  // A face of an external model: its blob has no part in the update.
  const int32_t external = geomtest::makeCadModel("ext", SGM_CAD_PARASOLID);
  RecordKey externalKey;
  ASSERT_EQ(mDbFindCadModel(external, &externalKey), 0);
  geomtest::setWord(externalKey, SGM_CAD_MODEL_EXTERNAL, 1);
  (void)linkFace(external, faces[1]);

  // Without the merge the unlinked blob fails the update.
  EdsPsPartTagReset();
  EXPECT_EQ(SgmDbCadUpdateGeometryDefs(SGM_CAD_PARASOLID), -1);
  SgmCadTagTableFree();

  EdsPsPartTagReset();
  ASSERT_EQ(DbOpenDatabaseMerge(merged.c_str()), 0);
  ASSERT_EQ(SgmDbCadUpdateGeometryDefs(-SGM_CAD_PARASOLID), 0);
  ASSERT_EQ(DbCloseDatabaseMerge(), 0);
  EXPECT_EQ(geomtest::recordWord(key, DB_CAD_MODEL_CODE), SGM_CAD_PARASOLID);
  const int tag = surfaceTag(surface);
  int body = 0;
  ASSERT_EQ(PK_FACE_ask_body(tag, &body), 0);
  EXPECT_NE(body, first);
  sgmCadLinkCaches().conv = {};
  double factor = 0;
  ASSERT_EQ(SgmPsGetConvFactor(tag, &factor), 0);
  EXPECT_EQ(factor, double(25.4f));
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
  EXPECT_EQ(SgmDbCadUpdateGeometryDefs(-SGM_CAD_PARASOLID), 0);  // merge mode, nothing to update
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

namespace {

// A blob of form 118 (curve) or 1029 (surface) whose data words 0 to 3 are
// zero and whose packed reals start at data word 4; ranges [0, 1].
std::vector<int32_t> evaluatorRecordBlob(int32_t form, const std::vector<double>& packed) {
  const bool curve = form == SGM_CURVE_FORM_RECORD;
  const int32_t h = curve ? SGM_CURVE_HEADER_LENGTH : SGM_SURFACE_HEADER_LENGTH;
  std::vector<int32_t> b(static_cast<std::size_t>(h - 1), 0);
  b[0] = form;
  b[5] = h;
  const float one = 1.0f, minusOne = -1.0f;
  auto put = [&](int i, float v) { std::memcpy(&b[static_cast<std::size_t>(i)], &v, 4); };
  if (curve) {
    put(19, one), put(20, minusOne);
  } else {
    put(6, one), put(11, one), put(16, one), put(19, one), put(21, one), put(26, minusOne);
  }
  b.insert(b.end(), {0, 0, 0, 0});
  const std::size_t at = b.size();
  b.resize(at + 2 * packed.size());
  if (!packed.empty()) std::memcpy(&b[at], packed.data(), packed.size() * sizeof(double));
  b[1] = static_cast<int32_t>(b.size());
  return b;
}

std::vector<double> packedCurve(int type, const std::vector<double>& data) {
  std::vector<double> p = {0, static_cast<double>(type), 0, 0, 1, 0};
  p.insert(p.end(), data.begin(), data.end());
  p[2] = static_cast<double>(p.size());
  return p;
}

}  // namespace

// The walk's mode 0 builds the evaluator record of a form-118 curve and a
// form-1029 surface from their packed reals and names it in data word 3:
// the blob then evaluates as the record built straight from the same array.
TEST(SgmUnigraphicsWalk, EvaluatorRecordsAreBuiltFromThePackedArraysOfTheirBlobs) {
  const int saved = SgmUnigraphicsState();
  SgmSetUnigraphicsState(3);
  const std::vector<double> circle = packedCurve(5, {0, 6, 0, 1, 2, 0, 1, 0, 0, 0, 1, 0});
  std::vector<int32_t> blob = evaluatorRecordBlob(SGM_CURVE_FORM_RECORD, circle);
  const int32_t h = blob[5];
  ASSERT_EQ(SgmUnigraphicsBlobWalk(blob.data(), 0), 0);
  ASSERT_GT(blob[h + 2], 0);
  ASSERT_NE(*EvRecordCurveSlot(blob[h + 2]), nullptr);

  EvCurveRecord* direct = nullptr;
  int st = -1;
  c_crv_make(circle.data(), &st, &direct);
  ASSERT_EQ(st, 0);
  std::vector<int32_t> reference = blob;
  reference[h + 2] = EvRecordEnterCurve(direct);
  for (double t : {0.0, 0.3, 0.75, 1.0}) {
    double a[12], r[12];
    int sa = -1, sr = -1;
    CrvevlDbl(blob.data(), t, 2, a, &sa);
    CrvevlDbl(reference.data(), t, 2, r, &sr);
    ASSERT_EQ(sa, 0);
    ASSERT_EQ(sr, 0);
    for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(a[i], r[i]) << "t " << t << " word " << i;
  }
  // The unit circle about (1, 2, 0): every point lies on it.
  double p[12];
  CrvevlDbl(blob.data(), 0.4, 0, p, &st);
  ASSERT_EQ(st, 0);
  EXPECT_NEAR(std::hypot(p[0] - 1.0, p[1] - 2.0), 1.0, 1e-9);

  // A plane record (type 22) of a form-1029 surface: the blob evaluates as
  // the record built straight from the same array.
  std::vector<double> plane = {2, 22, 0, -1, 1, -2, 2, 3, 4, 0.5, 1.5, 0, 1, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  plane[2] = static_cast<double>(plane.size());
  std::vector<int32_t> surface = evaluatorRecordBlob(SGM_SURFACE_FORM_RECORD, plane);
  const int32_t hs = surface[5];
  ASSERT_EQ(SgmUnigraphicsBlobWalk(surface.data(), 0), 0);
  ASSERT_GT(surface[hs + 2], 0);
  ASSERT_NE(*EvRecordSurfaceSlot(surface[hs + 2]), nullptr);
  EvSurfaceRecord* directSurface = nullptr;
  SgmBuildEvaluatorRecord(plane.data(), &st, &directSurface);
  ASSERT_EQ(st, 0);
  ASSERT_NE(directSurface, nullptr);
  std::vector<int32_t> referenceSurface = surface;
  referenceSurface[hs + 2] = EvRecordEnterSurface(directSurface);
  for (double u : {0.0, 0.5, 1.0})
    for (double v : {0.25, 1.0}) {
      double a[21], r[21];
      int sa = -1, sr = -1;
      SrfevlDbl(surface.data(), u, v, 1, a, &sa);
      SrfevlDbl(referenceSurface.data(), u, v, 1, r, &sr);
      ASSERT_EQ(sa, sr);
      for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(a[i], r[i]) << u << " " << v << " word " << i;
    }
  // The records live until the process ends; the test releases its own.
  for (int32_t handle : {blob[h + 2], reference[h + 2]}) {
    EvCurveRecord* record = *EvRecordCurveSlot(handle);
    EvRecordWithdrawCurve(handle);
    evcrvf(record);
  }
  for (int32_t handle : {surface[hs + 2], referenceSurface[hs + 2]}) {
    EvSurfaceRecord* record = *EvRecordSurfaceSlot(handle);
    EvRecordWithdrawSurface(handle);
    evsrff(record);
  }
  SgmDbCadResetState();
  SgmSetUnigraphicsState(saved);
}

// A blob without its packed array, one whose length word runs past the blob,
// and one of an unknown type leave data word 3 alone and fail the walk;
// outside state 3 the walk does nothing.
TEST(SgmUnigraphicsWalk, BlobsWithoutAUsableArrayFail) {
  const int saved = SgmUnigraphicsState();
  SgmSetUnigraphicsState(3);
  std::vector<int32_t> none = evaluatorRecordBlob(SGM_CURVE_FORM_RECORD, {});
  std::vector<double> longer = packedCurve(3, {1, 2, 3, 0, 0, 1});
  longer[2] = 40;
  std::vector<int32_t> past = evaluatorRecordBlob(SGM_CURVE_FORM_RECORD, longer);
  std::vector<int32_t> unknown = evaluatorRecordBlob(SGM_CURVE_FORM_RECORD, packedCurve(77, {1, 2, 3}));
  for (std::vector<int32_t>* b : {&none, &past, &unknown}) {
    EXPECT_NE(SgmUnigraphicsBlobWalk(b->data(), 0), 0);
    EXPECT_EQ((*b)[(*b)[5] + 2], 0);
  }
  SgmSetUnigraphicsState(2);
  std::vector<int32_t> fine = evaluatorRecordBlob(SGM_CURVE_FORM_RECORD, packedCurve(3, {1, 2, 3, 0, 0, 1}));
  EXPECT_EQ(SgmUnigraphicsBlobWalk(fine.data(), 0), 0);
  EXPECT_EQ(fine[fine[5] + 2], 0);
  SgmSetUnigraphicsState(saved);
}
