// The CAD link's session state: part tags in step with commit and undo, the
// table of parts whose transmit files go into their models' records, the
// incongruent-geometry lists, the processing mode and the facets of a CAD
// face, on a received cylinder of radius 5 and height 10.
#include <numbers>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sgm/sgmtestkernel.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadlink.h"
#include "sgm/sgmfacets.h"
#include "sgm/sgmincongruent.h"
#include "sgm/sgmparttag.h"
#include "sgm/sgmps.h"
#include "sgm/sgmxmt.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "utilities/memory/mem.h"

namespace {

// The tag variable serves as both result and cursor: First fills it, Next reads it to find its
// successor and overwrites it. Both return 0 when there is nothing more, so an empty registry
// gives an empty vector.
std::vector<int32_t> committedTags() {
  std::vector<int32_t> out;
  int32_t t = 0;
  for (int more = EdsPsPartTagFirst(&t); more; more = EdsPsPartTagNext(&t)) out.push_back(t);
  return out;
}

// Binary mode keeps the bytes as stored, so the string's length can be compared with a stored data
// size. A file that cannot be opened yields an empty string, not a failure.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

using sgmtest::receiveCylinder;

// The registry outlives a single test, so the test resets it at both ends. Loaded and deleted tags
// wait in temporary lists until a commit merges them into the sorted committed list that First and
// Next walk.
TEST(SgmPartTags, CommitSortsLoadedTagsOnceAndDropsDeletedOnes) {
  EdsPsPartTagReset();
  int32_t t = 0;
  EXPECT_EQ(EdsPsPartTagFirst(&t), 0);
  EXPECT_EQ(EdsPsPartTagCommit(), 0);  // nothing loaded or deleted: nothing changes
  EXPECT_TRUE(committedTags().empty());
  for (int32_t tag : {7, 3, 7, 5}) EXPECT_EQ(EdsPsPartTagAddLoaded(tag), 0);
  EXPECT_EQ(EdsPsPartTagCommit(), 0);
  EXPECT_EQ(committedTags(), (std::vector<int32_t>{3, 5, 7}));
  // Tag 5 is already committed, so loading it again must not produce a second entry. With 3
  // deleted in the same round, {3, 5, 7} becomes {5, 7}.
  EXPECT_EQ(EdsPsPartTagAddLoaded(5), 0);
  EXPECT_EQ(EdsPsPartTagAddDeleted(3), 0);
  EXPECT_EQ(EdsPsPartTagAddDeleted(11), 0);  // not committed: nothing to drop
  EXPECT_EQ(EdsPsPartTagCommit(), 0);
  EXPECT_EQ(committedTags(), (std::vector<int32_t>{5, 7}));
  // Reading backwards.
  ASSERT_EQ(EdsPsPartTagLast(&t), 1);
  EXPECT_EQ(t, 7);
  ASSERT_EQ(EdsPsPartTagPrevious(&t), 1);
  EXPECT_EQ(t, 5);
  EXPECT_EQ(EdsPsPartTagPrevious(&t), 0);
  // Forgotten tags never reach the committed list.
  EXPECT_EQ(EdsPsPartTagAddLoaded(9), 0);
  // The forget has to come before the commit: tag 9 is still in the temporary list here and would
  // otherwise be merged as a third entry.
  EdsPsPartTagForgetLoaded();
  EXPECT_EQ(EdsPsPartTagCommit(), 0);
  EXPECT_EQ(committedTags(), (std::vector<int32_t>{5, 7}));
  EdsPsPartTagReset();
  EXPECT_EQ(EdsPsPartTagFirst(&t), 0);
}

TEST(SgmPartTags, DumpListsCommittedThenLoadedThenDeletedTags) {
  EdsPsPartTagReset();
  for (int32_t tag : {12, 4}) EXPECT_EQ(EdsPsPartTagAddLoaded(tag), 0);
  EXPECT_EQ(EdsPsPartTagCommit(), 0);
  EXPECT_EQ(EdsPsPartTagAddLoaded(30), 0);
  EXPECT_EQ(EdsPsPartTagAddLoaded(8), 0);
  // Deleting a committed tag only queues it. Until the next commit 4 stands under both the
  // committed and the deleted heading, while the loaded tags keep the order they were added in, 30
  // before 8.
  EXPECT_EQ(EdsPsPartTagAddDeleted(4), 0);
  testing::internal::CaptureStdout();
  (void)EdsPsPartTagDump();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Committed Part Tags:\n 4\n 12\n"
            "Temporarily loaded part tags:\n 30\n 8\n"
            "Temporarily deleted part tags:\n 4\n");
  // Forgetting leaves the committed tags and empties both temporary lists.
  EdsPsPartTagForgetLoaded();
  testing::internal::CaptureStdout();
  (void)EdsPsPartTagDump();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Committed Part Tags:\n 4\n 12\n"
            "Temporarily loaded part tags:\n"
            "Temporarily deleted part tags:\n");
  EdsPsPartTagReset();
}

