// The element-library tests run with the element layer's session listeners registered, as the
// translator registers them at start-up.
#include <gtest/gtest.h>

#include "fem/paramlayout.h"

namespace {

class FemStartupEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { FemRegisterDbSessionHooks(); }
};

[[maybe_unused]] ::testing::Environment* const femStartup =
    ::testing::AddGlobalTestEnvironment(new FemStartupEnvironment);

}  // namespace
