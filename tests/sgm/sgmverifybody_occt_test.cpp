// B-rep body verification on bodies held by the kernel and written face by
// face as trimmed surfaces: a sound block with a cylindrical hole verifies
// with the closed-form volume; the same body with a face left out (an open
// shell) or with the hole loop of its top face reversed is flagged.
#include <gtest/gtest.h>

#include <gp_Ax2.hxx>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "db/geometry/geomlabel.h"
#include "db/util/dbgeom.h"
#include "geom/eval/geosurface.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmfacebody.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmincongruent.h"
#include "sgm/sgmmodify.h"
#include "sgm/sgmps.h"
#include "sgm/sgmverifybody.h"
#include "sgm/sgmwrite.h"
#include "tests/db/geometry/geomlisttest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmkernelbody.h"
#include "tests/sgm/sgmtestblobs.h"
#include "utilities/message/message.h"

namespace sgmverifybodytest {

constexpr float kTol = 0.005f;
constexpr double kPi = 3.14159265358979323846;

class SgmVerifyKernelBody : public sgmtest::KernelBodySession {
 protected:
  void SetUp() override {
    KernelBodySession::SetUp();
    const int body = receive(sgmtest::blockWithHole());
    ASSERT_NE(body, 0);
    for (int face : faces(body)) {
      std::vector<int32_t> blob = cadFaceBlob(face);
      int label = 0, f[4] = {0, 0, 0, 0}, status = -1;
      SgmDbWriteTrimmedSurface(blob.data(), kTol, &label, &f[0], &f[1], &f[2], &f[3], &status);
      ASSERT_EQ(status, 0);
      int id = 0;
      ASSERT_EQ(DbGetSurfaceIdFromLabel(label, &id), 0);
      faces_.push_back(id);
    }
    ASSERT_EQ(faces_.size(), 7u);
  }
  // A B-rep solid (form 2002) with the label on the faces.
  static int makeBody(int label, const std::vector<int>& faces) {
    RecordKey key{0, 0};
    const int id = geomtest::makeGeom(DB_REL_SOLID, DB_SOLID_GEOM_KEY, label, 2002, {}, &key);
    std::vector<int32_t> items;
    for (int f : faces) items.insert(items.end(), {f, 1, 0});
    geomtest::setItems(key, DB_SOLID_SURFACES_COUNT, DB_SOLID_SURFACES_KEY, items);
    return id;
  }
  // With the parameterisation requested: a body of seven trimmed faces
  // stays an ordinary body (form 2002).
  static int verify(int label, float* volume, SgmBRepBodyValues* values) {
    SgmBRepBodyInput in{};
    in.flags[SGM_BREP_GIVEN_LABEL] = 1;
    in.flags[SGM_BREP_PARAMETERIZE] = 1;
    values->label = label;
    int form = 0;
    const int st = SgmVerifyBRepBody(1, 0, &in, kTol, values, &form, volume);
    if (st == 0) {
      EXPECT_EQ(form, 2002);
    }
    return st;
  }
  // The edge uses of a stored face: curve id to sense.
  static std::map<int, std::vector<int>> uses(int face) {
    int nl = 0, ne = 0, st = 0;
    SgmDbGetNumLoopsFace(face, 0, &nl, &ne, nullptr, &st);
    std::vector<int> loops(static_cast<size_t>(ne)), curves(static_cast<size_t>(ne)), senses(static_cast<size_t>(ne));
    EXPECT_EQ(SgmDbGetGFaceEdgeIds(face, 0, ne, loops.data(), curves.data(), senses.data()), 0);
    std::map<int, std::vector<int>> out;
    for (int k = 0; k < ne; ++k) out[curves[static_cast<size_t>(k)]].push_back(senses[static_cast<size_t>(k)]);
    return out;
  }
  std::vector<int> faces_;
};

TEST_F(SgmVerifyKernelBody, SoundBodyVerifiesOutwardWithItsVolume) {
  makeBody(1, faces_);
  float volume = -1;
  SgmBRepBodyValues values;
  EXPECT_EQ(verify(1, &volume, &values), 0);
  EXPECT_EQ(values.faceCount, 7);
  EXPECT_GT(values.id, 0);
  const double want = 40.0 * 30 * 20 - kPi * 36 * 20;
  EXPECT_NEAR(volume, want, 1e-4 * want);
  // Every shared edge is run one way by one face and the other way by the
  // other (a seam twice by its own face).
  std::map<int, std::vector<int>> all;
  for (int f : faces_)
    for (const auto& [curve, senses] : uses(f))
      for (int s : senses) all[curve].push_back(s);
  for (const auto& [curve, senses] : all) {
    ASSERT_EQ(senses.size(), 2u) << "curve " << curve;
    EXPECT_NE(senses[0] != 0, senses[1] != 0) << "curve " << curve;
  }
  int pending = 0;
  SgmIncongruentGeomPending(&pending);
  EXPECT_EQ(pending, 0);
  // Verified again, nothing changes and the volume stays positive.
  float again = -1;
  EXPECT_EQ(verify(1, &again, &values), 0);
  EXPECT_NEAR(again, want, 1e-4 * want);
}

TEST_F(SgmVerifyKernelBody, OpenShellIsIncongruentAtTheHolesEdges) {
  // Without the cylinder face, the two circles of the hole belong to one
  // face each.
  int cylinder = 0;
  for (int f : faces_) {
    const std::map<int, std::vector<int>> u = uses(f);
    for (const auto& [curve, senses] : u)
      if (senses.size() == 2) cylinder = f;  // its seam
  }
  ASSERT_NE(cylinder, 0);
  std::vector<int> open;
  for (int f : faces_)
    if (f != cylinder) open.push_back(f);
  makeBody(2, open);
  std::vector<int> circles;
  for (const auto& [curve, senses] : uses(cylinder))
    if (senses.size() == 1) circles.push_back(curve);
  ASSERT_EQ(circles.size(), 2u);
  float volume = -1;
  SgmBRepBodyValues values;
  EXPECT_EQ(verify(2, &volume, &values), SGM_STS_VERIFY_INCONGRUENT);
  const int n = SgmIncongruentGeomListCount(SGM_INCONGRUENT_MARKERS);
  std::vector<int> pairs(static_cast<size_t>(2 * n));
  SgmIncongruentGeomMarkers(n, pairs.data());
  std::vector<int> marked;
  for (int k = 0; k < n; ++k) {
    EXPECT_EQ(pairs[static_cast<size_t>(2 * k)], 2);
    marked.push_back(pairs[static_cast<size_t>(2 * k + 1)]);
  }
  std::sort(marked.begin(), marked.end());
  marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
  std::sort(circles.begin(), circles.end());
  EXPECT_EQ(marked, circles);
  EXPECT_EQ(SgmIncongruentGeomCountHighlights(), 2) << "the top and bottom faces";
}

TEST_F(SgmVerifyKernelBody, FaceWithAReversedLoopCannotBeOriented) {
  // The face with two loops whose second loop holds a curve of the hole:
  // its hole loop is run the other way, the rest of the face as it was.
  int top = 0;
  for (int f : faces_) {
    int nl = 0, ne = 0, st = 0;
    SgmDbGetNumLoopsFace(f, 0, &nl, &ne, nullptr, &st);
    if (nl == 2) top = f;
  }
  ASSERT_NE(top, 0);
  int nl = 0, ne = 0, st = 0;
  SgmDbGetNumLoopsFace(top, 0, &nl, &ne, nullptr, &st);
  std::vector<int> loops(static_cast<size_t>(ne)), curves(static_cast<size_t>(ne)), senses(static_cast<size_t>(ne));
  ASSERT_EQ(SgmDbGetGFaceEdgeIds(top, 0, ne, loops.data(), curves.data(), senses.data()), 0);
  for (int k = 0; k < ne; ++k)
    if (loops[static_cast<size_t>(k)] == 2) senses[static_cast<size_t>(k)] = senses[static_cast<size_t>(k)] ? 0 : 1;
  ASSERT_EQ(
      SgmDbModifySurfaceRecord(SGM_MODIFY_TOPOLOGY, top, 0, nullptr, ne, curves.data(), loops.data(), senses.data()),
      0);
  makeBody(3, faces_);
  float volume = -1;
  SgmBRepBodyValues values;
  EXPECT_EQ(verify(3, &volume, &values), SGM_STS_VERIFY_UNORIENTED);
}

TEST(SgmVerifyParts, QuadEdgesFlipAndCurvesCoincide) {
  int ids[4] = {11, 12, 13, 14}, senses[4] = {0, 1, 5, 0};
  SgmVerifyFlipQuadEdges(ids, senses);
  EXPECT_EQ(std::vector<int>(ids, ids + 4), (std::vector<int>{14, 13, 12, 11}));
  EXPECT_EQ(std::vector<int>(senses, senses + 4), (std::vector<int>{0, 1, 0, 1}));

  const float a0[3] = {0, 0, 0}, a1[3] = {10, 0, 0}, off[3] = {0, 0.1f, 0}, off1[3] = {10, 0.1f, 0};
  const float bent[3] = {10, 0.0f, 0.001f};
  const std::vector<int32_t> a = sgmtest::lineBlob(a0, a1), back = sgmtest::lineBlob(a1, a0);
  const std::vector<int32_t> shifted = sgmtest::lineBlob(off, off1), near = sgmtest::lineBlob(a0, bent);
  struct Case {
    const std::vector<int32_t>* b;
    float tolerance;
    int status;
  } cases[] = {{&a, 0.005f, 0},     {&back, 0.005f, 0}, {&shifted, 0.005f, SGM_STS_VERIFY_INCONGRUENT},
               {&shifted, 0.2f, 0}, {&near, 0.005f, 0}, {&near, 0.0001f, SGM_STS_VERIFY_INCONGRUENT}};
  for (const Case& c : cases) EXPECT_EQ(SgmVerifyEdgesCoincide(c.tolerance, a.data(), c.b->data()), c.status);
}

TEST(SgmVerifyParts, NothingIdentifiesTheBody) {
  SgmBRepBodyInput in{};
  SgmBRepBodyValues values;
  int form = 0;
  EXPECT_EQ(SgmVerifyBRepBody(1, 0, &in, kTol, &values, &form, nullptr), -1);
}

}  // namespace sgmverifybodytest
