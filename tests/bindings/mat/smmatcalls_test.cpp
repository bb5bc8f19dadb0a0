// The composite failure routine reaches its script function through the
// interpreter.
#include "bindings/mat/smmatcalls.h"

#include <gtest/gtest.h>

#include "materials/util/comp/matresfail.h"
#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"

namespace {

// Drives one entry through four states: no script function, an integer result, a text result and
// no caller. Only the integer comes back; the others give 0. Order matters, as each state builds
// on the interpreter left by the one before.
TEST(SmMaterialCalls, ResultantFailureScriptGetsTheThreeArrays) {
  SmInit();
  SmRegisterMaterialCalls();
  float a[6] = {1, 2, 3, 4, 5, 6}, b[8] = {}, c[3] = {0.5f, 0, 0};
  EXPECT_EQ(CmCreateResFailUser(a, b, c), 0) << "no such script function yet";
  SmExecString(
      "CLASS kv8cm_create_res_fail_user\nFUNCTION user(a, b, c)\nREAL a(6), b(8), c(3)\nb(8) = a(6) + c(1)\nRETURN 7\n"
      "END FUNCTION\nEND CLASS",
      nullptr);
  EXPECT_EQ(CmCreateResFailUser(a, b, c), 7);
  // Script arrays count from 1, so b(8) is b[7]: 6 + 0.5 = 6.5.
  EXPECT_FLOAT_EQ(b[7], 6.5f) << "the script assigns the host's array";
  // Running the class text again replaces the earlier function, so 7 is no longer returned.
  SmExecString(
      "CLASS kv8cm_create_res_fail_user\nFUNCTION user(a, b, c)\nREAL a(6), b(8), c(3)\nRETURN \"text\"\nEND FUNCTION\n"
      "END CLASS",
      nullptr);
  EXPECT_EQ(CmCreateResFailUser(a, b, c), 0) << "a result that is not an integer";
  (void)CmSetScriptCaller(nullptr);
  EXPECT_EQ(CmCreateResFailUser(a, b, c), 0);
}

}  // namespace