// Ties the registry to the kernel's rollback: setting the mark commits the tags loaded so far, and
// rolling back drops those loaded since. The modeller must be running before a part can be
// received.
TEST(SgmPartTags, MarkCommitsAndRollBackForgetsTheLoadedParts) {
  ASSERT_EQ(SgmPsStartModeller(), 0);
  EdsPsPartTagReset();
  const int first = receiveCylinder();
  ASSERT_GT(first, 0);
  EXPECT_EQ(EdsPsPartTagAddLoaded(first), 0);
  ASSERT_EQ(SgmPsSetRollbackMark(), 0);
  // No explicit tag commit has been made, so the first part can have reached the list only through
  // setting the mark.
  EXPECT_EQ(committedTags(), std::vector<int32_t>{first});
  const int second = receiveCylinder();
  ASSERT_GT(second, 0);
  EXPECT_EQ(EdsPsPartTagAddLoaded(second), 0);
  ASSERT_EQ(SgmPsRollbackToMark(), 0);
  // The kernel forgot the second part and so did the registry.
  int cls = 0;
  EXPECT_NE(PK_ENTITY_ask_class(second, &cls), 0);
  EXPECT_EQ(PK_ENTITY_ask_class(first, &cls), 0);
  // A tag left behind by the rollback would surface in this commit, which is why the list is read
  // after it and not before.
  EXPECT_EQ(EdsPsPartTagCommit(), 0);
  EXPECT_EQ(committedTags(), std::vector<int32_t>{first});
  EXPECT_EQ(SgmPsStopModeller(), 0);
}

// Gives the cache fields values other than their reset values, so that each later check can tell a
// cleared field from one that was never touched. The reference taken at the start still names the
// live caches after the reset.
TEST(SgmCadLinkCaches, ResetClearsEveryCacheAndTheTagTable) {
  SgmCadLinkCaches& c = sgmCadLinkCaches();
  std::snprintf(c.xmtName.name, sizeof c.xmtName.name, "wing");
  c.xmtName.owner = 4;
  std::snprintf(c.partName.name, sizeof c.partName.name, "wing");
  c.partName.partEntity = 5;
  std::snprintf(c.handle.key, sizeof c.handle.key, "4 wing");
  c.handle.id = 3;
  c.invalid.used = 1;
  c.suspect.group = 8;
  c.conv.factor = 25.4;
  c.conv.owner = 4;
  sgmCadTagTable().push_back(SgmCadTagTableRow{12, {{1, 100}, {2, 101}}, 0});
  int32_t kernelTag = 0;
  // The row for 12 pairs 1 with 100 and 2 with 101, so asking for 2 yields 101. This proves the
  // row can be found before the reset, which gives the -1 at the end its meaning.
  ASSERT_EQ(SgmCadTagTableLookup(12, nullptr, 2, &kernelTag), 0);
  EXPECT_EQ(kernelTag, 101);
  SgmPsResetCaches();
  EXPECT_STREQ(c.xmtName.name, "");
  EXPECT_EQ(c.xmtName.owner, 0);
  EXPECT_STREQ(c.partName.name, "");
  EXPECT_EQ(c.partName.partEntity, 0);
  EXPECT_STREQ(c.handle.key, "");
  EXPECT_EQ(c.handle.id, 0);
  EXPECT_EQ(c.invalid.used, 0);
  EXPECT_EQ(c.suspect.group, 0);
  // The factor resets to 1.0 and not to 0, so that multiplying by it leaves a value unchanged.
  EXPECT_EQ(c.conv.factor, 1.0);
  EXPECT_EQ(c.conv.owner, 0);
  EXPECT_EQ(SgmCadTagTableLookup(12, nullptr, 2, &kernelTag), -1);
}

