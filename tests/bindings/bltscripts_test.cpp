// The bindings' built-ins called by script after the interpreter's own
// start-up and the registration functions of every table, as a host other
// than the translator makes them available.
#include "tests/bindings/bltscripts.h"

#include <gtest/gtest.h>

#include "tests/bindings/bltregister.h"
#include "lp/eval/lphandle.h"
#include "lp/eval/lpresservice.h"

namespace {

class BltScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    bltRegisterEveryTable();
    bltscripts::clean();
  }
  void TearDown() override { bltscripts::clean(); }
};

TEST_F(BltScripts, EveryNameOfEveryTableIsRegisteredAndCountsItsArguments) { bltscripts::checkEveryNameRegistered(); }

TEST_F(BltScripts, ScriptsGiveTheValuesWorkedByHand) { bltscripts::checkScripts(); }

class BltScriptsStored : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    geomtest::GeomSession::SetUp();
    bltRegisterEveryTable();
    // The host's start-up services of the list processor, as the
    // translator's.
    LpRegisterAppListServices();
    LpRegisterResultsService();
    bltscripts::clean();
  }
  void TearDown() override {
    bltscripts::clean();
    geomtest::GeomSession::TearDown();
  }
};

TEST_F(BltScriptsStored, ScriptsOverStoredGeometryGiveTheClosedForms) { bltscripts::checkStoredScripts(); }

}  // namespace
