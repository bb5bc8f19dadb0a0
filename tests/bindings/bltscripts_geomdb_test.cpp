// The geometry database built-ins called by script over a stored model,
// after the interpreter's own start-up and the registration functions of
// every table, as a host other than the translator makes them available.
#include "tests/bindings/bltscripts_geomdb.h"

#include <gtest/gtest.h>

#include "bindings/dra/drablt.h"
#include "bindings/lp/lpblt.h"
#include "bindings/res/resutlblt.h"
#include "bindings/sgm/sgmdbblt.h"
#include "bindings/sgm/sgmintersectblt.h"
#include "bindings/sgm/sgmsrfprpblt.h"
#include "bindings/sgm/sgmtoolkitblt.h"
#include "bindings/sgm/sgmtransformblt.h"
#include "bindings/sgm/sgmutilblt.h"
#include "db/util/dbhooks.h"
#include "lp/main/lpshape.h"
#include "sgm/sgmhooks.h"
#include "sm/interface/sminit.h"

namespace {

class BltScriptsGeomDb : public geomtest::GeomSession {
 protected:
  void SetUp() override {
    geomtest::GeomSession::SetUp();
    SmBltFreeAll();
    SmInit();
    SmBltInit();
    SgmBltTransformRegister();
    SgmBltToolkitRegister();
    SgmBltUtilRegister();
    SgmDbBltRegister();
    SgmBltSrfPrpRegister();
    SgmBltIntersectRegister();
    LpBltRegister();
    SmBltAddRegistrar(ResUtlBltRegister);
    SmBltAddRegistrar(DraBltRegister);
    // The host's start-up gives the geometry services the list processor's
    // texts and the database its geometry services, as the translator's.
    LpRegisterGeometryTextHooks();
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