TEST(SgmIncongruentGeom, ListsSortRemoveDisableAndReenable) {
  ASSERT_EQ(SgmIncongruentGeomReset(), 0);
  int total = -1;
  // The result tells whether a list is enabled, not whether it holds anything: after a reset it is
  // 1 with a total of 0. The number of entries comes back through the argument.
  EXPECT_EQ(SgmIncongruentGeomPending(&total), 1);
  EXPECT_EQ(total, 0);
  for (int id : {9, 4, 9, 6}) EXPECT_EQ(SgmIncongruentGeomAddHighlight(3, id), 0);
  EXPECT_EQ(SgmIncongruentGeomAddMarker(2, 12), 0);
  // Adding neither sorts nor removes duplicates, so both 9s count until the list is compacted.
  // Compaction then leaves 4, 6, 9.
  EXPECT_EQ(SgmIncongruentGeomCountHighlights(), 4);
  EXPECT_EQ(SgmIncongruentGeomCompactHighlights(), 0);
  int ids[4] = {0, 0, 0, 0};
  ASSERT_EQ(SgmIncongruentGeomCountHighlights(), 3);
  EXPECT_EQ(SgmIncongruentGeomGetHighlightIds(2, ids), 0);
  EXPECT_EQ(ids[0], 4);
  EXPECT_EQ(ids[1], 6);
  EXPECT_EQ(ids[2], 0);  // only the two asked for
  EXPECT_EQ(SgmIncongruentGeomRemoveHighlight(3, 6), 0);
  EXPECT_EQ(SgmIncongruentGeomCountHighlights(), 2);
  // The marker list empties and is disabled; the next add resets both lists.
  EXPECT_EQ(SgmIncongruentGeomRemoveMarker(2, 12), 0);
  int pairs[4] = {0, 0, 0, 0};
  EXPECT_EQ(SgmIncongruentGeomMarkers(2, pairs), 0);
  EXPECT_EQ(SgmIncongruentGeomPending(&total), 1);
  // The total is the two highlights left, 4 and 9. The emptied marker list adds nothing, yet the
  // enabled highlight list keeps the result at 1.
  EXPECT_EQ(total, 2);
  // Adding to the disabled marker list starts a new round, so the highlights 4 and 9 vanish with
  // it and only the pair (2, 5) remains.
  EXPECT_EQ(SgmIncongruentGeomAddMarker(2, 5), 0);
  EXPECT_EQ(SgmIncongruentGeomMarkers(2, pairs), 1);
  EXPECT_EQ(pairs[0], 2);
  EXPECT_EQ(pairs[1], 5);
  EXPECT_EQ(SgmIncongruentGeomCountHighlights(), 0);
  // Cleanup disables both.
  EXPECT_EQ(SgmIncongruentGeomCleanup(), 0);
  EXPECT_EQ(SgmIncongruentGeomPending(&total), 0);
  EXPECT_EQ(total, 0);
}

// The setter returns the mode in force before the call, so -1 works as a plain query. The starting
// mode is saved and put back, leaving the shared setting as other tests expect it.
TEST(SgmProcessingMode, MinusOneAndTheCurrentModeOnlyAnswer) {
  const int start = SgmSetProcessingMode(-1);
  EXPECT_EQ(SgmSetProcessingMode(2), start);
  EXPECT_EQ(SgmSetProcessingMode(-1), 2);
  EXPECT_EQ(SgmSetProcessingMode(2), 2);
  EXPECT_EQ(SgmSetProcessingMode(start), 2);
  EXPECT_EQ(SgmSetProcessingMode(-1), start);
}

