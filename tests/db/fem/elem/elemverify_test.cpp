// Element verification thresholds per analysis code and test.
#include "db/fem/elem/elemverify.h"

#include "tests/db/pref/dbmodeltest.h"

using dbtest::MessageCapture;

namespace {

// Seeds analysis codes 41 and 42 as CodeA and CodeB, because thresholds are addressed by code
// name.
class ElemVerifyTest : public dbmodeltest::ModelDbTest {
 protected:
  void SetUp() override {
    ModelDbTest::SetUp();
    for (int id : {41, 42}) {
      KdbRef<AnalysisCode> c;
      // An id that already exists is reused, since a second insert would clash; either way the row
      // is then renamed.
      if (!AnalysisCode::lookup(c, id).isOk()) {
        ASSERT_TRUE(AnalysisCode::insert(c, id).isOk());
      }
      ASSERT_TRUE(c->set_name(id == 41 ? "CodeA" : "CodeB").isOk());
      ASSERT_TRUE(c.update().isOk());
    }
  }
};

TEST_F(ElemVerifyTest, SetInsertsOnceThenUpdates) {
  MessageCapture capture;
  const int before = ElementVerificationParms::getCount();
  float t = -1;
  // A missing threshold leaves the output alone, so -1 survives.
  EXPECT_EQ(DbGetElemVerificationParm("CodeA", 3, &t), 13000086);
  EXPECT_EQ(t, -1);
  ASSERT_EQ(DbSetElemVerificationParm("CodeA", 3, 0.5f), 0);
  ASSERT_EQ(DbSetElemVerificationParm("CodeA", 3, 0.75f), 0);
  ASSERT_EQ(DbSetElemVerificationParm("CodeB", 3, 2.0f), 0);
  ASSERT_EQ(DbSetElemVerificationParm("CodeA", 4, 9.0f), 0);
  // Four sets make three rows: the second one for CodeA and test 3 overwrites 0.5 with 0.75.
  EXPECT_EQ(ElementVerificationParms::getCount(), before + 3);
  struct Case {
    const char* code;
    int test;
    int status;
    float value;
  };
  // Code and test together form the key. CodeB has no threshold for test 4 and gives 13000086,
  // while an unknown code name gives 13000090.
  const Case cases[] = {{"CodeA", 3, 0, 0.75f},
                        {"CodeB", 3, 0, 2.0f},
                        {"CodeA", 4, 0, 9.0f},
                        {"CodeB", 4, 13000086, -1},
                        {"Nothing", 3, 13000090, -1}};
  for (const Case& c : cases) {
    t = -1;
    EXPECT_EQ(DbGetElemVerificationParm(c.code, c.test, &t), c.status) << c.code << c.test;
    EXPECT_EQ(t, c.value) << c.code << c.test;
  }
  EXPECT_EQ(DbSetElemVerificationParm("Nothing", 3, 1.0f), 13000090);
  EXPECT_TRUE(MessageCapture::lines().empty());
}

}  // namespace
