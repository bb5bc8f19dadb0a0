// Face groups of the CAD link on a received cylinder (three faces): faces
// marked suspect or invalid bring the database entities tied to their kernel
// tags into a group named after the prefix; a used group is announced once
// until the caches are reset; a group created for faces without entities is
// removed again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "db/fem/group/dbgroup.h"
#include "db/util/dbgeom.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadlink.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmhooks.h"
#include "sgm/sgmparttag.h"
#include "sgm/sgmps.h"
#include "sgm/sgmsuspect.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "tests/sgm/sgmtestkernel.h"
#include "utilities/message/message.h"

namespace {

struct Shown {
  int code;
  std::string text;
};
std::vector<Shown>& shown() {
  static std::vector<Shown> s;
  return s;
}
int formHook(int code, int, const char*, const char* text, int, const int*, int) {
  shown().push_back({code, text ? text : ""});
  return 1;
}

class SgmSuspectFaces : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    SgmRegisterDbSessionHooks();
    GeomSession::SetUp();
    if (!SgmPsKernelStarted()) {
      ASSERT_EQ(SgmPsStartModeller(), 0);
    }
    SgmPsResetCaches();
    before_ = UiSetFormHook(formHook);
    shown().clear();
    body_ = sgmtest::receiveCylinder();
    ASSERT_GT(body_, 0);
    int n = 0;
    int* f = nullptr;
    ASSERT_EQ(PK_BODY_ask_faces(body_, &n, &f), 0);
    faces_.assign(f, f + n);
    PK_MEMORY_free(f);
    ASSERT_EQ(faces_.size(), 3u);
    model_ = geomtest::makeCadModel("wing", 101867);
    ASSERT_GT(model_, 0);
  }
  void TearDown() override {
    (void)UiSetFormHook(before_);
    SgmPsResetCaches();
    GeomSession::TearDown();
    if (SgmPsKernelStarted()) (void)SgmPsStopModeller();
  }
  // Marks the entity with the first value of the named integer attribute.
  static void mark(int entity, const char* name, int value) {
    int def = 0, type = SK_FIELD_INT, attrib = 0;
    ASSERT_EQ(PK_ATTDEF_find(name, &def), 0);
    if (!def) {
      ASSERT_EQ(PK_ATTDEF_create(name, 1, &type, &def), 0);
    }
    ASSERT_EQ(PK_ATTRIB_create_empty(entity, def, &attrib), 0);
    const int values[2] = {value, 7};
    ASSERT_EQ(PK_ATTRIB_set_ints(attrib, 0, 2, values), 0);
  }
  // n database surfaces tied to the kernel tag by one tag record.
  std::vector<int> tie(int kernelTag, int n) {
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) ids.push_back(geomtest::makeSurface());
    const char* handles[1] = {"h"};
    const int tags[1] = {kernelTag}, kinds[1] = {0};
    EXPECT_EQ(SgmDbCCadModelTagEntry(model_, SGM_CAD_KIND_SURFACE, 1, n, 0, handles, tags, kinds, ids.data(), nullptr,
                                     nullptr),
              0);
    return ids;
  }
  static int groupId(const std::string& name) {
    int id = 0;
    return DbFGetGroupIdByName(name.c_str(), &id) == 0 ? id : 0;
  }
  static std::vector<int> surfacesIn(int group) {
    std::vector<int> out;
    int32_t member = 0, value = 0;
    for (int st = mDbGetFirstSurfaceInGroup(group, &member, &value); st == 0;
         st = mDbGetNextSurfaceInGroup(&member, &value))
      out.push_back(member);
    std::sort(out.begin(), out.end());
    return out;
  }
  UiFormHook before_ = nullptr;
  int body_ = 0;
  std::vector<int> faces_;
  int32_t model_ = 0;
};