TEST(SgmFacets, AngleFollowsTheChordTolerance) {
  // b = t / 0.001; d from the four bands; angle 0.174533 d above b = 1,
  // else 0.174533 / d, at most 1.570796.
  const struct {
    double t, angle;
  } cases[] = {
      {0.001, 0.174533},                                // b = 1: d = 1
      {0.1, 0.174533 * 6.0},                            // b = 100: d = 6
      {0.005, 0.174533 * (3.0 * std::log10(5.0) + 1)},  // b = 5
      {0.00095, 0.174533 / (1.0 - 3.0 * std::log10(0.95))},
      {0.0001, 0.174533 / 3.0},  // b = 0.1: d = 3
      {0.0, 0.174533},           // d = 1
      {10.0, 1.570796},          // b = 10000: d = 12, capped
  };
  // The tolerance of 1e-12 pins the rounded constants themselves. For t = 0.005, d = 3 * 0.69897 +
  // 1 = 3.09691 and the angle is about 0.540513; for t = 10, 0.174533 * 12 is about 2.094 and the
  // cap applies.
  for (const auto& c : cases) EXPECT_NEAR(SgmPsFacetAngle(c.t), c.angle, 1e-12) << c.t;
}

class SgmFacetsOfAFace : public ::testing::Test {
 protected:
  // Finds one curved face and one flat face by the class of their surfaces. With two caps the
  // later one in the kernel's list wins, so tests must accept either end of the cylinder.
  void SetUp() override {
    ASSERT_EQ(SgmPsStartModeller(), 0);
    body_ = receiveCylinder();
    ASSERT_GT(body_, 0);
    int n = 0;
    int* faces = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(body_, &n, &faces), 0);
    for (int i = 0; i < n; ++i) {
      int surf = 0, cls = 0;
      ASSERT_EQ(PK_FACE_ask_surf(faces[i], &surf), 0);
      ASSERT_EQ(PK_ENTITY_ask_class(surf, &cls), 0);
      if (cls == SK_CLASS_CYL) side_ = faces[i];
      if (cls == SK_CLASS_PLANE) cap_ = faces[i];
    }
    PK_MEMORY_free(faces);
    ASSERT_GT(side_, 0);
    ASSERT_GT(cap_, 0);
  }
  // The facet arrays come from the renderer and belong to the fixture, so they are released here
  // under the same memory application. They stay null when a test rendered nothing.
  void TearDown() override {
    if (vertices_) MEM_FREE(MEM_APPL_ASMDB, vertices_);
    if (triangles_) MEM_FREE(MEM_APPL_ASMDB, triangles_);
    EXPECT_EQ(SgmPsStopModeller(), 0);
  }
  // A CAD face blob (form 1010, 28-word header) of the face, with or
  // without a placement.
  static std::vector<int32_t> faceBlob(int face, const float* placement) {
    // The 28 header words are followed by 4 more, giving the length 32 in word 1. The face tag
    // sits in the last header word, and a placement takes words 6 to 17 as raw float bits, flagged
    // by word 3.
    std::vector<int32_t> blob(32, 0);
    blob[0] = 1010;
    blob[1] = 32;
    blob[5] = 28;
    blob[27] = face;
    if (placement) {
      blob[3] = 1;
      std::memcpy(&blob[6], placement, 12 * sizeof(float));
    }
    return blob;
  }
  // Capacities, counts and array pointers are passed by address and kept in the fixture, so a call
  // can enlarge the arrays and the members then point at the current ones.
  int render(const std::vector<int32_t>& blob, double tol) {
    return SgmPsRenderFaceFacets(0, blob.data(), tol, &vertexCap_, &triangleCap_, &nVertices_, &nTriangles_, &vertices_,
                                 &triangles_);
  }
  double area() const {
    double a = 0.0;
    for (int t = 0; t < nTriangles_; ++t) {
      const int* tri = triangles_ + 6 * t;
      const float* p[3];
      // The last three integers of a triangle are vertex numbers counted from 1, and a vertex
      // takes six floats, position before normal. Vertex 4 therefore starts at float 18.
      for (int k = 0; k < 3; ++k) p[k] = vertices_ + 6 * (tri[3 + k] - 1);
      const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
      const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
      const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      a += 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    }
    return a;
  }
  int body_ = 0, side_ = 0, cap_ = 0;
  int vertexCap_ = 0, triangleCap_ = 0, nVertices_ = 0, nTriangles_ = 0;
  float* vertices_ = nullptr;
  int* triangles_ = nullptr;
};

