// A database holding a CAD model whose part the solid-modelling kernel
// received: the commit stores the part in the model, the close stops the
// kernel, and the next open receives the part again and relinks every
// CAD-linked blob and tag record to the fresh kernel tags; an undo after a
// change brings the kernel's parts back to the last commit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmcadupdate.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmpartattr.h"
#include "sgm/sgmparttag.h"
#include "sgm/sgmps.h"
#include "sgm/sgmwrite.h"
#include "sgm/sgmxmt.h"
#include "solidtools/pstools/edsps.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/e2e/e2e_util.h"

#ifdef KDBINIT_EXE
namespace {

constexpr double kPi = 3.141592653589793238462643;

// Closed forms of the cylinder of radius 5 and height 10: the side and the
// two caps by area, the two circles and the seam by length.
double faceArea(bool side) { return side ? 2.0 * kPi * 5.0 * 10.0 : kPi * 25.0; }

class E2ECadSession : public dbtest::SessionTest {
 protected:
  void SetUp() override {
    // The session's listeners as the program's start-up registers them.
    EdsPsRegisterDbSessionHooks();
    SgmRegisterDbSessionHooks();
    SessionTest::SetUp();
    dir_ = e2eTmp() + "/e2e_cad_session";
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // The open's temporary transmit files go to the current directory.
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    db_ = e2eNewDatabase("e2e_cad_session/cad.db");
    ASSERT_FALSE(db_.empty());
  }
  void TearDown() override {
    SessionTest::TearDown();
    ASSERT_EQ(chdir(cwd_), 0);
  }
  static int receiveCylinder() {
    int n = 0;
    int* parts = nullptr;
    const std::string key = std::string(KRV_TEST_DATA_DIR) + "/sgm/cylinder.xmt_txt";
    if (PK_PART_receive(key.c_str(), &n, &parts) != 0 || n != 1) return 0;
    const int body = parts[0];
    PK_MEMORY_free(parts);
    return body;
  }
  static double measure(int entity, bool* isFace) {
    int cls = 0;
    if (PK_ENTITY_ask_class(entity, &cls) != 0) return -1.0;
    *isFace = cls == SK_CLASS_FACE;
    if (*isFace) {
      double area = 0;
      if (PK_TOPOL_eval_mass_props(1, &entity, 1e-6, &area, nullptr, nullptr, nullptr, nullptr) != 0) return -1.0;
      return area;
    }
    double length = 0;
    int ifail = 0;
    OUTLEN(&entity, &length, &ifail);
    return ifail ? -1.0 : length;
  }
  static int blobTag(int kind, int32_t id) {
    const int32_t* blob = nullptr;
    const int st = kind == 2 ? SgmUGetCurveBlobById(id, &blob) : SgmUGetSurfaceBlobById(id, &blob);
    int tag = 0;
    if (st != 0 || SgmBlobGetCadTag(blob, &tag) != 0) return 0;
    return tag;
  }
  static int recordTag(int kind, int32_t id) {
    int tag = 0;
    return SgmDbGetEntityCadTag(kind, id, &tag) == 0 ? tag : 0;
  }

