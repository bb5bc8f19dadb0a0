// B-rep faces and solids written from their faces: a 2 x 3 x 4 box of six
// four-sided planes (faces reused with their orientation codes, the solid
// stored as an extruded body with the closed-form volume and centre, found
// again on a second write, refused when a face is missing) and the
// orientation codes of a turned face.
#include "sgm/sgmbrepbody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/geometry/geomtopo.h"
#include "db/util/dbcad.h"
#include "db/util/dbgeom.h"
#include "geom/eval/geosurface.h"
#include "pref/env/env_pref.h"
#include "sgm/sgmblob.h"
#include "sgm/sgmfacebody.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmincongruent.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmverifybody.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"

namespace sgmbrepbodytest {

constexpr float kTol = 0.005f;

using sgmtest::planePatch;

struct FaceResult {
  int found = -1, sense = -1, id = 0, status = -1;
};
FaceResult bodyFace(std::vector<int32_t> blob) {
  FaceResult r;
  SgmDbCreateBodyFace(0, blob.data(), kTol, &r.found, &r.sense, &r.id, &r.status);
  return r;
}

int count(int relation) {
  int32_t id = 0;
  switch (relation) {
    case DB_REL_POINT:
      mDbGetMaxPointId(&id);
      break;
    case DB_REL_CURVE:
      mDbGetMaxCurveId(&id);
      break;
    case DB_REL_SURFACE:
      mDbGetMaxSurfaceId(&id);
      break;
    default:
      mDbGetMaxSolidId(&id);
  }
  return id;
}

class SgmBrepBox : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    SgmRegisterGeomServiceHooks();
    EnvPrefDelete("create_dup_geometry");
    // Bottom, top, front, back, left, right of [0, 2] x [0, 3] x [0, 4].
    for (const auto& b : sgmtest::boxSides()) {
      const FaceResult r = bodyFace(b);
      ASSERT_EQ(r.status, 0);
      faces_.push_back(r.id);
    }
  }
  void TearDown() override {
    SgmIncongruentGeomCleanup();
    GeomSession::TearDown();
  }
  int write(std::vector<int> faces, int* label, int* id, int* form, double* volume, int refuseDuplicate = 1) {
    int f[4] = {0, 0, 0, refuseDuplicate};
    return SgmDbWriteBrepSolid(52054, static_cast<int>(faces.size()), kTol, faces.data(), label, &f[0], &f[1], &f[2],
                               &f[3], id, form, volume);
  }
  std::vector<int> faces_;
};

TEST(SgmFaceOrient, CodesOfRotationsAndReversals) {
  const int want[4][2] = {{0, 1}, {3, 2}, {5, 4}, {6, 7}};
  for (int r = 0; r < 4; ++r)
    for (int rev = 0; rev < 2; ++rev) EXPECT_EQ(SgmFaceOrientCode(r, rev), want[r][rev]) << r << " " << rev;
  // Stored vertices 10, 11, 12, 13: corner k of a side turned by r is stored
  // vertex k + r (mod 4); a reversed side runs the cycle backwards.
  const int stored[4] = {10, 11, 12, 13};
  struct Row {
    int side[4];
    int code;
  } rows[] = {{{10, 11, 12, 13}, 0}, {{11, 12, 13, 10}, 3}, {{12, 13, 10, 11}, 5},
              {{13, 10, 11, 12}, 6}, {{10, 13, 12, 11}, 1}, {{11, 10, 13, 12}, 2},
              {{12, 11, 10, 13}, 4}, {{13, 12, 11, 10}, 7}, {{20, 21, 22, 23}, 0}};
  for (const Row& row : rows) EXPECT_EQ(SgmFaceOrientByVertices(row.side, stored), row.code) << row.side[0];
}

TEST_F(SgmBrepBox, FacesAreHiddenSurfacesOnSharedVerticesAndEdges) {
  EXPECT_EQ(count(DB_REL_POINT), 8);
  EXPECT_EQ(count(DB_REL_CURVE), 12);
  EXPECT_EQ(count(DB_REL_SURFACE), 6);
  for (int f : faces_) {
    void* record = nullptr;
    ASSERT_EQ(mDbGetSurfaceWriteKeyId(f, &record), 0);
    EXPECT_EQ(static_cast<const int32_t*>(record)[1], -1);
  }
  // The bottom written again, as given, turned by a quarter and the other
  // way round: the same surface comes back with the orientation of the new
  // blob, and nothing new is stored.
  struct Row {
    std::vector<int32_t> blob;
    int sense;
  } rows[] = {{planePatch({0, 0, 0}, {0, 3, 0}, {2, 0, 0}), 0},
              {planePatch({0, 3, 0}, {2, 0, 0}, {0, -3, 0}), 0},
              {planePatch({0, 0, 0}, {2, 0, 0}, {0, 3, 0}), 1}};
  for (const Row& row : rows) {
    const FaceResult r = bodyFace(row.blob);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.found, 1);
    EXPECT_EQ(r.id, faces_[0]);
    EXPECT_EQ(r.sense, row.sense);
  }
  EXPECT_EQ(count(DB_REL_POINT), 8);
  EXPECT_EQ(count(DB_REL_CURVE), 12);
  EXPECT_EQ(count(DB_REL_SURFACE), 6);
  // A face on new ground makes new vertices, edges and a surface.
  const FaceResult other = bodyFace(planePatch({5, 0, 0}, {1, 0, 0}, {0, 1, 0}));
  ASSERT_EQ(other.status, 0);
  EXPECT_EQ(other.found, 0);
  EXPECT_EQ(count(DB_REL_SURFACE), 7);
  EXPECT_EQ(count(DB_REL_POINT), 12);
}

