// B-rep verification of a unit cube of six four-sided planes: sound, faces
// turned inward are flipped outward, and the parameterisation orders the
// faces as two caps and a ring of four sides.
#include "sgm/sgmverifybody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/util/dbgeom.h"
#include "geom/eval/geosurface.h"
#include "pref/env/env_pref.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmincongruent.h"
#include "sgm/sgmwrite.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"

namespace sgmverifybodyquadtest {

constexpr float kTol = 0.005f;
using V3 = std::array<float, 3>;

// A unit plane placed at o with parameter directions eu and ev.
int writePlane(V3 o, V3 eu, V3 ev) {
  std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  const V3 n = {eu[1] * ev[2] - eu[2] * ev[1], eu[2] * ev[0] - eu[0] * ev[2], eu[0] * ev[1] - eu[1] * ev[0]};
  for (int r = 0; r < 3; ++r) {
    blob[static_cast<size_t>(6 + 4 * r)] = sgmtest::word(eu[static_cast<size_t>(r)]);
    blob[static_cast<size_t>(7 + 4 * r)] = sgmtest::word(ev[static_cast<size_t>(r)]);
    blob[static_cast<size_t>(8 + 4 * r)] = sgmtest::word(n[static_cast<size_t>(r)]);
    blob[static_cast<size_t>(9 + 4 * r)] = sgmtest::word(o[static_cast<size_t>(r)]);
  }
  blob[3] = 1;
  int label = 0, f[4] = {0, 0, 0, 0}, status = -1;
  SgmDbWriteSurface(blob.data(), kTol, &label, &f[0], &f[1], &f[2], &f[3], &status);
  EXPECT_EQ(status, 0);
  int32_t id = 0;
  EXPECT_EQ(mDbGetMaxSurfaceId(&id), 0);
  return id;
}

class SgmVerifyCube : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    SgmRegisterGeomServiceHooks();
    EnvPrefDelete("create_dup_geometry");
    // Bottom, top, front, back, left, right.
    faces_ = {writePlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), writePlane({0, 0, 1}, {1, 0, 0}, {0, 1, 0}),
              writePlane({0, 0, 0}, {1, 0, 0}, {0, 0, 1}), writePlane({0, 1, 0}, {1, 0, 0}, {0, 0, 1}),
              writePlane({0, 0, 0}, {0, 1, 0}, {0, 0, 1}), writePlane({1, 0, 0}, {0, 1, 0}, {0, 0, 1})};
    RecordKey key{0, 0};
    geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 1, 2002, {}, &key);
    std::vector<int32_t> items;
    for (int f : faces_) items.insert(items.end(), {f, 1, 0});
    geomtest::setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, items);
  }
  void TearDown() override {
    SgmIncongruentGeomCleanup();
    GeomSession::TearDown();
  }
  std::vector<int> faces_;
};

TEST_F(SgmVerifyCube, CubeIsSoundOutwardAndAnExtrudedBody) {
  SgmBRepBodyInput in{};
  in.flags[SGM_BREP_GIVEN_LABEL] = 1;
  in.flags[SGM_BREP_GIVEN_FACE_COUNT] = 1;
  in.flags[SGM_BREP_GIVEN_FACE_IDS] = 1;
  in.flags[SGM_BREP_PARAMETERIZE] = 1;
  std::vector<int> ids = faces_;
  SgmBRepBodyValues values;
  values.label = 1;
  values.faceCount = 6;
  values.faceIds = ids.data();
  int form = 0;
  float volume = -1;
  ASSERT_EQ(SgmVerifyBRepBody(1, 0, &in, kTol, &values, &form, &volume), 0);
  EXPECT_NEAR(volume, 1.0, 1e-5);
  EXPECT_EQ(values.edgeCount, 12);
  EXPECT_EQ(form, 2010);
  // Bottom first; the top is the second cap; the four sides follow.
  EXPECT_EQ(ids[0], faces_[0]);
  EXPECT_EQ(ids[1], faces_[1]);
  std::vector<int> sides(ids.begin() + 2, ids.end()), want(faces_.begin() + 2, faces_.end());
  std::sort(sides.begin(), sides.end());
  EXPECT_EQ(sides, want);
  // Without the request the body stays an ordinary one.
  SgmBRepBodyInput plain{};
  plain.flags[SGM_BREP_GIVEN_LABEL] = 1;
  SgmBRepBodyValues again;
  again.label = 1;
  ASSERT_EQ(SgmVerifyBRepBody(1, 0, &plain, kTol, &again, &form, &volume), 0);
  EXPECT_EQ(form, 2002);
  EXPECT_NEAR(volume, 1.0, 1e-5);
}

TEST_F(SgmVerifyCube, InsideOutFaceIsFlipped) {
  // The top face as written points up (outward); the bottom points up too,
  // inward: after verification its orientation word has changed.
  const int32_t* before = nullptr;
  ASSERT_EQ(DbGetSurfaceBlob(faces_[0], &before), 0);
  const int word4 = before[4], closedU = before[22], closedV = before[23];
  SgmBRepBodyInput in{};
  in.flags[SGM_BREP_GIVEN_LABEL] = 1;
  SgmBRepBodyValues values;
  values.label = 1;
  int form = 0;
  float volume = -1;
  ASSERT_EQ(SgmVerifyBRepBody(1, 0, &in, kTol, &values, &form, &volume), 0);
  EXPECT_GT(volume, 0);
  const int32_t* bottom = nullptr;
  const int32_t* top = nullptr;
  ASSERT_EQ(DbGetSurfaceBlob(faces_[0], &bottom), 0);
  ASSERT_EQ(DbGetSurfaceBlob(faces_[1], &top), 0);
  EXPECT_NE(bottom[4] == word4, top[4] == word4) << "exactly one of two parallel faces is turned";
  EXPECT_EQ(bottom[22], bottom[4] == word4 ? closedU : closedV);
}

}  // namespace sgmverifybodyquadtest