  // Builds the CAD model of a received cylinder: one surface record (form
  // 1010) a face and one curve record (form 112) an edge, each with its tag
  // record, whose id the kernel entity carries as its tag value.
  void buildModel() {
    // Another part first, so that this session's tags differ from the next.
    ASSERT_GT(receiveCylinder(), 0);
    body_ = receiveCylinder();
    ASSERT_GT(body_, 0);
    ASSERT_EQ(EdsPsPartTagAddLoaded(body_), 0);
    model_ = geomtest::makeCadModel("wing /models/wing.x_t", SGM_CAD_PARASOLID);
    ASSERT_GT(model_, 0);
    RecordKey key;
    ASSERT_EQ(mDbFindCadModel(model_, &key), 0);
    geomtest::setWord(key, SGM_CAD_MODEL_VERSION, 7);
    int n = 0;
    int* faces = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(body_, &n, &faces), 0);
    std::vector<int> kernel(faces, faces + n);
    PK_MEMORY_free(faces);
    int list = 0, ifail = 0;
    const int edgeClass = SK_CLASS_EDGE;
    IDCOEN(&body_, &edgeClass, &list, &ifail);
    double count = 0;
    OUTLEN(&list, &count, &ifail);
    std::vector<int> edges(static_cast<std::size_t>(count));
    const int one = 1, m = static_cast<int>(edges.size());
    GTTGLI(&list, &one, &m, edges.data(), &ifail);
    DELIST(&list, &ifail);
    kernel.insert(kernel.end(), edges.begin(), edges.end());
    ASSERT_EQ(kernel.size(), 6u);  // three faces, two circles and the seam
    for (int k : kernel) {
      bool isFace = false;
      const double size = measure(k, &isFace);
      std::vector<int32_t> blob(isFace ? 31 : 30, 0);
      blob[1] = static_cast<int32_t>(blob.size());
      blob[5] = isFace ? 28 : 22;
      blob[0] = isFace ? 1010 : 112;
      const int32_t id = isFace ? geomtest::storeBlob(DB_REL_SURFACE, DB_SURFACE_GEOM_KEY, blob)
                                : geomtest::storeBlob(DB_REL_CURVE, DB_CURVE_GEOM_KEY, blob);
      ASSERT_GT(id, 0);
      const char* handles[1] = {"h"};
      const int kinds[1] = {0};
      const int kind = isFace ? 3 : 2;
      ASSERT_EQ(SgmDbCCadModelTagEntry(model_, kind, 1, 1, 0, handles, &k, kinds, &id, nullptr, nullptr), 0);
      const int tag = SgmDbLastCreatedModelTag();
      ASSERT_EQ(SgmPsAddEntityTagAttr(k, tag), 0);
      // The blob names its kernel entity and its tag record.
      int32_t* stored = nullptr;
      ASSERT_EQ(dbAddressForWrite(
                    geomtest::blockKey(recordKey(kind, id), isFace ? DB_SURFACE_GEOM_KEY : DB_CURVE_GEOM_KEY), &stored),
                0);
      stored[stored[5] - 1] = k;
      stored[stored[5]] = tag;
      entities_.push_back(Entity{kind, id, k, isFace, size});
    }
    ASSERT_EQ(EdsPsCreateTagForBlob(body_, model_), 0);
  }
  static RecordKey recordKey(int kind, int32_t id) {
    RecordKey key{0, 0};
    if (kind == 2)
      EXPECT_EQ(mDbFindCurve(id, &key), 0);
    else
      EXPECT_EQ(mDbFindSurface(id, &key), 0);
    return key;
  }
  // Every blob and tag record names a live kernel entity of the same size
  // as before (the closed form of the cylinder), and none names its old tag.
  void expectRelinked() {
    int sides = 0;
    for (const Entity& e : entities_) {
      const int tag = blobTag(e.kind, e.id);
      EXPECT_GT(tag, 0);
      EXPECT_NE(tag, e.oldTag);
      EXPECT_EQ(recordTag(e.kind, e.id), tag);
      bool isFace = !e.isFace;
      const double size = measure(tag, &isFace);
      EXPECT_EQ(isFace, e.isFace);
      EXPECT_NEAR(size, e.size, 1e-9 * std::max(1.0, e.size));
      if (e.isFace) {
        const bool side = std::fabs(size - faceArea(true)) < 1e-6;
        sides += side;
        if (!side) {
          EXPECT_NEAR(size, faceArea(false), 1e-6);
        }
      } else if (std::fabs(size - 10.0) > 1e-9) {
        EXPECT_NEAR(size, 2.0 * kPi * 5.0, 1e-9);
      }
    }
    EXPECT_EQ(sides, 1);
  }
  struct Entity {
    int kind;
    int32_t id;
    int oldTag;
    bool isFace;
    double size;
  };
  std::string dir_, db_;
  char cwd_[4096] = {};
  int body_ = 0;
  int32_t model_ = 0;
  std::vector<Entity> entities_;
};

