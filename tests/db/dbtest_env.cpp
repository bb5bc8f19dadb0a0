// The database tests run with the subsystems above the database registered
// with the session, as the translator registers them at start-up.
#include <gtest/gtest.h>

#include "db/fa/dbattrhooks.h"
#include "solidtools/pstools/edsps.h"
#include "results/DirectAccess/drastore.h"
#include "sgm/sgmhooks.h"
#include "sm/interface/smdbhooks.h"

namespace {

class DbStartupEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    DbRegisterLayerHooks();
    SmRegisterDbHooks();
    EdsPsRegisterDbSessionHooks();
    SgmRegisterDbSessionHooks();
    DraRegisterDbSessionHooks();
  }
};

[[maybe_unused]] ::testing::Environment* const dbStartup =
    ::testing::AddGlobalTestEnvironment(new DbStartupEnvironment);

}  // namespace
