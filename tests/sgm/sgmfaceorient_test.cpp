// The face orientation check of a parametric solid: a 2 x 3 x 4 block as a
// tricubic cell over six plane faces written with their vertices and edges.
// Faces laid as the cube's sides carry code 0; the face v = 1 written the
// other way round needs code 1, which the check reports (face number 4),
// fixes and then finds right; B-rep bodies are not checked.
#include "sgm/sgmfaceorient.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "db/geometry/geomtopo.h"
#include "db/pref/dbpref.h"
#include "db/util/dbgeom.h"
#include "geom/eval/geosurface.h"
#include "pref/env/env_pref.h"
#include "sgm/sgmbrepbody.h"
#include "sgm/sgmdb.h"
#include "sgm/sgmdbread.h"
#include "sgm/sgmface.h"
#include "sgm/sgmhooks.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"
#include "tests/sgm/toolkit/toolkitsolids.h"

namespace sgmfaceorienttest {

constexpr float kTol = 0.005f;

using sgmtest::planePatch;

class SgmSolidFaceOrient : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    SgmRegisterGeomServiceHooks();
    EnvPrefDelete("create_dup_geometry");
    ASSERT_NO_FATAL_FAILURE(sgmtest::setGeoTol(kTol));
  }
  // The block's faces in side order (u = 0, u = 1, v = 0, v = 1, w = 0,
  // w = 1), each running as its side of the cube (s, t the side's cyclic
  // parameters), the face v = 1 the other way round when flipped; and the
  // cell over them with the given entry codes.
  int makeSolid(bool flipFaceThree, std::vector<int> codes, int form = 2001) {
    const std::vector<std::vector<int32_t>> blobs = {
        planePatch({0, 0, 0}, {0, 3, 0}, {0, 0, 4}),
        planePatch({2, 0, 0}, {0, 3, 0}, {0, 0, 4}),
        planePatch({0, 0, 0}, {0, 0, 4}, {2, 0, 0}),
        flipFaceThree ? planePatch({0, 3, 0}, {2, 0, 0}, {0, 0, 4}) : planePatch({0, 3, 0}, {0, 0, 4}, {2, 0, 0}),
        planePatch({0, 0, 0}, {2, 0, 0}, {0, 3, 0}),
        planePatch({0, 0, 4}, {2, 0, 0}, {0, 3, 0})};
    faces_.clear();
    for (auto b : blobs) {
      int found = 0, sense = 0, id = 0, status = -1;
      SgmDbCreateBodyFace(0, b.data(), kTol, &found, &sense, &id, &status);
      EXPECT_EQ(status, 0);
      faces_.push_back(id);
    }
    const std::vector<int32_t> cell =
        tksolid::cellOf([](double u, double v, double w, double* p) { p[0] = 2 * u, p[1] = 3 * v, p[2] = 4 * w; });
    RecordKey key{0, 0};
    const std::vector<int32_t> body(cell.begin() + 28, cell.end());
    const int id = geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, 1, form, body, &key);
    int32_t* stored = nullptr;
    EXPECT_EQ(dbAddressForWrite(geomtest::blockKey(key, DB_SOLID_GEOM_KEY), &stored), 0);
    std::copy(cell.begin(), cell.end(), stored);
    stored[0] = form;
    std::vector<int32_t> items;
    for (size_t m = 0; m < 6; ++m) items.insert(items.end(), {faces_[m], 1, codes[m]});
    geomtest::setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, items);
    for (int f : faces_) EXPECT_EQ(DbAddSolidTopoRef(f, id), 0);
    return id;
  }
  static std::vector<int> entryCodes(int solid) {
    int faces[6] = {}, codes[6] = {}, shells[6] = {};
    DbSolidFaceList list{solid, 6, faces, codes, shells};
    EXPECT_EQ(DbGetSolidFaceIds(&list), 0);
    return std::vector<int>(codes, codes + 6);
  }
  std::vector<int> faces_;
};

TEST_F(SgmSolidFaceOrient, FacesLaidAsTheSidesAreRight) {
  const int solid = makeSolid(false, {0, 0, 0, 0, 0, 0});
  EXPECT_EQ(SgmUDbCheckSolidFaceOrientation(solid, 0, 1), 0);
}

