// The faces of a body written as surfaces of their own: labels given to
// unlabelled face surfaces, face blobs written through the surface writers,
// and the body deleted afterwards.
#include "sgm/sgmbodyparts.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "db/fem/group/currentgroup.h"
#include "db/fem/group/dbgroup.h"
#include "db/geometry/geomlabel.h"
#include "db/util/dbgeom.h"
#include "geom/eval/geosurface.h"
#include "pref/env/env_pref.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmstatus.h"
#include "sgm/sgmwrite.h"
#include "tests/db/util/catalogtest.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestblobs.h"
#include "utilities/message/message.h"

namespace sgmbodypartstest {

constexpr float kTol = 0.005f;

// The hook is a plain function without a context argument, so its answer and the codes it saw live
// in globals that SetUp resets.
int gButton = 0;
std::vector<int> gCodes;
int recordForm(int code, int, const char*, const char*, int, const int*, int) {
  gCodes.push_back(code);
  return gButton;
}

int countSurfaces() {
  int n = 0;
  int32_t id = 0;
  for (int st = mDbGetFirstSurface(&id); st == 0; st = mDbGetNextSurface(&id)) ++n;
  return n;
}

// A plane of the given size, written with the label; its id.
int writePlane(float a, float b, int label) {
  std::vector<int32_t> blob = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, a, b);
  int f[4] = {0, 0, 0, 0}, status = -1;
  SgmDbWriteSurface(blob.data(), kTol, &label, &f[0], &f[1], &f[2], &f[3], &status);
  EXPECT_EQ(status, 0);
  // The writer hands back no id here, so the highest one is taken as the new surface's. That holds
  // only while a new surface gets the highest id.
  int32_t id = 0, max = 0;
  EXPECT_EQ(mDbGetMaxSurfaceId(&max), 0);
  id = max;
  return id;
}

// A trimmed unit plane keeping the square [0.25, 0.75]^2.
std::vector<int32_t> trimmedSquare() {
  std::vector<int32_t> lists = {4};
  const double c[5][2] = {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}, {0.25, 0.25}};
  for (int s = 0; s < 4; ++s) {
    const double u0 = c[s][0], v0 = c[s][1], u1 = c[s + 1][0], v1 = c[s + 1][1];
    // Twelve reals an edge: start, end and twice the difference for u, the same for v, then the
    // edge's u and v ranges. Edge 0 gives 0.25, 0.75, 0.5, 0.5, 0.25, 0.25, 0, 0, 0.25, 0.75,
    // 0.25, 0.25.
    for (double f : {u0, u1, u1 - u0, u1 - u0, v0, v1, v1 - v0, v1 - v0, std::fmin(u0, u1), std::fmax(u0, u1),
                     std::fmin(v0, v1), std::fmax(v0, v1)})
      lists.push_back(sgmtest::word(static_cast<float>(f)));
  }
  // The second word is the parent's 1-based position in the data: these 2 words, 4 range words and
  // 1 + 4 * 12 = 49 list words come before it, so it is 6 + 49 + 1 = 56.
  std::vector<int32_t> data = {1, static_cast<int32_t>(6 + lists.size() + 1)};
  for (float f : {0.0f, 1.0f, 0.0f, 1.0f}) data.push_back(sgmtest::word(f));
  data.insert(data.end(), lists.begin(), lists.end());
  const std::vector<int32_t> parent = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  data.insert(data.end(), parent.begin(), parent.end());
  for (int32_t w : {4, 1, 1, 1, 1}) data.push_back(w);
  return sgmtest::surfaceBlob(SGM_SURFACE_FORM_TRIMMED, 1, 1, data);
}

class SgmBodyParts : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    // The base session comes first, since the groups are inserted into its database. The
    // preference is deleted further down so that no value set earlier bears on the duplicate
    // question.
    GeomSession::SetUp();
    SgmRegisterGeomServiceHooks();
    catalogtest::insertGroupsAndCurrentViewport(3);
    previous_ = UiSetFormHook(recordForm);
    gButton = 0;
    gCodes.clear();
    EnvPrefDelete("create_dup_geometry");
  }
  void TearDown() override {
    UiSetFormHook(previous_);
    // The current group is cached for the process; the next database has
    // groups of its own.
    dbGroupForgetCurrent();
    GeomSession::TearDown();
  }
  UiFormHook previous_ = nullptr;
};

