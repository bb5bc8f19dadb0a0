// Registrars of higher layers' built-ins: they run when added and again
// whenever the registry is made afresh.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>

#include "sm/interface/smblt.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smvalue.h"

namespace {

int smRegistrarRuns = 0;

void smRegistrarProbe(int, SmValue*, SmValue*) {}

void smRegistrarAdd() {
  ++smRegistrarRuns;
  SmBltRegister("smregistrar_probe", smRegistrarProbe);
}

// Registrars stay added for the life of the process: each run of the test
// (--gtest_repeat) adds one that no earlier run added.
template <int N>
void smRegistrarAddFresh() {
  ++smRegistrarRuns;
  SmBltRegister("smregistrar_fresh_probe", smRegistrarProbe);
}
constexpr SmBltRegistrar kSmFreshRegistrars[] = {smRegistrarAddFresh<0>, smRegistrarAddFresh<1>, smRegistrarAddFresh<2>,
                                                 smRegistrarAddFresh<3>};
int smFreshRegistrarsUsed = 0;

TEST(SmBltRegistrars, RunWhenAddedAndOnlyOnce) {
  if (smFreshRegistrarsUsed == static_cast<int>(std::size(kSmFreshRegistrars)))
    GTEST_SKIP() << "every registrar of the test has been added in this process";
  const SmBltRegistrar registrar = kSmFreshRegistrars[smFreshRegistrarsUsed++];
  SmInit();
  const int before = smRegistrarRuns;
  SmBltAddRegistrar(registrar);
  EXPECT_EQ(smRegistrarRuns, before + 1) << "the registry exists: the registrar runs at once";
  EXPECT_EQ(SmBltFind("SMREGISTRAR_FRESH_PROBE"), &smRegistrarProbe);
  SmBltAddRegistrar(registrar);
  EXPECT_EQ(smRegistrarRuns, before + 1) << "a second add of the same registrar does nothing";
  SmBltAddRegistrar(nullptr);
  EXPECT_EQ(SmBltFind("smregistrar_fresh_probe"), &smRegistrarProbe);
}

// In a child process: the registry is freed and made again, and the
// registrar's built-in is back beside the core ones.
TEST(SmBltRegistrarsDeathTest, RunAgainWhenTheRegistryIsMadeAfresh) {
  EXPECT_EXIT(
      {
        SmInit();
        SmBltAddRegistrar(smRegistrarAdd);
        SmBltFreeAll();
        const bool gone = SmBltFind("smregistrar_probe") == nullptr;
        SmBltInit();
        const bool back = SmBltFind("smregistrar_probe") == &smRegistrarProbe && SmBltFind("sys_eval") != nullptr;
        std::exit(gone && back ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
