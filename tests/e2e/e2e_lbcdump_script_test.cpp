// The table dump built-ins run from a script on a database the program made:
// a 2 x 1 plate is read into a new database, a script puts a force on nodes
// 3 and 6, and the dump built-ins print its application region rows.
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "bindings/db/dbflbcblt.h"
#include "db/fa/lbc/lbc.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"
#include "tests/e2e/plate_deck.h"
#include "tests/sm/smtestrun.h"

#ifdef KDBINIT_EXE
namespace {

// Runs interpreter scripts inside the test process against a plate database and compares what they
// print, character for character, with fixed text. One helper wraps each script run in a capture
// of standard output, both for the script that makes the force and for each dump. The database is
// opened and the interpreter initialised before the first script, and the force's id is fetched by
// name because the expected rows contain it.
class E2ELbcDumpScript : public dbtest::SessionTest {};

std::string e2eLbcDumpPrinted(const std::string& text) {
  testing::internal::CaptureStdout();
  smtest::Run(text);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST_F(E2ELbcDumpScript, DumpBuiltinsPrintTheApplicationRegionOfAScriptMadeForce) {
  const PlateDeck plate{2, 1};
  std::string why;
  const std::string db = e2eReadPlateIntoNewDatabase(plate, "e2e_lbcdump", "lbc", &why);
  ASSERT_FALSE(db.empty()) << why;

  ASSERT_EQ(open(db), 0);
  SmInit();
  if (!SmBltFind("db_create_lbc_new")) DbFlbcBltRegister();
  const std::string made = e2eLbcDumpPrinted(
      "INTEGER st, push, dims(3) = 0, 0, 0, none(3) = 0, 0, 0, region(3) = 1, 0, 0\n"
      "INTEGER kinds(2) = 123, 123, subs(2) = 0, 0, pushed(2) = 3, 6\n"
      "REAL down(3) = 0, 0, -50\n"
      "st = db_create_lbc_new(\"PushEdge\", 1, 7, dims, 0, -1, 1.0, none, 0, 0, 0, 0, push)\n"
      "st = db_create_lbc_input_data(push, 1, 3, 1, 0, 0, 0, \"\", down, none, none, region, 0)\n"
      "st = db_create_bulk_lbc_app_region_n(push, 1, 2, kinds, pushed, subs, subs)\n");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText() << made;
  int push = 0;
  ASSERT_EQ(DbFGetLbcId("PushEdge", &push), 0);
  smtest::Clean({"st", "push", "dims", "none", "region", "kinds", "subs", "pushed", "down"});

  const std::string header =
      "\n==================== LbcAppRegion Table (2) ====================\n\n"
      "           Entity   Entity    Sub  Region Region  Set\n"
      "  Lbc ID    Type      ID       ID    ID     Set  Order\n"
      "---------- ------ ---------- ----- ------ ------ -----\n";
  char rows[2][80];
  // The rows follow the order of the script's pushed array: i = 0 gives node 3 with set order 1, i
  // = 1 gives node 6 with set order 2.
  for (int i = 0; i < 2; ++i)
    std::snprintf(rows[i], sizeof rows[i], "%10d %6d %10d %5d %6d %6d %5d\n", push, 123, 3 + 3 * i, 0, 1, 1, i + 1);
  EXPECT_EQ(e2eLbcDumpPrinted("dump_lbc_app_region()\n"), header + rows[0] + rows[1]);
  // Node 6 keeps its set order 2, and the heading still counts both rows of the table although one
  // is printed.
  EXPECT_EQ(e2eLbcDumpPrinted("dump_lbc_app_region_by_entity(123, 6)\n"), header + rows[1]);
  EXPECT_EQ(e2eLbcDumpPrinted("dump_lbc_app_region_by_entity(123, 5)\n"), "");
  // The script made input data and an application region but no FE data, so a sentence replaces
  // the heading.
  EXPECT_EQ(e2eLbcDumpPrinted("dump_lbc_fem_data()\n"), "The LBC_FEM_DATA table is empty\n");
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  DbCloseDatabase();
}
#endif
