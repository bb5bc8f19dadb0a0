#include <gtest/gtest.h>

#include <string>

#include "isolate.h"
#include "utilities/sys/app.h"

namespace {

// The identity the process had before a test set its own, put back after it: the tests that run
// later in the process (such as the one that checks the undefined identity a process starts with)
// find it as it was.
// The override flag is off in a process that never set it.
class AppIdentity : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = AppGetName(), release_ = AppGetRelease(), version_ = AppGetVersion(), build_ = AppGetBuild();
    preRelease_ = AppGetPreRelease();
  }
  void TearDown() override {
    AppSetName(name_.c_str());
    AppSetVersion(release_.c_str(), version_.c_str());
    AppSetBuild(build_.c_str());
    AppSetPreRelease(preRelease_);
    AppSetOverride(0);
  }

 private:
  std::string name_, release_, version_, build_;
  int preRelease_ = 0;
};

}  // namespace

TEST_F(AppIdentity, StartsUndefined) {
  auto r = RunIsolated({}, [] {
    std::printf("%s|%s|%s|%s|%d|%d\n", AppGetName(), AppGetRelease(), AppGetVersion(), AppGetBuild(),
                AppGetPreRelease(), AppIsOtherEdition());
  });
  EXPECT_EQ(r.out, "*UNDEFINED*|*UNDEFINED*|*UNDEFINED*|*UNDEFINED*|0|1\n");
}

TEST_F(AppIdentity, SettersKeepTheirLimits) {
  AppSetName(std::string(60, 'n').c_str());
  EXPECT_EQ(std::string(AppGetName()), std::string(50, 'n'));
  AppSetVersion(std::string(80, 'r').c_str(), std::string(55, 'v').c_str());
  EXPECT_EQ(std::string(AppGetRelease()), std::string(75, 'r'));
  EXPECT_EQ(std::string(AppGetVersion()), std::string(50, 'v'));
  AppSetBuild(std::string(40, 'b').c_str());
  EXPECT_EQ(std::string(AppGetBuild()), std::string(33, 'b'));

  AppSetName("KRV7/ZEPRA");
  AppSetVersion("16.1.066 (hvostek.zkp2008)", "2008 r2");
  AppSetBuild("Thu Jul 8 07:40:43 PDT 2010");
  char buf[128];
  AppCopyName(buf);
  EXPECT_STREQ(buf, "KRV7/ZEPRA");
  AppCopyRelease(buf);
  EXPECT_STREQ(buf, "16.1.066 (hvostek.zkp2008)");
  AppCopyVersion(buf);
  EXPECT_STREQ(buf, "2008 r2");
  AppCopyBuild(buf);
  EXPECT_STREQ(buf, "Thu Jul 8 07:40:43 PDT 2010");
}

TEST_F(AppIdentity, OtherEdition) {
  AppSetName("Quillmonte");
  EXPECT_EQ(AppIsOtherEdition(), 0);
  AppSetName("Quillmonte ");
  EXPECT_EQ(AppIsOtherEdition(), 1);
  AppSetName("Korvin-Pre");
  EXPECT_EQ(AppIsOtherEdition(), 1);
}

TEST_F(AppIdentity, ProductAndCompany) {
  AppSetOverride(1);
  AppSetPreRelease(0);
  EXPECT_STREQ(AppGetProductName(), "Korvin 2008r2");
  AppSetPreRelease(7);
  EXPECT_EQ(AppGetPreRelease(), 7);
  EXPECT_EQ(AppIsPreRelease(), 1);
  EXPECT_STREQ(AppGetProductName(), "Korvin 2008r2 Pre-Release ");
  char buf[64];
  AppCopyProductName(buf);
  EXPECT_STREQ(buf, "Korvin 2008r2 Pre-Release ");
  AppSetPreRelease(0);
  EXPECT_EQ(AppIsPreRelease(), 0);
  EXPECT_STREQ(AppGetCompanyName(), "TKV.Software");
}
