// Label conflicts and duplicate geometry: the batch flags, hard geometry,
// the preference and the user's answers to the questions.
#include <gtest/gtest.h>

#include "pref/env/env_pref.h"
#include "sgm/sgmdb.h"
#include "sgm/sgmlabelpolicy.h"
#include "tests/db/util/geom/geomTestUtil.h"
#include "utilities/message/message.h"

namespace {

// The button the form hook chooses; the buttons of the question are accept,
// refuse, accept for all, refuse for all, cancel.
int gButton = 0;
int gAsked = 0;
int chooseButton(int, int, const char*, const char*, int, const int*, int) {
  ++gAsked;
  return gButton;
}

class SgmLabelPolicy : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    GeomSession::SetUp();
    previous_ = UiSetFormHook(chooseButton);
    gAsked = 0;
    EnvPrefDelete("create_dup_geometry");
  }
  void TearDown() override {
    UiSetFormHook(previous_);
    EnvPrefDelete("create_dup_geometry");
    SgmDbClearHardGeometry();
    GeomSession::TearDown();
  }
  UiFormHook previous_ = nullptr;
};

TEST_F(SgmLabelPolicy, FreeTakenAndRefusedLabels) {
  geomtest::makePoint(0, 0, 0, 7);
  int accept = 0, refuse = 0;
  EXPECT_EQ(SgmDbEntityExistsOk(5, 7, &accept, &refuse), SGM_STS_BAD_ENTITY_KIND);
  EXPECT_EQ(SgmDbEntityExistsOk(1, 8, &accept, &refuse), 0);
  EXPECT_EQ(gAsked, 0);
  // Accept this one; refuse this one.
  gButton = 0;
  EXPECT_EQ(SgmDbEntityExistsOk(1, 7, &accept, &refuse), SGM_STS_LABEL_OVERWRITE);
  gButton = 1;
  EXPECT_EQ(SgmDbEntityExistsOk(1, 7, &accept, &refuse), SGM_STS_LABEL_REFUSED);
  EXPECT_EQ(gAsked, 2);
  // Accept for all: later conflicts are not asked.
  gButton = 2;
  EXPECT_EQ(SgmDbEntityExistsOk(1, 7, &accept, &refuse), SGM_STS_LABEL_OVERWRITE);
  EXPECT_EQ(accept, 1);
  EXPECT_EQ(SgmDbEntityExistsOk(1, 7, &accept, &refuse), SGM_STS_LABEL_OVERWRITE);
  EXPECT_EQ(gAsked, 3);
  // Refuse for all: every later call refuses, free labels too.
  accept = 0;
  gButton = 3;
  EXPECT_EQ(SgmDbEntityExistsOk(1, 7, &accept, &refuse), SGM_STS_LABEL_REFUSED);
  EXPECT_EQ(refuse, 1);
  EXPECT_EQ(SgmDbEntityExistsOk(1, 99, &accept, &refuse), SGM_STS_LABEL_REFUSED);
}

TEST_F(SgmLabelPolicy, HardGeometryIsNeverOverwritten) {
  const int32_t id = geomtest::makePoint(0, 0, 0, 11);
  SgmDbSetHardGeometry(1, id, 1);
  int accept = 1, refuse = 0;
  EXPECT_EQ(SgmDbEntityExistsOk(1, 11, &accept, &refuse), SGM_STS_LABEL_REFUSED);
  EXPECT_EQ(gAsked, 0);
}

TEST_F(SgmLabelPolicy, DuplicatesByFlagsPreferenceAndAnswers) {
  int create = 0, refuse = 0;
  // A hidden existing entity is always taken as a duplicate.
  EXPECT_EQ(SgmDbDuplicateGeometry(2, -4, &create, &refuse), 1);
  EXPECT_EQ(gAsked, 0);
  gButton = 1;
  EXPECT_EQ(SgmDbDuplicateGeometry(-2, 4, &create, &refuse), 0);
  gButton = 0;
  EXPECT_EQ(SgmDbDuplicateGeometry(3, 4, &create, &refuse), 1);
  gButton = 2;
  EXPECT_EQ(SgmDbDuplicateGeometry(3, 4, &create, &refuse), 1);
  EXPECT_EQ(create, 1);
  EXPECT_EQ(SgmDbDuplicateGeometry(3, 4, &create, &refuse), 1);
  EXPECT_EQ(gAsked, 3);
  // The preference decides for the batch before any question.
  create = refuse = 0;
  EnvPref* p = EnvPrefCreate("create_dup_geometry", ENV_PREF_INT, 0);
  ASSERT_NE(p, nullptr);
  p->value.i = 2;
  EXPECT_EQ(SgmDbDuplicateGeometry(2, 4, &create, &refuse), 0);
  EXPECT_EQ(refuse, 1);
  p->value.i = 1;
  EXPECT_EQ(SgmDbDuplicateGeometry(2, 4, &create, &refuse), 0);
  create = refuse = 0;
  EXPECT_EQ(SgmDbDuplicateGeometry(2, 4, &create, &refuse), 1);
  EXPECT_EQ(create, 1);
  EXPECT_EQ(gAsked, 3);
}

}  // namespace
