// The geometry services' built-ins through scripts.
#include "bindings/sgm/sgmblt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sgm/sgmps.h"
#include "sm/interface/smblt.h"
#include "tests/sm/smtestrun.h"

namespace {

void sgmBltReady() {
  SmInit();
  SgmBltRegister();
}

// The geometry processing mode: each call answers the mode before it; -1
// only asks.
TEST(SgmBlt, PollOptionSetsTheProcessingMode) {
  sgmBltReady();
  smtest::Clean({});
  const int start = SgmSetProcessingMode(-1);
  EXPECT_EQ(smtest::Run("write(sys_poll_option(2), sys_poll_option(-1), sys_poll_option(5), sys_poll_option(-1))"),
            (std::vector<std::string>{std::to_string(start), "2", "2", "5"}));
  EXPECT_EQ(SgmSetProcessingMode(start), 5);
}

TEST(SgmBlt, PollOptionWithoutItsArgumentGivesTheCountError) {
  sgmBltReady();
  smtest::Clean({});
  smtest::Run("write(sys_poll_option())");
  EXPECT_EQ(SmMsgFirstCode(), 7000018);
  smtest::Clean({});
}

}  // namespace