TEST_F(SgmFacetsOfAFace, TrianglesCoverTheFaceAndGrowTheArrays) {
  ASSERT_EQ(render(faceBlob(side_, nullptr), 0.0002), 0);
  ASSERT_GT(nTriangles_, 500);  // the arrays grew past one step
  EXPECT_EQ(nVertices_, 3 * nTriangles_);
  EXPECT_GT(triangleCap_, nTriangles_);
  // Capacity grows in steps of 500 triangles, and the vertex array keeps pace at three per
  // triangle because triangles do not share vertices.
  EXPECT_EQ(triangleCap_ % 500, 0);
  EXPECT_EQ(vertexCap_, 3 * triangleCap_);
  // Inscribed facets: a little less than 2 pi r h.
  const double exact = 2.0 * std::numbers::pi * 5.0 * 10.0;
  EXPECT_LT(area(), exact);
  // The exact area is about 314.159, so the facets must cover more than about 313.845. A missing
  // or doubled triangle strip would fall outside these bounds.
  EXPECT_GT(area(), exact * (1.0 - 1e-3));
  for (int t = 0; t < nTriangles_; ++t) {
    const int* tri = triangles_ + 6 * t;
    // Vertex numbers run on without gaps: triangle 2 uses 7, 8 and 9.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(tri[3 + k], 3 * t + 1 + k);
    for (int k = 0; k < 3; ++k) {
      const float* v = vertices_ + 6 * (tri[3 + k] - 1);
      EXPECT_NEAR(std::hypot(v[0], v[1]), 5.0, 1e-3);
      EXPECT_GE(v[2], -1e-5);
      EXPECT_LE(v[2], 10.0 + 1e-5);
      // Unit outward normal of the cylinder.
      EXPECT_NEAR(v[3] * v[0] / 5.0 + v[4] * v[1] / 5.0, 1.0, 1e-3);
      EXPECT_NEAR(v[5], 0.0, 1e-5);
    }
  }
}

TEST_F(SgmFacetsOfAFace, PlacementScalesAndMovesPositionsButNotNormals) {
  // x' = 2x + 1, y' = 2y + 2, z' = 2z + 3.
  const float placement[12] = {2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3};
  ASSERT_EQ(render(faceBlob(cap_, placement), 0.001), 0);
  ASSERT_GT(nTriangles_, 0);
  // Doubling lengths multiplies the area by four, so the cap's 25 pi becomes 100 pi.
  const double exact = 4.0 * std::numbers::pi * 25.0;
  EXPECT_LT(area(), exact);
  EXPECT_GT(area(), exact * (1.0 - 1e-3));
  for (int i = 0; i < nVertices_; ++i) {
    const float* v = vertices_ + 6 * i;
    EXPECT_LE(std::hypot(v[0] - 1.0, v[1] - 2.0), 10.0 + 1e-4);
    // The cap is either end: z = 0 goes to 2 * 0 + 3 = 3, and z = 10 goes to 23.
    const bool top = std::fabs(v[2] - 23.0) < 1e-4, bottom = std::fabs(v[2] - 3.0) < 1e-4;
    EXPECT_TRUE(top || bottom) << v[2];
    EXPECT_NEAR(std::fabs(v[5]), 1.0, 1e-6);  // unit, not scaled by 2
  }
}

