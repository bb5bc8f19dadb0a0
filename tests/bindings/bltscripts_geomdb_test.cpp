// The geometry database built-ins called by script over a stored model,
// after the interpreter's own start-up and the registration functions of
// every table, as a host other than the translator makes them available.
#include "tests/bindings/bltscripts_geomdb.h"

#include <gtest/gtest.h>

#include "tests/bindings/bltregister.h"
#include "db/util/dbhooks.h"
#include "sgm/sgmhooks.h"

namespace {

class BltScriptsGeomDb : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    geomtest::GeomSession::SetUp();
    bltRegisterEveryTable();
    // The host's start-up gives the database its geometry services, as the
    // translator's.
    previousHooks_ = dbGeomServiceHooks();
    SgmRegisterGeomServiceHooks();
    bltscripts::clean();
  }
  void TearDown() override {
    bltscripts::clean();
    (void)SgmDbAbortGeometryTracking();
    geomtest::GeomSession::TearDown();
    DbSetGeomServiceHooks(previousHooks_);
  }
  DbGeomServiceHooks previousHooks_{};
};

TEST_F(BltScriptsGeomDb, ScriptsOverAStoredModelGiveTheValuesOfItsConstruction) { bltgeomdb::checkGeomDbScripts(); }

}  // namespace