TEST_F(SgmSuspectFaces, MarkedFacesGatherTheirEntitiesAndTheGroupIsAnnouncedOnce) {
  mark(faces_[0], SGM_ATT_UG_SUSPECTS, 1);
  mark(faces_[1], SGM_ATT_UG_SUSPECTS, 0);  // marked, but not suspect
  const std::vector<int> suspect = tie(faces_[0], 2);
  const std::vector<int> sound = tie(faces_[1], 1);
  (void)tie(faces_[2], 1);

  SgmPsGroupUgSuspectFaces("wing", body_);
  const int group = groupId("wing_UG_SUSPECT");
  ASSERT_GT(group, 0);
  EXPECT_EQ(surfacesIn(group), suspect);
  EXPECT_EQ(sgmCadLinkCaches().suspect.group, group);
  EXPECT_EQ(sgmCadLinkCaches().suspect.used, 1);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].code, SGM_MSG_UG_SUSPECT_GROUP);
  EXPECT_NE(shown()[0].text.find("wing_UG_SUSPECT"), std::string::npos) << shown()[0].text;
  EXPECT_EQ(groupId("wing_UG_INVALID"), 0);

  // A second body's run joins the same group silently; after the reset the
  // group is announced again.
  SgmPsGroupUgSuspectFaces("wing", body_);
  EXPECT_EQ(shown().size(), 1u);
  EXPECT_EQ(surfacesIn(group), suspect);
  SgmPsResetCaches();
  EXPECT_EQ(sgmCadLinkCaches().suspect.group, 0);
  SgmPsGroupUgSuspectFaces("wing", body_);
  ASSERT_EQ(shown().size(), 2u);
  EXPECT_EQ(shown()[1].code, SGM_MSG_UG_SUSPECT_GROUP);
  EXPECT_EQ(groupId("wing_UG_SUSPECT"), group);
}

TEST_F(SgmSuspectFaces, InvalidMarkOnTheFaceElseOnItsSurface) {
  // Face 0: invalid through its surface. Face 1: its own mark 0 decides,
  // though its surface says invalid. Face 2: marked invalid itself.
  int surf0 = 0, surf1 = 0;
  ASSERT_EQ(PK_FACE_ask_surf(faces_[0], &surf0), 0);
  ASSERT_EQ(PK_FACE_ask_surf(faces_[1], &surf1), 0);
  ASSERT_NE(surf0, surf1);
  mark(surf0, SGM_ATT_UG_INVALID, 1);
  mark(faces_[1], SGM_ATT_UG_INVALID, 0);
  mark(surf1, SGM_ATT_UG_INVALID, 1);
  mark(faces_[2], SGM_ATT_UG_INVALID, 1);
  std::vector<int> expected = tie(faces_[0], 1);
  (void)tie(faces_[1], 2);
  const std::vector<int> third = tie(faces_[2], 1);
  expected.insert(expected.end(), third.begin(), third.end());
  std::sort(expected.begin(), expected.end());

  SgmPsGroupUgSuspectFaces("wing", body_);  // nothing is suspect
  EXPECT_EQ(groupId("wing_UG_SUSPECT"), 0);
  SgmPsGroupUgInvalidFaces("wing", body_);
  const int group = groupId("wing_UG_INVALID");
  ASSERT_GT(group, 0);
  EXPECT_EQ(surfacesIn(group), expected);
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].code, SGM_MSG_UG_INVALID_GROUP);
  EXPECT_EQ(sgmCadLinkCaches().invalid.group, group);
  EXPECT_EQ(sgmCadLinkCaches().suspect.group, 0);
}

TEST_F(SgmSuspectFaces, AGroupThatGainedNothingIsRemovedUnlessItWasThereBefore) {
  mark(faces_[2], SGM_ATT_UG_SUSPECTS, 1);  // no database entity has its tag
  SgmPsGroupUgSuspectFaces("flap", body_);
  EXPECT_EQ(groupId("flap_UG_SUSPECT"), 0);
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(sgmCadLinkCaches().suspect.used, 0);

  // A group of that name made earlier keeps its members.
  ASSERT_EQ(DbCreateGroupByName("flap_UG_SUSPECT"), 0);
  const int kept = groupId("flap_UG_SUSPECT");
  SgmPsGroupUgSuspectFaces("flap", body_);
  EXPECT_EQ(groupId("flap_UG_SUSPECT"), kept);
  EXPECT_TRUE(shown().empty());
}

TEST_F(SgmSuspectFaces, WithoutTheMarkDefinitionNothingHappens) {
  int def = 0;
  ASSERT_EQ(PK_ATTDEF_find(SGM_ATT_UG_SUSPECTS, &def), 0);
  if (def) GTEST_SKIP() << "the kernel session already holds the definition";
  (void)tie(faces_[0], 1);
  SgmPsGroupUgSuspectFaces("wing", body_);
  SgmPsGroupUgInvalidFaces("wing", body_);
  EXPECT_EQ(groupId("wing_UG_SUSPECT"), 0);
  EXPECT_EQ(groupId("wing_UG_INVALID"), 0);
  EXPECT_TRUE(shown().empty());
}

}  // namespace
