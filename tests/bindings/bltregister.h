// The built-in table that the script tests of the bindings run with: the
// interpreter's own built-ins and every table of the bindings, as a host
// other than the translator registers them.
#pragma once

#include "bindings/dra/drablt.h"
#include "bindings/lp/lpblt.h"
#include "bindings/res/resutlblt.h"
#include "bindings/sgm/sgmdbblt.h"
#include "bindings/sgm/sgmintersectblt.h"
#include "bindings/sgm/sgmsrfprpblt.h"
#include "bindings/sgm/sgmtoolkitblt.h"
#include "bindings/sgm/sgmtransformblt.h"
#include "bindings/sgm/sgmutilblt.h"
#include "lp/main/lpshape.h"
#include "sm/interface/sminit.h"

// A fresh table, whatever earlier tests registered. The host's start-up
// also gives the geometry services the list processor's keyword texts, as
// the translator's does.
inline void bltRegisterEveryTable() {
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
  LpRegisterGeometryTextHooks();
  SmBltAddRegistrar(ResUtlBltRegister);
  SmBltAddRegistrar(DraBltRegister);
}