TEST_F(SgmFacetsOfAFace, ABlobWithoutAKernelFaceIsRefused) {
  std::vector<int32_t> curve(30, 0);
  curve[0] = 1;  // a line: no kernel tag
  EXPECT_EQ(render(curve, 0.01), 1);
  int n = 0;
  int* vertices = nullptr;
  ASSERT_EQ(PK_BODY_ask_vertices(body_, &n, &vertices), 0);
  ASSERT_GT(n, 0);
  // The tag is copied out because the array is released before the tag is used.
  const int vertex = vertices[0];
  PK_MEMORY_free(vertices);
  // A vertex is topology but no face: the kernel refuses to facet it.
  EXPECT_NE(render(faceBlob(vertex, nullptr), 0.01), 0);
  EXPECT_EQ(nTriangles_, 0);
}

// ---- the transmit table over a database session --------------------------------------------

class SgmTransmitTable : public geomtest::GeomSession {
 protected:
  // The modeller is started only when the session has not already done so. The model's name holds
  // a directory and a space on purpose, since transmit paths are built from it.
  void SetUp() override {
    GeomSession::SetUp();
    if (!SgmPsKernelStarted()) {
      ASSERT_EQ(SgmPsStartModeller(), 0);
    }
    dir_ = dbtest::scratchPath("xmt");
    std::filesystem::create_directories(dir_);
    model_ = geomtest::makeCadModel((dir_ + "/wing part").c_str(), 101867);
    ASSERT_GT(model_, 0);
  }
  // Registered transmit files are removed while the database session is still up, and the modeller
  // is stopped last.
  void TearDown() override {
    (void)EdsPsDeleteBlobTransmitFiles();
    GeomSession::TearDown();
    if (SgmPsKernelStarted()) (void)SgmPsStopModeller();
  }
  std::string dir_;
  int32_t model_ = 0;
};

TEST_F(SgmTransmitTable, EntriesAreNamedAfterTheModelOncePerPart) {
  EXPECT_EQ(EdsPsCreateTagForBlob(41, model_), 0);
  EXPECT_EQ(EdsPsCreateTagForBlob(42, model_), 0);
  // A repeated part succeeds without taking a new entry, so the next part, 43, gets index 2 and
  // the count stays at 3.
  EXPECT_EQ(EdsPsCreateTagForBlob(41, model_), 0);  // registered already
  EXPECT_EQ(EdsPsCreateTagForBlob(43, model_), 0);
  ASSERT_EQ(EdsPsBlobTransmitCount(), 3);
  for (int i = 0; i < 3; ++i) {
    // The path keeps the model's directory but nothing of the name from the space on, and ends in
    // the entry's index, which keeps the parts of one model apart.
    EXPECT_EQ(EdsPsBlobTransmitPath(i), dir_ + "/wing_new__TKV_P_version_xmt__xmt" + std::to_string(i));
  }
  EXPECT_EQ(EdsPsCreateTagForBlob(44, model_ + 50), DB_STS_CAD_MODEL_NOT_FOUND);
  EXPECT_EQ(EdsPsDeleteBlobTransmitFiles(), 0);
  EXPECT_EQ(EdsPsBlobTransmitCount(), 0);
  EXPECT_EQ(EdsPsWriteBlobTransmitFiles(), 0);  // nothing registered: nothing written
}