TEST_F(SgmBrepBox, BoxIsStoredAsAnExtrudedBodyWithItsVolumeAndCentre) {
  int label = 0, id = 0, form = 0;
  double volume = -1;
  std::vector<int> ids = faces_;
  int f[4] = {0, 0, 0, 1};
  ASSERT_EQ(SgmDbWriteBrepSolid(52054, 6, kTol, ids.data(), &label, &f[0], &f[1], &f[2], &f[3], &id, &form, &volume),
            0);
  EXPECT_GT(id, 0);
  EXPECT_EQ(label, 1);
  EXPECT_EQ(form, 2010);
  EXPECT_NEAR(volume, 24.0, 24.0 * 1e-5);
  const int32_t* blob = nullptr;
  ASSERT_EQ(DbGetSolidBlob(id, &blob), 0);
  EXPECT_EQ(blob[0], 2010);
  EXPECT_EQ(blob[1], 31);
  EXPECT_EQ(blob[2], 52054);
  float stored[4];
  std::memcpy(stored, blob + 27, sizeof stored);
  EXPECT_NEAR(stored[0], 24.0, 24.0 * 1e-5);
  EXPECT_FLOAT_EQ(stored[1], 1.0f);
  EXPECT_FLOAT_EQ(stored[2], 1.5f);
  EXPECT_FLOAT_EQ(stored[3], 2.0f);
  // The face entries follow the parameterisation: two caps first, then the
  // ring, all six faces, each face knowing its solid.
  int faces[6], orientations[6];
  ASSERT_EQ(SgmDbGetBodyFaceIds(id, faces, orientations), 0);
  EXPECT_TRUE(std::equal(faces, faces + 6, ids.begin()));
  std::vector<int> sorted(faces, faces + 6), want = faces_;
  std::sort(sorted.begin(), sorted.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(sorted, want);
  int n = 0;
  for (int face : faces_) {
    ASSERT_EQ(DbCountSolidsForSurface(face, &n), 0);
    EXPECT_EQ(n, 1);
  }
}

TEST_F(SgmBrepBox, SecondWriteFindsTheFirstSolid) {
  int label = 0, id = 0, form = 0;
  ASSERT_EQ(write(faces_, &label, &id, &form, nullptr), 0);
  const int first = label;
  int again = 0, id2 = 0;
  EXPECT_EQ(write(faces_, &again, &id2, &form, nullptr), SGM_STS_IDENTICAL);
  EXPECT_EQ(again, first);
  EXPECT_EQ(count(DB_REL_SOLID), id);
}

TEST_F(SgmBrepBox, MissingFaceIsRefusedAndNothingStored) {
  std::vector<int> open(faces_.begin(), faces_.end() - 1);
  int label = 0, id = 0, form = 0;
  EXPECT_EQ(write(open, &label, &id, &form, nullptr), SGM_STS_VERIFY_INCONGRUENT);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(count(DB_REL_SOLID), 0);
  EXPECT_GT(SgmIncongruentGeomListCount(SGM_INCONGRUENT_MARKERS), 0);
}

TEST_F(SgmBrepBox, ParameterizedBlobKeepsItsFormAndAssociation) {
  std::vector<int32_t> blob(40, 0);
  const int solidForm = 2014, company = 52054, noMatrix = 0;
  int header = 0;
  SGM_BLOB_HEADER_INIT_29(&solidForm, &company, &noMatrix, nullptr, &header, blob.data());
  blob[1] = 40;
  blob[32] = faces_[0];
  int label = 7, id = 0, form = 0, f[4] = {0, 0, 0, 1};
  std::vector<int> ids = faces_;
  ASSERT_EQ(SgmDbWriteParameterizedBrep(blob.data(), 6, kTol, ids.data(), &label, &f[0], &f[1], &f[2], &f[3], &id,
                                        &form, nullptr),
            0);
  EXPECT_EQ(label, 7);
  EXPECT_EQ(form, 2014);
  const int32_t* stored = nullptr;
  ASSERT_EQ(DbGetSolidBlob(id, &stored), 0);
  EXPECT_EQ(stored[0], 2014);
  int32_t hostKind = 0, hostId = 0;
  ASSERT_EQ(mDbGetFirstEntityAssoc(2, faces_[0], &hostKind, &hostId), 0);
  EXPECT_EQ(hostKind, 3);
  EXPECT_EQ(hostId, id);
}

TEST(SgmBrepBodyInput, MissingBlobIsRefused) {
  int found = -1, sense = -1, id = -1, status = 0;
  SgmDbCreateBodyFace(0, nullptr, kTol, &found, &sense, &id, &status);
  EXPECT_EQ(status, SGM_STS_BAD_INPUT);
  EXPECT_EQ(id, 0);
}

}  // namespace sgmbrepbodytest