TEST_F(E2ECadSession, CommitCloseAndReopenRelinkEveryBlobToFreshKernelTags) {
  ASSERT_EQ(open(db_), 0);
  buildModel();
  ASSERT_EQ(DbCommit(), 0);
  int32_t stored = 0;
  ASSERT_EQ(SgmDbXmtDataSize(model_, &stored), 0);
  EXPECT_GT(stored, 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/wing_new__TKV_P_version_xmt__xmt0.xmt_txt"));
  ASSERT_EQ(DbCloseDatabase(), 0);
  EXPECT_EQ(SkSessionStarted(), 0);

  ASSERT_EQ(open(db_), 0);
  EXPECT_EQ(SkSessionStarted(), 1);
  expectRelinked();
  // The temporary transmit file is gone; the part is committed and named.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/.\\wing-ps0007.xmt_txt"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/wing-ps0007.xmt_txt"));
  int32_t part = 0;
  ASSERT_EQ(EdsPsPartTagFirst(&part), 1);
  char name[512];
  ASSERT_EQ(SgmDbGetCadPartName(part, name), 0);
  EXPECT_STREQ(name, "wing");
  ASSERT_EQ(DbCloseDatabase(), 0);

  // A third session relinks again from the same stored part.
  ASSERT_EQ(open(db_), 0);
  for (Entity& e : entities_) e.oldTag = -1;
  expectRelinked();
  ASSERT_EQ(DbCloseDatabase(), 0);
}

TEST_F(E2ECadSession, UndoAfterAChangeBringsTheKernelBackToTheLastCommit) {
  ASSERT_EQ(open(db_), 0);
  buildModel();
  ASSERT_EQ(DbCommit(), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);
  ASSERT_EQ(open(db_), 0);
  std::vector<int> relinked;
  for (const Entity& e : entities_) relinked.push_back(blobTag(e.kind, e.id));

  // A change: another part received and a curve added, then undone.
  const int extra = receiveCylinder();
  ASSERT_GT(extra, 0);
  ASSERT_EQ(EdsPsPartTagAddLoaded(extra), 0);
  const int32_t curve = geomtest::makeCurve(0, 1);
  ASSERT_GT(curve, 0);
  ASSERT_EQ(dbUndo(), 0);
  int cls = 0;
  EXPECT_NE(PK_ENTITY_ask_class(extra, &cls), 0);
  const int32_t* blob = nullptr;
  EXPECT_NE(SgmUGetCurveBlobById(curve, &blob), 0);
  // The relinked state was committed at the open: it survives the undo.
  for (std::size_t i = 0; i < entities_.size(); ++i) {
    EXPECT_EQ(blobTag(entities_[i].kind, entities_[i].id), relinked[i]);
    bool isFace = false;
    EXPECT_NEAR(measure(relinked[i], &isFace), entities_[i].size, 1e-9 * std::max(1.0, entities_[i].size));
  }
  int32_t part = 0;
  ASSERT_EQ(EdsPsPartTagFirst(&part), 1);
  ASSERT_EQ(EdsPsPartTagNext(&part), 0);  // only the model's part

  // A failed operation after the next commit is undone at the commit that
  // follows it, the same way.
  ASSERT_EQ(DbCommit(), 0);
  const int another = receiveCylinder();
  ASSERT_GT(another, 0);
  DbSetAbortPending();
  ASSERT_EQ(DbCommit(), 0);
  EXPECT_NE(PK_ENTITY_ask_class(another, &cls), 0);
  for (std::size_t i = 0; i < entities_.size(); ++i) EXPECT_EQ(PK_ENTITY_ask_class(relinked[i], &cls), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);
}

// A curve written on an edge of a received part, with no tag record yet:
// the writer registers it (a tag record in the part's model, the part
// entered for its transmit file), the commit stores the part in the model,
// and the next open relinks the curve to the edge of the part received
// again, the circle of length 10 pi or the seam of length 10.
TEST_F(E2ECadSession, ACurveWrittenOnAnEdgeIsRegisteredStoredAndRelinked) {
  ASSERT_EQ(open(db_), 0);
  // Another part first, so that this session's tags differ from the next.
  ASSERT_GT(receiveCylinder(), 0);
  body_ = receiveCylinder();
  ASSERT_GT(body_, 0);
  ASSERT_EQ(EdsPsPartTagAddLoaded(body_), 0);
  SgmPsSetXmtName(body_, "wing");
  model_ = geomtest::makeCadModel("wing /models/wing.x_t", SGM_CAD_PARASOLID);
  ASSERT_GT(model_, 0);
  RecordKey key;
  ASSERT_EQ(mDbFindCadModel(model_, &key), 0);
  geomtest::setWord(key, SGM_CAD_MODEL_VERSION, 7);
  int list = 0, ifail = 0;
  const int edgeClass = SK_CLASS_EDGE, first = 1, one = 1, option = 0;
  IDCOEN(&body_, &edgeClass, &list, &ifail);
  int edge = 0, curve = 0, sense = 0;
  GTTGLI(&list, &first, &one, &edge, &ifail);
  DELIST(&list, &ifail);
  ASSERT_GT(edge, 0);
  double interval[2] = {0, 1};
  OUGEEF(&edge, &option, &curve, interval, &sense, nullptr, &ifail);
  ASSERT_EQ(ifail, 0);
  bool isFace = true;
  const double length = measure(edge, &isFace);
  ASSERT_GT(length, 0.0);
  std::vector<int32_t> blob(30, 0);
  blob[0] = 112, blob[1] = 30, blob[5] = 22;
  const float unit[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  std::memcpy(blob.data() + 6, unit, sizeof unit);
  const float range[2] = {static_cast<float>(interval[0]), static_cast<float>(interval[1])};
  std::memcpy(blob.data() + 18, range, sizeof range);
  const float unknown = -1.0f;
  std::memcpy(blob.data() + 20, &unknown, sizeof unknown);
  blob[21] = edge;
  int label = 0, answers[4] = {0, 0, 0, 0}, status = -1;
  SgmDbWriteCurve(blob.data(), 0.005f, &label, &answers[0], &answers[1], &answers[2], &answers[3], &status);
  ASSERT_EQ(status, 0);
  int32_t id = 0;
  ASSERT_EQ(DbGetCurveIdFromLabel(label, &id), 0);
  // Registered: a tag record of the model for the edge, named by the blob,
  // and the part entered for its transmit file.
  const int32_t* stored = nullptr;
  ASSERT_EQ(SgmUGetCurveBlobById(id, &stored), 0);
  const int32_t tag = stored[22];
  ASSERT_GT(tag, 0);
  EXPECT_EQ(recordTag(2, id), edge);
  ASSERT_EQ(EdsPsBlobTransmitCount(), 1);
  EXPECT_STREQ(EdsPsBlobTransmitPath(0), "wing_new__TKV_P_version_xmt__xmt0");

  ASSERT_EQ(DbCommit(), 0);
  int32_t size = 0;
  ASSERT_EQ(SgmDbXmtDataSize(model_, &size), 0);
  EXPECT_GT(size, 0);
  EXPECT_EQ(EdsPsBlobTransmitCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/wing_new__TKV_P_version_xmt__xmt0.xmt_txt"));
  ASSERT_EQ(DbCloseDatabase(), 0);

  ASSERT_EQ(open(db_), 0);
  const int relinked = blobTag(2, id);
  EXPECT_GT(relinked, 0);
  EXPECT_NE(relinked, edge);
  EXPECT_EQ(recordTag(2, id), relinked);
  isFace = true;
  EXPECT_NEAR(measure(relinked, &isFace), length, 1e-9 * length);
  EXPECT_FALSE(isFace);
  ASSERT_EQ(DbCloseDatabase(), 0);
}

TEST_F(E2ECadSession, AModelWhosePartCannotBeReceivedFailsTheOpen) {
  ASSERT_EQ(open(db_), 0);
  buildModel();
  ASSERT_EQ(DbCommit(), 0);
  // The stored part is lost: the next open cannot relink the blobs.
  ASSERT_EQ(SgmDbFreeXmtData(model_), 0);
  ASSERT_EQ(DbCommit(), 0);
  ASSERT_EQ(DbCloseDatabase(), 0);
  testing::internal::CaptureStdout();
  const int rc = open(db_);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(rc, 0);
  EXPECT_NE(out.find("Fatal Error: Unable to load Parasolid kernel."), std::string::npos);
  if (DbIsOpen()) (void)DbCloseDatabase();
}

}  // namespace
#endif