TEST_F(SgmTransmitTable, WritingStoresEachPartInItsModelAndDeletesTheFiles) {
  const int body = receiveCylinder();
  ASSERT_GT(body, 0);
  ASSERT_EQ(EdsPsCreateTagForBlob(body, model_), 0);
  // The path must be copied before writing, because writing empties the table. The kernel adds the
  // extension, so it is appended here to name the real file.
  const std::string file = std::string(EdsPsBlobTransmitPath(0)) + ".xmt_txt";
  ASSERT_EQ(EdsPsWriteBlobTransmitFiles(), 0);
  EXPECT_EQ(EdsPsBlobTransmitCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(file));
  // The stored bytes are the part's transmit text: what the kernel writes
  // for the same part, and received again they give the same faces.
  ASSERT_EQ(PK_PART_transmit(1, &body, (dir_ + "/reference").c_str()), 0);
  const std::string reference = fileText(dir_ + "/reference.xmt_txt");
  int32_t size = 0;
  ASSERT_EQ(SgmDbXmtDataSize(model_, &size), 0);
  EXPECT_EQ(size, static_cast<int32_t>(reference.size()));
  reopen();
  const std::string saved = dir_ + "/saved.xmt_txt";
  ASSERT_EQ(SgmDbSaveXmtFile(model_, saved.c_str()), 0);
  EXPECT_EQ(fileText(saved), reference);
  // The whole permission set is compared, so any group or other access on the saved file fails the
  // test.
  EXPECT_EQ(std::filesystem::status(saved).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  int n = 0;
  int* parts = nullptr;
  ASSERT_EQ(PK_PART_receive(saved.c_str(), &n, &parts), 0);
  ASSERT_EQ(n, 1);
  int nFaces = 0;
  ASSERT_EQ(PK_BODY_ask_faces(parts[0], &nFaces, nullptr), 0);
  // The side and the two caps.
  EXPECT_EQ(nFaces, 3);
  PK_MEMORY_free(parts);
}

TEST_F(SgmTransmitTable, LoadAndSaveReportFileFailures) {
  EXPECT_EQ(SgmDbLoadXmtFile(model_, (dir_ + "/missing.xmt_txt").c_str()), SGM_STS_XMT_FILE);
  EXPECT_EQ(SgmDbSaveXmtFile(model_, (dir_ + "/no/such/dir/x.xmt_txt").c_str()), SGM_STS_XMT_FILE);
  // Both the model and the file are missing here, and the model is the one reported.
  EXPECT_EQ(SgmDbLoadXmtFile(model_ + 9, (dir_ + "/missing.xmt_txt").c_str()), DB_STS_CAD_MODEL_NOT_FOUND);
  // A larger file replaces smaller stored data; a smaller one reuses it.
  const std::string big = dir_ + "/big", small = dir_ + "/small";
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded.
  std::ofstream(big) << std::string(700000, 'x');
  std::ofstream(small) << "tiny";
  ASSERT_EQ(SgmDbLoadXmtFile(model_, small.c_str()), 0);
  ASSERT_EQ(SgmDbLoadXmtFile(model_, big.c_str()), 0);
  int32_t size = 0;
  ASSERT_EQ(SgmDbXmtDataSize(model_, &size), 0);
  EXPECT_EQ(size, 700000);
  // Going from 700000 bytes back to 4 checks that the recorded size follows the new data: a stale
  // size would save more than "tiny".
  ASSERT_EQ(SgmDbLoadXmtFile(model_, small.c_str()), 0);
  ASSERT_EQ(SgmDbSaveXmtFile(model_, (dir_ + "/back").c_str()), 0);
  EXPECT_EQ(fileText(dir_ + "/back"), "tiny");
  ASSERT_EQ(SgmDbFreeXmtData(model_), 0);
  ASSERT_EQ(SgmDbXmtDataSize(model_, &size), 0);
  EXPECT_EQ(size, 0);
  // A file whose block would pass a 32-bit size (sparse: it takes no disk) is refused before
  // anything is allocated or read, and the model keeps no data.
  const std::string huge = dir_ + "/huge";
  std::ofstream(huge).close();
  // The file's own size, 2147418112, still fits in 32 signed bits with 65535 to spare; it is the
  // block built around it that does not.
  std::filesystem::resize_file(huge, 0x7fff0000);
  EXPECT_EQ(SgmDbLoadXmtFile(model_, huge.c_str()), SGM_STS_XMT_FILE);
  ASSERT_EQ(SgmDbXmtDataSize(model_, &size), 0);
  EXPECT_EQ(size, 0);
  std::filesystem::remove(huge);
}

}  // namespace