TEST_F(SgmSolidFaceOrient, ReversedFaceIsReportedFixedAndThenRight) {
  const int solid = makeSolid(true, {0, 0, 0, 0, 0, 0});
  testing::internal::CaptureStderr();
  EXPECT_EQ(SgmUDbCheckSolidFaceOrientation(solid, 0, 1), 1);
  std::string text = testing::internal::GetCapturedStderr();
  const std::string want = "Solid id " + std::to_string(solid) + ", face number 4 with surface id " +
                           std::to_string(faces_[3]) + " has\n incorrect orientation 0 which should be 1\n";
  EXPECT_EQ(text, want);
  EXPECT_EQ(entryCodes(solid), (std::vector<int>{0, 0, 0, 0, 0, 0})) << "nothing changes without fix";

  testing::internal::CaptureStderr();
  EXPECT_EQ(SgmUDbCheckSolidFaceOrientation(solid, 1, 0), 1);
  text = testing::internal::GetCapturedStderr();
  EXPECT_EQ(text, "Solid " + std::to_string(solid) + " face orientations fixed.\n");
  EXPECT_EQ(entryCodes(solid), (std::vector<int>{0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(SgmUDbCheckSolidFaceOrientation(solid, 0, 0), 0);
}

TEST_F(SgmSolidFaceOrient, BrepBodiesAreNotChecked) {
  const int solid = makeSolid(true, {0, 0, 0, 0, 0, 0}, 2002);
  EXPECT_EQ(SgmUDbCheckSolidFaceOrientation(solid, 1, 1), 0);
  EXPECT_EQ(entryCodes(solid), (std::vector<int>{0, 0, 0, 0, 0, 0}));
}

TEST_F(SgmSolidFaceOrient, SideWithThreeCollapsedEdgesGetsCodeZero) {
  makeSolid(false, {0, 0, 0, 0, 0, 0});
  const std::vector<int32_t> side = planePatch({0, 3, 0}, {0, 0, 4}, {2, 0, 0});
  const int edges[12] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}, corners[4] = {0, 0, 0, 0};
  int code = -1;
  EXPECT_EQ(SgmDbDetermineFaceOrient(3, kTol, side.data(), edges, faces_[3], corners, &code), 0);
  EXPECT_EQ(code, 0);
}

TEST_F(SgmSolidFaceOrient, CollapsedEdgesOrientByEdgesNormalsAndDerivatives) {
  // The stored face: the plane patch (2 x 3) at the origin, normal +z.
  std::vector<int32_t> blob = planePatch({0, 0, 0}, {2, 0, 0}, {0, 3, 0});
  int found = 0, sense = 0, face = 0, status = -1;
  SgmDbCreateBodyFace(0, blob.data(), kTol, &found, &sense, &face, &status);
  ASSERT_EQ(status, 0);
  int e[4] = {}, loops[4] = {}, senses[4] = {};
  SgmFaceEdgeUses uses{face, 4, e, loops, senses};
  ASSERT_EQ(SgmDbGetFaceEdgeUses(&uses), 0);
  const std::vector<int32_t> same = planePatch({0, 0, 0}, {2, 0, 0}, {0, 3, 0});
  const std::vector<int32_t> turned = planePatch({0, 0, 0}, {0, 3, 0}, {2, 0, 0});  // normal -z
  struct Row {
    int collapsed;
    const std::vector<int32_t>* side;
    std::array<int, 4> edges;
    int code;
  } rows[] = {
      // One collapsed edge: the normals say reversed, the stored edges taken
      // backwards (e3 e2 e1 e0) match from position 1: rotation 3, code 7.
      {1, &turned, {e[2], e[1], e[0], e[3]}, 7},
      {1, &same, {e[1], e[2], e[3], e[0]}, 3},
      // Two collapsed edges: the first derivatives at the matching corner.
      {2, &same, {e[0], e[1], e[2], e[3]}, 0},
      {2, &same, {e[1], e[2], e[3], e[0]}, 3},
  };
  const int corners[4] = {0, 0, 0, 0};
  for (const Row& row : rows) {
    int edges[12];
    for (int k = 0; k < 4; ++k)
      edges[3 * k] = row.edges[static_cast<size_t>(k)], edges[3 * k + 1] = 1, edges[3 * k + 2] = 0;
    int code = -1;
    ASSERT_EQ(SgmDbDetermineFaceOrient(row.collapsed, kTol, row.side->data(), edges, face, corners, &code), 0)
        << row.collapsed << " " << row.code;
    EXPECT_EQ(code, row.code) << row.collapsed << " " << row.edges[0];
  }
  // Derivatives of a turned side that match the edges taken forwards but
  // not their corner, while the edges taken backwards match nowhere.
  int edges[12] = {e[0], 1, 0, e[1], 1, 0, e[2], 1, 0, e[3], 1, 0};
  int code = -1;
  EXPECT_EQ(SgmDbDetermineFaceOrient(2, kTol, turned.data(), edges, face, corners, &code), 38000451);
}

}  // namespace sgmfaceorienttest
