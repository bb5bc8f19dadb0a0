// The evaluation settings from the database and environment preferences.
#include <gtest/gtest.h>

#include "db/pref/dbpref.h"
#include "pref/env/env_pref.h"
#include "sgm/sgmevalsettings.h"
#include "tests/db/util/geom/geomTestUtil.h"

namespace {

using SgmEvalSettings = geomtest::GeomSession;

// Sets the warning level through an environment preference and compares the returned flag and
// tolerance with direct database reads. The preference is deleted before and after, so no value
// leaks between tests.
TEST_F(SgmEvalSettings, WarningLevelIsBoundedAndPreferencesRead) {
  EnvPrefDelete("message_warning");
  EnvPref* p = EnvPrefCreate("message_warning", ENV_PREF_INT, 0);
  ASSERT_NE(p, nullptr);
  int flag = -1, level = -1;
  float tol = -1;
  // Pairs of stored and expected level: 2 and 3 pass through, while 0 and 7 both become 1.
  for (const auto& [value, want] : {std::pair{2, 2}, std::pair{7, 1}, std::pair{0, 1}, std::pair{3, 3}}) {
    p->value.i = value;
    const int rc = SGM_GET_EVAL_SETTINGS(&flag, &level, &tol);
    int direct = 0;
    float directTol = 0;
    const bool prefs = DbFGetLogicalPref(SGM_EVAL_PREF_FLAG, &direct) == 0 && DbFGetRealPref(303, &directTol) == 0;
    EXPECT_EQ(rc, prefs ? 0 : 1);
    if (prefs) {
      EXPECT_EQ(level, want) << value;
      EXPECT_EQ(flag, direct);
      EXPECT_EQ(tol, directTol);
    }
  }
  EnvPrefDelete("message_warning");
}

}  // namespace
