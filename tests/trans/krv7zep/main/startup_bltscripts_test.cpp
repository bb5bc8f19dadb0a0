// The bindings' built-ins called by script after the translator's start-up.
#include <gtest/gtest.h>

#include "sm/interface/smmsg.h"
#include "tests/bindings/bltscripts.h"
#include "trans/krv7zep/main/startup.h"

namespace {

class ZepStartUpBltScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    zepStartUp();
    bltscripts::clean();
  }
  void TearDown() override { bltscripts::clean(); }
};

// A table made afresh after start-up holds every name again, with no name
// registered twice.
TEST_F(ZepStartUpBltScripts, EveryNameOfEveryTableIsRegisteredAndCountsItsArguments) {
  SmMsgFirstClear();
  SmBltFreeAll();
  SmBltInit();
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  bltscripts::checkEveryNameRegistered();
}

TEST_F(ZepStartUpBltScripts, ScriptsGiveTheValuesWorkedByHand) { bltscripts::checkScripts(); }

class ZepStartUpBltScriptsStored : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    geomtest::GeomSession::SetUp();
    zepStartUp();
    bltscripts::clean();
  }
  void TearDown() override {
    bltscripts::clean();
    geomtest::GeomSession::TearDown();
  }
};

TEST_F(ZepStartUpBltScriptsStored, ScriptsOverStoredGeometryGiveTheClosedForms) { bltscripts::checkStoredScripts(); }

}  // namespace