TEST_F(SgmBodyParts, UnlabelledFaceSurfacesTakeTheNextLabels) {
  const int a = writePlane(1, 1, 4), b = writePlane(2, 1, -1), c = writePlane(3, 1, 7);
  // Label 11 belongs to no face passed below, yet it decides the new label: the next one is 11 + 1
  // = 12, not 7 + 1 = 8 as the faces alone would give.
  writePlane(4, 1, 11);
  const int body = geomtest::makeSolid(9);
  ASSERT_NE(body, 0);
  int group = 0;
  ASSERT_EQ(DbGetCurrentGroupId(&group), 0);
  const int ids[3] = {a, b, c};
  int labels[3] = {99, 99, 99};
  EXPECT_EQ(SgmUWriteBRepBodyParts(0, 3, ids, nullptr, nullptr, kTol, labels), 0);
  // A label the surface already had comes back negated and a newly given one positive. The second
  // call below therefore reports -12 for the same surface.
  EXPECT_EQ(std::vector<int>(labels, labels + 3), (std::vector<int>{-4, 12, -7}));
  int label = 0;
  ASSERT_EQ(DbGetSurfaceLabelFromId(b, &label), 0);
  EXPECT_EQ(label, 12);
  bool inGroup = false;
  int32_t member = 0, value = 0;
  for (int st = mDbGetFirstSurfaceInGroup(group, &member, &value); st == 0;
       st = mDbGetNextSurfaceInGroup(&member, &value))
    inGroup = inGroup || member == b;
  EXPECT_TRUE(inGroup);
  int solid = 0;
  EXPECT_EQ(DbGetSolidIdFromLabel(9, &solid), 0) << "a body label of 0 keeps the body";

  // The body is deleted when its label is given.
  EXPECT_EQ(SgmUWriteBRepBodyParts(9, 3, ids, nullptr, nullptr, kTol, labels), 0);
  EXPECT_EQ(std::vector<int>(labels, labels + 3), (std::vector<int>{-4, -12, -7}));
  EXPECT_NE(DbGetSolidIdFromLabel(9, &solid), 0);
}

TEST_F(SgmBodyParts, MissingFaceSurfaceStopsAndKeepsTheBody) {
  const int a = writePlane(1, 1, 4);
  geomtest::makeSolid(9);
  const int ids[3] = {a, 9999, a};
  int labels[3] = {5, 5, 5};
  EXPECT_NE(SgmUWriteBRepBodyParts(9, 3, ids, nullptr, nullptr, kTol, labels), 0);
  // The third id is valid and would give -4, so its 0 shows that the work stopped at 9999 and that
  // labels not reached are cleared rather than left at 5. The body stays, although its label was
  // given.
  EXPECT_EQ(labels[0], -4);
  EXPECT_EQ(labels[1], 0);
  EXPECT_EQ(labels[2], 0);
  int solid = 0;
  EXPECT_EQ(DbGetSolidIdFromLabel(9, &solid), 0);
}

TEST_F(SgmBodyParts, FaceBlobsAreWrittenOrTheEqualSurfaceIsKept) {
  // One trimmed face and one plain face, packed one after another.
  std::vector<int32_t> words = trimmedSquare();
  const int second = static_cast<int>(words.size());
  const std::vector<int32_t> plane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 2, 3);
  words.insert(words.end(), plane.begin(), plane.end());
  const int offsets[2] = {0, second};
  int labels[2] = {0, 0};
  EXPECT_EQ(SgmUWriteBRepBodyParts(0, 2, nullptr, offsets, words.data(), kTol, labels), 0);
  EXPECT_GT(labels[0], 0);
  EXPECT_GT(labels[1], 0);
  EXPECT_EQ(countSurfaces(), 2);
  int id = 0;
  ASSERT_EQ(DbGetSurfaceIdFromLabel(labels[0], &id), 0);
  const int32_t* stored = nullptr;
  ASSERT_EQ(DbGetSurfaceBlob(id, &stored), 0);
  EXPECT_EQ(stored[0], SGM_SURFACE_FORM_TRIMMED);

  // Again, with the duplicate question answered "keep": the labels of the
  // kept surfaces come back and nothing new is stored.
  gButton = 1;
  std::vector<int32_t> again = trimmedSquare();
  again.insert(again.end(), plane.begin(), plane.end());
  int labels2[2] = {0, 0};
  EXPECT_EQ(SgmUWriteBRepBodyParts(0, 2, nullptr, offsets, again.data(), kTol, labels2), 0);
  // A kept surface's label comes back positive here, not negated as it is for faces passed by id.
  EXPECT_EQ(labels2[0], labels[0]);
  EXPECT_EQ(labels2[1], labels[1]);
  EXPECT_EQ(countSurfaces(), 2);
}

TEST_F(SgmBodyParts, FaceThatCannotBeWrittenIsShownAndSkipped) {
  // A trimmed face without loops, then a good plane.
  std::vector<int32_t> bad = sgmtest::surfaceBlob(SGM_SURFACE_FORM_TRIMMED, 1, 1, {0, 7, 0, 0, 0, 0});
  const std::vector<int32_t> parent = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE);
  bad.insert(bad.end(), parent.begin(), parent.end());
  // The parent was appended after the blob was built, so the length word is set again to take it
  // in. The 7 in the data already points right behind the six data words.
  bad[1] = static_cast<int32_t>(bad.size());
  std::vector<int32_t> words = bad;
  const int second = static_cast<int>(words.size());
  const std::vector<int32_t> plane = sgmtest::surfaceBlob(SGM_SURFACE_FORM_PLANE, 2, 3);
  words.insert(words.end(), plane.begin(), plane.end());
  const int offsets[2] = {0, second};
  int labels[2] = {5, 5};
  // Unlike a missing id, a face that cannot be written neither ends the work nor changes the
  // status; its label of 0 and the form shown are what tell of it.
  EXPECT_EQ(SgmUWriteBRepBodyParts(0, 2, nullptr, offsets, words.data(), kTol, labels), 0);
  EXPECT_EQ(labels[0], 0);
  EXPECT_GT(labels[1], 0);
  ASSERT_FALSE(gCodes.empty());
  EXPECT_EQ(gCodes.front(), 38000464) << "the failure is shown";
}

}  // namespace sgmbodypartstest
