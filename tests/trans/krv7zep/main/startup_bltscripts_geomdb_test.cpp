// The geometry database built-ins called by script over a stored model,
// after the translator's start-up.
#include <gtest/gtest.h>

#include "sgm/sgmstatus.h"
#include "tests/bindings/bltscripts_geomdb.h"
#include "trans/krv7zep/main/startup.h"

namespace {

class ZepStartUpBltScriptsGeomDb : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    geomtest::GeomSession::SetUp();
    zepStartUp();
    bltscripts::clean();
  }
  void TearDown() override {
    bltscripts::clean();
    (void)SgmDbAbortGeometryTracking();
    geomtest::GeomSession::TearDown();
  }
};

TEST_F(ZepStartUpBltScriptsGeomDb, ScriptsOverAStoredModelGiveTheValuesOfItsConstruction) {
  bltgeomdb::checkGeomDbScripts();
}

}  // namespace
