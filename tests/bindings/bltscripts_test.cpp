// The bindings' built-ins called by script after the interpreter's own
// start-up and the registration functions of every table, as a host other
// than the translator makes them available.
#include "tests/bindings/bltscripts.h"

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
#include "lp/eval/lphandle.h"
#include "lp/eval/lpresservice.h"
#include "lp/main/lpshape.h"
#include "sm/interface/sminit.h"

namespace {

// A fresh built-in table holding the interpreter's own built-ins and every
// table of the bindings, whatever earlier tests registered.
void bltRegisterEveryTable() {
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
  // The host's start-up gives the geometry services the list processor's
  // keyword texts, as the translator's does.
  LpRegisterGeometryTextHooks();
  SmBltAddRegistrar(ResUtlBltRegister);
  SmBltAddRegistrar(DraBltRegister);
}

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
